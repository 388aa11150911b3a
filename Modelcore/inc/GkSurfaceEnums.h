#ifndef GKSURFACEENUMS_H
#define GKSURFACEENUMS_H

// The enumerations shared by the surface classes, the surface solvers and
// their callers. Codes are fixed: files, caches and the exchange library
// store and compare them as numbers.
//
// Types also met on curves sit in guarded blocks, so that a curve header may
// define the same type first.

#include <cstdint>

// --- shared with the curve family -------------------------------------------
// The continuity classes, orientations, validity checks, knot types and
// control-point and end-knot forms are the curve family's own.
#include "GkBSplineCurve.h"
#include "GkCurve.h"

#ifndef GK_SURF_PARAM_TYPE_DEFINED
#define GK_SURF_PARAM_TYPE_DEFINED
// A parameter direction of a surface: 0 u, 1 v. Operations treat any non-zero
// value as v.
typedef long GkSurfParamType;
enum { GK_SURF_PARAM_U = 0, GK_SURF_PARAM_V = 1 };
#endif

#ifndef GK_LOCATION_TYPE_DEFINED
#define GK_LOCATION_TYPE_DEFINED
// Where a point inversion lands: 0 a singularity, 1 on the seam of a closed u
// direction, 2 of a closed v direction, 3 on both seams, 4 inside.
typedef long GkLocationType;
enum {
    GK_LOCATION_SINGULAR = 0,
    GK_LOCATION_U_SEAM = 1,
    GK_LOCATION_V_SEAM = 2,
    GK_LOCATION_BOTH_SEAMS = 3,
    GK_LOCATION_INSIDE = 4
};
#endif

#ifndef GK_TSECT_CURVE_TYPE_DEFINED
#define GK_TSECT_CURVE_TYPE_DEFINED
// The kind of a surface/surface intersection curve.
typedef long GkTsectCurveType;
enum { GK_TSECT_TRANSVERSAL = 1, GK_TSECT_TANGENTIAL = 2, GK_TSECT_TANGENTIAL_EQUAL_CURVATURE = 3 };
#endif

// --- surfaces only -----------------------------------------------------------

// Form code of a B-spline surface, stored in 4 bytes: 1 cylinder, 2 cone,
// 4 revolution, 9 general, 10 one polynomial patch in power form (evaluated
// where asked, without clamping).
enum GkBSplineSurfaceForm : int32_t {
    GK_BSPLINE_SURFACE_FORM_CYLINDER = 1,
    GK_BSPLINE_SURFACE_FORM_CONE = 2,
    GK_BSPLINE_SURFACE_FORM_REVOLUTION = 4,
    GK_BSPLINE_SURFACE_FORM_GENERAL = 9,
    GK_BSPLINE_SURFACE_FORM_POWER_BASIS = 10
};

// Side indices of a surface's natural domain (the record naming a side,
// GkSurfaceIsoBoundary, lives with the surface in GkSurface.h).
enum { GK_ISO_BOUNDARY_U_MIN = 0, GK_ISO_BOUNDARY_U_MAX = 1, GK_ISO_BOUNDARY_V_MIN = 2, GK_ISO_BOUNDARY_V_MAX = 3 };

// The side code of a dot product against a tolerance: 0 on, 1 positive,
// 2 negative.
typedef long GkSurfaceSideType;
enum { GK_SURFACE_SIDE_ON = 0, GK_SURFACE_SIDE_POSITIVE = 1, GK_SURFACE_SIDE_NEGATIVE = 2 };

// Type ids of the surface family.
enum {
    GK_TYPE_SURFACE = 15001,
    GK_TYPE_BSPLINE_SURFACE = 15002,
    GK_TYPE_PLANE = 15011,
    GK_TYPE_OFFSET_SURFACE = 15400,
    GK_TYPE_STEP_SURFACE = 15410
};

// The NURBS record sentinels: a weight equal to the most negative double marks
// a non-rational net, a z equal to the largest double a net without z.
#define GK_NO_WEIGHT_SENTINEL (-1.7976931348623157e308)
#define GK_NO_Z_SENTINEL (1.7976931348623157e308)

#endif
