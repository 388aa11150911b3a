// Trimming by curves and profiles: the piece located by a point is kept or
// removed, and a planar profile gives back its curves and box.

#include "support/GkSolidFixtures.h"
#include "support/GkTestSupport.h"
#include "support/GkTopoBuilder.h"

#include "GkBrep.h"
#include "GkBrepData.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkExtent3d.h"
#include "GkFace.h"
#include "GkSurface.h"
#include "GkTArray.h"

#include <gtest/gtest.h>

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

// Wire edges alone: no surface, so nothing is projected; the offset of the
// profile is not available and the profile's own curves come back, with
// their exact box.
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

} // namespace
