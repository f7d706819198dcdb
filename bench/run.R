## Benchmarks of velmora's registered routines.
##
##   Rscript bench/run.R [output directory]      (bench/run wraps this)
##
## For every registered routine, at several parameter values, it measures
## the median time of one .Call with bench::mark, divides it by the number
## of elements of the result, and reports it next to the time per element
## of runif(n) measured in the same run on the same machine.  It also
## reports the memory one call allocates (bench's mem_alloc), next to what
## runif(n) allocates for the same n.  Then it measures the tilted stable
## samplers "SR" and "DR" over a grid of V0 * h^alpha, finds where their
## per-element times cross, and draws them on log axes.
##
## Writes RESULTS.md and crossover.png into the output directory (default:
## the directory of this script).  VELMORA_BENCH_TIME sets the seconds spent
## on each measurement (default 0.5); a full run takes about two minutes.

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
dir.create(out_dir, showWarnings = FALSE, recursive = TRUE)
min_time <- as.numeric(Sys.getenv("VELMORA_BENCH_TIME", "0.5"))
target_call <- 0.01     # aim for about 10 ms per call when choosing n
n_max <- 1e5
started <- Sys.time()

set.seed(20261220)
RNGkind("Mersenne-Twister", "Inversion", "Rejection")

## ------------------------------------------------------------------
## measuring

## The call .Call(name, <args>, PACKAGE = "velmora") with the argument
## values built into it, so that bench times nothing but the .Call.
vcall_expr <- function(name, ...) {
  as.call(c(list(as.name(".Call"), name), list(...),
            list(PACKAGE = "velmora")))
}

## Median seconds per call and bytes allocated by one call.
measure <- function(expr) {
  m <- bench::mark(exprs = list(expr), env = globalenv(), min_time = min_time,
                   min_iterations = 3, max_iterations = 1e5, check = FALSE,
                   filter_gc = TRUE, time_unit = "s")
  c(time = as.numeric(m$median), mem = as.numeric(m$mem_alloc))
}

## Seconds per element of one quick call with n0 elements; used only to
## choose the n of the real measurement.
pilot <- function(make, n0 = 20L) {
  e <- make(n0)
  eval(e)                                   # warm up
  t0 <- bench::hires_time()
  eval(e)
  (as.numeric(bench::hires_time() - t0)) / n0
}

choose_n <- function(per_elem, lo = 10L) {
  n <- target_call / max(per_elem, 1e-9)
  as.integer(min(n_max, max(lo, signif(n, 1))))
}

runif_mem <- new.env()
runif_bytes <- function(n) {
  key <- as.character(n)
  if (is.null(runif_mem[[key]]))
    runif_mem[[key]] <- as.numeric(bench::bench_memory(runif(n))$mem_alloc)
  runif_mem[[key]]
}

## The baseline: runif(n) per element, at the largest n used.
baseline <- function() {
  r <- measure(bquote(runif(.(as.integer(n_max)))))
  r[["time"]] / n_max
}

## ------------------------------------------------------------------
## the cases

## A case: the routine, a label for its parameters, and make(n), which
## returns the call for n elements.  Inputs are drawn here, once per case.
cases <- list()
add_case <- function(routine, params, make, n = NULL) {
  cases[[length(cases) + 1L]] <<- list(routine = routine, params = params,
                                       make = make, n = n)
}

for (rng in list(c(-pi, pi), c(-0.006, 0.006))) local({
  rng <- rng
  add_case("sinc_c", sprintf("x uniform on (%g, %g)", rng[1], rng[2]),
           function(n) vcall_expr("sinc_c", runif(n, rng[1], rng[2])))
})
for (a in c(0.01, 0.5, 0.99)) local({
  a <- a
  add_case("A__c", sprintf("alpha = %g, x uniform on (0, pi)", a),
           function(n) vcall_expr("A__c", runif(n, 0, pi), a, 1 - a))
})
for (deg in c(3L, 20L)) local({
  deg <- deg
  add_case("polyn_eval", sprintf("degree %d, x uniform on (-1, 1)", deg),
           function(n) vcall_expr("polyn_eval", rnorm(deg + 1L),
                                  runif(n, -1, 1)))
})
for (a in c(0.01, 0.1, 0.5, 0.9, 0.99, 1)) local({
  a <- a
  add_case("rstable_c", sprintf("alpha = %g", a),
           function(n) vcall_expr("rstable_c", as.integer(n), a))
})
for (meth in c("SR", "DR")) for (a in c(0.1, 0.5, 0.9)) local({
  a <- a; meth <- meth
  add_case("retstable_c",
           sprintf("\"%s\", alpha = %g, V0 = 1, h = 1", meth, a),
           function(n) vcall_expr("retstable_c", rep(1, n), 1, a, meth))
})
for (p in c(0.01, 0.3, 0.5, 0.7, 0.99, 1 - 1e-10)) local({
  p <- p
  add_case("rLog_vec_c", sprintf("p = %s", format(p, digits = 11)),
           function(n) vcall_expr("rLog_vec_c", as.integer(n), p, 1 - p))
})
for (a in c(0.01, 0.1, 0.5, 0.9, 0.99)) local({
  a <- a
  add_case("rSibuya_vec_c", sprintf("alpha = %g", a),
           function(n) vcall_expr("rSibuya_vec_c", as.integer(n), a))
})
for (a in c(0.1, 0.5, 0.9)) for (v in c(1, 10, 100, 1000)) local({
  a <- a; v <- v
  add_case("rF01Joe_vec_c",
           sprintf("alpha = %g, V0 = %g, approx = 10000 (Sibuya sum)", a, v),
           function(n) vcall_expr("rF01Joe_vec_c", rep(v, n), a, 10000))
})
for (a in c(0.1, 0.5, 0.9)) local({
  a <- a
  add_case("rF01Joe_vec_c",
           sprintf("alpha = %g, V0 = 1000, approx = 0 (stable)", a),
           function(n) vcall_expr("rF01Joe_vec_c", rep(1000, n), a, 0))
})
for (th1 in c(2, 10)) for (v in c(1, 10, 100, 1000)) local({
  th1 <- th1; v <- v
  add_case("rF01Frank_vec_c",
           sprintf("theta0 = 1, theta1 = %g, V0 = %g, rej = 1 (log sum)",
                   th1, v),
           function(n) vcall_expr("rF01Frank_vec_c", rep(v, n), 1, th1, 1,
                                  10000L))
})
for (v in c(1, 10)) local({
  v <- v
  add_case("rF01Frank_vec_c",
           sprintf("theta0 = 1, theta1 = 2, V0 = %g, rej = -1 (Joe rejection)",
                   v),
           function(n) vcall_expr("rF01Frank_vec_c", rep(v, n), 1, 2, -1,
                                  10000L))
})

## ------------------------------------------------------------------
## run the per-routine table

cat("velmora benchmarks: ", length(cases), " cases, ", min_time,
    " s each\n", sep = "")
t_unif <- baseline()
cat(sprintf("runif(n): %.2f ns per element\n", t_unif * 1e9))

rows <- vector("list", length(cases))
for (k in seq_along(cases)) {
  cs <- cases[[k]]
  n <- if (is.null(cs$n)) choose_n(pilot(cs$make), lo = 100L) else cs$n
  r <- measure(cs$make(n))
  rows[[k]] <- data.frame(routine = cs$routine, params = cs$params, n = n,
                          ns = r[["time"]] / n * 1e9, mem = r[["mem"]],
                          unif_mem = runif_bytes(n))
  cat(sprintf("  %-16s %-58s n = %6d  %10.1f ns\n", cs$routine, cs$params,
              n, rows[[k]]$ns))
}
tab <- do.call(rbind, rows)
t_unif2 <- baseline()                 # again at the end, to show the drift
t_unif_ns <- (t_unif + t_unif2) / 2 * 1e9
tab$time_ratio <- tab$ns / t_unif_ns
tab$mem_ratio <- tab$mem / tab$unif_mem
tab$excess <- tab$mem - 8 * tab$n

## ------------------------------------------------------------------
## tilted stable: SR against DR over V0 * h^alpha

## The cost of both methods depends on V0 and h only through V0 * h^alpha
## (SR: the summand count and the acceptance probability; DR: every
## per-element quantity), so h = 1 and V0 = V0 * h^alpha.
grid <- c(0.01, 0.03, 0.1, 0.3, 0.5, 1, 1.5, 2, 2.5, 3, 4, 5, 10, 30,
          100, 300, 1e3, 1e4, 1e5, 1e6)
alphas <- c(0.1, 0.5, 0.9, 0.99)
sr_cap <- 5e-3          # SR is not run where a variate would take longer
cross <- expand.grid(V0h = grid, alpha = alphas)
cross$SR <- NA_real_
cross$DR <- NA_real_
cat("tilted stable crossover:", nrow(cross), "points per method\n")
for (a in alphas) {
  last_sr <- NA_real_      # seconds per variate at the last SR point run
  last_v <- NA_real_
  sr_stopped <- FALSE
  for (v in grid) {
    row <- which(cross$V0h == v & cross$alpha == a)
    for (meth in c("SR", "DR")) {
      make <- function(n) vcall_expr("retstable_c", rep(v, n), 1, a, meth)
      if (meth == "SR") {
        ## SR's time grows in proportion to V0 h^alpha: stop before the
        ## predicted time per variate passes the cap
        if (!sr_stopped && !is.na(last_sr) && last_sr * v / last_v > sr_cap)
          sr_stopped <- TRUE
        if (sr_stopped) next
      }
      pe <- pilot(make, n0 = if (meth == "SR" && v > 100) 2L else 20L)
      n <- choose_n(pe)
      r <- measure(make(n))
      cross[row, meth] <- r[["time"]] / n * 1e9
      if (meth == "SR") {
        last_sr <- r[["time"]] / n
        last_v <- v
      }
    }
    cat(sprintf("  alpha = %4g  V0*h^alpha = %7g  SR %12.1f ns  DR %8.1f ns\n",
                a, v, cross$SR[row], cross$DR[row]))
  }
}

## The crossover for one alpha: the V0 * h^alpha from which on SR is slower
## than DR at every larger grid point, interpolated linearly in
## log(V0 * h^alpha) on log(SR / DR).
crossover_at <- function(d) {
  d <- d[order(d$V0h), ]
  lr <- log(d$SR / d$DR)
  ok <- !is.na(lr)
  v <- d$V0h[ok]; lr <- lr[ok]
  k <- length(lr)
  while (k >= 1L && lr[k] > 0) k <- k - 1L
  if (k == length(lr)) return(NA_real_)     # SR never slower
  if (k == 0L) return(v[1L])                # SR slower everywhere
  x0 <- log(v[k]); x1 <- log(v[k + 1L])
  exp(x0 + (0 - lr[k]) / (lr[k + 1L] - lr[k]) * (x1 - x0))
}
xo <- vapply(alphas, function(a) crossover_at(cross[cross$alpha == a, ]), 0)
xo_all <- exp(mean(log(xo), na.rm = TRUE))
used <- get("retstable_crossover", envir = asNamespace("velmora"),
            inherits = FALSE)
cat(sprintf("crossover of V0*h^alpha: %s (geometric mean %.3g); retstable() uses %g\n",
            paste(sprintf("alpha %g: %.3g", alphas, xo), collapse = ", "),
            xo_all, used))

## ------------------------------------------------------------------
## plot

png(file.path(out_dir, "crossover.png"), width = 900, height = 620,
    res = 100)
cols <- c("#1b9e77", "#d95f02", "#7570b3", "#e7298a")[seq_along(alphas)]
yr <- range(c(cross$SR, cross$DR), na.rm = TRUE)
par(mar = c(4.5, 5.5, 3, 1))
plot(NA, xlim = range(grid), ylim = yr, log = "xy",
     xlab = expression(V[0] * h^alpha), ylab = "",
     las = 1, main = "Tilted stable variates: sum of rejections (SR) and double rejection (DR)")
title(ylab = "ns per variate", line = 4.2)
abline(v = used, col = "grey60", lty = 3)
for (k in seq_along(alphas)) {
  d <- cross[cross$alpha == alphas[k], ]
  lines(d$V0h, d$SR, col = cols[k], lwd = 2, type = "o", pch = 16, cex = 0.6)
  lines(d$V0h, d$DR, col = cols[k], lwd = 2, lty = 2, type = "o", pch = 1,
        cex = 0.6)
}
legend("topleft", bty = "n", lwd = 2, col = c(cols, "black", "black", "grey60"),
       lty = c(rep(1, length(alphas)), 1, 2, 3),
       legend = c(sprintf("alpha = %g", alphas), "SR", "DR",
                  sprintf("retstable() switches at %g", used)))
invisible(dev.off())

## ------------------------------------------------------------------
## report

fmt <- function(x, d = 3)
  trimws(formatC(signif(x, d), format = "fg", digits = d, big.mark = ""))
si <- Sys.info()
cpu <- tryCatch({
  l <- grep("^model name", readLines("/proc/cpuinfo"), value = TRUE)
  if (length(l)) sub("^model name\\s*:\\s*", "", l[1]) else "unknown"
}, error = function(e) "unknown")
elapsed <- as.numeric(difftime(Sys.time(), started, units = "secs"))

md <- c(
  "# velmora benchmarks",
  "",
  sprintf("Written by `bench/run` on %s: %s, %s, %s, velmora %s, bench %s; %.0f s.",
          format(Sys.time(), "%Y-%m-%d %H:%M UTC", tz = "UTC"), cpu,
          si[["sysname"]], R.version.string,
          format(packageVersion("velmora")), format(packageVersion("bench")),
          elapsed),
  "",
  "Times are medians of bench::mark over one `.Call` for n elements,",
  "divided by n. The ratio is to the time per element of `runif(n)`,",
  sprintf("measured in the same run (%.2f ns at the start, %.2f ns at the end,",
          t_unif * 1e9, t_unif2 * 1e9),
  sprintf("n = %d). Memory is bench's `mem_alloc` for one call; `runif(n)` for",
          as.integer(n_max)),
  "the same n is the reference. Every call should allocate its result",
  "(8 bytes per element plus a 48-byte header) and nothing else, except",
  "that a generator's `PutRNGstate` stores a new `.Random.seed` (2552 bytes",
  "under Mersenne-Twister), as `runif` does: the excess column is the",
  "allocation minus 8 n bytes.",
  "",
  "## Per routine",
  "",
  "| routine | parameters | n | ns per element | × runif | bytes per call | × runif(n) | bytes beyond 8 n |",
  "|---|---|--:|--:|--:|--:|--:|--:|",
  sprintf("| `%s` | %s | %d | %s | %s | %.0f | %s | %.0f |", tab$routine,
          tab$params, tab$n, fmt(tab$ns), fmt(tab$time_ratio), tab$mem,
          fmt(tab$mem_ratio, 4), tab$excess),
  "",
  "## Tilted stable variates: SR against DR",
  "",
  "ns per variate for h = 1, V0 = V0 h^alpha (the cost of both methods",
  "depends on V0 and h only through V0 h^alpha). SR is not run beyond",
  sprintf("%g ms per variate (—). Plot: `crossover.png`.", sr_cap * 1e3),
  "",
  paste0("| V0 h^alpha | ", paste(sprintf("SR α=%g | DR α=%g", alphas, alphas),
                                  collapse = " | "), " |"),
  paste0("|--:|", paste(rep("--:|--:", length(alphas)), collapse = "|"), "|"),
  vapply(grid, function(v) {
    cells <- vapply(alphas, function(a) {
      r <- cross[cross$V0h == v & cross$alpha == a, ]
      paste(if (is.na(r$SR)) "—" else fmt(r$SR),
            if (is.na(r$DR)) "—" else fmt(r$DR), sep = " | ")
    }, "")
    paste0("| ", format(v), " | ", paste(cells, collapse = " | "), " |")
  }, ""),
  "",
  "Crossover (SR slower than DR from here on, interpolated on log scales):",
  "",
  paste0("| alpha | ", paste(format(alphas), collapse = " | "),
         " | geometric mean |"),
  paste0("|---|", paste(rep("--:", length(alphas) + 1L), collapse = "|"), "|"),
  paste0("| V0 h^alpha | ", paste(fmt(xo), collapse = " | "), " | ",
         fmt(xo_all), " |"),
  "",
  sprintf("`retstable(method = \"auto\")` uses SR where V0 h^alpha < %g and DR elsewhere.",
          used),
  "SR draws m = round(V0 h^alpha) summands (at least one), each accepted",
  "with probability about exp(-V0 h^alpha / m), so its cost grows in",
  "proportion to V0 h^alpha; DR's expected number of trials stays bounded."
)
writeLines(md, file.path(out_dir, "RESULTS.md"))
cat(sprintf("wrote %s and %s (%.0f s)\n", file.path(out_dir, "RESULTS.md"),
            file.path(out_dir, "crossover.png"), elapsed))
