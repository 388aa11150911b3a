// Advancing-front triangulation of a face polygon in the parameter plane.

#include "GkTess.h"

#include "GkExtent3d.h"
#include "GkFace.h"
#include "GkPoly.h"
#include "GkSurface.h"
#include "gkos_error.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Cuts a face polygon into smaller polygons in the parameter plane, through two entry points that
// do not call each other. The first grows triangles from the polygon's edges: it scores the edges,
// picks an apex for the best one, joins it to the edge's ends, and stacks each face split off
// until the pieces have three edges or fewer. Its per-edge bookkeeping lives in tables indexed by
// a slot number written on the edge itself. The second hands the face to a quad remesher, checks
// the flat pieces against the surface where no edge length was given, then smooths. Status 1000
// means success throughout, and any other value ends the run.
#define GK_TESS_REPORT(code) gkos_ErrorMessage((long)(code), "GkTess", __LINE__, (unsigned short const*)0)

namespace {

// Scores above every real one: no edge chosen.
const unsigned long kNoScore = 999999;
// Steps allowed per edge of the initial boundary before the rest is cut by
// ears: the front may stall where its chosen vertex is already joined.
const unsigned long kStepsPerBoundaryEdge = 10;
// Distances below this put the probe on a boundary point.
const double kOnPoint = 1e-12;

// Saturates instead of wrapping, because converting an out-of-range double to an integer is
// undefined in C++. Negative values and NaN give 0, and 7.9 gives 7.
unsigned long my_truncate(double x)
{
    // Written as a negated comparison so that NaN also lands here; x <= 0.0 would let it through
    // to the cast.
    if (!(x > 0.0))
        return 0;
    if (x >= 4294967295.0)
        return 4294967295ul;
    return (unsigned long)x;
}

// Three parallel arrays sharing one index, the edge's slot. They must grow together, which is why
// new entries go through Add.
struct my_FrontTables {
    std::vector<unsigned long> scores;
    std::vector<unsigned long> ages;
    std::vector<long> active;
    // A polygon edge's slot, a fresh one for an edge not seen yet.
    unsigned long Slot(GkPolyEdge* edge, unsigned long age)
    {
        // The stored number alone proves nothing, since it may be left from earlier use. It counts
        // as a slot only if it is in range and the edge carries the current mark. The age argument
        // matters only when a new slot is made.
        const long id = edge->GetLongValue();
        if (id >= 0 && (unsigned long)id < scores.size() && edge->IsMarked2())
            return (unsigned long)id;
        return Add(edge, age);
    }
    // Calling this on an edge that already has a slot moves the edge to a new one; the old entry
    // stays behind unused, so slots are never renumbered.
    unsigned long Add(GkPolyEdge* edge, unsigned long age)
    {
        const unsigned long id = scores.size();
        edge->SetLongValue((long)id);
        edge->Mark2();
        scores.push_back(0);
        ages.push_back(age);
        active.push_back(1);
        return id;
    }
};

} // namespace

// Works in place on the face's own polygon structure; the unnamed parameters are ignored, so no
// list of pieces is handed back. An error return can leave the face partly cut.
long GkTess::TriangulateFaceAFTriangles(GkPolyFace* face, GkFace*, double, GkTA<GkPolyFace*>&)
{
    if (!face) {
        GK_TESS_REPORT(1006);
        return 1006;
    }
    // A fresh generation: edges marked from here on carry a slot of this run.
    face->NewMark2();
    GkPolyBrep* brep = face->GetPolyBrep();
    if (!brep) {
        GK_TESS_REPORT(1006);
        return 1006;
    }
    const double tol = face->GetTolerance();
    const GkVector3d normal(0.0, 0.0, 1.0);
    GkTA<GkPolyEdge*> edges(0, nullptr, 0);
    face->GetPolyEdges(edges);
    // A polygon of two edges or fewer has nothing to cut and counts as success.
    if (edges.GetSize() <= 2)
        return 1000;
    GkExtent3d box;
    long status = face->CalculateBoundingBox(box);
    if (status != 1000) {
        GK_TESS_REPORT(status);
        return status;
    }
    my_FrontTables tables;
    std::vector<GkVector3d> starts;
    std::vector<double> sizes;
    double longest = 0.0, sum = 0.0;
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        GkPolyEdge* e = edges[i];
        tables.Add(e, 0);
        const double length = e->Length();
        GkPolyEdge* previous = e->GetCWPolyEdge();
        // The size wanted at a boundary point is the mean of the two edges meeting there: lengths
        // 2 and 4 give 3. Without a previous edge, the edge's own length stands in.
        sizes.push_back((length + (previous ? previous->Length() : length)) / 2.0);
        starts.push_back(e->GetStartPoint());
        longest = std::max(longest, length);
        sum += length;
    }
    const unsigned long n0 = edges.GetSize();
    const double mean = sum / (double)n0;
    // The scores divide by this length, so a boundary whose edges all have zero length is refused
    // here.
    if (!(longest > 0.0)) {
        GK_TESS_REPORT(1007);
        return 1007;
    }
    std::vector<GkPolyFace*> stack{face};
    unsigned long steps = 0;
    // The budget is shared by all the faces on the stack. With 8 boundary edges, 80 steps are
    // allowed; from the 81st on, each face still having more than three edges goes straight to ear
    // cutting.
    const unsigned long maxSteps = kStepsPerBoundaryEdge * n0;
    while (!stack.empty()) {
        GkPolyFace* F = stack.back();
        stack.pop_back();
        for (;;) {
            // Read again on every pass, because the previous one may have added edges or split the
            // face.
            edges.ReSet();
            F->GetPolyEdges(edges);
            if (edges.GetSize() <= 3)
                break;
            // The front stalled: the rest is cut by ears.
            if (++steps > maxSteps) {
                GkTA<GkPolyFace*> made(0, nullptr, 0);
                status = F->TriangulatePlanar(made);
                if (status != 1000) {
                    GK_TESS_REPORT(status);
                    return status;
                }
                break;
            }
            GkPolyEdge* chosen = nullptr;
            unsigned long best = kNoScore;
            for (unsigned long i = 0; i < edges.GetSize(); ++i) {
                GkPolyEdge* e = edges[i];
                const unsigned long id = tables.Slot(e, 0);
                if (!tables.active[id])
                    continue;
                double angle = 0.0, span = 0.0;
                e->IsConvexCorner(normal, angle, span);
                // The lowest score wins, and a tie keeps the edge met first. An angle term of 90
                // on an edge half as long as the longest scores 90 + 180 = 270 at age 0 and 630 at
                // age 1. Each generation thus costs as much as the full length of the longest
                // boundary edge, which holds newer edges back behind older ones.
                const unsigned long score = my_truncate(angle) + my_truncate(360.0 * e->Length() / longest) +
                                            my_truncate(360.0 * (double)tables.ages[id]);
                tables.scores[id] = score;
                if (score < best) {
                    best = score;
                    chosen = e;
                }
            }
            // Reached when every edge of the face has been set aside, or scores too high. After
            // the ear cut the loop reads the face again, and the step budget still bounds the
            // repeats.
            if (!chosen) {
                GkTA<GkPolyFace*> made(0, nullptr, 0);
                status = F->TriangulatePlanar(made);
                if (status != 1000) {
                    GK_TESS_REPORT(status);
                    return status;
                }
                continue;
            }
            const unsigned long chosenId = tables.Slot(chosen, 0);
            GkPolyVertex* Sv = chosen->GetStartVertex();
            GkPolyVertex* Ev = chosen->GetEndVertex();
            const GkVector3d S = chosen->GetStartPoint(), E = chosen->GetEndPoint();
            double p = chosen->Length();
            const GkVector3d g = chosen->ComputeBinormal();
            GkVector3d M;
            status = chosen->EvaluatePoint(0.5, M);
            if (status != 1000) {
                GK_TESS_REPORT(status);
                return status;
            }
            const GkVector3d probe = M + (p / 2.0) * g;
            // The local size: the boundary's sizes weighted by nearness.
            double num = 0.0, den = 0.0, v = -1.0;
            // Each boundary size is weighted by itself over its distance, so larger sizes pull
            // harder: sizes 1 and 3 at equal distance give (1 + 9) / (1 + 3) = 2.5, not 2. A probe
            // on a boundary point takes that point's size directly, avoiding a division by almost
            // zero.
            for (size_t k = 0; k < starts.size(); ++k) {
                const double d = probe.DistanceBetween(starts[k]);
                if (d < kOnPoint) {
                    v = sizes[k];
                    break;
                }
                num += sizes[k] * sizes[k] / d;
                den += sizes[k] / d;
            }
            if (v < 0.0)
                v = den > 0.0 ? num / den : mean;
            // The order matters: both lengths are first held near the mean, then v is held within
            // a tenth or so of p. With mean 1, p = 1 and v = 2, v drops to 1.5 and then to 1.1.
            // Since v ends at no less than p / 1.1, it exceeds p / 2 and the root below has a
            // positive argument.
            p = std::min(std::max(p, mean / 1.5), mean * 1.5);
            v = std::min(std::max(v, mean / 1.5), mean * 1.5);
            v = std::min(std::max(v, p / 1.1), p * 1.1);
            // Height of an isosceles triangle with base p and sides v, measured from the middle of
            // the edge along g. For p = 1 and v = 1.1 it is sqrt(1.21 - 0.25), about 0.98.
            GkVector3d A = M + std::sqrt(std::max(0.0, v * v - (p / 2.0) * (p / 2.0))) * g;
            GkPolyVertex* L = nullptr;
            GkPolyEdge* near = nullptr;
            // An existing vertex near the ideal apex is preferred to a new one, which would leave
            // a sliver between the two. For v = 1.1 the search radius is about 0.85.
            status = F->ClosestVertex(A, v / 1.3, near);
            if (status != 1000) {
                GK_TESS_REPORT(status);
                return status;
            }
            if (near) {
                L = near->GetStartVertex();
                A = L->GetPoint();
            }
            GkTA<GkPolyEdge*> inside(0, nullptr, 0);
            GkPolyEdge* insideBest = nullptr;
            status = F->FindVerticesInTriangle(S, E, A, nullptr, inside, insideBest);
            if (status != 1000) {
                GK_TESS_REPORT(status);
                return status;
            }
            // A vertex inside the planned triangle would end up covered by it, so it becomes the
            // apex instead, even over a vertex found just above.
            if (inside.GetSize() > 0 && insideBest) {
                L = insideBest->GetStartVertex();
                A = L->GetPoint();
            }
            // The edge's own ends make no triangle over it.
            if (L == Sv || L == Ev) {
                // Setting the edge aside lets the next pass choose another. It comes back into
                // play once a later pass gets as far as joining an apex.
                tables.active[chosenId] = 0;
                continue;
            }
            int crosses = 0;
            // Both new sides are tested before anything is created, so a rejected apex leaves no
            // stray vertex in the face.
            for (const GkVector3d* end : {&S, &E}) {
                GkTA<GkVector3d> hits(0, nullptr, 0);
                GkTA<GkPolyEdge*> hitEdges(0, nullptr, 0);
                status = F->IntersectSegment(*end, A, tol, hits, hitEdges, nullptr);
                if (status != 1000) {
                    GK_TESS_REPORT(status);
                    return status;
                }
                if (hits.GetSize() > 0) {
                    crosses = 1;
                    break;
                }
            }
            if (crosses) {
                tables.active[chosenId] = 0;
                continue;
            }
            if (!L) {
                // A new apex first enters the face as a loop of its own, because the edge maker
                // below joins vertices that already belong to the face.
                GkPolyEdge* loopEdge = nullptr;
                GkPolyLoop* loop = nullptr;
                status = F->AddSingleVertexLoop(A, tol, L, loopEdge, loop);
                if (status != 1000) {
                    GK_TESS_REPORT(status);
                    return status;
                }
                if (!L) {
                    GK_TESS_REPORT(1006);
                    return 1006;
                }
            }
            GkPolyEdge* toS = nullptr;
            GkPolyEdge* toE = nullptr;
            // Looked up before creating anything, so that a side which already exists is reused
            // and not doubled.
            if ((status = L->FindPolyEdgeBetween(Sv, toS)) != 1000 ||
                (status = L->FindPolyEdgeBetween(Ev, toE)) != 1000) {
                GK_TESS_REPORT(status);
                return status;
            }
            const unsigned long age = tables.ages[chosenId] + 1;
            // Both halves of a new edge get slots of their own.
            auto make = [&](GkPolyVertex* to, GkPolyFace*& split) -> long {
                GkPolyEdge* made = nullptr;
                GkPolyLoop* newLoop = nullptr;
                split = nullptr;
                long result = brep->MakeEdgeInFace(F, L, to, tol, made, newLoop, split);
                if (result != 1000) {
                    GK_TESS_REPORT(result);
                    return result;
                }
                if (!made) {
                    GK_TESS_REPORT(1006);
                    return 1006;
                }
                tables.Add(made, age);
                if (made->GetRadial())
                    tables.Add(made->GetRadial(), age);
                return 1000;
            };
            if (!toS) {
                GkPolyFace* split = nullptr;
                if ((status = make(Sv, split)) != 1000)
                    return status;
                if (split) {
                    stack.push_back(split);
                    // After a split the far end may lie in the other piece, so the second side is
                    // not attempted with F; later passes work from fresh edge lists. Edges set
                    // aside earlier get another chance, as the front around them has changed.
                    std::fill(tables.active.begin(), tables.active.end(), 1);
                    continue;
                }
            }
            if (!toE) {
                GkPolyFace* split = nullptr;
                if ((status = make(Ev, split)) != 1000)
                    return status;
                if (split)
                    stack.push_back(split);
            }
            std::fill(tables.active.begin(), tables.active.end(), 1);
        }
    }
    return 1000;
}

namespace {

// Without a target length the remesher grows no rows: the face is cut by ears
// from its boundary points alone. That is a mesh of the face only where the
// surface between those points is flat to within the chord (planes, the
// rulings of a cylinder); elsewhere (a torus cut from its seam polygon) the
// triangles leave the surface by the size of the face. The flat points at the
// middles of every triangle and its sides are measured against the surface;
// twice the chord leaves room for the closest-point search.
long my_flat_within_chord(GkPolyFace* face, const GkTA<GkPolyFace*>& made, GkUVTessCallback& callback,
                          const GkSurface* surface, double chord, int& within)
{
    within = 1;
    const double limit = 2.0 * chord;
    GkTA<GkPolyEdge*> edges(0, nullptr, 0);
    // Runs one index past the list so that the last turn measures the original face too, which
    // remains as a piece itself after being cut.
    for (unsigned long f = 0; f <= made.GetSize() && within; ++f) {
        GkPolyFace* piece = f < made.GetSize() ? made[f] : face;
        if (!piece)
            continue;
        edges.ReSet();
        piece->GetPolyEdges(edges);
        if (edges.GetSize() < 3)
            continue;
        const GkVector3d a = edges[0]->GetStartPoint();
        const GkVector3d A = callback.Get3DPoint(a);
        // A piece with more than three sides is measured as a fan from its first corner: four
        // corners give the triangles 0-1-2 and 0-2-3.
        for (unsigned long k = 2; k < edges.GetSize() && within; ++k) {
            const GkVector3d b = edges[k - 1]->GetStartPoint(), c = edges[k]->GetStartPoint();
            const GkVector3d B = callback.Get3DPoint(b), C = callback.Get3DPoint(c);
            const GkVector3d samples[4] = {(A + B + C) / 3.0, (A + B) / 2.0, (B + C) / 2.0, (C + A) / 2.0};
            for (const GkVector3d& q : samples) {
                int found = 0;
                double distance = 0.0;
                GkVector2d uv;
                const long status = surface->ClosestPoint(q, found, distance, uv);
                if (status != 1000)
                    return status;
                // The negated comparison also rejects a NaN distance. One bad sample settles the
                // answer and stops all the loops; with a chord of 0.01, the limit is 0.02.
                if (!found || !(distance <= limit)) {
                    within = 0;
                    break;
                }
            }
        }
    }
    return 1000;
}

} // namespace

// Pieces gathered in faces are not removed on failure, so a caller that gets an error must not
// take the list as a finished mesh.
long GkTess::TriangulateFaceAF(GkPolyFace* face, GkFace* brepFace, double edgeLength, GkTA<GkPolyFace*>& faces)
{
    GkTessSrfCache* cache = brepFace ? GetFaceCache(brepFace) : nullptr;
    if (!cache || !face) {
        GK_TESS_REPORT(1006);
        return 1006;
    }
    GkUVTessCallback callback(brepFace->GetSurface(), cache, brepFace, this);
    const GkExtent2d domain = brepFace->GetUVDomain();
    // Both split lists must be filled before the remesher runs, because it receives them through
    // the callback. Parameter type 1 fills the u list and type 0 the v list.
    long status = brepFace->GetSurface()->FindTessellationSplits((GkSurfParamType)1, domain, 0.0, 0.0,
                                                                 cache->m_dMaxEdgeLength, 0.0, callback.m_uSplits);
    if (status == 1000)
        status = brepFace->GetSurface()->FindTessellationSplits((GkSurfParamType)0, domain, 0.0, 0.0,
                                                                cache->m_dMaxEdgeLength, 0.0, callback.m_vSplits);
    if (status != 1000) {
        GK_TESS_REPORT(status);
        return status;
    }
    GkTA<GkPolyFace*> interior(0, nullptr, 0);
    interior.SetContext(m_pContext);
    status = face->TessellateWithQuads(edgeLength, callback, faces, interior);
    // The check applies when the edge length is not positive, and needs a positive chord tolerance
    // to measure against. A piece too far from the surface turns the result into 1001, which also
    // skips the smoothing.
    if (status == 1000 && !(edgeLength > 0.0) && cache->m_dChordTolerance > 0.0) {
        int within = 1;
        status = my_flat_within_chord(face, faces, callback, brepFace->GetSurface(), cache->m_dChordTolerance,
                                      within);
        if (status == 1000 && !within)
            status = 1001;
    }
    // Smoothing gets the interior list, not faces, and runs after the flatness check, so that
    // check has measured the positions from before smoothing.
    if (status == 1000 && face->GetPolyBrep())
        status = face->GetPolyBrep()->SmoothPolygons(interior, m_smoothingData.m_lIterations,
                                                     m_smoothingData.m_dFactor);
    if (status != 1000) {
        GK_TESS_REPORT(status);
        return status;
    }
    return 1000;
}
