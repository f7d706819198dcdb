## The error of the Joe inner law's stable approximation, for bench/nested.R.
##
## The sum of V0 Sibuya(alpha) variates has Laplace transform
## (1 - (1 - e^-t)^alpha)^V0, its stable limit V0^(1/alpha) S has
## exp(-V0 t^alpha).  With u = V0 t^alpha, x = (1 - e^-t)^alpha and
## l = log((1 - e^-t) / t) (so that x = t^alpha e^(alpha l)), the log of
## their ratio is
##   V0 log1p(-x) + u = V0 (log1p(-x) + x) - V0 t^alpha expm1(alpha l),
## a small difference of nearly equal terms for large V0; each part is
## formed without cancellation (series for small x and small t), and
## t is carried as log t, so that V0^(-1/alpha) may underflow.

## exact - approximation at u = exp(lu), for one V0 and alpha.
joe_lt_diff <- function(lu, V0, alpha) {
  u <- exp(lu)
  t <- exp((lu - log(V0)) / alpha)
  ta <- u / V0                                     # t^alpha
  l <- log(-expm1(-t) / t)
  x <- exp(alpha * log(-expm1(-t)))
  s <- t < 1e-2
  l[s] <- -t[s] / 2 + t[s]^2 / 24 - t[s]^4 / 2880 + t[s]^6 / 181440
  x[s] <- ta[s] * exp(alpha * l[s])
  lpx <- log1p(-x) + x
  s <- x < 1e-4
  lpx[s] <- -x[s]^2 / 2 - x[s]^3 / 3 - x[s]^4 / 4 - x[s]^5 / 5
  exp(-u) * expm1(V0 * (lpx - ta * expm1(alpha * l)))
}

## sup over t of |exact - approximation|: the largest of a grid of 1500
## points in log u over (1e-6, 700), refined by optimize() between the
## grid point's neighbours.  Returns the error and u = V0 t^alpha there.
joe_lt_error <- function(V0, alpha) {
  lu <- seq(log(1e-6), log(700), length.out = 1500)
  d <- abs(joe_lt_diff(lu, V0, alpha))
  k <- which.max(d)
  lo <- lu[max(1L, k - 1L)]
  hi <- lu[min(length(lu), k + 1L)]
  o <- optimize(function(z) abs(joe_lt_diff(z, V0, alpha)), c(lo, hi),
                maximum = TRUE, tol = 1e-10)
  if (o$objective < d[k]) o <- list(maximum = lu[k], objective = d[k])
  list(err = o$objective, u = exp(o$maximum))
}

## The largest discrepancy between joe_lt_diff() and the plain formula
## (with 1 - e^-t as -expm1(-t)) at V0 = 10, where the plain one keeps its
## absolute accuracy, over a grid in t.
joe_lt_check <- function() {
  worst <- 0
  for (alpha in c(0.1, 0.5, 0.9)) {
    lu <- seq(log(1e-6), log(700), length.out = 400)
    t <- (exp(lu) / 10)^(1 / alpha)
    plain <- (1 - (-expm1(-t))^alpha)^10 - exp(-10 * t^alpha)
    worst <- max(worst, abs(plain - joe_lt_diff(lu, 10, alpha)))
  }
  worst
}

## The two-sample Kolmogorov distance sup |F_x - F_y| (ties allowed).
ks_D <- function(x, y) {
  z <- sort(unique(c(x, y)))
  max(abs(ecdf(x)(z) - ecdf(y)(z)))
}
