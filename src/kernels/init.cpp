/*
 *  Registration of the .Call routines of velmorakernels.
 *
 *  Only the routines of the table can be reached from R; dynamic symbol
 *  lookup is switched off.
 */
#include "kernels.h"
#include <R_ext/Rdynload.h>

static const R_CallMethodDef CallEntries[] = {
    {"ecopula", (DL_FUNC) &k_ecopula, 1},
    {"concordances", (DL_FUNC) &k_concordances, 1},
    {"dens_log", (DL_FUNC) &k_dens_log, 3},
    {"ros_cond", (DL_FUNC) &k_ros_cond, 3},
    {"ros_solve", (DL_FUNC) &k_ros_solve, 4},
    {"fam_eval", (DL_FUNC) &k_fam_eval, 4},
    {"ros_flat", (DL_FUNC) &k_ros_flat, 4},
    {"alloc_result", (DL_FUNC) &k_alloc_result, 2},
    {"put_column", (DL_FUNC) &k_put_column, 4},
    {"rstable_log", (DL_FUNC) &k_rstable_log, 4},
    {"amh_rU", (DL_FUNC) &k_amh_rU, 4},
    {"clayton_rU", (DL_FUNC) &k_clayton_rU, 4},
    {"clayton_rcond", (DL_FUNC) &k_clayton_rcond, 5},
    {"clayton_rV01_small", (DL_FUNC) &k_clayton_rV01_small, 4},
    {"frank_rU", (DL_FUNC) &k_frank_rU, 4},
    {"gumbel_rU", (DL_FUNC) &k_gumbel_rU, 4},
    {"joe_rU", (DL_FUNC) &k_joe_rU, 4},
    {"outer_power_rU", (DL_FUNC) &k_outer_power_rU, 4},
    {NULL, NULL, 0}
};

extern "C" void R_init_velmorakernels(DllInfo *dll)
{
    R_registerRoutines(dll, NULL, CallEntries, NULL, NULL);
    R_useDynamicSymbols(dll, FALSE);
}
