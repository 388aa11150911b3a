#ifndef SPX_SKIN_INTO_H
#define SPX_SKIN_INTO_H

#include "spx.h"

/* Skinning into a record its caller lays out (see N_ascsbc in
 * spx/construct.h for the skinning itself). */

#ifdef __cplusplus
extern "C" {
#endif

/* A record laid out for a surface of the given last indices and degrees,
 * every entry to be written by the caller; null when none can be had. */
typedef surface* (*surface_layout)(void* owner, int last_u, int last_v,
                                   short degree_u, short degree_v,
                                   int last_knot_u, int last_knot_v);
/* N_ascsbc, the skin written straight into a record that layout gives once
 * its sizes are known, when there are neither tangent surfaces nor tangent
 * curves (otherwise as N_ascsbc); result then receives that record's fields.
 * The record is the owner's to free, also when the skinning fails after it
 * was laid out. */
short N_ascsbc_into(curve** sections, int m, surface** tangent_surfaces,
                    short compatible, const short* pair1, const short* pair2,
                    curve** tangent_curves, short degree, double value,
                    short direction_code, double* params, knotvector* knots,
                    surface_layout layout, void* owner, surface* result,
                    stacks* workspace, stacks* work2);
/* N_ascsws, the skin of its last round (kept whatever its error) written
 * straight into a record that layout gives once its sizes are known; a sweep
 * accepted sooner is written into result as by N_ascsws. The record is the
 * owner's to free, also when the sweep fails after it was laid out. */
short N_ascsws_into(curve* trajectory, curve* profile, point orientation,
                    int flag1, curve* scale_curve, int flag2, double value,
                    short degree_v, short flag3, double tol,
                    surface_layout layout, void* owner, surface* result,
                    stacks* workspace);
#ifdef __cplusplus
}
#endif

#endif
