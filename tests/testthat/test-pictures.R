# Pictures of fits against their data: pairs(), plot(fit, which = ).

x4 <- diff(log(EuStockMarkets))[1:200, ]

test_that("the pictures find the data of the fit and leave the random stream alone", {
  fit <- fitNAC(x4, "Gumbel")
  pdf(NULL)
  on.exit(dev.off())
  set.seed(3)
  before <- .Random.seed
  expect_null(pairs(fit))
  expect_null(pairs(fit, margins = "normal"))
  expect_null(pairs(fit$model, data = x4[, 4:1]))
  expect_s3_class(plot(fit, which = 1:3), "dendrogram")
  expect_null(plot(fit, which = 3))
  expect_identical(.Random.seed, before)
  # drawn from the data given, and the same picture without .Random.seed
  restore <- drop_seed()
  plot(fit, which = 2, data = x4)
  expect_false(exists(".Random.seed", globalenv()))
  restore()
})

test_that("bad arguments of the pictures are refused", {
  fit <- fitNAC(x4, "Gumbel")
  lost <- local({ y <- x4; fitNAC(y, "Gumbel") })
  pdf(NULL)
  on.exit(dev.off())
  cases <- list(
    list(quote(pairs(lost)),
         "'data' must be given: the data of the fit were not found from its call"),
    list(quote(pairs(fit, data = x4[-1, ])),
         "'data' must be the data of the fit (it was fitted to 200 observations, 'data' has 199 rows)"),
    list(quote(plot(fit, which = 2, data = x4[, c(2, 1, 3, 4)] * c(1, -1))),
         "'data' must be the data of the fit (their Kendall's taus are not the fit's)"),
    list(quote(pairs(fit, data = x4[, 1:3])), "'data' must have 4 columns, the model's dimension"),
    list(quote(pairs(fit, margins = "log")), "'margins' must be one of \"uniform\", \"normal\""),
    list(quote(pairs(fit$model)), "argument \"data\" is missing, with no default"),
    list(quote(plot(fit, which = 4)),
         "'which' must be distinct numbers from 1 to 3 (1 the tree, 2 the Kendall plot, 3 the probability plot of the Rosenblatt transform)"))
  expect_refusals(cases)
})
