## Argument checks shared by the exported functions (internal, not exported).
##
## Each check stops with a message that names the argument and says what it
## must be, attributed to the exported function that called the check, and
## otherwise returns the argument in the storage type the native routine
## expects (integer counts, double numbers and vectors).  Callers pass the
## value of the check on to .Call, never the raw argument.
##
## A message always reads "'<argument>' must be ...", with the name the user
## sees, and an argument left out without a default gets R's own message,
## 'argument "<name>" is missing, with no default', in the caller's call.

## Stops with 'msg', reported as an error in 'call'.
check_fail <- function(msg, call) {
  stop(simpleError(msg, call))
}

## Used as the default of a check's 'call' argument: the call of the
## function that called the check (NULL when the check runs at top level).
## The default is evaluated in the check's frame, whose parent is that
## function.
check_caller <- function() {
  p <- sys.parent(2L)
  if (p > 0L) sys.call(p) else NULL
}

## Describes the interval with the given bounds, e.g. "(0, 1]".
format_interval <- function(lower, upper, lower_open, upper_open) {
  paste0(if (lower_open || is.infinite(lower)) "(" else "[",
         format(lower), ", ", format(upper),
         if (upper_open || is.infinite(upper)) ")" else "]")
}

## Stops with R's message for a missing argument when 'x', handed down
## from an exported function, stands for an argument the user left out and
## that has no default.  Forcing 'x' is what raises R's own error there;
## it is caught so that the error names the user's call, not a check.
check_given <- function(x, name, call = check_caller()) {
  if (missing(x) && tryCatch({ x; FALSE }, error = function(e) TRUE))
    check_fail(sprintf("argument \"%s\" is missing, with no default", name),
               call)
  invisible(TRUE)
}

## A single non-negative whole number that fits an R integer (a count of
## variates).  Returns it as an integer.
check_count <- function(n, name = "n", call = check_caller()) {
  check_given(n, name, call)
  if (!is.numeric(n) || length(n) != 1L || is.na(n) || !is.finite(n) ||
      n < 0 || n != floor(n) || n > .Machine$integer.max)
    check_fail(sprintf("'%s' must be a single non-negative whole number",
                       name), call)
  as.integer(n)
}

## A single number, not NA, in the interval from 'lower' to 'upper'; each
## bound is excluded when its '_open' flag is TRUE.  An infinite bound is
## always excluded, so the default interval admits every finite number,
## unless 'finite' is FALSE, which admits -Inf and Inf too (an infinite bound
## then no longer excludes anything).  'what' replaces the interval in the
## message when given, as in "'x' must be a single number <what>".  Returns
## the number as a double.
check_number <- function(x, name, lower = -Inf, upper = Inf,
                         lower_open = FALSE, upper_open = FALSE,
                         what = NULL, finite = TRUE, call = check_caller()) {
  check_given(x, name, call)
  ok <- is.numeric(x) && length(x) == 1L && !is.na(x) &&
    (!finite || is.finite(x)) &&
    (if (lower_open) x > lower else x >= lower) &&
    (if (upper_open) x < upper else x <= upper)
  if (!isTRUE(ok)) {
    if (is.null(what))
      what <- paste("in", format_interval(lower, upper, lower_open, upper_open))
    check_fail(sprintf("'%s' must be a single number %s", name, what), call)
  }
  as.double(x)
}

## A single whole number, not NA, from 'lower' to 'upper' (both included;
## the default range is that of R's integers).  Returns it as a double.
check_whole <- function(x, name, lower = -.Machine$integer.max,
                        upper = .Machine$integer.max, call = check_caller()) {
  check_given(x, name, call)
  if (!is.numeric(x) || length(x) != 1L || is.na(x) || !is.finite(x) ||
      x != floor(x) || x < lower || x > upper)
    check_fail(sprintf("'%s' must be a single whole number in [%s, %s]",
                       name, format(lower), format(upper)), call)
  as.double(x)
}

## A single logical value, TRUE or FALSE (not NA).  Returns it.
check_flag <- function(x, name, call = check_caller()) {
  check_given(x, name, call)
  if (!is.logical(x) || length(x) != 1L || is.na(x))
    check_fail(sprintf("'%s' must be TRUE or FALSE", name), call)
  x
}

## The number of variates of an r* function, read as base R's runif()
## reads it: a numeric (or logical) vector of length > 1 stands for its
## length, anything else must be a single non-negative whole number.  A
## data frame, a list or a character vector is refused whatever its length
## (runif() would count its columns, elements or strings).  The native
## routines count in a 32-bit int, so at most .Machine$integer.max variates
## (no long vectors).  Unlike base R, a fraction is refused rather than
## truncated, and so are NA and an empty vector.  Returns an integer.
check_n <- function(n, name = "n", call = check_caller()) {
  check_given(n, name, call)
  if ((is.numeric(n) || is.logical(n)) && !is.object(n) && length(n) > 1L) {
    if (length(n) > .Machine$integer.max)
      check_fail(sprintf("'%s' must have length at most %s: the count is a 32-bit int",
                         name, format(.Machine$integer.max)), call)
    return(length(n))
  }
  if (!is.numeric(n) || length(n) != 1L || is.na(n) || !is.finite(n) ||
      n < 0 || n != floor(n) || n > .Machine$integer.max)
    check_fail(sprintf("'%s' must be a single whole number in [0, %s] or a numeric vector of length > 1",
                       name, format(.Machine$integer.max)), call)
  as.integer(n)
}

## A numeric vector (of any length, empty included) of finite values >= 0,
## and of whole numbers when 'whole' is TRUE.  Returns it as a double
## vector without attributes.
check_V0 <- function(V0, name = "V0", call = check_caller(), whole = FALSE) {
  check_given(V0, name, call)
  if (!is.numeric(V0) || !all(is.finite(V0) & V0 >= 0) ||
      (whole && !all(V0 == floor(V0))))
    check_fail(sprintf("'%s' must be a numeric vector of finite %s >= 0", name,
                       if (whole) "whole numbers" else "values"), call)
  as.double(V0)
}

## A numeric vector of any length; NA and NaN are allowed (they give NaN in
## the arithmetic), and a logical vector of NA alone counts as numeric NA.
## With 'null_ok', NULL is accepted too.  Returns x (a logical NA vector as
## doubles), with its attributes, so that the native routine sees them.
check_numeric <- function(x, name, null_ok = FALSE, call = check_caller()) {
  check_given(x, name, call)
  if (is.logical(x) && length(x) > 0L && all(is.na(x))) {
    storage.mode(x) <- "double"
    return(x)
  }
  if (!(is.numeric(x) || (null_ok && is.null(x))))
    check_fail(sprintf("'%s' must be a numeric vector%s", name,
                       if (null_ok) " or NULL" else ""), call)
  x
}

## A single string naming one of 'choices' in full, matched ignoring case
## as family names are.  Returns the choice as spelled in 'choices'.
check_choice <- function(x, name, choices, call = check_caller()) {
  check_given(x, name, call)
  i <- if (is.character(x) && length(x) == 1L && !is.na(x))
    match(tolower(x), tolower(choices)) else NA_integer_
  if (is.na(i))
    check_fail(sprintf("'%s' must be one of %s", name,
                       paste0("\"", choices, "\"", collapse = ", ")), call)
  choices[[i]]
}

## The name of a copula family, matched ignoring case against the
## registered families (families.R).  Returns the canonical name.
check_family <- function(family, name = "family", call = check_caller())
  check_choice(family, name, nac_family_names(), call = call)

## A data set: a numeric matrix or a data frame of numeric columns (with
## 'vector_ok', also a numeric vector, taken as one column), without NA
## or NaN, with at least 'min_rows' rows and 'min_cols' columns, and with
## 'nonconstant' no column whose values are all equal.  Returns it as a
## plain double matrix (a time series loses its time attributes) with the
## column names it had.
check_data <- function(x, name = "x", min_rows = 0L, min_cols = 1L,
                       nonconstant = FALSE, vector_ok = FALSE,
                       call = check_caller()) {
  check_given(x, name, call)
  what <- if (vector_ok) "a numeric vector, matrix or data frame"
          else "a numeric matrix or data frame"
  if (is.data.frame(x)) {
    num <- vapply(x, is.numeric, NA)
    if (!all(num)) {
      j <- which(!num)[1L]
      check_fail(sprintf("'%s' must be %s: column %d (%s) is not numeric",
                         name, what, j, names(x)[j]), call)
    }
    x <- as.matrix(x)
  }
  if (!is.numeric(x) || !(is.matrix(x) || (vector_ok && is.null(dim(x)))))
    check_fail(sprintf("'%s' must be %s", name, what), call)
  if (!is.matrix(x))
    x <- matrix(x, ncol = 1L)
  else if (!identical(class(x), c("matrix", "array")) || !is.null(attr(x, "tsp")))
    x <- matrix(x, nrow(x), ncol(x), dimnames = dimnames(x))
  storage.mode(x) <- "double"
  if (anyNA(x)) {
    at <- which(is.na(x), arr.ind = TRUE)[1L, ]
    check_fail(sprintf("'%s' must have no missing values (row %d of column %d is NA)",
                       name, at[[1L]], at[[2L]]), call)
  }
  if (ncol(x) < min_cols)
    check_fail(sprintf("'%s' must have at least %d columns", name, min_cols),
               call)
  if (nrow(x) < min_rows)
    check_fail(sprintf("'%s' must have at least %d rows", name, min_rows),
               call)
  if (nonconstant) {
    const <- which(colSums(x != rep(x[1L, ], each = nrow(x))) == 0)
    if (length(const))
      check_fail(sprintf("'%s' must have no constant column (column %d is constant)",
                         name, const[1L]), call)
  }
  x
}

## The memory that this session can still take, in bytes, as the system
## reports it (MemAvailable in /proc/meminfo on Linux), or Inf where it
## does not say.
nac_memory_available <- function() {
  info <- "/proc/meminfo"
  lines <- if (file.exists(info))
    tryCatch(readLines(info, warn = FALSE), error = function(e) character(0))
  avail <- grep("^MemAvailable:[[:space:]]*[0-9]+ kB", lines, value = TRUE)
  if (!length(avail))
    return(Inf)
  1024 * as.numeric(gsub("[^0-9]", "", avail[1L]))
}

## A number of bytes as "1.6 GB".
format_bytes <- function(bytes) {
  units <- c("bytes", "kB", "MB", "GB", "TB", "PB")
  k <- max(0, min(length(units) - 1, floor(log(max(bytes, 1), 1000))))
  paste(format(signif(bytes / 1000^k, 2)), units[k + 1])
}

## Calls that take at most this many bytes do not ask the system.
nac_memory_ask <- 2^31

## Stops, before a call allocates 'bytes' of memory, when they exceed what
## the system has available, with "'<name>' must <must>: <what> would take
## <bytes>, and <available> of memory is available".  'must' is formed by
## must(<the largest count that fits>) from the count per byte 'per'.
check_memory <- function(bytes, per, name, must, what, call = check_caller()) {
  if (bytes > nac_memory_ask) {        # the system is asked only then
    avail <- nac_memory_available()
    if (bytes > avail)
      check_fail(sprintf("'%s' must %s here: %s would take %s, and %s of memory is available",
                         name, must(format(floor(avail / per))), what,
                         format_bytes(bytes), format_bytes(avail)), call)
  }
  invisible(TRUE)
}

## Stops, before a call allocates anything, when the memory it takes at
## its peak, peak(count) bytes for the count 'count' (a number of rows or
## observations, peak() increasing in it), exceeds what the system has
## available, with "'<name>' must <must> here: the call would take about
## <bytes> at its peak (its result <result>), and <available> of memory is
## available" (without the result where 'result' is NULL).  'must' is
## formed by must(<the largest count that fits>), found by bisection on
## peak().
check_peak <- function(peak, count, name, must, result = NULL,
                       call = check_caller()) {
  bytes <- peak(count)
  if (bytes > nac_memory_ask) {        # the system is asked only then
    avail <- nac_memory_available()
    if (bytes > avail) {
      lo <- 0
      hi <- count
      while (hi - lo > 1) {
        mid <- floor((lo + hi) / 2)
        if (peak(mid) <= avail) lo <- mid else hi <- mid
      }
      check_fail(sprintf("'%s' must %s here: the call would take about %s at its peak%s, and %s of memory is available",
                         name, must(format(lo, scientific = FALSE)),
                         format_bytes(bytes),
                         if (is.null(result)) ""
                         else sprintf(" (its result %s)", format_bytes(result)),
                         format_bytes(avail)), call)
    }
  }
  invisible(TRUE)
}

## The memory that the layer's calls take at their peak, in bytes, as
## functions of the number of rows n (or observations) and the dimension
## d: each is the largest allocations of the call and the garbage that R's
## collector lets them leave before it runs, measured by the high-water
## mark of the resident memory of calls from 1e5 to 4e7 rows
## (bench/memory.R, bench/MEMORY.md), and rounded up.  Blocks of rows
## (pnac(), dnac(), rosenblatt(), rnac(given =)) take at most
## nac_peak_block bytes whatever n.
nac_peak_block <- 2^27

## rnac(): the result and as much again (the columns written into it and
## the garbage they leave), and 16 doubles a row of a block
## ('blocksize', Inf for one stream), in this session; under a parallel
## plan the groups of blocks in flight and on 'workers' workers add a third
## result.  Given values ('given') draw their uniforms into the result and
## run the inverse transform in place, block by block: three results, 16
## doubles a row and a block.
nac_peak_rnac <- function(n, d, blocksize = Inf, workers = 0L, given = FALSE) {
  result <- 8 * as.double(n) * d
  if (given)
    return(3 * result + 128 * as.double(n) + nac_peak_block)
  rows <- min(as.double(n), blocksize)
  if (workers > 0L)
    3 * result + 128 * rows * workers
  else 2 * result + 128 * rows
}

## pnac(), dnac() and rosenblatt(): a copy of the points, the result of
## 'columns' values a point (d for rosenblatt()) and 'temps' doubles a row
## of temporaries (about 16 for dnac() and rosenblatt(), 6 for pnac(),
## which evaluates blocks of rows alone).
nac_peak_points <- function(n, d, columns = 1L, temps = 16)
  8 * as.double(n) * (d + columns + temps) + nac_peak_block

## fitNAC(): the ranks and their copies, the concordance counts of each
## observation (P = d (d - 1) / 2 pairs of doubles a row, twice), the
## taus' and the likelihood's temporaries; gofNAC() holds the ranks and
## one such fit per process at once, in this session and on each worker.
nac_peak_fit <- function(n, d) {
  P <- d * (d - 1) / 2
  8 * as.double(n) * (8 * d + 2 * P + 48) + nac_peak_block
}

## Stops where fitting n observations of d variables would not fit the
## memory available: one fit (fitNAC()), or with 'workers' given
## (gofNAC()'s replicates) this session's data and ranks and a fit in this
## session or at once on each of 'workers' workers of the future plan.
nac_check_fit_memory <- function(n, d, workers = NULL, call) {
  check_peak(function(k)
    if (is.null(workers)) nac_peak_fit(k, d)
    else 16 * as.double(k) * d + max(1L, workers) * nac_peak_fit(k, d), n, "x",
    function(k) sprintf("have at most %s rows for %d columns%s", k, d,
                        if (length(workers) && workers > 0L)
                          sprintf(" and %d %s", workers, if (workers == 1L) "worker" else "workers")
                        else ""),
    call = call)
}
