# Runs the testthat suite of the installed package and prints a closing
# line "N passed, N failed, N skipped"; exits non-zero on any failure.
library(testthat)
library(velmora)
res <- as.data.frame(test_dir(".", package = "velmora", load_package = "installed",
                              reporter = ProgressReporter$new(show_praise = FALSE),
                              stop_on_failure = FALSE))
failed <- sum(res$failed) + sum(res$error)
passed <- sum(res$passed)
skipped <- sum(res$skipped)
cat(sprintf("\n%d passed, %d failed, %d skipped\n", passed, failed, skipped))
quit(status = if (failed > 0) 1 else 0)
