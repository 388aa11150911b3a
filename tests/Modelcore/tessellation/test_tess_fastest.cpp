// The fastest triangulation of parameter-plane polygon faces: every face
// ends as counterclockwise triangles that tile it, holes included; the
// quadrilateral rules pick the expected diagonal; a clockwise loop is given up.

#include "GkTess.h"
#include "poly_edit/PolyEditFixture.h"
#include "support/GkTestSupport.h"
#include "support/TessTriangles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

class TessFastest : public PolyEditTest {
protected:
    TessFastest() : curve(0, 0.01, 0.0, 0.0, 0.0001, 0), surface(0.01, 0, 0, 0, 0.001, 0) {}

    // The one new segment of a split quadrilateral, as its two ends.
    std::pair<GkVector3d, GkVector3d> Diagonal()
    {
        GkTA<GkPolyEdge*> edges(ctx);
        brep->GetPolyEdges(edges);
        for (unsigned long i = 0; i < edges.GetSize(); ++i)
            if (edges[i]->GetRadial())
                return {edges[i]->GetStartPoint(), edges[i]->GetEndPoint()};
        return {GkVector3d(-1, -1, -1), GkVector3d(-1, -1, -1)};
    }

    GkCurveTessDriver curve;
    GkSurfaceTessDriver surface;
};

TEST_F(TessFastest, FacesEndAsCounterclockwiseTrianglesThatTileThem)
{
    std::vector<gktest::TriangulationCase> cases = gktest::TriangulationCases();
    for (gktest::TriangulationCase const& c : cases) {
        SCOPED_TRACE(c.name);
        NewBrep();
        GkPolyFace* face = Polygon(c.points);
        ASSERT_NE(nullptr, face);
        size_t corners = c.points.size();
        for (const std::vector<GkVector3d>& hole : c.holes) {
            gktest::AddHole(brep, face, hole);
            corners += hole.size();
        }
        GkTess tess(ctx, curve, surface);
        ASSERT_EQ(1000, tess.TriangulateFaceFastest(face, nullptr));
        GkTA<GkPolyFace*> faces(ctx);
        brep->GetPolyFaces(faces);
        // No point is added: a polygon of n corners and h holes gives
        // n - 2 + 2h triangles.
        EXPECT_EQ(corners - 2 + 2 * c.holes.size(), faces.GetSize());
        EXPECT_NEAR(c.area, gktest::CounterclockwiseTriangleArea(brep), 1e-9);
        EXPECT_EQ(1000, brep->ValidatePointers());
        delete brep;
        brep = nullptr;
    }
}

TEST_F(TessFastest, QuadrilateralsAreSplitByTheirCorners)
{
    struct Case {
        const char* name;
        std::vector<GkVector3d> points;
        GkVector3d a, b; // the diagonal's ends
    } const cases[] = {
        // Equal diagonals go between the second and fourth corners.
        {"square", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {1, 0, 0}, {0, 1, 0}},
        {"kite, shorter first diagonal", {{0, 0, 0}, {2, -1, 0}, {4, 0, 0}, {2, 1, 0}}, {2, -1, 0}, {2, 1, 0}},
        {"kite, shorter second diagonal", {{0, -2, 0}, {1, 0, 0}, {0, 2, 0}, {-1, 0, 0}}, {1, 0, 0}, {-1, 0, 0}},
        {"kite, long way round", {{-1, 0, 0}, {0, -2, 0}, {1, 0, 0}, {0, 2, 0}}, {-1, 0, 0}, {1, 0, 0}},
        // The second corner is reflex: the cut goes from it to the fourth.
        {"dart, second corner reflex", {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {1, 3, 0}}, {1, 1, 0}, {1, 3, 0}},
        // The first corner is reflex: the cut goes from it to the third.
        {"dart, first corner reflex", {{1, 1, 0}, {2, 0, 0}, {1, 3, 0}, {0, 0, 0}}, {1, 1, 0}, {1, 3, 0}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        NewBrep();
        GkPolyFace* face = Polygon(c.points);
        GkTess tess(ctx, curve, surface);
        ASSERT_EQ(1000, tess.TriangulateFaceFastest(face, nullptr));
        std::pair<GkVector3d, GkVector3d> d = Diagonal();
        EXPECT_TRUE((d.first == c.a && d.second == c.b) || (d.first == c.b && d.second == c.a))
            << d.first.x << "," << d.first.y << " " << d.second.x << "," << d.second.y;
        delete brep;
        brep = nullptr;
    }
}

TEST_F(TessFastest, AClockwiseLoopIsGivenUpUntouched)
{
    NewBrep();
    GkPolyFace* face = Polygon({{0, 0, 0}, {0, 2, 0}, {1, 3, 0}, {2, 2, 0}, {2, 0, 0}});
    GkTess tess(ctx, curve, surface);
    ReportCapture reports;
    EXPECT_EQ(1001, tess.TriangulateFaceFastest(face, nullptr));
    EXPECT_EQ(5u, Edges(face).size());
    GkTA<GkPolyFace*> faces(ctx);
    brep->GetPolyFaces(faces);
    EXPECT_EQ(1u, faces.GetSize());
    EXPECT_EQ(1, reports.Count(1024));
    EXPECT_NE(std::string::npos, reports.Text().find("Possible Bad Orientation in Trimming Curves"));
}

} // namespace
