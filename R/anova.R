## Likelihood-ratio tests of fits by maximum likelihood: anova() of two or
## more fits to the same data, each compared with the one before it.
##
## A fit is nested in another of the same family and reflection where it
## is the other with some nodes merged into their parents (a child with
## its parent's theta, the same copula: every group of variables that a
## node of the smaller tree holds is held by a node of the larger) or with
## parameters fixed (the same tree, fewer parameters).  Twice the
## difference of their log-likelihoods is then compared with the
## chi-square law whose degrees of freedom are the difference of their
## numbers of parameters (Wilks 1938).  As the standard errors of the
## fits, the test takes the margins as known; and a merge sets a child's
## theta to its parent's, the edge of the larger model's range, where the
## limiting law of the statistic is a mixture of chi-square laws with
## fewer degrees of freedom (Self and Liang 1987), so the chi-square
## p-value is conservative there (for one merged node, twice the
## mixture's).
##
## References:
##   S. S. Wilks (1938), The large-sample distribution of the likelihood
##     ratio for testing composite hypotheses, Ann. Math. Statist. 9,
##     60-62.
##   S. G. Self and K.-Y. Liang (1987), Asymptotic properties of maximum
##     likelihood estimators and likelihood ratio tests under nonstandard
##     conditions, J. Amer. Statist. Assoc. 82, 605-610.

anova.nacFit <- function(object, ...) {
  call <- nac_method_call("anova", sys.call())
  fits <- c(list(object), list(...))
  args <- as.list(sys.call())[-1L]
  labels <- vapply(args, function(a) deparse1(a, width.cutoff = 60L), "")
  for (k in seq_along(fits)) {
    what <- if (k == 1L) "'object'" else sprintf("fit %d", k)
    if (!inherits(fits[[k]], "nacFit"))
      check_fail(sprintf("'%s' must be fits of fitNAC() (%s is not)",
                         if (k == 1L) "object" else "...", what), call)
    if (!identical(fits[[k]]$method, "ml"))
      check_fail(sprintf("'%s' must be fits by maximum likelihood, fitNAC(method = \"ml\") (%s is on Kendall's tau)",
                         if (k == 1L) "object" else "...", what), call)
    check_model(fits[[k]]$model, call = call)
  }
  for (k in seq_along(fits)[-1L]) {
    a <- fits[[1L]]
    b <- fits[[k]]
    why <- if (!identical(as.double(a$n), as.double(b$n)))
      sprintf("fit %d has %s observations, fit 1 %s", k, format(b$n), format(a$n))
    else if (!identical(dim(a$tau), dim(b$tau)) || max(abs(a$tau - b$tau)) > 1e-12)
      sprintf("fit %d has other Kendall's taus than fit 1", k)
    if (!is.null(why))
      check_fail(sprintf("'...' must be fits to the same data as 'object' (%s)", why),
                 call)
  }
  K <- length(fits)
  ll <- vapply(fits, function(f) as.double(f$loglik), 0)
  df <- vapply(fits, function(f) as.double(f$df), 0)
  tab <- data.frame(Df = df, logLik = ll, AIC = -2 * ll + 2 * df,
                    Chisq = NA_real_, "Chi Df" = NA_real_,
                    "Pr(>Chisq)" = NA_real_, check.names = FALSE,
                    row.names = as.character(seq_len(K)))
  notes <- character(0)
  for (k in seq_len(K)[-1L]) {
    small <- if (df[k] < df[k - 1L]) k else k - 1L
    big <- if (small == k) k - 1L else k
    why <- nac_not_nested(fits[[small]], fits[[big]])
    if (is.null(why)) {
      stat <- max(0, 2 * (ll[big] - ll[small]))
      tab$Chisq[k] <- stat
      tab[["Chi Df"]][k] <- df[big] - df[small]
      tab[["Pr(>Chisq)"]][k] <- pchisq(stat, df[big] - df[small],
                                       lower.tail = FALSE)
    } else notes <- c(notes, sprintf("Fits %d and %d are not nested (%s): compare them by AIC",
                                     k - 1L, k, why))
  }
  structure(tab, heading = c(
    "Likelihood-ratio tests of nested Archimedean copulas fitted by maximum likelihood\n",
    paste0(paste0("Fit ", seq_len(K), ": ", labels, " (",
                  vapply(fits, function(f) f$family, ""), ", ",
                  vapply(fits, function(f) nrow(f$nodes), 0L), " ",
                  ifelse(vapply(fits, function(f) nrow(f$nodes), 0L) == 1L, "node", "nodes"),
                  ")", collapse = "\n"), "\n"),
    if (length(notes)) paste0(paste(notes, collapse = "\n"), "\n")),
    class = c("anova", "data.frame"))
}

## NULL where the fit 'small' is nested in the fit 'big', as described
## above; otherwise why not.
nac_not_nested <- function(small, big) {
  ms <- small$model
  mb <- big$model
  if (!identical(ms$family, mb$family))
    return(sprintf("other families, %s and %s", ms$family, mb$family))
  if (!identical(as.integer(ms$reflect), as.integer(mb$reflect)))
    return("other variables reflected")
  if (small$df >= big$df)
    return("the same number of parameters")
  groups <- function(m) vapply(nac_nodes(m), function(rec)
    paste(nac_vars(rec$node), collapse = " "), "")
  gs <- groups(ms)
  gb <- groups(mb)
  if (!all(gs %in% gb))
    return("neither tree is the other with nodes merged")
  NULL
}
