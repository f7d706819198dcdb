## Printing fits: print() and summary() of fitNAC()'s results, and the
## texts and tables they share.

## The variables v as "1, 3" or, with names, "1 DAX, 3 CAC".
nac_var_text <- function(v, names) {
  if (is.null(names)) paste(v, collapse = ", ")
  else paste(v, names[v], collapse = ", ")
}

print.nacFit <- function(x, digits = getOption("digits") - 3L, ...) {
  fit <- x
  x <- nac_method_fit(x, "print", "x")
  cat(nac_fit_text(x, digits), "\n", sep = "")
  if (!is.null(x$loglik))
    cat(nac_loglik_text(x$loglik, x$df, digits), "\n", sep = "")
  if (!is.null(x$vcov))
    cat("Standard errors: ", nac_se_text(x$se_type), "\n", sep = "")
  nac_print_candidates(x, digits)
  nac_print_model(x$model, digits)
  nm <- colnames(x$tau)
  if (!is.null(nm))
    cat("Variables:", paste(seq_along(nm), nm, sep = " = ", collapse = ", "),
        "\n")
  nac_print_reflect(x)
  nac_print_clamps(x$nodes, x$family)
  invisible(fit)
}

## The variables a fit reflected to make the data's taus positive, and the
## taus that stayed clearly negative.
nac_print_reflect <- function(x) {
  if (length(x$reflect) && isTRUE(x$searched))
    cat(sprintf("Reflected to make the data's taus positive: %s\n",
                paste(x$reflect, collapse = ", ")))
  neg <- x$negative
  if (!is.null(neg) && nrow(neg)) {
    nm <- colnames(x$tau)
    if (is.null(nm)) nm <- as.character(seq_len(nrow(x$tau)))
    cat(sprintf("Taus still clearly negative: %s\n",
                paste(nm[neg[, 1L]], "with", nm[neg[, 2L]], collapse = ", ")))
  }
}

## What the standard errors of a fit are, by their kind.
nac_se_text <- function(type)
  switch(type,
         ranks = "of the pseudo-likelihood on ranks (the sandwich of Genest, Ghoudi and Rivest)",
         known = "of known margins (the observed information)",
         jackknife = "the jackknife's of the average taus, by the delta method")

## How a fit was made, as print() and summary() show it: by maximum
## likelihood or on Kendall's tau, the tree by agglomeration (and its rule
## of merging, or the criterion that chose it along the merge path) or
## given, and the margins where they were known.
nac_fit_text <- function(x, digits) {
  ml <- identical(x$method, "ml")
  given <- identical(x$tree, "given")
  known <- if (identical(x$margins, "known")) ", the margins known" else ""
  if (!ml && !given)
    return(sprintf("Fitted by agglomeration on Kendall's tau to %d observations, %s%s",
                   x$n, nac_merge_text(x$tol, digits), known))
  tree <- if (given) "the tree given"
          else if (identical(x$tree, "chosen"))
            sprintf("the tree by agglomeration on Kendall's tau, chosen by %s among %d trees of its merge path",
                    x$criterion, length(unique(x$candidates$tree)))
          else paste("the tree by agglomeration on Kendall's tau,",
                     nac_merge_text(x$tol, digits))
  sprintf("Fitted by %s to %d observations, %s%s",
          if (ml) "maximum likelihood" else "Kendall's tau", x$n, tree, known)
}

## "Log-likelihood 123.4 (5 parameters), AIC -236.8".
nac_loglik_text <- function(loglik, df, digits)
  sprintf("Log-likelihood %s (%d %s), AIC %s",
          nac_format_ll(loglik, digits), as.integer(df),
          if (df == 1) "parameter" else "parameters",
          nac_format_ll(-2 * loglik + 2 * df, digits))

## Log-likelihoods and AICs to at least two decimals.
nac_format_ll <- function(v, digits)
  format(round(v, 2), nsmall = 2, digits = max(digits, 7))

## "1", "1 and 3", "1, 3 and 4".
nac_and <- function(x) {
  k <- length(x)
  if (k < 2L) paste(x) else paste(paste(x[-k], collapse = ", "), "and", x[k])
}

## "node 2" or "nodes 1 and 3" for the nodes at the TRUE elements of 'at'.
nac_nodes_text <- function(at) {
  k <- which(at)
  paste(if (length(k) == 1L) "node" else "nodes", nac_and(k))
}

## How nodes were merged: by the standard errors of their taus, or within
## a given tol.
nac_merge_text <- function(tol, digits) {
  if (is.null(tol))
    sprintf("merging nodes within %s standard errors of tau", format(nac_merge_se))
  else sprintf("tol = %s", format(tol, digits = digits))
}

## Notes on the nodes whose tau or theta was clamped, and on the estimates
## by maximum likelihood at the boundary of the parameter space.
nac_print_clamps <- function(nodes, family) {
  if (any(nodes$range_clamped))
    cat("Average tau outside the family's range, clamped to it at ",
        nac_nodes_text(nodes$range_clamped), "\n", sep = "")
  ## the parameter of each node that was lowered: theta, or the last of a
  ## family of several (delta)
  p <- nac_family_get(family)$par_names
  p <- p[length(p)]
  if (any(nodes$nesting_clamped))
    cat(sprintf("%s lowered to a child's %s for nesting at ",
                paste0(toupper(substring(p, 1, 1)), substring(p, 2)), p),
        nac_nodes_text(nodes$nesting_clamped), "\n", sep = "")
  if (any(nodes$boundary))
    cat("Estimate at the boundary (a child at its parent's theta, an end of the range, or the largest theta the maximisation takes), without a standard error, at ",
        nac_nodes_text(nodes$boundary), "\n", sep = "")
}

summary.nacFit <- function(object, ...) {
  object <- nac_method_fit(object, "summary")
  se <- if (!is.null(object$vcov)) sqrt(pmax(diag(object$vcov), 0))
  structure(list(family = object$family, n = object$n, tol = object$tol,
                 d = nrow(object$tau), names = colnames(object$tau),
                 nodes = object$nodes, candidates = object$candidates,
                 method = object$method, tree = object$tree,
                 criterion = object$criterion, margins = object$margins,
                 loglik = object$loglik, df = object$df,
                 se = se, se_type = object$se_type, reflect = object$reflect,
                 searched = object$searched,
                 negative = object$negative, tau = object$tau),
            class = "summary.nacFit")
}

print.summary.nacFit <- function(x, digits = max(3L, getOption("digits") - 4L),
                                 ...) {
  cat(sprintf("Nested Archimedean copula, %s family: %d variables, %d observations\n",
              x$family, x$d, x$n))
  if (!identical(x$method, "ml") && !identical(x$tree, "given"))
    cat(sprintf("Agglomeration on Kendall's tau, %s%s\n",
                nac_merge_text(x$tol, digits),
                if (identical(x$margins, "known")) ", the margins known" else ""))
  else cat(sub("^Fitted by ([^,]*) to [0-9]+ observations, ", "Fitted by \\1, ",
               nac_fit_text(x, digits)), "\n", sep = "")
  if (!is.null(x$loglik))
    cat(nac_loglik_text(x$loglik, x$df, digits), "\n", sep = "")
  nac_print_candidates(x, digits)
  nd <- x$nodes
  fmt <- function(v) formatC(v, digits = digits, format = "fg", flag = "#")
  fmt_se <- function(v) ifelse(is.na(v), "NA", fmt(v))
  tab <- data.frame(
    node = paste0(strrep("  ", nd$depth), seq_len(nrow(nd))),
    variables = vapply(nd$vars, nac_var_text, "", x$names))
  fam <- nac_family_get(x$family)
  shared <- character(0)
  if (nac_npar(fam) == 1L) {
    tab$theta <- fmt(nd$theta)
    if (!is.null(x$se))
      tab$se <- fmt_se(x$se)
  } else {
    ## a parameter shared by every node on a line of its own, the others
    ## in columns, each with its standard error
    map <- nac_coef_layout(fam, nd$parent)$map
    for (j in seq_along(fam$par_names)) {
      pn <- fam$par_names[j]
      if (all(map[, j] == map[1L, j])) {
        shared <- c(shared, sprintf(
          "%s = %s%s%s\n", pn, fmt(nd[[pn]][1L]),
          if (!is.null(x$se)) sprintf(" (std. error %s)",
                                      fmt_se(x$se[map[1L, j]])) else "",
          if (nrow(nd) > 1L) ", shared by the nodes" else ""))
        next
      }
      tab[[pn]] <- fmt(nd[[pn]])
      if (!is.null(x$se))
        tab[[paste("se", pn)]] <- fmt_se(x$se[map[, j]])
    }
  }
  tab <- cbind(tab, data.frame(
    tau = fmt(nd$tau), data = fmt(nd$tau_data),
    min = fmt(nd$tau_min), max = fmt(nd$tau_max),
    pairs = format(nd$pairs)))
  names(tab)[names(tab) == "data"] <- "tau (data)"
  names(tab)[names(tab) == "se" | startsWith(names(tab), "se ")] <- "std. error"
  cat("\nNodes, children below their parent; tau (data), min, max: the average,\n",
      "smallest and largest tau of the data over the pairs of variables whose\n",
      "lowest common node it is\n", sep = "")
  if (!is.null(x$se))
    cat("std. error: ", nac_se_text(x$se_type), "\n", sep = "")
  cat(shared, sep = "")
  nac_print_table(tab, wrap = "variables")
  if (length(x$reflect) && !isTRUE(x$searched))
    cat(sprintf("Reflected (1 - U): %s\n", nac_var_text(x$reflect, x$names)))
  nac_print_reflect(x)
  nac_print_clamps(nd, x$family)
  invisible(x)
}

## Prints the data frame of strings 'tab' left-aligned in one block at the
## console width: the column 'wrap', a list separated by ", ", is broken
## at its commas onto as many lines as it needs, the other columns stay on
## the first line of their row.
nac_print_table <- function(tab, wrap, width = getOption("width")) {
  cols <- names(tab)
  w <- vapply(cols, function(cn) max(nchar(c(cn, tab[[cn]]))), 0)
  ## at least the longest item (with its comma) on a line
  longest <- max(nchar(unlist(strsplit(tab[[wrap]], ", ", fixed = TRUE)))) + 1L
  room <- max(min(20, longest), width - sum(w[cols != wrap]) - (length(cols) - 1))
  pieces <- lapply(tab[[wrap]], function(txt) {
    items <- strsplit(txt, ", ", fixed = TRUE)[[1L]]
    lines <- character(0)
    cur <- ""
    for (k in seq_along(items)) {
      add <- if (k < length(items)) paste0(items[k], ",") else items[k]
      if (nzchar(cur) && nchar(cur) + 1 + nchar(add) > room) {
        lines <- c(lines, cur)
        cur <- add
      } else cur <- if (nzchar(cur)) paste(cur, add) else add
    }
    c(lines, cur)
  })
  w[[wrap]] <- min(w[[wrap]], max(nchar(c(wrap, unlist(pieces)))))
  pad <- function(x, k) formatC(x, width = -k)
  line <- function(vals) sub(" +$", "", paste(mapply(pad, vals, w), collapse = " "))
  cat(line(cols), "\n", sep = "")
  for (i in seq_len(nrow(tab))) {
    vals <- vapply(cols, function(cn) tab[[cn]][i], "")
    p <- pieces[[i]]
    vals[[wrap]] <- p[1L]
    cat(line(vals), "\n", sep = "")
    for (more in p[-1L]) {
      blank <- setNames(rep("", length(cols)), cols)
      blank[[wrap]] <- more
      cat(line(blank), "\n", sep = "")
    }
  }
}

## The table of candidates of a fit (or its summary), as print() and
## summary() show it: at most nac_print_rows rows, the chosen one
## first, with the columns that differ between candidates (family,
## variables reflected, tree, and the number of parameters where some
## family has more than one per node), the log-likelihoods and the
## criterion.
nac_print_candidates <- function(x, digits) {
  ch <- x$candidates
  if (is.null(ch))
    return(invisible())
  ml <- !is.null(ch$logLik.tau)
  crit <- if (ml) x$criterion else "AIC"
  k <- nrow(ch)
  shown <- seq_len(min(k, nac_print_rows))
  tab <- ch[shown, , drop = FALSE]
  refl <- vapply(tab$reflected, function(r)
    if (length(r)) format_vars(r) else "none", "")
  out <- data.frame(family = tab$family, reflected = refl,
                    tree = tab$tree, nodes = format(tab$nodes),
                    stringsAsFactors = FALSE)
  if (length(unique(ch$family)) == 1L) out$family <- NULL
  if (length(unique(vapply(ch$reflected, paste, "", collapse = " "))) == 1L)
    out$reflected <- NULL
  if (length(unique(ch$tree)) == 1L) out$tree <- out$nodes <- NULL
  else if (max(nchar(ch$tree)) > nac_print_tree_width) out$tree <- NULL
  ## an outer-power family among the candidates, beside families of one
  ## parameter per node or on trees of different sizes
  if (any(ch$parameters != ch$nodes) && length(unique(ch$parameters)) > 1L)
    out$df <- format(tab$parameters)
  if (ml) {
    out$logLik.tau <- nac_format_ll(tab$logLik.tau, digits)
    out$logLik <- ifelse(is.na(tab$logLik), "",
                         nac_format_ll(tab$logLik, digits))
    out[[crit]] <- ifelse(is.na(tab[[crit]]), "",
                          nac_format_ll(tab[[crit]], digits))
    cat(sprintf("Candidates by %s, the chosen first (%d of %d maximised; logLik.tau at the tau estimates):\n",
                crit, sum(!is.na(ch$logLik)), k))
  } else {
    out$logLik <- nac_format_ll(tab$logLik, digits)
    out$AIC <- nac_format_ll(tab$AIC, digits)
    if (any(ch$clamped > 0))
      out[["tau clamped"]] <- ifelse(tab$clamped == 0, "none",
        sprintf("%d %s, by up to %s", tab$clamped,
                ifelse(tab$clamped == 1, "node", "nodes"),
                format(signif(tab$distance, 2))))
    cat("Candidates by the log-likelihood at the tau estimates, the chosen first:\n")
  }
  print(out, right = FALSE, row.names = FALSE)
  if (k > length(shown))
    cat(sprintf("... and %d more (in $candidates)\n", k - length(shown)))
  invisible()
}

## At most this many candidates are printed.
nac_print_rows <- 10L

## Trees whose text is longer are printed as their number of nodes alone.
nac_print_tree_width <- 30L
