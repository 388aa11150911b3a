// The face of a fillet patch: its surface bounded by one loop along both
// rails, joined at the ends through the patch's side edgeuses or, where they
// leave a gap, by a cap through the end of the surface's domain.

#include "GkFilletGeom.h"

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkExtent1d.h"
#include "GkExtent2d.h"
#include "GkFace.h"
#include "GkFilletSolver.h"
#include "GkRegion.h"
#include "GkShell.h"
#include "GkSurface.h"
#include "GkTrimmingTools.h"
#include "gkos_error.h"

#include <cmath>

// Reports name the family, whichever of its sources they come from.
#undef GK_FILE
#define GK_FILE "GkFilletGeom"

// The loop wrapper makes this a single statement, so it can follow an if without braces.
#define GKFG_FAIL(code)                                                                                                \
    do {                                                                                                               \
        long const gkfg_code = (code);                                                                                 \
        GK_REPORT(gkfg_code);                                                                                          \
        return gkfg_code;                                                                                              \
    } while (0)

namespace {

// Deletes the curves of the lists it watches on every exit.
struct GkCurveListsGuard {
    // Either pointer may be null, and its list is then skipped. The lists must be declared before
    // the guard, so that they still exist when its destructor runs.
    GkTA<GkCurve*>* curves;
    GkTA<GkCurve*>* uvCurves;
    // The lists are read on exit, not on construction: curves added later are covered, and
    // emptying a list or setting an entry to null puts curves out of the guard's reach.
    ~GkCurveListsGuard()
    {
        for (unsigned long i = 0; curves && i < curves->GetSize(); ++i)
            delete (*curves)[i];
        for (unsigned long i = 0; uvCurves && i < uvCurves->GetSize(); ++i)
            delete (*uvCurves)[i];
    }
};

// After a refused face: an edge made before the refusal keeps its 3-D copy,
// and a face that took the surface took the UV copies with it (the face maker
// deleted those). The guard is left only the copies nobody holds.
void my_keep_held_copies(GkTA<GkCurve*>& copies, GkTA<GkCurve*>& uvCopies, int surfaceTaken)
{
    for (unsigned long i = 0; i < copies.GetSize(); ++i)
        if (copies[i] && copies[i]->GetOwner())
            copies.SetAt(i, nullptr);
    if (surfaceTaken)
        uvCopies.RemoveAll();
}

// For a UV curve the point holds u in x and v in y.
long my_point_on(const GkCurve* curve, int atEnd, GkVector3d& point)
{
    GkExtent1d const range = curve->GetNaturalInterval();
    long const status = curve->EvaluatePoint(atEnd ? range.GetMax() : range.GetMin(), point);
    if (status != 1000)
        GKFG_FAIL(status);
    return 1000;
}

// One null entry makes the whole list count as unset; an empty list counts as set.
int my_all_set(const GkTA<GkCurve*>& list)
{
    for (unsigned long i = 0; i < list.GetSize(); ++i)
        if (!list[i])
            return 0;
    return 1;
}

// Appends a rail piece: its 3-D curve and its primary edgeuse's UV curve (or none).
long my_append_rail(GkFilletEdge* rail, GkOrTy orientation, int uvMode, GkTA<GkCurve*>& curves,
                    GkTA<GkCurve*>& uvCurves, GkTA<GkOrTy>& orientations)
{
    GkEdgeuse* primary = rail ? rail->GetPrimaryEdgeuse() : nullptr;
    if (!primary)
        GKFG_FAIL(1006);
    // The lists borrow the rail's curves, with no copy and no change of owner. A null stands in
    // for an absent UV curve, so the three lists keep the same length.
    curves.Add(rail->GetCurve());
    uvCurves.Add(uvMode ? primary->GetUVTrimCurve() : nullptr);
    orientations.Add(orientation);
    return 1000;
}

} // namespace

// Walks from one vertex to the other over the side edgeuses, appending one edge at a time. Not
// arriving is no error: the result is 1000 with joined at 0, and what was appended stays in the
// lists. The lists must already hold a curve, since the walk starts at its end. If both vertices
// are the same, nothing is added and joined is 1.
long JoinTwoFilletVertsByCurves(GkFilletGeom* geom, GkVertex* from, GkVertex* to, double tolerance,
                                const GkTA<GkFilletEdgeuse*>& sideEdgeuses, GkTA<GkCurve*>& curves,
                                GkTA<GkCurve*>& uvCurves, GkTA<GkOrTy>& orientations, int& joined)
{
    joined = 0;
    GkBSplineSurface* surface = geom ? geom->GetFilletSurface() : nullptr;
    GkFilletSolver* solver = geom ? geom->GetFilletSolver() : nullptr;
    if (!surface || !solver || !curves.GetSize() || uvCurves.GetSize() != curves.GetSize())
        GKFG_FAIL(1006);
    double const aTol = solver->GetApproximationTol();
    // Gaps are measured only if each curve so far has a UV curve. Otherwise the end point is not
    // compared with anything, and the vertices alone decide.
    int const uvMode = my_all_set(uvCurves);
    unsigned long const last = curves.GetSize() - 1;
    GkVector3d end;
    // Orientation 1 is followed from low to high parameter, so the chain ends at the curve's
    // maximum; with orientation 2 it ends at the minimum.
    long status = my_point_on(uvMode ? uvCurves[last] : curves[last], orientations[last] == 1, end);
    if (status != 1000)
        return status;
    // A private copy, because used edgeuses are removed from it. The caller's list stays whole for
    // the join at the other end.
    GkTA<GkFilletEdgeuse*> candidates(sideEdgeuses);
    GkVertex* v = from;
    int added = 1;
    // Each pass uses up one candidate or ends the loop, so the walk stops even if it cannot reach
    // its goal.
    while (v != to && added) {
        added = 0;
        for (unsigned long i = 0; i < candidates.GetSize() && !added; ++i) {
            GkFilletEdgeuse* use = candidates[i];
            GkEdge* edge = use ? use->GetEdge() : nullptr;
            if (!edge)
                continue;
            GkVertex* first = edge->GetVertex();
            GkVertex* second = edge->GetOtherVertex(first);
            GkOrTy orientation = 0;
            GkVertex* next = nullptr;
            if (first == v) {
                orientation = 1;
                next = second;
            } else if (second == v) {
                orientation = 2;
                next = first;
            } else {
                continue;
            }
            GkBSplineCurve* uv = use->GetUVTrimCurve();
            if (uvMode && uv) {
                GkVector3d p;
                status = my_point_on(uv, orientation == 2, p);
                if (status != 1000)
                    return status;
                // The UV gap falls into three bands. With a tolerance of 0.011, a gap of 0.005
                // joins at once and one of 0.2 is refused. One of 0.05 is measured in space, where
                // it may be up to 10 * aTol, because UV distance alone does not tell the distance
                // on the surface.
                double const d = std::hypot(p.x - end.x, p.y - end.y);
                if (d > 10.0 * tolerance)
                    continue;
                if (d > tolerance) {
                    GkVector3d a, b;
                    status = surface->EvaluatePoint(GkVector2d(p.x, p.y), a);
                    if (status == 1000)
                        status = surface->EvaluatePoint(GkVector2d(end.x, end.y), b);
                    if (status != 1000)
                        GKFG_FAIL(status);
                    if ((a - b).Length() > 10.0 * aTol) {
                        gkos_ErrorMessage(1023L, GK_FILE, (unsigned long)__LINE__,
                                          "Gap found when joining UV curves in making fillet face");
                        continue;
                    }
                }
                status = my_point_on(uv, orientation == 1, end);
                if (status != 1000)
                    return status;
                uvCurves.Add(uv);
            } else {
                // The null matters later: unless the entry is dropped as degenerate, MakeFaceBrep
                // trims the face with space curves.
                uvCurves.Add(nullptr);
            }
            orientations.Add(orientation);
            curves.Add(edge->GetCurve());
            v = next;
            // Removal shifts the later entries, which does no harm because setting added ends the
            // inner loop.
            candidates.RemoveAt(i, 1);
            added = 1;
        }
    }
    if (v == to)
        joined = 1;
    return 1000;
}

// Closes a gap with up to three straight UV segments: from the first curve to the end of the
// domain in u, along that end, and back to the second curve. Each orientation argument selects the
// curve end that faces the cap, 1 for the maximum and 2 for the minimum; the first also selects
// the side of the domain. The caller has to delete the new curves.
long JoinVertsByCapping(const GkContext& context, double tolerance, GkSurface* surface, GkBSplineCurve* uvCurve1,
                        GkOrTy orientation1, GkBSplineCurve* uvCurve2, GkOrTy orientation2, GkTA<GkCurve*>& curves,
                        GkTA<GkCurve*>& uvCurves, GkTA<GkOrTy>& orientations)
{
    if (!surface || !uvCurve1 || !uvCurve2)
        GKFG_FAIL(1006);
    GkVector3d a, b;
    long status = my_point_on(uvCurve1, orientation1 == 1, a);
    if (status == 1000)
        status = my_point_on(uvCurve2, orientation2 == 1, b);
    if (status != 1000)
        return status;
    GkExtent2d const d = surface->GetNaturalUVDomain();
    double const uc = orientation1 == 1 ? d.GetMax().x : d.GetMin().x;
    // With u from 0 to 10 and orientation1 = 1, a = (9, 0) and b = (9.5, 1) give the path (9, 0),
    // (10, 0), (10, 1), (9.5, 1). If both already lie at u = 10, only the middle segment is long
    // enough to be made.
    GkVector3d const points[4] = {GkVector3d(a.x, a.y, 0.0), GkVector3d(uc, a.y, 0.0), GkVector3d(uc, b.y, 0.0),
                                  GkVector3d(b.x, b.y, 0.0)};
    for (int k = 0; k < 3; ++k) {
        if (std::hypot(points[k + 1].x - points[k].x, points[k + 1].y - points[k].y) <= 1e-6)
            continue;
        GkBSplineCurve* segment = nullptr;
        status = GkBSplineCurve::CreateLineSegment(context, 2, points[k], points[k + 1], segment, 1);
        if (status != 1000)
            GKFG_FAIL(status);
        double deviation = 0.0;
        GkBSplineCurve* lifted = nullptr;
        // The segment is in no list yet, so a failed lift has to delete it here. Segments of
        // earlier rounds are already in the caller's lists.
        status = surface->LiftCurve(context, d, *segment, segment->GetNaturalInterval(), tolerance, deviation, lifted, 0);
        if (status != 1000 || !lifted) {
            delete segment;
            delete lifted;
            GKFG_FAIL(status != 1000 ? status : 1001);
        }
        uvCurves.Add(segment);
        curves.Add(lifted);
        orientations.Add(1);
    }
    return 1000;
}

// Builds one closed loop: forward along rail f, across the end, back along rail g, across the
// start. The curves are borrowed from the edges, except for the caps, which this call owns; the
// face gets copies of them all. A blending patch skips this and takes the whole domain of its
// surface.
long GkFilletGeom::MakeFaceBrep(GkBrep* brep)
{
    if (!m_pFilletSurface || !brep || !m_pSolver)
        GKFG_FAIL(1006);
    GkExtent2d const domain = m_pFilletSurface->GetNaturalUVDomain();
    if (m_eType == GK_FG_BLENDING) {
        GkFace* face = nullptr;
        long const status = brep->CreateFaceFromSurface(m_pFilletSurface, domain, face);
        // Done before the status is tested, because the surface may have gained an owner even if
        // the call failed.
        if (m_pFilletSurface->GetOwner())
            m_bOwnsFilletSurface = 0;
        if (status != 1000)
            GKFG_FAIL(status);
        return 1000;
    }
    // A cliff-side patch is trimmed with space curves alone: its UV lists hold nulls and its gaps
    // are not capped.
    int const uvMode = m_eType != GK_FG_CLIFF_SIDE;
    unsigned long f = 0;
    for (unsigned long k = 0; k < 2; ++k)
        if (!m_pRails[k] || !m_pRails[k]->GetPrimaryEdgeuse())
            GKFG_FAIL(1006);
    if (uvMode) {
        double mv[2];
        for (unsigned long k = 0; k < 2; ++k) {
            GkBSplineCurve* uv = m_pRails[k]->GetPrimaryEdgeuse()->GetUVTrimCurve();
            if (!uv)
                GKFG_FAIL(1006);
            GkVector3d m;
            long const status = uv->EvaluatePoint(m_pRails[k]->GetInterval().Evaluate(0.5), m);
            if (status != 1000)
                GKFG_FAIL(status);
            mv[k] = m.y;
        }
        // Rail f is the one with the lower v at its middle. Values of 1 and 0 for rails 0 and 1
        // give f = 1 and g = 0. Without UV curves f stays 0.
        f = mv[0] > mv[1] ? 1 : 0;
    }
    unsigned long const g = 1 - f;
    // In UV mode the join tolerance is a distance in the parameter plane: a domain of 10 by 1
    // gives 0.011. Lifting a cap needs the solver's tolerance in space, hence the second value.
    double const joinTol = uvMode ? 0.001 * (domain.GetSize().x + domain.GetSize().y) : m_pSolver->GetApproximationTol();
    double const capTol = m_pSolver->GetApproximationTol();
    const GkContext& context = *brep->GetContext();

    GkTA<GkCurve*> curves(0, nullptr, 0), uvCurves(0, nullptr, 0);
    GkTA<GkOrTy> orientations(0, nullptr, 0);
    // The caps have lists of their own because curves and uvCurves also hold curves of the edges,
    // which must not be deleted here.
    GkTA<GkCurve*> caps(0, nullptr, 0), capUVs(0, nullptr, 0);
    GkCurveListsGuard capGuard{&caps, &capUVs};

    // Chain A along rail f.
    GkFilletEdge* rail = m_pRails[f];
    GkVertex* sA = rail->GetVertex();
    GkVertex* eA = rail->GetOtherVertex(sA);
    long status = my_append_rail(rail, 1, uvMode, curves, uvCurves, orientations);
    if (status != 1000)
        return status;
    // Only the vertices used for the joins are exchanged; the curve keeps orientation 1 in the
    // list.
    if (rail->GetPrimaryEdgeuse()->GetOrientation() == 2) {
        GkVertex* swap = sA;
        sA = eA;
        eA = swap;
    }
    for (unsigned long i = 0; i < m_aRailPieces[f].GetSize(); ++i) {
        GkFilletEdge* piece = m_aRailPieces[f][i];
        status = my_append_rail(piece, 1, uvMode, curves, uvCurves, orientations);
        if (status != 1000)
            return status;
        // The chain's end moves on to the far vertex of each piece, so the pieces must be stored
        // in order from the rail outwards.
        eA = piece->GetOtherVertex(piece->GetVertex());
    }

    // Chain B against rail g.
    GkTA<GkCurve*> bCurves(0, nullptr, 0), bUVs(0, nullptr, 0);
    GkTA<GkOrTy> bOrientations(0, nullptr, 0);
    GkFilletEdge* other = m_pRails[g];
    GkVertex* sB = other->GetVertex();
    GkVertex* eB = other->GetOtherVertex(sB);
    // Chain B runs backwards, so the last piece goes in first and the rail itself last. That makes
    // bUVs[0] the curve the first join or cap has to reach. The test before the decrement lets the
    // unsigned index stop at 0 and skips an empty list.
    for (unsigned long i = m_aRailPieces[g].GetSize(); i-- > 0;) {
        GkFilletEdge* piece = m_aRailPieces[g][i];
        status = my_append_rail(piece, 2, uvMode, bCurves, bUVs, bOrientations);
        if (status != 1000)
            return status;
        if (i == m_aRailPieces[g].GetSize() - 1)
            eB = piece->GetOtherVertex(piece->GetVertex());
    }
    status = my_append_rail(other, 2, uvMode, bCurves, bUVs, bOrientations);
    if (status != 1000)
        return status;
    if (other->GetPrimaryEdgeuse()->GetOrientation() == 2) {
        GkVertex* swap = sB;
        sB = eB;
        eB = swap;
    }

    int joined = 0;
    status = JoinTwoFilletVertsByCurves(this, eA, eB, joinTol, m_aSideEdgeuses, curves, uvCurves, orientations, joined);
    if (status != 1000)
        return status;
    m_bEndCapping[1] = 0;
    if (uvMode && !joined) {
        m_bEndCapping[1] = 1;
        unsigned long const before = caps.GetSize();
        // The loop follows bUVs[0] backwards and so enters it at its maximum, which is the end the
        // second 1 selects.
        status = JoinVertsByCapping(context, capTol, m_pFilletSurface,
                                    static_cast<GkBSplineCurve*>(uvCurves.GetLast()), 1,
                                    static_cast<GkBSplineCurve*>(bUVs[0]), 1, caps, capUVs, orientations);
        if (status != 1000)
            return status;
        // The orientations are already in the loop's list, so adding the curves here brings the
        // three lists back to the same length.
        for (unsigned long i = before; i < caps.GetSize(); ++i) {
            curves.Add(caps[i]);
            uvCurves.Add(capUVs[i]);
        }
    }
    curves.Append(bCurves);
    uvCurves.Append(bUVs);
    orientations.Append(bOrientations);

    // Closes the loop from the end of chain B to the start of chain A. The call resets joined
    // itself.
    status = JoinTwoFilletVertsByCurves(this, sB, sA, joinTol, m_aSideEdgeuses, curves, uvCurves, orientations, joined);
    if (status != 1000)
        return status;
    m_bEndCapping[0] = 0;
    if (uvMode && !joined) {
        m_bEndCapping[0] = 1;
        // Caps of the other end may already be in the list; this marks where the new ones begin,
        // so the old ones are not added twice.
        unsigned long const before = caps.GetSize();
        // Here the loop returns to its first curve, which it enters at the minimum, and the cap
        // runs along the lowest u.
        status = JoinVertsByCapping(context, capTol, m_pFilletSurface,
                                    static_cast<GkBSplineCurve*>(uvCurves.GetLast()), 2,
                                    static_cast<GkBSplineCurve*>(uvCurves[0]), 2, caps, capUVs, orientations);
        if (status != 1000)
            return status;
        for (unsigned long i = before; i < caps.GetSize(); ++i) {
            curves.Add(caps[i]);
            uvCurves.Add(capUVs[i]);
        }
    }

    // Going backwards keeps the indices still to be visited valid, and removing from all three
    // lists keeps them matched.
    for (unsigned long i = curves.GetSize(); i-- > 0;) {
        if (!curves[i] || !curves[i]->IsDegenerate(1e-12))
            continue;
        curves.RemoveAt(i, 1);
        uvCurves.RemoveAt(i, 1);
        orientations.RemoveAt(i, 1);
    }
    // Asked again, because the joins may have added nulls and the loop above may have removed
    // some.
    int const withUV = my_all_set(uvCurves);
    GkTA<unsigned long> sizes(0, nullptr, 0);
    sizes.Add(curves.GetSize());

    // The face takes copies: the loop's own curves stay with their edges.
    GkTA<GkCurve*> copies(0, nullptr, 0), uvCopies(0, nullptr, 0);
    GkCurveListsGuard copyGuard{&copies, &uvCopies};
    for (unsigned long i = 0; i < curves.GetSize(); ++i) {
        // An unfit curve refuses the face before the brep is touched, and copyGuard deletes the
        // copies made so far.
        if (!curves[i] || !curves[i]->IsKindOf(14033) || (withUV && !uvCurves[i]))
            GKFG_FAIL(1006);
        GkCurve* copy = nullptr;
        status = curves[i]->Copy(context, copy);
        if (status != 1000) {
            delete copy;
            GKFG_FAIL(status);
        }
        copies.Add(copy);
        if (!withUV)
            continue;
        copy = nullptr;
        status = uvCurves[i]->Copy(context, copy);
        if (status != 1000) {
            delete copy;
            GKFG_FAIL(status);
        }
        uvCopies.Add(copy);
    }
    GkTA<GkVector3d> points(0, nullptr, 0);
    if (withUV) {
        GkTA<GkBSplineCurve*> uvList(0, nullptr, 0);
        for (unsigned long i = 0; i < uvCopies.GetSize(); ++i)
            uvList.Add(static_cast<GkBSplineCurve*>(uvCopies[i]));
        GkRegion* newRegion = nullptr;
        GkShell* shell = nullptr;
        GkFace* face = nullptr;
        // Kept so that a change of owner shows afterwards whether the call took the surface, which
        // decides who holds the UV copies.
        GkObject* const surfaceOwner = m_pFilletSurface->GetOwner();
        status = brep->MakeFaceWithCurves(brep->GetInfiniteRegion(), sizes, &copies, &uvList, orientations, points,
                                          m_pFilletSurface, domain, 1, newRegion, shell, face);
        // A face may hold the surface even when the call fails.
        if (m_pFilletSurface->GetOwner())
            m_bOwnsFilletSurface = 0;
        if (status != 1000) {
            my_keep_held_copies(copies, uvCopies, m_pFilletSurface->GetOwner() != surfaceOwner);
            GKFG_FAIL(status);
        }
    } else {
        status = GkTrimmingTools::TrimSurfaceWithModelSpaceCurves(context, brep->GetInfiniteRegion(), joinTol, sizes,
                                                                  copies, orientations, points, m_pFilletSurface,
                                                                  domain, 1, 1, 0, 0);
        if (m_pFilletSurface->GetOwner())
            m_bOwnsFilletSurface = 0;
        if (status != 1000) {
            // No UV copies were made in this branch, so there are none to release.
            my_keep_held_copies(copies, uvCopies, 0);
            GKFG_FAIL(status);
        }
    }
    // The face owns the copies now.
    copies.RemoveAll();
    // Emptying the lists keeps copyGuard from deleting curves the face holds. The caps themselves
    // are still deleted by capGuard.
    uvCopies.RemoveAll();
    return 1000;
}
