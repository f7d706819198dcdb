# Calls a registered routine of the package by its name.
vcall <- function(name, ...) .Call(name, ..., PACKAGE = "velmora")

# Runs expr with the seed set first, and returns its value together with
# the uniform drawn right after it (which shows where the stream stands).
with_seed <- function(seed, expr) {
  set.seed(seed)
  value <- expr
  list(value = value, next_uniform = runif(1))
}
