/*
 *  The Frank family's compiled formulas.
 *
 *  Generator psi(t) = -log(1 - (1 - e^-theta) e^-t) / theta, theta > 0,
 *  the Laplace-Stieltjes transform of the logarithmic law with
 *  p = 1 - e^-theta.  In the Marshall-Olkin construction a variable of a
 *  node with variate V (a whole number) is U = psi(t), t = E / V, for a
 *  standard exponential E.  Where (1 - e^-theta) e^-t is near 1 (t at
 *  most log 2, theta above log 2) the logarithm is taken of the sum of
 *  the positive -expm1(-t) and e^-(theta + t), which keeps its value
 *  where 1 - e^-theta rounds to 1; elsewhere log1p() of the small product
 *  expm1(-theta) e^-t keeps the relative accuracy.  A reflected variable
 *  is
 *
 *      1 - U = log1p((e^theta - 1)(1 - e^-t)) / theta,
 *
 *  the product carried in logarithms from log t = log E - log V.  Below
 *  theta = 2^-53, psi(t) = e^-t (1 - (theta/2)(1 - e^-t) + O(theta^2)) and
 *  1 - psi(t) = (1 - e^-t)(1 + (theta/2) e^-t + O(theta^2)) are e^-t and
 *  -expm1(-t) to double precision (where theta falls below the normal
 *  range the forms above would lose it).
 *
 *  M. J. Frank (1979), On the simultaneous associativity of F(x, y) and
 *    x + y - F(x, y), Aequationes Math. 19, 194-226.
 *  A. W. Marshall and I. Olkin (1988), Families of multivariate
 *    distributions, J. Amer. Statist. Assoc. 83, 834-841.
 */
#include "draw-u.h"
#include "logscale.h"
#include <cmath>

/* U (or 1 - U) for one variable of a node with V = x, log V = lv */
extern "C" SEXP k_frank_rU(SEXP x, SEXP lv, SEXP theta, SEXP reflected)
{
    int refl = ks_U_args(x, lv, theta, reflected, "frank_rU");
    const double th = REAL(theta)[0], *v = REAL(x), *l = REAL(lv);
    if (th < 1.1102230246251565e-16) {
	if (refl)
	    return ks_draw_U(lv, [=](double E, R_xlen_t i) {
		return -expm1(-(E / v[i]));
	    });
	return ks_draw_U(lv, [=](double E, R_xlen_t i) {
	    return exp(-(E / v[i]));
	});
    }
    if (refl) {
	const double lem1 = ks_logexpm1(th), lth = log(th);
	return ks_draw_U(lv, [=](double E, R_xlen_t i) {
	    return exp(ks_loglog1pexp(lem1 + ks_log1mexp_lt(log(E) - l[i]))
		       - lth);
	});
    }
    if (th > M_LN2) {
	const double em1 = expm1(-th);
	return ks_draw_U(lv, [=](double E, R_xlen_t i) {
	    double t = E / v[i];
	    double L = t <= M_LN2 ? log(-expm1(-t) + exp(-(th + t)))
		: log1p(em1 * exp(-t));
	    return -L / th;
	});
    }
    const double em1 = expm1(-th);
    return ks_draw_U(lv, [=](double E, R_xlen_t i) {
	return -log1p(em1 * exp(-(E / v[i]))) / th;
    });
}
