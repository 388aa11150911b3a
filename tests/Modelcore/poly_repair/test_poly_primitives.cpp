// Polygon primitives: triangle strips, swept faces and prisms, boxes.

#include "support/GkPolyFixtures.h"

#include "GkAxis2Placement.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>

namespace {

// Owns a context and the brep that a test or a static creator puts into it, and measures solids
// through ComputeProperties. The tests make boxes, sweeps, strips and closed meshes, then trim,
// split or simplify them, and check the result by counts, extents, normals and volume. A test that
// runs several cases frees the brep and clears the pointer before each new one, since the
// destructor deletes whatever is left there.
class PolyPrimitives : public ::testing::Test {
protected:
    PolyPrimitives() : ctx{1000, 200, 200, 200} {}
    ~PolyPrimitives() override { delete brep; }

    double Volume() const
    {
        double area = 0, volume = 0;
        GkVector3d centroid, moments[6];
        // An EXPECT is used because a GoogleTest ASSERT returns without a value and so cannot
        // stand in a function that returns a double.
        EXPECT_EQ(1000, brep->ComputeProperties(GkVector3d(0, 0, 0), area, volume, centroid, moments, 0.0));
        return volume;
    }

    GkTA<GkVector3d> Points(std::vector<GkVector3d> list) const
    {
        GkTA<GkVector3d> points(ctx);
        for (const GkVector3d& p : list)
            points.Add(p);
        return points;
    }

    GkContext ctx;
    GkPolyBrep* brep = nullptr;
};

TEST_F(PolyPrimitives, BoxSpansItsSizesFromTheCorner)
{
    GkTA<GkPolyFace*> faces(ctx);
    ASSERT_EQ(1000, GkPolyBrep::CreateBox(ctx, 1e-6, 1, 2, 3, GkAxis2Placement(), brep, &faces));
    GkExtent3d box;
    ASSERT_EQ(1000, brep->CalculateBoundingBox(box));
    // The slack is wider than the tolerance of 1e-6, because the bounding box is grown by that
    // tolerance.
    EXPECT_NEAR(0.0, (box.GetMin() - GkVector3d(0, 0, 0)).Length(), 1e-5);
    EXPECT_NEAR(0.0, (box.GetMax() - GkVector3d(1, 2, 3)).Length(), 1e-5);
    ASSERT_EQ(6UL, faces.GetSize());
    // Pins the order of the faces handed back: the first looks down and the last looks up.
    EXPECT_NEAR(-1.0, faces[0]->GetNormal(0, 0).z, 1e-12);
    EXPECT_NEAR(1.0, faces[5]->GetNormal(0, 0).z, 1e-12);
    const polyfix::Counts n = polyfix::Count(brep, ctx);
    EXPECT_EQ(8UL, n.vertices);
    EXPECT_EQ(n.edges, n.manifold);
    EXPECT_EQ(1000, brep->ValidatePointers());
    EXPECT_NEAR(6.0, Volume(), 1e-12);
    GkPolyBrep* none = nullptr;
    // The second size, 0.9e-6, is below the tolerance of 1e-6, so the box is refused and the
    // pointer stays null.
    EXPECT_EQ(1001, GkPolyBrep::CreateBox(ctx, 1e-6, 1, 0.9e-6, 3, GkAxis2Placement(), none, nullptr));
    EXPECT_EQ(nullptr, none);
}

TEST_F(PolyPrimitives, SweptSquareInEitherWindingIsClosed)
{
    const std::vector<GkVector3d> square = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    // Reversing the points turns the square's normal from +z to -z while the sweep stays the same.
    // Both runs must still give a volume of +2, so the solid has to face outward whichever way the
    // outline winds.
    for (int reversed = 0; reversed < 2; ++reversed) {
        SCOPED_TRACE(reversed);
        std::vector<GkVector3d> list = square;
        if (reversed)
            std::reverse(list.begin(), list.end());
        delete brep;
        // Cleared at once so that the destructor does not free the old brep again if the next
        // creation fails and ends the test.
        brep = nullptr;
        ASSERT_EQ(1000, GkPolyBrep::CreateLinearSweeptSolid(ctx, 1e-6, Points(list), GkVector3d(0, 0, 2), brep));
        const polyfix::Counts n = polyfix::Count(brep, ctx);
        EXPECT_EQ(6UL, n.faces);
        EXPECT_EQ(8UL, n.vertices);
        EXPECT_EQ(n.edges, n.manifold);
        EXPECT_NEAR(2.0, Volume(), 1e-12);
    }
    GkPolyBrep* none = nullptr;
    // Three points on one line enclose no area, so there is no face to sweep.
    EXPECT_EQ(1001, GkPolyBrep::CreateLinearSweeptSolid(ctx, 1e-6, Points({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}),
                                                        GkVector3d(0, 0, 1), none));
    EXPECT_EQ(nullptr, none);
}

TEST_F(PolyPrimitives, SweepMustRunAgainstTheFaceNormal)
{
    brep = new (ctx) GkPolyBrep(1e-6, 50, 50, 30, 30, 30, 30, 30);
    GkPolyFace* face = nullptr;
    ASSERT_EQ(1000, brep->CreatePoly(nullptr, Points({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}), face));
    // The triangle's normal is +z. The first sweep lies in its plane and the second runs along the
    // normal, and both are refused.
    for (const GkVector3d& sweep : {GkVector3d(1, 0, 0), GkVector3d(0, 0, 1)})
        EXPECT_EQ(1001, brep->LinearSweepFace(face, sweep, 1, nullptr));
    // Still only the original triangle, so a refused sweep leaves no side faces behind.
    EXPECT_EQ(1UL, polyfix::Count(brep, ctx).faces);
}

// A strip of n points, from 3 up, gives n - 2 triangles. Neighbours share n - 3 sides, each
// counted as two manifold edges: 6 points give 4 faces and 6 such edges.
struct StripCase {
    unsigned long points;
    long status;
    unsigned long faces, vertices, manifold;
};

class PolyStrip : public PolyPrimitives, public ::testing::WithParamInterface<StripCase> {};

TEST_P(PolyStrip, ZigzagStrip)
{
    const StripCase& c = GetParam();
    brep = new (ctx) GkPolyBrep(1e-6, 50, 50, 30, 30, 30, 30, 30);
    GkTA<GkVector3d> points(ctx);
    // The whole-number division and remainder come before the casts, giving (0,0), (0,1), (1,0),
    // (1,1), (2,0) and so on, a zigzag one unit high.
    for (unsigned long i = 0; i < c.points; ++i)
        points.Add(GkVector3d((double)(i / 2), (double)(i % 2), 0.0));
    GkTA<GkPolyFace*> faces(ctx);
    EXPECT_EQ(c.status, brep->CreateTriStripFaces(points, nullptr, &faces));
    EXPECT_EQ(c.faces, faces.GetSize());
    const polyfix::Counts n = polyfix::Count(brep, ctx);
    EXPECT_EQ(c.vertices, n.vertices);
    EXPECT_EQ(c.manifold, n.manifold);
    // Taken in strip order, points 0,1,2 wind clockwise and 1,2,3 the other way, so every second
    // triangle must be turned to keep one common normal. With two points there is no face and the
    // loop does not run.
    for (unsigned long i = 1; i < faces.GetSize(); ++i)
        EXPECT_NEAR(1.0, faces[i]->GetNormal(0, 0).Dot(faces[0]->GetNormal(0, 0)), 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Cases, PolyStrip,
                         ::testing::Values(StripCase{2, 1005, 0, 0, 0}, StripCase{3, 1000, 1, 3, 0},
                                           StripCase{4, 1000, 2, 4, 2}, StripCase{6, 1000, 4, 6, 6}));

} // namespace

namespace {

TEST_F(PolyPrimitives, RatioSplitsLongSidesOfATriangle)
{
    brep = new (ctx) GkPolyBrep(1e-6, 50, 50, 30, 30, 30, 30, 30);
    // Sides 1, 3 and 3: each long side is split once into halves of 1.5.
    const double h = std::sqrt(9.0 - 0.25);
    GkPolyFace* triangle = nullptr;
    GkPolyFace* quad = nullptr;
    ASSERT_EQ(1000, brep->CreatePoly(nullptr, Points({{0, 0, 0}, {1, 0, 0}, {0.5, h, 0}}), triangle));
    ASSERT_EQ(1000, brep->CreatePoly(nullptr, Points({{5, 0, 0}, {6, 0, 0}, {6, 3, 0}, {5, 3, 0}}), quad));
    // The ratio limit is 2 and the edge limit 3. The triangle's 3 to 1 breaks the ratio, and after
    // one split 1.5 to 1 meets it. The quad has the same 3 to 1 but four edges.
    ASSERT_EQ(1000, brep->MakeEdgesRatioCompliant(2.0, 3));
    GkTA<GkPolyEdge*> edges(ctx);
    triangle->GetPolyEdges(edges);
    // The short side stays whole and the two long ones become two pieces each: 1 + 2 + 2.
    ASSERT_EQ(5UL, edges.GetSize());
    int halves = 0;
    for (unsigned long i = 0; i < edges.GetSize(); ++i)
        if (std::fabs(edges[i]->Length() - 1.5) < 1e-12)
            ++halves;
    EXPECT_EQ(4, halves);
    quad->GetPolyEdges(edges);
    EXPECT_EQ(4UL, edges.GetSize()); // more edges than the limit: left alone
}

} // namespace

namespace {

// A closed mesh over shared vertices, each directed edge glued to the one
// running back.
void BuildClosed(GkPolyBrep* brep, const polyfix::Mesh& mesh)
{
    // An ASSERT in a helper leaves only the helper, so a failure here is recorded but the calling
    // test goes on.
    ASSERT_EQ(1000, polyfix::BuildShared(brep, mesh));
    GkTA<GkPolyEdge*> edges(*brep->GetContext());
    brep->GetPolyEdges(edges);
    // Holds the edges still waiting for a partner, keyed by start and end vertex. An edge from B
    // to A looks up (A, B), glues to what it finds and removes the entry, so no edge is glued
    // twice. The keys are pointers, which works because the faces share their vertices.
    std::map<std::pair<GkPolyVertex*, GkPolyVertex*>, GkPolyEdge*> open;
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        GkPolyEdge* e = edges[i];
        auto back = open.find({e->GetEndVertex(), e->GetStartVertex()});
        if (back != open.end()) {
            brep->GlueSimple(back->second, e);
            open.erase(back);
        } else {
            open[{e->GetStartVertex(), e->GetEndVertex()}] = e;
        }
    }
}

TEST_F(PolyPrimitives, TrimmingACubeKeepsTheHalfAgainstTheNormalOrWithReverseTheOther)
{
    // The plane passes through z = 0.5. With reverse at 0 the part behind the normal stays, so
    // turning the normal round has the same effect as setting reverse.
    struct Case {
        GkVector3d normal;
        int reverse;
        double zMin, zMax;
    } cases[] = {
        {{0, 0, 1}, 0, 0.0, 0.5},
        {{0, 0, 1}, 1, 0.5, 1.0},
        {{0, 0, -3}, 0, 0.5, 1.0}, // any length of normal
    };
    for (const Case& c : cases) {
        delete brep;
        brep = nullptr;
        ASSERT_EQ(1000, GkPolyBrep::CreateBox(ctx, 1e-6, 1, 1, 1, GkAxis2Placement(), brep, nullptr));
        GkPolyBrep* result = nullptr;
        ASSERT_EQ(1000, brep->TrimWithPlane(GkVector3d(0.3, 0.7, 0.5), c.normal, c.reverse, result)) << c.reverse;
        // The trim works in place and hands back the same object, so the fixture still has one
        // brep to free.
        EXPECT_EQ(brep, result);
        GkExtent3d box;
        ASSERT_EQ(1000, brep->CalculateBoundingBox(box));
        EXPECT_NEAR(c.zMin, box.GetMin().z, 2e-6) << c.reverse; // the box holds the tolerance
        EXPECT_NEAR(c.zMax, box.GetMax().z, 2e-6) << c.reverse;
        EXPECT_NEAR(0.0, box.GetMin().x, 2e-6);
        EXPECT_NEAR(1.0, box.GetMax().y, 2e-6);
        const polyfix::Counts n = polyfix::Count(brep, ctx);
        // No edge without a partner means that the cut was closed with new faces and not just left
        // open.
        EXPECT_EQ(0UL, n.lamina) << c.reverse;
        EXPECT_EQ(n.edges, n.manifold) << c.reverse;
        EXPECT_EQ(1000, brep->ValidatePointers());
        EXPECT_NEAR(0.5, Volume(), 1e-9) << c.reverse;
    }
}

TEST_F(PolyPrimitives, TrimmingASphereClosesTheCutWithACap)
{
    // The two sides of one plane, cut from two copies of the same sphere,
    // add up to the whole; each is closed and lies on its own side.
    const polyfix::Mesh sphere = polyfix::Sphere(400);
    const double whole = polyfix::MeshVolume(sphere);
    const GkVector3d point(0.1, -0.2, 0.3), normal(0.2, 0.1, 1.0);
    GkVector3d unit = normal;
    unit.Unitize();
    double parts = 0.0;
    for (int reverse = 0; reverse < 2; ++reverse) {
        // Each side needs a fresh sphere, because the trim of the previous round changed the brep
        // itself.
        delete brep;
        brep = new (ctx) GkPolyBrep(1e-6, 50, 50, 30, 30, 30, 30, 30);
        BuildClosed(brep, sphere);
        GkPolyBrep* result = nullptr;
        ASSERT_EQ(1000, brep->TrimWithPlane(point, normal, reverse, result)) << reverse;
        ASSERT_EQ(brep, result);
        const polyfix::Counts n = polyfix::Count(brep, ctx);
        EXPECT_EQ(0UL, n.lamina) << reverse;
        EXPECT_EQ(n.edges, n.manifold) << reverse;
        EXPECT_EQ(1000, brep->ValidatePointers());
        // The cap: the faces in the plane, their normal along the cut's
        // outside (against the kept side), their area the section's.
        GkTA<GkPolyFace*> faces(ctx);
        brep->GetPolyFaces(faces);
        double capArea = 0.0;
        GkTA<GkPolyVertex*> vertices(ctx);
        brep->GetPolyVertices(vertices);
        double worst = 0.0;
        for (unsigned long i = 0; i < vertices.GetSize(); ++i) {
            // The sign makes the kept side positive in both rounds: it lies against the normal
            // when reverse is 0 and along it when reverse is 1. Since worst starts at 0, it
            // records only vertices beyond the plane.
            const double side = (vertices[i]->GetPoint() - point).Dot(unit) * (reverse ? 1.0 : -1.0);
            worst = std::min(worst, side);
        }
        EXPECT_GT(worst, -1e-9) << reverse; // nothing beyond the plane
        for (unsigned long i = 0; i < faces.GetSize(); ++i) {
            const GkVector3d fn = faces[i]->GetNormal(0, 0);
            // Selects the faces parallel to the plane by their normal alone, whichever way they
            // point; the check below then settles the direction.
            if (std::fabs(std::fabs(fn.Dot(unit)) - 1.0) > 1e-9)
                continue;
            EXPECT_NEAR(reverse ? -1.0 : 1.0, fn.Dot(unit), 1e-9);
            GkTA<GkPolyEdge*> edges(ctx);
            faces[i]->GetPolyEdges(edges);
            GkVector3d sum(0, 0, 0);
            // Around a closed loop the cross products of successive corners add up to twice the
            // area vector, so half the part along the unit normal is the area of the face.
            for (unsigned long k = 0; k < edges.GetSize(); ++k)
                sum = sum + edges[k]->GetStartPoint() * edges[k]->GetEndPoint();
            capArea += 0.5 * std::fabs(sum.Dot(unit));
        }
        // The section of a sphere of radius about 1 at distance d: a disc
        // of area pi (1 - d^2), less the chords of the mesh.
        const double d = point.Dot(unit);
        // The distance d is 0.3 / sqrt(1.05), about 0.293, which gives a disc of about 2.87. The 5
        // percent allows for the mesh being a polyhedron and not a true sphere.
        EXPECT_NEAR(3.141592653589793 * (1 - d * d), capArea, 0.05 * capArea) << reverse;
        const double v = Volume();
        EXPECT_GT(v, 0.0);
        parts += v;
    }
    // The two caps coincide with opposite normals, so their contributions cancel and no volume may
    // be lost or counted twice.
    EXPECT_NEAR(whole, parts, 1e-9);
}

} // namespace

namespace {

TEST_F(PolyPrimitives, SmallDetailsOnlyTriangulateWhenNoEdgeIsShort)
{
    brep = new (ctx) GkPolyBrep(1e-6, 50, 50, 30, 30, 30, 30, 30);
    BuildClosed(brep, polyfix::QuadCube());
    // The cube's edges have length 1, above the size of 0.5, so nothing collapses: the 6 quads
    // become 12 triangles on the same 8 vertices.
    ASSERT_EQ(1000, brep->RemoveSmallDetails(0.5));
    const polyfix::Counts n = polyfix::Count(brep, ctx);
    EXPECT_EQ(12UL, n.faces);
    EXPECT_EQ(8UL, n.vertices);
    EXPECT_EQ(n.edges, n.manifold);
    EXPECT_EQ(1000, brep->ValidatePointers());
    EXPECT_NEAR(1.0, Volume(), 1e-12);
}

TEST_F(PolyPrimitives, SmallDetailsCollapseEdgesShorterThanTheSize)
{
    // A cube whose edges carry a vertex 0.01 from a corner: the short
    // pieces go, the cube stays.
    brep = new (ctx) GkPolyBrep(1e-6, 50, 50, 30, 30, 30, 30, 30);
    BuildClosed(brep, polyfix::TriangleCube());
    GkTA<GkPolyEdge*> edges(ctx);
    brep->GetPolyEdges(edges);
    int splits = 0;
    // Works on the list taken before any split, so the new pieces are not visited. It stops after
    // two splits.
    for (unsigned long i = 0; i < edges.GetSize() && splits < 2; ++i) {
        GkPolyEdge* e = edges[i];
        const GkVector3d d = e->GetEndPoint() - e->GetStartPoint();
        // Accepts only edges of length 1 that leave the corner at the origin. This skips the face
        // diagonals and the edges running back, so the two splits fall on different sides of the
        // cube.
        if (std::fabs(d.Length() - 1.0) > 1e-12 || e->GetStartPoint().Length() > 1e-12)
            continue;
        GkPolyEdge* made = nullptr;
        GkPolyVertex* vertex = nullptr;
        // Puts the new vertex 0.01 from the corner, leaving pieces of 0.01 and 0.99. Only the
        // first is below the size of 0.05 used later.
        ASSERT_EQ(1000, e->GetPolyFace()->MakeVertexSplitPolyEdge(e, e->GetStartPoint() + 0.01 * d, made, vertex));
        ++splits;
    }
    ASSERT_EQ(2, splits);
    ASSERT_EQ(10UL, polyfix::Count(brep, ctx).vertices);
    ASSERT_EQ(1000, brep->RemoveSmallDetails(0.05));
    const polyfix::Counts n = polyfix::Count(brep, ctx);
    EXPECT_EQ(8UL, n.vertices);
    EXPECT_EQ(12UL, n.faces);
    EXPECT_EQ(n.edges, n.manifold);
    EXPECT_EQ(1000, brep->ValidatePointers());
    // Fetched again because the collapse removes edges, and the earlier list may still point to
    // them.
    brep->GetPolyEdges(edges);
    for (unsigned long i = 0; i < edges.GetSize(); ++i)
        EXPECT_GE(edges[i]->Length(), 0.05) << i;
    // The short edges must collapse onto the corner: ending at a vertex 0.01 away would cut the
    // corner and change the volume by far more than 1e-9.
    EXPECT_NEAR(1.0, Volume(), 1e-9);
}

} // namespace
