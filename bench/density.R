## Benchmarks of dnac(): the density against the distribution function
## pnac() on the same points.
##
##   Rscript bench/density.R [output directory]      (bench/density wraps this)
##
## Writes DENSITY.md into the output directory (default: this script's
## directory): for each family, the time per point of dnac() and pnac() on
## n points drawn from the model (n = 1000, and one point per call), for
##   d10    three levels: two root variables and two children of two
##          variables, each with a grandchild of two (tau 0.3, 0.5, 0.7;
##          AMH 0.1, 0.2, 0.3);
##   d60    flat, tau 0.5 (AMH 0.2);
##   d60n   three levels: four root variables and four children of six,
##          each with two grandchildren of four (tau 0.3, 0.5, 0.7, 0.7;
##          AMH 0.1, 0.2, 0.3, 0.3).
## Goals: d10 within 20 times pnac(), d60 under 1 ms a point.  Timings are
## medians of bench::mark iterations.  VELMORA_BENCH_SCALE scales the time
## spent on each measurement (default 1).

suppressPackageStartupMessages({
  library(bench)
  library(velmora)
})

script_dir <- function() {
  f <- sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE))
  if (length(f) == 1L) dirname(normalizePath(f)) else getwd()
}
args <- commandArgs(TRUE)
out_dir <- if (length(args) >= 1L) args[[1L]] else script_dir()
source(file.path(script_dir(), "common.R"))
scale <- as.numeric(Sys.getenv("VELMORA_BENCH_SCALE", "1"))
started <- Sys.time()


## median seconds of one evaluation of f()
med <- function(f, min_time) {
  b <- bench::mark(f(), min_time = min_time * scale, max_iterations = 1e4,
                   check = FALSE, filter_gc = FALSE)
  as.numeric(b$median)
}

n <- 1000
rows <- list()
for (tree in names(trees)) for (f in fams) {
  m <- model_of(tree, f)
  set.seed(1)
  U <- rnac(n, m)
  u1 <- U[1, ]
  tp <- med(function() pnac(U, m), 0.5) / n
  td <- med(function() dnac(U, m, log = TRUE), 1) / n
  tp1 <- med(function() pnac(u1, m), 0.2)
  td1 <- med(function() dnac(u1, m, log = TRUE), 0.5)
  rows[[length(rows) + 1L]] <- data.frame(tree = tree, family = f,
    pnac = tp * 1e6, dnac = td * 1e6, ratio = td / tp,
    pnac1 = tp1 * 1e6, dnac1 = td1 * 1e6, ratio1 = td1 / tp1)
  cat(sprintf("%-5s %-8s pnac %8.2f us  dnac %8.2f us  ratio %6.1f | one point: %8.1f us %8.1f us\n",
              tree, f, tp * 1e6, td * 1e6, td / tp, tp1 * 1e6, td1 * 1e6))
}
res <- do.call(rbind, rows)

fmt <- function(x) formatC(signif(x, 3), format = "fg", digits = 3)
lines <- c(
  "# dnac() against pnac()",
  "",
  bench_made("density", started),
  "",
  sprintf(paste("Time per point in microseconds, medians of bench::mark, on %d points",
                "drawn from each model with rnac() in one call, and for one point per call."),
          n),
  "`dnac()` is timed with `log = TRUE`. Trees: d10 has three levels (two root",
  "variables, two children of two variables, each with a grandchild of two; tau",
  "0.3, 0.5, 0.7, AMH 0.1, 0.2, 0.3); d60 is flat (tau 0.5, AMH 0.2); d60n has",
  "three levels (four root variables, four children of six, each with two",
  "grandchildren of four; tau 0.3, 0.5, 0.7, 0.7, AMH 0.1, 0.2, 0.3, 0.3).",
  "Goals: d10 within 20 times `pnac()`, d60 under 1000 microseconds a point.",
  "",
  sprintf("| tree | family | pnac, %d points | dnac, %d points | ratio | pnac, 1 point | dnac, 1 point | ratio |", n, n),
  "| --- | --- | ---: | ---: | ---: | ---: | ---: | ---: |",
  sprintf("| %s | %s | %s | %s | %s | %s | %s | %s |", res$tree, res$family,
          fmt(res$pnac), fmt(res$dnac), fmt(res$ratio), fmt(res$pnac1),
          fmt(res$dnac1), fmt(res$ratio1)))
writeLines(lines, file.path(out_dir, "DENSITY.md"))
