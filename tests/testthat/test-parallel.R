# rnac() in blocks: each block on its own L'Ecuyer-CMRG stream, the same
# matrix in this session and on parallel workers.

par_models <- list(
  gumbel = nacModel("Gumbel", 1.5, 1:2,
                    list(nacModel("Gumbel", 3, 3:6),
                         nacModel("Gumbel", 4, 7:10))),
  frank3 = nacModel("Frank", 2, 1,
                    list(nacModel("Frank", 5, 2,
                                  list(nacModel("Frank", 9, 3:4))))),
  joe = nacModel("Joe", 1.2, 1, list(nacModel("Joe", 2, 2:3),
                                     nacModel("Joe", 3.5, 4:5)))
)

# Each case: a model, n and a block size giving a few blocks; frank3 has
# more blocks than the groups of two workers, so that groups hold several
# blocks; joe's last block has a single row.
par_cases <- list(
  list(model = "gumbel", n = 2500L, blocksize = 1000, seed = 1),
  list(model = "frank3", n = 2500L, blocksize = 100, seed = 2),
  list(model = "joe", n = 1001L, blocksize = 1000, seed = 3)
)

# Saves the generator state and kinds of the session and puts them back
# when the calling test ends.
local_rng <- function(envir = parent.frame()) {
  kind <- RNGkind()
  put_back <- drop_seed()
  withr::defer({
    suppressWarnings(RNGkind(kind[1L], kind[2L], kind[3L]))
    put_back()
  }, envir = envir)
}

# The matrix that rnac() documents for n > blocksize, formed here from its
# description: six uniforms of the caller's stream make the L'Ecuyer-CMRG
# seed of block 1, every further block takes the next stream, and each
# block is a single-stream sample of its rows.  Returns the matrix and the
# uniform drawn from the caller's stream right after the six.
blocks_by_hand <- function(case) {
  model <- par_models[[case$model]]
  set.seed(case$seed)
  u <- runif(6)
  caller_next <- runif(1)
  m <- rep(c(4294967087, 4294944443), each = 3)
  s <- 1 + floor(u * (m - 1))
  s[s > 2^31 - 1] <- s[s > 2^31 - 1] - 2^32
  seed <- c(10407L, as.integer(s))
  nb <- ceiling(case$n / case$blocksize)
  sizes <- c(rep(case$blocksize, nb - 1), case$n - (nb - 1) * case$blocksize)
  kind <- RNGkind()
  out <- vector("list", nb)
  for (k in seq_len(nb)) {
    assign(".Random.seed", seed, envir = globalenv())
    out[[k]] <- rnac(sizes[k], model, blocksize = sizes[k])
    seed <- parallel::nextRNGStream(seed)
  }
  RNGkind(kind[1L], kind[2L], kind[3L])
  list(value = do.call(rbind, out), next_uniform = caller_next)
}

# rnac() for the case after set.seed(case$seed), with the uniform drawn
# right after it.
rnac_case <- function(case) {
  with_seed(case$seed, rnac(case$n, par_models[[case$model]],
                            blocksize = case$blocksize))
}

test_that("blocks are drawn on L'Ecuyer-CMRG streams seeded from six uniforms of the caller's stream", {
  local_rng()
  for (case in par_cases) {
    expected <- blocks_by_hand(case)
    got <- rnac_case(case)
    expect_identical(got$value, expected$value, label = case$model)
  }
})

test_that("the caller's stream moves on by six uniforms; repeated calls differ and set.seed() repeats them", {
  local_rng()
  kinds <- list(c("Mersenne-Twister", "Inversion", "Rejection"),
                c("Wichmann-Hill", "Inversion", "Rejection"),
                c("Knuth-TAOCP-2002", "Box-Muller", "Rejection"),
                c("L'Ecuyer-CMRG", "Inversion", "Rejection"))
  case <- par_cases[[1L]]
  model <- par_models[[case$model]]
  for (kind in kinds) {
    RNGkind(kind[1L], kind[2L], kind[3L])
    set.seed(case$seed)
    first <- rnac(case$n, model, blocksize = case$blocksize)
    after <- runif(3)
    second <- rnac(case$n, model, blocksize = case$blocksize)
    set.seed(case$seed)
    predicted <- runif(9)[7:9]
    expect_identical(after, predicted, label = kind[1L])
    expect_false(identical(first, second), label = kind[1L])
    set.seed(case$seed)
    expect_identical(rnac(case$n, model, blocksize = case$blocksize), first,
                     label = kind[1L])
  }
})

test_that("the caller's RNGkind() is left as it was", {
  local_rng()
  model <- par_models$gumbel
  kinds <- list(c("Mersenne-Twister", "Inversion", "Rejection"),
                c("Wichmann-Hill", "Inversion", "Rounding"),
                c("Marsaglia-Multicarry", "Kinderman-Ramage", "Rejection"),
                c("Knuth-TAOCP", "Ahrens-Dieter", "Rounding"),
                c("L'Ecuyer-CMRG", "Box-Muller", "Rejection"))
  for (kind in kinds) {
    suppressWarnings(RNGkind(kind[1L], kind[2L], kind[3L]))
    set.seed(4)
    rnac(300, model, blocksize = 100)
    expect_identical(RNGkind(), kind)
    # the kinds are in force, not only reported: sample() and rnorm() go on
    # as after runif(6)
    after <- suppressWarnings(list(sample(100, 5), rnorm(3)))
    set.seed(4)
    runif(6)
    expect_identical(after, suppressWarnings(list(sample(100, 5), rnorm(3))),
                     label = kind[1L])
  }
})

test_that("n at or below blocksize draws from the single stream", {
  local_rng()
  cases <- list(list(model = "gumbel", n = 1000L, blocksize = 1000),
                list(model = "frank3", n = 999L, blocksize = 1000),
                list(model = "joe", n = 1L, blocksize = 1),
                list(model = "joe", n = 0L, blocksize = 1),
                list(model = "gumbel", n = 5000L, blocksize = 1e5))
  for (case in cases) {
    model <- par_models[[case$model]]
    expected <- with_seed(7, velmora:::rnac_stream(case$n, model, 10000))
    got <- with_seed(7, rnac(case$n, model, blocksize = case$blocksize))
    expect_identical(got, expected, label = paste(case$model, case$n))
  }
  # and the default block size is 32768 rows
  expected <- with_seed(8, velmora:::rnac_stream(32768L, par_models$gumbel,
                                                 10000))
  expect_identical(with_seed(8, rnac(32768, par_models$gumbel)), expected)
  expect_identical(with_seed(8, rnac(32769, par_models$gumbel))$value,
                   with_seed(8, rnac(32769, par_models$gumbel,
                                     blocksize = 32768))$value)
})

test_that("bad block sizes are refused before anything is drawn", {
  local_rng()
  model <- par_models$gumbel
  msg <- "'blocksize' must be a single whole number in [1, 2147483647]"
  bad <- list(0, -1, 0.5, 1.5, 1e5 + 0.5, NA, NA_real_, NA_integer_, NaN,
              Inf, -Inf, 2^31, "1000", TRUE, c(100, 200), numeric(0), NULL,
              list(1000), 100 + 0i)
  for (blocksize in bad) {
    expect_error_no_draw(rnac(10, model, blocksize = blocksize), msg)
    err <- tryCatch(rnac(10, model, blocksize = blocksize),
                    error = identity)
    expect_identical(conditionCall(err),
                     quote(rnac(10, model, blocksize = blocksize)))
  }
  # accepted: whole numbers as doubles or integers, up to R's integers
  for (blocksize in list(1, 1L, 1e5, 2147483647))
    expect_identical(dim(rnac(3, model, blocksize = blocksize)), c(3L, 10L))
})

test_that("without the future framework the blocks are drawn in this session with the same matrix", {
  local_rng()
  for (case in par_cases) {
    model <- par_models[[case$model]]
    expected <- rnac_case(case)
    got <- with_seed(case$seed, velmora:::rnac_blocks(
      case$n, model, 10000, case$blocksize, with_future = FALSE))
    expect_identical(got, expected, label = case$model)
  }
})

test_that("a block leaves a session that had no stored generator state without one, and with its kinds", {
  local_rng()
  suppressWarnings(RNGkind("Wichmann-Hill", "Box-Muller", "Rounding"))
  drop_seed()
  seed <- c(10407L, 1L, 2L, 3L, 4L, 5L, 6L)
  model <- par_models$joe
  U <- velmora:::nac_draw_blocks(seed, c(20L, 5L), model, 10000,
                                 function() NULL)
  expect_false(exists(".Random.seed", envir = globalenv(), inherits = FALSE))
  expect_identical(RNGkind(), c("Wichmann-Hill", "Box-Muller", "Rounding"))
  assign(".Random.seed", seed, envir = globalenv())
  first <- rnac(20, model)
  assign(".Random.seed", parallel::nextRNGStream(seed), envir = globalenv())
  expect_identical(U, rbind(first, rnac(5, model)))
})

# Runs each case under the current plan and expects the matrices and the
# caller's stream of blocks_by_hand(); a worker whose generator state a
# block left changed is an error (future's check of RNG use).
expect_cases_match <- function(label) {
  withr::local_options(future.rng.onMisuse = "error")
  for (case in par_cases) {
    expected <- blocks_by_hand(case)
    got <- rnac_case(case)
    expect_identical(got, expected, label = paste(label, case$model))
  }
}

test_that("the same matrices under plan(sequential)", {
  skip_if_not_installed("future")
  local_rng()
  oplan <- future::plan("sequential")
  withr::defer(future::plan(oplan))
  expect_cases_match("sequential")
})

test_that("the same matrices under plan(multisession) with two workers", {
  skip_if_not_installed("future")
  local_rng()
  oplan <- future::plan("multisession", workers = 2)
  withr::defer(future::plan(oplan))
  expect_equal(future::nbrOfWorkers(), 2)
  expect_cases_match("multisession")
})

test_that("the same matrices under plan(cluster) with two local workers", {
  skip_if_not_installed("future")
  local_rng()
  oplan <- future::plan("cluster", workers = 2, rscript_libs = .libPaths())
  withr::defer(future::plan(oplan))
  expect_equal(future::nbrOfWorkers(), 2)
  expect_cases_match("cluster")
})

test_that("the same matrices under plan(multicore) with two workers", {
  skip_if_not_installed("future")
  skip_if_not(future::supportsMulticore(), "forking is not supported here")
  local_rng()
  oplan <- future::plan("multicore", workers = 2)
  withr::defer(future::plan(oplan))
  expect_cases_match("multicore")
})

test_that("each block signals one progress step, and nothing shows without progress handlers", {
  skip_if_not_installed("progressr")
  skip_if_not_installed("future")
  local_rng()
  # progressr reports only where enabled, by default in interactive
  # sessions; handlers show the steps, here a calling handler counts them
  withr::local_options(progressr.enable = TRUE)
  case <- par_cases[[2L]]            # 25 blocks
  model <- par_models[[case$model]]
  plans <- list(sequential = list("sequential"),
                multisession = list("multisession", workers = 2))
  for (name in names(plans)) local({
    oplan <- do.call(future::plan, plans[[name]])
    withr::defer(future::plan(oplan))
    amounts <- numeric(0)
    withCallingHandlers(
      rnac(case$n, model, blocksize = case$blocksize),
      progression = function(p) {
        if (identical(p$type, "update")) amounts <<- c(amounts, p$amount)
      })
    expect_identical(amounts, rep(1, 25), label = name)
    expect_silent(rnac(case$n, model, blocksize = case$blocksize))
    withr::with_options(list(progressr.enable = FALSE),
                        expect_silent(rnac(case$n, model,
                                           blocksize = case$blocksize)))
  })
})

test_that("a call that stops before collecting its blocks restarts the workers, and the next call samples", {
  skip_if_not_installed("future")
  local_rng()
  oplan <- future::plan("multisession", workers = 2)
  withr::defer(future::plan(oplan))
  # a node whose family no sampler knows fails in the worker's first block
  broken <- structure(list(family = "none", theta = 1, vars = 1:2, children = list()),
                      class = "nacModel")
  expect_message(
    expect_error(velmora:::rnac_blocks(2500L, broken, 10000, 1000)),
    "rnac() stopped before it had collected its blocks: the workers of future::plan() have been restarted",
    fixed = TRUE)
  expect_true(inherits(future::plan(), "multisession"))
  expect_equal(future::nbrOfWorkers(), 2)
  case <- par_cases[[1L]]
  expect_identical(rnac_case(case), blocks_by_hand(case))
  # a call that collects all its blocks leaves the plan's workers alone
  expect_silent(rnac(2500, par_models$gumbel, blocksize = 1000))
})

# The process ids of the workers of the current plan, and whether a
# process still runs (a stopped worker can linger as a zombie until it is
# reaped), from /proc.
worker_pids <- function()
  unique(unlist(future.apply::future_lapply(1:8, function(i) Sys.getpid())))
pid_running <- function(pid) {
  stat <- sprintf("/proc/%d/stat", pid)
  if (!file.exists(stat))
    return(FALSE)
  state <- tryCatch(strsplit(readLines(stat, warn = FALSE), ") ", fixed = TRUE)[[1L]][2L],
                    error = function(e) "X")
  !startsWith(state, "Z") && !startsWith(state, "X")
}
# Two multisession workers (and the session's generator state) until the
# calling test ends, where future.apply and, with 'proc', /proc are there.
local_workers <- function(proc = FALSE, envir = parent.frame()) {
  skip_if_not_installed("future.apply")
  if (proc)
    skip_if_not(file.exists(sprintf("/proc/%d/stat", Sys.getpid())), "no /proc to see processes")
  local_rng(envir)
  oplan <- future::plan("multisession", workers = 2)
  withr::defer(future::plan(oplan), envir = envir)
}
# Waits (at most 20 s) until none of the processes pids runs; TRUE if so.
pids_stop <- function(pids) {
  for (i in 1:200) {
    if (!any(vapply(pids, pid_running, NA)))
      return(TRUE)
    Sys.sleep(0.1)
  }
  FALSE
}

test_that("gofNAC()'s replicates restart the workers when they stop early, and the next call tests", {
  local_workers()
  expect_message(
    expect_error(velmora:::nac_replicates(4, function(b) stop("no replicate")),
                 "no replicate"),
    "gofNAC() stopped before it had collected its replicates: the workers of future::plan() have been restarted",
    fixed = TRUE)
  expect_true(inherits(future::plan(), "multisession"))
  set.seed(7)
  x <- rnac(60, nacModel("Gumbel", 2, 1:3))
  fit <- fitNAC(x, "Gumbel")
  oseq <- future::plan("sequential")
  set.seed(8)
  want <- gofNAC(x, fit, B = 4)
  future::plan(oseq)
  set.seed(8)
  # the same replicates on the fresh workers, and no message
  expect_silent(got <- gofNAC(x, fit, B = 4))
  expect_identical(got, want)
})

test_that("an early stop stops the workers that still compute uncollected futures", {
  local_workers(proc = TRUE)
  # rnac()'s blocks: one future sleeps, the other fails
  pids <- worker_pids()
  fs <- list()
  expect_message(expect_error(velmora:::nac_future_guard({
    fs[[1]] <- future::future(Sys.sleep(60))
    fs[[2]] <- future::future(stop("no block"))
    future::value(fs[[2]])
  }, "rnac()", "blocks", NULL, function() velmora:::nac_held_cluster(fs)), "no block"))
  expect_true(pids_stop(pids))
  # gofNAC()'s replicates: the second chunk sleeps, the first fails
  pids <- worker_pids()
  expect_message(expect_error(velmora:::nac_replicates(2, function(b)
    if (b == 1) stop("no replicate") else Sys.sleep(60)), "no replicate"))
  expect_true(pids_stop(pids))
  expect_length(worker_pids(), 2L)
})

test_that("a lost worker is reported in the user's call, and the workers are restarted for the next call", {
  local_workers(proc = TRUE)
  set.seed(9)
  x <- rnac(60, nacModel("Gumbel", 2, 1:3))
  fit <- fitNAC(x, "Gumbel")
  lost <- "a worker of future::plan() stopped or could not be reached before %s had collected its %s; the workers have been restarted: call %s again"
  cases <- list(list(call = quote(rnac(2500, par_models$gumbel, blocksize = 1000)),
                     what = "rnac()", items = "blocks"),
                list(call = quote(gofNAC(x, fit, B = 4)), what = "gofNAC()",
                     items = "replicates"))
  for (cs in cases) {
    pid <- worker_pids()[1L]
    tools::pskill(pid)
    expect_true(pids_stop(pid))
    err <- tryCatch(eval(cs$call), error = identity)
    expect_identical(conditionMessage(err), sprintf(lost, cs$what, cs$items, cs$what))
    expect_identical(conditionCall(err), cs$call)
    expect_no_error(eval(cs$call))
  }
})
