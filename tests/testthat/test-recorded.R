# Results recorded from an earlier build (fixtures/make-recorded.R): samples
# on one stream and in blocks, distribution function values, conversions
# and fits, all reproduced bit for bit.

recorded <- readRDS(test_path("fixtures", "recorded.rds"))

test_that("samples are reproduced on one stream and in blocks, with the stream after them", {
  for (key in names(recorded$samples)) {
    rec <- recorded$samples[[key]]
    for (seed in c(1, 7, 2024)) {
      want <- rec[[paste("seed", seed)]]
      set.seed(seed)
      expect_identical(rnac(60, rec$model), want$stream, label = paste(key, seed))
      expect_identical(runif(1), want$stream_next)
      set.seed(seed)
      expect_identical(rnac(60, rec$model, blocksize = 16), want$blocks,
                       label = paste(key, seed, "blocks"))
      expect_identical(runif(1), want$blocks_next)
    }
    if (!is.null(rec$approx)) {
      set.seed(5)
      expect_identical(rnac(60, rec$model, approx = 100), rec$approx, label = key)
    }
    expect_identical(pnac(rec$points, rec$model), rec$cdf, label = key)
  }
})

test_that("conversions between theta, tau and tail dependence are reproduced", {
  for (f in names(recorded$conversions)) {
    cv <- recorded$conversions[[f]]
    expect_identical(theta2tau(f, cv$theta), cv$tau, label = f)
    expect_identical(tau2theta(f, cv$tau_in), cv$theta_of, label = f)
    expect_identical(tailDependence(f, cv$theta), cv$tail, label = f)
  }
})

test_that("fits and the goodness-of-fit test are reproduced", {
  fits <- recorded$fits
  x <- diff(log(EuStockMarkets))
  # the families as they are (survival = FALSE, as fits were made then):
  # the recorded fit kept the family of the smallest Cramer-von Mises
  # statistic, which gofNAC() computes
  families <- c("AMH", "Clayton", "Frank", "Gumbel", "Joe")
  each <- lapply(families, function(f)
    fitNAC(x, f, tol = 2 / sqrt(nrow(x)), survival = FALSE))
  statistics <- vapply(each, function(fit) unname(gofNAC(x, fit$model, B = 1)$statistic), 0)
  names(statistics) <- families
  expect_identical(statistics, fits$eustock$statistics)
  got <- each[[which.min(statistics)]]
  for (part in c("model", "family", "tau", "nodes"))
    expect_identical(unclass(got)[[part]], unclass(fits$eustock)[[part]], label = part)
  set.seed(3)
  U <- rnac(400, recorded$samples[["Gumbel four"]]$model)
  for (f in c("AMH", "Clayton", "Frank", "Gumbel", "Joe")) {
    got <- fitNAC(U, f, tol = 2 / sqrt(nrow(U)), survival = FALSE)
    expect_identical(got$model, fits[[f]]$model, label = f)
    expect_identical(got$nodes, fits[[f]]$nodes, label = f)
  }
  set.seed(4)
  # (the recorded test takes the fit to all 400 rows to the first 120)
  expect_warning(g <- gofNAC(U[1:120, ], fitNAC(U, "Gumbel", tol = 2 / sqrt(nrow(U)),
                                               survival = FALSE), B = 3),
                 "fit to other data")
  expect_identical(g$statistic, fits$gof$statistic)
  expect_identical(g$p.value, fits$gof$p.value)
})

test_that("the two-level shorthand is reproduced", {
  set.seed(6)
  got <- list(Clayton = rnacopula(30, "Clayton", 1, c(3, 2), c(2, 2), 1),
              Frank = rnacopula(30, "Frank", 2, c(6, 3), c(1, 2), 2),
              Gumbel = rnacopula(30, "Gumbel", 1.5, 3, 3, 1),
              Joe = rnacopula(30, "Joe", 2, c(4, 2), c(2, 1), 0),
              AMH = rnacopula(30, "AMH", 0.2, 0.6, 2, 1))
  expect_identical(got, recorded$rnacopula)
})
