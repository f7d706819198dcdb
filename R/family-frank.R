## The Frank family, theta > 0:
##
##   psi(t) = -log(1 - (1 - e^-theta) e^-t) / theta,
##   psi^{-1}(u) = -log((1 - e^{-theta u}) / (1 - e^-theta)),
##
## the Laplace-Stieltjes transform of the logarithmic law with
## p = 1 - e^-theta, P(V = k) = p^k / (k theta).  Independence is the limit
## theta -> 0.  Models take theta up to 700 (tau 0.9943): beyond it the
## logarithmic root variates, of order e^theta, would leave the double
## range.  Below theta = log 2 the generator is evaluated in the form that
## keeps its accuracy as theta goes to 0 (frank_log1mpe()).
##
## Nested pairs, theta_p <= theta_c, alpha = theta_p / theta_c, p = 1 -
## e^-theta: the inner generator is
##   psi_p^{-1}(psi_c(t)) = -log((1 - (1 - p_c e^-t)^alpha) / p_p),
## and exp(-v psi_p^{-1}(psi_c(t))) is the Laplace transform of the sum of
## v independent variates X with probability generating function
## (1 - (1 - p_c z)^alpha) / p_p: Sibuya(alpha) variates tilted by p_c^X.
## The native sampler rF01Frank() draws it by the Joe rejection method or
## by a sum of logarithmic variates; a third, termwise method is below, and
## each element takes the method of least expected cost.
##
## Kendall's tau is 1 + 4 (D1(theta) - 1) / theta with the Debye function
## D1(x) = (1/x) int_0^x t / (e^t - 1) dt (Genest 1987); no tail
## dependence.
##
## References:
##   M. J. Frank (1979), On the simultaneous associativity of F(x, y) and
##     x + y - F(x, y), Aequationes Math. 19, 194-226.
##   C. Genest (1987), Frank's family of bivariate distributions,
##     Biometrika 74, 549-555.
##   M. Hofert (2011), Efficiently sampling nested Archimedean copulas,
##     Comput. Statist. Data Anal. 55, 57-70.

## log(1 - (1 - e^-theta) e^-t) for t >= 0.  Where (1 - e^-theta) e^-t
## is near 1 (t small, theta large) the term is formed as the sum of the
## positive -expm1(-t) and e^-(theta + t), which keeps its value where
## 1 - e^-theta rounds to 1; that sum is at most 3/4 for t <= log 2 and
## theta > log 2, so that its logarithm is accurate.  Elsewhere, and for
## every t at theta <= log 2, where the term is near 1 and its logarithm
## near 0, log1p() of the small product keeps the relative accuracy.
frank_log1mpe <- function(t, theta)
  by_cases(t, t <= log(2) & theta > log(2),
           function(t) log(-expm1(-t) + exp(-(theta + t))),
           function(t) log1p(expm1(-theta) * exp(-t)))

frank_psi <- function(t, theta) -frank_log1mpe(t, theta) / theta

frank_psi_lt <- function(lt, theta) -frank_log1mpe(exp(lt), theta) / theta

## 1 - psi(t) = log(e^theta (1 - (1 - e^-theta) e^-t)) / theta
##            = log1p((e^theta - 1) (1 - e^-t)) / theta,
## from lt = log t; (e^theta - 1)(1 - e^-t) is carried in logarithms so
## that it keeps its value where t underflows and where e^theta overflows.
frank_psi1m_lt <- function(lt, theta)
  exp(loglog1pexp(logexpm1(theta) + log1mexp_lt(lt)) - log(theta))

## psi^{-1}(u) = log(1 + x) with
## x = e^{-theta u} (1 - e^{-theta (1 - u)}) / (1 - e^{-theta u}),
## which keeps its accuracy for u near 1 and for theta u large
frank_psiInv_log <- function(u, theta) {
  tu <- theta * u
  lx <- -tu + log(-expm1(-theta * (1 - u))) - log(-expm1(-tu))
  loglog1pexp(lx)
}

## psi^{-1}(1 - w), the same form with theta w for theta (1 - u)
frank_psiInv1m_log <- function(w, theta) {
  tu <- theta * (1 - w)
  lx <- -tu + log(-expm1(-theta * w)) - log(-expm1(-tu))
  loglog1pexp(lx)
}

## log(psi_p^{-1}(psi_c(exp(lt)))).  With
## w = alpha log(1 - p_c e^-t) the inner generator is
## log(p_p) - log(1 - e^w), p = 1 - e^-theta.  Where that is small (t
## small) it is taken as -log(1 - r) with r = expm1(q) / expm1(theta_p) and
## q = theta_p + w = alpha log(1 + expm1(theta_c) (1 - e^-t)), carried in
## logarithms so that it keeps its value where t underflows; elsewhere
## -w = alpha (-log(1 - p_c e^-t)) is carried in logarithms, so that it
## keeps its value where p_c e^-t underflows.
frank_inner_log <- function(lt, theta_p, theta_c) {
  alpha <- theta_p / theta_c
  lq <- log(alpha) + loglog1pexp(logexpm1(theta_c) + log1mexp_lt(lt))
  lr <- logexpm1_lt(lq) - logexpm1(theta_p)   # log(expm1(q) / expm1(theta_p))
  lg <- lr
  small <- which(lr < log(0.5))
  lg[small] <- logmlog1mexp(lr[small])       # log(-log(1 - r))
  big <- which(!(lr < log(0.5)))
  if (length(big)) {
    t <- exp(lt[big])
    lmw <- log(-frank_log1mpe(t, theta_c))   # log(-log(1 - p_c e^-t))
    far <- which(t > 30)
    lmw[far] <- logmlog1mexp(log1p(-exp(-theta_c)) - t[far])
    lmw <- log(alpha) + lmw
    lg[big] <- log(log(-expm1(-theta_p)) - log1mexp_lt(lmw))
  }
  lg
}

## Kendall's tau.  With x D1(x) = pi^2/6 - R(x), R(x) = int_x^Inf t / (e^t - 1) dt
## = sum_{k >= 1} e^{-kx} (x/k + 1/k^2), 1 - tau = 4 (1 - (pi^2/6 - R) / x) / x,
## which cancels little from x = 1.5 on (tau(1.5) = 0.16).  Below, the
## Bernoulli series t / (e^t - 1) = sum_n B_n t^n / n! integrates to
## tau = 4 sum_{k >= 1} B_{2k} x^{2k - 1} / ((2k + 1) (2k)!) = x/9 - x^3/900 + ...,
## whose terms fall like (x / (2 pi))^2; 14 of them suffice for x < 1.5.
## With 'complement' the value is 1 - tau, accurate where tau is near 1.
frank_tau_coef <- local({
  B <- c(1, -1, 1, -1, 5, -691, 7, -3617, 43867, -174611, 854513,
         -236364091, 8553103, -23749461029) /
    c(6, 30, 42, 30, 66, 2730, 6, 510, 798, 330, 138, 2730, 6, 870)
  k <- seq_along(B)
  4 * B / ((2 * k + 1) * factorial(2 * k))
})

frank_tau <- function(x, complement = FALSE) {
  tau <- x
  small <- x < 1.5
  xs <- x[small]
  s <- 0
  for (a in rev(frank_tau_coef)) s <- s * xs^2 + a
  tau[small] <- if (complement) 1 - xs * s else xs * s
  xb <- x[!small]
  ## e^{-kx} < 1e-17 (x/k + 1/k^2) for k > 40 / x: later terms do not count
  R <- 0
  z <- exp(-xb)
  zk <- z
  for (kk in seq_len(if (length(xb)) ceiling(40 / min(xb)) else 0)) {
    R <- R + zk * (xb / kk + 1 / kk^2)
    zk <- zk * z
  }
  ctau <- 4 * (1 - (pi^2 / 6 - R) / xb) / xb
  tau[!small] <- if (complement) ctau else 1 - ctau
  tau
}

## theta for tau in (0, 1) by bisection on the log scale of theta, within
## 9 tau <= theta <= 4 / (1 - tau), since 1 - 4/theta <= tau <= theta/9
## (from 0 <= t / (e^t - 1) <= 1 - t/2 + t^2/12).
frank_iTau <- function(tau)
  tau_solve(tau, 0, function(u)
    tau_invert(u, frank_tau, log, exp, 9 * u, 4 / (1 - u)))

## The root's V, logarithmic with p = 1 - e^-theta and its complement
## e^-theta.  Below theta = 2^-54 the complement rounds to 1, which the
## native sampler refuses; it takes the complement only for p above 1/2,
## so it is given the largest double below 1 there (1 - p rounded down).
## (Such a root's V is 1 but with probability about theta / 2, beneath the
## resolution of R's uniforms.)
frank_rV0 <- function(n, theta) {
  v <- .Call("rLog_vec_c", n, -expm1(-theta), min(exp(-theta), 1 - 2^-53),
             PACKAGE = "velmora")
  nac_V(log(v), v)
}

## A child's V.  Where e^-theta_c rounds to 1 (theta_c below 2^-54, so
## that theta_p is too), each of the V0 summands is 1 but with probability
## (theta_c - theta_p) / 2 + O(theta^2) < 3e-17, beneath the resolution of
## R's uniforms: V = V0, without draws.  (The native samplers draw
## logarithmic variates with the complement e^-theta_c, which they refuse
## there.)
frank_rV01 <- function(Vp, theta_p, theta_c, approx) {
  if (exp(-theta_c) == 1)
    return(Vp)
  v <- rV01_frank(Vp, theta_p, theta_c, approx)
  nac_V(log(v), v)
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
  ## the Joe proposals above 'approx' come from the stable limit of the
  ## sum: their values as the sum's, whole numbers of at least V0
  pmax(V0, round(out))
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

## ---------------------------------------------------------------------
## Derivatives, for the densities (density.R) and log C: see the fields
## basis, psiInvD_log, psi_log_lt, root_log and inner_bell in families.R.

## log(-log(1 - p e^-t)) for t in [0, Inf], p = 1 - e^-theta: the Frank
## generator's logarithm times -theta, accurate where p e^-t underflows.
frank_lmL <- function(t, theta)
  by_cases(t, t > 30, function(t) logmlog1mexp(log1mexp(theta) - t),
           function(t) log(-frank_log1mpe(t, theta)))

## theta / (e^(theta u) - 1)
frank_psiInvD_log <- function(u, theta) log(theta) - logexpm1(theta * u)

frank_psiInvD1m_log <- function(w, theta)
  log(theta) - logexpm1(theta * (1 - w))

## psi = -log(1 - p e^-t) / theta
frank_psi_log_lt <- function(lt, theta) frank_lmL(exp(lt), theta) - log(theta)

## V logarithmic: G(z) = -log(1 - p z) / theta, and
## z^m G^(m)(z) = (m - 1)! / theta (p z / (1 - p z))^m for m >= 1
frank_root_log <- function(theta, D) {
  lp <- log1mexp(theta)
  function(lt) {
    t <- exp(lt)
    lmL <- frank_lmL(t, theta)
    lrat <- lp - t + exp(lmL)                  # log(p z / (1 - p z))
    out <- matrix(0, length(lt), D + 1L)
    out[, 1L] <- lmL - log(theta)
    for (k in seq_len(D))
      out[, k + 1L] <- lgamma(k) - log(theta) + k * lrat
    out
  }
}

## G(z) = (1 - (1 - p_c z)^alpha) / p_p; with y = p_c z,
## x_j = c_j(alpha) (y / (1 - y))^j (1 - y)^alpha / (1 - (1 - y)^alpha)
frank_inner_bell <- function(theta_p, theta_c, D) {
  alpha <- theta_p / theta_c
  lpc <- log1mexp(theta_c)
  list(lc = dens_power_lc(alpha, (theta_c - theta_p) / theta_c, D),
       aw = function(lt) {
         t <- exp(lt)
         lmL <- frank_lmL(t, theta_c)          # log(-log(1 - y))
         L <- -exp(lmL)
         list(la = lpc - t - L,
              lw = alpha * L - log1mexp_lt(log(alpha) + lmL))
       })
}

nac_family_frank <- nac_family(
  name = "Frank",
  range = list(lower = 0, lower_closed = FALSE, upper = Inf,
               upper_closed = FALSE, model_upper = 700),
  indep = NA,
  tau_max = 1, tau_max_text = "1",
  psi = frank_psi,
  psi_lt = frank_psi_lt,
  psi1m_lt = frank_psi1m_lt,
  psiInv_log = frank_psiInv_log,
  inner_log = frank_inner_log,
  tau = frank_tau,
  iTau = frank_iTau,
  tail_lower = tail_none,
  tail_upper = tail_none,
  rV0 = frank_rV0,
  rV01 = frank_rV01,
  Uprep = function(V) V,
  rU = function(P, theta, reflected)
    .Call(K_frank_rU$address, P$v, P$lv, theta, reflected),
  basis = "factorial",
  psiInvD_log = frank_psiInvD_log,
  psiInv1m_log = frank_psiInv1m_log,
  psiInvD1m_log = frank_psiInvD1m_log,
  psi_log_lt = frank_psi_log_lt,
  root_log = frank_root_log,
  inner_bell = frank_inner_bell,
  kernel = "frank",
  radial_2 = TRUE,
  ## theta must stay positive (tau at least 1e-4) and at most 700
  fit_tau_range = function() c(1e-4, frank_tau(700)))
