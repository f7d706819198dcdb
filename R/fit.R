## Fitting nested Archimedean copulas: fitNAC() and the procedure it runs
## (which gofNAC() repeats on every bootstrap sample).
##
## The tree and the node taus come from the agglomeration of the matrix of
## Kendall's tau (agglomerate.R); the parameters either from the node taus
## or by maximum likelihood (ml.R) from there.  Families, and the sets of
## variables to reflect, are candidates among which the fit chooses by the
## method's own criterion.

## ---------------------------------------------------------------------
## The exported functions.

## The families named by 'family', canonical and each once.
check_families <- function(family, call) {
  fam <- if (is.character(family) && length(family))
    vapply(family, function(f) {
      obj <- nac_family_get(f)
      if (is.null(obj)) NA_character_ else obj$name
    }, "", USE.NAMES = FALSE) else NA_character_
  if (anyNA(fam))
    check_fail(sprintf("'family' must be one or more of %s",
                       paste0("\"", nac_family_names(), "\"", collapse = ", ")),
               call)
  unique(fam)
}

## The merge of a child into its parent is decided on the tau scale,
## where a difference means the same for every family (a difference of
## theta does not: one theta interval spans different taus in different
## families).  By default a child merges when its tau
## and the join's differ by at most nac_merge_se jackknife standard errors
## of that difference, estimated from the data (nac_se_diff()), so that
## the rule adapts to the sample size and to the strength of dependence;
## a given 'tol' merges instead when they differ by less than tol (the
## earlier default was 2 / sqrt(n), three standard deviations of a tau
## estimate under independence).
fitNAC <- function(x, family, tol = NULL, method = c("tau", "ml"),
                   model = NULL, reflect = TRUE) {
  call <- sys.call()
  x <- check_data(x, min_rows = 3L, min_cols = 2L, nonconstant = TRUE,
                  call = call)
  nac_check_fit_memory(nrow(x), ncol(x), call = call)
  method <- if (identical(method, c("tau", "ml"))) "tau"
            else check_choice(method, "method", c("tau", "ml"), call = call)
  if (is.null(model)) {
    check_given(family, "family", call)
    family <- check_families(family, call)
  } else {
    model <- nac_check_fit_model(model, ncol(x), call)
    if (!missing(family) &&
        !identical(check_families(family, call), model$family))
      check_fail(sprintf("'family' must be left out or be the family of 'model' (\"%s\")",
                         model$family), call)
    family <- model$family
    if (!is.null(tol))
      check_fail("'tol' must be NULL when 'model' gives the tree", call)
  }
  if (!is.null(tol))
    tol <- check_number(tol, "tol", 0, call = call)
  reflect <- check_flag(reflect, "reflect", call)
  control <- list(family = family, tol = tol, method = method, model = model,
                  reflect = reflect)
  fit <- nac_fit_procedure(nac_ranks(x), control, call)
  left <- fit$negative_taus
  fit$negative_taus <- NULL
  if (length(left$pairs))
    nac_warn_negative(left, colnames(fit$tau), reflected = length(fit$reflect) > 0L,
                      reflect = reflect, call = call)
  fit
}

## The fit of fitNAC() to the rank matrix R with its checked arguments
## 'control' (family, tol, method, model, reflect), kept in the fit as
## 'control' so that gofNAC() repeats the same procedure on every
## bootstrap sample; the pairs that stay clearly negative come as
## 'negative_taus' for fitNAC()'s warning.  'light': only the model is
## wanted (a bootstrap sample's), without standard errors, the
## log-likelihood of a tau fit or the negative pairs left, and the
## concordance counts (O(d^2 n log^2 n)) are counted only where the merge
## rule or the search for variables to reflect needs them.
nac_fit_procedure <- function(R, control, call, light = FALSE) {
  family <- control$family
  model <- control$model
  method <- control$method
  tau <- nac_tau(R)
  search <- control$reflect && is.null(model) && any(tau < 0)
  S <- if (!light || is.null(control$tol) || search) nac_concordances(R)
  ## the sets of variables to reflect: the model's own, or where the data
  ## have clearly negative taus the set that makes the tau matrix most
  ## positive and its complement (the survival copula of the other)
  neg <- if (search) nac_negative_pairs(tau, S)
  sets <- list(integer(0))
  if (!is.null(model)) {
    sets <- list(if (length(model$reflect)) model$reflect else integer(0))
  } else if (length(neg$pairs)) {
    s <- nac_reflect_signs(tau)
    if (any(s < 0))
      sets <- list(which(s < 0), which(s > 0))
  }
  fits <- lapply(sets, function(r)
    nac_fit_reflected(R, tau, S, r, family, control$tol, method, model, call,
                      criterion = length(sets) > 1L, light = light))
  best <- 1L
  reflect_choice <- NULL
  if (length(sets) > 1L) {
    crit <- vapply(fits, `[[`, 0, "criterion")
    best <- if (method == "ml") which.max(crit) else which.min(crit)
    reflect_choice <- data.frame(
      reflected = vapply(sets, function(r) paste(r, collapse = ", "), ""),
      criterion = crit, stringsAsFactors = FALSE)
    names(reflect_choice)[2L] <- if (method == "ml") "logLik" else "statistic"
  }
  fit <- fits[[best]]
  r <- sets[[best]]
  fit$criterion <- NULL
  fit$tau <- tau
  fit$call <- call
  fit$reflect <- r
  fit$reflect_choice <- reflect_choice
  fit$control <- control
  if (light)
    return(fit)
  ## the pairs that stay clearly negative with the variables reflected
  sg <- ifelse(seq_len(ncol(R)) %in% r, -1, 1)
  left <- nac_negative_pairs(tau * outer(sg, sg), nac_reflect_counts(S, sg))
  fit$negative <- left$pairs
  fit$negative_taus <- left
  fit
}

## One fit of fitNAC() with the variables 'r' reflected: the fit of the
## data with those columns' ranks reversed (which turns their taus with
## the others around), returned with its model reflected back, and the
## criterion by which fitNAC() chooses between the two sets: the
## log-likelihood, the same as that of the reflected model at the data, for
## maximum likelihood, and the Cramer-von Mises statistic of the model at
## the reflected data for the tau fit (computed only where 'criterion').
nac_fit_reflected <- function(R, tau, S, r, family, tol, method, model, call,
                              criterion = TRUE, light = FALSE) {
  n <- nrow(R)
  sg <- ifelse(seq_len(ncol(R)) %in% r, -1, 1)
  if (length(r)) {
    R[, r] <- n + 1 - R[, r]
    tau <- tau * outer(sg, sg)
    if (!is.null(S))
      S <- nac_reflect_counts(S, sg)
    if (!is.null(model))
      model$reflect <- NULL
  }
  fit <- nac_fit_signed(R, tau, S, family, tol, method, model, call, light)
  if (criterion)
    fit$criterion <- if (method == "ml") fit$loglik
                     else if (!is.null(fit$statistics)) min(fit$statistics)
                     else nac_cvm(R, fit$model)
  if (length(r))
    fit$model$reflect <- sort(as.integer(r))
  fit
}

## The fit of rank matrix R (its taus, concordance counts S) without
## reflection, as fitNAC() describes it.
nac_fit_signed <- function(R, tau, S, family, tol, method, model, call,
                           light = FALSE) {
  fits <- if (is.null(model)) lapply(family, function(f) nac_fit_tau(tau, f, tol, S))
          else list(nac_fit_tree_tau(tau, model))
  n <- nrow(R)
  u <- R / (n + 1)
  statistics <- choice <- optim <- NULL
  best <- 1L
  df <- nrow(fits[[1L]]$nodes)
  if (method == "tau") {
    if (length(family) > 1L) {
      Cn <- nac_ecopula(R)
      statistics <- vapply(fits, function(f) nac_cvm(R, f$model, Cn), 0)
      names(statistics) <- family
      best <- which.min(statistics)
      choice <- nac_choice(fits, family, statistics)
    }
    fit <- fits[[best]]
    nodes <- fit$nodes
    loglik <- if (!light) sum(nac_dlog(u, fit$model, rep(TRUE, ncol(u))))
    vcov <- if (!light) nac_tau_vcov(fit, S, family[best])
    fitted <- fit$model
  } else {
    ## from the tau estimates, or from the thetas of the model given
    starts <- if (is.null(model)) lapply(fits, `[[`, "model") else list(model)
    mls <- lapply(starts, function(m) nac_fit_ml(u, m, call))
    ll <- vapply(mls, `[[`, 0, "loglik")
    best <- which.max(ll)
    if (length(family) > 1L)
      choice <- data.frame(logLik = ll, AIC = -2 * ll + 2 * df,
                           row.names = family)
    ml <- mls[[best]]
    nodes <- fits[[best]]$nodes
    nodes$theta <- unname(ml$theta)
    nodes$tau <- theta2tau(family[best], nodes$theta)
    nodes$range_clamped <- nodes$nesting_clamped <- NULL
    nodes$boundary <- ml$boundary
    loglik <- ml$loglik
    vcov <- ml$vcov
    optim <- ml$optim
    fitted <- ml$model
  }
  structure(list(model = fitted, family = family[best],
                 tau = tau, tol = tol, n = n,
                 nodes = nodes, statistics = statistics,
                 choice = choice, call = call, method = method,
                 tree = if (is.null(model)) "agglomeration" else "given",
                 loglik = loglik, df = df, vcov = vcov, optim = optim),
            class = "nacFit")
}

## The model whose tree fitNAC() is to fit, checked: a nacModel() (or the
## model of a fit) on the variables 1 to d, d the number of columns of the
## data, with at least two variables or children at every node (with one,
## the node's theta would not change the copula).
nac_check_fit_model <- function(model, d, call) {
  model <- check_model(model, call = call)
  if (nac_dim(model) != d)
    check_fail(sprintf("'model' must have dimension %d, the number of columns of 'x'",
                       d), call)
  recs <- nac_nodes(model)
  size <- vapply(recs, function(rec)
    length(rec$node$vars) + length(rec$node$children), 0L)
  if (any(size < 2L))
    check_fail(sprintf("'model' must have two or more variables or children at every node (node %d has one)",
                       which(size < 2L)[1L]), call)
  model
}

## Warns, attributed to 'call', of the clearly negative taus 'neg'
## (nac_negative_pairs()) that a fit could not come near: it names the most
## negative pairs, and how many more there are.  'reflected': the fit
## reflected variables and these remained; 'reflect': fitNAC() was asked
## to reflect.
nac_warn_negative <- function(neg, names, reflected, reflect, call) {
  k <- nrow(neg$pairs)
  nm <- names
  if (is.null(nm))
    nm <- as.character(seq_len(max(neg$pairs)))
  shown <- seq_len(min(k, nac_negative_shown))
  text <- sprintf("%s with %s (%s)", nm[neg$pairs[shown, 1L]],
                  nm[neg$pairs[shown, 2L]],
                  format(round(neg$tau[shown], 2), nsmall = 2))
  more <- k - length(shown)
  warning(simpleWarning(paste0(
    sprintf("Kendall's tau is clearly negative (below -%s standard errors) for %d %s",
            format(round(neg$z, 1), nsmall = 1), k,
            if (k == 1L) "pair" else "pairs"),
    if (reflected) " after the reflection of variables" else "", ": ",
    if (more) paste0(paste(text, collapse = ", "), " and ", more, " more")
    else nac_and(text),
    ". A nested Archimedean copula has no negative dependence, so the fit ",
    "cannot come near these taus.",
    if (!reflect) paste(" With reflect = TRUE fitNAC() reflects variables",
                        "(nacReflect()) to make them positive.") else ""),
    call))
}

## For each family of a fit of several: the statistic, how many nodes had
## their average tau clamped into the family's range, and the largest
## distance of a node's average tau to that range.
nac_choice <- function(fits, family, statistics) {
  dist <- vapply(seq_along(fits), function(k) {
    rng <- nac_family_get(family[k])$fit_tau_range()
    t <- fits[[k]]$nodes$tau_data
    max(0, rng[1L] - t, t - rng[2L])
  }, 0)
  data.frame(statistic = unname(statistics),
             clamped = vapply(fits, function(f) sum(f$nodes$range_clamped), 0L),
             distance = dist, row.names = family)
}

