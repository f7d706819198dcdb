## Speed of sampling and of the distribution function near the floor of
## the construction, each figure against its comparator measured side by
## side in the same run.
##
##   Rscript bench/speed.R [output directory]        (bench/speed wraps this)
##
## Writes SPEED.md into the output directory (default: this script's
## directory) with
##   1. plain 10-dimensional models of every family, n = 1e6: rnac() on
##      its default path (blocks of 32768 rows on L'Ecuyer-CMRG streams),
##      on one stream, and on one L'Ecuyer-CMRG stream, against rexp(n d)
##      under each generator;
##   2. the block path against one stream at equal n, with the part of the
##      ratio that the L'Ecuyer-CMRG uniforms take, and a bench-local copy
##      of the earlier block path (a matrix per block and per group, each
##      copied on) for comparison;
##   3. pnac() at d = 2 against the closed-form Clayton CDF written in R,
##      on the same points;
##   4. bivariate Clayton samples against the conditional inversion
##      written in R;
##   5. the tree overhead: rnac() on one stream over the V draws and the
##      exponentials it makes, each timed alone, for the 10-dimensional
##      nested model of bench/NESTED.md, and the floor that the
##      generator's evaluation sets;
##   6. the costs of the two samplers of the plain Clayton copula
##      (the construction and conditional inversion) over d, against the
##      constants that rnac() chooses by;
##   7. where VELMORA_BENCH_BASE_LIB names a library with another build of
##      velmora (bench/speed installs the revision VELMORA_BENCH_BASE
##      there), the points of the nested grid of bench/NESTED.md with both
##      builds, in alternating processes (bench/speed-grid.R).
## Every comparison alternates its runs (A, B, A, B, ...) and reports
## medians.  VELMORA_BENCH_QUICK=1 takes n = 2e5 and fewer runs (about a
## minute); the full run takes about 10 minutes, 20 with section 7.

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
quick <- nzchar(Sys.getenv("VELMORA_BENCH_QUICK"))
base_lib <- Sys.getenv("VELMORA_BENCH_BASE_LIB")
base_rev <- Sys.getenv("VELMORA_BENCH_BASE", "")
started <- Sys.time()
ns <- asNamespace("velmora")

N <- if (quick) 2e5 else 1e6
reps <- if (quick) 5L else 9L
fams <- c("AMH", "Clayton", "Frank", "Gumbel", "Joe")
fmt <- function(x, d = 3)
  ifelse(is.na(x), "—",
         trimws(formatC(signif(x, d), format = "fg", digits = d, big.mark = "")))
say <- function(...) cat(sprintf(...), "\n", sep = "")
now <- function() as.numeric(bench::hires_time())
mt <- function() RNGkind("Mersenne-Twister", "Inversion", "Rejection")
le <- function() RNGkind("L'Ecuyer-CMRG", "Inversion", "Rejection")

## The seconds of each of the functions in 'fs' (a named list), run in
## alternation 'reps' times after one warm-up round; each run starts from
## set.seed(seed) under the generator kind that the function sets itself.
## Returns a matrix, one column per function, one row per round.
alternate <- function(fs, reps, seed = 1) {
  for (f in fs) f()
  out <- matrix(NA_real_, reps, length(fs), dimnames = list(NULL, names(fs)))
  for (r in seq_len(reps)) for (k in seq_along(fs)) {
    gc(FALSE)
    t0 <- now()
    fs[[k]]()
    out[r, k] <- now() - t0
  }
  out
}
med <- function(m) apply(m, 2L, median)

## seeds set inside the timed functions: set.seed() costs microseconds
on_mt <- function(expr) {
  expr <- substitute(expr)
  env <- parent.frame()
  function() { mt(); set.seed(1); eval(expr, env) }
}
on_le <- function(expr) {
  expr <- substitute(expr)
  env <- parent.frame()
  function() { le(); set.seed(1); eval(expr, env) }
}

flat_tau <- function(f) if (f == "AMH") 0.2 else 0.5

## The earlier block path, kept here for comparison: each block drawn into
## its own matrix, copied into its group's matrix, and the group copied
## into the result (in this session, as without the future package).
blocks_copying <- function(n, model, blocksize = 32768L) {
  d <- length(ns$nac_vars(model))
  U <- matrix(0, n, d)
  seed <- ns$nac_block_seed()
  genv <- globalenv()
  caller <- get(".Random.seed", envir = genv)
  on.exit(assign(".Random.seed", caller, envir = genv))
  nb <- ceiling(n / blocksize)
  sizes <- rep(blocksize, nb)
  sizes[nb] <- n - (nb - 1) * blocksize
  ng <- min(nb, 2L)
  first <- floor((seq_len(ng) - 1) * nb / ng) + 1
  last <- c(first[-1L] - 1, nb)
  row <- 0
  b <- 1
  for (g in seq_len(ng)) {
    G <- matrix(0, sum(sizes[first[g]:last[g]]), d)
    gr <- 0
    for (k in first[g]:last[g]) {
      if (k > 1) seed <- parallel::nextRNGStream(seed)
      assign(".Random.seed", seed, envir = genv)
      G[gr + seq_len(sizes[k]), ] <- ns$rnac_stream(sizes[k], model, 10000)
      gr <- gr + sizes[k]
    }
    U[row + seq_len(nrow(G)), ] <- G
    row <- row + nrow(G)
  }
  U
}

## ------------------------------------------------------------------
## 1. and 2. plain 10-dimensional models

d <- 10L
flat <- do.call(rbind, lapply(fams, function(f) {
  th <- tau2theta(f, flat_tau(f))
  m <- nacModel(f, th, 1:d)
  x <- med(alternate(list(
    rexp = on_mt(rexp(N * d)),
    default = on_mt(rnac(N, m)),
    stream = on_mt(rnac(N, m, blocksize = N)),
    rexp_le = on_le(rexp(N * d)),
    stream_le = on_le(rnac(N, m, blocksize = N)),
    copying = on_mt(blocks_copying(N, m))), reps))
  mt()
  say("%-7s default %.2f, stream %.2f, default / stream %.3f, default / LE stream %.3f x",
      f, x[["default"]] / x[["rexp"]], x[["stream"]] / x[["rexp"]],
      x[["default"]] / x[["stream"]], x[["default"]] / x[["stream_le"]])
  data.frame(family = f, theta = th, t(x))
}))

## ------------------------------------------------------------------
## 3. pnac() at d = 2 against the closed-form Clayton CDF

clayton_cdf <- function(u, th) (u[, 1]^-th + u[, 2]^-th - 1)^(-1 / th)
mt(); set.seed(2)
u2 <- matrix(runif(2 * N), N)
cdf <- do.call(rbind, lapply(c(0.2, 0.5, 0.9), function(tt) {
  th <- tau2theta("Clayton", tt)
  m <- nacModel("Clayton", th, 1:2)
  others <- lapply(setNames(nm = setdiff(fams, "Clayton")), function(f) {
    mf <- nacModel(f, tau2theta(f, if (f == "AMH") tt / 3 else tt), 1:2)
    function() pnac(u2, mf)
  })
  x <- med(alternate(c(list(closed = function() clayton_cdf(u2, th),
                            pnac = function() pnac(u2, m)), others), reps))
  err <- max(abs(pnac(u2, m) / clayton_cdf(u2, th) - 1))
  say("pnac Clayton tau %.1f: %.2f x closed form (largest relative difference %.2g)",
      tt, x[["pnac"]] / x[["closed"]], err)
  data.frame(tau = tt, theta = th, t(x), err = err)
}))

## ------------------------------------------------------------------
## 4. bivariate Clayton samples against conditional inversion in R

biv <- do.call(rbind, lapply(c(0.2, 0.5, 0.9), function(tt) {
  th <- tau2theta("Clayton", tt)
  m <- nacModel("Clayton", th, 1:2)
  by_hand <- function() {
    u <- runif(N)
    w <- runif(N)
    v <- ((w^(-th / (1 + th)) - 1) * u^(-th) + 1)^(-1 / th)
  }
  by_hand_matrix <- function() {
    u <- runif(N)
    w <- runif(N)
    cbind(u, ((w^(-th / (1 + th)) - 1) * u^(-th) + 1)^(-1 / th))
  }
  x <- med(alternate(list(hand = on_mt(by_hand()),
                          hand_matrix = on_mt(by_hand_matrix()),
                          rnac = on_mt(rnac(N, m, blocksize = N)),
                          default = on_mt(rnac(N, m))), reps))
  say("bivariate Clayton tau %.1f: %.2f x by hand (%.2f x with cbind)",
      tt, x[["rnac"]] / x[["hand"]], x[["rnac"]] / x[["hand_matrix"]])
  data.frame(tau = tt, theta = th, t(x))
}))

## ------------------------------------------------------------------
## 5. tree overhead

ovh_theta <- list(AMH = c(0.3, 0.6, 0.8), Clayton = c(1, 3, 5),
                  Frank = c(3, 6, 9), Gumbel = c(1.5, 2.5, 4),
                  Joe = c(1.5, 2.5, 4))
model10 <- function(family, th0, th1, th2 = th1)
  nacModel(family, th0, 1:2, list(nacModel(family, th1, 3:6),
                                  nacModel(family, th2, 7:10)))
ovh <- do.call(rbind, lapply(fams, function(f) {
  th <- ovh_theta[[f]]
  fam <- ns$nac_family_get(f)
  m <- model10(f, th[1], th[2], th[3])
  mt(); set.seed(1)
  V0 <- ns$nac_rV0(fam, N, th[1])
  V1 <- ns$nac_rV01(fam, V0, th[1], th[2], 10000)
  V2 <- ns$nac_rV01(fam, V0, th[1], th[3], 10000)
  node <- c(1, 1, 2, 2, 2, 2, 3, 3, 3, 3)
  x <- med(alternate(list(
    rnac = on_mt(rnac(N, m, blocksize = N)),
    V0 = on_mt(ns$nac_rV0(fam, N, th[1])),
    V1 = on_mt(ns$nac_rV01(fam, V0, th[1], th[2], 10000)),
    V2 = on_mt(ns$nac_rV01(fam, V0, th[1], th[3], 10000)),
    exps = on_mt(for (j in 1:10) rexp(N)),
    gen = on_mt({
      P <- list(fam$Uprep(V0), fam$Uprep(V1), fam$Uprep(V2))
      for (j in 1:10) fam$rU(P[[node[j]]], th[node[j]], FALSE)
    }),
    matrix = function() matrix(0, N, 10L)), reps))
  draws <- x[["V0"]] + x[["V1"]] + x[["V2"]] + x[["exps"]]
  ## the generator kernels draw their exponentials: psi is what they take
  ## beyond them
  x[["psi"]] <- x[["gen"]] - x[["exps"]]
  say("%-7s rnac / draws %.3f; floor (draws + psi) / draws %.3f",
      f, x[["rnac"]] / draws, (draws + x[["psi"]]) / draws)
  data.frame(family = f, theta = paste(th, collapse = ", "), t(x),
             draws = draws)
}))

## ------------------------------------------------------------------
## 6. the plain Clayton copula: construction against conditional inversion

cl_fam <- ns$nac_family_get("Clayton")
cl_mo <- function(n, dd, th) {
  U <- matrix(0, n, dd)
  P <- cl_fam$Uprep(ns$nac_rV0(cl_fam, n, th))
  for (j in seq_len(dd)) U[, j] <- cl_fam$rU(P, th, FALSE)
  U
}
cl_ci <- function(n, dd, th) {
  U <- matrix(0, n, dd)
  ns$clayton_rcond(n, seq_len(dd), th, function(j, x) U[, j] <<- x)
  U
}
nc <- N / 5
cost <- do.call(rbind, lapply(c(0.5, 2, 8), function(th)
  do.call(rbind, lapply(c(2L, 4L, 7L, 10L), function(dd) {
    x <- med(alternate(list(mo = on_mt(cl_mo(nc, dd, th)),
                            ci = on_mt(cl_ci(nc, dd, th))), reps))
    data.frame(theta = th, d = dd, mo = x[["mo"]] / nc * 1e9,
               ci = x[["ci"]] / nc * 1e9)
  }))))
fit_mo <- coef(lm(mo ~ d, cost))
fit_ci <- coef(lm(ci ~ d, cost))
cc <- ns$clayton_cost
say("Clayton costs: construction %.0f + %.0f d ns, inversion %.0f + %.0f d ns",
    fit_mo[1], fit_mo[2], fit_ci[1], fit_ci[2])

## ------------------------------------------------------------------
## 7. the nested grid against a base build

grid <- NULL
if (nzchar(base_lib)) {
  tau_grid <- list(AMH = list(c(0.05, 0.1, 0.2, 0.3), c(0.15, 0.2, 0.3),
                              c(0.25, 0.3, 0.33)))
  for (f in setdiff(fams, "AMH"))
    tau_grid[[f]] <- list(c(0.2, 0.3, 0.7, 0.9), c(0.45, 0.55, 0.7, 0.9),
                          c(0.7, 0.8, 0.9))
  pts <- do.call(rbind, lapply(fams, function(f)
    do.call(rbind, lapply(tau_grid[[f]], function(tt)
      data.frame(family = f, tau0 = tt[1L], tau1 = tt[-1L],
                 theta0 = tau2theta(f, tt[1L]),
                 theta1 = tau2theta(f, tt[-1L]))))))
  ## n such that a run takes about 0.3 s (0.1 s quick), from a pilot run
  target <- if (quick) 0.1 else 0.3
  pts$n <- vapply(seq_len(nrow(pts)), function(i) {
    m <- model10(pts$family[i], pts$theta0[i], pts$theta1[i])
    mt(); set.seed(1)
    t0 <- now(); rnac(200, m, blocksize = 200); pe <- (now() - t0) / 200
    as.integer(max(200, min(2e5, signif(target / pe, 2))))
  }, 0L)
  pts$seed <- seq_len(nrow(pts))
  libs <- c(base = base_lib, new = find.package("velmora"))
  libs[["new"]] <- dirname(libs[["new"]])
  grid_reps <- if (quick) 3L else 5L
  ## the medians over 'reps' alternating pairs of processes of the points
  ## in 'pts', one column per build
  time_grid <- function(pts, reps) {
    pfile <- tempfile(fileext = ".rds")
    saveRDS(pts, pfile)
    tt <- array(NA_real_, c(nrow(pts), 2L, reps))
    for (r in seq_len(reps)) for (k in 1:2) {
      ofile <- tempfile(fileext = ".rds")
      st <- system2("Rscript", c(file.path(script_dir(), "speed-grid.R"), pfile, ofile),
                    env = paste0("R_LIBS=", libs[[k]]))
      if (st != 0) stop("bench/speed-grid.R failed with ", names(libs)[k])
      res <- readRDS(ofile)
      tt[, k, r] <- res$secs
      if (r == 1L) say("grid with %s: velmora %s from %s", names(libs)[k],
                       res$version, res$path)
    }
    apply(tt, 1:2, median)
  }
  grid <- pts
  tg <- time_grid(pts, grid_reps)
  grid$base <- tg[, 1L]
  grid$new <- tg[, 2L]
  grid$ratio <- grid$new / grid$base
  say("grid: new / base between %.2f and %.2f, median %.2f",
      min(grid$ratio), max(grid$ratio), median(grid$ratio))
  ## the points above 1.1 are timed again with three times the processes,
  ## to tell a slower build from the machine's noise
  grid$again <- NA_real_
  slow <- which(grid$ratio > 1.1)
  if (length(slow)) {
    ta <- time_grid(pts[slow, , drop = FALSE], 3L * grid_reps)
    grid$again[slow] <- ta[, 2L] / ta[, 1L]
    say("timed again: %s", paste(fmt(grid$again[slow]), collapse = ", "))
  }
}

## ------------------------------------------------------------------
## report

si <- Sys.info()
cpu <- tryCatch({
  l <- grep("^model name", readLines("/proc/cpuinfo"), value = TRUE)
  if (length(l)) sub("^model name\\s*:\\s*", "", l[1]) else "unknown"
}, error = function(e) "unknown")
elapsed <- as.numeric(difftime(Sys.time(), started, units = "secs"))
load <- tryCatch(readLines("/proc/loadavg"), error = function(e) "unknown")
goal <- function(ok) if (all(ok)) "met" else "not met"

fl <- within(flat, {
  r_default <- default / rexp
  r_stream <- stream / rexp
  r_default_le <- default / rexp_le
  r_stream_le <- stream_le / rexp_le
  b_stream <- default / stream
  b_stream_le <- default / stream_le
  b_copying <- copying / stream
  le_share <- (stream_le - stream) / stream
})

md <- c(
  "# velmora: speed near the floor of the construction",
  "",
  sprintf("Written by `bench/speed` on %s: %s, %s, %s, velmora %s, bench %s; %.0f s%s; load average at the end %s.",
          format(Sys.time(), "%Y-%m-%d %H:%M UTC", tz = "UTC"), cpu,
          si[["sysname"]], R.version.string,
          format(packageVersion("velmora")), format(packageVersion("bench")),
          elapsed, if (quick) " (quick mode)" else "", load),
  "",
  sprintf("Method: every comparison runs its candidates in alternation (A, B, C, A, B, C, ...), %d rounds after one warm-up round, each run after `set.seed(1)` under the generator it names, and reports the medians; n = %g rows unless said otherwise. The machine is shared with other jobs, so single figures move by 10–30 %%; the ratios of one table come from the same rounds.", reps, N),
  "",
  "## 1. Plain 10-dimensional models",
  "",
  "Kendall's tau 0.5 (AMH 0.2). `default`: `rnac(n, model)`, blocks of",
  "32768 rows on L'Ecuyer-CMRG streams; `stream`: one Mersenne-Twister",
  "stream (`blocksize = n`); `LE stream`: one L'Ecuyer-CMRG stream. Each",
  "as a multiple of `rexp(n * 10)` under Mersenne-Twister, and, in the",
  "last two columns, of `rexp(n * 10)` under L'Ecuyer-CMRG (like with like).",
  "",
  "| family | theta | rexp (s) | default | stream | rexp, L'Ecuyer / MT | default / rexp (L'Ecuyer) | LE stream / rexp (L'Ecuyer) |",
  "|---|--:|--:|--:|--:|--:|--:|--:|",
  sprintf("| %s | %s | %s | %s | %s | %s | %s | %s |", fl$family, fmt(fl$theta, 4),
          fmt(fl$rexp), fmt(fl$r_default), fmt(fl$r_stream),
          fmt(fl$rexp_le / fl$rexp), fmt(fl$r_default_le), fmt(fl$r_stream_le)),
  "",
  sprintf("Goal: default at most 2.5 x `rexp(n d)`: %s (%s of 5 families).",
          goal(fl$r_default <= 2.5), sum(fl$r_default <= 2.5)),
  "",
  "## 2. The block path against one stream",
  "",
  "The same runs as in section 1. `copying`: a bench-local copy of the",
  "earlier block path (each block drawn into a matrix of its own, copied",
  "into its group's matrix, the group copied into the result), in this",
  "session. L'Ecuyer share: (LE stream - stream) / stream, the part of the",
  "block path's ratio that its generator's uniforms take.",
  "",
  "| family | default / stream | default / LE stream | copying / stream | L'Ecuyer share |",
  "|---|--:|--:|--:|--:|",
  sprintf("| %s | %s | %s | %s | %s |", fl$family, fmt(fl$b_stream),
          fmt(fl$b_stream_le), fmt(fl$b_copying), fmt(fl$le_share)),
  "",
  sprintf("Goal: the block path at most 1.15 x one stream: against the Mersenne-Twister stream %s, against the L'Ecuyer-CMRG stream (like with like) %s.",
          goal(fl$b_stream <= 1.15), goal(fl$b_stream_le <= 1.15)),
  "",
  "## 3. pnac() at d = 2",
  "",
  "`pnac(u, model)` for the bivariate Clayton model against",
  "`(u[, 1]^-theta + u[, 2]^-theta - 1)^(-1/theta)` on the same n points",
  "(uniform), and `pnac()` of the other families at the same tau (AMH tau / 3)",
  "against the same closed form; largest relative difference of the",
  "Clayton values.",
  "",
  "| tau | theta | closed form (s) | pnac / closed | AMH | Frank | Gumbel | Joe | largest difference |",
  "|--:|--:|--:|--:|--:|--:|--:|--:|--:|",
  sprintf("| %s | %s | %s | %s | %s | %s | %s | %s | %s |", cdf$tau, fmt(cdf$theta, 4),
          fmt(cdf$closed), fmt(cdf$pnac / cdf$closed), fmt(cdf$AMH / cdf$closed),
          fmt(cdf$Frank / cdf$closed), fmt(cdf$Gumbel / cdf$closed),
          fmt(cdf$Joe / cdf$closed), format(signif(cdf$err, 2))),
  "",
  sprintf("Goal: Clayton at most 2 x the closed form: %s.", goal(cdf$pnac / cdf$closed <= 2)),
  "",
  "## 4. Bivariate Clayton samples",
  "",
  "`rnac(n, model, blocksize = n)` against the conditional inversion",
  "written in R, `u <- runif(n); w <- runif(n);",
  "v <- ((w^(-th/(1+th)) - 1) * u^(-th) + 1)^(-1/th)`, and the same with",
  "`cbind(u, v)` (the n x 2 matrix that rnac() returns); `default`: rnac()",
  "in blocks.",
  "",
  "| tau | theta | by hand (s) | rnac / by hand | rnac / by hand with cbind | default / by hand |",
  "|--:|--:|--:|--:|--:|--:|",
  sprintf("| %s | %s | %s | %s | %s | %s |", biv$tau, fmt(biv$theta, 4), fmt(biv$hand),
          fmt(biv$rnac / biv$hand), fmt(biv$rnac / biv$hand_matrix),
          fmt(biv$default / biv$hand)),
  "",
  sprintf("Goal: at most 1.5 x by hand: %s.", goal(biv$rnac / biv$hand <= 1.5)),
  "",
  "## 5. Tree overhead",
  "",
  "The 10-dimensional model of bench/NESTED.md (two root variables, two",
  "children of four) with the thetas given. draws: the three V's by the",
  "internal functions rnac() calls and ten `rexp(n)`, each timed alone;",
  "psi: the ten columns by the generator kernels (`Uprep()` and `rU()`,",
  "which draw the exponentials too) on stored V, less the ten `rexp(n)`;",
  "matrix: `matrix(0, n, 10)`, the result's allocation.",
  "floor: (draws + psi) / draws, what rnac() would take with nothing but",
  "its draws and the generator's evaluations; with the result: (draws +",
  "psi + matrix) / draws.",
  "",
  "| family | thetas | rnac (s) | draws (s) | psi (s) | matrix (s) | rnac / draws | floor | floor with the result |",
  "|---|---|--:|--:|--:|--:|--:|--:|--:|",
  sprintf("| %s | %s | %s | %s | %s | %s | %s | %s | %s |", ovh$family, ovh$theta,
          fmt(ovh$rnac), fmt(ovh$draws), fmt(ovh$psi), fmt(ovh$matrix, 2),
          fmt(ovh$rnac / ovh$draws), fmt((ovh$draws + ovh$psi) / ovh$draws),
          fmt((ovh$draws + ovh$psi + ovh$matrix) / ovh$draws)),
  "",
  sprintf("Goal: rnac / draws at most 1.15 in every family: %s (%s of 5).",
          goal(ovh$rnac / ovh$draws <= 1.15), sum(ovh$rnac / ovh$draws <= 1.15)),
  "",
  "## 6. The plain Clayton copula: construction or conditional inversion",
  "",
  sprintf("ns per row at n = %g of the construction (Gamma V, then an exponential and the generator per variable) and of conditional inversion (`clayton_rcond()`), each into an n x d matrix; least-squares lines over the table, and the constants `clayton_cost` that rnac() compares (construction %s + %s d, inversion %s + %s (d - 1)).",
          nc, cc$mo_V, cc$mo_column, cc$ci_first, cc$ci_column),
  "",
  "| theta | d | construction | inversion | inversion / construction |",
  "|--:|--:|--:|--:|--:|",
  sprintf("| %s | %d | %s | %s | %s |", cost$theta, cost$d, fmt(cost$mo), fmt(cost$ci),
          fmt(cost$ci / cost$mo)),
  "",
  sprintf("Fitted: construction %s + %s d ns, inversion %s + %s d ns.",
          fmt(fit_mo[1]), fmt(fit_mo[2]), fmt(fit_ci[1]), fmt(fit_ci[2])),
  "")
if (!is.null(grid)) {
  md <- c(md,
    "## 7. The nested grid against the base build",
    "",
    sprintf("The auto choice at the points of bench/NESTED.md's grid, `rnac(n, model, blocksize = n)` with the base build%s and with this tree, each in its own process (bench/speed-grid.R, three runs of each point per process), the processes alternating, %d processes each; seconds are medians over the processes of the per-process medians.",
            if (nzchar(base_rev)) sprintf(" (revision %s)", base_rev) else "", grid_reps),
    "",
    "The points above 1.1 are timed again with three times as many processes",
    "(`again`).",
    "",
    "| family | tau0 / tau1 | n | base (s) | new (s) | new / base | again |",
    "|---|---|--:|--:|--:|--:|--:|",
    sprintf("| %s | %g / %g | %d | %s | %s | %s | %s |", grid$family, grid$tau0, grid$tau1,
            grid$n, fmt(grid$base), fmt(grid$new), fmt(grid$ratio), fmt(grid$again)),
    "",
    sprintf("new / base: median %s, from %s to %s; at most 1.1 at %d of %d points, and at %d of %d after the points above were timed again.",
            fmt(median(grid$ratio)), fmt(min(grid$ratio)), fmt(max(grid$ratio)),
            sum(grid$ratio <= 1.1), nrow(grid),
            sum(ifelse(is.na(grid$again), grid$ratio, grid$again) <= 1.1), nrow(grid)),
    "")
}
writeLines(md, file.path(out_dir, "SPEED.md"))
rds <- Sys.getenv("VELMORA_BENCH_RDS")
if (nzchar(rds))
  saveRDS(list(flat = flat, cdf = cdf, biv = biv, ovh = ovh, cost = cost,
               grid = grid), rds)
say("wrote %s (%.0f s)", file.path(out_dir, "SPEED.md"), elapsed)
