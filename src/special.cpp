/*
 *  Special functions for the stable-law samplers.
 *
 *  sinc_KV(x) = sin(x)/x, by its Taylor series near 0 so that it is
 *  exact at 0 and free of cancellation for small |x|.
 *
 *  A_(x, alpha) is Zolotarev's function in the form that Kanter's
 *  representation of the positive stable law uses,
 *
 *      A(x) = [(1-a) sinc((1-a)x)]^(1-a) [a sinc(a x)]^a / sinc(x)
 *           = sin((1-a)x)^(1-a) sin(a x)^a / sin(x),   0 < x < pi,
 *
 *  which is Zolotarev's function raised to the power 1 - alpha and is
 *  finite and smooth at x = 0.  BdB0(x, alpha) = B(x)/B(0) with
 *  B(x) = sin(x) / (sin(a x)^a sin((1-a)x)^(1-a)), the ratio that
 *  Devroye's double rejection method for tilted stable laws needs.
 *
 *  polyn_eval() evaluates a polynomial by Horner's scheme.
 *
 *  References:
 *    V. M. Zolotarev (1966), On the representation of stable laws by
 *      integrals, Selected Transl. Math. Statist. Probab. 6, 84-88.
 *    M. Kanter (1975), Stable densities under change of scale and total
 *      variation inequalities, Ann. Probab. 3, 697-707.
 *    L. Devroye (2009), Random variate generation for exponentially and
 *      polynomially tilted stable distributions, ACM TOMACS 19(4).
 */
#include "velmora.h"
#include <cmath>

/* The series, inlined into every caller in this file: calls to the
   exported sinc_KV() go through the symbol table and are not inlined. */
static inline double sinc_series(double x)
{
    double ax = fabs(x);
    if (!(ax < 0.006))
	return sin(x) / x;
    if (x == 0.)
	return 1.;
    double t = x * x;
    if (ax < 0.0002)
	return 1. - t / 6.;
    return 1. - (t / 6.) * (1. - t / 20.);
}

double sinc_KV(double x)
{
    return sinc_series(x);
}

double A_(double x, double alpha)
{
    double b = 1. - alpha;
    double f1 = pow(sinc_series(b * x) * b, b);
    double f2 = pow(sinc_series(alpha * x) * alpha, alpha);
    return (f1 * f2) / sinc_series(x);
}

double BdB0(double x, double alpha)
{
    double b = 1. - alpha;
    double g1 = pow(sinc_series(alpha * x), alpha);
    double g2 = pow(sinc_series(b * x), b);
    return sinc_series(x) / (g1 * g2);
}

SEXP sinc_c(SEXP x)
{
    SEXP xr = Rf_protect(Rf_coerceVector(x, REALSXP));
    int n = LENGTH(xr);
    SEXP r = Rf_allocVector(REALSXP, n);
    const double *px = REAL(xr);
    double *pr = REAL(r);
    for (int i = 0; i < n; i++)
	pr[i] = sinc_series(px[i]);
    Rf_unprotect(1);
    return r;
}

/* A_() with 1 - alpha supplied by the caller as I_alpha */
SEXP A__c(SEXP x, SEXP alpha, SEXP I_alpha)
{
    SEXP xr = Rf_protect(Rf_coerceVector(x, REALSXP));
    int n = LENGTH(xr);
    double a = Rf_asReal(alpha);
    double c = Rf_asReal(I_alpha);
    if (fabs((a + c) - 1.) > 1e-12)
	Rf_error("'I_alpha' must be == 1 - alpha more accurately");
    SEXP r = Rf_allocVector(REALSXP, n);
    const double *px = REAL(xr);
    double *pr = REAL(r);
    for (int i = 0; i < n; i++) {
	double y = px[i];
	double f1 = pow(sinc_series(y * c) * c, c);
	double f2 = pow(sinc_series(y * a) * a, a);
	pr[i] = (f1 * f2) / sinc_series(y);
    }
    Rf_unprotect(1);
    return r;
}

/* c[0] + c[1] y + ... + c[m-1] y^(m-1) at every y of x; the result is a
   copy of the converted x, so x itself is never written. */
SEXP polyn_eval(SEXP coef, SEXP x)
{
    int n = Rf_length(x), m = Rf_length(coef);
    if (Rf_isNull(x))
	return Rf_allocVector(REALSXP, 0);
    if (!Rf_isNull(coef))
	coef = Rf_coerceVector(coef, REALSXP);
    Rf_protect(coef);
    SEXP xr = Rf_protect(Rf_coerceVector(x, REALSXP));
    SEXP r = Rf_protect(Rf_duplicate(xr));
    /* the lengths were taken before conversion; never index past what
       the conversions actually returned */
    if (n > LENGTH(r))
	n = LENGTH(r);
    if (m > 0 && m > LENGTH(coef))
	m = LENGTH(coef);
    const double *px = REAL(xr);
    double *pr = REAL(r);
    if (m == 0) {
	for (int i = 0; i < n; i++)
	    pr[i] = 0.;
    } else {
	const double *c = REAL(coef);
	for (int i = 0; i < n; i++) {
	    double y = px[i], s = c[m - 1];
	    for (int j = m - 2; j >= 0; j--)
		s = s * y + c[j];
	    pr[i] = s;
	}
    }
    Rf_unprotect(3);
    return r;
}
