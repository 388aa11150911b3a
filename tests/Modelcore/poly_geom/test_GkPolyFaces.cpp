// The loop protocol's edge cases and the geometry of single faces: normals
// and their cache, degeneracy, holes, point tests and corner queries.

#include "GkAxis2Placement.h"
#include "GkTree.h"
#include "../../../Modelcore/src/GkPolyInternal.h"
#include "PolyGeomFixture.h"
#include "support/GkTestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

class GkPolyFaces : public PolyGeomTest {
protected:
    // A loop over the points by AddEdge with no known vertices.
    GkPolyLoop* OpenLoop(GkPolyFace* face, const std::vector<std::pair<GkVector3d, GkVector3d>>& sides,
                         GkVector3d& pendingEnd)
    {
        GkPolyLoop* loop = nullptr;
        EXPECT_EQ(1000, face->StartEdgeLoop(loop));
        GkPolyVertex* pendingVertex = nullptr;
        for (const auto& s : sides) {
            GkPolyEdge* edge = nullptr;
            EXPECT_EQ(1000, loop->AddEdge(1e-3, s.first, s.second, nullptr, nullptr, brep, edge, pendingEnd,
                                          pendingVertex));
        }
        return loop;
    }

    GkPolyFace* NewFace() { return new (brep) GkPolyFace(1e-3, brep, nullptr, nullptr); }

    // The three edges of a new triangle face on the corners, in loop order;
    // false when the loop does not close into three.
    bool TriangleEdges(const GkVector3d& previous, const GkVector3d& corner, const GkVector3d& next,
                       GkTA<GkPolyEdge*>& edges)
    {
        GkPolyFace* face = NewFace();
        GkVector3d pending;
        GkPolyLoop* loop = OpenLoop(face, {{previous, corner}, {corner, next}, {next, previous}}, pending);
        if (loop->FinishEdgeLoop(brep, pending) != 1000)
            return false;
        loop->GetPolyEdges(edges);
        return edges.GetSize() == 3;
    }

    // The square of side 4 at the origin in a fresh B-rep, its four edges
    // listed in corners from the one starting at the origin, its tolerance
    // (checked to lie between 0 and 1e-3) in tol.
    void Square(GkPolyFace*& face, GkTA<GkPolyEdge*>& corners, double& tol)
    {
        NewBrep();
        face = Polygon({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}});
        ASSERT_NE(nullptr, face);
        face->GetPolyEdges(corners);
        ASSERT_EQ(4u, corners.GetSize());
        tol = face->GetTolerance();
        ASSERT_GT(tol, 0.0);
        ASSERT_LT(tol, 1e-3);
    }
};

const std::vector<GkVector3d> kLShape = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}};

TEST_F(GkPolyFaces, ThreeAddedEdgesMakeAClosedTriangle)
{
    NewBrep();
    GkPolyFace* face = NewFace();
    GkVector3d pending;
    GkPolyLoop* loop = OpenLoop(face, {{{0, 0, 0}, {1, 0, 0}}, {{1, 0, 0}, {0, 1, 0}}, {{0, 1, 0}, {0, 0, 0}}}, pending);
    EXPECT_EQ(0, loop->GetClosed());
    EXPECT_EQ(1000, loop->FinishEdgeLoop(brep, pending));
    EXPECT_EQ(1, loop->GetClosed());
    GkTA<GkPolyEdge*> edges(ctx);
    loop->GetPolyEdges(edges);
    ASSERT_EQ(3u, edges.GetSize());
    GkTA<GkPolyVertex*> vertices(ctx);
    brep->GetPolyVertices(vertices);
    EXPECT_EQ(3u, vertices.GetSize());
    for (unsigned long i = 0; i < 3; ++i)
        EXPECT_EQ(edges[(i + 1) % 3]->GetStartVertex(), edges[i]->GetEndVertex());
    EXPECT_EQ(GkVector3d(0, 1, 0), edges[2]->GetStartPoint());
    EXPECT_EQ(1, face->IsTriangle());
    EXPECT_NEAR(0.0, (face->GetNormal(0, 0) - GkVector3d(0, 0, 1)).Length(), 1e-15);
}

TEST_F(GkPolyFaces, AGapIsReportedButTheEdgeStartsAtThePreviousEnd)
{
    NewBrep();
    GkPolyFace* face = NewFace();
    GkPolyLoop* loop = nullptr;
    face->StartEdgeLoop(loop);
    GkVector3d pending;
    GkPolyVertex* pendingVertex = nullptr;
    GkPolyEdge *e0 = nullptr, *e1 = nullptr;
    ReportCapture capture;
    EXPECT_EQ(1000, loop->AddEdge(1e-3, {0, 0, 0}, {1, 0, 0}, nullptr, nullptr, brep, e0, pending, pendingVertex));
    EXPECT_EQ(1000, loop->AddEdge(1e-3, {1.101, 0, 0}, {1, 1, 0}, nullptr, nullptr, brep, e1, pending, pendingVertex));
    EXPECT_EQ(1, capture.Count(1001));
    ASSERT_NE(nullptr, e1);
    EXPECT_EQ(GkVector3d(1, 0, 0), e1->GetStartPoint());
    // The loop does not come back to its start: it stays open.
    EXPECT_EQ(1001, loop->FinishEdgeLoop(brep, pending));
    EXPECT_EQ(2, capture.Count(1001));
    EXPECT_EQ(0, loop->GetClosed());
    EXPECT_EQ(2u, loop->GetSize());
}

TEST_F(GkPolyFaces, FinishingAnEmptyLoopRemovesIt)
{
    for (int pooled = 0; pooled < 2; ++pooled) {
        delete brep;
        NewBrep(pooled);
        GkPolyFace* face = NewFace();
        GkPolyLoop* loop = nullptr;
        face->StartEdgeLoop(loop);
        EXPECT_EQ(1u, face->GetSize());
        GkVector3d pending(0, 0, 0);
        EXPECT_EQ(1000, loop->FinishEdgeLoop(brep, pending));
        EXPECT_EQ(0u, face->GetSize());
    }
}

TEST_F(GkPolyFaces, LineSegmentsCloseOnlyWhenTheEndsMeet)
{
    NewBrep(1); // pooled: the faceless loops' edges go back with the pools
    struct Case {
        std::vector<GkVector3d> points;
        int closed;
        unsigned long edges;
    } cases[] = {{{{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 1, 0}, {0, 0, 0}}, 1, 3},
                 {{{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 0, 2}};
    for (const Case& c : cases) {
        GkTA<GkVector3d> points(ctx);
        for (const GkVector3d& p : c.points)
            points.Add(p);
        GkPolyLoop* loop = nullptr;
        EXPECT_EQ(1000, GkPolyLoop::MakeFromLineSegments(points, 1e-3, brep, loop));
        ASSERT_NE(nullptr, loop);
        EXPECT_EQ(c.closed, loop->GetClosed());
        EXPECT_EQ(c.edges, loop->GetSize());
        EXPECT_EQ(nullptr, loop->GetPolyFace());
        // Consecutive segments share their vertex.
        GkTA<GkPolyEdge*> edges(ctx);
        loop->GetPolyEdges(edges);
        EXPECT_EQ(edges[1]->GetStartVertex(), edges[0]->GetEndVertex());
    }
}

TEST_F(GkPolyFaces, SingleVertexLoopKeepsAnIsolatedVertex)
{
    NewBrep();
    GkPolyFace* face = Polygon({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}});
    GkPolyVertex* vertex = nullptr;
    GkPolyEdge* edge = nullptr;
    GkPolyLoop* loop = nullptr;
    EXPECT_EQ(1000, face->AddSingleVertexLoop({2, 2, 0}, 1e-3, vertex, edge, loop));
    EXPECT_EQ(2, loop->GetOrientation());
    EXPECT_EQ(0, loop->GetClosed());
    EXPECT_EQ(vertex, edge->GetEndVertex());
    EXPECT_EQ(1, vertex->IsSingleVertexLoop());
    EXPECT_EQ(1, loop->IsVertexLoop());
    GkTA<GkPolyVertex*> vertices(ctx);
    brep->GetPolyVertices(vertices);
    EXPECT_EQ(5u, vertices.GetSize());
}

TEST_F(GkPolyFaces, LShapedHexagonNormalAndCorners)
{
    NewBrep();
    std::vector<GkVector3d> reversed(kLShape.rbegin(), kLShape.rend());
    GkPolyFace* up = Polygon(kLShape);
    GkPolyFace* down = Polygon(reversed);
    EXPECT_NEAR(0.0, (up->GetNormal(0, 0) - GkVector3d(0, 0, 1)).Length(), 1e-15);
    EXPECT_NEAR(0.0, (down->GetNormal(0, 0) - GkVector3d(0, 0, -1)).Length(), 1e-15);
    EXPECT_EQ(0.0, up->GetMaxDeviation());
    EXPECT_NEAR(0.0, (up->GetPoint(0) - GkVector3d(1, 1, 0)).Length(), 1e-15);

    // Corners about +z: five convex (90 degrees), the one at (1,1) reflex.
    GkTA<GkPolyEdge*> edges(ctx);
    up->GetPolyEdges(edges);
    ASSERT_EQ(6u, edges.GetSize());
    for (unsigned long i = 0; i < 6; ++i) {
        double angle = 0.0, span = 0.0;
        const int reflex = i == 3;
        EXPECT_EQ(!reflex, edges[i]->IsConvexCorner(GkVector3d(0, 0, 1), angle, span)) << i;
        EXPECT_NEAR(reflex ? 270.0 : 90.0, angle, 1e-9) << i;
        // The ear cutter's form: the same answer, the same angle of a convex
        // corner, a reflex one given 360 degrees unmeasured.
        double quick = 0.0, quickSpan = 0.0;
        EXPECT_EQ(!reflex, gkpoly_IsConvexCornerOnly(edges[i], GkVector3d(0, 0, 1), quick, quickSpan)) << i;
        EXPECT_EQ(reflex ? 360.0 : angle, quick) << i;
        EXPECT_EQ(span, quickSpan) << i;
        EXPECT_EQ(reflex, edges[i]->IsConcaveCorner(GkVector3d(0, 0, 1))) << i;
        EXPECT_EQ(!reflex, edges[i]->IsConcaveCorner(GkVector3d(0, 0, -1))) << i;
    }
    double angle, span;
    edges[0]->IsConvexCorner(GkVector3d(0, 0, 1), angle, span);
    EXPECT_NEAR(std::sqrt(8.0), span, 1e-15); // from (2,0) to (0,2)

    // The loop's signed area about +z and about -z.
    GkOrTy orientation = 0;
    double area = 0.0;
    EXPECT_EQ(1000, up->GetOuterLoop()->ComputeLoopOrientation(GkVector3d(0, 0, 1), orientation, area));
    EXPECT_EQ(1, orientation);
    EXPECT_NEAR(3.0, area, 1e-14);
    EXPECT_EQ(1000, up->GetOuterLoop()->ComputeLoopOrientation(GkVector3d(0, 0, -1), orientation, area));
    EXPECT_EQ(2, orientation);
    EXPECT_NEAR(-3.0, area, 1e-14);

    // Points: inside the L, in its notch, on a vertex.
    int inside = -1;
    EXPECT_EQ(1000, up->PointInPolygon({0.5, 1.5, 0}, inside, 1));
    EXPECT_EQ(1, inside);
    EXPECT_EQ(1000, up->PointInPolygon({1.5, 1.5, 0}, inside, 1));
    EXPECT_EQ(0, inside);
    EXPECT_EQ(1000, up->PointInPolygon({1, 1, 0}, inside, 0));
    EXPECT_EQ(1, inside);
    EXPECT_EQ(1000, down->PointInPolygon({0.5, 1.5, 0}, inside, 0));
    EXPECT_EQ(1, inside);
}

TEST_F(GkPolyFaces, StraightAndFoldedCorners)
{
    NewBrep();
    // (1,0) continues straight on; the two-edge sliver folds back on itself.
    GkPolyFace* face = Polygon({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}});
    GkTA<GkPolyEdge*> edges(ctx);
    face->GetPolyEdges(edges);
    double angle = 0.0, span = 0.0;
    EXPECT_EQ(0, edges[1]->IsConvexCorner(GkVector3d(0, 0, 1), angle, span));
    EXPECT_NEAR(180.0, angle, 1e-9);
    EXPECT_EQ(0, edges[1]->IsConcaveCorner(GkVector3d(0, 0, 1)));
    EXPECT_EQ(1, edges[1]->IsLocalMinimaOrMaxima()); // monotone along x
    EXPECT_EQ(0, edges[0]->IsLocalMinimaOrMaxima()); // the corner at the origin is extreme
    EXPECT_EQ(1, edges[1]->GetStartVertex()->IsTopologicalVertex());
    EXPECT_EQ(0, edges[0]->GetStartVertex()->IsTopologicalVertex());
    EXPECT_EQ(1, edges[1]->GetStartVertex()->IsLaminaVertex());

    GkPolyFace* sliver = new (brep) GkPolyFace(1e-3, brep, nullptr, nullptr);
    GkVector3d pending;
    GkPolyLoop* loop = nullptr;
    sliver->StartEdgeLoop(loop);
    GkPolyVertex* pendingVertex = nullptr;
    GkPolyEdge *a = nullptr, *b = nullptr;
    loop->AddEdge(1e-3, {0, 0, 0}, {1, 0, 0}, nullptr, nullptr, brep, a, pending, pendingVertex);
    loop->AddEdge(1e-3, {1, 0, 0}, {0, 0, 0}, nullptr, nullptr, brep, b, pending, pendingVertex);
    EXPECT_EQ(1000, loop->FinishEdgeLoop(brep, pending));
    EXPECT_EQ(0, a->IsConvexCorner(GkVector3d(0, 0, 1), angle, span));
    EXPECT_EQ(360.0, angle);
}

// The corner measure about +z, as CCWAngleBetween gives it for the unit legs:
// what every caller with a parameter-space polygon has always been answered.
int GeneralCornerAboutZ(const GkPolyEdge* edge, double& angle, double& span)
{
    const GkPolyEdge* previous = edge->GetCWPolyEdge();
    GkVector3d along = edge->GetEndPoint() - edge->GetStartPoint();
    GkVector3d back = previous->GetStartPoint() - previous->GetEndPoint();
    span = (along - back).Length();
    angle = 390.0;
    if (along.LengthSquared() < 1e-24 || back.LengthSquared() < 1e-24 || along.Unitize() != 1000 ||
        back.Unitize() != 1000)
        return 0;
    double w = 0.0;
    if (GkVector3d(0, 0, 1).CCWAngleBetween(along, back, w) != 1000)
        return 0;
    if (std::fabs(w) < 1e-12) {
        angle = 360.0;
        return 0;
    }
    if (w < 0.0)
        w += 2.0 * M_PI;
    angle = w * 180.0 / M_PI;
    return angle < 179.9999 ? 1 : 0;
}

TEST_F(GkPolyFaces, CornersAboutThePlanesAxisMeasureAsTheGeneralAngle)
{
    NewBrep();
    // Corners at (1, 1) of triangles (0,0) (1,1) (2,0)-like shapes: every
    // turn round the circle in 5-degree steps plus hair's-breadth turns off
    // straight, folded and square legs, legs from a hundredth to a thousand
    // long, corners lifted off the plane and legs climbing out of it.
    struct Case {
        GkVector3d previous, corner, next;
    };
    std::vector<Case> cases;
    const double lengths[] = {0.01, 1.0, 1000.0};
    const double lifts[] = {0.0, 0.25, -3.0};
    std::vector<double> turns;
    for (int k = 0; k < 72; ++k)
        turns.push_back(k * M_PI / 36.0);
    for (double t : {M_PI / 2.0, M_PI, 3.0 * M_PI / 2.0})
        for (double d : {-1e-15, -1e-13, -1e-9, 1e-9, 1e-13, 1e-15})
            turns.push_back(t + d);
    for (double d : {1e-15, 1e-13, 1e-9, 2.0 * M_PI - 1e-9, 2.0 * M_PI - 1e-13})
        turns.push_back(d);
    for (double length : lengths)
        for (double lift : lifts)
            for (double t : turns) {
                const GkVector3d corner(1.0, 1.0, lift);
                const GkVector3d previous = corner + GkVector3d(-length, 0.0, 0.0);
                // The leg out climbs by lift too: its direction leaves the plane.
                const GkVector3d next = corner + GkVector3d(length * std::cos(t), length * std::sin(t), lift);
                cases.push_back({previous, corner, next});
            }
    unsigned long measured = 0, convex = 0;
    for (const Case& c : cases) {
        GkTA<GkPolyEdge*> edges(ctx);
        if (!TriangleEdges(c.previous, c.corner, c.next, edges))
            continue;
        for (unsigned long i = 0; i < 3; ++i) {
            double angle = -1.0, span = -1.0, expectedAngle = -2.0, expectedSpan = -2.0;
            const int got = edges[i]->IsConvexCorner(GkVector3d(0, 0, 1), angle, span);
            const int expected = GeneralCornerAboutZ(edges[i], expectedAngle, expectedSpan);
            EXPECT_EQ(expected, got) << measured;
            // Bit for bit: both are the same double or both not a number.
            EXPECT_TRUE(std::memcmp(&expectedAngle, &angle, sizeof angle) == 0 ||
                        (std::isnan(angle) && std::isnan(expectedAngle)))
                << measured << ": " << angle << " against " << expectedAngle;
            EXPECT_EQ(expectedSpan, span) << measured;
            // The ear cutter's form: a convex corner the same to the bit, a
            // refused one measured alike or, turning clockwise, given 360
            // degrees (surely so well inside the reflex range).
            double quick = -1.0, quickSpan = -1.0;
            EXPECT_EQ(expected, gkpoly_IsConvexCornerOnly(edges[i], GkVector3d(0, 0, 1), quick, quickSpan))
                << measured;
            EXPECT_EQ(expectedSpan, quickSpan) << measured;
            const bool same = std::memcmp(&expectedAngle, &quick, sizeof quick) == 0;
            if (expected)
                EXPECT_TRUE(same) << measured << ": " << quick << " against " << expectedAngle;
            else if (expectedAngle > 180.001 && expectedAngle < 359.999)
                EXPECT_EQ(360.0, quick) << measured;
            else
                EXPECT_TRUE(same || quick == 360.0 || (std::isnan(quick) && std::isnan(expectedAngle)))
                    << measured << ": " << quick << " against " << expectedAngle;
            convex += (unsigned long)got;
            ++measured;
        }
    }
    EXPECT_GT(measured, 2000u);
    EXPECT_GT(convex, 600u);

    // A square corner is exactly 90 degrees, its reflex twin exactly 270.
    GkPolyFace* square = Polygon({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}});
    GkTA<GkPolyEdge*> edges(ctx);
    square->GetPolyEdges(edges);
    double angle = 0.0, span = 0.0;
    EXPECT_EQ(1, edges[1]->IsConvexCorner(GkVector3d(0, 0, 1), angle, span));
    EXPECT_EQ(90.0, angle);
    EXPECT_EQ(0, edges[1]->IsConvexCorner(GkVector3d(0, 0, -1), angle, span));
    EXPECT_EQ(270.0, angle);
}

TEST_F(GkPolyFaces, EarCutterReadsEveryCornerAsItsMeasure)
{
    NewBrep();
    // Turns in quarter degrees all round, and turns a hair's breadth either
    // side of every whole degree, of 150 and of 179.9999 degrees (where a
    // reading off by a rounding would change the ear chosen), with legs from
    // 1e-9 to 1e4 long, in the plane and lifted off it.
    struct Case {
        GkVector3d previous, corner, next;
    };
    std::vector<Case> cases;
    std::vector<double> turns;
    for (int k = 0; k < 1440; ++k)
        turns.push_back(k * M_PI / 720.0);
    for (int k = 0; k <= 360; ++k)
        for (double d : {-1e-7, -1e-10, -1e-13, 0.0, 1e-13, 1e-10, 1e-7})
            turns.push_back(k * M_PI / 180.0 + d);
    for (double d : {-1e-7, -1e-9, -1e-11, 0.0, 1e-11, 1e-9, 1e-7}) {
        turns.push_back(179.9999 * M_PI / 180.0 + d);
        turns.push_back(-179.9999 * M_PI / 180.0 + d);
    }
    for (double length : {1e-9, 0.01, 1.0, 1e4})
        for (double lift : {0.0, 0.25})
            for (double t : turns) {
                const GkVector3d corner(1.0, 1.0, lift);
                cases.push_back({corner + GkVector3d(-length, 0.0, 0.0), corner,
                                 corner + GkVector3d(length * std::cos(t), length * std::sin(t), 0.0)});
            }
    unsigned long measured = 0, read = 0, convex = 0;
    for (const Case& c : cases) {
        GkTA<GkPolyEdge*> edges(ctx);
        if (!TriangleEdges(c.previous, c.corner, c.next, edges))
            continue;
        for (unsigned long i = 0; i < 3; ++i) {
            double angle = -1.0, span = -1.0, reading = -2.0, readSpan = -2.0;
            const int expected = gkpoly_IsConvexCornerOnly(edges[i], GkVector3d(0, 0, 1), angle, span);
            EXPECT_EQ(expected, gkpoly_ReadCorner(edges[i], GkVector3d(0, 0, 1), reading, readSpan)) << measured;
            EXPECT_EQ(span, readSpan) << measured;
            if (expected) {
                // The whole degrees, also past a bridged vertex's 360, and
                // the wide corners.
                EXPECT_EQ((unsigned long)angle, (unsigned long)reading) << measured << ": " << angle;
                EXPECT_EQ((unsigned long)(angle + 360.0), (unsigned long)(reading + 360.0)) << measured;
                EXPECT_EQ(angle > 150.0, reading > 150.0) << measured << ": " << angle;
                ++convex;
            } else {
                // Only a leg too short to measure is told apart.
                EXPECT_EQ(angle > 370.0, reading > 370.0) << measured << ": " << angle;
            }
            read += angle != reading ? 1 : 0;
            ++measured;
        }
    }
    EXPECT_GT(measured, 20000u);
    EXPECT_GT(convex, 8000u);
    // Many corners are read rather than measured.
    EXPECT_GT(read, measured / 4);
}

TEST_F(GkPolyFaces, EarCutterReadsStraightCornersAlongTheAxesAsTheirMeasure)
{
    NewBrep();
    // A side split along either axis, run either way round, at the sizes
    // of parameter-space loops: each split point is a straight corner, and
    // its reading is the measure's to the bit (refused, 180 degrees).
    unsigned long straight = 0;
    for (double size : {1e-9, 0.3, 1.0, 7e3})
        for (int reversed = 0; reversed < 2; ++reversed) {
            std::vector<GkVector3d> points;
            const double x0 = 0.1 * size, y0 = 0.3 * size;
            for (const GkVector3d& p : std::vector<GkVector3d>{{0, 0, 0},
                                                               {1, 0, 0},
                                                               {3, 0, 0},
                                                               {3, 0.5, 0},
                                                               {3, 2, 0},
                                                               {1.5, 2, 0},
                                                               {0, 2, 0},
                                                               {0, 1, 0}})
                points.push_back(GkVector3d(x0 + size * p.x, y0 + size * p.y, 0.0));
            if (reversed)
                std::reverse(points.begin(), points.end());
            GkPolyFace* face = Polygon(points);
            ASSERT_NE(nullptr, face);
            GkTA<GkPolyEdge*> edges(ctx);
            face->GetPolyEdges(edges);
            ASSERT_EQ(8u, edges.GetSize());
            for (unsigned long i = 0; i < edges.GetSize(); ++i) {
                double angle = -1.0, span = -1.0, reading = -2.0, readSpan = -2.0, aboutZ = -3.0, zSpan = -3.0;
                const int expected = gkpoly_IsConvexCornerOnly(edges[i], GkVector3d(0, 0, 1), angle, span);
                EXPECT_EQ(expected, gkpoly_ReadCorner(edges[i], GkVector3d(0, 0, 1), reading, readSpan)) << i;
                EXPECT_EQ(expected, gkpoly_ReadCornerAboutZ(edges[i], aboutZ, zSpan)) << i;
                EXPECT_EQ(0, std::memcmp(&angle, &reading, sizeof angle)) << i << ": " << angle << " " << reading;
                EXPECT_EQ(0, std::memcmp(&angle, &aboutZ, sizeof angle)) << i << ": " << angle << " " << aboutZ;
                EXPECT_EQ(span, readSpan) << i;
                EXPECT_EQ(span, zSpan) << i;
                if (std::fabs(angle - 180.0) < 1e-9) {
                    EXPECT_EQ(0, expected) << i;
                    ++straight;
                }
            }
        }
    // Four straight corners a loop (the other four turn a quarter either way).
    EXPECT_EQ(32u, straight);
}

TEST_F(GkPolyFaces, EarCutterReadsCornersWithSignedZeroLegsAsTheirMeasure)
{
    NewBrep();
    // An axis rectangle with split sides whose corners mix zeros of both
    // signs in every coordinate: their legs then carry negative zeros
    // (-0 - 0) across and along the normal. Each reading is the measure's
    // to the bit: a zero of either sign is a zero to both.
    const double z = -0.0;
    for (double size : {1e-9, 1.0, 7e3})
        for (int reversed = 0; reversed < 2; ++reversed) {
            std::vector<GkVector3d> points;
            for (const GkVector3d& p : std::vector<GkVector3d>{{0, 0, 0},
                                                               {1, z, z},
                                                               {3, 0, 0},
                                                               {3, 0.5, z},
                                                               {3, 2, 0},
                                                               {1.5, 2, z},
                                                               {z, 2, 0},
                                                               {z, 1, z}})
                points.push_back(GkVector3d(size * p.x, size * p.y, p.z));
            if (reversed)
                std::reverse(points.begin(), points.end());
            GkPolyFace* face = Polygon(points);
            ASSERT_NE(nullptr, face);
            GkTA<GkPolyEdge*> edges(ctx);
            face->GetPolyEdges(edges);
            ASSERT_EQ(8u, edges.GetSize());
            unsigned long negative = 0, convex = 0;
            for (unsigned long i = 0; i < edges.GetSize(); ++i) {
                const GkVector3d p = edges[i]->GetStartPoint();
                negative += std::signbit(p.x) + std::signbit(p.y) + std::signbit(p.z);
                double angle = -1.0, span = -1.0, reading = -2.0, readSpan = -2.0, aboutZ = -3.0, zSpan = -3.0;
                const int expected = gkpoly_IsConvexCornerOnly(edges[i], GkVector3d(0, 0, 1), angle, span);
                EXPECT_EQ(expected, gkpoly_ReadCorner(edges[i], GkVector3d(0, 0, 1), reading, readSpan)) << i;
                EXPECT_EQ(expected, gkpoly_ReadCornerAboutZ(edges[i], aboutZ, zSpan)) << i;
                EXPECT_EQ(0, std::memcmp(&angle, &reading, sizeof angle)) << i << ": " << angle << " " << reading;
                EXPECT_EQ(0, std::memcmp(&angle, &aboutZ, sizeof angle)) << i << ": " << angle << " " << aboutZ;
                EXPECT_EQ(span, readSpan) << i;
                EXPECT_EQ(span, zSpan) << i;
                convex += expected;
            }
            // The zeros kept their signs into the face, and its four right
            // angles read convex one way round, none the other.
            EXPECT_EQ(7u, negative);
            EXPECT_EQ(reversed ? 0u : 4u, convex);
        }
}

TEST_F(GkPolyFaces, HoleKeepsTheNormalAndExcludesItsInside)
{
    NewBrep();
    GkPolyFace* face = Polygon({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}});
    const GkVector3d normal = face->GetNormal(0, 0);
    face->GetPoint(0);
    GkTA<GkVector3d> hole(ctx);
    // The hole runs clockwise, as holes do.
    for (GkVector3d p : {GkVector3d(1, 1, 0), GkVector3d(1, 3, 0), GkVector3d(3, 3, 0), GkVector3d(3, 1, 0)})
        hole.Add(p);
    GkPolyFace* given = face;
    EXPECT_EQ(1000, brep->CreatePoly(nullptr, hole, given));
    EXPECT_EQ(face, given);
    EXPECT_EQ(2u, face->GetSize());
    GkTA<GkPolyLoop*> loops(ctx);
    face->GetPolyLoops(loops);
    EXPECT_EQ(2, loops[1]->GetOrientation());
    EXPECT_EQ(1, loops[1]->GetClosed());
    EXPECT_EQ(normal, face->GetNormal(0, 0)); // the cache was left alone
    EXPECT_EQ(4u, face->GetOuterLoopEdgesCount());
    EXPECT_EQ(0, face->IsTriangle());

    // Recomputed with the hole, the sign still comes from the outer loop.
    GkPolyFace* again = face;
    ReportCapture capture;
    EXPECT_EQ(1000, brep->CreateNonPlanarPoly(nullptr, hole, again)); // a second hole, same place
    EXPECT_NEAR(0.0, (face->GetNormal(0, 0) - GkVector3d(0, 0, 1)).Length(), 1e-15);

    struct Probe {
        GkVector3d point;
        int inside;
    } probes[] = {{{0.5, 0.5, 0}, 1}, {{2, 2, 0}, 0}, {{1, 1, 0}, 0}, {{0, 0, 0}, 1}, {{5, 2, 0}, 0}, {{2, 0.5, 0}, 1}};
    for (const Probe& p : probes) {
        int inside = -1;
        EXPECT_EQ(1000, face->PointInPolygon(p.point, inside, 1));
        EXPECT_EQ(p.inside, inside) << p.point.x << " " << p.point.y;
    }
    EXPECT_EQ(0u, capture.codes.size());
    int inside = -1;
    EXPECT_EQ(1006, face->PointInLoopTest(nullptr, {0, 0, 0}, inside, 0));
}

TEST_F(GkPolyFaces, DegenerateFaceIsMarkedAndStaysMarked)
{
    NewBrep();
    GkTA<GkVector3d> points(ctx);
    for (GkVector3d p : {GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(2, 0, 0), GkVector3d(3, 1e-13, 0)})
        points.Add(p);
    GkPolyFace* face = nullptr;
    ReportCapture capture;
    EXPECT_EQ(1000, brep->CreateNonPlanarPoly(nullptr, points, face));
    EXPECT_EQ(1, capture.Count(1024));
    EXPECT_EQ(GkVector3d(1, 1, 1), face->GetNormal(0, 0));
    EXPECT_EQ(1, face->IsDegenerate(0));
    EXPECT_EQ(1u, capture.codes.size()); // the cached reads report nothing
}

TEST_F(GkPolyFaces, CachedNormalWithToleranceUpdateIsRefused)
{
    NewBrep();
    GkPolyFace* face = Polygon({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    ReportCapture capture;
    EXPECT_EQ(GkVector3d(0, 0, 1), face->GetNormal(0, 1));
    EXPECT_EQ(1, capture.Count(1023));
    // A triangle's recomputation with update sets every edge to the B-rep tolerance.
    GkTA<GkPolyEdge*> edges(ctx);
    face->GetPolyEdges(edges);
    edges[0]->SetTolerance(5e-7);
    face->GetNormal(1, 1);
    for (unsigned long i = 0; i < 3; ++i)
        EXPECT_EQ(brep->GetTolerance(), edges[i]->GetTolerance());
}

TEST_F(GkPolyFaces, OnlyALoneLoopOfThreeEdgesIsMeasuredAsATriangle)
{
    NewBrep();
    // A point loop off the triangle's plane makes a face of four edges: it
    // is measured as a polygon, whose deviation shows the point; a lone
    // triangle lies in its plane.
    struct {
        std::vector<GkVector3d> corners;
        bool pointLoop;
        GkVector3d normal;
    } table[] = {
        {{{0, 0, 0}, {2, 0, 0}, {0, 1, 0}}, false, {0, 0, 1}},
        {{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, false, {0, -1, 0}},
        {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, false, {1 / std::sqrt(3.0), 1 / std::sqrt(3.0), 1 / std::sqrt(3.0)}},
        {{{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}, true, {0, 0, 1}},
    };
    for (const auto& row : table) {
        GkPolyFace* face = Polygon(row.corners);
        if (row.pointLoop) {
            GkPolyVertex* vertex = nullptr;
            GkPolyEdge* edge = nullptr;
            GkPolyLoop* loop = nullptr;
            ASSERT_EQ(1000, face->AddSingleVertexLoop({0.5, 0.5, 0.25}, 1e-6, vertex, edge, loop));
        }
        GkTA<GkPolyEdge*> edges(ctx);
        face->GetPolyEdges(edges);
        for (unsigned long i = 0; i < edges.GetSize(); ++i)
            edges[i]->SetTolerance(5e-7);
        const GkVector3d fresh = face->GetNormal(1, 1);
        EXPECT_EQ(fresh, face->GetNormal(0, 0)); // the cache holds what was measured
        EXPECT_EQ(0, face->IsDegenerate(0));
        if (row.pointLoop) {
            EXPECT_GT(face->GetMaxDeviation(), 0.1);
            EXPECT_GT((fresh - row.normal).Length(), 1e-3);
            continue;
        }
        EXPECT_EQ(0.0, face->GetMaxDeviation());
        EXPECT_NEAR(0.0, (fresh - row.normal).Length(), 1e-15);
        EXPECT_EQ((row.corners[0] + row.corners[1] + row.corners[2]) / 3.0, face->GetPoint(0));
        for (unsigned long i = 0; i < edges.GetSize(); ++i)
            EXPECT_EQ(brep->GetTolerance(), edges[i]->GetTolerance());
    }
}

// A triangle measured afresh is tested for collapse as the walk of its
// edges tests it: a corner within 1e-12 of the line of the longest side, or
// on one of its ends (at the scale of the coordinates), leaves no normal.
TEST_F(GkPolyFaces, ATriangleMeasuredAfreshCollapsesAsItsWalkSays)
{
    NewBrep();
    struct {
        std::vector<GkVector3d> corners;
        int collapsed;
    } table[] = {
        {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, 1},
        {{{0, 0, 0}, {1, 0, 0}, {0.5, 1e-13, 0}}, 1},
        {{{0, 0, 0}, {1, 0, 0}, {0.5, 1e-9, 0}}, 0},
        {{{1e6, 0, 0}, {1e6 + 1, 0, 0}, {1e6, 2e-13, 0}}, 1},
        {{{0, 0, 0}, {1, 0, 0}, {1, 0, 0}}, 1},
        {{{0, 0, 0}, {2, 0, 0}, {0, 1, 0}}, 0},
        {{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, 1},
    };
    for (const auto& row : table) {
        GkPolyFace* face = Polygon(row.corners);
        ASSERT_NE(nullptr, face);
        EXPECT_EQ(row.collapsed, gkpoly_CornersOnOneLine(face));
        ReportCapture capture;
        const GkVector3d normal = face->GetNormal(1, 0);
        EXPECT_EQ(row.collapsed, capture.Count(1024));
        EXPECT_EQ(row.collapsed, face->IsDegenerate(0));
        if (row.collapsed) {
            EXPECT_EQ(GkVector3d(1, 1, 1), normal);
            EXPECT_EQ(0.0, face->GetMaxDeviation());
        } else {
            EXPECT_NEAR(1.0, normal.Length(), 1e-15);
        }
    }
}

// Measuring a triangle's normal keeps the centre it was measured about: a
// corner moved afterwards changes the kept centre only when it is measured
// again.
TEST_F(GkPolyFaces, AMeasuredTriangleKeepsTheCentreOfItsMeasure)
{
    NewBrep();
    GkPolyFace* face = Polygon({{0, 0, 0}, {3, 0, 0}, {0, 3, 0}});
    EXPECT_EQ(GkVector3d(0, 0, 1), face->GetNormal(1, 0));
    GkTA<GkPolyEdge*> edges(ctx);
    face->GetPolyEdges(edges);
    ASSERT_EQ(GkVector3d(3, 0, 0), edges[1]->GetStartPoint());
    edges[1]->GetStartVertex()->SetPoint(GkVector3d(6, 0, 0));
    EXPECT_EQ(GkVector3d(1, 1, 0), face->GetPoint(0));
    EXPECT_EQ(GkVector3d(2, 1, 0), face->GetPoint(1));
}

TEST_F(GkPolyFaces, NonPlanarQuadRaisesTolerancesByItsDeviation)
{
    NewBrep();
    // A lift of 1e-4 raises the tolerances to 1.3 times the deviation; a lift
    // of 1e-2 asks more than 1000 times the old tolerance and is refused.
    struct {
        double lift;
        int raised;
    } table[] = {{1e-4, 1}, {1e-2, 0}};
    for (const auto& row : table) {
        GkPolyFace* face = Polygon({{0, 0, 0}, {1, 0, 0}, {1, 1, row.lift}, {0, 1, 0}});
        EXPECT_NEAR(row.lift / 4.0, face->GetMaxDeviation(), row.lift * 1e-3);
        ReportCapture capture;
        face->GetNormal(1, 1);
        EXPECT_EQ(row.raised ? 0 : 8, capture.Count(1001)); // four edges, four end vertices
        GkTA<GkPolyEdge*> edges(ctx);
        face->GetPolyEdges(edges);
        for (unsigned long i = 0; i < 4; ++i) {
            const double expected = row.raised ? 1.3 * face->GetMaxDeviation() : brep->GetTolerance();
            EXPECT_NEAR(expected, edges[i]->GetTolerance(), 1e-12);
            EXPECT_GE(edges[i]->GetEndVertex()->GetTolerance(), edges[i]->GetTolerance());
        }
    }
}

TEST_F(GkPolyFaces, BoxSphereAndClosestVertex)
{
    NewBrep();
    GkPolyFace* face = Polygon({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}});
    GkExtent3d box;
    EXPECT_EQ(1000, face->CalculateBoundingBox(box));
    EXPECT_NEAR(-1e-6, box.GetMin().x, 1e-18);
    EXPECT_NEAR(2 + 1e-6, box.GetMax().y, 1e-15);
    GkVector3d centre;
    double radius = 0.0;
    EXPECT_EQ(1000, face->ComputeSphereBound(0, centre, radius));
    EXPECT_EQ(GkVector3d(1, 1, 0), centre);
    EXPECT_NEAR(std::sqrt(2.0) + 1e-6, radius, 1e-15);
    GkPolyEdge* edge = nullptr;
    EXPECT_EQ(1000, face->ClosestVertex({2.1, 1.8, 0}, 1.0, edge));
    ASSERT_NE(nullptr, edge);
    EXPECT_EQ(GkVector3d(2, 2, 0), edge->GetStartPoint());
    EXPECT_EQ(1000, face->ClosestVertex({2.1, 1.8, 0}, 0.0, edge));
    EXPECT_EQ(nullptr, edge);
}

TEST_F(GkPolyFaces, OrientationUndecidedForACollapsedLoop)
{
    NewBrep();
    GkPolyFace* face = Polygon({{5, 5, 0}, {6, 5, 0}, {7, 5, 0}});
    GkOrTy orientation = 9;
    double area = 1.0;
    EXPECT_EQ(1000, face->GetOuterLoop()->ComputeLoopOrientation(GkVector3d(0, 0, 1), orientation, area));
    EXPECT_EQ(0, orientation);
    EXPECT_NEAR(0.0, area, 1e-12);
}

TEST_F(GkPolyFaces, PropertiesNeedATriangle)
{
    NewBrep();
    GkPolyFace* quad = Polygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    double area = 1, volume = 1;
    GkVector3d moment(1, 1, 1), second[6];
    ReportCapture capture;
    EXPECT_EQ(1001, quad->ComputeProperties({0, 0, 0}, area, volume, moment, second, 0.0));
    EXPECT_EQ(0.0, area);
    EXPECT_EQ(GkVector3d(0, 0, 0), moment);
    // Shell mode: a unit right triangle 0.5 thick.
    GkVector3d a(0, 0, 1), b(1, 0, 1), c(0, 1, 1);
    area = volume = 0;
    moment.Set(0, 0, 0);
    for (GkVector3d& s : second)
        s.Set(0, 0, 0);
    EXPECT_EQ(1000, GkPolyFace::ComputeTriProperties(a, b, c, {0, 0, 1}, area, volume, moment, second, 0.5));
    EXPECT_EQ(0.5, area);
    EXPECT_EQ(0.25, volume);
    EXPECT_NEAR(0.0, (moment - 0.25 * GkVector3d(1.0 / 3, 1.0 / 3, 1)).Length(), 1e-15);
    EXPECT_EQ(GkVector3d(0, 0, 0), a); // moved to the reference point
}

// ---- edge queries ------------------------------------------------------------------

TEST_F(GkPolyFaces, EdgePointsProjectionsAndIntersections)
{
    NewBrep();
    GkPolyFace* face = Polygon({{0, 0, 0}, {4, 0, 0}, {0, 3, 0}});
    GkTA<GkPolyEdge*> edges(ctx);
    face->GetPolyEdges(edges);
    GkPolyEdge* e = edges[0]; // (0,0) -> (4,0)
    EXPECT_EQ(4.0, e->Length());
    struct {
        double t;
        long status;
        double x;
    } table[] = {{0.0, 1000, 0.0}, {1.0, 1000, 4.0}, {0.25, 1000, 1.0}, {1.0000001, 1001, 0}, {-1e-9, 1001, 0}};
    ReportCapture capture;
    for (const auto& row : table) {
        GkVector3d p(-7, -7, -7);
        EXPECT_EQ(row.status, e->EvaluatePoint(row.t, p)) << row.t;
        if (row.status == 1000)
            EXPECT_EQ(GkVector3d(row.x, 0, 0), p);
    }
    EXPECT_EQ(2, capture.Count(1001));
    double t = 0, distance = 0;
    EXPECT_EQ(1000, e->DropPoint({5, 1, 0}, t, distance));
    EXPECT_EQ(1.0, t);
    EXPECT_NEAR(std::sqrt(2.0), distance, 1e-15);
    GkVector3d origin, direction;
    EXPECT_EQ(1000, e->GetLine(origin, direction));
    EXPECT_EQ(GkVector3d(4, 0, 0), direction);

    unsigned long count = 9;
    double te[2], ts[2], d[2];
    EXPECT_EQ(1000, e->IntersectSegment({1, -1, 0}, {1, 1, 0}, 1e-9, count, te, ts, d));
    ASSERT_EQ(1u, count);
    EXPECT_NEAR(0.25, te[0], 1e-15);
    EXPECT_NEAR(0.5, ts[0], 1e-15);
    EXPECT_NEAR(0.0, d[0], 1e-15);
    EXPECT_EQ(1000, e->IntersectSegment({1, 1, 0}, {1, 2, 0}, 1e-9, count, te, ts, d));
    EXPECT_EQ(0u, count);
    EXPECT_EQ(1000, e->IntersectSegment({1, 1, 0}, {1, 1, 0}, 1e-9, count, te, ts, d));
    EXPECT_EQ(0u, count);

    // The corner at the origin spans the 3-4-5 triangle: base 5, height 12/5.
    double ratio = 0, height = 0;
    EXPECT_EQ(1000, e->ComputeAspectRatio(ratio, &height));
    EXPECT_NEAR(2.4, height, 1e-14);
    EXPECT_NEAR(2.4 / 5.0, ratio, 1e-15);
    EXPECT_EQ(GkVector3d(0, 4, 0), e->ComputeBinormal());
    EXPECT_EQ(0, e->IsStrut());
    GkTA<GkPolyEdge*> radials(ctx);
    e->GetAllRadials(radials);
    ASSERT_EQ(1u, radials.GetSize());
    EXPECT_EQ(e, radials[0]);
    e->MakeLamina(); // already lamina: nothing happens
    EXPECT_EQ(1, e->IsLamina());
}

TEST_F(GkPolyFaces, CoincidentEdgesBothWays)
{
    NewBrep();
    GkPolyFace* f1 = Polygon({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    GkPolyFace* f2 = Polygon({{1, 0, 0}, {0, 0, 0}, {0, -1, 0}});
    GkPolyFace* f3 = Polygon({{0, 0, 0}, {1, 0, 0}, {0.5, -1, 0}});
    GkTA<GkPolyEdge*> a(ctx), b(ctx), c(ctx);
    f1->GetPolyEdges(a);
    f2->GetPolyEdges(b);
    f3->GetPolyEdges(c);
    GkOrTy orientation = 0;
    double gap = -1;
    EXPECT_EQ(1, a[0]->IsCoincidentWith(0.0, b[0], orientation, &gap));
    EXPECT_EQ(2, orientation);
    EXPECT_EQ(0.0, gap);
    EXPECT_EQ(1, a[0]->IsCoincidentWith(0.0, c[0], orientation, &gap));
    EXPECT_EQ(1, orientation);
    EXPECT_EQ(0, a[0]->IsCoincidentWith(0.0, a[1], orientation, &gap));
}

} // namespace

namespace {

TEST_F(GkPolyFaces, RectanglesOfTheTreeFormShareCornersButNotSides)
{
    NewBrep();
    GkExtent3d bounds;
    bounds.AddPoint3d({-1, -1, -1});
    bounds.AddPoint3d({5, 5, 1});
    GkTree tree(bounds, 64, 16);
    GkAxis2Placement standard;
    GkPolyFace* first = nullptr;
    GkTA<GkPolyEdge*> sides(ctx);
    EXPECT_EQ(1000, brep->CreateRectangle(1e-6, 2.0, 1.0, standard, first, &sides, &tree));
    ASSERT_EQ(4u, sides.GetSize());
    const GkVector3d loop[4] = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(loop[i], sides[i]->GetStartPoint());
    EXPECT_EQ(GkVector3d(0, 0, 1), first->GetNormal(0, 0));
    EXPECT_EQ(0.0, first->GetMaxDeviation());
    EXPECT_EQ(1, first->GetOuterLoop()->GetClosed());

    // The second rectangle starts where the first ends: two corners are shared.
    GkAxis2Placement shifted;
    shifted.SetCanonical(GkVector3d(2, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0));
    GkPolyFace* second = nullptr;
    EXPECT_EQ(1000, brep->CreateRectangle(1e-6, 2.0, 1.0, shifted, second, nullptr, &tree));
    GkTA<GkPolyVertex*> vertices(ctx);
    brep->GetPolyVertices(vertices);
    EXPECT_EQ(6u, vertices.GetSize());
    EXPECT_EQ(7u, CountEdges()); // the common side is walked by both faces
    unsigned long lamina, nonManifold, manifold;
    second->GetFaceDetail(lamina, nonManifold, manifold);
    EXPECT_EQ(4u, lamina);
    GkPolyEdge* between = nullptr;
    GkTA<GkPolyEdge*> secondSides(ctx);
    second->GetPolyEdges(secondSides);
    EXPECT_EQ(sides[1]->GetStartVertex(), secondSides[0]->GetStartVertex()); // (2,0) shared
    EXPECT_EQ(1000, sides[1]->GetStartVertex()->FindPolyEdgeBetween(sides[2]->GetStartVertex(), between));
    EXPECT_EQ(sides[1], between);
}

} // namespace

namespace {

TEST_F(GkPolyFaces, SplitLinesJoinCornersThroughTheInside)
{
    NewBrep();
    struct Case {
        const char* name;
        std::vector<GkVector3d> points;
        double minRatio; // < 0: none
        int found;
        unsigned long first, second;
    } cases[] = {
        {"square: equal diagonals, the first wins", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, -1, 1, 0, 2},
        {"square under a minimum ratio of 0.5", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, 0.5, 0, 0, 0},
        {"dart: only the reflex corner's diagonal", {{0, 0, 0}, {2, 1, 0}, {4, 0, 0}, {2, 3, 0}}, -1, 1, 1, 3},
        {"triangle: nothing to split", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, -1, 0, 0, 0},
        {"L-shape: from the reflex corner", {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}}, -1, 1,
         0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GkPolyFace* face = Polygon(c.points);
        GkTA<GkPolyEdge*> edges(ctx);
        face->GetPolyEdges(edges);
        GkVector3d normal = face->GetNormal(0, 0);
        int found = -1;
        unsigned long first = 99, second = 99;
        double ratio = c.minRatio;
        EXPECT_EQ(1000, GkPolyFace::FindSplitLine(edges, normal, c.minRatio < 0 ? nullptr : &ratio, nullptr, found,
                                                  first, second));
        EXPECT_EQ(c.found, found);
        if (c.found) {
            EXPECT_EQ(c.first, first);
            EXPECT_EQ(c.second, second);
        }
    }
}

} // namespace

namespace {

TEST_F(GkPolyFaces, VerticesInsideATriangleWithAndWithoutTree)
{
    NewBrep();
    GkPolyFace* face = Polygon({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}});
    GkPolyVertex* v;
    GkPolyEdge *onSide = nullptr, *interior = nullptr, *nearCorner = nullptr, *outside = nullptr;
    GkPolyLoop* loop;
    face->AddSingleVertexLoop({2, 0, 0}, 1e-6, v, onSide, loop);     // on side a-b: inside
    face->AddSingleVertexLoop({1, 1, 0}, 1e-6, v, interior, loop);   // inside
    face->AddSingleVertexLoop({0, 4.0000001, 0}, 1e-6, v, nearCorner, loop); // within tolerance of c
    face->AddSingleVertexLoop({3, 3, 0}, 1e-6, v, outside, loop);    // beyond the hypotenuse

    GkExtent3d bounds;
    bounds.AddPoint3d({-1, -1, -1});
    bounds.AddPoint3d({5, 5, 1});
    GkTree tree(bounds, 64, 16);
    GkTA<GkPolyEdge*> edges(ctx);
    face->GetPolyEdges(edges);
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        GkExtent3d box;
        box.AddPoint3d(edges[i]->GetStartPoint());
        ASSERT_EQ(1000, tree.AddToSpatialTree(box, edges[i], 0));
    }
    face->NewMark2(); // a fresh second mark: nothing is excluded yet
    for (GkTree* t : {static_cast<GkTree*>(nullptr), &tree}) {
        SCOPED_TRACE(t ? "tree" : "face edges");
        GkTA<GkPolyEdge*> inside(ctx);
        GkPolyEdge* best = nullptr;
        EXPECT_EQ(1000, face->FindVerticesInTriangle({0, 0, 0}, {4, 0, 0}, {0, 4, 0}, t, inside, best));
        ASSERT_EQ(2u, inside.GetSize());
        EXPECT_EQ(onSide, best); // smallest angle at a
        // Edges under the current second mark are left out.
        face->NewMark2();
        onSide->Mark2();
        EXPECT_EQ(1000, face->FindInsideVertices(edges[0], edges[1], edges[3], t, inside, best));
        ASSERT_EQ(1u, inside.GetSize());
        EXPECT_EQ(interior, best);
        face->NewMark2();
    }
    GkTA<GkPolyEdge*> inside(ctx);
    GkPolyEdge* best = nullptr;
    EXPECT_EQ(1000, face->FindVerticesInTriangle({0, 0, 0}, {1, 0, 0}, {2, 0, 0}, nullptr, inside, best));
    EXPECT_EQ(0u, inside.GetSize()); // a flat triangle holds nothing
}

// A search that only asks whether an ear holds a vertex stops at the first
// it finds, but must find one exactly when the full search does: a vertex
// that comes first and lies a hair outside a side (past the quick outside
// tests, refused only by the angles) must not be taken for one inside.
TEST_F(GkPolyFaces, AnEarSearchStoppingAtTheFirstVertexAgreesOnWhetherThereIsOne)
{
    NewBrep();
    GkPolyFace* face = Polygon({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}});
    GkTA<GkPolyEdge*> corners(ctx);
    face->GetPolyEdges(corners);
    ASSERT_EQ(4u, corners.GetSize());
    GkPolyVertex* v;
    GkPolyLoop* loop;
    GkPolyEdge *nearMiss = nullptr, *interior = nullptr, *outside = nullptr;
    // Below a-b by a few tolerances: inside the box the search draws about
    // the ear, and too near the side for the quick outside tests.
    const double below = 5.0 * face->GetTolerance();
    ASSERT_GT(below, 0.0);
    ASSERT_LT(below, 1e-3);
    face->AddSingleVertexLoop({2, -below, 0}, 1e-6, v, nearMiss, loop);
    face->AddSingleVertexLoop({1, 1, 0}, 1e-6, v, interior, loop);
    face->AddSingleVertexLoop({3, 3, 0}, 1e-6, v, outside, loop);
    face->NewMark2();
    struct Case {
        int a, b, c;
        GkPolyEdge* found; // the one vertex the stopping search lists, or null
        unsigned long all; // how many the full search lists
    } const cases[] = {
        {0, 1, 3, interior, 1}, // the near miss is read first and refused
        {1, 2, 3, outside, 1},
        {0, 2, 3, interior, 2}, // (1, 1) and (3, 3) on the side a-b count as inside
        {1, 2, 0, interior, 2}, // both on the side b-c, the near miss below c-a
    };
    GkTA<GkPolyEdge*> candidates(ctx);
    for (GkPolyEdge* e : {nearMiss, interior, outside})
        candidates.Add(e);
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.a << k.b << k.c);
        GkTA<GkPolyEdge*> inside(ctx), full(ctx);
        GkPolyEdge *best = nullptr, *fullBest = nullptr;
        ASSERT_EQ(1000, gkpoly_FindInsideVerticesAmong(face, corners[k.a], corners[k.b], corners[k.c], candidates, 0,
                                                       full, fullBest, 0));
        EXPECT_EQ(k.all, full.GetSize());
        ASSERT_EQ(1000, gkpoly_FindInsideVerticesAmong(face, corners[k.a], corners[k.b], corners[k.c], candidates, 0,
                                                       inside, best, 1));
        EXPECT_EQ(k.found ? 1u : 0u, inside.GetSize());
        EXPECT_EQ(k.found, best);
    }
}

// A search stopping at the first vertex takes one plainly inside the ear's
// corners without measuring its angles: around the corners' sides, just
// inside and just outside them, it must take exactly what the measuring
// search takes, one candidate at a time.
TEST_F(GkPolyFaces, AnEarSearchTakesWhatTheAnglesTakeNearTheCornersSides)
{
    NewBrep();
    GkPolyFace* face = Polygon({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}});
    GkTA<GkPolyEdge*> corners(ctx);
    face->GetPolyEdges(corners);
    ASSERT_EQ(4u, corners.GetSize());
    // The ear a = (0, 0), b = (4, 0), c = (0, 4): points at a distance from
    // a (or c) at angles from the side a-b (or c-a) about that corner, in
    // radians, across the threshold of the shortcut (a sine of 1e-5) and the
    // slack of the angle tests (1e-6).
    const double turns[] = {-1e-3, -2e-6, -5e-7, 5e-7, 2e-6, 9.9e-6, 1.01e-5, 1e-4, 0.3, 0.785,
                            1.5707863, 1.5707953, 1.5707973, 1.5708063, 1.6};
    const double radii[] = {0.5, 2.0};
    const double kHalfPi = 1.5707963267948966;
    int found = 0, refused = 0;
    for (int corner = 0; corner < 2; ++corner) {
        for (double radius : radii) {
            for (double turn : turns) {
                SCOPED_TRACE(testing::Message() << corner << " " << radius << " " << turn);
                // From a along a-b turned counter-clockwise, or from c along c-a
                // (straight down) turned counter-clockwise.
                GkVector3d p = corner == 0 ? GkVector3d(radius * std::cos(turn), radius * std::sin(turn), 0)
                                           : GkVector3d(radius * std::cos(turn - kHalfPi),
                                                        4.0 + radius * std::sin(turn - kHalfPi), 0);
                GkPolyVertex* v = nullptr;
                GkPolyLoop* loop = nullptr;
                GkPolyEdge* candidate = nullptr;
                ASSERT_EQ(1000, face->AddSingleVertexLoop(p, 1e-9, v, candidate, loop));
                face->NewMark2();
                GkTA<GkPolyEdge*> candidates(ctx), full(ctx), first(ctx);
                candidates.Add(candidate);
                GkPolyEdge *fullBest = corners[2], *firstBest = corners[2];
                ASSERT_EQ(1000, gkpoly_FindInsideVerticesAmong(face, corners[0], corners[1], corners[3], candidates,
                                                               0, full, fullBest, 0));
                ASSERT_EQ(1000, gkpoly_FindInsideVerticesAmong(face, corners[0], corners[1], corners[3], candidates,
                                                               0, first, firstBest, 1));
                EXPECT_EQ(full.GetSize(), first.GetSize());
                EXPECT_EQ(fullBest, firstBest);
                (first.GetSize() ? found : refused) += 1;
            }
        }
    }
    // Both sides of the corners' sides were met.
    EXPECT_GT(found, 10);
    EXPECT_GT(refused, 10);
}

// The ear cutter tells what an ear search would have found among the
// vertices a face has lost since from the point alone: for points on the
// corners and within the tolerance of them, beyond each side, just inside
// and just outside the sides and around the corners' angles, the point is
// taken exactly when the search stopping at the first vertex takes a vertex
// there, and both ways are met.
TEST_F(GkPolyFaces, AnEarTakesAPointExactlyWhenItsSearchTakesAVertexThere)
{
    GkPolyFace* face = nullptr;
    GkTA<GkPolyEdge*> corners(ctx);
    double tol = 0.0;
    ASSERT_NO_FATAL_FAILURE(Square(face, corners, tol));
    // The ear a = (0, 0), b = (4, 0), c = (0, 4).
    const GkVector3d a = corners[0]->GetStartPoint(), b = corners[1]->GetStartPoint(), c = corners[3]->GetStartPoint();
    std::vector<GkVector3d> points = {a,
                                      b,
                                      c,
                                      {0.5 * tol, 0, 0},
                                      {4 - 0.5 * tol, 0, 0},
                                      {0, 4 + 0.5 * tol, 0},
                                      {1, 1, 0},
                                      {2, 2, 0},
                                      {2.001, 2.001, 0},
                                      {3, 3, 0},
                                      {2, -5.0 * tol, 0},
                                      {2, 5.0 * tol, 0},
                                      {-5.0 * tol, 2, 0},
                                      {5.0 * tol, 2, 0},
                                      {-1, -1, 0},
                                      {5, 0, 0},
                                      {0, 5, 0},
                                      {1, 1, 1e-3},
                                      {1, 1, 1.0}};
    for (double turn : {-2e-6, -5e-7, 5e-7, 2e-6, 9.9e-6, 1.01e-5, 0.785, 1.5707953, 1.5707973})
        for (double radius : {0.5, 2.0})
            points.push_back(GkVector3d(radius * std::cos(turn), radius * std::sin(turn), 0));
    int taken = 0, passed = 0;
    for (unsigned long i = 0; i < points.size(); ++i) {
        SCOPED_TRACE(i);
        GkPolyVertex* v = nullptr;
        GkPolyLoop* loop = nullptr;
        GkPolyEdge* candidate = nullptr;
        ASSERT_EQ(1000, face->AddSingleVertexLoop(points[i], 1e-9, v, candidate, loop));
        face->NewMark2();
        GkTA<GkPolyEdge*> candidates(ctx), inside(ctx);
        candidates.Add(candidate);
        GkPolyEdge* best = nullptr;
        ASSERT_EQ(1000, gkpoly_FindInsideVerticesAmong(face, corners[0], corners[1], corners[3], candidates, 0,
                                                       inside, best, 1));
        int takes = -1;
        ASSERT_EQ(1000, gkpoly_EarTakesPoint(face, a, b, c, points[i], takes));
        EXPECT_EQ(inside.GetSize() > 0 ? 1 : 0, takes);
        (takes ? taken : passed) += 1;
    }
    EXPECT_GT(taken, 5);
    EXPECT_GT(passed, 10);
    // An ear too thin to search takes nothing.
    int takes = -1;
    ASSERT_EQ(1000, gkpoly_EarTakesPoint(face, a, b, GkVector3d(8, 0, 0), GkVector3d(1, 0, 0), takes));
    EXPECT_EQ(0, takes);
}

// Candidates plainly outside an ear (beyond a side, or on a corner within the
// tolerance) are passed over as quickly as the rest are searched; only what
// is near a side or inside reaches the angles, and marks still count there.
TEST_F(GkPolyFaces, AnEarSearchPassesOverWhatLiesPlainlyOutside)
{
    GkPolyFace* face = nullptr;
    GkTA<GkPolyEdge*> corners(ctx);
    double tol = 0.0;
    ASSERT_NO_FATAL_FAILURE(Square(face, corners, tol));
    GkPolyVertex* v;
    GkPolyLoop* loop;
    GkPolyEdge *onCorner = nullptr, *beyond = nullptr, *nearMiss = nullptr, *interior = nullptr;
    face->AddSingleVertexLoop({4 + 0.5 * tol, 0, 0}, 1e-6, v, onCorner, loop);
    face->AddSingleVertexLoop({3, 3, 0}, 1e-6, v, beyond, loop);
    face->AddSingleVertexLoop({2, -5.0 * tol, 0}, 1e-6, v, nearMiss, loop);
    face->AddSingleVertexLoop({1, 1, 0}, 1e-6, v, interior, loop);
    struct Case {
        std::vector<GkPolyEdge*> candidates;
        bool markInterior;
        unsigned long found;
    } const cases[] = {
        {{onCorner, beyond}, false, 0},
        {{corners[0], corners[1], corners[3], onCorner, beyond}, false, 0},
        {{onCorner, beyond, nearMiss}, false, 0},
        {{beyond, interior}, false, 1},
        {{beyond, interior, onCorner}, true, 0},
    };
    for (unsigned long i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        const Case& k = cases[i];
        SCOPED_TRACE(i);
        face->NewMark2();
        if (k.markInterior)
            interior->Mark2();
        GkTA<GkPolyEdge*> candidates(ctx), inside(ctx);
        for (GkPolyEdge* e : k.candidates)
            candidates.Add(e);
        for (int firstOnly = 0; firstOnly < 2; ++firstOnly) {
            GkPolyEdge* best = corners[2];
            ASSERT_EQ(1000, gkpoly_FindInsideVerticesAmong(face, corners[0], corners[1], corners[3], candidates, 0,
                                                           inside, best, firstOnly));
            EXPECT_EQ(k.found, inside.GetSize());
            EXPECT_EQ(k.found ? interior : nullptr, best);
        }
    }
    face->NewMark2();
}

// A caller screening the candidates itself gets the search's own answer:
// an ear too thin to search finds nothing, a candidate the screen surely
// passes is one the search passes over, and the search made from the first
// candidate the screen leaves finds what the search over them all finds.
TEST_F(GkPolyFaces, AnEarScreenPassesOnlyWhatTheSearchPassesOver)
{
    GkPolyFace* face = nullptr;
    GkTA<GkPolyEdge*> corners(ctx);
    double tol = 0.0;
    ASSERT_NO_FATAL_FAILURE(Square(face, corners, tol));
    GkPolyVertex* v;
    GkPolyLoop* loop;
    GkPolyEdge *onCorner = nullptr, *beyond = nullptr, *nearMiss = nullptr, *interior = nullptr, *onSide = nullptr;
    face->AddSingleVertexLoop({4 + 0.5 * tol, 0, 0}, 1e-6, v, onCorner, loop);
    face->AddSingleVertexLoop({3, 3, 0}, 1e-6, v, beyond, loop);
    face->AddSingleVertexLoop({2, -5.0 * tol, 0}, 1e-6, v, nearMiss, loop);
    face->AddSingleVertexLoop({1, 1, 0}, 1e-6, v, interior, loop);
    face->AddSingleVertexLoop({2, 2, 0}, 1e-6, v, onSide, loop);
    face->NewMark2();
    // The ear a = (0, 0), b = (4, 0), c = (0, 4): (2, 2) on its side b-c.
    struct Case {
        std::vector<GkPolyEdge*> candidates;
        long unsure;       // the first candidate the screen leaves, or -1
        GkPolyEdge* found; // what the search stopping at the first finds
    } const cases[] = {
        {{corners[0], onCorner, corners[1], beyond, corners[3]}, -1, nullptr},
        {{beyond, nearMiss, interior}, 1, interior},
        {{onCorner, interior, beyond}, 1, interior},
        {{beyond, onSide, nearMiss}, 1, onSide},
        {{nearMiss, beyond}, 0, nullptr},
    };
    for (unsigned long i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        const Case& k = cases[i];
        SCOPED_TRACE(i);
        GkTA<GkPolyEdge*> candidates(ctx), inside(ctx), from(ctx);
        for (GkPolyEdge* e : k.candidates)
            candidates.Add(e);
        const GkPolyEarScreen screen(face, corners[0], corners[1], corners[3], corners[0]->GetStartPoint(),
                                     corners[1]->GetStartPoint(), corners[3]->GetStartPoint());
        ASSERT_TRUE(screen.Screens());
        EXPECT_FALSE(screen.NoneInside());
        long unsure = -1;
        for (unsigned long j = 0; j < candidates.GetSize() && unsure < 0; ++j)
            if (!screen.SurelyPassed(candidates[j]))
                unsure = (long)j;
        EXPECT_EQ(k.unsure, unsure);
        GkPolyEdge* best = corners[2];
        ASSERT_EQ(1000, gkpoly_FindInsideVerticesAmong(face, corners[0], corners[1], corners[3], candidates, 0, inside,
                                                       best, 1));
        EXPECT_EQ(k.found ? 1u : 0u, inside.GetSize());
        EXPECT_EQ(k.found, best);
        if (unsure < 0)
            continue;
        GkPolyEdge* fromBest = corners[2];
        ASSERT_EQ(1000, gkpoly_FindInsideVerticesFrom(face, corners[0], corners[1], corners[3], candidates,
                                                      (unsigned long)unsure, from, fromBest));
        EXPECT_EQ(inside.GetSize(), from.GetSize());
        EXPECT_EQ(best, fromBest);
        // Handed the same candidates one at a time from there, the search
        // finds the same and asks for none past the one it finds.
        struct Feed {
            const GkTA<GkPolyEdge*>* list;
            unsigned long at;
        } feed{&candidates, (unsigned long)unsure};
        auto next = [](void* source) -> GkPolyEdge* {
            Feed& f = *static_cast<Feed*>(source);
            return f.at < f.list->GetSize() ? (*f.list)[f.at++] : nullptr;
        };
        int taken = -1;
        ASSERT_EQ(1000, gkpoly_FindInsideVerticesStreamed(face, corners[0], corners[1], corners[3], +next, &feed,
                                                          taken));
        EXPECT_EQ(k.found ? 1 : 0, taken);
        const unsigned long asked =
            k.found ? (unsigned long)(std::find(k.candidates.begin(), k.candidates.end(), k.found) -
                                      k.candidates.begin()) + 1
                    : candidates.GetSize();
        EXPECT_EQ(asked, feed.at);
    }
    // Corners on one line: the ear is too thin to search, whatever it holds.
    GkPolyFace* thin = Polygon({{0, 10, 0}, {2, 10, 0}, {4, 10, 0}, {2, 12, 0}});
    GkTA<GkPolyEdge*> line(ctx);
    thin->GetPolyEdges(line);
    ASSERT_EQ(4u, line.GetSize());
    const GkPolyEarScreen flat(thin, line[0], line[1], line[2], line[0]->GetStartPoint(), line[1]->GetStartPoint(),
                               line[2]->GetStartPoint());
    EXPECT_TRUE(flat.NoneInside());
    EXPECT_FALSE(flat.Screens());
    GkTA<GkPolyEdge*> inside(ctx);
    GkPolyEdge* best = line[3];
    ASSERT_EQ(1000, gkpoly_FindInsideVerticesAmong(thin, line[0], line[1], line[2], line, 1, inside, best, 1));
    EXPECT_EQ(0u, inside.GetSize());
    EXPECT_EQ(nullptr, best);
    // Nor is a candidate asked for.
    unsigned long asked = 0;
    auto count = [](void* source) -> GkPolyEdge* {
        ++*static_cast<unsigned long*>(source);
        return nullptr;
    };
    int taken = -1;
    ASSERT_EQ(1000, gkpoly_FindInsideVerticesStreamed(thin, line[0], line[1], line[2], +count, &asked, taken));
    EXPECT_EQ(0, taken);
    EXPECT_EQ(0u, asked);
}

} // namespace

namespace {

// The edges of a face by its rings: loop after loop, each from its first edge
// along the successor links.
std::vector<GkPolyEdge*> RingWalk(const GkPolyFace* face)
{
    std::vector<GkPolyEdge*> walked;
    GkTA<GkPolyLoop*> loops(0, nullptr, 0);
    face->GetPolyLoops(loops);
    for (unsigned long l = 0; l < loops.GetSize(); ++l) {
        GkPolyEdge* first = loops[l]->GetFirstPolyEdge();
        GkPolyEdge* e = first;
        do {
            walked.push_back(e);
            e = e->GetCCWPolyEdge();
        } while (e && e != first && walked.size() < 100);
    }
    return walked;
}

std::vector<GkPolyEdge*> Listed(const GkTA<GkPolyEdge*>& edges)
{
    return std::vector<GkPolyEdge*>(edges.GetDataArray(), edges.GetDataArray() + edges.GetSize());
}

} // namespace

TEST_F(GkPolyFaces, EdgeListsRunLoopByLoopFromEachHead)
{
    NewBrep();
    GkPolyFace* triangle = Polygon({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    std::vector<GkVector3d> heptagon;
    for (int i = 0; i < 7; ++i)
        heptagon.push_back(GkVector3d(10 + std::cos(i * 2 * M_PI / 7), std::sin(i * 2 * M_PI / 7), 0));
    GkPolyFace* seven = Polygon(heptagon);
    GkPolyFace* holed = Polygon({{20, 0, 0}, {24, 0, 0}, {24, 4, 0}, {20, 4, 0}});
    GkTA<GkVector3d> hole(ctx);
    for (GkVector3d p : {GkVector3d(21, 1, 0), GkVector3d(21, 3, 0), GkVector3d(23, 3, 0), GkVector3d(23, 1, 0)})
        hole.Add(p);
    GkPolyFace* given = holed;
    ASSERT_EQ(1000, brep->CreatePoly(nullptr, hole, given));
    ASSERT_EQ(2u, holed->GetSize());

    struct Case {
        GkPolyFace* face;
        unsigned long count;
    } cases[] = {{triangle, 3}, {seven, 7}, {holed, 8}};
    std::vector<GkPolyEdge*> everyFace;
    for (const Case& c : cases) {
        const std::vector<GkPolyEdge*> walked = RingWalk(c.face);
        ASSERT_EQ(c.count, walked.size());
        // A list of its own, one outgrowing a small buffer, and one holding
        // another face's edges before: each is emptied and gets the rings.
        GkTA<GkPolyEdge*> own(ctx);
        c.face->GetPolyEdges(own);
        EXPECT_EQ(walked, Listed(own));
        GkPolyEdge* small[2];
        GkTA<GkPolyEdge*> grown(2, small, 0);
        c.face->GetPolyEdges(grown);
        EXPECT_EQ(walked, Listed(grown));
        GkTA<GkPolyEdge*> reused(ctx);
        triangle->GetPolyEdges(reused);
        c.face->GetPolyEdges(reused);
        EXPECT_EQ(walked, Listed(reused));
        everyFace.insert(everyFace.end(), walked.begin(), walked.end());
    }
    // The model's list is the faces' lists one after another.
    GkTA<GkPolyFace*> faces(ctx);
    brep->GetPolyFaces(faces);
    ASSERT_EQ(3u, faces.GetSize());
    EXPECT_EQ(triangle, faces[0]);
    EXPECT_EQ(seven, faces[1]);
    EXPECT_EQ(holed, faces[2]);
    GkTA<GkPolyEdge*> all(ctx);
    brep->GetPolyEdges(all);
    EXPECT_EQ(18u, all.GetSize());
    EXPECT_EQ(everyFace, Listed(all));
}
