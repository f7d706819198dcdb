# The compiled kernels of the density and the Rosenblatt transform
# (src/kernels/), in a lean file that the sanitizer and valgrind stages
# run: a share of the high-precision references through each kernel, round
# trips through the path, plain-copula and closed-form kernels, and their
# refusals of malformed input.  test-dnac.R and test-rosenblatt.R take all
# the references.

test_that("the density kernel gives the high-precision references", {
  fixture <- readRDS(test_path("fixtures", "density.rds"))
  # every fourth case: each family and tree, derivatives in all or part of
  # the variables
  for (cs in fixture$dlog[seq(1, length(fixture$dlog), by = 4)]) {
    m <- ref_trees[[cs$tree]](cs$family, cs$theta)
    got <- velmora:::nac_dlog(matrix(cs$u, 1), m, cs$diff)
    tol <- (if (length(cs$u) > 20) 1e-8 else 1e-9) * max(1, abs(cs$ref))
    expect_lte(abs(got - cs$ref), tol, label = paste(cs$family, cs$tree))
  }
})

test_that("the density kernel's bivariate closed form gives the high-precision references", {
  # Frank's at every reference point in one call per theta, the reflected
  # copula at 1 - u, and a theta whose products with u leave the normal
  # range, where the messages take the point
  fx <- readRDS(test_path("fixtures", "frank2.rds"))
  for (th in unique(fx$theta)) {
    k <- fx$theta == th
    m <- nacModel("Frank", th, 1:2)
    tol <- 2e-15 * pmax(1, abs(fx$ref[k]))
    expect_lte(max(abs(velmora:::nac_dlog(fx$u[k, ], m, c(TRUE, TRUE)) - fx$ref[k]) - tol), 0)
    got <- velmora:::nac_dlog(1 - fx$u[k, ], nacReflect(m, 1:2), c(TRUE, TRUE))
    expect_lte(max(abs(got - fx$ref[k]) - tol), 0, label = paste("reflected, theta", th))
  }
  expect_lt(abs(velmora:::nac_dlog(cbind(1e-10, 0.3), nacModel("Frank", 1e-300, 1:2),
                                   c(TRUE, TRUE))), 1e-12)
})

test_that("the path kernels give the high-precision conditional distributions", {
  fixture <- readRDS(test_path("fixtures", "rosenblatt.rds"))
  for (cs in fixture[seq(1, length(fixture), by = 4)]) {
    E <- rosenblatt(cs$u, ref_trees$d5(cs$family, cs$theta))
    expect_lte(max(abs(log(E[-1]) - cs$ref) / pmax(1, abs(cs$ref))), 1e-10,
               label = paste(cs$family, cs$strength))
  }
})

test_that("the inverse kernels go back to the points, in trees and plain copulas", {
  for (f in ref_fams) {
    th <- tau2theta(f, if (f == "AMH") c(0.1, 0.3) else c(0.4, 0.9))
    for (m in list(nacModel(f, th[1], 1, nacModel(f, th[2], 2:3)),
                   nacModel(f, th[2], 1:3),
                   nacReflect(nacModel(f, th[2], 1:3), 2))) {
      set.seed(21)
      U <- rnac(10, m)
      E <- rosenblatt(U, m)
      expect_true(all(E > 0 & E < 1), label = f)
      expect_lte(max(abs(rosenblatt(E, m, inverse = TRUE) - U)), 1e-9, label = f)
    }
  }
})

test_that("the compiled kernels refuse malformed input with an error", {
  m <- nacModel("Frank", 2, 1, nacModel("Frank", 3, 2:3))
  plan <- velmora:::dens_plan(m, rep(TRUE, 3))
  nat <- velmora:::dens_native(plan)
  u <- matrix(0.5, 2, 3)
  kcall <- function(name, ...)
    tryCatch(.Call(getNativeSymbolInfo(name, "velmorakernels"), ...),
             error = conditionMessage)
  expect_identical(kcall("dens_log", nat, "a", NULL), "'u' must be a double matrix")
  expect_identical(kcall("dens_log", nat, u, TRUE),
                   "'comp' must have one value for each column")
  expect_identical(kcall("dens_log", replace(nat, "kernel", list(rep("x", 2))), u, NULL),
                   "no compiled formulas for the family 'x'")
  expect_identical(kcall("dens_log", nat[-1], u, NULL), "the plan has no 'kernel'")
  expect_identical(kcall("fam_eval", "frank", "psi", 0.5, 2),
                   "no compiled function 'psi'")
  expect_identical(kcall("fam_eval", "frank", "psi_lt", 1L, 2), "'x' must be double")
})
