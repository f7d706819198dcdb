## How often fitNAC() recovers the exact tree of a nested Archimedean
## copula from a sample of it, with the merge rule by standard errors (the
## default, at 2 and 3 standard errors) and with the former default
## tol = 2 / sqrt(n), for n = 300, 1000 and 5000.  The trees are those of
## tests/testthat/test-fit.R (two and three levels, taus 0.2, 0.5, 0.75;
## 0.05, 0.15, 0.3 for AMH), plus one exchangeable group of six variables
## at tau 0.4 (0.2 for AMH), where a wrong split is the only error.
## Writes RECOVERY.md into the folder given as the first argument.
library(velmora)
out_dir <- commandArgs(TRUE)[1L]
if (is.na(out_dir)) out_dir <- "bench"
reps <- as.integer(Sys.getenv("VELMORA_BENCH_REPS", "40"))

canon <- function(m) {
  pieces <- c(as.character(m$vars), vapply(m$children, canon, ""))
  first <- c(m$vars, vapply(m$children, function(ch) min(velmora:::nac_vars(ch)), 0))
  paste0("(", paste(pieces[order(first)], collapse = ","), ")")
}
trees <- list(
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
families <- c("AMH", "Clayton", "Frank", "Gumbel", "Joe")
ns <- c(300L, 1000L, 5000L)
ns_env <- asNamespace("velmora")

## the tree of the fit of one family under each rule
fit_trees <- function(x, f) {
  R <- velmora:::nac_ranks(x)
  tau <- velmora:::nac_tau(R)
  counts <- velmora:::nac_concordances(R)
  se_rule <- function(z) {
    old <- get("nac_merge_se", ns_env)
    unlockBinding("nac_merge_se", ns_env)
    assign("nac_merge_se", z, ns_env)
    on.exit({ assign("nac_merge_se", old, ns_env); lockBinding("nac_merge_se", ns_env) })
    canon(velmora:::nac_fit_tau(tau, f, NULL, counts)$model)
  }
  c(old = canon(velmora:::nac_fit_tau(tau, f, 2 / sqrt(nrow(x)))$model),
    se2 = se_rule(2), se3 = se_rule(3))
}

rows <- list()
set.seed(20240601)
for (tr in names(trees)) for (n in ns) {
  hits <- matrix(0, length(families), 3, dimnames = list(families, c("old", "se2", "se3")))
  for (f in families) {
    truth <- trees[[tr]](f, level_taus(f))
    want <- canon(truth)
    for (r in seq_len(reps))
      hits[f, ] <- hits[f, ] + (fit_trees(rnac(n, truth), f) == want)
  }
  rows[[length(rows) + 1L]] <- data.frame(tree = tr, n = n, family = families,
                                          hits / reps, row.names = NULL)
  cat(tr, n, "done\n")
}
tab <- do.call(rbind, rows)
pct <- function(p) sprintf("%.0f %%", 100 * p)
lines <- c(
  "# Exact tree recovery by fitNAC()", "",
  sprintf("Share of %d samples per cell whose fitted tree is exactly the true one (`bash bench/recovery`, `bench/recovery.R`).", reps),
  "Trees: `two` has variables 1:2 at the root and children 3:5 and 6:7; `three` has 1 at the root, a child 2:3 with a grandchild 4:6, and a child 7:8; the taus of the levels are 0.2, 0.5 and 0.75 (AMH 0.05, 0.15, 0.3). `flat` is one node of six variables at tau 0.4 (AMH 0.2).",
  "Rules: `old`, the former default `tol = 2 / sqrt(n)`; `se 2` and `se 3`, a child merged when its tau is within 2 or 3 jackknife standard errors of the difference from the join's (`se 3` is the default).", "",
  "| tree | n | family | old | se 2 | se 3 (default) |", "| --- | ---: | --- | ---: | ---: | ---: |",
  sprintf("| %s | %d | %s | %s | %s | %s |", tab$tree, tab$n, tab$family, pct(tab$old), pct(tab$se2), pct(tab$se3)),
  "", "Mean over families and trees:", "",
  "| n | old | se 2 | se 3 (default) |", "| ---: | ---: | ---: | ---: |")
for (n in ns) {
  s <- tab[tab$n == n, ]
  lines <- c(lines, sprintf("| %d | %s | %s | %s |", n, pct(mean(s$old)), pct(mean(s$se2)), pct(mean(s$se3))))
}
writeLines(lines, file.path(out_dir, "RECOVERY.md"))
