// Closing the joints of a UV loop: a gap in model space gets a connecting
// line, a gap only in UV is closed by moving the curve ends, bent only near
// them (onto a pole line when the ends lie at one), and a UV gap with a closed tiny image that
// nothing explains is recorded as a singularity of the surface.

#include "QxKalyxTrimInternal.h"

#include "GkBSplineCurve.h"
#include "GkContext.h"
#include "GkSurface.h"
#include "gkos_error.h"

#include <cmath>

namespace {

// Moves the start of the curve if atStart is 1 and its end if it is 0.
long my_MoveEnd(GkBSplineCurve* curve, GkVector2d const& uv, int atStart)
{
    return curve->EditEndPoint(GkVector3d(uv.x, uv.y, 0.0), atStart, nullptr);
}

} // namespace

long TweakCurveEndsTogether(GkBSplineCurve* first, GkVector3d const&, double, GkBSplineCurve* second, GkVector3d const&,
                            double, GkVector3d const& target)
{
    if (!first || !second)
        QXTRIM_FAIL(1006);
    // A span of degree 1 has no control points between its ends, so moving one end would tilt all
    // of it. Raising the degree adds inner points that can hold the rest in place.
    if (first->GetDegree() == 1)
        QXTRIM_CHECK(first->RaiseDegree(3));
    if (second->GetDegree() == 1)
        QXTRIM_CHECK(second->RaiseDegree(3));
    // The end of first and the start of second receive the very same point, so the joint closes
    // exactly.
    QXTRIM_CHECK(first->EditEndPoint(target, 0, nullptr));
    QXTRIM_CHECK(second->EditEndPoint(target, 1, nullptr));
    return 1000;
}

long QxKalyxTrimLoop2d::TweakCurveEndsTogether(GkBSplineCurve* first, GkVector3d const& end, double endParameter,
                                               GkBSplineCurve* second, GkVector3d const& start, double startParameter)
{
    QXTRIM_CHECK(m_rContext.Send(QX_MESSAGE_DETAIL, "    Tweaking curve ends"));
    // The ends meet half way: (1, 0) and (1, 0.02) both go to (1, 0.01). The bend has to be
    // confined before the ends move, as it is the edit that does the bending.
    GkVector3d const target((end.x + start.x) / 2.0, (end.y + start.y) / 2.0, 0.0);
    // Each end moves half the gap; bent over a whole long end span, a curve
    // would sweep the face's area by about that half times the span.
    double const t2 = m_rContext.GetTolerance2d();
    QXTRIM_CHECK(qxtrim::ConfineEndBend(m_rContext, first, 0, (end - target).Length(), t2));
    QXTRIM_CHECK(qxtrim::ConfineEndBend(m_rContext, second, 1, (start - target).Length(), t2));
    QXTRIM_CHECK(::TweakCurveEndsTogether(first, end, endParameter, second, start, startParameter, target));
    return 1000;
}

long QxKalyxTrimLoop2d::TestTweakCurveEndsTogether(GkBSplineCurve* first, GkVector3d const& end, double endParameter,
                                                   GkBSplineCurve* second, GkVector3d const& start,
                                                   double startParameter, bool& acceptable)
{
    acceptable = false;
    // The trial runs on copies, so the curves in the loop stay as they are whatever the outcome.
    // The auto pointers free the copies on each way out.
    QxStdAutoPtr<GkBSplineCurve> a(new (*first->GetContext()) GkBSplineCurve(*first));
    QxStdAutoPtr<GkBSplineCurve> b(new (*second->GetContext()) GkBSplineCurve(*second));
    if (!a.get() || !b.get())
        QXTRIM_FAIL(1002);
    QXTRIM_CHECK(TweakCurveEndsTogether(a.get(), end, endParameter, b.get(), start, startParameter));
    bool within = false;
    QXTRIM_CHECK(CurvesWithinTolerance(first, a.get(), 100, within));
    // A misfit is an answer, not an error: the status is 1000 and acceptable stays false.
    if (!within)
        return 1000;
    QXTRIM_CHECK(CurvesWithinTolerance(second, b.get(), 100, within));
    acceptable = within;
    return 1000;
}

// Compares the curves at equal fractions of their own intervals, n + 1 points in all, so n = 100
// gives 101. A point passes if it agrees in UV or, failing that, on the surface; the surface is
// evaluated only in the second case. The first point failing both tests ends the search with
// within still false.
long QxKalyxTrimLoop2d::CurvesWithinTolerance(GkBSplineCurve const* a, GkBSplineCurve const* b, unsigned int n,
                                              bool& within)
{
    within = false;
    GkSurface const* surface = m_pSurface->GetSurface();
    GkExtent1d const Ia = a->GetNaturalInterval(), Ib = b->GetNaturalInterval();
    double const t2 = m_rContext.GetTolerance2d(), t3 = m_rContext.GetTolerance3d();
    for (unsigned int i = 0; i <= n; ++i) {
        double const s = n ? double(i) / double(n) : 0.0;
        GkVector3d pa, pb;
        QXTRIM_CHECK(a->EvaluatePoint(Ia.GetMin() + s * (Ia.GetMax() - Ia.GetMin()), pa));
        QXTRIM_CHECK(b->EvaluatePoint(Ib.GetMin() + s * (Ib.GetMax() - Ib.GetMin()), pb));
        if (!((pa - pb).Length() > t2))
            continue;
        GkVector3d Pa, Pb;
        QXTRIM_CHECK(surface->EvaluatePoint(GkVector2d(pa.x, pa.y), Pa));
        QXTRIM_CHECK(surface->EvaluatePoint(GkVector2d(pb.x, pb.y), Pb));
        if ((Pa - Pb).Length() > t3)
            return 1000;
    }
    within = true;
    return 1000;
}

long QxKalyxTrimLoop2d::FillInGaps()
{
    long status = qx_assert2(m_bSetUp, "QxKalyxTrim", __LINE__, 1005);
    if (status != 1000)
        return status;
    QXTRIM_CHECK(QxFOIsOkay(m_aCurves));
    GkSurface const* surface = m_pSurface ? m_pSurface->GetSurface() : nullptr;
    if (!surface)
        QXTRIM_FAIL(1006);
    double const t2 = m_rContext.GetTolerance2d();
    double const t3 = m_rContext.GetTolerance3d();
    double small = 0.0;
    QXTRIM_CHECK(GetSmallUV(surface, t3, small));
    double const uvGap = std::fmax(t2, small);
    // Joint s lies between curve s - 1 and curve s, and joint 0 closes the loop from the last
    // curve to the first. With a single curve, p and c are the same and its end is matched with
    // its own start.
    for (std::uint32_t s = 0; s < m_aCurves.size(); ++s) {
        GkBSplineCurve* p = m_aCurves[s == 0 ? m_aCurves.size() - 1 : s - 1];
        GkBSplineCurve* c = m_aCurves[s];
        GkVector3d A, B, unused;
        QXTRIM_CHECK(p->GetEnds(unused, A, nullptr, nullptr));
        QXTRIM_CHECK(c->GetEnds(B, unused, nullptr, nullptr));
        double const tA = p->GetNaturalInterval().GetMax(), tB = c->GetNaturalInterval().GetMin();
        GkVector2d const uvA(A.x, A.y), uvB(B.x, B.y);
        GkVector3d PA, PB;
        QXTRIM_CHECK(surface->EvaluatePoint(uvA, PA));
        QXTRIM_CHECK(surface->EvaluatePoint(uvB, PB));
        double const d2 = (uvA - uvB).Length();
        double const d3 = (PA - PB).Length();
        // The ends are apart in model space, so the gap is real and needs a curve of its own if it
        // is wide enough in UV.
        if (d3 > 2.0 * t3) {
            if (d2 > t2) {
                GkBSplineCurve* line = nullptr;
                QXTRIM_CHECK(GkBSplineCurve::CreateLineSegment(m_rContext.GetContext(), 2, GkVector3d(uvA.x, uvA.y, 0),
                                                               GkVector3d(uvB.x, uvB.y, 0), line, 0));
                if (!line)
                    QXTRIM_FAIL(1002);
                // The line takes slot s and pushes c to s + 1. The next round then looks at the
                // joint between the line and c, which already meet, and goes on.
                m_aCurves.insert(m_aCurves.begin() + s, line);
                status = QxFOIsOkay(m_aCurves);
                if (status != 1000) {
                    delete line;
                    QXTRIM_FAIL(status);
                }
                QXTRIM_CHECK(m_rContext.Send(QX_MESSAGE_DETAIL, qxtrim::Text("Inserted curve from (%g, %g) to (%g, %g)")
                                                                     .g(uvA.x)
                                                                     .g(uvA.y)
                                                                     .g(uvB.x)
                                                                     .g(uvB.y)
                                                                     .str()));
            } else if (d2 > 0.0) {
                bool acceptable = false;
                QXTRIM_CHECK(TestTweakCurveEndsTogether(p, A, tA, c, B, tB, acceptable));
                if (!acceptable)
                    QXTRIM_FAIL(2307);
                QXTRIM_CHECK(TweakCurveEndsTogether(p, A, tA, c, B, tB));
            } else {
                qxtrim::Report(1001, __LINE__);
            }
            continue;
        }
        // Ends that coincide exactly in UV or in model space are left as they are.
        if (!(d3 > 0.0) || !(d2 > 0.0))
            continue;
        // From here on the model gap is within tolerance and only UV is open. A UV gap this small
        // is closed without a trial.
        if (d2 <= uvGap) {
            QXTRIM_CHECK(TweakCurveEndsTogether(p, A, tA, c, B, tB));
            continue;
        }
        double dA = 0.0, dB = 0.0;
        QXTRIM_CHECK(m_pSurface->FindDistanceToSingularity(PA, dA));
        QXTRIM_CHECK(m_pSurface->FindDistanceToSingularity(PB, dB));
        // Both ends lie at a known singularity, where many UV points share one model point. Each
        // end slides to the closest point on the singularity's line, and the UV gap along that
        // line stays.
        if (dA < 2.0 * t3 && dB < 2.0 * t3) {
            int edits = 0;
            for (QxSingularity const* q = m_pSurface->BeginSingularities(); q != m_pSurface->EndSingularities(); ++q) {
                if (q->IsNearSingularity(PA, 2.0 * t3)) {
                    QXTRIM_CHECK(my_MoveEnd(p, q->GetClosestPointOnSingularity(uvA), 0));
                    QXTRIM_CHECK(m_rContext.Send(QX_MESSAGE_DETAIL, "Editted end point to close gap"));
                    ++edits;
                }
                if (q->IsNearSingularity(PB, 2.0 * t3)) {
                    QXTRIM_CHECK(my_MoveEnd(c, q->GetClosestPointOnSingularity(uvB), 1));
                    QXTRIM_CHECK(m_rContext.Send(QX_MESSAGE_DETAIL, "Editted end point to close gap"));
                    ++edits;
                }
            }
            // One edit is expected for each end. Any other total means that the singularities did
            // not match the two ends clearly.
            if (edits != 2)
                QXTRIM_FAIL(2307);
            continue;
        }
        bool acceptable = false;
        QXTRIM_CHECK(TestTweakCurveEndsTogether(p, A, tA, c, B, tB, acceptable));
        if (acceptable) {
            QXTRIM_CHECK(TweakCurveEndsTogether(p, A, tA, c, B, tB));
            continue;
        }
        double along = 0.0;
        QXTRIM_CHECK(m_pSurface->FindDistanceOnSurface(uvA, uvB, along));
        // The last resort accepts the gap only if the surface distance between the ends is below
        // the 3D tolerance. The pair is then noted as a singularity, and both the curves and the
        // UV gap stay unchanged.
        if (!(along < t3))
            QXTRIM_FAIL(2307);
        QXTRIM_CHECK(m_rContext.Send(QX_MESSAGE_INFO, "Unexpected singularity found:"));
        QXTRIM_CHECK(m_pSurface->NoteSingularity(uvA, uvB));
    }
    return 1000;
}
