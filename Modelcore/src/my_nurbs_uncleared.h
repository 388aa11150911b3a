#ifndef MY_NURBS_UNCLEARED_H
#define MY_NURBS_UNCLEARED_H

#include "my_nurbs.h"

class GkMemPool;

// The block qd_S_getp1d(n) would give, on the same list and failing the
// same way, but not zero-filled: for a caller that writes every coordinate
// of every point before anything reads one.
qd_point* qd_S_getp1d_uncleared(int n, qd_stacks* workspace);

// The record my_allocate_nurb_curve(n, degree, m) would give, laid out and
// failing the same way, with only the records in front of the knots and
// points cleared: for a maker that writes every knot and every point.
qd_curve* my_allocate_nurb_curve_uncleared(int n, short degree, int m, GkMemPool const* pool);

#endif
