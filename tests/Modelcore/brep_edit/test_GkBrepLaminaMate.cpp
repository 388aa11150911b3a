// Mating an open edge to a surface: the edge of a lone unit square in z = 0
// along x = 1 is carried out to the plane x = 1.5, its neighbours grow to
// meet it; edges that are not open, or whose neighbours are closed, are
// refused, and an edge already on the target is left alone.

#include "support/GkTestSupport.h"
#include "support/GkTopoBuilder.h"

#include "GkBrep.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkEdge.h"
#include "GkFace.h"
#include "GkPlane.h"
#include "GkTArray.h"
#include "GkVertex.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace gktest;

namespace {

class BrepLaminaMate : public ::testing::Test {
protected:
    // The edge between the two given corners.
    GkEdge* EdgeBetween(GkBrep const& brep, GkVector3d const& p, GkVector3d const& q)
    {
        GkTA<GkEdge*> edges(ctx);
        brep.GetEdges(edges);
        for (unsigned long i = 0; i < edges.GetSize(); ++i) {
            GkVertex* a = edges[i]->GetStartVertex();
            GkVertex* b = edges[i]->GetOtherVertex(a);
            if (((a->GetPoint() - p).Length() < 1e-9 && (b->GetPoint() - q).Length() < 1e-9) ||
                ((a->GetPoint() - q).Length() < 1e-9 && (b->GetPoint() - p).Length() < 1e-9))
                return edges[i];
        }
        return nullptr;
    }

    GkPlane* PlaneX(double x)
    {
        return Plane(ctx, GkVector3d(x, 0, 0), GkVector3d(0, 1, 0), GkVector3d(0, 0, 1),
                     GkExtent2d(GkVector2d(-0.5, -0.5), GkVector2d(1.5, 0.5)));
    }

    GkContext ctx{1000, 200, 200, 200};
};

TEST_F(BrepLaminaMate, RefusesEdgesThatAreNotOpenOrHaveClosedNeighbours)
{
    GkPlane* target = PlaneX(1.5);
    ReportCapture capture;
    // A closed box's edges are shared by two faces.
    GkBrep* box = BuildBrep(ctx, UnitBoxSpec(ctx));
    ASSERT_NE(nullptr, box);
    GkEdge* edge = EdgeBetween(*box, GkVector3d(1, 0, 1), GkVector3d(1, 1, 1));
    ASSERT_NE(nullptr, edge);
    EXPECT_EQ(1001, box->MateLaminaEdgeToSurface(edge, *target, 1.5, 0.0));
    // Without its top, the box's rim is open but each rim edge meets two
    // closed side edges.
    GkTA<GkFace*> faces(ctx);
    box->GetFaces(faces);
    GkTA<GkFace*> top(ctx);
    top.Add(faces[1]);
    box->SetEditInProgress(1);
    ASSERT_EQ(1000, box->RemoveFaces(top));
    box->SetEditInProgress(0);
    ASSERT_TRUE(edge->IsLamina());
    EXPECT_EQ(1001, box->MateLaminaEdgeToSurface(edge, *target, 1.5, 0.0));
    delete box;
    delete target;
}

TEST_F(BrepLaminaMate, EdgeOnTheTargetIsLeftAlone)
{
    GkBrep* square = BuildBrep(ctx, LaminaSquareSpec(ctx));
    ASSERT_NE(nullptr, square);
    GkEdge* edge = EdgeBetween(*square, GkVector3d(1, 0, 0), GkVector3d(1, 1, 0));
    ASSERT_NE(nullptr, edge);
    GkCurve* curve = edge->GetCurve();
    GkPlane* target = PlaneX(1.0);
    EXPECT_EQ(1000, square->MateLaminaEdgeToSurface(edge, *target, 1.5, 0.0));
    EXPECT_EQ(curve, edge->GetCurve());
    EXPECT_LT((edge->GetStartVertex()->GetPoint() - GkVector3d(1, 0, 0)).Length() *
                  (edge->GetStartVertex()->GetPoint() - GkVector3d(1, 1, 0)).Length(),
              1e-12);
    delete target;
    delete square;
}

TEST_F(BrepLaminaMate, EdgeIsCarriedOutToThePlane)
{
    GkBrep* square = BuildBrep(ctx, LaminaSquareSpec(ctx));
    ASSERT_NE(nullptr, square);
    GkEdge* edge = EdgeBetween(*square, GkVector3d(1, 0, 0), GkVector3d(1, 1, 0));
    ASSERT_NE(nullptr, edge);
    GkPlane* target = PlaneX(1.5);
    ASSERT_EQ(1000, square->MateLaminaEdgeToSurface(edge, *target, 1.5, 0.0));
    delete target;
    // The edge now runs from (1.5, 0, 0) to (1.5, 1, 0), along its curve.
    GkVertex* a = edge->GetStartVertex();
    GkVertex* b = edge->GetOtherVertex(a);
    double const ys[2] = {a->GetPoint().y, b->GetPoint().y};
    EXPECT_NEAR(1.5, a->GetPoint().x, 1e-6);
    EXPECT_NEAR(1.5, b->GetPoint().x, 1e-6);
    EXPECT_NEAR(1.0, std::fabs(ys[1] - ys[0]), 1e-6);
    for (int i = 0; i <= 4; ++i) {
        GkVector3d p;
        ASSERT_EQ(1000, edge->GetCurve()->EvaluatePoint(edge->GetInterval().Evaluate(i / 4.0), p));
        EXPECT_NEAR(1.5, p.x, 1e-6);
        EXPECT_NEAR(0.0, p.z, 1e-6);
    }
    // The neighbours y = 0 and y = 1 reach it.
    EXPECT_NE(nullptr, EdgeBetween(*square, GkVector3d(0, 0, 0), GkVector3d(1.5, 0, 0)));
    EXPECT_NE(nullptr, EdgeBetween(*square, GkVector3d(0, 1, 0), GkVector3d(1.5, 1, 0)));
    EXPECT_EQ(1000, square->ValidatePointers());
    delete square;
}

} // namespace
