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

namespace {

#define GKTT_FAIL(status)                                                                                          \
    do {                                                                                                           \
        long const gktt_code = (status);                                                                           \
        GK_REPORT(gktt_code);                                                                                      \
        return gktt_code;                                                                                          \
    } while (0)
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

template <class T> void my_reverse(GkTA<T>& array, unsigned long first, unsigned long end)
{
    if (end > array.GetSize())
        end = array.GetSize();
    while (first + 1 < end) {
        --end;
        T const keep = array[first];
        array[first] = array[end];
        array[end] = keep;
        ++first;
    }
}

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
    if (!surface || !loop)
        GKTT_FAIL(1006);
    GkTA<GkEdgeuse*> uses(*loop->GetContext());
    my_loop_edgeuses(loop, uses);
    unsigned long const n = uses.GetSize();
    for (unsigned long i = 0; i < n; ++i) {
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

long GkTrimmingTools::CheckLoopForMiniHourglass(const GkLoop* loop)
{
    if (!loop)
        GKTT_FAIL(1006);
    GkTA<GkEdge*> edges(*loop->GetContext());
    loop->GetEdges(edges);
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

long GkTrimmingTools::OrientUVLoops(const GkTA<unsigned long>& counts, GkTA<GkBSplineCurve*>& curves,
                                    GkTA<GkOrTy>& orientations)
{
    unsigned long s = 0;
    for (unsigned long j = 0; j < counts.GetSize(); ++j) {
        unsigned long const end = s + counts[j];
        GkOrTy orientation = 0;
        GKTT_CHECK(ComputeLoopOrientation(curves, orientations, s, end, orientation));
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
    for (unsigned long i = 0; i < loops.GetSize(); ++i) {
        int changed = 0;
        GKTT_CHECK(FixTrimLoopOrientation(face, loops[i], i == 0, changed));
        count += changed ? 1 : 0;
    }
    return 1000;
}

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
    if (loops.GetSize() == 1) {
        int flipped = 0;
        GKTT_CHECK(FixTrimLoopOrientation(face, loops[0], 1, flipped));
        if (flipped)
            return 1000;
    }
    GKTT_FAIL(1001);
}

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

long GkTrimmingTools::SplitAtSeams(GkContext const&, double, GkFace*, GkTA<GkFace*>&, int)
{
    GK_REPORT(1001);
    return 1001;
}
