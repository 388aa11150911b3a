// B-spline surfaces built from analytic data and from curves (cone and
// cylinder patches, bilinear patches, extrusions, revolutions, spheres from
// arcs, ruled, swept and swung surfaces), and the shape tests.

#include "GkBSplineSurface.h"

#include "GkAxis2Placement.h"
#include "GkBSplineCurve.h"
#include "GkBSplineSurfaceInternal.h"
#include "GkBSplineSurfaceSpxIf.h"
#include "GkContext.h"
#include "GkCurveInternal.h"
#include "GkExtent3d.h"
#include "GkObjDelete.h"
#include "GkPlane.h"
#include "GkSurfaceReport.h"
#include "gkgu_tsect.h"
#include "gkos_error.h"
#include "gkos_math.h"
#include "my_nurbs.h"
#include "my_nurbs_arc.h"
#include "my_nurbs_crv.h"
#include "my_nurbs_srf.h"
#include "my_nurbs_uncleared.h"

#include "spx.h"
#include "spx/skin_into.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

// Whether a record would be taken by a copy of it (my_nurbs_srf.cpp),
// unreported.
bool my_nurb_surface_copyable(qd_surface const* source);

// The label is fixed text, not the name of the source file, while __LINE__ is the line where the
// macro is used here. Search this file for the line number when such a report turns up.
#define GKBSURF_SPX_REPORT(code) \
    gkos_ErrorMessage((long)(code), "GkBSplineSurfaceSpxIf", (unsigned long)__LINE__, (char const*)0)

namespace {

// Reads the untyped record pointer kept by the surface as a net record. It is a plain cast: a null
// comes back as null and nothing is checked, so callers make sure of the net first.
qd_surface const* my_rec(void const* record)
{
    return static_cast<qd_surface const*>(record);
}

// Deleter for the holders below. unique_ptr does not call it for a null pointer, so a holder may
// be built on the output of a failed call before its status is looked at.
template <class T>
struct GkDrop {
    void operator()(T* object) const { delete object; }
};
typedef std::unique_ptr<GkBSplineCurve, GkDrop<GkBSplineCurve>> GkCurveHolder;
// Keeps a surface needed only during a construction, so that every return path after it frees the
// surface.
typedef std::unique_ptr<GkBSplineSurface, GkDrop<GkBSplineSurface>> GkSurfaceOwner;

qd_point my_point(const GkVector3d& v)
{
    qd_point p;
    p.x = v.x;
    p.y = v.y;
    p.z = v.z;
    return p;
}

// A new surface holding a pool copy of a record filled on a scratch scope:
// 1000, or 1001 (reported) when none results.
long my_adopt_record(const GkContext& context, const qd_surface& record, GkBSplineSurface*& result)
{
    // The constructor taking a const pointer makes the copy, which matters because the record and
    // its arrays sit on the caller's scratch stacks and end with the caller's scope.
    GkBSplineSurface* made = new (context) GkBSplineSurface(static_cast<const void*>(&record));
    // Two failures are caught together: no object at all, or an object that ended up without a
    // record. Deleting a null pointer does nothing, so one delete serves both, and result keeps
    // its old value.
    if (!made || !made->GetQdNurbPointer()) {
        delete made;
        GKBSURF_REPORT(1001);
        return 1001;
    }
    result = made;
    return 1000;
}

// The Euclidean position of a control point (non-rational and 2-D sentinels
// honoured).
GkVector3d my_euclid(const qd_cpoint& p)
{
    double const z = p.z == GK_NO_Z_SENTINEL ? 0.0 : p.z;
    // Control points of rational nets are stored multiplied by their weight: (2, 4, 6) with w = 2
    // stands for (1, 2, 3). A zero weight cannot be divided out, so those coordinates are returned
    // as stored.
    if (p.w == GK_NO_WEIGHT_SENTINEL || p.w == 0.0)
        return GkVector3d(p.x, p.y, z);
    return GkVector3d(p.x / p.w, p.y / p.w, z / p.w);
}

// The cone or cylinder patch between two coaxial arcs; arcs run in the
// direction named (0 u, otherwise v).
long my_create_cone_patch(const GkContext& context, const GkAxis2Placement& placement, double r1, double r2,
                          double startAngle, double endAngle, double height, GkNurbCircleParam parameterization,
                          GkSurfParamType arcs, GkBSplineSurface*& result)
{
    // The comparisons are written negated so that a NaN radius or angle fails them too. Angles are
    // degrees in 0 to 360, and a zero radius is allowed since it gives the tip of a cone. The
    // height is not looked at here.
    if (!(r1 >= 0.0) || !(r2 >= 0.0) || !(startAngle >= 0.0 && startAngle <= 360.0) ||
        !(endAngle >= 0.0 && endAngle <= 360.0)) {
        GKBSURF_REPORT(1007);
        return 1007;
    }
    qd_point origin, x, y;
    my_extract_frame(placement, &origin, &x, &y);
    qd_stacks stacks;
    // The bracket ties the stacks to the context's memory pool. It is declared after them and so
    // is destroyed before them, and the record filled below must be copied before this scope ends.
    GkStackHandler bracket(&stacks, context.GetMemPool());
    qd_surface record;
    qd_U_inisur(&record);
    short code = 0;
    if (parameterization == GK_NURB_CIRCLE_QUADRATIC)
        code = QD_CIRCLE_QUADRATIC;
    else if (parameterization == GK_NURB_CIRCLE_QUINTIC)
        code = QD_CIRCLE_QUINTIC;
    else {
        GKBSURF_REPORT(1007);
        return 1007;
    }
    // The library takes the running direction of the arcs as a number: 1 lets them run in u, 2 in
    // v.
    short const orientation = arcs == GK_SURF_PARAM_U ? 1 : 2;
    // The library routines used in this file signal failure by returning 1, which is turned into
    // status 1001.
    if (qd_N_cmsccp(origin, x, y, r1, r2, startAngle, endAngle, height, code, orientation, &record, &stacks) == 1) {
        GKBSURF_REPORT(1001);
        return 1001;
    }
    GkBSplineSurface* made = nullptr;
    long const status = my_adopt_record(context, record, made);
    if (status != 1000)
        return status;
    // The form is a label put on the finished surface. The radii count as equal within a tolerance
    // that grows with r1: for r1 = 5 it is 6e-12, so radii 5 and 5 give a cylinder and 5 and 0 a
    // cone.
    made->SetBSplineSurfaceForm(gkos_Fabs(r1 - r2) < 1e-12 * (gkos_Fabs(r1) + 1.0) ? GK_BSPLINE_SURFACE_FORM_CYLINDER
                                                                                : GK_BSPLINE_SURFACE_FORM_CONE);
    result = made;
    return 1000;
}

} // namespace

// ---- analytic patches -------------------------------------------------------------------

long GkBSplineSurface::CreateConePatch(const GkContext& context, const GkAxis2Placement& placement,
                                       double bottomRadius, double topRadius, double startAngle, double endAngle,
                                       double height, GkNurbCircleParam parameterization, GkBSplineSurface*& result)
{
    // The arcs run in v here, whereas the two box-fitting makers below ask for arcs in u. A
    // failure is reported both in the helper and here, so one bad argument leaves more than one
    // report.
    long const status = my_create_cone_patch(context, placement, bottomRadius, topRadius, startAngle, endAngle,
                                             height, parameterization, GK_SURF_PARAM_V, result);
    if (status != 1000)
        GKBSURF_REPORT(status);
    return status;
}

// Cuts from an infinite cone the piece that spans a box. The box is replaced by its bounding
// sphere, the sphere's centre is projected on the axis, and the patch runs from one sphere radius
// below that foot to one above. The given radius is the cone's radius at the placement's origin,
// and halfAngle is in degrees.
long GkBSplineSurface::CreateConeThroughBox(const GkContext& context, const GkAxis2Placement& placement,
                                            double radius, double halfAngle, double startAngle, double endAngle,
                                            GkNurbCircleParam parameterization, const GkExtent3d& box,
                                            GkBSplineSurface*& result)
{
    GkVector3d const O = placement.GetOrigin();
    GkVector3d const Z = placement.GetZAxis();
    GkVector3d C;
    double R = 0.0;
    box.ComputeSphereBound(C, R);
    double const t = std::tan(halfAngle * 3.141592653589793 / 180.0);
    // The slope divides the radius on the next step, so a half angle of zero is refused, and so is
    // one whose tangent is negative or NaN.
    if (!(t >= 1e-12)) {
        GKBSURF_REPORT(1001);
        return 1001;
    }
    // The apex lies where the radius has shrunk to zero. With radius 2 and a half angle of 45
    // degrees the slope is 1 and the apex is 2 below the origin; from there on, the radius at
    // distance s along the axis is simply s times the slope.
    GkVector3d const A = O + (-radius / t) * Z;
    double s = 0.0;
    long status = gkgu_LineClosestPoint(A, Z, C, s);
    if (status != 1000) {
        GKBSURF_REPORT(status);
        return status;
    }
    // s is the distance of the sphere's centre from the apex along the axis. Continuing the
    // example, a centre 3 above the origin gives s = 5; with R = 1 the patch runs from 4 to 6,
    // with radii 4 and 6 and height 2.
    double s0 = s - R;
    double const s1 = s + R;
    // The whole sphere lies behind the apex, where this half of the cone does not reach, so there
    // is nothing to build.
    if (s1 - 1e-12 < 0.0) {
        GKBSURF_REPORT(1001);
        return 1001;
    }
    double rb = 0.0;
    // A span that crosses the apex is cut off there and starts with radius 0. For s = 1, R = 3 and
    // slope 0.5, s0 goes from -2 to 0, rb stays 0, rt is 2 and the height is 4.
    if (s0 <= 0.0)
        s0 = 0.0;
    else
        rb = s0 * t;
    double const rt = s1 * t;
    double const h = s1 - s0;
    GkAxis2Placement base;
    // The frame is moved along the axis to the lower end because the helper measures the height
    // from its placement's origin. The x and y axes are kept, so the start and end angles mean the
    // same as in the caller's placement.
    base.SetCanonical(A + s0 * Z, placement.GetXAxis(), placement.GetYAxis());
    status = my_create_cone_patch(context, base, rb, rt, startAngle, endAngle, h, parameterization, GK_SURF_PARAM_U,
                                  result);
    if (status != 1000)
        GKBSURF_REPORT(status);
    return status;
}

// Works like the cone version, but with one radius. The box decides only where the patch starts
// and ends along the axis; the radius is used as given and is not compared with the box's width.
long GkBSplineSurface::CreateCylinderThroughBox(const GkContext& context, const GkAxis2Placement& placement,
                                                double radius, double startAngle, double endAngle,
                                                GkNurbCircleParam parameterization, const GkExtent3d& box,
                                                GkBSplineSurface*& result)
{
    GkVector3d const O = placement.GetOrigin();
    GkVector3d const Z = placement.GetZAxis();
    GkVector3d C;
    double R = 0.0;
    box.ComputeSphereBound(C, R);
    double s = 0.0;
    long status = gkgu_LineClosestPoint(O, Z, C, s);
    if (status != 1000) {
        GKBSURF_REPORT(status);
        return status;
    }
    GkAxis2Placement base;
    // The patch reaches one sphere radius to either side of the foot of the centre. With s = 5 and
    // R = 2 it starts at 3 and, being 2R = 4 high, ends at 7.
    base.SetCanonical(O + s * Z - R * Z, placement.GetXAxis(), placement.GetYAxis());
    status = my_create_cone_patch(context, base, radius, radius, startAngle, endAngle, 2.0 * R, parameterization,
                                  GK_SURF_PARAM_U, result);
    if (status != 1000)
        GKBSURF_REPORT(status);
    return status;
}

// The corners are not given in loop order: p1 to p2 is one edge and p3 to p4 the opposite edge run
// in the same sense, which is how the callers in this file fill them. Going round the loop instead
// would cross the patch over itself.
long GkBSplineSurface::CreateBilinearSurface(const GkContext& context, const GkVector3d& p1, const GkVector3d& p2,
                                             const GkVector3d& p3, const GkVector3d& p4, GkBSplineSurface*& result)
{
    qd_stacks stacks;
    GkStackHandler bracket(&stacks, context.GetMemPool());
    qd_surface record;
    qd_U_inisur(&record);
    if (qd_N_cmsbil(my_point(p1), my_point(p2), my_point(p3), my_point(p4), &record, &stacks) == 1) {
        GKBSURF_REPORT(1001);
        return 1001;
    }
    return my_adopt_record(context, record, result);
}

// Pushes the profile along a straight vector. The library wants a unit direction and a separate
// length, so the vector is split into both.
long GkBSplineSurface::CreateLinearSweep(const GkContext& context, const GkBSplineCurve& profile,
                                         const GkVector3d& sweep, GkBSplineSurface*& result)
{
    double const L = sweep.Length();
    // The length test comes before Unitize, so a vanishing sweep is refused as a bad argument
    // (1007). Being negated, it refuses a NaN length as well.
    if (!(L >= 1e-12)) {
        GKBSURF_REPORT(1007);
        return 1007;
    }
    GkVector3d D = sweep;
    long const status = D.Unitize();
    if (status != 1000) {
        GKBSURF_REPORT(status);
        return status;
    }
    qd_curve const* record = profile.GetQdNurbPointer();
    if (!record) {
        GKBSURF_REPORT(1006);
        return 1006;
    }
    qd_stacks stacks;
    GkStackHandler bracket(&stacks, context.GetMemPool());
    qd_surface out;
    qd_U_inisur(&out);
    if (qd_N_cmsgcl(record, my_point(D), L, 1, &out, &stacks) == 1) {
        GKBSURF_REPORT(1001);
        return 1001;
    }
    return my_adopt_record(context, out, result);
}

// ---- surfaces of revolution and spheres from arcs ---------------------------------------

namespace {

// A quadratic arc has at most 9 points and 5 distinct knots: its arrays
// live in the shape's own buffers (a larger arc outgrows them into the heap).
struct GkArcShape {
    // Number of control points in the arc, and thus the length of one row of the net of
    // revolution. A quadratic arc of k pieces has 2k + 1, so a whole turn in four pieces has 9.
    unsigned long count = 0;
    unsigned long degree = 0;
    double knotBuffer[9];
    unsigned long multiplicityBuffer[9];
    double weightBuffer[9];
    // The three arrays start out on the buffers inside this same object. The shape is therefore
    // filled and read in place and is not copied anywhere in this file.
    GkTA<double> knots{9, knotBuffer, 0};
    GkTA<unsigned long> multiplicities{9, multiplicityBuffer, 0};
    GkTA<double> weights{9, weightBuffer, 0};
    GkKnotType knotType = GK_KNOT_TYPE_GENERAL;
    // The range of the turn's knots; it becomes the turn's side of the surface's domain.
    GkExtent1d interval;
};

// The arc of radius r about the axis through the foot F, starting at the
// radial direction X.
long my_make_arc(const GkContext& context, const GkVector3d& F, const GkVector3d& X, const GkVector3d& Y, double r,
                 double angle, GkBSplineCurve*& arc)
{
    // Cleared first, so that the caller holds null if the placement cannot be set up.
    arc = nullptr;
    GkAxis2Placement placement;
    long status = placement.SetCanonical(F, X, Y);
    if (status != 1000) {
        GKBSURF_REPORT(status);
        return status;
    }
    status = GkBSplineCurve::CreateCircleSegment(context, 3, placement, r, 0.0, angle, GK_NURB_CIRCLE_QUADRATIC, arc);
    // A success that yields no curve is turned into an error, which lets the callers use the arc
    // without a null test of their own.
    if (status == 1000 && !arc)
        status = 1006;
    if (status != 1000)
        GKBSURF_REPORT(status);
    return status;
}

} // namespace

// The net has one row per profile point: the control points of the circle that point runs on, with
// weights that are products of arc and profile weights. A first pass finds a point off the axis
// and takes from it the knots, weights and point count that the rows share; a second pass fills
// the rows. The result is assigned only on success.
long GkBSplineSurface::CreateSurfOfRevolution(const GkContext& context, const GkBSplineCurve* profile,
                                              const GkVector3d& axisPoint, const GkVector3d& axisDirection,
                                              double angle, GkBSplineSurface*& result, int keepProfileInU)
{
    if (!profile) {
        GKBSURF_REPORT(1007);
        return 1007;
    }
    // The direction must have unit length, since the projections on the axis below multiply by a
    // dot product with it and do not divide by its length.
    GkVector3d D = axisDirection;
    long status = D.Unitize();
    if (status != 1000) {
        GKBSURF_REPORT(status);
        return status;
    }
    unsigned long dimension = 0, degree = 0;
    // The profile's arrays start in buffers on the stack, as the arcs' do.
    GkVector3d pointBuffer[16];
    unsigned long multBuffer[16];
    double knotBuffer[16], weightBuffer[16];
    GkTA<GkVector3d> points(16, pointBuffer, 0);
    GkBSplineCurveForm curveForm;
    GkTA<unsigned long> mult(16, multBuffer, 0);
    GkTA<double> knots(16, knotBuffer, 0), weights(16, weightBuffer, 0);
    GkKnotType knotType = GK_KNOT_TYPE_GENERAL;
    status = profile->GetCanonical(dimension, degree, points, curveForm, mult, knots, knotType, weights);
    if (status != 1000) {
        GKBSURF_REPORT(status);
        return status;
    }
    // GetCanonical leaves the weight array empty for a non-rational profile; the rows then use a
    // profile weight of 1.
    int const rational = weights.GetSize() > 0;
    // For a profile of this type the turn is measured in arc length, as taken from the first point
    // off the axis. Other profiles keep the knots of the arc as made.
    int const arcLength = profile->GetType() == 14010;
    // The arc structure (knots, weights, count) of the first point off the axis.
    GkArcShape shape;
    int found = 0;
    // The arc of that first point, kept for its row of the net when the row
    // would make the very same arc again.
    GkCurveHolder firstArc;
    unsigned long firstRow = 0;
    GkVector3d firstY;
    // The rows' arcs share their angles: those are turned into the arc's
    // cosines and sines once.
    qd_conci2_turns turns;
    qd_N_conci2_turns(0.0, angle, &turns);
    for (unsigned long j = 0; j < points.GetSize() && !found; ++j) {
        GkVector3d const& P = points[j];
        // F is the foot of P on the axis and R the radial vector. For the z axis through the
        // origin and P = (3, 4, 5), F is (0, 0, 5), r is 5, X is (0.6, 0.8, 0) and Y, the cross
        // product of D and X, is (-0.8, 0.6, 0).
        GkVector3d const F = axisPoint + ((P - axisPoint).Dot(D)) * D;
        GkVector3d const R = P - F;
        double const r = R.Length();
        // A point this near the axis has no usable radial direction. The limit grows with the
        // coordinates (6e-12 for a largest coordinate of 5), and the second pass must use the same
        // test so that both passes class a point alike.
        if (1e-12 * (P.GetMaxDimension() + 1.0) > r)
            continue;
        GkVector3d const X = R / r;
        GkVector3d const Y = D * X;
        // The arc's shape is its angles' alone: where the arc is one the maker
        // and the curve's checks take without a word (a sweep of a degree or
        // more, or the whole turn, about a finite circle well inside the
        // coordinates' range), its knots and weights are read from the
        // maker's own knots and the turns, and its row is made with the
        // others. The placement is set up as for the arc, to fail as it does.
        if (!arcLength && std::isfinite(r) && r >= 1e-12 && r <= 1e90 && F.GetMaxDimension() <= 1e90 &&
            (angle == 0.0 || (angle >= 1.0 && angle <= 360.0))) {
            GkAxis2Placement placement;
            status = placement.SetCanonical(F, X, Y);
            if (status != 1000) {
                GKBSURF_REPORT(status);
                return status;
            }
            // Room for the longest case, a turn of four pieces: 9 points of degree 2 need 9 + 2 +
            // 1 = 12 knots.
            double arcKnots[12];
            qd_N_conci2_knots(turns.k, arcKnots);
            qd_knotvector vector;
            // This is the index of the last knot, not the number of knots: 2k + 4 knots end at
            // index 2k + 3.
            vector.last = 2 * turns.k + 3;
            vector.knots = arcKnots;
            status = my_get_knots(&vector, shape.knots, &shape.multiplicities);
            if (status != 1000) {
                GKBSURF_REPORT(status);
                return status;
            }
            shape.degree = 2;
            shape.knotType = 1;
            shape.count = (unsigned long)(2 * turns.k + 1);
            shape.weights.SetSize(shape.count);
            // Even points lie on the circle and have weight 1; odd points are where the end
            // tangents of a piece cross and carry the arc weight. Two pieces give 1, w, 1, w, 1.
            for (unsigned long k = 0; k < shape.count; ++k)
                shape.weights[k] = k % 2 ? turns.w : 1.0;
            shape.interval = GkExtent1d(arcKnots[0], arcKnots[vector.last]);
            // No arc curve is made on this path, so firstArc stays empty and the second pass
            // computes this point's row like the others. The loop then stops because its condition
            // tests found.
            found = 1;
            continue;
        }
        GkBSplineCurve* made = nullptr;
        status = my_make_arc(context, F, X, Y, r, angle, made);
        if (status != 1000)
            return status;
        GkCurveHolder arc(made);
        if (arcLength) {
            // The other rows take their points from arcs made without this
            // step, so it may change knots only: a linear change of the
            // interval onto the arc's length keeps points and weights (the
            // library's arc-length fit would change their number).
            double const sweep = (angle == 0.0 || angle == 360.0) ? 360.0 : std::fabs(angle);
            status = arc->EditParameterization(GkExtent1d(0.0, r * sweep * 3.141592653589793 / 180.0));
            if (status != 1000) {
                GKBSURF_REPORT(status);
                return status;
            }
        }
        unsigned long arcDimension = 0;
        GkVector3d arcPointBuffer[9];
        GkTA<GkVector3d> arcPoints(9, arcPointBuffer, 0);
        GkBSplineCurveForm arcForm;
        // Read after the change of interval, so that the knots taken into the shape are already
        // the stretched ones. The arc's own points are used just for their count.
        status = arc->GetCanonical(arcDimension, shape.degree, arcPoints, arcForm, shape.multiplicities, shape.knots,
                                   shape.knotType, shape.weights);
        if (status != 1000) {
            GKBSURF_REPORT(status);
            return status;
        }
        shape.count = arcPoints.GetSize();
        shape.interval = arc->GetNaturalInterval();
        found = 1;
        // An arc whose interval was changed is not kept: its row is made again in the second pass,
        // like the others.
        if (!arcLength) {
            firstArc = std::move(arc);
            firstRow = j;
            firstY = Y;
        }
    }
    // Each profile point lies on the axis, so the turn would sweep out no surface.
    if (!found) {
        GKBSURF_REPORT(1001);
        return 1001;
    }
    // Every row adds shape.count points and weights: the arrays are made
    // that large at once rather than grown row by row.
    unsigned long const netSize = points.GetSize() * shape.count;
    // The net of a profile of a few arcs fits rooms on the stack.
    constexpr unsigned long kNetRoom = 96;
    GkVector3d netRoom[kNetRoom];
    double netWeightRoom[kNetRoom];
    // The choice of room is made once from the final size. Two profile points with 9 arc points
    // need 18 places and stay on the stack; 11 such rows need 99 and go to the heap.
    bool const inRoom = netSize <= kNetRoom;
    GkTA<GkVector3d> net(inRoom ? kNetRoom : netSize, inRoom ? netRoom : nullptr, 0);
    GkTA<double> netWeights(inRoom ? kNetRoom : netSize, inRoom ? netWeightRoom : nullptr, 0);
    // The turn index runs fastest, so point k of row j is at j * count + k. Weights are added
    // before the row's points on all three paths below, which keeps both arrays in step.
    for (unsigned long j = 0; j < points.GetSize(); ++j) {
        double const wj = rational ? weights[j] : 1.0;
        for (unsigned long k = 0; k < shape.count; ++k) {
            // Weights multiply in a product of two rational curves. The limits 0.001 and 100
            // change the weight but not the point: a profile weight of 200 times 0.7071 gives
            // 141.4 and is stored as 100.
            double w = (shape.weights.GetSize() ? shape.weights[k] : 1.0) * wj;
            if (w > 100.0)
                w = 100.0;
            if (w < 0.001)
                w = 0.001;
            netWeights.Add(w);
        }
        GkVector3d const& P = points[j];
        // A closed profile ends on the point it starts at: the last row is
        // the first one again, made of the same point by the same steps.
        if (j > 0 && j + 1 == points.GetSize() && !std::memcmp(&P, &points[0], sizeof P)) {
            for (unsigned long k = 0; k < shape.count; ++k) {
                // Copied out before Add, because the same array is both read and appended to.
                GkVector3d const Q = net[k];
                net.Add(Q);
            }
            continue;
        }
        GkVector3d const F = axisPoint + ((P - axisPoint).Dot(D)) * D;
        GkVector3d const R = P - F;
        double const r = R.Length();
        // A point on the axis does not move when turned. Its row is that point repeated, a
        // collapsed side of the surface, but with the full number of entries so that the net stays
        // rectangular.
        if (1e-12 * (P.GetMaxDimension() + 1.0) > r) {
            for (unsigned long k = 0; k < shape.count; ++k)
                net.Add(P);
            continue;
        }
        GkVector3d const X = R / r;
        GkVector3d Y = D * X;
        // The first pass did not normalise its Y, so the two may differ in the last bits; that is
        // why the stored arc is taken below only after a comparison.
        status = Y.Unitize();
        if (status != 1000) {
            GKBSURF_REPORT(status);
            return status;
        }
        // The row of the first point off the axis has its arc already when
        // the unit Y is the one it was made with, bit for bit; the others
        // need only the control points of theirs.
        GkVector3d polygonBuffer[9];
        GkTA<GkVector3d> polygon(9, polygonBuffer, 0);
        if (firstArc && j == firstRow && !std::memcmp(&Y, &firstY, sizeof Y)) {
            status = firstArc->GetPolygon(firstArc->GetNaturalInterval(), polygon);
        } else {
            GkAxis2Placement frame;
            status = frame.SetCanonical(F, X, Y);
            if (status != 1000) {
                GKBSURF_REPORT(status);
                return status;
            }
            status = gk_circle_segment_polygon(context, frame, r, 0.0, angle, GK_NURB_CIRCLE_QUADRATIC, polygon,
                                               &turns);
            if (status != 1000) {
                GKBSURF_REPORT(status);
                return status;
            }
        }
        // A polygon shorter than the row would be read past its end by the loop below. The first
        // branch above may also arrive here with a failed status that has not been reported yet.
        if (status != 1000 || polygon.GetSize() < shape.count) {
            status = status != 1000 ? status : 1001;
            GKBSURF_REPORT(status);
            return status;
        }
        for (unsigned long k = 0; k < shape.count; ++k)
            net.Add(polygon[k]);
    }
    GkExtent1d const profileInterval = profile->GetNaturalInterval();
    // The profile comes first in this domain whichever way the surface is laid out. Both makers
    // below receive their arguments in this profile-first order, and the swapped one does the
    // exchange itself.
    GkExtent2d const domain(GkVector2d(profileInterval.GetMin(), shape.interval.GetMin()),
                            GkVector2d(profileInterval.GetMax(), shape.interval.GetMax()));
    GkBSplineSurface* made = nullptr;
    // With the profile in v the net is made and turned over in one go.
    if (keepProfileInU)
        status = CreateCanonical(context, degree, shape.degree, net, GK_BSPLINE_SURFACE_FORM_REVOLUTION, mult,
                                 shape.multiplicities, knots, shape.knots, shape.knotType, &netWeights, &domain, made);
    else
        status = gkbsurf_CreateCanonicalSwapped(context, degree, shape.degree, net, GK_BSPLINE_SURFACE_FORM_REVOLUTION,
                                                mult, shape.multiplicities, knots, shape.knots, shape.knotType,
                                                &netWeights, &domain, made);
    if (status != 1000) {
        GKBSURF_REPORT(status);
        return status;
    }
    result = made;
    made->SetBSplineSurfaceForm(GK_BSPLINE_SURFACE_FORM_REVOLUTION);
    return 1000;
}

// For a straight two-point profile with exactly one end on the axis, finds the circle that the
// other end sweeps, without building the surface. False means undecided rather than wrong: nothing
// is reported, circle is null, and the caller has to go the long way. On true, circle is a new
// curve, offEnd is the index of the swept end and corners holds the start of each end's row.
bool gkbsurf_RevolvedLineCircle(const GkContext& context, const GkBSplineCurve& profile, const GkVector3d& axisPoint,
                                const GkVector3d& axisDirection, double angle, GkBSplineCurve*& circle, int& offEnd,
                                GkVector3d corners[2])
{
    circle = nullptr;
    offEnd = 0;
    // The steps below are CreateSurfOfRevolution's for such a profile, in its
    // order; wherever it could part from them (or fail), nothing is settled.
    GkVector3d D = axisDirection;
    if (D.Unitize() != 1000)
        return false;
    unsigned long dimension = 0, degree = 0;
    GkVector3d pointBuffer[16];
    unsigned long multBuffer[16];
    double knotBuffer[16], weightBuffer[16];
    GkTA<GkVector3d> points(16, pointBuffer, 0);
    GkBSplineCurveForm curveForm;
    GkTA<unsigned long> mult(16, multBuffer, 0);
    GkTA<double> knots(16, knotBuffer, 0), weights(16, weightBuffer, 0);
    GkKnotType knotType = GK_KNOT_TYPE_GENERAL;
    // A profile of the arc-length type is turned away, because the revolution would stretch its
    // turn knots and the side would no longer have the plain arc's knots.
    if (profile.GetType() == 14010 ||
        profile.GetCanonical(dimension, degree, points, curveForm, mult, knots, knotType, weights) != 1000)
        return false;
    if (degree != 1 || points.GetSize() != 2)
        return false;
    int const rational = weights.GetSize() > 0;
    int onAxis[2];
    for (unsigned long j = 0; j < 2; ++j) {
        GkVector3d const& P = points[j];
        GkVector3d const F = axisPoint + ((P - axisPoint).Dot(D)) * D;
        double const r = (P - F).Length();
        onAxis[j] = 1e-12 * (P.GetMaxDimension() + 1.0) > r;
    }
    // Exactly one end may lie on the axis. With both there is no circle, and with neither there
    // are two.
    if (onAxis[0] == onAxis[1] || !std::memcmp(&points[1], &points[0], sizeof(GkVector3d)))
        return false;
    unsigned long const off = onAxis[0] ? 1 : 0;
    qd_conci2_turns turns;
    qd_N_conci2_turns(0.0, angle, &turns);
    GkArcShape shape;
    {
        GkVector3d const& P = points[off];
        GkVector3d const F = axisPoint + ((P - axisPoint).Dot(D)) * D;
        GkVector3d const R = P - F;
        double const r = R.Length();
        // Outside these limits the revolution takes its knots and weights from a finished arc
        // curve instead of from the turns, so agreement could not be promised. The limits must
        // stay the same as in CreateSurfOfRevolution.
        if (!(std::isfinite(r) && r >= 1e-12 && r <= 1e90 && F.GetMaxDimension() <= 1e90 &&
              (angle == 0.0 || (angle >= 1.0 && angle <= 360.0))))
            return false;
        GkVector3d const X = R / r;
        GkVector3d const Y = D * X;
        GkAxis2Placement placement;
        if (placement.SetCanonical(F, X, Y) != 1000)
            return false;
        double arcKnots[12];
        qd_N_conci2_knots(turns.k, arcKnots);
        qd_knotvector vector;
        vector.last = 2 * turns.k + 3;
        vector.knots = arcKnots;
        if (my_get_knots(&vector, shape.knots, &shape.multiplicities) != 1000)
            return false;
        shape.degree = 2;
        shape.knotType = 1;
        shape.count = (unsigned long)(2 * turns.k + 1);
        shape.weights.SetSize(shape.count);
        for (unsigned long k = 0; k < shape.count; ++k)
            shape.weights[k] = k % 2 ? turns.w : 1.0;
        shape.interval = GkExtent1d(arcKnots[0], arcKnots[vector.last]);
    }
    // The net's weights, and the knots kept: the surface is then made in one
    // go of the net turned over (turn in u, profile in v), each point read
    // back as the record holding w times it gives it, divided by w again.
    // Its side at the profile's end is that end's row, copied point for
    // point, with the turn's knots.
    GkExtent1d const profileInterval = profile.GetNaturalInterval();
    // First index: the profile end; second index: the point along the turn. The count is checked
    // against 9 before anything is written here.
    double rowWeights[2][9];
    if (shape.count > 9 || mult.GetSize() != knots.GetSize() ||
        !gkbsurf_KnotsKept(knots, mult, 1, profileInterval.GetMin(), profileInterval.GetMax()) ||
        !gkbsurf_KnotsKept(shape.knots, shape.multiplicities, 2, shape.interval.GetMin(), shape.interval.GetMax()))
        return false;
    {
        // A line of degree 1 with two points has 2 + 1 + 1 = 4 knots when each is counted as often
        // as it occurs; any other total is left to the full method.
        unsigned long expanded = 0;
        for (unsigned long i = 0; i < mult.GetSize(); ++i)
            expanded += mult[i];
        if (expanded != 4)
            return false;
    }
    int weighted = 0, unlike = 0;
    for (unsigned long j = 0; j < 2; ++j) {
        double const wj = rational ? weights[j] : 1.0;
        for (unsigned long k = 0; k < shape.count; ++k) {
            // The same product and the same limits as in the revolution's net, needed in both
            // places for the circle to match the surface's side.
            double w = shape.weights[k] * wj;
            if (w > 100.0)
                w = 100.0;
            if (w < 0.001)
                w = 0.001;
            // The two limits above let a NaN through, since it fails both comparisons; this test
            // catches it.
            if (!(w >= 0.001) || !(w <= 100.0))
                return false;
            rowWeights[j][k] = w;
            weighted = weighted || std::fabs(w - 1.0) > 1e-12;
        }
    }
    // Limiting can make a row uniform: a profile weight of 200 with arc weights 1 and 0.7071 gives
    // 200 and 141.4, both stored as 100. Such a row, or a net whose weights are all 1, is not
    // settled here.
    for (unsigned long k = 0; k < shape.count; ++k)
        unlike = unlike || rowWeights[off][k] != rowWeights[off][0];
    if (!weighted || !unlike)
        return false;
    // Multiplying by w and dividing again can change the last bits of a coordinate. That rounding
    // is wanted, so the lambda must not be shortened to returning P.
    auto readBack = [](GkVector3d const& P, double w) {
        double const x = w * P.x, y = w * P.y, z = w * P.z;
        return GkVector3d(x / w, y / w, z / w);
    };
    GkVector3d polygonBuffer[9];
    GkTA<GkVector3d> polygon(9, polygonBuffer, 0);
    {
        GkVector3d const& P = points[off];
        GkVector3d const F = axisPoint + ((P - axisPoint).Dot(D)) * D;
        GkVector3d const R = P - F;
        double const r = R.Length();
        GkVector3d const X = R / r;
        // Unlike the placement tried above, this one uses the normalised Y, because the rows of
        // the revolution are made with it.
        GkVector3d Y = D * X;
        if (Y.Unitize() != 1000)
            return false;
        GkAxis2Placement frame;
        if (frame.SetCanonical(F, X, Y) != 1000)
            return false;
        if (gk_circle_segment_polygon(context, frame, r, 0.0, angle, GK_NURB_CIRCLE_QUADRATIC, polygon, &turns) !=
                1000 ||
            polygon.GetSize() < shape.count)
            return false;
    }
    unsigned long knotCount = 0;
    for (unsigned long i = 0; i < shape.multiplicities.GetSize(); ++i)
        knotCount += shape.multiplicities[i];
    // The knots must fit the points exactly, as the record is sized from both. A whole turn with
    // multiplicities 3, 2, 2, 2, 3 has 12 knots, which is 9 + 2 + 1.
    if (knotCount != shape.count + shape.degree + 1)
        return false;
    // Cut as the side is cut: a record sized to it, every knot and point
    // written, adopted by the curve.
    qd_curve* record = my_allocate_nurb_curve_uncleared((int)shape.count - 1, (short)shape.degree,
                                                        (int)knotCount - 1, context.GetMemPool());
    if (!record)
        return false;
    double* knotsOut = record->knotvector->knots;
    // Writes the distinct knots out in full: a knot of multiplicity 3 goes into three places in a
    // row.
    for (unsigned long i = 0; i < shape.knots.GetSize(); ++i)
        for (unsigned long k = 0; k < shape.multiplicities[i]; ++k)
            *knotsOut++ = shape.knots[i];
    for (unsigned long k = 0; k < shape.count; ++k)
        qd_A_weight(my_point(readBack(polygon[k], rowWeights[off][k])), rowWeights[off][k],
                    &record->polygon->points[k]);
    GkBSplineCurve* made = new (context) GkBSplineCurve(record, 3, 0);
    if (!made) {
        // The record passes to the curve only if the curve comes into being; without one it has to
        // be given back to the pool here.
        gkos_Free(record, context.GetMemPool());
        return false;
    }
    // The outputs are set only now, when nothing can fail any more.
    circle = made;
    offEnd = (int)off;
    // The swept end's row starts at the first point of its arc. The other end's row is its own
    // point repeated, so the profile point stands for it. Both are rounded with the weight of
    // their own row.
    for (unsigned long j = 0; j < 2; ++j)
        corners[j] = readBack(j == off ? polygon[0] : points[j], rowWeights[j][0]);
    return true;
}

// Takes three arcs of one radius and centre that close into a triangle, revolves the longest about
// the line from the centre through the corner it shares with the middle one, and lists the arcs as
// trim loop. The lists receive the caller's own arcs, not copies. They may hold entries after a
// failure, so they count only together with status 1000.
long GkBSplineSurface::CreateSphereFromArcs(const GkContext& context, const GkTA<GkBSplineCurve*>& arcs,
                                            double tolerance, GkTA<GkCurve*>& trimCurves,
                                            GkTA<GkOrTy>& orientations, GkBSplineSurface*& result)
{
    trimCurves.RemoveAll();
    orientations.RemoveAll();
    result = nullptr;
    if (arcs.GetSize() != 3)
        return 1001;
    double sweep[3] = {0.0, 0.0, 0.0};
    double firstRadius = 0.0;
    GkVector3d firstCentre, centreSum(0.0, 0.0, 0.0), N;
    unsigned long largest = 0, smallest = 0;
    for (unsigned long i = 0; i < 3; ++i) {
        if (!arcs[i])
            return 1001;
        GkAxis2Placement placement;
        double radius = 0.0, start = 0.0, end = 0.0;
        // Besides testing for an arc, this gives its frame, radius and angles. The difference of
        // the angles is used below as the angle of revolution, which is in degrees.
        if (!arcs[i]->IsArc(5, tolerance, placement, radius, start, end))
            return 1001;
        sweep[i] = end - start;
        GkVector3d const centre = placement.GetOrigin();
        if (i == 0) {
            firstRadius = radius;
            firstCentre = centre;
        } else if (gkos_Fabs(radius - firstRadius) > tolerance || centre.DistanceBetween(firstCentre) > tolerance) {
            return 1001;
        }
        centreSum = centreSum + centre;
        // Ties are broken in opposite ways: the first of equal sweeps stays the largest, the last
        // becomes the smallest. For 90, 90, 90 the largest is 0, the smallest 2 and the middle 1.
        // N follows the smallest arc.
        if (i == 0 || sweep[i] > sweep[largest])
            largest = i;
        if (i == 0 || sweep[i] <= sweep[smallest]) {
            smallest = i;
            N = placement.GetZAxis();
        }
    }
    // Equal sweeps must still name three distinct arcs.
    if (smallest == largest)
        smallest = largest == 0 ? 1 : 0;
    GkVector3d const C = centreSum / 3.0;
    // The three indices 0, 1 and 2 add up to 3, so taking away two of them leaves the third.
    unsigned long const middle = 3 - smallest - largest;
    GkBSplineCurve const* L = arcs[largest];
    GkBSplineCurve const* M = arcs[middle];
    GkBSplineCurve const* S = arcs[smallest];
    // Filled in pairs, start then end, in the order longest, middle, smallest arc.
    GkVector3d ends[6];
    GkBSplineCurve const* three[3] = {L, M, S};
    for (int i = 0; i < 3; ++i) {
        GkExtent1d const interval = three[i]->GetNaturalInterval();
        long status = three[i]->EvaluatePoint(interval.GetMin(), ends[2 * i]);
        if (status == 1000)
            status = three[i]->EvaluatePoint(interval.GetMax(), ends[2 * i + 1]);
        if (status != 1000) {
            GKBSURF_REPORT(status);
            return status;
        }
    }
    GkVector3d const &L0 = ends[0], &L1 = ends[1], &M0 = ends[2], &M1 = ends[3], &S0 = ends[4], &S1 = ends[5];
    // The comparison is strict, so with a tolerance of 0 not even coinciding ends would meet.
    auto meets = [tolerance](const GkVector3d& a, const GkVector3d& b) { return a.DistanceBetween(b) < tolerance; };
    trimCurves.Add(const_cast<GkBSplineCurve*>(L));
    // Orientation 2 means the arc is run against its own direction, 1 along it. The loop thus
    // begins at L1, goes back to L0, and the other two arcs must lead from L0 back to L1.
    orientations.Add(2);
    GkVector3d P = L0;
    // The middle arc joins L at L1, so the loop goes L, S, M, and P, the corner shared by L and M,
    // moves from L0 to L1.
    if (meets(L1, M0) || meets(L1, M1)) {
        int const m0 = meets(L1, M0);
        P = L1;
        GkVector3d const& far = m0 ? M1 : M0;
        if (!meets(far, S0) && !meets(far, S1)) {
            GKBSURF_REPORT(1001);
            return 1001;
        }
        trimCurves.Add(const_cast<GkBSplineCurve*>(S));
        // N is kept so that S turns about it from L's end towards M's. Here S starts at M's far
        // end and runs the other way, so N is reversed along with the orientation.
        if (meets(far, S0)) {
            orientations.Add(2);
            N = -N;
        } else {
            orientations.Add(1);
        }
        trimCurves.Add(const_cast<GkBSplineCurve*>(M));
        orientations.Add(m0 ? 2 : 1);
    } else if (meets(L1, S0) || meets(L1, S1)) {
        int const s0 = meets(L1, S0);
        if (!s0)
            N = -N;
        GkVector3d const& far = s0 ? S1 : S0;
        if (!meets(far, M0) && !meets(far, M1)) {
            GKBSURF_REPORT(1001);
            return 1001;
        }
        trimCurves.Add(const_cast<GkBSplineCurve*>(M));
        orientations.Add(meets(far, M0) ? 2 : 1);
        trimCurves.Add(const_cast<GkBSplineCurve*>(S));
        orientations.Add(s0 ? 2 : 1);
    } else {
        GKBSURF_REPORT(1001);
        return 1001;
    }
    GkVector3d axis = P - C;
    long status = axis.Unitize();
    if (status != 1000) {
        GKBSURF_REPORT(status);
        return status;
    }
    // The sign of the axis decides which way the revolution turns. Made to agree with N, it turns
    // from L towards M.
    if (axis.Dot(N) < 0.0)
        axis = -axis;
    GkBSplineSurface* patch = nullptr;
    // The last argument puts the profile L in v and the turn in u.
    status = CreateSurfOfRevolution(context, L, C, axis, sweep[middle], patch, 0);
    if (status != 1000) {
        GKBSURF_REPORT(status);
        return status;
    }
    if (!patch)
        return 1001;
    result = patch;
    return 1000;
}

// ---- ruled, swept and swung surfaces -----------------------------------------------------

long GkBSplineSurface::CreateRuledSurface(const GkContext& context, const GkBSplineCurve& first,
                                          const GkBSplineCurve& second, GkSurfParamType direction,
                                          GkBSplineSurface*& result)
{
    // Joins two curves by straight lines. Both curves are first rebuilt on the workspace, which
    // has to outlive the final step that takes the result over from it.
    stacks workspace;
    GkSpxStackHandler bracket(&workspace);
    curve a, b;
    long status = my_build_spx_curve(first, &workspace, &a);
    if (status == 1000)
        status = my_build_spx_curve(second, &workspace, &b);
    if (status != 1000) {
        GKBSURF_SPX_REPORT(status);
        return status;
    }
    surface out;
    U_inisur(&out);
    if (N_cmsrls(&a, &b, direction == GK_SURF_PARAM_U ? 1 : 2, &out, &workspace, &workspace) == 1) {
        GKBSURF_SPX_REPORT(1001);
        return 1001;
    }
    return my_adopt_spx_surface(context, &out, result);
}

// Prepares the curves before ruling between them. The curves are not const because the caller's
// own objects are worked on: they may come back changed, even when the ruling then fails.
long GkBSplineSurface::CreateRuledSurfaceSafe(const GkContext& context, GkBSplineCurve& first, GkBSplineCurve& second,
                                              GkSurfParamType direction, GkBSplineSurface*& result)
{
    GkBSplineCurve* both[2] = {&first, &second};
    for (int i = 0; i < 2; ++i) {
        if (both[i]->GetDegree() == 3) {
            long const status = both[i]->DampenKnotSpacing(2.0, 3);
            if (status != 1000) {
                GKBSURF_REPORT(status);
                return status;
            }
        }
    }
    // One curve above degree 2 is enough to need this step. Degrees 3 and 1 have the cubic's knots
    // evened out and then both made compatible; degrees 2 and 1 go straight to the ruling.
    if (first.GetDegree() > 2 || second.GetDegree() > 2) {
        GkTA<GkBSplineCurve*> pair(0, nullptr, 0);
        pair.Add(&first);
        pair.Add(&second);
        long const status = GkBSplineCurve::MakeCurvesCompatible(pair, 1e-6);
        if (status != 1000) {
            GKBSURF_REPORT(status);
            return status;
        }
    }
    long const status = CreateRuledSurface(context, first, second, direction, result);
    if (status != 1000)
        GKBSURF_REPORT(status);
    return status;
}

// The vector the framed sweep keeps its side square to, itself square to the
// trajectory's start tangent. The frame breaks down where a tangent turns
// parallel to it, as a quarter turn in its direction does, so a trajectory
// that bends in one plane takes that plane's normal, square to every tangent
// it has; a straight or twisted one keeps the fixed choice.
static long my_sweep_orientation(const GkBSplineCurve& trajectory, const GkVector3d& start, const GkVector3d& tangent,
                                 double tolerance, GkVector3d& orientation)
{
    GkVector3d zAxis, xAxis;
    // The fixed choice is stored first, so each early return with 1000 below leaves a usable
    // vector behind.
    long status = tangent.MakeUnitOrthoVectors(nullptr, zAxis, xAxis, orientation);
    if (status != 1000)
        return status;
    GkTA<GkVector3d> points(0, nullptr, 0);
    // The control points are tested in place of the curve: with positive weights a curve stays
    // within the hull of its control points, so a flat polygon means a flat curve.
    status = trajectory.GetPolygon(trajectory.GetNaturalInterval(), points);
    if (status != 1000)
        return status;
    // The plane through the start tangent and the control point furthest
    // from its line.
    GkVector3d normal;
    double furthest = tolerance;
    for (unsigned long i = 0; i < points.GetSize(); ++i) {
        // The cross product gives two things at once: its length is the distance from the tangent
        // line, its direction the normal of the plane. With the tangent along x and a control
        // point at (5, 3, 0) from the start, it is (0, 0, 3), distance 3.
        GkVector3d const n = zAxis * (points[i] - start);
        double const length = n.Length();
        if (length > furthest) {
            furthest = length;
            normal = n;
        }
    }
    // No control point leaves the tangent line by more than the tolerance: the trajectory is
    // straight and has no plane of its own.
    if (furthest <= tolerance)
        return 1000;
    status = normal.Unitize();
    if (status != 1000)
        return status;
    // One control point off the plane makes the trajectory twisted. That is no error, so the fixed
    // choice is returned with 1000.
    for (unsigned long i = 0; i < points.GetSize(); ++i)
        if (gkos_Fabs((points[i] - start).Dot(normal)) > tolerance)
            return 1000;
    orientation = normal;
    return 1000;
}

// Moves the profile along the trajectory. A nonzero mode uses the plain sweep, which ignores third
// and tolerance; mode 0 uses the framed sweep, which needs an orientation vector worked out from
// the trajectory's start.
long GkBSplineSurface::CreateSweptSurface(const GkContext& context, const GkBSplineCurve* profile,
                                          const GkBSplineCurve* trajectory, const GkBSplineCurve* third, int mode,
                                          double tolerance, GkBSplineSurface*& result)
{
    stacks workspace;
    GkSpxStackHandler bracket(&workspace);
    surface out;
    U_inisur(&out);
    // Has to exist before the framed sweep, which asks it for the memory of its final net. It
    // holds on to that record until the record is handed to a surface below.
    my_skin_block block(context.GetMemPool(), &workspace);
    // The curves' own records are passed to the library without a copy. A null curve gives a null
    // record, so one test covers a missing argument and a curve without data; third may be
    // missing.
    curve* p = profile ? static_cast<curve*>(profile->GetQdNurbPointer()) : nullptr;
    curve* t = trajectory ? static_cast<curve*>(trajectory->GetQdNurbPointer()) : nullptr;
    curve* s = third ? static_cast<curve*>(third->GetQdNurbPointer()) : nullptr;
    if (!p || !t) {
        GKBSURF_SPX_REPORT(1006);
        return 1006;
    }
    if (mode != 0) {
        if (N_asctsw(t, p, &out, &workspace) == 1) {
            GKBSURF_SPX_REPORT(1001);
            return 1001;
        }
    } else {
        GkVector3d derivs[2];
        // The start point comes back in derivs[0] and the tangent in derivs[1].
        long status = trajectory->Evaluate(trajectory->GetNaturalInterval().GetMin(), 1, 0, derivs);
        if (status != 1000) {
            GKBSURF_REPORT(status);
            return status;
        }
        GkVector3d orientation;
        status = my_sweep_orientation(*trajectory, derivs[0], derivs[1], tolerance, orientation);
        if (status != 1000) {
            GKBSURF_REPORT(status);
            return status;
        }
        // The last round's skin goes straight into a pool block the surface
        // can keep: there is no workspace net to copy out of again.
        if (N_ascsws_into(t, p, my_point(orientation), 0, s, 0, 0.0, 3, 1, tolerance, my_skin_layout, &block, &out,
                          &workspace) == 1) {
            GKBSURF_SPX_REPORT(1001);
            return 1001;
        }
        // Taken as it is when a copy would take it; otherwise the copy is
        // made, to fail as it did.
        if (block.block && out.net == block.block->net && my_nurb_surface_copyable(block.block)) {
            result = new (context) GkBSplineSurface(static_cast<void*>(block.block), 0);
            // The surface now holds the record. The block must forget it, or two objects would lay
            // claim to the same memory.
            block.block = nullptr;
            return 1000;
        }
    }
    return my_adopt_spx_surface(context, &out, result);
}

// Builds a swung surface from the two curves' own records. The scale goes to the library
// unchecked, and a missing curve or record gives 1006 before the library is called.
long GkBSplineSurface::CreateSwungSurface(const GkContext& context, const GkBSplineCurve* profile,
                                          const GkBSplineCurve* trajectory, double scale, GkBSplineSurface*& result)
{
    stacks workspace;
    GkSpxStackHandler bracket(&workspace);
    surface out;
    U_inisur(&out);
    curve* p = profile ? static_cast<curve*>(profile->GetQdNurbPointer()) : nullptr;
    curve* t = trajectory ? static_cast<curve*>(trajectory->GetQdNurbPointer()) : nullptr;
    if (!p || !t) {
        GKBSURF_SPX_REPORT(1006);
        return 1006;
    }
    if (N_ascswu(p, t, scale, &out, &workspace) == 1) {
        GKBSURF_SPX_REPORT(1001);
        return 1001;
    }
    return my_adopt_spx_surface(context, &out, result);
}

// Whether the curve is straight within the tolerance: a start tangent not
// shorter than 1e-12 and samples further along within the tolerance of the
// line through the start point; gives the start point and the full
// start-to-end vector.
static int my_curve_is_line(const GkBSplineCurve& curve, unsigned long samples, double tolerance, GkVector3d& start,
                            GkVector3d& span)
{
    GkExtent1d const interval = curve.GetNaturalInterval();
    GkVector3d d[2];
    // The length is compared squared: 1e-24 is the square of 1e-12. Any evaluation that fails in
    // this function counts as "not straight" and is not reported.
    if (curve.Evaluate(interval.GetMin(), 1, 0, d) != 1000 || d[1].LengthSquared() < 1e-24)
        return 0;
    GkVector3d end;
    if (curve.EvaluatePoint(interval.GetMax(), end) != 1000)
        return 0;
    // The start is left out, as it defines the line, and the last sample is the end itself. With 5
    // samples the fractions are 0.25, 0.5, 0.75 and 1.
    for (unsigned long i = 1; i < samples; ++i) {
        GkVector3d p;
        if (curve.EvaluatePoint(interval.Evaluate((double)i / (double)(samples - 1)), p) != 1000)
            return 0;
        double distance = 0.0;
        if (gkgu_LinePointDistance(d[0], d[1], p, distance) != 1000 || distance > tolerance)
            return 0;
    }
    start = d[0];
    // The span is the chord and not the tangent, so along start + t * span the curve's ends are at
    // t = 0 and t = 1. CreateTrimmedPlaneFromRuled relies on this. Both outputs are left alone
    // when the answer is no.
    span = end - d[0];
    return 1;
}

// Whether the curve (its ends, its middle and its control polygon) lies
// within the tolerance of the plane through point with the given normal.
static long my_curve_on_plane(const GkBSplineCurve& curve, const GkVector3d& point, const GkVector3d& normal,
                              double tolerance, int& onPlane)
{
    // Answer and status are separate: a curve off the plane returns 1000 with onPlane 0, and other
    // codes mean that the test itself failed.
    onPlane = 0;
    GkVector3d n = normal;
    long status = n.Unitize();
    if (status != 1000)
        return status;
    GkExtent1d const interval = curve.GetNaturalInterval();
    GkTA<GkVector3d> points(0, nullptr, 0);
    status = curve.GetPolygon(interval, points);
    if (status != 1000)
        return status;
    // Three points of the curve are appended to its control points, so that one loop can test them
    // together.
    for (double f : {0.0, 0.5, 1.0}) {
        GkVector3d p;
        status = curve.EvaluatePoint(interval.Evaluate(f), p);
        if (status != 1000)
            return status;
        points.Add(p);
    }
    for (unsigned long i = 0; i < points.GetSize(); ++i)
        if (gkos_Fabs((points[i] - point).Dot(n)) > tolerance)
            return 1000;
    onPlane = 1;
    return 1000;
}

// Tries to replace the ruled surface between two curves by a plane. Two matching straight lines
// give an untrimmed bilinear patch; otherwise the ruled surface is made, a plane is laid through
// its middle, and if both curves lie on it the result is a patch of that plane trimmed by the
// ruled surface's four sides.
long GkBSplineSurface::CreateTrimmedPlaneFromRuled(const GkContext& context, const GkBSplineCurve& first,
                                                   const GkBSplineCurve& second, GkTA<GkCurve*>& trimCurves,
                                                   GkTA<GkOrTy>& orientations, GkBSplineSurface*& result)
{
    GkVector3d P0, P1;
    long status = first.GetEnds(P0, P1, nullptr, nullptr);
    if (status != 1000) {
        GKBSURF_REPORT(status);
        return status;
    }
    // The tolerance grows with the size of the first curve's end points: largest coordinates of 10
    // and 20 give 3.1e-9.
    double const tol = 1e-10 * (P0.GetMaxDimension() + 1.0 + P1.GetMaxDimension());
    GkVector3d B1, D1, B2, D2;
    if (my_curve_is_line(first, 5, tol, B1, D1) && my_curve_is_line(second, 5, tol, B2, D2)) {
        double t0 = 0.0, t1 = 0.0;
        // t0 and t1 tell where the ends of the first line project on the second, measured so that
        // the second line runs from 0 to 1.
        status = gkgu_LineClosestPoint(B2, D2, P0, t0);
        if (status == 1000)
            status = gkgu_LineClosestPoint(B2, D2, P1, t1);
        if (status != 1000) {
            GKBSURF_REPORT(status);
            return status;
        }
        // This holds for t0, t1 near 0, 1 (lines running the same way) or near 1, 0 (opposite
        // ways). Corners are then taken at t0 and t1, which puts the second edge in the first
        // one's sense. The trim lists are not touched on this path.
        if (gkos_Fabs(t0 + t1 - 1.0) < tol && (gkos_Fabs(t0 - 1.0) < tol || gkos_Fabs(t1 - 1.0) < tol)) {
            GkBSplineSurface* patch = nullptr;
            status = CreateBilinearSurface(context, P0, P1, B2 + t0 * D2, B2 + t1 * D2, patch);
            if (status != 1000) {
                GKBSURF_REPORT(status);
                return status;
            }
            if (!patch) {
                GKBSURF_REPORT(1006);
                return 1006;
            }
            result = patch;
            return 1000;
        }
    }
    GkBSplineSurface* ruled = nullptr;
    status = CreateRuledSurface(context, first, second, GK_SURF_PARAM_V, ruled);
    if (status != 1000) {
        GKBSURF_REPORT(status);
        return status;
    }
    if (!ruled) {
        GKBSURF_REPORT(1006);
        return 1006;
    }
    // From here on the ruled surface is only a means to the plane and its trim curves, and is
    // freed on every return.
    GkSurfaceOwner R(ruled);
    GkExtent2d const domain = R->GetNaturalUVDomain();
    GkVector3d O, Su, Sv;
    status = R->Evaluate1stDerivatives(domain.Evaluate(0.5, 0.5), 1, 1, O, Su, Sv);
    if (status == 1000)
        status = Su.Unitize();
    // The double cross product gives the direction in the tangent plane that is square to Su. For
    // Su = (1, 0, 0) and Sv = (1, 2, 0) it is (0, 2, 0), and so (0, 1, 0) after Unitize. It is
    // computed even after a failure, but not used before the status test.
    GkVector3d X = (Su * Sv) * Su;
    if (status == 1000)
        status = X.Unitize();
    if (status != 1000) {
        GKBSURF_REPORT(status);
        return status;
    }
    GkExtent3d box;
    status = R->CalculateBoundingBox(domain, &box, nullptr, nullptr);
    if (status != 1000) {
        GKBSURF_REPORT(status);
        return status;
    }
    // The box diagonal is the greatest distance between two points of the box. O lies on the
    // surface, so a plane reaching d to each side of O covers the whole ruled surface.
    double const d = box.GetMin().DistanceBetween(box.GetMax());
    GkPlane* plane = new (context) GkPlane(O, X, Su, GkVector2d(1.0, 1.0),
                                           GkExtent2d(GkVector2d(-d, -d), GkVector2d(d, d)));
    if (!plane) {
        GKBSURF_REPORT(1006);
        return 1006;
    }
    // The plane serves to compute the normal and the four corners. The result is a separate
    // bilinear patch, so the guard deletes the plane at the end.
    GkObjDelete planeGuard(plane);
    GkVector3d N;
    status = plane->EvaluateNormal(GkVector2d(0.0, 0.0), 1, 1, N);
    if (status != 1000) {
        GKBSURF_REPORT(status);
        return status;
    }
    GkBSplineCurve const* both[2] = {&first, &second};
    for (int i = 0; i < 2; ++i) {
        int onPlane = 0;
        status = my_curve_on_plane(*both[i], O, N, tol, onPlane);
        if (status != 1000) {
            GKBSURF_REPORT(status);
            return status;
        }
        // If both curves lie in the plane, so do the straight lines between them. If one does not,
        // 1001 is returned without a report, as the answer that no plane fits.
        if (!onPlane)
            return 1001;
    }
    // The natural trim loop of the ruled surface, counter-clockwise in its
    // parameter space: v low along u, u high along v, v high and u low
    // against their running direction.
    struct Side {
        // The parameter held constant along this side; the side curve runs in the other one.
        GkSurfParamType fixed;
        double value;
        // Here 1 means along the side curve's direction and 2 against it. For a domain of 0 to 1
        // the loop runs (0, 0), (1, 0), (1, 1), (0, 1) and back.
        GkOrTy orientation;
    } const sides[4] = {{GK_SURF_PARAM_V, domain.GetMin().y, 1},
                        {GK_SURF_PARAM_U, domain.GetMax().x, 1},
                        {GK_SURF_PARAM_V, domain.GetMax().y, 2},
                        {GK_SURF_PARAM_U, domain.GetMin().x, 2}};
    // The side curves are gathered here first and deleted on failure, so the caller's lists stay
    // as they were unless everything has worked.
    GkTA<GkCurve*> loop(0, nullptr, 0);
    for (int i = 0; i < 4; ++i) {
        GkBSplineCurve* side = nullptr;
        status = R->CreateIsoParametricCurve(context, sides[i].fixed, sides[i].value, 1e-12, side, nullptr);
        if (status != 1000) {
            for (unsigned long k = 0; k < loop.GetSize(); ++k)
                delete loop[k];
            GKBSURF_REPORT(status);
            return status;
        }
        loop.Add(side);
    }
    GkVector3d corners[4];
    // The order is that of CreateBilinearSurface: two corners of one edge, then the opposite edge
    // in the same sense.
    GkVector2d const at[4] = {GkVector2d(-d, -d), GkVector2d(-d, d), GkVector2d(d, -d), GkVector2d(d, d)};
    for (int i = 0; i < 4 && status == 1000; ++i)
        status = plane->EvaluatePoint(at[i], corners[i]);
    GkBSplineSurface* patch = nullptr;
    if (status == 1000)
        status = CreateBilinearSurface(context, corners[0], corners[1], corners[2], corners[3], patch);
    if (status != 1000) {
        for (unsigned long k = 0; k < loop.GetSize(); ++k)
            delete loop[k];
        GKBSURF_REPORT(status);
        return status;
    }
    // The caller now owns the four new curves. They are appended: unlike CreateSphereFromArcs,
    // this method does not empty the lists first.
    for (int i = 0; i < 4; ++i) {
        trimCurves.Add(loop[i]);
        orientations.Add(sides[i].orientation);
    }
    result = patch;
    return 1000;
}

// ---- shape tests ------------------------------------------------------------------------------

int GkBSplineSurface::IsParallelToVector(const GkVector3d& vector) const
{
    GkVector3d W = vector;
    long status = W.Unitize();
    if (status != 1000) {
        // A failure is no answer: the surface is not known to be parallel.
        GKBSURF_REPORT(status);
        return 0;
    }
    if (IsKindOf(GK_TYPE_PLANE)) {
        GkAxis2Placement const* position = static_cast<GkPlane const*>(this)->GetPosition();
        double const m = position->GetOrigin().GetMaxDimension();
        // A plane is parallel to the vector when its normal is square to it. The limit grows with
        // the largest coordinate of the plane's origin.
        return gkos_Fabs(position->GetZAxis().Dot(W)) < 1e-12 * (m + 1.0) ? 1 : 0;
    }
    // Has to come before the record is read, as it makes sure the control net is there. If it
    // fails the answer is 0, without a report from here.
    if (EnsureNet() != 1000)
        return 0;
    qd_surface const* s = my_rec(m_pRecord);
    if (!s->net || s->net->last_u < 0 || s->net->last_v < 0)
        return 0;
    int const nu = s->net->last_u + 1, nv = s->net->last_v + 1;
    // The surface counts as parallel when, in one of the two directions, each line of control
    // points is straight and runs along W. One good direction is enough.
    for (int pass = 0; pass < 2; ++pass) {
        // Pass 0: the rows (points running in v); pass 1: the columns.
        int const lines = pass == 0 ? nu : nv;
        int const along = pass == 0 ? nv : nu;
        // A single point has no direction, so a net with fewer than two points this way fails the
        // pass at once.
        int failed = along < 2;
        for (int i = 0; i < lines && !failed; ++i) {
            auto at = [&](int k) { return my_euclid(pass == 0 ? s->net->rows[i][k] : s->net->rows[k][i]); };
            GkVector3d const B = at(0), C = at(1);
            double const tol = 1e-12 * (B.GetMaxDimension() + 1.0 + C.GetMaxDimension());
            GkVector3d D = C - B;
            // The first two points set the line's direction. Closer together than 1e-6 (compared
            // squared), they give none, and the pass fails.
            if (D.LengthSquared() < 1e-12) {
                failed = 1;
                break;
            }
            status = D.Unitize();
            if (status != 1000) {
                GKBSURF_REPORT(status);
                return 0;
            }
            // The absolute value lets a line run against W as well as along it. Both vectors have
            // unit length, so the product is 1 when they are parallel.
            if (gkos_Fabs(D.Dot(W)) < 1.0 - tol) {
                failed = 1;
                break;
            }
            // The direction came from points 0 and 1; the remaining points must lie on the line
            // through those two.
            for (int k = 2; k < along; ++k) {
                double distance = 0.0;
                status = gkgu_LinePointDistance(B, C - B, at(k), distance);
                if (status != 1000) {
                    GKBSURF_REPORT(status);
                    return 0;
                }
                if (distance > tol) {
                    failed = 1;
                    break;
                }
            }
        }
        if (!failed)
            return 1;
    }
    return 0;
}

namespace {

// The cross-section kinds this test tells apart: a point (10), a straight
// line (2), a circular arc (0 rational, 1 not), each with its chord and, for
// an arc, its radius. Anything else is no section.
long my_fillet_section(const GkBSplineCurve& curve, double tolerance, int& isSection, unsigned long& kind,
                       double& chord, double& radius)
{
    isSection = 0;
    radius = 0.0;
    GkTA<GkVector3d> points(0, nullptr, 0);
    long status = curve.GetPolygon(curve.GetNaturalInterval(), points);
    if (status != 1000)
        return status;
    // Tested first, since a curve shrunk to a point has no tangent or radius for the later tests.
    // A polygon with fewer than two points also counts as collapsed.
    int collapsed = 1;
    for (unsigned long i = 1; i < points.GetSize() && collapsed; ++i)
        collapsed = points[i].DistanceBetween(points[0]) <= 1e-12;
    if (collapsed) {
        isSection = 1;
        kind = 10;
        chord = 0.0;
        return 1000;
    }
    GkVector3d start, end;
    status = curve.GetEnds(start, end, nullptr, nullptr);
    if (status != 1000)
        return status;
    chord = start.DistanceBetween(end);
    GkVector3d origin, span;
    // Straightness is tested before roundness, so a curve passing both tests counts as a line.
    // Lines and points leave the radius at 0, which the caller takes to mean "no radius".
    if (my_curve_is_line(curve, 10, tolerance, origin, span)) {
        isSection = 1;
        kind = 2;
        return 1000;
    }
    GkAxis2Placement placement;
    double r = 0.0, a0 = 0.0, a1 = 0.0;
    if (curve.IsArc(10, tolerance, placement, r, a0, a1)) {
        isSection = 1;
        kind = curve.IsRational() ? 0 : 1;
        radius = r;
    }
    // For any other curve isSection stays 0 and kind is not set, so callers must look at isSection
    // first. The status is still 1000.
    return 1000;
}

} // namespace

// Looks for a direction in which the cross-sections are of one kind: at both ends of the domain
// and at each distinct knot between. Directions are tried with u first, and the first that passes
// is reported. When none passes the status is 1000 with isFillet 0, and the other outputs are not
// set.
long GkBSplineSurface::TestForFilletSurface(const GkContext& context, double tolerance, int& isFillet,
                                            unsigned long& kind, unsigned long& variation, GkSurfParamType& direction,
                                            int& convex) const
{
    isFillet = 0;
    GkExtent2d const domain = GetNaturalUVDomain();
    for (int d = 0; d < 2; ++d) {
        GkSurfParamType const dir = d == 0 ? GK_SURF_PARAM_U : GK_SURF_PARAM_V;
        double const lo = d == 0 ? domain.GetMin().x : domain.GetMin().y;
        double const hi = d == 0 ? domain.GetMax().x : domain.GetMax().y;
        GkBSplineCurve* made = nullptr;
        long status = CreateIsoParametricCurve(context, dir, lo, 1e-12, made, nullptr);
        GkCurveHolder first(made);
        // The first curve already has a holder. Were the pointer not cleared, a failure of the
        // next call could leave both holders with the same curve.
        made = nullptr;
        if (status == 1000)
            status = CreateIsoParametricCurve(context, dir, hi, 1e-12, made, nullptr);
        GkCurveHolder last(made);
        if (status != 1000) {
            GKBSURF_REPORT(status);
            return status;
        }
        int isSection = 0;
        unsigned long k1 = 0, k2 = 0;
        double c1 = 0.0, r1 = 0.0, c2 = 0.0, r2 = 0.0;
        status = my_fillet_section(*first, tolerance, isSection, k1, c1, r1);
        if (status != 1000) {
            GKBSURF_REPORT(status);
            return status;
        }
        // No section in this direction is no error; the other direction is still to be tried.
        if (!isSection)
            continue;
        status = my_fillet_section(*last, tolerance, isSection, k2, c2, r2);
        if (status != 1000) {
            GKBSURF_REPORT(status);
            return status;
        }
        if (!isSection || k2 != k1)
            continue;
        int sameChord = gkos_Fabs(c1 - c2) <= tolerance;
        // A first radius of 0 belongs to a line or a point, so such sections do not count as
        // having a constant radius, even though their radii are equal.
        int sameRadius = !(r1 == 0.0 || gkos_Fabs(r1 - r2) > tolerance);
        GkTA<double> knots(0, nullptr, 0);
        status = GetKnots(dir, knots, nullptr);
        if (status != 1000) {
            GKBSURF_REPORT(status);
            return status;
        }
        int passed = 1;
        // The first and last knots are skipped, as those sections have been tested already.
        // Writing i + 1 on the left also copes with an empty array, where size - 1 would wrap
        // round.
        for (unsigned long i = 1; i + 1 < knots.GetSize() && passed; ++i) {
            GkBSplineCurve* inner = nullptr;
            status = CreateIsoParametricCurve(context, dir, knots[i], 1e-12, inner, nullptr);
            GkCurveHolder section(inner);
            if (status != 1000) {
                GKBSURF_REPORT(status);
                return status;
            }
            unsigned long k = 0;
            double c = 0.0, r = 0.0;
            status = my_fillet_section(*section, tolerance, isSection, k, c, r);
            if (status != 1000) {
                GKBSURF_REPORT(status);
                return status;
            }
            if (!isSection || k != k1) {
                passed = 0;
                break;
            }
            if (gkos_Fabs(c1 - c) > tolerance)
                sameChord = 0;
            if (r1 == 0.0 || gkos_Fabs(r1 - r) > tolerance)
                sameRadius = 0;
        }
        if (!passed)
            continue;
        GkVector3d N;
        status = EvaluateNormal(domain.GetMin(), 1, 1, N);
        if (status != 1000) {
            GKBSURF_REPORT(status);
            return status;
        }
        GkVector3d c[3];
        // This curve lies at the low end of the tested direction and starts at the low end of the
        // other, so it is evaluated at the same corner as the normal. c[2] is its second
        // derivative.
        status = first->Evaluate(first->GetNaturalInterval().GetMin(), 2, 0, c);
        if (status != 1000) {
            GKBSURF_REPORT(status);
            return status;
        }
        // The second derivative points to the side the section bends to. Opposite to the normal
        // gives convex 1; a zero second derivative, as on an evenly run line, gives 0.
        convex = N.Dot(c[2]) < 0.0 ? 1 : 0;
        // 0 means constant radius, 1 constant chord and 2 neither. Arcs of radius 2 throughout
        // give 0; straight sections that are each 3 long give 1.
        variation = sameRadius ? 0 : sameChord ? 1 : 2;
        kind = k1;
        direction = dir;
        isFillet = 1;
        return 1000;
    }
    return 1000;
}

// Hands the record to the library's degeneracy test and returns its two results. Both outputs are
// zeroed first, so they read 0 if the net cannot be had.
long GkBSplineSurface::TestDegenerate(double tolerance, unsigned long& first, unsigned long& second) const
{
    first = 0;
    second = 0;
    if (EnsureNet() != 1000) {
        GKBSURF_SPX_REPORT(1006);
        return 1006;
    }
    // The library writes plain unsigned values, while the outputs are unsigned long and cannot be
    // passed to it by address.
    unsigned a = 0, b = 0;
    E_surcpd(static_cast<surface const*>(m_pRecord), tolerance, &a, &b);
    first = a;
    second = b;
    return 1000;
}

// Checks that the two partial derivatives span a normal at each corner of the domain. It stops at
// the first corner that fails and returns 1023, or the evaluator's own status; 1000 means all four
// passed.
long GkBSplineSurface::TestCornerNormals(double tolerance) const
{
    GkExtent2d const d = GetNaturalUVDomain();
    GkVector2d const corners[4] = {GkVector2d(d.GetMin().x, d.GetMin().y), GkVector2d(d.GetMin().x, d.GetMax().y),
                                   GkVector2d(d.GetMax().x, d.GetMax().y), GkVector2d(d.GetMax().x, d.GetMin().y)};
    // One pair for each corner above, u first and then v: 1 where the corner is at the low end of
    // that parameter, 0 at the high end. Reordering the corners means reordering this table.
    int const lowSide[4][2] = {{1, 1}, {1, 0}, {0, 0}, {0, 1}};
    for (int i = 0; i < 4; ++i) {
        // The raw partials: the repaired ones of a collapsed corner would
        // hide exactly the normal this test looks for.
        GkVector3d d[4];
        long const status = EvaluateSimple(corners[i], 1, 1, lowSide[i][0], lowSide[i][1], 1, d);
        if (status != 1000) {
            GKBSURF_SPX_REPORT(status);
            return status;
        }
        // The derivatives are stored with v first: d[1] is the one by v, d[2] the one by u. This d
        // hides the domain of the same name outside the loop.
        GkVector3d const& su = d[2];
        GkVector3d const& sv = d[1];
        // The length of the cross product is compared squared, which saves a root. It is an area
        // and depends on the lengths too: square partials of lengths 2 and 3 give 6, so short
        // partials can fail at a good angle.
        if ((su * sv).LengthSquared() < tolerance * tolerance) {
            GKBSURF_SPX_REPORT(1023);
            return 1023;
        }
    }
    return 1000;
}
