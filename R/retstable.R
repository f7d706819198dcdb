## Exponentially tilted positive stable variates, with the choice between
## the sum of rejections ("SR") and double rejection ("DR").

## The value of V0 * h^alpha below which "auto" takes SR.  SR sums about
## V0 * h^alpha stable variates, so its time grows in proportion to it;
## DR's time stays bounded.  bench/run measures both and reports where
## they cross (bench/RESULTS.md).
retstable_crossover <- 2.5

## SR counts its summands, round(V0 * h^alpha), in an int, so it takes
## V0 * h^alpha below 2^31 - 1/2 only (round() rounds halves away from 0).
retstable_SR_limit <- 2147483647.5

retstable <- function(V0, alpha, h = 1, method = c("auto", "DR", "SR")) {
  call <- sys.call()
  V0 <- check_V0(V0, call = call)
  alpha <- check_number(alpha, "alpha", lower = 0, upper = 1,
                        lower_open = TRUE, call = call)
  ## DR works with 1/alpha; refuse an alpha whose reciprocal overflows for
  ## both methods alike
  if (!is.finite(1 / alpha))
    check_fail("'alpha' must be a single number in (0, 1] with a finite reciprocal",
               call)
  h <- check_number(h, "h", lower = 0, upper = Inf, call = call)
  method <- if (missing(method)) "auto" else
    check_choice(method, "method", c("auto", "DR", "SR"), call = call)

  ## every element's V0 * h^alpha must be finite: "DR" refuses an infinite
  ## one and "SR" one beyond the int range, and for "auto" such a refusal
  ## could come after the "SR" elements had been drawn
  V0h <- h^alpha * V0
  bad <- which(!is.finite(V0h))
  if (length(bad))
    check_fail(sprintf("'V0' must be small enough that V0 * h^alpha is finite (element %d is %s)",
                       bad[1L], format(V0[bad[1L]])), call)
  if (method == "SR") {
    bad <- which(V0h >= retstable_SR_limit)
    if (length(bad))
      check_fail(sprintf(paste("'method' must be \"DR\" or \"auto\" for",
                               "V0 * h^alpha this large: \"SR\" takes at most",
                               "%s summands (element %d gives %s)"),
                         format(.Machine$integer.max), bad[1L],
                         format(V0h[bad[1L]])), call)
  }

  ## "auto": SR for the elements below the crossover, then DR for the
  ## others, each in index order in one call; a single call when all
  ## elements fall on one side (an empty V0 goes to SR).
  if (method == "auto") {
    sr <- V0h < retstable_crossover
    if (all(sr)) method <- "SR" else if (!any(sr)) method <- "DR"
  }
  if (method != "auto")
    return(.Call("retstable_c", V0, h, alpha, method, PACKAGE = "velmora"))
  out <- numeric(length(V0))
  out[sr] <- .Call("retstable_c", V0[sr], h, alpha, "SR", PACKAGE = "velmora")
  out[!sr] <- .Call("retstable_c", V0[!sr], h, alpha, "DR", PACKAGE = "velmora")
  out
}
