// Kernel faces from a surface and loops of parameter-space curves, and the
// face-level questions the assembler's checks ask.

#include "QxKalyxTrimInternal.h"

#include "GkBSplineCurve.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkLoop.h"
#include "GkLoopuse.h"
#include "GkRegion.h"
#include "GkShell.h"
#include "GkSurface.h"
#include "GkVertex.h"
#include "GkVertexuse.h"

namespace {

GkVertex* my_StartVertex(GkEdgeuse* use)
{
    GkVertexuse* vu = use ? use->GetVertexuse() : nullptr;
    return vu ? vu->GetVertex() : nullptr;
}

// The UV ends of a curve as a loop uses it.
long my_UsedEnds(GkBSplineCurve const* curve, GkOrTy orientation, GkVector2d& start, GkVector2d& end)
{
    GkExtent1d const interval = curve->GetNaturalInterval();
    GkVector3d a, b;
    long status = curve->EvaluatePoint(interval.GetMin(), a);
    if (status == 1000)
        status = curve->EvaluatePoint(interval.GetMax(), b);
    if (status != 1000)
        return status;
    start = GkVector2d(a.x, a.y);
    end = GkVector2d(b.x, b.y);
    if (orientation == 2) {
        GkVector2d const t = start;
        start = end;
        end = t;
    }
    return 1000;
}

// One face of a region from a surface and loops of UV curves: every UV
// curve is lifted to its model-space edge curve, the loops' corners become
// vertices, the edges join them as wires, the kernel makes the face from the
// wire edgeuses, and each UV curve becomes its edgeuse's trim curve. This is
// the kernel's face making from curves until the B-rep offers it; on
// success the surface and the UV curves belong to the B-rep, on failure the
// surface and the UV curves not yet attached stay the caller's (surfaceTaken
// tells whether the face took the surface).
long my_MakeFaceWithUVCurves(GkBrep* brep, GkRegion* region, GkTA<unsigned long> const& loopSizes,
                             GkTA<GkBSplineCurve*> const& uvCurves, GkTA<GkOrTy> const& orientations,
                             GkSurface* surface, GkExtent2d const& domain, GkOrTy faceOrientation, double tolerance,
                             GkTA<GkBSplineCurve*>& attached, bool& surfaceTaken, GkFace*& face)
{
    surfaceTaken = false;
    face = nullptr;
    GkContext const& context = *brep->GetContext();
    unsigned long const n = uvCurves.GetSize();
    unsigned long total = 0;
    for (unsigned long k = 0; k < loopSizes.GetSize(); ++k) {
        if (loopSizes[k] == 0 || loopSizes[k] > n - total)
            QXTRIM_FAIL(1007);
        total += loopSizes[k];
    }
    if (total != n || orientations.GetSize() != n || n == 0)
        QXTRIM_FAIL(1007);

    // Lift every curve before anything enters the B-rep, so a failure leaves it alone.
    GkTA<GkBSplineCurve*> lifted(context);
    GkTA<double> deviations(context);
    long status = 1000;
    for (unsigned long i = 0; i < n && status == 1000; ++i) {
        GkBSplineCurve* curve = nullptr;
        double deviation = 0.0;
        status = uvCurves[i] ? 1000 : 1006;
        if (status == 1000)
            status = surface->LiftCurve(context, domain, *uvCurves[i], uvCurves[i]->GetNaturalInterval(), tolerance,
                                        deviation, curve, 0);
        if (status == 1000 && !curve)
            status = 1002;
        if (status != 1000) {
            delete curve;
            break;
        }
        lifted.Add(curve);
        deviations.Add(deviation);
    }
    if (status != 1000) {
        for (unsigned long i = 0; i < lifted.GetSize(); ++i)
            delete lifted[i];
        QXTRIM_FAIL(status);
    }

    // Corners: the used start of each curve.
    GkTA<GkVertex*> corners(context);
    for (unsigned long i = 0; i < n && status == 1000; ++i) {
        GkVector2d start, end;
        GkVector3d p;
        status = my_UsedEnds(uvCurves[i], orientations[i], start, end);
        if (status == 1000)
            status = surface->EvaluatePoint(start, p);
        GkShell* shell = nullptr;
        GkVertex* vertex = nullptr;
        if (status == 1000)
            status = brep->MakeShellVertex(region, p, shell, vertex);
        corners.Add(vertex);
    }
    GkTA<GkEdgeuse*> uses(context);
    unsigned long first = 0;
    unsigned long next = 0; // the first curve not yet owned by the B-rep
    for (unsigned long k = 0; k < loopSizes.GetSize() && status == 1000; ++k) {
        unsigned long const size = loopSizes[k];
        for (unsigned long j = 0; j < size && status == 1000; ++j) {
            unsigned long const i = first + j;
            GkVertex* from = corners[i];
            GkVertex* to = corners[first + (j + 1) % size];
            bool const along = orientations[i] != 2;
            GkEdge* edge = nullptr;
            status = brep->MakeWireEdge(region, along ? from : to, along ? to : from, lifted[i],
                                        lifted[i]->GetNaturalInterval(), 1, edge);
            if (status != 1000)
                break;
            next = i + 1;
            GkTA<GkEdgeuse*> pair(context);
            status = edge->GetEdgeuses(pair);
            GkEdgeuse* chosen = nullptr;
            for (unsigned long m = 0; m < pair.GetSize() && status == 1000; ++m)
                if (my_StartVertex(pair[m]) == from && (from != to || pair[m]->GetOrientation() == orientations[i]))
                    chosen = pair[m];
            if (status == 1000 && !chosen)
                status = 1001;
            uses.Add(chosen);
        }
        first += loopSizes[k];
    }
    for (unsigned long i = next; i < n; ++i)
        delete lifted[i];
    if (status != 1000)
        QXTRIM_FAIL(status);

    GkTA<GkVertex*> none(context);
    GkRegion* newRegion = nullptr;
    GkShell* newShell = nullptr;
    status = brep->MakeFace(region, loopSizes, uses, none, surface, domain, faceOrientation, newRegion, newShell, face);
    surfaceTaken = surface->GetOwner() != nullptr;
    if (status != 1000)
        QXTRIM_FAIL(status);
    face->SetUVDomain(domain);
    for (unsigned long i = 0; i < n; ++i) {
        double const deviation = deviations[i] > tolerance ? deviations[i] : tolerance;
        uses[i]->SetUVTrimCurve(uvCurves[i], deviation / 2.0);
        attached.Add(uvCurves[i]);
    }
    return 1000;
}

bool my_Holds(GkTA<GkBSplineCurve*> const& curves, GkBSplineCurve* curve)
{
    unsigned long where = 0;
    return curves.FindElement(curve, where) != 0;
}

} // namespace

// ---- trimming with parameter-space curves -----------------------------------------------

long QxKalyxTrimmingTools::TrimSurfaceWithParameterSpaceCurves(
    GkContext const& context, double tolerance, GkTA<unsigned long> const& loopSizes,
    GkTA<GkBSplineCurve*> const& curves, GkTA<GkOrTy> const& orientations, GkTA<GkVector3d> const& points,
    GkSurface* surface, GkExtent2d const& domain, GkOrTy faceOrientation, int ordered, int oriented,
    double singularWidth, GkBrep*& brep)
{
    brep = nullptr;
    GkBrep* made = new (context) GkBrep;
    if (!made) {
        delete surface;
        for (unsigned long i = 0; i < curves.GetSize(); ++i)
            delete curves[i];
        QXTRIM_FAIL(1002);
    }
    made->SetTolerance(tolerance);
    long status = TrimSurfaceWithParameterSpaceCurves(context, made->GetInfiniteRegion(), tolerance, loopSizes,
                                                      curves, orientations, points, surface, domain,
                                                      faceOrientation, ordered, oriented, singularWidth);
    if (status != 1000) {
        delete made;
        QXTRIM_FAIL(status);
    }
    brep = made;
    return 1000;
}

long QxKalyxTrimmingTools::TrimSurfaceWithParameterSpaceCurves(
    GkContext const& context, GkRegion* region, double tolerance, GkTA<unsigned long> const& loopSizes,
    GkTA<GkBSplineCurve*> const& curves, GkTA<GkOrTy> const& orientations, GkTA<GkVector3d> const& points,
    GkSurface* surface, GkExtent2d const& domain, GkOrTy faceOrientation, int ordered, int oriented,
    double singularWidth)
{
    (void)points;
    GkTA<GkBSplineCurve*> attached(context);
    // Until the face is made, everything given is ours to delete on failure.
    struct Given {
        GkSurface* surface;
        GkTA<GkBSplineCurve*> const& curves;
        GkTA<GkBSplineCurve*> const* keep;
        ~Given()
        {
            delete surface;
            for (unsigned long i = 0; i < curves.GetSize(); ++i)
                if (!keep || !my_Holds(*keep, curves[i]))
                    delete curves[i];
        }
    } given{surface, curves, nullptr};

    GkBrep* brep = region ? region->GetBrep() : nullptr;
    if (!brep)
        QXTRIM_FAIL(1006);
    if (!surface)
        QXTRIM_FAIL(1006);
    if (!ordered && !oriented)
        qx_assert2(false, "QxKalyxTrim", __LINE__, 1005);

    GkTA<unsigned long> sizes(context);
    GkTA<GkBSplineCurve*> kept(context);
    GkTA<GkOrTy> keptOrientations(context);
    GkTA<GkBSplineCurve*>& all = const_cast<GkTA<GkBSplineCurve*>&>(curves);
    QXTRIM_CHECK(CopyNonDegenerate(loopSizes, all, orientations, surface, tolerance, sizes, kept, keptOrientations));
    if (!oriented)
        QXTRIM_CHECK(OrientUVLoops(sizes, kept, keptOrientations));
    int oneFace = 0;
    QXTRIM_CHECK(SurfaceContinuityCheck(surface, oneFace));

    // The kernel takes the surface and the kept curves from here. A surface
    // with C0 knot lines is made one face until the kernel splits faces
    // there; its trim curves are dropped again and the tiny gaps closed.
    bool surfaceTaken = false;
    GkFace* face = nullptr;
    long status = my_MakeFaceWithUVCurves(brep, region, sizes, kept, keptOrientations, surface, domain,
                                          faceOrientation, tolerance, attached, surfaceTaken, face);
    if (surfaceTaken)
        given.surface = nullptr;
    given.keep = &attached;
    if (status != 1000)
        QXTRIM_FAIL(status);
    if (!oneFace) {
        int changed = 0;
        QXTRIM_CHECK(RedropUVTrimCurves(face));
        QXTRIM_CHECK(FixTrimLoopTinyParameterSpaceGaps(face, 1e-6, changed));
    }
    // The generated edge curves are cleaned here once their repair is built.
    if (oriented) {
        int changed = 0;
        QXTRIM_CHECK(FixTrimLoopOrder(face, changed));
    } else {
        unsigned long count = 0;
        QXTRIM_CHECK(FixTrimLoopOrientation(face, count));
    }
    GkTA<GkFace*> faces(context);
    faces.Add(face);
    QXTRIM_CHECK(CheckFaces(faces, tolerance, singularWidth));
    // The curves dropped as degenerate go with the given ones that are left.
    return 1000;
}
