// Quad-dominant remeshing of planar polygon faces, in model space and
// through a tessellation callback: rows of quadrilaterals grown from the
// boundary tile the face.

#include "GkTess.h"
#include "poly_edit/PolyEditFixture.h"
#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace {

// Builds planar polygons, remeshes them at length 1 through calls on a face and on the whole
// model, and checks the tiling: no face of more than four sides, no area lost, the right faces
// listed. The point helpers supply outlines, with areas known in closed form, and the fixture's
// counter tallies the faces then in the model, the one passed in among them. A test that loops
// deletes its model at the end of a pass and builds a new one for the next.
const double kPi = 3.14159265358979323846;

// Gives 4n points one unit apart, counterclockwise from the origin. Each loop stops short of the
// corner that the next one starts with, so none occurs twice; n = 6 gives 24.
std::vector<GkVector3d> GridSquare(int n)
{
    std::vector<GkVector3d> p;
    for (int i = 0; i < n; ++i)
        p.push_back(GkVector3d(i, 0, 0));
    for (int i = 0; i < n; ++i)
        p.push_back(GkVector3d(n, i, 0));
    for (int i = n; i > 0; --i)
        p.push_back(GkVector3d(i, n, 0));
    for (int i = n; i > 0; --i)
        p.push_back(GkVector3d(0, i, 0));
    return p;
}

std::vector<GkVector3d> RegularPolygon(int n, double r)
{
    std::vector<GkVector3d> p;
    for (int i = 0; i < n; ++i)
        p.push_back(GkVector3d(r * std::cos(2 * kPi * i / n), r * std::sin(2 * kPi * i / n), 0));
    return p;
}

// Sums n triangles from the centre, each r * r * sin(2 * pi / n) / 2: for n = 8 and r = 3 about
// 25.46.
double RegularArea(int n, double r)
{
    return 0.5 * n * r * r * std::sin(2 * kPi / n);
}

// Every initial edge weighs so much that no score fits below the limit of
// choice, unless the sum wraps around.
class HeavyAges : public GkTessCallback {
public:
    long GetInitialAge(GkPolyEdge*) const override { return 4294968; }
};

class Quads : public PolyEditTest {
protected:
    struct Outcome {
        long status = 0;
        unsigned long triangles = 0, quads = 0, others = 0;
        // Large enough for the first face to replace it. A model without faces keeps it and passes
        // the test for positive area, so the total area has to be checked as well.
        double minArea = 1e300;
    };
    Outcome Count()
    {
        Outcome o;
        GkTA<GkPolyFace*> faces(ctx);
        brep->GetPolyFaces(faces);
        for (unsigned long i = 0; i < faces.GetSize(); ++i) {
            // The conditional below yields the counter itself, not a copy, so the += 1 raises the
            // chosen one.
            const size_t k = Edges(faces[i]).size();
            (k == 3 ? o.triangles : k == 4 ? o.quads : o.others) += 1;
            o.minArea = std::fmin(o.minArea, Area(faces[i]));
        }
        return o;
    }
    // An edge on the outline of the initial polygon (both ends on one of
    // its sides).
    static bool OnOutline(const GkPolyEdge* e, const std::vector<GkVector3d>& outline)
    {
        for (size_t i = 0; i < outline.size(); ++i) {
            const GkVector3d a = outline[i], b = outline[(i + 1) % outline.size()];
            // The * of two vectors is the cross product; its z over the side's length is the
            // distance from the side's line, so outlines must lie in a plane of constant z. The
            // two dot products keep p between the ends: on the side from (0, 0) to (1, 0), p = (2,
            // 0) gives -1 in the second and fails.
            auto on = [&](const GkVector3d& p) {
                return std::fabs(((b - a) * (p - a)).z) < 1e-9 * (b - a).Length() &&
                       (p - a).Dot(b - a) > -1e-9 && (p - b).Dot(a - b) > -1e-9;
            };
            // Both ends must lie on the same side, or a diagonal between two sides would count.
            if (on(e->GetStartPoint()) && on(e->GetEndPoint()))
                return true;
        }
        return false;
    }
};

TEST_F(Quads, FacesAreTiledByTrianglesAndQuadrilaterals)
{
    using Remesh = std::function<long(GkPolyFace*, GkTA<GkPolyFace*>&, GkTA<GkPolyFace*>&)>;
    GkTessCallback plain;
    // One common signature lets every shape run through each form; plain is captured by reference
    // and must outlive the calls.
    const std::vector<std::pair<const char*, Remesh>> forms = {
        {"callback", [&](GkPolyFace* f, GkTA<GkPolyFace*>& m, GkTA<GkPolyFace*>& i) {
             return f->TessellateWithQuads(1.0, plain, m, i);
         }},
        {"model, fixed depth", [](GkPolyFace* f, GkTA<GkPolyFace*>& m, GkTA<GkPolyFace*>& i) {
             return f->TessellatePolygonWithQuads(1.0, 1, m, i);
         }},
        {"model, depth line", [](GkPolyFace* f, GkTA<GkPolyFace*>& m, GkTA<GkPolyFace*>& i) {
             return f->TessellatePolygonWithQuads(1.0, 0, m, i);
         }},
    };
    struct Case {
        const char* name;
        std::vector<GkVector3d> points;
        double area;
        double quadShare; // quadrilaterals among the faces, at least
    } const cases[] = {
        {"6 by 6 square", GridSquare(6), 36.0, 1.0},
        {"40-gon of radius 5", RegularPolygon(40, 5.0), RegularArea(40, 5.0), 0.6},
        {"heptagon of radius 3", RegularPolygon(7, 3.0), RegularArea(7, 3.0), 0.6},
        {"L shape",
         {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {4, 1, 0}, {4, 2, 0}, {3, 2, 0}, {2, 2, 0},
          {2, 3, 0}, {2, 4, 0}, {1, 4, 0}, {0, 4, 0}, {0, 3, 0}, {0, 2, 0}, {0, 1, 0}},
         12.0, 0.5},
    };
    for (const auto& form : forms)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(form.first) + ": " + c.name);
            NewBrep();
            GkPolyFace* face = Polygon(c.points);
            GkTA<GkPolyFace*> made(ctx), interior(ctx);
            ASSERT_EQ(1000, form.second(face, made, interior));
            Outcome o = Count();
            EXPECT_EQ(0u, o.others);
            EXPECT_GT(o.minArea, 0.0);
            EXPECT_NEAR(c.area, TotalArea(), 1e-9);
            // Every face but the one passed in is listed as made.
            EXPECT_EQ(o.triangles + o.quads - 1, made.GetSize());
            EXPECT_GE(o.quads, c.quadShare * (o.triangles + o.quads));
            EXPECT_EQ(1000, brep->ValidatePointers());
            // Interior faces are exactly the made faces off the outline.
            for (unsigned long i = 0; i < made.GetSize(); ++i) {
                // One edge on the outline takes a face out of the interior; touching the outline
                // with a corner alone does not.
                bool outline = false;
                for (GkPolyEdge* e : Edges(made[i]))
                    outline = outline || OnOutline(e, c.points);
                bool listed = false;
                for (unsigned long k = 0; k < interior.GetSize(); ++k)
                    listed = listed || interior[k] == made[i];
                // Exactly one of the two may hold, so a border face that is listed fails just as
                // an inner face that is missing does.
                EXPECT_NE(outline, listed) << "face " << i;
            }
            delete brep;
            brep = nullptr;
        }
}

TEST_F(Quads, TrianglesAndQuadrilateralsAreLeftAlone)
{
    for (const std::vector<GkVector3d>& points :
         {std::vector<GkVector3d>{{0, 0, 0}, {5, 0, 0}, {0, 5, 0}},
          std::vector<GkVector3d>{{0, 0, 0}, {5, 0, 0}, {5, 5, 0}, {0, 5, 0}}}) {
        NewBrep();
        GkPolyFace* face = Polygon(points);
        GkTessCallback plain;
        GkTA<GkPolyFace*> made(ctx), interior(ctx);
        made.Add(face); // emptied by the call
        // The sides are 5 long against a length of 1, yet this call on a face cuts none of them.
        ASSERT_EQ(1000, face->TessellateWithQuads(1.0, plain, made, interior));
        EXPECT_EQ(0u, made.GetSize());
        EXPECT_EQ(0u, interior.GetSize());
        EXPECT_EQ(points.size(), Edges(face).size());
        delete brep;
        brep = nullptr;
    }
}

// Scores saturate: edges whose age alone passes the limit of choice are never
// chosen, and the face ends triangulated, not wrapped round into quads.
TEST_F(Quads, ScoresSaturateSoHeavyEdgesAreNeverChosen)
{
    NewBrep();
    GkPolyFace* face = Polygon(RegularPolygon(8, 3.0));
    HeavyAges heavy;
    GkTA<GkPolyFace*> made(ctx), interior(ctx);
    ASSERT_EQ(1000, face->TessellateWithQuads(1.0, heavy, made, interior));
    Outcome o = Count();
    // Eight corners without new vertices give 8 - 2 = 6 triangles; five are listed as made, since
    // the face passed in remains as the sixth.
    EXPECT_EQ(6u, o.triangles);
    EXPECT_EQ(0u, o.quads);
    EXPECT_EQ(5u, made.GetSize());
    EXPECT_NEAR(RegularArea(8, 3.0), TotalArea(), 1e-9);
}

// The B-rep forms first cut every edge longer than the length into equal
// pieces: 2.5 lengths give 3 pieces, a side of exactly the length stays.
TEST_F(Quads, BrepFormsCutLongEdgesIntoEqualPiecesFirst)
{
    for (int form = 0; form < 2; ++form) {
        SCOPED_TRACE(form);
        NewBrep();
        Polygon({{0, 0, 0}, {2.5, 0, 0}, {2.5, 1, 0}, {0, 1, 0}});
        ASSERT_EQ(1000, form ? brep->TessellateWithQuads(1.0, 0, 0, 1, 0)
                             : brep->TessellatePolygonWithQuads(1.0, 0, 0, 1, 1));
        GkTA<GkPolyVertex*> vertices(ctx);
        brep->GetPolyVertices(vertices);
        int onSides = 0;
        for (unsigned long i = 0; i < vertices.GetSize(); ++i) {
            const GkVector3d p = vertices[i]->GetPoint();
            // The long sides are cut at x = 0.833 and 1.667, both at y = 0 and at y = 1, so four
            // vertices match; a doubled cut point would push the count past 4.
            for (double x : {2.5 / 3.0, 5.0 / 3.0})
                for (double y : {0.0, 1.0})
                    onSides += p.DistanceBetween(GkVector3d(x, y, 0)) < 1e-12;
            // A vertex inside the rectangle must stand on one of the two columns through the cuts.
            EXPECT_TRUE(p.x < 1e-12 || p.x > 2.5 - 1e-12 || p.y < 1e-12 || p.y > 1 - 1e-12 ||
                        std::fabs(p.x - 2.5 / 3.0) < 1e-12 || std::fabs(p.x - 5.0 / 3.0) < 1e-12)
                << p.x << "," << p.y;
        }
        EXPECT_EQ(4, onSides);
        EXPECT_EQ(0u, Count().others);
        EXPECT_NEAR(2.5, TotalArea(), 1e-12);
        delete brep;
        brep = nullptr;
    }
}

} // namespace
