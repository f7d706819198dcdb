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
## columns: a node with many variables takes no list of them.
lse_rows <- function(X, xs, n) {
  k <- ncol(X)
  if (!k && !length(xs))
    return(rep(-Inf, n))
  M <- rep(-Inf, n)
  if (k && k <= n) {
    for (j in seq_len(k)) M <- pmax(M, X[, j])
  } else if (k) {
    for (i in seq_len(n)) M[i] <- max(X[i, ])
  }
  for (x in xs) M <- pmax(M, x)
  Mf <- M
  Mf[!is.finite(Mf)] <- 0
  s <- 0
  for (j in seq_len(k)) s <- s + exp(X[, j] - Mf)
  for (x in xs) s <- s + exp(x - Mf)
  out <- Mf + log(s)
  inf <- which(M == Inf)
  out[inf] <- Inf
  out[which(M == -Inf)] <- -Inf
  out
}

## log T of the root at the rows of the n x d matrix u.  The nodes are
## taken in reverse preorder, so that every child's log T is known before
## its parent's; at each node the terms are its own variables in order,
## then its children in order.
pnac_logT <- function(model, u) {
  n <- nrow(u)
  nodes <- nac_nodes(model)
  parent <- vapply(nodes, `[[`, 0L, "parent")
  lT <- vector("list", length(nodes))
  for (i in rev(seq_along(nodes))) {
    node <- nodes[[i]]$node
    fam <- nac_family_get(node$family)
    X <- matrix(fam$psiInv_log(u[, node$vars, drop = FALSE], node$theta), n)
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

## The points u of pnac() and dnac() checked against the model: a
## numeric vector of length d (one point), or a matrix or data frame with d
## columns, values in [0, 1] (in (0, 1) with 'open') or NA.  Returns
## list(u = the n x d double matrix, model).
nac_points <- function(u, model, call, open = FALSE) {
  model <- check_model(model, call = call)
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
    u <- matrix(u, nrow = 1L)
  }
  ## u in doubles, the terms of a node's variables and the temporaries of
  ## the generators take about four times the values of u
  check_memory(32 * as.double(nrow(u)) * d, 32 * d, "u",
               function(k) sprintf("have at most %s rows for a model of dimension %d", k, d),
               "the evaluation", call)
  storage.mode(u) <- "double"
  if (open) {
    if (any(u <= 0 | u >= 1, na.rm = TRUE))
      check_fail("'u' must have values in (0, 1)", call)
  } else if (any(u < 0 | u > 1, na.rm = TRUE))
    check_fail("'u' must have values in [0, 1]", call)
  list(u = u, model = model)
}

## With 'log.p' the logarithm of psi(T) is taken from log T directly
## (the family's psi_log_lt), so that it stays finite where C underflows.
pnac <- function(u, model, log.p = FALSE) {
  call <- sys.call()
  pts <- nac_points(u, model, call)
  log.p <- check_flag(log.p, "log.p", call)
  u <- pts$u
  model <- pts$model
  lt <- pnac_logT(model, u)
  out <- if (log.p)
    pmin(nac_family_get(model$family)$psi_log_lt(lt, model$theta), 0)
  else nac_family_get(model$family)$psi_lt(lt, model$theta)
  out[apply(is.na(u), 1L, any)] <- NA_real_
  out
}
