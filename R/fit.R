## Fitting nested Archimedean copulas from Kendall's tau, and testing the
## fit.
##
## Structure and parameters come from the matrix of pairwise Kendall's
## tau by agglomeration (Okhrin, Okhrin and Schmid 2013).  In a nested
## Archimedean copula the tau of two variables is that of the family at
## the theta of their lowest common node, so pairs joined lower in the
## tree are the more concordant.  Starting from the variables as clusters,
## the two clusters with the largest average tau (over all pairs of
## variables across them) are joined into a node; the average is the
## average linkage of hierarchical clustering, under which the heights of
## successive joins never increase.  A node whose child's tau lies within
## 'tol' of the join's is one exchangeable group with that child: the
## child's variables and children become the node's own.  The tau of a
## node is then the average over all pairs of variables whose lowest
## common node it is, and its theta that of the family at that tau.
##
## The goodness of fit is the Cramer-von Mises distance
##
##   S_n = sum_i (C_n(U_i) - C(U_i))^2,  C_n(u) = 1/n sum_k 1(U_k <= u),
##
## between the empirical copula and the fitted one at the
## pseudo-observations U_i, with a p-value by the parametric bootstrap
## (Genest, Remillard and Beaudoin 2009): samples of the fitted model,
## each refitted by the same procedure.
##
## References:
##   O. Okhrin, Y. Okhrin and W. Schmid (2013), On the structure and
##     estimation of hierarchical Archimedean copulas, J. Econometrics
##     173, 189-204.
##   C. Genest, B. Remillard and D. Beaudoin (2009), Goodness-of-fit tests
##     for copulas: a review and a power study, Insurance Math. Econom. 44,
##     199-213.

## ---------------------------------------------------------------------
## Ranks and Kendall's tau.

## Column ranks of a checked matrix, ties by average rank.
nac_ranks <- function(x) {
  R <- x
  for (j in seq_len(ncol(x))) R[, j] <- rank(x[, j], ties.method = "average")
  R
}

## Kendall's tau-b of the columns of a checked matrix with at least two
## rows, by Knight's O(n log n) algorithm; NA for a pair with a constant
## column.
nac_tau <- function(x) {
  d <- ncol(x)
  tau <- if (d == 1L) matrix(1, 1L, 1L) else pcaPP::cor.fk(x)
  tau[is.nan(tau)] <- NA_real_
  dimnames(tau) <- list(colnames(x), colnames(x))
  tau
}

pobs <- function(x) {
  call <- sys.call()
  vec <- is.null(dim(x)) && !is.data.frame(x)
  x <- check_data(x, vector_ok = TRUE, call = call)
  U <- nac_ranks(x) / (nrow(x) + 1)
  if (vec) as.vector(U) else U
}

## Kendall's tau depends on the data through their ranks alone, which
## also admit infinite values
corKendall <- function(x) {
  call <- sys.call()
  x <- check_data(x, min_rows = 2L, call = call)
  nac_tau(nac_ranks(x))
}

## ---------------------------------------------------------------------
## Agglomeration.

## The range of tau into which a node's average is clamped before it is
## turned into theta.  The lower end is the family's independence copula
## where a model can take it (AMH, Gumbel, Joe) and tau = 1e-4 where theta
## must stay positive (Clayton, Frank); the upper end is 1e-4 below the
## family's largest tau (1 for most, 1/3 for AMH) and, for Frank, the tau
## at the largest theta of a model, 700.  1e-4 is far below the standard
## error of tau at any sample size met in practice, about 0.67 / sqrt(n).
nac_fit_tau_range <- function(family)
  c(if (family %in% c("Clayton", "Frank")) 1e-4 else 0,
    switch(family, AMH = 1 / 3 - 1e-4, Frank = theta2tau("Frank", 700),
           1 - 1e-4))

## The average, the smallest and the largest tau over the pairs of
## variables that lie in different groups (vectors of variables).
nac_cross_tau <- function(tau, groups) {
  v <- unlist(groups)
  lab <- rep(seq_along(groups), lengths(groups))
  cross <- outer(lab, lab, "<")
  t <- tau[v, v][cross]
  c(tau = mean(t), min = min(t), max = max(t), pairs = length(t))
}

## The tree of a tau matrix by agglomeration with tolerance tol on the
## tau scale.  Returns the nodes in the order they were formed, the root
## last, each a list of its own variables (vars), the indices of its
## child nodes (children), all its variables (all) and the statistics of
## nac_cross_tau() over the pairs whose lowest common node it is.
nac_agglomerate <- function(tau, tol) {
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
    for (s in c(a, b)) {
      m <- node_of[s]
      if (m == 0L) {
        vars <- c(vars, s)
      } else if (abs(nodes[[m]]$stats[["tau"]] - h) < tol) {
        ## the child is exchangeable with the join: its variables and
        ## children become the new node's own
        vars <- c(vars, nodes[[m]]$vars)
        children <- c(children, nodes[[m]]$children)
        nodes[m] <- list(NULL)
      } else {
        children <- c(children, m)
      }
    }
    groups <- c(as.list(vars), lapply(nodes[children], `[[`, "all"))
    nodes[[k]] <- list(vars = sort(vars), children = children,
                       all = sort(unlist(groups)),
                       stats = nac_cross_tau(tau, groups))
    S[a, ] <- S[a, ] + S[b, ]
    S[, a] <- S[a, ]
    size[a] <- size[a] + size[b]
    alive[b] <- FALSE
    node_of[a] <- k
  }
  nodes
}

## The fit of one family to a tau matrix: the nacModel and a data frame
## of its nodes in preorder.
nac_fit_tau <- function(tau, family, tol) {
  nodes <- nac_agglomerate(tau, tol)
  rng <- nac_fit_tau_range(family)
  r <- nac_theta_range[[family]]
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
    th <- tau2theta(family, min(max(t, rng[1L]), rng[2L]))
    th <- min(max(th, r$lower), r$model_upper)
    ch <- nd$children[order(vapply(nodes[nd$children],
                                   function(c) c$all[1L], 0L))]
    nodes[[k]]$children <- ch
    if (length(ch) && th > min(theta[ch])) {
      th <- min(theta[ch])
      nesting_clamped[k] <- TRUE
    }
    theta[k] <- th
    models[[k]] <- nacModel(family, th, nd$vars, models[ch])
  }
  ## the table in preorder, the order of nac_nodes()
  order_pre <- integer(0)
  parent <- depth <- integer(0)
  walk <- function(k, p, dep) {
    order_pre[length(order_pre) + 1L] <<- k
    parent[length(parent) + 1L] <<- p
    depth[length(depth) + 1L] <<- dep
    me <- length(order_pre)
    for (c in nodes[[k]]$children) walk(c, me, dep + 1L)
  }
  walk(K, 0L, 0L)
  st <- do.call(rbind, lapply(nodes[order_pre], `[[`, "stats"))
  table <- data.frame(
    parent = parent, depth = depth,
    vars = I(lapply(nodes[order_pre], `[[`, "vars")),
    theta = theta[order_pre],
    tau = theta2tau(family, theta[order_pre]),
    tau_data = st[, "tau"], tau_min = st[, "min"], tau_max = st[, "max"],
    pairs = as.integer(st[, "pairs"]),
    range_clamped = range_clamped[order_pre],
    nesting_clamped = nesting_clamped[order_pre])
  list(model = models[[K]], nodes = table)
}

## ---------------------------------------------------------------------
## The empirical copula and the Cramer-von Mises statistic.

## C_n at the rows of the rank matrix R: for each row k the share of rows
## i with R[i, ] <= R[k, ] in every column.  The sets of rows are carried
## as bit sets, 31 rows to an integer word: in column j the rows i with
## R[i, j] <= R[k, j] are the first c[k, j] rows in that column's order,
## c[k, j] their count, so that the bit sets of all prefixes of that order
## are the cumulative sums of the rows' bits taken in that order.  The
## bit sets of row k's columns are intersected with bitwAnd() and their
## bits counted, in blocks of words of about 2^16 integers, which takes
## O(n^2 d / 31) operations in all.
nac_ecopula <- function(R) {
  n <- nrow(R)
  d <- ncol(R)
  i <- seq_len(n) - 1L
  word <- i %/% 31L + 1L
  bit <- 2^(i %% 31L)
  ord <- cnt <- matrix(0L, n, d)
  for (j in seq_len(d)) {
    ord[, j] <- order(R[, j])
    cnt[, j] <- findInterval(R[, j], R[ord[, j], j])
  }
  W <- word[n]
  wb <- max(1L, floor(2^16 / n))
  total <- numeric(n)
  for (w0 in seq(1L, W, by = wb)) {
    nw <- min(W, w0 + wb - 1L) - w0 + 1L
    A <- NULL
    for (j in seq_len(d)) {
      o <- ord[, j]
      wo <- word[o] - w0 + 1L
      p <- which(wo >= 1L & wo <= nw)
      bits <- matrix(0, n, nw)
      bits[cbind(p, wo[p])] <- bit[o[p]]
      ## cumulative sums down each column (the sums are whole numbers
      ## below 2^31, exact in doubles)
      cs <- cumsum(bits)
      if (nw > 1L)
        cs <- cs - rep(c(0, cs[n * seq_len(nw - 1L)]), each = n)
      G <- as.integer(matrix(cs, n)[cnt[, j], ])
      A <- if (is.null(A)) G else bitwAnd(A, G)
    }
    ones <- nac_popcount16[bitwAnd(A, 65535L) + 1L] +
      nac_popcount16[bitwShiftR(A, 16L) + 1L]
    total <- total + .rowSums(ones, n, nw)
  }
  total / n
}

## The number of bits set in each of 0, ..., 2^16 - 1.
nac_popcount16 <- local({
  pc <- 0
  for (b in 1:16) pc <- c(pc, pc + 1)
  pc
})

## S_n of the model at the pseudo-observations of the rank matrix R, with
## the empirical copula Cn at them when it is known already.
nac_cvm <- function(R, model, Cn = nac_ecopula(R))
  sum((Cn - pnac(R / (nrow(R) + 1), model))^2)

## ---------------------------------------------------------------------
## The exported functions.

## The families named by 'family', canonical and each once.
check_families <- function(family, call) {
  fam <- if (is.character(family) && length(family))
    vapply(family, nac_family, "", USE.NAMES = FALSE) else NA_character_
  if (anyNA(fam))
    check_fail(sprintf("'family' must be one or more of %s",
                       paste0("\"", nac_family_names, "\"", collapse = ", ")),
               call)
  unique(fam)
}

## The tolerance is on the tau scale, where it means the same for every
## family (a difference of theta does not: Gumbel's theta from 1 to 2 and
## Clayton's from 0 to 2 span the same taus, 0 to 0.5).  Its default is
## three standard deviations of a tau estimate under independence,
## sqrt(4 / (9 n)), about its size under weak dependence too (strong
## dependence makes it smaller): estimates of one tau differ by less than
## that but for rare exceptions, while taus that truly differ by more are
## kept apart.
fitNAC <- function(x, family, tol = 2 / sqrt(nrow(x))) {
  call <- sys.call()
  x <- check_data(x, min_rows = 3L, min_cols = 2L, nonconstant = TRUE,
                  call = call)
  check_given(family, "family", call)
  family <- check_families(family, call)
  tol <- check_number(tol, "tol", 0, call = call)
  R <- nac_ranks(x)
  tau <- nac_tau(R)
  fits <- lapply(family, function(f) nac_fit_tau(tau, f, tol))
  statistics <- NULL
  best <- 1L
  if (length(family) > 1L) {
    Cn <- nac_ecopula(R)
    statistics <- vapply(fits, function(f) nac_cvm(R, f$model, Cn), 0)
    names(statistics) <- family
    best <- which.min(statistics)
  }
  structure(list(model = fits[[best]]$model, family = family[best],
                 tau = tau, tol = tol, n = nrow(x),
                 nodes = fits[[best]]$nodes, statistics = statistics,
                 call = call),
            class = "nacFit")
}

gofNAC <- function(x, model, B = 200) {
  call <- sys.call()
  data_name <- deparse1(substitute(x))
  x <- check_data(x, min_rows = 3L, min_cols = 2L, call = call)
  check_given(model, "model", call)
  n <- nrow(x)
  if (inherits(model, "nacFit")) {
    tol <- model$tol
    model <- model$model
  } else {
    if (!inherits(model, "nacModel"))
      check_fail("'model' must be a nacModel() or fitNAC() object", call)
    tol <- 2 / sqrt(n)                 # the default of fitNAC()
  }
  model <- check_model(model, call = call)
  if (nac_dim(model) != ncol(x))
    check_fail(sprintf("'model' must have dimension %d, the number of columns of 'x'",
                       ncol(x)), call)
  B <- check_whole(B, "B", 1, call = call)
  family <- model$family
  S <- nac_cvm(nac_ranks(x), model)
  progress <- nac_progress(B)
  replicate_S <- function(b) {
    Rb <- nac_ranks(rnac(n, model))
    fit <- nac_fit_tau(nac_tau(Rb), family, tol)
    progress()
    nac_cvm(Rb, fit$model)
  }
  Sb <- if (requireNamespace("future.apply", quietly = TRUE))
    future.apply::future_lapply(seq_len(B), replicate_S, future.seed = TRUE,
                                future.packages = "velmora")
  else lapply(seq_len(B), replicate_S)
  Sb <- unlist(Sb)
  structure(list(statistic = c(S_n = S), parameter = c(B = B),
                 p.value = (1 + sum(Sb >= S)) / (B + 1),
                 method = sprintf("Cramer-von Mises test of a nested %s copula, parametric bootstrap",
                                  family),
                 data.name = data_name),
            class = "htest")
}

## ---------------------------------------------------------------------
## Methods.

## The variables v as "1, 3" or, with names, "1 DAX, 3 CAC".
nac_var_text <- function(v, names) {
  if (is.null(names)) paste(v, collapse = ", ")
  else paste(v, names[v], collapse = ", ")
}

print.nacFit <- function(x, digits = getOption("digits") - 3L, ...) {
  cat(sprintf("Fitted by agglomeration on Kendall's tau to %d observations, tol = %s\n",
              x$n, format(x$tol, digits = digits)))
  if (!is.null(x$statistics))
    cat("Family chosen by the Cramer-von Mises statistic:",
        paste(names(x$statistics), format(x$statistics, digits = digits),
              collapse = ", "), "\n")
  print(x$model, digits = digits)
  nm <- colnames(x$tau)
  if (!is.null(nm))
    cat("Variables:", paste(seq_along(nm), nm, sep = " = ", collapse = ", "),
        "\n")
  nac_print_clamps(x$nodes)
  invisible(x)
}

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

## Notes on the nodes whose tau or theta was clamped.
nac_print_clamps <- function(nodes) {
  if (any(nodes$range_clamped))
    cat("Average tau outside the family's range, clamped to it at ",
        nac_nodes_text(nodes$range_clamped), "\n", sep = "")
  if (any(nodes$nesting_clamped))
    cat("Theta lowered to a child's theta for nesting at ",
        nac_nodes_text(nodes$nesting_clamped), "\n", sep = "")
}

summary.nacFit <- function(object, ...) {
  structure(list(family = object$family, n = object$n, tol = object$tol,
                 d = nrow(object$tau), names = colnames(object$tau),
                 nodes = object$nodes, statistics = object$statistics),
            class = "summary.nacFit")
}

print.summary.nacFit <- function(x, digits = max(3L, getOption("digits") - 4L),
                                 ...) {
  cat(sprintf("Nested Archimedean copula, %s family: %d variables, %d observations\n",
              x$family, x$d, x$n))
  cat(sprintf("Agglomeration on Kendall's tau with tol = %s\n",
              format(x$tol, digits = digits)))
  if (!is.null(x$statistics))
    cat("Cramer-von Mises statistics:",
        paste(names(x$statistics), format(x$statistics, digits = digits),
              collapse = ", "), "\n")
  nd <- x$nodes
  fmt <- function(v) formatC(v, digits = digits, format = "fg", flag = "#")
  tab <- data.frame(
    node = paste0(strrep("  ", nd$depth), seq_len(nrow(nd))),
    variables = vapply(nd$vars, nac_var_text, "", x$names),
    theta = fmt(nd$theta), tau = fmt(nd$tau), data = fmt(nd$tau_data),
    min = fmt(nd$tau_min), max = fmt(nd$tau_max),
    pairs = format(nd$pairs))
  names(tab)[5L] <- "tau (data)"
  cat("\nNodes, children below their parent; tau (data), min, max: the average,\n",
      "smallest and largest tau of the data over the pairs of variables whose\n",
      "lowest common node it is\n", sep = "")
  print(tab, right = FALSE, row.names = FALSE)
  nac_print_clamps(nd)
  invisible(x)
}
