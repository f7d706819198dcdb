## Variates carried as logarithms, for the copula sampler: positive stable,
## Gamma, Sibuya and sums of Sibuya variates, and exponentially tilted
## stable variates by the sum of rejections.  At strong dependence these
## laws spread over thousands of orders of magnitude (a Gamma variate with
## shape 0.01 lies below 1e-308 about once in a thousand draws), so the
## value itself would under- or overflow; its logarithm does not.  Each
## sampler is exact: it makes the draws of the plain method and only
## changes the scale on which the result is formed.
##
## References:
##   M. Kanter (1975), Stable densities under change of scale and total
##     variation inequalities, Ann. Probab. 3, 697-707.
##   L. Devroye (2009), Random variate generation for exponentially and
##     polynomially tilted stable distributions, ACM TOMACS 19(4), 18.
##   M. Hofert (2011), Efficiently sampling nested Archimedean copulas,
##     Comput. Statist. Data Anal. 55, 57-70.

## n logarithms of positive stable variates S with Laplace transform
## exp(-t^alpha), 0 < alpha <= 1, Ialpha = 1 - alpha given accurately.
## Kanter's representation with U uniform on (0, 1), E standard
## exponential:
##   S = sin(alpha pi U) / sin(pi U)^(1/alpha)
##       * (sin((1 - alpha) pi U) / E)^((1 - alpha) / alpha).
## Draws n uniforms, then n exponentials; alpha = 1 (S = 1) draws nothing.
## The kernel (src/kernels/variates-log.cpp) forms it: log sin(pi a) for a
## in (0, 1) given with its complement ac = 1 - a is taken of the smaller
## of the two, so that it keeps its relative accuracy near both ends (for
## arguments in [0, 1) R's sinpi(x) is sin(pi * x), formed directly).
## With 'uniform_E' the exponentials are E = -log(W) from n more uniforms
## W (their inverse, which costs less than rexp(), and whose logarithm the
## formula takes).
rstable_log <- function(n, alpha, Ialpha = 1 - alpha, uniform_E = FALSE) {
  if (alpha == 1)
    return(numeric(n))
  .Call(K_rstable_log$address, n, alpha, Ialpha, uniform_E)
}

## n logarithms of Gamma(shape, 1) variates.  For shape < 1 by
## G = G' U^(1/shape), G' ~ Gamma(shape + 1) and U uniform (drawn in this
## order: n Gamma variates, then n uniforms).
rgamma_log <- function(n, shape) {
  if (shape >= 1)
    return(log(rgamma(n, shape)))
  log(rgamma(n, shape + 1)) + log(runif(n)) / shape
}

## n Sibuya(alpha) variates, P(X > k) = 1 / (k B(k, 1 - alpha)), by
## inversion with one uniform each: X = 1 for U <= alpha, otherwise the
## floor or the ceiling of x = ((1 - U) Gamma(1 - alpha))^(-1/alpha), as
## the survival function at the floor decides; beyond 2^52 x itself.
## Returns list(v = the values, Inf where they overflow, lv = their
## logarithms, always finite).
rSibuya_log <- function(n, alpha) {
  U <- runif(n)
  v <- rep(1, n)
  lv <- numeric(n)
  big <- which(U > alpha)
  if (length(big)) {
    u <- U[big]
    lx <- -(log1p(-u) + lgamma(1 - alpha)) / alpha
    x <- exp(lx)
    ex <- which(x <= 4503599627370496)
    f <- floor(x[ex])
    x[ex] <- f + ((1 - u[ex]) < 1 / (beta(f, 1 - alpha) * f))
    lx[ex] <- log(x[ex])
    v[big] <- x
    lv[big] <- lx
  }
  list(v = v, lv = lv)
}

## Running log-sum-exp: adds exp(x) to the sums held as (M, s) with
## sum = exp(M) * s, elementwise.  M starts at -Inf and s at 0; x is finite.
lse_add <- function(acc, idx, x) {
  M0 <- acc$M[idx]
  M1 <- pmax(M0, x)
  acc$s[idx] <- acc$s[idx] * exp(M0 - M1) + exp(x - M1)
  acc$M[idx] <- M1
  acc
}

## Sums of m[i] Sibuya(alpha) variates (m whole numbers >= 1), in
## logarithms.  The draws go by rank: the first variate of every element
## in index order, then the second of each element with m >= 2, and so on.
## Returns list(v = the sums, exact whole numbers up to 2^53 and Inf where
## they overflow, lv = their logarithms).
rSibuya_sum_log <- function(m, alpha) {
  n <- length(m)
  acc <- list(M = rep(-Inf, n), s = numeric(n))
  v <- numeric(n)
  act <- which(m >= 1)
  k <- 1
  while (length(act)) {
    x <- rSibuya_log(length(act), alpha)
    acc <- lse_add(acc, act, x$lv)
    v[act] <- v[act] + x$v
    k <- k + 1
    act <- act[m[act] >= k]
  }
  lv <- acc$M + log(acc$s)
  ex <- which(v <= 9007199254740992)
  lv[ex] <- log(v[ex])
  list(v = v, lv = lv)
}

## Logarithms of exponentially tilted stable variates with Laplace
## transform exp(-V0 ((h + t)^alpha - h^alpha)), given lV0 = log V0, by the
## sum of rejections: the sum of m = max(1, round(V0 h^alpha)) summands,
## each the first of the candidates x = (V0 / m)^(1/alpha) S (S positive
## stable, from rstable_log) that a uniform U accepts by U <= exp(-h x).
## The draws go by rank as in rSibuya_sum_log, and within a rank by rounds
## over the elements still waiting for a summand: their stable variates,
## then one uniform each.
retstable_log <- function(lV0, alpha, Ialpha = 1 - alpha, h = 1) {
  n <- length(lV0)
  m <- pmax(1, round(exp(lV0) * h^alpha))
  lc <- (lV0 - log(m)) / alpha
  acc <- list(M = rep(-Inf, n), s = numeric(n))
  act <- seq_len(n)
  k <- 1
  while (length(act)) {
    lx <- numeric(length(act))
    pend <- seq_along(act)
    while (length(pend)) {
      ls <- rstable_log(length(pend), alpha, Ialpha)
      lxc <- lc[act[pend]] + ls
      ok <- runif(length(pend)) <= exp(-h * exp(lxc))
      lx[pend[ok]] <- lxc[ok]
      pend <- pend[!ok]
    }
    acc <- lse_add(acc, act, lx)
    k <- k + 1
    act <- act[m[act] >= k]
  }
  acc$M + log(acc$s)
}

## Logarithms of exponentially tilted stable variates (as retstable_log)
## by Devroye's double rejection, for V0 = exp(lV0) finite and > 0.  The
## method draws an angle and a candidate X of moderate size and returns
## V0^(1/alpha) X^(-(1 - alpha)/alpha), whose logarithm is formed directly:
## it is the only quantity that leaves the double range.  The draws go by
## rounds over the elements still waiting: U for each, then the angles'
## normal variates and uniforms (in index order within each kind), W for
## each; then for the trials that pass the first test V, and the
## candidates' normal, uniform and exponential variates by kind.
retstable_log_DR <- function(lV0, alpha, Ialpha = 1 - alpha, h = 1) {
  c1 <- 1.2533141373155001
  c3 <- 2.2533141373155
  b <- Ialpha / alpha
  V0h <- h^alpha * exp(lV0)
  gam <- V0h * alpha * Ialpha
  sg <- sqrt(gam)
  q <- (2 + c1) * sg
  xi <- (sqrt(2) * q + 1) / pi
  psi <- q * exp(-gam * pi * pi / 8) / sqrt(pi)
  w1 <- c1 * xi / sg
  w2 <- 2 * sqrt(pi) * psi
  w3 <- xi * pi
  big <- gam >= 1
  lX <- numeric(length(lV0))
  pend <- seq_along(lV0)
  while (length(pend)) {
    k <- length(pend)
    U <- runif(k)
    bg <- big[pend]
    normal <- bg & U < w1[pend] / (w1[pend] + w2[pend])
    flat <- !bg & U < w3[pend] / (w2[pend] + w3[pend])
    angle <- numeric(k)
    i <- which(normal)
    angle[i] <- abs(rnorm(length(i))) / sg[pend[i]]
    i <- which(!normal)
    W1 <- runif(length(i))
    angle[i] <- ifelse(flat[i], W1 * pi, (1 - W1 * W1) * pi)
    W <- runif(k)
    x <- angle
    x[!(x < pi)] <- 0                      # rejected below in any case
    zeta <- sqrt(sinc(x) / (sinc(alpha * x)^alpha * sinc(Ialpha * x)^Ialpha))
    e <- pend
    z <- 1 / (1 - (alpha * zeta / sg[e] + 1)^(-1 / alpha))
    g <- numeric(k)
    i <- which(bg)
    g[i] <- xi[e[i]] * exp(-gam[e[i]] * angle[i] * angle[i] / 2)
    i <- which(angle > 0 & angle < pi)
    g[i] <- g[i] + psi[e[i]] / sqrt(pi - angle[i])
    i <- which(!bg & angle <= pi)
    g[i] <- g[i] + xi[e[i]]
    rho <- g * ((exp(-V0h[e] * (1 - 1 / (zeta * zeta))) * pi) /
                  (c3 * sg[e] / zeta + z))
    Wrho <- rho * W
    pass <- which(angle < pi & Wrho <= 1)
    acc <- logical(k)
    if (length(pass)) {
      e <- pend[pass]
      ang <- angle[pass]
      a <- zolotarevA(ang, alpha, Ialpha)^(1 / Ialpha)
      m <- V0h[e] * (b / a)^alpha
      delta <- sqrt(m * alpha / a)
      a3 <- z[pass] / a
      a1 <- c1 * delta
      s <- (a1 + delta) + a3
      V <- runif(length(pass))
      pn <- V < a1 / s
      pu <- !pn & V < (a1 + delta) / s
      pe <- !pn & !pu
      N <- numeric(length(pass))
      E <- numeric(length(pass))
      X <- numeric(length(pass))
      N[pn] <- rnorm(sum(pn))
      X[pn] <- m[pn] - abs(N[pn]) * delta[pn]
      X[pu] <- runif(sum(pu)) * delta[pu] + m[pu]
      E[pe] <- rexp(sum(pe))
      X[pe] <- (m[pe] + delta[pe]) + a3[pe] * E[pe]
      K <- exp(log(V0h[e]) / alpha - log(m) * b)
      Tt <- (X - m) * a + ((m / X)^b - 1) * K
      Tt <- Tt - ifelse(X < m, N * N / 2, ifelse(X > m + delta, E, 0))
      ok <- X >= 0 & Tt <= -log(Wrho[pass])
      ok[is.na(ok)] <- FALSE
      lX[e[ok]] <- log(X[ok])
      acc[pass[ok]] <- TRUE
    }
    pend <- pend[!acc]
  }
  lV0 / alpha - b * lX
}
