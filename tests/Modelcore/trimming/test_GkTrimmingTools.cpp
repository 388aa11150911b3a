// Trim-loop tools: loop orientation and order in the parameter plane, tiny
// UV gaps, UV trim curve presence and the array utilities.

#include "support/GkTestSupport.h"
#include "support/GkTopoBuilder.h"

#include "GkBSplineCurve.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkEdgeuse.h"
#include "GkFace.h"
#include "GkLoop.h"
#include "GkLoopuse.h"
#include "GkTrimmingTools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace gktest;

namespace {

// Takes the loop by value and walks it the other way round: the uses come in reverse order and the
// direction of each is flipped. Uses a, b, c, d that all run along their edges become d, c, b, a,
// all running against them.
std::vector<TopoUseSpec> Reversed(std::vector<TopoUseSpec> loop)
{
    std::reverse(loop.begin(), loop.end());
    // Reversing the order alone would leave neighbours that no longer meet: the former last use
    // now comes first and has to start where it used to end.
    for (TopoUseSpec& use : loop)
        use.along = !use.along;
    return loop;
}

// The plate [0,5] x [0,3] in z = 0 with the holes [1,2] x [1,2] and
// [3,4] x [1,2]; the loops are arranged by the caller from the outer loop
// (counter-clockwise) and the two holes (clockwise).
GkBrep* Plate(GkContext const& ctx, std::vector<int> const& order, std::vector<int> const& reversed = {})
{
    TopoImageSpec spec;
    // Points 0 to 3 are the outer corners, 4 to 7 the first hole and 8 to 11 the second, each
    // group listed counter-clockwise. The ring 4, 7, 6, 5 below therefore walks (1,1), (1,2),
    // (2,2), (2,1), which is clockwise.
    spec.points = {GkVector3d(0, 0, 0), GkVector3d(5, 0, 0), GkVector3d(5, 3, 0), GkVector3d(0, 3, 0),
                   GkVector3d(1, 1, 0), GkVector3d(2, 1, 0), GkVector3d(2, 2, 0), GkVector3d(1, 2, 0),
                   GkVector3d(3, 1, 0), GkVector3d(4, 1, 0), GkVector3d(4, 2, 0), GkVector3d(3, 2, 0)};
    AddRingEdges(ctx, spec, {0, 1, 2, 3});
    AddRingEdges(ctx, spec, {4, 7, 6, 5});
    AddRingEdges(ctx, spec, {8, 11, 10, 9});
    TopoFaceSpec face = PlanarFace(ctx, spec, {0, 1, 2, 3}, {{4, 7, 6, 5}, {8, 11, 10, 9}});
    std::vector<std::vector<TopoUseSpec>> loops;
    // Both lists hold indices into face.loops, with 0 for the outer loop, and not positions in the
    // new arrangement. Order {1, 0, 2} puts the first hole ahead of the outer loop; a 2 in
    // reversed also turns the second hole.
    for (int k : order) {
        bool const flip = std::find(reversed.begin(), reversed.end(), k) != reversed.end();
        loops.push_back(flip ? Reversed(face.loops[(std::size_t)k]) : face.loops[(std::size_t)k]);
    }
    // The new arrangement is collected apart from face.loops, since writing in place would
    // overwrite loops that are still to be read by index.
    face.loops = loops;
    spec.faces.push_back(face);
    return BuildBrep(ctx, spec);
}

// Gives nullptr for no face as well as for several, so a builder that splits the face shows up at
// the caller.
GkFace* OnlyFace(GkBrep* brep)
{
    GkTA<GkFace*> faces(*brep->GetContext());
    brep->GetFaces(faces);
    return faces.GetSize() == 1 ? faces[0] : nullptr;
}

// Lists 1 for a counter-clockwise and 2 for a clockwise loop, in the order of GetLoops. Comparing
// the whole list thus tests the loops' order and senses at once.
std::vector<int> Orientations(GkFace* face)
{
    GkTA<GkLoop*> loops(*face->GetContext());
    face->GetLoops(loops);
    std::vector<int> out;
    for (unsigned long i = 0; i < loops.GetSize(); ++i) {
        // Zero is neither of the two orientations, so a call that leaves it untouched also spoils
        // the caller's comparison.
        GkOrTy o = 0;
        EXPECT_EQ(1000, face->ComputeLoopOrientation(loops[i], o, nullptr, 0));
        out.push_back(o);
    }
    return out;
}

class TrimTools : public ::testing::Test {
protected:
    GkContext ctx{1000, 200, 200, 200};
};

TEST_F(TrimTools, RotateAndReverseArrays)
{
    // These are made-up addresses that serve as five distinct values. The utilities move pointers
    // about, and nothing in this test may dereference them.
    GkEdgeuse* const e[5] = {(GkEdgeuse*)0x10, (GkEdgeuse*)0x20, (GkEdgeuse*)0x30, (GkEdgeuse*)0x40,
                             (GkEdgeuse*)0x50};
    struct Case {
        unsigned long k;
        std::vector<int> expected;
    };
    // The entry at index k comes first and the ones before it wrap to the end, so place i receives
    // e[(i + k) % 5]. With k = 2 that reads 2, 3, 4, 0, 1; k = 0 changes nothing.
    Case const cases[] = {{2, {2, 3, 4, 0, 1}}, {0, {0, 1, 2, 3, 4}}, {4, {4, 0, 1, 2, 3}}};
    for (Case const& c : cases) {
        GkTA<GkEdgeuse*> a(ctx);
        for (GkEdgeuse* x : e)
            a.Add(x);
        GkTrimmingTools::RotateArray(a, c.k);
        for (unsigned long i = 0; i < 5; ++i)
            EXPECT_EQ(e[c.expected[i]], a[i]) << c.k << " " << i;
    }
    GkTA<GkEdgeuse*> a(ctx);
    for (GkEdgeuse* x : e)
        a.Add(x);
    {
        // Index 5 is one past the last of the five entries; the array has to come out unrotated,
        // with e[0] still in front.
        ReportCapture capture;
        GkTrimmingTools::RotateArray(a, 5);
    }
    EXPECT_EQ(e[0], a[0]);
    // The range is half-open: 1 to 4 reverses entries 1, 2 and 3 and leaves entry 4 alone, giving
    // 0, 3, 2, 1, 4. Equal bounds, as in the second call, reverse nothing.
    GkTrimmingTools::ReverseArray(a, 1, 4);
    EXPECT_EQ(e[3], a[1]);
    EXPECT_EQ(e[2], a[2]);
    EXPECT_EQ(e[1], a[3]);
    EXPECT_EQ(e[4], a[4]);
    GkTrimmingTools::ReverseArray(a, 3, 3);
    EXPECT_EQ(e[1], a[3]);
    EXPECT_EQ(1.0, GkTrimmingTools::Min(2.0, 1.0));
}

// Loop descriptions: a clockwise outer square and a counter-clockwise hole
// are both turned; missing orientations count as 1.
TEST_F(TrimTools, OrientUVLoopsTurnsLoopsInTheWrongSense)
{
    // The points are reversed before the lines are made, so the lines of a clockwise square still
    // join end to end in their own directions, and no orientation flags are needed to describe it.
    auto square = [&](double a, double b, bool ccw, GkTA<GkBSplineCurve*>& curves) {
        std::vector<GkVector3d> p = {GkVector3d(a, a, 0), GkVector3d(b, a, 0), GkVector3d(b, b, 0),
                                     GkVector3d(a, b, 0)};
        if (!ccw)
            std::reverse(p.begin(), p.end());
        for (int i = 0; i < 4; ++i)
            curves.Add(Line(ctx, p[i], p[(i + 1) % 4]));
    };
    GkTA<GkBSplineCurve*> curves(ctx);
    square(0, 3, false, curves);
    square(1, 2, true, curves);
    GkTA<GkOrTy> orientations(ctx);
    GkOrTy result = 0;
    // The two numbers bound a half-open range of curves: 0 to 4 is the outer square, 4 to 8 the
    // hole. The orientations array is still empty at this point.
    EXPECT_EQ(1000, GkTrimmingTools::ComputeLoopOrientation(curves, orientations, 0, 4, result));
    EXPECT_EQ(2, result);
    EXPECT_EQ(1000, GkTrimmingTools::ComputeLoopOrientation(curves, orientations, 4, 8, result));
    EXPECT_EQ(1, result);
    for (int i = 0; i < 8; ++i)
        orientations.Add(1);
    // Keeps the original pointers for two uses: to check how the curves were permuted, and to
    // delete all eight at the end whatever their final order.
    std::vector<GkBSplineCurve*> before;
    for (unsigned long i = 0; i < 8; ++i)
        before.push_back(curves[i]);
    GkTA<unsigned long> counts(ctx);
    counts.Add(4);
    counts.Add(4);
    ASSERT_EQ(1000, GkTrimmingTools::OrientUVLoops(counts, curves, orientations));
    for (unsigned long i = 0; i < 8; ++i) {
        // Each loop is reversed within its own range: places 0 to 3 take from 3 - i, places 4 to 7
        // from 11 - i, so place 4 gets old curve 7. The orientation changes from 1 to 2 along with
        // it, which keeps the turned loop joined end to end.
        unsigned long const from = i < 4 ? 3 - i : 11 - i;
        EXPECT_EQ(before[from], curves[i]) << i;
        EXPECT_EQ(2, orientations[i]) << i;
    }
    EXPECT_EQ(1000, GkTrimmingTools::ComputeLoopOrientation(curves, orientations, 0, 4, result));
    EXPECT_EQ(1, result);
    EXPECT_EQ(1000, GkTrimmingTools::ComputeLoopOrientation(curves, orientations, 4, 8, result));
    EXPECT_EQ(2, result);
    for (GkBSplineCurve* c : before)
        delete c;
}

// Loops given out of order or in the wrong sense are repaired; the result
// passes the face check.
TEST_F(TrimTools, MisorderedAndReversedLoopsAreRepaired)
{
    struct Case {
        std::vector<int> order;
        std::vector<int> reversed;
        long status;
        int changed;
        std::vector<int> before;
    };
    // In the first case moving the outer loop to the front is enough. The second is already in
    // order and reports no change. In the third the turned hole makes two loops read 1, and the
    // fix refuses with 1001 and moves nothing.
    Case const cases[] = {
        {{1, 0, 2}, {}, 1000, 1, {2, 1, 2}},
        {{0, 1, 2}, {}, 1000, 0, {1, 2, 2}},
        {{1, 0, 2}, {2}, 1001, 0, {2, 1, 1}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.order[0] * 100 + (int)c.reversed.size());
        GkBrep* brep = Plate(ctx, c.order, c.reversed);
        ASSERT_NE(nullptr, brep);
        GkFace* face = OnlyFace(brep);
        ASSERT_NE(nullptr, face);
        EXPECT_EQ(c.before, Orientations(face));
        // Starts at a value that no case expects, so a call that does not write its result is
        // noticed.
        int changed = -1;
        ReportCapture capture;
        EXPECT_EQ(c.status, GkTrimmingTools::FixTrimLoopOrder(face, changed));
        EXPECT_EQ(c.changed, changed);
        if (c.status == 1000) {
            EXPECT_EQ((std::vector<int>{1, 2, 2}), Orientations(face));
            EXPECT_EQ(1000, GkTrimmingTools::CheckFace(face, 1e-6));
            GkTA<GkLoop*> loops(ctx);
            face->GetLoops(loops);
            // After the move the outer loop's first loopuse must still be the one with orientation
            // 1; a loop put in front with its two uses exchanged would fail here.
            GkLoopuse* uses[2] = {nullptr, nullptr};
            loops[0]->GetLoopuses(uses[0], uses[1]);
            EXPECT_EQ(1, uses[0]->GetOrientation());
            EXPECT_EQ(1000, brep->ValidatePointers());
        } else {
            EXPECT_EQ(c.before, Orientations(face));
            EXPECT_EQ(1001, GkTrimmingTools::CheckFace(face, 1e-6));
        }
        delete brep;
    }
}

// A face whose only loop runs clockwise is turned over: the order fix flips
// it and reports no move; the orientation fix counts one loop.
TEST_F(TrimTools, SingleClockwiseLoopFlipsTheFace)
{
    // Both rounds build the face anew, because each fix alters it in place.
    for (int viaOrder = 0; viaOrder < 2; ++viaOrder) {
        TopoImageSpec spec = LaminaSquareSpec(ctx);
        spec.faces[0].loops[0] = Reversed(spec.faces[0].loops[0]);
        GkBrep* brep = BuildBrep(ctx, spec);
        ASSERT_NE(nullptr, brep);
        GkFace* face = OnlyFace(brep);
        EXPECT_EQ(std::vector<int>{2}, Orientations(face));
        if (viaOrder) {
            int changed = -1;
            EXPECT_EQ(1000, GkTrimmingTools::FixTrimLoopOrder(face, changed));
            EXPECT_EQ(0, changed);
        } else {
            unsigned long count = 9;
            EXPECT_EQ(1000, GkTrimmingTools::FixTrimLoopOrientation(face, count));
            EXPECT_EQ(1u, count);
        }
        EXPECT_EQ(std::vector<int>{1}, Orientations(face));
        EXPECT_EQ(1000, GkTrimmingTools::CheckFace(face, 1e-6));
        delete brep;
    }
}

// Moves the UV end of the first edgeuse of a unit square by a gap along u,
// then closes gaps below twice the tolerance at their midpoint.
TEST_F(TrimTools, TinyUVGapsCloseAtTheirMidpoint)
{
    double const tol = 1e-6;
    struct Case {
        double gap;
        int changed;
    };
    // The limit itself is excluded: a gap of exactly 2e-6 stays, while 1.5e-6 is closed by moving
    // both ends 0.75e-6 to the middle. A zero gap must not count as a change.
    Case const cases[] = {{2 * tol, 0}, {0.0, 0}, {1.5 * tol, 1}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.gap);
        TopoImageSpec spec = LaminaSquareSpec(ctx);
        GkBrep* brep = BuildBrep(ctx, spec);
        ASSERT_NE(nullptr, brep);
        GkFace* face = OnlyFace(brep);
        GkTA<GkLoop*> loops(ctx);
        face->GetLoops(loops);
        GkTA<GkEdgeuse*> uses(ctx);
        loops[0]->GetLoopuse()->GetEdgeuses(uses);
        ASSERT_EQ(4u, uses.GetSize());
        GkVector2d s0, e0, s1, e1;
        ASSERT_EQ(1000, GkTrimmingTools::GetEdgeUVExtremes(uses[0], s0, e0));
        ASSERT_EQ(1000, GkTrimmingTools::GetEdgeUVExtremes(uses[1], s1, e1));
        // The two uses have to meet exactly beforehand, otherwise the gap made below would differ
        // from c.gap.
        ASSERT_EQ(0.0, (e0 - s1).Length());
        GkVector2d const moved = e0 + GkVector2d(0, -c.gap);
        GkVector2d const mid = (moved + s1) * 0.5;
        // A use with orientation 2 runs against its trim curve, so the use's end is the curve's
        // start. The flag selects which end of the curve is edited.
        ASSERT_EQ(1000, uses[0]->GetUVTrimCurve()->EditEndPoint(GkVector3d(moved.x, moved.y, 0),
                                                                 uses[0]->GetOrientation() == 2, nullptr));
        EXPECT_EQ(1000, GkTrimmingTools::CheckLoop(face->GetSurface(), loops[0], 1e-3));
        int changed = -1;
        ASSERT_EQ(1000, GkTrimmingTools::FixTrimLoopTinyParameterSpaceGaps(face, tol, changed));
        EXPECT_EQ(c.changed, changed);
        ASSERT_EQ(1000, GkTrimmingTools::GetEdgeUVExtremes(uses[0], s0, e0));
        ASSERT_EQ(1000, GkTrimmingTools::GetEdgeUVExtremes(uses[1], s1, e1));
        if (c.changed) {
            // Both neighbouring curves are edited, not just the one that was moved: the end of the
            // first and the start of the second each land on the midpoint.
            EXPECT_NEAR(0.0, (e0 - mid).Length(), 1e-15);
            EXPECT_NEAR(0.0, (s1 - mid).Length(), 1e-15);
        } else {
            EXPECT_NEAR(c.gap, (e0 - s1).Length(), 1e-15);
        }
        delete brep;
    }
}

// A UV gap whose ends lie apart in model space fails the loop check.
TEST_F(TrimTools, CheckLoopMeasuresGapsInModelSpace)
{
    GkBrep* brep = BuildBrep(ctx, LaminaSquareSpec(ctx));
    ASSERT_NE(nullptr, brep);
    GkFace* face = OnlyFace(brep);
    EXPECT_EQ(1, GkTrimmingTools::AreUVCurvesPresent(brep));
    EXPECT_EQ(1000, GkTrimmingTools::CheckFace(face, 1e-6));
    GkTA<GkLoop*> loops(ctx);
    face->GetLoops(loops);
    EXPECT_EQ(1000, GkTrimmingTools::CheckLoopForMiniHourglass(loops[0]));
    GkTA<GkEdgeuse*> uses(ctx);
    loops[0]->GetLoopuse()->GetEdgeuses(uses);
    GkVector2d s, e;
    ASSERT_EQ(1000, GkTrimmingTools::GetEdgeUVExtremes(uses[0], s, e));
    // Pulls the corner 2 percent of the way to the centre of the unit square. That way is about
    // 0.707 long, so the gap is about 0.014: too wide for the tolerance 1e-3 below, but within
    // 0.02.
    GkVector2d const inward = e + (GkVector2d(0.5, 0.5) - e) * 0.02;
    ASSERT_EQ(1000, uses[0]->GetUVTrimCurve()->EditEndPoint(GkVector3d(inward.x, inward.y, 0),
                                                             uses[0]->GetOrientation() == 2, nullptr));
    {
        ReportCapture capture;
        EXPECT_EQ(1001, GkTrimmingTools::CheckLoop(face->GetSurface(), loops[0], 1e-3));
    }
    EXPECT_EQ(1000, GkTrimmingTools::CheckLoop(face->GetSurface(), loops[0], 0.02));

    GkTrimmingTools::ClearUVTrimCurves(face);
    EXPECT_EQ(0, GkTrimmingTools::AreUVCurvesPresent(face));
    EXPECT_EQ(0, GkTrimmingTools::AreUVCurvesPresent(loops[0]));
    // The trim curves are made afresh, so the end pulled inward above is gone with the old ones
    // and the face passes at 1e-6 again.
    EXPECT_EQ(1000, GkTrimmingTools::RedropUVTrimCurves(face));
    EXPECT_EQ(1, GkTrimmingTools::AreUVCurvesPresent(face));
    EXPECT_EQ(1000, GkTrimmingTools::CheckFace(face, 1e-6));
    delete brep;
}

} // namespace
