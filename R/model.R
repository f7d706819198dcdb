## Nested Archimedean copula models: a tree of nodes, each with a family,
## a parameter theta, the variables attached to it directly and its child
## nodes.  The copula of the tree is
##
##   C(u) = psi(sum_{j in vars} psi^{-1}(u_j) + sum_{k} psi^{-1}(C_k(u)))
##
## with psi the node's generator and C_k the copulas of its children.  It
## is a proper copula when every child's theta is at least its parent's
## (the sufficient nesting condition of all five families, McNeil 2008).
##
## A model object is a list of class "nacModel" with components family,
## theta, vars (sorted integers) and children (a list of "nacModel"
## objects).  A plain Archimedean copula is a node without children.

nacModel <- function(family, theta, vars = integer(0), children = list()) {
  call <- sys.call()
  family <- check_family(family, call = call)
  check_given(theta, "theta", call)
  if (!is.numeric(theta) || length(theta) != 1L ||
      !isTRUE(nac_theta_ok(family, theta)))
    check_fail(sprintf("'theta' must be a single number in %s for the %s family",
                       nac_theta_text(family), family), call)
  theta <- as.double(theta)
  ## the checks take memory in proportion to a chunk of 'vars' at most (a
  ## sequence such as 1:1e9 is not expanded): min() and max() for the range,
  ## strict order for distinctness where it holds
  vars_msg <- "'vars' must be a vector of distinct positive whole numbers"
  if (!is.numeric(vars) || anyNA(vars))
    check_fail(vars_msg, call)
  if (length(vars)) {
    lo <- min(vars)
    hi <- max(vars)
    if (!is.finite(lo) || !is.finite(hi) || lo < 1 || hi > .Machine$integer.max ||
        (!is.integer(vars) && !nac_all_whole(vars)))
      check_fail(vars_msg, call)
  }
  vars <- as.integer(vars)
  if (is.unsorted(vars, strictly = TRUE)) {
    if (anyDuplicated(vars))
      check_fail(vars_msg, call)
    vars <- sort(vars)
  }
  if (inherits(children, "nacModel"))
    children <- list(children)
  if (!is.list(children) ||
      !all(vapply(children, inherits, logical(1), "nacModel")))
    check_fail("'children' must be a list of nacModel() objects", call)
  children <- unname(children)
  for (k in seq_along(children)) {
    ch <- children[[k]]
    if (ch$family != family)
      check_fail(sprintf("'children' must be of the %s family, as their parent (child %d is %s)",
                         family, k, ch$family), call)
    if (ch$theta < theta)
      check_fail(sprintf("'children' must have theta >= the parent's theta %s (child %d has %s)",
                         format(theta), k, format(ch$theta)), call)
  }
  if (!length(vars) && !length(children))
    check_fail("'vars' and 'children' must not both be empty", call)
  if (length(children)) {
    all_vars <- c(vars, unlist(lapply(children, nac_vars)))
    dup <- anyDuplicated(all_vars)
    if (dup)
      check_fail(sprintf("'vars' and 'children' must not share variables (variable %d appears twice)",
                         all_vars[dup]), call)
  }
  structure(list(family = family, theta = theta, vars = vars,
                 children = children), class = "nacModel")
}

## All variables of the subtree, sorted.
nac_vars <- function(model)
  sort(c(model$vars, unlist(lapply(model$children, nac_vars))))

## TRUE when every element of the double vector x is a whole number,
## checked in chunks of 2^20 elements.
nac_all_whole <- function(x) {
  n <- length(x)
  for (i in seq(1, n, by = 1048576)) {
    ch <- x[i:min(n, i + 1048575)]
    if (any(ch != floor(ch)))
      return(FALSE)
  }
  TRUE
}

## The dimension of a complete model: its number of variables, counted
## node by node (nacModel() has made them distinct).
nac_dim <- function(model)
  length(model$vars) + sum(vapply(model$children, nac_dim, 0L))

## The largest variable of the model (0 for none).
nac_max_var <- function(model)
  max(if (length(model$vars)) model$vars[length(model$vars)] else 0L,
      vapply(model$children, nac_max_var, 0L))

## The nodes in preorder (a node, then its children's subtrees in order),
## as a list of records: the node, the index of its parent (0 for the
## root) and its depth (0 for the root).
nac_nodes <- function(model) {
  out <- list()
  walk <- function(node, parent, depth) {
    out[[length(out) + 1L]] <<- list(node = node, parent = parent,
                                     depth = depth)
    me <- length(out)
    for (ch in node$children) walk(ch, me, depth + 1L)
  }
  walk(model, 0L, 0L)
  out
}

## Stops unless 'model' is a nacModel whose variables are exactly 1..d.
## Returns the model.
check_model <- function(model, name = "model", call = check_caller()) {
  check_given(model, name, call)
  if (!inherits(model, "nacModel"))
    check_fail(sprintf("'%s' must be a nacModel() object", name), call)
  ## the variables are distinct positive whole numbers, so they are 1 to d
  ## exactly when the largest is their number d; nothing of the model's
  ## size is allocated unless they are not
  d <- nac_dim(model)
  if (nac_max_var(model) != d) {
    v <- nac_vars(model)
    missing <- setdiff(seq_len(max(v)), v)
    check_fail(sprintf("'%s' must have the variables 1 to %d (variable %d is missing)",
                       name, max(v), missing[1L]), call)
  }
  model
}

print.nacModel <- function(x, digits = getOption("digits") - 3L, ...) {
  d <- nac_dim(x)
  complete <- nac_max_var(x) == d
  cat(sprintf("Nested Archimedean copula: %s family, dimension %d%s\n",
              x$family, d,
              if (complete) "" else " (variables not 1 to d: a part of a model)"))
  for (rec in nac_nodes(x)) {
    nd <- rec$node
    tau <- theta2tau(nd$family, nd$theta)
    vars <- if (length(nd$vars))
      paste0(": ", if (length(nd$vars) == 1L) "variable " else "variables ",
             format_vars(nd$vars)) else ""
    cat(strrep("  ", rec$depth + 1L),
        sprintf("theta = %s (tau = %s)%s\n",
                format(nd$theta, digits = digits),
                format(tau, digits = digits), vars), sep = "")
  }
  invisible(x)
}

## "1, 2, 5:9" style list of sorted whole numbers, runs shortened.
format_vars <- function(v) {
  n <- length(v)
  if (!n)
    return("")
  ## a single run (as 1:1e9) without expanding it
  brk <- if (n && v[n] - v[1L] == n - 1L) integer(0) else which(diff(v) != 1L)
  first <- c(1L, brk + 1L)
  last <- c(brk, n)
  paste(ifelse(last - first > 1L, paste0(v[first], ":", v[last]),
               ifelse(last > first, paste0(v[first], ", ", v[last]),
                      paste(v[first]))), collapse = ", ")
}
