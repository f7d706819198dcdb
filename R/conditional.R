## Conditional distribution and quantile functions of nested Archimedean
## copulas: pnac(u, model, given = g) and qnac(p, model, given = g).
##
## Given the values g of the variables G, the distribution function of
## the variables F evaluated (the others, at 1, integrated out) is a ratio
## of mixed partial derivatives of C in the variables of G,
##
##   P(U_F <= u_F | U_G = g) = d^G C(u_F, g, 1..1) / d^G C(1..1, g, 1..1),
##
## the derivative of a distribution function in its conditioning
## variables (Rosenblatt 1952).  It is the copula of the margin of the
## variables G and F (margin.R) that is differentiated, so the variables
## neither given nor evaluated leave the tree first.  For one variable
## evaluated, the ratio is the last column of the Rosenblatt transform of
## the margin with G first (rosenblatt.R): its accuracy, including one
## minus the ratio where that is small (a reflected variable, or the upper
## tail), from the integral of the conditional density.  For several, the
## two derivatives are those of density.R, and the events of reflected
## variables (and the upper tail) are sums of such ratios by inclusion and
## exclusion, as in pnac(): their absolute error is about 2^k 1e-16 for k
## upper events.  The conditional quantile of one variable given G is the
## inverse of its conditional distribution function, the inverse
## Rosenblatt transform of that margin in its last column.
##
## References:
##   M. Rosenblatt (1952), Remarks on a multivariate transformation, Ann.
##     Math. Statist. 23, 470-472.
##   M. Hofert, M. Maechler and A. J. McNeil (2012), Likelihood inference
##     for Archimedean copulas in high dimensions under known margins, J.
##     Multivariate Anal. 110, 133-150.

## The given values of pnac() and qnac() for the checked model: list(vars,
## values, one row or several) as rnac(given = ) takes them, with a free
## variable left over, and the variables not given.
nac_cond_given <- function(given, model, call) {
  d <- nac_dim(model)
  rows <- if (is.matrix(given) || is.data.frame(given)) nrow(given) else 1L
  gv <- nac_given(given, rows, d, call, model$names)
  gv$free <- setdiff(seq_len(d), gv$vars)
  if (!length(gv$free))
    check_fail(sprintf("'given' must leave a variable of the model free (it gives all %d)", d),
               call)
  gv
}

## The points u of pnac(given = ): values of the variables not given,
## a vector (one point) or the rows of a matrix, of all of them in order,
## or of those named by the names or numbers of its elements (columns).
## A vector of one variable (the only one not given, or named by one
## variable in every element) holds one value of each point.  Returns
## list(vars, u = the matrix).
nac_cond_points <- function(u, gv, names, call) {
  if (is.data.frame(u))
    u <- as.matrix(u)
  if (!(is.numeric(u) || (is.logical(u) && length(u) && all(is.na(u)))) ||
      (!is.null(dim(u)) && length(dim(u)) != 2L))
    check_fail("'u' must be a numeric vector or matrix", call)
  mat <- is.matrix(u)
  nm <- if (mat) colnames(u) else names(u)
  free <- gv$free
  v <- if (!is.null(nm)) nac_name_index(nm, names)
  one <- !mat && (if (is.null(nm)) length(free) == 1L
                  else !anyNA(v) && all(v == v[1L]) && v[1L] %in% free)
  if (one) {
    nm <- nm[1L]
    v <- v[1L]
  }
  U <- if (mat) u else matrix(u, if (one) length(u) else 1L)
  storage.mode(U) <- "double"
  vars <- if (!is.null(v) && !anyNA(v) && all(v %in% free) && !anyDuplicated(v))
    as.integer(v)
  else if (ncol(U) == length(free)) free
  else check_fail(sprintf(
    "'u' must have %d %s, one for each variable not given (%s), or be named by some of them",
    length(free), if (mat) "columns" else "values",
    nac_and(if (is.null(names)) free else names[free])), call)
  if (any(U < 0 | U > 1, na.rm = TRUE))
    check_fail("'u' must have values in [0, 1]", call)
  list(vars = vars, u = U)
}

## The rows of the given values and of the points, as many as the larger
## of the two, the other having one row or as many.
nac_cond_rows <- function(ng, nu, what, call) {
  if (ng != nu && min(ng, nu) != 1L)
    check_fail(sprintf("'%s' must have one row or as many rows as 'given' (%d)",
                       what, ng), call)
  n <- if (min(ng, nu) == 0L) 0L else max(ng, nu)
  list(n = n, g = rep_len(seq_len(ng), n), u = rep_len(seq_len(nu), n))
}

## pnac(u, model, given = ) for the checked model.
pnac_given <- function(u, model, given, lower.tail, log.p, call) {
  gv <- nac_cond_given(given, model, call)
  pts <- nac_cond_points(u, gv, model$names, call)
  r <- nac_cond_rows(nrow(gv$values), nrow(pts$u), "u", call)
  g <- length(gv$vars)
  k <- length(pts$vars)
  m <- nac_margin(model, c(gv$vars, pts$vars))
  x <- cbind(gv$values[r$g, , drop = FALSE], pts$u[r$u, , drop = FALSE],
             deparse.level = 0L)
  na <- rowSums(is.na(x)) > 0
  x[na, ] <- 0.5
  lp <- if (k == 1L) ros_cdf_last(x, ros_plan(m, seq_len(g + 1L)), lower.tail)
        else nac_cond_events(x, m, g, lower.tail, call)
  lp[na] <- NA_real_
  if (log.p) lp else exp(lp)
}

## The log of the conditional distribution function of the last column
## of the n x d matrix x (columns in the order of the plan) given the
## others, or with 'lower' FALSE of its upper tail: the last column of the
## Rosenblatt transform, where the event is one on the unreflected
## variable below its value; one minus it otherwise, from the integral of
## the conditional density where that is below ros_drop_below.  Values at
## 0 and 1 of the last column are the ends.
ros_cdf_last <- function(x, plan, lower) {
  n <- nrow(x)
  d <- plan$d
  out <- numeric(n)
  if (!n)
    return(out)
  xd <- x[, d]
  end <- which(xd == 0 | xd == 1)
  x[end, d] <- 0.5
  ## one minus the transform: a reflected variable's lower tail, or an
  ## unreflected one's upper tail
  comp <- xor(plan$refl[d], !lower)
  size <- ros_block_rows(plan)
  for (b0 in seq(1L, n, by = size)) {
    b <- b0:min(n, b0 + size - 1L)
    nb <- length(b)
    L <- matrix(0, nb, d)
    for (k in seq_len(d)) L[, k] <- ros_logphi(plan, x[b, k], k)
    st <- ros_state(plan, L)
    fx <- ros_fixed(st, d)
    rows <- seq_len(nb)
    h <- ros_path(st, fx, c(rep(-Inf, nb), L[, d]), c(rows, rows))$h
    den <- h[rows]
    lc <- pmin(h[nb + rows] - den, 0)
    if (comp) {
      lc <- log(-expm1(lc))
      q <- which(!(lc >= log(ros_drop_below)))
      if (length(q))
        lc[q] <- pmin(ros_log_drop(st, fx, L[q, d], q) - den[q], 0)
    }
    out[b] <- lc
  }
  out[end] <- log(as.double(if (lower) xd[end] == 1 else xd[end] == 0))
  out
}

## The log conditional probability of the events of the last k = ncol(x)
## - g columns of x (below their values; above for reflected variables
## and with 'lower' FALSE) given the first g, for the margin m: the
## derivatives d^G of C of density.R, by inclusion and exclusion over the
## upper events as in pnac_events(), each term over the derivative with
## the evaluated variables at 1.
nac_cond_events <- function(x, m, g, lower, call) {
  d <- ncol(x)
  refl <- nac_reflected(m, d)
  diff <- seq_len(d) <= g
  ev <- !diff
  H <- which(ev & xor(refl, !lower))
  if (length(H) > nac_events_max)
    check_fail(sprintf(paste("'lower.tail' must be %s here: with %d variables",
                             "whose event is an upper one the probability would",
                             "be a sum of 2^%d terms; at most %d are taken"),
                       if (lower) "FALSE" else "TRUE", length(H), length(H),
                       nac_events_max), call)
  one <- ifelse(refl, 0, 1)               # the value of a variable at 1
  top <- x
  top[, ev] <- rep(one[ev], each = nrow(x))
  den <- nac_dlog(top, m, diff, refl)
  pos <- neg <- numeric(nrow(x))
  for (s in seq_len(2^length(H)) - 1L) {
    inS <- bitwAnd(s, 2^(seq_along(H) - 1L)) > 0
    y <- x
    y[, H[!inS]] <- rep(one[H[!inS]], each = nrow(x))
    t <- exp(nac_dlog(y, m, diff, refl) - den)
    if (sum(inS) %% 2L) neg <- neg + t else pos <- pos + t
  }
  log(pmin(pmax(pos - neg, 0), 1))
}

qnac <- function(p, model, given) {
  call <- sys.call()
  model <- check_named_model(model, call = call)
  check_given(p, "p", call)
  check_given(given, "given", call)
  if (!(is.numeric(p) || (is.logical(p) && length(p) && all(is.na(p)))) ||
      !is.null(dim(p)) && !(is.matrix(p) && ncol(p) == 1L))
    check_fail("'p' must be a numeric vector", call)
  p <- as.double(p)
  if (any(p < 0 | p > 1, na.rm = TRUE))
    check_fail("'p' must have values in [0, 1]", call)
  gv <- nac_cond_given(given, model, call)
  r <- nac_cond_rows(nrow(gv$values), length(p), "p", call)
  g <- length(gv$vars)
  p <- p[r$u]
  G <- gv$values[r$g, , drop = FALSE]
  inner <- which(p > 0 & p < 1)
  out <- vapply(gv$free, function(j) {
    x <- p
    if (length(inner)) {
      plan <- ros_plan(nac_margin(model, c(gv$vars, j)), seq_len(g + 1L))
      x[inner] <- ros_inverse(cbind(G[inner, , drop = FALSE], p[inner],
                                    deparse.level = 0L), plan, g)[, g + 1L]
    }
    x
  }, numeric(r$n))
  if (length(gv$free) == 1L)
    return(as.vector(out))
  out <- matrix(out, r$n)
  colnames(out) <- if (is.null(model$names)) gv$free else model$names[gv$free]
  out
}
