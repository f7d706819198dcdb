# Sampling nested Archimedean copulas: draw order, laws, and sound values
# at strong dependence.

# A three-level tree of dimension 5 with parameters th[1] <= th[2] <= th[3]
# and th[2] <= th[4]: variable 1 at the root, variable 2 in a child whose
# own child holds 3:4, variable 5 in a second child.
tree3 <- function(f, th)
  nacModel(f, th[[1]], 1, list(nacModel(f, th[[2]], 2, nacModel(f, th[[3]], 3:4)),
                               nacModel(f, th[[4]], 5)))

# Binomial z-scores of the empirical CDF of U against pnac() at the rows
# of x.
cdf_z <- function(U, x, m) {
  p <- pnac(x, m)
  emp <- apply(x, 1, function(u) mean(colSums(t(U) <= u) == ncol(U)))
  (emp - p) / sqrt(p * (1 - p) / nrow(U))
}

cdf_points <- rbind(c(0.5, 0.5, 0.5, 0.5, 0.5), c(0.9, 0.8, 0.95, 0.9, 0.85),
                    c(0.2, 0.3, 0.25, 0.2, 0.4), c(0.7, 0.1, 0.1, 0.15, 0.9))

test_that("the draws follow the documented order (AMH, rebuilt from base R)", {
  m <- nacModel("AMH", 0.3, c(4, 1), list(nacModel("AMH", 0.6, 2, nacModel("AMH", 0.8, 3)),
                                          nacModel("AMH", 0.7, 5)))
  psi <- function(t, th) (1 - th) / (expm1(t) + (1 - th))
  n <- 50
  set.seed(4)
  U <- matrix(0, n, 5)
  V0 <- 1 + rgeom(n, 0.7)
  U[, 1] <- psi(rexp(n) / V0, 0.3)
  U[, 4] <- psi(rexp(n) / V0, 0.3)
  VA <- V0 + rnbinom(n, size = V0, prob = 0.4 / 0.7)
  U[, 2] <- psi(rexp(n) / VA, 0.6)
  VG <- VA + rnbinom(n, size = VA, prob = 0.2 / 0.4)
  U[, 3] <- psi(rexp(n) / VG, 0.8)
  VB <- V0 + rnbinom(n, size = V0, prob = 0.3 / 0.7)
  U[, 5] <- psi(rexp(n) / VB, 0.7)
  after <- runif(1)
  got <- with_seed(4, rnac(n, m))
  expect_identical(got$value, U)
  expect_identical(got$next_uniform, after)
})

test_that("the draws of an outer-power family follow the documented order (AMH-Gumbel, rebuilt from base R)", {
  # root (0.4, 1): the AMH variate, no stable one; child (0.4, 2): V_p^2 S
  # with S positive stable of index 1/2 (Kanter: a uniform, then an
  # exponential as -log of a uniform); a variable U =
  # psi_AMH((-log W)^(1/delta) V^(-1/delta))
  # from a uniform W; the reflected variable 3 is 1 - that
  m <- nacReflect(nacModel("AMH-Gumbel", c(0.4, 1), 1,
                           nacModel("AMH-Gumbel", c(0.4, 2), 2:3)), 3)
  psi <- function(t) 0.6 / (expm1(t) + 0.6)
  n <- 40
  set.seed(6)
  V0 <- 1 + rgeom(n, 0.6)
  U1 <- psi(-log(runif(n)) / V0)
  u <- runif(n)
  e <- -log(runif(n))
  a <- 1 / 2
  S <- sin(a * pi * u) / sin(pi * u)^(1 / a) * (sin(a * pi * u) / e)^((1 - a) / a)
  V1 <- V0^2 * S
  U2 <- psi(sqrt(-log(runif(n))) / sqrt(V1))
  U3 <- 1 - psi(sqrt(-log(runif(n))) / sqrt(V1))
  after <- runif(1)
  got <- with_seed(6, rnac(n, m))
  expect_equal(got$value, cbind(U1, U2, U3, deparse.level = 0), tolerance = 1e-13)
  expect_identical(got$next_uniform, after)
})

test_that("a child with its parent's theta, and independence at the root, draw no V", {
  # the child with the parent's theta: the same as its variables at the
  # root (a plain Clayton copula is drawn by conditional inversion, so
  # there the root keeps a child too)
  for (f in c("Clayton", "Frank", "Gumbel", "Joe")) {
    th <- tau2theta(f, 0.4)
    m1 <- nacModel(f, th, 1:3)
    m2 <- nacModel(f, th, 1, nacModel(f, th, 2:3))
    m3 <- nacModel(f, th, 1:2, nacModel(f, th, 3))
    expect_identical(with_seed(8, rnac(200, m3)), with_seed(8, rnac(200, m2)), label = f)
    if (f != "Clayton")
      expect_identical(with_seed(8, rnac(200, m1)), with_seed(8, rnac(200, m2)), label = f)
  }
  # Gumbel and Joe at theta = 1 have V = 1 at the root, so the root's
  # variable is exp(-E) and the child is sampled as a root of its own
  for (f in c("Gumbel", "Joe")) {
    set.seed(8)
    u1 <- exp(-rexp(300))
    rest <- rnac(300, nacModel(f, 3, 1:2))
    # (exp(-exp(log E)) for the root's variable: equal up to rounding)
    expect_equal(with_seed(8, rnac(300, nacModel(f, 1, 1, nacModel(f, 3, 2:3))))$value,
                 cbind(u1, rest, deparse.level = 0), tolerance = 1e-14, label = f)
  }
})

test_that("results are reproduced from the seed and n = 0 gives an empty matrix", {
  m <- tree3("Frank", c(2, 5, 9, 7))
  expect_identical(with_seed(1, rnac(100, m)), with_seed(1, rnac(100, m)))
  expect_false(identical(with_seed(1, rnac(100, m))$value, with_seed(2, rnac(100, m))$value))
  expect_identical(with_seed(1, rnac(0, m))$next_uniform, with_seed(1, NULL)$next_uniform)
  expect_identical(rnac(0, m), matrix(0, 0, 5))
})

test_that("samples follow the closed-form CDF, with uniform margins and Kendall's tau", {
  n <- 6000
  taus <- c(0.2, 0.45, 0.7, 0.6)
  for (f in families) {
    tt <- if (f == "AMH") c(0.05, 0.15, 0.3, 0.25) else taus
    th <- family_par(f, tt)
    m <- tree3(f, th)
    set.seed(2024)
    U <- rnac(n, m)
    expect_true(all(abs(cdf_z(U, cdf_points, m)) < 4), label = f)
    for (j in 1:5)
      expect_gt(ks.test(U[, j], "punif")$p.value, 1e-3)
    k <- cor(U[1:2000, ], method = "kendall")
    # pairs and the node that joins them
    pairs <- rbind(c(1, 2, 1), c(2, 3, 2), c(3, 4, 3), c(2, 5, 1), c(3, 5, 1))
    for (r in seq_len(nrow(pairs)))
      expect_lt(abs(k[pairs[r, 1], pairs[r, 2]] - tt[pairs[r, 3]]), 0.05)
  }
})

# Kendall's tau at each level (root, child, grandchild, second child),
# from independence up to 0.98 (AMH up to its maximum).
strong_cases <- list(
  c(0.98, 0.98, 0.98, 0.98), c(0, 0.5, 0.98, 0.9), c(0, 0.98, 0.98, 0.98),
  c(0.2, 0.9, 0.98, 0.95), c(0.7, 0.9, 0.98, 0.98), c(0.5, 0.5, 0.9, 0.98))

test_that("at strong dependence every value is inside (0, 1) and the law holds", {
  n <- 4000
  for (f in families) {
    cases <- if (f == "AMH")
      list(c(0, 0.3, 1/3 - 1e-9, 0.33), c(0.3, 1/3 - 1e-6, 1/3 - 1e-12, 1/3 - 1e-9))
    else strong_cases
    for (tt in cases) {
      # (independence is theta -> 0 for Clayton and Frank: 1e-4 there)
      th <- family_par(f, tt)
      m <- tree3(f, th)
      set.seed(98)
      U <- rnac(n, m)
      label <- sprintf("%s, tau %s", f, paste(signif(tt, 3), collapse = "/"))
      expect_true(all(U > 0 & U < 1), label = label)
      for (j in 1:5)
        expect_gt(ks.test(U[, j], "punif")$p.value, 1e-4, label = paste(label, "column", j))
      expect_true(all(abs(cdf_z(U, cdf_points, m)) < 4.5), label = label)
    }
  }
})

test_that("plain Clayton copulas are drawn by conditional inversion in the documented order", {
  # rebuilt from base R on the natural scale: U_1 = W_1, S_1 = W_1^-theta,
  # x_k = S_{k-1} (W_k^(-theta / (1 + (k - 1) theta)) - 1),
  # U_k = (1 + x_k)^(-1/theta), S_k = S_{k-1} + x_k
  n <- 500
  for (th in c(0.3, 2, 7)) {
    set.seed(5)
    W <- matrix(runif(4 * n), n)
    U <- W
    S <- W[, 1]^-th
    for (k in 2:4) {
      x <- S * (W[, k]^(-th / (1 + (k - 1) * th)) - 1)
      U[, k] <- (1 + x)^(-1 / th)
      S <- S + x
    }
    after <- runif(1)
    got <- with_seed(5, rnac(n, nacModel("Clayton", th, 1:4)))
    expect_equal(got$value, U, tolerance = 1e-13)
    expect_identical(got$value[, 1], W[, 1])
    expect_identical(got$next_uniform, after)
    # in blocks, the same method on each block's stream (the block's seed
    # is set by hand, so the generator's state is put back afterwards)
    withr::local_preserve_seed()
    blk <- with_seed(5, rnac(n, nacModel("Clayton", th, 1:4), blocksize = 200))
    set.seed(5)
    seed <- velmora:::nac_block_seed()
    assign(".Random.seed", seed, envir = globalenv())
    first <- rnac(200, nacModel("Clayton", th, 1:4))
    expect_identical(blk$value[1:200, ], first)
  }
})

test_that("plain Clayton copulas keep their accuracy from theta = 1e-8 to 98 (references in 256-bit arithmetic)", {
  # fixtures/make-clayton-inversion.R: conditional inversion in Rmpfr from
  # the same uniforms
  for (cs in source(test_path("fixtures", "clayton-inversion.R"))$value) {
    set.seed(cs$seed)
    got <- rnac(cs$n, nacModel("Clayton", cs$theta, seq_len(cs$d)))
    want <- matrix(cs$U, cs$n)
    expect_lt(max(abs(got / want - 1)), 1e-14, label = paste("theta", cs$theta))
  }
})

test_that("plain Clayton copulas follow the closed-form CDF from independence to strong dependence", {
  n <- 4000
  x <- cbind(cdf_points, c(0.5, 0.3, 0.9, 0.6))
  for (tt in c(0, 0.2, 0.7, 0.98)) {
    th <- max(tau2theta("Clayton", tt), 1e-4)
    m <- nacModel("Clayton", th, 1:6)
    set.seed(31)
    U <- rnac(n, m)
    label <- sprintf("tau %g", tt)
    expect_true(all(U > 0 & U < 1), label = label)
    for (j in 1:6)
      expect_gt(ks.test(U[, j], "punif")$p.value, 1e-4, label = paste(label, "column", j))
    expect_true(all(abs(cdf_z(U, x, m)) < 4.5), label = label)
    expect_true(all(abs(cdf_z(U[, c(1, 6)], x[, c(2, 5)],
                              nacModel("Clayton", th, 1:2))) < 4.5), label = label)
    k <- cor(U[1:1500, ], method = "kendall")
    expect_lt(max(abs(k[upper.tri(k)] - tt)), 0.06, label = label)
  }
})

bad_rnac <- list(
  list(quote(rnac(-1, m)), "'n' must be a single whole number in [0, 2147483647] or a numeric vector of length > 1"),
  list(quote(rnac(2.5, m)), "'n' must be a single whole number in [0, 2147483647] or a numeric vector of length > 1"),
  list(quote(rnac(10, 3)), "'model' must be a nacModel() or fitNAC() object"),
  list(quote(rnac(10)), "argument \"model\" is missing, with no default"),
  list(quote(rnac(c(0.5, 0.5, 0.5), m)), NULL),
  # a data frame, a list or strings are not counts, whatever their length
  list(quote(rnac(data.frame(a = 1:5, b = 1:5), m)),
       "'n' must be a single whole number in [0, 2147483647] or a numeric vector of length > 1"),
  list(quote(rnac(list(1, 2), m)),
       "'n' must be a single whole number in [0, 2147483647] or a numeric vector of length > 1"),
  list(quote(rnac(c("a", "b"), m)),
       "'n' must be a single whole number in [0, 2147483647] or a numeric vector of length > 1"),
  list(quote(rnac(factor(c("a", "b")), m)),
       "'n' must be a single whole number in [0, 2147483647] or a numeric vector of length > 1"),
  list(quote(rnac(10, m, approx = -1)),
       "'approx' must be a single whole number in [100, 2147483647]"),
  list(quote(rnac(10, m, approx = NA)),
       "'approx' must be a single whole number in [100, 2147483647]")
)

test_that("bad arguments of rnac() are refused before anything is drawn", {
  m <- tree3("Gumbel", c(1.2, 2, 3, 2.5))
  # as in runif(), a vector n stands for its length
  expect_identical(with_seed(3, rnac(c(0.5, 0.5, 0.5), m)), with_seed(3, rnac(3, m)))
  for (case in Filter(function(x) !is.null(x[[2]]), bad_rnac)) {
    expect_error_no_draw(eval(case[[1]]), case[[2]])
    err <- tryCatch(eval(case[[1]]), error = function(e) e)
    expect_identical(conditionCall(err), case[[1]], label = deparse(case[[1]]))
  }
})

test_that("the smallest approx keeps the law: whole-number V's, no zeros, uniform margins", {
  for (f in c("Joe", "Frank")) {
    th <- tau2theta(f, c(0.2, 0.5, 0.8))
    m <- nacModel(f, th[1], 1, nacModel(f, th[2], 2, nacModel(f, th[3], 3:4)))
    set.seed(1)
    U <- rnac(20000, m, approx = 100)
    expect_true(all(U > 0 & U < 1), label = f)
    for (j in 1:4)
      expect_gt(ks.test(U[, j], "punif")$p.value, 1e-3)
    expect_error_no_draw(rnac(10, m, approx = 99),
                         "'approx' must be a single whole number in [100, 2147483647]")
  }
  # the Joe limit's values are whole numbers of at least V_p for the next level
  fam <- family_object("Joe")
  set.seed(2)
  V0 <- velmora:::nac_rV0(fam, 5000, 1.5)
  V1 <- velmora:::nac_rV01(fam, V0, 1.5, 2, 100)
  expect_identical(V1$v, round(V1$v))
  expect_true(all(V1$v >= V0$v))
})

test_that("theta up to 1e300 samples soundly and beyond it is refused", {
  for (f in c("Clayton", "Gumbel", "Joe")) {
    lo <- if (f == "Clayton") 0.5 else 1.5
    # children far more dependent than the root: alpha down to 5e-301
    m <- nacModel(f, lo, 1, list(nacModel(f, 1e17, 2:3),
                                 nacModel(f, 1e299, 4, nacModel(f, 1e300, 5:6))))
    set.seed(5)
    U <- rnac(3000, m)
    expect_true(all(U > 0 & U < 1), label = f)
    for (j in 1:6)
      expect_gt(ks.test(U[, j], "punif")$p.value, 1e-3)
    expect_true(all(abs(cdf_z(U, rbind(c(0.5, 0.3, 0.6, 0.4, 0.7, 0.2)), m)) < 4), label = f)
    err <- tryCatch(nacModel(f, 1e301, 1:3), error = conditionMessage)
    expect_identical(err, sprintf("'theta' must be a single number in %s for the %s family",
                                  if (f == "Clayton") "(0, 1e+300]" else "[1, 1e+300]", f))
  }
})

test_that("nested Clayton pairs with thetas far apart sample at a bounded cost per row and follow their law", {
  # alpha = theta_p / theta_c from 4e-9 down to 1e-308 and 1e-300: the
  # sum of rejections at the parent's V (about 1 / theta_p) took 1e6
  # uniforms and more a row
  models <- list(
    nacModel("Clayton", 4e-9, 1, nacModel("Clayton", 1, 2:3)),
    nacModel("Clayton", 1e-5, 1, nacModel("Clayton", 1e4, 2:3)),
    nacModel("Clayton", 1e-8, 1, nacModel("Clayton", 1e300, 2:3)),
    nacModel("Clayton", 0.05, 1, nacModel("Clayton", 20, 2:3)),
    nacModel("Clayton", 1e-300, 1, nacModel("Clayton", 0.5, 2, nacModel("Clayton", 1e300, 3))))
  pts <- rbind(c(0.5, 0.5, 0.5), c(0.9, 0.3, 0.4), c(0.2, 0.7, 0.8), c(0.6, 0.9, 0.95))
  for (i in seq_along(models)) {
    m <- models[[i]]
    expect_lt(uniforms_drawn(function() rnac(2000, m)) / 2000, 100, label = i)
    set.seed(7)
    U <- rnac(6000, m)
    expect_true(all(U > 0 & U < 1), label = i)
    for (j in 1:3)
      expect_gt(ks.test(U[, j], "punif")$p.value, 1e-3)
    expect_true(all(abs(cdf_z(U, pts, m)) < 4.5), label = i)
  }
  set.seed(3)
  expect_true(all(rnac(5, models[[3]]) < 1))
})

test_that("a root at theta near 0 leaves its children their own law, down to the smallest double", {
  # below theta = 2^-120 the root's V is 1 / theta (its spread is below the
  # resolution of a double), and its variables are independent of the
  # child's, which follow the child's own copula
  child <- nacModel("Clayton", 2, 1:2)
  pts <- rbind(c(0.5, 0.5, 0.5), c(0.9, 0.3, 0.4), c(0.2, 0.7, 0.8), c(0.6, 0.9, 0.95))
  want <- pts[, 1] * pnac(pts[, 2:3], child)
  for (th in c(1e-40, 1e-310, 5e-324)) {
    set.seed(9)
    U <- rnac(6000, nacModel("Clayton", th, 1, nacModel("Clayton", 2, 2:3)))
    expect_true(all(U > 0 & U < 1), label = format(th))
    for (j in 1:3)
      expect_gt(ks.test(U[, j], "punif")$p.value, 1e-3)
    emp <- apply(pts, 1, function(u) mean(colSums(t(U) <= u) == 3))
    expect_true(all(abs(emp - want) / sqrt(want * (1 - want) / 6000) < 4.5), label = format(th))
  }
  # (rows of exactly 1, 0, 0 before)
  U <- rnac(200, nacModel("Clayton", 5e-324, 1, nacModel("Clayton", 1e-10, 2:3)))
  expect_true(all(U > 0 & U < 1))
})

test_that("Frank models with theta below 2^-54, where e^-theta rounds to 1, sample", {
  # each at independence to double precision, or the child's copula beside
  # an independent root variable
  pts <- rbind(c(0.5, 0.5, 0.5), c(0.9, 0.3, 0.4), c(0.2, 0.7, 0.8), c(0.6, 0.9, 0.95))
  indep <- apply(pts, 1, prod)
  cases <- list(
    list(m = nacModel("Frank", 1e-17, 1:3), want = indep),
    list(m = nacModel("Frank", 3e-17, 1:3), want = indep),
    list(m = nacModel("Frank", 5e-324, 1:3), want = indep),
    list(m = nacModel("Frank", 1e-17, 1, nacModel("Frank", 2e-17, 2:3)), want = indep),
    list(m = nacModel("Frank", 1e-17, 1, nacModel("Frank", 5, 2:3)),
         want = pts[, 1] * pnac(pts[, 2:3], nacModel("Frank", 5, 1:2))))
  for (i in seq_along(cases)) {
    set.seed(12)
    U <- rnac(6000, cases[[i]]$m)
    expect_true(all(U > 0 & U < 1), label = i)
    for (j in 1:3)
      expect_gt(ks.test(U[, j], "punif")$p.value, 1e-3)
    w <- cases[[i]]$want
    emp <- apply(pts, 1, function(u) mean(colSums(t(U) <= u) == 3))
    expect_true(all(abs(emp - w) / sqrt(w * (1 - w) / 6000) < 4.5), label = i)
  }
})

test_that("a model of many variables takes no memory of its size to check, print or sample from with n = 0", {
  d <- 5e7
  gc(reset = TRUE)
  before <- sum(gc()[, 6])
  m <- nacModel("Gumbel", 2, seq_len(d))
  U <- rnac(0, m)
  out <- capture.output(print(m))
  used <- sum(gc()[, 6]) - before
  expect_identical(dim(U), c(0L, as.integer(d)))
  expect_identical(out[2], "  theta = 2 (tau = 0.5): variables 1:50000000")
  # 50e6 variables as integers alone would be 200 MB
  expect_lt(used, 50)
})

test_that("a result larger than the memory available is refused before it is allocated", {
  m <- nacModel("Gumbel", 2, 1:1e6, nacModel("Gumbel", 3, 1e6 + 1:2))
  cases <- list(
    list(quote(rnac(1e8, m)), paste("'n' must be at most [0-9]+ for a model of dimension 1000002 here:",
                                    "the call would take about 1.6 PB at its peak \\(its result 800 TB\\),",
                                    "and .* of memory is available")),
    list(quote(rnacopula(1e8, "Clayton", 1, 2, 1e6)),
         paste("'n' must be at most [0-9]+ for a model of dimension 1000000 here:",
               "the call would take about 1.6 PB at its peak \\(its result 800 TB\\),",
               "and .* of memory is available")))
  skip_if(!is.finite(velmora:::nac_memory_available()), "the system does not report its memory")
  for (cs in cases) {
    set.seed(1)
    before <- .Random.seed
    err <- tryCatch(eval(cs[[1]]), error = identity)
    expect_match(conditionMessage(err), paste0("^", cs[[2]], "$"))
    expect_identical(conditionCall(err), cs[[1]])
    expect_identical(.Random.seed, before)
  }
})

# The memory the system reports as available, 'bytes', and asked for calls
# above 'ask' bytes, until the calling test ends.
local_memory <- function(bytes, ask = 2^31, envir = parent.frame()) {
  ns <- asNamespace("velmora")
  old <- mget(c("nac_memory_available", "nac_memory_ask"), ns)
  set <- function(values) for (nm in names(values)) {
    unlockBinding(nm, ns)
    assign(nm, values[[nm]], ns)
    lockBinding(nm, ns)
  }
  set(list(nac_memory_available = function() bytes, nac_memory_ask = ask))
  withr::defer(set(old), envir = envir)
}

test_that("a call whose peak, not only its result, exceeds the memory available is refused up front", {
  m3 <- nacModel("Gumbel", 2, 1, nacModel("Gumbel", 3, 2:3))
  rows <- function(k, peak, result)
    sprintf("'n' must be at most %s for a model of dimension 3 here: the call would take about %s at its peak (its result %s), and 10 GB of memory is available",
            k, peak, result)
  local_memory(1e10)
  cases <- list(
    # the inverse transform: three results, 16 doubles a row and a block
    list(quote(rnac(1e9, m3, given = c("2" = 0.5))), rows(49328911, "200 GB", "24 GB")),
    # in blocks: the result fits, twice the result does not
    list(quote(rnac(3e8, m3)), rows(208245952, "14 GB", "7.2 GB")),
    # one stream of 3e8 rows: 16 doubles a row besides
    list(quote(rnac(3e8, m3, blocksize = 3e8)), rows(56818181, "53 GB", "7.2 GB")),
    list(quote(rnacopula(3e8, "Gumbel", 2, 3, 2, 1)), rows(56818181, "53 GB", "7.2 GB")))
  for (cs in cases) {
    expect_error_no_draw(eval(cs[[1]]), cs[[2]])
    expect_identical(conditionCall(tryCatch(eval(cs[[1]]), error = identity)), cs[[1]])
  }
  # the points of pnac(), dnac() and rosenblatt(), the data of fitNAC()
  # and gofNAC(), from 150 MB available on
  local_memory(1.5e8, ask = 0)
  x <- matrix(runif(1.5e6), 5e5)
  pts <- function(k, peak, result)
    sprintf("'u' must have at most %s rows for a model of dimension 3 here: the call would take about %s at its peak (its result %s), and 150 MB of memory is available",
            k, peak, result)
  cases <- list(
    list(quote(pnac(x, m3)), pts(197278, "170 MB", "4 MB")),
    list(quote(dnac(x, m3)), pts(98639, "210 MB", "4 MB")),
    list(quote(rosenblatt(x, m3)), pts(89672, "220 MB", "12 MB")),
    list(quote(fitNAC(x, "Gumbel")),
         "'x' must have at most 25292 rows for 3 columns here: the call would take about 450 MB at its peak, and 150 MB of memory is available"),
    list(quote(gofNAC(x, m3, B = 1)),
         "'x' must have at most 23485 rows for 3 columns here: the call would take about 470 MB at its peak, and 150 MB of memory is available"))
  for (cs in cases) {
    expect_error_no_draw(eval(cs[[1]]), cs[[2]])
    expect_identical(conditionCall(tryCatch(eval(cs[[1]]), error = identity)), cs[[1]])
  }
  # under a parallel plan every worker holds a fit, and rnac()'s groups of
  # blocks are in flight
  skip_if_not_installed("future")
  oplan <- future::plan("multisession", workers = 2)
  withr::defer(future::plan(oplan))
  local_memory(5e8, ask = 0)
  expect_error_no_draw(gofNAC(x, m3, B = 4),
    "'x' must have at most 178676 rows for 3 columns and 2 workers here: the call would take about 920 MB at its peak, and 500 MB of memory is available")
  local_memory(1e10)
  expect_error_no_draw(rnac(3e8, m3), rows(138772380, "22 GB", "7.2 GB"))
})
