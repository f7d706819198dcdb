## The speed goals of inference and sampling, each beside its comparator,
## from alternated runs in one process.
##
##   Rscript bench/goals.R [area ...]            (bench/goals wraps this)
##
## Every file bench/goals-<area>.R defines goals_<area>(quick), a list of
## goal_case()s; with no argument every area runs, otherwise the areas
## named.  Writes GOALS.md (no area named) or GOALS-<area>.md (the areas
## named) in this directory: for each case the median time of the call and
## of its comparator over alternated rounds (A, B, B, A, A, B, ...), their
## ratio and the goal, then the sections that an area's optional
## report_<area>(quick) returns (lines of markdown, e.g. a profile).
## VELMORA_BENCH_QUICK=1 lets each area choose smaller sizes and fewer
## rounds.

suppressPackageStartupMessages(library(velmora))

script_dir <- function() {
  f <- sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE))
  if (length(f) == 1L) dirname(normalizePath(f)) else getwd()
}
here <- script_dir()
source(file.path(here, "common.R"))
quick <- nzchar(Sys.getenv("VELMORA_BENCH_QUICK"))
started <- Sys.time()

## A goal: 'call' may take at most 'target' times the time of
## 'comparator'.  setup() runs once and returns what both take (data, a
## fit); 'rounds' pairs of runs are timed, alternating which goes first.
goal_case <- function(name, target, setup, call, comparator, rounds = 5L,
                      note = "")
  list(name = name, target = target, setup = setup, call = call,
       comparator = comparator, rounds = rounds, note = note)

## Elapsed seconds of f(env), with a collection of garbage before it.
time_once <- function(f, env) {
  gc(FALSE)
  unname(system.time(f(env))[["elapsed"]])
}

run_case <- function(case) {
  env <- case$setup()
  a <- b <- numeric(case$rounds)
  for (r in seq_len(case$rounds)) {
    if (r %% 2L) {
      a[r] <- time_once(case$call, env)
      b[r] <- time_once(case$comparator, env)
    } else {
      b[r] <- time_once(case$comparator, env)
      a[r] <- time_once(case$call, env)
    }
  }
  data.frame(goal = case$name, call_s = median(a), comparator_s = median(b),
             ratio = median(a) / median(b), target = case$target,
             met = median(a) / median(b) <= case$target, note = case$note,
             stringsAsFactors = FALSE)
}

areas <- commandArgs(TRUE)
named <- length(areas) > 0L
files <- list.files(here, "^goals-.*\\.R$", full.names = TRUE)
all_areas <- sub("^goals-(.*)\\.R$", "\\1", basename(files))
if (!length(areas))
  areas <- all_areas
unknown <- setdiff(areas, all_areas)
if (length(unknown))
  stop("no bench/goals-<area>.R for: ", paste(unknown, collapse = ", "))
rows <- list()
sections <- character(0)
for (a in areas) {
  source(file.path(here, sprintf("goals-%s.R", a)))
  fn <- gsub("-", "_", a)
  for (case in get(paste0("goals_", fn))(quick)) {
    cat(sprintf("%-12s %s ... ", a, case$name))
    row <- cbind(area = a, run_case(case))
    cat(sprintf("%.3g s against %.3g s: %.2f (goal %g)\n", row$call_s,
                row$comparator_s, row$ratio, row$target))
    rows[[length(rows) + 1L]] <- row
  }
  report <- paste0("report_", fn)
  if (exists(report, mode = "function")) {
    cat(sprintf("%-12s %s\n", a, report))
    sections <- c(sections, "", get(report)(quick))
  }
}
tab <- do.call(rbind, rows)

fmt <- function(x) formatC(signif(x, 3), format = "fg", digits = 3)
out <- file.path(here, if (!named) "GOALS.md"
                       else sprintf("GOALS-%s.md", paste(areas, collapse = "-")))
lines <- c("# Speed goals, each beside its comparator", "",
           bench_made(paste("goals", paste(commandArgs(TRUE), collapse = " ")),
                      started, if (quick) ", quick sizes" else ""), "",
           "Medians of alternated runs in one process; the ratio is the call's time over the comparator's.", "",
           "| area | goal | call (s) | comparator (s) | ratio | at most | met | note |",
           "|---|---|---|---|---|---|---|---|",
           sprintf("| %s | %s | %s | %s | %.2f | %g | %s | %s |", tab$area, tab$goal,
                   fmt(tab$call_s), fmt(tab$comparator_s), tab$ratio, tab$target,
                   ifelse(tab$met, "yes", "**no**"), tab$note),
           sections)
writeLines(lines, out)
cat("wrote", out, "\n")
