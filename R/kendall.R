## Ranks, Kendall's tau and the standard errors of averages of taus.
##
## Kendall's tau of every pair of columns comes from their ranks by
## Knight's O(n log n) algorithm (pcaPP::cor.fk).  The jackknife of the
## U-statistic gives the standard errors of averages of taus over sets of
## pairs, from the per-observation concordance counts, which the merge rule
## of the agglomeration, the tau fit's standard errors and the test for
## clearly negative taus take.  Which variables to reflect, so that a tau
## matrix is as positive as it can be made, is decided on the tau matrix
## too (at the end of this file).

## Ranks and Kendall's tau.

## Column ranks of a checked matrix, ties by average rank.
nac_ranks <- function(x) {
  R <- x
  for (j in seq_len(ncol(x))) R[, j] <- rank(x[, j], ties.method = "average")
  R
}

## Kendall's tau-b of the columns of a checked matrix with at least two
## rows, by Knight's O(n log n) algorithm; NA for a pair with a constant
## column.
nac_tau <- function(x) {
  d <- ncol(x)
  tau <- if (d == 1L) matrix(1, 1L, 1L) else pcaPP::cor.fk(x)
  tau[is.nan(tau)] <- NA_real_
  dimnames(tau) <- list(colnames(x), colnames(x))
  tau
}

pobs <- function(x) {
  call <- sys.call()
  vec <- is.null(dim(x)) && !is.data.frame(x)
  x <- check_data(x, vector_ok = TRUE, call = call)
  U <- nac_ranks(x) / (nrow(x) + 1)
  if (vec) as.vector(U) else U
}

## Ties.  The share of the pairs of observations tied in each column of
## the rank matrix R, sum_k t_k (t_k - 1) / (n (n - 1)) over the groups of
## t_k equal values: near 0 for continuous data rounded to a few digits,
## about 1 / m for a variable of m equally frequent values.
nac_tie_share <- function(R) {
  n <- nrow(R)
  vapply(seq_len(ncol(R)), function(j) {
    if (!anyDuplicated(R[, j]))
      return(0)
    t <- as.double(rle(sort(R[, j]))$lengths)
    sum(t * (t - 1)) / (n * (n - 1))
  }, 0)
}

## Above this share of tied pairs a column has many ties.
nac_ties_many <- 0.1

## Warns, attributed to 'call', of the columns of the rank matrix R with
## many ties, by number and name.
nac_warn_ties <- function(R, call) {
  share <- nac_tie_share(R)
  j <- which(share > nac_ties_many)
  if (!length(j))
    return(invisible())
  nm <- colnames(R)
  cols <- if (is.null(nm)) as.character(j) else sprintf("%d (%s)", j, nm[j])
  warning(simpleWarning(sprintf(paste(
    "%s %s of 'x' %s many ties (%s of %s pairs of observations tied): the",
    "copula is that of continuous margins, and the likelihood, the standard",
    "errors and the tests assume no ties (see 'Ties' in ?fitNAC)"),
    if (length(j) == 1L) "column" else "columns", nac_and(cols),
    if (length(j) == 1L) "has" else "have",
    nac_and(sprintf("%.0f %%", 100 * share[j])),
    if (length(j) == 1L) "its" else "their"), call))
}

## Kendall's tau depends on the data through their ranks alone, which
## also admit infinite values
corKendall <- function(x) {
  call <- sys.call()
  x <- check_data(x, min_rows = 2L, call = call)
  nac_tau(nac_ranks(x))
}

## ---------------------------------------------------------------------
## Standard errors of averages of Kendall's tau.
##
## Kendall's tau-a of columns x and y is the U-statistic
##
##   t = 1 / (n (n - 1)) sum_k S_k,  S_k = sum_l sgn(x_k - x_l) sgn(y_k - y_l),
##
## and so is any linear combination T = sum_p w_p t_p of the taus of
## pairs p, with g_k = sum_p w_p S_{p,k} in place of S_k.  Leaving out
## observation k takes the pairs (k, l) out of the sum, so the jackknife
## variance of T is
##
##   var_J(T) = 4 / (n (n - 1) (n - 2)^2) sum_k (g_k - mean(g))^2,
##
## the estimate of Hoeffding's first-order term 4 var(h_1) / n from the
## projections S_k / (n - 1) (Hoeffding 1948; the jackknife of
## U-statistics, Arvesen 1969).  The counts S_k of a pair take
## O(n log n) operations, so all pairs take O(d^2 n log n), and the
## matrix of counts n d (d - 1) / 2 numbers.
##
##   W. Hoeffding (1948), A class of statistics with asymptotically normal
##     distribution, Ann. Math. Statist. 19, 293-325.
##   J. N. Arvesen (1969), Jackknifing U-statistics, Ann. Math. Statist.
##     40, 2076-2100.

## The counts S of every pair of columns of a rank matrix R (ties by
## average rank), one column per pair in the order of the upper triangle
## (pair (i, j), i < j, is column nac_pair_index(d)[i, j]), by a Fenwick
## tree per pair in compiled code (src/kernels/concordance.cpp).
nac_concordances <- function(R) {
  storage.mode(R) <- "double"
  .Call(K_concordances$address, R)
}

## Kendall's tau-b of the columns of the rank matrix R (at least two rows)
## from their counts S = nac_concordances(R): with n0 = n (n - 1) / 2 pairs
## of observations and t_i the number of pairs tied in column i,
##
##   tau_ij = (sum_k S_k / 2) / sqrt(n0 - t_i) / sqrt(n0 - t_j),
##
## the numerator and the t_i whole numbers, exact in doubles, divided in
## this order: the values of nac_tau(R), bit for bit (test-concordance.R),
## in time O(n d^2) once S is known.
nac_tau_counts <- function(R, S) {
  n <- nrow(R)
  d <- ncol(R)
  n0 <- n * (n - 1) / 2
  tied <- vapply(seq_len(d), function(j) {
    m <- tabulate(round(2 * R[, j]), 2L * n)
    sum(m * (m - 1) / 2)
  }, 0)
  den <- sqrt(n0 - tied)
  tau <- diag(d)
  up <- upper.tri(tau)
  tau[up] <- colSums(S) / 2 / den[row(tau)[up]] / den[col(tau)[up]]
  tau[lower.tri(tau)] <- t(tau)[lower.tri(tau)]
  tau[is.nan(tau)] <- NA_real_
  dimnames(tau) <- list(colnames(R), colnames(R))
  tau
}

## The column of each pair (i, j) in nac_concordances(), symmetric, 0 on
## the diagonal.
nac_pair_index <- function(d) {
  P <- matrix(0L, d, d)
  P[upper.tri(P)] <- seq_len(d * (d - 1) / 2)
  P + t(P)
}

## The jackknife standard error of the difference of the average taus over
## the pairs in columns A and in columns B of the counts S.
nac_se_diff <- function(S, A, B) {
  n <- nrow(S)
  g <- .rowMeans(S[, A, drop = FALSE], n, length(A)) -
    .rowMeans(S[, B, drop = FALSE], n, length(B))
  sqrt(4 * sum((g - mean(g))^2) / (n * (n - 1) * (n - 2)^2))
}

## How many standard errors apart two node taus may be and still be
## merged, when fitNAC() is given no 'tol'.
nac_merge_se <- 3

## Pairs of variables whose tau lies below minus z standard errors of
## tau, with z = qnorm(1 - nac_negative_level / m) for m pairs: under
## independence of every pair a warning comes with probability at most
## nac_negative_level (Bonferroni), whatever the dimension; z is 2.3 for
## one pair, 3.4 for 6 and 3.6 for 66.
nac_negative_level <- 0.01

## How many of the negative pairs a warning names.
nac_negative_shown <- 3L

## The pairs of variables whose tau is clearly negative (below -z
## standard errors of tau, z as above), the most negative first: a matrix
## of their indices (i < j), their taus and z.
nac_negative_pairs <- function(tau, S) {
  none <- list(pairs = matrix(0L, 0L, 2L), tau = numeric(0), z = NA_real_)
  if (!any(tau < 0, na.rm = TRUE))
    return(none)
  n <- nrow(S)
  ut <- which(upper.tri(tau), arr.ind = TRUE)
  ut <- ut[order(ut[, 2L], ut[, 1L]), , drop = FALSE]   # the columns of S
  t <- tau[ut]
  se <- sqrt(4 * colSums(sweep(S, 2L, colMeans(S))^2) /
               (n * (n - 1) * (n - 2)^2))
  z <- qnorm(nac_negative_level / nrow(ut), lower.tail = FALSE)
  neg <- which(t < -z * se)
  if (!length(neg))
    return(none)
  neg <- neg[order(t[neg])]
  list(pairs = unname(ut[neg, , drop = FALSE]), tau = t[neg], z = z)
}

## The concordance counts of the pairs with the signs sg of the variables
## (a reflected variable turns every concordance of its pairs with the
## unreflected ones into a discordance).
nac_reflect_counts <- function(S, sg) {
  d <- length(sg)
  P <- outer(sg, sg)
  sweep(S, 2L, P[upper.tri(P)], `*`)
}

## ---------------------------------------------------------------------
## Reflection: which variables to reflect so that a tau matrix is as
## positive as it can be made.

## Signs s (+1 or -1 per variable) that maximise sum_{i < j} s_i s_j
## tau_ij, a max-cut problem (the variables with s = -1 against the
## others, each pair weighted by -tau_ij).  Two starts: all signs +1, and
## the signs of the leading eigenvector of tau with zero diagonal (the
## maximiser of the relaxation to unit vectors); from each, a local search
## flips the variable with the largest gain, s_i sum_{j != i} s_j tau_ij
## < 0, until no flip gains.  The better end is kept, with its first sign
## +1 (s and -s give the same matrix).  NA entries count as 0.
nac_reflect_signs <- function(tau) {
  A <- tau
  A[is.na(A)] <- 0
  diag(A) <- 0
  obj <- function(s) sum(A * outer(s, s)) / 2
  search <- function(s) {
    repeat {
      g <- s * drop(A %*% s)            # the pairs' gain is -2 g_i
      i <- which.min(g)
      if (!length(i) || g[i] >= -1e-12) return(s)
      s[i] <- -s[i]
    }
  }
  d <- nrow(A)
  starts <- list(rep(1, d))
  if (d > 1L) {
    v <- eigen(A, symmetric = TRUE)$vectors[, 1L]
    starts[[2L]] <- ifelse(v >= 0, 1, -1)
  }
  ends <- lapply(starts, search)
  s <- ends[[which.max(vapply(ends, obj, 0))]]
  if (s[1L] < 0) s <- -s
  s
}
