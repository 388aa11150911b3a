// Building polygon faces and loops: the start / add edge / finish protocol
// that every mesh producer uses, and the ready-made builders on top of it.

#include "GkPoly.h"
#include "GkPolyInternal.h"

#include "GkAxis2Placement.h"
#include "GkContext.h"
#include "GkGrid2D.h"
#include "GkTree.h"
#include "gkos_error.h"

#include <new>

// Faces are grown loop by loop: StartEdgeLoop allocates a loop, AddEdge appends one edge per call,
// and FinishEdgeLoop checks that the chain returns to its first point before marking it closed.
// Between calls the caller carries pendingEnd and pendingVertex, the end of the last edge, which
// the next AddEdge turns into the start vertex of its own edge; one pair of variables must
// therefore serve a loop from start to finish. The rectangle builders also look up existing
// vertices or edges in a tree or grid, so that neighbours share corners and, with a grid, are
// glued along common sides. Status 1000 lets a builder go on.
#define GK_POLY_REPORT(code) gkos_ErrorMessage((long)(code), "GkPoly", __LINE__, (unsigned short const*)0)

namespace {

// A new vertex goes straight into the B-rep's vertex list.
GkPolyVertex* my_new_vertex(GkPolyBrep* brep, const GkVector3d& point, double tolerance)
{
    // Null is returned only when the allocation fails. If AddVertex refuses the vertex, that is
    // reported and the vertex is still returned, so callers need to test for null only.
    GkPolyVertex* vertex = new (brep) GkPolyVertex(point, tolerance);
    if (vertex && brep->AddVertex(vertex) != 1000) {
        GK_POLY_REPORT(1001);
    }
    return vertex;
}

// Adds one closed loop through the points to a face. A null face is created first and made is set
// to 1; a face passed in receives a further loop and made stays 0. After a failure a newly created
// face stays in the caller's variable.
long my_build_poly(GkPolyBrep* brep, GkPolyShell* shell, const GkTA<GkVector3d>& points, GkPolyFace*& face,
                   int& made)
{
    const double tolerance = brep->GetTolerance();
    made = 0;
    if (!face) {
        face = gkpoly_NewFace(brep, tolerance, brep, nullptr, shell);
        if (!face) {
            GK_POLY_REPORT(1006);
            return 1006;
        }
        made = 1;
    }
    GkPolyLoop* loop = nullptr;
    long status = face->StartEdgeLoop(loop);
    if (status != 1000) {
        GK_POLY_REPORT(status);
        return status;
    }
    GkVector3d pendingEnd(0.0, 0.0, 0.0);
    GkPolyVertex* pendingVertex = nullptr;
    const unsigned long n = points.GetSize();
    // The index wraps so that the last edge returns to the first point: with n = 4 the edges run
    // 0-1, 1-2, 2-3 and 3-0, and pendingEnd finishes exactly on points[0]. With no points the body
    // never runs, so the modulo by zero is not reached, and FinishEdgeLoop discards the empty
    // loop.
    for (unsigned long i = 0; i < n; ++i) {
        GkPolyEdge* edge = nullptr;
        status = loop->AddEdge(tolerance, points[i], points[(i + 1) % n], nullptr, nullptr, brep, edge, pendingEnd,
                               pendingVertex);
        if (status != 1000) {
            GK_POLY_REPORT(status);
            return status;
        }
    }
    status = loop->FinishEdgeLoop(brep, pendingEnd);
    if (status != 1000) {
        GK_POLY_REPORT(status);
        return status;
    }
    return 1000;
}

// A builder that knows its face's normal stores it directly; a maximum
// deviation of 0 marks the cache valid. The face's cache is protected and has
// no setter, so it is reached through a member pointer of a derived view.
struct my_face_cache : GkPolyFace {
    // Naming the members through the derived type satisfies the protected access rule, while the
    // resulting member pointers still belong to the base class. They can therefore be applied to a
    // plain GkPolyFace without casting it to my_face_cache, which it is not.
    static void Set(GkPolyFace* face, const GkVector3d& normal)
    {
        face->*(&my_face_cache::m_sNormal) = normal;
        face->*(&my_face_cache::m_dMaxDeviation) = 0.0;
    }
};

void my_set_normal_cache(GkPolyFace* face, const GkVector3d& normal)
{
    my_face_cache::Set(face, normal);
}

} // namespace

// The face must already belong to a B-rep, because the loop's memory is taken from it. On failure
// loop is null, whatever the caller had in it.
long GkPolyFace::StartEdgeLoop(GkPolyLoop*& loop)
{
    loop = nullptr;
    GkPolyBrep* brep = GetPolyBrep();
    if (!brep) {
        GK_POLY_REPORT(1001);
        return 1001;
    }
    loop = new (brep) GkPolyLoop(this);
    if (!loop) {
        GK_POLY_REPORT(1006);
        return 1006;
    }
    return 1000;
}

// Builds a loop whose single edge starts at the one given vertex. The three results are assigned
// only after every step has succeeded, so on any failure the caller sees three nulls.
long GkPolyFace::AddSingleVertexLoop(const GkVector3d& point, double tolerance, GkPolyVertex*& vertex,
                                     GkPolyEdge*& edge, GkPolyLoop*& loop)
{
    vertex = nullptr;
    edge = nullptr;
    loop = nullptr;
    GkPolyBrep* brep = GetPolyBrep();
    if (!brep) {
        GK_POLY_REPORT(1001);
        return 1001;
    }
    GkPolyEdge* newEdge = new (brep) GkPolyEdge(tolerance);
    if (!newEdge) {
        GK_POLY_REPORT(1006);
        return 1006;
    }
    GkPolyVertex* newVertex = new (brep) GkPolyVertex(point, tolerance);
    if (!newVertex) {
        // A direct call of operator delete returns the memory without running a destructor. It
        // takes the same brep that the matching new was given.
        GkPolyEdge::operator delete(newEdge, brep);
        GK_POLY_REPORT(1006);
        return 1006;
    }
    newVertex->AddPolyEdge(newEdge);
    GkPolyLoop* newLoop = new (brep) GkPolyLoop(this);
    if (!newLoop) {
        // Nothing else points at the pair yet: keep it in the B-rep so that
        // its memory goes back with the B-rep.
        brep->AddVertex(newVertex);
        GK_POLY_REPORT(1006);
        return 1006;
    }
    // The orientation is set while the loop is still empty, before the edge is inserted.
    newLoop->SetOrientation(2);
    long status = newLoop->PostInsert(newEdge);
    if (status != 1000) {
        brep->AddVertex(newVertex);
        GK_POLY_REPORT(status);
        return status;
    }
    status = brep->AddVertex(newVertex);
    if (status != 1000) {
        GK_POLY_REPORT(status);
        return status;
    }
    vertex = newVertex;
    edge = newEdge;
    loop = newLoop;
    return 1000;
}

// Appends one edge and settles its start vertex. The first edge uses startVertex or a new vertex
// at start; a later edge uses the pending vertex, then startVertex, then a new vertex at
// pendingEnd. The end point and endVertex are only stored for the next call.
long GkPolyLoop::AddEdge(double tolerance, const GkVector3d& start, const GkVector3d& end, GkPolyVertex* startVertex,
                         GkPolyVertex* endVertex, GkPolyBrep* brep, GkPolyEdge*& edge, GkVector3d& pendingEnd,
                         GkPolyVertex*& pendingVertex)
{
    edge = nullptr;
    if (!brep) {
        GK_POLY_REPORT(1007);
        return 1007;
    }
    GkPolyEdge* newEdge = new (brep) GkPolyEdge(tolerance);
    if (!newEdge) {
        GK_POLY_REPORT(1006);
        return 1006;
    }
    // Read before the insertion, since afterwards the first edge could no longer be told from a
    // later one.
    const int hadEdges = GetSize() > 0;
    long status = PostInsert(newEdge);
    if (status != 1000) {
        GkPolyEdge::operator delete(newEdge, brep);
        GK_POLY_REPORT(status);
        return status;
    }
    // An end vertex left by the previous call takes precedence; startVertex fills in only when
    // there was none.
    if (!pendingVertex && startVertex)
        pendingVertex = startVertex;

    GkPolyVertex* vertex = nullptr;
    if (hadEdges) {
        // The limit is a hundred tolerances: with a tolerance of 0.01, a gap of 0.5 passes without
        // a report and one of 1.5 is reported. In both cases a newly made vertex sits at
        // pendingEnd, not at start. Squared lengths are compared, which spares a square root.
        if ((pendingEnd - start).LengthSquared() > (100.0 * tolerance) * (100.0 * tolerance))
            GK_POLY_REPORT(1001); // the chain has a gap: reported, the edge is still made
        vertex = pendingVertex;
        if (!vertex) {
            vertex = new (brep) GkPolyVertex(pendingEnd, tolerance);
            if (!vertex) {
                GK_POLY_REPORT(1006);
                return 1006;
            }
        }
        // A shared vertex that already has an owner must not be added a second time; only an
        // ownerless one joins the B-rep's list here.
        if (!vertex->GetOwner()) {
            status = brep->AddVertex(vertex);
            if (status != 1000)
                GK_POLY_REPORT(status);
        }
    } else {
        vertex = startVertex;
        if (!vertex) {
            vertex = my_new_vertex(brep, start, tolerance);
            if (!vertex) {
                GK_POLY_REPORT(1006);
                return 1006;
            }
        }
    }
    // The vertex is linked to the edge that leaves it. endVertex is not linked to this edge: it
    // waits in pendingVertex until the next call makes it the start of the following edge.
    vertex->AddPolyEdge(newEdge);
    pendingEnd = end;
    pendingVertex = endVertex;
    edge = newEdge;
    return 1000;
}

// Closes the chain if its last end point meets its first start point. An empty loop is taken off
// its owner and freed, yet the result is still 1000, so a caller that may have added no edges must
// not use its loop pointer afterwards.
long GkPolyLoop::FinishEdgeLoop(GkPolyBrep* brep, GkVector3d& pendingEnd)
{
    GkPolyEdge* first = GetFirstPolyEdge();
    if (!first) {
        GkOwningTopology* owner = GetOwner();
        if (owner)
            owner->Remove(this);
        // The object frees itself here, so no member may be touched between this call and the
        // return.
        GkPolyLoop::operator delete(this, brep);
        return 1000;
    }
    GkPolyVertex* start = first->GetStartVertex();
    // The start vertex's own tolerance decides, and it may differ from the one given to AddEdge
    // when the vertex was shared. The test is one tolerance wide, much tighter than the gap check
    // between edges: at 0.01, an end 0.5 away from the start is refused.
    const double tolerance = start ? start->GetTolerance() : first->GetTolerance();
    if ((first->GetStartPoint() - pendingEnd).LengthSquared() > tolerance * tolerance) {
        GK_POLY_REPORT(1001);
        return 1001;
    }
    m_bClosed = 1;
    return 1000;
}

// Reads the points as pairs, one segment per pair, and builds a loop that has no face. A chain
// whose ends do not meet is still returned with 1000, but without being finished. If an edge or
// the closing step fails, the partial loop is handed to the caller along with the status.
long GkPolyLoop::MakeFromLineSegments(GkTA<GkVector3d>& points, double tolerance, GkPolyBrep* brep,
                                      GkPolyLoop*& loop)
{
    loop = nullptr;
    if (!brep) {
        GK_POLY_REPORT(1007);
        return 1007;
    }
    GkPolyLoop* newLoop = new (brep) GkPolyLoop(nullptr);
    if (!newLoop) {
        GK_POLY_REPORT(1006);
        return 1006;
    }
    const unsigned long n = points.GetSize();
    GkVector3d pendingEnd(0.0, 0.0, 0.0);
    GkPolyVertex* pendingVertex = nullptr;
    // An odd trailing point has no partner and makes no segment.
    for (unsigned long i = 0; i + 1 < n; i += 2) {
        GkPolyEdge* edge = nullptr;
        long status = newLoop->AddEdge(tolerance, points[i], points[i + 1], nullptr, nullptr, brep, edge, pendingEnd,
                                       pendingVertex);
        if (status != 1000) {
            GK_POLY_REPORT(status);
            loop = newLoop;
            return status;
        }
    }
    // Ends exactly one tolerance apart count as open. The size test keeps FinishEdgeLoop out of
    // its empty branch, which would free newLoop just before it is handed out below.
    if (n >= 2 && (points[0] - points[n - 1]).Length() < tolerance && newLoop->GetSize() > 0) {
        long status = newLoop->FinishEdgeLoop(brep, pendingEnd);
        if (status != 1000) {
            GK_POLY_REPORT(status);
            loop = newLoop;
            return status;
        }
    }
    loop = newLoop;
    return 1000;
}

long GkPolyBrep::CreatePoly(GkPolyShell* shell, const GkTA<GkVector3d>& points, GkPolyFace*& face)
{
    int made = 0;
    long status = my_build_poly(this, shell, points, face, made);
    if (status != 1000)
        return status;
    // Only a face created by this call gets the GetNormal step; a loop added to a face that was
    // passed in leaves it out.
    if (made)
        face->GetNormal(0, 0);
    return 1000;
}

long GkPolyBrep::CreateNonPlanarPoly(GkPolyShell* shell, const GkTA<GkVector3d>& points, GkPolyFace*& face)
{
    int made = 0;
    long status = my_build_poly(this, shell, points, face, made);
    if (status != 1000)
        return status;
    // Unlike CreatePoly, this runs for a face that was passed in as well, and with a first
    // argument of 1.
    face->GetNormal(1, 0);
    return 1000;
}

// The corners of a width by height rectangle at a placement: its origin,
// along X, along Y, and across.
static void my_rectangle_corners(const GkAxis2Placement& placement, double width, double height, GkVector3d* P)
{
    // P[3] lies diagonally opposite P[0], so the array is not in boundary order. With the origin
    // at zero, unit axes along x and y, width 2 and height 1, the corners are (0,0), (2,0), (0,1)
    // and (2,1). Callers have to walk them as 0, 1, 3, 2.
    const GkVector3d X = placement.GetXAxis(), Y = placement.GetYAxis();
    P[0] = placement.GetOrigin();
    P[1] = P[0] + width * X;
    P[2] = P[0] + height * Y;
    P[3] = P[2] + width * X;
}

// Makes a rectangular face that takes over corner vertices already in the tree, and registers the
// vertices it has to create. Without a tree all four corners get new vertices. The optional edges
// list is emptied and then filled in loop order.
long GkPolyBrep::CreateRectangle(double tolerance, double width, double height, const GkAxis2Placement& placement,
                                 GkPolyFace*& face, GkTA<GkPolyEdge*>* edges, GkTree* tree)
{
    face = gkpoly_NewFace(this, tolerance, this, nullptr, nullptr);
    if (!face) {
        GK_POLY_REPORT(1006);
        return 1006;
    }
    GkPolyLoop* loop = nullptr;
    long status = face->StartEdgeLoop(loop);
    if (status != 1000) {
        GK_POLY_REPORT(status);
        return status;
    }
    GkVector3d P[4];
    my_rectangle_corners(placement, width, height, P);
    GkPolyVertex* V[4] = {nullptr, nullptr, nullptr, nullptr};
    if (tree) {
        GkExtent3d box;
        box.AddPoint3d(P[0]);
        box.AddPoint3d(P[3]);
        GkTA<GkObject*> found(0, nullptr, 0);
        found.SetContext(GetContext());
        status = tree->GetObjectsInBox(box, found);
        if (status != 1000) {
            GK_POLY_REPORT(status);
            return status;
        }
        for (unsigned long i = 0; i < found.GetSize(); ++i) {
            GkObject* object = found[i];
            if (!object || !object->IsKindOf(GK_TYPE_POLY_VERTEX))
                continue;
            GkPolyVertex* vertex = static_cast<GkPolyVertex*>(object);
            for (int k = 0; k < 4; ++k) {
                // The break leaves only the corner search, so if several vertices lie within
                // tolerance of one corner, the last one found is used.
                if ((vertex->GetPoint() - P[k]).LengthSquared() < tolerance * tolerance) {
                    V[k] = vertex;
                    break;
                }
            }
        }
    }
    if (edges)
        edges->ReSet();
    // The loop runs p0, p1, p3, p2.
    static const int sides[4][2] = {{0, 1}, {1, 3}, {3, 2}, {2, 0}};
    GkVector3d pendingEnd(0.0, 0.0, 0.0);
    GkPolyVertex* pendingVertex = nullptr;
    for (const auto& side : sides) {
        const int a = side[0], b = side[1];
        GkPolyEdge* edge = nullptr;
        status = loop->AddEdge(tolerance, P[a], P[b], V[a], V[b], this, edge, pendingEnd, pendingVertex);
        if (status != 1000) {
            GK_POLY_REPORT(status);
            return status;
        }
        // Each corner starts exactly one side, so a new vertex enters the tree once, and those
        // found in the tree are not added again. Storing it in V also lets the last side, 2-0,
        // name the vertex made by the first side as its end.
        if (!V[a] && tree) {
            V[a] = edge->GetStartVertex();
            GkExtent3d box;
            box.AddPoint3d(V[a]->GetPoint());
            status = tree->AddToSpatialTree(box, V[a], 0);
            if (status != 1000) {
                GK_POLY_REPORT(status);
                return status;
            }
        }
        if (edges)
            edges->Add(edge);
    }
    status = loop->FinishEdgeLoop(this, pendingEnd);
    if (status != 1000) {
        GK_POLY_REPORT(status);
        return status;
    }
    // The walk 0, 1, 3, 2 turns from X towards Y, so with positive sizes and a right-handed
    // placement the Z axis matches the loop's direction and no normal has to be computed.
    my_set_normal_cache(face, placement.GetZAxis());
    return 1000;
}

// Closes a hole with a new face glued to its rim. The hole edges must be listed head to tail, each
// ending where the next one starts. face is set only once every side has been glued; until then
// the caller sees null.
long GkPolyBrep::FillPlanarHole(GkPolyShell* shell, GkTA<GkPolyEdge*>& holeEdges, GkPolyFace*& face)
{
    face = nullptr;
    const unsigned long n = holeEdges.GetSize();
    if (n < 3) {
        GK_POLY_REPORT(1001);
        return 1001;
    }
    GkTA<GkVector3d> points(0, nullptr, 0);
    points.SetContext(GetContext());
    // The rim is walked backwards so that the new edges run against the hole edges. The test
    // decrements i after comparing, which lets an unsigned index count down through 0.
    for (unsigned long i = n; i-- > 0;)
        points.Add(holeEdges[i]->GetEndPoint());
    GkPolyFace* made = nullptr;
    long status = CreatePoly(shell, points, made);
    if (status != 1000) {
        GK_POLY_REPORT(status);
        return status;
    }
    GkTA<GkPolyEdge*> edges(0, nullptr, 0);
    edges.SetContext(GetContext());
    made->GetPolyEdges(edges);
    if (edges.GetSize() != n) {
        GK_POLY_REPORT(1001);
        return 1001;
    }
    GkTA<GkPolyEdge*> collapsed(0, nullptr, 0);
    collapsed.SetContext(GetContext());
    for (unsigned long j = 0; j < n; ++j) {
        // For n = 4 the points are the ends of hole edges 3, 2, 1 and 0. New edge 0 runs from the
        // end of hole edge 3 to the end of hole edge 2, which is the start of hole edge 3, so it
        // pairs with index 4 - 1 - 0 = 3. This relies on GetPolyEdges listing the edges in the
        // order they were added.
        status = GlueEdges(holeEdges[n - 1 - j], edges[j], 2, collapsed, nullptr);
        if (status != 1000) {
            GK_POLY_REPORT(status);
            return status;
        }
    }
    face = made;
    return 1000;
}

// Builds a rectangle between existing neighbours. Each of e0 to e3 is an edge starting at the
// corner of the same number, or null where there is none; its start vertex is reused for that
// corner.
long GkPolyBrep::CreateRectangle(double tolerance, GkVector3d p0, GkVector3d p1, GkVector3d p2, GkVector3d p3,
                                 GkPolyEdge* e0, GkPolyEdge* e1, GkPolyEdge* e2, GkPolyEdge* e3, GkVector3d normal,
                                 GkGrid2D* grid, GkPolyShell* shell, GkPolyFace*& face)
{
    face = nullptr;
    if (!grid) {
        GK_POLY_REPORT(1007);
        return 1007;
    }
    GkPolyFace* made = gkpoly_NewFace(this, tolerance, this, nullptr, shell);
    if (!made) {
        GK_POLY_REPORT(1006);
        return 1006;
    }
    // The face is handed out before its loop is built, so a failure further down returns its
    // status with face already set.
    face = made;
    GkPolyLoop* loop = nullptr;
    long status = made->StartEdgeLoop(loop);
    if (status != 1000) {
        GK_POLY_REPORT(status);
        return status;
    }
    const GkVector3d P[4] = {p0, p1, p2, p3};
    GkPolyEdge* E[4] = {e0, e1, e2, e3};
    GkPolyVertex* V[4];
    for (int k = 0; k < 4; ++k)
        V[k] = E[k] ? E[k]->GetStartVertex() : nullptr;
    // The loop runs p0, p1, p3, p2.
    static const int sides[4][2] = {{0, 1}, {1, 3}, {3, 2}, {2, 0}};
    GkVector3d pendingEnd(0.0, 0.0, 0.0);
    GkPolyVertex* pendingVertex = nullptr;
    for (int s = 0; s < 4; ++s) {
        const int a = sides[s][0], b = sides[s][1];
        GkPolyEdge* edge = nullptr;
        status = loop->AddEdge(tolerance, P[a], P[b], V[a], V[b], this, edge, pendingEnd, pendingVertex);
        if (status != 1000) {
            GK_POLY_REPORT(status);
            return status;
        }
        // A neighbour's side running back from b to a is glued to the new side.
        int glued = 0;
        // The new side runs from a to b, so a matching neighbour starts at b and ends at a. For
        // side 0 that is E[1], provided it ends at the vertex where the new edge starts. Vertices
        // are compared by pointer, so two separate vertices at the same position do not match.
        if (E[b] && E[b]->GetCCWPolyEdge() && E[b]->GetEndVertex() == edge->GetStartVertex()) {
            if (s == 0)
                GlueSimple(edge, E[b]);
            else
                GlueSimple(E[b], edge);
            glued = 1;
        }
        // Only a corner that had no vertex is entered in the grid, represented by the edge that
        // leaves it. The glued flag also ensures that edge is not read again after gluing.
        if (!V[a] && !glued) {
            if ((status = grid->AddPointObject(edge, edge->GetStartPoint())) != 1000) {
                GK_POLY_REPORT(status);
                return status;
            }
        }
    }
    loop->FinishEdgeLoop(this, pendingEnd);
    my_set_normal_cache(made, normal);
    return 1000;
}

// Finds, for each corner, an open edge that already leaves it, and passes the four on to
// CreateRectangle. P must hold the corners with P[3] opposite P[0], since these two span the
// search box.
long gkpoly_CreateGridRectangle(GkPolyBrep* brep, double tolerance, const GkVector3d* P, const GkVector3d& normal,
                                GkGrid2D* grid, GkPolyShell* shell, GkPolyFace*& face)
{
    face = nullptr;
    if (!grid) {
        GK_POLY_REPORT(1007);
        return 1007;
    }
    GkExtent3d box(P[0]);
    box.AddPoint3d(P[3]);
    // Widening the box by the tolerance lets it catch vertices that lie just outside the exact
    // corners.
    box.ExpandAbsolute(tolerance);
    // A rectangle meets a few corners of its neighbours: the list starts on
    // the stack.
    GkPolyEdge* foundBuffer[32];
    GkTA<GkPolyEdge*> found(32, foundBuffer, 0);
    found.SetContext(brep->GetContext());
    grid->GetObjectsInBox(box, found);
    GkPolyEdge* E[4] = {nullptr, nullptr, nullptr, nullptr};
    for (unsigned long i = 0; i < found.GetSize(); ++i) {
        GkPolyVertex* S = found[i] ? found[i]->GetStartVertex() : nullptr;
        if (!S)
            continue;
        for (int k = 0; k < 4; ++k) {
            if ((S->GetPoint() - P[k]).LengthSquared() < tolerance * tolerance) {
                // The last open edge leaving S in ring order, as a walk over
                // the list of its outgoing edges finds it; read off the ring.
                GkPolyEdge* const first = S->GetFirstPolyEdge();
                // The grid may return any edge at the vertex, even one that is no longer open, so
                // the whole ring is searched. If its edges are open, closed, open, the third one
                // ends up in E[k]. The walk stops on returning to the first edge or on a null;
                // with no open edge E[k] is left as it was.
                for (GkPolyEdge* e = first; e;) {
                    if (e->IsLamina())
                        E[k] = e;
                    e = e->GetNextEdgeAtV();
                    if (e == first)
                        break;
                }
                break;
            }
        }
    }
    long status = brep->CreateRectangle(tolerance, P[0], P[1], P[2], P[3], E[0], E[1], E[2], E[3], normal, grid,
                                        shell, face);
    if (status != 1000)
        GK_POLY_REPORT(status);
    return status;
}

// Turns the placement into corner points and leaves the neighbour search and gluing to
// gkpoly_CreateGridRectangle, with the placement's Z axis as the face normal.
long GkPolyBrep::CreateRectangle(double tolerance, double width, double height, const GkAxis2Placement& placement,
                                 GkGrid2D* grid, GkPolyShell* shell, bool, GkPolyFace*& face)
{
    face = nullptr;
    if (!grid) {
        GK_POLY_REPORT(1007);
        return 1007;
    }
    GkVector3d P[4];
    my_rectangle_corners(placement, width, height, P);
    return gkpoly_CreateGridRectangle(this, tolerance, P, placement.GetZAxis(), grid, shell, face);
}
