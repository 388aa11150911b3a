// Planar loops sorted by containment, handed back by face, and lifted onto a
// surface along Z.

#include "QxKalyxTrim.h"

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkContext.h"

#include <algorithm>
#include <vector>

namespace {

GkContext ctx{1000, 200, 200, 200};

GkBSplineCurve* Line(GkVector3d const& a, GkVector3d const& b)
{
    GkBSplineCurve* c = nullptr;
    GkBSplineCurve::CreateLineSegment(ctx, 3, a, b, c, 0);
    return c;
}

// A counter-clockwise square of side s with its low corner at (x, y), at height z.
QxLoopTree* Square(double x, double y, double s, double z = 0.0)
{
    GkTA<GkBSplineCurve*> curves(ctx);
    GkVector3d const p[4] = {GkVector3d(x, y, z), GkVector3d(x + s, y, z), GkVector3d(x + s, y + s, z),
                             GkVector3d(x, y + s, z)};
    for (int i = 0; i < 4; ++i)
        curves.Add(Line(p[i], p[(i + 1) % 4]));
    return new QxLoopTree(ctx, 1e-6, curves, 0, 4);
}

int Depth(QxLoopTree* node)
{
    int deepest = 0;
    for (std::uint32_t i = 0; i < node->GetChildren().size(); ++i)
        deepest = std::max(deepest, 1 + Depth(node->GetChildren()[i]));
    return deepest;
}

// Three nested squares reach depth three in every insertion order.
TEST(LoopTree, NestedSquaresSortToAChainInAnyOrder)
{
    std::vector<int> order = {0, 1, 2};
    do {
        QxLoopTree root(ctx, 1e-6);
        QxLoopTree* squares[3] = {Square(0, 0, 9), Square(1, 1, 7), Square(2, 2, 5)};
        for (int k : order)
            ASSERT_EQ(1000, root.AddChild(squares[k]));
        ASSERT_EQ(1000, root.SortChildren());
        EXPECT_EQ(3, Depth(&root));
        ASSERT_EQ(1u, root.GetChildren().size());
        EXPECT_EQ(squares[0], root.GetChildren()[0]);
        EXPECT_EQ(squares[1], squares[0]->GetChildren()[0]);
        EXPECT_EQ(squares[2], squares[1]->GetChildren()[0]);
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST(LoopTree, DisjointAndCoincidentLoops)
{
    QxLoopTree root(ctx, 1e-6);
    ASSERT_EQ(1000, root.AddChild(Square(0, 0, 1)));
    ASSERT_EQ(1000, root.AddChild(Square(3, 0, 1)));
    // Two loops that contain each other are never nested under each other.
    ASSERT_EQ(1000, root.AddChild(Square(6, 0, 1)));
    ASSERT_EQ(1000, root.AddChild(Square(6, 0, 1)));
    ASSERT_EQ(1000, root.SortChildren());
    EXPECT_EQ(3u, root.GetChildren().size());
    EXPECT_EQ(2, Depth(&root));
}

TEST(LoopTree, LoopsAreHandedBackByFaceAndIslandsMovedOut)
{
    QxLoopTree root(ctx, 1e-6);
    QxLoopTree* outer = Square(0, 0, 9);
    QxLoopTree* hole = Square(1, 1, 7);
    QxLoopTree* island = Square(2, 2, 5);
    QxLoopTree* second = Square(0.5, 0.5, 0.25);
    for (QxLoopTree* n : {island, outer, second, hole})
        ASSERT_EQ(1000, root.AddChild(n));
    ASSERT_EQ(1000, root.SortChildren());
    QxStdVector<QxLoopTree*> islands;
    ASSERT_EQ(1000, outer->ExtractContainedOuterLoops(islands));
    ASSERT_EQ(1u, islands.size());
    EXPECT_EQ(island, islands[0]);
    ASSERT_EQ(1000, root.AddChild(island));
    GkTA<GkBSplineCurve*> curves(ctx);
    GkTA<unsigned long> sizes(ctx), kinds(ctx);
    ASSERT_EQ(1000, outer->ReleaseLoops(curves, sizes, kinds, 1));
    ASSERT_EQ(3u, sizes.GetSize()); // the outer loop, then its two holes
    EXPECT_EQ(1u, kinds[0]);
    EXPECT_EQ(2u, kinds[1]);
    EXPECT_EQ(2u, kinds[2]);
    EXPECT_EQ(12u, curves.GetSize());
    EXPECT_EQ(0u, outer->GetCurves().GetSize());
    for (unsigned long i = 0; i < curves.GetSize(); ++i)
        delete curves[i];
}

TEST(LoopTree, ABadRangeIsRefusedWithoutEndingTheProcess)
{
    GkTA<GkBSplineCurve*> curves(ctx);
    curves.Add(Line(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0)));
    QxLoopTree* bad = new QxLoopTree(ctx, 1e-6, curves, 1, 3);
    EXPECT_EQ(1005, bad->GetStatus());
    QxLoopTree root(ctx, 1e-6);
    EXPECT_EQ(1005, root.AddChild(bad));
    delete bad;
    delete curves[0];
}

// A square drawn at z = 0 lifted onto a tilted plane above it, as outer
// loop: its curves end on the surface and run counter-clockwise seen from
// the surface's side.
TEST(LoopTree, AnOuterLoopLiftedOntoASurface)
{
    GkBSplineSurface* surface = nullptr;
    ASSERT_EQ(1000, GkBSplineSurface::CreateBilinearSurface(ctx, GkVector3d(-1, -1, 5), GkVector3d(11, -1, 5 + 1.2),
                                                            GkVector3d(-1, 11, 5), GkVector3d(11, 11, 5 + 1.2),
                                                            surface));
    QxLoopTree root(ctx, 1e-6);
    // Given clockwise: reversed before lifting.
    GkTA<GkBSplineCurve*> curves(ctx);
    GkVector3d const p[4] = {GkVector3d(1, 1, 0), GkVector3d(1, 4, 0), GkVector3d(4, 4, 0), GkVector3d(4, 1, 0)};
    for (int i = 0; i < 4; ++i)
        curves.Add(Line(p[i], p[(i + 1) % 4]));
    QxLoopTree* loop = new QxLoopTree(ctx, 1e-6, curves, 0, 4);
    ASSERT_EQ(1000, root.AddChild(loop));
    GkTA<GkCurve*> lifted(ctx);
    GkTA<unsigned long> sizes(ctx);
    ASSERT_EQ(1000, loop->XYProjectLoopsToSurface(surface, false, lifted, sizes));
    ASSERT_EQ(1u, sizes.GetSize());
    ASSERT_EQ(sizes[0], lifted.GetSize());
    GkVector3d first;
    ASSERT_EQ(1000, lifted[0]->EvaluatePoint(lifted[0]->GetNaturalInterval().GetMin(), first));
    EXPECT_NEAR(1.0, first.x, 1e-6);
    EXPECT_NEAR(1.0, first.y, 1e-6);
    EXPECT_NEAR(5 + 1.2 * 2 / 12, first.z, 1e-5);
    GkVector3d second;
    ASSERT_EQ(1000, lifted[0]->EvaluatePoint(lifted[0]->GetNaturalInterval().GetMax(), second));
    EXPECT_NEAR(4.0, second.x, 1e-6); // counter-clockwise: along x first
    EXPECT_NEAR(1.0, second.y, 1e-6);
    for (unsigned long i = 0; i < lifted.GetSize(); ++i)
        delete lifted[i];
    // A point whose vertical misses the surface cannot be lifted.
    GkVector3d out;
    EXPECT_EQ(1001, QxXYLoopSupport::LiftXYPointToSurface(surface, GkVector3d(20, 20, 0), 1e-6, false, out));
    delete surface;
}

} // namespace
