/*
 *  The Clayton family's formulas for the density and Rosenblatt kernels
 *  (R/family-clayton.R): psi(t) = (1 + t)^(-1/theta), phi(u) = u^-theta - 1,
 *  V ~ Gamma(1/theta, 1), and for a child the inner generator
 *  (1 + t)^alpha - 1, alpha = theta_p / theta_c, the Laplace exponent of
 *  an exponentially tilted stable law.
 *
 *  D. G. Clayton (1978), A model for association in bivariate life tables
 *    and its application in epidemiological studies of familial tendency
 *    in chronic disease incidence, Biometrika 65, 141-151.
 *  M. Hofert (2011), Efficiently sampling nested Archimedean copulas,
 *    Comput. Statist. Data Anal. 55, 57-70.
 */
#include "nacfamily.h"

/* phi(u) = expm1(-theta log u) */
static double clayton_psiInv_log(double u, double theta)
{
    return nac_logexpm1(-theta * std::log(u));
}

static double clayton_psiInv1m_log(double w, double theta)
{
    return nac_logexpm1(-theta * std::log1p(-w));
}

/* |phi'(u)| = theta u^(-theta - 1) */
static double clayton_psiInvD_log(double u, double theta)
{
    return std::log(theta) - (theta + 1) * std::log(u);
}

static double clayton_psiInvD1m_log(double w, double theta)
{
    return std::log(theta) - (theta + 1) * std::log1p(-w);
}

/* expm1(alpha log(1 + t)), and alpha t (1 + (alpha - 1) t / 2) for tiny t */
static double clayton_inner_log(double lt, double theta_p, double theta_c)
{
    double alpha = theta_p / theta_c;
    if (lt < -37)
	return std::log(alpha) + lt + std::log1p((alpha - 1) * std::exp(lt) / 2);
    return nac_logexpm1(alpha * nac_log1pexp(lt));
}

/* g(T) = (1 + T)^alpha - 1: x_j = c_j(alpha) (1 + T)^(alpha - j) */
static void clayton_inner_aw(double lt, double theta_p, double theta_c,
			     double *la, double *lw)
{
    double l1 = nac_log1pexp(lt);
    *la = -l1;
    *lw = theta_p / theta_c * l1;
}

/* E[V^i e^{-VT}] = (1/theta)_i (1 + T)^(-1/theta - i), (x)_i rising:
   the constants log (1/theta)_i, i = 0..D */
static int clayton_root_aux(int D)
{
    return D + 1;
}

static void clayton_root_prep(double theta, int D, double *aux)
{
    aux[0] = 0;
    for (int i = 1; i <= D; i++)
	aux[i] = aux[i - 1] + std::log(1 / theta + (i - 1));
}

static void clayton_root_log(double lt, double theta, int D, const double *aux,
			     double *out)
{
    double l1 = nac_log1pexp(lt);
    for (int i = 0; i <= D; i++)
	out[i] = -l1 * (1 / theta + i) + aux[i];
}

static double clayton_psi_lt(double lt, double theta)
{
    return std::exp(-nac_log1pexp(lt) / theta);
}

static double clayton_psi1m_lt(double lt, double theta)
{
    return -std::expm1(-nac_log1pexp(lt) / theta);
}

static void clayton_psiInv_pair(double u, double theta, double ltheta,
				double *lphi, double *ldphi)
{
    double lu = std::log(u);
    *lphi = nac_logexpm1(-theta * lu);
    *ldphi = ltheta - (theta + 1) * lu;
}

static void clayton_psiInv1m_pair(double w, double theta, double ltheta,
				  double *lphi, double *ldphi)
{
    double lu = std::log1p(-w);
    *lphi = nac_logexpm1(-theta * lu);
    *ldphi = ltheta - (theta + 1) * lu;
}

/* phi(u) = e^x - 1, x = -theta log u */
static void clayton_nat(double lu, double theta, double ltheta, double *phi,
			double *ldphi)
{
    double x = -theta * lu;
    *phi = x > nac_ln2 ? std::exp(x) - 1 : std::expm1(x);
    *ldphi = ltheta - (theta + 1) * lu;
}

static void clayton_psiInv_nat(double u, double theta, double ltheta,
			       double *phi, double *ldphi)
{
    clayton_nat(std::log(u), theta, ltheta, phi, ldphi);
}

static void clayton_psiInv1m_nat(double w, double theta, double ltheta,
				 double *phi, double *ldphi)
{
    clayton_nat(std::log1p(-w), theta, ltheta, phi, ldphi);
}

static void clayton_root_log_T(double T, double lt, double theta, int D,
			       const double *aux, double *out)
{
    double l1 = nac_log1p_pos(T);
    for (int i = 0; i <= D; i++)
	out[i] = -l1 * (1 / theta + i) + aux[i];
}

/* mu_a(T) is proportional to (1 + T)^(-b), b = 1/theta + a, so that
   q = -log C = b log(1 + t / (1 + T0)) and t = (1 + T0) expm1(q / b): the
   conditional inversion of the plain Clayton copula */
static double clayton_root_cond_inv(double T0, double lt0, double theta,
				    int a, double q)
{
    double b = 1 / theta + a;
    double l1 = T0 > 0 && T0 < INFINITY ? nac_log1p_pos(T0) : nac_log1pexp(lt0);
    return l1 + nac_logexpm1(q / b);
}

extern const nac_kfamily nac_kfamily_clayton = {
    "clayton", 0,
    clayton_psiInv_log, clayton_psiInv1m_log,
    clayton_psiInvD_log, clayton_psiInvD1m_log,
    clayton_psiInv_pair, clayton_psiInv1m_pair,
    clayton_inner_log, clayton_inner_aw,
    clayton_root_aux, clayton_root_prep, clayton_root_log,
    clayton_psi_lt, clayton_psi1m_lt,
    clayton_psiInv_nat, clayton_psiInv1m_nat, clayton_root_log_T,
    clayton_root_cond_inv
};
