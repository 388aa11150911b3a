// Finding, repairing and filling the holes of a polygon model that should be
// closed, and removing vertices that only subdivide straight runs.
//
// A filled face shares the hole's vertices but not its edges: both rings
// stay lamina until a sewing pass glues them.

#include "GkPoly.h"

#include "GkContext.h"
#include "gkgu_tsect.h"
#include "gkos_error.h"

#include <cmath>
#include <set>

// Only reports the code, tagged with the line of the macro call; it does not leave the function,
// so each caller decides whether to return or carry on.
#define GK_POLY_REPORT(code) gkos_ErrorMessage((long)(code), "GkPoly", __LINE__, (unsigned short const*)0)

namespace {

// Removes every occurrence of the edge from the chain; 1 when it was there.
int my_take_out(GkTA<GkPolyEdge*>& chain, GkPolyEdge* edge)
{
    int found = 0;
    // Walking down from the end keeps the indices still to be visited valid after each RemoveAt.
    for (unsigned long i = chain.GetSize(); i-- > 0;)
        if (chain[i] == edge) {
            chain.RemoveAt(i, 1);
            found = 1;
        }
    return found;
}

int my_in(const GkTA<GkPolyEdge*>& list, GkPolyEdge* edge)
{
    unsigned long at = 0;
    return list.FindElement(edge, at);
}

} // namespace

// Walks end vertex to start vertex through the pool. Returns 1 with a closed ring in chain;
// returns 0 otherwise, and chain then holds either nothing or the open run through start. In both
// cases every edge in chain ends where the next one starts, which the fixing and filling code
// relies on.
int GkPolyBrep::FindLaminaLoop(GkTA<GkPolyEdge*>& pool, GkPolyEdge* start, GkTA<GkPolyEdge*>& chain)
{
    chain.ReSet();
    // Without a start edge the first non-null pool entry is used. Null entries are normal, because
    // FillLaminaHoles blanks out edges that are gone.
    if (!start) {
        for (unsigned long i = 0; i < pool.GetSize() && !start; ++i)
            start = pool[i];
        if (!start)
            return 0;
    }
    // Used edges are blanked in this copy, so the caller's pool stays as it was. Each step uses up
    // one entry, which also bounds both walks by the pool size.
    GkTA<GkPolyEdge*> copy(0, nullptr, 0);
    copy.SetContext(start->GetContext());
    copy.Append(pool);
    unsigned long at = 0;
    if (!copy.FindElement(start, at))
        return 0;
    copy[at] = nullptr;
    GkPolyVertex* const home = start->GetStartVertex();
    GkPolyEdge* current = start;
    for (;;) {
        chain.Add(current);
        GkPolyVertex* end = current->GetEndVertex();
        // Only a return to the first start vertex closes the ring. Passing through some other
        // vertex twice does not, and where several edges leave a vertex the first one in pool
        // order is taken, with no backtracking.
        if (end == home)
            return 1;
        GkPolyEdge* next = nullptr;
        for (unsigned long i = 0; i < copy.GetSize() && !next; ++i)
            if (copy[i] && copy[i] != current && copy[i]->GetStartVertex() == end) {
                next = copy[i];
                copy[i] = nullptr;
            }
        if (!next)
            break;
        current = next;
    }
    // The forward walk got stuck, so the run is extended backwards from start with the entries
    // that are left. Edges arrive here in reverse order.
    GkTA<GkPolyEdge*> back(0, nullptr, 0);
    back.SetContext(start->GetContext());
    current = start;
    for (;;) {
        GkPolyEdge* previous = nullptr;
        for (unsigned long i = 0; i < copy.GetSize() && !previous; ++i)
            if (copy[i] && copy[i] != current && copy[i]->GetEndVertex() == current->GetStartVertex()) {
                previous = copy[i];
                copy[i] = nullptr;
            }
        if (!previous)
            break;
        back.Add(previous);
        current = previous;
    }
    if (back.GetSize()) {
        GkTA<GkPolyEdge*> forward(0, nullptr, 0);
        forward.SetContext(start->GetContext());
        forward.Append(chain);
        chain.ReSet();
        // Reversing back and then adding the forward part restores the running order: with back =
        // [c, b] and forward = [start, d], the chain becomes b, c, start, d.
        for (unsigned long i = back.GetSize(); i-- > 0;)
            chain.Add(back[i]);
        chain.Append(forward);
    }
    return 0;
}

// Builds one face over the ring and then splits it into triangles. Returns 1 when at least one
// piece of the filling stays, 0 when nothing was added or kept, and otherwise an error status such
// as 1006.
long GkPolyBrep::FillLaminaHole(GkTA<GkPolyEdge*>& chain)
{
    if (chain.GetSize() <= 2)
        return 0;
    GkTA<GkPolyEdge*> between(0, nullptr, 0);
    between.SetContext(GetContext());
    // Checked for every side before anything is created. Two or more edges found between a side's
    // vertices mean the place is already taken. A filled hole can come up again from another of
    // its sides, and the new face's edges then join the same vertices.
    for (unsigned long k = chain.GetSize(); k-- > 0;) {
        chain[k]->GetStartVertex()->FindPolyEdgesBetween(chain[k]->GetEndVertex(), between);
        if (between.GetSize() >= 2)
            return 0;
    }
    // The new face takes its tolerance and its shell from the face beside the first side, so a
    // chain edge without a face or shell cannot be filled.
    GkPolyFace* first = chain[0]->GetPolyFace();
    GkPolyShell* shell = first ? first->GetPolyShell() : nullptr;
    if (!shell) {
        GK_POLY_REPORT(1006);
        return 1006;
    }
    GkPolyFace* face = new (this) GkPolyFace(first->GetTolerance(), nullptr, nullptr, shell);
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
    const double tol = face->GetTolerance();
    // The loop runs against the chain, as the missing face's loop would.
    GkPolyVertex* previous = chain[0]->GetStartVertex();
    // These two carry state from one AddEdge call to the next, and FinishEdgeLoop needs the final
    // pendingEnd, so they must live outside the loop.
    GkVector3d pendingEnd;
    GkPolyVertex* pendingVertex = nullptr;
    // For the chain a-b, b-c, c-a the walk starts at a and adds a-c, c-b and b-a, which returns to
    // a and closes the loop.
    for (unsigned long k = chain.GetSize(); k-- > 0;) {
        GkPolyVertex* to = chain[k]->GetStartVertex();
        GkPolyEdge* edge = nullptr;
        if ((status = loop->AddEdge(tol, previous->GetPoint(), to->GetPoint(), previous, to, this, edge, pendingEnd,
                                    pendingVertex)) != 1000) {
            GK_POLY_REPORT(status);
            return status;
        }
        previous = to;
    }
    if ((status = loop->FinishEdgeLoop(this, pendingEnd)) != 1000) {
        GK_POLY_REPORT(status);
        return status;
    }
    // Measures how far the hole is from flat: the largest distance of a ring vertex from the plane
    // through the face's point with the face's normal.
    const GkVector3d n = face->GetNormal(1, 0);
    const GkVector3d c = face->GetPoint(1);
    double deviation = 0.0;
    for (unsigned long k = 0; k < chain.GetSize(); ++k)
        deviation = std::fmax(deviation, std::fabs((chain[k]->GetStartPoint() - c).Dot(n)));
    GkTA<GkPolyFace*> made(0, nullptr, 0);
    made.SetContext(GetContext());
    // Moderately bent holes get the non-planar triangulation, and its success ends the work. With
    // a model tolerance of 1e-8 the limit is 1e-3. A hole bent more than that goes straight to the
    // piecewise pass below.
    if (deviation < 100000.0 * GetTolerance()) {
        if (face->TriangulateNonPlanar(made) == 1000)
            return 1;
        GK_POLY_REPORT(1001);
    }
    // A failed triangulation may have cut off pieces already: each piece it
    // left, the face included, is triangulated simply where it can be, and
    // what is still not flat within its tolerance goes. A bent polygon is
    // no valid face, and the hole is better left (partly) open than closed
    // by it.
    GkTA<GkPolyFace*> pieces(made);
    pieces.SetContext(GetContext());
    pieces.Add(face);
    GkTA<GkPolyFace*> more(0, nullptr, 0);
    more.SetContext(GetContext());
    GkTA<GkPolyEdge*> rest(0, nullptr, 0);
    rest.SetContext(GetContext());
    int kept = 0;
    // The list grows while it is walked. The size is read again each round, so pieces split off
    // here are checked in their turn.
    for (unsigned long i = 0; i < pieces.GetSize(); ++i) {
        GkPolyFace* piece = pieces[i];
        if (!piece->IsTriangle()) {
            // A failure is only reported, because the flatness test below still decides whether
            // the unsplit piece may stay.
            if (piece->TriangulateSimple(more) != 1000)
                GK_POLY_REPORT(1001);
            for (unsigned long k = 0; k < more.GetSize(); ++k)
                pieces.Add(more[k]);
        }
        // Edges, normal and centre are read after the split, since the piece may have a new
        // outline by then.
        piece->GetPolyEdges(rest);
        const GkVector3d restNormal = piece->GetNormal(1, 0);
        const GkVector3d restCentre = piece->GetPoint(1);
        double bent = 0.0;
        for (unsigned long k = 0; k < rest.GetSize(); ++k)
            bent = std::fmax(bent, std::fabs((rest[k]->GetStartPoint() - restCentre).Dot(restNormal)));
        // The limit here is the piece's own tolerance, far stricter than the one that chose the
        // triangulation: a piece bent by 0.002 with a tolerance of 0.001 is deleted.
        if (piece->IsDegenerate(0) || bent > piece->GetTolerance()) {
            if ((status = DeletePolyFace(piece)) != 1000) {
                GK_POLY_REPORT(status);
                return status;
            }
            continue;
        }
        kept = 1;
    }
    return kept;
}

// Simplifies a hole before it is filled. The chain is edited in place and stays usable as a ring.
// Edges that stop being sides of the hole are appended to removed, which is not cleared here, and
// the caller must drop them from its own lists. Returns 1000 on success, even if the chain ends up
// empty.
long GkPolyBrep::FixLaminaHoleProblem(double t, GkTA<GkPolyEdge*>& chain, GkTA<GkPolyEdge*>& removed)
{
    const GkContext* context = GetContext();
    // Taken before any edit, because the later phases change the chain's first and last entries.
    const int closed = chain.GetSize() && chain[chain.GetSize() - 1]->GetEndVertex() == chain[0]->GetStartVertex();
    int notFlat = 0;
    long status = 1000;

    // Phase 1: tiny edges.
    while (chain.GetSize() >= 3) {
        // The shortest side below t is looked up afresh each round, since a squeeze changes the
        // lengths of its neighbours. Every round takes at least this edge out of the chain, so the
        // loop ends.
        GkPolyEdge* e = nullptr;
        double shortest = t;
        for (unsigned long i = 0; i < chain.GetSize(); ++i) {
            const double length = chain[i]->Length();
            if (length < shortest) {
                shortest = length;
                e = chain[i];
            }
        }
        if (!e)
            break;
        // Face and neighbours are fetched before the squeeze, as the edge's links cannot be relied
        // on afterwards.
        GkPolyFace* f = e->GetPolyFace();
        GkPolyEdge* s = e->GetCCWPolyEdge();
        GkPolyEdge* p = e->GetCWPolyEdge();
        // Squeezing one side of a triangle lays the other two on top of each other, so the face
        // has to go as well.
        const int triangle = f && f->IsTriangle() && s && p;
        if (triangle) {
            // Neither of the other sides has a partner, so the triangle hangs on nothing through
            // them and is deleted whole instead of being squeezed. Its edges are recorded and
            // taken out of the chain first, while the pointers are still good.
            if (!s->GetRadial() && !p->GetRadial()) {
                removed.Add(p);
                removed.Add(s);
                removed.Add(e);
                my_take_out(chain, p);
                my_take_out(chain, s);
                my_take_out(chain, e);
                if ((status = DeletePolyFace(f)) != 1000) {
                    GK_POLY_REPORT(status);
                    return status;
                }
                continue;
            }
            // Take a triangle with e from a to b, s from b to c and p from c to a. Once a and b
            // merge, p's partner running from a to c covers the same stretch as s, so it takes
            // over the place of s in the chain. Both assignments are tried, because either side
            // may be the one in the chain.
            GkPolyEdge* pair[2][2] = {{s, p}, {p, s}}; // {in the chain, across}
            for (int k = 0; k < 2; ++k) {
                GkPolyEdge* inChain = pair[k][0];
                GkPolyEdge* across = pair[k][1];
                unsigned long at = 0;
                if (!chain.FindElement(inChain, at))
                    continue;
                if (GkPolyEdge* partner = across->GetRadial()) {
                    chain[at] = partner;
                } else {
                    // No partner can take over the place, so this side is squeezed to its end
                    // vertex and leaves the chain.
                    if ((status = SqueezeEdge(inChain, inChain->GetEndVertex(), 1)) != 1000) {
                        GK_POLY_REPORT(status);
                        return status;
                    }
                    my_take_out(chain, inChain);
                }
                break;
            }
            removed.Add(p);
            removed.Add(s);
        }
        GkPolyVertex* keep = e->GetStartVertex();
        if ((status = SqueezeEdge(e, keep, 1)) != 1000) {
            GK_POLY_REPORT(status);
            return status;
        }
        removed.Add(e);
        my_take_out(chain, e);
        if (triangle && (status = DeletePolyFace(f)) != 1000) {
            GK_POLY_REPORT(status);
            return status;
        }
    }

    // Phase 2: sides nearly on the line of the longest one.
    if (closed && chain.GetSize() > 2) {
        // The longest side gives the most stable direction for the line A + D * u.
        unsigned long longest = 0;
        for (unsigned long i = 1; i < chain.GetSize(); ++i)
            if (chain[i]->Length() > chain[longest]->Length())
                longest = i;
        const GkVector3d A = chain[longest]->GetStartPoint();
        const GkVector3d D = chain[longest]->GetEndPoint() - A;
        // The starts of these two sides are the ends of the longest side and define the line, so
        // they must not move. With five sides and longest = 4, after wraps to 0.
        const unsigned long after = (longest + 1) % chain.GetSize();
        for (unsigned long i = 0; i < chain.GetSize(); ++i) {
            if (i == longest || i == after)
                continue;
            GkPolyVertex* v = chain[i]->GetStartVertex();
            double distance = 0.0, u = 0.0;
            if ((status = gkgu_LinePointDistance(A, D, v->GetPoint(), distance)) != 1000) {
                GK_POLY_REPORT(status);
                return status;
            }
            if (distance >= t) {
                // One vertex at distance t or more is enough to show that the hole has real width.
                // The remaining vertices are still pulled onto the line where they are close to
                // it.
                notFlat = 1;
                continue;
            }
            if ((status = gkgu_LineClosestPoint(A, D, v->GetPoint(), u)) != 1000) {
                GK_POLY_REPORT(status);
                return status;
            }
            // D is not normalised, so u counts in lengths of the longest side: with D = (4, 0, 0)
            // and u = 0.5 the vertex lands 2 units from A.
            v->SetPoint(A + D * u);
            if ((status = v->UpdateMovedVertex(0, 1)) != 1000) {
                GK_POLY_REPORT(status);
                return status;
            }
        }
    }

    // Phase 3: narrow slits, zipped shut.
    GkTA<GkPolyEdge*> copy(0, nullptr, 0);
    // Keeps the sides as they were before zipping, since phase 4 must also look around the
    // vertices of sides that leave the chain here.
    copy.SetContext(context);
    copy.Append(chain);
    // Each zip takes two sides out, so starting with at least four leaves at least two.
    while (chain.GetSize() >= 4) {
        const unsigned long n = chain.GetSize();
        unsigned long q = n;
        double best = t;
        for (unsigned long i = 0; i < n; ++i) {
            // Compares the two open ends of a pair of consecutive sides. For a-b and b-c it is the
            // distance from a to c; when that is small, the pair forms a narrow V that can be
            // closed. The narrowest one goes first.
            const double d = (chain[i]->GetStartPoint() - chain[(i + 1) % n]->GetEndPoint()).Length();
            if (d < best) {
                best = d;
                q = i;
            }
        }
        if (q == n)
            break;
        GkPolyEdge* e1 = chain[q];
        GkPolyEdge* e2 = chain[(q + 1) % n];
        GkPolyVertex* v = e1->GetStartVertex();
        // Moves the open end of the first side onto that of the second, so that both edges span
        // the same two points before they are glued.
        v->SetPoint(e2->GetEndPoint());
        GkTA<GkPolyEdge*> scratch(0, nullptr, 0);
        scratch.SetContext(context);
        if ((status = GlueEdges(e1, e2, (GkOrTy)2, scratch, nullptr)) != 1000) {
            GK_POLY_REPORT(status);
            return status;
        }
        my_take_out(chain, e1);
        my_take_out(chain, e2);
        if ((status = v->UpdateMovedVertex(0, 0)) != 1000) {
            GK_POLY_REPORT(status);
            return status;
        }
        // Glued edges are listed although they were not deleted as such: they are no longer sides
        // of a hole, and the caller must not start a loop from them.
        removed.Add(e1);
        removed.Add(e2);
    }

    // Phase 4: faces folded onto their neighbours, and degenerate ones.
    if (chain.GetSize() > 1 && removed.GetSize()) {
        // Faces are collected first and deleted afterwards, so that the walks below never step
        // through a deleted face.
        GkTA<GkPolyFace*> collected(0, nullptr, 0);
        GkTA<GkPolyEdge*> ring(0, nullptr, 0);
        collected.SetContext(context);
        ring.SetContext(context);
        for (unsigned long i = 0; i < copy.GetSize(); ++i) {
            GkPolyVertex* v = copy[i]->GetStartVertex();
            if (!v)
                continue;
            v->GetStartingPolyEdges(ring);
            for (unsigned long k = 0; k < ring.GetSize(); ++k) {
                GkPolyEdge* r = ring[k];
                GkPolyFace* face = r->GetPolyFace();
                if (!face)
                    continue;
                // Limits the walk to one round of the outer loop, even if it never meets a side of
                // the hole.
                const unsigned long steps = face->GetOuterLoopEdgesCount();
                GkPolyEdge* c = r;
                for (unsigned long step = 0; c && step < steps; ++step) {
                    if (GkPolyEdge* partner = c->GetRadial()) {
                        GkPolyFace* mine = c->GetPolyFace();
                        GkPolyFace* theirs = partner->GetPolyFace();
                        // Degenerate faces are tested first and skip the angle test. Either side
                        // of the edge may be collected.
                        const int d1 = mine && mine->IsDegenerate(1);
                        const int d2 = theirs && theirs->IsDegenerate(1);
                        if (d1 || d2) {
                            if (d1)
                                collected.AddUnique(mine);
                            if (d2)
                                collected.AddUnique(theirs);
                            break;
                        }
                        double angle = 0.0;
                        if ((status = c->ComputeBinormal().AngleBetween(partner->ComputeBinormal(), angle)) != 1000) {
                            GK_POLY_REPORT(status);
                            return status;
                        }
                        // Faces that continue flat across an edge have binormals pointing apart,
                        // about pi; near zero means that both lie on the same side, one folded
                        // onto the other. Only the face being walked is collected here.
                        if (angle < 1e-6) {
                            collected.AddUnique(mine);
                            break;
                        }
                    }
                    c = c->GetCCWPolyEdge();
                    if (c && my_in(chain, c))
                        break;
                }
            }
        }
        GkTA<GkPolyEdge*> faceEdges(0, nullptr, 0);
        faceEdges.SetContext(context);
        // The edges of each face are recorded and taken out of the chain before the face is
        // deleted, because they cannot be asked for afterwards.
        for (unsigned long i = 0; i < collected.GetSize(); ++i) {
            collected[i]->GetPolyEdges(faceEdges);
            for (unsigned long k = 0; k < faceEdges.GetSize(); ++k) {
                removed.Add(faceEdges[k]);
                my_take_out(chain, faceEdges[k]);
            }
            if ((status = DeletePolyFace(collected[i])) != 1000) {
                GK_POLY_REPORT(status);
                return status;
            }
        }
    }
    // Every vertex was within t of one line, so the hole has no area left. An empty chain makes
    // FillLaminaHole return 0 without adding a face.
    if (closed && !notFlat)
        chain.ReSet();
    return 1000;
}

// For each closed ring of lamina edges: find it, simplify it, blank out the edges that dropped
// out, then fill what remains. Open runs are left alone. Errors while fixing end the whole run,
// but a hole that cannot be filled does not keep the next ones from being tried.
long GkPolyBrep::FillLaminaHoles()
{
    const GkContext* context = GetContext();
    GkTA<GkPolyEdge*> pool(0, nullptr, 0), chain(0, nullptr, 0), removed(0, nullptr, 0);
    pool.SetContext(context);
    chain.SetContext(context);
    removed.SetContext(context);
    GetUnMarked2LaminaEdges(pool);
    long status = 1000;
    for (unsigned long i = 0; i < pool.GetSize(); ++i) {
        if (!pool[i] || FindLaminaLoop(pool, pool[i], chain) != 1)
            continue;
        if ((status = FixLaminaHoleProblem(10000.0 * GetTolerance(), chain, removed)) != 1000) {
            GK_POLY_REPORT(status);
            return status;
        }
        // Entries are set to null instead of being erased, so the index i of the outer loop stays
        // right. This must happen before the next FindLaminaLoop, which reads the vertices of
        // every non-null entry.
        for (unsigned long k = 0; k < removed.GetSize(); ++k)
            for (unsigned long j = 0; j < pool.GetSize(); ++j)
                if (pool[j] == removed[k])
                    pool[j] = nullptr;
        FillLaminaHole(chain);
    }
    GkTA<GkPolyFace*> faces(0, nullptr, 0);
    faces.SetContext(context);
    // The final sweep covers all faces of the model, not only those added here, because squeezing
    // and moving vertices can flatten neighbouring faces too.
    GetPolyFaces(faces);
    for (unsigned long i = 0; i < faces.GetSize(); ++i)
        if (faces[i]->IsDegenerate(0) && (status = DeletePolyFace(faces[i])) != 1000) {
            GK_POLY_REPORT(status);
            return status;
        }
    return 1000;
}

// Removes boundary vertices that lie within tolerance of the straight segment between their two
// neighbours on the boundary.
long GkPolyBrep::RemoveLaminaVertices(double tolerance)
{
    const GkContext* context = GetContext();
    GkTA<GkPolyEdge*> edges(0, nullptr, 0), incident(0, nullptr, 0), removed(0, nullptr, 0);
    edges.SetContext(context);
    incident.SetContext(context);
    removed.SetContext(context);
    GetLaminaEdges(edges);
    // Deleting a vertex deletes edges still listed: those are skipped.
    std::set<GkPolyEdge*> dead;
    long status = 1000;
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        GkPolyEdge* e = edges[i];
        // Only the pointer value is compared, so a deleted edge is never dereferenced.
        if (dead.count(e))
            continue;
        GkPolyVertex* v = e->GetStartVertex();
        v->GetPolyEdges(incident);
        // Exactly two edges, both lamina, means that nothing else meets at this vertex and no
        // other face loses a corner with it.
        if (incident.GetSize() != 2 || !incident[0]->IsLamina() || !incident[1]->IsLamina())
            continue;
        GkPolyEdge* p = e->GetCWPolyEdge();
        if (!p)
            continue;
        const GkVector3d A = p->GetStartPoint(), B = e->GetEndPoint();
        // Neighbours closer than 1e-12 (squared, 1e-24) give no usable segment, and joining them
        // would leave an edge without length.
        if ((A - B).LengthSquared() < 1e-24)
            continue;
        double distance = 0.0, u = 0.0;
        // The distance is to the segment, not to the endless line. With A at x = 0, B at x = 1 and
        // the vertex at x = 3, it is 2, so the tip of a spike is kept although all three points
        // are in line.
        if ((status = gkgu_SegmentPointDistance(A, B, v->GetPoint(), distance, u)) != 1000) {
            GK_POLY_REPORT(status);
            return status;
        }
        if (distance > tolerance)
            continue;
        if ((status = DeleteTopologicalVertex(v, removed)) != 1000) {
            GK_POLY_REPORT(status);
            return status;
        }
        for (unsigned long k = 0; k < removed.GetSize(); ++k)
            dead.insert(removed[k]);
    }
    return 1000;
}

// Takes no tolerance: IsTopologicalVertex alone decides what goes. Vertices deleted before a
// failure stay deleted.
long GkPolyBrep::RemoveVerticesBetweenColinearEdges()
{
    GkTA<GkPolyVertex*> vertices(0, nullptr, 0);
    GkTA<GkPolyEdge*> removed(0, nullptr, 0);
    vertices.SetContext(GetContext());
    removed.SetContext(GetContext());
    GetPolyVertices(vertices);
    for (unsigned long i = 0; i < vertices.GetSize(); ++i) {
        // Asked right before each deletion, so the answer reflects the vertices already removed in
        // this sweep.
        if (!vertices[i]->IsTopologicalVertex())
            continue;
        long status = DeleteTopologicalVertex(vertices[i], removed);
        if (status != 1000) {
            GK_POLY_REPORT(status);
            return status;
        }
    }
    return 1000;
}
