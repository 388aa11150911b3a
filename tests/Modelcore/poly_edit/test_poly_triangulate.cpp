// Cutting polygon faces into triangles: ears by the flattest fold (cached in
// a heap), the quad ridge rule, split lines of non-planar faces.

#include "PolyEditFixture.h"
#include "support/GkTestSupport.h"

#include <algorithm>
#include <array>
#include <random>

namespace {

// Cuts small polygons with TriangulateSimple and TriangulateNonPlanar and checks the result by
// count, area, normals, edges or corner points. Run cuts a face and returns it together with the
// new faces, because the face itself stays on as one of the triangles. Triangles turns such a list
// into a set of sorted corner points. PlainEars builds the same kind of set by a slow search
// through PlainScore, so the two sets compare directly. Tests that look for a certain diagonal
// collect their vertices before the cut, while the loop still has its first order.
class GkPolyTriangulate : public PolyEditTest {
protected:
    // Each triangle as its sorted corner points, to compare runs by content.
    std::set<std::array<double, 9>> Triangles(const std::vector<GkPolyFace*>& faces) const
    {
        // Cutting adds no points, so the corners keep their coordinates and doubles can be
        // compared exactly. Sorting removes the start corner and also the winding, so a flipped
        // triangle gives the same key.
        std::set<std::array<double, 9>> out;
        for (GkPolyFace* f : faces) {
            std::vector<GkVector3d> p;
            for (GkPolyEdge* e : Edges(f))
                p.push_back(e->GetStartPoint());
            std::sort(p.begin(), p.end(), [](const GkVector3d& a, const GkVector3d& b) {
                return a.x != b.x ? a.x < b.x : a.y != b.y ? a.y < b.y : a.z < b.z;
            });
            std::array<double, 9> t{};
            for (size_t i = 0; i < 3 && i < p.size(); ++i) {
                t[3 * i] = p[i].x;
                t[3 * i + 1] = p[i].y;
                t[3 * i + 2] = p[i].z;
            }
            out.insert(t);
        }
        return out;
    }

    std::vector<GkPolyFace*> Run(GkPolyFace* face, long expected = 1000)
    {
        GkTA<GkPolyFace*> made(ctx);
        EXPECT_EQ(expected, face->TriangulateSimple(made));
        std::vector<GkPolyFace*> all{face};
        for (unsigned long i = 0; i < made.GetSize(); ++i)
            all.push_back(made[i]);
        return all;
    }
};

// The rule without the heap: every corner scored afresh for each ear, the
// first of the loop's order winning ties.
double PlainScore(const std::vector<GkVector3d>& p, size_t i, bool& ok)
{
    const size_t n = p.size();
    // The ear at i is the triangle A, B, C, which cuts off B. G is the corner before A, so G, A, C
    // is the triangle on the other side of the new edge A-C.
    const GkVector3d A = p[i], B = p[(i + 1) % n], C = p[(i + 2) % n], G = p[(i + n - 1) % n];
    ok = false;
    GkVector3d nn = (B - A) * (C - B);
    // Nearly collinear corners have no usable normal. They leave with ok false before a vector of
    // almost no length is unitized.
    if (nn.LengthSquared() < 1e-24)
        return 0.0;
    nn.Unitize();
    GkVector3d w = (C - A) * nn;
    w.Unitize();
    GkVector3d u = (A - G) * (C - A);
    if (u.LengthSquared() < 1e-24)
        return 0.0;
    u.Unitize();
    GkVector3d l = u * (C - A);
    l.Unitize();
    double angle = 0.0;
    // w and l lie in the planes of the two triangles, both at right angles to A-C, so their angle
    // measures the fold: pi when flat, 0 when folded back. In the unit square with i = 0, w points
    // along (1, -1, 0) and l along (-1, 1, 0), which gives pi.
    w.AngleBetween(l, angle);
    ok = angle > 0.0;
    return angle;
}

std::set<std::array<double, 9>> PlainEars(std::vector<GkVector3d> p)
{
    std::set<std::array<double, 9>> out;
    while (p.size() > 3) {
        size_t best = p.size();
        double bestScore = -1.0;
        for (size_t i = 0; i < p.size(); ++i) {
            bool ok = false;
            const double s = PlainScore(p, i, ok);
            // The strict comparison keeps the first of equal scores. Flat faces score close to pi
            // at many corners, so the order of p decides which ear is cut.
            if (ok && s > bestScore) {
                bestScore = s;
                best = i;
            }
        }
        if (best == p.size())
            break;
        std::vector<GkVector3d> t = {p[best], p[(best + 1) % p.size()], p[(best + 2) % p.size()]};
        std::sort(t.begin(), t.end(), [](const GkVector3d& a, const GkVector3d& b) {
            return a.x != b.x ? a.x < b.x : a.y != b.y ? a.y < b.y : a.z < b.z;
        });
        out.insert({t[0].x, t[0].y, t[0].z, t[1].x, t[1].y, t[1].z, t[2].x, t[2].y, t[2].z});
        // The loop after the cut, from its first edge: an ear that took the
        // first edge moves the start past it, and the new edge ends the loop.
        if (best == 0) {
            // With corners 0 1 2 3 4, best = 0 drops corner 1 and leaves 2 3 4 0, best = 4 drops
            // corner 0 and leaves 1 2 3 4, and best = 2 drops corner 3 in place. The order matters
            // because it settles the next tie.
            p.erase(p.begin() + 1);
            std::rotate(p.begin(), p.begin() + 1, p.end());
        } else if (best + 1 == p.size()) {
            p.erase(p.begin());
        } else {
            p.erase(p.begin() + (long)(best + 1));
        }
    }
    // The last three points form the final triangle. The input needs at least three points, since
    // p[0] to p[2] are read without a check.
    std::sort(p.begin(), p.end(), [](const GkVector3d& a, const GkVector3d& b) {
        return a.x != b.x ? a.x < b.x : a.y != b.y ? a.y < b.y : a.z < b.z;
    });
    out.insert({p[0].x, p[0].y, p[0].z, p[1].x, p[1].y, p[1].z, p[2].x, p[2].y, p[2].z});
    return out;
}

struct PolygonCase {
    const char* name;
    std::vector<GkVector3d> points;
    double area;
};

std::vector<GkVector3d> Regular(int n)
{
    std::vector<GkVector3d> p;
    for (int i = 0; i < n; ++i)
        p.push_back({std::cos(2.0 * M_PI * i / n), std::sin(2.0 * M_PI * i / n), 0.0});
    return p;
}

TEST_F(GkPolyTriangulate, ConvexAndLShapedFacesGiveNMinusTwoUpwardTriangles)
{
    const std::vector<PolygonCase> cases = {
        {"square", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, 1.0},
        {"hexagon", Regular(6), 1.5 * std::sqrt(3.0)},
        {"17-gon", Regular(17), 0.5 * 17 * std::sin(2.0 * M_PI / 17)},
        {"L", {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}}, 3.0},
    };
    for (const PolygonCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh brep, so the vertex and edge counts below belong to one polygon.
        delete brep;
        NewBrep();
        std::vector<GkPolyFace*> faces = Run(Polygon(c.points));
        EXPECT_EQ(c.points.size() - 2, faces.size());
        double area = 0.0;
        for (GkPolyFace* f : faces) {
            EXPECT_EQ(1, f->IsTriangle());
            EXPECT_NEAR(0.0, (f->GetNormal(0, 0) - GkVector3d(0, 0, 1)).Length(), 1e-12);
            area += Area(f);
        }
        EXPECT_NEAR(c.area, area, 1e-12);
        EXPECT_EQ(c.points.size(), CountVertices());
        // n sides plus n - 3 diagonals: the hexagon ends with 6 + 3 = 9 edges and 4 triangles.
        EXPECT_EQ(2 * c.points.size() - 3, CountEdges());
        EXPECT_EQ(1000, brep->ValidatePointers());
    }
}

TEST_F(GkPolyTriangulate, TheHeapCutsTheEarsOfThePlainRule)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> jitter(-0.3, 0.3), radius(0.8, 1.2);
    for (int run = 0; run < 5; ++run) {
        std::vector<GkVector3d> p;
        const int n = 12 + 7 * run;
        for (int i = 0; i < n; ++i) {
            // A jitter of at most 0.3 steps keeps neighbours at least 0.4 steps apart, so the
            // angles stay in order and the outline never crosses itself. The varying radius can
            // make reflex corners.
            const double a = 2.0 * M_PI * (i + jitter(random)) / n, r = radius(random);
            p.push_back({r * std::cos(a), r * std::sin(a), 0.0});
        }
        delete brep;
        NewBrep();
        std::vector<GkPolyFace*> faces = Run(Polygon(p));
        // Both sides start from the same points in the same order, as ties depend on where the
        // loop begins.
        EXPECT_EQ(PlainEars(p), Triangles(faces)) << "run " << run;
    }
}

TEST_F(GkPolyTriangulate, AConvexQuadSplitsFromItsFirstCorner)
{
    NewBrep();
    GkPolyFace* face = Polygon({{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}});
    std::vector<GkPolyEdge*> e = Edges(face);
    GkPolyVertex* v0 = e[0]->GetStartVertex();
    GkPolyVertex* v2 = e[2]->GetStartVertex();
    std::vector<GkPolyFace*> faces = Run(face);
    ASSERT_EQ(2u, faces.size());
    GkPolyEdge* between = nullptr;
    v0->FindPolyEdgeBetween(v2, between);
    EXPECT_NE(nullptr, between);
}

TEST_F(GkPolyTriangulate, AQuadTakesTheDiagonalThatContinuesARidge)
{
    NewBrep();
    // The square, and a triangle whose edge leaves the square's corner (1, 0)
    // along the other diagonal.
    PolySolid two{"square and fin", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, -1, 0}, {2, 0, 0}},
                  {{0, 1, 2, 3}, {1, 4, 5}}};
    // The fin's edge runs from (1, 0) to (2, -1), in line with the diagonal from (0, 1) to (1, 0).
    // The fin touches the square at that corner only. Without it a convex quad splits from its
    // first corner, as the test above shows.
    BuildSolid(two);
    GkTA<GkPolyFace*> faces(ctx);
    brep->GetPolyFaces(faces);
    GkPolyFace* square = faces[0];
    std::vector<GkPolyEdge*> e = Edges(square);
    GkPolyVertex* v1 = e[1]->GetStartVertex();
    GkPolyVertex* v3 = e[3]->GetStartVertex();
    GkTA<GkPolyFace*> made(ctx);
    ASSERT_EQ(1000, square->TriangulateSimple(made));
    ASSERT_EQ(1u, made.GetSize());
    GkPolyEdge* between = nullptr;
    v1->FindPolyEdgeBetween(v3, between);
    EXPECT_NE(nullptr, between);
}

TEST_F(GkPolyTriangulate, AFaceWithAHoleIsRefusedBySimpleAndLeftByNonPlanar)
{
    NewBrep();
    GkPolyFace* face = Polygon({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}});
    GkPolyVertex* vertex = nullptr;
    GkPolyEdge* edge = nullptr;
    GkPolyLoop* loop = nullptr;
    ASSERT_EQ(1000, face->AddSingleVertexLoop({2, 2, 0}, 1e-6, vertex, edge, loop));
    GkTA<GkPolyFace*> made(ctx);
    {
        // The capture lives only around the call that is expected to fail.
        ReportCapture capture;
        EXPECT_EQ(1001, face->TriangulateSimple(made));
    }
    EXPECT_EQ(1000, face->TriangulateNonPlanar(made));
    // Success with nothing made: the face keeps both its loops, the square and the single vertex.
    EXPECT_EQ(0u, made.GetSize());
    EXPECT_EQ(2u, face->GetSize());
}

TEST_F(GkPolyTriangulate, ANonPlanarHexagonSplitsIntoFourTriangles)
{
    NewBrep();
    GkTA<GkVector3d> list(ctx);
    for (int i = 0; i < 6; ++i)
        list.Add({std::cos(M_PI * i / 3), std::sin(M_PI * i / 3), i % 2 ? 0.2 : 0.0});
    GkPolyFace* face = nullptr;
    ASSERT_EQ(1000, brep->CreateNonPlanarPoly(nullptr, list, face));
    GkTA<GkPolyFace*> made(ctx);
    ASSERT_EQ(1000, face->TriangulateNonPlanar(made));
    // Three new faces plus the original make the four triangles.
    EXPECT_EQ(3u, made.GetSize());
    EXPECT_EQ(1, face->IsTriangle());
    for (unsigned long i = 0; i < made.GetSize(); ++i) {
        EXPECT_EQ(1, made[i]->IsTriangle());
        // The corner heights alternate between 0 and 0.2, so the normals tilt and only their
        // upward direction is checked.
        EXPECT_GT(made[i]->GetNormal(0, 0).z, 0.0);
    }
    EXPECT_EQ(9u, CountEdges());
}

TEST_F(GkPolyTriangulate, VerticesInATriangleInThePlane)
{
    NewBrep();
    // A dented square: the dent (1, 0.5) lies in the triangle of corners 0, 1, 3.
    GkPolyFace* face = Polygon({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {1, 0.5, 0}, {0, 2, 0}});
    std::vector<GkPolyEdge*> e = Edges(face);
    GkTA<GkPolyEdge*> inside(ctx);
    GkPolyEdge* best = nullptr;
    // The edges stand for their start corners (0, 0), (2, 0), (2, 2). The dent (1, 0.5) lies below
    // the line y = x and so inside, while (0, 2) is outside.
    EXPECT_EQ(1000, face->FindVerticesInTriangle2D(e[0], e[1], e[2], nullptr, inside, best));
    ASSERT_EQ(1u, inside.GetSize());
    EXPECT_EQ(e[3], best);
    // The other half, (2, 2), (0, 2), (0, 0), holds no further corner. The call must also clear
    // what the first one left in inside and best.
    EXPECT_EQ(1000, face->FindVerticesInTriangle2D(e[2], e[4], e[0], nullptr, inside, best));
    EXPECT_EQ(0u, inside.GetSize());
    EXPECT_EQ(nullptr, best);
}

} // namespace
