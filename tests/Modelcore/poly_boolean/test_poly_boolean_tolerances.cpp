// Polygon booleans of operands of different tolerances: the result holds
// faces and edges of both, and must still pass the model's own checks.

#include "Modelcore/poly_boolean/PolyBooleanFixture.h"

#include "GkPolyMerge.h"

#include <algorithm>

namespace {

// A box of triangles, counter-clockwise seen from outside, at the tolerance.
GkPolyBrep* ToleranceBox(const GkContext& ctx, GkVector3d corner, double side, double tolerance)
{
    return BuildClosedMesh(ctx, TriangleBox(corner, side), tolerance);
}

struct ToleranceCase {
    GkPolyBooleanOperationType op;
    double brepTolerance, otherTolerance;
    double volume;
    double resultTolerance;
};

class PolyBooleanTolerances : public PolyBoolean, public ::testing::WithParamInterface<ToleranceCase> {};

// Unit cubes offset by half a side. An operand a thousand times coarser
// than the brep hands its tolerance on with its faces; one within a hundred
// times leaves the brep's as it was, and so does a coarser brep.
TEST_P(PolyBooleanTolerances, TheResultIsValidAtTheVolumeByHand)
{
    const ToleranceCase c = GetParam();
    GkPolyBrep* a = ToleranceBox(ctx, {0, 0, 0}, 1.0, c.brepTolerance);
    GkPolyBrep* b = ToleranceBox(ctx, {0.5, 0.5, 0.5}, 1.0, c.otherTolerance);
    brep = a; // the fixture deletes the result
    GkPolyBrep* result = nullptr;
    ASSERT_EQ(1000, Run(a, b, c.op, result));
    ASSERT_EQ(a, result);
    EXPECT_NEAR(c.volume, Volume(result), 1e-9);
    ExpectClosedManifold(result);
    GkTA<GkPolyFace*> bad(ctx);
    EXPECT_EQ(1, result->IsManifoldSolid(bad));
    EXPECT_EQ(c.resultTolerance, result->GetTolerance());
}

INSTANTIATE_TEST_SUITE_P(Ops, PolyBooleanTolerances,
                         ::testing::Values(ToleranceCase{0, 1e-7, 1e-3, 1.875, 1e-3},
                                           ToleranceCase{1, 1e-7, 1e-3, 0.125, 1e-3},
                                           ToleranceCase{2, 1e-7, 1e-3, 0.875, 1e-3},
                                           ToleranceCase{0, 1e-6, 1e-4, 1.875, 1e-4},
                                           ToleranceCase{0, 1e-5, 1e-4, 1.875, 1e-5},
                                           ToleranceCase{2, 1e-3, 1e-7, 0.875, 1e-3}));

// Where none of the other's faces stay, the result is the brep's faces alone
// and keeps the brep's tolerance: a coarser operand far away changes nothing.
TEST_F(PolyBoolean, ACoarserOperandThatLeavesNoFaceKeepsTheTolerance)
{
    const struct {
        GkPolyBooleanOperationType op;
        double volume;
    } cases[] = {{1, 0.0}, {2, 1.0}};
    for (const auto& c : cases) {
        GkPolyBrep* a = ToleranceBox(ctx, {0, 0, 0}, 1.0, 1e-7);
        GkPolyBrep* b = ToleranceBox(ctx, {5, 5, 5}, 1.0, 1e-3);
        GkPolyBrep* result = nullptr;
        long const status = Run(a, b, c.op, result);
        if (status != 1000) {
            delete b;
            result = a;
        }
        EXPECT_EQ(1000, status) << "op " << c.op;
        EXPECT_EQ(a, result) << "op " << c.op;
        EXPECT_NEAR(c.volume, Volume(a), 1e-9) << "op " << c.op;
        EXPECT_EQ(1000, a->ValidatePointers()) << "op " << c.op;
        EXPECT_EQ(1e-7, a->GetTolerance()) << "op " << c.op;
        delete a;
    }
}

// Two boxes touching along one edge meet in a curve that is that edge,
// open at both ends. With a tolerance coarse against the boxes the two ends
// lay within the join distance of each other, and joining them collapsed the
// edge: a corner of the brep was cut off and the boolean answered 1000. The
// curve's own ends are not joined; the boolean refuses the open curve as it
// does at a fine tolerance.
TEST_F(PolyBoolean, AnOpenCurveIsNotJoinedAcrossItself)
{
    for (double tolerance : {1e-5, 0.1})
        for (GkPolyBooleanOperationType op : {0u, 1u, 2u}) {
            GkPolyBrep* a = ToleranceBox(ctx, {0, 0, 0}, 10.0, tolerance);
            GkPolyBrep* b = ToleranceBox(ctx, {10, 10, 0}, 10.0, tolerance);
            GkPolyBrep* result = nullptr;
            EXPECT_EQ(1001, Run(a, b, op, result)) << tolerance << " op " << op;
            EXPECT_EQ(nullptr, result);
            GkTA<GkPolyVertex*> corners(ctx);
            a->GetPolyVertices(corners);
            int top = 0;
            for (unsigned long k = 0; k < corners.GetSize(); ++k)
                top += corners[k]->GetPoint() == GkVector3d(10, 10, 10);
            EXPECT_EQ(1, top) << tolerance << " op " << op;
            delete a;
            delete b;
        }
}

// Extraction hands the other's groups out in models of their own: each holds
// the other's faces and must take the other's tolerance with them.
TEST_F(PolyBoolean, ExtractedGroupsOfACoarserOperandAreValid)
{
    GkPolyBrep* a = ToleranceBox(ctx, {0, 0, 0}, 1.0, 1e-7);
    GkPolyBrep* b = ToleranceBox(ctx, {0.5, 0.5, 0.5}, 1.0, 1e-3);
    brep = a;
    GkPolyMerge merge(ctx, a, b, 1e-3, 0.3490658503988659);
    GkPolyBrep* result = nullptr;
    ASSERT_EQ(1000, merge.ManifoldBoolean(5, result));
    GkTA<GkPolyBrep*> mine(ctx), theirs(ctx);
    merge.GetExtractedBrepFaces(mine);
    merge.GetExtractedOtherFaces(theirs);
    EXPECT_EQ(2u, mine.GetSize());
    EXPECT_EQ(2u, theirs.GetSize());
    for (unsigned long k = 0; k < mine.GetSize(); ++k) {
        EXPECT_EQ(1000, mine[k]->ValidatePointers()) << "brep group " << k;
        delete mine[k];
    }
    for (unsigned long k = 0; k < theirs.GetSize(); ++k) {
        EXPECT_EQ(1000, theirs[k]->ValidatePointers()) << "other group " << k;
        EXPECT_EQ(1e-3, theirs[k]->GetTolerance()) << "other group " << k;
        delete theirs[k];
    }
}

} // namespace
