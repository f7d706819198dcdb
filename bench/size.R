## The size of gofNAC() at the nominal 5 %: samples of a nested Clayton
## copula, each tested against the true model given alone (the simple
## hypothesis, nothing refitted) and against its own fit (fitNAC(x,
## "Clayton"), the composite hypothesis of the family, every bootstrap
## sample refitted as the data were), by both statistics.  Under the
## hypothesis the p-values are uniform on the grid 1/(B+1), ..., 1, so the
## share at most 0.05 should be near 0.05 (its binomial standard error
## for R samples is sqrt(0.05 * 0.95 / R)).
##
##   Rscript bench/size.R [output directory]       (bench/size wraps this)
##
## VELMORA_BENCH_REPS (default 300) samples of n = 250, B = 100 each, the
## bootstrap on VELMORA_BENCH_WORKERS (default 4) future multisession
## workers.  Writes SIZE.md into the output directory (default: this
## script's).

suppressPackageStartupMessages(library(velmora))

script_dir <- function() {
  f <- sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE))
  if (length(f) == 1L) dirname(normalizePath(f)) else getwd()
}
args <- commandArgs(TRUE)
out_dir <- if (length(args) >= 1L) args[[1L]] else script_dir()
source(file.path(script_dir(), "common.R"))
started <- Sys.time()
reps <- as.integer(Sys.getenv("VELMORA_BENCH_REPS", "300"))
workers <- as.integer(Sys.getenv("VELMORA_BENCH_WORKERS", "4"))
n <- 250L
B <- 100L
future::plan(future::multisession, workers = workers)

truth <- nacModel("Clayton", 1, 1, nacModel("Clayton", 4, 2:3))
p <- matrix(NA_real_, reps, 4, dimnames = list(NULL, c("model cvm", "model rosenblatt",
                                                       "fit cvm", "fit rosenblatt")))
set.seed(20240625)
for (r in seq_len(reps)) {
  x <- rnac(n, truth)
  fit <- fitNAC(x, "Clayton")
  p[r, ] <- c(gofNAC(x, truth, B = B)$p.value,
              gofNAC(x, truth, method = "rosenblatt", B = B)$p.value,
              gofNAC(x, fit, B = B)$p.value,
              gofNAC(x, fit, method = "rosenblatt", B = B)$p.value)
  if (r %% 50 == 0) cat(r, "samples\n")
}
future::plan(future::sequential)

size <- colMeans(p <= 0.05)
ks <- apply(p, 2, function(v) suppressWarnings(ks.test(v, "punif"))$p.value)
what <- c("the true model given alone (simple hypothesis)",
          "the true model given alone (simple hypothesis)",
          "its fit, `fitNAC(x, \"Clayton\")`, refitted on every sample",
          "its fit, `fitNAC(x, \"Clayton\")`, refitted on every sample")
lines <- c(
  "# The size of gofNAC()",
  "",
  bench_made("size", started, sprintf(", the bootstrap on %d workers", workers)),
  "",
  sprintf(paste("%d samples of n = %d from the nested Clayton copula with theta 1 at the root",
                "(variable 1) and 4 in the child (variables 2, 3), each tested with B = %d",
                "bootstrap samples. `size`: the share of p-values at most 0.05 (binomial",
                "standard error %.3f about 0.05); `KS p`: the p-value of the",
                "Kolmogorov-Smirnov test of the p-values against the uniform law (on the",
                "grid of 1/(B+1), so only roughly)."),
          reps, n, B, sqrt(0.05 * 0.95 / reps)),
  "",
  "| tested against | statistic | size | KS p |",
  "| --- | --- | ---: | ---: |",
  sprintf("| %s | %s | %.3f | %.2g |", what, rep(c("Cramer-von Mises", "Rosenblatt"), 2),
          size, ks))
writeLines(lines, file.path(out_dir, "SIZE.md"))
