// Between exact and polygonal B-reps: planar faces made from polygon faces,
// a B-rep of them sewn together, and the meshing of a B-rep into a sewn
// polygon B-rep (which waits for the tessellator).

#include "GkBSplineCurve.h"
#include "GkBrep.h"
#include "GkBrepOps.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkAxis2Placement.h"
#include "GkExtent2d.h"
#include "GkFace.h"
#include "GkObjDelete.h"
#include "GkPlane.h"
#include "GkPoly.h"
#include "GkPolygonOutputCallback.h"
#include "GkUberTess.h"
#include "GkSurface.h"
#include "GkTArray.h"
#include "GkVector3d.h"
#include "gkgu_tsect.h"

namespace {

// Deletes the curves and the surface no face took, on every way out.
struct GkUnownedGeometry {
    GkTA<GkCurve*>& curves;
    GkSurface* surface = nullptr;
    ~GkUnownedGeometry()
    {
        for (unsigned long i = 0; i < curves.GetSize(); ++i)
            if (curves[i] && !curves[i]->GetOwner())
                delete curves[i];
        if (surface && !surface->GetOwner())
            delete surface;
    }
};

// One planar face bounded by loose curves in the infinite region: the plane
// carrying them, the curves chained into loops, and the face made of those.
long my_planar_face_from_curves(GkBrep* brep, GkTA<GkCurve*> const& curves, GkFace*& face)
{
    face = nullptr;
    GkContext const& context = *brep->GetContext();
    GkSurface* plane = nullptr;
    GkTA<unsigned long> sizes(context);
    GkTA<GkCurve*> ordered(context);
    GkTA<GkOrTy> orientations(context);
    long status =
        GkSurface::CreatePlaneWith3DCurves(context, curves, brep->GetTolerance(), plane, sizes, ordered, orientations);
    if (status == 1000 && !plane)
        status = 1006;
    if (status != 1000) {
        delete plane;
        return status;
    }
    GkObjDelete planeGuard(plane);
    GkTA<GkVector3d> none(context);
    GkRegion* region = nullptr;
    GkShell* shell = nullptr;
    status = brep->MakeFaceWithCurves(brep->GetInfiniteRegion(), sizes, &ordered, nullptr, orientations, none, plane,
                                      plane->GetNaturalUVDomain(), 1, region, shell, face);
    if (status == 1000)
        planeGuard.Clear();
    return status;
}

// Whether the sewing of a tessellation's polygon B-rep has anything to do:
// a side left open (a lamina edge), or one shorter than the tolerance in a
// loop of more than one side, which its short-edge pass collapses. The
// tessellator joins its faces where they share edge points, so on a sound
// B-rep neither is left and the sewing's walks over the whole model would
// change nothing.
bool my_needs_sewing(const GkPolyBrep& polygons, double tolerance)
{
    GkTA<GkPolyEdge*> edges(0, nullptr, 0);
    edges.SetContext(polygons.GetContext());
    polygons.GetPolyEdges(edges);
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        GkPolyEdge* e = edges[i];
        if (e->IsLamina())
            return true;
        if ((e->GetEndPoint() - e->GetStartPoint()).Length() < tolerance) {
            GkPolyLoop* loop = e->GetPolyLoop();
            if (loop && loop->GetSize() > 1)
                return true;
        }
    }
    return false;
}

} // namespace

long GkBrep::MakeFaceFromPolyFace(GkPolyFace const* polyFace, GkFace*& face)
{
    face = nullptr;
    if (!polyFace)
        GKBREP_OP_FAIL(1006);
    GkContext const& context = *GetContext();
    GkTA<GkCurve*> curves(context);
    GkUnownedGeometry unowned{curves};
    GkTA<GkPolyLoop*> loops(context);
    GkTA<GkPolyEdge*> edges(context);
    polyFace->GetPolyLoops(loops);
    double const gap = m_dTolerance / 1000.0;
    for (unsigned long l = 0; l < loops.GetSize(); ++l) {
        loops[l]->GetPolyEdges(edges);
        for (unsigned long e = 0; e < edges.GetSize(); ++e) {
            GkPolyEdge* edge = edges[e];
            if (e > 0 && edge->GetStartPoint().DistanceBetween(edges[e - 1]->GetEndPoint()) > gap)
                GKBREP_OP_FAIL(1001); // the loop is not closed
            // An edge used twice by this face (a slit) bounds nothing.
            GkPolyEdge* radial = edge->GetRadial();
            if (radial && radial->GetPolyFace() == polyFace)
                continue;
            GkBSplineCurve* line = nullptr;
            long const status =
                GkBSplineCurve::CreateLineSegment(context, 3, edge->GetStartPoint(), edge->GetEndPoint(), line, 0);
            if (status == 1000 && !line)
                GKBREP_OP_FAIL(1006);
            if (status != 1000)
                GKBREP_OP_FAIL(status);
            curves.Add(line);
        }
    }
    long const status = my_planar_face_from_curves(this, curves, face);
    if (status != 1000)
        GKBREP_OP_FAIL(status);
    return 1000;
}

long GkBrep::MakeFaceFromPolyFaceFast(GkPolyFace const* polyFace, GkFace*)
{
    if (!polyFace)
        GKBREP_OP_FAIL(1006);
    GkContext const& context = *GetContext();
    GkTA<unsigned long> sizes(context);
    GkTA<GkCurve*> curves(context);
    GkTA<GkOrTy> orientations(context);
    GkTA<GkVector3d> starts(context);
    GkUnownedGeometry unowned{curves};
    GkTA<GkPolyLoop*> loops(context);
    GkTA<GkPolyEdge*> edges(context);
    polyFace->GetPolyLoops(loops);
    for (unsigned long l = 0; l < loops.GetSize(); ++l) {
        loops[l]->GetPolyEdges(edges);
        sizes.Add(edges.GetSize());
        for (unsigned long e = 0; e < edges.GetSize(); ++e) {
            GkBSplineCurve* line = nullptr;
            long const status = GkBSplineCurve::CreateLineSegment(context, 3, edges[e]->GetStartPoint(),
                                                                  edges[e]->GetEndPoint(), line, 0);
            if (status == 1000 && !line)
                GKBREP_OP_FAIL(1006);
            if (status != 1000)
                GKBREP_OP_FAIL(status);
            curves.Add(line);
            orientations.Add(1);
            starts.Add(edges[e]->GetStartPoint());
        }
    }
    SetTolerance(1e-5);
    GkAxis2Placement placement;
    GkExtent2d extent;
    double deviation = 0.0;
    long status = gkgu_PlaneFromPoints(starts.GetDataArray(), starts.GetSize(), polyFace->GetNormal(0, 0), placement,
                                       extent, deviation);
    if (status != 1000)
        GKBREP_OP_FAIL(status);
    GkVector3d const x = placement.GetXAxis();
    GkVector3d const y = placement.GetYAxis();
    GkVector3d unitX = x;
    GkVector3d unitY = y;
    if (unitX.Unitize() != 1000 || unitY.Unitize() != 1000)
        GKBREP_OP_FAIL(1007);
    GkPlane* plane = new (context) GkPlane(placement.GetOrigin(), unitX, unitY, GkVector2d(x.Length(), y.Length()),
                                           extent);
    if (!plane)
        GKBREP_OP_FAIL(1006);
    unowned.surface = plane;
    status = plane->MakeNurb();
    if (status != 1000)
        GKBREP_OP_FAIL(status);
    // The loops' corners are the edges' vertices already: given again as
    // points they would come back as isolated vertices on the corners.
    GkTA<GkVector3d> none(context);
    GkRegion* region = nullptr;
    GkShell* shell = nullptr;
    GkFace* face = nullptr;
    status = MakeFaceWithCurves(m_pInfiniteRegion, sizes, &curves, nullptr, orientations, none, plane,
                                plane->GetNaturalUVDomain(), 1, region, shell, face);
    if (status != 1000)
        GKBREP_OP_FAIL(status);
    if (deviation > face->GetTolerance())
        face->SetTolerance(deviation);
    return 1000;
}

long GkBrep::CreateFromPolyBrep(GkContext const& context, GkPolyBrep const& polyBrep, GkBrep*& brep)
{
    brep = nullptr;
    GkBrep* made = new (context) GkBrep;
    if (!made)
        GKBREP_OP_FAIL(1006);
    GkObjDelete madeGuard(made);
    double const tolerance = polyBrep.GetTolerance();
    made->SetTolerance(tolerance);
    made->SetEditInProgress(1);
    GkTA<GkPolyFace*> faces(context);
    polyBrep.GetPolyFaces(faces);
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        GkBrep* single = new (context) GkBrep;
        if (!single)
            GKBREP_OP_FAIL(1006);
        GkObjDelete singleGuard(single);
        single->SetTolerance(tolerance);
        single->SetEditInProgress(1);
        GkFace* face = nullptr;
        // A polygon face that cannot be made is left out.
        if (single->MakeFaceFromPolyFace(faces[i], face) != 1000)
            continue;
        long const status = made->MergeBrep(*single, 0, 0, 1);
        if (status != 1000)
            GKBREP_OP_FAIL(status);
    }
    unsigned long glued = 0;
    unsigned long lamina = 0;
    double vertexGap = 0.0;
    double edgeGap = 0.0;
    long const status = made->SewFaces(made->GetTolerance(), glued, lamina, vertexGap, edgeGap);
    if (status != 1000)
        GKBREP_OP_FAIL(status);
    madeGuard.Clear();
    brep = made;
    return 1000;
}

long Brep_to_PolyBrep_Conversion(GkContext const& context, GkBrep const* brep, double chordHeight, double angle,
                                 double maxEdgeLength, double maxAspectRatio, int advancingFront, int smoothing,
                                 int& failedFaces, GkPolyBrep*& polyBrep, unsigned long& sewCount)
{
    failedFaces = 0;
    polyBrep = nullptr;
    sewCount = 0;
    if (!brep)
        GKBREP_OP_FAIL(1006);
    GkCurveTessDriver curveDriver(0, chordHeight, angle, maxEdgeLength, 1e-4, advancingFront);
    GkSurfaceTessDriver surfaceDriver(chordHeight, angle, maxEdgeLength, 0.0, 1e-3, maxAspectRatio);
    GkUberTess tess(context, curveDriver, surfaceDriver);
    tess.SetAdvancingFront(advancingFront);
    GkPolygonOutputCallback callback;
    callback.SetOutputType(GK_POLYOUT_POLYBREP);
    if (smoothing) {
        GkSmoothingData settings;
        settings.m_lIterations = 8;
        settings.m_dFactor = 0.25;
        settings.m_dRatioLimit = 3.0;
        settings.m_lMethod = 1;
        tess.SetSmoothingData(settings);
    }
    GkTA<GkFace*> inputFaces(context);
    brep->GetFaces(inputFaces);
    int failed = 0;
    if (advancingFront) {
        // The phases write to the B-rep they prepare: they get a copy, which
        // the tessellator owns from phase 1 on.
        GkBrep* copy = new (context) GkBrep(*brep);
        if (!copy)
            GKBREP_OP_FAIL(1006);
        long status = tess.Phase1SetupBrep(copy, failed, nullptr);
        if (status != 1000)
            GKBREP_OP_FAIL(status);
        if (failed)
            failedFaces = 1;
        GkTA<GkFace*> faces(context);
        copy->GetFaces(faces);
        for (unsigned long i = 0; i < faces.GetSize(); ++i) {
            faces[i]->SetUserIndex1(i);
            if (tess.Phase2CreateFacePolygons(faces[i]) != 1000 || tess.OutputFacePolygons(faces[i], callback) != 1000)
                failedFaces = 1;
            tess.Phase3DeleteFacePolygons(faces[i]);
        }
        tess.ResetAuxData();
    } else {
        // The trim curves an edgeuse lacks are made and kept by the
        // tessellator itself: the caller's B-rep is only read.
        long status = tess.UberTessellation(brep, failed, nullptr, callback);
        if (status != 1000)
            GKBREP_OP_FAIL(status);
        if (failed)
            failedFaces = 1;
    }
    long status = callback.CompletedPolygonOutput();
    if (status != 1000)
        GKBREP_OP_FAIL(status);
    // The tessellator counts the open and short sides of a mesh it made
    // itself; only a mesh it cannot vouch for is walked for them.
    int open = 0;
    const int counted = tess.GetOutputOpenings(open);
    GkPolyBrep* made = tess.Get3DPolyBrep();
    // No mesh is success only for a B-rep with nothing to mesh: when every
    // face failed, a host handed 1000 would take the missing mesh for a
    // valid, empty one.
    if (!made) {
        if (failedFaces && inputFaces.GetSize() > 0)
            GKBREP_OP_FAIL(1001);
        return 1000;
    }
    if (advancingFront) {
        // Source faces of the copy go back to the input's faces by index.
        GkTA<GkPolyFace*> polygons(context);
        made->GetPolyFaces(polygons);
        for (unsigned long i = 0; i < polygons.GetSize(); ++i) {
            GkFace* source = polygons[i]->GetOriginalFace();
            unsigned long const index = source ? source->GetUserIndex1() : inputFaces.GetSize();
            polygons[i]->SetOriginalFace(index < inputFaces.GetSize() ? inputFaces[index] : nullptr);
        }
    }
    unsigned long glued = 0;
    status = (counted ? open : my_needs_sewing(*made, made->GetTolerance()))
                 ? made->Sew(made->GetTolerance(), 1, 0, 0, glued, sewCount, 0, 0, nullptr)
                 : 1000;
    if (status != 1000) {
        sewCount = 0;
        GKBREP_OP_FAIL(status);
    }
    tess.Set3DPolyBrep(nullptr);
    polyBrep = made;
    return 1000;
}
