// From polygon B-rep to B-rep: a polygon cube becomes six planar faces sewn
// into one closed shell; single polygon faces become planar faces, refused
// when their loop does not close; the fast form fixes the tolerance.

#include "BrepOpsSupport.h"
#include "poly_geom/PolyGeomFixture.h"
#include "support/GkTestSupport.h"

#include "GkBrep.h"
#include "GkEdge.h"
#include "GkFace.h"
#include "GkVertex.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class PolygonConversions : public PolyGeomTest {};

} // namespace

TEST_F(PolygonConversions, CubeBecomesOneSewnSolid)
{
    NewBrep();
    BuildSolid(UnitBoxQuads());
    GkBrep* made = nullptr;
    ASSERT_EQ(1000, GkBrep::CreateFromPolyBrep(ctx, *brep, made));
    ASSERT_NE(nullptr, made);
    std::unique_ptr<GkBrep> owned(made);
    brepops::ElementCounts const n = brepops::CountElements(made);
    EXPECT_EQ(6u, n.faces);
    EXPECT_EQ(12u, n.edges);
    EXPECT_EQ(8u, n.vertices);
    EXPECT_EQ(0u, n.lamina);
    EXPECT_EQ(1, made->GetEditInProgress());
    EXPECT_NEAR(brep->GetTolerance(), made->GetTolerance(), 1e-18);
    GkMassPropertyBehavior behavior;
    behavior.m_nFaceuseSelection = 1;
    behavior.m_nRegionRule = 2;
    double area = 0, volume = 0, mass = 0;
    GkTA<GkVector3d> moments(ctx);
    made->SetEditInProgress(0);
    ASSERT_EQ(1000, made->ComputePreciseProperties(1e-8, GkVector3d(0, 0, 0), behavior, area, volume, mass, moments));
    EXPECT_NEAR(6.0, area, 1e-9);
}

// One square polygon face: four straight edges on a plane; the fast form
// leaves the B-rep's tolerance at 1e-5 whatever it was.
TEST_F(PolygonConversions, SingleFaces)
{
    NewBrep();
    GkPolyFace* square = Polygon({{0, 0, 2}, {3, 0, 2}, {3, 3, 2}, {0, 3, 2}});
    ASSERT_NE(nullptr, square);
    for (int fast = 0; fast < 2; ++fast) {
        SCOPED_TRACE(fast);
        std::unique_ptr<GkBrep> target(new (ctx) GkBrep);
        target->SetTolerance(1e-3);
        GkFace* face = nullptr;
        if (fast)
            ASSERT_EQ(1000, target->MakeFaceFromPolyFaceFast(square, nullptr));
        else
            ASSERT_EQ(1000, target->MakeFaceFromPolyFace(square, face));
        brepops::ElementCounts const n = brepops::CountElements(target.get());
        EXPECT_EQ(1u, n.faces);
        EXPECT_EQ(4u, n.edges);
        EXPECT_EQ(4u, n.vertices);
        EXPECT_NEAR(fast ? 1e-5 : 1e-3, target->GetTolerance(), 1e-18);
        GkTA<GkVertex*> vertices(ctx);
        target->GetVertices(vertices);
        for (unsigned long i = 0; i < vertices.GetSize(); ++i)
            EXPECT_NEAR(2.0, vertices[i]->GetPoint().z, 1e-12);
        EXPECT_EQ(1000, target->ValidatePointers());
    }
    std::unique_ptr<GkBrep> target(new (ctx) GkBrep);
    GkFace* face = nullptr;
    ReportCapture reports;
    EXPECT_EQ(1006, target->MakeFaceFromPolyFace(nullptr, face));
    EXPECT_EQ(nullptr, face);
}

TEST_F(PolygonConversions, MeshingWaitsForTheTessellator)
{
    NewBrep();
    std::unique_ptr<GkBrep> solid(new (ctx) GkBrep);
    int failed = 1;
    GkPolyBrep* poly = brep;
    unsigned long sewn = 7;
    ReportCapture reports;
    EXPECT_EQ(1001, Brep_to_PolyBrep_Conversion(ctx, solid.get(), 0.01, 10.0, 0.0, 0.0, 0, 0, failed, poly, sewn));
    EXPECT_EQ(0, failed);
    EXPECT_EQ(nullptr, poly);
    EXPECT_EQ(0ul, sewn);
}
