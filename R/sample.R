## Sampling nested Archimedean copulas by the Marshall-Olkin construction
## extended to trees (McNeil 2008; Hofert 2011):
##
##   V_root ~ F0, the law with Laplace-Stieltjes transform psi_root;
##   V_c | V_p ~ F01(V_p), the law with Laplace transform
##           exp(-V_p psi_p^{-1}(psi_c(t))), for each child c of a node p;
##   U_j = psi_node(E_j / V_node) for each variable j of a node, with
##           independent standard exponentials E_j.
##
## The laws, with alpha = theta_p / theta_c:
##
##   AMH      F0 geometric on {1, 2, ...} with success probability
##            1 - theta; F01(v) = v + negative binomial(v, (1 - theta_c) /
##            (1 - theta_p)), the sum of v such geometric variates
##   Clayton  F0 Gamma(1 / theta); F01(v) tilted stable with Laplace
##            transform exp(-v ((1 + t)^alpha - 1))
##   Frank    F0 logarithmic with p = 1 - e^-theta; F01(v) the Frank inner
##            law (Joe variates with rejection or sums of logarithmic ones)
##   Gumbel   F0 positive stable with Laplace transform exp(-t^(1/theta));
##            F01(v) = v^(1/alpha) S with S positive stable of index alpha
##   Joe      F0 Sibuya(1 / theta); F01(v) the sum of v Sibuya(alpha)
##            variates, or its stable limit v^(1/alpha) S above 'approx'
##
## Each node's V is carried as its logarithm lv, and for the discrete
## families also as the exact whole number v, which the native inner
## samplers take.  Where a law can leave the double range (Clayton's and
## Gumbel's at every strength of dependence, Joe's for small alpha) the
## variates are formed on the log scale (variates-log.R); elsewhere the
## native samplers draw them.  Equal parameters of parent and child give
## V_c = V_p without a draw, and so does independence at the root
## (Gumbel or Joe theta = 1, AMH theta = 0), where V = 1.

## Where the native samplers' results stay inside the double range.  The
## native samplers return the variates themselves, so an element goes to
## them only where its result leaves the range of doubles (below about
## e^-708 or above e^709) with probability below e^-nac_tail_log (about
## 1e-20); the others are drawn on the log scale.
nac_tail_log <- 46

## Sibuya: P(X > x) is about x^-alpha / Gamma(1 - alpha) for large x, so a
## sum of m Sibuya(alpha) variates overflows with probability about
## m e^(-709.78 alpha) / Gamma(1 - alpha).  TRUE where that is small.
sibuya_native_ok <- function(m, alpha)
  log(m) - 709.78 * alpha - lgamma(1 - alpha) < -nac_tail_log

## Positive stable S with Laplace transform exp(-t^alpha): the smallest
## log S met with probability above e^-nac_tail_log, from the lower tail
## P(S <= s) ~ exp(-(1 - alpha) alpha^(alpha/(1 - alpha)) s^(-alpha/(1 - alpha)))
## (0 for alpha = 1, where S = 1).
stable_log_min <- function(alpha) {
  if (alpha == 1)
    return(0)
  b <- alpha / (1 - alpha)
  -log(nac_tail_log / ((1 - alpha) * exp(b * log(alpha)))) / b
}

## A node's V: lv = log V, and v = V as a double where the law is
## discrete (NULL otherwise).
nac_V <- function(lv, v = NULL) list(lv = lv, v = v)

## V at the root: n draws from F0.
nac_rV0 <- function(family, n, theta) {
  if (isTRUE(theta == nac_theta_indep[[family]]))
    return(nac_V(numeric(n), rep(1, n)))
  switch(family,
         AMH = {
           v <- 1 + rgeom(n, 1 - theta)
           nac_V(log(v), v)
         },
         Clayton = nac_V(rgamma_log(n, 1 / theta)),
         Frank = {
           v <- .Call("rLog_vec_c", n, -expm1(-theta), exp(-theta),
                      PACKAGE = "velmora")
           nac_V(log(v), v)
         },
         Gumbel = nac_V(rstable_log(n, 1 / theta, (theta - 1) / theta)),
         Joe = {
           alpha <- 1 / theta
           if (sibuya_native_ok(1, alpha)) {
             v <- .Call("rSibuya_vec_c", n, alpha, PACKAGE = "velmora")
             nac_V(log(v), v)
           } else {
             x <- rSibuya_log(n, alpha)
             nac_V(x$lv, x$v)
           }
         })
}

## V of a child with parameter theta_c given its parent's V (parameter
## theta_p): one draw from F01(V_p) for each of the n elements.
nac_rV01 <- function(family, Vp, theta_p, theta_c, approx) {
  if (theta_c == theta_p)
    return(Vp)
  alpha <- theta_p / theta_c
  Ialpha <- (theta_c - theta_p) / theta_c
  switch(family,
         AMH = {
           v <- Vp$v + rnbinom(length(Vp$v), size = Vp$v,
                               prob = (1 - theta_c) / (1 - theta_p))
           nac_V(log(v), v)
         },
         Clayton = nac_V(rV01_clayton(Vp$lv, alpha, Ialpha)),
         Frank = {
           v <- rV01_frank(Vp, theta_p, theta_c, approx)
           nac_V(log(v), v)
         },
         Gumbel = nac_V(Vp$lv / alpha +
                          rstable_log(length(Vp$lv), alpha, Ialpha)),
         Joe = rV01_joe(Vp, alpha, Ialpha, approx))
}

## Clayton: tilted stable variates with V0 = exp(lV0), h = 1, as logs.
## Elements are drawn in four groups, each in index order: by the sum of
## rejections in the native sampler for V0 below the crossover of
## retstable(), where its result stays inside the double range (it sums
## candidates (V0 / m)^(1/alpha) S that are accepted only below 40 or so,
## so it cannot overflow, and stays above e^-700 where the scale times the
## smallest likely S does); by double rejection in the native sampler for
## V0 from the crossover on, where V0 alpha >= nac_tail_log / 700 (the
## result's lower tail is at most that of Gamma(V0 alpha), so it stays
## above e^-700); then on the log scale the rest, by the sum of rejections
## below the crossover and by double rejection from it on.
rV01_clayton <- function(lV0, alpha, Ialpha) {
  V0 <- exp(lV0)
  sr <- V0 < retstable_crossover
  lc <- (lV0 - log(pmax(1, round(V0)))) / alpha
  nat_sr <- sr & lc + stable_log_min(alpha) >= -700
  nat_dr <- !sr & V0 * alpha >= nac_tail_log / 700
  lv <- numeric(length(lV0))
  groups <- list(list(nat_sr, "SR"), list(nat_dr, "DR"))
  for (g in groups) {
    el <- which(g[[1L]])
    if (length(el))
      lv[el] <- log(.Call("retstable_c", V0[el], 1, alpha, g[[2L]],
                          PACKAGE = "velmora"))
  }
  el <- which(sr & !nat_sr)
  if (length(el))
    lv[el] <- retstable_log(lV0[el], alpha, Ialpha)
  el <- which(!sr & !nat_dr)
  if (length(el))
    lv[el] <- retstable_log_DR(lV0[el], alpha, Ialpha)
  lv
}

## Joe: sums of v Sibuya(alpha) variates for v <= approx, natively where
## the sum stays inside the double range (sibuya_native_ok) and on the log
## scale for the others, each group in index order; then the stable limit
## v^(1/alpha) S for the elements above approx.
rV01_joe <- function(Vp, alpha, Ialpha, approx) {
  n <- length(Vp$lv)
  lv <- numeric(n)
  v <- numeric(n)
  sum_el <- Vp$v <= approx
  ok <- sibuya_native_ok(Vp$v, alpha)
  native <- which(sum_el & ok)
  if (length(native)) {
    x <- .Call("rF01Joe_vec_c", Vp$v[native], alpha, approx,
               PACKAGE = "velmora")
    v[native] <- x
    lv[native] <- log(x)
  }
  slog <- which(sum_el & !ok)
  if (length(slog)) {
    x <- rSibuya_sum_log(Vp$v[slog], alpha)
    v[slog] <- x$v
    lv[slog] <- x$lv
  }
  st <- which(!(Vp$v <= approx))
  if (length(st)) {
    lv[st] <- Vp$lv[st] / alpha + rstable_log(length(st), alpha, Ialpha)
    v[st] <- exp(lv[st])
  }
  nac_V(lv, v)
}

## Expected costs, in nanoseconds, of the parts of the inner samplers,
## fitted to timings of this code by bench/costs.R (one machine; only their
## ratios matter):
##   sibuya             a native Sibuya(alpha) variate: sibuya[1] +
##                      sibuya[2] (1 - alpha) (the beta function is
##                      evaluated for a share 1 - alpha of them)
##   frank_joe_trial    a trial of the Frank sampler's Joe rejection
##                      method, beside its Sibuya variates
##   frank_joe_stable   the stable variate that replaces the Sibuya sum
##                      above 'approx'
##   frank_log_trial    a trial of the logarithmic sum method
##   frank_term_test    the uniform and the test of a Sibuya variate in
##                      the termwise rejection method
##   frank_term_element the termwise method's fixed cost per element (its
##                      term index, row sums and rounds' bookkeeping)
nac_cost <- list(sibuya = c(11, 210), frank_joe_trial = 48,
                 frank_joe_stable = 200, frank_log_trial = 230,
                 frank_term_test = 56, frank_term_element = 200)

## The most terms the termwise method takes for one element.
nac_term_max <- 2^24

## The Frank inner law given V0 is that of the sum of V0 independent
## variates X with probability generating function (1 - (1 - p_c z)^alpha)
## / p_p: Sibuya(alpha) variates tilted by p_c^X.  It is drawn exactly in
## three ways, and each element takes the one of least expected cost:
##   "joe"   the native Joe rejection method: the whole sum of V0 Sibuya
##           variates (their stable limit above 'approx') accepted with
##           probability p_c^J; 1 / p_p^V0 trials on average;
##   "log"   the native logarithmic sum: V0 terms, each a logarithmic(p_c)
##           variate accepted by a beta test; V0 theta_p / p_p trials;
##   "term"  termwise rejection: V0 terms, each a Sibuya variate accepted
##           with probability p_c^X; V0 / p_p trials and a fixed cost per
##           element.
## The logarithmic sum takes at most 2^31 - 1 terms, the termwise method
## at most nac_term_max.
frank_method <- function(V0, theta_p, theta_c, approx) {
  cc <- nac_cost
  p0 <- -expm1(-theta_p)
  alpha <- theta_p / theta_c
  sib <- cc$sibuya[1L] + cc$sibuya[2L] * (1 - alpha)
  joe <- exp(-V0 * log1p(-exp(-theta_p))) *
    (cc$frank_joe_trial + ifelse(V0 <= approx, sib * V0, cc$frank_joe_stable))
  logsum <- cc$frank_log_trial * V0 * theta_p / p0
  logsum[V0 > 2147483647] <- Inf
  term <- V0 / p0 * (sib + cc$frank_term_test) + cc$frank_term_element
  term[V0 > nac_term_max] <- Inf
  c("joe", "log", "term")[max.col(-cbind(joe, logsum, term), "first")]
}

## Frank: each element by the method of least expected cost
## (frank_method): first the "joe" elements, then the "log" elements, each
## group in index order in one native call, then the "term" elements
## (frank_term).  Elements whose Joe proposals take the stable limit with
## V0^(1/alpha) beyond the double range are drawn last by the Joe
## rejection on the log scale (frank_joe_log).
rV01_frank <- function(Vp, theta_p, theta_c, approx) {
  alpha <- theta_p / theta_c
  V0 <- Vp$v
  out <- numeric(length(V0))
  ext <- V0 > approx & Vp$lv / alpha > 690
  ## V0 takes few distinct values, so the costs are evaluated once for each
  ## (1 = "joe", 2 = "log", 3 = "term")
  u <- unique(V0)
  meth <- match(frank_method(u, theta_p, theta_c, approx),
                c("joe", "log", "term"))[match(V0, u)]
  u <- NULL
  ap <- as.integer(approx)
  for (g in list(list(1L, -Inf), list(2L, Inf))) {
    el <- which(!ext & meth == g[[1L]])
    if (length(el))
      out[el] <- .Call("rF01Frank_vec_c", V0[el], theta_p, theta_c, g[[2L]],
                       ap, PACKAGE = "velmora")
  }
  el <- which(!ext & meth == 3L)
  if (length(el))
    out[el] <- frank_term(V0[el], theta_p, theta_c)
  ext <- which(ext)
  if (length(ext))
    out[ext] <- exp(frank_joe_log(Vp$lv[ext], theta_p, theta_c))
  out
}

## The Frank inner law by termwise rejection, for whole numbers V0 >= 1:
## each of the V0 terms a native Sibuya(alpha) variate X accepted with
## probability p_c^X = exp(X log(1 - e^-theta_c)).  The elements go in
## chunks of at most 2^22 terms (in index order); within a chunk, rounds
## over the terms still waiting: their Sibuya variates, then one uniform
## each.
frank_term <- function(V0, theta_p, theta_c) {
  alpha <- theta_p / theta_c
  lp1 <- log1p(-exp(-theta_c))
  out <- numeric(length(V0))
  chunk <- cumsum(V0) %/% 4194304
  for (ch in unique(chunk)) {
    el <- which(chunk == ch)
    g <- rep.int(seq_along(el), V0[el])
    x <- numeric(length(g))
    pend <- seq_along(g)
    while (length(pend)) {
      X <- .Call("rSibuya_vec_c", length(pend), alpha, PACKAGE = "velmora")
      ok <- runif(length(pend)) <= exp(X * lp1)
      x[pend[ok]] <- X[ok]
      pend <- pend[!ok]
    }
    out[el] <- rowsum(x, g, reorder = TRUE)[, 1L]
  }
  out
}

## The Frank inner law for V0 = exp(lV0) above 'approx' by the Joe
## rejection method on the log scale: proposals J = V0^(1/alpha) S (the
## stable limit of the Joe inner law), accepted with probability
## p_c^J = exp(-J (-log(1 - e^-theta_c))).  Rounds over the elements still
## waiting: a uniform for each, then their stable variates.
frank_joe_log <- function(lV0, theta_p, theta_c) {
  alpha <- theta_p / theta_c
  Ialpha <- (theta_c - theta_p) / theta_c
  lc <- log(-log1p(-exp(-theta_c)))
  lv <- numeric(length(lV0))
  pend <- seq_along(lV0)
  while (length(pend)) {
    u <- runif(length(pend))
    lJ <- lV0[pend] / alpha + rstable_log(length(pend), alpha, Ialpha)
    ok <- u <= exp(-exp(lJ + lc))
    lv[pend[ok]] <- lJ[ok]
    pend <- pend[!ok]
  }
  lv
}

## What nac_U takes of a node's V, formed once for all its variables:
## V itself, and for Clayton also iv = 1 / V = exp(-lv) and far, the
## elements whose V is below e^-600.
nac_Uprep <- function(family, V) {
  if (family == "Clayton") {
    V$iv <- exp(-V$lv)
    V$far <- which(V$lv < -600)
  }
  V
}

## Column j's values U = psi(E / V) for one node, from n exponentials E
## and P = nac_Uprep(family, V).
nac_U <- function(family, E, P, theta) {
  switch(family,
         AMH = , Frank = psi(family, E / P$v, theta),
         Clayton = {
           out <- psi("Clayton", E * P$iv, theta)
           far <- P$far
           if (length(far))
             out[far] <- psi_lt("Clayton", log(E[far]) - P$lv[far], theta)
           out
         },
         Gumbel = , Joe = psi_lt(family, log(E) - P$lv, theta))
}

## n observations of the model drawn from the current stream, as an n x d
## matrix, allocated before anything is drawn.  Draw order: the nodes in
## preorder (a node, then the subtrees of its children in order); at each
## node first its V (F0 at the root, F01 given the parent's V elsewhere),
## then n exponentials for each of its own variables in increasing order.
## A node's V is kept only until the last node of its subtree is drawn.
rnac_stream <- function(n, model, approx) {
  nodes <- nac_nodes(model)
  U <- matrix(0, n, nac_dim(model))
  if (n == 0L)
    return(U)
  K <- length(nodes)
  parent <- vapply(nodes, `[[`, 0L, "parent")
  ## last[i]: the last node of i's subtree in preorder
  last <- seq_len(K)
  for (i in rev(seq_len(K))) if (parent[i] > 0L)
    last[parent[i]] <- max(last[parent[i]], last[i])
  Vs <- vector("list", K)
  for (i in seq_len(K)) {
    node <- nodes[[i]]$node
    p <- parent[i]
    V <- if (p == 0L) nac_rV0(node$family, n, node$theta)
         else nac_rV01(node$family, Vs[[p]], nodes[[p]]$node$theta,
                       node$theta, approx)
    if (length(node$vars)) {
      P <- nac_Uprep(node$family, V)
      for (j in node$vars)
        U[, j] <- nac_U(node$family, rexp(n), P, node$theta)
      P <- NULL
    }
    Vs[[i]] <- V
    for (k in which(last == i)) Vs[k] <- list(NULL)
  }
  U
}

rnac <- function(n, model, approx = 10000, blocksize = 32768) {
  call <- sys.call()
  n <- check_n(n, call = call)
  model <- check_model(model, call = call)
  approx <- check_whole(approx, "approx", 0, call = call)
  blocksize <- check_whole(blocksize, "blocksize", 1, call = call)
  d <- nac_dim(model)
  if (as.double(n) * d > 4503599627370496)
    check_fail(sprintf("'n' must be at most %s for a model of dimension %d",
                       format(floor(4503599627370496 / d)), d), call)
  ## the n x d result of doubles, allocated before anything is drawn
  check_memory(8 * as.double(n) * d, 8 * d, "n",
               function(k) sprintf("be at most %s for a model of dimension %d", k, d),
               "the result", call)
  if (n > blocksize)
    return(rnac_blocks(n, model, approx, blocksize))
  rnac_stream(n, model, approx)
}
