/*
 *  The Joe family's compiled formulas.
 *
 *  Generator psi(t) = 1 - (1 - e^-t)^(1/theta), theta >= 1, the
 *  Laplace-Stieltjes transform of the Sibuya law with alpha = 1/theta.  In
 *  the Marshall-Olkin construction a variable of a node with variate V is
 *  U = psi(E / V) for a standard exponential E:
 *
 *      U = -expm1(log(1 - e^-t) / theta),  t = E / V,
 *      1 - U = exp(log(1 - e^-t) / theta)  (reflected),
 *
 *  with log(1 - e^-t) in Maechler's two forms.  Where V is above e^600, so
 *  that 1 / V could underflow, and for reflected variables, t is carried
 *  as log t = log E - log V, for which log(1 - e^-t) is log t - t / 2 when
 *  t underflows.
 *
 *  H. Joe (1993), Parametric families of multivariate distributions with
 *    given margins, J. Multivariate Anal. 46, 262-282.
 *  M. Maechler (2012), Accurately computing log(1 - exp(-|a|)), vignette
 *    of the R package Rmpfr.
 */
#include "draw-u.h"
#include "logscale.h"
#include <cmath>

/* U (or 1 - U) for one variable of a node with 1 / V = x, log V = lv */
extern "C" SEXP k_joe_rU(SEXP x, SEXP lv, SEXP theta, SEXP reflected)
{
    int refl = ks_U_args(x, lv, theta, reflected, "joe_rU");
    const double th = REAL(theta)[0], *iv = REAL(x), *l = REAL(lv);
    if (refl)
	return ks_draw_U(lv, [=](double E, R_xlen_t i) {
	    return exp(ks_log1mexp_lt(log(E) - l[i]) / th);
	});
    return ks_draw_U(lv, [=](double E, R_xlen_t i) {
	if (l[i] > 600.)
	    return -expm1(ks_log1mexp_lt(log(E) - l[i]) / th);
	return -expm1(ks_log1mexp(E * iv[i]) / th);
    });
}
