// Simple polygon solids and shell pieces built face by face and glued:
// triangle strips, faces swept along a vector, swept prisms and boxes;
// a model trimmed by a plane; and the conditioning of edge lengths.

#include "GkPoly.h"
#include "GkPolyInternal.h"

#include "GkAxis2Placement.h"
#include "GkContext.h"
#include "GkExtent3d.h"
#include "GkPolyDecimate.h"
#include "GkPolyMerge.h"
#include "gkgu_tsect.h"
#include "gkos_error.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Builds polygon faces and closed solids by gluing shared edges, and trims or conditions models
// that already exist. The solids rest on one sweep: CreateLinearSweptSolid and CreateBox make a
// bottom face turned against the sweep, LinearSweepFace adds walls and top, and TrimWithPlane cuts
// with such a box. A status of 1000 is success, and other statuses are reported before they are
// returned. A new solid belongs to my_NewBrep until its last step has succeeded, whereas
// CreateTriStripFaces and LinearSweepFace leave in the model whatever they had made before a
// failure.
#define GK_POLY_REPORT(code) gkos_ErrorMessage((long)(code), "GkPoly", __LINE__, (unsigned short const*)0)
#define GK_POLY_REPORT_TEXT(code, text) \
    gkos_ErrorMessage((long)(code), "GkPoly", __LINE__, reinterpret_cast<unsigned short const*>(text))

namespace {

// A new model is deleted unless handed out.
struct my_NewBrep {
    GkPolyBrep* brep;
    explicit my_NewBrep(const GkContext& context, double tolerance)
        : brep(new (context) GkPolyBrep(tolerance, 50, 50, 30, 30, 30, 30, 30))
    {
    }
    ~my_NewBrep() { delete brep; }
    // Clears the pointer so that the destructor then deletes null, which does nothing. Call it
    // only after the last step that can fail, or an early return leaves the model without an
    // owner.
    GkPolyBrep* Release()
    {
        GkPolyBrep* b = brep;
        brep = nullptr;
        return b;
    }
};

// The edges passed in run over the same two points in opposite directions. A failure is reported
// here, so callers return the status without reporting it again.
long my_glue(GkPolyBrep* brep, GkPolyEdge* a, GkPolyEdge* b)
{
    GkTA<GkPolyEdge*> scratch(0, nullptr, 0);
    scratch.SetContext(brep->GetContext());
    long status = brep->GlueEdges(a, b, (GkOrTy)2, scratch, nullptr);
    if (status != 1000)
        GK_POLY_REPORT(status);
    return status;
}

} // namespace

// Makes n - 2 triangles from n points. Without a shell the first face is made in the model itself,
// and its shell then takes the others, so the strip ends up in one shell.
long GkPolyBrep::CreateTriStripFaces(const GkTA<GkVector3d>& points, GkPolyShell* shell, GkTA<GkPolyFace*>* faces)
{
    const unsigned long n = points.GetSize();
    // Fewer than three points make no strip: the caller is told, not
    // answered with a success.
    if (n < 3) {
        GK_POLY_REPORT_TEXT(1005, "GK_ASSERT");
        return 1005;
    }
    const double tol = GetTolerance();
    GkPolyEdge* previousSecond = nullptr;
    long status = 1000;
    for (unsigned long i = 0; i + 2 < n; ++i) {
        // Odd triangles swap their last two points, or every second one would be turned over.
        // Points 0 to 3 give the triangles 0, 1, 2 and 1, 3, 2, so the shared edge runs from 1 to
        // 2 in the first and from 2 to 1 in the second, ready for gluing.
        const GkVector3d c[3] = {points[i], i % 2 ? points[i + 2] : points[i + 1],
                                 i % 2 ? points[i + 1] : points[i + 2]};
        GkPolyFace* face = gkpoly_NewFace(this, tol, shell ? nullptr : this, nullptr, shell);
        if (!face) {
            GK_POLY_REPORT(1006);
            return 1006;
        }
        if (!face->GetPolyShell()) {
            GK_POLY_REPORT(1006);
            return 1006;
        }
        shell = face->GetPolyShell();
        GkPolyLoop* loop = nullptr;
        if ((status = face->StartEdgeLoop(loop)) != 1000) {
            GK_POLY_REPORT(status);
            return status;
        }
        GkPolyEdge* edges[3] = {nullptr, nullptr, nullptr};
        GkVector3d pendingEnd;
        GkPolyVertex* pendingVertex = nullptr;
        for (int k = 0; k < 3; ++k)
            if ((status = loop->AddEdge(tol, c[k], c[(k + 1) % 3], nullptr, nullptr, this, edges[k], pendingEnd,
                                        pendingVertex)) != 1000) {
                GK_POLY_REPORT(status);
                return status;
            }
        if ((status = loop->FinishEdgeLoop(this, pendingEnd)) != 1000) {
            GK_POLY_REPORT(status);
            return status;
        }
        face->GetNormal(0, 0);
        // The shared edge joins points i and i + 1. It is edges[0] in an even triangle and
        // edges[2] in an odd one, but edges[1] in the triangle before, whichever kind that was.
        if (previousSecond && (status = my_glue(this, i % 2 ? edges[2] : edges[0], previousSecond)) != 1000)
            return status;
        previousSecond = edges[1];
        if (faces)
            faces->Add(face);
    }
    return 1000;
}

// Puts one wall on each edge of the face, glues it to the face and to the wall before, and closes
// the upper rim if cap is set. The edges must come in loop order, each starting where the last one
// ended, since walls are joined by that order alone.
long GkPolyBrep::LinearSweepFace(const GkPolyFace* face, const GkVector3d& sweep, int cap, GkTA<GkPolyFace*>* faces)
{
    if (!face) {
        GK_POLY_REPORT(1006);
        return 1006;
    }
    // The face becomes the bottom, so its normal must point against the sweep. Normal (0, 0, -1)
    // with sweep (0, 0, 2) gives -2 and passes; a sweep within the plane of the face gives 0 and
    // is refused.
    if (sweep.Dot(face->GetNormal(0, 0)) > -1e-12) {
        GK_POLY_REPORT(1001);
        return 1001;
    }
    GkTA<GkPolyEdge*> edges(0, nullptr, 0), tops(0, nullptr, 0), quadEdges(0, nullptr, 0);
    GkTA<GkVector3d> corners(0, nullptr, 0);
    edges.SetContext(GetContext());
    tops.SetContext(GetContext());
    quadEdges.SetContext(GetContext());
    corners.SetContext(GetContext());
    face->GetPolyEdges(edges);
    GkPolyShell* shell = face->GetPolyShell();
    GkPolyEdge* firstSecond = nullptr;
    GkPolyEdge* previousFourth = nullptr;
    long status = 1000;
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        GkPolyEdge* e = edges[i];
        const GkVector3d S = e->GetStartPoint(), E = e->GetEndPoint();
        // Starting at E gives the wall the edges E to S, S to S + sweep, S + sweep to E + sweep
        // and E + sweep to E. Edge 0 then runs against e, and edge 3 against edge 1 of the next
        // wall, whose S is this E. The fixed indices below depend on this order.
        corners.ReSet();
        corners.Add(E);
        corners.Add(S);
        corners.Add(S + sweep);
        corners.Add(E + sweep);
        GkPolyFace* quad = nullptr;
        if ((status = CreatePoly(shell, corners, quad)) != 1000) {
            GK_POLY_REPORT(status);
            return status;
        }
        if (faces)
            faces->Add(quad);
        quad->GetPolyEdges(quadEdges);
        if (quadEdges.GetSize() != 4) {
            GK_POLY_REPORT(1001);
            return 1001;
        }
        if ((status = my_glue(this, quadEdges[0], e)) != 1000)
            return status;
        if (previousFourth) {
            if ((status = my_glue(this, quadEdges[1], previousFourth)) != 1000)
                return status;
        } else {
            // The first wall has no neighbour yet. Its edge is kept until after the loop, where
            // the last wall closes the ring.
            firstSecond = quadEdges[1];
        }
        previousFourth = quadEdges[3];
        tops.Add(quadEdges[2]);
    }
    if (firstSecond && previousFourth && (status = my_glue(this, previousFourth, firstSecond)) != 1000)
        return status;
    if (cap) {
        GkPolyFace* top = nullptr;
        if ((status = FillPlanarHole(shell, tops, top)) != 1000) {
            GK_POLY_REPORT(status);
            return status;
        }
        if (faces)
            faces->Add(top);
    }
    return 1000;
}

// Accepts an outline turning either way. result is written only on success; after a failure the
// unfinished model is deleted when made goes out of scope.
long GkPolyBrep::CreateLinearSweeptSolid(const GkContext& context, double tolerance, const GkTA<GkVector3d>& points,
                                         const GkVector3d& sweep, GkPolyBrep*& result)
{
    my_NewBrep made(context, tolerance);
    if (!made.brep) {
        GK_POLY_REPORT(1006);
        return 1006;
    }
    GkPolyRegion* region = new (made.brep) GkPolyRegion(made.brep);
    GkPolyShell* shell = region ? new (made.brep) GkPolyShell(region) : nullptr;
    if (!shell) {
        GK_POLY_REPORT(1006);
        return 1006;
    }
    std::vector<GkVector3d> list;
    for (unsigned long i = 0; i < points.GetSize(); ++i)
        list.push_back(points[i]);
    double area = 0.0;
    long status = list.empty() ? 1001 : gkgu_PolygonArea(list.data(), (unsigned long)list.size(), sweep, area);
    if (status != 1000) {
        GK_POLY_REPORT(status);
        return status;
    }
    if (area > -1e-12 && area < 1e-12) {
        GK_POLY_REPORT(1001);
        return 1001;
    }
    GkTA<GkVector3d> base(0, nullptr, 0);
    base.SetContext(&context);
    // With a positive area the bottom's normal would follow the sweep, which LinearSweepFace
    // refuses, so the points are taken backwards. The outline (0,0), (1,0), (1,1), (0,1) swept
    // along +z has area 1 and is laid down as (0,1), (1,1), (1,0), (0,0), with its normal along
    // -z.
    for (unsigned long i = 0; i < list.size(); ++i)
        base.Add(area > 0.0 ? list[list.size() - 1 - i] : list[i]);
    GkPolyFace* bottom = nullptr;
    if ((status = made.brep->CreatePoly(shell, base, bottom)) != 1000) {
        GK_POLY_REPORT(status);
        return status;
    }
    if ((status = made.brep->LinearSweepFace(bottom, sweep, 1, nullptr)) != 1000) {
        GK_POLY_REPORT(status);
        return status;
    }
    result = made.Release();
    return 1000;
}

long GkPolyBrep::CreateBox(const GkContext& context, double tolerance, double sizeX, double sizeY, double sizeZ,
                           const GkAxis2Placement& placement, GkPolyBrep*& result, GkTA<GkPolyFace*>* faces)
{
    if (sizeX < tolerance || sizeY < tolerance || sizeZ < tolerance) {
        GK_POLY_REPORT(1001);
        return 1001;
    }
    my_NewBrep made(context, tolerance);
    if (!made.brep) {
        GK_POLY_REPORT(1006);
        return 1006;
    }
    GkAxis2Placement base;
    // Exchanging the X and Y axes turns the third axis of the base to minus the placement's Z, so
    // the bottom faces away from the sweep. The two sizes are exchanged in CreateRectangle as
    // well, which keeps sizeX along the placement's X axis.
    long status = base.SetCanonical(placement.GetOrigin(), placement.GetYAxis(), placement.GetXAxis());
    if (status != 1000) {
        GK_POLY_REPORT(status);
        return status;
    }
    GkPolyFace* bottom = nullptr;
    if ((status = made.brep->CreateRectangle(tolerance, sizeY, sizeX, base, bottom, nullptr, nullptr)) != 1000) {
        GK_POLY_REPORT(status);
        return status;
    }
    if (faces) {
        faces->ReSet();
        faces->Add(bottom);
    }
    if ((status = made.brep->LinearSweepFace(bottom, placement.GetZAxis() * sizeZ, 1, faces)) != 1000) {
        GK_POLY_REPORT(status);
        return status;
    }
    result = made.Release();
    return 1000;
}

long GkPolyBrep::TrimWithPlane(const GkVector3d& point, const GkVector3d& normal, int reverse, GkPolyBrep*& result)
{
    // The plane test of the boolean measures along its normal, so it gets the
    // caller's normal made unit length too.
    GkVector3d planeNormal = normal;
    long status = planeNormal.Unitize();
    if (status != 1000) {
        GK_POLY_REPORT(status);
        return status;
    }
    const GkVector3d n = reverse ? -1.0 * planeNormal : planeNormal;
    // The product of two vectors is their cross product here. If n lies along x the result
    // vanishes and the y axis is used instead. For n = (0, 0, 1), b is (0, 1, 0) and a = b * n is
    // (1, 0, 0); a, b and n are right-handed, so the box rises along n.
    GkVector3d b = n * GkVector3d(1, 0, 0);
    if (b.LengthSquared() < 1e-12)
        b = n * GkVector3d(0, 1, 0);
    if ((status = b.Unitize()) != 1000) {
        GK_POLY_REPORT(status);
        return status;
    }
    const GkVector3d a = b * n;
    GkExtent3d extent;
    if ((status = CalculateBoundingBox(extent)) != 1000) {
        GK_POLY_REPORT(status);
        return status;
    }
    const double D = extent.GetSize().Length();
    const GkVector3d c = extent.Evaluate(0.5, 0.5, 0.5);
    // e is the centre of the model dropped onto the plane. With D = 13 and the plane 2 away from
    // the centre, the model reaches at most 2 + 6.5 = 8.5 beyond the plane, while the box below is
    // 26 by 26 and 2 + 26 = 28 high.
    const GkVector3d e = c - ((c - point).Dot(planeNormal)) * planeNormal;
    const GkVector3d f = e - c;
    // Where the neighbouring doubles lie further apart than the model's
    // tolerance, no cut can be placed within it: the boolean then collapsed
    // the model or kept it whole, and answered 1000.
    const GkVector3d low = extent.GetMin(), high = extent.GetMax();
    const double reach = std::max({std::fabs(low.x), std::fabs(low.y), std::fabs(low.z), std::fabs(high.x),
                                   std::fabs(high.y), std::fabs(high.z)}) +
                         3.0 * D + f.Length();
    // The step from reach to the next larger double: about 1.2e-10 for a reach of 1e6, but 2 for a
    // reach of 1e16. Even a small model is thus refused when it lies far enough from the origin.
    const double spacing = std::nextafter(reach, HUGE_VAL) - reach;
    // A model without points, or of no tolerance, is left to the boolean as
    // it was.
    const int unchecked = low.x > high.x || !(GetTolerance() > 0.0);
    if (!unchecked && (!std::isfinite(reach) || !std::isfinite(e.x + e.y + e.z) || !(spacing <= GetTolerance()))) {
        GK_POLY_REPORT(1001);
        return 1001;
    }
    // The box's faces become the model's cap, and it is cut against the
    // model's edges: a box tolerance far above the model's would make a cap
    // the model cannot hold, and one below the spacing of its own corners
    // is no tolerance at all. Then the box takes the model's.
    double boxTolerance = 2.0 * D * 1e-7;
    // For D = 13 the box tolerance starts at 2.6e-6. A model tolerance of 1e-6 allows up to 1e-4
    // and keeps it; one of 1e-8 allows only 1e-6, so the box takes 1e-8.
    if (!unchecked && (boxTolerance > 100.0 * GetTolerance() || boxTolerance < spacing))
        boxTolerance = GetTolerance();
    // A box standing on the plane over the whole model on the side that goes.
    GkAxis2Placement placement;
    if ((status = placement.SetCanonical(e - D * (a + b), a, b)) != 1000) {
        GK_POLY_REPORT(status);
        return status;
    }
    GkPolyBrep* box = nullptr;
    if ((status = CreateBox(*GetContext(), boxTolerance, 2.0 * D, 2.0 * D, f.Length() + 2.0 * D, placement, box,
                            nullptr)) != 1000) {
        GK_POLY_REPORT(status);
        return status;
    }
    {
        // The merge refers to the box, so it has a block of its own and is destroyed before the
        // box may be deleted below.
        GkPolyMerge merge(*GetContext(), this, box, GetTolerance(), 0.3490658503988659);
        merge.SetRemoveCoPlanarEdges(0);
        merge.SetTrimmingPlane(point, planeNormal);
        status = merge.ManifoldBoolean(2, result);
    }
    if (status != 1000) {
        // Without coplanar-edge removal the boolean consumes the box only
        // when it succeeds.
        delete box;
        GK_POLY_REPORT(status);
        return status;
    }
    return 1000;
}

// Halves edges that are at least ratio times as long as the shortest edge of their face. A
// maxEdgeCount of 0 sets no limit; otherwise faces with more edges are skipped. ratio should
// exceed 1, since at 1 the shortest edge itself qualifies.
long GkPolyBrep::MakeEdgesRatioCompliant(double ratio, unsigned long maxEdgeCount)
{
    GkTA<GkPolyFace*> faces(0, nullptr, 0);
    GkTA<GkPolyEdge*> edges(0, nullptr, 0);
    faces.SetContext(GetContext());
    edges.SetContext(GetContext());
    GetPolyFaces(faces);
    // All faces are measured before anything is split, because a split in one face could otherwise
    // change the shortest length found for its neighbour. A value left at 1e20 marks a face that
    // was skipped.
    std::vector<double> shortest(faces.GetSize(), 1e20);
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        faces[i]->GetPolyEdges(edges);
        if (maxEdgeCount && edges.GetSize() > maxEdgeCount)
            continue;
        for (unsigned long k = 0; k < edges.GetSize(); ++k) {
            GkVector3d origin, direction;
            edges[k]->GetLine(origin, direction);
            shortest[i] = std::min(shortest[i], direction.Length());
        }
    }
    const double spacing = 10.0 * GetTolerance();
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        if (shortest[i] == 1e20)
            continue;
        // Each pass splits every long edge once; the halves are seen by the
        // next pass. The bound only guards against a runaway.
        for (int split = 1, pass = 0; split && pass < 64; ++pass) {
            split = 0;
            faces[i]->GetPolyEdges(edges);
            for (unsigned long k = 0; k < edges.GetSize(); ++k) {
                GkPolyEdge* e = edges[k];
                // With a shortest edge of 1 and a ratio of 4, an edge of 10 becomes two of 5, then
                // four of 2.5, and the third pass splits nothing. The limit stays as first
                // measured.
                if (e->Length() < shortest[i] * ratio)
                    continue;
                GkVector3d mid, before, after;
                e->EvaluatePoint(0.5, mid);
                e->GetCWPolyEdge()->EvaluatePoint(0.5, before);
                e->GetCCWPolyEdge()->EvaluatePoint(0.5, after);
                if ((before - mid).Length() < spacing || (after - mid).Length() < spacing)
                    continue;
                GkPolyEdge* newEdge = nullptr;
                GkPolyVertex* vertex = nullptr;
                long status = faces[i]->MakeVertexSplitPolyEdge(e, mid, newEdge, vertex);
                if (status != 1000) {
                    GK_POLY_REPORT(status);
                    return status;
                }
                split = 1;
            }
        }
    }
    return 1000;
}

// Splits edges near vertices, triangulates the faces, and decimates only if an edge shorter than
// size remains. A model without short edges therefore still comes back triangulated.
long GkPolyBrep::RemoveSmallDetails(double size)
{
    GkTA<GkPolyFace*> faces(0, nullptr, 0);
    GkTA<GkPolyVertex*> made(0, nullptr, 0);
    GkTA<GkPolyFace*> triangles(0, nullptr, 0);
    faces.SetContext(GetContext());
    made.SetContext(GetContext());
    triangles.SetContext(GetContext());
    GetPolyFaces(faces);
    // A split that fails leaves the face as it was: still a sound face.
    for (unsigned long i = 0; i < faces.GetSize(); ++i)
        SplitEdgesNearVertices(faces[i], size, made);
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        long status = faces[i]->TriangulatePlanar(triangles);
        if (status != 1000) {
            GK_POLY_REPORT(status);
            return status;
        }
    }
    GkTA<GkPolyEdge*> edges(0, nullptr, 0);
    edges.SetContext(GetContext());
    // Listed again, since the triangulation has added faces.
    GetPolyFaces(faces);
    bool small = false;
    for (unsigned long i = 0; i < faces.GetSize() && !small; ++i) {
        faces[i]->GetPolyEdges(edges);
        for (unsigned long k = 0; k < edges.GetSize() && !small; ++k)
            small = (edges[k]->GetEndPoint() - edges[k]->GetStartPoint()).LengthSquared() < size * size;
    }
    if (!small)
        return 1000;
    // Whatever the decimation manages is kept; its failure leaves a model
    // that is no worse than the one it was given.
    GkPolyDecimate decimator(this, 0.2, size, 1, 0.0, 1.0, 0.5);
    decimator.DoQuadricDecimation(nullptr, 1);
    return 1000;
}
