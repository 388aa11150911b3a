// Bridging the holes of a face one after another: the search that keeps the
// face's vertices filed from one hole to the next picks the same corners as
// the one that gathers the other loops' vertices again for every hole, on a
// grid of holes whose corners lie as near two neighbours at once (the
// gathering order decides those) and with every bridge halved, so that later
// holes meet the bridges' new vertices.

#include "GkTess.h"
#include "GkTree.h"
#include "../../../Modelcore/src/GkPolyInternal.h"
#include "poly_edit/PolyEditFixture.h"
#include "support/TessTriangles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

class TessBridgeHoles : public PolyEditTest {
protected:
    int BridgeBoth(const std::vector<GkVector3d>& outline, const std::vector<std::vector<GkVector3d>>& holeList);
};

// A square of side 20 with five corners a side, and a 4 x 4 grid of squares
// of side 1 three apart as holes, each with its sides' midpoints (eight
// corners). A hole's corner is 2 from the nearest corner of the hole to its
// right and of the hole above; its side's midpoint is 2 from one midpoint.
std::vector<GkVector3d> Outline()
{
    std::vector<GkVector3d> points;
    const double side[5] = {0, 4, 8, 12, 16};
    for (double t : side)
        points.push_back(GkVector3d(t, 0, 0));
    for (double t : side)
        points.push_back(GkVector3d(20, t, 0));
    for (double t : side)
        points.push_back(GkVector3d(20 - t, 20, 0));
    for (double t : side)
        points.push_back(GkVector3d(0, 20 - t, 0));
    return points;
}

std::vector<GkVector3d> Hole(double cx, double cy)
{
    // Clockwise, as a hole runs.
    const double x[8] = {-0.5, -0.5, -0.5, 0.0, 0.5, 0.5, 0.5, 0.0};
    const double y[8] = {-0.5, 0.0, 0.5, 0.5, 0.5, 0.0, -0.5, -0.5};
    std::vector<GkVector3d> points;
    for (int k = 0; k < 8; ++k)
        points.push_back(GkVector3d(cx + x[k], cy + y[k], 0));
    return points;
}

GkPolyLoop* SmallestHole(GkPolyFace* face, GkTA<GkPolyLoop*>& loops)
{
    loops.ReSet();
    face->GetPolyLoops(loops);
    if (loops.GetSize() < 2)
        return nullptr;
    GkPolyLoop* hole = loops[1];
    for (unsigned long i = 2; i < loops.GetSize(); ++i)
        if (loops[i]->GetSize() < hole->GetSize())
            hole = loops[i];
    return hole;
}

} // namespace

// Bridges the holes of two copies of the face, smallest first, each bridge
// halved: copy 0 through the filed vertices, which hear of the bridges' new
// vertices, copy 1 gathering the other loops' vertices for every hole. Both
// must pick the same corners at every step. The number of bridges.
int TessBridgeHoles::BridgeBoth(const std::vector<GkVector3d>& outline,
                                const std::vector<std::vector<GkVector3d>>& holeList)
{
    GkPolyBrep* breps[2] = {nullptr, nullptr};
    GkPolyFace* faces[2] = {nullptr, nullptr};
    for (int side = 0; side < 2; ++side) {
        breps[side] = NewBrep();
        faces[side] = Polygon(outline);
        EXPECT_NE(nullptr, faces[side]);
        if (!faces[side])
            return -1;
        for (const std::vector<GkVector3d>& hole : holeList)
            gktest::AddHole(breps[side], faces[side], hole);
    }
    brep = nullptr; // both are deleted below
    GkTree* vertexTrees[2] = {nullptr, nullptr};
    GkTree* edgeTrees[2] = {nullptr, nullptr};
    GkPolyDeferredEdgeTree deferred[2];
    GkTA<GkPolyLoop*> loops(ctx);
    auto note = [](GkPolyEdge* e, void* where) -> long {
        auto* filing = static_cast<GkPolyDeferredEdgeTree*>(where);
        gkpoly_BridgeVertexAdded(*filing, e->GetStartVertex());
        gkpoly_BridgeVertexAdded(*filing, e->GetEndVertex());
        return 1000;
    };
    int bridges = 0;
    bool ok = true;
    while (ok) {
        GkPolyLoop* holes[2] = {SmallestHole(faces[0], loops), SmallestHole(faces[1], loops)};
        EXPECT_EQ(holes[0] == nullptr, holes[1] == nullptr);
        if (!holes[0] || !holes[1])
            break;
        EXPECT_EQ(holes[0]->GetSize(), holes[1]->GetSize());
        GkPolyEdge* corners[2][2] = {{nullptr, nullptr}, {nullptr, nullptr}};
        for (int side = 0; side < 2 && ok; ++side) {
            ok = 1000 == gkpoly_FindClosestPointToLoop(faces[side], holes[side], nullptr, corners[side][0],
                                                       corners[side][1], vertexTrees[side], edgeTrees[side], side,
                                                       &deferred[side]);
            ok = ok && corners[side][0] && corners[side][1];
            EXPECT_TRUE(ok) << bridges;
        }
        for (int k = 0; k < 2 && ok; ++k)
            for (int end = 0; end < 2; ++end) {
                const GkVector3d a = end ? corners[1][k]->GetEndPoint() : corners[1][k]->GetStartPoint();
                const GkVector3d b = end ? corners[0][k]->GetEndPoint() : corners[0][k]->GetStartPoint();
                EXPECT_EQ(a.x, b.x) << bridges;
                EXPECT_EQ(a.y, b.y) << bridges;
            }
        for (int side = 0; side < 2 && ok; ++side) {
            GkPolyEdge* bridge = nullptr;
            GkPolyLoop* newLoop = nullptr;
            GkPolyFace* newFace = nullptr;
            ok = 1000 == breps[side]->MakeEdgeInFace(faces[side], corners[side][0]->GetStartVertex(),
                                                     corners[side][1]->GetStartVertex(), 1e-6, bridge, newLoop,
                                                     newFace) &&
                 !newFace && 1000 == GkTess::HalveEdge(bridge, 1, side == 0 ? +note : nullptr, &deferred[0]);
            EXPECT_TRUE(ok) << bridges;
        }
        bridges += ok ? 1 : 0;
    }
    // The two faces end as one loop running through the same points; each
    // bridge runs both ways, halved.
    GkTA<GkPolyEdge*> filed(ctx), gathered(ctx);
    faces[0]->GetPolyEdges(filed);
    faces[1]->GetPolyEdges(gathered);
    size_t corners = outline.size() + 4 * (size_t)bridges;
    for (const std::vector<GkVector3d>& hole : holeList)
        corners += hole.size();
    EXPECT_EQ(corners, filed.GetSize());
    EXPECT_EQ(gathered.GetSize(), filed.GetSize());
    for (unsigned long i = 0; i < filed.GetSize() && i < gathered.GetSize(); ++i) {
        EXPECT_EQ(gathered[i]->GetStartPoint().x, filed[i]->GetStartPoint().x) << i;
        EXPECT_EQ(gathered[i]->GetStartPoint().y, filed[i]->GetStartPoint().y) << i;
    }
    for (int side = 0; side < 2; ++side) {
        EXPECT_EQ(1000, breps[side]->ValidatePointers());
        delete vertexTrees[side];
        delete edgeTrees[side];
        delete breps[side];
    }
    return bridges;
}

TEST_F(TessBridgeHoles, AGridOfHolesIsBridgedAsGatheringEachHoleBridgesIt)
{
    std::vector<std::vector<GkVector3d>> holes;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            holes.push_back(Hole(2.5 + 5 * i, 2.5 + 5 * j));
    EXPECT_EQ(16, BridgeBoth(Outline(), holes));
}

// A tie the order settles: holes A, B of eight corners, C of four, D of
// three, listed so. D goes first and C second, into the outline, which the
// gathering then lists before A and B. A's corner (11, 11) is 3 from B's
// (14, 11) and C's (11, 14) and nearer nothing else, so gathering for A
// meets C's first, while the filing (made for C, before C's bridge) holds
// B's first; so for A of five corners (a square with one side's
// midpoint).
TEST_F(TessBridgeHoles, ATieGoesAsTheGatheringOrderSettlesIt)
{
    // Enough corners (32) for the filing to be made.
    const std::vector<GkVector3d> outline = {{0, 0, 0},   {4, 0, 0},   {8, 0, 0},   {12, 0, 0},
                                             {16, 0, 0},  {20, 0, 0},  {20, 16, 0}, {12, 16, 0},
                                             {11, 16, 0}, {0, 16, 0},  {0, 8, 0}};
    const std::vector<GkVector3d> eight = {{9, 9, 0},   {9, 10, 0},  {9, 11, 0}, {10, 11, 0},
                                           {11, 11, 0}, {11, 10, 0}, {11, 9, 0}, {10, 9, 0}};
    const std::vector<GkVector3d> five = {{9, 9, 0}, {9, 11, 0}, {11, 11, 0}, {11, 10, 0}, {11, 9, 0}};
    std::vector<GkVector3d> b;
    for (const GkVector3d& p : eight)
        b.push_back(GkVector3d(p.x + 5, p.y + 2, 0));
    const std::vector<GkVector3d> c = {{11, 14, 0}, {11, 15, 0}, {12, 15, 0}, {12, 14, 0}};
    const std::vector<GkVector3d> d = {{2, 2, 0}, {2.5, 3, 0}, {3, 2, 0}};
    for (const std::vector<GkVector3d>* a : {&eight, &five}) {
        SCOPED_TRACE(a->size());
        EXPECT_EQ(4, BridgeBoth(outline, {*a, b, c, d}));
    }
}

// Holes of many corners close together (32 each, on circles of radius 1
// three apart): the search from every corner of a hole first meets cells
// that hold that hole's own corners only, which the filing passes over
// without reading; it still picks the corners gathering picks.
TEST_F(TessBridgeHoles, HolesOfManyCornersAreBridgedAsGatheringBridgesThem)
{
    std::vector<std::vector<GkVector3d>> holes;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            std::vector<GkVector3d> points;
            // Clockwise, as a hole runs.
            for (int k = 0; k < 32; ++k) {
                const double a = -2.0 * M_PI * k / 32.0;
                points.push_back(GkVector3d(4 + 3 * i + std::cos(a), 4 + 3 * j + std::sin(a), 0));
            }
            holes.push_back(points);
        }
    EXPECT_EQ(9, BridgeBoth(Outline(), holes));
}

// A hole under a thin wall (another hole of four corners) that runs along a
// side of many corners: the nearest corners of that side lie behind the
// wall, so the search with the crossing test refuses dozens of pairs, one
// after another in the order of distance, before it meets one it can join.
// The hole has four corners, or eight (its sides' midpoints), and a small
// triangle is bridged first, so that the filing is asked.
TEST_F(TessBridgeHoles, PairsBehindAWallAreRefusedInTheOrderOfDistance)
{
    std::vector<GkVector3d> outline = {{0, 0, 0}, {20, 0, 0}, {20, 7, 0}};
    for (int k = 79; k >= 0; --k)
        outline.push_back(GkVector3d(0.25 * k, 7, 0));
    const std::vector<GkVector3d> wall = {{5, 6.4, 0}, {5, 6.6, 0}, {15, 6.6, 0}, {15, 6.4, 0}};
    const std::vector<GkVector3d> triangle = {{2, 2, 0}, {2.5, 3, 0}, {3, 2, 0}};
    const std::vector<GkVector3d> four = {{7.1, 4.5, 0}, {7.1, 5.5, 0}, {8.1, 5.5, 0}, {8.1, 4.5, 0}};
    const std::vector<GkVector3d> eight = Hole(7.6, 5);
    for (const std::vector<GkVector3d>* hole : {&four, &eight}) {
        SCOPED_TRACE(hole->size());
        EXPECT_EQ(3, BridgeBoth(outline, {triangle, *hole, wall}));
    }
}
