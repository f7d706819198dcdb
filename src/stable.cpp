/*
 *  Positive stable and exponentially tilted positive stable variates.
 *
 *  rstable0(alpha) draws S > 0 with E[exp(-t S)] = exp(-t^alpha) by
 *  Kanter's representation
 *
 *      S = ( A(pi U) / E^(1-alpha) )^(1/alpha),
 *
 *  U uniform on (0,1), E standard exponential, A Zolotarev's function in
 *  the form of A_() (special.cpp).
 *
 *  The exponentially tilted law with parameters V0, h and alpha has
 *  Laplace transform exp(-V0 ((h + t)^alpha - h^alpha)).  Two samplers:
 *
 *   "SR"  sum of rejections: the sum of m = max(1, round(V0 h^alpha))
 *         stable variates of scale (V0/m)^(1/alpha), each accepted with
 *         probability exp(-h x).  Its cost grows with V0 h^alpha.
 *   "DR"  Devroye's double rejection method, whose expected cost is
 *         bounded uniformly in V0 h^alpha.
 *
 *  References:
 *    M. Kanter (1975), Stable densities under change of scale and total
 *      variation inequalities, Ann. Probab. 3, 697-707.
 *    J. M. Chambers, C. L. Mallows, B. W. Stuck (1976), A method for
 *      simulating stable random variables, JASA 71, 340-344.
 *    L. Devroye (2009), Random variate generation for exponentially and
 *      polynomially tilted stable distributions, ACM TOMACS 19(4).
 *    M. Hofert (2011), Efficiently sampling nested Archimedean copulas,
 *      Comput. Statist. Data Anal. 55, 57-70.
 */
#include "velmora.h"
#include <R_ext/Utils.h>
#include <cmath>
#include <cfloat>
#include <cstring>

#ifdef ENABLE_NLS
#include <libintl.h>
#define _(String) dgettext("Quorin", String)
#else
#define _(String) (String)
#endif

/* ---------------------------------------------------------------- */
/* positive stable                                                   */

double rstable0(double alpha)
{
    if (alpha == 1.)
	return 1.;
    double U = unif_rand();
    double E = exp_rand();
    while (E == 0.)
	E = exp_rand();
    double a = A_(3.141592653589793 * U, alpha);
    double b = pow(E, 1. - alpha);
    return pow(a / b, 1. / alpha);
}

/* the normalising factor cos(pi alpha / 2)^(-1/alpha) */
static double rstable_factor(double alpha)
{
    return pow(cos(1.5707963267948966 * alpha), -1. / alpha);
}

double rstable(double alpha)
{
    if (alpha == 1.)
	return R_PosInf;
    double f = rstable_factor(alpha);
    return rstable0(alpha) * f;
}

void rstable_vec(double *out, int n, double alpha)
{
    if (n <= 0)
	return;
    double f = rstable_factor(alpha);
    GetRNGstate();
    for (int i = 0; i < n; i++)
	out[i] = rstable0(alpha) * f;
    PutRNGstate();
}

SEXP rstable_c(SEXP n, SEXP alpha)
{
    int nn = Rf_asInteger(n);
    SEXP r = Rf_protect(Rf_allocVector(REALSXP, nn));
    double a = Rf_asReal(alpha);
    rstable_vec(REAL(r), nn, a);
    Rf_unprotect(1);
    return r;
}

/* ---------------------------------------------------------------- */
/* exponentially tilted stable: sum of rejections                    */

static void copy_V0(double *out, const double *V0, int n)
{
    if (n > 0)
	memcpy(out, V0, (size_t) n * sizeof(double));
}

void retstable_SR(double *out, const double *V0, double h, double alpha,
		  int n)
{
    if (alpha == 1.) {
	copy_V0(out, V0, n);
	return;
    }
    double ha = pow(h, alpha), ia = 1. / alpha;
    /* the summand count is an int: refuse, before anything is drawn, an
       element for which it would not fit (a NaN product gives m = 1) */
    for (int i = 0; i < n; i++) {
	double k = round(ha * V0[i]);
	if (k >= 2147483648.0 || k < -2147483648.0)
	    Rf_error("retstable_SR(): V0 * h^alpha = %.15g is too large for "
		     "method \"SR\"; use method \"DR\"", ha * V0[i]);
    }
    GetRNGstate();
    unsigned int iter = 0;
    for (int i = 0; i < n; i++) {
	int m = Rf_imax2(1, dbl_to_int(round(ha * V0[i])));
	double c = pow(V0[i] / (double) m, ia);
	out[i] = 0.;
	for (int j = 0; j < m; j++) {
	    double x;
	    for (;;) {
		if ((++iter & VELMORA_INTERRUPT_MASK) == 0)
		    R_CheckUserInterrupt();
		double S = rstable0(alpha);
		double U = unif_rand();
		x = S * c;
		if (!(U > exp(-h * x)))
		    break;
	    }
	    out[i] = out[i] + x;
	}
    }
    PutRNGstate();
}

/* ---------------------------------------------------------------- */
/* exponentially tilted stable: double rejection                     */

/* Refuse arguments for which no trial could ever be accepted, before the
   generator state is loaded. */
static void retstable_DR_check(const double *V0, double h, double ha,
			       double alpha, int n)
{
    if (!(alpha > 0. && alpha <= 1.))
	Rf_error("retstable_DR(): 'alpha' must be in (0, 1]");
    if (!(1. / alpha < R_PosInf))
	Rf_error("retstable_DR(): 'alpha' = %g is too small: 1/alpha must "
		 "be finite", alpha);
    if (!(h >= 0. && h < R_PosInf))
	Rf_error("retstable_DR(): 'h' must be finite and >= 0");
    for (int i = 0; i < n; i++) {
	if (V0[i] < 0. || V0[i] == R_PosInf)
	    Rf_error("retstable_DR(): 'V0' must be finite and >= 0 "
		     "(element %d is %g)", i + 1, V0[i]);
	/* with an infinite V0 h^alpha every trial's weights are NaN */
	if (ha * V0[i] == R_PosInf)
	    Rf_error("retstable_DR(): V0 * h^alpha must be finite "
		     "(element %d: V0 = %g, h = %g)", i + 1, V0[i], h);
    }
}

/* The mean V0 alpha h^(alpha-1) of the tilted law.  Its relative spread is
   (1 - alpha)/sqrt(gamma), gamma = alpha (1 - alpha) V0 h^alpha. */
static double retstable_mean(double V0, double h, double alpha)
{
    return V0 * alpha * pow(h, alpha - 1.);
}

/* One variate for V0 > 0, h > 0, 0 < alpha < 1 and 0 < V0 h^alpha < Inf;
   Ia = 1 - alpha, b = (1 - alpha)/alpha, ha = h^alpha. */
static double retstable_DR1(double V0, double h, double ha, double alpha,
			    double Ia, double b)
{
    const double pi = 3.141592653589793;
    const double sqrt2 = 1.4142135623730951;
    const double c1 = 1.2533141373155001;	/* sqrt(pi/2) */
    const double c2 = 3.2533141373155;		/* 2 + c1 */
    const double c3 = 2.2533141373155;		/* 1 + c1 */
    const double sqrtpi = 1.772453850905516;
    const double two_sqrtpi = 3.544907701811032;

    double V0h = ha * V0;
    double gamma = (V0h * alpha) * Ia;
    double sgamma = sqrt(gamma);
    double q = c2 * sgamma;
    double xi = (sqrt2 * q + 1.) / pi;
    double psi = (q * exp(-gamma * pi * pi * 0.125)) / sqrtpi;
    double w1 = (c1 * xi) / sgamma;
    double w2 = two_sqrtpi * psi;
    double w3 = xi * pi;

    unsigned int iter = 0;
    for (;;) {
	if ((++iter & VELMORA_INTERRUPT_MASK) == 0)
	    R_CheckUserInterrupt();
	/* first stage: an angle from the mixture proposal */
	double U = unif_rand(), angle;
	if (gamma >= 1.) {
	    if (U < w1 / (w1 + w2)) {
		double N1 = norm_rand();
		angle = fabs(N1) / sgamma;
	    } else {
		double W1 = unif_rand();
		angle = (1. - W1 * W1) * pi;
	    }
	} else {
	    double W1 = unif_rand();
	    if (U < w3 / (w2 + w3))
		angle = W1 * pi;
	    else
		angle = (1. - W1 * W1) * pi;
	}
	double W = unif_rand();
	double zeta = sqrt(BdB0(angle, alpha));
	double z = 1. / (1. - pow(alpha * zeta / sgamma + 1., -1. / alpha));
	double g = 0.;
	if (angle >= 0. && gamma >= 1.)
	    g = xi * exp(-gamma * angle * angle * 0.5);
	if (angle > 0. && angle < pi)
	    g = g + psi / sqrt(pi - angle);
	if (angle >= 0. && angle <= pi && gamma < 1.)
	    g = g + xi;
	double rho = g * ((exp(-V0h * (1. - 1. / (zeta * zeta))) * pi) /
			  (c3 * sgamma / zeta + z));
	double Wrho = rho * W;
	if (!(angle < pi && Wrho <= 1.))
	    continue;

	/* second stage: a candidate X from the three-piece proposal */
	double a = pow(A_(angle, alpha), 1. / Ia);
	double m = V0h * pow(b / a, alpha);
	/* m overflows for every angle when V0 h^alpha is near the largest
	   double: no trial could be accepted.  The law is then a point to
	   double precision. */
	if (m == R_PosInf && Ia < sgamma * DBL_EPSILON)
	    return retstable_mean(V0, h, alpha);
	double delta = sqrt(m * alpha / a);
	double a3 = z / a;
	double a1 = c1 * delta;
	double s = (a1 + delta) + a3;
	double V = unif_rand(), X, N, E;
	if (V < a1 / s) {
	    N = norm_rand();
	    X = m - fabs(N) * delta;
	    E = 0.;
	} else if (V < (a1 + delta) / s) {
	    double U2 = unif_rand();
	    X = U2 * delta + m;
	    N = 0.;
	    E = 0.;
	} else {
	    E = exp_rand();
	    X = (m + delta) + a3 * E;
	    N = 0.;
	}
	double E_acc = -log(Wrho);
	double K = exp(log(V0h) * (1. / alpha) - log(m) * b);
	double T = (X - m) * a + (pow(m / X, b) - 1.) * K;
	if (X < m)
	    T = T - N * N * 0.5;
	else if (X > m + delta)
	    T = T - E;
	if (X >= 0. && T <= E_acc) {
	    /* X is infinite when 1 + alpha zeta/sgamma has rounded to 1:
	       gamma beyond about 1e32, where the law is concentrated at its
	       mean (the formula below would give 0), or alpha below about
	       1e-16.  The mean is returned while the law's relative spread
	       is below 1; otherwise the formula's 0 stands. */
	    if (X == R_PosInf && Ia < sgamma)
		return retstable_mean(V0, h, alpha);
	    return exp((1. / alpha) * log(V0) - log(X) * b);
	}
    }
}

void retstable_DR(double *out, const double *V0, double h, double alpha,
		  int n)
{
    if (alpha == 1.) {
	copy_V0(out, V0, n);
	return;
    }
    double ha = pow(h, alpha);
    retstable_DR_check(V0, h, ha, alpha, n);
    GetRNGstate();
    double Ia = 1. - alpha, b = Ia / alpha;
    for (int i = 0; i < n; i++) {
	double v = V0[i];
	if (ISNAN(v))
	    out[i] = v;
	else if (v == 0.)		/* the point mass at 0 */
	    out[i] = 0.;
	else if (ha * v == 0.)		/* h = 0 (or h^alpha V0 underflows):
					   the untilted law */
	    out[i] = pow(v, 1. / alpha) * rstable0(alpha);
	else
	    out[i] = retstable_DR1(v, h, ha, alpha, Ia, b);
    }
    PutRNGstate();
}

/* ---------------------------------------------------------------- */

SEXP retstable_c(SEXP V0, SEXP h, SEXP alpha, SEXP method)
{
    SEXP V = Rf_protect(Rf_coerceVector(V0, REALSXP));
    int n = LENGTH(V);
    enum { INVALID, SR, DR } meth = INVALID;
    if (TYPEOF(method) == STRSXP && LENGTH(method) >= 1) {
	/* whole-string comparison: the terminating NUL must match too */
	const char *name = R_CHAR(STRING_ELT(method, 0));
	if (strcmp(name, "SR") == 0)
	    meth = SR;
	else if (strcmp(name, "DR") == 0)
	    meth = DR;
    }
    SEXP r = Rf_protect(Rf_allocVector(REALSXP, n));
    if (meth == INVALID)
	Rf_error(_("retstable_c(): invalid '%s'"), "method");
    double a = Rf_asReal(alpha);
    double hh = Rf_asReal(h);
    if (meth == SR)
	retstable_SR(REAL(r), REAL(V), hh, a, n);
    else
	retstable_DR(REAL(r), REAL(V), hh, a, n);
    Rf_unprotect(2);
    return r;
}
