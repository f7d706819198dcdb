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
    {NULL, NULL, 0}
};

extern "C" void R_init_velmorakernels(DllInfo *dll)
{
    R_registerRoutines(dll, NULL, CallEntries, NULL, NULL);
    R_useDynamicSymbols(dll, FALSE);
}
