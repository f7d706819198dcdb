# The R functions check their arguments, then return exactly what the
# registered routine returns for the same arguments and seed.

missing_msg <- function(arg) sprintf('argument "%s" is missing, with no default', arg)
msg_n <- "'n' must be a single whole number in [0, 2147483647] or a numeric vector of length > 1"
msg_alpha <- "'alpha' must be a single number in (0, 1]"
msg_alpha_open <- "'alpha' must be a single number in (0, 1)"
msg_V0_real <- "'V0' must be a numeric vector of finite values >= 0"
msg_V0_whole <- "'V0' must be a numeric vector of finite whole numbers >= 0"
msg_approx <- "'approx' must be a single whole number in [0, 2147483647]"
msg_h <- "'h' must be a single number in [0, Inf)"
msg_method <- "'method' must be one of \"auto\", \"DR\", \"SR\""
msg_SR <- paste("'method' must be \"DR\" or \"auto\" for V0 * h^alpha this large:",
                "\"SR\" takes at most 2147483647 summands (element %s)")
msg_p <- "'p' must be a single number in (0, 1]"
msg_Ip <- "'Ip' must be a single number in (0, 1)"
msg_Ip_p1 <- "'Ip' must be given when p = 1: pass Ip = 1 - p accurately, in (0, 1)"
msg_I_alpha <- "'I_alpha' must be a single number in [0, 1)"
msg_I_alpha_sum <- "'I_alpha' must equal 1 - alpha to within 1e-12"
msg_rej <- "'rej' must be a single number in [-Inf, Inf]"
msg_theta0 <- "'theta0' must be a single number in (0, Inf)"
msg_theta1 <- "'theta1' must be a single number in [theta0, Inf)"
msg_theta1_745 <- "'theta1' must be at most about 745, so that exp(-theta1) > 0, unless rej = -Inf"
msg_logsum <- "'V0' must be at most 2147483647 where the logarithmic sum method is used (element %s)"
msg_x <- "'x' must be a numeric vector"
msg_coef_null <- "'coef' must be a numeric vector or NULL"
msg_x_null <- "'x' must be a numeric vector or NULL"

# Every kind of refusal of each exported function: the call and its exact
# message.
bad_calls <- list(
  # rstable
  list(quote(rstable()), missing_msg("n")),
  list(quote(rstable(5)), missing_msg("alpha")),
  list(quote(rstable(alpha = 0.5)), missing_msg("n")),
  list(quote(rstable(-1, 0.5)), msg_n),
  list(quote(rstable(2.5, 0.5)), msg_n),
  list(quote(rstable(NA, 0.5)), msg_n),
  list(quote(rstable(NA_integer_, 0.5)), msg_n),
  list(quote(rstable("3", 0.5)), msg_n),
  list(quote(rstable(list(3), 0.5)), msg_n),
  list(quote(rstable(list(3, 4), 0.5)), msg_n),
  list(quote(rstable(data.frame(a = 1:3, b = 1:3), 0.5)), msg_n),
  list(quote(rstable(c("a", "b"), 0.5)), msg_n),
  list(quote(rstable(NULL, 0.5)), msg_n),
  list(quote(rstable(integer(0), 0.5)), msg_n),
  list(quote(rstable(Inf, 0.5)), msg_n),
  list(quote(rstable(2^31, 0.5)), msg_n),
  list(quote(rstable(3, 1)), msg_alpha_open),
  list(quote(rstable(3, 0)), msg_alpha_open),
  list(quote(rstable(3, NA)), msg_alpha_open),
  list(quote(rstable(3, c(0.2, 0.3))), msg_alpha_open),
  list(quote(rstable(3, "0.5")), msg_alpha_open),
  # retstable
  list(quote(retstable()), missing_msg("V0")),
  list(quote(retstable(1)), missing_msg("alpha")),
  list(quote(retstable(-1, 0.5)), msg_V0_real),
  list(quote(retstable(Inf, 0.5)), msg_V0_real),
  list(quote(retstable(NA, 0.5)), msg_V0_real),
  list(quote(retstable(NULL, 0.5)), msg_V0_real),
  list(quote(retstable("1", 0.5)), msg_V0_real),
  list(quote(retstable(1, 1.5)), msg_alpha),
  list(quote(retstable(1, NA)), msg_alpha),
  list(quote(retstable(1, 5e-324)),
       "'alpha' must be a single number in (0, 1] with a finite reciprocal"),
  list(quote(retstable(1, 0.5, h = -1)), msg_h),
  list(quote(retstable(1, 0.5, h = NA)), msg_h),
  list(quote(retstable(1, 0.5, method = "S")), msg_method),
  list(quote(retstable(1, 0.5, method = "dr ")), msg_method),
  list(quote(retstable(1, 0.5, method = NULL)), msg_method),
  list(quote(retstable(1, 0.5, method = NA)), msg_method),
  list(quote(retstable(1, 0.5, method = c("auto", "DR", "SR"))), msg_method),
  list(quote(retstable(c(1, 1e308), 0.5, h = 1e10)),
       "'V0' must be small enough that V0 * h^alpha is finite (element 2 is 1e+308)"),
  list(quote(retstable(c(1, 2147483647.5), 0.5, method = "SR")),
       sprintf(msg_SR, "2 gives 2147483648")),
  list(quote(retstable(1, 0.5, h = 1e20, method = "sr")),
       sprintf(msg_SR, "1 gives 1e+10")),
  # rLog
  list(quote(rLog()), missing_msg("n")),
  list(quote(rLog(3)), missing_msg("p")),
  list(quote(rLog(2^31, 0.5)), msg_n),
  list(quote(rLog(integer(0), 0.5)), msg_n),
  list(quote(rLog(list(1, 2, 3), 0.5)), msg_n),
  list(quote(rLog(list("a", 2), 0.3)), msg_n),
  list(quote(rLog(3, 0)), msg_p),
  list(quote(rLog(3, 1.2)), msg_p),
  list(quote(rLog(3, NA)), msg_p),
  list(quote(rLog(3, "0.5")), msg_p),
  list(quote(rLog(3, 1)), msg_Ip_p1),
  list(quote(rLog(c(1, 1), p = 1)), msg_Ip_p1),
  list(quote(rLog(3, 1, Ip = 0)), msg_Ip),
  list(quote(rLog(3, 0.5, Ip = -1)), msg_Ip),
  list(quote(rLog(3, 0.5, Ip = NA)), msg_Ip),
  # rSibuya
  list(quote(rSibuya()), missing_msg("n")),
  list(quote(rSibuya(3)), missing_msg("alpha")),
  list(quote(rSibuya(Inf, 0.5)), msg_n),
  list(quote(rSibuya(-0.5, 0.5)), msg_n),
  list(quote(rSibuya(data.frame(x = 1:4), 0.5)), msg_n),
  list(quote(rSibuya(c("1", "2"), 0.5)), msg_n),
  list(quote(rSibuya(3, 0)), msg_alpha),
  list(quote(rSibuya(3, 1.5)), msg_alpha),
  list(quote(rSibuya(3, NaN)), msg_alpha),
  list(quote(rSibuya(3, c(0.2, 0.3))), msg_alpha),
  list(quote(rSibuya(3, TRUE)), msg_alpha),
  # rF01Joe
  list(quote(rF01Joe()), missing_msg("V0")),
  list(quote(rF01Joe(1)), missing_msg("alpha")),
  list(quote(rF01Joe(alpha = 0.5)), missing_msg("V0")),
  list(quote(rF01Joe(-1, 0.5)), msg_V0_whole),
  list(quote(rF01Joe(Inf, 0.5)), msg_V0_whole),
  list(quote(rF01Joe(2.5, 0.5)), msg_V0_whole),
  list(quote(rF01Joe(c(1, NA), 0.5)), msg_V0_whole),
  list(quote(rF01Joe(c(1, NaN), 0.5)), msg_V0_whole),
  list(quote(rF01Joe("1", 0.5)), msg_V0_whole),
  list(quote(rF01Joe(TRUE, 0.5)), msg_V0_whole),
  list(quote(rF01Joe(NULL, 0.5)), msg_V0_whole),
  list(quote(rF01Joe(1, -0.1)), msg_alpha),
  list(quote(rF01Joe(1, NA)), msg_alpha),
  list(quote(rF01Joe(1, 0.5, approx = 2.5)), msg_approx),
  list(quote(rF01Joe(1, 0.5, approx = -1)), msg_approx),
  list(quote(rF01Joe(1, 0.5, approx = Inf)), msg_approx),
  # rF01Frank
  list(quote(rF01Frank()), missing_msg("V0")),
  list(quote(rF01Frank(1)), missing_msg("theta0")),
  list(quote(rF01Frank(1, 2)), missing_msg("theta1")),
  list(quote(rF01Frank(Inf, 2, 4)), msg_V0_whole),
  list(quote(rF01Frank(c(1, -1), 2, 4)), msg_V0_whole),
  list(quote(rF01Frank(0.5, 2, 4)), msg_V0_whole),
  list(quote(rF01Frank(list(1), 1, 2)), msg_V0_whole),
  list(quote(rF01Frank(NA, 1, 2)), msg_V0_whole),
  list(quote(rF01Frank(1, 0, 2)), msg_theta0),
  list(quote(rF01Frank(1, Inf, Inf)), msg_theta0),
  list(quote(rF01Frank(1, NA, 2)), msg_theta0),
  list(quote(rF01Frank(1, 2, 1)), msg_theta1),
  list(quote(rF01Frank(1, 2, Inf)), msg_theta1),
  list(quote(rF01Frank(1, 2, "4")), msg_theta1),
  list(quote(rF01Frank(1, 0.5, 800)), msg_theta1_745),
  list(quote(rF01Frank(c(0, 1), 1e-17, 1e-17)),
       "'theta1' must be at least about 5.6e-17, so that exp(-theta1) < 1, unless rej = -Inf"),
  list(quote(rF01Frank(1, 1, 2, rej = NA)), msg_rej),
  list(quote(rF01Frank(1, 1, 2, rej = c(1, 2))), msg_rej),
  list(quote(rF01Frank(1, 1, 2, approx = NA)), msg_approx),
  list(quote(rF01Frank(1, 1, 2, approx = 2^31)), msg_approx),
  # the logarithmic sum counts its terms in an int
  list(quote(rF01Frank(c(1, 3e9), 0.1, 4)), sprintf(msg_logsum, "2 is 3e+09")),
  list(quote(rF01Frank(2^31, 40, 50, rej = Inf)),
       sprintf(msg_logsum, "1 is 2147483648")),
  # the Joe rejection takes 1 / p0^V0 trials on average: 10^1021.5 here
  list(quote(rF01Frank(1000, 0.1, 0.2, rej = -Inf)),
       paste("'rej' must be at least 0 here, so that no element takes the Joe",
             "rejection with more than 1e+08 trials on average (element 1,",
             "V0 = 1000, would take about 10^1022); rej = Inf takes the",
             "logarithmic sum for every element")),
  # 1 / p0^V0 is 1.3e8 for V0 = 8 at theta0 = 0.1 (7 is 1.4e7), and
  # theta0 V0 p0^(V0 - 1) is 5.7e-8 there
  list(quote(rF01Frank(c(7, 1, 8, 8), 0.1, 0.2, rej = 1e-9)),
       paste("'rej' must be at least 5.65397e-08 here, so that no element takes the Joe",
             "rejection with more than 1e+08 trials on average (element 3,",
             "V0 = 8, would take about 10^8); rej = Inf takes the",
             "logarithmic sum for every element")),
  # sinc
  list(quote(sinc()), missing_msg("x")),
  list(quote(sinc("a")), msg_x),
  list(quote(sinc(NULL)), msg_x),
  list(quote(sinc(TRUE)), msg_x),
  list(quote(sinc(c(NA, FALSE))), msg_x),
  list(quote(sinc(logical(0))), msg_x),
  list(quote(sinc(list(1))), msg_x),
  list(quote(sinc(1i)), msg_x),
  # zolotarevA
  list(quote(zolotarevA()), missing_msg("x")),
  list(quote(zolotarevA(1)), missing_msg("alpha")),
  list(quote(zolotarevA(list(1), 0.5)), msg_x),
  list(quote(zolotarevA(1, 0)), msg_alpha),
  list(quote(zolotarevA(1, NA)), msg_alpha),
  list(quote(zolotarevA(1, 0.5, I_alpha = 1)), msg_I_alpha),
  list(quote(zolotarevA(1, 0.5, I_alpha = NA)), msg_I_alpha),
  list(quote(zolotarevA(1, 0.5, 0.3)), msg_I_alpha_sum),
  list(quote(zolotarevA(1, 0.3, I_alpha = 0.7 + 2e-12)), msg_I_alpha_sum),
  list(quote(zolotarevA(1, 1, I_alpha = 1e-11)), msg_I_alpha_sum),
  # polyEval
  list(quote(polyEval()), missing_msg("coef")),
  list(quote(polyEval(1)), missing_msg("x")),
  list(quote(polyEval("1", 1)), msg_coef_null),
  list(quote(polyEval(list(1), 1)), msg_coef_null),
  list(quote(polyEval(1, TRUE)), msg_x_null),
  list(quote(polyEval(1, "2")), msg_x_null)
)

test_that("each bad argument stops with its message in the user's call", {
  for (case in bad_calls) {
    err <- tryCatch(eval(case[[1]]), error = function(e) e)
    expect_s3_class(err, "error")
    expect_identical(conditionMessage(err), case[[2]],
                     label = deparse(case[[1]]))
    # the error is reported once, in the very call the user made
    expect_identical(conditionCall(err), case[[1]], label = deparse(case[[1]]))
  }
})

test_that("a refused call leaves the generator state alone", {
  for (case in bad_calls) {
    set.seed(3)
    before <- .Random.seed
    try(eval(case[[1]]), silent = TRUE)
    expect_identical(.Random.seed, before, label = deparse(case[[1]]))
  }
})

# A valid call of each exported function, to be spoilt one argument at a
# time: every outcome must be a double vector or one of the refusals above,
# so that no native message, nor any other wording, reaches the user.
valid_calls <- list(
  rstable    = list(n = 3, alpha = 0.5),
  retstable  = list(V0 = c(1, 5), alpha = 0.5, h = 1, method = "auto"),
  rLog       = list(n = 3, p = 0.5, Ip = 0.5),
  rSibuya    = list(n = 3, alpha = 0.5),
  rF01Joe    = list(V0 = c(1, 5), alpha = 0.5, approx = 10),
  rF01Frank  = list(V0 = c(1, 5), theta0 = 1, theta1 = 2, rej = 1, approx = 10),
  sinc       = list(x = 1),
  zolotarevA = list(x = 1, alpha = 0.5, I_alpha = 0.5),
  polyEval   = list(coef = c(1, 2), x = 1)
)
spoilers <- list(NULL, NA, NaN, Inf, -Inf, -1, 0, 1e-300, 2.5, 1e300, "a",
                 TRUE, list(1), 1i, numeric(0), c(1, 2))

# The message of a refusal in the table, with the element and value that
# some messages quote replaced by a placeholder.
message_kind <- function(msg) sub("\\(element [0-9]+ [^)]*\\)$", "(element ...)", msg)

test_that("any argument value gives a result or one of the refusals above", {
  known <- unique(vapply(bad_calls, function(case) message_kind(case[[2]]), ""))
  for (fn in names(valid_calls)) {
    args <- valid_calls[[fn]]
    for (arg in names(args)) {
      # the argument left out, then replaced by each odd value
      variants <- c(list(args[setdiff(names(args), arg)]),
                    lapply(spoilers, function(v) { a <- args; a[arg] <- list(v); a }))
      for (a in variants) {
        cl <- as.call(c(as.name(fn), a))
        res <- tryCatch(eval(cl), error = function(e) e)
        lab <- deparse(cl)
        if (inherits(res, "error")) {
          expect_true(message_kind(conditionMessage(res)) %in% known,
                      label = paste(lab, "->", conditionMessage(res)))
          expect_identical(conditionCall(res), cl, label = lab)
        } else {
          expect_type(res, "double")
        }
      }
    }
  }
})

test_that("the checks in R refuse exactly what the native routines refuse", {
  # I_alpha against 1 - alpha: the same test in the same arithmetic
  for (d in c(-2e-12, -1e-12, -5e-13, 0, 5e-13, 1e-12, 2e-12)) {
    r_err <- error_message(zolotarevA(1, 0.3, I_alpha = 0.7 + d))
    native_err <- error_message(vcall("A__c", 1, 0.3, 0.7 + d))
    expect_identical(is.null(r_err), is.null(native_err), label = format(d))
  }
  # V0 beyond the int range only where the logarithmic sum is used: with p0
  # and p1 rounded to 1 the Joe rejection accepts its first proposal
  expect_identical(with_seed(2, rF01Frank(2^31, 40, 50)),
                   with_seed(2, vcall("rF01Frank_vec_c", 2^31, 40, 50, 1, 10000L)))
  expect_false(is.null(error_message(
    vcall("rF01Frank_vec_c", 2^31, 40, 50, Inf, 10000L))))
  # the summand count of SR
  expect_false(is.null(error_message(
    vcall("retstable_c", 2147483647.5, 1, 0.5, "SR"))))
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
  list(quote(rF01Joe(c(0, 1, 3, 50, 2e4), 0.4)),
       quote(vcall("rF01Joe_vec_c", c(0, 1, 3, 50, 2e4), 0.4, 10000))),
  list(quote(rF01Joe(1:6, 0.4, approx = 3)), quote(vcall("rF01Joe_vec_c", as.double(1:6), 0.4, 3))),
  list(quote(rF01Joe(numeric(0), 0.4)), quote(vcall("rF01Joe_vec_c", numeric(0), 0.4, 10000))),
  list(quote(rF01Frank(c(0, 1, 2, 10, 40), 0.5, 2)),
       quote(vcall("rF01Frank_vec_c", c(0, 1, 2, 10, 40), 0.5, 2, 1, 10000L))),
  list(quote(rF01Frank(c(1, 2, 10), 3, 5, rej = Inf)),
       quote(vcall("rF01Frank_vec_c", c(1, 2, 10), 3, 5, Inf, 10000L))),
  list(quote(rF01Frank(c(1, 2, 10), 3, 5, rej = -Inf, approx = 4)),
       quote(vcall("rF01Frank_vec_c", c(1, 2, 10), 3, 5, -Inf, 4L))),
  list(quote(rF01Frank(1:4, 2, 2)), quote(vcall("rF01Frank_vec_c", as.double(1:4), 2, 2, 1, 10000L))),
  # a vector n of length > 1 stands for its length, as in runif()
  list(quote(rstable(c(5, 6, 7), 0.6)), quote(vcall("rstable_c", 3L, 0.6))),
  list(quote(rSibuya(c(NA, NA), 0.35)), quote(vcall("rSibuya_vec_c", 2L, 0.35))),
  list(quote(rLog(matrix(0, 2, 2), 1, Ip = 0.01)), quote(vcall("rLog_vec_c", 4L, 1, 0.01))),
  # NA as a logical counts as a numeric NA
  list(quote(sinc(NA)), quote(vcall("sinc_c", NA_real_))),
  list(quote(sinc(c(a = NA, b = NA))), quote(vcall("sinc_c", c(a = NA_real_, b = NA_real_)))),
  list(quote(zolotarevA(NA, 0.4)), quote(vcall("A__c", NA_real_, 0.4, 0.6))),
  list(quote(polyEval(NA, c(x = NA))), quote(vcall("polyn_eval", NA_real_, c(x = NA_real_)))),
  # the method is matched ignoring case
  list(quote(retstable(c(1, 7), 0.4, 1.5, "sr")), quote(vcall("retstable_c", c(1, 7), 1.5, 0.4, "SR"))),
  list(quote(retstable(c(1, 7), 0.4, 1.5, "dR")), quote(vcall("retstable_c", c(1, 7), 1.5, 0.4, "DR"))),
  list(quote(retstable(c(1, 7), 0.4, 1.5, "AUTO")), quote(retstable(c(1, 7), 0.4, 1.5)))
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
