## Inner-distribution (F01) variates of the Joe and Frank families.
##
## approx: outer values V0 above it are drawn by the stable approximation
## V0^(1/alpha) * S, the limit law of a sum of V0 Sibuya variates, and the
## others exactly as such a sum.  The error of the approximation falls like
## 1/V0, while the exact sum costs V0 uniforms; 10000 keeps both small.
##
## rej: both Frank methods are exact, so rej only decides speed.  The
## quantity theta0 * V0 * p0^(V0 - 1) it is compared with is about the ratio
## of the expected cost of the logarithmic sum to that of the Joe rejection,
## so 1 is the break-even point.

## V0: both inner laws are defined for whole numbers V0 (the outer Sibuya
## and logarithmic variates are whole); 0 gives 0.

rF01Joe <- function(V0, alpha, approx = 10000) {
  V0 <- check_V0(V0, whole = TRUE)
  alpha <- check_number(alpha, "alpha", 0, 1, lower_open = TRUE)
  approx <- check_whole(approx, "approx", 0)
  .Call("rF01Joe_vec_c", V0, alpha, approx, PACKAGE = "velmora")
}

## The logarithmic sum method counts its terms in an int.
rF01Frank_max_terms <- 2147483647

## The most trials on average that the Joe rejection may take for one
## element.  A trial costs at least about 50 ns and V0 Sibuya variates, so
## 1e8 trials are seconds for a single element and hours for a thousand,
## where the logarithmic sum takes V0 theta0 / p0 trials.
rF01Frank_max_trials <- 1e8

rF01Frank <- function(V0, theta0, theta1, rej = 1, approx = 10000) {
  call <- sys.call()
  V0 <- check_V0(V0, whole = TRUE, call = call)
  theta0 <- check_number(theta0, "theta0", 0, lower_open = TRUE, call = call)
  theta1 <- check_number(theta1, "theta1", theta0,
                         what = "in [theta0, Inf)", call = call)
  rej <- check_number(rej, "rej", what = "in [-Inf, Inf]", finite = FALSE,
                      call = call)
  ## the logarithmic sum method draws logarithmic variates with
  ## Ip = exp(-theta1), which must lie in (0, 1): it underflows to 0 beyond
  ## about 745 and rounds to 1 below about 5.6e-17; only rej = -Inf keeps
  ## every element off that method
  if (rej > -Inf) {
    if (!(exp(-theta1) > 0))
      check_fail(paste("'theta1' must be at most about 745, so that",
                       "exp(-theta1) > 0, unless rej = -Inf"), call)
    if (!(exp(-theta1) < 1))
      check_fail(paste("'theta1' must be at least about 5.6e-17, so that",
                       "exp(-theta1) < 1, unless rej = -Inf"), call)
  }
  approx <- as.integer(check_whole(approx, "approx", 0, call = call))
  ## an element goes to the logarithmic sum unless
  ## theta0 * V0 * p0^(V0 - 1) > rej, computed as the native routine does;
  ## there V0 is the number of terms
  big <- which(V0 > rF01Frank_max_terms)
  if (length(big)) {
    Q <- (theta0 * V0[big]) * (-expm1(-theta0))^(V0[big] - 1)
    logsum <- big[is.na(Q > rej) | !(Q > rej)]
    if (length(logsum))
      check_fail(sprintf(paste("'V0' must be at most %s where the logarithmic",
                               "sum method is used (element %d is %s)"),
                         format(rF01Frank_max_terms), logsum[1L],
                         format(V0[logsum[1L]])), call)
  }
  ## the Joe rejection accepts with probability E p1^J = p0^V0, so it
  ## takes 1 / p0^V0 trials on average: refused where that exceeds
  ## rF01Frank_max_trials
  lp0 <- log1p(-exp(-theta0))
  joe <- which(V0 >= 1 & (theta0 * V0) * (-expm1(-theta0))^(V0 - 1) > rej)
  slow <- joe[-V0[joe] * lp0 > log(rF01Frank_max_trials)]
  if (length(slow)) {
    i <- slow[which.max(V0[slow])]
    Q <- max((theta0 * V0[slow]) * (-expm1(-theta0))^(V0[slow] - 1))
    lg <- -V0[i] * lp0 / log(10)
    check_fail(sprintf(paste("'rej' must be at least %s here, so that no element",
                             "takes the Joe rejection with more than %s trials",
                             "on average (element %d, V0 = %s, would take",
                             "about 10^%s); rej = Inf takes the logarithmic",
                             "sum for every element"),
                       format(Q), format(rF01Frank_max_trials), i,
                       format(V0[i]), format(round(lg))), call)
  }
  .Call("rF01Frank_vec_c", V0, theta0, theta1, rej, approx,
        PACKAGE = "velmora")
}
