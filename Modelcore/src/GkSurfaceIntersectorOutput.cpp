// Output of one traced curve: cubic Hermite interpolation of the marched
// points in 3D and in both parameter spaces, parameterised by arc length.

#include "GkSurfaceIntersectorInternal.h"

#include "GkBSplineCurve.h"
#include "GkContext.h"
#include "gkos_error.h"

using namespace gkssi;

// Builds one cubic B-spline and hands it to out. End knots get multiplicity 4 and inner knots 3,
// so the spans meet at shared poles and controlPoints must hold 3 * (n - 1) + 1 entries. With 3
// knots the multiplicities 4, 3, 4 sum to 11, and 11 - 4 gives 7 poles. An empty knot list counts
// as success and appends nothing.
long my_flush_curve(const GkContext& context, unsigned long dimension, GkTA<GkVector3d>& controlPoints,
                    GkTA<double>& knotValues, GkTA<GkCurve*>& out)
{
    unsigned long const n = knotValues.GetSize();
    if (n == 0)
        return 1000;
    GkTA<unsigned long> multiplicities(context);
    for (unsigned long i = 0; i < n; ++i)
        multiplicities.Add(i == 0 || i + 1 == n ? 4 : 3);
    GkBSplineCurve* curve = nullptr;
    long const status = GkBSplineCurve::CreateCanonical(context, dimension, 3, controlPoints, (GkBSplineCurveForm)5,
                                                        multiplicities, knotValues, 1, nullptr, nullptr, curve);
    // On failure whatever was created is deleted here, so out receives just finished curves;
    // deleting a null pointer has no effect.
    if (status != 1000) {
        GKSSI_REPORT(status);
        delete curve;
        return status;
    }
    out.Add(curve);
    return 1000;
}

// A degenerate linear curve standing at one point (an isolated contact); the
// tracer makes its point curves with it too.
long my_point_curve(const GkContext& context, unsigned long dimension, const GkVector3d& p, GkTA<GkCurve*>& out)
{
    // Degree 1 with knot multiplicities 2 and 2 needs 4 - 2 = 2 poles, so the same point is given
    // twice and the curve keeps a regular parameter range from 0 to 1.
    GkTA<GkVector3d> points(context);
    points.Add(p);
    points.Add(p);
    GkTA<unsigned long> multiplicities(context);
    multiplicities.Add(2);
    multiplicities.Add(2);
    GkTA<double> knots(context);
    knots.Add(0.0);
    knots.Add(1.0);
    GkBSplineCurve* curve = nullptr;
    long const status = GkBSplineCurve::CreateCanonical(context, dimension, 1, points, (GkBSplineCurveForm)5,
                                                        multiplicities, knots, 1, nullptr, nullptr, curve);
    if (status != 1000) {
        GKSSI_REPORT(status);
        delete curve;
        return status;
    }
    out.Add(curve);
    return 1000;
}

namespace {

// Deletes what a failing flush appended, so the five arrays stay in step.
struct FlushRollback {
    // These point at the caller's arrays, which must outlive this object; sizes holds their
    // lengths on entry, the level to which the destructor cuts them back.
    GkTA<GkCurve*>* arrays[3];
    unsigned long sizes[3];
    // Every successful return in FlushCurve has to clear this first, or the curves just appended
    // are deleted on the way out.
    int armed;
    FlushRollback(GkTA<GkCurve*>& a, GkTA<GkCurve*>& b, GkTA<GkCurve*>& c) : armed(1)
    {
        arrays[0] = &a;
        arrays[1] = &b;
        arrays[2] = &c;
        for (int i = 0; i < 3; ++i)
            sizes[i] = arrays[i]->GetSize();
    }
    ~FlushRollback()
    {
        if (!armed)
            return;
        for (int i = 0; i < 3; ++i) {
            GkTA<GkCurve*>& arr = *arrays[i];
            while (arr.GetSize() > sizes[i]) {
                unsigned long const last = arr.GetSize() - 1;
                delete arr[last];
                arr.SetSize(last);
            }
        }
    }
};

} // namespace

// Turns the points gathered by TraceCurve into one 3D curve and, unless a seam was crossed, one
// curve in each parameter space. Each Hermite span becomes four Bezier poles, and the three curves
// share one arc-length knot list, so equal parameters mean corresponding points.
long GkSurfaceIntersector::FlushCurve(GkTA<GkCurve*>& curves3d, GkTA<GkCurve*>& uvCurves1, GkTA<GkCurve*>& uvCurves2,
                                      GkTA<GkTsectCurveType>& types, GkTA<double>& tolerances)
{
    GkTA<GkTsectPnt*> points(0, nullptr, 0);
    // The points are taken into an array before the list is unlinked. This comes ahead of every
    // check, so a failing flush does not leave the old points to be continued by the next trace.
    m_lCurvePoints.GetAllNodes(points);
    my_unlink_all(m_lCurvePoints);
    unsigned long n = points.GetSize();
    if (n == 0)
        return 1000;
    if (!m_pContext) {
        GKSSI_REPORT(1006);
        return 1006;
    }
    const GkContext& context = *m_pContext;
    FlushRollback rollback(curves3d, uvCurves1, uvCurves2);

    if (n == 1) {
        GkTsectPnt const& p = *points[0];
        // A lone point that is not isolated is what remains when a trace made no progress or ran
        // onto an existing curve; it produces no output and still counts as success.
        if (p.m_lPointType != GK_TPT_ISOLATED) {
            rollback.armed = 0;
            return 1000;
        }
        GKSSI_TRY(my_point_curve(context, 3, p.m_vPoint, curves3d));
        GKSSI_TRY(my_point_curve(context, 2, GkVector3d(p.m_vUV[0][0]), uvCurves1));
        GKSSI_TRY(my_point_curve(context, 2, GkVector3d(p.m_vUV[1][0]), uvCurves2));
        // The reported tolerance of a contact point is the gap between the two surface positions,
        // whose midpoint is m_vPoint.
        tolerances.Add((p.m_vDerivs[0][0][0] - p.m_vDerivs[1][0][0]).Length());
        types.Add(GK_TCT_ISOLATED_POINT);
        rollback.armed = 0;
        return 1000;
    }

    // A curve is written when at least one pair of neighbouring points lies farther apart than the
    // tolerance; otherwise it is dropped without an error.
    int spread = 0;
    for (unsigned long i = 1; i < n && !spread; ++i)
        if ((points[i]->m_vPoint - points[i - 1]->m_vPoint).Length() > m_dTolerance)
            spread = 1;
    if (!spread) {
        rollback.armed = 0;
        return 1000;
    }

    // Most curves have few points: the four lists start on the stack (a
    // first heap block of a hundred cleared points each cost more than the
    // curve's own points).
    double knotBuffer[100];
    // Each span adds three poles to the first one, so 34 points fill the hundred slots exactly (3
    // * 33 + 1), while the knots use one slot per point.
    GkVector3d buffer3[100], buffer1[100], buffer2[100];
    GkTA<double> knots(100, knotBuffer, 0);
    GkTA<GkVector3d> cp3(100, buffer3, 0), cp1(100, buffer1, 0), cp2(100, buffer2, 0);
    double largestAngle = 0.0, largestDeviation = 0.0;
    GkTsectCurveType type = GK_TCT_TRANSVERSAL;
    unsigned long s = 1;
    while (s < n) {
        GkTsectPnt* prev = points[s - 1];
        GkTsectPnt* cur = points[s];
        if (cur->m_dNormalAngle > largestAngle)
            largestAngle = cur->m_dNormalAngle;
        // A very short last span is merged into the one before it by skipping the second last
        // point. With arc lengths 0, 1 and 1.05 the ratio is 0.05, below 0.1, so a single span
        // from 0 to 1.05 is made. The test on d1 keeps the division defined.
        if (s == n - 2) {
            double const d1 = cur->m_dArcLength - prev->m_dArcLength;
            double const d2 = points[n - 1]->m_dArcLength - cur->m_dArcLength;
            if (d1 != 0.0 && d2 / d1 < 0.1) {
                s = n - 1;
                cur = points[s];
            }
        }
        if (s == 1 && cur->m_lPointType == GK_TPT_TANGENTIAL)
            type = GK_TCT_TANGENTIAL;
        if (prev->m_dDeviation > largestDeviation)
            largestDeviation = prev->m_dDeviation;
        if (cur->m_dDeviation > largestDeviation)
            largestDeviation = cur->m_dDeviation;
        double h = cur->m_dArcLength - prev->m_dArcLength;
        if (knots.GetSize() == 0)
            knots.Add(prev->m_dArcLength);
        knots.Add(cur->m_dArcLength);

        GkVector3d const& Pp = prev->m_vPoint;
        GkVector3d const& Pc = cur->m_vPoint;
        GkVector3d C1 = Pp + prev->m_vTangent * (h / 3.0);
        GkVector3d C2 = Pc - cur->m_vTangent * (h / 3.0);
        // If the inner poles meet or pass each other the span could fold back, so the chord
        // replaces the arc length. On a straight unit span with h = 1.8 the poles would lie at 0.6
        // and 0.4; with h = 1 they lie at 1/3 and 2/3. The knots keep the arc length, and the
        // changed h also serves the parameter curves below.
        if (!((C2 - Pp).Length() > (C1 - Pp).Length())) {
            h = (Pc - Pp).Length();
            C1 = Pp + prev->m_vTangent * (h / 3.0);
            C2 = Pc - cur->m_vTangent * (h / 3.0);
        }
        // The start pole is added once; later spans begin at the pole that ended the previous one,
        // which gives the count my_flush_curve relies on.
        if (cp3.GetSize() == 0)
            cp3.Add(Pp);
        cp3.Add(C1);
        cp3.Add(C2);
        cp3.Add(Pc);
        // Crossing a seam moves a stored parameter to the opposite edge of the domain, so a span
        // between such neighbours would run back across the whole domain. No parameter curves are
        // built then.
        if (!m_bSeamCrossed) {
            for (int k = 0; k < 2; ++k) {
                GkTA<GkVector3d>& cp = k == 0 ? cp1 : cp2;
                GkVector2d const a = prev->m_vUV[k][0], ta = prev->m_vUV[k][1];
                GkVector2d const b = cur->m_vUV[k][0], tb = cur->m_vUV[k][1];
                if (cp.GetSize() == 0)
                    cp.Add(GkVector3d(a));
                cp.Add(GkVector3d(a + ta * (h / 3.0)));
                cp.Add(GkVector3d(b - tb * (h / 3.0)));
                cp.Add(GkVector3d(b));
            }
        }
        ++s;
    }

    GKSSI_TRY(my_flush_curve(context, 3, cp3, knots, curves3d));
    if (!m_bSeamCrossed) {
        GKSSI_TRY(my_flush_curve(context, 2, cp1, knots, uvCurves1));
        GKSSI_TRY(my_flush_curve(context, 2, cp2, knots, uvCurves2));
    }
    tolerances.Add(largestDeviation);
    // The angle limit is 5 degrees in radians. More than four poles means more than one span, so a
    // single-span curve keeps its transversal type.
    if (largestAngle < 0.08726646259971647 && type == GK_TCT_TRANSVERSAL && cp3.GetSize() > 4)
        type = GK_TCT_NEAR_TANGENTIAL;
    // Tolerance and type are appended after the last call that can fail, because the rollback
    // covers just the three curve arrays.
    types.Add(type);
    rollback.armed = 0;
    return 1000;
}
