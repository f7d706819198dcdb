# Every registered family object against the properties each must keep:
# run over the registry, so that a new family is checked by registering it.

test_that("the registry finds every family by its name, ignoring case", {
  for (f in families) {
    fam <- family_object(f)
    expect_s3_class(fam, "nacFamily")
    expect_identical(family_object(toupper(f))$name, f)
    expect_identical(family_object(tolower(f))$name, f)
    r <- fam$range
    expect_true(r$lower <= r$model_upper && r$model_upper <= r$upper, label = f)
  }
  expect_null(family_object("Plackett"))
  expect_null(family_object(NA_character_))
})

test_that("psi and psi^{-1} are inverse to each other on their log scales", {
  u <- c(1e-300, 1e-12, 1e-4, 0.1, 0.5, 0.9, 1 - 1e-6, 1 - 1e-12)
  for (f in families) {
    fam <- family_object(f)
    for (th in family_thetas(f)) {
      lt <- fam$psiInv_log(u, th)
      expect_equal(fam$psi_lt(lt, th), u, tolerance = 1e-9,
                   label = sprintf("%s theta %s", f, toString(th)))
      t <- exp(lt[abs(lt) < 300])
      expect_equal(fam$psi(t, th), fam$psi_lt(log(t), th), tolerance = 1e-13,
                   label = sprintf("%s theta %s", f, toString(th)))
    }
    th <- family_thetas(f)[[3]]
    expect_identical(fam$psi(c(0, Inf), th), c(1, 0), label = f)
    expect_identical(fam$psiInv_log(c(0, 1), th), c(Inf, -Inf), label = f)
  }
})

test_that("the inner generator is psi_p^{-1}(psi_c(t)), and t itself for equal parameters", {
  lt <- log(c(1e-3, 0.1, 1, 5, 20))
  for (f in families) {
    fam <- family_object(f)
    th <- family_thetas(f)
    for (k in 2:4) {
      tp <- th[[k - 1]]
      tc <- th[[k + 1]]
      direct <- fam$psiInv_log(fam$psi_lt(lt, tc), tp)
      ok <- is.finite(direct)
      expect_equal(fam$inner_log(lt, tp, tc)[ok], direct[ok], tolerance = 1e-8,
                   label = sprintf("%s %s in %s", f, toString(tc), toString(tp)))
      expect_equal(fam$inner_log(lt, tc, tc), lt, tolerance = 1e-12, label = f)
    }
  }
})

test_that("tau rises from 0 at the lower end of the range towards tau_max, and iTau inverts it", {
  for (f in families) {
    fam <- family_object(f)
    th <- family_thetas(f)
    tau <- vapply(th, fam$tau, 0)
    expect_true(all(diff(tau) > 0) && all(tau > 0 & tau < fam$tau_max), label = f)
    lower <- unname(vapply(fam$ranges, `[[`, 0, "lower"))
    expect_identical(fam$tau(lower), 0, label = f)
    # two parameters per node: tau does not determine them
    if (family_npar(f) > 1L) {
      expect_null(fam$iTau, label = f)
      next
    }
    expect_equal(fam$iTau(tau), th, tolerance = 1e-10, label = f)
    expect_identical(fam$iTau(0), fam$range$lower, label = f)
  }
})

test_that("the tail-dependence coefficients are the limits of the copula", {
  for (f in families) {
    th <- family_thetas(f)[[4]]
    m <- nacModel(f, th, 1:2)
    td <- tailDependence(f, th)
    u <- 1e-200
    expect_equal(pnac(c(u, u), m) / u, td$lower, tolerance = 1e-3, label = f)
    v <- 1 - 1e-7
    expect_equal((1 - 2 * v + pnac(c(v, v), m)) / (1 - v), td$upper,
                 tolerance = 1e-3, label = f)
  }
})

# The Laplace transform of a sample x at s, with its standard error.
lt_z <- function(x, s, want) {
  e <- exp(-s * x)
  (mean(e) - want) / (sd(e) / sqrt(length(e)))
}

test_that("V at the root has the Laplace transform psi, and a child's V that of the child's psi", {
  s <- c(0.1, 1, 5)
  for (f in families) {
    fam <- family_object(f)
    th <- family_par(f, family_taus(f, c(0.2, 0.8)))
    set.seed(17)
    V0 <- velmora:::nac_rV0(fam, 20000, th[[1]])
    V1 <- velmora:::nac_rV01(fam, V0, th[[1]], th[[2]], 10000)
    # V0 ~ F0(theta_p) and V1 | V0 ~ F01 make V1 ~ F0(theta_c)
    for (k in seq_along(s)) {
      expect_lt(abs(lt_z(exp(V0$lv), s[k], fam$psi(s[k], th[[1]]))), 4.5,
                label = sprintf("%s root, s = %g", f, s[k]))
      expect_lt(abs(lt_z(exp(V1$lv), s[k], fam$psi(s[k], th[[2]]))), 4.5,
                label = sprintf("%s child, s = %g", f, s[k]))
    }
    if (!is.null(V0$v)) {
      expect_identical(V0$v, round(V0$v), label = f)
      expect_identical(log(V1$v), V1$lv, label = f)
    }
  }
})

test_that("U = psi(E / V) and 1 - U lie inside (0, 1) at the strongest dependence, from the same draws", {
  for (f in families) {
    fam <- family_object(f)
    th <- rev(family_thetas(f))[[1]]
    set.seed(3)
    P <- fam$Uprep(velmora:::nac_rV0(fam, 5000, th))
    seed <- .Random.seed
    U <- fam$rU(P, th, FALSE)
    after <- runif(1)
    assign(".Random.seed", seed, envir = globalenv())
    W <- fam$rU(P, th, TRUE)
    # the draws of rexp(5000), then the stream where they leave it
    expect_identical(runif(1), after, label = f)
    expect_true(all(U > 0 & U < 1), label = f)
    expect_true(all(W > 0 & W < 1), label = f)
    expect_lt(max(abs(W - (1 - U))), 1e-12, label = f)
  }
})

test_that("1 - psi keeps its accuracy where psi is near 1", {
  w <- 10^-c(1, 3, 6, 9, 12, 15)
  u <- 1 - w
  w <- 1 - u                                  # exact
  for (f in families) {
    fam <- family_object(f)
    for (th in family_thetas(f)) {
      lt <- fam$psiInv_log(u, th)
      expect_equal(fam$psi1m_lt(lt, th), w, tolerance = 1e-9,
                   label = sprintf("%s theta %s", f, toString(th)))
      lt <- log(c(0.5, 2, 10))
      expect_equal(fam$psi1m_lt(lt, th), 1 - fam$psi_lt(lt, th), tolerance = 1e-12,
                   label = sprintf("%s theta %s", f, toString(th)))
    }
  }
})

test_that("the derivative fields agree with the generator and its inverse", {
  u <- c(0.05, 0.3, 0.7, 0.95)
  h <- 1e-6
  for (f in families) {
    fam <- family_object(f)
    for (th in family_thetas(f)[2:4]) {
      lab <- sprintf("%s theta %s", f, toString(th))
      inv <- function(x) exp(fam$psiInv_log(x, th))
      expect_equal(exp(fam$psiInvD_log(u, th)), (inv(u - h) - inv(u + h)) / (2 * h),
                   tolerance = 1e-6, label = lab)
      lt <- log(c(0.2, 1, 3))
      t <- exp(lt)
      M <- fam$root_log(th, 2)(lt)
      expect_equal(M[, 1], fam$psi_log_lt(lt, th), tolerance = 1e-12, label = lab)
      psi <- function(x) fam$psi(x, th)
      d1 <- (psi(t - h) - psi(t + h)) / (2 * h)
      expect_equal(M[, 2], log(d1), tolerance = 1e-6, label = lab)
      expect_equal(fam$psi_log_lt(lt, th), log(psi(t)), tolerance = 1e-12, label = lab)
    }
  }
})

test_that("psi^{-1} at 1 - w keeps its accuracy where 1 - w rounds", {
  w <- c(1e-300, 1e-20, 1e-9, 1e-3, 0.3, 0.7)
  for (f in families) {
    fam <- family_object(f)
    for (th in family_thetas(f)[2:5]) {
      lab <- sprintf("%s theta %s", f, toString(th))
      lt <- fam$psiInv1m_log(w, th)
      ok <- is.finite(lt)
      expect_equal(fam$psi1m_lt(lt[ok], th), w[ok], tolerance = 1e-9, label = lab)
      mid <- w > 1e-4
      expect_equal(lt[mid], fam$psiInv_log(1 - w[mid], th), tolerance = 1e-9, label = lab)
      expect_equal(fam$psiInvD1m_log(w[mid], th), fam$psiInvD_log(1 - w[mid], th),
                   tolerance = 1e-9, label = lab)
    }
  }
})
