## What a fit answers, as fits of lm() and glm() do: its coefficients (the
## nodes' thetas in preorder, the order in which print() and summary()
## show the nodes; for a family of several parameters those of its layout,
## nac_coef_layout(), such as a shared theta and each node's delta), their
## covariance matrix, the log-likelihood, the
## number of observations, confidence intervals and samples like the data.

## Every method checks the fit as a whole first (nac_check_fit()), once,
## and answers from the checked fit.

## The call of a method as the user wrote it, with the generic's name in
## place of the method's (confint(fit, level = 2), not
## confint.nacFit(fit, level = 2)).
nac_method_call <- function(generic, call) {
  call[[1L]] <- as.name(generic)
  call
}

## The fit 'object' of a method of 'generic' checked as a whole, in the
## method's call (that of the frame this one was called from, also where
## it is called in an argument).
nac_method_fit <- function(object, generic, name = "object") {
  call <- nac_method_call(generic, sys.call(sys.parent()))
  nac_check_fit(object, name, call)
}

## The coefficients of a checked fit, named: the nodes' thetas, or the
## coefficients of its family's layout (a shared theta, a delta per node).
nac_fit_coef <- function(fit) {
  fam <- nac_family_get(fit$family)
  if (nac_npar(fam) == 1L)
    return(setNames(fit$nodes$theta, nac_theta_names(nrow(fit$nodes))))
  lay <- nac_coef_layout(fam, fit$nodes$parent)
  setNames(nac_coef_of(lay, nac_table_par_list(fit$nodes, fam)), lay$names)
}

coef.nacFit <- function(object, ...)
  nac_fit_coef(nac_method_fit(object, "coef"))

vcov.nacFit <- function(object, ...) nac_method_fit(object, "vcov")$vcov

logLik.nacFit <- function(object, ...) {
  fit <- nac_method_fit(object, "logLik")
  structure(fit$loglik, df = fit$df, nobs = fit$n, class = "logLik")
}

nobs.nacFit <- function(object, ...) nac_method_fit(object, "nobs")$n

## Wald intervals theta +- z se, clipped to the range of each coefficient
## (the nesting condition is a condition on pairs of nodes, which marginal
## intervals do not keep).  NA where there is no standard error.
confint.nacFit <- function(object, parm, level = 0.95, ...) {
  call <- nac_method_call("confint", sys.call())
  object <- nac_check_fit(object, "object", call)
  level <- check_number(level, "level", 0, 1, lower_open = TRUE,
                        upper_open = TRUE, call = call)
  cf <- nac_fit_coef(object)
  pnames <- names(cf)
  if (missing(parm))
    parm <- pnames
  else if (is.numeric(parm) && length(parm) &&
           all(!is.na(parm) & parm >= 1 & parm <= length(cf) &
                 parm == floor(parm)))
    parm <- pnames[parm]
  else if (!is.character(parm) || !length(parm) || !all(parm %in% pnames))
    check_fail(sprintf("'parm' must be names or numbers of the coefficients (%s)",
                       if (length(pnames) > 2L)
                         paste(pnames[1L], "to", pnames[length(pnames)])
                       else nac_and(pnames)), call)
  a <- (1 - level) / 2
  pct <- paste(format(100 * c(a, 1 - a), trim = TRUE, scientific = FALSE,
                      digits = 3), "%")
  se <- if (is.null(object$vcov)) rep(NA_real_, length(parm))
        else sqrt(pmax(diag(object$vcov), 0))[parm]
  z <- qnorm(1 - a)
  lay <- nac_coef_layout(nac_family_get(object$family), object$nodes$parent)
  lower <- setNames(lay$lower, lay$names)[parm]
  upper <- setNames(lay$upper, lay$names)[parm]
  ci <- cbind(pmax(cf[parm] - z * se, lower), pmin(cf[parm] + z * se, upper))
  dimnames(ci) <- list(parm, pct)
  ci
}

## nsim samples of the fitted copula, each with as many rows as the data
## and their column names; the seed as stats::simulate() takes it: NULL
## for the current stream, or a number given to set.seed() with the
## stream put back afterwards.  The "seed" attribute is what reproduces
## the samples: the state of the stream before them, or the seed with the
## generator's kinds.
simulate.nacFit <- function(object, nsim = 1, seed = NULL, ...) {
  call <- nac_method_call("simulate", sys.call())
  nsim <- check_whole(nsim, "nsim", 1, call = call)
  if (!is.null(seed))
    seed <- check_whole(seed, "seed", call = call)
  object <- nac_check_fit(object, "object", call)
  model <- object$model
  n <- object$n
  genv <- globalenv()
  if (!exists(".Random.seed", envir = genv, inherits = FALSE))
    runif(1)
  if (is.null(seed)) {
    state <- get(".Random.seed", envir = genv)
  } else {
    saved <- get(".Random.seed", envir = genv)
    on.exit(assign(".Random.seed", saved, envir = genv))
    set.seed(seed)
    state <- structure(seed, kind = as.list(RNGkind()))
  }
  out <- lapply(seq_len(nsim), function(i) {
    U <- rnac(n, model)
    colnames(U) <- colnames(object$tau)
    U
  })
  names(out) <- paste0("sim_", seq_len(nsim))
  attr(out, "seed") <- state
  out
}

## ---------------------------------------------------------------------
## The matrices of Kendall's tau and of the tail-dependence coefficients
## that a model implies, pair by pair: the value of the family at the
## theta of the pair's lowest common node.

## The index (in preorder) of the lowest common node of every pair of
## variables of a complete model, a d x d matrix, with each variable's own
## node on the diagonal.  Nodes are visited in preorder, so a node's
## descendants overwrite the pairs that they hold in common.
nac_pair_nodes <- function(model) {
  recs <- nac_nodes(model)
  d <- nac_dim(model)
  L <- matrix(0L, d, d)
  for (i in seq_along(recs)) {
    v <- nac_vars(recs[[i]]$node)
    L[v, v] <- i
  }
  L
}

## The d x d matrices of per-node values: for each element of 'values' (a
## list of vectors of one value per node, in preorder), the matrix whose
## (i, j) element is the value at the lowest common node of i and j, with 1
## on the diagonal, named by 'names'.  Every pairwise matrix of a model is
## formed here, so that a change of the pairs' values that does not come
## from their node alone (the signs of a pair of variables of which one is
## reflected, say) is made in this one place.
nac_pair_values <- function(model, values, names = NULL) {
  L <- nac_pair_nodes(model)
  d <- nrow(L)
  lapply(values, function(v) {
    M <- matrix(v[L], d, d)
    if (!is.null(names))
      dimnames(M) <- list(names, names)
    diag(M) <- 1
    M
  })
}

## The model and the variable names of a model or of a fit (from its data),
## refused where its d x d matrices would not fit the memory available,
## with its family object and the parameters of its nodes in preorder (a
## row each for a family of several, nac_par_rows()).
nac_model_names <- function(model, call) {
  names <- if (inherits(model, "nacFit")) colnames(model$tau)
  model <- check_model(model, call = call)
  d <- nac_dim(model)
  check_memory(24 * as.double(d)^2, 1, "model",
               function(k) sprintf("have at most %s variables",
                                   format(floor(sqrt(as.numeric(k) / 24)))),
               "the d x d matrices", call)
  fam <- nac_family_get(model$family)
  list(model = model, names = names, fam = fam,
       theta = nac_par_rows(fam, lapply(nac_nodes(model),
                                        function(rec) rec$node$theta)))
}

tauMatrix <- function(model) {
  call <- sys.call()
  check_given(model, "model", call)
  m <- nac_model_names(model, call)
  M <- nac_pair_values(m$model, list(m$fam$tau(m$theta)), m$names)[[1L]]
  ## a pair with one reflected variable has the opposite tau
  r <- nac_reflected(m$model, nrow(M))
  if (any(r))
    M <- M * outer(ifelse(r, -1, 1), ifelse(r, -1, 1))
  M
}

## With reflected variables the tails move between the corners: a pair
## with both variables reflected swaps its lower and upper tails, and a
## pair with one reflected has its tails in the discordant corners
## (lim P(U_i <= t, U_j > 1 - t) / t), which 'lower_upper' holds; its
## concordant corners have none.
tailMatrix <- function(model) {
  call <- sys.call()
  check_given(model, "model", call)
  m <- nac_model_names(model, call)
  tl <- nac_pair_values(m$model, list(lower = m$fam$tail_lower(m$theta),
                                      upper = m$fam$tail_upper(m$theta)), m$names)
  d <- nrow(tl$lower)
  r <- nac_reflected(m$model, d)
  lu <- tl$lower * 0
  if (any(r)) {
    both <- outer(r, r, "&")
    one_i <- outer(r, !r, "&")           # i reflected, j not
    one_j <- outer(!r, r, "&")           # j reflected, i not
    low <- tl$lower
    up <- tl$upper
    tl$lower[both] <- up[both]
    tl$upper[both] <- low[both]
    tl$lower[one_i | one_j] <- 0
    tl$upper[one_i | one_j] <- 0
    ## P(1 - U_i <= t, U_j > 1 - t): U's upper tail; P(U_i <= t,
    ## 1 - U_j > 1 - t): U's lower tail
    lu[one_i] <- up[one_i]
    lu[one_j] <- low[one_j]
  }
  diag(lu) <- 0
  c(tl, list(lower_upper = lu))
}
