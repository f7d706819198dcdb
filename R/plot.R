## The tree of a model drawn as a dendrogram (stats' "dendrogram"
## objects, drawn by their plot() method): the leaves are the variables,
## each node stands at the height 1 - tau of its Kendall's tau, so that
## pairs joined lower down are the more concordant, and the axis is
## labelled in tau (the leaves at tau 1, an independent root at tau 0).  A
## node's branches are its own variables and its children's subtrees, in
## the order of their smallest variables.  Reflected variables are
## labelled "1 - name".

## The dendrogram of a complete model, built from the leaves up without
## recursion.
nac_dendrogram <- function(model, labels) {
  ## a reflected variable is labelled 1 - its name
  r <- model$reflect
  labels[r] <- paste("1 -", labels[r])
  recs <- nac_nodes(model)
  K <- length(recs)
  parent <- vapply(recs, `[[`, 0L, "parent")
  fam <- nac_family_get(model$family)
  leaf <- function(j)
    structure(j, label = labels[j], members = 1L, height = 0, leaf = TRUE)
  built <- vector("list", K)
  first <- integer(K)
  for (i in rev(seq_len(K))) {
    nd <- recs[[i]]$node
    kids <- which(parent == i)
    branches <- c(lapply(nd$vars, leaf), built[kids])
    lead <- c(nd$vars, first[kids])
    o <- order(lead)
    branches <- branches[o]
    first[i] <- min(lead)
    m <- vapply(branches, function(b) attr(b, "members"), 0L)
    mid <- vapply(branches, function(b) {
      v <- attr(b, "midpoint")
      if (is.null(v)) 0 else v
    }, 0)
    centre <- cumsum(c(0, m[-length(m)])) + mid
    built[[i]] <- structure(branches, members = sum(m),
                            height = 1 - fam$tau(nd$theta),
                            midpoint = (centre[1L] + centre[length(centre)]) / 2,
                            class = "dendrogram")
    built[kids] <- list(NULL)
  }
  built[[1L]]
}

## The labels of the leaves: 'labels' given (one per variable), or the
## variables' numbers.
nac_leaf_labels <- function(labels, d, call) {
  if (is.null(labels))
    return(as.character(seq_len(d)))
  if (!(is.character(labels) || is.numeric(labels)) || length(labels) != d ||
      anyNA(labels))
    check_fail(sprintf("'labels' must be NULL or %d names, one per variable", d),
               call)
  as.character(labels)
}

as.dendrogram.nacModel <- function(object, labels = NULL, ...) {
  call <- nac_method_call("as.dendrogram", sys.call())
  model <- check_model(object, "object", call = call)
  nac_dendrogram(model, nac_leaf_labels(labels, nac_dim(model), call))
}

as.dendrogram.nacFit <- function(object, labels = colnames(object$tau), ...) {
  call <- nac_method_call("as.dendrogram", sys.call())
  model <- nac_check_fit(object, "object", call)$model
  nac_dendrogram(model, nac_leaf_labels(labels, nac_dim(model), call))
}

## The dendrogram drawn, its axis of heights labelled in tau (the
## horizontal one where 'horiz').
nac_plot_tree <- function(dend, family, main, ylab, horiz = FALSE, ...) {
  if (is.null(main))
    main <- sprintf("Nested %s copula", family)
  top <- max(attr(dend, "height"), 0.05)
  if (isTRUE(horiz))
    plot(dend, main = main, xlab = ylab, yaxt = "n", horiz = TRUE,
         xlim = c(top, 0), ...)
  else
    plot(dend, main = main, ylab = ylab, yaxt = "n", ylim = c(0, top), ...)
  ticks <- pretty(c(1 - top, 1))
  ticks <- ticks[ticks >= 0 & ticks <= 1]
  graphics::axis(if (isTRUE(horiz)) 1 else 2, at = 1 - ticks,
                 labels = format(ticks))
  invisible(dend)
}

plot.nacModel <- function(x, labels = NULL, main = NULL,
                          ylab = "Kendall's tau", ...) {
  call <- nac_method_call("plot", sys.call())
  model <- check_model(x, "x", call = call)
  dend <- nac_dendrogram(model, nac_leaf_labels(labels, nac_dim(model), call))
  nac_plot_tree(dend, model$family, main, ylab, ...)
}

## As plot.lm(): the pictures chosen by 'which', one after the other
## (asking before each where they do not all fit the device): 1 the tree,
## 2 the Kendall plot and 3 the probability plot of the Rosenblatt
## transform of the data (plot-fit.R), found from the fit's call where
## 'data' is not given.  Returns the tree's dendrogram where it was drawn,
## else NULL, invisibly.
plot.nacFit <- function(x, which = 1L, data, labels = colnames(x$tau),
                        main = NULL, ylab = "Kendall's tau",
                        ask = prod(par("mfcol")) < length(which) &&
                          dev.interactive(), ...) {
  call <- nac_method_call("plot", sys.call())
  model <- nac_check_fit(x, "x", call)$model
  if (!is.numeric(which) || !length(which) || anyNA(which) ||
      !all(which %in% 1:3) || anyDuplicated(which))
    check_fail("'which' must be distinct numbers from 1 to 3 (1 the tree, 2 the Kendall plot, 3 the probability plot of the Rosenblatt transform)",
               call)
  ask <- check_flag(ask, "ask", call)
  R <- if (any(which > 1))
    nac_picture_data(x, model, data, !missing(data), parent.frame(), call)
  if (ask) {
    oask <- grDevices::devAskNewPage(TRUE)
    on.exit(grDevices::devAskNewPage(oask))
  }
  dend <- NULL
  for (w in which) {
    if (w == 1L) {
      dend <- nac_dendrogram(model, nac_leaf_labels(labels, nac_dim(model), call))
      nac_plot_tree(dend, model$family, main, ylab, ...)
    } else if (w == 2L) nac_kendall_plot(R, model, main, ...)
    else nac_rosenblatt_plot(R, model, main, ...)
  }
  invisible(dend)
}
