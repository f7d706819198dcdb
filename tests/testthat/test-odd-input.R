# Odd input: every registered routine, given any R object in any argument,
# must end in a vector of doubles of the right length or in an R error
# with a message -- never a crash, a hang that a time limit cannot stop, or
# a write into one of its arguments.  A stop by the elapsed-time limit
# counts as ending: the unbounded rejection loops check for interrupts.

odd_pool <- list(
  "NULL"          = NULL,
  "numeric(0)"    = numeric(0),
  "NA"            = NA,
  "NA_real_"      = NA_real_,
  "NaN"           = NaN,
  "Inf"           = Inf,
  "-Inf"          = -Inf,
  "-1"            = -1,
  "0"             = 0,
  "tiny"          = 5e-324,
  # far beyond the int range: a count this large is refused by R
  "huge"          = 1e300,
  "-huge"         = -1e300,
  "2^31"          = 2147483648,
  "length 2"      = c(0.5, 2),
  "integer"       = 3L,
  "NA_integer_"   = NA_integer_,
  "logical"       = TRUE,
  "character"     = "a",
  "NA_character_" = NA_character_,
  "list"          = list(1),
  "function"      = function(x) x,
  "complex"       = 1 + 2i,
  "factor"        = factor("b"),
  "matrix"        = matrix(c(0.25, 0.5, 1, 2), 2),
  "raw"           = as.raw(1)
)

# A valid call of each routine, and the argument whose length (or, for a
# count, first element) fixes the length of the result.  The vectors are
# long enough (40 doubles) that R allocates them, and the results, one by
# one from the C heap, where AddressSanitizer sees any access past the end.
odd_V0 <- seq(0.5, 5, length.out = 40)
odd_routines <- list(
  sinc_c          = list(args = list(x = seq(-2, 2, length.out = 40)),
                         size = "x"),
  A__c            = list(args = list(x = seq(0, 3, length.out = 40),
                                     alpha = 0.3, I_alpha = 0.7), size = "x"),
  polyn_eval      = list(args = list(coef = c(1, -2, 3),
                                     x = seq(-1, 2, length.out = 40)),
                         size = "x"),
  rstable_c       = list(args = list(n = 40L, alpha = 0.5), size = "count:n"),
  "retstable_c SR" = list(args = list(V0 = odd_V0, h = 1, alpha = 0.5,
                                      method = "SR"), size = "V0"),
  "retstable_c DR" = list(args = list(V0 = odd_V0, h = 1, alpha = 0.5,
                                      method = "DR"), size = "V0"),
  rLog_vec_c      = list(args = list(n = 40L, p = 0.5, Ip = 0.5),
                         size = "count:n"),
  rSibuya_vec_c   = list(args = list(n = 40L, alpha = 0.5), size = "count:n"),
  rF01Frank_vec_c = list(args = list(V0 = odd_V0, theta0 = 1, theta1 = 2,
                                     rej = 1, approx = 100L), size = "V0"),
  rF01Joe_vec_c   = list(args = list(V0 = odd_V0, alpha = 0.5,
                                     approx = 100), size = "V0")
)

# Cases that are known to fault in the native code and are skipped until
# fixed: "routine|argument=pool name" (one argument) or "routine|combo k".
odd_known_faults <- character(0)

odd_routine_name <- function(label) sub(" .*", "", label)

# The length a successful call must return, or NA when the call must fail
# (a count that is not a non-negative int).
odd_expected_length <- function(info, args) {
  if (startsWith(info$size, "count:")) {
    n <- args[[sub("count:", "", info$size)]]
    if (!is.atomic(n) || length(n) == 0L || is.raw(n))
      return(NA_integer_)
    k <- suppressWarnings(as.integer(unclass(n)[1L]))
    if (is.na(k) || k < 0L) NA_integer_ else k
  } else {
    length(args[[info$size]])
  }
}

# Runs one call under an elapsed-time limit; returns "" when it ended as it
# must, or a description of what went wrong.
odd_run <- function(label, args, limit = 2) {
  info <- odd_routines[[label]]
  before <- args
  set.seed(1)
  res <- tryCatch({
    setTimeLimit(elapsed = limit, transient = TRUE)
    on.exit(setTimeLimit(elapsed = Inf), add = TRUE)
    suppressWarnings(do.call(.Call, c(list(odd_routine_name(label)),
                                      unname(args), PACKAGE = "velmora")))
  }, error = function(e) e)
  setTimeLimit(elapsed = Inf)
  if (!identical(args, before))
    return("modified an argument")
  if (inherits(res, "error")) {
    msg <- conditionMessage(res)
    return(if (length(msg) == 1L && !is.na(msg) && nzchar(msg)) "" else
      "error without a message")
  }
  want <- odd_expected_length(info, args)
  if (!is.double(res))
    return(sprintf("returned a %s", typeof(res)))
  if (is.na(want))
    return(sprintf("returned a vector of length %d for an invalid count",
                   length(res)))
  if (length(res) != want)
    return(sprintf("returned length %d, expected %d", length(res), want))
  if (label != "polyn_eval" && !is.null(attributes(res)))
    return("result carries attributes")
  ""
}

# One argument at a time replaced by each value of the pool.
odd_single_cases <- function() {
  cases <- list()
  for (label in names(odd_routines)) {
    valid <- odd_routines[[label]]$args
    for (arg in names(valid)) {
      for (v in names(odd_pool)) {
        args <- valid
        args[arg] <- odd_pool[v]
        cases[[length(cases) + 1L]] <- list(
          label = label, id = sprintf("%s|%s=%s", label, arg, v), args = args)
      }
    }
  }
  cases
}

# Random combinations from a fixed seed: each argument is the valid one or
# a value of the pool, with equal chance.
odd_combo_cases <- function(per_routine = 12L, seed = 20240611L) {
  old <- if (exists(".Random.seed", globalenv())) get(".Random.seed", globalenv())
  on.exit(if (is.null(old)) rm(".Random.seed", envir = globalenv()) else
    assign(".Random.seed", old, globalenv()))
  set.seed(seed)
  cases <- list()
  for (label in names(odd_routines)) {
    valid <- odd_routines[[label]]$args
    for (k in seq_len(per_routine)) {
      args <- valid
      picks <- character(0)
      for (arg in names(valid)) {
        if (runif(1) < 0.5) {
          v <- names(odd_pool)[sample.int(length(odd_pool), 1L)]
          args[arg] <- odd_pool[v]
          picks <- c(picks, sprintf("%s=%s", arg, v))
        }
      }
      cases[[length(cases) + 1L]] <- list(
        label = label, args = args,
        id = sprintf("%s|combo %d (%s)", label, k,
                     paste(picks, collapse = ", ")))
    }
  }
  cases
}

odd_check <- function(cases) {
  bad <- character(0)
  for (case in cases) {
    key <- sub(" \\(.*", "", case$id)
    if (key %in% odd_known_faults)
      next
    why <- odd_run(case$label, case$args)
    if (nzchar(why))
      bad <- c(bad, sprintf("%s: %s", case$id, why))
  }
  bad
}

test_that("each routine ends cleanly with one odd argument at a time", {
  cases <- odd_single_cases()
  for (label in names(odd_routines)) {
    mine <- Filter(function(cs) cs$label == label, cases)
    expect_identical(odd_check(mine), character(0), label = label)
  }
})

test_that("each routine ends cleanly for random combinations of odd arguments", {
  cases <- odd_combo_cases()
  for (label in names(odd_routines)) {
    mine <- Filter(function(cs) cs$label == label, cases)
    expect_identical(odd_check(mine), character(0), label = label)
  }
})

test_that("an unbounded rejection loop is stopped by the elapsed-time limit", {
  # Frank by Joe variates accepted with probability p1^J, where p1 is
  # about 0.01 and J >= V0 = 100: no trial is ever accepted, so only the
  # time limit ends the call
  res <- tryCatch({
    setTimeLimit(elapsed = 0.5, transient = TRUE)
    on.exit(setTimeLimit(elapsed = Inf), add = TRUE)
    vcall("rF01Frank_vec_c", 100, 0.005, 0.01, -1, 1000L)
  }, error = function(e) e)
  setTimeLimit(elapsed = Inf)
  expect_s3_class(res, "error")
  expect_match(conditionMessage(res), "time limit")
})
