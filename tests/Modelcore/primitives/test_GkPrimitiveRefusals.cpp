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
#include <memory>
#include <vector>

using namespace gktest;

namespace {

class PrimitiveRefusals : public ::testing::Test {
public:
    GkContext ctx{1000, 200, 200, 200};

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
             GkTA<GkCurve*> curves = f.Square(-0.5, 0);
             return b.CreateRotationalSweep(curves, GkVector3d(0, 0, 0), GkVector3d(0, 0, 1), 360.0, 1, 1);
         }},
        {"past a full turn", 1001,
         [](GkPrimitiveCreation& b, PrimitiveRefusals& f) {
             GkTA<GkCurve*> curves = f.Square(1, 0);
             return b.CreateRotationalSweep(curves, GkVector3d(0, 0, 0), GkVector3d(0, 0, 1), 200.0, 2, 0);
         }},
        {"zero draft direction", 1007,
         [](GkPrimitiveCreation& b, PrimitiveRefusals& f) {
             GkTA<GkCurve*> curves = f.Square(0, 0);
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
        ReportCapture capture;
        EXPECT_EQ(c.status, c.run(builder, *this)) << c.name;
        EXPECT_LE(1, capture.Count(c.status)) << c.name;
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
    EXPECT_EQ(1001, GkPrimitiveCreation::Boolean2D(first, second, (Gk2DBooleanOperationType)7, result));
    EXPECT_EQ(nullptr, result);
    EXPECT_EQ(4u, CountsOf(*first).edges);
    EXPECT_EQ(4u, CountsOf(*second).edges);
    delete first;
    delete second;
}

} // namespace
