# Frank family F01 variates from
# rF01Frank_vec_c(V0, theta0, theta1, rej, approx): for
# Q = theta0 V0 p0^(V0 - 1) > rej, Joe F01 variates J with
# alpha = theta0/theta1 accepted with probability p1^J (formed as
# exp(J log(1 - e^-theta1))); otherwise the sum
# of V0 logarithmic(p1) variates, each accepted by a beta test.  The law
# has the pgf ((1 - (1 - p1 z)^alpha) / p0)^V0, p_k = 1 - exp(-theta_k).

# R-level replica of the sampler for V0 <= approx (the Joe variates then
# come from Sibuya sums), drawing the same uniforms in the same order
# (sibuya_from_uniform() and log_from_uniforms() are in helper-reference.R).
frank_from_uniforms <- function(V0, theta0, theta1, rej) {
  p0 <- -expm1(-theta0)
  p1 <- -expm1(-theta1)
  gamma_1_a <- gamma((theta1 - theta0) / theta1)
  alpha <- theta0 / theta1
  Ialpha <- (theta1 - theta0) / theta1
  m <- if (is.nan(V0) || V0 < 1) 0 else trunc(V0)
  if (isTRUE((theta0 * V0) * p0^(V0 - 1) > rej)) {
    repeat {
      U <- runif(1)
      J <- Reduce(`+`, replicate(m, sibuya_from_uniform(alpha, gamma_1_a)), 0)
      if (!(U > exp(J * log1p(-exp(-theta1))))) return(J)
    }
  }
  s <- 0
  for (j in seq_len(m)) {
    repeat {
      U <- runif(1)
      X <- log_from_uniforms(p1, exp(-theta1))
      if (!(U * (X - alpha) > 1 / beta(X, Ialpha))) break
    }
    s <- s + X
  }
  s
}

frank <- function(V0, theta0, theta1, rej, approx = 10000L)
  vcall("rF01Frank_vec_c", V0, theta0, theta1, rej, approx)

test_that("both methods follow the Frank F01 law", {
  theta0 <- 1
  theta1 <- 2.5
  alpha <- theta0 / theta1
  p0 <- -expm1(-theta0)
  p1 <- -expm1(-theta1)
  # rej = -Inf forces the Joe rejection method, rej = Inf the logarithmic
  # sum method.
  cases <- list(list(V0 = 1, rej = -Inf, seed = 61), list(V0 = 3, rej = -Inf, seed = 62),
                list(V0 = 1, rej = Inf, seed = 63), list(V0 = 3, rej = Inf, seed = 64))
  for (case in cases) {
    set.seed(case$seed)
    x <- frank(rep(case$V0, 2e4), theta0, theta1, case$rej)
    expect_true(all(x >= case$V0 & x == floor(x)))
    pgf <- function(z) ((1 - (1 - p1 * z)^alpha) / p0)^case$V0
    for (z in c(0.2, 0.6, 0.95)) {
      se <- sqrt((pgf(z^2) - pgf(z)^2) / length(x))
      expect_lt(abs(mean(z^x) - pgf(z)) / se, 5,
                label = sprintf("V0 = %g, rej = %g, z = %g", case$V0, case$rej, z))
    }
  }
})

test_that("the draws of both methods come in the order of the sampler", {
  # rej = 1.2 sends V0 = 1 and 2 (Q = 1 and 1.26) to different methods.
  cases <- list(
    list(V0 = c(1, 2, 3.7, 0.5), theta0 = 1, theta1 = 2.5, rej = 1.2),
    list(V0 = c(4, 1, 2), theta0 = 1.5, theta1 = 5, rej = -Inf),
    list(V0 = c(4, 1, 2), theta0 = 1.5, theta1 = 5, rej = Inf),
    list(V0 = c(2, 3), theta0 = 0.5, theta1 = 0.6, rej = Inf)
  )
  for (case in cases) {
    set.seed(65)
    expected <- vapply(case$V0, frank_from_uniforms, 0,
                       theta0 = case$theta0, theta1 = case$theta1, rej = case$rej)
    after <- runif(1)
    got <- with_seed(65, frank(case$V0, case$theta0, case$theta1, case$rej))
    expect_identical(got$value, expected)
    expect_identical(got$next_uniform, after)
  }
})

test_that("theta1 = 40 rounds p1 to 1 and still works by the logarithmic method", {
  expect_identical(-expm1(-40), 1)
  set.seed(66)
  expected <- vapply(c(1, 3), frank_from_uniforms, 0, theta0 = 1, theta1 = 40, rej = Inf)
  after <- runif(1)
  got <- with_seed(66, frank(c(1, 3), 1, 40, Inf))
  expect_identical(got$value, expected)
  expect_identical(got$next_uniform, after)
})

test_that("the Joe rejection method keeps the tilt where p1 rounds to 1", {
  # With theta1 = 45 the tilt p1^J = exp(-J e^-45) matters only for J of
  # about e^45, which the Joe variates with alpha = 0.1 reach often.  The
  # Laplace transform at s = e^-45 tells the tilted law from the untilted
  # one: E exp(-s J) = (1 - (1 - p1 e^-s)^alpha) / p0, with
  # 1 - p1 e^-s = -expm1(-s) + exp(-(theta1 + s)).
  theta0 <- 4.5
  theta1 <- 45
  alpha <- theta0 / theta1
  s <- exp(-45)
  lt <- (1 - (-expm1(-s) + exp(-(theta1 + s)))^alpha) / -expm1(-theta0)
  set.seed(67)
  J <- frank(rep(1, 2e4), theta0, theta1, -Inf, approx = 2147483647L)
  z <- exp(-s * J)
  expect_lt(abs(mean(z) - lt) / (sd(z) / sqrt(length(z))), 5)
})

test_that("theta0 = theta1 gives V0 truncated on both methods", {
  # alpha = 1: Joe variates are exact, and the beta test accepts only
  # logarithmic variates equal to 1.
  for (rej in c(-Inf, Inf)) {
    got <- with_seed(67, frank(c(3.7, 1, 5), 2, 2, rej))
    expect_identical(got$value, c(3, 1, 5))
  }
})

test_that("Q equal to rej takes the logarithmic sum method", {
  # theta1 = 800 makes Ip = 0: the logarithmic method raises the Ip error,
  # the Joe method draws (p1 = 1 accepts every J).
  theta0 <- 1
  V0 <- 4
  Q <- (theta0 * V0) * (-expm1(-theta0))^(V0 - 1)
  err <- expect_error(frank(V0, theta0, 800, Q))
  expect_identical(conditionMessage(err), "rLog(): Ip must be inside (0,1)")
  expect_length(frank(V0, theta0, 800, Q * (1 - 2^-52)), 1)
})

test_that("rLog's checks stop the logarithmic method without storing the state", {
  cases <- list(
    list(theta1 = 0,   msg = "rLog(): p must be inside (0,1)"),
    list(theta1 = -1,  msg = "rLog(): p must be inside (0,1)"),
    list(theta1 = 800, msg = "rLog(): Ip must be inside (0,1)"),
    list(theta1 = Inf, msg = "rLog(): Ip must be inside (0,1)")
  )
  for (case in cases) {
    set.seed(68)
    before <- .Random.seed
    first <- runif(1)
    set.seed(68)
    err <- expect_error(frank(2, 1, case$theta1, Inf))
    expect_identical(conditionMessage(err), case$msg)
    expect_identical(.Random.seed, before)
    expect_identical(runif(1), first)
  }
  # An element on the Joe method draws first (Q = 1.26 > 0.5); the second
  # (Q = 0.0033) fails on Ip.  The stored state is still the one from
  # before the call.
  set.seed(69)
  before <- .Random.seed
  first <- runif(1)
  set.seed(69)
  err <- expect_error(frank(c(2, 20), 1, 800, 0.5))
  expect_identical(conditionMessage(err), "rLog(): Ip must be inside (0,1)")
  expect_identical(.Random.seed, before)
  expect_identical(runif(1), first)
})

test_that("V0 below 1 or NaN gives 0", {
  # Joe method (rej = -Inf): one uniform, then J = 0 is accepted.  The
  # logarithmic method draws nothing, and gets no further than the term
  # count, so out-of-range parameters raise nothing.  A NaN V0 makes Q NaN
  # and takes the logarithmic method even for rej = -Inf.
  cases <- list(
    list(V0 = 0.5, theta1 = 2,   rej = -Inf, draws = 1),
    list(V0 = 0,   theta1 = 2,   rej = -Inf, draws = 1),
    list(V0 = -3,  theta1 = 2,   rej = -Inf, draws = 1),
    list(V0 = 0.5, theta1 = 2,   rej = Inf,  draws = 0),
    list(V0 = 0.5, theta1 = 0,   rej = Inf,  draws = 0),
    list(V0 = -3,  theta1 = 800, rej = Inf,  draws = 0),
    list(V0 = NaN, theta1 = 2,   rej = -Inf, draws = 0),
    list(V0 = NaN, theta1 = 800, rej = -Inf, draws = 0)
  )
  for (case in cases) {
    got <- with_seed(70, frank(case$V0, 1, case$theta1, case$rej))
    info <- sprintf("V0 = %g, theta1 = %g, rej = %g", case$V0, case$theta1, case$rej)
    expect_identical(got$value, 0, info = info)
    expect_identical(got$next_uniform, uniform_after(70, case$draws), info = info)
  }
})

test_that("approx is read as an integer and handed to the Joe sampler", {
  # theta0 = theta1: J is V0 (stable method, V0 > approx) or trunc(V0).
  cases <- list(list(approx = 2.9, value = 2.5), list(approx = 2L, value = 2.5),
                list(approx = 3L, value = 2), list(approx = NaN, value = 2.5),
                list(approx = TRUE, value = 2.5), list(approx = c(3, 1), value = 2))
  for (case in cases) {
    got <- with_seed(71, frank(2.5, 1, 1, -Inf, case$approx))$value
    expect_identical(got, case$value, info = format(case$approx))
  }
  # A double beyond the integer range becomes NA, with R's warning.
  expect_warning(got <- with_seed(71, frank(2.5, 1, 1, -Inf, 3e9))$value,
                 "integer range")
  expect_identical(got, 2.5)
})

test_that("V0 too large for the logarithmic sum method is an error", {
  for (case in list(list(V0 = 2^31, shown = "2147483648"), list(V0 = Inf, shown = "inf"),
                    list(V0 = 1e300, shown = "1e+300"))) {
    expect_error_no_draw(frank(case$V0, 1, 2, Inf), sprintf(
      "rF01Frank(): V0 = %s is too large for the logarithmic sum method (at most 2147483647 terms)",
      case$shown), seed = 72)
  }
  # The Joe method takes such V0 by the stable method.
  x <- with_seed(72, frank(2^31, 30, 40, -Inf, 10L))$value
  expect_true(is.finite(x) && x > 0)
})

test_that("V0 of integer or logical type acts as the same doubles", {
  for (rej in c(-Inf, 1, Inf)) {
    a <- with_seed(73, frank(c(1, 4, 12, 0, NA), 1, 3, rej))
    b <- with_seed(73, frank(c(1L, 4L, 12L, 0L, NA), 1, 3, rej))
    expect_identical(b, a)
    a <- with_seed(73, frank(c(1, 0, 1), 1, 3, rej))
    b <- with_seed(73, frank(c(TRUE, FALSE, TRUE), 1, 3, rej))
    expect_identical(b, a)
  }
  V0 <- structure(c(2, 5), names = c("a", "b"))
  res <- with_seed(73, frank(V0, 1, 3, 1))$value
  expect_identical(V0, c(a = 2, b = 5))
  expect_null(attributes(res))
})

test_that("a V0 of another type is an error", {
  msg <- "rF01Frank_vec_c(): 'V0' must be a numeric vector"
  for (V0 in list("1", list(1, 2), NULL, 1i, as.raw(1), quote(x)))
    expect_error_no_draw(frank(V0, 1, 2, 1), msg, seed = 74)
})

test_that("an empty V0 gives numeric(0) and leaves the generator state alone", {
  for (V0 in list(numeric(0), integer(0), logical(0))) {
    set.seed(75)
    before <- .Random.seed
    expect_identical(frank(V0, 1, 2, 1), numeric(0))
    expect_identical(.Random.seed, before)
    rm(".Random.seed", envir = globalenv())
    expect_identical(frank(V0, 1, 2, 1), numeric(0))
    expect_false(exists(".Random.seed", envir = globalenv(), inherits = FALSE))
  }
  set.seed(75)
})

test_that("endless loops respond to an interrupt", {
  # Each call below never ends on its own: p1 = 1e-300 rejects every Joe
  # variate (once with single Sibuya terms, once with 2^31 - 1 terms per
  # variate), and theta0 = theta1 = 700 accepts only logarithmic variates
  # equal to 1, about one in 700, for 2^31 - 1 terms.  A time limit is
  # raised at the next check for an interrupt.  They run in a separate R
  # process that is killed if it does not stop by itself.
  skip_if(!nzchar(Sys.which("timeout")), "no timeout command")
  script <- tempfile(fileext = ".R")
  on.exit(unlink(script))
  writeLines(c(
    'library(velmora)',
    'stopped <- function(...) {',
    '  res <- tryCatch({',
    '    setTimeLimit(elapsed = 0.3, transient = TRUE)',
    '    .Call("rF01Frank_vec_c", ..., PACKAGE = "velmora")',
    '    "returned"',
    '  }, error = function(e) conditionMessage(e))',
    '  setTimeLimit()',
    '  cat(res, "\\n", sep = "")',
    '}',
    'stopped(1, 1e-300, 1e-300, -Inf, 10L)',
    'stopped(2147483647, 1e-300, 1e-300, -Inf, 2147483647L)',
    'stopped(2147483647, 700, 700, Inf, 10L)'), script)
  out <- suppressWarnings(system2(
    "timeout", c("60", shQuote(file.path(R.home("bin"), "Rscript")), shQuote(script)),
    stdout = TRUE, stderr = FALSE,
    env = paste0("R_LIBS=", paste(.libPaths(), collapse = .Platform$path.sep))))
  expect_identical(out, rep("reached elapsed time limit", 3))
})
