/*
 *  The Clayton family's formulas for the density and Rosenblatt kernels
 *  (R/family-clayton.R): psi(t) = (1 + t)^(-1/theta), phi(u) = u^-theta - 1,
 *  V ~ Gamma(1/theta, 1), and for a child the inner generator
 *  (1 + t)^alpha - 1, alpha = theta_p / theta_c, the Laplace exponent of
 *  an exponentially tilted stable law.
 *
 *  In sampling, the generator psi(t) = (1 + t)^(-1/theta), theta > 0, the
 *  Laplace-Stieltjes transform of the Gamma(1/theta, 1) law.  In the
 *  Marshall-Olkin construction a variable of a node with variate V is U =
 *  psi(t), t = E / V, for a standard exponential E:
 *
 *      U = exp(-log1p(t) / theta),  1 - U = -expm1(-log1p(t) / theta).
 *
 *  Where V is below e^-600, so that E / V could overflow, and for
 *  reflected variables, log1p(t) is formed from log t = log E - log V as
 *  log(1 + e^lt); where V is above
 *  e^700 (theta below about 1e-304), so that 1 / V could fall below the
 *  normal range, log1p(t) / theta is t / theta = E e^-(log V + log theta),
 *  t being below 1e-300.
 *
 *  D. G. Clayton (1978), A model for association in bivariate life tables
 *    and its application in epidemiological studies of familial tendency
 *    in chronic disease incidence, Biometrika 65, 141-151.
 *  M. Hofert (2011), Efficiently sampling nested Archimedean copulas,
 *    Comput. Statist. Data Anal. 55, 57-70.
 *  A. W. Marshall and I. Olkin (1988), Families of multivariate
 *    distributions, J. Amer. Statist. Assoc. 83, 834-841.
 */
#include "nacfamily.h"
#include "draw-u.h"
#include "logscale.h"
#include <cmath>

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

static void clayton_root_log_T(double T, double theta, int D,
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
    clayton_root_cond_inv, nullptr
};

/* ---------------------------------------------------------------- */
/* sampling                                                          */

/* log(1 + E / V) / theta from log V = l where V is above e^700 or (for
   'lt') for every V, and from 1 / V = iv otherwise */
static inline double clayton_s(double E, double iv, double l, double th,
			       double lth, bool lt)
{
    if (l > 700.)
	return E * exp(-(l + lth));
    if (lt || l < -600.)
	return ks_log1pexp(log(E) - l) / th;
    return log1p(E * iv) / th;
}

/* U (or 1 - U) for one variable of a node with 1 / V = x, log V = lv */
extern "C" SEXP k_clayton_rU(SEXP x, SEXP lv, SEXP theta, SEXP reflected)
{
    int refl = ks_U_args(x, lv, theta, reflected, "clayton_rU");
    const double th = REAL(theta)[0], lth = log(th), *iv = REAL(x),
	*l = REAL(lv);
    if (refl)
	return ks_draw_U(lv, [=](double E, R_xlen_t i) {
	    return -expm1(-clayton_s(E, iv[i], l[i], th, lth, true));
	});
    return ks_draw_U(lv, [=](double E, R_xlen_t i) {
	return exp(-clayton_s(E, iv[i], l[i], th, lth, false));
    });
}

/*
 *  Conditional inversion of the plain d-dimensional Clayton copula, an
 *  exact method without V (the R side, clayton_rcond() in
 *  R/family-clayton.R, gives the mathematics).  With a_k = theta / (1 +
 *  (k - 1) theta) and W_k uniform, the log of S_k = 1 + sum_{i <= k}
 *  psi^{-1}(U_i) moves by y_k = -a_k log W_k, and U_k = exp(-log(1 + x_k) /
 *  theta) with log(1 + x_k) = lS_{k-1} + log(expm1(y_k) + e^-lS_{k-1}), or
 *  below theta = 'small' the form log1p(e^lS_{k-1} expm1(y_k)), which
 *  keeps its relative accuracy at every theta (lS_{k-1} + log(expm1(y_k))
 *  where it overflows).
 *
 *  One call draws one column k, n uniforms in index order (those of
 *  runif(n)), and returns list(U_k, lS_k); column 1 (lS NULL) returns the
 *  uniforms themselves.
 */
static inline double clayton_unif(void)
{
    double u;
    do
	u = unif_rand();
    while (u <= 0. || u >= 1.);
    return u;
}

extern "C" SEXP k_clayton_rcond(SEXP n, SEXP lS, SEXP k, SEXP theta,
				SEXP small)
{
    double dn = Rf_asReal(n), th = Rf_asReal(theta), kk = Rf_asReal(k);
    int sm = Rf_asLogical(small);
    if (!(dn >= 0. && dn <= R_XLEN_T_MAX && dn == floor(dn)) || ISNAN(th) ||
	sm == NA_LOGICAL)
	Rf_error("clayton_rcond(): invalid arguments");
    R_xlen_t m = (R_xlen_t) dn;
    bool first = Rf_isNull(lS);
    if (!first && (!Rf_isReal(lS) || XLENGTH(lS) != m || !(kk >= 2.)))
	Rf_error("clayton_rcond(): 'lS' must hold n doubles and 'k' be at "
		 "least 2");
    SEXP out = PROTECT(Rf_allocVector(VECSXP, 2));
    SEXP U = Rf_allocVector(REALSXP, m);
    SET_VECTOR_ELT(out, 0, U);
    SEXP lS1 = Rf_allocVector(REALSXP, m);
    SET_VECTOR_ELT(out, 1, lS1);
    double *u = REAL(U), *s1 = REAL(lS1);
    GetRNGstate();
    if (first) {
	for (R_xlen_t i = 0; i < m; i++) {
	    u[i] = clayton_unif();
	    s1[i] = -th * log(u[i]);
	}
    } else {
	const double *s0 = REAL(lS), a = -(th / (1. + (kk - 1.) * th));
	for (R_xlen_t i = 0; i < m; i++) {
	    double y = a * log(clayton_unif()), l1x;
	    if (sm) {
		l1x = log1p(exp(s0[i]) * expm1(y));
		if (l1x == R_PosInf)
		    l1x = s0[i] + ks_logexpm1(y);
	    } else {
		l1x = s0[i] + log(expm1(y) + exp(-s0[i]));
	    }
	    u[i] = exp(-l1x / th);
	    s1[i] = s0[i] + y;
	}
    }
    PutRNGstate();
    UNPROTECT(1);
    return out;
}

/*
 *  The inner law of a nested pair at a small ratio alpha = theta_p /
 *  theta_c: the exponentially tilted positive stable law with Laplace
 *  transform exp(-V0 ((1 + t)^alpha - 1)), drawn on the log scale by
 *  forms that keep their accuracy as alpha goes to 0 (and at alpha = 0,
 *  where alpha = theta_p / theta_c underflows).
 *
 *  Devroye's double rejection, as the module draws it for larger alpha,
 *  forms V0^(1/alpha) X^(-(1 - alpha)/alpha) from a candidate X near its
 *  mode m and tests it by (X - m) a + ((m / X)^b - 1) K, b = (1 -
 *  alpha)/alpha, each of them terms of order 1/alpha that cancel to order
 *  1.  With c = V0 alpha, Delta = log(A(u) / A(0)) >= 0 for Zolotarev's
 *  function A at the angle u, c' = m alpha = c alpha^(-alpha/(1 - alpha))
 *  e^(-alpha Delta/(1 - alpha)), the offset y = X - m (drawn directly),
 *  r = y / m = alpha y / c' and l = log1p(r):
 *
 *      log V = log c + Delta - b l,   b l = (1 - alpha) (y / c') log1p(r) / r,
 *      test  = K phi(-b l) + a y (1 - log1p(r) / r),   K = a c' / (1 - alpha),
 *
 *  phi(x) = e^x - 1 - x, a sum of two non-negative terms (the first order
 *  cancels exactly since m is the mode); where |b l| >= 1 it is a y + K
 *  expm1(-b l), which cancels little there.  The angle's weight
 *  exp(-V0 (e^Delta - 1)) is formed from c (1 - alpha) R e^Delta-1 / Delta
 *  with R = Delta / (alpha (1 - alpha)), and R itself from the series of
 *  -log(sin x / x) = sum_k zeta(2k) x^(2k) / (k pi^(2k)) below u = 1 (its
 *  coefficients times sum_{j=1}^{2k} C(2k+1, j) alpha^(j-1) (1 - alpha)^(2k-j),
 *  which is (1 - (1 - alpha)^(2k+1) - alpha^(2k+1)) / (alpha (1 - alpha))
 *  without cancellation) and from log(sin((1 - s) u) / ((1 - s) sin u)) in
 *  the form log1p(-2 cos(u - s u/2) sin(s u/2) / sin u) - log1p(-s), s =
 *  min(alpha, 1 - alpha), above it (Delta is symmetric in alpha and
 *  1 - alpha).  As alpha goes to 0 with c fixed the method draws the
 *  Gamma(c) law, the limit of the tilted law.
 *
 *  Below the crossover V0 = 2.5 the sum of rejections costs m e^(V0/m) <= 7
 *  trials, m = max(1, round(V0)) summands, each the first candidate
 *  (V0/m)^(1/alpha) S, S positive stable by Kanter's formula, that is
 *  accepted with probability exp(-(V0/m)^(1/alpha) S).  The candidate's
 *  logarithm is (log(V0/m) - (1 - alpha) log E) / alpha + log alpha
 *  + log x + log sinc(alpha x) + (1 - alpha) log1p(w) / alpha - log sin x,
 *  x = pi U, w = -2 cos(x - alpha x/2) sin(alpha x/2) / sin x, where the
 *  division by alpha is carried as w / alpha = -cos(x - alpha x/2) x
 *  sinc(alpha x/2) / sin x.
 *
 *  Both methods make the module's draws and decisions, so that its
 *  samplers and these give the same variates up to their rounding: first
 *  the elements below the crossover in index order, for each trial a
 *  uniform and an exponential (Kanter's), then the uniform of the test;
 *  then the others in index order, for each trial the uniform that
 *  chooses the angle's proposal, a normal or a uniform for the angle, the
 *  uniform W of the first test, and where that passes a uniform that
 *  chooses the candidate's piece and a normal, a uniform or an
 *  exponential for it.  Where the law's relative spread sqrt((1 - alpha)
 *  / c) is below 2^-60 the value is its mean c, without draws.
 *
 *  L. Devroye (2009), Random variate generation for exponentially and
 *    polynomially tilted stable distributions, ACM TOMACS 19(4), 18.
 *  M. Kanter (1975), Stable densities under change of scale and total
 *    variation inequalities, Ann. Probab. 3, 697-707.
 *  V. M. Zolotarev (1966), On the representation of stable laws by
 *    integrals, Selected Transl. Math. Statist. Probab. 6, 84-88.
 */

/* zeta(2k) / (k pi^(2k)), k = 1, ..., 20: -log(sin x / x) = sum_k c_k x^(2k) */
static const double clayton_lsinc_c[20] = {
    0.16666666666666666667, 0.0055555555555555555556,
    0.00035273368606701940035, 2.6455026455026455026e-5,
    2.1377799155576933355e-6, 1.8036702340053310071e-7,
    1.5661391322766984143e-8, 1.3884130493737299423e-9,
    1.2504359176004996030e-10, 1.1402575602296091433e-11,
    1.0502923908637556408e-12, 9.7548778415937016497e-14,
    9.1234682308590978058e-15, 8.5837197618956093497e-16,
    8.1173180097277895770e-17, 7.7105275141162733456e-18,
    7.3528449327120026411e-19, 7.0361012103906523098e-20,
    6.7538472902174438451e-21, 6.5009241150343183971e-22
};

/* -log(sin(x) / x) for 0 <= x < pi: the series below 1 (20 terms reach
   (1/pi)^42), directly above */
static double clayton_Lf(double x)
{
    if (x >= 1.)
	return -log(sin(x) / x);
    double t = x * x, s = 0.;
    for (int k = 19; k >= 0; k--)
	s = s * t + clayton_lsinc_c[k];
    return s * t;
}

/* log1p(r) / r, 1 at r = 0 */
static inline double clayton_L1(double r)
{
    return r == 0. ? 1. : log1p(r) / r;
}

/* 1 - log1p(r) / r = r/2 - r^2/3 + r^3/4 - ..., by the series for |r| below
   0.01 (9 terms) */
static double clayton_M1(double r)
{
    if (r > 1e300)
	return 1.;
    if (fabs(r) >= 0.01)
	return 1. - log1p(r) / r;
    double s = 0.;
    for (int k = 10; k >= 2; k--)
	s = (k % 2 ? -1. : 1.) / k + r * s;
    return r * s;
}

/* phi(x) = e^x - 1 - x = x^2/2! + x^3/3! + ..., by the series for |x| < 1
   (20 terms) */
static double clayton_phi(double x)
{
    if (fabs(x) >= 1.)
	return expm1(x) - x;
    double s = 0.;
    for (int k = 21; k >= 2; k--)
	s = (1. + x * s) / k;
    return x * x * s;
}

struct clayton_small {
    double alpha, Ia, la, ia;   /* alpha, 1 - alpha, log alpha, 1 / alpha */
    double s, S;                /* min and max of alpha, 1 - alpha */
    double la0;                 /* log A(0) = (1 - alpha) log(1 - alpha) + alpha log alpha */
    double cb[20];              /* c_k times (1 - (1-alpha)^(2k+1) - alpha^(2k+1)) / (alpha (1 - alpha)) */
};

static void clayton_small_init(clayton_small *p, double tp, double tc)
{
    p->alpha = tp / tc;
    p->Ia = (tc - tp) / tc;
    p->la = log(tp) - log(tc);
    p->ia = tc / tp;
    p->s = p->alpha < p->Ia ? p->alpha : p->Ia;
    p->S = 1. - p->s;
    p->la0 = p->Ia * log1p(-p->alpha) + p->alpha * p->la;
    for (int k = 1; k <= 20; k++) {
	int n = 2 * k + 1;
	double binom = 1., sum = 0.;
	for (int j = 1; j <= 2 * k; j++) {
	    binom = binom * (n - j + 1) / j;
	    sum += binom * pow(p->alpha, j - 1) * pow(p->Ia, 2 * k - j);
	}
	p->cb[k - 1] = clayton_lsinc_c[k - 1] * sum;
    }
}

/* R(u) = Delta(u) / (alpha (1 - alpha)), 0 <= u < pi */
static double clayton_R(const clayton_small *p, double u)
{
    if (u <= 1.) {
	double t = u * u, s = 0.;
	for (int k = 19; k >= 0; k--)
	    s = s * t + p->cb[k];
	return s * t;
    }
    double s = p->s, S = p->S, b1;
    if (s < 1e-20)
	b1 = 1. - u / tan(u);
    else
	b1 = (log1p(-2. * cos(u - s * u / 2.) * sin(s * u / 2.) / sin(u))
	      - log1p(-s)) / s;
    return (b1 + clayton_Lf(S * u) - clayton_Lf(s * u)) / S;
}

#define CLAYTON_INTERRUPT_MASK 0xFFF

/* The logarithm of one candidate (V0 / m)^(1/alpha) S of the sum of
   rejections, log(V0 / m) = lc, S by Kanter's formula from a uniform and
   an exponential (the module's draws for a positive stable variate) */
static double clayton_small_cand(const clayton_small *p, double lc)
{
    const double pi = 3.141592653589793;
    double x = pi * unif_rand(), E = exp_rand();
    while (E == 0.)
	E = exp_rand();
    double al = p->alpha, sx = sin(x);
    double wa = -cos(x - al * x / 2.) * x * exp(-clayton_Lf(al * x / 2.)) / sx;
    double lS = p->la + log(x) - clayton_Lf(al * x) +
	p->Ia * wa * clayton_L1(al * wa) - log(sx);
    return (lc - p->Ia * log(E)) * p->ia + lS;
}

/* log V by the sum of rejections: m = max(1, round(V0)) summands, each
   the first candidate that a uniform U accepts by U <= exp(-x) */
static double clayton_small_SR(const clayton_small *p, double lV0)
{
    double m = fmax(1., round(exp(lV0))), lc = lV0 - log(m), sum = R_NegInf;
    unsigned int iter = 0;
    for (int j = 0; j < (int) m; j++) {
	double lx;
	for (;;) {
	    if ((++iter & CLAYTON_INTERRUPT_MASK) == 0)
		R_CheckUserInterrupt();
	    lx = clayton_small_cand(p, lc);
	    if (unif_rand() <= exp(-exp(lx)))
		break;
	}
	/* the running sum, on the log scale */
	double hi = fmax(sum, lx), lo = fmin(sum, lx);
	sum = lo == R_NegInf ? hi : hi + log1p(exp(lo - hi));
    }
    return sum;
}

/* (Ia / alpha) log1p(r) and r = alpha y / c' from y and log c' = lcp, with
   la = log alpha; kept finite (or infinite where the value is) where
   alpha or c' is far below the double range.  FALSE where X = m + y is not
   positive. */
static bool clayton_bl(const clayton_small *p, double y, double lcp,
		       double *r, double *bl)
{
    if (y == 0.) {
	*r = 0.;
	*bl = 0.;
	return true;
    }
    double lyc = log(fabs(y)) - lcp, lr = p->la + lyc;
    if (y < 0.) {
	if (!(lr < 0.))
	    return false;
	*r = -exp(lr);
	*bl = -exp(log(p->Ia) + lyc) * clayton_L1(*r);
    } else if (lr <= 0.) {
	*r = exp(lr);
	*bl = exp(log(p->Ia) + lyc) * clayton_L1(*r);
    } else {
	/* log1p(r) = lr + log1p(e^-lr) */
	*r = exp(lr);
	*bl = exp(log(p->Ia) - p->la + log(lr + log1p(exp(-lr))));
    }
    return true;
}

/* log V for V0 = exp(lV0) from 1.5 on: double rejection on the log scale */
static double clayton_small_DR(const clayton_small *p, double lV0)
{
    const double pi = 3.141592653589793;
    const double sqrt2 = 1.4142135623730951;
    const double c1 = 1.2533141373155001;	/* sqrt(pi/2) */
    const double c2 = 3.2533141373155;		/* 2 + c1 */
    const double c3 = 2.2533141373155;		/* 1 + c1 */
    const double sqrtpi = 1.772453850905516;
    const double two_sqrtpi = 3.544907701811032;
    const double al = p->alpha, Ia = p->Ia, lIa = log(Ia);

    double lc = lV0 + p->la, c = exp(lc);
    /* the law's relative spread sqrt(Ia / c) below 2^-60: its mean */
    if (lc - lIa > 83.17766166719343)
	return lc;
    double gamma = c * Ia, lsg = (lc + lIa) / 2., sg = exp(lsg);
    double q = c2 * sg;
    double xi = (sqrt2 * q + 1.) / pi;
    double psi = (q * exp(-gamma * pi * pi * 0.125)) / sqrtpi;
    double w1 = (c1 * xi) / sg;
    double w2 = two_sqrtpi * psi;
    double w3 = xi * pi;

    unsigned int iter = 0;
    for (;;) {
	if ((++iter & CLAYTON_INTERRUPT_MASK) == 0)
	    R_CheckUserInterrupt();
	double U = unif_rand(), angle;
	if (gamma >= 1.) {
	    if (U < w1 / (w1 + w2))
		angle = fabs(norm_rand()) / sg;
	    else {
		double W1 = unif_rand();
		angle = (1. - W1 * W1) * pi;
	    }
	} else {
	    double W1 = unif_rand();
	    angle = U < w3 / (w2 + w3) ? W1 * pi : (1. - W1 * W1) * pi;
	}
	double W = unif_rand();
	if (!(angle < pi))
	    continue;
	double R = clayton_R(p, angle), D = al * Ia * R;
	double zeta = exp(-D / 2.);
	/* (1 + alpha zeta / sg)^(-1/alpha) = exp(-l1), l1 = log1p(rz) /
	   alpha = (zeta / sg) log1p(rz) / rz, rz = alpha zeta / sg */
	double lzs = -D / 2. - lsg, lrz = p->la + lzs, l1;
	if (lrz > 690.)
	    l1 = R_PosInf;
	else
	    l1 = exp(lzs) * clayton_L1(exp(lrz));
	double z = 1. / -expm1(-l1);
	double g = 0.;
	if (gamma >= 1.)
	    g = xi * exp(-gamma * angle * angle * 0.5);
	if (angle > 0.)
	    g = g + psi / sqrt(pi - angle);
	if (gamma < 1.)
	    g = g + xi;
	/* V0 (e^Delta - 1) */
	double Lam = c * (Ia * R) * (D == 0. ? 1. : expm1(D) / D);
	double rho = g * ((exp(Lam) * pi) / (c3 * exp(-lzs) + z));
	double Wrho = rho * W;
	if (!(Wrho <= 1.))
	    continue;

	double lga = (D + p->la0) / Ia, a = exp(lga);
	double lcp = lc - (al / Ia) * (p->la + D);
	double delta = exp((lcp - lga) / 2.);
	double a3 = z / a, a1 = c1 * delta;
	double s = (a1 + delta) + a3;
	double V = unif_rand(), y, N = 0., E = 0.;
	int piece;
	if (V < a1 / s) {
	    N = norm_rand();
	    y = -fabs(N) * delta;
	    piece = 1;
	} else if (V < (a1 + delta) / s) {
	    y = unif_rand() * delta;
	    piece = 2;
	} else {
	    E = exp_rand();
	    y = delta + a3 * E;
	    piece = 3;
	}
	double r, bl;
	if (!clayton_bl(p, y, lcp, &r, &bl))
	    continue;
	double K = a * exp(lcp) / Ia, T;
	if (fabs(bl) < 1.)
	    T = K * clayton_phi(-bl) + a * y * clayton_M1(r);
	else if (bl == R_NegInf)
	    T = R_PosInf;
	else
	    T = a * y + K * expm1(-bl);
	if (piece == 1)
	    T = T - N * N * 0.5;
	else if (piece == 3)
	    T = T - E;
	if (T <= -log(Wrho))
	    return lc + D - bl;
    }
}

/* log V of the tilted law for each element of lV0 (the parent's log V),
   alpha = theta_p / theta_c: first the elements with V0 below the
   crossover by the sum of rejections, then the others by double
   rejection, each group in index order (the module's order) */
extern "C" SEXP k_clayton_rV01_small(SEXP lV0, SEXP theta_p, SEXP theta_c,
				     SEXP crossover)
{
    if (!Rf_isReal(lV0))
	Rf_error("clayton_rV01_small(): 'lV0' must be a double vector");
    double tp = Rf_asReal(theta_p), tc = Rf_asReal(theta_c),
	cross = Rf_asReal(crossover);
    if (!(tp > 0. && tp < tc && tc < R_PosInf))
	Rf_error("clayton_rV01_small(): 0 < theta_p < theta_c < Inf needed");
    if (!(cross >= 0. && cross <= 2.5))
	Rf_error("clayton_rV01_small(): 'crossover' must be in [0, 2.5]");
    R_xlen_t n = XLENGTH(lV0);
    const double *l0 = REAL(lV0);
    for (R_xlen_t i = 0; i < n; i++)
	if (ISNAN(l0[i]) || l0[i] == R_PosInf)
	    Rf_error("clayton_rV01_small(): 'lV0' must be below Inf");
    clayton_small p;
    clayton_small_init(&p, tp, tc);
    SEXP out = PROTECT(Rf_allocVector(REALSXP, n));
    double *lv = REAL(out);
    GetRNGstate();
    for (R_xlen_t i = 0; i < n; i++)
	if (exp(l0[i]) < cross)
	    lv[i] = clayton_small_SR(&p, l0[i]);
    for (R_xlen_t i = 0; i < n; i++)
	if (!(exp(l0[i]) < cross))
	    lv[i] = clayton_small_DR(&p, l0[i]);
    PutRNGstate();
    UNPROTECT(1);
    return out;
}
