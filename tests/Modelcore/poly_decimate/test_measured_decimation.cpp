// Measured decimation: vertices removed cheapest first, each hole refilled
// and checked against the surface it replaces.

#include "DecimateFixture.h"
#include "support/GkTestSupport.h"

namespace {

// Runs DoMeasuredDecimation on small flat or nearly flat meshes and checks what remains: vertex
// and face counts, area, open edges and the bounds stored on new faces. Each test builds its model
// in the fixture's brep, hands it to a decimator and reads the result back from the same brep.
// Tests that loop over cases discard the previous model before building the next.
class MeasuredDecimation : public DecimateTest {
protected:
    // Every new face carries its bounds; the input's faces carry none.
    void ExpectFlatBounds() const
    {
        GkTA<GkPolyFace*> faces(ctx);
        brep->GetPolyFaces(faces);
        for (unsigned long i = 0; i < faces.GetSize(); ++i)
            if (GkAttribute* a = faces[i]->FindAttribute(301)) {
                // Elements 0 and 1 are the lower and upper bound; on a flat grid both must be zero
                // within rounding.
                EXPECT_NEAR(0.0, a->GetDoubleElementsAddress()[0], 1e-12);
                EXPECT_NEAR(0.0, a->GetDoubleElementsAddress()[1], 1e-12);
            }
    }
};

TEST_F(MeasuredDecimation, AFlatGridLosesItsInteriorAndStaysFlat)
{
    NewBrep();
    BuildGluedSolid(FlatGrid(6));
    // With ratio and error limit both 0 neither ends the run, so all 25 interior vertices of the 7
    // by 7 grid go.
    GkPolyDecimate decimator(brep, 0.0, 0.0, 0, 30.0, 1.0, 0.0);
    ASSERT_EQ(1000, decimator.DoMeasuredDecimation());
    EXPECT_EQ(24u, CountVertices()); // the border only: boundary vertices are kept
    EXPECT_NEAR(36.0, TotalArea(), 1e-9);
    // Six open edges on each of four sides; a hole left unfilled would add more.
    EXPECT_EQ(24u, CountLamina());
    EXPECT_EQ(1000, brep->ValidatePointers());
    EXPECT_TRUE(AllTriangles());
    ExpectFlatBounds();
    EXPECT_EQ(0u, CountAttributes(GK_DECIMATE_VERTEX_ATTR_ID));
}

TEST_F(MeasuredDecimation, TheRatioStopsTheRemovals)
{
    NewBrep();
    BuildGluedSolid(FlatGrid(6));
    // The ratio is vertices removed over the starting count: 9 / 49 = 0.184 is still short of 0.2,
    // 10 / 49 = 0.204 is not.
    GkPolyDecimate decimator(brep, 0.2, 0.0, 0, 30.0, 1.0, 0.0);
    ASSERT_EQ(1000, decimator.DoMeasuredDecimation());
    EXPECT_EQ(49u - 10u, CountVertices()); // 10 / 49 first reaches 0.2
    EXPECT_NEAR(36.0, TotalArea(), 1e-9);
}

TEST_F(MeasuredDecimation, BoundaryVerticesGoOnlyWithABoundaryFactor)
{
    struct Case {
        double factor;
        unsigned long faces;
    } cases[] = {{0.0, 1}, {1.0, 0}};
    for (const Case& c : cases) {
        ReleaseAndDelete();
        NewBrep();
        // All three corners lie on the boundary, so the factor alone decides whether one may go.
        Polygon({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
        GkPolyDecimate decimator(brep, 0.0, 0.0, 0, 30.0, 1.0, c.factor);
        ASSERT_EQ(1000, decimator.DoMeasuredDecimation());
        EXPECT_EQ(c.faces, CountFaces()) << c.factor; // one removal takes the lone triangle
    }
}

TEST_F(MeasuredDecimation, ABumpAboveTheErrorLimitStays)
{
    PolySolid grid = FlatGrid(4);
    grid.points[12].z = 0.5; // the middle vertex
    struct Case {
        // A limit of 0.1 is below the bump's height of 0.5 and holds it; a limit of 0 means no
        // limit, so the bump goes.
        double limit;
        bool bumpKept;
    } cases[] = {{0.1, true}, {0.0, false}};
    for (const Case& c : cases) {
        ReleaseAndDelete();
        NewBrep();
        BuildGluedSolid(grid);
        GkPolyDecimate decimator(brep, 0.0, c.limit, 0, 60.0, 1.0, 0.0);
        ASSERT_EQ(1000, decimator.DoMeasuredDecimation());
        GkTA<GkPolyVertex*> vertices(ctx);
        brep->GetPolyVertices(vertices);
        bool bump = false;
        // The exact comparison works because 0.5 has an exact binary form and a vertex that stays
        // is not moved.
        for (unsigned long i = 0; i < vertices.GetSize(); ++i)
            bump |= vertices[i]->GetPoint().z == 0.5;
        EXPECT_EQ(c.bumpKept, bump) << c.limit;
        EXPECT_EQ(1000, brep->ValidatePointers());
        // Nothing leaves the limit: every new face's bounds lie within it.
        GkTA<GkPolyFace*> faces(ctx);
        brep->GetPolyFaces(faces);
        // The zero case is skipped: it sets no limit, and its window would shrink to exactly 0.
        for (unsigned long i = 0; i < faces.GetSize() && c.limit > 0; ++i)
            if (GkAttribute* a = faces[i]->FindAttribute(301)) {
                EXPECT_GE(a->GetDoubleElementsAddress()[0], -c.limit);
                EXPECT_LE(a->GetDoubleElementsAddress()[1], c.limit);
            }
    }
}

TEST_F(MeasuredDecimation, VertexClassesFollowTheEdgesAroundThem)
{
    NewBrep();
    PolySolid grid = FlatGrid(2);
    BuildGluedSolid(grid);
    GkPolyDecimate decimator(brep, 0.0, 0.0, 0, 30.0, 1.0, 1.0);
    GkTA<GkPolyVertex*> vertices(ctx);
    brep->GetPolyVertices(vertices);
    for (unsigned long i = 0; i < vertices.GetSize(); ++i) {
        const GkVector3d p = vertices[i]->GetPoint();
        // Of the nine vertices only (1, 1) has faces all round.
        const bool inside = p.x == 1 && p.y == 1;
        // Made anew for each vertex, so the size checked below counts that vertex's edges alone.
        GkTA<GkPolyEdge*> listed(ctx);
        // Interior is class 2 with no edges listed; border vertices, corners included, are class 3
        // with two.
        EXPECT_EQ(inside ? 2 : 3, decimator.FindVertexClass(vertices[i], &listed)) << p.x << "," << p.y;
        EXPECT_EQ(inside ? 0u : 2u, listed.GetSize());
    }
}

} // namespace
