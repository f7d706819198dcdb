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
## each refitted by the same procedure.  The second test takes the
## Rosenblatt transform of the pseudo-observations (rosenblatt.R), which
## is uniform on the cube under the model, and compares the chi-square
## combination of its columns with its law by the Anderson-Darling
## statistic (Breymann, Dias and Embrechts 2003), at O(n d) cost instead of
## the O(n^2 d) of the empirical copula.
##
## References:
##   W. Breymann, A. Dias and P. Embrechts (2003), Dependence structures
##     for multivariate high-frequency data in finance, Quant. Finance 3,
##     1-14.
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
## Standard errors of averages of Kendall's tau.
##
## Kendall's tau-a of columns x and y is the U-statistic
##
##   t = 1 / (n (n - 1)) sum_k S_k,  S_k = sum_l sgn(x_k - x_l) sgn(y_k - y_l),
##
## and so is any linear combination T = sum_p w_p t_p of the taus of
## pairs p, with g_k = sum_p w_p S_{p,k} in place of S_k.  Leaving out
## observation k takes the pairs (k, l) out of the sum, so the jackknife
## variance of T is
##
##   var_J(T) = 4 / (n (n - 1) (n - 2)^2) sum_k (g_k - mean(g))^2,
##
## the estimate of Hoeffding's first-order term 4 var(h_1) / n from the
## projections S_k / (n - 1) (Hoeffding 1948; the jackknife of
## U-statistics, Arvesen 1969).  The counts S_k of a pair take
## O(n log^2 n) operations, so all pairs take O(d^2 n log^2 n), and the
## matrix of counts n d (d - 1) / 2 numbers.
##
##   W. Hoeffding (1948), A class of statistics with asymptotically normal
##     distribution, Ann. Math. Statist. 19, 293-325.
##   J. N. Arvesen (1969), Jackknifing U-statistics, Ann. Math. Statist.
##     40, 2076-2100.

## For the values y taken in their order, the number of earlier values
## below each (lt) and at most each (le).  Level j pairs the left and right
## halves of the blocks of 2^(j + 1) positions: the values of a right half
## are ranked among those of its left half by one radix sort, so that
## every earlier value is counted once, at the level where the two
## positions first fall in one block.  Ties between halves go left first
## for le and right first for lt.
nac_prefix_counts <- function(y) {
  n <- length(y)
  p <- seq_len(n) - 1L
  lt <- le <- numeric(n)
  ymax <- max(y) + 1
  small <- 2 * (n * ymax + ymax) < .Machine$integer.max
  j <- 0L
  while (2^j < n) {
    blk <- bitwShiftR(p, j + 1L)
    half <- bitwAnd(bitwShiftR(p, j), 1L)
    base <- blk * 2^j                   # the left halves of earlier blocks
    ## (block, y, half) as one key, exact in doubles for n below 4e7 and
    ## an integer (which sorts faster) while it fits
    key <- (blk * ymax + y) * 2
    if (small) key <- as.integer(key)
    for (left_first in c(TRUE, FALSE)) {
      oo <- order(key + if (left_first) half else 1L - half,
                  method = "radix")
      left <- half[oo] == 0L
      cs <- cumsum(left)
      r <- which(!left)
      q <- oo[r]
      if (left_first) le[q] <- le[q] + cs[r] - base[q]
      else lt[q] <- lt[q] + cs[r] - base[q]
    }
    j <- j + 1L
  }
  list(lt = lt, le = le)
}

## S_k = sum_l sgn(x_k - x_l) sgn(y_k - y_l) for every k, for whole-number
## vectors x and y (doubled ranks).  In the order of (x, y), with T_k the
## sum over the l with x_l < x_k and U_k over those with x_l > x_k,
## S_k = T_k - U_k; T_k is the sum over the earlier l less those tied in x,
## and U_k what remains of sum_l sgn(y_k - y_l) = 2 r_k - n - 1 (r_k the
## average rank of y_k) after T_k and the l tied in x.
nac_concordance <- function(x, y) {
  n <- length(x)
  ord <- order(x, y, method = "radix")
  xs <- x[ord]
  ys <- y[ord]
  pc <- nac_prefix_counts(ys)
  i <- seq_len(n)
  ## the runs of equal x and of equal (x, y), and the position of each
  ## element's run start (0-based within the x run for the second)
  xrun <- cumsum(c(TRUE, xs[-1L] != xs[-n]))
  xyrun <- cumsum(c(TRUE, xs[-1L] != xs[-n] | ys[-1L] != ys[-n]))
  xstart <- match(xrun, xrun)
  xystart <- match(xyrun, xyrun)
  xlen <- tabulate(xrun)[xrun]
  xylen <- tabulate(xyrun)[xyrun]
  earlier <- pc$lt + pc$le - (i - 1)  # sum of sgn(y_k - y_l) over earlier l
  tied_earlier <- xystart - xstart    # earlier in the x run, below in y
  T <- earlier - tied_earlier
  ## sum of sgn(y_k - y_l) over the l tied in x: 2 s + t - |G| for the
  ## (x, y) run starting s places into an x run of |G| and holding t
  W <- 2 * (xystart - xstart) + xylen - xlen
  ry <- rank(ys, ties.method = "average")
  U <- (2 * ry - n - 1) - T - W
  S <- numeric(n)
  S[ord] <- T - U
  S
}

## The counts S of every pair of columns of a rank matrix R, one column
## per pair in the order of the upper triangle (pair (i, j), i < j, is
## column nac_pair_index(d)[i, j]).
nac_concordances <- function(R) {
  d <- ncol(R)
  X <- round(2 * R)                     # average ranks are halves
  S <- matrix(0, nrow(R), d * (d - 1) / 2)
  k <- 0L
  for (j in seq_len(d)[-1L]) for (i in seq_len(j - 1L)) {
    k <- k + 1L
    S[, k] <- nac_concordance(X[, i], X[, j])
  }
  S
}

## The column of each pair (i, j) in nac_concordances(), symmetric, 0 on
## the diagonal.
nac_pair_index <- function(d) {
  P <- matrix(0L, d, d)
  P[upper.tri(P)] <- seq_len(d * (d - 1) / 2)
  P + t(P)
}

## The jackknife standard error of the difference of the average taus over
## the pairs in columns A and in columns B of the counts S.
nac_se_diff <- function(S, A, B) {
  n <- nrow(S)
  g <- .rowMeans(S[, A, drop = FALSE], n, length(A)) -
    .rowMeans(S[, B, drop = FALSE], n, length(B))
  sqrt(4 * sum((g - mean(g))^2) / (n * (n - 1) * (n - 2)^2))
}

## How many standard errors apart two node taus may be and still be
## merged, when fitNAC() is given no 'tol'.
nac_merge_se <- 3

## ---------------------------------------------------------------------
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
    groups <- c(as.list(vars), lapply(nodes[children], `[[`, "all"))
    v <- unlist(groups)
    lab <- rep(seq_along(groups), lengths(groups))
    nodes[[k]] <- list(vars = sort(vars), children = children,
                       all = sort(v),
                       pairs = PI[v, v][outer(lab, lab, "<")],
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
nac_fit_tau <- function(tau, family, tol, counts = NULL) {
  nodes <- nac_agglomerate(tau, tol, counts)
  fam <- nac_family_get(family)
  ## the family's clamps: a range of tau inside its range, whose ends lie
  ## 1e-4 inside the ends of tau where theta would reach a bound a model
  ## cannot take; 1e-4 is far below the standard error of tau at any sample
  ## size met in practice, about 0.67 / sqrt(n)
  rng <- fam$fit_tau_range()
  r <- fam$range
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
  table <- data.frame(
    parent = parent, depth = depth,
    vars = I(lapply(nodes[order_pre], `[[`, "vars")),
    theta = theta[order_pre],
    tau = theta2tau(family, theta[order_pre]),
    tau_data = st[, "tau"], tau_min = st[, "min"], tau_max = st[, "max"],
    pairs = as.integer(st[, "pairs"]),
    range_clamped = range_clamped[order_pre],
    nesting_clamped = nesting_clamped[order_pre])
  list(model = models[[K]], nodes = table,
       pair_cols = lapply(nodes[order_pre], `[[`, "pairs"))
}

## The fit of the tree of 'model' to a tau matrix: every node's theta from
## the average tau over the pairs of variables whose lowest common node it
## is, clamped as nac_fit_tau() clamps it, and lowered to its children's
## smallest theta where it lies above it.  Returns what nac_fit_tau() does.
nac_fit_tree_tau <- function(tau, model) {
  recs <- nac_nodes(model)
  K <- length(recs)
  family <- model$family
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
  theta <- numeric(K)
  range_clamped <- nesting_clamped <- logical(K)
  built <- vector("list", K)
  for (i in rev(seq_len(K))) {
    t <- st[i, "tau"]
    range_clamped[i] <- t < rng[1L] || t > rng[2L]
    th <- tau2theta(family, min(max(t, rng[1L]), rng[2L]))
    th <- min(max(th, r$lower), r$model_upper)
    ch <- kids[[i]]
    if (length(ch) && th > min(theta[ch])) {
      th <- min(theta[ch])
      nesting_clamped[i] <- TRUE
    }
    theta[i] <- th
    built[[i]] <- nacModel(family, th, recs[[i]]$node$vars, built[ch])
    built[ch] <- list(NULL)
  }
  table <- data.frame(
    parent = parent, depth = vapply(recs, `[[`, 0L, "depth"),
    vars = I(lapply(recs, function(rec) rec$node$vars)),
    theta = theta, tau = theta2tau(family, theta),
    tau_data = st[, "tau"], tau_min = st[, "min"], tau_max = st[, "max"],
    pairs = as.integer(st[, "pairs"]),
    range_clamped = range_clamped, nesting_clamped = nesting_clamped)
  list(model = built[[1L]], nodes = table, pair_cols = pair_cols)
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
  theta <- fit$nodes$theta
  g <- 1 / nac_dtau(nac_family_get(family), theta)
  V <- C * outer(g, g)
  bad <- fit$nodes$range_clamped | fit$nodes$nesting_clamped
  V[bad, ] <- NA_real_
  V[, bad] <- NA_real_
  dimnames(V) <- list(nac_theta_names(K), nac_theta_names(K))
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
## the empirical copula Cn at them when it is known already.  A model with
## reflected variables is measured with them reflected in the data (their
## ranks reversed) against the copula before reflection: the statistic by
## which fitNAC() chose them, in time free of the 2^k terms of reflected
## events (Cn must then be that of the reflected ranks).
nac_cvm <- function(R, model, Cn = NULL) {
  r <- model$reflect
  if (length(r)) {
    R[, r] <- nrow(R) + 1 - R[, r]
    model$reflect <- NULL
  }
  if (is.null(Cn))
    Cn <- nac_ecopula(R)
  sum((Cn - pnac(R / (nrow(R) + 1), model))^2)
}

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

## The concordance counts of the pairs with the signs sg of the variables
## (a reflected variable turns every concordance of its pairs with the
## unreflected ones into a discordance).
nac_reflect_counts <- function(S, sg) {
  d <- length(sg)
  P <- outer(sg, sg)
  sweep(S, 2L, P[upper.tri(P)], `*`)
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

## Pairs of variables whose tau lies below minus z standard errors of
## tau, with z = qnorm(1 - nac_negative_level / m) for m pairs: under
## independence of every pair a warning comes with probability at most
## nac_negative_level (Bonferroni), whatever the dimension; z is 2.3 for
## one pair, 3.4 for 6 and 3.6 for 66.
nac_negative_level <- 0.01

## How many of the negative pairs a warning names.
nac_negative_shown <- 3L

## The pairs of variables whose tau is clearly negative (below -z
## standard errors of tau, z as above), the most negative first: a matrix
## of their indices (i < j), their taus and z.
nac_negative_pairs <- function(tau, S) {
  none <- list(pairs = matrix(0L, 0L, 2L), tau = numeric(0), z = NA_real_)
  if (!any(tau < 0, na.rm = TRUE))
    return(none)
  n <- nrow(S)
  ut <- which(upper.tri(tau), arr.ind = TRUE)
  ut <- ut[order(ut[, 2L], ut[, 1L]), , drop = FALSE]   # the columns of S
  t <- tau[ut]
  se <- sqrt(4 * colSums(sweep(S, 2L, colMeans(S))^2) /
               (n * (n - 1) * (n - 2)^2))
  z <- qnorm(nac_negative_level / nrow(ut), lower.tail = FALSE)
  neg <- which(t < -z * se)
  if (!length(neg))
    return(none)
  neg <- neg[order(t[neg])]
  list(pairs = unname(ut[neg, , drop = FALSE]), tau = t[neg], z = z)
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

gofNAC <- function(x, model, method = c("cvm", "rosenblatt"), B = 200) {
  call <- sys.call()
  data_name <- deparse1(substitute(x))
  x <- check_data(x, min_rows = 3L, min_cols = 2L, nonconstant = TRUE,
                  call = call)
  check_given(model, "model", call)
  n <- nrow(x)
  fit <- NULL
  if (inherits(model, "nacFit")) {
    fit <- model
    tol <- fit$tol
    if (!is.null(tol))
      tol <- check_number(tol, "model$tol", 0, call = call)
    model <- fit$model
  } else {
    if (!inherits(model, "nacModel"))
      check_fail("'model' must be a nacModel() or fitNAC() object", call)
    tol <- NULL                        # the default of fitNAC()
  }
  model <- check_model(model, call = call)
  if (nac_dim(model) != ncol(x))
    check_fail(sprintf("'model' must have dimension %d, the number of columns of 'x'",
                       ncol(x)), call)
  if (missing(method))
    method <- "cvm"
  method <- check_choice(method, "method", c("cvm", "rosenblatt"), call)
  B <- check_whole(B, "B", 1, call = call)
  R <- nac_ranks(x)
  if (!is.null(fit))
    nac_warn_other_data(fit, n, nac_tau(R), call)
  control <- nac_gof_control(fit, model, tol)
  statistic <- if (method == "cvm") nac_cvm else nac_ad_rosenblatt
  S <- statistic(R, model)
  progress <- nac_progress(B)
  ## each sample is fitted as the data were (nac_fit_procedure()), its
  ## warnings being no concern of the test's
  replicate_S <- function(b) {
    Rb <- nac_ranks(rnac(n, model))
    fb <- suppressWarnings(nac_fit_procedure(Rb, control, call, light = TRUE))
    progress()
    statistic(Rb, fb$model)
  }
  Sb <- nac_replicates(B, replicate_S)
  structure(list(statistic = if (method == "cvm") c(S_n = S) else c(A_n = S),
                 parameter = c(B = B),
                 p.value = (1 + sum(Sb >= S)) / (B + 1),
                 method = sprintf(if (method == "cvm")
                   "Cramer-von Mises test of a %s, parametric bootstrap"
                   else "Anderson-Darling test of the Rosenblatt transform of a %s, parametric bootstrap",
                   nac_gof_what(model, control)),
                 data.name = data_name, boot = Sb),
            class = "htest")
}

## The fitting procedure that gofNAC() repeats on every bootstrap sample:
## that of the fit 'fit' (its 'control', with the checked tol), or for a
## model given alone the default of fitNAC(x, family) for its family.
nac_gof_control <- function(fit, model, tol) {
  control <- if (!is.null(fit)) fit$control
  if (is.null(control))
    control <- list(family = model$family, tol = NULL, method = "tau",
                    model = NULL, reflect = TRUE)
  control$tol <- tol
  control
}

## The copula a test is of, as its htest's method describes it.
nac_gof_what <- function(model, control) {
  families <- control$family
  by <- if (control$method == "ml") "the log-likelihood"
        else "the Cramer-von Mises statistic"
  what <- if (length(families) > 1L)
    sprintf("nested copula (%s, chosen among %s by %s in every replicate)",
            model$family, paste(families, collapse = ", "), by)
  else sprintf("nested %s copula", model$family)
  how <- c(if (control$method == "ml") "fitted by maximum likelihood",
           if (!is.null(control$model)) "on its given tree")
  if (length(how)) paste(what, paste(how, collapse = " ")) else what
}

## The values of replicate(b) for b = 1..B as a vector: by
## future.apply::future_lapply() (each replicate on its own stream from
## the seed) where future.apply is installed, else one after the other.
nac_replicates <- function(B, replicate) {
  out <- if (requireNamespace("future.apply", quietly = TRUE))
    future.apply::future_lapply(seq_len(B), replicate, future.seed = TRUE,
                                future.packages = "velmora")
  else lapply(seq_len(B), replicate)
  unlist(out)
}

## The Anderson-Darling statistic of the chi-square combination of the
## Rosenblatt transform (Breymann, Dias and Embrechts 2003; Genest,
## Remillard and Beaudoin 2009): with E_i the transform of the
## pseudo-observations of the rank matrix R under the model,
## W_i = sum_k qnorm(E_ik)^2 is chi-square with d degrees of freedom under
## the null, and Z_i = pchisq(W_i, d) is compared with the uniform law by
##   A_n = -n - 1/n sum_i (2 i - 1) (log Z_(i) + log(1 - Z_(n + 1 - i))),
## both logarithms taken by pchisq() itself so that they stay finite in
## the tails.  O(n d) for the transform, O(n log n) for the order.
nac_ad_rosenblatt <- function(R, model) {
  n <- nrow(R)
  d <- ncol(R)
  E <- ros_forward(R / (n + 1), ros_plan(model, seq_len(d)))
  W <- sort(rowSums(qnorm(E)^2))
  lz <- pchisq(W, d, log.p = TRUE)
  lz1 <- pchisq(W, d, lower.tail = FALSE, log.p = TRUE)
  -n - sum((2 * seq_len(n) - 1) * (lz + rev(lz1))) / n
}

## Warns when the fit 'fit' was made on other data than those with n rows
## and tau matrix 'tau': the bootstrap refits every sample, so its p-value
## is that of a model fitted to the data tested.
nac_warn_other_data <- function(fit, n, tau, call) {
  why <- if (!identical(as.double(fit$n), as.double(n)))
    sprintf("it was fitted to %s observations, 'x' has %d rows",
            format(fit$n), n)
  else if (!is.matrix(fit$tau) || !identical(dim(fit$tau), dim(tau)) ||
           max(abs(fit$tau - tau)) > 1e-12)
    "its Kendall's tau matrix is not that of 'x'"
  if (!is.null(why))
    warning(simpleWarning(paste0(
      "'model' is a fit to other data than 'x' (", why, "); the p-value ",
      "assumes a fit to 'x', as by fitNAC(x, ...)"), call))
}

## ---------------------------------------------------------------------
## Methods.

## The variables v as "1, 3" or, with names, "1 DAX, 3 CAC".
nac_var_text <- function(v, names) {
  if (is.null(names)) paste(v, collapse = ", ")
  else paste(v, names[v], collapse = ", ")
}

print.nacFit <- function(x, digits = getOption("digits") - 3L, ...) {
  cat(nac_fit_text(x, digits), "\n", sep = "")
  if (!is.null(x$loglik))
    cat(nac_loglik_text(x$loglik, x$df, digits), "\n", sep = "")
  if (!is.null(x$choice))
    nac_print_choice(x$choice, x$family, digits)
  print(x$model, digits = digits)
  nm <- colnames(x$tau)
  if (!is.null(nm))
    cat("Variables:", paste(seq_along(nm), nm, sep = " = ", collapse = ", "),
        "\n")
  nac_print_reflect(x, digits)
  nac_print_clamps(x$nodes)
  invisible(x)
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
    cat("Estimate at the boundary (a child at its parent's theta or an end of the range), without a standard error, at ",
        nac_nodes_text(nodes$boundary), "\n", sep = "")
}

summary.nacFit <- function(object, ...) {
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



## ---------------------------------------------------------------------
## Reflection: which variables to reflect so that a tau matrix is as
## positive as it can be made.

## Signs s (+1 or -1 per variable) that maximise sum_{i < j} s_i s_j
## tau_ij, a max-cut problem (the variables with s = -1 against the
## others, each pair weighted by -tau_ij).  Two starts: all signs +1, and
## the signs of the leading eigenvector of tau with zero diagonal (the
## maximiser of the relaxation to unit vectors); from each, a local search
## flips the variable with the largest gain, s_i sum_{j != i} s_j tau_ij
## < 0, until no flip gains.  The better end is kept, with its first sign
## +1 (s and -s give the same matrix).  NA entries count as 0.
nac_reflect_signs <- function(tau) {
  A <- tau
  A[is.na(A)] <- 0
  diag(A) <- 0
  obj <- function(s) sum(A * outer(s, s)) / 2
  search <- function(s) {
    repeat {
      g <- s * drop(A %*% s)            # the pairs' gain is -2 g_i
      i <- which.min(g)
      if (!length(i) || g[i] >= -1e-12) return(s)
      s[i] <- -s[i]
    }
  }
  d <- nrow(A)
  starts <- list(rep(1, d))
  if (d > 1L) {
    v <- eigen(A, symmetric = TRUE)$vectors[, 1L]
    starts[[2L]] <- ifelse(v >= 0, 1, -1)
  }
  ends <- lapply(starts, search)
  s <- ends[[which.max(vapply(ends, obj, 0))]]
  if (s[1L] < 0) s <- -s
  s
}
