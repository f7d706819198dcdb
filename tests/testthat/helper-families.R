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
