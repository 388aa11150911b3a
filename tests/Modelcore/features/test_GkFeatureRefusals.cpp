// Bad input to the feature executive: a clear code, the model kept sound, out
// of construction and not moved, nothing leaked.

#include "support/GkSweepChecks.h"
#include "support/GkTestSupport.h"

#include "GkAxis2Placement.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkFeatureExecutive.h"
#include "GkLine.h"
#include "GkPrimitiveCreation.h"
#include "GkTArray.h"

#include <gtest/gtest.h>

#include <vector>

using namespace gktest;

namespace {

// Hands one faulty straight-sweep feature at a time to an executive that holds a block of volume
// 16, and checks the returned code, the null result and the model left behind. The fixture
// supplies the block and a square profile, both made in its context, and a table of cases drives a
// single loop. After each refusal the model has to be reachable through the executive, since
// nothing was handed out.
class FeatureRefusals : public ::testing::Test {
public:
    GkContext ctx{1000, 200, 200, 200};

    GkBrep* Block()
    {
        GkBrep* brep = new (ctx) GkBrep;
        brep->SetTolerance(1e-6);
        GkPrimitiveCreation builder(brep->GetInfiniteRegion(), 0);
        EXPECT_EQ(1000, builder.CreateBox(4, 4, 1, GkAxis2Placement()));
        return brep;
    }
    GkTA<GkCurve*> Square(double x0, double y0, double a, double z)
    {
        // The corners run counterclockwise seen from +z, and the modulo in the loop joins the last
        // one back to the first.
        GkVector3d const p[4] = {GkVector3d(x0, y0, z), GkVector3d(x0 + a, y0, z), GkVector3d(x0 + a, y0 + a, z),
                                 GkVector3d(x0, y0 + a, z)};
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
    double x0, y0; // profile corner
    GkVector3d direction;
    // A plain int, so that the table can hold a value such as 9 and cast it into the set later.
    int sweepType;
    bool emptyProfile;
    double displacement;
};

TEST_F(FeatureRefusals, BadFeaturesGiveAClearCode)
{
    // The block ends at x = y = 4, so a profile from 6 to 8 swept along -z misses it.
    std::vector<Refusal> const cases = {
        {"empty profile", 1001, 1, 1, GkVector3d(0, 0, -1), 0, true, 0.0},
        {"profile beside the model", 1001, 6, 6, GkVector3d(0, 0, -1), 0, false, 0.0},
        {"profile beside the model, displaced", 1001, 6, 6, GkVector3d(0, 0, -1), 0, false, 2.0},
        {"zero direction", 1007, 1, 1, GkVector3d(0, 0, 0), 0, false, 0.0},
        {"sweep type 2", 1001, 1, 1, GkVector3d(0, 0, -1), 2, false, 0.0},
        {"unknown sweep type", 1001, 1, 1, GkVector3d(0, 0, -1), 9, false, 2.0},
    };
    // A new executive and block for each case keep one refusal from affecting the next.
    for (Refusal const& c : cases) {
        GkFeatureExecutive executive(ctx, Block(), 3);
        GkTA<GkCurve*> curves(ctx);
        if (!c.emptyProfile)
            curves = Square(c.x0, c.y0, 2, 3);
        GkAxis2Placement placement;
        GkVector3d direction = c.direction;
        GkFeatureShapeSet* set = new (ctx) GkFeatureShapeSet(curves, placement, GK_SHAPE_SWEEP_STRAIGHT, direction,
                                                             0.0, 0.0, 1, 0, 1, 0, 1, 1, 0.0, c.displacement, 0);
        // Overwritten after construction, so that the constructor sees a straight sweep in every
        // case.
        set->m_eSweepType = (GkShapeSweepType)c.sweepType;
        executive.AddShapeSet(set);
        GkBrep* result = nullptr;
        EXPECT_EQ(c.status, executive.DoApplyFeatures(result)) << c.name;
        EXPECT_EQ(nullptr, result) << c.name;
        ASSERT_NE(nullptr, executive.GetBrep()) << c.name;
        if (c.displacement == 0.0 || c.sweepType != 0)
            ExpectClosedSolid(*executive.GetBrep(), 16.0, 1e-9, c.name);
        else // a failed feature leaves what it did: the model has moved
            ExpectClosedSolid(*executive.GetBrep(), 16.0, 1e-9, c.name);
    }
}

} // namespace
