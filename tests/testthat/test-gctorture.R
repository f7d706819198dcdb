# Under gctorture every allocation runs the garbage collector, so an
# object that a routine forgot to protect is collected at the first
# allocation after it was made.  Each call must give exactly the same
# result (and leave the uniform stream at the same place) as without.
# Integer and logical arguments make the routines convert, and so
# allocate, before they fill the result.  A collected vector whose memory
# is reused shows here as a changed result; under tools/sanitize (ASan) and
# tools/valgrind any read of collected memory is reported as well.

# Vectors of 40 elements are allocated one by one from the C heap and
# freed when collected, so AddressSanitizer and valgrind see every read of
# a collected vector; the short ones live in R's own pages.
gct_cases <- list(
  list("sinc_c", c(0, 1e-3, 0.1, 2)),
  list("sinc_c", -20:19),
  list("A__c", 0:39 / 10, 0.3, 0.7),
  list("polyn_eval", 1:3, -20:19),
  list("polyn_eval", c(0.5, -1), seq(0.25, 4, length.out = 40)),
  list("polyn_eval", NULL, c(1, 2)),
  list("polyn_eval", c(1, 2), NULL),
  list("rstable_c", 40L, 0.5),
  list("retstable_c", 1:40, 1, 0.5, "SR"),
  list("retstable_c", seq(0.5, 10, length.out = 40), 1.5, 0.7, "DR"),
  list("rLog_vec_c", 40L, 0.3, 0.7),
  list("rLog_vec_c", 5L, 0.95, 0.05),
  list("rSibuya_vec_c", 40L, 0.4),
  list("rF01Frank_vec_c", 1:40, 1, 2, 1e10, 100L),
  list("rF01Frank_vec_c", c(1, 3), 1, 2, -1, 2L),
  list("rF01Joe_vec_c", c(1:39, 50L), 0.5, 10),
  list("rF01Joe_vec_c", rep(c(TRUE, FALSE), 20), 0.5, 10),
  # error paths
  list("retstable_c", c(1, 2), 1, 0.5, "XX"),
  list("rLog_vec_c", 3L, 2, 0.5),
  list("A__c", c(1, 2), 0.3, 0.3),
  list("rF01Joe_vec_c", "a", 0.5, 1)
)

# A routine's result (or its error message) and the next uniform, from
# seed 7, with the call under gctorture or not; 'package' is the library
# whose routine table holds it.
gct_call <- function(case, torture, package = "velmora") {
  set.seed(7)
  if (torture) {
    gctorture(TRUE)
    on.exit(gctorture(FALSE))
  }
  res <- tryCatch(do.call(.Call, c(case, PACKAGE = package)),
                  error = function(e) conditionMessage(e))
  if (torture) gctorture(FALSE)
  list(result = res, next_uniform = runif(1))
}

test_that("each routine gives the same result under gctorture as without", {
  withr::local_seed(1)
  for (case in gct_cases) {
    plain <- gct_call(case, torture = FALSE)
    tortured <- gct_call(case, torture = TRUE)
    expect_identical(tortured, plain, label = case[[1]])
  }
})

test_that("the kernels of the density and the Rosenblatt transform give the same result under gctorture", {
  # their arguments formed outside, the calls alone tortured
  m <- nacModel("Gumbel", 1.5, 1, nacModel("Gumbel", 3, 2:3))
  u <- rbind(c(0.2, 0.5, 0.7), c(0.9, 0.4, 0.3))
  dens <- velmora:::dens_native(velmora:::dens_plan(m, rep(TRUE, 3)))
  plan <- velmora:::ros_plan(m, 1:3)
  L <- vapply(1:3, function(k) velmora:::ros_logphi(plan, u[, k], k), c(0, 0))
  st <- velmora:::ros_state(plan, L)
  path <- velmora:::ros_native(st, velmora:::ros_fixed(st, 3))
  flat <- velmora:::ros_native_flat(velmora:::ros_plan(nacModel("Frank", 3, 1:3), 1:3))
  ctl <- velmora:::ros_ctl()
  cases <- list(list("dens_log", dens, u, NULL),
                list("dens_log", dens, u, c(TRUE, FALSE, TRUE)),
                list("ros_cond", path, L[, 3], c(1 - 1e-16, 1e-300)),
                list("ros_solve", path, u[, 3], FALSE, ctl),
                list("ros_flat", u, flat, 0L, ctl),
                list("ros_flat", u, flat, 1L, ctl),
                list("fam_eval", "joe", "psi1m_lt", c(-1, 0, 2), 2),
                list("dens_log", dens[-1], u, NULL))
  for (case in cases)
    expect_identical(gct_call(case, TRUE, "velmorakernels"),
                     gct_call(case, FALSE, "velmorakernels"), label = case[[1]])
})

# The copula layer's kernels of the sampling path (velmorakernels).
kernel_gct_cases <- list(
  list("rstable_log", 40, 0.3, 0.7, FALSE),
  list("rstable_log", 40, 0.3, 0.7, TRUE),
  list("clayton_rcond", 40, NULL, 1, 2, FALSE),
  list("clayton_rcond", 40, seq(0.1, 4, length.out = 40), 3, 0.05, TRUE),
  list("clayton_rV01_small", log(seq(0.5, 40, length.out = 40)), 1e-9, 1, 2.5),
  list("amh_rU", as.double(1:40), log(1:40), 0.5, TRUE),
  list("clayton_rU", exp(-seq(-5, 5, length.out = 40)), seq(-5, 5, length.out = 40), 2, FALSE),
  list("frank_rU", as.double(1:40), log(1:40), 3, FALSE),
  list("gumbel_rU", seq(-5, 5, length.out = 40), seq(-5, 5, length.out = 40), 2, TRUE),
  list("joe_rU", exp(-seq(-5, 5, length.out = 40)), seq(-5, 5, length.out = 40), 2, FALSE),
  list("outer_power_rU", seq(-5, 5, length.out = 40), c(0.5, 1.5), TRUE, "clayton"),
  # error paths
  list("outer_power_rU", seq(-5, 5, length.out = 40), c(0.5, 1.5), FALSE, "no such"),
  list("gumbel_rU", 1:40, seq(-5, 5, length.out = 40), 2, TRUE),
  list("clayton_rV01_small", log(1:40), 2, 1, 2.5)
)

test_that("each kernel of the sampling path gives the same result under gctorture as without", {
  for (case in kernel_gct_cases)
    expect_identical(gct_call(case, TRUE, "velmorakernels"),
                     gct_call(case, FALSE, "velmorakernels"), label = case[[1]])
})
