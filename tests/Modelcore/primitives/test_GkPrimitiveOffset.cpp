// Planar offsets of profiles of curves.

#include "support/GkSweepChecks.h"
#include "support/GkTestSupport.h"

#include "GkBrep.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkExtent3d.h"
#include "GkLine.h"
#include "GkPrimitiveCreation.h"
#include "GkTArray.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace gktest;

namespace {

// Offsets profiles made of separate line segments and measures the B-rep that comes back. The
// fixture's helpers fill one shared curve array, which each test passes to OffsetProfile, so the
// array has to be filled first. The result belongs to the test, which puts it in a unique_ptr,
// while the curves stay with the fixture until TearDown deletes them. Because one array serves all
// the rows of a table, a call that took or altered the curves would spoil the rows after it.
class PrimitiveOffset : public ::testing::Test {
protected:
    GkContext ctx{1000, 200, 200, 200};
    // Built from ctx, so it has to be declared after it; members are destroyed in reverse order,
    // and the array goes before its context.
    GkTA<GkCurve*> curves{ctx};

    void TearDown() override
    {
        for (unsigned long i = 0; i < curves.GetSize(); ++i)
            delete curves[i];
    }
    void Lines(std::vector<GkVector3d> const& points, bool closed)
    {
        // Four points closed give four lines, three points open give two. An open chain needs at
        // least one point, since size() - 1 is unsigned.
        std::size_t const n = closed ? points.size() : points.size() - 1;
        for (std::size_t i = 0; i < n; ++i) {
            GkLine* line = nullptr;
            // The modulo joins the last point to the first: for i = 3 of four points the line ends
            // at point 0. An open chain stops before it wraps.
            ASSERT_EQ(1000, GkLine::CreateLineSegment(ctx, 3, points[i], points[(i + 1) % points.size()], line));
            curves.Add(line);
        }
    }
    void Square() { Lines({GkVector3d(0, 0, 0), GkVector3d(2, 0, 0), GkVector3d(2, 2, 0), GkVector3d(0, 2, 0)}, true); }
};

struct OffsetCase {
    char const* name;
    double distance;
    unsigned long type;
    int band;
    unsigned long faces;
    double low, high; // the result's box in x and y
    double area;
};

// Offsets of the square [0, 2]^2 by 0.5 to either side, alone or as bands.
TEST_F(PrimitiveOffset, SquareOffsets)
{
    Square();
    // Type 1 shrinks this square and type 2 grows it: sides of 2 - 2 * 0.5 = 1 and 2 + 2 * 0.5 =
    // 3, so areas 1 and 9. A band keeps what lies between offset and square: 4 - 1 = 3 and 9 - 4 =
    // 5.
    OffsetCase const cases[] = {
        {"inward", 0.5, 1, 0, 1, 0.5, 1.5, 1.0},     {"outward", 0.5, 2, 0, 1, -0.5, 2.5, 9.0},
        {"inner band", 0.5, 1, 1, 1, 0.0, 2.0, 3.0}, {"outer band", 0.5, 2, 1, 1, -0.5, 2.5, 5.0},
        {"no distance", 0.0, 1, 1, 1, 0.0, 2.0, 4.0},
    };
    for (OffsetCase const& c : cases) {
        GkBrep* result = nullptr;
        ASSERT_EQ(1000, GkPrimitiveCreation::OffsetProfile(ctx, curves, 1e-6, c.distance, c.type, 0, c.band, result,
                                                           GkVector3d(0, 0, 0)))
            << c.name;
        ASSERT_NE(nullptr, result) << c.name;
        std::unique_ptr<GkBrep> owner(result);
        EXPECT_EQ(c.faces, CountsOf(*result).faces) << c.name;
        EXPECT_EQ(1000, result->ValidatePointers()) << c.name;
        EXPECT_EQ(0, result->GetEditInProgress()) << c.name;
        GkExtent3d box;
        ASSERT_EQ(1000, result->CalculateBoundingBox(box, 1)) << c.name;
        EXPECT_NEAR(c.low, box.GetMin().x, 1e-6) << c.name;
        EXPECT_NEAR(c.low, box.GetMin().y, 1e-6) << c.name;
        EXPECT_NEAR(c.high, box.GetMax().x, 1e-6) << c.name;
        EXPECT_NEAR(c.high, box.GetMax().y, 1e-6) << c.name;
        EXPECT_NEAR(c.area, Area(MeshOf(*result, 0.01, c.name)), 1e-9) << c.name;
        // The row with no distance asks for a band too but gets the whole square, without a hole,
        // so it is left out here.
        if (c.band && c.distance > 0.0) {
            // A band is a face with a hole: eight edges.
            EXPECT_EQ(8u, CountsOf(*result).edges) << c.name;
        }
    }
    // The caller's curves are only read.
    for (unsigned long i = 0; i < curves.GetSize(); ++i)
        EXPECT_EQ(nullptr, curves[i]->GetOwner());
}

// An open chain bounds no face: it needs the plane's normal.
TEST_F(PrimitiveOffset, OpenChainNeedsANormal)
{
    Lines({GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(1, 1, 0)}, false);
    GkBrep* result = nullptr;
    ReportCapture capture;
    EXPECT_EQ(1001, GkPrimitiveCreation::OffsetProfile(ctx, curves, 1e-6, 0.1, 1, 0, 0, result, GkVector3d(0, 0, 0)));
    EXPECT_EQ(nullptr, result);
    capture.Clear();
    ASSERT_EQ(1000, GkPrimitiveCreation::OffsetProfile(ctx, curves, 1e-6, 0.1, 1, 0, 0, result, GkVector3d(0, 0, 1)));
    ASSERT_NE(nullptr, result);
    std::unique_ptr<GkBrep> owner(result);
    EXPECT_EQ(0u, CountsOf(*result).faces);
    EXPECT_LE(2u, CountsOf(*result).edges);
    EXPECT_EQ(1000, result->ValidatePointers());
}

} // namespace
