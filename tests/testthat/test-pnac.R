# The copula's distribution function.

# Generators and their inverses written plainly, for moderate parameters.
plain <- list(
  AMH = list(psi = function(t, th) (1 - th) / (exp(t) - th),
             inv = function(u, th) log((1 - th) / u + th)),
  Clayton = list(psi = function(t, th) (1 + t)^(-1 / th),
                 inv = function(u, th) u^(-th) - 1),
  Frank = list(psi = function(t, th) -log(1 - (1 - exp(-th)) * exp(-t)) / th,
               inv = function(u, th) -log((1 - exp(-th * u)) / (1 - exp(-th)))),
  Gumbel = list(psi = function(t, th) exp(-t^(1 / th)),
                inv = function(u, th) (-log(u))^th),
  Joe = list(psi = function(t, th) 1 - (1 - exp(-t))^(1 / th),
             inv = function(u, th) -log(1 - (1 - u)^th)))

thetas <- list(AMH = c(0.2, 0.5, 0.8), Clayton = c(0.5, 2, 5),
               Frank = c(1, 4, 9), Gumbel = c(1.3, 2, 4), Joe = c(1.3, 2, 4))

# The outer powers psi(t^(1/delta)) and psi^{-1}(u)^delta of the base's,
# with theta shared by the tree and delta rising.
for (f in setdiff(families, families1)) local({
  g <- plain[[outer_base(f)]]
  plain[[f]] <<- list(psi = function(t, th) g$psi(t^(1 / th[2]), th[1]),
                      inv = function(u, th) g$inv(u, th[1])^th[2])
  thetas[[f]] <<- lapply(c(1.2, 1.5, 3), function(d) c(thetas[[outer_base(f)]][2], d))
})

points <- rbind(c(0.3, 0.6, 0.9, 0.5), c(0.05, 0.5, 0.2, 0.99),
                c(0.8, 0.7, 0.9, 0.95), c(0.5, 0.5, 0.5, 0.5))

test_that("a three-level tree matches the nested closed form", {
  # variables 1 at the root, 2 in a child, 3:4 in the grandchild
  for (f in families) {
    th <- thetas[[f]]
    g <- plain[[f]]
    m <- nacModel(f, th[[1]], 1, nacModel(f, th[[2]], 2, nacModel(f, th[[3]], 3:4)))
    C3 <- g$psi(g$inv(points[, 3], th[[3]]) + g$inv(points[, 4], th[[3]]), th[[3]])
    C2 <- g$psi(g$inv(points[, 2], th[[2]]) + g$inv(C3, th[[2]]), th[[2]])
    C1 <- g$psi(g$inv(points[, 1], th[[1]]) + g$inv(C2, th[[1]]), th[[1]])
    expect_equal(pnac(points, m), C1, tolerance = 1e-13, label = f)
  }
})

test_that("margins are uniform and the Frechet bounds hold at every strength", {
  taus <- c(0.1, 0.5, 0.9, 0.98)
  u <- c(1e-12, 1e-3, 0.2, 0.5, 0.9, 1 - 1e-9)
  for (f in families) {
    tt <- if (f == "AMH") c(0.05, 0.2, 0.3, 0.333) else taus
    th <- family_par(f, tt)
    m <- nacModel(f, th[[1]], 1, list(nacModel(f, th[[2]], 2, nacModel(f, th[[4]], 3:4)),
                                      nacModel(f, th[[3]], 5)))
    for (j in 1:5) {
      x <- matrix(1, length(u), 5)
      x[, j] <- u
      expect_equal(pnac(x, m), u, tolerance = 1e-10, label = sprintf("%s margin %d", f, j))
    }
    set.seed(9)
    x <- matrix(runif(500), ncol = 5)
    x[1:20, ] <- 1 - x[1:20, ] * 1e-6           # near the upper corner
    p <- pnac(x, m)
    expect_true(all(p >= pmax(rowSums(x) - 4, 0) & p <= apply(x, 1, min)), label = f)
    x[1, 3] <- 0
    expect_identical(pnac(x[1, ], m), 0)
  }
})

test_that("the CDF is non-decreasing in each coordinate at strong dependence", {
  grid <- c(0, 1e-300, 1e-20, 1e-5, 0.01, 0.3, 0.7, 0.99, 1 - 1e-10, 1)
  for (f in families) {
    th <- family_par(f, if (f == "AMH") c(0.1, 0.33) else c(0.5, 0.98))
    m <- nacModel(f, th[[1]], 1, nacModel(f, th[[2]], 2:3))
    for (base in c(0.2, 0.95)) for (j in 1:3) {
      x <- matrix(base, length(grid), 3)
      x[, j] <- grid
      p <- pnac(x, m)
      expect_true(all(diff(p) >= 0) && all(p >= 0 & p <= 1),
                  label = sprintf("%s, coordinate %d, others %g", f, j, base))
    }
  }
})

test_that("values keep their accuracy where the generators' arguments underflow", {
  # Gumbel, theta = 50, every u = 1 - 1e-7: psi^{-1}(u) is about 1e-350,
  # and C = exp(-(d (-log u)^theta)^(1/theta)) = u^(d^(1/theta))
  u <- 1 - 1e-7
  m <- nacModel("Gumbel", 50, 1:3)
  expect_equal(1 - pnac(rep(u, 3), m), -expm1(3^(1 / 50) * log(u)), tolerance = 1e-9)
  # the same through a child with theta equal to its parent's
  m2 <- nacModel("Gumbel", 50, 1, nacModel("Gumbel", 50, 2:3))
  expect_equal(1 - pnac(rep(u, 3), m2), -expm1(3^(1 / 50) * log(u)), tolerance = 1e-9)
  # Frank, theta = 200: psi^{-1}(0.9) = log1p(-e^-200) - log1p(-e^-180),
  # about 6.7e-79, not 0
  expect_equal(exp(velmora:::nac_family_frank$psiInv_log(0.9, 200)),
               6.7141842882115932e-79, tolerance = 1e-13)
  # an upper corner of a strongly dependent Clayton copula:
  # C(u, u) = (2 u^-theta - 1)^(-1/theta)
  th <- 98
  v <- 1 - 1e-12
  expect_equal(1 - pnac(c(v, v), nacModel("Clayton", th, 1:2)),
               -expm1(-log1p(2 * expm1(-th * log(v))) / th), tolerance = 1e-9)
  # a lower corner where u_1^-theta overflows: C(u_1, u_2) =
  # u_1 (1 + (u_2^-theta - 1) u_1^theta)^(-1/theta), which is u_1 to within
  # 1e-900 relatively
  expect_equal(pnac(c(1e-200, 0.5), nacModel("Clayton", 5, 1:2)), 1e-200,
               tolerance = 1e-14)
  expect_equal(pnac(rbind(c(1e-200, 0.5), c(0.5, 0.5)), nacModel("Clayton", 5, 1:2)),
               c(1e-200, (2 * 2^5 - 1)^(-1 / 5)), tolerance = 1e-14)
})

test_that("points are given as a vector, a matrix or a data frame; NA gives NA", {
  m <- nacModel("Joe", 2, 1, nacModel("Joe", 3, 2:3))
  x <- rbind(c(0.2, 0.5, 0.7), c(0.9, NA, 0.3), c(0.4, 0.4, 0.4))
  p <- pnac(x, m)
  expect_identical(p[2], NA_real_)
  expect_identical(p[c(1, 3)], c(pnac(x[1, ], m), pnac(x[3, ], m)))
  expect_identical(pnac(as.data.frame(x), m), p)
  expect_identical(pnac(matrix(numeric(0), 0, 3), m), numeric(0))
  expect_identical(pnac(c(NA, NA, NA), m), NA_real_)
})

bad_pnac <- list(
  list(quote(pnac(c(0.5, 0.5, 0.5))), "argument \"model\" is missing, with no default"),
  list(quote(pnac("a", m)), "'u' must be a numeric vector or matrix"),
  list(quote(pnac(c(0.5, 0.5), m)),
       "'u' must be of length 3, the model's dimension, or a matrix with 3 columns"),
  list(quote(pnac(matrix(0.5, 2, 2), m)), "'u' must have 3 columns, the model's dimension"),
  list(quote(pnac(c(0.5, 1.5, 0.5), m)), "'u' must have values in [0, 1]"),
  list(quote(pnac(c(0.5, -0.1, 0.5), m)), "'u' must have values in [0, 1]"),
  list(quote(pnac(c(0.5, 0.5, 0.5), "m")), "'model' must be a nacModel() or fitNAC() object")
)

test_that("bad arguments of pnac() are refused", {
  m <- nacModel("Joe", 2, 1, nacModel("Joe", 3, 2:3))
  for (case in bad_pnac) {
    err <- tryCatch(eval(case[[1]]), error = function(e) e)
    expect_identical(conditionMessage(err), case[[2]], label = deparse(case[[1]]))
    expect_identical(conditionCall(err), case[[1]], label = deparse(case[[1]]))
  }
})

test_that("Frank at tiny theta is the independence copula to full accuracy", {
  u <- rbind(c(0.5, 1, 1, 1), c(0.3, 0.6, 0.9, 0.99), c(1e-8, 0.5, 0.5, 1 - 1e-9))
  for (th in c(1e-10, 1e-6, 1e-3)) {
    m <- nacModel("Frank", th, 1:4)
    # to first order in theta, psi(t) = e^-t (1 - theta (1 - e^-t) / 2), so
    # C(u) = prod(u) (1 + theta (sum(1 - u) - 1 + prod(u)) / 2) + O(theta^2)
    p <- apply(u, 1, prod)
    first <- p * (1 + th * (rowSums(1 - u) - 1 + p) / 2)
    expect_equal(pnac(u, m), first, tolerance = max(1e-14, 10 * th^2),
                 label = paste(th))
  }
})
