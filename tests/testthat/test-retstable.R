# Exponentially tilted positive stable variates, retstable_c with the
# methods "SR" (sum of rejections) and "DR" (double rejection).  The law
# with parameters V0, h and alpha has Laplace transform
#   E[exp(-t X)] = exp(-V0 ((h + t)^alpha - h^alpha)),
# mean V0 alpha h^(alpha - 1) and variance V0 alpha (1 - alpha) h^(alpha - 2).

rets <- function(V0, h, alpha, method) vcall("retstable_c", V0, h, alpha, method)

## R versions of the two methods with the native order of operations, so
## that seeded results can be compared bit for bit (the scalar pieces,
## rstable0_ref(), zolotarev_A_ref() and BdB0_ref(), are in
## helper-reference.R).

# Sum of m accepted candidates c * S, each accepted when U <= exp(-h x).
sr_r <- function(V0, h, alpha, m) {
  cc <- (V0 / m)^(1 / alpha)
  s <- 0
  for (j in seq_len(m)) {
    repeat {
      x <- rstable0_ref(alpha) * cc
      if (!(runif(1) > exp(-h * x))) break
    }
    s <- s + x
  }
  s
}
# One double-rejection variate for V0 > 0, h > 0, 0 < alpha < 1.
dr_r <- function(V0, h, alpha) {
  pi <- 3.141592653589793
  c1 <- 1.2533141373155001
  Ia <- 1 - alpha
  b <- Ia / alpha
  V0h <- h^alpha * V0
  gamma <- (V0h * alpha) * Ia
  sg <- sqrt(gamma)
  q <- 3.2533141373155 * sg
  xi <- (1.4142135623730951 * q + 1) / pi
  psi <- (q * exp(-gamma * pi * pi * 0.125)) / 1.772453850905516
  w1 <- (c1 * xi) / sg
  w2 <- 3.544907701811032 * psi
  w3 <- xi * pi
  repeat {
    U <- runif(1)
    if (gamma >= 1) {
      if (U < w1 / (w1 + w2)) {
        angle <- abs(rnorm(1)) / sg
      } else {
        W1 <- runif(1)
        angle <- (1 - W1 * W1) * pi
      }
    } else {
      W1 <- runif(1)
      angle <- if (U < w3 / (w2 + w3)) W1 * pi else (1 - W1 * W1) * pi
    }
    W <- runif(1)
    zeta <- sqrt(BdB0_ref(angle, alpha))
    z <- 1 / (1 - (alpha * zeta / sg + 1)^(-1 / alpha))
    g <- 0
    if (angle >= 0 && gamma >= 1) g <- xi * exp(-gamma * angle * angle * 0.5)
    if (angle > 0 && angle < pi) g <- g + psi / sqrt(pi - angle)
    if (angle >= 0 && angle <= pi && gamma < 1) g <- g + xi
    rho <- g * ((exp(-V0h * (1 - 1 / (zeta * zeta))) * pi) /
                  (2.2533141373155 * sg / zeta + z))
    Wrho <- rho * W
    if (!(angle < pi && Wrho <= 1)) next
    a <- zolotarev_A_ref(angle, alpha)^(1 / Ia)
    m <- V0h * (b / a)^alpha
    delta <- sqrt(m * alpha / a)
    a3 <- z / a
    a1 <- c1 * delta
    s <- (a1 + delta) + a3
    V <- runif(1)
    N <- 0
    E <- 0
    if (V < a1 / s) {
      N <- rnorm(1)
      X <- m - abs(N) * delta
    } else if (V < (a1 + delta) / s) {
      X <- runif(1) * delta + m
    } else {
      E <- rexp(1)
      X <- (m + delta) + a3 * E
    }
    E_acc <- -log(Wrho)
    K <- exp(log(V0h) * (1 / alpha) - log(m) * b)
    T <- (X - m) * a + ((m / X)^b - 1) * K
    if (X < m) T <- T - N * N * 0.5 else if (X > m + delta) T <- T - E
    if (X >= 0 && T <= E_acc) return(exp((1 / alpha) * log(V0) - log(X) * b))
  }
}

# Checks that an error with exactly this message leaves .Random.seed as it
# was (so nothing was drawn and the state was not stored).

## ------------------------------------------------------------------
## The law

# z-scores of the sample mean and of the empirical Laplace transform at
# three points (where the transform is 0.8, 0.5 and 0.2), each with its
# exact standard error.
law_z <- function(x, V0, h, alpha) {
  n <- length(x)
  L <- function(t) exp(-V0 * ((h + t)^alpha - h^alpha))
  t <- (h^alpha - log(c(0.8, 0.5, 0.2)) / V0)^(1 / alpha) - h
  mu <- V0 * alpha * h^(alpha - 1)
  v <- V0 * alpha * (1 - alpha) * h^(alpha - 2)
  z_lt <- vapply(t, function(ti)
    (mean(exp(-ti * x)) - L(ti)) / sqrt((L(2 * ti) - L(ti)^2) / n), 0)
  c(mean = (mean(x) - mu) / sqrt(v / n), setNames(z_lt, c("L0.8", "L0.5", "L0.2")))
}

law_cases <- list(
  # alpha, h, V0, sample size for SR (DR always takes 20000)
  list(alpha = 0.5, h = 1, V0 = 4, n_sr = 20000),     # gamma = 1: half-normal
  list(alpha = 0.5, h = 1, V0 = 3.9, n_sr = 20000),   # gamma = 0.975: flat
  list(alpha = 0.5, h = 1, V0 = 500, n_sr = 3000),    # V0 h^alpha = 500
  list(alpha = 0.7, h = 0.5, V0 = 0.05 / 0.5^0.7, n_sr = 20000), # = 0.05
  list(alpha = 0.2, h = 3, V0 = 2, n_sr = 20000),
  list(alpha = 0.9, h = 0.2, V0 = 30, n_sr = 10000)
)

test_that("both methods draw the tilted stable law: mean and Laplace transform", {
  for (k in seq_along(law_cases)) {
    p <- law_cases[[k]]
    for (method in c("SR", "DR")) {
      n <- if (method == "SR") p$n_sr else 20000
      set.seed(100 + k)
      x <- rets(rep(p$V0, n), p$h, p$alpha, method)
      expect_true(all(is.finite(x) & x >= 0))
      z <- law_z(x, p$V0, p$h, p$alpha)
      for (s in names(z))
        expect_lt(abs(z[[s]]), 5,
                  label = sprintf("%s, alpha %g, h %g, V0 %g: |z| of %s",
                                  method, p$alpha, p$h, p$V0, s))
    }
  }
})

test_that("SR and DR draw the same law (two-sample KS)", {
  for (k in seq_along(law_cases)) {
    p <- law_cases[[k]]
    n <- min(p$n_sr, 5000)
    set.seed(200 + k)
    x_sr <- rets(rep(p$V0, n), p$h, p$alpha, "SR")
    x_dr <- rets(rep(p$V0, n), p$h, p$alpha, "DR")
    expect_gt(suppressWarnings(ks.test(x_sr, x_dr)$p.value), 1e-4,
              label = sprintf("KS p-value, alpha %g, h %g, V0 %g",
                              p$alpha, p$h, p$V0))
  }
})

test_that("a vector of different V0 values draws each element's own law", {
  V0 <- rep(c(0.5, 4, 40), 10000)
  for (method in c("SR", "DR")) {
    set.seed(31)
    x <- rets(V0, 2, 0.6, method)
    for (v in c(0.5, 4, 40)) {
      z <- law_z(x[V0 == v], v, 2, 0.6)
      expect_lt(max(abs(z)), 5, label = sprintf("%s, V0 %g: max |z|", method, v))
    }
  }
})

## ------------------------------------------------------------------
## Exact streams

test_that("SR with h = 0 is V0^(1/alpha) times rstable0, then one test uniform", {
  V0 <- c(0.5, 2, 7, 0)
  for (alpha in c(0.3, 0.5, 0.95)) {
    got <- with_seed(5, rets(V0, 0, alpha, "SR"))
    want <- with_seed(5, vapply(V0, function(v) {
      s <- v^(1 / alpha) * rstable0_ref(alpha)
      runif(1)
      s
    }, 0))
    expect_identical(got, want)
  }
})

test_that("DR with h = 0 is V0^(1/alpha) times rstable0, with no test uniform", {
  V0 <- c(0.5, 2, 7)
  for (alpha in c(0.3, 0.5, 0.95)) {
    got <- with_seed(6, rets(V0, 0, alpha, "DR"))
    want <- with_seed(6, vapply(V0, function(v) v^(1 / alpha) * rstable0_ref(alpha), 0))
    expect_identical(got, want)
  }
})

test_that("SR rounds V0 h^alpha half away from zero to the summand count", {
  # h = 1 makes the product exactly V0
  V0 <- c(0.4, 1.5, 2.5, 3.5, 0.5, 3.49)
  m <- c(1, 2, 3, 4, 1, 3)
  got <- with_seed(7, rets(V0, 1, 0.5, "SR"))
  want <- with_seed(7, mapply(sr_r, V0, 1, 0.5, m))
  expect_identical(got, want)
  # a plausible fault, rounding halves to even, gives other draws
  wrong <- with_seed(7, mapply(sr_r, V0, 1, 0.5, c(1, 2, 2, 4, 1, 3)))
  expect_false(identical(got$value, wrong$value))
  # the same with a tilt other than 1
  got <- with_seed(8, rets(c(0.3, 12.2, 40), 2.5, 0.35, "SR"))
  want <- with_seed(8, mapply(sr_r, c(0.3, 12.2, 40), 2.5, 0.35,
                              pmax(1, round(2.5^0.35 * c(0.3, 12.2, 40)))))
  expect_identical(got, want)
})

test_that("DR reproduces the double rejection algorithm draw for draw", {
  # gamma >= 1 and gamma < 1 proposals, small and large V0 h^alpha
  cases <- list(list(V0 = c(4, 3.9, 0.05, 500, 1.3), h = 1, alpha = 0.5),
                list(V0 = c(0.2, 7, 60), h = 2.5, alpha = 0.3),
                list(V0 = c(1, 25), h = 0.4, alpha = 0.85))
  for (p in cases) {
    got <- with_seed(9, rets(p$V0, p$h, p$alpha, "DR"))
    want <- with_seed(9, vapply(p$V0, dr_r, 0, h = p$h, alpha = p$alpha))
    expect_identical(got, want)
  }
})

## ------------------------------------------------------------------
## Special values of alpha, V0 and h

test_that("alpha = 1 copies V0 bit for bit and leaves the generator alone", {
  V0 <- c(-1, NaN, NA, 0, -0, 2.5, Inf, -Inf, 1e300)
  for (method in c("SR", "DR")) {
    for (h in c(1, 0, -3, NaN, Inf)) {
      set.seed(12)
      before <- .Random.seed
      expect_identical(rets(V0, h, 1, method), V0)
      expect_identical(.Random.seed, before)
    }
    # nor is the state created when there was none
    drop_seed()
    expect_identical(rets(c(3, 1e10), 1, 1, method), c(3, 1e10))
    expect_identical(rets(numeric(0), 1, 1, method), numeric(0))
    expect_false(exists(".Random.seed", envir = globalenv(), inherits = FALSE))
    # integer V0 is converted to doubles
    expect_identical(rets(1:3, 1, 1L, method), c(1, 2, 3))
  }
})

test_that("an empty V0 with alpha != 1 loads and stores the generator state", {
  for (method in c("SR", "DR")) {
    drop_seed()
    expect_identical(rets(numeric(0), 1, 0.5, method), numeric(0))
    expect_true(exists(".Random.seed", envir = globalenv(), inherits = FALSE))
    # and draws nothing
    got <- with_seed(13, rets(numeric(0), 1, 0.5, method))
    expect_identical(got$next_uniform, with_seed(13, NULL)$next_uniform)
  }
})

test_that("DR returns 0 for V0 = 0 and NaN for NaN V0 without drawing", {
  got <- with_seed(14, rets(c(0, NaN, 0), 1, 0.5, "DR"))
  expect_identical(got, with_seed(14, c(0, NaN, 0)))
  expect_true(is.na(rets(NA_real_, 1, 0.5, "DR")))
  # such elements do not shift the draws of their neighbours
  got <- with_seed(15, rets(c(0, 4, NaN, 3.9, 0), 1, 0.5, "DR"))
  plain <- with_seed(15, rets(c(4, 3.9), 1, 0.5, "DR"))
  expect_identical(got$value, c(0, plain$value[1], NaN, plain$value[2], 0))
  expect_identical(got$next_uniform, plain$next_uniform)
  # with h = 0 too
  got <- with_seed(16, rets(c(0, 2, NaN), 0, 0.5, "DR"))
  plain <- with_seed(16, rets(2, 0, 0.5, "DR"))
  expect_identical(got$value, c(0, plain$value, NaN))
  expect_identical(got$next_uniform, plain$next_uniform)
})

test_that("SR gives 0 for V0 = 0 and NaN for NaN V0 after one candidate each", {
  for (v in c(0, NaN)) {
    got <- with_seed(17, rets(v, 1, 0.5, "SR"))
    expect_identical(got$value, v)
    # one candidate: a uniform and an exponential for rstable0, one uniform
    expect_identical(got$next_uniform,
                     with_seed(17, { runif(1); rexp(1); runif(1) })$next_uniform)
  }
})

test_that("DR at a huge V0 h^alpha stays near the mean", {
  # the relative spread sqrt((1 - alpha) / (alpha V0 h^alpha)) is far below
  # 1e-6 here, so every variate lies within 1e-6 of the mean V0 alpha h^(alpha-1)
  for (V0 in c(1e20, 1e31, 1e33, 1e40)) {
    set.seed(19)
    x <- rets(rep(V0, 5), 1, 0.5, "DR")
    expect_lt(max(abs(x / (V0 * 0.5) - 1)), 1e-6, label = sprintf("V0 %g", V0))
  }
  set.seed(19)
  expect_equal(rets(1, 1e300, 0.5, "DR"), 0.5 * 1e-150)
  # near the largest double, where every trial's mode m overflows
  V0 <- c(9e307, 1.7e308)
  set.seed(19)
  expect_equal(rets(V0, 1, 0.5, "DR"), V0 * 0.5)
  # gamma = 1e12 with alpha = 1e-12: concentrated to 1e-6 about the mean
  set.seed(19)
  expect_equal(rets(rep(1e24, 3), 1, 1e-12, "DR"), rep(1e12, 3), tolerance = 1e-5)
})

test_that("DR keeps the formula's 0 when alpha is tiny and the law is not concentrated", {
  # alpha = 1e-100: the law is close to Gamma(V0 alpha, h), which is 0 in
  # double precision with probability 1 - 1e-97
  set.seed(19)
  expect_identical(rets(c(0.5, 2), 1, 1e-100, "DR"), c(0, 0))
})

test_that("DR treats a V0 h^alpha that underflows to 0 as the untilted law", {
  # h^alpha V0 = 0 in double precision although both are positive
  V0 <- 1e-300; h <- 1e-300; alpha <- 0.9
  got <- with_seed(21, rets(c(V0, 2), h, alpha, "DR"))
  want <- with_seed(21, c(rets(V0, 0, alpha, "DR"), rets(2, h, alpha, "DR")))
  expect_identical(got, want)
})

## ------------------------------------------------------------------
## Errors

test_that("DR refuses arguments for which no trial could be accepted", {
  msg_alpha <- "retstable_DR(): 'alpha' must be in (0, 1]"
  msg_h <- "retstable_DR(): 'h' must be finite and >= 0"
  cases <- list(
    list(V0 = 1, h = 1, alpha = 0, msg = msg_alpha),
    list(V0 = 1, h = 1, alpha = -0.5, msg = msg_alpha),
    list(V0 = 1, h = 1, alpha = 1.5, msg = msg_alpha),
    list(V0 = 1, h = 1, alpha = NaN, msg = msg_alpha),
    list(V0 = 1, h = 1, alpha = NA, msg = msg_alpha),
    list(V0 = 1, h = -1, alpha = 2, msg = msg_alpha),  # alpha is checked first
    list(V0 = 1, h = -1, alpha = 0.5, msg = msg_h),
    list(V0 = 1, h = -1e-300, alpha = 0.5, msg = msg_h),
    list(V0 = 1, h = NaN, alpha = 0.5, msg = msg_h),
    list(V0 = 1, h = Inf, alpha = 0.5, msg = msg_h),
    list(V0 = 1, h = -Inf, alpha = 0.5, msg = msg_h),
    list(V0 = -1, h = NaN, alpha = 0.5, msg = msg_h),  # h before V0
    list(V0 = numeric(0), h = -1, alpha = 0.5, msg = msg_h),
    list(V0 = numeric(0), h = 1, alpha = 0, msg = msg_alpha),
    list(V0 = c(1, -2), h = 1, alpha = 0.5,
         msg = "retstable_DR(): 'V0' must be finite and >= 0 (element 2 is -2)"),
    list(V0 = c(1, 2, NaN, Inf), h = 1, alpha = 0.5,
         msg = "retstable_DR(): 'V0' must be finite and >= 0 (element 4 is inf)"),
    list(V0 = -Inf, h = 0, alpha = 0.5,
         msg = "retstable_DR(): 'V0' must be finite and >= 0 (element 1 is -inf)"),
    list(V0 = c(3, -1e-300, -5), h = 1, alpha = 0.5,
         msg = "retstable_DR(): 'V0' must be finite and >= 0 (element 2 is -1e-300)"),
    list(V0 = c(1, 1e300), h = 1e300, alpha = 0.5,
         msg = paste("retstable_DR(): V0 * h^alpha must be finite",
                     "(element 2: V0 = 1e+300, h = 1e+300)")),
    list(V0 = 1, h = 1, alpha = 5e-324,
         msg = paste("retstable_DR(): 'alpha' = 4.94066e-324 is too small:",
                     "1/alpha must be finite"))
  )
  for (p in cases) expect_error_no_draw(rets(p$V0, p$h, p$alpha, "DR"), p$msg)
  # the limits themselves are accepted
  expect_identical(rets(c(0, -0), 0, 0.5, "DR"), c(0, 0))
  expect_identical(1 / rets(-0, 1, 0.5, "DR"), Inf)  # +0, as "SR" gives
  expect_true(all(rets(c(0, 1e-300, 1e300), 1, 1e-3, "DR") >= 0))
})

test_that("SR refuses a summand count beyond the int range before drawing", {
  msg <- function(p) sprintf(paste0("retstable_SR(): V0 * h^alpha = %s is too ",
                                    "large for method \"SR\"; use method \"DR\""), p)
  cases <- list(
    list(V0 = 3e9, h = 1, alpha = 0.5, msg = msg("3000000000")),
    list(V0 = c(1, 2, 3e9), h = 1, alpha = 0.5, msg = msg("3000000000")),
    list(V0 = 2147483647.5, h = 1, alpha = 0.5, msg = msg("2147483647.5")),
    list(V0 = -3e9, h = 1, alpha = 0.5, msg = msg("-3000000000")),
    list(V0 = Inf, h = 1, alpha = 0.5, msg = msg("inf")),
    list(V0 = c(NaN, 1), h = Inf, alpha = 0.5, msg = msg("inf")),
    list(V0 = 1, h = 1e30, alpha = 0.5, msg = msg("1e+15"))
  )
  for (p in cases) expect_error_no_draw(rets(p$V0, p$h, p$alpha, "SR"), p$msg)
})

test_that("an invalid method raises the invalid-method error before drawing", {
  msg <- "retstable_c(): invalid 'method'"
  methods <- list("sr", "dr", "SRX", "DR ", "S", "", NA_character_,
                  character(0), 1, list("SR"), NULL, c("foo", "DR"),
                  quote(SR), factor("SR"))
  for (method in methods) {
    expect_error_no_draw(rets(c(1, 2), 1, 0.5, method), msg)
    expect_error_no_draw(rets(c(1, 2), 1, 1, method), msg)
  }
  expect_error_no_draw(rets(numeric(0), 1, 0.5, "XX"), msg)
  # only the first element of the method vector counts
  for (method in c("SR", "DR")) {
    got <- with_seed(18, rets(c(1, 4), 1, 0.5, c(method, "foo")))
    expect_identical(got, with_seed(18, rets(c(1, 4), 1, 0.5, method)))
  }
})

## ------------------------------------------------------------------
## Long loops can be interrupted

test_that("a call with a huge summand count stops at an elapsed-time limit", {
  limited <- function() {
    on.exit(setTimeLimit(elapsed = Inf))
    setTimeLimit(elapsed = 1, transient = TRUE)
    rets(1e8, 1, 0.5, "SR")
  }
  expect_error(limited(), "time limit")
})
