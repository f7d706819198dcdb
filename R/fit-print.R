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
  if (!is.null(x$choice))
    nac_print_choice(x$choice, x$family, digits)
  nac_print_model(x$model, digits)
  nm <- colnames(x$tau)
  if (!is.null(nm))
    cat("Variables:", paste(seq_along(nm), nm, sep = " = ", collapse = ", "),
        "\n")
  nac_print_reflect(x, digits)
  nac_print_clamps(x$nodes)
  invisible(fit)
}

## The variables a fit reflected, why, and the taus that stayed clearly
## negative.
nac_print_reflect <- function(x, digits) {
  ch <- x$reflect_choice
  if (length(x$reflect) && !is.null(ch)) {
    other <- ch[ch$reflected != paste(x$reflect, collapse = ", "), ]
    cat(sprintf("Reflected to make the data's taus positive: %s; by %s %s against %s with %s reflected\n",
                paste(x$reflect, collapse = ", "),
                if (names(ch)[2L] == "logLik") "log-likelihood" else "statistic",
                format(ch[[2L]][ch$reflected == paste(x$reflect, collapse = ", ")],
                       digits = digits),
                format(other[[2L]], digits = digits), other$reflected))
  }
  neg <- x$negative
  if (!is.null(neg) && nrow(neg)) {
    nm <- colnames(x$tau)
    if (is.null(nm)) nm <- as.character(seq_len(nrow(x$tau)))
    cat(sprintf("Taus still clearly negative: %s\n",
                paste(nm[neg[, 1L]], "with", nm[neg[, 2L]], collapse = ", ")))
  }
}

## How a fit was made, as print() and summary() show it: by maximum
## likelihood or on Kendall's tau, the tree by agglomeration (and its rule
## of merging) or given.
nac_fit_text <- function(x, digits) {
  ml <- identical(x$method, "ml")
  given <- identical(x$tree, "given")
  if (!ml && !given)
    return(sprintf("Fitted by agglomeration on Kendall's tau to %d observations, %s",
                   x$n, nac_merge_text(x$tol, digits)))
  sprintf("Fitted by %s to %d observations, %s",
          if (ml) "maximum likelihood" else "Kendall's tau", x$n,
          if (given) "the tree given"
          else paste("the tree by agglomeration on Kendall's tau,",
                     nac_merge_text(x$tol, digits)))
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
nac_print_clamps <- function(nodes) {
  if (any(nodes$range_clamped))
    cat("Average tau outside the family's range, clamped to it at ",
        nac_nodes_text(nodes$range_clamped), "\n", sep = "")
  if (any(nodes$nesting_clamped))
    cat("Theta lowered to a child's theta for nesting at ",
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
                 nodes = object$nodes, statistics = object$statistics,
                 choice = object$choice, method = object$method,
                 tree = object$tree, loglik = object$loglik, df = object$df,
                 se = se, reflect = object$reflect,
                 reflect_choice = object$reflect_choice,
                 negative = object$negative, tau = object$tau),
            class = "summary.nacFit")
}

print.summary.nacFit <- function(x, digits = max(3L, getOption("digits") - 4L),
                                 ...) {
  cat(sprintf("Nested Archimedean copula, %s family: %d variables, %d observations\n",
              x$family, x$d, x$n))
  if (!identical(x$method, "ml") && !identical(x$tree, "given"))
    cat(sprintf("Agglomeration on Kendall's tau, %s\n",
                nac_merge_text(x$tol, digits)))
  else cat(sub("^Fitted by ([^,]*) to [0-9]+ observations, ", "Fitted by \\1, ",
               nac_fit_text(x, digits)), "\n", sep = "")
  if (!is.null(x$loglik))
    cat(nac_loglik_text(x$loglik, x$df, digits), "\n", sep = "")
  if (!is.null(x$choice))
    nac_print_choice(x$choice, x$family, digits)
  nd <- x$nodes
  fmt <- function(v) formatC(v, digits = digits, format = "fg", flag = "#")
  tab <- data.frame(
    node = paste0(strrep("  ", nd$depth), seq_len(nrow(nd))),
    variables = vapply(nd$vars, nac_var_text, "", x$names),
    theta = fmt(nd$theta))
  if (!is.null(x$se))
    tab$se <- ifelse(is.na(x$se), "NA", fmt(x$se))
  tab <- cbind(tab, data.frame(
    tau = fmt(nd$tau), data = fmt(nd$tau_data),
    min = fmt(nd$tau_min), max = fmt(nd$tau_max),
    pairs = format(nd$pairs)))
  names(tab)[names(tab) == "data"] <- "tau (data)"
  names(tab)[names(tab) == "se"] <- "std. error"
  cat("\nNodes, children below their parent; tau (data), min, max: the average,\n",
      "smallest and largest tau of the data over the pairs of variables whose\n",
      "lowest common node it is\n", sep = "")
  if (!is.null(x$se))
    cat(if (identical(x$method, "ml"))
      "std. error: from the observed information, the margins taken as known\n"
      else "std. error: the jackknife's of the average taus, by the delta method\n")
  nac_print_table(tab, wrap = "variables")
  if (length(x$reflect) && is.null(x$reflect_choice))
    cat(sprintf("Reflected (1 - U), as the model gives: %s\n",
                nac_var_text(x$reflect, x$names)))
  nac_print_reflect(x, digits)
  nac_print_clamps(nd)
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

## The choice table of a fit of several families, as print() and summary()
## show it.
nac_print_choice <- function(choice, chosen, digits) {
  if (!is.null(choice$logLik)) {
    cat("Family chosen by the log-likelihood: ", chosen, "\n", sep = "")
    print(data.frame(logLik = nac_format_ll(choice$logLik, digits),
                     AIC = nac_format_ll(choice$AIC, digits),
                     row.names = rownames(choice)), right = FALSE)
    return(invisible())
  }
  cat("Family chosen by the Cramer-von Mises statistic: ", chosen, "\n",
      sep = "")
  clamp <- ifelse(choice$clamped == 0, "none",
                  sprintf("%d %s, by up to %s", choice$clamped,
                          ifelse(choice$clamped == 1, "node", "nodes"),
                          format(signif(choice$distance, 2))))
  tab <- data.frame(statistic = format(choice$statistic, digits = digits),
                    "tau clamped" = clamp, row.names = rownames(choice),
                    check.names = FALSE)
  print(tab, right = FALSE)
}

