## Maximum likelihood at n = 2000, d = 10: the time of fitNAC(x, family,
## method = "ml") (the tau fit that gives the tree and the start, the
## maximisation and the observed information), the number of
## log-likelihood evaluations, and how far the estimates lie from the
## truth, for every family on two trees:
##   d10    three levels, five nodes: two root variables and two children
##          of two variables, each with a grandchild of two (tau 0.3, 0.5,
##          0.7; AMH 0.1, 0.2, 0.3), as in bench/density.R;
##   chain  nine nodes in a chain: one variable at each of the first eight
##          levels, two at the ninth (tau from 0.1 to 0.8; AMH 0.02 to 0.3).
## Then the fit of all five families at once to the d10 sample of Gumbel.
## Goal: one family under 30 s.
##
##   Rscript bench/ml.R [output directory]        (bench/ml wraps this)
##
## Writes ML.md into the output directory (default: this script's).

suppressPackageStartupMessages(library(velmora))

script_dir <- function() {
  f <- sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE))
  if (length(f) == 1L) dirname(normalizePath(f)) else getwd()
}
args <- commandArgs(TRUE)
out_dir <- if (length(args) >= 1L) args[[1L]] else script_dir()
source(file.path(script_dir(), "common.R"))
started <- Sys.time()

chain <- function(f, th) {
  m <- nacModel(f, th[9], 9:10)
  for (k in 8:1) m <- nacModel(f, th[k], k, m)
  m
}
trees <- list(
  d10 = function(f, th)
    nacModel(f, th[1], 1:2, list(nacModel(f, th[2], 3:4, nacModel(f, th[3], 5:6)),
                                 nacModel(f, th[2], 7:8, nacModel(f, th[3], 9:10)))),
  chain = chain)
taus <- function(tree, f) {
  if (tree == "d10") return(if (f == "AMH") c(0.1, 0.2, 0.3) else c(0.3, 0.5, 0.7))
  if (f == "AMH") seq(0.02, 0.3, length.out = 9) else seq(0.1, 0.8, length.out = 9)
}
thetas <- function(m) vapply(velmora:::nac_nodes(m), function(r) r$node$theta, 0)

n <- 2000
rows <- list()
samples <- list()
for (tree in names(trees)) for (f in fams) {
  truth <- trees[[tree]](f, tau2theta(f, taus(tree, f)))
  set.seed(1)
  x <- rnac(n, truth)
  if (tree == "d10") samples[[f]] <- x
  ## the tree given, so that the estimates can be set against the truth
  el <- system.time(fit <- fitNAC(x, model = truth, method = "ml"))[["elapsed"]]
  ela <- system.time(fita <- fitNAC(x, f, method = "ml"))[["elapsed"]]
  se <- sqrt(diag(vcov(fit)))
  z <- (coef(fit) - thetas(truth)) / se
  ll_truth <- sum(dnac(pobs(x), truth, log = TRUE))
  rows[[length(rows) + 1L]] <- data.frame(
    tree = tree, family = f, nodes = length(coef(fit)), time = el,
    time_agg = ela, same_tree = identical(lapply(velmora:::nac_nodes(fita$model),
                                                 function(r) r$node$vars),
                                          lapply(velmora:::nac_nodes(truth),
                                                 function(r) r$node$vars)),
    evals = fit$optim$counts[["function"]], converged = fit$optim$converged,
    maxz = max(abs(z), na.rm = TRUE), gain = as.numeric(logLik(fit)) - ll_truth)
  cat(tree, f, el, ela, "\n")
}
res <- do.call(rbind, rows)
all5 <- system.time(best <- fitNAC(samples$Gumbel, fams, method = "ml"))[["elapsed"]]

fmt <- function(v, d = 3) formatC(v, digits = d, format = "fg")
lines <- c(
  "# Maximum likelihood",
  "",
  bench_made("ml", started),
  "",
  sprintf(paste("One sample of n = %d from each model (seed 1), d = 10. Trees: d10 has",
                "three levels in five nodes (two root variables, two children of two",
                "variables, each with a grandchild of two; tau 0.3, 0.5, 0.7, AMH 0.1, 0.2,",
                "0.3); chain has nine nodes in a chain, one variable at each of the first",
                "eight, two at the ninth (tau from 0.1 to 0.8, AMH 0.02 to 0.3)."), n),
  "`time`: seconds of `fitNAC(x, model = truth, method = \"ml\")` (the tau fit of",
  "the tree, the maximisation and the observed information); `time, tree found`:",
  "of `fitNAC(x, family, method = \"ml\")`, which finds the tree on Kendall's tau",
  "first (`same tree`: whether it is the true one); `calls`: of the",
  "log-likelihood with its gradient by the maximisation (each gradient by",
  "central differences, two evaluations per node); `max |z|`: the largest distance of an estimate to the truth in",
  "standard errors (which ignore the estimation of the margins); `gain`: the",
  "log-likelihood at the estimate less that at the truth. Goal: under 30 s.",
  "",
  "| tree | family | nodes | time | time, tree found | same tree | calls | converged | max \\|z\\| | gain |",
  "| --- | --- | ---: | ---: | ---: | --- | ---: | --- | ---: | ---: |",
  sprintf("| %s | %s | %d | %s | %s | %s | %d | %s | %s | %s |", res$tree, res$family,
          res$nodes, fmt(res$time), fmt(res$time_agg), res$same_tree, res$evals,
          res$converged, fmt(res$maxz, 2), fmt(res$gain, 3)),
  "",
  sprintf("All five families at once on the d10 sample of Gumbel (`fitNAC(x, families, method = \"ml\")`): %s s, chosen: %s.",
          fmt(all5), best$family))
writeLines(lines, file.path(out_dir, "ML.md"))
