## Sampling two-level nested Archimedean copulas.
##
## An outer copula with generator psi0 (parameter theta0) joins d0 root
## variables and K child copulas with generators psi1[k] (parameters
## theta1[k] >= theta0, dimensions d[k]).  Construction (Marshall-Olkin,
## McNeil 2008):
##
##   V0     ~ F0, the law whose Laplace-Stieltjes transform is psi0;
##   V01[k] | V0 ~ F01[k], the law with Laplace transform
##            exp(-V0 * psi0^{-1}(psi1[k](t)));
##   U      = psi0(E / V0) for a root variable, psi1[k](E / V01[k]) for a
##            variable of child k, with independent standard exponentials E.
##
## Per family (alpha = theta0 / theta1[k]):
##
##   Clayton  psi(t) = (1 + t)^(-1/theta)            F0 = Gamma(1/theta0, 1)
##            F01: tilted stable, LT exp(-V0 ((1 + t)^alpha - 1))
##   Gumbel   psi(t) = exp(-t^(1/theta))              F0 = stable, LT exp(-t^(1/theta0))
##            F01: V0^(1/alpha) S, S stable with LT exp(-t^alpha)
##   Frank    psi(t) = -log(1 - (1 - e^-theta) e^-t) / theta
##            F0 = logarithmic, p = 1 - e^-theta0;  F01: Frank inner law
##   Joe      psi(t) = 1 - (1 - e^-t)^(1/theta)       F0 = Sibuya(1/theta0)
##            F01: sum of V0 Sibuya(alpha) variates
##
## When theta1[k] == theta0 the inner law is the point mass at V0, which is
## used directly, without any draw.

## Thresholds handed to the native F01 samplers.  approx: above it the sum
## of V0 Sibuya variates (Joe, and the Joe proposals of Frank) is replaced
## by its stable limit V0^(1/alpha) S, which bounds the cost of a draw;
## rej: the Frank sampler takes Joe proposals with rejection when
## theta0 V0 p0^(V0 - 1) exceeds it and a sum of logarithmic variates
## otherwise.
nacopula_approx <- 10000L
nacopula_rej <- 1

## Error helpers with the function name in front, as R's stop() would.
nac_stop <- function(...) stop(paste0(...), call. = FALSE)

nac_is_number <- function(x)
    is.numeric(x) && length(x) == 1L && !is.na(x) && is.finite(x)

nac_is_whole <- function(x)
    is.numeric(x) && !anyNA(x) && all(is.finite(x)) && all(x == round(x))

## Range of theta per family: lower bound and whether it is attained.
nac_theta_range <- list(
    Clayton = list(lower = 0, closed = FALSE),
    Gumbel  = list(lower = 1, closed = TRUE),
    Frank   = list(lower = 0, closed = FALSE),
    Joe     = list(lower = 1, closed = TRUE))

nac_theta_ok <- function(theta, family) {
    r <- nac_theta_range[[family]]
    if (r$closed) theta >= r$lower else theta > r$lower
}

nac_theta_text <- function(family) {
    r <- nac_theta_range[[family]]
    paste(if (r$closed) ">=" else ">", r$lower)
}

## log(1 - exp(-t)) for t >= 0, accurate for small and for large t.
nac_log1mexp <- function(t)
    ifelse(t <= log(2), log(-expm1(-t)), log1p(-exp(-t)))

## Generators psi(t), evaluated to keep accuracy for small and large t.
nac_psi <- function(family, t, theta)
    switch(family,
           Clayton = exp(-log1p(t) / theta),
           Gumbel  = exp(-t^(1 / theta)),
           Frank   = -log1p(expm1(-theta) * exp(-t)) / theta,
           Joe     = -expm1(nac_log1mexp(t) / theta))

## n draws of V0.
nac_V0 <- function(family, n, theta0)
    switch(family,
           Clayton = rgamma(n, shape = 1 / theta0),
           Gumbel  = .Call("retstable_c", rep(1, n), 0, 1 / theta0, "DR",
                           PACKAGE = "velmora"),
           Frank   = .Call("rLog_vec_c", n, -expm1(-theta0), exp(-theta0),
                           PACKAGE = "velmora"),
           Joe     = .Call("rSibuya_vec_c", n, 1 / theta0,
                           PACKAGE = "velmora"))

## One draw of V01 for each element of V0.
nac_V01 <- function(family, V0, theta0, theta1) {
    if (theta1 == theta0)
        return(V0)
    alpha <- theta0 / theta1
    switch(family,
           Clayton = .Call("retstable_c", V0, 1, alpha, "DR",
                           PACKAGE = "velmora"),
           Gumbel  = .Call("retstable_c", V0, 0, alpha, "DR",
                           PACKAGE = "velmora"),
           Frank   = .Call("rF01Frank_vec_c", V0, theta0, theta1,
                           nacopula_rej, nacopula_approx,
                           PACKAGE = "velmora"),
           Joe     = .Call("rF01Joe_vec_c", V0, alpha, nacopula_approx,
                           PACKAGE = "velmora"))
}

rnacopula <- function(n, family = c("Clayton", "Gumbel", "Frank", "Joe"),
                      theta0, theta1, d, d0 = 0)
{
    family <- match.arg(family)
    if (missing(n) || !(nac_is_whole(n) && length(n) == 1L && n >= 0 &&
                        n <= .Machine$integer.max))
        nac_stop("rnacopula(): 'n' must be a non-negative whole number")
    if (missing(theta0) || !nac_is_number(theta0) ||
        !nac_theta_ok(theta0, family))
        nac_stop("rnacopula(): 'theta0' must be a single number ",
                 nac_theta_text(family), " for the ", family, " family")
    if (missing(theta1) || !is.numeric(theta1) || length(theta1) == 0L ||
        anyNA(theta1) || !all(is.finite(theta1)))
        nac_stop("rnacopula(): 'theta1' must be a non-empty vector of ",
                 "finite numbers")
    if (family == "Frank" && !(exp(-max(theta1)) > 0))
        nac_stop("rnacopula(): 'theta0' and 'theta1' must be at most about ",
                 "745 for the Frank family, so that exp(-theta) > 0")
    if (!all(theta1 >= theta0))
        nac_stop("rnacopula(): every 'theta1' must be >= 'theta0' ",
                 "(the children must be at least as dependent as the root)")
    if (missing(d) || length(d) == 0L || !nac_is_whole(d) || !all(d >= 1))
        nac_stop("rnacopula(): 'd' must be a non-empty vector of ",
                 "positive whole numbers")
    if (length(theta1) != length(d))
        nac_stop("rnacopula(): 'theta1' and 'd' must have the same length")
    if (!(nac_is_whole(d0) && length(d0) == 1L && d0 >= 0))
        nac_stop("rnacopula(): 'd0' must be a non-negative whole number")

    n <- as.integer(n)
    d <- as.integer(d)
    d0 <- as.integer(d0)
    K <- length(d)
    D <- d0 + sum(d)

    ## Draw order: the n values of V0; then, child by child, the n values
    ## of V01[k]; then n * D standard exponentials filling the result
    ## column by column.
    V0 <- nac_V0(family, n, theta0)
    V01 <- vector("list", K)
    for (k in seq_len(K))
        V01[[k]] <- nac_V01(family, V0, theta0, theta1[k])
    E <- matrix(rexp(n * D), nrow = n, ncol = D)

    U <- matrix(0, nrow = n, ncol = D)
    if (d0 > 0L) {
        j <- seq_len(d0)
        U[, j] <- nac_psi(family, E[, j, drop = FALSE] / V0, theta0)
    }
    start <- d0
    for (k in seq_len(K)) {
        j <- start + seq_len(d[k])
        U[, j] <- nac_psi(family, E[, j, drop = FALSE] / V01[[k]],
                          theta1[k])
        start <- start + d[k]
    }
    U
}
