## Exponentially tilted positive stable variates, with the choice between
## the sum of rejections ("SR") and double rejection ("DR").

## The value of V0 * h^alpha below which "auto" takes SR.  SR sums about
## V0 * h^alpha stable variates, so its time grows in proportion to it;
## DR's time stays bounded.  bench/run measures both and reports where
## they cross (bench/RESULTS.md).
retstable_crossover <- 2.5

## Stops unless every element of V0 (already checked to be a numeric
## vector without NA) is finite and >= 0.
check_V0_domain <- function(V0, call) {
  if (!all(is.finite(V0) & V0 >= 0))
    check_fail("'V0' must be a numeric vector of finite values >= 0", call)
  invisible(V0)
}

retstable <- function(V0, alpha, h = 1, method = c("auto", "DR", "SR")) {
  call <- sys.call()
  V0 <- check_V0(V0, call = call)
  check_V0_domain(V0, call)
  alpha <- check_number(alpha, "alpha", lower = 0, upper = 1,
                        lower_open = TRUE, call = call)
  h <- check_number(h, "h", lower = 0, upper = Inf, call = call)
  method <- tryCatch(match.arg(method), error = function(e)
    check_fail("'method' must be one of \"auto\", \"DR\", \"SR\"", call))

  ## every element's V0 * h^alpha must be finite: "DR" refuses an infinite
  ## one and "SR" one beyond the int range, and for "auto" such a refusal
  ## could come after the "SR" elements had been drawn
  V0h <- h^alpha * V0
  if (!all(is.finite(V0h)))
    check_fail("'V0 * h^alpha' must be finite for every element of 'V0'",
               call)

  ## "auto": SR for the elements below the crossover, then DR for the
  ## others, each in index order in one call; a single call when all
  ## elements fall on one side (an empty V0 goes to SR).  The .Call()s
  ## stand in this function's body, so that native errors name its call.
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
