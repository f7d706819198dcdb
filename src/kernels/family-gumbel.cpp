/*
 *  The Gumbel family's compiled formulas.
 *
 *  Generator psi(t) = exp(-t^(1/theta)), theta >= 1, the Laplace-Stieltjes
 *  transform of the positive stable law of index 1/theta.  In the
 *  Marshall-Olkin construction a variable of a node with variate V is
 *  U = psi(E / V) for a standard exponential E; strong dependence puts V
 *  far outside the double range, so the generator is evaluated from
 *  log(E / V) = log E - log V:
 *
 *      U = exp(-exp((log E - log V) / theta)),
 *      1 - U = -expm1(-exp((log E - log V) / theta))   (reflected).
 *
 *  E. J. Gumbel (1960), Distributions des valeurs extremes en plusieurs
 *    dimensions, Publ. Inst. Statist. Univ. Paris 9, 171-173.
 *  A. W. Marshall and I. Olkin (1988), Families of multivariate
 *    distributions, J. Amer. Statist. Assoc. 83, 834-841.
 */
#include "draw-u.h"
#include <cmath>

/* U (or 1 - U) for one variable of a node with log V = lv; x is lv too */
extern "C" SEXP k_gumbel_rU(SEXP x, SEXP lv, SEXP theta, SEXP reflected)
{
    int refl = ks_U_args(x, lv, theta, reflected, "gumbel_rU");
    const double th = REAL(theta)[0], *l = REAL(lv);
    if (refl)
	return ks_draw_U(lv, [=](double E, R_xlen_t i) {
	    return -expm1(-exp((log(E) - l[i]) / th));
	});
    return ks_draw_U(lv, [=](double E, R_xlen_t i) {
	return exp(-exp((log(E) - l[i]) / th));
    });
}
