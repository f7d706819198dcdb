# R transcriptions of the package's scalar arithmetic, in the native order
# of operations, so that seeded results can be compared bit for bit.
# runif(1), rnorm(1) and rexp(1) draw exactly unif_rand(), norm_rand() and
# exp_rand(); R's sin, gamma, beta, `/`, `*` and `^` (for exponents other
# than 2) are the C library's operations.

# The three branches of sinc(x) = sin(x)/x: the quotient, and the one- and
# two-term series in t = x^2 (these three are vectorised).
sinc_sin <- function(x) sin(x) / x
sinc_one <- function(x) { t <- x * x; 1 - t / 6 }
sinc_two <- function(x) { t <- x * x; 1 - (t / 6) * (1 - t / 20) }

# Scalar sinc: sin(x)/x from |x| >= 0.006 on (and for NaN, where the
# native comparison is false), 1 at +-0, the one-term series below 0.0002
# and the two-term series in between.
sinc_ref <- function(x) {
  ax <- abs(x)
  if (!isTRUE(ax < 0.006)) return(sinc_sin(x))
  if (x == 0) return(1)
  if (ax < 0.0002) sinc_one(x) else sinc_two(x)
}

# Scalar Zolotarev function A_(x, alpha) with 1 - alpha given as b:
# (sinc(b x) b)^b (sinc(alpha x) alpha)^alpha / sinc(x).
zolotarev_A_ref <- function(x, alpha, b = 1 - alpha) {
  f1 <- (sinc_ref(b * x) * b)^b
  f2 <- (sinc_ref(alpha * x) * alpha)^alpha
  (f1 * f2) / sinc_ref(x)
}

# Scalar B(x) / B(0) of the double-rejection method:
# sinc(x) / (sinc(alpha x)^alpha sinc(b x)^b), b = 1 - alpha.
BdB0_ref <- function(x, alpha) {
  b <- 1 - alpha
  sinc_ref(x) / (sinc_ref(alpha * x)^alpha * sinc_ref(b * x)^b)
}

# One positive stable variate of index alpha by Kanter's representation,
# without the normalising factor: one uniform U, then one exponential E
# (drawn again while it is 0), (A_(pi U) / E^(1 - alpha))^(1 / alpha).
rstable0_ref <- function(alpha) {
  U <- runif(1)
  E <- rexp(1)
  while (E == 0) E <- rexp(1)
  (zolotarev_A_ref(3.141592653589793 * U, alpha) / E^(1 - alpha))^(1 / alpha)
}

# One Sibuya(alpha) variate from one uniform, by inversion; gamma_1_a is
# gamma(1 - alpha) as the caller computes it.
sibuya_from_uniform <- function(alpha, gamma_1_a) {
  U <- runif(1)
  if (U <= alpha) return(1)
  X <- ((1 - U) * gamma_1_a)^(-1 / alpha)
  F <- floor(X)
  if (X > 2^52) return(F)
  S <- 1 / (beta(F, 1 - alpha) * F)
  if (1 - U < S) ceiling(X) else F
}

# One logarithmic(p) variate by Kemp's method LK, Ip = 1 - p given by the
# caller: q from log1p(-p) for p <= 1/2 and from Ip above.  isTRUE() gives
# the branch a NaN comparison takes.
log_from_uniforms <- function(p, Ip) {
  U <- runif(1)
  if (isTRUE(U > p)) return(1)
  if (isTRUE(p <= 0.5)) {
    L <- log1p(-p)
    V <- runif(1)
    q <- -expm1(V * L)
    r <- log(q)
  } else {
    V <- runif(1)
    t <- Ip^V
    q <- 1.0 - t
    r <- log1p(-t)
  }
  if (isTRUE(U < q * q)) floor(log(U) / r + 1.0)
  else if (isTRUE(U > q)) 1
  else 2
}

# The position of the uniform stream after k uniforms from the seed.
uniform_after <- function(seed, k) {
  set.seed(seed)
  runif(k + 1)[k + 1]
}
