#ifndef POLYEDITFIXTURE_H
#define POLYEDITFIXTURE_H

// Closed polygon solids with their radial pairs glued, and the counts that
// tell a sound mesh: segments, Euler characteristic and face areas.

#include "poly_geom/PolyGeomFixture.h"

#include <cmath>
#include <map>
#include <vector>

class PolyEditTest : public PolyGeomTest {
protected:
    // Builds the solid and pairs each directed edge with the one running back.
    GkPolyShell* BuildGluedSolid(const PolySolid& solid)
    {
        GkPolyShell* shell = BuildSolid(solid);
        GkTA<GkPolyEdge*> edges(ctx);
        shell->GetPolyBrep()->GetPolyEdges(edges);
        std::map<std::pair<GkPolyVertex*, GkPolyVertex*>, GkPolyEdge*> open;
        for (unsigned long i = 0; i < edges.GetSize(); ++i) {
            GkPolyEdge* e = edges[i];
            if (e->GetPolyFace()->GetPolyShell() != shell)
                continue;
            auto back = open.find({e->GetEndVertex(), e->GetStartVertex()});
            if (back != open.end()) {
                brep->GlueSimple(back->second, e);
                open.erase(back);
            } else {
                open[{e->GetStartVertex(), e->GetEndVertex()}] = e;
            }
        }
        return shell;
    }

    // Adds a hole through the corners, in order, to the face.
    GkPolyLoop* AddHole(GkPolyFace* face, const std::vector<GkVector3d>& corners)
    {
        GkPolyLoop* hole = nullptr;
        EXPECT_EQ(1000, face->StartEdgeLoop(hole));
        GkVector3d pending;
        GkPolyVertex* pendingVertex = nullptr;
        for (size_t i = 0; i < corners.size(); ++i) {
            GkPolyEdge* edge = nullptr;
            EXPECT_EQ(1000, hole->AddEdge(1e-6, corners[i], corners[(i + 1) % corners.size()], nullptr, nullptr,
                                          brep, edge, pending, pendingVertex));
        }
        EXPECT_EQ(1000, hole->FinishEdgeLoop(brep, pending));
        return hole;
    }

    // A 4 x 4 square with the unit square hole at (1, 1).
    GkPolyFace* SquareWithHole(GkPolyLoop*& hole)
    {
        GkPolyFace* face = Polygon({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}});
        hole = AddHole(face, {{1, 1, 0}, {1, 2, 0}, {2, 2, 0}, {2, 1, 0}});
        return face;
    }

    unsigned long CountFaces() const
    {
        GkTA<GkPolyFace*> faces(ctx);
        brep->GetPolyFaces(faces);
        return faces.GetSize();
    }

    unsigned long CountVertices() const
    {
        GkTA<GkPolyVertex*> vertices(ctx);
        brep->GetPolyVertices(vertices);
        return vertices.GetSize();
    }

    long Euler() const { return (long)CountVertices() - (long)CountEdges() + (long)CountFaces(); }

    // The area enclosed by the face's loops (holes subtract), along its normal.
    double Area(const GkPolyFace* face) const
    {
        GkVector3d sum(0, 0, 0);
        for (GkPolyEdge* e : Edges(face))
            sum = sum + e->GetStartPoint() * e->GetEndPoint();
        return 0.5 * sum.Dot(face->GetNormal(0, 0));
    }

    double TotalArea() const
    {
        GkTA<GkPolyFace*> faces(ctx);
        brep->GetPolyFaces(faces);
        double sum = 0.0;
        for (unsigned long i = 0; i < faces.GetSize(); ++i)
            sum += Area(faces[i]);
        return sum;
    }

    // Every directed edge has exactly one partner running back.
    bool AllManifold() const
    {
        GkTA<GkPolyEdge*> edges(ctx);
        brep->GetPolyEdges(edges);
        for (unsigned long i = 0; i < edges.GetSize(); ++i) {
            GkPolyEdge* e = edges[i];
            if (!e->IsManifold() || e->GetRadial()->GetStartVertex() != e->GetEndVertex() ||
                e->GetRadial()->GetEndVertex() != e->GetStartVertex())
                return false;
        }
        return true;
    }

    std::vector<GkPolyEdge*> Edges(const GkPolyFace* face) const
    {
        GkTA<GkPolyEdge*> edges(ctx);
        face->GetPolyEdges(edges);
        std::vector<GkPolyEdge*> list;
        for (unsigned long i = 0; i < edges.GetSize(); ++i)
            list.push_back(edges[i]);
        return list;
    }
};

inline PolySolid UnitOctahedron()
{
    return {"octahedron",
            {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}},
            {{0, 2, 4}, {2, 1, 4}, {1, 3, 4}, {3, 0, 4}, {2, 0, 5}, {1, 2, 5}, {3, 1, 5}, {0, 3, 5}}};
}

#endif
