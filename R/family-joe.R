## The Joe family, theta >= 1:
##
##   psi(t) = 1 - (1 - e^-t)^(1/theta),
##   psi^{-1}(u) = -log(1 - (1 - u)^theta),
##
## the Laplace-Stieltjes transform of the Sibuya law with alpha =
## 1/theta, P(V > k) = 1 / (k B(k, 1 - alpha)).  theta = 1 is
## independence.
##
## Nested pairs, theta_p <= theta_c, alpha = theta_p / theta_c: the inner
## generator is -log(1 - (1 - e^-t)^alpha), and its exp(-v .) is the
## Laplace transform of the sum of v Sibuya(alpha) variates.  Above
## 'approx' that sum is drawn from its stable limit v^(1/alpha) S, whose
## error in the Laplace transform is at most 0.271 / v (?rnac).
##
## Kendall's tau (Joe 1997, Sect. 5.1)
##   tau = 1 - 4 sum_{k >= 1} 1 / (k (theta k + 2) (theta (k - 1) + 2))
##       = 1 + 2 / (2 - theta) (digamma(2) - digamma(2 / theta + 1));
## the upper tail-dependence coefficient is 2 - 2^(1/theta), the lower one 0.
##
## Strong dependence: for small alpha the Sibuya variates and their sums
## overflow a double with a probability that matters, so they are drawn on
## the log scale there (variates-log.R).
##
## theta is at most 1e300 in models: log V and log psi^{-1}(u) are of
## order theta times the logarithms of uniforms and of 1 - u, which
## overflow beyond it.
##
## References:
##   H. Joe (1993), Parametric families of multivariate distributions with
##     given margins, J. Multivariate Anal. 46, 262-282.
##   H. Joe (1997), Multivariate Models and Dependence Concepts, Chapman &
##     Hall.
##   M. Hofert (2011), Efficiently sampling nested Archimedean copulas,
##     Comput. Statist. Data Anal. 55, 57-70.

joe_psi <- function(t, theta) -expm1(log1mexp(t) / theta)

joe_psi_lt <- function(lt, theta) -expm1(log1mexp_lt(lt) / theta)

## 1 - psi(t) = (1 - e^-t)^(1/theta)
joe_psi1m_lt <- function(lt, theta) exp(log1mexp_lt(lt) / theta)

## psi^{-1}(u) = -log(1 - (1 - u)^theta)
joe_psiInv_log <- function(u, theta) logmlog1mexp(theta * log1p(-u))

## psi^{-1}(1 - w) = -log(1 - w^theta)
joe_psiInv1m_log <- function(w, theta) logmlog1mexp(theta * log(w))

## -log(1 - (1 - e^-t)^alpha), which is t - log(alpha) up to
## (1 - alpha) e^-t / 2 for large t
joe_inner_log <- function(lt, theta_p, theta_c) {
  alpha <- theta_p / theta_c
  r <- logmlog1mexp(alpha * log1mexp_lt(lt))
  far <- which(lt > log(30))
  r[far] <- log(exp(lt[far]) - log(alpha))
  r
}

## Kendall's tau from e = theta - 1 (so that theta near 1 keeps its distance from 1).
## With q(x) = (digamma(2 + x) - digamma(2)) / x and h = 2/theta - 1 the
## closed form reads 1 - tau = (2/theta) q(h), which is finite at theta = 2
## (h = 0) but cancels near theta = 1, where tau ~ (2 pi^2/3 - 6) e.  Since
## digamma(1 + 2/theta) = digamma(2/theta) + theta/2, also
## tau = 2 (digamma(2) - digamma(2/theta) - e) / (2 - theta)
##     = 2 e (2 q(-d) / theta - 1) / (1 - e),  d = 2 e / theta,
## which keeps the factor e and cancels only mildly: it is used below
## theta = 1.25, the other form above.  With 'complement' the value is
## 1 - tau.
joe_tau <- function(e, complement = FALSE) {
  theta <- 1 + e
  tau <- e
  near1 <- e < 0.25
  en <- e[near1]
  tn <- theta[near1]
  taun <- 2 * en * (2 * joe_q(-2 * en / tn) / tn - 1) / (1 - en)
  tau[near1] <- if (complement) 1 - taun else taun
  tf <- theta[!near1]
  ctau <- 2 / tf * joe_q((2 - tf) / tf)
  tau[!near1] <- if (complement) ctau else 1 - ctau
  tau
}

## q(x) = (digamma(2 + x) - digamma(2)) / x for -1 <= x <= 1, by its
## Taylor series sum_{n >= 1} psigamma(2, n) x^(n - 1) / n!.  The
## coefficients, (-1)^(n + 1) (zeta(n + 1) - 1), fall like 2^-n, so 60
## terms reach the rounding error at |x| = 1; the difference of digamma
## values itself would lose -log10|x| digits near x = 0.
joe_coef <- psigamma(2, 1:60) / factorial(1:60)

joe_q <- function(x) {
  s <- 0
  for (a in rev(joe_coef)) s <- s * x + a
  s
}

## theta for tau in (0, 1) by bisection on the log scale of theta - 1,
## below 4 / (1 - tau), since 1 - tau <= 2/theta + 1.42/theta^2 (bounding
## each term of the series); the lower end starts at tau and is lowered
## where it lies above the solution.
joe_iTau <- function(tau)
  tau_solve(tau, 1, function(u)
    1 + tau_invert(u, joe_tau, log, exp, u, 4 / (1 - u)))

joe_rV0 <- function(n, theta) {
  alpha <- 1 / theta
  if (sibuya_native_ok(1, alpha)) {
    v <- .Call("rSibuya_vec_c", n, alpha, PACKAGE = "velmora")
    nac_V(log(v), v)
  } else {
    x <- rSibuya_log(n, alpha)
    nac_V(x$lv, x$v)
  }
}

joe_rV01 <- function(Vp, theta_p, theta_c, approx) {
  alpha <- theta_p / theta_c
  Ialpha <- (theta_c - theta_p) / theta_c
  rV01_joe(Vp, alpha, Ialpha, approx)
}

## Sums of v Sibuya(alpha) variates for v <= approx, natively where
## the sum stays inside the double range (sibuya_native_ok) and on the log
## scale for the others, each group in index order; then the stable limit
## v^(1/alpha) S for the elements above approx.  There lv is the limit's
## logarithm, and v the limit rounded to a whole number of at least v, as
## the sum is (below 2^52, where doubles have fractions), which the next
## level's sums take.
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
    ## the children's sums take the limit's values as the sum's own:
    ## whole numbers, at least v; the node's variables take the limit
    fr <- st[v[st] < 4503599627370496]
    v[fr] <- pmax(Vp$v[fr], round(v[fr]))
  }
  nac_V(lv, v)
}

## psi(E / V) from 1 / V where V is below e^600, and on the log scale
## where it is above, so that 1 / V cannot underflow (the kernel's choice,
## element by element).
joe_Uprep <- function(V) list(iv = exp(-V$lv), lv = V$lv)

## ---------------------------------------------------------------------
## Derivatives, for the densities (density.R) and log C: see the fields
## basis, psiInvD_log, psi_log_lt, root_log and inner_bell in families.R.

## log(-log(1 - e^-t)) from lt = log t, for lt in [-Inf, Inf].
joe_lml1 <- function(lt)
  by_cases(lt, lt > log(700), function(lt) logmlog1mexp(-exp(lt)),
           function(lt) log(-log1mexp_lt(lt)))

## theta (1 - u)^(theta - 1) / (1 - (1 - u)^theta)
joe_psiInvD_log <- function(u, theta) {
  l1 <- log1p(-u)
  log(theta) + (theta - 1) * l1 - log1mexp(-theta * l1)
}

joe_psiInvD1m_log <- function(w, theta) {
  l1 <- log(w)
  log(theta) + (theta - 1) * l1 - log1mexp(-theta * l1)
}

## psi = 1 - (1 - e^-t)^(1/theta)
joe_psi_log_lt <- function(lt, theta) log1mexp_lt(joe_lml1(lt) - log(theta))

## V Sibuya(a0), a0 = 1/theta: G(z) = 1 - (1 - z)^a0 and
## z^m G^(m)(z) = c_m(a0) (z / (1 - z))^m (1 - z)^a0 for m >= 1
joe_root_log <- function(theta, D) {
  a0 <- 1 / theta
  lc <- dens_power_lc(a0, (theta - 1) / theta, D)
  psi_log <- joe_psi_log_lt
  function(lt) {
    t <- exp(lt)
    l1 <- -exp(joe_lml1(lt))                   # log(1 - z)
    out <- matrix(0, length(lt), D + 1L)
    out[, 1L] <- psi_log(lt, theta)
    for (k in seq_len(D))
      out[, k + 1L] <- lc[k] + k * (-t - l1) + a0 * l1
    out
  }
}

## summands Sibuya(alpha): G(z) = 1 - (1 - z)^alpha,
## x_j = c_j(alpha) (z / (1 - z))^j (1 - z)^alpha / (1 - (1 - z)^alpha)
joe_inner_bell <- function(theta_p, theta_c, D) {
  alpha <- theta_p / theta_c
  list(lc = dens_power_lc(alpha, (theta_c - theta_p) / theta_c, D),
       aw = function(lt) {
         lml1 <- joe_lml1(lt)
         l1 <- -exp(lml1)
         list(la = -exp(lt) - l1,
              lw = alpha * l1 - log1mexp_lt(log(alpha) + lml1))
       })
}

nac_family_joe <- nac_family(
  name = "Joe",
  range = list(lower = 1, lower_closed = TRUE, upper = Inf,
               upper_closed = FALSE, model_upper = 1e300),
  indep = 1,
  tau_max = 1, tau_max_text = "1",
  psi = joe_psi,
  psi_lt = joe_psi_lt,
  psi1m_lt = joe_psi1m_lt,
  psiInv_log = joe_psiInv_log,
  inner_log = joe_inner_log,
  tau = function(theta) joe_tau(theta - 1),
  iTau = joe_iTau,
  tail_lower = tail_none,
  tail_upper = tail_2m2pow,
  rV0 = joe_rV0,
  rV01 = joe_rV01,
  Uprep = joe_Uprep,
  rU = function(P, theta, reflected)
    .Call(K_joe_rU$address, P$iv, P$lv, theta, reflected),
  basis = "factorial",
  psiInvD_log = joe_psiInvD_log,
  psiInv1m_log = joe_psiInv1m_log,
  psiInvD1m_log = joe_psiInvD1m_log,
  psi_log_lt = joe_psi_log_lt,
  root_log = joe_root_log,
  inner_bell = joe_inner_bell,
  kernel = "joe",
  ## 1e-4 below the largest tau, 1
  fit_tau_range = function() c(0, 1 - 1e-4))
