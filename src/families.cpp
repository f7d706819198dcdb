/*
 *  Inner-distribution (F01) variates of nested Archimedean copulas of the
 *  Joe and Frank families, given outer-level variates V0.
 *
 *  Joe: V01 given V0 is the sum of V0 Sibuya(alpha) variates,
 *  alpha = theta0/theta1, with E[z^V01] = (1 - (1 - z)^alpha)^V0.  Above
 *  the threshold approx it is replaced by V0^(1/alpha) S with S positive
 *  stable of index alpha, its limit law.
 *
 *  Frank: E[z^V01] = ((1 - (1 - p1 z)^alpha) / p0)^V0 with p_k =
 *  1 - exp(-theta_k).  Either Joe F01 variates are accepted with
 *  probability p1^J (formed as exp(J log1p(-exp(-theta1)))), or V0 logarithmic(p1) variates are each accepted by a
 *  test on the beta function; the threshold rej on theta0 V0 p0^(V0 - 1)
 *  chooses between them.
 *
 *  References:
 *    M. Hofert (2011), Efficiently sampling nested Archimedean copulas,
 *      Comput. Statist. Data Anal. 55, 57-70.
 *    M. Hofert, M. Maechler (2011), Nested Archimedean copulas meet R: the
 *      nacopula package, J. Statist. Software 39(9).
 */
#include "velmora.h"
#include <R_ext/Utils.h>
#include <cmath>

/* V0 as doubles: used in place when it holds doubles, converted when it
   holds integers or logicals (one protection is then added to *nprot). */
static SEXP V0_as_double(SEXP V0, const char *who, int *nprot)
{
    switch (TYPEOF(V0)) {
    case REALSXP:
	return V0;
    case INTSXP:
    case LGLSXP:
	(*nprot)++;
	return Rf_protect(Rf_coerceVector(V0, REALSXP));
    default:
	Rf_error("%s(): 'V0' must be a numeric vector", who);
    }
    return R_NilValue; /* not reached */
}

/* ---------------------------------------------------------------- */
/* Joe                                                               */

double rF01Joe(double V0, double alpha, double gamma_1_a, int approx)
{
    if (V0 > (double) approx) {
	double P = pow(V0, 1. / alpha);
	double S = rstable0(alpha);
	return S * P;
    }
    return rSibuya_sum(dbl_to_int(V0), alpha, gamma_1_a);
}

void rF01Joe_vec(double *out, const double *V0, int n, double alpha,
		 double approx)
{
    double gamma_1_a = Rf_gammafn(1. - alpha);
    GetRNGstate();
    if (n > 0) {
	int a = dbl_to_int(approx);
	for (int i = 0; i < n; i++)
	    out[i] = rF01Joe(V0[i], alpha, gamma_1_a, a);
    }
    PutRNGstate();
}

SEXP rF01Joe_vec_c(SEXP V0, SEXP alpha, SEXP approx)
{
    int nprot = 0;
    SEXP V = V0_as_double(V0, "rF01Joe_vec_c", &nprot);
    const double *pV = REAL(V);
    int n = Rf_length(V);
    double a = Rf_asReal(alpha);
    double ap = Rf_asReal(approx);
    SEXP r = Rf_protect(Rf_allocVector(REALSXP, n));
    nprot++;
    if (n > 0)
	rF01Joe_vec(REAL(r), pV, n, a, ap);
    Rf_unprotect(nprot);
    return r;
}

/* ---------------------------------------------------------------- */
/* Frank                                                             */

double rF01Frank(double V0, double theta0, double theta1, double p0,
		 double p1, double gamma_1_a, double rej, int approx)
{
    double alpha = theta0 / theta1;
    double Ialpha = (theta1 - theta0) / theta1;
    double Q = (theta0 * V0) * pow(p0, V0 - 1.);
    unsigned int iter = 0;
    if (Q > rej) {
	/* Joe F01 variates, each accepted with probability p1^J.  Beyond
	   theta1 of about 37 p1 rounds to 1, so the probability is formed
	   as exp(J log(1 - e^-theta1)), which keeps the tilt. */
	double lp1 = log1p(-exp(-theta1));
	for (;;) {
	    if ((++iter & VELMORA_INTERRUPT_MASK) == 0)
		R_CheckUserInterrupt();
	    double U = unif_rand();
	    double J = rF01Joe(V0, alpha, gamma_1_a, approx);
	    if (!(U > exp(J * lp1)))
		return J;
	}
    }
    /* sum of V0 logarithmic(p1) variates, each accepted by a beta test */
    double Ip = exp(-theta1);
    if (V0 >= 2147483648.0)
	Rf_error("rF01Frank(): V0 = %.15g is too large for the logarithmic "
		 "sum method (at most 2147483647 terms)", V0);
    int m = dbl_to_int(V0);
    if (m <= 0 || ISNAN(V0))
	return 0.;
    double sum = 0.;
    for (int j = 0; j < m; j++) {
	double X;
	for (;;) {
	    if ((++iter & VELMORA_INTERRUPT_MASK) == 0)
		R_CheckUserInterrupt();
	    double U = unif_rand();
	    X = rLog(p1, Ip);
	    double B = Rf_beta(X, Ialpha);
	    if (!(U * (X - alpha) > 1. / B))
		break;
	}
	sum += X;
    }
    return sum;
}

void rF01Frank_vec(double *out, const double *V0, int n, double theta0,
		   double theta1, double rej, int approx)
{
    double p0 = -expm1(-theta0);
    double p1 = -expm1(-theta1);
    double gamma_1_a = Rf_gammafn((theta1 - theta0) / theta1);
    GetRNGstate();
    for (int i = 0; i < n; i++)
	out[i] = rF01Frank(V0[i], theta0, theta1, p0, p1, gamma_1_a, rej,
			   approx);
    PutRNGstate();
}

SEXP rF01Frank_vec_c(SEXP V0, SEXP theta0, SEXP theta1, SEXP rej,
		     SEXP approx)
{
    int nprot = 0;
    SEXP V = V0_as_double(V0, "rF01Frank_vec_c", &nprot);
    const double *pV = REAL(V);
    int n = Rf_length(V);
    double t0 = Rf_asReal(theta0);
    double t1 = Rf_asReal(theta1);
    double rj = Rf_asReal(rej);
    int ap = Rf_asInteger(approx);
    SEXP r = Rf_protect(Rf_allocVector(REALSXP, n));
    nprot++;
    if (n > 0)
	rF01Frank_vec(REAL(r), pV, n, t0, t1, rj, ap);
    Rf_unprotect(nprot);
    return r;
}
