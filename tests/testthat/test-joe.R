# Joe family F01 variates from rF01Joe_vec_c(V0, alpha, approx): the sum of
# V0 Sibuya(alpha) variates for V0 <= approx, and V0^(1/alpha) S with S
# positive stable of index alpha above approx.

test_that("the sum method has the pgf (1 - (1 - z)^alpha)^V0", {
  alpha <- 0.4
  for (case in list(list(V0 = 1, seed = 51), list(V0 = 4, seed = 52))) {
    set.seed(case$seed)
    x <- vcall("rF01Joe_vec_c", rep(case$V0, 2e4), alpha, 10)
    expect_true(all(x >= case$V0 & x == floor(x)))
    pgf <- function(z) (1 - (1 - z)^alpha)^case$V0
    for (z in c(0.2, 0.6, 0.95)) {
      se <- sqrt((pgf(z^2) - pgf(z)^2) / length(x))
      expect_lt(abs(mean(z^x) - pgf(z)) / se, 5)
    }
  }
})

test_that("the stable method has the Laplace transform exp(-V0 t^alpha)", {
  alpha <- 0.6
  V0 <- 5
  set.seed(53)
  x <- vcall("rF01Joe_vec_c", rep(V0, 2e4), alpha, 2)
  lt <- function(t) exp(-V0 * t^alpha)
  for (t in c(0.05, 0.3, 1)) {
    se <- sqrt((lt(2 * t) - lt(t)^2) / length(x))
    expect_lt(abs(mean(exp(-t * x)) - lt(t)) / se, 5)
  }
})

test_that("the draws follow V0 in order: Sibuya terms or one stable variate each", {
  # V0 = c(2, 3.5, 1, 3) with approx = 3: two Sibuya terms, one stable
  # variate, one term, three terms.  The stable variate is rstable_c's
  # normalised one divided back by cos(pi alpha / 2)^(-1/alpha).
  alpha <- 0.55
  V0 <- c(2, 3.5, 1, 3)
  set.seed(54)
  s1 <- vcall("rSibuya_vec_c", 2L, alpha)
  st <- vcall("rstable_c", 1L, alpha) / cos(pi / 2 * alpha)^(-1 / alpha)
  s2 <- vcall("rSibuya_vec_c", 4L, alpha)
  after <- runif(1)
  got <- with_seed(54, vcall("rF01Joe_vec_c", V0, alpha, 3))
  expect_identical(got$value[c(1, 3, 4)],
                   c(Reduce(`+`, s1, 0), s2[1], Reduce(`+`, s2[2:4], 0)))
  expect_equal(got$value[2], V0[2]^(1 / alpha) * st, tolerance = 1e-13)
  expect_identical(got$next_uniform, after)
})

test_that("approx and V0 choose the method as whole-number thresholds", {
  # alpha = 1 makes both methods exact: the sum method returns V0
  # truncated after that many uniforms, the stable method returns V0 and
  # draws nothing.
  cases <- list(
    list(V0 = 3.7,  approx = 10,   value = 3,    draws = 3),
    list(V0 = 5,    approx = 5,    value = 5,    draws = 5),
    list(V0 = 5.5,  approx = 5,    value = 5.5,  draws = 0),
    list(V0 = 2.5,  approx = 2.9,  value = 2.5,  draws = 0),
    list(V0 = 2,    approx = 2.9,  value = 2,    draws = 2),
    list(V0 = 3.5,  approx = NaN,  value = 3.5,  draws = 0),
    list(V0 = 3.5,  approx = NA,   value = 3.5,  draws = 0),
    list(V0 = 3.5,  approx = Inf,  value = 3.5,  draws = 0),
    list(V0 = 3.5,  approx = -Inf, value = 3.5,  draws = 0),
    list(V0 = 3.5,  approx = 3e9,  value = 3.5,  draws = 0),
    list(V0 = 1,    approx = -1,   value = 1,    draws = 0),
    list(V0 = 0.5,  approx = -1,   value = 0.5,  draws = 0),
    list(V0 = -2,   approx = -2.9, value = 0,    draws = 0),
    list(V0 = -1.5, approx = -2.9, value = -1.5, draws = 0),
    list(V0 = 0.99, approx = 10,   value = 0,    draws = 0),
    list(V0 = 0,    approx = 10,   value = 0,    draws = 0),
    list(V0 = -4,   approx = 10,   value = 0,    draws = 0),
    list(V0 = NaN,  approx = 10,   value = 0,    draws = 0),
    list(V0 = NaN,  approx = NaN,  value = 0,    draws = 0)
  )
  for (case in cases) {
    got <- with_seed(55, vcall("rF01Joe_vec_c", case$V0, 1, case$approx))
    info <- sprintf("V0 = %g, approx = %g", case$V0, case$approx)
    expect_identical(got$value, case$value, info = info)
    expect_identical(got$next_uniform, uniform_after(55, case$draws), info = info)
  }
  # approx is read from its first element, as a double
  got <- with_seed(55, vcall("rF01Joe_vec_c", c(2.5, 7), 1, c(2.9, 100)))
  expect_identical(got$value, c(2.5, 7))
})

test_that("V0 of integer or logical type acts as the same doubles", {
  for (alpha in c(1, 0.3)) {
    V0 <- c(1L, 4L, 12L, 0L, NA)
    a <- with_seed(56, vcall("rF01Joe_vec_c", as.double(V0), alpha, 10))
    b <- with_seed(56, vcall("rF01Joe_vec_c", V0, alpha, 10))
    expect_identical(b, a)
    a <- with_seed(56, vcall("rF01Joe_vec_c", c(1, 0, 1), alpha, 0.5))
    b <- with_seed(56, vcall("rF01Joe_vec_c", c(TRUE, FALSE, TRUE), alpha, 0.5))
    expect_identical(b, a)
  }
})

test_that("a double V0 is read in place and left as it was", {
  V0 <- structure(c(2, 30, 7), names = c("a", "b", "c"), myattr = "x")
  copy <- V0 + 0
  attributes(copy) <- attributes(V0)
  res <- with_seed(57, vcall("rF01Joe_vec_c", V0, 0.5, 10))$value
  expect_identical(V0, copy)
  expect_null(attributes(res))
  expect_length(res, 3)
})

test_that("a V0 of another type is an error", {
  msg <- "rF01Joe_vec_c(): 'V0' must be a numeric vector"
  for (V0 in list("1", list(1, 2), NULL, 1i, as.raw(1), quote(x)))
    expect_error_no_draw(vcall("rF01Joe_vec_c", V0, 0.5, 10), msg, seed = 58)
})

test_that("an empty V0 gives numeric(0) and leaves the generator state alone", {
  for (V0 in list(numeric(0), integer(0), logical(0))) {
    set.seed(59)
    before <- .Random.seed
    expect_identical(vcall("rF01Joe_vec_c", V0, 0.5, 10), numeric(0))
    expect_identical(.Random.seed, before)
    rm(".Random.seed", envir = globalenv())
    expect_identical(vcall("rF01Joe_vec_c", V0, 0.5, 10), numeric(0))
    expect_false(exists(".Random.seed", envir = globalenv(), inherits = FALSE))
  }
  set.seed(59)
})
