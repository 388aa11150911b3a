// Collapsing short and sliver edges in three passes of growing length.

#include "DecimateFixture.h"
#include "support/GkTestSupport.h"

namespace {

using MinimumEdgeLength = DecimateTest;

// An octahedron of radius 30 whose +x and +y corners were pulled together
// to a side of length sqrt(2): the two faces on that side are slivers.
PolySolid SliverOctahedron()
{
    PolySolid s = UnitOctahedron();
    for (GkVector3d& p : s.points)
        p = 30.0 * p;
    s.points[0] = {15.5, 14.5, 0};
    s.points[2] = {14.5, 15.5, 0};
    return s;
}

TEST_F(MinimumEdgeLength, TheSliverSideGoesOnlyOnceThePassLimitReachesIt)
{
    struct Case {
        double minimum;
        unsigned long vertices;
    } cases[] = {{0.0, 6}, {1.0, 6}, {2.0, 5}, {10.0, 5}};
    for (const Case& c : cases) {
        ReleaseAndDelete();
        NewBrep();
        BuildGluedSolid(SliverOctahedron());
        GkPolyDecimate decimator(brep, 0, 0, 0, 0, 0, 0);
        EXPECT_EQ(1000, decimator.DoMinimumEdgeLengthDecimation(c.minimum, 0.0)) << c.minimum;
        EXPECT_EQ(c.vertices, CountVertices()) << c.minimum;
        EXPECT_EQ(1000, brep->ValidatePointers());
        // The merged vertex sits at the middle of the short side, weight 2;
        // the side went in the last pass (the second one's limit is 1 or less).
        if (c.vertices == 5) {
            GkTA<GkPolyVertex*> vertices(ctx);
            brep->GetPolyVertices(vertices);
            bool middle = false;
            for (unsigned long i = 0; i < vertices.GetSize(); ++i) {
                const GkVector3d& p = vertices[i]->GetPoint();
                if (std::fabs(p.x - 15) < 1e-12 && std::fabs(p.y - 15) < 1e-12 && p.z == 0) {
                    middle = true;
                    auto* w = static_cast<GkDecimateVertexAttr*>(vertices[i]->FindAttribute(302));
                    ASSERT_NE(nullptr, w);
                    EXPECT_EQ(2, w->GetSortIndex());
                }
            }
            EXPECT_TRUE(middle);
        }
        // The weights stay on the vertices.
        EXPECT_EQ(CountVertices(), CountAttributes(GK_DECIMATE_VERTEX_ATTR_ID));
    }
}

TEST_F(MinimumEdgeLength, AWellShapedClosedMeshIsUnchanged)
{
    NewBrep();
    BuildGluedSolid(UnitOctahedron());
    GkPolyDecimate decimator(brep, 0, 0, 0, 0, 0, 0);
    ReportCapture capture;
    ASSERT_EQ(1000, decimator.DoMinimumEdgeLengthDecimation(0.5, 0.0));
    EXPECT_EQ(6u, CountVertices());
    EXPECT_EQ(8u, CountFaces());
    EXPECT_EQ(0, capture.Count(1001)); // no sewing was asked for
}

TEST_F(MinimumEdgeLength, AShortEdgeOnAnOpenBorderEndsTheRun)
{
    NewBrep();
    Polygon({{0, 0, 0}, {1, 0, 0}, {-0.015, 29.9999, 0}});
    GkPolyDecimate decimator(brep, 0, 0, 0, 0, 0, 0);
    ReportCapture capture;
    EXPECT_EQ(1006, decimator.DoMinimumEdgeLengthDecimation(5.0, 0.0));
}

// Runs whose collapses leave degenerate faces that are then deleted, taking
// vertices with them: a box and an octahedron so small that every side is
// short. The weights of the vertices that went had no user left and were
// never released; the run now releases them (the leak checker of the
// sanitizer build sees the rest). Those on the vertices that stay are the
// caller's, as before; the faces deleted leave the run asking for a sewing
// that cannot run yet.
TEST_F(MinimumEdgeLength, WeightsOfVerticesThatWentWithTheirFacesAreReleased)
{
    struct Case {
        const char* name;
        PolySolid solid;
        double minimum;
        unsigned long vertices, faces;
    } cases[] = {
        {"tiny box", UnitBoxTriangles(), 0.2, 0, 0},
        {"tiny box, shortest limit", UnitBoxTriangles(), 1e-15, 0, 0},
        {"tiny octahedron", UnitOctahedron(), 0.2, 4, 2},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReleaseAndDelete();
        NewBrep();
        for (GkVector3d& p : c.solid.points)
            p = 1e-300 * p;
        BuildGluedSolid(c.solid);
        GkPolyDecimate decimator(brep, 0, 0, 0, 0, 0, 0);
        EXPECT_EQ(1001, decimator.DoMinimumEdgeLengthDecimation(c.minimum, 0.0));
        EXPECT_EQ(c.vertices, CountVertices());
        EXPECT_EQ(c.faces, CountFaces());
        EXPECT_EQ(CountVertices(), CountAttributes(GK_DECIMATE_VERTEX_ATTR_ID));
    }
}

} // namespace
