## The tree of a nested Archimedean copula from the matrix of pairwise
## Kendall's tau, by agglomeration (Okhrin, Okhrin and Schmid 2013).
##
## In a nested Archimedean copula the tau of two variables is that of the
## family at the theta of their lowest common node, so pairs joined lower
## in the tree are the more concordant.  Starting from the variables as
## clusters, the two clusters with the largest average tau (over all pairs
## of variables across them) are joined into a node; the average is the
## average linkage of hierarchical clustering, under which the heights of
## successive joins never increase.  A node whose child's tau lies within
## 'tol' of the join's is one exchangeable group with that child: the
## child's variables and children become the node's own.  The tau of a
## node is then the average over all pairs of variables whose lowest
## common node it is, and its theta that of the family at that tau.
##
## References:
##   O. Okhrin, Y. Okhrin and W. Schmid (2013), On the structure and
##     estimation of hierarchical Archimedean copulas, J. Econometrics
##     173, 189-204.

## Agglomeration.

## The average, the smallest and the largest tau over the pairs of
## variables that lie in different groups (vectors of variables).
nac_cross_tau <- function(tau, groups) {
  v <- unlist(groups)
  lab <- rep(seq_along(groups), lengths(groups))
  cross <- outer(lab, lab, "<")
  t <- tau[v, v][cross]
  c(tau = mean(t), min = min(t), max = max(t), pairs = length(t))
}

## The tree of a tau matrix by agglomeration.  A child merges into the
## join when its tau lies within tol of the join's or, for tol = NULL,
## within nac_merge_se standard errors of the difference (nac_se_diff()
## from the concordance counts).  Returns the nodes in the order they were formed,
## the root last, each a list of its own variables (vars), the indices of
## its child nodes (children), all its variables (all), the columns of S
## of the counts of the pairs whose lowest common node it is (pairs) and the statistics
## of nac_cross_tau() over those pairs.
nac_agglomerate <- function(tau, tol, counts = NULL) {
  PI <- nac_pair_index(nrow(tau))
  d <- nrow(tau)
  ## clusters in slots 1..d: the sums of tau across pairs of clusters,
  ## their sizes, and the node each is (0 for a single variable)
  S <- tau
  size <- rep(1, d)
  node_of <- integer(d)
  alive <- rep(TRUE, d)
  nodes <- vector("list", d - 1L)
  for (k in seq_len(d - 1L)) {
    act <- which(alive)
    avg <- S[act, act, drop = FALSE] / outer(size[act], size[act])
    diag(avg) <- -Inf
    ij <- arrayInd(which.max(avg), dim(avg))
    a <- act[min(ij)]
    b <- act[max(ij)]
    h <- avg[ij]
    vars <- integer(0)
    children <- integer(0)
    all_a <- if (node_of[a]) nodes[[node_of[a]]]$all else a
    all_b <- if (node_of[b]) nodes[[node_of[b]]]$all else b
    join_pairs <- as.vector(PI[all_a, all_b])
    for (s in c(a, b)) {
      m <- node_of[s]
      merge <- m != 0L && if (is.null(tol))
        abs(nodes[[m]]$stats[["tau"]] - h) <=
          nac_merge_se * nac_se_diff(counts, nodes[[m]]$pairs, join_pairs)
      else abs(nodes[[m]]$stats[["tau"]] - h) < tol
      if (m == 0L) {
        vars <- c(vars, s)
      } else if (merge) {
        ## the child is exchangeable with the join: its variables and
        ## children become the new node's own
        vars <- c(vars, nodes[[m]]$vars)
        children <- c(children, nodes[[m]]$children)
        nodes[m] <- list(NULL)
      } else {
        children <- c(children, m)
      }
    }
    nodes[[k]] <- nac_agg_node(vars, children, nodes, tau, PI)
    S[a, ] <- S[a, ] + S[b, ]
    S[, a] <- S[a, ]
    size[a] <- size[a] + size[b]
    alive[b] <- FALSE
    node_of[a] <- k
  }
  nodes
}

## A node of the agglomeration from its own variables and its children
## (indices into 'nodes'): all its variables, the pairs of variables whose
## lowest common node it is (their columns in the concordance counts, PI
## = nac_pair_index(d)) and the statistics of nac_cross_tau() over them.
nac_agg_node <- function(vars, children, nodes, tau, PI) {
  groups <- c(as.list(vars), lapply(nodes[children], `[[`, "all"))
  v <- unlist(groups)
  lab <- rep(seq_along(groups), lengths(groups))
  list(vars = sort(vars), children = children, all = sort(v),
       pairs = PI[v, v][outer(lab, lab, "<")],
       stats = nac_cross_tau(tau, groups))
}

## The trees of the merge path: from the binary tree of the agglomeration
## (every join a node, tol = 0) to a single node, each tree the one before
## with one child merged into its parent, the child whose average tau lies
## nearest its parent's, in standard errors of the difference
## (nac_se_diff() from the concordance counts) or on the tau scale
## without them.  The distances are taken anew after every merge, as the
## merge rule of nac_agglomerate() takes them from the merged nodes.
## Returns the d - 1 trees as lists of nodes of nac_agglomerate() (merged
## nodes NULL, the root last).
nac_merge_path <- function(tau, counts = NULL) {
  PI <- nac_pair_index(nrow(tau))
  nodes <- nac_agglomerate(tau, 0)
  K <- length(nodes)
  trees <- list(nodes)
  while (length(trees) < K) {
    parent <- integer(K)
    for (k in seq_len(K)) if (!is.null(nodes[[k]]))
      parent[nodes[[k]]$children] <- k
    kids <- which(parent > 0L)
    dist <- vapply(kids, function(c) {
      a <- nodes[[c]]
      b <- nodes[[parent[c]]]
      gap <- abs(a$stats[["tau"]] - b$stats[["tau"]])
      if (is.null(counts)) return(gap)
      se <- nac_se_diff(counts, a$pairs, b$pairs)
      if (gap == 0) 0 else gap / se
    }, 0)
    c <- kids[which.min(dist)]
    p <- parent[c]
    nodes[[p]] <- nac_agg_node(c(nodes[[p]]$vars, nodes[[c]]$vars),
                               c(setdiff(nodes[[p]]$children, c),
                                 nodes[[c]]$children), nodes, tau, PI)
    nodes[c] <- list(NULL)
    trees[[length(trees) + 1L]] <- nodes
  }
  trees
}

## The fit of one family to a tau matrix: the nacModel and a data frame
## of its nodes in preorder.
nac_fit_tau <- function(tau, family, tol, counts = NULL)
  nac_fit_nodes(nac_agglomerate(tau, tol, counts), tau, family)

## The fit of one family to the tree of the nodes of nac_agglomerate()
## (or of nac_merge_path()), from the tau matrix: every node's theta from
## its average tau, clamped to the family's range and to the nesting
## condition.  Returns the nacModel, a data frame of its nodes in preorder
## and the pairs of each node (columns of the concordance counts).
nac_fit_nodes <- function(nodes, tau, family) {
  fam <- nac_family_get(family)
  ## the family's clamps: a range of tau inside its range, whose ends lie
  ## 1e-4 inside the ends of tau where theta would reach a bound a model
  ## cannot take; 1e-4 is far below the standard error of tau at any sample
  ## size met in practice, about 0.67 / sqrt(n)
  rng <- fam$fit_tau_range()
  r <- fam$range
  ## a family whose parameters tau does not determine: the clamped taus
  ## first (in 'theta'), its moment fit of the whole tree afterwards
  moments <- !is.null(fam$tau_fit)
  K <- length(nodes)
  theta <- numeric(K)
  range_clamped <- nesting_clamped <- logical(K)
  models <- vector("list", K)
  ## children are formed before their parents, so one pass in the order
  ## of formation sees every child's theta before its parent's
  for (k in seq_len(K)) {
    nd <- nodes[[k]]
    if (is.null(nd))
      next
    t <- nd$stats[["tau"]]
    range_clamped[k] <- t < rng[1L] || t > rng[2L]
    th <- if (moments) min(max(t, rng[1L]), rng[2L]) else {
      th <- tau2theta(family, min(max(t, rng[1L]), rng[2L]))
      min(max(th, r$lower), r$model_upper)
    }
    ch <- nd$children[order(vapply(nodes[nd$children],
                                   function(c) c$all[1L], 0L))]
    nodes[[k]]$children <- ch
    if (length(ch) && th > min(theta[ch])) {
      th <- min(theta[ch])
      nesting_clamped[k] <- TRUE
    }
    theta[k] <- th
    if (!moments)
      models[[k]] <- nacModel(family, th, nd$vars, models[ch])
  }
  ## the table in preorder, the order of nac_nodes()
  order_pre <- integer(0)
  parent <- depth <- integer(0)
  stack <- list(c(K, 0L, 0L))          # node, parent's row, depth
  while (length(stack)) {
    top <- stack[[length(stack)]]
    stack[[length(stack)]] <- NULL
    order_pre[length(order_pre) + 1L] <- top[1L]
    parent[length(parent) + 1L] <- top[2L]
    depth[length(depth) + 1L] <- top[3L]
    me <- length(order_pre)
    for (c in rev(nodes[[top[1L]]]$children))
      stack[[length(stack) + 1L]] <- c(c, me, top[3L] + 1L)
  }
  st <- do.call(rbind, lapply(nodes[order_pre], `[[`, "stats"))
  vars <- lapply(nodes[order_pre], `[[`, "vars")
  table <- data.frame(
    parent = parent, depth = depth,
    vars = I(vars),
    theta = theta[order_pre],
    tau = if (moments) theta[order_pre] else theta2tau(family, theta[order_pre]),
    tau_data = st[, "tau"], tau_min = st[, "min"], tau_max = st[, "max"],
    pairs = as.integer(st[, "pairs"]),
    range_clamped = range_clamped[order_pre],
    nesting_clamped = nesting_clamped[order_pre])
  fit <- list(model = models[[K]], nodes = table,
              pair_cols = lapply(nodes[order_pre], `[[`, "pairs"))
  if (moments)
    fit <- nac_fit_share(fit, fam, theta[order_pre])
  fit
}

## A fit of nac_fit_nodes() or nac_fit_tree_tau() of a family whose
## parameters the taus do not determine, made from the taus 'tau' its
## moment fit takes (kept as $moment_taus) with the share 'share' of its
## tau_fit(): the model and the parameter columns of the table.
nac_fit_share <- function(fit, fam, tau = fit$moment_taus, share = 0.5) {
  nodes <- fit$nodes
  pars <- fam$tau_fit(tau, nodes$parent, share)
  fit$model <- nac_build_preorder(fam$name, pars, nodes$vars, nodes$parent)
  fit$nodes <- nac_table_pars(nodes, fam, pars)
  fit$moment_taus <- tau
  fit
}

## The model of the nodes in preorder with parameter vectors 'pars', own
## variables 'vars' and parents 'parent' (0 for the root), built from the
## leaves up by nacModel().
nac_build_preorder <- function(family, pars, vars, parent) {
  K <- length(pars)
  built <- vector("list", K)
  for (i in rev(seq_len(K))) {
    ch <- which(parent == i)
    built[[i]] <- nacModel(family, pars[[i]], vars[[i]], built[ch])
    built[ch] <- list(NULL)
  }
  built[[1L]]
}

## A table of nodes (preorder) with its parameter columns and its model
## taus set from the nodes' parameter vectors 'pars': theta, and after it
## the family's further parameters (delta).
nac_table_pars <- function(table, fam, pars) {
  M <- nac_par_rows(fam, pars)
  if (!is.matrix(M)) {
    table$theta <- M
    table$tau <- fam$tau(M)
    return(table)
  }
  table$theta <- M[, 1L]
  for (j in colnames(M)[-1L]) table[[j]] <- M[, j]
  table$tau <- fam$tau(M)
  at <- match("theta", names(table))
  more <- colnames(M)[-1L]
  rest <- setdiff(names(table), c(names(table)[seq_len(at)], more))
  table[c(names(table)[seq_len(at)], more, rest)]
}

## The nodes' parameter vectors (a list, preorder) of a table of nodes.
nac_table_par_list <- function(table, fam) {
  cols <- lapply(fam$par_names, function(j) table[[j]])
  lapply(seq_len(nrow(table)), function(i)
    vapply(cols, function(cl) cl[i], 0))
}

## The fit of the tree of 'model' in 'family' to a tau matrix: every
## node's theta from the average tau over the pairs of variables whose
## lowest common node it is, clamped as nac_fit_tau() clamps it, and
## lowered to its children's smallest theta where it lies above it.
## Returns what nac_fit_tau() does.
nac_fit_tree_tau <- function(tau, model, family = model$family) {
  recs <- nac_nodes(model)
  K <- length(recs)
  fam <- nac_family_get(family)
  rng <- fam$fit_tau_range()
  r <- fam$range
  PI <- nac_pair_index(nrow(tau))
  parent <- vapply(recs, `[[`, 0L, "parent")
  kids <- lapply(seq_len(K), function(i) which(parent == i))
  st <- matrix(0, K, 4L, dimnames = list(NULL, c("tau", "min", "max", "pairs")))
  pair_cols <- vector("list", K)
  for (i in seq_len(K)) {
    nd <- recs[[i]]$node
    groups <- c(as.list(nd$vars), lapply(nd$children, nac_vars))
    v <- unlist(groups)
    lab <- rep(seq_along(groups), lengths(groups))
    pair_cols[[i]] <- PI[v, v][outer(lab, lab, "<")]
    st[i, ] <- nac_cross_tau(tau, groups)
  }
  moments <- !is.null(fam$tau_fit)
  theta <- numeric(K)
  range_clamped <- nesting_clamped <- logical(K)
  built <- vector("list", K)
  for (i in rev(seq_len(K))) {
    t <- st[i, "tau"]
    range_clamped[i] <- t < rng[1L] || t > rng[2L]
    th <- if (moments) min(max(t, rng[1L]), rng[2L]) else {
      th <- tau2theta(family, min(max(t, rng[1L]), rng[2L]))
      min(max(th, r$lower), r$model_upper)
    }
    ch <- kids[[i]]
    if (length(ch) && th > min(theta[ch])) {
      th <- min(theta[ch])
      nesting_clamped[i] <- TRUE
    }
    theta[i] <- th
    if (!moments)
      built[[i]] <- nacModel(family, th, recs[[i]]$node$vars, built[ch])
    built[ch] <- list(NULL)
  }
  vars <- lapply(recs, function(rec) rec$node$vars)
  table <- data.frame(
    parent = parent, depth = vapply(recs, `[[`, 0L, "depth"),
    vars = I(vars),
    theta = theta, tau = if (moments) theta else theta2tau(family, theta),
    tau_data = st[, "tau"], tau_min = st[, "min"], tau_max = st[, "max"],
    pairs = as.integer(st[, "pairs"]),
    range_clamped = range_clamped, nesting_clamped = nesting_clamped)
  fit <- list(model = built[[1L]], nodes = table, pair_cols = pair_cols)
  if (moments)
    fit <- nac_fit_share(fit, fam, theta)
  fit
}

## The covariance matrix of the thetas of a tau fit 'fit' (as nac_fit_tau()
## returns it) from the concordance counts S: each node's average tau is a
## U-statistic whose covariances with the others' the jackknife estimates
## (as nac_se_diff() does for one difference), and theta = iTau(tau) adds
## the factor 1 / tau'(theta) (the delta method).  Nodes whose tau or theta
## was clamped have NA.
nac_tau_vcov <- function(fit, S, family) {
  n <- nrow(S)
  K <- nrow(fit$nodes)
  G <- vapply(fit$pair_cols, function(p)
    .rowMeans(S[, p, drop = FALSE], n, length(p)), numeric(n))
  G <- matrix(G, n)
  G <- G - rep(colMeans(G), each = n)
  C <- 4 * crossprod(G) / (n * (n - 1) * (n - 2)^2)
  fam <- nac_family_get(family)
  if (!is.null(fam$tau_fit))
    return(nac_tau_vcov_moments(fit, C, fam))
  theta <- fit$nodes$theta
  g <- 1 / nac_dtau(nac_family_get(family), theta)
  V <- C * outer(g, g)
  bad <- fit$nodes$range_clamped | fit$nodes$nesting_clamped
  V[bad, ] <- NA_real_
  V[, bad] <- NA_real_
  dimnames(V) <- list(nac_theta_names(K), nac_theta_names(K))
  V
}

## The same for a family's moment fit (its tau_fit()) from the covariance
## matrix C of the nodes' average taus: the coefficients of the fit
## (nac_coef_layout()) are a function of the nodes' taus, whose Jacobian J
## is taken by central differences, and the covariance is J C J'.  A
## coefficient that depends on a clamped node has NA.
nac_tau_vcov_moments <- function(fit, C, fam) {
  nodes <- fit$nodes
  lay <- nac_coef_layout(fam, nodes$parent)
  tau <- nodes$tau                        # the taus the fit took
  coef_at <- function(t) nac_coef_of(lay, fam$tau_fit(t, nodes$parent))
  K <- length(tau)
  J <- matrix(0, length(lay$names), K)
  for (k in seq_len(K)) {
    h <- 1e-6
    up <- dn <- tau
    up[k] <- tau[k] + h
    dn[k] <- tau[k] - h
    J[, k] <- (coef_at(up) - coef_at(dn)) / (2 * h)
  }
  V <- J %*% C %*% t(J)
  bad <- nodes$range_clamped | nodes$nesting_clamped
  badc <- rowSums(J[, bad, drop = FALSE] != 0) > 0
  V[badc, ] <- NA_real_
  V[, badc] <- NA_real_
  dimnames(V) <- list(lay$names, lay$names)
  V
}

## d tau / d theta of the family at theta, by central differences (one-sided
## at the ends of the range).
nac_dtau <- function(fam, theta) {
  h <- 1e-6 * pmax(1, abs(theta))
  r <- fam$range
  lo <- pmax(theta - h, r$lower)
  hi <- pmin(theta + h, if (is.finite(r$upper)) r$upper * (1 - 1e-12) else Inf)
  (fam$tau(hi) - fam$tau(lo)) / (hi - lo)
}

