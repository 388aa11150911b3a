// Cutting a planar polygon face, holes included, into triangles by ears.
// The face stays one of the triangles; every other triangle is split off
// with a manifold edge pair, so the triangles remain connected; the edges
// the cutting makes are invisible.

#include "GkPoly.h"

#include "GkExtent3d.h"
#include "GkObjDelete.h"
#include "GkTree.h"
#include "gkos_error.h"

#include <climits>
#include <cstdint>
#include <memory>
#include <vector>

#define GK_POLY_REPORT(code) gkos_ErrorMessage((long)(code), "GkPoly", __LINE__, (unsigned short const*)0)

namespace {

const unsigned long kNotConvex = 99999999UL;
const unsigned long kInsidePenalty = 100000UL;

unsigned long my_saturating_add(unsigned long a, unsigned long b)
{
    return a > UINT32_MAX - b ? (unsigned long)UINT32_MAX : a + b;
}

void my_mark_invisible(GkPolyEdge* edge)
{
    if (!edge)
        return;
    edge->SetVisible(0);
    if (GkPolyEdge* radial = edge->GetRadial())
        radial->SetVisible(0);
}

long my_enter(GkTree* tree, GkPolyEdge* edge)
{
    GkPolyVertex* v = edge->GetStartVertex();
    GkExtent3d box(v->GetPoint());
    box.ExpandAbsolute(v->GetTolerance());
    return tree->AddToSpatialTree(box, edge, 0);
}

// Per piece: a score and a tie-break per edge position, and for the corners
// evaluated in this pass the inside vertex they proposed.
struct my_Scores {
    std::vector<unsigned long> score;
    std::vector<double> tie;
    std::vector<GkPolyEdge*> inside;
    std::vector<int> fresh;

    unsigned long Add(GkPolyEdge* edge)
    {
        unsigned long position = (unsigned long)score.size();
        edge->SetLongValue((long)position);
        score.push_back(0);
        tie.push_back(0.0);
        inside.push_back(nullptr);
        fresh.push_back(0);
        return position;
    }
    void Reset(GkPolyEdge* edge)
    {
        unsigned long p = (unsigned long)edge->GetLongValue();
        if (p < score.size()) {
            score[p] = 0;
            inside[p] = nullptr;
        }
    }
};

} // namespace

long GkPolyFace::TriangulatePlanar(GkTA<GkPolyFace*>& newFaces)
{
    NewMark2();
    newFaces.ReSet();
    GkPolyBrep* brep = GetPolyBrep();
    const GkContext* context = GetContext();
    if (!brep || !context) {
        GK_POLY_REPORT(1006);
        return 1006;
    }
    for (;;) {
        GkTA<GkPolyEdge*> edges(0, nullptr, 0);
        GetPolyEdges(edges);
        if (edges.GetSize() <= 3)
            return 1000;
        GkPolyEdge* shortEdge = nullptr;
        for (unsigned long i = 0; i < edges.GetSize() && !shortEdge; ++i)
            if (edges[i]->Length() < m_dTolerance)
                shortEdge = edges[i];
        if (!shortEdge)
            break;
        long status = brep->SqueezeEdge(shortEdge, shortEdge->GetStartVertex(), 1);
        if (status != 1000) {
            GK_POLY_REPORT(status);
            return status;
        }
    }
    const GkVector3d n = GetNormal(0, 0);
    std::unique_ptr<GkTree> tree;
    std::vector<GkPolyFace*> stack{this};
    while (!stack.empty()) {
        GkPolyFace* q = stack.back();
        stack.pop_back();
        if (q->IsTriangle())
            continue;
        // Holes: the smallest inner loop is bridged into the outer loop.
        for (;;) {
            GkTA<GkPolyLoop*> loops(0, nullptr, 0);
            q->GetPolyLoops(loops);
            if (loops.GetSize() <= 1)
                break;
            GkPolyLoop* hole = nullptr;
            unsigned long fewest = ULONG_MAX;
            for (unsigned long i = 1; i < loops.GetSize(); ++i) {
                GkTA<GkPolyEdge*> e(0, nullptr, 0);
                loops[i]->GetPolyEdges(e);
                if (e.GetSize() < fewest) {
                    fewest = e.GetSize();
                    hole = loops[i];
                }
            }
            GkPolyEdge* first = nullptr;
            GkPolyEdge* second = nullptr;
            GkTree* vertexTree = nullptr;
            GkTree* edgeTree = nullptr;
            long status = q->FindClosestPointToLoop(hole, nullptr, first, second, vertexTree, edgeTree);
            std::unique_ptr<GkTree> guardV(vertexTree), guardE(edgeTree);
            if (status == 1000 && (!first || !second))
                status = 1001;
            GkPolyEdge* made = nullptr;
            GkPolyLoop* newLoop = nullptr;
            GkPolyFace* newFace = nullptr;
            if (status == 1000)
                status = q->MakeManifoldEdge(first, second, 0, made, newLoop, newFace);
            if (status != 1000) {
                GK_POLY_REPORT(status);
                return status;
            }
            my_mark_invisible(made);
        }
        GkTA<GkPolyEdge*> edges(0, nullptr, 0);
        q->GetPolyEdges(edges);
        if (edges.GetSize() <= 3)
            continue;
        if (!tree) {
            GkExtent3d box;
            long status = q->CalculateBoundingBox(box);
            if (status != 1000) {
                GK_POLY_REPORT(status);
                return status;
            }
            tree.reset(new GkTree(box, 64, 16));
            if (!tree) {
                GK_POLY_REPORT(1006);
                return 1006;
            }
            for (unsigned long i = 0; i < edges.GetSize(); ++i) {
                status = my_enter(tree.get(), edges[i]);
                if (status != 1000) {
                    GK_POLY_REPORT(status);
                    return status;
                }
            }
        }
        my_Scores tables;
        for (unsigned long i = 0; i < edges.GetSize(); ++i)
            tables.Add(edges[i]);
        auto evaluate = [&](GkPolyEdge* e) -> long {
            unsigned long p = (unsigned long)e->GetLongValue();
            double angle = 0.0, diagonal = 0.0;
            int convex = e->IsConvexCorner(n, angle, diagonal);
            unsigned long s = convex ? 0 : kNotConvex;
            double whole = angle < 0.0 ? 0.0 : (angle > 4294967295.0 ? 4294967295.0 : angle);
            s = my_saturating_add(s, (unsigned long)whole);
            GkTA<GkPolyEdge*> inside(0, nullptr, 0);
            GkPolyEdge* best = nullptr;
            long status = q->FindInsideVertices(e->GetCWPolyEdge(), e, e->GetCCWPolyEdge(), tree.get(), inside, best);
            if (status != 1000)
                return status;
            if (inside.GetSize())
                s = my_saturating_add(s, kInsidePenalty);
            // Zero means "not evaluated": a score is at least 1.
            tables.score[p] = s ? s : 1;
            tables.tie[p] = diagonal;
            tables.inside[p] = inside.GetSize() ? best : nullptr;
            tables.fresh[p] = 1;
            return 1000;
        };
        auto split = [&](GkPolyEdge* from, GkPolyEdge* to, GkPolyFace*& newFace) -> long {
            GkPolyEdge* made = nullptr;
            GkPolyLoop* newLoop = nullptr;
            newFace = nullptr;
            long status = q->MakeManifoldEdge(from, to, 0, made, newLoop, newFace);
            if (status != 1000)
                return status;
            my_mark_invisible(made);
            if (newFace)
                newFaces.Add(newFace);
            for (GkPolyEdge* e : {made, made ? made->GetRadial() : nullptr}) {
                if (!e)
                    continue;
                tables.Add(e);
                status = my_enter(tree.get(), e);
                if (status != 1000)
                    return status;
            }
            return 1000;
        };
        for (;;) {
            edges.ReSet();
            q->GetPolyEdges(edges);
            const unsigned long count = edges.GetSize();
            if (count <= 3)
                break;
            if (count == 4) {
                int all = 1;
                unsigned long win = 0;
                double smallest = 0.0;
                for (unsigned long l = 0; l < 4 && all; ++l) {
                    double angle = 0.0, diagonal = 0.0;
                    if (!edges[l]->IsConvexCorner(n, angle, diagonal)) {
                        all = 0;
                        break;
                    }
                    double ratio = 0.0, height = 0.0;
                    long status = edges[l]->ComputeAspectRatio(ratio, &height);
                    if (status != 1000) {
                        GK_POLY_REPORT(status);
                        return status;
                    }
                    if (l == 0 || height < smallest) {
                        smallest = height;
                        win = l;
                    }
                }
                if (all) {
                    unsigned long a = win, b = (win + 2) % 4;
                    GkPolyFace* made = nullptr;
                    long status = split(edges[a < b ? a : b], edges[a < b ? b : a], made);
                    if (status != 1000) {
                        GK_POLY_REPORT(status);
                        return status;
                    }
                    break;
                }
            }
            for (unsigned long i = 0; i < tables.fresh.size(); ++i)
                tables.fresh[i] = 0;
            GkPolyEdge* winner = nullptr;
            unsigned long bestScore = kNotConvex;
            double bestTie = 1e20;
            for (unsigned long i = 0; i < count; ++i) {
                GkPolyEdge* e = edges[i];
                if (!e->GetCWPolyEdge() || !e->GetCCWPolyEdge())
                    continue;
                unsigned long p = (unsigned long)e->GetLongValue();
                if (p >= tables.score.size())
                    p = tables.Add(e);
                if (tables.score[p] == 0) {
                    long status = evaluate(e);
                    if (status != 1000) {
                        GK_POLY_REPORT(status);
                        return status;
                    }
                }
                if (tables.score[p] < bestScore || (tables.score[p] == bestScore && tables.tie[p] < bestTie)) {
                    bestScore = tables.score[p];
                    bestTie = tables.tie[p];
                    winner = e;
                }
            }
            if (!winner) {
                gkos_ErrorMessage(1023L, "GkPoly", __LINE__, "Possible Bad Orientation in Trimming Curves");
                GK_POLY_REPORT(1001);
                return 1001;
            }
            unsigned long w = (unsigned long)winner->GetLongValue();
            // A score kept from an earlier pass carries the inside penalty
            // but not the vertex to join: the corner is measured again.
            if (!tables.fresh[w] && tables.score[w] >= kInsidePenalty && tables.score[w] < kNotConvex) {
                long status = evaluate(winner);
                if (status != 1000) {
                    GK_POLY_REPORT(status);
                    return status;
                }
            }
            GkPolyEdge* insideEdge = tables.inside[w];
            if (insideEdge && insideEdge->GetPolyFace() != q)
                insideEdge = nullptr;
            GkPolyFace* made = nullptr;
            long status = 1000;
            if (insideEdge && insideEdge != winner) {
                status = split(winner, insideEdge, made);
                tables.Reset(winner);
                tables.Reset(insideEdge);
                if (status == 1000 && made) {
                    stack.push_back(q);
                    stack.push_back(made);
                    break;
                }
            } else {
                GkPolyEdge* previous = winner->GetCWPolyEdge();
                GkPolyEdge* next = winner->GetCCWPolyEdge();
                status = split(previous, next, made);
                tables.Reset(previous);
                tables.Reset(winner);
                tables.Reset(next);
            }
            if (status != 1000) {
                GK_POLY_REPORT(status);
                return status;
            }
        }
    }
    return 1000;
}
