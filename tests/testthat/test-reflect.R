# Models with reflected variables (U_j -> 1 - U_j): nacReflect(), sampling,
# the distribution function, survival probabilities and the density.

# A three-level tree of dimension 5 (as in test-rnac.R).
tree3r <- function(f, th)
  nacModel(f, th[[1]], 1, list(nacModel(f, th[[2]], 2, nacModel(f, th[[3]], 3:4)),
                               nacModel(f, th[[4]], 5)))

test_that("nacReflect() toggles variables, and nesting carries them to the root", {
  m <- tree3r("Gumbel", c(1.5, 2, 3, 2.5))
  r <- nacReflect(m, c(4, 2))
  expect_identical(r$reflect, c(2L, 4L))
  expect_identical(nacReflect(r, 4)$reflect, 2L)
  expect_identical(nacReflect(r, c(2, 4)), m)
  expect_identical(nacReflect(m, integer(0)), m)
  out <- capture.output(print(r))
  expect_identical(out[length(out)], "Reflected (1 - U): variables 2, 4")
  # a reflected child keeps its variables reflected in the tree it joins
  ch <- nacReflect(nacModel("Gumbel", 3, 1:2), 2)
  m2 <- nacModel("Gumbel", 2, 3, ch)
  expect_identical(m2$reflect, 2L)
  expect_null(m2$children[[1]]$reflect)
})

test_that("bad variables to reflect are refused with the package's messages", {
  m <- nacModel("Clayton", 2, 1:3)
  cases <- list(
    list(quote(nacReflect(m, 4)), "'vars' must be variables of the model, 1 to 3 (4 is not)"),
    list(quote(nacReflect(m, 0)), "'vars' must be variables of the model, 1 to 3 (0 is not)"),
    list(quote(nacReflect(m, c(1, 1))), "'vars' must be a vector of distinct whole numbers"),
    list(quote(nacReflect(m, 1.5)), "'vars' must be a vector of distinct whole numbers"),
    list(quote(nacReflect(m, list(1))), "'vars' must be a vector of distinct whole numbers"),
    list(quote(nacReflect(m, "a")),
         "'vars' must be variable numbers from 1 to 3: the model has no variable names (\"a\" is not a number)"),
    list(quote(nacReflect(m)), "argument \"vars\" is missing, with no default"),
    list(quote(nacReflect(3, 1)), "'model' must be a nacModel() or fitNAC() object"))
  expect_refusals(cases)
  bad <- m
  bad$reflect <- 7L
  expect_error_no_draw(rnac(5, bad),
                       "'model' must have its reflected variables among its variables (variable 7 is not)")
})

# Bivariate copulas written out, for the closed forms of the reflected
# and survival probabilities.
C2 <- list(
  AMH = function(u, v, th) u * v / (1 - th * (1 - u) * (1 - v)),
  Clayton = function(u, v, th) (u^-th + v^-th - 1)^(-1 / th),
  Frank = function(u, v, th)
    -log1p(expm1(-th * u) * expm1(-th * v) / expm1(-th)) / th,
  Gumbel = function(u, v, th) exp(-((-log(u))^th + (-log(v))^th)^(1 / th)),
  Joe = function(u, v, th) {
    a <- (1 - u)^th
    b <- (1 - v)^th
    1 - (a + b - a * b)^(1 / th)
  },
  # the outer powers, th = c(theta, delta): psi_theta(S^(1/delta)) with
  # S = phi_theta(u)^delta + phi_theta(v)^delta
  BB1 = function(u, v, th) {
    S <- (u^-th[1] - 1)^th[2] + (v^-th[1] - 1)^th[2]
    (1 + S^(1 / th[2]))^(-1 / th[1])
  },
  BB6 = function(u, v, th) {
    phi <- function(x) -log(1 - (1 - x)^th[1])
    S <- phi(u)^th[2] + phi(v)^th[2]
    1 - (1 - exp(-S^(1 / th[2])))^(1 / th[1])
  },
  "AMH-Gumbel" = function(u, v, th) {
    phi <- function(x) log((1 - th[1]) / x + th[1])
    S <- phi(u)^th[2] + phi(v)^th[2]
    (1 - th[1]) / (exp(S^(1 / th[2])) - th[1])
  },
  "Frank-Gumbel" = function(u, v, th) {
    phi <- function(x) -log1p(-exp(-th[1] * x) * expm1(-th[1] * (1 - x)) / expm1(-th[1]))
    S <- phi(u)^th[2] + phi(v)^th[2]
    -log1p(expm1(-th[1]) * exp(-S^(1 / th[2]))) / th[1]
  })

test_that("d = 2: reflected and survival probabilities are the closed forms", {
  pts <- rbind(c(0.3, 0.6), c(0.05, 0.9), c(0.8, 0.7), c(0.5, 0.5))
  for (f in families) {
    th <- family_par(f, family_taus(f, 0.5))[[1]]
    m <- nacModel(f, th, 1:2)
    C <- function(u, v) C2[[f]](u, v, th)
    u <- pts[, 1]
    v <- pts[, 2]
    expect_equal(pnac(pts, nacReflect(m, 2)), u - C(u, 1 - v), tolerance = 1e-12, label = f)
    expect_equal(pnac(pts, nacReflect(m, 1)), v - C(1 - u, v), tolerance = 1e-12, label = f)
    expect_equal(pnac(pts, m, lower.tail = FALSE), 1 - u - v + C(u, v),
                 tolerance = 1e-12, label = f)
    expect_equal(pnac(pts, nacReflect(m, 1:2)), 1 - (1 - u) - (1 - v) + C(1 - u, 1 - v),
                 tolerance = 1e-12, label = f)
    # the survival of the reflected model is the copula at 1 - u
    expect_equal(pnac(pts, nacReflect(m, 1:2), lower.tail = FALSE), C(1 - u, 1 - v),
                 tolerance = 1e-12, label = f)
    expect_equal(pnac(pts, nacReflect(m, 2), log.p = TRUE), log(u - C(u, 1 - v)),
                 tolerance = 1e-12, label = f)
  }
})

test_that("probabilities at the edges of the cube are the copula's boundary values", {
  # points of {0, 0.3, 1}^3 with at most one coordinate inside (0, 1): every
  # event but one has probability 0 or 1, so the probability is the
  # product of the margins' probabilities
  g <- as.matrix(expand.grid(rep(list(c(0, 0.3, 1)), 3)))
  g <- g[rowSums(g > 0 & g < 1) <= 1, ]
  for (f in families) {
    th <- family_par(f, family_taus(f, c(0.3, 0.7)))
    for (m in list(nacModel(f, th[[2]], 1:3),
                   nacModel(f, th[[1]], 1, nacModel(f, th[[2]], 2:3))))
      for (r in list(integer(0), 2L, c(1L, 3L), 1:3)) for (lower in c(TRUE, FALSE)) {
        refl <- 1:3 %in% r
        # the event of each variable as one of the copula before
        # reflection: W_j <= y_j or W_j > y_j, y_j = 1 - u_j if reflected
        pr <- g
        pr[, refl] <- 1 - g[, refl]
        up <- xor(refl, !lower)
        pr[, up] <- 1 - pr[, up]
        want <- apply(pr, 1, prod)
        mr <- if (length(r)) nacReflect(m, r) else m
        what <- sprintf("%s, %d nodes, reflected %s, lower.tail = %s", f,
                        1L + length(m$children), paste(r, collapse = " "), lower)
        expect_equal(pnac(g, mr, lower.tail = lower), want, tolerance = 1e-14,
                     label = what)
        expect_equal(pnac(g, mr, lower.tail = lower, log.p = TRUE), log(want),
                     tolerance = 1e-14, label = what)
      }
  }
})

test_that("survival probabilities keep their accuracy near the upper corner", {
  skip_if_not_installed("Rmpfr")
  th <- 2
  m <- nacModel("Clayton", th, 1:2)
  for (a in c(1 - 1e-3, 1 - 1e-6, 1 - 1e-9)) {
    A <- Rmpfr::mpfr(a, 300)
    ref <- 1 - 2 * A + (2 * A^-th - 1)^(-1 / th)
    expect_equal(pnac(c(a, a), m, lower.tail = FALSE), as.numeric(ref),
                 tolerance = 1e-9, label = format(a))
  }
})

test_that("the density of a reflected model is the density at 1 - u, accurate where 1 - u rounds", {
  m <- tree3r("Frank", tau2theta("Frank", c(0.2, 0.5, 0.8, 0.6)))
  r <- nacReflect(m, c(1, 3))
  u <- rbind(c(0.3, 0.6, 0.2, 0.7, 0.4), c(0.9, 0.1, 0.8, 0.95, 0.5))
  w <- u
  w[, c(1, 3)] <- 1 - w[, c(1, 3)]
  expect_equal(dnac(u, r, log = TRUE), dnac(w, m, log = TRUE), tolerance = 1e-12)
  # reflected at 1e-20: the density at 1 - 1e-20, which the plain 1 - u
  # would round to the boundary
  g <- nacReflect(nacModel("Gumbel", 2, 1:2), 2)
  lc <- dnac(c(0.5, 1e-20), g, log = TRUE)
  x <- -log(0.5)
  y <- -log1p(-1e-20)
  A <- x^2 + y^2
  ref <- -sqrt(A) + log(x) + log(y) - log(0.5) - log1p(-1e-20) - 1.5 * log(A) + log(sqrt(A) + 1)
  expect_equal(lc, ref, tolerance = 1e-12)
})

test_that("samples of reflected trees follow the reflected copula, draw for draw", {
  n <- 4000
  pts <- rbind(c(0.5, 0.5, 0.5, 0.5, 0.5), c(0.9, 0.8, 0.95, 0.9, 0.85),
               c(0.2, 0.3, 0.25, 0.2, 0.4))
  for (f in families) {
    tt <- family_taus(f, c(0.2, 0.45, 0.7, 0.6))
    m <- tree3r(f, family_par(f, tt))
    r <- nacReflect(m, c(2, 5))
    set.seed(7)
    U <- rnac(n, r)
    set.seed(7)
    V <- rnac(n, m)
    V[, c(2, 5)] <- 1 - V[, c(2, 5)]
    expect_equal(U, V, tolerance = 1e-12, label = f)
    emp <- apply(pts, 1, function(x) mean(colSums(t(U) <= x) == 5))
    p <- pnac(pts, r)
    expect_true(all(abs(emp - p) / sqrt(p * (1 - p) / n) < 4), label = f)
    for (j in 1:5) expect_gt(ks.test(U[, j], "punif")$p.value, 1e-3)
    k <- corKendall(U[1:2000, ])
    # variable 2 reflected against 1 (tau at the root), 5 against 2 (both
    # reflected: positive again)
    expect_lt(abs(k[1, 2] + tt[1]), 0.05, label = f)
    expect_lt(abs(k[2, 5] - tt[1]), 0.05, label = f)
    expect_lt(abs(k[2, 3] + tt[2]), 0.05, label = f)
  }
})

test_that("reflected values stay inside (0, 1) at strong dependence", {
  for (f in families) {
    tt <- family_taus(f, c(0.5, 0.9, 0.98, 0.98))
    r <- nacReflect(tree3r(f, family_par(f, tt)), 1:5)
    set.seed(3)
    U <- rnac(5000, r)
    expect_true(all(U > 0 & U < 1), label = f)
  }
})

test_that("too many upper events are refused, with the way round them", {
  m <- nacModel("Gumbel", 2, 1:21)
  expect_error_no_draw(pnac(rep(0.5, 21), m, lower.tail = FALSE),
                       paste("'lower.tail' must be TRUE for this model: with 21 variables",
                             "whose event is an upper one (U_j > x_j) the probability would",
                             "be a sum of 2^21 values of the distribution function; at most",
                             "20 are taken"))
  # 2^20 terms of about 1 each: an absolute error of about 2^20 1e-16
  expect_lt(abs(pnac(rep(0.5, 20), nacModel("Gumbel", 1, 1:20), lower.tail = FALSE) -
                  0.5^20), 2^20 * 1e-16)
})

test_that("tauMatrix() flips the signs of reflected pairs, tailMatrix() moves their tails", {
  m <- nacModel("Clayton", 1, 1, nacModel("Clayton", 4, 2:3))
  r <- nacReflect(m, 2)
  tm <- tauMatrix(m)
  s <- c(1, -1, 1)
  expect_identical(tauMatrix(r), tm * outer(s, s))
  tl <- tailMatrix(m)
  tr <- tailMatrix(r)
  expect_identical(diag(tr$lower), rep(1, 3))
  expect_identical(tr$lower[1, 3], tl$lower[1, 3])
  expect_identical(c(tr$lower[1, 2], tr$upper[2, 3]), c(0, 0))
  # (1 - U2, U3): U2 high with U3 low would be a corner without
  # dependence; U2 low with U3 low, the lower tail of the model, is the
  # corner of 1 - U2 high and U3 low
  expect_identical(tr$lower_upper[3, 2], tl$lower[2, 3])
  expect_identical(tr$lower_upper[2, 3], tl$upper[2, 3])
  expect_identical(tailMatrix(nacReflect(m, 1:3))$upper, tl$lower)
  # against the limits of the reflected copula
  t <- 1e-8
  p <- pnac(c(1, 1 - t, t), r)
  expect_equal((t - p) / t, tr$lower_upper[3, 2], tolerance = 1e-3)
})

test_that("the tree plot labels reflected variables", {
  r <- nacReflect(nacModel("Gumbel", 2, 1, nacModel("Gumbel", 3, 2:3)), 3)
  labs <- character(0)
  dendrapply(as.dendrogram(r), function(n) {
    if (is.leaf(n)) labs <<- c(labs, attr(n, "label"))
    n
  })
  expect_identical(labs, c("1", "2", "1 - 3"))
})

test_that("fitNAC() finds the variables to reflect, or their complement, and the tree", {
  th <- tau2theta("Gumbel", c(0.3, 0.6, 0.75))
  m <- nacModel("Gumbel", th[1], 1, list(nacModel("Gumbel", th[2], 2:3),
                                         nacModel("Gumbel", th[3], 4:6)))
  r <- nacReflect(m, c(2, 5))
  set.seed(12)
  U <- rnac(2000, r)
  for (method in c("tau", "ml")) {
    fit <- fitNAC(U, "Gumbel", method = method)
    expect_true(identical(fit$reflect, c(2L, 5L)) ||
                  identical(fit$reflect, c(1L, 3L, 4L, 6L)), label = method)
    expect_identical(fit$model$reflect, fit$reflect)
    expect_lt(max(abs(tauMatrix(fit) - fit$tau)), 0.05, label = method)
    expect_identical(nrow(fit$negative), 0L)
    # both sets were candidates: the one found and its complement
    expect_setequal(vapply(fit$candidates$reflected, paste, "", collapse = " "),
                    c("2 5", "1 3 4 6"))
    expect_true(fit$searched)
    expect_output(print(fit), "Reflected to make the data's taus positive: ")
  }
  # the fit's model samples like the data
  set.seed(3)
  V <- rnac(2000, fit)
  expect_lt(max(abs(corKendall(V) - fit$tau)), 0.06)
  # without negative taus nothing is reflected
  set.seed(12)
  fit0 <- fitNAC(rnac(500, m), "Gumbel")
  expect_identical(fit0$reflect, integer(0))
  expect_false(fit0$searched)
  # only the survival copula is tried beside it
  expect_identical(fit0$candidates$reflected, I(list(integer(0), 1:6)))
})

test_that("the swiss data are fitted with their negative pairs, and without reflection a warning says how", {
  fit <- fitNAC(swiss, "Gumbel")
  expect_true(length(fit$reflect) > 0)
  expect_identical(nrow(fit$negative), 0L)
  out <- capture.output(print(fit))
  expect_true(any(grepl("^Reflected to make the data's taus positive: ", out)))
  expect_true(any(grepl("^Reflected \\(1 - U\\): variables ", out)))
  # the model's taus against the data's: far nearer than without reflection
  plain <- suppressWarnings(fitNAC(swiss, "Gumbel", reflect = FALSE))
  expect_lt(max(abs(tauMatrix(fit) - fit$tau)), 0.4)
  expect_gt(max(abs(tauMatrix(plain) - plain$tau)), 0.45)
  w <- tryCatch(fitNAC(swiss, "Gumbel", reflect = FALSE), warning = conditionMessage)
  expect_match(w, "With reflect = TRUE fitNAC() reflects variables (nacReflect()) to make them positive.",
               fixed = TRUE)
  expect_error(fitNAC(swiss, "Gumbel", reflect = NA),
               "'reflect' must be TRUE or FALSE", fixed = TRUE)
})

test_that("a model given with reflected variables is fitted with them", {
  m <- nacReflect(nacModel("Clayton", 1, 1, nacModel("Clayton", 3, 2:3)), 1)
  set.seed(5)
  U <- rnac(800, m)
  fit <- fitNAC(U, model = m, method = "ml")
  expect_identical(fit$model$reflect, 1L)
  expect_true(all(abs(coef(fit) - c(1, 3)) < 4 * sqrt(diag(vcov(fit)))))
  # the log-likelihood is the density of the reflected model at the data
  expect_equal(as.numeric(logLik(fit)),
               sum(dnac(pobs(U), fit$model, log = TRUE)), tolerance = 1e-10)
})

test_that("gofNAC() refits every sample as the data were fitted: reflection, maximum likelihood, a given tree", {
  m <- nacReflect(nacModel("Clayton", 1, 1, nacModel("Clayton", 4, 2:3)), 2)
  set.seed(21)
  U <- rnac(300, m)
  fit <- fitNAC(U, "Clayton")
  expect_identical(fit$reflect, 2L)
  # samples of the reflected model have negative taus; refitted without
  # reflection their Cramer-von Mises statistics are about 2, with it
  # about 0.02, as the data's
  for (method in c("cvm", "rosenblatt")) {
    set.seed(22)
    g <- gofNAC(U, fit, method = method, B = 19)
    expect_gt(g$p.value, 0.1)
    expect_lt(max(g$boot), 10 * unname(g$statistic))
  }
  set.seed(22)
  g <- gofNAC(U, fit, B = 19)
  expect_lt(max(g$boot), 0.1)
  # the method says how each sample was fitted
  cases <- list(
    list(fitNAC(U, "Clayton", method = "ml", survival = FALSE),
         "Cramer-von Mises test of a nested Clayton copula fitted by maximum likelihood on the tree chosen by AIC, with variable 2 reflected (chosen again in every replicate), parametric bootstrap"),
    list(fitNAC(U, "Clayton", method = "ml", tol = 0.1, criterion = "BIC"),
         "Cramer-von Mises test of a nested Clayton copula fitted by maximum likelihood, with variable 2 reflected (chosen again in every replicate), with survival copulas among the candidates, parametric bootstrap"),
    list(fitNAC(U, model = fit$model),
         "Cramer-von Mises test of a nested Clayton copula on its given tree, with variable 2 reflected, with survival copulas among the candidates, parametric bootstrap"),
    list(fitNAC(U, c("Gumbel", "Clayton"), method = "ml", criterion = "BIC"),
         "Cramer-von Mises test of a nested copula (Clayton, chosen among Gumbel, Clayton by BIC in every replicate) fitted by maximum likelihood on the tree chosen by BIC, with variable 2 reflected (chosen again in every replicate), with survival copulas among the candidates, parametric bootstrap"),
    list(fitNAC(U, c("Gumbel", "Clayton"), survival = FALSE, margins = "known"),
         "Cramer-von Mises test of a nested copula (Clayton, chosen among Gumbel, Clayton by the log-likelihood in every replicate), with variable 2 reflected (chosen again in every replicate), with known margins, parametric bootstrap"))
  for (cs in cases) {
    g <- gofNAC(U, cs[[1]], B = 2)
    expect_identical(g$method, cs[[2]])
    expect_length(g$boot, 2)
  }
})

test_that("the Cramer-von Mises statistic of a reflected model is taken on the reflected data", {
  # by hand: the empirical copula of the reflected pseudo-observations
  # against the copula before reflection, for the swiss fit and for a
  # model given
  fit <- fitNAC(swiss, "Gumbel")
  P <- pobs(swiss)
  r <- fit$reflect
  P[, r] <- 1 - P[, r]
  Cn <- apply(P, 1, function(p) mean(colSums(t(P) <= p) == 6))
  expect_equal(unname(gofNAC(swiss, fit, B = 1)$statistic),
               sum((Cn - pnac(P, nacReflect(fit$model, r)))^2), tolerance = 1e-12)
  m <- nacReflect(nacModel("Clayton", 1, 1:2, nacModel("Clayton", 3, 3:4)), c(1, 3))
  set.seed(9)
  x <- rnac(60, m)
  P <- pobs(x)
  P[, c(1, 3)] <- 1 - P[, c(1, 3)]          # ranks reversed: (61 - R) / 61
  Cn <- apply(P, 1, function(p) mean(colSums(t(P) <= p) == 4))
  base <- nacReflect(m, c(1, 3))
  expect_equal(unname(gofNAC(x, m, B = 1)$statistic), sum((Cn - pnac(P, base))^2),
               tolerance = 1e-12)
  # more reflected variables than the events pnac() takes
  m22 <- nacReflect(nacModel("Clayton", 2, 1:22), 1:21)
  set.seed(10)
  expect_s3_class(gofNAC(rnac(40, m22), m22, B = 1), "htest")
})
