#ifndef SPX_CONSTRUCT_H
#define SPX_CONSTRUCT_H

#include "spx.h"

/* Constructions: conics, ruled, revolved, swung, swept, skinned, Gordon and
 * Coons surfaces, extension and end-point moves. Angles are in degrees.
 * Arrays of curve records are curve** of the given last index. Answers 0 on
 * success and 1 on failure with an error type recorded. */

#ifdef __cplusplus
extern "C" {
#endif

/* Conic arc from p0 along t0 to p2 along t2 through p1: rational quadratic,
 * split into 1, 2 or 4 segments, knots over [0, 1]. */
short N_conarc(point p0, point t0, point p2, point t2, point p1,
               curve* result, stacks* workspace);
/* Rational circular arc centre + r (cos a x + sin a y), a from start to end:
 * 1, 2, 3 or 4 equal sectors as the sweep is at most 90, 180, 270 degrees or
 * more; sector knots at equal angle steps, in degrees. flag: reserved (2). */
short N_concir(point centre, point x_axis, point y_axis, double radius,
               double start, double end, short flag, curve* result,
               stacks* workspace);
/* Elliptic arc centre + a cos t x + b sin t y, sectors as N_concir. */
short N_conell(point centre, point x_axis, point y_axis, double a, double b,
               double start, double end, short flag, curve* result,
               stacks* workspace);
/* Splits the rational quadratic arc (cp[0], cp[1], cp[2]; middle weight w)
 * at its middle: left[3], right[3] and the middle weights of each half;
 * left[2] == right[0] is the split point. */
short B_splcon(const point cp[3], double w, point left[3], double* w_left,
               point right[3], double* w_right);

/* Ruled surface: v runs from the first curve (v low) to the second; the
 * curves are made compatible on a copy. direction: reserved (1 or 2). */
short N_cmsrls(curve* first, curve* second, short direction, surface* result,
               stacks* work, stacks* workspace);
/* Surface of revolution of the profile about the axis over angle degrees
 * (from the profile's own position); u follows the profile, v the angle. */
short N_cmsrev(curve* profile, point axis_point, point axis_direction,
               double angle, short option, surface* result,
               stacks* workspace);
/* Translational sweep: the profile moved along the trajectory. */
short N_asctsw(curve* trajectory, curve* profile, surface* result,
               stacks* workspace);
/* Sweep of the profile along the trajectory with a frame kept at a fixed
 * angle to the orientation vector (profile given in its frame at the
 * trajectory start); tol bounds the approximation of the sweep. With a
 * scale curve, the profile at each trajectory parameter is also scaled about
 * the frame's origin by the scale curve's first coordinate there. */
short N_ascsws(curve* trajectory, curve* profile, point orientation,
               int flag1, curve* scale_curve, int flag2, double value,
               short degree_v, short flag3, double tol, surface* result,
               stacks* workspace);
/* Swung surface (profile in the xz plane, trajectory in the xy plane). */
short N_ascswu(curve* profile, curve* trajectory, double scale,
               surface* result, stacks* workspace);
/* Bilinear Coons patch of the boundary pairs {u-low, u-high} (curves along
 * v at u = 0 and 1) and {v-low, v-high} (along u at v = 0 and 1). */
short N_ascblc(curve** pair_u, curve** pair_v, surface* result,
               stacks* workspace, stacks* work2);
/* Intersection parameters of two curve families into one parameter list per
 * family: t1[j][i], t2[j][i] the parameters on first i and second j. */
short N_asccpg(curve** first, curve** second, int m, int n, double** t1,
               double** t2, short flag, double** x, double** y,
               stacks* workspace, stacks* work2);
/* Gordon surface of two compatible families: first[0..m] along u at the v
 * parameters y, second[0..n] along v at the u parameters x. */
short N_ascgor(curve** first, double* y, int m, curve** second, double* x,
               int n, short degree_u, short degree_v, short f1, short f2,
               short flag, surface* result, stacks* workspace,
               stacks* work2);
/* Skinning of sections 0..m with a start tangent curve (alternative form):
 * dS/dv along section 0 follows start_tangent when given. */
short N_ascssk(curve** sections, int m, short not_compatible,
               curve* start_tangent, double* params, short flag1,
               point direction, short nseg, short flag2, short degree,
               short direction_code, surface* result, stacks* workspace,
               stacks* work2);
/* Skinning of sections 0..m (A10.3): the sections along u, interpolated
 * across in v with the given degree at the given (or centripetal) section
 * parameters, optional knot vector. tangent_curves[0]/[1] (either may be
 * null) prescribe dS/dv along the first/last section; tangent_surfaces[0]/[1]
 * make the skin tangent to those surfaces along the first/last section (a
 * given tangent curve wins). Constraints need polynomial sections and drop
 * the knot vector. The code pairs are accepted and not used. */
short N_ascsbc(curve** sections, int m, surface** tangent_surfaces,
               short compatible, const short* pair1, const short* pair2,
               curve** tangent_curves, short degree, double value,
               short direction_code, double* params, knotvector* knots,
               surface* result, stacks* workspace, stacks* work2);
/* N-sided patch: n + 1 Coons patches about the centre of the boundaries
 * 0..n (closed loop in order); *surfaces receives an array of n + 1
 * surface records. */
short N_ascnpi(curve** boundaries, curve** cross, int n, double value,
               void* out1, void* out2, short flag, surface** surfaces,
               stacks* workspace, stacks* work2);

/* Scales the control points of a curve about the origin, in place. */
short N_curswe(curve* source, double factor);
/* End-point move (side 1 start, 2 end) to target by the control-point
 * warping over a stretch of the given length. */
short N_curmep(curve* source, point target, short side, double length,
               short flag1, point target2, short flag2, curve* result,
               stacks* workspace, stacks* work2);
/* Parameter ranges of the tangent-continuous pieces: (*pieces)[k][0..1],
 * k = 0..*last. angle: tolerance in degrees. */
short N_curg1s(curve* source, double angle, double*** pieces, int* last,
               stacks* workspace);
/* Curve extension at side (1 start, 2 end) by distance: kind 2 tangent
 * reflection, 3 curvature reflection, 4 natural continuation, 6 linear. */
short N_curxcd(curve* source, double distance, short flag, short side,
               short kind, curve* result, stacks* workspace, stacks* work2);
/* Surface extension in direction (1 u, 2 v) at side by distance, kinds as
 * N_curxcd; result may be source (in place). */
short N_surxsd(surface* source, double distance, short direction, short side,
               short kind, surface* result, stacks* workspace, stacks* work2);
/* Boundary adjustment to a curve: the boundary in direction (1: u, 2: v) at
 * side (1 low, 2 high) follows the curve, within 1e-7 * (1 + its largest
 * coordinate) and exactly for a polynomial curve; the curve is mapped onto the
 * boundary's range in the sense that fits its ends. Rows of control points
 * between the boundary and the parameter value are moved with it by a smooth
 * weight (knots are inserted there as needed), so the surface is unchanged
 * beyond value. flag: reserved; result may be source. */
short N_surmbc(surface* source, curve* boundary, short direction, short side,
               double value, short flag, surface* result, stacks* workspace,
               stacks* work2);
/* Cross-boundary derivative curve: code 1 dS/du at u low, 2 at u high, 3
 * dS/dv at v low, 4 at v high, as a curve along the boundary. */
short N_symcbr(surface* source, short code, curve* result,
               stacks* workspace);

#ifdef __cplusplus
}
#endif

#endif
