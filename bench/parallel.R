## Speed-up of rnac() in blocks on parallel workers, and the memory it
## takes in the calling session.
##
##   Rscript bench/parallel.R [output directory]      (bench/parallel wraps this)
##
## For a 10-dimensional Gumbel and Frank model (two variables on the root,
## two children of four variables each), it draws n = 1e7 observations
## (VELMORA_BENCH_N sets another n) with the default block size under
## plan(multisession) with 1 worker (a real background worker,
## workers = I(1)) and with 4 workers (VELMORA_BENCH_WORKERS sets others),
## under plan(multicore) with the largest number of workers where forking
## is supported, and for reference under plan(sequential) in this session,
## with blocks and as a single stream (blocksize = n).  The time is the
## elapsed time of the call, the transfer of the results to this session
## included; starting the workers is timed apart.
##
## Memory: before each call the peak resident size of this process is
## reset (writing 5 to /proc/self/clear_refs, Linux) and R's gc() maxima;
## after the call the rise of the peak resident size (VmHWM) over the
## resident size before the call, and the peak of R's vector heap over its
## size before the call, are reported as multiples of the result's size
## (n x d doubles).  The matrices of all runs of a model must agree; each
## run's is compared with the first through its column sums and its first
## and last rows.
##
## Writes PARALLEL.md into the output directory (default: the directory of
## this script).  A full run takes about seven minutes on 4 free cores.

suppressPackageStartupMessages({
  library(velmora)
  library(future)
})

script_dir <- function() {
  f <- sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE))
  if (length(f) == 1L) dirname(normalizePath(f)) else getwd()
}
args <- commandArgs(TRUE)
out_dir <- if (length(args) >= 1L) args[[1L]] else script_dir()
dir.create(out_dir, showWarnings = FALSE, recursive = TRUE)
n <- as.numeric(Sys.getenv("VELMORA_BENCH_N", "1e7"))
workers <- as.integer(strsplit(Sys.getenv("VELMORA_BENCH_WORKERS", "1,4"),
                               ",")[[1L]])

models <- list(
  Gumbel = nacModel("Gumbel", 1.5, 1:2, list(nacModel("Gumbel", 3, 3:6),
                                             nacModel("Gumbel", 4, 7:10))),
  Frank = nacModel("Frank", 2, 1:2, list(nacModel("Frank", 5, 3:6),
                                         nacModel("Frank", 8, 7:10))))

proc_kb <- function(field) {
  x <- grep(paste0("^", field, ":"), readLines("/proc/self/status"),
            value = TRUE)
  as.numeric(sub("^[^0-9]*([0-9]+).*$", "\\1", x))
}
can_reset_peak <- file.exists("/proc/self/clear_refs") &&
  !inherits(try(writeLines("5", "/proc/self/clear_refs"), silent = TRUE),
            "try-error")

## One call of rnac(n, model) under the current plan: elapsed seconds, the
## rise of the process's peak resident size and of R's vector heap, in MB,
## and a fingerprint of the matrix.
measure <- function(model, blocksize = 32768) {
  invisible(gc(reset = TRUE))
  vbase <- gc(reset = TRUE)[2L, 2L]            # Vcells in use, MB
  rss0 <- proc_kb("VmRSS")
  if (can_reset_peak) writeLines("5", "/proc/self/clear_refs")
  set.seed(20261221)
  t <- system.time(U <- rnac(n, model, blocksize = blocksize))[["elapsed"]]
  hwm <- proc_kb("VmHWM")
  vmax <- gc()[2L, 6L]                          # max Vcells used, MB
  fp <- list(colSums(U), U[1L, ], U[nrow(U), ])
  list(seconds = t, result_mb = as.numeric(object.size(U)) / 2^20,
       rss_rise_mb = if (can_reset_peak) (hwm - rss0) / 1024 else NA,
       heap_rise_mb = vmax - vbase, fingerprint = fp)
}

load_before <- if (file.exists("/proc/loadavg")) readLines("/proc/loadavg") else "unknown"
runs <- list()
fingerprints <- list()
for (fam in names(models)) {
  configs <- c(list(list(label = "sequential", strategy = "sequential",
                         w = NA),
                    list(label = "sequential, one stream (blocksize = n)",
                         strategy = "sequential", w = NA, blocksize = n)),
               lapply(workers, function(w)
                 list(label = sprintf("multisession, %d worker%s", w,
                                      if (w == 1L) "" else "s"),
                      strategy = "multisession", w = w)),
               if (supportsMulticore())
                 list(list(label = sprintf("multicore, %d workers",
                                           max(workers)),
                           strategy = "multicore", w = max(workers))))
  for (cf in configs) {
    start <- system.time({
      switch(cf$strategy,
             sequential = plan(sequential),
             multisession = plan(multisession, workers = I(cf$w)),
             multicore = plan(multicore, workers = cf$w))
      ## a small call so that the workers have loaded velmora
      invisible(rnac(2e5, models[[fam]], blocksize = 1e4))
    })[["elapsed"]]
    one_stream <- !is.null(cf$blocksize)
    m <- measure(models[[fam]], if (one_stream) cf$blocksize else 32768)
    plan(sequential)
    if (is.null(fingerprints[[fam]])) fingerprints[[fam]] <- m$fingerprint
    same <- if (one_stream) NA else identical(m$fingerprint, fingerprints[[fam]])
    runs[[length(runs) + 1L]] <- data.frame(
      family = fam, plan = cf$label, workers = cf$w, start_s = start,
      seconds = m$seconds, result_mb = m$result_mb,
      rss_rise = m$rss_rise_mb / m$result_mb,
      heap_rise = m$heap_rise_mb / m$result_mb, same = same)
    cat(sprintf("%-7s %-26s %7.1f s  peak rise %.2fx (RSS) %.2fx (heap)  same: %s\n",
                fam, cf$label, m$seconds, m$rss_rise_mb / m$result_mb,
                m$heap_rise_mb / m$result_mb, same))
    rm(m)
  }
}
res <- do.call(rbind, runs)

## speed-up of each parallel run over the 1-worker multisession one
one <- res$seconds[res$workers %in% 1L]
names(one) <- res$family[res$workers %in% 1L]
res$speedup <- ifelse(is.na(res$workers), NA,
                      one[res$family] / res$seconds)

cpu <- grep("^model name", readLines("/proc/cpuinfo"), value = TRUE)
cpu <- if (length(cpu)) sub("^model name\\s*:\\s*", "", cpu[1L]) else "unknown"
fmt <- function(x, d) ifelse(is.na(x), "", formatC(x, format = "f", digits = d))
lines <- c(
  "# Parallel rnac(): speed-up and memory of the calling session",
  "",
  sprintf("Written by `bench/parallel` on %s.", format(Sys.Date())),
  "",
  sprintf("Machine: %s, `nproc` = %s, %s.", cpu,
          trimws(system("nproc", intern = TRUE)), R.version.string),
  sprintf("future %s, parallelly %s; velmora %s.",
          packageVersion("future"), packageVersion("parallelly"),
          packageVersion("velmora")),
  sprintf("Load average (/proc/loadavg) before the runs: %s; after: %s.",
          load_before,
          if (file.exists("/proc/loadavg")) readLines("/proc/loadavg") else "unknown"),
  "",
  sprintf(paste("rnac(%s, model) with the default block size (32768 rows,",
                "so %d blocks) for the 10-dimensional models"),
          format(n, scientific = TRUE), as.integer(ceiling(n / 32768))),
  "`nacModel(F, t0, 1:2, list(nacModel(F, t1, 3:6), nacModel(F, t2, 7:10)))`",
  "with (t0, t1, t2) = (1.5, 3, 4) for Gumbel and (2, 5, 8) for Frank.",
  "The time is the elapsed time of one call, the transfer of the results",
  "to the calling session included; `start` is the time to start the",
  "plan's workers and make a first small call, not included.  Memory is",
  "the rise of the calling process's peak resident size (VmHWM) during the",
  "call over its resident size before it, and the rise of R's vector heap",
  "(`gc()` maximum), each as a multiple of the result's size",
  sprintf("(%.0f MB); the result itself counts 1.", res$result_mb[1L]),
  "`same`: the matrix agrees with the sequential one (column sums, first",
  "and last row).",
  "",
  "| family | plan | start (s) | time (s) | speed-up over 1 worker | peak RSS rise / result | R heap rise / result | same |",
  "| --- | --- | ---: | ---: | ---: | ---: | ---: | --- |",
  sprintf("| %s | %s | %s | %s | %s | %s | %s | %s |", res$family, res$plan,
          fmt(res$start_s, 1), fmt(res$seconds, 1), fmt(res$speedup, 2),
          fmt(res$rss_rise, 2), fmt(res$heap_rise, 2),
          ifelse(is.na(res$same), "(other streams)",
                 ifelse(res$same, "yes", "NO"))),
  "",
  "Where the memory goes: the result (1), the groups of blocks collected",
  "but not yet copied into it (at most one per worker, each half a",
  "worker's share of the rows, so at most half the result), and",
  "what R's garbage collector lets lie before it runs, which grows with the",
  "live heap.  Under `sequential` all the drawing happens in this session:",
  "each block's temporaries (several vectors of its rows for every column)",
  "become garbage in a heap that already holds the result, so the",
  "collector's slack is largest there.  The single-stream call",
  "(`blocksize = n`, no blocks) holds every column's temporaries for all n",
  "rows at once.",
  "",
  "Where the time goes on several workers: besides the drawing, this",
  "session receives every group's rows from its worker and copies them into",
  "the result, one group after the other, while a worker whose group is",
  "done waits to be collected; and each group costs one future's round",
  "trip.  The cheaper the variates, the more this weighs: Gumbel's cost",
  "less than Frank's, for the same number of bytes to move.")
writeLines(lines, file.path(out_dir, "PARALLEL.md"))
cat(lines, sep = "\n")
