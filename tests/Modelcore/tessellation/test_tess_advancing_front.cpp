// Advancing-front triangulation of parameter-plane polygon faces: every
// region ends as counterclockwise triangles that tile the polygon.

#include "GkBrep.h"
#include "GkEdgeuse.h"
#include "GkFace.h"
#include "GkLoopuse.h"
#include "GkTess.h"
#include "support/GkSolidFixtures.h"
#include "poly_edit/PolyEditFixture.h"
#include "support/GkTestSupport.h"
#include "support/TessTriangles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

class TessAdvancingFront : public PolyEditTest {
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
        EXPECT_NEAR(c.area, gktest::CounterclockwiseTriangleArea(brep), 1e-9);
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

// The quad-dominant form on a face of the unit cube: its parameter square,
// each side in four, is tiled by triangles and mostly quadrilaterals on the
// grid of the face's tessellation splits.
TEST_F(TessAdvancingFront, TheQuadDominantFormTilesAFaceOfTheCube)
{
    GkTess tess(ctx, curve, surface);
    GkBrep* cube = gktest::box(ctx, GkVector3d(0, 0, 0), 1.0);
    ASSERT_NE(nullptr, cube);
    int failed = -1;
    ASSERT_EQ(1000, tess.Phase1SetupBrep(cube, failed, nullptr)); // the tessellator owns the cube
    GkTA<GkFace*> faces(ctx);
    cube->GetFaces(faces);
    GkTA<GkLoopuse*> loopuses(ctx);
    faces[0]->GetUpwardLoopuses(loopuses);
    GkTA<GkEdgeuse*> uses(ctx);
    loopuses[0]->GetEdgeuses(uses);
    ASSERT_EQ(4u, uses.GetSize());
    std::vector<GkVector3d> points;
    for (unsigned long i = 0; i < uses.GetSize(); ++i)
        for (int k = 0; k < 4; ++k) {
            GkVector3d p;
            ASSERT_EQ(1000, uses[i]->NormalizedEvaluate(k / 4.0, 1, p, nullptr));
            points.push_back(GkVector3d(p.x, p.y, 0));
        }
    NewBrep();
    GkPolyFace* polygon = Polygon(points);
    const double area = Area(polygon);
    ASSERT_GT(area, 0.0);
    GkTA<GkPolyFace*> made(ctx);
    ASSERT_EQ(1000, tess.TriangulateFaceAF(polygon, faces[0], 0.25, made));
    GkTA<GkPolyFace*> all(ctx);
    brep->GetPolyFaces(all);
    EXPECT_EQ(all.GetSize() - 1, made.GetSize());
    unsigned long quads = 0;
    double sum = 0.0;
    for (unsigned long i = 0; i < all.GetSize(); ++i) {
        const size_t k = Edges(all[i]).size();
        EXPECT_LE(k, 4u);
        quads += k == 4;
        EXPECT_GT(Area(all[i]), 0.0);
        sum += Area(all[i]);
    }
    EXPECT_NEAR(area, sum, 1e-12);
    EXPECT_GE(2 * quads, all.GetSize());
    EXPECT_EQ(1000, brep->ValidatePointers());
    // A face the tessellator holds no cache for is refused.
    ReportCapture capture;
    EXPECT_EQ(1006, tess.TriangulateFaceAF(polygon, nullptr, 0.25, made));
}

} // namespace
