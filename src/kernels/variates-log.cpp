/*
 *  Positive stable variates carried as logarithms, for the copula layer's
 *  samplers (R/variates-log.R holds the other log-scale variates).
 *
 *  S with Laplace transform exp(-t^alpha), 0 < alpha < 1, by Kanter's
 *  representation with U uniform on (0, 1) and E standard exponential:
 *
 *      log S = log sin(alpha pi U) - log sin(pi U) / alpha
 *              + ((1 - alpha) / alpha) (log sin((1 - alpha) pi U) - log E),
 *
 *  each sine taken of the smaller of its argument and its complement to
 *  pi (sin(pi a) = sin(pi (1 - a))), so that it keeps its relative
 *  accuracy near both ends (for arguments in [0, 1) R's sinpi(x) is
 *  sin(pi x), which is formed directly, without its reduction); the
 *  operations are those that the copula layer's R code took before, so
 *  that the values are the same bit for bit.  At strong dependence S
 *  spreads over thousands of orders of magnitude, which its logarithm
 *  does not.
 *
 *  M. Kanter (1975), Stable densities under change of scale and total
 *    variation inequalities, Ann. Probab. 3, 697-707.
 */
#include "kernels.h"
#include <Rmath.h>
#include <cmath>

/* log sin(pi min(a, ac)) */
static inline double ks_log_sinpi(double a, double ac)
{
    return log(sin(M_PI * (a < ac ? a : ac)));
}

/* n logarithms of positive stable variates of index alpha, 1 - alpha =
   Ialpha given accurately: n uniforms (those of runif(n)), then n
   exponentials (those of rexp(n)), or with uniformE n more uniforms W
   and E = -log W (those of -log(runif(n))) */
extern "C" SEXP k_rstable_log(SEXP n, SEXP alpha, SEXP Ialpha, SEXP uniformE)
{
    double dn = Rf_asReal(n), al = Rf_asReal(alpha), Ia = Rf_asReal(Ialpha);
    int ue = Rf_asLogical(uniformE);
    if (ue == NA_LOGICAL)
	Rf_error("rstable_log(): 'uniform_E' must be TRUE or FALSE");
    if (!(dn >= 0. && dn <= R_XLEN_T_MAX && dn == floor(dn)))
	Rf_error("rstable_log(): 'n' must be a count");
    if (!(al > 0. && al < 1.) || !(Ia > 0. && Ia <= 1.))
	Rf_error("rstable_log(): 'alpha' must be in (0, 1) and 'Ialpha' in "
		 "(0, 1]");
    R_xlen_t m = (R_xlen_t) dn;
    SEXP out = PROTECT(Rf_allocVector(REALSXP, m));
    double *ls = REAL(out);
    double *U = (double *) R_alloc(m > 0 ? m : 1, sizeof(double));
    GetRNGstate();
    for (R_xlen_t i = 0; i < m; i++) {
	double u;
	do
	    u = unif_rand();
	while (u <= 0. || u >= 1.);
	U[i] = u;
    }
    const double ba = Ia / al;
    for (R_xlen_t i = 0; i < m; i++) {
	double E = ue ? -log(unif_rand()) : exp_rand(), u = U[i];
	double Uc = 1. - u, aU = al * u, bU = Ia * u;
	ls[i] = ks_log_sinpi(aU, Uc + bU) - ks_log_sinpi(u, Uc) / al +
	    ba * (ks_log_sinpi(bU, Uc + aU) - log(E));
    }
    PutRNGstate();
    UNPROTECT(1);
    return out;
}
