# The per-observation concordance counts of all pairs of columns against
# their definition, and Kendall's tau from them.

counts_by_definition <- function(R) {
  d <- ncol(R)
  P <- velmora:::nac_pair_index(d)
  S <- matrix(0, nrow(R), d * (d - 1) / 2)
  for (j in seq_len(d)[-1]) for (i in seq_len(j - 1))
    S[, P[i, j]] <- vapply(seq_len(nrow(R)), function(k)
      sum(sign(R[k, i] - R[, i]) * sign(R[k, j] - R[, j])), 0)
  S
}

rank_matrix <- function(X) {
  R <- apply(X, 2, rank)
  dim(R) <- dim(X)
  R
}

test_that("the concordance counts of every pair are those of the definition, with ties", {
  set.seed(21)
  cases <- expand.grid(n = c(1, 2, 3, 17, 64, 65, 200), levels = c(2, 5, Inf))
  for (i in seq_len(nrow(cases))) {
    n <- cases$n[i]
    lv <- cases$levels[i]
    X <- matrix(if (is.finite(lv)) sample(lv, 4 * n, TRUE) else runif(4 * n), n)
    X[, 3] <- -X[, 1] + sample(0:1, n, TRUE)   # discordant, tied in part
    R <- rank_matrix(X)
    expect_identical(velmora:::nac_concordances(R), counts_by_definition(R),
                     label = sprintf("n = %d, %s levels", n, lv))
  }
  # all tied in one column, in both, and one column
  for (X in list(cbind(1:6, 1), cbind(c(1, 1, 1), c(2, 2, 2)), cbind(1:5))) {
    R <- rank_matrix(X)
    expect_identical(velmora:::nac_concordances(R), counts_by_definition(R))
  }
  expect_identical(velmora:::nac_concordances(matrix(0, 0, 3)), matrix(0, 0, 3))
})

test_that("the counts refuse what are not ranks", {
  msg <- "'R' must hold the ranks of its columns, ties by average rank"
  cases <- list(list(c(1, 2.25, 3), msg), list(c(1, 2, 4), msg), list(c(0, 1, 2), msg),
                list(c(1, NA, 2), msg), list(c(1, 1, 3), msg), list(c(2, 2, 3), msg),
                list(c(1, 1, 1), msg), list(1:3, "'R' must be a double matrix"))
  for (cs in cases) {
    R <- if (is.double(cs[[1]])) cbind(1:3, cs[[1]]) else cs[[1]]
    expect_identical(error_message(.Call(velmora:::K_concordances, R)), cs[[2]],
                     label = deparse(cs[[1]]))
  }
})

test_that("Kendall's tau from the counts is corKendall()'s, bit for bit", {
  set.seed(22)
  # ties in some columns, none, a column of two values; n (n - 1) / 2
  # beyond 2^31 in the last
  for (n in c(2, 3, 300, 7e4)) {
    X <- cbind(rnorm(n), round(3 * rnorm(n)), sample(2, n, TRUE), 0)
    X[, 4] <- X[, 1] + 5 * X[, 2]
    X[seq_len(n / 3), 1] <- 0
    colnames(X) <- c("a", "b", "c", "d")
    R <- velmora:::nac_ranks(X)
    tau <- velmora:::nac_tau_counts(R, velmora:::nac_concordances(R))
    expect_identical(tau, corKendall(X), label = paste("n =", n))
    if (n == 300)
      expect_equal(tau, cor(X, method = "kendall"), tolerance = 1e-14)
  }
  R <- velmora:::nac_ranks(cbind(a = c(1, 1, 2), b = c(1, 1, 1)))
  expect_identical(velmora:::nac_tau_counts(R, velmora:::nac_concordances(R)),
                   corKendall(R))
  # (the data's ties bring fitNAC()'s warning)
  expect_identical(suppressWarnings(fitNAC(X, "Clayton"))$tau, corKendall(X))
})
