## Sampling nested Archimedean copulas by the Marshall-Olkin construction
## extended to trees (McNeil 2008; Hofert 2011):
##
##   V_root ~ F0, the law with Laplace-Stieltjes transform psi_root;
##   V_c | V_p ~ F01(V_p), the law with Laplace transform
##           exp(-V_p psi_p^{-1}(psi_c(t))), for each child c of a node p;
##   U_j = psi_node(E_j / V_node) for each variable j of a node, with
##           independent standard exponentials E_j.
##
## The laws F0 and F01 of each family, and how they are drawn, are in the
## family's object (R/family-*.R).
##
## Each node's V is carried as its logarithm lv, and where its law is
## discrete also as the exact whole number v, which the native inner
## samplers take.  Where a law can leave the double range the variates are
## formed on the log scale (variates-log.R); elsewhere the native samplers
## draw them.  Equal parameters of parent and child give V_c = V_p without
## a draw, and so does independence at the root (the parameters equal to
## the family's 'indep'), where V = 1.

## Where the native samplers' results stay inside the double range.  The
## native samplers return the variates themselves, so an element goes to
## them only where its result leaves the range of doubles (below about
## e^-708 or above e^709) with probability below e^-nac_tail_log (about
## 1e-20); the others are drawn on the log scale.
nac_tail_log <- 46

## Sibuya: P(X > x) is about x^-alpha / Gamma(1 - alpha) for large x, so a
## sum of m Sibuya(alpha) variates overflows with probability about
## m e^(-709.78 alpha) / Gamma(1 - alpha).  TRUE where that is small.
sibuya_native_ok <- function(m, alpha)
  log(m) - 709.78 * alpha - lgamma(1 - alpha) < -nac_tail_log

## Positive stable S with Laplace transform exp(-t^alpha): the smallest
## log S met with probability above e^-nac_tail_log, from the lower tail
## P(S <= s) ~ exp(-(1 - alpha) alpha^(alpha/(1 - alpha)) s^(-alpha/(1 - alpha)))
## (0 for alpha = 1, where S = 1).
stable_log_min <- function(alpha) {
  if (alpha == 1)
    return(0)
  b <- alpha / (1 - alpha)
  -log(nac_tail_log / ((1 - alpha) * exp(b * log(alpha)))) / b
}

## A node's V: lv = log V, and v = V as a double where the law is
## discrete (NULL otherwise).
nac_V <- function(lv, v = NULL) list(lv = lv, v = v)

## V at the root: n draws from F0 of the family object 'fam'.
nac_rV0 <- function(fam, n, theta) {
  if (isTRUE(all(theta == fam$indep)))
    return(nac_V(numeric(n), rep(1, n)))
  fam$rV0(n, theta)
}

## V of a child with parameter theta_c given its parent's V (parameter
## theta_p): one draw from F01(V_p) for each of the n elements.
nac_rV01 <- function(fam, Vp, theta_p, theta_c, approx) {
  if (all(theta_c == theta_p))
    return(Vp)
  fam$rV01(Vp, theta_p, theta_c, approx)
}

## n observations of the model drawn from the current stream, as an n x d
## matrix, allocated before anything is drawn.  Draw order: the nodes in
## preorder (a node, then the subtrees of its children in order); at each
## node first its V (F0 at the root, F01 given the parent's V elsewhere),
## then n exponentials for each of its own variables in increasing order.
## A reflected variable is 1 - psi(E / V), from the same draws.  The
## result's elements are not set when it is allocated: every one is
## written before it is returned.
## A node's V is kept only until its last child's V is drawn.
## A plain copula (a root without children, none of its variables
## reflected) whose family has a cheaper exact method (the family's rflat)
## is drawn by that method instead, in its own documented order.  With
## 'put', nothing is allocated: each column j of the sample is handed to
## put(j, x) as soon as it is drawn (the block path writes it in place into
## a larger matrix), and NULL is returned.
rnac_stream <- function(n, model, approx, put = NULL) {
  if (is.null(put)) {
    U <- .Call(K_alloc_result$address, n, nac_dim(model))
    if (n > 0L)
      rnac_stream(n, model, approx,
                  function(j, x) .Call(K_put_column$address, U, 0, j, x))
    return(U)
  }
  if (n == 0L)
    return(invisible(NULL))
  if (!length(model$children) && !length(model$reflect)) {
    ## a plain copula: the family's own exact method where it is cheaper
    fam <- nac_family_get(model$family)
    draw <- if (!is.null(fam[["rflat"]]))
      fam$rflat(length(model$vars), model$theta)
    if (!is.null(draw)) {
      draw(n, model$vars, put)
      return(invisible(NULL))
    }
  }
  nodes <- nac_nodes(model)
  K <- length(nodes)
  refl <- nac_reflected(model, nac_dim(model))
  parent <- vapply(nodes, `[[`, 0L, "parent")
  ## last[i]: i's last child in preorder (i itself for a leaf)
  last <- seq_len(K)
  for (i in seq_len(K)) if (parent[i] > 0L)
    last[parent[i]] <- i
  Vs <- vector("list", K)
  for (i in seq_len(K)) {
    node <- nodes[[i]]$node
    p <- parent[i]
    fam <- nac_family_get(node$family)
    V <- if (p == 0L) nac_rV0(fam, n, node$theta)
         else nac_rV01(fam, Vs[[p]], nodes[[p]]$node$theta, node$theta,
                       approx)
    if (length(node$vars)) {
      ## psi(E / V) for each variable, 1 - psi(E / V) for a reflected one,
      ## from what fam$Uprep() forms of V once
      P <- fam$Uprep(V)
      for (j in node$vars)
        put(j, fam$rU(P, node$theta, refl[j]))
      P <- NULL
    }
    Vs[[i]] <- V
    for (k in which(last == i)) Vs[k] <- list(NULL)
  }
  invisible(NULL)
}

## The smallest 'approx' of rnac().  Above 'approx' the sum of v Sibuya
## variates (the Joe inner law, and the Joe proposals of the Frank inner
## law) is replaced by its stable limit, whose Laplace transform is within
## 0.271 / v of the sum's; from v = 100 on a sample of 50000 values cannot
## tell the two apart, while at small v the limit's law is far from the
## sum's (it puts mass below 1, where a sum of v >= 1 variates has none)
## and the margins of the copula would no longer be uniform.
nac_approx_min <- 100

rnac <- function(n, model, approx = 10000, blocksize = 32768, given = NULL) {
  call <- sys.call()
  n <- check_n(n, call = call)
  model <- check_named_model(model, call = call)
  approx <- check_whole(approx, "approx", nac_approx_min, call = call)
  blocksize <- check_whole(blocksize, "blocksize", 1, call = call)
  d <- nac_dim(model)
  if (as.double(n) * d > 4503599627370496)
    check_fail(sprintf("'n' must be at most %s for a model of dimension %d",
                       format(floor(4503599627370496 / d)), d), call)
  ## the n x d result of doubles, allocated before anything is drawn, and
  ## what the call takes besides at its peak
  workers <- if (is.null(given) && n > blocksize) nac_future_workers() else 0L
  check_peak(function(k)
    nac_peak_rnac(k, d, blocksize, if (k > blocksize) workers else 0L,
                  !is.null(given)), n, "n",
    function(k) sprintf("be at most %s for a model of dimension %d", k, d),
    8 * as.double(n) * d, call)
  ## conditional sampling by the inverse Rosenblatt transform
  ## (rosenblatt.R), from one stream whatever n
  if (!is.null(given)) {
    gv <- nac_given(given, n, d, call, model$names)
    return(rnac_given(n, model, gv))
  }
  if (n > blocksize)
    return(rnac_blocks(n, model, approx, blocksize, call = call))
  rnac_stream(n, model, approx)
}
