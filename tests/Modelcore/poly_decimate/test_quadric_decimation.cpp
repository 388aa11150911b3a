// Quadric edge-collapse decimation: where it stops, what it keeps and what
// it leaves behind.

#include "DecimateFixture.h"
#include "support/GkTestSupport.h"

#include <cmath>
#include <set>

namespace {

using QuadricDecimation = DecimateTest;

TEST_F(QuadricDecimation, RatioStopsAfterTheCollapseThatReachesIt)
{
    struct Case {
        double ratio;
    } cases[] = {{0.5}, {0.9}, {0.25}};
    for (const Case& c : cases) {
        delete brep;
        NewBrep();
        BuildGluedSolid(LatLongSphere(8, 12));
        const unsigned long V = CountVertices(); // 86
        GkPolyDecimate decimator(brep, c.ratio, 0.0, 0, 30.0, 1.0, 0.5);
        ASSERT_EQ(1000, decimator.DoQuadricDecimation(nullptr, 1));
        const unsigned long collapses = V - CountVertices();
        EXPECT_EQ((unsigned long)std::ceil(c.ratio * V), collapses) << c.ratio;
        EXPECT_TRUE(AllManifold()) << c.ratio;
        EXPECT_EQ(2, Euler()) << c.ratio;
        EXPECT_EQ(1000, brep->ValidatePointers());
        EXPECT_TRUE(AllTriangles());
        EXPECT_EQ(0u, CountAttributes(GK_QUADRIC_VERTEX_ATTR_ID));
        EXPECT_EQ(0u, CountAttributes(GK_QUADRIC_EDGE_ATTR_ID));
    }
}

TEST_F(QuadricDecimation, AFinerSphereReachesTenPercentAndStaysNearTheSurface)
{
    NewBrep();
    BuildGluedSolid(LatLongSphere(24, 48));
    const unsigned long V = CountVertices();
    const unsigned long F = CountFaces();
    GkPolyDecimate decimator(brep, 0.9, 0.0, 0, 30.0, 1.0, 0.5);
    ASSERT_EQ(1000, decimator.DoQuadricDecimation(nullptr, 1));
    EXPECT_NEAR(0.1 * F, (double)CountFaces(), 0.01 * F);
    EXPECT_EQ(V - (unsigned long)std::ceil(0.9 * V), CountVertices());
    EXPECT_TRUE(AllManifold());
    EXPECT_EQ(2, Euler());
    EXPECT_EQ(1000, brep->ValidatePointers());
    // The quadric keeps vertices on the surface: a chord sag of the coarse
    // mesh, not a collapse of the shape.
    EXPECT_LT(WorstRadialError(1.0), 0.05);
}

// Sum of the lengths of the directed edges whose two ends satisfy the test.
template <class Test> double LengthWhere(GkPolyBrep* brep, GkContext& ctx, Test test, bool laminaOnly)
{
    GkTA<GkPolyEdge*> edges(ctx);
    brep->GetPolyEdges(edges);
    double sum = 0.0;
    for (unsigned long i = 0; i < edges.GetSize(); ++i)
        if ((!laminaOnly || edges[i]->IsLamina()) && test(edges[i]->GetStartPoint()) && test(edges[i]->GetEndPoint()))
            sum += edges[i]->Length();
    return sum;
}

TEST_F(QuadricDecimation, OpenBordersHoldWithoutBoundaryFactor)
{
    NewBrep();
    BuildGluedSolid(FlatGrid(6));
    GkPolyDecimate decimator(brep, 0.6, 0.0, 0, 30.0, 1.0, 0.0);
    ASSERT_EQ(1000, decimator.DoQuadricDecimation(nullptr, 1));
    EXPECT_LT(CountVertices(), 49u);
    // Every open edge still lies on the square's outline.
    auto onOutline = [](const GkVector3d& p) { return p.x == 0 || p.y == 0 || p.x == 6 || p.y == 6; };
    EXPECT_DOUBLE_EQ(LengthWhere(brep, ctx, onOutline, true),
                     LengthWhere(brep, ctx, [](const GkVector3d&) { return true; }, true));
    // The outline keeps every edge and every vertex where it was.
    EXPECT_DOUBLE_EQ(24.0, LengthWhere(brep, ctx, onOutline, true));
    GkTA<GkPolyEdge*> all(ctx);
    brep->GetPolyEdges(all);
    for (unsigned long i = 0; i < all.GetSize(); ++i)
        if (all[i]->IsLamina()) {
            const GkVector3d p = all[i]->GetStartPoint();
            EXPECT_TRUE(p.x == std::round(p.x) && p.y == std::round(p.y)) << p.x << " " << p.y;
        }
    // An open edge offered for collapse is refused outright.
    GkTA<GkPolyEdge*> open(ctx);
    brep->GetLaminaPolyEdges(open);
    ASSERT_GT(open.GetSize(), 0u);
    GkQuadricEdgeAttr attribute(GK_QUADRIC_EDGE_ATTR_ID, GK_ATTR_COPY_KEEP);
    attribute.SetPoint(open[0]->GetStartPoint());
    int squeezed = -1;
    GkTA<GkPolyEdge*> changed(ctx);
    GkTA<GkQuadricEdgeAttr*> changedAttributes(ctx);
    const unsigned long before = CountVertices();
    ASSERT_EQ(1000, decimator.SqueezeEdge(open[0], &attribute, squeezed, changed, changedAttributes));
    EXPECT_EQ(0, squeezed);
    EXPECT_EQ(before, CountVertices());
    GkTA<GkPolyVertex*> vertices(ctx);
    brep->GetPolyVertices(vertices);
    for (unsigned long i = 0; i < vertices.GetSize(); ++i)
        EXPECT_NEAR(0.0, vertices[i]->GetPoint().z, 1e-12);
    EXPECT_EQ(1000, brep->ValidatePointers());
}

TEST_F(QuadricDecimation, LengthCostNeverCollapsesAnEdgeLongerThanTheLimit)
{
    NewBrep();
    BuildGluedSolid(FlatGrid(3, 3.0)); // sides 3, diagonals 4.24
    const unsigned long V = CountVertices();
    GkPolyDecimate decimator(brep, 0.0, 2.0, 1, 30.0, 1.0, 0.5);
    ASSERT_EQ(1000, decimator.DoQuadricDecimation(nullptr, 1));
    EXPECT_EQ(V, CountVertices());
    delete brep;
    NewBrep();
    BuildGluedSolid(FlatGrid(3, 1.0));
    GkPolyDecimate fine(brep, 0.0, 2.0, 1, 30.0, 1.0, 0.5);
    ASSERT_EQ(1000, fine.DoQuadricDecimation(nullptr, 1));
    EXPECT_LT(CountVertices(), V);
    EXPECT_EQ(1000, brep->ValidatePointers());
}

TEST_F(QuadricDecimation, QuadsAreTriangulatedBeforeTheFirstCollapse)
{
    NewBrep();
    BuildGluedSolid(UnitBoxQuads());
    GkPolyDecimate decimator(brep, 1e-9, 0.0, 0, 30.0, 1.0, 0.5);
    ASSERT_EQ(1000, decimator.DoQuadricDecimation(nullptr, 1));
    EXPECT_TRUE(AllTriangles());
    EXPECT_EQ(7u, CountVertices()); // one collapse, then the ratio holds
    EXPECT_EQ(10u, CountFaces());
    EXPECT_TRUE(AllManifold());
}

TEST_F(QuadricDecimation, HardEdgesKeepACreaseThatIsOtherwiseFlat)
{
    // A flat grid whose middle row of edges is marked hard: collapses may
    // run along the mark but never pull a marked vertex off its line.
    struct Case {
        bool marked;
    } cases[] = {{true}, {false}};
    double crease[2] = {0, 0};
    for (const Case& c : cases) {
        delete brep;
        NewBrep();
        BuildGluedSolid(FlatGrid(6));
        GkTA<GkPolyEdge*> edges(ctx);
        brep->GetPolyEdges(edges);
        for (unsigned long i = 0; i < edges.GetSize(); ++i)
            if (c.marked && edges[i]->GetStartPoint().y == 3 && edges[i]->GetEndPoint().y == 3)
                edges[i]->SetLongValue(99999999);
        GkPolyDecimate decimator(brep, 0.5, 0.0, 0, 30.0, 1.0, 0.0);
        ASSERT_EQ(1000, decimator.DoQuadricDecimation(nullptr, 1));
        crease[c.marked ? 0 : 1] = LengthWhere(brep, ctx, [](const GkVector3d& p) { return p.y == 3; }, false);
    }
    EXPECT_DOUBLE_EQ(12.0, crease[0]); // both directions, end to end
    EXPECT_LT(crease[1], 12.0);
}

TEST_F(QuadricDecimation, AnEmptyModelIsLeftAlone)
{
    NewBrep();
    GkPolyDecimate decimator(brep, 0.5, 0.0, 0, 30.0, 1.0, 0.5);
    EXPECT_EQ(1000, decimator.DoQuadricDecimation(nullptr, 1));
    GkVector3d zero(0, 0, 0);
    ReportCapture capture;
    EXPECT_NE(1000, decimator.DoQuadricDecimation(&zero, 1)); // a direction must have a length
}

// A vertex that already carries a quadric record keeps it for the run: the
// record gathers the vertex's planes like one the run makes, the vertex is
// not counted among those the ratio is taken of, and at the end the record
// is detached but left to its owner.
TEST_F(QuadricDecimation, AQuadricRecordAlreadyOnAVertexIsUsedAndLeftToItsOwner)
{
    NewBrep();
    BuildGluedSolid(LatLongSphere(8, 12));
    const unsigned long V = CountVertices(); // 86
    GkTA<GkPolyVertex*> vertices(ctx);
    brep->GetPolyVertices(vertices);
    GkQuadricVertexAttr* own = new GkQuadricVertexAttr(GK_QUADRIC_VERTEX_ATTR_ID, GK_ATTR_COPY_KEEP);
    vertices[V / 2]->AddAttribute(own);
    GkPolyDecimate decimator(brep, 0.9, 0.0, 0, 30.0, 1.0, 0.5);
    ASSERT_EQ(1000, decimator.DoQuadricDecimation(nullptr, 1));
    EXPECT_EQ((unsigned long)std::ceil(0.9 * (V - 1)), V - CountVertices()); // 77, not 78
    EXPECT_TRUE(AllManifold());
    EXPECT_EQ(2, Euler());
    EXPECT_EQ(1000, brep->ValidatePointers());
    EXPECT_EQ(0u, CountAttributes(GK_QUADRIC_VERTEX_ATTR_ID));
    EXPECT_EQ(0u, CountAttributes(GK_QUADRIC_EDGE_ATTR_ID));
    EXPECT_GT(own->GetRow(0).x + own->GetRow(1).y + own->GetRow(2).z, 0.0);
    delete own;
}

} // namespace

// The run numbers the edges in their scratch while it lasts; the caller's
// values come back on every edge that stays, also when the first reading
// meets a face to triangulate after faces it has numbered.
TEST_F(QuadricDecimation, TheCallersEdgeScratchSurvivesARun)
{
    NewBrep();
    BuildGluedSolid(PolySolid{"pyramid",
                              {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5, 0.5, 1}},
                              {{0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}, {0, 3, 2, 1}}});
    GkTA<GkPolyEdge*> before(ctx);
    brep->GetPolyEdges(before);
    ASSERT_EQ(16u, before.GetSize());
    std::set<GkPolyEdge*> original;
    for (unsigned long i = 0; i < before.GetSize(); ++i) {
        before[i]->SetScratch(-7);
        original.insert(before[i]);
    }
    GkPolyDecimate decimator(brep, 1e-9, 0.0, 0, 30.0, 1.0, 0.5);
    ASSERT_EQ(1000, decimator.DoQuadricDecimation(nullptr, 1));
    EXPECT_TRUE(AllTriangles());
    GkTA<GkPolyEdge*> after(ctx);
    brep->GetPolyEdges(after);
    unsigned long kept = 0;
    for (unsigned long i = 0; i < after.GetSize(); ++i)
        if (original.count(after[i])) {
            ++kept;
            EXPECT_EQ(-7, after[i]->GetScratch()) << i;
        }
    EXPECT_GT(kept, 0u);
    EXPECT_EQ(1000, brep->ValidatePointers());
}

// An open border edge of no length has no direction for its constraint
// plane: the run reports that and returns it, and the model it hands back
// is the one it was given, links and all.
TEST_F(QuadricDecimation, AnOpenEdgeOfNoLengthFailsTheRunAndLeavesTheModel)
{
    NewBrep();
    BuildGluedSolid(PolySolid{"sheet",
                              {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {0, 1, 0}},
                              {{0, 1, 2}, {0, 2, 3}}});
    const unsigned long V = CountVertices();
    const long validBefore = brep->ValidatePointers();
    GkPolyDecimate decimator(brep, 0.5, 0.0, 0, 30.0, 1.0, 0.5);
    ReportCapture capture;
    const long status = decimator.DoQuadricDecimation(nullptr, 1);
    EXPECT_NE(1000, status);
    EXPECT_GE(capture.Count(status), 1);
    EXPECT_EQ(V, CountVertices());
    EXPECT_EQ(validBefore, brep->ValidatePointers());
    EXPECT_TRUE(AllTriangles());
    EXPECT_EQ(0u, CountAttributes(GK_QUADRIC_VERTEX_ATTR_ID));
    EXPECT_EQ(0u, CountAttributes(GK_QUADRIC_EDGE_ATTR_ID));
}

// Quadrics that overflow give costs that are NaN, which rank with nothing.
// Such a record is put back each time it is taken, and a run that no ratio
// stopped never ended once nothing else was left. Now it ends there, and no
// point it moves goes to NaN; a run that a ratio stops is as it was. The
// collapses taken before the queues came to hold only such records are made
// first: a run that ended with them left 30 vertices of the 8 it reaches.
TEST_F(QuadricDecimation, CostsThatOverflowAreLeftOutAndTheRunEnds)
{
    struct Case {
        const char* name;
        double scale;   // of the whole sphere
        bool farPoint;  // one vertex at (1e300, 1e300, 0)
        double ratio;
        unsigned long vertices; // left
    } cases[] = {
        {"huge sphere, half", 1e150, false, 0.5, 86},  {"huge sphere, no ratio", 1e150, false, 0.0, 86},
        {"huge sphere, above one", 1e150, false, 2.0, 86}, {"far point, half", 1.0, true, 0.5, 43},
        {"far point, no ratio", 1.0, true, 0.0, 8},    {"far point, above one", 1.0, true, 2.0, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReleaseAndDelete();
        NewBrep();
        PolySolid sphere = LatLongSphere(8, 12);
        for (GkVector3d& p : sphere.points)
            p = c.scale * p;
        if (c.farPoint)
            sphere.points[5] = GkVector3d(1e300, 1e300, 0);
        BuildGluedSolid(sphere);
        ASSERT_EQ(86u, CountVertices());
        GkPolyDecimate decimator(brep, c.ratio, 0.0, 0, 30.0, 1.0, 0.5);
        EXPECT_EQ(1000, decimator.DoQuadricDecimation(nullptr, 1));
        EXPECT_EQ(c.vertices, CountVertices());
        GkTA<GkPolyVertex*> vertices(ctx);
        brep->GetPolyVertices(vertices);
        for (unsigned long i = 0; i < vertices.GetSize(); ++i) {
            const GkVector3d p = vertices[i]->GetPoint();
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << i;
        }
        EXPECT_TRUE(AllTriangles());
        EXPECT_EQ(0u, CountAttributes(GK_QUADRIC_VERTEX_ATTR_ID));
        EXPECT_EQ(0u, CountAttributes(GK_QUADRIC_EDGE_ATTR_ID));
    }
}
