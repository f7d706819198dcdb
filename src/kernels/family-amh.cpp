/*
 *  The Ali-Mikhail-Haq family's formulas for the density and Rosenblatt
 *  kernels (R/family-amh.R): psi(t) = (1 - theta) / (e^t - theta), V
 *  geometric on 1, 2, ... with success probability 1 - theta, and for a
 *  child summands 1 + a geometric number of failures, G(z) = q z / (1 - r z),
 *  r = (theta_c - theta_p) / (1 - theta_p).
 *
 *  In sampling, the generator psi(t) = (1 - theta) / (e^t - theta), 0 <=
 *  theta < 1, the Laplace-Stieltjes transform of the geometric law on {1,
 *  2, ...} with success probability 1 - theta.  In the Marshall-Olkin
 *  construction a variable of a node with variate V (a whole number) is U =
 *  psi(E / V) for a standard exponential E:
 *
 *      U = (1 - theta) / (expm1(E / V) + (1 - theta)),
 *      1 - U = m / (m + (1 - theta)),  m = e^t - 1 formed from
 *              log t = log E - log V  (reflected),
 *
 *  both free of cancellation.
 *
 *  M. M. Ali, N. N. Mikhail and M. S. Haq (1978), A class of bivariate
 *    distributions including the bivariate logistic, J. Multivariate
 *    Anal. 8, 405-412.
 *  M. Hofert (2011), Efficiently sampling nested Archimedean copulas,
 *    Comput. Statist. Data Anal. 55, 57-70.
 *  A. W. Marshall and I. Olkin (1988), Families of multivariate
 *    distributions, J. Amer. Statist. Assoc. 83, 834-841.
 */
#include "nacfamily.h"
#include "draw-u.h"
#include "logscale.h"
#include <cmath>

static double amh_psiInv_log(double u, double theta)
{
    return nac_loglog1pexp(std::log1p(-theta) + std::log1p(-u) - std::log(u));
}

static double amh_psiInv1m_log(double w, double theta)
{
    return nac_loglog1pexp(std::log1p(-theta) + std::log(w) - std::log1p(-w));
}

/* |phi'(u)| = (1 - theta) / (u (1 - theta + theta u)) */
static double amh_psiInvD_log(double u, double theta)
{
    return std::log1p(-theta) - std::log(u) - std::log((1 - theta) + theta * u);
}

static double amh_psiInvD1m_log(double w, double theta)
{
    return std::log1p(-theta) - std::log1p(-w) - std::log1p(-theta * w);
}

static double amh_inner_log(double lt, double theta_p, double theta_c)
{
    return nac_loglog1pexp(std::log1p(-theta_p) - std::log1p(-theta_c) +
			   nac_logexpm1_lt(lt));
}

/* c_j = j!, a = r z / (1 - r z), w = 1 / (r z) */
static void amh_inner_aw(double lt, double theta_p, double theta_c,
			 double *la, double *lw)
{
    double lr = std::log(theta_c - theta_p) - std::log1p(-theta_p);
    double r = std::exp(lr);
    double t = std::exp(lt);
    double l1 = std::log((1 - r) - r * std::expm1(-t));   /* log(1 - r z) */
    *la = lr - t - l1;
    *lw = t - lr;
}

/* log psi(e^lt) */
static double amh_psi_log_lt(double lt, double theta)
{
    if (lt < 0)
	return -std::log1p(std::expm1(std::exp(lt)) / (1 - theta));
    double t = std::exp(lt);
    return std::log1p(-theta) - t - std::log1p(-theta * std::exp(-t));
}

/* the constants log(1 - theta) + lfactorial(k) + (k - 1) log theta */
static int amh_root_aux(int D)
{
    return D + 1;
}

static void amh_root_prep(double theta, int D, double *aux)
{
    aux[0] = 0;
    for (int k = 1; k <= D; k++)
	aux[k] = std::log1p(-theta) + std::lgamma(k + 1.) +
	    (k - 1) * std::log(theta);
}

/* z^m G^(m)(z) = (1 - theta) m! theta^(m - 1) z^m / (1 - theta z)^(m + 1) */
static void amh_root_log(double lt, double theta, int D, const double *aux,
			 double *out)
{
    double t = std::exp(lt);
    double l1 = std::log((1 - theta) - theta * std::expm1(-t));
    out[0] = amh_psi_log_lt(lt, theta);
    for (int k = 1; k <= D; k++)
	out[k] = aux[k] - k * t - (k + 1) * l1;
}

static double amh_psi_lt(double lt, double theta)
{
    return (1 - theta) / (std::expm1(std::exp(lt)) + (1 - theta));
}

/* 1 - psi = em / (em + 1 - theta), em = e^t - 1, which is 1 where em
   overflows */
static double amh_psi1m_lt(double lt, double theta)
{
    double em = std::exp(nac_logexpm1_lt(lt));
    if (em == INFINITY)
	return 1;
    return em / (em + (1 - theta));
}

static void amh_psiInv_pair(double u, double theta, double ltheta,
			    double *lphi, double *ldphi)
{
    double l1t = std::log1p(-theta), lu = std::log(u);
    *lphi = nac_loglog1pexp(l1t + std::log1p(-u) - lu);
    *ldphi = l1t - lu - std::log((1 - theta) + theta * u);
}

static void amh_psiInv1m_pair(double w, double theta, double ltheta,
			      double *lphi, double *ldphi)
{
    double l1t = std::log1p(-theta), l1w = std::log1p(-w);
    *lphi = nac_loglog1pexp(l1t + std::log(w) - l1w);
    *ldphi = l1t - l1w - std::log1p(-theta * w);
}

extern const nac_kfamily nac_kfamily_amh = {
    "amh", 1,
    amh_psiInv_log, amh_psiInv1m_log,
    amh_psiInvD_log, amh_psiInvD1m_log,
    amh_psiInv_pair, amh_psiInv1m_pair,
    amh_inner_log, amh_inner_aw,
    amh_root_aux, amh_root_prep, amh_root_log,
    amh_psi_lt, amh_psi1m_lt,
    nullptr, nullptr, nullptr,
    nullptr, nullptr
};

/* ---------------------------------------------------------------- */
/* sampling                                                          */

/* U (or 1 - U) for one variable of a node with V = x, log V = lv */
extern "C" SEXP k_amh_rU(SEXP x, SEXP lv, SEXP theta, SEXP reflected)
{
    int refl = ks_U_args(x, lv, theta, reflected, "amh_rU");
    const double q = 1. - REAL(theta)[0], *v = REAL(x), *l = REAL(lv);
    if (refl)
	return ks_draw_U(lv, [=](double E, R_xlen_t i) {
	    double m = exp(ks_logexpm1_lt(log(E) - l[i]));
	    return m / (m + q);
	});
    return ks_draw_U(lv, [=](double E, R_xlen_t i) {
	return q / (expm1(E / v[i]) + q);
    });
}
