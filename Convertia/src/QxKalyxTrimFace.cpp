// Kernel faces from a surface and loops of parameter-space curves, and the
// face-level questions the assembler's checks ask.

#include "QxKalyxTrimInternal.h"

#include "GkAxis2Placement.h"
#include "GkBSplineCurve.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkLoop.h"
#include "GkLoopuse.h"
#include "GkPlane.h"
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

long my_CheckSizes(GkTA<unsigned long> const& loopSizes, unsigned long n, unsigned long orientations)
{
    unsigned long total = 0;
    for (unsigned long k = 0; k < loopSizes.GetSize(); ++k) {
        if (loopSizes[k] == 0 || loopSizes[k] > n - total)
            return 1007;
        total += loopSizes[k];
    }
    return total == n && orientations == n && n != 0 ? 1000 : 1007;
}

// One face of a region from a surface and loops of model-space edge curves
// (each with its use orientation and the point where its use starts): the
// corners become vertices, the curves join them as wire edges and the kernel
// makes the face from the wire edgeuses. This is the kernel's face making
// from curves until the B-rep offers it. The first `taken` curves belong to
// the B-rep whatever the answer; surfaceTaken tells whether the face took
// the surface.
long my_MakeFaceFromEdgeCurves(GkBrep* brep, GkRegion* region, GkTA<unsigned long> const& loopSizes,
                               GkTA<GkCurve*> const& curves, GkTA<GkOrTy> const& orientations,
                               GkTA<GkVector3d> const& corners, GkSurface* surface, GkExtent2d const& domain,
                               GkOrTy faceOrientation, GkTA<GkEdgeuse*>& uses, unsigned long& taken,
                               bool& surfaceTaken, GkFace*& face)
{
    taken = 0;
    surfaceTaken = false;
    face = nullptr;
    GkContext const& context = *brep->GetContext();
    unsigned long const n = curves.GetSize();
    long status = 1000;
    GkTA<GkVertex*> vertices(context);
    for (unsigned long i = 0; i < n && status == 1000; ++i) {
        GkShell* shell = nullptr;
        GkVertex* vertex = nullptr;
        status = brep->MakeShellVertex(region, corners[i], shell, vertex);
        vertices.Add(vertex);
    }
    unsigned long first = 0;
    for (unsigned long k = 0; k < loopSizes.GetSize() && status == 1000; ++k) {
        unsigned long const size = loopSizes[k];
        for (unsigned long j = 0; j < size && status == 1000; ++j) {
            unsigned long const i = first + j;
            GkVertex* from = vertices[i];
            GkVertex* to = vertices[first + (j + 1) % size];
            bool const along = orientations[i] != 2;
            GkEdge* edge = nullptr;
            status = brep->MakeWireEdge(region, along ? from : to, along ? to : from, curves[i],
                                        curves[i]->GetNaturalInterval(), 1, edge);
            if (status != 1000)
                break;
            taken = i + 1;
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
    return 1000;
}

// The UV form: every UV curve is lifted to its model-space edge curve before
// anything enters the B-rep, and after the face is made each UV curve
// becomes its edgeuse's trim curve (attached lists those the B-rep took).
long my_MakeFaceWithUVCurves(GkBrep* brep, GkRegion* region, GkTA<unsigned long> const& loopSizes,
                             GkTA<GkBSplineCurve*> const& uvCurves, GkTA<GkOrTy> const& orientations,
                             GkSurface* surface, GkExtent2d const& domain, GkOrTy faceOrientation, double tolerance,
                             GkTA<GkBSplineCurve*>& attached, bool& surfaceTaken, GkFace*& face)
{
    surfaceTaken = false;
    face = nullptr;
    GkContext const& context = *brep->GetContext();
    unsigned long const n = uvCurves.GetSize();
    QXTRIM_CHECK(my_CheckSizes(loopSizes, n, orientations.GetSize()));
    GkTA<GkCurve*> lifted(context);
    GkTA<double> deviations(context);
    GkTA<GkVector3d> corners(context);
    long status = 1000;
    for (unsigned long i = 0; i < n && status == 1000; ++i) {
        GkBSplineCurve* curve = nullptr;
        double deviation = 0.0;
        GkVector2d start, end;
        GkVector3d corner;
        status = uvCurves[i] ? 1000 : 1006;
        if (status == 1000)
            status = my_UsedEnds(uvCurves[i], orientations[i], start, end);
        if (status == 1000)
            status = surface->EvaluatePoint(start, corner);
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
        corners.Add(corner);
    }
    GkTA<GkEdgeuse*> uses(context);
    unsigned long taken = 0;
    if (status == 1000)
        status = my_MakeFaceFromEdgeCurves(brep, region, loopSizes, lifted, orientations, corners, surface, domain,
                                           faceOrientation, uses, taken, surfaceTaken, face);
    for (unsigned long i = taken; i < lifted.GetSize(); ++i)
        delete lifted[i];
    if (status != 1000)
        QXTRIM_FAIL(status);
    for (unsigned long i = 0; i < n; ++i) {
        double const deviation = deviations[i] > tolerance ? deviations[i] : tolerance;
        uses[i]->SetUVTrimCurve(uvCurves[i], deviation / 2.0);
        attached.Add(uvCurves[i]);
    }
    return 1000;
}

// The new-B-rep form of a trimming: the region form run in the infinite
// region of a new B-rep with the tolerance, which the caller gets on
// success; on failure the B-rep is deleted (with what the trimming gave it).
template <class Curve, class Trim>
long my_InNewBrep(GkContext const& context, double tolerance, GkSurface* surface, GkTA<Curve*> const& curves,
                  GkBrep*& brep, Trim trim)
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
    long const status = trim(made->GetInfiniteRegion());
    if (status != 1000) {
        delete made;
        QXTRIM_FAIL(status);
    }
    brep = made;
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
    return my_InNewBrep(context, tolerance, surface, curves, brep, [&](GkRegion* region) {
        return TrimSurfaceWithParameterSpaceCurves(context, region, tolerance, loopSizes, curves, orientations, points,
                                                   surface, domain, faceOrientation, ordered, oriented,
                                                   singularWidth);
    });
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
    QXTRIM_CHECK(CleanGeneratedEdgeCurves(face));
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

// ---- trimming with model-space curves ---------------------------------------------------

long QxKalyxTrimmingTools::TrimSurfaceWithModelSpaceCurves(
    GkContext const& context, double tolerance, GkTA<unsigned long> const& loopSizes, GkTA<GkCurve*> const& curves,
    GkTA<GkOrTy> const& orientations, GkTA<GkVector3d> const& points, GkSurface* surface, GkExtent2d const& domain,
    GkOrTy faceOrientation, int ordered, int oriented, int splitAtSeams, double singularWidth, GkBrep*& brep)
{
    return my_InNewBrep(context, tolerance, surface, curves, brep, [&](GkRegion* region) {
        return TrimSurfaceWithModelSpaceCurves(context, region, tolerance, loopSizes, curves, orientations, points,
                                               surface, domain, faceOrientation, ordered, oriented, splitAtSeams,
                                               singularWidth);
    });
}

long QxKalyxTrimmingTools::TrimSurfaceWithModelSpaceCurves(
    GkContext const& context, GkRegion* region, double tolerance, GkTA<unsigned long> const& loopSizes,
    GkTA<GkCurve*> const& curves, GkTA<GkOrTy> const& orientations, GkTA<GkVector3d> const& points,
    GkSurface* surface, GkExtent2d const& domain, GkOrTy faceOrientation, int ordered, int oriented,
    int splitAtSeams, double singularWidth)
{
    (void)points;
    // Until the B-rep takes them, the surface and the curves are ours to
    // delete on failure; curves before `taken` already belong to the B-rep.
    struct Given {
        GkSurface* surface;
        GkTA<GkCurve*> const& curves;
        unsigned long taken;
        ~Given()
        {
            delete surface;
            for (unsigned long i = taken; i < curves.GetSize(); ++i)
                delete curves[i];
        }
    } given{surface, curves, 0};

    GkBrep* brep = region ? region->GetBrep() : nullptr;
    if (!brep || !surface)
        QXTRIM_FAIL(1006);
    if (!ordered && !oriented)
        qx_assert2(false, "QxKalyxTrim", __LINE__, 1005);
    if (splitAtSeams && !oriented)
        qx_assert2(false, "QxKalyxTrim", __LINE__, 1005);
    brep->SetTolerance(tolerance);
    int oneFace = 0;
    QXTRIM_CHECK(SurfaceContinuityCheck(surface, oneFace));
    if (!oneFace && !oriented)
        QXTRIM_FAIL(1001);
    QXTRIM_CHECK(my_CheckSizes(loopSizes, curves.GetSize(), orientations.GetSize()));

    // The corners: where each curve's use starts.
    GkTA<GkVector3d> corners(context);
    for (unsigned long i = 0; i < curves.GetSize(); ++i) {
        if (!curves[i])
            QXTRIM_FAIL(1006);
        GkExtent1d const interval = curves[i]->GetNaturalInterval();
        GkVector3d corner;
        QXTRIM_CHECK(curves[i]->EvaluatePoint(orientations[i] == 2 ? interval.GetMax() : interval.GetMin(), corner));
        corners.Add(corner);
    }
    // A surface with C0 knot lines is made one face until the kernel splits
    // faces there; the clean-up builds the UV trim curves in either case.
    GkTA<GkEdgeuse*> uses(context);
    bool surfaceTaken = false;
    GkFace* face = nullptr;
    long status = my_MakeFaceFromEdgeCurves(brep, region, loopSizes, curves, orientations, corners, surface, domain,
                                            faceOrientation, uses, given.taken, surfaceTaken, face);
    if (surfaceTaken)
        given.surface = nullptr;
    if (status != 1000)
        QXTRIM_FAIL(status);

    GkTA<GkFace*> faces(context);
    faces.Add(face);
    status = 1001;
    for (double t = tolerance; t < 500.0 * tolerance; t *= 10.0) {
        QXTRIM_CHECK(CleanUpModelTrim(context, brep, t, ordered, oriented, splitAtSeams, faces));
        status = CheckFaces(faces, tolerance, singularWidth);
        if (status == 1000)
            break;
    }
    if (status != 1000)
        QXTRIM_FAIL(status);
    QXTRIM_CHECK(AdjustBrepTolerance(brep));
    return 1000;
}

long QxKalyxTrimmingTools::CleanUpModelTrim(GkContext const& context, GkBrep* brep, double tolerance, int ordered,
                                            int oriented, int splitAtSeams, GkTA<GkFace*>& faces)
{
    (void)ordered;
    if (splitAtSeams) {
        GkTA<GkFace*> made(context);
        for (unsigned long i = 0; i < faces.GetSize(); ++i) {
            GkTA<GkFace*> pieces(context);
            QXTRIM_CHECK(SplitAtSeams(context, tolerance, faces[i], pieces, 0));
            for (unsigned long k = 0; k < pieces.GetSize(); ++k)
                made.Add(pieces[k]);
        }
        for (unsigned long k = 0; k < made.GetSize(); ++k)
            faces.Add(made[k]);
    }
    QXTRIM_CHECK(SplitAtPoles(context, tolerance, brep));
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        GkFace* face = faces[i];
        if (!AreUVCurvesPresent(face))
            QXTRIM_CHECK(CreateUVTrimCurves(face));
        int changed = 0;
        if (oriented) {
            QXTRIM_CHECK(FixBadDropOnSeam(face, changed));
            QXTRIM_CHECK(FixMisplacedEdgeOnSeam(face, changed));
            QXTRIM_CHECK(FixTrimLoopTinyParameterSpaceGaps(face, 1e-6, changed));
            QXTRIM_CHECK(FixTrimLoopOrder(face, changed));
        } else {
            QXTRIM_CHECK(FixBackwardsOuterLoopOnSeam(face, changed));
            QXTRIM_CHECK(FixTrimLoopTinyParameterSpaceGaps(face, 1e-6, changed));
            QXTRIM_CHECK(CheckOuterLoopContainsOthers(face, changed));
            unsigned long count = 0;
            QXTRIM_CHECK(FixTrimLoopOrientation(face, count));
        }
    }
    return 1000;
}

// ---- faceted planes ------------------------------------------------------------------------

long MakeFacetedLoop(GkContext const& context, GkTA<GkVector3d> const& points, unsigned int first, unsigned int end,
                     GkTA<unsigned long>& loopSizes, GkTA<GkCurve*>& curves, GkTA<GkOrTy>& orientations)
{
    for (unsigned int i = first; i < end; ++i) {
        GkBSplineCurve* segment = nullptr;
        QXTRIM_CHECK(GkBSplineCurve::CreateLineSegment(context, 3, points[i], points[i + 1 < end ? i + 1 : first],
                                                       segment, 0));
        if (!segment)
            QXTRIM_FAIL(1002);
        curves.Add(segment);
        orientations.Add(1);
    }
    loopSizes.Add(end - first);
    return 1000;
}

long CreateFacetedPlane(GkContext const& context, double tolerance, GkTA<GkVector3d> const& points,
                        GkTA<unsigned int> const& loopPointCounts, GkBrep*& brep)
{
    brep = nullptr;
    // Bad counts are refused before anything is made: a loop needs three
    // points, and the loops cannot use more points than there are.
    if (!(tolerance > 0.0))
        QXTRIM_FAIL(1007);
    unsigned long used = 0;
    for (unsigned long k = 0; k < loopPointCounts.GetSize(); ++k) {
        if (loopPointCounts[k] < 3 || loopPointCounts[k] > points.GetSize() - used)
            QXTRIM_FAIL(1007);
        used += loopPointCounts[k];
    }
    if (loopPointCounts.GetSize() == 0)
        QXTRIM_FAIL(1007);
    bool found = false;
    GkVector3d normal;
    QXTRIM_CHECK(FindPlaneNormal(points, found, normal));
    if (!found)
        QXTRIM_FAIL(1001);
    QxStdAutoPtr<GkPlane> temporary(new (context) GkPlane(points[0], normal));
    if (!temporary.get())
        QXTRIM_FAIL(1002);
    GkExtent2d box(GkVector2d(0.0, 0.0));
    for (unsigned long i = 0; i < points.GetSize(); ++i) {
        GkVector2d uv;
        QXTRIM_CHECK(temporary->ProjectPointToUVDomain(points[i], uv));
        box.AddPoint2d(uv);
    }
    GkAxis2Placement placement;
    QXTRIM_CHECK(temporary->GetCanonical(placement));
    GkPlane* plane = new (context) GkPlane(points[0], placement.GetXAxis(), placement.GetYAxis(), GkVector2d(1.0, 1.0),
                                           box);
    if (!plane)
        QXTRIM_FAIL(1002);
    long status = plane->MakeNurb();
    if (status != 1000) {
        delete plane;
        QXTRIM_FAIL(status);
    }
    GkTA<unsigned long> sizes(context);
    GkTA<GkCurve*> curves(context);
    GkTA<GkOrTy> orientations(context);
    unsigned int first = 0;
    for (unsigned long k = 0; k < loopPointCounts.GetSize() && status == 1000; ++k) {
        status = MakeFacetedLoop(context, points, first, first + loopPointCounts[k], sizes, curves, orientations);
        first += loopPointCounts[k];
    }
    if (status != 1000) {
        delete plane;
        for (unsigned long i = 0; i < curves.GetSize(); ++i)
            delete curves[i];
        QXTRIM_FAIL(status);
    }
    GkTA<GkVector3d> none(context);
    QXTRIM_CHECK(QxKalyxTrimmingTools::TrimSurfaceWithModelSpaceCurves(context, tolerance, sizes, curves, orientations,
                                                                      none, plane, plane->GetNaturalUVDomain(), 1, 1,
                                                                      0, 0, tolerance, brep));
    return 1000;
}
