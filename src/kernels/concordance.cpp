/*
 *  The per-observation concordance counts of Kendall's tau,
 *
 *      S_k = sum_l sgn(x_k - x_l) sgn(y_k - y_l),   k = 1, ..., n,
 *
 *  for every pair of columns (x, y) of a matrix of ranks (ties by average
 *  rank).  They are n - 1 times the projections of the U-statistic
 *  tau_a = 1 / (n (n - 1)) sum_k S_k, from which the jackknife estimates
 *  the variance of tau and of linear combinations of the taus of several
 *  pairs (Hoeffding 1948; Arvesen 1969).
 *
 *  With the doubled ranks X and Y (whole numbers), the observations are
 *  taken in the order of increasing X and, among equal X, decreasing Y.
 *  In that order, with t_k the number of observations before k, lt_k and
 *  eq_k those of them with Y below and equal to Y_k, G_k the number of
 *  observations with X equal to X_k and g_k those with (X, Y) equal to
 *  observation k's (k itself among both),
 *
 *      S_k = 4 lt_k - 2 t_k + 2 eq_k + (n + 1 - Y_k) + G_k - g_k.
 *
 *  (The earlier ones below in Y are the concordant pairs with smaller X;
 *  the earlier ones above in Y are the discordant pairs with smaller X and
 *  those tied in X above in Y; n + 1 - Y_k is the number of observations
 *  above in Y less the number below, and G_k - g_k those tied in X but
 *  not in Y.)  The counts lt_k come from a Fenwick tree over the values
 *  of Y (Fenwick 1994, fenwick.h), which adds each observation and counts
 *  the values below one in O(log n) operations.  Each column is ordered once by a
 *  counting sort of its doubled ranks, and the order of a pair is that of
 *  Y made stable by X, so that a pair takes O(n log n) operations and all
 *  pairs O(d^2 n log n).
 *
 *  W. Hoeffding (1948), A class of statistics with asymptotically normal
 *    distribution, Ann. Math. Statist. 19, 293-325.
 *  J. N. Arvesen (1969), Jackknifing U-statistics, Ann. Math. Statist.
 *    40, 2076-2100.
 *  P. M. Fenwick (1994), A new data structure for cumulative frequency
 *    tables, Software Pract. Exper. 24, 327-336.
 */
#include "kernels.h"
#include "fenwick.h"
#include <R_ext/Utils.h>
#include <algorithm>
#include <cmath>

static void not_ranks(void)
{
    Rf_error("'R' must hold the ranks of its columns, ties by average rank");
}

/* The doubled ranks of a column r, whole numbers in [2, 2n], and the
   first position of each value in the column's increasing order (start,
   2n + 2 entries: start[v] to start[v + 1] hold the value v).  A value v
   held by m rows, with s rows below them, is an average rank when
   v = 2 s + m + 1. */
static void doubled_ranks(const double *r, int n, int *X, int *start)
{
    int top = 2 * n + 1;
    std::fill(start, start + top + 1, 0);
    for (int i = 0; i < n; i++) {
	double v = 2. * r[i];
	if (!(v >= 2. && v <= 2. * n) || v != std::floor(v))
	    not_ranks();
	X[i] = (int) v;
	start[X[i] + 1]++;
    }
    for (int v = 1; v <= top; v++)
	start[v] += start[v - 1];
    for (int i = 0; i < n; i++) {
	int v = X[i];
	if (v != start[v] + start[v + 1] + 1)
	    not_ranks();
    }
}

/* the rows of a column in increasing order of its doubled ranks X */
static void column_order(const int *X, const int *start, int n, int top,
			 int *next, int *ord)
{
    std::copy(start, start + top, next);
    for (int i = 0; i < n; i++)
	ord[next[X[i]]++] = i;
}

extern "C" SEXP k_concordances(SEXP R)
{
    if (!Rf_isReal(R) || !Rf_isMatrix(R))
	Rf_error("'R' must be a double matrix");
    int n = Rf_nrows(R), d = Rf_ncols(R);
    const double *r = REAL(R);
    double npairs = (double) d * (d - 1) / 2;
    SEXP out = PROTECT(Rf_allocMatrix(REALSXP, n, (int) npairs));
    double *S = REAL(out);
    if (n == 0) {
	UNPROTECT(1);
	return out;
    }
    int top = 2 * n + 1;
    int *X = (int *) R_alloc((size_t) n * d, sizeof(int));
    int *start = (int *) R_alloc((size_t) (top + 1) * d, sizeof(int));
    int *desc = (int *) R_alloc((size_t) n * d, sizeof(int));
    int *next = (int *) R_alloc(top, sizeof(int));
    for (int j = 0; j < d; j++) {
	int *Xj = X + (size_t) j * n, *sj = start + (size_t) j * (top + 1);
	int *o = desc + (size_t) j * n;
	doubled_ranks(r + (size_t) j * n, n, Xj, sj);
	column_order(Xj, sj, n, top, next, o);
	std::reverse(o, o + n);
    }
    if (d < 2) {
	UNPROTECT(1);
	return out;
    }

    int *row = (int *) R_alloc(n, sizeof(int));
    int *xs = (int *) R_alloc(n, sizeof(int));
    int *ys = (int *) R_alloc(n, sizeof(int));
    double *v = (double *) R_alloc(n, sizeof(double));
    int *eq = (int *) R_alloc(top, sizeof(int));
    int *f = (int *) R_alloc(top + 1, sizeof(int));
    double *col = S;
    for (int jy = 1; jy < d; jy++) {
	const int *Y = X + (size_t) jy * n;
	for (int jx = 0; jx < jy; jx++, col += n) {
	    R_CheckUserInterrupt();
	    const int *Xx = X + (size_t) jx * n;
	    const int *sx = start + (size_t) jx * (top + 1);
	    /* increasing X, decreasing Y among equal X: the rows in
	       decreasing Y placed stably by X */
	    const int *o = desc + (size_t) jy * n;
	    std::copy(sx, sx + top, next);
	    for (int t = 0; t < n; t++)
		row[next[Xx[o[t]]]++] = o[t];
	    for (int t = 0; t < n; t++) {
		xs[t] = Xx[row[t]];
		ys[t] = Y[row[t]];
	    }
	    std::fill(eq, eq + top, 0);
	    std::fill(f, f + top + 1, 0);
	    for (int t = 0; t < n; t++) {
		int y = ys[t], lt = fenwick_count(f, y - 1);
		fenwick_add(f, top, y);
		int G = sx[xs[t] + 1] - sx[xs[t]];
		v[t] = 4. * lt - 2. * t + 2. * eq[y]++ + (n + 1 - y) + G;
	    }
	    /* less g, the size of each run of equal (X, Y) */
	    for (int s = 0; s < n; ) {
		int e = s + 1;
		while (e < n && xs[e] == xs[s] && ys[e] == ys[s])
		    e++;
		for (int t = s; t < e; t++)
		    v[t] -= e - s;
		s = e;
	    }
	    for (int t = 0; t < n; t++)
		col[row[t]] = v[t];
	}
    }
    UNPROTECT(1);
    return out;
}
