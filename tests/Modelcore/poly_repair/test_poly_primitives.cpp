// Polygon primitives: triangle strips, swept faces and prisms, boxes.

#include "support/GkPolyFixtures.h"

#include "GkAxis2Placement.h"

#include <gtest/gtest.h>

namespace {

class PolyPrimitives : public ::testing::Test {
protected:
    PolyPrimitives() : ctx{1000, 200, 200, 200} {}
    ~PolyPrimitives() override { delete brep; }

    double Volume() const
    {
        double area = 0, volume = 0;
        GkVector3d centroid, moments[6];
        EXPECT_EQ(1000, brep->ComputeProperties(GkVector3d(0, 0, 0), area, volume, centroid, moments, 0.0));
        return volume;
    }

    GkTA<GkVector3d> Points(std::vector<GkVector3d> list) const
    {
        GkTA<GkVector3d> points(ctx);
        for (const GkVector3d& p : list)
            points.Add(p);
        return points;
    }

    GkContext ctx;
    GkPolyBrep* brep = nullptr;
};

TEST_F(PolyPrimitives, BoxSpansItsSizesFromTheCorner)
{
    GkTA<GkPolyFace*> faces(ctx);
    ASSERT_EQ(1000, GkPolyBrep::CreateBox(ctx, 1e-6, 1, 2, 3, GkAxis2Placement(), brep, &faces));
    GkExtent3d box;
    ASSERT_EQ(1000, brep->CalculateBoundingBox(box));
    EXPECT_NEAR(0.0, (box.GetMin() - GkVector3d(0, 0, 0)).Length(), 1e-5);
    EXPECT_NEAR(0.0, (box.GetMax() - GkVector3d(1, 2, 3)).Length(), 1e-5);
    ASSERT_EQ(6UL, faces.GetSize());
    EXPECT_NEAR(-1.0, faces[0]->GetNormal(0, 0).z, 1e-12);
    EXPECT_NEAR(1.0, faces[5]->GetNormal(0, 0).z, 1e-12);
    const polyfix::Counts n = polyfix::Count(brep, ctx);
    EXPECT_EQ(8UL, n.vertices);
    EXPECT_EQ(n.edges, n.manifold);
    EXPECT_EQ(1000, brep->ValidatePointers());
    EXPECT_NEAR(6.0, Volume(), 1e-12);
    GkPolyBrep* none = nullptr;
    EXPECT_EQ(1001, GkPolyBrep::CreateBox(ctx, 1e-6, 1, 0.9e-6, 3, GkAxis2Placement(), none, nullptr));
    EXPECT_EQ(nullptr, none);
}

TEST_F(PolyPrimitives, SweptSquareInEitherWindingIsClosed)
{
    const std::vector<GkVector3d> square = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    for (int reversed = 0; reversed < 2; ++reversed) {
        SCOPED_TRACE(reversed);
        std::vector<GkVector3d> list = square;
        if (reversed)
            std::reverse(list.begin(), list.end());
        delete brep;
        brep = nullptr;
        ASSERT_EQ(1000, GkPolyBrep::CreateLinearSweeptSolid(ctx, 1e-6, Points(list), GkVector3d(0, 0, 2), brep));
        const polyfix::Counts n = polyfix::Count(brep, ctx);
        EXPECT_EQ(6UL, n.faces);
        EXPECT_EQ(8UL, n.vertices);
        EXPECT_EQ(n.edges, n.manifold);
        EXPECT_NEAR(2.0, Volume(), 1e-12);
    }
    GkPolyBrep* none = nullptr;
    EXPECT_EQ(1001, GkPolyBrep::CreateLinearSweeptSolid(ctx, 1e-6, Points({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}),
                                                        GkVector3d(0, 0, 1), none));
    EXPECT_EQ(nullptr, none);
}

TEST_F(PolyPrimitives, SweepMustRunAgainstTheFaceNormal)
{
    brep = new (ctx) GkPolyBrep(1e-6, 50, 50, 30, 30, 30, 30, 30);
    GkPolyFace* face = nullptr;
    ASSERT_EQ(1000, brep->CreatePoly(nullptr, Points({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}), face));
    for (const GkVector3d& sweep : {GkVector3d(1, 0, 0), GkVector3d(0, 0, 1)})
        EXPECT_EQ(1001, brep->LinearSweepFace(face, sweep, 1, nullptr));
    EXPECT_EQ(1UL, polyfix::Count(brep, ctx).faces);
}

struct StripCase {
    unsigned long points;
    long status;
    unsigned long faces, vertices, manifold;
};

class PolyStrip : public PolyPrimitives, public ::testing::WithParamInterface<StripCase> {};

TEST_P(PolyStrip, ZigzagStrip)
{
    const StripCase& c = GetParam();
    brep = new (ctx) GkPolyBrep(1e-6, 50, 50, 30, 30, 30, 30, 30);
    GkTA<GkVector3d> points(ctx);
    for (unsigned long i = 0; i < c.points; ++i)
        points.Add(GkVector3d((double)(i / 2), (double)(i % 2), 0.0));
    GkTA<GkPolyFace*> faces(ctx);
    EXPECT_EQ(c.status, brep->CreateTriStripFaces(points, nullptr, &faces));
    EXPECT_EQ(c.faces, faces.GetSize());
    const polyfix::Counts n = polyfix::Count(brep, ctx);
    EXPECT_EQ(c.vertices, n.vertices);
    EXPECT_EQ(c.manifold, n.manifold);
    for (unsigned long i = 1; i < faces.GetSize(); ++i)
        EXPECT_NEAR(1.0, faces[i]->GetNormal(0, 0).Dot(faces[0]->GetNormal(0, 0)), 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Cases, PolyStrip,
                         ::testing::Values(StripCase{2, 1005, 0, 0, 0}, StripCase{3, 1000, 1, 3, 0},
                                           StripCase{4, 1000, 2, 4, 2}, StripCase{6, 1000, 4, 6, 6}));

} // namespace

namespace {

TEST_F(PolyPrimitives, RatioSplitsLongSidesOfATriangle)
{
    brep = new (ctx) GkPolyBrep(1e-6, 50, 50, 30, 30, 30, 30, 30);
    // Sides 1, 3 and 3: each long side is split once into halves of 1.5.
    const double h = std::sqrt(9.0 - 0.25);
    GkPolyFace* triangle = nullptr;
    GkPolyFace* quad = nullptr;
    ASSERT_EQ(1000, brep->CreatePoly(nullptr, Points({{0, 0, 0}, {1, 0, 0}, {0.5, h, 0}}), triangle));
    ASSERT_EQ(1000, brep->CreatePoly(nullptr, Points({{5, 0, 0}, {6, 0, 0}, {6, 3, 0}, {5, 3, 0}}), quad));
    ASSERT_EQ(1000, brep->MakeEdgesRatioCompliant(2.0, 3));
    GkTA<GkPolyEdge*> edges(ctx);
    triangle->GetPolyEdges(edges);
    ASSERT_EQ(5UL, edges.GetSize());
    int halves = 0;
    for (unsigned long i = 0; i < edges.GetSize(); ++i)
        if (std::fabs(edges[i]->Length() - 1.5) < 1e-12)
            ++halves;
    EXPECT_EQ(4, halves);
    quad->GetPolyEdges(edges);
    EXPECT_EQ(4UL, edges.GetSize()); // more edges than the limit: left alone
}

} // namespace
