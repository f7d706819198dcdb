# The empirical copula at the sample points, against its definition
# counted row by row, on small rank matrices with and without ties and
# at the sizes where the kernel's 64-row words and its blocks end, and by
# the sweep of two columns.

ecopula_by_definition <- function(R, rows = seq_len(nrow(R)))
  vapply(rows, function(k) mean(colSums(t(R) <= R[k, ]) == ncol(R)), 0)

test_that("the empirical copula counts the rows below each row in every column", {
  set.seed(3)
  cases <- expand.grid(n = c(1, 2, 63, 64, 65, 130), d = c(1, 2, 5))
  for (i in seq_len(nrow(cases))) {
    n <- cases$n[i]
    d <- cases$d[i]
    X <- matrix(sample(4, n * d, TRUE), n, d)  # many ties
    X[, 1] <- runif(n)
    R <- apply(X, 2, rank)
    dim(R) <- c(n, d)
    expect_identical(velmora:::nac_ecopula(R), ecopula_by_definition(R),
                     label = sprintf("n = %d, d = %d", n, d))
  }
  expect_identical(velmora:::nac_ecopula(matrix(0, 0, 3)), numeric(0))
})

test_that("the empirical copula spans several blocks of rows", {
  # 2^21 words of accumulator hold 64 * 419 rows at n = 5000: 12 blocks
  set.seed(4)
  R <- apply(matrix(runif(5000 * 3), ncol = 3), 2, rank)
  idx <- c(1:3, 2000, 4999, 5000)
  expect_identical(velmora:::nac_ecopula(R)[idx], ecopula_by_definition(R, idx))
})

test_that("the bivariate sweep counts the rows tied in either column or in both", {
  set.seed(5)
  for (levels in c(3, 40, Inf)) {
    X <- matrix(if (is.finite(levels)) sample(levels, 6000, TRUE) else runif(6000), ncol = 2)
    X[1:500, 2] <- X[1:500, 1]
    R <- apply(X, 2, rank)
    expect_identical(velmora:::nac_ecopula(R), ecopula_by_definition(R),
                     label = paste(levels, "levels"))
  }
})
