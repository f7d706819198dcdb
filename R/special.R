## Special functions: sinc, Zolotarev's function and polynomial evaluation.
## Each checks its arguments and hands them to the native routine, which
## does the arithmetic.

sinc <- function(x) {
  check_numeric(x, "x")
  .Call("sinc_c", x, PACKAGE = "velmora")
}

zolotarevA <- function(x, alpha, I_alpha = 1 - alpha) {
  check_numeric(x, "x")
  alpha <- check_number(alpha, "alpha", 0, 1, lower_open = TRUE)
  I_alpha <- check_number(I_alpha, "I_alpha", 0, 1, upper_open = TRUE)
  .Call("A__c", x, alpha, I_alpha, PACKAGE = "velmora")
}

polyEval <- function(coef, x) {
  check_numeric(coef, "coef", null_ok = TRUE)
  check_numeric(x, "x", null_ok = TRUE)
  .Call("polyn_eval", coef, x, PACKAGE = "velmora")
}
