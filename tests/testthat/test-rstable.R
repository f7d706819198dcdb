# rstable_c(n, alpha): n positive stable variates by Kanter's representation,
# times the normalising factor cos(pi/2 alpha)^(-1/alpha).

rs_factor <- function(alpha) cos(1.5707963267948966 * alpha)^(-1 / alpha)

# The n variates drawn in R from the current stream: per element one
# uniform, then one exponential (drawn again while it is 0), times the
# normalising factor.
rstable_ref <- function(n, alpha) {
  f <- rs_factor(alpha)
  vapply(seq_len(n), function(i) rstable0_ref(alpha) * f, 0)
}

test_that("rstable_c reproduces the R-level draws of the same seed bit for bit", {
  # exponents of 2 are avoided here: R computes x^2 as x*x, the C library's
  # pow(x, 2) may differ from it in the last bit (see the alpha = 1/2 case)
  for (alpha in c(0.3, 0.7, 0.95, 0.05, 0.999)) {
    for (seed in c(1, 42)) {
      got <- with_seed(seed, vcall("rstable_c", 25L, alpha))
      want <- with_seed(seed, rstable_ref(25L, alpha))
      expect_identical(got$value, want$value,
                       label = sprintf("rstable_c(25, %g), seed %d", alpha, seed))
      expect_identical(got$next_uniform, want$next_uniform)
    }
  }
})

test_that("rstable_c with alpha = 1/2 matches the R-level draws to the last bit or so", {
  # 1/alpha = 2: the native pow(x, 2) against R's x*x can differ by one
  # rounding, so the comparison allows a few units in the last place.
  got <- with_seed(7, vcall("rstable_c", 200L, 0.5))
  want <- with_seed(7, rstable_ref(200L, 0.5))
  expect_lt(max(abs(got$value / want$value - 1)), 4 * .Machine$double.eps)
  expect_identical(got$next_uniform, want$next_uniform)
})

test_that("rstable_c follows the chosen generator and reads its arguments by first element", {
  old <- RNGkind()
  on.exit(RNGkind(old[1], old[2], old[3]), add = TRUE)
  RNGkind("L'Ecuyer-CMRG", "Inversion")
  got <- with_seed(3, vcall("rstable_c", c(4, 99), c(0.6, 0.1)))
  want <- with_seed(3, rstable_ref(4L, 0.6))
  expect_identical(got, want)
  RNGkind("Mersenne-Twister", "Inversion")
  got <- with_seed(3, vcall("rstable_c", 4L, 0.6))
  expect_false(identical(got$value, want$value))
  expect_identical(got, with_seed(3, rstable_ref(4L, 0.6)))
})

test_that("the result is a plain double vector of length n", {
  set.seed(2)
  res <- vcall("rstable_c", c(a = 5L), c(b = 0.4))
  expect_type(res, "double")
  expect_length(res, 5)
  expect_null(attributes(res))
  expect_true(all(res > 0))
})

test_that("for alpha = 1/2 the unnormalised variates follow the law of 1/(2 Z^2)", {
  # E exp(-t S) = exp(-sqrt(t)) is the Levy law with scale 1/2:
  # P(S <= s) = P(Z^2 >= 1/(2 s)) = 2 pnorm(-1/sqrt(2 s)).
  set.seed(2024)
  S <- vcall("rstable_c", 5000L, 0.5) / rs_factor(0.5)
  p <- suppressWarnings(ks.test(S, function(s) 2 * pnorm(-1 / sqrt(2 * s)))$p.value)
  expect_gt(p, 1e-4)
})

test_that("for alpha = 0.7 the empirical Laplace transform is exp(-t^alpha)", {
  set.seed(77)
  alpha <- 0.7
  S <- vcall("rstable_c", 20000L, alpha) / rs_factor(alpha)
  for (t in c(0.2, 1, 3, 10)) {
    e <- exp(-t * S)
    se <- sd(e) / sqrt(length(e))
    expect_lt(abs(mean(e) - exp(-t^alpha)), 5 * se, label = sprintf("t = %g", t))
  }
})

test_that("alpha = 1 gives the finite factor for every element and draws nothing", {
  got <- with_seed(9, vcall("rstable_c", 4L, 1))
  expect_identical(got$value, rep(1.633123935319537e16, 4))
  expect_identical(got$value, rep(rs_factor(1), 4))
  expect_true(all(is.finite(got$value)))
  expect_identical(got$next_uniform, with_seed(9, NULL)$next_uniform)
  expect_identical(vcall("rstable_c", 2L, 1L), rep(1.633123935319537e16, 2))
})

test_that("alpha = 1 still loads and stores the generator state", {
  restore <- drop_seed()
  on.exit(restore(), add = TRUE)
  res <- vcall("rstable_c", 3L, 1)
  expect_identical(res, rep(1.633123935319537e16, 3))
  expect_true(exists(".Random.seed", globalenv(), inherits = FALSE))
})

test_that("n = 0 returns numeric(0) and leaves the generator state alone", {
  set.seed(5)
  before <- .Random.seed
  expect_identical(vcall("rstable_c", 0L, 0.5), numeric(0))
  expect_identical(vcall("rstable_c", 0, 1), numeric(0))
  expect_identical(.Random.seed, before)

  restore <- drop_seed()
  on.exit(restore(), add = TRUE)
  expect_identical(vcall("rstable_c", 0L, 0.5), numeric(0))
  expect_identical(vcall("rstable_c", 0L, NaN), numeric(0))
  expect_false(exists(".Random.seed", globalenv(), inherits = FALSE))
})

test_that("a negative count is refused by the allocation before anything is drawn", {
  set.seed(6)
  before <- .Random.seed
  expect_error(vcall("rstable_c", -1L, 0.5))
  expect_error(vcall("rstable_c", NA_integer_, 0.5))
  expect_identical(.Random.seed, before)
})

test_that("a NaN alpha is not taken for 1: it draws and returns NaN", {
  got <- with_seed(12, vcall("rstable_c", 3L, NaN))
  expect_length(got$value, 3)
  expect_true(all(is.nan(got$value)))
  # one uniform and one exponential per element
  want <- with_seed(12, for (i in 1:3) { runif(1); rexp(1) })
  expect_identical(got$next_uniform, want$next_uniform)
})
