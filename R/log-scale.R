## Elementary functions in stable forms, for the generators of the
## families (R/family-*.R) and the sums of the copula layer.
##
## Strong dependence puts the generators where plain formulas fail: V can
## lie far outside the double range, 1 - e^-theta rounds to 1, and
## psi^{-1}(u) can be 1e-78 for a moderate u.  So the functions below take
## or return logarithms (lt = log t) wherever t can under- or overflow, and
## each is evaluated in a form that keeps its relative accuracy over the
## whole range of its argument.
##
## Reference:
##   M. Maechler (2012), Accurately computing log(1 - exp(-|a|)), vignette
##     of the R package Rmpfr.

## log(1 + e^x), for any x.
log1pexp <- function(x) {
  r <- log1p(exp(x))
  big <- which(x > 36)
  r[big] <- x[big] + exp(-x[big])
  r
}

## f(x) where 'first' is TRUE and g(x) where it is FALSE, each form
## evaluated only on its own elements; where 'first' is NA (x NA or NaN)
## the element keeps x's value, which either form would give too.
by_cases <- function(x, first, f, g) {
  i <- which(first)
  if (!length(i))
    return(g(x))
  if (length(i) == length(x))
    return(f(x))
  r <- x
  r[i] <- f(x[i])
  i <- which(!first)
  r[i] <- g(x[i])
  r
}

## log(1 - e^-x), for x >= 0 (Maechler's switch at log 2): the first form
## on the whole vector, then the second on the elements above log 2.
log1mexp <- function(x) {
  r <- log(-expm1(-x))
  big <- which(x > log(2))
  r[big] <- log1p(-exp(-x[big]))
  r
}

## log(1 - e^-t) from lt = log t: as log1mexp(exp(lt)), but also where t
## underflows, since log(1 - e^-t) = lt - t/2 + O(t^2) for small t.
log1mexp_lt <- function(lt)
  by_cases(lt, lt < -37, function(lt) lt - exp(lt) / 2,
           function(lt) log1mexp(exp(lt)))

## log(e^x - 1), for x >= 0.
logexpm1 <- function(x) {
  r <- log(expm1(x))
  big <- which(x > 36)
  r[big] <- x[big] + log1p(-exp(-x[big]))
  r
}

## log(e^t - 1) from lt = log t, also where t underflows, since
## log(e^t - 1) = lt + t/2 + O(t^2) for small t.
logexpm1_lt <- function(lt) {
  r <- logexpm1(exp(lt))
  tiny <- which(lt < -37)
  r[tiny] <- lt[tiny] + exp(lt[tiny]) / 2
  r
}

## log(log1p(exp(lz))): log of log(1 + z) from lz = log z, for any lz.
loglog1pexp <- function(lz) {
  r <- log(log1pexp(lz))
  tiny <- which(lz < -37)
  r[tiny] <- lz[tiny] - exp(lz[tiny]) / 2
  r
}

## log(-log(1 - e^y)) for y <= 0: log of -log(1 - e^y), accurate both
## where e^y is near 1 and where it underflows.
logmlog1mexp <- function(y) {
  r <- log(-log1mexp(-y))
  tiny <- which(y < -37)
  r[tiny] <- y[tiny] + exp(y[tiny]) / 2
  r
}

