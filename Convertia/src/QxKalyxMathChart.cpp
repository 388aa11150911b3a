// The chart of one surface intersection: its points from the input, the
// points where the intersection leaves a surface, and refinement of the
// gaps by bisection between good points.

#include "QxKalyxMathInternal.h"

#include "QxKalyxSpxObject.h"

#include "GkBSplineCurve.h"
#include "GkContext.h"
#include "GkExtent1d.h"
#include "GkSurface.h"
#include "gkos_error.h"

#include <cstdint>

namespace {

// Refinement stops here: a chart is a sampling of one curve, and a step far
// below the chart's spacing must not grow it without end.
std::uint32_t const kMostChartPoints = 1000;

// Any index from 0 up to the size is allowed for at, and the size itself appends. The list is
// checked after the insert, so a failed growth comes back as a status.
long my_Insert(QxStdVector<QxSurfaceSurfaceIntersectionPoint>& points, std::uint32_t at,
               QxSurfaceSurfaceIntersectionPoint const& point)
{
    points.insert(points.begin() + at, point);
    return QxFOIsOkay(points);
}

} // namespace

// ---- the chart --------------------------------------------------------------------------------

QxIntersectionChart::QxIntersectionChart(GkContext const& context, QxIntersectionSurface* first,
                                         QxIntersectionSurface* second, double tolerance, double maximumDistance)
    : m_rContext(context), m_pFirst(first), m_pSecond(second), m_dTolerance(tolerance),
      m_dMaximumDistance(maximumDistance), m_dLargestGoodDrop(tolerance)
{
}

// The copy takes over the settings, including a tolerance that was already raised, but none of the
// points: its m_aPoints starts empty until SetupChart or SetNewChart fills it. Both charts then
// refer to the same two surfaces.
QxIntersectionChart::QxIntersectionChart(QxIntersectionChart& other)
    : m_rContext(other.m_rContext), m_pFirst(other.m_pFirst), m_pSecond(other.m_pSecond),
      m_dTolerance(other.m_dTolerance), m_dMaximumDistance(other.m_dMaximumDistance),
      m_dLargestGoodDrop(other.m_dLargestGoodDrop)
{
}

QxIntersectionChart::~QxIntersectionChart() {}

// Appends to whatever the chart already holds. Each input point that is kept goes through MakeSIP,
// which may also raise m_dLargestGoodDrop.
long QxIntersectionChart::SetupChart(QxStdVector<GkVector3d> const& points)
{
    QXMATH_CHECK(QxFOIsOkay(points));
    for (std::uint32_t i = 0; i < points.size(); ++i) {
        // The distance is taken from the last point kept, not the last one read, so a run of tiny
        // steps still adds up. With a tolerance of 0.01 the limit is 0.05: of points at 0, 0.03
        // and 0.06 along a line, the second is skipped and the third is kept.
        if (m_aPoints.size() != 0 && (points[i] - m_aPoints[m_aPoints.size() - 1].GetPoint()).Length() <
                                         5.0 * m_dTolerance)
            continue;
        QxSurfaceSurfaceIntersectionPoint made;
        QXMATH_CHECK(MakeSIP(points[i], true, made));
        m_aPoints.push_back(made);
        QXMATH_CHECK(QxFOIsOkay(m_aPoints));
    }
    return 1000;
}

// Besides building the point, this records how far a good point had to be moved to reach the
// surfaces; CheckIfToleranceNeedsAdjusting reads that record later.
long QxIntersectionChart::MakeSIP(GkVector3d const& point, bool useFindUV, QxSurfaceSurfaceIntersectionPoint& result)
{
    double largest = 0.0;
    result = QxSurfaceSurfaceIntersectionPoint(m_pFirst, m_pSecond, useFindUV, point, m_dTolerance, m_dMaximumDistance,
                                               largest);
    // Points that miss a surface do not count here. Their distances say how far the curve has left
    // the surface, not how inexact the input is, and would inflate the tolerance.
    if (result.AreBothSurfacesDropGood() && largest > m_dLargestGoodDrop)
        m_dLargestGoodDrop = largest;
    return 1000;
}

// The tolerance only ever rises. A largest good drop of 0.03 against a tolerance of 0.01 gives
// 0.06, and a second call changes nothing unless a larger drop was recorded in between. Call it
// after the points are made, since SetupChart has to record the drops first.
long QxIntersectionChart::CheckIfToleranceNeedsAdjusting()
{
    if (2.0 * m_dLargestGoodDrop > m_dTolerance)
        m_dTolerance = 2.0 * m_dLargestGoodDrop;
    return 1000;
}

// With fewer than two points there is no gap to measure and the result is 1e50, so a caller must
// not take it for a real length.
double QxIntersectionChart::GetMinDistanceBetweenPoints() const
{
    double least = 1e50;
    for (std::uint32_t i = 1; i < m_aPoints.size(); ++i) {
        double const d = m_aPoints[i - 1].DistanceBetween(m_aPoints[i]);
        if (d < least)
            least = d;
    }
    return least;
}

double QxIntersectionChart::GetTotalDistanceBetweenPoints() const
{
    double total = 0.0;
    for (std::uint32_t i = 1; i < m_aPoints.size(); ++i)
        total += m_aPoints[i - 1].DistanceBetween(m_aPoints[i]);
    return total;
}

// The size is unsigned, so the guard also keeps size - 1 from wrapping round on an empty chart.
// Three points have two gaps: a total of 6 gives an average of 3.
double QxIntersectionChart::GetAverageDistanceBetweenPoints() const
{
    return m_aPoints.size() < 2 ? 0.0 : GetTotalDistanceBetweenPoints() / (m_aPoints.size() - 1);
}

// Looks for neighbours of which one lies on both surfaces and the other does not, and marks the
// place between them where the intersection ends. Pairs that are both good or both bad are left as
// they are.
long QxIntersectionChart::AddEdgeCases(double step)
{
    for (std::uint32_t i = 1; i < m_aPoints.size(); ++i) {
        bool const earlier = m_aPoints[i - 1].AreBothSurfacesDropGood();
        bool const later = m_aPoints[i].AreBothSurfacesDropGood();
        if (earlier == later)
            continue;
        // g is the index of the good point and n that of the other one, whichever comes first
        // along the chart.
        std::uint32_t const g = earlier ? i - 1 : i;
        std::uint32_t const n = earlier ? i : i - 1;
        QxIntersectionSurface* s1 = m_pFirst;
        QxIntersectionSurface* s2 = m_pSecond;
        // s1 becomes the second surface when the point n has left the first one, so a surface that
        // n still lies on is handed over first.
        if (!m_aPoints[n].IsFirstSurfaceDropGood()) {
            s1 = m_pSecond;
            s2 = m_pFirst;
        }
        // A has to be the good end, because the search in GetEdge starts from t = 0 without
        // testing it.
        GkVector3d const A = m_aPoints[g].GetPoint(), B = m_aPoints[n].GetPoint();
        bool found = false;
        GkVector3d E;
        QXMATH_CHECK(GetEdgePoint(m_rContext, s1->GetSurface(), s2->GetSurface(), m_dTolerance, A, B, step, found, E));
        // An edge this near to either end would add a gap of the order of the tolerance and tell
        // nothing new, so the pair stays unchanged.
        if (!found || (E - A).Length() <= 10.0 * m_dTolerance || (E - B).Length() <= 10.0 * m_dTolerance)
            continue;
        QxSurfaceSurfaceIntersectionPoint made;
        QXMATH_CHECK(MakeSIP(E, false, made));
        // An edge close to the good point replaces it instead of leaving a very short gap. With a
        // step of 1.0, an edge 0.05 away from A takes its place, while one 0.3 away is inserted.
        if ((E - A).Length() < step / 10.0) {
            m_aPoints[g] = made;
        } else {
            // Index i lies between the pair whichever end is the good one. The extra increment
            // steps over the new point, which would otherwise be paired with the old point i and
            // searched again.
            QXMATH_CHECK(my_Insert(m_aPoints, i, made));
            ++i;
        }
    }
    return 1000;
}

// Halves gaps until each is shorter than step; a gap exactly as long as step is still divided. If
// every new point fell midway, a gap of 1.0 with a step of 0.3 would go through 0.5 to 0.25 and
// gain three points.
long QxIntersectionChart::RefineChart(double step)
{
    // A step that is not positive would subdivide for ever.
    if (!(step > 0.0))
        QXMATH_FAIL(1001);
    for (std::uint32_t i = 1; i < m_aPoints.size(); ++i) {
        QxSurfaceSurfaceIntersectionPoint const a = m_aPoints[i - 1], b = m_aPoints[i];
        if (a.DistanceBetween(b) < step)
            continue;
        // The limit is tested only when another point is needed, so a chart of 1000 points whose
        // gaps are all short enough still succeeds.
        if (m_aPoints.size() >= kMostChartPoints)
            QXMATH_FAIL(1001);
        QxSurfaceSurfaceIntersectionPoint made;
        if (a.AreBothSurfacesDropGood() && b.AreBothSurfacesDropGood())
            QXMATH_CHECK(SubdivideIntersection(a, b, made));
        else
            QXMATH_CHECK(SubdivideNonIntersection(a, b, made));
        QXMATH_CHECK(my_Insert(m_aPoints, i, made));
        // Undoes the loop's increment, so the left half of the divided gap is measured next and
        // the loop moves on only when that half is short enough. As i is at least 1, this cannot
        // go below zero.
        --i;
    }
    return 1000;
}

// The subdivider may return several points between a and b. Only one is used per call, and
// RefineChart comes back for whatever gaps remain too long.
long QxIntersectionChart::SubdivideIntersection(QxSurfaceSurfaceIntersectionPoint const& a,
                                                QxSurfaceSurfaceIntersectionPoint const& b,
                                                QxSurfaceSurfaceIntersectionPoint& result)
{
    QxIntersectionSubdivider subdivider(m_pFirst->GetSurface(), m_pSecond->GetSurface(), m_dTolerance);
    QxStdVector<QxSurfaceSurfaceIntersectionPoint> found;
    QXMATH_CHECK(subdivider.SubdivideIntersection(a, b, found));
    if (found.size() == 0)
        QXMATH_FAIL(1001);
    double best = 0.0;
    for (std::uint32_t i = 0; i < found.size(); ++i) {
        // The point whose distances to a and b differ least is the most central one. Distances of
        // 0.4 and 0.6 (difference 0.2) win over 0.3 and 0.8 (difference 0.5).
        double const imbalance = std::fabs(found[i].DistanceBetween(a) - found[i].DistanceBetween(b));
        if (i == 0 || imbalance < best) {
            best = imbalance;
            result = found[i];
        }
    }
    return 1000;
}

// Used when at least one end is off a surface, so no true intersection point can be expected
// between them. The new point is kept on a surface that both ends share, the first one by
// preference, or is the plain midpoint if they share none.
long QxIntersectionChart::SubdivideNonIntersection(QxSurfaceSurfaceIntersectionPoint const& a,
                                                   QxSurfaceSurfaceIntersectionPoint const& b,
                                                   QxSurfaceSurfaceIntersectionPoint& result)
{
    QxIntersectionSurface* on = nullptr;
    GkVector2d ua, ub;
    if (a.IsFirstSurfaceDropGood() && b.IsFirstSurfaceDropGood()) {
        on = m_pFirst;
        ua = a.GetFirstUV();
        ub = b.GetFirstUV();
    } else if (a.IsSecondSurfaceDropGood() && b.IsSecondSurfaceDropGood()) {
        on = m_pSecond;
        ua = a.GetSecondUV();
        ub = b.GetSecondUV();
    }
    GkVector3d const middle = (a.GetPoint() + b.GetPoint()) * 0.5;
    GkVector3d P = middle;
    if (on) {
        QXMATH_CHECK(on->EvaluatePoint((ua + ub) * 0.5, P));
        // The mean of two parameter pairs need not lie near the mean of the points. On a surface
        // closed in u, values just either side of the seam average to the far side. The midpoint
        // in space is then dropped onto the surface instead, and must pass the same test.
        if (!IsBetween(a.GetPoint(), b.GetPoint(), P)) {
            GkVector2d uv;
            double distance = 0.0;
            QXMATH_CHECK(on->DropPoint(middle, m_dTolerance, P, uv, distance));
            if (!IsBetween(a.GetPoint(), b.GetPoint(), P))
                QXMATH_FAIL(1001);
        }
    }
    double largest = 0.0;
    // Built directly and not through MakeSIP, so these points leave m_dLargestGoodDrop alone.
    result = QxSurfaceSurfaceIntersectionPoint(m_pFirst, m_pSecond, false, P, m_dTolerance, m_dMaximumDistance,
                                               largest);
    return 1000;
}

long QxIntersectionChart::SetNewChart(QxStdVector<QxSurfaceSurfaceIntersectionPoint> const& points)
{
    m_aPoints = points;
    return QxFOIsOkay(m_aPoints);
}

// Appends to points without clearing it first.
long QxIntersectionChart::GetPoints(QxStdVector<GkVector3d>& points) const
{
    for (std::uint32_t i = 0; i < m_aPoints.size(); ++i)
        points.push_back(m_aPoints[i].GetPoint());
    return QxFOIsOkay(points);
}

// The lists are filled before the export function is looked up, so a caller gets the points and
// surfaces even where none is installed, and that case counts as success.
long QxIntersectionChart::Dump(QxStdString const& fileName, unsigned int mode, GkTA<GkVector3d>& points,
                               GkTA<GkCurve*>& curves, GkTA<GkSurface*>& surfaces)
{
    if (fileName.InError())
        QXMATH_FAIL(1001);
    // Mode 2 keeps only the points that miss at least one surface; other modes list them all.
    for (std::uint32_t i = 0; i < m_aPoints.size(); ++i)
        if (mode != 2 || !m_aPoints[i].AreBothSurfacesDropGood())
            points.Add(m_aPoints[i].GetPoint());
    surfaces.Add(m_pFirst->GetSurface());
    surfaces.Add(m_pSecond->GetSurface());
    QxDebuggingCadExportFunction const write = GetDebuggingCadExportInterface();
    if (!write)
        return 1000;
    QxNullLogger logger;
    QxExportOptions const options;
    QxHeaderInfo header;
    QXMATH_CHECK(header.SetGlobalUnits(QxUnits(4), 1.0));
    QXMATH_CHECK(write(fileName.c_str(), logger, options, header, &points, &curves, &surfaces, nullptr, nullptr,
                       nullptr, nullptr));
    return 1000;
}

long QxIntersectionChart::Dump(QxStdString const& fileName, unsigned int mode)
{
    GkTA<GkVector3d> points(m_rContext);
    GkTA<GkCurve*> curves(m_rContext);
    GkTA<GkSurface*> surfaces(m_rContext);
    return Dump(fileName, mode, points, curves, surfaces);
}

// ---- edge markers -----------------------------------------------------------------------------

QxEdgeMarker::~QxEdgeMarker() {}

long QxEdgeMarker::GetEdge(QxEdgeMarker const& marker, double precision, double& t)
{
    t = 0.0;
    double at = 0.5, step = 0.25;
    while (step > precision) {
        bool good = false;
        QXMATH_CHECK(marker.GetStatus(at, good));
        if (good) {
            t = at;
            at += step;
        } else {
            at -= step;
        }
        step /= 2.0;
    }
    return 1000;
}

QxIntersectionEdgeMarker::QxIntersectionEdgeMarker(double tolerance, GkSurface const* first, GkSurface const* second,
                                                   GkVector3d A, GkVector3d B, double maximumMove)
    : m_dTolerance(tolerance), m_pFirst(first), m_pSecond(second), m_sA(A), m_sB(B), m_dMaximumMove(maximumMove)
{
}

QxIntersectionEdgeMarker::~QxIntersectionEdgeMarker() {}

// A position counts as good only if the search from it converges and ends nearby. Without the
// limit on the move, a start beyond the edge could slide back to the intersection and pass for
// good.
long QxIntersectionEdgeMarker::GetStatus(double t, bool& good) const
{
    good = false;
    GkVector3d const start = GetPoint(t);
    GkVector3d on;
    QXMATH_CHECK(FindIntersection(m_pFirst, m_pSecond, m_dTolerance, start, good, on));
    if (good && (on - start).Length() > m_dMaximumMove)
        good = false;
    return 1000;
}

// A is the good end and B the other. The bisection yields only a parameter, so the point itself is
// found by one more search from there. When found is false, edgePoint may still have been written.
long GetEdgePoint(GkContext const& context, GkSurface const* first, GkSurface const* second, double tolerance,
                  GkVector3d const& A, GkVector3d const& B, double maximumMove, bool& found, GkVector3d& edgePoint)
{
    (void)context;
    found = false;
    QxIntersectionEdgeMarker const marker(tolerance, first, second, A, B, maximumMove);
    double t = 0.0;
    QXMATH_CHECK(QxEdgeMarker::GetEdge(marker, tolerance, t));
    bool converged = false;
    QXMATH_CHECK(FindIntersection(first, second, tolerance, marker.GetPoint(t), converged, edgePoint));
    // A positive t comes from a search that converged from this same start, so failing now breaks
    // an assumption and is asserted. At t = 0 nothing was tested before, and failure is an
    // ordinary outcome.
    if (!converged) {
        if (t == 0.0)
            QXMATH_FAIL(1001);
        long const status = qx_assert2(false, "QxKalyxMath", __LINE__, 1005);
        if (status != 1000)
            return status;
    }
    found = (edgePoint - A).Length() >= 10.0 * tolerance;
    return 1000;
}

// ---- subdivision ------------------------------------------------------------------------------

QxIntersectionSubdivider::QxIntersectionSubdivider(GkSurface const* first, GkSurface const* second, double tolerance)
    : m_pFirst(first), m_pSecond(second), m_dTolerance(tolerance)
{
}

QxIntersectionSubdivider::~QxIntersectionSubdivider() {}

// Solves for points at 0.25, 0.5 and 0.75 between a and b, working inwards from both ends because
// a search is easier next to a known point. Where one fails, TryIntersection queues a nearer
// parameter first. m_Points holds the solved points in order of parameter, with a at 0 and b at 1.
long QxIntersectionSubdivider::SubdivideIntersection(QxSurfaceSurfaceIntersectionPoint const& a,
                                                     QxSurfaceSurfaceIntersectionPoint const& b,
                                                     QxStdVector<QxSurfaceSurfaceIntersectionPoint>& results)
{
    // Every change of a container is checked before the next one reads it.
    QxStdSet<double> pending;
    for (double t : {0.25, 0.5, 0.75}) {
        pending.insert(t);
        QXMATH_CHECK(QxFOIsOkay(pending));
    }
    m_Points.clear();
    QXMATH_CHECK(QxFOIsOkay(m_Points));
    m_Points[0.0] = a;
    QXMATH_CHECK(QxFOIsOkay(m_Points));
    m_Points[1.0] = b;
    QXMATH_CHECK(QxFOIsOkay(m_Points));
    unsigned int passes = 0;
    while (pending.size() != 0) {
        // Each pass tries the lowest and then the highest pending parameter. Failures add entries,
        // so the count of passes is what bounds the loop.
        if (++passes >= 100)
            QXMATH_FAIL(1001);
        QXMATH_CHECK(TryIntersection(*pending.begin(), true, pending));
        if (pending.size() != 0)
            QXMATH_CHECK(TryIntersection(*(pending.end() - 1), false, pending));
    }
    std::uint32_t const n = m_Points.size();
    // The first and last entries are a and b themselves and are left out. If nothing was solved
    // between them, results gains nothing.
    for (std::uint32_t i = 1; i + 1 < n; ++i)
        results.push_back(m_Points.begin()[i].second);
    return QxFOIsOkay(results);
}

// t is passed by value, so it stays valid while pending is changed. It leaves the set once it is
// solved or its bracket is too short to matter; after a failure it stays for another try.
long QxIntersectionSubdivider::TryIntersection(double t, bool fromLow, QxStdSet<double>& pending)
{
    bool close = false, found = false;
    QxSurfaceSurfaceIntersectionPoint point;
    QXMATH_CHECK(SubdivideIntersection(t, close, found, point));
    if (close || found) {
        if (found) {
            m_Points[t] = point;
            QXMATH_CHECK(QxFOIsOkay(m_Points));
        }
        pending.erase(t);
        return QxFOIsOkay(pending);
    }
    QxStdPair<double, QxSurfaceSurfaceIntersectionPoint> const* low = nullptr;
    QxStdPair<double, QxSurfaceSurfaceIntersectionPoint> const* high = nullptr;
    QXMATH_CHECK(GetBracket(t, low, high));
    double const width = fromLow ? t - low->first : high->first - t;
    // If 0.25 keeps failing next to 0, the tries go to 0.125, 0.0625 and so on, and this test ends
    // the descent after twelve halvings.
    if (width < 0.0001)
        QXMATH_FAIL(1001);
    // The new parameter lies between t and the solved neighbour on the side being worked from, so
    // the next pass from that side takes it before t. Once it is solved, t has a closer bracket.
    pending.insert(fromLow ? (low->first + t) / 2.0 : (t + high->first) / 2.0);
    return QxFOIsOkay(pending);
}

long QxIntersectionSubdivider::SubdivideIntersection(double t, bool& close, bool& found,
                                                     QxSurfaceSurfaceIntersectionPoint& result)
{
    close = false;
    found = false;
    QxStdPair<double, QxSurfaceSurfaceIntersectionPoint> const* low = nullptr;
    QxStdPair<double, QxSurfaceSurfaceIntersectionPoint> const* high = nullptr;
    QXMATH_CHECK(GetBracket(t, low, high));
    if (low->second.DistanceBetween(high->second) < m_dTolerance) {
        close = true;
        return 1000;
    }
    // The parameter is rescaled to its bracket: 0.75 between solved points at 0.25 and 1 becomes
    // 0.5 / 0.75, about 0.667.
    double const fraction = (t - low->first) / (high->first - low->first);
    return ::SubdivideIntersection(m_pFirst, m_pSecond, m_dTolerance, low->second, high->second, fraction, found,
                                   result);
}

// Finds the solved neighbours on both sides of t. The pointers lead into m_Points itself and must
// not be used after an entry is added to it. A t that is already solved fails the second
// assertion.
long QxIntersectionSubdivider::GetBracket(double t, QxStdPair<double, QxSurfaceSurfaceIntersectionPoint> const*& low,
                                          QxStdPair<double, QxSurfaceSurfaceIntersectionPoint> const*& high)
{
    QxStdMap<double, QxSurfaceSurfaceIntersectionPoint> const& points = m_Points;
    high = points.lower_bound(t);
    low = nullptr;
    // Checked before stepping back, since high - 1 needs an entry in front of it and high itself
    // must be a real entry.
    bool const inside = high != points.begin() && high != points.end();
    long status = qx_assert2(inside, "QxKalyxMath", __LINE__, 1005);
    if (status != 1000)
        return status;
    low = high - 1;
    status = qx_assert2(low->first < t && t < high->first, "QxKalyxMath", __LINE__, 1005);
    return status;
}

long SubdivideIntersection(GkSurface const* first, GkSurface const* second, double tolerance,
                           QxSurfaceSurfaceIntersectionPoint const& a, QxSurfaceSurfaceIntersectionPoint const& b,
                           double fraction, bool& found, QxSurfaceSurfaceIntersectionPoint& result)
{
    found = false;
    GkVector3d start;
    QXMATH_CHECK(GetStartingPoint(first, second, tolerance, a, b, fraction, start));
    bool converged = false;
    QXMATH_CHECK(FindIntersection(first, second, tolerance, start, converged, result));
    // The search may converge to another part of the intersection, so a point outside the stretch
    // from a to b is refused. That is not an error: found is false, and result must then be
    // ignored.
    found = converged && IsBetween(a, b, result);
    return 1000;
}

long GetStartingPoint(GkSurface const* first, GkSurface const* second, double tolerance,
                      QxSurfaceSurfaceIntersectionPoint const& a, QxSurfaceSurfaceIntersectionPoint const& b,
                      double fraction, GkVector3d& start)
{
    GkVector3d candidates[3];
    QXMATH_CHECK(first->EvaluatePoint(a.GetFirstUV() + (b.GetFirstUV() - a.GetFirstUV()) * fraction, candidates[0]));
    QXMATH_CHECK(
        second->EvaluatePoint(a.GetSecondUV() + (b.GetSecondUV() - a.GetSecondUV()) * fraction, candidates[1]));
    candidates[2] = a.GetPoint() + (b.GetPoint() - a.GetPoint()) * fraction;
    bool any = false;
    double best = 0.0;
    for (GkVector3d const& c : candidates) {
        if (!IsBetween(a.GetPoint(), b.GetPoint(), c))
            continue;
        GkVector3d foot;
        GkVector2d uv;
        double d1 = 0.0, d2 = 0.0;
        // A failed drop rules out this candidate only; the call fails when none of the three is
        // left.
        if (DropPoint(first, c, tolerance, foot, uv, d1) != 1000 || DropPoint(second, c, tolerance, foot, uv, d2) != 1000)
            continue;
        if (!any || d1 + d2 < best) {
            any = true;
            best = d1 + d2;
            start = c;
        }
    }
    if (!any)
        QXMATH_FAIL(1001);
    return 1000;
}

// Points between first and last may still be bad. At least two good points are needed, since a
// single one gives first equal to last.
long FindFirstAndLastGood(QxIntersectionChart& chart, unsigned int& first, unsigned int& last)
{
    unsigned int const n = chart.ChartSize();
    // n is no valid index and so marks that no good point has been met yet; it also makes the
    // final comparison fail when there is none.
    first = n;
    last = 0;
    for (unsigned int i = 0; i < n; ++i)
        if (chart.GetPoint(i).AreBothSurfacesDropGood()) {
            if (first == n)
                first = i;
            last = i;
        }
    if (!(first < last))
        QXMATH_FAIL(1001);
    return 1000;
}

double ChartLength(QxStdVector<GkVector3d> const& points)
{
    double length = 0.0;
    for (std::uint32_t i = 1; i < points.size(); ++i)
        length += (points[i] - points[i - 1]).Length();
    return length;
}

// Measures one way only, from the points to the curve, so a curve that bulges between two points
// is not noticed. An empty list gives 0.
double DistanceChartToCurve(QxStdVector<GkVector3d> const& points, GkBSplineCurve const* curve, double tolerance)
{
    double largest = 0.0;
    GkExtent1d const interval = curve->GetNaturalInterval();
    for (std::uint32_t i = 0; i < points.size(); ++i) {
        int found = 0;
        double t = 0.0, distance = 0.0;
        // One point that cannot be dropped spoils the whole measure, and 1e50 makes a comparison
        // with any ordinary tolerance fail.
        if (curve->DropPoint(interval, points[i], nullptr, tolerance, nullptr, found, t, distance) != 1000 || !found)
            return 1e50;
        if (distance > largest)
            largest = distance;
    }
    return largest;
}
