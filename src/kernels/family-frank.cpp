/*
 *  The Frank family's formulas for the density and Rosenblatt kernels
 *  (R/family-frank.R): psi(t) = -log(1 - (1 - e^-theta) e^-t) / theta,
 *  V logarithmic with p = 1 - e^-theta, and for a child the inner law of
 *  sums of Sibuya(alpha) variates tilted by p_c^X, alpha = theta_p /
 *  theta_c.  With G the probability generating function of V,
 *  z^m G^(m)(z) = (m - 1)! / theta (p z / (1 - p z))^m for m >= 1.
 *
 *  In sampling, the generator psi(t) = -log(1 - (1 - e^-theta) e^-t) /
 *  theta, theta > 0, the Laplace-Stieltjes transform of the logarithmic law
 *  with p = 1 - e^-theta.  In the Marshall-Olkin construction a variable of
 *  a node with variate V (a whole number) is U = psi(t), t = E / V, for a
 *  standard exponential E.  Where (1 - e^-theta) e^-t is near 1 (t at most
 *  log 2, theta above log 2) the logarithm is taken of the sum of the
 *  positive -expm1(-t) and e^-(theta + t), which keeps its value where 1 -
 *  e^-theta rounds to 1; elsewhere log1p() of the small product
 *  expm1(-theta) e^-t keeps the relative accuracy.  A reflected variable is
 *
 *      1 - U = log1p((e^theta - 1)(1 - e^-t)) / theta,
 *
 *  the product carried in logarithms from log t = log E - log V.  Below
 *  theta = 2^-53, psi(t) = e^-t (1 - (theta/2)(1 - e^-t) + O(theta^2)) and
 *  1 - psi(t) = (1 - e^-t)(1 + (theta/2) e^-t + O(theta^2)) are e^-t and
 *  -expm1(-t) to double precision (where theta falls below the normal
 *  range the forms above would lose it).
 *
 *  The bivariate density (Genest 1987) is
 *
 *      c(u, v) = theta (1 - e^-theta) e^{-theta (u + v)} / D^2,
 *      D = e^{-theta u} (1 - e^{-theta v}) + e^{-theta v} (1 - e^{-theta (1 - v)}),
 *
 *  D a sum of non-negative terms (frank_biv_log()).
 *
 *  M. J. Frank (1979), On the simultaneous associativity of F(x, y) and
 *    x + y - F(x, y), Aequationes Math. 19, 194-226.
 *  C. Genest (1987), Frank's family of bivariate distributions,
 *    Biometrika 74, 549-555.
 *  M. Hofert (2011), Efficiently sampling nested Archimedean copulas,
 *    Comput. Statist. Data Anal. 55, 57-70.
 *  A. W. Marshall and I. Olkin (1988), Families of multivariate
 *    distributions, J. Amer. Statist. Assoc. 83, 834-841.
 */
#include "nacfamily.h"
#include "draw-u.h"
#include "logscale.h"
#include <cmath>

/* log(1 - (1 - e^-theta) e^-t), t >= 0, given em = expm1(-theta) */
static double frank_log1mpe_em(double t, double theta, double em)
{
    if (t <= nac_ln2 && theta > nac_ln2)
	return std::log(-std::expm1(-t) + std::exp(-(theta + t)));
    return std::log1p(em * std::exp(-t));
}

static double frank_log1mpe(double t, double theta)
{
    return frank_log1mpe_em(t, theta, std::expm1(-theta));
}

/* 1 - e^-x, x >= 0 */
static inline double frank_1mexp(double x)
{
    return x > nac_ln2 ? 1 - std::exp(-x) : -std::expm1(-x);
}

/* the same given e = e^-x */
static inline double frank_1mexp_e(double x, double e)
{
    return x > nac_ln2 ? 1 - e : -std::expm1(-x);
}

/* log(-log(1 - p e^-t)) */
static double frank_lmL(double t, double theta)
{
    if (t > 30)
	return nac_logmlog1mexp(nac_log1mexp(theta) - t);
    return std::log(-frank_log1mpe(t, theta));
}

/* phi(u) = log(1 + x), x = e^{-theta u} (1 - e^{-theta (1 - u)}) / (1 - e^{-theta u}) */
static double frank_psiInv_log(double u, double theta)
{
    double tu = theta * u;
    double lx = -tu + std::log(-std::expm1(-theta * (1 - u))) -
	std::log(-std::expm1(-tu));
    return nac_loglog1pexp(lx);
}

static double frank_psiInv1m_log(double w, double theta)
{
    double tu = theta * (1 - w);
    double lx = -tu + std::log(-std::expm1(-theta * w)) -
	std::log(-std::expm1(-tu));
    return nac_loglog1pexp(lx);
}

/* |phi'(u)| = theta / (e^(theta u) - 1) */
static double frank_psiInvD_log(double u, double theta)
{
    return std::log(theta) - nac_logexpm1(theta * u);
}

static double frank_psiInvD1m_log(double w, double theta)
{
    return std::log(theta) - nac_logexpm1(theta * (1 - w));
}

static double frank_inner_log(double lt, double theta_p, double theta_c)
{
    double alpha = theta_p / theta_c;
    double lq = std::log(alpha) +
	nac_loglog1pexp(nac_logexpm1(theta_c) + nac_log1mexp_lt(lt));
    double lr = nac_logexpm1_lt(lq) - nac_logexpm1(theta_p);
    if (lr < std::log(0.5))
	return nac_logmlog1mexp(lr);
    double t = std::exp(lt);
    double lmw = t > 30 ? nac_logmlog1mexp(std::log1p(-std::exp(-theta_c)) - t)
	: std::log(-frank_log1mpe(t, theta_c));
    lmw = std::log(alpha) + lmw;
    return std::log(std::log(-std::expm1(-theta_p)) - nac_log1mexp_lt(lmw));
}

/* G(z) = (1 - (1 - p_c z)^alpha) / p_p; y = p_c z:
   x_j = c_j(alpha) (y / (1 - y))^j (1 - y)^alpha / (1 - (1 - y)^alpha) */
static void frank_inner_aw(double lt, double theta_p, double theta_c,
			   double *la, double *lw)
{
    double alpha = theta_p / theta_c;
    double t = std::exp(lt);
    double lmL = frank_lmL(t, theta_c);
    double L = -std::exp(lmL);
    *la = nac_log1mexp(theta_c) - t - L;
    *lw = alpha * L - nac_log1mexp_lt(std::log(alpha) + lmL);
}

/* the constants log p, lgamma(k) - log theta (k = 1..D), expm1(-theta),
   log theta and log(p / theta) */
static int frank_root_aux(int D)
{
    return D + 4;
}

static void frank_root_prep(double theta, int D, double *aux)
{
    aux[0] = nac_log1mexp(theta);
    for (int k = 1; k <= D; k++)
	aux[k] = std::lgamma((double) k) - std::log(theta);
    aux[D + 1] = std::expm1(-theta);
    aux[D + 2] = std::log(theta);
    aux[D + 3] = std::log(-aux[D + 1] / theta);
}

static void frank_root_log_T(double t, double theta, int D,
			     const double *aux, double *out);

static void frank_root_log(double lt, double theta, int D, const double *aux,
			   double *out)
{
    frank_root_log_T(std::exp(lt), theta, D, aux, out);
}

static double frank_psi_lt(double lt, double theta)
{
    return -frank_log1mpe(std::exp(lt), theta) / theta;
}

/* 1 - psi(t) = log1p((e^theta - 1) (1 - e^-t)) / theta */
static double frank_psi1m_lt(double lt, double theta)
{
    return std::exp(nac_loglog1pexp(nac_logexpm1(theta) + nac_log1mexp_lt(lt)) -
		    std::log(theta));
}

/* log(e^(theta u) - 1) = log(1 - e^{-theta u}) + theta u shares the
   difference 1 - e^{-theta u} with phi = log(1 + x); x is formed on the
   natural scale where it lies well inside the double range, and from its
   logarithm elsewhere */
static void frank_pair(double tu, double tw, double ltheta, double *lphi,
		       double *ldphi)
{
    double e = std::exp(-tu), a = frank_1mexp_e(tu, e), b = frank_1mexp(tw);
    double la = std::log(a);
    *ldphi = ltheta - (tu > 36 ? nac_logexpm1(tu) : la + tu);
    double x = e * b / a;
    if (x > 1e-300 && x < 1e300)
	*lphi = std::log(nac_log1p_pos(x));
    else
	*lphi = nac_loglog1pexp(-tu + std::log(b) - la);
}

static void frank_psiInv_pair(double u, double theta, double ltheta,
			      double *lphi, double *ldphi)
{
    frank_pair(theta * u, theta * (1 - u), ltheta, lphi, ldphi);
}

static void frank_psiInv1m_pair(double w, double theta, double ltheta,
				double *lphi, double *ldphi)
{
    frank_pair(theta * (1 - w), theta * w, ltheta, lphi, ldphi);
}

/* phi = log(1 + x), x = e^{-theta u} (1 - e^{-theta (1 - u)}) / (1 - e^{-theta u}) */
static void frank_nat(double tu, double tw, double ltheta, double *phi,
		      double *ldphi)
{
    double e = std::exp(-tu), a = frank_1mexp_e(tu, e), b = frank_1mexp(tw);
    *ldphi = ltheta - (tu > 36 ? nac_logexpm1(tu) : std::log(a) + tu);
    double x = e * b / a;
    *phi = x > 1e-300 ? nac_log1p_pos(x) : 0;
}

static void frank_psiInv_nat(double u, double theta, double ltheta,
			     double *phi, double *ldphi)
{
    frank_nat(theta * u, theta * (1 - u), ltheta, phi, ldphi);
}

static void frank_psiInv1m_nat(double w, double theta, double ltheta,
			       double *phi, double *ldphi)
{
    frank_nat(theta * (1 - w), theta * w, ltheta, phi, ldphi);
}

/* L = -log(1 - p e^-t) and its logarithm; log(p z / (1 - p z)) = log p - t + L */
static void frank_root_log_T(double t, double theta, int D,
			     const double *aux, double *out)
{
    double L, lmL;
    if (t > 30) {
	lmL = nac_logmlog1mexp(aux[0] - t);
	L = std::exp(lmL);
    } else {
	L = -frank_log1mpe_em(t, theta, aux[D + 1]);
	lmL = std::log(L);
    }
    double lrat = aux[0] - t + L;
    out[0] = lmL - aux[D + 2];
    for (int k = 1; k <= D; k++)
	out[k] = aux[k] + k * lrat;
}

/* log c(x, y) of the bivariate copula, from the root's constants aux at
   D = 2 (aux[5] = log q(1) below).  With h = theta (y - x) / 2 and
   q(s) = (1 - e^{-theta s}) / theta,
     c = q(1) / (e^h q(y) + e^-h q(1 - y))^2,
   D e^{theta (x + y) / 2} / theta above, whose two terms are formed on the
   natural scale (h is at most theta / 2) and on the log scale where e^h
   would leave the double range.  q(s) keeps its relative accuracy as
   theta s goes to 0, where c goes to 1; NaN where theta y or theta (1 - y)
   falls below the normal range. */
static double frank_biv_log(double x, double xb, double y, double yb,
			    double theta, const double *aux)
{
    (void) xb;
    double ty = theta * y, tyb = theta * yb;
    if (!(ty >= 2.2250738585072014e-308 && tyb >= 2.2250738585072014e-308))
	return NAN;
    double qy = frank_1mexp(ty) / theta, qyb = frank_1mexp(tyb) / theta;
    double lq1 = aux[5];
    double h = theta * (y - x) / 2;
    if (std::fabs(h) < 300) {
	double e = std::exp(h);
	return lq1 - 2 * std::log(e * qy + qyb / e);
    }
    return lq1 - 2 * nac_lse2(h + std::log(qy), std::log(qyb) - h);
}

extern const nac_kfamily nac_kfamily_frank = {
    "frank", 1,
    frank_psiInv_log, frank_psiInv1m_log,
    frank_psiInvD_log, frank_psiInvD1m_log,
    frank_psiInv_pair, frank_psiInv1m_pair,
    frank_inner_log, frank_inner_aw,
    frank_root_aux, frank_root_prep, frank_root_log,
    frank_psi_lt, frank_psi1m_lt,
    frank_psiInv_nat, frank_psiInv1m_nat, frank_root_log_T,
    nullptr, frank_biv_log
};

/* ---------------------------------------------------------------- */
/* sampling                                                          */

/* U (or 1 - U) for one variable of a node with V = x, log V = lv */
extern "C" SEXP k_frank_rU(SEXP x, SEXP lv, SEXP theta, SEXP reflected)
{
    int refl = ks_U_args(x, lv, theta, reflected, "frank_rU");
    const double th = REAL(theta)[0], *v = REAL(x), *l = REAL(lv);
    if (th < 1.1102230246251565e-16) {
	if (refl)
	    return ks_draw_U(lv, [=](double E, R_xlen_t i) {
		return -expm1(-(E / v[i]));
	    });
	return ks_draw_U(lv, [=](double E, R_xlen_t i) {
	    return exp(-(E / v[i]));
	});
    }
    if (refl) {
	const double lem1 = ks_logexpm1(th), lth = log(th);
	return ks_draw_U(lv, [=](double E, R_xlen_t i) {
	    return exp(ks_loglog1pexp(lem1 + ks_log1mexp_lt(log(E) - l[i]))
		       - lth);
	});
    }
    if (th > M_LN2) {
	const double em1 = expm1(-th);
	return ks_draw_U(lv, [=](double E, R_xlen_t i) {
	    double t = E / v[i];
	    double L = t <= M_LN2 ? log(-expm1(-t) + exp(-(th + t)))
		: log1p(em1 * exp(-t));
	    return -L / th;
	});
    }
    const double em1 = expm1(-th);
    return ks_draw_U(lv, [=](double E, R_xlen_t i) {
	return -log1p(em1 * exp(-(E / v[i]))) / th;
    });
}
