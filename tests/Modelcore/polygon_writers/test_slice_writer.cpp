// The slice file writer: the heights it cuts at, the loops it chains, sorts,
// orients and writes, and its file around them.

#include "GkBrep.h"
#include "GkContext.h"
#include "GkSLC.h"
#include "support/GkSolidFixtures.h"
#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Holds the polylines of one test in flat arrays: x and y carry the points of every polyline in
// turn, while starts and ends mark each one's range. Tests fill them through Polyline and then
// read the result through Loops.
class SliceWriter : public ::testing::Test {
protected:
    // The context comes first because members are built in order of declaration and the arrays
    // below are constructed with it.
    GkContext ctx{1000, 200, 200, 200};
    GkSLC slc;
    GkTA<double> x{ctx}, y{ctx};
    GkTA<int> starts{ctx}, ends{ctx};

    void SetUp() override
    {
        // A new writer has zero tolerances, so the tests that call the inner steps directly need
        // them set here.
        slc.m_dPointTol = 1e-6;
        slc.m_dLevelTol = 1e-6;
        slc.m_dColinearTol = 1e-6;
        slc.m_dSnapDistance = 0.01;
    }

    // A polyline through the points.
    void Polyline(std::vector<std::pair<double, double>> const& points)
    {
        // Both marks are inclusive point indices. Two polylines of two points each give the ranges
        // 0 to 1 and 2 to 3.
        starts.Add((int)x.GetSize());
        for (auto const& p : points) {
            x.Add(p.first);
            y.Add(p.second);
        }
        ends.Add((int)x.GetSize() - 1);
    }

    // The text SortLoops writes for the polylines given so far.
    std::string Loops()
    {
        // The number format belongs to the stream and is set by the caller. The classic locale
        // keeps the decimal point whatever the global locale is, and fixed with six digits gives
        // the 0.000000 of the expected texts.
        std::ostringstream out;
        out.imbue(std::locale::classic());
        out.setf(std::ios::fixed, std::ios::floatfield);
        out.precision(6);
        // SortLoops may change starts, marking a dropped polyline with -1, so call Loops once per
        // set of polylines.
        EXPECT_EQ(1000, slc.SortLoops(&out, 0.0, (int)starts.GetSize(), x, y, starts, ends));
        return out.str();
    }
};

TEST_F(SliceWriter, NewWriterHasItsTolerancesZero)
{
    GkSLC fresh;
    EXPECT_EQ(0.0, fresh.m_dPointTol);
    EXPECT_EQ(0.0, fresh.m_dSectionTol);
    EXPECT_EQ(0.0, fresh.m_dChordHeightTol);
    EXPECT_EQ(0.0, fresh.m_dAngleTolDeg);
    EXPECT_EQ(0.0, fresh.m_dLevelTol);
    EXPECT_EQ(0.0, fresh.m_dColinearTol);
    EXPECT_EQ(0.0, fresh.m_dSnapDistance);
    EXPECT_EQ(0.0, fresh.m_dCut);
}

TEST_F(SliceWriter, HeightsStepByTheCutUpToTheTop)
{
    // The levels run from 0 to 1. A cut as large as that whole height is treated like no cut, and
    // both give thirds.
    struct Case {
        double cut;
        std::vector<double> heights;
    } cases[] = {
        {0.25, {0.25, 0.5, 0.75, 1.0}},
        {1.0, {1.0 / 3.0, 2.0 / 3.0, 1.0}},
        // No cut: a third of the way at a time.
        {0.0, {1.0 / 3.0, 2.0 / 3.0, 1.0}},
    };
    for (const Case& c : cases) {
        GkTA<double> levels(ctx);
        levels.Add(0.0);
        levels.Add(1.0);
        slc.PutCut(c.cut);
        // z is both input and output: each call steps on from the last height. The bottom, where
        // it starts, is not itself returned.
        double z = 0.0;
        std::vector<double> heights;
        // The limit of ten ends the loop should NextZ keep answering true, and the size check
        // below then fails.
        while (slc.NextZ(&z, levels) && heights.size() < 10)
            heights.push_back(z);
        // This must stop the test on a mismatch, since the loop below indexes the expected heights
        // by the actual count.
        ASSERT_EQ(c.heights.size(), heights.size()) << c.cut;
        for (size_t i = 0; i < heights.size(); ++i)
            EXPECT_NEAR(c.heights[i], heights[i], 1e-12) << c.cut;
    }
}

TEST_F(SliceWriter, LevelsAreTheBoxBottomAndTop)
{
    GkBrep* cube = gktest::box(ctx, GkVector3d(0.5, 0.5, 0.5), 1.0);
    GkTA<double> levels(ctx);
    ASSERT_EQ(1000, slc.SortZ(cube, levels));
    ASSERT_EQ(2u, levels.GetSize());
    EXPECT_NEAR(0.0, levels[0], 1e-9);
    EXPECT_NEAR(1.0, levels[1], 1e-9);
    // Merged again, nothing new comes in.
    ASSERT_EQ(1000, slc.SortZ(cube, levels));
    EXPECT_EQ(2u, levels.GetSize());
    delete cube;
}

TEST_F(SliceWriter, SquareFromFourLinesIsOneCounterClockwiseLoop)
{
    // Given clockwise, one side reversed.
    Polyline({{0, 0}, {0, 1}});
    Polyline({{0, 1}, {1, 1}});
    Polyline({{1, 0}, {1, 1}});
    Polyline({{1, 0}, {0, 0}});
    // The four segments are joined at shared ends, turned where needed and run counter-clockwise,
    // shown as cw=-1. The first point is repeated to close the loop, so four corners give 5
    // points.
    EXPECT_EQ("#Number of boundaries = 1\n#Loop of 5 points  (cw=-1)\n0.000000 0.000000\n1.000000 0.000000\n"
              "1.000000 1.000000\n0.000000 1.000000\n0.000000 0.000000\nC\n",
              Loops());
}

TEST_F(SliceWriter, SquareWithASquareHole)
{
    Polyline({{2, 2}, {2, 3}, {3, 3}, {3, 2}, {2, 2}}); // the hole, clockwise... as it must end
    Polyline({{0, 0}, {5, 0}, {5, 5}, {0, 5}, {0, 0}}); // the outer loop, counter-clockwise
    // The outer loop is written first although the hole was given first. The hole runs the other
    // way, cw=1, and only the first loop has the leading # and the closing C.
    EXPECT_EQ("#Number of boundaries = 2\n#Loop of 5 points  (cw=-1)\n0.000000 0.000000\n5.000000 0.000000\n"
              "5.000000 5.000000\n0.000000 5.000000\n0.000000 0.000000\nC\n"
              "Loop of 5 points  (cw=1)\n2.000000 2.000000\n2.000000 3.000000\n3.000000 3.000000\n"
              "3.000000 2.000000\n2.000000 2.000000\n",
              Loops());
}

TEST_F(SliceWriter, EqualPolylinesCountOnce)
{
    Polyline({{0, 0}, {1, 0}, {1, 1}, {0, 0}});
    // The same triangle in the opposite direction: equality of polylines does not depend on the
    // direction they run in.
    Polyline({{0, 0}, {1, 1}, {1, 0}, {0, 0}});
    std::string text = Loops();
    EXPECT_EQ(0u, text.find("#Number of boundaries = 1\n#Loop of 4 points  (cw=-1)\n"));
    // The duplicate is marked in place by a start of -1, so the other indices keep their meaning.
    EXPECT_EQ(-1, starts[1]);
}

TEST_F(SliceWriter, CollinearMiddlePointGoes)
{
    GkVector3d points[4] = {GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(2, 0, 0), GkVector3d(2, 1, 0)};
    // The array is not compacted. A removed point gets a huge x as its mark, so callers have to
    // skip such entries.
    slc.RemoveColinear(4, points);
    EXPECT_EQ(0.0, points[0].x);
    EXPECT_GT(points[1].x, 1e22);
    EXPECT_EQ(2.0, points[2].x);
    EXPECT_EQ(2.0, points[3].x);
}

TEST_F(SliceWriter, BoxesAndTurns)
{
    // Each box is given as low and high in one axis, then in the other. Touching along an edge
    // gives 4, the first inside the second 1, the second inside the first 2, and a partial overlap
    // 3.
    EXPECT_EQ(4, slc.BoxOverlap(0, 1, 0, 1, 1, 2, 0, 1));
    EXPECT_EQ(1, slc.BoxOverlap(1, 2, 1, 2, 0, 3, 0, 3));
    EXPECT_EQ(2, slc.BoxOverlap(0, 3, 0, 3, 1, 2, 1, 2));
    EXPECT_EQ(3, slc.BoxOverlap(0, 2, 0, 2, 1, 3, 1, 3));
    Polyline({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}});
    // The loop functions reach the points through this index list, so RevLoop can reverse a loop
    // without moving x or y.
    GkTA<int> order(ctx);
    for (int i = 0; i < 5; ++i)
        order.Add(i);
    EXPECT_EQ(-1, slc.Clockwise(5, x, y, order, 0, 4));
    EXPECT_EQ(1, slc.BoundaryInOut(0.5, 0.5, x, y, order, 0, 4));
    EXPECT_EQ(0, slc.BoundaryInOut(2.0, 0.5, x, y, order, 0, 4));
    slc.RevLoop(order, 0, 4);
    EXPECT_EQ(1, slc.Clockwise(5, x, y, order, 0, 4));
}

// A unit cube sliced every quarter: the file head, the first level at the
// bottom and the closing line.
TEST_F(SliceWriter, FileHeadAndFailures)
{
    ReportCapture capture;
    GkBrep* cube = gktest::box(ctx, GkVector3d(0.5, 0.5, 0.5), 1.0);
    std::string path = ::testing::TempDir() + "gk_slice_head.slc";
    // WriteFile answers 0 for success and 1 for failure, unlike the 1000 statuses of SortZ and
    // SortLoops.
    long const status = slc.WriteFile(cube, path.c_str(), 0.01, 10.0, 0.25);
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(0, status) << capture.Text();
    EXPECT_EQ(0u, text.find("Slice V0\nFILE(" + path + ")\nSLICES()\nZ 0.000000 0.250000\n")) << text;
    // The last END line has four characters, so it must start four before the end of the text,
    // with nothing after it.
    EXPECT_EQ(text.size() - 4, text.rfind("END\n")) << text;
    std::remove(path.c_str());
    EXPECT_EQ(1, slc.WriteFile(cube, "/nonexistent/dir/x.slc"));
    delete cube;
}

} // namespace
