// Trim-loop tools: UV trim curves of faces, their checks and repairs.

#include "GkTrimmingTools.h"

#include "GkBSplineCurve.h"
#include "GkBrep.h"
#include "GkCompositeCurve.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkLoop.h"
#include "GkLoopuse.h"
#include "GkSurface.h"
#include "GkTArray.h"
#include "GkVector2d.h"
#include "GkVector3d.h"
#include "gkos_error.h"
#include "GkCacheMgr.h"
#include "GkCurveClass.h"
#include "GkExtent1d.h"
#include "GkExtent2d.h"
#include "GkPointClass.h"
#include "GkRegion.h"
#include "GkSurfaceCache.h"
#include "GkSurfaceSolveInternal.h"
#include "GkVertex.h"
#include "GkVertexuse.h"
#include "gkos_math.h"

#include <cmath>
#include <vector>

namespace {

// Reports a status and returns it from the enclosing function. The argument is copied into a local
// first, so it is evaluated once. That local is called gktt_code because GKTT_CHECK expands this
// macro with its own gktt_status as the argument; with one shared name the inner variable would be
// initialised from itself.
#define GKTT_FAIL(status)                                                                                          \
    do {                                                                                                           \
        long const gktt_code = (status);                                                                           \
        GK_REPORT(gktt_code);                                                                                      \
        return gktt_code;                                                                                          \
    } while (0)
// 1000 is the success status, and anything else leaves the calling function at once. Nested calls
// use the same macro, so a failure is reported again at each such level. Cleanup therefore has to
// sit in destructors, as with SeamCurves and TrimInputs below.
#define GKTT_CHECK(expr)                                                                                           \
    do {                                                                                                           \
        long const gktt_status = (expr);                                                                           \
        if (gktt_status != 1000)                                                                                   \
            GKTT_FAIL(gktt_status);                                                                                \
    } while (0)

// The edgeuses of the loop's first loopuse, in ring order.
void my_loop_edgeuses(const GkLoop* loop, GkTA<GkEdgeuse*>& edgeuses)
{
    edgeuses.ReSet();
    GkLoopuse* use = loop ? loop->GetLoopuse() : nullptr;
    if (use)
        use->GetEdgeuses(edgeuses);
}

// Reverses the range from first up to but not including end, in place, by swapping the outermost
// pair and moving inwards. With five entries it swaps 0 with 4 and 1 with 3 and leaves 2.
template <class T> void my_reverse(GkTA<T>& array, unsigned long first, unsigned long end)
{
    if (end > array.GetSize())
        end = array.GetSize();
    // Written as first + 1 < end because the indices are unsigned: for an empty range at 0, end -
    // 1 would wrap to a huge number.
    while (first + 1 < end) {
        --end;
        T const keep = array[first];
        array[first] = array[end];
        array[end] = keep;
        ++first;
    }
}

// An orientation of 1 is the winding an outer loop must have, 2 that of a hole; CheckFace and the
// repairs below compare against these values. SplitAtSeams also meets 0, which it treats as no
// answer yet.
long my_loop_orientation(const GkFace* face, const GkLoop* loop, GkOrTy& orientation)
{
    return face->ComputeLoopOrientation(loop, orientation, nullptr, 0);
}

} // namespace

// ---- creating, clearing, re-dropping ----------------------------------------------

long GkTrimmingTools::CreateUVTrimCurves(const GkFace* face)
{
    if (!face)
        GKTT_FAIL(1006);
    double d[6];
    GKTT_CHECK(face->CreateTrimCurves(0, nullptr, nullptr, d[0], d[1], d[2], d[3], d[4], d[5]));
    return 1000;
}

// Stops at the first face that fails: the faces before it keep their new trims and the later ones
// are not visited.
long GkTrimmingTools::CreateUVTrimCurves(const GkBrep* brep)
{
    if (!brep)
        GKTT_FAIL(1006);
    GkTA<GkFace*> faces(*brep->GetContext());
    brep->GetFaces(faces);
    for (unsigned long i = 0; i < faces.GetSize(); ++i)
        GKTT_CHECK(CreateUVTrimCurves(faces[i]));
    return 1000;
}

// Goes from the face to its edges and from each edge to the edgeuses it lists, without asking
// which face an edgeuse belongs to. On an edge shared with a neighbour, the neighbour's trim can
// go as well.
void GkTrimmingTools::ClearUVTrimCurves(const GkFace* face)
{
    if (!face)
        return;
    GkContext const& context = *face->GetContext();
    GkTA<GkEdge*> edges(context);
    face->GetEdges(edges);
    GkTA<GkEdgeuse*> uses(context);
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        uses.ReSet();
        edges[i]->GetEdgeuses(uses);
        for (unsigned long k = 0; k < uses.GetSize(); ++k)
            uses[k]->SetUVTrimCurve(nullptr, 0.0);
    }
}

void GkTrimmingTools::ClearUVTrimCurves(const GkBrep* brep)
{
    if (!brep)
        return;
    GkTA<GkFace*> faces(*brep->GetContext());
    brep->GetFaces(faces);
    for (unsigned long i = 0; i < faces.GetSize(); ++i)
        ClearUVTrimCurves(faces[i]);
}

// Clearing comes before creating, so the old trims are gone even when the creation then fails. A
// null face passes through the clearing silently and is refused with 1006 by CreateUVTrimCurves.
long GkTrimmingTools::RedropUVTrimCurves(GkFace* face)
{
    ClearUVTrimCurves(face);
    GKTT_CHECK(CreateUVTrimCurves(face));
    return 1000;
}

long GkTrimmingTools::RedropUVTrimCurves(GkBrep* brep)
{
    ClearUVTrimCurves(brep);
    GKTT_CHECK(CreateUVTrimCurves(brep));
    return 1000;
}

// Reads the edgeuses of the first loopuse, so the answer speaks for that side of the loop. Null
// gives 0, while a loop without edgeuses gives 1, since no trim is missing.
int GkTrimmingTools::AreUVCurvesPresent(const GkLoop* loop)
{
    if (!loop)
        return 0;
    GkTA<GkEdgeuse*> uses(*loop->GetContext());
    my_loop_edgeuses(loop, uses);
    for (unsigned long i = 0; i < uses.GetSize(); ++i)
        if (!uses[i]->GetUVTrimCurve())
            return 0;
    return 1;
}

// One edgeuse without a trim makes the whole face count as lacking them. A face without loops
// counts as complete, which is why CheckFace tests the number of loops separately.
int GkTrimmingTools::AreUVCurvesPresent(const GkFace* face)
{
    if (!face)
        return 0;
    GkTA<GkLoop*> loops(*face->GetContext());
    face->GetLoops(loops);
    for (unsigned long i = 0; i < loops.GetSize(); ++i)
        if (!AreUVCurvesPresent(loops[i]))
            return 0;
    return 1;
}

int GkTrimmingTools::AreUVCurvesPresent(const GkBrep* brep)
{
    if (!brep)
        return 0;
    GkTA<GkFace*> faces(*brep->GetContext());
    brep->GetFaces(faces);
    for (unsigned long i = 0; i < faces.GetSize(); ++i)
        if (!AreUVCurvesPresent(faces[i]))
            return 0;
    return 1;
}

// ---- checks -----------------------------------------------------------------------

long GkTrimmingTools::CheckLoop(const GkSurface* surface, const GkLoop* loop, double tolerance)
{
    // Compares where one trim ends with where the next begins, both in loop direction. A jump in
    // UV is accepted if the two points meet on the surface within tolerance: on a surface closed
    // in u over 0 to 1, a step from (1, 0.3) to (0, 0.3) lands on one point, so the distance is 0.
    if (!surface || !loop)
        GKTT_FAIL(1006);
    GkTA<GkEdgeuse*> uses(*loop->GetContext());
    my_loop_edgeuses(loop, uses);
    unsigned long const n = uses.GetSize();
    for (unsigned long i = 0; i < n; ++i) {
        // The first edgeuse is compared with the last, which checks that the loop closes. With a
        // single edgeuse, the end of its trim is held against its own start.
        GkEdgeuse const* previous = uses[i == 0 ? n - 1 : i - 1];
        GkVector2d ps, pe, es, ee;
        GKTT_CHECK(GetEdgeUVExtremes(previous, ps, pe));
        GKTT_CHECK(GetEdgeUVExtremes(uses[i], es, ee));
        if (!((pe - es).Length() > 1e-10))
            continue;
        GkVector3d a, b;
        GKTT_CHECK(surface->EvaluatePoint(pe, a));
        GKTT_CHECK(surface->EvaluatePoint(es, b));
        if ((a - b).Length() > tolerance)
            GKTT_FAIL(1001);
    }
    return 1000;
}

long GkTrimmingTools::CheckFace(const GkFace* face, double tolerance)
{
    if (!face)
        GKTT_FAIL(1006);
    // Missing trims are made here, so this check can change the edgeuses of a face passed as
    // const.
    if (!AreUVCurvesPresent(face))
        GKTT_CHECK(CreateUVTrimCurves(face));
    GkTA<GkLoop*> loops(*face->GetContext());
    face->GetLoops(loops);
    if (!loops.GetSize())
        GKTT_FAIL(1001);
    for (unsigned long i = 0; i < loops.GetSize(); ++i) {
        GKTT_CHECK(CheckLoop(face->GetSurface(), loops[i], tolerance));
        GkOrTy orientation = 0;
        GKTT_CHECK(my_loop_orientation(face, loops[i], orientation));
        // The position in the face decides the role: loop 0 must wind as the outer loop and the
        // others as holes. Loops that are right in themselves but listed in the wrong order fail
        // here; FixTrimLoopOrder deals with that case.
        if (orientation != (i == 0 ? 1 : 2))
            GKTT_FAIL(1001);
    }
    return 1000;
}

long GkTrimmingTools::CheckFaces(const GkTA<GkFace*>& faces, double tolerance)
{
    for (unsigned long i = 0; i < faces.GetSize(); ++i)
        GKTT_CHECK(CheckFace(faces[i], tolerance));
    return 1000;
}

// Looks for an edge that starts and ends at the same vertex and is shorter than 0.001, a tiny
// closed lobe within a longer loop. The limit is absolute and does not follow a tolerance.
long GkTrimmingTools::CheckLoopForMiniHourglass(const GkLoop* loop)
{
    if (!loop)
        GKTT_FAIL(1006);
    GkTA<GkEdge*> edges(*loop->GetContext());
    loop->GetEdges(edges);
    // A loop with one edge is closed by that edge, so a shared start and end vertex says nothing
    // there.
    if (edges.GetSize() < 2)
        return 1000;
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        GkEdge const* edge = edges[i];
        GkVertex* start = edge->GetVertex();
        if (!start || edge->GetOtherVertex(start) != start || !edge->GetCurve())
            continue;
        if (edge->GetCurve()->ApproximateLength(edge->GetInterval(), 11) < 0.001)
            GKTT_FAIL(1001);
    }
    return 1000;
}

// ---- loop orientation and order ---------------------------------------------------

long GkTrimmingTools::ComputeLoopOrientation(const GkTA<GkBSplineCurve*>& curves, const GkTA<GkOrTy>& orientations,
                                             unsigned long first, unsigned long end, GkOrTy& result)
{
    // Measures curves first to end - 1 as one loop, looking along the z axis, since UV curves
    // carry u and v in x and y. An empty range, or one past the array, gives 1007. Curves beyond
    // the end of the orientation array count as sense 1.
    GkContext const* context = curves.GetContext();
    if (!context || end > curves.GetSize() || first >= end)
        GKTT_FAIL(1007);
    GkTA<GkCurve*> copies(*context);
    GkTA<int> senses(*context);
    for (unsigned long i = first; i < end; ++i) {
        copies.Add(curves[i]);
        senses.Add(i < orientations.GetSize() ? orientations[i] : 1);
    }
    GKTT_CHECK(GkCompositeCurve::ComputeProjectedLoopOrientation(copies, senses, GkVector3d(0, 0, 1), result,
                                                                 nullptr));
    return 1000;
}

// counts divides the flat curve array into loops: with counts 4 and 2, curves 0 to 3 are the outer
// loop and 4 to 5 a hole. A loop is turned round within its own range, so the counts stay valid. A
// count of 0 makes ComputeLoopOrientation fail with 1007.
long GkTrimmingTools::OrientUVLoops(const GkTA<unsigned long>& counts, GkTA<GkBSplineCurve*>& curves,
                                    GkTA<GkOrTy>& orientations)
{
    unsigned long s = 0;
    for (unsigned long j = 0; j < counts.GetSize(); ++j) {
        unsigned long const end = s + counts[j];
        GkOrTy orientation = 0;
        GKTT_CHECK(ComputeLoopOrientation(curves, orientations, s, end, orientation));
        // Walking a loop backwards takes both steps: the order of the curves is reversed and each
        // sense is exchanged. A, B, C with senses 1, 1, 2 become C, B, A with senses 1, 2, 2. One
        // step without the other would leave ends that no longer meet. The curves themselves are
        // not altered.
        if ((j == 0 && orientation == 2) || (j > 0 && orientation == 1)) {
            ReverseArray(curves, s, end);
            ReverseArray(orientations, s, end);
            for (unsigned long i = s; i < end && i < orientations.GetSize(); ++i)
                orientations[i] = orientations[i] == 1 ? 2 : 1;
        }
        s = end;
    }
    return 1000;
}

// Compares the measured winding with the role the caller gives the loop. changed is set after the
// flip has succeeded, so it stands for an edit that was really made.
long GkTrimmingTools::FixTrimLoopOrientation(GkFace* face, GkLoop* loop, int outer, int& changed)
{
    changed = 0;
    if (!face || !loop)
        GKTT_FAIL(1006);
    GkOrTy const wanted = outer ? 1 : 2;
    GkOrTy orientation = 0;
    GKTT_CHECK(my_loop_orientation(face, loop, orientation));
    if (orientation == wanted)
        return 1000;
    // An outer loop is put right by flipping the whole face, a hole by flipping that loop alone.
    GKTT_CHECK(outer ? face->FlipFaceOrientation() : loop->FlipLoopOrientation());
    changed = 1;
    return 1000;
}

long GkTrimmingTools::FixTrimLoopOrientation(GkFace* face, unsigned long& count)
{
    count = 0;
    if (!face)
        GKTT_FAIL(1006);
    GkTA<GkLoop*> loops(*face->GetContext());
    face->GetLoops(loops);
    // Loop 0 has to come first: correcting it can flip the face, and the holes are then measured
    // on the face as it is after that flip.
    for (unsigned long i = 0; i < loops.GetSize(); ++i) {
        int changed = 0;
        GKTT_CHECK(FixTrimLoopOrientation(face, loops[i], i == 0, changed));
        count += changed ? 1 : 0;
    }
    return 1000;
}

// Brings the loop that winds as an outer loop to the front. It needs exactly one candidate: two or
// more, or none among several loops, give 1001. If loop 0 already winds as the outer one, the
// other loops are not measured.
long GkTrimmingTools::FixTrimLoopOrder(GkFace* face, int& changed)
{
    changed = 0;
    if (!face)
        GKTT_FAIL(1006);
    GkTA<GkLoop*> loops(*face->GetContext());
    face->GetLoops(loops);
    if (!loops.GetSize())
        GKTT_FAIL(1001);
    GkOrTy orientation = 0;
    GKTT_CHECK(my_loop_orientation(face, loops[0], orientation));
    if (orientation == 1)
        return 1000;
    unsigned long outerCount = 0;
    GkLoop* outer = nullptr;
    for (unsigned long i = 1; i < loops.GetSize(); ++i) {
        GKTT_CHECK(my_loop_orientation(face, loops[i], orientation));
        if (orientation == 1) {
            ++outerCount;
            outer = loops[i];
        }
    }
    if (outerCount >= 2)
        GKTT_FAIL(1001);
    if (outerCount == 1) {
        // A loop can have two loopuses, and the order is kept in the faceuse of each, so both must
        // be changed to keep the two sides of the face alike.
        GkLoopuse* uses[2] = {nullptr, nullptr};
        outer->GetLoopuses(uses[0], uses[1]);
        for (GkLoopuse* use : uses) {
            if (!use)
                continue;
            GkFaceuse* faceuse = use->GetFaceuse();
            if (!faceuse)
                GKTT_FAIL(1006);
            GKTT_CHECK(faceuse->Remove(use));
            GKTT_CHECK(faceuse->PreInsert(use));
        }
        // The stored orientations have to match the new roles. loops still holds the order from
        // before the move, so the outer loop is recognised by its pointer and not by its index.
        for (unsigned long i = 0; i < loops.GetSize(); ++i) {
            GkLoopuse* pair[2] = {nullptr, nullptr};
            loops[i]->GetLoopuses(pair[0], pair[1]);
            for (GkLoopuse* use : pair)
                if (use)
                    use->SetOrientation(loops[i] == outer ? 1 : 2);
        }
        changed = 1;
        return 1000;
    }
    // A lone loop can have no role but the outer one, so reordering cannot help and its winding is
    // flipped instead.
    if (loops.GetSize() == 1) {
        int flipped = 0;
        GKTT_CHECK(FixTrimLoopOrientation(face, loops[0], 1, flipped));
        if (flipped)
            return 1000;
    }
    GKTT_FAIL(1001);
}

// Closes small gaps between consecutive trims by moving both ends to their midpoint. With a
// tolerance of 1e-6, a gap of 1.5e-6 is closed and each end moves by 0.75e-6, which is less than
// the tolerance. Wider gaps, such as the jump across a seam, are left as they are.
long GkTrimmingTools::FixTrimLoopTinyParameterSpaceGaps(GkLoop* loop, double tolerance, int& changed)
{
    changed = 0;
    if (!loop)
        GKTT_FAIL(1006);
    GkTA<GkEdgeuse*> uses(*loop->GetContext());
    my_loop_edgeuses(loop, uses);
    unsigned long const n = uses.GetSize();
    for (unsigned long i = 0; i < n; ++i) {
        GkEdgeuse* P = uses[i == 0 ? n - 1 : i - 1];
        GkEdgeuse* E = uses[i];
        GkVector2d ps, pe, es, ee;
        double psw = 1.0, pew = 1.0, esw = 1.0, eew = 1.0;
        GKTT_CHECK(GetEdgeUVExtremes(P, ps, psw, pe, pew));
        GKTT_CHECK(GetEdgeUVExtremes(E, es, esw, ee, eew));
        double const g = (pe - es).Length();
        if (!(g > 0.0 && g < 2.0 * tolerance))
            continue;
        GkVector2d const mid = (pe + es) * 0.5;
        GkVector3d const m(mid.x, mid.y, 0.0);
        // No weight given: the edit keeps the control point's own weight.
        GKTT_CHECK(P->GetUVTrimCurve()->EditEndPoint(m, P->GetOrientation() == 2, nullptr));
        // The second argument selects the start of the curve. P's end in loop direction is its
        // curve's start when P runs reversed, while E's start is its curve's start when E does
        // not, so the two tests are opposites.
        GKTT_CHECK(E->GetUVTrimCurve()->EditEndPoint(m, E->GetOrientation() != 2, nullptr));
        changed = 1;
    }
    return 1000;
}

long GkTrimmingTools::FixTrimLoopTinyParameterSpaceGaps(GkFace* face, double tolerance, int& changed)
{
    changed = 0;
    if (!face)
        GKTT_FAIL(1006);
    GkTA<GkLoop*> loops(*face->GetContext());
    face->GetLoops(loops);
    for (unsigned long i = 0; i < loops.GetSize(); ++i) {
        int loopChanged = 0;
        long const status = FixTrimLoopTinyParameterSpaceGaps(loops[i], tolerance, loopChanged);
        // Recorded before the status is tested, so the caller learns of edits made ahead of a
        // failure.
        if (loopChanged)
            changed = 1;
        if (status != 1000)
            GKTT_FAIL(status);
    }
    return 1000;
}

// ---- UV ends and array utilities --------------------------------------------------

long GkTrimmingTools::GetEdgeUVExtremes(const GkEdgeuse* edgeuse, GkVector2d& start, double& startWeight,
                                        GkVector2d& end, double& endWeight)
{
    // Gives the ends of the trim in loop direction: orientation 2 means that the loop runs the
    // curve backwards, so the ends and their weights are exchanged together. u and v are taken
    // from x and y. Without a trim the outputs stay untouched and the status is 1006.
    GkBSplineCurve const* curve = edgeuse ? edgeuse->GetUVTrimCurve() : nullptr;
    GK_ASSERT(curve);
    if (!curve)
        return 1006;
    GkVector3d a, b;
    double wa = 1.0;
    double wb = 1.0;
    curve->GetEnds(a, b, &wa, &wb);
    start = GkVector2d(a.x, a.y);
    end = GkVector2d(b.x, b.y);
    startWeight = wa;
    endWeight = wb;
    if (edgeuse->GetOrientation() == 2) {
        Swap(start, end);
        Swap(startWeight, endWeight);
    }
    return 1000;
}

long GkTrimmingTools::GetEdgeUVExtremes(const GkEdgeuse* edgeuse, GkVector2d& start, GkVector2d& end)
{
    double startWeight = 1.0;
    double endWeight = 1.0;
    GKTT_CHECK(GetEdgeUVExtremes(edgeuse, start, startWeight, end, endWeight));
    return 1000;
}

double GkTrimmingTools::Min(double a, double b) { return a > b ? b : a; }

void GkTrimmingTools::Swap(double& a, double& b)
{
    double const keep = a;
    a = b;
    b = keep;
}

void GkTrimmingTools::Swap(GkVector2d& a, GkVector2d& b)
{
    GkVector2d const keep = a;
    a = b;
    b = keep;
}

void GkTrimmingTools::Swap(GkEdgeuse*& a, GkEdgeuse*& b)
{
    GkEdgeuse* const keep = a;
    a = b;
    b = keep;
}

void GkTrimmingTools::Swap(GkBSplineCurve*& a, GkBSplineCurve*& b)
{
    GkBSplineCurve* const keep = a;
    a = b;
    b = keep;
}

void GkTrimmingTools::Swap(GkOrTy& a, GkOrTy& b)
{
    GkOrTy const keep = a;
    a = b;
    b = keep;
}

void GkTrimmingTools::ReverseArray(GkTA<GkBSplineCurve*>& array, unsigned long first, unsigned long end)
{
    my_reverse(array, first, end);
}

void GkTrimmingTools::ReverseArray(GkTA<GkOrTy>& array, unsigned long first, unsigned long end)
{
    my_reverse(array, first, end);
}

void GkTrimmingTools::ReverseArray(GkTA<GkEdgeuse*>& array, unsigned long first, unsigned long end)
{
    my_reverse(array, first, end);
}

// Rotates left by k, so that entry k becomes the first, through three reversals and without a
// second array. a b c d e with k = 2 becomes e d c b a, then c d e b a, then c d e a b. The ring
// order is kept and its starting point moves.
void GkTrimmingTools::RotateArray(GkTA<GkEdgeuse*>& array, unsigned long k)
{
    unsigned long const n = array.GetSize();
    GK_ASSERT(k < n || (k == 0 && n == 0));
    if (k == 0 || k >= n)
        return;
    ReverseArray(array, 0, n);
    ReverseArray(array, 0, n - k);
    ReverseArray(array, n - k, n);
}


// ---- seams and iso curves ---------------------------------------------------------

namespace {

// The face a loopuse lies in, through its faceuse.
GkFace* my_face_of(GkLoopuse const* use)
{
    GkFaceuse* faceuse = use ? use->GetFaceuse() : nullptr;
    return faceuse ? faceuse->GetFace() : nullptr;
}

// The loop on the face that an edge met by a seam curve belongs to: through
// the edge's primary edgeuse, or its radial one when the primary lies in
// another face.
long my_touched_loop_of_edge(GkFace const* face, GkEdge const* edge, GkLoop*& loop)
{
    loop = nullptr;
    GkEdgeuse* primary = edge ? edge->GetPrimaryEdgeuse() : nullptr;
    GkEdgeuse* use = primary;
    // Just the primary edgeuse and its radial one are tried. If neither lies in the face the
    // result is 1001, which ends the split.
    if (use && my_face_of(use->GetLoopuse()) != face)
        use = primary->GetRadial();
    if (!use || my_face_of(use->GetLoopuse()) != face)
        GKTT_FAIL(1001);
    loop = use->GetLoopuse()->GetLoop();
    return 1000;
}

// The first vertexuse in the face decides. One without a loopuse of its own reaches its loop
// through its edgeuse. Finding nothing gives null and no error, unlike the edge case, and
// SplitAtSeams then skips that end.
GkLoop* my_touched_loop_of_vertex(GkFace const* face, GkVertex const* vertex)
{
    if (!vertex)
        return nullptr;
    GkTA<GkVertexuse*> uses(*vertex->GetContext());
    vertex->GetVertexuses(uses);
    for (unsigned long i = 0; i < uses.GetSize(); ++i) {
        GkFaceuse* faceuse = uses[i]->GetFaceuse();
        if (!faceuse || faceuse->GetFace() != face)
            continue;
        GkLoopuse* loopuse = uses[i]->GetLoopuse();
        if (!loopuse && uses[i]->GetEdgeuse())
            loopuse = uses[i]->GetEdgeuse()->GetLoopuse();
        return loopuse ? loopuse->GetLoop() : nullptr;
    }
    return nullptr;
}

void my_set_loopuse_orientations(GkLoop* loop, GkOrTy orientation)
{
    GkLoopuse *primary = nullptr, *other = nullptr;
    loop->GetLoopuses(primary, other);
    if (primary)
        primary->SetOrientation(orientation);
    if (other)
        other->SetOrientation(orientation);
}

// A seam cut: the curve, made here and deleted when the split returns, and
// whether it meets the face's boundary.
struct SeamCurve {
    GkBSplineCurve* curve;
    int touches;
};

// Owns the listed curves and deletes them on whatever way SplitAtSeams is left, including the
// early returns of GKTT_CHECK.
struct SeamCurves {
    std::vector<SeamCurve> list;
    ~SeamCurves()
    {
        for (SeamCurve& c : list)
            delete c.curve;
    }
};

// Makes the curve on which one surface parameter is constant. It enters the list before it is
// reversed, so that a failing reversal still leaves it to be deleted with the others.
long my_add_seam(GkContext const& context, GkSurface const* surface, GkSurfParamType direction, double value,
                 double tolerance, SeamCurves& seams)
{
    GkBSplineCurve* curve = nullptr;
    GKTT_CHECK(surface->CreateIsoParametricCurve(context, direction, value, tolerance, curve, nullptr));
    if (!curve)
        GKTT_FAIL(1006);
    seams.list.push_back({curve, 0});
    GkExtent1d reversed;
    GKTT_CHECK(curve->ReverseParameterization(curve->GetNaturalInterval(), reversed));
    return 1000;
}

// Raises an edge's tolerance to the real distance of its curve from the
// surfaces of its faces.
long my_adjust_edge_tolerance(GkEdge* edge);

} // namespace

// Cuts a face along the closing lines of its surface and, on request, half way round as well. It
// first settles which loop is the outer one, then merges the cuts into the brep and creates trims
// for the face and the pieces. A surface closed in neither direction returns 1000 early, with
// pieces left as given.
long GkTrimmingTools::SplitAtSeams(GkContext const& context, double tolerance, GkFace* face, GkTA<GkFace*>& pieces,
                                   int alsoAtMiddle)
{
    GkBrep* brep = face ? face->GetBrep() : nullptr;
    if (!face || !brep)
        GKTT_FAIL(1006);
    brep->SetEditInProgress(1);
    GkSurface* surface = face->GetSurfacePointer();
    if (!surface)
        GKTT_FAIL(1001);

    GkExtent2d const domain = surface->GetNaturalUVDomain();
    SeamCurves seams;
    for (GkSurfParamType d = 0; d < 2; ++d) {
        // In a closed direction the lowest and the highest value give the same curve on the
        // surface, so one cut at lo covers both. For u from 0 to 1 the cuts are at 0 and, with
        // alsoAtMiddle, at 0.5.
        if (!surface->IsClosed(domain, d, nullptr))
            continue;
        double const lo = d == 0 ? domain.GetMin().x : domain.GetMin().y;
        double const hi = d == 0 ? domain.GetMax().x : domain.GetMax().y;
        GKTT_CHECK(my_add_seam(context, surface, d, lo, tolerance, seams));
        if (alsoAtMiddle)
            GKTT_CHECK(my_add_seam(context, surface, d, 0.5 * (lo + hi), tolerance, seams));
    }
    if (seams.list.empty())
        return 1000;

    face->NewMark2();
    GkTA<GkVertex*> vertices(context);
    face->GetVertices(vertices);
    GkTA<GkEdge*> edges(context);
    face->GetEdges(edges);
    // This comes before the intersections, so that they see edges whose tolerances cover the
    // measured distance from the surface.
    for (unsigned long i = 0; i < edges.GetSize(); ++i)
        GKTT_CHECK(my_adjust_edge_tolerance(edges[i]));

    GkLoop* touched = nullptr;
    for (SeamCurve& seam : seams.list) {
        GkCurveClass classification(seam.curve, seam.curve->GetNaturalInterval(), nullptr, tolerance / 10.0, 20,
                                    nullptr);
        GKTT_CHECK(classification.IntersectVertices(vertices, *surface, 1));
        GKTT_CHECK(classification.IntersectEdges(edges, *surface, 1, nullptr));
        for (unsigned long k = 0; k < classification.GetSize(); ++k) {
            // An end on an edge or a vertex names the loop there; an end anywhere else leaves loop
            // null. One hit is enough for the seam to count as touching the boundary, which
            // decides below in which group it is merged.
            GkPointClass const* ends[2] = {&classification[k].m_sStartClass, &classification[k].m_sEndClass};
            for (GkPointClass const* end : ends) {
                GkLoop* loop = nullptr;
                if (end->GetPointClass() == GK_POINT_ON_EDGE) {
                    GKTT_CHECK(my_touched_loop_of_edge(face, static_cast<GkEdge const*>(end->GetObject()), loop));
                } else if (end->GetPointClass() == GK_POINT_ON_VERTEX) {
                    loop = my_touched_loop_of_vertex(face, static_cast<GkVertex const*>(end->GetObject()));
                }
                if (!loop)
                    continue;
                loop->Mark2();
                touched = loop;
                seam.touches = 1;
            }
        }
    }

    // The outer loop: the one the seams meet, else the one winding forwards.
    GkLoop* outer = touched;
    if (!outer) {
        GkTA<GkLoop*> loops(context);
        face->GetLoops(loops);
        // False from the start for a face without loops, so such a face is not given the surface's
        // boundary.
        int allClockwise = loops.GetSize() > 0;
        for (unsigned long i = 0; i < loops.GetSize(); ++i) {
            GkOrTy orientation = 0;
            GKTT_CHECK(face->ComputeLoopOrientation(loops[i], orientation, nullptr, 1));
            if (orientation == 0)
                GKTT_CHECK(face->ComputeLoopOrientation(loops[i], orientation, nullptr, 0));
            if (orientation != 2)
                allClockwise = 0;
            if (orientation == 1) {
                // Two loops winding forwards leave no way to tell which is the outer one.
                if (outer)
                    GKTT_FAIL(1001);
                outer = loops[i];
            }
        }
        if (allClockwise) {
            // Only holes: the surface's own boundary becomes the outer loop.
            GkSurface* copy = nullptr;
            // The boundary comes from a temporary face on a copy of the surface. The copy is
            // deleted here if that face could not be made. Otherwise the loop is moved over to the
            // given face first, and then the temporary face is deleted.
            GKTT_CHECK(surface->Copy(context, copy));
            if (!copy)
                GKTT_FAIL(1006);
            GkFace* temporary = nullptr;
            long const made = brep->CreateFaceFromSurface(copy, copy->GetNaturalUVDomain(), temporary);
            if (made != 1000) {
                delete copy;
                GKTT_FAIL(made);
            }
            GkTA<GkLoop*> boundary(context);
            temporary->GetLoops(boundary);
            if (!boundary.GetSize())
                GKTT_FAIL(1001);
            outer = boundary[0];
            GKTT_CHECK(temporary->RemoveLoop(outer));
            GKTT_CHECK(face->InsertLoop(outer));
            GKTT_CHECK(brep->DeleteFace(temporary));
        }
    }
    if (outer) {
        my_set_loopuse_orientations(outer, 1);
        GkTA<GkLoop*> loops(context);
        face->GetLoops(loops);
        // loops is a separate list, so taking holes out of the face and putting them back does not
        // disturb this iteration. The outer loop itself is not moved.
        for (unsigned long i = 0; i < loops.GetSize(); ++i) {
            if (loops[i] == outer)
                continue;
            my_set_loopuse_orientations(loops[i], 2);
            GKTT_CHECK(face->RemoveLoop(loops[i]));
            GKTT_CHECK(face->InsertLoop(loops[i]));
        }
    }

    {
        GkTemporaryChangeValue<int> editing(brep->EditInProgressFlag(), 1);
        GkTemporaryChangeValue<int> composites(brep->MakeCompositesFlag(), 1);
        GkTA<GkCurve*> flagged(context), others(context);
        // Seams that meet the boundary are merged first and the free ones after them. pieces is
        // emptied before the first merge, and the result of the second is appended to it.
        for (SeamCurve const& seam : seams.list)
            (seam.touches ? flagged : others).Add(seam.curve);
        GkTA<GkEdge*> made(context);
        pieces.ReSet();
        GKTT_CHECK(brep->MergeCurvesOnSurface(*surface, tolerance, flagged, nullptr, pieces, made, 1));
        GkTA<GkFace*> more(context);
        GKTT_CHECK(brep->MergeCurvesOnSurface(*surface, tolerance, others, nullptr, more, made, 1));
        pieces.Append(more);
    }
    CreateUVTrimCurves(face);
    for (unsigned long i = 0; i < pieces.GetSize(); ++i)
        CreateUVTrimCurves(pieces[i]);
    return 1000;
}

// The faces are listed before the first cut, so pieces made on the way are not cut again. Unlike
// the version for one face, this one appends to pieces and keeps what was already in it.
long GkTrimmingTools::SplitAtSeams(GkContext const& context, double tolerance, GkBrep* brep, GkTA<GkFace*>& pieces,
                                   int alsoAtMiddle)
{
    if (!brep)
        GKTT_FAIL(1006);
    GkTA<GkFace*> faces(context);
    GKTT_CHECK(brep->GetFaces(faces));
    // Checked in a loop of its own, so that a surface without an owner is refused before any face
    // has been cut.
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        GkSurface const* surface = faces[i]->GetSurfacePointer();
        if (!surface || !surface->GetOwner())
            GKTT_FAIL(1001);
    }
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        GkTA<GkFace*> fresh(context);
        GKTT_CHECK(SplitAtSeams(context, tolerance, faces[i], fresh, alsoAtMiddle));
        pieces.Append(fresh);
    }
    return 1000;
}

namespace {

// Samples the edge's curve and takes the largest distance from a sample to the surface of an
// adjoining face. The search starts at the present tolerance, so the value can grow but not
// shrink: with 0.001 and distances of 0.0004 and 0.003 it becomes 0.003.
long my_adjust_edge_tolerance(GkEdge* edge)
{
    GkCurve const* curve = edge ? edge->GetCurve() : nullptr;
    if (!curve)
        GKTT_FAIL(1006);
    GkContext const& context = *edge->GetContext();
    GkExtent1d const interval = edge->GetInterval();
    GkTA<GkVector3d> samples(context);
    // A degenerate curve is a single point, so its start stands for the whole of it.
    if (curve->IsDegenerate(1e-12)) {
        GkVector3d start;
        GKTT_CHECK(curve->EvaluatePoint(interval.GetMin(), start));
        samples.Add(start);
    } else {
        GKTT_CHECK(curve->Tessellate(interval, 0.0, 20.0, 3, nullptr, &samples));
    }
    double t = edge->GetTolerance();
    GkTA<GkFace*> faces(context);
    edge->GetFaces(faces);
    for (unsigned long f = 0; f < faces.GetSize(); ++f) {
        GkSurface const* surface = faces[f]->GetSurface();
        if (!surface)
            GKTT_FAIL(1006);
        GkSurfaceCache* cache = gksolve::gksurf_GetSurfaceCache(surface);
        if (!cache)
            GKTT_FAIL(1006);
        GkCacheCheckOutIn hold(cache);
        for (unsigned long k = 0; k < samples.GetSize(); ++k) {
            int found = 0;
            double distance = 0.0;
            GkVector2d uv;
            GKTT_CHECK(surface->ClosestPoint(samples[k], found, distance, uv));
            // A sample without a closest point is left out, since its distance says nothing.
            if (found && distance > t)
                t = distance;
        }
    }
    GKTT_CHECK(edge->SetTolerance(t, 1));
    return 1000;
}

} // namespace

// smooth becomes 0 when the surface has merely positional continuity in at least one direction;
// the trimming functions then build several faces instead of one. A real gap in either direction
// is an error, 1001. The continuities per knot are asked for by the call but not used here.
long GkTrimmingTools::SurfaceContinuityCheck(const GkSurface* surface, int& smooth)
{
    smooth = 0;
    if (!surface)
        GKTT_FAIL(1006);
    GkContinuityType u = GK_CONTINUITY_GAP, v = GK_CONTINUITY_GAP;
    GkTA<GkContinuityType> perKnot(*surface->GetContext());
    GKTT_CHECK(surface->CalculateContinuities(0, u, perKnot));
    GKTT_CHECK(surface->CalculateContinuities(1, v, perKnot));
    if (u == GK_CONTINUITY_GAP || v == GK_CONTINUITY_GAP)
        GKTT_FAIL(1001);
    smooth = (u == GK_CONTINUITY_POSITION || v == GK_CONTINUITY_POSITION) ? 0 : 1;
    return 1000;
}

// Tests the control points and not samples of the curve. A B-spline with positive weights stays
// within the convex hull of its control points, so when they lie within tolerance of the value,
// the curve does too. Curve data that cannot be read is reported and answered with 0.
int GkTrimmingTools::IsIsoCurve(const GkBSplineCurve* curve, GkSurfParamType direction, double value,
                                double tolerance)
{
    if (!curve)
        return 0;
    GkContext const& context = *curve->GetContext();
    unsigned long dimension = 0, degree = 0;
    GkTA<GkVector3d> points(context);
    GkBSplineCurveForm form;
    GkTA<unsigned long> multiplicities(context);
    GkTA<double> knots(context), weights(context);
    GkKnotType knotType;
    long const status = curve->GetCanonical(dimension, degree, points, form, multiplicities, knots, knotType, weights);
    if (status != 1000) {
        GK_REPORT(status);
        return 0;
    }
    for (unsigned long i = 0; i < points.GetSize(); ++i) {
        double const c = direction == 0 ? points[i].x : points[i].y;
        // The negated <= also rejects a coordinate that is not a number, which a plain > would let
        // through.
        if (!(gkos_Fabs(c - value) <= tolerance))
            return 0;
    }
    return 1;
}

// Finds direction and value by itself: the two ends propose a candidate and the control points
// confirm it. Ends (0.5, 0) and (0.5, 1) propose u = 0.5. A closed curve has matching ends in both
// directions, and the second test turns it down if it bulges. direction and value may have been
// written even when the result is 0.
int GkTrimmingTools::IsIsoCurve(const GkBSplineCurve* curve, GkSurfParamType& direction, double& value)
{
    if (!curve)
        return 0;
    GkVector3d start, end;
    if (curve->GetEnds(start, end, nullptr, nullptr) != 1000)
        return 0;
    for (GkSurfParamType d = 0; d < 2; ++d) {
        double const a = d == 0 ? start.x : start.y;
        double const b = d == 0 ? end.x : end.y;
        if (gkos_Fabs(a - b) < 1e-6) {
            direction = d;
            value = 0.5 * (a + b);
            if (IsIsoCurve(curve, direction, value, 1e-6))
                return 1;
        }
    }
    return 0;
}

// The line counts as a seam when the surface closes in that direction and value lies within a
// thousandth of the range from either limit. For a range of 0 to 1, 0.0004 qualifies and 0.5 does
// not. A null curve is caught by IsIsoCurve.
int GkTrimmingTools::IsIsoCurveOnSeam(const GkSurface* surface, const GkBSplineCurve* curve,
                                      GkSurfParamType& direction, double& value)
{
    if (!surface || !IsIsoCurve(curve, direction, value))
        return 0;
    GkExtent2d const domain = surface->GetNaturalUVDomain();
    double const lo = direction == 0 ? domain.GetMin().x : domain.GetMin().y;
    double const hi = direction == 0 ? domain.GetMax().x : domain.GetMax().y;
    if (!surface->IsClosed(domain, direction, nullptr))
        return 0;
    double const near = (hi - lo) / 1000.0;
    return (gkos_Fabs(value - lo) < near || gkos_Fabs(value - hi) < near) ? 1 : 0;
}

// Reflects one coordinate about the middle of a and b, in place. With a = 0 and b = 1, a control
// point at 0 goes to 1 and one at 0.2 goes to 0.8. This carries a trim from one side of the seam
// to the other and keeps its direction along the seam, as the other coordinate is not touched.
long GkTrimmingTools::MirrorCurve(GkBSplineCurve* curve, GkSurfParamType direction, double a, double b, double)
{
    if (!curve)
        GKTT_FAIL(1006);
    GkContext const& context = *curve->GetContext();
    unsigned long dimension = 0, degree = 0;
    GkTA<GkVector3d> points(context);
    GkBSplineCurveForm form;
    GkTA<unsigned long> multiplicities(context);
    GkTA<double> knots(context), weights(context);
    GkKnotType knotType;
    GKTT_CHECK(curve->GetCanonical(dimension, degree, points, form, multiplicities, knots, knotType, weights));
    for (unsigned long i = 0; i < points.GetSize(); ++i) {
        double& c = direction == 0 ? points[i].x : points[i].y;
        c = a + b - c;
    }
    // Read before the data is replaced and handed back with it, so that the curve keeps its
    // parameter range.
    GkExtent1d const interval = curve->GetNaturalInterval();
    GKTT_CHECK(curve->SetCanonical(dimension, degree, points, form, multiplicities, knots, knotType,
                                   weights.GetSize() ? &weights : nullptr, &interval));
    GKTT_CHECK(curve->ConvertTo2D());
    return 1000;
}

// Rotates the ring so that its last entry is an edgeuse whose trim is off the seam. For plain,
// plain, seam, plain the search stops at index 2 with lastPlain 1, so k is 2 and the second plain
// one ends up last. Without a mix of both kinds uniform is 1 and the order stays.
long GkTrimmingTools::EnsureLastEdgeuseUVCorrect(const GkSurface* surface, GkTA<GkEdgeuse*>& edgeuses, int& uniform)
{
    uniform = 0;
    int seenSeam = 0, seenPlain = 0;
    unsigned long lastPlain = 0;
    for (unsigned long i = 0; i < edgeuses.GetSize(); ++i) {
        GkSurfParamType direction = 0;
        double value = 0.0;
        if (IsIsoCurveOnSeam(surface, edgeuses[i]->GetUVTrimCurve(), direction, value)) {
            seenSeam = 1;
        } else {
            seenPlain = 1;
            lastPlain = i;
        }
        if (seenSeam && seenPlain)
            break;
    }
    if (!seenSeam || !seenPlain) {
        uniform = 1;
        return 1000;
    }
    // If that plain entry is already at the end, k would equal the size; 0 leaves the array as it
    // is.
    unsigned long const k = lastPlain + 1 == edgeuses.GetSize() ? 0 : lastPlain + 1;
    RotateArray(edgeuses, k);
    return 1000;
}

// Moves seam trims of loop 0 that lie on the wrong side of the domain. A seam curve has two places
// in UV, at the lowest and at the highest value, and the right one is where the previous trim
// ends. Loops wholly on or wholly off the seam are left alone.
long GkTrimmingTools::FixBackwardsOuterLoopOnSeam(GkFace* face, int& changed)
{
    changed = 0;
    GkSurface* surface = face ? face->GetSurface() : nullptr;
    if (!surface)
        GKTT_FAIL(1006);
    GkExtent2d const domain = surface->GetNaturalUVDomain();
    int const closed[2] = {surface->IsClosed(domain, 0, nullptr), surface->IsClosed(domain, 1, nullptr)};
    if (!closed[0] && !closed[1])
        return 1000;
    GkVector2d const size = domain.GetSize();
    // A step longer than half the smaller domain side is taken for a jump across the domain and
    // not for an ordinary gap.
    double const jump = 0.5 * std::fmin(size.x, size.y);
    double const tol[2] = {size.x / 1000.0, size.y / 1000.0};
    double lo[2] = {domain.GetMin().x, domain.GetMin().y};
    double hi[2] = {domain.GetMax().x, domain.GetMax().y};

    GkTA<GkLoop*> loops(*face->GetContext());
    face->GetLoops(loops);
    if (!loops.GetSize())
        return 1000;
    GkTA<GkEdgeuse*> edgeuses(*face->GetContext());
    my_loop_edgeuses(loops[0], edgeuses);
    int uniform = 0;
    // The loop below relies on the end of the previous trim. Having a trim off the seam in last
    // place gives the first comparison a firm reference. The ends are read anew on each pass, so a
    // trim mirrored in one pass is the reference for the next.
    GKTT_CHECK(EnsureLastEdgeuseUVCorrect(surface, edgeuses, uniform));
    if (uniform)
        return 1000;
    unsigned long const n = edgeuses.GetSize();
    for (unsigned long i = 0; i < n; ++i) {
        GkEdgeuse* E = edgeuses[i];
        GkEdgeuse* P = edgeuses[i == 0 ? n - 1 : i - 1];
        GkVector2d pStart, pEnd, eStart, eEnd;
        GKTT_CHECK(GetEdgeUVExtremes(P, pStart, pEnd));
        GKTT_CHECK(GetEdgeUVExtremes(E, eStart, eEnd));
        if (!((eStart - pEnd).Length() > jump))
            continue;
        for (GkSurfParamType d = 0; d < 2; ++d) {
            double const es = d == 0 ? eStart.x : eStart.y;
            double const ee = d == 0 ? eEnd.x : eEnd.y;
            if (!closed[d] || !(gkos_Fabs(es - ee) < tol[d]))
                continue;
            // For a trim at hi the two limits change places, so that lo is the side the trim is on
            // and hi the side it may move to. The arrays serve the whole loop, so the exchange is
            // undone afterwards.
            int const exchanged = gkos_Fabs(es - hi[d]) < tol[d];
            if (exchanged)
                Swap(lo[d], hi[d]);
            if (gkos_Fabs(es - lo[d]) < tol[d]) {
                // Q is where the trim would start after the move. On a unit domain, with the
                // previous end at (1, 0.3) and this trim running from (0, 0.3) to (0, 0.8), Q is
                // (1, 0.3) and the distance 0, so the trim is mirrored from u = 0 to u = 1. If Q
                // misses the previous end, nothing moves.
                GkVector2d Q = eStart;
                (d == 0 ? Q.x : Q.y) = hi[d];
                GkBSplineCurve* trim = E->GetUVTrimCurve();
                if ((pEnd - Q).Length() < tol[d] && IsIsoCurve(trim, d, lo[d], tol[d])) {
                    GKTT_CHECK(MirrorCurve(trim, d, lo[d], hi[d], tol[d]));
                    changed = 1;
                }
            }
            if (exchanged)
                Swap(lo[d], hi[d]);
        }
    }
    return 1000;
}

// Adds up the straight chords between samples at equal parameter steps, so apart from rounding the
// result does not exceed the true length. Fewer than two samples are refused with 1007, as one
// would mean a division by 0. Three samples sit at the start, the middle and the end.
long GkTrimmingTools::ApproximateLengthThroughSurface(const GkBSplineCurve* curve, const GkSurface* surface,
                                                      unsigned long samples, double& length)
{
    length = 0.0;
    if (samples < 2) {
        GK_ASSERT(samples >= 2);
        return 1007;
    }
    if (!curve || !surface)
        GKTT_FAIL(1006);
    GkExtent1d const interval = curve->GetNaturalInterval();
    GkVector3d previous;
    for (unsigned long i = 0; i < samples; ++i) {
        GkVector3d uv, point;
        GKTT_CHECK(curve->EvaluatePoint(interval.Evaluate((double)i / (double)(samples - 1)), uv));
        GKTT_CHECK(surface->EvaluatePoint(GkVector2d(uv.x, uv.y), point));
        if (i > 0)
            length += (point - previous).Length();
        previous = point;
    }
    return 1000;
}

// Three samples serve as a cheap first test. Chords do not overstate the length, so more than 10
// times the tolerance rules out a degenerate curve, and the middle sample helps with closed
// curves, whose ends coincide. With a tolerance of 0.001, 0.02 ends the test, while 0.005 goes on
// to seven samples, which must give 0.001 or less.
long GkTrimmingTools::IsCurveOnSurfaceDegenerate(GkBSplineCurve* curve, GkSurface* surface, double tolerance,
                                                 int& degenerate)
{
    degenerate = 0;
    double length = 0.0;
    GKTT_CHECK(ApproximateLengthThroughSurface(curve, surface, 3, length));
    if (length > 10.0 * tolerance)
        return 1000;
    GKTT_CHECK(ApproximateLengthThroughSurface(curve, surface, 7, length));
    degenerate = length <= tolerance ? 1 : 0;
    return 1000;
}

// ---- trimming surfaces with curves ------------------------------------------------

namespace {

// The surface and the curves handed to a trimming operation until the faces
// are made: a failure before then deletes them, as the caller has let go.
template <class Curve> struct TrimInputs {
    GkSurface* surface;
    GkTA<Curve*>* curves;
    ~TrimInputs()
    {
        // Release clears this pointer, and that is the sign that there is nothing left to delete.
        if (!curves)
            return;
        delete surface;
        for (unsigned long i = 0; i < curves->GetSize(); ++i) {
            delete curves->GetAt(i);
            // The array outlives the deletion in the caller's hands, so its entries are set to
            // null and do not point at deleted curves.
            curves->SetAt(i, nullptr);
        }
    }
    void Release()
    {
        surface = nullptr;
        curves = nullptr;
    }
};

// States which flags go together: outerFirst or findOuter must be set, and splitAtSeams needs
// findOuter. It asserts and gives no status, so a caller cannot branch on the outcome.
void my_check_flags(int outerFirst, int findOuter, int splitAtSeams)
{
    if (!outerFirst && !findOuter)
        GK_ASSERT(outerFirst || findOuter);
    if (splitAtSeams && !findOuter)
        GK_ASSERT(!splitAtSeams || findOuter);
}

GkBrep* my_brep_of(GkRegion* region)
{
    return region ? region->GetBrep() : nullptr;
}

} // namespace

// Takes over surface and curves from its first line: until Release, a failure deletes them. It
// then makes one face or several, splits them at seams on request, repairs the trim loops, and
// ends with CheckFaces, whose failure becomes the result even though the faces are already in the
// brep.
long GkTrimmingTools::TrimSurfaceWithModelSpaceCurves(const GkContext& context, GkRegion* region, double tolerance,
                                                      const GkTA<unsigned long>& counts, GkTA<GkCurve*>& curves,
                                                      const GkTA<GkOrTy>& orientations,
                                                      const GkTA<GkVector3d>& points, GkSurface* surface,
                                                      const GkExtent2d& uvDomain, GkOrTy faceOrientation,
                                                      int outerFirst, int findOuter, int splitAtSeams)
{
    TrimInputs<GkCurve> inputs{surface, &curves};
    GkBrep* brep = my_brep_of(region);
    if (!brep)
        GKTT_FAIL(1006);
    my_check_flags(outerFirst, findOuter, splitAtSeams);
    brep->SetTolerance(tolerance);
    int smooth = 0;
    GKTT_CHECK(SurfaceContinuityCheck(surface, smooth));
    // A surface that is not smooth yields several faces, and this path accepts that only if it may
    // look for the outer loops itself.
    if (!smooth && !findOuter)
        GKTT_FAIL(1001);
    // The surface and the curves go to the brep next. Deleting them here after a later failure
    // could free what the brep already holds.
    inputs.Release();

    GkTA<GkFace*> faces(context);
    GkRegion* newRegion = nullptr;
    GkShell* shell = nullptr;
    if (smooth) {
        GkFace* face = nullptr;
        GKTT_CHECK(brep->MakeFaceWithCurves(region, counts, &curves, nullptr, orientations, points, surface,
                                            uvDomain, faceOrientation, newRegion, shell, face));
        faces.Add(face);
    } else {
        GKTT_CHECK(brep->MakeFacesWithCurves(region, counts, &curves, nullptr, orientations, points, surface,
                                             uvDomain, faceOrientation, newRegion, shell, faces));
        // The trims are dropped so that new ones are made later, either by the seam split or after
        // the AreUVCurvesPresent test below.
        for (unsigned long i = 0; i < faces.GetSize(); ++i)
            ClearUVTrimCurves(faces[i]);
    }
    if (splitAtSeams) {
        // The count is fixed before the loop, because the pieces are appended to the same array
        // and must not be split again.
        unsigned long const made = faces.GetSize();
        for (unsigned long i = 0; i < made; ++i) {
            GkTA<GkFace*> pieces(context);
            GKTT_CHECK(SplitAtSeams(context, tolerance, faces[i], pieces, 0));
            faces.Append(pieces);
        }
    }
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        GkFace* face = faces[i];
        if (!AreUVCurvesPresent(face))
            GKTT_CHECK(CreateUVTrimCurves(face));
        int changed = 0;
        if (findOuter) {
            GKTT_CHECK(FixTrimLoopTinyParameterSpaceGaps(face, 1e-6, changed));
            GKTT_CHECK(FixTrimLoopOrder(face, changed));
        } else {
            // The seam repair goes first: a trim on the wrong side makes the loop jump across the
            // domain, and its winding would be measured on a false outline. Small gaps are closed
            // next, and the winding is corrected last, on trims that are already in place.
            GKTT_CHECK(FixBackwardsOuterLoopOnSeam(face, changed));
            GKTT_CHECK(FixTrimLoopTinyParameterSpaceGaps(face, 1e-6, changed));
            unsigned long count = 0;
            GKTT_CHECK(FixTrimLoopOrientation(face, count));
        }
    }
    GKTT_CHECK(CheckFaces(faces, tolerance));
    return 1000;
}

long GkTrimmingTools::TrimSurfaceWithModelSpaceCurves(const GkContext& context, double tolerance,
                                                      const GkTA<unsigned long>& counts, GkTA<GkCurve*>& curves,
                                                      const GkTA<GkOrTy>& orientations,
                                                      const GkTA<GkVector3d>& points, GkSurface* surface,
                                                      const GkExtent2d& uvDomain, GkOrTy faceOrientation,
                                                      int outerFirst, int findOuter, int splitAtSeams,
                                                      GkBrep*& brep)
{
    brep = new (context) GkBrep();
    if (!brep) {
        // Without a brep the other version is not reached and its guard cannot act, so this one
        // deletes the surface and the curves. On the normal way no guard is held here, as two of
        // them would delete the same objects twice.
        TrimInputs<GkCurve> inputs{surface, &curves};
        GKTT_FAIL(1002);
    }
    brep->SetTolerance(tolerance);
    // brep is already set at this point, so after a failure the caller still holds it and may find
    // it partly filled.
    GKTT_CHECK(TrimSurfaceWithModelSpaceCurves(context, brep->GetInfiniteRegion(), tolerance, counts, curves,
                                               orientations, points, surface, uvDomain, faceOrientation, outerFirst,
                                               findOuter, splitAtSeams));
    return 1000;
}

// Follows the model space version, but first removes curves that shrink to a point on the surface,
// and with findOuter off it corrects the given windings before the faces are made. A surface that
// is not smooth is accepted here with either flag.
long GkTrimmingTools::TrimSurfaceWithParameterSpaceCurves(const GkContext& context, GkRegion* region,
                                                          double tolerance, const GkTA<unsigned long>& counts,
                                                          GkTA<GkBSplineCurve*>& curves,
                                                          const GkTA<GkOrTy>& orientations,
                                                          const GkTA<GkVector3d>& points, GkSurface* surface,
                                                          const GkExtent2d& uvDomain, GkOrTy faceOrientation,
                                                          int outerFirst, int findOuter)
{
    TrimInputs<GkBSplineCurve> inputs{surface, &curves};
    GkBrep* brep = my_brep_of(region);
    if (!brep)
        GKTT_FAIL(1006);
    my_check_flags(outerFirst, findOuter, 0);
    GkTA<unsigned long> newCounts(context);
    GkTA<GkBSplineCurve*> newCurves(context);
    GkTA<GkOrTy> newOrientations(context);
    GKTT_CHECK(CopyNonDegenerate(counts, curves, orientations, surface, tolerance, newCounts, newCurves,
                                 newOrientations));
    // The kept curves are the new array's; the given array now holds only
    // the deleted ones' empty entries and the kept ones' pointers, which the
    // guard must not delete twice.
    inputs.curves = &newCurves;
    // Done on the bare curves, before there are faces. With findOuter the position of a loop says
    // nothing about its role, so the windings stay as given and FixTrimLoopOrder uses them later
    // to pick the outer loop.
    if (!findOuter)
        GKTT_CHECK(OrientUVLoops(newCounts, newCurves, newOrientations));
    int smooth = 0;
    GKTT_CHECK(SurfaceContinuityCheck(surface, smooth));
    inputs.Release();

    GkTA<GkFace*> faces(context);
    GkRegion* newRegion = nullptr;
    GkShell* shell = nullptr;
    if (smooth) {
        GkFace* face = nullptr;
        GKTT_CHECK(brep->MakeFaceWithCurves(region, newCounts, nullptr, &newCurves, newOrientations, points, surface,
                                            uvDomain, faceOrientation, newRegion, shell, face));
        faces.Add(face);
    } else {
        GKTT_CHECK(brep->MakeFacesWithCurves(region, newCounts, nullptr, &newCurves, newOrientations, points,
                                             surface, uvDomain, faceOrientation, newRegion, shell, faces));
        // The split keeps the pieces of the given trims that still bound its
        // faces and drops only the others from their edges; dropping the kept
        // ones again would trade the given loops for ones only as close as
        // the tolerance, and move the faces' areas with them.
        for (unsigned long i = 0; i < faces.GetSize(); ++i) {
            int changed = 0;
            GKTT_CHECK(CreateUVTrimCurves(faces[i]));
            GKTT_CHECK(FixTrimLoopTinyParameterSpaceGaps(faces[i], 1e-6, changed));
        }
    }
    // With findOuter the windings are believed and the order is adapted to them; otherwise the
    // order is believed, with loop 0 as the outer loop, and the windings are adapted.
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        if (findOuter) {
            int changed = 0;
            GKTT_CHECK(FixTrimLoopOrder(faces[i], changed));
        } else {
            unsigned long count = 0;
            GKTT_CHECK(FixTrimLoopOrientation(faces[i], count));
        }
    }
    GKTT_CHECK(CheckFaces(faces, tolerance));
    return 1000;
}

long GkTrimmingTools::TrimSurfaceWithParameterSpaceCurves(const GkContext& context, double tolerance,
                                                          const GkTA<unsigned long>& counts,
                                                          GkTA<GkBSplineCurve*>& curves,
                                                          const GkTA<GkOrTy>& orientations,
                                                          const GkTA<GkVector3d>& points, GkSurface* surface,
                                                          const GkExtent2d& uvDomain, GkOrTy faceOrientation,
                                                          int outerFirst, int findOuter, GkBrep*& brep)
{
    brep = new (context) GkBrep();
    if (!brep) {
        TrimInputs<GkBSplineCurve> inputs{surface, &curves};
        GKTT_FAIL(1002);
    }
    brep->SetTolerance(tolerance);
    GKTT_CHECK(TrimSurfaceWithParameterSpaceCurves(context, brep->GetInfiniteRegion(), tolerance, counts, curves,
                                                   orientations, points, surface, uvDomain, faceOrientation,
                                                   outerFirst, findOuter));
    return 1000;
}

// Passes the usable curves on by pointer, without duplicating them, and deletes those that shrink
// to a point on the surface. With counts 4 and 3 and one degenerate curve in the first loop,
// newCounts receives 3 and 3. The results are added to the output arrays, which are not emptied
// first.
long GkTrimmingTools::CopyNonDegenerate(const GkTA<unsigned long>& counts, GkTA<GkBSplineCurve*>& curves,
                                        const GkTA<GkOrTy>& orientations, GkSurface* surface, double tolerance,
                                        GkTA<unsigned long>& newCounts, GkTA<GkBSplineCurve*>& newCurves,
                                        GkTA<GkOrTy>& newOrientations)
{
    unsigned long s = 0;
    for (unsigned long j = 0; j < counts.GetSize(); ++j) {
        unsigned long const end = s + counts[j];
        if (end > curves.GetSize())
            GKTT_FAIL(1007);
        unsigned long kept = 0;
        for (unsigned long i = s; i < end; ++i) {
            int degenerate = 0;
            GKTT_CHECK(IsCurveOnSurfaceDegenerate(curves[i], surface, tolerance, degenerate));
            if (degenerate) {
                delete curves[i];
                // Set to null at once, so that a failure on a later curve does not make the
                // caller's guard delete this one a second time.
                curves[i] = nullptr;
                continue;
            }
            newCurves.Add(curves[i]);
            // Filled up with 1 where the given array is too short, which adds one orientation for
            // each curve kept.
            newOrientations.Add(i < orientations.GetSize() ? orientations[i] : 1);
            ++kept;
        }
        // A loop that loses all its curves has no boundary left and gives 1001 instead of being
        // passed on with a count of 0.
        if (!kept)
            GKTT_FAIL(1001);
        newCounts.Add(kept);
        s = end;
    }
    return 1000;
}
