## Times rnac() at the points of the nested grid with the velmora found in
## R_LIBS; a helper of bench/speed.R, which runs it in alternation with
## two builds (this tree and a base revision) so that both are measured
## side by side in one run.
##
##   Rscript bench/speed-grid.R points.rds out.rds
##
## points.rds: a data frame with family, theta0, theta1, n and seed; out.rds
## receives the median seconds of three runs of rnac(n, model,
## blocksize = n) per point, each after set.seed(seed), following one
## untimed warm-up run of each point.

suppressPackageStartupMessages(library(velmora))
args <- commandArgs(TRUE)
pts <- readRDS(args[[1L]])
RNGkind("Mersenne-Twister", "Inversion", "Rejection")
model10 <- function(family, th0, th1)
  nacModel(family, th0, 1:2, list(nacModel(family, th1, 3:6),
                                  nacModel(family, th1, 7:10)))
secs <- numeric(nrow(pts))
for (i in seq_len(nrow(pts))) {
  p <- pts[i, ]
  m <- model10(p$family, p$theta0, p$theta1)
  set.seed(p$seed)
  invisible(rnac(min(p$n, 1000L), m, blocksize = p$n))
  secs[i] <- median(vapply(1:3, function(r) {
    set.seed(p$seed)
    t0 <- bench::hires_time()
    invisible(rnac(p$n, m, blocksize = p$n))
    as.numeric(bench::hires_time() - t0)
  }, 0))
}
saveRDS(list(secs = secs, version = format(packageVersion("velmora")),
             path = find.package("velmora")), args[[2L]])
