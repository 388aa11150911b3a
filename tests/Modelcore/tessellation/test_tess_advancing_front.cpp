// Advancing-front triangulation of parameter-plane polygon faces: every
// region ends as counterclockwise triangles that tile the polygon.

#include "GkTess.h"
#include "poly_geom/PolyGeomFixture.h"
#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

class TessAdvancingFront : public PolyGeomTest {
protected:
    TessAdvancingFront() : curve(0, 0.01, 0.0, 0.0, 0.0001, 0), surface(0.01, 0, 0, 0, 0.001, 0) {}
    GkCurveTessDriver curve;
    GkSurfaceTessDriver surface;
};

TEST_F(TessAdvancingFront, PolygonsEndAsCounterclockwiseTrianglesThatTileThem)
{
    struct Case {
        const char* name;
        std::vector<GkVector3d> points;
        double area;
        unsigned long inner; // vertices the front adds inside, at least
    } const cases[] = {
        {"square", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, 1.0, 0},
        {"long rectangle", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {4, 1, 0}, {3, 1, 0},
                            {2, 1, 0}, {1, 1, 0}, {0, 1, 0}},
         4.0, 0},
        {"L shape", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}, {0, 1, 0}}, 3.0, 0},
        {"big square",
         {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {4, 1, 0}, {4, 2, 0}, {4, 3, 0}, {4, 4, 0},
          {3, 4, 0}, {2, 4, 0}, {1, 4, 0}, {0, 4, 0}, {0, 3, 0}, {0, 2, 0}, {0, 1, 0}},
         16.0, 4},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        NewBrep();
        GkPolyFace* face = Polygon(c.points);
        ASSERT_NE(nullptr, face);
        GkTess tess(ctx, curve, surface);
        GkTA<GkPolyFace*> out(ctx);
        ASSERT_EQ(1000, tess.TriangulateFaceAFTriangles(face, nullptr, 1.0, out));
        GkTA<GkPolyFace*> faces(ctx);
        brep->GetPolyFaces(faces);
        double area = 0.0;
        for (unsigned long i = 0; i < faces.GetSize(); ++i) {
            GkTA<GkPolyEdge*> edges(ctx);
            faces[i]->GetPolyEdges(edges);
            ASSERT_EQ(3u, edges.GetSize());
            const GkVector3d a = edges[0]->GetStartPoint(), b = edges[1]->GetStartPoint(),
                             d = edges[2]->GetStartPoint();
            const double twice = ((b - a) * (d - a)).z;
            EXPECT_GT(twice, 0.0);
            area += twice / 2.0;
        }
        EXPECT_NEAR(c.area, area, 1e-9);
        GkTA<GkPolyVertex*> vertices(ctx);
        brep->GetPolyVertices(vertices);
        EXPECT_GE(vertices.GetSize(), c.points.size() + c.inner);
        // A triangulation of a disc: F - E + V = 1 over the undirected edges.
        EXPECT_EQ(1, (long)faces.GetSize() - (long)CountEdges() + (long)vertices.GetSize());
        EXPECT_EQ(1000, brep->ValidatePointers());
        delete brep;
        brep = nullptr;
    }
}

TEST_F(TessAdvancingFront, ANullFaceIsRefused)
{
    GkTess tess(ctx, curve, surface);
    GkTA<GkPolyFace*> out(ctx);
    ReportCapture capture;
    EXPECT_EQ(1006, tess.TriangulateFaceAFTriangles(nullptr, nullptr, 1.0, out));
}

} // namespace
