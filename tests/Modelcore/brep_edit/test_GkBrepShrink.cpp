// ShrinkEdgeGaps on a manifold edge: the edge of the unit
// box between (0, 0, 0) and (0, 1, 0), on the planes z = 0 and x = 0, is given
// a curve a little off; above the limit it is rebuilt from the two planes'
// intersection line (the plane/plane case of my_srf_srf_intersection).

#include "support/GkTestSupport.h"
#include "support/GkTopoBuilder.h"

#include "GkBSplineCurve.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkVertex.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace gktest;

namespace {

class BrepShrink : public ::testing::Test {
protected:
    void SetUp() override
    {
        box = BuildBrep(ctx, UnitBoxSpec(ctx));
        ASSERT_NE(nullptr, box);
        box->SetEditInProgress(1);
        GkTA<GkEdge*> edges(ctx);
        box->GetEdges(edges);
        ASSERT_EQ(12u, edges.GetSize());
        edge = edges[0];
        ASSERT_TRUE(edge->IsManifold());
        GkVector3d const a = edge->GetStartVertex()->GetPoint();
        GkVector3d const b = edge->GetOtherVertex(edge->GetStartVertex())->GetPoint();
        ASSERT_EQ(0.0, std::fabs(a.x) + std::fabs(a.z) + std::fabs(b.x) + std::fabs(b.z));
        ASSERT_EQ(1.0, std::fabs(b.y - a.y));
        // The curve moved off by (0.003, 0, -0.002); the tolerance covers it.
        GkVector3d const off(0.003, 0.0, -0.002);
        ASSERT_EQ(1000, edge->Replace3DCurve(Line(ctx, a + off, b + off)));
        ASSERT_EQ(1000, edge->SetTolerance(0.01, 1));
    }
    void TearDown() override { delete box; }

    // Largest distance of the edge curve from the line x = z = 0, and of its
    // ends from the edge's vertices.
    double Deviation() const
    {
        GkCurve* curve = edge->GetCurve();
        GkExtent1d const range = edge->GetInterval();
        double worst = 0.0;
        for (int i = 0; i <= 8; ++i) {
            GkVector3d p;
            EXPECT_EQ(1000, curve->EvaluatePoint(range.GetMin() + range.GetLength() * i / 8.0, p));
            worst = std::fmax(worst, std::hypot(p.x, p.z));
        }
        GkVector3d s, e;
        EXPECT_EQ(1000, curve->EvaluatePoint(range.GetMin(), s));
        EXPECT_EQ(1000, curve->EvaluatePoint(range.GetMin() + range.GetLength(), e));
        GkVertex* start = edge->GetStartVertex();
        worst = std::fmax(worst, (s - start->GetPoint()).Length());
        worst = std::fmax(worst, (e - edge->GetOtherVertex(start)->GetPoint()).Length());
        return worst;
    }

    GkContext ctx{1000, 200, 200, 200};
    GkBrep* box = nullptr;
    GkEdge* edge = nullptr;
};

TEST_F(BrepShrink, ManifoldEdgeAboveTheLimitIsRebuiltFromThePlanes)
{
    ReportCapture capture;
    ASSERT_EQ(1000, box->ShrinkEdgeGaps(1e-3));
    EXPECT_EQ(0u, capture.Count(1023));
    EXPECT_LT(Deviation(), 1e-9);
    EXPECT_NEAR(box->GetTolerance(), edge->GetTolerance(), 1e-15);
    EXPECT_LT(edge->GetTolerance(), 0.01);
    // Both sides have a trim curve of their own face.
    GkEdgeuse* p = edge->GetPrimaryEdgeuse();
    ASSERT_NE(nullptr, p->GetUVTrimCurve());
    ASSERT_NE(nullptr, p->GetRadial()->GetUVTrimCurve());
    EXPECT_NE(p->GetUVTrimCurve(), p->GetRadial()->GetUVTrimCurve());
    EXPECT_EQ(1000, box->ValidatePointers());
    EXPECT_EQ(1000, box->ValidateCounts(6, 12, 8, 0, 0, 12, 2, 2));
}

TEST_F(BrepShrink, GapBelowTheLimitIsLeftAlone)
{
    GkCurve* before = edge->GetCurve();
    ASSERT_EQ(1000, box->ShrinkEdgeGaps(0.05));
    EXPECT_EQ(before, edge->GetCurve());
    EXPECT_EQ(0.01, edge->GetTolerance());
    EXPECT_GT(Deviation(), 1e-3);
}

} // namespace
