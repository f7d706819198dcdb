# The registered families, which the family-wide tests run over: a family
# added to the registry is tested by them without further tables.
families <- velmora:::nac_family_names()
family_object <- function(f) velmora:::nac_family_get(f)

# Kendall's taus scaled into a family's range of tau: for a family whose
# tau stays below tau_max < 1 the profile is scaled by tau_max (and kept
# below it), so that one profile serves every family.
family_taus <- function(f, taus) {
  tm <- family_object(f)$tau_max
  if (tm == 1) taus else pmin(taus * tm, tm * (1 - 1e-9))
}

# Parameters across a family's range: independence or near it, moderate and
# strong dependence (tau up to 0.98 of tau_max), and model_upper where it
# is finite.
family_thetas <- function(f) {
  fam <- family_object(f)
  th <- tau2theta(f, family_taus(f, c(1e-6, 0.2, 0.5, 0.8, 0.98)))
  top <- fam$range$model_upper
  if (isTRUE(velmora:::nac_theta_ok(fam, top)) && fam$tau(top) < fam$tau_max)
    th <- c(th, top)
  th[th > fam$range$lower | fam$range$lower_closed]
}
