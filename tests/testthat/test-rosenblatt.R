# The Rosenblatt transform, its inverse and conditional sampling.

# Bivariate conditional distributions C(v | u) = dC(u, v) / du written out
# by hand from the copulas (Nelsen 2006; Joe 1997).
cond2 <- list(
  AMH = function(u, v, th) v * (1 - th * (1 - v)) / (1 - th * (1 - u) * (1 - v))^2,
  Clayton = function(u, v, th) u^(-th - 1) * (u^-th + v^-th - 1)^(-1 / th - 1),
  Frank = function(u, v, th) {
    # e^{-th u} (1 - e^{-th v}) over (1 - e^{-th}) - (1 - e^{-th u}) (1 - e^{-th v}),
    # the latter as a sum of two positive terms
    num <- -exp(-th * u) * expm1(-th * v)
    num / (num - exp(-th * v) * expm1(-th * (1 - v)))
  },
  Gumbel = function(u, v, th) {
    x <- -log(u)
    y <- -log(v)
    S <- x^th + y^th
    exp(-S^(1 / th)) * S^(1 / th - 1) * x^(th - 1) / u
  },
  Joe = function(u, v, th) {
    a <- (1 - u)^th
    b <- (1 - v)^th
    (a + b - a * b)^(1 / th - 1) * (1 - u)^(th - 1) * (1 - b)
  })

thetas2 <- list(AMH = c(0, 0.3, 0.9), Clayton = c(0.3, 2, 8),
                Frank = c(0.5, 5, 20), Gumbel = c(1, 1.5, 4), Joe = c(1, 1.5, 4))

# The outer powers, th = c(theta, delta): with a = 1/delta, x = phi(u) =
# phi_theta(u)^delta and S = x + phi_theta(v)^delta,
#   C(v | u) = psi'(S) / psi'(x) = (S / x)^(a - 1) psi_theta'(S^a) / psi_theta'(x^a),
# from the base's psi_theta' (up to its sign) and phi_theta.
cond_outer <- function(dpsi, phi) function(u, v, th) {
  a <- 1 / th[2]
  x <- phi(u, th[1])^th[2]
  S <- x + phi(v, th[1])^th[2]
  (S / x)^(a - 1) * dpsi(S^a, th[1]) / dpsi(x^a, th[1])
}
cond2[["BB1"]] <- cond_outer(function(s, th) (1 + s)^(-1 / th - 1),
                             function(u, th) expm1(-th * log(u)))
cond2[["BB6"]] <- cond_outer(function(s, th) exp(-s) * (-expm1(-s))^(1 / th - 1),
                             function(u, th) -log1p(-(1 - u)^th))
cond2[["Frank-Gumbel"]] <- cond_outer(
  # e^-s / (1 - (1 - e^-theta) e^-s), the latter a sum of positive terms
  function(s, th) exp(-s) / (-expm1(-s) + exp(-th - s)),
  # -log((1 - e^{-theta u}) / (1 - e^{-theta})), accurate near u = 1
  function(u, th) -log1p(-exp(-th * u) * expm1(-th * (1 - u)) / expm1(-th)))
cond2[["AMH-Gumbel"]] <- cond_outer(function(s, th) exp(s) / (exp(s) - th)^2,
                                    function(u, th) log((1 - th) / u + th))
thetas2[["BB1"]] <- list(c(0.3, 1.2), c(2, 1.5), c(8, 3))
thetas2[["BB6"]] <- list(c(1, 1.2), c(1.5, 2), c(4, 3))
thetas2[["Frank-Gumbel"]] <- list(c(0.5, 1.3), c(5, 2), c(20, 1.5))
thetas2[["AMH-Gumbel"]] <- list(c(0, 1.5), c(0.3, 2), c(0.9, 3))

test_that("bivariate conditional distributions match their closed forms", {
  g <- c(0.02, 0.2, 0.5, 0.7, 0.97)
  uv <- as.matrix(expand.grid(g, g))
  for (f in names(cond2)) for (th in thetas2[[f]]) {
    E <- rosenblatt(uv, nacModel(f, th, 1:2))
    label <- sprintf("%s, theta %s", f, toString(th))
    expect_identical(E[, 1], uv[, 1], label = label)
    expect_equal(E[, 2], cond2[[f]](uv[, 1], uv[, 2], th), tolerance = 1e-12,
                 label = label)
  }
})

fixture <- readRDS(test_path("fixtures", "rosenblatt.rds"))
# the same cases of the outer-power families (make-rosenblatt.R outer)
fixture_outer <- readRDS(test_path("fixtures", "rosenblatt-outer.rds"))

# The transform of the rows of u through the messages in R, which a family
# without compiled formulas takes.
ros_in_r <- function(u, m, inverse = FALSE) {
  u <- matrix(u, ncol = velmora:::nac_dim(m))
  plan <- velmora:::ros_plan(m, seq_len(ncol(u)))
  plan$fam$kernel <- NULL
  if (inverse) velmora:::ros_inverse(u, plan) else velmora:::ros_forward(u, plan)
}

test_that("log conditional distributions match high-precision references", {
  # three levels, Kendall's tau up to 0.95 (AMH up to 0.33), points within
  # 1e-6 of 0 and 1, the independence root, children with their parent's
  # theta; values of C from 1e-281 to 1 - 1e-54; the outer-power families
  # with theta shared, the base family at the root
  for (cs in c(fixture, fixture_outer)) {
    m <- ref_trees$d5(cs$family, cs$theta)
    E <- rosenblatt(cs$u, m)
    label <- paste(cs$family, cs$strength, paste(signif(cs$u, 2), collapse = " "))
    expect_true(all(E > 0 & E < 1), label = label)
    expect_lte(max(abs(log(E[-1]) - cs$ref) / pmax(1, abs(cs$ref))), 1e-10,
               label = label)
    E <- ros_in_r(cs$u, m)
    expect_lte(max(abs(log(E[-1]) - cs$ref) / pmax(1, abs(cs$ref))), 1e-10,
               label = paste(label, "in R"))
  }
})

test_that("references computed here agree (a few cheap cases)", {
  skip_if_not_installed("Rmpfr")
  for (f in ref_all) {
    th <- ref_pars(f, if (f == "AMH") c(0.1, 0.3) else c(0.4, 0.9))
    m <- nacModel(f, th[[1]], 1, nacModel(f, th[[2]], 2:3))
    u <- c(0.4, 1e-5, 1 - 1e-5)
    E <- rosenblatt(u, m)
    for (k in 2:3) {
      diff <- seq_len(3) < k
      num <- ref_dlog(m, replace(u, seq_len(3) > k, 1), diff, prec = 160)
      den <- ref_dlog(m, replace(u, seq_len(3) >= k, 1), diff, prec = 160)
      expect_lte(abs(log(E[k]) - (num - den)), 1e-10 * max(1, abs(num - den)),
                 label = paste(f, k))
    }
  }
})

# Three levels: 1 at the root, 2 in a child with the grandchild 3:4, 5 in
# a second child.
tree5 <- function(f, th)
  nacModel(f, th[[1]], 1, list(nacModel(f, th[[2]], 2, nacModel(f, th[[3]], 3:4)),
                               nacModel(f, th[[4]], 5)))
taus5 <- function(f) family_taus(f, c(0.3, 0.6, 0.9, 0.7))

# The transform E of a sample: inside (0, 1), uniform columns (KS) and
# pairwise Kendall's taus within 4 standard deviations of 0 (that of
# Kendall's tau under independence).
expect_independent_uniforms <- function(E, label) {
  n <- nrow(E)
  sd_tau <- sqrt(2 * (2 * n + 5) / (9 * n * (n - 1)))
  expect_true(all(E > 0 & E < 1), label = label)
  for (j in seq_len(ncol(E)))
    expect_gt(ks.test(E[, j], "punif")$p.value, 1e-3, label = paste(label, j))
  tau <- cor(E, method = "kendall")
  expect_lt(max(abs(tau[upper.tri(tau)])), 4 * sd_tau, label = label)
}

test_that("samples of the model go to independent uniforms and back", {
  n <- 2000
  # a tree and a plain copula of each family
  for (f in families) for (m in list(tree5(f, family_par(f, taus5(f))),
                                     nacModel(f, family_par(f, taus5(f))[[3]], 1:5))) {
    set.seed(7)
    U <- rnac(n, m)
    E <- rosenblatt(U, m)
    expect_independent_uniforms(E, f)
    X <- rosenblatt(E[1:300, ], m, inverse = TRUE)
    expect_lte(max(abs(X - U[1:300, ])), 1e-9, label = f)
    W <- matrix(runif(500), 100)
    expect_lte(max(abs(rosenblatt(rosenblatt(W, m, inverse = TRUE), m) - W)),
               1e-9, label = f)
    expect_lte(max(abs(ros_in_r(E[1:50, ], m, inverse = TRUE) - U[1:50, ])),
               1e-9, label = paste(f, "in R"))
  }
})

test_that("values stay inside (0, 1) near the ends and at strong dependence", {
  # dimension 20, Kendall's tau up to 0.95, points within 1e-6 of the ends
  tree20 <- function(f, th)
    nacModel(f, th[[1]], 1:2,
             list(nacModel(f, th[[2]], 3:5, list(nacModel(f, th[[3]], 6:9),
                                                 nacModel(f, th[[4]], 10:12))),
                  nacModel(f, th[[5]], 13:16, nacModel(f, th[[6]], 17:20))))
  set.seed(8)
  ends <- matrix(sample(c(1e-6, 2e-7, 1 - 1e-6, 1 - 3e-7, 0.5), 200, TRUE), 10)
  lows <- matrix(sample(c(1e-6, 2e-7, 1e-3, 0.5, 0.9), 200, TRUE), 10)
  for (f in families) for (m in list(
    tree20(f, family_par(f, family_taus(f, c(0.3, 0.6, 0.9, 0.95, 0.7, 0.85)))),
    nacModel(f, family_par(f, family_taus(f, 0.95))[[1]], 1:20))) {
    E <- rosenblatt(ends, m)
    expect_true(all(!is.na(E) & E > 0 & E < 1), label = f)
    # the inverse at uniforms near the ends, and back
    X <- rosenblatt(ends[1:5, ], m, inverse = TRUE)
    expect_true(all(!is.na(X) & X > 0 & X < 1), label = f)
    W <- lows
    X <- rosenblatt(W, m, inverse = TRUE)
    # back, in the rows without values within 1e-6 of 1 or below 1e-300:
    # the inverse conditions on its exact solutions, and a double near 1
    # keeps 1 - x to a relative 1e-16 / (1 - x) only (which moves the
    # conditional laws of the next variables at strong dependence by more
    # than 1e-9), and one below the double range is kept at 2^-1074
    ok <- rowSums(X > 1 - 1e-6 | X < 1e-300) == 0
    expect_gte(sum(ok), 2, label = f)
    expect_lte(max(abs(rosenblatt(X[ok, ], m) - W[ok, ])), 1e-9, label = f)
  }
})

test_that("points are given as a vector, a matrix or a data frame; NA gives NA", {
  m <- nacModel("Clayton", 2, 1, nacModel("Clayton", 3, 2:3))
  x <- rbind(c(0.2, 0.5, 0.7), c(0.9, NA, 0.3), c(0.4, 0.4, 0.4))
  colnames(x) <- c("a", "b", "c")
  E <- rosenblatt(x, m)
  expect_identical(colnames(E), c("a", "b", "c"))
  expect_identical(unname(E[2, ]), rep(NA_real_, 3))
  expect_identical(unname(E[1, ]), rosenblatt(unname(x[1, ]), m))
  expect_identical(rosenblatt(as.data.frame(x), m), E)
  expect_identical(rosenblatt(x, m, inverse = TRUE)[2, ], E[2, ])
  expect_identical(rosenblatt(matrix(numeric(0), 0, 3), m), matrix(numeric(0), 0, 3))
  # a fit stands for its model
  set.seed(9)
  fit <- fitNAC(rnac(100, m), "Clayton")
  expect_identical(rosenblatt(x, fit), rosenblatt(x, fit$model))
  # one variable: the transform is the identity
  expect_identical(rosenblatt(c(0.3), nacModel("Frank", 2, 1)), 0.3)
})

bad_rosenblatt <- list(
  list(quote(rosenblatt(c(0.5, 0.5, 0.5))), "argument \"model\" is missing, with no default"),
  list(quote(rosenblatt(model = m)), "argument \"u\" is missing, with no default"),
  list(quote(rosenblatt(c(0.5, 0.5, 0.5), "m")), "'model' must be a nacModel() or fitNAC() object"),
  list(quote(rosenblatt("a", m)), "'u' must be a numeric vector or matrix"),
  list(quote(rosenblatt(c(0.5, 0.5), m)),
       "'u' must be of length 3, the model's dimension, or a matrix with 3 columns"),
  list(quote(rosenblatt(matrix(0.5, 2, 2), m)), "'u' must have 3 columns, the model's dimension"),
  list(quote(rosenblatt(c(0.5, 1, 0.5), m)), "'u' must have values in (0, 1)"),
  list(quote(rosenblatt(c(0, 0.5, 0.5), m, inverse = TRUE)), "'u' must have values in (0, 1)"),
  list(quote(rosenblatt(c(0.5, 0.5, 0.5), m, inverse = NA)), "'inverse' must be TRUE or FALSE"),
  list(quote(rosenblatt(c(0.5, 0.5, 0.5), nacModel("Joe", 2, c(1, 2, 4)))),
       "'model' must have the variables 1 to 4 (variable 3 is missing)")
)

test_that("bad arguments of rosenblatt() are refused", {
  m <- nacModel("Joe", 2, 1, nacModel("Joe", 3, 2:3))
  for (case in bad_rosenblatt) {
    err <- tryCatch(eval(case[[1]]), error = function(e) e)
    expect_identical(conditionMessage(err), case[[2]], label = deparse(case[[1]]))
    expect_identical(conditionCall(err), case[[1]], label = deparse(case[[1]]))
  }
})

# ---- conditional sampling

test_that("conditional samples come from runif() and the inverse transform", {
  m <- tree5("Frank", tau2theta("Frank", c(0.3, 0.6, 0.9, 0.7)))
  # variable 1 given: the order of the transform is the model's own
  got <- with_seed(3, rnac(50, m, given = c("1" = 0.2)))
  want <- with_seed(3, rosenblatt(cbind(0.2, matrix(runif(200), 50)), m,
                                  inverse = TRUE))
  expect_identical(got, want)
  # the same values in each form of 'given'
  forms <- list(c("2" = 0.01, "4" = 0.7), c("4" = 0.7, "2" = 0.01),
                c(NA, 0.01, NA, 0.7, NA),
                matrix(c(0.01, 0.7), 40, 2, byrow = TRUE, dimnames = list(NULL, c("2", "4"))),
                cbind(NA, 0.01, NA, rep(0.7, 40), NA))
  ref <- with_seed(4, rnac(40, m, given = forms[[1]]))
  expect_identical(ref$value[, 2], rep(0.01, 40))
  expect_identical(ref$value[, 4], rep(0.7, 40))
  for (g in forms[-1])
    expect_identical(with_seed(4, rnac(40, m, given = g)), ref)
  # nothing given: the inverse transform of n x d uniforms
  expect_identical(with_seed(5, rnac(20, m, given = rep(NA, 5))),
                   with_seed(5, rosenblatt(matrix(runif(100), 20), m, inverse = TRUE)))
  # all given: the values, nothing drawn
  expect_identical(with_seed(6, rnac(3, m, given = (1:5) / 10)),
                   with_seed(6, matrix((1:5) / 10, 3, 5, byrow = TRUE)))
})

test_that("conditional samples follow the exact conditional laws", {
  # in a nested Gumbel copula with variable 2 given, variable 1 given U_2
  # follows the bivariate conditional law of the root and variable 3 that
  # of the child: P(U_j <= x | U_2 = b) = C(x | b) of that pair
  th <- c(1.5, 4)
  m <- nacModel("Gumbel", th[1], 1, nacModel("Gumbel", th[2], 2:3))
  for (b in c(0.01, 0.5, 0.99)) {
    set.seed(10)
    X <- rnac(2000, m, given = c("2" = b))
    expect_gt(ks.test(X[, 1], function(x) cond2$Gumbel(b, x, th[1]))$p.value, 1e-3,
              label = paste("root, given", b))
    expect_gt(ks.test(X[, 3], function(x) cond2$Gumbel(b, x, th[2]))$p.value, 1e-3,
              label = paste("child, given", b))
  }
  # given a sample's own column, the rows are a sample of the model: its
  # Kendall's taus are the model's
  for (f in families) {
    m <- tree5(f, family_par(f, taus5(f)))
    set.seed(11)
    U <- rnac(1500, m)
    G <- U[, 3, drop = FALSE]
    colnames(G) <- "3"
    X <- rnac(1500, m, given = G)
    expect_identical(X[, 3], U[, 3])
    tau <- cor(X, method = "kendall")
    want <- vapply(list(m$theta, m$children[[1]]$theta,
                        m$children[[1]]$children[[1]]$theta),
                   function(p) theta2tau(f, p), 0)
    expect_lt(max(abs(c(tau[1, 3], tau[2, 3], tau[3, 4]) - want)), 0.05,
              label = f)
  }
})

bad_given <- list(
  list(quote(rnac(5, m, given = "a")), "'given' must be a numeric vector or matrix"),
  list(quote(rnac(5, m, given = list(0.5))), "'given' must be a numeric vector or matrix"),
  list(quote(rnac(5, m, given = array(0.5, c(1, 1, 3)))), "'given' must be a numeric vector or matrix"),
  list(quote(rnac(5, m, given = c(0.5, NA))),
       "'given' must be of length 3, the model's dimension, with NA for the variables to draw, or have variable numbers as names"),
  list(quote(rnac(5, m, given = matrix(0.5, 5, 2))),
       "'given' must have 3 columns, the model's dimension, with NA for the variables to draw, or variable numbers as column names"),
  list(quote(rnac(5, m, given = matrix(0.5, 4, 3))),
       "'given' must have 5 rows, one for each observation, or be a vector"),
  list(quote(rnac(5, m, given = c("4" = 0.5))),
       "'given' must have names that are distinct variable numbers from 1 to 3"),
  list(quote(rnac(5, m, given = c("2" = 0.5, "2" = 0.1))),
       "'given' must have names that are distinct variable numbers from 1 to 3"),
  list(quote(rnac(5, m, given = c(x = 0.5))),
       "'given' must have names that are distinct variable numbers from 1 to 3"),
  list(quote(rnac(5, m, given = c("2" = NA))), "'given' must have no NA where it names its variables"),
  list(quote(rnac(5, m, given = c("2" = 1))), "'given' must have values in (0, 1)"),
  list(quote(rnac(5, m, given = c(NA, 0, NA))), "'given' must have values in (0, 1)"),
  list(quote(rnac(2, m, given = rbind(c(NA, 0.5, NA), c(0.5, NA, NA)))),
       "'given' must have its NA in the same columns in every row"),
  list(quote(rnac(5, m, approx = 10, given = c("2" = 0.5))),
       "'approx' must be a single whole number in [100, 2147483647]")
)

test_that("bad values of 'given' are refused before anything is drawn", {
  m <- nacModel("Clayton", 1, 1, nacModel("Clayton", 3, 2:3))
  for (case in bad_given) {
    expect_error_no_draw(eval(case[[1]]), case[[2]])
    err <- tryCatch(eval(case[[1]]), error = function(e) e)
    expect_identical(conditionCall(err), case[[1]], label = deparse(case[[1]]))
  }
})

test_that("reflected variables: the bivariate closed forms, also near 0", {
  # U_j = 1 - W_j for the reflected j, (W_1, W_2) from the copula:
  # P(U_2 <= v | U_1 = u) is C(v | u) at the unreflected values, or one
  # minus it where variable 2 is reflected
  g <- c(0.02, 0.3, 0.6, 0.97)
  uv <- as.matrix(expand.grid(g, g))
  cases <- list(list(1, function(c, u, v) c(1 - u, v)),
                list(2, function(c, u, v) 1 - c(u, 1 - v)),
                list(1:2, function(c, u, v) 1 - c(1 - u, 1 - v)))
  for (f in names(cond2)) for (th in thetas2[[f]][-1]) for (cs in cases) {
    m <- nacReflect(nacModel(f, th, 1:2), cs[[1]])
    want <- cs[[2]](function(u, v) cond2[[f]](u, v, th), uv[, 1], uv[, 2])
    label <- sprintf("%s, theta %s, reflected %s", f, toString(th), toString(cs[[1]]))
    E <- rosenblatt(uv, m)
    expect_identical(E[, 1], uv[, 1], label = label)
    # (the closed form keeps its accuracy absolutely where it is small)
    expect_lte(max(abs(E[, 2] - want)), 1e-13, label = label)
    # back, where E is not within rounding of 1
    ok <- want < 1 - 1e-3
    expect_lte(max(abs(rosenblatt(E[ok, ], m, inverse = TRUE) - uv[ok, ])),
               1e-10, label = label)
  }
  # a reflected variable near 0 is the unreflected one near 1: 1 - C(v | u)
  # for Clayton in a stable form, 1 - (1 + u^th (v^-th - 1))^(-1/th - 1)
  # with v = 1 - e
  e <- c(0.005, 1e-6, 1e-10, 1e-14, 1e-100)
  for (th in c(0.5, 3, 30)) for (u in c(0.02, 0.9)) {
    want <- -expm1((-1 / th - 1) * log1p(u^th * expm1(-th * log1p(-e))))
    m <- nacReflect(nacModel("Clayton", th, 1:2), 2)
    label <- paste(th, u)
    E <- rosenblatt(cbind(u, e), m)
    expect_lte(max(abs(E[, 2] / want - 1)), 1e-12, label = label)
    X <- rosenblatt(cbind(u, want), m, inverse = TRUE)
    expect_lte(max(abs(X[, 2] / e - 1)), 1e-12, label = label)
  }
})

test_that("reflected trees: one minus the conditional distribution agrees with the unreflected transform", {
  # at dyadic points 1 - u is exact, and where 1 - C is in (1e-3, 0.5) the
  # unreflected transform gives it to about 1e-16 / (1 - C); the reflected
  # one forms the values below 0.01 from the conditional density instead
  g <- 2^-(1:10)
  set.seed(14)
  P <- matrix(sample(c(g, 1 - g), 2000, TRUE), 400)
  for (f in families) {
    m0 <- tree5(f, family_par(f, taus5(f)))
    E <- rosenblatt(P, nacReflect(m0, 1:5))
    E0 <- rosenblatt(1 - P, m0)
    ok <- 1 - E0 > 1e-3 & 1 - E0 < 0.5
    expect_gte(sum(ok[, -1]), 100, label = f)
    expect_lte(max(abs(E[ok] / (1 - E0[ok]) - 1)), 1e-9, label = f)
    # and back, also from the values below 1e-3, except in rows after a
    # value within rounding of 1
    fine <- apply(E < 1 - 1e-9, 1, all)
    X <- rosenblatt(E[fine, ], nacReflect(m0, 1:5), inverse = TRUE)
    expect_lte(max(abs(X / P[fine, ] - 1)), 1e-7, label = f)
  }
})

test_that("reflected trees: samples go to independent uniforms and back, and are drawn given values", {
  n <- 1000
  for (f in families) {
    m <- nacReflect(tree5(f, family_par(f, taus5(f))), c(2, 5))
    set.seed(12)
    U <- rnac(n, m)
    E <- rosenblatt(U, m)
    expect_independent_uniforms(E, f)
    expect_lte(max(abs(rosenblatt(E[1:200, ], m, inverse = TRUE) - U[1:200, ])),
               1e-9, label = f)
    # the reflected variable 2 given its sample: the rows are a sample of
    # the model, with its taus (negative for the pairs of 2 with 1 and 3)
    G <- U[, 2, drop = FALSE]
    colnames(G) <- "2"
    X <- rnac(n, m, given = G)
    expect_identical(X[, 2], U[, 2])
    tau <- cor(X, method = "kendall")
    want <- tauMatrix(m)
    expect_lt(max(abs(tau[2, -2] - want[2, -2])), 0.06, label = f)
  }
  # the exact conditional law of a reflected variable given another
  th <- 2
  m <- nacReflect(nacModel("Clayton", th, 1:2), 2)
  for (b in c(0.01, 0.7)) {
    set.seed(13)
    X <- rnac(2000, m, given = c("1" = b))
    expect_gt(ks.test(X[, 2], function(x) 1 - cond2$Clayton(b, 1 - x, th))$p.value,
              1e-3, label = paste("given", b))
  }
})

test_that("the inverse reaches reflected targets far below the double precision of 1", {
  # for such targets C = 1 - u rounds to 1 and the derivative of the first
  # search overflows; the solutions lie inside (0, 1), away from its ends
  e <- 10^-seq(3, 300, by = 3)
  for (th in c(2, 20)) for (u1 in c(0.01, 0.99)) {
    m <- nacReflect(nacModel("Gumbel", th, 1:2), 2)
    label <- paste(th, u1)
    X <- rosenblatt(cbind(u1, e), m, inverse = TRUE)
    expect_true(all(X[, 2] > 1e-300 & X[, 2] < 1 - 1e-12), label = label)
    expect_lte(max(abs(rosenblatt(X, m)[, 2] / e - 1)), 1e-12, label = label)
  }
})

fixture60 <- readRDS(test_path("fixtures", "rosenblatt60.rds"))
fixture60_outer <- readRDS(test_path("fixtures", "rosenblatt60-outer.rds"))

test_that("at d = 60 conditional distributions, reflected or not, match high-precision references", {
  # column 40 of three-level trees at tau up to 0.95, the other values
  # within 1e-6 of 0 or 1 or at 0.3 and 0.7; reflected values of 1 - C
  # down to 1e-111; the outer-power families with theta shared
  for (cs in c(fixture60, fixture60_outer)) {
    m <- nacReflect(ref_trees$d60(cs$family, cs$theta), cs$reflect)
    E <- rosenblatt(cs$u, m)
    label <- paste(cs$family, if (length(cs$reflect)) "reflected")
    expect_true(all(E > 0 & E < 1), label = label)
    expect_lte(abs(log(E[40]) - cs$ref) / max(1, abs(cs$ref)), 1e-12, label = label)
    E <- ros_in_r(cs$u, m)
    expect_lte(abs(log(E[40]) - cs$ref) / max(1, abs(cs$ref)), 1e-12,
               label = paste(label, "in R"))
  }
})

test_that("reflected trees at tau 0.98 sample given values near the ends inside (0, 1)", {
  for (f in families) {
    taus <- if (f == "AMH") c(0.2, 0.3, 0.33, 0.33) else c(0.5, 0.9, 0.98, 0.98)
    m <- nacReflect(tree5(f, family_par(f, taus)), c(2, 4))
    set.seed(15)
    for (g in list(c("3" = 1e-6), c("4" = 1 - 1e-6))) {
      X <- rnac(1000, m, given = g)
      expect_true(all(is.finite(X) & X > 0 & X < 1), label = paste(f, names(g)))
    }
    E <- rosenblatt(rnac(1000, m), m)
    expect_true(all(is.finite(E) & E > 0 & E < 1), label = f)
  }
})
