// Points classified against solids by ray firing: on the boundary with the
// boundary flag, else in the region their rays read off the boundary.

#include "support/GkSolidFixtures.h"
#include "support/GkTestSupport.h"

#include "GkAxis2Placement.h"
#include "GkBSplineCurve.h"
#include "GkBrep.h"
#include "GkCacheMgr.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkFace.h"
#include "GkLoop.h"
#include "GkPointClass.h"
#include "GkPrimitiveCreation.h"
#include "GkRegion.h"
#include "GkSurface.h"
#include "GkTrimSrfCache.h"
#include "GkVertex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

using namespace gktest;

namespace {

// Point, ray and sector queries on boxes, a cylinder, a drilled box, a torus and stud blocks are
// held here against answers worked out by hand or by formula. The fixture builds a cube spanning
// -1 to 1 and sorts its two regions into inside and outside, which its tests compare by pointer;
// the free-standing tests build their own solids. Table tests pin status, class and distance.
// Random tests draw points from a fixed seed, skip those too near a boundary and compare the
// region found with a closed formula.
class GkBrepPointClassifyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        cube.reset(box(ctx, GkVector3d(0, 0, 0), 2));
        ASSERT_NE(nullptr, cube);
        GkTA<GkRegion*> regions(ctx);
        cube->GetRegions(regions);
        // Both entries are read below, so the count must hold first. A fatal failure in SetUp also
        // keeps googletest from running the test body on a half-built fixture.
        ASSERT_EQ(2ul, regions.GetSize());
        outside = cube->GetInfiniteRegion();
        // The order of the region list is not relied on: whichever entry is not the infinite
        // region is the interior.
        inside = regions[0] == outside ? regions[1] : regions[0];
    }

    // Declared ahead of the cube, since members are destroyed in reverse order and the cube must
    // go while its context still exists.
    GkContext ctx{1000, 200, 200, 200};
    std::unique_ptr<GkBrep> cube;
    GkRegion* inside = nullptr;
    GkRegion* outside = nullptr;
};

// The point of a class on its element.
GkVector3d PointOf(GkPointClass const& c)
{
    // The class must name a vertex, edge or face, because the object is dereferenced at once. The
    // point is evaluated from the class's own parameters, so a caller comparing it with the query
    // point checks those parameters as well as the element. An object of another kind leaves the
    // origin.
    GkObject* o = c.GetObject();
    GkVector3d p(0, 0, 0);
    if (o->IsKindOf(GK_TYPE_VERTEX))
        p = static_cast<GkVertex*>(o)->GetPoint();
    else if (o->IsKindOf(GK_TYPE_EDGE))
        static_cast<GkEdge*>(o)->GetCurve()->EvaluatePoint(c.GetTParam(), p);
    else if (o->IsKindOf(GK_TYPE_FACE))
        static_cast<GkFace*>(o)->GetSurface()->EvaluatePoint(c.GetUVParam(), p);
    return p;
}

TEST_F(GkBrepPointClassifyTest, RegionsAndBoundaryOfTheBox)
{
    // On this cube the number of coordinates of size 1 decides the element: (0.25, 0.5, 1) has one
    // and lies on a face, (1, 1, 0.5) has two and lies on an edge, (1, 1, 1) has three and is a
    // corner.
    struct Case {
        GkVector3d p;
        int boundary;
        long status;
        long code;
        int solid; // 1 inside, 0 outside, -1 a boundary element
    } const table[] = {
        {GkVector3d(0, 0, 0), 1, 1000, GK_POINT_IN_REGION, 1},
        {GkVector3d(0.3, -0.7, 0.9), 0, 1000, GK_POINT_IN_REGION, 1},
        {GkVector3d(5, 5, 5), 1, 1000, GK_POINT_IN_REGION, 0},
        {GkVector3d(0, 0, 1.5), 0, 1000, GK_POINT_IN_REGION, 0},
        {GkVector3d(0.25, 0.5, 1), 1, 1000, GK_POINT_ON_FACE, -1},
        {GkVector3d(1, 1, 0.5), 1, 1000, GK_POINT_ON_EDGE, -1},
        {GkVector3d(1, 1, 1), 1, 1000, GK_POINT_ON_VERTEX, -1},
        // Without the boundary flag every ray starts on the boundary.
        {GkVector3d(0.25, 0.5, 1), 0, 1001, GK_POINT_UNKNOWN, -1},
    };
    ReportCapture reports;
    for (Case const& c : table) {
        GkPointClass result;
        EXPECT_EQ(c.status, cube->Point3DClassify(c.p, cube->GetTolerance(), c.boundary, result))
            << c.p.x << " " << c.p.y << " " << c.p.z;
        EXPECT_EQ(c.code, result.GetPointClass()) << c.p.x << " " << c.p.y << " " << c.p.z;
        // The refused row ends here: its class is unknown, and PointOf needs an element to
        // evaluate.
        if (c.status != 1000)
            continue;
        if (c.solid >= 0) {
            EXPECT_EQ(c.solid ? inside : outside, result.GetObject());
            EXPECT_EQ(0.0, result.GetDeviation());
        } else {
            // The boundary rows do not say which face, edge or vertex is meant; it is enough that
            // the element found passes through the query point.
            EXPECT_NEAR(0.0, (PointOf(result) - c.p).Length(), 1e-9);
        }
    }
}

TEST_F(GkBrepPointClassifyTest, RaysThroughEdgesAndCornersReadTheirSectors)
{
    // Component of a unit vector along a diagonal. The table mixes unit directions with longer
    // ones because the expected distance is a true length either way: from the origin along (1, 1,
    // 0) the edge is met at 1.414, not at 1.
    double const s = 1.0 / std::sqrt(2.0);
    // The solid field tells the region the ray starts in, not the one behind the hit: the ray from
    // (3, 3, 3) towards the cube expects the outside, the one from the centre to the same corner
    // the inside.
    struct Case {
        GkVector3d from, direction;
        long code;
        int solid;
        double distance;
    } const table[] = {
        {GkVector3d(0, 0, 0), GkVector3d(1, 1, 0), GK_POINT_ON_EDGE, 1, std::sqrt(2.0)},
        {GkVector3d(3, 3, 0.5), GkVector3d(-s, -s, 0), GK_POINT_ON_EDGE, 0, 2 * std::sqrt(2.0)},
        {GkVector3d(0, 0, 0), GkVector3d(1, 1, 1), GK_POINT_ON_VERTEX, 1, std::sqrt(3.0)},
        {GkVector3d(3, 3, 3), GkVector3d(-1, -1, -1), GK_POINT_ON_VERTEX, 0, 2 * std::sqrt(3.0)},
        {GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GK_POINT_ON_FACE, 1, 1.0},
        {GkVector3d(3, 0, 0), GkVector3d(1, 0, 0), GK_POINT_UNKNOWN, 0, 0.0}, // meets nothing
    };
    for (Case const& c : table) {
        GkRegion* region = nullptr;
        GkPointClass hit;
        ASSERT_EQ(1000, cube->RayFire(c.from, c.direction, region, hit)) << c.code;
        EXPECT_EQ(c.code, hit.GetPointClass());
        EXPECT_EQ(c.solid ? inside : outside, region) << c.code;
        // A ray that meets nothing still succeeds and names its region, so only the distance goes
        // unchecked.
        if (c.code != GK_POINT_UNKNOWN)
            EXPECT_NEAR(c.distance, hit.GetDeviation(), 1e-9) << c.code;
    }
    ReportCapture reports;
    GkRegion* region = nullptr;
    GkPointClass hit;
    // A zero vector gives no direction to fire in, and is refused with 1007 rather than answered
    // as a miss.
    EXPECT_EQ(1007, cube->RayFire(GkVector3d(0, 0, 0), GkVector3d(0, 0, 0), region, hit));
}

TEST_F(GkBrepPointClassifyTest, SectorTestRefusesACurveWithoutLength)
{
    ReportCapture reports;
    GkTA<GkFace*> faces(ctx);
    GkTA<GkEdge*> edges(ctx);
    GkTA<GkVertex*> vertices(ctx);
    cube->GetFaces(faces);
    cube->GetEdges(edges);
    cube->GetVertices(vertices);
    GkBSplineCurve* dot = nullptr;
    ASSERT_EQ(1000, GkBSplineCurve::CreateDegenerateCurve(ctx, 3, vertices[0]->GetPoint(), dot));
    // Takes the curve over once creation has succeeded, so that it is freed on every way out of
    // the test.
    std::unique_ptr<GkCurve> owned(dot);
    GkPointClass onVertex;
    onVertex.SetPointClass(GK_POINT_ON_VERTEX);
    onVertex.SetObject(vertices[0]);
    // Starts as a real region so that the null expected after the refusal shows the call cleared
    // it.
    GkRegion* region = inside;
    EXPECT_EQ(1001, cube->LocalCurveSector(*dot, dot->GetNaturalInterval(), 2, onVertex, region));
    EXPECT_EQ(nullptr, region);

    // A curve shorter than ten tolerances is sampled inside its interval.
    double const tol = cube->GetTolerance();
    // Four tolerances long, coming down from above onto the top face at z = 1. The curve lies
    // outside the cube up to its end, so outside is the expected sector.
    std::unique_ptr<GkCurve> stub(Line(ctx, GkVector3d(0.2, 0.1, 1 + 4 * tol), GkVector3d(0.2, 0.1, 1)));
    GkPointClass onTop;
    // The class comes from a real query with the boundary flag on, so it carries the face and the
    // parameters of the touch.
    ASSERT_EQ(1000, cube->Point3DClassify(GkVector3d(0.2, 0.1, 1), tol, 1, onTop));
    ASSERT_EQ(GK_POINT_ON_FACE, onTop.GetPointClass());
    EXPECT_EQ(1000, cube->LocalCurveSector(*stub, stub->GetNaturalInterval(), 2, onTop, region));
    EXPECT_EQ(outside, region);
    EXPECT_EQ(1000, cube->LocalCurveSector(*stub, stub->GetNaturalInterval(), 1, onTop, region));
    EXPECT_EQ(outside, region);
}

TEST(GkBrepPointClassify, SingleRegionAndLaminaEdges)
{
    GkContext ctx{1000, 200, 200, 200};
    std::unique_ptr<GkBrep> sheet(exploded_box(ctx, GkVector3d(0, 0, 0), 2));
    ASSERT_NE(nullptr, sheet);
    GkPointClass result;
    // The faces of this box share no edges and so enclose nothing: even the centre belongs to the
    // infinite region.
    ASSERT_EQ(1000, sheet->Point3DClassify(GkVector3d(0, 0, 0), sheet->GetTolerance(), 0, result));
    EXPECT_EQ(GK_POINT_IN_REGION, result.GetPointClass());
    EXPECT_EQ(sheet->GetInfiniteRegion(), result.GetObject());

    GkTA<GkEdge*> lamina(ctx), wires(ctx), all(ctx);
    ASSERT_EQ(1000, sheet->GetLaminaEdges(lamina));
    ASSERT_EQ(1000, sheet->GetWireEdges(wires));
    sheet->GetEdges(all);
    // Six faces with four edges of their own make 24, where a closed cube shares 12 edges between
    // its faces and has no lamina edge.
    EXPECT_EQ(24ul, lamina.GetSize());
    EXPECT_EQ(0ul, wires.GetSize());
    for (unsigned long i = 0; i < lamina.GetSize(); ++i)
        EXPECT_EQ(all[i], lamina[i]); // edge-list order

    std::unique_ptr<GkBrep> cube(box(ctx, GkVector3d(0, 0, 0), 2));
    // The array still holds the 24 edges of the sheet, so the size of 0 also shows that the query
    // empties what it is given.
    ASSERT_EQ(1000, cube->GetLaminaEdges(lamina));
    EXPECT_EQ(0ul, lamina.GetSize());
    // Wires are added to the closed cube so that the wire query has something to find; its
    // boundary edges must stay out of the count.
    ASSERT_EQ(1000, MakeWireChain(*cube, 2));
    ASSERT_EQ(1000, cube->GetWireEdges(wires));
    EXPECT_EQ(2ul, wires.GetSize());
}

TEST(GkBrepPointClassify, RandomPointsAgainstCurvedSolids)
{
    GkContext ctx{1000, 200, 200, 200};
    double const r = 0.75;
    std::unique_ptr<GkBrep> rod(cylinder(ctx, GkVector3d(0, 0, -1), r, 2.0));
    std::unique_ptr<GkBrep> holed(box_minus_cylinder(ctx, 0.5));
    ASSERT_NE(nullptr, rod);
    ASSERT_NE(nullptr, holed);
    EXPECT_EQ(1000, holed->ValidateCounts(7, 15, 10, 0, 0, 15, 2, 2));
    // The formulas are plain function pointers, which only lambdas without captures convert to.
    // That is why the radii stand in them as literals: 0.5625 is 0.75 squared and 0.25 is 0.5
    // squared. They must change together with the solids built above.
    struct Solid {
        char const* name;
        GkBrep* brep;
        bool (*inside)(GkVector3d const&);
        double (*clearance)(GkVector3d const&);
    } const solids[] = {
        {"cylinder", rod.get(), [](GkVector3d const& p) { return p.x * p.x + p.y * p.y < 0.5625 && std::fabs(p.z) < 1; },
         [](GkVector3d const& p) {
             // Measures to the unbounded wall and end planes, so it never exceeds the true
             // distance. It may reject a point that is far from the rod, such as (1.2, 0, 1),
             // which lies in an end plane, but it accepts none that is too near.
             return std::fmin(std::fabs(std::sqrt(p.x * p.x + p.y * p.y) - 0.75), std::fabs(std::fabs(p.z) - 1));
         }},
        {"box minus cylinder", holed.get(),
         [](GkVector3d const& p) {
             return std::fmax(std::fabs(p.x), std::fmax(std::fabs(p.y), std::fabs(p.z))) < 1 &&
                    p.x * p.x + p.y * p.y > 0.25;
         },
         [](GkVector3d const& p) {
             // Exact inside the cube and a lower bound outside: (1.2, 1.2, 0) gives 0.2 although
             // the nearest edge is 0.283 away.
             double const faces = std::fabs(std::fmax(std::fabs(p.x), std::fmax(std::fabs(p.y), std::fabs(p.z))) - 1);
             return std::fmin(faces, std::fabs(std::sqrt(p.x * p.x + p.y * p.y) - 0.5));
         }},
    };
    // One generator serves both solids, so changing the first solid, its count or its clearance
    // also changes the points tried on the second.
    std::mt19937 random(11);
    std::uniform_real_distribution<double> u(-1.3, 1.3);
    for (Solid const& solid : solids) {
        GkRegion* outside = solid.brep->GetInfiniteRegion();
        int tested = 0;
        while (tested < 30) {
            GkVector3d const p(u(random), u(random), u(random));
            if (solid.clearance(p) < 1e-2)
                continue; // clear of the boundary by more than the rays' band
            // Only points that pass the clearance test count, so each solid gets its full 30.
            ++tested;
            GkPointClass result;
            ASSERT_EQ(1000, solid.brep->Point3DClassify(p, solid.brep->GetTolerance(), 1, result))
                << solid.name << " " << p.x << " " << p.y << " " << p.z;
            ASSERT_EQ(GK_POINT_IN_REGION, result.GetPointClass());
            EXPECT_EQ(solid.inside(p), result.GetObject() != outside)
                << solid.name << " " << p.x << " " << p.y << " " << p.z;
        }
    }
}

// A whole torus is one face running round its whole domain, so a ray's hit on
// it is kept without the trims being asked: the answers are those of the
// closed form, and no trimmed-surface tree is made for them.
TEST(GkBrepPointClassify, RandomPointsAgainstAWholeTorus)
{
    GkContext ctx{1000, 200, 200, 200};
    std::unique_ptr<GkBrep> torus(new (ctx) GkBrep);
    torus->SetTolerance(1e-6);
    GkPrimitiveCreation builder(torus->GetInfiniteRegion(), 0);
    ASSERT_EQ(1000, builder.CreateTorus(2.0, 1.0, 0.0, 360.0, GkAxis2Placement()));
    GkTA<GkFace*> faces(ctx);
    torus->GetFaces(faces);
    ASSERT_EQ(1u, faces.GetSize());
    GkSurface const* surface = faces[0]->GetSurfacePointer();
    ASSERT_NE(nullptr, surface);
    // Distance from the circle of radius 2 that the tube runs round; below 1 the point is in the
    // solid. The origin gives 2 and is outside, (2, 0, 0.5) gives 0.5 and is inside.
    auto tube = [](GkVector3d const& p) { return std::hypot(std::hypot(p.x, p.y) - 2.0, p.z); };
    GkRegion* outside = torus->GetInfiniteRegion();
    std::mt19937 random(5);
    // Slightly wider than the torus, which reaches 3 across and 1 up, so that points fall on both
    // sides of its surface.
    std::uniform_real_distribution<double> across(-3.3, 3.3), up(-1.3, 1.3);
    int tested = 0;
    while (tested < 40) {
        // The first point is the middle of the hole, outside though surrounded by the solid. It
        // passes the clearance test, so the count moves on and the rest are random.
        GkVector3d const p = tested == 0 ? GkVector3d(0, 0, 0) : GkVector3d(across(random), across(random), up(random));
        if (std::fabs(tube(p) - 1.0) < 1e-2)
            continue; // clear of the boundary by more than the rays' band
        ++tested;
        GkPointClass result;
        ASSERT_EQ(1000, torus->Point3DClassify(p, torus->GetTolerance(), 1, result)) << p.x << " " << p.y << " " << p.z;
        ASSERT_EQ(GK_POINT_IN_REGION, result.GetPointClass());
        EXPECT_EQ(tube(p) < 1.0, result.GetObject() != outside) << p.x << " " << p.y << " " << p.z;
    }
    // Looks the cache up without creating it; the creating call would make the very entry that
    // must be absent.
    EXPECT_EQ(nullptr, GkCacheMgr::GetObjectCache(GK_CACHE_TRIM_SURFACE, surface));
}

// A slab with a grid of studs: rays along the rows cross many studs and the
// slab's top face has a hole under every stud, so a point's answer depends on
// the nearest of many boundaries along each ray.
TEST(GkBrepPointClassify, RandomPointsAgainstAStudBlock)
{
    GkContext ctx{20000, 2000, 2000, 200};
    int const k = 5;
    double const w = 2.0 * k + 1.0;
    std::unique_ptr<GkBrep> block(stud_block(ctx, k));
    ASSERT_NE(nullptr, block);
    GkRegion* outside = block->GetInfiniteRegion();
    // Studs stand on [2i + 1, 2i + 2] in x and y, from z = 1 to 2.
    auto clearance = [&](GkVector3d const& p) {
        // Every face of the block lies in a plane at a whole number, so the distance to the
        // nearest such plane never exceeds the distance to the boundary. It also drops harmless
        // points, such as those at x = 3.01 deep in the slab.
        auto toGrid = [](double v) { return std::fabs(v - std::round(v)); };
        return std::fmin(std::fmin(toGrid(p.x), toGrid(p.y)), toGrid(p.z));
    };
    auto inStud = [&](double v) {
        double const f = std::floor(v);
        // Studs start at odd numbers: 3.4 has floor 3 and is in a stud, 4.4 has floor 4 and is in
        // a gap. With w = 11 the upper bound keeps out 11.2, whose floor is odd too.
        return v > 1.0 && v < w - 1.0 && (long)f % 2 == 1;
    };
    auto inside = [&](GkVector3d const& p) {
        bool const onSlab = p.x > 0 && p.x < w && p.y > 0 && p.y < w;
        // The strict limits leave out z = 1, where a stud joins the slab, but the clearance test
        // has already dropped points that close to it.
        return onSlab && ((p.z > 0 && p.z < 1) || (p.z > 1 && p.z < 2 && inStud(p.x) && inStud(p.y)));
    };
    std::mt19937 random(23);
    std::uniform_real_distribution<double> xy(-0.5, w + 0.5), z(-0.5, 2.5);
    int tested = 0, in = 0;
    while (tested < 120) {
        GkVector3d const p(xy(random), xy(random), z(random));
        if (clearance(p) < 2e-2)
            continue;
        ++tested;
        GkPointClass result;
        ASSERT_EQ(1000, block->Point3DClassify(p, block->GetTolerance(), 0, result))
            << p.x << " " << p.y << " " << p.z;
        ASSERT_EQ(GK_POINT_IN_REGION, result.GetPointClass());
        EXPECT_EQ(inside(p), result.GetObject() != outside) << p.x << " " << p.y << " " << p.z;
        in += inside(p) ? 1 : 0;
    }
    // Between 21 and 99 of the 120 points must be inside, so a classifier that gave one fixed
    // answer could not pass.
    EXPECT_GT(in, 20); // both answers are asked for
    EXPECT_LT(in, 100);
}

// The slab's top face has a hole under every stud. With the cache's leaves
// left unclassified every answer comes from a ray in the face's parameters,
// which crosses a row of holes: the answer is the piece at its start.
TEST(GkBrepPointClassify, RaysAcrossAFaceWithARowOfHoles)
{
    GkContext ctx{20000, 2000, 2000, 200};
    int const k = 6;
    double const w = 2.0 * k + 1.0;
    std::unique_ptr<GkBrep> block(stud_block(ctx, k));
    ASSERT_NE(nullptr, block);
    GkTA<GkFace*> faces(ctx);
    block->GetFaces(faces);
    GkFace* top = nullptr;
    // The top face is known by its loops: one outer boundary and one ring for each stud, 37 in all
    // for k = 6.
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        GkTA<GkLoop*> loops(ctx);
        faces[i]->GetLoops(loops);
        if (loops.GetSize() == (unsigned long)(k * k + 1))
            top = faces[i];
    }
    ASSERT_NE(nullptr, top);
    GkTrimSrfCache* cache = static_cast<GkTrimSrfCache*>(
        GkCacheMgr::GetOrCreateObjectCache(GK_CACHE_TRIM_SURFACE, top->GetSurface()));
    ASSERT_NE(nullptr, cache);
    // A cache without implanted trims passes points without testing them against the loops, and
    // the holes would go unseen.
    ASSERT_EQ(1, cache->m_bTrimsImplanted);
    cache->m_bContainmentMarked = 0;
    GkExtent2d const domain = top->GetUVDomain();
    std::mt19937 random(29);
    std::uniform_real_distribution<double> s(0.0, 1.0);
    auto toGrid = [](double v) { return std::fabs(v - std::round(v)); };
    auto inStud = [&](double v) { return v > 1.0 && v < w - 1.0 && (long)std::floor(v) % 2 == 1; };
    int tested = 0, holes = 0;
    while (tested < 150) {
        // Sampled in the face's parameters, which the query takes, then evaluated in space, where
        // the stud pattern gives the expected answer.
        GkVector2d const uv = domain.Evaluate(s(random), s(random));
        GkVector3d p;
        ASSERT_EQ(1000, top->GetSurface()->EvaluatePoint(uv, p));
        if (std::fmin(toGrid(p.x), toGrid(p.y)) < 1e-2 || p.x <= 0 || p.y <= 0 || p.x >= w || p.y >= w)
            continue;
        ++tested;
        bool const hole = inStud(p.x) && inStud(p.y);
        holes += hole ? 1 : 0;
        GkPointClass result;
        ASSERT_EQ(1000, top->PointClassify(uv, 0, 1, result));
        // A point in a hole is a successful answer with an unknown class, so the status alone does
        // not tell a hole from the face.
        EXPECT_EQ(hole ? GK_POINT_UNKNOWN : GK_POINT_ON_FACE, result.GetPointClass()) << p.x << " " << p.y;
    }
    EXPECT_GT(holes, 10);
    cache->m_bContainmentMarked = 1;
}

} // namespace
