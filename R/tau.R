## Kendall's tau and the tail-dependence coefficients of the one-level
## Archimedean copulas, and the parameter for a given tau.
##
## For a generator psi with inverse phi, Kendall's tau is
## 1 + 4 int_0^1 phi(t) / phi'(t) dt (Nelsen 2006, Sect. 5.1.1), which gives
##
##   AMH      1 - 2 (theta + (1 - theta)^2 log(1 - theta)) / (3 theta^2)
##            = (4/3) sum_{j >= 1} theta^j / (j (j + 1) (j + 2))
##   Clayton  theta / (theta + 2)
##   Frank    1 + 4 (D1(theta) - 1) / theta,  D1(x) = (1/x) int_0^x t / (e^t - 1) dt
##   Gumbel   (theta - 1) / theta
##   Joe      1 - 4 sum_{k >= 1} 1 / (k (theta k + 2) (theta (k - 1) + 2))
##            = 1 + 2 / (2 - theta) (digamma(2) - digamma(2 / theta + 1))
##
## Each is evaluated in a form that keeps its relative accuracy where tau
## is near 0, which the plain formulas lose by cancellation.  The inverse is
## closed for Clayton and Gumbel and found by bisection for the others, on a
## scale of theta that resolves both ends of its range.
##
## The tail-dependence coefficients are lim_{u -> 0} C(u, u) / u (lower) and
## lim_{u -> 1} (1 - 2u + C(u, u)) / (1 - u) (upper): 2^(-1/theta) for the
## lower tail of Clayton, 2 - 2^(1/theta) for the upper tail of Gumbel and
## Joe, and 0 otherwise.
##
## The ranges of theta are those on which psi is a Laplace transform, as in
## nac_theta_range, except that theta = 0, the independence limit of Clayton
## and Frank, is accepted too.
##
## References:
##   R. B. Nelsen (2006), An Introduction to Copulas, 2nd ed., Springer.
##   H. Joe (1997), Multivariate Models and Dependence Concepts, Chapman &
##     Hall.
##   C. Genest (1987), Frank's family of bivariate distributions,
##     Biometrika 74, 549-555.

theta2tau <- function(family, theta) {
  call <- sys.call()
  family <- check_family(family, call = call)
  check_given(theta, "theta", call)
  th <- tau_check_theta(theta, family, call)
  tau_map(th, function(v) tau_of_theta(family, v), theta)
}

tau2theta <- function(family, tau) {
  call <- sys.call()
  family <- check_family(family, call = call)
  check_given(tau, "tau", call)
  amh <- family == "AMH"
  t <- tau_check_values(tau, "tau", family, 0, if (amh) 1/3 else 1,
                        upper_open = TRUE,
                        text = if (amh) "[0, 1/3)" else "[0, 1)", call = call)
  tau_map(t, function(v) theta_of_tau(family, v), tau)
}

tailDependence <- function(family, theta) {
  call <- sys.call()
  family <- check_family(family, call = call)
  check_given(theta, "theta", call)
  th <- tau_check_theta(theta, family, call)
  ## th * 0 is 0 with the NA and NaN of th in place
  zero <- th * 0
  lower <- if (family == "Clayton") 2^(-1 / th) else zero
  ## 2 - 2^(1/theta), without cancellation near theta = 1
  upper <- if (family %in% c("Gumbel", "Joe"))
    -2 * expm1(-log(2) * (th - 1) / th) else zero
  data.frame(theta = th, lower = lower, upper = upper)
}

## ---------------------------------------------------------------------
## Arguments.

## x as a double vector without attributes, after checking that it is
## numeric (or only NA) and that each value other than NA and NaN lies in
## [lower, upper], or [lower, upper) when 'upper_open'.  'text' is that
## interval in the message.
tau_check_values <- function(x, name, family, lower, upper, upper_open,
                             text, call) {
  ok <- is.numeric(x) || (is.logical(x) && all(is.na(x)))
  if (ok) {
    v <- as.double(x)
    y <- v[!is.na(v)]
    ok <- all(y >= lower & (if (upper_open) y < upper else y <= upper))
  }
  if (!ok)
    check_fail(sprintf("'%s' must be a numeric vector with values in %s for the %s family",
                       name, text, family), call)
  v
}

## theta checked against the family's range with its lower bound included.
tau_check_theta <- function(theta, family, call) {
  r <- nac_theta_range[[family]]
  tau_check_values(theta, "theta", family, r$lower, r$upper,
                   upper_open = !r$upper_closed,
                   text = format_interval(r$lower, r$upper, FALSE,
                                          !r$upper_closed),
                   call = call)
}

## f applied to the values of v other than NA and NaN, which stay in
## place, with the names, dim and dimnames of x (the argument v was checked
## from), as base R's arithmetic functions keep them.
tau_map <- function(v, f, x) {
  ok <- which(!is.na(v))
  v[ok] <- f(v[ok])
  a <- attributes(x)
  attributes(v) <- a[intersect(names(a), c("dim", "dimnames", "names"))]
  v
}

## ---------------------------------------------------------------------
## tau from theta, for theta without NA in the family's range.

tau_of_theta <- function(family, theta)
  switch(family,
         AMH     = tau_amh(theta),
         Clayton = theta / (theta + 2),
         Frank   = tau_frank(theta),
         Gumbel  = (theta - 1) / theta,      # theta - 1 is exact near 1
         Joe     = tau_joe(theta - 1))

## AMH.  The closed form loses about -2 log10(theta) digits to two
## cancellations (its numerator is 3 theta^2 / 2 + O(theta^3), and tau is
## 1 minus a number near 1), so below 1/2 the series is summed instead; its
## terms fall by more than a factor 2, and 48 of them reach the rounding
## error of 2 theta / 9.
amh_coef <- 4 / (3 * (1:48) * (2:49) * (3:50))

tau_amh <- function(theta) {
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

## Frank.  With x D1(x) = pi^2/6 - R(x), R(x) = int_x^Inf t / (e^t - 1) dt
## = sum_{k >= 1} e^{-kx} (x/k + 1/k^2), 1 - tau = 4 (1 - (pi^2/6 - R) / x) / x,
## which cancels little from x = 1.5 on (tau(1.5) = 0.16).  Below, the
## Bernoulli series t / (e^t - 1) = sum_n B_n t^n / n! integrates to
## tau = 4 sum_{k >= 1} B_{2k} x^{2k - 1} / ((2k + 1) (2k)!) = x/9 - x^3/900 + ...,
## whose terms fall like (x / (2 pi))^2; 14 of them suffice for x < 1.5.
## With 'complement' the value is 1 - tau, accurate where tau is near 1.
frank_coef <- local({
  B <- c(1, -1, 1, -1, 5, -691, 7, -3617, 43867, -174611, 854513,
         -236364091, 8553103, -23749461029) /
    c(6, 30, 42, 30, 66, 2730, 6, 510, 798, 330, 138, 2730, 6, 870)
  k <- seq_along(B)
  4 * B / ((2 * k + 1) * factorial(2 * k))
})

tau_frank <- function(x, complement = FALSE) {
  tau <- x
  small <- x < 1.5
  xs <- x[small]
  s <- 0
  for (a in rev(frank_coef)) s <- s * xs^2 + a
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

## Joe, from e = theta - 1 (so that theta near 1 keeps its distance from 1).
## With q(x) = (digamma(2 + x) - digamma(2)) / x and h = 2/theta - 1 the
## closed form reads 1 - tau = (2/theta) q(h), which is finite at theta = 2
## (h = 0) but cancels near theta = 1, where tau ~ (2 pi^2/3 - 6) e.  Since
## digamma(1 + 2/theta) = digamma(2/theta) + theta/2, also
## tau = 2 (digamma(2) - digamma(2/theta) - e) / (2 - theta)
##     = 2 e (2 q(-d) / theta - 1) / (1 - e),  d = 2 e / theta,
## which keeps the factor e and cancels only mildly: it is used below
## theta = 1.25, the other form above.  With 'complement' the value is
## 1 - tau.
tau_joe <- function(e, complement = FALSE) {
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

## ---------------------------------------------------------------------
## theta from tau, for tau without NA in the family's range.

theta_of_tau <- function(family, tau) {
  if (family == "Clayton") return(2 * tau / (1 - tau))
  if (family == "Gumbel") return(1 / (1 - tau))
  ## tau = 0 is the lower bound of theta; the other values are solved for
  ## once each
  theta <- rep(nac_theta_range[[family]]$lower, length(tau))
  pos <- which(tau > 0)
  u <- unique(tau[pos])
  theta[pos] <- tau_invert(family, u)[match(tau[pos], u)]
  theta
}

## theta with tau_of_theta(family, theta) = u, for u > 0, by bisection on
## x = theta (AMH, Frank) or x = theta - 1 (Joe), within bounds that hold
## for all theta:
##   AMH    3u <= theta <= 4.5u, since 2 theta/9 <= tau <= theta/3 (the
##          terms of the series are positive and sum to 1/4 at theta = 1);
##          theta stays below 1
##   Frank  9u <= theta <= 4 / (1 - u), since 1 - 4/theta <= tau <= theta/9
##          (from 0 <= t / (e^t - 1) <= 1 - t/2 + t^2/12)
##   Joe    theta - 1 <= 4 / (1 - u), since 1 - tau <= 2/theta + 1.42/theta^2
##          (bounding each term of the series); the lower end starts at u
##          and is lowered where it lies above the solution
## While the ends lie more than 1 apart on the scale log x (logit theta for
## AMH) the midpoint is taken on that scale, afterwards on x itself, until
## the ends are neighbouring doubles; so theta, or its distance from the ends
## of its range, comes out to the accuracy of tau itself.  Where u > 1/2,
## 1 - tau is compared with 1 - u (which is exact there), so that theta
## keeps that accuracy as tau approaches 1.
tau_invert <- function(family, u) {
  below1 <- 1 - .Machine$double.eps / 2    # the largest double below 1
  switch(family,
         AMH = {
           to <- qlogis
           from <- plogis
           f <- function(x, complement) tau_amh(x)   # u < 1/3: no complement
           lo <- 3 * u
           hi <- pmin(4.5 * u, below1)
         },
         Frank = {
           to <- log
           from <- exp
           f <- tau_frank
           lo <- 9 * u
           hi <- 4 / (1 - u)
         },
         Joe = {
           to <- log
           from <- exp
           f <- tau_joe
           lo <- u
           hi <- 4 / (1 - u)
         })
  ## TRUE where x lies above the solution for the target v
  above <- function(x, v) {
    r <- logical(length(x))
    big <- v > 0.5
    r[!big] <- f(x[!big], FALSE) > v[!big]
    r[big] <- f(x[big], TRUE) < 1 - v[big]
    r
  }
  while (length(bad <- which(above(lo, u)))) lo[bad] <- lo[bad] / 16
  act <- seq_along(u)
  for (iter in 1:200) {
    l <- lo[act]
    h <- hi[act]
    wide <- to(h) - to(l) > 1
    mid <- (l + h) / 2
    mid[wide] <- from((to(l[wide]) + to(h[wide])) / 2)
    inside <- mid > l & mid < h
    act <- act[inside]
    if (!length(act)) break
    mid <- mid[inside]
    up <- above(mid, u[act])
    hi[act[up]] <- mid[up]
    lo[act[!up]] <- mid[!up]
  }
  x <- (lo + hi) / 2
  if (family == "Joe") 1 + x else x
}
