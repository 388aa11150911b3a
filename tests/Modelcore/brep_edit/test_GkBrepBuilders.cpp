// Face and B-rep builders from curves: a B-rep of wire edges from loose
// curves (tolerance from their box, short pieces dropped, the normal of
// their plane or their thinnest axis), a lone planar face that is no hole,
// and planar faces from no curves at all.

#include "support/GkTestSupport.h"
#include "support/GkTopoBuilder.h"

#include "GkBrep.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkEdge.h"
#include "GkFace.h"
#include "GkTArray.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace gktest;

namespace {

class BrepBuilders : public ::testing::Test {
protected:
    GkContext ctx{1000, 200, 200, 200};
};

struct LooseCase {
    char const* name;
    std::vector<GkVector3d> polyline;
    unsigned long mode;
    unsigned long edges;
    double tolerance;
    GkVector3d normal; // up to sign
};

// The polylines span boxes of diagonal 100 (60 x 80) and about 100.5
// (10 x 80 x 60): tolerance 1e-5 of the diagonal. The 0.0005 step at the
// end of the first is shorter than that and is dropped. The second is not
// planar, so even mode 1 gives wire edges, and its thinnest axis is x.
TEST_F(BrepBuilders, BrepFromLooseCurves)
{
    std::vector<LooseCase> const cases = {
        {"planar", {GkVector3d(0, 0, 0), GkVector3d(60, 0, 0), GkVector3d(60, 80, 0), GkVector3d(60, 80.0005, 0)},
         0, 2, 100.0004 * 1e-5, GkVector3d(0, 0, 1)},
        {"skew", {GkVector3d(0, 0, 0), GkVector3d(10, 0, 0), GkVector3d(10, 80, 0), GkVector3d(10, 80, 60)},
         1, 3, std::sqrt(10.0 * 10 + 80 * 80 + 60 * 60) * 1e-5, GkVector3d(1, 0, 0)},
    };
    for (auto const& c : cases) {
        GkTA<GkCurve*> curves(ctx);
        for (size_t i = 0; i + 1 < c.polyline.size(); ++i)
            curves.Add(Line(ctx, c.polyline[i], c.polyline[i + 1]));
        GkBrep* brep = nullptr;
        GkVector3d point(9, 9, 9);
        GkVector3d normal(9, 9, 9);
        ASSERT_EQ(1000, GkBrep::BuildBrepFromCurves(ctx, curves, c.mode, brep, &point, &normal)) << c.name;
        ASSERT_NE(nullptr, brep) << c.name;
        EXPECT_NEAR(c.tolerance, brep->GetTolerance(), 1e-9) << c.name;
        GkTA<GkEdge*> edges(ctx);
        brep->GetEdges(edges);
        EXPECT_EQ(c.edges, edges.GetSize()) << c.name;
        for (unsigned long i = 0; i < edges.GetSize(); ++i)
            EXPECT_TRUE(edges[i]->IsWire()) << c.name;
        EXPECT_NEAR(1.0, std::fabs(normal.Dot(c.normal)), 1e-9) << c.name;
        EXPECT_EQ(0, brep->GetEditInProgress()) << c.name;
        delete brep;
        // The caller's curves stay the caller's.
        for (unsigned long i = 0; i < curves.GetSize(); ++i)
            delete curves[i];
    }
}

// The four open edges of a lone square all lie on its one planar face: they
// bound that face and are no hole, so nothing is made.
TEST_F(BrepBuilders, LonePlanarFaceIsNoHole)
{
    GkBrep* square = BuildBrep(ctx, LaminaSquareSpec(ctx));
    ASSERT_NE(nullptr, square);
    EXPECT_EQ(1000, square->FillPlanarHoles(1));
    GkTA<GkFace*> faces(ctx);
    square->GetFaces(faces);
    EXPECT_EQ(1u, faces.GetSize());
    EXPECT_EQ(0, square->GetEditInProgress());
    delete square;
}

TEST_F(BrepBuilders, NoCurvesNoPlanarFace)
{
    GkBrep* brep = new (ctx) GkBrep;
    ASSERT_NE(nullptr, brep);
    GkTA<GkCurve*> curves(ctx);
    GkTA<GkFace*> faces(ctx);
    GkFace* face = reinterpret_cast<GkFace*>(brep);
    ReportCapture capture;
    EXPECT_EQ(1001, brep->CreatePlanarFacesWith3DCurves(brep->GetInfiniteRegion(), curves, 1e-5, faces));
    EXPECT_EQ(0u, faces.GetSize());
    EXPECT_EQ(1001, brep->CreatePlanarFaceWith3DCurves(brep->GetInfiniteRegion(), curves, 1e-5, face));
    EXPECT_EQ(nullptr, face);
    delete brep;
}

} // namespace
