# Calls a registered routine of the package by its name.
vcall <- function(name, ...) .Call(name, ..., PACKAGE = "velmora")

# Runs expr with the seed set first, and returns its value together with
# the uniform drawn right after it (which shows where the stream stands).
with_seed <- function(seed, expr) {
  set.seed(seed)
  value <- expr
  list(value = value, next_uniform = runif(1))
}

# The error message of expr, or NULL when it raises none.
error_message <- function(expr) {
  tryCatch({ expr; NULL }, error = conditionMessage)
}

# Expects expr, evaluated after set.seed(seed), to fail with exactly
# message and to leave the stored generator state as it was.
expect_error_no_draw <- function(expr, message, seed = 11) {
  set.seed(seed)
  before <- .Random.seed
  err <- expect_error(expr)
  expect_identical(conditionMessage(err), message)
  expect_identical(.Random.seed, before)
}

# Expects each case list(call, message) of 'cases', evaluated in the
# caller's environment, to fail with exactly that message and with the
# call itself as the error's call (the user's call, which every refusal
# names).
expect_refusals <- function(cases, env = parent.frame()) {
  for (cs in cases) {
    err <- tryCatch(eval(cs[[1]], env), error = identity)
    expect_identical(conditionMessage(err), cs[[2]], label = deparse1(cs[[1]]))
    expect_identical(conditionCall(err), cs[[1]])
  }
}

# Removes .Random.seed from the global environment (so that a call that
# loads and stores the state shows by creating it again) and returns a
# function that puts the previous state back (and removes any new one).
drop_seed <- function() {
  had <- exists(".Random.seed", globalenv(), inherits = FALSE)
  old <- if (had) get(".Random.seed", globalenv())
  if (had) rm(".Random.seed", envir = globalenv())
  function() {
    if (had) {
      assign(".Random.seed", old, envir = globalenv())
    } else if (exists(".Random.seed", globalenv(), inherits = FALSE)) {
      rm(".Random.seed", envir = globalenv())
    }
  }
}

# Upper-tail p-value of Pearson's chi-square statistic for the counts
# observed in cells with probabilities probs (summing to 1).
chisq_pvalue <- function(observed, probs) {
  expected <- sum(observed) * probs
  pchisq(sum((observed - expected)^2 / expected), length(probs) - 1,
         lower.tail = FALSE)
}

# The uniforms that f() draws from the Mersenne-Twister stream of the seed
# (every normal, exponential and uniform is made of them): its cost, NA
# beyond 'pool'.
uniforms_drawn <- function(f, seed = 1, pool = 2e6) {
  set.seed(seed)
  stream <- runif(pool)
  set.seed(seed)
  f()
  match(runif(1), stream) - 1
}
