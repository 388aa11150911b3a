#ifndef TESSTRIANGLES_H
#define TESSTRIANGLES_H

// The check the parameter-plane triangulation tests make of a polygon
// B-rep: every face a counterclockwise triangle; the total area.

#include "GkPoly.h"

#include <gtest/gtest.h>

namespace gktest {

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

} // namespace gktest

#endif
