## Nested Archimedean copula models: a tree of nodes, each with a family,
## a parameter theta, the variables attached to it directly and its child
## nodes.  The copula of the tree is
##
##   C(u) = psi(sum_{j in vars} psi^{-1}(u_j) + sum_{k} psi^{-1}(C_k(u)))
##
## with psi the node's generator and C_k the copulas of its children.  It
## is a proper copula when every child's parameters nest in its parent's:
## for the one-parameter families when the child's theta is at least its
## parent's (McNeil 2008), for the others as the family's nest_fail()
## says.
##
## A model object is a list of class "nacModel" with components family,
## theta (the node's parameter, or its vector of parameters for a family
## of several), vars (sorted integers) and children (a list of "nacModel"
## objects).  A plain Archimedean copula is a node without children.

nacModel <- function(family, theta, vars = integer(0), children = list()) {
  call <- sys.call()
  check_given(family, "family", call)
  check_given(theta, "theta", call)
  node <- nac_node(family, theta, vars, children, call)
  nac_check_shared(node$vars, lapply(node$children, nac_vars), call)
  node
}

## A node's children may carry reflected variables (nacReflect()): their
## sets move up to the node, the root of what is built, so that only the
## root of a model holds its field 'reflect'.

## A node from its parts, checked as nacModel() checks them, with
## nacModel()'s messages in 'call': the family (matched ignoring case),
## theta in the family's range, the variables, and the children (each a
## "nacModel" of the same family with theta at least the node's).  Returns
## the node with the family's canonical name, theta as a double and the
## variables as sorted integers; the variables of the children are not
## looked at (nac_check_shared() does that).
nac_node <- function(family, theta, vars, children, call, reflect = NULL) {
  family <- check_family(family, call = call)
  fam <- nac_family_get(family)
  if (!nac_par_ok(fam, theta))
    check_fail(sprintf("'theta' must be %s for the %s family",
                       nac_par_text(fam), family), call)
  theta <- as.double(theta)
  if (is.null(vars))
    vars <- integer(0)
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
  if (is.null(children))
    children <- list()
  if (!is.list(children) ||
      !all(vapply(children, inherits, logical(1), "nacModel")))
    check_fail("'children' must be a list of nacModel() objects", call)
  children <- unname(children)
  for (k in seq_along(children)) {
    ch <- children[[k]]
    if (!identical(ch$family, family))
      check_fail(sprintf("'children' must be of the %s family, as their parent (child %d is %s)",
                         family, k, format(ch$family)), call)
    bad <- fam$nest_fail(theta, ch$theta)
    if (!is.null(bad))
      check_fail(sprintf("'children' must have %s (child %d has %s)",
                         bad$need, k, bad$has), call)
  }
  if (!length(vars) && !length(children))
    check_fail("'vars' and 'children' must not both be empty", call)
  for (k in seq_along(children)) {
    reflect <- c(reflect, children[[k]]$reflect)
    children[[k]]$reflect <- NULL
    children[[k]]$names <- NULL        # a child's numbering is its parent's
  }
  node <- structure(list(family = family, theta = theta, vars = vars,
                         children = children), class = "nacModel")
  if (length(reflect)) {
    if (!is.numeric(reflect) || anyNA(reflect) || any(reflect != floor(reflect)))
      check_fail("'model' must have whole numbers as reflected variables", call)
    dup <- anyDuplicated(reflect)
    if (dup)
      check_fail(sprintf("'model' must reflect each variable once (variable %s is reflected twice)",
                         format(reflect[dup])), call)
    node$reflect <- sort(as.integer(reflect))
  }
  node
}

## Stops unless the variables of a node ('vars') and of its children's
## subtrees (the list 'below') are all distinct.
nac_check_shared <- function(vars, below, call) {
  if (!length(below))
    return(invisible())
  all_vars <- c(vars, unlist(below))
  dup <- anyDuplicated(all_vars)
  if (dup)
    check_fail(sprintf("'vars' and 'children' must not share variables (variable %d appears twice)",
                       all_vars[dup]), call)
}

## The model checked again node by node as nacModel() checks it, with its
## messages in 'call', so that a model changed or built by hand after
## nacModel() is refused as nacModel() would refuse it.  The nodes are
## rebuilt from the leaves up (a child before its parent) without
## recursion.  Returns the rebuilt model, with canonical family names and
## sorted integer variables.
nac_recheck <- function(model, call) {
  ## the nodes in preorder, their parents, each found before it is checked
  nodes <- list(model)
  parent <- 0L
  i <- 1L
  while (i <= length(nodes)) {
    ch <- nodes[[i]]$children
    if (inherits(ch, "nacModel"))
      ch <- list(ch)
    if (is.list(ch) && all(vapply(ch, inherits, logical(1), "nacModel"))) {
      nodes <- c(nodes, ch)
      parent <- c(parent, rep(i, length(ch)))
    }
    i <- i + 1L
  }
  built <- vector("list", length(nodes))
  below <- vector("list", length(nodes))
  for (i in rev(seq_along(nodes))) {
    nd <- unclass(nodes[[i]])
    kids <- which(parent == i)
    children <- if (length(kids)) built[kids] else nd$children
    built[[i]] <- nac_node(nd$family, nd$theta, nd$vars, children, call,
                           nd$reflect)
    nac_check_shared(built[[i]]$vars, below[kids], call)
    if (i > 1L)
      below[[i]] <- c(built[[i]]$vars, unlist(below[kids]))
    built[kids] <- list(NULL)
    below[kids] <- list(NULL)
  }
  root <- built[[1L]]
  if (!is.null(model$names))
    root$names <- model$names
  root
}

## All variables of the subtree, sorted: the integer components of the
## tree (its nodes' vars; nacModel() stores them as integers), but for the
## root's reflected variables, collected by rapply(), which walks the tree
## in compiled code.
nac_vars <- function(model) {
  m <- unclass(model)
  m$reflect <- NULL                  # at the root only (nac_node())
  sort(unlist(rapply(m, function(x) x, classes = "integer", how = "list"),
              use.names = FALSE))
}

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
  sum(vapply(nac_nodes(model), function(rec) length(rec$node$vars), 0L))

## The largest variable of the model (0 for none); a node's variables are
## sorted.
nac_max_var <- function(model)
  max(0L, vapply(nac_nodes(model), function(rec) {
    v <- rec$node$vars
    if (length(v)) v[length(v)] else 0L
  }, 0L))

## The nodes in preorder (a node, then its children's subtrees in order),
## as a list of records: the node, the index of its parent (0 for the
## root) and its depth (0 for the root).
## The walk keeps a stack of the nodes still to visit instead of
## recursing, so that trees of any depth are walked within R's C stack.
## The lists of visited nodes and of the stack grow by doubling, so that
## a walk takes time linear in the number of nodes.
nac_nodes <- function(model) {
  out <- vector("list", 16L)
  n_out <- 0L
  stack <- vector("list", 16L)
  stack[[1L]] <- list(node = model, parent = 0L, depth = 0L)
  top <- 1L
  while (top > 0L) {
    rec <- stack[[top]]
    stack[top] <- list(NULL)
    top <- top - 1L
    n_out <- n_out + 1L
    if (n_out > length(out))
      length(out) <- 2L * length(out)
    ## a new list, which R stores without searching it for a cycle as it
    ## would search 'rec' (the whole subtree) before storing that
    out[[n_out]] <- list(node = rec$node, parent = rec$parent,
                         depth = rec$depth)
    ch <- rec$node$children
    if (top + length(ch) > length(stack))
      length(stack) <- 2L * (top + length(ch))
    for (k in rev(seq_along(ch))) {
      top <- top + 1L
      stack[[top]] <- list(node = ch[[k]], parent = n_out,
                           depth = rec$depth + 1L)
    }
  }
  out[seq_len(n_out)]
}

## Stops unless 'model' is a valid nacModel (checked again as nacModel()
## checks it) whose variables are exactly 1..d, or a fit (fitNAC()) that is
## valid as a whole (nac_check_fit()).  Returns the model as nac_recheck()
## rebuilds it.
check_model <- function(model, name = "model", call = check_caller()) {
  check_given(model, name, call)
  if (inherits(model, "nacFit"))
    return(nac_check_fit(model, name, call)$model)
  nac_check_model(model, name, call)
}

## The model check of check_model() for a nacModel; 'what' is what the
## message for another object says 'name' must be.  With 'complete' FALSE
## a part of a model (variables other than 1 to d) is taken too.
nac_check_model <- function(model, name, call,
                            what = "a nacModel() or fitNAC() object",
                            complete = TRUE) {
  if (!inherits(model, "nacModel"))
    check_fail(sprintf("'%s' must be %s", name, what), call)
  model <- nac_recheck(model, call)
  nac_check_reflect(model, name, call)
  ## the variables are distinct positive whole numbers, so they are 1 to d
  ## exactly when the largest is their number d; nothing of the model's
  ## size is allocated unless they are not
  d <- nac_dim(model)
  if (complete && nac_max_var(model) != d) {
    v <- nac_vars(model)
    missing <- setdiff(seq_len(max(v)), v)
    check_fail(sprintf("'%s' must have the variables 1 to %d (variable %d is missing)",
                       name, max(v), missing[1L]), call)
  }
  if (!is.null(model$names) && is.null(nac_var_names(model, d)))
    check_fail(sprintf("'%s' must have distinct variable names, one for each variable, or none",
                       name), call)
  model
}

## Stops unless the reflected variables of a model are among its variables.
nac_check_reflect <- function(model, name, call) {
  r <- model$reflect
  if (!length(r))
    return(invisible())
  v <- nac_vars(model)
  bad <- setdiff(r, v)
  if (length(bad))
    check_fail(sprintf("'%s' must have its reflected variables among its variables (variable %d is not)",
                       name, bad[1L]), call)
}

## TRUE for the reflected variables of a model of dimension d.
nac_reflected <- function(model, d) {
  r <- logical(d)
  r[model$reflect] <- TRUE
  r
}

nacReflect <- function(model, vars) {
  call <- sys.call()
  mv <- check_model_vars(model, vars, call)
  model <- mv$model
  vars <- mv$vars
  r <- model$reflect
  ## reflecting a variable twice undoes it
  r <- sort(c(setdiff(r, vars), setdiff(vars, r)))
  model$reflect <- if (length(r)) r
  model
}

## A model, or a part of one (a subtree, whose variables need not be 1 to
## d), is checked as every function checks a model before anything is
## printed, and printed as rebuilt (reflected variables of a child node
## shown with the root's, as every function takes them).
print.nacModel <- function(x, digits = getOption("digits") - 3L, ...) {
  call <- nac_method_call("print", sys.call())
  model <- nac_check_model(x, "x", call, complete = FALSE)
  nac_print_model(model, digits)
  invisible(x)
}

## Prints the checked model x.
nac_print_model <- function(x, digits) {
  d <- nac_dim(x)
  complete <- nac_max_var(x) == d
  cat(sprintf("Nested Archimedean copula: %s family, dimension %d%s\n",
              x$family, d,
              if (complete) "" else " (variables not 1 to d: a part of a model)"))
  fam <- nac_family_get(x$family)
  for (rec in nac_nodes(x)) {
    nd <- rec$node
    tau <- theta2tau(nd$family, nd$theta)
    vars <- if (length(nd$vars))
      paste0(": ", if (length(nd$vars) == 1L) "variable " else "variables ",
             format_vars(nd$vars)) else ""
    cat(strrep("  ", rec$depth + 1L),
        sprintf("%s (tau = %s)%s\n", nac_par_format(fam, nd$theta, digits),
                format(tau, digits = digits), vars), sep = "")
  }
  if (length(x$reflect))
    cat(sprintf("Reflected (1 - U): %s %s\n",
                if (length(x$reflect) == 1L) "variable" else "variables",
                format_vars(x$reflect)))
  if (is.character(x$names))
    cat("Variables:", paste(seq_along(x$names), x$names, sep = " = ",
                            collapse = ", "), "\n")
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
