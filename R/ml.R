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
## and theta is the family's iTau() of tau.  (A family of several
## parameters per node has its own coefficients and their scales, its
## coef_layout(): the outer powers a shared theta and a delta per node;
## everything below takes the coefficients, by default the nodes' thetas.)
## This scale is the same for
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
## with central differences for its gradient, from the tau estimates or the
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
## each node's parent, the family object, the supremum of tau over the
## family's models, the layout of its coefficients, and the density's plan
## of the tree without its parameters (formed once per fit; 'native' where
## the compiled kernel takes it) with the reflected variables.
nac_ml_skeleton <- function(model) {
  recs <- nac_nodes(model)
  fam <- nac_family_get(model$family)
  parent <- vapply(recs, `[[`, 0L, "parent")
  d <- nac_dim(model)
  plan <- dens_skeleton(model, rep(TRUE, d))
  list(nodes = lapply(recs, `[[`, "node"), parent = parent,
       kids = lapply(seq_along(recs), function(i) which(parent == i)),
       K = length(recs), fam = fam, top = nac_ml_top(fam),
       lay = nac_coef_layout(fam, parent),
       plan = plan, native = is.list(attr(plan, "native")),
       comp = nac_reflected(model, d))
}

## The supremum of tau over the models of the family.
nac_ml_top <- function(fam) {
  r <- fam$range
  top <- fam$tau_max
  if (r$model_upper < r$upper)
    top <- min(top, fam$tau(r$model_upper))
  top
}

## The free parameters of a tree of the family (the coefficients of a
## fit), given the parents of its nodes in preorder: the family's own
## layout where it has one (a parameter shared by every node, say), by
## default one theta per node.  A layout holds the coefficients' names;
## map, a matrix with a row per node and a column per parameter of the
## coefficient each is; parent, the coefficient that bounds each from
## below (0 for none, where lower does); upper, their models' upper bounds;
## and the parametrisation for the maximisation, coef(eta) and its inverse
## eta(coef) (by default the one described at the top).  Without recursion
## everything here takes coefficients in an order where a coefficient's
## bounding one comes first.
nac_coef_layout <- function(fam, parent) {
  if (!is.null(fam$coef_layout))
    return(fam$coef_layout(parent))
  K <- length(parent)
  r <- fam$range
  sk <- list(K = K, parent = parent, fam = fam, top = nac_ml_top(fam))
  list(names = nac_theta_names(K), map = matrix(seq_len(K)), parent = parent,
       lower = rep(r$lower, K), upper = rep(r$model_upper, K),
       coef = function(eta) nac_ml_theta(eta, sk),
       eta = function(theta) nac_ml_eta(theta, sk))
}

## The coefficients of the nodes' parameters (a list in preorder), and
## the nodes' parameters of the coefficients cf.
nac_coef_of <- function(lay, pars) {
  cf <- numeric(length(lay$names))
  for (i in seq_len(nrow(lay$map))) cf[lay$map[i, ]] <- pars[[i]]
  cf
}

nac_pars_of <- function(lay, cf)
  lapply(seq_len(nrow(lay$map)), function(i) cf[lay$map[i, ]])

## The model of the skeleton with the coefficients 'theta' (for a
## one-parameter family the thetas in preorder), built from the leaves up
## without checks (they come from the parametrisation, which keeps them
## valid).
nac_ml_model <- function(theta, sk) {
  pars <- nac_pars_of(sk$lay, theta)
  built <- vector("list", sk$K)
  for (i in rev(seq_len(sk$K))) {
    nd <- sk$nodes[[i]]
    nd$theta <- pars[[i]]
    nd$children <- built[sk$kids[[i]]]
    built[[i]] <- nd
    built[sk$kids[[i]]] <- list(NULL)
  }
  built[[1L]]
}

## The thetas of eta.
nac_ml_theta <- function(eta, sk) nac_ml_clamp(sk$fam$iTau(nac_ml_tau(eta, sk)), sk)

## x with its values below lo raised to lo and those above hi lowered to
## hi (NaN kept): pmin(pmax(x, lo), hi) for single numbers lo and hi,
## without the cost of pmin() and pmax() on the few values of a tree.
nac_clip <- function(x, lo = -Inf, hi = Inf) {
  x[which(x < lo)] <- lo
  x[which(x > hi)] <- hi
  x
}

## The taus of eta.
nac_ml_tau <- function(eta, sk) {
  p <- plogis(nac_clip(eta, -nac_ml_eta_max, nac_ml_eta_max))
  tau <- numeric(sk$K)
  for (k in seq_len(sk$K)) {
    tp <- if (sk$parent[k]) tau[sk$parent[k]] else 0
    tau[k] <- tp + (sk$top - tp) * p[k]
  }
  tau
}

## The thetas kept in the model's range and nested, against any rounding
## of iTau().
nac_ml_clamp <- function(theta, sk) {
  r <- sk$fam$range
  theta <- nac_clip(theta, r$lower, r$model_upper)
  for (k in seq_len(sk$K)) if (sk$parent[k])
    theta[k] <- max(theta[k], theta[sk$parent[k]])
  theta
}

## The slope of tau at the thetas x, by a central difference inside the
## family's range.
nac_ml_tau_slope <- function(x, sk) {
  r <- sk$fam$range
  h <- 1e-6 * nac_clip(abs(x), 1)
  hi <- nac_clip(x + h, hi = r$model_upper)
  lo <- nac_clip(x - h, r$lower)
  (sk$fam$tau(hi) - sk$fam$tau(lo)) / (hi - lo)
}

## The thetas of taus 'tau' near the taus tau0 of the thetas th0 (iTau()
## of them, before the clamps), without inverting tau: a Newton step on
## tau from th0 and one more from there, both with the slope of tau at th0
## (a central difference), whose error is of the order of the cube of
## the change of tau, far below rounding for the changes of a difference
## quotient.  Nodes whose tau did not change keep th0.  slope_at(x) gives
## the slope of tau at the thetas x (nac_ml_tau_slope()).
nac_ml_theta_near <- function(tau, tau0, th0, sk,
                              slope_at = function(x) nac_ml_tau_slope(x, sk)) {
  ch <- which(tau != tau0)
  th <- th0
  if (!length(ch))
    return(nac_ml_clamp(th, sk))
  r <- sk$fam$range
  x <- th0[ch]
  slope <- slope_at(x)
  ok <- is.finite(slope) & slope > 0
  y <- x
  y[ok] <- x[ok] + (tau[ch][ok] - tau0[ch][ok]) / slope[ok]
  inside <- ok & y > r$lower & y < r$model_upper
  y[inside] <- y[inside] - (sk$fam$tau(y[inside]) - tau[ch][inside]) / slope[inside]
  th[ch] <- y
  nac_ml_clamp(th, sk)
}

## iTau() of the taus 'tau' by Newton's method from the thetas th0 of the
## taus tau0 (before the clamps), the slope of tau by a central
## difference at each iterate, until a step is below 1e-10 relatively (so
## that, the convergence being quadratic, the error is within rounding);
## NULL where it does not get there in 12 steps (a start
## too far, a theta at an end of its range), for iTau() to take over.
## Within a maximisation successive taus lie close, and this takes a few
## evaluations of tau where the inversion takes dozens.
nac_ml_itau_from <- function(tau, tau0, th0, sk) {
  r <- sk$fam$range
  th <- th0
  ch <- which(tau != tau0)
  if (!length(ch))
    return(th)
  x <- th0[ch]
  v <- tau[ch]
  if (any(!(x > r$lower & x < r$model_upper)) || any(!(v > 0)))
    return(NULL)
  for (it in 1:12) {
    step <- (sk$fam$tau(x) - v) / nac_ml_tau_slope(x, sk)
    y <- x - step
    if (any(!is.finite(y) | y <= r$lower | y >= r$model_upper))
      return(NULL)
    x <- y
    if (all(abs(step) <= 1e-10 * abs(x))) {
      th[ch] <- x
      return(th)
    }
  }
  NULL
}

## eta of the thetas, the increments kept off their bounds.
nac_ml_eta <- function(theta, sk) {
  tau <- sk$fam$tau(theta)
  tp <- ifelse(sk$parent > 0L, tau[pmax(sk$parent, 1L)], 0)
  frac <- (tau - tp) / (sk$top - tp)
  frac <- pmin(pmax(frac, nac_ml_start_min), 1 - nac_ml_start_min)
  qlogis(frac)
}

## The log-likelihood at the coefficients 'theta' (the thetas of the
## nodes for a one-parameter family), for the pseudo-observations u.
nac_ml_loglik <- function(theta, sk, u) sum(nac_ml_logdens(theta, sk, u))

## The fit by maximum likelihood of the tree of 'start' (a model whose
## thetas are the start values) to the pseudo-observations u.  Warnings
## go to 'call'.  Returns list(model, loglik, vcov, boundary, optim) and
## the skeleton of the tree, sk.
nac_fit_ml <- function(u, start, call) {
  sk <- nac_ml_skeleton(start)
  theta0 <- nac_coef_of(sk$lay, lapply(sk$nodes, `[[`, "theta"))
  ## the default layout, a theta per node on the tau scale, takes each new
  ## point's thetas by Newton's method on tau from the last point's; a
  ## family's own layout takes its coefficients from eta as it says
  by_tau <- is.null(sk$fam$coef_layout)
  ## the last value, which the gradient at the same eta takes
  last <- list(eta = NULL, value = NULL)
  loglik <- function(theta) {
    ll <- nac_ml_loglik(theta, sk, u)
    ## a value optim() can difference, where the density is not finite
    if (!is.finite(ll)) -1e100 else ll
  }
  objective <- function(eta) {
    if (identical(eta, last$eta))
      return(last$value)
    if (!by_tau) {
      ll <- loglik(sk$lay$coef(eta))
      last <<- list(eta = eta, value = ll)
      return(ll)
    }
    tau <- nac_ml_tau(eta, sk)
    raw <- if (!is.null(last$tau)) nac_ml_itau_from(tau, last$tau, last$raw, sk)
    if (is.null(raw))
      raw <- sk$fam$iTau(tau)
    ll <- loglik(nac_ml_clamp(raw, sk))
    last <<- list(eta = eta, value = ll, tau = tau, raw = raw)
    ll
  }
  ## central differences, two evaluations per node (one-sided within
  ## nac_ml_ndeps of a bound of eta): their error, of order nac_ml_ndeps^2
  ## times the third derivative, lets the line searches end in a few
  ## iterations, where the error of forward differences, about
  ## nac_ml_ndeps times the curvature, makes them stall near the maximum
  ## and costs more evaluations in all
  ## The thetas at eta +- nac_ml_ndeps come from those at eta by
  ## nac_ml_theta_near(), which saves inverting tau at each of them.
  gradient <- function(eta) {
    if (!identical(eta, last$eta))
      objective(eta)
    tau0 <- last$tau
    th0 <- last$raw
    value <- last$value
    ## the two points of a node's difference move the same nodes from th0,
    ## where the slope of tau is taken once for both
    slope <- list(x = NULL, s = NULL)
    slope_at <- function(x) {
      if (!identical(x, slope$x))
        slope <<- list(x = x, s = nac_ml_tau_slope(x, sk))
      slope$s
    }
    at <- function(e)
      if (identical(e, eta)) value
      else if (!by_tau) loglik(sk$lay$coef(e))
      else loglik(nac_ml_theta_near(nac_ml_tau(e, sk), tau0, th0, sk, slope_at))
    vapply(seq_along(eta), function(k) {
      ## one-sided where plogis() saturates
      up <- eta[k] + nac_ml_ndeps <= nac_ml_eta_max
      down <- eta[k] - nac_ml_ndeps >= -nac_ml_eta_max &&
        !(up && abs(eta[k]) > nac_ml_eta_max / 2)
      e1 <- e2 <- eta
      if (up) e1[k] <- e1[k] + nac_ml_ndeps
      if (down) e2[k] <- e2[k] - nac_ml_ndeps
      (at(e1) - at(e2)) / (e1[k] - e2[k])
    }, 0)
  }
  maximise <- function(eta)
    stats::optim(eta, objective, gradient, method = "L-BFGS-B",
                 lower = -nac_ml_eta_max, upper = nac_ml_eta_max,
                 control = list(fnscale = -nrow(u), maxit = 500L))
  opt <- maximise(sk$lay$eta(theta0))
  counts <- opt$counts
  ## where eta saturates, plogis() flattens the log-likelihood, so the
  ## maximisation can end at a boundary that is no maximum in theta; from
  ## there it starts again with those nodes half-way into their range
  theta <- sk$lay$coef(opt$par)
  for (round in seq_len(nac_ml_restarts)) {
    leave <- nac_ml_leave(theta, sk, u, opt$par)
    if (!length(leave))
      break
    eta <- opt$par
    eta[leave] <- 0
    again <- maximise(eta)
    counts <- counts + again$counts
    if (!(again$value > opt$value))
      break
    opt <- again
    theta <- sk$lay$coef(opt$par)
  }
  ## a line search that fails, as it can where eta saturates and the
  ## log-likelihood is flat to rounding in some directions, leaves the
  ## others short of their maximum: from there the maximisation starts
  ## once more, with a fresh memory of its quasi-Newton steps
  if (opt$convergence > 1L) {
    again <- maximise(opt$par)
    counts <- counts + again$counts
    if (again$value >= opt$value) {
      opt <- again
      theta <- sk$lay$coef(opt$par)
    }
  }
  ll <- nac_ml_loglik(theta, sk, u)
  info <- nac_ml_information(theta, sk, u, ll, opt$par)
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
  names(theta) <- sk$lay$names
  list(model = model, theta = theta, pars = nac_pars_of(sk$lay, theta),
       loglik = ll, vcov = info$vcov, boundary = info$boundary,
       bounds = info$bounds, sk = sk,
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
## +nac_ml_eta_max), for the coefficients of the etas 'eta' where those
## are given.
nac_ml_bounds <- function(theta, sk, eta = NULL) {
  lay <- sk$lay
  h <- nac_ml_step * pmax(1, abs(theta))
  par <- lay$parent
  hp <- ifelse(par > 0L, h[pmax(par, 1L)], 0)
  lower <- ifelse(par > 0L, theta[pmax(par, 1L)], lay$lower)
  at_lower <- theta - lower < nac_ml_boundary * (h + hp)
  at_upper <- lay$upper - theta < nac_ml_boundary * h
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
  at <- nac_ml_capped(eta)$upper &
    !(sk$lay$upper - theta < nac_ml_boundary * nac_ml_step * pmax(1, abs(theta)))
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
  par <- sk$lay$parent
  rises <- vapply(cand, function(k) {
    along <- logical(length(theta))
    along[k] <- TRUE
    for (j in seq_along(theta))
      if (j > k && par[j] > 0L && b$at_lower[j] && along[par[j]])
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
## others with the boundary nodes held there.  Returns list(vcov (NA where
## there is none), boundary (a logical per coefficient), ok (FALSE where
## the information is not positive definite), decrement (g' V g / 2 for the
## gradient g of the free parameters: what a Newton step would gain),
## bounds (nac_ml_bounds()), which the sandwich takes).
nac_ml_information <- function(theta, sk, u, ll = nac_ml_loglik(theta, sk, u),
                               eta = NULL) {
  K <- length(theta)
  b <- nac_ml_bounds(theta, sk, eta)
  h <- b$h
  boundary <- b$boundary
  free <- which(!boundary)
  A <- nac_ml_moves(b, sk)
  V <- matrix(NA_real_, K, K, dimnames = list(sk$lay$names, sk$lay$names))
  if (!length(free))
    return(list(vcov = V, boundary = boundary, ok = TRUE, decrement = 0,
                bounds = b))
  hf <- h[free]
  H <- nac_hessian(function(delta) {
    th <- theta + drop(A %*% delta)
    nac_ml_loglik(th, sk, u)
  }, hf, f0 = ll)
  g <- attr(H, "gradient")
  attr(H, "gradient") <- NULL
  ch <- if (all(is.finite(H))) tryCatch(chol(-H), error = function(e) NULL)
  ok <- !is.null(ch)
  decrement <- NA_real_
  if (ok) {
    V[free, free] <- Vf <- chol2inv(ch)
    decrement <- sum(g * (Vf %*% g)) / 2
  }
  list(vcov = V, boundary = boundary, ok = ok, decrement = decrement,
       bounds = b)
}

## How each node moves with the nodes off the boundary (b from
## nac_ml_bounds()): the K x (number of free nodes) matrix A with theta =
## theta_hat + A delta, delta the free nodes' changes.  A child at its
## parent's theta follows its parent, a node at a bound of the range stays.
nac_ml_moves <- function(b, sk) {
  K <- length(b$h)
  par <- sk$lay$parent
  free <- which(!b$boundary)
  A <- matrix(0, K, length(free))
  A[cbind(free, seq_along(free))] <- 1
  for (k in seq_len(K)) if (par[k] && b$at_lower[k] && !b$at_upper[k])
    A[k, ] <- A[par[k], ]
  A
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

## ---------------------------------------------------------------------
## Standard errors on ranks.
##
## With the margins estimated by the ranks, the pseudo-likelihood estimator
## is asymptotically normal with variance B^-1 Sigma B^-1 / n (Genest,
## Ghoudi and Rivest 1995, Proposition 2.1), where, with l = log c,
##
##   B = -E[d^2 l / d theta d theta'(theta; U)],
##   Sigma = var(d l / d theta (theta; U) + sum_j W_j(U_j)),
##   W_j(u_j) = integral 1(u_j <= v_j) d^2 l / d theta d v_j (theta; v) dC(v):
##
## the rank terms W_j carry the error of the ranks as estimates of the
## margins into the score.  At the data, n B is the observed information
## (nac_ml_information()), the score and the mixed derivatives m_kj =
## d^2 l / d theta d u_j are taken at each pseudo-observation U_k, and
## W_j(U_ij) = 1/n sum_k 1(U_ij <= U_kj) m_kj is a sum over the k at and
## above i in the order of column j: a cumulative sum from the top after
## one sort, O(n log n) per variable.  The variance is then
##
##   V = I^-1 (sum_i g_i g_i') I^-1,  g_i = s_i + sum_j W_j(U_ij) - mean,
##
## I the observed information, s_i the score of observation i.  The
## derivatives are central differences of the log-density (nac_dlog(),
## accurate to double precision wherever it is taken): in theta with the
## steps h of the information, along the directions in which the free
## nodes move (nac_ml_moves()), and in u_j with the steps eta_ij =
## nac_ml_ustep min(u_ij, 1 - u_ij), which keep u_ij +- eta_ij inside
## (0, 1) and are relative to the distance to the nearer end, where the
## log-density changes fastest.  The mixed difference
##
##   (l(t+, u + eta e_j) - l(t+, u - eta e_j) - l(t-, u + eta e_j)
##    + l(t-, u - eta e_j)) / (4 h eta)
##
## has truncation error O(h^2 + eta^2) and rounding error about
## epsilon |l| / (h eta), both below about 1e-6 of the derivative for
## steps near 1e-4 (the cube root of epsilon / h).  The log-density is
## taken at the n points and at the 2 d n points moved in one variable, at
## theta +- h along each of the p free nodes' directions: 2 p evaluations
## of the stacked points, and more where a stack would pass nac_ml_stack
## values.

## The relative step in u of the mixed derivatives.
nac_ml_ustep <- 1e-4

## The log-density of the model of the skeleton with the coefficients
## 'theta' at every row of u.
nac_ml_logdens <- function(theta, sk, u) {
  pars <- nac_pars_of(sk$lay, theta)
  nat <- if (sk$native) dens_native_theta(sk$plan, pars)
  nac_dlog(u, NULL, rep(TRUE, ncol(u)), sk$comp, dens_theta(sk$plan, pars),
           nat = nat)
}

## The covariance matrix of the pseudo-likelihood estimator 'theta' (in
## preorder) on the pseudo-observations u, from 'vcov', the inverse of the
## observed information that nac_fit_ml() returns (NA at the boundary
## nodes, which keep NA here), and its boundaries b (nac_ml_bounds()); the
## stacks of points hold at most 'stack' values.
nac_ml_sandwich <- function(theta, sk, u, vcov, b = nac_ml_bounds(theta, sk),
                            stack = nac_ml_stack) {
  free <- which(!b$boundary)
  Vf <- vcov[free, free, drop = FALSE]
  if (!length(free) || anyNA(Vf))
    return(vcov)
  A <- nac_ml_moves(b, sk)
  h <- b$h[free]
  n <- nrow(u)
  d <- ncol(u)
  eta <- nac_ml_ustep * pmin(u, 1 - u)
  ## the points u and u +- eta_j e_j of the variables of a group stacked,
  ## so that the density takes them in one evaluation per theta; the groups
  ## keep a stack within 'stack' values
  size <- max(1L, floor((stack / (n * d) - 1) / 2))
  G <- matrix(0, n, length(free))
  for (js in nac_blocks(seq_len(d), size)) {
    st <- nac_ml_stacked(u, eta, js)
    for (k in seq_along(free)) {
      tp <- theta + h[k] * A[, k]
      tm <- theta - h[k] * A[, k]
      lp <- nac_ml_logdens(tp, sk, st)
      lm <- nac_ml_logdens(tm, sk, st)
      if (js[1L] == 1L)
        G[, k] <- (lp[seq_len(n)] - lm[seq_len(n)]) / (2 * h[k])
      for (q in seq_along(js)) {
        j <- js[q]
        up <- n * (2 * q - 1) + seq_len(n)
        um <- n * 2 * q + seq_len(n)
        m <- (lp[up] - lp[um] - lm[up] + lm[um]) / (4 * h[k] * eta[, j])
        G[, k] <- G[, k] + nac_rank_term(u[, j], m)
      }
    }
  }
  for (k in seq_along(free)) G[, k] <- G[, k] - mean(G[, k])
  V <- vcov
  V[free, free] <- crossprod(G %*% Vf)          # I^-1 G'G I^-1, symmetric
  V
}

## At most this many values in a stack of points of the sandwich.
nac_ml_stack <- 2^21

## The rows of u, then for each variable j of js those of u with u_j + eta_j
## and of u with u_j - eta_j.
nac_ml_stacked <- function(u, eta, js) {
  n <- nrow(u)
  st <- u[rep.int(seq_len(n), 1L + 2L * length(js)), , drop = FALSE]
  for (q in seq_along(js)) {
    j <- js[q]
    st[n * (2 * q - 1) + seq_len(n), j] <- u[, j] + eta[, j]
    st[n * 2 * q + seq_len(n), j] <- u[, j] - eta[, j]
  }
  st
}

## W(x_i) = 1/n sum_k 1(x_i <= x_k) m_k for every i: in the decreasing
## order of x a cumulative sum of m, read at the last of each run of ties
## (so that every k tied with i counts).
nac_rank_term <- function(x, m) {
  o <- order(x, decreasing = TRUE)
  xs <- x[o]
  cs <- cumsum(m[o])
  last <- length(xs) + 1L - match(xs, rev(xs))   # the last of each run
  W <- numeric(length(x))
  W[o] <- cs[last] / length(x)
  W
}
