/*
 *  The Joe family's formulas for the density and Rosenblatt kernels
 *  (R/family-joe.R): psi(t) = 1 - (1 - e^-t)^(1/theta), V Sibuya(1/theta),
 *  and for a child the inner generator -log(1 - (1 - e^-t)^alpha),
 *  alpha = theta_p / theta_c, the Laplace exponent of sums of
 *  Sibuya(alpha) variates.  With G(z) = 1 - (1 - z)^a,
 *  z^m G^(m)(z) = c_m(a) (z / (1 - z))^m (1 - z)^a for m >= 1.
 *
 *  In sampling, the generator psi(t) = 1 - (1 - e^-t)^(1/theta), theta >=
 *  1, the Laplace-Stieltjes transform of the Sibuya law with alpha =
 *  1/theta.  In the Marshall-Olkin construction a variable of a node with
 *  variate V is U = psi(E / V) for a standard exponential E:
 *
 *      U = -expm1(log(1 - e^-t) / theta),  t = E / V,
 *      1 - U = exp(log(1 - e^-t) / theta)  (reflected),
 *
 *  with log(1 - e^-t) in Maechler's two forms.  Where V is above e^600, so
 *  that 1 / V could underflow, and for reflected variables, t is carried
 *  as log t = log E - log V, for which log(1 - e^-t) is log t - t / 2 when
 *  t underflows.
 *
 *  H. Joe (1993), Parametric families of multivariate distributions with
 *    given margins, J. Multivariate Anal. 46, 262-282.
 *  M. Hofert (2011), Efficiently sampling nested Archimedean copulas,
 *    Comput. Statist. Data Anal. 55, 57-70.
 *  M. Maechler (2012), Accurately computing log(1 - exp(-|a|)), vignette
 *    of the R package Rmpfr.
 */
#include "nacfamily.h"
#include "draw-u.h"
#include "logscale.h"
#include <cmath>

/* log(-log(1 - e^-t)) from lt = log t */
static double joe_lml1(double lt)
{
    if (lt > std::log(700.))
	return nac_logmlog1mexp(-std::exp(lt));
    return std::log(-nac_log1mexp_lt(lt));
}

static double joe_psiInv_log(double u, double theta)
{
    return nac_logmlog1mexp(theta * std::log1p(-u));
}

static double joe_psiInv1m_log(double w, double theta)
{
    return nac_logmlog1mexp(theta * std::log(w));
}

/* |phi'(u)| = theta (1 - u)^(theta - 1) / (1 - (1 - u)^theta) */
static double joe_psiInvD_log(double u, double theta)
{
    double l1 = std::log1p(-u);
    return std::log(theta) + (theta - 1) * l1 - nac_log1mexp(-theta * l1);
}

static double joe_psiInvD1m_log(double w, double theta)
{
    double l1 = std::log(w);
    return std::log(theta) + (theta - 1) * l1 - nac_log1mexp(-theta * l1);
}

/* -log(1 - (1 - e^-t)^alpha), t - log(alpha) for large t */
static double joe_inner_log(double lt, double theta_p, double theta_c)
{
    double alpha = theta_p / theta_c;
    if (lt > std::log(30.))
	return std::log(std::exp(lt) - std::log(alpha));
    return nac_logmlog1mexp(alpha * nac_log1mexp_lt(lt));
}

/* x_j = c_j(alpha) (z / (1 - z))^j (1 - z)^alpha / (1 - (1 - z)^alpha) */
static void joe_inner_aw(double lt, double theta_p, double theta_c,
			 double *la, double *lw)
{
    double alpha = theta_p / theta_c;
    double lml1 = joe_lml1(lt);
    double l1 = -std::exp(lml1);
    *la = -std::exp(lt) - l1;
    *lw = alpha * l1 - nac_log1mexp_lt(std::log(alpha) + lml1);
}

/* log c_k(1/theta), k = 1..D (aux[k - 1]) */
static int joe_root_aux(int D)
{
    return D > 0 ? D : 1;
}

static void joe_root_prep(double theta, int D, double *aux)
{
    if (D > 0)
	nac_power_lc(1 / theta, (theta - 1) / theta, D, aux);
}

static void joe_root_log(double lt, double theta, int D, const double *aux,
			 double *out)
{
    double a0 = 1 / theta;
    double t = std::exp(lt);
    double lml1 = joe_lml1(lt);
    double l1 = -std::exp(lml1);                  /* log(1 - z) */
    out[0] = nac_log1mexp_lt(lml1 - std::log(theta));
    for (int k = 1; k <= D; k++)
	out[k] = aux[k - 1] + k * (-t - l1) + a0 * l1;
}

static double joe_psi_lt(double lt, double theta)
{
    return -std::expm1(nac_log1mexp_lt(lt) / theta);
}

static double joe_psi1m_lt(double lt, double theta)
{
    return std::exp(nac_log1mexp_lt(lt) / theta);
}

static void joe_pair(double l1, double theta, double ltheta, double *lphi,
		     double *ldphi)
{
    double x = theta * l1;
    *lphi = nac_logmlog1mexp(x);
    *ldphi = ltheta + (theta - 1) * l1 - nac_log1mexp(-x);
}

static void joe_psiInv_pair(double u, double theta, double ltheta,
			    double *lphi, double *ldphi)
{
    joe_pair(std::log1p(-u), theta, ltheta, lphi, ldphi);
}

static void joe_psiInv1m_pair(double w, double theta, double ltheta,
			      double *lphi, double *ldphi)
{
    joe_pair(std::log(w), theta, ltheta, lphi, ldphi);
}

extern const nac_kfamily nac_kfamily_joe = {
    "joe", 1,
    joe_psiInv_log, joe_psiInv1m_log,
    joe_psiInvD_log, joe_psiInvD1m_log,
    joe_psiInv_pair, joe_psiInv1m_pair,
    joe_inner_log, joe_inner_aw,
    joe_root_aux, joe_root_prep, joe_root_log,
    joe_psi_lt, joe_psi1m_lt,
    nullptr, nullptr, nullptr,
    nullptr, nullptr
};

/* ---------------------------------------------------------------- */
/* sampling                                                          */

/* U (or 1 - U) for one variable of a node with 1 / V = x, log V = lv */
extern "C" SEXP k_joe_rU(SEXP x, SEXP lv, SEXP theta, SEXP reflected)
{
    int refl = ks_U_args(x, lv, theta, reflected, "joe_rU");
    const double th = REAL(theta)[0], *iv = REAL(x), *l = REAL(lv);
    if (refl)
	return ks_draw_U(lv, [=](double E, R_xlen_t i) {
	    return exp(ks_log1mexp_lt(log(E) - l[i]) / th);
	});
    return ks_draw_U(lv, [=](double E, R_xlen_t i) {
	if (l[i] > 600.)
	    return -expm1(ks_log1mexp_lt(log(E) - l[i]) / th);
	return -expm1(ks_log1mexp(E * iv[i]) / th);
    });
}
