## The copula's distribution function.  For a node with generator psi,
## own variables j and children k,
##
##   C(u) = psi(T),  T = sum_j psi^{-1}(u_j) + sum_k psi^{-1}(C_k(u)),
##
## and with T_k the child's own sum, psi^{-1}(C_k(u)) is the inner
## generator psi^{-1}(psi_k(T_k)).  Every T is carried as its logarithm and
## the inner generators are evaluated from it (the families' inner_log),
## so that the sums keep their value where psi^{-1}(u_j) is far below the
## double range (at strong dependence it can be 1e-350 for u_j = 1 - 1e-7)
## and a child's copula never has to be formed, and rounded to 1, on the
## way.

## log(sum(exp(x))) over the columns of the n x k matrix X and the vectors
## of the list xs, row by row, the terms summed in that order; -Inf for an
## empty sum, Inf where a term is Inf, NA where one is NA.  Its temporaries
## are vectors of length n, or of length k where rows are fewer than
## columns: a node with many variables takes no list of them.  The sum is
## formed relative to the largest term M; where M is infinite that gives
## NaN, and the sum is M itself there.  One term is its own sum.
lse_rows <- function(X, xs, n) {
  k <- ncol(X)
  if (!k && !length(xs))
    return(rep(-Inf, n))
  if (k + length(xs) == 1L)
    return(if (k) X[, 1L] else xs[[1L]])
  M <- rep(-Inf, n)
  if (k && k <= n) {
    for (j in seq_len(k)) M <- pmax(M, X[, j])
  } else if (k) {
    for (i in seq_len(n)) M[i] <- max(X[i, ])
  }
  for (x in xs) M <- pmax(M, x)
  s <- 0
  for (j in seq_len(k)) s <- s + exp(X[, j] - M)
  for (x in xs) s <- s + exp(x - M)
  out <- M + log(s)
  inf <- which(is.infinite(M))
  out[inf] <- M[inf]
  out
}

## log psi^{-1} of a node's variables 'vars' at the rows of u, as an
## n x length(vars) matrix: at u_j, or at 1 - u_j for the variables where
## 'comp' (a logical vector over all variables, or NULL for none) is TRUE,
## from u_j itself so that it keeps its accuracy where 1 - u_j rounds.
nac_psiInv_cols <- function(fam, u, vars, theta, comp = NULL) {
  n <- nrow(u)
  cv <- if (is.null(comp)) logical(length(vars)) else comp[vars]
  if (!any(cv))
    return(matrix(fam$psiInv_log(u[, vars, drop = FALSE], theta), n))
  X <- matrix(0, n, length(vars))
  X[, !cv] <- fam$psiInv_log(u[, vars[!cv], drop = FALSE], theta)
  X[, cv] <- fam$psiInv1m_log(u[, vars[cv], drop = FALSE], theta)
  X
}

## log T of the root at the rows of the n x d matrix u (at 1 - u_j where
## 'comp' is TRUE).  The nodes are taken in reverse preorder, so that every
## child's log T is known before its parent's; at each node the terms are
## its own variables in order, then its children in order.
pnac_logT <- function(model, u, comp = NULL) {
  n <- nrow(u)
  nodes <- nac_nodes(model)
  parent <- vapply(nodes, `[[`, 0L, "parent")
  lT <- vector("list", length(nodes))
  for (i in rev(seq_along(nodes))) {
    node <- nodes[[i]]$node
    fam <- nac_family_get(node$family)
    X <- nac_psiInv_cols(fam, u, node$vars, node$theta, comp)
    terms <- list()
    for (k in which(parent == i)) {
      terms[[length(terms) + 1L]] <-
        fam$inner_log(lT[[k]], node$theta, nodes[[k]]$node$theta)
      lT[k] <- list(NULL)
    }
    lT[[i]] <- lse_rows(X, terms, n)
  }
  lT[[1L]]
}

## The distribution function of a model without children (a plain
## Archimedean copula) on the natural scale, where the family has psiInv:
## T = sum_j psi^{-1}(u_j), a sum of non-negative terms, and C = psi(T).
## The rows where T may have lost its accuracy, because a term overflowed
## or T lies below 1e-270 (where terms that fell below the normal doubles
## could matter), and the NA rows, are computed on the log scale.
pnac_flat_min <- 1e-270

pnac_flat <- function(fam, model, u) {
  theta <- model$theta
  T <- fam$psiInv(u[, 1L], theta)
  for (j in seq_len(ncol(u))[-1L]) T <- T + fam$psiInv(u[, j], theta)
  out <- fam$psi(T, theta)
  far <- which(!(T >= pnac_flat_min & T < Inf))
  if (length(far))
    out[far] <- fam$psi_lt(pnac_logT(model, u[far, , drop = FALSE]), theta)
  out
}

## The points u of pnac() and dnac() checked against the model: a
## numeric vector of length d (one point), or a matrix or data frame with d
## columns, values in [0, 1] (in (0, 1) with 'open') or NA; columns
## (or a vector's elements) named as the model's variables are taken by
## name; refused where the evaluation, whose result has 'columns' values
## a point, would not fit the memory available.  Returns list(u = the
## n x d double matrix without names, in the model's order, model, names =
## its column names).
nac_points <- function(u, model, call, open = FALSE, columns = 1L,
                       temps = 16) {
  model <- check_named_model(model, call = call)
  check_given(u, "u", call)
  d <- nac_dim(model)
  if (is.data.frame(u))
    u <- as.matrix(u)
  if (!is.numeric(u) && !(is.logical(u) && all(is.na(u))))
    check_fail("'u' must be a numeric vector or matrix", call)
  if (is.matrix(u)) {
    if (ncol(u) != d)
      check_fail(sprintf("'u' must have %d columns, the model's dimension", d),
                 call)
  } else {
    if (length(u) != d)
      check_fail(sprintf("'u' must be of length %d, the model's dimension, or a matrix with %d columns",
                         d, d), call)
    u <- matrix(u, nrow = 1L, dimnames = list(NULL, names(u)))
  }
  u <- nac_match_columns(u, model$names, "u", call)
  names <- colnames(u)
  dimnames(u) <- NULL
  check_peak(function(k) nac_peak_points(k, d, columns, temps), nrow(u), "u",
             function(k) sprintf("have at most %s rows for a model of dimension %d", k, d),
             8 * as.double(nrow(u)) * columns, call)
  storage.mode(u) <- "double"
  if (open) {
    if (if (anyNA(u)) any(u <= 0 | u >= 1, na.rm = TRUE)
        else length(u) && (min(u) <= 0 || max(u) >= 1))
      check_fail("'u' must have values in (0, 1)", call)
  } else if (if (anyNA(u)) any(u < 0 | u > 1, na.rm = TRUE)
             else length(u) && (min(u) < 0 || max(u) > 1))
    check_fail("'u' must have values in [0, 1]", call)
  list(u = u, model = model, names = names)
}

## The most values of a block of rows of the evaluations (pnac(), and
## the points of dnac() and rosenblatt() in their blocks, whose sizes the
## plans set to about as many): a few matrices of this many doubles are
## the temporaries of a block, whatever the number of rows.
nac_block_values <- 2^20

## TRUE for the rows of the matrix u with an NA, formed column by column,
## so that no matrix of the size of u is made.
nac_rows_na <- function(u) {
  na <- logical(nrow(u))
  for (j in seq_len(ncol(u))) na <- na | is.na(u[, j])
  na
}

## With 'log.p' the logarithm of psi(T) is taken from log T directly
## (the family's psi_log_lt), so that it stays finite where C underflows.
## A probability with upper events (lower.tail = FALSE, or reflected
## variables) is a sum of values of C by inclusion and exclusion
## (pnac_events()).
pnac <- function(u, model, lower.tail = TRUE, log.p = FALSE, given = NULL) {
  call <- sys.call()
  ## the conditional distribution function given some variables
  ## (conditional.R)
  if (!is.null(given)) {
    model <- check_named_model(model, call = call)
    check_given(u, "u", call)
    lower.tail <- check_flag(lower.tail, "lower.tail", call)
    log.p <- check_flag(log.p, "log.p", call)
    return(pnac_given(u, model, given, lower.tail, log.p, call))
  }
  pts <- nac_points(u, model, call, temps = 6)
  lower.tail <- check_flag(lower.tail, "lower.tail", call)
  log.p <- check_flag(log.p, "log.p", call)
  u <- pts$u
  model <- pts$model
  n <- nrow(u)
  d <- ncol(u)
  refl <- nac_reflected(model, d)
  ## the variables whose event is U_j > x_j: unreflected ones for the
  ## upper tail, reflected ones for the lower tail (1 - U_j <= u_j)
  upper <- if (lower.tail) refl else !refl
  if (sum(upper) > nac_events_max)
    check_fail(sprintf(paste("'lower.tail' must be %s for this model: with %d",
                             "variables whose event is an upper one (U_j > x_j)",
                             "the probability would be a sum of 2^%d values",
                             "of the distribution function; at most %d are",
                             "taken"), if (lower.tail) "FALSE" else "TRUE",
                       sum(upper), sum(upper), nac_events_max), call)
  ## the rows in blocks of at most nac_block_values values, each row's
  ## value being that of the whole matrix (the chunks of subsets of the
  ## upper events are those of all n rows), so that the temporaries of the
  ## evaluation stay bounded
  per <- max(1, floor(2^22 / max(1, n * d)))
  size <- max(1L, floor(nac_block_values / max(1L, d)))
  if (n <= size)
    return(pnac_rows(u, model, refl, upper, log.p, per))
  out <- numeric(n)
  for (first in seq(1, n, by = size)) {
    b <- first:min(n, first + size - 1)
    out[b] <- pnac_rows(u[b, , drop = FALSE], model, refl, upper, log.p, per)
  }
  out
}

## The values of pnac() at the rows of u (the reflected variables 'refl',
## those with an upper event 'upper'), the subsets of the upper events
## taken 'per' at a time.
pnac_rows <- function(u, model, refl, upper, log.p, per) {
  if (any(upper)) {
    out <- pnac_events(u, model, upper, refl, per)
    if (log.p) out <- log(out)
  } else {
    fam <- nac_family_get(model$family)
    out <- if (!log.p && !any(refl) && !length(model$children) &&
               !is.null(fam[["psiInv"]]))
      pnac_flat(fam, model, u)
    else {
      lt <- pnac_logT(model, u, if (any(refl)) refl)
      if (log.p) pmin(fam$psi_log_lt(lt, model$theta), 0)
      else fam$psi_lt(lt, model$theta)
    }
  }
  if (anyNA(u))
    out[nac_rows_na(u)] <- NA_real_
  out
}

## The most variables with an upper event that pnac() takes: 2^20 values
## of C per point.
nac_events_max <- 20L

## P(U_j <= x_j for the variables with 'upper' FALSE, U_j > x_j for those
## with 'upper' TRUE) at the rows of u, with x_j = u_j, or x_j = 1 - u_j
## where 'comp' is TRUE.  By inclusion and exclusion over the set H of
## upper events,
##
##   P = sum_{S in H} (-1)^|S| C(y^S) = -sum_{S in H} (-1)^|S| (1 - C(y^S)),
##
## y^S_j = x_j off H and on S, 1 on H \ S (the second form since the signs
## sum to 0).  Both forms alternate; at each point the one whose terms sum
## to less is taken, so that the rounding of the terms, about 1e-16 of
## each, is relative to the smaller of C and 1 - C: the result has an
## absolute error of about 2^|H| 1e-16 min(C, 1 - C), the terms' largest.
## 1 - C comes from log T through the family's psi1m_lt, accurate where C
## is near 1.  The rows of all subsets of a chunk of 'per' subsets go
## through pnac_logT() at once.  Values are clamped into [0, 1].
pnac_events <- function(u, model, upper, comp,
                        per = max(1, floor(2^22 / max(1, nrow(u) * ncol(u))))) {
  n <- nrow(u)
  d <- ncol(u)
  H <- which(upper)
  k <- length(H)
  nS <- 2^k
  fam <- nac_family_get(model$family)
  pos_C <- neg_C <- pos_D <- neg_D <- numeric(n)
  ok <- !nac_rows_na(u)
  u[!ok, ] <- 0.5
  ## subsets S in chunks of 'per', at most about 2^22 values of y
  for (s0 in seq(0, nS - 1, by = per)) {
    s <- s0:min(nS - 1, s0 + per - 1)
    ## bit b of s: the b-th upper variable is in S
    inS <- vapply(seq_len(k), function(b) (s %/% 2^(b - 1)) %% 2 == 1,
                  logical(length(s)))
    inS <- matrix(inS, length(s), k)
    Y <- u[rep(seq_len(n), length(s)), , drop = FALSE]
    drop1 <- inS[rep(seq_along(s), each = n), , drop = FALSE]
    for (b in seq_len(k)) {
      out <- !drop1[, b]
      Y[out, H[b]] <- if (comp[H[b]]) 0 else 1       # the event's y = 1
    }
    lt <- pnac_logT(model, Y, if (any(comp)) comp)
    C <- matrix(fam$psi_lt(lt, model$theta), n)
    D <- matrix(fam$psi1m_lt(lt, model$theta), n)
    odd <- rowSums(inS) %% 2 == 1
    pos_C <- pos_C + rowSums(C[, !odd, drop = FALSE])
    neg_C <- neg_C + rowSums(C[, odd, drop = FALSE])
    pos_D <- pos_D + rowSums(D[, odd, drop = FALSE])
    neg_D <- neg_D + rowSums(D[, !odd, drop = FALSE])
  }
  out <- ifelse(pos_C + neg_C <= pos_D + neg_D, pos_C - neg_C, pos_D - neg_D)
  out <- pmin(pmax(out, 0), 1)
  out[!ok] <- NA_real_
  out
}
