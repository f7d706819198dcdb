/*
 *  The conditional distributions of nested Archimedean copulas and their
 *  inverses, point by point: the path evaluation and the root search of
 *  R/rosenblatt.R compiled.
 *
 *  Column k of the Rosenblatt transform (Rosenblatt 1952) is
 *
 *    C(u_k | u_1..u_{k-1}) = M_{J_k}(t) / M_{J_k}(0),  t = phi_{n(k)}(u_k),
 *
 *  M_J the moment of density.cpp with the variables of J differentiated,
 *  and d/dt M_{J_k} = -M_{J_k + k}.  Only the path from the root to the
 *  node of column k depends on t; R/rosenblatt.R forms, for every node l
 *  of the path, the product F_l of its own message and the messages of its
 *  children off the path, and the log sum lt_l of its own phi and of the
 *  inner generators of those children.  Here the path is evaluated from
 *  its lowest node upwards: log T = lse(lt_l, inner generator of the node
 *  below at its log T), the message below carried through its inner law
 *  (its Bell table) and multiplied by F_l, and at the root the moment
 *  sum_i P_i E[b_i(V_0) e^{-V_0 T}].
 *
 *  The inverse solves log(-log C(x_k | .)) = log(-log u_k) in s = log t:
 *  q(s) = log M(0) - log M(e^s) increases in s with derivative
 *  e^{g - h + s} (h, g the log moments without and with k differentiated),
 *  and log q is near-linear in s where C is near 1 and near 0.  Newton
 *  steps are kept inside the bracket of the root found so far and must
 *  halve every two steps, else the bracket is bisected (the safeguard of
 *  Numerical Recipes' rtsafe); while the bracket is open on one side a step
 *  goes at most 2^(i + 3) towards it at step i.  The search ends at a step
 *  below tol max(1, |s|), or at a Newton step below sqrt(tol) max(1, |s|)
 *  after one a hundred times larger, where the convergence is quadratic
 *  and the error left about the square of the step.  Where the column's node
 *  is the root, its message a monomial V^a and the family inverts the
 *  root's conditional distribution in closed form (root_cond_inv, the
 *  conditional inversion of a plain copula), that is taken instead.
 *
 *  M. Rosenblatt (1952), Remarks on a multivariate transformation, Ann.
 *    Math. Statist. 23, 470-472.
 *  W. H. Press, S. A. Teukolsky, W. T. Vetterling and B. P. Flannery
 *    (2007), Numerical Recipes, 3rd ed., Cambridge University Press,
 *    Sect. 9.4.
 */
#include "kernels.h"
#include "density.h"
#include <R_ext/Utils.h>
#include <cstring>

static SEXP list_elt(SEXP x, const char *name)
{
    return nac_list_elt(x, name, "path");
}

/* a message: log coefficients of degree D, one column or one per point */
struct ros_msg {
    int D, ncol;                /* ncol 0: the constant 1 */
    const double *x;
};

static ros_msg ros_msg_read(SEXP X)
{
    ros_msg m = {0, 0, nullptr};
    if (Rf_isNull(X))
	return m;
    m.D = Rf_nrows(X) - 1;
    m.ncol = Rf_ncols(X);
    m.x = REAL(X);
    return m;
}

/* the root's moments, with their constants for each degree formed as
   they are first needed */
struct ros_root {
    const nac_kfamily *fam;
    double theta;
    int indep, maxD;
    double **aux;
};

static void ros_root_moments(ros_root *r, double lt, int D, double *mu)
{
    if (r->indep) {
	int keep = r->fam->factorial ? (D + 1 < 2 ? D + 1 : 2) : D + 1;
	double e = -std::exp(lt);
	for (int i = 0; i <= D; i++)
	    mu[i] = i < keep ? e : -INFINITY;
	return;
    }
    if (!r->aux[D]) {
	int na = r->fam->root_aux(D);
	r->aux[D] = (double *) R_alloc(na > 0 ? na : 1, sizeof(double));
	r->fam->root_prep(r->theta, D, r->aux[D]);
    }
    r->fam->root_log(lt, r->theta, D, r->aux[D], mu);
}

struct ros_path {
    int np, nb, maxD;
    const nac_kfamily *fam;
    const double *theta;        /* of the path's nodes, root first */
    ros_msg *F, Fp;
    const double **lt;          /* lt_l, nb values each */
    const double **lB;          /* Bell table of node l's inner law, or NULL */
    int *ldB;
    ros_root root;
    double *lf;
    /* workspace */
    double *h, *g, *tmp, *prod, *pwork, *mu;
};

static void ros_path_read(SEXP P, ros_path *p)
{
    SEXP kern = list_elt(P, "kernel");
    p->fam = nac_kfamily_get(CHAR(STRING_ELT(kern, 0)));
    if (!p->fam)
	Rf_error("no compiled formulas for the family '%s'",
		 CHAR(STRING_ELT(kern, 0)));
    SEXP th = list_elt(P, "theta"), F = list_elt(P, "F"),
	lt = list_elt(P, "lt"), lB = list_elt(P, "lB");
    int np = LENGTH(th);
    p->np = np;
    p->theta = REAL(th);
    p->nb = Rf_asInteger(list_elt(P, "nb"));
    p->F = (ros_msg *) R_alloc(np, sizeof(ros_msg));
    p->lt = (const double **) R_alloc(np, sizeof(double *));
    p->lB = (const double **) R_alloc(np, sizeof(double *));
    p->ldB = (int *) R_alloc(np, sizeof(int));
    int maxD = 0;
    for (int l = 0; l < np; l++) {
	p->F[l] = ros_msg_read(VECTOR_ELT(F, l));
	if (p->F[l].ncol > 1 && p->F[l].ncol != p->nb)
	    Rf_error("a message must have one column or one per point");
	SEXP ltl = VECTOR_ELT(lt, l);
	if (LENGTH(ltl) != p->nb)
	    Rf_error("'lt' must have one value per point");
	p->lt[l] = REAL(ltl);
	SEXP B = VECTOR_ELT(lB, l);
	p->lB[l] = Rf_isNull(B) ? nullptr : REAL(B);
	p->ldB[l] = Rf_isNull(B) ? 0 : Rf_nrows(B);
	maxD += p->F[l].D;
    }
    p->Fp = ros_msg_read(list_elt(P, "Fp"));
    if (p->Fp.ncol > 1 && p->Fp.ncol != p->nb)
	Rf_error("a message must have one column or one per point");
    maxD += p->Fp.D + 1;
    p->maxD = maxD;
    p->root.fam = p->fam;
    p->root.theta = p->theta[0];
    p->root.indep = Rf_asLogical(list_elt(P, "root_indep"));
    p->root.maxD = maxD;
    p->root.aux = (double **) R_alloc(maxD + 1, sizeof(double *));
    for (int D = 0; D <= maxD; D++)
	p->root.aux[D] = nullptr;
    p->lf = (double *) R_alloc(2 * maxD + 2, sizeof(double));
    for (int i = 0; i <= 2 * maxD + 1; i++)
	p->lf[i] = std::lgamma(i + 1.);
    p->h = (double *) R_alloc(maxD + 1, sizeof(double));
    p->g = (double *) R_alloc(maxD + 1, sizeof(double));
    p->tmp = (double *) R_alloc(maxD + 1, sizeof(double));
    p->prod = (double *) R_alloc(maxD + 1, sizeof(double));
    p->pwork = (double *) R_alloc(2 * (maxD + 1), sizeof(double));
    p->mu = (double *) R_alloc(maxD + 1, sizeof(double));
}

/* y = F x, x of degree *D in place (the constant 1 where D < 0) */
static void ros_mul(ros_path *p, const ros_msg *F, int r, double *x, int *D)
{
    if (!F->ncol)
	return;
    const double *f = F->x + (size_t) (F->ncol > 1 ? r : 0) * (F->D + 1);
    if (*D < 0) {
	for (int i = 0; i <= F->D; i++)
	    x[i] = f[i];
	*D = F->D;
	return;
    }
    nac_msg_product(f, F->D, x, *D, p->fam->factorial, p->lf, p->prod,
		    p->pwork);
    *D += F->D;
    for (int i = 0; i <= *D; i++)
	x[i] = p->prod[i];
}

/* log sum_i x_i mu_i for the root's moments mu (x NULL: the constant 1) */
static double ros_moment(ros_path *p, const double *x, int D, const double *mu)
{
    if (!x)
	return mu[0];
    double *t = p->tmp;
    for (int i = 0; i <= D; i++)
	t[i] = x[i] + mu[i];
    return nac_lse(t, D + 1);
}

/* log M_{J_k} (h) and, where g is not NULL, log M_{J_k + k} (g) at row r
   with log phi of column k equal to s */
static void ros_eval(ros_path *p, int r, double s, double *h, double *g)
{
    int np = p->np;
    double lt = nac_lse2(p->lt[np - 1][r], s);
    int Dh = -1, Dg = -1;
    ros_mul(p, &p->F[np - 1], r, p->h, &Dh);
    if (g)
	ros_mul(p, &p->Fp, r, p->g, &Dg);
    for (int l = np - 2; l >= 0; l--) {
	/* the node below, l + 1, carried to node l */
	double tp = p->theta[l], tc = p->theta[l + 1];
	if (p->lB[l + 1]) {
	    double la, lw;
	    p->fam->inner_aw(lt, tp, tc, &la, &lw);
	    if (Dh > 0) {
		nac_msg_transform(p->h, Dh, la, lw, p->lB[l + 1], p->ldB[l + 1],
				  p->tmp);
		std::memcpy(p->h, p->tmp, (Dh + 1) * sizeof(double));
	    }
	    if (g && Dg > 0) {
		nac_msg_transform(p->g, Dg, la, lw, p->lB[l + 1], p->ldB[l + 1],
				  p->tmp);
		std::memcpy(p->g, p->tmp, (Dg + 1) * sizeof(double));
	    }
	}
	double inner = lt > -INFINITY ? p->fam->inner_log(lt, tp, tc) : lt;
	lt = nac_lse2(p->lt[l][r], inner);
	ros_mul(p, &p->F[l], r, p->h, &Dh);
	if (g)
	    ros_mul(p, &p->F[l], r, p->g, &Dg);
    }
    /* the root's moments once, up to the larger degree (the lower
       moments of a family's root do not depend on the degree asked) */
    int D = Dh > Dg ? Dh : Dg;
    ros_root_moments(&p->root, lt, D < 0 ? 0 : D, p->mu);
    *h = ros_moment(p, Dh < 0 ? nullptr : p->h, Dh, p->mu);
    if (g)
	*g = ros_moment(p, Dg < 0 ? nullptr : p->g, Dg, p->mu);
}

/* log C(x_k | .) at the rows of the block, from s = log phi(x_k), or with
   Value = c(below_one, above_zero) C itself kept inside (0, 1) */
extern "C" SEXP k_ros_cond(SEXP P, SEXP S, SEXP Value)
{
    int value = !Rf_isNull(Value);
    double below_one = value ? REAL(Value)[0] : 0,
	above_zero = value ? REAL(Value)[1] : 0;
    ros_path p;
    ros_path_read(P, &p);
    if (!Rf_isReal(S) || LENGTH(S) != p.nb)
	Rf_error("'s' must have one double per point");
    const double *s = REAL(S);
    SEXP out = PROTECT(Rf_allocVector(REALSXP, p.nb));
    double *o = REAL(out);
    for (int r = 0; r < p.nb; r++) {
	if ((r & 1023) == 1023)
	    R_CheckUserInterrupt();
	double den, num;
	ros_eval(&p, r, -INFINITY, &den, nullptr);
	ros_eval(&p, r, s[r], &num, nullptr);
	o[r] = num - den;
	if (value) {
	    double c = std::exp(o[r]);
	    o[r] = c < above_zero ? above_zero : (c > below_one ? below_one : c);
	}
    }
    UNPROTECT(1);
    return out;
}

/* s = log t solving log(-log C(t)) = y from the start s, given the log
   moment den at t = 0 and the evaluator of the log moments h and g at s
   (the search described at the top) */
typedef void (*ros_evaluator)(void *ctx, double s, double *h, double *g);

static double ros_newton(ros_evaluator ev, void *ctx, double den, double y,
			 double s, int maxit, double tol)
{
    double lo = -INFINITY, hi = INFINITY, dx1 = INFINITY, dx2 = INFINITY;
    for (int it = 1; it <= maxit; it++) {
	double h, g;
	ev(ctx, s, &h, &g);
	double q = den - h;
	double f = std::log(q > 0 ? q : 0) - y;
	if (std::isnan(f))
	    f = INFINITY;       /* t beyond the double range: C is 0 */
	int up = f > 0;
	if (up)
	    hi = s;
	else
	    lo = s;
	double dx = f / (std::exp(g - h + s) / q);
	double nw = s - dx;
	int open = !std::isfinite(lo) || !std::isfinite(hi);
	int ok = std::isfinite(nw) && nw >= lo && nw <= hi;
	if (open) {
	    double cap = std::ldexp(1., it + 3), towards = up ? -1 : 1;
	    double step = ok && (-dx) * towards > 0
		? (std::fabs(dx) < cap ? std::fabs(dx) : cap) : cap;
	    nw = s + step * towards;
	} else if (!ok || std::fabs(dx) > 0.5 * dx2 ||
		   (dx == 0 && std::fabs(f) > 1e-6))
	    nw = 0.5 * (lo + hi);
	double scale = std::fabs(nw) > 1 ? std::fabs(nw) : 1;
	double small = tol * scale, step = std::fabs(nw - s);
	/* a Newton step below sqrt(tol) after one a hundred times larger:
	   the convergence is quadratic there, and the error left about the
	   square of the step */
	int quadratic = nw == s - dx && step <= std::sqrt(tol) * scale &&
	    dx1 >= 100 * step;
	int done = ((step <= small || quadratic) && std::fabs(f) <= 1e-6) ||
	    (!open && hi - lo <= small);
	dx2 = dx1;
	dx1 = step;
	s = nw;
	if (done)
	    break;
    }
    return s;
}

struct ros_path_ctx {
    ros_path *p;
    int r;
};

static void ros_eval_path(void *ctx, double s, double *h, double *g)
{
    ros_path_ctx *c = (ros_path_ctx *) ctx;
    ros_eval(c->p, c->r, s, h, g);
}

/* s = log phi(x_k) solving C(x_k | .) = u_k (1 - u_k for a reflected
   column) for every row, and x_k itself (1 - x_k for a reflected column,
   formed as 1 - psi), kept inside (0, 1); also log M(0) */
extern "C" SEXP k_ros_solve(SEXP P, SEXP U, SEXP Refl, SEXP Ctl)
{
    ros_path p;
    ros_path_read(P, &p);
    if (!Rf_isReal(U) || LENGTH(U) != p.nb)
	Rf_error("'u' must have one double per point");
    const double *u = REAL(U);
    int refl = Rf_asLogical(Refl);
    const double *ctl = REAL(Ctl);
    const int maxit = (int) ctl[0];
    const double tol = ctl[1], below_one = ctl[2], above_zero = ctl[3];
    const double th = p.theta[p.np - 1];
    SEXP out = PROTECT(Rf_allocVector(VECSXP, 3));
    SEXP Sv = Rf_allocVector(REALSXP, p.nb);
    SET_VECTOR_ELT(out, 0, Sv);
    SEXP Xv = Rf_allocVector(REALSXP, p.nb);
    SET_VECTOR_ELT(out, 1, Xv);
    SEXP Dv = Rf_allocVector(REALSXP, p.nb);
    SET_VECTOR_ELT(out, 2, Dv);
    double *so = REAL(Sv), *xo = REAL(Xv), *dl = REAL(Dv);
    /* a column at the root whose message is a monomial V^a, where the
       family inverts its root's conditional distribution in closed form */
    int a = -1;
    const ros_msg *F0 = &p.F[0];
    if (p.np == 1 && p.fam->root_cond_inv && !p.fam->factorial &&
	!p.root.indep && F0->ncol == 1) {
	for (int i = 0; i <= F0->D; i++)
	    if (F0->x[i] > -INFINITY) {
		a = a < 0 ? i : -2;
		if (a == -2)
		    break;
	    }
    }
    for (int r = 0; r < p.nb; r++) {
	if ((r & 255) == 255)
	    R_CheckUserInterrupt();
	double uk = u[r];
	double den = NA_REAL;
	double q = refl ? -std::log1p(-uk) : -std::log(uk), y = std::log(q);
	if (a >= 0) {
	    if (refl)
		ros_eval(&p, r, -INFINITY, &den, nullptr);
	    dl[r] = den;
	    double s = p.fam->root_cond_inv(NAN, p.lt[0][r], p.root.theta, a, q);
	    so[r] = s;
	    double x = refl ? p.fam->psi1m_lt(s, th) : p.fam->psi_lt(s, th);
	    xo[r] = x < above_zero ? above_zero : (x > below_one ? below_one : x);
	    continue;
	}
	ros_eval(&p, r, -INFINITY, &den, nullptr);
	dl[r] = den;
	double s = refl ? p.fam->psiInv1m_log(uk, th) : p.fam->psiInv_log(uk, th);
	ros_path_ctx pc = {&p, r};
	s = ros_newton(ros_eval_path, &pc, den, y, s, maxit, tol);
	so[r] = s;
	double x = refl ? p.fam->psi1m_lt(s, th) : p.fam->psi_lt(s, th);
	xo[r] = x < above_zero ? above_zero : (x > below_one ? below_one : x);
    }
    UNPROTECT(1);
    return out;
}

/* a family's scalar function applied to x at theta */
extern "C" SEXP k_fam_eval(SEXP Kernel, SEXP Fun, SEXP X, SEXP Theta)
{
    const nac_kfamily *f = nac_kfamily_get(CHAR(STRING_ELT(Kernel, 0)));
    if (!f)
	Rf_error("no compiled formulas for the family '%s'",
		 CHAR(STRING_ELT(Kernel, 0)));
    const char *fun = CHAR(STRING_ELT(Fun, 0));
    double (*g)(double, double) = nullptr;
    if (!std::strcmp(fun, "psiInv_log"))
	g = f->psiInv_log;
    else if (!std::strcmp(fun, "psiInv1m_log"))
	g = f->psiInv1m_log;
    else if (!std::strcmp(fun, "psi_lt"))
	g = f->psi_lt;
    else if (!std::strcmp(fun, "psi1m_lt"))
	g = f->psi1m_lt;
    else
	Rf_error("no compiled function '%s'", fun);
    if (!Rf_isReal(X))
	Rf_error("'x' must be double");
    double theta = Rf_asReal(Theta);
    R_xlen_t n = XLENGTH(X);
    SEXP out = PROTECT(Rf_allocVector(REALSXP, n));
    const double *x = REAL(X);
    double *o = REAL(out);
    for (R_xlen_t i = 0; i < n; i++)
	o[i] = std::isnan(x[i]) ? x[i] : g(x[i], theta);
    UNPROTECT(1);
    return out;
}

/* ---- a plain copula: all columns at the root, none reflected ----

   With J_k = {1..k-1} the root's message is its own V^{k-1} in the basis
   (P_{k-1}), and log T is the running log sum of phi over the columns, so
   that every column is one step along the row:

     C(x_k | .) = M_{k-1}(lt_{k-1} (+) s_k) / M_{k-1}(lt_{k-1}),
     M_j(lt) = sum_i P_{j,i} E[b_i(V) e^{-V e^lt}],

   (+) the log-sum; the moments at lt_k up to degree k serve both column k
   and, as the denominator, column k + 1. */

struct ros_flat {
    const nac_kfamily *fam;
    double theta;
    ros_root root;
    ros_msg *own;               /* own[j]: V^j in the basis, j = 0..d */
    double *mu, *t;
};

static double ros_flat_moment(ros_flat *f, int j, const double *mu)
{
    const ros_msg *P = &f->own[j];
    for (int i = 0; i <= P->D; i++)
	f->t[i] = P->x[i] + mu[i];
    return nac_lse(f->t, P->D + 1);
}

struct ros_flat_ctx {
    ros_flat *f;
    double lt;
    int j;                      /* the degree of the column's message */
};

static void ros_eval_flat(void *ctx, double s, double *h, double *g)
{
    ros_flat_ctx *c = (ros_flat_ctx *) ctx;
    ros_root_moments(&c->f->root, nac_lse2(c->lt, s), c->j + 1, c->f->mu);
    *h = ros_flat_moment(c->f, c->j, c->f->mu);
    *g = ros_flat_moment(c->f, c->j + 1, c->f->mu);
}

/* the transform of one row (x[k n], k = 0..d-1) with T as the sum of phi
   on the natural scale, into out[k n]; 0 (and nothing written) where a
   term or the sum leaves the range where that keeps its accuracy */
static int ros_flat_row_nat(ros_flat *f, const double *x, int n, int d,
			    double ltheta, double below_one, double above_zero,
			    double *out)
{
    double T = 0, den = 0, phi, ld;
    for (int k = 0; k < d; k++) {
	f->fam->psiInv_nat(x[(size_t) k * n], f->theta, ltheta, &phi, &ld);
	if (!(phi > 1e-290 && phi < 1e290))
	    return 0;
	if (k) {
	    f->fam->root_log_T(T, f->theta, k, f->root.aux[k],
			       f->mu);
	    den = ros_flat_moment(f, k, f->mu);
	}
	T += phi;
	if (!(T < 1e290))
	    return 0;
	if (k) {
	    f->fam->root_log_T(T, f->theta, k, f->root.aux[k],
			       f->mu);
	    double c = std::exp(ros_flat_moment(f, k, f->mu) - den);
	    out[(size_t) k * n] = c < above_zero ? above_zero
		: (c > below_one ? below_one : c);
	}
    }
    out[0] = x[0];
    return 1;
}

/* the inverse of one row by the family's closed form with T on the
   natural scale, the first g columns given; 0 (and the row left to the
   log scale) where T or a term leaves the range where that keeps its
   accuracy */
static int ros_flat_row_inv_nat(ros_flat *f, const double *x, int n, int d,
				int g, double ltheta, double below_one,
				double above_zero, double *out)
{
    double T = 0, phi, ld;
    for (int k = 0; k < g; k++) {
	f->fam->psiInv_nat(x[(size_t) k * n], f->theta, ltheta, &phi, &ld);
	if (!(phi > 1e-290 && phi < 1e290))
	    return 0;
	T += phi;
    }
    for (int k = g; k < d; k++) {
	if (!(T > 1e-290 && T < 1e290))
	    return 0;
	double s = f->fam->root_cond_inv(T, NAN, f->theta, k,
					 -std::log(x[(size_t) k * n]));
	if (k < d - 1)
	    T += std::exp(s);
	double c = f->fam->psi_lt(s, f->theta);
	out[(size_t) k * n] = c < above_zero ? above_zero
	    : (c > below_one ? below_one : c);
    }
    for (int k = 0; k < g; k++)
	out[(size_t) k * n] = x[(size_t) k * n];
    return 1;
}

/* the transform (G = 0) or its inverse with the first G columns given */
extern "C" SEXP k_ros_flat(SEXP U, SEXP P, SEXP G, SEXP Ctl)
{
    if (!Rf_isReal(U) || !Rf_isMatrix(U))
	Rf_error("'u' must be a double matrix");
    int n = Rf_nrows(U), d = Rf_ncols(U), g = Rf_asInteger(G);
    ros_flat f;
    SEXP kern = list_elt(P, "kernel");
    f.fam = nac_kfamily_get(CHAR(STRING_ELT(kern, 0)));
    if (!f.fam)
	Rf_error("no compiled formulas for the family '%s'",
		 CHAR(STRING_ELT(kern, 0)));
    f.theta = Rf_asReal(list_elt(P, "theta"));
    SEXP own = list_elt(P, "own");
    if (LENGTH(own) != d + 1)
	Rf_error("'own' must have the messages of degrees 0 to %d", d);
    f.own = (ros_msg *) R_alloc(d + 1, sizeof(ros_msg));
    for (int j = 0; j <= d; j++) {
	SEXP X = VECTOR_ELT(own, j);
	if (!Rf_isReal(X) || LENGTH(X) != j + 1)
	    Rf_error("'own' must have the messages of degrees 0 to %d", d);
	f.own[j].D = j;
	f.own[j].ncol = 1;
	f.own[j].x = REAL(X);
    }
    f.root.fam = f.fam;
    f.root.theta = f.theta;
    f.root.indep = Rf_asLogical(list_elt(P, "root_indep"));
    f.root.maxD = d;
    f.root.aux = (double **) R_alloc(d + 1, sizeof(double *));
    for (int j = 0; j <= d; j++)
	f.root.aux[j] = nullptr;
    f.mu = (double *) R_alloc(d + 2, sizeof(double));
    f.t = (double *) R_alloc(d + 2, sizeof(double));
    if (!f.root.indep)
	for (int j = 1; j < d; j++) {
	    int na = f.fam->root_aux(j);
	    f.root.aux[j] = (double *) R_alloc(na > 0 ? na : 1, sizeof(double));
	    f.fam->root_prep(f.theta, j, f.root.aux[j]);
	}
    const double *ctl = REAL(Ctl);
    const int maxit = (int) ctl[0];
    const double tol = ctl[1], below_one = ctl[2], above_zero = ctl[3];
    const double th = f.theta;
    const double *u = REAL(U);
    SEXP out = PROTECT(Rf_allocMatrix(REALSXP, n, d));
    double *o = REAL(out);
    int closed = f.fam->root_cond_inv && !f.fam->factorial && !f.root.indep;
    int nat = g == 0 && f.fam->psiInv_nat && f.fam->root_log_T && !f.root.indep;
    int nat_inv = g > 0 && closed && f.fam->psiInv_nat;
    double ltheta = std::log(th);
    for (int r = 0; r < n; r++) {
	if ((r & 255) == 255)
	    R_CheckUserInterrupt();
	if (nat && ros_flat_row_nat(&f, u + r, n, d, ltheta, below_one,
				    above_zero, o + r))
	    continue;
	if (nat_inv && ros_flat_row_inv_nat(&f, u + r, n, d, g, ltheta,
					    below_one, above_zero, o + r))
	    continue;
	double lt = -INFINITY, den = 0;
	int given = g > 0 ? g : 1;
	for (int k = 0; k < d; k++) {
	    double x = u[r + (size_t) k * n];
	    if (k < given) {
		o[r + (size_t) k * n] = x;
		lt = nac_lse2(lt, f.fam->psiInv_log(x, th));
		continue;
	    }
	    /* column k + 1 of the transform, its message of degree k */
	    if (g == 0 || !closed) {
		ros_root_moments(&f.root, lt, k, f.mu);
		den = ros_flat_moment(&f, k, f.mu);
	    }
	    double s, c;
	    if (g == 0) {
		s = f.fam->psiInv_log(x, th);
		lt = nac_lse2(lt, s);
		ros_root_moments(&f.root, lt, k, f.mu);
		c = std::exp(ros_flat_moment(&f, k, f.mu) - den);
	    } else {
		double q = -std::log(x);
		if (closed)
		    s = f.fam->root_cond_inv(NAN, lt, th, k, q);
		else {
		    ros_flat_ctx fc = {&f, lt, k};
		    s = ros_newton(ros_eval_flat, &fc, den, std::log(q),
				   f.fam->psiInv_log(x, th), maxit, tol);
		}
		if (k < d - 1)
		    lt = nac_lse2(lt, s);
		c = f.fam->psi_lt(s, th);
	    }
	    o[r + (size_t) k * n] = c < above_zero ? above_zero
		: (c > below_one ? below_one : c);
	}
    }
    UNPROTECT(1);
    return out;
}
