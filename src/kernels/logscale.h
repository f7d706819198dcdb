/*
 *  Elementary functions in stable forms for the family kernels, each the
 *  same sequence of operations as its R counterpart in R/log-scale.R, so
 *  that a compiled generator gives the values of the R one, bit for bit.
 *
 *  M. Maechler (2012), Accurately computing log(1 - exp(-|a|)), vignette
 *    of the R package Rmpfr.
 */
#ifndef VELMORAKERNELS_LOGSCALE_H
#define VELMORAKERNELS_LOGSCALE_H

#include <cmath>

/* log(1 + e^x), for any x */
static inline double ks_log1pexp(double x)
{
    return x > 36. ? x + exp(-x) : log1p(exp(x));
}

/* log(1 - e^-x) for x >= 0, switching at log 2 */
static inline double ks_log1mexp(double x)
{
    return x > M_LN2 ? log1p(-exp(-x)) : log(-expm1(-x));
}

/* log(1 - e^-t) from lt = log t, also where t underflows */
static inline double ks_log1mexp_lt(double lt)
{
    return lt < -37. ? lt - exp(lt) / 2. : ks_log1mexp(exp(lt));
}

/* log(e^x - 1), for x >= 0 */
static inline double ks_logexpm1(double x)
{
    return x > 36. ? x + log1p(-exp(-x)) : log(expm1(x));
}

/* log(e^t - 1) from lt = log t, also where t underflows */
static inline double ks_logexpm1_lt(double lt)
{
    return lt < -37. ? lt + exp(lt) / 2. : ks_logexpm1(exp(lt));
}

/* log(log(1 + e^lz)), for any lz */
static inline double ks_loglog1pexp(double lz)
{
    return lz < -37. ? lz - exp(lz) / 2. : log(ks_log1pexp(lz));
}

#endif /* VELMORAKERNELS_LOGSCALE_H */
