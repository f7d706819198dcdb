# The R functions check their arguments, then return exactly what the
# registered routine returns for the same arguments and seed.

msg_n <- "'n' must be a single non-negative whole number"
msg_alpha <- "'alpha' must be a single number in (0, 1]"
msg_V0 <- "'V0' must be a numeric vector without NA"
msg_approx <- "'approx' must be a single whole number in [0, 2147483647]"

bad_calls <- list(
  # counts
  list(quote(rstable(-1, 0.5)), msg_n),
  list(quote(rstable(2.5, 0.5)), msg_n),
  list(quote(rstable(NA, 0.5)), msg_n),
  list(quote(rstable(c(1, 2), 0.5)), msg_n),
  list(quote(rstable("3", 0.5)), msg_n),
  list(quote(rSibuya(Inf, 0.5)), msg_n),
  list(quote(rLog(2^31, 0.5)), msg_n),
  list(quote(rLog(integer(0), 0.5)), msg_n),
  # alpha
  list(quote(rstable(3, 1)), "'alpha' must be a single number in (0, 1)"),
  list(quote(rstable(3, 0)), "'alpha' must be a single number in (0, 1)"),
  list(quote(rSibuya(3, 0)), msg_alpha),
  list(quote(rSibuya(3, 1.5)), msg_alpha),
  list(quote(rSibuya(3, NaN)), msg_alpha),
  list(quote(rSibuya(3, c(0.2, 0.3))), msg_alpha),
  list(quote(rSibuya(3, TRUE)), msg_alpha),
  list(quote(rF01Joe(1, -0.1)), msg_alpha),
  list(quote(zolotarevA(1, 0)), msg_alpha),
  list(quote(zolotarevA(1, 0.5, I_alpha = 1)),
       "'I_alpha' must be a single number in [0, 1)"),
  list(quote(zolotarevA(1, 0.5, I_alpha = NA)),
       "'I_alpha' must be a single number in [0, 1)"),
  # logarithmic parameters
  list(quote(rLog(3, 0)), "'p' must be a single number in (0, 1]"),
  list(quote(rLog(3, 1.2)), "'p' must be a single number in (0, 1]"),
  list(quote(rLog(3, 1)), "'Ip' must be a single number in (0, 1)"),
  list(quote(rLog(3, 0.5, Ip = -1)), "'Ip' must be a single number in (0, 1)"),
  # V0
  list(quote(rF01Joe(c(1, NA), 0.5)), msg_V0),
  list(quote(rF01Joe(c(1, NaN), 0.5)), msg_V0),
  list(quote(rF01Joe("1", 0.5)), msg_V0),
  list(quote(rF01Frank(list(1), 1, 2)), msg_V0),
  # approx and rej
  list(quote(rF01Joe(1, 0.5, approx = 2.5)), msg_approx),
  list(quote(rF01Joe(1, 0.5, approx = -1)), msg_approx),
  list(quote(rF01Joe(1, 0.5, approx = Inf)), msg_approx),
  list(quote(rF01Frank(1, 1, 2, approx = NA)), msg_approx),
  list(quote(rF01Frank(1, 1, 2, rej = NA)),
       "'rej' must be a single number in [-Inf, Inf]"),
  list(quote(rF01Frank(1, 1, 2, rej = c(1, 2))),
       "'rej' must be a single number in [-Inf, Inf]"),
  # Frank parameters
  list(quote(rF01Frank(1, 0, 2)), "'theta0' must be a single number in (0, Inf)"),
  list(quote(rF01Frank(1, Inf, Inf)), "'theta0' must be a single number in (0, Inf)"),
  list(quote(rF01Frank(1, 2, 1)), "'theta1' must be a single number in [theta0, Inf)"),
  list(quote(rF01Frank(1, 2, Inf)), "'theta1' must be a single number in [theta0, Inf)"),
  list(quote(rF01Frank(1, 0.5, 800)),
       "'theta1' must be at most about 745, so that exp(-theta1) > 0, unless rej = -Inf"),
  # vectors of the special functions
  list(quote(sinc("a")), "'x' must be a numeric vector"),
  list(quote(sinc(NULL)), "'x' must be a numeric vector"),
  list(quote(zolotarevA(list(1), 0.5)), "'x' must be a numeric vector"),
  list(quote(polyEval("1", 1)), "'coef' must be a numeric vector or NULL"),
  list(quote(polyEval(1, TRUE)), "'x' must be a numeric vector or NULL")
)

test_that("each bad argument stops with a message naming it", {
  for (case in bad_calls) {
    err <- tryCatch(eval(case[[1]]), error = function(e) e)
    expect_s3_class(err, "error")
    expect_identical(conditionMessage(err), case[[2]],
                     label = deparse(case[[1]]))
    # the error is reported as coming from the function the user called
    expect_identical(conditionCall(err)[[1]], case[[1]][[1]],
                     label = deparse(case[[1]]))
  }
})

test_that("a refused call draws nothing", {
  set.seed(3)
  u <- runif(1)
  set.seed(3)
  expect_error(rF01Frank(c(5, NA), 1, 2))
  expect_error(rLog(3, 0.5, Ip = 0))
  expect_identical(runif(1), u)
})

test_that("the native check of I_alpha against alpha still applies", {
  expect_error(zolotarevA(1, 0.3, I_alpha = 0.7 + 2e-12),
               "'I_alpha' must be == 1 - alpha more accurately", fixed = TRUE)
})

# Valid calls of the R functions next to the .Call they must equal, with the
# same seed; with_seed also compares where the uniform stream stands after.
same_as_call <- list(
  list(quote(sinc(c(-2, 0, 1e-5, 0.001, 3L))), quote(vcall("sinc_c", c(-2, 0, 1e-5, 0.001, 3L)))),
  list(quote(zolotarevA(c(0, 1, 3), 0.3)), quote(vcall("A__c", c(0, 1, 3), 0.3, 1 - 0.3))),
  list(quote(zolotarevA(1, 1 - 1e-14, 1e-14)), quote(vcall("A__c", 1, 1 - 1e-14, 1e-14))),
  list(quote(zolotarevA(0.5, 1)), quote(vcall("A__c", 0.5, 1, 0))),
  list(quote(polyEval(1:3, c(a = 0, b = 1, c = 2))), quote(vcall("polyn_eval", 1:3, c(a = 0, b = 1, c = 2)))),
  list(quote(polyEval(NULL, matrix(1:4, 2))), quote(vcall("polyn_eval", NULL, matrix(1:4, 2)))),
  list(quote(polyEval(2, NULL)), quote(vcall("polyn_eval", 2, NULL))),
  list(quote(rstable(20, 0.6)), quote(vcall("rstable_c", 20L, 0.6))),
  list(quote(rstable(0, 0.6)), quote(vcall("rstable_c", 0L, 0.6))),
  list(quote(rLog(30, 0.3)), quote(vcall("rLog_vec_c", 30L, 0.3, 0.7))),
  list(quote(rLog(30, 0.95)), quote(vcall("rLog_vec_c", 30L, 0.95, 1 - 0.95))),
  list(quote(rLog(10, 1, Ip = exp(-40))), quote(vcall("rLog_vec_c", 10L, 1, exp(-40)))),
  list(quote(rSibuya(30, 0.35)), quote(vcall("rSibuya_vec_c", 30L, 0.35))),
  list(quote(rSibuya(5, 1)), quote(vcall("rSibuya_vec_c", 5L, 1))),
  list(quote(rF01Joe(c(0, 1, 3.7, 50, 2e4), 0.4)),
       quote(vcall("rF01Joe_vec_c", c(0, 1, 3.7, 50, 2e4), 0.4, 10000))),
  list(quote(rF01Joe(1:6, 0.4, approx = 3)), quote(vcall("rF01Joe_vec_c", as.double(1:6), 0.4, 3))),
  list(quote(rF01Joe(numeric(0), 0.4)), quote(vcall("rF01Joe_vec_c", numeric(0), 0.4, 10000))),
  list(quote(rF01Frank(c(0, 1, 2, 10, 40), 0.5, 2)),
       quote(vcall("rF01Frank_vec_c", c(0, 1, 2, 10, 40), 0.5, 2, 1, 10000L))),
  list(quote(rF01Frank(c(1, 2, 10), 3, 5, rej = Inf)),
       quote(vcall("rF01Frank_vec_c", c(1, 2, 10), 3, 5, Inf, 10000L))),
  list(quote(rF01Frank(c(1, 2, 10), 3, 5, rej = -Inf, approx = 4)),
       quote(vcall("rF01Frank_vec_c", c(1, 2, 10), 3, 5, -Inf, 4L))),
  list(quote(rF01Frank(1:4, 2, 2)), quote(vcall("rF01Frank_vec_c", as.double(1:4), 2, 2, 1, 10000L)))
)

test_that("each function returns what its registered routine returns", {
  for (case in same_as_call) {
    expect_identical(with_seed(7, eval(case[[1]])),
                     with_seed(7, eval(case[[2]])),
                     label = deparse(case[[1]]))
  }
})

test_that("counts and thresholds given as doubles or integers agree", {
  expect_identical(with_seed(11, rSibuya(4, 0.5)), with_seed(11, rSibuya(4L, 0.5)))
  expect_identical(with_seed(11, rF01Joe(c(2L, 5L), 0.5, approx = 3L)),
                   with_seed(11, rF01Joe(c(2, 5), 0.5, approx = 3)))
})

test_that("the default approx of rF01Joe sums exactly up to 10000", {
  # alpha = 1 makes both methods deterministic: the exact sum of V0 Sibuya
  # variates uses V0 uniforms, the stable approximation none.
  set.seed(5)
  u <- runif(10001)
  set.seed(5)
  expect_identical(rF01Joe(10000, 1), 10000)
  expect_identical(runif(1), u[10001])
  set.seed(5)
  expect_identical(rF01Joe(10001, 1), 10001)
  expect_identical(runif(1), u[1])
})
