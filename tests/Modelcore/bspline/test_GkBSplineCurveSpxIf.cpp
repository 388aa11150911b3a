// Records crossing to the outside NURBS library and back, and the host's
// escape poll of the evaluators.

#include "BSplineTestSupport.h"

#include "GkBSplineCurveSpxIf.h"

#include <new>

using namespace bspline_tests;

namespace {

// Sends a curve's record into a workspace copy, edits it there and brings it back both by
// installation and as a new curve, then checks that the curve outlives the workspace. A second
// test lets a callback interrupt a long run of evaluations. The callback is registered globally,
// so the test clears it before its checks.
class SpxCrossingTest : public CurveTest {};

TEST_F(SpxCrossingTest, WorkspaceCopiesComeBackInstalledOrAsNewCurves)
{
    NoticeProbe* c = new (ctx) NoticeProbe(3, Record({P3(0, 0, 0), P3(1, 2, 0), P3(2, 0, 0)}, 2, Clamped(2, {})));
    qd_curve* before = c->GetQdNurbPointer();
    {
        stacks ws;
        GkSpxStackHandler handler(&ws);
        curve* copy = my_create_spx_curve(before, &ws);
        ASSERT_NE(nullptr, copy);
        ASSERT_NE(static_cast<curve*>(before), copy);
        copy->polygon->points[1].y = 4.0;
        // The same copy feeds the next creation, so installing must leave it intact.
        ASSERT_EQ(1000, c->InstallSpxResult(copy));
        GkBSplineCurve* fresh = nullptr;
        ASSERT_EQ(1000, GkBSplineCurve::CreateFromSpxResult(ctx, 3, copy, fresh));
        EXPECT_EQ(4.0, fresh->GetQdNurbPointer()->polygon->points[1].y);
        delete fresh;
    } // the workspace is gone; the curve's record lives in the pool
    EXPECT_EQ(4.0, c->GetQdNurbPointer()->polygon->points[1].y);
    // One successful install gives 3 then 4; the refused null below must add nothing.
    EXPECT_EQ((std::vector<int>{3, 4}), c->notices);

    ReportCapture reports;
    EXPECT_EQ(1001, c->InstallSpxResult(nullptr));
    EXPECT_EQ((std::vector<int>{3, 4}), c->notices);
    delete c;
}

int s_escapeCalls = 0;
int AskToStop()
{
    ++s_escapeCalls;
    return 1;
}

TEST_F(SpxCrossingTest, EscapePollLeavesThePointEvaluatorByException)
{
    GkBSplineCurve* c = Cubic(false);
    s_escapeCalls = 0;
    gkos_SetExcapeCallback(&AskToStop);
    int thrown = 0;
    GkVector3d p;
    for (int i = 0; i < 10000; ++i) {
        // Catching inside the loop lets the remaining evaluations run, so a second throw would be
        // counted.
        try {
            c->EvaluatePoint(0.5, p);
        } catch (std::bad_alloc const&) {
            ++thrown;
        }
    }
    gkos_SetExcapeCallback(nullptr);
    EXPECT_EQ(1, thrown);
    EXPECT_EQ(1, s_escapeCalls);
    delete c;
}

} // namespace
