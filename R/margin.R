## Margins of nested Archimedean copulas.
##
## The margin of a subset of the variables is the copula with the other
## coordinates at 1.  At 1 a variable adds psi^{-1}(1) = 0 to its node's
## sum, so it drops out of the tree; a child left with one variable u_j
## adds psi^{-1}(u_j) to its parent (a one-dimensional copula is u_j
## itself), so the variable moves up into the parent; and a node left
## with no variables of its own and one child is that child's copula,
## psi(psi^{-1}(C_c(u))) = C_c(u), so the child takes its place.  What
## remains is again a nested Archimedean copula, whose children have at
## least their parents' parameters.

nacMargin <- function(model, vars) {
  call <- sys.call()
  mv <- check_model_vars(model, vars, call)
  if (!length(mv$vars))
    check_fail("'vars' must name at least one variable", call)
  nac_margin(mv$model, mv$vars)
}

## The margin of the checked model of the variables 'vars' (distinct, in
## the order in which they are to be numbered), its nodes formed from the
## leaves up without recursion: each node's result is NULL (no variable
## left), a single variable (which its parent takes among its own), or a
## node.
nac_margin <- function(model, vars) {
  d <- nac_dim(model)
  new <- integer(d)
  new[vars] <- seq_along(vars)
  recs <- nac_nodes(model)
  parent <- vapply(recs, `[[`, 0L, "parent")
  out <- vector("list", length(recs))
  for (i in rev(seq_along(recs))) {
    nd <- recs[[i]]$node
    own <- new[nd$vars]
    own <- own[own > 0L]
    kids <- out[which(parent == i)]
    kids <- kids[!vapply(kids, is.null, NA)]
    single <- vapply(kids, is.integer, NA)
    own <- c(own, unlist(kids[single]))
    kids <- kids[!single]
    out[which(parent == i)] <- list(NULL)
    out[[i]] <- if (!length(own) && length(kids) <= 1L) {
      if (length(kids)) kids[[1L]]
    } else if (length(own) == 1L && !length(kids) && i > 1L) {
      own
    } else structure(list(family = nd$family, theta = nd$theta,
                          vars = sort(own), children = kids),
                     class = "nacModel")
  }
  m <- out[[1L]]
  r <- new[model$reflect]
  if (any(r > 0L))
    m$reflect <- sort(r[r > 0L])
  if (!is.null(model$names))
    m$names <- model$names[vars]
  m
}
