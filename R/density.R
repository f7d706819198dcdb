## Densities and other mixed partial derivatives of nested Archimedean
## copulas, of any tree, as logarithms.
##
## Given the variates V_n of all nodes, the U_j are independent with
## P(U_j <= u | V) = exp(-V_n phi_n(u)), phi_n = psi_n^{-1} of the node n
## holding j.  Differentiating C(u) = E[prod_j exp(-V_n phi_n(u_j))] once in
## each variable of a set J gives
##
##   d^J C(u) = prod_{j in J} |phi_n'(u_j)| E[prod_n V_n^{k_n} exp(-V_n s_n)],
##
## k_n the number of variables of J at node n and s_n the sum of phi_n(u_j)
## over all of its variables.  The expectation is taken from the leaves
## upwards: every node n hands its parent a message P_n(V_n) exp(-V_n T_n),
## with T_n = s_n + sum_c g_c(T_c) (g_c = phi_n o psi_c the inner generator
## of child c, as in pnac()) and
##
##   P_n(V) = V^{k_n} prod_c R_c(V),
##   E[P_c(V_c) exp(-V_c T_c) | V_n] = R_c(V_n) exp(-V_n g_c(T_c)),
##
## and at the root the moment is E[P_0(V_0) exp(-V_0 T_0)].  P_n is a
## polynomial of degree D_n, the number of variables of J below n; in the
## basis of the family (powers V^i for a continuous V, falling factorials
## (V)_i for a V on the whole numbers) all its coefficients are
## non-negative, and so are the terms of each step:
##
##   R_c: the coefficient of b_m(V_n) is sum_i p_i a^i w^m B_{i,m}(c)
##        (the family's inner_bell: a, w from T_c, c constants of the pair,
##        B_{i,m} the partial Bell polynomials);
##   V^k: in the factorial basis V^k = sum_j S(k, j) (V)_j, S the Stirling
##        numbers of the second kind;
##   products: (V)_a (V)_b = sum_l choose(a, l) choose(b, l) l! (V)_{a+b-l}.
##
## Every coefficient is carried as a logarithm, one column per point, and
## every sum is a log-sum-exp of non-negative terms, so the result keeps its
## relative accuracy wherever it lies, also far outside the double range.
## A child with its parent's theta has V_c = V_p and g_c(T) = T: its message
## passes unchanged.  A root at the family's independence parameter has
## V_0 = 1.  The coefficients that do not depend on the point (the Bell
## tables, the index tables of the products) are computed once per call.
##
## Where every node's family has compiled formulas (its field 'kernel'),
## nac_dlog() evaluates the same messages point by point in compiled code
## (src/kernels/density.cpp) from the plan formed here.
##
## References:
##   A. J. McNeil (2008), Sampling nested Archimedean copulas, J. Statist.
##     Comput. Simulation 78, 567-581.
##   M. Hofert, M. Maechler and A. J. McNeil (2012), Likelihood inference for
##     Archimedean copulas in high dimensions under known margins, J.
##     Multivariate Anal. 110, 133-150.

## ---------------------------------------------------------------------
## The constants of the power functions that the families' inner laws
## share: writing alpha = theta_p / theta_c < 1, c_j(alpha) =
## |d^j/dx^j x^alpha| at x = 1, that is alpha (1 - alpha) (2 - alpha) ...
## (j - 1 - alpha).

## log c_j(alpha), j = 1..D, from alpha and 1 - alpha given separately (the
## latter from a difference of parameters, so that it keeps its accuracy
## where alpha is near 1).
dens_power_lc <- function(alpha, one_m_alpha, D) {
  if (D < 1L)
    return(numeric(0))
  ## log(l - alpha) for l = 1..D-1
  lf <- log(c(one_m_alpha, seq_len(max(D - 2L, 0L)) + 1 - alpha))[seq_len(D - 1L)]
  log(alpha) + cumsum(c(0, lf))
}

## ---------------------------------------------------------------------
## Log-sum-exp on matrices.

## log(rowSums(exp(x))) of a matrix, accurate for any range of the rows:
## -Inf for a row of -Inf, Inf where a term is Inf.
dens_lse_rows <- function(x) {
  if (ncol(x) == 1L)
    return(x[, 1L])
  n <- nrow(x)
  M <- x[cbind(seq_len(n), max.col(x, ties.method = "first"))]
  Mf <- M
  Mf[!is.finite(M)] <- 0
  out <- Mf + log(rowSums(exp(x - Mf)))
  out[which(M == Inf)] <- Inf
  out[which(M == -Inf)] <- -Inf
  out
}

## The table of log B_{i,m}(c_1, .., c_D), i, m = 0..D, at [i + 1, m + 1],
## from lc = log c_j, by B_{0,0} = 1, B_{i,0} = 0 (i >= 1) and
## B_{i,m} = sum_{j=1}^{i-m+1} choose(i - 1, j - 1) c_j B_{i-j,m-1}
## (Comtet 1974, Sect. 3.3), every term non-negative.
dens_bell_log <- function(lc) {
  D <- length(lc)
  lB <- matrix(-Inf, D + 1L, D + 1L)
  lB[1L, 1L] <- 0
  for (m in seq_len(D)) {
    i <- m:D
    j <- seq_len(D - m + 1L)
    ii <- rep(i, length(j))
    jj <- rep(j, each = length(i))
    from <- ii - jj                       # B_{i-j, m-1}
    ok <- from >= m - 1L
    terms <- rep(-Inf, length(ii))
    terms[ok] <- lchoose(ii[ok] - 1, jj[ok] - 1) + lc[jj[ok]] +
      lB[cbind(from[ok] + 1L, m)]
    lB[i + 1L, m + 1L] <- dens_lse_rows(matrix(terms, length(i)))
  }
  lB
}

## ---------------------------------------------------------------------
## Operations on messages: matrices of log coefficients, row i + 1 for the
## basis polynomial of degree i, one column per point (or a single column
## shared by all points).

## The largest value of each column.
dens_colmax <- function(x) {
  if (nrow(x) == 1L)
    return(x[1L, ])
  x[cbind(max.col(t(x), ties.method = "first"), seq_len(ncol(x)))]
}

## log(colSums(exp(x))), accurate for any range of the columns.
dens_lse_cols <- function(x) {
  if (nrow(x) == 1L)
    return(x[1L, ])
  M <- dens_colmax(x)
  Mf <- M
  Mf[!is.finite(M)] <- 0
  out <- Mf + log(colSums(exp(x - rep(Mf, each = nrow(x)))))
  out[which(M == Inf)] <- Inf
  out
}

## log(sum(exp(x[g == k, j]))) for every group k = 1..ng of the rows (each
## with a row) and column j, given M >= every term of its column: one
## exponential per term after the shift by M, sums by group, and, where a
## group's terms lie so far below M that the scaled sum nears the underflow
## threshold, the group's log-sum-exp again with its own largest term.
dens_lse_groups <- function(x, g, ng, M) {
  Mf <- M
  Mf[!is.finite(M)] <- 0
  S <- rowsum(exp(x - rep(Mf, each = nrow(x))), g, reorder = TRUE)
  dimnames(S) <- NULL
  out <- log(S) + rep(Mf, each = ng)
  low <- S < 1e-280 & rep(is.finite(M), each = ng)
  for (k in which(rowSums(low) > 0)) {
    j <- which(low[k, ])
    out[k, j] <- dens_lse_cols(x[g == k, j, drop = FALSE])
  }
  out[, which(M == Inf)] <- Inf
  out
}

## The index table of the product of messages of degrees A and B: for each
## term, the rows it takes, the log of its constant and the degree it goes
## to (plus 1).
dens_product_table <- function(A, B, basis) {
  a <- rep(0:A, B + 1L)
  b <- rep(0:B, each = A + 1L)
  if (basis == "power") {
    lk <- numeric(length(a))
    l <- integer(length(a))
  } else {
    l <- unlist(lapply(0:min(A, B), function(l) rep(l, sum(a >= l & b >= l))))
    keep <- unlist(lapply(0:min(A, B), function(l) which(a >= l & b >= l)))
    a <- a[keep]
    b <- b[keep]
    lk <- lchoose(a, l) + lchoose(b, l) + lfactorial(l)
  }
  list(a = a + 1L, b = b + 1L, lk = lk, maxlk = max(lk),
       to = a + b - l + 1L, degree = A + B)
}

## A message for n points: its single column repeated.
dens_expand <- function(X, n)
  if (ncol(X) < n) X[, rep(1L, n), drop = FALSE] else X

## The product of the messages X and Y by the index table 'tab'.
dens_multiply <- function(X, Y, tab) {
  n <- max(ncol(X), ncol(Y))
  X <- dens_expand(X, n)
  Y <- dens_expand(Y, n)
  terms <- X[tab$a, , drop = FALSE] + Y[tab$b, , drop = FALSE] + tab$lk
  M <- dens_colmax(X) + dens_colmax(Y) + tab$maxlk
  dens_lse_groups(terms, tab$to, tab$degree + 1L, M)
}

## log coefficients of V^k in the basis, as one column.
dens_own <- function(k, basis) {
  if (basis == "power")
    return(matrix(c(rep(-Inf, k), 0)))
  ## V (V)_j = (V)_{j+1} + j (V)_j, k times
  x <- 0
  for (s in seq_len(k)) {
    j <- seq_along(x) - 1
    x <- dens_lse_cols(rbind(c(-Inf, x), c(x + log(j), -Inf),
                             deparse.level = 0L))
  }
  matrix(x)
}

## The index table of the transform of a message of degree D with the Bell
## table lB: the terms i >= m >= 1, grouped by m.
dens_transform_table <- function(lB) {
  D <- nrow(lB) - 1L
  i <- unlist(lapply(seq_len(D), function(m) m:D))
  m <- unlist(lapply(seq_len(D), function(m) rep(m, D - m + 1L)))
  lb <- lB[cbind(i + 1L, m + 1L)]
  list(i = i, m = m, lb = lb, maxlb = max(lb), D = D)
}

## The message of a child carried to its parent's variate: the coefficient
## of b_m(V_p) is w^m sum_{i >= m} X_i a^i B_{i,m}(c).
dens_transform <- function(X, la, lw, tr) {
  n <- length(la)
  D <- tr$D
  X <- dens_expand(X, n)
  Xa <- X[-1L, , drop = FALSE] + outer(seq_len(D), la)   # X_i a^i, i >= 1
  terms <- Xa[tr$i, , drop = FALSE] + tr$lb
  M <- dens_colmax(Xa) + tr$maxlb
  rbind(X[1L, ], dens_lse_groups(terms, tr$m, D, M) + outer(seq_len(D), lw),
        deparse.level = 0L)
}

## ---------------------------------------------------------------------
## The plan of a tree for a set of differentiated variables: for every
## node, in preorder, its own differentiated variables, the degree of its
## message, its children (their indices in the plan), the product tables
## and, for a child with a larger theta than its parent, the inner law's
## pieces and Bell table.  The nodes are planned from the last in preorder
## to the first, so that a node's children are planned before it, without
## recursion.  What does not depend on the thetas (dens_skeleton()) is
## formed once for a tree, so that a likelihood evaluated at many thetas
## of one tree forms it once; dens_theta() adds the rest for the thetas.

dens_skeleton <- function(model, diff) {
  nodes <- nac_nodes(model)
  parent <- vapply(nodes, `[[`, 0L, "parent")
  plan <- vector("list", length(nodes))
  for (i in rev(seq_along(nodes))) {
    node <- nodes[[i]]$node
    dens <- nac_family_get(node$family)
    kids <- which(parent == i)
    own <- node$vars[diff[node$vars]]
    k <- length(own)
    kidD <- vapply(plan[kids], `[[`, 0L, "D")
    D <- k + sum(kidD)
    p <- list(family = node$family, theta = node$theta, vars = node$vars,
              own = own, k = k, D = D, kids = kids, parent = parent[i],
              basis = dens$basis,
              width = max(1, vapply(plan[kids], `[[`, 0, "width")))
    ## the products, in the order of the children with a message
    deg <- k
    tabs <- list()
    for (cD in kidD) {
      if (cD == 0L) next
      if (deg == 0L) {
        deg <- cD
        tabs[[length(tabs) + 1L]] <- list(NULL)
      } else {
        tab <- dens_product_table(deg, cD, dens$basis)
        p$width <- max(p$width, length(tab$a))
        tabs[[length(tabs) + 1L]] <- list(tab)
        deg <- deg + cD
      }
    }
    p$tabs <- tabs
    p$own_msg <- dens_own(k, dens$basis)
    p$width <- max(p$width, (D + 1L)^2)
    plan[[i]] <- p
  }
  attr(plan, "native") <- dens_native_base(plan)
  plan
}

## The plan of the skeleton 'plan' at the nodes' parameters 'theta' (in
## preorder; a list of the nodes' parameter vectors, or a vector where
## each node has one), with a child's inner law where its parameters
## differ from its parent's.
dens_theta <- function(plan, theta) {
  for (i in seq_along(plan)) {
    p <- plan[[i]]
    p$theta <- theta[[i]]
    p$aw <- p$tr <- p$lB <- p$root <- NULL
    fam <- nac_family_get(p$family)
    if (p$parent > 0L) {
      theta_p <- theta[[p$parent]]
      if (p$D > 0L && !all(p$theta == theta_p)) {
        inner <- fam$inner_bell(theta_p, p$theta, p$D)
        p$aw <- inner$aw
        p$lB <- dens_bell_log(inner$lc)
        p$tr <- dens_transform_table(p$lB)
      }
    } else p$root <- dens_root(fam, p$theta, p$D)
    plan[[i]] <- p
  }
  plan
}

## The plan as the compiled kernel reads it (src/kernels/density.cpp), or
## NULL where a node's family has no compiled formulas: the nodes'
## kernels, thetas, parents (0-based, -1 for the root) and degrees, and
## concatenated with offsets their variables, differentiated variables,
## children (all 0-based), own messages and the Bell tables of the
## children with an inner law.
## The part without the thetas is kept with the skeleton (its attribute
## "native"), so that a likelihood forms it once.
dens_native <- function(plan) {
  base <- attr(plan, "native")
  if (is.null(base))
    base <- dens_native_base(plan)
  if (!is.list(base))
    return(NULL)
  lB <- lapply(plan, function(p) if (is.null(p$lB)) numeric(0) else as.double(p$lB))
  dens_native_at(base, vapply(plan, function(p) as.double(p$theta), 0), lB)
}

## dens_native(dens_theta(plan, theta)) from the skeleton 'plan' (with its
## attribute "native") and the nodes' parameters 'theta' (one per node),
## without the pieces of dens_theta() that only the evaluation in R takes
## (the roots' moments, the transform tables): a likelihood's evaluations.
## NULL where a family has no compiled formulas.
dens_native_theta <- function(plan, theta) {
  base <- attr(plan, "native")
  if (!is.list(base))
    return(NULL)
  lB <- vector("list", length(plan))
  for (i in seq_along(plan)) {
    p <- plan[[i]]
    lB[i] <- list(if (p$parent > 0L && p$D > 0L &&
                      !all(theta[[i]] == theta[[p$parent]]))
      as.double(dens_bell_log(nac_family_get(p$family)$inner_bell(
        theta[[p$parent]], theta[[i]], p$D)$lc))
    else numeric(0))
  }
  dens_native_at(base, vapply(theta, as.double, 0), lB)
}

## The kernel's plan from its part without the thetas, the thetas and the
## children's Bell tables (numeric(0) for none).
dens_native_at <- function(base, theta, lB) {
  base$theta <- theta
  base$lB <- unlist(lB, use.names = FALSE)
  base$lB_off <- c(0L, cumsum(lengths(lB)))
  indep <- base$root_indep_at
  base$root_indep <- !is.na(indep) && base$theta[1L] == indep
  base
}

## The part of dens_native() without the thetas, or NA where a family has
## no compiled formulas.
dens_native_base <- function(plan) {
  fams <- lapply(plan, function(p) nac_family_get(p$family))
  kern <- vapply(fams, function(f) if (is.null(f[["kernel"]])) NA_character_
                                   else f[["kernel"]], "")
  if (anyNA(kern))
    return(NA)
  cat0 <- function(x) unlist(x, use.names = FALSE)
  offs <- function(x) c(0L, cumsum(lengths(x)))
  vars <- lapply(plan, function(p) p$vars - 1L)
  own <- lapply(plan, function(p) p$own - 1L)
  kids <- lapply(plan, function(p) p$kids - 1L)
  msg0 <- lapply(plan, function(p) as.double(p$own_msg))
  list(kernel = kern,
       parent = vapply(plan, function(p) p$parent - 1L, 0L),
       D = vapply(plan, function(p) as.integer(p$D), 0L),
       vars = as.integer(cat0(vars)), vars_off = as.integer(offs(vars)),
       own = as.integer(cat0(own)), own_off = as.integer(offs(own)),
       kids = as.integer(cat0(kids)), kids_off = as.integer(offs(kids)),
       msg0 = cat0(msg0), msg0_off = as.integer(offs(msg0)),
       root_indep_at = as.double(fams[[1L]]$indep))
}

dens_plan <- function(model, diff) {
  plan <- dens_skeleton(model, diff)
  dens_theta(plan, lapply(plan, `[[`, "theta"))
}

## The moments of a root with parameter theta of the family object 'fam':
## a function of lt giving the length(lt) x (D + 1) matrix of
## log E[b_i(V) exp(-V T)], i = 0..D, T = exp(lt).
dens_root <- function(fam, theta, D) {
  force(theta)
  force(D)
  if (!isTRUE(all(theta == fam$indep)))
    return(fam$root_log(theta, D))
  ## V_0 = 1: E[b_i(1) e^{-T}], b_i(1) = 1 in the power basis and
  ## (1)_i = 1, 1, 0, 0, .. in the factorial basis
  keep <- if (fam$basis == "power") D + 1L else min(D + 1L, 2L)
  function(lt) {
    out <- matrix(-Inf, length(lt), D + 1L)
    out[, seq_len(keep)] <- -exp(lt)
    out
  }
}

## log T and the message of the root at the rows of u (at 1 - u_j where
## 'comp' is TRUE), the nodes taken from the last in preorder to the first.
dens_eval <- function(plan, u, comp = NULL) {
  n <- nrow(u)
  res <- vector("list", length(plan))
  for (i in rev(seq_along(plan))) {
    p <- plan[[i]]
    fam <- nac_family_get(p$family)
    X <- nac_psiInv_cols(fam, u, p$vars, p$theta, comp)
    terms <- list()
    msg <- p$own_msg
    t <- 0L
    for (k in p$kids) {
      r <- res[[k]]
      ch <- plan[[k]]
      res[k] <- list(NULL)
      terms[[length(terms) + 1L]] <- fam$inner_log(r$lt, p$theta, ch$theta)
      if (ch$D == 0L) next
      R <- if (is.null(ch$aw)) r$msg else {
        aw <- ch$aw(r$lt)
        dens_transform(r$msg, aw$la, aw$lw, ch$tr)
      }
      t <- t + 1L
      tab <- p$tabs[[t]][[1L]]
      msg <- if (is.null(tab)) R else dens_multiply(msg, R, tab)
    }
    res[[i]] <- list(lt = lse_rows(X, terms, n), msg = msg)
  }
  res[[1L]]
}

## The sum of log |phi_n'(u_j)| over the differentiated variables (at
## 1 - u_j where 'comp' is TRUE), the nodes in preorder.
dens_weights <- function(plan, u, comp = NULL) {
  s <- 0
  for (p in plan) {
    fam <- nac_family_get(p$family)
    for (j in p$own)
      s <- s + if (!is.null(comp) && comp[j]) fam$psiInvD1m_log(u[, j], p$theta)
               else fam$psiInvD_log(u[, j], p$theta)
  }
  s
}

## The elements of x in consecutive blocks of 'size' (the last shorter),
## as a list of vectors: an index loop, which costs far less than split()
## turning the block numbers into a factor.
nac_blocks <- function(x, size) {
  n <- length(x)
  if (n <= size)
    return(if (n) list(x) else list())
  starts <- seq.int(1L, n, by = size)
  lapply(starts, function(s) x[s:min(n, s + size - 1L)])
}

## Points per block of the evaluation, so that no matrix of terms grows
## beyond about 2^20 values.
dens_block_rows <- function(plan) max(1L, floor(2^20 / plan[[1L]]$width))

## log of the mixed partial derivative of C in the variables where 'diff'
## is TRUE, at the rows of the n x d double matrix u (values in [0, 1],
## no NA), or at 1 - u_j for the variables where 'comp' is TRUE (the
## reflected variables of a model, by default); the other variables enter
## C at their values.  Where a coordinate of the point is 0 (C vanishes
## there) or a differentiated coordinate is 1 (the boundary of the cube,
## where the density is taken as 0), the value is -Inf.  With no variable
## differentiated it is log C.  Where every node's family has compiled
## formulas the points go through the compiled kernel (unless 'native' is
## FALSE), otherwise through the messages above.  (The kernels are called
## through the addresses of their registered symbols, K_<name>$address:
## R CMD check counts only a package's first library as its own.)
nac_dlog <- function(u, model, diff, comp = nac_reflected(model, ncol(u)),
                     plan = dens_plan(model, diff), native = TRUE,
                     nat = if (native) dens_native(plan)) {
  n <- nrow(u)
  out <- rep(-Inf, n)
  if (!n)
    return(out)
  if (!is.null(nat)) {
    if (!is.double(u))
      storage.mode(u) <- "double"
    return(.Call(K_dens_log$address, nat, u, if (any(comp)) comp))
  }
  ## the rows with a coordinate 0, or a differentiated one 1, of the point
  ## (u_j, or 1 - u_j where comp is TRUE), column by column
  edge <- logical(n)
  cm <- if (is.null(comp)) logical(ncol(u)) else comp
  for (j in seq_len(ncol(u))) {
    x <- u[, j]
    edge <- edge | x == if (cm[j]) 1 else 0
    if (diff[j])
      edge <- edge | x == if (cm[j]) 0 else 1
  }
  rows <- which(!edge)
  size <- dens_block_rows(plan)
  if (!any(comp))
    comp <- NULL
  for (b in nac_blocks(rows, size)) {
    ub <- u[b, , drop = FALSE]
    r <- dens_eval(plan, ub, comp)
    X <- dens_expand(r$msg, length(b)) + t(plan[[1L]]$root(r$lt))
    out[b] <- dens_lse_cols(X) + dens_weights(plan, ub, comp)
  }
  out
}

dnac <- function(u, model, log = FALSE) {
  call <- sys.call()
  pts <- nac_points(u, model, call)
  log <- check_flag(log, "log", call)
  u <- pts$u
  na <- nac_rows_na(u)
  out <- rep(NA_real_, nrow(u))
  out[!na] <- nac_dlog(if (any(na)) u[!na, , drop = FALSE] else u, pts$model,
                       rep(TRUE, ncol(u)))
  if (log) out else exp(out)
}
