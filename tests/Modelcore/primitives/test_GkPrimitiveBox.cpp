// Boxes and the planar primitives of the primitive builder.

#include "support/GkSweepChecks.h"
#include "support/GkTestSupport.h"

#include "GkAxis2Placement.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkExtent3d.h"
#include "GkFace.h"
#include "GkPlane.h"
#include "GkPrimitiveCreation.h"
#include "GkSurface.h"

#include <gtest/gtest.h>

#include <memory>

using namespace gktest;

namespace {

// Supplies empty breps for the builder tests. The context has to outlive the breps created from
// it.
class PrimitiveBox : public ::testing::Test {
protected:
    GkContext ctx{1000, 200, 200, 200};

    GkBrep* NewBrep()
    {
        // The brep is allocated from the context but released with a plain delete by each test.
        // The tolerance is set before building, as it decides which lengths are refused.
        GkBrep* brep = new (ctx) GkBrep;
        brep->SetTolerance(1e-6);
        return brep;
    }
};

// Signed lengths for one box and the opposite corners of the space it should fill.
struct BoxCase {
    char const* name;
    double x, y, z;
    GkVector3d min, max;
};

// Every box spans the same kind of solid: a negative length runs from the
// far corner instead of turning the box inside out.
TEST_F(PrimitiveBox, BoxesAreClosedSolidsOfTheirLengths)
{
    // A negative length moves the box to the other side of the origin, so -1 along x spans -1 to
    // 0. The volume is 6 in each case, positive whatever the signs.
    BoxCase const cases[] = {
        {"1,2,3", 1, 2, 3, GkVector3d(0, 0, 0), GkVector3d(1, 2, 3)},
        {"-1,2,3", -1, 2, 3, GkVector3d(-1, 0, 0), GkVector3d(0, 2, 3)},
        {"1,-2,-3", 1, -2, -3, GkVector3d(0, -2, -3), GkVector3d(1, 0, 0)},
    };
    for (BoxCase const& c : cases) {
        GkBrep* brep = NewBrep();
        // The builder adds the box to the brep through its infinite region, so the brep owns the
        // solid and is what gets checked and deleted.
        GkPrimitiveCreation builder(brep->GetInfiniteRegion(), 0);
        ASSERT_EQ(1000, builder.CreateBox(c.x, c.y, c.z, GkAxis2Placement())) << c.name;
        SweepCounts const n = CountsOf(*brep);
        EXPECT_EQ(6u, n.faces) << c.name;
        EXPECT_EQ(12u, n.edges) << c.name;
        EXPECT_EQ(8u, n.vertices) << c.name;
        ExpectClosedSolid(*brep, 6.0, 1e-9, c.name);
        GkExtent3d box;
        ASSERT_EQ(1000, brep->CalculateBoundingBox(box, 1)) << c.name;
        EXPECT_LT(box.GetMin().DistanceBetween(c.min), 1e-9) << c.name;
        EXPECT_LT(box.GetMax().DistanceBetween(c.max), 1e-9) << c.name;
        delete brep;
    }
}

TEST_F(PrimitiveBox, TaggedBoxMarksItsSweepClasses)
{
    GkBrep* brep = NewBrep();
    // The second argument is the base number that each face of the box must carry as the first
    // half of its tag.
    GkPrimitiveCreation builder(brep->GetInfiniteRegion(), 7);
    ASSERT_EQ(1000, builder.CreateBox(1, 1, 1, GkAxis2Placement()));
    GkTA<GkFace*> faces(ctx);
    brep->GetFaces(faces);
    ASSERT_EQ(6u, faces.GetSize());
    // Every face carries the box's base: the end faces and the side faces of
    // the edges of the first end face.
    std::vector<long> classes;
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        auto const tag = TagOf(faces[i]);
        EXPECT_EQ(7, tag.first);
        classes.push_back(tag.second);
    }
    // Sorting makes the check independent of the order in which GetFaces returns the faces.
    std::sort(classes.begin(), classes.end());
    // Two negative classes stand for the end faces and 100001 to 100004 for the sides over the
    // four edges of the first end face. The six differ, so each face can be told apart by its tag.
    EXPECT_EQ((std::vector<long>{-200001, -100001, 100001, 100002, 100003, 100004}), classes);
    ExpectClosedSolid(*brep, 1.0, 1e-9, "tagged");
    delete brep;
}

TEST_F(PrimitiveBox, BoxOfALengthBelowTwiceTheToleranceIsRefused)
{
    GkBrep* brep = NewBrep();
    GkPrimitiveCreation builder(brep->GetInfiniteRegion(), 0);
    ReportCapture capture;
    // 1.5e-6 is above the tolerance of 1e-6 but below twice it, so this pins the factor of two.
    // The refusal must leave the brep valid and with no edit open.
    EXPECT_EQ(1001, builder.CreateBox(1, 1.5e-6, 1, GkAxis2Placement()));
    EXPECT_EQ(1000, brep->ValidatePointers());
    EXPECT_EQ(0, brep->GetEditInProgress());
    delete brep;
    // Without a region there is nothing to build into, and that has its own status, 1006, instead
    // of the 1001 for a bad length.
    GkPrimitiveCreation orphan(nullptr, 0);
    EXPECT_EQ(1006, orphan.CreateBox(1, 1, 1, GkAxis2Placement()));
}

TEST_F(PrimitiveBox, RectangleIsOnePlanarFace)
{
    GkAxis2Placement frame;
    // The axes are y and z here, so lengths 2 and 3 from (1, 2, 3) reach (1, 4, 6), and the box
    // has no thickness in x.
    ASSERT_EQ(1000, frame.SetCanonical(GkVector3d(1, 2, 3), GkVector3d(0, 1, 0), GkVector3d(0, 0, 1)));
    std::unique_ptr<GkBrep> sheet(GkPrimitiveCreation::CreateRectangle(ctx, 1e-6, 2, 3, frame));
    ASSERT_NE(nullptr, sheet);
    SweepCounts const n = CountsOf(*sheet);
    EXPECT_EQ(1u, n.faces);
    EXPECT_EQ(4u, n.edges);
    EXPECT_EQ(4u, n.vertices);
    GkTA<GkFace*> faces(ctx);
    sheet->GetFaces(faces);
    EXPECT_EQ(15011, faces[0]->GetSurface()->GetType());
    GkExtent3d box;
    ASSERT_EQ(1000, sheet->CalculateBoundingBox(box, 1));
    EXPECT_LT(box.GetMin().DistanceBetween(GkVector3d(1, 2, 3)), 1e-12);
    EXPECT_LT(box.GetMax().DistanceBetween(GkVector3d(1, 4, 6)), 1e-12);
    EXPECT_EQ(1000, sheet->ValidatePointers());

    // A side equal to the tolerance is reported and built all the same.
    ReportCapture capture;
    // Unlike a box with too short a side, a thin rectangle comes with a 1005 report but not a null
    // result, so callers cannot take a sheet as a sign of good sizes.
    std::unique_ptr<GkBrep> thin(GkPrimitiveCreation::CreateRectangle(ctx, 1e-3, 1e-3, 1, GkAxis2Placement()));
    EXPECT_NE(nullptr, thin);
    EXPECT_EQ(1, capture.Count(1005));
}

TEST_F(PrimitiveBox, CircleIsADiscAndATinyOneIsRefused)
{
    GkAxis2Placement frame;
    std::unique_ptr<GkBrep> disc(GkPrimitiveCreation::CreateCircle(ctx, 1e-6, 2.0, frame));
    ASSERT_NE(nullptr, disc);
    SweepCounts const n = CountsOf(*disc);
    EXPECT_EQ(1u, n.faces);
    EXPECT_EQ(1u, n.edges);
    // The rim is one closed edge that starts and ends at the same vertex.
    EXPECT_EQ(1u, n.vertices);
    EXPECT_EQ(0, disc->GetEditInProgress());
    EXPECT_EQ(1000, disc->ValidatePointers());
    GkExtent3d box;
    ASSERT_EQ(1000, disc->CalculateBoundingBox(box, 1));
    // The frame's origin is the centre of the disc, not a corner as with the rectangle, so radius
    // 2 spans -2 to 2.
    EXPECT_LT(box.GetMin().DistanceBetween(GkVector3d(-2, -2, 0)), 1e-9);
    EXPECT_LT(box.GetMax().DistanceBetween(GkVector3d(2, 2, 0)), 1e-9);

    ReportCapture capture;
    // The radius is a hundred times the tolerance given, so it is not refused for being below that
    // tolerance. The caller gets null and one 1001 report.
    EXPECT_EQ(nullptr, GkPrimitiveCreation::CreateCircle(ctx, 1e-15, 1e-13, frame));
    EXPECT_EQ(1, capture.Count(1001));
}

} // namespace
