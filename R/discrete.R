## Logarithmic and Sibuya variates (whole numbers held in doubles).

rLog <- function(n, p, Ip = 1 - p) {
  n <- check_count(n)
  p <- check_number(p, "p", 0, 1, lower_open = TRUE)
  Ip <- check_number(Ip, "Ip", 0, 1, lower_open = TRUE, upper_open = TRUE)
  .Call("rLog_vec_c", n, p, Ip, PACKAGE = "velmora")
}

rSibuya <- function(n, alpha) {
  n <- check_count(n)
  alpha <- check_number(alpha, "alpha", 0, 1, lower_open = TRUE)
  .Call("rSibuya_vec_c", n, alpha, PACKAGE = "velmora")
}
