# Fitting by maximum likelihood, and what a fit answers: coef(), vcov(),
# logLik(), nobs(), confint(), simulate(), the pairwise matrices and the
# tree as a dendrogram.

# the registered families are `families` (helper-families.R)

thetas <- function(m) vapply(nac_nodes(m), function(r) r$node$theta, 0)

# The coefficients of a model as a fit names them: the nodes' thetas in
# preorder, or for an outer-power family the shared theta and the nodes'
# deltas.
coefs <- function(m) {
  p <- lapply(nac_nodes(m), function(r) r$node$theta)
  if (length(p[[1]]) == 1L) unlist(p) else c(p[[1]][1], vapply(p, `[`, 0, 2))
}

# Three nodes in a chain and a root with two children, at the taus of the
# levels (AMH within its range).
chain3 <- function(f, tau) {
  th <- family_par(f, tau)
  nacModel(f, th[[1]], 1, nacModel(f, th[[2]], 2:3, nacModel(f, th[[3]], 4:5)))
}
fork3 <- function(f, tau) {
  th <- family_par(f, tau)
  nacModel(f, th[[1]], 1, list(nacModel(f, th[[2]], 2:3), nacModel(f, th[[3]], 4:5)))
}
# (for an outer-power family a root's tau of 0.4 keeps its delta, 1.14,
# some 7 standard errors off the boundary at 1)
ml_taus <- function(f) {
  if (f == "AMH") c(0.05, 0.18, 0.31)
  else if (family_npar(f) > 1L) c(0.4, 0.55, 0.7) else c(0.25, 0.5, 0.7)
}

test_that("maximum likelihood lands within 4 standard errors of the truth and beats it in likelihood", {
  for (f in families) for (build in list(chain3, fork3)) {
    truth <- build(f, ml_taus(f))
    set.seed(101)
    x <- rnac(400, truth)
    # the tree from the data (AMH's weak taus need far more observations
    # to give it back) or given
    fit <- if (identical(build, chain3) && f != "AMH") fitNAC(x, f, method = "ml")
           else fitNAC(x, model = truth, method = "ml")
    expect_identical(fit$method, "ml")
    expect_true(fit$optim$converged)
    expect_lt(fit$optim$decrement, 1e-4)
    # the tree is recovered, so the nodes match in preorder
    expect_identical(lapply(nac_nodes(fit$model), function(r) r$node$vars),
                     lapply(nac_nodes(truth), function(r) r$node$vars), label = f)
    se <- sqrt(diag(vcov(fit)))
    expect_true(all(is.finite(se) & se > 0), label = f)
    z <- (coef(fit) - coefs(truth)) / se
    expect_lt(max(abs(z)), 4, label = paste(f, max(abs(z))))
    ll_truth <- sum(dnac(pobs(x), truth, log = TRUE))
    ll_tau <- as.numeric(logLik(fitNAC(x, f)))
    expect_gte(as.numeric(logLik(fit)), ll_truth, label = f)
    expect_gte(as.numeric(logLik(fit)), ll_tau, label = f)
    ci <- confint(fit)
    expect_true(all(ci[, 1] < coef(fit) & coef(fit) < ci[, 2]), label = f)
    # the log-likelihood is that of the model at the pseudo-observations
    expect_equal(as.numeric(logLik(fit)), sum(dnac(pobs(x), fit$model, log = TRUE)),
                 tolerance = 1e-12)
  }
})

test_that("the estimate and its standard error agree with the bivariate Clayton copula's closed form", {
  # c(u, v) = (1 + theta) (u v)^(-theta - 1) (u^-theta + v^-theta - 1)^(-2 - 1/theta)
  ll <- function(theta, u)
    sum(log1p(theta) - (theta + 1) * log(u[, 1] * u[, 2]) -
          (2 + 1 / theta) * log(u[, 1]^-theta + u[, 2]^-theta - 1))
  set.seed(102)
  x <- rnac(300, nacModel("Clayton", 2, 1:2))
  u <- pobs(x)
  best <- optimize(ll, c(0.5, 6), u = u, maximum = TRUE, tol = 1e-10)$maximum
  # the second derivative by Richardson extrapolation of central differences
  d2 <- function(h) (ll(best + h, u) - 2 * ll(best, u) + ll(best - h, u)) / h^2
  info <- -(4 * d2(5e-4) - d2(1e-3)) / 3
  fit <- fitNAC(x, "Clayton", method = "ml")
  # the maximum to within a thousandth of a standard error
  expect_lt(abs(coef(fit)[[1]] - best), 1e-3 / sqrt(info))
  expect_equal(as.numeric(logLik(fit)), ll(coef(fit)[[1]], u), tolerance = 1e-12)
  expect_lte(ll(best, u) - as.numeric(logLik(fit)), 1e-6)
  # the pseudo-observations given as known margins: the same estimate, with
  # the standard error of the information
  known <- fitNAC(u, "Clayton", method = "ml", margins = "known")
  expect_identical(coef(known), coef(fit))
  expect_equal(unname(vcov(known)[1, 1]), 1 / info, tolerance = 1e-5)
  expect_identical(known$se_type, "known")
  expect_output(print(known), "the margins known\n.*Standard errors: of known margins \\(the observed information\\)")
})

test_that("standard errors on ranks are those of the sandwich of Genest, Ghoudi and Rivest", {
  # the bivariate Clayton copula's log-density in closed form, its score,
  # information and mixed derivatives in u and v by D(); the rank terms
  # W(U_ij) = mean over k of 1(U_ij <= U_kj) d^2 l / d theta d u_j (U_k),
  # ties included
  l <- quote(log1p(th) - (th + 1) * log(u * v) - (2 + 1 / th) * log(u^-th + v^-th - 1))
  s <- D(l, "th")
  set.seed(112)
  x <- rnac(300, nacModel("Clayton", 2, 1:2))
  x[, 1] <- round(x[, 1], 2)
  fit <- fitNAC(x, "Clayton", method = "ml")
  U <- pobs(x)
  at <- list(th = coef(fit)[[1]], u = U[, 1], v = U[, 2])
  info <- -sum(eval(D(s, "th"), at))
  W <- function(j, m) vapply(U[, j], function(a) mean((U[, j] >= a) * m), 0)
  g <- eval(s, at) + W(1, eval(D(s, "u"), at)) + W(2, eval(D(s, "v"), at))
  want <- sum((g - mean(g))^2) / info^2
  expect_equal(unname(vcov(fit)[1, 1]), want, tolerance = 1e-5)
  expect_gt(want, 1.5 / info)                 # the ranks' error adds to it
  expect_identical(fit$se_type, "ranks")
  expect_output(print(fit), "Standard errors: of the pseudo-likelihood on ranks")
  expect_output(print(summary(fit)), "std. error: of the pseudo-likelihood on ranks")
})

test_that("the sandwich's points stacked in groups of variables give the same standard errors", {
  # one stack of all points, and stacks of one and of two variables
  set.seed(113)
  x <- rnac(200, nacModel("Frank", 2, 1, nacModel("Frank", 5, 2:3)))
  fit <- fitNAC(x, model = nacModel("Frank", 2, 1, nacModel("Frank", 5, 2:3)),
                method = "ml")
  U <- pobs(x)
  th <- unname(coef(fit))
  sk <- velmora:::nac_ml_skeleton(fit$model)
  info <- velmora:::nac_ml_information(th, sk, U)
  V <- velmora:::nac_ml_sandwich(th, sk, U, info$vcov, info$bounds)
  expect_equal(unname(V), unname(vcov(fit)), tolerance = 1e-12)
  for (stack in c(200 * 3 * 3, 200 * 3 * 5))
    expect_identical(velmora:::nac_ml_sandwich(th, sk, U, info$vcov, info$bounds,
                                               stack = stack), V,
                     label = paste("stacks of", stack, "values"))
})

test_that("a child at its parent's theta has no standard error, and its parent that of the merged node", {
  # flat data fitted with a child: in most samples the child's estimate
  # sits at its parent's theta
  tree <- nacModel("Gumbel", 2, 1:2, nacModel("Gumbel", 2.5, 3:4))
  set.seed(1)
  x <- rnac(300, nacModel("Gumbel", 2, 1:4))
  fit <- fitNAC(x, model = tree, method = "ml")
  flat <- fitNAC(x, model = nacModel("Gumbel", 2, 1:4), method = "ml")
  expect_identical(fit$nodes$boundary, c(FALSE, TRUE))
  expect_lt(coef(fit)[[2]] - coef(fit)[[1]], 1e-4)
  expect_equal(coef(fit)[[1]], coef(flat)[[1]], tolerance = 1e-4)
  V <- vcov(fit)
  expect_identical(is.na(V), matrix(c(FALSE, TRUE, TRUE, TRUE), 2,
                                    dimnames = dimnames(V)))
  expect_equal(V[1, 1], vcov(flat)[1, 1], tolerance = 1e-3)
  ci <- confint(fit)
  expect_identical(is.na(ci[, 1]), c("theta[1]" = FALSE, "theta[2]" = TRUE))
  expect_output(print(fit), "without a standard error, at node 2")
  expect_output(print(summary(fit)), "\n  2 +3, 4 +[0-9.]+ +NA ")
  # independent data: the root at independence (theta = 1) has none
  set.seed(5)
  ind <- fitNAC(matrix(runif(1200), 300), model = tree, method = "ml")
  expect_identical(ind$nodes$boundary, c(TRUE, FALSE))
  expect_lt(coef(ind)[[1]] - 1, 1e-6)
  expect_true(is.na(vcov(ind)[1, 1]) && is.finite(vcov(ind)[2, 2]))
  expect_identical(confint(ind)[2, 1], 1)                      # clipped to the range
})

test_that("a maximisation stuck at a boundary that is no maximum starts again", {
  # AMH cannot reach these returns' taus: from the tau estimates (both
  # clamped below 1/3) the child first merges into the root, a boundary
  # below the maximum, where the child rises to the end of AMH's range
  x <- diff(log(EuStockMarkets))
  tree <- fitNAC(x, "AMH", survival = FALSE)$model
  fit <- fitNAC(x, model = tree, method = "ml", survival = FALSE)
  flat <- fitNAC(x, model = nacModel("AMH", 0.5, 1:4), method = "ml",
                 survival = FALSE)
  expect_gt(as.numeric(logLik(fit)), as.numeric(logLik(flat)) + 1)
  expect_identical(fit$nodes$boundary, c(FALSE, TRUE))
  expect_gt(coef(fit)[[2]], 1 - 1e-4)
})

test_that("an estimate stuck at the largest theta the maximisation takes is at the boundary, with a warning", {
  # two equal columns: the likelihood rises without bound in theta
  set.seed(1)
  u <- runif(200)
  capped <- c(Clayton = "9.7e+08", Gumbel = "4.85e+08", Joe = "9.7e+08")
  msg <- "the likelihood of the %s family has no maximum at node %d: it still rises at theta = %s, the largest the maximisation takes; the estimate is left there, at the boundary, without a standard error"
  for (f in families1) {
    if (f %in% names(capped)) {
      expect_warning(fit <- fitNAC(cbind(u, u), f, method = "ml"),
                     sprintf(msg, f, 1L, capped[[f]]), fixed = TRUE)
    } else {
      # AMH and Frank stop at the end of their models' range, a boundary
      # of the model itself
      expect_no_warning(fit <- fitNAC(cbind(u, u), f, method = "ml"))
    }
    expect_identical(fit$nodes$boundary, TRUE, label = f)
    expect_identical(unname(vcov(fit)), matrix(NA_real_), label = f)
    expect_identical(unname(confint(fit)), matrix(NA_real_, 1, 2), label = f)
    expect_output(print(fit), "without a standard error, at node 1")
  }
  # a child stuck there: held at its estimate, its parent keeps a
  # standard error
  x <- rnac(200, nacModel("Clayton", 1, 1:2))[, c(1, 1, 2)]
  expect_warning(fit <- fitNAC(x, "Clayton", method = "ml"),
                 "has no maximum at node 2: ", fixed = TRUE)
  expect_identical(fit$nodes$boundary, c(FALSE, TRUE))
  expect_identical(is.na(vcov(fit)), matrix(c(FALSE, TRUE, TRUE, TRUE), 2,
                                            dimnames = dimnames(vcov(fit))))
  expect_gt(vcov(fit)[1, 1], 0)
})

test_that("several families are each fitted and the largest likelihood kept", {
  set.seed(103)
  th <- tau2theta("Joe", c(0.3, 0.6))
  x <- rnac(200, nacModel("Joe", th[1], 1, nacModel("Joe", th[2], 2:3)))
  fams <- c("Clayton", "Joe", "Gumbel")
  # one tree (tol = 0: binary), the families as they are: all maximised
  fit <- fitNAC(x, fams, method = "ml", tol = 0, survival = FALSE)
  each <- lapply(fams, function(f) fitNAC(x, f, method = "ml", tol = 0, survival = FALSE))
  ll <- vapply(each, function(f) as.numeric(logLik(f)), 0)
  ch <- fit$candidates
  expect_identical(fit$family, "Joe")
  expect_identical(ch$family, fams[order(-ll)])
  expect_identical(ch$logLik, sort(ll, decreasing = TRUE))
  expect_identical(ch$AIC, -2 * ch$logLik + 2 * 2)
  expect_identical(coef(fit), coef(each[[2]]))
  expect_output(print(fit), "Candidates by AIC, the chosen first \\(3 of 3 maximised")
  # with their survival copulas and the trees of the merge path: the
  # nac_ml_tries best by AIC at the tau estimates are maximised
  auto <- fitNAC(x, fams, method = "ml")
  ch <- auto$candidates
  expect_identical(nrow(ch), 12L)                  # 3 families, 2 sets, 2 trees
  crit0 <- -2 * ch$logLik.tau + 2 * ch$nodes
  tried <- !is.na(ch$logLik)
  expect_identical(sum(tried), 5L)
  expect_lt(max(crit0[tried]), min(crit0[!tried]))
  expect_identical(ch$AIC[1], min(ch$AIC, na.rm = TRUE))
  expect_identical(auto$family, "Joe")
  expect_identical(as.numeric(logLik(auto)), ch$logLik[1])
})

# The jackknife variance of the average of the three Kendall's taus of the
# columns of x, from the leave-one-out averages.
jack_var_tau3 <- function(x) {
  taua <- function(x) {
    n <- nrow(x)
    s <- function(j) sign(outer(x[, j], x[, j], "-"))
    mean(c(sum(s(1) * s(2)), sum(s(1) * s(3)), sum(s(2) * s(3)))) / (n * (n - 1))
  }
  n <- nrow(x)
  tj <- vapply(seq_len(n), function(k) taua(x[-k, ]), 0)
  (n - 1) / n * sum((tj - mean(tj))^2)
}

test_that("a fit on Kendall's tau has its log-likelihood and jackknife standard errors", {
  set.seed(104)
  x <- rnac(40, nacModel("Gumbel", 2, 1:3))
  fit <- fitNAC(x, "Gumbel", tol = 2)
  expect_identical(fit$method, "tau")
  expect_identical(as.numeric(logLik(fit)), sum(dnac(pobs(x), fit$model, log = TRUE)))
  # theta = 1 / (1 - tau): the variance of theta is theta^4 times the
  # jackknife variance of the average of the three taus
  expect_equal(unname(vcov(fit)[1, 1]), coef(fit)[[1]]^4 * jack_var_tau3(x),
               tolerance = 1e-10)
  # clamped nodes have none
  set.seed(9)
  z <- matrix(rnorm(600), 200)
  neg <- suppressWarnings(fitNAC(cbind(z[, 1], -z[, 1] + z[, 2], -z[, 1] + z[, 3]), "Gumbel",
                                 reflect = FALSE))
  expect_true(is.na(vcov(neg)[1, 1]))
})

test_that("a tree given is fitted on tau by the averages of its nodes' pairs", {
  set.seed(111)
  x <- rnac(300, fork3("Gumbel", c(0.2, 0.4, 0.6)))
  found <- fitNAC(x, "Gumbel")
  given <- fitNAC(x, model = found$model)
  expect_identical(given$tree, "given")
  expect_equal(coef(given), coef(found), tolerance = 1e-14)
  expect_equal(given$nodes, found$nodes, tolerance = 1e-14)
  # another tree: variable 1 with 2:3 in a child, 4:5 in the root
  tau <- corKendall(x)
  m <- nacModel("Gumbel", 1.2, 4:5, nacModel("Gumbel", 1.5, 1:3))
  fit <- fitNAC(x, model = m)
  child <- mean(tau[1:3, 1:3][upper.tri(diag(3))])
  root <- mean(c(tau[4, 5], tau[1:3, 4:5]))
  expect_equal(fit$nodes$tau_data, c(root, child), tolerance = 1e-14)
  expect_equal(coef(fit), c("theta[1]" = 1 / (1 - root), "theta[2]" = 1 / (1 - child)),
               tolerance = 1e-12)
  expect_output(print(fit), "Fitted by Kendall's tau to 300 observations, the tree given")
})

test_that("the methods of a fit answer as lm() fits do", {
  set.seed(105)
  x <- rnac(200, fork3("Frank", c(0.2, 0.4, 0.6)))
  colnames(x) <- c("a", "b", "c", "d", "e")
  for (method in c("tau", "ml")) {
    fit <- fitNAC(x, "Frank", method = method)
    cf <- coef(fit)
    expect_identical(names(cf), c("theta[1]", "theta[2]", "theta[3]"))
    expect_identical(unname(cf), thetas(fit$model))
    V <- vcov(fit)
    expect_identical(dimnames(V), list(names(cf), names(cf)))
    expect_identical(V, t(V))
    ll <- logLik(fit)
    expect_s3_class(ll, "logLik")
    expect_identical(attr(ll, "df"), 3L)
    expect_identical(attr(ll, "nobs"), 200L)
    expect_identical(nobs(fit), 200L)
    expect_identical(AIC(fit), -2 * as.numeric(ll) + 6)
    expect_identical(BIC(fit), -2 * as.numeric(ll) + 3 * log(200))
    ci <- confint(fit, level = 0.9)
    expect_identical(colnames(ci), c("5 %", "95 %"))
    se <- sqrt(diag(V))
    expect_equal(ci[, 2] - ci[, 1], 2 * qnorm(0.95) * se)
    expect_identical(confint(fit, 2), confint(fit)[2, , drop = FALSE])
    expect_identical(confint(fit, "theta[3]"), confint(fit)[3, , drop = FALSE])
    expect_output(print(summary(fit)), "std. error")
  }
  expect_output(print(fitNAC(x, "Frank", method = "ml")),
                "Fitted by maximum likelihood to 200 observations, the tree by agglomeration")
  expect_output(print(fitNAC(x, "Frank", method = "ml")), "Log-likelihood [0-9.]+ \\(3 parameters\\), AIC -")
})

test_that("an outer-power family is fitted on tau by its documented moment fit", {
  # theta from the root, 1 - tau_theta = sqrt(1 - tau_root); each node's
  # delta = (1 - tau_theta) / (1 - tau_node), so that the model's taus are
  # the data's
  set.seed(112)
  x <- rnac(300, fork3("BB1", c(0.2, 0.4, 0.6)))
  fit <- fitNAC(x, "BB1")
  tau <- fit$nodes$tau_data
  tb <- 1 - sqrt(1 - tau[1])
  theta <- tau2theta("Clayton", tb)
  delta <- (1 - tb) / (1 - tau)
  expect_identical(fit$method, "tau")
  expect_equal(coef(fit), c(theta = theta, "delta[1]" = delta[1], "delta[2]" = delta[2],
                            "delta[3]" = delta[3]), tolerance = 1e-13)
  expect_equal(fit$nodes$theta, rep(theta, 3), tolerance = 1e-13)
  expect_equal(fit$nodes$tau, tau, tolerance = 1e-10)
  expect_identical(names(fit$nodes)[4:6], c("theta", "delta", "tau"))
  expect_identical(attr(logLik(fit), "df"), 4L)
  # the jackknife's standard errors by the delta method through the moment
  # fit: for one node theta = 2 tb / (1 - tb) and delta = (1 - tau)^(-1/2)
  # with 1 - tb = sqrt(1 - tau), so d theta / d tau = (1 - tau)^(-3/2) and
  # d delta / d tau = (1 - tau)^(-3/2) / 2, times the jackknife variance of
  # the average of the three taus
  set.seed(104)
  y <- rnac(40, nacModel("BB1", c(1, 1.5), 1:3))
  one <- fitNAC(y, "BB1", tol = 2)
  g <- (1 - one$nodes$tau_data)^-1.5 * c(1, 1 / 2)
  expect_equal(unname(vcov(one)), outer(g, g) * jack_var_tau3(y), tolerance = 1e-5)
  # the tree given
  given <- fitNAC(x, model = fit$model)
  expect_equal(coef(given), coef(fit), tolerance = 1e-14)
})

test_that("maximum likelihood of an outer-power family: theta shared, a delta per node", {
  set.seed(113)
  truth <- chain3("BB6", c(0.3, 0.5, 0.7))
  x <- rnac(300, truth)
  fit <- fitNAC(x, "BB6", method = "ml")
  cf <- coef(fit)
  expect_identical(names(cf), c("theta", "delta[1]", "delta[2]", "delta[3]"))
  expect_identical(fit$df, 4L)
  pars <- lapply(nac_nodes(fit$model), function(r) r$node$theta)
  expect_identical(vapply(pars, `[`, 0, 1), rep(cf[["theta"]], 3))
  expect_identical(vapply(pars, `[`, 0, 2), unname(cf[-1]))
  expect_identical(fit$nodes$delta, unname(cf[-1]))
  expect_identical(fit$nodes$tau, theta2tau("BB6", cbind(fit$nodes$theta, fit$nodes$delta)))
  expect_identical(rownames(confint(fit)), names(cf))
  expect_true(all(confint(fit)[, 1] >= c(1, 1, 1, 1)))
  out <- capture.output(print(summary(fit)))
  expect_true(any(grepl("^theta = [0-9.]+ \\(std. error [0-9.]+\\), shared by the nodes$", out)))
  expect_true(any(grepl("^node +variables +delta +std. error +tau", out)))
  # the nesting order: a child's delta at least its parent's
  expect_true(all(diff(unname(cf[-1])) >= 0))
  # choosing among families counts each one's parameters
  both <- fitNAC(x, c("Joe", "BB6"), method = "ml")
  tab <- both$candidates
  expect_identical(tab$parameters, tab$nodes + (tab$family == "BB6"))
  expect_identical(tab$AIC, -2 * tab$logLik + 2 * tab$parameters)
  expect_identical(both$df, if (both$family == "Joe") 3L else 4L)
  # a flat tree at delta = 1 is the base family at the same theta
  m1 <- nacModel("BB6", c(2, 1), 1:3)
  u <- pobs(x[, 1:3])
  expect_equal(dnac(u, m1, log = TRUE), dnac(u, nacModel("Joe", 2, 1:3), log = TRUE),
               tolerance = 1e-12)
})

test_that("on the stock index returns the survival BB1 copula by maximum likelihood reaches AIC -3850", {
  # all four variables reflected: the fit of the reversed returns, or of a
  # model given with its variables reflected
  x <- diff(log(EuStockMarkets))
  fit <- fitNAC(-x, "BB1", method = "ml")
  expect_lt(AIC(fit), -3850)
  refl <- fitNAC(x, model = nacReflect(fit$model, 1:4), method = "ml")
  expect_equal(as.numeric(logLik(refl)), as.numeric(logLik(fit)), tolerance = 1e-6)
  expect_identical(refl$model$reflect, 1:4)
  # both tails: the lower tail of the returns from BB1's upper one
  tl <- tailMatrix(refl)
  expect_true(all(tl$lower[upper.tri(tl$lower)] > 0.3 & tl$upper[upper.tri(tl$upper)] > 0.1))
})

test_that("simulate() draws samples like the data and handles the seed as stats::simulate()", {
  set.seed(106)
  x <- rnac(50, nacModel("Clayton", 1, 1:3))
  colnames(x) <- c("p", "q", "r")
  fit <- fitNAC(x, "Clayton")
  set.seed(7)
  s <- simulate(fit, nsim = 2, seed = 3)
  after <- runif(1)
  set.seed(3)
  want <- list(sim_1 = rnac(50, fit$model), sim_2 = rnac(50, fit$model))
  colnames(want$sim_1) <- colnames(want$sim_2) <- colnames(x)
  expect_identical(unclass(s)[1:2], want)
  expect_identical(attr(s, "seed"), structure(3, kind = as.list(RNGkind())))
  set.seed(7)
  expect_identical(runif(1), after)                    # the stream is put back
  # without a seed: the current stream, whose state is the attribute
  set.seed(8)
  state <- .Random.seed
  s <- simulate(fit)
  set.seed(8)
  expect_identical(s$sim_1, `colnames<-`(rnac(50, fit$model), colnames(x)))
  expect_identical(attr(s, "seed"), state)
})

test_that("tauMatrix() and tailMatrix() give each pair the value of its lowest common node", {
  m <- nacModel("Gumbel", 1.5, 3, list(nacModel("Gumbel", 2, c(1, 5)),
                                       nacModel("Gumbel", 3, 2, nacModel("Gumbel", 4, c(4, 6)))))
  node <- rbind(c(0, 1, 1, 1, 2, 1),
                c(1, 0, 1, 3, 1, 3),
                c(1, 1, 0, 1, 1, 1),
                c(1, 3, 1, 0, 1, 4),
                c(2, 1, 1, 1, 0, 1),
                c(1, 3, 1, 4, 1, 0))
  theta <- c(1.5, 2, 3, 4)
  tau <- tauMatrix(m)
  want <- matrix(theta2tau("Gumbel", theta[pmax(node, 1)]), 6)
  diag(want) <- 1
  expect_identical(tau, want)
  tl <- tailMatrix(m)
  expect_identical(names(tl), c("lower", "upper", "lower_upper"))
  up <- matrix(tailDependence("Gumbel", theta[pmax(node, 1)])$upper, 6)
  diag(up) <- 1
  expect_identical(tl$upper, up)
  expect_identical(tl$lower, diag(6))
  # of a fit: its model, named by the data
  set.seed(107)
  x <- rnac(100, nacModel("Clayton", 2, 1, nacModel("Clayton", 5, 2:3)))
  colnames(x) <- c("a", "b", "c")
  fit <- fitNAC(x, "Clayton")
  expect_identical(tauMatrix(fit), `dimnames<-`(tauMatrix(fit$model), list(colnames(x), colnames(x))))
  expect_identical(tailMatrix(fit)$lower["b", "c"], 2^(-1 / fit$model$children[[1]]$theta))
  for (f in families) {
    tm <- tauMatrix(chain3(f, ml_taus(f)))
    expect_equal(tm[4, 5], ml_taus(f)[3], label = f)
    expect_equal(tm[1, 5], ml_taus(f)[1], label = f)
  }
})

test_that("rnac(), pnac() and dnac() take a fit for its model", {
  set.seed(108)
  x <- rnac(100, nacModel("Joe", 2, 1:3))
  fit <- fitNAC(x, "Joe")
  u <- pobs(x)[1:5, ]
  expect_identical(pnac(u, fit), pnac(u, fit$model))
  expect_identical(dnac(u, fit, log = TRUE), dnac(u, fit$model, log = TRUE))
  set.seed(1)
  a <- rnac(10, fit)
  set.seed(1)
  expect_identical(a, rnac(10, fit$model))
  # and fitNAC() takes the tree of a fit
  expect_identical(coef(fitNAC(x, model = fit, method = "ml")),
                   coef(fitNAC(x, "Joe", method = "ml")))
})

test_that("the tree is a dendrogram with the variables as leaves and nodes at 1 - tau", {
  m <- nacModel("Clayton", 1, 3, list(nacModel("Clayton", 2, c(1, 5)),
                                      nacModel("Clayton", 6, c(2, 4))))
  d <- as.dendrogram(m, labels = letters[1:5])
  expect_s3_class(d, "dendrogram")
  expect_identical(attr(d, "members"), 5L)
  expect_identical(attr(d, "height"), 1 - theta2tau("Clayton", 1))
  expect_identical(labels(d), c("a", "e", "b", "d", "c"))
  expect_identical(vapply(d, function(b) attr(b, "height"), 0),
                   c(1 - theta2tau("Clayton", c(2, 6)), 0))
  expect_identical(order.dendrogram(d), c(1L, 5L, 2L, 4L, 3L))
  grDevices::pdf(NULL)
  on.exit(grDevices::dev.off())
  expect_identical(plot(m), as.dendrogram(m))
  expect_identical(plot(m, horiz = TRUE), as.dendrogram(m))
  set.seed(109)
  x <- rnac(60, m)
  colnames(x) <- paste0("V", 1:5)
  fit <- fitNAC(x, "Clayton", method = "ml")
  expect_identical(labels(plot(fit)), labels(as.dendrogram(fit)))
  expect_true(all(labels(as.dendrogram(fit)) %in% colnames(x)))
})

test_that("bad arguments of the fit and its methods are refused in the caller's call", {
  good <- matrix(c(1, 4, 2, 8, 5, 7, 3, 6, 9, 2, 1, 3), 4)
  m3 <- nacModel("Gumbel", 2, 1:3)
  set.seed(110)
  x <- rnac(30, m3)
  fit <- fitNAC(x, "Gumbel")
  cases <- list(
    list(quote(fitNAC(good, "Gumbel", method = "mle")), "'method' must be one of \"tau\", \"ml\""),
    list(quote(fitNAC(good, "Gumbel", method = NA)), "'method' must be one of \"tau\", \"ml\""),
    list(quote(fitNAC(good, model = nacModel("Gumbel", 2, 1:2))),
         "'model' must have dimension 3, the number of columns of 'x'"),
    list(quote(fitNAC(good, model = "m")), "'model' must be a nacModel() or fitNAC() object"),
    list(quote(fitNAC(good, "Gumbel", survival = NA)), "'survival' must be TRUE or FALSE"),
    list(quote(fitNAC(good, "Gumbel", criterion = "AICc")),
         "'criterion' must be one of \"AIC\", \"BIC\""),
    list(quote(fitNAC(good, "Gumbel", margins = "uniform")),
         "'margins' must be one of \"ranks\", \"known\""),
    list(quote(fitNAC(good / 8, "Gumbel", margins = "known")),
         "'x' must have values in (0, 1) with margins = \"known\" (row 4 of column 1 is 1)"),
    list(quote(fitNAC(cbind(5:8 / 10, c(0.1, 0.2, 0.3, 0)), "Gumbel", margins = "known")),
         "'x' must have values in (0, 1) with margins = \"known\" (row 4 of column 2 is 0)"),
    list(quote(fitNAC(good, model = m3, tol = 0.1)), "'tol' must be NULL when 'model' gives the tree"),
    list(quote(fitNAC(good, model = nacModel("Gumbel", 2, 1:2, nacModel("Gumbel", 3, 3)))),
         "'model' must have two or more variables or children at every node (node 2 has one)"),
    list(quote(confint(fit, level = 1)), "'level' must be a single number in (0, 1)"),
    list(quote(confint(fit, parm = 2)), "'parm' must be names or numbers of the coefficients (theta[1])"),
    list(quote(confint(fit, parm = "theta")), "'parm' must be names or numbers of the coefficients (theta[1])"),
    list(quote(simulate(fit, nsim = 0)), "'nsim' must be a single whole number in [1, 2147483647]"),
    list(quote(simulate(fit, seed = "a")), "'seed' must be a single whole number in [-2147483647, 2147483647]"),
    list(quote(tauMatrix(3)), "'model' must be a nacModel() or fitNAC() object"),
    list(quote(tailMatrix()), "argument \"model\" is missing, with no default"),
    list(quote(plot(m3, labels = c("a", "b"))), "'labels' must be NULL or 3 names, one per variable"),
    list(quote(as.dendrogram(fit, labels = 1:4)), "'labels' must be NULL or 3 names, one per variable"))
  for (cs in cases) {
    expect_error_no_draw(eval(cs[[1]]), cs[[2]])
    expect_identical(conditionCall(tryCatch(eval(cs[[1]]), error = identity)), cs[[1]])
  }
})

test_that("the tree by AIC finds a binary tree that the merge rule merges", {
  th <- tau2theta("Gumbel", c(0.3, 0.5, 0.58))
  truth <- nacModel("Gumbel", th[1], 4, nacModel("Gumbel", th[2], 3,
                                                 nacModel("Gumbel", th[3], 1:2)))
  for (seed in c(1, 3)) {
    set.seed(seed)
    U <- rnac(300, truth)
    rule <- fitNAC(U, "Gumbel")
    expect_identical(rule$nodes$vars, I(list(4L, 1:3)), label = seed)
    fit <- fitNAC(U, "Gumbel", method = "ml")
    expect_identical(fit$tree, "chosen")
    expect_identical(fit$nodes$vars, I(list(4L, 3L, 1:2)), label = seed)
    expect_identical(fit$reflect, integer(0))
    # the binary tree, the merge rule's and one node, as they are and
    # reflected
    ch <- fit$candidates
    expect_setequal(unique(ch$tree), c("(((1,2),3),4)", "((1,2,3),4)", "(1,2,3,4)"))
    expect_identical(nrow(ch), 6L)
    expect_output(print(fit), "the tree by agglomeration on Kendall's tau, chosen by AIC among 3 trees of its merge path")
    # BIC: the same trees, the penalty log(n) per node
    bic <- fitNAC(U, "Gumbel", method = "ml", criterion = "BIC")
    tried <- !is.na(bic$candidates$logLik)
    expect_identical(bic$candidates$BIC[tried],
                     -2 * bic$candidates$logLik[tried] + log(300) * bic$candidates$nodes[tried])
    expect_identical(bic$criterion, "BIC")
    expect_output(print(bic), "Candidates by BIC")
  }
  # with tol, the tree of the agglomeration alone
  fixed <- fitNAC(U, "Gumbel", method = "ml", tol = 0.2, survival = FALSE)
  expect_identical(fixed$tree, "agglomeration")
  expect_null(fixed$candidates)
})

test_that("the family is chosen on a given tree", {
  tree <- nacModel("Gumbel", 1.5, 1, nacModel("Gumbel", 3, 2:3))
  th <- tau2theta("Joe", c(0.3, 0.6))
  set.seed(72)
  U <- rnac(400, nacModel("Joe", th[1], 1, nacModel("Joe", th[2], 2:3)))
  for (method in c("tau", "ml")) {
    fit <- fitNAC(U, c("Gumbel", "Joe", "Clayton"), model = tree, method = method)
    expect_identical(fit$family, "Joe", label = method)
    expect_identical(fit$tree, "given")
    expect_identical(fit$nodes$vars, I(list(1L, 2:3)))
    expect_identical(nrow(fit$candidates), 6L)
    expect_identical(unique(fit$candidates$tree), "(1,(2,3))")
  }
})

test_that("a survival sample is fitted as the survival copula", {
  m <- nacReflect(nacModel("Clayton", 1, 1, nacModel("Clayton", 4, 2:3)), 1:3)
  set.seed(71)
  U <- rnac(600, m)
  for (method in c("tau", "ml")) {
    fit <- fitNAC(U, c("Clayton", "Frank", "Gumbel"), method = method)
    expect_identical(fit$family, "Clayton", label = method)
    expect_identical(fit$reflect, 1:3, label = method)
    expect_identical(fit$model$reflect, 1:3)
    expect_false(fit$searched)
    expect_equal(as.numeric(logLik(fit)), sum(dnac(pobs(U), fit$model, log = TRUE)),
                 tolerance = 1e-10)
    # the family as it is comes far behind
    plain <- fitNAC(U, "Clayton", method = method, survival = FALSE)
    expect_identical(plain$reflect, integer(0))
    expect_gt(as.numeric(logLik(fit)) - as.numeric(logLik(plain)), 50)
  }
  expect_output(print(fit), "\n Clayton +1:3 ")
})

test_that("a bivariate Frank copula and its survival copula are one candidate, fitted once", {
  set.seed(72)
  U <- rnac(300, nacModel("Frank", 4, 1:2))
  # the radial symmetry that makes them one copula
  m <- nacModel("Frank", 4, 1:2)
  expect_equal(dnac(U, nacReflect(m, 1:2), log = TRUE), dnac(U, m, log = TRUE),
               tolerance = 1e-12)
  expect_equal(dnac(U, nacReflect(m, 1), log = TRUE),
               dnac(U, nacReflect(m, 2), log = TRUE), tolerance = 1e-12)
  # as they are, and with the first variable reversed (reflected by the search)
  for (X in list(U, cbind(-U[, 1], U[, 2]))) for (method in c("tau", "ml")) {
    fit <- fitNAC(X, "Frank", method = method)
    plain <- fitNAC(X, "Frank", method = method, survival = FALSE)
    ch <- fit$candidates
    expect_identical(nrow(ch), 2L)
    expect_identical(ch$logLik[1], ch$logLik[2])
    expect_identical(fit$model, plain$model)
    expect_identical(coef(fit), coef(plain))
    expect_identical(vcov(fit), vcov(plain))
  }
})

test_that("samples of BB1 with both tails, and of its survival copula, are fitted as such", {
  # tau 0.49 and 0.68, lower tails 0.54 and 0.67, upper 0.36 and 0.63:
  # neither a Clayton nor a Gumbel copula, as it is or reflected
  m <- nacModel("BB1", c(0.8, 1.4), 1, nacModel("BB1", c(0.8, 2.2), 2:3))
  fams <- c("Clayton", "Gumbel", "BB1")
  cases <- list(list(seed = 81, reflect = integer(0)), list(seed = 82, reflect = 1:3))
  for (cs in cases) {
    set.seed(cs$seed)
    U <- rnac(300, if (length(cs$reflect)) nacReflect(m, cs$reflect) else m)
    fit <- fitNAC(U, fams, method = "ml")
    expect_identical(fit$family, "BB1", label = cs$seed)
    expect_identical(fit$reflect, cs$reflect, label = cs$seed)
    expect_identical(fit$nodes$vars, I(list(1L, 2:3)))
    expect_identical(fit$df, 3L)
    # each BB1 candidate on this tree starts from the split of its root's
    # tau that the likelihood prefers: the base's share s of
    # -log(1 - tau_root), tau_theta = 1 - (1 - tau_root)^s, each delta
    # giving its node's tau; no split of a grid (the even one of the fit
    # on Kendall's tau among them) does better
    t <- fit$nodes$tau_data
    split_ll <- function(s, r) {
      tb <- 1 - (1 - t[1])^s
      th <- tau2theta("Clayton", tb)
      d <- (1 - tb) / (1 - t)
      mm <- nacModel("BB1", c(th, d[1]), 1, nacModel("BB1", c(th, d[2]), 2:3))
      if (length(r)) mm <- nacReflect(mm, r)
      sum(dnac(pobs(U), mm, log = TRUE))
    }
    ch <- fit$candidates
    rows <- which(ch$family == "BB1" & ch$tree == "(1,(2,3))")
    expect_length(rows, 2L)
    for (i in rows) {
      grid <- vapply(seq(0.05, 0.95, 0.05), split_ll, 0, r = ch$reflected[[i]])
      expect_gt(ch$logLik.tau[i], max(grid) - 0.05)
    }
    expect_equal(fit$candidates$logLik[1], sum(dnac(pobs(U), fit$model, log = TRUE)),
                 tolerance = 1e-10)
  }
  # the table counts each family's parameters where families of one and
  # two parameters per node are mixed
  expect_output(print(fit), "family +reflected +tree +nodes +df +logLik.tau")
  expect_output(print(fit), "\n BB1 +1:3 +\\(1,\\(2,3\\)\\) +2 +3 ")
})

test_that("an outer-power candidate whose likelihood is -Inf at every split is ranked without a warning", {
  # with known margins a value of 1e-20 reflected is 1, where the survival
  # candidates' density is 0 whatever their split
  set.seed(7)
  U <- rnac(100, nacModel("BB1", c(0.8, 1.4), 1:2))
  U[1, 1] <- 1e-20
  for (f in c("BB1", "AMH-Gumbel")) {
    expect_no_warning(fit <- fitNAC(U, f, method = "ml", margins = "known"))
    ch <- fit$candidates
    expect_identical(ch$reflected[[2]], 1:2, label = f)
    expect_identical(ch$logLik.tau[2], -Inf, label = f)
    expect_true(is.finite(ch$logLik[1]), label = f)
  }
})

test_that("a fit changed by hand is refused alike by every method and function that takes it", {
  set.seed(111)
  x <- rnac(60, nacModel("Gumbel", 2, 1, nacModel("Gumbel", 4, 2:3)))
  fit <- fitNAC(x, "Gumbel")
  expect_identical(nrow(fit$nodes), 2L)
  u <- pobs(x)
  grDevices::pdf(NULL)
  on.exit(grDevices::dev.off())
  # each change and its message, NAME standing for the argument's name
  edits <- list(
    list(quote(f$model$theta <- 0),
         "'theta' must be a single number in [1, 1e+300] for the Gumbel family"),
    list(quote(f$model$theta <- 1.5),
         "'NAME$model' must be the fitted model: its theta or variables differ from those of 'NAME$nodes' at node 1"),
    list(quote(f$model$vars <- 1:2),
         "'vars' and 'children' must not share variables (variable 2 appears twice)"),
    list(quote(f$model <- NULL), "'NAME$model' must be a nacModel() object"),
    list(quote(f$nodes$theta[2] <- 9),
         "'NAME$model' must be the fitted model: its theta or variables differ from those of 'NAME$nodes' at node 2"),
    list(quote(f$nodes <- f$nodes[1, ]), "'NAME$nodes' must be the table of the 2 nodes of 'NAME$model'"),
    list(quote(f$family <- "Clayton"), "'NAME$family' must be \"Gumbel\", the family of 'NAME$model'"),
    list(quote(f$reflect <- 1L), "'NAME$reflect' must be the variables that 'NAME$model' reflects (none)"),
    list(quote(f$n <- 2.5), "'NAME$n' must be a single whole number in [3, 2147483647]"),
    list(quote(f$tau <- f$tau[1:2, 1:2]), "'NAME$tau' must be the 3 x 3 matrix of Kendall's tau of the data"),
    list(quote(f$df <- 3), "'NAME$df' must be 2, the number of parameters of 'NAME$model'"),
    list(quote(f$loglik <- "a"), "'NAME$loglik' must be NULL or a single number"),
    list(quote(f$vcov <- diag(3)), "'NAME$vcov' must be NULL or a 2 x 2 numeric matrix"),
    list(quote(f$method <- "zzz"), "'NAME$method' must be one of \"tau\", \"ml\""),
    list(quote(f$tol <- -1), "'NAME$tol' must be a single number in [0, Inf)"),
    list(quote(f$control$family <- "Nope"),
         paste("'NAME$control$family' must be one or more of",
               paste0("\"", velmora:::nac_family_names(), "\"", collapse = ", "))),
    list(quote(f$control$family <- "Joe"),
         "'NAME$control$family' must include \"Gumbel\", the family of the fit"),
    list(quote(f$control$method <- "zzz"), "'NAME$control$method' must be \"tau\", the method of the fit"),
    list(quote(f$control$method <- "ml"), "'NAME$control$method' must be \"tau\", the method of the fit"),
    list(quote(f$control$model <- nacModel("Gumbel", 2, 1:2)),
         "'NAME$control$model' must have dimension 3, that of the fit"),
    list(quote(f$control$reflect <- NA), "'NAME$control$reflect' must be TRUE or FALSE"),
    list(quote(f$control <- NULL),
         "'NAME$control' must be the list of the fit's procedure (family, tol, method, model, reflect)"))
  # each call and the name its messages give the fit
  calls <- list(
    object = alist(coef(f), vcov(f), confint(f), summary(f), logLik(f), nobs(f),
                   simulate(f), as.dendrogram(f)),
    x = alist(print(f), plot(f)),
    model = alist(tauMatrix(f), tailMatrix(f), rnac(2, f), pnac(u, f), dnac(u, f),
                  rosenblatt(u, f), gofNAC(x, f, B = 1), fitNAC(x, model = f),
                  nacReflect(f, 1)))
  for (e in edits) {
    f <- fit
    eval(e[[1]])
    for (name in names(calls)) for (call in calls[[name]]) {
      what <- paste(deparse(e[[1]]), "then", deparse(call))
      out <- capture.output(err <- tryCatch(eval(call), error = identity))
      expect_identical(conditionMessage(err), gsub("NAME", name, e[[2]], fixed = TRUE),
                       label = what)
      expect_identical(conditionCall(err), call, label = what)
      expect_identical(out, character(0), label = what)
    }
  }
  # the fit unchanged is taken by all of them
  f <- fit
  for (call in unlist(calls))
    expect_no_error(capture.output(eval(call)), message = deparse(call))
})
