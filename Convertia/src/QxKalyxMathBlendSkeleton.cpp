// The skeleton of a rolling-ball blend: where the ball touches both of its
// supports, the part of the spine over which it does, the spine parameters
// to sample, and the cross sections as cubic arcs of the ball.

#include "QxKalyxMathInternal.h"

#include "QxKalyxSpxObject.h"

#include "GkAxis2Placement.h"
#include "GkBSplineCurve.h"
#include "GkExtent1d.h"
#include "GkMatrix.h"

#include <cmath>
#include <cstdint>

namespace {

// Finds, for a spine parameter, where the ball touches both supports, and builds the arc between
// the contacts. GetBlendPoints is the base: SectionAvailable reduces it to a yes or no, the
// boundary searches probe that answer to find the usable interval, and GetSection turns the
// contacts into a placement for PolynomialArcCreator. A missing contact is reported by
// GetBlendPoints through its flag with status 1000, while GetSection fails with 1001. The arc
// creator keeps its prepared matrix from one section to the next.
double const kDegreesPerRadian = 57.29577951308232;

} // namespace

// ---- arcs ------------------------------------------------------------------------------------------

PolynomialArcCreator::PolynomialArcCreator(unsigned int n) : m_nSpans(n), m_pMatrix(nullptr), m_bReady(false)
{
    for (unsigned long& p : m_aPivots)
        p = 0;
}

PolynomialArcCreator::~PolynomialArcCreator()
{
    delete m_pMatrix;
}

long PolynomialArcCreator::MakePolynomialArc(GkContext const& context, GkAxis2Placement const& placement,
                                             double radius, double startDegrees, double endDegrees,
                                             QxStdAutoPtr<GkBSplineCurve>& arc)
{
    double const start = startDegrees / kDegreesPerRadian, end = endDegrees / kDegreesPerRadian;
    double const step = 1.0 / m_nSpans;
    QxStdVector<GkVector3d> points;
    QxStdVector<double> parameters;
    for (unsigned int i = 0; i <= m_nSpans; ++i) {
        // 30 * (1.0 / 30) need not round to 1, so the last parameter is set exactly.
        double const s = i == m_nSpans ? 1.0 : i * step;
        double const angle = start + s * (end - start);
        GkVector3d world;
        placement.TransformPoint(GkVector3d(radius * std::cos(angle), radius * std::sin(angle), 0.0), world);
        points.push_back(world);
        QXMATH_CHECK(QxFOIsOkay(points));
        parameters.push_back(s);
        QXMATH_CHECK(QxFOIsOkay(parameters));
    }
    // The parameters depend only on the span count, so knots, matrix and pivots serve later arcs
    // of any radius or angle. The flag is set after the last set-up step, so a failed attempt is
    // repeated on the next call, which is why a leftover matrix is deleted first.
    if (!m_bReady) {
        // More points than the pivot record holds are refused by the set-up.
        QXMATH_CHECK(GetKnotsFromParameters(parameters, 3, m_aKnots));
        delete m_pMatrix;
        m_pMatrix = new GkMatrix(m_nSpans + 1, m_nSpans + 1);
        QXMATH_CHECK(SetUpCoefficientMatrix(points.size(), parameters, 3, m_aKnots, *m_pMatrix, m_aPivots));
        m_bReady = true;
    }
    QxStdVector<double> none, solvedWeights;
    QxStdVector<GkVector3d> controlPoints;
    QXMATH_CHECK(SolveMatrixForControlPoints(points, none, *m_pMatrix, m_aPivots, controlPoints, solvedWeights));
    GkBSplineCurve* made = nullptr;
    QXMATH_CHECK(MakeGkBSpline(context, 3, 3, controlPoints, m_aKnots, made));
    arc.reset(made);
    return 1000;
}

// ---- the skeleton ----------------------------------------------------------------------------------

QxBlendSkeleton::QxBlendSkeleton(GkBSplineCurve const* spine, double radius, QxBlendSupportBase const& first,
                                 QxBlendSupportBase const& second, double tolerance)
    : m_pSpine(spine), m_dRadius(radius), m_pFirst(&first), m_pSecond(&second), m_dTolerance(tolerance),
      m_ArcCreator(30)
{
}

long QxBlendSkeleton::EvaluateSpine(double t, GkVector3d& point, GkVector3d& tangent)
{
    return ::EvaluateSpine(m_pSpine, t, point, tangent);
}

// The contacts are meaningful just when found comes back true; a miss on the first support returns
// early and leaves the second contact unset.
long QxBlendSkeleton::GetBlendPoints(double t, bool& found, GkVector3d& spinePoint, GkVector3d& tangent,
                                     GkVector3d& firstContact, GkVector3d& secondContact)
{
    found = false;
    QXMATH_CHECK(EvaluateSpine(t, spinePoint, tangent));
    bool touching = false;
    QXMATH_CHECK(m_pFirst->GetSupportIntersection(spinePoint, tangent, m_dTolerance, touching, firstContact));
    if (!touching)
        return 1000;
    QXMATH_CHECK(m_pSecond->GetSupportIntersection(spinePoint, tangent, m_dTolerance, found, secondContact));
    return 1000;
}

long QxBlendSkeleton::SectionAvailable(double t, bool& available)
{
    GkVector3d C, T, A, B;
    QXMATH_CHECK(GetBlendPoints(t, available, C, T, A, B));
    return 1000;
}

long QxBlendSkeleton::CloseSearchForBoundary(double available, double unavailable, double& boundary)
{
    QxBlendEdgeMarker const marker(*this, available, unavailable);
    double s = 0.0;
    QXMATH_CHECK(QxEdgeMarker::GetEdge(marker, 1e-5, s));
    boundary = marker.LocalTToGlobal(s);
    return 1000;
}

// Walks from start towards limit, in either direction, in 20 steps and refines between the last
// missing and the first touching sample. From 0 to 10 the step is 0.5, so a touching stretch
// shorter than that can fall between samples. A start that already touches is itself the boundary;
// no touching sample gives 1001.
long QxBlendSkeleton::SearchForBoundary(double start, double limit, double& boundary)
{
    bool available = false;
    QXMATH_CHECK(SectionAvailable(start, available));
    if (available) {
        boundary = start;
        return 1000;
    }
    double const step = (limit - start) / 20.0;
    double at = start;
    for (int i = 0; i < 20; ++i) {
        double const previous = at;
        at += step;
        if ((step > 0.0 && at > limit) || (step < 0.0 && at < limit))
            at = limit;
        QXMATH_CHECK(SectionAvailable(at, available));
        if (available) {
            QXMATH_CHECK(CloseSearchForBoundary(at, previous, boundary));
            return 1000;
        }
    }
    QXMATH_FAIL(1001);
}

long QxBlendSkeleton::GetBlendInterval(GkExtent1d& interval)
{
    GkExtent1d I = m_pSpine->GetNaturalInterval();
    bool available = false;
    // On a closed spine that touches at the seam, the usable stretch may run across it. The
    // interval is then restarted at a parameter without contact and extended by one period: [0, 1]
    // with a gap at 0.5 becomes [0.5, 1.5], and EvaluateSpine wraps the values past the end. If
    // none of the 128 probes finds a gap, the natural interval stays.
    if (m_pSpine->IsClosed(I, 0.0)) {
        QXMATH_CHECK(SectionAvailable(I.GetMin(), available));
        if (available) {
            double const length = I.GetMax() - I.GetMin();
            for (unsigned int i = 1; i <= 128; ++i) {
                double const t = I.Evaluate(QxDoubleSequence(i));
                QXMATH_CHECK(SectionAvailable(t, available));
                if (!available) {
                    I = GkExtent1d(t, t + length);
                    break;
                }
            }
        }
    }
    double start = 0.0, end = 0.0;
    QXMATH_CHECK(SearchForBoundary(I.GetMin(), I.GetMax(), start));
    // Searches backwards from the far end, no further than the start already found.
    QXMATH_CHECK(SearchForBoundary(I.GetMax(), start, end));
    if (start > end)
        QXMATH_FAIL(1007);
    QXMATH_CHECK(interval.SetMinMax(start, end));
    return 1000;
}

unsigned int QxBlendSkeleton::EstimateSamplesNeeded() const
{
    unsigned int const n = m_pFirst->EstimateSamplesNeeded() + m_pSecond->EstimateSamplesNeeded();
    return n < 10 ? 10u : (n > 600 ? 600u : n);
}

long QxBlendSkeleton::GetSuggestedSampleParameters(GkBSplineCurve const* curve, GkTA<double>& parameters)
{
    return SimpleGetSuggestedSampleParameters(curve, parameters);
}

long QxBlendSkeleton::SimpleGetSuggestedSampleParameters(GkBSplineCurve const* curve, GkTA<double>& parameters)
{
    GkExtent1d interval;
    QXMATH_CHECK(GetBlendInterval(interval));
    GkTA<double> knots(*curve->GetContext());
    QXMATH_CHECK(curve->GetKnots(knots, nullptr));
    // Signed: a curve with more distinct knots than samples must not wrap.
    long const E = EstimateSamplesNeeded();
    // Knots cost extra samples in WeightedParamIntervals, so they are taken off the estimate, but
    // at least half of it remains: 40 samples less 12 knots give 28, and with 30 knots 20. The
    // estimate is at least 10, so n is at least 5 and can be divided by.
    long const byKnots = E - (long)knots.GetSize();
    long const n = byKnots > E / 2 ? byKnots : E / 2;
    QXMATH_CHECK(WeightedParamIntervals(interval, (unsigned int)n, knots, parameters));
    return 1000;
}

long QxBlendSkeleton::GetSection(GkContext const& context, double t, QxStdAutoPtr<GkBSplineCurve>& section)
{
    bool found = false;
    GkVector3d C, T, A, B;
    QXMATH_CHECK(GetBlendPoints(t, found, C, T, A, B));
    if (!found)
        QXMATH_FAIL(1001);
    GkVector3d f = A - C, g = B - C;
    QXMATH_CHECK(f.Unitize());
    QXMATH_CHECK(g.Unitize());
    QXMATH_CHECK(T.Unitize());
    double theta = 0.0;
    QXMATH_CHECK(T.CCWAngleBetween(f, g, theta));
    // A negative angle reverses the axis, so the arc runs forward from the first contact; X below
    // must be formed with the reversed axis.
    if (theta < 0.0) {
        T = T * -1.0;
        theta = -theta;
    }
    double start = 0.0, end = theta * kDegreesPerRadian;
    // Nearly coincident contacts would give an arc of no length, so it is opened by 60 tolerances
    // of arc length to either side. With tolerance 0.001 and radius 2, h is 0.03 radians, about
    // 1.72 degrees.
    if (std::fabs(end) < 1e-6) {
        double const h = 60.0 * m_dTolerance / m_dRadius * kDegreesPerRadian;
        start = -h;
        end = h;
    }
    GkVector3d X = T * f;
    QXMATH_CHECK(X.Unitize());
    GkAxis2Placement placement;
    QXMATH_CHECK(placement.SetCanonical(C, f, X));
    QxStdAutoPtr<GkBSplineCurve> made;
    QXMATH_CHECK(m_ArcCreator.MakePolynomialArc(context, placement, m_dRadius, start, end, made));
    section.reset(made.release());
    return 1000;
}

long QxBlendSkeleton::DumpForDebuggingOutput(GkTA<GkCurve*>& curves, GkTA<GkSurface*>& surfaces) const
{
    QXMATH_CHECK(m_pFirst->DumpForDebuggingOutput(curves, surfaces));
    QXMATH_CHECK(m_pSecond->DumpForDebuggingOutput(curves, surfaces));
    curves.Add(const_cast<GkBSplineCurve*>(m_pSpine));
    return 1000;
}

QxBlendEdgeMarker::~QxBlendEdgeMarker() {}

long QxBlendEdgeMarker::GetStatus(double s, bool& good) const
{
    QXMATH_CHECK(m_pSkeleton->SectionAvailable(LocalTToGlobal(s), good));
    return 1000;
}

long WeightedParamIntervals(GkExtent1d const& interval, unsigned int n, GkTA<double> const& knots,
                            GkTA<double>& parameters)
{
    // This index runs forward through the knots, so they must be in ascending order. A step with
    // knots in it gets one extra midpoint, however many it holds: over [0, 1] with n = 2 and a
    // knot at 0.3 the result is 0, 0.25, 0.5, 1.
    unsigned long i = 0;
    for (unsigned int j = 0; j <= n; ++j) {
        double const s = j == n ? 1.0 : j * (1.0 / n);
        double const b = interval.Evaluate(s);
        if (j >= 1) {
            double const last = parameters[parameters.GetSize() - 1];
            bool split = false;
            for (; i < knots.GetSize() && b > knots[i]; ++i)
                if (knots[i] >= last)
                    split = true;
            if (split)
                parameters.Add((last + b) / 2.0);
        }
        parameters.Add(b);
    }
    return 1000;
}
