// Edge-loop filleting: one continuous fillet across a chain of tangent
// edges, grown piece by piece between the faces of the chain and closed at
// every tangent edge by a cross-section curve, then merged into the model.

#include "GkFilletExecutive.h"

#include "GkFilletExecutiveInternal.h"

#include "GkFilletExecutiveSurfaceInternal.h"
#include "GkFilletGeomInternal.h"

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkBrep.h"
#include "GkBrepSrfSrf.h"
#include "GkContext.h"
#include "GkCrvOnSurf.h"
#include "GkCurve.h"
#include "GkCurveClass.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkExtent1d.h"
#include "GkExtent2d.h"
#include "GkExtent3d.h"
#include "GkFace.h"
#include "GkFilletCorner.h"
#include "GkFilletSolver.h"
#include "GkFilletStandardSolver.h"
#include "GkOffsetSurface.h"
#include "GkPointClass.h"
#include "GkSew.h"
#include "GkSolutionArray.h"
#include "GkSurface.h"
#include "GkTopologySolver.h"
#include "GkVertex.h"
#include "gkgu_tsect.h"
#include "gkos_error.h"

#include <cmath>
#include <memory>

// Reports name the family, whichever of its sources they come from.
#undef GK_FILE
#define GK_FILE "GkFilletExecutive"

namespace {

// Deletes the curves and then empties the list, so a list that is filled again in a later try or
// round never holds a dead pointer. An empty list passes through unchanged.
void my_clear(GkTA<GkCurve*>& curves)
{
    for (unsigned long i = 0; i < curves.GetSize(); ++i)
        delete curves[i];
    curves.RemoveAll();
}

// Each intersection comes back twice, as a curve in the parameter plane of the first surface in C1
// and of the second in C2. The callers treat equal indices as one pair, so whatever reorders one
// list must reorder the other. A failure is reported here already, which is why callers return the
// status without reporting it again.
long my_intersect_offsets(const GkContext& context, const GkSurface& first, const GkExtent2d& firstDomain,
                          const GkSurface& second, const GkExtent2d& secondDomain, double tolerance,
                          GkTA<GkCurve*>& C1, GkTA<GkCurve*>& C2)
{
    int const useEdges[2] = {1, 1};
    GKFE_CHECK(first.GlobalSurfaceIntersect(context, firstDomain, second, secondDomain, useEdges, &tolerance, nullptr,
                                          nullptr, &C1, &C2, nullptr, nullptr));
    return 1000;
}

// Where the normal cannot be brought to unit length the status of Unitize is passed on, so a
// caller that gets 1000 can scale the normal by a distance directly.
long my_unit_normal(const GkSurface& surface, const GkVector2d& uv, GkVector3d& normal)
{
    GKFE_CHECK(surface.EvaluateNormal(uv, 1, 1, normal));
    GKFE_CHECK(normal.Unitize());
    return 1000;
}

// The centre of the parameter box, (min + max) / 2 in both directions: a box from (0, 2) to (4, 6)
// gives (2, 4).
GkVector2d my_middle(const GkExtent2d& domain) { return 0.5 * (domain.GetMin() + domain.GetMax()); }

} // namespace

// The first interval of the classification whose interior lies on the face.
static long my_find_good_interval_in_face(GkCurveClass* curveClass, GkFace* face, int& found, unsigned long& index)
{
    // The status is 1000 whether or not an interval is found, also for a null classification, so
    // the caller has to test found. index is written only on a hit and otherwise keeps the
    // caller's value.
    found = 0;
    if (!curveClass)
        return 1000;
    for (unsigned long i = 0; i < curveClass->GetSize(); ++i)
        if ((*curveClass)[i].m_sInteriorClass.GetObject() == face) {
            found = 1;
            index = i;
            return 1000;
        }
    return 1000;
}

// Whether a recorded handle lies strictly closer to the point than the tolerance.
static int my_find_coincident_handle(GkTA<GkVector3d>& handles, GkVector3d point, double tolerance)
{
    // The comparison is strict, so with a tolerance of zero even an identical point does not count
    // as coincident.
    for (unsigned long i = 0; i < handles.GetSize(); ++i)
        if ((handles[i] - point).Length() < tolerance)
            return 1;
    return 0;
}

// Among the pieces of one solver, the one nearest the point that was not
// made before; equal distances let the later piece win.
static int my_find_connected_fillet(GkTA<GkFilletGeom*>& pieces, GkVector3d point, double tolerance,
                             GkTA<GkVector3d>& handles, GkFilletGeom*& piece)
{
    // A piece's distance is that of the nearer end vertex of its rail 0. With distances 3, 1 and 1
    // the third piece is chosen, because only a distance greater than the best is passed over.
    double best = 1e20;
    GkFilletGeom* chosen = nullptr;
    for (unsigned long i = 0; i < pieces.GetSize(); ++i) {
        GkFilletGeom* const candidate = pieces[i];
        GkFilletEdge* const rail = candidate ? candidate->GetRail(0) : nullptr;
        GkVertex* const start = rail ? rail->GetVertex() : nullptr;
        GkVertex* const other = rail && start ? rail->GetOtherVertex(start) : nullptr;
        GkBSplineSurface* const surface = candidate ? candidate->GetFilletSurface() : nullptr;
        // A piece without a surface or without both end vertices cannot be measured and is left
        // out instead of failing the search.
        if (!start || !other || !surface)
            continue;
        double const d0 = (start->GetPoint() - point).Length();
        double const d1 = (other->GetPoint() - point).Length();
        double const d = d0 < d1 ? d0 : d1;
        if (d > best)
            continue;
        GkVector3d handle;
        long const status = surface->EvaluatePoint(my_middle(surface->GetNaturalUVDomain()), handle);
        if (status != 1000) {
            GK_REPORT(status);
            return 0;
        }
        // This test comes before best is updated, so a piece that was already made cannot shut out
        // a new one that lies farther away.
        if (my_find_coincident_handle(handles, handle, tolerance))
            continue;
        chosen = candidate;
        best = d;
    }
    if (!chosen)
        return 0;
    // piece is written only on success; on a return of 0 the caller's pointer is unchanged. A
    // chosen piece farther away than the tolerance is reported with 1001 but still accepted.
    piece = chosen;
    if (best > tolerance)
        GK_REPORT(1001);
    return 1;
}

// Starts at the middle edge of the chain, finds the spine between its two faces by intersecting
// their offsets, and then makes one fillet piece per round. Where a rail of the piece runs onto a
// tangent edge, a cross-section is made there and the next round continues on the face beyond it.
// An open chain is followed from the first piece one way and then the other; a closed one ends on
// the first section. The pieces are then built into a fillet body, merged into the model and sewn.
long GkFilletExecutive::EdgeLoopFilleting(GkTA<GkEdge*>& edges, double radius, unsigned long solverType,
                                          GkBoundaryTrimmingType trimming, unsigned long crossSectionType,
                                          double approximationTol, double blendScale)
{
    GkContext const& context = GetContext();
    GkBrep* const model = m_pModel;
    unsigned long const n = edges.GetSize();
    if (!model || n == 0)
        GKFE_FAIL(1006);
    for (unsigned long i = 0; i < n; ++i)
        if (!edges[i])
            GKFE_FAIL(1006);
    if (solverType > 1)
        GKFE_FAIL(1001);
    double const h = approximationTol;
    // delta is the offset used for the spine. For solver type 1 it is radius / sqrt(2): between
    // two perpendicular planes a ball of that size has its contact points exactly radius apart. A
    // radius of 10 gives about 7.071.
    double const delta = solverType == 0 ? radius : radius * std::sqrt(2.0) / 2.0;

    // ---- set-up ----
    int closed = 0;
    {
        GkVertex* const A = edges[0]->GetVertex();
        GkVertex* const B = edges[0]->GetOtherVertex(A);
        if (n == 1) {
            closed = A == B;
        } else {
            GkEdge* const last = edges[n - 1];
            GkVertex* const L0 = last->GetVertex();
            GkVertex* const L1 = last->GetOtherVertex(L0);
            int m = 0;
            // m counts how many ends of the first edge also lie on the last edge. In a chain of
            // two edges one shared vertex is just the joint between them, so both must be shared
            // for a closed loop. In a longer chain the first and last edge meet only if it closes,
            // and then at one vertex.
            if (A && (A == L0 || A == L1))
                ++m;
            if (B && (B == L0 || B == L1))
                ++m;
            closed = (n == 2 && m == 2) || (n > 2 && m == 1);
        }
    }
    // Integer division picks the start: index 2 of five edges, index 1 of two, index 0 of a single
    // one.
    GkEdge* const middle = edges[n / 2];
    GkTA<GkFace*> middleFaces(context);
    middle->GetFaces(middleFaces);
    GK_ASSERT(middleFaces.GetSize() == 2);
    // A lamina edge has no second face to roll the fillet against.
    if (middleFaces.GetSize() < 2 || !middleFaces[0] || !middleFaces[1])
        GKFE_FAIL(1001);
    GkVector3d help;
    {
        GkEdgeuse* const primary = middle->GetPrimaryEdgeuse();
        GkEdgeuse* const radial = primary ? primary->GetRadial() : nullptr;
        if (!primary || !radial)
            GKFE_FAIL(1006);
        // Both edgeuses are evaluated at the same parameter of the one edge, so p1 and p2 describe
        // the same place and only p1 is needed. Half the sum of the binormals moves help off the
        // edge; its side of each surface then decides the offset signs.
        double const t = middle->GetInterval().Evaluate(0.5);
        GkVector3d p1, b1, p2, b2;
        GKFE_CHECK(primary->EvaluateBinormal(t, 0, p1, b1, nullptr, nullptr, nullptr));
        GKFE_CHECK(radial->EvaluateBinormal(t, 0, p2, b2, nullptr, nullptr, nullptr));
        help = p1 + 0.5 * (b1 + b2);
    }
    GkFace* F[2] = {middleFaces[0], middleFaces[1]};
    GkSurface* S[2] = {F[0]->GetSurface(), F[1]->GetSurface()};
    // sigma is the side of the surface on which the fillet lies: 1 along the surface's natural
    // normal, -1 against it. Offsets are taken as sigma * delta, and the sign has to be carried
    // along whenever a face is replaced by another.
    double sigma[2] = {1.0, 1.0};
    if (!S[0] || !S[1])
        GKFE_FAIL(1006);
    for (int i = 0; i < 2; ++i) {
        GkSolutionArray solutions;
        GKFE_CHECK(my_surface_drop_point(*S[i], help, h, solutions));
        if (!solutions.GetSize())
            GKFE_FAIL(1001);
        GkVector2d const uv(solutions[0].m_sStart.m_dParameters[0], solutions[0].m_sStart.m_dParameters[1]);
        GkVector3d normal, point;
        GKFE_CHECK(my_unit_normal(*S[i], uv, normal));
        GKFE_CHECK(S[i]->EvaluatePoint(uv, point));
        // away points from the foot on the surface to help. With a normal of (0, 0, 1) and help
        // below the surface, away is (0, 0, -1), the product is -1 and sigma becomes -1. If help
        // lies on the surface, away stays zero and sigma keeps its 1.
        GkVector3d away = help - point;
        if (away.Length() > 0.0)
            away = (1.0 / away.Length()) * away;
        if (away.Dot(normal) < 0.0)
            sigma[i] = -1.0;
    }

    // ---- start spine ----
    GkTA<GkCurve*> C1(context), C2(context);
    gkfe_OwnedList<GkCurve> ownC1{C1}, ownC2{C2};
    GkTA<GkSurface*> extendedCopies(context);
    gkfe_OwnedList<GkSurface> ownCopies{extendedCopies};
    // Stays 1 while both rails are found on the two starting faces. The curves in C1 and C2 then
    // serve the first round of the march; otherwise that round computes its spine anew.
    int reused = 1;
    {
        // use holds the surfaces that are really intersected: those of the faces at first,
        // extended copies after an empty try. The faces and S are left alone. The copies stay in
        // extendedCopies because the classification below still evaluates on them.
        GkSurface* use[2] = {S[0], S[1]};
        for (int attempt = 1;; ++attempt) {
            my_clear(C1);
            my_clear(C2);
            std::unique_ptr<GkOffsetSurface> O1(new (context) GkOffsetSurface(sigma[0] * delta, *use[0], 0));
            std::unique_ptr<GkOffsetSurface> O2(new (context) GkOffsetSurface(sigma[1] * delta, *use[1], 0));
            if (!O1 || !O2)
                GKFE_FAIL(1006);
            long status = my_intersect_offsets(context, *O1, O1->GetNaturalUVDomain(), *O2,
                                               O2->GetNaturalUVDomain(), h, C1, C2);
            if (status != 1000)
                return status;
            if (C1.GetSize() == 0) {
                // Three tries at most: the surfaces as they are, extended once, and extended
                // twice. The second extension starts from the copy made by the first, so the reach
                // grows from try to try.
                if (attempt >= 3)
                    GKFE_FAIL(1001);
                // Only B-spline surfaces extend; a try that can extend
                // neither surface would only repeat the last one.
                int extendedAny = 0;
                for (int i = 0; i < 2; ++i) {
                    if (!use[i]->IsKindOf(15002))
                        continue;
                    GkBSplineSurface* extended = nullptr;
                    status = static_cast<GkBSplineSurface*>(use[i])->CreateExtendedSurface(
                        context, delta, (GkContinuityType)3, extended);
                    // The surface goes into the list before the status is looked at, so one handed
                    // back together with a failure is not lost.
                    if (extended)
                        extendedCopies.Add(extended);
                    if (status != 1000 || !extended)
                        GKFE_FAIL(status != 1000 ? status : 1006);
                    use[i] = extended;
                    extendedAny = 1;
                }
                if (!extendedAny)
                    GKFE_FAIL(1001);
                continue;
            }
            // Several separate curves are allowed, and the first is used. Curves that meet each
            // other give no clear spine, so a single crossing among the pairs ends the run.
            if (C1.GetSize() > 1)
                for (unsigned long i = 0; i < C1.GetSize(); ++i)
                    for (unsigned long j = i + 1; j < C1.GetSize(); ++j) {
                        GkSolutionArray solutions;
                        GKFE_CHECK(C1[i]->GlobalCurveIntersect(C1[i]->GetNaturalInterval(), *C1[j],
                                                             C1[j]->GetNaturalInterval(), h, solutions));
                        if (solutions.GetSize())
                            GKFE_FAIL(1001);
                    }
            break;
        }

        if (C2.GetSize() < C1.GetSize())
            GKFE_FAIL(1006);
        GkTA<GkCurve*>* const C[2] = {&C1, &C2};
        // The interval of C1[0] is used for both rails, since the two curves of a pair are read at
        // equal parameters. A rail that is not found on its face keeps this whole interval.
        GkExtent1d V = C1[0]->GetNaturalInterval();
        GkExtent1d I[2] = {V, V};
        int found[2] = {0, 0};
        for (int s = 0; s < 2; ++s) {
            GkCurve* const uvCurve = (*C[s])[0];
            if (!uvCurve)
                GKFE_FAIL(1006);
            GkCrvOnSurf rail(*uvCurve, *use[s], nullptr, 0);
            GkCurveClass curveClass(&rail, V, uvCurve, h, 0, nullptr);
            GKFE_CHECK(F[s]->CurveOnClassify(1, curveClass, 1, nullptr));
            unsigned long index = 0;
            my_find_good_interval_in_face(&curveClass, F[s], found[s], index);
            if (found[s])
                I[s] = curveClass[index].m_sExtent;
        }
        if (found[0] || found[1]) {
            // With stretches [0, 0.6] and [0.4, 1] the spine is read on [0.4, 0.6], where both
            // rails are on their faces. Stretches that do not overlap cannot both be kept: the
            // first one stays, and the second side is marked as not found so that its face is
            // looked up below.
            if (I[0].AreDisjoint(I[1])) {
                V = I[0];
                found[1] = 0;
            } else {
                GkExtent1d common;
                GKFE_CHECK(I[0].Intersect(I[1], common));
                V = common;
            }
        }
        for (int s = 0; s < 2; ++s) {
            if (found[s])
                continue;
            GkVector3d p;
            // The curve lives in the parameter plane, so x and y of its point are the u and v at
            // which the surface is evaluated.
            GKFE_CHECK((*C[s])[0]->EvaluatePoint(V.Evaluate(0.5), p));
            GkVector2d const uv(p.x, p.y);
            GkVector3d P, N;
            GKFE_CHECK(use[s]->EvaluatePoint(uv, P));
            GKFE_CHECK(use[s]->EvaluateNormal(uv, 1, 1, N));
            GkSolutionArray solutions;
            // The rail runs outside the face that was assumed for this side, so the model itself
            // is asked which face lies at the rail's middle point. Only one single-valued answer
            // that is a face is accepted; an edge or a vertex would leave the side undecided.
            GKFE_CHECK(GkTopologySolver::BrepPointSolve(model, P, (GkSolverOperationType)3,
                                                      (GkSolutionRequestedType)1, model->GetTolerance(), 1e20,
                                                      nullptr, solutions));
            if (solutions.GetSize() != 1 || solutions[0].m_lType != GK_ST_SINGLE_VALUE)
                return 1001;
            GkObject* const object = solutions[0].m_pObjects[0];
            if (!object || !object->IsKindOf(GK_TYPE_FACE))
                return 1001;
            GkFace* const face = static_cast<GkFace*>(object);
            GkSurface* const surface = face->GetSurface();
            if (!surface)
                GKFE_FAIL(1006);
            GkVector3d N2;
            GKFE_CHECK(surface->EvaluateNormal(
                GkVector2d(solutions[0].m_sStart.m_dParameters[0], solutions[0].m_sStart.m_dParameters[1]), 1, 1, N2));
            F[s] = face;
            // The new face's surface may have its normal the other way round. With N = (0, 0, 1),
            // N2 = (0, 0, -1) and sigma 1, sigma becomes -1, and sigma times the normal still
            // points to the same side.
            if (N.Dot(N2) < 0.0)
                sigma[s] = -sigma[s];
            reused = 0;
        }
        S[0] = F[0]->GetSurface();
        S[1] = F[1]->GetSurface();
        if (!S[0] || !S[1])
            GKFE_FAIL(1006);
        // The curves belong to a face that has just been replaced, so they are dropped and the
        // first round intersects the offsets of the new pair.
        if (!reused) {
            my_clear(C1);
            my_clear(C2);
        }
    }

    GkFilletSurfaceGenerator* generator = nullptr;
    long status = gkfe_CreateSectionGenerator(context, crossSectionType, approximationTol, blendScale, generator);
    if (status != 1000)
        return status;
    // One generator serves all solvers of the march as well as the cross-sections made directly
    // below. It lives until the function returns, and so beyond the build, merge and sewing steps.
    std::unique_ptr<GkFilletSurfaceGenerator> ownGenerator(generator);

    // ---- marching ----
    GkTA<GkBSplineCurve*> sections(context);
    gkfe_OwnedList<GkBSplineCurve> ownSections{sections};
    // One point for each finished piece, taken at the middle of its surface's parameter box. A new
    // piece whose point coincides with a recorded one is a repeat.
    GkTA<GkVector3d> handles(context);
    // W is the end of rail 0 at which the next piece has to connect, and loopStart is the start of
    // rail 0 on the first piece. Both are set by the first piece and mean nothing before it.
    GkVector3d W(0.0, 0.0, 0.0), loopStart(0.0, 0.0, 0.0);
    int firstPiece = 1;
    int spineNeeded = reused ? 0 : 1;
    GkBSplineCurve* previous = nullptr;
    // On an open chain the faces and signs beyond one end of the first piece are kept here while
    // the march follows the other end.
    int otherSaved = 0;
    GkFace* otherF[2] = {nullptr, nullptr};
    double otherSigma[2] = {1.0, 1.0};

    // A march that neither closes nor runs off the chain within this many
    // rounds is going round in circles.
    unsigned long const maxRounds = 2 * n + 4;
    unsigned long round = 0;
    for (;; ++round) {
        if (round >= maxRounds)
            GKFE_FAIL(1001);
        // 1. the spine between the current faces
        if (spineNeeded) {
            my_clear(C1);
            my_clear(C2);
            if (!F[0] || !F[1])
                GKFE_FAIL(1001);
            S[0] = F[0]->GetSurface();
            S[1] = F[1]->GetSurface();
            if (!S[0] || !S[1])
                GKFE_FAIL(1006);
            std::unique_ptr<GkOffsetSurface> O1(new (context) GkOffsetSurface(sigma[0] * delta, *S[0], 0));
            std::unique_ptr<GkOffsetSurface> O2(new (context) GkOffsetSurface(sigma[1] * delta, *S[1], 0));
            if (!O1 || !O2)
                GKFE_FAIL(1006);
            GkExtent2d D1 = S[0]->GetNaturalUVDomain();
            GkExtent2d D2 = S[1]->GetNaturalUVDomain();
            if ((status = my_intersect_offsets(context, *O1, D1, *O2, D2, h, C1, C2)) != 1000)
                return status;
            // The offsets are first intersected over the plain surface domains; only if they miss
            // each other are they allowed to extend and the domains set up again with 0.4. If that
            // gives no curve either, the march cannot go on.
            if (C1.GetSize() == 0) {
                O1->SetAllowExtension(1);
                O2->SetAllowExtension(1);
                GkFilletSolver::SetupOffsetExtension(S[0], D1, 0.4);
                GkFilletSolver::SetupOffsetExtension(S[1], D2, 0.4);
                GkVector3d corner;
                // The points themselves are not used; the calls count for their status. An offset
                // that cannot be evaluated at the corners of its domain ends the run before the
                // second intersection.
                GKFE_CHECK(O1->EvaluatePoint(D1.GetMin(), corner));
                GKFE_CHECK(O1->EvaluatePoint(D1.GetMax(), corner));
                GKFE_CHECK(O2->EvaluatePoint(D2.GetMin(), corner));
                GKFE_CHECK(O2->EvaluatePoint(D2.GetMax(), corner));
                if ((status = my_intersect_offsets(context, *O1, D1, *O2, D2, h, C1, C2)) != 1000)
                    return status;
                if (C1.GetSize() == 0)
                    GKFE_FAIL(1001);
            }
            // Of several curves the one whose rail on the first surface passes nearest to W
            // continues the fillet. The first piece has no W yet and takes the first curve. A rail
            // with no solution is skipped, and on equal values the earlier one stays.
            if (C1.GetSize() > 1 && !firstPiece) {
                unsigned long best = 0;
                double bestValue = 0.0;
                int any = 0;
                for (unsigned long l = 0; l < C1.GetSize(); ++l) {
                    GkCrvOnSurf rail(*C1[l], *S[0], nullptr, 0);
                    GkSolutionArray solutions;
                    GKFE_CHECK(rail.GlobalPointSolve(C1[l]->GetNaturalInterval(), (GkSolverOperationType)3, W, h,
                                                   nullptr, nullptr, (GkSolutionRequestedType)0, solutions));
                    if (!solutions.GetSize())
                        continue;
                    double const value = solutions[0].m_sStart.m_dValue;
                    if (!any || value < bestValue) {
                        best = l;
                        bestValue = value;
                        any = 1;
                    }
                }
                if (!any)
                    GKFE_FAIL(1001);
                // Everything below reads index 0, so the chosen curve is swapped to the front, and
                // its partner in C2 with it, to keep the pair together.
                GkCurve* swap = C1[0];
                C1[0] = C1[best];
                C1[best] = swap;
                if (best < C2.GetSize() && C2.GetSize()) {
                    swap = C2[0];
                    C2[0] = C2[best];
                    C2[best] = swap;
                }
            }
        }
        // Only the first round can use the curves from the set-up; after it the faces change from
        // round to round and the spine is computed each time.
        spineNeeded = 1;
        if (!C1.GetSize() || !C2.GetSize())
            GKFE_FAIL(1001);

        // 2.-4. the piece's solver
        GkVector2d uv1, uv2;
        if ((status = my_help_point(*C1[0], uv1)) != 1000 || (status = my_help_point(*C2[0], uv2)) != 1000)
            return status;
        int const flag1 = sigma[0] >= 0.0 ? 1 : 0;
        int const flag2 = sigma[1] >= 0.0 ? 1 : 0;
        GkFilletSolver* solver = nullptr;
        // The constant-radius solver gets delta, which equals the radius here, for both sides. The
        // constant-distance solver gets the caller's radius, as delta served only to place its
        // spine.
        if (solverType == 0)
            solver = new (context) GkConstantRadiusFS(context, h, my_angle_tolerance, my_tangency_tolerance, delta,
                                                      delta, *S[0], *S[1], flag1, flag2);
        else
            solver = new (context) GkConstantDistanceFS(context, h, my_angle_tolerance, my_tangency_tolerance,
                                                        radius, *S[0], *S[1], flag1, flag2);
        if (!solver)
            GKFE_FAIL(1006);
        solver->SetFilletSurfaceGenerator(generator);
        // A failed load may or may not have put the solver into m_aSolvers. It is deleted only if
        // it is not there, since an entry in the list would otherwise point to a deleted solver.
        if ((status = LoadFilletSolver(solver)) != 1000) {
            unsigned long at = 0;
            if (!m_aSolvers.FindElement(solver, at))
                delete solver;
            GKFE_FAIL(status);
        }
        GKFE_CHECK(solver->CalcSurfaceFilletGeom(uv1, uv2, trimming));

        // 5.-6. the piece
        GkFilletGeom* piece = solver->GetFirstFilletGeom();
        if (!piece || !piece->GetFilletSurface())
            GKFE_FAIL(1001);
        {
            GkTA<GkFilletGeom*> geoms(context);
            solver->GetFilletGeoms(geoms);
            if (geoms.GetSize() > 1) {
                // For the very first solver there is nothing to connect to, and its first piece is
                // kept. Later the piece nearest to W that was not made before is taken.
                if (m_aSolvers.GetSize() > 1 &&
                    !my_find_connected_fillet(geoms, W, 500.0 * h, handles, piece))
                    GKFE_FAIL(1001);
                // The solver keeps only the chosen piece. Each other surface is deleted and its
                // pointer cleared before the piece is removed, so the piece no longer refers to
                // it. The loop runs over geoms, a list of its own, which the removals from the
                // solver do not shift.
                for (unsigned long i = 0; i < geoms.GetSize(); ++i) {
                    if (geoms[i] == piece)
                        continue;
                    delete geoms[i]->GetFilletSurface();
                    geoms[i]->SetFilletSurface(nullptr);
                    solver->RemoveFilletGeom(geoms[i]);
                }
            }
        }

        // 7. where the rails run on their faces
        GkCurveClass* classes[2] = {nullptr, nullptr};
        for (unsigned long r = 0; r < 2; ++r) {
            GkFilletEdge* const rail = piece->GetRail(r);
            GkCurve* const curve = rail ? rail->GetCurve() : nullptr;
            GkFace* const face = rail ? rail->GetOriginalFace() : nullptr;
            GkEdgeuse* const primary = rail ? rail->GetPrimaryEdgeuse() : nullptr;
            GkEdgeuse* const mate = primary ? primary->GetMate() : nullptr;
            if (!curve || !face || !mate)
                GKFE_FAIL(1006);
            GkCurve* const trim = mate->GetUVTrimCurvePointer();
            // The old classification is deleted and the pointer cleared before the new one is
            // made, so the rail does not hold a dead pointer if the step fails in between. The
            // rail keeps the new one; classes only borrows it.
            delete rail->GetCurveClass();
            rail->SetCurveClass(nullptr);
            GkCurveClass* const cls = new (context) GkCurveClass(curve, curve->GetNaturalInterval(), trim, h, 0, nullptr);
            if (!cls)
                GKFE_FAIL(1006);
            rail->SetCurveClass(cls);
            GKFE_CHECK(face->CurveOnClassify(1, *cls, 1, nullptr));
            // The march reads exactly one stretch of each rail on its face.
            if (cls->GetSize() != 1)
                GKFE_FAIL(1001);
            GkCurveInterval& interval = (*cls)[0];
            // An end that comes out as class 100 at tolerance h is classified once more at 100 h.
            // Only the class of such an end is taken over, and only if the wider run gives
            // something other than 100; the extent remains that of the finer run.
            if (interval.m_sStartClass.GetPointClass() == 100 || interval.m_sEndClass.GetPointClass() == 100) {
                cls->SetTolerance(h);
                GkCurveClass wider(curve, curve->GetNaturalInterval(), trim, 100.0 * h, 0, nullptr);
                GKFE_CHECK(face->CurveOnClassify(1, wider, 1, nullptr));
                if (wider.GetSize() == 1 && wider[0].m_sInteriorClass.GetPointClass() == 102) {
                    if (interval.m_sStartClass.GetPointClass() == 100 && wider[0].m_sStartClass.GetPointClass() != 100)
                        interval.m_sStartClass = wider[0].m_sStartClass;
                    if (interval.m_sEndClass.GetPointClass() == 100 && wider[0].m_sEndClass.GetPointClass() != 100)
                        interval.m_sEndClass = wider[0].m_sEndClass;
                }
            }
            classes[r] = cls;
        }

        // 8. the two ends of the piece
        GkBSplineCurve* slots[2] = {nullptr, nullptr};
        GkFace* sides[2] = {nullptr, nullptr};
        GkFace* nextF[2][2];
        double nextSigma[2][2];
        GkFace* contF[2] = {F[0], F[1]};
        double contSigma[2] = {sigma[0], sigma[1]};
        GkBSplineCurve* made = nullptr;
        // The end that joins the piece before it; -1 on the first piece, where both ends are free.
        int connected = -1;
        int reachedStart = 0;
        for (int e = 0; e < 2; ++e) {
            nextF[e][0] = F[0];
            nextF[e][1] = F[1];
            nextSigma[e][0] = sigma[0];
            nextSigma[e][1] = sigma[1];
            int stop = 0;
            for (unsigned long r = 0; r < 2; ++r) {
                GkCurve* const curve = piece->GetRail(r)->GetCurve();
                GkCurveInterval& interval = (*classes[r])[0];
                GkVector3d P0, P1;
                GKFE_CHECK(curve->EvaluatePoint(interval.m_sExtent.GetMin(), P0));
                GKFE_CHECK(curve->EvaluatePoint(interval.m_sExtent.GetMax(), P1));
                if (firstPiece) {
                    loopStart = P0;
                    W = P1;
                    firstPiece = 0;
                } else if (e == 0 && r == 0) {
                    // If W is nearer to the rail's start, the piece joins there and W moves on to
                    // the far end. With W and P0 at the origin and P1 at (5, 0, 0), connected is 0
                    // and W becomes (5, 0, 0). Equal distances count as joined at the end.
                    if ((W - P1).Length() > (W - P0).Length()) {
                        connected = 0;
                        W = P1;
                    } else {
                        connected = 1;
                        W = P0;
                    }
                    // W is now the free end of this piece. If it is back at the start of a closed
                    // chain, that end has to meet the first section instead of getting a new one.
                    if (closed && (W - loopStart).Length() < 100.0 * h)
                        reachedStart = 1;
                }
                // The code below reads the start class for both ends. Overwriting it is possible
                // only because end 0 has been dealt with by then; the two ends must be handled in
                // this order.
                if (e == 1)
                    interval.m_sStartClass = interval.m_sEndClass;
                GkPointClass const& pc = interval.m_sStartClass;
                GkEdge* E = nullptr;
                double t = 0.0;
                if (pc.GetPointClass() == 103 && pc.GetObject() && pc.GetObject()->IsKindOf(GK_TYPE_EDGE)) {
                    E = static_cast<GkEdge*>(pc.GetObject());
                    t = pc.GetTParam();
                } else if (pc.GetPointClass() == 104) {
                    stop = 1;
                }
                if (!E)
                    continue;
                GkTA<GkFace*> edgeFaces(context);
                E->GetFaces(edgeFaces);
                int opposite = 0;
                if (my_test_manifold_tangent_edge(E, opposite, 0.1)) {
                    // The joined end takes the very curve made for the piece before, so both
                    // pieces share one boundary. nextF is not changed for it, as the march does
                    // not go back that way.
                    if (e == connected) {
                        slots[e] = previous;
                        continue;
                    }
                    if (reachedStart) {
                        slots[e] = sections.GetSize() ? sections[0] : nullptr;
                        continue;
                    }
                    // Both rails can reach a tangent edge at the same end. The section is made for
                    // the first of them; the second finds the slot filled and only moves its own
                    // face onward.
                    if (!slots[e]) {
                        GkEdgeuse* edgeuse = E->GetPrimaryEdgeuse();
                        // The edgeuse has to be the one on the face this rail runs on; if the
                        // primary one belongs to another face, its radial partner is taken.
                        if (edgeuse && edgeuse->GetFace() != F[r])
                            edgeuse = edgeuse->GetRadial();
                        if (!edgeuse)
                            GKFE_FAIL(1006);
                        int hit = 0;
                        GkTsectPnt point;
                        double tOut = t;
                        // The classification gives only a start value t on the edge. The solver's
                        // intersection delivers the matching parameters on both surfaces, and the
                        // section needs both.
                        GKFE_CHECK(solver->RailEdgeuseIntersect(r, edgeuse, t, hit, point, tOut));
                        if (!hit)
                            GKFE_FAIL(1001);
                        GkVector2d uvA = point.m_vUV[0][0];
                        GkVector2d uvB = point.m_vUV[1][0];
                        GkVector3d PA, PB, NA;
                        GKFE_CHECK(S[0]->EvaluatePoint(uvA, PA));
                        GKFE_CHECK(S[1]->EvaluatePoint(uvB, PB));
                        GKFE_CHECK(my_unit_normal(*S[0], uvA, NA));
                        GkVector3d centre;
                        if (solverType == 0) {
                            // The ball's centre lies at delta from the contact point on the
                            // fillet's side: with PA at the origin, NA = (0, 0, 1), sigma -1 and
                            // delta 2 it is (0, 0, -2).
                            centre = PA + (sigma[0] * delta) * NA;
                        } else {
                            GkVector3d NB;
                            GKFE_CHECK(S[1]->EvaluateNormal(uvB, 1, 1, NB));
                            double s = 0.0, s2 = 0.0;
                            // Here the centre is where the normal lines through the two contact
                            // points come closest, measured as s along the first one. NA has unit
                            // length, and s2 is not needed.
                            GKFE_CHECK(gkgu_LineLineClosestPoint(PA, NA, PB, NB, s, s2));
                            centre = PA + s * NA;
                        }
                        GkBSplineCurve* section = nullptr;
                        status = generator->CreateCrossSection(context, S[0], S[1], &uvA, &uvB, centre, PA, PB, h,
                                                               section);
                        // Stored before the status is tested, so that the list owns the curve on
                        // the failing path too.
                        if (section)
                            sections.Add(section);
                        if (status != 1000 || !section)
                            GKFE_FAIL(status != 1000 ? status : 1006);
                        slots[e] = section;
                        made = section;
                    }
                    if (edgeFaces.GetSize() == 2) {
                        // Only the rail that reached the tangent edge changes its face; the other
                        // keeps its own unless it crosses such an edge as well. If the test found
                        // the two sides opposed, the sign is turned so that the fillet stays on
                        // the same side.
                        nextF[e][r] = edgeFaces[0] == F[r] ? edgeFaces[1] : edgeFaces[0];
                        if (opposite)
                            nextSigma[e][r] = -nextSigma[e][r];
                    }
                } else {
                    // A sharp or open edge ends the chain here. The face across it becomes the
                    // side the piece is fitted to, and if both rails name one it has to be the
                    // same face.
                    ++stop;
                    if (edgeFaces.GetSize() >= 2) {
                        GkFace* const candidate = edgeFaces[0] == F[r] ? edgeFaces[1] : edgeFaces[0];
                        if (sides[e] && sides[e] != candidate)
                            GKFE_FAIL(1001);
                        sides[e] = candidate;
                    }
                }
            }
            if (stop == 0) {
                // An end that neither stops nor has a section is undetermined: the piece could be
                // neither fitted nor continued there.
                if (!slots[e])
                    GKFE_FAIL(1001);
                // While only one section exists on an open chain, the faces beyond it are kept for
                // the second direction. The size test keeps later sections from overwriting them.
                if (!closed && sections.GetSize() == 1) {
                    otherSaved = 1;
                    otherF[0] = nextF[e][0];
                    otherF[1] = nextF[e][1];
                    otherSigma[0] = nextSigma[e][0];
                    otherSigma[1] = nextSigma[e][1];
                }
                // If the first piece gets a section at both ends, made is the one at end 1, and
                // the march goes on from there. This agrees with W, which the first piece set to
                // the end of its rail.
                if (made && slots[e] == made) {
                    contF[0] = nextF[e][0];
                    contF[1] = nextF[e][1];
                    contSigma[0] = nextSigma[e][0];
                    contSigma[1] = nextSigma[e][1];
                }
            }
        }

        // 9. the piece fitted to its ends
        if (made)
            previous = made;
        // Fits the surface to the sections and side faces gathered above. It comes before the
        // handle is taken, so the recorded point belongs to the adjusted surface.
        GKFE_CHECK(piece->AdjustCrossSectionalBoundaries(slots, sides));

        // 10. a piece made before ends the march
        GkVector3d handle;
        GkBSplineSurface* const surface = piece->GetFilletSurface();
        if (!surface)
            GKFE_FAIL(1001);
        GKFE_CHECK(surface->EvaluatePoint(my_middle(surface->GetNaturalUVDomain()), handle));
        if (my_find_coincident_handle(handles, handle, 10.0 * h)) {
            // The repeated piece is taken back completely. Its solver was the last one loaded and
            // so is the last entry; it leaves the list before it is deleted, and the surfaces are
            // deleted and cleared before the solver goes.
            m_aSolvers.RemoveAt(m_aSolvers.GetSize() - 1, 1);
            GkTA<GkFilletGeom*> geoms(context);
            solver->GetFilletGeoms(geoms);
            for (unsigned long i = 0; i < geoms.GetSize(); ++i) {
                delete geoms[i]->GetFilletSurface();
                geoms[i]->SetFilletSurface(nullptr);
            }
            delete solver;
            break;
        }
        handles.Add(handle);
        // A new section means that the chain goes on beyond it, so the next round starts with the
        // faces and signs found there.
        if (made) {
            F[0] = contF[0];
            F[1] = contF[1];
            sigma[0] = contSigma[0];
            sigma[1] = contSigma[1];
            continue;
        }
        // The first direction has run out. The march returns once to the first piece, with W at
        // its start and the first section as the curve to join; clearing otherSaved keeps it from
        // returning again.
        if (otherSaved) {
            F[0] = otherF[0];
            F[1] = otherF[1];
            sigma[0] = otherSigma[0];
            sigma[1] = otherSigma[1];
            otherSaved = 0;
            W = loopStart;
            previous = sections.GetSize() ? sections[0] : nullptr;
            continue;
        }
        break;
    }

    // ---- completion ----
    GkTemporaryChangeValue<int32_t> editing(model->EditInProgressFlag(), 1);
    GKFE_CHECK(DoSurfaceFilleting(nullptr));
    if (!m_pFilletBrep)
        GKFE_FAIL(1006);
    GKFE_CHECK(model->MergeBrep(*m_pFilletBrep, (GkMergeOperationType)0, 0, 0));
    // The fillet body is dropped only after the merge, which reads it.
    my_DropFilletBrep();

    double const T = model->GetTolerance();
    // A model of zero tolerance must still sew from a positive tolerance.
    double t = std::fmax(0.1 * T, 1e-12);
    GkExtent3d box;
    GKFE_CHECK(model->CalculateBoundingBox(box, 0));
    double const size = std::fmax(box.GetMax().x - box.GetMin().x,
                                  std::fmax(box.GetMax().y - box.GetMin().y, box.GetMax().z - box.GetMin().z));
    // The tolerance may grow up to a ten-thousandth of the model's longest side. With a model
    // tolerance of 0.001 and a size of 100 the limit is 0.01, and t runs from 0.0001 through
    // 0.0064, seven tries, since 0.0128 is past the limit.
    double const limit = 1e-4 * size;
    GkSewCallBack callback;
    GkSew sew(callback, t, 1, 1);
    // If t starts at or above the limit, no sewing takes place. Edges still open after the last
    // try are not an error: the function returns 1000 in that case as well.
    for (int doublings = 0; t < limit && doublings <= 64; ++doublings) {
        sew.SetSewingTolerance(t);
        unsigned long sewn = 0, open = 0;
        double gap = 0.0, deviation = 0.0;
        if (sew.DoSewing(model, nullptr, nullptr, sewn, open, gap, deviation) != 1000) {
            FilletExecErr(2202);
            return 1001;
        }
        if (open == 0)
            break;
        t *= 2.0;
    }
    return 1000;
}
