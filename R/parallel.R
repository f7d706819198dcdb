## Block-wise sampling for rnac().
##
## For n above the block size, the rows are drawn in consecutive blocks of
## 'blocksize' rows (the last one shorter), each from its own L'Ecuyer-CMRG
## stream: block 1 from the seed that nac_block_seed() forms from the
## caller's generator, block k + 1 from parallel::nextRNGStream() of block
## k's seed.  Within a block the draws are those of rnac_stream() (its
## documented order).  The matrix so depends on the caller's seed and the
## block size only: not on the number of workers, nor on how the blocks are
## grouped into futures, nor on the backend chosen with future::plan().
##
## The blocks go in groups of consecutive blocks through the future
## framework when the future package is installed and a plan other than
## future's sequential one is set; otherwise every block is drawn in this
## session and its columns are written in place into the n x d result,
## which is allocated once, before anything is drawn.  Through the future
## framework, each future writes its blocks in place into the matrix of its
## group, and the parent copies each group's rows into the result as soon
## as the group is collected, keeping at most one group in flight per
## worker, so that it holds little more than the result: the groups are
## cut so that each holds about 1 / (nac_groups_per_worker * workers) of
## the rows.
## Every block signals one progress step through progressr (when
## installed), which shows only where the user has enabled progressr's
## handlers.

## The kind code of the blocks' .Random.seed: L'Ecuyer-CMRG (7) with
## "Inversion" (3) normals and "Rejection" (1) sampling, whatever the kinds
## of the caller or of the worker.
nac_block_kind <- 10407L

## The moduli of the two components of L'Ecuyer's MRG32k3a.
nac_lecuyer_m <- c(4294967087, 4294944443)

## How many groups of blocks per worker: more groups bound the memory that
## results waiting to be collected take in the parent, fewer save the cost
## of each future.
nac_groups_per_worker <- 2L

## The seed of block 1, as a .Random.seed vector of the L'Ecuyer-CMRG kind.
## Draws six uniforms u_1, ..., u_6 with runif(6) from the caller's stream,
## whatever its kind, and forms the six seeds of the generator as
## s_i = 1 + floor(u_i (m_1 - 1)) for i = 1, 2, 3 and
## s_i = 1 + floor(u_i (m_2 - 1)) for i = 4, 5, 6: each component in
## [1, m - 1], so never all zero.  Seeds above 2^31 - 1 are stored as
## negative integers, as R stores them.
nac_block_seed <- function() {
  u <- runif(6L)
  m <- rep(nac_lecuyer_m, each = 3L)
  s <- 1 + pmin(floor(u * (m - 1)), m - 2)
  s[s > 2147483647] <- s[s > 2147483647] - 4294967296
  c(nac_block_kind, as.integer(s))
}

## Saves the generator state of this session: .Random.seed in the global
## environment (or its absence) and the three kinds.  Returns a function
## that puts it back.  Where .Random.seed was absent, the kinds are set back
## with RNGkind() first (which can only repeat a warning about kinds the
## session had already chosen) and the .Random.seed that this leaves is
## removed.
nac_rng_keep <- function() {
  genv <- globalenv()
  had <- exists(".Random.seed", envir = genv, inherits = FALSE)
  seed <- if (had) get(".Random.seed", envir = genv, inherits = FALSE)
  kind <- RNGkind()
  function() {
    if (had) {
      assign(".Random.seed", seed, envir = genv)
    } else {
      suppressWarnings(RNGkind(kind[1L], kind[2L], kind[3L]))
      if (exists(".Random.seed", envir = genv, inherits = FALSE))
        rm(".Random.seed", envir = genv)
    }
  }
}

## Draws consecutive blocks with 'sizes' rows each, the first from the
## stream with .Random.seed 'seed' and every further one from the next
## stream, into one matrix with the blocks' rows in order; signals tick()
## after each block.  With 'put', nothing is allocated: each column of each
## block goes to put(rows, j, x) as soon as it is drawn, 'rows' counting
## from the first row of the first block, and NULL is returned.  Runs where
## the future is evaluated and leaves that session's generator state as it
## found it.
nac_draw_blocks <- function(seed, sizes, model, approx, tick, put = NULL) {
  if (is.null(put)) {
    U <- .Call(K_alloc_result$address, sum(sizes), nac_dim(model))
    nac_draw_blocks(seed, sizes, model, approx, tick,
                    function(rows, j, x)
                      .Call(K_put_column$address, U, rows[1L] - 1, j, x))
    return(U)
  }
  restore <- nac_rng_keep()
  on.exit(restore())
  genv <- globalenv()
  row <- 0L
  for (b in seq_along(sizes)) {
    if (b > 1L)
      seed <- parallel::nextRNGStream(seed)
    assign(".Random.seed", seed, envir = genv)
    rows <- row + seq_len(sizes[b])
    rnac_stream(sizes[b], model, approx, function(j, x) put(rows, j, x))
    row <- row + sizes[b]
    tick()
  }
  invisible(NULL)
}

## A progressor with 'steps' steps that finishes when the function that
## called this one returns, or a function that does nothing where progressr
## is not installed.
nac_progress <- function(steps) {
  if (requireNamespace("progressr", quietly = TRUE))
    progressr::progressor(steps = steps, envir = parent.frame())
  else
    function(...) invisible(NULL)
}

## The number of workers of the future plan where rnac() and gofNAC() send
## futures to it (future installed, a plan other than sequential), else 0.
nac_future_workers <- function() {
  if (!requireNamespace("future", quietly = TRUE) ||
      inherits(future::plan(), "sequential"))
    return(0L)
  as.integer(future::nbrOfWorkers())
}

## n observations (n > blocksize) in blocks, as described above, through
## the future framework when 'with_future' and in a loop otherwise, errors
## of the framework reported in 'call'.  After the call the caller's
## stream stands where the six uniforms of nac_block_seed() left it, and
## its kinds are those it had.
rnac_blocks <- function(n, model, approx, blocksize,
                        with_future = requireNamespace("future",
                                                       quietly = TRUE),
                        call = NULL) {
  nb <- as.integer(ceiling(n / blocksize))
  ## the result is allocated before anything is drawn (its elements unset:
  ## the blocks write every row of every column)
  U <- .Call(K_alloc_result$address, n, nac_dim(model))
  seed <- seed1 <- nac_block_seed()
  genv <- globalenv()
  caller <- get(".Random.seed", envir = genv, inherits = FALSE)
  on.exit(assign(".Random.seed", caller, envir = genv))
  bs <- as.integer(blocksize)
  sizes <- rep(bs, nb)
  sizes[nb] <- n - (nb - 1L) * bs

  ## under future's sequential plan the futures would be evaluated in this
  ## session one after the other: the blocks are drawn here directly
  if (with_future && inherits(future::plan(), "sequential"))
    with_future <- FALSE
  workers <- if (with_future) future::nbrOfWorkers() else 1
  ng <- as.integer(min(nb, nac_groups_per_worker * workers))
  ## blocks first[g] to last[g] make group g
  first <- as.integer(floor((seq_len(ng) - 1) * nb / ng)) + 1L
  last <- c(first[-1L] - 1L, nb)
  gseed <- vector("list", ng)
  b <- 1L
  for (g in seq_len(ng)) {
    for (k in seq_len(first[g] - b)) seed <- parallel::nextRNGStream(seed)
    b <- first[g]
    gseed[[g]] <- seed
  }
  rows <- function(g)
    seq.int((first[g] - 1L) * bs + 1L, (first[g] - 1L) * bs +
              sum(sizes[first[g]:last[g]]))
  tick <- nac_progress(nb)

  if (!with_future) {
    ## every block is drawn in this session and written in place
    nac_draw_blocks(seed1, sizes, model, approx, tick,
                    function(rows, j, x)
                      .Call(K_put_column$address, U, rows[1L] - 1, j, x))
    return(U)
  }
  launch <- function(g)
    future::future(
      quote(draw(seed, sizes, model, approx, tick)), substitute = FALSE,
      globals = list(draw = nac_draw_blocks, seed = gseed[[g]],
                     sizes = sizes[first[g]:last[g]], model = model,
                     approx = approx, tick = tick),
      seed = FALSE, label = sprintf("rnac-%d/%d", g, ng))
  window <- as.integer(min(ng, workers))
  fs <- vector("list", ng)
  nac_future_guard({
    for (g in seq_len(window)) fs[[g]] <- launch(g)
    ## the next group is launched as soon as one is collected, before its
    ## rows are copied, so that the worker draws while this session copies
    for (g in seq_len(ng)) {
      Ug <- future::value(fs[[g]])
      fs[g] <- list(NULL)
      if (g + window <= ng)
        fs[[g + window]] <- launch(g + window)
      U[rows(g), ] <- Ug
      rm(Ug)
    }
  }, "rnac()", "blocks", call, function() nac_held_cluster(fs))
  U
}

## ---------------------------------------------------------------------
## Recovery of the plan after a call that stopped early.
##
## An interrupt or an error leaves futures on the workers whose results
## are never collected.  The workers go on computing them (for minutes,
## with the memory of their results), and the next future sent to such a
## worker waits until it is done; under Ctrl-C at a terminal the workers,
## in the same process group, are interrupted too and may never answer,
## so that it waits for good.  A worker that has died makes the next
## future fail with an error of the future framework.  So on such an exit
## the worker processes of the plan are stopped where some hold
## uncollected futures (and the plan is future's multisession, whose
## workers are local processes this session started), their connections
## closed, and the plan is set anew, which starts fresh workers.

## Evaluates 'expr', which launches futures and collects their values for
## the function 'what' (as "rnac()") and its 'items' (as "blocks"), so
## that the session can go on if it stops before it has collected them
## all: on an interrupt or an error the workers of the cluster that held()
## gives (NULL for none) are stopped and the plan is set anew, with a
## message; where the future
## framework itself failed (a FutureError: a worker lost, a connection
## broken) the error is one in 'call' that says what happened and that
## the workers have been restarted.
nac_future_guard <- function(expr, what, items, call, held) {
  done <- FALSE
  on.exit(if (!done) nac_reset_plan(what, items, held()))
  value <- tryCatch(expr, FutureError = function(e) {
    done <<- TRUE
    ok <- nac_reset_plan(what, items, held(), quiet = TRUE)
    check_fail(paste0(
      "a worker of future::plan() stopped or could not be reached before ",
      what, " had collected its ", items, if (ok)
        paste0("; the workers have been restarted: call ", what, " again")
      else "; the workers could not be restarted: set the plan again with future::plan()"),
      call)
  })
  done <- TRUE
  value
}

## The cluster of workers that holds the futures 'fs' (a list of futures,
## NULL for those collected), where they are futures on a cluster of
## workers and some is not collected, as nac_future_guard()'s held()
## gives it; NULL otherwise.
nac_held_cluster <- function(fs) {
  for (f in fs)
    if (inherits(f, "ClusterFuture") && inherits(f[["workers"]], "cluster"))
      return(f[["workers"]])
  NULL
}

## Sets the future plan anew after 'what' stopped early, having first
## stopped the worker processes of the cluster 'held' under a multisession
## plan (and closed their connections, which stopping the plan then cannot
## use): a plan changed to sequential stops the workers of the plan before
## it (those that still compute only once they are done), which is then
## set again with fresh workers.  Says so unless 'quiet', and says to set
## the plan by hand where that fails.  Returns whether the plan was set
## again.
nac_reset_plan <- function(what = "rnac()", items = "blocks", held = NULL,
                           quiet = FALSE) {
  ok <- tryCatch({
    if (length(held) && inherits(future::plan("next"), "multisession") &&
        requireNamespace("parallelly", quietly = TRUE))
      for (node in held) {
        try(parallelly::killNode(node), silent = TRUE)
        try(close(node$con), silent = TRUE)
      }
    stack <- future::plan("list")
    future::plan("sequential")
    future::plan(stack)
    TRUE
  }, error = function(e) FALSE, interrupt = function(e) FALSE)
  if (!quiet)
    message(if (ok)
      sprintf("%s stopped before it had collected its %s: the workers of future::plan() have been restarted",
              what, items)
    else
      sprintf("%s stopped before it had collected its %s, and the workers could not be restarted: set the plan again with future::plan() before calling it again",
              what, items))
  invisible(ok)
}
