/*
 *  The Clayton family's compiled formulas.
 *
 *  Generator psi(t) = (1 + t)^(-1/theta), theta > 0, the Laplace-Stieltjes
 *  transform of the Gamma(1/theta, 1) law.  In the Marshall-Olkin
 *  construction a variable of a node with variate V is U = psi(t),
 *  t = E / V, for a standard exponential E:
 *
 *      U = exp(-log1p(t) / theta),  1 - U = -expm1(-log1p(t) / theta).
 *
 *  Where V is below e^-600, so that E / V could overflow, and for
 *  reflected variables, log1p(t) is formed from log t = log E - log V as
 *  log(1 + e^lt); where V is above
 *  e^700 (theta below about 1e-304), so that 1 / V could fall below the
 *  normal range, log1p(t) / theta is t / theta = E e^-(log V + log theta),
 *  t being below 1e-300.
 *
 *  D. G. Clayton (1978), A model for association in bivariate life tables
 *    and its application in epidemiological studies of familial tendency
 *    in chronic disease incidence, Biometrika 65, 141-151.
 *  A. W. Marshall and I. Olkin (1988), Families of multivariate
 *    distributions, J. Amer. Statist. Assoc. 83, 834-841.
 */
#include "draw-u.h"
#include "logscale.h"
#include <cmath>

/* log(1 + E / V) / theta from log V = l where V is above e^700 or (for
   'lt') for every V, and from 1 / V = iv otherwise */
static inline double clayton_s(double E, double iv, double l, double th,
			       double lth, bool lt)
{
    if (l > 700.)
	return E * exp(-(l + lth));
    if (lt || l < -600.)
	return ks_log1pexp(log(E) - l) / th;
    return log1p(E * iv) / th;
}

/* U (or 1 - U) for one variable of a node with 1 / V = x, log V = lv */
extern "C" SEXP k_clayton_rU(SEXP x, SEXP lv, SEXP theta, SEXP reflected)
{
    int refl = ks_U_args(x, lv, theta, reflected, "clayton_rU");
    const double th = REAL(theta)[0], lth = log(th), *iv = REAL(x),
	*l = REAL(lv);
    if (refl)
	return ks_draw_U(lv, [=](double E, R_xlen_t i) {
	    return -expm1(-clayton_s(E, iv[i], l[i], th, lth, true));
	});
    return ks_draw_U(lv, [=](double E, R_xlen_t i) {
	return exp(-clayton_s(E, iv[i], l[i], th, lth, false));
    });
}

/*
 *  Conditional inversion of the plain d-dimensional Clayton copula, an
 *  exact method without V (the R side, clayton_rcond() in
 *  R/family-clayton.R, gives the mathematics).  With a_k = theta / (1 +
 *  (k - 1) theta) and W_k uniform, the log of S_k = 1 + sum_{i <= k}
 *  psi^{-1}(U_i) moves by y_k = -a_k log W_k, and U_k = exp(-log(1 + x_k) /
 *  theta) with log(1 + x_k) = lS_{k-1} + log(expm1(y_k) + e^-lS_{k-1}), or
 *  below theta = 'small' the form log1p(e^lS_{k-1} expm1(y_k)), which
 *  keeps its relative accuracy at every theta (lS_{k-1} + log(expm1(y_k))
 *  where it overflows).
 *
 *  One call draws one column k, n uniforms in index order (those of
 *  runif(n)), and returns list(U_k, lS_k); column 1 (lS NULL) returns the
 *  uniforms themselves.
 */
static inline double clayton_unif(void)
{
    double u;
    do
	u = unif_rand();
    while (u <= 0. || u >= 1.);
    return u;
}

extern "C" SEXP k_clayton_rcond(SEXP n, SEXP lS, SEXP k, SEXP theta,
				SEXP small)
{
    R_xlen_t m = (R_xlen_t) Rf_asReal(n);
    double th = Rf_asReal(theta), kk = Rf_asReal(k);
    int sm = Rf_asLogical(small);
    if (m < 0 || ISNAN(th) || sm == NA_LOGICAL)
	Rf_error("clayton_rcond(): invalid arguments");
    bool first = Rf_isNull(lS);
    if (!first && (!Rf_isReal(lS) || XLENGTH(lS) != m || !(kk >= 2.)))
	Rf_error("clayton_rcond(): 'lS' must hold n doubles and 'k' be at "
		 "least 2");
    SEXP out = PROTECT(Rf_allocVector(VECSXP, 2));
    SEXP U = Rf_allocVector(REALSXP, m);
    SET_VECTOR_ELT(out, 0, U);
    SEXP lS1 = Rf_allocVector(REALSXP, m);
    SET_VECTOR_ELT(out, 1, lS1);
    double *u = REAL(U), *s1 = REAL(lS1);
    GetRNGstate();
    if (first) {
	for (R_xlen_t i = 0; i < m; i++) {
	    u[i] = clayton_unif();
	    s1[i] = -th * log(u[i]);
	}
    } else {
	const double *s0 = REAL(lS), a = -(th / (1. + (kk - 1.) * th));
	for (R_xlen_t i = 0; i < m; i++) {
	    double y = a * log(clayton_unif()), l1x;
	    if (sm) {
		l1x = log1p(exp(s0[i]) * expm1(y));
		if (l1x == R_PosInf)
		    l1x = s0[i] + ks_logexpm1(y);
	    } else {
		l1x = s0[i] + log(expm1(y) + exp(-s0[i]));
	    }
	    u[i] = exp(-l1x / th);
	    s1[i] = s0[i] + y;
	}
    }
    PutRNGstate();
    UNPROTECT(1);
    return out;
}
