// Blends on the unit cube: the ruled fan from an edge to an apex, refusals of
// the corner chain, and the edge-edge blends across the cube.

#include "BrepOpsSupport.h"
#include "support/GkTestSupport.h"

#include "GkBSplineSurface.h"
#include "GkBlendSurface.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkFace.h"
#include "GkVertex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace gktest;

namespace {

GkContext& ctx = brepops::Context();
using brepops::EdgeBetween;

class Blends : public brepops::UnitCubeTest {};

} // namespace

// The fan from the bottom front edge to an apex above: two corners of the
// ruled surface are the edge's ends, the other two the apex. Only kind 1 is
// built; other kinds are refused without a report.
TEST_F(Blends, EdgePointFan)
{
    GkEdge* edge = EdgeBetween(cube.get(), GkVector3d(0, 0, 0), GkVector3d(1, 0, 0));
    ASSERT_NE(nullptr, edge);
    GkVector3d const apex(0.5, 0.5, 2.0);
    GkSurface* fan = nullptr;
    ASSERT_EQ(1000, cube->CreateEdgePointBlend(ctx, 1, 0.0, edge->GetPrimaryEdgeuse(), apex, fan));
    ASSERT_NE(nullptr, fan);
    std::unique_ptr<GkSurface> owned(fan);
    GkExtent2d const d = fan->GetNaturalUVDomain();
    int apexCorners = 0, edgeCorners = 0;
    for (double s : {0.0, 1.0})
        for (double t : {0.0, 1.0}) {
            GkVector3d p;
            ASSERT_EQ(1000, fan->EvaluatePoint(d.Evaluate(s, t), p));
            apexCorners += p.DistanceBetween(apex) < 1e-9;
            edgeCorners += p.DistanceBetween(GkVector3d(0, 0, 0)) < 1e-9 || p.DistanceBetween(GkVector3d(1, 0, 0)) < 1e-9;
        }
    EXPECT_EQ(2, apexCorners);
    EXPECT_EQ(2, edgeCorners);

    GkSurface* none = nullptr;
    ReportCapture reports;
    EXPECT_EQ(1001, cube->CreateEdgePointBlend(ctx, 2, 0.0, edge->GetPrimaryEdgeuse(), apex, none));
    EXPECT_EQ(nullptr, none);
    EXPECT_TRUE(reports.codes.empty());
}

// Fewer than two edgeuses, or two that do not meet within 244.140625
// tolerances, cannot close a corner.
TEST_F(Blends, CornerChainRefusals)
{
    GkEdge* a = EdgeBetween(cube.get(), GkVector3d(0, 0, 0), GkVector3d(1, 0, 0));
    GkEdge* b = EdgeBetween(cube.get(), GkVector3d(0, 1, 1), GkVector3d(1, 1, 1));
    ASSERT_TRUE(a && b);
    GkTA<GkEdgeuse*> uses(ctx);
    GkTA<GkSurface*> patches(ctx);
    uses.Add(a->GetPrimaryEdgeuse());
    ReportCapture reports;
    EXPECT_EQ(1001, cube->CreateCornerBlend(ctx, uses, nullptr, 1e-3, 1.0, patches));
    uses.Add(b->GetPrimaryEdgeuse());
    // The ends lie sqrt(2) apart: 1e-3 x 244.140625 falls short.
    EXPECT_EQ(1001, cube->CreateCornerBlend(ctx, uses, nullptr, 1e-3, 1.0, patches));
    EXPECT_EQ(0u, patches.GetSize());
    EXPECT_EQ(2, reports.Count(1001));
}

// The four edges around the top face, taken without their faces' surfaces:
// the corner between straight sides is the flat square they bound, and it
// makes a valid face of the cube's B-rep.
TEST_F(Blends, CornerOfFourEdges)
{
    GkVector3d const c[4] = {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    GkTA<GkEdgeuse*> uses(ctx);
    GkTA<int> flags(ctx);
    for (int k = 0; k < 4; ++k) {
        GkEdge* e = EdgeBetween(cube.get(), c[k], c[(k + 1) % 4]);
        ASSERT_NE(nullptr, e);
        uses.Add(e->GetPrimaryEdgeuse());
        flags.Add(0);
    }
    GkTA<GkSurface*> patches(ctx);
    ReportCapture reports;
    ASSERT_EQ(1000, cube->CreateCornerBlend(ctx, uses, &flags, 1e-3, 1.0, patches)) << reports.Text();
    ASSERT_EQ(1u, patches.GetSize());
    GkSurface* patch = patches[0];
    GkExtent2d const d = patch->GetNaturalUVDomain();
    for (int i = 0; i <= 4; ++i)
        for (int j = 0; j <= 4; ++j) {
            GkVector3d p;
            ASSERT_EQ(1000, patch->EvaluatePoint(d.Evaluate(i / 4.0, j / 4.0), p));
            EXPECT_NEAR(p.z, 1.0, 1e-9);
            EXPECT_GT(std::fmin(p.x, p.y), -1e-9);
            EXPECT_LT(std::fmax(p.x, p.y), 1.0 + 1e-9);
        }
    GkFace* face = nullptr;
    ASSERT_EQ(1000, cube->CreateFaceFromSurface(patch, d, face));
    ASSERT_NE(nullptr, face);
    EXPECT_EQ(1000, cube->ValidatePointers());
}

// Continuity 0 makes nothing and changes nothing. Continuity 1 blends two
// edges without derivative surfaces: free sections, so the blend between the
// parallel edges is the plane y + z = 1 through both; the closest-edge blend
// adds it to the cube as a face.
TEST_F(Blends, EdgeEdgeBlend)
{
    GkEdge* a = EdgeBetween(cube.get(), GkVector3d(0, 0, 1), GkVector3d(1, 0, 1));
    GkEdge* b = EdgeBetween(cube.get(), GkVector3d(0, 1, 0), GkVector3d(1, 1, 0));
    ASSERT_TRUE(a && b);
    GkEdgeEdgeBlend options;
    EXPECT_EQ(1ul, options.continuity);
    EXPECT_EQ(10.0, options.startSize);
    options.continuity = 0;
    GkSurface* blend = reinterpret_cast<GkSurface*>(&options); // cleared first
    EXPECT_EQ(1000, cube->CreateEdgeEdgeBlend(ctx, options, a->GetPrimaryEdgeuse(), b->GetPrimaryEdgeuse(), blend));
    EXPECT_EQ(nullptr, blend);
    GkTA<GkEdge*> given(ctx);
    given.Add(a);
    EXPECT_EQ(1000, cube->BlendClosestEdges(given, options));
    GkTA<GkFace*> faces(ctx);
    cube->GetFaces(faces);
    EXPECT_EQ(6u, faces.GetSize());

    options.continuity = 1;
    options.tolerance = 1e-3;
    ASSERT_EQ(1000, cube->CreateEdgeEdgeBlend(ctx, options, a->GetPrimaryEdgeuse(), b->GetPrimaryEdgeuse(), blend));
    ASSERT_NE(nullptr, blend);
    std::unique_ptr<GkSurface> owned(blend);
    GkExtent2d const d = blend->GetNaturalUVDomain();
    for (int i = 0; i <= 4; ++i)
        for (int j = 0; j <= 4; ++j) {
            GkVector3d p;
            ASSERT_EQ(1000, blend->EvaluatePoint(d.Evaluate(i / 4.0, j / 4.0), p));
            EXPECT_NEAR(p.y + p.z, 1.0, 1e-9);
            EXPECT_GT(p.x, -1e-9);
            EXPECT_LT(p.x, 1.0 + 1e-9);
        }
    ASSERT_EQ(1000, cube->BlendClosestEdges(given, options));
    cube->GetFaces(faces);
    EXPECT_EQ(7u, faces.GetSize());
    EXPECT_EQ(1000, cube->ValidatePointers());
}

// An edge blended with itself: the ends coincide, so the synchronisation
// count (length over the mean end gap) is bounded instead of growing without
// limit; the blend collapses onto the edge.
TEST_F(Blends, CoincidentEndsBoundTheCount)
{
    GkEdge* a = EdgeBetween(cube.get(), GkVector3d(0, 0, 1), GkVector3d(1, 0, 1));
    ASSERT_NE(nullptr, a);
    GkEdgeEdgeBlend options;
    options.tolerance = 1e-3;
    GkSurface* blend = nullptr;
    ASSERT_EQ(1000, cube->CreateEdgeEdgeBlend(ctx, options, a->GetPrimaryEdgeuse(), a->GetPrimaryEdgeuse(), blend));
    ASSERT_NE(nullptr, blend);
    std::unique_ptr<GkSurface> owned(blend);
    GkVector3d p;
    ASSERT_EQ(1000, blend->EvaluatePoint(blend->GetNaturalUVDomain().Evaluate(0.5, 0.5), p));
    EXPECT_NEAR(p.DistanceBetween(GkVector3d(0.5, 0, 1)), 0.0, 1e-9);
}

// An edge whose every partner is in the list gets no blend; the B-rep is
// still sewn and stays whole.
TEST_F(Blends, ClosestEdgesSkipListedPartners)
{
    GkTA<GkEdge*> all(ctx);
    cube->GetEdges(all);
    GkEdgeEdgeBlend options;
    ASSERT_EQ(1000, cube->BlendClosestEdges(all, options));
    GkTA<GkFace*> faces(ctx);
    cube->GetFaces(faces);
    EXPECT_EQ(6u, faces.GetSize());
    EXPECT_EQ(1000, cube->ValidatePointers());
}
