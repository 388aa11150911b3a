#ifndef MY_NURBS_CRV_COPY_INTERNAL_H
#define MY_NURBS_CRV_COPY_INTERNAL_H

// The copy a curve's copy constructor makes of its source's record, with the
// checks it runs on source and copy read in one pass over the source.

#include "my_nurbs.h"

class GkMemPool;

// my_allocate_and_copy_nurb_curve's copy of a source it copies without a
// report and whose copy passes the checks of qd_E_curinp (one dimension,
// coordinates within range, weights within bounds, end runs of degree + 1
// knots and no more than degree equal knots between them); null, with
// nothing made or reported, for any other source, which then goes the
// checked way.
qd_curve* my_copy_valid_nurb_curve(qd_curve const* source, GkMemPool const* pool);

#endif
