#ifndef TESSTRIANGLES_H
#define TESSTRIANGLES_H

// The check the parameter-plane triangulation tests make of a polygon
// B-rep: every face a counterclockwise triangle; the total area. And the
// face of a solid found by its height.

#include "GkBrep.h"
#include "GkFace.h"
#include "GkPoly.h"
#include "GkSurface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace gktest {

// The face of a solid whose surface passes through height z at the middle
// of its parameter domain.
inline GkFace* FaceAtHeight(GkBrep* brep, double z)
{
    GkTA<GkFace*> faces(0, nullptr, 0);
    brep->GetFaces(faces);
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        const GkExtent2d d = faces[i]->GetUVDomain();
        GkVector3d p;
        if (faces[i]->GetSurface()->EvaluatePoint(0.5 * (d.GetMin() + d.GetMax()), p) == 1000 &&
            std::fabs(p.z - z) < 1e-9)
            return faces[i];
    }
    return nullptr;
}

inline double CounterclockwiseTriangleArea(const GkPolyBrep* brep)
{
    GkTA<GkPolyFace*> faces(0, nullptr, 0);
    brep->GetPolyFaces(faces);
    double area = 0.0;
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        GkTA<GkPolyEdge*> edges(0, nullptr, 0);
        faces[i]->GetPolyEdges(edges);
        EXPECT_EQ(3u, edges.GetSize());
        if (edges.GetSize() != 3)
            continue;
        const GkVector3d a = edges[0]->GetStartPoint(), b = edges[1]->GetStartPoint(), d = edges[2]->GetStartPoint();
        const double twice = ((b - a) * (d - a)).z;
        EXPECT_GT(twice, 0.0);
        area += twice / 2.0;
    }
    return area;
}

// Adds a hole loop through the points to the face.
inline void AddHole(GkPolyBrep* brep, GkPolyFace* face, const std::vector<GkVector3d>& inner)
{
    GkPolyLoop* hole = nullptr;
    ASSERT_EQ(1000, face->StartEdgeLoop(hole));
    hole->SetOrientation(2);
    GkVector3d pending;
    GkPolyVertex* pendingVertex = nullptr;
    for (size_t i = 0; i < inner.size(); ++i) {
        GkPolyEdge* edge = nullptr;
        ASSERT_EQ(1000, hole->AddEdge(1e-6, inner[i], inner[(i + 1) % inner.size()], nullptr, nullptr, brep, edge,
                                      pending, pendingVertex));
    }
    ASSERT_EQ(1000, hole->FinishEdgeLoop(brep, pending));
}

inline std::vector<GkVector3d> Circle(int n, double r)
{
    std::vector<GkVector3d> points;
    for (int i = 0; i < n; ++i) {
        const double t = 2.0 * 3.14159265358979323846 * i / n;
        points.push_back(GkVector3d(r * std::cos(t), r * std::sin(t), 0));
    }
    return points;
}

// Parameter-plane polygons, with holes, that a triangulator must tile with
// their exact area.
struct TriangulationCase {
    const char* name;
    std::vector<GkVector3d> points;
    std::vector<std::vector<GkVector3d>> holes;
    double area;
};

inline std::vector<TriangulationCase> TriangulationCases()
{
    // A comb: teeth whose ears hold the next tooth's corners.
    std::vector<GkVector3d> comb = {{0, 0, 0}, {10, 0, 0}, {10, 2, 0}};
    for (int k = 4; k >= 0; --k) {
        comb.push_back(GkVector3d(2 * k + 1.5, 2, 0));
        comb.push_back(GkVector3d(2 * k + 1.0, 5, 0));
        comb.push_back(GkVector3d(2 * k + 0.5, 2, 0));
    }
    comb.push_back(GkVector3d(0, 2, 0));
    return {
        {"triangle", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {}, 0.5},
        {"L shape", {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}}, {}, 3.0},
        {"comb", comb, {}, 20.0 + 5 * 3.0 * 0.5},
        {"120-gon", Circle(120, 1.0), {}, 0.5 * 120 * std::sin(2.0 * 3.14159265358979323846 / 120)},
        {"square with a square hole",
         {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}},
         {{{1, 1, 0}, {1, 3, 0}, {3, 3, 0}, {3, 1, 0}}},
         12.0},
        {"square with two holes of 5 and 3 edges",
         {{0, 0, 0}, {6, 0, 0}, {6, 4, 0}, {0, 4, 0}},
         {{{1, 1, 0}, {1, 3, 0}, {2, 3.5, 0}, {3, 3, 0}, {3, 1, 0}}, {{4, 1, 0}, {4.5, 3, 0}, {5, 1, 0}}},
         24.0 - 4.5 - 1.0},
    };
}

} // namespace gktest

#endif
