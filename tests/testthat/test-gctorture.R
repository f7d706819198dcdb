# Under gctorture every allocation runs the garbage collector, so an
# object that a routine forgot to protect is collected at the first
# allocation after it was made.  Each call must give exactly the same
# result (and leave the uniform stream at the same place) as without.
# Integer and logical arguments make the routines convert, and so
# allocate, before they fill the result.  A collected vector whose memory
# is reused shows here as a changed result; under tools/sanitize (ASan) and
# tools/valgrind any read of collected memory is reported as well.

gct_cases <- list(
  list("sinc_c", c(0, 1e-3, 0.1, 2)),
  list("sinc_c", c(-2L, 0L, 3L)),
  list("A__c", c(0L, 1L, 2L), 0.3, 0.7),
  list("polyn_eval", 1:3, c(0L, 2L, -1L)),
  list("polyn_eval", c(0.5, -1), c(0.25, 4)),
  list("polyn_eval", NULL, c(1, 2)),
  list("polyn_eval", c(1, 2), NULL),
  list("rstable_c", 5L, 0.5),
  list("retstable_c", 1:3, 1, 0.5, "SR"),
  list("retstable_c", c(0.5, 2, 10), 1.5, 0.7, "DR"),
  list("rLog_vec_c", 5L, 0.3, 0.7),
  list("rLog_vec_c", 5L, 0.95, 0.05),
  list("rSibuya_vec_c", 5L, 0.4),
  list("rF01Frank_vec_c", c(1L, 2L, 5L), 1, 2, 1e10, 100L),
  list("rF01Frank_vec_c", c(1, 3), 1, 2, -1, 2L),
  list("rF01Joe_vec_c", c(1L, 2L, 50L), 0.5, 10),
  list("rF01Joe_vec_c", c(TRUE, FALSE), 0.5, 10),
  # error paths
  list("retstable_c", c(1, 2), 1, 0.5, "XX"),
  list("rLog_vec_c", 3L, 2, 0.5),
  list("A__c", c(1, 2), 0.3, 0.3),
  list("rF01Joe_vec_c", "a", 0.5, 1)
)

gct_call <- function(case, torture) {
  set.seed(7)
  if (torture) {
    gctorture(TRUE)
    on.exit(gctorture(FALSE))
  }
  res <- tryCatch(do.call(.Call, c(case, PACKAGE = "velmora")),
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
