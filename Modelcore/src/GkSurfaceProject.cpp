// Dropping a space curve into a surface's parameter plane: the marching drop
// over the curve's Bezier spans, and the traced drop that splits where the
// curve leaves the surface.

#include "GkSurface.h"

#include "GkBSplineCurve.h"
#include "GkCacheMgr.h"
#include "GkContext.h"
#include "GkCrvOnSurf.h"
#include "GkCurveCache.h"
#include "GkCurveSolveInternal.h"
#include "GkCylinder.h"
#include "GkCylinderFeetInternal.h"
#include "GkOffsetSurface.h"
#include "GkSurfaceCache.h"
#include "GkSurfaceDropCurve.h"
#include "GkSurfaceGeomInternal.h"
#include "GkSolveBudgetInternal.h"
#include "GkSurfaceReport.h"
#include "gkos_errorInternal.h"
#include "gkos_math.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

using namespace gksurfgeom;

namespace {

thread_local const GkBSplineCurve* t_unmeasuredCurve = nullptr;

} // namespace

GkDropFitUnmeasured::GkDropFitUnmeasured(const GkBSplineCurve& curve) : m_pOuter(t_unmeasuredCurve)
{
    t_unmeasuredCurve = &curve;
}

GkDropFitUnmeasured::~GkDropFitUnmeasured() { t_unmeasuredCurve = m_pOuter; }

bool GkDropFitUnmeasured::Covers(const GkBSplineCurve& curve) { return t_unmeasuredCurve == &curve; }

namespace {

thread_local GkDropFitBounded* t_boundedFit = nullptr; // the innermost live scope

} // namespace

GkDropFitBounded::GkDropFitBounded(const GkBSplineCurve& curve, double floor)
    : m_pOuter(t_boundedFit), m_pCurve(&curve), m_dFloor(floor)
{
    t_boundedFit = this;
}

GkDropFitBounded::~GkDropFitBounded() { t_boundedFit = m_pOuter; }

bool GkDropFitBounded::Covers(const GkBSplineCurve& curve, double& floor)
{
    if (!t_boundedFit || t_boundedFit->m_pCurve != &curve)
        return false;
    floor = t_boundedFit->m_dFloor;
    return true;
}

namespace {

GkVector2d my_uv(const GkSolution& s)
{
    return GkVector2d(s.m_sStart.m_dParameters[0], s.m_sStart.m_dParameters[1]);
}

// A global point solve of the drop. A face cache has its trims switched off
// and its boundary curves switched on for the solve only; the settings come
// back on every way out, an escape included.
long my_drop_solve(const GkSurface& surface, const GkExtent2d& uvBox, const GkVector3d& point, double tolerance,
                   GkSolutionArray& solutions)
{
    solutions.ReSet();
    GkCacheObj* held = GkCacheMgr::GetObjectCache(GK_CACHE_TRIM_SURFACE, &surface);
    GkSurfaceCache* face = held && held->IsKindOf(15100) ? static_cast<GkSurfaceCache*>(held) : nullptr;
    if (!face) {
        GkDropStartSolves* const kept = GkDropStartSolves::Current();
        if (kept && kept->Find(&surface, uvBox, point, tolerance, solutions))
            return 1000;
        unsigned long const reportsBefore = gkos_ReportCount();
        long const status = surface.GlobalPointSolve(uvBox, 3, point, tolerance, nullptr, 1, solutions);
        if (kept && status == 1000 && gkos_ReportCount() == reportsBefore)
            kept->Hold(&surface, uvBox, point, tolerance, solutions);
        return status;
    }
    GkCacheCheckOutIn hold(face);
    GkTemporaryChangeValue<int> trims(face->m_bTrimsImplanted, 0);
    GkTemporaryChangeValue<int> boundaries(face->m_bProcessBoundaryCurves, 1);
    return surface.GlobalPointSolve(uvBox, 3, point, tolerance, nullptr, 1, solutions);
}

// Solves the curve point at a fraction of the interval.
long my_solve_at(const GkSurface& surface, const GkExtent2d& uvBox, const GkCurve& curve, const GkExtent1d& interval,
                 double fraction, double tolerance, GkSolutionArray& solutions)
{
    GkVector3d point;
    long status = curve.EvaluatePoint(interval.Evaluate(fraction), point);
    if (status != 1000) {
        GKSURF_REPORT(status);
        return status;
    }
    status = my_drop_solve(surface, uvBox, point, tolerance, solutions);
    if (status != 1000)
        GKSURF_REPORT(status);
    return status;
}

// Whether two UV curves start and end within a distance of each other.
int my_same_ends(const GkBSplineCurve& a, const GkBSplineCurve& b, double distance)
{
    GkExtent1d const ia = a.GetNaturalInterval(), ib = b.GetNaturalInterval();
    GkVector3d a0, a1, b0, b1;
    if (a.EvaluatePoint(ia.GetMin(), a0) != 1000 || a.EvaluatePoint(ia.GetMax(), a1) != 1000 ||
        b.EvaluatePoint(ib.GetMin(), b0) != 1000 || b.EvaluatePoint(ib.GetMax(), b1) != 1000)
        return 0;
    return (a0 - b0).Length() < distance && (a1 - b1).Length() < distance;
}

// Two starts on either side of a seam give one line, solved a rounding
// apart; the second adds nothing. Takes the line either way; whether it
// was kept, its squared deviation raising the worst.
int my_keep_iso_line(GkTA<GkBSplineCurve*>& uvCurves, GkBSplineCurve* line, double deviation, double skipDistance,
                     double& worst)
{
    for (unsigned long j = 0; j < uvCurves.GetSize(); ++j) {
        if (my_same_ends(*uvCurves[j], *line, skipDistance)) {
            delete line;
            return 0;
        }
    }
    // Taken either way: a list that cannot take it lets it go with the
    // exhausted heap's exception.
    try {
        uvCurves.Add(line);
    } catch (...) {
        delete line;
        throw;
    }
    if (deviation * deviation > worst)
        worst = deviation * deviation;
    return 1;
}

void my_delete_all(GkTA<GkBSplineCurve*>& curves)
{
    for (unsigned long i = 0; i < curves.GetSize(); ++i)
        delete curves[i];
    curves.SetSize(0);
}

// Deletes what it holds unless released: the curves of a failing drop.
class my_curve_owner {
public:
    explicit my_curve_owner(GkTA<GkBSplineCurve*>& curves) : m_rCurves(curves), m_bKeep(0) {}
    ~my_curve_owner()
    {
        if (!m_bKeep)
            my_delete_all(m_rCurves);
    }
    void Release() { m_bKeep = 1; }
    my_curve_owner(const my_curve_owner&) = delete;
    my_curve_owner& operator=(const my_curve_owner&) = delete;

private:
    GkTA<GkBSplineCurve*>& m_rCurves;
    int m_bKeep;
};

// The largest distance between the space curve and the image of a UV curve,
// sampled over the UV curve's interval.
long my_uv_curve_deviation(const GkSurface& surface, const GkBSplineCurve& curve, GkBSplineCurve& uvCurve,
                           const GkExtent1d& interval, double& deviation)
{
    deviation = 0.0;
    GkCrvOnSurf image(uvCurve, const_cast<GkSurface&>(surface), nullptr, 0);
    image.OnStack(curve.GetContext() ? curve.GetContext() : uvCurve.GetContext());
    return curve.CurveMaxDistanceBetween(interval, image, interval.GetMin(), interval.GetMax(), 20, nullptr,
                                         deviation);
}

long my_uv_curve_deviation(const GkSurface& surface, const GkBSplineCurve& curve, GkBSplineCurve& uvCurve,
                           double& deviation)
{
    return my_uv_curve_deviation(surface, curve, uvCurve, uvCurve.GetNaturalInterval(), deviation);
}

// A curve traced along an iso line into a pole comes back with its constant
// coordinate a little off near the pole: there the surface gives that
// coordinate no value, and the traced points follow the noise. A face
// bounded by such a curve is cut into quads along the exact line just beside
// its boundary, and the sliver between the two meshes into triangles that
// fold over each other. A curve that ends at a singular point takes the
// constant exactly when every control point lies within a millionth of the
// box of it and the curve keeps to the space curve as well as before (or
// within the tolerance). The span that runs into the pole is traced with
// directions the pole leaves undefined and may swing off the line far more:
// its control points are not asked to keep to it, and the line is then
// measured against the space curve over that span as well. A curve whose
// deviation was left unmeasured is measured here, before the snap changes
// it, and only when a snap is tried: the bound needs it then.
long my_snap_to_iso(const GkSurface& surface, const GkBSplineCurve& curve, const GkExtent2d& uvBox,
                    double tolerance, int measured, GkBSplineCurve& uvCurve, double& deviation)
{
    unsigned long const n = uvCurve.GetNumberControlPoints();
    if (n < 2)
        return 1000;
    std::vector<GkVector3d> points(n);
    for (unsigned long k = 0; k < n; ++k) {
        double weight = 1.0;
        long const status = uvCurve.GetControlPoint(GK_POINT_FORM_EUCLIDEAN, k, points[k], weight);
        if (status != 1000)
            return status;
    }
    GkSurfParamType direction = GK_SURF_PARAM_U;
    int const startSingular = surface.IsSingularity(GkVector2d(points[0].x, points[0].y), direction) ? 1 : 0;
    int const endSingular = surface.IsSingularity(GkVector2d(points[n - 1].x, points[n - 1].y), direction) ? 1 : 0;
    if (!startSingular && !endSingular)
        return 1000;
    // The control points of a span that runs into the pole.
    unsigned long const degree = uvCurve.GetDegree();
    auto intoPole = [&](unsigned long k) {
        return n > 2 * degree && ((startSingular && k < degree) || (endSingular && k + degree >= n));
    };
    GkExtent1d const interval = uvCurve.GetNaturalInterval();
    GkVector3d middle;
    long status = uvCurve.EvaluatePoint(interval.Evaluate(0.5), middle);
    if (status != 1000)
        return status;
    GkVector2d const size = uvBox.GetSize();
    for (int axis = 0; axis < 2; ++axis) {
        double const value = axis ? middle.y : middle.x;
        double const near = 1e-6 * (axis ? size.y : size.x);
        double lo = 1e300, hi = -1e300, otherLo = 1e300, otherHi = -1e300;
        int exact = 1, swinging = 0;
        for (unsigned long k = 0; k < n; ++k) {
            GkVector3d const& p = points[k];
            double const c = axis ? p.y : p.x, o = axis ? p.x : p.y;
            exact = exact && c == value;
            otherLo = std::min(otherLo, o);
            otherHi = std::max(otherHi, o);
            if (intoPole(k)) {
                swinging = swinging || gkos_Fabs(c - value) > near;
                continue;
            }
            lo = std::min(lo, c);
            hi = std::max(hi, c);
        }
        if (!(near > 0.0) || value - lo > near || hi - value > near || otherHi - otherLo <= near || exact)
            continue;
        if (!measured && (status = my_uv_curve_deviation(surface, curve, uvCurve, deviation)) != 1000)
            return status;
        for (unsigned long k = 0; k < n; ++k) {
            GkVector3d p = points[k];
            (axis ? p.y : p.x) = value;
            if ((status = uvCurve.SetControlPoint(GK_POINT_FORM_EUCLIDEAN, k, p, 1.0)) != 1000)
                return status;
        }
        double snapped = 0.0;
        status = my_uv_curve_deviation(surface, curve, uvCurve, snapped);
        // The samples over the whole curve may miss a span that short: the
        // line is measured over it on its own.
        if (status == 1000 && swinging) {
            GkTA<double> knots(*(curve.GetContext() ? curve.GetContext() : uvCurve.GetContext()));
            status = uvCurve.GetKnots(knots, nullptr);
            for (int end = 0; status == 1000 && end < 2 && knots.GetSize() >= 2; ++end) {
                if (!(end ? endSingular : startSingular))
                    continue;
                unsigned long const last = knots.GetSize() - 1;
                GkExtent1d const span = end ? GkExtent1d(knots[last - 1], knots[last]) : GkExtent1d(knots[0], knots[1]);
                double d = 0.0;
                status = my_uv_curve_deviation(surface, curve, uvCurve, span, d);
                snapped = std::max(snapped, d);
            }
        }
        if (status == 1000 && snapped <= std::max(deviation, tolerance)) {
            deviation = snapped;
            return 1000;
        }
        for (unsigned long k = 0; k < n; ++k)
            uvCurve.SetControlPoint(GK_POINT_FORM_EUCLIDEAN, k, points[k], 1.0);
        return status;
    }
    return 1000;
}

// The marching state of one drop.
struct my_march {
    const GkSurface& surface;
    const GkContext& context;
    const GkExtent2d& uvBox;
    double tolerance;
    GkOffsetSurface& offset;
    GkTA<double>& stack;
    GkTA<GkVector3d>& points;
    GkTA<double>& knots;
    GkTA<GkBSplineCurve*>& curves;
    double dtMin;
    double intervalLength;
    double w;
    long result;
    int tiny;
    my_trace_samples samples;

    void Discard()
    {
        points.SetSize(0);
        knots.SetSize(0);
        stack.SetSize(0);
    }
};

// Marches one span from Z at t0 to t1. Sets stop when this candidate ends
// (its pending curve discarded); returns a status only for failures that end
// the whole drop.
long my_march_span(my_march& m, const GkBSplineCurve& span, double t0, double t1, GkVector2d* Z, int& stop)
{
    stop = 0;
    GkVector2d Y[2];
    double gap = 0.0;
    long status = my_get_next_point(m.offset, m.surface, m.uvBox, span, m.tolerance, t0, Z, t1, Y, gap, &m.samples);
    m.result = status;
    if (status != 1000) {
        m.Discard();
        stop = 1;
        return 1000;
    }
    if (gap > m.w)
        m.w = gap;
    my_push_point(t1, Y, m.stack);

    int failures = 0;
    double const spanLength = span.GetNaturalInterval().GetLength();
    while (m.stack.GetSize() > 4) {
        status = my_stack_look(m.stack, t1, Y);
        if (status != 1000)
            return status;
        my_fix_boundary_curves(m.uvBox, Z, Y);
        int accept = 0;
        status = my_test_span_accuracy(m.surface, m.uvBox, span, t0, Z, t1, Y, m.tolerance, accept);
        if (status != 1000)
            return status;
        if (gkos_Fabs(t1 - t0) < m.dtMin) {
            if (++m.tiny > 3 && m.dtMin < m.intervalLength / 500.0) {
                m.dtMin *= 2.0;
                m.tiny = 0;
            }
            status = my_get_next_point(m.offset, m.surface, m.uvBox, span, m.tolerance, t0, Z, t1, Y, gap, &m.samples);
            if (status == 1000) {
                // The fresh point replaces the one computed from an earlier start.
                m.stack.RemoveAt(m.stack.GetSize() - 5, 5);
                my_push_point(t1, Y, m.stack);
                if (gap > m.w)
                    m.w = gap;
                accept = 1;
            } else {
                // A failed redo leaves only a point computed from an earlier
                // start; it is not taken, the step is halved instead.
                GKSURF_REPORT(1001);
                accept = 0;
            }
        }
        if (accept) {
            GkVector2d const step = Z[0] - Y[0];
            if (step.LengthSquared() < 1e-24) {
                if (spanLength < m.intervalLength / 100.0) {
                    m.stack.SetSize(0);
                    return 1000;
                }
                m.Discard();
                m.result = 1022;
                stop = 1;
                return 1000;
            }
            failures = 0;
            status = my_add_to_curve(m.context, m.uvBox, Z, Y, t0, t1, m.points, m.knots, m.curves);
            if (status != 1000) {
                GKSURF_REPORT(status);
                return status;
            }
            if (m.points.GetSize() > 3000) {
                GKSURF_REPORT(1001);
                return 1001;
            }
            Z[0] = Y[0];
            Z[1] = Y[1];
            t0 = t1;
            m.stack.RemoveAt(m.stack.GetSize() - 5, 5);
            continue;
        }
        // Halve towards the rejected point until a step succeeds.
        for (;;) {
            t1 = (t0 + t1) / 2.0;
            status = my_get_next_point(m.offset, m.surface, m.uvBox, span, m.tolerance, t0, Z, t1, Y, gap, &m.samples);
            if (status == 1000)
                break;
            if (++failures > 6) {
                m.result = status;
                m.Discard();
                stop = 1;
                return 1000;
            }
        }
        if (gap > m.w)
            m.w = gap;
        my_push_point(t1, Y, m.stack);
    }
    return 1000;
}

// The measures of a drop's UV curves, and the choice between them: each
// curve's deviation from the space curve (and the snap onto an iso line at a
// pole), the curve further off of two whose boxes meet dropped, and the
// curves far off dropped where others lie close.
long my_measure_drop(const GkSurface& surface, const GkContext& context, const GkBSplineCurve& curve,
                     const GkExtent2d& uvBox, double tolerance, int measureFit, double w, double& fitDeviation,
                     double& surfaceDistance, GkTA<GkBSplineCurve*>& uvCurves, const double* loneBound = nullptr)
{
    long status = 1000;
    surfaceDistance = gkos_Sqrt(w);

    GkTA<double> deviations(context);
    for (unsigned long i = 0; i < uvCurves.GetSize(); ++i) {
        double deviation = 0.0;
        // The deviations choose between curves and bound the snap onto an
        // iso line at a pole; a lone curve, for a caller that takes no
        // measure, has no use for its own but where the snap is tried.
        int const measured = measureFit || uvCurves.GetSize() != 1;
        // A lone curve's deviation bounded in closed form is not sampled.
        status = 1000;
        if (measured && loneBound && uvCurves.GetSize() == 1)
            deviation = *loneBound;
        else if (measured)
            status = my_uv_curve_deviation(surface, curve, *uvCurves[i], deviation);
        if (status == 1000)
            status = my_snap_to_iso(surface, curve, uvBox, tolerance, measured, *uvCurves[i], deviation);
        if (status != 1000) {
            GKSURF_REPORT(status);
            return status;
        }
        deviations.Add(deviation);
    }

    // Of two curves whose UV boxes meet, the one further off the space curve goes.
    for (unsigned long i = 1; i < uvCurves.GetSize();) {
        GkExtent3d boxI;
        status = uvCurves[i]->CalculateBoundingBox(uvCurves[i]->GetNaturalInterval(), &boxI, nullptr);
        if (status != 1000) {
            GKSURF_REPORT(status);
            return status;
        }
        int removed = 0;
        for (unsigned long j = 0; j < i; ++j) {
            GkExtent3d boxJ;
            status = uvCurves[j]->CalculateBoundingBox(uvCurves[j]->GetNaturalInterval(), &boxJ, nullptr);
            if (status != 1000) {
                GKSURF_REPORT(status);
                return status;
            }
            if (boxI.AreDisjoint(boxJ))
                continue;
            unsigned long const gone = deviations[j] < deviations[i] || deviations[j] == deviations[i] ? i : j;
            delete uvCurves[gone];
            uvCurves.RemoveAt(gone, 1);
            deviations.RemoveAt(gone, 1);
            removed = 1;
            break;
        }
        if (!removed)
            ++i;
    }

    for (unsigned long i = 0; i < deviations.GetSize(); ++i)
        if (deviations[i] > fitDeviation)
            fitDeviation = deviations[i];

    if (fitDeviation > 10.0 * tolerance && uvCurves.GetSize() > 1) {
        int anyClose = 0;
        for (unsigned long i = 0; i < deviations.GetSize(); ++i)
            anyClose |= deviations[i] < tolerance;
        if (anyClose) {
            fitDeviation = 0.0;
            for (unsigned long i = 0; i < uvCurves.GetSize();) {
                if (deviations[i] < tolerance) {
                    if (deviations[i] > fitDeviation)
                        fitDeviation = deviations[i];
                    ++i;
                } else {
                    delete uvCurves[i];
                    uvCurves.RemoveAt(i, 1);
                    deviations.RemoveAt(i, 1);
                }
            }
        }
    }
    return 1000;
}

} // namespace

long gkcyl_PointFeet(const GkCylinder& cylinder, const GkExtent2d& uvBox, const GkVector3d& point, double distance,
                     unsigned long& count, GkVector2d* feet)
{
    count = 0;
    GkAxis2Placement placement;
    double radius = 0.0;
    if (cylinder.GetCanonical(placement, radius) != 1000 || !(radius > 0.0))
        return 1001;
    GkVector3d const d = point - placement.GetOrigin();
    double const x = d.Dot(placement.GetXAxis()), y = d.Dot(placement.GetYAxis()), h = d.Dot(placement.GetZAxis());
    if (!(x * x + y * y > 1e-6 * radius * radius))
        return 1001;
    GkExtent2d const step = cylinder.GetSTEPUVDomain();
    double const pi = 3.141592653589793;
    // An inside-out cylinder turns clockwise about its axis: its angle is
    // that of the point mirrored in the plane of X and Z.
    double angle = std::atan2(cylinder.GetInsideOut() ? -y : y, x) * 180.0 / pi;
    angle -= 360.0 * std::floor((angle - step.m_vMin.x) / 360.0);
    GkVector2d uv;
    if (cylinder.ConvertUVFromSTEPToNURBS(GkVector2d(angle, h), uv) != 1000)
        return 1001;
    GkSurfParamType ruling = GK_SURF_PARAM_V;
    cylinder.GetLinearParamExtent(&ruling);
    int const around = ruling == GK_SURF_PARAM_V ? 0 : 1;
    GkExtent2d const natural = cylinder.GetNaturalUVDomain();
    double const lo = around ? natural.m_vMin.y : natural.m_vMin.x;
    double const hi = around ? natural.m_vMax.y : natural.m_vMax.x;
    double& a = around ? uv.y : uv.x;
    GkVector2d twin = uv;
    int twinned = 0;
    if (step.m_vMax.x - step.m_vMin.x >= 360.0 - 1e-9 && hi > lo) {
        double const near = 1e-9 * (hi - lo);
        if (a <= lo + near || a >= hi - near) {
            a = lo;
            (around ? twin.y : twin.x) = hi;
            twinned = 1;
        }
    }
    GkVector2d const found[2] = {uv, twin};
    for (int k = 0; k <= twinned; ++k) {
        if (!uvBox.ContainsPoint2d(found[k], 1e-12))
            continue;
        GkVector3d on;
        if (cylinder.EvaluatePoint(found[k], on) != 1000 || !((on - point).Length() <= distance))
            return 1001;
        feet[count++] = found[k];
    }
    return count ? 1000 : 1001;
}

namespace {

// The distance of a space curve from the image of an iso line on a
// cylinder's net, bounded from the control points where the image is the
// curve's own kind: the line runs at the curve's parameter itself along the
// net's turn, and the curve has the net's knots that way and its weights,
// those of either ruling end. The image is then the rational curve of the
// same basis and weights whose points are the rulings' points at the line's
// height, and the two curves differ, at every parameter, by a convex
// combination of the differences of their points (the weights positive): by
// at most the largest of them (weighted points apart, over their weight).
// The rounding of the rulings' points is allowed for. 0 where the curve is
// not so.
int my_iso_line_bound(const GkCylinder& cylinder, const GkBSplineCurve& curve, const GkBSplineCurve& line,
                      double& bound)
{
    bound = 0.0;
    if (line.GetDegree() != 1 || line.GetNumberControlPoints() != 2 || line.IsRational())
        return 0;
    GkVector3d a, b;
    double wa = 0.0, wb = 0.0;
    if (line.GetControlPoint(GK_POINT_FORM_EUCLIDEAN, 0, a, wa) != 1000 ||
        line.GetControlPoint(GK_POINT_FORM_EUCLIDEAN, 1, b, wb) != 1000)
        return 0;
    double lineKnotBuffer[4];
    unsigned long lineMultBuffer[4];
    GkTA<double> lineKnots(4, lineKnotBuffer, 0);
    GkTA<unsigned long> lineMults(4, lineMultBuffer, 0);
    if (line.GetKnots(lineKnots, &lineMults) != 1000 || lineKnots.GetSize() != 2 || lineMults[0] != 2 ||
        lineMults[1] != 2)
        return 0;
    // The line's turn coordinate is its parameter to the bit at both ends,
    // so everywhere: a degree-one curve is its ends' interpolation.
    int around = 0;
    if (gksurfgeom::SameBits(&a.x, &b.x, 1))
        around = 1;
    else if (!gksurfgeom::SameBits(&a.y, &b.y, 1))
        return 0;
    double const height = around ? a.x : a.y;
    double const a0 = around ? a.y : a.x, a1 = around ? b.y : b.x;
    if (!gksurfgeom::SameBits(&a0, &lineKnots[0], 1) || !gksurfgeom::SameBits(&a1, &lineKnots[1], 1))
        return 0;

    GkSurfParamType const turn = around ? GK_SURF_PARAM_V : GK_SURF_PARAM_U;
    GkSurfParamType const ruling = around ? GK_SURF_PARAM_U : GK_SURF_PARAM_V;
    unsigned long const n = curve.GetNumberControlPoints();
    if (cylinder.GetDegree(ruling) != 1 || cylinder.GetNumberControlPoints(ruling) != 2 ||
        cylinder.GetDegree(turn) != curve.GetDegree() || cylinder.GetNumberControlPoints(turn) != n || n < 2)
        return 0;
    double knotBuffer[3][64];
    unsigned long multBuffer[3][64];
    GkTA<double> rulingKnots(64, knotBuffer[0], 0), turnKnots(64, knotBuffer[1], 0), curveKnots(64, knotBuffer[2], 0);
    GkTA<unsigned long> rulingMults(64, multBuffer[0], 0), turnMults(64, multBuffer[1], 0),
        curveMults(64, multBuffer[2], 0);
    if (cylinder.GetKnots(ruling, rulingKnots, &rulingMults) != 1000 ||
        cylinder.GetKnots(turn, turnKnots, &turnMults) != 1000 || curve.GetKnots(curveKnots, &curveMults) != 1000)
        return 0;
    unsigned long const k = curveKnots.GetSize();
    if (rulingKnots.GetSize() != 2 || rulingMults[0] != 2 || rulingMults[1] != 2 || turnKnots.GetSize() != k ||
        k < 2 || !gksurfgeom::SameBits(&turnKnots[0], &curveKnots[0], k))
        return 0;
    for (unsigned long i = 0; i < k; ++i)
        if (turnMults[i] != curveMults[i])
            return 0;
    if (!(lineKnots[0] >= curveKnots[0] && lineKnots[1] <= curveKnots[k - 1]))
        return 0;
    double const r0 = rulingKnots[0], r1 = rulingKnots[1];
    if (!(r1 > r0 && height >= r0 && height <= r1))
        return 0;
    double const upper = (height - r0) / (r1 - r0), lower = (r1 - height) / (r1 - r0);
    // The points are taken weighted, as they are held. Each basis value is
    // within three roundings of its own size, and the two add up to one: a
    // weighted point of the image is within 5 ulps of the sum of its
    // rulings' ends; one more covers the distance's own rounding.
    double const unit = 1.1102230246251565e-16;
    double largest = 0.0;
    for (unsigned long j = 0; j < n; ++j) {
        GkVector3d p, s0, s1;
        double w = 0.0, w0 = 0.0, w1 = 0.0;
        if (curve.GetControlPoint(GK_POINT_FORM_HOMOGENEOUS, j, p, w) != 1000 ||
            cylinder.GetControlPoint(GK_POINT_FORM_HOMOGENEOUS, around ? 0 : j, around ? j : 0, s0, w0) != 1000 ||
            cylinder.GetControlPoint(GK_POINT_FORM_HOMOGENEOUS, around ? 1 : j, around ? j : 1, s1, w1) != 1000)
            return 0;
        if (!(w > 0.0) || !gksurfgeom::SameBits(&w, &w0, 1) || !gksurfgeom::SameBits(&w, &w1, 1))
            return 0;
        GkVector3d const q = s0 * lower + s1 * upper;
        double const gap = ((p - q).Length() + 5.0 * unit * (s0.Length() + s1.Length())) / w * (1.0 + 6.0 * unit);
        if (!(gap < 1e300))
            return 0;
        if (gap > largest)
            largest = gap;
    }
    bound = largest;
    return 1;
}

// A drop onto a cylinder that is its iso line from every start: the starts
// and the end's solve in closed form, the tree of the cylinder left unbuilt.
// 1001 where any start gives no iso line; the caller then drops the curve
// the general way, from the beginning.
long my_cylinder_iso_drop(const GkCylinder& cylinder, const GkContext& context, const GkExtent2d& uvBox,
                          const GkBSplineCurve& curve, const GkExtent1d& tInterval, double tolerance,
                          double skipDistance, const double* floor, GkTA<GkBSplineCurve*>& uvCurves, double& w,
                          int& loneBounded, double& loneBound)
{
    w = 0.0;
    loneBounded = 0;
    loneBound = 0.0;
    GkVector3d start, end;
    if (curve.EvaluatePoint(tInterval.Evaluate(0.0), start) != 1000 ||
        curve.EvaluatePoint(tInterval.GetMax(), end) != 1000)
        return 1001;
    unsigned long starts = 0, ends = 0;
    GkVector2d feet[2], endFeet[2];
    // A closed curve's end is its start: its feet, found once, are held to
    // the end's closer distance, which a start must meet then too.
    int const closed = std::memcmp(&start, &end, sizeof start) == 0;
    if (closed) {
        if (gkcyl_PointFeet(cylinder, uvBox, end, 10.0 * tolerance, ends, endFeet) != 1000)
            return 1001;
        starts = ends;
        feet[0] = endFeet[0];
        feet[1] = endFeet[1];
    } else if (gkcyl_PointFeet(cylinder, uvBox, start, 30.0 * tolerance, starts, feet) != 1000 ||
               gkcyl_PointFeet(cylinder, uvBox, end, 10.0 * tolerance, ends, endFeet) != 1000) {
        return 1001;
    }
    // The iso test's solve for the end is answered from the closed form.
    GkIsoEndSolve endSolve;
    endSolve.Hold(&cylinder, uvBox, end, 10.0 * tolerance, ends, endFeet[0]);
    // The seam's two feet of a closed curve lead to the same ends, and a
    // line with the ends of one built before is that line to the bit, which
    // the test below would drop as the same again: it is not built.
    GkIsoClosedMemo closedAnswers;
    GkIsoLineEnds built[2];
    unsigned long builtCount = 0;
    // Whether each line kept was bounded, and its bound: the lines are kept
    // in the order they are built.
    int keptBounded[2] = {0, 0};
    double keptBound[2] = {0.0, 0.0};
    unsigned long keptSeen = 0;
    int lastBounded = 0;
    double lastBound = 0.0;
    for (unsigned long X = 0; X < starts; ++X) {
        if (uvCurves.GetSize() > keptSeen && keptSeen < 2) {
            keptBounded[keptSeen] = lastBounded;
            keptBound[keptSeen++] = lastBound;
        }
        lastBounded = 0;
        GkIsoLineEnds plan;
        long const planned = gksurfgeom::IsoLineEnds(cylinder, uvBox, curve, tInterval, feet[X], 10.0 * tolerance,
                                                     &closedAnswers, plan);
        int repeated = 0;
        for (unsigned long j = 0; j < builtCount && planned == 1000 && plan.found && skipDistance > 0.0 && !repeated;
             ++j)
            repeated = gksurfgeom::SameBits(&plan.start.x, &built[j].start.x, 1) &&
                       gksurfgeom::SameBits(&plan.start.y, &built[j].start.y, 1) &&
                       gksurfgeom::SameBits(&plan.end.x, &built[j].end.x, 1) &&
                       gksurfgeom::SameBits(&plan.end.y, &built[j].end.y, 1);
        if (repeated)
            continue;
        if (planned == 1000 && plan.found)
            built[builtCount++] = plan;
        int isIso = 0;
        double deviation = 0.0;
        GkBSplineCurve* line = nullptr;
        long status = planned;
        if (status == 1000 && plan.found && floor) {
            // A line bounded a thousand times within the test's tolerance
            // and the caller's floor keeps to the curve at every sample,
            // their roundings included: they are not taken.
            GkBSplineCurve* made = nullptr;
            status = gksurfgeom::IsoLineMake(context, tInterval, plan, made);
            double bound = 0.0;
            int bounded = 0;
            try {
                bounded = status == 1000 && my_iso_line_bound(cylinder, curve, *made, bound);
            } catch (...) {
                delete made;
                throw;
            }
            if (bounded && bound <= 1e-3 * std::min(*floor, 10.0 * tolerance)) {
                isIso = 1;
                deviation = bound;
                line = made;
                lastBounded = 1;
                lastBound = bound;
            } else if (status == 1000) {
                status = gksurfgeom::IsoLineTest(cylinder, context, curve, tInterval, made, 10.0 * tolerance, isIso,
                                                 deviation, line);
            }
        } else if (status == 1000) {
            status = gksurfgeom::IsoLineBuild(cylinder, context, curve, tInterval, plan, 10.0 * tolerance, isIso,
                                              deviation, line);
        }
        if (status != 1000 || !isIso || !line) {
            delete line;
            my_delete_all(uvCurves);
            return 1001;
        }
        my_keep_iso_line(uvCurves, line, deviation, skipDistance, w);
    }
    if (uvCurves.GetSize() > keptSeen && keptSeen < 2) {
        keptBounded[keptSeen] = lastBounded;
        keptBound[keptSeen++] = lastBound;
    }
    if (uvCurves.GetSize() == 1 && keptSeen == 1 && keptBounded[0]) {
        loneBounded = 1;
        loneBound = keptBound[0];
    }
    return 1000;
}

} // namespace

long GkSurface::DropCurve(const GkContext& context, const GkExtent2d& uvBox, const GkBSplineCurve& curve,
                          const GkExtent1d& tInterval, double tolerance, double& fitDeviation,
                          double& surfaceDistance, GkTA<GkBSplineCurve*>& uvCurves) const
{
    int const measureFit = !GkDropFitUnmeasured::Covers(curve);
    uvCurves.SetSize(0);
    fitDeviation = 0.0;
    surfaceDistance = 0.0;
    my_curve_owner owner(uvCurves);

    double const length = tInterval.GetLength();
    GkVector2d const boxSize = uvBox.GetSize();
    double const du = boxSize.x, dv = boxSize.y;
    double const skipDistance = std::min((du + 1.0 + dv) / 10000.0, std::min(du, dv) / 1000.0);

    // A circle about a cylinder's axis or a ruling of it needs neither the
    // cylinder's tree for its starts nor a trace.
    if (IsKindOf(15013)) {
        double w = 0.0, floor = 0.0, bound = 0.0;
        int const bounds = measureFit && GkDropFitBounded::Covers(curve, floor);
        int bounded = 0;
        if (my_cylinder_iso_drop(static_cast<const GkCylinder&>(*this), context, uvBox, curve, tInterval, tolerance,
                                 skipDistance, bounds ? &floor : nullptr, uvCurves, w, bounded, bound) == 1000) {
            long const status = my_measure_drop(*this, context, curve, uvBox, tolerance, measureFit, w, fitDeviation,
                                                surfaceDistance, uvCurves, bounded ? &bound : nullptr);
            if (status != 1000)
                return status;
            owner.Release();
            return 1000;
        }
    }

    // ---- start candidates --------------------------------------------------------
    GkSolution candidateBuffer[10];
    GkSolutionArray candidates(10, candidateBuffer);
    long status = my_solve_at(*this, uvBox, curve, tInterval, 0.0, 30.0 * tolerance, candidates);
    if (status != 1000)
        return status;

    if (candidates.GetSize() > 1) {
        for (unsigned long i = 1; i < candidates.GetSize();) {
            GkVector2d const b = my_uv(candidates[i]);
            int same = 0;
            for (unsigned long j = 0; j < i && !same; ++j) {
                GkVector2d const a = my_uv(candidates[j]);
                same = gkos_Fabs(a.x - b.x) < 0.001 * (du + 1.0) && gkos_Fabs(a.y - b.y) < 0.001 * (dv + 1.0);
            }
            if (same) {
                candidates.RemoveAt(i, 1);
                i = 1;
            } else {
                ++i;
            }
        }
    }

    int ambiguous = 0;
    if (candidates.GetSize() > 1) {
        unsigned long const n = candidates.GetSize();
        GkSurfParamType direction = GK_SURF_PARAM_U;
        int const singular = IsSingularity(my_uv(candidates[0]), direction) ||
                             IsSingularity(my_uv(candidates[n - 1]), direction) ||
                             IsSingularity(my_uv(candidates[n / 2]), direction);
        if (singular || n >= 6) {
            ambiguous = 1;
            double K = 1.0;
            status = my_solve_at(*this, uvBox, curve, tInterval, 0.0095, tolerance / 10.0, candidates);
            if (status != 1000)
                return status;
            if (candidates.GetSize() >= 2) {
                K = 10.0;
                status = my_solve_at(*this, uvBox, curve, tInterval, 0.095, tolerance / 10.0, candidates);
                if (status != 1000)
                    return status;
            }
            GkVector2d const lo = uvBox.GetMin(), hi = uvBox.GetMax();
            for (unsigned long k = 0; k < candidates.GetSize(); ++k) {
                double& u = candidates[k].m_sStart.m_dParameters[0];
                double& v = candidates[k].m_sStart.m_dParameters[1];
                double const fu = du > 0.0 ? (u - lo.x) / du : 0.5;
                double const fv = dv > 0.0 ? (v - lo.y) / dv : 0.5;
                if (fu < 0.02 * K)
                    u = lo.x;
                else if (fu > 1.0 - 0.02 * K)
                    u = hi.x;
                if (fv < 0.02 * K)
                    v = lo.y;
                else if (fv > 1.0 - 0.02 * K)
                    v = hi.y;
                if (k > 0) {
                    GkVector2d const a = my_uv(candidates[k - 1]), b = my_uv(candidates[k]);
                    double const gu = du > 0.0 ? gkos_Fabs(a.x - b.x) / du : 0.0;
                    double const gv = dv > 0.0 ? gkos_Fabs(a.y - b.y) / dv : 0.0;
                    if (gu < 1e-6 && gv < 1e-6) {
                        candidates.SetSize(k);
                        break;
                    }
                }
            }
        }
    }
    int const twoCandidates = ambiguous && candidates.GetSize() == 2;
    if (candidates.GetSize() > 8)
        candidates.SetSize(1);

    // ---- marching -------------------------------------------------------------------
    double stackBuffer[2048];
    GkTA<double> stack(2048, stackBuffer, 0);
    stack.SetContext(&context);
    GkVector3d pointBuffer[256];
    GkTA<GkVector3d> points(256, pointBuffer, 0);
    points.SetContext(&context);
    double knotBuffer[256];
    GkTA<double> knots(256, knotBuffer, 0);
    knots.SetContext(&context);

    GkOffsetSurface offset(0.0, const_cast<GkSurface&>(*this), 0);
    offset.OnStack(&context);

    my_march m{*this, context, uvBox, tolerance, offset, stack, points, knots, uvCurves, length / 8000.0, length,
               0.0, 1001, 0, {}};

    std::unique_ptr<my_search_cache> heldCache;
    GkCurveCache* curveCache = nullptr;
    // Every candidate's iso-line test solves for the curve's end point alike:
    // with more than one, the answer is kept for the others.
    std::optional<GkIsoEndSolve> isoEnds;
    if (candidates.GetSize() > 1)
        isoEnds.emplace();
    for (unsigned long X = 0; X < candidates.GetSize(); ++X) {
        GkVector2d Z[2];
        Z[0] = my_uv(candidates[X]);
        Z[1] = GkVector2d(0.0, 0.0);
        if (X > 0 && (Z[0] - my_uv(candidates[X - 1])).Length() < skipDistance)
            continue;

        if (!twoCandidates) {
            GkVector2d test = Z[0];
            double f = 0.0;
            GkSurfParamType direction = GK_SURF_PARAM_U;
            while (IsSingularity(test, direction) && f < 0.5) {
                f += 0.05;
                GkSolution buffer[10];
                GkSolutionArray solutions(10, buffer);
                status = my_solve_at(*this, uvBox, curve, tInterval, f, 1e-12, solutions);
                if (status != 1000)
                    return status;
                if (solutions.GetSize() == 0) {
                    GKSURF_REPORT(1001);
                    return 1001;
                }
                GkVector2d const found = my_uv(solutions[X < solutions.GetSize() ? X : 0]);
                if (direction == GK_SURF_PARAM_U)
                    Z[0].x = found.x;
                else
                    Z[0].y = found.y;
                test = found;
            }
        }

        int isIso = 0;
        double isoDeviation = 0.0;
        GkBSplineCurve* isoCurve = nullptr;
        status = DropIsoCurve(context, uvBox, curve, tInterval, Z[0], 10.0 * tolerance, isIso, isoDeviation, isoCurve);
        if (status != 1000) {
            delete isoCurve;
            GKSURF_REPORT(status);
            return status;
        }
        if (isIso && isoCurve) {
            if (my_keep_iso_line(uvCurves, isoCurve, isoDeviation, skipDistance, m.w))
                m.result = 1000;
            continue;
        }
        delete isoCurve;

        if (!curveCache) {
            heldCache.reset(new my_search_cache(curve));
            curveCache = heldCache->Get();
            if (!curveCache) {
                GKSURF_REPORT(1006);
                return 1006;
            }
        }
        GkCacheCheckOutIn hold(curveCache);
        int first = 1;
        int stop = 0;
        m.Discard();
        m.tiny = 0;
        for (unsigned long s = 0; s < curveCache->GetSpanCount() && !stop; ++s) {
            GkBezierSpan* bezier = curveCache->GetAt(s);
            if (!bezier)
                continue;
            GkBSplineCurve span(bezier->GetBezierPtr(), 3, 1);
            span.OnStack(&context);
            GkExtent1d spanInterval = span.GetNaturalInterval();
            if (spanInterval.AreDisjoint(tInterval))
                continue;
            GkExtent1d clipped(std::max(spanInterval.GetMin(), tInterval.GetMin()),
                               std::min(spanInterval.GetMax(), tInterval.GetMax()));
            if (clipped.GetLength() < 1e-12 * (1.0 + gkos_Fabs(clipped.GetMax())))
                continue;
            double const t0 = clipped.GetMin(), t1 = clipped.GetMax();

            GkVector3d C[2];
            status = span.Evaluate(t0, 1, 1, C);
            GkVector3d S, N;
            // A span after the first starts where the trace stopped: the
            // point and normal there were evaluated for that step.
            if (status == 1000 && !m.samples.Find(Z[0], S, N)) {
                status = EvaluatePoint(Z[0], S);
                if (status == 1000)
                    status = EvaluateNormal(Z[0], 1, 1, N);
            }
            if (status != 1000) {
                GKSURF_REPORT(status);
                return status;
            }
            double const d = gkos_CleanUpNoise(N.Dot(C[0] - S));
            offset.SetOffsetDistance(d);
            if (d * d > m.w)
                m.w = d * d;
            Z[0] = offset.GetNaturalUVDomain().ClampPoint2d(Z[0]);

            GkVector3d tested[3];
            if (!(first && ambiguous) && d == 0.0 && GetType() != 15400 && !offset.GetExtendedBaseSurface() &&
                GetNaturalUVDomain().ContainsPoint2d(Z[0], 1e-12) && m.samples.FindFirst(Z[0], tested)) {
                // At a zero distance, without an extension, the offset hands
                // the point to this surface unchanged and evaluates it to the
                // orders the step's test evaluated it to here; partials that
                // needed no repair there need none now.
                status = gksurf_DropVectors(tested[2], tested[1], 1, &C[1], &Z[1]);
                if (status != 1000)
                    GKSURF_REPORT(status);
            } else if (!(first && ambiguous)) {
                status = offset.DropVectors(Z[0], 1, 1, 1, &C[1], &Z[1]);
            } else {
                // The start itself is ambiguous: the direction comes from a
                // point a little way along, where the surface tells the
                // branches apart.
                GkVector3d A[2];
                status = span.Evaluate(spanInterval.Evaluate(0.01), 1, 1, A);
                GkSolution buffer[10];
                GkSolutionArray solutions(10, buffer);
                if (status == 1000)
                    status = my_drop_solve(*this, uvBox, A[0], 1e-12, solutions);
                if (status == 1000 && solutions.GetSize() == 0)
                    status = 1001;
                if (status == 1000)
                    status = offset.DropVectors(my_uv(solutions[0]), 1, 1, 1, &A[1], &Z[1]);
            }
            if (status != 1000) {
                GKSURF_REPORT(status);
                return status;
            }
            first = 0;

            status = my_march_span(m, span, t0, t1, Z, stop);
            if (status != 1000)
                return status;
        }
        if (!stop) {
            status = my_flush_curve(context, points, knots, uvCurves);
            if (status != 1000) {
                GKSURF_REPORT(status);
                return status;
            }
        }
        m.Discard();
    }

    if (uvCurves.GetSize() == 0)
        return m.result != 1000 ? m.result : 1001;
    status = my_measure_drop(*this, context, curve, uvBox, tolerance, measureFit, m.w, fitDeviation, surfaceDistance, uvCurves);
    if (status != 1000)
        return status;
    owner.Release();
    return 1000;
}

long GkSurface::DropAndTrimCurve(const GkContext& context, const GkExtent2d& uvBox, const GkBSplineCurve& curve,
                                 const GkExtent1d& tInterval, double tolerance, double& fitDeviation,
                                 double& surfaceDistance, GkTA<GkBSplineCurve*>& uvCurves, int rejectFar,
                                 int curveIsOnSurface) const
{
    uvCurves.SetSize(0);
    fitDeviation = 0.0;
    surfaceDistance = 0.0;

    GkSurfaceDropCurve tracer(this, uvBox, curve, tInterval);
    tracer.SetCurveIsOnSurface(curveIsOnSurface);
    GkTA<GkCurve*> traced(context);
    GkTA<double> values(context);
    double const given = tolerance;
    long status = tracer.DoTrace(context, &given, nullptr, nullptr, &traced, &values);
    if (status != 1000) {
        for (unsigned long i = 0; i < traced.GetSize(); ++i)
            delete traced[i];
        GKSURF_REPORT(status);
        return status;
    }

    my_curve_owner owner(uvCurves);
    for (unsigned long i = 0; i < traced.GetSize(); ++i) {
        GkCurve* piece = traced[i];
        if (!piece || !piece->IsKindOf(14033)) {
            delete piece;
            continue;
        }
        GkBSplineCurve* uvCurve = static_cast<GkBSplineCurve*>(piece);
        double deviation = 0.0;
        status = my_uv_curve_deviation(*this, curve, *uvCurve, deviation);
        if (status != 1000) {
            for (unsigned long k = i; k < traced.GetSize(); ++k)
                delete traced[k];
            GKSURF_REPORT(status);
            return status;
        }
        if (rejectFar && deviation > 10.0 * tolerance) {
            delete uvCurve;
            continue;
        }
        if (deviation > fitDeviation)
            fitDeviation = deviation;
        uvCurves.Add(uvCurve);
        double const value = i < values.GetSize() ? values[i] : 0.0;
        if (value > surfaceDistance)
            surfaceDistance = value;
    }
    owner.Release();
    return 1000;
}

// ---- start solves kept over the drops onto one surface ------------------------------

namespace {

thread_local GkDropStartSolves* t_dropStartSolves = nullptr; // the innermost live scope

} // namespace

int gksurfgeom::KeptSolvesServe() { return !gksolve_AnyBudgetLive() && !GkLocalSolvePoint::Current(); }

int gksurfgeom::SameBits(const double* a, const double* b, size_t count)
{
    return std::memcmp(a, b, count * sizeof(double)) == 0;
}

int gksurfgeom::SameSolve(const GkExtent2d& domain, const GkVector3d& point, double tolerance,
                          const GkExtent2d& keptDomain, const GkVector3d& keptPoint, double keptTolerance)
{
    double const asked[8] = {domain.m_vMin.x, domain.m_vMin.y, domain.m_vMax.x, domain.m_vMax.y,
                             point.x,         point.y,         point.z,         tolerance};
    double const kept[8] = {keptDomain.m_vMin.x, keptDomain.m_vMin.y, keptDomain.m_vMax.x, keptDomain.m_vMax.y,
                            keptPoint.x,         keptPoint.y,         keptPoint.z,         keptTolerance};
    return SameBits(asked, kept, 8);
}

std::vector<GkSolution> gksurfgeom::KeepSolutions(const GkSolutionArray& solutions)
{
    const GkSolution* records = solutions.GetDataArray();
    return std::vector<GkSolution>(records, records + solutions.GetSize());
}

void gksurfgeom::GiveSolutions(const std::vector<GkSolution>& kept, GkSolutionArray& solutions)
{
    solutions.ReSet();
    for (const GkSolution& solution : kept)
        solutions.Add(solution);
}

GkDropStartSolves::GkDropStartSolves() : m_pOuter(t_dropStartSolves), m_pSurface(nullptr), m_pOwner(nullptr)
{
    t_dropStartSolves = this;
}

GkDropStartSolves::~GkDropStartSolves() { t_dropStartSolves = m_pOuter; }

GkDropStartSolves* GkDropStartSolves::Current() { return t_dropStartSolves; }

void GkDropStartSolves::Bind(const GkSurface* surface)
{
    m_pSurface = surface;
    m_pOwner = surface ? surface->GetOwner() : nullptr;
    m_aKept.clear();
}

int GkDropStartSolves::Find(const GkSurface* surface, const GkExtent2d& domain, const GkVector3d& point,
                            double tolerance, GkSolutionArray& solutions) const
{
    if (!m_pSurface || surface != m_pSurface || static_cast<const void*>(surface->GetOwner()) != m_pOwner)
        return 0;
    if (!gksurfgeom::KeptSolvesServe())
        return 0;
    for (const Kept& k : m_aKept)
        if (gksurfgeom::SameSolve(domain, point, tolerance, k.domain, k.point, k.tolerance)) {
            gksurfgeom::GiveSolutions(k.solutions, solutions);
            return 1;
        }
    return 0;
}

void GkDropStartSolves::Hold(const GkSurface* surface, const GkExtent2d& domain, const GkVector3d& point,
                             double tolerance, const GkSolutionArray& solutions)
{
    // A solve made under a budget or a scope is not kept: it is given again
    // only where neither is live.
    if (!m_pSurface || surface != m_pSurface || static_cast<const void*>(surface->GetOwner()) != m_pOwner)
        return;
    if (!gksurfgeom::KeptSolvesServe())
        return;
    m_aKept.push_back(Kept{domain, point, tolerance, gksurfgeom::KeepSolutions(solutions)});
}
