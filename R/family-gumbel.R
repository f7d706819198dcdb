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
## theta is at most 1e300 in models: log V and psi^{-1}(u) are of order
## theta times the logarithms of uniforms, exponentials and u, which
## overflow beyond it.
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

gumbel_psi1m_lt <- function(lt, theta) -expm1(-exp(lt / theta))

gumbel_psiInv <- function(u, theta) (-log(u))^theta

gumbel_psiInv_log <- function(u, theta) theta * log(-log(u))

gumbel_psiInv1m_log <- function(w, theta) theta * log(-log1p(-w))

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

## ---------------------------------------------------------------------
## Derivatives, for the densities (density.R) and log C: see the fields
## basis, psiInvD_log, psi_log_lt, root_log and inner_bell in families.R.

## theta (-log u)^(theta - 1) / u
gumbel_psiInvD_log <- function(u, theta) {
  r <- log(theta) - log(u)
  if (theta != 1) r <- r + (theta - 1) * log(-log(u))
  r
}

gumbel_psiInvD1m_log <- function(w, theta) {
  l1 <- log1p(-w)
  r <- log(theta) - l1
  if (theta != 1) r <- r + (theta - 1) * log(-l1)
  r
}

## psi = exp(-t^(1/theta))
gumbel_psi_log_lt <- function(lt, theta) -exp(lt / theta)

## E[V^i e^{-VT}] = (-1)^i psi^(i)(T)
##   = e^{-T^a0} sum_m B_{i,m}(c(a0)) T^(a0 m - i),  a0 = 1/theta
gumbel_root_log <- function(theta, D) {
  a0 <- 1 / theta
  lB <- dens_bell_log(dens_power_lc(a0, (theta - 1) / theta, D))
  function(lt) {
    n <- length(lt)
    out <- matrix(-exp(a0 * lt), n, D + 1L)
    for (i in seq_len(D)) {
      m <- seq_len(i)
      terms <- outer(a0 * lt, m) + rep(lB[i + 1L, m + 1L], each = n)
      out[, i + 1L] <- out[, i + 1L] + dens_lse_rows(terms) - i * lt
    }
    out
  }
}

## g(T) = T^alpha: x_j = c_j(alpha) T^(alpha - j)
gumbel_inner_bell <- function(theta_p, theta_c, D) {
  alpha <- theta_p / theta_c
  list(lc = dens_power_lc(alpha, (theta_c - theta_p) / theta_c, D),
       aw = function(lt) list(la = -lt, lw = alpha * lt))
}

nac_family_gumbel <- nac_family(
  name = "Gumbel",
  range = list(lower = 1, lower_closed = TRUE, upper = Inf,
               upper_closed = FALSE, model_upper = 1e300),
  indep = 1,
  tau_max = 1, tau_max_text = "1",
  psi = gumbel_psi,
  psi_lt = gumbel_psi_lt,
  psi1m_lt = gumbel_psi1m_lt,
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
  rU = function(P, theta, reflected)
    .Call(K_gumbel_rU$address, P$lv, P$lv, theta, reflected),
  basis = "power",
  psiInvD_log = gumbel_psiInvD_log,
  psiInv1m_log = gumbel_psiInv1m_log,
  psiInvD1m_log = gumbel_psiInvD1m_log,
  psi_log_lt = gumbel_psi_log_lt,
  root_log = gumbel_root_log,
  inner_bell = gumbel_inner_bell,
  kernel = "gumbel",
  ## 1e-4 below the largest tau, 1
  fit_tau_range = function() c(0, 1 - 1e-4))
