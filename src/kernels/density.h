/*
 *  The plan of a tree as the density and Rosenblatt kernels read it, and
 *  the operations on messages (polynomials of log coefficients) that they
 *  share; density.cpp has the mathematics.
 */
#ifndef VELMORA_DENSITY_H
#define VELMORA_DENSITY_H

#include "kernels.h"
#include "nacfamily.h"

/* the nodes in preorder; arrays of K values, or concatenated with
   offsets of K + 1 values (variables 0-based) */
struct nac_tree {
    int K, maxD, root_indep, flat_nat, biv;
    const nac_kfamily **fam;
    const double *theta;
    double *ltheta;
    const int *parent, *D;
    const int *vars, *vars_off, *own, *own_off, *kids, *kids_off;
    const double *msg0;
    const int *msg0_off;
    const double *lB;           /* Bell tables of the children's inner laws */
    const int *lB_off;
    double *lf;                 /* log factorials, 0..2 maxD + 1 */
    double *root_aux;
};

struct nac_work {
    int *msg_off;
    double *msg, *lt, *terms, *tmp, *prod, *pwork, *mu;
};

/* the element 'name' of the list x, an error naming 'what' where none */
SEXP nac_list_elt(SEXP x, const char *name, const char *what);
void nac_tree_read(SEXP plan, nac_tree *tr);
void nac_tree_work(const nac_tree *tr, nac_work *w);
void nac_tree_root(const nac_tree *tr, double lt, int D, double *mu);
double nac_lse(const double *x, int n);
void nac_msg_product(const double *X, int A, const double *Y, int B,
		     int factorial, const double *lf, double *Z, double *work);
void nac_msg_transform(const double *X, int D, double la, double lw,
		       const double *lB, int ldB, double *R);

#endif /* VELMORA_DENSITY_H */
