## The copula's distribution function.  For a node with generator psi,
## own variables j and children k,
##
##   C(u) = psi(T),  T = sum_j psi^{-1}(u_j) + sum_k psi^{-1}(C_k(u)),
##
## and with T_k the child's own sum, psi^{-1}(C_k(u)) is the inner
## generator psi^{-1}(psi_k(T_k)).  Every T is carried as its logarithm and
## the inner generators are evaluated from it (generators.R), so that the
## sums keep their value where psi^{-1}(u_j) is far below the double range
## (Gumbel's psi^{-1}(u) = (-log u)^theta at u = 1 - 1e-7, theta = 50, is
## about 1e-350) and a child's copula never has to be formed, and rounded
## to 1, on the way.

## log(sum(exp(x))) over the columns of the list of vectors xs, elementwise;
## -Inf for an empty sum, Inf where a term is Inf, NA where one is NA.
lse_list <- function(xs, n) {
  if (!length(xs))
    return(rep(-Inf, n))
  M <- do.call(pmax, xs)
  Mf <- M
  Mf[!is.finite(Mf)] <- 0
  s <- 0
  for (x in xs) s <- s + exp(x - Mf)
  out <- Mf + log(s)
  inf <- which(M == Inf)
  out[inf] <- Inf
  out[which(M == -Inf)] <- -Inf
  out
}

## log T of a node at the rows of the n x d matrix u.
pnac_logT <- function(node, u) {
  n <- nrow(u)
  terms <- lapply(node$vars, function(j)
    psiInv_log(node$family, u[, j], node$theta))
  for (ch in node$children)
    terms[[length(terms) + 1L]] <-
      psiInner_log(node$family, pnac_logT(ch, u), node$theta, ch$theta)
  lse_list(terms, n)
}

## The points u of pnac() and dnac() checked against the model: a
## numeric vector of length d (one point), or a matrix or data frame with d
## columns, values in [0, 1] or NA.  Returns list(u = the n x d double
## matrix, model).
nac_points <- function(u, model, call) {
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
  storage.mode(u) <- "double"
  if (any(u < 0 | u > 1, na.rm = TRUE))
    check_fail("'u' must have values in [0, 1]", call)
  list(u = u, model = model)
}

## With 'log.p' the logarithm of psi(T) is taken from log T directly
## (density-families.R), so that it stays finite where C underflows.
pnac <- function(u, model, log.p = FALSE) {
  call <- sys.call()
  pts <- nac_points(u, model, call)
  log.p <- check_flag(log.p, "log.p", call)
  u <- pts$u
  model <- pts$model
  lt <- pnac_logT(model, u)
  out <- if (log.p)
    pmin(nac_dens[[model$family]]$psi_log_lt(lt, model$theta), 0)
  else psi_lt(model$family, lt, model$theta)
  out[apply(is.na(u), 1L, any)] <- NA_real_
  out
}
