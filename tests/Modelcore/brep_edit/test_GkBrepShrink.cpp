// ShrinkEdgeGaps on a manifold edge: the edge of the unit
// box between (0, 0, 0) and (0, 1, 0), on the planes z = 0 and x = 0, is given
// a curve a little off; above the limit it is rebuilt from the two planes'
// intersection line. Between curved faces (a quarter cylinder and a saddle)
// the edge is rebuilt from their intersection curve.

#include "support/GkFilletFixtures.h"
#include "support/GkTestSupport.h"
#include "support/GkTopoBuilder.h"

#include "GkBSplineCurve.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkCylinder.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkFace.h"
#include "GkAxis2Placement.h"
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

// The quarter cylinder x^2 + y^2 = 1, 0 <= z <= 1, and the saddle
// z = 0.1 x y over the quarter disc meet along the curve
// (cos a, sin a, 0.1 cos a sin a); the shared edge is given the flat arc
// z = 0 instead, up to 0.05 away.
class CurvedShrink : public ::testing::Test {
protected:
    void SetUp() override
    {
        TopoImageSpec spec;
        spec.solid = 0;
        spec.withUVCurves = 0;
        spec.points = {GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), GkVector3d(1, 0, 1), GkVector3d(0, 1, 1),
                       GkVector3d(0, 0, 0)};
        GkAxis2Placement low, high;
        high.SetCanonical(GkVector3d(0, 0, 1), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0));
        GkBSplineCurve* flat = nullptr;
        GkBSplineCurve* top = nullptr;
        GkBSplineCurve::CreateCircleSegment(ctx, 3, low, 1.0, 0.0, 90.0, GK_NURB_CIRCLE_QUADRATIC, flat);
        GkBSplineCurve::CreateCircleSegment(ctx, 3, high, 1.0, 0.0, 90.0, GK_NURB_CIRCLE_QUADRATIC, top);
        spec.edges.push_back({0, 1, flat});                                           // 0, shared
        spec.edges.push_back({1, 3, Line(ctx, spec.points[1], spec.points[3])});      // 1
        spec.edges.push_back({0, 2, Line(ctx, spec.points[0], spec.points[2])});      // 2
        spec.edges.push_back({2, 3, top});                                            // 3
        spec.edges.push_back({1, 4, Line(ctx, spec.points[1], spec.points[4])});      // 4
        spec.edges.push_back({4, 0, Line(ctx, spec.points[4], spec.points[0])});      // 5
        cylinder = new (ctx) GkCylinder(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), 1.0, 0.0, 90.0,
                                        1.0, 0, 0, 0);
        saddle = BilinearBicubic(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0),
                                 GkVector3d(0, 0, 1), 0.0, 0.0, 0.0, 0.1);
        auto uv = [&](GkSurface* surface, int point) {
            GkVector2d foot;
            EXPECT_LT(DistanceToSurface(*surface, spec.points[point], &foot), 1e-9);
            return foot;
        };
        TopoFaceSpec side;
        side.surface = cylinder;
        side.domain = cylinder->GetNaturalUVDomain();
        side.loops.push_back({{0, 1, uv(cylinder, 0), uv(cylinder, 1)},
                              {1, 1, uv(cylinder, 1), uv(cylinder, 3)},
                              {3, 0, uv(cylinder, 2), uv(cylinder, 3)},
                              {2, 0, uv(cylinder, 0), uv(cylinder, 2)}});
        spec.faces.push_back(side);
        TopoFaceSpec floor;
        floor.surface = saddle;
        floor.domain = saddle->GetNaturalUVDomain();
        floor.loops.push_back({{0, 0, uv(saddle, 0), uv(saddle, 1)},
                               {5, 0, uv(saddle, 4), uv(saddle, 0)},
                               {4, 0, uv(saddle, 1), uv(saddle, 4)}});
        spec.faces.push_back(floor);
        brep = BuildBrep(ctx, spec);
        ASSERT_NE(nullptr, brep);
        brep->SetEditInProgress(1);
        GkTA<GkEdge*> edges(ctx);
        brep->GetEdges(edges);
        for (unsigned long i = 0; i < edges.GetSize() && !edge; ++i)
            if (edges[i]->IsManifold())
                edge = edges[i];
        ASSERT_NE(nullptr, edge);
        ASSERT_EQ(1000, edge->SetTolerance(0.06, 1));
        GkFace* face = edge->GetPrimaryEdgeuse()->GetFace();
        GkFace* other = edge->GetPrimaryEdgeuse()->GetRadial()->GetFace();
        first = face->GetSurface();
        second = other->GetSurface();
    }
    void TearDown() override { delete brep; }

    // Largest distance of the edge curve from either surface, and of its ends
    // from the edge's vertices.
    double Deviation() const
    {
        GkCurve* curve = edge->GetCurve();
        GkExtent1d const range = edge->GetInterval();
        double worst = 0.0;
        for (int i = 0; i <= 16; ++i) {
            GkVector3d p;
            EXPECT_EQ(1000, curve->EvaluatePoint(range.GetMin() + range.GetLength() * i / 16.0, p));
            worst = std::fmax(worst, DistanceToSurface(*first, p));
            worst = std::fmax(worst, DistanceToSurface(*second, p));
        }
        GkVector3d s, e;
        EXPECT_EQ(1000, curve->EvaluatePoint(range.GetMin(), s));
        EXPECT_EQ(1000, curve->EvaluatePoint(range.GetMax(), e));
        GkVertex* start = edge->GetStartVertex();
        worst = std::fmax(worst, (s - start->GetPoint()).Length());
        worst = std::fmax(worst, (e - edge->GetOtherVertex(start)->GetPoint()).Length());
        return worst;
    }

    GkContext ctx{1000, 200, 200, 200};
    GkBrep* brep = nullptr;
    GkEdge* edge = nullptr;
    GkSurface* cylinder = nullptr;
    GkSurface* saddle = nullptr;
    GkSurface* first = nullptr;
    GkSurface* second = nullptr;
};

TEST_F(CurvedShrink, TheGapBetweenCurvedFacesIsClosed)
{
    ASSERT_GT(Deviation(), 0.04);
    ReportCapture capture;
    ASSERT_EQ(1000, brep->ShrinkEdgeGaps(1e-3));
    EXPECT_EQ(0, capture.Count(1023));
    EXPECT_LT(Deviation(), 1e-4);
    EXPECT_LT(edge->GetTolerance(), 1e-3);
    GkEdgeuse* p = edge->GetPrimaryEdgeuse();
    ASSERT_NE(nullptr, p->GetUVTrimCurve());
    ASSERT_NE(nullptr, p->GetRadial()->GetUVTrimCurve());
    EXPECT_EQ(1000, brep->ValidatePointers());
    // Each trim curve lies on its own face's surface along the new edge.
    GkBSplineCurve* trim = p->GetUVTrimCurve();
    GkExtent1d const range = trim->GetNaturalInterval();
    for (int i = 0; i <= 8; ++i) {
        GkVector3d uv, q;
        ASSERT_EQ(1000, trim->EvaluatePoint(range.GetMin() + range.GetLength() * i / 8.0, uv));
        ASSERT_EQ(1000, first->EvaluatePoint(GkVector2d(uv.x, uv.y), q));
        EXPECT_LT(DistanceToSurface(*second, q), 1e-4);
    }
}

} // namespace
