// A UV loop against the parameter domain of its surface: curves that stray
// outside are refined and pulled back in, and the loop's boxes and shape are
// reported.

#include "QxKalyxTrimInternal.h"

#include "GkBSplineCurve.h"
#include "GkContext.h"
#include "GkExtent3d.h"
#include "GkSurface.h"

#include <cmath>

namespace {

// Holds the complete defining data of a curve, so that a caller can read it, change the control
// points and write everything back consistently. Write passes on what the last Read stored, so a
// Read has to come first.
struct Canonical {
    explicit Canonical(GkContext const& context)
        : points(context), multiplicities(context), knots(context), weights(context)
    {
    }
    long Read(GkBSplineCurve const* curve)
    {
        return curve->GetCanonical(dimension, degree, points, form, multiplicities, knots, knotType, weights);
    }
    long Write(GkBSplineCurve* curve) const
    {
        // An empty weight array means a curve without weights, which is passed as null rather than
        // as an array of length zero.
        return curve->SetCanonical(dimension, degree, points, form, multiplicities, knots, knotType,
                                   weights.GetSize() ? &weights : nullptr, nullptr);
    }
    unsigned long dimension = 0, degree = 0;
    GkTA<GkVector3d> points;
    GkBSplineCurveForm form{};
    GkTA<unsigned long> multiplicities;
    GkTA<double> knots;
    GkKnotType knotType{};
    GkTA<double> weights;
};

// Distance in UV from p to the region, 0 inside or on its edge; z is ignored. For a unit square,
// (1.3, 0.5) gives 0.3 and (1.3, 1.4), nearest to the corner, gives 0.5.
double my_Excursion(GkExtent2d const& region, GkVector3d const& p)
{
    GkVector2d const uv(p.x, p.y);
    return (region.ClampPoint2d(uv) - uv).Length();
}

long my_Samples(GkBSplineCurve const* curve, GkTA<GkVector3d>& samples)
{
    return curve->Tessellate(curve->GetNaturalInterval(), 0.0, 10.0, 0, nullptr, &samples);
}

// Clamps each control point on its own. The region is a box and therefore convex, so a curve with
// positive weights whose control points all lie in it lies in it too. The shape changes by however
// far the points move, which is why curved input goes through RefineCurve first.
long ForceControlPointsToRegion(GkBSplineCurve* curve, GkExtent2d const& region)
{
    Canonical c(*curve->GetContext());
    QXTRIM_CHECK(c.Read(curve));
    for (unsigned long i = 0; i < c.points.GetSize(); ++i) {
        GkVector2d const q = region.ClampPoint2d(GkVector2d(c.points[i].x, c.points[i].y));
        c.points[i].x = q.x;
        c.points[i].y = q.y;
    }
    QXTRIM_CHECK(c.Write(curve));
    // The points are held as 3D vectors, so the curve is turned back into a 2D one; CheckDimension
    // rejects anything else.
    QXTRIM_CHECK(curve->ConvertTo2D());
    return 1000;
}

// A candidate knot is kept unless an inner or last knot lies within 1e-5 of
// it, or one already collected does: the same value twice would only raise
// the multiplicity.
long AddKnotIfNeeded(GkTA<double> const& full, double x, GkTA<double>& list)
{
    unsigned long const m = full.GetSize() - 1;
    // For an empty knot vector m wraps round, but the size test comes first and stops the
    // evaluation before full[m] is read.
    long status = qx_assert2(full.GetSize() != 0 && full[0] <= x && x <= full[m], "QxKalyxTrim", __LINE__, 1005);
    if (status != 1000)
        return status;
    for (unsigned long i = 1; i <= m; ++i)
        if (std::fabs(full[i] - x) < 1e-5)
            return 1000;
    for (unsigned long i = 0; i < list.GetSize(); ++i)
        if (std::fabs(list[i] - x) < 1e-5)
            return 1000;
    list.Add(x);
    return 1000;
}

// Inserts knots around the control points that lie outside. Knot insertion leaves the curve's
// shape as it is but draws the control polygon closer to it, so points that were outside only
// because the polygon was coarse move in. Both results measure control points, not the curve
// itself.
long RefineCurveOnce(GkBSplineCurve* curve, GkExtent2d const& region, double& remaining, double& improvement)
{
    GkContext const& context = *curve->GetContext();
    Canonical c(context);
    QXTRIM_CHECK(c.Read(curve));
    unsigned long const p = c.degree;
    // The full knot vector and the node (Greville) parameter of each control point.
    GkTA<double> full(context);
    // Each knot is repeated by its multiplicity: knots 0 and 1 with multiplicities 4 and 4 become
    // 0,0,0,0,1,1,1,1.
    for (unsigned long i = 0; i < c.knots.GetSize(); ++i)
        for (unsigned long k = 0; k < c.multiplicities[i]; ++k)
            full.Add(c.knots[i]);
    unsigned long const n = c.points.GetSize();
    // Guards the reads of full[i + k] below. A B-spline with n points of degree p has n + p + 1
    // knots, and degree 0 would divide by zero.
    if (p == 0 || full.GetSize() < n + p + 1)
        QXTRIM_FAIL(1007);
    GkTA<double> nodes(context);
    // A node is the mean of p consecutive knots, starting one past index i. The cubic above with
    // four points has the nodes 0, 1/3, 2/3 and 1.
    for (unsigned long i = 0; i < n; ++i) {
        double sum = 0.0;
        for (unsigned long k = 1; k <= p; ++k)
            sum += full[i + k];
        nodes.Add(sum / double(p));
    }
    double before = 0.0;
    GkTA<double> inserts(context);
    for (unsigned long i = 0; i < n; ++i) {
        double const e = my_Excursion(region, c.points[i]);
        if (!(e > 0.0))
            continue;
        before = std::fmax(before, e);
        // Besides the node itself, a knot goes in a third of the way towards each neighbour. If
        // point 1 of that cubic is outside, the candidates are 2/9, 1/3 and 4/9. Nodes never
        // decrease, so the list comes out in ascending order.
        if (i > 0)
            QXTRIM_CHECK(AddKnotIfNeeded(full, (nodes[i - 1] + 2.0 * nodes[i]) / 3.0, inserts));
        QXTRIM_CHECK(AddKnotIfNeeded(full, nodes[i], inserts));
        if (i + 1 < n)
            QXTRIM_CHECK(AddKnotIfNeeded(full, (nodes[i + 1] + 2.0 * nodes[i]) / 3.0, inserts));
    }
    if (inserts.GetSize())
        QXTRIM_CHECK(curve->InsertKnots(inserts));
    // The insertion has changed the points, so they are read afresh before the remaining excursion
    // is measured.
    QXTRIM_CHECK(c.Read(curve));
    remaining = 0.0;
    for (unsigned long i = 0; i < c.points.GetSize(); ++i)
        remaining = std::fmax(remaining, my_Excursion(region, c.points[i]));
    improvement = before - remaining;
    return 1000;
}

long RefineCurve(GkBSplineCurve* curve, GkExtent2d const& region, double& remaining)
{
    // Each pass that goes on has at least halved the excursion (remaining <=
    // improvement), so the passes are few.
    for (;;) {
        double improvement = 0.0;
        QXTRIM_CHECK(RefineCurveOnce(curve, region, remaining, improvement));
        // An excursion going from 0.8 to 0.3 improves by 0.5 and earns another pass; from 0.3 to
        // 0.2 it improves by only 0.1 and the loop stops with 0.2. If no knot could be inserted
        // the improvement is 0, which ends the loop as well. An end point that is itself outside
        // cannot be cured by refinement and ends up here.
        if (remaining < 1e-5 || remaining > improvement)
            return 1000;
    }
}

} // namespace

long QxKalyxTrimLoop2d::CheckForCurvesOutsideUVSpace()
{
    QXTRIM_CHECK(QxFOIsOkay(m_aCurves));
    if (!m_pSurface || !m_pSurface->GetSurface())
        QXTRIM_FAIL(1006);
    GkExtent2d const D = m_pSurface->GetNaturalUVDomain();
    double const width = D.GetMax().x - D.GetMin().x, height = D.GetMax().y - D.GetMin().y;
    // One hundredth of the longer side: a domain of 2 by 5 allows 0.05.
    double const bound = std::fmax(width, height) / 100.0;
    double const t2 = m_rContext.GetTolerance2d();
    for (std::uint32_t i = 0; i < m_aCurves.size(); ++i) {
        GkBSplineCurve* curve = m_aCurves[i];
        // A polyline lies inside the box as soon as its corners do, so clamping is enough and no
        // sampling or refinement is needed.
        if (curve->GetDegree() == 1) {
            QXTRIM_CHECK(ForceControlPointsToRegion(curve, D));
            continue;
        }
        GkTA<GkVector3d> samples(*curve->GetContext());
        QXTRIM_CHECK(my_Samples(curve, samples));
        if (samples.GetSize() == 0)
            continue;
        bool outside = false, inside = false;
        for (unsigned long k = 0; k < samples.GetSize(); ++k) {
            double const d = my_Excursion(D, samples[k]);
            // Samples within the tolerance of the boundary count neither as outside nor as inside.
            // A curve running along an edge therefore does not pass for one that crosses it.
            if (d > t2)
                outside = true;
            if (d < 1e-12 && !D.IsPoint2dOnBoundary(GkVector2d(samples[k].x, samples[k].y), t2))
                inside = true;
        }
        if (outside && inside) {
            double remaining = 0.0;
            QXTRIM_CHECK(RefineCurve(curve, D, remaining));
            // On a closed surface, clamping a large excursion could flatten a part that really
            // continues across the seam, so the loop is refused. On other surfaces the rest is
            // clamped whatever its size.
            if (m_pSurface->IsClosed() && !(remaining < bound))
                QXTRIM_FAIL(2318);
            QXTRIM_CHECK(ForceControlPointsToRegion(curve, D));
        } else if (outside) {
            // No sample is properly inside, so nothing of the curve's shape matters within the
            // domain and a straight line between its clamped ends replaces it. In a unit square, a
            // curve from (-0.1, 0.2) to (-0.1, 0.8) becomes the line from (0, 0.2) to (0, 0.8).
            GkVector2d const a = D.ClampPoint2d(GkVector2d(samples[0].x, samples[0].y));
            GkVector3d const& last = samples[samples.GetSize() - 1];
            GkVector2d const b = D.ClampPoint2d(GkVector2d(last.x, last.y));
            GkBSplineCurve* line = nullptr;
            QXTRIM_CHECK(GkBSplineCurve::CreateLineSegment(m_rContext.GetContext(), 2, GkVector3d(a.x, a.y, 0.0),
                                                           GkVector3d(b.x, b.y, 0.0), line, 0));
            if (!line)
                QXTRIM_FAIL(1002);
            // The old curve goes only once its replacement exists, so a failure above leaves the
            // loop intact.
            delete curve;
            m_aCurves[i] = line;
        }
    }
    return 1000;
}

// Maps the control points linearly from one box to the other; u = 0.25 in 0..1 becomes 2.5 in
// 0..10. from must have a non-zero width and height, because both are divisors. Points outside
// from are extrapolated, not clamped. The surface is not touched, and a failure part way leaves
// the earlier curves already mapped.
long QxKalyxTrimLoop2d::ReparameterizeUVSpace(GkExtent2d const& from, GkExtent2d const& to)
{
    QXTRIM_CHECK(QxFOIsOkay(m_aCurves));
    GkVector2d const f0 = from.GetMin(), f1 = from.GetMax(), t0 = to.GetMin(), t1 = to.GetMax();
    for (std::uint32_t i = 0; i < m_aCurves.size(); ++i) {
        Canonical c(*m_aCurves[i]->GetContext());
        QXTRIM_CHECK(c.Read(m_aCurves[i]));
        for (unsigned long k = 0; k < c.points.GetSize(); ++k) {
            GkVector3d& p = c.points[k];
            p = GkVector3d((p.x - f0.x) / (f1.x - f0.x) * (t1.x - t0.x) + t0.x,
                           (p.y - f0.y) / (f1.y - f0.y) * (t1.y - t0.y) + t0.y, 0.0);
        }
        QXTRIM_CHECK(c.Write(m_aCurves[i]));
        QXTRIM_CHECK(m_aCurves[i]->ConvertTo2D());
    }
    return 1000;
}

// Grows box by the bounding box of each curve and does not reset it, so the caller decides what it
// starts from.
long QxKalyxTrimLoop2d::Bounds(GkExtent2d& box) const
{
    QXTRIM_CHECK(QxFOIsOkay(m_aCurves));
    for (std::uint32_t i = 0; i < m_aCurves.size(); ++i) {
        GkExtent3d b;
        QXTRIM_CHECK(m_aCurves[i]->CalculateBoundingBox(m_aCurves[i]->GetNaturalInterval(), &b, nullptr));
        box.AddPoint2d(GkVector2d(b.GetMin().x, b.GetMin().y));
        box.AddPoint2d(GkVector2d(b.GetMax().x, b.GetMax().y));
    }
    return 1000;
}

long QxKalyxTrimLoop2d::VerifyLoopOnSurface()
{
    GkExtent2d box;
    QXTRIM_CHECK(Bounds(box));
    // Only a loop lying entirely off the domain is refused here; a partial overlap passes and is
    // left to CheckForCurvesOutsideUVSpace.
    if (box.AreDisjoint(m_pSurface->GetNaturalUVDomain()))
        QXTRIM_FAIL(2318);
    return 1000;
}

// Succeeds only if the tested points are in the domain and clear of its boundary by the 2D
// tolerance. For degree 1 the control points are the corners and decide the matter; for higher
// degrees the tessellation points stand in for the curve. c.points serves as storage in both
// cases.
long QxKalyxTrimLoop2d::VerifyLoopInsideUVInterior() const
{
    QXTRIM_CHECK(QxFOIsOkay(m_aCurves));
    GkExtent2d const D = m_pSurface->GetNaturalUVDomain();
    double const t2 = m_rContext.GetTolerance2d();
    for (std::uint32_t i = 0; i < m_aCurves.size(); ++i) {
        GkBSplineCurve const* curve = m_aCurves[i];
        Canonical c(*curve->GetContext());
        GkTA<GkVector3d>* samples = &c.points;
        if (curve->GetDegree() == 1)
            QXTRIM_CHECK(c.Read(curve));
        else
            QXTRIM_CHECK(my_Samples(curve, *samples));
        for (unsigned long k = 0; k < samples->GetSize(); ++k) {
            GkVector3d const& p = (*samples)[k];
            if (my_Excursion(D, p) > 1e-12 || D.IsPoint2dOnBoundary(GkVector2d(p.x, p.y), t2))
                QXTRIM_FAIL(1001);
        }
    }
    return 1000;
}

long QxKalyxTrimLoop2d::CheckForSmallTolerance()
{
    QXTRIM_CHECK(QxFOIsOkay(m_aCurves));
    GkSurface const* surface = m_pSurface->GetSurface();
    double span = 0.0;
    for (std::uint32_t i = 0; i < m_aCurves.size(); ++i) {
        GkVector3d a, b, Pa, Pb;
        QXTRIM_CHECK(m_aCurves[i]->GetEnds(a, b, nullptr, nullptr));
        QXTRIM_CHECK(surface->EvaluatePoint(GkVector2d(a.x, a.y), Pa));
        QXTRIM_CHECK(surface->EvaluatePoint(GkVector2d(b.x, b.y), Pb));
        // The span is the largest model distance between the two ends of one curve, so a closed
        // curve adds nothing to it.
        span = std::fmax(span, (Pa - Pb).Length());
    }
    double const raised = span * 1e-5;
    double const tolerance = m_rContext.GetTolerance3d();
    // The tolerance is only ever raised. A span of 500 asks for 0.005, which replaces 0.001 but
    // not 0.01. The new value is set on the context, not on this loop.
    if (raised > tolerance) {
        QXTRIM_CHECK(m_rContext.Send(
            QX_MESSAGE_DETAIL,
            qxtrim::Text("Bumping 3D tolerance from %g to %g for this trimmed surface").g(tolerance).g(raised).str()));
        m_rContext.OverrideTolerance3d(raised);
    }
    return 1000;
}

// Uses curve ends only, which is enough when the sides are iso lines. It reports success even if
// the curves cannot be read: box then simply lacks the ends in question.
long QxKalyxTrimLoop2d::IsoRectangleBounds(GkExtent2d& box) const
{
    if (QxFOIsOkay(m_aCurves) != 1000)
        return 1000;
    for (std::uint32_t i = 0; i < m_aCurves.size(); ++i) {
        GkVector3d a, b;
        if (m_aCurves[i]->GetEnds(a, b, nullptr, nullptr) != 1000)
            continue;
        box.AddPoint2d(GkVector2d(a.x, a.y));
        box.AddPoint2d(GkVector2d(b.x, b.y));
    }
    return 1000;
}

namespace {

// An iso-parameter line: the ends agree in u or in v within the tolerance and
// every inner control point lies within it of the chord.
bool my_IsIsoLine(GkBSplineCurve const* curve, double tolerance)
{
    Canonical c(*curve->GetContext());
    if (c.Read(curve) != 1000 || c.points.GetSize() < 2)
        return false;
    GkVector3d const first(c.points[0].x, c.points[0].y, 0.0);
    GkVector3d const last(c.points[c.points.GetSize() - 1].x, c.points[c.points.GetSize() - 1].y, 0.0);
    // Agreement in one of the two coordinates is enough; only a slanted chord is turned away.
    if (std::fabs(first.x - last.x) > tolerance && std::fabs(first.y - last.y) > tolerance)
        return false;
    GkVector3d const chord = last - first;
    double const length2 = chord.LengthSquared();
    for (unsigned long i = 1; i + 1 < c.points.GetSize(); ++i) {
        GkVector3d const p(c.points[i].x, c.points[i].y, 0.0);
        // s is the position along the chord, from 0 at the first point to 1 at the last. With a
        // chord from (0,0) to (4,0), the point (1, 0.001) has s = 0.25 and lies 0.001 off. When
        // the ends coincide s is 0, so the distance is measured from the first point.
        double s = length2 > 0.0 ? (p - first).Dot(chord) / length2 : 0.0;
        // A point beyond either end means that the line doubles back on itself.
        if (s < 0.0 || s > 1.0)
            return false;
        if ((p - (first + chord * s)).Length() > tolerance)
            return false;
    }
    return true;
}

} // namespace

bool QxKalyxTrimLoop2d::TestForIsoRectangle() const
{
    if (QxFOIsOkay(m_aCurves) != 1000)
        return false;
    std::uint32_t const n = m_aCurves.size();
    if (n > 4)
        return false;
    double const t2 = m_rContext.GetTolerance2d();
    for (std::uint32_t i = 0; i < n; ++i)
        if (!my_IsIsoLine(m_aCurves[i], 5.0 * t2))
            return false;
    // The joints are tested only on a surface without known singularities. At a pole a side may be
    // missing, and its neighbours then lie far apart in UV for good reason.
    if (m_pSurface->BeginSingularities() == m_pSurface->EndSingularities()) {
        for (std::uint32_t i = 0; i < n; ++i) {
            GkVector3d a, b, c, d;
            // Adding n before subtracting 1 keeps the unsigned index from wrapping: with n = 4,
            // curve 0 is paired with curve 3.
            if (m_aCurves[(i + n - 1) % n]->GetEnds(a, b, nullptr, nullptr) != 1000 ||
                m_aCurves[i]->GetEnds(c, d, nullptr, nullptr) != 1000)
                return false;
            if ((GkVector2d(b.x, b.y) - GkVector2d(c.x, c.y)).Length() > 1000.0 * t2)
                return false;
        }
    }
    return true;
}
