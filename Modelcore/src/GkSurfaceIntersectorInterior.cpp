// Interior curves: closed loops and other curves that reach no boundary of
// either parameter box.

#include "GkSurfaceIntersectorInternal.h"

#include "GkBSplineSurface.h"
#include "GkCacheMgr.h"
#include "GkCurve.h"
#include "GkCurveCache.h"
#include "GkCurveSolveInternal.h"
#include "GkSolutionArray.h"
#include "GkSurface.h"
#include "GkSurfaceCache.h"
#include "GkSurfaceSolveInternal.h"
#include "gkos_error.h"

using namespace gkssi;

// Finds intersection curves that lie wholly inside both parameter boxes and adds them to the
// caller's arrays. The search solves for patch pairs of the two surfaces that come within
// tolerance, drops pairs where a known curve already passes, refines one start point in a
// remaining pair and traces from it. Since traced curves join the same array that the later pairs
// are tested against, a loop crossing many pairs is meant to be traced once. A trace marches
// forward and, if the curve did not close, turns the collected points round and marches the other
// way from the same start. The march sign and loop-closing point are members, so they are reset
// after a trace.
long GkSurfaceIntersector::TraceInteriorCurve(const GkVector2d& uv1, const GkVector2d& uv2, GkTA<GkCurve*>& curves,
                                              GkTA<GkCurve*>& uvCurves1, GkTA<GkCurve*>& uvCurves2,
                                              GkTA<GkTsectCurveType>& types, GkTA<double>& values)
{
    GkTsectPnt* point = NewPoint();
    if (!point)
        return 1002;
    GkVector2d uv[2] = {uv1, uv2};
    // A start whose values cannot be computed gives no curve but is not an error, so the search
    // goes on with the next pair.
    if (ComputePointValues(uv, *point, nullptr, nullptr) != 1000)
        return 1000;
    m_pLoopClosePoint = point;
    m_dMarchSign = 1.0;
    long status = TraceCurve(*point, curves);
    if (status == 1000 && !m_bCurveClosed && m_lCurvePoints.GetFirstNode()) {
        status = ReverseCurveDirection();
        if (status == 1000) {
            m_dMarchSign = -1.0;
            status = TraceCurve(*point, curves);
            m_dMarchSign = 1.0;
            // The second reversal restores the forward order of the points before they are
            // flushed.
            if (status == 1000)
                status = ReverseCurveDirection();
        }
    }
    if (status == 1000)
        status = FlushCurve(curves, uvCurves1, uvCurves2, types, values);
    m_pLoopClosePoint = nullptr;
    m_dMarchSign = 1.0;
    if (status != 1000) {
        // Points left in the member list would become part of the next curve traced.
        my_unlink_all(m_lCurvePoints);
        GKSSI_REPORT(status);
        return status;
    }
    return 1000;
}

// Sets skip when a curve's box tree meets the overlap of the two node boxes. This is a box test:
// it can skip a pair without showing that the curves coincide.
long GkSurfaceIntersector::KnownCurveInPair(const GkTreeNode* node1, const GkTreeNode* node2,
                                            const GkTA<GkCurve*>& curves, int& skip) const
{
    skip = 0;
    GkExtent3d box1 = node1->m_sBox;
    // With tolerance 0.001, a box ending at 1.0 and one starting at 1.0005 still overlap once the
    // first is grown.
    box1.ExpandAbsolute(m_dTolerance);
    GkExtent3d B;
    if (box1.AreDisjoint(node2->m_sBox)) {
        GKSSI_REPORT(1007);
        return 1007;
    }
    GKSSI_TRY(box1.Intersect(node2->m_sBox, B));
    for (unsigned long i = 0; i < curves.GetSize(); ++i) {
        if (!curves[i])
            continue;
        my_search_cache object(*curves[i]);
        if (!object.Get()) {
            GKSSI_REPORT(1006);
            return 1006;
        }
        // Keeps the cache checked out while its tree is in use.
        GkCacheCheckOutIn hold(object.Get());
        GkTree* tree = object.Get()->GetTree();
        if (tree && tree->IntersectsBox(B)) {
            skip = 1;
            return 1000;
        }
    }
    return 1000;
}

long GkSurfaceIntersector::FindInteriorCurves(GkTA<GkCurve*>& curves, GkTA<GkCurve*>& uvCurves1,
                                              GkTA<GkCurve*>& uvCurves2, GkTA<GkTsectCurveType>& types,
                                              GkTA<double>& values)
{
    if (m_bSelfIntersection) {
        GKSSI_REPORT(1001);
        return 1001;
    }
    GkSolution buffer[200];
    GkSolutionArray pairs(200, buffer);
    GKSSI_TRY(m_pSurfaces[0]->GlobalSurfaceSolve(m_sDomains[0], *m_pSurfaces[1], m_sDomains[1], 0, m_dTolerance,
                                                 nullptr, nullptr, 3, pairs));
    for (unsigned long i = 0; i < pairs.GetSize(); ++i) {
        GkSolution const pair = pairs[i];
        GkTreeNode* nodes[2] = {pair.m_pNodes[0], pair.m_pNodes[1]};
        if (!nodes[0] || !nodes[1]) {
            GKSSI_REPORT(1006);
            return 1006;
        }
        GkBezierPatch* patches[2];
        for (int s = 0; s < 2; ++s) {
            if (nodes[s]->m_lKind != GK_PATCH_NODE)
                gkos_ErrorMessage(1005L, "GkSurfaceIntersector", (unsigned long)__LINE__, "GK_ASSERT");
            patches[s] = gksolve::my_node_patch(*nodes[s]);
            if (!patches[s]) {
                GKSSI_REPORT(1006);
                return 1006;
            }
        }
        GkBSplineSurface s1(patches[0]->GetBezierPtr(), 1), s2(patches[1]->GetBezierPtr(), 1);
        s1.OnStack(m_pSurfaces[0]->GetContext());
        s2.OnStack(m_pSurfaces[1]->GetContext());
        GkExtent2d const box1 = s1.GetNaturalUVDomain(), box2 = s2.GetNaturalUVDomain();
        int skip = 0;
        GKSSI_TRY(KnownCurveInPair(nodes[0], nodes[1], curves, skip));
        if (skip)
            continue;
        int found = 0;
        // The patch centres are only first guesses; the solution holds u, v on the first surface,
        // then u, v on the second.
        GkSolution solution;
        GKSSI_TRY(m_pSurfaces[0]->LocalSurfaceIntersect(m_sDomains[0], *m_pSurfaces[1], m_sDomains[1], m_dTolerance,
                                                        box1.Evaluate(0.5, 0.5), box2.Evaluate(0.5, 0.5), nullptr,
                                                        nullptr, 1, found, solution));
        if (!found)
            continue;
        GkVector2d const f1(solution.m_sStart[0], solution.m_sStart[1]);
        GkVector2d const f2(solution.m_sStart[2], solution.m_sStart[3]);
        GkVector3d P;
        GKSSI_TRY(m_pSurfaces[0]->EvaluatePoint(f1, P));
        // The box test can miss a known curve, so the refined point itself is checked before
        // tracing.
        if (IsPointOnCurve(P, curves))
            continue;
        GKSSI_TRY(TraceInteriorCurve(f1, f2, curves, uvCurves1, uvCurves2, types, values));
    }
    return 1000;
}
