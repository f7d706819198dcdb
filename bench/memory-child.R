## One case of bench/memory.R: prints the peak of the call in bytes and
## the estimate the package makes of it.
suppressPackageStartupMessages(library(velmora))
a <- commandArgs(TRUE)
what <- a[1]
n <- as.numeric(a[2])
d <- as.integer(a[3])
ns <- asNamespace("velmora")
m <- if (d == 3) nacModel("Gumbel", 1.5, 1, nacModel("Gumbel", 3, 2:3)) else
  nacModel("Gumbel", 1.5, 1:2, list(nacModel("Gumbel", 3, 3:6), nacModel("Gumbel", 4, 7:10)))
status <- function(pid, key) {
  line <- grep(paste0("^", key, ":"), readLines(sprintf("/proc/%d/status", pid)), value = TRUE)
  1024 * as.numeric(sub(".*:[[:space:]]*([0-9]+) kB", "\\1", line))
}
set.seed(1)
U <- if (what %in% c("dnac", "pnac", "pnac_upper", "ros", "ros_inv", "fit", "gof")) rnac(n, m)
fit <- if (what == "gof") fitNAC(U, "Gumbel")
pids <- integer(0)
if (what == "multisession") {
  future::plan("multisession", workers = 2)
  pids <- unique(unlist(future.apply::future_lapply(1:4, function(i) Sys.getpid())))
  for (p in pids) writeLines("5", sprintf("/proc/%d/clear_refs", p))
}
base <- vapply(pids, status, 0, "VmRSS")
invisible(gc())
writeLines("5", "/proc/self/clear_refs")
before <- status(Sys.getpid(), "VmRSS")
r <- switch(what,
  stream = rnac(n, m, blocksize = n),
  blocks = rnac(n, m),
  multisession = rnac(n, m),
  given = rnac(n, m, given = c("2" = 0.5)),
  dnac = dnac(U, m),
  pnac = pnac(U, m),
  pnac_upper = pnac(U, m, lower.tail = FALSE),
  ros = rosenblatt(U, m),
  ros_inv = rosenblatt(U, m, inverse = TRUE),
  fit = fitNAC(U, "Gumbel"),
  gof = gofNAC(U, fit, if (d == 3) "rosenblatt" else "cvm", B = 1))
peak <- status(Sys.getpid(), "VmHWM") - before +
  sum(vapply(pids, status, 0, "VmHWM") - base)
estimate <- switch(what,
  stream = ns$nac_peak_rnac(n, d, n),
  blocks = ns$nac_peak_rnac(n, d, 32768),
  multisession = ns$nac_peak_rnac(n, d, 32768, 2L),
  given = ns$nac_peak_rnac(n, d, given = TRUE),
  dnac = ns$nac_peak_points(n, d),
  pnac = , pnac_upper = ns$nac_peak_points(n, d, temps = 6),
  ros = , ros_inv = ns$nac_peak_points(n, d, d),
  fit = ns$nac_peak_fit(n, d),
  gof = 16 * n * d + ns$nac_peak_fit(n, d))
cat(peak, estimate, "\n")
