// Booleans of planar sheets on one plane.

#include "support/GkSweepChecks.h"
#include "support/GkTestSupport.h"

#include "GkAxis2Placement.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkExtent3d.h"
#include "GkPrimitiveCreation.h"

#include <gtest/gtest.h>

#include <string>

using namespace gktest;

namespace {

// Supplies squares in the plane z = 0. The context is shared by the sheets of one test and has to
// outlive them.
class Boolean2D : public ::testing::Test {
protected:
    GkContext ctx{1000, 200, 200, 200};

    // The square reaches from (x, y) to (x + size, y + size). The caller owns the sheet until a
    // Boolean2D call succeeds with it.
    GkBrep* Square(double x, double y, double size)
    {
        GkAxis2Placement frame;
        frame.Translate(GkVector3d(x, y, 0));
        return GkPrimitiveCreation::CreateRectangle(ctx, 1e-6, size, size, frame);
    }
};

// One operation on the fixed 2 by 2 square at the origin and a second square. An edge count of 0
// means that neither edges nor vertices are checked, not that there are none.
struct BooleanCase {
    char const* name;
    double x, y, size; // the second square
    Gk2DBooleanOperationType operation;
    unsigned long faces, edges, vertices;
    double area;
    GkVector3d min, max; // the result's box
};

TEST_F(Boolean2D, SquaresOnOnePlane)
{
    // In the first four cases the squares share a 1 by 1 corner: the union has area 4 + 4 - 1 = 7,
    // the intersection 1 and the difference 4 - 1 = 3. Unsewn, the union stays in three faces.
    // Apart, the areas simply add, 4 + 1 = 5, or the first square is left whole at 4.
    BooleanCase const cases[] = {
        {"union", 1, 1, 2, GK_2D_BOOLEAN_UNION, 1, 8, 8, 7, GkVector3d(0, 0, 0), GkVector3d(3, 3, 0)},
        {"intersection", 1, 1, 2, GK_2D_BOOLEAN_INTERSECTION, 1, 4, 4, 1, GkVector3d(1, 1, 0), GkVector3d(2, 2, 0)},
        {"difference", 1, 1, 2, GK_2D_BOOLEAN_DIFFERENCE, 1, 6, 6, 3, GkVector3d(0, 0, 0), GkVector3d(2, 2, 0)},
        {"union unsewn", 1, 1, 2, GK_2D_BOOLEAN_UNION_UNSEWN, 3, 0, 0, 7, GkVector3d(0, 0, 0), GkVector3d(3, 3, 0)},
        {"inside union", 0.5, 0.5, 1, GK_2D_BOOLEAN_UNION, 2, 0, 0, 4, GkVector3d(0, 0, 0), GkVector3d(2, 2, 0)},
        {"apart union", 3, 3, 1, GK_2D_BOOLEAN_UNION, 2, 8, 8, 5, GkVector3d(0, 0, 0), GkVector3d(4, 4, 0)},
        {"apart difference", 3, 3, 1, GK_2D_BOOLEAN_DIFFERENCE, 1, 4, 4, 4, GkVector3d(0, 0, 0), GkVector3d(2, 2, 0)},
    };
    for (BooleanCase const& c : cases) {
        GkBrep* first = Square(0, 0, 2);
        GkBrep* second = Square(c.x, c.y, c.size);
        GkBrep* result = nullptr;
        ASSERT_EQ(1000, GkPrimitiveCreation::Boolean2D(first, second, c.operation, result)) << c.name;
        // The result is the first sheet itself, changed in place. After success the second belongs
        // to the operation, so only the result is deleted below.
        ASSERT_EQ(first, result) << c.name;
        SweepCounts const n = CountsOf(*result);
        EXPECT_EQ(c.faces, n.faces) << c.name;
        if (c.edges) {
            EXPECT_EQ(c.edges, n.edges) << c.name;
            EXPECT_EQ(c.vertices, n.vertices) << c.name;
        }
        EXPECT_EQ(1000, result->ValidatePointers()) << c.name;
        // An edit left open would block or confuse later changes to the sheet, so it must be
        // closed on success as well as on refusal.
        EXPECT_EQ(0, result->GetEditInProgress()) << c.name;
        // The sheets are flat with straight edges, so the mesh covers them exactly and the area
        // can be held to 1e-9 despite the coarse 0.01.
        EXPECT_NEAR(c.area, Area(MeshOf(*result, 0.01, c.name)), 1e-9) << c.name;
        GkExtent3d box;
        ASSERT_EQ(1000, result->CalculateBoundingBox(box, 1)) << c.name;
        EXPECT_LT(box.GetMin().DistanceBetween(c.min), 1e-9) << c.name;
        EXPECT_LT(box.GetMax().DistanceBetween(c.max), 1e-9) << c.name;
        delete result;
    }
}

// Apart, the intersection leaves the first sheet empty.
TEST_F(Boolean2D, IntersectionOfSquaresApartIsEmpty)
{
    GkBrep* first = Square(0, 0, 1);
    GkBrep* result = nullptr;
    // The second sheet is passed without keeping a pointer, which works because a successful call
    // takes it over. An empty result is a success with a valid sheet to delete, not a null
    // pointer.
    ASSERT_EQ(1000, GkPrimitiveCreation::Boolean2D(first, Square(5, 0, 1), GK_2D_BOOLEAN_INTERSECTION, result));
    EXPECT_EQ(0u, CountsOf(*result).faces);
    EXPECT_EQ(1000, result->ValidatePointers());
    delete result;
}

// A sheet of two faces is no single plane: refused, both sheets left to the caller.
TEST_F(Boolean2D, SheetsOffOnePlaneAreRefused)
{
    GkBrep* first = Square(0, 0, 1);
    GkBrep* twoFaces = Square(0, 0, 1);
    GkAxis2Placement lifted;
    lifted.Translate(GkVector3d(0, 0, 1));
    GkBrep* other = GkPrimitiveCreation::CreateRectangle(ctx, 1e-6, 1, 1, lifted);
    // The second face lies at z = 1, parallel to the first but on another plane. MergeBrep leaves
    // its argument to the caller, so it is deleted here, unlike the second sheet of a successful
    // Boolean2D.
    ASSERT_EQ(1000, twoFaces->MergeBrep(*other, 0, 0, 0));
    delete other;
    ReportCapture capture;
    GkBrep* result = nullptr;
    EXPECT_EQ(1001, GkPrimitiveCreation::Boolean2D(first, twoFaces, GK_2D_BOOLEAN_UNION, result));
    // On refusal the result pointer stays null and the first sheet keeps its face, so the caller
    // can go on using both sheets and must delete both.
    EXPECT_EQ(nullptr, result);
    EXPECT_EQ(0, first->GetEditInProgress());
    EXPECT_EQ(0, twoFaces->GetEditInProgress());
    EXPECT_EQ(1u, CountsOf(*first).faces);
    delete first;
    delete twoFaces;
}

// A circle no wider than the tolerance on the corner of a sheet: the merge of
// the coincident planes deletes an edge at one breakpoint that the classes of
// the next still name, and must pass it over by its address alone.
TEST_F(Boolean2D, ACircleAsSmallAsTheToleranceAtACorner)
{
    GkAxis2Placement upright;
    // The two directions are the plane's own axes, so the rectangle measures 2 along x and 1 along
    // z, with its corner at the origin.
    ASSERT_EQ(1000, upright.SetCanonical(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 0, 1)));
    GkBrep* first = GkPrimitiveCreation::CreateRectangle(ctx, 1e-6, 2, 1, upright);
    // The radius equals the tolerance, and the circle is centred on the corner of the rectangle,
    // so its edge lies within tolerance of that vertex and of both edges meeting there.
    GkBrep* second = GkPrimitiveCreation::CreateCircle(ctx, 1e-6, 1e-6, upright);
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    GkBrep* result = nullptr;
    ASSERT_EQ(1000, GkPrimitiveCreation::Boolean2D(first, second, GK_2D_BOOLEAN_DIFFERENCE, result));
    ASSERT_EQ(first, result);
    EXPECT_EQ(1000, result->ValidatePointers());
    // Taking away so small a piece must leave the rectangle's one face and not remove or split it.
    EXPECT_EQ(1u, CountsOf(*result).faces);
    delete result;
}

} // namespace
