/*
 *  The empirical copula at the sample points,
 *
 *      C_n(U_k) = 1/n #{ i : R_ij <= R_kj for every column j },
 *
 *  for a matrix R of ranks (ties by average rank), which the Cramer-von
 *  Mises statistic of the goodness-of-fit test takes (Genest, Remillard
 *  and Beaudoin 2009).
 *
 *  In column j the rows i with R_ij <= R_kj are a prefix of the column's
 *  order, closed over ties.  The rows are cut into blocks of 64 W rows,
 *  a bit for each; for each block an accumulator of W words per row k
 *  starts full and is intersected, column by column, with the prefix set
 *  of row k, formed incrementally while the column's order is walked one
 *  group of tied values at a time.  The bits left set in row k's
 *  accumulator are the block's rows below row k in every column.  That is
 *  O(n^2 d / 64) word operations and O(n W) words of memory, taken by
 *  R_alloc() so that an interrupt or an error releases it.
 *
 *  For d = 2 a sweep takes O(n log n): the rows are added in increasing
 *  order of the first column, a group of tied values at a time, to a
 *  Fenwick tree over the distinct values of the second (Fenwick 1994,
 *  fenwick.h), and each row of a group, once the group is in, counts the
 *  rows added so far whose second value is at most its own.
 *
 *  P. M. Fenwick (1994), A new data structure for cumulative frequency
 *    tables, Software Pract. Exper. 24, 327-336.
 *  C. Genest, B. Remillard and D. Beaudoin (2009), Goodness-of-fit tests
 *    for copulas: a review and a power study, Insurance Math. Econom. 44,
 *    199-213.
 */
#include "kernels.h"
#include "fenwick.h"
#include <R_ext/Utils.h>
#include <algorithm>
#include <cstdint>
#include <numeric>

/* the number of bits set in a 64-bit word */
static inline int popcount64(uint64_t x)
{
#if defined(__GNUC__) || defined(__clang__)
    return __builtin_popcountll(x);
#else
    x = x - ((x >> 1) & 0x5555555555555555ULL);
    x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return (int) ((x * 0x0101010101010101ULL) >> 56);
#endif
}

/* the words per row of a block: the accumulator of n rows stays near
   2^21 words (16 MB) */
static int ecopula_words(int n)
{
    int W = (int) (2097152 / (n > 0 ? n : 1));
    if (W < 1)
	W = 1;
    if (W > 64)
	W = 64;
    return W;
}

/* the rows 0, ..., n - 1 in increasing order of x, ties in any order */
static void value_order(const double *x, int n, int *o)
{
    std::iota(o, o + n, 0);
    std::sort(o, o + n, [x](int a, int b) { return x[a] < x[b]; });
}

/* n C_n at the rows of the columns x and y, by the sweep */
static void ecopula_sweep2(const double *x, const double *y, int n,
			   double *cn)
{
    int *ox = (int *) R_alloc(n, sizeof(int));
    int *oy = (int *) R_alloc(n, sizeof(int));
    int *code = (int *) R_alloc(n, sizeof(int));
    value_order(x, n, ox);
    value_order(y, n, oy);
    /* the distinct values of y numbered 1, ..., m */
    int m = 0;
    for (int t = 0; t < n; t++) {
	if (t == 0 || y[oy[t]] != y[oy[t - 1]])
	    m++;
	code[oy[t]] = m;
    }
    int *f = (int *) R_alloc(m + 1, sizeof(int));
    std::fill(f, f + m + 1, 0);
    for (int s = 0; s < n; ) {
	int e = s + 1;
	while (e < n && x[ox[e]] == x[ox[s]])
	    e++;
	for (int t = s; t < e; t++)
	    fenwick_add(f, m, code[ox[t]]);
	for (int t = s; t < e; t++)
	    cn[ox[t]] = fenwick_count(f, code[ox[t]]);
	s = e;
    }
}

extern "C" SEXP k_ecopula(SEXP R)
{
    if (!Rf_isReal(R) || !Rf_isMatrix(R))
	Rf_error("'R' must be a double matrix");
    int n = Rf_nrows(R), d = Rf_ncols(R);
    const double *r = REAL(R);
    SEXP out = PROTECT(Rf_allocVector(REALSXP, n));
    double *cn = REAL(out);
    std::fill(cn, cn + n, 0.);
    if (n == 0) {
	UNPROTECT(1);
	return out;
    }

    if (d == 0) {
	std::fill(cn, cn + n, 1.);
	UNPROTECT(1);
	return out;
    }
    if (d == 2) {
	ecopula_sweep2(r, r + n, n, cn);
	for (int k = 0; k < n; k++)
	    cn[k] /= n;
	UNPROTECT(1);
	return out;
    }

    /* each column's order */
    int *ord = (int *) R_alloc((size_t) n * d, sizeof(int));
    for (int j = 0; j < d; j++)
	value_order(r + (size_t) j * n, n, ord + (size_t) j * n);

    const int W = ecopula_words(n);
    const long long rows_per_block = 64LL * W;
    uint64_t *acc = (uint64_t *) R_alloc((size_t) n * W, sizeof(uint64_t));
    uint64_t *prefix = (uint64_t *) R_alloc(W, sizeof(uint64_t));
    for (long long b0 = 0; b0 < n; b0 += rows_per_block) {
	R_CheckUserInterrupt();
	long long b1 = std::min<long long>(n, b0 + rows_per_block);
	std::fill(acc, acc + (size_t) n * W, ~(uint64_t) 0);
	for (int j = 0; j < d; j++) {
	    const int *o = ord + (size_t) j * n;
	    const double *x = r + (size_t) j * n;
	    std::fill(prefix, prefix + W, (uint64_t) 0);
	    for (int s = 0; s < n; ) {
		/* the group of rows tied with o[s] joins the prefix */
		int e = s;
		while (e < n && x[o[e]] == x[o[s]]) {
		    long long i = o[e];
		    if (i >= b0 && i < b1) {
			long long q = i - b0;
			prefix[q >> 6] |= (uint64_t) 1 << (q & 63);
		    }
		    e++;
		}
		for (int t = s; t < e; t++) {
		    uint64_t *a = acc + (size_t) o[t] * W;
		    for (int w = 0; w < W; w++)
			a[w] &= prefix[w];
		}
		s = e;
	    }
	}
	for (int k = 0; k < n; k++) {
	    const uint64_t *a = acc + (size_t) k * W;
	    int c = 0;
	    for (int w = 0; w < W; w++)
		c += popcount64(a[w]);
	    cn[k] += c;
	}
    }
    for (int k = 0; k < n; k++)
	cn[k] /= n;
    UNPROTECT(1);
    return out;
}
