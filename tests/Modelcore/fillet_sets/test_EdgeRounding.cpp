// The rounding driver: fillet sets checked and loaded into the executive,
// the caller's sets changed where a law needs it, and the safe entry leaving
// the caller's B-rep as it was whenever rounding fails.

#include "GkBrep.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkFilletExecutive.h"
#include "GkInterface.h"
#include "support/GkSolidFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Records what the user would be told, so that tests can check both the wording and the number of
// messages.
struct Messages : GkInterfaceCallbacks {
    explicit Messages(GkContext const& c) : GkInterfaceCallbacks(&c) {}
    std::vector<std::string> said;
    // The text is copied into a string, so the record does not depend on the caller's buffer.
    void UserMessage(char* text) override { said.push_back(text); }
};

// The order of the members matters: the hooks are built from the context and the facade from the
// hooks, so each has to be declared after what it uses.
struct Rounding : ::testing::Test {
    GkContext context{1000, 200, 200, 200};
    Messages hooks{context};
    GkInterface facade{hooks};
    std::unique_ptr<GkBrep> box{gktest::box(context, GkVector3d(0, 0, 0), 2.0)};
    GkTA<CFilletSet*> sets{0, nullptr, 0};
    // The list does not delete the sets it points to. This body runs before the members are
    // destroyed, so the sets go while the context still exists.
    ~Rounding() override
    {
        for (unsigned long i = 0; i < sets.GetSize(); ++i)
            delete sets[i];
    }
    // Builds a set with edge 0 as its only target and appends it to the fixture's list, which
    // frees it. The returned pointer lets a test change the set or look at it after a run.
    CFilletSet* Set(long solver, long section, std::vector<double> radii, std::vector<double> parameters = {})
    {
        CFilletSet* set = new CFilletSet;
        set->SolverType = (int32_t)solver;
        set->CrossSectionType = (int32_t)section;
        for (double r : radii)
            set->Radii.Add(r);
        for (double p : parameters)
            set->Parameters.Add(p);
        CFilletTarget target;
        target.ObjectType = 1;
        target.EdgeIndex = 0;
        GkTA<GkEdge*> edges(context);
        box->GetEdges(edges);
        // The pick lies a quarter of the way along the edge, clear of its ends and its middle.
        edges[0]->GetCurve()->EvaluatePoint(edges[0]->GetInterval().Evaluate(0.25), target.SelectionPoint);
        set->Targets.Add(target);
        sets.Add(set);
        return set;
    }
};

TEST_F(Rounding, EdgesOfACubeHaveAnEdgeuseToFilletFrom)
{
    GkTA<GkEdge*> edges(context);
    box->GetEdges(edges);
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        // The angle is two degrees in radians, about 0.035, far below the 90 degrees between a
        // cube's faces.
        GkEdgeuse* const use = GkFilletExecutive::GetFilletEdgeuse(edges[i], 2.0 * 3.141592653589793 / 180.0);
        ASSERT_NE(nullptr, use) << i;
        EXPECT_EQ(1, use->GetOrientation()) << i;
    }
}

TEST_F(Rounding, EmptyListChangesNothing)
{
    // Five sets are asked for from an empty list, and the call still succeeds.
    EXPECT_EQ(1000, facade.RoundBrepEdges(context, box.get(), 0, 0, sets, 0, 5, 0, 0, 0, nullptr));
}

TEST_F(Rounding, SetsTheRunCannotTakeAreRefused)
{
    struct Row {
        long solver, section;
        std::vector<double> radii;
        long objectType;
    } const rows[] = {
        {0, 9, {0.1}, 1}, // no such section
        {0, 0, {}, 1},    // no radius
        {0, 0, {0.1}, 2}, // a target that is not an edge
    };
    for (Row const& row : rows) {
        CFilletSet* set = Set(row.solver, row.section, row.radii);
        set->Targets[0].ObjectType = (int32_t)row.objectType;
        // Every row appends another set, so the run starts at the last index with a count of one
        // and sees only the new set.
        EXPECT_EQ(1001, facade.RoundBrepEdges(context, box.get(), 0, 0, sets, sets.GetSize() - 1, 1, 0, 0, 0,
                                              nullptr))
            << row.section << " " << row.objectType;
    }
}

// The caller's own set is rewritten: the single parameter 40 gives way to 0 and 1, and the radius
// 0.3 is doubled to fit them. The return value is not checked, because the change must hold
// whether or not the rounding succeeds.
TEST_F(Rounding, ASingleLawParameterBecomesAConstantLawForGood)
{
    CFilletSet* set = Set(2, 0, {0.3}, {40.0});
    facade.RoundBrepEdges(context, box.get(), 0, 0, sets, 0, 1, 0, 0, 0, nullptr);
    ASSERT_EQ(2u, set->Parameters.GetSize());
    EXPECT_EQ(0.0, set->Parameters[0]);
    EXPECT_EQ(1.0, set->Parameters[1]);
    ASSERT_EQ(2u, set->Radii.GetSize());
    EXPECT_EQ(0.3, set->Radii[1]);
    EXPECT_EQ(0, set->LawBlendingType);
    EXPECT_TRUE(hooks.said.empty());
}

TEST_F(Rounding, ALawThatCannotBeBuiltIsToldOnceAndPassedOver)
{
    // Three parameters with two radii: no law.
    Set(2, 0, {0.3, 0.4}, {0.0, 0.5, 1.0});
    facade.RoundBrepEdges(context, box.get(), 0, 0, sets, 0, 1, 0, 0, 0, nullptr);
    // Exactly one message, so the failure must not be repeated to the user.
    ASSERT_EQ(1u, hooks.said.size());
    EXPECT_EQ("Fillet Error: Unable to Create Law Curve - Check for Duplicates", hooks.said[0]);
}

TEST_F(Rounding, ChainsNeedAnActiveSetOfOneRadiusKind)
{
    CFilletSet* set = Set(2, 0, {0.3});
    EXPECT_EQ(1001, facade.MultiTangentEdgesFilleting(context, box.get(), set, 0, 0, nullptr));
    // The solver type is put right before the set is made inactive, so the second refusal can only
    // come from the Active flag.
    set->SolverType = 0;
    set->Active = 0;
    EXPECT_EQ(1001, facade.MultiTangentEdgesFilleting(context, box.get(), set, 0, 0, nullptr));
}

TEST_F(Rounding, TheSafeEntryLeavesTheCallersBrepWhenRoundingFails)
{
    // A section no generator makes fails every attempt before any edge is
    // recorded as failing, so the fallback fails too: the caller keeps its
    // own B-rep and pointer.
    Set(0, 9, {0.2});
    GkBrep* const before = box.get();
    // A separate pointer is passed because the call may replace it, while box keeps ownership of
    // the cube.
    GkBrep* brep = before;
    EXPECT_EQ(1001, facade.PostProcess(context, brep, sets, 0, 0, 0, nullptr));
    EXPECT_EQ(before, brep);
    // The cube must still have its 6 faces, 12 edges and 8 vertices.
    EXPECT_EQ(1000, box->ValidateCounts(6, 12, 8, 0, 0, 12, 2, 2));
}

TEST_F(Rounding, SelectionWithoutFlagsChangesNothing)
{
    GkBrep* brep = box.get();
    EXPECT_EQ(1000, facade.FilletSelection(context, brep, 0.2, 0, 0, 1.5, 0, 0, nullptr));
    EXPECT_EQ(box.get(), brep);
}

TEST(RoundingReplay, AnUnreadableBrepFileIsReported)
{
    GkContext context{1000, 200, 200, 200};
    GkBrep* result = nullptr;
    // Only failure is required, not a particular code, and the result must stay null.
    EXPECT_NE(1000, my_process_fillet_file(context, "/nonexistent/brep.gkb", "/nonexistent/sets.txt", result));
    EXPECT_EQ(nullptr, result);
}

} // namespace
