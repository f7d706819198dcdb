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

## log(sum(exp(x))) over the columns of the list of vectors xs, elementwise;
## -Inf for an empty sum, Inf where a term is Inf, NA where one is NA.  The
## sum is formed relative to the largest term M; where M is infinite that
## gives NaN, and the sum is M itself there.  One term is its own sum.
lse_list <- function(xs, n) {
  if (!length(xs))
    return(rep(-Inf, n))
  if (length(xs) == 1L)
    return(xs[[1L]])
  M <- do.call(pmax, xs)
  s <- 0
  for (x in xs) s <- s + exp(x - M)
  out <- M + log(s)
  inf <- which(is.infinite(M))
  out[inf] <- M[inf]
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
    terms <- lapply(node$vars, function(j) fam$psiInv_log(u[, j], node$theta))
    for (k in which(parent == i)) {
      terms[[length(terms) + 1L]] <-
        fam$inner_log(lT[[k]], node$theta, nodes[[k]]$node$theta)
      lT[k] <- list(NULL)
    }
    lT[[i]] <- lse_list(terms, n)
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

pnac <- function(u, model) {
  call <- sys.call()
  model <- check_model(model, call = call)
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
  storage.mode(u) <- "double"
  ## min() and max() scan u without forming a logical matrix
  na <- anyNA(u)
  if (if (na) any(u < 0 | u > 1, na.rm = TRUE)
      else length(u) && (min(u) < 0 || max(u) > 1))
    check_fail("'u' must have values in [0, 1]", call)
  fam <- nac_family_get(model$family)
  out <- if (!length(model$children) && !is.null(fam[["psiInv"]]))
    pnac_flat(fam, model, u)
  else fam$psi_lt(pnac_logT(model, u), model$theta)
  if (na)
    out[rowSums(is.na(u)) > 0] <- NA_real_
  out
}
