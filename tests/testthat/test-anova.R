# Likelihood-ratio tests of fits by maximum likelihood: anova().

test_that("nested fits are tested by the likelihood ratio, others by AIC alone", {
  set.seed(8)
  m <- nacModel("Gumbel", 1.5, 1, nacModel("Gumbel", 3, 2:3))
  U <- rnac(300, m)
  big <- fitNAC(U, model = m, method = "ml")
  one <- fitNAC(U, model = nacModel("Gumbel", 1.5, 1:3), method = "ml")
  other <- fitNAC(U, model = nacModel("Gumbel", 1.5, 3, nacModel("Gumbel", 3, 1:2)),
                  method = "ml")
  clay <- fitNAC(U, model = nacModel("Clayton", 1, 1, nacModel("Clayton", 3, 2:3)),
                 method = "ml")
  a <- anova(one, big, other, clay)
  ll <- c(logLik(one), logLik(big), logLik(other), logLik(clay))
  expect_identical(a$Df, c(1, 2, 2, 2))
  expect_identical(a$logLik, ll)
  expect_identical(a$AIC, -2 * ll + 2 * c(1, 2, 2, 2))
  stat <- 2 * (ll[2] - ll[1])
  expect_identical(a$Chisq, c(NA, stat, NA, NA))
  expect_identical(a[["Chi Df"]], c(NA, 1, NA, NA))
  expect_identical(a[["Pr(>Chisq)"]], c(NA, pchisq(stat, 1, lower.tail = FALSE), NA, NA))
  # the merged node is clearly rejected; the statement of the others
  expect_lt(a[["Pr(>Chisq)"]][2], 1e-6)
  head <- attr(a, "heading")
  expect_match(head[2], "Fit 1: one (Gumbel, 1 node)\nFit 2: big (Gumbel, 2 nodes)", fixed = TRUE)
  expect_identical(head[3], paste0(
    "Fits 2 and 3 are not nested (the same number of parameters): compare them by AIC\n",
    "Fits 3 and 4 are not nested (other families, Gumbel and Clayton): compare them by AIC\n"))
  # the order of the two does not matter
  expect_identical(anova(big, one)$Chisq, c(NA, stat))
  expect_output(print(a), "Likelihood-ratio tests")
})

test_that("fits that cannot be compared are refused", {
  set.seed(9)
  U <- rnac(100, nacModel("Gumbel", 2, 1:3))
  ml <- fitNAC(U, "Gumbel", method = "ml")
  cases <- list(
    list(quote(anova(fitNAC(U, "Gumbel"), ml)),
         "'object' must be fits by maximum likelihood, fitNAC(method = \"ml\") ('object' is on Kendall's tau)"),
    list(quote(anova(ml, fitNAC(U, "Gumbel"))),
         "'...' must be fits by maximum likelihood, fitNAC(method = \"ml\") (fit 2 is on Kendall's tau)"),
    list(quote(anova(ml, 3)), "'...' must be fits of fitNAC() (fit 2 is not)"),
    list(quote(anova(ml, fitNAC(U[-1, ], "Gumbel", method = "ml"))),
         "'...' must be fits to the same data as 'object' (fit 2 has 99 observations, fit 1 100)"),
    list(quote(anova(ml, fitNAC(U[, 3:1], "Gumbel", method = "ml"))),
         "'...' must be fits to the same data as 'object' (fit 2 has other Kendall's taus than fit 1)"))
  expect_refusals(cases)
})
