// Where the surface tracer begins its curves: start points on the sides of
// the domain, whole sides that lie on the traced set, and interior loops.

#include "GkSurfaceTracerInternal.h"

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkCacheMgr.h"
#include "GkCurve.h"
#include "GkCurveCache.h"
#include "GkCurveSolveInternal.h"
#include "GkExtent3d.h"
#include "GkSolutionArray.h"
#include "GkSurface.h"
#include "GkSurfaceCache.h"
#include "GkSurfaceSolveInternal.h"

#include <cstring>

using namespace gktrc;

namespace {

// Deletes the boundary curves when they belong to this search.
struct IsoCurvesGuard {
    // Not owned by the guard. The array has to be declared before it, so that it is still there
    // when the destructor runs.
    GkTA<GkBSplineCurve*>* curves;
    // Nonzero means the curves belong to someone else, and the destructor then leaves them alone.
    // It is a copy, so the guard must be built after the call that sets the flag.
    int kept;
    ~IsoCurvesGuard()
    {
        if (kept)
            return;
        for (unsigned long i = 0; i < curves->GetSize(); ++i)
            delete (*curves)[i];
    }
};

} // namespace

// Goes round the four sides of the domain. A side that lies wholly on the traced set becomes a
// finished curve; on the others, single solutions become start points. When a whole side succeeds,
// curves, uvCurves and deviations grow by one entry together, so that equal indices belong
// together.
long GkSurfaceTracer::FindBoundaryStartPoints(GkTA<GkCurve*>& curves, GkTA<GkCurve*>& uvCurves,
                                              GkTA<double>& deviations)
{
    GkSurfaceCache* cache = gksolve::gksurf_GetSurfaceCache(m_pSurface);
    if (!cache) {
        GKTRC_REPORT(1006);
        return 1006;
    }
    // Stays checked out until the method returns, since the side curves read below may not be this
    // method's own.
    GkCacheCheckOutIn hold(cache);
    GkContext const& context = m_pContext ? *m_pContext : *m_pSurface->GetContext();
    GkTA<GkBSplineCurve*> iso(context);
    int kept = 1;
    GKTRC_TRY(cache->GetIsoBoundaryCurves(m_sDomain, m_dTolerance, kept, iso));
    IsoCurvesGuard guard{&iso, kept};

    GkVector2d const lo = m_sDomain.GetMin(), hi = m_sDomain.GetMax();
    for (unsigned long side = 0; side < 2; ++side) {
        for (unsigned long direction = 0; direction < 2; ++direction) {
            // The order is low x, low y, high x, high y. For example, side 1 with direction 0 is
            // index 2, the side x = hi.x.
            unsigned long const index = 2 * side + direction;
            GkBSplineCurve* c = index < iso.GetSize() ? iso[index] : nullptr;
            if (!c) {
                GKTRC_REPORT(1006);
                return 1006;
            }
            // Direction 0 holds x fixed and runs over y; direction 1 does the reverse.
            GkExtent1d const I = direction == 0 ? GkExtent1d(lo.y, hi.y) : GkExtent1d(lo.x, hi.x);
            // A side that shrinks to a point in space, like the pole of a sphere, gives neither a
            // curve nor start points.
            if (c->IsDegenerate(1e-12))
                continue;
            double const value = direction == 0 ? (side == 0 ? lo.x : hi.x) : (side == 0 ? lo.y : hi.y);
            int whole = 0;
            GKTRC_TRY(TestIsoCurve((GkSurfParamType)direction, value, whole));
            if (whole) {
                GkVector3d sample;
                GKTRC_TRY(c->EvaluatePoint(I.GetMin() + 0.45678 * (I.GetMax() - I.GetMin()), sample));
                // On a closed surface two opposite sides can be the same curve in space. The first
                // adds it and the second is recognised here by one sample point, so the curve is
                // not added twice.
                if (IsPointOnCurve(sample, curves))
                    continue;
                // The side curve may be freed by the guard or belong to someone else, so the
                // result needs a copy of its own.
                GkBSplineCurve* copy = new (context) GkBSplineCurve(*c);
                if (!copy) {
                    GKTRC_REPORT(1006);
                    return 1006;
                }
                // From here on the copy stays in curves even when a later step fails; the error
                // paths below delete only the pieces.
                curves.Add(copy);
                double d1 = 0.0, d2 = 0.0;
                GkTA<GkBSplineCurve*> pieces(context);
                long const status = m_pSurface->DropCurve(context, m_sDomain, *copy, copy->GetNaturalInterval(),
                                                          m_dTolerance, d1, d2, pieces);
                if (status != 1000) {
                    for (unsigned long i = 0; i < pieces.GetSize(); ++i)
                        delete pieces[i];
                    GKTRC_REPORT(status);
                    return status;
                }
                // Two pieces are two images of the same curve in the domain. The low side keeps
                // pieces[0] and the high side pieces[1], and the one not taken is deleted.
                if (pieces.GetSize() == 2) {
                    uvCurves.Add(pieces[side]);
                    delete pieces[1 - side];
                } else if (pieces.GetSize() == 1) {
                    uvCurves.Add(pieces[0]);
                } else {
                    for (unsigned long i = 0; i < pieces.GetSize(); ++i)
                        delete pieces[i];
                    GKTRC_REPORT(1001);
                    return 1001;
                }
                deviations.Add(d1);
                continue;
            }
            GkSolution buffer[16];
            GkSolutionArray solutions(16, buffer);
            GKTRC_TRY(FindSolutionsOnBoundaryCurve(*c, I, side, (GkSurfParamType)direction, solutions));
            for (unsigned long i = 0; i < solutions.GetSize(); ++i) {
                GkSolution const solution = solutions.GetAt(i);
                double params[2];
                int count = 0;
                // A range gives both its ends as candidates, a single value gives one, and other
                // solution types leave count at 0.
                if (solution.m_lType == GK_ST_SINGLE_VALUE) {
                    params[count++] = solution.m_sStart[0];
                } else if (solution.m_lType == GK_ST_RANGE_OF_VALUES) {
                    params[count++] = solution.m_sStart[0];
                    params[count++] = solution.m_sEnd[0];
                }
                for (int j = 0; j < count; ++j) {
                    // Puts the fixed coordinate back. On the side x = 1, a solution at 0.5 becomes
                    // (1, 0.5).
                    GkVector2d q = direction == 0 ? GkVector2d(value, params[j]) : GkVector2d(params[j], value);
                    if (!DoesPointLieOnCurve(q, 1))
                        continue;
                    GkTracePnt* start = NewPoint();
                    if (!start)
                        return 1002;
                    start->m_lPointType = GK_TRACE_ORDINARY;
                    start->m_vUV[0] = q;
                    GKTRC_TRY(AddStartPoint(*start));
                }
            }
        }
    }
    return 1000;
}

// Samples the side at ten evenly spaced places, t = 0, 1/9, ... 1, with both corners included. The
// first miss ends the test with whole at 0. The return value is 1000 either way, so callers must
// read whole.
long GkSurfaceTracer::TestIsoCurve(GkSurfParamType direction, double value, int& whole)
{
    whole = 0;
    GkVector2d const lo = m_sDomain.GetMin(), hi = m_sDomain.GetMax();
    for (int i = 0; i <= 9; ++i) {
        double t = i / 9.0;
        if (t > 1.0)
            t = 1.0;
        GkVector2d q = direction == 0 ? GkVector2d(value, lo.y + t * (hi.y - lo.y))
                                      : GkVector2d(lo.x + t * (hi.x - lo.x), value);
        if (!DoesPointLieOnCurve(q, 0))
            return 1000;
    }
    whole = 1;
    return 1000;
}

// Keeps a place from being started twice. The outcome depends on the order of calls: an end point
// is kept beside an earlier ordinary point, but an ordinary point is dropped beside an earlier end
// point.
long GkSurfaceTracer::AddStartPoint(GkTracePnt& point)
{
    GkTA<GkTracePnt*> starts(m_pContext ? *m_pContext : *m_pSurface->GetContext());
    m_sStartPoints.GetAllNodes(starts);
    for (unsigned long i = 0; i < starts.GetSize(); ++i) {
        GkTracePnt const& s = *starts[i];
        // The limit is on the squared distance, so it means 1e-6 in UV. Points 5e-7 apart
        // (2.5e-13) count as one place, points 2e-6 apart (4e-12) as two.
        if ((s.m_vUV[0] - point.m_vUV[0]).LengthSquared() >= 1e-12)
            continue;
        if (point.m_lPointType != GK_TRACE_END)
            return 1000;
        if (s.m_lPointType == GK_TRACE_END) {
            // Two end points at one place are the same only if their vectors are parallel and
            // point the same way. For (1,0,0) and (-1,0,0) the cross product is zero but the dot
            // product is -1, so both stay. A zero vector matches nothing, its dot product being 0.
            GkVector3d const cross = s.m_vXYZ[1] * point.m_vXYZ[1];
            if (cross.LengthSquared() < 1e-24 && s.m_vXYZ[1].Dot(point.m_vXYZ[1]) > 0.0)
                return 1000;
        }
    }
    m_sStartPoints.Append(&point);
    return 1000;
}

// Looks for curves that the known ones do not account for, one candidate patch at a time. The
// curves traced from the sides should already be in curves, because they are what rules patches
// out.
long GkSurfaceTracer::FindInteriorCurves(GkTA<GkCurve*>& curves, GkTA<GkCurve*>& uvCurves, GkTA<double>& deviations)
{
    // The tree of the cache as it is now: the one seen at construction may
    // have been evicted and rebuilt since.
    GkSurfaceCache* cache = gksolve::gksurf_GetSurfaceCache(m_pSurface);
    if (!cache) {
        GKTRC_REPORT(1006);
        return 1006;
    }
    GkCacheCheckOutIn holdSurface(cache);
    m_pTrees[0] = cache->GetTree();
    // An empty tree has nothing to search and counts as success.
    if (!m_pTrees[0] || !m_pTrees[0]->GetTopNode())
        return 1000;
    GkSolution buffer[64];
    GkSolutionArray solutions(64, buffer);
    GKTRC_TRY(SolveIt((GkSolverOperationType)7, (GkSolutionRequestedType)3, 0.0, 0.0, nullptr, solutions));
    for (unsigned long i = 0; i < solutions.GetSize(); ++i) {
        GkSolution const solution = solutions.GetAt(i);
        GkTreeNode* node = solution.m_pNodes[0];
        if (!node) {
            GKTRC_REPORT(1006);
            return 1006;
        }
        if (node->m_lKind != GK_PATCH_NODE)
            gkos_ErrorMessage(1005L, "GkSurfaceTracer", (unsigned long)__LINE__, "GK_ASSERT");
        GkBezierPatch* patch = gksolve::my_node_patch(*node);
        if (!patch) {
            GKTRC_REPORT(1006);
            return 1006;
        }
        // Wraps the patch's data just to read its UV domain, whose middle is the first guess for
        // the point solve.
        GkBSplineSurface borrowed(patch->GetBezierPtr(), 1);
        borrowed.OnStack(m_pSurface->GetContext());
        GkExtent2d const D = borrowed.GetNaturalUVDomain();
        GkExtent3d box = node->m_sBox;
        // Grown on a copy, so the node's own box stays as it is.
        box.ExpandAbsolute(m_dTolerance);

        // Curves added by earlier passes of the outer loop count too, so a loop that crosses
        // several patches is normally traced from the first of them only.
        int near = 0;
        for (unsigned long c = 0; c < curves.GetSize() && !near; ++c) {
            if (!curves[c])
                continue;
            my_search_cache object(*curves[c]);
            if (!object.Get()) {
                GKTRC_REPORT(1006);
                return 1006;
            }
            GkCacheCheckOutIn hold(object.Get());
            GkTree* tree = object.Get()->GetTree();
            if (tree && tree->IntersectsBox(box))
                near = 1;
        }
        if (near)
            continue;

        GkTracePnt blank;
        // There is no earlier point on the curve to solve from, so the solver is given a zeroed
        // one.
        std::memset(static_cast<void*>(&blank), 0, sizeof(blank));
        GkTracePnt scratch = blank;
        int found = 0;
        GkVector2d uv;
        long status = LocalPointSolve(blank, D.Evaluate(0.5, 0.5), scratch, found, uv);
        // A failed point solve costs only this patch, whereas a failed trace further down ends the
        // whole search.
        if (status != 1000) {
            GKTRC_REPORT(status);
            continue;
        }
        if (!found)
            continue;
        GkVector3d P;
        GKTRC_TRY(m_pSurface->EvaluatePoint(uv, P));
        // The solve may have moved out of the patch and onto a known curve, which the box test
        // above cannot see.
        if (IsPointOnCurve(P, curves))
            continue;
        GkTracePnt* seed = NewPoint();
        if (!seed)
            return 1002;
        seed->m_lPointType = GK_TRACE_ORDINARY;
        if (ComputePointValues(uv, *seed, nullptr, nullptr) != 1000)
            continue;

        // Set for the length of this one trace. It and the direction are put back below before the
        // status is checked, so a failure does not leave them behind.
        m_pLoopSeed = seed;
        m_dDirection = 1.0;
        status = TraceCurve(*seed, curves);
        // An open curve has to be followed the other way from the seed as well. Reversing the list
        // puts the seed last, where the second trace goes on. If the first trace gave S A B, the
        // list becomes B A S, then B A S C D, and the last reversal gives D C S A B.
        if (status == 1000 && !m_lClosed && seed->m_lPointType != GK_TRACE_END && m_sCurvePoints.GetFirstNode()) {
            status = ReverseCurveDirection();
            if (status == 1000) {
                m_dDirection = -1.0;
                status = TraceCurve(*m_sCurvePoints.GetLastNode(), curves);
                if (status == 1000)
                    status = ReverseCurveDirection();
                m_dDirection = 1.0;
            }
        }
        if (status == 1000)
            status = FlushCurve(curves, uvCurves, deviations);
        m_pLoopSeed = nullptr;
        m_dDirection = 1.0;
        if (status != 1000) {
            // Leaves no points of the failed curve in the list for a later trace to pick up.
            my_unlink_all(m_sCurvePoints);
            GKTRC_REPORT(status);
            return status;
        }
    }
    return 1000;
}
