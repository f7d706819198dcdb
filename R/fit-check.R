## Fits of fitNAC() checked as a whole.
##
## A fit is a list, and its parts can be changed by hand (fit$model$theta
## <- 0, fit$control$family <- "Nope") or lost.  Every function and method
## that takes a fit checks it once, as a whole, before it uses any part of
## it, so that a changed fit is refused by all of them alike instead of
## being answered by some from the parts that still look right: its model
## as every function checks a model (with nacModel()'s messages), the
## parts that the methods read for their type, and the parts that describe
## the model (the family, the table of nodes with their theta and
## variables, the reflected variables, the number of parameters) for
## agreeing with it.  Parts that no method reads are not looked at.

## The fit 'fit', named 'name' in the messages (the argument's name, as
## "object" in coef(object)), checked as described above, with the errors
## in 'call'.  Returns the fit with its model as nac_recheck() rebuilds it.
nac_check_fit <- function(fit, name, call) {
  part <- function(field) paste0(name, "$", field)
  model <- nac_check_model(fit$model, part("model"), call,
                           what = "a nacModel() object")
  d <- nac_dim(model)
  recs <- nac_nodes(model)
  K <- length(recs)
  check_whole(fit$n, part("n"), 3, call = call)
  tau <- fit$tau
  if (!is.matrix(tau) || !is.numeric(tau) || !identical(dim(tau), c(d, d)))
    check_fail(sprintf("'%s' must be the %d x %d matrix of Kendall's tau of the data",
                       part("tau"), d, d), call)
  if (!identical(fit$family, model$family))
    check_fail(sprintf("'%s' must be \"%s\", the family of '%s'", part("family"),
                       model$family, part("model")), call)
  fam <- nac_family_get(model$family)
  nac_check_fit_nodes(fit$nodes, recs, fam, part("nodes"), part("model"), call)
  r <- if (length(model$reflect)) model$reflect else integer(0)
  if (!is.numeric(fit$reflect) || !identical(as.integer(fit$reflect), r))
    check_fail(sprintf("'%s' must be the variables that '%s' reflects (%s)",
                       part("reflect"), part("model"),
                       if (length(r)) nac_and(r) else "none"), call)
  ## the number of parameters: a theta per node, or the coefficients of
  ## the family's layout (a shared theta and a delta per node)
  P <- length(nac_coef_layout(fam, vapply(recs, `[[`, 0L, "parent"))$names)
  if (!identical(as.double(fit$df), as.double(P)))
    check_fail(sprintf("'%s' must be %d, the number of parameters of '%s'",
                       part("df"), P, part("model")), call)
  if (!is.null(fit$loglik) &&
      !(is.numeric(fit$loglik) && length(fit$loglik) == 1L && !is.na(fit$loglik)))
    check_fail(sprintf("'%s' must be NULL or a single number", part("loglik")), call)
  V <- fit$vcov
  if (!is.null(V) && !(is.matrix(V) && is.numeric(V) && identical(dim(V), c(P, P))))
    check_fail(sprintf("'%s' must be NULL or a %d x %d numeric matrix",
                       part("vcov"), P, P), call)
  method <- check_choice(fit$method, part("method"), c("tau", "ml"), call = call)
  check_choice(fit$tree, part("tree"), c("agglomeration", "given", "chosen"),
               call = call)
  if (!is.null(fit$tol))
    check_number(fit$tol, part("tol"), 0, call = call)
  nac_check_fit_control(fit$control, model, method, part("control"), call)
  fit$model <- model
  fit
}

## Stops unless 'nodes' is the table of the nodes 'recs' (nac_nodes() of
## the fit's model, of the family object 'fam') in preorder, with their
## parents, variables and parameters (theta, and the family's further
## ones, as delta).
nac_check_fit_nodes <- function(nodes, recs, fam, name, model_name, call) {
  K <- length(recs)
  if (!is.data.frame(nodes) || nrow(nodes) != K ||
      !all(c("parent", "depth", "vars", fam$par_names) %in% names(nodes)))
    check_fail(sprintf("'%s' must be the table of the %d %s of '%s'", name, K,
                       if (K == 1L) "node" else "nodes", model_name), call)
  pars <- if (nac_npar(fam) == 1L) as.list(nodes$theta)
          else nac_table_par_list(nodes, fam)
  at <- which(vapply(seq_len(K), function(i) {
    nd <- recs[[i]]$node
    v <- nodes$vars[[i]]
    !(is.numeric(pars[[i]]) && identical(as.double(pars[[i]]), nd$theta) &&
        identical(as.integer(nodes$parent[i]), recs[[i]]$parent) &&
        identical(as.integer(nodes$depth[i]), recs[[i]]$depth) &&
        is.numeric(v) && identical(as.integer(v), nd$vars))
  }, NA))
  if (length(at))
    check_fail(sprintf("'%s' must be the fitted model: its theta or variables differ from those of '%s' at node %d",
                       model_name, name, at[1L]), call)
}

## Stops unless 'control' is the procedure of a fit of the model 'model'
## by the method 'method', as gofNAC() repeats it: its families among the
## registered ones and the model's among them, the method the fit's, a
## given tree a model of the same dimension, and reflect TRUE or FALSE.
nac_check_fit_control <- function(control, model, method, name, call) {
  part <- function(field) paste0(name, "$", field)
  if (!is.list(control))
    check_fail(sprintf("'%s' must be the list of the fit's procedure (family, tol, method, model, reflect)",
                       name), call)
  f <- control$family
  known <- is.character(f) && length(f) > 0L &&
    all(vapply(f, function(x) !is.null(nac_family_get(x)), NA))
  if (!known)
    check_fail(sprintf("'%s' must be one or more of %s", part("family"),
                       paste0("\"", nac_family_names(), "\"", collapse = ", ")),
               call)
  if (!(tolower(model$family) %in% tolower(f)))
    check_fail(sprintf("'%s' must include \"%s\", the family of the fit",
                       part("family"), model$family), call)
  if (!identical(control$method, method))
    check_fail(sprintf("'%s' must be \"%s\", the method of the fit",
                       part("method"), method), call)
  if (!is.null(control$model)) {
    given <- nac_check_model(control$model, part("model"), call,
                             what = "NULL or a nacModel() object")
    if (nac_dim(given) != nac_dim(model))
      check_fail(sprintf("'%s' must have dimension %d, that of the fit",
                         part("model"), nac_dim(model)), call)
  }
  check_flag(control$reflect, part("reflect"), call)
  ## (the choices that fits make since survival candidates, the tree by a
  ## criterion and known margins exist; older fits lack them)
  if (!is.null(control$survival))
    check_flag(control$survival, part("survival"), call)
  if (!is.null(control$criterion))
    check_choice(control$criterion, part("criterion"), c("AIC", "BIC"), call = call)
  if (!is.null(control$margins))
    check_choice(control$margins, part("margins"), c("ranks", "known"), call = call)
  invisible(TRUE)
}
