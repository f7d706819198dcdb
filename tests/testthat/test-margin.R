# Margins of nested Archimedean copulas: nacMargin().

# Three levels: 1 at the root, 2 in a child with the grandchild 3:4, 5 in
# a second child.
tree5m <- function(f, th)
  nacModel(f, th[[1]], 1, list(nacModel(f, th[[2]], 2, nacModel(f, th[[3]], 3:4)),
                             nacModel(f, th[[4]], 5)))

test_that("a margin's distribution function is the copula with the other coordinates at 1", {
  set.seed(4)
  pts <- matrix(runif(40), 10)
  for (f in families) {
    th <- family_par(f, family_taus(f, c(0.3, 0.6, 0.9, 0.7)))
    for (refl in list(integer(0), c(2L, 4L))) {
      m <- tree5m(f, th)
      if (length(refl)) m <- nacReflect(m, refl)
      for (vars in list(c(3L, 1L), c(2L, 3L, 4L), c(5L, 4L, 1L, 2L), 3:4)) {
        # (the reflected variables are kept: pnac() of AMH at a reflected
        # coordinate 1 is another matter)
        if (!all(refl %in% vars)) next
        mg <- nacMargin(m, vars)
        u <- pts[, seq_along(vars), drop = FALSE]
        full <- matrix(1, nrow(u), 5)
        full[, vars] <- u
        # a reflected variable at 1 is the sure event too
        label <- sprintf("%s, reflected %s, margin %s", f, toString(refl), toString(vars))
        expect_equal(pnac(u, mg), pnac(full, m), tolerance = 1e-13, label = label)
        expect_identical(mg$reflect, if (any(vars %in% refl)) sort(match(intersect(vars, refl), vars)),
                         label = label)
      }
    }
  }
})

test_that("the pruned tree: variables move up, single children take their parent's place", {
  m <- tree5m("Clayton", c(1, 2, 5, 3))
  cases <- list(
    list(c(3, 1), nacModel("Clayton", 1, 1:2)),
    list(c(2, 3, 4), nacModel("Clayton", 2, 1, nacModel("Clayton", 5, 2:3))),
    list(c(4, 3), nacModel("Clayton", 5, 1:2)),
    list(c(5, 3, 4), nacModel("Clayton", 1, 1, nacModel("Clayton", 5, 2:3))),
    list(2, nacModel("Clayton", 1, 1)),
    # a child of one variable passes it to its parent
    list(5:1, nacModel("Clayton", 1, c(1, 5),
                       nacModel("Clayton", 2, 4, nacModel("Clayton", 5, 2:3)))))
  for (cs in cases)
    expect_identical(unclass(nacMargin(m, cs[[1]])), unclass(cs[[2]]),
                     label = toString(cs[[1]]))
})

test_that("fits give margins by name, with their variable names", {
  x <- diff(log(EuStockMarkets))[1:300, ]
  fit <- fitNAC(x, "Gumbel")
  mg <- nacMargin(fit, c("FTSE", "DAX"))
  expect_identical(mg$names, c("FTSE", "DAX"))
  expect_identical(unclass(nacMargin(fit, c(4, 1))), unclass(mg))
  u <- c(FTSE = 0.2, DAX = 0.7)
  expect_equal(pnac(u, mg), pnac(c(0.7, 1, 1, 0.2), fit), tolerance = 1e-14)
  # named points are matched by name
  expect_identical(pnac(rev(u), mg), pnac(u, mg))
  expect_output(print(mg), "Variables: 1 = FTSE, 2 = DAX")
})

test_that("bad variables are refused with the package's messages", {
  m <- tree5m("Gumbel", c(1.2, 2, 4, 3))
  fit <- fitNAC(diff(log(EuStockMarkets))[1:200, ], "Gumbel")
  cases <- list(
    list(quote(nacMargin(m, 6)), "'vars' must be variables of the model, 1 to 5 (6 is not)"),
    list(quote(nacMargin(m, c(1, 1))), "'vars' must be a vector of distinct whole numbers"),
    list(quote(nacMargin(m, integer(0))), "'vars' must name at least one variable"),
    list(quote(nacMargin(m)), "argument \"vars\" is missing, with no default"),
    list(quote(nacMargin(m, "DAX")),
         "'vars' must be variable numbers from 1 to 5: the model has no variable names (\"DAX\" is not a number)"),
    list(quote(nacMargin(fit, c("DAX", "Dax"))),
         "'vars' must be variables of the model, 1 to 4 or their names (\"Dax\" is neither)"),
    list(quote(nacMargin(fit, c("DAX", "1"))),
         "'vars' must be a vector of distinct whole numbers or variable names"),
    list(quote(nacMargin(list(), 1)), "'model' must be a nacModel() or fitNAC() object"))
  expect_refusals(cases)
})
