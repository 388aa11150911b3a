// Points on the two surfaces of an intersection: drops by the kernel's
// global point solver, the wrapper that falls back to an extended surface
// when the intersection runs past a surface's domain, and the alternating
// projection onto both surfaces.

#include "QxKalyxMathInternal.h"

#include "QxKalyxSpxObject.h"
#include "QxSpxCollection.h"

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkExtent1d.h"
#include "GkOffsetSurface.h"
#include "GkSolutionArray.h"
#include "GkSurface.h"

namespace {

// Finds points on surfaces and decides whether they can serve an intersection. The free functions
// drop a point by the kernel's solver and evaluate the foot. The surface wrapper uses them on the
// base surface and turns to a lazily built extended one when a foot isn't good; that switch is
// state which later drops, domains and GetSurface depend on. Intersection points collect one drop
// per surface and mark the unusable ones, while the alternating projection walks from a start
// point to one lying on both surfaces.
double const kNoValue = 1e50;

// The array must not be empty; the callers test its size first.
GkVector2d my_FirstUV(GkSolutionArray& solutions)
{
    return GkVector2d(solutions[0].m_sStart.m_dParameters[0], solutions[0].m_sStart.m_dParameters[1]);
}

} // namespace

// ---- point drops ----------------------------------------------------------------------------

long DropPoint(GkSurface const* surface, GkExtent2d const& extent, GkVector3d const& point, double tolerance,
               GkVector3d& foot, GkVector2d& uv, double& distance)
{
    if (!surface)
        QXMATH_FAIL(1006);
    GkSolutionArray solutions;
    QXMATH_CHECK(surface->GlobalPointSolve(extent, 3, point, tolerance, nullptr, 1, solutions));
    // No solution counts as an error here, unlike in QxDropPoint, which reports it through a flag.
    if (solutions.GetSize() == 0)
        QXMATH_FAIL(1001);
    uv = my_FirstUV(solutions);
    QXMATH_CHECK(surface->EvaluatePoint(uv, foot));
    distance = (foot - point).Length();
    return 1000;
}

long DropPoint(GkSurface const* surface, GkVector3d const& point, double tolerance, GkVector3d& foot, GkVector2d& uv,
               double& distance)
{
    // Tested here as well as in the overload, because the natural domain is read from the surface
    // before that overload runs.
    if (!surface)
        QXMATH_FAIL(1006);
    return DropPoint(surface, surface->GetNaturalUVDomain(), point, tolerance, foot, uv, distance);
}

// A missing foot is an ordinary outcome: the status is 1000, found is false and uvw keeps its old
// value. Callers must look at found before they use uvw.
long QxDropPoint(GkSurface const* surface, GkVector3d const& point, double tolerance, bool& found, GkVector3d& uvw)
{
    found = false;
    if (!surface)
        QXMATH_FAIL(1006);
    GkSolutionArray solutions;
    QXMATH_CHECK(surface->GlobalPointSolve(surface->GetNaturalUVDomain(), 3, point, tolerance, nullptr, 1, solutions));
    if (solutions.GetSize() == 0)
        return 1000;
    GkVector2d const uv = my_FirstUV(solutions);
    uvw = GkVector3d(uv.x, uv.y, 0.0);
    found = true;
    return 1000;
}

// For callers that can't go on without a foot: found being false becomes status 1001.
long QxDropPoint(GkSurface const* surface, GkVector3d const& point, double tolerance, GkVector3d& uvw)
{
    bool found = false;
    QXMATH_CHECK(QxDropPoint(surface, point, tolerance, found, uvw));
    if (!found)
        QXMATH_FAIL(1001);
    return 1000;
}

long QxDropPoint(GkSurface const* surface, GkVector3d const& point, double tolerance, bool& found, GkVector3d& uvw,
                 double& distance)
{
    QXMATH_CHECK(QxDropPoint(surface, point, tolerance, found, uvw));
    // Without a foot the distance isn't written, so it has a meaning just when found is true.
    if (!found)
        return 1000;
    GkVector3d on;
    QXMATH_CHECK(surface->EvaluatePoint(GkVector2d(uvw.x, uvw.y), on));
    distance = (on - point).Length();
    return 1000;
}

long GetParameterValue(GkBSplineCurve const* curve, GkVector3d const& point, double tolerance, double& t,
                       GkVector3d& foot, double& distance)
{
    if (!curve)
        QXMATH_FAIL(1006);
    GkExtent1d const interval = curve->GetNaturalInterval();
    int found = 0;
    double dropped = 0.0;
    QXMATH_CHECK(curve->DropPoint(interval, point, nullptr, tolerance, nullptr, found, t, dropped));
    // The curve's own drop comes first; the global solver is asked when that finds nothing, with
    // room for 16 solutions on the stack, of which the first is used.
    if (!found) {
        GkSolution room[16];
        GkSolutionArray solutions(16, room);
        QXMATH_CHECK(curve->GlobalPointSolve(interval, 3, point, tolerance, nullptr, nullptr, 0, solutions));
        if (solutions.GetSize() == 0)
            QXMATH_FAIL(1001);
        t = solutions[0].m_sStart.m_dParameters[0];
    }
    // Done before the evaluation, so that foot and distance belong to the parameter the caller
    // gets and not to the one before adjustment.
    QxAdjustIfNearKnot(curve->GetQdNurbPointer(), t);
    QXMATH_CHECK(curve->EvaluatePoint(t, foot));
    distance = (foot - point).Length();
    return 1000;
}

// The estimate is at least 15, also for a null surface. An offset surface is judged by its base. A
// spline counts twice the sum of its control points in both directions: 10 by 6 gives 32, while 4
// by 3 gives 14 and is raised to 15.
unsigned int EstimateSamplesNeeded(GkSurface const* surface)
{
    if (!surface)
        return 15;
    if (surface->GetType() == 15400)
        return EstimateSamplesNeeded(static_cast<GkOffsetSurface const*>(surface)->GetBaseSurface());
    if (surface->GetType() == 15002) {
        GkBSplineSurface const* spline = static_cast<GkBSplineSurface const*>(surface);
        unsigned long const n = 2 * (spline->GetNumberControlPoints(0) + spline->GetNumberControlPoints(1));
        return n < 15 ? 15u : static_cast<unsigned int>(n);
    }
    return 15;
}

// ---- the intersection surface ---------------------------------------------------------------

QxIntersectionSurface::QxIntersectionSurface(GkContext const& context, GkSurface const* surface)
    : m_rContext(context), m_pSurface(surface), m_pExpanded(nullptr), m_bUseExpanded(false)
{
    // A null surface is tolerated here and leaves the domain as it was default-built; the other
    // methods read the surface without testing it.
    if (surface)
        m_sDomain = surface->GetNaturalUVDomain();
}

// The extended surface is owned, the base surface belongs to the caller and must outlive the
// wrapper.
QxIntersectionSurface::~QxIntersectionSurface()
{
    delete m_pExpanded;
}

GkSurface const* QxIntersectionSurface::GetSurface() const
{
    return my_UsingExpanded() ? m_pExpanded : m_pSurface;
}

GkSurface* QxIntersectionSurface::GetSurface()
{
    return my_UsingExpanded() ? m_pExpanded : const_cast<GkSurface*>(m_pSurface);
}

// On the base surface the natural domain is returned and not m_sDomain, since ExpandSurface may
// have widened that one beyond what the base covers.
GkExtent2d QxIntersectionSurface::GetDomain() const
{
    return my_UsingExpanded() ? m_sDomain : m_pSurface->GetNaturalUVDomain();
}

long QxIntersectionSurface::EvaluatePoint(GkVector2d const& uv, GkVector3d& point) const
{
    QXMATH_CHECK(GetSurface()->EvaluatePoint(uv, point));
    return 1000;
}

long QxIntersectionSurface::DropPoint(GkVector3d const& point, double tolerance, GkVector3d& foot, GkVector2d& uv,
                                      double& distance) const
{
    // The global qualifier is needed, as the member of the same name hides the free function.
    return ::DropPoint(GetSurface(), m_sDomain, point, tolerance, foot, uv, distance);
}

long QxIntersectionSurface::DropPoint(GkVector3d const& point, bool useExpanded, double tolerance, bool& good,
                                      GkVector3d& foot, GkVector2d& uv, double& distance)
{
    good = false;
    GkSurface const* surface = GetSurface();
    GkExtent2d domain = surface->GetNaturalUVDomain();
    if (useExpanded) {
        // Built on first demand. If no extended surface comes out, the result is status 1000 with
        // good false, which callers treat as a point without a foot and not as an error.
        if (!m_pExpanded)
            ExpandSurface();
        if (!m_pExpanded)
            return 1000;
        surface = m_pExpanded;
        domain = m_sDomain;
    }
    QXMATH_CHECK(::DropPoint(surface, domain, point, tolerance, foot, uv, distance));
    // An interior foot on the base surface is good however far it lies; on
    // the expanded surface only a near one is.
    good = distance < 10.0 * tolerance || (surface != m_pExpanded && !domain.IsPoint2dOnBoundary(uv, 1e-6));
    return 1000;
}

// The tolerance goes both ways: a good foot farther off than it raises it to that distance.
// Starting at 0.001, an interior foot 0.004 away is accepted and leaves 0.004 behind, and a later
// drop with that value counts feet below 0.04 as near.
long QxIntersectionSurface::FindUV(GkVector3d const& point, double& tolerance, bool& good, GkVector3d& foot,
                                   GkVector2d& uv, double& distance)
{
    good = false;
    QXMATH_CHECK(DropPoint(point, false, tolerance, good, foot, uv, distance));
    if (good) {
        if (distance > tolerance)
            tolerance = distance;
        return 1000;
    }
    // With the extended surface already in use there is nothing further to try, and good stays
    // false.
    if (m_bUseExpanded)
        return 1000;
    QXMATH_CHECK(DropPoint(point, true, tolerance, good, foot, uv, distance));
    if (good) {
        if (distance > tolerance)
            tolerance = distance;
        // From here on GetSurface and the later drops work on the extended surface. The switch is
        // made after a good foot, so a failed try leaves the base in use.
        m_bUseExpanded = true;
    }
    return 1000;
}

long QxIntersectionSurface::ExpandSurface()
{
    // Besides saving work, this keeps a second call from widening the domain again.
    if (m_pExpanded)
        return 1000;
    GkOffsetSurface* offset = nullptr;
    // A zero offset keeps the shape of the base surface, while the offset type can be told to
    // extend past its edges.
    QXMATH_CHECK(QxKalyxOffsetSurface(m_rContext, const_cast<GkSurface*>(m_pSurface), 0, 0.0, offset));
    offset->SetAllowExtension(1);
    m_pExpanded = offset;
    // The margin is a quarter of the domain's diagonal: for 3 by 4 the diagonal is 5 and the
    // margin 1.25.
    m_sDomain.ExpandAbsolute(0.25 * m_sDomain.GetSize().Length());
    // The corner points are thrown away; the two evaluations are made for their status, to learn
    // whether the surface can be evaluated at the extremes of the widened domain.
    GkVector3d corner;
    QXMATH_CHECK(m_pExpanded->EvaluatePoint(m_sDomain.GetMin(), corner));
    QXMATH_CHECK(m_pExpanded->EvaluatePoint(m_sDomain.GetMax(), corner));
    return 1000;
}

// Starts again from the natural domain, which discards the wide margin of ExpandSurface, and grows
// just enough to hold the given pairs. A range of 0 to 1 with a seed at 1.2 becomes 0 to 1.2.
void QxIntersectionSurface::SetFinalDomain(GkTA<GkVector2d>& uvs)
{
    m_sDomain = m_pSurface->GetNaturalUVDomain();
    for (unsigned long i = 0; i < uvs.GetSize(); ++i)
        m_sDomain.AddPoint2d(uvs[i]);
}

// Adds a pair on success alone, so a failure leaves the list as it was. A raised tolerance goes
// back to the caller.
long FindUV(QxIntersectionSurface* surface, GkVector3d const& point, double& tolerance, GkTA<GkVector2d>& uvs)
{
    if (!surface)
        QXMATH_FAIL(1006);
    bool good = false;
    GkVector3d foot;
    GkVector2d uv;
    double distance = 0.0;
    QXMATH_CHECK(surface->FindUV(point, tolerance, good, foot, uv, distance));
    if (!good)
        QXMATH_FAIL(1001);
    uvs.Add(uv);
    return 1000;
}

// ---- intersection points --------------------------------------------------------------------

QxSurfaceSurfaceIntersectionPoint::QxSurfaceSurfaceIntersectionPoint(QxIntersectionSurface* first,
                                                                     QxIntersectionSurface* second, bool useFindUV,
                                                                     GkVector3d const& point, double tolerance,
                                                                     double maximumDistance, double& largestDrop)
{
    GkVector3d feet[2];
    GkVector2d uvs[2];
    double distances[2] = {0.0, 0.0};
    long statuses[2] = {1000, 1000};
    QxIntersectionSurface* const surfaces[2] = {first, second};
    for (int k = 0; k < 2; ++k) {
        if (!useFindUV) {
            statuses[k] = surfaces[k]->DropPoint(point, tolerance, feet[k], uvs[k], distances[k]);
            continue;
        }
        bool good = false;
        // The tolerance is this constructor's own copy. If the first surface raises it, the second
        // is searched with the raised value, which FillInPointDetails then uses too.
        statuses[k] = surfaces[k]->FindUV(point, tolerance, good, feet[k], uvs[k], distances[k]);
        if (statuses[k] == 1000 && !good)
            statuses[k] = 1001;
    }
    FillInPointDetails(first, second, feet[0], feet[1], uvs[0], uvs[1], distances[0], distances[1], statuses[0],
                       statuses[1], point, tolerance, maximumDistance, largestDrop);
}

void QxSurfaceSurfaceIntersectionPoint::FillInPointDetails(
    QxIntersectionSurface* first, QxIntersectionSurface* second, GkVector3d firstFoot, GkVector3d secondFoot,
    GkVector2d firstUV, GkVector2d secondUV, double firstDistance, double secondDistance, long firstStatus,
    long secondStatus, GkVector3d const& point, double tolerance, double maximumDistance, double& largestDrop)
{
    (void)firstFoot;
    (void)secondFoot;
    m_sPoint = point;
    QxIntersectionSurface* const surfaces[2] = {first, second};
    GkVector2d* const uvs[2] = {&m_sFirstUV, &m_sSecondUV};
    GkVector2d const given[2] = {firstUV, secondUV};
    double distances[2] = {firstDistance, secondDistance};
    long const statuses[2] = {firstStatus, secondStatus};
    for (int k = 0; k < 2; ++k) {
        *uvs[k] = given[k];
        // With a tolerance of 0.001 and a maximum of 0.1, a foot 0.2 away is bad anywhere. One
        // 0.02 away is bad on the domain's boundary, where the surface may simply have ended, but
        // accepted inside. At 0.004 the boundary isn't looked at.
        bool bad = statuses[k] != 1000 || distances[k] > maximumDistance;
        if (!bad && distances[k] > 5.0 * tolerance)
            bad = surfaces[k]->GetNaturalUVDomain().IsPoint2dOnBoundary(given[k], 1e-6) != 0;
        // The pair kNoValue marks a drop that can't be used. Its distance is zeroed so that
        // largestDrop reflects the usable drops; if both are bad it is 0.
        if (bad) {
            *uvs[k] = GkVector2d(kNoValue, kNoValue);
            distances[k] = 0.0;
        }
    }
    largestDrop = distances[0] > distances[1] ? distances[0] : distances[1];
}

// ---- alternating projection -----------------------------------------------------------------

long FindIntersection(GkSurface const* first, GkSurface const* second, double tolerance, GkVector3d const& start,
                      bool& found, QxSurfaceSurfaceIntersectionPoint& result)
{
    // Gives up after 20 rounds or at the first failed drop, in both cases with status 1000 and
    // found false, so the status alone doesn't tell whether a point was found.
    found = false;
    GkVector3d p = start;
    for (int iteration = 0; iteration < 20; ++iteration) {
        GkVector3d f1, f2;
        GkVector2d uv1, uv2;
        double d1 = 0.0, d2 = 0.0;
        if (DropPoint(first, p, tolerance, f1, uv1, d1) != 1000 || DropPoint(second, p, tolerance, f2, uv2, d2) != 1000)
            return 1000;
        if (d1 < tolerance && d2 < tolerance) {
            found = true;
            result = QxSurfaceSurfaceIntersectionPoint(p, uv1, uv2);
            return 1000;
        }
        // Goes to the foot on the farther surface. Standing on the second surface with d2 = 0 and
        // d1 = 0.5, the point moves to f1; going to the nearer foot would leave it where it is.
        p = d2 < d1 ? f1 : f2;
    }
    return 1000;
}

long FindIntersection(GkSurface const* first, GkSurface const* second, double tolerance, GkVector3d const& start,
                      bool& found, GkVector3d& result)
{
    QxSurfaceSurfaceIntersectionPoint point;
    QXMATH_CHECK(FindIntersection(first, second, tolerance, start, found, point));
    // Without a hit the caller's result keeps its old value.
    if (found)
        result = point.GetPoint();
    return 1000;
}
