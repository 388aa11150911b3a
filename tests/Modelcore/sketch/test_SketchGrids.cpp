// Point grids and the curve networks threaded through them.

#include "support/SketchFixtures.h"

#include "GkAxis2Placement.h"
#include "GkVector2d.h"
#include "support/GkTestSupport.h"

#include <cmath>
#include <set>

namespace {

// Creates point grids of several shapes and threads curves through their rows and columns. A grid
// is a flat list of point pointers, row after row, so an entry is found at row * row length +
// column. Where a row or column shrinks to a pole, a centre or an apex, the same pointer is
// repeated, which keeps the list rectangular without stacking points on one spot. Distinct counts
// pointers and not positions, so two separate points at the same place would show up as two.
unsigned long Distinct(const GkTA<GkSketchPoint*>& grid)
{
    std::set<GkSketchPoint*> points;
    for (unsigned long i = 0; i < grid.GetSize(); ++i)
        points.insert(grid[i]);
    return (unsigned long)points.size();
}

} // namespace

TEST_F(SketchTest, SphericalGridSharesItsPolesAndItsNetworkSkipsThem)
{
    const GkAxis2Placement world;
    GkTA<GkSketchPoint*> grid(0, nullptr, 0);
    ASSERT_EQ(1000, exec->CreateSphericalGrid(world, 4, 3, 0.0, 90.0, 1.0, grid));
    ASSERT_EQ(12ul, grid.GetSize());
    // Three rows of four give 12 entries, but the first and last rows are one pole each: 1 + 4 + 1
    // = 6 points.
    EXPECT_EQ(6ul, Distinct(grid));
    EXPECT_EQ(grid[0], grid[3]);
    EXPECT_EQ(grid[8], grid[11]);
    ExpectNear(GkVector3d(0, -1, 0), grid[0]->GetPoint(), 1e-12);
    ExpectNear(GkVector3d(1, 0, 0), grid[4]->GetPoint(), 1e-12);
    ExpectNear(GkVector3d(0, 0, -1), grid[7]->GetPoint(), 1e-12, "turned 90 degrees about Y");

    GkTA<GkSketchCurve*> rows(0, nullptr, 0), columns(0, nullptr, 0);
    // The network takes the number of rows first, so the 4 and 3 of the grid call are passed here
    // as 3 and 4.
    ASSERT_EQ(1000, exec->CreateCurveNetwork(3, 4, nullptr, nullptr, nullptr, nullptr, GK_SCT_INTERPOLATED, grid,
                                             rows, columns));
    ASSERT_EQ(1ul, rows.GetSize()) << "the pole rows repeat one point";
    EXPECT_EQ(4ul, rows[0]->NumberSketchPoints());
    ASSERT_EQ(4ul, columns.GetSize());
    // Column 2 reads entries 2, 6 and 10. Entries 2 and 10 are the shared poles, the same points
    // as entries 0 and 8.
    EXPECT_EQ(grid[0], columns[2]->GetSketchPoint(0));
    EXPECT_EQ(grid[6], columns[2]->GetSketchPoint(1));
    EXPECT_EQ(grid[8], columns[2]->GetSketchPoint(2));
}

TEST_F(SketchTest, PlaneRadialAndSectorGrids)
{
    GkAxis2Placement placement;
    ASSERT_EQ(1000, placement.SetCanonical(GkVector3d(1, 1, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0)));
    GkTA<GkSketchPoint*> grid(0, nullptr, 0);
    ASSERT_EQ(1000, exec->CreateGrid(nullptr, placement, 2, 3, GkVector2d(2.0, 0.5), grid));
    ASSERT_EQ(6ul, grid.GetSize());
    // Entry 5 is row 1, column 2. From the origin (1, 1) that is 1 + 1 * 2.0 = 3 in x and 1 + 2 *
    // 0.5 = 2 in y.
    ExpectNear(GkVector3d(3, 2, 0), grid[5]->GetPoint(), 1e-12);
    GkSketchCurve* given = Curve(GK_SCT_LINE, {});
    GkTA<GkSketchCurve*> rows(0, nullptr, 0), columns(0, nullptr, 0);
    ASSERT_EQ(1000, exec->CreateCurveNetwork(2, 3, given, nullptr, nullptr, nullptr, GK_SCT_CONTROL_POINTS, grid,
                                             rows, columns));
    ASSERT_EQ(2ul, rows.GetSize());
    // A curve handed in is used for the first row, and just the second row gets a new one.
    EXPECT_EQ(given, rows[0]);
    EXPECT_EQ(3L, rows[1]->GetLastLongValue());
    EXPECT_EQ(3ul, columns.GetSize());

    const GkAxis2Placement world;
    // The list still holds the six points of the plane grid; the count of 12 below shows that it
    // is filled anew and not added to.
    ASSERT_EQ(1000, exec->CreateRadialGrid(world, 3, 4, 0.0, 90.0, 0.0, 2.0, grid));
    ASSERT_EQ(12ul, grid.GetSize());
    EXPECT_EQ(grid[0], grid[3]) << "the centre is shared";
    ExpectNear(GkVector3d(0, 2, 0), grid[11]->GetPoint(), 1e-12);

    GkTA<GkSketchPoint*> extra1(0, nullptr, 0), extra2(0, nullptr, 0);
    ASSERT_EQ(1000, exec->CreateRadialPartialDisk(world, 3, 3, 7, 0.0, 360.0, 0.0, 2.0, grid, extra1, extra2));
    // A full turn is no sector. The call succeeds but leaves the list empty, dropping the 12
    // entries from before.
    EXPECT_EQ(0ul, grid.GetSize());
    ASSERT_EQ(1000, exec->CreateRadialPartialDisk(world, 3, 3, 7, 0.0, 90.0, 0.5, 2.0, grid, extra1, extra2));
    // An inner radius above zero gives an empty grid in the same way, since this layout starts
    // from the centre.
    EXPECT_EQ(0ul, grid.GetSize());
    ASSERT_EQ(1000, exec->CreateRadialPartialDisk(world, 3, 3, 7, 0.0, 90.0, 0.0, 2.0, grid, extra1, extra2));
    ASSERT_EQ(21ul, grid.GetSize()) << "a boundary of 7 and two rings";
    EXPECT_EQ(grid[0], grid[6]) << "the second edge ends at the centre";
    for (unsigned long m = 14; m < 21; ++m)
        EXPECT_EQ(grid[14], grid[m]) << "the last ring is one point";
    // The rings shrink towards a point on the bisector at half the radius: a distance of 1 at 45
    // degrees, so both coordinates are the root of 0.5.
    ExpectNear(GkVector3d(std::sqrt(0.5), std::sqrt(0.5), 0), grid[14]->GetPoint(), 1e-12);
    EXPECT_EQ(0ul, extra1.GetSize());
}

TEST_F(SketchTest, ConeAndHalfDiskGrids)
{
    const GkAxis2Placement world;
    GkTA<GkSketchPoint*> grid(0, nullptr, 0);
    ASSERT_EQ(1000, exec->CreateConicalGrid(world, 3, 2, 0.0, 180.0, 1.0, 0.0, 2.0, grid));
    ASSERT_EQ(6ul, grid.GetSize());
    // Here the entries run from base to apex for each angle, so the apex is every second entry: 1,
    // 3 and 5.
    EXPECT_EQ(grid[1], grid[5]) << "the apex is shared";
    ExpectNear(GkVector3d(0, 0, 2), grid[1]->GetPoint(), 1e-12);
    // Entry 4 is the base point of the third angle, 180 degrees, at radius 1.
    ExpectNear(GkVector3d(-1, 0, 0), grid[4]->GetPoint(), 1e-12);

    ASSERT_EQ(1000, exec->CreateHalfDiskGrid(world, 3, 3, 2.0, grid));
    ASSERT_EQ(9ul, grid.GetSize());
    // The first row is a single point, while the middle row runs from the rim at x = 2 to the
    // centre in steps of 1.
    EXPECT_EQ(grid[0], grid[2]);
    ExpectNear(GkVector3d(2, 0, 0), grid[3]->GetPoint(), 1e-12);
    ExpectNear(GkVector3d(1, 0, 0), grid[4]->GetPoint(), 1e-12);
    ExpectNear(GkVector3d(0, 0, 0), grid[5]->GetPoint(), 1e-12);
}

TEST_F(SketchTest, GridCountsBelowTwoAreRefused)
{
    const GkAxis2Placement world;
    GkTA<GkSketchPoint*> grid(0, nullptr, 0), e1(0, nullptr, 0), e2(0, nullptr, 0);
    ReportCapture capture;
    EXPECT_EQ(1001, exec->CreateGrid(nullptr, world, 1, 3, GkVector2d(1.0, 1.0), grid));
    EXPECT_EQ(1001, exec->CreateSphericalGrid(world, 4, 1, 0.0, 90.0, 1.0, grid));
    EXPECT_EQ(1001, exec->CreateConicalGrid(world, 0, 2, 0.0, 90.0, 1.0, 0.0, 1.0, grid));
    // Both counts are too small here, yet the call reports once, so the six calls make six
    // reports.
    EXPECT_EQ(1001, exec->CreateHalfDiskGrid(world, 1, 1, 1.0, grid));
    EXPECT_EQ(1001, exec->CreateRadialGrid(world, 3, 1, 0.0, 90.0, 0.0, 1.0, grid));
    EXPECT_EQ(1001, exec->CreateRadialPartialDisk(world, 1, 3, 0, 0.0, 90.0, 0.0, 1.0, grid, e1, e2));
    EXPECT_EQ(6, capture.Count(1001));
    EXPECT_EQ(0ul, grid.GetSize());
    // The counts are checked before anything is created, so a refused call leaves no stray points
    // in the sketch.
    EXPECT_EQ(0ul, Points());
}
