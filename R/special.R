## Special functions: sinc, Zolotarev's function and polynomial evaluation.
## Each checks its arguments and hands them to the native routine, which
## does the arithmetic.

sinc <- function(x) {
  x <- check_numeric(x, "x")
  .Call("sinc_c", x, PACKAGE = "velmora")
}

## Tolerance on |alpha + I_alpha - 1|, the one the native routine applies.
zolotarevA_tol <- 1e-12

zolotarevA <- function(x, alpha, I_alpha = 1 - alpha) {
  x <- check_numeric(x, "x")
  alpha <- check_number(alpha, "alpha", 0, 1, lower_open = TRUE)
  I_alpha <- check_number(I_alpha, "I_alpha", 0, 1, upper_open = TRUE)
  ## the same arithmetic as the native check, so that it never refuses
  ## what passes here
  if (abs((alpha + I_alpha) - 1) > zolotarevA_tol)
    check_fail(sprintf("'I_alpha' must equal 1 - alpha to within %s",
                       format(zolotarevA_tol)), sys.call())
  .Call("A__c", x, alpha, I_alpha, PACKAGE = "velmora")
}

polyEval <- function(coef, x) {
  coef <- check_numeric(coef, "coef", null_ok = TRUE)
  x <- check_numeric(x, "x", null_ok = TRUE)
  .Call("polyn_eval", coef, x, PACKAGE = "velmora")
}
