// The crossing of B-spline curve records to the outside NURBS library and
// back.

#include "GkBSplineCurveSpxIf.h"

#include "GkContext.h"
#include "my_nurbs_crv.h"
#include "GkBSplineCurveSyncInternal.h"
#include "spx/knots_copies.h"

// Carries B-spline records across to the outside NURBS library and turns its answers back into
// curves. Most constructions follow one path: points or a curve's record go into a local
// workspace, a library call fills a local result record, and CreateFromSpxResult makes a new curve
// from it or InstallSpxResult puts it into the existing one. Library calls tested here report
// failure as 1, while the methods answer 1000 for success and other codes for failure. The last
// part brings the knots of several curves together, then blends or copies curves on that common
// basis.
curve* my_create_spx_curve(const curve* record, stacks* workspace)
{
    // The polygon and knot vector are read for their last indices just below, so a record without
    // either one is refused here before any workspace is taken.
    if (!record || !record->polygon || !record->knotvector || !workspace) {
        GK_REPORT(1001);
        return nullptr;
    }
    // The copy is sized by highest indices, not counts: last of the control polygon, the degree,
    // and last of the knot vector. U_curcop then fills the room made here, so the two calls must
    // stay in this order.
    curve* copy = S_getcur(record->polygon->last, record->degree, record->knotvector->last, workspace);
    if (!copy) {
        GK_REPORT(1001);
        return nullptr;
    }
    if (U_curcop(record, copy, workspace) != 0) {
        GK_REPORT(1001);
        return nullptr;
    }
    return copy;
}

// Replaces this curve's record by a copy of a library result, made in the curve's own pool. Edit
// methods here work into a separate result and call this last, so a failed library call leaves the
// old record in place.
long GkBSplineCurve::InstallSpxResult(const void* result)
{
    // The workspace record goes into one pool block before anything changes.
    qd_curve* fresh =
        result ? my_allocate_and_copy_nurb_curve(static_cast<qd_curve const*>(result), GetMemPool()) : nullptr;
    // A missing result and a failed copy end here alike, before the pre-edit notice. Observers
    // therefore see either a matched pair of notices around a real change or nothing.
    if (!fresh) {
        GK_REPORT(1001);
        return 1001;
    }
    Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    InstallQdNurb(fresh);
    Notify(GK_NOTIFY_POST_EDIT, nullptr, nullptr);
    return 1000;
}

// Makes a new curve from a library record. The out pointer is written only on success, so a caller
// that needs null after a failure must clear it first, as ApproximateRationalCurve and
// CurveReconstruction do.
long GkBSplineCurve::CreateFromSpxResult(const GkContext& context, unsigned long dimension, const void* result,
                                         GkBSplineCurve*& out)
{
    if (!result) {
        GK_REPORT(1001);
        return 1001;
    }
    GkBSplineCurve* curve = new (context) GkBSplineCurve(dimension, result);
    // The constructor has no status to return, so a curve left without a raw record is how its
    // failure shows. Such a curve is deleted here and does not reach the caller.
    if (!curve || !curve->my_RawNurb()) {
        delete curve;
        GK_REPORT(1001);
        return 1001;
    }
    out = curve;
    return 1000;
}

// ---------------------------------------------------------------------------
// Fitting and approximation

#include "GkAxis2Placement.h"
#include "gkgu_tsect.h"

#include <cmath>
#include <initializer_list>
#include <vector>

namespace {

inline short my_param_code(GkCurveParameterizationType type)
{
    // Type 1 gives code 2, type 2 gives code 3, and every other value falls back to code 1.
    return (type == 1) ? 2 : (type == 2) ? 3 : 1;
}

inline short my_interp_code(GkInterpolationType type)
{
    // Not the same mapping as my_param_code: type 0 gives code 1, type 2 gives code 3 and the rest
    // give code 2. Type 1 gives 2 in both functions, but type 0 gives 1 here through its own test,
    // so a new type must be placed in each function separately.
    return (type == 0) ? 1 : (type == 2) ? 3 : 2;
}

inline point my_point(const GkVector3d& v)
{
    point p;
    p.x = v.x;
    p.y = v.y;
    p.z = v.z;
    return p;
}

// The points as a workspace array; null (reported) when it cannot be made.
point* my_points(const GkTA<GkVector3d>& points, stacks* workspace)
{
    unsigned long const n = points.GetSize();
    // Tested before the subtraction below, since n is unsigned and 0 - 1 would wrap to a huge
    // index.
    if (n == 0) {
        GK_REPORT(1001);
        return nullptr;
    }
    // The library takes the highest index, so seven points ask for index 6 and the loop below
    // fills 0 to 6.
    point* out = S_getp1d((int)(n - 1), workspace);
    if (!out) {
        GK_REPORT(1001);
        return nullptr;
    }
    for (unsigned long i = 0; i < n; ++i)
        out[i] = my_point(points[i]);
    return out;
}

// Fills the two end-derivative buffers from tangents [start, end] and the
// higher derivatives [start 2nd, end 2nd, start 3rd, end 3rd]; a third
// derivative given for the start only still counts there. Returns the degree
// the derivatives need.
unsigned long my_fill_two_ends(const GkTA<GkVector3d>& tangents, const GkTA<GkVector3d>* derivatives,
                               point* startBuf, short& startOrders, point* endBuf, short& endOrders,
                               unsigned long degree)
{
    // Slot 0 of both buffers stays as the caller zeroed it, and a derivative of order k goes in
    // slot k. The buffers therefore need four entries, and tangents must hold at least two.
    startBuf[1] = my_point(tangents[0]);
    endBuf[1] = my_point(tangents[1]);
    startOrders = endOrders = 1;
    // Derivatives count in steps. With one entry nothing beyond the tangents is used; two give
    // second derivatives at both ends; three give orders 3 at the start and 2 at the end; four
    // give 3 at both. The degree is only ever raised: 2 becomes 3 with two entries and 4 with
    // three, while 5 stays 5.
    unsigned long const k = derivatives ? derivatives->GetSize() : 0;
    if (k >= 2) {
        startBuf[2] = my_point((*derivatives)[0]);
        endBuf[2] = my_point((*derivatives)[1]);
        startOrders = endOrders = 2;
        if (degree < 3)
            degree = 3;
    }
    if (k >= 3) {
        startBuf[3] = my_point((*derivatives)[2]);
        startOrders = 3;
        if (degree < 4)
            degree = 4;
    }
    if (k >= 4) {
        endBuf[3] = my_point((*derivatives)[3]);
        endOrders = 3;
    }
    return degree;
}

} // namespace

// A file-local arc approximation on the library's calling convention.
static short my_N_appcir(point centre, point xAxis, point yAxis, double radius, double startAngle, double endAngle,
                         point* startPoint, point* endPoint, short degree, double tolerance, short toleranceKind,
                         unsigned long* count, curve* result, stacks* callerStacks)
{
    stacks own;
    GkSpxStackHandler handler(&own);
    // The radius test is written as a negation so that a NaN radius fails too. Equal angles are
    // refused as an empty arc; a full circle has to come as two angles 360 apart.
    if (degree < 2 || degree > 4 || !(radius > 0.0) || startAngle == endAngle)
        return 1;
    // An end angle below the start is taken one turn on: 350 to 10 becomes 350 to 370, a sweep of
    // 20 degrees.
    if (endAngle < startAngle)
        endAngle += 360.0;
    double const sweep = endAngle - startAngle;
    // Kind 1 turns a distance into a percentage of the radius: 0.01 on a radius of 2 becomes 0.5.
    // Other kinds pass the tolerance through as it came.
    if (toleranceKind == 1)
        tolerance = tolerance / radius * 100.0;
    int n = 0;
    // Without a count the library works out from the tolerance how many control points are needed,
    // and n is lifted to at least the degree, the least highest index a curve of that degree can
    // have. With a count the tolerance plays no part and n is count - 1, so 10 control points give
    // 9.
    if (!count) {
        surface scratch;
        U_inisfn(&scratch);
        if (N_appcu1(tolerance, sweep, degree, 0, &n, &scratch, &own) == 1)
            return 1;
        if (n < degree)
            n = degree;
    } else {
        if (*count < 1 || *count > 100000)
            return 1;
        n = (int)*count - 1;
    }
    U_inicur(result);
    // The axes are parameters by value, so normalising them in place does not reach the caller. It
    // has to come before the end points are computed, because those are the centre plus multiples
    // of the axes, the multiples being radius times cosine and sine.
    if (G_vecnip(&xAxis) == 1 || G_vecnip(&yAxis) == 1)
        return 1;
    double const toRad = 0.017453292519943295;
    point start;
    if (startPoint)
        A_initpo(*startPoint, &start);
    else
        A_cirpoi(centre, radius * std::cos(startAngle * toRad), xAxis, radius * std::sin(startAngle * toRad), yAxis,
                 &start);
    point end;
    if (endPoint)
        A_initpo(*endPoint, &end);
    else if (sweep == 360.0)
        end = start;
    else
        A_cirpoi(centre, radius * std::cos(endAngle * toRad), xAxis, radius * std::sin(endAngle * toRad), yAxis,
                 &end);
    return N_appcu2(centre, xAxis, yAxis, radius, startAngle, endAngle, &start, &end, degree, n, result,
                    callerStacks);
}

// Approximates an arc, angles in degrees, with a cubic built in the plane of the placement. A null
// count lets the tolerance choose the number of control points; a count given fixes it and must
// lie between 1 and 100000.
long GkBSplineCurve::ApproximateArc(const GkContext& context, unsigned long dimension, unsigned long* count,
                                    const GkAxis2Placement& placement, double radius, double startAngle,
                                    double endAngle, double tolerance, GkBSplineCurve*& out)
{
    // A quarter turn that misses 90 degrees only by rounding is set to start + 90, so that the
    // sweep handed on is a quarter as nearly as doubles allow. The window is 1e-10 degrees, and
    // other sweeps stay as given.
    if (std::fabs(endAngle - startAngle - 90.0) < 1e-10)
        endAngle = startAngle + 90.0;
    stacks ws;
    GkSpxStackHandler handler(&ws);
    curve result;
    U_inicur(&result);
    if (my_N_appcir(my_point(placement.GetOrigin()), my_point(placement.GetXAxis()), my_point(placement.GetYAxis()),
                    radius, startAngle, endAngle, nullptr, nullptr, 3, tolerance, 2, count, &result, &ws) == 1) {
        GK_REPORT(1001);
        return 1001;
    }
    // The fit is made in three dimensions, and the record is reduced before the planar curve is
    // made from it.
    if (dimension == 2)
        U_cur3t2(&result);
    return CreateFromSpxResult(context, dimension, &result, out);
}

// Fits a curve near the points, open for mode 0 and closed otherwise. Without a tolerance the size
// of the fit is fixed from the number of points; with one the library works to that tolerance.
long GkBSplineCurve::ApproximatePoints(const GkContext& context, const GkTA<GkVector3d>& points,
                                       unsigned long degree, const GkVector3d* startTangent,
                                       const GkVector3d* endTangent, int mode, const double* tolerance,
                                       GkBSplineCurve*& out)
{
    long const n = (long)points.GetSize() - 1;
    // m is the highest control index asked for, four below the highest point index and one lower
    // for each tangent. Ten points give n = 9 and m = 5, or 3 with both tangents. Without a
    // tolerance six points are the fewest accepted (n = 5, m = 1), or eight with both tangents.
    // The arithmetic is signed so that small inputs go negative and are refused.
    long m = n - 4;
    if (startTangent)
        --m;
    if (endTangent)
        --m;
    // The library needs at least one free control index and a sane degree.
    if (n < 1 || degree < 1 || degree > 28 || (!tolerance && m <= 0)) {
        GK_REPORT(1001);
        return 1001;
    }
    stacks ws;
    GkSpxStackHandler handler(&ws);
    point* pts = my_points(points, &ws);
    if (!pts)
        return 1001;
    point st = startTangent ? my_point(*startTangent) : point{0, 0, 0};
    point et = endTangent ? my_point(*endTangent) : point{0, 0, 0};
    curve result;
    U_inicur(&result);
    short status = 1;
    if (!tolerance && mode == 0) {
        status = N_fitcat(pts, (int)n, (int)m, (short)degree, startTangent ? &st : nullptr,
                          endTangent ? &et : nullptr, 1, 2, &result, &ws);
    } else if (!tolerance) {
        // A closed fit has one seam: its tangent is the start tangent when
        // one is given, else the end tangent.
        point derivs[4] = {};
        // With no tangent the derivative pointer is null and the order is degree - 1. With one,
        // order 1 goes together with slot 1 of derivs, so the order and the pointer must change
        // together.
        short order = (short)(degree - 1);
        if (startTangent || endTangent) {
            derivs[1] = startTangent ? st : et;
            order = 1;
        }
        status = N_fitgac(pts, (int)n, (startTangent || endTangent) ? derivs : nullptr, order, (int)m,
                          (short)degree, 2, &result, &ws);
    } else if (mode == 0) {
        status = N_fitcet(pts, (int)n, 3, startTangent ? &st : nullptr, endTangent ? &et : nullptr, 1, 2,
                          (short)degree, *tolerance, 1, &result, &ws);
    } else {
        status = N_fitcae(pts, (int)n, 1, 2, (short)degree, *tolerance, 1, &result, &ws);
    }
    if (status == 1) {
        GK_REPORT(1001);
        return 1001;
    }
    return CreateFromSpxResult(context, 3, &result, out);
}

long GkBSplineCurve::ApproximateRationalCurve(const GkContext& context, double tolerance, GkBSplineCurve*& out) const
{
    // Cleared first, because the early returns below and CreateFromSpxResult on failure leave out
    // as it is.
    out = nullptr;
    qd_curve const* own = GetQdNurbPointer();
    if (!own) {
        GK_REPORT(1006);
        return 1006;
    }
    stacks ws;
    GkSpxStackHandler handler(&ws);
    // The library approximates rational records; a copy is made rational so
    // that this curve is never touched.
    curve* source = my_create_spx_curve(own, &ws);
    // The failure has already been reported by my_create_spx_curve, so only the status is passed
    // on; my_points is treated the same way by its callers.
    if (!source)
        return 1001;
    // U_curnrr changes the record it is given, which is why it works on the workspace copy. A
    // curve that is already rational skips it.
    if (!IsRational() && U_curnrr(source) == 1) {
        GK_REPORT(1001);
        return 1001;
    }
    curve result;
    U_inicur(&result);
    if (N_appgca(source, tolerance, 3, 4, 1, &result, &ws) == 1) {
        GK_REPORT(1001);
        return 1001;
    }
    return CreateFromSpxResult(context, 3, &result, out);
}

// Fits a curve with a chosen number of control points. Two tangents are start and end and may
// bring higher derivatives with them; a single tangent belongs to the start, and then the first
// derivative entry is the second derivative there.
long GkBSplineCurve::CreateApproximatingCurve(const GkContext& context, unsigned long controlPointCount,
                                              GkCurveParameterizationType parameterization,
                                              unsigned long dimension, unsigned long degree,
                                              const GkTA<GkVector3d>& points, const GkTA<GkVector3d>& tangents,
                                              const GkTA<GkVector3d>* derivatives, GkBSplineCurve*& out)
{
    unsigned long const tangentCount = tangents.GetSize();
    // The range 2 to 28 for the degree is asked only with no tangent or with two; with a single
    // tangent the degree need only be 1 or more. The test sees the caller's degree, before
    // my_fill_two_ends may raise it.
    if (tangentCount > 2 || ((tangentCount == 2 || tangentCount == 0) && (degree < 2 || degree > 28)) ||
        points.GetSize() < 2 || controlPointCount < 2 || degree < 1) {
        GK_REPORT(1001);
        return 1001;
    }
    stacks ws;
    GkSpxStackHandler handler(&ws);
    point* pts = my_points(points, &ws);
    if (!pts)
        return 1001;
    point startBuf[4] = {}, endBuf[4] = {};
    short startOrders = 0, endOrders = 0;
    if (tangentCount == 2) {
        degree = my_fill_two_ends(tangents, derivatives, startBuf, startOrders, endBuf, endOrders, degree);
    } else if (tangentCount == 1) {
        startBuf[1] = my_point(tangents[0]);
        startOrders = 1;
        if (derivatives && derivatives->GetSize() >= 1) {
            startBuf[2] = my_point((*derivatives)[0]);
            startOrders = 2;
        }
    }
    curve result;
    U_inicur(&result);
    // The highest indices go in, not counts: 20 points and 8 control points are passed as 19 and
    // 7.
    if (N_fitgah(pts, (int)points.GetSize() - 1, startBuf, startOrders, endBuf, endOrders,
                 (int)controlPointCount - 1, (short)degree, my_param_code(parameterization), &result, &ws) == 1) {
        GK_REPORT(1001);
        return 1001;
    }
    return CreateFromSpxResult(context, dimension, &result, out);
}

// Passes a curve through all the points. The number of tangents picks the method: one for each
// point uses the library's local fit, none, one or two use the global fit with end conditions, and
// any other number is refused.
long GkBSplineCurve::CreateInterpolatingCurve(const GkContext& context,
                                              GkCurveParameterizationType parameterization,
                                              unsigned long dimension, unsigned long degree,
                                              const GkTA<GkVector3d>& points, const GkTA<GkVector3d>& tangents,
                                              const GkTA<GkVector3d>* derivatives, int mode, GkBSplineCurve*& out)
{
    unsigned long const count = points.GetSize();
    // Two points at degree 1 are simply a segment, made without the library. This comes before the
    // dimension test, so CreateLineSegment judges the dimension in this case, and any tangents
    // given are not used.
    if (degree == 1 && count == 2) {
        long const status = CreateLineSegment(context, dimension, points[0], points[1], out, 0);
        if (status != 1000)
            GK_REPORT(status);
        return status;
    }
    if ((dimension != 2 && dimension != 3) || count < 2) {
        GK_REPORT(1001);
        return 1001;
    }
    stacks ws;
    GkSpxStackHandler handler(&ws);
    point* pts = my_points(points, &ws);
    if (!pts)
        return 1001;
    int const n = (int)count - 1;
    short const code = my_param_code(parameterization);
    unsigned long const tangentCount = tangents.GetSize();
    curve result;
    U_inicur(&result);
    short status = 1;
    // Two points with two tangents must not land here: the count > 2 test sends them to the
    // end-condition branch, where the pair means start and end and may bring higher derivatives.
    if (tangentCount == count && count > 2) {
        if (degree != 2 && degree != 3) {
            GK_REPORT(1001);
            return 1001;
        }
        point* tans = my_points(tangents, &ws);
        if (!tans)
            return 1001;
        status = N_fitcfd(pts, tans, n, (short)degree, mode ? 1 : 2, code, &result, &ws);
    } else {
        point startBuf[4] = {}, endBuf[4] = {};
        short startOrders = 0, endOrders = 0;
        if (tangentCount == 2) {
            if (degree < 2 || degree > 28) {
                GK_REPORT(1001);
                return 1001;
            }
            degree = my_fill_two_ends(tangents, derivatives, startBuf, startOrders, endBuf, endOrders, degree);
        } else if (tangentCount == 1) {
            startBuf[1] = my_point(tangents[0]);
            startOrders = 1;
            if (derivatives && derivatives->GetSize() >= 1) {
                startBuf[2] = my_point((*derivatives)[0]);
                startOrders = 2;
            }
        } else if (tangentCount == 0) {
            // Three points without tangents are put on degree 2, the degree whose three control
            // points match the three conditions, whatever degree was asked for.
            if (count == 3)
                degree = 2;
        } else {
            GK_REPORT(1001);
            return 1001;
        }
        // Checked after the branches above because they may have changed the degree, which must be
        // in range as it goes to the library, not only as it came in.
        if (degree < 1 || degree > 31) {
            GK_REPORT(1001);
            return 1001;
        }
        status = N_fitgch(pts, n, (short)degree, startBuf, startOrders, endBuf, endOrders, code, &result, &ws);
    }
    if (status == 1) {
        GK_REPORT(1001);
        return 1001;
    }
    if (dimension == 2)
        U_cur3t2(&result);
    return CreateFromSpxResult(context, dimension, &result, out);
}

long GkBSplineCurve::C1NonRationalCubicInterpolate(const GkContext& context, const GkTA<GkVector3d>& points,
                                                   GkBSplineCurve*& out)
{
    if (points.GetSize() < 2) {
        GK_REPORT(1001);
        return 1001;
    }
    stacks ws;
    GkSpxStackHandler handler(&ws);
    point* pts = my_points(points, &ws);
    if (!pts)
        return 1001;
    curve result;
    U_inicur(&result);
    if (N_fitclc(pts, (int)points.GetSize() - 1, 2, &result, &ws) == 1) {
        GK_REPORT(1001);
        return 1001;
    }
    return CreateFromSpxResult(context, 3, &result, out);
}

// Interpolates points with optional end tangents and optional parameter values. A nonzero mode
// takes the library's N_fitgcc route, which is given neither the parameters nor a second tangent;
// otherwise given parameters select N_fitcik, and with none the type chooses the parametrization
// code.
long GkBSplineCurve::InterpolatePoints(const GkContext& context, const GkTA<GkVector3d>& points,
                                       const GkTA<double>* parameters, unsigned long degree,
                                       GkVector3d* startTangent, GkVector3d* endTangent, int mode,
                                       GkInterpolationType type, GkBSplineCurve*& out)
{
    unsigned long const count = points.GetSize();
    // The segment shortcut needs two distinct points, more than 1e-12 apart, and no tangents,
    // since a straight segment could not honour them. Mode, parameters and degree have no effect
    // on it.
    if (count == 2 && !startTangent && !endTangent && (points[1] - points[0]).Length() > 1e-12) {
        long const status = CreateLineSegment(context, 3, points[0], points[1], out, 0);
        if (status != 1000)
            GK_REPORT(status);
        return status;
    }
    // The parameter list is measured only when it will be read, that is with mode 0. It may be
    // longer than the points, in which case the extra values are ignored, but a shorter one would
    // be read past its end by the copy loop below.
    if (count < 2 || degree < 1 || degree > 31 || (parameters && !mode && parameters->GetSize() < count)) {
        GK_REPORT(1001);
        return 1001;
    }
    stacks ws;
    GkSpxStackHandler handler(&ws);
    point* pts = my_points(points, &ws);
    if (!pts)
        return 1001;
    int const n = (int)count - 1;
    point st = startTangent ? my_point(*startTangent) : point{0, 0, 0};
    point et = endTangent ? my_point(*endTangent) : point{0, 0, 0};
    curve result;
    U_inicur(&result);
    short status = 1;
    if (mode) {
        point derivs[4] = {};
        // Only one tangent can be used here, and the end tangent wins when both are given.
        // ApproximatePoints prefers the start tangent in its closed fit, so the two do not share
        // this rule.
        if (endTangent)
            derivs[1] = et;
        else if (startTangent)
            derivs[1] = st;
        status = N_fitgcc(pts, n, (short)degree, (startTangent || endTangent) ? derivs : nullptr, 1,
                          my_interp_code(type), &result, &ws);
    } else if (parameters) {
        double* params = S_getr1d(n, &ws);
        if (!params) {
            GK_REPORT(1001);
            return 1001;
        }
        for (int i = 0; i <= n; ++i)
            params[i] = (*parameters)[(unsigned long)i];
        int zero = 0;
        status = N_fitcik(pts, n, params, startTangent ? &st : nullptr, endTangent ? &et : nullptr, 1, &zero, 1.0,
                          (short)degree, &result, &ws, &ws);
    } else {
        point startBuf[4] = {}, endBuf[4] = {};
        // The slots are filled even without tangents, with zero vectors; the order arguments of 0
        // or 1 tell the library whether a tangent was given.
        startBuf[1] = st;
        endBuf[1] = et;
        status = N_fitgch(pts, n, (short)degree, startBuf, startTangent ? 1 : 0, endBuf, endTangent ? 1 : 0,
                          my_interp_code(type), &result, &ws);
    }
    if (status == 1) {
        GK_REPORT(1001);
        return 1001;
    }
    return CreateFromSpxResult(context, 3, &result, out);
}

// Joins the points by arcs through the library's N_fitcir, the type choosing its code by the same
// mapping as InterpolatePoints. At least two points are needed.
long GkBSplineCurve::PiecewiseArcInterpolate(const GkContext& context, const GkTA<GkVector3d>& points,
                                             GkInterpolationType type, GkBSplineCurve*& out)
{
    if (points.GetSize() < 2) {
        GK_REPORT(1001);
        return 1001;
    }
    stacks ws;
    GkSpxStackHandler handler(&ws);
    point* pts = my_points(points, &ws);
    if (!pts)
        return 1001;
    curve result;
    U_inicur(&result);
    if (N_fitcir(pts, (int)points.GetSize() - 1, my_interp_code(type), 2, &result, &ws) == 1) {
        GK_REPORT(1001);
        return 1001;
    }
    return CreateFromSpxResult(context, 3, &result, out);
}

// Gives points, parameters or both at equal spacing between t0 and t1. The count is of intervals,
// so 10 gives 11 values, and either output may be null. Outputs are emptied first, not added to.
long GkBSplineCurve::EquallySpacedPoints(double t0, double t1, unsigned long count, double tolerance,
                                         GkTA<GkVector3d>* points, GkTA<double>* parameters) const
{
    if (points)
        points->RemoveAll();
    if (parameters)
        parameters->RemoveAll();
    // Zero or one interval needs no spacing, so the two ends are evaluated directly. Both counts
    // therefore give two values, and the tolerance is not used.
    if (count < 2) {
        for (double t : {t0, t1}) {
            GkVector3d p;
            long const status = EvaluatePoint(t, p);
            if (status != 1000) {
                GK_REPORT(status);
                return status;
            }
            if (points)
                points->Add(p);
            if (parameters)
                parameters->Add(t);
        }
        return 1000;
    }
    qd_curve const* own = GetQdNurbPointer();
    if (!own || count > 10000000UL) {
        GK_REPORT(1001);
        return 1001;
    }
    stacks ws;
    GkSpxStackHandler handler(&ws);
    // The count is passed as the highest index, which makes room for count + 1 entries, the number
    // the loop at the end reads.
    point* pts = points ? S_getp1d((int)count, &ws) : nullptr;
    double* prm = parameters ? S_getr1d((int)count, &ws) : nullptr;
    if ((points && !pts) || (parameters && !prm) ||
        N_curesp(own, t0, t1, (int)count, tolerance, pts, prm) == 1) {
        GK_REPORT(1001);
        return 1001;
    }
    for (unsigned long i = 0; i <= count; ++i) {
        if (points)
            points->Add(GkVector3d(pts[i].x, pts[i].y, pts[i].z));
        if (parameters)
            parameters->Add(prm[i]);
    }
    return 1000;
}

// Puts the curve on a new parametrization made by the library. The current record is only read and
// the result replaces it through InstallSpxResult, so parameters and knots obtained before this
// call no longer belong to the curve.
long GkBSplineCurve::ReparametrizeWithArcLength()
{
    qd_curve* own = GetQdNurbPointer();
    if (!own) {
        GK_REPORT(1006);
        return 1006;
    }
    stacks ws;
    GkSpxStackHandler handler(&ws);
    curve result;
    U_inicur(&result);
    if (N_gprcap(own, 0.001, &result, &ws) == 1) {
        GK_REPORT(1001);
        return 1001;
    }
    return InstallSpxResult(&result);
}

// Rebuilds the curve from samples of itself. The samples come from tessellation or equal spacing,
// and the type then selects a cardinal spline, an approximation over the sampled parameters, or a
// fit with end derivatives. This curve is only read, and a new curve reaches out only when
// everything succeeded.
long GkBSplineCurve::CurveReconstruction(const GkContext& context, GkCurveReconstructionType type,
                                         unsigned long endOrder, int useTessellation, unsigned long sampleCount,
                                         double chordTolerance, double angleTolerance, double cardinalTension,
                                         unsigned long degree, unsigned long controlPointCount,
                                         GkCurveParameterizationType parameterization, GkBSplineCurve*& out) const
{
    out = nullptr;
    GkExtent1d const I = GetNaturalInterval();
    int const closed = IsClosed(I, 0.0);
    GkTA<double> parameters(context);
    GkTA<GkVector3d> points(context);
    long status = 1000;
    if (useTessellation) {
        status = Tessellate(I, chordTolerance, angleTolerance, 4, &parameters, &points);
    } else {
        if (controlPointCount < 4)
            controlPointCount = 4;
        double const L = ApproximateLength(I, 5);
        // EquallySpacedPoints counts intervals, so one less than the samples is passed: 50 samples
        // ask for 49. The test for zero keeps the unsigned subtraction from wrapping; 0 and 1
        // samples both give the two ends. The tolerance scales with the curve's length.
        status = EquallySpacedPoints(I.GetMin(), I.GetMax(), sampleCount > 0 ? sampleCount - 1 : 0, 1e-6 * L,
                                     &points, &parameters);
    }
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    GkBSplineCurve* result = nullptr;
    if (type == GK_RECONSTRUCT_CARDINAL) {
        // The parameter list is reused as a list of tensions, one for each point and all equal.
        // Its sampled values are lost here, which is harmless as this branch does not need them
        // again.
        for (unsigned long i = 0; i < parameters.GetSize(); ++i)
            parameters[i] = cardinalTension;
        status = CreateCardinalSpline(context, points, parameters, closed, result);
    } else if (type == GK_RECONSTRUCT_APPROXIMATE) {
        double error = 0.0;
        status = ApproximateCurve(context, GK_APPROX_HERMITE_SPANS, parameters, 1e-6 * ApproximateLength(I, 5),
                                  error, result, 0);
    } else if (type == GK_RECONSTRUCT_INTERPOLATE_ENDS || type == GK_RECONSTRUCT_APPROXIMATE_ENDS) {
        double const L = ApproximateLength(I, 5);
        double s = 1.0;
        GkTA<GkVector3d> tangents(context);
        GkTA<GkVector3d> derivatives(context);
        if (endOrder > 0) {
            GkVector3d a[4], b[4];
            status = Evaluate(I.GetMin(), 3, 1, a);
            if (status == 1000)
                status = Evaluate(I.GetMax(), 3, 1, b);
            if (status != 1000) {
                GK_REPORT(status);
                return status;
            }
            // The fit has its own parametrization, so the end derivatives are scaled by length
            // over mean end speed. With length 10 and end speeds 3 and 5 the mean is 4 and s is
            // 2.5.
            double const mean = 0.5 * (a[1].Length() + b[1].Length());
            // A stationary end leaves the derivatives unscaled.
            if (mean > 1e-300 && std::isfinite(L / mean))
                s = L / mean;
            if (closed && a[1].Length() > 0.0 && b[1].Length() > 0.0) {
                double c = a[1].Dot(b[1]) / (a[1].Length() * b[1].Length());
                // Rounding can push the cosine of two parallel vectors slightly beyond 1, where
                // acos gives NaN and the comparison below would fail. The clamp keeps such ends in
                // the case it is meant for.
                c = c > 1.0 ? 1.0 : (c < -1.0 ? -1.0 : c);
                // On a closed curve whose end directions differ by less than 2 degrees, the end
                // takes the start's first derivative, length included, so the fit gets the same
                // tangent on both sides of the seam.
                if (std::acos(c) * 180.0 / 3.141592653589793 < 2.0)
                    b[1] = a[1];
            }
            tangents.Add(a[1] * s);
            tangents.Add(b[1] * s);
            if (endOrder >= 2) {
                // By the chain rule a derivative of order k scales with s to the power k: for s =
                // 2.5 the tangents take 2.5, these take 6.25 and the third derivatives 15.625. The
                // order of adding, start then end for each order, is the one my_fill_two_ends
                // reads.
                derivatives.Add(a[2] * (s * s));
                derivatives.Add(b[2] * (s * s));
                if (endOrder >= 3) {
                    derivatives.Add(a[3] * (s * s * s));
                    derivatives.Add(b[3] * (s * s * s));
                    // A polynomial of degree 7 has eight coefficients, as many as a point and
                    // three derivatives at each of two ends; degree 5 in the branch below has six,
                    // for a point and two derivatives at each end. A higher degree asked for is
                    // kept.
                    if (degree < 7)
                        degree = 7;
                } else if (degree < 5) {
                    degree = 5;
                }
            }
        }
        // Null rather than an empty list when there are no higher derivatives, so the two creators
        // see plain end tangents.
        GkTA<GkVector3d> const* d = derivatives.GetSize() ? &derivatives : nullptr;
        if (type == GK_RECONSTRUCT_INTERPOLATE_ENDS)
            status = CreateInterpolatingCurve(context, parameterization, 3, degree, points, tangents, d, 0, result);
        else
            status = CreateApproximatingCurve(context, controlPointCount, parameterization, 3, degree, points,
                                              tangents, d, result);
    } else {
        status = 1001;
    }
    if (status != 1000 || !result) {
        delete result;
        GK_REPORT(1001);
        return 1001;
    }
    out = result;
    return 1000;
}

// Tries fits with more and more control points until the largest distance measured from this curve
// is below the tolerance. Every try samples this curve afresh with 200 more points than control
// points. A failing fit or measurement ends the search at once.
long GkBSplineCurve::ApproximateCurveG2(const GkContext& context, double tolerance, unsigned long degree,
                                        GkCurveParameterizationType parameterization, GkBSplineCurve*& out) const
{
    GkExtent1d const I = GetNaturalInterval();
    unsigned long k = degree + 1;
    for (;;) {
        // Together with the steps at the end of the loop this sets the sequence of counts. Degree
        // 3 starts at 5 and goes 7, 9 and so on to 19 and 21; from 20 up the counts grow by 6 a
        // round, from 100 up by 21, and a miss at 1000 or more gives up.
        k += 1;
        GkBSplineCurve* candidate = nullptr;
        long status = CurveReconstruction(context, GK_RECONSTRUCT_APPROXIMATE_ENDS, 1, 0, k + 200, 0.0, 10.0, 0.0,
                                          degree, k, parameterization, candidate);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        GkExtent1d const J = candidate->GetNaturalInterval();
        double distance = 0.0;
        status = CurveMaxDistanceBetween(I, *candidate, J.GetMin(), J.GetMax(), 100, nullptr, distance);
        if (status != 1000) {
            delete candidate;
            GK_REPORT(status);
            return status;
        }
        // The comparison is strict, so a tolerance of zero is never met and the search runs to its
        // limit. The accepted candidate passes to the caller; rejected ones are deleted before the
        // next round.
        if (distance < tolerance) {
            out = candidate;
            return 1000;
        }
        delete candidate;
        if (k < 20)
            k += 1;
        else if (k < 100)
            k += 5;
        else if (k < 1000)
            k += 20;
        else {
            GK_REPORT(1001);
            return 1001;
        }
    }
}

// ---------------------------------------------------------------------------
// Knot, degree and end operations

long GkBSplineCurve::InsertOneKnot(double knot, unsigned long multiplicity)
{
    qd_curve* own = GetQdNurbPointer();
    if (!own) {
        GK_REPORT(1006);
        return 1006;
    }
    stacks ws;
    GkSpxStackHandler handler(&ws);
    curve result;
    U_inicur(&result);
    // The multiplicity is bounded before it is narrowed to int, and the test stands first so that
    // the library is not called with a larger one.
    if (multiplicity > 31 || N_toocki(own, knot, (int)multiplicity, &result, &ws, &ws) == 1) {
        GK_REPORT(1001);
        return 1001;
    }
    return InstallSpxResult(&result);
}

long GkBSplineCurve::RefineCurve(const GkTA<double>& knots)
{
    // Nothing to insert is no change.
    if (knots.GetSize() == 0)
        return 1000;
    qd_curve* own = GetQdNurbPointer();
    if (!own) {
        GK_REPORT(1006);
        return 1006;
    }
    stacks ws;
    GkSpxStackHandler handler(&ws);
    // The workspace knot vector is sized by its highest index, so three knots ask for index 2. The
    // values go in as given, in the caller's order.
    knotvector* x = S_getknt((int)knots.GetSize() - 1, &ws);
    if (!x) {
        GK_REPORT(1001);
        return 1001;
    }
    for (unsigned long i = 0; i < knots.GetSize(); ++i)
        x->knots[i] = knots[i];
    curve result;
    U_inicur(&result);
    if (N_toocrf(own, x, &result, &ws, &ws) == 1) {
        GK_REPORT(1001);
        return 1001;
    }
    return InstallSpxResult(&result);
}

long GkBSplineCurve::RemoveKnots(double tolerance, int limited, unsigned long count)
{
    qd_curve* own = GetQdNurbPointer();
    if (!own) {
        GK_REPORT(1006);
        return 1006;
    }
    stacks ws;
    GkSpxStackHandler handler(&ws);
    curve result;
    U_inicur(&result);
    short const code = limited ? 3 : 0;
    // With limited set, the count is cut to the largest int before the conversion, since a larger
    // unsigned value would not survive it. Without limited both the code and the number are 0 and
    // count is ignored.
    int const number = limited ? (int)(count > 0x7fffffffUL ? 0x7fffffffUL : count) : 0;
    if (N_toocrd(own, tolerance, code, number, &result, &ws) == 1) {
        GK_REPORT(1001);
        return 1001;
    }
    return InstallSpxResult(&result);
}

long GkBSplineCurve::RemoveOneKnot(double knot, unsigned long multiplicity, double tolerance, unsigned long& removed)
{
    qd_curve* own = GetQdNurbPointer();
    if (!own) {
        GK_REPORT(1006);
        return 1006;
    }
    stacks ws;
    GkSpxStackHandler handler(&ws);
    curve result;
    U_inicur(&result);
    int count = 0;
    if (multiplicity > 31 || N_toocrm(own, knot, (int)multiplicity, tolerance, &count, &result, &ws) == 1) {
        GK_REPORT(1001);
        return 1001;
    }
    // Written only after the library call succeeded, so on an earlier failure the caller's value
    // is unchanged. A negative count is given out as 0 rather than wrapping in the unsigned type.
    removed = (unsigned long)(count > 0 ? count : 0);
    return InstallSpxResult(&result);
}

long GkBSplineCurve::ShapeEndPoint(const GkVector3d& target, int atStart, double value)
{
    AssertValid();
    qd_curve* own = GetQdNurbPointer();
    if (!own) {
        GK_REPORT(1006);
        return 1006;
    }
    stacks ws;
    GkSpxStackHandler handler(&ws);
    curve result;
    U_inicur(&result);
    point const t = my_point(target);
    // The end is coded 1 for the start and 2 for the other end. The target goes in twice, as the
    // library call has two point arguments; both get the same value here.
    if (N_curmep(own, t, atStart ? 1 : 2, value, 2, t, 4, &result, &ws, &ws) == 1) {
        GK_REPORT(1001);
        return 1001;
    }
    return InstallSpxResult(&result);
}

long GkBSplineCurve::DegreeReduction(double tolerance, int mode)
{
    qd_curve* own = GetQdNurbPointer();
    if (!own) {
        GK_REPORT(1006);
        return 1006;
    }
    stacks ws;
    GkSpxStackHandler handler(&ws);
    curve result;
    U_inicur(&result);
    // A nonzero mode uses N_toocda and installs whatever it makes on success. The other route also
    // gets a flag saying whether the degree really went down, and its result is installed only
    // when that flag is set. A caller cannot tell from the status 1000 alone that nothing was
    // reduced.
    if (mode) {
        if (N_toocda(own, tolerance, &result, &ws, &ws) == 1) {
            GK_REPORT(1001);
            return 1001;
        }
        return InstallSpxResult(&result);
    }
    short reduced = 0;
    double bound = 0.0;
    if (N_toocdr(own, tolerance, &reduced, &result, &bound, &ws, &ws) == 1) {
        GK_REPORT(1001);
        return 1001;
    }
    if (!reduced) {
        // The library's result is then only a copy: the curve keeps its record
        // and observers see no edit.
        gkos_ErrorMessage(1024L, GK_FILE, (unsigned long)__LINE__, "Degree reduction failure");
        return 1000;
    }
    return InstallSpxResult(&result);
}

// Inserts the same way as RefineCurve but lends the caller's array to the library instead of
// copying it, and stores the result through SetFromQdNurb without sending edit notices itself.
// DampenKnotSpacing and InsertKnotsByDistance both build on it.
long GkBSplineCurve::InsertKnots(const GkTA<double>& knots)
{
    if (knots.GetSize() == 0)
        return 1000;
    qd_curve* own = GetQdNurbPointer();
    if (!own) {
        GK_REPORT(1006);
        return 1006;
    }
    stacks ws;
    GkSpxStackHandler handler(&ws);
    knotvector x;
    x.last = (int32_t)knots.GetSize() - 1;
    // Points straight into the caller's array, which therefore has to stay alive and unchanged in
    // size until N_toocrf has returned.
    x.knots = knots.GetDataArray();
    curve result;
    U_inicur(&result);
    if (N_toocrf(own, &x, &result, &ws, &ws) == 1) {
        GK_REPORT(1001);
        return 1001;
    }
    long const status = SetFromQdNurb(m_lDimension, &result);
    if (status != 1000)
        GK_REPORT(status);
    return status;
}

long GkBSplineCurve::DampenKnotSpacing(double ratio, unsigned long multiplicity)
{
    AssertValid();
    GkTA<double> knots(0, nullptr, 0);
    long status = GetKnots(knots, nullptr);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    GkTA<double> added(0, nullptr, 0);
    // The helper works out the knots to add from the current ones, and the curve itself changes
    // only in the InsertKnots step below. An empty answer is success with the curve unchanged.
    status = gkgu_DampenKnots(ratio, multiplicity, knots, added);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    if (added.GetSize()) {
        status = InsertKnots(added);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
    }
    return 1000;
}

long GkBSplineCurve::InsertKnotsByDistance(double distance)
{
    // A spacing of nothing would ask for endless knots: no change.
    if (!(distance >= 1e-12))
        return 1000;
    GkTA<double> knots(0, nullptr, 0);
    if (GetKnots(knots, nullptr) != 1000)
        return 1000;
    GkTA<double> added(0, nullptr, 0);
    for (unsigned long i = 0; i + 1 < knots.GetSize(); ++i) {
        double const a = knots[i], b = knots[i + 1];
        // Spans shorter than 1e-6 in parameter are passed over, which also avoids measuring a
        // length on an empty interval when neighbouring knots are equal.
        if (b - a < 1e-6)
            continue;
        double const L = ApproximateLength(GkExtent1d(a, b), 10);
        // The span's length over the wanted distance, cut to a whole number, is the number of
        // knots to add. Length 10 and distance 3 give 3 knots, which cut the span into 4 equal
        // parts in parameter. A ratio below 1, or NaN, adds none, and one span gets at most a
        // million.
        double const q = L / distance;
        if (!(q >= 1.0))
            continue;
        unsigned long const m = q > 1e6 ? 1000000UL : (unsigned long)q;
        for (unsigned long j = 0; j < m; ++j)
            added.Add(a + (b - a) * (double)(j + 1) / (double)(m + 1));
    }
    InsertKnots(added);
    return 1000;
}

long GkBSplineCurve::Scale(double factor)
{
    AssertValid();
    qd_curve* own = GetQdNurbPointer();
    if (!own) {
        GK_REPORT(1006);
        return 1006;
    }
    // The library scales the record in place, with no separate result to install, so the notices
    // are sent around the call itself and the pre-edit one has to come first.
    Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    N_curswe(own, factor);
    Notify(GK_NOTIFY_POST_EDIT, nullptr, nullptr);
    return 1000;
}

long GkBSplineCurve::TestDegenerate(double tolerance, int& degenerate) const
{
    qd_curve const* own = GetQdNurbPointer(); // analytic curves make theirs on demand
    if (!own) {
        GK_REPORT(1006);
        return 1006;
    }
    short flag = 0;
    E_curcpd(own, tolerance, &flag);
    degenerate = flag;
    return 1000;
}

// Makes a new curve extended to a parameter; this curve is left as it is. With exact zero a
// parameter outside the interval is pushed out by one more interval length, otherwise it is used
// as given.
long GkBSplineCurve::CreateExtendedCurve(const GkContext& context, double parameter, GkContinuityType continuity,
                                         GkBSplineCurve*& out, int exact) const
{
    AssertValid();
    qd_curve const* own = GetQdNurbPointer();
    if (!own) {
        GK_REPORT(1006);
        return 1006;
    }
    GkExtent1d const I = GetNaturalInterval();
    double const length = I.GetMax() - I.GetMin();
    if (!exact) {
        // On the interval 0 to 1, a parameter of 1.2 becomes 2.2 and -0.2 becomes -1.2. One inside
        // the interval, ends included, is not moved.
        if (parameter < I.GetMin())
            parameter -= length;
        else if (parameter > I.GetMax())
            parameter += length;
    }
    short code = 0;
    // Only the continuity values 3, 5 and 9 have a library code, namely 2, 3 and 4. Any other
    // value is refused before workspace is used.
    switch ((int)continuity) {
    case 3: code = 2; break;
    case 5: code = 3; break;
    case 9: code = 4; break;
    default: GK_REPORT(1001); return 1001;
    }
    stacks ws;
    GkSpxStackHandler handler(&ws);
    curve result;
    U_inicur(&result);
    short flag = code;
    point work[4] = {};
    if (N_cureve(own, parameter, nullptr, code, &result, &flag, work, &ws) == 1) {
        GK_REPORT(1001);
        return 1001;
    }
    // When U_iscurn holds for the result, the new curve is made from this curve's own record
    // instead, so the caller still receives a separate curve to own.
    if (U_iscurn(&result))
        return CreateFromSpxResult(context, m_lDimension, own, out);
    return CreateFromSpxResult(context, m_lDimension, &result, out);
}

// ---------------------------------------------------------------------------
// Compatible curve sets

int GkBSplineCurve::AreCurvesCompatible(const GkTA<GkBSplineCurve*>& curves)
{
    // An empty set is answered with 0 and a message, not taken as trivially compatible. A set of
    // one curve that is not null gives 1, as there is nothing to compare it with.
    if (curves.GetSize() == 0) {
        gkos_ErrorMessage(1005L, GK_FILE, __LINE__, (unsigned short const*)"GK_ASSERT");
        return 0;
    }
    GkBSplineCurve const* first = curves[0];
    if (!first)
        return 0;
    GkExtent1d const I = first->GetNaturalInterval();
    for (unsigned long i = 1; i < curves.GetSize(); ++i) {
        GkBSplineCurve const* c = curves[i];
        // Compares degree and the numbers of control points and knots, then the interval ends,
        // each against the first curve. Interior knot values are not compared, so 1 does not mean
        // that the knot vectors are equal.
        if (!c || c->GetDegree() != first->GetDegree() ||
            c->GetNumberControlPoints() != first->GetNumberControlPoints() ||
            c->GetNumberNaturalKnots() != first->GetNumberNaturalKnots())
            return 0;
        GkExtent1d const J = c->GetNaturalInterval();
        // The allowance grows with the size of the end value: 1e-12 near 0, about 1e-9 at 1000.
        // Adding 1 keeps it from vanishing when the first curve's end is 0.
        if (std::fabs(J.GetMin() - I.GetMin()) > 1e-12 * (std::fabs(I.GetMin()) + 1.0) ||
            std::fabs(J.GetMax() - I.GetMax()) > 1e-12 * (std::fabs(I.GetMax()) + 1.0))
            return 0;
    }
    return 1;
}

// Moves the ends of the later curves onto those of the first where they already lie within the
// tolerance; the first curve is the reference and is not moved. Start and end are judged
// separately, so one may move without the other. A null curve, or one whose ends cannot be had, is
// passed over.
long GkBSplineCurve::ClampCurveEnds(const GkTA<GkBSplineCurve*>& curves, double tolerance)
{
    if (curves.GetSize() < 2 || !curves[0])
        return 1000;
    GkVector3d S0, E0;
    if (curves[0]->GetEnds(S0, E0, nullptr, nullptr) != 1000)
        return 1000;
    double const tol2 = tolerance * tolerance;
    for (unsigned long i = 1; i < curves.GetSize(); ++i) {
        GkBSplineCurve* c = curves[i];
        GkVector3d S, E;
        if (!c || c->GetEnds(S, E, nullptr, nullptr) != 1000)
            continue;
        if ((S - S0).LengthSquared() < tol2)
            c->EditEndPoint(S0, 1, nullptr);
        if ((E - E0).LengthSquared() < tol2)
            c->EditEndPoint(E0, 0, nullptr);
    }
    return 1000;
}

namespace {

// Workspace copies of every curve; 1006 for a null curve, 1001 when a copy
// cannot be made.
long my_copy_set(const GkTA<GkBSplineCurve*>& curves, stacks* ws, curve** copies)
{
    for (unsigned long i = 0; i < curves.GetSize(); ++i) {
        if (!curves[i]) {
            GK_REPORT(1006);
            return 1006;
        }
        curves[i]->AssertValid();
        // Each copy is owned by the workspace, so the array is good only as long as ws is. The
        // array must have room for as many entries as there are curves.
        copies[i] = my_create_spx_curve(curves[i]->GetQdNurbPointer(), ws);
        if (!copies[i])
            return 1001;
    }
    return 1000;
}

} // namespace

// Brings the curves onto a common form by working on workspace copies first. The curves are
// touched only after the library has succeeded, so a failure up to that point changes none of
// them.
long GkBSplineCurve::MakeCurvesCompatible(const GkTA<GkBSplineCurve*>& curves, double tolerance)
{
    unsigned long const count = curves.GetSize();
    // The bound is the length of the fixed array of copies below, and the two numbers must stay
    // equal.
    if (count > 1280) {
        GK_REPORT(1001);
        return 1001;
    }
    if (count == 0)
        return 1000;
    stacks ws;
    GkSpxStackHandler handler(&ws);
    curve* copies[1280];
    long status = my_copy_set(curves, &ws, copies);
    if (status != 1000)
        return status;
    // A failed call is repeated once with a hundredth of the tolerance, on the same array of
    // copies. Only when both calls fail is the set refused.
    if (N_toocco1(copies, (int)count - 1, tolerance, &ws) == 1 &&
        N_toocco1(copies, (int)count - 1, tolerance / 100.0, &ws) == 1) {
        GK_REPORT(1001);
        return 1001;
    }
    for (unsigned long i = 0; i < count; ++i) {
        GkBSplineCurve* c = curves[i];
        c->Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
        status = c->SetFromQdNurb(c->m_lDimension, copies[i]);
        if (status == 1000)
            status = c->FixupKnotVector(1e-6);
        // Sent whether or not the two steps above worked, so that every pre-edit notice has its
        // partner. The status is looked at afterwards; curves handled earlier in the loop keep
        // their new records when a later one fails.
        c->Notify(GK_NOTIFY_POST_EDIT, nullptr, nullptr);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
    }
    return 1000;
}

namespace {

// Workspace copies of the curves with their knots brought together, the
// tolerance tried smaller and smaller; the curves themselves unchanged.
// Some of copies may point into results, which must outlive them.
long my_synchronised_copies(const GkTA<GkBSplineCurve*>& curves, double tolerance, stacks* ws, GkTA<curve*>& copies,
                            std::vector<curve>& results)
{
    unsigned long const count = curves.GetSize();
    copies.SetSize(count);
    if (copies.GetSize() != count) {
        GK_REPORT(1006);
        return 1006;
    }
    // The first attempt reads the curves' own records, checked as a copy
    // would check them, and puts its results in fresh records: the copies
    // it would have read and thrown away are made only when it fails. Its
    // results are those of the attempt on copies, which hold the records'
    // bits.
    std::vector<qd_curve const*> records(count, nullptr);
    // The direct attempt needs every curve to have a record and at most 1280 curves. Otherwise
    // first stays 1, and the copying route below meets the same null curve and gives the status
    // for it.
    bool direct = count <= 1280;
    for (unsigned long i = 0; i < count && direct; ++i) {
        if (!curves[i])
            direct = false;
        else {
            curves[i]->AssertValid();
            records[i] = curves[i]->GetQdNurbPointer();
            direct = records[i] != nullptr;
        }
    }
    results.clear();
    short first = 1;
    if (direct) {
        results.resize(count);
        for (curve& c : results)
            U_inicur(&c);
        first = N_toocct_records(records.data(), (int)count - 1, tolerance, ws, results.data());
        if (first == 0) {
            // The copies become addresses of elements of results, so the vector must not be
            // resized from here on; a reallocation would leave them dangling.
            for (unsigned long i = 0; i < count; ++i)
                copies[i] = &results[i];
            return 1000;
        }
    }
    // A curve that fails its check fails its copy as before.
    if (first == 1 || first == 3) {
        long const status = my_copy_set(curves, ws, copies.GetDataArray());
        if (status != 1000)
            return status;
    }
    // A failed attempt may have stored some of its results; the curves
    // after them are copied as they were.
    if (first == 2 || first == 3) {
        for (unsigned long i = 0; i < count; ++i) {
            // A polygon marks a record the attempt has stored; the ones that U_inicur only
            // initialised are taken as not stored, and their curves are copied from their own
            // records.
            if (results[i].polygon) {
                copies[i] = &results[i];
            } else if (first == 2) {
                copies[i] = my_create_spx_curve(records[i], ws);
                if (!copies[i])
                    return 1001;
            }
        }
    }
    // The first attempt on copies as they were made, each one taken by
    // U_curcop after its check: they are not checked again. A failed
    // attempt may have stored some of them; later ones check.
    int done = 0;
    double tol = tolerance;
    int attempt = 0;
    // The direct attempt counts as the first try, so the loop then starts at the second with a
    // tenth of the tolerance. For 1e-3 it tries 1e-4 down to 1e-11, eight tries; when no direct
    // attempt had its say it starts at 1e-3 and makes nine.
    if (first != 1) {
        attempt = 1;
        tol /= 10.0;
    }
    for (; attempt < 9 && !done; ++attempt, tol /= 10.0)
        done = (attempt == 0 ? N_toocct_copies(copies.GetDataArray(), (int)count - 1, tol, ws)
                             : N_toocct(copies.GetDataArray(), (int)count - 1, tol, ws)) != 1;
    return done ? 1000 : 1001;
}

// Gives the curves from the given index on their synchronised records.
long my_take_synchronised(const GkTA<GkBSplineCurve*>& curves, const GkTA<curve*>& copies, unsigned long from)
{
    // Stops at the first curve that refuses its record; the curves before it already have theirs.
    // The index from lets a caller leave leading curves on their own records.
    for (unsigned long i = from; i < curves.GetSize(); ++i) {
        long const status = curves[i]->SetFromQdNurb(curves[i]->GetDim(), copies[i]);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
    }
    return 1000;
}

// The curves' synchronised copies, handed to the curves from the curve
// from on when accept, if given, takes every one of them (taken says whether
// they were handed).
long my_synchronise_and_take(const GkTA<GkBSplineCurve*>& curves, double tolerance, unsigned long from,
                             const std::function<bool(const qd_curve& result)>* accept, int& taken)
{
    taken = 0;
    // The workspace and the results vector hold the records that copies points to, so accepting
    // and handing over both have to happen inside this function, before they go out of scope.
    stacks ws;
    GkSpxStackHandler handler(&ws);
    GkTA<curve*> copies(0, nullptr, 0);
    std::vector<curve> results;
    long status = my_synchronised_copies(curves, tolerance, &ws, copies, results);
    if (status != 1000)
        return status;
    // The test sees all results, also those before from that will not be handed over. One refusal
    // leaves every curve unchanged and returns 1000 with taken still 0, so callers must look at
    // taken and not only at the status.
    if (accept)
        for (unsigned long i = 0; i < curves.GetSize(); ++i)
            if (!(*accept)(*copies[i]))
                return 1000;
    status = my_take_synchronised(curves, copies, from);
    if (status != 1000)
        return status;
    taken = 1;
    return 1000;
}

} // namespace

long gk_sync_knots_onto_first(const GkTA<GkBSplineCurve*>& curves, double tolerance,
                              const std::function<bool(const qd_curve& result)>& keep, int& kept)
{
    kept = 0;
    unsigned long const count = curves.GetSize();
    if (count < 2) {
        // Nothing to bring together: the curves are their own results.
        for (unsigned long i = 0; i < count; ++i)
            if (!curves[i] || !curves[i]->GetQdNurbPointer() || !keep(*curves[i]->GetQdNurbPointer()))
                return 1000;
        kept = 1;
        return 1000;
    }
    // Starting at 1 leaves the first curve on its own record, while keep is still shown the
    // synchronised result for it and can refuse the whole set if that result differs.
    return my_synchronise_and_take(curves, tolerance, 1, &keep, kept);
}

// Gives all curves, the first included, their synchronised records and then, for a positive
// spacing, removes interior knots that lie closer than that to a neighbour. Fewer than two curves
// are left alone.
long GkBSplineCurve::SyncronizeKnotsOfCurves(const GkTA<GkBSplineCurve*>& curves, double tolerance, double spacing)
{
    unsigned long const count = curves.GetSize();
    if (count < 2)
        return 1000;
    int taken = 0;
    long const synchronised = my_synchronise_and_take(curves, tolerance, 0, nullptr, taken);
    if (synchronised != 1000)
        return synchronised;
    if (spacing > 0.0) {
        GkTA<double> K(0, nullptr, 0);
        GkTA<unsigned long> M(0, nullptr, 0);
        // The knots and multiplicities of the first curve serve for all, which relies on the
        // synchronising step just done.
        long status = curves[0]->GetKnots(K, &M);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        // Only interior knots may go: the last index is an end knot.
        unsigned long const n = K.GetSize();
        for (unsigned long l = 1; l < n; ++l) {
            if (!(K[l] - K[l - 1] < spacing))
                continue;
            // Of a close pair the lower knot goes, except for the first pair, whose lower knot is
            // the start of the curve. For knots 0, 0.001, 0.5, 0.999, 1 and spacing 0.01, the pair
            // at l = 1 gives up 0.001 and the pair at l = 4 gives up 0.999. With only two knots
            // there is no interior one and nothing is removed.
            unsigned long const victim = (l == 1) ? 1 : l - 1;
            if (victim == 0 || victim + 1 >= n)
                continue;
            int allRemoved = 1;
            for (unsigned long i = 0; i < count; ++i) {
                unsigned long removed = 0;
                // The very large tolerance means the deviation caused by the removal hardly limits
                // it; the spacing alone decides.
                if (curves[i]->RemoveOneKnot(K[victim], M[victim], 1e20, removed) != 1000) {
                    allRemoved = 0;
                    if (l != 1)
                        GK_REPORT(1001);
                }
            }
            if (l == 1 && allRemoved) {
                // The removed knot's slot takes the start knot's value, so the next pair is
                // measured from the start: in the example above 0.5 is compared with 0, not with
                // 0.001.
                K[1] = K[0];
                M[1] = M[0];
            }
        }
    }
    return 1000;
}

// Blends two curves control point by control point, the weight being the share of this curve: 1
// gives this curve, 0 the other. Both are copied first, because synchronising the knots changes
// the curves it is given.
long GkBSplineCurve::CreateByWeightedAverage(const GkContext& context, const GkBSplineCurve& other, double weight,
                                             GkBSplineCurve*& out) const
{
    out = nullptr;
    GkBSplineCurve* A = new (context) GkBSplineCurve(m_lDimension, GetQdNurbPointer());
    GkBSplineCurve* B = new (context) GkBSplineCurve(other.GetDim(), other.GetQdNurbPointer());
    GkTA<GkBSplineCurve*> pair(0, nullptr, 0);
    pair.Add(A);
    pair.Add(B);
    // The raw records are checked before synchronising, so a source without a record ends as 1006.
    // Every later step looks at status first, which lets all paths share the one cleanup below.
    long status = (A && B && A->my_RawNurb() && B->my_RawNurb()) ? SyncronizeKnotsOfCurves(pair, 1e-10, 0.0) : 1006;
    // Weights are blended only between rational records: a curve without
    // weights takes weights 1.
    int const rational = (status == 1000) && (A->IsRational() || B->IsRational());
    if (rational) {
        if (!A->IsRational())
            U_curnrr(A->my_RawNurb());
        if (!B->IsRational())
            U_curnrr(B->my_RawNurb());
    }
    // Points are paired by index, which means something only when both curves have the same number
    // of them after synchronising.
    if (status == 1000 && A->GetNumberControlPoints() != B->GetNumberControlPoints())
        status = 1001;
    GkControlPointFormType const form = rational ? GK_POINT_FORM_EUCLIDEAN_WEIGHT : GK_POINT_FORM_EUCLIDEAN;
    for (unsigned long i = 0; status == 1000 && i < A->GetNumberControlPoints(); ++i) {
        GkVector3d pa, pb;
        double wa = 1.0, wb = 1.0;
        status = A->GetControlPoint(form, i, pa, wa);
        if (status == 1000)
            status = B->GetControlPoint(form, i, pb, wb);
        // Point and weight are blended separately, and the result overwrites A as it goes; each
        // index is read before it is written. With weight 0.25, a coordinate of 8 here and 4 in
        // the other give 4 * 0.75 + 8 * 0.25 = 5.
        if (status == 1000)
            status = A->SetControlPoint(form, i, pb * (1.0 - weight) + pa * weight, wb * (1.0 - weight) + wa * weight);
    }
    // B was only a scratch copy and goes on success and failure alike. A becomes the result, or is
    // deleted when any step failed.
    delete B;
    if (status != 1000) {
        delete A;
        GK_REPORT(status);
        return status;
    }
    out = A;
    return 1000;
}

// Fills the empty slots of results with blends of the curves at the same index in the two lists.
// The caller sizes results beforehand; slots that already hold a curve are kept, and none are
// added. New curves belong to the caller, including those stored before a later index fails.
long GkBSplineCurve::CombineWeightedCurves(const GkContext& context, const GkExtent1d& domain,
                                           const GkTA<GkBSplineCurve*>& first, const GkTA<GkBSplineCurve*>& second,
                                           unsigned long blendOrder, double p1, double p2,
                                           const GkTA<double>& parameters, GkTA<GkBSplineCurve*>& results)
{
    // Used when one list is empty: the curves of the other are copied slot by slot, with no regard
    // to domain or parameters.
    auto copyInto = [&](const GkTA<GkBSplineCurve*>& list) -> long {
        for (unsigned long k = 0; k < list.GetSize() && k < results.GetSize(); ++k) {
            if (!list[k] || results[k])
                continue;
            GkCurve* copy = nullptr;
            long const status = list[k]->Copy(context, copy);
            if (status != 1000) {
                GK_REPORT(status);
                return status;
            }
            results[k] = static_cast<GkBSplineCurve*>(copy);
        }
        return 1000;
    };
    if (first.GetSize() == 0)
        return copyInto(second);
    if (second.GetSize() == 0)
        return copyInto(first);
    for (unsigned long k = 0; k < first.GetSize() && k < results.GetSize() && k < parameters.GetSize(); ++k) {
        // A parameter outside the domain leaves its slot as it was, so null entries in results are
        // a normal outcome that callers have to expect.
        if (!domain.ContainsValue(parameters[k]) || results[k])
            continue;
        GkBSplineCurve* a = first[k];
        GkBSplineCurve* b = k < second.GetSize() ? second[k] : nullptr;
        if (a && b) {
            double u = 0.0;
            // Turns the parameter into its relative place in the domain, from which ComputeBlend
            // takes the weight. That weight is the share of the curve from first, as
            // CreateByWeightedAverage is called on a.
            domain.Inversion(parameters[k], u);
            double const w = GkCurve::ComputeBlend(u, blendOrder, p1, p2);
            GkBSplineCurve* mixed = nullptr;
            long const status = a->CreateByWeightedAverage(context, *b, w, mixed);
            if (status != 1000) {
                GK_REPORT(status);
                return status;
            }
            results[k] = mixed;
        } else if (a || b) {
            GkCurve* copy = nullptr;
            long const status = (a ? a : b)->Copy(context, copy);
            if (status != 1000) {
                GK_REPORT(status);
                return status;
            }
            results[k] = static_cast<GkBSplineCurve*>(copy);
        }
    }
    return 1000;
}
