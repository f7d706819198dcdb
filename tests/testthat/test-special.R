# sinc, Zolotarev's function A_ and Horner evaluation, checked against the
# same arithmetic written out in R (R's sin, `/`, `*` and `^` for exponents
# other than 2 are the C library's operations, so the bits must agree).

# sinc_sin(), sinc_one(), sinc_two(), sinc_ref() and zolotarev_A_ref() are
# in helper-reference.R.

# A_(x, alpha) with 1 - alpha given as b, elementwise over x.
A_ref <- function(x, alpha, b = 1 - alpha) {
  vapply(x, zolotarev_A_ref, 0, alpha = alpha, b = b)
}

test_that("sinc_c is exactly 1 at +0 and -0 and takes the short series below 0.0002", {
  expect_identical(vcall("sinc_c", c(0, -0)), c(1, 1))
  expect_identical(vcall("sinc_c", 1e-5), 0x1.ffffffffdb598p-1)  # 0.9999999999833333
  expect_identical(vcall("sinc_c", 1e-5), sinc_one(1e-5))
  # the short series differs from sin(x)/x here, so the branch is visible
  expect_false(sinc_one(1e-5) == sinc_sin(1e-5))
  # just below 0.0002: points where the one- and two-term series disagree
  lo <- 0.0002 * (1 - (1:100) * 1e-4)
  lo <- lo[sinc_one(lo) != sinc_two(lo)]
  expect_gt(length(lo), 5)
  expect_identical(vcall("sinc_c", lo), sinc_one(lo))
  expect_identical(vcall("sinc_c", -lo), sinc_one(lo))
})

test_that("sinc_c takes the two-term series on [0.0002, 0.006) and sin(x)/x from 0.006 on", {
  expect_identical(vcall("sinc_c", 0.001), sinc_two(0.001))
  expect_false(sinc_two(0.001) == sinc_one(0.001))
  # 0.0002 belongs to the two-term series, 0.006 to sin(x)/x
  expect_identical(vcall("sinc_c", 0.0002), sinc_two(0.0002))
  expect_identical(vcall("sinc_c", 0.006), sinc_sin(0.006))
  # around each boundary, points where the neighbouring branches disagree
  at2 <- 0.0002 * (1 + (0:100) * 1e-4)
  at2 <- at2[sinc_one(at2) != sinc_two(at2)]
  below6 <- 0.006 * (1 - (1:100) * 1e-7)
  below6 <- below6[sinc_two(below6) != sinc_sin(below6)]
  above6 <- 0.006 * (1 + (0:100) * 1e-7)
  above6 <- above6[sinc_two(above6) != sinc_sin(above6)]
  for (pts in list(at2, below6, above6)) expect_gt(length(pts), 5)
  expect_identical(vcall("sinc_c", at2), sinc_two(at2))
  expect_identical(vcall("sinc_c", below6), sinc_two(below6))
  expect_identical(vcall("sinc_c", above6), sinc_sin(above6))
  big <- c(0.1, 1, pi / 2, 3, pi, 4, 10, 1e6)
  expect_identical(vcall("sinc_c", big), sin(big) / big)
})

test_that("sinc_c is even and gives NaN for NaN and infinite x", {
  set.seed(11)
  x <- c(runif(50, 0, 0.0002), runif(50, 0.0002, 0.006), runif(50, 0.006, 10),
         0.0002, 0.006, 1e-300, 5e-324)
  expect_identical(vcall("sinc_c", -x), vcall("sinc_c", x))
  expect_identical(vcall("sinc_c", x), vapply(x, sinc_ref, 0))
  res <- vcall("sinc_c", c(NaN, Inf, -Inf))
  expect_true(all(is.nan(res)))
})

test_that("sinc_c converts integer x and returns a fresh vector without attributes", {
  xi <- matrix(-2:3, 2, dimnames = list(c("a", "b"), NULL))
  xi_before <- xi
  res <- vcall("sinc_c", xi)
  expect_identical(res, vcall("sinc_c", c(-2, -1, 0, 1, 2, 3)))
  expect_null(attributes(res))
  expect_identical(xi, xi_before)
  x <- c(u = 0.5, v = 2)
  res <- vcall("sinc_c", x)
  expect_identical(res, sin(c(0.5, 2)) / c(0.5, 2))
  expect_identical(x, c(u = 0.5, v = 2))
  expect_identical(vcall("sinc_c", numeric(0)), numeric(0))
})

test_that("A__c at x = 0 is (1-alpha)^(1-alpha) * alpha^alpha exactly", {
  for (a in c(0.5, 0.3, 0.7, 0.01, 0.999)) {
    expect_identical(vcall("A__c", 0, a, 1 - a), (1 - a)^(1 - a) * a^a,
                     label = sprintf("A_(0, %g)", a))
  }
  # pow(0.5, 0.5)^2 rounds up: the value is not 0.5
  expect_identical(vcall("A__c", 0, 0.5, 0.5), 0.5000000000000001)
  expect_false(vcall("A__c", 0, 0.5, 0.5) == 0.5)
})

test_that("A__c reproduces the order of operations of A_ bit for bit", {
  set.seed(3)
  x <- c(0, 1e-5, 1e-4, 0.001, 0.005, 0.006, 0.01, 0.5, 1, 2, 3, 3.14,
         runif(100, 0, pi))
  for (a in c(0.2, 0.5, 0.7, 0.9)) {
    expect_identical(vcall("A__c", x, a, 1 - a), A_ref(x, a),
                     label = sprintf("A_(x, %g)", a))
  }
  # the supplied complement is used as given, not re-formed as 1 - alpha
  b <- 0.7 + 1e-13
  expect_identical(vcall("A__c", x, 0.3, b), A_ref(x, 0.3, b))
  expect_false(identical(vcall("A__c", x, 0.3, b), A_ref(x, 0.3)))
})

test_that("A__c agrees with the closed form of Zolotarev's function on (0, pi)", {
  x <- seq(0.01, 3.1, length.out = 60)
  for (a in c(0.25, 0.5, 0.8)) {
    closed <- sin((1 - a) * x)^(1 - a) * sin(a * x)^a / sin(x)
    expect_equal(vcall("A__c", x, a, 1 - a), closed, tolerance = 1e-12)
  }
})

test_that("A__c with alpha = 1 is 1", {
  x <- c(0, 1e-4, 0.001, 0.1, 1, 3)
  expect_identical(vcall("A__c", x, 1, 0), rep(1, length(x)))
})

test_that("A__c refuses an I_alpha off 1 - alpha by more than 1e-12, also for empty x", {
  msg <- "'I_alpha' must be == 1 - alpha more accurately"
  expect_error(vcall("A__c", 1, 0.3, 0.7 + 2e-12), msg, fixed = TRUE)
  expect_error(vcall("A__c", 1, 0.3, 0.7 - 2e-12), msg, fixed = TRUE)
  expect_error(vcall("A__c", 1, 0.3, 0.3), msg, fixed = TRUE)
  expect_error(vcall("A__c", numeric(0), 0.3, 0.7 + 2e-12), msg, fixed = TRUE)
  expect_identical(vcall("A__c", numeric(0), 0.3, 0.7), numeric(0))
  expect_no_error(vcall("A__c", 1, 0.3, 0.7 + 1e-13))
  expect_no_error(vcall("A__c", 1, 0.3, 0.7 - 1e-13))
  # the scalar arguments are read by their first element
  expect_identical(vcall("A__c", 1, c(0.3, 5), c(0.7, 9)), A_ref(1, 0.3, 0.7))
})

test_that("A__c with a NaN parameter raises nothing and gives NaN elements", {
  res <- vcall("A__c", c(0.5, 1, 2), 0.3, NaN)
  expect_length(res, 3)
  expect_true(all(is.nan(res)))
  res <- vcall("A__c", c(0.5, 1), NaN, 0.7)
  expect_true(all(is.nan(res)))
})

test_that("A__c converts integer x and returns a vector without attributes", {
  xi <- c(a = 0L, b = 1L, c = 2L)
  res <- vcall("A__c", xi, 0.4, 0.6)
  expect_identical(res, A_ref(c(0, 1, 2), 0.4, 0.6))
  expect_null(attributes(res))
  expect_identical(xi, c(a = 0L, b = 1L, c = 2L))
})

# Horner's scheme written out in R: every product and every sum is rounded
# on its own, as R's arithmetic does.
horner_ref <- function(coef, x) {
  vapply(x, function(y) {
    s <- coef[length(coef)]
    for (j in rev(seq_len(length(coef) - 1L))) s <- s * y + coef[j]
    s
  }, 0)
}

test_that("polyn_eval evaluates by Horner's scheme, constant term first", {
  expect_identical(vcall("polyn_eval", c(1, 2, 3), c(0, 1, 2)), c(1, 6, 17))
  expect_identical(vcall("polyn_eval", c(0, 0, 1), c(2, -3)), c(4, 9))
  expect_identical(vcall("polyn_eval", 1:3, c(0, 1, 2)), c(1, 6, 17))
  set.seed(5)
  coef <- rnorm(9)
  x <- c(runif(40, -3, 3), 0, -0, 1e10)
  expect_identical(vcall("polyn_eval", coef, x), horner_ref(coef, x))
  expect_true(all(is.nan(vcall("polyn_eval", c(1, 2), c(NaN, NaN)))))
  expect_identical(vcall("polyn_eval", c(1, 2), c(Inf, -Inf)), c(Inf, -Inf))
})

test_that("polyn_eval rounds the product before adding (no fused multiply-add)", {
  # (1 + 2^-30)^2 = 1 + 2^-29 + 2^-60: rounded it is 1 + 2^-29, so the
  # sum is exactly 0, while a fused multiply-add would give 2^-60.
  y <- 1 + 2^-30
  coef <- c(-(1 + 2^-29), 1 + 2^-30)
  expect_identical(vcall("polyn_eval", coef, y), 0)
  expect_identical(vcall("polyn_eval", coef, y), coef[2] * y + coef[1])
  coef3 <- c(-(1 + 2^-29), 0, 1)
  expect_identical(vcall("polyn_eval", coef3, y), horner_ref(coef3, y))
})

test_that("polyn_eval with a NULL x returns a new empty vector and leaves coef alone", {
  for (coef in list(NULL, numeric(0), c(1, 2, 3), 1:4, c(a = 1))) {
    expect_identical(vcall("polyn_eval", coef, NULL), numeric(0))
  }
  # coef is neither converted nor read: even one that cannot be converted
  expect_identical(vcall("polyn_eval", globalenv(), NULL), numeric(0))
  expect_error(vcall("polyn_eval", globalenv(), 1))
})

test_that("polyn_eval with no coefficients gives +0 at every point", {
  x <- c(-2, 0, 3.5, NaN, Inf, -Inf, NA)
  for (coef in list(NULL, numeric(0), integer(0))) {
    res <- vcall("polyn_eval", coef, x)
    expect_identical(res, rep(0, length(x)))
    expect_true(all(1 / res == Inf))  # +0, not -0
  }
  expect_identical(vcall("polyn_eval", NULL, numeric(0)), numeric(0))
})

test_that("polyn_eval with one coefficient gives it at every point", {
  x <- c(-2, 0, 3.5, NaN, Inf, -Inf)
  expect_identical(vcall("polyn_eval", 2.5, x), rep(2.5, length(x)))
  expect_identical(vcall("polyn_eval", -0, 1), -0)
  expect_true(1 / vcall("polyn_eval", -0, 1) == -Inf)
  expect_identical(vcall("polyn_eval", 3L, c(1, NaN)), c(3, 3))
})

test_that("polyn_eval converts x and keeps its attributes without touching the argument", {
  xi <- 1:3
  res <- vcall("polyn_eval", c(1, 2), xi)
  expect_identical(res, c(3, 5, 7))
  expect_identical(xi, 1:3)

  xm <- matrix(1:4, 2, dimnames = list(c("r1", "r2"), c("c1", "c2")))
  res <- vcall("polyn_eval", c(0, 1, 1), xm)
  expect_identical(res, matrix(c(2, 6, 12, 20), 2,
                               dimnames = list(c("r1", "r2"), c("c1", "c2"))))
  expect_identical(xm, matrix(1:4, 2, dimnames = list(c("r1", "r2"), c("c1", "c2"))))

  xn <- c(a = 0.5, b = 2)
  res <- vcall("polyn_eval", c(1, 1), xn)
  expect_identical(res, c(a = 1.5, b = 3))
  expect_identical(vcall("polyn_eval", 1:3, numeric(0)), numeric(0))
  expect_identical(vcall("polyn_eval", 1:3, integer(0)), numeric(0))
})

test_that("polyn_eval never writes into a double x", {
  x <- c(0.5, 2, -1)
  alias <- x          # shares x's storage
  kept <- x + 0       # a separate copy
  res <- vcall("polyn_eval", c(1, 2, 3), x)
  expect_identical(res, c(2.75, 17, 2))
  expect_identical(x, c(0.5, 2, -1))
  expect_identical(alias, kept)
  expect_identical(x, kept)
  res[1] <- 99
  expect_identical(x, kept)
})
