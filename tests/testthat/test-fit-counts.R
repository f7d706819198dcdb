# Fits that take the per-observation concordance counts, reproduced bit
# for bit from a build that counted them by other means
# (fixtures/make-fits-counts.R, helper-fits-counts.R).  Not among the
# files run under valgrind, whose emulated long double changes the last
# bits of R's own sums.

test_that("fits that take the counts are reproduced: ties, reflection, negative taus, bootstrap", {
  rec <- readRDS(test_path("fixtures", "fits-counts.rds"))
  got <- fits_counts_record()
  for (nm in names(rec))
    expect_identical(got[[nm]], rec[[nm]], label = nm)
})
