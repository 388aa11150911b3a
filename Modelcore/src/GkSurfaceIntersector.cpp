/*
 * Finds the curves in which two surfaces meet inside their uv domains, with a 3D curve, two uv
 * curves, a type and a deviation value per result. DoIntersection drives the work: a global
 * overlap search and some cheap exits come first, then start points on the surface edges are
 * collected and traced one by one, and the interior search runs last. Start, through and curve
 * points are pool elements linked into member lists, so the lists share one owner, the pool.
 * Results gather in local arrays and reach the caller on success. Status 1000 means success
 * throughout.
 */
#include "GkSurfaceIntersectorInternal.h"
#include "GkBSplineSurfaceInternal.h"

#include "GkBSplineCurve.h"
#include "GkCacheMgr.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkSurface.h"
#include "GkSurfaceCache.h"
#include "GkSurfaceSolveInternal.h"
#include "gkos_error.h"

#include <cstring>

using namespace gkssi;

// ---- point record -------------------------------------------------------------------

// A fresh record equals a zero-filled pool element: unclassified, every value 0.
GkTsectPnt::GkTsectPnt()
{
    // NewPoint clears raw pool memory without running this constructor, so a field whose empty
    // state is not all zero bits would need its own handling in both places.
    std::memset(static_cast<void*>(this), 0, sizeof(GkTsectPnt));
}

// ---- construction ----------------------------------------------------------------------

GkSurfaceIntersector::GkSurfaceIntersector(const GkSurface& surface1, const GkExtent2d& domain1,
                                           const GkSurface& surface2, const GkExtent2d& domain2)
    : GkGlobalSolver(), m_pContext(nullptr), m_dAngleTolerance(0.3490658503988659), m_dTolerance(0.0),
      m_dMarchSign(1.0), m_dEndArcLength(0.0), m_dExtensionDistance(0.0), m_bStopAtLastThroughPoint(0),
      m_bCurveClosed(0), m_bSelfIntersection(&surface1 == &surface2 ? 1 : 0), m_bPassedThroughPoint(0),
      m_bSnapAtBoundary(1), m_bNoTangentRefinement(0), m_bAllowCurveCrossSeam(0), m_bSeamCrossed(0),
      m_pLoopClosePoint(nullptr), m_pEndPoint(nullptr)
{
    // Two trees, one per surface, and four variables, a uv pair on each surface, set up the
    // inherited solver that DoIntersection calls through SolveIt.
    SetSolverOperation(0);
    SetSolutionRequested(3);
    SetNumTrees(2);
    SetNumVariables(4);
    Set3DTolerance(0.0);
    SetBestAnswerSoFarSq(0.0);
    SetAtDistance(0.0);
    // The surfaces are held by address, so both must outlive the intersector; the domains are
    // copied.
    m_pSurfaces[0] = &surface1;
    m_pSurfaces[1] = &surface2;
    m_sDomains[0] = domain1;
    m_sDomains[1] = domain2;
    m_bUseSurfaceEdges[0] = m_bUseSurfaceEdges[1] = 1;
    m_bPeriodicU[0] = m_bPeriodicU[1] = 0;
    m_bPeriodicV[0] = m_bPeriodicV[1] = 0;

    // Default tolerance: a thousandth of the corner-centre-corner length. A
    // point that cannot be evaluated counts as the centre, so that its leg
    // adds nothing.
    GkVector3d pMin, pMid, pMax;
    // The centre is settled first because both corner fallbacks below copy it. If the centre
    // itself fails, the origin stands in for it.
    long status = surface1.EvaluatePoint(domain1.Evaluate(0.5, 0.5), pMid);
    if (status != 1000) {
        GKSSI_REPORT(status);
        pMid = GkVector3d(0.0, 0.0, 0.0);
    }
    status = surface1.EvaluatePoint(domain1.GetMin(), pMin);
    if (status != 1000) {
        GKSSI_REPORT(status);
        pMin = pMid;
    }
    status = surface1.EvaluatePoint(domain1.GetMax(), pMax);
    if (status != 1000) {
        GKSSI_REPORT(status);
        pMax = pMid;
    }
    // With each corner 5 from the centre, this gives (5 + 5) / 1000 = 0.01. The second surface has
    // no say in it, and a tolerance passed to DoIntersection replaces the value.
    m_dTolerance = ((pMid - pMin).Length() + (pMax - pMid).Length()) / 1000.0;

    m_sPointPool.Initialize(sizeof(GkTsectPnt), 100, surface1.GetContext());
    // A block holds a hundred points and a march most often takes a few:
    // each point is cleared as it is handed out, not the whole block.
    m_sPointPool.SetClearBlocks(0);
}

// The lists forget their nodes; the pool releases every point at once.
GkSurfaceIntersector::~GkSurfaceIntersector()
{
    m_lCurvePoints.Init();
    m_lStartPoints.Init();
    m_lThroughPoints.Init();
}

// Returns null when the pool cannot supply an element, so callers must test the result. The pool
// keeps ownership: a point that is dropped or unlinked is simply left there and must not be
// deleted.
GkTsectPnt* GkSurfaceIntersector::NewPoint()
{
    void* element = m_sPointPool.GetNewElement();
    if (!element) {
        GKSSI_REPORT(1002);
        return nullptr;
    }
    // All-zero is the point's empty state.
    std::memset(element, 0, sizeof(GkTsectPnt));
    return static_cast<GkTsectPnt*>(element);
}

// Computes nothing here: no argument is touched, and the status differs from 1000, so a caller can
// tell that the points were not filled in.
long GkSurfaceIntersector::ComputePointValuesDelta(GkVector2d*, GkVector2d*, GkTsectPnt&, GkTsectPnt&)
{
    return 1001;
}

// ---- the driver ---------------------------------------------------------------------------

namespace {

// Hands the local array to the caller's (which is replaced) and forgets it
// locally so that its guard deletes nothing; without a caller's array the
// guard deletes the curves.
template <class T> void my_hand_over(GkTA<T>& local, GkTA<T>* out)
{
    // Replacing the contents drops the pointers that were in the caller's array without deleting
    // their curves; a caller that still owns those must free them beforehand.
    if (!out)
        return;
    out->ReSet();
    out->Append(local);
    local.ReSet();
}

} // namespace

// Returns 1000 both with and without curves. The early exits that find nothing leave the caller's
// arrays as they were, and so does every error return, because results stay in local arrays until
// the end. Each output array may be null.
long GkSurfaceIntersector::DoIntersection(const GkContext& context, const double* tolerance,
                                          const double* angleTolerance, GkTA<GkCurve*>* curves,
                                          GkTA<GkCurve*>* uvCurves1, GkTA<GkCurve*>* uvCurves2,
                                          GkTA<GkTsectCurveType>* types, GkTA<double>* values)
{
    // A given tolerance is stored in the member, so it also governs later calls that pass null.
    if (tolerance)
        m_dTolerance = *tolerance;
    if (angleTolerance)
        m_dAngleTolerance = *angleTolerance;
    // The two surfaces stay as they are for the whole intersection.
    GkCentreDerivativesScope centres(m_pSurfaces[0], m_pSurfaces[1]);

    GkSurfaceCache* caches[2];
    caches[0] = gksolve::gksurf_GetSurfaceCache(m_pSurfaces[0]);
    // Checked out at once: fetching the second cache may evict the first.
    GkCacheCheckOutIn checkOut1(caches[0]);
    caches[1] = gksolve::gksurf_GetSurfaceCache(m_pSurfaces[1]);
    GkCacheCheckOutIn checkOut2(caches[1]);
    GkTree* trees[2];
    trees[0] = caches[0] ? caches[0]->GetTree() : nullptr;
    trees[1] = caches[1] ? caches[1]->GetTree() : nullptr;
    // Either surface may lack a cache, a tree or a top node; the search needs all of them, and the
    // top nodes' boxes are read again further down.
    if (!caches[0] || !caches[1] || !trees[0] || !trees[1] || !trees[0]->GetTopNode() || !trees[1]->GetTopNode()) {
        GKSSI_REPORT(1006);
        return 1006;
    }
    m_pTrees[0] = trees[0];
    m_pTrees[1] = trees[1];

    // Global overlap search.
    GkSolution buffer[10];
    GkSolutionArray overlap(10, buffer);
    long status = SolveIt(2, 1, m_dTolerance, 1e20, nullptr, overlap);
    if (status != 1000) {
        GKSSI_REPORT(status);
        return status;
    }
    // No pair of patches comes within tolerance, so there is nothing to trace.
    if (overlap.GetSize() == 0)
        return 1000;
    // One record packs the whole overlap: start slots 0 to 5 hold the corners of the 3D box, start
    // slot 6 the value tested below, and end slots 0 to 3 and 4 to 7 the uv boxes on the first and
    // second surface.
    GkSolution const& record = overlap[0];
    GkExtent3d const overlapBox(GkVector3d(record.m_sStart[0], record.m_sStart[1], record.m_sStart[2]),
                                GkVector3d(record.m_sStart[3], record.m_sStart[4], record.m_sStart[5]));
    GkExtent2d const pbox1(GkVector2d(record.m_sEnd[0], record.m_sEnd[1]),
                           GkVector2d(record.m_sEnd[2], record.m_sEnd[3]));
    GkExtent2d const pbox2(GkVector2d(record.m_sEnd[4], record.m_sEnd[5]),
                           GkVector2d(record.m_sEnd[6], record.m_sEnd[7]));

    // Grazing test: one near pair of patches that may only touch at corners.
    if (record.m_sStart[6] < 2.0) {
        // Counts the box sides shorter than twice the tolerance. With tolerance 0.01, a box of 5 x
        // 3 x 0.015 has one thin side, since 0.015 < 0.02, and goes to the corner test.
        GkVector3d const size = overlapBox.GetSize();
        int thin = 0;
        for (unsigned long i = 0; i < 3; ++i)
            if (size[i] < 2.0 * m_dTolerance)
                ++thin;
        if (thin > 0) {
            int handled = 0;
            status = GrazingBoxProcess(context, overlapBox, pbox1, pbox2, handled, curves, uvCurves1, uvCurves2,
                                       types, values);
            if (status != 1000) {
                GKSSI_REPORT(status);
                return status;
            }
            // The corner test settled that the surfaces merely touch, so the call ends without a
            // curve.
            if (handled)
                return 1000;
        }
    }

    // Working box.
    GkExtent3d box1 = trees[0]->GetTopNode()->m_sBox;
    // Growing one box before the test lets surfaces a hair apart still count. For z ranges 0 to 1
    // and 1.005 to 2 with tolerance 0.01, the first becomes -0.01 to 1.01, the overlap 1.005 to
    // 1.01, and the final growth makes it 0.995 to 1.02, so the working box is not flat.
    box1.ExpandAbsolute(m_dTolerance);
    GkExtent3d const box2 = trees[1]->GetTopNode()->m_sBox;
    if (box1.AreDisjoint(box2))
        return 1000;
    GkExtent3d working;
    box1.Intersect(box2, working);
    working.ExpandAbsolute(m_dTolerance);

    caches[0]->GetSurfaceContinuity(m_sDomains[0]);
    caches[1]->GetSurfaceContinuity(m_sDomains[1]);
    // These flags are overridden for the rest of this call. FindBoundaryStartPoints turns the
    // boundary curve flag back on within its own scope.
    GkTemporaryChangeValue<int> boundary1(caches[0]->m_bProcessBoundaryCurves, 0);
    GkTemporaryChangeValue<int> trims1(caches[0]->m_bUseTrims, 0);
    GkTemporaryChangeValue<int> boundary2(caches[1]->m_bProcessBoundaryCurves, 0);
    GkTemporaryChangeValue<int> trims2(caches[1]->m_bUseTrims, 0);
    // Must be set before the boundary steps: FindBoundaryStartPoints fails with 1006 without it,
    // and the plane test falls back on it.
    m_pContext = &context;

    GkTA<GkCurve*> local3d(context), localUV1(context), localUV2(context);
    GkTA<GkTsectCurveType> localTypes(context);
    GkTA<double> localValues(context);
    // The guards are declared after the arrays and so run before these are destroyed. They free
    // the curves on every error return below.
    GkObjsDelete<GkCurve*> guard3d(&local3d), guardUV1(&localUV1), guardUV2(&localUV2);

    // Boundary planes.
    GkBoundaryPlaneTestResult planeResult = GK_BPT_UNDECIDED;
    status = DoBoundaryPlaneTest(*caches[0]->GetPatchBoundaryBoundingPlanes(),
                                 *caches[1]->GetPatchBoundaryBoundingPlanes(), local3d, localTypes, localValues,
                                 planeResult);
    if (status != 1000) {
        GKSSI_REPORT(status);
        return status;
    }
    if (planeResult == GK_BPT_FOUND && local3d.GetSize() > 0) {
        unsigned long const n = local3d.GetSize();
        for (int s = 0; s < 2; ++s) {
            GkTA<GkCurve*>* out = s == 0 ? uvCurves1 : uvCurves2;
            if (!out)
                continue;
            // The plane test yields no uv curves. Null entries keep the uv arrays as long as the
            // 3D array, so one index still addresses one result.
            out->ReSet();
            for (unsigned long i = 0; i < n; ++i)
                out->Add(nullptr);
        }
        my_hand_over(local3d, curves);
        my_hand_over(localTypes, types);
        my_hand_over(localValues, values);
    }
    // Separated planes end the search with nothing, and a found contact is final even when it
    // produced no curve.
    if (planeResult != GK_BPT_UNDECIDED)
        return 1000;

    // A surface intersected with itself has every edge lying on the "other" surface, so edge hits
    // would say nothing about where it crosses itself.
    if (!m_bSelfIntersection) {
        status = FindBoundaryStartPoints(working, local3d, localUV1, localUV2, localTypes, localValues);
        if (status != 1000) {
            GKSSI_REPORT(status);
            return status;
        }
    }

    while (m_lStartPoints.GetFirstNode()) {
        // Points are taken from the tail. AddStartPoint puts transversal points at the tail and
        // the others at the head, so the well-conditioned starts are traced first.
        GkTsectPnt* last = m_lStartPoints.GetLastNode();
        GkTsectPnt* copy = NewPoint();
        if (!copy)
            return 1002;
        *copy = *last;
        m_lStartPoints.Remove(last);
        m_dMarchSign = 1.0;
        // The count before the trace shows afterwards whether this start produced a curve.
        unsigned long const before = local3d.GetSize();
        status = TraceCurve(*copy, local3d);
        if (status == 1000) {
            status = FlushCurve(local3d, localUV1, localUV2, localTypes, localValues);
            if (status != 1000) {
                GKSSI_REPORT(status);
                return status;
            }
        } else {
            // A failed trace must not leave its points to the next start,
            // which would continue that curve instead of starting its own.
            my_unlink_all(m_lCurvePoints);
        }
        // A start that gave no curve is remembered as a through point, whether its trace failed or
        // just added nothing.
        if (local3d.GetSize() == before)
            m_lThroughPoints.Append(copy);
    }

    // Runs after all edge starts are used up and receives the curves found so far.
    status = FindInteriorCurves(local3d, localUV1, localUV2, localTypes, localValues);
    if (status != 1000) {
        GKSSI_REPORT(status);
        return status;
    }

    my_hand_over(local3d, curves);
    my_hand_over(localUV1, uvCurves1);
    my_hand_over(localUV2, uvCurves2);
    my_hand_over(localValues, values);
    my_hand_over(localTypes, types);
    return 1000;
}

// Decides whether two surfaces touch merely at domain corners. For each pair of coinciding
// corners, it projects the second surface's edge directions onto the first one's tangent plane and
// tests whether they enter the sector between the first one's edges. One entering direction, or a
// pair with no usable projection, leaves handled at 0 and the full search goes on.
long GkSurfaceIntersector::GrazingBoxProcess(const GkContext&, const GkExtent3d&, const GkExtent2d& box1,
                                             const GkExtent2d& box2, int& handled, GkTA<GkCurve*>*,
                                             GkTA<GkCurve*>*, GkTA<GkCurve*>*, GkTA<GkTsectCurveType>*,
                                             GkTA<double>*)
{
    handled = 0;
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            GkVector2d const c1 = m_sDomains[0].Evaluate(i, j);
            if (!box1.ContainsPoint2d(c1, 1e-12))
                continue;
            for (int k = 0; k < 2; ++k)
                for (int l = 0; l < 2; ++l) {
                    GkVector2d const c2 = m_sDomains[1].Evaluate(k, l);
                    if (!box2.ContainsPoint2d(c2, 1e-12))
                        continue;
                    GkVector3d P1, Su1, Sv1, P2, Su2, Sv2;
                    GKSSI_TRY(m_pSurfaces[0]->Evaluate1stDerivatives(c1, 1, 1, P1, Su1, Sv1));
                    GKSSI_TRY(m_pSurfaces[1]->Evaluate1stDerivatives(c2, 1, 1, P2, Su2, Sv2));
                    // At the far end of a parameter the derivative points out of the domain;
                    // flipping it makes all four directions run inward from the corner.
                    if (i == 1)
                        Su1 = Su1 * -1.0;
                    if (j == 1)
                        Sv1 = Sv1 * -1.0;
                    if (k == 1)
                        Su2 = Su2 * -1.0;
                    if (l == 1)
                        Sv2 = Sv2 * -1.0;
                    if (!((P1 - P2).Length() < m_dTolerance))
                        continue;
                    // A vanishing derivative, as at a collapsed side, gives no direction to test
                    // and cannot be unitized.
                    if (Su1.LengthSquared() < 1e-12 || Sv1.LengthSquared() < 1e-12 || Su2.LengthSquared() < 1e-12 ||
                        Sv2.LengthSquared() < 1e-12)
                        continue;
                    GKSSI_TRY(Su1.Unitize());
                    GKSSI_TRY(Sv1.Unitize());
                    GKSSI_TRY(Su2.Unitize());
                    GKSSI_TRY(Sv2.Unitize());
                    GkVector3d const w = Su1 * Sv1;
                    if (w.LengthSquared() < 1e-12)
                        continue;
                    // H lies in the tangent plane, square to Su1 on the side of Sv1. With Su1 = x
                    // and Sv1 = y, w = z and H = y.
                    GkVector3d const H = w * Su1;
                    // The double cross product removes the part along w. With w = z, Su2 = (-1, 0,
                    // 3) becomes (-1, 0, 0) before being unitized or not, since scaling does not
                    // change the direction.
                    GkVector3d const a = (w * Su2) * w;
                    GkVector3d const b = (w * Sv2) * w;
                    int inside = 0;
                    if (a.LengthSquared() >= 1e-24 && a.IsInsideSector(Su1, H, Sv1))
                        inside = 1;
                    if (b.LengthSquared() >= 1e-24 && b.IsInsideSector(Su1, H, Sv1))
                        inside = 1;
                    if ((a.LengthSquared() < 1e-24 && b.LengthSquared() < 1e-24) || inside) {
                        handled = 0;
                        return 1000;
                    }
                    // Stands only if no later corner pair resets it; with no coinciding corners it
                    // stays 0.
                    handled = 1;
                }
        }
    return 1000;
}

// ---- point lists -------------------------------------------------------------------------

long GkSurfaceIntersector::ReverseCurveDirection()
{
    if (!m_lCurvePoints.GetFirstNode()) {
        GKSSI_REPORT(1006);
        return 1006;
    }
    GkTsectPnt* buffer[400];
    GkTA<GkTsectPnt*> points(400, buffer, 0);
    m_lCurvePoints.GetAllNodes(points);
    unsigned long const n = points.GetSize();
    // Old gaps from the start as a running sum, so the new arc lengths are
    // the old total minus the old running value.
    GkTA<double> oldArc(0, nullptr, 0);
    // For arc lengths 0, 2, 5 the total is 5 and the reversed list reads 0, 3, 5.
    double sum = 0.0;
    for (unsigned long i = 0; i < n; ++i) {
        if (i > 0)
            sum += points[i]->m_dArcLength - points[i - 1]->m_dArcLength;
        oldArc.Add(sum);
    }
    double const total = n ? oldArc[n - 1] : 0.0;
    // The list must forget its nodes before the same nodes are appended again in reverse order.
    m_lCurvePoints.Init();
    for (unsigned long k = n; k-- > 0;) {
        GkTsectPnt* p = points[k];
        // Slot 0 of each uv entry is the position and stays; the tangent and the slot 1 vectors
        // depend on direction and change sign.
        p->m_vTangent = p->m_vTangent * -1.0;
        p->m_vUV[0][1] = p->m_vUV[0][1] * -1.0;
        p->m_vUV[1][1] = p->m_vUV[1][1] * -1.0;
        p->m_dArcLength = total - oldArc[k];
        m_lCurvePoints.Append(p);
    }
    m_dEndArcLength = m_lCurvePoints.GetLastNode()->m_dArcLength;
    return 1000;
}

long GkSurfaceIntersector::AddStartPoint(GkTsectPnt& point)
{
    // The list is a ring, so the walk ends on returning to the first node; an empty list skips it.
    GkTsectPnt* first = m_lStartPoints.GetFirstNode();
    GkTsectPnt* q = first;
    while (q) {
        double const d1 = (q->m_vUV[0][0] - point.m_vUV[0][0]).LengthSquared();
        double const d2 = (q->m_vUV[1][0] - point.m_vUV[1][0]).LengthSquared();
        // The limits apply to squared lengths: 1e-24 means uv positions within 1e-12 of each other
        // on both surfaces. A duplicate is dropped with status 1000, so the caller cannot tell it
        // from an added point.
        if (d1 < 1e-24 && d2 < 1e-24)
            return 1000;
        if (d1 < 1e-6 && d2 < 1e-6) {
            GkVector3d a, b;
            GKSSI_TRY(m_pSurfaces[0]->EvaluatePoint(q->m_vUV[0][0], a));
            GKSSI_TRY(m_pSurfaces[1]->EvaluatePoint(q->m_vUV[1][0], b));
            if ((a - b).Length() < m_dTolerance)
                return 1000;
        }
        q = q->m_pNext;
        if (q == first)
            break;
    }
    if (point.m_lPointType == GK_TPT_TRANSVERSAL)
        m_lStartPoints.Append(&point);
    else
        m_lStartPoints.Prepend(&point);
    return 1000;
}

// The same uv pair on both surfaces is kept once. DoIntersection appends its curveless starts
// directly, without this check.
long GkSurfaceIntersector::AddThroughPoint(GkTsectPnt& point)
{
    GkTsectPnt* first = m_lThroughPoints.GetFirstNode();
    GkTsectPnt* q = first;
    while (q) {
        if ((q->m_vUV[0][0] - point.m_vUV[0][0]).LengthSquared() < 1e-24 &&
            (q->m_vUV[1][0] - point.m_vUV[1][0]).LengthSquared() < 1e-24)
            return 1000;
        q = q->m_pNext;
        if (q == first)
            break;
    }
    m_lThroughPoints.Append(&point);
    return 1000;
}
