/*
 *  velmorakernels: the compiled inner loops of velmora's copula layer.
 *
 *  A shared library of its own beside the module velmora.  Its routines
 *  are reached from R through the table in init.cpp only; they keep no
 *  state between calls, start no threads, allocate their results through
 *  R and check for user interrupts in long loops.
 */
#ifndef VELMORAKERNELS_H
#define VELMORAKERNELS_H

#define R_NO_REMAP
#include <R.h>
#include <Rinternals.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ecopula.cpp: the empirical copula at the sample points */
SEXP k_ecopula(SEXP R);

/* concordance.cpp: the per-observation concordance counts of all pairs */
SEXP k_concordances(SEXP R);

/* density.cpp: log mixed derivatives of a tree, point by point */
SEXP k_dens_log(SEXP plan, SEXP U, SEXP Comp);

/* rosenblatt.cpp: conditional distributions along a path and their
   inverses; a family's scalar functions on vectors */
SEXP k_ros_cond(SEXP P, SEXP S, SEXP Value);
SEXP k_ros_solve(SEXP P, SEXP U, SEXP Refl, SEXP Ctl);
SEXP k_fam_eval(SEXP Kernel, SEXP Fun, SEXP X, SEXP Theta);
SEXP k_ros_flat(SEXP U, SEXP P, SEXP G, SEXP Ctl);

/* sample.cpp: the result of a sample, and a column into its place */
SEXP k_alloc_result(SEXP n, SEXP d);
SEXP k_put_column(SEXP U, SEXP row0, SEXP col, SEXP x);

/* variates-log.cpp: positive stable variates as logarithms */
SEXP k_rstable_log(SEXP n, SEXP alpha, SEXP Ialpha, SEXP uniformE);

/* family-<name>.cpp: each family's generator in the sampling path */
SEXP k_amh_rU(SEXP x, SEXP lv, SEXP theta, SEXP reflected);
SEXP k_clayton_rU(SEXP x, SEXP lv, SEXP theta, SEXP reflected);
SEXP k_clayton_rcond(SEXP n, SEXP lS, SEXP k, SEXP theta, SEXP small);
SEXP k_clayton_rV01_small(SEXP lV0, SEXP theta_p, SEXP theta_c,
			  SEXP crossover);
SEXP k_frank_rU(SEXP x, SEXP lv, SEXP theta, SEXP reflected);
SEXP k_gumbel_rU(SEXP x, SEXP lv, SEXP theta, SEXP reflected);
SEXP k_joe_rU(SEXP x, SEXP lv, SEXP theta, SEXP reflected);
SEXP k_outer_power_rU(SEXP lv, SEXP par, SEXP reflected, SEXP kernel);

void R_init_velmorakernels(DllInfo *dll);

#ifdef __cplusplus
}
#endif

#endif /* VELMORAKERNELS_H */
