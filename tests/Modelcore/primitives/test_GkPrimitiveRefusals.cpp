// Bad input to the primitive builder: a clear code, the B-rep sound and out
// of construction, nothing leaked.

#include "support/GkSweepChecks.h"
#include "support/GkTestSupport.h"

#include "GkAxis2Placement.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkLine.h"
#include "GkPrimitiveCreation.h"
#include "GkTArray.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <vector>

using namespace gktest;

namespace {

// Feeds the primitive builder input it has to refuse and checks what is left behind. Most tests
// walk a table: each row gets a new B-rep and a builder on its infinite region, makes one call,
// then compares the status, the captured reports, the face count or the edit state with what the
// row expects. Who owns the profile curves after a refusal depends on how far the call got:
// refused early, they are still the caller's to delete; refused late, the B-rep has taken them and
// the array holds nulls.
class PrimitiveRefusals : public ::testing::Test {
public:
    GkContext ctx{1000, 200, 200, 200};

    // Makes a unit square in the plane y = 0 with its lowest corner at (x0, 0, z0). The array
    // carries bare pointers, so the lines outlive it and belong to whoever the sweep leaves them
    // with.
    GkTA<GkCurve*> Square(double x0, double z0)
    {
        GkVector3d const p[4] = {GkVector3d(x0, 0, z0), GkVector3d(x0 + 1, 0, z0), GkVector3d(x0 + 1, 0, z0 + 1),
                                 GkVector3d(x0, 0, z0 + 1)};
        GkTA<GkCurve*> curves(ctx);
        for (int i = 0; i < 4; ++i) {
            GkLine* line = nullptr;
            EXPECT_EQ(1000, GkLine::CreateLineSegment(ctx, 3, p[i], p[(i + 1) % 4], line));
            curves.Add(line);
        }
        return curves;
    }
};

struct Refusal {
    char const* name;
    long status;
    // The fixture is passed in as an argument so that a row can build its curves in the test's
    // context without capturing anything.
    std::function<long(GkPrimitiveCreation&, PrimitiveRefusals&)> run;
};

TEST_F(PrimitiveRefusals, BadInputGivesAClearCode)
{
    std::vector<Refusal> const cases = {
        {"zero box", 1001,
         [](GkPrimitiveCreation& b, PrimitiveRefusals&) { return b.CreateBox(0, 1, 1, GkAxis2Placement()); }},
        {"flat box", 1001,
         [](GkPrimitiveCreation& b, PrimitiveRefusals&) { return b.CreateBox(1, -1e-7, 1, GkAxis2Placement()); }},
        {"zero direction", 1001,
         [](GkPrimitiveCreation& b, PrimitiveRefusals& f) {
             GkTA<GkCurve*> curves = f.Square(0, 0);
             return b.CreateLinearSweep(curves, GkVector3d(0, 0, 0), 1.0, 1, 1);
         }},
        {"zero distance sheet", 1001,
         [](GkPrimitiveCreation& b, PrimitiveRefusals& f) {
             GkTA<GkCurve*> curves = f.Square(0, 0);
             return b.CreateLinearSweep(curves, GkVector3d(0, 1, 0), 0.0, 1, 0);
         }},
        {"zero axis", 1007,
         [](GkPrimitiveCreation& b, PrimitiveRefusals& f) {
             GkTA<GkCurve*> curves = f.Square(1, 0);
             return b.CreateRotationalSweep(curves, GkVector3d(0, 0, 0), GkVector3d(0, 0, 0), 90.0, 1, 1);
         }},
        {"profile on the axis", 1025,
         [](GkPrimitiveCreation& b, PrimitiveRefusals& f) {
             // The square runs from x = -0.5 to 0.5, so the z axis it is turned about cuts through
             // its middle. The rows that start at x = 1 stay clear of the axis.
             GkTA<GkCurve*> curves = f.Square(-0.5, 0);
             return b.CreateRotationalSweep(curves, GkVector3d(0, 0, 0), GkVector3d(0, 0, 1), 360.0, 1, 1);
         }},
        {"past a full turn", 1001,
         [](GkPrimitiveCreation& b, PrimitiveRefusals& f) {
             // 200 degrees alone is short of a full turn; it is the 2 after it, where the other
             // rows pass 1, that takes the sweep past: 2 * 200 = 400.
             GkTA<GkCurve*> curves = f.Square(1, 0);
             return b.CreateRotationalSweep(curves, GkVector3d(0, 0, 0), GkVector3d(0, 0, 1), 200.0, 2, 0);
         }},
        {"zero draft direction", 1007,
         [](GkPrimitiveCreation& b, PrimitiveRefusals& f) {
             GkTA<GkCurve*> curves = f.Square(0, 0);
             // The status is kept first because the curves still have to be freed: this refusal
             // leaves them with the caller.
             long const status = b.CreateDraftSweep(curves, GkVector3d(0, 0, 0), 1.0, 5.0, 0);
             for (unsigned long i = 0; i < curves.GetSize(); ++i)
                 delete curves[i];
             return status;
         }},
    };
    for (Refusal const& c : cases) {
        std::unique_ptr<GkBrep> brep(new (ctx) GkBrep);
        brep->SetTolerance(1e-6);
        GkPrimitiveCreation builder(brep->GetInfiniteRegion(), 0);
        // Starts after the B-rep and builder are set up, so the count below covers only the call
        // under test.
        ReportCapture capture;
        EXPECT_EQ(c.status, c.run(builder, *this)) << c.name;
        EXPECT_LE(1, capture.Count(c.status)) << c.name;
        EXPECT_EQ(0, brep->GetEditInProgress()) << c.name;
        EXPECT_EQ(1000, brep->ValidatePointers()) << c.name;
    }
}

// A sweep vector that is not finite is refused before the B-rep takes the
// profile; sweeps whose side face the builder refuses once it holds the
// surface fail with the B-rep sound (the side loop's UV curves were deleted
// twice, and an edge of the B-rep kept one of them).
TEST_F(PrimitiveRefusals, NonFiniteSweepsAndRefusedSideFaces)
{
    double const inf = std::numeric_limits<double>::infinity();
    double const nan = std::numeric_limits<double>::quiet_NaN();
    struct Sweep {
        char const* name;
        int kind; // 0 linear, 1 draft, 2 linear of the profile face
        GkVector3d direction;
        double distance;
        int solid;
    };
    // Finite numbers can fail too: 1e300 times 1e300 overflows a double, whose largest value is
    // about 1.8e308. An infinite distance along a zero direction gives 0 * inf, which is NaN, so
    // comparing the length with a limit would not catch it.
    std::vector<Sweep> const refused = {
        {"nan direction", 0, GkVector3d(nan, 0, 0), 1.0, 1},
        {"infinite direction", 0, GkVector3d(inf, 0, 0), 1.0, 0},
        {"nan distance", 0, GkVector3d(0, 1, 0), nan, 1},
        {"infinite distance", 0, GkVector3d(0, 1, 0), inf, 0},
        {"minus infinite distance", 0, GkVector3d(0, 1, 0), -inf, 1},
        {"infinite distance, zero direction", 0, GkVector3d(0, 0, 0), inf, 1},
        {"vector past the largest double", 0, GkVector3d(1e300, 1e300, 0), 1e300, 1},
        {"face, nan distance", 2, GkVector3d(0, 1, 0), nan, 1},
        {"face, infinite direction", 2, GkVector3d(0, -inf, 0), 1.0, 0},
        {"draft, nan direction", 1, GkVector3d(0, nan, 0), 1.0, 0},
        {"draft, infinite distance", 1, GkVector3d(0, 1, 0), inf, 0},
    };
    for (Sweep const& c : refused) {
        std::unique_ptr<GkBrep> brep(new (ctx) GkBrep);
        brep->SetTolerance(1e-6);
        GkPrimitiveCreation builder(brep->GetInfiniteRegion(), 0);
        GkTA<GkCurve*> curves = Square(0, 0);
        ReportCapture capture;
        long status = 0;
        // Zero is right for the kinds that start from an empty B-rep. The face kind first sweeps a
        // sheet and counts again, so that the refused second sweep is measured against that sheet.
        SweepCounts before{0, 0, 0};
        if (c.kind == 2) {
            GkTA<GkCurve*> noCurves(ctx);
            ASSERT_EQ(1000, builder.CreateLinearSweep(curves, GkVector3d(0, 1, 0), 1.0, 1, 0)) << c.name;
            GkTA<GkFace*> faces(ctx);
            brep->GetFaces(faces);
            before = CountsOf(*brep);
            status = builder.CreateLinearSweep(faces, c.direction, c.distance, 1, c.solid);
            // The first sweep took the lines, so an empty array replaces them; otherwise the
            // ownership loop at the end would look for curves the caller no longer has.
            curves = noCurves;
        } else if (c.kind == 1) {
            status = builder.CreateDraftSweep(curves, c.direction, c.distance, 5.0, 0);
        } else {
            status = builder.CreateLinearSweep(curves, c.direction, c.distance, 1, c.solid);
        }
        EXPECT_EQ(1001, status) << c.name;
        // Exactly one report: the refusal must not be reported again on the way out.
        EXPECT_EQ(1, capture.Count(1001)) << c.name;
        SweepCounts const after = CountsOf(*brep);
        EXPECT_EQ(before.faces, after.faces) << c.name;
        EXPECT_EQ(before.edges, after.edges) << c.name;
        EXPECT_EQ(before.vertices, after.vertices) << c.name;
        EXPECT_EQ(0, brep->GetEditInProgress()) << c.name;
        EXPECT_EQ(1000, brep->ValidatePointers()) << c.name;
        // Refused before the B-rep took them: still the caller's.
        for (unsigned long i = 0; i < curves.GetSize(); ++i) {
            ASSERT_NE(nullptr, curves[i]) << c.name;
            EXPECT_EQ(nullptr, curves[i]->GetOwner()) << c.name;
            delete curves[i];
        }
    }

    // The square swept along its own plane, and a torus about an axis that
    // runs through its tube, in a B-rep whose tolerance swallows the tube.
    {
        std::unique_ptr<GkBrep> brep(new (ctx) GkBrep);
        brep->SetTolerance(1e-6);
        GkPrimitiveCreation builder(brep->GetInfiniteRegion(), 0);
        GkTA<GkCurve*> curves = Square(0, 0);
        // The square lies in y = 0 and so does the direction, so its two edges along x sweep out
        // no area. That shows only when the side faces are made, after the B-rep has taken the
        // lines, hence the nulls expected below.
        EXPECT_EQ(1001, builder.CreateLinearSweep(curves, GkVector3d(1, 0, 0), 1.0, 1, 0));
        EXPECT_EQ(0, brep->GetEditInProgress());
        EXPECT_EQ(1000, brep->ValidatePointers());
        for (unsigned long i = 0; i < curves.GetSize(); ++i)
            EXPECT_EQ(nullptr, curves[i]) << i;
    }
    {
        std::unique_ptr<GkBrep> brep(new (ctx) GkBrep);
        brep->SetTolerance(2.0);
        GkPrimitiveCreation builder(brep->GetInfiniteRegion(), 0);
        // With a first radius of practically nothing, the tube of radius 0.5 lies across the axis,
        // and its whole extent is below the tolerance of 2.
        EXPECT_EQ(1001, builder.CreateTorus(-1e-300, 0.5, 0.0, 360.0, GkAxis2Placement()));
        EXPECT_EQ(0, brep->GetEditInProgress());
        EXPECT_EQ(1000, brep->ValidatePointers());
    }
}

// A solid whose profile the B-rep's tolerance (or the rounding of huge
// coordinates) squeezes to nothing was answered 1000 with no face made.
TEST_F(PrimitiveRefusals, ASolidTooSmallForItsBrepFails)
{
    struct Solid {
        char const* name;
        double tolerance;
        int kind; // 0 sphere, 1 cone, 2 torus
        // How many of a, b and c count depends on the kind: a sphere reads a, a torus a and b, a
        // cone all three. Unused ones are 0.
        double a, b, c, start, end;
        GkVector3d origin;
        long status;
        unsigned long faces;
    };
    // A sphere of radius 1 is 2 across, no more than its tolerance of 2. At 1e300 neighbouring
    // doubles are far more than 1 apart, so adding the radius changes nothing and the profile
    // collapses to a point. The last three rows show that ordinary sizes still succeed; the cone
    // has 3 faces because its 0.5 end is flat, not an apex.
    std::vector<Solid> const cases = {
        {"sphere within the tolerance", 2.0, 0, 1.0, 0, 0, 0.0, 360.0, GkVector3d(0, 0, 0), 1001, 0},
        {"sphere within the tolerance, turn past 360", 2.0, 0, 1.0, 0, 0, 360.0000001, 360.0, GkVector3d(0, 0, 0),
         1001, 0},
        {"sphere at 1e300", 1e-6, 0, 1.0, 0, 0, 0.0, 360.0, GkVector3d(1e300, 0, 0), 1001, 0},
        {"cone within the tolerance", 1e20, 1, 1.0, 1.0, 0.5, 3600.0, 0.0, GkVector3d(0, 0, 0), 1001, 0},
        {"sphere", 1e-6, 0, 1.0, 0, 0, 0.0, 360.0, GkVector3d(0, 0, 0), 1000, 1},
        {"cone", 1e-6, 1, 1.0, 1.0, 0.5, 0.0, 360.0, GkVector3d(0, 0, 0), 1000, 3},
        {"torus", 1e-6, 2, 2.0, 0.5, 0, 0.0, 360.0, GkVector3d(0, 0, 0), 1000, 1},
    };
    for (Solid const& c : cases) {
        std::unique_ptr<GkBrep> brep(new (ctx) GkBrep);
        brep->SetTolerance(c.tolerance);
        GkPrimitiveCreation builder(brep->GetInfiniteRegion(), 0);
        GkAxis2Placement placement;
        ASSERT_EQ(1000, placement.SetCanonical(c.origin, GkVector3d(1, 0, 0), GkVector3d(0, 1, 0))) << c.name;
        ReportCapture capture;
        long const status = c.kind == 0   ? builder.CreateSphere(c.a, c.start, c.end, placement)
                            : c.kind == 1 ? builder.CreateCone(c.a, c.b, c.c, c.start, c.end, placement)
                                          : builder.CreateTorus(c.a, c.b, c.start, c.end, placement);
        EXPECT_EQ(c.status, status) << c.name;
        if (c.status != 1000)
            EXPECT_LE(1, capture.Count(1001)) << c.name;
        // Checked for failures too: a refused solid must leave no face behind, and a success must
        // have made its faces.
        EXPECT_EQ(c.faces, CountsOf(*brep).faces) << c.name;
        EXPECT_EQ(0, brep->GetEditInProgress()) << c.name;
        EXPECT_EQ(1000, brep->ValidatePointers()) << c.name;
    }
}

TEST_F(PrimitiveRefusals, UnknownSheetBooleanChangesNothing)
{
    GkBrep* first = GkPrimitiveCreation::CreateRectangle(ctx, 1e-6, 2, 2, GkAxis2Placement());
    GkBrep* second = GkPrimitiveCreation::CreateRectangle(ctx, 1e-6, 1, 1, GkAxis2Placement());
    ReportCapture capture;
    GkBrep* result = nullptr;
    // The cast passes a value the builder does not know as an operation. Both sheets must come
    // through with their four edges, and they stay the test's to delete.
    EXPECT_EQ(1001, GkPrimitiveCreation::Boolean2D(first, second, (Gk2DBooleanOperationType)7, result));
    EXPECT_EQ(nullptr, result);
    EXPECT_EQ(4u, CountsOf(*first).edges);
    EXPECT_EQ(4u, CountsOf(*second).edges);
    delete first;
    delete second;
}

} // namespace
