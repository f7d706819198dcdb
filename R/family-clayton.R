## The Clayton family, theta > 0:
##
##   psi(t) = (1 + t)^(-1/theta),   psi^{-1}(u) = u^(-theta) - 1,
##
## the Laplace-Stieltjes transform of the Gamma(1/theta, 1) law.
## Independence is the limit theta -> 0.
##
## Nested pairs, theta_p <= theta_c, alpha = theta_p / theta_c: the inner
## generator is psi_p^{-1}(psi_c(t)) = (1 + t)^alpha - 1, and
## exp(-v ((1 + t)^alpha - 1)) is the Laplace transform of an exponentially
## tilted positive stable law, with tilt 1 and V0 = v (retstable()).
##
## Kendall's tau is theta / (theta + 2) (Nelsen 2006, Example 5.4); the
## lower tail-dependence coefficient is 2^(-1/theta), the upper one 0.
##
## Strong dependence: at theta = 98 (tau 0.98) a Gamma variate with shape
## 1/98 lies below 1e-308 about once in a thousand draws, and the tilted
## stable variates of children spread as widely, so V is formed on the log
## scale where it could leave the double range (variates-log.R).
##
## theta is at most 1e300 in models: psi^{-1}(u) = expm1(-theta log u)
## overflows for theta |log u| above the largest double, which would round
## the distribution function at u near 0 to 0.
##
## References:
##   D. G. Clayton (1978), A model for association in bivariate life tables
##     and its application in epidemiological studies of familial tendency
##     in chronic disease incidence, Biometrika 65, 141-151.
##   L. Devroye (2009), Random variate generation for exponentially and
##     polynomially tilted stable distributions, ACM TOMACS 19(4), 18.
##   M. Hofert (2011), Efficiently sampling nested Archimedean copulas,
##     Comput. Statist. Data Anal. 55, 57-70.

clayton_psi <- function(t, theta) exp(-log1p(t) / theta)

clayton_psi_lt <- function(lt, theta) exp(-log1pexp(lt) / theta)

## 1 - psi(t) = -expm1(-log(1 + t) / theta)
clayton_psi1m_lt <- function(lt, theta) -expm1(-log1pexp(lt) / theta)

## psi^{-1}(u) = u^-theta - 1 = expm1(-theta log u)
clayton_psiInv <- function(u, theta) expm1(-theta * log(u))

clayton_psiInv_log <- function(u, theta) logexpm1(-theta * log(u))

## psi^{-1}(1 - w) = expm1(-theta log(1 - w))
clayton_psiInv1m_log <- function(w, theta) logexpm1(-theta * log1p(-w))

## (1 + t)^alpha - 1 = expm1(alpha log(1 + t)), and
## alpha t (1 + (alpha - 1) t / 2) for tiny t
clayton_inner_log <- function(lt, theta_p, theta_c) {
  alpha <- theta_p / theta_c
  r <- logexpm1(alpha * log1pexp(lt))
  tiny <- which(lt < -37)
  r[tiny] <- log(alpha) + lt[tiny] +
    log1p((alpha - 1) * exp(lt[tiny]) / 2)
  r
}

## The root's V ~ Gamma(1/theta).  Below theta = clayton_theta_indep the
## relative spread of theta V, sqrt(theta), is below 2^-60, far under the
## resolution of a double (and below 5.6e-309 the shape 1/theta itself
## leaves the double range): V is 1/theta there, without draws.  This is
## the independence limit as the root's theta goes to 0, exact to double
## precision: its variables are exp(-E) for independent exponentials E,
## and a child's inner law depends on V only through V theta_p / theta_c =
## 1 / theta_c, so that it is drawn independently of the root's variables.
clayton_theta_indep <- 2^-120

clayton_rV0 <- function(n, theta) {
  if (theta < clayton_theta_indep)
    return(nac_V(rep(-log(theta), n)))
  nac_V(rgamma_log(n, 1 / theta))
}

clayton_rV01 <- function(Vp, theta_p, theta_c, approx) {
  alpha <- theta_p / theta_c
  if (alpha < clayton_alpha_small)
    return(nac_V(.Call(K_clayton_rV01_small$address, Vp$lv, theta_p, theta_c,
                       retstable_crossover)))
  Ialpha <- (theta_c - theta_p) / theta_c
  nac_V(rV01_clayton(Vp$lv, alpha, Ialpha))
}

## Below this alpha the inner law is drawn by the kernel
## clayton_rV01_small (src/kernels/family-clayton.cpp): the module's two
## methods, the sum of rejections below retstable_crossover and double
## rejection from it on, with the module's draws and decisions, but on the
## log scale and in forms that do not cancel.  The module forms V0^(1/alpha)
## and X^-((1 - alpha)/alpha), and its double rejection compares
## exp(log(V0) / alpha - b log(m)), terms of order 1 / alpha that cancel to
## order 1, so that its log V carries an error of about 1e-16 / alpha:
## beside the kernel's (on the same draws), 1e-13 at alpha = 0.01, 4e-12
## at 1e-3, 5e-7 at 1e-8, where its sum of rejections had also stood in for
## double rejection, at a cost of V0 trials (about 1 / theta_p, a hang for
## theta_p near 1e-8).  The kernel costs what the module does per trial, a
## bounded number of trials for every V0 (at most 7 below the crossover),
## and keeps its accuracy down to alpha = 0, where theta_p / theta_c
## underflows and the law is Gamma(V0 alpha): it is the cheapest exact
## method there.  From this alpha on the module's samplers stay within
## about 1e-14 |log V0| of the kernel's log V, and their bits are kept.
clayton_alpha_small <- 0.01

## Tilted stable variates with V0 = exp(lV0), h = 1, as logs.  Elements
## are drawn in four groups, each in index order: by the sum of rejections
## in the native sampler for V0 below the crossover of retstable(), where
## its result stays inside the double range (it sums candidates
## (V0 / m)^(1/alpha) S that are accepted only below 40 or so, so it cannot
## overflow, and stays above e^-700 where the scale times the smallest
## likely S does); by double rejection in the native sampler for V0 from
## the crossover on, where V0 alpha >= nac_tail_log / 700 (the result's
## lower tail is at most that of Gamma(V0 alpha), so it stays above
## e^-700); then on the log scale the rest, by the sum of rejections below
## the crossover and by double rejection from it on.  alpha is at least
## clayton_alpha_small.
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

## psi(E / V) from 1 / V where V is a double, and on the log scale where V
## is below e^-600, so that E / V cannot overflow, or above e^700 (the
## kernel's choice, element by element).
clayton_Uprep <- function(V) list(iv = exp(-V$lv), lv = V$lv)

## ---------------------------------------------------------------------
## Derivatives, for the densities (density.R) and log C: see the fields
## basis, psiInvD_log, psi_log_lt, root_log and inner_bell in families.R.

## theta u^(-theta - 1)
clayton_psiInvD_log <- function(u, theta) log(theta) - (theta + 1) * log(u)

clayton_psiInvD1m_log <- function(w, theta)
  log(theta) - (theta + 1) * log1p(-w)

## psi = (1 + t)^(-1/theta)
clayton_psi_log_lt <- function(lt, theta) -log1pexp(lt) / theta

## V ~ Gamma(1/theta): E[V^i e^{-VT}] = (1/theta)_i (1 + T)^(-1/theta - i),
## (x)_i the rising factorial
clayton_root_log <- function(theta, D) {
  lrise <- cumsum(c(0, log(1 / theta + seq_len(D) - 1)))
  function(lt) {
    l1 <- log1pexp(lt)
    out <- outer(-l1, 1 / theta + 0:D)
    out + rep(lrise, each = length(lt))
  }
}

## g(T) = (1 + T)^alpha - 1: x_j = c_j(alpha) (1 + T)^(alpha - j)
clayton_inner_bell <- function(theta_p, theta_c, D) {
  alpha <- theta_p / theta_c
  list(lc = dens_power_lc(alpha, (theta_c - theta_p) / theta_c, D),
       aw = function(lt) {
         l1 <- log1pexp(lt)
         list(la = -l1, lw = alpha * l1)
       })
}

## Conditional inversion of the plain d-dimensional Clayton copula, an
## exact method without V.  With psi^{(m)}(t) proportional to
## (1 + t)^(-1/theta - m), the law of U_k given U_1, ..., U_{k-1} is
##   P(U_k <= u | ...) = (1 + psi^{-1}(u) / S_{k-1})^(-(1/theta + k - 1)),
##   S_{k-1} = 1 + sum_{i < k} psi^{-1}(U_i),
## so that for W_k uniform, with a_k = theta / (1 + (k - 1) theta),
##   psi^{-1}(U_k) = x_k = S_{k-1} (W_k^(-a_k) - 1), U_k = (1 + x_k)^(-1/theta),
## and S_k = S_{k-1} + x_k = S_{k-1} W_k^(-a_k).  U_1 = W_1, S_1 = W_1^(-theta).
## S is carried as its logarithm, lS_k = lS_{k-1} - a_k log W_k, which
## cannot overflow, and U_k = exp(-log(1 + x_k) / theta).  log(1 + x_k) is
## formed as lS_{k-1} + log(expm1(-a_k log W_k) + e^(-lS_{k-1})), a sum of
## two positive terms (e^(-lS) <= 1 may underflow, where it is
## negligible), whose absolute error of about 1e-16 becomes a relative
## error of 1e-16 / theta in U_k; so below theta = clayton_rcond_small it
## is formed as log1p(x_k) with x_k = e^lS_{k-1} expm1(-a_k log W_k), which
## keeps its relative accuracy at every theta but costs more (where x_k
## overflows, log(1 + x_k) is lS_{k-1} + log(expm1(-a_k log W_k)), as 1 is
## negligible beside x_k there).  Draws n uniforms for each variable in
## increasing order (the kernel in src/kernels/family-clayton.cpp, one
## column a call); each column goes to put(j, x) as soon as it is drawn.
clayton_rcond_small <- 0.1

clayton_rcond <- function(n, vars, theta, put) {
  small <- theta < clayton_rcond_small
  col <- list(NULL, NULL)
  for (k in seq_along(vars)) {
    col <- .Call(K_clayton_rcond$address, n, col[[2L]], k, theta, small)
    put(vars[k], col[[1L]])
  }
}

## Expected costs, in nanoseconds per row, of the two exact samplers of the
## plain Clayton copula (both compiled), fitted to timings of this code by
## bench/speed.R (one machine; only their ratios matter):
##   mo_V, mo_column   the construction: the Gamma variate V, and the
##                     exponential and the generator of each variable
##   ci_first, ci_column
##                     conditional inversion: the first variable, and the
##                     uniform and the inversion of each further one
clayton_cost <- list(mo_V = 87, mo_column = 60, ci_first = 16,
                     ci_column = 56)

## The plain d-dimensional model by conditional inversion where it is
## expected to cost less than the construction: with the costs above, at
## every d (a uniform costs less than an exponential, and an inversion step
## little more than the generator, while the construction draws V too).
clayton_rflat <- function(d, theta) {
  cc <- clayton_cost
  if (cc$ci_first + (d - 1) * cc$ci_column < cc$mo_V + d * cc$mo_column)
    function(n, vars, put) clayton_rcond(n, vars, theta, put)
}

nac_family_clayton <- nac_family(
  name = "Clayton",
  range = list(lower = 0, lower_closed = FALSE, upper = Inf,
               upper_closed = FALSE, model_upper = 1e300),
  indep = NA,
  tau_max = 1, tau_max_text = "1",
  psi = clayton_psi,
  psi_lt = clayton_psi_lt,
  psi1m_lt = clayton_psi1m_lt,
  psiInv = clayton_psiInv,
  psiInv_log = clayton_psiInv_log,
  inner_log = clayton_inner_log,
  tau = function(theta) theta / (theta + 2),
  iTau = function(tau) 2 * tau / (1 - tau),
  tail_lower = function(theta) 2^(-1 / theta),
  tail_upper = tail_none,
  rV0 = clayton_rV0,
  rV01 = clayton_rV01,
  Uprep = clayton_Uprep,
  rU = function(P, theta, reflected)
    .Call(K_clayton_rU$address, P$iv, P$lv, theta, reflected),
  basis = "power",
  psiInvD_log = clayton_psiInvD_log,
  psiInv1m_log = clayton_psiInv1m_log,
  psiInvD1m_log = clayton_psiInvD1m_log,
  psi_log_lt = clayton_psi_log_lt,
  root_log = clayton_root_log,
  inner_bell = clayton_inner_bell,
  kernel = "clayton",
  rflat = clayton_rflat,
  ## theta must stay positive: tau at least 1e-4, far below the standard
  ## error of a tau estimate at any sample size met in practice
  fit_tau_range = function() c(1e-4, 1 - 1e-4))
