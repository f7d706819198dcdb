/*
 *  The result of a sample, written column by column as the sampler draws
 *  it.
 *
 *  The sampler of the copula layer allocates the n x d result before it
 *  draws anything and then forms one column (or a block's rows of one
 *  column) at a time.  alloc_result() allocates it without setting its
 *  elements, since the sampler writes every one of them before it returns
 *  the result (and an error or an interrupt leaves it to the garbage
 *  collector unseen); put_column() copies a column into its place.  The
 *  result is written in place, which is sound only while nothing else
 *  refers to it: the sampler holds it in one binding until it returns it,
 *  and a result that R's reference count shows as shared is refused, so
 *  that no other value can ever see the change.
 */
#include "kernels.h"
#include <climits>
#include <cmath>
#include <cstring>

extern "C" SEXP k_alloc_result(SEXP n, SEXP d)
{
    double rn = Rf_asReal(n), rd = Rf_asReal(d);
    if (!(rn >= 0. && rn <= INT_MAX && rn == floor(rn)) ||
	!(rd >= 0. && rd <= INT_MAX && rd == floor(rd)) ||
	rn * rd > (double) R_XLEN_T_MAX)
	Rf_error("alloc_result(): 'n' and 'd' must be counts of a matrix");
    return Rf_allocMatrix(REALSXP, (int) rn, (int) rd);
}

extern "C" SEXP k_put_column(SEXP U, SEXP row0, SEXP col, SEXP x)
{
    if (!Rf_isReal(U) || !Rf_isMatrix(U))
	Rf_error("put_column(): 'U' must be a double matrix");
    if (MAYBE_SHARED(U))
	Rf_error("put_column(): 'U' must not be shared");
    if (!Rf_isReal(x))
	Rf_error("put_column(): 'x' must be a double vector");
    R_xlen_t n = Rf_nrows(U), d = Rf_ncols(U), m = XLENGTH(x);
    double r0 = Rf_asReal(row0), j = Rf_asReal(col);
    if (!(r0 >= 0. && r0 + (double) m <= (double) n && r0 == floor(r0)))
	Rf_error("put_column(): rows %.0f to %.0f are not rows of 'U'",
		 r0 + 1., r0 + (double) m);
    if (!(j >= 1. && j <= (double) d && j == floor(j)))
	Rf_error("put_column(): 'col' must be a column of 'U'");
    if (m > 0)
	memcpy(REAL(U) + ((R_xlen_t) j - 1) * n + (R_xlen_t) r0, REAL(x),
	       (size_t) m * sizeof(double));
    return R_NilValue;
}
