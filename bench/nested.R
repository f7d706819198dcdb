## Benchmarks of rnac(): whole trees of the five families.
##
##   Rscript bench/nested.R [output directory]      (bench/nested wraps this)
##
## Writes NESTED.md into the output directory (default: this script's
## directory) with
##   1. time per observation of the 10-dimensional model (two root
##      variables, two children of four variables each, both children at
##      theta1) as a ratio to rexp() for as many values, over a grid of
##      Kendall's tau at the root and at the children, for rnac()'s own
##      choice of inner samplers and for each fixed choice (Clayton: SR or
##      DR for every element; Frank: the native sampler with one rej for
##      every element), with the same seeds for every choice at a grid
##      point;
##   2. the tree's overhead: rnac() against the draws it makes timed alone
##      (each node's V by the same internal functions, and the n d
##      exponentials), the evaluation of the generators alone, the memory
##      it allocates against its result, and its growth in n and in the
##      number of nodes;
##   3. the cases of 1e6 observations in 10 dimensions: Clayton against
##      Gumbel, and Frank at theta0 = 6 with children at 8 and at 12;
##   4. the Joe family's stable approximation above 'approx': the error of
##      its law (Laplace transforms), Kolmogorov distances between samples,
##      and rnac()'s time at several values of 'approx'.
## Timings are medians of bench::mark iterations; the spread reported is
## that of the iterations.  VELMORA_BENCH_SCALE scales the time spent on
## each measurement (default 1).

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
scale <- as.numeric(Sys.getenv("VELMORA_BENCH_SCALE", "1"))
started <- Sys.time()
RNGkind("Mersenne-Twister", "Inversion", "Rejection")

ns <- asNamespace("velmora")
for (f in c("nac_V", "nac_nodes", "nac_dim", "frank_method"))
  assign(f, get(f, envir = ns, inherits = FALSE))
## the samplers' parts by family name, through the family objects
fam_of <- function(family) ns$nac_family_get(family)
nac_rV0 <- function(family, n, theta) ns$nac_rV0(fam_of(family), n, theta)
nac_rV01 <- function(family, Vp, theta_p, theta_c, approx)
  ns$nac_rV01(fam_of(family), Vp, theta_p, theta_c, approx)
nac_Uprep <- function(family, V) fam_of(family)$Uprep(V)
## the generator kernel: n exponentials and psi(E / V) in one call
nac_rU <- function(family, P, theta) fam_of(family)$rU(P, theta, FALSE)

fams <- c("AMH", "Clayton", "Frank", "Gumbel", "Joe")
fmt <- function(x, d = 3)
  ifelse(is.na(x), "—",
         trimws(formatC(signif(x, d), format = "fg", digits = d, big.mark = "")))
say <- function(...) cat(sprintf(...), "\n", sep = "")

## ------------------------------------------------------------------
## measuring

## Times of 'iters' evaluations of expr (seconds), each after set.seed(seed).
time_runs <- function(f, n, seed, iters) {
  m <- bench::mark({ set.seed(seed); f(n) }, iterations = iters,
                   check = FALSE, filter_gc = FALSE, memory = FALSE,
                   time_unit = "s")
  as.numeric(m$time[[1L]])
}

## rexp() per value: the median over iterations of rexp(1e6).
rexp_per_value <- function() {
  m <- bench::mark(rexp(1e6), iterations = 15, check = FALSE,
                   filter_gc = FALSE, memory = FALSE, time_unit = "s")
  as.numeric(m$median) / 1e6
}

## The 10-dimensional model: two root variables, two children of four.
model10 <- function(family, th0, th1, th2 = th1)
  nacModel(family, th0, 1:2, list(nacModel(family, th1, 3:6),
                                  nacModel(family, th2, 7:10)))

## The tree drawn as rnac_stream() draws it (V at each node in preorder,
## then the exponentials of its variables), with each child's V drawn by
## inner(Vp, theta_p, theta_c) in place of nac_rV01().
rnac_forced <- function(n, model, inner) {
  nodes <- nac_nodes(model)
  U <- matrix(0, n, nac_dim(model))
  Vs <- vector("list", length(nodes))
  for (i in seq_along(nodes)) {
    node <- nodes[[i]]$node
    p <- nodes[[i]]$parent
    V <- if (p == 0L) nac_rV0(node$family, n, node$theta)
         else if (node$theta == nodes[[p]]$node$theta) Vs[[p]]
         else inner(Vs[[p]], nodes[[p]]$node$theta, node$theta)
    if (length(node$vars)) {
      P <- nac_Uprep(node$family, V)
      for (j in node$vars)
        U[, j] <- nac_rU(node$family, P, node$theta)
    }
    Vs[[i]] <- V
  }
  U
}
## rnac_stream()'s draws and evaluations, each part timed inside one run:
## the V's (nac_rV0, nac_rV01), the exponentials (rexp(n) for each
## variable), the generator at E / V (nac_Uprep, and the generator kernel
## nac_rU less the rexp(n) before it, as the kernel draws its own
## exponentials) and the matrix; returns the seconds of each part and of
## the whole.
rnac_timed <- function(n, model, approx = 10000) {
  now <- function() bench::hires_time()
  tm <- c(V = 0, exp = 0, psi = 0, matrix = 0)
  t00 <- now()
  nodes <- nac_nodes(model)
  U <- matrix(0, n, nac_dim(model))
  tm[["matrix"]] <- now() - t00
  Vs <- vector("list", length(nodes))
  for (i in seq_along(nodes)) {
    node <- nodes[[i]]$node
    p <- nodes[[i]]$parent
    t0 <- now()
    V <- if (p == 0L) nac_rV0(node$family, n, node$theta)
         else nac_rV01(node$family, Vs[[p]], nodes[[p]]$node$theta,
                       node$theta, approx)
    tm[["V"]] <- tm[["V"]] + (now() - t0)
    if (length(node$vars)) {
      t0 <- now()
      P <- nac_Uprep(node$family, V)
      tm[["psi"]] <- tm[["psi"]] + (now() - t0)
      for (j in node$vars) {
        t0 <- now()
        E <- rexp(n)
        t1 <- now()
        U[, j] <- nac_rU(node$family, P, node$theta)
        tm[["exp"]] <- tm[["exp"]] + (t1 - t0)
        tm[["psi"]] <- tm[["psi"]] + ((now() - t1) - (t1 - t0))
      }
    }
    Vs[[i]] <- V
  }
  c(tm, total = as.numeric(now() - t00))
}

clayton_forced <- function(meth) {
  force(meth)
  function(Vp, tp, tc)
    nac_V(log(.Call("retstable_c", exp(Vp$lv), 1, tp / tc, meth,
                    PACKAGE = "velmora")))
}
frank_forced <- function(rej) {
  force(rej)
  function(Vp, tp, tc) {
    v <- .Call("rF01Frank_vec_c", Vp$v, tp, tc, rej, 10000L,
               PACKAGE = "velmora")
    nac_V(log(v), v)
  }
}

## ------------------------------------------------------------------
## 1. the grid

t_exp0 <- rexp_per_value()
say("rexp: %.2f ns per value", t_exp0 * 1e9)

tau_grid <- list(AMH = list(c(0.05, 0.1, 0.2, 0.3), c(0.15, 0.2, 0.3),
                            c(0.25, 0.3, 0.33)))
for (f in setdiff(fams, "AMH"))
  tau_grid[[f]] <- list(c(0.2, 0.3, 0.7, 0.9), c(0.45, 0.55, 0.7, 0.9),
                        c(0.7, 0.8, 0.9))
methods_of <- function(family) {
  m <- list(auto = NULL)
  if (family == "Clayton")
    m <- c(m, list(`SR only` = clayton_forced("SR"),
                   `DR only` = clayton_forced("DR")))
  if (family == "Frank")
    for (r in c(-Inf, 1, 10, 100, 1000, Inf))
      m[[sprintf("rej = %g", r)]] <- frank_forced(r)
  m
}
run_target <- 0.8 * scale        # seconds of the slowest choice's run
seeds <- 1:3
iters <- 3

grid_rows <- list()
for (family in fams) for (tt in tau_grid[[family]]) for (tau1 in tt[-1L]) {
  tau0 <- tt[1L]
  th0 <- tau2theta(family, tau0)
  th1 <- tau2theta(family, tau1)
  model <- model10(family, th0, th1)
  meths <- methods_of(family)
  draw <- lapply(meths, function(inner) {
    if (is.null(inner)) function(n) rnac(n, model, blocksize = n)
    else function(n) rnac_forced(n, model, inner)
  })
  ## a common n: the slowest choice's run takes about run_target
  n0 <- 50L
  pe <- vapply(draw, function(g) {
    set.seed(99); g(n0)
    min(time_runs(g, n0, 99, 1L)) / n0
  }, 0)
  n <- as.integer(max(50, min(2e5, signif(run_target / max(pe), 2))))
  point <- function(k, n) {
    tt_s <- vapply(seeds, function(s) median(time_runs(draw[[k]], n, s, iters)), 0)
    per_obs <- sum(tt_s) / (length(seeds) * n)
    say("%-7s tau %.2f/%.2f  %-10s n = %6d  %9.2f us/obs  %7.1f x rexp",
        family, tau0, tau1, names(draw)[k], n, per_obs * 1e6,
        per_obs / (10 * t_exp0))
    data.frame(
      family = family, tau0 = tau0, tau1 = tau1, theta0 = th0, theta1 = th1,
      method = names(draw)[k], n = n, us = per_obs * 1e6,
      ratio = per_obs / (10 * t_exp0),
      lo = min(tt_s) / n / (10 * t_exp0), hi = max(tt_s) / n / (10 * t_exp0))
  }
  rows <- lapply(seq_along(draw), point, n = n)
  ## where a slow choice forced a small n, the choices within 2x of the
  ## fastest are timed again at an n at which their runs take about
  ## run_target, again with common seeds
  us <- vapply(rows, `[[`, 0, "us")
  close <- which(us <= 2 * min(us))
  if (n < 1000L && length(close) > 1L) {
    n2 <- as.integer(max(1000, min(2e5, signif(run_target / (max(us[close]) * 1e-6), 2))))
    rows[close] <- lapply(close, point, n = n2)
  }
  grid_rows <- c(grid_rows, rows)
}
grid <- do.call(rbind, grid_rows)

## auto against the fixed choices at each point
goal_rows <- list()
for (key in unique(paste(grid$family, grid$tau0, grid$tau1))) {
  g <- grid[paste(grid$family, grid$tau0, grid$tau1) == key, ]
  if (nrow(g) < 2L) next
  fx <- g[g$method != "auto", ]
  best <- fx[which.min(fx$us), ]
  auto <- g$us[g$method == "auto"]
  r1 <- if (any(fx$method == "rej = 1")) fx$us[fx$method == "rej = 1"] else NA
  goal_rows[[length(goal_rows) + 1L]] <- data.frame(
    family = g$family[1L], tau0 = g$tau0[1L], tau1 = g$tau1[1L],
    best = best$method, auto_vs_best = auto / best$us,
    spread = max(fx$us) / min(fx$us), rej1_vs_auto = r1 / auto)
}
goals <- do.call(rbind, goal_rows)

## the Frank choice's shares at each point: the methods frank_method()
## gives the children's elements, for the root's V at n = 1e5
set.seed(5)
frank_shares <- do.call(rbind, lapply(tau_grid$Frank, function(tt)
  do.call(rbind, lapply(tt[-1L], function(tau1) {
    th0 <- tau2theta("Frank", tt[1L]); th1 <- tau2theta("Frank", tau1)
    V0 <- nac_rV0("Frank", 1e5, th0)$v
    m <- frank_method(V0, th0, th1, 10000)
    data.frame(tau0 = tt[1L], tau1 = tau1,
               joe = mean(m == "joe"), log = mean(m == "log"),
               term = mean(m == "term"), V0_median = median(V0),
               V0_mean = mean(V0))
  }))))

## ------------------------------------------------------------------
## 2. tree overhead

ovh_theta <- list(AMH = c(0.3, 0.6, 0.8), Clayton = c(1, 3, 5),
                  Frank = c(3, 6, 9), Gumbel = c(1.5, 2.5, 4),
                  Joe = c(1.5, 2.5, 4))
n_ovh <- 1e6
ovh_iters <- max(3L, as.integer(round(5 * scale)))
t_exp1 <- rexp_per_value()
ovh_rows <- list()
for (family in fams) {
  th <- ovh_theta[[family]]
  model <- model10(family, th[1], th[2], th[3])
  med <- function(expr) {
    m <- bench::mark(exprs = list(substitute(expr)), env = parent.frame(),
                     iterations = ovh_iters, check = FALSE, filter_gc = FALSE,
                     memory = FALSE, time_unit = "s")
    as.numeric(m$time[[1L]])
  }
  t_rnac <- med({ set.seed(1); rnac(n_ovh, model, blocksize = n_ovh) })
  t_v0 <- med({ set.seed(1); V0 <- nac_rV0(family, n_ovh, th[1]) })
  set.seed(1); V0 <- nac_rV0(family, n_ovh, th[1])
  t_v1 <- med(nac_rV01(family, V0, th[1], th[2], 10000))
  t_v2 <- med(nac_rV01(family, V0, th[1], th[3], 10000))
  V1 <- nac_rV01(family, V0, th[1], th[2], 10000)
  t_exp <- med(for (j in 1:10) rexp(n_ovh))
  P <- nac_Uprep(family, V1)
  t_u <- med(nac_rU(family, P, th[2])) - median(med(rexp(n_ovh)))
  mem <- as.numeric(bench::bench_memory({ set.seed(1); rnac(n_ovh, model, blocksize = n_ovh) })$mem_alloc)
  mem_v <- sum(vapply(list(quote(nac_rV0(family, n_ovh, th[1])),
                           quote(nac_rV01(family, V0, th[1], th[2], 10000)),
                           quote(nac_rV01(family, V0, th[1], th[3], 10000))),
                      function(e) as.numeric(bench::bench_memory(eval(e))$mem_alloc), 0))
  draws <- median(t_v0) + median(t_v1) + median(t_v2) + median(t_exp)
  inrun <- apply(vapply(seq_len(ovh_iters), function(r) {
    set.seed(1)
    rnac_timed(n_ovh, model)
  }, numeric(5)), 1, median)
  ovh_rows[[family]] <- data.frame(
    family = family, theta = paste(th, collapse = ", "),
    rnac = median(t_rnac), rnac_lo = min(t_rnac), rnac_hi = max(t_rnac),
    V = median(t_v0) + median(t_v1) + median(t_v2), exps = median(t_exp),
    draws = draws, ratio = median(t_rnac) / draws,
    ratio_lo = min(t_rnac) / draws, ratio_hi = max(t_rnac) / draws,
    psi10 = 10 * median(t_u), rest = median(t_rnac) - draws - 10 * median(t_u),
    mem = mem / (8 * n_ovh * 10), mem_v = mem_v / (8 * n_ovh * 10),
    in_total = inrun[["total"]], in_V = inrun[["V"]], in_exp = inrun[["exp"]],
    in_psi = inrun[["psi"]], in_matrix = inrun[["matrix"]],
    in_ratio = inrun[["total"]] / (inrun[["V"]] + inrun[["exp"]]))
  say("%-7s in one run: total %.3f s, V %.3f, exp %.3f, psi %.3f, matrix %.3f, total / (V + exp) %.3f",
      family, inrun[["total"]], inrun[["V"]], inrun[["exp"]], inrun[["psi"]],
      inrun[["matrix"]], inrun[["total"]] / (inrun[["V"]] + inrun[["exp"]]))
  say("%-7s rnac %.3f s, draws %.3f s (V %.3f, exp %.3f), ratio %.3f; psi x10 %.3f s; mem %.2f x result",
      family, median(t_rnac), draws, ovh_rows[[family]]$V, median(t_exp),
      median(t_rnac) / draws, 10 * median(t_u), mem / (8 * n_ovh * 10))
}
ovh <- do.call(rbind, ovh_rows)

## growth in n
lin_n <- do.call(rbind, lapply(fams, function(family) {
  th <- ovh_theta[[family]]
  model <- model10(family, th[1], th[2], th[3])
  do.call(rbind, lapply(c(1e4, 1e5), function(n) {
    tt <- vapply(seeds, function(s) median(time_runs(function(n) rnac(n, model, blocksize = n), n, s, ovh_iters)), 0)
    data.frame(family = family, n = n, us = mean(tt) / n * 1e6)
  }))
}))
lin_n <- rbind(lin_n, data.frame(family = ovh$family, n = n_ovh,
                                 us = ovh$rnac / n_ovh * 1e6))

## growth in the number of nodes: complete binary trees of depth 0..3
## (1, 3, 7, 15 nodes), two variables at each node, tau 0.3, 0.45, 0.6,
## 0.75 by depth (AMH: 0.05, 0.12, 0.19, 0.26)
bin_tree <- function(family, depth, taus) {
  next_var <- 0L
  build <- function(k) {
    vars <- next_var + 1:2
    next_var <<- next_var + 2L
    kids <- if (k < depth) list(build(k + 1L), build(k + 1L)) else list()
    nacModel(family, tau2theta(family, taus[k + 1L]), vars, kids)
  }
  build(0L)
}
n_nodes <- 2e4
lin_k <- do.call(rbind, lapply(fams, function(family) {
  taus <- if (family == "AMH") c(0.05, 0.12, 0.19, 0.26) else c(0.3, 0.45, 0.6, 0.75)
  do.call(rbind, lapply(0:3, function(depth) {
    model <- bin_tree(family, depth, taus)
    tt <- vapply(seeds, function(s) median(time_runs(function(n) rnac(n, model, blocksize = n), n_nodes, s, ovh_iters)), 0)
    K <- 2^(depth + 1) - 1
    data.frame(family = family, nodes = K, d = 2 * K,
               us_node = mean(tt) / n_nodes / K * 1e6)
  }))
}))

## growth in the number of nodes at a fixed dimension: a root with K - 1
## children (K = 1, 3, 7, 15), d = 30, each child with floor(30 / (K - 1))
## variables and the root with the rest; root tau 0.3, children 0.5 (AMH
## 0.1 and 0.25), so that every child costs the same
star_tree <- function(family, K, taus) {
  th <- tau2theta(family, taus)
  if (K == 1L)
    return(nacModel(family, th[1L], 1:30))
  m <- 30L %/% (K - 1L)
  r <- 30L - m * (K - 1L)
  kids <- lapply(seq_len(K - 1L), function(k)
    nacModel(family, th[2L], r + (k - 1L) * m + seq_len(m)))
  nacModel(family, th[1L], seq_len(r), kids)
}
lin_star <- do.call(rbind, lapply(fams, function(family) {
  taus <- if (family == "AMH") c(0.1, 0.25) else c(0.3, 0.5)
  do.call(rbind, lapply(c(1L, 3L, 7L, 15L), function(K) {
    model <- star_tree(family, K, taus)
    tt <- vapply(seeds, function(s) median(time_runs(function(n) rnac(n, model, blocksize = n), n_nodes, s, ovh_iters)), 0)
    data.frame(family = family, nodes = K, us = mean(tt) / n_nodes * 1e6)
  }))
}))
star_fit <- do.call(rbind, lapply(fams, function(family) {
  d <- lin_star[lin_star$family == family, ]
  f <- lm(us ~ nodes, data = d)
  data.frame(family = family, a = coef(f)[[1L]], b = coef(f)[[2L]],
             worst = max(abs(residuals(f)) / d$us))
}))

## ------------------------------------------------------------------
## 3. 1e6 x 10

big_iters <- max(3L, as.integer(round(3 * scale)))
big_case <- function(family, th0, th1) {
  model <- model10(family, th0, th1)
  tt <- time_runs(function(n) rnac(n, model, blocksize = n), 1e6, 7, big_iters)
  data.frame(family = family, theta0 = th0, theta1 = th1, s = median(tt),
             lo = min(tt), hi = max(tt))
}
big <- rbind(
  big_case("Clayton", tau2theta("Clayton", 0.2), tau2theta("Clayton", 0.3)),
  big_case("Gumbel", tau2theta("Gumbel", 0.2), tau2theta("Gumbel", 0.3)),
  big_case("Clayton", tau2theta("Clayton", 0.45), tau2theta("Clayton", 0.7)),
  big_case("Gumbel", tau2theta("Gumbel", 0.45), tau2theta("Gumbel", 0.7)),
  big_case("Clayton", tau2theta("Clayton", 0.7), tau2theta("Clayton", 0.9)),
  big_case("Gumbel", tau2theta("Gumbel", 0.7), tau2theta("Gumbel", 0.9)),
  big_case("Frank", 6, 8), big_case("Frank", 6, 12))
for (i in seq_len(nrow(big)))
  say("1e6 x 10 %-7s %.4g/%.4g: %.2f s (%.2f to %.2f)", big$family[i],
      big$theta0[i], big$theta1[i], big$s[i], big$lo[i], big$hi[i])

## ------------------------------------------------------------------
## 4. Joe: the stable approximation above 'approx'

source(file.path(script_dir(), "joe-approx.R"), local = TRUE)
V0s <- 10^(1:6)
alphas <- c(0.01, 0.05, 0.1, 0.2, 0.3, 0.5, 0.7, 0.8, 0.9, 0.95, 0.99)
lerr <- outer(V0s, alphas, Vectorize(function(v, a) joe_lt_error(v, a)$err))
check_direct <- joe_lt_check()
ks_pts <- list(c(10, 0.2), c(10, 0.5), c(10, 0.9), c(100, 0.5),
               c(1000, 0.5), c(100, 0.2))
n_ks <- 5e4
set.seed(11)
ks <- do.call(rbind, lapply(ks_pts, function(p) {
  v <- p[1L]; a <- p[2L]
  x <- .Call("rF01Joe_vec_c", rep(v, n_ks), a, 1e9, PACKAGE = "velmora")
  x2 <- .Call("rF01Joe_vec_c", rep(v, n_ks), a, 1e9, PACKAGE = "velmora")
  y <- .Call("rF01Joe_vec_c", rep(v, n_ks), a, 0, PACKAGE = "velmora")
  data.frame(V0 = v, alpha = a, D = ks_D(x, y), D_same = ks_D(x, x2),
             lt = joe_lt_error(v, a)$err)
}))
ks_crit <- 1.358 * sqrt(2 / n_ks)

joe_model <- model10("Joe", 3, 5, 9)
n_joe <- 2e4
joe_speed <- do.call(rbind, lapply(c(1e2, 1e3, 1e4, 1e5), function(A) {
  tt <- vapply(seeds, function(s) median(time_runs(function(n) rnac(n, joe_model, blocksize = n, approx = A),
                                                   n_joe, s, iters)), 0)
  data.frame(approx = A, us = mean(tt) / n_joe * 1e6,
             lo = min(tt) / n_joe * 1e6, hi = max(tt) / n_joe * 1e6,
             share = 1 / (A * beta(A, 1 - 1 / 3)))     # P(V_root > approx)
}))
t_exp2 <- rexp_per_value()

## ------------------------------------------------------------------
## report

si <- Sys.info()
cpu <- tryCatch({
  l <- grep("^model name", readLines("/proc/cpuinfo"), value = TRUE)
  if (length(l)) sub("^model name\\s*:\\s*", "", l[1]) else "unknown"
}, error = function(e) "unknown")
elapsed <- as.numeric(difftime(Sys.time(), started, units = "secs"))
load <- tryCatch(readLines("/proc/loadavg"), error = function(e) "unknown")
tex <- function(x) fmt(x * 1e9, 3)

grid_table <- function(family) {
  g <- grid[grid$family == family, ]
  ms <- unique(g$method)
  pts <- unique(g[, c("tau0", "tau1", "theta0", "theta1")])
  c(paste0("| tau0 / tau1 | theta0 / theta1 | n | ",
           paste(ms, collapse = " | "), " |"),
    paste0("|---|---|--:|", paste(rep("--:", length(ms)), collapse = "|"), "|"),
    vapply(seq_len(nrow(pts)), function(i) {
      r <- g[g$tau0 == pts$tau0[i] & g$tau1 == pts$tau1[i], ]
      cells <- vapply(ms, function(m) {
        x <- r[r$method == m, ]
        sprintf("%s (%s–%s)", fmt(x$ratio), fmt(x$lo, 2), fmt(x$hi, 2))
      }, "")
      sprintf("| %g / %g | %s / %s | %s | %s |", pts$tau0[i], pts$tau1[i],
              fmt(pts$theta0[i], 4), fmt(pts$theta1[i], 4),
              paste(sort(unique(r$n)), collapse = ", "),
              paste(cells, collapse = " | "))
    }, ""))
}

c_tab <- lerr * V0s
lim <- 2 * exp(-2)
md <- c(
  "# velmora: nested copula benchmarks",
  "",
  sprintf("Written by `bench/nested` on %s: %s, %s, %s, velmora %s, bench %s; %.0f s; load average at the end %s.",
          format(Sys.time(), "%Y-%m-%d %H:%M UTC", tz = "UTC"), cpu,
          si[["sysname"]], R.version.string,
          format(packageVersion("velmora")), format(packageVersion("bench")),
          elapsed, load),
  "",
  sprintf("`rexp()` per value: %s ns at the start, %s ns before the overhead section, %s ns at the end (median of 15 runs of rexp(1e6)). Other jobs ran on the machine at times, so single numbers move by 10–30 %%; the spreads given are those of the repeated runs.",
          tex(t_exp0), tex(t_exp1), tex(t_exp2)),
  "",
  "## 1. Time per observation against rexp()",
  "",
  "The 10-dimensional model: two root variables (theta0) and two children of",
  "four variables, both at theta1, so that every observation draws the",
  "inner law twice. Each cell is the time per observation divided by the",
  sprintf("time of %s ns x 10 of `rexp()` (10 values per observation); the", tex(t_exp0)),
  sprintf("figure is the mean over %d seeds of the median of %d runs each, the", length(seeds), iters),
  "range the smallest and largest of the per-seed medians. All choices at a",
  "point use the same n and the same seeds, hence the same root V's.",
  "n is chosen so that the slowest choice's run takes about",
  sprintf("%.1f s; where that n is below 1000, the choices within 2x of the", run_target),
  "fastest are timed again, together, at the second n given (their figures",
  "are those). The automatic choice is rnac() on one stream (blocksize = n:",
  "the blocks of larger samples draw from L'Ecuyer-CMRG streams, whose",
  "uniforms cost about three times Mersenne-Twister's; bench/PARALLEL.md",
  "measures that path); the fixed ones draw the",
  "children's V's by one native call with that method for every element",
  "(bench-local `rnac_forced()`, the tree built as in rnac()). The AMH",
  "family's tau is below 1/3, so its grid is lower.",
  "")
for (family in fams)
  md <- c(md, sprintf("### %s", family), "", grid_table(family), "")
md <- c(md,
  "### The automatic choice against the fixed ones",
  "",
  "auto / best: the automatic choice's time over that of the fastest fixed",
  "choice (goal: at most 1.05). spread: slowest fixed over fastest fixed.",
  "rej = 1 / auto: goal at least 1.5 where the spread is 2 or more.",
  "",
  "| family | tau0 / tau1 | fastest fixed | auto / best | spread | rej = 1 / auto | goals |",
  "|---|---|---|--:|--:|--:|---|",
  vapply(seq_len(nrow(goals)), function(i) {
    g <- goals[i, ]
    ok1 <- g$auto_vs_best <= 1.05
    ok2 <- is.na(g$rej1_vs_auto) || g$spread < 2 || g$rej1_vs_auto >= 1.5
    sprintf("| %s | %g / %g | %s | %s | %s | %s | %s |", g$family, g$tau0,
            g$tau1, g$best, fmt(g$auto_vs_best), fmt(g$spread),
            fmt(g$rej1_vs_auto), if (ok1 && ok2) "met" else
              paste(c(if (!ok1) "auto > 1.05 best", if (!ok2) "auto < 1.5 x rej = 1"),
                    collapse = ", "))
  }, ""),
  "",
  "Frank: the shares of the children's elements that `frank_method()` gives",
  "each method, for 1e5 root V's (logarithmic law with p = 1 - e^-theta0):",
  "",
  "| tau0 / tau1 | joe | log | term | median V0 | mean V0 |",
  "|---|--:|--:|--:|--:|--:|",
  sprintf("| %g / %g | %s | %s | %s | %s | %s |", frank_shares$tau0,
          frank_shares$tau1, fmt(frank_shares$joe), fmt(frank_shares$log),
          fmt(frank_shares$term), fmt(frank_shares$V0_median),
          fmt(frank_shares$V0_mean)),
  "",
  "## 2. Tree overhead",
  "",
  sprintf("The 10-dimensional model with theta0 and the two children's thetas as given, n = %g, %d runs each (median; rnac()'s range in brackets).", n_ovh, ovh_iters),
  "draws: the V of each node by the internal functions rnac() calls",
  "(`nac_rV0`, `nac_rV01`, with the same seed), plus 10 calls of",
  "`rexp(n)`, each timed alone. psi: ten calls of the generator kernel",
  "(`nac_rU()`: n exponentials and the generator at E / V) on a stored V,",
  "less ten `rexp(n)`. rest: rnac() less draws less psi",
  "(the matrix, the column writes, the tree walk). Memory: bench's",
  "`mem_alloc` of one rnac() call over the result's 8 n d bytes; V: that of",
  "the three V draws alone.",
  "",
  "| family | thetas | rnac (s) | draws (s) | V (s) | 10 rexp (s) | rnac / draws | psi (s) | rest (s) | memory / result | of which V |",
  "|---|---|--:|--:|--:|--:|--:|--:|--:|--:|--:|",
  sprintf("| %s | %s | %s (%s–%s) | %s | %s | %s | %s (%s–%s) | %s | %s | %s | %s |",
          ovh$family, ovh$theta, fmt(ovh$rnac), fmt(ovh$rnac_lo), fmt(ovh$rnac_hi),
          fmt(ovh$draws), fmt(ovh$V), fmt(ovh$exps), fmt(ovh$ratio),
          fmt(ovh$ratio_lo), fmt(ovh$ratio_hi), fmt(ovh$psi10), fmt(ovh$rest, 2),
          fmt(ovh$mem), fmt(ovh$mem_v)),
  "",
  "The same parts timed inside one run (bench-local `rnac_timed()`, a copy",
  "of rnac_stream() with timers; median of the runs): the total over the",
  "V's and exponentials is the overhead as rnac() itself meets it.",
  "",
  "| family | total (s) | V (s) | rexp (s) | psi (s) | matrix (s) | total / (V + rexp) | psi / rexp |",
  "|---|--:|--:|--:|--:|--:|--:|--:|",
  sprintf("| %s | %s | %s | %s | %s | %s | %s | %s |", ovh$family,
          fmt(ovh$in_total), fmt(ovh$in_V), fmt(ovh$in_exp), fmt(ovh$in_psi),
          fmt(ovh$in_matrix, 2), fmt(ovh$in_ratio), fmt(ovh$in_psi / ovh$in_exp)),
  "",
  "Growth in n (µs per observation, same models):",
  "",
  paste0("| family | ", paste(sprintf("n = %g", sort(unique(lin_n$n))), collapse = " | "), " |"),
  paste0("|---|", paste(rep("--:", length(unique(lin_n$n))), collapse = "|"), "|"),
  vapply(fams, function(family) {
    r <- lin_n[lin_n$family == family, ]
    r <- r[order(r$n), ]
    paste0("| ", family, " | ", paste(fmt(r$us), collapse = " | "), " |")
  }, ""),
  "",
  sprintf("Growth in the number of nodes: complete binary trees with 1, 3, 7, 15 nodes, two variables at each (d = 2, 6, 14, 30), tau 0.3, 0.45, 0.6, 0.75 by depth (AMH 0.05, 0.12, 0.19, 0.26), n = %g; µs per observation and node:", n_nodes),
  "",
  "| family | 1 node | 3 nodes | 7 nodes | 15 nodes |",
  "|---|--:|--:|--:|--:|",
  vapply(fams, function(family) {
    r <- lin_k[lin_k$family == family, ]
    paste0("| ", family, " | ", paste(fmt(r$us_node), collapse = " | "), " |")
  }, ""),
  "",
  sprintf("Growth in the number of nodes at d = 30: a root with K - 1 children of floor(30 / (K - 1)) variables, root tau 0.3 and children 0.5 (AMH 0.1 and 0.25), n = %g; µs per observation, and the least-squares line a + b K with its largest relative residual:", n_nodes),
  "",
  "| family | K = 1 | K = 3 | K = 7 | K = 15 | a | b (per node) | largest residual |",
  "|---|--:|--:|--:|--:|--:|--:|--:|",
  vapply(fams, function(family) {
    r <- lin_star[lin_star$family == family, ]
    f <- star_fit[star_fit$family == family, ]
    sprintf("| %s | %s | %s | %s | %s |", family,
            paste(fmt(r$us), collapse = " | "), fmt(f$a), fmt(f$b),
            sprintf("%.0f %%", 100 * f$worst))
  }, ""),
  "",
  "## 3. 1e6 observations in 10 dimensions",
  "",
  sprintf("rnac(1e6, model) on the 10-dimensional model, median of %d runs (range).", big_iters),
  "",
  "| family | theta0 | theta1 | seconds | range |",
  "|---|--:|--:|--:|---|",
  sprintf("| %s | %s | %s | %s | %s–%s |", big$family, fmt(big$theta0, 4),
          fmt(big$theta1, 4), fmt(big$s), fmt(big$lo), fmt(big$hi)),
  "",
  sprintf("Clayton / Gumbel at the same taus: %s (goal: at most 1.3).",
          paste(fmt(big$s[c(1, 3, 5)] / big$s[c(2, 4, 6)]), collapse = ", ")),
  sprintf("Frank against the old rnacopula with rej = 1 (80 s at theta1 = 8, 153 s at theta1 = 12 on this machine): %sx and %sx faster (goal: at least 3x).",
          fmt(80 / big$s[7]), fmt(153 / big$s[8])),
  "",
  "## 4. Joe: the stable approximation above approx",
  "",
  "The sum of V0 Sibuya(alpha) variates has Laplace transform",
  "(1 - (1 - e^-t)^alpha)^V0; its replacement V0^(1/alpha) S has",
  "exp(-V0 t^alpha). The error is the largest difference of the two over t,",
  "found on a grid of 1500 points in log(V0 t^alpha) over (1e-6, 700) and",
  "refined by optimize(); the difference is formed as",
  "exp(-V0 t^alpha) expm1(V0 (log1p(-x) + x) - V0 t^alpha expm1(alpha l)),",
  "x = (1 - e^-t)^alpha, l = log((1 - e^-t) / t), with series for small t",
  sprintf("and x, so that it keeps its accuracy for every V0 (check against the plain formula at V0 = 10: largest discrepancy %s).", format(signif(check_direct, 2))),
  "",
  "V0 times the error, c(alpha) = V0 sup_t |difference|:",
  "",
  paste0("| V0 | ", paste(sprintf("α = %g", alphas), collapse = " | "), " |"),
  paste0("|--:|", paste(rep("--:", length(alphas)), collapse = "|"), "|"),
  vapply(seq_along(V0s), function(i)
    paste0("| ", format(V0s[i], scientific = FALSE, big.mark = ""), " | ",
           paste(fmt(c_tab[i, ]), collapse = " | "), " |"), ""),
  "",
  sprintf("For large V0 the error is about %s / V0 (= 2 e^-2 / V0, from the term -V0 t^(2 alpha) / 2 at V0 t^alpha = 2) for every alpha away from 1; near alpha = 1 a second term of order V0^(1 - 1/alpha) cancels part of it, so c(alpha) there is smaller and grows slowly with V0 (the sum is V0 exactly at alpha = 1).", fmt(lim)),
  "",
  sprintf("Two-sample Kolmogorov distance D between %g exact sums and %g stable approximations (D_same: between two exact samples; 5 %% critical value %s):", n_ks, n_ks, fmt(ks_crit)),
  "",
  "| V0 | alpha | D exact / stable | D exact / exact | Laplace transform error |",
  "|--:|--:|--:|--:|--:|",
  sprintf("| %g | %g | %s | %s | %s |", ks$V0, ks$alpha, fmt(ks$D), fmt(ks$D_same), fmt(ks$lt)),
  "",
  sprintf("rnac(%g, model) for the Joe model with theta0 = 3 and children at 5 and 9 (alpha 0.6 and 1/3), µs per observation (mean over %d seeds of the medians of %d runs; range); share: P(V_root > approx) under the root's Sibuya(1/3) law:", n_joe, length(seeds), iters),
  "",
  "| approx | µs per observation | range | × rexp | share above approx | error bound c / approx |",
  "|--:|--:|---|--:|--:|--:|",
  sprintf("| %g | %s | %s–%s | %s | %s | %s |", joe_speed$approx, fmt(joe_speed$us),
          fmt(joe_speed$lo), fmt(joe_speed$hi),
          fmt(joe_speed$us * 1e-6 / (10 * t_exp2)), fmt(joe_speed$share),
          fmt(lim / joe_speed$approx, 2)),
  "")
writeLines(md, file.path(out_dir, "NESTED.md"))
rds <- Sys.getenv("VELMORA_BENCH_RDS")       # keep the numbers if asked
if (nzchar(rds))
  saveRDS(list(grid = grid, goals = goals, frank_shares = frank_shares,
               ovh = ovh, lin_n = lin_n, lin_k = lin_k,
               lin_star = lin_star, big = big,
               lerr = lerr, ks = ks, joe_speed = joe_speed,
               rexp = c(t_exp0, t_exp1, t_exp2)), rds)
say("wrote %s (%.0f s)", file.path(out_dir, "NESTED.md"), elapsed)
