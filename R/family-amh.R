## The Ali-Mikhail-Haq family, 0 <= theta < 1:
##
##   psi(t) = (1 - theta) / (e^t - theta),
##   psi^{-1}(u) = log(1 + (1 - theta) (1 - u) / u),
##
## the Laplace-Stieltjes transform of the geometric law on {1, 2, ...}
## with success probability 1 - theta.  theta = 0 is independence.
##
## Nested pairs, theta_p <= theta_c: the inner generator is
##   psi_p^{-1}(psi_c(t)) = log(1 + (1 - theta_p) / (1 - theta_c) (e^t - 1)),
## and exp(-v psi_p^{-1}(psi_c(t))) is the Laplace transform of v plus a
## negative binomial(v, (1 - theta_c) / (1 - theta_p)) number of failures:
## the sum of v geometric variates of the child's kind of step.
##
## Kendall's tau (Nelsen 2006, Example 5.11)
##   tau = 1 - 2 (theta + (1 - theta)^2 log(1 - theta)) / (3 theta^2)
##       = (4/3) sum_{j >= 1} theta^j / (j (j + 1) (j + 2)),
## which rises from 0 to 1/3 as theta goes to 1; no tail dependence.
##
## References:
##   M. M. Ali, N. N. Mikhail and M. S. Haq (1978), A class of bivariate
##     distributions including the bivariate logistic, J. Multivariate
##     Anal. 8, 405-412.
##   R. B. Nelsen (2006), An Introduction to Copulas, 2nd ed., Springer.
##   M. Hofert (2011), Efficiently sampling nested Archimedean copulas,
##     Comput. Statist. Data Anal. 55, 57-70.

amh_psi <- function(t, theta) (1 - theta) / (expm1(t) + (1 - theta))

amh_psi_lt <- function(lt, theta) amh_psi(exp(lt), theta)

## 1 - psi(t) = (e^t - 1) / (e^t - theta), from lt = log t; 1 where
## e^t - 1 overflows (t = Inf at u_j = 0), whose quotient would be NaN
amh_psi1m_lt <- function(lt, theta) {
  em <- exp(logexpm1_lt(lt))
  out <- em / (em + (1 - theta))
  out[which(em == Inf)] <- 1
  out
}

## psi^{-1}(u) = log(1 + (1 - theta)(1 - u) / u)
amh_psiInv_log <- function(u, theta)
  loglog1pexp(log1p(-theta) + log1p(-u) - log(u))

## psi^{-1}(1 - w) = log(1 + (1 - theta) w / (1 - w)), from w itself so
## that it keeps its accuracy where 1 - w rounds to 1
amh_psiInv1m_log <- function(w, theta)
  loglog1pexp(log1p(-theta) + log(w) - log1p(-w))

## log(1 + (1 - theta_p) / (1 - theta_c) (e^t - 1))
amh_inner_log <- function(lt, theta_p, theta_c)
  loglog1pexp(log1p(-theta_p) - log1p(-theta_c) + logexpm1_lt(lt))

## The closed form of tau loses about -2 log10(theta) digits to two
## cancellations (its numerator is 3 theta^2 / 2 + O(theta^3), and tau is
## 1 minus a number near 1), so below 1/2 the series is summed instead; its
## terms fall by more than a factor 2, and 48 of them reach the rounding
## error of 2 theta / 9.
amh_coef <- 4 / (3 * (1:48) * (2:49) * (3:50))

amh_tau <- function(theta) {
  tau <- theta
  small <- theta < 0.5
  ts <- theta[small]
  s <- 0
  for (a in rev(amh_coef)) s <- s * ts + a
  tau[small] <- ts * s
  tb <- theta[!small]
  tau[!small] <- 1 - 2 * (tb + (1 - tb)^2 * log1p(-tb)) / (3 * tb^2)
  tau
}

## theta for tau in (0, 1/3) by bisection on the logit scale of theta,
## within 3 tau <= theta <= 4.5 tau, since 2 theta/9 <= tau <= theta/3
## (the terms of the series are positive and sum to 1/4 at theta = 1);
## theta stays below 1.
amh_iTau <- function(tau)
  tau_solve(tau, 0, function(u)
    tau_invert(u, function(x, complement) amh_tau(x), qlogis, plogis,
               3 * u, pmin(4.5 * u, 1 - .Machine$double.eps / 2)))

amh_rV0 <- function(n, theta) {
  v <- 1 + rgeom(n, 1 - theta)
  nac_V(log(v), v)
}

amh_rV01 <- function(Vp, theta_p, theta_c, approx) {
  v <- Vp$v + rnbinom(length(Vp$v), size = Vp$v,
                      prob = (1 - theta_c) / (1 - theta_p))
  nac_V(log(v), v)
}

## ---------------------------------------------------------------------
## Derivatives, for the densities (density.R) and log C: see the fields
## basis, psiInvD_log, psi_log_lt, root_log and inner_bell in families.R.

## (1 - theta) / (u (1 - theta + theta u))
amh_psiInvD_log <- function(u, theta)
  log1p(-theta) - log(u) - log((1 - theta) + theta * u)

## at u = 1 - w: (1 - theta) / ((1 - w) (1 - theta w))
amh_psiInvD1m_log <- function(w, theta)
  log1p(-theta) - log1p(-w) - log1p(-theta * w)

## psi = (1 - theta) / (e^t - theta): -log(1 + expm1(t) / (1 - theta))
## for small t, log(1 - theta) - t - log(1 - theta e^-t) beyond
amh_psi_log_lt <- function(lt, theta)
  by_cases(lt, lt < 0,
           function(lt) -log1p(expm1(exp(lt)) / (1 - theta)),
           function(lt) {
             t <- exp(lt)
             log1p(-theta) - t - log1p(-theta * exp(-t))
           })

## V geometric on 1, 2, ...: G(z) = (1 - theta) z / (1 - theta z) and
## z^m G^(m)(z) = (1 - theta) m! theta^(m - 1) z^m / (1 - theta z)^(m + 1)
amh_root_log <- function(theta, D) {
  psi_log <- amh_psi_log_lt
  m <- seq_len(D)
  function(lt) {
    t <- exp(lt)
    l1 <- log((1 - theta) - theta * expm1(-t))     # log(1 - theta z)
    out <- matrix(0, length(lt), D + 1L)
    out[, 1L] <- psi_log(lt, theta)
    for (k in m)
      out[, k + 1L] <- log1p(-theta) + lfactorial(k) +
        (k - 1) * log(theta) - k * t - (k + 1) * l1
    out
  }
}

## V_c given V_p = v: v summands 1 + a geometric number of failures,
## G(z) = q z / (1 - r z), r = (theta_c - theta_p) / (1 - theta_p):
## x_j = j! (r z)^(j - 1) / (1 - r z)^j, so c_j = j!,
## a = r z / (1 - r z), w = 1 / (r z)
amh_inner_bell <- function(theta_p, theta_c, D) {
  lr <- log(theta_c - theta_p) - log1p(-theta_p)
  r <- exp(lr)
  list(lc = lfactorial(seq_len(D)),
       aw = function(lt) {
         t <- exp(lt)
         l1 <- log((1 - r) - r * expm1(-t))        # log(1 - r z)
         list(la = lr - t - l1, lw = t - lr)
       })
}

nac_family_amh <- nac_family(
  name = "AMH",
  range = list(lower = 0, lower_closed = TRUE, upper = 1,
               upper_closed = FALSE, model_upper = 1),
  indep = 0,
  tau_max = 1 / 3, tau_max_text = "1/3",
  psi = amh_psi,
  psi_lt = amh_psi_lt,
  psi1m_lt = amh_psi1m_lt,
  psiInv_log = amh_psiInv_log,
  inner_log = amh_inner_log,
  tau = amh_tau,
  iTau = amh_iTau,
  tail_lower = tail_none,
  tail_upper = tail_none,
  rV0 = amh_rV0,
  rV01 = amh_rV01,
  Uprep = function(V) V,
  rU = function(P, theta, reflected)
    .Call(K_amh_rU$address, P$v, P$lv, theta, reflected),
  basis = "factorial",
  psiInvD_log = amh_psiInvD_log,
  psiInv1m_log = amh_psiInv1m_log,
  psiInvD1m_log = amh_psiInvD1m_log,
  psi_log_lt = amh_psi_log_lt,
  root_log = amh_root_log,
  inner_bell = amh_inner_bell,
  kernel = "amh",
  ## 1e-4 below the largest tau, 1/3
  fit_tau_range = function() c(0, 1 / 3 - 1e-4))
