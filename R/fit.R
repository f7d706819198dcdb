## Fitting nested Archimedean copulas: fitNAC() and the procedure it runs
## (which gofNAC() repeats on every bootstrap sample).
##
## The procedure forms candidates, fits each, and keeps the best:
##   - the sets of variables to reflect: none, or where the data have
##     clearly negative taus the set that makes the tau matrix most
##     positive (kendall.R), each with its complement (the survival
##     copula of the other);
##   - the trees: the agglomeration's (agglomerate.R) with its merge rule,
##     or a given one; for maximum likelihood without 'tol', the trees of
##     the merge path from the binary tree to one node as well;
##   - the families asked for.
## Every candidate is fitted on Kendall's tau and scored by the
## pseudo-log-likelihood at those estimates (an evaluation of the density
## per candidate), which decides for method = "tau" (every candidate has
## one parameter per node of the same tree).  For method = "ml" the best
## few by AIC (or BIC) at the tau estimates are maximised (ml.R), and the
## best by the criterion at its maximum is kept.

## ---------------------------------------------------------------------
## The exported function.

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
                   model = NULL, reflect = TRUE, survival = TRUE,
                   criterion = c("AIC", "BIC"), margins = c("ranks", "known")) {
  call <- sys.call()
  x <- check_data(x, min_rows = 3L, min_cols = 2L, nonconstant = TRUE,
                  call = call)
  nac_check_fit_memory(nrow(x), ncol(x), call = call)
  method <- nac_check_default(method, "method", c("tau", "ml"), call)
  criterion <- nac_check_default(criterion, "criterion", c("AIC", "BIC"), call)
  margins <- nac_check_default(margins, "margins", c("ranks", "known"), call)
  if (margins == "known")
    nac_check_copula_scale(x, call)
  if (!is.null(model)) {
    model <- nac_check_fit_model(model, ncol(x), call)
    if (!is.null(tol))
      check_fail("'tol' must be NULL when 'model' gives the tree", call)
  }
  family <- if (is.null(model) || !missing(family)) {
    check_given(family, "family", call)
    check_families(family, call)
  } else model$family
  if (!is.null(tol))
    tol <- check_number(tol, "tol", 0, call = call)
  reflect <- check_flag(reflect, "reflect", call)
  survival <- check_flag(survival, "survival", call)
  control <- list(family = family, tol = tol, method = method, model = model,
                  reflect = reflect, survival = survival,
                  criterion = criterion, margins = margins)
  data <- nac_fit_data(x, margins)
  nac_warn_ties(data$R, call)
  fit <- nac_fit_procedure(data, control, call)
  ## the call with its arguments named, which update() can change
  fit$call <- match.call()
  left <- fit$negative_taus
  fit$negative_taus <- NULL
  ## (every variable reflected leaves the taus as they are)
  if (length(left$pairs))
    nac_warn_negative(left, colnames(fit$tau),
                      reflected = length(fit$reflect) %% ncol(x) > 0L,
                      reflect = reflect, call = call)
  fit
}

## One of 'choices', the first where the argument is left at its default
## (the vector of all of them).
nac_check_default <- function(x, name, choices, call)
  if (identical(x, choices)) choices[[1L]] else check_choice(x, name, choices, call)

## Stops unless the data lie inside the unit cube, as values on the copula
## scale must (where the density is finite).
nac_check_copula_scale <- function(x, call) {
  out <- which(!(x > 0 & x < 1), arr.ind = TRUE)
  if (length(out))
    check_fail(sprintf("'x' must have values in (0, 1) with margins = \"known\" (row %d of column %d is %s)",
                       out[1L, 1L], out[1L, 2L], format(x[out[1L, , drop = FALSE]])),
               call)
}

## The data as the procedure takes them: the ranks R (Kendall's tau and
## the concordance counts come from them) and the points u at which the
## densities are taken, the pseudo-observations R / (n + 1) or, with known
## margins, the data themselves (a time series as a plain matrix).
nac_fit_data <- function(x, margins) {
  attributes(x) <- list(dim = dim(x), dimnames = dimnames(x))  # no ts
  R <- nac_ranks(x)
  list(R = R, u = if (margins == "known") x else R / (nrow(R) + 1),
       known = margins == "known")
}

## The data with the variables r reflected: their ranks reversed, and
## their points 1 - u (for ranks (n + 1 - R) / (n + 1), exactly).
nac_reflect_data <- function(data, r) {
  if (!length(r))
    return(data)
  n <- nrow(data$R)
  data$R[, r] <- n + 1 - data$R[, r]
  data$u[, r] <- if (data$known) 1 - data$u[, r] else data$R[, r] / (n + 1)
  data
}

## ---------------------------------------------------------------------
## The procedure.

## The fit of fitNAC() to the data (nac_fit_data()) with its checked
## arguments 'control', kept in the fit so that gofNAC() repeats the same
## procedure on every bootstrap sample; the pairs that stay clearly
## negative come as 'negative_taus' for fitNAC()'s warning.  'light': only
## the model is wanted (a bootstrap sample's), without standard errors or
## the negative pairs left, and the concordance counts (O(d^2 n log n))
## are counted only where the merge rule, the merge path or the search for
## variables to reflect needs them.
nac_fit_procedure <- function(data, control, call, light = FALSE) {
  model <- control$model
  ml <- control$method == "ml"
  ## the counts give the taus too where they are needed in any case (a
  ## given tree has no merge rule or merge path)
  counted <- !light || (is.null(control$tol) && is.null(model))
  S <- if (counted) nac_concordances(data$R)
  tau <- if (counted) nac_tau_counts(data$R, S) else nac_tau(data$R)
  search <- control$reflect && is.null(model) && any(tau < 0)
  if (search && !counted)
    S <- nac_concordances(data$R)
  ## the candidates: sets of variables to reflect, trees, families
  sets <- nac_reflect_sets(tau, S, model, search, control$survival)
  sg <- ifelse(seq_len(ncol(tau)) %in% sets[[1L]], -1, 1)
  taus <- tau * outer(sg, sg)
  Ss <- if (!is.null(S)) nac_reflect_counts(S, sg)
  trees <- nac_candidate_trees(taus, Ss, control)
  score <- !light || length(sets) * length(trees) * length(control$family) > 1L
  ## the share of an outer-power moment fit is searched, scored or not, so
  ## that a light fit (a bootstrap sample's) starts maximum likelihood where
  ## the data's fit does
  cands <- nac_candidates(data, taus, sets, trees, control$family, score,
                          share = ml)
  ## their fits, and the choice
  fit <- if (ml) nac_choose_ml(cands, data, control, call, light)
         else nac_choose_tau(cands, Ss, light)
  fit <- c(fit, list(tau = tau, tol = control$tol, n = nrow(data$R),
                     call = call, method = control$method,
                     tree = if (!is.null(model)) "given"
                            else if (length(trees) > 1L) "chosen"
                            else "agglomeration",
                     margins = if (data$known) "known" else "ranks",
                     criterion = if (ml) control$criterion,
                     control = control))
  fit$reflect <- as.integer(fit$model$reflect)
  fit$searched <- length(sets[[1L]]) > 0L && is.null(model)
  class(fit) <- "nacFit"
  if (light)
    return(fit)
  ## the pairs that stay clearly negative with the variables reflected
  sg <- ifelse(seq_len(ncol(tau)) %in% fit$reflect, -1, 1)
  left <- nac_negative_pairs(tau * outer(sg, sg), nac_reflect_counts(S, sg))
  fit$negative <- left$pairs
  fit$negative_taus <- left
  fit
}

## The sets of variables to reflect: the model's own, or where the data
## have clearly negative taus the set that makes the tau matrix most
## positive, else none; with 'survival' (or a set found by the search)
## each with its complement.
nac_reflect_sets <- function(tau, S, model, search, survival) {
  d <- ncol(tau)
  r <- if (!is.null(model)) as.integer(model$reflect) else integer(0)
  if (search && length(nac_negative_pairs(tau, S)$pairs)) {
    s <- nac_reflect_signs(tau)
    if (any(s < 0))
      r <- which(s < 0)
  }
  if (survival || (search && length(r)))
    list(r, setdiff(seq_len(d), r))
  else list(r)
}

## The candidate trees for the signed taus (and counts): the model's, the
## agglomeration's with its merge rule (or 'tol'), and for maximum
## likelihood without 'tol' the trees of the merge path too, each once.
## Each is a function of the family giving the fit on Kendall's tau.
nac_candidate_trees <- function(taus, Ss, control) {
  model <- control$model
  if (!is.null(model)) {
    model$reflect <- NULL
    return(list(function(family) nac_fit_tree_tau(taus, model, family)))
  }
  trees <- list(nac_agglomerate(taus, control$tol, Ss))
  if (control$method == "ml" && is.null(control$tol))
    trees <- c(trees, nac_merge_path(taus, Ss))
  keys <- vapply(trees, function(nodes)
    paste(sort(vapply(Filter(Negate(is.null), nodes), function(nd)
      paste(nd$all, collapse = " "), "")), collapse = "|"), "")
  lapply(trees[!duplicated(keys)], function(nodes)
    function(family) nac_fit_nodes(nodes, taus, family))
}

## Every candidate (set, tree, family, in that order) fitted on Kendall's
## tau, with its model reflected, its number of parameters (the
## coefficients of its family's layout: a theta per node, or a shared
## theta and a delta per node) and, where 'score', the log-likelihood at
## the estimates.  With 'share' (maximum likelihood), a family whose
## parameters the taus do not determine takes the share of its moment fit
## (tau_fit()) that maximises the log-likelihood on the first tree, for
## each set of reflected variables, on every tree: the taus of its nodes
## stay those of the data, and the one direction they leave free is
## chosen by the data, which ranks the candidate near its maximum as the
## one-parameter families' tau fits are ranked.  A candidate that is the
## same copula as an earlier one (nac_candidate_twin()) takes that one's
## fit and score, and names it as 'twin'.
nac_candidates <- function(data, taus, sets, trees, families, score = TRUE,
                           share = FALSE) {
  out <- list()
  for (r in sets) {
    dr <- nac_reflect_data(data, r)
    shares <- list()
    for (t in seq_along(trees)) for (f in families) {
      twin <- nac_candidate_twin(out, r, t, f, ncol(dr$u))
      fam <- nac_family_get(f)
      if (twin) {
        tf <- out[[twin]]$fit
        ll <- out[[twin]]$loglik_tau
      } else {
        tf <- trees[[t]](f)
        if (share && !is.null(fam$tau_fit)) {
          if (is.null(shares[[f]]))
            shares[[f]] <- nac_best_share(tf, fam, dr$u)
          tf <- nac_fit_share(tf, fam, share = shares[[f]])
        }
        ll <- if (score) nac_loglik_at(dr$u, tf$model) else NA_real_
      }
      df <- length(nac_coef_layout(fam, tf$nodes$parent)$names)
      out[[length(out) + 1L]] <- list(family = f, reflect = as.integer(r),
                                      tree = t, fit = tf, loglik_tau = ll,
                                      df = df, data = dr, twin = twin)
    }
  }
  out
}

## The index of the earlier candidate among 'cands' that is the same copula
## as the candidate of the set r, tree t and family f on d variables, or 0:
## for a bivariate copula of a radially symmetric family (its field
## radial_2) the candidate of the same tree and family whose set of
## reflected variables is the complement of r.  The two differ by the
## reflection of every variable, which leaves such a copula as it is; its
## taus and so its fit on Kendall's tau are the same, and its likelihood
## is the same function of theta, c(1 - u) = c(u) at every point.
nac_candidate_twin <- function(cands, r, t, f, d) {
  if (d != 2L || !isTRUE(nac_family_get(f)$radial_2))
    return(0L)
  comp <- setdiff(seq_len(d), r)
  for (i in seq_along(cands)) {
    cd <- cands[[i]]
    if (cd$family == f && cd$tree == t && setequal(cd$reflect, comp))
      return(i)
  }
  0L
}

## The log-likelihood of 'model' at the points u.
nac_loglik_at <- function(u, model)
  sum(nac_dlog(u, model, rep(TRUE, ncol(u))))

## The share of the moment fit 'tf' of the family 'fam' (nac_fit_share())
## with the largest log-likelihood at the points u, by golden-section
## search on [0, 1] to nac_share_tol (10 to 13 evaluations of the density),
## or 1/2, the fit on Kendall's tau, where that is as large.  A share whose
## log-likelihood is not finite (a point at which the density underflows,
## for every share, as it can with known margins) counts as the largest
## double, which optimize() would put in its place with a warning.
nac_best_share <- function(tf, fam, u) {
  nll <- function(s) {
    v <- -nac_loglik_at(u, nac_fit_share(tf, fam, share = s)$model)
    if (is.finite(v)) v else .Machine$double.xmax
  }
  o <- stats::optimize(nll, c(0, 1), tol = nac_share_tol)
  if (o$objective < nll(0.5)) o$minimum else 0.5
}

## The tolerance of nac_best_share(): a tenth of the share moves the
## log-likelihood of the EuStockMarkets returns by a few units, this by
## less than one.
nac_share_tol <- 0.01

## The index of the best of the values 'crit' (smaller is better): the
## first within nac_choice_tie of the smallest, so that candidates that are
## the same copula (a bivariate Frank copula is its own survival copula)
## or differ by rounding go to the first, unreflected one.
nac_best <- function(crit) {
  m <- min(crit)
  which(crit <= m + nac_choice_tie * max(1, abs(m)))[1L]
}

## The relative tie of nac_best().
nac_choice_tie <- 1e-9

## The fit on Kendall's tau: the candidate with the smallest AIC at its
## estimates (the largest log-likelihood where the candidates have as many
## parameters), its jackknife standard errors from the signed concordance
## counts Ss.
nac_choose_tau <- function(cands, Ss, light) {
  ll <- vapply(cands, `[[`, 0, "loglik_tau")
  df <- vapply(cands, `[[`, 0, "df")
  best <- if (length(cands) > 1L) nac_best(-2 * ll + 2 * df) else 1L
  cb <- cands[[best]]
  fit <- nac_fit_parts(cb, loglik = if (light) NULL else ll[best])
  fit$vcov <- if (!light) nac_tau_vcov(cb$fit, Ss, cb$family)
  fit$candidates <- if (length(cands) > 1L) nac_candidate_table(cands, best, ll)
  fit
}

## The fit by maximum likelihood: the nac_ml_tries best candidates by the
## criterion at their tau estimates are maximised (from those estimates,
## or the given model's thetas for its own family and reflection), and the
## best by the criterion at its maximum is kept; its warnings, and only
## its, are given.  The standard errors are those of the pseudo-likelihood
## on ranks (nac_ml_sandwich()) or of known margins.
nac_choose_ml <- function(cands, data, control, call, light) {
  k <- if (control$criterion == "BIC") log(nrow(data$R)) else 2
  df <- vapply(cands, `[[`, 0, "df")
  crit0 <- -2 * vapply(cands, `[[`, 0, "loglik_tau") + k * df
  tries <- if (length(cands) > 1L)
    sort(order(crit0)[seq_len(min(nac_ml_tries, length(cands)))]) else 1L
  model <- control$model
  ## a candidate whose twin is maximised takes the twin's maximum
  twin <- vapply(cands[tries], `[[`, 0L, "twin")
  twin <- match(twin, tries, nomatch = 0L)
  fits <- vector("list", length(tries))
  for (i in seq_along(tries)) fits[[i]] <- if (twin[i]) fits[[twin[i]]] else {
    cd <- cands[[tries[i]]]
    start <- cd$fit$model
    if (!is.null(model) && cd$family == model$family &&
        identical(cd$reflect, as.integer(model$reflect))) {
      start <- model
      start$reflect <- NULL
    }
    warned <- list()
    ml <- withCallingHandlers(nac_fit_ml(cd$data$u, start, call),
                              warning = function(w) {
                                warned[[length(warned) + 1L]] <<- w
                                invokeRestart("muffleWarning")
                              })
    ml$warnings <- warned
    ml
  }
  ll <- rep(NA_real_, length(cands))
  ll[tries] <- vapply(fits, `[[`, 0, "loglik")
  crit <- -2 * ll + k * df
  pick <- nac_best(crit[tries])
  best <- tries[pick]
  ml <- fits[[pick]]
  for (w in ml$warnings) warning(w)
  cb <- cands[[best]]
  fit <- nac_fit_parts(cb, loglik = ml$loglik)
  fit$model <- ml$model
  if (length(cb$reflect))
    fit$model$reflect <- cb$reflect
  nodes <- fit$nodes
  fam <- nac_family_get(cb$family)
  if (nac_npar(fam) == 1L) {
    nodes$theta <- unname(ml$theta)
    nodes$tau <- theta2tau(cb$family, nodes$theta)
  } else nodes <- nac_table_pars(nodes, fam, ml$pars)
  nodes$range_clamped <- nodes$nesting_clamped <- NULL
  ## a node at the boundary where any of its coefficients is
  map <- nac_coef_layout(fam, nodes$parent)$map
  nodes$boundary <- rowSums(matrix(ml$boundary[map], nrow(map))) > 0
  fit$nodes <- nodes
  fit$optim <- ml$optim
  fit$vcov <- if (!light && !data$known)
    nac_ml_sandwich(unname(ml$theta), ml$sk, cb$data$u, ml$vcov, ml$bounds)
  else ml$vcov
  fit$se_type <- if (data$known) "known" else "ranks"
  fit$candidates <- if (length(cands) > 1L)
    nac_candidate_table(cands, best, vapply(cands, `[[`, 0, "loglik_tau"), ll,
                        control$criterion, k)
  fit
}

## How many candidates the automatic choice by maximum likelihood
## maximises.
nac_ml_tries <- 5L

## The parts of a fit that come from its candidate: the model (with its
## variables reflected), the family, the table of nodes and the number of
## parameters.
nac_fit_parts <- function(cand, loglik) {
  model <- cand$fit$model
  if (length(cand$reflect))
    model$reflect <- cand$reflect
  list(model = model, family = cand$family, nodes = cand$fit$nodes,
       loglik = loglik, df = cand$df, se_type = "jackknife")
}

## The data frame of the columns '...' (named; unnamed vectors of one
## length, lists within I()), as data.frame() makes it, without the cost of
## its checks and conversions.
nac_frame <- function(...)
  structure(list(...), row.names = .set_row_names(length(..1)),
            class = "data.frame")

## The table of candidates, the chosen one ('best') first and the others
## by their criterion: family, the variables reflected, the tree, its
## numbers of nodes and of parameters, and the log-likelihood at the tau
## estimates with its AIC, the number of nodes whose average tau was
## clamped into the family's range and the largest distance to it (on
## Kendall's tau), or the log-likelihood at the tau estimates, the maximum
## (NA where not maximised) and the criterion at it (maximum likelihood).
nac_candidate_table <- function(cands, best, loglik_tau, loglik = NULL,
                                criterion = NULL, k = 2) {
  tab <- nac_frame(
    family = vapply(cands, `[[`, "", "family"),
    reflected = I(lapply(cands, `[[`, "reflect")),
    tree = vapply(cands, function(cd) nac_tree_text(cd$fit$model), ""),
    nodes = vapply(cands, function(cd) nrow(cd$fit$nodes), 0L),
    parameters = vapply(cands, function(cd) as.integer(cd$df), 0L))
  if (is.null(loglik)) {
    tab$logLik <- loglik_tau
    tab$AIC <- -2 * loglik_tau + 2 * tab$parameters
    tab$clamped <- vapply(cands, function(cd) sum(cd$fit$nodes$range_clamped), 0L)
    tab$distance <- vapply(cands, function(cd) {
      rng <- nac_family_get(cd$family)$fit_tau_range()
      t <- cd$fit$nodes$tau_data
      max(0, rng[1L] - t, t - rng[2L])
    }, 0)
    o <- order(tab$AIC)
  } else {
    tab$logLik.tau <- loglik_tau
    tab$logLik <- loglik
    tab[[criterion]] <- -2 * loglik + k * tab$parameters
    crit0 <- -2 * loglik_tau + k * tab$parameters
    o <- order(is.na(loglik), tab[[criterion]], crit0)
  }
  tab <- tab[c(best, setdiff(o, best)), ]
  rownames(tab) <- NULL
  tab
}

## The tree of a model as text: a node is its own variables and its
## children's subtrees, in the order of their smallest variables, within
## parentheses, "(2, 4, (1, 3))"; built from the leaves up.
nac_tree_text <- function(model) {
  recs <- nac_nodes(model)
  K <- length(recs)
  parent <- vapply(recs, `[[`, 0L, "parent")
  text <- character(K)
  first <- numeric(K)
  for (i in rev(seq_len(K))) {
    kids <- which(parent == i)
    v <- recs[[i]]$node$vars
    pieces <- c(as.character(v), text[kids])
    at <- c(v, first[kids])
    text[i] <- paste0("(", paste(pieces[order(at)], collapse = ","), ")")
    first[i] <- min(at)
  }
  text[1L]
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
