## The Gumbel family, theta >= 1:
##
##   psi(t) = exp(-t^(1/theta)),   psi^{-1}(u) = (-log u)^theta,
##
## the Laplace-Stieltjes transform of the positive stable law of index
## 1/theta.  theta = 1 is independence.
##
## Nested pairs, theta_p <= theta_c, alpha = theta_p / theta_c: the inner
## generator is t^alpha, and exp(-v t^alpha) is the Laplace transform of
## v^(1/alpha) S with S positive stable of index alpha.
##
## Kendall's tau is (theta - 1) / theta (Nelsen 2006, Example 5.12); the
## upper tail-dependence coefficient is 2 - 2^(1/theta), the lower one 0.
##
## Strong dependence puts V and psi^{-1}(u) far outside the double range
## (psi^{-1}(1 - 1e-7) is about 1e-350 at theta = 50), so the stable
## variates are formed on the log scale by Kanter's formula
## (variates-log.R) and the generator is evaluated from log t.
##
## References:
##   E. J. Gumbel (1960), Distributions des valeurs extremes en plusieurs
##     dimensions, Publ. Inst. Statist. Univ. Paris 9, 171-173.
##   M. Kanter (1975), Stable densities under change of scale and total
##     variation inequalities, Ann. Probab. 3, 697-707.
##   A. J. McNeil (2008), Sampling nested Archimedean copulas, J. Statist.
##     Comput. Simulation 78, 567-581.

gumbel_psi <- function(t, theta) exp(-t^(1 / theta))

gumbel_psi_lt <- function(lt, theta) exp(-exp(lt / theta))

gumbel_psiInv <- function(u, theta) (-log(u))^theta

gumbel_psiInv_log <- function(u, theta) theta * log(-log(u))

gumbel_inner_log <- function(lt, theta_p, theta_c) {
  alpha <- theta_p / theta_c
  alpha * lt
}

gumbel_rV0 <- function(n, theta)
  nac_V(rstable_log(n, 1 / theta, (theta - 1) / theta))

gumbel_rV01 <- function(Vp, theta_p, theta_c, approx) {
  alpha <- theta_p / theta_c
  Ialpha <- (theta_c - theta_p) / theta_c
  nac_V(Vp$lv / alpha + rstable_log(length(Vp$lv), alpha, Ialpha))
}

nac_family_gumbel <- nac_family(
  name = "Gumbel",
  range = list(lower = 1, lower_closed = TRUE, upper = Inf,
               upper_closed = FALSE, model_upper = Inf),
  indep = 1,
  tau_max = 1, tau_max_text = "1",
  psi = gumbel_psi,
  psi_lt = gumbel_psi_lt,
  psiInv = gumbel_psiInv,
  psiInv_log = gumbel_psiInv_log,
  inner_log = gumbel_inner_log,
  tau = function(theta) (theta - 1) / theta,      # theta - 1 is exact near 1
  iTau = function(tau) 1 / (1 - tau),
  tail_lower = tail_none,
  tail_upper = tail_2m2pow,
  rV0 = gumbel_rV0,
  rV01 = gumbel_rV01,
  Uprep = function(V) V,
  U = function(E, P, theta) gumbel_psi_lt(log(E) - P$lv, theta),
  ## 1e-4 below the largest tau, 1
  fit_tau_range = function() c(0, 1 - 1e-4))
