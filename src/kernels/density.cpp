/*
 *  Mixed partial derivatives of nested Archimedean copulas (densities
 *  among them), as logarithms, point by point: the messages of R/density.R
 *  compiled.
 *
 *  Given the variates V_n of the nodes the U_j are independent with
 *  P(U_j <= u | V) = exp(-V_n phi_n(u)), so that differentiating C once in
 *  each variable of a set J gives
 *
 *    d^J C(u) = prod_{j in J} |phi_n'(u_j)| E[prod_n V_n^{k_n} exp(-V_n s_n)],
 *
 *  the expectation taken from the leaves upwards: every node n hands its
 *  parent a polynomial message P_n(V_n) exp(-V_n T_n), T_n = s_n + sum_c
 *  g_c(T_c) (g_c = phi_n o psi_c the inner generator of child c), with
 *
 *    P_n(V) = V^{k_n} prod_c R_c(V),
 *    R_c: the coefficient of b_m(V_n) is w^m sum_{i >= m} p_i a^i B_{i,m}(c),
 *
 *  and at the root the moment E[P_0(V_0) exp(-V_0 T_0)].  In the basis of
 *  the family (powers, or falling factorials for a V on the whole numbers)
 *  every coefficient is non-negative; products of falling factorials are
 *  (V)_a (V)_b = sum_l choose(a, l) choose(b, l) l! (V)_{a+b-l}.  Every
 *  coefficient is carried as a logarithm and every sum is a log-sum-exp of
 *  non-negative terms, each group relative to its own largest term, so
 *  that the result keeps its relative accuracy far outside the double
 *  range.
 *
 *  The plan of the tree (R/density.R, dens_native()) gives for every node
 *  in preorder its family's table, theta, its variables, its
 *  differentiated ones, its children, the log coefficients of its own
 *  V^{k_n} in the basis and, for a child with a larger theta than its
 *  parent, the Bell table of its inner law; the points are taken one at a
 *  time with the nodes from the last in preorder to the first.
 *
 *  A. J. McNeil (2008), Sampling nested Archimedean copulas, J. Statist.
 *    Comput. Simulation 78, 567-581.
 *  M. Hofert, M. Maechler and A. J. McNeil (2012), Likelihood inference for
 *    Archimedean copulas in high dimensions under known margins, J.
 *    Multivariate Anal. 110, 133-150.
 */
#include "kernels.h"
#include "density.h"
#include <R_ext/Utils.h>
#include <cstring>

SEXP nac_list_elt(SEXP x, const char *name, const char *what)
{
    SEXP names = Rf_getAttrib(x, R_NamesSymbol);
    if (!Rf_isNull(names))
	for (R_xlen_t i = 0; i < XLENGTH(x); i++)
	    if (std::strcmp(CHAR(STRING_ELT(names, i)), name) == 0)
		return VECTOR_ELT(x, i);
    Rf_error("the %s has no '%s'", what, name);
    return R_NilValue;
}

static SEXP plan_elt(SEXP plan, const char *name)
{
    return nac_list_elt(plan, name, "plan");
}

void nac_tree_read(SEXP plan, nac_tree *tr)
{
    SEXP fam = plan_elt(plan, "kernel");
    int K = LENGTH(fam);
    tr->K = K;
    tr->fam = (const nac_kfamily **) R_alloc(K, sizeof(nac_kfamily *));
    for (int i = 0; i < K; i++) {
	tr->fam[i] = nac_kfamily_get(CHAR(STRING_ELT(fam, i)));
	if (!tr->fam[i])
	    Rf_error("no compiled formulas for the family '%s'",
		     CHAR(STRING_ELT(fam, i)));
    }
    tr->theta = REAL(plan_elt(plan, "theta"));
    tr->ltheta = (double *) R_alloc(K, sizeof(double));
    for (int i = 0; i < K; i++)
	tr->ltheta[i] = std::log(tr->theta[i]);
    tr->parent = INTEGER(plan_elt(plan, "parent"));
    tr->D = INTEGER(plan_elt(plan, "D"));
    tr->vars = INTEGER(plan_elt(plan, "vars"));
    tr->vars_off = INTEGER(plan_elt(plan, "vars_off"));
    tr->own = INTEGER(plan_elt(plan, "own"));
    tr->own_off = INTEGER(plan_elt(plan, "own_off"));
    tr->kids = INTEGER(plan_elt(plan, "kids"));
    tr->kids_off = INTEGER(plan_elt(plan, "kids_off"));
    tr->msg0 = REAL(plan_elt(plan, "msg0"));
    tr->msg0_off = INTEGER(plan_elt(plan, "msg0_off"));
    tr->lB = REAL(plan_elt(plan, "lB"));
    tr->lB_off = INTEGER(plan_elt(plan, "lB_off"));
    tr->root_indep = Rf_asLogical(plan_elt(plan, "root_indep"));
    int maxD = 0;
    for (int i = 0; i < K; i++)
	if (tr->D[i] > maxD)
	    maxD = tr->D[i];
    tr->maxD = maxD;
    /* log factorials for the products of falling factorials */
    tr->lf = (double *) R_alloc(2 * maxD + 2, sizeof(double));
    for (int i = 0; i <= 2 * maxD + 1; i++)
	tr->lf[i] = std::lgamma(i + 1.);
    /* a plain copula with every variable differentiated, whose family
       forms phi on the natural scale */
    tr->flat_nat = K == 1 && tr->fam[0]->psiInv_nat && tr->fam[0]->root_log_T &&
	tr->own_off[1] == tr->vars_off[1] && !tr->root_indep;
    /* a bivariate copula with both variables differentiated, whose family
       has the density in closed form */
    tr->biv = K == 1 && tr->fam[0]->biv_log && tr->D[0] == 2 &&
	tr->vars_off[1] == 2 && tr->own_off[1] == 2 && !tr->root_indep;
    /* the root's constants */
    const nac_kfamily *f0 = tr->fam[0];
    int na = f0->root_aux(tr->D[0]);
    tr->root_aux = (double *) R_alloc(na > 0 ? na : 1, sizeof(double));
    if (!tr->root_indep)
	f0->root_prep(tr->theta[0], tr->D[0], tr->root_aux);
}

/* the moments log E[b_i(V_0) e^{-V_0 T}], i = 0..D, at log T = lt */
void nac_tree_root(const nac_tree *tr, double lt, int D, double *mu)
{
    if (tr->root_indep) {
	/* V_0 = 1: b_i(1) = 1 in the power basis, (1)_i = 1, 1, 0, ... */
	int keep = tr->fam[0]->factorial ? (D + 1 < 2 ? D + 1 : 2) : D + 1;
	double e = -std::exp(lt);
	for (int i = 0; i <= D; i++)
	    mu[i] = i < keep ? e : -INFINITY;
	return;
    }
    tr->fam[0]->root_log(lt, tr->theta[0], D, tr->root_aux, mu);
}

/* log sum exp(x[0..n-1]), summed in order relative to the largest term;
   -Inf for n = 0, the largest term where it is infinite or the only one
   above -Inf */
double nac_lse(const double *x, int n)
{
    if (n == 0)
	return -INFINITY;
    if (n == 1)
	return x[0];
    if (n == 2)
	return nac_lse2(x[0], x[1]);
    double M = x[0];
    int terms = x[0] > -INFINITY;
    for (int i = 1; i < n; i++) {
	if (x[i] > M)
	    M = x[i];
	terms += x[i] > -INFINITY;
    }
    if (!std::isfinite(M) || terms == 1)
	return M;
    /* (the largest term adds e^0 = 1) */
    double s = 0;
    for (int i = 0; i < n; i++)
	if (x[i] == M)
	    s += 1;
	else if (x[i] > -INFINITY)
	    s += std::exp(x[i] - M);
    return M + std::log(s);
}

/* Z = X Y for messages of degrees A and B in the basis ('factorial'),
   Z of degree A + B; work holds 2 (A + B + 1) doubles */
void nac_msg_product(const double *X, int A, const double *Y, int B,
		     int factorial, const double *lf, double *Z, double *work)
{
    int S = A + B;
    double *M = work;
    for (int s = 0; s <= S; s++)
	M[s] = -INFINITY;
    if (!factorial) {
	for (int s = 0; s <= S; s++) {
	    int a0 = s > B ? s - B : 0, a1 = s < A ? s : A;
	    for (int a = a0; a <= a1; a++) {
		double v = X[a] + Y[s - a];
		if (v > M[s])
		    M[s] = v;
	    }
	    if (!std::isfinite(M[s])) {
		Z[s] = M[s];
		continue;
	    }
	    double t = 0;
	    for (int a = a0; a <= a1; a++)
		t += std::exp(X[a] + Y[s - a] - M[s]);
	    Z[s] = M[s] + std::log(t);
	}
	return;
    }
    double *T = work + S + 1;
    for (int pass = 0; pass < 2; pass++) {
	for (int s = 0; s <= S; s++)
	    T[s] = 0;
	for (int a = 0; a <= A; a++) {
	    if (X[a] == -INFINITY)
		continue;
	    for (int b = 0; b <= B; b++) {
		if (Y[b] == -INFINITY)
		    continue;
		int L = a < b ? a : b;
		for (int l = 0; l <= L; l++) {
		    double lk = lf[a] - lf[a - l] + lf[b] - lf[b - l] - lf[l];
		    double v = X[a] + Y[b] + lk;
		    int s = a + b - l;
		    if (pass == 0) {
			if (v > M[s])
			    M[s] = v;
		    } else if (std::isfinite(M[s]))
			T[s] += std::exp(v - M[s]);
		}
	    }
	}
    }
    for (int s = 0; s <= S; s++)
	Z[s] = std::isfinite(M[s]) ? M[s] + std::log(T[s]) : M[s];
}

/* the message X of degree D carried to the parent's variate: the
   coefficient of b_m is w^m sum_{i >= m} X_i a^i B_{i,m}, from the Bell
   table lB ((D + 1) x (D + 1), column m) */
void nac_msg_transform(const double *X, int D, double la, double lw,
		       const double *lB, int ldB, double *R)
{
    R[0] = X[0];
    for (int m = 1; m <= D; m++) {
	const double *B = lB + (size_t) m * ldB;
	double M = -INFINITY;
	for (int i = m; i <= D; i++) {
	    double v = X[i] + i * la + B[i];
	    if (v > M)
		M = v;
	}
	if (!std::isfinite(M)) {
	    R[m] = M == INFINITY ? M : -INFINITY;
	    continue;
	}
	double s = 0;
	for (int i = m; i <= D; i++)
	    s += std::exp(X[i] + i * la + B[i] - M);
	R[m] = M + std::log(s) + m * lw;
    }
}

/* log of the mixed derivative at one point u (its d values, comp the
   reflected variables or NULL), given the workspace of nac_tree_work() */
static double dens_point(const nac_tree *tr, const double *u, int ldu,
			 const int *comp, const int *diff, nac_work *w)
{
    const int K = tr->K;
    double wsum = 0;
    if (tr->biv) {
	/* the closed form at the point's coordinates and their complements */
	int j = tr->vars[0], k = tr->vars[1];
	double a = u[(size_t) j * ldu], b = u[(size_t) k * ldu];
	int cj = comp && comp[j], ck = comp && comp[k];
	double r = tr->fam[0]->biv_log(cj ? 1 - a : a, cj ? a : 1 - a,
				       ck ? 1 - b : b, ck ? b : 1 - b,
				       tr->theta[0], tr->root_aux);
	if (!std::isnan(r))
	    return r;
    }
    if (tr->flat_nat) {
	/* a plain copula: T = sum_j phi(u_j) on the natural scale where every
	   term and the sum lie well inside the double range */
	const nac_kfamily *f = tr->fam[0];
	double th = tr->theta[0], T = 0;
	int ok = 1;
	for (int q = tr->vars_off[0]; q < tr->vars_off[1]; q++) {
	    int j = tr->vars[q];
	    double x = u[(size_t) j * ldu], phi, ld;
	    if (comp && comp[j])
		f->psiInv1m_nat(x, th, tr->ltheta[0], &phi, &ld);
	    else
		f->psiInv_nat(x, th, tr->ltheta[0], &phi, &ld);
	    if (!(phi > 1e-290 && phi < 1e290)) {
		ok = 0;
		break;
	    }
	    T += phi;
	    wsum += ld;
	}
	if (ok && T < 1e290) {
	    int D = tr->D[0];
	    f->root_log_T(T, th, D, tr->root_aux, w->mu);
	    for (int s = 0; s <= D; s++)
		w->mu[s] += tr->msg0[s];
	    return nac_lse(w->mu, D + 1) + wsum;
	}
	wsum = 0;
    }
    for (int i = K - 1; i >= 0; i--) {
	const nac_kfamily *f = tr->fam[i];
	double th = tr->theta[i];
	int nt = 0;
	for (int q = tr->vars_off[i]; q < tr->vars_off[i + 1]; q++) {
	    int j = tr->vars[q];
	    double x = u[(size_t) j * ldu];
	    int c = comp && comp[j];
	    if (diff[j]) {
		double ld;
		if (c)
		    f->psiInv1m_pair(x, th, tr->ltheta[i], w->terms + nt, &ld);
		else
		    f->psiInv_pair(x, th, tr->ltheta[i], w->terms + nt, &ld);
		wsum += ld;
		nt++;
	    } else
		w->terms[nt++] = c ? f->psiInv1m_log(x, th) : f->psiInv_log(x, th);
	}
	double *msg = w->msg + w->msg_off[i];
	int k = tr->own_off[i + 1] - tr->own_off[i];
	int deg = k;
	for (int s = 0; s <= k; s++)
	    msg[s] = tr->msg0[tr->msg0_off[i] + s];
	for (int q = tr->kids_off[i]; q < tr->kids_off[i + 1]; q++) {
	    int c = tr->kids[q];
	    double ltc = w->lt[c];
	    w->terms[nt++] = f->inner_log(ltc, th, tr->theta[c]);
	    int Dc = tr->D[c];
	    if (Dc == 0)
		continue;
	    const double *Rc = w->msg + w->msg_off[c];
	    if (tr->lB_off[c + 1] > tr->lB_off[c]) {
		double la, lw;
		tr->fam[c]->inner_aw(ltc, th, tr->theta[c], &la, &lw);
		nac_msg_transform(Rc, Dc, la, lw, tr->lB + tr->lB_off[c],
				  Dc + 1, w->tmp);
		Rc = w->tmp;
	    }
	    if (deg == 0) {
		for (int s = 0; s <= Dc; s++)
		    msg[s] = Rc[s];
	    } else {
		nac_msg_product(msg, deg, Rc, Dc, f->factorial, tr->lf,
				w->prod, w->pwork);
		for (int s = 0; s <= deg + Dc; s++)
		    msg[s] = w->prod[s];
	    }
	    deg += Dc;
	}
	w->lt[i] = nac_lse(w->terms, nt);
    }
    int D = tr->D[0];
    nac_tree_root(tr, w->lt[0], D, w->mu);
    for (int s = 0; s <= D; s++)
	w->mu[s] += w->msg[w->msg_off[0] + s];
    return nac_lse(w->mu, D + 1) + wsum;
}

void nac_tree_work(const nac_tree *tr, nac_work *w)
{
    int K = tr->K, maxD = tr->maxD;
    w->msg_off = (int *) R_alloc(K + 1, sizeof(int));
    w->msg_off[0] = 0;
    for (int i = 0; i < K; i++)
	w->msg_off[i + 1] = w->msg_off[i] + tr->D[i] + 1;
    w->msg = (double *) R_alloc(w->msg_off[K], sizeof(double));
    w->lt = (double *) R_alloc(K, sizeof(double));
    w->terms = (double *) R_alloc(tr->vars_off[K] + K + 1, sizeof(double));
    w->tmp = (double *) R_alloc(maxD + 1, sizeof(double));
    w->prod = (double *) R_alloc(maxD + 1, sizeof(double));
    w->pwork = (double *) R_alloc(2 * (maxD + 1), sizeof(double));
    w->mu = (double *) R_alloc(maxD + 1, sizeof(double));
}

extern "C" SEXP k_dens_log(SEXP plan, SEXP U, SEXP Comp)
{
    if (!Rf_isReal(U) || !Rf_isMatrix(U))
	Rf_error("'u' must be a double matrix");
    nac_tree tr;
    nac_tree_read(plan, &tr);
    nac_work w;
    nac_tree_work(&tr, &w);
    int n = Rf_nrows(U), d = Rf_ncols(U);
    const double *u = REAL(U);
    const int *comp = Rf_isNull(Comp) ? nullptr : LOGICAL(Comp);
    if (comp && LENGTH(Comp) != d)
	Rf_error("'comp' must have one value for each column");
    /* the differentiated variables */
    int *diff = (int *) R_alloc(d > 0 ? d : 1, sizeof(int));
    for (int j = 0; j < d; j++)
	diff[j] = 0;
    for (int q = 0; q < tr.own_off[tr.K]; q++)
	diff[tr.own[q]] = 1;
    SEXP out = PROTECT(Rf_allocVector(REALSXP, n));
    double *o = REAL(out);
    for (int r = 0; r < n; r++) {
	if ((r & 1023) == 1023)
	    R_CheckUserInterrupt();
	const double *x = u + r;
	int na = 0, edge = 0;
	for (int j = 0; j < d; j++) {
	    double v = x[(size_t) j * n];
	    if (std::isnan(v)) {
		na = 1;
		break;
	    }
	    /* the point's coordinate: u_j, or 1 - u_j where comp */
	    int c = comp && comp[j];
	    if (v == (c ? 1. : 0.) || (diff[j] && v == (c ? 0. : 1.)))
		edge = 1;
	}
	if (na)
	    o[r] = NA_REAL;
	else if (edge)
	    o[r] = R_NegInf;
	else
	    o[r] = dens_point(&tr, x, n, comp, diff, &w);
    }
    UNPROTECT(1);
    return out;
}
