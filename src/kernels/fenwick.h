/*
 *  A Fenwick tree of counts over the values 1, ..., top (Fenwick 1994):
 *  f[1..top] (f[0] unused) starts at 0; fenwick_add() counts one more
 *  value v, fenwick_count() returns how many values at most v were
 *  counted, each in O(log top) operations.
 *
 *  P. M. Fenwick (1994), A new data structure for cumulative frequency
 *    tables, Software Pract. Exper. 24, 327-336.
 */
#ifndef VELMORAKERNELS_FENWICK_H
#define VELMORAKERNELS_FENWICK_H

static inline int fenwick_count(const int *f, int v)
{
    int c = 0;
    for (; v > 0; v -= v & -v)
	c += f[v];
    return c;
}

static inline void fenwick_add(int *f, int top, int v)
{
    for (; v <= top; v += v & -v)
	f[v]++;
}

#endif /* VELMORAKERNELS_FENWICK_H */
