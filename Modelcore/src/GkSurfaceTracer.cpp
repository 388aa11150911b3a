// The surface tracer: construction, the driver, the hooks' base answers,
// curve reversal and curve output.

#include "GkSurfaceTracerInternal.h"

#include "GkBSplineCurve.h"
#include "GkCacheMgr.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkSolutionArray.h"
#include "GkSurface.h"
#include "GkSurfaceCache.h"
#include "GkSurfaceSolveInternal.h"

#include <cstring>

using namespace gktrc;

// Shared with the intersector's output: a cubic B-spline through Hermite
// control points with every knot triple inside.
long my_flush_curve(const GkContext& context, unsigned long dimension, GkTA<GkVector3d>& controlPoints,
                    GkTA<double>& knotValues, GkTA<GkCurve*>& out);

// A constructor has no status to return, so failures are reported and leave the object partly set
// up. Without a surface the tolerance stays 0 and the solver is not configured; DoTrace looks for
// the surface and its cache again before it works.
GkSurfaceTracer::GkSurfaceTracer(const GkSurface* surface, const GkExtent2d& domain)
    : GkGlobalSolver(), m_pContext(nullptr), m_pSurface(surface), m_sDomain(domain),
      m_dAngleTolerance(0.3490658503988659), m_dTolerance(0.0), m_pLoopSeed(nullptr), m_dDirection(1.0),
      m_lClosed(0)
{
    if (!surface) {
        GKTRC_REPORT(1001);
        return;
    }
    // A point that cannot be evaluated counts as the centre, so that its leg
    // adds nothing to the default tolerance.
    GkVector3d pMin, pMid, pMax;
    // The centre is evaluated first because it is the substitute for either corner that fails.
    long status = surface->EvaluatePoint(domain.Evaluate(0.5, 0.5), pMid);
    if (status != 1000) {
        GKTRC_REPORT(status);
        pMid = GkVector3d(0.0, 0.0, 0.0);
    }
    status = surface->EvaluatePoint(domain.GetMin(), pMin);
    if (status != 1000) {
        GKTRC_REPORT(status);
        pMin = pMid;
    }
    status = surface->EvaluatePoint(domain.GetMax(), pMax);
    if (status != 1000) {
        GKTRC_REPORT(status);
        pMax = pMid;
    }
    // The default tolerance is a thousandth of the path from corner to centre to corner: legs of
    // 30 and 20 give 0.05. Going through the centre keeps a size even where both corners meet in
    // one point, as on a closed surface.
    m_dTolerance = ((pMid - pMin).Length() + (pMax - pMid).Length()) / 1000.0;
    m_sPointPool.Initialize(sizeof(GkTracePnt), 100, surface->GetContext());
    // A block holds a hundred points and a march most often takes a few:
    // each point is cleared as it is handed out, not the whole block.
    m_sPointPool.SetClearBlocks(0);

    GkSurfaceCache* cache = gksolve::gksurf_GetSurfaceCache(surface);
    if (!cache) {
        GKTRC_REPORT(1001);
        return;
    }
    SetNumTrees(1);
    m_pTrees[0] = cache->GetTree();
    SetNumVariables(2);
    SetSolverOperation(0);
    SetSolutionRequested(3);
    Set3DTolerance(0.0);
    SetBestAnswerSoFarSq(0.0);
    SetAtDistance(0.0);
}

// The lists forget their nodes; the pool releases every point at once.
GkSurfaceTracer::~GkSurfaceTracer()
{
    m_sStartPoints.Init();
    m_sCurvePoints.Init();
}

// Points are not freed one by one. A point taken off a list, or rejected by the march, stays valid
// memory as long as the pool does. Callers must test for null, which has already been reported.
GkTracePnt* GkSurfaceTracer::NewPoint()
{
    void* element = m_sPointPool.GetNewElement();
    if (!element) {
        GKTRC_REPORT(1002);
        return nullptr;
    }
    // All-zero is the point's empty state.
    std::memset(element, 0, sizeof(GkTracePnt));
    return static_cast<GkTracePnt*>(element);
}

// ---- hooks a subclass supplies ------------------------------------------------------------

long GkSurfaceTracer::LocalPointSolve(const GkTracePnt&, const GkVector2d&, GkTracePnt&, int& found,
                                      GkVector2d&) const
{
    // Cleared before failing, so that a caller looking at found sees a miss.
    found = 0;
    GKTRC_REPORT(1001);
    return 1001;
}

// TraceCurve takes a failure here at the start point as nothing to trace and answers success, so a
// subclass without this hook gets no curve from that start rather than an error.
long GkSurfaceTracer::ComputePointValues(const GkVector2d&, GkTracePnt&, GkTracePnt*, double*)
{
    GKTRC_REPORT(1001);
    return 1001;
}

long GkSurfaceTracer::FindSolutionsOnBoundaryCurve(const GkBSplineCurve&, const GkExtent1d&, unsigned long,
                                                   GkSurfParamType, GkSolutionArray&) const
{
    GKTRC_REPORT(1001);
    return 1001;
}

int GkSurfaceTracer::DoesPointLieOnCurve(GkVector2d&, int) const
{
    GKTRC_REPORT(1001);
    return 0;
}

// ---- the driver -----------------------------------------------------------------------------

long GkSurfaceTracer::DoTrace(const GkContext& context, const double* tolerance, const double* angleTolerance,
                              GkTA<GkCurve*>* curves, GkTA<GkCurve*>* uvCurves, GkTA<double>* deviations)
{
    // Given tolerances overwrite the members and stay in force for later calls that pass null.
    if (tolerance)
        m_dTolerance = *tolerance;
    if (angleTolerance)
        m_dAngleTolerance = *angleTolerance;

    GkSurfaceCache* cache = m_pSurface ? gksolve::gksurf_GetSurfaceCache(m_pSurface) : nullptr;
    if (!cache) {
        GKTRC_REPORT(1006);
        return 1006;
    }
    GkCacheCheckOutIn checkOut(cache);
    if (cache->GetSurfaceContinuity(m_sDomain) <= 2) {
        GKTRC_REPORT(1007);
        return 1007;
    }
    GkTemporaryChangeValue<int> trims(cache->m_bUseTrims, 0);
    GkTemporaryChangeValue<int> boundary(cache->m_bProcessBoundaryCurves, 1);
    m_pContext = &context;

    // Results gather in local arrays and reach the caller only at the end, so a failure on the way
    // hands over nothing.
    GkTA<GkCurve*> local3d(context), localUV(context);
    GkTA<double> localValues(context);
    GkObjsDelete<GkCurve*> guard3d(&local3d), guardUV(&localUV);

    GKTRC_TRY(FindBoundaryStartPoints(local3d, localUV, localValues));

    // The last node is fetched afresh each round because tracing changes this list: TraceCurve may
    // queue a new start, and TestPoint removes starts that a curve has reached.
    while (GkTracePnt* start = m_sStartPoints.GetLastNode()) {
        // A point carries its own list links, so it must leave this list before TraceCurve puts it
        // into the curve's list.
        m_sStartPoints.Remove(start);
        m_dDirection = 1.0;
        if (TraceCurve(*start, local3d) != 1000) {
            // A failed trace must not leave its points to the next start,
            // which would continue that curve instead of starting its own.
            my_unlink_all(m_sCurvePoints);
            continue;
        }
        // A start whose tangent left the domain was marched backwards; turning the points round
        // restores the original sense.
        if (m_dDirection == -1.0)
            GKTRC_TRY(ReverseCurveDirection());
        // Each curve is output before the next start is traced, because TraceCurve compares new
        // points with the curves in local3d to drop duplicates.
        GKTRC_TRY(FlushCurve(local3d, localUV, localValues));
    }

    GKTRC_TRY(FindInteriorCurves(local3d, localUV, localValues));

    if (curves) {
        curves->Append(local3d);
        // The pointers now belong to the caller, so the local array must forget them before its
        // guard goes out of scope.
        local3d.ReSet();
    }
    if (uvCurves) {
        uvCurves->Append(localUV);
        localUV.ReSet();
    }
    if (deviations)
        deviations->Append(localValues);
    return 1000;
}

// ---- reversal and output ------------------------------------------------------------------

long GkSurfaceTracer::ReverseCurveDirection()
{
    if (!m_sCurvePoints.GetFirstNode()) {
        GKTRC_REPORT(1006);
        return 1006;
    }
    GkTA<GkTracePnt*> points(*m_pSurface->GetContext());
    m_sCurvePoints.GetAllNodes(points);
    my_unlink_all(m_sCurvePoints);
    double a = 0.0;
    // Walks from the last point to the first and rebuilds the arc lengths from 0 with the same
    // gaps: 0, 1, 4 becomes 0, 3, 4. The gap must be read before the point's own length is
    // overwritten; the point before it still holds its old length.
    for (unsigned long k = points.GetSize(); k-- > 0;) {
        GkTracePnt* p = points[k];
        p->m_vXYZ[1] = -p->m_vXYZ[1];
        p->m_vXYZ[2] = -p->m_vXYZ[2];
        p->m_vUV[1] = -p->m_vUV[1];
        p->m_vUV[2] = -p->m_vUV[2];
        double const d = k > 0 ? p->m_dArcLength - points[k - 1]->m_dArcLength : 0.0;
        p->m_dArcLength = a;
        a += d;
        m_sCurvePoints.Append(p);
    }
    return 1000;
}

// Made by the intersector's output (reported there, and again here by the caller).
long my_point_curve(const GkContext& context, unsigned long dimension, const GkVector3d& p, GkTA<GkCurve*>& out);

// The point list is emptied at once, so every return leaves it clear for the next curve. An empty
// list, a lone ordinary point, or two points closer than the tolerance succeed without output.
long GkSurfaceTracer::FlushCurve(GkTA<GkCurve*>& curves, GkTA<GkCurve*>& uvCurves, GkTA<double>& deviations)
{
    GkContext const& context = m_pContext ? *m_pContext : *m_pSurface->GetContext();
    GkTA<GkTracePnt*> p(context);
    m_sCurvePoints.GetAllNodes(p);
    my_unlink_all(m_sCurvePoints);
    unsigned long const n = p.GetSize();

    if (n == 1 && p[0]->m_lPointType == GK_TRACE_ISOLATED) {
        GKTRC_TRY(my_point_curve(context, 3, p[0]->m_vXYZ[0], curves));
        GKTRC_TRY(my_point_curve(context, 2, GkVector3d(p[0]->m_vUV[0].x, p[0]->m_vUV[0].y, 0.0), uvCurves));
        deviations.Add(p[0]->m_dDeviation);
        return 1000;
    }
    if (n < 2)
        return 1000;
    if (n == 2 && (p[1]->m_vXYZ[0] - p[0]->m_vXYZ[0]).Length() < m_dTolerance)
        return 1000;

    GkTA<GkVector3d> xyz(context), uv(context);
    GkTA<double> knots(context);
    double accuracy = 0.0;
    for (unsigned long k = 0; k < n; ++k)
        if (p[k]->m_dDeviation > accuracy)
            accuracy = p[k]->m_dDeviation;
    // Each span becomes a cubic Bezier piece whose inner control points lie a third of the span
    // along the end tangents; for h = 3 that is one tangent length in from either end.
    // Neighbouring spans share their joint, so n points give 3(n - 1) + 1 control points and n
    // knot values: 7 and 3 for three points.
    for (unsigned long k = 1; k < n; ++k) {
        GkTracePnt const& a = *p[k - 1];
        GkTracePnt const& b = *p[k];
        double const h = b.m_dArcLength - a.m_dArcLength;
        GkVector3d const ua(a.m_vUV[0].x, a.m_vUV[0].y, 0.0), ub(b.m_vUV[0].x, b.m_vUV[0].y, 0.0);
        GkVector3d const ta(a.m_vUV[1].x, a.m_vUV[1].y, 0.0), tb(b.m_vUV[1].x, b.m_vUV[1].y, 0.0);
        if (k == 1) {
            knots.Add(a.m_dArcLength);
            xyz.Add(a.m_vXYZ[0]);
            uv.Add(ua);
        }
        knots.Add(b.m_dArcLength);
        xyz.Add(a.m_vXYZ[0] + a.m_vXYZ[1] * (h / 3.0));
        xyz.Add(b.m_vXYZ[0] - b.m_vXYZ[1] * (h / 3.0));
        xyz.Add(b.m_vXYZ[0]);
        uv.Add(ua + ta * (h / 3.0));
        uv.Add(ub - tb * (h / 3.0));
        uv.Add(ub);
    }
    // Both curves take the same knot values, so equal parameters name matching places in space and
    // on the surface.
    GKTRC_TRY(my_flush_curve(context, 3, xyz, knots, curves));
    GKTRC_TRY(my_flush_curve(context, 2, uv, knots, uvCurves));
    // One value per curve pair, the worst at its points, keeps the three output arrays in step.
    deviations.Add(accuracy);
    return 1000;
}
