/*
 *  The Ali-Mikhail-Haq family's compiled formulas.
 *
 *  Generator psi(t) = (1 - theta) / (e^t - theta), 0 <= theta < 1, the
 *  Laplace-Stieltjes transform of the geometric law on {1, 2, ...} with
 *  success probability 1 - theta.  In the Marshall-Olkin construction a
 *  variable of a node with variate V (a whole number) is U = psi(E / V)
 *  for a standard exponential E:
 *
 *      U = (1 - theta) / (expm1(E / V) + (1 - theta)),
 *      1 - U = m / (m + (1 - theta)),  m = e^t - 1 formed from
 *              log t = log E - log V  (reflected),
 *
 *  both free of cancellation.
 *
 *  M. M. Ali, N. N. Mikhail and M. S. Haq (1978), A class of bivariate
 *    distributions including the bivariate logistic, J. Multivariate
 *    Anal. 8, 405-412.
 *  A. W. Marshall and I. Olkin (1988), Families of multivariate
 *    distributions, J. Amer. Statist. Assoc. 83, 834-841.
 */
#include "draw-u.h"
#include "logscale.h"
#include <cmath>

/* U (or 1 - U) for one variable of a node with V = x, log V = lv */
extern "C" SEXP k_amh_rU(SEXP x, SEXP lv, SEXP theta, SEXP reflected)
{
    int refl = ks_U_args(x, lv, theta, reflected, "amh_rU");
    const double q = 1. - REAL(theta)[0], *v = REAL(x), *l = REAL(lv);
    if (refl)
	return ks_draw_U(lv, [=](double E, R_xlen_t i) {
	    double m = exp(ks_logexpm1_lt(log(E) - l[i]));
	    return m / (m + q);
	});
    return ks_draw_U(lv, [=](double E, R_xlen_t i) {
	return q / (expm1(E / v[i]) + q);
    });
}
