// Loop order and orientation on finished faces: the outer loop first and
// counter-clockwise in UV, the others clockwise. Faces that files give with
// their normal against their loops are flipped, with a report.

#include "QxKalyxTrimInternal.h"

#include "GkBSplineCurve.h"
#include "GkBrep.h"
#include "GkCompositeCurve.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkExtent3d.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkLoop.h"
#include "GkLoopuse.h"
#include "GkObjDelete.h"
#include "GkSurface.h"
#include "GkTrimmingTools.h"
#include "GkVertex.h"

#include <cmath>

namespace {

// Measures which way each loop of a face runs in UV and brings the face to one outer loop in first
// place. Orientation 1 is counter-clockwise, 2 clockwise, and status 1000 means success.
// FixTrimLoopOrder sorts the loops into outer, inner and seam lists, then turns the face over,
// splits it or moves a loop, and hands on its measurements only while they still match the face.
// FixTrimLoopOrientation takes the loop order as given and flips the face or single loops instead.
// The other methods compare loop boxes, close small UV gaps and reject tiny closed edges.
long my_Flipped(int line)
{
    // Reported on every repairing flip; the repair goes on.
    gkos_ErrorMessage(2338, "QxKalyxTrim", line, (unsigned short const*)0);
    return 1000;
}

// Every edge of the loop used twice by the face, none a seam: the loop
// encloses nothing of its own.
bool my_EnclosesNothing(GkFace const* face, GkLoop const* loop)
{
    GkLoopuse* use = loop->GetLoopuse();
    if (!use || use->IsVertexLoopuse())
        return false;
    GkTA<GkEdge*> edges(*face->GetContext());
    use->GetEdges(edges);
    GkSurface* surface = face->GetSurface();
    // The face uses a seam edge twice as well, yet a loop along a seam can bound real area, as
    // round a cylinder, so one seam edge is enough to answer false. Without a surface the count of
    // two decides alone.
    for (unsigned long i = 0; i < edges.GetSize(); ++i)
        if (edges[i]->GetNumberFaceOccurances(face) != 2 || (surface && edges[i]->IsSeam(*surface, 0)))
            return false;
    return edges.GetSize() != 0;
}

// Looser than my_EnclosesNothing, as seam edges pass here too: SortLoops needs this to keep loops
// made of such edges out of the holes.
bool my_AllEdgesTwice(GkFace const* face, GkLoop const* loop)
{
    GkLoopuse* use = loop->GetLoopuse();
    if (!use || use->IsVertexLoopuse())
        return false;
    GkTA<GkEdge*> edges(*face->GetContext());
    use->GetEdges(edges);
    for (unsigned long i = 0; i < edges.GetSize(); ++i)
        if (edges[i]->GetNumberFaceOccurances(face) != 2)
            return false;
    return edges.GetSize() != 0;
}

long my_Push(QxStdVector<GkLoop*>& list, GkLoop* loop)
{
    list.push_back(loop);
    return QxFOIsOkay(list);
}

void my_Mark(QxStdVector<GkLoop*>& list, GkOrTy orientation)
{
    for (std::uint32_t i = 0; i < list.size(); ++i)
        SetLoopOrientationFlag(list[i], orientation);
}

// The face turned over: its loops exchange roles, marked accordingly.
long my_TurnOver(GkFace* face, QxStdVector<GkLoop*>& outer, QxStdVector<GkLoop*>& inner, int line)
{
    my_Flipped(line);
    QXTRIM_CHECK(face->FlipFaceOrientation());
    // Turning the face over reverses the direction of its loops in UV, so the former inner loops
    // are now the outer ones. Outer {a, b} with inner {c} becomes outer {c} with inner {a, b}.
    outer.QxSwap(inner);
    QXTRIM_CHECK(QxFOIsOkay(outer));
    QXTRIM_CHECK(QxFOIsOkay(inner));
    my_Mark(inner, 2);
    my_Mark(outer, 1);
    return 1000;
}

} // namespace

void SetLoopOrientationFlag(GkLoop* loop, GkOrTy orientation)
{
    GkLoopuse* primary = nullptr;
    GkLoopuse* other = nullptr;
    loop->GetLoopuses(primary, other);
    if (primary)
        primary->SetOrientation(orientation);
    if (other)
        other->SetOrientation(orientation);
}

long MoveLoopToFirstPosition(GkLoop* loop)
{
    GkLoopuse* uses[2] = {nullptr, nullptr};
    loop->GetLoopuses(uses[0], uses[1]);
    GkFaceuse* faceuses[2] = {nullptr, nullptr};
    // Both faceuses are looked up before anything is removed, so that a loopuse without one ends
    // with 1006 while the face is still untouched.
    for (int k = 0; k < 2; ++k) {
        faceuses[k] = uses[k] ? uses[k]->GetFaceuse() : nullptr;
        if (!faceuses[k])
            QXTRIM_FAIL(1006);
    }
    for (int k = 0; k < 2; ++k)
        QXTRIM_CHECK(faceuses[k]->Remove(uses[k]));
    for (int k = 0; k < 2; ++k)
        QXTRIM_CHECK(faceuses[k]->PreInsert(uses[k]));
    return 1000;
}

double IntersectionLength(GkExtent1d const& a, GkExtent1d const& b)
{
    if (a.AreDisjoint(b))
        return 0.0;
    GkExtent1d both;
    if (a.Intersect(b, both) != 1000)
        return 0.0;
    return both.GetLength();
}

// Each loop goes to one list: a counter-clockwise loop to outer whatever its edges are, otherwise
// one with all edges used twice to seam, and the rest to inner. The lists are appended to, so a
// caller that sorts again must empty them first.
long SortLoops(GkFace* face, GkTA<GkLoop*>& loops, bool flag, QxStdVector<GkLoop*>& outer,
               QxStdVector<GkLoop*>& inner, QxStdVector<GkLoop*>& seam, GkTA<GkOrTy>* measured)
{
    for (unsigned long i = 0; i < loops.GetSize(); ++i) {
        GkOrTy orientation = 0;
        QXTRIM_CHECK(face->ComputeLoopOrientation(loops[i], orientation, nullptr, flag ? 1 : 0));
        // The raw value is kept, one entry per loop in the order of loops; the flag set below
        // turns whatever is not 1 into 2.
        if (measured)
            measured->Add(orientation);
        if (orientation == 1)
            QXTRIM_CHECK(my_Push(outer, loops[i]));
        else if (my_AllEdgesTwice(face, loops[i]))
            QXTRIM_CHECK(my_Push(seam, loops[i]));
        else
            QXTRIM_CHECK(my_Push(inner, loops[i]));
        SetLoopOrientationFlag(loops[i], orientation == 1 ? 1 : 2);
    }
    return 1000;
}

// Appends one orientation per loop, in the order of GetLoops, measured on the UV trim curves seen
// along z. Vertex loops and loops that enclose nothing are entered as 2, like holes. The array is
// not cleared, so it should come in empty.
long QxKalyxTrimmingTools::ComputeLoopOrientations(GkFace const* face, GkTA<GkOrTy>& orientations)
{
    if (!face)
        QXTRIM_FAIL(1006);
    GkContext const& context = *face->GetContext();
    GkTA<unsigned long> counts(context);
    GkTA<GkBSplineCurve*> curves(context);
    GkObjsDelete<GkBSplineCurve*> guard(&curves);
    QXTRIM_CHECK(face->CreateOrientedTrimBoundary(context, 1, 1, counts, curves));
    GkTA<GkLoop*> loops(context);
    face->GetLoops(loops);
    unsigned long entry = 0, offset = 0;
    for (unsigned long i = 0; i < loops.GetSize(); ++i) {
        GkLoopuse* use = loops[i]->GetLoopuse();
        // A vertex loop is taken to have no entry in counts, so entry and offset stay put. For a
        // loop of 4 curves, a vertex loop and a hole of 1 curve, counts is {4, 1}, and the hole at
        // i = 2 reads counts[1] and curve 4.
        if (!use || use->IsVertexLoopuse()) {
            orientations.Add(2);
            continue;
        }
        unsigned long const n = entry < counts.GetSize() ? counts[entry] : 0;
        ++entry;
        unsigned long const first = offset;
        offset += n;
        // This test has to follow the advance of offset: the loop's curves are in the array
        // although they are not measured, and the next loop would otherwise start on them.
        if (my_EnclosesNothing(face, loops[i])) {
            orientations.Add(2);
            continue;
        }
        if (n == 0 || offset > curves.GetSize())
            QXTRIM_FAIL(1001);
        GkTA<GkCurve*> plain(context);
        GkTA<int> senses(context);
        for (unsigned long k = first; k < offset; ++k) {
            plain.Add(curves[k]);
            senses.Add(1);
        }
        GkOrTy orientation = 0;
        QXTRIM_CHECK(GkCompositeCurve::ComputeProjectedLoopOrientation(plain, senses, GkVector3d(0, 0, 1), orientation,
                                                                       nullptr));
        orientations.Add(orientation);
    }
    return 1000;
}

// The loops lie end to end in curves, with their lengths in counts. Only the order of the pointers
// and the senses in orientations change; the curves keep their own direction. Senses the caller
// left out are filled in as 1.
long QxKalyxTrimmingTools::OrientUVLoops(GkTA<unsigned long> const& counts, GkTA<GkBSplineCurve*>& curves,
                                         GkTA<GkOrTy>& orientations)
{
    unsigned long offset = 0;
    for (unsigned long i = 0; i < counts.GetSize(); ++i) {
        unsigned long const n = counts[i];
        if (n > curves.GetSize() - offset)
            QXTRIM_FAIL(1007);
        while (orientations.GetSize() < offset + n)
            orientations.Add(1);
        GkOrTy measured = 0;
        QXTRIM_CHECK(ComputeLoopOrientation(curves, orientations, offset, offset + n, measured));
        if ((i == 0 && measured == 2) || (i != 0 && measured == 1)) {
            ReverseArray(curves, offset, offset + n);
            ReverseArray(orientations, offset, offset + n);
            // Running a loop backwards takes both steps, the reversed order and the swapped
            // senses. Senses {1, 1, 2} become {2, 1, 1} by the reversal and {1, 2, 2} by the swap;
            // after one step alone the curve ends would no longer meet.
            for (unsigned long k = offset; k < offset + n; ++k)
                orientations[k] = orientations[k] == 1 ? 2 : 1;
        }
        offset += n;
    }
    return 1000;
}

void QxKalyxTrimmingTools::ReverseArray(GkTA<GkBSplineCurve*>& a, unsigned long first, unsigned long end)
{
    GkTrimmingTools::ReverseArray(a, first, end);
}

void QxKalyxTrimmingTools::ReverseArray(GkTA<GkOrTy>& a, unsigned long first, unsigned long end)
{
    GkTrimmingTools::ReverseArray(a, first, end);
}

long QxKalyxTrimmingTools::FixTrimLoopOrientation(GkFace* face, unsigned int index, GkLoop* loop, int isOuter,
                                                  GkTA<GkOrTy>& orientations, int& fixed)
{
    fixed = 0;
    GkOrTy const expected = isOuter ? 1 : 2;
    if (index >= orientations.GetSize())
        QXTRIM_FAIL(1007);
    if (orientations[index] == expected)
        return 1000;
    if (isOuter) {
        my_Flipped(__LINE__);
        QXTRIM_CHECK(face->FlipFaceOrientation());
        // Flipping the face changes the direction of its loops, so the stored values are swapped,
        // not measured again. {2, 1, 1} becomes {1, 2, 2}, and the holes then need no repair of
        // their own.
        for (unsigned long i = 0; i < orientations.GetSize(); ++i)
            orientations[i] = orientations[i] == 1 ? 2 : (orientations[i] == 2 ? 1 : orientations[i]);
    } else {
        my_Flipped(__LINE__);
        QXTRIM_CHECK(loop->FlipLoopOrientation());
    }
    fixed = 1;
    return 1000;
}

long QxKalyxTrimmingTools::FixTrimLoopOrientation(GkFace* face, unsigned long& count)
{
    count = 0;
    if (!face)
        QXTRIM_FAIL(1006);
    GkContext const& context = *face->GetContext();
    GkTA<GkLoop*> loops(context);
    face->GetLoops(loops);
    GkTA<GkOrTy> orientations(context);
    QXTRIM_CHECK(ComputeLoopOrientations(face, orientations));
    // Loop 0 has to come first, because its repair may turn the face and with it the entries of
    // the holes. From {2, 2} the first step leaves {1, 1}, the second flips the hole, and count
    // ends at 2.
    for (unsigned long i = 0; i < loops.GetSize(); ++i) {
        int fixed = 0;
        QXTRIM_CHECK(FixTrimLoopOrientation(face, (unsigned int)i, loops[i], i == 0, orientations, fixed));
        count += (unsigned long)fixed;
    }
    return 1000;
}

long qxtrim::SplitOffOuterPieces(GkFace* face, GkLoop* firstLoop, QxStdVector<GkLoop*> const& outer,
                                 GkTA<GkFace*>* newFaces)
{
    // The first entry of outer stays on this face, so the list must not be empty; the further ones
    // get faces in the same brep.
    if (firstLoop != outer[0])
        QXTRIM_CHECK(MoveLoopToFirstPosition(outer[0]));
    GkBrep* brep = face->GetBrep();
    if (!brep)
        QXTRIM_FAIL(1006);
    for (std::size_t i = 1; i < outer.size(); ++i) {
        GkFace* piece = nullptr;
        QXTRIM_CHECK(brep->MakeFaceFromLoopOnFace(face, outer[i], piece));
        // The kernel turns the loop over for its new face, as a hole
        // becoming a face needs; a loop that already ran counter-clockwise
        // now runs clockwise and is turned back.
        GkOrTy orientation = 0;
        QXTRIM_CHECK(piece->ComputeLoopOrientation(outer[i], orientation, nullptr, 0));
        if (orientation == 2)
            QXTRIM_CHECK(outer[i]->FlipLoopOrientation());
        SetLoopOrientationFlag(outer[i], 1);
        if (newFaces)
            newFaces->Add(piece);
    }
    return 1000;
}

long QxKalyxTrimmingTools::FixTrimLoopOrder(GkFace* face, int& changed)
{
    // The array starts without a context because face may be null, which the other overload
    // reports as 1006.
    GkTA<GkOrTy> measured(0, nullptr, 0);
    if (face)
        measured.SetContext(face->GetContext());
    return FixTrimLoopOrder(face, changed, measured);
}

// Finds the one outer loop, makes the face fit it and moves it to the front. On success measured
// holds one orientation per loop, index for index, or is empty when the face was changed or sorted
// a second time.
long QxKalyxTrimmingTools::FixTrimLoopOrder(GkFace* face, int& changed, GkTA<GkOrTy>& measured)
{
    changed = 0;
    measured.ReSet();
    if (!face)
        QXTRIM_FAIL(1006);
    GkContext const& context = *face->GetContext();
    GkTA<GkLoop*> loops(context);
    face->GetLoops(loops);
    if (loops.GetSize() == 0)
        QXTRIM_FAIL(1001);
    QxStdVector<GkLoop*> outer, inner, seam;
    QXTRIM_CHECK(SortLoops(face, loops, false, outer, inner, seam, &measured));
    // The first sort measures a loop exactly as the face check does (along
    // the loop's UV boundary); the measurements are handed on only while the
    // face stays as measured, which every branch below that changes it undoes.
    if (outer.size() != 1 && inner.size() != 1) {
        // Neither list holds a single loop that could be the outer one, as with outer {} and inner
        // {a, b}, so the sort is repeated with the other flag value and its measurements are not
        // handed on.
        measured.ReSet();
        outer.clear();
        inner.clear();
        seam.clear();
        QXTRIM_CHECK(QxFOIsOkay(outer));
        QXTRIM_CHECK(QxFOIsOkay(inner));
        QXTRIM_CHECK(QxFOIsOkay(seam));
        QXTRIM_CHECK(SortLoops(face, loops, true, outer, inner, seam));
    }
    // A face whose one loop is made of seam edges alone (a whole torus, cut
    // along both of its seams) covers its surface whatever way the loop runs;
    // the files do not agree on that way, while the face's side is the
    // face's own. A loop running clockwise is turned round, the face kept.
    if (outer.size() == 0 && inner.size() == 0 && seam.size() == 1 && loops.GetSize() == 1) {
        measured.ReSet();
        // The flip is a trial. If the loop still does not measure 1 it is flipped back, and since
        // outer and inner are both empty the next test ends with 1001.
        QXTRIM_CHECK(seam[0]->FlipLoopOrientation());
        GkOrTy orientation = 0;
        QXTRIM_CHECK(face->ComputeLoopOrientation(seam[0], orientation, nullptr, 0));
        if (orientation != 1)
            QXTRIM_CHECK(seam[0]->FlipLoopOrientation());
        else {
            SetLoopOrientationFlag(seam[0], 1);
            outer.push_back(seam[0]);
            QXTRIM_CHECK(QxFOIsOkay(outer));
            seam.clear();
            changed = 1;
        }
    }
    // A lone inner loop is taken as the real outer one when no loop runs counter-clockwise or when
    // several do: outer {a, b} with inner {c} is read as a face turned the wrong way round. With
    // no outer loop and no lone inner one there is no candidate, hence 1001.
    if (outer.size() == 0 || (outer.size() >= 2 && inner.size() == 1)) {
        measured.ReSet();
        if (inner.size() != 1)
            QXTRIM_FAIL(1001);
        QXTRIM_CHECK(my_TurnOver(face, outer, inner, __LINE__));
    } else if (outer.size() >= 2 && inner.size() == 0) {
        measured.ReSet();
        // Several separate pieces on one face: each further outer loop takes
        // its holes to a face of its own.
        changed = 1;
        QXTRIM_CHECK(qxtrim::SplitOffOuterPieces(face, loops[0], outer, nullptr));
        return 1000;
    } else if (outer.size() == 1 && inner.size() == 1) {
        GkLoopuse* o = outer[0]->GetLoopuse();
        GkLoopuse* h = inner[0]->GetLoopuse();
        GkExtent2d ob, hb;
        QXTRIM_CHECK(GetLoopuseUVExtent(o, ob));
        QXTRIM_CHECK(GetLoopuseUVExtent(h, hb));
        double const ou = ob.GetMax().x - ob.GetMin().x, ov = ob.GetMax().y - ob.GetMin().y;
        double const hu = hb.GetMax().x - hb.GetMin().x, hv = hb.GetMax().y - hb.GetMin().y;
        // With one loop in each list the directions fit a reversed face just as well, so the sizes
        // decide. An outer box of 2 by 1 against a hole of 5 by 3 is smaller both ways and the
        // face is turned over; being smaller in one direction is not enough.
        if (ou < hu && ov < hv) {
            measured.ReSet();
            QXTRIM_CHECK(my_TurnOver(face, outer, inner, __LINE__));
        }
    }
    // Two or more loops in both lists match none of the cases above and end here with 1005.
    long status = qx_assert2(outer.size() == 1, "QxKalyxTrim", __LINE__, 1005);
    if (status != 1000) {
        measured.ReSet();
        return status;
    }
    GkTA<GkLoop*> now(context);
    face->GetLoops(now);
    // The measurements go by loop index, so they are dropped when the number of loops differs, and
    // below when a loop changes its place.
    if (now.GetSize() != loops.GetSize())
        measured.ReSet();
    if (now.GetSize() && now[0] != outer[0]) {
        measured.ReSet();
        QXTRIM_CHECK(MoveLoopToFirstPosition(outer[0]));
        changed = 1;
    }
    return 1000;
}

// Unites the boxes of the UV trim curves, leaving out z. Edgeuses without a trim curve are
// skipped; if none has one, box stays as Init left it and the status is still 1000.
long QxKalyxTrimmingTools::GetLoopuseUVExtent(GkLoopuse const* loopuse, GkExtent2d& box)
{
    box.Init();
    if (!loopuse)
        QXTRIM_FAIL(1006);
    GkTA<GkEdgeuse*> uses(*loopuse->GetContext());
    loopuse->GetEdgeuses(uses);
    bool empty = true;
    for (unsigned long i = 0; i < uses.GetSize(); ++i) {
        GkBSplineCurve const* trim = uses[i]->GetUVTrimCurve();
        if (!trim)
            continue;
        GkExtent3d b;
        QXTRIM_CHECK(trim->CalculateBoundingBox(trim->GetNaturalInterval(), &b, nullptr));
        GkExtent2d const flat(GkVector2d(b.GetMin().x, b.GetMin().y), GkVector2d(b.GetMax().x, b.GetMax().y));
        if (empty)
            box = flat;
        else
            box.Union(flat, box);
        empty = false;
    }
    return 1000;
}

// Compares the boxes, not the loops themselves: 1 means b lies in a, 2 that a lies in b, 0
// neither. Where both tests would hold, the first wins.
long QxKalyxTrimmingTools::LoopuseContainment(GkLoopuse const* a, GkLoopuse const* b, unsigned int& result)
{
    result = 0;
    GkExtent2d A, B;
    QXTRIM_CHECK(GetLoopuseUVExtent(a, A));
    QXTRIM_CHECK(GetLoopuseUVExtent(b, B));
    if (B.IsContainedBy(A))
        result = 1;
    else if (A.IsContainedBy(B))
        result = 2;
    return 1000;
}

long QxKalyxTrimmingTools::CheckOuterLoopContainsOthers(GkFace const* face, int& changed)
{
    changed = 0;
    if (!face)
        QXTRIM_FAIL(1006);
    GkTA<GkLoopuse*> uses(*face->GetContext());
    face->GetUpwardLoopuses(uses);
    if (uses.GetSize() < 2)
        return 1000;
    unsigned int r = 0;
    QXTRIM_CHECK(LoopuseContainment(uses[0], uses[1], r));
    if (r == 1)
        return 1000;
    for (unsigned long i = 1; i < uses.GetSize(); ++i) {
        QXTRIM_CHECK(LoopuseContainment(uses[0], uses[i], r));
        if (r != 2)
            continue;
        // The first loop found whose box holds that of loop 0 takes over its role. Only marks and
        // order change, no loop is flipped, and the search stops because uses no longer follows
        // the order on the face.
        SetLoopOrientationFlag(uses[i]->GetLoop(), 1);
        SetLoopOrientationFlag(uses[0]->GetLoop(), 2);
        QXTRIM_CHECK(MoveLoopToFirstPosition(uses[i]->GetLoop()));
        changed = 1;
        return 1000;
    }
    return 1000;
}

long QxKalyxTrimmingTools::FixTrimLoopTinyParameterSpaceGaps(GkLoop* loop, double tolerance, int& changed)
{
    changed = 0;
    if (!loop || !loop->GetLoopuse())
        QXTRIM_FAIL(1006);
    GkTA<GkEdgeuse*> uses(*loop->GetContext());
    loop->GetLoopuse()->GetEdgeuses(uses);
    unsigned long const n = uses.GetSize();
    for (unsigned long i = 0; i < n; ++i) {
        // Adding n before taking off 1 keeps the unsigned index from wrapping: i = 0 with n = 4
        // gives 3, the joint between the last edge and the first.
        GkEdgeuse* p = uses[(i + n - 1) % n];
        GkEdgeuse* e = uses[i];
        GkVector2d ps, pe, es, ee;
        QXTRIM_CHECK(GetEdgeUVExtremes(p, ps, pe));
        QXTRIM_CHECK(GetEdgeUVExtremes(e, es, ee));
        double const gap = (pe - es).Length();
        // Exact joints and gaps of two tolerances or more are left alone. Each end moves half the
        // gap, so less than the tolerance: a gap of 0.002 at tolerance 0.0015 moves each end by
        // 0.001.
        if (!(gap > 0.0 && gap < 2.0 * tolerance))
            continue;
        GkVector3d const middle((pe.x + es.x) / 2.0, (pe.y + es.y) / 2.0, 0.0);
        // An edge that runs against its curve ends where the curve starts, so the flag depends on
        // the orientation: 0 picks the curve's end and 1 its start. For e the start of the edge is
        // wanted, hence the opposite values.
        QXTRIM_CHECK(p->GetUVTrimCurve()->EditEndPoint(middle, p->GetOrientation() == 1 ? 0 : 1, nullptr));
        QXTRIM_CHECK(e->GetUVTrimCurve()->EditEndPoint(middle, e->GetOrientation() == 1 ? 1 : 0, nullptr));
        changed = 1;
    }
    return 1000;
}

long QxKalyxTrimmingTools::FixTrimLoopTinyParameterSpaceGaps(GkFace* face, double tolerance, int& changed)
{
    changed = 0;
    if (!face)
        QXTRIM_FAIL(1006);
    GkTA<GkLoop*> loops(*face->GetContext());
    face->GetLoops(loops);
    for (unsigned long i = 0; i < loops.GetSize(); ++i) {
        GkLoopuse* use = loops[i]->GetLoopuse();
        // Vertex loops have no edges to join, and a loop without a loopuse would make the call
        // below end with 1006.
        if (!use || use->IsVertexLoopuse())
            continue;
        int one = 0;
        QXTRIM_CHECK(FixTrimLoopTinyParameterSpaceGaps(loops[i], tolerance, one));
        changed = changed || one;
    }
    return 1000;
}

long QxKalyxTrimmingTools::CheckLoopForMiniHourglass(GkLoop const* loop)
{
    if (!loop || !loop->GetLoopuse())
        QXTRIM_FAIL(1006);
    GkTA<GkEdge*> edges(*loop->GetContext());
    loop->GetLoopuse()->GetEdges(edges);
    // One closed edge can be a whole loop, such as a circle, so only in loops of two or more edges
    // is a closed edge shorter than 0.001 rejected.
    if (edges.GetSize() < 2)
        return 1000;
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        GkEdge* edge = edges[i];
        if (edge->GetStartVertex() != edge->GetOtherVertex(edge->GetStartVertex()))
            continue;
        if (edge->GetCurve()->ApproximateLength(edge->GetInterval(), 11) < 0.001)
            QXTRIM_FAIL(1001);
    }
    return 1000;
}
