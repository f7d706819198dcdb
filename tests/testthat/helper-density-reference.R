# High-precision references for the densities and the other mixed
# derivatives of nested Archimedean copulas, by an independent route:
# truncated Taylor arithmetic in Rmpfr on the generators' closed forms.
#
# With s_n the sum of psi_n^{-1}(u_j) over the variables of node n, the
# Laplace transform of all node variates is
#   L(s) = psi_0(s_0 + sum_c g_c(s_c + sum_{c'} g_{c'}(...))),
# g_c = psi_p^{-1} o psi_c, and the derivative of C in the variables J is
#   prod_{j in J} |(psi_n^{-1})'(u_j)| (-1)^|J| d^{k_0}/ds_0^{k_0} ... L(s),
# k_n the number of variables of J at node n.  Each g_c(T + h) and psi_0(T + h)
# is a univariate Taylor series in h from exp, log and powers of series; a
# child's subtree is a multivariate series truncated to the box of orders
# k_n of its nodes, and the root takes only the top coefficient, summing
# over how the powers of its argument split among the children.  No
# alternating sum is avoided: the precision (several hundred bits) absorbs
# it, and each reference is computed at two precisions that must agree.

ref_fams <- c("AMH", "Clayton", "Frank", "Gumbel", "Joe")

# The outer-power families psi_theta(t^(1/delta)) and their base families;
# a node's theta is c(theta, delta) there.
ref_outer <- c(BB1 = "Clayton", BB6 = "Joe", "AMH-Gumbel" = "AMH",
               "Frank-Gumbel" = "Frank")

# The parameters of the nodes of a tree of an outer-power family from the
# nodes' Kendall's taus (a child's at least its parent's): theta shared,
# taking most of the smallest tau, 1 - tau_theta = (1 - min tau)^(3/4)
# (a third of it for AMH, within its range), from theta_of(), and each
# node's delta the rest, delta = (1 - tau_theta) / (1 - tau); a list.
outer_pars <- function(base, taus, theta_of = function(t) tau2theta(base, t)) {
  tb <- 1 - (1 - min(taus))^0.75
  if (base == "AMH") tb <- tb / 3
  theta <- theta_of(tb)
  lapply(pmax(1, (1 - theta2tau(base, theta)) / (1 - taus)), function(d) c(theta, d))
}

# Every family of the references.
ref_all <- c(ref_fams, names(ref_outer))

# The nodes' parameters of a reference tree of family f from their taus.
ref_pars <- function(f, taus)
  if (f %in% names(ref_outer)) outer_pars(ref_outer[[f]], taus) else tau2theta(f, taus)

# ---- univariate truncated series: mpfr vectors of coefficients 0..N

ser_exp <- function(a) {
  N <- length(a) - 1L
  b <- a * 0
  b[1] <- exp(a[1])
  for (n in seq_len(N)) {
    k <- 1:n
    b[n + 1L] <- sum(k * a[k + 1L] * b[n - k + 1L]) / n
  }
  b
}
ser_log <- function(a) {
  N <- length(a) - 1L
  b <- a * 0
  b[1] <- log(a[1])
  for (n in seq_len(N)) {
    s <- a[n + 1L]
    if (n > 1L) {
      k <- 1:(n - 1L)
      s <- s - sum(k * b[k + 1L] * a[n - k + 1L]) / n
    }
    b[n + 1L] <- s / a[1]
  }
  b
}
ser_pow <- function(a, r) {
  N <- length(a) - 1L
  b <- a * 0
  b[1] <- a[1]^r
  for (n in seq_len(N)) {
    k <- 1:n
    b[n + 1L] <- sum(((r + 1) * k - n) * a[k + 1L] * b[n - k + 1L]) / (n * a[1])
  }
  b
}
ser_const <- function(x, a) { a[1] <- a[1] + x; a }   # a + x

# The generators psi and their inverses applied to a series a; an outer
# power psi_theta(t^(1/delta)), psi_theta^{-1}(u)^delta from its base's.
ser_psi <- function(fam, a, th) {
  if (fam %in% names(ref_outer))
    return(ser_psi(ref_outer[[fam]], ser_pow(a, 1 / th[2]), th[1]))
  switch(fam,
         AMH = (1 - th) * ser_pow(ser_const(-th, ser_exp(a)), -1),
         Clayton = ser_pow(ser_const(1, a), -1 / th),
         Frank = -ser_log(ser_const(1, -(1 - exp(-th)) * ser_exp(-a))) / th,
         Gumbel = ser_exp(-ser_pow(a, 1 / th)),
         Joe = ser_const(1, -ser_pow(ser_const(1, -ser_exp(-a)), 1 / th)))
}
ser_phi <- function(fam, a, th) {
  if (fam %in% names(ref_outer))
    return(ser_pow(ser_phi(ref_outer[[fam]], a, th[1]), th[2]))
  switch(fam,
         AMH = ser_log(ser_const(th, (1 - th) * ser_pow(a, -1))),
         Clayton = ser_const(-1, ser_pow(a, -th)),
         Frank = -ser_log(ser_const(1, -ser_exp(-th * a)) / (1 - exp(-th))),
         Gumbel = ser_pow(-ser_log(a), th),
         Joe = -ser_log(ser_const(1, -ser_pow(ser_const(1, -a), th))))
}
# x + h as a series of order N
ser_var <- function(x, N) { s <- x * rep(0, N + 1L); s[1] <- x; if (N) s[2] <- 1; s }

# ---- multivariate series truncated to a box of orders k (one per node)

box_make <- function(k) {
  E <- as.matrix(expand.grid(lapply(k, function(x) 0:x)))
  dims <- k + 1L
  idx <- function(e) 1L + as.vector(e %*% cumprod(c(1L, dims))[seq_along(k)])
  # pairs of terms whose product stays in the box
  ij <- expand.grid(i = seq_len(nrow(E)), j = seq_len(nrow(E)))
  S <- E[ij$i, , drop = FALSE] + E[ij$j, , drop = FALSE]
  keep <- rowSums(S > rep(k, each = nrow(S))) == 0
  ij <- ij[keep, ]
  to <- idx(S[keep, , drop = FALSE])
  list(k = k, E = E, idx = idx, N = nrow(E), pi = ij$i, pj = ij$j,
       groups = split(seq_along(to), to))
}
box_mul <- function(box, a, b) {
  p <- a[box$pi] * b[box$pj]
  out <- a * 0
  for (t in names(box$groups)) out[as.integer(t)] <- sum(p[box$groups[[t]]])
  out
}

# ---- a tree with per-node data: family, theta (mpfr), the sum s of
# psi^{-1}(u_j) over its variables and the order k of its variable

ref_tree <- function(model, u, diff, prec) {
  node <- function(m) {
    th <- Rmpfr::mpfr(m$theta, prec)
    s <- Rmpfr::mpfr(0, prec)
    for (j in m$vars) s <- s + ser_phi(m$family, ser_var(Rmpfr::mpfr(u[j], prec), 0), th)[1]
    list(family = m$family, theta = th, s = s, k = sum(diff[m$vars]),
         vars = m$vars, children = lapply(m$children, node))
  }
  node(model)
}
ref_flatten <- function(t) c(list(t), unlist(lapply(t$children, ref_flatten), recursive = FALSE))

# The series H of a non-root subtree t (parent theta th_p) in the box of
# its nodes: H = g(T + x_t + sum_c (H_c - H_c(0))), g the inner generator;
# returns the box, the coefficients and the constant T.
ref_subtree <- function(t, th_p, prec) {
  nodes <- ref_flatten(t)
  k <- vapply(nodes, `[[`, 0, "k")
  box <- box_make(k)
  h <- Rmpfr::mpfr(rep(0, box$N), prec)
  if (k[1] > 0) h[box$idx(matrix(c(1, rep(0, length(k) - 1)), 1))] <- 1
  T0 <- t$s
  off <- 1L
  for (c in t$children) {
    r <- ref_subtree(c, t$theta, prec)
    nc <- length(ref_flatten(c))
    T0 <- T0 + r$H[1]
    # embed the child's box into this one
    E <- matrix(0, r$box$N, length(k))
    E[, off + seq_len(nc)] <- r$box$E
    at <- box$idx(E)
    hc <- r$H
    hc[1] <- 0
    h[at] <- h[at] + hc
    off <- off + nc
  }
  D <- sum(k)
  g <- ser_phi(t$family, ser_psi(t$family, ser_var(T0, D), t$theta), th_p)
  H <- Rmpfr::mpfr(rep(0, box$N), prec)
  H[1] <- g[1]
  hp <- H * 0
  hp[1] <- 1
  for (m in seq_len(D)) {
    hp <- box_mul(box, hp, h)
    H <- H + g[m + 1L] * hp
  }
  list(box = box, H = H, T0 = T0)
}

# log of the derivative of C in the variables 'diff' at the point u, as an
# mpfr number.
ref_dlog_mpfr <- function(model, u, diff, prec) {
  t <- ref_tree(model, u, diff, prec)
  top <- function(box) box$N     # the corner of the box comes last
  # the polynomial in y: y^k0 / k0! prod_c sum_m y^m / m! top(Hc~^m)
  D <- sum(diff)
  poly <- Rmpfr::mpfr(rep(0, D + 1L), prec)
  poly[t$k + 1L] <- 1 / factorial(Rmpfr::mpfr(t$k, prec))
  T0 <- t$s
  for (c in t$children) {
    r <- ref_subtree(c, t$theta, prec)
    T0 <- T0 + r$H[1]
    Dc <- sum(r$box$k)
    h <- r$H
    h[1] <- 0
    e <- Rmpfr::mpfr(rep(0, Dc + 1L), prec)
    hp <- h * 0
    hp[1] <- 1
    e[1] <- hp[top(r$box)]
    for (m in seq_len(Dc)) {
      hp <- box_mul(r$box, hp, h)
      e[m + 1L] <- hp[top(r$box)] / factorial(Rmpfr::mpfr(m, prec))
    }
    # poly * e truncated at D
    np <- poly * 0
    for (a in which(as.logical(poly != 0)) - 1L) for (b in 0:Dc)
      if (a + b <= D) np[a + b + 1L] <- np[a + b + 1L] + poly[a + 1L] * e[b + 1L]
    poly <- np
  }
  p0 <- ser_psi(t$family, ser_var(T0, D), t$theta)
  m <- 0:D
  topc <- sum(p0 * factorial(Rmpfr::mpfr(m, prec)) * poly)
  kf <- prod(factorial(Rmpfr::mpfr(vapply(ref_flatten(t), `[[`, 0, "k"), prec)))
  moment <- (-1)^D * kf * topc
  # the weights |(psi^{-1})'(u_j)|, from the series of psi^{-1}
  lw <- Rmpfr::mpfr(0, prec)
  for (nd in ref_flatten(t)) for (j in nd$vars[diff[nd$vars]])
    lw <- lw + log(abs(ser_phi(nd$family, ser_var(Rmpfr::mpfr(u[j], prec), 1), nd$theta)[2]))
  # a moment that is not positive shows a precision too low for the
  # cancellations in the series
  if (!isTRUE(moment > 0)) return(NA)
  log(moment) + lw
}

# The same as a double, checked at two precisions (doubled until two
# successive ones agree).
ref_dlog <- function(model, u, diff = rep(TRUE, length(u)), prec = 320) {
  a <- ref_dlog_mpfr(model, u, diff, prec)
  repeat {
    b <- ref_dlog_mpfr(model, u, diff, 2 * prec)
    if (!is.na(a) && !is.na(b) &&
        abs(as.numeric(a - b)) <= 1e-25 * max(1, abs(as.numeric(b)))) break
    if (prec >= 4096) stop("references disagree at ", 2 * prec, " bits")
    a <- b
    prec <- 2 * prec
  }
  structure(as.numeric(b), bits = 2 * prec)
}

# f(prec), an mpfr number, as a double, at two precisions that agree to
# 1e-25 (doubled from 'prec' until they do).
ref_agreed <- function(f, prec) {
  a <- f(prec)
  repeat {
    b <- f(2 * prec)
    if (!is.na(a) && !is.na(b) &&
        abs(as.numeric(a - b)) <= 1e-25 * max(1, abs(as.numeric(b)))) break
    if (prec >= 8192) stop("references disagree at ", 2 * prec, " bits")
    a <- b
    prec <- 2 * prec
  }
  as.numeric(b)
}

# log C(u), from the nested closed forms.
ref_plog <- function(model, u, prec = 320) {
  t <- ref_tree(model, u, rep(FALSE, length(u)), prec)
  val <- function(t) {
    T0 <- t$s
    for (c in t$children)
      T0 <- T0 + ser_phi(t$family, ser_psi(c$family, ser_var(val(c), 0), c$theta),
                         t$theta)[1]
    T0
  }
  as.numeric(log(ser_psi(t$family, ser_var(val(t), 0), t$theta)[1]))
}

# ---- the trees of the reference table, from the family and the taus of
# their nodes (in preorder)

ref_trees <- list(
  # 1 at the root, 2 in a child with the grandchild 3:4, 5 in a second child
  d5 = function(f, th)
    nacModel(f, th[[1]], 1, list(nacModel(f, th[[2]], 2, nacModel(f, th[[3]], 3:4)),
                                 nacModel(f, th[[4]], 5))),
  d20 = function(f, th)
    nacModel(f, th[[1]], 1:2,
             list(nacModel(f, th[[2]], 3:5, list(nacModel(f, th[[3]], 6:9),
                                                 nacModel(f, th[[4]], 10:12))),
                  nacModel(f, th[[5]], 13:16, nacModel(f, th[[6]], 17:20)))),
  d60flat = function(f, th) nacModel(f, th[[1]], 1:60),
  # four children of six variables with two grandchildren of four each
  d60 = function(f, th)
    nacModel(f, th[[1]], 1:4, lapply(0:3, function(i) {
      b <- 4 + 14 * i
      nacModel(f, th[[2]], b + 1:6, list(nacModel(f, th[[3]], b + 7:10),
                                         nacModel(f, th[[4]], b + 11:14)))
    })))
