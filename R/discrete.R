## Logarithmic and Sibuya variates (whole numbers held in doubles).

rLog <- function(n, p, Ip = 1 - p) {
  n <- check_n(n)
  p <- check_number(p, "p", 0, 1, lower_open = TRUE)
  ## p = 1 is allowed for a p that rounds to 1, but then the default
  ## 1 - p is 0: the complement must come from the user
  if (missing(Ip) && p == 1)
    check_fail("'Ip' must be given when p = 1: pass Ip = 1 - p accurately, in (0, 1)",
               sys.call())
  Ip <- check_number(Ip, "Ip", 0, 1, lower_open = TRUE, upper_open = TRUE)
  .Call("rLog_vec_c", n, p, Ip, PACKAGE = "velmora")
}

rSibuya <- function(n, alpha) {
  n <- check_n(n)
  alpha <- check_number(alpha, "alpha", 0, 1, lower_open = TRUE)
  .Call("rSibuya_vec_c", n, alpha, PACKAGE = "velmora")
}
