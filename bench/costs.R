## Fits the cost constants nac_cost of R/sample.R to timings of this code.
##
##   Rscript bench/costs.R            (with velmora installed, e.g. by
##                                     R_LIBS=.lib after tools/install)
##
## frank_method() chooses, for each element of the Frank inner law, the
## method of least expected cost, with costs that are linear in the
## constants of nac_cost:
##
##   sibuya            a native Sibuya(alpha) variate costs
##                     sibuya[1] + sibuya[2] (1 - alpha)
##   frank_joe_trial   a trial of the Joe rejection method, beside its
##                     Sibuya variates (or its stable variate)
##   frank_joe_stable  the stable variate of a Joe trial above 'approx'
##   frank_log_trial   a trial of the logarithmic sum method
##   frank_term_test   the uniform and the test of one termwise trial
##   frank_term_element  the termwise method's fixed cost per element
##
## Each measurement below forces one method on all elements of one call
## (the native routine with rej = -Inf or Inf, frank_term for the termwise
## method), with every element at the same V0, and gives the median time
## per element.  Its expected cost is a known linear combination of the
## constants: with p0 = 1 - e^-theta0, the Joe rejection takes 1 / p0^V0
## trials, the logarithmic sum V0 theta0 / p0 trials and the termwise
## method V0 / p0 trials.  The constants are the least-squares fit of
## those combinations to the times, in relative terms (each measurement
## weighted by the inverse square of its time), so that a cheap case
## counts as much as a dear one.  The table printed shows each
## measurement next to its prediction.
##
## VELMORA_BENCH_TIME sets the seconds spent on each measurement (default
## 0.3); a run takes about two minutes.

suppressPackageStartupMessages({
  library(bench)
  library(velmora)
})

min_time <- as.numeric(Sys.getenv("VELMORA_BENCH_TIME", "0.3"))
target_call <- 0.02           # seconds per call when choosing n
frank_term <- get("frank_term", envir = asNamespace("velmora"))
set.seed(20261221)

## Median seconds per call of expr, and the spread (quartiles) of the
## iterations, as seconds.
measure <- function(expr) {
  m <- bench::mark(exprs = list(expr), env = environment(), min_time = min_time,
                   min_iterations = 5, max_iterations = 1e4, check = FALSE,
                   filter_gc = TRUE, time_unit = "s")
  tt <- as.numeric(m$time[[1L]])
  c(median = as.numeric(m$median), q1 = quantile(tt, 0.25, names = FALSE),
    q3 = quantile(tt, 0.75, names = FALSE))
}

## A case: a label, the call for n elements, the expected counts of each
## constant per element (in the order of 'const') and a pilot cost guess
## (ns per element) for choosing n.
const <- c("sibuya1", "sibuya2", "frank_joe_trial", "frank_joe_stable",
           "frank_log_trial", "frank_term_test", "frank_term_element")
cases <- list()
add <- function(kind, label, make, counts, guess) {
  x <- setNames(numeric(length(const)), const)
  x[names(counts)] <- counts
  cases[[length(cases) + 1L]] <<- list(kind = kind, label = label,
                                       make = make, x = x, guess = guess)
}
sib_guess <- function(a) 10 + 200 * (1 - a)

## native Sibuya variates
for (a in c(0.02, 0.05, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 0.95,
            0.99)) local({
  a <- a
  add("sibuya", sprintf("alpha = %g", a),
      function(n) bquote(.Call("rSibuya_vec_c", .(as.integer(n)), .(a),
                               PACKAGE = "velmora")),
      c(sibuya1 = 1, sibuya2 = 1 - a), sib_guess(a))
})

th0s <- c(0.5, 2, 6, 12)
alphas <- c(0.2, 0.5, 0.8)
for (th0 in th0s) for (a in alphas) {
  th1 <- th0 / a
  p0 <- -expm1(-th0)
  ## Joe rejection with Sibuya sums: trials N = p0^-V0
  for (v in c(1, 3, 10, 30, 100, 300, 1000)) {
    N <- exp(-v * log(p0))
    if (N > 20) next
    local({
      v <- v; th0 <- th0; th1 <- th1
      add("joe", sprintf("theta0 = %g, theta1 = %.4g, V0 = %g", th0, th1, v),
          function(n) bquote(.Call("rF01Frank_vec_c", rep(.(v), .(n)), .(th0),
                                   .(th1), -Inf, 10000L, PACKAGE = "velmora")),
          c(sibuya1 = N * v, sibuya2 = N * v * (1 - a), frank_joe_trial = N),
          N * (30 + v * sib_guess(a)))
    })
  }
  ## Joe rejection with stable proposals (approx = 0)
  for (v in c(10, 100, 1000, 10000)) {
    N <- exp(-v * log(p0))
    if (N > 20) next
    local({
      v <- v; th0 <- th0; th1 <- th1
      add("stable", sprintf("theta0 = %g, theta1 = %.4g, V0 = %g", th0, th1, v),
          function(n) bquote(.Call("rF01Frank_vec_c", rep(.(v), .(n)), .(th0),
                                   .(th1), -Inf, 0L, PACKAGE = "velmora")),
          c(frank_joe_trial = N, frank_joe_stable = N), N * 300)
    })
  }
  ## logarithmic sum: V0 theta0 / p0 trials
  for (v in c(1, 10, 100)) local({
    v <- v; th0 <- th0; th1 <- th1
    k <- v * th0 / p0
    add("log", sprintf("theta0 = %g, theta1 = %.4g, V0 = %g", th0, th1, v),
        function(n) bquote(.Call("rF01Frank_vec_c", rep(.(v), .(n)), .(th0),
                                 .(th1), Inf, 10000L, PACKAGE = "velmora")),
        c(frank_log_trial = k), k * 200)
  })
  ## termwise rejection: V0 / p0 trials
  for (v in c(1, 10, 100)) local({
    v <- v; th0 <- th0; th1 <- th1
    k <- v / p0
    add("term", sprintf("theta0 = %g, theta1 = %.4g, V0 = %g", th0, th1, v),
        function(n) bquote(frank_term(rep(.(v), .(n)), .(th0), .(th1))),
        c(sibuya1 = k, sibuya2 = k * (1 - a), frank_term_test = k,
          frank_term_element = 1),
        k * (30 + sib_guess(a)))
  })
}

cat(sprintf("nac_cost fit: %d measurements, %g s each\n", length(cases),
            min_time))
rows <- vector("list", length(cases))
for (i in seq_along(cases)) {
  cs <- cases[[i]]
  n <- as.integer(max(20, min(2e5, signif(target_call / (cs$guess * 1e-9), 2))))
  r <- measure(cs$make(n))
  rows[[i]] <- data.frame(kind = cs$kind, case = cs$label, n = n,
                          ns = r[["median"]] / n * 1e9,
                          q1 = r[["q1"]] / n * 1e9, q3 = r[["q3"]] / n * 1e9)
  cat(sprintf("  %-7s %-40s n = %6d  %10.1f ns  (quartiles %.1f, %.1f)\n",
              cs$kind, cs$label, n, rows[[i]]$ns, rows[[i]]$q1, rows[[i]]$q3))
}
tab <- do.call(rbind, rows)
X <- do.call(rbind, lapply(cases, `[[`, "x"))

## relative least squares: minimise sum(((X b - y) / y)^2)
y <- tab$ns
fit <- lm.wfit(X, y, w = 1 / y^2)
b <- setNames(fit$coefficients, const)
tab$pred <- as.vector(X %*% b)
tab$ratio <- tab$pred / tab$ns

cat("\nfitted constants (ns):\n")
print(signif(b, 4))
cat("\npredicted against measured, ns per element:\n")
for (k in unique(tab$kind)) {
  d <- tab[tab$kind == k, ]
  cat(sprintf("  %s: predicted/measured from %.2f to %.2f (median %.2f, rms log %.3f)\n",
              k, min(d$ratio), max(d$ratio), median(d$ratio),
              sqrt(mean(log(d$ratio)^2))))
}
cat("\n")
print(data.frame(kind = tab$kind, case = tab$case,
                 measured = signif(tab$ns, 4), predicted = signif(tab$pred, 4),
                 ratio = round(tab$ratio, 2)), row.names = FALSE)
cat(sprintf("\nrms of log(predicted / measured) over all %d: %.3f\n",
            nrow(tab), sqrt(mean(log(tab$ratio)^2))))
if (any(b < 0))
  cat("note: some constants are negative; the form does not fit these times\n")

r0 <- function(x) signif(x, 2)
cat("\nnac_cost <- list(sibuya = c(", r0(b[["sibuya1"]]), ", ",
    r0(b[["sibuya2"]]), "), frank_joe_trial = ", r0(b[["frank_joe_trial"]]),
    ",\n                 frank_joe_stable = ", r0(b[["frank_joe_stable"]]),
    ", frank_log_trial = ", r0(b[["frank_log_trial"]]),
    ",\n                 frank_term_test = ", r0(b[["frank_term_test"]]),
    ", frank_term_element = ", r0(b[["frank_term_element"]]),
    ")\n", sep = "")
