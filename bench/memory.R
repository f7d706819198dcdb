## The memory that calls take at their peak, against the estimates by
## which they refuse up front where the system has less available
## (nac_peak_rnac(), nac_peak_points(), nac_peak_fit() and gofNAC()'s sum
## in R/checks.R).  Each case runs in a fresh R process (memory-child.R):
## after its data are made, the high-water mark of its resident memory is
## reset (/proc/self/clear_refs), and the peak is that mark after the call
## less the resident memory before it, with the workers' own marks added
## under plan(multisession).  Linux only.
##
##   Rscript bench/memory.R [output directory]      (bench/memory wraps this)
##
## Writes MEMORY.md into the output directory (default: this script's).

script_dir <- function() {
  f <- sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE))
  if (length(f) == 1L) dirname(normalizePath(f)) else getwd()
}
args <- commandArgs(TRUE)
out_dir <- if (length(args) >= 1L) args[[1L]] else script_dir()
source(file.path(script_dir(), "common.R"))
started <- Sys.time()

## what, n, d, and the call as the report shows it
cases <- list(
  list("stream", 1e7, 3, "rnac(n, m, blocksize = n)"),
  list("blocks", 1e7, 3, "rnac(n, m)"),
  list("blocks", 2e6, 10, "rnac(n, m)"),
  list("multisession", 1e7, 3, "rnac(n, m), 2 workers"),
  list("given", 2e6, 3, "rnac(n, m, given = c(\"2\" = 0.5))"),
  list("given", 5e5, 10, "rnac(n, m, given = c(\"2\" = 0.5))"),
  list("dnac", 1e7, 3, "dnac(U, m)"),
  list("dnac", 2e6, 10, "dnac(U, m)"),
  list("pnac", 1e7, 3, "pnac(U, m)"),
  list("pnac_upper", 2e6, 3, "pnac(U, m, lower.tail = FALSE)"),
  list("ros", 1e6, 3, "rosenblatt(U, m)"),
  list("ros", 2e5, 10, "rosenblatt(U, m)"),
  list("ros_inv", 2e5, 3, "rosenblatt(U, m, inverse = TRUE)"),
  list("fit", 1e6, 3, "fitNAC(U, \"Gumbel\")"),
  list("fit", 2e5, 10, "fitNAC(U, \"Gumbel\")"),
  list("gof", 2e5, 3, "gofNAC(U, fit, \"rosenblatt\", B = 1)"),
  list("gof", 2e4, 10, "gofNAC(U, fit, B = 1)"))
child <- file.path(script_dir(), "memory-child.R")
rscript <- file.path(R.home("bin"), "Rscript")
rows <- lapply(cases, function(cs) {
  out <- system2(rscript, c(child, cs[[1]], format(cs[[2]], scientific = FALSE), cs[[3]]),
                 stdout = TRUE)
  v <- as.numeric(strsplit(out[length(out)], " ")[[1]])
  cat(cs[[4]], cs[[2]], cs[[3]], v, "\n")
  data.frame(call = cs[[4]], n = cs[[2]], d = cs[[3]], nd = 8 * cs[[2]] * cs[[3]],
             peak = v[1], estimate = v[2])
})
tab <- do.call(rbind, rows)
mb <- function(b) sprintf("%.0f", b / 2^20)
lines <- c(
  "# Memory at the peak of a call, and its estimate",
  "",
  bench_made("memory", started),
  "",
  "Each call runs in a fresh R process; its peak is the rise of the high-water mark of the process's resident memory during the call (plus the workers' marks under `plan(multisession)`).  The estimate is the one by which the call refuses up front where the system reports less memory available (`R/checks.R`).  `8nd` is the size of an n x d matrix of doubles (the result of `rnac()`, the points of `pnac()`, `dnac()` and `rosenblatt()`, the data of `fitNAC()` and `gofNAC()`).  m: a Gumbel tree of two nodes (d = 3) or three (d = 10).",
  "",
  "| call | n | d | 8nd (MiB) | peak (MiB) | peak / 8nd | estimate (MiB) | estimate / peak |",
  "| --- | ---: | ---: | ---: | ---: | ---: | ---: | ---: |",
  sprintf("| `%s` | %s | %d | %s | %s | %.1f | %s | %.1f |", tab$call,
          format(tab$n, big.mark = ",", scientific = FALSE), as.integer(tab$d),
          mb(tab$nd), mb(tab$peak), tab$peak / tab$nd, mb(tab$estimate),
          tab$estimate / tab$peak))
writeLines(lines, file.path(out_dir, "MEMORY.md"))
