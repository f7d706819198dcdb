## TEMPORARY: stand-ins for theta2tau() and tau2theta() of R/tau.R, which
## lands from another branch.  Delete this file when R/tau.R is merged;
## nothing else refers to it by name.
##
## Kendall's tau of the one-level families: closed forms for AMH, Clayton
## and Gumbel, the Debye integral for Frank, the series of Joe; the inverse
## by uniroot() where there is no closed form.  Both are vectorised over
## their numeric argument and give NaN outside the family's range.

theta2tau <- function(family, theta) {
  family <- nac_family(family)
  vapply(as.double(theta), function(th) standin_tau(family, th), 0)
}

tau2theta <- function(family, tau) {
  family <- nac_family(family)
  vapply(as.double(tau), function(t) standin_theta(family, t), 0)
}

standin_tau <- function(family, th) {
  r <- nac_theta_range[[family]]
  if (is.na(th) || th < r$lower || th >= r$upper ||
      (!r$lower_closed && th == r$lower))
    return(NaN)
  switch(family,
         AMH = if (th < 1e-6) 2 * th / 9 else
           1 - 2 * (th + (1 - th)^2 * log1p(-th)) / (3 * th^2),
         Clayton = th / (th + 2),
         Frank = if (th < 1e-2) th / 9 - th^3 / 900 + th^5 / 52920 else {
           ## 1 - 4 / theta (1 - D1(theta)), D1 the Debye function, with
           ## theta (1 - D1(theta)) = int_0^theta (1 - t / (e^t - 1)) dt
           ## and the integrand 1 to double precision beyond t = 60
           I <- stats::integrate(function(t) 1 - t / expm1(t), 0, min(th, 60),
                                 rel.tol = 1e-12)$value + max(th - 60, 0)
           1 - 4 * I / th^2
         },
         Gumbel = 1 - 1 / th,
         Joe = {
           ## 1 - 4 sum_k 1 / (k (theta k + 2) (theta (k - 1) + 2)), with
           ## the tail beyond K by its integral 1 / (2 theta^2 K^2)
           k <- seq_len(1e5)
           1 - 4 * (sum(1 / (k * (th * k + 2) * (th * (k - 1) + 2))) +
                      1 / (2 * th^2 * 1e10))
         })
}

standin_theta <- function(family, t) {
  hi <- if (family == "AMH") 1 / 3 else 1
  if (is.na(t) || t < 0 || t >= hi)
    return(NaN)
  if (t == 0)
    return(switch(family, AMH = 0, Clayton = 0, Frank = 0, Gumbel = 1, Joe = 1))
  switch(family,
         Clayton = 2 * t / (1 - t),
         Gumbel = 1 / (1 - t),
         AMH = standin_root(function(th) standin_tau("AMH", th) - t,
                            0, 1 - 1e-15),
         Frank = exp(standin_root(function(l) standin_tau("Frank", exp(l)) - t,
                                  -30, 30)),
         Joe = 1 + exp(standin_root(function(l) standin_tau("Joe", 1 + exp(l)) - t,
                                    -40, 30)))
}

## The root of the increasing function f in [lo, hi], or the end where f
## has the sign it has at the root already.
standin_root <- function(f, lo, hi) {
  if (f(lo) >= 0) return(lo)
  if (f(hi) <= 0) return(hi)
  stats::uniroot(f, c(lo, hi), tol = 1e-13)$root
}
