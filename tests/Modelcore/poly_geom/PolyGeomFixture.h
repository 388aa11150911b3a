#ifndef POLYGEOMFIXTURE_H
#define POLYGEOMFIXTURE_H

// Polygon B-reps built through the loop protocol (start, add edge, finish):
// closed solids over shared vertices and single faces from point lists.

#include "GkContext.h"
#include "GkPoly.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

struct PolySolid {
    const char* name;
    std::vector<GkVector3d> points;
    std::vector<std::vector<int>> faces; // corner indices, counter-clockwise seen from outside
};

class PolyGeomTest : public ::testing::Test {
protected:
    PolyGeomTest() : ctx{1000, 200, 200, 200} {}
    ~PolyGeomTest() override { delete brep; }

    GkPolyBrep* NewBrep(int pooled = 0)
    {
        brep = new (ctx) GkPolyBrep(1e-6, 50, 50, 30, 30, 30, 30, 30);
        if (pooled)
            brep->SetUseBlockManager();
        return brep;
    }

    // Every face of the solid in one shell; neighbouring faces share their
    // vertices, and each face gets its own directed edges.
    GkPolyShell* BuildSolid(const PolySolid& solid)
    {
        const double tol = brep->GetTolerance();
        std::vector<GkPolyVertex*> vertices;
        for (const GkVector3d& p : solid.points) {
            vertices.push_back(new (brep) GkPolyVertex(p, tol));
            brep->AddVertex(vertices.back());
        }
        GkPolyShell* shell = nullptr;
        for (const std::vector<int>& f : solid.faces) {
            GkPolyFace* face = new (brep) GkPolyFace(tol, shell ? nullptr : brep, nullptr, shell);
            shell = face->GetPolyShell();
            GkPolyLoop* loop = nullptr;
            EXPECT_EQ(1000, face->StartEdgeLoop(loop));
            GkVector3d pendingEnd;
            GkPolyVertex* pendingVertex = nullptr;
            for (size_t i = 0; i < f.size(); ++i) {
                const int a = f[i], b = f[(i + 1) % f.size()];
                GkPolyEdge* edge = nullptr;
                EXPECT_EQ(1000, loop->AddEdge(tol, solid.points[a], solid.points[b], vertices[a], vertices[b], brep,
                                              edge, pendingEnd, pendingVertex));
            }
            EXPECT_EQ(1000, loop->FinishEdgeLoop(brep, pendingEnd));
            face->GetNormal(0, 0);
        }
        return shell;
    }

    // Undirected edges: the two directed edges of a neighbouring pair count once.
    size_t CountEdges() const
    {
        GkTA<GkPolyEdge*> edges(ctx);
        brep->GetPolyEdges(edges);
        std::set<std::pair<GkPolyVertex*, GkPolyVertex*>> segments;
        for (unsigned long i = 0; i < edges.GetSize(); ++i) {
            GkPolyVertex* a = edges[i]->GetStartVertex();
            GkPolyVertex* b = edges[i]->GetEndVertex();
            segments.insert(a < b ? std::make_pair(a, b) : std::make_pair(b, a));
        }
        return segments.size();
    }

    GkPolyFace* Polygon(const std::vector<GkVector3d>& points)
    {
        GkTA<GkVector3d> list(ctx);
        for (const GkVector3d& p : points)
            list.Add(p);
        GkPolyFace* face = nullptr;
        EXPECT_EQ(1000, brep->CreatePoly(nullptr, list, face));
        return face;
    }

    GkContext ctx;
    GkPolyBrep* brep = nullptr;
};

inline PolySolid UnitBoxQuads()
{
    return {"box",
            {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}},
            {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}}};
}

// The box with each side cut along a diagonal.
inline PolySolid UnitBoxTriangles()
{
    PolySolid quads = UnitBoxQuads();
    PolySolid tris{"box triangles", quads.points, {}};
    for (const std::vector<int>& q : quads.faces) {
        tris.faces.push_back({q[0], q[1], q[2]});
        tris.faces.push_back({q[0], q[2], q[3]});
    }
    return tris;
}

inline PolySolid UnitTetrahedron()
{
    return {"tetrahedron", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}}};
}

#endif
