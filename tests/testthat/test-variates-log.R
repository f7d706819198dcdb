# Variates carried as logarithms, against their exact laws: Laplace
# transforms E exp(-t X), survival functions and generating functions, as
# z-scores of sample means at a fixed seed.

zscore <- function(x, expected) (mean(x) - expected) / (sd(x) / sqrt(length(x)))

test_that("log-scale positive stable variates have Laplace transform exp(-t^alpha)", {
  for (alpha in c(0.005, 0.3, 0.8, 0.999)) {
    set.seed(31)
    ls <- velmora:::rstable_log(2e4, alpha, 1 - alpha)
    expect_true(all(is.finite(ls)))
    for (s in c(0.2, 1, 3)) {            # s = t^alpha
      z <- exp(-exp(log(s) / alpha + ls))
      expect_lt(abs(zscore(z, exp(-s))), 4.5, label = sprintf("alpha %g, t^alpha %g", alpha, s))
    }
  }
  expect_identical(with_seed(1, velmora:::rstable_log(3, 1, 0)),
                   with_seed(1, numeric(3)))
})

test_that("log-scale positive stable variates take n uniforms, then n exponentials, in Kanter's formula", {
  for (alpha in c(1e-300, 0.005, 0.3, 1 - 1e-12)) {
    Ia <- 1 - alpha
    got <- with_seed(8, velmora:::rstable_log(50, alpha, Ia))
    set.seed(8)
    U <- runif(50)
    E <- rexp(50)
    sinpi_log <- function(a) log(sin(pi * pmin(a, 1 - a)))
    want <- sinpi_log(alpha * U) - sinpi_log(U) / alpha +
      (Ia / alpha) * (sinpi_log(Ia * U) - log(E))
    expect_equal(got$value, want, tolerance = 1e-9, label = format(alpha))
    expect_identical(got$next_uniform, runif(1), label = format(alpha))
  }
})

test_that("log-scale Gamma variates follow pgamma, also for tiny shapes", {
  for (shape in c(0.01, 0.5, 3)) {
    set.seed(32)
    lg <- velmora:::rgamma_log(2e4, shape)
    for (q in c(-300, -30, -1, 0.5)) {
      p <- pgamma(exp(q), shape)
      if (p > 1e-3 && p < 1 - 1e-3)
        expect_lt(abs(zscore(lg <= q, p)), 4.5, label = sprintf("shape %g, q %g", shape, q))
    }
  }
})

test_that("log-scale Sibuya variates and their sums follow the exact laws", {
  surv <- function(lk, alpha) exp(-lk - lbeta(exp(lk), 1 - alpha))  # P(X > k)
  for (alpha in c(0.02, 0.5)) {
    set.seed(33)
    x <- velmora:::rSibuya_log(2e4, alpha)
    expect_true(all(is.finite(x$lv)))
    fin <- is.finite(x$v) & x$v <= 2^52
    expect_true(all(x$v[fin] == floor(x$v[fin]) & x$v[fin] >= 1))
    expect_identical(log(x$v[fin]), x$lv[fin])
    for (lk in log(c(1, 2, 7, 1e3, 1e100))) {
      p <- surv(lk, alpha)
      if (p > 1e-3)
        expect_lt(abs(zscore(x$lv > lk, p)), 4.5, label = sprintf("alpha %g, log k %g", alpha, lk))
    }
  }
  # sums of m Sibuya variates: E z^X = (1 - (1 - z)^alpha)^m
  set.seed(34)
  m <- rep(c(1, 3, 20), length.out = 3e4)
  s <- velmora:::rSibuya_sum_log(m, 0.05)
  expect_true(all(is.finite(s$lv)) && all(s$v >= m))
  for (k in c(1, 3, 20)) for (z in c(0.5, 0.99, 1 - 1e-12)) {
    if (k == 20 && z < 0.999) next      # z^X underflows
    w <- exp(exp(s$lv[m == k]) * log(z))
    expect_lt(abs(zscore(w, (1 - (1 - z)^0.05)^k)), 4.5, label = sprintf("m %g, z %g", k, z))
  }
})

test_that("log-scale tilted stable variates have the tilted Laplace transform", {
  lt <- function(t, V0, alpha) exp(-V0 * ((1 + t)^alpha - 1))
  cases <- list(list(fun = "retstable_log", alpha = 0.01, V0 = c(0.01, 0.5, 2)),
                list(fun = "retstable_log", alpha = 0.5, V0 = c(0.2, 2.4)),
                list(fun = "retstable_log_DR", alpha = 0.001, V0 = c(3, 50)),
                list(fun = "retstable_log_DR", alpha = 0.4, V0 = c(2.5, 40)))
  for (cs in cases) for (V0 in cs$V0) {
    set.seed(35)
    lx <- get(cs$fun, asNamespace("velmora"))(rep(log(V0), 2e4), cs$alpha, 1 - cs$alpha)
    expect_true(all(is.finite(lx)))
    for (s in c(0.1, 1, 3)) {           # t where the transform is exp(-s)
      t <- (1 + s / V0)^(1 / cs$alpha) - 1
      z <- exp(-t * exp(lx))
      expect_lt(abs(zscore(z, lt(t, V0, cs$alpha))), 4.5,
                label = sprintf("%s alpha %g V0 %g t %g", cs$fun, cs$alpha, V0, t))
    }
  }
})

test_that("tilted stable variates far below the double range stay finite", {
  # V0 = 1e-300, alpha = 0.01: about V0^100 S, with log V0^100 = -69078
  set.seed(38)
  lx <- velmora:::retstable_log(rep(log(1e-300), 1000), 0.01, 0.99)
  expect_true(all(is.finite(lx)))
  expect_lt(abs(median(lx) / (100 * log(1e-300)) - 1), 0.05)
})

test_that("the Frank inner law by termwise rejection and on the log scale", {
  # E z^V01 = ((1 - (1 - p1 z)^alpha) / p0)^V0
  pgf <- function(z, V0, th0, th1)
    ((1 - (1 - -expm1(-th1) * z)^(th0 / th1)) / -expm1(-th0))^V0
  set.seed(36)
  V0 <- rep(c(1, 4, 30), length.out = 3e4)
  x <- velmora:::frank_term(V0, 2, 6)
  expect_true(all(x >= V0 & x == floor(x)))
  for (k in c(1, 4, 30)) for (z in c(0.9, 0.99))
    expect_lt(abs(zscore(z^x[V0 == k], pgf(z, k, 2, 6))), 4.5,
              label = sprintf("V0 %g, z %g", k, z))
  # the log-scale Joe rejection draws the stable limit law tilted by
  # p1^J: its Laplace transform at s is
  # exp(-V0 ((s + c)^alpha - c^alpha)), c = -log(1 - e^-theta1)
  th0 <- 10
  th1 <- 30
  c1 <- -log1p(-exp(-th1))
  set.seed(37)
  lx <- velmora:::frank_joe_log(rep(log(2e4), 2e4), th0, th1)
  for (s in c(1, 10, 100) * c1) {
    z <- exp(-s * exp(lx))
    expect_lt(abs(zscore(z, exp(-2e4 * ((s + c1)^(1 / 3) - c1^(1 / 3))))), 4.5)
  }
})
