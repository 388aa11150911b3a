// Trimming by curves and profiles: the piece located by a point is kept or
// removed, and a planar profile gives back its curves and box.

#include "support/GkSolidFixtures.h"
#include "support/GkTestSupport.h"
#include "support/GkTopoBuilder.h"

#include "GkAxis2Placement.h"
#include "GkBSplineCurve.h"
#include "GkBrep.h"
#include "GkBrepData.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkExtent3d.h"
#include "GkEdge.h"
#include "GkExtent1d.h"
#include "GkExtent2d.h"
#include "GkFace.h"
#include "GkLoop.h"
#include "GkSurface.h"
#include "GkTArray.h"
#include "GkVertex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using namespace gktest;

namespace {

class BrepTrim : public ::testing::Test {
protected:
    GkContext ctx{1000, 200, 200, 200};
};

unsigned long FaceCount(GkBrep const& brep)
{
    GkTA<GkFace*> faces(*brep.GetContext());
    brep.GetFaces(faces);
    return faces.GetSize();
}

// Without curves nothing bounds the piece: the point's piece is the whole
// closed box, found from a face, an edge or a vertex. Type 0 keeps it all,
// type 1 removes it all, 2 and any other value remove nothing. The editing
// switch is handed back as it came.
TEST_F(BrepTrim, TrimSurfacesKeepsOrRemovesThePointsPiece)
{
    struct Case {
        GkVector3d point;
        GkTrimType type;
        unsigned long faces;
    };
    std::vector<Case> const cases = {
        {GkVector3d(0.5, 0.5, 1.2), 0, 6}, // above the top face
        {GkVector3d(0.5, 0.5, 1.2), 1, 0},
        {GkVector3d(0.5, 1.3, 1.3), 1, 0}, // nearest the edge y = z = 1
        {GkVector3d(1.5, 1.5, 1.5), 1, 0}, // nearest the corner (1, 1, 1)
        {GkVector3d(0.5, 0.5, 1.2), 2, 6},
        {GkVector3d(0.5, 0.5, 1.2), 5, 6},
    };
    for (auto const& c : cases) {
        GkBrep* box = BuildBrep(ctx, UnitBoxSpec(ctx));
        ASSERT_NE(nullptr, box);
        GkTA<GkCurve*> curves(ctx);
        GkTA<GkSurface*> surfaces(ctx);
        EXPECT_EQ(1000, box->TrimSurfaces(curves, surfaces, c.point, c.type)) << c.type;
        EXPECT_EQ(c.faces, FaceCount(*box)) << c.type << " " << c.point.y;
        EXPECT_EQ(0, box->GetEditInProgress());
        EXPECT_EQ(0, box->GetMakeComposites());
        delete box;
    }
}

// A B-rep whose imprint only writes down the switches it finds.
class ImprintSpy : public GkBrep {
public:
    long MergeCurvesOnSurface(GkSurface const&, double, GkTA<GkCurve*> const& curves, GkTA<GkBSplineCurve*> const*,
                              GkTA<GkFace*>& faces, GkTA<GkEdge*>& edges, int classifyOption) override
    {
        faces.ReSet();
        edges.ReSet();
        calls.push_back({GetEditInProgress(), GetMakeComposites(), (int)curves.GetSize(), classifyOption});
        return 1000;
    }
    struct Call {
        int editing, composites, curves, classify;
    };
    std::vector<Call> calls;
};

// The curves on one surface go to the imprint together, with the editing
// and make-composites switches held at 1; both come back as they were.
TEST_F(BrepTrim, TrimSurfacesImprintsPerSurfaceWithBothSwitchesOn)
{
    ImprintSpy* spy = new (ctx) ImprintSpy;
    ASSERT_NE(nullptr, spy);
    GkTA<GkAttribute*> attributes(ctx);
    GkBrepData* image = MakeImage(ctx, UnitBoxSpec(ctx));
    ASSERT_EQ(1000, spy->MakeTopologyFromData(image, attributes, 0, 0));
    delete image;
    GkTA<GkFace*> faces(ctx);
    spy->GetFaces(faces);
    GkSurface* top = faces[1]->GetSurface();
    GkSurface* side = faces[2]->GetSurface();
    std::vector<GkCurve*> owned = {Line(ctx, GkVector3d(0.2, 0.2, 1), GkVector3d(0.8, 0.2, 1)),
                                   Line(ctx, GkVector3d(0.2, 0, 0.2), GkVector3d(0.8, 0, 0.2)),
                                   Line(ctx, GkVector3d(0.2, 0.8, 1), GkVector3d(0.8, 0.8, 1))};
    GkTA<GkCurve*> curves(ctx);
    GkTA<GkSurface*> surfaces(ctx);
    for (GkCurve* c : owned)
        curves.Add(c);
    surfaces.Add(top);
    surfaces.Add(side);
    surfaces.Add(top);
    EXPECT_EQ(1000, spy->TrimSurfaces(curves, surfaces, GkVector3d(0.5, 0.5, 2), 2));
    ASSERT_EQ(2u, spy->calls.size());
    EXPECT_EQ(2, spy->calls[0].curves);
    EXPECT_EQ(1, spy->calls[1].curves);
    for (auto const& call : spy->calls) {
        EXPECT_EQ(1, call.editing);
        EXPECT_EQ(1, call.composites);
        EXPECT_EQ(1, call.classify);
    }
    EXPECT_EQ(0, spy->GetEditInProgress());
    EXPECT_EQ(0, spy->GetMakeComposites());
    for (GkCurve* c : owned)
        delete c;
    delete spy;
}

// Wire edges alone: no surface, so nothing is projected; option 0 names no
// side to offset to, so the profile's own curves come back, with their exact
// box.
TEST_F(BrepTrim, ProfileWithoutOffsetReturnsItsOwnCurves)
{
    GkBrep* wires = new (ctx) GkBrep;
    ASSERT_NE(nullptr, wires);
    wires->SetTolerance(1e-5);
    ASSERT_EQ(1000, MakeWireChain(*wires, 3));
    GkTA<GkCurve*> curves(ctx);
    curves.Add(nullptr);
    GkExtent3d box;
    ReportCapture capture;
    ASSERT_EQ(1000, wires->Process2DProfile(GkVector3d(0, 0, 0), GkVector3d(0, 0, 1), 1, 0.1, 0, 0, 0, 0.0, curves,
                                            box));
    ASSERT_EQ(3u, curves.GetSize());
    GkVector3d start, end;
    ASSERT_EQ(1000, curves[0]->EvaluatePoint(curves[0]->GetNaturalInterval().GetMin(), start));
    EXPECT_LT(start.Length(), 1e-12);
    EXPECT_NEAR(0.0, box.GetMin().x, 1e-9);
    EXPECT_NEAR(3.0, box.GetMax().x, 1e-9);
    for (unsigned long i = 0; i < curves.GetSize(); ++i) {
        EXPECT_EQ(nullptr, curves[i]->GetOwner());
        delete curves[i];
    }
    delete wires;
}

// A closed square of wire edges offset outward by 0.5 with round corners:
// the outline grows by the distance on every side.
TEST_F(BrepTrim, ProfileOffsetOutward)
{
    GkBrep* wires = new (ctx) GkBrep;
    ASSERT_NE(nullptr, wires);
    wires->SetTolerance(1e-5);
    GkVector3d const corners[4] = {GkVector3d(0, 0, 0), GkVector3d(2, 0, 0), GkVector3d(2, 2, 0), GkVector3d(0, 2, 0)};
    for (int i = 0; i < 4; ++i) {
        GkBSplineCurve* line = nullptr;
        ASSERT_EQ(1000, GkBSplineCurve::CreateLineSegment(ctx, 3, corners[i], corners[(i + 1) % 4], line, 1));
        GkEdge* edge = nullptr;
        ASSERT_EQ(1000, wires->CreateWireEdgeFromCurve(line, line->GetNaturalInterval(), edge));
    }
    GkTA<GkCurve*> curves(ctx);
    GkExtent3d box;
    ASSERT_EQ(1000, wires->Process2DProfile(GkVector3d(0, 0, 0), GkVector3d(0, 0, 1), 1, 0.5, 2, 0, 0, 0.0, curves,
                                            box));
    EXPECT_EQ(8u, curves.GetSize()); // four sides and four corner arcs
    EXPECT_NEAR(-0.5, box.GetMin().x, 1e-6);
    EXPECT_NEAR(-0.5, box.GetMin().y, 1e-6);
    EXPECT_NEAR(2.5, box.GetMax().x, 1e-6);
    EXPECT_NEAR(2.5, box.GetMax().y, 1e-6);
    for (unsigned long i = 0; i < curves.GetSize(); ++i) {
        EXPECT_EQ(nullptr, curves[i]->GetOwner());
        delete curves[i];
    }
    delete wires;
}

TEST_F(BrepTrim, ProfileOfABoxUsesItsFaceEdges)
{
    GkBrep* box = BuildBrep(ctx, UnitBoxSpec(ctx));
    ASSERT_NE(nullptr, box);
    GkTA<GkCurve*> curves(ctx);
    GkExtent3d extent;
    ReportCapture capture;
    ASSERT_EQ(1000, box->Process2DProfile(GkVector3d(0, 0, 0), GkVector3d(0, 0, 1), 1, 0.1, 0, 1, 0, 0.01, curves,
                                          extent));
    EXPECT_EQ(12u, curves.GetSize());
    EXPECT_NEAR(1.0, extent.GetMax().z, 1e-9);
    for (unsigned long i = 0; i < curves.GetSize(); ++i)
        delete curves[i];
    delete box;
}

// The circle of radius 0.25 about (0.5, 0.5) at height 4, above the unit box.
GkBSplineCurve* CircleAbove(GkContext const& ctx)
{
    GkAxis2Placement frame;
    frame.SetCanonical(GkVector3d(0.5, 0.5, 4), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0));
    GkBSplineCurve* circle = nullptr;
    GkBSplineCurve::CreateCircleSegment(ctx, 3, frame, 0.25, 0.0, 360.0, GK_NURB_CIRCLE_QUADRATIC, circle);
    return circle;
}

// What is left of a trimmed box: faces in all, faces with a hole, and discs
// (one loop of one closed edge), with the heights of the discs' middles.
struct Remains {
    unsigned long faces, holed, discs;
    std::vector<double> discHeights;
    unsigned long circles; // closed edges
};

Remains RemainsOf(GkBrep const& brep)
{
    GkContext const& context = *brep.GetContext();
    GkTA<GkFace*> faces(context);
    brep.GetFaces(faces);
    Remains r{faces.GetSize(), 0, 0, {}, 0};
    GkTA<GkLoop*> loops(context);
    GkTA<GkEdge*> edges(context);
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        loops.ReSet();
        faces[i]->GetLoops(loops);
        edges.ReSet();
        faces[i]->GetEdges(edges);
        if (loops.GetSize() == 2)
            ++r.holed;
        if (loops.GetSize() == 1 && edges.GetSize() == 1) {
            ++r.discs;
            GkVector3d middle;
            faces[i]->GetSurface()->EvaluatePoint(faces[i]->GetUVDomain().Evaluate(0.5, 0.5), middle);
            r.discHeights.push_back(middle.z);
        }
    }
    return r;
}

// The circle of radius 0.25 about (0.5, 0.5) at height 4 is projected down
// through the unit box: it cuts a disc out of the top and one out of the
// bottom. The point (0.5, 0.5, 5) looks down onto the top disc, which the
// locating ray hits: type 0 keeps it alone, type 1 removes it alone. From
// (2, 0.5, 5) the ray misses the box and the faces go by side: the sides and
// the holed faces lie outside the circle with the point, the discs (whose
// vertex and edge lie on the circle) are taken for the other side, so type 0
// keeps the six outer faces and type 1 the two discs. Type 2 and any other
// value only imprint.
TEST_F(BrepTrim, ProjectAndTrimByAClosedCurve)
{
    struct Case {
        double x;
        GkTrimType type;
        Remains left;
    };
    std::vector<Case> const cases = {
        {0.5, 2, {8, 2, 2, {0.0, 1.0}, 2}}, {0.5, 0, {1, 0, 1, {1.0}, 1}}, {0.5, 1, {7, 2, 1, {0.0}, 2}},
        {2.0, 0, {6, 2, 0, {}, 2}},         {2.0, 1, {2, 0, 2, {0.0, 1.0}, 2}}, {2.0, 5, {8, 2, 2, {0.0, 1.0}, 2}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(testing::Message() << "x " << c.x << " type " << c.type);
        GkBrep* box = BuildBrep(ctx, UnitBoxSpec(ctx));
        ASSERT_NE(nullptr, box);
        std::unique_ptr<GkBSplineCurve> circle(CircleAbove(ctx));
        ASSERT_NE(nullptr, circle);
        EXPECT_EQ(1000, box->ProjectAndTrim(*circle, GkVector3d(0, 0, -1), GkVector3d(c.x, 0.5, 5), c.type, nullptr,
                                            nullptr));
        Remains got = RemainsOf(*box);
        std::sort(got.discHeights.begin(), got.discHeights.end());
        EXPECT_EQ(c.left.faces, got.faces);
        EXPECT_EQ(c.left.holed, got.holed);
        EXPECT_EQ(c.left.discs, got.discs);
        ASSERT_EQ(c.left.discHeights.size(), got.discHeights.size());
        for (size_t i = 0; i < got.discHeights.size(); ++i)
            EXPECT_NEAR(c.left.discHeights[i], got.discHeights[i], 1e-9);
        // The imprinted circles lie where the projection put them.
        GkTA<GkEdge*> edges(ctx);
        box->GetEdges(edges);
        GkTA<GkVertex*> ends(ctx);
        unsigned long circles = 0;
        for (unsigned long i = 0; i < edges.GetSize(); ++i) {
            ends.ReSet();
            edges[i]->GetVertices(ends);
            if (ends.GetSize() != 1)
                continue;
            ++circles;
            for (double s : {0.1, 0.45, 0.8}) {
                GkVector3d p;
                ASSERT_EQ(1000, edges[i]->GetCurve()->EvaluatePoint(edges[i]->GetInterval().Evaluate(s), p));
                EXPECT_NEAR(0.25, std::hypot(p.x - 0.5, p.y - 0.5), 1e-6);
                EXPECT_TRUE(std::fabs(p.z) < 1e-9 || std::fabs(p.z - 1.0) < 1e-9) << p.z;
            }
        }
        EXPECT_EQ(c.left.circles, circles);
        EXPECT_EQ(1000, box->ValidatePointers());
        delete box;
    }
}

// A projection that fails stops the trim before anything changes.
TEST_F(BrepTrim, ProjectAndTrimStopsWhenTheProjectionFails)
{
    GkBrep* box = BuildBrep(ctx, UnitBoxSpec(ctx));
    ASSERT_NE(nullptr, box);
    std::unique_ptr<GkBSplineCurve> circle(CircleAbove(ctx));
    ASSERT_NE(nullptr, circle);
    ReportCapture capture;
    EXPECT_EQ(1007, box->ProjectAndTrim(*circle, GkVector3d(0, 0, 0), GkVector3d(0.5, 0.5, 5), 0, nullptr, nullptr));
    EXPECT_EQ(6u, FaceCount(*box));
    EXPECT_EQ(0, box->GetEditInProgress());
    delete box;
}

} // namespace
