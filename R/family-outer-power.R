## Outer-power families: for a base family with generator psi_theta (any
## family object of one parameter) and delta >= 1,
##
##   psi_{theta,delta}(t) = psi_theta(t^(1/delta)),
##   psi_{theta,delta}^{-1}(u) = (psi_theta^{-1}(u))^delta,
##
## a Laplace-Stieltjes transform again: that of V = V_theta^delta S, with
## V_theta of the base family and S positive stable of index 1/delta
## (E[e^{-tS}] = exp(-t^(1/delta))), independent of V_theta, since
##   E[exp(-t V_theta^delta S)] = E[exp(-t^(1/delta) V_theta)].
## delta = 1 is the base family; the copula is the base's with the Gumbel
## copula of parameter delta composed into it (Joe 1997, Sect. 5.2: the
## mixture of powers of the max-id Gumbel copula by the base's V), so that
## the outer power adds an upper tail.  The outer power of Gumbel is
## Gumbel (delta theta), so it has none.
##
## Registered here: BB1 (Clayton base, Joe 1997's BB1), BB6 (Joe base,
## Joe's BB6), and the outer powers of Frank and AMH, which have no name
## among Joe's BB families and are named after their two parts as BB1 and
## BB6 are known (Clayton-Gumbel, Joe-Gumbel): Frank-Gumbel, AMH-Gumbel.
##
## Nesting.  For a parent (theta, delta_p) and a child (theta, delta_c)
## with the same theta the inner generator is
##   psi_p^{-1}(psi_c(t)) = t^(delta_p / delta_c),
## whose derivative is completely monotone when delta_p <= delta_c, and
## V_c given V_p is V_p^(delta_c / delta_p) S', S' positive stable of
## index delta_p / delta_c (as in Gumbel).  That is the nesting condition
## models take: a tree shares theta, and delta does not decrease from
## parent to child.  With different thetas the inner generator is
## h(t^(1/delta_c))^delta_p, h the base's inner generator, a power above 1
## of a Bernstein function, which need not be one; no sufficient condition
## is taken for it, and such children are refused.
##
## Kendall's tau, from tau = 1 + 4 int_0^1 phi / phi' with
## phi = phi_theta^delta: phi / phi' = (phi_theta / phi_theta') / delta, so
##   tau = 1 - (1 - tau_theta) / delta = (tau_theta + (delta - 1)) / delta,
## a sum of non-negative terms.  Tail dependence (the base's lower
## coefficient 2^(-a) from psi_theta regularly varying of index -a at
## infinity, its upper one 2 - 2^k from 1 - psi_theta regularly varying of
## index k at 0): the outer power divides both indices by delta, so
##   lower = lower_theta^(1/delta),  upper = 2 - (2 - upper_theta)^(1/delta);
## BB1: 2^(-1/(theta delta)) and 2 - 2^(1/delta) (Joe 1997, Sect. 5.2).
##
## Derivatives.  V is continuous (power basis).  With x = T^a, a = 1/delta,
## Faa di Bruno's formula gives
##   E[V^i e^{-VT}] = (-1)^i psi^(i)(T)
##     = sum_{m=1}^i E[V_theta^m e^{-V_theta x}] B_{i,m}(|x'|, |x''|, ..),
## every term non-negative (x' = a T^(a - 1) is completely monotone), and
## |x^(j)| = c_j(a) T^(a - j), so that B_{i,m} = T^(a m - i) B_{i,m}(c(a)).
## The base's power moments E[V_theta^m e^{-V_theta x}] are its root
## moments, or for a base whose V lies on the whole numbers (factorial
## basis) the sums sum_k S(m, k) E[(V_theta)_k e^{-V_theta x}], S the
## Stirling numbers of the second kind, non-negative too.
##
## References:
##   H. Joe (1997), Multivariate Models and Dependence Concepts, Chapman &
##     Hall, Sect. 5.2 (BB1, BB6) and 4.3 (mixtures of max-id copulas).
##   H. Joe (2014), Dependence Modeling with Copula Functions, Chapman &
##     Hall/CRC, Sect. 4.17 and 4.22.
##   M. Hofert (2011), Efficiently sampling nested Archimedean copulas,
##     Comput. Statist. Data Anal. 55, 57-70.
##   A. J. McNeil (2008), Sampling nested Archimedean copulas, J. Statist.
##     Comput. Simulation 78, 567-581.

## The largest theta and delta of a model: delta times the base's log
## psi^{-1}(u) and log V, each of order theta times logarithms of
## variates and of u, stays inside the double range.
op_model_upper <- 1e100

## theta and delta of one parameter vector, or the columns of a matrix of
## them (one vector per row).
op_theta <- function(par) if (is.matrix(par)) par[, 1L] else par[1L]
op_delta <- function(par) if (is.matrix(par)) par[, 2L] else par[2L]

## log E[V_theta^m e^{-V_theta x}], m = 0..D, of the base family (a
## function of lx = log x giving a length(lx) x (D + 1) matrix): its root
## moments, converted from the factorial to the power basis by
## V^m = sum_k S(m, k) (V)_k where its V lies on the whole numbers.
op_base_power_moments <- function(base, theta, D) {
  root <- dens_root(base, theta, D)
  if (base$basis == "power" || D < 2L)
    return(root)
  ## log S(m, k), m, k = 0..D, at [m + 1, k + 1]: the factorial
  ## coefficients of V^m (dens_own())
  lS <- matrix(-Inf, D + 1L, D + 1L)
  for (m in 0:D)
    lS[m + 1L, seq_len(m + 1L)] <- dens_own(m, "factorial")[, 1L]
  function(lx) {
    F <- root(lx)
    n <- length(lx)
    out <- F
    for (m in 2:D) {
      k <- seq_len(m)
      out[, m + 1L] <- dens_lse_rows(F[, k + 1L, drop = FALSE] +
                                       rep(lS[m + 1L, k + 1L], each = n))
    }
    out
  }
}

## The constructor: the outer-power family of the family object 'base',
## under the name 'name'.
nac_outer_power <- function(base, name) {
  b <- base$range
  theta_range <- list(lower = b$lower, lower_closed = b$lower_closed,
                      upper = b$upper, upper_closed = b$upper_closed,
                      model_upper = min(b$model_upper, op_model_upper))
  delta_range <- list(lower = 1, lower_closed = TRUE, upper = Inf,
                      upper_closed = FALSE, model_upper = op_model_upper)

  psi <- function(t, par) base$psi(t^(1 / par[2L]), par[1L])
  psi_lt <- function(lt, par) base$psi_lt(lt / par[2L], par[1L])
  psi1m_lt <- function(lt, par) base$psi1m_lt(lt / par[2L], par[1L])
  psi_log_lt <- function(lt, par) base$psi_log_lt(lt / par[2L], par[1L])
  psiInv_log <- function(u, par) par[2L] * base$psiInv_log(u, par[1L])
  psiInv1m_log <- function(w, par) par[2L] * base$psiInv1m_log(w, par[1L])

  ## log(delta phi_theta^(delta - 1) |phi_theta'|), phi_theta = psi_theta^{-1}
  psiInvD_log <- function(u, par) {
    r <- base$psiInvD_log(u, par[1L])
    delta <- par[2L]
    if (delta != 1)
      r <- r + log(delta) + (delta - 1) * base$psiInv_log(u, par[1L])
    r
  }
  psiInvD1m_log <- function(w, par) {
    r <- base$psiInvD1m_log(w, par[1L])
    delta <- par[2L]
    if (delta != 1)
      r <- r + log(delta) + (delta - 1) * base$psiInv1m_log(w, par[1L])
    r
  }

  ## t^(delta_p / delta_c) for a shared theta; otherwise
  ## h(t^(1/delta_c))^delta_p with the base's inner generator h
  inner_log <- function(lt, par_p, par_c) {
    if (par_p[1L] == par_c[1L])
      return((par_p[2L] / par_c[2L]) * lt)
    par_p[2L] * base$inner_log(lt / par_c[2L], par_p[1L], par_c[1L])
  }

  tau <- function(par) {
    delta <- op_delta(par)
    (base$tau(op_theta(par)) + (delta - 1)) / delta
  }
  tail_lower <- function(par) base$tail_lower(op_theta(par))^(1 / op_delta(par))
  ## 2 - (2 - l)^(1/delta) = l + (2 - l) (1 - (2 - l)^((1 - delta)/delta)),
  ## two non-negative terms
  tail_upper <- function(par) {
    l <- base$tail_upper(op_theta(par))
    delta <- op_delta(par)
    l - (2 - l) * expm1(log(2 - l) * (1 - delta) / delta)
  }

  ## V = V_theta^delta S: the base's n variates, then n stable ones (each
  ## from two uniforms, Kanter's exponential as -log(W))
  rV0 <- function(n, par) {
    V <- nac_rV0(base, n, par[1L])
    delta <- par[2L]
    if (delta == 1)
      return(nac_V(V$lv))
    nac_V(delta * V$lv + rstable_log(n, 1 / delta, (delta - 1) / delta,
                                     uniform_E = TRUE))
  }
  ## V_c = V_p^(1/alpha) S', alpha = delta_p / delta_c (a shared theta)
  rV01 <- function(Vp, par_p, par_c, approx) {
    alpha <- par_p[2L] / par_c[2L]
    Ialpha <- (par_c[2L] - par_p[2L]) / par_c[2L]
    nac_V(Vp$lv / alpha + rstable_log(length(Vp$lv), alpha, Ialpha,
                                      uniform_E = TRUE))
  }
  ## psi(E / V) = psi_theta(exp(lt)), lt = (log E - log V) / delta, for
  ## the exponentials E = -log W of the uniforms W of runif(n), by the
  ## base's compiled formulas where it has them
  ## (src/kernels/family-outer-power.cpp, the table that its field 'kernel'
  ## names), otherwise by its psi_lt and psi1m_lt in R
  kern <- base[["kernel"]]
  rU <- if (!is.null(kern)) {
    function(P, par, reflect)
      .Call(K_outer_power_rU$address, P$lv, as.double(par), reflect, kern)
  } else function(P, par, reflect) {
    lt <- (1 / par[2L]) * (log(-log(runif(length(P$lv)))) - P$lv)
    if (reflect) base$psi1m_lt(lt, par[1L]) else base$psi_lt(lt, par[1L])
  }

  ## see the head of the file: the moments of V from the base's by Faa di
  ## Bruno's formula with the inner power T^(1/delta)
  root_log <- function(par, D) {
    delta <- par[2L]
    M <- op_base_power_moments(base, par[1L], D)
    if (delta == 1)
      return(function(lt) M(lt))
    a <- 1 / delta
    lB <- dens_bell_log(dens_power_lc(a, (delta - 1) / delta, D))
    function(lt) {
      n <- length(lt)
      Mx <- M(lt / delta)
      out <- matrix(Mx[, 1L], n, D + 1L)
      for (i in seq_len(D)) {
        m <- seq_len(i)
        terms <- Mx[, m + 1L, drop = FALSE] + outer(a * lt, m) +
          rep(lB[i + 1L, m + 1L], each = n)
        out[, i + 1L] <- dens_lse_rows(terms) - i * lt
      }
      out
    }
  }
  ## g(T) = T^alpha, alpha = delta_p / delta_c: x_j = c_j(alpha) T^(alpha - j)
  ## (models nest only with a shared theta)
  inner_bell <- function(par_p, par_c, D) {
    if (par_p[1L] != par_c[1L])
      stop("the inner law of an outer-power family takes a shared theta")
    alpha <- par_p[2L] / par_c[2L]
    list(lc = dens_power_lc(alpha, (par_c[2L] - par_p[2L]) / par_c[2L], D),
         aw = function(lt) list(la = -lt, lw = alpha * lt))
  }

  nest_fail <- function(par_p, par_c) {
    if (par_c[1L] != par_p[1L] || par_c[2L] < par_p[2L])
      list(need = sprintf("the parent's theta %s and delta >= the parent's delta %s",
                          format(par_p[1L]), format(par_p[2L])),
           has = sprintf("theta %s, delta %s", format(par_c[1L]),
                         format(par_c[2L])))
  }

  ## the largest tau of the base's models, the top of theta's scale in fits
  base_top <- if (b$model_upper < b$upper)
    min(base$tau_max, base$tau(theta_range$model_upper)) else base$tau_max
  coef_layout <- function(parent)
    op_coef_layout(parent, base, theta_range, delta_range, base_top)
  tau_fit <- function(tau, parent, share = 0.5)
    op_tau_fit(tau, base, theta_range, delta_range, share)

  nac_family(
    name = name,
    range = theta_range,
    ranges = list(theta = theta_range, delta = delta_range),
    par_names = c("theta", "delta"),
    base = base,
    indep = c(base$indep, 1),
    tau_max = 1, tau_max_text = "1",
    psi = psi,
    psi_lt = psi_lt,
    psi1m_lt = psi1m_lt,
    psiInv_log = psiInv_log,
    inner_log = inner_log,
    tau = tau,
    iTau = NULL,
    tail_lower = tail_lower,
    tail_upper = tail_upper,
    rV0 = rV0,
    rV01 = rV01,
    Uprep = function(V) V,
    rU = rU,
    basis = "power",
    psiInvD_log = psiInvD_log,
    psiInv1m_log = psiInv1m_log,
    psiInvD1m_log = psiInvD1m_log,
    psi_log_lt = psi_log_lt,
    root_log = root_log,
    inner_bell = inner_bell,
    nest_fail = nest_fail,
    coef_layout = coef_layout,
    tau_fit = tau_fit,
    ## the base's lower end of tau, 1e-4 below the largest tau, 1
    fit_tau_range = function() c(base$fit_tau_range()[1L], 1 - 1e-4))
}

## ---------------------------------------------------------------------
## Fitting.

## The moment fit from the nodes' Kendall's taus (preorder, a child's tau
## at least its parent's): theta is shared, so it is taken from the root,
## whose tau splits on the scale of log(1 - tau) between the base and the
## outer power, the share 'share' in [0, 1] to the base,
##   1 - tau_theta = (1 - tau_root)^share,  1 / delta_root = (1 - tau_root)^(1 - share),
## with tau_theta kept in the base's range of fitted taus; every node's
## delta then gives its own tau, delta = (1 - tau_theta) / (1 - tau),
## which does not decrease from parent to child.  The documented fit on
## Kendall's tau splits evenly (share 1/2: 1 - tau_theta = 1 / delta_root
## = sqrt(1 - tau_root)); maximum likelihood starts from the share that
## the likelihood prefers (fit.R).  The list of the nodes' parameter
## vectors.
op_tau_fit <- function(tau, base, theta_range, delta_range, share = 0.5) {
  rng <- base$fit_tau_range()
  t0 <- min(tau)
  tb <- if (share == 0.5) t0 / (1 + sqrt(1 - t0))     # 1 - sqrt(1 - t0)
        else -expm1(share * log1p(-t0))
  tb <- min(max(tb, rng[1L]), rng[2L])
  theta <- min(max(base$iTau(tb), theta_range$lower), theta_range$model_upper)
  delta <- pmin(pmax((1 - tb) / (1 - tau), 1), delta_range$model_upper)
  lapply(delta, function(d) c(theta, d))
}

## The free parameters of a tree of the outer-power family for maximum
## likelihood (see nac_coef_layout() in ml.R): the shared theta, then one
## delta per node in preorder.  theta on the scale of the base's Kendall's
## tau, tau_theta = top plogis(eta_1); delta on the scale of Gumbel's tau,
## 1 - 1/delta, as the one-parameter families' nodes are on theirs:
##   1/delta_root = 1 - plogis(eta),
##   1/delta_child = (1/delta_parent) (1 - plogis(eta)),
## that is delta_child = delta_parent (1 + e^eta), which keeps the nesting
## order for every eta.
op_coef_layout <- function(parent, base, theta_range, delta_range, top) {
  K <- length(parent)
  pc <- c(0L, ifelse(parent > 0L, parent + 1L, 0L))
  lo <- c(theta_range$lower, rep(1, K))
  up <- c(theta_range$model_upper, rep(delta_range$model_upper, K))
  coef <- function(eta) {
    eta <- pmin(pmax(eta, -nac_ml_eta_max), nac_ml_eta_max)
    theta <- min(max(base$iTau(top * plogis(eta[1L])), lo[1L]), up[1L])
    delta <- numeric(K)
    for (k in seq_len(K)) {
      dp <- if (parent[k]) delta[parent[k]] else 1
      delta[k] <- min(dp * (1 + exp(eta[k + 1L])), up[k + 1L])
    }
    c(theta, delta)
  }
  eta <- function(cf) {
    frac_t <- base$tau(cf[1L]) / top
    delta <- cf[-1L]
    dp <- ifelse(parent > 0L, delta[pmax(parent, 1L)], 1)
    frac <- c(frac_t, 1 - dp / delta)
    qlogis(pmin(pmax(frac, nac_ml_start_min), 1 - nac_ml_start_min))
  }
  list(names = c("theta", paste0("delta[", seq_len(K), "]")),
       map = cbind(1L, 1L + seq_len(K)), parent = pc, lower = lo, upper = up,
       coef = coef, eta = eta)
}

## ---------------------------------------------------------------------
## The registered outer-power families.

nac_family_bb1 <- nac_outer_power(nac_family_clayton, "BB1")
nac_family_bb6 <- nac_outer_power(nac_family_joe, "BB6")
nac_family_frank_gumbel <- nac_outer_power(nac_family_frank, "Frank-Gumbel")
nac_family_amh_gumbel <- nac_outer_power(nac_family_amh, "AMH-Gumbel")
