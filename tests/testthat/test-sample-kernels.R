# The compiled kernels of the sampling path: each family's generator, which
# draws the exponentials of rexp(n) and evaluates psi(E / V) (1 - psi for a
# reflected variable) in the forms of its branches, against the family's
# generator in R on the log scale; and the copy of a column into its place
# in the result.

# V's across the double range, where each family's kernel changes its form:
# below e^-600 (Clayton: E / V could overflow), above e^600 (Joe: 1 / V
# could underflow), whole numbers for the discrete families.
kernel_lv <- list(
  continuous = c(-700, -650, -600.5, -599.5, -30, -1, 0, 0.5, 3, 30, 599.5,
                 600.5, 650, 700),
  discrete = log(c(1, 2, 3, 10, 1e3, 1e6, 2^52)))

test_that("each family's generator kernel gives psi(E / V) and 1 - psi(E / V) from the draws of rexp(n)", {
  # (the outer-power families draw their exponentials otherwise, from
  # uniforms, and are tested with their draw order)
  for (f in families1) {
    fam <- family_object(f)
    disc <- fam$basis == "factorial"
    lv <- rep(kernel_lv[[if (disc) "discrete" else "continuous"]], each = 40)
    V <- velmora:::nac_V(lv, if (disc) exp(lv))
    P <- fam$Uprep(V)
    for (th in family_thetas(f)) {
      lab <- sprintf("%s theta %g", f, th)
      for (refl in c(FALSE, TRUE)) {
        set.seed(11)
        got <- fam$rU(P, th, refl)
        after <- runif(1)
        set.seed(11)
        lt <- log(rexp(length(lv))) - lv
        want <- if (refl) fam$psi1m_lt(lt, th) else fam$psi_lt(lt, th)
        expect_identical(runif(1), after, label = lab)
        expect_equal(got, want, tolerance = 1e-13, label = lab)
        expect_true(all(got > 0 & got < 1 | got == want), label = lab)
      }
    }
  }
})

test_that("an outer-power family's generator kernel gives psi_theta(((-log W) / V)^(1 / delta)) from the uniforms of runif(n)", {
  lv <- rep(kernel_lv$continuous, each = 20)
  V <- velmora:::nac_V(lv)
  for (f in setdiff(families, families1)) {
    fam <- family_object(f)
    base <- fam$base
    P <- fam$Uprep(V)
    for (par in family_thetas(f)) {
      lab <- sprintf("%s theta %g delta %g", f, par[1], par[2])
      for (refl in c(FALSE, TRUE)) {
        set.seed(12)
        got <- fam$rU(P, par, refl)
        after <- runif(1)
        set.seed(12)
        lt <- (log(-log(runif(length(lv)))) - lv) / par[2]
        want <- if (refl) base$psi1m_lt(lt, par[1]) else base$psi_lt(lt, par[1])
        expect_identical(runif(1), after, label = lab)
        expect_equal(got, want, tolerance = 1e-13, label = lab)
        expect_true(all(got > 0 & got < 1 | got == want), label = lab)
      }
    }
  }
})

test_that("the Clayton kernel keeps psi(E / V) where 1 / V is below the normal range", {
  # V = 1 / theta for theta down to the smallest double: psi(E / V) =
  # (1 + E theta)^(-1/theta) is exp(-E (1 - E theta / 2 + ...)), exp(-E) to
  # double precision for theta below 1e-300
  fam <- family_object("Clayton")
  for (th in c(1e-300, 1e-310, 5e-324)) {
    P <- fam$Uprep(velmora:::nac_V(rep(-log(th), 50)))
    set.seed(2)
    U <- fam$rU(P, th, FALSE)
    W <- fam$rU(P, th, TRUE)
    set.seed(2)
    E <- rexp(50)
    expect_equal(U, exp(-E), tolerance = 1e-12, label = format(th))
    E <- rexp(50)
    expect_equal(W, -expm1(-E), tolerance = 1e-12, label = format(th))
  }
})

test_that("a column goes into its rows of the result in place, and only there", {
  put <- function(U, row0, j, x) .Call(velmora:::K_put_column, U, row0, j, x)
  f <- function() {
    U <- matrix(0, 5, 3)
    put(U, 1, 2, c(1, 2, 3))
    put(U, 0, 3, 9)
    U
  }
  # put() above holds U in two bindings (its own frame and f's): shared
  expect_error(f(), "put_column(): 'U' must not be shared", fixed = TRUE)
  g <- function(row0, j, x) {
    U <- matrix(0, 5, 3)
    .Call(velmora:::K_put_column, U, row0, j, x)
    U
  }
  want <- matrix(0, 5, 3)
  want[2:4, 2] <- 1:3
  expect_identical(g(1, 2, c(1, 2, 3)), want)
  expect_identical(g(5, 1, numeric(0)), matrix(0, 5, 3))
  cases <- list(
    list(3, 1, c(1, 2, 3), "put_column(): rows 4 to 6 are not rows of 'U'"),
    list(-1, 1, 1, "put_column(): rows 0 to 0 are not rows of 'U'"),
    list(0, 4, 1, "put_column(): 'col' must be a column of 'U'"),
    list(0, 0, 1, "put_column(): 'col' must be a column of 'U'"),
    list(0, 1, 1L, "put_column(): 'x' must be a double vector"))
  for (cs in cases)
    expect_error(g(cs[[1]], cs[[2]], cs[[3]]), cs[[4]], fixed = TRUE)
  expect_error(.Call(velmora:::K_put_column, 1:3, 0, 1, 1),
               "put_column(): 'U' must be a double matrix", fixed = TRUE)
  # the result as the sampler allocates it
  U <- .Call(velmora:::K_alloc_result, 3, 2)
  expect_identical(c(typeof(U), dim(U)), c("double", "3", "2"))
  expect_identical(dim(.Call(velmora:::K_alloc_result, 0, 4)), c(0L, 4L))
  for (bad in list(list(-1, 2), list(2.5, 2), list(NA, 2), list(3, 2^31)))
    expect_error(.Call(velmora:::K_alloc_result, bad[[1]], bad[[2]]),
                 "alloc_result(): 'n' and 'd' must be counts of a matrix", fixed = TRUE)
})

clayton_inner <- function(lV0, theta_p, theta_c)
  .Call(velmora:::K_clayton_rV01_small, lV0, theta_p, theta_c, 2.5)

test_that("the Clayton inner-law kernel makes the module's draws and decisions, and its values where they are accurate", {
  # below the crossover the sum of rejections, from it on double rejection
  V0 <- c(0.01, 1, 2.4, 2.6, 40, 1e4, 1e12, 0.3, 7)
  for (alpha in c(0.9, 0.5, 0.1, 0.01)) {
    V <- rep(V0, 40)
    got <- with_seed(3, clayton_inner(log(V), alpha, 1))
    want <- with_seed(3, log(retstable(V, alpha)))
    expect_identical(got$next_uniform, want$next_uniform, label = format(alpha))
    expect_lt(max(abs(got$value - want$value) / pmax(1, abs(want$value))), 1e-12,
              label = format(alpha))
  }
})

test_that("the Clayton inner-law kernel follows the law of its Laplace transform down to alpha = 0", {
  # E[exp(-s V)] = exp(-q) at the points of fixtures/make-clayton-inner.R:
  # alpha = 1e-9, 1e-300 and theta_p / theta_c = 5e-324 / 1e300 (zero as
  # a double), across V0
  cases <- source(test_path("fixtures", "clayton-inner.R"))$value
  n <- 20000
  set.seed(21)
  for (cs in cases) for (i in seq_along(cs$lV0)) {
    lv <- clayton_inner(rep(cs$lV0[i], n), cs$theta_p, cs$theta_c)
    lab <- sprintf("theta %g / %g, log V0 %g", cs$theta_p, cs$theta_c, cs$lV0[i])
    expect_true(all(lv < Inf), label = lab)
    for (k in seq_along(cs$q)) {
      e <- exp(-exp(cs$ls[i, k] + lv))
      z <- (mean(e) - exp(-cs$q[k])) / (sd(e) / sqrt(n))
      expect_lt(abs(z), 4.5, label = paste(lab, "q", cs$q[k]))
    }
  }
})

test_that("the Clayton inner-law kernel draws a bounded number of uniforms for every alpha and V0", {
  # the sum of rejections takes at most 2 e^1.25 trials below the
  # crossover, double rejection a number bounded in alpha and V0 above it;
  # a trial draws at most seven uniforms
  n <- 400
  for (tc in c(1e8, 1e200, 1e300)) for (tp in c(1, 1e-300, 5e-324)) {
    for (lV0 in c(-700, -1, log(2), log(3), 5, 20, 40, 200, 700)) {
      k <- uniforms_drawn(function() clayton_inner(rep(lV0, n), tp, tc))
      expect_lt(k / n, 60, label = sprintf("theta %g / %g, log V0 %g", tp, tc, lV0))
    }
  }
})
