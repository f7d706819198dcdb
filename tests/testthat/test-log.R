# Logarithmic variates from rLog_vec_c(n, p, Ip), Ip = 1 - p given by the
# caller: P(X = k) = -p^k / (k log(1 - p)), k = 1, 2, ...  Kemp's method
# LK, with q from log1p(-p) for p <= 1/2 and from Ip above.

test_that("rLog_vec_c follows the logarithmic law on both methods", {
  cases <- list(list(p = 0.2, seed = 31), list(p = 0.5, seed = 32),
                list(p = 0.7, seed = 33), list(p = 0.97, seed = 34))
  for (case in cases) {
    p <- case$p
    set.seed(case$seed)
    x <- vcall("rLog_vec_c", 1e5, p, 1 - p)
    expect_true(all(x >= 1 & x == floor(x)))
    # cells {1}, ..., {K} and the tail above K, with K as large as the
    # expected counts allow
    pk <- -p^(1:400) / ((1:400) * log1p(-p))
    K <- max(which(pk * length(x) >= 20))
    probs <- c(pk[1:K], 1 - sum(pk[1:K]))
    observed <- tabulate(pmin(x, K + 1), K + 1)
    expect_gt(chisq_pvalue(observed, probs), 1e-4)
  }
})

test_that("p = 1 with a small Ip draws from the law of p = 1 - Ip", {
  # -log(1 - p) = 40, and P(X <= k) = H_k / 40 up to a relative error of
  # k exp(-40), which is negligible for k <= 1e12.
  set.seed(35)
  x <- vcall("rLog_vec_c", 1e5, 1, exp(-40))
  edges <- c(0, 1, 2, 3, 10, 100, 1e4, 1e6, 1e9, 1e12)
  cdf <- (digamma(edges + 1) - digamma(1)) / 40
  probs <- c(diff(cdf), 1 - cdf[length(cdf)])
  observed <- tabulate(findInterval(x, edges, left.open = TRUE), length(probs))
  expect_gt(chisq_pvalue(observed, probs), 1e-4)
})

test_that("rLog_vec_c draws one or two uniforms per variate, in order", {
  cases <- list(c(p = 0.3, Ip = 0.7), c(p = 0.5, Ip = 0.5),
                c(p = 0.8, Ip = 0.2), c(p = 1, Ip = exp(-40)),
                c(p = 0.9999, Ip = 1e-4))
  for (case in cases) {
    set.seed(36)
    expected <- replicate(50, log_from_uniforms(case[["p"]], case[["Ip"]]))
    after <- runif(1)
    got <- with_seed(36, vcall("rLog_vec_c", 50L, case[["p"]], case[["Ip"]]))
    expect_identical(got$value, expected)
    expect_identical(got$next_uniform, after)
  }
})

test_that("Ip counts only on the large-p method", {
  # p = 0.5 takes the small-p method: any valid Ip gives the same variates.
  a <- with_seed(37, vcall("rLog_vec_c", 200, 0.5, 0.5))
  b <- with_seed(37, vcall("rLog_vec_c", 200, 0.5, 0.01))
  expect_identical(a, b)
  # Just above 1/2 q comes from Ip alone.
  c1 <- with_seed(37, vcall("rLog_vec_c", 200, 0.6, 0.4))
  c2 <- with_seed(37, vcall("rLog_vec_c", 200, 0.6, 0.01))
  expect_false(identical(c1$value, c2$value))
  # p = 1 never returns 1 from the first uniform: every variate takes a
  # second draw.
  set.seed(38)
  after <- runif(11)[11]
  expect_identical(with_seed(38, vcall("rLog_vec_c", 5, 1, exp(-40)))$next_uniform,
                   after)
})

test_that("NaN parameters pass the checks", {
  # A NaN p takes the large-p method; a NaN Ip there makes every variate
  # that reaches the second draw a 2.
  for (case in list(c(NaN, 0.3), c(0.9, NaN), c(NaN, NaN))) {
    set.seed(39)
    expected <- replicate(30, log_from_uniforms(case[1], case[2]))
    after <- runif(1)
    got <- with_seed(39, vcall("rLog_vec_c", 30, case[1], case[2]))
    expect_identical(got$value, expected)
    expect_identical(got$next_uniform, after)
  }
  x <- with_seed(39, vcall("rLog_vec_c", 30, 0.9, NaN))$value
  expect_true(all(x %in% c(1, 2)))
  expect_gt(sum(x == 2), 20)
})

test_that("out-of-range parameters raise their errors in order, before any draw", {
  cases <- list(
    list(p = 2,    Ip = 2,   msg = "rLog(): p must be inside (0,1)"),
    list(p = 0,    Ip = 0.5, msg = "rLog(): p must be inside (0,1)"),
    list(p = -0.1, Ip = 0.5, msg = "rLog(): p must be inside (0,1)"),
    list(p = 1 + 2^-52, Ip = 0.5, msg = "rLog(): p must be inside (0,1)"),
    list(p = 1,    Ip = 0,   msg = "rLog(): Ip must be inside (0,1)"),
    list(p = 0.5,  Ip = 1,   msg = "rLog(): Ip must be inside (0,1)"),
    list(p = 0.3,  Ip = -1,  msg = "rLog(): Ip must be inside (0,1)"),
    list(p = 0.9,  Ip = Inf, msg = "rLog(): Ip must be inside (0,1)")
  )
  for (case in cases) {
    set.seed(40)
    before <- .Random.seed
    first <- runif(1)
    set.seed(40)
    err <- expect_error(vcall("rLog_vec_c", 3L, case$p, case$Ip))
    expect_identical(conditionMessage(err), case$msg)
    expect_identical(.Random.seed, before)
    expect_identical(runif(1), first)
  }
})

test_that("n = 0 gives numeric(0) without checks but still loads and stores the state", {
  set.seed(41)
  before <- .Random.seed
  expect_identical(vcall("rLog_vec_c", 0L, 0.5, 0.5), numeric(0))
  expect_identical(.Random.seed, before)
  expect_identical(vcall("rLog_vec_c", 0, 2, 2), numeric(0))
  expect_identical(vcall("rLog_vec_c", 0, 0.5, 0), numeric(0))
  rm(".Random.seed", envir = globalenv())
  expect_identical(vcall("rLog_vec_c", 0, 0.5, 0.5), numeric(0))
  expect_true(exists(".Random.seed", envir = globalenv(), inherits = FALSE))
  set.seed(41)
})
