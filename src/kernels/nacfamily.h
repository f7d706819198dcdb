/*
 *  The compiled formulas of the Archimedean families, as the density and
 *  Rosenblatt kernels take them, and the elementary functions in stable
 *  forms that they share.
 *
 *  A family is a table of scalar functions of its generator psi, its
 *  inverse phi = psi^{-1} and the laws of its variates V (the root's, with
 *  Laplace transform psi, and a child's given its parent's), each written
 *  on the log scale wherever a value can leave the double range, in the
 *  forms of the family's R file (R/family-<name>.R), whose head comment
 *  gives the mathematics.  The R family object names its table by the
 *  field 'kernel'; families.cpp finds the table by that name.
 *
 *  The messages of density.R are polynomials in the basis b_i(V) of the
 *  family: powers V^i for a continuous V, falling factorials (V)_i for a V
 *  on the whole numbers.  root_log gives the moments log E[b_i(V) e^{-VT}],
 *  i = 0..D, of the root's V at T = e^lt, from constants that root_prep
 *  forms once for theta and D; inner_aw gives a and w of a child's inner
 *  law, whose Bell coefficients are x_j = c_j a^j w (families.R).
 *
 *  M. Maechler (2012), Accurately computing log(1 - exp(-|a|)), vignette
 *    of the R package Rmpfr.
 */
#ifndef VELMORA_NACFAMILY_H
#define VELMORA_NACFAMILY_H

#include <cmath>

struct nac_kfamily {
    const char *name;
    int factorial;              /* 1: the basis of falling factorials */
    double (*psiInv_log)(double u, double theta);
    double (*psiInv1m_log)(double w, double theta);
    double (*psiInvD_log)(double u, double theta);
    double (*psiInvD1m_log)(double w, double theta);
    /* log phi(u) and log |phi'(u)| at once (at 1 - w for 1m), sharing their
       pieces; ltheta = log theta */
    void (*psiInv_pair)(double u, double theta, double ltheta, double *lphi,
			double *ldphi);
    void (*psiInv1m_pair)(double w, double theta, double ltheta, double *lphi,
			  double *ldphi);
    double (*inner_log)(double lt, double theta_p, double theta_c);
    void (*inner_aw)(double lt, double theta_p, double theta_c,
		     double *la, double *lw);
    int (*root_aux)(int D);     /* the number of constants of root_prep */
    void (*root_prep)(double theta, int D, double *aux);
    void (*root_log)(double lt, double theta, int D, const double *aux,
		     double *out);
    double (*psi_lt)(double lt, double theta);
    double (*psi1m_lt)(double lt, double theta);
    /* optional (NULL where there is none): phi(u) on the natural scale
       with log |phi'(u)| (at 1 - w for 1m), phi 0 or Inf where it leaves
       the double range; and the root's moments from T itself, for a node
       whose T is a sum of phi on the natural scale */
    void (*psiInv_nat)(double u, double theta, double ltheta, double *phi,
		       double *ldphi);
    void (*psiInv1m_nat)(double w, double theta, double ltheta, double *phi,
			 double *ldphi);
    void (*root_log_T)(double T, double theta, int D, const double *aux,
		       double *out);
    /* optional (NULL where there is none; power basis only): the inverse
       of a conditional distribution at the root given a monomial message
       V^a, that is s = log t with
         -log(mu_a(T0 + t) / mu_a(T0)) = q,
       mu_a(T) = E[V^a e^{-VT}] the root's moment, from T0 where it is
       given (T0 > 0 and finite) and from lt0 = log T0 otherwise */
    double (*root_cond_inv)(double T0, double lt0, double theta, int a,
			    double q);
    /* optional (NULL where there is none): the log density of the
       bivariate copula at (x, y), given xb = 1 - x and yb = 1 - y as well
       (each formed from the data, so that a value near 1 keeps its
       distance to 1), for a tree of one node with both variables
       differentiated, given the root's constants aux of root_prep at
       D = 2; NaN where the form does not keep its accuracy and the
       messages take the point instead */
    double (*biv_log)(double x, double xb, double y, double yb, double theta,
		      const double *aux);
};

/* the table named 'name', or NULL */
const nac_kfamily *nac_kfamily_get(const char *name);

/* log c_j(alpha) = log |d^j/dx^j x^alpha| at x = 1, j = 1..D, into lc[0..D-1],
   from alpha and 1 - alpha given separately */
void nac_power_lc(double alpha, double one_m_alpha, int D, double *lc);

/* the table of log B_{i,m}(c_1..c_D), i, m = 0..D, at lB[i + m (D + 1)],
   from lc[j - 1] = log c_j */
void nac_bell_log(const double *lc, int D, double *lB);

/* ---- elementary functions in stable forms (R/log-scale.R) ----

   log1p(y) and expm1(x) cost about twice log and exp; where 1 + y, e^x - 1
   or 1 - e^-x lie away from 0 and 1 the plain forms keep the relative
   accuracy (within two units in the last place), and are taken there. */

static const double nac_ln2 = 0.693147180559945309417232121458;
static const double nac_ln4 = 1.386294361119890618834464242916;

/* log(1 + y) for y >= 0 */
static inline double nac_log1p_pos(double y)
{
    return y >= 0.25 ? std::log(1 + y) : std::log1p(y);
}

/* log(1 + e^x) */
static inline double nac_log1pexp(double x)
{
    return x > 36 ? x + std::exp(-x) : nac_log1p_pos(std::exp(x));
}

/* log(1 - e^-x), x >= 0 */
static inline double nac_log1mexp(double x)
{
    if (x > nac_ln4)
	return std::log1p(-std::exp(-x));
    return x > nac_ln2 ? std::log(1 - std::exp(-x)) : std::log(-std::expm1(-x));
}

/* log(1 - e^-t) from lt = log t */
static inline double nac_log1mexp_lt(double lt)
{
    return lt < -37 ? lt - std::exp(lt) / 2 : nac_log1mexp(std::exp(lt));
}

/* log(e^x - 1), x >= 0 */
static inline double nac_logexpm1(double x)
{
    if (x > 36)
	return x + std::log1p(-std::exp(-x));
    return x > nac_ln2 ? std::log(std::exp(x) - 1) : std::log(std::expm1(x));
}

/* log(e^t - 1) from lt = log t */
static inline double nac_logexpm1_lt(double lt)
{
    return lt < -37 ? lt + std::exp(lt) / 2 : nac_logexpm1(std::exp(lt));
}

/* log(log(1 + e^lz)) */
static inline double nac_loglog1pexp(double lz)
{
    return lz < -37 ? lz - std::exp(lz) / 2 : std::log(nac_log1pexp(lz));
}

/* log(-log(1 - e^y)), y <= 0 */
static inline double nac_logmlog1mexp(double y)
{
    return y < -37 ? y + std::exp(y) / 2 : std::log(-nac_log1mexp(-y));
}

/* log(e^a + e^b), -Inf where both are -Inf */
static inline double nac_lse2(double a, double b)
{
    if (b == -INFINITY)
	return a;
    if (a == -INFINITY)
	return b;
    double m = a > b ? a : b;
    if (m == INFINITY)
	return m;
    return m + nac_log1p_pos(std::exp(-std::fabs(a - b)));
}

#endif /* VELMORA_NACFAMILY_H */
