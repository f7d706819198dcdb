# Variables by name, column names matched by name, update() of fits,
# warnings on ties, and the data that fits take.

x4 <- diff(log(EuStockMarkets))[1:300, ]

test_that("given values are taken by name, by number or by position", {
  fit <- fitNAC(x4, "Gumbel")
  u <- c(0.2, 0.7, 0.4)
  draw <- function(given) { set.seed(5); rnac(3, fit, given = given) }
  want <- draw(c("1" = 0.01))
  expect_identical(draw(c(DAX = 0.01)), want)
  expect_identical(draw(c(0.01, NA, NA, NA)), want)
  # names that are not the model's are no names: by position
  expect_identical(draw(cbind(c(0.01, 0.01, 0.01), NA, NA, NA)), want)
  expect_identical(draw(cbind(U1 = c(0.01, 0.01, 0.01), NA, NA, NA)), want)
  # all variables named, in any order, with NA for those to draw
  G <- cbind(CAC = NA, FTSE = u, DAX = 0.01, SMI = NA)
  expect_identical(draw(G), draw(cbind(DAX = 0.01, FTSE = u)))
  expect_identical(draw(G), draw(cbind(0.01, NA, NA, u)))
  # a plain model has numbers only
  m <- nacModel("Clayton", 1, 1, nacModel("Clayton", 3, 2:3))
  set.seed(5)
  X <- rnac(4, m, given = cbind(U1 = c(0.1, 0.2, 0.3, 0.4), NA, NA))
  expect_identical(X[, 1], c(0.1, 0.2, 0.3, 0.4))
})

test_that("names that are not the model's are refused where position cannot read them", {
  fit <- fitNAC(x4, "Gumbel")
  cases <- list(
    list(quote(rnac(2, fit, given = c(Dax = 0.01))),
         "'given' must have names that are distinct variable numbers from 1 to 4 or the model's variable names"),
    list(quote(rnac(2, fit, given = c(DAX = 0.01, "1" = 0.2))),
         "'given' must have names that are distinct variable numbers from 1 to 4 or the model's variable names"),
    list(quote(rnac(2, fit, given = c(DAX = NA))), "'given' must have no NA where it names its variables"),
    list(quote(rnac(2, fit, given = cbind(CAC = c(NA, 0.2), FTSE = 0.3, DAX = 0.1, SMI = NA))),
         "'given' must have its NA in the same columns in every row"))
  expect_refusals(cases)
})

test_that("columns are matched by name where data and model both have names", {
  fit <- fitNAC(x4, "Frank")
  D <- as.data.frame(pobs(x4))[1:5, ]
  perm <- D[, c(3, 1, 4, 2)]
  expect_identical(dnac(perm, fit), dnac(D, fit))
  expect_identical(pnac(perm, fit), pnac(D, fit))
  expect_identical(pnac(unlist(perm[1, ]), fit), pnac(unlist(D[1, ]), fit))
  E <- rosenblatt(as.matrix(perm), fit)
  expect_identical(E, rosenblatt(as.matrix(D), fit))
  expect_identical(colnames(E), colnames(x4))
  # by position where either has no names
  expect_identical(dnac(unname(as.matrix(perm)), fit), dnac(as.matrix(perm), fit$model))
  set.seed(6)
  g1 <- gofNAC(x4[, c(2, 4, 1, 3)], fit, B = 2)
  set.seed(6)
  g2 <- gofNAC(x4, fit, B = 2)
  expect_identical(g1$statistic, g2$statistic)
  expect_identical(g1$boot, g2$boot)
  bad <- D
  names(bad)[2] <- "smi"
  dup <- as.matrix(D)
  colnames(dup)[3] <- "DAX"
  cases <- list(
    list(quote(dnac(bad, fit)),
         "'u' must have the model's variable names as column names, in any order, or none: column 2 (smi) is not one of them"),
    list(quote(pnac(dup, fit)),
         "'u' must have the model's variable names as column names, in any order, or none: column 3 (DAX) is repeated"),
    list(quote(rosenblatt(cbind(as.matrix(D)[, 1:3], 0.5), fit)),
         "'u' must have the model's variable names as column names, in any order, or none: column 4 (unnamed) is not one of them"),
    list(quote(gofNAC(setNames(as.data.frame(x4), c("a", "b", "c", "d")), fit, B = 2)),
         "'x' must have the model's variable names as column names, in any order, or none: column 1 (a) is not one of them"))
  expect_refusals(cases)
})

test_that("nacReflect() takes names and keeps them in the model", {
  sw <- fitNAC(swiss, "Gumbel")
  r <- nacReflect(sw, "Examination")
  expect_identical(r$reflect, sort(c(sw$model$reflect, 3L)))
  expect_identical(r$names, names(swiss))
  expect_identical(unclass(nacReflect(sw, 3)), unclass(r))
  expect_identical(nacReflect(r, "Examination")$reflect, sw$model$reflect)
  expect_output(print(r), "Variables: 1 = Fertility, 2 = Agriculture, 3 = Examination")
  err <- tryCatch(nacReflect(sw, "Exam"), error = identity)
  expect_identical(conditionMessage(err),
                   "'vars' must be variables of the model, 1 to 6 or their names (\"Exam\" is neither)")
  bad <- r
  bad$names <- c("a", "a", "b", "c", "d", "e")
  err <- tryCatch(rnac(2, bad), error = identity)
  expect_identical(conditionMessage(err),
                   "'model' must have distinct variable names, one for each variable, or none")
})

test_that("update() refits with the arguments changed", {
  u <- pobs(x4)
  fit <- fitNAC(u, "Gumbel")
  expect_identical(fit$call, quote(fitNAC(x = u, family = "Gumbel")))
  up <- update(fit, family = "Clayton")
  ref <- fitNAC(u, "Clayton")
  expect_identical(up$call, quote(fitNAC(x = u, family = "Clayton")))
  up$call <- ref$call <- NULL
  expect_identical(up, ref)
  ml <- update(fit, method = "ml")
  expect_identical(ml$method, "ml")
  expect_identical(ml$call, quote(fitNAC(x = u, family = "Gumbel", method = "ml")))
})

test_that("fitNAC() warns of columns with many ties, naming them", {
  expect_warning(fitNAC(mtcars[, c(1, 3, 4)], "Gumbel"), NA)
  w <- tryCatch(fitNAC(mtcars, "Gumbel"), warning = identity)
  expect_identical(conditionMessage(w), paste(
    "columns 2 (cyl), 8 (vs), 9 (am), 10 (gear) and 11 (carb) of 'x' have many ties",
    "(34 %, 49 %, 50 %, 36 % and 23 % of their pairs of observations tied): the copula",
    "is that of continuous margins, and the likelihood, the standard errors and the tests",
    "assume no ties (see 'Ties' in ?fitNAC)"))
  expect_identical(conditionCall(w), quote(fitNAC(mtcars, "Gumbel")))
  # one column, without names: 3 values in 30 rows, 31 % of the pairs
  set.seed(2)
  X <- cbind(runif(30), rep(1:3, 10))
  w <- tryCatch(fitNAC(X, "Clayton"), warning = identity)
  expect_identical(conditionMessage(w), paste(
    "column 2 of 'x' has many ties (31 % of its pairs of observations tied): the copula",
    "is that of continuous margins, and the likelihood, the standard errors and the tests",
    "assume no ties (see 'Ties' in ?fitNAC)"))
})

test_that("pobs() of time series gives a plain matrix", {
  U <- pobs(EuStockMarkets)
  expect_identical(class(U), c("matrix", "array"))
  expect_null(attr(U, "tsp"))
  expect_identical(U, pobs(unclass(EuStockMarkets)[seq_len(nrow(EuStockMarkets)), ]))
  expect_identical(pobs(Nile), pobs(as.vector(Nile)))
})
