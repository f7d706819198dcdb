/*
 *  Logarithmic and Sibuya variates, returned as whole numbers in doubles.
 *
 *  Logarithmic law, P(X = k) = -p^k / (k log(1 - p)), k = 1, 2, ...:
 *  Kemp's method LK.  A first uniform U gives 1 when U > p; otherwise a
 *  second uniform V gives q = 1 - (1 - p)^V and U is classified against
 *  q^2 and q.  For p <= 1/2, q comes from log1p(-p); above, from the
 *  complement Ip = 1 - p that the caller supplies, so that p close to (or
 *  rounded to) 1 keeps its accuracy.
 *
 *  Sibuya law with parameter alpha, P(X = 1) = alpha and
 *  P(X > k) = 1 / (k B(k, 1 - alpha)), k >= 1: inversion of the survival
 *  function with one uniform per variate, starting from the asymptotic
 *  quantile ((1 - U) Gamma(1 - alpha))^(-1/alpha).
 *
 *  References:
 *    A. W. Kemp (1981), Efficient generation of logarithmically
 *      distributed pseudo-random variables, Appl. Statist. 30, 249-253.
 *    M. Sibuya (1979), Generalized hypergeometric, digamma and trigamma
 *      distributions, Ann. Inst. Statist. Math. 31, 373-390.
 *    M. Hofert (2011), Efficiently sampling nested Archimedean copulas,
 *      Comput. Statist. Data Anal. 55, 57-70.
 */
#include "velmora.h"
#include <R_ext/Utils.h>
#include <cmath>

static inline void rLog_check(double p, double Ip)
{
    if (p <= 0. || p > 1.)
	Rf_error("rLog(): p must be inside (0,1)");
    if (Ip <= 0. || Ip >= 1.)
	Rf_error("rLog(): Ip must be inside (0,1)");
}

/* One variate after the checks.  L is log1p(-p) when have_L, and is
   computed here (only on the small-p path) otherwise. */
static inline double rLog_draw(double p, double Ip, double L, bool have_L)
{
    double U = unif_rand();
    if (U > p)
	return 1.;
    double q, r;
    if (p <= 0.5) {
	if (!have_L)
	    L = log1p(-p);
	double V = unif_rand();
	q = -expm1(V * L);
	r = log(q);
    } else {
	double V = unif_rand();
	double t = pow(Ip, V);
	q = 1.0 - t;
	r = log1p(-t);
    }
    if (U < q * q)
	return floor(log(U) / r + 1.0);
    else if (U > q)
	return 1.;
    else
	return 2.;
}

double rLog(double p, double Ip)
{
    rLog_check(p, Ip);
    return rLog_draw(p, Ip, 0., false);
}

SEXP rLog_vec_c(SEXP n, SEXP p, SEXP Ip)
{
    int nn = Rf_asInteger(n);
    double pp = Rf_asReal(p);
    double Ipp = Rf_asReal(Ip);
    SEXP r = Rf_protect(Rf_allocVector(REALSXP, nn));
    double *pr = REAL(r);
    GetRNGstate();
    if (nn > 0) {
	/* p and Ip are the same for every variate: check them, and form
	   log1p(-p), once */
	rLog_check(pp, Ipp);
	double L = log1p(-pp);
	for (int i = 0; i < nn; i++)
	    pr[i] = rLog_draw(pp, Ipp, L, true);
    }
    PutRNGstate();
    Rf_unprotect(1);
    return r;
}

double rSibuya(double alpha, double gamma_1_a)
{
    double U = unif_rand();
    if (U <= alpha)
	return 1.;
    double X = pow((1. - U) * gamma_1_a, -1. / alpha);
    double F = floor(X);
    if (X > 4503599627370496.)	/* 2^52: every double beyond is whole */
	return F;
    double S = 1. / (Rf_beta(F, 1. - alpha) * F);
    if (1. - U < S)
	return ceil(X);
    return F;
}

double rSibuya_sum(int n, double alpha, double gamma_1_a)
{
    double s = 0.;
    for (int i = 0; i < n; i++) {
	if ((i & 0xFFFF) == 0xFFFF)
	    R_CheckUserInterrupt();
	s += rSibuya(alpha, gamma_1_a);
    }
    return s;
}

void rSibuya_vec(double *out, int n, double alpha)
{
    if (n <= 0)
	return;
    double gamma_1_a = Rf_gammafn(1. - alpha);
    GetRNGstate();
    for (int i = 0; i < n; i++)
	out[i] = rSibuya(alpha, gamma_1_a);
    PutRNGstate();
}

SEXP rSibuya_vec_c(SEXP n, SEXP alpha)
{
    int nn = Rf_asInteger(n);
    double a = Rf_asReal(alpha);
    SEXP r = Rf_protect(Rf_allocVector(REALSXP, nn));
    if (nn > 0)
	rSibuya_vec(REAL(r), nn, a);
    Rf_unprotect(1);
    return r;
}
