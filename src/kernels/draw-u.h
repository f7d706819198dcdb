/*
 *  The loop that every family's generator kernel shares: the values
 *  U_i = psi(E_i / V_i) of one variable of a node, or 1 - psi(E_i / V_i)
 *  where the variable is reflected, for standard exponentials E_i drawn
 *  by exp_rand(), one for each element in index order (the draws of
 *  rexp(n)).  The family supplies what it forms of V once per node (x),
 *  log V (lv) and the generator itself.
 */
#ifndef VELMORAKERNELS_DRAW_U_H
#define VELMORAKERNELS_DRAW_U_H

#include "kernels.h"
#include <Rmath.h>

/* The arguments of a generator kernel, checked: x and lv doubles of one
   length, theta a number, reflected TRUE or FALSE. */
static inline int ks_U_args(SEXP x, SEXP lv, SEXP theta, SEXP reflected,
			    const char *who)
{
    if (!Rf_isReal(x) || !Rf_isReal(lv) || XLENGTH(x) != XLENGTH(lv))
	Rf_error("%s(): 'x' and 'lv' must be double vectors of one length",
		 who);
    if (!Rf_isReal(theta) || XLENGTH(theta) != 1)
	Rf_error("%s(): 'theta' must be a number", who);
    if (!Rf_isLogical(reflected) || XLENGTH(reflected) != 1 ||
	LOGICAL(reflected)[0] == NA_LOGICAL)
	Rf_error("%s(): 'reflected' must be TRUE or FALSE", who);
    return LOGICAL(reflected)[0];
}

/* n = length(lv) values f(E_i, i), E_i = exp_rand() drawn in index order.
   The loop's work per element is bounded, so it runs without checks for
   interrupts, as R's own rexp() does. */
template <typename F>
static SEXP ks_draw_U(SEXP lv, F f)
{
    R_xlen_t n = XLENGTH(lv);
    SEXP out = PROTECT(Rf_allocVector(REALSXP, n));
    double *u = REAL(out);
    GetRNGstate();
    for (R_xlen_t i = 0; i < n; i++)
	u[i] = f(exp_rand(), i);
    PutRNGstate();
    UNPROTECT(1);
    return out;
}

#endif /* VELMORAKERNELS_DRAW_U_H */
