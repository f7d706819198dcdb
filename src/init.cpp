/*
 *  Registration of the .Call routines of velmora.
 *
 *  Only the nine routines of the table can be reached from R; dynamic
 *  symbol lookup is switched off, so the scalar and vector layers stay
 *  reachable from native code only.
 */
#include "velmora.h"
#include <R_ext/Rdynload.h>

static const R_CallMethodDef CallEntries[] = {
    {"sinc_c",          (DL_FUNC) &sinc_c,          1},
    {"A__c",            (DL_FUNC) &A__c,            3},
    {"polyn_eval",      (DL_FUNC) &polyn_eval,      2},
    {"rstable_c",       (DL_FUNC) &rstable_c,       2},
    {"retstable_c",     (DL_FUNC) &retstable_c,     4},
    {"rLog_vec_c",      (DL_FUNC) &rLog_vec_c,      3},
    {"rSibuya_vec_c",   (DL_FUNC) &rSibuya_vec_c,   2},
    {"rF01Frank_vec_c", (DL_FUNC) &rF01Frank_vec_c, 5},
    {"rF01Joe_vec_c",   (DL_FUNC) &rF01Joe_vec_c,   3},
    {NULL, NULL, 0}
};

extern "C" void R_init_velmora(DllInfo *dll)
{
    R_registerRoutines(dll, NULL, CallEntries, NULL, NULL);
    R_useDynamicSymbols(dll, FALSE);
}
