// Operations on a polygon B-rep as a whole: lamina collectors, measures,
// tolerance, mirroring, smoothing, duplicating faces into another B-rep and
// the structural checks.
//
// CopyFaces and MoveFaces both take the faces out of this B-rep (they go
// through the polygon merge engine, which moves faces); SimpleMerge is the
// one that duplicates.

#include "GkPoly.h"
#include "GkPolyInternal.h"

#include "GkAxis2Placement.h"
#include "GkContext.h"
#include "GkObjDelete.h"
#include "GkPolyMerge.h"
#include "GkPolyWalkInternal.h"
#include "gkgu_tsect.h"
#include "gkos_error.h"

#include <cmath>

// Reports a code under the line where the macro is used and passes no text. It does not leave the
// function, so each caller still returns its own status.
#define GK_POLY_REPORT(code) gkos_ErrorMessage((long)(code), "GkPoly", __LINE__, (unsigned short const*)0)
#define GK_POLY_REPORT_TEXT(code, text) \
    gkos_ErrorMessage((long)(code), "GkPoly", __LINE__, reinterpret_cast<unsigned short const*>(text))

namespace {

// A face's caches copied by a duplicate.
struct my_face_copy : GkPolyFace {
    // Both members are named through the derived type, which is how C++ grants access to protected
    // members of the base. No my_face_copy object is needed: the pointers to member are applied to
    // plain GkPolyFace objects.
    static void Copy(const GkPolyFace* from, GkPolyFace* to)
    {
        to->*(&my_face_copy::m_sNormal) = from->*(&my_face_copy::m_sNormal);
        to->*(&my_face_copy::m_dMaxDeviation) = from->*(&my_face_copy::m_dMaxDeviation);
    }
};

} // namespace

// Filters the full edge list, so the result keeps the order of GetPolyEdges. Whatever edges held
// before is dropped.
void GkPolyBrep::GetLaminaEdges(GkTA<GkPolyEdge*>& edges) const
{
    GkTA<GkPolyEdge*> all(0, nullptr, 0);
    all.SetContext(GetContext());
    GetPolyEdges(all);
    edges.ReSet();
    for (unsigned long i = 0; i < all.GetSize(); ++i)
        if (all[i]->IsLamina())
            edges.Add(all[i]);
}

// Finds the edges from the vertices instead of the faces: the result is grouped by the vertex an
// edge leaves, in vertex list order. An edge missing from the ring at its vertex is not found
// here, though GetLaminaEdges would list it.
void GkPolyBrep::GetLaminaPolyEdges(GkTA<GkPolyEdge*>& edges) const
{
    edges.ReSet();
    GkPolyVertex* verticesBuffer[1024];
    GkTA<GkPolyVertex*> vertices(1024, verticesBuffer, 0);
    vertices.SetContext(GetContext());
    GetPolyVertices(vertices);
    for (unsigned long v = 0; v < vertices.GetSize(); ++v) {
        gkpoly_AddLaminaEdgesAt(vertices[v], edges);
    }
}

// Reads mark 2 without changing it, so the caller has to set the marks before the call and they
// still stand afterwards.
void GkPolyBrep::GetUnMarked2LaminaEdges(GkTA<GkPolyEdge*>& edges) const
{
    GkTA<GkPolyEdge*> all(0, nullptr, 0);
    all.SetContext(GetContext());
    GetPolyEdges(all);
    edges.ReSet();
    for (unsigned long i = 0; i < all.GetSize(); ++i)
        if (all[i]->IsLamina() && !all[i]->IsMarked2())
            edges.Add(all[i]);
}

// Looks only at the head region and that region's head shell. Null therefore means that this one
// shell is absent or empty; faces in later shells are not searched for.
GkPolyFace* GkPolyBrep::GetFirstPolyFace() const
{
    GkOwningTopology* region = static_cast<GkOwningTopology*>(GetList());
    GkOwningTopology* shell = region ? static_cast<GkOwningTopology*>(region->GetList()) : nullptr;
    GkTopology* face = shell ? shell->GetList() : nullptr;
    if (!face) {
        GK_POLY_REPORT(1006);
        return nullptr;
    }
    return static_cast<GkPolyFace*>(face);
}

// Sums triangle areas and weights each triangle's corner average by its area. For corners (0,0,0),
// (3,0,0) and (0,3,0) the cross product has length 9, the area is 4.5 and the weighted term
// (4.5,4.5,0), which the final division turns into (1,1,0). A face without exactly three edges
// ends the call with 1001, and area and centroid then hold the partial sums, the centroid still
// undivided.
long GkPolyBrep::ComputeAreaCentroid(double& area, GkVector3d& centroid)
{
    area = 0.0;
    centroid.Set(0.0, 0.0, 0.0);
    GkTA<GkPolyFace*> faces(0, nullptr, 0);
    faces.SetContext(GetContext());
    GetPolyFaces(faces);
    GkPolyEdge* edgesBuffer[8];
    GkTA<GkPolyEdge*> edges(8, edgesBuffer, 0);
    edges.SetContext(GetContext());
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        faces[i]->GetPolyEdges(edges);
        if (edges.GetSize() != 3) {
            GK_POLY_REPORT(1001);
            return 1001;
        }
        const GkVector3d a = edges[0]->GetStartPoint(), b = edges[1]->GetStartPoint(), c = edges[2]->GetStartPoint();
        const double part = 0.5 * ((b - a) * (c - a)).Length();
        area += part;
        centroid = centroid + part * ((a + b + c) / 3.0);
    }
    // Without area there is no centroid to divide out.
    if (!(area > 0.0)) {
        // The negated comparison also brings a NaN area here, which a test for area <= 0 would let
        // through to the division.
        centroid.Set(0.0, 0.0, 0.0);
        GK_POLY_REPORT(1001);
        return 1001;
    }
    centroid = centroid / area;
    return 1000;
}

// The B-rep's own tolerance is replaced, while faces, edges and vertices are only ever raised to
// it. With 0.01, a face at 0.001 goes up to 0.01 and an edge at 0.05 keeps its value, so a smaller
// tolerance set later does not tighten the elements.
void GkPolyBrep::SetTolerance(double tolerance)
{
    m_dTolerance = tolerance;
    const GkContext* context = GetContext();
    GkTA<GkPolyFace*> faces(0, nullptr, 0);
    faces.SetContext(context);
    GetPolyFaces(faces);
    for (unsigned long i = 0; i < faces.GetSize(); ++i)
        if (faces[i]->GetTolerance() < tolerance)
            faces[i]->SetTolerance(tolerance);
    GkTA<GkPolyEdge*> edges(0, nullptr, 0);
    edges.SetContext(context);
    GetPolyEdges(edges);
    for (unsigned long i = 0; i < edges.GetSize(); ++i)
        if (edges[i]->GetTolerance() < tolerance)
            edges[i]->SetTolerance(tolerance);
    GkTA<GkPolyVertex*> vertices(0, nullptr, 0);
    vertices.SetContext(context);
    GetPolyVertices(vertices);
    for (unsigned long i = 0; i < vertices.GetSize(); ++i)
        if (vertices[i]->GetTolerance() < tolerance)
            vertices[i]->SetTolerance(tolerance);
}

// Moves every listed vertex to its mirror image in place. This relies on the list naming a vertex
// once, since a second reflection would put the point back.
long GkPolyBrep::Mirror(const GkAxis2Placement& plane)
{
    GkTA<GkPolyVertex*> vertices(0, nullptr, 0);
    vertices.SetContext(GetContext());
    GetPolyVertices(vertices);
    for (unsigned long i = 0; i < vertices.GetSize(); ++i) {
        GkVector3d image;
        plane.MirrorPoint(vertices[i]->GetPoint(), image);
        vertices[i]->SetPoint(image);
    }
    // A reflection turns counterclockwise loops into clockwise ones, so each face is reversed to
    // keep its outer side outside.
    GkTA<GkPolyFace*> faces(0, nullptr, 0);
    faces.SetContext(GetContext());
    GetPolyFaces(faces);
    for (unsigned long i = 0; i < faces.GetSize(); ++i)
        faces[i]->ReverseOrientation();
    return 1000;
}

// Moves only vertices wholly inside the given faces, so the border of the selection stays put and
// still fits the faces around it. The selection is made once, before the passes, because moving
// points changes no links. Mark 2 on faces and vertices is used up by the call.
long GkPolyBrep::SmoothPolygons(GkTA<GkPolyFace*>& faces, unsigned long iterations, double factor)
{
    // Has to come before the marking: a mark left by earlier work would make a foreign face count
    // as selected or a vertex as already visited.
    NewMark2();
    for (unsigned long i = 0; i < faces.GetSize(); ++i)
        faces[i]->Mark2();
    const GkContext* context = GetContext();
    GkTA<GkPolyVertex*> selected(0, nullptr, 0);
    selected.SetContext(context);
    GkTA<GkPolyEdge*> edges(0, nullptr, 0), around(0, nullptr, 0), corners(0, nullptr, 0);
    edges.SetContext(context);
    around.SetContext(context);
    corners.SetContext(context);
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        faces[i]->GetPolyEdges(edges);
        for (unsigned long k = 0; k < edges.GetSize(); ++k) {
            GkPolyVertex* v = edges[k]->GetStartVertex();
            if (!v || v->IsMarked2())
                continue;
            // Marked before the test, so a vertex shared by several faces is examined once,
            // whether or not it is then selected, and cannot enter the list twice.
            v->Mark2();
            v->GetStartingPolyEdges(around);
            int inner = !v->IsLaminaVertex();
            for (unsigned long a = 0; a < around.GetSize() && inner; ++a) {
                GkPolyFace* face = around[a]->GetPolyFace();
                // One edge without a face, or with a face outside the selection, is enough to hold
                // the vertex in place.
                inner = face && face->IsMarked2();
            }
            if (inner)
                selected.Add(v);
        }
    }
    for (unsigned long pass = 0; pass < iterations; ++pass) {
        // Points are updated in place, so a vertex later in the list already sees its neighbours'
        // new positions from the same pass. The result depends on the list order.
        for (unsigned long i = 0; i < selected.GetSize(); ++i) {
            GkPolyVertex* v = selected[i];
            v->GetStartingPolyEdges(around);
            if (!around.GetSize())
                continue;
            GkVector3d sum(0.0, 0.0, 0.0);
            unsigned long count = 0;
            for (unsigned long a = 0; a < around.GetSize(); ++a) {
                GkPolyFace* face = around[a]->GetPolyFace();
                if (!face)
                    continue;
                face->GetPolyEdges(corners);
                for (unsigned long c = 0; c < corners.GetSize(); ++c) {
                    if (corners[c]->GetStartVertex() == v)
                        continue;
                    // Corners are counted per face. In a closed fan of triangles each neighbour
                    // turns up in two faces, so all weigh the same; with four-sided faces the
                    // corner opposite v counts once and the adjacent ones twice.
                    sum = sum + corners[c]->GetStartPoint();
                    ++count;
                }
            }
            if (!count)
                continue;
            const GkVector3d p = v->GetPoint();
            // Goes the fraction factor of the way to the average: 0 leaves the point, 1 puts it on
            // the average. At height 1 with all neighbours at 0 and a factor of 0.5, two passes
            // give 0.5 and then 0.25.
            v->SetPoint(p + factor * (sum / (double)count - p));
        }
    }
    return 1000;
}

// Stops at the first face the merge refuses and returns that status. Faces handled before it are
// not put back.
long GkPolyBrep::CopyFaces(const GkTA<GkPolyFace*>& faces, GkPolyBrep* target)
{
    if (!target || !target->GetContext()) {
        GK_POLY_REPORT(1006);
        return 1006;
    }
    GkPolyMerge* merge = new (*target->GetContext()) GkPolyMerge(*target->GetContext(), target, this, 1e-12, 0.001);
    // A move the heap gives out in goes on as an exception: the merge goes with it.
    GkObjDelete mergeGuard(merge);
    long status = merge ? 1000 : 1006;
    for (unsigned long i = 0; status == 1000 && i < faces.GetSize(); ++i)
        status = merge->MakeFace(faces[i], 0, nullptr);
    // The guard must let go before the explicit delete, or the merge would be deleted a second
    // time when the guard goes out of scope.
    mergeGuard.Clear();
    delete merge;
    if (status != 1000)
        GK_POLY_REPORT(status);
    return status;
}

// Hands the faces to the merge engine, then clears away the vertices they leave behind. The faces
// are left with mark 2 set as they are handed over.
long GkPolyBrep::MoveFaces(GkTA<GkPolyFace*>& faces, GkPolyBrep* target)
{
    const GkContext* context = GetContext();
    if (!target || !context) {
        GK_POLY_REPORT(1006);
        return 1006;
    }
    GkPolyMerge* merge = new (*context) GkPolyMerge(*context, target, this, m_dTolerance, 0.017453292519943295);
    if (!merge) {
        GK_POLY_REPORT(1006);
        return 1006;
    }
    GkObjDelete mergeGuard(merge);
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        // Ownership is checked face by face, so when a foreign face ends the call, the ones before
        // it have already been handed over. The guard deletes the merge on this return, and the
        // vertex sweep below is not reached.
        if (faces[i]->GetPolyBrep() != this) {
            GK_POLY_REPORT(1001);
            return 1001;
        }
        faces[i]->Mark2();
        merge->MakeFace(faces[i], 0, nullptr);
    }
    mergeGuard.Clear();
    delete merge;
    // Listed only after the merge is gone, when the links are final. The array is separate from
    // the B-rep's own lists, so deleting vertices does not disturb the loop.
    GkTA<GkPolyVertex*> vertices(0, nullptr, 0);
    vertices.SetContext(context);
    GetPolyVertices(vertices);
    for (unsigned long i = 0; i < vertices.GetSize(); ++i)
        if (!vertices[i]->GetFirstPolyEdge())
            DeleteStandalonePolyVertex(vertices[i]);
    return 1000;
}

// Builds the duplicates in a new region and shell of the target and leaves this B-rep as it is.
// Each copied edge gets a vertex of its own and nothing is sewn: two triangles sharing a side
// arrive with six edges and six vertices, not four. An empty face list still adds the region and
// shell, and a failure leaves what was built so far in the target.
long GkPolyBrep::SimpleMerge(GkTA<GkPolyFace*>& faces, GkPolyBrep* target) const
{
    if (!target) {
        GK_POLY_REPORT(1006);
        return 1006;
    }
    GkPolyRegion* region = new (target) GkPolyRegion(target);
    GkPolyShell* shell = region ? new (target) GkPolyShell(region) : nullptr;
    if (!shell) {
        GK_POLY_REPORT(1006);
        return 1006;
    }
    GkTA<GkPolyLoop*> loops(0, nullptr, 0);
    loops.SetContext(GetContext());
    GkTA<GkPolyEdge*> edges(0, nullptr, 0);
    edges.SetContext(GetContext());
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        const GkPolyFace* source = faces[i];
        GkPolyFace* face = gkpoly_NewFace(target, source->GetTolerance(), target, nullptr, shell);
        if (!face) {
            GK_POLY_REPORT(1006);
            return 1006;
        }
        my_face_copy::Copy(source, face);
        source->GetPolyLoops(loops);
        for (unsigned long l = 0; l < loops.GetSize(); ++l) {
            GkPolyLoop* loop = new (target) GkPolyLoop(face);
            if (!loop) {
                GK_POLY_REPORT(1006);
                return 1006;
            }
            // ValidatePointers expects particular orientations by loop position, so they are
            // carried over from the source loop.
            loop->SetOrientation(loops[l]->GetOrientation());
            loop->SetClosed(loops[l]->GetClosed());
            loops[l]->GetPolyEdges(edges);
            for (unsigned long e = 0; e < edges.GetSize(); ++e) {
                GkPolyEdge* edge = new (target) GkPolyEdge(edges[e]->GetTolerance());
                const GkPolyVertex* start = edges[e]->GetStartVertex();
                GkPolyVertex* vertex =
                    edge && start ? new (target) GkPolyVertex(start->GetPoint(), start->GetTolerance()) : nullptr;
                // This one test covers three cases, as vertex is null when the edge could not be
                // made, when the source edge has no start vertex and when the vertex itself could
                // not be made.
                if (!vertex) {
                    // The edge is in no loop yet, so nothing else would give its memory back.
                    GkPolyEdge::operator delete(edge, target);
                    GK_POLY_REPORT(1006);
                    return 1006;
                }
                target->AddVertex(vertex);
                vertex->AddPolyEdge(edge);
                loop->PostInsert(edge);
            }
        }
    }
    return 1000;
}

// Compares the B-rep with expected totals and returns 1001 at the first difference, without
// telling which one. Edges are counted per loop, not per shared side: a closed tetrahedron has 4
// faces and 4 vertices but 12 edges.
long GkPolyBrep::ValidateCounts(unsigned long faces, unsigned long edges, unsigned long vertices,
                                unsigned long laminaEdges, unsigned long manifoldEdges,
                                unsigned long nonManifoldEdges, unsigned long regions, unsigned long shells) const
{
    const GkContext* context = GetContext();
    GkTA<GkPolyVertex*> vertexList(0, nullptr, 0);
    vertexList.SetContext(context);
    GetPolyVertices(vertexList);
    GkTA<GkPolyEdge*> edgeList(0, nullptr, 0);
    edgeList.SetContext(context);
    GetPolyEdges(edgeList);
    unsigned long lamina = 0, manifold = 0, other = 0;
    for (unsigned long i = 0; i < edgeList.GetSize(); ++i) {
        // Lamina is asked first and the rest falls through, so each edge lands in exactly one
        // class and the three counts add up to the edge total.
        if (edgeList[i]->IsLamina())
            ++lamina;
        else if (edgeList[i]->IsManifold())
            ++manifold;
        else
            ++other;
    }
    GkTA<GkPolyFace*> faceList(0, nullptr, 0);
    faceList.SetContext(context);
    GetPolyFaces(faceList);
    GkTA<GkPolyShell*> shellList(0, nullptr, 0);
    shellList.SetContext(context);
    GetPolyShells(shellList);
    // Compared with wanted index by index, so both arrays must keep the same order. The region
    // count is the size of the B-rep's own child list.
    const unsigned long found[8] = {faceList.GetSize(), edgeList.GetSize(), vertexList.GetSize(), lamina,
                                    manifold,           other,              GetSize(),           shellList.GetSize()};
    const unsigned long wanted[8] = {faces, edges, vertices, laminaEdges, manifoldEdges, nonManifoldEdges, regions,
                                     shells};
    for (int i = 0; i < 8; ++i) {
        if (found[i] != wanted[i]) {
            GK_POLY_REPORT(1001);
            return 1001;
        }
    }
    return 1000;
}

// Checks owners, links and geometry from each face down to its edges and returns at the first
// failure. Two findings are reported without failing, a face plane that gives no distance and
// coincident faces, so 1000 can come back after a report.
long GkPolyBrep::ValidatePointers() const
{
    gkos_WriteBuffer("Validating\n");
    const double T = m_dTolerance;
    const GkContext* context = GetContext();
    GkTA<GkPolyFace*> faces(0, nullptr, 0);
    faces.SetContext(context);
    GetPolyFaces(faces);
    GkTA<GkPolyLoop*> loops(0, nullptr, 0);
    loops.SetContext(context);
// Returns from the enclosing function. The do-while makes it a single statement, fit for an if
// without braces. The code is evaluated twice, so pass a constant or a plain variable.
#define GK_POLY_FAIL(code)       \
    do {                         \
        GK_POLY_REPORT(code);    \
        return code;             \
    } while (0)
    for (unsigned long f = 0; f < faces.GetSize(); ++f) {
        GkPolyFace* face = faces[f];
        GkPolyShell* shell = face->GetPolyShell();
        if (!shell)
            GK_POLY_FAIL(1001);
        GkPolyRegion* region = shell->GetPolyRegion();
        if (!region)
            GK_POLY_FAIL(1001);
        if (region->GetPolyBrep() != this)
            GK_POLY_FAIL(1001);
        // Element tolerances may exceed the B-rep's by a factor of 100 at most: with 0.001 on the
        // B-rep, a face at 0.2 fails.
        if (face->GetTolerance() > 100.0 * T)
            GK_POLY_FAIL(1001);
        if (face->IsDegenerate(0))
            GK_POLY_FAIL(1001);
        // This point and normal give the plane against which the vertices of all the face's loops
        // are measured below.
        const GkVector3d point = face->GetPoint(0);
        const GkVector3d normal = face->GetNormal(0, 0);
        face->GetPolyLoops(loops);
        for (unsigned long l = 0; l < loops.GetSize(); ++l) {
            GkPolyLoop* loop = loops[l];
            // The position in the list decides: the first loop must carry orientation 1 and all
            // later ones 2.
            if (loop->GetOrientation() != (l == 0 ? 1 : 2))
                GK_POLY_FAIL(1001);
            if (loop->GetPolyFace() != face)
                GK_POLY_FAIL(1001);
            GkPolyEdge* first = loop->GetFirstPolyEdge();
            if (first && first->GetRadial()) {
                GkPolyLoop* other = first->GetRadial()->GetPolyLoop();
                if (!other || !other->GetPolyFace())
                    GK_POLY_FAIL(1001);
            }
            GkPolyEdge* e = first;
            // Bounded by the loop's recorded size, so a ring that does not close cannot keep the
            // walk going. A loop without a first edge is passed over.
            for (unsigned long k = 0; e && k < loop->GetSize(); ++k) {
                if (e->GetTolerance() > 100.0 * T)
                    GK_POLY_FAIL(1001);
                if (e->GetPolyFace() != face)
                    GK_POLY_FAIL(1001);
                if (e->GetPolyLoop() != loop)
                    GK_POLY_FAIL(1001);
                // The radial links must form a closed ring in both directions; an edge alone in
                // its ring satisfies this by linking to itself.
                if (!e->m_pRadialNext || e->m_pRadialNext->m_pRadialPrev != e)
                    GK_POLY_FAIL(1001);
                GkPolyEdge* next = e->GetCCWPolyEdge();
                if (!next)
                    GK_POLY_FAIL(1006);
                GkPolyVertex* start = e->GetStartVertex();
                // The end of an edge is taken from its successor's start vertex, hence the check
                // that the successor exists comes first.
                GkPolyVertex* end = next->GetStartVertex();
                if (next->GetCWPolyEdge() != e || !start || !end)
                    GK_POLY_FAIL(1001);
                // Coinciding ends are allowed only in a loop of one edge, where the edge is its
                // own successor and both ends are the same vertex.
                if ((start->GetPoint() - end->GetPoint()).Length() < 1e-12 && loop->GetSize() != 1)
                    GK_POLY_FAIL(1001);
                GkPolyVertex* ends[2] = {start, end};
                // Each vertex is reached from the edge arriving and the edge leaving, so it must
                // lie within both edges' tolerances and its own. At a distance of 0.02, a vertex
                // tolerance of 0.05 does not help if the edge has 0.01.
                for (GkPolyVertex* v : ends) {
                    double distance = 0.0;
                    if (gkgu_PlanePointDistance(point, normal, v->GetPoint(), distance) != 1000) {
                        GK_POLY_REPORT_TEXT(1023, "Degenerate Face Found");
                        continue;
                    }
                    distance = std::fabs(distance);
                    if (distance > v->GetTolerance() || distance > e->GetTolerance())
                        GK_POLY_FAIL(1001);
                }
                if ((start->GetPoint() - end->GetPoint()).LengthSquared() < 1e-24 && loop->GetSize() != 1)
                    GK_POLY_FAIL(1001);
                GkPolyEdge* atV = e->m_pNextAtV;
                if (!atV || atV->m_pPrevAtV != e)
                    GK_POLY_FAIL(1001);
                if (e->GetPolyBrep() != this)
                    GK_POLY_FAIL(1001);
                GkPolyEdge* r = e->GetRadial();
                if (r) {
                    GkPolyFace* rFace = r->GetPolyFace();
                    if (!rFace || rFace->IsDegenerate(1))
                        GK_POLY_FAIL(1001);
                    const GkVector3d b1 = e->ComputeBinormal(), b2 = r->ComputeBinormal();
                    // An angle needs two directions, so vanishing binormals are turned away before
                    // AngleBetween.
                    if (b1.LengthSquared() < 1e-24 || b2.LengthSquared() < 1e-24)
                        GK_POLY_FAIL(1001);
                    double angle = 0.0;
                    long status = b1.AngleBetween(b2, angle);
                    if (status != 1000)
                        GK_POLY_FAIL(status);
                    if (angle < 1e-12)
                        GK_POLY_REPORT_TEXT(1024, "Coincident faces found");
                    // Across a manifold edge the two partners run in opposite directions: if this
                    // one goes from A to B, its radial must go from B to A.
                    if (r != e && e->IsManifold()) {
                        if (r->GetStartVertex() != end)
                            GK_POLY_FAIL(1001);
                        if (r->GetEndVertex() != start)
                            GK_POLY_FAIL(1001);
                    }
                }
                e = next;
            }
        }
    }
#undef GK_POLY_FAIL
    return 1000;
}
