// Trimming the executive's B-rep by a profile or by tool solids, offsetting
// the sides that remain and filling between them; and the drivers that trim
// by curves or surfaces in one call.

#include "GkFeatureExecutive.h"
#include "GkFeatureExecutiveInternal.h"

#include "GkBSplineCurve.h"
#include "GkBlendSurface.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkCurveClass.h"
#include "GkDerivSurfDefinition.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkExtent1d.h"
#include "GkExtent2d.h"
#include "GkExtent3d.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkRegion.h"
#include "GkShell.h"
#include "GkLine.h"
#include "GkOffsetExecutive.h"
#include "GkPointClass.h"
#include "GkSolutionArray.h"
#include "GkSurface.h"
#include "GkTList.h"
#include "GkTopologyIntersector.h"
#include "GkTopologySolver.h"
#include "GkTopologyTraverser.h"
#include "gkgu_tsect.h"

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace {

// 10 degrees in radians.
double const my_projection_angle = 0.17453292519943295;

// Construction switches set by a run, put back however the run ends.
struct my_switches {
    // Each B-rep is listed once, with the flag value it had before the first Set. The destructor
    // writes to every B-rep still listed, so one that is deleted earlier must be taken off the
    // list with Restore.
    std::vector<std::pair<GkBrep*, int32_t>> saved;
    void Set(GkBrep* brep)
    {
        // A second Set must not record again: with the flag at 0 the first call saves 0 and writes
        // 1, and a second record would save that 1, be written back last and leave the flag on.
        for (auto& s : saved)
            if (s.first == brep)
                return;
        saved.push_back({brep, brep->EditInProgressFlag()});
        brep->EditInProgressFlag() = 1;
    }
    // Before the B-rep is deleted or handed on unchanged.
    void Restore(GkBrep* brep)
    {
        for (std::size_t i = 0; i < saved.size(); ++i)
            if (saved[i].first == brep) {
                brep->EditInProgressFlag() = saved[i].second;
                saved.erase(saved.begin() + (long)i);
                return;
            }
    }
    ~my_switches()
    {
        for (auto& s : saved)
            s.first->EditInProgressFlag() = s.second;
    }
};

// One flag of a B-rep set for a while; Now puts it back early.
struct my_restore {
    // Null once the value has been put back, which makes a second Now harmless and keeps the
    // destructor from writing to a flag whose B-rep is gone.
    int32_t* flag;
    int32_t saved;
    my_restore(int32_t& f, int32_t value) : flag(&f), saved(f) { f = value; }
    ~my_restore() { Now(); }
    void Now()
    {
        if (flag)
            *flag = saved;
        flag = nullptr;
    }
    my_restore(my_restore const&) = delete;
    my_restore& operator=(my_restore const&) = delete;
};

void my_delete_curves(GkTA<GkCurve*>& curves)
{
    for (unsigned long i = 0; i < curves.GetSize(); ++i)
        delete curves[i];
    curves.ReSet();
}

long my_faces_of(GkBrep const* brep, GkTA<GkFace*>& faces)
{
    faces.ReSet();
    return brep->GetFaces(faces);
}

// The faces of the B-rep now that were not there before.
void my_new_faces(GkBrep const* brep, GkTA<GkFace*> const& before, GkTA<GkFace*>& made)
{
    // Faces are told apart by pointer, so the snapshot in before has to come from the same B-rep
    // right before the copy; anything added in between would count as made.
    GkTA<GkFace*> now(*brep->GetContext());
    brep->GetFaces(now);
    made.ReSet();
    for (unsigned long i = 0; i < now.GetSize(); ++i) {
        unsigned long at = 0;
        if (!before.FindElement(now[i], at))
            made.Add(now[i]);
    }
}

// Collects from the seed everything up to the marked edges.
long my_collect(GkFace* seed, GkTA<GkFace*>& inside)
{
    // The faces are gathered in an array of their own first, so a failing traversal leaves inside
    // as it was. AddUnique lets several seeds of one area run without entering a face twice.
    GkTopologyTraverser traverser;
    GkTA<GkFace*> connected(*seed->GetContext());
    long const status = traverser.CollectFaces(seed, connected);
    if (status != 1000)
        return status;
    for (unsigned long i = 0; i < connected.GetSize(); ++i)
        inside.AddUnique(connected[i]);
    return 1000;
}

// The faces of a side moved off by the distance: shelled on their own and
// copied back; the copies become the side.
long my_shell_side(GkContext const& context, GkBrep* work, double t, double distance, GkTA<GkFace*>& side)
{
    // The side array is both input and output. Its faces leave the work B-rep, a shelled copy
    // comes back, and the array is refilled with the copies, since the old pointers no longer name
    // faces of the work B-rep. Removal comes before shelling, so a later failure returns with this
    // side already taken out.
    GkBrep* alone = new (context) GkBrep;
    alone->SetTolerance(t);
    std::unique_ptr<GkBrep> aloneOwned(alone);
    long status = work->CopyFaces(side, alone);
    if (status == 1000)
        status = work->RemoveFaces(side);
    if (status != 1000)
        return status;
    GkBrep* shelled = nullptr;
    GkTA<GkFace*> open(context);
    if (GkOffsetExecutive::ShellBrep(context, alone, distance, 0, 0, 0, 1, open, 10.0 * t, shelled) != 1000 ||
        !shelled) {
        delete shelled;
        return 1001;
    }
    std::unique_ptr<GkBrep> shelledOwned(shelled);
    GkTA<GkFace*> before(context), faces(context);
    work->GetFaces(before);
    shelled->GetFaces(faces);
    status = shelled->CopyFaces(faces, work);
    if (status != 1000)
        return status;
    my_new_faces(work, before, side);
    return 1000;
}

// Where the test point lies against a tool face, from the side of the face at
// the surface point: 1 inside, 0 outside, -1 undecided.
int my_side_of_face(GkFace* face, GkVector2d const& uv, GkVector3d const& point)
{
    GkSurface* surface = face->GetSurface();
    if (!surface)
        return -1;
    GkVector3d out[3];
    GkVector3d normal;
    if (surface->Evaluate(uv, 0, 0, 0, 0, 0, out) != 1000 || surface->EvaluateNormal(uv, 0, 0, normal) != 1000)
        return -1;
    // The side of the tool's material: the surface normal is turned to
    // point out of it where the face runs against its surface.
    GkFaceuse *up = nullptr, *down = nullptr;
    face->GetFaceuses(up, down);
    // The use with orientation 1 runs along the surface normal and the other one against it. The
    // choice also holds when one use is null; its region is then null too.
    GkFaceuse* along = up && up->GetOrientation() == 1 ? up : down;
    GkFaceuse* against = along == up ? down : up;
    GkRegion* alongRegion = along && along->GetShell() ? along->GetShell()->GetRegion() : nullptr;
    GkRegion* againstRegion = against && against->GetShell() ? against->GetShell()->GetRegion() : nullptr;
    // A face with the tool's material on both sides, as the face between two
    // merged tool pieces, has it on either side of the point too; on the face
    // the sign of the offset would be only noise.
    if (alongRegion && !alongRegion->IsVoid() && againstRegion && !againstRegion->IsVoid())
        return 1;
    // The normal is turned when the material lies on the side it points to. With the surface point
    // at the origin, normal (0, 0, 1) and test point (0, 0, 0.5), the offset is 0.5 and the answer
    // 0; with material above, the normal becomes (0, 0, -1), the offset -0.5 and the answer 1. A
    // sheet with one void region on both sides keeps its normal, so inside means behind it.
    if (alongRegion != againstRegion && alongRegion && !alongRegion->IsVoid())
        normal = -normal;
    // A point on the face itself has no side.
    double const offset = (point - out[0]).Dot(normal);
    if (offset == 0.0)
        return -1;
    return offset < 0.0 ? 1 : 0;
}

// Where the test point lies against a tool, from the tool's nearest topology:
// 1 inside, 0 outside, -1 undecided.
int my_side_of_tool(GkBrep* tool, GkVector3d const& point, double t)
{
    GkSolution buffer[8];
    GkSolutionArray solutions(8, buffer);
    long status;
    {
        GkTemporaryChangeValue<int32_t> querying(tool->EditInProgressFlag(), 0);
        status = GkTopologySolver::BrepPointSolve(tool, point, 3, 0, t, 1e20, nullptr, solutions);
    }
    if (status != 1000 || !solutions.GetSize())
        return -1;
    // Only the first solution is used, as the nearest topology. A face and an edge are handled
    // below; any other object ends at -1.
    GkSolution const s = solutions.GetAt(0);
    GkObject* object = s.m_pObjects[0];
    if (object && object->IsKindOf(16002)) {
        GkVector2d const uv(s.m_sStart.m_dParameters[0], s.m_sStart.m_dParameters[1]);
        return my_side_of_face(static_cast<GkFace*>(object), uv, point);
    }
    if (object && object->IsKindOf(16016)) {
        GkEdge* edge = static_cast<GkEdge*>(object);
        GkVector3d const on = GkTopologySolver::GetPointFromSolution(s, 0);
        GkLine* segment = nullptr;
        if (GkLine::CreateLineSegment(*tool->GetContext(), 3, on, point, segment) != 1000 || !segment)
            return -1;
        std::unique_ptr<GkCurve> owned(segment);
        GkEdgeuse* use = nullptr;
        GkFaceuse* faceuse = nullptr;
        if (edge->FindRadialSectorOfCurve(s.m_sStart.m_dParameters[0], *segment, segment->GetNaturalInterval(), 1, 0,
                                          use, faceuse) != 1000)
            return -1;
        if (!faceuse) {
            // The segment leaves the edge between two of its faces, as it does
            // wherever the nearest point is on an edge, a face's border too.
            // A solid's sector lies in one region; a sheet has one region on
            // both sides, and the side of the face bounding the sector tells.
            GkFaceuse* bounding = use ? use->GetFaceuse() : nullptr;
            GkFace* face = bounding ? bounding->GetFace() : nullptr;
            if (!face)
                return -1;
            GkFaceuse *up = nullptr, *down = nullptr;
            face->GetFaceuses(up, down);
            GkRegion* upRegion = up && up->GetShell() ? up->GetShell()->GetRegion() : nullptr;
            GkRegion* downRegion = down && down->GetShell() ? down->GetShell()->GetRegion() : nullptr;
            if (upRegion != downRegion) {
                GkRegion* region = use->GetShell() ? use->GetShell()->GetRegion() : nullptr;
                if (!region)
                    return -1;
                return region->IsVoid() ? 0 : 1;
            }
            // The solution holds a parameter on the edge, not a uv on the face, so the point is
            // dropped on the surface to get the uv that my_side_of_face needs.
            GkSurface* surface = face->GetSurface();
            int found = 0;
            double distance = 0.0;
            GkVector2d uv;
            if (!surface || surface->ClosestPoint(on, found, distance, uv) != 1000 || !found)
                return -1;
            return my_side_of_face(face, uv, point);
        }
        // Orientation 2 of the use that was hit counts as inside, unless the edge is manifold and
        // the radial neighbour's use has orientation 1: 2 beside 2 gives 1, 2 beside 1 gives 0,
        // and a use with orientation 1 gives 0 anyway.
        int inside = faceuse->GetOrientation() == 2;
        GkEdgeuse* radial = use ? use->GetRadial() : nullptr;
        if (edge->IsManifold() && radial && radial->GetFaceuse() && radial->GetFaceuse()->GetOrientation() == 1)
            inside = 0;
        return inside;
    }
    return -1;
}

} // namespace

// Blends along whichever edges carry the mark when it is called, so it relies on the marks left by
// the splitting steps.
long GkFeatureExecutive::FillMarkedEdges(GkFeatureShapeSet*, GkEdgeEdgeBlend const& blend, GkBrep* brep)
{
    GkTA<GkEdge*> edges(*m_pContext), marked(*m_pContext);
    brep->GetEdges(edges);
    for (unsigned long i = 0; i < edges.GetSize(); ++i)
        if (edges[i]->IsMarked2())
            marked.Add(edges[i]);
    GKFEAT_CHECK(brep->BlendClosestEdges(marked, blend));
    return 1000;
}

// The order is: pick the faces, split them off if they are not all, imprint the profile or the
// tools, sort faces into inside and outside, remove or shell the sides, join everything again and
// fill. On success the B-rep leaves through result and m_pBrep becomes null; on failure result is
// not written. The job is changed on the way, as its curves and trimming type may be replaced, so
// a second run with it need not mean the same.
long GkFeatureExecutive::TrimOffsetFill(GkFeatureShapeSet* job, GkEdgeEdgeBlend const& blend, GkBrep*& result)
{
    if (!job || (!job->m_aCurves.GetSize() && !job->m_aTools.GetSize()))
        GKFEAT_FAIL(1001);
    if (!m_pBrep)
        GKFEAT_FAIL(1006);
    GkContext const& context = *m_pContext;
    double const t = m_pBrep->GetTolerance();
    // Declared before the switches: a split-off B-rep goes after its switch is back.
    std::unique_ptr<GkBrep> splitOff;
    my_switches switches;

    // Selection: the flagged faces, or all.
    GkTA<GkFace*> all(context), selection(context);
    m_pBrep->GetFaces(all);
    if (job->m_bFlaggedFaces)
        for (unsigned long i = 0; i < all.GetSize(); ++i)
            if (all[i]->TestFlag(1))
                selection.Add(all[i]);
    // An empty selection means the whole B-rep, whether flags were not asked for or no face
    // carries one.
    if (!selection.GetSize())
        selection = all;
    GkBrep* parent = nullptr;
    GkBrep* work = m_pBrep;
    // With 3 of 10 faces selected, those 3 move to a B-rep of their own and the other 7 wait in
    // the parent, out of reach of the imprint. With all 10 selected nothing moves, and parent
    // stays null, which later means that no join is needed.
    if (selection.GetSize() < all.GetSize()) {
        parent = m_pBrep;
        switches.Set(parent);
        work = new (context) GkBrep;
        work->SetTolerance(t);
        splitOff.reset(work);
        GKFEAT_CHECK(parent->CopyFaces(selection, work));
        GKFEAT_CHECK(parent->RemoveFaces(selection));
        my_faces_of(work, selection);
    }

    // Both sides with offsets: the inside on a copy of its own.
    GkBrep* second = nullptr;
    std::unique_ptr<GkBrep> secondOwned;
    // One run offsets the profile for one side only. For sideOne 2 and sideTwo 1, the nested call
    // keeps the inside of a copy with sideTwo, and this run goes on as keep-outside with sideOne.
    // The nested type is no longer keep-both, so the nesting is one level deep.
    if (job->m_eTrimmingType == GK_TRIM_KEEP_BOTH &&
        (job->m_dSideOneProfileOffset != 0.0 || job->m_dSideTwoProfileOffset != 0.0)) {
        GkBrep* held = m_pBrep;
        m_pBrep = new (context) GkBrep(*work);
        job->m_eTrimmingType = GK_TRIM_KEEP_INSIDE;
        // The nested run may replace or reorder the job's curves, so copies are set aside and put
        // in the job afterwards; this run has to start from the profile as it was given.
        GkTA<GkCurve*> saved(context);
        for (unsigned long i = 0; i < job->m_aCurves.GetSize(); ++i) {
            GkCurve* copy = nullptr;
            if (job->m_aCurves[i] && job->m_aCurves[i]->Copy(context, copy) == 1000 && copy)
                saved.Add(copy);
        }
        // The status is looked at only after m_pBrep, the curves and the trimming type are set
        // again; returning at once would leave the executive holding the copy.
        long const status = TrimOffsetFill(job, blend, second);
        delete m_pBrep; // left only by a failure
        m_pBrep = held;
        my_delete_curves(job->m_aCurves);
        job->m_aCurves = saved;
        job->m_eTrimmingType = GK_TRIM_KEEP_OUTSIDE;
        if (status != 1000)
            GKFEAT_FAIL(status);
        secondOwned.reset(second);
    }

    // Flagged faces once more, each once.
    for (unsigned long i = 0; i < selection.GetSize(); ++i)
        if (selection[i]->TestFlag(1))
            selection.AddUnique(selection[i]);
    switches.Set(work);
    my_restore composites(work->MakeCompositesFlag(), 1);

    GkTA<GkFace*> inside(context);
    // Read after the nested run, which may have changed it: from here keep-both implies that both
    // profile offsets are zero.
    GkTrimmingType const type = job->m_eTrimmingType;
    double const sideOne = job->m_dSideOneProfileOffset;
    double const sideTwo = job->m_dSideTwoProfileOffset;

    if (job->m_aCurves.GetSize()) {
        GkVector3d const z = job->m_sPlacement.GetZAxis();
        GkVector3d const origin = job->m_sPlacement.GetOrigin();
        // Old marks must go before the imprint, since every edge found marked afterwards is
        // treated as a split edge.
        work->NewMark2();

        // In-plane offsets of the profile.
        if (job->m_eSweepType != GK_SHAPE_SWEEP_DRAPED) {
            struct Offset {
                double distance;
                bool wanted;
                unsigned long mode;
            } const offsets[2] = {{sideOne, sideOne != 0.0 && type != GK_TRIM_KEEP_INSIDE, 2},
                                  {sideTwo, sideTwo != 0.0 && type != GK_TRIM_KEEP_OUTSIDE, 1}};
            for (Offset const& o : offsets) {
                if (!o.wanted || !job->m_aCurves.GetSize() || !job->m_aCurves[0])
                    continue;
                GkBrep* planar = nullptr;
                GkVector3d normal = z;
                GKFEAT_CHECK(GkBrep::BuildBrepFromCurves(context, job->m_aCurves, 1, planar, nullptr, &normal));
                std::unique_ptr<GkBrep> planarOwned(planar);
                GkTA<GkFace*> faces(context);
                if (planar)
                    planar->GetFaces(faces);
                // A profile that yields a face keeps the sign of the distance and one that yields
                // none flips it, so 2 is passed on as 2 or as -2.
                double const s = faces.GetSize() ? 1.0 : -1.0;
                GkVector3d start;
                GKFEAT_CHECK(job->m_aCurves[0]->EvaluatePointNormalized(0.0, start));
                GkExtent3d box;
                if (!planar)
                    continue;
                // The outline replaces the profile; the old curves are still the job's to free.
                GkTA<GkCurve*> old = job->m_aCurves;
                long const status =
                    planar->Process2DProfile(start, z, 1, o.distance * s, o.mode, 1, 0, 1e-6, job->m_aCurves, box);
                // If the call failed and left the job without curves, the old pointers go back for
                // the job to free. Otherwise they are deleted here, and the new profile, even one
                // from a failed call, stays with the job.
                if (status != 1000 && !job->m_aCurves.GetSize())
                    job->m_aCurves = old;
                else
                    my_delete_curves(old);
                if (status != 1000)
                    GKFEAT_FAIL(status);
            }
        }

        // The profile in the placement plane.
        auto projectAll = [&](GkTA<GkCurve*>& out) -> long {
            // Projects along z onto the plane through the placement origin. Null curves are
            // skipped, so indices in out need not match those of the job. On failure the curves
            // already added stay in out, where the caller's guard frees them.
            for (unsigned long i = 0; i < job->m_aCurves.GetSize(); ++i) {
                GkCurve* projected = nullptr;
                if (!job->m_aCurves[i])
                    continue;
                long const status = job->m_aCurves[i]->CreatePlaneProjection(context, GK_PROJECTION_PARALLEL,
                                                                             origin, z, z, projected);
                if (status != 1000) {
                    delete projected;
                    return status;
                }
                out.Add(projected);
            }
            return 1000;
        };
        GkBrep* profileBrep = new (context) GkBrep;
        profileBrep->SetTolerance(t);
        std::unique_ptr<GkBrep> profileOwned(profileBrep);
        GkTA<GkCurve*> planeCurves(context);
        GkObjsDelete<GkCurve*> planeCurvesGuard(&planeCurves);
        GKFEAT_CHECK(projectAll(planeCurves));
        GkTA<GkFace*> profileFaces(context);
        // The profile is first tried as planar faces, which later tell inside from outside by
        // classification. If that fails, it is kept as an oriented chain of curves and the side is
        // told from their direction.
        if (profileBrep->CreatePlanarFacesWith3DCurves(profileBrep->GetInfiniteRegion(), planeCurves, 10.0 * t,
                                                       profileFaces) == 1000 &&
            profileFaces.GetSize()) {
            planeCurves.ReSet(); // the faces took them
        } else {
            profileFaces.ReSet();
            my_delete_curves(planeCurves);
            // The side test needs all curves to run the same way along the chain. A single curve
            // has nothing to be sorted against and keeps its own direction.
            if (job->m_aCurves.GetSize() >= 2) {
                GkTList<GkCurveNode> chain;
                GKFEAT_CHECK(GkCurveNode::MakeOrientedAndSortedCurves(t, 3, 20.0, job->m_aCurves, chain));
                GkTA<GkCurveNode*> nodes(context);
                chain.GetAllNodes(nodes);
                GkTA<GkCurve*> ordered(context);
                for (unsigned long i = 0; i < nodes.GetSize(); ++i) {
                    GkCurve* copy = nullptr;
                    if (nodes[i]->m_pCurve && nodes[i]->m_pCurve->Copy(context, copy) == 1000 && copy) {
                        GkExtent1d reversed;
                        if (nodes[i]->m_eOrientation == 2)
                            copy->ReverseParameterization(copy->GetNaturalInterval(), reversed);
                        ordered.Add(copy);
                    }
                }
                for (unsigned long i = 0; i < nodes.GetSize(); ++i)
                    delete nodes[i];
                my_delete_curves(job->m_aCurves);
                job->m_aCurves = ordered;
            }
            GKFEAT_CHECK(projectAll(planeCurves));
        }
        GkVector3d first, last;
        GKFEAT_CHECK(job->m_aCurves[0]->EvaluatePointNormalized(0.0, first));
        GKFEAT_CHECK(job->m_aCurves.GetLast()->EvaluatePointNormalized(1.0, last));
        int const closed = first.DistanceBetween(last) < 10.0 * t;

        // Imprinting.
        GkExtent3d workBox;
        GKFEAT_CHECK(work->CalculateBoundingBox(workBox, 0));
        double const diagonal = workBox.GetSize().Length();
        // Grows with the tolerance of the faces met and never shrinks, so later curves and the
        // side test use the widest value so far.
        double projectionTolerance = 10.0 * t;
        GkTA<GkFace*> imprintFaces(context);
        for (unsigned long c = 0; c < job->m_aCurves.GetSize(); ++c) {
            GkCurve* curve = job->m_aCurves[c];
            if (!curve)
                continue;
            GkTA<GkCurve*> pieces(context), uvPieces(context);
            GkObjsDelete<GkCurve*> piecesGuard(&pieces), uvGuard(&uvPieces);
            GkTA<GkFace*> pieceFaces(context);
            if (job->m_eSweepType != GK_SHAPE_SWEEP_DRAPED) {
                // Profiles of other kinds have no projection here.
                if (!curve->IsKindOf(14033)) {
                    GKFEAT_REPORT(1001);
                    continue;
                }
                // The direction is turned only when the profile is in place and the reverse switch
                // is set as well. The bound is passed only for a profile in place: five times the
                // diagonal of the work B-rep, so 50 for a diagonal of 10.
                GkVector3d direction = job->m_bProfileInPlace && job->m_bReverseProjection ? -z : z;
                double const bound = 5.0 * diagonal;
                GKFEAT_CHECK(work->CreateParallelProjectionCurves(
                    context, *static_cast<GkBSplineCurve*>(curve), direction, selection,
                    job->m_bProfileInPlace ? &bound : nullptr, &t, &my_projection_angle, &pieces, &uvPieces,
                    &pieceFaces));
            } else {
                double drape = 0.0;
                // sideOne goes in negated and sideTwo as it is: 2 for keep-outside becomes a drape
                // of -2, while 2 for keep-inside stays 2.
                if (sideOne != 0.0 && type != GK_TRIM_KEEP_INSIDE)
                    drape = -sideOne;
                else if (sideTwo != 0.0 && type != GK_TRIM_KEEP_OUTSIDE)
                    drape = sideTwo;
                // The end flags are set only at the free ends of an open profile. For three open
                // curves they are (1, 0), (0, 0) and (0, 1); a closed profile gets (0, 0) for
                // each.
                int const start = closed ? 0 : (c == 0);
                int const end = closed ? 0 : (c + 1 == job->m_aCurves.GetSize());
                GkTA<GkBSplineCurve*> draped(context);
                GkObjsDelete<GkBSplineCurve*> drapedGuard(&draped);
                GKFEAT_CHECK(GkBrep::CreateDrapeCurve(context, *curve, drape, 20, 3, diagonal / 1000.0, 10.0, work,
                                                      start, end, draped));
                for (unsigned long d = 0; d < draped.GetSize(); ++d)
                    GKFEAT_CHECK(work->CreateNormalProjectionCurves(context, *draped[d], selection,
                                                                    projectionTolerance, &pieces, &uvPieces,
                                                                    &pieceFaces));
            }
            for (unsigned long k = 0; k < pieces.GetSize() && k < pieceFaces.GetSize(); ++k) {
                GkCurve* piece = pieces[k];
                GkFace* face = pieceFaces[k];
                if (!piece || !face || !face->GetSurface())
                    continue;
                GkValidityCheckType failed = 0;
                if (!piece->PassesValidityCheck(1, failed))
                    GKFEAT_REPORT(1001); // used all the same
                if (piece->IsKindOf(14033))
                    static_cast<GkBSplineCurve*>(piece)->ReparametrizeWithArcLength();
                projectionTolerance = std::fmax(projectionTolerance, face->GetTolerance());
                GkTA<GkCurve*> one(context);
                one.Add(piece);
                GkTA<GkFace*> madeFaces(context);
                GkTA<GkEdge*> madeEdges(context);
                GKFEAT_CHECK(work->MergeCurvesOnSurface(*face->GetSurface(), projectionTolerance, one, nullptr,
                                                        madeFaces, madeEdges, 0));
                // These marks are what later stops the face collection and what the fill looks
                // for.
                for (unsigned long e = 0; e < madeEdges.GetSize(); ++e)
                    madeEdges[e]->Mark2();
                for (unsigned long f = 0; f < madeFaces.GetSize(); ++f) {
                    if (!imprintFaces.AddUnique(madeFaces[f]))
                        continue;
                    long const* tag = gkfeat::TagValues(madeFaces[f]);
                    if (!tag)
                        continue;
                    GkAttribute* old = madeFaces[f]->FindAttribute(gkfeat::kTagId);
                    // Values and behaviour are read out before RemoveAttribute, since they come
                    // from the attribute being removed.
                    long v[8];
                    for (int i = 0; i < 8; ++i)
                        v[i] = tag[i];
                    // Adding f + 1 makes the faces of one imprint differ: if all of them carry 5
                    // here, the first gets 6 and the second 7. Faces seen in an earlier imprint
                    // are skipped above, so they are not shifted again.
                    v[1] += (long)f + 1;
                    GkAttributeBehaviorType const behaviour = old->GetBehavior();
                    madeFaces[f]->RemoveAttribute(old, 0);
                    madeFaces[f]->AddAttribute(new (context) GkTagAttribute(gkfeat::kTagId, v[0], v[1], v[2], v[3],
                                                                            v[4], v[5], v[6], v[7], behaviour));
                }
                // Edges the piece runs along are split edges as well.
                GkSolution buffer[16];
                GkSolutionArray solutions(16, buffer);
                long status;
                {
                    GkTemporaryChangeValue<int32_t> querying(work->EditInProgressFlag(), 0);
                    status = GkTopologySolver::BrepCurveSolve(work, *piece, piece->GetNaturalInterval(), 1, 1,
                                                              10.0 * t, 1e20, nullptr, solutions);
                }
                if (status != 1000)
                    GKFEAT_FAIL(status);
                GkCurveClass classes(piece, piece->GetNaturalInterval(), nullptr, t, 0, nullptr);
                if (classes.InsertTopologyIntersections(solutions) == 1000)
                    for (unsigned long i = 0; i < classes.GetSize(); ++i) {
                        GkPointClass const& pc = classes[i].m_sInteriorClass;
                        if (pc.GetPointClass() == 103 && pc.GetObject() && pc.GetObject()->IsKindOf(16016))
                            static_cast<GkEdge*>(pc.GetObject())->Mark2();
                    }
            }
        }

        // Seeds of the inside, from the split edges.
        GkTA<GkEdge*> edges(context), marked(context);
        work->GetEdges(edges);
        for (unsigned long i = 0; i < edges.GetSize(); ++i)
            if (edges[i]->IsMarked2()) {
                GkValidityCheckType failed = 0;
                if (edges[i]->GetCurve() && !edges[i]->GetCurve()->PassesValidityCheck(1, failed))
                    GKFEAT_REPORT(1001); // kept
                marked.Add(edges[i]);
            }
        // A draped profile needs no side test, as each imprinted face is itself a seed. Otherwise
        // the faces beside each split edge are tested.
        if (job->m_eSweepType == GK_SHAPE_SWEEP_DRAPED) {
            for (unsigned long i = 0; i < imprintFaces.GetSize(); ++i)
                GKFEAT_CHECK(my_collect(imprintFaces[i], inside));
        } else {
            // Keeps a face from being tested from several edges. The entry is made last in the
            // condition below, so a face reached through its other use is not recorded and can
            // still be tested later.
            GkTA<GkFace*> tested(context);
            for (unsigned long i = 0; i < marked.GetSize(); ++i) {
                GkEdge* edge = marked[i];
                GkTA<GkEdgeuse*> uses(context);
                edge->GetEdgeuses(uses);
                GkTA<GkFace*> seeds(context);
                for (unsigned long u = 0; u < uses.GetSize(); ++u) {
                    GkFaceuse* faceuse = uses[u]->GetFaceuse();
                    GkFace* face = uses[u]->GetFace();
                    if (!faceuse || !face || faceuse->GetOrientation() != 1 || face->IsMarked2() ||
                        !tested.AddUnique(face))
                        continue;
                    GkVector3d point, binormal;
                    GKFEAT_CHECK(uses[u]->EvaluateBinormal(edge->GetInterval().Evaluate(0.5), 0, point, binormal,
                                                           nullptr, nullptr, nullptr));
                    // Takes the part of the binormal square to z. With z (0, 0, 1) and binormal
                    // (0.6, 0, 0.8) the result is (0.6, 0, 0), then (1, 0, 0) as a unit vector. If
                    // the binormal runs along z almost nothing remains; the check avoids scaling
                    // up that noise, and the test point stays practically on the edge.
                    GkVector3d across = (z * binormal) * z;
                    if (across.LengthSquared() >= 1e-24)
                        across.Unitize();
                    double const length = edge->GetCurve()->ApproximateLength(edge->GetInterval(), 5);
                    GkVector3d const v = point + (length / 100.0) * across;
                    bool seed = false;
                    if (profileFaces.GetSize()) {
                        double s = 0.0;
                        if (gkgu_LinePlaneIntersect(v, z, origin, z, s) == 1000) {
                            GkPointClass pc;
                            GkVector3d const onPlane = v + s * z;
                            for (unsigned long f = 0; f < profileFaces.GetSize() && !seed; ++f)
                                if (profileFaces[f]->Point3DClassify(onPlane, t / 100.0, 1, pc) == 1000)
                                    seed = pc.GetPointClass() == 102 || pc.GetPointClass() == 103;
                        }
                    } else {
                        // Without profile faces the nearest plane curve decides. A closer curve
                        // overwrites the answer of an earlier one, and one that cannot be
                        // evaluated leaves both best and seed alone.
                        double best = 1e300;
                        for (unsigned long p = 0; p < planeCurves.GetSize(); ++p) {
                            GkCurve* pcurve = planeCurves[p];
                            GkExtent1d const range = pcurve->GetNaturalInterval();
                            GkVector3d middle;
                            double s = 0.0;
                            if (pcurve->EvaluatePoint(range.Evaluate(0.5), middle) != 1000 ||
                                gkgu_LineClosestPoint(v, z, middle, s) != 1000)
                                continue;
                            GkVector3d const q = v + s * z;
                            int found = 0;
                            double at = 0.0, distance = 0.0;
                            // The test point stands a hundredth of the edge off it: the
                            // drop must reach that far, or no long edge finds a side.
                            double const reach = std::fmax(1000.0 * projectionTolerance, 2.0 * length / 100.0);
                            // With a projection tolerance of 0.01 and an edge of length 2000, the
                            // test point stands 20 away and the reach is the larger of 10 and 40.
                            if (pcurve->DropPoint(range, q, nullptr, reach, nullptr, found, at, distance) != 1000 ||
                                !found || distance >= best)
                                continue;
                            GkVector3d out[2];
                            if (pcurve->Evaluate(at, 1, 0, out) != 1000)
                                continue;
                            best = distance;
                            // The sign tells the side of the curve: with tangent (1, 0, 0) and z
                            // (0, 0, 1), a point offset by (0, -1, 0) gives 1 and is inside, one
                            // offset by (0, 1, 0) gives -1 and is not. Inside is therefore to the
                            // right of the curve seen from the tip of z, which is why the chain
                            // had to be oriented. Zero counts as inside.
                            seed = ((q - out[0]) * out[1]).Dot(z) >= 0.0;
                        }
                    }
                    if (seed)
                        seeds.Add(face);
                }
                for (unsigned long s = 0; s < seeds.GetSize(); ++s)
                    GKFEAT_CHECK(my_collect(seeds[s], inside));
            }
        }
    }

    if (job->m_aTools.GetSize()) {
        GkTA<GkBrep*> tools(context);
        GkObjsDelete<GkBrep*> toolsGuard(&tools);
        for (unsigned long i = 0; i < job->m_aTools.GetSize(); ++i) {
            if (!job->m_aTools[i])
                continue;
            // The job's own tools are left as they are, because offsetting and merging replace or
            // consume the solids they work on.
            GkBrep* copy = new (context) GkBrep(*job->m_aTools[i]);
            tools.Add(copy);
            double const offsets[2] = {sideOne != 0.0 && type != GK_TRIM_KEEP_INSIDE ? sideOne : 0.0,
                                       sideTwo != 0.0 && type != GK_TRIM_KEEP_OUTSIDE ? -sideTwo : 0.0};
            for (double offset : offsets) {
                if (offset == 0.0)
                    continue;
                GkBrep* shelled = nullptr;
                GkTA<GkFace*> open(context);
                if (GkOffsetExecutive::ShellBrep(context, tools.GetLast(), offset, 0, 0, 0, 1, open, t, shelled) !=
                        1000 ||
                    !shelled) {
                    delete shelled;
                    GKFEAT_FAIL(1001);
                }
                // The shelled solid takes the slot of the copy it was made from, so the guard
                // frees one solid per slot and a following offset works on the new one.
                delete tools.GetLast();
                tools.SetAt(tools.GetSize() - 1, shelled);
            }
        }
        while (tools.GetSize() > 1) {
            GkBrep* other = tools.GetLast();
            // Taken off the array before the merge consumes it, or the guard would delete it a
            // second time. Of three tools the last is joined to the first, then the second to the
            // first, and the result is read from tools[0].
            tools.RemoveLast();
            GkMerge merge(context, tools[0], other, t, gkfeat::kMergeAngle);
            GkBrep* merged = nullptr;
            GKFEAT_CHECK(merge.ManifoldBoolean(3, merged)); // takes the other
        }
        GkBrep* tool = tools[0];
        GkTopologyIntersector intersector(context, work, tool, t, gkfeat::kIntersectAngle);
        GKFEAT_CHECK(intersector.IntersectInsertRelate());
        GkTA<GkEdge*> common(context), related(context);
        intersector.GetCommonEdges(common, related);
        GkTA<GkFace*> faces(context);
        work->GetFaces(faces);
        for (unsigned long i = 0; i < faces.GetSize(); ++i) {
            GkTA<GkEdge*> edges(context);
            faces[i]->GetEdges(edges);
            if (!edges.GetSize())
                continue;
            GkEdgeuse* use = edges[0]->GetEdgeuseOfFace(faces[i]);
            if (!use)
                continue;
            // A face is judged by one point just inside it, beside the middle of its first edge;
            // at a tolerance of 0.001 it stands 0.1 off. One point is enough because the faces
            // have been split along the tool. A face without such a point, or with an undecided
            // answer, is no seed and ends up outside unless another seed reaches it.
            GkVector3d point, binormal;
            if (use->EvaluateBinormal(edges[0]->GetInterval().Evaluate(0.5), 0, point, binormal, nullptr, nullptr,
                                      nullptr) != 1000 ||
                binormal.Unitize() != 1000)
                continue;
            if (my_side_of_tool(tool, point + (100.0 * t) * binormal, t) != 1)
                continue;
            // The marks are renewed for each seed, so that the shared edges alone stop the
            // collection and marks from a profile imprint no longer do.
            work->NewMark2();
            for (unsigned long e = 0; e < common.GetSize(); ++e)
                common[e]->Mark2();
            GKFEAT_CHECK(my_collect(faces[i], inside));
        }
    }

    // The sides.
    GkTA<GkFace*> faces(context), insideFaces(context), outsideFaces(context);
    // Fetched anew, as faces have been split since the selection was made. A face that was not
    // collected is outside, so each face gets exactly one side.
    work->GetFaces(faces);
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        unsigned long at = 0;
        (inside.FindElement(faces[i], at) ? insideFaces : outsideFaces).Add(faces[i]);
    }
    if (type == GK_TRIM_KEEP_OUTSIDE) {
        GKFEAT_CHECK(work->RemoveFaces(insideFaces));
        insideFaces.ReSet();
    } else if (type == GK_TRIM_KEEP_INSIDE) {
        GKFEAT_CHECK(work->RemoveFaces(outsideFaces));
        outsideFaces.ReSet();
    }
    if (job->m_dInsideShellDistance != 0.0 && insideFaces.GetSize())
        GKFEAT_CHECK(my_shell_side(context, work, t, job->m_dInsideShellDistance, insideFaces));
    if (job->m_dOutsideShellDistance != 0.0 && outsideFaces.GetSize())
        GKFEAT_CHECK(my_shell_side(context, work, t, job->m_dOutsideShellDistance, outsideFaces));

    if (parent) {
        // Each side joins the parent on its own, so that the sides stay known.
        for (GkTA<GkFace*>* side : {&insideFaces, &outsideFaces}) {
            // Taken anew for each side, or the outside would also pick up the inside faces copied
            // just before. The refilled array then names faces of the parent rather than of the
            // work B-rep.
            GkTA<GkFace*> before(context);
            parent->GetFaces(before);
            if (side->GetSize())
                GKFEAT_CHECK(work->CopyFaces(*side, parent));
            my_new_faces(parent, before, *side);
        }
        // Both guards still point into the split-off B-rep, so they are settled before it is
        // deleted; otherwise their destructors would write to freed memory.
        switches.Restore(work);
        composites.Now();
        splitOff.reset();
        work = parent;
    }
    if (second) {
        GkTA<GkFace*> before(context), secondFaces(context);
        work->GetFaces(before);
        second->GetFaces(secondFaces);
        GKFEAT_CHECK(second->CopyFaces(secondFaces, work));
        outsideFaces = before;
        my_new_faces(work, before, insideFaces);
        secondOwned.reset();
    }
    // After a nested run type is keep-outside, so second is tested on its own; it serves only as a
    // yes or no, since its B-rep is already deleted. With keep-both, equal shell distances move
    // both sides alike: 1 and 1 needs no fill, 1 and -1 does.
    if (second || (type == GK_TRIM_KEEP_BOTH && job->m_dInsideShellDistance != job->m_dOutsideShellDistance))
        GKFEAT_CHECK(FillMarkedEdges(job, blend, work));
    // Removal comes after the fill, which needs the borders of both sides.
    if (job->m_bRemoveInside && insideFaces.GetSize())
        GKFEAT_CHECK(work->RemoveFaces(insideFaces));
    if (job->m_bRemoveOutside && outsideFaces.GetSize())
        GKFEAT_CHECK(work->RemoveFaces(outsideFaces));
    // Split or not, work is by now the B-rep the executive came in with, and it passes to the
    // caller. Clearing m_pBrep keeps it from being held twice; the switches are put back as the
    // function returns.
    result = work;
    m_pBrep = nullptr;
    return 1000;
}

// ---- the drivers --------------------------------------------------------------------

long GkFeatureExecutive::TrimWithCurves(GkTA<GkCurve*>& curves, GkTrimmingType type, GkBrep*& result)
{
    // Without curves the call succeeds, but result is not set and the executive keeps its B-rep,
    // so a caller must not count on result in that case.
    if (!curves.GetSize())
        return 1000;
    GkTA<GkBrep*> noTools(*m_pContext);
    GkTA<GkCurve*> noCurves(*m_pContext);
    GkAxis2Placement placement;
    std::unique_ptr<GkFeatureShapeSet> job(new (*m_pContext) GkFeatureShapeSet(
        curves, noTools, placement, GK_SHAPE_SWEEP_STRAIGHT, 0, 0, 0, type, 0.0, 0.0, 0.0, 0.0, GK_FILL_NONE, 0.0,
        0.0, noCurves, 0, 0));
    // Emptied before the run, so that the curves have one owner whether the trim succeeds or
    // fails.
    curves.ReSet(); // the job's now
    GkEdgeEdgeBlend blend;
    GKFEAT_CHECK(TrimOffsetFill(job.get(), blend, result));
    return 1000;
}

// Wraps the surface in a one-face sheet and trims by it as a tool. The sweep type and the in-place
// switch given to the job play no part, as they are read only for profile curves. With void on
// both sides of the sheet, inside is the part behind the surface normal.
long GkFeatureExecutive::TrimWithSurface(GkSurface* surface, GkTrimmingType type, GkBrep*& result)
{
    if (!surface)
        GKFEAT_FAIL(1006);
    if (!m_pBrep)
        GKFEAT_FAIL(1006);
    // The tool face gets a copy: the job frees its tool, the caller keeps the surface.
    GkSurface* copy = nullptr;
    long status = surface->Copy(*m_pContext, copy);
    if (status != 1000 || !copy) {
        delete copy;
        GKFEAT_FAIL(status != 1000 ? status : 1006);
    }
    GkBrep* tool = new (*m_pContext) GkBrep;
    tool->SetTolerance(m_pBrep->GetTolerance());
    GkFace* face = nullptr;
    status = tool->CreateFaceFromSurface(copy, copy->GetNaturalUVDomain(), face);
    if (status != 1000) {
        // Without a face the copy still belongs to this function; once there is one, the copy is
        // left to the tool.
        if (!face)
            delete copy;
        delete tool;
        GKFEAT_FAIL(status);
    }
    GkTA<GkBrep*> tools(*m_pContext);
    tools.Add(tool);
    GkTA<GkCurve*> noCurves(*m_pContext), noSecond(*m_pContext);
    GkAxis2Placement placement;
    std::unique_ptr<GkFeatureShapeSet> job(new (*m_pContext) GkFeatureShapeSet(
        noCurves, tools, placement, GK_SHAPE_SWEEP_DRAPED, 0, 1, 0, type, 0.0, 0.0, 0.0, 0.0, GK_FILL_NONE, 0.0,
        0.0, noSecond, 0, 0));
    GkEdgeEdgeBlend blend;
    GKFEAT_CHECK(TrimOffsetFill(job.get(), blend, result));
    return 1000;
}

// Keeps what at least one of the trims keeps. Each surface but the last trims a fresh copy of the
// B-rep, the last one trims the executive's own, and the pieces are joined. With three surfaces
// the second piece is merged into the first, and that one into the third, which becomes the
// result. A failure before the last surface leaves m_pBrep untouched.
long GkFeatureExecutive::TrimWithOrSurfaces(GkTA<GkSurface*>& surfaces, GkTA<GkTrimmingType>& types,
                                            GkBrep*& result)
{
    if (surfaces.GetSize() < 2 || types.GetSize() != surfaces.GetSize())
        GKFEAT_FAIL(1001);
    GkBrep* accumulated = nullptr;
    std::unique_ptr<GkBrep> accumulatedOwned;
    auto mergeInto = [&](GkBrep* receiving, GkBrep* other) -> long {
        GkMerge merge(*m_pContext, receiving, other, receiving->GetTolerance(), gkfeat::kMergeAngle);
        // The post-process still reads the other piece's topology: it goes
        // with the merge, not with the run.
        merge.SetKeepOperand(1);
        GkBrep* merged = nullptr;
        long status = merge.ManifoldBoolean(3, merged);
        if (status == 1000)
            status = merge.BooleanPostProcess(1);
        return status;
    };
    for (unsigned long i = 0; i < surfaces.GetSize(); ++i) {
        if (!surfaces[i])
            GKFEAT_FAIL(1006);
        if (types[i] != GK_TRIM_KEEP_OUTSIDE && types[i] != GK_TRIM_KEEP_INSIDE)
            GKFEAT_FAIL(1001);
        if (i + 1 < surfaces.GetSize()) {
            if (!m_pBrep)
                GKFEAT_FAIL(1006);
            GkFeatureExecutive piece(*m_pContext, new (*m_pContext) GkBrep(*m_pBrep), 0);
            GkBrep* trimmed = nullptr;
            GKFEAT_CHECK(piece.TrimWithSurface(surfaces[i], types[i], trimmed));
            if (!accumulated) {
                accumulated = trimmed;
                accumulatedOwned.reset(trimmed);
            } else {
                GKFEAT_CHECK(mergeInto(accumulated, trimmed));
            }
        } else {
            if (!accumulated)
                GKFEAT_FAIL(1006);
            GkBrep* trimmed = nullptr;
            GKFEAT_CHECK(TrimWithSurface(surfaces[i], types[i], trimmed));
            // The merge takes the accumulated piece over, so the smart pointer lets go first. The
            // trimmed piece is put under it before the status is looked at, so that a failure
            // still frees it.
            accumulatedOwned.release();
            long const status = mergeInto(trimmed, accumulated);
            accumulated = trimmed;
            accumulatedOwned.reset(trimmed);
            if (status != 1000)
                GKFEAT_FAIL(status);
        }
    }
    result = accumulatedOwned.release();
    return 1000;
}

// Keeps only what all the trims keep, by running them one after another on the same B-rep. An
// empty list succeeds without setting result.
long GkFeatureExecutive::TrimWithAndSurfaces(GkTA<GkSurface*>& surfaces, GkTA<GkTrimmingType>& types,
                                             GkBrep*& result)
{
    if (types.GetSize() != surfaces.GetSize())
        GKFEAT_FAIL(1001);
    for (unsigned long i = 0; i < surfaces.GetSize(); ++i) {
        if (!surfaces[i])
            GKFEAT_FAIL(1006);
        if (types[i] != GK_TRIM_KEEP_OUTSIDE && types[i] != GK_TRIM_KEEP_INSIDE)
            GKFEAT_FAIL(1001);
        GKFEAT_CHECK(TrimWithSurface(surfaces[i], types[i], result));
        if (i + 1 < surfaces.GetSize()) {
            // The trim has cleared m_pBrep, so its result is put back as the input of the next
            // one. Nulling result keeps the B-rep from being held twice; if the next trim fails,
            // the caller gets no result.
            m_pBrep = result;
            result = nullptr;
        }
    }
    return 1000;
}
