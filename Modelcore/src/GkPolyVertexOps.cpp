// Removing a vertex that only subdivides the edges through it.

#include "GkPoly.h"

#include "GkContext.h"
#include "gkos_error.h"

#include <algorithm>
#include <unordered_map>

// Edits and checks a polygon mesh in which edges lying on the same segment are chained together as
// radials. The edits share a pattern: unlink or squeeze out edges, then glue together the ones
// left facing each other. Deleting an edge leaves stale pointers in lists gathered earlier, so
// loops over such lists blank the entries before reaching them. The closing check changes no
// topology and lists the faces that keep the mesh from being a closed solid. Status 1000 means
// success; a call that stops on another status keeps the changes already made.
#define GK_POLY_REPORT(code) gkos_ErrorMessage((long)(code), "GkPoly", __LINE__, (unsigned short const*)0)

namespace {

// Takes an edge out of its loop, its radial ring and its vertex's ring and
// deletes it; the edge before it then runs on to its end.
void my_remove_edge(GkPolyEdge* edge, GkPolyBrep* brep)
{
    if (edge->GetOwner())
        edge->GetOwner()->Remove(edge);
    edge->MakeLamina();
    if (edge->GetStartVertex())
        edge->GetStartVertex()->RemovePolyEdge(edge);
    // Calling operator delete directly runs no destructor, so the links to the loop, the radials
    // and the vertex have to be undone above first.
    GkPolyEdge::operator delete(edge, brep);
}

} // namespace

// Each edge leaving the vertex V is deleted so that its predecessor spans the gap. With A to V to
// B, deleting V to B leaves the predecessor running A to B; the opposite side loses V to A in the
// same way, and the two long edges are glued. The pointers in removed refer to edges already
// deleted, so a caller may compare them but not dereference them.
long GkPolyBrep::DeleteTopologicalVertex(GkPolyVertex* vertex, GkTA<GkPolyEdge*>& removed)
{
    removed.ReSet();
    if (!vertex) {
        GK_POLY_REPORT(1006);
        return 1006;
    }
    GkTA<GkPolyEdge*> ring(0, nullptr, 0);
    vertex->GetStartingPolyEdges(ring);
    // Three or more edges starting here mean the vertex is a real junction. The call refuses
    // before anything has changed.
    if (ring.GetSize() >= 3) {
        GK_POLY_REPORT(1001);
        return 1001;
    }
    for (unsigned long i = 0; i < ring.GetSize(); ++i) {
        GkPolyEdge* e = ring[i];
        if (!e)
            continue;
        // Both neighbours must be read now, because e is gone after the removal below.
        GkPolyEdge* r = e->GetRadial();
        GkPolyEdge* p = e->GetCWPolyEdge();
        removed.Add(e);
        my_remove_edge(e, this);
        if (r) {
            GkPolyEdge* after = r->GetCCWPolyEdge();
            // The successor of r leaves the same vertex, so it may still be waiting in ring.
            // Blanking its entry prevents a second deletion.
            for (unsigned long k = i + 1; k < ring.GetSize(); ++k)
                if (ring[k] == after)
                    ring[k] = nullptr;
            if (after && after != r) {
                removed.Add(after);
                my_remove_edge(after, this);
            }
        }
        // In a loop of one edge p is e itself and already deleted, so there is nothing to glue.
        // Orientation 2 is for edges running in opposite directions.
        if (p && r && p != e) {
            GkTA<GkPolyEdge*> collapsed(0, nullptr, 0);
            long status = GlueEdges(p, r, 2, collapsed, nullptr);
            if (status != 1000) {
                GK_POLY_REPORT(status);
                return status;
            }
        }
    }
    long status = DeleteStandalonePolyVertex(vertex);
    if (status != 1000) {
        GK_POLY_REPORT(status);
        return status;
    }
    return 1000;
}

// ---- edges between vertices, vertex combination, coincident faces -------------

long GkPolyVertex::FindPolyEdgesBetween(GkPolyVertex* other, GkTA<GkPolyEdge*>& edges) const
{
    edges.ReSet();
    GkTA<GkPolyEdge*> ring(0, nullptr, 0);
    ring.SetContext(GetContext());
    GetStartingPolyEdges(ring);
    // Each pass catches one direction: first edges from this vertex to other, then edges from
    // other back here. AddUnique matters when other is this vertex, since both passes then find
    // the same edges.
    for (unsigned long i = 0; i < ring.GetSize(); ++i)
        if (ring[i]->GetEndVertex() == other)
            edges.AddUnique(ring[i]);
    if (other) {
        other->GetStartingPolyEdges(ring);
        for (unsigned long i = 0; i < ring.GetSize(); ++i)
            if (ring[i]->GetEndVertex() == this)
                edges.AddUnique(ring[i]);
    }
    return 1000;
}

namespace {

// Tells how badly the faces around one vertex would fit if it were moved to the position of the
// other. The result is 0 when there are no faces.
double my_max_deviation(GkPolyVertex* vertex, GkPolyVertex* around)
{
    GkTA<GkPolyFace*> faces(0, nullptr, 0);
    faces.SetContext(vertex->GetContext());
    around->GetPolyFaces(faces);
    double worst = 0.0;
    for (unsigned long i = 0; i < faces.GetSize(); ++i)
        worst = std::max(worst, vertex->GetFaceDeviation(faces[i]));
    return worst;
}

// The limit is on the squared length, so a binormal shorter than 1e-12 is rejected: it gives no
// dependable direction for an angle.
int my_binormals_usable(GkPolyEdge* a, GkPolyEdge* b)
{
    return a->ComputeBinormal().LengthSquared() >= 1e-24 && b->ComputeBinormal().LengthSquared() >= 1e-24;
}

} // namespace

// Tries three routes in order: squeeze an edge that already joins the two vertices, else make such
// an edge inside a face they share and squeeze that, else hand the edges of other over to kept.
// The output edges are filled only by the first route, and faces only by the first two.
long GkPolyBrep::CombineCoincidentVertices(GkPolyVertex* kept, GkPolyVertex* other, GkTA<GkPolyEdge*>& edges,
                                           GkTA<GkPolyFace*>& faces)
{
    edges.ReSet();
    faces.ReSet();
    if (!kept || !other) {
        GK_POLY_REPORT(1006);
        return 1006;
    }
    if (kept == other)
        return 1000;
    const GkContext* context = GetContext();
    GkTA<GkPolyEdge*> E1(0, nullptr, 0), E2(0, nullptr, 0), ring(0, nullptr, 0), scratch(0, nullptr, 0);
    E1.SetContext(context);
    E2.SetContext(context);
    ring.SetContext(context);
    scratch.SetContext(context);
    kept->GetPolyEdges(E1);
    other->GetPolyEdges(E2);
    GkPolyEdge* J = nullptr;
    for (unsigned long i = 0; i < E1.GetSize(); ++i) {
        GkPolyEdge* s = E1[i];
        if (s->GetOtherVertex(kept) != other)
            continue;
        unsigned long at = 0;
        // ring holds the radials of the last joining edge seen. An edge already in it needs no
        // glue; one outside it is glued on, so that a single squeeze can collapse them together.
        if (J && !ring.FindElement(s, at)) {
            GkPolyEdge* first = ring[0];
            const GkOrTy orientation = first->GetStartVertex() == s->GetStartVertex() ? (GkOrTy)1 : (GkOrTy)2;
            GlueEdges(first, s, orientation, scratch, nullptr); // a refused glue leaves the edges apart
        }
        J = s;
        J->GetAllRadials(ring);
    }
    if (J) {
        J->GetAllRadials(edges);
        for (unsigned long i = 0; i < edges.GetSize(); ++i)
            if (GkPolyFace* f = edges[i]->GetPolyFace())
                faces.Add(f);
    } else {
        GkTA<GkPolyFace*> shared(0, nullptr, 0);
        shared.SetContext(context);
        for (unsigned long i = 0; i < E1.GetSize(); ++i) {
            GkPolyFace* f = E1[i]->GetPolyFace();
            if (!f)
                continue;
            for (unsigned long k = 0; k < E2.GetSize(); ++k)
                if (E2[k]->GetPolyFace() == f) {
                    shared.AddUnique(f);
                    break;
                }
        }
        for (unsigned long i = 0; i < shared.GetSize() && !J; ++i) {
            GkVector3d d = other->GetPoint() - kept->GetPoint();
            double length = d.Length();
            // The two points must lie further apart than the 1e-12 tolerance passed to
            // MakeEdgeInFace. Identical points get an arbitrary x direction of length 1e-12, which
            // is scaled by 2e-12 / 1e-12 = 2, putting other 2e-12 away from kept.
            if (length == 0.0) {
                d = GkVector3d(1e-12, 0.0, 0.0);
                length = 1e-12;
            }
            if (length <= 1e-12)
                other->SetPoint(kept->GetPoint() + d * (2e-12 / length));
            GkPolyEdge* made = nullptr;
            GkPolyLoop* loop = nullptr;
            GkPolyFace* split = nullptr;
            if (MakeEdgeInFace(shared[i], kept, other, 1e-12, made, loop, split) == 1000 && made) {
                J = made;
                faces.Add(shared[i]);
                if (split)
                    faces.Add(split);
            }
        }
    }
    long status = 1000;
    if (J) {
        // The surviving vertex takes whichever position disturbs the other's faces less. If kept
        // is 0.3 off the faces around w, but w only 0.1 off those around kept, kept moves to w.
        // This must precede the squeeze, while both vertices still have their own faces.
        GkPolyVertex* w = J->GetOtherVertex(kept);
        if (w && my_max_deviation(kept, w) > my_max_deviation(w, kept))
            kept->SetPoint(w->GetPoint());
        if ((status = SqueezeEdge(J, kept, 1)) != 1000)
            GK_POLY_REPORT(status);
        return status;
    }
    // The loop always takes the first edge, so it relies on each removal advancing the head; it
    // ends when other has no edges and can be deleted.
    while (GkPolyEdge* e = other->GetFirstPolyEdge()) {
        if (other->RemovePolyEdge(e) != 1000) {
            GK_POLY_REPORT(1001);
            return 1001;
        }
        kept->AddPolyEdge(e);
    }
    if ((status = DeleteStandalonePolyVertex(other)) != 1000)
        GK_POLY_REPORT(status);
    return status;
}

// Looks for two triangles folded onto each other across a manifold edge, seen as an angle below
// the limit between their binormals. Each such pair is squeezed flat and deleted, adding 2 to
// count; degenerate faces are swept up and counted at the end.
long GkPolyBrep::RemoveCoincidentFaces(double angle, unsigned long& count)
{
    count = 0;
    const GkContext* context = GetContext();
    GkTA<GkPolyEdge*> edges(0, nullptr, 0), faceEdges(0, nullptr, 0);
    edges.SetContext(context);
    faceEdges.SetContext(context);
    GetPolyEdges(edges);
    std::unordered_map<GkPolyEdge*, unsigned long> where;
    where.reserve(edges.GetSize());
    for (unsigned long i = 0; i < edges.GetSize(); ++i)
        where[edges[i]] = i;
    // The map gives the slot of an edge without a search. Its entry is erased as well, so calling
    // this twice for one edge is harmless.
    auto nullify = [&](GkPolyEdge* dead) {
        auto it = where.find(dead);
        if (it != where.end()) {
            edges[it->second] = nullptr;
            where.erase(it);
        }
    };
    long status = 1000;
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        GkPolyEdge* e = edges[i];
        if (!e || !e->IsManifold())
            continue;
        GkPolyEdge* r = e->GetRadial();
        GkPolyFace* f = e->GetPolyFace();
        GkPolyFace* g = r ? r->GetPolyFace() : nullptr;
        if (!f || !g || !f->IsTriangle() || !g->IsTriangle())
            continue;
        if (f->IsDegenerate(0) || g->IsDegenerate(0) || !my_binormals_usable(e, r))
            continue;
        double between = 0.0;
        if ((status = e->ComputeBinormal().AngleBetween(r->ComputeBinormal(), between)) != 1000) {
            GK_POLY_REPORT(status);
            return status;
        }
        if (between >= angle)
            continue;
        nullify(e);
        nullify(r);
        // Collapsing the shared edge turns both triangles into loops of two edges, which is what
        // the size check below insists on.
        if ((status = SqueezeEdge(e, e->GetStartVertex(), 1)) != 1000) {
            GK_POLY_REPORT(status);
            return status;
        }
        GkPolyEdge* partners[2][2] = {{nullptr, nullptr}, {nullptr, nullptr}};
        GkPolyFace* pair[2] = {f, g};
        for (int k = 0; k < 2; ++k) {
            pair[k]->GetPolyEdges(faceEdges);
            if (faceEdges.GetSize() != 2) {
                GK_POLY_REPORT(1001);
                return 1001;
            }
            for (int m = 0; m < 2; ++m) {
                nullify(faceEdges[m]);
                // The radials must be fetched before DeletePolyFace, since they are the outer
                // neighbours that need joining once the face between them is gone.
                partners[k][m] = faceEdges[m]->GetRadial();
            }
            if ((status = DeletePolyFace(pair[k])) != 1000) {
                GK_POLY_REPORT(status);
                return status;
            }
            ++count;
            GkPolyEdge* q = partners[k][0];
            GkPolyEdge* r2 = partners[k][1];
            // Gluing needs two neighbours that run between the same vertices in opposite
            // directions. Otherwise they stay apart and the next face is handled.
            if (!q || !r2 || q->GetStartVertex() != r2->GetEndVertex() || q->GetEndVertex() != r2->GetStartVertex())
                continue;
            GkPolyFace* qf = q->GetPolyFace();
            GkPolyFace* rf = r2->GetPolyFace();
            if (!qf || !rf || qf->IsDegenerate(0) || rf->IsDegenerate(0) || !my_binormals_usable(q, r2))
                continue;
            double open = 0.0;
            if ((status = q->ComputeBinormal().AngleBetween(r2->ComputeBinormal(), open)) != 1000) {
                GK_POLY_REPORT(status);
                return status;
            }
            // Neighbours that are themselves folded within the limit are not glued, as that would
            // create another coincident pair.
            if (open > angle) {
                GkTA<GkPolyEdge*> scratch(0, nullptr, 0);
                scratch.SetContext(context);
                if ((status = GlueEdges(q, r2, (GkOrTy)2, scratch, nullptr)) != 1000) {
                    GK_POLY_REPORT(status);
                    return status;
                }
            }
        }
    }
    GkTA<GkPolyFace*> faces(0, nullptr, 0);
    faces.SetContext(context);
    GetPolyFaces(faces);
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        if (!faces[i]->IsDegenerate(0))
            continue;
        if ((status = DeletePolyFace(faces[i])) != 1000) {
            GK_POLY_REPORT(status);
            return status;
        }
        ++count;
    }
    return 1000;
}

namespace {

// The edges joining two vertices, in either direction.
unsigned long my_count_edges_between(GkPolyVertex* a, GkPolyVertex* b)
{
    unsigned long count = 0;
    GkPolyVertex* ends[2] = {a, b};
    for (int k = 0; k < 2; ++k) {
        GkPolyEdge* first = ends[k]->GetFirstPolyEdge();
        // The walk copes with a ring that closes on its first edge and with a chain that ends in
        // null.
        for (GkPolyEdge* x = first; x;) {
            if (x->GetEndVertex() == ends[1 - k])
                ++count;
            x = x->GetNextEdgeAtV();
            if (x == first)
                break;
        }
    }
    return count;
}

} // namespace

// Returns 1 when no face is bad, which includes a mesh without faces. Each bad face is listed
// once, however many of its edges fail.
int GkPolyBrep::IsManifoldSolid(GkTA<GkPolyFace*>& badFaces) const
{
    badFaces.ReSet();
    GkTA<GkPolyFace*> faces(0, nullptr, 0);
    GkTA<GkPolyEdge*> edges(0, nullptr, 0);
    faces.SetContext(GetContext());
    edges.SetContext(GetContext());
    GetPolyFaces(faces);
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        faces[i]->GetPolyEdges(edges);
        bool bad = false;
        // A face whose every edge pairs with the same other face lies back
        // to back with it (a fin): sound rings that enclose nothing.
        GkPolyFace* twin = nullptr;
        bool backToBack = edges.GetSize() > 0;
        for (unsigned long k = 0; k < edges.GetSize() && !bad; ++k) {
            GkPolyEdge* e = edges[k];
            if (!e->IsManifold()) {
                // An edge that is not manifold is tolerated if it carries the second mark, but it
                // still rules out the back-to-back case.
                bad = !e->IsMarked2();
                backToBack = false;
                continue;
            }
            // A sound ring must also be the only one on its segment.
            if (my_count_edges_between(e->GetStartVertex(), e->GetEndVertex()) != 2)
                bad = true;
            GkPolyFace* other = e->GetRadial()->GetPolyFace();
            if (k == 0)
                twin = other;
            if (!other || other != twin || other == faces[i])
                backToBack = false;
        }
        if (!bad && backToBack) {
            GkTA<GkPolyEdge*> twinLoop(0, nullptr, 0);
            twinLoop.SetContext(GetContext());
            twin->GetPolyEdges(twinLoop);
            // Equal edge counts show that the twin has no further edges leading elsewhere. Two
            // triangles glued along all three edges are therefore both reported, while a twin with
            // four edges is not matched by a triangle.
            bad = twinLoop.GetSize() == edges.GetSize();
        }
        if (bad)
            badFaces.Add(faces[i]);
    }
    return badFaces.GetSize() == 0;
}
