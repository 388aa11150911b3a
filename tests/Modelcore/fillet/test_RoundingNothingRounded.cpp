// The safe rounding entry takes the edges whose rounding fails out of the run
// and retries each on its own; what is left goes to the fallback run. When
// every edge asked for failed on its own too, the fallback has nothing left to
// round: it hands back the solid as it was, and that is no success. The
// caller's solid stays as it was and the answer is a failure.
//
// The model: the box [0, 2] x [0, 3] x [0, 2] with a slot [0.5, 1] x [0, 3]
// x [1.3, 2] cut across its top. A fillet of radius 0.7 on the upright edge
// at x = 0, y = 3 runs into the slot near the top (it reaches 0.7 in from the
// edge, the slot opens 0.5 in), which this rounding does not resolve.

#include "GkBrep.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkFilletExecutive.h"
#include "GkInterface.h"
#include "boolean/BooleanFixtures.h"
#include "support/GkSolidMeasure.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <string>

namespace nothing_rounded {

constexpr double kPi = 3.141592653589793;

GkBrep* my_slotted_box(GkContext const& context)
{
    GkBrep* box = gktest::Box(context, GkVector3d(0, 0, 0), GkVector3d(2, 3, 2));
    GkBrep* slot = gktest::Box(context, GkVector3d(0.5, -1, 1.3), GkVector3d(0.5, 5, 1));
    box->SetTolerance(1e-6);
    slot->SetTolerance(1e-6);
    GkInterfaceCallbacks hooks(&context);
    GkInterface facade(hooks);
    CBooleanData request;
    request.Operation = 2;
    GkBrep* result = nullptr;
    GkTA<GkBrep*> pieces(context);
    long const status = facade.BrepsBoolean(context, box, slot, request, 0, 0, 0, result, pieces);
    for (unsigned long i = 0; i < pieces.GetSize(); ++i)
        if (pieces[i] != result)
            delete pieces[i];
    EXPECT_EQ(1000, status);
    return status == 1000 ? result : nullptr;
}

// The slotted box's volume: 12 less the slot's 0.5 x 3 x 0.7.
constexpr double kSlotted = 12.0 - 1.05;

struct Case {
    const char* name;
    long section; // 0 round, 2 chamfer
    double radius;
    long status;
    double volume; // of the caller's solid afterwards
};

class RoundingNothingRounded : public ::testing::TestWithParam<Case> {};

TEST_P(RoundingNothingRounded, AnswersWhetherAnythingWasRounded)
{
    Case const& c = GetParam();
    GkContext context(1000, 200, 200, 200);
    GkBrep* brep = my_slotted_box(context);
    ASSERT_NE(nullptr, brep);
    ASSERT_NEAR(kSlotted, gktest::MeasureSolid(brep, 1e-12).volume, 1e-9);
    GkInterfaceCallbacks hooks(&context);
    GkInterface facade(hooks);
    unsigned long edge = 0;
    // The upright edge at x = 0, y = 3.
    ASSERT_EQ(1000, facade.GetBrepEdgeIndex(brep, GkVector3d(0, 3, 1), edge));
    GkTA<CFilletSet*> sets(context);
    GkTA<double> none(context);
    int set = -1;
    ASSERT_EQ(1000, GkInterface::AddEdgeUnique(brep, edge, sets, set, c.radius, none, none, c.section, 0, 1.0, 0, 0.0,
                                               100.0, GkVector3d(0, 0, 0)));
    GkBrep* const before = brep;
    long const status = facade.PostProcess(context, brep, sets, 0, 0, 0, nullptr);
    for (unsigned long i = 0; i < sets.GetSize(); ++i)
        delete sets[i];
    EXPECT_EQ(c.status, status) << c.name;
    if (status != 1000) {
        EXPECT_EQ(before, brep) << c.name;
    }
    gktest::SolidMeasure const m = gktest::MeasureSolid(brep, 1e-12);
    EXPECT_EQ(0u, m.lamina) << c.name;
    EXPECT_EQ(1000, brep->ValidatePointers()) << c.name;
    EXPECT_NEAR(c.volume, m.volume, 1e-9) << c.name;
    delete brep;
}

// The edge is 2 long; a fillet that stays clear of the slot takes
// (1 - pi/4) r^2 a unit of length, a chamfer r^2 / 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, RoundingNothingRounded,
    ::testing::Values(Case{"round clear of the slot", 0, 0.3, 1000, kSlotted - 2 * (1 - kPi / 4) * 0.09},
                      Case{"chamfer clear of the slot", 2, 0.3, 1000, kSlotted - 0.09},
                      Case{"round into the slot", 0, 0.7, 1001, kSlotted},
                      Case{"chamfer into the slot", 2, 0.7, 1001, kSlotted}),
    [](::testing::TestParamInfo<Case> const& info) {
        std::string name = info.param.name;
        for (char& ch : name)
            if (!std::isalnum((unsigned char)ch))
                ch = '_';
        return name;
    });

} // namespace nothing_rounded
