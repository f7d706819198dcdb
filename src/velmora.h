/*
 *  velmora: random variates and special functions for sampling nested
 *  Archimedean copulas.
 *
 *  Every routine below has C linkage and its plain name, so that other
 *  native code can call the scalar and vector layers directly.  Scalar
 *  generators only draw: their caller must have called GetRNGstate().
 */
#ifndef VELMORA_H
#define VELMORA_H

#include <cmath>
#include <climits>

#define R_NO_REMAP
#include <R.h>
#include <Rinternals.h>
#include <Rmath.h>

#ifdef __cplusplus
extern "C" {
#endif

/* special.cpp: sinc, Zolotarev's function, polynomial evaluation */
double sinc_KV(double x);
double A_(double x, double alpha);
double BdB0(double x, double alpha);
SEXP sinc_c(SEXP x);
SEXP A__c(SEXP x, SEXP alpha, SEXP I_alpha);
SEXP polyn_eval(SEXP coef, SEXP x);

/* stable.cpp: positive stable and exponentially tilted stable variates */
double rstable0(double alpha);
double rstable(double alpha);
void rstable_vec(double *out, int n, double alpha);
SEXP rstable_c(SEXP n, SEXP alpha);
void retstable_SR(double *out, const double *V0, double h, double alpha, int n);
void retstable_DR(double *out, const double *V0, double h, double alpha, int n);
SEXP retstable_c(SEXP V0, SEXP h, SEXP alpha, SEXP method);

/* discrete.cpp: logarithmic and Sibuya variates */
double rLog(double p, double Ip);
SEXP rLog_vec_c(SEXP n, SEXP p, SEXP Ip);
double rSibuya(double alpha, double gamma_1_a);
double rSibuya_sum(int n, double alpha, double gamma_1_a);
void rSibuya_vec(double *out, int n, double alpha);
SEXP rSibuya_vec_c(SEXP n, SEXP alpha);

/* families.cpp: F01 variates of the Joe and Frank families */
double rF01Joe(double V0, double alpha, double gamma_1_a, int approx);
void rF01Joe_vec(double *out, const double *V0, int n, double alpha,
		 double approx);
SEXP rF01Joe_vec_c(SEXP V0, SEXP alpha, SEXP approx);
double rF01Frank(double V0, double theta0, double theta1, double p0,
		 double p1, double gamma_1_a, double rej, int approx);
void rF01Frank_vec(double *out, const double *V0, int n, double theta0,
		   double theta1, double rej, int approx);
SEXP rF01Frank_vec_c(SEXP V0, SEXP theta0, SEXP theta1, SEXP rej,
		     SEXP approx);

void R_init_velmora(DllInfo *dll);

#ifdef __cplusplus
}
#endif

/*
 * Truncation of a double toward zero into an int.  A NaN, an infinity or
 * a value whose truncation does not fit in 32 bits gives INT_MIN; a plain
 * cast of such a value would be undefined behaviour.
 */
static inline int dbl_to_int(double x)
{
    if (x > -2147483649.0 && x < 2147483648.0)
	return (int) x;
    return INT_MIN;
}

/* How many iterations of an unbounded rejection loop pass between two
   checks for a user interrupt (a power of two, used as a mask). */
#define VELMORA_INTERRUPT_MASK 0xFFF

#endif /* VELMORA_H */
