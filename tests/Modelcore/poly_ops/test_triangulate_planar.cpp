// Planar polygon faces cut into triangles by ears, holes bridged in.

#include "poly_edit/PolyEditFixture.h"
#include "support/GkTestSupport.h"
#include "tessellation/support/TessTriangles.h"

#include <cmath>
#include <limits>
#include <vector>

namespace {

class TriangulatePlanar : public PolyEditTest {
public:
    // The three corners of every face, and the total area.
    double TotalArea()
    {
        GkTA<GkPolyFace*> faces(ctx);
        brep->GetPolyFaces(faces);
        double total = 0.0;
        for (unsigned long i = 0; i < faces.GetSize(); ++i)
            total += Area(faces[i]);
        return total;
    }
    // Every face a triangle turning with the normal (each checked), and the
    // sum of their areas.
    double TurnedArea(const GkVector3d& normal)
    {
        GkTA<GkPolyFace*> faces(ctx);
        brep->GetPolyFaces(faces);
        double total = 0.0;
        for (unsigned long i = 0; i < faces.GetSize(); ++i) {
            std::vector<GkPolyEdge*> const edges = Edges(faces[i]);
            EXPECT_EQ(3u, edges.size()) << "face " << i;
            if (edges.size() != 3)
                continue;
            const GkVector3d a = edges[0]->GetStartPoint(), b = edges[1]->GetStartPoint(),
                             c = edges[2]->GetStartPoint();
            const double turn = 0.5 * ((b - a) * (c - a)).Dot(normal);
            EXPECT_GT(turn, 0.0) << "triangle " << i;
            total += std::fabs(turn);
        }
        return total;
    }
};

TEST_F(TriangulatePlanar, ConvexQuadrilateralIsSplitThroughTheLowestCorner)
{
    NewBrep();
    GkPolyFace* face = Polygon({{0, 0, 0}, {2, 0, 0}, {3, 1, 0}, {0, 1, 0}});
    GkTA<GkPolyFace*> made(ctx);
    ASSERT_EQ(1000, face->TriangulatePlanar(made));
    ASSERT_EQ(1u, made.GetSize());
    EXPECT_EQ(3u, Edges(face).size());
    EXPECT_EQ(3u, Edges(made[0]).size());
    // The new edge runs between (2, 0) and (0, 1), invisible on both sides.
    GkPolyEdge* cut = nullptr;
    for (GkPolyEdge* e : Edges(face))
        if (e->GetRadial())
            cut = e;
    ASSERT_NE(nullptr, cut);
    GkVector3d a = cut->GetStartPoint(), b = cut->GetEndPoint();
    GkVector3d p(2, 0, 0), q(0, 1, 0);
    EXPECT_TRUE((a == p && b == q) || (a == q && b == p)) << a.x << "," << a.y << " " << b.x << "," << b.y;
    EXPECT_EQ(0, cut->GetVisible());
    EXPECT_EQ(0, cut->GetRadial()->GetVisible());
    EXPECT_NEAR(2.5, TotalArea(), 1e-14);
}

TEST_F(TriangulatePlanar, SquareWithASquareHoleGivesEightTriangles)
{
    NewBrep();
    GkPolyFace* face = Polygon({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}});
    gktest::AddHole(brep, face, {{1, 1, 0}, {1, 3, 0}, {3, 3, 0}, {3, 1, 0}});
    GkTA<GkPolyFace*> made(ctx);
    ASSERT_EQ(1000, face->TriangulatePlanar(made));
    EXPECT_EQ(7u, made.GetSize());
    GkTA<GkPolyFace*> faces(ctx);
    brep->GetPolyFaces(faces);
    EXPECT_EQ(8u, faces.GetSize());
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        EXPECT_EQ(3u, Edges(faces[i]).size());
        EXPECT_GT(Area(faces[i]), 0.0);
        EXPECT_GT(faces[i]->GetNormal(1, 0).z, 0.0);
    }
    EXPECT_NEAR(12.0, TotalArea(), 1e-13);
}

// Reaches the cached normal of a face, to turn it against the loop.
struct NormalAccess : public GkPolyFace {
    static void Set(GkPolyFace* face, const GkVector3d& normal)
    {
        GkVector3d GkPolyFace::*cached = &NormalAccess::m_sNormal;
        face->*cached = normal;
    }
};

TEST_F(TriangulatePlanar, LoopClockwiseAboutItsNormalIsReportedAsBadOrientation)
{
    NewBrep();
    GkPolyFace* face = Polygon({{0, 0, 0}, {1, 0, 0}, {1.5, 1, 0}, {1, 2, 0}, {0, 1, 0}});
    face->GetNormal(1, 0);
    NormalAccess::Set(face, GkVector3d(0, 0, -1));
    ReportCapture capture;
    GkTA<GkPolyFace*> made(ctx);
    EXPECT_EQ(1001, face->TriangulatePlanar(made));
    EXPECT_EQ(1, capture.Count(1023));
    EXPECT_EQ(0u, made.GetSize());
}

TEST_F(TriangulatePlanar, TriangleIsLeftAlone)
{
    NewBrep();
    GkPolyFace* face = Polygon({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    GkTA<GkPolyFace*> made(ctx);
    EXPECT_EQ(1000, face->TriangulatePlanar(made));
    EXPECT_EQ(0u, made.GetSize());
}

// A comb: the ears at the foot of every tooth hold the corners of the next
// teeth, so only a search that finds the corners inside an ear keeps the
// triangles from covering the gaps. Every triangle must turn the face's way
// and their areas must add up to the comb's, gaps left out.
TEST_F(TriangulatePlanar, CombIsCutWithoutCoveringTheGapsBetweenItsTeeth)
{
    NewBrep();
    const int teeth = 12;
    std::vector<GkVector3d> corners;
    for (int i = 0; i < teeth; ++i) {
        corners.push_back({2.0 * i + 1, 0, 0});
        corners.push_back({2.0 * i + 1, 10, 0});
        corners.push_back({2.0 * i + 2, 10, 0});
        corners.push_back({2.0 * i + 2, 0, 0});
    }
    corners.push_back({2.0 * teeth + 1, 0, 0});
    corners.push_back({2.0 * teeth + 1, -1, 0});
    corners.push_back({0, -1, 0});
    corners.push_back({0, 0, 0});
    GkPolyFace* face = Polygon(corners);
    const double comb = (2.0 * teeth + 1) * 1.0 + teeth * 10.0;
    ASSERT_NEAR(comb, Area(face), 1e-12);
    const GkVector3d normal = face->GetNormal(0, 0);
    GkTA<GkPolyFace*> made(ctx);
    ASSERT_EQ(1000, face->TriangulatePlanar(made));
    EXPECT_EQ(corners.size() - 3, made.GetSize());
    EXPECT_NEAR(comb, TurnedArea(normal), 1e-9);
}

// Large faces, each with many more corners than a leaf of the corner tree
// holds and more heap entries than the heap starts with room for: a spiky
// star, whose ears come in long runs of equal scores; a comb of deep narrow
// slots, whose ears across the slots hold many corners; a square with a
// round hole and a ring of square ones, bridged in; a star of 10000 corners,
// whose spikes are so thin that the boxes of their ears, grown by ten times
// the tolerance, hold the corners of the spikes beside, turned away by the
// sides of the ear before their angles are measured. Every triangle turns
// with the face and the triangles cover it once: a corner missed by the
// search inside an ear, or a heap entry lost, shows as a triangle turned
// the wrong way, an area counted twice or a failed cut.
TEST_F(TriangulatePlanar, LargeFacesAreCoveredOnce)
{
    const double pi = 3.14159265358979323846;
    for (int shape = 0; shape < 4; ++shape) {
        SCOPED_TRACE(shape);
        delete brep;
        NewBrep();
        std::vector<GkVector3d> corners;
        std::vector<std::vector<GkVector3d>> holes;
        if (shape == 0 || shape == 3) {
            const int n = shape == 0 ? 2000 : 10000;
            for (int i = 0; i < n; ++i) {
                const double a = 2.0 * pi * i / n, r = i % 2 ? 0.6 : 1.0;
                corners.push_back({r * std::cos(a), r * std::sin(a), 0});
            }
        } else if (shape == 1) {
            const int teeth = 100;
            corners = {{0, 0, 0}, {2.0 * teeth, 0, 0}};
            for (int t = teeth - 1; t >= 0; --t) {
                for (const GkVector3d& p : std::vector<GkVector3d>{
                         {2.0 * t + 2, 10, 0}, {2.0 * t + 1.5, 10, 0}, {2.0 * t + 1.5, 1, 0}, {2.0 * t + 0.5, 1, 0},
                         {2.0 * t + 0.5, 10, 0}})
                    corners.push_back(p);
            }
            corners.push_back({0, 10, 0});
        } else {
            corners = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
            // Turned against the outline.
            holes.emplace_back();
            for (int i = 0; i < 64; ++i) {
                const double a = -2.0 * pi * i / 64;
                holes.back().push_back({5 + 2 * std::cos(a), 5 + 2 * std::sin(a), 0});
            }
            for (int i = 0; i < 7; ++i) {
                const double x = i < 4 ? 1.0 + 2 * i : 1.0, y = i < 4 ? 1.0 : 1.0 + 2 * (i - 3);
                holes.push_back({{x, y, 0}, {x, y + 1, 0}, {x + 1, y + 1, 0}, {x + 1, y, 0}});
            }
        }
        GkPolyFace* face = Polygon(corners);
        double area = Area(face);
        size_t count = corners.size() + 2 * holes.size() - 2;
        for (const std::vector<GkVector3d>& inner : holes) {
            gktest::AddHole(brep, face, inner);
            for (size_t k = 0; k < inner.size(); ++k) {
                const GkVector3d& a = inner[k];
                const GkVector3d& b = inner[(k + 1) % inner.size()];
                area -= 0.5 * (b.x * a.y - a.x * b.y);
            }
            count += inner.size();
        }
        const GkVector3d normal = face->GetNormal(0, 0);
        GkTA<GkPolyFace*> made(ctx);
        ASSERT_EQ(1000, face->TriangulatePlanar(made));
        EXPECT_EQ(count - 1, made.GetSize());
        GkTA<GkPolyFace*> faces(ctx);
        brep->GetPolyFaces(faces);
        ASSERT_EQ(count, faces.GetSize());
        EXPECT_NEAR(area, TurnedArea(normal), 1e-9);
    }
}

// An outline with a corner not finite, or so far out that its normal
// overflows, has no plane: the face is refused whole, nothing cut. (The
// corner angles were NaN, turned into scores as though numbers.)
TEST_F(TriangulatePlanar, AnOutlineWithoutAFinitePlaneIsRefusedWhole)
{
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        std::vector<GkVector3d> points;
    } cases[] = {
        {"NaN corner", {{0, 0, 0}, {2, 0, 0}, {nan, 1, 0}, {1, 2, 0}, {0, 1, 0}}},
        {"infinite corner", {{0, 0, 0}, {2, 0, 0}, {2, inf, 0}, {1, 2, 0}, {0, 1, 0}}},
        {"overflowing", {{0, 0, 0}, {2e150, 0, 0}, {2e150, 1e150, 0}, {1e150, 2e150, 0}, {0, 1e150, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        delete brep;
        NewBrep();
        GkPolyFace* face = Polygon(c.points);
        ASSERT_NE(nullptr, face);
        GkTA<GkPolyFace*> made(ctx);
        EXPECT_EQ(1001, face->TriangulatePlanar(made));
        EXPECT_EQ(0u, made.GetSize());
        EXPECT_EQ(5u, Edges(face).size());
        EXPECT_EQ(1u, CountFaces());
    }
    // The same outline at a finite size is cut into three triangles.
    delete brep;
    NewBrep();
    GkPolyFace* face = Polygon({{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 2, 0}, {0, 1, 0}});
    GkTA<GkPolyFace*> made(ctx);
    ASSERT_EQ(1000, face->TriangulatePlanar(made));
    EXPECT_EQ(2u, made.GetSize());
    EXPECT_EQ(1000, brep->ValidatePointers());
}

// The faces of a box of quadrilaterals one of whose corners lies at
// (1e300, 1e300, 0): the three faces at that corner have a normal that no
// longer measures their plane, and the angles at their corners overflow to
// NaN, which were turned into scores and cut by; each is now refused whole.
// The other three are cut in two as before.
TEST_F(TriangulatePlanar, FacesWhoseCornerAnglesOverflowAreRefusedWhole)
{
    for (int corner = 0; corner < 8; ++corner) {
        SCOPED_TRACE(corner);
        delete brep;
        NewBrep();
        PolySolid box = UnitBoxQuads();
        box.points[corner] = GkVector3d(1e300, 1e300, 0);
        BuildGluedSolid(box);
        GkTA<GkPolyFace*> faces(ctx);
        brep->GetPolyFaces(faces);
        ASSERT_EQ(6u, faces.GetSize());
        unsigned long refused = 0;
        for (unsigned long i = 0; i < faces.GetSize(); ++i) {
            faces[i]->GetNormal(1, 0);
            const bool far = (Edges(faces[i])[0]->GetStartPoint().x > 2 || Edges(faces[i])[1]->GetStartPoint().x > 2 ||
                              Edges(faces[i])[2]->GetStartPoint().x > 2 || Edges(faces[i])[3]->GetStartPoint().x > 2);
            GkTA<GkPolyFace*> made(ctx);
            const long status = faces[i]->TriangulatePlanar(made);
            EXPECT_EQ(far ? 1001 : 1000, status) << i;
            EXPECT_EQ(far ? 0u : 1u, made.GetSize()) << i;
            refused += status != 1000;
        }
        EXPECT_EQ(3u, refused);
        EXPECT_EQ(9u, CountFaces());
    }
}

} // namespace
