/*
 *  The outer-power families in the sampling path (R/family-outer-power.R):
 *  for a base generator psi_theta and delta >= 1 the generator
 *  psi(t) = psi_theta(t^(1/delta)), the Laplace-Stieltjes transform of
 *  V = V_theta^delta S, S positive stable of index 1/delta.  In the
 *  Marshall-Olkin construction a variable of a node with variate V is
 *
 *      U = psi(E / V) = psi_theta(E^(1/delta) V^(-1/delta))
 *
 *  for a standard exponential E = -log W, W uniform (one unif_rand()
 *  each, in index order: the draws of runif(n); the logarithm of E that
 *  the power takes then costs one log more, where R's exponential
 *  exp_rand() costs more than one), formed on the log scale of the base's
 *  argument, lt = (log E - log V) / delta, by the base family's own
 *  formulas (psi_lt, and psi1m_lt for 1 - U of a reflected variable),
 *  which keep their relative accuracy over the whole range of lt; V may
 *  lie anywhere in the double range of its logarithm.  The base's
 *  formulas are found by the name of its table (its family object's
 *  field 'kernel'), so that every base with compiled formulas has its
 *  outer power here without code of its own.
 *
 *  H. Joe (1997), Multivariate Models and Dependence Concepts, Chapman &
 *    Hall, Sect. 4.3 and 5.2.
 *  A. W. Marshall and I. Olkin (1988), Families of multivariate
 *    distributions, J. Amer. Statist. Assoc. 83, 834-841.
 */
#include "nacfamily.h"
#include "kernels.h"
#include <Rmath.h>
#include <cmath>

/* U (or 1 - U) for one variable of a node with log V = lv, parameters
   par = c(theta, delta), the base's formulas named by 'kernel' */
extern "C" SEXP k_outer_power_rU(SEXP lv, SEXP par, SEXP reflected,
				 SEXP kernel)
{
    if (!Rf_isReal(lv))
	Rf_error("outer_power_rU(): 'lv' must be a double vector");
    if (!Rf_isReal(par) || XLENGTH(par) != 2 || !(REAL(par)[1] >= 1.))
	Rf_error("outer_power_rU(): 'par' must be c(theta, delta), delta >= 1");
    if (!Rf_isLogical(reflected) || XLENGTH(reflected) != 1 ||
	LOGICAL(reflected)[0] == NA_LOGICAL)
	Rf_error("outer_power_rU(): 'reflected' must be TRUE or FALSE");
    if (!Rf_isString(kernel) || XLENGTH(kernel) != 1 ||
	STRING_ELT(kernel, 0) == NA_STRING)
	Rf_error("outer_power_rU(): 'kernel' must name a family's formulas");
    const nac_kfamily *fam = nac_kfamily_get(CHAR(STRING_ELT(kernel, 0)));
    if (!fam)
	Rf_error("outer_power_rU(): no family's formulas are named '%s'",
		 CHAR(STRING_ELT(kernel, 0)));
    const int refl = LOGICAL(reflected)[0];
    const double th = REAL(par)[0], a = 1. / REAL(par)[1], *l = REAL(lv);
    double (*psi)(double, double) = refl ? fam->psi1m_lt : fam->psi_lt;
    R_xlen_t n = XLENGTH(lv);
    SEXP out = PROTECT(Rf_allocVector(REALSXP, n));
    double *u = REAL(out);
    GetRNGstate();
    for (R_xlen_t i = 0; i < n; i++) {
	double w;
	do
	    w = unif_rand();
	while (w <= 0. || w >= 1.);
	u[i] = psi(a * (std::log(-std::log(w)) - l[i]), th);
    }
    PutRNGstate();
    UNPROTECT(1);
    return out;
}
