/*
 *  The registry of the families' compiled formulas (family-<name>.cpp),
 *  found by the name that a family object gives in its field 'kernel',
 *  and the constants of the power functions and the partial Bell
 *  polynomials that several families' moments share.
 *
 *  Writing alpha = theta_p / theta_c < 1, c_j(alpha) = |d^j/dx^j x^alpha|
 *  at x = 1 = alpha (1 - alpha) (2 - alpha) ... (j - 1 - alpha), and the
 *  partial Bell polynomials follow
 *
 *    B_{0,0} = 1,  B_{i,0} = 0 (i >= 1),
 *    B_{i,m} = sum_{j=1}^{i-m+1} choose(i - 1, j - 1) c_j B_{i-j,m-1},
 *
 *  every term non-negative, summed on the log scale.
 *
 *  L. Comtet (1974), Advanced Combinatorics, Reidel, Sect. 3.3.
 */
#include "nacfamily.h"
#include <cstring>

extern const nac_kfamily nac_kfamily_amh, nac_kfamily_clayton,
    nac_kfamily_frank, nac_kfamily_gumbel, nac_kfamily_joe;

static const nac_kfamily *const nac_kfamilies[] = {
    &nac_kfamily_amh, &nac_kfamily_clayton, &nac_kfamily_frank,
    &nac_kfamily_gumbel, &nac_kfamily_joe
};

const nac_kfamily *nac_kfamily_get(const char *name)
{
    for (const nac_kfamily *f : nac_kfamilies)
	if (std::strcmp(f->name, name) == 0)
	    return f;
    return nullptr;
}

void nac_power_lc(double alpha, double one_m_alpha, int D, double *lc)
{
    if (D < 1)
	return;
    lc[0] = std::log(alpha);
    for (int l = 1; l < D; l++)
	lc[l] = lc[l - 1] + std::log(l == 1 ? one_m_alpha : l - alpha);
}

void nac_bell_log(const double *lc, int D, double *lB)
{
    const int n = D + 1;
    for (int k = 0; k < n * n; k++)
	lB[k] = -INFINITY;
    lB[0] = 0;
    for (int m = 1; m <= D; m++)
	for (int i = m; i <= D; i++) {
	    double M = -INFINITY;
	    for (int j = 1; j <= i - m + 1; j++) {
		double v = std::lgamma((double) i) - std::lgamma((double) j) -
		    std::lgamma((double) (i - j + 1)) + lc[j - 1] +
		    lB[(i - j) + (m - 1) * n];
		if (v > M)
		    M = v;
	    }
	    if (!std::isfinite(M)) {
		lB[i + m * n] = M;
		continue;
	    }
	    double s = 0;
	    for (int j = 1; j <= i - m + 1; j++)
		s += std::exp(std::lgamma((double) i) - std::lgamma((double) j) -
			      std::lgamma((double) (i - j + 1)) + lc[j - 1] +
			      lB[(i - j) + (m - 1) * n] - M);
	    lB[i + m * n] = M + std::log(s);
	}
}
