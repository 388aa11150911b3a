#ifndef GKBSPLINESURFACESPXIF_H
#define GKBSPLINESURFACESPXIF_H

// How B-spline surfaces cross to the outside NURBS library and back. Every
// operation that calls the library declares a workspace record and a
// GkSpxStackHandler on it; a surface's own record goes in unconverted (the
// layouts are the same), results land in a workspace record cleared with
// U_inisur and are copied into the pool before the workspace closes: handed
// out as a new surface (my_adopt_spx_surface) or installed in place of a
// surface's record (GkBSplineSurface::InstallSpxResult, no notice). A failing
// library routine (answer 1) is reported as 1001 from GkBSplineSurfaceSpxIf.

#include "GkBSplineCurve.h"
#include "GkBSplineCurveSpxIf.h"
#include "GkBSplineSurface.h"
#include "GkObjDelete.h"

#include "spx.h"

// Clears the workspace record and copies the curve's record into it: 1000;
// 1006 for a curve without a record; 1001 (reported) when the copy fails.
long my_build_spx_curve(const GkBSplineCurve& kernelCurve, stacks* workspace, curve* record);

// A workspace copy of the surface's record, for library routines that change
// what they are given; null (reported) when the copy cannot be made.
surface* my_create_spx_surface(const GkBSplineSurface& kernelSurface, stacks* workspace);

// A new surface in the context holding a pool copy of a filled workspace
// record: 1000 with the surface in out (the caller owns it); 1001 (reported)
// when the record cannot be taken.
long my_adopt_spx_surface(const GkContext& context, const surface* result, GkBSplineSurface*& out);

// The block a skin is written into: one pool block laid out as a surface
// keeps its record, so that the surface takes it over as it is. Sizes the
// block layout refuses, or no memory, leave the record to the workspace as
// before (and the surface copies it from there).
struct my_skin_block {
    GkMemPool const* pool;
    stacks* workspace;
    surface* block = nullptr;
    my_skin_block(GkMemPool const* p, stacks* w) : pool(p), workspace(w) {}
    ~my_skin_block() { Release(); }
    my_skin_block(const my_skin_block&) = delete;
    my_skin_block& operator=(const my_skin_block&) = delete;
    void Release();
};

// The layout a library routine is given with a my_skin_block as its owner.
surface* my_skin_layout(void* owner, int n, int m, short degreeU, short degreeV, int ku, int kv);

// A workspace copy of a kernel curve's record (the library may rewrite what it
// gets): 1006 for a missing curve or record, 1001 when the copy fails.
long my_copy_to_workspace(const GkBSplineCurve* c, stacks* workspace, curve*& copy);

// The kernel's own routines in the library's manner: library records in,
// a short status out (1 failure, with the error recorded by E_seterr).

// Bicubically blended Coons patch of four boundaries and the four
// cross-boundary derivative curves along them (boundary0/1 at u low/high,
// running in v; boundary2/3 at v low/high, running in u). The caller's curve
// records are left untouched: compatible versions are made as copies on the
// first workspace; the result lands on the second. warning: 0 all corners
// agree, 1 a tangent mismatch beyond the tolerance, 2 a twist mismatch beyond
// 10000 times the tolerance.
short my_N_ascbbc(double tolerance, curve* boundary0, curve* derivative0, curve* boundary1, curve* derivative1,
                  curve* boundary2, curve* derivative2, curve* boundary3, curve* derivative3, surface* result,
                  stacks* first, stacks* second, unsigned long& warning);

// The knot vector across skinned sections at parameters t[0..n] for degree
// p: averaged knots snapped to a section parameter when they fall in the
// outer thirds of a parameter interval. knots must hold n + p + 2 knots.
void my_N_makeknts(const double* t, long n, short p, knotvector* knots);

// Extends a surface record beyond one boundary by a model-space distance:
// direction 1 u, 2 v; side 1 start, 2 end; kind 2 tangent reflection, 3
// curvature reflection, 4 natural continuation, 6 linear strip. out may be
// in. 0 on success, 1 on failure (the input then unchanged).
short my_N_surxsd(surface* in, double distance, short direction, short side, short kind, surface* out,
                  stacks* result, stacks* work);

#endif
