# Sibuya variates from rSibuya_vec_c(n, alpha): P(X = 1) = alpha and
# P(X > k) = 1 / (k B(k, 1 - alpha)), drawn by inversion with one uniform
# per variate.

sibuya_survival <- function(k, alpha) 1 / (k * beta(k, 1 - alpha))

test_that("rSibuya_vec_c follows the Sibuya law", {
  # cells {1}, ..., {5}, (5, 10], (10, 30], (30, 100], (100, 1000], > 1000
  edges <- c(0, 1:5, 10, 30, 100, 1000)
  for (case in list(list(alpha = 0.3, seed = 11), list(alpha = 0.75, seed = 12))) {
    set.seed(case$seed)
    x <- vcall("rSibuya_vec_c", 1e5, case$alpha)
    expect_true(all(x >= 1 & x == floor(x)))
    surv <- c(1, sibuya_survival(edges[-1], case$alpha))
    probs <- c(-diff(surv), surv[length(surv)])
    observed <- tabulate(findInterval(x, edges, left.open = TRUE), length(probs))
    expect_gt(chisq_pvalue(observed, probs), 1e-4)
    # P(X = 1) = alpha, and the survival probability at a few k, one by one
    for (k in c(1, 2, 7, 50)) {
      sk <- sibuya_survival(k, case$alpha)
      z <- (mean(x > k) - sk) / sqrt(sk * (1 - sk) / length(x))
      expect_lt(abs(z), 5)
    }
    expect_lt(abs(mean(x == 1) - case$alpha) /
                sqrt(case$alpha * (1 - case$alpha) / length(x)), 5)
  }
})

test_that("rSibuya_vec_c uses one uniform per variate, in order", {
  for (alpha in c(0.1, 0.45, 0.9)) {
    set.seed(21)
    expected <- replicate(40, sibuya_from_uniform(alpha, gamma(1 - alpha)))
    after <- runif(1)
    got <- with_seed(21, vcall("rSibuya_vec_c", 40L, alpha))
    expect_identical(got$value, expected)
    expect_identical(got$next_uniform, after)
  }
})

test_that("alpha = 1 gives all ones, each after one uniform", {
  set.seed(22)
  after <- runif(7)[7]
  got <- with_seed(22, vcall("rSibuya_vec_c", 6, 1))
  expect_identical(got$value, rep(1, 6))
  expect_identical(got$next_uniform, after)
})

test_that("variates above 2^52 are returned as they are computed", {
  # With alpha = 0.02 about half of the variates exceed 2^52.
  alpha <- 0.02
  set.seed(23)
  u <- runif(30)
  X <- ((1 - u) * gamma(1 - alpha))^(-1 / alpha)
  big <- u > alpha & X > 2^52
  expect_gt(sum(big), 5)
  res <- with_seed(23, vcall("rSibuya_vec_c", 30, alpha))$value
  expect_identical(res[big], X[big])
  expect_identical(res[big], floor(X[big]))
  # alpha = 0: the exponent is -Inf, every variate is +Inf
  expect_identical(with_seed(24, vcall("rSibuya_vec_c", 4, 0))$value, rep(Inf, 4))
})

test_that("n = 0 gives numeric(0) and leaves the generator state alone", {
  set.seed(25)
  before <- .Random.seed
  expect_identical(vcall("rSibuya_vec_c", 0L, 0.5), numeric(0))
  expect_identical(.Random.seed, before)
  rm(".Random.seed", envir = globalenv())
  expect_identical(vcall("rSibuya_vec_c", 0, 0.5), numeric(0))
  expect_false(exists(".Random.seed", envir = globalenv(), inherits = FALSE))
  set.seed(25)
})

test_that("scalar arguments are read from their first element", {
  set.seed(26)
  expected <- replicate(3, sibuya_from_uniform(0.4, gamma(0.6)))
  got <- with_seed(26, vcall("rSibuya_vec_c", c(3L, 9L), c(0.4, 0.9)))$value
  expect_identical(got, expected)
})
