# The registered families, which the family-wide tests run over: a family
# added to the registry is tested by them without further tables.
families <- velmora:::nac_family_names()
family_object <- function(f) velmora:::nac_family_get(f)

# The families whose nodes have one parameter, and the outer-power families
# (theta and delta per node) with the name of their base family.
family_npar <- function(f) length(family_object(f)$par_names)
families1 <- families[vapply(families, family_npar, 0L) == 1L]
outer_base <- function(f) family_object(f)$base$name

# Kendall's taus scaled into a family's range of tau: for a family whose
# tau stays below tau_max < 1 the profile is scaled by tau_max (and kept
# below it), so that one profile serves every family.
family_taus <- function(f, taus) {
  tm <- family_object(f)$tau_max
  if (tm == 1) taus else pmin(taus * tm, tm * (1 - 1e-9))
}

# The parameters of the nodes of a tree, from their Kendall's taus (a
# child's at least its parent's), as nacModel() takes them, indexed by
# [[k]]: theta for a one-parameter family (a tau of 0 gives 1e-4 where the
# range is open at 0); for an outer-power family as outer_pars()
# (helper-density-reference.R) gives them.
family_par <- function(f, taus) {
  fam <- family_object(f)
  if (family_npar(f) == 1L) {
    th <- tau2theta(f, taus)
    if (!fam$range$lower_closed) th[th == fam$range$lower] <- 1e-4
    return(th)
  }
  b <- outer_base(f)
  outer_pars(b, taus, function(t) family_par(b, t))
}

# Parameters across a family's range: independence or near it, moderate and
# strong dependence (tau up to 0.98 of tau_max), and model_upper where it
# is finite; for an outer-power family the base's, each with a delta from 1
# up to 20, both rising (as a list of c(theta, delta), indexed by [[k]]).
family_thetas <- function(f) {
  fam <- family_object(f)
  if (family_npar(f) > 1L) {
    th <- family_thetas(outer_base(f))
    return(Map(c, th, c(1, 1.1, 1.5, 2.5, 5, 20)[seq_along(th)]))
  }
  th <- tau2theta(f, family_taus(f, c(1e-6, 0.2, 0.5, 0.8, 0.98)))
  top <- fam$range$model_upper
  if (isTRUE(velmora:::nac_theta_ok(fam, top)) && fam$tau(top) < fam$tau_max)
    th <- c(th, top)
  th[th > fam$range$lower | fam$range$lower_closed]
}
