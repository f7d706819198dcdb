# Conditional distribution and quantile functions: pnac(given = ), qnac().

fixture <- readRDS(test_path("fixtures", "conditional.rds"))

# The model of a fixture case.
cond_model <- function(cs) {
  m <- ref_trees$d5(cs$family, cs$theta)
  if (length(cs$reflect)) nacReflect(m, cs$reflect) else m
}

test_that("log conditional distributions match high-precision references", {
  # one variable or two given one or two, reflected ones among both, and
  # values within 1e-6 of the ends; references from 1e-16 to 1 - 1e-7
  for (cs in fixture) {
    m <- cond_model(cs)
    label <- sprintf("%s %s, %s given %s, reflected %s: %s", cs$family, cs$strength,
                     toString(cs$free), toString(cs$given), toString(cs$reflect),
                     toString(signif(cs$u, 2)))
    lp <- pnac(setNames(cs$u[cs$free], cs$free), m,
               given = setNames(cs$u[cs$given], cs$given), log.p = TRUE)
    # several variables with upper events (reflected ones) are sums by
    # inclusion and exclusion: accurate to about 1e-16 absolutely
    if (length(cs$free) > 1L && any(cs$free %in% cs$reflect))
      expect_lte(abs(exp(lp) - exp(cs$ref)), 1e-14, label = label)
    else expect_lte(abs(lp - cs$ref), 1e-10 * max(1, abs(cs$ref)), label = label)
    if (length(cs$free) == 1L && exp(cs$ref) < 1 - 1e-3) {
      # (a column for each variable not given)
      x <- qnac(exp(cs$ref), m, given = setNames(cs$u[cs$given], cs$given))[, as.character(cs$free)]
      expect_lte(abs(x - cs$u[cs$free]), 1e-8 * cs$u[cs$free], label = label)
    }
  }
})

test_that("samples drawn given values follow the conditional distribution", {
  # the joint conditional law of two variables given three, against the
  # share of a sample of rnac(given = ) below points (binomial standard
  # errors), and each variable's conditional law against its sample (KS)
  g <- c("1" = 0.2, "3" = 0.9, "5" = 0.4)
  pts <- rbind(c(0.3, 0.4), c(0.7, 0.8), c(0.5, 0.2))
  n <- 4000
  for (f in families) {
    th <- family_par(f, family_taus(f, c(0.3, 0.6, 0.8, 0.7)))
    for (refl in list(integer(0), c(2L, 3L))) {
      m <- ref_trees$d5(f, th)
      if (length(refl)) m <- nacReflect(m, refl)
      label <- sprintf("%s, reflected %s", f, toString(refl))
      set.seed(31)
      S <- rnac(n, m, given = g)[, c(2, 4)]
      P <- pnac(pts, m, given = g)
      emp <- vapply(1:3, function(i) mean(S[, 1] <= pts[i, 1] & S[, 2] <= pts[i, 2]), 0)
      expect_lt(max(abs(emp - P) / sqrt(P * (1 - P) / n)), 4, label = label)
      for (k in 1:2) {
        p <- pnac(setNames(S[, k], rep(c(2, 4)[k], n)), m, given = g)
        expect_gt(ks.test(p, "punif")$p.value, 1e-3, label = paste(label, k))
      }
    }
  }
})

test_that("upper tails and lower tails add up, and reflection turns them around", {
  m <- nacModel("Clayton", 1, 1, nacModel("Clayton", 3, 2:3))
  g <- c("1" = 0.3)
  u <- rbind(c(0.2, 0.6), c(0.9, 0.05))
  # P(U_2 <= a, U_3 <= b) + P(U_2 > a) + P(U_3 > b) - P(U_2 > a, U_3 > b) = 1
  low <- pnac(u, m, given = g)
  up <- pnac(u, m, given = g, lower.tail = FALSE)
  up2 <- pnac(cbind("2" = u[, 1]), m, given = g, lower.tail = FALSE)
  up3 <- pnac(cbind("3" = u[, 2]), m, given = g, lower.tail = FALSE)
  expect_equal(low + up2 + up3 - up, c(1, 1), tolerance = 1e-14)
  # the reflected variable's lower event is the unreflected one's upper
  # event at one minus the value
  mr <- nacReflect(m, 3)
  expect_equal(pnac(cbind("3" = u[, 2]), mr, given = g),
               pnac(cbind("3" = 1 - u[, 2]), m, given = g, lower.tail = FALSE),
               tolerance = 1e-13)
  # and the ends
  expect_identical(pnac(c(0, 1, NA), m, given = c("1" = 0.5, "3" = 0.2)), c(0, 1, NA))
  expect_identical(pnac(c(0, 1), mr, given = c("1" = 0.5, "3" = 0.2), lower.tail = FALSE), c(1, 0))
})

test_that("qnac() inverts pnac() for each variable not given, by name or number", {
  x <- diff(log(EuStockMarkets))[1:400, ]
  fit <- fitNAC(x, "Gumbel")
  q <- qnac(c(0.01, 0.5, 0.99), fit, given = c(DAX = 0.01))
  expect_identical(dim(q), c(3L, 3L))
  expect_identical(colnames(q), c("SMI", "CAC", "FTSE"))
  expect_identical(q, qnac(c(0.01, 0.5, 0.99), fit, given = c("1" = 0.01)))
  for (j in colnames(q))
    expect_equal(pnac(setNames(q[, j], rep(j, 3)), fit, given = c(DAX = 0.01)),
                 c(0.01, 0.5, 0.99), tolerance = 1e-10, label = j)
  # one variable free: a vector; a matrix of given rows; the ends and NA
  G <- cbind(DAX = c(0.1, 0.5), SMI = 0.3, CAC = c(0.9, 0.2))
  q1 <- qnac(c(0, 0.3, 1, NA), fit, given = G[c(1, 1, 2, 2), ])
  expect_identical(q1[c(1, 3, 4)], c(0, 1, NA))
  expect_equal(pnac(q1[2], fit, given = G[1, ]), 0.3, tolerance = 1e-10)
  expect_identical(qnac(0.3, fit, given = G)[1], q1[2])
})

test_that("bad arguments are refused with the package's messages", {
  m <- nacModel("Clayton", 1, 1, nacModel("Clayton", 3, 2:3))
  cases <- list(
    list(quote(pnac(0.5, m, given = c(0.5, 0.5, 0.5))),
         "'given' must leave a variable of the model free (it gives all 3)"),
    list(quote(pnac(c(0.5, 0.5, 0.5), m, given = c("1" = 0.5))),
         "'u' must have 2 values, one for each variable not given (2 and 3), or be named by some of them"),
    list(quote(pnac(matrix(0.5, 2, 1), m, given = c("1" = 0.5))),
         "'u' must have 2 columns, one for each variable not given (2 and 3), or be named by some of them"),
    list(quote(pnac(c("1" = 0.5), m, given = c("1" = 0.5))),
         "'u' must have 2 values, one for each variable not given (2 and 3), or be named by some of them"),
    list(quote(pnac(c(0.5, 2), m, given = c("1" = 0.5))), "'u' must have values in [0, 1]"),
    list(quote(pnac("a", m, given = c("1" = 0.5))), "'u' must be a numeric vector or matrix"),
    list(quote(pnac(matrix(0.5, 3, 2), m, given = matrix(0.5, 2, 1, dimnames = list(NULL, "1")))),
         "'u' must have one row or as many rows as 'given' (2)"),
    list(quote(pnac(0.5, m, given = c("1" = 0.5, "2" = 0.5), lower.tail = NA)),
         "'lower.tail' must be TRUE or FALSE"),
    list(quote(pnac(0.5, m, given = c("4" = 0.5))),
         "'given' must have names that are distinct variable numbers from 1 to 3"),
    list(quote(qnac(0.5, m, given = c("1" = 1))), "'given' must have values in (0, 1)"),
    list(quote(qnac(1.5, m, given = c("1" = 0.5))), "'p' must have values in [0, 1]"),
    list(quote(qnac("a", m, given = c("1" = 0.5))), "'p' must be a numeric vector"),
    list(quote(qnac(c(0.1, 0.2, 0.3), m, given = rbind(c(0.5, NA, NA), c(0.4, NA, NA)))),
         "'p' must have one row or as many rows as 'given' (2)"),
    list(quote(qnac(0.5, m)), "argument \"given\" is missing, with no default"),
    list(quote(qnac(0.5, 1, given = c("1" = 0.5))), "'model' must be a nacModel() or fitNAC() object"))
  expect_refusals(cases)
})
