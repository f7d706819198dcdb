## Archimedean generators of the five families, their inverses and the
## inner generators psi_p^{-1}(psi_c(t)) of nested pairs.
##
##   AMH      psi(t) = (1 - theta) / (e^t - theta),          0 <= theta < 1
##   Clayton  psi(t) = (1 + t)^(-1/theta),                   theta > 0
##   Frank    psi(t) = -log(1 - (1 - e^-theta) e^-t) / theta, theta > 0
##   Gumbel   psi(t) = exp(-t^(1/theta)),                    theta >= 1
##   Joe      psi(t) = 1 - (1 - e^-t)^(1/theta),             theta >= 1
##
## Each psi is the Laplace-Stieltjes transform of a law F0 on (0, Inf), and
## for theta_p <= theta_c each inner generator t -> psi_p^{-1}(psi_c(t)) has
## a completely monotone derivative, so that exp(-v psi_p^{-1}(psi_c(t)))
## is the Laplace transform of a law F01(v) (McNeil 2008; Hofert 2011).
##
## Strong dependence puts these functions where plain formulas fail: V can
## lie far outside the double range, 1 - e^-theta rounds to 1, and
## psi^{-1}(u) can be 1e-78 for a moderate u.  So the functions below take
## or return logarithms of the generator's argument (lt = log t) wherever
## t can under- or overflow, and each formula is evaluated in a form that
## keeps its relative accuracy over the whole range of its argument.
##
## References:
##   A. J. McNeil (2008), Sampling nested Archimedean copulas, J. Statist.
##     Comput. Simulation 78, 567-581.
##   M. Hofert (2011), Efficiently sampling nested Archimedean copulas,
##     Comput. Statist. Data Anal. 55, 57-70.
##   R. B. Nelsen (2006), An Introduction to Copulas, 2nd ed., Springer.
##   M. Maechler (2012), Accurately computing log(1 - exp(-|a|)), vignette
##     of the R package Rmpfr.

## The families, as the user may name them (matched ignoring case).
nac_family_names <- c("AMH", "Clayton", "Frank", "Gumbel", "Joe")

## The canonical name of 'family', or NA when it names none of them.
nac_family <- function(family) {
  if (!is.character(family) || length(family) != 1L || is.na(family))
    return(NA_character_)
  nac_family_names[match(tolower(family), tolower(nac_family_names))]
}

## Parameter ranges.  'lower'/'upper' are the bounds for which the
## generator is a Laplace transform (used by the tau conversions); each
## bound is attained when its '_closed' flag is TRUE.  'model_upper' is the
## largest theta a model may have: for Frank the logarithmic law of V needs
## e^-theta > 0 and values of V up to about e^theta to stay finite.
nac_theta_range <- list(
  AMH     = list(lower = 0, lower_closed = TRUE,  upper = 1,   upper_closed = FALSE,
                 model_upper = 1),
  Clayton = list(lower = 0, lower_closed = FALSE, upper = Inf, upper_closed = FALSE,
                 model_upper = Inf),
  Frank   = list(lower = 0, lower_closed = FALSE, upper = Inf, upper_closed = FALSE,
                 model_upper = 700),
  Gumbel  = list(lower = 1, lower_closed = TRUE,  upper = Inf, upper_closed = FALSE,
                 model_upper = Inf),
  Joe     = list(lower = 1, lower_closed = TRUE,  upper = Inf, upper_closed = FALSE,
                 model_upper = Inf))

## The model's range of theta as an interval, e.g. "[1, Inf)", "(0, 700]".
nac_theta_text <- function(family) {
  r <- nac_theta_range[[family]]
  up_closed <- r$model_upper < r$upper || r$upper_closed
  format_interval(r$lower, r$model_upper, !r$lower_closed, !up_closed)
}

## TRUE where theta lies in the model's range for the family.
nac_theta_ok <- function(family, theta) {
  r <- nac_theta_range[[family]]
  lo <- if (r$lower_closed) theta >= r$lower else theta > r$lower
  hi <- if (r$model_upper < r$upper || r$upper_closed)
    theta <= r$model_upper else theta < r$upper
  !is.na(theta) & lo & hi
}

## The parameter at which the family is the independence copula; there V
## is 1 and no variate is drawn for it.
nac_theta_indep <- c(AMH = 0, Clayton = NA, Frank = NA, Gumbel = 1, Joe = 1)

## ---------------------------------------------------------------------
## Elementary functions in stable forms.

## log(1 + e^x), for any x.
log1pexp <- function(x) {
  r <- log1p(exp(x))
  big <- which(x > 36)
  r[big] <- x[big] + exp(-x[big])
  r
}

## f(x) where 'first' is TRUE and g(x) where it is FALSE, each form
## evaluated only on its own elements; where 'first' is NA (x NA or NaN)
## the element keeps x's value, which either form would give too.
by_cases <- function(x, first, f, g) {
  i <- which(first)
  if (!length(i))
    return(g(x))
  if (length(i) == length(x))
    return(f(x))
  r <- x
  r[i] <- f(x[i])
  i <- which(!first)
  r[i] <- g(x[i])
  r
}

## log(1 - e^-x), for x >= 0 (Maechler's switch at log 2).
log1mexp <- function(x)
  by_cases(x, x <= log(2), function(x) log(-expm1(-x)),
           function(x) log1p(-exp(-x)))

## log(1 - e^-t) from lt = log t: as log1mexp(exp(lt)), but also where t
## underflows, since log(1 - e^-t) = lt - t/2 + O(t^2) for small t.
log1mexp_lt <- function(lt)
  by_cases(lt, lt < -37, function(lt) lt - exp(lt) / 2,
           function(lt) log1mexp(exp(lt)))

## log(e^x - 1), for x >= 0.
logexpm1 <- function(x) {
  r <- log(expm1(x))
  big <- which(x > 36)
  r[big] <- x[big] + log1p(-exp(-x[big]))
  r
}

## log(e^t - 1) from lt = log t, also where t underflows, since
## log(e^t - 1) = lt + t/2 + O(t^2) for small t.
logexpm1_lt <- function(lt) {
  r <- logexpm1(exp(lt))
  tiny <- which(lt < -37)
  r[tiny] <- lt[tiny] + exp(lt[tiny]) / 2
  r
}

## log(log1p(exp(lz))): log of log(1 + z) from lz = log z, for any lz.
loglog1pexp <- function(lz) {
  r <- log(log1pexp(lz))
  tiny <- which(lz < -37)
  r[tiny] <- lz[tiny] - exp(lz[tiny]) / 2
  r
}

## log(-log(1 - e^y)) for y <= 0: log of -log(1 - e^y), accurate both
## where e^y is near 1 and where it underflows.
logmlog1mexp <- function(y) {
  r <- log(-log1mexp(-y))
  tiny <- which(y < -37)
  r[tiny] <- y[tiny] + exp(y[tiny]) / 2
  r
}

## log(1 - (1 - e^-theta) e^-t) for t >= 0, accurate where 1 - e^-theta
## rounds to 1: the term is -expm1(-t) + e^-(theta + t) for small t.
frank_log1mpe <- function(t, theta)
  by_cases(t, t <= log(2), function(t) log(-expm1(-t) + exp(-(theta + t))),
           function(t) log1p(expm1(-theta) * exp(-t)))

## ---------------------------------------------------------------------
## Generators.

## psi(t) for t >= 0 given as a double (t may be 0 or Inf).  Used where t
## is neither so small nor so large that a power of it matters: Clayton,
## Frank and AMH when V is a finite double.
psi <- function(family, t, theta)
  switch(family,
         AMH     = (1 - theta) / (expm1(t) + (1 - theta)),
         Clayton = exp(-log1p(t) / theta),
         Frank   = -frank_log1mpe(t, theta) / theta,
         Gumbel  = exp(-t^(1 / theta)),
         Joe     = -expm1(log1mexp(t) / theta))

## psi(exp(lt)), for lt in [-Inf, Inf].
psi_lt <- function(family, lt, theta)
  switch(family,
         AMH     = psi("AMH", exp(lt), theta),
         Clayton = exp(-log1pexp(lt) / theta),
         Frank   = -frank_log1mpe(exp(lt), theta) / theta,
         Gumbel  = exp(-exp(lt / theta)),
         Joe     = -expm1(log1mexp_lt(lt) / theta))

## log(psi^{-1}(u)) for u in [0, 1]: -Inf at u = 1, Inf at u = 0.
psiInv_log <- function(family, u, theta)
  switch(family,
         AMH = {
           ## psi^{-1}(u) = log(1 + (1 - theta)(1 - u) / u)
           loglog1pexp(log1p(-theta) + log1p(-u) - log(u))
         },
         Clayton = {
           ## psi^{-1}(u) = u^-theta - 1 = expm1(-theta log u)
           logexpm1(-theta * log(u))
         },
         Frank = {
           ## psi^{-1}(u) = log(1 + x) with
           ## x = e^{-theta u} (1 - e^{-theta (1 - u)}) / (1 - e^{-theta u}),
           ## which keeps its accuracy for u near 1 and for theta u large
           tu <- theta * u
           lx <- -tu + log(-expm1(-theta * (1 - u))) - log(-expm1(-tu))
           loglog1pexp(lx)
         },
         Gumbel = theta * log(-log(u)),
         Joe = {
           ## psi^{-1}(u) = -log(1 - (1 - u)^theta)
           logmlog1mexp(theta * log1p(-u))
         })

## log(psi_p^{-1}(psi_c(exp(lt)))), the inner generator of a parent with
## parameter theta_p and a child with theta_c >= theta_p, for lt in
## [-Inf, Inf].
psiInner_log <- function(family, lt, theta_p, theta_c) {
  alpha <- theta_p / theta_c
  switch(family,
         AMH = {
           ## log(1 + (1 - theta_p) / (1 - theta_c) (e^t - 1))
           loglog1pexp(log1p(-theta_p) - log1p(-theta_c) + logexpm1_lt(lt))
         },
         Clayton = {
           ## (1 + t)^alpha - 1 = expm1(alpha log(1 + t)), and
           ## alpha t (1 + (alpha - 1) t / 2) for tiny t
           r <- logexpm1(alpha * log1pexp(lt))
           tiny <- which(lt < -37)
           r[tiny] <- log(alpha) + lt[tiny] +
             log1p((alpha - 1) * exp(lt[tiny]) / 2)
           r
         },
         Frank = frank_inner_log(lt, theta_p, theta_c),
         Gumbel = alpha * lt,
         Joe = {
           ## -log(1 - (1 - e^-t)^alpha), which is t - log(alpha) up to
           ## (1 - alpha) e^-t / 2 for large t
           r <- logmlog1mexp(alpha * log1mexp_lt(lt))
           far <- which(lt > log(30))
           r[far] <- log(exp(lt[far]) - log(alpha))
           r
         })
}

## log(psi_p^{-1}(psi_c(exp(lt)))) for the Frank family.  With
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
