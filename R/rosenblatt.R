## The Rosenblatt transform of nested Archimedean copulas and its inverse.
##
## For (U_1, ..., U_d) with copula C, the transform (Rosenblatt 1952)
##
##   E_1 = U_1,   E_k = C(U_k | U_1, ..., U_{k-1}),  k = 2..d,
##
## gives independent standard uniforms, and its inverse, taken column by
## column, turns independent uniforms into a sample of C.  The conditional
## distribution is a ratio of mixed partial derivatives of C in the
## variables J_k = {1, .., k-1}:
##
##   C(u_k | u_1..u_{k-1}) = d^{J_k} C(u_1..u_k, 1..1) / d^{J_k} C(u_1..u_{k-1}, 1..1).
##
## As in density.R, given the variates V of the nodes the U_j are
## independent with P(U_j <= u | V) = exp(-V_n phi_n(u)), phi_n the
## generator inverse of the node n holding j, and
##
##   d^J C(u) = prod_{j in J} |phi_n'(u_j)| M_J(u),
##   M_J(u) = E[prod_n b_{k_n}(V_n) exp(-V_n s_n)],
##
## k_n the number of variables of J at node n, s_n the sum of phi_n(u_j)
## over its variables (a variable at 1 adds nothing).  The weights are the
## same above and below the fraction bar and cancel, so the conditional
## distribution is M_{J_k} at t = phi(u_k) over M_{J_k} at t = 0, a function
## of t = phi_{n(k)}(u_k) alone, and
##
##   d/dt M_{J_k} = -M_{J_k + k},
##
## the moment with k among the differentiated variables: the conditional
## density in t, which the inverse's Newton steps take.
##
## The moments are those of density.R (its messages: polynomials in the
## basis of the family, log coefficients, sums of non-negative terms), but
## the d - 1 conditional distributions are not formed as 2 (d - 1)
## separate derivatives.  Going from column k - 1 to column k changes only
## the nodes on the path from the root to the node of variable k: every
## other subtree c enters in its "diagonal" state, its first a variables
## (in the order of the transform) both differentiated and present and the
## others at 1.  Those diagonal messages, and the log T of every node at
## each count of present variables, are formed once per block of points
## and kept while they are needed (a only grows with k); per column only
## the path is evaluated, at t = 0 and at t = phi(u_k).  A block of points
## thus costs O(d) evaluations of the path and O(sum of subtree sizes)
## diagonal messages, instead of 2 (d - 1) passes over the whole tree.
##
## Where the family has compiled formulas (its field 'kernel'), the path
## of each column is evaluated and its root searched for point by point in
## compiled code (src/kernels/rosenblatt.cpp), and a plain copula without
## reflected variables goes there whole, row by row; the parts of the
## path that the columns share are still formed here.
##
## Accuracy: every log moment keeps the relative accuracy of density.R,
## so log C(u_k | .) is accurate up to the cancellation of the difference
## of two log moments, about 1e-16 times their size; values are kept
## strictly inside (0, 1) (the largest double below 1, the smallest above
## 0) where rounding would reach an end.
##
## Reflected variables (a variable j entering as 1 - u_j): conditioning
## on U_j = u_j is conditioning on the unreflected variable at 1 - u_j, so
## only the values change (ros_logphi() takes phi(1 - u_j) from u_j,
## ros_value() gives 1 - psi directly), and a reflected column's own
## conditional distribution is one minus that of the unreflected copula
## at the reflected point (formed as -expm1 of its log, or where it is
## small as the integral of the conditional density, ros_log_drop(); the
## inverse solves for C = 1 - u_k, then where u_k is small for that
## integral = u_k).
##
## References:
##   M. Rosenblatt (1952), Remarks on a multivariate transformation, Ann.
##     Math. Statist. 23, 470-472.
##   M. Hofert, M. Maechler and A. J. McNeil (2012), Likelihood inference
##     for Archimedean copulas in high dimensions under known margins, J.
##     Multivariate Anal. 110, 133-150.
##   H. Takahasi and M. Mori (1974), Double exponential formulas for
##     numerical integration, Publ. RIMS Kyoto Univ. 9, 721-741.
##   G. H. Golub and J. H. Welsch (1969), Calculation of Gauss quadrature
##     rules, Math. Comp. 23, 221-230.

## ---------------------------------------------------------------------
## Constants.

## The largest double below 1 and the smallest above 0: where a value in
## (0, 1) rounds to an end it is put there.
ros_below_one <- 1 - .Machine$double.eps / 2
ros_above_zero <- 2^-1074

## The root search: the largest number of steps, and the step in
## s = log phi(x) below which a root is taken as found, relative to
## max(1, |s|).
ros_maxit <- 200L
ros_tol <- 1e-10

## ---------------------------------------------------------------------
## The plan of a tree for the transform, with its variables taken in the
## order 'ord' (column k of the transform is variable ord[k]).  For each
## node in preorder: its theta (and its parent's), its own columns, its
## children, the columns of its subtree S (sorted), the counts
## cnt[m + 1] = #{j in S: j <= m} and own_cnt[m + 1] of its own columns,
## and for a child with a larger theta than its parent the inner law's
## function aw and its Bell table lB up to the size of its subtree.  Also:
## the node of each column, the path from the root to each node, and an
## environment of the tables that do not depend on the points (own
## messages, product and transform tables, root moments), formed as they
## are first needed.
ros_plan <- function(model, ord) {
  recs <- nac_nodes(model)
  K <- length(recs)
  d <- length(ord)
  fam <- nac_family_get(model$family)
  col <- integer(d)
  col[ord] <- seq_len(d)
  parent <- vapply(recs, `[[`, 0L, "parent")
  own <- lapply(recs, function(r) sort(col[r$node$vars]))
  node_of <- integer(d)
  for (i in seq_len(K)) node_of[own[[i]]] <- i
  ## the subtrees' columns, children (later in preorder) before parents
  sub <- own
  for (i in rev(seq_len(K))) if (parent[i] > 0L)
    sub[[parent[i]]] <- c(sub[[parent[i]]], sub[[i]])
  nodes <- vector("list", K)
  path <- vector("list", K)
  for (i in seq_len(K)) {
    theta <- recs[[i]]$node$theta
    S <- sort(sub[[i]])
    nd <- list(theta = theta, own = own[[i]], children = which(parent == i),
               S = S, cnt = cumsum(c(0L, tabulate(S, d))),
               own_cnt = cumsum(c(0L, tabulate(own[[i]], d))))
    p <- parent[i]
    path[[i]] <- if (p > 0L) c(path[[p]], i) else i
    if (p > 0L) {
      nd$theta_p <- recs[[p]]$node$theta
      if (!all(theta == nd$theta_p)) {
        inner <- fam$inner_bell(nd$theta_p, theta, length(S))
        nd$aw <- inner$aw
        nd$lB <- dens_bell_log(inner$lc)
      }
    }
    nodes[[i]] <- nd
  }
  list(fam = fam, d = d, nodes = nodes, node_of = node_of, path = path,
       refl = ord %in% model$reflect,
       tables = new.env(parent = emptyenv()))
}

## Points per block, so that no matrix of terms grows beyond about 2^20
## values (a product of two messages of total degree below d has at most
## (d + 1)^2 / 4 terms per point, a transform d^2 / 2).
ros_block_rows <- function(plan) max(1L, floor(2^20 / (plan$d + 1)^2))

## A table of the plan, formed by make() when first asked for under 'key'.
ros_table <- function(plan, key, make) {
  tab <- plan$tables[[key]]
  if (is.null(tab)) {
    tab <- make()
    assign(key, tab, envir = plan$tables)
  }
  tab
}

## The message of k differentiated own variables, b_k(V) = V^k in the
## basis; NULL (the constant 1) for k = 0.
ros_own <- function(plan, k) {
  if (k == 0L)
    return(NULL)
  ros_table(plan, paste("own", k), function() dens_own(k, plan$fam$basis))
}

## The product of two messages, NULL standing for the constant 1.  In the
## power basis a monomial (one column with one coefficient, as the own
## messages are) shifts the other message's coefficients.
ros_mul <- function(plan, X, Y) {
  if (is.null(X))
    return(Y)
  if (is.null(Y))
    return(X)
  A <- nrow(X) - 1L
  B <- nrow(Y) - 1L
  if (plan$fam$basis == "power") {
    if (ncol(Y) == 1L && all(Y[seq_len(B)] == -Inf)) {
      Z <- X
      X <- Y
      Y <- Z
      A <- nrow(X) - 1L
      B <- nrow(Y) - 1L
    }
    if (ncol(X) == 1L && all(X[seq_len(A)] == -Inf))
      return(rbind(matrix(-Inf, A, ncol(Y)), Y + X[A + 1L],
                   deparse.level = 0L))
  }
  tab <- ros_table(plan, paste("mul", A, B), function()
    dens_product_table(A, B, plan$fam$basis))
  dens_multiply(X, Y, tab)
}

## The message X of node c carried to its parent's variate, given the
## inner law's values aw at the node's log T.
ros_carry <- function(plan, c, X, aw) {
  D <- nrow(X) - 1L
  tr <- ros_table(plan, paste("tr", c, D), function() {
    k <- seq_len(D + 1L)
    dens_transform_table(plan$nodes[[c]]$lB[k, k, drop = FALSE])
  })
  dens_transform(X, aw$la, aw$lw, tr)
}

## The moments of the root up to degree D.
ros_root <- function(plan, D)
  ros_table(plan, paste("root", D), function()
    dens_root(plan$fam, plan$nodes[[1L]]$theta, D))

## log E[P(V_0) exp(-V_0 T)] for the root's message X (a polynomial of
## degree D >= 1) at log T = lt, or, given mu, from the matrix mu of the
## root's moments at lt (columns 1..D + 1 of it).
ros_moment <- function(plan, X, lt, mu = NULL) {
  D <- nrow(X) - 1L
  mu <- if (is.null(mu)) ros_root(plan, D)(lt) else mu[, seq_len(D + 1L), drop = FALSE]
  dens_lse_rows(mu + if (ncol(X) == 1L) rep(X[, 1L], each = nrow(mu))
                     else t(X))
}

## log(exp(a) + exp(b)), -Inf where both are -Inf.
ros_lse2 <- function(a, b) {
  m <- pmax(a, b)
  out <- m + log1p(exp(-abs(a - b)))
  out[m == -Inf] <- -Inf
  out
}

## ---------------------------------------------------------------------
## The values of the variables.

## log phi(x) of column k (the generator inverse of its node) at its
## values x; for a reflected column, whose value u stands for x = 1 - u,
## log phi(1 - u) formed from u.
ros_logphi <- function(plan, x, k) {
  theta <- plan$nodes[[plan$node_of[k]]]$theta
  kern <- plan$fam[["kernel"]]
  if (!is.null(kern))
    .Call(K_fam_eval$address, kern, if (plan$refl[k]) "psiInv1m_log" else "psiInv_log",
          as.double(x), theta)
  else if (plan$refl[k]) plan$fam$psiInv1m_log(x, theta)
  else plan$fam$psiInv_log(x, theta)
}

## The value of column k at s = log phi(x): x, or 1 - x for a reflected
## column (formed as 1 - psi directly, so that it keeps its accuracy near
## 0), kept inside (0, 1).
ros_value <- function(plan, s, k) {
  theta <- plan$nodes[[plan$node_of[k]]]$theta
  kern <- plan$fam[["kernel"]]
  x <- if (!is.null(kern))
         .Call(K_fam_eval$address, kern, if (plan$refl[k]) "psi1m_lt" else "psi_lt",
               as.double(s), theta)
       else if (plan$refl[k]) plan$fam$psi1m_lt(s, theta)
       else plan$fam$psi_lt(s, theta)
  pmin(pmax(x, ros_above_zero), ros_below_one)
}

## ---------------------------------------------------------------------
## The state of a block of points: the matrix L of log phi of its values
## (one column per column of the transform; in the inverse, filled column
## by column as they are solved) and what has been formed of it, as
## lists by node:
##   pre    the log sums of phi over the node's first own columns;
##   lt     log T of the node with its first b subtree columns present;
##   inner  the log inner generator of a child at that log T;
##   R      the node's diagonal message carried to its parent, with the
##          count a it was formed for (only the latest: a only grows);
##   fixed  the node's part of the latest column whose path it is on
##          (ros_fixed()).
ros_state <- function(plan, L) {
  st <- new.env(parent = emptyenv())
  K <- length(plan$nodes)
  st$plan <- plan
  st$L <- L
  st$nb <- nrow(L)
  st$pre <- vector("list", K)
  st$lt <- lapply(plan$nodes, function(nd) vector("list", length(nd$S)))
  st$inner <- lapply(plan$nodes, function(nd) vector("list", length(nd$S)))
  st$R <- vector("list", K)
  st$fixed <- vector("list", K)
  st
}

## The log sum of phi over the first c own columns of node i (c >= 1).
ros_prefix <- function(st, i, c) {
  pre <- st$pre[[i]]
  have <- length(pre)
  if (have < c) {
    own <- st$plan$nodes[[i]]$own
    for (j in (have + 1L):c) {
      x <- st$L[, own[j]]
      pre[[j]] <- if (j == 1L) x else ros_lse2(pre[[j - 1L]], x)
    }
    st$pre[[i]] <- pre
  }
  pre[[c]]
}

## log T of node i with its first b subtree columns present (b >= 1).
ros_lt <- function(st, i, b) {
  v <- st$lt[[i]][[b]]
  if (!is.null(v))
    return(v)
  nodes <- st$plan$nodes
  nd <- nodes[[i]]
  m <- nd$S[b] + 1L
  terms <- list()
  if (nd$own_cnt[m])
    terms[[1L]] <- ros_prefix(st, i, nd$own_cnt[m])
  for (c in nd$children) {
    bc <- nodes[[c]]$cnt[m]
    if (bc) terms[[length(terms) + 1L]] <- ros_inner(st, c, bc)
  }
  v <- lse_rows(matrix(0, st$nb, 0L), terms, st$nb)
  st$lt[[i]][[b]] <- v
  v
}

## The log inner generator of child c at its log T with b columns present.
ros_inner <- function(st, c, b) {
  v <- st$inner[[c]][[b]]
  if (!is.null(v))
    return(v)
  nd <- st$plan$nodes[[c]]
  v <- st$plan$fam$inner_log(ros_lt(st, c, b), nd$theta_p, nd$theta)
  st$inner[[c]][[b]] <- v
  v
}

## The diagonal message of child c (its first a subtree columns
## differentiated and present, a >= 1) carried to its parent's variate.
ros_R <- function(st, c, a) {
  r <- st$R[[c]]
  if (!is.null(r) && r$a == a)
    return(r$msg)
  plan <- st$plan
  nodes <- plan$nodes
  nd <- nodes[[c]]
  m <- nd$S[a] + 1L
  msg <- ros_own(plan, nd$own_cnt[m])
  for (g in nd$children) {
    ag <- nodes[[g]]$cnt[m]
    if (ag) msg <- ros_mul(plan, msg, ros_R(st, g, ag))
  }
  if (!is.null(nd$aw))
    msg <- ros_carry(plan, c, msg, nd$aw(ros_lt(st, c, a)))
  st$R[[c]] <- list(a = a, msg = msg)
  msg
}

## ---------------------------------------------------------------------
## A column of the transform: the path from the root to the node of
## column k, each node with what does not depend on the value of column k
## (the columns before k differentiated and present, those after it at 1):
## the product F of its own message and the messages of its children off
## the path, and the log sum lt of phi over its own columns and of the
## inner generators of those children.  The node of column k also has Fp,
## its F with column k differentiated.
## A node's part is kept for the next columns while its own count, the
## counts of its children off the path and its child on the path stay
## the same (as they do for the columns within one of its children).
ros_fixed <- function(st, k) {
  plan <- st$plan
  nodes <- plan$nodes
  path <- plan$path[[plan$node_of[k]]]
  np <- length(path)
  fx <- vector("list", np)
  for (l in seq_len(np)) {
    i <- path[l]
    nd <- nodes[[i]]
    nxt <- if (l < np) path[l + 1L] else 0L
    oc <- nd$own_cnt[k]                 # own columns before k
    ac <- vapply(nodes[nd$children], function(ch) ch$cnt[k], 0L)
    ac[nd$children == nxt] <- 0L
    key <- paste(c(nxt, oc, ac), collapse = " ")
    kept <- st$fixed[[i]]
    if (!is.null(kept) && kept$key == key) {
      fx[[l]] <- kept
      next
    }
    P <- NULL
    terms <- list()
    if (oc) terms[[1L]] <- ros_prefix(st, i, oc)
    for (j in which(ac > 0L)) {
      c <- nd$children[j]
      P <- ros_mul(plan, P, ros_R(st, c, ac[j]))
      terms[[length(terms) + 1L]] <- ros_inner(st, c, ac[j])
    }
    fx[[l]] <- list(node = i, key = key,
                    F = ros_mul(plan, ros_own(plan, oc), P),
                    Fp = if (!nxt) ros_mul(plan, ros_own(plan, oc + 1L), P),
                    lt = lse_rows(matrix(0, st$nb, 0L), terms, st$nb))
    st$fixed[[i]] <- fx[[l]]
  }
  fx
}

## log M_{J_k} (h) and, with 'plus', log M_{J_k + k} (g) at the rows 'rows'
## of the block (repeats allowed) with log phi of column k equal to s
## (-Inf for column k at 1).  With 'moment' FALSE: the root's message of
## h and its log T instead (list(X, lt)).
ros_path <- function(st, fx, s, rows, plus = FALSE, moment = TRUE) {
  plan <- st$plan
  nodes <- plan$nodes
  pick <- function(X)
    if (is.null(X) || ncol(X) == 1L) X else X[, rows, drop = FALSE]
  np <- length(fx)
  lt <- ros_lse2(fx[[np]]$lt[rows], s)
  h <- pick(fx[[np]]$F)
  g <- if (plus) pick(fx[[np]]$Fp)
  for (l in rev(seq_len(np - 1L))) {
    c <- fx[[l + 1L]]$node
    ndc <- nodes[[c]]
    if (!is.null(ndc$aw) && (!is.null(h) || !is.null(g))) {
      aw <- ndc$aw(lt)
      if (!is.null(h)) h <- ros_carry(plan, c, h, aw)
      if (!is.null(g)) g <- ros_carry(plan, c, g, aw)
    }
    inner <- lt
    ok <- lt > -Inf
    inner[ok] <- plan$fam$inner_log(lt[ok], ndc$theta_p, ndc$theta)
    lt <- ros_lse2(fx[[l]]$lt[rows], inner)
    F <- pick(fx[[l]]$F)
    h <- ros_mul(plan, F, h)
    if (plus) g <- ros_mul(plan, F, g)
  }
  if (!moment)
    return(list(X = h, lt = lt))
  list(h = ros_moment(plan, h, lt), g = if (plus) ros_moment(plan, g, lt))
}

## The path of column k as the compiled kernels take it
## (src/kernels/rosenblatt.cpp), from its fixed parts fx: for the path's
## nodes, root first, their thetas, F messages (NULL for the constant 1),
## log T parts and the Bell tables of their inner laws (NULL where there
## is none), and the lowest node's Fp; NULL where the family has no
## compiled formulas.
ros_native <- function(st, fx) {
  plan <- st$plan
  kern <- plan$fam[["kernel"]]
  if (is.null(kern))
    return(NULL)
  nd <- plan$nodes[vapply(fx, `[[`, 0L, "node")]
  fam <- plan$fam
  list(kernel = kern, nb = st$nb,
       theta = vapply(nd, `[[`, 0, "theta"),
       F = lapply(fx, `[[`, "F"), Fp = fx[[length(fx)]]$Fp,
       lt = lapply(fx, function(f) as.double(f$lt)),
       lB = lapply(nd, `[[`, "lB"),
       root_indep = !is.na(fam$indep) && plan$nodes[[1L]]$theta == fam$indep)
}

## A plain copula without reflected columns as the compiled kernel of its
## rows takes it (src/kernels/rosenblatt.cpp), or NULL where the family
## has no compiled formulas.
ros_native_flat <- function(plan) {
  kern <- plan$fam[["kernel"]]
  if (is.null(kern) || length(plan$nodes) != 1L || any(plan$refl))
    return(NULL)
  fam <- plan$fam
  theta <- plan$nodes[[1L]]$theta
  list(kernel = kern, theta = theta,
       own = lapply(0:plan$d, function(j) as.double(dens_own(j, fam$basis))),
       root_indep = !is.na(fam$indep) && theta == fam$indep)
}

ros_ctl <- function() c(ros_maxit, ros_tol, ros_below_one, ros_above_zero)

## ---------------------------------------------------------------------
## The transform and its inverse on checked points.

## The Rosenblatt transform of the n x d matrix u (values in (0, 1), no
## NA; its columns in the order of the plan), as a plain matrix.
ros_forward <- function(u, plan) {
  n <- nrow(u)
  d <- plan$d
  if (!is.double(u))
    storage.mode(u) <- "double"
  flat <- if (n && d >= 2L) ros_native_flat(plan)
  if (!is.null(flat))
    return(.Call(K_ros_flat$address, u, flat, 0L, ros_ctl()))
  E <- u
  dimnames(E) <- NULL
  if (!n || d < 2L)
    return(E)
  size <- ros_block_rows(plan)
  for (b in nac_blocks(seq_len(n), size)) {
    nb <- length(b)
    L <- matrix(0, nb, d)
    for (k in seq_len(d)) L[, k] <- ros_logphi(plan, u[b, k], k)
    st <- ros_state(plan, L)
    first <- seq_len(nb)
    second <- nb + first
    mu <- NULL
    for (k in 2:d) {
      ## the messages at t = 0 and at t = phi(u_k) in one pass; the root's
      ## moments at the second point (all columns up to k present) serve
      ## the first point of the next column too
      fx <- ros_fixed(st, k)
      nat <- ros_native(st, fx)
      if (!is.null(nat)) {
        if (plan$refl[k]) {
          e <- -expm1(.Call(K_ros_cond$address, nat, L[, k], NULL))
          q <- which(e < ros_drop_below)
          if (length(q)) {
            den <- ros_path(st, fx, rep(-Inf, length(q)), q)$h
            e[q] <- exp(ros_log_drop(st, fx, L[q, k], q) - den)
          }
          E[b, k] <- pmin(pmax(e, ros_above_zero), ros_below_one)
        } else E[b, k] <- .Call(K_ros_cond$address, nat, L[, k],
                                c(ros_below_one, ros_above_zero))
        next
      }
      r <- ros_path(st, fx, c(rep(-Inf, nb), L[, k]), c(first, first),
                    moment = FALSE)
      pick <- function(j) if (ncol(r$X) == 1L) r$X else r$X[, j, drop = FALSE]
      if (is.null(mu))
        mu <- ros_root(plan, k - 1L)(r$lt[first])
      den <- ros_moment(plan, pick(first), NULL, mu)
      mu <- ros_root(plan, min(k, d - 1L))(r$lt[second])
      lc <- ros_moment(plan, pick(second), NULL, mu) - den
      ## a reflected column: P(1 - X_k <= u_k | .) = 1 - C(x_k | .), from
      ## the integral of the conditional density where it is small
      if (plan$refl[k]) {
        e <- -expm1(lc)
        q <- which(e < ros_drop_below)
        if (length(q))
          e[q] <- exp(ros_log_drop(st, fx, L[q, k], q) - den[q])
        E[b, k] <- e
      } else E[b, k] <- exp(lc)
    }
  }
  if (is.null(plan$fam[["kernel"]]))
    E[, -1L] <- pmin(pmax(E[, -1L], ros_above_zero), ros_below_one)
  E
}

## The inverse transform of the n x d matrix u (values in (0, 1), no NA;
## columns in the order of the plan), the first g columns (at least 1)
## taken as given values, the others solved for in turn; a plain matrix.
ros_inverse <- function(u, plan, g = 1L) {
  n <- nrow(u)
  d <- plan$d
  if (!is.double(u))
    storage.mode(u) <- "double"
  g <- max(g, 1L)
  flat <- if (n && g < d) ros_native_flat(plan)
  if (!is.null(flat))
    return(.Call(K_ros_flat$address, u, flat, as.integer(g), ros_ctl()))
  x <- u
  dimnames(x) <- NULL
  if (!n || g >= d)
    return(x)
  size <- ros_block_rows(plan)
  for (b in nac_blocks(seq_len(n), size)) {
    nb <- length(b)
    L <- matrix(NA_real_, nb, d)
    for (k in seq_len(g)) L[, k] <- ros_logphi(plan, u[b, k], k)
    st <- ros_state(plan, L)
    for (k in (g + 1L):d) {
      fx <- ros_fixed(st, k)
      uk <- u[b, k]
      nat <- ros_native(st, fx)
      if (!is.null(nat)) {
        r <- .Call(K_ros_solve$address, nat, uk, plan$refl[k], ros_ctl())
        s <- r[[1L]]
        xk <- r[[2L]]
        if (plan$refl[k] && length(q <- which(uk < ros_drop_below))) {
          s[q] <- ros_solve_drop(st, fx, r[[3L]][q], log(uk[q]), s[q], q)
          xk[q] <- ros_value(plan, s[q], k)
        }
        st$L[, k] <- s
        x[b, k] <- xk
        next
      }
      den <- ros_path(st, fx, rep(-Inf, nb), seq_len(nb))$h
      ## the target log(-log C(x_k | .)): C = u_k, or 1 - u_k for a
      ## reflected column; the start is x_k as under independence
      y <- if (plan$refl[k]) log(-log1p(-uk)) else log(-log(uk))
      s <- ros_solve(st, fx, den, y, ros_logphi(plan, uk, k))
      if (plan$refl[k] && length(q <- which(uk < ros_drop_below)))
        s[q] <- ros_solve_drop(st, fx, den[q], log(uk[q]), s[q], q)
      st$L[, k] <- s
      x[b, k] <- ros_value(plan, s, k)
    }
  }
  x
}

## ---------------------------------------------------------------------
## One minus a conditional distribution, for reflected columns.
##
## 1 - C(x_k | .) = (M(0) - M(t)) / M(0) with t = phi(x_k); formed as
## -expm1(log C) it keeps only an absolute accuracy of about 1e-16 times
## the size of the log moments, so that where it is small it is formed
## instead from
##
##   M(0) - M(t) = int_{-Inf}^{log t} G(e^r) e^r dr,
##
## G = -dM/dt > 0 the moment with column k differentiated (ros_path()'s
## g), an integral of positive terms.  In x = log t - r the exp-sinh rule
## x = exp(pi/2 sinh(v)) at v = j h (Takahasi and Mori 1974) takes the
## decay of the integrand (exponential, at a rate between the nesting
## exponents and 1) and its start at x = 0; its 129 nodes on [-4.5, 3.5]
## reach x from e^-70 to e^26.  Its error is estimated by the rule of
## step 2h on every other node (the error falls about as the square from
## 2h to h).  Where the two differ by more than ros_es_tol, the integrand
## has a bend the rule's wide steps at large x miss (where the inner
## generators turn from one power of t to another), and the integral is
## taken again by 8-point Gauss-Legendre on panels of width at most 1/2
## over the range where the exp-sinh values of the integrand are within
## e^-40 of their largest, the rest by the exp-sinh rule from there.

## Below this value of 1 - C the integral is taken.
ros_drop_below <- 0.01

## The exp-sinh nodes x and log weights lw (with the Jacobian), and the
## largest relative difference of the rules of steps h and 2h taken.
ros_es <- local({
  h <- 1 / 16
  v <- seq(-4.5, 3.5, by = h)
  x <- exp(pi / 2 * sinh(v))
  list(x = x, lw = log(h * pi / 2 * cosh(v)) + log(x),
       even = seq(1L, length(v), by = 2L))
})
ros_es_tol <- 1e-7

## The 8-point Gauss-Legendre rule on [0, 1] (Golub and Welsch 1969).
ros_gl <- local({
  k <- 1:7
  J <- matrix(0, 8, 8)
  J[cbind(k, k + 1L)] <- J[cbind(k + 1L, k)] <- k / sqrt(4 * k^2 - 1)
  e <- eigen(J, symmetric = TRUE)
  list(x = (1 + e$values) / 2, w = e$vectors[1L, ]^2)
})

## The largest number of Gauss-Legendre panels for one point.
ros_gl_panels <- 2000L

## log(M(0) - M(t)) at s = log t for the rows 'rows' of the block, in
## chunks that keep the repeated rows' messages small.
ros_log_drop <- function(st, fx, s, rows) {
  J <- length(ros_es$x)
  out <- numeric(length(rows))
  size <- max(1L, floor(ros_block_rows(st$plan) / J))
  for (q in nac_blocks(seq_along(rows), size)) {
    sq <- rep(s[q], each = J) - ros_es$x
    ev <- ros_path(st, fx, sq, rep(rows[q], each = J), plus = TRUE)
    f <- matrix(ev$g + sq, J)             # log integrand at the nodes
    fine <- dens_lse_rows(t(f + ros_es$lw))
    coarse <- log(2) + dens_lse_rows(t(f[ros_es$even, , drop = FALSE] +
                                         ros_es$lw[ros_es$even]))
    out[q] <- fine
    for (i in which(!(abs(expm1(coarse - fine)) <= ros_es_tol)))
      out[q[i]] <- ros_log_drop_gl(st, fx, s[q[i]], rows[q[i]],
                                   s[q[i]] - ros_es$x, f[, i])
  }
  out
}

## The same integral for one row by Gauss-Legendre panels, over the
## range of r (nodes r with log integrand f) where the integrand is within
## e^-40 of its largest there, and the exp-sinh rule below it.
ros_log_drop_gl <- function(st, fx, s, row, r, f) {
  big <- which(f >= max(f) - 40)
  lo <- r[min(max(big) + 1L, length(r))]
  width <- s - lo
  P <- min(ros_gl_panels, max(1L, ceiling(2 * width)))
  a <- lo + width * (seq_len(P) - 1L) / P
  rr <- rep(a, each = 8L) + rep(width / P * ros_gl$x, P)
  tail <- lo - ros_es$x
  ev <- ros_path(st, fx, c(rr, tail), rep(row, length(rr) + length(tail)),
                 plus = TRUE)$g
  n <- length(rr)
  dens_lse_rows(matrix(c(ev[seq_len(n)] + rr + log(width / P) +
                           rep(log(ros_gl$w), P),
                         ev[-seq_len(n)] + tail + ros_es$lw), 1L))
}

## s = log phi(x_k) solving 1 - C(x_k | .) = u, for u below
## ros_drop_below, from the start s (the solution of C = 1 - u, whose
## accuracy is absolute only): Newton steps on log(M(0) - M(t)) - den -
## log u, increasing in s with slope exp(g + s) / (M(0) - M(t)) in (0, 1]
## where the conditional density falls, steps kept within 50, until they
## are below 1e-12 max(1, |s|).
ros_solve_drop <- function(st, fx, den, lu, s, rows) {
  s[!is.finite(s)] <- lu[!is.finite(s)]
  act <- seq_along(rows)
  for (it in seq_len(ros_maxit)) {
    ld <- ros_log_drop(st, fx, s[act], rows[act])
    g <- ros_path(st, fx, s[act], rows[act], plus = TRUE)$g
    step <- (ld - den[act] - lu[act]) / exp(g + s[act] - ld)
    step <- pmax(pmin(step, 50), -50)     # a slope of 0 moves by 50
    step[is.na(step)] <- 0
    s[act] <- s[act] - step
    act <- act[abs(step) > 1e-12 * pmax(1, abs(s[act]))]
    if (!length(act))
      break
  }
  s
}

## s = log phi(x_k) solving C(x_k | .) = u for each row of the block, from
## the start s, given the log moment 'den' at t = 0 and the target
## y = log(-log u).  The function solved is log(-log C) = log q with
## q = den - h(s), increasing in s (C falls from 1 to 0 as t grows), with
## derivative exp(g - h + s) / q; it is near-linear in s where C is near 1
## (q about E[V_n | .] t) and where it is near 0.  Newton steps are kept
## inside the bracket of the root found so far and must halve every two
## steps, else the bracket is bisected (as in Numerical Recipes' rtsafe);
## while the bracket is open on one side a step goes at most 2^(i + 3)
## towards it at step i.  Every row is searched until its step is below
## ros_tol max(1, |s|) where the function is within 1e-6 of its target
## (far from the root a tiny step can come from a derivative that has lost
## its accuracy), or until its bracket is that narrow, for all rows at
## once, the rows that are done dropped from the evaluations.
ros_solve <- function(st, fx, den, y, s) {
  n <- length(s)
  lo <- rep(-Inf, n)
  hi <- rep(Inf, n)
  dx1 <- dx2 <- rep(Inf, n)             # the last two steps
  act <- seq_len(n)
  for (it in seq_len(ros_maxit)) {
    sa <- s[act]
    ev <- ros_path(st, fx, sa, act, plus = TRUE)
    q <- den[act] - ev$h
    f <- log(pmax(q, 0)) - y[act]       # -Inf where C rounds to 1
    f[is.na(f)] <- Inf                  # t beyond the double range: C is 0
    up <- f > 0
    hi[act[up]] <- sa[up]
    lo[act[!up]] <- sa[!up]
    dx <- f / (exp(ev$g - ev$h + sa) / q)
    l <- lo[act]
    h <- hi[act]
    new <- sa - dx
    open <- !is.finite(l) | !is.finite(h)
    ok <- is.finite(new) & new >= l & new <= h
    cap <- 2^(it + 3)
    ## open bracket: Newton's step towards the open side, at most cap
    towards <- ifelse(up, -1, 1)
    step <- ifelse(ok & sign(-dx) == towards, pmin(abs(dx), cap), cap) * towards
    new[open] <- (sa + step)[open]
    ## closed bracket: Newton inside it and shrinking fast enough, else
    ## the midpoint
    ## (a step of 0 away from the root comes from a derivative beyond the
    ## double range)
    bis <- !open & (!ok | abs(dx) > 0.5 * dx2[act] | (dx == 0 & abs(f) > 1e-6))
    new[bis] <- (0.5 * (l + h))[bis]
    small <- ros_tol * pmax(1, abs(new))
    done <- (abs(new - sa) <= small & abs(f) <= 1e-6) |
      (!open & h - l <= small)
    dx2[act] <- dx1[act]
    dx1[act] <- abs(new - sa)
    s[act] <- new
    act <- act[!done]
    if (!length(act))
      break
  }
  s
}

## ---------------------------------------------------------------------
## The exported function.

rosenblatt <- function(u, model, inverse = FALSE) {
  call <- sys.call()
  model <- check_named_model(model, call = call)
  check_given(u, "u", call)
  inverse <- check_flag(inverse, "inverse", call)
  vec <- is.null(dim(u))
  pts <- nac_points(u, model, call, open = TRUE, columns = nac_dim(model))
  d <- ncol(pts$u)
  x <- pts$u
  plan <- ros_plan(model, seq_len(d))
  tr <- if (inverse) ros_inverse else ros_forward
  ## the rows without NA in blocks of ros_block_rows(), each written into
  ## the result as it is done, so that the call takes little more memory
  ## than the result (one block: the result itself)
  ok <- which(!nac_rows_na(x))
  size <- ros_block_rows(plan)
  dn <- if (!is.null(pts$names)) list(NULL, pts$names)
  if (length(ok) == nrow(x) && length(ok) <= size) {
    out <- tr(x, plan)
    dimnames(out) <- dn
  } else {
    out <- matrix(NA_real_, nrow(x), d, dimnames = dn)
    for (first in seq_len(ceiling(length(ok) / size))) {
      b <- ok[((first - 1) * size + 1):min(length(ok), first * size)]
      out[b, ] <- tr(x[b, , drop = FALSE], plan)
    }
  }
  if (vec) out[1L, ] else out
}

## ---------------------------------------------------------------------
## Conditional sampling: rnac(n, model, given = ...).

## The given values of rnac() for a model of dimension d and n
## observations, checked: a vector named by the given variables (their
## numbers, or the model's variable names 'names'), a vector of length d
## (NA for the variables to draw), or a matrix of n rows of either kind
## (names as column names; NA in the same columns of every row).  Names
## that are not all the model's are no names: such a vector or matrix is
## read by position.  Named by all d variables, in any order, it takes NA
## for the variables to draw as by position.  Returns list(vars = the
## given variables, increasing, values = their values, one row or n rows,
## a column each).
nac_given <- function(given, n, d, call, names = NULL) {
  if (is.data.frame(given))
    given <- as.matrix(given)
  if (!(is.numeric(given) || (is.logical(given) && all(is.na(given)))) ||
      (!is.null(dim(given)) && length(dim(given)) != 2L))
    check_fail("'given' must be a numeric vector or matrix", call)
  mat <- is.matrix(given)
  if (mat && nrow(given) != n)
    check_fail(sprintf("'given' must have %d rows, one for each observation, or be a vector",
                       n), call)
  nm <- if (mat) colnames(given) else names(given)
  G <- if (mat) given else matrix(given, 1L)
  storage.mode(G) <- "double"
  vars <- NULL
  if (!is.null(nm)) {
    v <- nac_name_index(nm, names)
    if (!anyNA(v) && all(v >= 1 & v <= d) && !anyDuplicated(v)) {
      vars <- as.integer(v)
      if (length(vars) == d) {
        ## every variable named: the columns in the model's order
        G[, vars] <- G
        vars <- NULL
      } else if (anyNA(G))
        check_fail("'given' must have no NA where it names its variables", call)
    } else if (ncol(G) != d)
      check_fail(sprintf("'given' must have names that are distinct variable numbers from 1 to %d%s",
                         d, if (is.null(names)) "" else " or the model's variable names"),
                 call)
  }
  if (is.null(vars)) {
    if (ncol(G) != d)
      check_fail(sprintf(if (mat) "'given' must have %d columns, the model's dimension, with NA for the variables to draw, or variable numbers as column names"
                         else "'given' must be of length %d, the model's dimension, with NA for the variables to draw, or have variable numbers as names",
                         d), call)
    free <- is.na(G[1L, ])
    if (any(is.na(G) != rep(free, each = nrow(G))))
      check_fail("'given' must have its NA in the same columns in every row",
                 call)
    vars <- which(!free)
    G <- G[, vars, drop = FALSE]
  }
  if (any(G <= 0 | G >= 1))
    check_fail("'given' must have values in (0, 1)", call)
  o <- order(vars)
  list(vars = vars[o], values = G[, o, drop = FALSE])
}

## n observations of the model given the checked values gv: the given
## variables are taken first (increasing), then the others (increasing),
## the model's variables so renumbered for the transform; n x f uniforms
## from runif() (f free variables, column after column) go through the
## inverse transform after the given values.  The uniforms are drawn into
## the free columns of the n x d result, and the transform runs over its
## blocks of rows in place, so that the call takes little more memory
## than the result (a block's temporaries are bounded by
## ros_block_rows()).
rnac_given <- function(n, model, gv) {
  d <- nac_dim(model)
  g <- length(gv$vars)
  free <- setdiff(seq_len(d), gv$vars)
  ord <- c(gv$vars, free)
  x <- matrix(0, n, d)
  for (j in free) x[, j] <- runif(n)
  if (!n)
    return(x)
  plan <- ros_plan(model, ord)
  size <- ros_block_rows(plan)
  G <- gv$values
  for (first in seq(1, n, by = size)) {
    b <- first:min(n, first + size - 1)
    u <- cbind(G[if (nrow(G) == 1L) rep(1L, length(b)) else b, , drop = FALSE],
               x[b, free, drop = FALSE], deparse.level = 0L)
    x[b, ord] <- ros_inverse(u, plan, g)
  }
  x
}
