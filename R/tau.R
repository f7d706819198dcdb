## Kendall's tau and the tail-dependence coefficients of the one-level
## Archimedean copulas, and the parameter for a given tau, through the
## family objects (R/family-*.R hold each family's formulas).
##
## For a generator psi with inverse phi, Kendall's tau is
## 1 + 4 int_0^1 phi(t) / phi'(t) dt (Nelsen 2006, Sect. 5.1.1).  Each
## family evaluates it in a form that keeps its relative accuracy where tau
## is near 0, which the plain formulas lose by cancellation.  The inverse is
## closed for some families and found by bisection (tau_invert() below) for
## the others, on a scale of theta that resolves both ends of its range.
##
## The tail-dependence coefficients are lim_{u -> 0} C(u, u) / u (lower) and
## lim_{u -> 1} (1 - 2u + C(u, u)) / (1 - u) (upper).
##
## The ranges of theta are those on which psi is a Laplace transform (the
## family's range), except that theta = lower is accepted also where the
## range is open there: the independence limit of a family whose range is
## open at its lower end.
##
## References:
##   R. B. Nelsen (2006), An Introduction to Copulas, 2nd ed., Springer.

theta2tau <- function(family, theta) {
  call <- sys.call()
  fam <- nac_family_get(check_family(family, call = call))
  check_given(theta, "theta", call)
  if (nac_npar(fam) > 1L)
    return(tau_map_rows(tau_check_pars(theta, fam, call), fam$tau, theta))
  th <- tau_check_theta(theta, fam, call)
  tau_map(th, fam$tau, theta)
}

tau2theta <- function(family, tau) {
  call <- sys.call()
  fam <- nac_family_get(check_family(family, call = call))
  check_given(tau, "tau", call)
  if (nac_npar(fam) > 1L)
    check_fail(sprintf("'family' must be a one-parameter family: Kendall's tau does not determine the %d parameters of the %s family",
                       nac_npar(fam), fam$name), call)
  top <- tau_model_max(fam)
  t <- if (is.null(top))
    tau_check_values(tau, "tau", fam$name, 0, fam$tau_max, upper_open = TRUE,
                     text = sprintf("[0, %s)", fam$tau_max_text), call = call)
  else
    tau_check_values(tau, "tau", fam$name, 0, top, upper_open = FALSE,
                     text = sprintf("[0, %s]",
                                    format(floor(top * 1e15) / 1e15, digits = 15)),
                     call = call)
  ## the bisection ends within rounding of model_upper at the top
  tau_map(t, function(v) pmin(fam$iTau(v), fam$range$model_upper), tau)
}

## The largest tau of a model of the family, where it lies below tau_max
## (tau at model_upper, e.g. for a family whose models stop short of the
## end of its range at a tau that a double tells from tau_max); NULL where
## models reach every tau below tau_max.
tau_model_max <- function(fam) {
  r <- fam$range
  if (!(r$model_upper < r$upper))
    return(NULL)
  top <- fam$tau(r$model_upper)
  if (top < fam$tau_max) top else NULL
}

tailDependence <- function(family, theta) {
  call <- sys.call()
  fam <- nac_family_get(check_family(family, call = call))
  check_given(theta, "theta", call)
  if (nac_npar(fam) > 1L) {
    th <- tau_check_pars(theta, fam, call)
    out <- as.data.frame(th)
    out$lower <- tau_map_rows(th, fam$tail_lower, NULL)
    out$upper <- tau_map_rows(th, fam$tail_upper, NULL)
    return(out)
  }
  th <- tau_check_theta(theta, fam, call)
  data.frame(theta = th, lower = fam$tail_lower(th),
             upper = fam$tail_upper(th))
}

## ---------------------------------------------------------------------
## Arguments.

## x as a double vector without attributes, after checking that it is
## numeric (or only NA) and that each value other than NA and NaN lies in
## [lower, upper], or [lower, upper) when 'upper_open'.  'text' is that
## interval in the message.
tau_check_values <- function(x, name, family, lower, upper, upper_open,
                             text, call) {
  ok <- is.numeric(x) || (is.logical(x) && all(is.na(x)))
  if (ok) {
    v <- as.double(x)
    y <- v[!is.na(v)]
    ok <- all(y >= lower & (if (upper_open) y < upper else y <= upper))
  }
  if (!ok)
    check_fail(sprintf("'%s' must be a numeric vector with values in %s for the %s family",
                       name, text, family), call)
  v
}

## theta checked against the family's range with its lower bound included.
tau_check_theta <- function(theta, fam, call) {
  r <- fam$range
  tau_check_values(theta, "theta", fam$name, r$lower, r$upper,
                   upper_open = !r$upper_closed,
                   text = format_interval(r$lower, r$upper, FALSE,
                                          !r$upper_closed),
                   call = call)
}

## The parameters of a family of several, checked as tau_check_theta()
## checks theta, each against its range with its lower bound included: a
## vector of one value per parameter, or a matrix with a column per
## parameter (NA and NaN allowed).  Returns the matrix of doubles, a row
## per parameter vector, the columns named by the parameters.
tau_check_pars <- function(theta, fam, call) {
  p <- nac_npar(fam)
  ok <- (is.numeric(theta) || (is.logical(theta) && all(is.na(theta)))) &&
    (if (is.matrix(theta)) ncol(theta) == p
     else is.null(dim(theta)) && length(theta) == p)
  if (ok) {
    th <- matrix(as.double(theta), ncol = p,
                 dimnames = list(if (is.matrix(theta)) rownames(theta),
                                 fam$par_names))
    for (j in seq_len(p)) {
      r <- fam$ranges[[j]]
      y <- th[!is.na(th[, j]), j]
      ok <- ok && all(y >= r$lower &
                        (if (r$upper_closed) y <= r$upper else y < r$upper))
    }
  }
  if (!ok) {
    iv <- vapply(fam$ranges, function(r)
      format_interval(r$lower, r$upper, FALSE, !r$upper_closed), "")
    check_fail(sprintf("'theta' must be a numeric vector c(%s) or a matrix of %d columns, with %s, for the %s family",
                       paste(fam$par_names, collapse = ", "), p,
                       paste(fam$par_names, "in", iv, collapse = " and "),
                       fam$name), call)
  }
  th
}

## f applied to the rows of the parameter matrix th without NA or NaN; a
## row with an NA gives NA, one with NaN (and no NA) NaN.  The names of
## the result are the matrix's row names where x (the argument th was
## checked from) is a matrix.
tau_map_rows <- function(th, f, x) {
  out <- rep(NA_real_, nrow(th))
  ok <- which(rowSums(is.na(th)) == 0)
  if (length(ok))
    out[ok] <- f(th[ok, , drop = FALSE])
  out[rowSums(is.nan(th)) > 0 & rowSums(is.na(th) & !is.nan(th)) == 0] <- NaN
  if (is.matrix(x) && !is.null(rownames(x)))
    names(out) <- rownames(x)
  out
}

## f applied to the values of v other than NA and NaN, which stay in
## place, with the names, dim and dimnames of x (the argument v was checked
## from), as base R's arithmetic functions keep them.
tau_map <- function(v, f, x) {
  ok <- which(!is.na(v))
  v[ok] <- f(v[ok])
  a <- attributes(x)
  attributes(v) <- a[intersect(names(a), c("dim", "dimnames", "names"))]
  v
}

## ---------------------------------------------------------------------
## theta from tau.

## theta for the values of tau (without NA, in [0, tau_max)): 'lower' for
## tau = 0, the lower end of theta's range, and invert(u) for the distinct
## positive values u, each solved for once.
tau_solve <- function(tau, lower, invert) {
  theta <- rep(lower, length(tau))
  pos <- which(tau > 0)
  u <- unique(tau[pos])
  theta[pos] <- invert(u)[match(tau[pos], u)]
  theta
}

## x with f(x, FALSE) = u for u > 0, where f is a family's tau as a
## function of x, increasing, and f(x, TRUE) its complement 1 - tau,
## starting from the ends lo and hi (vectors along u).  hi must lie above
## the solution; lo is divided by 16 while it lies above it.  The ends
## close in on the solution until they are neighbouring doubles, so that
## x, or its distance from the ends of its range, comes out to the
## accuracy of tau itself: while they lie more than 1 apart on the scale
## to(x) (with its inverse from()) by bisection on that scale, afterwards
## by regula falsi on x with the Illinois rule (the value kept at an end
## that stays twice in a row is halved; Dahlquist and Bjorck 1974,
## Sect. 6.2), which converges superlinearly from both sides, with a
## bisection wherever a step would not lie inside the ends or two steps
## have not halved their distance.  Where u > 1/2, 1 - tau is compared
## with 1 - u (which is exact there), so that x keeps its accuracy as tau
## approaches 1.
tau_invert <- function(u, f, to, from, lo, hi) {
  ## the signed distance of tau at x from the target v, positive where x
  ## lies above the solution
  gap <- function(x, v) {
    big <- v > 0.5
    if (!any(big))
      return(f(x, FALSE) - v)
    r <- numeric(length(x))
    r[!big] <- f(x[!big], FALSE) - v[!big]
    r[big] <- (1 - v[big]) - f(x[big], TRUE)
    r
  }
  glo <- gap(lo, u)
  while (length(bad <- which(glo > 0))) {
    lo[bad] <- lo[bad] / 16
    glo[bad] <- gap(lo[bad], u[bad])
  }
  ghi <- gap(hi, u)
  kept <- integer(length(u))            # the end kept last: -1 lo, 1 hi
  ## the distances of the ends one and two steps before
  w1 <- w2 <- rep(Inf, length(u))
  act <- seq_along(u)
  for (iter in 1:200) {
    l <- lo[act]
    h <- hi[act]
    gl <- glo[act]
    gh <- ghi[act]
    mid <- (l + h) / 2
    wide <- to(h) - to(l) > 1
    mid[wide] <- from((to(l[wide]) + to(h[wide])) / 2)
    x <- l - gl * ((h - l) / (gh - gl))
    bis <- wide | !(x > l & x < h) | h - l > 0.5 * w2[act]
    w2[act] <- w1[act]
    w1[act] <- h - l
    x[bis] <- mid[bis]
    inside <- x > l & x < h
    act <- act[inside]
    if (!length(act)) break
    x <- x[inside]
    gx <- gap(x, u[act])
    up <- !is.na(gx) & gx > 0
    k <- kept[act]
    ## Illinois: the end that stays has its value halved where it stayed
    ## the step before too
    halve_lo <- up & k == -1L
    halve_hi <- !up & k == 1L
    glo[act[halve_lo]] <- glo[act[halve_lo]] / 2
    ghi[act[halve_hi]] <- ghi[act[halve_hi]] / 2
    hi[act[up]] <- x[up]
    ghi[act[up]] <- gx[up]
    lo[act[!up]] <- x[!up]
    glo[act[!up]] <- gx[!up]
    kept[act] <- ifelse(up, -1L, 1L)
  }
  (lo + hi) / 2
}
