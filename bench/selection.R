## The automatic choice of fitNAC(x, <five families>, method = "ml"): on
## data sets of base R, its AIC against the best a user can build by hand
## and its run time; on samples of known trees, how often it finds the
## true family and tree, by AIC and by BIC, beside the tau fit (the family
## by the log-likelihood at the tau estimates, the tree by the merge rule,
## whose recovery of the tree given the family bench/RECOVERY.md reports).
##
## By hand: every family on the merge rule's tree and on the binary tree
## (fitNAC(x, f, tol = 0)), as it is (with the variables that fitNAC()
## reflects for negative taus) and with every variable reflected
## (nacReflect(m, 1:d)), each refitted by maximum likelihood on its tree
## (fitNAC(x, model = m, method = "ml", survival = FALSE)); the best of
## these 20 AICs.
##
##   Rscript bench/selection.R [output directory]  (bench/selection wraps this)
##
## VELMORA_BENCH_REPS (default 8) samples per simulated case, on
## VELMORA_BENCH_WORKERS (default 4) future multisession workers.  Writes
## SELECTION.md into the output directory (default: this script's).

suppressPackageStartupMessages(library(velmora))

script_dir <- function() {
  f <- sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE))
  if (length(f) == 1L) dirname(normalizePath(f)) else getwd()
}
args <- commandArgs(TRUE)
out_dir <- if (length(args) >= 1L) args[[1L]] else script_dir()
source(file.path(script_dir(), "common.R"))
started <- Sys.time()
reps <- as.integer(Sys.getenv("VELMORA_BENCH_REPS", "8"))
workers <- as.integer(Sys.getenv("VELMORA_BENCH_WORKERS", "4"))
tree_text <- velmora:::nac_tree_text

## ---------------------------------------------------------------------
## Data sets.

datasets <- list(
  "EuStockMarkets returns" = diff(log(EuStockMarkets)),
  swiss = swiss,
  "mtcars (mpg, disp, hp, drat, wt, qsec)" = mtcars[, c("mpg", "disp", "hp", "drat", "wt", "qsec")],
  LifeCycleSavings = LifeCycleSavings, USArrests = USArrests,
  stackloss = stackloss, trees = datasets::trees, rock = rock, attitude = attitude,
  "iris (four measurements)" = iris[, 1:4],
  "airquality (complete rows, four columns)" = na.omit(airquality)[, 1:4],
  "quakes (lat, long, depth, stations)" = quakes[, c(1, 2, 3, 5)],
  "longley (six columns)" = longley[, 1:6])
goals <- c("EuStockMarkets returns" = -3791.5, swiss = -88.3,
           "mtcars (mpg, disp, hp, drat, wt, qsec)" = -169.8)

by_hand <- function(x) {
  d <- ncol(x)
  aic <- c()
  for (f in fams) for (tol in list(NULL, 0)) {
    m <- suppressWarnings(fitNAC(x, f, tol = tol, survival = FALSE))$model
    for (refl in c(FALSE, TRUE)) {
      mm <- if (refl) nacReflect(m, seq_len(d)) else m
      fit <- suppressWarnings(fitNAC(x, model = mm, method = "ml", survival = FALSE))
      aic[sprintf("%s, %s tree%s", f, if (is.null(tol)) "merge rule's" else "binary",
                  if (refl) ", reflected" else "")] <- AIC(fit)
    }
  }
  aic
}

drows <- list()
for (nm in names(datasets)) {
  x <- datasets[[nm]]
  t_auto <- system.time(auto <- suppressWarnings(fitNAC(x, fams, method = "ml")))[["elapsed"]]
  hand <- by_hand(x)
  drows[[nm]] <- data.frame(
    data = nm, n = nrow(x), d = ncol(x), auto = AIC(auto),
    model = sprintf("%s%s, %s", auto$family,
                    if (length(auto$reflect)) sprintf(" (%s reflected)",
                      if (length(auto$reflect) == ncol(x)) "all" else paste(auto$reflect, collapse = ", "))
                    else "", tree_text(auto$model)),
    hand = min(hand), hand_model = names(which.min(hand)),
    goal = if (nm %in% names(goals)) goals[[nm]] else NA_real_,
    secs = t_auto, tried = sum(!is.na(auto$candidates$logLik)),
    candidates = nrow(auto$candidates))
  cat(sprintf("%s: automatic %.2f, by hand %.2f, %.1f s\n", nm, AIC(auto), min(hand), t_auto))
}
dres <- do.call(rbind, drows)

## ---------------------------------------------------------------------
## Simulated trees, those of bench/recovery.R.

sim_trees <- list(
  two = function(f, tau) {
    th <- tau2theta(f, tau)
    nacModel(f, th[1], 1:2, list(nacModel(f, th[2], 3:5), nacModel(f, th[3], 6:7)))
  },
  three = function(f, tau) {
    th <- tau2theta(f, tau)
    nacModel(f, th[1], 1, list(nacModel(f, th[2], 2:3, nacModel(f, th[3], 4:6)),
                               nacModel(f, th[2], 7:8)))
  },
  flat = function(f, tau) nacModel(f, tau2theta(f, tau[4]), 1:6))
level_taus <- function(f) if (f == "AMH") c(0.05, 0.15, 0.3, 0.2) else c(0.2, 0.5, 0.75, 0.4)
ns <- c(300L, 1000L)

one <- function(b, truth, n) {
  U <- rnac(n, truth)
  want <- tree_text(truth)
  found <- function(fit) c(family = fit$family == truth$family && !length(fit$reflect),
                           tree = tree_text(fit$model) == want)
  t0 <- proc.time()[["elapsed"]]
  aic <- fitNAC(U, fams, method = "ml")
  secs <- proc.time()[["elapsed"]] - t0
  bic <- fitNAC(U, fams, method = "ml", criterion = "BIC")
  tau <- fitNAC(U, fams)
  rule <- fitNAC(U, truth$family, survival = FALSE)
  c(aic = found(aic), bic = found(bic), tau = found(tau),
    rule = tree_text(rule$model) == want, secs = secs)
}

future::plan(future::multisession, workers = workers)
srows <- list()
set.seed(20240620)
for (tr in names(sim_trees)) for (n in ns) for (f in fams) {
  truth <- sim_trees[[tr]](f, level_taus(f))
  out <- future.apply::future_lapply(seq_len(reps), one, truth = truth, n = n,
                                     future.seed = TRUE, future.packages = "velmora")
  M <- do.call(rbind, out)
  srows[[length(srows) + 1L]] <- data.frame(tree = tr, n = n, family = f,
                                            t(colMeans(M[, colnames(M) != "secs", drop = FALSE])),
                                            secs = median(M[, "secs"]))
  cat(sprintf("%s, n = %d, %s: %.0f s per fit\n", tr, n, f, median(M[, "secs"])))
}
future::plan(future::sequential)
sres <- do.call(rbind, srows)

## ---------------------------------------------------------------------
## The report.

pct <- function(v) sprintf("%.0f %%", 100 * v)
f2 <- function(v) formatC(v, digits = 2, format = "f")
lines <- c(
  "# The automatic choice of fitNAC()",
  "",
  bench_made("selection", started, sprintf(", %d workers for the simulations", workers)),
  "",
  "## Data sets of base R",
  "",
  paste("`automatic`: the AIC of `fitNAC(x, c(\"AMH\", \"Clayton\", \"Frank\", \"Gumbel\", \"Joe\"),",
        "method = \"ml\")` and the model it chose (the tree as text: a node is its own",
        "variables and its children's subtrees in parentheses); `by hand`: the best AIC",
        "of the 20 fits a user can build (every family on the merge rule's and on the",
        "binary tree, as it is and with every variable reflected, each refitted by",
        "maximum likelihood on its tree) and which it is; `goal`: at most this AIC;",
        "`time`: seconds of the automatic fit on one core; `maximised`: of the",
        "candidates."),
  "",
  "| data | n | d | automatic | its model | by hand | best by hand | automatic - by hand | goal | time | maximised |",
  "| --- | ---: | ---: | ---: | --- | ---: | --- | ---: | ---: | ---: | ---: |",
  sprintf("| %s | %d | %d | %s | %s | %s | %s | %s | %s | %s | %d of %d |", dres$data, dres$n, dres$d,
          f2(dres$auto), dres$model, f2(dres$hand), dres$hand_model, f2(dres$auto - dres$hand),
          ifelse(is.na(dres$goal), "", f2(dres$goal)), formatC(dres$secs, digits = 3, format = "fg"),
          dres$tried, dres$candidates),
  "",
  sprintf("The automatic fit is within 0.5 of the best by hand on %d of %d data sets, and better on %d; the goals are %s.",
          sum(dres$auto - dres$hand <= 0.5), nrow(dres), sum(dres$auto < dres$hand - 0.5),
          if (all(dres$auto[!is.na(dres$goal)] <= dres$goal[!is.na(dres$goal)])) "met" else "not met"),
  "",
  "## Samples of known trees",
  "",
  sprintf(paste("%d samples per case from the trees of bench/recovery.R (`two`: variables 1:2 at",
                "the root, children 3:5 and 6:7; `three`: 1 at the root, a child 2:3 with a",
                "grandchild 4:6, a child 7:8; taus of the levels 0.2, 0.5, 0.75, AMH 0.05, 0.15,",
                "0.3; `flat`: one node of six at tau 0.4, AMH 0.2), each fitted with the five",
                "families. The share of samples where the fit found the true family (as it",
                "is, not reflected) and the true tree: by maximum likelihood with the tree by",
                "AIC (`fitNAC(x, families, method = \"ml\")`) and by BIC, and on Kendall's tau",
                "(`fitNAC(x, families)`: the family by the log-likelihood at the tau",
                "estimates, the tree by the merge rule); `rule`: the merge rule's tree given",
                "the true family (`fitNAC(x, family, survival = FALSE)`), the measure of",
                "bench/RECOVERY.md on these samples; `time`: the median seconds of the",
                "automatic fit by AIC."), reps),
  "",
  "| tree | n | family | AIC: family | AIC: tree | BIC: family | BIC: tree | tau: family | tau: tree | rule: tree | time |",
  "| --- | ---: | --- | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: |",
  sprintf("| %s | %d | %s | %s | %s | %s | %s | %s | %s | %s | %s |", sres$tree, sres$n, sres$family,
          pct(sres$aic.family), pct(sres$aic.tree), pct(sres$bic.family), pct(sres$bic.tree),
          pct(sres$tau.family), pct(sres$tau.tree), pct(sres$rule),
          formatC(sres$secs, digits = 3, format = "fg")),
  "",
  "Means over trees and families:",
  "",
  "| n | AIC: family | AIC: tree | BIC: family | BIC: tree | tau: family | tau: tree | rule: tree |",
  "| ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: |",
  vapply(ns, function(n) {
    s <- sres[sres$n == n, ]
    sprintf("| %d | %s | %s | %s | %s | %s | %s | %s |", n, pct(mean(s$aic.family)),
            pct(mean(s$aic.tree)), pct(mean(s$bic.family)), pct(mean(s$bic.tree)),
            pct(mean(s$tau.family)), pct(mean(s$tau.tree)), pct(mean(s$rule)))
  }, ""))
writeLines(lines, file.path(out_dir, "SELECTION.md"))
