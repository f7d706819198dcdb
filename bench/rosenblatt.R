## Benchmarks of the Rosenblatt transform, of the goodness-of-fit test
## built on it and of conditional sampling.
##
##   Rscript bench/rosenblatt.R [output directory]   (bench/rosenblatt wraps this)
##
## Writes ROSENBLATT.md into the output directory (default: this script's
## directory):
##   1. rosenblatt() per point on n points drawn from the model, for the
##      trees of bench/common.R (d10: three levels, d60: flat, d60n:
##      three levels) and the five families, beside dnac() on the same
##      points;
##   2. gofNAC() with method "rosenblatt" against "cvm" for a Gumbel model
##      of dimension 10 (two root variables and two children of four, tau
##      0.3 and 0.6) fitted to n = 1e3, 1e4, 1e5 of its own observations,
##      B = 200, on one core and on VELMORA_BENCH_WORKERS workers (default
##      4) under future's multisession plan.  Where a run would take long,
##      it is made with a smaller B and the time for B = 200 extrapolated
##      from the time of the statistic on the data and the time per
##      replicate (per round of replicates on the workers), as the table
##      says;
##   3. rnac(n, model, given = c("1" = 0.01)) per row for d10 and d60.
## VELMORA_BENCH_SCALE scales the sizes of measurements 1 and 3 (default 1).

suppressPackageStartupMessages(library(velmora))

script_dir <- function() {
  f <- sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE))
  if (length(f) == 1L) dirname(normalizePath(f)) else getwd()
}
args <- commandArgs(TRUE)
out_dir <- if (length(args) >= 1L) args[[1L]] else script_dir()
source(file.path(script_dir(), "common.R"))
scale <- as.numeric(Sys.getenv("VELMORA_BENCH_SCALE", "1"))
workers <- as.integer(Sys.getenv("VELMORA_BENCH_WORKERS", "4"))
started <- Sys.time()

## elapsed seconds of one evaluation of f(), repeated until 0.5 s have
## passed when it is quick (the mean over the repetitions)
secs <- function(f) {
  k <- 0L
  t0 <- proc.time()[["elapsed"]]
  repeat {
    f()
    k <- k + 1L
    el <- proc.time()[["elapsed"]] - t0
    if (el >= 0.5) break
  }
  el / k
}


## ---- 1. the transform per point, and conditional sampling per row
npts <- c(d10 = 10000, d60 = 400, d60n = 200)
nrows <- c(d10 = 1000, d60 = 10, d60n = 10)
tr_rows <- list()
for (tree in names(trees)) for (f in fams) {
  m <- model_of(tree, f)
  n <- max(20, round(npts[[tree]] * scale))
  set.seed(1)
  U <- rnac(n, m)
  rosenblatt(U[1:5, ], m)                     # the tables' first use
  tr <- secs(function() rosenblatt(U, m)) / n
  td <- secs(function() dnac(U, m, log = TRUE)) / n
  nr <- max(5, round(nrows[[tree]] * scale))
  set.seed(2)
  tc <- secs(function() rnac(nr, m, given = c("1" = 0.01))) / nr
  tr_rows[[length(tr_rows) + 1L]] <- data.frame(tree = tree, family = f, n = n,
    rosenblatt = tr * 1e6, dnac = td * 1e6, ratio = tr / td, rows = nr,
    given = tc * 1e3)
  cat(sprintf("%-5s %-8s rosenblatt %9.1f us  dnac %8.1f us | given: %8.2f ms a row\n",
              tree, f, tr * 1e6, td * 1e6, tc * 1e3))
}
tr_res <- do.call(rbind, tr_rows)

## ---- 2. the tests
th <- tau2theta("Gumbel", c(0.3, 0.6))
m10 <- nacModel("Gumbel", th[1], 1:2, list(nacModel("Gumbel", th[2], 3:6),
                                           nacModel("Gumbel", th[2], 7:10)))
## B actually run: (one core, workers) for each n and method
runs <- list(
  list(n = 1e3, method = "cvm", B = c(200, 200)),
  list(n = 1e3, method = "rosenblatt", B = c(200, 200)),
  list(n = 1e4, method = "cvm", B = c(20, 4 * workers)),
  list(n = 1e4, method = "rosenblatt", B = c(20, 4 * workers)),
  list(n = 1e5, method = "cvm", B = c(1, 0)),
  list(n = 1e5, method = "rosenblatt", B = c(3, workers)))
stat_of <- function(method, R, model) {
  if (method == "cvm") velmora:::nac_cvm(R, model)
  else velmora:::nac_ad_rosenblatt(R, model)
}
gof_rows <- list()
for (rn in runs) {
  set.seed(3)
  U <- rnac(rn$n, m10)
  fit <- fitNAC(U, "Gumbel")
  R <- velmora:::nac_ranks(U)
  t_stat <- system.time(stat_of(rn$method, R, fit$model))[["elapsed"]]
  row <- data.frame(n = rn$n, method = rn$method, statistic = t_stat)
  for (w in c(1L, workers)) {
    B <- rn$B[if (w == 1L) 1L else 2L]
    label <- if (w == 1L) "one" else "workers"
    if (B == 0) {
      ## extrapolated from one core: rounds of 'w' replicates
      row[[paste0(label, "_B")]] <- 0
      row[[paste0(label, "_total")]] <- t_stat + ceiling(200 / w) * row$one_rep
      row[[paste0(label, "_rep")]] <- row$one_rep
      next
    }
    if (w > 1L) oplan <- future::plan("multisession", workers = w)
    set.seed(4)
    el <- system.time(gofNAC(U, fit, method = rn$method, B = B))[["elapsed"]]
    if (w > 1L) future::plan(oplan)
    rounds <- ceiling(B / w)
    per <- max(0, el - t_stat) / rounds            # per round of w replicates
    row[[paste0(label, "_B")]] <- B
    row[[paste0(label, "_total")]] <- if (B == 200) el
                                      else t_stat + ceiling(200 / w) * per
    row[[paste0(label, "_rep")]] <- per
  }
  gof_rows[[length(gof_rows) + 1L]] <- row
  cat(sprintf("n %6g %-10s statistic %8.2f s | B = 200: one core %9.1f s (run with B = %g), %d workers %9.1f s (run with B = %g)\n",
              rn$n, rn$method, t_stat, row$one_total, row$one_B, workers,
              row$workers_total, row$workers_B))
}
gof_res <- do.call(rbind, gof_rows)

## ---- the report
fmt <- function(x) formatC(signif(x, 3), format = "fg", digits = 3)
hms <- function(s) ifelse(s < 10, paste(formatC(signif(s, 2), format = "fg", digits = 2), "s"),
                   ifelse(s < 120, sprintf("%.0f s", s),
                          ifelse(s < 7200, sprintf("%.1f min", s / 60),
                                 sprintf("%.1f h", s / 3600))))
how <- function(B, total_B) ifelse(B == 200, "run",
                                   ifelse(B == 0, "extrapolated from one core",
                                          sprintf("extrapolated from B = %g", B)))
lines <- c(
  "# The Rosenblatt transform, its test and conditional sampling",
  "",
  bench_made("rosenblatt", started, ", shared with other jobs"),
  "",
  "## The transform and conditional sampling",
  "",
  "`rosenblatt()` per point (microseconds) on n points drawn from each model in",
  "one call, beside `dnac(log = TRUE)` on the same points, and",
  "`rnac(rows, model, given = c(\"1\" = 0.01))` per row (milliseconds), which",
  "solves for the other d - 1 variables by the inverse transform. Trees as in",
  "DENSITY.md: d10 has three levels (two root variables, two children of two",
  "variables, each with a grandchild of two; tau 0.3, 0.5, 0.7, AMH 0.1, 0.2,",
  "0.3); d60 is flat (tau 0.5, AMH 0.2); d60n has three levels (four root",
  "variables, four children of six, each with two grandchildren of four; tau",
  "0.3, 0.5, 0.7, 0.7, AMH 0.1, 0.2, 0.3, 0.3).",
  "",
  "| tree | family | n | rosenblatt, us a point | dnac, us a point | ratio | rows | given, ms a row |",
  "| --- | --- | ---: | ---: | ---: | ---: | ---: | ---: |",
  sprintf("| %s | %s | %g | %s | %s | %s | %g | %s |", tr_res$tree, tr_res$family,
          tr_res$n, fmt(tr_res$rosenblatt), fmt(tr_res$dnac), fmt(tr_res$ratio),
          tr_res$rows, fmt(tr_res$given)),
  "",
  "## The Rosenblatt test against the Cramer-von Mises test",
  "",
  "`gofNAC(U, fitNAC(U, \"Gumbel\"), method, B = 200)` for n observations of a",
  "Gumbel model of dimension 10 (two root variables and two children of four,",
  "tau 0.3 and 0.6), on one core and on",
  sprintf("%d workers (`future::plan(multisession, workers = %d)`). \"statistic\" is the", workers, workers),
  "time of the statistic on the data alone; a replicate costs a sample, a fit",
  "(whose default merge rule counts concordances, O(d^2 n log n)) and the",
  "statistic. Where B = 200 would take long, the run was made with the B shown",
  "and the time for B = 200 extrapolated as the statistic plus 200 replicates",
  sprintf("at the measured time per replicate (per round of %d replicates on the", workers),
  "workers); \"extrapolated from one core\" has no run on the workers at all",
  sprintf("and assumes rounds of %d replicates at the one-core time per replicate.", workers),
  "",
  sprintf("| n | method | statistic | one core, B = 200 | how | per replicate | %d workers, B = 200 | how | per round |", workers),
  "| ---: | --- | ---: | ---: | --- | ---: | ---: | --- | ---: |",
  sprintf("| %g | %s | %s | %s | %s | %s | %s | %s | %s |", gof_res$n, gof_res$method,
          hms(gof_res$statistic), hms(gof_res$one_total), how(gof_res$one_B),
          hms(gof_res$one_rep), hms(gof_res$workers_total), how(gof_res$workers_B),
          hms(gof_res$workers_rep)))
writeLines(lines, file.path(out_dir, "ROSENBLATT.md"))
