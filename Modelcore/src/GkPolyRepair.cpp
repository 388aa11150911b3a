// Repairs of a sewn triangle mesh that should bound a solid: faces that are
// not proper triangles, cracks, degenerate and folded faces, holes; the
// driver iterates sewing and repair until the mesh closes.

#include "GkPoly.h"

#include "GkContext.h"
#include "gkos_error.h"

#include <unordered_map>

// These are macros so that __LINE__ gives the line of the failing call. They only report, so each
// caller still has to return or carry on by itself.
#define GK_POLY_REPORT(code) gkos_ErrorMessage((long)(code), "GkPoly", __LINE__, (unsigned short const*)0)
#define GK_POLY_REPORT_TEXT(code, text) \
    gkos_ErrorMessage((long)(code), "GkPoly", __LINE__, reinterpret_cast<unsigned short const*>(text))

namespace {

// The coincident-face angle of the cleanup: 0.1 degree.
constexpr double my_coincidence_angle = 0.0017453292519943296;

// Whether a face of more than one edge has an edge from a vertex back to
// itself, as a squeeze leaves where the face had its own edge between the
// two squeezed vertices. Far from the origin the degeneracy test's fixed
// distance lies below the rounding of the coordinates and misses it.
bool my_folds_onto_vertex(GkPolyFace* face, GkTA<GkPolyEdge*>& edges)
{
    face->GetPolyEdges(edges);
    // The size test sits in the loop condition, so a face with a single edge returns false even
    // when that edge closes on itself.
    for (unsigned long i = 0; edges.GetSize() > 1 && i < edges.GetSize(); ++i)
        if (edges[i]->GetStartVertex() == edges[i]->GetEndVertex())
            return true;
    return false;
}

// Deletes every face that its cached normal calls degenerate, and every
// face folded onto one of its vertices.
long my_delete_degenerate(GkPolyBrep* brep, int recompute)
{
    // The faces are listed before any is deleted, so the deletions do not disturb the walk. The
    // edge array is reused from face to face.
    GkTA<GkPolyFace*> faces(0, nullptr, 0);
    faces.SetContext(brep->GetContext());
    GkTA<GkPolyEdge*> edges(0, nullptr, 0);
    edges.SetContext(brep->GetContext());
    brep->GetPolyFaces(faces);
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        if (!faces[i]->IsDegenerate(recompute) && !my_folds_onto_vertex(faces[i], edges))
            continue;
        // 1000 is the success status throughout. A failure ends the pass at once: faces already
        // deleted stay deleted, and the rest are not looked at.
        long status = brep->DeletePolyFace(faces[i]);
        if (status != 1000) {
            GK_POLY_REPORT(status);
            return status;
        }
    }
    return 1000;
}

// Sewing with T-junctions up to five times, removing coincident faces
// between rounds while that removes any.
long my_sew_rounds(GkPolyBrep* brep, unsigned long& open)
{
    // All three ways out (nothing open, nothing removed, five rounds done) return 1000. Callers
    // must therefore read open, as the last Sew set it, to learn whether the mesh closed.
    for (int round = 0; round < 5; ++round) {
        unsigned long glued = 0, removed = 0;
        long status = brep->Sew(brep->GetTolerance(), 1, 1, 1, glued, open, 1, 1, nullptr);
        if (status != 1000) {
            GK_POLY_REPORT(status);
            return status;
        }
        if (!open)
            break;
        if ((status = brep->RemoveCoincidentFaces(my_coincidence_angle, removed)) != 1000) {
            GK_POLY_REPORT(status);
            return status;
        }
        if (!removed)
            break;
    }
    return 1000;
}

} // namespace

// Each face is deleted, kept or triangulated. For example, a four-sided face with a two-vertex
// inner loop loses that loop, is then a plain quadrilateral, and is triangulated. A face that
// keeps an inner loop of three or more vertices is left as it is. Invalid faces are reported and
// deleted, yet the result is still 1000.
long GkPolyBrep::FixTriangulation(unsigned long& triangulatedCount)
{
    triangulatedCount = 0;
    const GkContext* context = GetContext();
    GkTA<GkPolyFace*> faces(0, nullptr, 0), made(0, nullptr, 0);
    GkTA<GkPolyLoop*> loops(0, nullptr, 0);
    faces.SetContext(context);
    made.SetContext(context);
    loops.SetContext(context);
    GetPolyFaces(faces);
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        GkPolyFace* face = faces[i];
        face->GetPolyLoops(loops);
        // The order matters: loops[0] may be read only once the list is known not to be empty.
        if (!loops.GetSize() || loops[0]->GetSize() < 3 || face->IsDegenerate(1)) {
            GK_POLY_REPORT_TEXT(1023, "Invalid face found");
            DeletePolyFace(face);
            continue;
        }
        if (loops.GetSize() == 1 && loops[0]->GetSize() == 3)
            continue;
        // The walk starts at 1 because loop 0 has already been found to have at least three
        // vertices.
        for (unsigned long k = 1; k < loops.GetSize(); ++k) {
            if (loops[k]->GetSize() > 2)
                continue;
            long status = DeletePolyLoop(loops[k]);
            if (status != 1000) {
                GK_POLY_REPORT(status);
                return status;
            }
        }
        // The loops are fetched again because the list may still hold loops deleted just above,
        // and its size decides what follows.
        face->GetPolyLoops(loops);
        if (loops.GetSize() == 1 && loops[0]->GetSize() > 3) {
            // A failed triangulation is reported but does not stop the pass, and the face is
            // counted all the same.
            if (face->TriangulatePlanar(made) != 1000)
                GK_POLY_REPORT_TEXT(1023, "Problems found in Triangulation");
            ++triangulatedCount;
        }
    }
    return 1000;
}

// Cheap repairs come first: triangulate, pull cracks shut, drop degenerate faces, sew once. Only a
// mesh still open after that enters the rounds of collapsing, sewing, deleting and hole filling.
// The result is 1000, the status of a failed step, or 1001 when ten rounds do not suffice or the
// final pointer check fails.
long GkPolyBrep::CleanSolidMesh()
{
    const GkContext* context = GetContext();
    const double t = GetTolerance();
    unsigned long count = 0;
    long status = FixTriangulation(count);
    if (status != 1000) {
        GK_POLY_REPORT(status);
        return status;
    }
    GkTA<GkPolyEdge*> lamina(0, nullptr, 0), starting(0, nullptr, 0);
    lamina.SetContext(context);
    starting.SetContext(context);
    GetUnMarked2LaminaEdges(lamina);
    if (!lamina.GetSize())
        return 1000;

    // Cracks: a lamina edge ending near the end of another is pulled onto it.
    std::unordered_map<GkPolyEdge*, unsigned long> where;
    // The map gives each lamina edge its index in the list, so that a partner found later can be
    // struck out without a search.
    for (unsigned long i = 0; i < lamina.GetSize(); ++i)
        where[lamina[i]] = i;
    // With a tolerance of 1e-6, ends up to 0.1 apart are pulled together, far beyond what sewing
    // at the tolerance itself is asked to accept.
    const double crack = 100000.0 * t;
    for (unsigned long i = 0; i < lamina.GetSize(); ++i) {
        GkPolyEdge* e = lamina[i];
        if (!e)
            continue;
        GkPolyVertex* T = e->GetEndVertex();
        // The two sides of a crack are sought around the start vertex of e: T is the far end of e,
        // V the far end of another lamina edge p found there.
        e->GetStartVertex()->GetStartingPolyEdges(starting);
        for (unsigned long k = 0; k < starting.GetSize(); ++k) {
            GkPolyEdge* d = starting[k];
            GkPolyEdge* p = d == e ? nullptr : d->GetCWPolyEdge();
            if (!p || !p->IsLamina() || !T)
                continue;
            GkPolyVertex* V = p->GetStartVertex();
            const double gap = (V->GetPoint() - T->GetPoint()).Length();
            // Ends that already coincide need no move. Written as a negated range, the test also
            // skips a gap that is not a number.
            if (!(gap > 1e-12 && gap < crack))
                continue;
            // V takes the coordinates of T, and UpdateMovedVertex must follow the move. Joining
            // the two sides is left to the Sew below. The entry of p is then cleared so that the
            // same crack is not handled again from its other side.
            V->SetPoint(T->GetPoint());
            if ((status = V->UpdateMovedVertex(0, 0)) != 1000) {
                GK_POLY_REPORT(status);
                return status;
            }
            auto it = where.find(p);
            if (it != where.end())
                lamina[it->second] = nullptr;
            break;
        }
    }
    // Moving vertices can flatten triangles, so degeneracy is tested with recompute set, and
    // before sewing.
    if ((status = my_delete_degenerate(this, 1)) != 1000)
        return status;
    unsigned long glued = 0, open = 0;
    if ((status = Sew(t, 1, 0, 1, glued, open, 1, 1, nullptr)) != 1000) {
        GK_POLY_REPORT(status);
        return status;
    }
    if (!open)
        return 1000;

    GkTA<GkPolyFace*> bad(0, nullptr, 0);
    bad.SetContext(context);
    // In the first round the collapse limit is 1000 tolerances, 0.001 for a tolerance of 1e-6.
    // Later rounds raise it to 1e20.
    double sliver = 1000.0 * t;
    // From the second round on every bad triangle is collapsed, whatever its
    // size, and that can leave faces the model's own checks refuse. Such a
    // model is not handed back as a success.
    auto finished = [this]() -> long {
        if (ValidatePointers() == 1000)
            return 1000;
        GK_POLY_REPORT(1001);
        return 1001;
    };
    for (int iteration = 1;; ++iteration) {
        // The test stands at the top, so ten full rounds run and the eleventh entry gives up.
        if (iteration > 10) {
            GK_POLY_REPORT_TEXT(1024, "Solid cleanup stopped - Too many iterations");
            GK_POLY_REPORT(1001);
            return 1001;
        }
        if (iteration >= 2)
            sliver = 1e20;
        if (IsManifoldSolid(bad))
            return finished();
        for (unsigned long i = 0; i < bad.GetSize(); ++i) {
            // Only a result of 1 leads to deletion here. Any other leaves the face to the later
            // steps of the round.
            long collapsed = my_test_and_collapse_triangle(this, bad[i], sliver);
            if (collapsed != 1)
                continue;
            if ((status = DeletePolyFace(bad[i])) != 1000) {
                GK_POLY_REPORT(status);
                return status;
            }
            bad[i] = nullptr;
        }
        // A collapse can leave neighbouring faces degenerate or folded onto a vertex, and these
        // must go before sewing.
        if ((status = my_delete_degenerate(this, 1)) != 1000)
            return status;
        if ((status = my_sew_rounds(this, open)) != 1000)
            return status;
        // While edges are open, bad is filled anew here. The loop below depends on that, since the
        // collapse pass left null entries in the list.
        if (!open || IsManifoldSolid(bad))
            return finished();
        for (unsigned long i = 0; i < bad.GetSize(); ++i) {
            unsigned long laminaCount = 0, nonManifold = 0, manifold = 0;
            bad[i]->GetFaceDetail(laminaCount, nonManifold, manifold);
            // A triangle with two manifold edges and one lamina edge stays, its open side left to
            // the hole filling. One with a single manifold edge goes, as does any face with a
            // non-manifold edge.
            if (!nonManifold && manifold >= 2)
                continue;
            if ((status = DeletePolyFace(bad[i])) != 1000) {
                GK_POLY_REPORT(status);
                return status;
            }
        }
        if ((status = FillLaminaHoles()) != 1000) {
            GK_POLY_REPORT(status);
            return status;
        }
        if ((status = my_sew_rounds(this, open)) != 1000)
            return status;
        if (!open)
            return finished();
    }
}

// Neighbours whose normals point more than 90 degrees apart are cut from each other, and a face
// left with no joined edge is deleted. A triangle opposed to all three neighbours goes, while one
// opposed to a single neighbour keeps its other joins and stays. deletedCount leaves out what
// CleanSolidMesh deletes afterwards.
long GkPolyBrep::RemoveFacesWithBadNormals(unsigned long& deletedCount)
{
    deletedCount = 0;
    const GkContext* context = GetContext();
    GkTA<GkPolyEdge*> edges(0, nullptr, 0), faceEdges(0, nullptr, 0);
    GkTA<GkPolyFace*> noted(0, nullptr, 0);
    edges.SetContext(context);
    faceEdges.SetContext(context);
    noted.SetContext(context);
    GetPolyEdges(edges);
    context->NewMark2();
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        GkPolyEdge* e = edges[i];
        if (e->IsLamina() || e->IsMarked2())
            continue;
        GkPolyEdge* r = e->GetRadial();
        // Marking the radial makes each pair of edges count once: when the walk reaches r, it is
        // skipped.
        r->Mark2();
        GkPolyFace* f = e->GetPolyFace();
        GkPolyFace* g = r->GetPolyFace();
        if (!f || !g || f->GetNormal(0, 0).Dot(g->GetNormal(0, 0)) >= 0.0)
            continue;
        e->MakeLamina();
        noted.AddUnique(f);
        noted.AddUnique(g);
    }
    // Deletion waits until all the cuts are made, because only then is it known which faces stand
    // alone. AddUnique keeps a face cut on several edges from being deleted twice.
    for (unsigned long i = 0; i < noted.GetSize(); ++i) {
        noted[i]->GetPolyEdges(faceEdges);
        int allLamina = 1;
        for (unsigned long k = 0; k < faceEdges.GetSize() && allLamina; ++k)
            allLamina = faceEdges[k]->IsLamina();
        if (!allLamina)
            continue;
        long status = DeletePolyFace(noted[i]);
        if (status != 1000) {
            GK_POLY_REPORT(status);
            return status;
        }
        ++deletedCount;
    }
    // Fresh marks are needed here because CleanSolidMesh gathers its edges through
    // GetUnMarked2LaminaEdges.
    context->NewMark2();
    // The cleanup's status is the operation's: a failed cleanup is not a success.
    return CleanSolidMesh();
}

// The largest shell loses only its degenerate faces. Every other shell, if closed, also loses
// pairs of faces folded flat onto each other, and is itself released once empty.
long GkPolyBrep::RemoveDegenerateFaces()
{
    const GkContext* context = GetContext();
    GkTA<GkPolyShell*> shells(0, nullptr, 0);
    GkTA<GkPolyFace*> faces(0, nullptr, 0), doomed(0, nullptr, 0);
    GkTA<GkPolyEdge*> faceEdges(0, nullptr, 0);
    shells.SetContext(context);
    faces.SetContext(context);
    doomed.SetContext(context);
    faceEdges.SetContext(context);
    GetPolyShells(shells);
    unsigned long largest = 0;
    for (unsigned long i = 1; i < shells.GetSize(); ++i)
        if (shells[i]->GetSize() > shells[largest]->GetSize())
            largest = i;
    // The largest shell is moved to the front, so that s > 0 below means any shell but that one.
    if (largest) {
        GkPolyShell* swap = shells[0];
        shells[0] = shells[largest];
        shells[largest] = swap;
    }
    for (unsigned long s = 0; s < shells.GetSize(); ++s) {
        GkPolyShell* shell = shells[s];
        shell->GetPolyFaces(faces);
        doomed.ReSet();
        for (unsigned long i = 0; i < faces.GetSize(); ++i)
            if (faces[i]->IsDegenerate(0))
                doomed.AddUnique(faces[i]);
        if (s > 0) {
            unsigned long open = 0;
            for (unsigned long i = 0; i < faces.GetSize(); ++i) {
                unsigned long lamina = 0, nonManifold = 0, manifold = 0;
                faces[i]->GetFaceDetail(lamina, nonManifold, manifold);
                open += lamina + nonManifold;
            }
            // The fold test runs only when no face of the shell has a lamina or non-manifold edge.
            if (!open) {
                for (unsigned long i = 0; i < faces.GetSize(); ++i) {
                    GkPolyFace* f = faces[i];
                    if (!f)
                        continue;
                    f->GetPolyEdges(faceEdges);
                    for (unsigned long k = 0; k < faceEdges.GetSize(); ++k) {
                        GkPolyEdge* r = faceEdges[k]->GetRadial();
                        if (!r)
                            continue;
                        double angle = 0.0;
                        // Binormals at practically zero angle mean that both faces leave the
                        // shared edge in the same direction, one lying on the other. An edge whose
                        // angle cannot be computed is passed over.
                        if (faceEdges[k]->ComputeBinormal().AngleBetween(r->ComputeBinormal(), angle) != 1000 ||
                            angle >= 1e-6)
                            continue;
                        GkPolyFace* g = r->GetPolyFace();
                        doomed.AddUnique(f);
                        if (g) {
                            doomed.AddUnique(g);
                            // The partner is struck from the list so that it is not examined in
                            // its turn and does not draw a third face in.
                            for (unsigned long m = 0; m < faces.GetSize(); ++m)
                                if (faces[m] == g)
                                    faces[m] = nullptr;
                        }
                        break;
                    }
                }
            }
        }
        // Faces are deleted only after the whole shell has been examined, as the tests above still
        // follow radials into them.
        for (unsigned long i = 0; i < doomed.GetSize(); ++i)
            DeletePolyFace(doomed[i]);
        if (s > 0 && !shell->GetSize()) {
            // The region is read before its shell is released, and is released itself only if no
            // shell remains in it.
            GkPolyRegion* region = shell->GetPolyRegion();
            GkPolyShell::operator delete(shell, this);
            if (region && !region->GetSize())
                GkPolyRegion::operator delete(region, this);
        }
    }
    return 1000;
}
