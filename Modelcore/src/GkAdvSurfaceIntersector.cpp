// The intersector the kernel instantiates: its own search over the two
// Bezier patch trees (interference record and interior candidates) and the
// interior-loop search that uses the candidates.

#include "GkAdvSurfaceIntersector.h"

#include "GkBSplineSurface.h"
#include "GkPolarBox.h"
#include "GkPseudoBox.h"
#include "GkSolutionArray.h"
#include "GkSurface.h"
#include "GkSurfaceCache.h"
#include "GkSurfaceSolveInternal.h"
#include "gkos_error.h"

// Only reports: control goes on to the next statement, so code that must stop after an error has
// to return the status itself.
#define GKADV_REPORT(code) \
    gkos_ErrorMessage((long)(code), "GkAdvSurfaceIntersector", (unsigned long)__LINE__, (char const*)0)
// Runs a step and leaves the enclosing function with its status unless that status is 1000, the
// success value. The expression is evaluated once, and the do-while wrapper keeps the macro a
// single statement, which SolveBranch relies on when it puts an else right after it. A failure
// deep in the recursion is reported again at each level it passes through.
#define GKADV_TRY(expr)             \
    do {                            \
        long const gkadv_s = (expr); \
        if (gkadv_s != 1000) {      \
            GKADV_REPORT(gkadv_s);  \
            return gkadv_s;         \
        }                           \
    } while (0)
// A failed condition is reported as 1005 but does not leave the function; the code after it still
// runs.
#define GKADV_ASSERT(cond)                                                                                  \
    do {                                                                                                    \
        if (!(cond))                                                                                        \
            gkos_ErrorMessage(1005L, "GkAdvSurfaceIntersector", (unsigned long)__LINE__, "GK_ASSERT");     \
    } while (0)

namespace {

// A node the search can still split: it has children, and it is not a patch
// node whose children are regions.
int my_is_divisible(const GkTreeNode* node)
{
    if (!node->m_pChild1)
        return 0;
    return !(node->m_lKind == GK_PATCH_NODE && node->m_pChild1->m_lKind != GK_PATCH_NODE);
}

// The first tuple entry that can be split: surface 1's tree is searched down
// to its patches before surface 2's.
unsigned long my_find_first_divisible(GkTreeNode** nodes) { return my_is_divisible(nodes[0]) ? 0 : 1; }

// A patch viewed as a B-spline surface on the stack that borrows its record.
struct BorrowedPatch {
    // The context comes from the surface the patch was cut from, or is null without an owner. The
    // box is read from the finished surface, so it has to be taken in the body, after the surface
    // member is built.
    BorrowedPatch(GkBezierPatch* patch, const GkSurface* owner) : surface(patch->GetBezierPtr(), 1)
    {
        surface.OnStack(owner ? owner->GetContext() : nullptr);
        box = surface.GetNaturalUVDomain();
    }
    GkBSplineSurface surface;
    GkExtent2d box;
};

// Angle between two directions regardless of their sense, so that opposed normals count as
// parallel: 170 degrees comes back as 10. The status has to be checked before the angle is used,
// because the angle starts at 0, which would read as parallel.
double my_folded_angle(const GkVector3d& a, const GkVector3d& b, long& status)
{
    double angle = 0.0;
    status = a.AngleBetween(b, angle);
    if (angle > 1.5707963267948966)
        angle = 3.141592653589793 - angle;
    return angle;
}

} // namespace

// A best distance of 1e20 stands for "no pair recorded"; the best nodes mean something only while
// the distance is below it.
GkAdvSurfaceIntersector::GkAdvSurfaceIntersector(const GkSurface& surface1, const GkExtent2d& domain1,
                                                 const GkSurface& surface2, const GkExtent2d& domain2)
    : GkSurfaceIntersector(surface1, domain1, surface2, domain2), m_dBestDistance(1e20)
{
    m_pBestNodes[0] = m_pBestNodes[1] = nullptr;
}

GkAdvSurfaceIntersector::~GkAdvSurfaceIntersector() {}

// Depth-first walk over pairs of nodes, one from each tree. For operation 0 a pair is dropped,
// solved as a leaf, or subdivided into two pairs that are walked in turn; other operations go to
// the base solver's walk. Dropping a pair is a success, so 1000 does not mean that something was
// found.
long GkAdvSurfaceIntersector::SolveBranch(GkTreeNode** nodes)
{
    if (!nodes[0] || !nodes[1])
        return 1000;
    if (!BranchMayContainAnswers(nodes))
        return 1000;
    if (m_eOperation != 0)
        GKADV_TRY(GkGlobalSolver::SolveBranch(nodes));
    else if (AreReadyForLocalSolve(nodes)) {
        // Reset for each leaf pair, so a pair competes only with itself and every pair that passes
        // LocalSolve yields its own candidate, not just the closest pair of the whole search.
        m_dBestDistance = 1e20;
        int found = 0;
        GKADV_TRY(LocalSolve(nodes, found));
        // Still 1e20 means LocalSolve rejected the pair, which is no error.
        if (m_dBestDistance < 1e20 && m_pSolutions) {
            GkSolution candidate;
            candidate.m_lType = GK_ST_SINGLE_VALUE;
            candidate.m_lNumParameters = 4;
            candidate.m_sStart.m_dValue = m_dBestDistance;
            // The order u1, v1, u2, v2 is a contract with FindInteriorCurves, which reads the four
            // values back by index.
            candidate.m_sStart[0] = m_vBestUV[0].x;
            candidate.m_sStart[1] = m_vBestUV[0].y;
            candidate.m_sStart[2] = m_vBestUV[1].x;
            candidate.m_sStart[3] = m_vBestUV[1].y;
            candidate.m_lNumObjects = 2;
            // The object entries carry tree nodes under a cast and must not be used as GkObject;
            // the typed pointers are in m_pNodes.
            candidate.m_pObjects[0] = reinterpret_cast<GkObject*>(m_pBestNodes[0]);
            candidate.m_pObjects[1] = reinterpret_cast<GkObject*>(m_pBestNodes[1]);
            candidate.m_pNodes[0] = m_pBestNodes[0];
            candidate.m_pNodes[1] = m_pBestNodes[1];
            m_pSolutions->Add(candidate);
        }
    } else {
        // Null from the start, so a pair that Subdivide leaves unfilled ends at once in the null
        // test of SolveBranch.
        GkTreeNode* first[3] = {nullptr, nullptr, nullptr};
        GkTreeNode* second[3] = {nullptr, nullptr, nullptr};
        GKADV_TRY(Subdivide(nodes, first, second));
        GKADV_TRY(SolveBranch(first));
        GKADV_TRY(SolveBranch(second));
    }
    return 1000;
}

// Index 1 also comes back when neither node can be split, so the answer has meaning only while at
// least one of them still can.
long GkAdvSurfaceIntersector::FindBestSubdivisionNode(GkTreeNode** nodes, unsigned long& index, int& swap) const
{
    swap = 0;
    index = my_find_first_divisible(nodes);
    return 1000;
}

// Handles one pair of patches in one of two ways. Operation 0 samples a close pair of points and
// leaves it in the best-distance members for SolveBranch; operation 2 merges the pair into a
// single interference record in the solution array. Results travel through those members, and
// found stays 0 throughout.
long GkAdvSurfaceIntersector::LocalSolve(GkTreeNode** nodes, int& found)
{
    found = 0;
    GkBezierPatch* patches[2];
    for (int s = 0; s < 2; ++s) {
        GKADV_ASSERT(nodes[s]->m_lKind == GK_PATCH_NODE);
        patches[s] = gksolve::my_node_patch(*nodes[s]);
        if (!patches[s]) {
            GKADV_REPORT(1006);
            return 1006;
        }
    }
    BorrowedPatch p1(patches[0], m_pSurfaces[0]), p2(patches[1], m_pSurfaces[1]);
    if (p1.box.AreDisjoint(m_sDomains[0]) || p2.box.AreDisjoint(m_sDomains[1]))
        return 1000;
    // Both patches come from the same surface here: where their parameter boxes meet, the patches
    // share points trivially, and such contact is not a self-intersection.
    if (m_bSelfIntersection && !p1.box.AreDisjoint(p2.box))
        return 1000;
    double const tol = GkGlobalSolver::m_dTolerance;

    if (m_eOperation == 0) {
        // Works on a copy, since the box is enlarged and the patch's own must keep its size.
        // Growing one of the two by the tolerance is enough to keep pairs that are apart by no
        // more than that.
        GkPseudoBox grown = *patches[0]->GetPseudoBox(nodes[0]);
        grown.ExpandAbsolute(tol);
        if (grown.AreDisjoint(*patches[1]->GetPseudoBox(nodes[1]), nullptr))
            return 1000;
        // The patch centres are the first guess for the closest pair.
        GkVector2d uv1 = p1.box.Evaluate(0.5, 0.5), uv2 = p2.box.Evaluate(0.5, 0.5);
        GkVector3d P1, P2;
        GKADV_TRY(p1.surface.EvaluatePoint(uv1, P1));
        GKADV_TRY(p2.surface.EvaluatePoint(uv2, P2));
        double d = (P1 - P2).Length();
        // The box diagonals tell whether one centre is a poor guess. With sizes 10 and 2, 10
        // exceeds 8 and the point on patch 1 is moved towards the centre of patch 2; with 10 and 3
        // both centres stay.
        double const s1 = nodes[0]->m_sBox.GetSize().Length();
        double const s2 = nodes[1]->m_sBox.GetSize().Length();
        if (s1 > 4.0 * s2) {
            GkVector2d dropped;
            GKADV_TRY(p1.surface.DropPointsToTangentPlane(uv1, 1, 1, 1, &P2, &dropped));
            dropped = p1.box.ClampPoint2d(dropped);
            GkVector3d Q;
            GKADV_TRY(p1.surface.EvaluatePoint(dropped, Q));
            // The tangent plane step is only linear and the clamp may shift it further, so on a
            // curved patch it can land farther away. It is taken only if it shortens the distance.
            if ((Q - P2).Length() < d) {
                d = (Q - P2).Length();
                uv1 = dropped;
            }
        } else if (4.0 * s1 < s2) {
            GkVector2d dropped;
            GKADV_TRY(p2.surface.DropPointsToTangentPlane(uv2, 1, 1, 1, &P1, &dropped));
            dropped = p2.box.ClampPoint2d(dropped);
            GkVector3d Q;
            GKADV_TRY(p2.surface.EvaluatePoint(dropped, Q));
            if ((Q - P1).Length() < d) {
                d = (Q - P1).Length();
                uv2 = dropped;
            }
        }
        if (m_dBestDistance > d) {
            m_dBestDistance = d;
            m_vBestUV[0] = uv1;
            m_vBestUV[1] = uv2;
            m_pBestNodes[0] = nodes[0];
            m_pBestNodes[1] = nodes[1];
        }
        return 1000;
    }

    if (m_eOperation == 2) {
        GkPseudoBox grown = *patches[0]->GetPseudoBox(nodes[0]);
        grown.ExpandAbsolute(tol);
        if (grown.AreDisjoint(*patches[1]->GetPseudoBox(nodes[1]), nullptr))
            return 1000;
        GkExtent3d box1 = nodes[0]->m_sBox;
        box1.ExpandAbsolute(tol);
        GkExtent3d B;
        box1.Intersect(nodes[1]->m_sBox, B);
        if (!m_pSolutions) {
            GKADV_REPORT(1006);
            return 1006;
        }
        // The first pair creates the record and later pairs widen entry 0, so the array must hold
        // nothing else during this operation.
        if (m_pSolutions->GetSize() == 0) {
            GkSolution record;
            record.m_lType = GK_ST_SINGLE_VALUE;
            // Eight parameters: the second end holds both parameter boxes.
            record.m_lNumParameters = 8;
            // Start parameters 0 to 2 hold the minimum corner of the common space box, 3 to 5 its
            // maximum corner, and 6 the number of patch pairs merged so far.
            for (int i = 0; i < 3; ++i) {
                record.m_sStart[i] = B.GetMin()[i];
                record.m_sStart[3 + i] = B.GetMax()[i];
            }
            record.m_sStart[6] = 1.0;
            record.m_sEnd[0] = p1.box.GetMin().x;
            record.m_sEnd[1] = p1.box.GetMin().y;
            record.m_sEnd[2] = p1.box.GetMax().x;
            record.m_sEnd[3] = p1.box.GetMax().y;
            record.m_sEnd[4] = p2.box.GetMin().x;
            record.m_sEnd[5] = p2.box.GetMin().y;
            record.m_sEnd[6] = p2.box.GetMax().x;
            record.m_sEnd[7] = p2.box.GetMax().y;
            record.m_lNumObjects = 2;
            record.m_pObjects[0] = reinterpret_cast<GkObject*>(nodes[0]);
            record.m_pObjects[1] = reinterpret_cast<GkObject*>(nodes[1]);
            record.m_pNodes[0] = nodes[0];
            record.m_pNodes[1] = nodes[1];
            m_pSolutions->Add(record);
        } else {
            GkSolution& record = (*m_pSolutions)[0];
            // Only the count and the boxes change from here on; the objects and nodes remain those
            // of the first pair.
            record.m_sStart[6] += 1.0;
            for (int i = 0; i < 3; ++i) {
                if (B.GetMin()[i] < record.m_sStart[i])
                    record.m_sStart[i] = B.GetMin()[i];
                if (B.GetMax()[i] > record.m_sStart[3 + i])
                    record.m_sStart[3 + i] = B.GetMax()[i];
            }
            GkExtent2d const* boxes[2] = {&p1.box, &p2.box};
            for (int s = 0; s < 2; ++s) {
                // Four entries per surface, in the order min u, min v, max u, max v: surface 2
                // starts at index 4. A stored min u of 0.5 meeting a box that starts at 0.25
                // becomes 0.25.
                double* e = &record.m_sEnd.m_dParameters[4 * s];
                if (boxes[s]->GetMin().x < e[0])
                    e[0] = boxes[s]->GetMin().x;
                if (boxes[s]->GetMin().y < e[1])
                    e[1] = boxes[s]->GetMin().y;
                if (boxes[s]->GetMax().x > e[2])
                    e[2] = boxes[s]->GetMax().x;
                if (boxes[s]->GetMax().y > e[3])
                    e[3] = boxes[s]->GetMax().y;
            }
        }
        return 1000;
    }
    return 1000;
}

// Reports separation only on proof: other node kinds or a polar box that cannot be had leave the
// answer at 0, so the branch is not taken for separated.
long GkAdvSurfaceIntersector::BranchIsGaussSeparate(GkTreeNode** nodes, int& separated) const
{
    separated = 0;
    // Must come before the casts below, which take m_pObject to be a patch for these two kinds.
    for (int s = 0; s < 2; ++s)
        if (nodes[s]->m_lKind != GK_PATCH_NODE && nodes[s]->m_lKind != GK_UPPER_TREE_NODE)
            return 1000;
    GkBezierPatch* patches[2];
    for (int s = 0; s < 2; ++s) {
        patches[s] = static_cast<GkBezierPatch*>(nodes[s]->m_pObject);
        if (!patches[s]) {
            GKADV_REPORT(1006);
            return 1006;
        }
    }
    GkPolarBox* a = patches[0]->GetPolarBox(nodes[0]);
    GkPolarBox* b = patches[1]->GetPolarBox(nodes[1]);
    if (a && b && a->AreDisjoint(*b))
        separated = 1;
    return 1000;
}

// Turns each candidate pair into a start point and traces a curve from it. Cheap rejections come
// first, then a rough start, the local solver, and a second look at the solved point; a rejected
// candidate is skipped, while a failed call ends the whole search.
long GkAdvSurfaceIntersector::FindInteriorCurves(GkTA<GkCurve*>& curves, GkTA<GkCurve*>& uvCurves1,
                                                 GkTA<GkCurve*>& uvCurves2, GkTA<GkTsectCurveType>& types,
                                                 GkTA<double>& values)
{
    GkSolution buffer[130];
    GkSolutionArray candidates(130, buffer);
    GKADV_TRY(SolveIt(0, 1, m_dTolerance, 1e20, nullptr, candidates));
    for (unsigned long i = 0; i < candidates.GetSize(); ++i) {
        GkSolution const candidate = candidates[i];
        GkTreeNode* nodes[2] = {candidate.m_pNodes[0], candidate.m_pNodes[1]};
        if (!nodes[0] || !nodes[1]) {
            GKADV_REPORT(1006);
            return 1006;
        }
        GkBezierPatch* patches[2];
        for (int s = 0; s < 2; ++s) {
            GKADV_ASSERT(nodes[s]->m_lKind == GK_PATCH_NODE);
            patches[s] = gksolve::my_node_patch(*nodes[s]);
            if (!patches[s]) {
                GKADV_REPORT(1006);
                return 1006;
            }
        }
        BorrowedPatch p1(patches[0], m_pSurfaces[0]), p2(patches[1], m_pSurfaces[1]);
        GkVector2d uv1(candidate.m_sStart[0], candidate.m_sStart[1]);
        GkVector2d uv2(candidate.m_sStart[2], candidate.m_sStart[3]);

        GkVector3d N1, N2;
        GKADV_TRY(p1.surface.EvaluateNormal(uv1, 1, 1, N1));
        GKADV_TRY(p2.surface.EvaluateNormal(uv2, 1, 1, N2));
        long status = 1000;
        double angle = my_folded_angle(N1, N2, status);
        GKADV_TRY(status);
        // Nearly parallel normals give no reliable crossing direction. Normals 176 degrees apart
        // fold to 4 and are skipped.
        if (angle * 180.0 / 3.141592653589793 < 5.0)
            continue;

        int skip = 0;
        GKADV_TRY(KnownCurveInPair(nodes[0], nodes[1], curves, skip));
        if (skip)
            continue;

        GkExtent2d G[2];
        GkExtent2d const* pboxes[2] = {&p1.box, &p2.box};
        int empty = 0;
        // Each patch box is widened by half its size on every side and then cut to the surface's
        // domain, which lets the solver find a point just across a patch border. A range of 0.4 to
        // 0.6 becomes 0.3 to 0.7.
        for (int s = 0; s < 2; ++s) {
            GkExtent2d grown = *pboxes[s];
            GkVector2d const half = pboxes[s]->GetSize() / 2.0;
            grown.AddPoint2d(pboxes[s]->GetMin() - half);
            grown.AddPoint2d(pboxes[s]->GetMax() + half);
            // Here a status other than 1000 means that nothing is left of the box, which skips the
            // candidate instead of failing the search.
            if (grown.Intersect(m_sDomains[s], G[s]) != 1000)
                empty = 1;
        }
        if (empty)
            continue;

        GkVector3d P1, P2;
        GKADV_TRY(p2.surface.EvaluatePoint(uv2, P2));
        // One round of alternating projection: the second drop needs P1 evaluated at the already
        // moved uv1, so the order matters.
        GKADV_TRY(p1.surface.DropPointsToTangentPlane(uv1, 1, 1, 1, &P2, &uv1));
        uv1 = m_sDomains[0].ClampPoint2d(uv1);
        GKADV_TRY(p1.surface.EvaluatePoint(uv1, P1));
        GKADV_TRY(p2.surface.DropPointsToTangentPlane(uv2, 1, 1, 1, &P1, &uv2));
        uv2 = m_sDomains[1].ClampPoint2d(uv2);
        if (!G[0].ContainsPoint2d(uv1, 1e-12) || !G[1].ContainsPoint2d(uv2, 1e-12))
            continue;

        int found = 0;
        GkSolution solution;
        // Solves on the full surfaces rather than the patches, within the widened boxes and to a
        // hundredth of the tolerance.
        GKADV_TRY(m_pSurfaces[0]->LocalSurfaceIntersect(G[0], *m_pSurfaces[1], G[1], m_dTolerance / 100.0, uv1, uv2,
                                                        nullptr, nullptr, 0, found, solution));
        if (!found)
            continue;
        GkVector2d const f1(solution.m_sStart[0], solution.m_sStart[1]);
        GkVector2d const f2(solution.m_sStart[2], solution.m_sStart[3]);
        GkVector3d P;
        GKADV_TRY(m_pSurfaces[0]->EvaluatePoint(f1, P));
        // The solved point may lie in the widened margin, outside the patch, so it is clamped
        // before the patch is asked for a normal.
        GKADV_TRY(p1.surface.EvaluateNormal(p1.box.ClampPoint2d(f1), 1, 1, N1));
        GKADV_TRY(p2.surface.EvaluateNormal(p2.box.ClampPoint2d(f2), 1, 1, N2));
        angle = my_folded_angle(N1, N2, status);
        GKADV_TRY(status);
        // The point has moved, so the angle is tested again, with a lower limit: a start at 6
        // degrees that settles at 3 is still traced.
        if (angle * 180.0 / 3.141592653589793 < 2.0)
            continue;
        // Several candidates can converge to one curve; without this test it would be traced
        // again.
        if (IsPointOnCurve(P, curves))
            continue;
        GKADV_TRY(TraceInteriorCurve(f1, f2, curves, uvCurves1, uvCurves2, types, values));
    }
    return 1000;
}
