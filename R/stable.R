## Positive stable variates.

## Normalised positive stable variates.  The normalising factor
## cos(pi * alpha / 2)^(-1 / alpha) grows without bound as alpha tends to 1,
## where the normalised law no longer exists, so alpha = 1 is refused here.
rstable <- function(n, alpha) {
  n <- check_n(n)
  alpha <- check_number(alpha, "alpha", 0, 1, lower_open = TRUE,
                        upper_open = TRUE)
  .Call("rstable_c", n, alpha, PACKAGE = "velmora")
}
