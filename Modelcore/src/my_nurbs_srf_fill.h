#ifndef MY_NURBS_SRF_FILL_H
#define MY_NURBS_SRF_FILL_H

#include "my_nurbs_srf.h"

// A surface block laid out as my_allocate_nurb_surface lays it out, with only
// the records in front of the knots zeroed: for a maker that writes every
// knot and every control point before anything reads the block, which then
// holds the very bytes a zeroed block so written would hold (the knots, the
// row pointers and the points fill the rest of it without a gap). Null,
// after a report, where my_allocate_nurb_surface gives null.
qd_surface* my_allocate_nurb_surface_to_fill(int n, int m, short degree_u, short degree_v, int ku, int kv,
                                             GkMemPool const* pool);

#endif
