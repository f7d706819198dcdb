# The copula's density and the other mixed derivatives of its distribution
# function.

# Bivariate densities written out by hand (Nelsen 2006; Joe 1997).
closed2 <- list(
  AMH = function(u, v, th) {
    w <- 1 - th * (1 - u) * (1 - v)
    (1 + th * ((1 + u) * (1 + v) - 3) + th^2 * (1 - u) * (1 - v)) / w^3
  },
  Clayton = function(u, v, th)
    (1 + th) * (u * v)^(-th - 1) * (u^-th + v^-th - 1)^(-1 / th - 2),
  Frank = function(u, v, th) {
    # p - (1 - e^{-th u}) (1 - e^{-th v}) as a sum of two positive terms
    den <- -exp(-th * u) * expm1(-th * v) - exp(-th * v) * expm1(-th * (1 - v))
    -th * expm1(-th) * exp(-th * (u + v)) / den^2
  },
  Gumbel = function(u, v, th) {
    x <- -log(u)
    y <- -log(v)
    S <- x^th + y^th
    exp(-S^(1 / th)) * (x * y)^(th - 1) / (u * v) * S^(1 / th - 2) *
      (S^(1 / th) + th - 1)
  },
  Joe = function(u, v, th) {
    a <- (1 - u)^th
    b <- (1 - v)^th
    S <- a + b - a * b
    S^(1 / th - 2) * (1 - u)^(th - 1) * (1 - v)^(th - 1) * (th - 1 + S)
  })

thetas2 <- list(AMH = c(0, 0.3, 0.9), Clayton = c(0.3, 2, 8),
                Frank = c(0.5, 5, 20), Gumbel = c(1, 1.5, 4), Joe = c(1, 1.5, 4))

test_that("bivariate densities match their closed forms", {
  g <- c(0.02, 0.2, 0.5, 0.7, 0.97)
  uv <- as.matrix(expand.grid(g, g))
  for (f in names(closed2)) for (th in thetas2[[f]]) {
    m <- nacModel(f, th, 1:2)
    expect_equal(dnac(uv, m), closed2[[f]](uv[, 1], uv[, 2], th),
                 tolerance = 1e-12, label = sprintf("%s, theta %g", f, th))
  }
})

test_that("the bivariate Frank density matches high-precision references to rounding, reflected too", {
  # tau from 1e-8 to 0.98 and theta 700, points within 2^-40 of the edges
  # and near the diagonal (make-frank2.R); every coordinate's complement is
  # exact, so a reflected copula at 1 - u takes the same reference
  fx <- readRDS(test_path("fixtures", "frank2.rds"))
  for (i in seq_along(fx$ref)) {
    m <- nacModel("Frank", fx$theta[i], 1:2)
    for (r in list(integer(0), 1L, 2L, 1:2)) {
      x <- fx$u[i, ]
      x[r] <- 1 - x[r]
      got <- dnac(x, if (length(r)) nacReflect(m, r) else m, log = TRUE)
      expect_lte(abs(got - fx$ref[i]), 2e-15 * max(1, abs(fx$ref[i])),
                 label = sprintf("theta %g at (%g, %g) reflecting %s", fx$theta[i],
                                 x[1], x[2], paste(r, collapse = " ")))
    }
  }
  # where theta u leaves the normal range the messages take the point:
  # independence to rounding
  expect_lt(abs(dnac(c(1e-10, 0.3), nacModel("Frank", 1e-300, 1:2), log = TRUE)),
            1e-12)
})

# BB1 and BB6 in closed form (Joe 1997, Sect. 5.2), for numbers of Rmpfr:
# the copula C and the density c = psi''(phi(u) + phi(v)) phi'(u) phi'(v).
closed_bb <- list(
  BB1 = function(u, v, th, de) {
    x <- u^-th - 1
    y <- v^-th - 1
    s <- (x^de + y^de)^(1 / de)
    C <- (1 + s)^(-1 / th)
    list(C = C, d = C * (1 + s)^-2 * s^(1 - 2 * de) * (th * (de - 1) + (th * de + 1) * s) *
           (x * y)^(de - 1) * (u * v)^(-th - 1))
  },
  BB6 = function(u, v, th, de) {
    a <- 1 / de
    b <- 1 / th
    phi <- function(u) {
      X <- -log1p(-(1 - u)^th)
      list(p = X^de, d = de * X^(de - 1) * th * (1 - u)^(th - 1) / (1 - (1 - u)^th))
    }
    pu <- phi(u)
    pv <- phi(v)
    t <- pu$p + pv$p
    y <- -expm1(-t^a)
    w <- 1 - y
    x1 <- a * t^(a - 1)
    x2 <- a * (a - 1) * t^(a - 2)
    list(C = 1 - y^b,
         d = b * w * y^(b - 2) * ((1 - b) * w * x1^2 + y * (x1^2 - x2)) * pu$d * pv$d)
  })

test_that("bivariate BB1 and BB6 densities and distribution functions are the closed forms to 1e-10", {
  skip_if_not_installed("Rmpfr")
  # a grid with points within 0.02 of the edges; theta and delta over the
  # range met in practice (tau up to 0.97), the closed forms in 256 bits
  g <- c(0.005, 0.02, 0.1, 0.3, 0.5, 0.7, 0.9, 0.98, 0.995)
  uv <- as.matrix(expand.grid(g, g))
  U <- Rmpfr::mpfr(uv[, 1], 256)
  V <- Rmpfr::mpfr(uv[, 2], 256)
  pars <- list(BB1 = expand.grid(th = c(0.1, 0.5, 2, 6), de = c(1, 1.3, 2.5, 6)),
               BB6 = expand.grid(th = c(1, 1.5, 3, 6), de = c(1, 1.3, 2.5, 6)))
  for (f in names(pars)) for (k in seq_len(nrow(pars[[f]]))) {
    th <- pars[[f]]$th[k]
    de <- pars[[f]]$de[k]
    ref <- closed_bb[[f]](U, V, Rmpfr::mpfr(th, 256), Rmpfr::mpfr(de, 256))
    m <- nacModel(f, c(th, de), 1:2)
    label <- sprintf("%s, theta %g, delta %g", f, th, de)
    expect_lt(max(abs(dnac(uv, m) / as.numeric(ref$d) - 1)), 1e-10, label = label)
    expect_lt(max(abs(pnac(uv, m) / as.numeric(ref$C) - 1)), 1e-10, label = label)
  }
})

fixture <- readRDS(test_path("fixtures", "density.rds"))
# the same cases of the outer-power families (make-density.R outer)
fixture_outer <- readRDS(test_path("fixtures", "density-outer.rds"))
dlog_cases <- c(fixture$dlog, fixture_outer$dlog)
model_of <- function(cs) ref_trees[[cs$tree]](cs$family, cs$theta)

test_that("log-densities match high-precision references up to dimension 60", {
  # trees of dimension 5, 20 and 60 (flat and three levels), Kendall's tau
  # up to 0.95 (AMH up to 0.33), points near the corners and mixed; the
  # outer-power families with theta shared and delta up to 12
  for (cs in dlog_cases) {
    if (!all(cs$diff)) next
    d <- length(cs$u)
    tol <- (if (d > 20) 1e-8 else 1e-9) * max(1, abs(cs$ref))
    got <- dnac(cs$u, model_of(cs), log = TRUE)
    expect_lte(abs(got - cs$ref), tol)
    # the messages in R, which a family without compiled formulas takes
    got <- velmora:::nac_dlog(matrix(cs$u, 1), model_of(cs), cs$diff,
                              native = FALSE)
    expect_lte(abs(got - cs$ref), tol)
  }
})

test_that("derivatives in a part of the variables match references", {
  for (cs in dlog_cases) {
    if (all(cs$diff)) next
    for (native in c(TRUE, FALSE)) {
      got <- velmora:::nac_dlog(matrix(cs$u, 1), model_of(cs), cs$diff,
                                native = native)
      expect_lte(abs(got - cs$ref), 1e-9 * max(1, abs(cs$ref)))
    }
  }
})

test_that("references computed here agree (a few cheap cases)", {
  skip_if_not_installed("Rmpfr")
  set.seed(4)
  for (f in ref_all) {
    th <- ref_pars(f, if (f == "AMH") c(0.1, 0.3) else c(0.4, 0.9))
    m <- nacModel(f, th[[1]], 1, nacModel(f, th[[2]], 2:3))
    u <- c(runif(1), 1e-5, 1 - 1e-5)
    for (diff in list(c(TRUE, TRUE, TRUE), c(FALSE, TRUE, FALSE))) {
      got <- velmora:::nac_dlog(matrix(u, 1), m, diff)
      ref <- ref_dlog(m, u, diff, prec = 160)
      expect_lte(abs(got - ref), 1e-10 * max(1, abs(ref)))
    }
  }
})

test_that("log.p gives log C, also where C underflows", {
  for (cs in c(fixture$plog, fixture_outer$plog)) {
    got <- pnac(cs$u, model_of(cs), log.p = TRUE)
    expect_lte(abs(got - cs$ref), 1e-10 * max(1, abs(cs$ref)))
  }
  # and log(pnac()) where C is moderate
  set.seed(3)
  x <- matrix(runif(50), ncol = 5)
  for (f in ref_all) {
    th <- ref_pars(f, if (f == "AMH") c(0.1, 0.2, 0.3, 0.25) else c(0.3, 0.6, 0.9, 0.8))
    m <- ref_trees$d5(f, th)
    expect_equal(pnac(x, m, log.p = TRUE), log(pnac(x, m)), tolerance = 1e-13,
                 label = f)
    # the margins, the upper corner and a face where C vanishes
    expect_equal(pnac(c(1, 1, 0.2, 1, 1), m, log.p = TRUE), log(0.2),
                 tolerance = 1e-14, label = f)
    expect_identical(pnac(rbind(rep(1, 5), c(1, 0, 1, 1, 1)), m, log.p = TRUE),
                     c(0, -Inf), label = f)
  }
})

test_that("the density integrates to the copula", {
  # in two dimensions the double integral over [0, a] x [0, b] against C
  m <- nacModel("Frank", 4, 1:2)
  inner <- function(x) vapply(x, function(a)
    integrate(function(b) dnac(cbind(a, b), m), 0, 0.6, rel.tol = 1e-10)$value, 0)
  expect_equal(integrate(inner, 0, 0.3, rel.tol = 1e-10)$value,
               pnac(c(0.3, 0.6), m), tolerance = 1e-8)
  # in three: integrating the density in u_3 from 0 to b gives the
  # derivative in u_1 and u_2 at u_3 = b, and that in u_2 from 0 to a the
  # derivative in u_1 at u_2 = a
  for (f in ref_all) {
    th <- ref_pars(f, if (f == "AMH") c(0.15, 0.3) else c(0.3, 0.7))
    m <- nacModel(f, th[[1]], 1, nacModel(f, th[[2]], 2:3))
    d12 <- function(x) exp(velmora:::nac_dlog(x, m, c(TRUE, TRUE, FALSE)))
    lhs <- integrate(function(t) dnac(cbind(0.4, 0.7, t), m), 0, 0.5,
                     rel.tol = 1e-11)$value
    expect_equal(lhs, d12(cbind(0.4, 0.7, 0.5)), tolerance = 1e-8, label = f)
    lhs <- integrate(function(t) d12(cbind(0.4, t, 0.5)), 0, 0.7,
                     rel.tol = 1e-11)$value
    expect_equal(lhs, exp(velmora:::nac_dlog(cbind(0.4, 0.7, 0.5), m,
                                             c(TRUE, FALSE, FALSE))),
                 tolerance = 1e-8, label = f)
  }
})

test_that("conditional distributions from the derivatives are distributions", {
  # C(u_k | u_1..u_{k-1}) is the derivative in u_1..u_{k-1} at
  # (u_1..u_k, 1, .., 1) over the same at (u_1..u_{k-1}, 1, .., 1)
  grid <- c(0, 1e-8, 0.1, 0.3, 0.6, 0.9, 1 - 1e-8, 1)
  for (f in ref_all) {
    th <- ref_pars(f, if (f == "AMH") c(0.1, 0.2, 0.3, 0.25) else c(0.3, 0.6, 0.95, 0.8))
    m <- ref_trees$d5(f, th)
    u <- c(0.3, 0.8, 0.05, 0.6, 0.5)
    # the first variable's derivative at (u_1, 1, .., 1) is 1: a uniform margin
    expect_equal(velmora:::nac_dlog(matrix(c(0.3, 1, 1, 1, 1), 1), m,
                                    c(TRUE, rep(FALSE, 4))), 0,
                 tolerance = 1e-13, label = f)
    for (k in 2:5) {
      diff <- seq_len(5) < k
      x <- matrix(c(u[seq_len(k - 1)], rep(1, 6 - k)), length(grid), 5,
                  byrow = TRUE)
      den <- velmora:::nac_dlog(x[1, , drop = FALSE], m, diff)
      x[, k] <- grid
      cond <- exp(velmora:::nac_dlog(x, m, diff) - den)
      expect_identical(cond[c(1, length(grid))], c(0, 1), label = paste(f, k))
      expect_true(all(diff(cond) > -1e-12), label = paste(f, k))
    }
  }
})

test_that("the density is exchangeable within a node and between alike children", {
  set.seed(5)
  x <- matrix(runif(60), ncol = 6)
  for (f in ref_all) {
    th <- ref_pars(f, if (f == "AMH") c(0.1, 0.3) else c(0.3, 0.8))
    m <- nacModel(f, th[[1]], 1:2, list(nacModel(f, th[[2]], 3:4),
                                        nacModel(f, th[[2]], 5:6)))
    ref <- dnac(x, m, log = TRUE)
    for (p in list(c(2, 1, 3:6), c(1, 2, 4, 3, 5, 6), c(1, 2, 5, 6, 3, 4)))
      expect_equal(dnac(x[, p], m, log = TRUE), ref, tolerance = 1e-13,
                   label = paste(f, paste(p, collapse = " ")))
  }
})

test_that("points are given as a vector, a matrix or a data frame; NA gives NA", {
  m <- nacModel("Clayton", 2, 1, nacModel("Clayton", 3, 2:3))
  x <- rbind(c(0.2, 0.5, 0.7), c(0.9, NA, 0.3), c(0.4, 0.4, 0.4))
  p <- dnac(x, m)
  expect_identical(p[2], NA_real_)
  expect_identical(p[c(1, 3)], c(dnac(x[1, ], m), dnac(x[3, ], m)))
  expect_identical(dnac(as.data.frame(x), m), p)
  expect_identical(dnac(x, m, log = TRUE), log(p))
  expect_identical(dnac(matrix(numeric(0), 0, 3), m), numeric(0))
  expect_identical(dnac(c(NA, NA, NA), m, log = TRUE), NA_real_)
  expect_identical(pnac(x, m, log.p = TRUE)[2], NA_real_)
})

test_that("on the boundary of the cube the density is 0, never NaN", {
  edge <- rbind(c(0, 0.5, 0.5), c(1, 0.5, 0.5), c(0.5, 0.5, 1), c(0, 1, 0.5),
                c(1, 1, 1), c(0, 0, 0))
  for (f in ref_all) {
    th <- ref_pars(f, if (f == "AMH") c(0.1, 0.3) else c(0.4, 0.9))
    m <- nacModel(f, th[[1]], 1, nacModel(f, th[[2]], 2:3))
    expect_identical(dnac(edge, m), rep(0, nrow(edge)), label = f)
    expect_identical(dnac(edge, m, log = TRUE), rep(-Inf, nrow(edge)), label = f)
  }
})

test_that("log-densities stay finite where the density leaves the double range", {
  # Clayton, Gumbel and BB1 in dimension 60 near the lower and upper
  # corners; near the lower one the density exceeds 1e300
  for (f in c("Clayton", "Gumbel", "BB1")) {
    m <- nacModel(f, ref_pars(f, 0.9)[[1]], 1:60)
    l <- dnac(rbind(rep(1e-10, 60), rep(1 - 1e-10, 60)), m, log = TRUE)
    expect_true(all(is.finite(l)) && l[1] > 709, label = f)
    expect_identical(dnac(rep(1e-10, 60), m), Inf)
  }
})

bad_dnac <- list(
  list(quote(dnac(c(0.5, 0.5, 0.5))), "argument \"model\" is missing, with no default"),
  list(quote(dnac(model = m)), "argument \"u\" is missing, with no default"),
  list(quote(dnac("a", m)), "'u' must be a numeric vector or matrix"),
  list(quote(dnac(c(0.5, 0.5), m)),
       "'u' must be of length 3, the model's dimension, or a matrix with 3 columns"),
  list(quote(dnac(matrix(0.5, 2, 2), m)), "'u' must have 3 columns, the model's dimension"),
  list(quote(dnac(c(0.5, 1.5, 0.5), m)), "'u' must have values in [0, 1]"),
  list(quote(dnac(c(0.5, 0.5, 0.5), "m")), "'model' must be a nacModel() or fitNAC() object"),
  list(quote(dnac(c(0.5, 0.5, 0.5), m, log = NA)), "'log' must be TRUE or FALSE"),
  list(quote(dnac(c(0.5, 0.5, 0.5), m, log = "yes")), "'log' must be TRUE or FALSE"),
  list(quote(pnac(c(0.5, 0.5, 0.5), m, log.p = c(TRUE, FALSE))),
       "'log.p' must be TRUE or FALSE")
)

test_that("bad arguments of dnac() and pnac(log.p) are refused", {
  m <- nacModel("Joe", 2, 1, nacModel("Joe", 3, 2:3))
  for (case in bad_dnac) {
    err <- tryCatch(eval(case[[1]]), error = function(e) e)
    expect_identical(conditionMessage(err), case[[2]], label = deparse(case[[1]]))
    expect_identical(conditionCall(err), case[[1]], label = deparse(case[[1]]))
  }
})
