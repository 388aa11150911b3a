// Trimming by a plane at the ends of the number range: huge models, and
// models moved so far that the doubles cannot hold their tolerance.

#include "GkAxis2Placement.h"
#include "GkContext.h"
#include "GkPoly.h"

#include <gtest/gtest.h>

namespace {

class PolyTrimScales : public ::testing::Test {
protected:
    PolyTrimScales() : ctx{1000, 200, 200, 200} {}
    ~PolyTrimScales() override { delete brep; }

    double Volume(GkVector3d reference) const
    {
        double area = 0, volume = 0;
        GkVector3d centroid, moments[6];
        EXPECT_EQ(1000, brep->ComputeProperties(reference, area, volume, centroid, moments, 0.0));
        return volume;
    }

    // Validation measures each corner against its face's plane through the
    // face's centre: where the doubles are coarser than the tolerance that
    // cannot hold, so a model there is only checked for closure.
    void ExpectClosed(int validate = 1) const
    {
        GkTA<GkPolyEdge*> edges(ctx);
        brep->GetPolyEdges(edges);
        ASSERT_GT(edges.GetSize(), 0u);
        for (unsigned long k = 0; k < edges.GetSize(); ++k) {
            GkPolyEdge* r = edges[k]->GetRadial();
            ASSERT_NE(nullptr, r) << "lamina edge " << k;
            EXPECT_EQ(edges[k], r->GetRadial()) << "edge " << k;
        }
        GkTA<GkPolyFace*> bad(ctx);
        EXPECT_EQ(1, brep->IsManifoldSolid(bad));
        if (validate)
            EXPECT_EQ(1000, brep->ValidatePointers());
    }

    GkContext ctx;
    GkPolyBrep* brep = nullptr;
};

// The cutting box is sized by the model: for a large model of a fine
// tolerance its own tolerance was far coarser than the model's, and the cap
// it left failed the model's pointer check. The model keeps its tolerance.
TEST_F(PolyTrimScales, AHugeModelIsCutInHalfAndKeepsItsTolerance)
{
    for (double side : {1e3, 1e9}) {
        delete brep;
        brep = nullptr;
        ASSERT_EQ(1000, GkPolyBrep::CreateBox(ctx, 1e-6, side, side, side, GkAxis2Placement(), brep, nullptr));
        GkPolyBrep* result = nullptr;
        ASSERT_EQ(1000, brep->TrimWithPlane(GkVector3d(0, 0, 0.25 * side), GkVector3d(0, 0, 1), 0, result)) << side;
        ASSERT_EQ(brep, result);
        ExpectClosed();
        EXPECT_EQ(1e-6, brep->GetTolerance()) << side;
        EXPECT_NEAR(0.25, Volume(GkVector3d(0, 0, 0)) / (side * side * side), 1e-12) << side;
    }
}

// A unit cube standing where neighbouring doubles lie further apart than
// its tolerance cannot be cut within it: the trim is refused and the cube
// stays whole. Nearer the origin it is cut as there.
TEST_F(PolyTrimScales, AModelBeyondTheReachOfItsToleranceIsRefusedWhole)
{
    struct {
        double at;
        long status;
        double volume;
    } cases[] = {{1e6, 1000, 0.5}, {1e12, 1001, 1.0}, {1e15, 1001, 1.0}};
    for (const auto& c : cases) {
        delete brep;
        brep = nullptr;
        GkAxis2Placement there;
        ASSERT_EQ(1000, there.SetCanonical(GkVector3d(c.at, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0)));
        ASSERT_EQ(1000, GkPolyBrep::CreateBox(ctx, 1e-6, 1, 1, 1, there, brep, nullptr));
        GkPolyBrep* result = nullptr;
        EXPECT_EQ(c.status, brep->TrimWithPlane(GkVector3d(c.at, 0, 0.5), GkVector3d(0, 0, 1), 0, result)) << c.at;
        GkTA<GkPolyFace*> faces(ctx);
        brep->GetPolyFaces(faces);
        if (c.status != 1000) {
            EXPECT_EQ(nullptr, result) << c.at;
            EXPECT_EQ(6u, faces.GetSize()) << c.at;
        }
        ExpectClosed(c.status == 1000);
        EXPECT_NEAR(c.volume, Volume(GkVector3d(c.at, 0, 0)), 1e-9) << c.at;
    }
}

// Moved there, the cube's corners would round together: the move is
// refused and the cube stays where it was, as it was. A move its tolerance
// can follow, or one back towards the origin, is made.
TEST_F(PolyTrimScales, AMoveBeyondTheReachOfTheToleranceIsRefused)
{
    struct {
        double from, by;
        long status;
    } cases[] = {{0, 1e6, 1000}, {0, 1e12, 1007}, {0, 1e300, 1007}, {1e12, -1e12, 1000}, {1e12, 1.0, 1000}};
    for (const auto& c : cases) {
        delete brep;
        brep = nullptr;
        GkAxis2Placement start, move;
        ASSERT_EQ(1000, start.SetCanonical(GkVector3d(c.from, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0)));
        ASSERT_EQ(1000, GkPolyBrep::CreateBox(ctx, 1e-6, 1, 1, 1, start, brep, nullptr));
        ASSERT_EQ(1000, move.SetCanonical(GkVector3d(c.by, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0)));
        EXPECT_EQ(c.status, brep->Transform(move, nullptr)) << c.from << " by " << c.by;
        const double at = c.status == 1000 ? c.from + c.by : c.from;
        GkExtent3d box;
        ASSERT_EQ(1000, brep->CalculateBoundingBox(box));
        EXPECT_NEAR(at, box.GetMin().x, 2e-6 + 1e-15 * at) << c.from << " by " << c.by;
        EXPECT_EQ(1e-6, brep->GetTolerance());
        ExpectClosed(at < 1e9);
        EXPECT_NEAR(1.0, Volume(GkVector3d(at, 0, 0)), 1e-9) << c.from << " by " << c.by;
    }
}

} // namespace
