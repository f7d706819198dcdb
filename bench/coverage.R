## Coverage of the 95 % Wald intervals of maximum likelihood on
## pseudo-observations: for each model and n, R samples of the model given
## as pobs() and fitted by fitNAC(x, model = truth, method = "ml",
## survival = FALSE) on the true tree.  For each parameter: the share of
## intervals theta +- 1.96 se that cover the truth with the standard
## errors of the pseudo-likelihood on ranks (the sandwich of Genest, Ghoudi
## and Rivest, fitNAC()'s default), with those of known margins (the
## inverse observed information, what fits gave before), and with the tau
## fit's jackknife (fitNAC(x, model = truth)); and the standard deviation
## of the estimates over the mean standard error of each.  Goal: every
## coverage on ranks from 0.93 to 0.97.
##
##   Rscript bench/coverage.R [output directory]   (bench/coverage wraps this)
##
## VELMORA_BENCH_REPS (default 1000) samples per case, on
## VELMORA_BENCH_WORKERS (default 4) future multisession workers.  Writes
## COVERAGE.md into the output directory (default: this script's).

suppressPackageStartupMessages(library(velmora))

script_dir <- function() {
  f <- sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE))
  if (length(f) == 1L) dirname(normalizePath(f)) else getwd()
}
args <- commandArgs(TRUE)
out_dir <- if (length(args) >= 1L) args[[1L]] else script_dir()
source(file.path(script_dir(), "common.R"))
started <- Sys.time()
reps <- as.integer(Sys.getenv("VELMORA_BENCH_REPS", "1000"))
workers <- as.integer(Sys.getenv("VELMORA_BENCH_WORKERS", "4"))
future::plan(future::multisession, workers = workers)

pair <- function(f, tau) nacModel(f, tau2theta(f, tau), 1:2)
nested <- function(f, tau) {
  th <- tau2theta(f, tau)
  nacModel(f, th[1], 1:2, nacModel(f, th[2], 3:4))
}
cases <- list(
  list(name = "bivariate Clayton, tau 0.5", model = pair("Clayton", 0.5)),
  list(name = "bivariate Frank, tau 0.5", model = pair("Frank", 0.5)),
  list(name = "bivariate Gumbel, tau 0.5", model = pair("Gumbel", 0.5)),
  list(name = "nested Gumbel, d = 4, tau 0.3, 0.6", model = nested("Gumbel", c(0.3, 0.6))),
  list(name = "nested Clayton, d = 4, tau 0.3, 0.6", model = nested("Clayton", c(0.3, 0.6))))
ns <- c(500L, 2000L)

## One sample: the estimates and the three kinds of standard errors.  The
## fit's default (ranks) and the known-margins errors come from one
## maximisation: the known-margins ones are the inverse information that
## the maximisation returns, which the sandwich takes.
one <- function(b, truth, n) {
  u <- pobs(rnac(n, truth))
  fit <- fitNAC(u, model = truth, method = "ml", survival = FALSE)
  ml <- velmora:::nac_fit_ml(u, truth, NULL)
  tf <- fitNAC(u, model = truth)
  rbind(theta = coef(fit), ranks = sqrt(diag(vcov(fit))),
        known = sqrt(diag(ml$vcov)), tau = coef(tf), jack = sqrt(diag(vcov(tf))),
        same = coef(fit) - ml$theta)
}

rows <- list()
set.seed(20240615)
for (cs in cases) for (n in ns) {
  t0 <- Sys.time()
  out <- future.apply::future_lapply(seq_len(reps), one, truth = cs$model, n = n,
                                     future.seed = TRUE, future.packages = "velmora")
  truth <- vapply(velmora:::nac_nodes(cs$model), function(r) r$node$theta, 0)
  stopifnot(all(vapply(out, function(o) max(abs(o["same", ])), 0) == 0))
  for (k in seq_along(truth)) {
    get <- function(what) vapply(out, function(o) o[what, k], 0)
    th <- get("theta")
    tt <- get("tau")
    cover <- function(est, se) mean(abs(est - truth[k]) <= qnorm(0.975) * se, na.rm = TRUE)
    rows[[length(rows) + 1L]] <- data.frame(
      case = cs$name, n = n, node = k, theta = truth[k],
      ranks = cover(th, get("ranks")), known = cover(th, get("known")),
      jackknife = cover(tt, get("jack")),
      sd_ranks = sd(th) / mean(get("ranks"), na.rm = TRUE),
      sd_known = sd(th) / mean(get("known"), na.rm = TRUE),
      na = sum(is.na(get("ranks"))),
      secs = as.numeric(Sys.time() - t0, units = "secs"))
  }
  cat(sprintf("%s, n = %d: %.0f s\n", cs$name, n, as.numeric(Sys.time() - t0, units = "secs")))
}
future::plan(future::sequential)
res <- do.call(rbind, rows)

fmt <- function(v, d = 3) formatC(v, digits = d, format = "f")
se_cov <- sqrt(0.95 * 0.05 / reps)
lines <- c(
  "# Coverage of the maximum likelihood intervals on pseudo-observations",
  "",
  bench_made("coverage", started, sprintf(", %d workers", workers)),
  "",
  sprintf(paste("%d samples per case, each given as `pobs()` and fitted by `fitNAC(x, model = truth,",
                "method = \"ml\", survival = FALSE)` on the true tree. Coverage of the 95 %% Wald",
                "interval (estimate +- 1.96 standard errors) of each node's theta: `ranks` with",
                "the standard errors of the pseudo-likelihood on ranks (the sandwich of Genest,",
                "Ghoudi and Rivest, the default of `fitNAC()`), `known` with those of known",
                "margins (the inverse observed information, the earlier default), `jackknife`",
                "with the tau fit's (`fitNAC(x, model = truth)`, its own estimate). `sd/se`: the",
                "standard deviation of the estimates over the mean standard error. A coverage",
                "of 0.95 has a binomial standard error of %s over %d samples. Goal: `ranks` from",
                "0.93 to 0.97 in every case."), reps, fmt(se_cov), reps),
  "",
  "| model | n | node | theta | ranks | known | jackknife | sd/se ranks | sd/se known |",
  "| --- | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: |",
  sprintf("| %s | %d | %d | %s | %s | %s | %s | %s | %s |", res$case, res$n, res$node,
          formatC(res$theta, digits = 4, format = "fg"), fmt(res$ranks), fmt(res$known),
          fmt(res$jackknife), fmt(res$sd_ranks, 2), fmt(res$sd_known, 2)),
  "",
  sprintf("Coverage on ranks from %s to %s (goal 0.93 to 0.97: %s); known margins from %s to %s.",
          fmt(min(res$ranks)), fmt(max(res$ranks)),
          if (all(res$ranks >= 0.93 & res$ranks <= 0.97)) "met" else "not met",
          fmt(min(res$known)), fmt(max(res$known))),
  if (any(res$na > 0)) sprintf("Samples without a standard error (a node at the boundary): %d in all.", sum(res$na)))
writeLines(lines, file.path(out_dir, "COVERAGE.md"))
