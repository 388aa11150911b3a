#ifndef MY_NURBS_SRF_CHECKED_H
#define MY_NURBS_SRF_CHECKED_H

#include "my_nurbs.h"

// my_N_tooscx for a surface record that has passed its shape and knot
// checks (a cut of my_N_tooscx that succeeded) and has not changed since:
// the same cut, the same failures, without checking the record again. A
// caller cutting many iso curves of one surface checks it once.
short my_N_tooscx_shape_checked(qd_surface const* surface, double t, short direction, qd_curve* curve);

#endif
