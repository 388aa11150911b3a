// Cutting a B-rep with a plane: the imprint of the section, the sides of the
// faces, edges and vertices, and deleting the positive side.

#include "support/GkSolidFixtures.h"
#include "support/GkTestSupport.h"
#include "support/GkTopoBuilder.h"

#include "GkBrep.h"
#include "GkBrepCutting.h"
#include "GkContext.h"
#include "GkCutter.h"
#include "GkEdge.h"
#include "GkFace.h"
#include "GkVertex.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace gktest;

namespace {

struct Counts {
    unsigned long faces, edges, vertices;
};

Counts CountOf(GkBrep* brep)
{
    GkContext const& ctx = *brep->GetContext();
    GkTA<GkFace*> faces(ctx);
    GkTA<GkEdge*> edges(ctx);
    GkTA<GkVertex*> vertices(ctx);
    brep->GetFaces(faces);
    brep->GetEdges(edges);
    brep->GetVertices(vertices);
    return {faces.GetSize(), edges.GetSize(), vertices.GetSize()};
}

class PlaneCutter : public ::testing::Test {
protected:
    GkContext ctx{1000, 200, 200, 200};
};

// The cube [-1, 1]^3 against planes z = c with normal +z (given long: the
// cutter makes it unit).
TEST_F(PlaneCutter, BoxCutAcrossItsMiddleAndMissed)
{
    struct Case {
        double z;
        int remove;
        Counts after;
        double highest; // of the vertices left
    } const cases[] = {
        {0.0, 1, {5, 12, 8}, 0.0},   // the open lower half: bottom and four half sides
        {0.0, 0, {10, 20, 12}, 1.0}, // divided along the cut, nothing deleted
        {5.0, 1, {6, 12, 8}, 1.0},   // the whole box below the plane
        {-5.0, 1, {0, 0, 0}, 0.0},   // the whole box above it
        {1.0, 1, {6, 12, 8}, 1.0},   // the top face lies in the plane and stays
    };
    for (Case const& c : cases) {
        GkBrep* brep = box(ctx, GkVector3d(0, 0, 0), 2.0);
        ASSERT_NE(nullptr, brep);
        GkPlaneCutter cutter(GkVector3d(0.3, -0.2, c.z), GkVector3d(0, 0, 2));
        GkBrepCutting cutting(brep);
        ReportCapture capture;
        ASSERT_EQ(1000, cutting.DoCut(&cutter, 1e-6, c.remove)) << c.z << capture.Text();
        EXPECT_EQ(&cutter, cutting.GetCutter());
        EXPECT_EQ(0, brep->GetEditInProgress());
        Counts const n = CountOf(brep);
        EXPECT_EQ(c.after.faces, n.faces) << c.z << " " << c.remove;
        EXPECT_EQ(c.after.edges, n.edges) << c.z << " " << c.remove;
        EXPECT_EQ(c.after.vertices, n.vertices) << c.z << " " << c.remove;
        GkTA<GkVertex*> vertices(ctx);
        brep->GetVertices(vertices);
        double highest = vertices.GetSize() ? -1e300 : 0.0;
        for (unsigned long i = 0; i < vertices.GetSize(); ++i)
            highest = std::fmax(highest, vertices[i]->GetPoint().z);
        EXPECT_NEAR(c.highest, highest, 1e-9) << c.z << " " << c.remove;
        EXPECT_EQ(1000, brep->ValidatePointers()) << c.z << " " << c.remove;
        delete brep;
    }
}

// The sides of the elements of the box for the plane z = 0: the four top
// vertices, the four top edges and the four upper halves of the vertical
// edges, the top face and the four upper side halves.
TEST_F(PlaneCutter, ClassificationListsThePositiveSide)
{
    GkBrep* brep = box(ctx, GkVector3d(0, 0, 0), 2.0);
    ASSERT_NE(nullptr, brep);
    brep->SetEditInProgress(1);
    GkPlaneCutter cutter(GkVector3d(0, 0, 0), GkVector3d(0, 0, 1));
    ASSERT_EQ(1000, cutter.MergeIntersection(brep, 1e-6));
    GkTA<GkFace*> faces(ctx);
    GkTA<GkEdge*> edges(ctx);
    GkTA<GkVertex*> vertices(ctx);
    ASSERT_EQ(1000, cutter.Classification(brep, 1e-6, faces, edges, vertices));
    EXPECT_EQ(5ul, faces.GetSize());
    EXPECT_EQ(8ul, edges.GetSize());
    EXPECT_EQ(4ul, vertices.GetSize());
    for (unsigned long i = 0; i < vertices.GetSize(); ++i)
        EXPECT_NEAR(1.0, vertices[i]->GetPoint().z, 1e-12);
    brep->SetEditInProgress(0);
    delete brep;
}

// A wire edge from (0,0,0) to (1,0,0) is split where it crosses the plane,
// unless the crossing lies within the tolerances of one of its ends.
TEST_F(PlaneCutter, WireEdgesAreSplitAtTheCrossing)
{
    struct Case {
        double x;
        unsigned long edges;
    } const cases[] = {{0.25, 2}, {1e-7, 1}, {0.9999999, 1}, {2.0, 1}};
    for (Case const& c : cases) {
        GkBrep* brep = new (ctx) GkBrep;
        ASSERT_EQ(1000, MakeWireChain(*brep, 1));
        brep->SetEditInProgress(1);
        GkPlaneCutter cutter(GkVector3d(c.x, 0, 0), GkVector3d(1, 0, 0));
        ASSERT_EQ(1000, cutter.MergeIntersection(brep, 1e-6)) << c.x;
        EXPECT_EQ(c.edges, CountOf(brep).edges) << c.x;
        brep->SetEditInProgress(0);
        EXPECT_EQ(1000, brep->ValidatePointers()) << c.x;
        delete brep;
    }
}

TEST_F(PlaneCutter, BaseCutterAndZeroNormalAreRefused)
{
    GkBrep* brep = box(ctx, GkVector3d(0, 0, 0), 2.0);
    ASSERT_NE(nullptr, brep);
    GkCutter base;
    GkTA<GkFace*> faces(ctx);
    GkTA<GkEdge*> edges(ctx);
    GkTA<GkVertex*> vertices(ctx);
    ReportCapture capture;
    EXPECT_EQ(1001, base.MergeIntersection(brep, 1e-6));
    EXPECT_EQ(1001, base.Classification(brep, 1e-6, faces, edges, vertices));
    GkBrepCutting cutting(brep);
    EXPECT_EQ(1001, cutting.DoCut(&base, 1e-6, 1));
    EXPECT_EQ(6ul, CountOf(brep).faces);
    capture.Clear();
    GkPlaneCutter zero(GkVector3d(0, 0, 0), GkVector3d(0, 0, 0));
    EXPECT_EQ(1, capture.Count(1005));
    delete brep;
}

} // namespace
