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

#include <cmath>

namespace {

// The kernel's face making: one face on a smooth surface; on a surface with
// C0 knot lines the face is then split where the surface is not smooth, as
// GkBrep::MakeFacesWithCurves does, in its two steps here so that the caller
// learns whether the surface was taken: once a face holds it, it is the
// B-rep's, and the split may replace and delete it, so that it must not be
// looked at again. A face making that fails may have made the face all the
// same (the trim curves of UV loops are made after it): the surface then has
// its owner, and it and the curves are the B-rep's as well.
long my_MakeFaces(GkBrep* brep, GkRegion* region, GkTA<unsigned long> const& loopSizes, GkTA<GkCurve*> const* curves,
                  GkTA<GkBSplineCurve*> const* uvCurves, GkTA<GkOrTy> const& orientations,
                  GkTA<GkVector3d> const& points, GkSurface* surface, GkExtent2d const& domain,
                  GkOrTy faceOrientation, int oneFace, GkTA<GkFace*>& faces, int& taken)
{
    GkRegion* newRegion = nullptr;
    GkShell* shell = nullptr;
    GkFace* face = nullptr;
    taken = 0;
    long status = brep->MakeFaceWithCurves(region, loopSizes, curves, uvCurves, orientations, points, surface,
                                           domain, faceOrientation, newRegion, shell, face);
    if (status != 1000) {
        taken = surface->GetOwner() != nullptr;
        return status;
    }
    taken = 1;
    if (oneFace) {
        faces.Add(face);
        return 1000;
    }
    return brep->SubdivideFaceAtDiscontinuities(face, faces, GK_CONTINUITY_POSITION, nullptr, nullptr);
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
    long status;
    // The same when the kernel's heap gives out: the B-rep goes with what
    // the trimming gave it.
    try {
        status = trim(made->GetInfiniteRegion());
    } catch (...) {
        delete made;
        throw;
    }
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

// A pole or weight that is not a number would be lifted to a curve the
// kernel cannot place, and a face on it could still pass the checks.
long my_FinitePoles(GkContext const& context, GkTA<GkBSplineCurve*> const& curves)
{
    GkTA<GkVector3d> poles(context);
    GkTA<double> weights(context);
    for (unsigned long i = 0; i < curves.GetSize(); ++i) {
        if (!curves[i])
            return 1006;
        long const status = curves[i]->GetControlPolygon(poles, weights);
        if (status != 1000)
            return status;
        for (unsigned long k = 0; k < poles.GetSize(); ++k)
            if (!std::isfinite(poles[k].x) || !std::isfinite(poles[k].y) || !std::isfinite(poles[k].z) ||
                (k < weights.GetSize() && !std::isfinite(weights[k])))
                return 1001;
    }
    return 1000;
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
    GkTA<unsigned long> sizes(context);
    GkTA<GkBSplineCurve*> kept(context);
    GkTA<GkOrTy> keptOrientations(context);
    // Until the face is made, everything given is ours to delete on failure.
    struct Given {
        GkSurface* surface;
        GkTA<GkBSplineCurve*> const& curves;
        GkTA<GkBSplineCurve*> const* keep;
        ~Given()
        {
            if (surface && !surface->GetOwner())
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

    GkTA<GkBSplineCurve*>& all = const_cast<GkTA<GkBSplineCurve*>&>(curves);
    QXTRIM_CHECK(my_FinitePoles(context, all));
    QXTRIM_CHECK(CopyNonDegenerate(loopSizes, all, orientations, surface, tolerance, sizes, kept, keptOrientations));
    if (!oriented)
        QXTRIM_CHECK(OrientUVLoops(sizes, kept, keptOrientations));
    int oneFace = 0;
    QXTRIM_CHECK(SurfaceContinuityCheck(surface, oneFace));

    // The kernel takes the surface and the kept curves from here; if it
    // fails before a face holds the surface, they are still ours. The curves
    // dropped as degenerate go with the given ones that are left.
    GkTA<GkFace*> faces(context);
    int taken = 0;
    long status = 1001;
    try {
        status = my_MakeFaces(brep, region, sizes, nullptr, &kept, keptOrientations, points, surface, domain,
                              faceOrientation, oneFace, faces, taken);
    } catch (...) {
        // The heap gave out in the face making: as on a failed status, once
        // a face holds the surface the kept curves are no longer ours (the
        // edges hold them or the face making deleted them), and deleting
        // them here would leave the edges naming freed curves.
        if (taken || surface->GetOwner()) {
            given.surface = nullptr;
            given.keep = &kept;
        }
        throw;
    }
    if (taken) {
        given.surface = nullptr;
        given.keep = &kept;
    }
    if (status != 1000)
        QXTRIM_FAIL(status);
    if (!oneFace) {
        // The split keeps the pieces of the given trims that still bound its
        // faces and drops the others from their edges; dropping the kept ones
        // again would trade the given loop for one only as close as the
        // tolerance, and move the face's area with it.
        for (unsigned long i = 0; i < faces.GetSize(); ++i) {
            int changed = 0;
            QXTRIM_CHECK(CreateUVTrimCurves(faces[i]));
            QXTRIM_CHECK(FixTrimLoopTinyParameterSpaceGaps(faces[i], 1e-6, changed));
        }
    }
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        QXTRIM_CHECK(CleanGeneratedEdgeCurves(faces[i]));
        if (oriented) {
            int changed = 0;
            QXTRIM_CHECK(FixTrimLoopOrder(faces[i], changed));
        } else {
            unsigned long count = 0;
            QXTRIM_CHECK(FixTrimLoopOrientation(faces[i], count));
        }
    }
    QXTRIM_CHECK(CheckFaces(faces, tolerance, singularWidth));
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
    // Until the B-rep takes them, the surface and the curves are ours to
    // delete on failure. Once the faces are made, the edges own the curves
    // still in use, and the list may hold freed ones: the split of a face at
    // a crease of its surface deletes the given curves it cuts there without
    // nulling their entries. So the list is not looked at again.
    struct Given {
        GkSurface* surface;
        GkTA<GkCurve*> const& curves;
        bool curvesTaken;
        ~Given()
        {
            if (surface && !surface->GetOwner())
                delete surface;
            if (curvesTaken)
                return;
            for (unsigned long i = 0; i < curves.GetSize(); ++i)
                if (curves[i] && !curves[i]->GetOwner())
                    delete curves[i];
        }
    } given{surface, curves, false};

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

    // A C0 surface's faces get their UV trim curves anew in the clean-up.
    GkTA<GkFace*> faces(context);
    int taken = 0;
    long status = my_MakeFaces(brep, region, loopSizes, &curves, nullptr, orientations, points, surface, domain,
                               faceOrientation, oneFace, faces, taken);
    if (taken) {
        given.surface = nullptr;
        given.curvesTaken = true;
    }
    if (status != 1000)
        QXTRIM_FAIL(status);
    if (!oneFace)
        for (unsigned long i = 0; i < faces.GetSize(); ++i)
            ClearUVTrimCurves(faces[i]);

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
