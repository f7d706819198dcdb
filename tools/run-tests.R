# Runs the testthat suite of the installed package and prints a closing
# line "N passed, N failed, N skipped"; exits non-zero on any failure.
#
# VELMORA_TEST_FILTER, when set, is a regular expression that chooses the
# test files to run by their names (without "test-" and ".R"), as
# testthat's 'filter'.
#
# On a terminal testthat's progress display is used.  Otherwise (a log, a
# pipe, CI) each test file gets one line with its counts, and every
# failure, error, warning and skip is written out in full below it.
library(testthat)
library(velmora)

# One line per test file, then its problems.
LineReporter <- R6::R6Class("LineReporter", inherit = testthat::Reporter,
  public = list(
    counts = NULL,
    problems = NULL,
    start_file = function(filename) {
      self$counts <- c(passed = 0L, failed = 0L, warned = 0L, skipped = 0L)
      self$problems <- character(0)
      private$name <- sub("^test-?", "", sub("\\.[rR]$", "", basename(filename)))
    },
    add_result = function(context, test, result) {
      kind <- if (inherits(result, "expectation_success")) "passed"
        else if (inherits(result, c("expectation_failure", "expectation_error"))) "failed"
        else if (inherits(result, "expectation_warning")) "warned"
        else if (inherits(result, "expectation_skip")) "skipped"
        else return(invisible())
      self$counts[[kind]] <- self$counts[[kind]] + 1L
      if (kind == "passed") return(invisible())
      label <- c(failed = if (inherits(result, "expectation_error")) "Error" else "Failure",
                 warned = "Warning", skipped = "Skip")[[kind]]
      where <- private$location(result)
      self$problems <- c(self$problems, sprintf("-- %s (%s): %s\n%s", label, where,
                                                test, paste(format(result), collapse = "\n")))
    },
    end_file = function() {
      n <- self$counts
      mark <- if (n[["failed"]] > 0L) "FAIL" else "ok  "
      extra <- paste0("", if (n[["warned"]] > 0L) sprintf(", %d warned", n[["warned"]]),
                      if (n[["skipped"]] > 0L) sprintf(", %d skipped", n[["skipped"]]))
      self$cat_line(sprintf("%s %-20s %5d passed, %d failed%s", mark, private$name,
                            n[["passed"]], n[["failed"]], extra))
      for (p in self$problems) self$cat_line(p)
    }
  ),
  private = list(
    name = "",
    location = function(result) {
      ref <- result$srcref
      if (is.null(ref)) return(private$name)
      sprintf("%s:%d", basename(attr(ref, "srcfile")$filename), ref[[1L]])
    }
  )
)

reporter <- if (interactive() || isatty(stdout())) {
  ProgressReporter$new(show_praise = FALSE)
} else {
  LineReporter$new()
}
filter <- Sys.getenv("VELMORA_TEST_FILTER")
res <- as.data.frame(test_dir(".", package = "velmora", load_package = "installed",
                              filter = if (nzchar(filter)) filter,
                              reporter = reporter, stop_on_failure = FALSE))
failed <- sum(res$failed) + sum(res$error)
passed <- sum(res$passed)
skipped <- sum(res$skipped)
cat(sprintf("\n%d passed, %d failed, %d skipped\n", passed, failed, skipped))
quit(status = if (failed > 0) 1 else 0)
