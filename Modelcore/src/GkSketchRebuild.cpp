// Rebuilding a sketch curve's kernel curve from its points and stored values:
// the dispatch over the curve types, the free-form splines, and the lines,
// circles and arcs.

#include "GkSketch.h"

#include "GkAttribute.h"
#include "GkAxis2Placement.h"
#include "GkBSplineCurve.h"
#include "GkCurve.h"
#include "GkObjDelete.h"
#include "GkSketchInternal.h"
#include "GkSolutionArray.h"
#include "gkgu_tsect.h"

#include <cmath>

namespace {

// The direction that fixes the plane where the points alone do not. Crossing it with a start
// direction gives the second circle axis: for (1,0,0) that is (0,1,0). A start direction along it
// gives zero, and the builders then produce no curve.
const GkVector3d s_up(0.0, 0.0, 1.0);

// The limit applies to the squared length, so vectors shorter than 1e-12 count as zero.
int my_IsZero(const GkVector3d& v)
{
    return v.LengthSquared() < 1e-24;
}

// The y component of the point data selects how an end meets its dependent curve: 1 along the
// tangent, 2 along the normal, as my_AlignEnds applies it. Other values mean no attachment.
int my_Attachment(const GkSketchPoint* point)
{
    const double mode = point->m_pointData.y;
    if (mode == 1.0)
        return 1;
    if (mode == 2.0)
        return 2;
    return 0;
}

// Removes positions that repeat their predecessor, with the weight at the
// same index when weights are given; walks again until nothing goes.
void my_RemoveCoincident(GkTA<GkVector3d>& positions, GkTA<double>* weights)
{
    for (int removed = 1; removed;) {
        removed = 0;
        for (unsigned long i = 1; i < positions.GetSize(); ++i)
            if (positions[i].DistanceBetweenSquared(positions[i - 1]) < 1e-24) {
                // The earlier point is kept, and the walk restarts because the indices have
                // shifted: A A A B becomes A A B, then A B. The weight goes in the same step, or
                // later weights would belong to the wrong points.
                positions.RemoveAt(i, 1);
                if (weights && i < weights->GetSize())
                    weights->RemoveAt(i, 1);
                removed = 1;
                break;
            }
    }
}

// Puts the sketch curve's id on the kernel curve. UpdateCurve calls it after a successful build,
// and for a fixed curve when the attribute is not there yet.
long my_Tag(const GkContext& context, GkCurve* curve, unsigned long id)
{
    GkTagAttribute* tag = new (context) GkTagAttribute(106, (long)id, 0, 0, 0, 0, 0, 0, 0, GK_ATTR_COPY_DELETE);
    if (!tag)
        return 1002;
    curve->AddAttribute(tag);
    return 1000;
}

// A rebuild can lead back to a curve whose own rebuild is still on the way: a
// tangent arc rebuilds the curves at its end point, and a piece with a point
// there rebuilds the curves at its points, the arc among them. Each would
// start the other again, without end. The scopes of the rebuilds running on
// this thread tell such a curve.
class my_RebuildScope;
thread_local const my_RebuildScope* t_rebuildScopes = nullptr; // the innermost live scope

// Scopes form a chain through objects on the stack, so they have to end in the reverse order of
// their start. As a local variable, one is also removed on an early return.
class my_RebuildScope {
public:
    // m_outer takes the former innermost scope in the initializer list, before the body replaces
    // it.
    explicit my_RebuildScope(const GkSketchCurve* curve) : m_curve(curve), m_outer(t_rebuildScopes)
    {
        t_rebuildScopes = this;
    }
    ~my_RebuildScope() { t_rebuildScopes = m_outer; }
    // A copy would reset the chain a second time in its destructor.
    my_RebuildScope(const my_RebuildScope&) = delete;
    my_RebuildScope& operator=(const my_RebuildScope&) = delete;

    // Walks from the innermost scope outwards, so a curve is found however many other rebuilds lie
    // between.
    static int Running(const GkSketchCurve* curve)
    {
        for (const my_RebuildScope* scope = t_rebuildScopes; scope; scope = scope->m_outer)
            if (scope->m_curve == curve)
                return 1;
        return 0;
    }

private:
    const GkSketchCurve* m_curve;
    const my_RebuildScope* m_outer;
};

} // namespace

// Reports and leaves the enclosing function or lambda. The argument is evaluated twice, so pass a
// variable or constant and not a call.
#define GKSK_FAIL(status)                                                                                     \
    do {                                                                                                      \
        GK_SKETCH_REPORT(status);                                                                             \
        return (status);                                                                                      \
    } while (0)

// Scales the vector in place and leaves the enclosing function on failure. A length that is still
// needed, such as a radius, has to be read before.
#define GKSK_UNIT(v)                                                                                          \
    do {                                                                                                      \
        const long unitStatus = (v).Unitize();                                                                \
        if (unitStatus != 1000)                                                                               \
            GKSK_FAIL(unitStatus);                                                                            \
    } while (0)

// Replaces the kernel curve by a newly built one. The old curve is detached first and deleted at
// the end whatever the outcome, so after a failure, or with too few points, the sketch curve has
// no geometry.
long GkSketchCurve::UpdateCurve(const GkContext& context)
{
    return gksk_Guarded(__LINE__, [&]() -> long {
        if (m_curveType == GK_SCT_FIXED) {
            // Fixed geometry is not rebuilt. It gets its id once, as the lookup keeps a second
            // attribute from being added.
            if (m_curve && !m_curve->FindAttribute(106))
                return my_Tag(context, m_curve, m_id);
            return 1000;
        }
        // Asked again from inside its own rebuild: the rebuild on the way
        // stands, and nothing of the curve is touched here.
        if (my_RebuildScope::Running(this))
            return 1000;
        // Has to live until the end of the rebuild, since builders move points and update the
        // curves there, which can lead back here.
        const my_RebuildScope running(this);
        GkTA<GkVector3d> positions(0, nullptr, 0);
        GkTA<GkSketchPoint*> points(0, nullptr, 0);
        // Both arrays describe the same points in the same order. Builders change positions
        // freely, as it is a working copy.
        GetPoints(positions);
        GetSketchPoints(points);
        GkCurve* old = m_curve;
        m_curve = nullptr;
        // The old curve outlives the build because the arc builders read its start direction to
        // keep a half circle on its side.
        GkObjDelete oldGuard(old);
        long status = my_Rebuild(context, positions, points, old);
        if (status == 1000 && m_curve)
            status = my_Tag(context, m_curve, m_id);
        return status;
    });
}

// Takes a built curve, which must not be null when the natural interval is asked for. Otherwise
// m_interval keeps its former value.
void GkSketchCurve::my_Store(GkCurve* curve, int naturalInterval)
{
    m_curve = curve;
    if (naturalInterval)
        m_interval = curve->GetNaturalInterval();
}

// Builders share one contract: they store a result through m_curve, and return 1000 without
// storing when the points do not yet describe a curve. UpdateCurve therefore tests both the status
// and m_curve.
long GkSketchCurve::my_Rebuild(const GkContext& context, GkTA<GkVector3d>& positions, GkTA<GkSketchPoint*>& points,
                               const GkCurve* old)
{
    switch (m_curveType) {
    case GK_SCT_CONTROL_POINTS:
        return my_ControlPoints(context, positions, points);
    case GK_SCT_CONTROL_POINTS_KNOTS:
        return my_Knots(context, positions, points);
    case GK_SCT_INTERPOLATED:
        return my_Interpolated(context, positions, points);
    case GK_SCT_APPROXIMATED:
    case GK_SCT_APPROXIMATED_2:
        return my_Approximated(context, positions);
    case GK_SCT_CARDINAL:
        return my_Cardinal(positions);
    case GK_SCT_LINE:
        return my_Line(context, positions, points);
    case GK_SCT_ARC:
        return my_ArcByCentre(context, positions, points, old);
    case GK_SCT_FILLET:
        return my_TangentArc(context, positions, points);
    case GK_SCT_CIRCLE:
        return my_Circle(context, positions);
    case GK_SCT_CIRCLE_3_POINTS:
        return my_ThreePointArc(context, positions);
    case GK_SCT_SPAN_ARC:
        return my_SpanArc(context, positions, points, old);
    case GK_SCT_MIRROR:
        return my_Mirror(context, positions, points);
    case GK_SCT_POINT:
        return my_PointCurve(context, positions, points);
    case GK_SCT_PIECE:
        return my_Piece(context, points);
    case GK_SCT_COMPOSITE:
        return my_Composite(context);
    case GK_SCT_INTERSECTIONS:
    case GK_SCT_INTERSECTION:
        return my_Intersections(points);
    case GK_SCT_BEZIER:
        return my_Bezier(context);
    case GK_SCT_BLEND:
        return my_Connector(context, positions);
    default:
        // Fixed arcs, corners and unknown types build nothing.
        return 1000;
    }
}

// ---- free-form splines ------------------------------------------------------------

void GkSketchCurve::my_AlignEnds(GkTA<GkVector3d>& positions, GkTA<GkSketchPoint*>& points)
{
    // Two points leave no inner point to align, and the arrays must match because one index serves
    // both.
    const unsigned long n = points.GetSize();
    if (n <= 2 || positions.GetSize() != n)
        return;
    // Puts point `next` on the line through the attachment of `end` to its
    // dependent curve, along that curve's tangent or normal.
    auto align = [&](unsigned long end, unsigned long next) {
        GkSketchPoint* s = points[end];
        const int mode = my_Attachment(s);
        GkSketchCurve* dependent = s->GetDependentCurve(this, 1);
        if (!dependent || !dependent->m_curve)
            return;
        const GkCurve* c = dependent->m_curve;
        const GkExtent1d natural = c->GetNaturalInterval();
        // The tolerance grows with the curve; the added 1 keeps it above zero for very short ones.
        // A length of 99 gives 0.0001.
        const double t0 = 1e-6 * (c->ApproximateLength(natural, 5) + 1.0);
        int found = 0;
        double u = 0.0, distance = 0.0;
        if (c->DropPoint(natural, positions[end], nullptr, t0, nullptr, found, u, distance) != 1000 || !found)
            return;
        GkVector3d v[3];
        if (c->Evaluate(u, 2, 1, v) != 1000)
            return;
        GkVector3d line = v[1];
        // The double cross product is the part of the second derivative square to the tangent:
        // (1,0,0) and (0,2,0) give (0,2,0). A straight curve has no such part, so the tangent is
        // crossed with s_up instead.
        if (mode == 2)
            line = my_IsZero(v[2]) ? v[1] * s_up : (v[1] * v[2]) * v[1];
        double along = 0.0;
        if (gkgu_LineClosestPoint(v[0], line, positions[next], along) != 1000)
            return;
        const GkVector3d r = v[0] + along * line;
        // Tiny corrections are ignored, so an update of a settled curve moves nothing and sends no
        // notices. The point and the working copy change together, because the spline is built
        // from the copy.
        if (r.DistanceBetween(positions[next]) > t0 / 1000.0) {
            points[next]->SetPoint(r, 0);
            positions[next] = r;
        }
    };
    if (my_Attachment(points[0]))
        align(0, 1);
    if (my_Attachment(points[n - 1])) {
        // With the same point at both ends, the last inner point goes onto the line through the
        // seam and the first inner point, so both sides share one direction there. Three points
        // are excluded, since the two inner indices would be the same.
        if (points[0] == points[n - 1] && n > 3) {
            const double t = 1e-6;
            const GkVector3d d = positions[1] - positions[0];
            if (d.LengthSquared() > 1e-24) {
                double s = 0.0;
                if (gkgu_LineClosestPoint(positions[0], d, positions[n - 2], s) == 1000) {
                    const GkVector3d r = positions[0] + s * d;
                    if (r.DistanceBetween(positions[n - 2]) > t / 1000.0) {
                        points[n - 2]->SetPoint(r, 0);
                        positions[n - 2] = r;
                    }
                }
            }
        } else {
            align(n - 1, n - 2);
        }
    }
}

long GkSketchCurve::my_ControlPoints(const GkContext& context, GkTA<GkVector3d>& positions,
                                     GkTA<GkSketchPoint*>& points)
{
    // Alignment comes first, because it needs one position per sketch point and the removal of
    // repeats breaks that match.
    my_AlignEnds(positions, points);
    unsigned long degree = (unsigned long)m_longData[0];
    my_RemoveCoincident(positions, nullptr);
    const unsigned long n = positions.GetSize();
    if (n < 2)
        return 1000;
    // A spline needs at least one point more than its degree: three points lower a stored degree
    // of 5 to 2.
    if (degree > n - 1)
        degree = n - 1;
    // Closed means the same sketch point at both ends; two points at one place do not count.
    const int closed = points.GetSize() && points[0] == points[points.GetSize() - 1];
    GkBSplineCurve* curve = nullptr;
    const long status = GkBSplineCurve::CreateControlPointCurve(context, 3, degree, positions, nullptr, closed, curve);
    if (status != 1000) {
        delete curve;
        GKSK_FAIL(status);
    }
    if (curve)
        my_Store(curve, 1);
    return 1000;
}

// The stored integers are the degree, the rational flag, the knot count k and then k
// multiplicities; the stored doubles are k knots followed by one weight per point. Four points of
// degree 3 without weights can be stored as 3, 0, 2, 4, 4 with the knots 0 and 1.
long GkSketchCurve::my_Knots(const GkContext& context, GkTA<GkVector3d>& positions, GkTA<GkSketchPoint*>& points)
{
    my_AlignEnds(positions, points);
    const unsigned long n = positions.GetSize();
    if (n < 2)
        return 1000;
    // Stored canonical data that cannot describe a curve (no knots, or fewer
    // values than its counts promise) is refused before anything is read
    // beyond the stored values.
    const long k = m_longData.GetSize() > 2 ? m_longData[2] : 0;
    const int rational = m_longData.GetSize() > 1 && m_longData[1] != 0;
    // The order of the tests matters. A positive k proves more than two stored integers, so the
    // unsigned subtraction of 3 cannot wrap, and the test of k against the doubles does the same
    // for the weights.
    if (k <= 0 || (unsigned long)k > m_longData.GetSize() - 3 || (unsigned long)k > m_doubleData.GetSize() ||
        (rational && m_doubleData.GetSize() - (unsigned long)k < n)) {
        GK_SKETCH_REPORT(1001);
        return 1000;
    }
    unsigned long degree = m_longData[0] < 0 ? 0 : (unsigned long)m_longData[0];
    if (degree > n - 1)
        degree = n - 1;
    GkTA<unsigned long> multiplicities(0, nullptr, 0);
    GkTA<double> knots(0, nullptr, 0);
    for (long i = 0; i < k; ++i) {
        multiplicities.Add((unsigned long)m_longData[3 + (unsigned long)i]);
        knots.Add(m_doubleData[(unsigned long)i]);
    }
    GkTA<double> weights(0, nullptr, 0);
    if (rational)
        for (unsigned long i = 0; i < n; ++i)
            weights.Add(m_doubleData[(unsigned long)k + i]);
    // The weights are read first, with one for each original point, and then shrink along with the
    // positions.
    my_RemoveCoincident(positions, rational ? &weights : nullptr);
    if (positions.GetSize() <= 1)
        return 1000;
    if (degree > positions.GetSize() - 1)
        degree = positions.GetSize() - 1;
    // The end multiplicities are tied to the degree actually used, so that the curve still starts
    // and ends at its end points. When the degree drops from 3 to 2, they go from 4 to 3.
    multiplicities[0] = degree + 1;
    multiplicities[multiplicities.GetSize() - 1] = degree + 1;
    GkBSplineCurve* curve = nullptr;
    const long status = GkBSplineCurve::CreateCanonical(context, 3, degree, positions, GK_BSPLINE_FORM_UNSPECIFIED,
                                                        multiplicities, knots, GK_KNOT_TYPE_GENERAL,
                                                        rational ? &weights : nullptr, nullptr, curve);
    // Data the kernel refuses is reported but does not fail the update; the sketch curve is left
    // without geometry.
    if (status != 1000 || !curve) {
        delete curve;
        GK_SKETCH_REPORT(1001);
        return 1000;
    }
    my_Store(curve, 1);
    return 1000;
}

// Works in two passes: a first spline is interpolated through the points, then its positions,
// tangents and parameters at those points define the curve that is stored.
long GkSketchCurve::my_Interpolated(const GkContext& context, GkTA<GkVector3d>& positions,
                                    GkTA<GkSketchPoint*>& points)
{
    const unsigned long n = positions.GetSize();
    if (n < 2)
        return 1000;
    unsigned long degree = (unsigned long)m_longData[0];
    if (degree > n - 1)
        degree = n - 1;
    const long code = m_longData[1];
    // Checked before the cast, so the kernel is not handed a value outside the range.
    if (code < GK_INTERP_CHORD_LENGTH || code > GK_INTERP_UNIFORM)
        GKSK_FAIL(1001);
    const GkInterpolationType type = (GkInterpolationType)code;
    const int closed = points.GetSize() && points[0] == points[points.GetSize() - 1];
    if (n == 2 && positions[0].DistanceBetween(positions[1]) < 1e-12)
        return 1000;
    GkBSplineCurve* first = nullptr;
    long status =
        GkBSplineCurve::InterpolatePoints(context, positions, nullptr, degree, nullptr, nullptr, closed, type, first);
    // The first spline is a helper, and the guard removes it on each way out.
    GkObjDelete firstGuard(first);
    if (status != 1000)
        GKSK_FAIL(status);
    if (!first)
        return 1000;
    const GkExtent1d natural = first->GetNaturalInterval();
    GkTA<GkVector3d> through(0, nullptr, 0), tangents(0, nullptr, 0);
    GkTA<double> parameters(0, nullptr, 0);
    // Adds to the three arrays together, since the final interpolation matches them by index. A
    // failed evaluation adds nothing.
    auto take = [&](double u) -> long {
        GkVector3d v[2];
        const long s = first->Evaluate(u, 1, 1, v);
        if (s != 1000)
            return s;
        through.Add(v[0]);
        tangents.Add(v[1]);
        parameters.Add(u);
        return 1000;
    };
    // Start, inner points and end are taken in this order to keep the parameters in the order of
    // the points. The ends use the interval's limits and need no search.
    if ((status = take(natural.GetMin())) != 1000)
        GKSK_FAIL(status);
    const double t = 1e-6 * (first->ApproximateLength(natural, 5) + 1.0);
    for (unsigned long i = 1; i + 1 < n; ++i) {
        int found = 0;
        double u = 0.0, distance = 0.0;
        status = first->DropPoint(natural, positions[i], nullptr, t, nullptr, found, u, distance);
        if (status != 1000)
            GKSK_FAIL(status);
        // An inner point that the first spline misses by more than the tolerance is left out, and
        // the stored curve is built from the others.
        if (found && (status = take(u)) != 1000)
            GKSK_FAIL(status);
    }
    if ((status = take(natural.GetMax())) != 1000)
        GKSK_FAIL(status);
    GkBSplineCurve* curve = nullptr;
    status = GkCurve::CreateByInterpolateWithKnots(context, 3, through, tangents, parameters, curve);
    if (status != 1000) {
        delete curve;
        GKSK_FAIL(status);
    }
    if (curve)
        my_Store(curve, 1);
    return 1000;
}

long GkSketchCurve::my_Approximated(const GkContext& context, GkTA<GkVector3d>& positions)
{
    unsigned long n = positions.GetSize();
    if (n < 2)
        return 1000;
    const GkVector3d& last = positions[n - 1];
    // A last point that repeats its predecessor is dropped, with a limit that grows with the
    // coordinates. The reference last must not be used after this, as its element is gone.
    if (last.DistanceBetween(positions[n - 2]) < 1e-10 * (last.GetMaxDimension() + 1.0))
        positions.RemoveLast();
    n = positions.GetSize();
    if (n <= 2)
        return 1000;
    unsigned long degree = (unsigned long)m_longData[0];
    // The code is passed on; one outside the kernel's codes cannot be.
    const long code = m_longData[1];
    if (code < GK_PARAM_CHORD_LENGTH || code > GK_PARAM_UNIFORM)
        GKSK_FAIL(1001);
    const GkCurveParameterizationType parameterization = (GkCurveParameterizationType)code;
    const double ratio = m_doubleData[0];
    // Adding 0.5 makes the later cast round to nearest: 20 points at ratio 4 give 5.5 and so 5.
    double m = 0.5 + (double)n / ratio;
    // Written as a negation so that it catches not-a-number as well as negative values. Together
    // with the upper limit, which takes in the infinity from a ratio of 0, it keeps the cast
    // within range.
    if (!(m >= 0.0))
        m = 0.0;
    if (m > 4294967295.0)
        m = 4294967295.0;
    unsigned long count = (unsigned long)m;
    if (degree > n - 1)
        degree = n - 1;
    // The count may not fall below degree + 1: degree 3 raises a count of 2 to 4.
    if (count < degree + 1)
        count = degree + 1;
    GkTA<GkVector3d> tangents(0, nullptr, 0);
    GkBSplineCurve* curve = nullptr;
    const long status = GkBSplineCurve::CreateApproximatingCurve(context, count, parameterization, 3, degree,
                                                                 positions, tangents, nullptr, curve);
    if (status != 1000) {
        delete curve;
        GKSK_FAIL(status);
    }
    if (curve)
        my_Store(curve, 1);
    return 1000;
}

long GkSketchCurve::my_Cardinal(GkTA<GkVector3d>& positions)
{
    const unsigned long n = positions.GetSize();
    if (n <= 2)
        return 1000;
    // Here closed is judged by distance, unlike the control point and interpolated curves, which
    // compare the sketch points themselves.
    const int closed = positions[0].DistanceBetween(positions[n - 1]) < 1e-6;
    GkTA<double> tensions(0, nullptr, 0);
    for (unsigned long i = 0; i < n; ++i)
        tensions.Add(0.0);
    // This builder gets no context from its caller and uses the curve's own, which is tested
    // before it is dereferenced.
    if (!GetContext())
        GKSK_FAIL(1006);
    GkBSplineCurve* curve = nullptr;
    const long status = GkBSplineCurve::CreateCardinalSpline(*GetContext(), positions, tensions, closed, curve);
    if (status != 1000) {
        delete curve;
        GKSK_FAIL(status);
    }
    if (curve)
        my_Store(curve, 1);
    return 1000;
}

// ---- lines, circles and arcs --------------------------------------------------------

long GkSketchCurve::my_Line(const GkContext& context, GkTA<GkVector3d>& positions, GkTA<GkSketchPoint*>& points)
{
    if (positions.GetSize() < 2)
        return 1000;
    const GkVector3d p0 = positions[0], p1 = positions[1];
    // The limit grows with the coordinates of the first point, and the added 1 keeps it above zero
    // at the origin.
    const double t = 1e-6 * (p0.GetMaxDimension() + 1.0);
    if (p0.DistanceBetween(p1) < t)
        return 1000;
    GkSketchPoint* s0 = points[0];
    GkSketchPoint* s1 = points[1];
    const int m0 = my_Attachment(s0), m1 = my_Attachment(s1);
    // Gives null for an end without a dependent curve, or with one that has no geometry at the
    // moment, such as one in the middle of its own rebuild. That end then stays where it is.
    auto kernel = [&](GkSketchPoint* s) -> const GkCurve* {
        GkSketchCurve* d = s->GetDependentCurve(this, 0);
        return d ? d->m_curve : nullptr;
    };
    // Moves s to c at u and keeps u in its point data, unless it is already there.
    auto settle = [&](GkSketchPoint* s, const GkCurve* c, double u) {
        GkVector3d q;
        if (c->EvaluatePoint(u, q) != 1000)
            return;
        if (q.DistanceBetween(s->m_position) > t / 1000.0) {
            s->SetPoint(q, 0);
            // Only x is replaced, because y carries the attachment mode that my_Attachment reads.
            GkVector3d data = s->GetPointData();
            data.x = u;
            s->SetPointData(data);
        }
    };
    // Two ends with the same mode depend on each other and are solved together. With two different
    // modes the next branch runs and settles the start alone, treating the other end as a given
    // point.
    if (m0 && m0 == m1) {
        const GkCurve* c0 = kernel(s0);
        const GkCurve* c1 = kernel(s1);
        if (c0 && c1) {
            const GkExtent1d i0 = c0->GetNaturalInterval(), i1 = c1->GetNaturalInterval();
            int f0 = 0, f1 = 0;
            double u0 = 0.0, u1 = 0.0, d = 0.0;
            // The solver works from starting parameters, so both ends are first dropped onto their
            // curves. If one is not within tolerance, neither end moves.
            if (c0->DropPoint(i0, p0, nullptr, t, nullptr, f0, u0, d) == 1000 && f0 &&
                c1->DropPoint(i1, p1, nullptr, t, nullptr, f1, u1, d) == 1000 && f1) {
                int found = 0;
                GkSolution solution;
                if (c0->LocalCurveSolve(i0, *c1, i1, m0 == 1 ? 18 : 13, t, nullptr, &s_up, u0, u1, found,
                                        solution) == 1000 &&
                    found) {
                    settle(s0, c0, solution.m_sStart[0]);
                    settle(s1, c1, solution.m_sStart[1]);
                }
            }
        }
    } else if (m0 || m1) {
        GkSketchPoint* s = m0 ? s0 : s1;
        const GkVector3d here = m0 ? p0 : p1;
        const GkVector3d other = m0 ? p1 : p0;
        const int mode = m0 ? m0 : m1;
        const GkCurve* c = kernel(s);
        if (c) {
            const GkExtent1d natural = c->GetNaturalInterval();
            int found = 0;
            double u = 0.0, d = 0.0;
            // The drop supplies the starting parameter for the local search. The other end and
            // s_up go along as the vectors the condition refers to.
            if (c->DropPoint(natural, here, nullptr, t, nullptr, found, u, d) == 1000 && found) {
                const GkVector3d vectors[2] = {other, s_up};
                GkSolution solution;
                found = 0;
                if (c->LocalPropertyAnalysis(natural, (GkCurvePropertyType)(mode == 1 ? 6 : 20), u, nullptr,
                                             vectors, found, solution) == 1000 &&
                    found)
                    settle(s, c, solution.m_sStart[0]);
            }
        }
    }
    // Read again from the sketch points, since settling may have moved them and the working copy
    // does not follow. The distance is tested again for the same reason.
    const GkVector3d a = s0->m_position, b = s1->m_position;
    if (a.DistanceBetween(b) < t)
        return 1000;
    GkBSplineCurve* curve = nullptr;
    const long status = GkBSplineCurve::CreateLineSegment(context, 3, a, b, curve, 1);
    if (status != 1000) {
        delete curve;
        GKSK_FAIL(status);
    }
    if (curve)
        my_Store(curve, 1);
    return 1000;
}

namespace {

// Builds an arc that starts at origin + radius * x and turns towards y through sweep degrees. x
// and y have to be unit vectors at right angles. When the kernel fails, out comes back null, so
// callers have nothing to free.
long my_CircleSegment(const GkContext& context, const GkVector3d& origin, const GkVector3d& x, const GkVector3d& y,
               double radius, double sweep, GkBSplineCurve*& out)
{
    GkAxis2Placement placement;
    long status = placement.SetCanonical(origin, x, y);
    if (status != 1000)
        return status;
    out = nullptr;
    status = GkBSplineCurve::CreateCircleSegment(context, 3, placement, radius, 0.0, sweep,
                                                 GK_NURB_CIRCLE_QUADRATIC, out);
    if (status != 1000) {
        delete out;
        out = nullptr;
    }
    return status;
}

// The side of a half circle: Y is turned over when the previous geometry left
// its start the other way.
void my_KeepSide(const GkCurve* old, GkVector3d& y)
{
    if (!old)
        return;
    // A circle segment leaves its start along y, so the old start derivative can be compared with
    // y directly: y = (0,1,0) and an old derivative of (0,-3,0) give -3, and y turns to (0,-1,0).
    // Without this an arc could jump to the other side on an update.
    GkVector3d v[2];
    if (old->Evaluate(old->GetNaturalInterval().GetMin(), 1, 1, v) == 1000 && v[1].Dot(y) < 0.0)
        y = -y;
}

} // namespace

// Point 0 lies on the arc and sets the radius, point 1 is the centre, and point 2 marks the end.
// With just two points a full circle is built.
long GkSketchCurve::my_ArcByCentre(const GkContext& context, GkTA<GkVector3d>& positions,
                                   GkTA<GkSketchPoint*>& points, const GkCurve* old)
{
    const unsigned long n = positions.GetSize();
    GkBSplineCurve* curve = nullptr;
    if (n == 2) {
        GkVector3d x = positions[0] - positions[1];
        // Taken before the vector is scaled to length 1.
        const double r = x.Length();
        if (my_IsZero(x))
            return 1000;
        GKSK_UNIT(x);
        GkVector3d y = s_up * x;
        if (my_IsZero(y))
            return 1000;
        GKSK_UNIT(y);
        const long status = my_CircleSegment(context, positions[1], x, y, r, 360.0, curve);
        if (status != 1000)
            GKSK_FAIL(status);
        my_Store(curve, 1);
        return 1000;
    }
    if (n < 2)
        return 1000;
    const GkVector3d p0 = positions[0], p1 = positions[1], p2 = positions[2];
    double d = 0.0, s = 0.0;
    long status = gkgu_SegmentPointDistance(p0, p2, p1, d, s);
    if (status != 1000)
        GKSK_FAIL(status);
    const double t = 1e-6 * (p0.GetMaxDimension() + 1.0);
    // With the centre on the straight line between start and end, the three points fix no plane,
    // and the arc is a half circle in the plane given by s_up. The limits on s exclude a centre
    // that falls on an end.
    if (t > d && 1e-12 < s && s < 0.999999999999) {
        GkVector3d x = p0 - p1;
        const double r = x.Length();
        if (my_IsZero(x))
            return 1000;
        GKSK_UNIT(x);
        GkVector3d y = s_up * x;
        if (my_IsZero(y))
            return 1000;
        GKSK_UNIT(y);
        my_KeepSide(old, y);
        if (my_CircleSegment(context, p1, x, y, r, 180.0, curve) != 1000 || !curve)
            return 1000;
    } else {
        status = GkBSplineCurve::CreateArcFromPoints(context, 3, p1, p0, p2, GK_NURB_CIRCLE_QUADRATIC, curve);
        if (status != 1000 || !curve) {
            delete curve;
            return 1000;
        }
    }
    // The curve is stored before point 2 moves, so a callback triggered by the move already finds
    // the new geometry.
    my_Store(curve, 1);
    GkVector3d start, end;
    // The end point is pulled onto the arc. With the centre at the origin, a start at (2,0,0) and
    // an end at (-5,0,0), the radius is 2 and the end moves to (-2,0,0).
    if (curve->GetEnds(start, end, nullptr, nullptr) == 1000)
        points[2]->SetPoint(end, 0);
    return 1000;
}

// Builds an arc that leaves the first point along the line from the point before it, and arrives
// along the line to the point after it. The end generally has to slide along that second line to
// make both tangents fit, so the end point is moved and its other curves are updated.
long GkSketchCurve::my_TangentArc(const GkContext& context, GkTA<GkVector3d>& positions,
                                  GkTA<GkSketchPoint*>& points)
{
    if (positions.GetSize() != 2)
        return 1000;
    const GkVector3d a = positions[0], b = positions[1];
    GkSketchPoint* before = GetPreviousSKPoint(1);
    if (!before) {
        GK_SKETCH_REPORT(1001);
        return 1000;
    }
    GkSketchPoint* after = GetNextSKPoint(1);
    // Looked up before the geometry is built: when the following point is the construction point,
    // the general case further down leaves the end point in place.
    const int moveAllowed = !m_executive || after != m_executive->m_constructionPoint;
    GkVector3d t = a - before->m_position;
    const int synthetic = after == nullptr;
    // Without a following point one is made up from the part of b - a square to t, so that the arc
    // ends at right angles to its start. For t = (1,0,0) and b - a = (2,3,0) that part is (0,3,0).
    const GkVector3d nPoint = after ? after->m_position : b + (t * (b - a)) * t;
    GkVector3d u = b - nPoint;
    GkBSplineCurve* curve = nullptr;
    // A missing direction on either side leaves no arc to build, and a straight segment takes its
    // place. This includes an end straight ahead without a following point, where the made-up
    // direction is zero.
    if (my_IsZero(t) || my_IsZero(u)) {
        const double e = 1e-6 * (b.GetMaxDimension() + 1.0);
        if (a.DistanceBetween(b) < e)
            return 1000;
        const long status = GkBSplineCurve::CreateLineSegment(context, 3, a, b, curve, 1);
        if (status != 1000) {
            delete curve;
            GKSK_FAIL(status);
        }
        if (curve)
            my_Store(curve, 1);
        return 1000;
    }
    GKSK_UNIT(t);
    GKSK_UNIT(u);
    const GkContext* own = GetContext() ? GetContext() : &context;
    // Parallel lines do not meet, so the arc is a half circle between them. For a = (0,0,0), t =
    // (1,0,0) and b = (3,4,0) the end becomes (0,4,0), the centre (0,2,0) and the radius 2.
    if ((t * u).Length() < 1e-6) {
        double s = 0.0;
        long status = gkgu_LineClosestPoint(b, t, a, s);
        if (status != 1000)
            GKSK_FAIL(status);
        const GkVector3d f = b + s * t;
        const GkVector3d m = (a + f) / 2.0;
        GkVector3d x = a - m;
        const double r = x.Length();
        if (my_IsZero(x))
            return 1000;
        GKSK_UNIT(x);
        GkVector3d y = s_up * x;
        if (my_IsZero(y))
            return 1000;
        GKSK_UNIT(y);
        // Turned if necessary, so that the arc leaves its start along t and not against it.
        if (y.Dot(t) < 0.0)
            y = -y;
        if (my_CircleSegment(context, m, x, y, r, 180.0, curve) != 1000 || !curve)
            return 1000;
        my_Store(curve, 1);
        if (!synthetic) {
            points[1]->SetPoint(f, 0);
            // This curve is passed as the exception, since its geometry is already stored; the
            // others at the point follow the moved end.
            points[1]->UpdateCurves(*own, this);
        }
        return 1000;
    }
    double s1 = 0.0, s2 = 0.0;
    long status = gkgu_LineLineClosestPoint(a, t, b, u, s1, s2);
    if (status != 1000)
        GKSK_FAIL(status);
    // Both tangent lengths from the corner k must be equal, so the end w lies as far from k as a
    // does. For a = (0,0,0), t = (1,0,0), b = (3,1,0) and a following point at (3,5,0), k is
    // (3,0,0), s1 is 3 and w is (3,3,0).
    const GkVector3d k = a + s1 * t;
    const GkVector3d w = k - s1 * u;
    const GkVector3d nA = s_up * t, nW = s_up * u;
    double s = 0.0, sw = 0.0;
    // The centre is where the normals at a and w meet: (0,3,0) in the example, with radius 3.
    status = gkgu_LineLineClosestPoint(a, nA, w, nW, s, sw);
    if (status != 1000)
        GKSK_FAIL(status);
    const GkVector3d m = a + s * nA;
    const GkVector3d ra = a - m, rw = w - m;
    // This order of the factors makes a turn about the axis start along t. In the example the axis
    // points along z and the sweep is 90 degrees.
    GkVector3d axis = (-t) * ra;
    if (my_IsZero(axis))
        return 1000;
    GKSK_UNIT(axis);
    double sweep = 0.0;
    status = axis.CCWAngleBetween(ra, rw, sweep);
    if (status != 1000)
        GKSK_FAIL(status);
    sweep = sweep * 180.0 / 3.141592653589793;
    // Brings the sweep into the range from 0, so -90 becomes 270 and the arc goes the long way
    // round in the direction of t.
    if (sweep < 0.0)
        sweep += 360.0;
    GkVector3d x = ra;
    const double r = x.Length();
    if (my_IsZero(x))
        return 1000;
    GKSK_UNIT(x);
    GkVector3d y = axis * x;
    GKSK_UNIT(y);
    status = my_CircleSegment(context, m, x, y, r, sweep, curve);
    if (status != 1000)
        GKSK_FAIL(status);
    my_Store(curve, 1);
    // Comes after the store, because the curves updated here may read this one, and its running
    // rebuild turns their request away.
    if (!synthetic && moveAllowed) {
        points[1]->SetPoint(w, 0);
        points[1]->UpdateCurves(*own, this);
    }
    return 1000;
}

// Position 0 is the centre and position 1 a point on the circle, the reverse of the two-point case
// in my_ArcByCentre. The circle starts and ends at position 1, and further points are ignored.
long GkSketchCurve::my_Circle(const GkContext& context, GkTA<GkVector3d>& positions)
{
    if (positions.GetSize() < 2)
        return 1000;
    GkVector3d x = positions[1] - positions[0];
    const double r = x.Length();
    if (my_IsZero(x))
        return 1000;
    GKSK_UNIT(x);
    GkVector3d y = s_up * x;
    if (my_IsZero(y))
        return 1000;
    GKSK_UNIT(y);
    GkBSplineCurve* curve = nullptr;
    const long status = my_CircleSegment(context, positions[0], x, y, r, 360.0, curve);
    if (status != 1000)
        GKSK_FAIL(status);
    my_Store(curve, 1);
    return 1000;
}

long GkSketchCurve::my_ThreePointArc(const GkContext& context, GkTA<GkVector3d>& positions)
{
    const unsigned long n = positions.GetSize();
    GkBSplineCurve* curve = nullptr;
    // Two points do not fix a circle, so a straight segment stands in until the third is there.
    if (n == 2) {
        if (positions[0].DistanceBetweenSquared(positions[1]) < 1e-24)
            return 1000;
        const long status = GkBSplineCurve::CreateLineSegment(context, 3, positions[0], positions[1], curve, 1);
        if (status != 1000) {
            delete curve;
            GKSK_FAIL(status);
        }
        if (curve)
            my_Store(curve, 1);
        return 1000;
    }
    if (n != 3)
        return 1000;
    const GkVector3d p0 = positions[0], p1 = positions[1], p2 = positions[2];
    if (p0.DistanceBetweenSquared(p1) < 1e-24 || p1.DistanceBetweenSquared(p2) < 1e-24 ||
        p0.DistanceBetweenSquared(p2) < 1e-24)
        return 1000;
    GkVector3d m;
    long status = gkgu_CircleCenterFrom3Points3D(p0, p1, p2, m);
    if (status != 1000)
        GKSK_FAIL(status);
    GkVector3d x = p0 - m;
    const double r = x.Length();
    GKSK_UNIT(x);
    // The part of p1 - m square to x, so the arc sets off towards the middle point. With x =
    // (1,0,0) and p1 - m = (0,1,0), y is (0,1,0).
    GkVector3d y = (x * (p1 - m)) * x;
    if (my_IsZero(y))
        GKSK_FAIL(1001);
    GKSK_UNIT(y);
    GkAxis2Placement placement;
    if ((status = placement.SetCanonical(m, x, y)) != 1000)
        GKSK_FAIL(status);
    double sweep = 0.0;
    status = placement.GetZAxis().CCWAngleBetween(x, p2 - m, sweep);
    if (status != 1000)
        GKSK_FAIL(status);
    sweep = sweep * 180.0 / 3.141592653589793;
    if (sweep < 0.0)
        sweep += 360.0;
    if ((status = my_CircleSegment(context, m, x, y, r, sweep, curve)) != 1000)
        GKSK_FAIL(status);
    // Owns the arc while the check below can still return early.
    GkObjDelete guard(curve);
    int found = 0;
    double u = 0.0, distance = 0.0;
    status = curve->DropPoint(curve->GetNaturalInterval(), p1, nullptr, 1e-6 * r, nullptr, found, u, distance);
    if (status != 1000)
        GKSK_FAIL(status);
    // The middle point is not on the arc when the end comes before it. With p0 at 0 degrees, p1 at
    // 100 and p2 at 30, the first sweep of 30 misses p1; turning y over and sweeping 330 passes
    // through it.
    if (!found) {
        delete curve;
        curve = nullptr;
        // The guard still holds the deleted arc and would delete it again if it were not cleared.
        guard.Clear();
        y = -y;
        if ((status = my_CircleSegment(context, m, x, y, r, 360.0 - sweep, curve)) != 1000)
            GKSK_FAIL(status);
    }
    guard.Clear();
    my_Store(curve, 1);
    return 1000;
}

// Points 0 and 1 are the ends of the arc, and point 2 is a centre that gets adjusted to them. With
// just two points they are the ends of a diameter, and a full circle is built.
long GkSketchCurve::my_SpanArc(const GkContext& context, GkTA<GkVector3d>& positions, GkTA<GkSketchPoint*>& points,
                               const GkCurve* old)
{
    const unsigned long n = positions.GetSize();
    GkBSplineCurve* curve = nullptr;
    if (n == 2) {
        GkVector3d d = positions[0] - positions[1];
        const double r = d.Length() / 2.0;
        if (my_IsZero(d))
            return 1000;
        GKSK_UNIT(d);
        GkVector3d y = s_up * d;
        if (my_IsZero(y))
            return 1000;
        GKSK_UNIT(y);
        const long status = my_CircleSegment(context, (positions[0] + positions[1]) / 2.0, d, y, r, 360.0, curve);
        if (status != 1000)
            GKSK_FAIL(status);
        my_Store(curve, 1);
        return 1000;
    }
    if (n < 2)
        return 1000;
    const GkVector3d p0 = positions[0], p1 = positions[1], p2 = positions[2];
    double dist = 0.0, s = 0.0;
    long status = gkgu_SegmentPointDistance(p0, p1, p2, dist, s);
    if (status != 1000)
        GKSK_FAIL(status);
    const double t = 1e-6 * (p0.GetMaxDimension() + 1.0);
    GkVector3d centre;
    // A centre on the chord itself leaves the plane open, so a half circle is built about the
    // chord's middle, on the side the old curve had.
    if (t > dist && 1e-12 < s && s < 0.999999999999) {
        GkVector3d d = p0 - p1;
        const double r = d.Length() / 2.0;
        if (my_IsZero(d))
            return 1000;
        GKSK_UNIT(d);
        GkVector3d y = s_up * d;
        if (my_IsZero(y))
            return 1000;
        GKSK_UNIT(y);
        my_KeepSide(old, y);
        if (my_CircleSegment(context, (p0 + p1) / 2.0, d, y, r, 180.0, curve) != 1000 || !curve)
            return 1000;
        GkVector3d start, end;
        centre = (p0 + p1) / 2.0;
        if (curve->GetEnds(start, end, nullptr, nullptr) == 1000)
            centre = (start + end) / 2.0;
    } else {
        const GkVector3d q = (p0 + p1) / 2.0;
        // The direction from the chord's middle towards the centre, square to the chord and in the
        // plane of the three points. It is zero for a centre on the chord's extension, and then no
        // curve is built.
        GkVector3d w = ((p1 - p0) * (p2 - p0)) * (p1 - p0);
        if (my_IsZero(w))
            return 1000;
        GKSK_UNIT(w);
        double along = 0.0;
        if ((status = gkgu_LineClosestPoint(q, w, p2, along)) != 1000)
            GKSK_FAIL(status);
        // The centre must be equally far from both ends, so it is projected onto that line. Ends
        // (0,0,0) and (4,0,0) with a centre at (3,2,0) give (2,2,0).
        centre = q + along * w;
        status = GkBSplineCurve::CreateArcFromPoints(context, 3, centre, p0, p1, GK_NURB_CIRCLE_QUADRATIC, curve);
        if (status != 1000 || !curve) {
            delete curve;
            return 1000;
        }
    }
    my_Store(curve, 1);
    // Writes the adjusted centre back, so the sketch point agrees with the arc. The next update
    // then starts from this place and leaves it there.
    points[2]->SetPoint(centre, 0);
    return 1000;
}
