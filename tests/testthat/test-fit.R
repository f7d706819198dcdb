# Pseudo-observations, Kendall's tau, fitting by agglomeration on tau and
# the Cramer-von Mises test.

# the registered families are `families` (helper-families.R)

# A tree as text, the same for every representation of it: a node is its
# own variables and its children's subtrees, in the order of their
# smallest variables, within parentheses.
canon <- function(m) {
  pieces <- c(as.character(m$vars), vapply(m$children, canon, ""))
  first <- c(m$vars, vapply(m$children, function(ch) min(nac_vars(ch)), 0))
  paste0("(", paste(pieces[order(first)], collapse = ","), ")")
}

# Kendall's tau of every node of a tree, named by the node's subtree.
node_taus <- function(m) {
  out <- theta2tau(m$family, m$theta)
  names(out) <- canon(m)
  c(out, unlist(lapply(m$children, node_taus)))
}

# Trees of two and three levels, given the taus of the levels.  Parent and
# child taus differ by far more than the tolerance, so no child merges
# into its parent, and siblings have different variables, so that each
# tree has a single agglomerative representation.
tree2 <- function(family, tau) {
  th <- family_par(family, tau)
  nacModel(family, th[[1]], 1:2, list(nacModel(family, th[[2]], 3:5),
                                      nacModel(family, th[[3]], 6:7)))
}
tree3 <- function(family, tau) {
  th <- family_par(family, tau)
  nacModel(family, th[[1]], 1,
           list(nacModel(family, th[[2]], 2:3, nacModel(family, th[[3]], 4:6)),
                nacModel(family, th[[2]], 7:8)))
}
level_taus <- function(family)
  if (family == "AMH") c(0.05, 0.15, 0.3) else c(0.2, 0.5, 0.75)

test_that("pobs() ranks each column by average ranks and scales by n + 1", {
  cases <- list(
    list(x = c(3, 1, 3, 2), want = c(3.5, 1, 3.5, 2) / 5),
    list(x = c(5, 5, 5), want = c(2, 2, 2) / 4),
    list(x = cbind(a = c(0.3, -1, 0.3, 0.3), b = c(4, 3, 2, 1)),
         want = cbind(a = c(3, 1, 3, 3), b = c(4, 3, 2, 1)) / 5),
    list(x = data.frame(u = c(2L, 1L, 2L), v = c(9, 7, 8)),
         want = cbind(u = c(2.5, 1, 2.5), v = c(3, 1, 2)) / 4))
  for (cs in cases)
    expect_identical(pobs(cs$x), cs$want)
})

test_that("pobs() of pseudo-observations gives them back", {
  set.seed(3)
  x <- matrix(rexp(40), 20, dimnames = list(NULL, c("p", "q")))
  expect_identical(pobs(pobs(x)), pobs(x))
})

test_that("corKendall() agrees with cor(method = 'kendall') with and without ties", {
  set.seed(5)
  z <- matrix(rnorm(600), 200)
  cont <- cbind(A = z[, 1], B = z[, 1] + z[, 2], C = z[, 3] - z[, 1])
  tied <- cbind(A = round(z[, 1]), B = round(2 * z[, 2]), C = z[, 3] > 0,
                D = z[, 1])
  for (x in list(cont, tied, cont[1:2, ])) {
    tau <- corKendall(x)
    expect_equal(tau, cor(x, method = "kendall"), tolerance = 1e-12)
    expect_identical(dimnames(tau), list(colnames(x), colnames(x)))
    expect_identical(tau, t(tau))
    expect_identical(unname(diag(tau)), rep(1, ncol(x)))
  }
  expect_equal(corKendall(as.data.frame(tied)), cor(tied, method = "kendall"),
               tolerance = 1e-12)
})

test_that("corKendall() ranks first, so infinite values count as the largest and smallest", {
  x <- cbind(a = c(1, Inf, 3, -Inf, 2, 5), b = c(2, 9, 1, -3, Inf, 4),
             c = c(-Inf, 1, 2, 3, 4, Inf))
  finite <- x
  finite[finite == Inf] <- 1e6
  finite[finite == -Inf] <- -1e6
  expect_identical(corKendall(x), corKendall(finite))
  expect_equal(corKendall(x), cor(finite, method = "kendall"), tolerance = 1e-12)
})

test_that("fitNAC() recovers trees of two and three levels in every family", {
  n <- 5000
  # three standard deviations of a tau estimate under independence, the
  # largest they are here (a node of one pair at a weak tau)
  tol <- 3 * sqrt(4 / (9 * n))
  for (fam in families) for (build in list(tree2, tree3)) {
    truth <- build(fam, level_taus(fam))
    set.seed(2024)
    fit <- fitNAC(rnac(n, truth), fam)
    expect_s3_class(fit$model, "nacModel")
    expect_identical(nac_vars(fit$model), seq_len(nac_dim(truth)))
    expect_identical(canon(fit$model), canon(truth), label = fam)
    want <- node_taus(truth)
    got <- node_taus(fit$model)
    expect_identical(sort(names(got)), sort(names(want)))
    expect_lt(max(abs(got[names(want)] - want)), tol, label = fam)
  }
})

test_that("fitNAC() gives the same fit from raw data, ranks and monotone transforms", {
  set.seed(11)
  u <- rnac(300, tree2("Clayton", c(0.2, 0.5, 0.75)))
  fit <- fitNAC(u, "Clayton")
  x <- qnorm(u)
  x[, 2] <- exp(3 * x[, 2])
  for (y in list(pobs(u), x, as.data.frame(x)))
    expect_identical(fitNAC(y, "Clayton")$model, fit$model)
})

test_that("fitNAC() keeps the candidate with the largest log-likelihood at its tau estimates", {
  set.seed(8)
  u <- rnac(400, nacModel("Clayton", 2, 1:3))
  fit <- fitNAC(u, c("Gumbel", "clayton", "Frank", "Clayton"))
  ch <- fit$candidates
  # each family once, as it is and as its survival copula
  expect_identical(ch$family[order(ch$family, lengths(ch$reflected))],
                   rep(c("Clayton", "Frank", "Gumbel"), each = 2))
  expect_identical(sort(lengths(ch$reflected)), rep(c(0L, 3L), each = 3))
  expect_identical(fit$family, "Clayton")
  expect_identical(fit$reflect, integer(0))
  expect_identical(ch$logLik[1], max(ch$logLik))
  expect_identical(ch$logLik[1], as.numeric(logLik(fit)))
  expect_identical(ch$AIC, -2 * ch$logLik + 2)
  # a candidate's log-likelihood is that of its tau fit at the data
  plain <- fitNAC(u, "Gumbel", survival = FALSE)
  expect_null(plain$candidates)
  expect_identical(ch$logLik[ch$family == "Gumbel" & lengths(ch$reflected) == 0],
                   as.numeric(logLik(plain)))
  expect_equal(ch$logLik[ch$family == "Gumbel" & lengths(ch$reflected) == 3],
               sum(dnac(pobs(u), nacReflect(plain$model, 1:3), log = TRUE)),
               tolerance = 1e-12)
})

test_that("fitNAC() joins within tol into one node and keeps them apart for tol = 0", {
  set.seed(4)
  u <- rnac(200, nacModel("Frank", 5, 1:5))
  tau <- corKendall(u)
  cases <- list(list(tol = 0, nodes = 4L), list(tol = 2, nodes = 1L))
  for (cs in cases) {
    fit <- fitNAC(u, "Frank", tol = cs$tol)
    expect_identical(nrow(fit$nodes), cs$nodes)
    expect_identical(length(nac_nodes(fit$model)), cs$nodes)
    expect_identical(fit$tol, cs$tol)
  }
  one <- fitNAC(u, "Frank", tol = 2)$nodes
  pairs <- tau[upper.tri(tau)]
  expect_equal(one$tau_data, mean(pairs))
  expect_identical(c(one$tau_min, one$tau_max), range(pairs))
  expect_identical(one$pairs, 10L)
  expect_equal(one$tau, one$tau_data, tolerance = 1e-8)
  # without tol, nodes merge by the standard errors of their taus
  expect_null(fitNAC(u, "Frank")$tol)
  expect_output(print(fitNAC(u, "Frank")), "merging nodes within 3 standard errors of tau")
})

test_that("fitNAC() clamps tau into the family's range and says so", {
  set.seed(9)
  z <- matrix(rnorm(600), 200)
  neg <- cbind(z[, 1], -z[, 1] + z[, 2], -z[, 1] + z[, 3])   # tau < 0 at the root
  strong <- cbind(z[, 1], z[, 1] + z[, 2] / 5, z[, 1] + z[, 3] / 5)
  cases <- list(
    list(x = neg, family = "Gumbel", theta = 1),
    list(x = neg, family = "Joe", theta = 1),
    list(x = neg, family = "AMH", theta = 0),
    list(x = neg, family = "Clayton", theta = tau2theta("Clayton", 1e-4)),
    list(x = neg, family = "Frank", theta = tau2theta("Frank", 1e-4)),
    list(x = strong, family = "AMH", theta = tau2theta("AMH", 1 / 3 - 1e-4)))
  for (cs in cases) {
    # without reflection, which would make the taus positive; the
    # negative taus also bring a warning, tested below
    fit <- suppressWarnings(fitNAC(cs$x, cs$family, reflect = FALSE))
    expect_identical(fit$nodes$range_clamped[1], TRUE)
    expect_identical(fit$model$theta, cs$theta, label = cs$family)
    expect_output(print(fit), "clamped to it at node 1")
  }
  expect_false(any(fitNAC(strong, "Gumbel")$nodes$range_clamped))
  expect_gt(suppressWarnings(fitNAC(neg, "Clayton", reflect = FALSE))$model$theta, 0)
})

test_that("the notes on clamps name one node, two nodes and more as in English", {
  clamps <- function(range, nesting, family = "Clayton")
    capture.output(velmora:::nac_print_clamps(
      data.frame(range_clamped = range, nesting_clamped = nesting), family))
  expect_identical(clamps(c(FALSE, TRUE), c(FALSE, FALSE)),
                   "Average tau outside the family's range, clamped to it at node 2")
  expect_identical(clamps(c(TRUE, FALSE, TRUE), c(TRUE, TRUE, FALSE)),
                   c("Average tau outside the family's range, clamped to it at nodes 1 and 3",
                     "Theta lowered to a child's theta for nesting at nodes 1 and 2"))
  expect_identical(clamps(c(TRUE, TRUE, FALSE, TRUE), logical(4)),
                   "Average tau outside the family's range, clamped to it at nodes 1, 2 and 4")
  expect_identical(clamps(logical(2), logical(2)), character(0))
  # an outer-power family's nodes nest by delta
  expect_identical(clamps(c(FALSE, FALSE), c(TRUE, FALSE), "BB1"),
                   "Delta lowered to a child's delta for nesting at node 1")
  # and in a fit: AMH reaches tau 1/3 at most
  set.seed(9)
  z <- matrix(rnorm(1200), 300)
  x <- cbind(z[, 1] + z[, 4], z[, 1] + z[, 2] / 5, z[, 1] + z[, 2] / 5 + z[, 3] / 20)
  expect_output(print(fitNAC(x, "AMH")), "clamped to it at nodes 1 and 2$")
})

test_that("print() and summary() show the tree, the variables and each node's taus", {
  set.seed(12)
  u <- rnac(500, tree3("Gumbel", c(0.2, 0.5, 0.75)))
  colnames(u) <- paste0("V", 1:8)
  fit <- fitNAC(u, c("Gumbel", "Joe"))
  expect_output(print(fit), "Gumbel family, dimension 8")
  expect_output(print(fit), "1 = V1, 2 = V2")
  expect_output(print(fit), paste0("Candidates by the log-likelihood at the tau estimates, the chosen first:\n",
                                   " family +reflected +logLik +AIC *\n Gumbel +none "))
  expect_output(print(summary(fit)), "the chosen first:\n family +reflected")
  s <- summary(fit)
  expect_s3_class(s, "summary.nacFit")
  expect_output(print(s), "4 V4, 5 V5, 6 V6")
  expect_output(print(s), "tau \\(data\\)")
  expect_identical(fit$nodes$depth, c(0L, 1L, 2L, 1L))
  expect_identical(fit$nodes$parent, c(0L, 1L, 2L, 1L))
  expect_identical(fit$nodes$vars, I(list(1L, 2:3, 4:6, 7:8)))
  expect_identical(fit$nodes$theta,
                   vapply(nac_nodes(fit$model), function(r) r$node$theta, 0))
})

test_that("the statistic is the squared distance of the empirical copula to the model", {
  set.seed(21)
  m <- nacModel("Joe", 1.5, 1, nacModel("Joe", 3, 2:3))
  x <- rnac(1500, m)
  x[, 2] <- round(x[, 2], 2)                          # ties
  u <- pobs(x)
  tu <- t(u)
  Cn <- vapply(seq_len(nrow(u)), function(k) mean(colSums(tu <= u[k, ]) == 3),
               0)
  g <- gofNAC(x, m, B = 1)
  expect_equal(unname(g$statistic), sum((Cn - pnac(u, m))^2),
               tolerance = 1e-12)
})

test_that("gofNAC() rejects a wrong family and keeps the true one", {
  truth <- nacModel("Clayton", 1, 1, nacModel("Clayton", 4, 2:3))
  set.seed(31)
  u <- rnac(2000, truth)
  cases <- list(list(family = "Gumbel", reject = TRUE),
                list(family = "Clayton", reject = FALSE))
  for (cs in cases) {
    fit <- fitNAC(u, cs$family)
    set.seed(32)
    g <- gofNAC(u, fit, B = 19)
    expect_identical(g$p.value <= 0.05, cs$reject, label = cs$family)
  }
})

test_that("gofNAC() tests outer-power families, refitting every sample as the data were", {
  set.seed(42)
  m <- nacModel("BB1", c(1, 1.2), 1, nacModel("BB1", c(1, 2), 2:3))
  x <- rnac(150, m)
  # a model alone: the simple hypothesis, its samples measured against it
  set.seed(2)
  g <- gofNAC(x, m, B = 4)
  expect_identical(g$method, "Cramer-von Mises test of the nested BB1 copula given, with nothing estimated (a simple hypothesis), parametric bootstrap")
  expect_identical(g$p.value * 5, round(g$p.value * 5))
  set.seed(2)
  expect_identical(gofNAC(x, m, B = 4), g)
  # a fit by maximum likelihood, by the Rosenblatt transform
  fit <- fitNAC(x, "BB1", method = "ml")
  set.seed(3)
  r <- gofNAC(x, fit, method = "rosenblatt", B = 2)
  expect_identical(r$method, paste("Anderson-Darling test of the Rosenblatt transform of a",
                                   "nested BB1 copula fitted by maximum likelihood on the tree",
                                   "chosen by AIC, with survival copulas among the candidates,",
                                   "parametric bootstrap"))
  expect_true(is.finite(r$statistic))
  # a choice among families of one and two parameters per node that chose
  # BB1: every sample is fitted with all three and keeps BB1, as the data
  # did
  mixed <- fitNAC(x, c("Gumbel", "Clayton", "BB1"), method = "ml")
  expect_identical(mixed$family, "BB1")
  set.seed(3)
  rm <- gofNAC(x, mixed, method = "rosenblatt", B = 2)
  expect_identical(rm$boot, r$boot)
  expect_identical(rm$method, paste("Anderson-Darling test of the Rosenblatt transform of a",
                                    "nested copula (BB1, chosen among Gumbel, Clayton, BB1 by AIC",
                                    "in every replicate) fitted by maximum likelihood on the tree",
                                    "chosen by AIC, with survival copulas among the candidates,",
                                    "parametric bootstrap"))
})

test_that("a bootstrap sample of a single outer-power candidate is fitted by maximum likelihood as fitNAC() fits it", {
  # one family, one tree (tol given), no survival copula: no choice to
  # make, but maximum likelihood still starts from the split the
  # likelihood prefers, in the data's fit and in every sample's
  for (f in c("BB6", "Frank-Gumbel")) {
    set.seed(1)
    x <- rnac(100, nacModel(f, if (f == "BB6") c(1.5, 1.3) else c(3, 1.3), 1:2))
    fit <- fitNAC(x, f, method = "ml", survival = FALSE, tol = 0.05)
    expect_null(fit$candidates)
    refit <- velmora:::nac_fit_procedure(velmora:::nac_fit_data(x, "ranks"),
                                         fit$control, quote(gofNAC()), light = TRUE)
    expect_identical(refit$model, fit$model, label = f)
  }
})

test_that("gofNAC() returns an htest and repeats with the seed", {
  set.seed(41)
  x <- rnac(200, nacModel("Gumbel", 2, 1:3))
  fit <- fitNAC(x, "Gumbel")
  set.seed(1)
  g <- gofNAC(x, fit, B = 9)
  expect_s3_class(g, "htest")
  expect_identical(names(g$statistic), "S_n")
  expect_identical(g$parameter, c(B = 9))
  expect_identical(g$data.name, "x")
  expect_identical(g$method,
                   "Cramer-von Mises test of a nested Gumbel copula, with survival copulas among the candidates, parametric bootstrap")
  expect_true(g$p.value >= 1 / 10 - 1e-12 && g$p.value <= 1)
  expect_identical(g$p.value * 10, round(g$p.value * 10))
  set.seed(1)
  expect_identical(gofNAC(x, fit, B = 9), g)
  expect_identical(gofNAC(x, fit$model, B = 1)$statistic, g$statistic)
  expect_output(print(g), "S_n = .*, B = 9, p-value")
  set.seed(1)
  expect_silent(gofNAC(x, fit, B = 2))
})

test_that("the Rosenblatt statistic is the Anderson-Darling distance of the chi-square combination", {
  set.seed(22)
  m <- nacModel("Frank", 2, 1, nacModel("Frank", 6, 2:3))
  x <- rnac(800, m)
  x[, 1] <- round(x[, 1], 2)                          # ties
  E <- rosenblatt(pobs(x), m)
  z <- sort(pchisq(rowSums(qnorm(E)^2), 3))
  n <- nrow(x)
  A <- -n - mean((2 * seq_len(n) - 1) * (log(z) + log(1 - rev(z))))
  g <- gofNAC(x, m, method = "rosenblatt", B = 1)
  expect_equal(unname(g$statistic), A, tolerance = 1e-10)
})

test_that("the Rosenblatt test rejects a wrong family and keeps its size", {
  truth <- nacModel("Clayton", 1, 1, nacModel("Clayton", 4, 2:3))
  set.seed(31)
  u <- rnac(1000, truth)
  # (against Frank, whose tails differ less, it has little power at this n;
  # the families as they are, without their survival copulas, which are
  # nearer Clayton's)
  for (f in c("Gumbel", "Joe", "AMH", "Clayton")) {
    set.seed(32)
    g <- gofNAC(u, fitNAC(u, f, survival = FALSE), method = "rosenblatt", B = 19)
    expect_identical(g$p.value <= 0.05, f != "Clayton", label = f)
  }
  # eight samples of the true family: p-values as from the uniform law
  p <- vapply(1:8, function(s) {
    set.seed(100 + s)
    v <- rnac(150, truth)
    gofNAC(v, fitNAC(v, "Clayton"), method = "rosenblatt", B = 19)$p.value
  }, 0)
  expect_lte(sum(p <= 0.05), 2)
  expect_gte(sum(p > 0.5), 2)
})

test_that("the Rosenblatt test returns an htest with its bootstrap and repeats the choice of family", {
  set.seed(43)
  x <- rnac(300, nacModel("Clayton", 2, 1, nacModel("Clayton", 5, 2:3)))
  fit <- fitNAC(x, "Clayton")
  set.seed(2)
  g <- gofNAC(x, fit, method = "rosenblatt", B = 9)
  expect_s3_class(g, "htest")
  expect_identical(names(g$statistic), "A_n")
  expect_identical(g$parameter, c(B = 9))
  expect_identical(g$method,
                   "Anderson-Darling test of the Rosenblatt transform of a nested Clayton copula, with survival copulas among the candidates, parametric bootstrap")
  expect_length(g$boot, 9)
  expect_identical(g$p.value, (1 + sum(g$boot >= g$statistic)) / 10)
  set.seed(2)
  expect_identical(gofNAC(x, fit, method = "rosenblatt", B = 9), g)
  # a fit that chose Clayton over Gumbel: every sample is fitted with both
  # and keeps Clayton, as the data did
  both <- fitNAC(x, c("Gumbel", "Clayton"))
  expect_identical(both$family, "Clayton")
  set.seed(2)
  gb <- gofNAC(x, both, method = "rosenblatt", B = 9)
  expect_identical(gb$boot, g$boot)
  expect_identical(gb$method,
                   "Anderson-Darling test of the Rosenblatt transform of a nested copula (Clayton, chosen among Gumbel, Clayton by the log-likelihood in every replicate), with survival copulas among the candidates, parametric bootstrap")
  # the Cramer-von Mises test carries its bootstrap too
  set.seed(2)
  gc <- gofNAC(x, fit, B = 9)
  expect_identical(gc$p.value, (1 + sum(gc$boot >= gc$statistic)) / 10)
})

test_that("gofNAC() reports one step of progress per replicate to progressr", {
  skip_if_not_installed("progressr")
  withr::local_options(progressr.enable = TRUE)
  set.seed(42)
  x <- rnac(100, nacModel("Frank", 3, 1:3))
  steps <- 0
  withCallingHandlers(gofNAC(x, fitNAC(x, "Frank"), B = 4),
                      progression = function(p)
                        if (identical(p$type, "update")) steps <<- steps + p$amount)
  expect_identical(steps, 4)
})

test_that("bad arguments are refused before anything is drawn", {
  good <- matrix(c(1, 4, 2, 8, 5, 7, 3, 6, 9), 3)
  m3 <- nacModel("Gumbel", 2, 1:3)
  fams <- paste("'family' must be one or more of \"AMH\", \"Clayton\", \"Frank\", \"Gumbel\", \"Joe\",",
                "\"BB1\", \"BB6\", \"AMH-Gumbel\", \"Frank-Gumbel\"")
  num <- "'x' must be a numeric matrix or data frame"
  cases <- list(
    list(quote(pobs(letters)), "'x' must be a numeric vector, matrix or data frame"),
    list(quote(pobs()), "argument \"x\" is missing, with no default"),
    list(quote(fitNAC(matrix(1:20 + 0.5 * (1:20)^2, 10))), "argument \"family\" is missing, with no default"),
    list(quote(gofNAC(matrix(c(1:10, 10:1), 10))), "argument \"model\" is missing, with no default"),
    list(quote(pobs(list(1, 2))), "'x' must be a numeric vector, matrix or data frame"),
    list(quote(pobs(c(1, NA))), "'x' must have no missing values (row 2 of column 1 is NA)"),
    list(quote(corKendall(1:3)), num),
    list(quote(corKendall(matrix(1:2, 1))), "'x' must have at least 2 rows"),
    list(quote(corKendall(cbind(1:3, c(1, NaN, 2)))),
         "'x' must have no missing values (row 2 of column 2 is NA)"),
    list(quote(fitNAC(matrix("a", 3, 2), "Gumbel")), num),
    list(quote(fitNAC(data.frame(a = 1:3, b = c("x", "y", "z")), "Gumbel")),
         "'x' must be a numeric matrix or data frame: column 2 (b) is not numeric"),
    list(quote(corKendall(iris)),
         "'x' must be a numeric matrix or data frame: column 5 (Species) is not numeric"),
    list(quote(fitNAC(array(1:12, c(3, 2, 2)), "Gumbel")), num),
    list(quote(fitNAC(good[, 1, drop = FALSE], "Gumbel")), "'x' must have at least 2 columns"),
    list(quote(fitNAC(good[1:2, ], "Gumbel")), "'x' must have at least 3 rows"),
    list(quote(fitNAC(cbind(good, 1), "Gumbel")),
         "'x' must have no constant column (column 4 is constant)"),
    list(quote(fitNAC(good, "Gauss")), fams),
    list(quote(fitNAC(good, c("Gumbel", NA))), fams),
    list(quote(fitNAC(good, 1)), fams),
    list(quote(fitNAC(good, character(0))), fams),
    list(quote(fitNAC(good, "Joe", tol = -0.1)), "'tol' must be a single number in [0, Inf)"),
    list(quote(fitNAC(good, "Joe", tol = NA)), "'tol' must be a single number in [0, Inf)"),
    list(quote(fitNAC(good, "Joe", tol = c(0.1, 0.2))), "'tol' must be a single number in [0, Inf)"),
    list(quote(fitNAC(good, "Joe", tol = "0.1")), "'tol' must be a single number in [0, Inf)"),
    list(quote(gofNAC(good[1:2, ], m3)), "'x' must have at least 3 rows"),
    list(quote(gofNAC(good, "Gumbel")), "'model' must be a nacModel() or fitNAC() object"),
    list(quote(gofNAC(good, nacModel("Gumbel", 2, 1:2))),
         "'model' must have dimension 3, the number of columns of 'x'"),
    list(quote(gofNAC(good, nacModel("Gumbel", 2, c(1, 2, 4)))),
         "'model' must have the variables 1 to 4 (variable 3 is missing)"),
    list(quote(gofNAC(good, m3, B = 0)), "'B' must be a single whole number in [1, 2147483647]"),
    list(quote(gofNAC(good, m3, B = 2.5)), "'B' must be a single whole number in [1, 2147483647]"),
    list(quote(gofNAC(good, m3, B = NA)), "'B' must be a single whole number in [1, 2147483647]"),
    list(quote(gofNAC(good, m3, "ks")), "'method' must be one of \"cvm\", \"rosenblatt\""),
    list(quote(gofNAC(good, m3, method = c("cvm", "rosenblatt"))),
         "'method' must be one of \"cvm\", \"rosenblatt\""))
  for (cs in cases) {
    expect_error_no_draw(eval(cs[[1]]), cs[[2]])
    err <- tryCatch(eval(cs[[1]]), error = identity)
    expect_identical(conditionCall(err), cs[[1]])
  }
})

test_that("the concordance counts of each observation are those of the definition, with ties", {
  set.seed(61)
  cases <- list(list(x = rnorm(40), y = rnorm(40)),
                list(x = sample(4, 33, TRUE), y = sample(3, 33, TRUE)),
                list(x = c(1, 1, 1, 2), y = c(5, 5, 4, 4)),
                list(x = 1:3, y = 3:1))
  for (cs in cases) {
    x <- cs$x
    y <- cs$y
    want <- vapply(seq_along(x), function(k) sum(sign(x[k] - x) * sign(y[k] - y)), 0)
    R <- cbind(rank(x), rank(y))
    expect_identical(velmora:::nac_concordances(R)[, 1], want)
  }
})

test_that("the standard error of a difference of average taus is the jackknife's", {
  set.seed(62)
  x <- rnac(30, nacModel("Clayton", 1, 1, nacModel("Clayton", 3, 2:4)))
  R <- apply(x, 2, rank)
  taua <- function(R) {
    n <- nrow(R)
    s <- sign(outer(R[, 1], R[, 1], "-"))
    t <- sapply(seq_len(ncol(R)), function(j) sign(outer(R[, j], R[, j], "-")))
    P <- velmora:::nac_pair_index(ncol(R))
    vapply(seq_len(max(P)), function(p) {
      ij <- which(P == p, arr.ind = TRUE)[1, ]
      sum(t[, ij[1]] * t[, ij[2]]) / (n * (n - 1))
    }, 0)
  }
  A <- c(4, 5, 6)            # the pairs among 2:4
  B <- c(1, 2, 3)            # variable 1 with 2, 3, 4
  T <- function(R) { t <- taua(R); mean(t[A]) - mean(t[B]) }
  n <- nrow(R)
  Tj <- vapply(seq_len(n), function(k) T(R[-k, ]), 0)
  want <- sqrt((n - 1) / n * sum((Tj - mean(Tj))^2))
  got <- velmora:::nac_se_diff(velmora:::nac_concordances(R), A, B)
  expect_equal(got, want, tolerance = 1e-12)
})

test_that("without tol, nodes merge by the standard error of their difference; tol keeps the old rule", {
  set.seed(5)
  small <- rnac(100, nacModel("Gumbel", tau2theta("Gumbel", 0.25), 1:2,
                              nacModel("Gumbel", tau2theta("Gumbel", 0.5), 3:5)))
  cases <- list(
    list(x = small, tol = NULL, nodes = 2L),
    list(x = small, tol = 2 / sqrt(100), nodes = 1L),
    list(x = USJudgeRatings, tol = NULL, nodes = 4L),
    list(x = USJudgeRatings, tol = 2 / sqrt(43), nodes = 2L))
  for (cs in cases) {
    fit <- suppressWarnings(fitNAC(cs$x, "Gumbel", tol = cs$tol))
    expect_identical(nrow(fit$nodes), cs$nodes)
    expect_identical(fit$tol, cs$tol)
  }
  # a fit made with tol is that of the agglomeration with that tol
  fit <- fitNAC(small, "Gumbel", tol = 0.05)
  expect_identical(fit$model, velmora:::nac_fit_tau(corKendall(small), "Gumbel", 0.05)$model)
})

test_that("fitNAC() warns of clearly negative taus, naming a few pairs", {
  set.seed(63)
  z <- matrix(rnorm(1000), 200)
  # negative: a with b, a with d, c with d, a with e
  x <- cbind(a = z[, 1], b = -z[, 1] + z[, 2], c = z[, 3], d = -z[, 1] - z[, 3],
             e = -z[, 1] + z[, 4], f = z[, 5])
  tau <- corKendall(x)
  neg <- sort(c(ab = tau["a", "b"], ad = tau["a", "d"], cd = tau["c", "d"],
                ae = tau["a", "e"]))
  # (without reflection: reflected, these taus would all turn positive)
  w <- tryCatch(fitNAC(x, "Gumbel", reflect = FALSE), warning = identity)
  expect_identical(conditionCall(w), quote(fitNAC(x, "Gumbel", reflect = FALSE)))
  pair <- function(k) sprintf("%s with %s (%.2f)", substr(names(neg)[k], 1, 1),
                              substr(names(neg)[k], 2, 2), neg[k])
  expect_identical(conditionMessage(w), paste0(
    "Kendall's tau is clearly negative (below -3.2 standard errors) for 4 pairs: ",
    pair(1), ", ", pair(2), ", ", pair(3), " and 1 more. ",
    "A nested Archimedean copula has no negative dependence, so the fit ",
    "cannot come near these taus. With reflect = TRUE fitNAC() reflects ",
    "variables (nacReflect()) to make them positive."))
  expect_silent(fitNAC(x, "Gumbel"))
  # two pairs, without names
  w <- tryCatch(fitNAC(unname(x[, 1:3]), "Gumbel", reflect = FALSE), warning = conditionMessage)
  expect_match(w, "-2.7 standard errors) for 1 pair: 1 with 2 (-0.", fixed = TRUE)
  # independent and positively dependent data: no warning
  expect_silent(fitNAC(z, "Gumbel"))
  expect_silent(fitNAC(rnac(200, nacModel("Gumbel", 2, 1:4)), "Gumbel"))
})

test_that("the table of candidates says which were clamped and by how much", {
  set.seed(64)
  u <- rnac(300, nacModel("Gumbel", tau2theta("Gumbel", 0.5), 1:2,
                          nacModel("Gumbel", tau2theta("Gumbel", 0.7), 3:4)))
  fit <- fitNAC(u, c("Gumbel", "AMH"), survival = FALSE)
  ch <- fit$candidates
  expect_identical(ch$family, c("Gumbel", "AMH"))
  expect_identical(ch$clamped, c(0L, 2L))
  amh <- fitNAC(u, "AMH", survival = FALSE)$nodes
  expect_identical(ch$distance, c(0, max(amh$tau_data) - (1 / 3 - 1e-4)))
  out <- capture.output(print(fit))
  expect_true(any(grepl(sprintf("^ AMH +[0-9.]+ +-[0-9.]+ +2 nodes, by up to %s *$",
                                format(signif(ch$distance[2], 2))), out)))
  expect_true(any(grepl("^ Gumbel +[0-9.]+ +-[0-9.]+ +none *$", out)))
  expect_output(print(summary(fit)), "2 nodes, by up to")
  # without clamps, no such column
  expect_false(any(grepl("clamped", capture.output(print(fitNAC(u, c("Gumbel", "Joe")))))))
})

test_that("summary() wraps long variable lists so that its node table stays one block", {
  fit <- fitNAC(USJudgeRatings, "Gumbel")
  for (width in c(70, 80, 100)) {
    out <- withr::with_options(list(width = width), capture.output(print(summary(fit))))
    head <- grep("^node +variables +theta", out)
    expect_length(head, 1)
    # the table down to the notes below it
    tab <- out[head:length(out)]
    tab <- tab[!grepl("^[A-Z]", tab)]
    expect_true(all(nchar(tab) <= width))
    # it holds every variable once, and no second header
    for (v in colnames(USJudgeRatings))
      expect_identical(sum(grepl(paste0("\\b[0-9]+ ", v, "\\b"), tab)), 1L, label = v)
    expect_false(any(grepl("^ *pairs *$", out)))
  }
})

test_that("gofNAC() checks the fit and the data before anything is drawn", {
  set.seed(65)
  x <- rnac(60, nacModel("Gumbel", 2, 1:3))
  fit <- fitNAC(x, "Gumbel")
  bad_tol <- function(v) { f <- fit; f["tol"] <- list(v); f }
  f_na <- bad_tol(NA)
  f_chr <- bad_tol("a")
  cases <- list(
    list(quote(gofNAC(cbind(x, 0.5), nacModel("Gumbel", 2, 1:4), B = 2)),
         "'x' must have no constant column (column 4 is constant)"),
    list(quote(gofNAC(x, f_na, B = 2)), "'model$tol' must be a single number in [0, Inf)"),
    list(quote(gofNAC(x, f_chr, B = 2)), "'model$tol' must be a single number in [0, Inf)"))
  for (cs in cases) {
    expect_error_no_draw(eval(cs[[1]]), cs[[2]])
    expect_identical(conditionCall(tryCatch(eval(cs[[1]]), error = identity)), cs[[1]])
  }
})

test_that("gofNAC() warns when a fit was made on other data", {
  set.seed(66)
  x <- rnac(80, nacModel("Clayton", 2, 1:3))
  y <- rnac(80, nacModel("Clayton", 2, 1:3))
  fit <- fitNAC(x, "Clayton")
  cases <- list(
    list(quote(gofNAC(x[1:50, ], fit, B = 2)),
         "'model' is a fit to other data than 'x' (it was fitted to 80 observations, 'x' has 50 rows); the p-value assumes a fit to 'x', as by fitNAC(x, ...)"),
    list(quote(gofNAC(y, fit, B = 2)),
         "'model' is a fit to other data than 'x' (its Kendall's tau matrix is not that of 'x'); the p-value assumes a fit to 'x', as by fitNAC(x, ...)"))
  for (cs in cases) {
    w <- tryCatch(eval(cs[[1]]), warning = identity)
    expect_identical(conditionMessage(w), cs[[2]])
    expect_identical(conditionCall(w), cs[[1]])
  }
  # the same data as a data frame or by a monotone transform: no warning
  expect_silent(gofNAC(as.data.frame(exp(x)), fit, B = 2))
})

test_that("the signs that make a tau matrix most positive are found", {
  # a block structure with signs (+, -, +, -, -, +): every pair made positive
  s0 <- c(1, -1, 1, -1, -1, 1)
  tau <- 0.5 * outer(s0, s0)
  diag(tau) <- 1
  expect_identical(velmora:::nac_reflect_signs(tau), s0)
  expect_identical(velmora:::nac_reflect_signs(-tau * (outer(s0, s0) < 0) + tau * (outer(s0, s0) > 0)),
                   rep(1, 6))
  # against every sign vector on random matrices (the optimum, or within
  # rounding of it)
  set.seed(11)
  for (k in 1:20) {
    d <- 7
    X <- matrix(runif(d * d, -1, 1), d)
    A <- (X + t(X)) / 2
    diag(A) <- 1
    all_s <- as.matrix(expand.grid(rep(list(c(1, -1)), d)))
    best <- max(apply(all_s, 1, function(s) sum(A * outer(s, s))))
    s <- velmora:::nac_reflect_signs(A)
    expect_gte(sum(A * outer(s, s)), best - 0.1 * abs(best))
    expect_identical(s[1], 1)
  }
})

test_that("gofNAC() of a model given alone tests that very model, refitting nothing", {
  truth <- nacModel("Clayton", 2, 1, nacModel("Clayton", 5, 2:3))
  set.seed(51)
  x <- rnac(300, truth)
  ns <- asNamespace("velmora")
  refits <- 0
  suppressMessages(trace("nac_fit_procedure", function() refits <<- refits + 1,
                         print = FALSE, where = ns))
  on.exit(suppressMessages(untrace("nac_fit_procedure", where = ns)))
  set.seed(52)
  g <- gofNAC(x, truth, B = 19)
  expect_identical(refits, 0)
  expect_identical(g$method,
                   "Cramer-von Mises test of the nested Clayton copula given, with nothing estimated (a simple hypothesis), parametric bootstrap")
  expect_gt(g$p.value, 0.1)
  # the family and tree of the data at other parameters: rejected (a fit
  # to the data would come near them)
  wrong <- nacModel("Clayton", 1, 1, nacModel("Clayton", 3, 2:3))
  for (method in c("cvm", "rosenblatt")) {
    set.seed(52)
    expect_lte(gofNAC(x, wrong, method = method, B = 19)$p.value, 0.05)
  }
  expect_identical(refits, 0)
  # a fit is refitted on every sample
  gofNAC(x, fitNAC(x, "Clayton"), B = 3)
  expect_identical(refits, 4)
})

test_that("known margins: the data are used as they are, not ranked", {
  m <- nacModel("Gumbel", 1.5, 1, nacModel("Gumbel", 3, 2:3))
  set.seed(53)
  U <- rnac(200, m)
  fit <- fitNAC(U, "Gumbel", margins = "known")
  ranks <- fitNAC(U, "Gumbel")
  # the same taus and so the same tau estimates, but the likelihood at U
  expect_identical(coef(fit), coef(ranks))
  expect_identical(fit$margins, "known")
  expect_identical(as.numeric(logLik(fit)), sum(dnac(U, fit$model, log = TRUE)))
  expect_false(identical(logLik(fit), logLik(ranks)))
  expect_output(print(fit), "merging nodes within 3 standard errors of tau, the margins known")
  # the test measures U itself against the model, and so do its samples
  Cn <- apply(U, 1, function(p) mean(colSums(t(U) <= p) == 3))
  set.seed(54)
  g <- gofNAC(U, fit, B = 2)
  expect_equal(unname(g$statistic), sum((Cn - pnac(U, fit$model))^2), tolerance = 1e-12)
  expect_match(g$method, "with known margins")
  V <- U
  V[5, 2] <- 1
  expect_error_no_draw(gofNAC(V, fit, B = 2),
                       "'x' must have values in (0, 1) with margins = \"known\" (row 5 of column 2 is 1)")
})

test_that("the merge path goes from the binary tree to one node, the nearest child merged first", {
  # tau 'a' within 1:2, 'b' of 3 with them, 'c' of 4 with the others
  taus <- function(a, b, c) {
    tau <- matrix(c, 4, 4)
    tau[1:3, 1:3] <- b
    tau[1, 2] <- tau[2, 1] <- a
    diag(tau) <- 1
    tau
  }
  cases <- list(
    list(tau = taus(0.7, 0.6, 0.3), trees = c("(((1,2),3),4)", "((1,2,3),4)", "(1,2,3,4)")),
    list(tau = taus(0.7, 0.4, 0.35), trees = c("(((1,2),3),4)", "((1,2),3,4)", "(1,2,3,4)")))
  for (cs in cases) {
    path <- velmora:::nac_merge_path(cs$tau)
    got <- vapply(path, function(nodes)
      velmora:::nac_tree_text(velmora:::nac_fit_nodes(nodes, cs$tau, "Gumbel")$model), "")
    expect_identical(got, cs$trees)
  }
})
