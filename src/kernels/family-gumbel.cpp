/*
 *  The Gumbel family's formulas for the density and Rosenblatt kernels
 *  (R/family-gumbel.R): psi(t) = exp(-t^(1/theta)), phi(u) = (-log u)^theta,
 *  V positive stable of index 1/theta, and for a child the inner
 *  generator t^alpha, alpha = theta_p / theta_c.  The root's moments are
 *  derivatives of psi by Faa di Bruno's formula:
 *
 *    E[V^i e^{-VT}] = e^{-T^a0} sum_m B_{i,m}(c(a0)) T^(a0 m - i),  a0 = 1/theta,
 *
 *  B_{i,m} the partial Bell polynomials of c_j(a0) = |d^j/dx^j x^a0| at 1.
 *
 *  In sampling, the generator psi(t) = exp(-t^(1/theta)), theta >= 1, the
 *  Laplace-Stieltjes transform of the positive stable law of index 1/theta.
 *  In the Marshall-Olkin construction a variable of a node with variate V
 *  is U = psi(E / V) for a standard exponential E; strong dependence puts V
 *  far outside the double range, so the generator is evaluated from log(E /
 *  V) = log E - log V:
 *
 *      U = exp(-exp((log E - log V) / theta)),
 *      1 - U = -expm1(-exp((log E - log V) / theta))   (reflected).
 *
 *  E. J. Gumbel (1960), Distributions des valeurs extremes en plusieurs
 *    dimensions, Publ. Inst. Statist. Univ. Paris 9, 171-173.
 *  L. Comtet (1974), Advanced Combinatorics, Reidel, Sect. 3.3.
 *  A. W. Marshall and I. Olkin (1988), Families of multivariate
 *    distributions, J. Amer. Statist. Assoc. 83, 834-841.
 */
#include "nacfamily.h"
#include "draw-u.h"
#include <cmath>

static double gumbel_psiInv_log(double u, double theta)
{
    return theta * std::log(-std::log(u));
}

static double gumbel_psiInv1m_log(double w, double theta)
{
    return theta * std::log(-std::log1p(-w));
}

/* |phi'(u)| = theta (-log u)^(theta - 1) / u */
static double gumbel_psiInvD_log(double u, double theta)
{
    double r = std::log(theta) - std::log(u);
    if (theta != 1)
	r += (theta - 1) * std::log(-std::log(u));
    return r;
}

static double gumbel_psiInvD1m_log(double w, double theta)
{
    double l1 = std::log1p(-w);
    double r = std::log(theta) - l1;
    if (theta != 1)
	r += (theta - 1) * std::log(-l1);
    return r;
}

static double gumbel_inner_log(double lt, double theta_p, double theta_c)
{
    return theta_p / theta_c * lt;
}

/* g(T) = T^alpha: x_j = c_j(alpha) T^(alpha - j) */
static void gumbel_inner_aw(double lt, double theta_p, double theta_c,
			    double *la, double *lw)
{
    *la = -lt;
    *lw = theta_p / theta_c * lt;
}

/* the Bell table of c(a0), (D + 1)^2 values, and D + 1 of workspace */
static int gumbel_root_aux(int D)
{
    return (D + 1) * (D + 1) + D + 1;
}

static void gumbel_root_prep(double theta, int D, double *aux)
{
    double *lc = aux + (D + 1) * (D + 1);
    if (D > 0) {
	nac_power_lc(1 / theta, (theta - 1) / theta, D, lc);
	nac_bell_log(lc, D, aux);
    } else
	aux[0] = 0;
}

static void gumbel_root_log(double lt, double theta, int D, const double *aux,
			    double *out)
{
    double a0 = 1 / theta, x = a0 * lt, e = -std::exp(x);
    out[0] = e;
    for (int i = 1; i <= D; i++) {
	/* log sum_{m=1..i} exp(x m + lB[i, m]) */
	double M = -INFINITY;
	for (int m = 1; m <= i; m++) {
	    double v = x * m + aux[i + m * (D + 1)];
	    if (v > M)
		M = v;
	}
	double s = 0;
	if (std::isfinite(M))
	    for (int m = 1; m <= i; m++)
		s += std::exp(x * m + aux[i + m * (D + 1)] - M);
	double l = std::isfinite(M) ? M + std::log(s) : M;
	out[i] = e + l - i * lt;
    }
}

static double gumbel_psi_lt(double lt, double theta)
{
    return std::exp(-std::exp(lt / theta));
}

static double gumbel_psi1m_lt(double lt, double theta)
{
    return -std::expm1(-std::exp(lt / theta));
}

static void gumbel_psiInv_pair(double u, double theta, double ltheta,
			       double *lphi, double *ldphi)
{
    double lu = std::log(u), llu = std::log(-lu);
    *lphi = theta * llu;
    *ldphi = ltheta - lu;
    if (theta != 1)
	*ldphi += (theta - 1) * llu;
}

static void gumbel_psiInv1m_pair(double w, double theta, double ltheta,
				 double *lphi, double *ldphi)
{
    double lu = std::log1p(-w), llu = std::log(-lu);
    *lphi = theta * llu;
    *ldphi = ltheta - lu;
    if (theta != 1)
	*ldphi += (theta - 1) * llu;
}

extern const nac_kfamily nac_kfamily_gumbel = {
    "gumbel", 0,
    gumbel_psiInv_log, gumbel_psiInv1m_log,
    gumbel_psiInvD_log, gumbel_psiInvD1m_log,
    gumbel_psiInv_pair, gumbel_psiInv1m_pair,
    gumbel_inner_log, gumbel_inner_aw,
    gumbel_root_aux, gumbel_root_prep, gumbel_root_log,
    gumbel_psi_lt, gumbel_psi1m_lt,
    nullptr, nullptr, nullptr,
    nullptr, nullptr
};

/* ---------------------------------------------------------------- */
/* sampling                                                          */

/* U (or 1 - U) for one variable of a node with log V = lv; x is lv too */
extern "C" SEXP k_gumbel_rU(SEXP x, SEXP lv, SEXP theta, SEXP reflected)
{
    int refl = ks_U_args(x, lv, theta, reflected, "gumbel_rU");
    const double th = REAL(theta)[0], *l = REAL(lv);
    if (refl)
	return ks_draw_U(lv, [=](double E, R_xlen_t i) {
	    return -expm1(-exp((log(E) - l[i]) / th));
	});
    return ks_draw_U(lv, [=](double E, R_xlen_t i) {
	return exp(-exp((log(E) - l[i]) / th));
    });
}
