## Maximum likelihood for nested Archimedean copulas of a given tree.
##
## The margins are left unspecified and replaced by the pseudo-observations
## U_i = R_i / (n + 1) (R_i the ranks of observation i), and the parameters
## maximise the pseudo-log-likelihood
##
##   l(theta) = sum_i log c_theta(U_i)
##
## (Genest, Ghoudi and Rivest 1995), c_theta the copula's density
## (nac_dlog() of density.R).  The estimator is consistent and
## asymptotically normal, with a variance larger than the inverse of the
## information, since the ranks estimate the margins; the standard errors
## below are those of the observed information and so ignore that
## estimation.
##
## The parameters are kept inside their ranges by a parametrisation on the
## scale of Kendall's tau, where every family maps its parameter range
## increasingly onto [0, tau_top) (tau_top the supremum of tau over the
## models of the family: tau_max, or tau at model_upper where that lies
## below it) and the nesting condition theta_child >= theta_parent becomes
## tau_child >= tau_parent:
##
##   tau_root  = tau_top plogis(eta_root),
##   tau_child = tau_parent + (tau_top - tau_parent) plogis(eta_child),
##
## and theta is the family's iTau() of tau.  This scale is the same for
## every family (the layer needs no family's range of theta, which is
## bounded for AMH and Frank's models and not for the others), its
## increments are free of units, and it starts from the tau estimates
## directly.  eta is kept within +-nac_ml_eta_max, where plogis() is within
## 2e-9 of 0 and 1: theta stays inside the model's range, a node there is
## at the boundary (below), and the generators are not taken so near the
## end of their range that their arithmetic rounds (AMH's 1 - theta, say),
## which would make the log-likelihood too rough for the line search.
##
## The log-likelihood is maximised over eta by L-BFGS-B (optim(), within
## the box |eta| <= nac_ml_eta_max, its default tolerance, the objective
## divided by n so that its first step is of the size of a change of eta)
## with forward differences for its gradient, from the tau estimates or the
## thetas of a given model.  The observed information is minus the Hessian in theta at
## the estimate, by central differences with the steps h_k = nac_ml_step
## max(1, |theta_k|): with the log-likelihood accurate to about 1e-12 of
## its size, the error of a second difference, rounding over h^2 plus the
## truncation h^2 f''''/12, is smallest near the fourth root of that
## accuracy.
##
## Boundaries.  A node whose estimate lies within nac_ml_boundary steps of
## a bound of the parameter space (a child at its parent's theta, a root at
## the end of the family's range, e.g. independence) is at the boundary:
## there the likelihood need not be flat and the usual asymptotics do not
## hold, so it gets no standard error (NA).  So is a node whose eta ends at
## -nac_ml_eta_max (its tau within 2e-9 of its parent's, or of 0) or at
## +nac_ml_eta_max: there the likelihood still rises towards tau_top, where
## it has no maximum, and the estimate is only where the maximisation
## stopped (for Clayton, Gumbel and Joe theta near 1e9, far inside the
## model's range, which a warning says).  The others' standard errors
## come from the information of the model with the boundary nodes held
## there: a child at its parent's theta moves with its parent (the child
## merged into its parent, the same copula), a node at an end of the range
## stays fixed.
##
## References:
##   C. Genest, K. Ghoudi and L.-P. Rivest (1995), A semiparametric
##     estimation procedure of dependence parameters in multivariate
##     families of distributions, Biometrika 82, 543-552.
##   M. Hofert, M. Maechler and A. J. McNeil (2012), Likelihood inference
##     for Archimedean copulas in high dimensions under known margins, J.
##     Multivariate Anal. 110, 133-150.

## |eta| at most this.
nac_ml_eta_max <- 20

## The start's increments on the tau scale, plogis(eta), are kept within
## [nac_ml_start_min, 1 - nac_ml_start_min], so that a start at a bound (a
## clamped tau, a child at its parent's theta) has a finite eta at which
## the gradient does not vanish.
nac_ml_start_min <- 1e-3

## The step in eta of the gradient of the maximisation.
nac_ml_ndeps <- 1e-5

## The relative step of the numerical Hessian in theta.
nac_ml_step <- 1e-4

## A node within this many steps of a bound is at the boundary.
nac_ml_boundary <- 4

## The largest gain of log-likelihood that a Newton step from a converged
## estimate may promise: far below what moves a likelihood ratio, and about
## 0.014 standard errors in the estimate's distance from the maximum.
nac_ml_decrement <- 1e-4

## The tree of a model as the likelihood takes it: the nodes in preorder,
## each node's parent, the family object and the supremum of tau over the
## family's models.
nac_ml_skeleton <- function(model) {
  recs <- nac_nodes(model)
  fam <- nac_family_get(model$family)
  r <- fam$range
  top <- fam$tau_max
  if (r$model_upper < r$upper)
    top <- min(top, fam$tau(r$model_upper))
  parent <- vapply(recs, `[[`, 0L, "parent")
  list(nodes = lapply(recs, `[[`, "node"), parent = parent,
       kids = lapply(seq_along(recs), function(i) which(parent == i)),
       K = length(recs), fam = fam, top = top)
}

## The model of the skeleton with the thetas 'theta' (in preorder), built
## from the leaves up without checks (the thetas come from the
## parametrisation, which keeps them valid).
nac_ml_model <- function(theta, sk) {
  built <- vector("list", sk$K)
  for (i in rev(seq_len(sk$K))) {
    nd <- sk$nodes[[i]]
    nd$theta <- theta[i]
    nd$children <- built[sk$kids[[i]]]
    built[[i]] <- nd
    built[sk$kids[[i]]] <- list(NULL)
  }
  built[[1L]]
}

## The thetas of eta.
nac_ml_theta <- function(eta, sk) {
  p <- plogis(pmin(pmax(eta, -nac_ml_eta_max), nac_ml_eta_max))
  tau <- numeric(sk$K)
  for (k in seq_len(sk$K)) {
    tp <- if (sk$parent[k]) tau[sk$parent[k]] else 0
    tau[k] <- tp + (sk$top - tp) * p[k]
  }
  r <- sk$fam$range
  theta <- pmin(pmax(sk$fam$iTau(tau), r$lower), r$model_upper)
  ## nesting, against any rounding of iTau()
  for (k in seq_len(sk$K)) if (sk$parent[k])
    theta[k] <- max(theta[k], theta[sk$parent[k]])
  theta
}

## eta of the thetas, the increments kept off their bounds.
nac_ml_eta <- function(theta, sk) {
  tau <- sk$fam$tau(theta)
  tp <- ifelse(sk$parent > 0L, tau[pmax(sk$parent, 1L)], 0)
  frac <- (tau - tp) / (sk$top - tp)
  frac <- pmin(pmax(frac, nac_ml_start_min), 1 - nac_ml_start_min)
  qlogis(frac)
}

## The log-likelihood at the thetas, for the pseudo-observations u.
nac_ml_loglik <- function(theta, sk, u)
  sum(nac_dlog(u, nac_ml_model(theta, sk), rep(TRUE, ncol(u))))

## The fit by maximum likelihood of the tree of 'start' (a model whose
## thetas are the start values) to the pseudo-observations u.  Warnings
## go to 'call'.  Returns list(model, loglik, vcov, boundary, optim).
nac_fit_ml <- function(u, start, call) {
  sk <- nac_ml_skeleton(start)
  theta0 <- vapply(sk$nodes, `[[`, 0, "theta")
  ## the last value, which the gradient at the same eta takes
  last <- list(eta = NULL, value = NULL)
  objective <- function(eta) {
    if (identical(eta, last$eta))
      return(last$value)
    ll <- nac_ml_loglik(nac_ml_theta(eta, sk), sk, u)
    ## a value optim() can difference, where the density is not finite
    if (!is.finite(ll)) ll <- -1e100
    last <<- list(eta = eta, value = ll)
    ll
  }
  ## forward differences (backward at the upper bound of eta), one
  ## evaluation per node: their error, about nac_ml_ndeps times the
  ## curvature, moves the maximum by about nac_ml_ndeps in eta, far below
  ## its standard error, and the estimate is checked by the central
  ## differences of the information below
  gradient <- function(eta) {
    f0 <- objective(eta)
    vapply(seq_along(eta), function(k) {
      e <- eta
      step <- if (eta[k] + nac_ml_ndeps > nac_ml_eta_max) -nac_ml_ndeps
              else nac_ml_ndeps
      e[k] <- e[k] + step
      (objective(e) - f0) / step
    }, 0)
  }
  maximise <- function(eta)
    stats::optim(eta, objective, gradient, method = "L-BFGS-B",
                 lower = -nac_ml_eta_max, upper = nac_ml_eta_max,
                 control = list(fnscale = -nrow(u), maxit = 500L))
  opt <- maximise(nac_ml_eta(theta0, sk))
  counts <- opt$counts
  ## where eta saturates, plogis() flattens the log-likelihood, so the
  ## maximisation can end at a boundary that is no maximum in theta; from
  ## there it starts again with those nodes half-way into their range
  for (round in seq_len(nac_ml_restarts)) {
    leave <- nac_ml_leave(nac_ml_theta(opt$par, sk), sk, u, opt$par)
    if (!length(leave))
      break
    eta <- opt$par
    eta[leave] <- 0
    again <- maximise(eta)
    counts <- counts + again$counts
    if (!(again$value > opt$value))
      break
    opt <- again
  }
  theta <- nac_ml_theta(opt$par, sk)
  ll <- nac_ml_loglik(theta, sk, u)
  info <- nac_ml_information(theta, sk, u, opt$par)
  nac_ml_warn_cap(theta, sk, opt$par, call)
  ## a line search that ends near a bound of eta, where the log-likelihood
  ## is flat to rounding, can stop optim() with an error at the maximum:
  ## the estimate counts as converged where a Newton step would raise the
  ## log-likelihood by less than nac_ml_decrement
  converged <- opt$convergence == 0L ||
    (info$ok && isTRUE(info$decrement < nac_ml_decrement))
  if (!converged)
    warning(simpleWarning(sprintf(
      "the maximisation of the likelihood of the %s family stopped before it converged (%s)",
      sk$fam$name, if (opt$convergence == 1L)
        "the iteration limit was reached" else opt$message), call))
  if (!info$ok)
    warning(simpleWarning(sprintf(
      "the observed information of the %s family is not positive definite at the estimate: no standard errors",
      sk$fam$name), call))
  model <- nac_recheck(nac_ml_model(theta, sk), call)
  names(theta) <- nac_theta_names(sk$K)
  list(model = model, theta = theta,
       loglik = ll, vcov = info$vcov, boundary = info$boundary,
       optim = list(converged = converged, convergence = opt$convergence,
                    message = opt$message, counts = counts,
                    decrement = info$decrement))
}

## How many times the maximisation starts again from a boundary that is no
## maximum.
nac_ml_restarts <- 3L

## The steps of the numerical derivatives at theta and the nodes at the
## boundary: at_lower (a child within nac_ml_boundary steps of its parent's
## theta, a root of the lower end of the range, or eta at -nac_ml_eta_max)
## and at_upper (of the upper end of the model's range, or eta at
## +nac_ml_eta_max), for the thetas of the etas 'eta' where those are
## given.
nac_ml_bounds <- function(theta, sk, eta = NULL) {
  r <- sk$fam$range
  h <- nac_ml_step * pmax(1, abs(theta))
  par <- sk$parent
  hp <- ifelse(par > 0L, h[pmax(par, 1L)], 0)
  lower <- ifelse(par > 0L, theta[pmax(par, 1L)], r$lower)
  at_lower <- theta - lower < nac_ml_boundary * (h + hp)
  at_upper <- r$model_upper - theta < nac_ml_boundary * h
  if (!is.null(eta)) {
    cap <- nac_ml_capped(eta)
    at_lower <- at_lower | cap$lower
    at_upper <- at_upper | cap$upper
  }
  list(h = h, at_lower = at_lower, at_upper = at_upper,
       boundary = at_lower | at_upper)
}

## The nodes whose eta ends at the bounds of the maximisation, lower and
## upper: L-BFGS-B puts an iterate that leaves its box onto the bound
## itself, and the conversion to theta and back rounds it by about 1e-7.
nac_ml_capped <- function(eta)
  list(lower = eta <= -nac_ml_eta_max + 1e-6,
       upper = eta >= nac_ml_eta_max - 1e-6)

## Warns, attributed to 'call', of the nodes whose estimate stopped at the
## upper bound of eta inside the model's range of theta (not at its
## upper end, which is a boundary of the model itself): the likelihood
## still rises there, towards tau_top, and has no maximum.
nac_ml_warn_cap <- function(theta, sk, eta, call) {
  r <- sk$fam$range
  at <- nac_ml_capped(eta)$upper &
    !(r$model_upper - theta < nac_ml_boundary * nac_ml_step * pmax(1, abs(theta)))
  if (!any(at))
    return(invisible())
  warning(simpleWarning(sprintf(
    "the likelihood of the %s family has no maximum at %s: it still rises at theta = %s, the largest the maximisation takes; the estimate is left there, at the boundary, without a standard error",
    sk$fam$name, nac_nodes_text(at),
    nac_and(format(signif(theta[at], 3)))), call))
}

## The nodes at the boundary whose log-likelihood rises when they move
## one step into the parameter space (a child above its parent's theta, a
## root above the lower end of its range, a node below the upper end),
## with the children at their theta moving along, by more than rounding
## would explain.
nac_ml_leave <- function(theta, sk, u, eta = NULL) {
  b <- nac_ml_bounds(theta, sk, eta)
  cand <- which(xor(b$at_lower, b$at_upper))
  if (!length(cand))
    return(integer(0))
  f0 <- nac_ml_loglik(theta, sk, u)
  rises <- vapply(cand, function(k) {
    along <- logical(sk$K)
    along[k] <- TRUE
    for (j in seq_len(sk$K)) if (j > k && b$at_lower[j] && along[sk$parent[j]])
      along[j] <- TRUE
    step <- if (b$at_lower[k]) b$h[k] else -b$h[k]
    f1 <- nac_ml_loglik(theta + step * along, sk, u)
    f1 - f0 > 1e-9 * max(1, abs(f0))
  }, NA)
  cand[rises]
}

## "theta[1]", "theta[2]", ...: the nodes in preorder.
nac_theta_names <- function(K) paste0("theta[", seq_len(K), "]")

## The observed information at the estimate 'theta' (of the etas 'eta',
## where given) and the covariance matrix of the estimate from it, as
## described at the top: the nodes at the boundary, and the Hessian of the
## others with the boundary nodes held there.  Returns list(vcov (NA where there is none), boundary (a logical
## per node), ok (FALSE where the information is not positive definite),
## decrement (g' V g / 2 for the gradient g of the free parameters: what a
## Newton step would gain)).
nac_ml_information <- function(theta, sk, u, eta = NULL) {
  K <- sk$K
  par <- sk$parent
  b <- nac_ml_bounds(theta, sk, eta)
  h <- b$h
  at_lower <- b$at_lower
  at_upper <- b$at_upper
  boundary <- b$boundary
  ## how each node moves with the free ones: a child at its parent's theta
  ## follows it, a node at a bound of the range stays
  free <- which(!boundary)
  A <- matrix(0, K, length(free))
  A[cbind(free, seq_along(free))] <- 1
  for (k in seq_len(K)) if (par[k] && at_lower[k] && !at_upper[k])
    A[k, ] <- A[par[k], ]
  V <- matrix(NA_real_, K, K, dimnames = list(nac_theta_names(K),
                                               nac_theta_names(K)))
  if (!length(free))
    return(list(vcov = V, boundary = boundary, ok = TRUE, decrement = 0))
  hf <- h[free]
  H <- nac_hessian(function(delta) {
    th <- theta + drop(A %*% delta)
    nac_ml_loglik(th, sk, u)
  }, hf, f0 = nac_ml_loglik(theta, sk, u))
  g <- attr(H, "gradient")
  attr(H, "gradient") <- NULL
  ch <- if (all(is.finite(H))) tryCatch(chol(-H), error = function(e) NULL)
  ok <- !is.null(ch)
  decrement <- NA_real_
  if (ok) {
    V[free, free] <- Vf <- chol2inv(ch)
    decrement <- sum(g * (Vf %*% g)) / 2
  }
  list(vcov = V, boundary = boundary, ok = ok, decrement = decrement)
}

## The Hessian of f at 0 by central differences with the steps h, from
## the values at +-h_i e_i and at +-(h_i e_i + h_j e_j), p (p + 1)
## evaluations for p parameters:
##   H_ii = (f(h_i) - 2 f(0) + f(-h_i)) / h_i^2,
##   H_ij = (f(h_i + h_j) + f(-h_i - h_j) - f(h_i) - f(-h_i) - f(h_j)
##           - f(-h_j) + 2 f(0)) / (2 h_i h_j),
## both with errors O(h^2), as the Taylor expansions of the sums
## f(v) + f(-v) show; the gradient (f(h_i) - f(-h_i)) / (2 h_i) is the
## attribute "gradient".
nac_hessian <- function(f, h, f0 = f(numeric(length(h)))) {
  p <- length(h)
  H <- matrix(0, p, p)
  g <- s1 <- numeric(p)
  e <- function(i, s) { v <- numeric(p); v[i] <- s * h[i]; v }
  for (i in seq_len(p)) {
    fp <- f(e(i, 1))
    fm <- f(e(i, -1))
    g[i] <- (fp - fm) / (2 * h[i])
    s1[i] <- fp + fm
    H[i, i] <- (s1[i] - 2 * f0) / h[i]^2
    for (j in seq_len(i - 1L)) {
      v <- e(i, 1) + e(j, 1)
      H[i, j] <- H[j, i] <-
        (f(v) + f(-v) - s1[i] - s1[j] + 2 * f0) / (2 * h[i] * h[j])
    }
  }
  attr(H, "gradient") <- g
  H
}
