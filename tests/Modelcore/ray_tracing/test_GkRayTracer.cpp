// Rays through the voxel grid: a unit sphere hit from above, distance limits,
// misses and refused rays that leave the record alone, skipping the patch
// just hit, the 12-triangle box in both modes, stacked faces of three to five
// corners met twice, the grid's size by the amount of geometry, and seeded
// rays at the exact torus against its implicit form; surfaces prepared only
// for the rays that can reach them.

#include "support/GkPolyFixtures.h"
#include "support/GkSlotIndex.h"
#include "support/GkSolidFixtures.h"
#include "support/GkTestSupport.h"

#include "GkBrep.h"
#include "GkContext.h"
#include "GkGrid.h"
#include "GkPlane.h"
#include "GkPoly.h"
#include "GkRayTracer.h"
#include "GkSolutionArray.h"
#include "GkSphere.h"
#include "GkSurfaceCache.h"
#include "gkgu_tsect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <type_traits>
#include <vector>

using namespace gktest;

namespace {

GkExtent2d Box2(double u0, double v0, double u1, double v1)
{
    return GkExtent2d(GkVector2d(u0, v0), GkVector2d(u1, v1));
}

// A record whose every entry the tracer must leave alone on a miss.
GkSolution Sentinel()
{
    GkSolution s;
    s.m_lNumParameters = 3;
    s.m_sStart.m_dValue = -7.0;
    for (int i = 0; i < 10; ++i)
        s.m_sStart.m_dParameters[i] = 100.0 + i;
    return s;
}

void ExpectSentinel(GkSolution const& s)
{
    EXPECT_EQ(3u, s.m_lNumParameters);
    EXPECT_EQ(-7.0, s.m_sStart.m_dValue);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(100.0 + i, s.m_sStart.m_dParameters[i]);
    EXPECT_EQ(0u, s.m_lNumObjects);
}

// The number of voxels along x: the first index at which the grid has none.
long VoxelsPerAxis(GkGrid const* grid)
{
    for (long n = 1; n <= 64; ++n) {
        long index[3] = {n, 0, 0};
        if (!grid->GetVoxel(index))
            return n;
    }
    return -1;
}

// A tracer over one polygon mesh alone (null when it cannot be made).
std::unique_ptr<GkRayTracer> MeshTracer(GkContext& ctx, GkPolyBrep* mesh)
{
    GkTA<GkBrep*> noBreps(ctx);
    GkTA<GkPolyBrep*> polys(ctx);
    polys.Add(mesh);
    GkRayTracer* made = nullptr;
    if (GkRayTracer::CreateRayTracer(ctx, noBreps, polys, GkVector3d(0, 0, 0), 0, made) != 1000) {
        delete made;
        return nullptr;
    }
    return std::unique_ptr<GkRayTracer>(made);
}

// The solver's local solve on a lone node, as its search calls it.
long SolveOneNode(GkLSI3GlobalSolver& solver, GkTreeNode* node, int& found, GkSolution& s)
{
    int zero = 0;
    GkTreeNode* tuple[1] = {node};
    return solver.LocalSolve(tuple, zero, found, s);
}
// The distance at which the literal test meets face f (bounded by the
// sphere of centre C and radius r) along O + t D, or -1.
double LiteralHit(GkPolyFace* f, GkVector3d const& C, double r, GkVector3d const& O, GkVector3d const& D)
{
    if ((O + ((C - O).Dot(D)) * D - C).LengthSquared() > r * r)
        return -1.0;
    GkPolyEdge* first = f->GetOuterLoop() ? f->GetOuterLoop()->GetFirstPolyEdge() : nullptr;
    double t = 0.0;
    if (!first || gkgu_LinePlaneIntersect(O, D, first->GetStartPoint(), f->GetNormal(0, 0), t) != 1000)
        return -1.0;
    GkVector3d const P = O + t * D;
    int inside = 0;
    if ((P - C).LengthSquared() > r * r || f->PointInPolygon(P, inside, 1) != 1000 || !inside || !(t > -1e-12))
        return -1.0;
    return t;
}

} // namespace

class RayTracing : public ::testing::Test {
protected:
    void SetUp() override
    {
        sphere.reset(new (ctx) GkSphere(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0),
                                        Box2(0, -90, 360, 90), 1.0, 0, 0, 0));
        GkExtent3d box(GkVector3d(-1.02, -1.02, -1.02));
        box.AddPoint3d(GkVector3d(1.02, 1.02, 1.02));
        unsigned long counts[3] = {10, 10, 10};
        GkGrid* grid = new (ctx) GkGrid(box, counts);
        tracer.reset(new (ctx) GkRayTracer(ctx, grid, 1e-8, 1e-10));
        ASSERT_EQ(1000, tracer->AddSurfaceToGrid(sphere.get(), 0.01, 20.0, 10.0, 0.0, 0.0, 0.001));
    }
    void TearDown() override
    {
        tracer.reset();
        sphere.reset();
    }

    long Fire(GkVector3d const& o, GkVector3d const& d, double max, int& hit, GkSolution& s)
    {
        return tracer->FireRay(o, d, max, hit, s, elements, enter, exit);
    }

    GkContext ctx{1000, 200, 200, 200};
    std::unique_ptr<GkSphere> sphere;
    std::unique_ptr<GkRayTracer> tracer;
    GkSArray<GkGridElement*> elements{ctx};
    GkTA<double> enter{ctx};
    GkTA<double> exit{ctx};
};

TEST_F(RayTracing, UnitSphereFromAbove)
{
    int hit = 0;
    GkSolution s;
    ASSERT_EQ(1000, Fire(GkVector3d(0, 0, 5), GkVector3d(0, 0, -1), 1e20, hit, s));
    ASSERT_EQ(1, hit);
    double const* p = s.m_sStart.m_dParameters;
    EXPECT_NEAR(4.0, p[0], 1e-9);
    EXPECT_NEAR(0.0, p[3], 1e-9);
    EXPECT_NEAR(0.0, p[4], 1e-9);
    EXPECT_NEAR(1.0, p[5], 1e-9);
    EXPECT_NEAR(0.0, p[6], 1e-9);
    EXPECT_NEAR(0.0, p[7], 1e-9);
    EXPECT_NEAR(1.0, p[8], 1e-9);
    ASSERT_EQ(1u, s.m_lNumObjects);
    EXPECT_EQ(sphere.get(), s.m_pObjects[0]);
    ASSERT_NE(nullptr, s.m_pNodes[0]);
    EXPECT_EQ(GK_PATCH_NODE, s.m_pNodes[0]->m_lKind);
    // The point lies on the surface at the reported (u, v).
    GkVector3d at;
    ASSERT_EQ(1000, sphere->EvaluatePoint(GkVector2d(p[1], p[2]), at));
    EXPECT_NEAR(0.0, (at - GkVector3d(p[3], p[4], p[5])).Length(), 1e-9);

    // The same ray again gives the same answer.
    GkSolution again;
    ASSERT_EQ(1000, Fire(GkVector3d(0, 0, 5), GkVector3d(0, 0, -1), 1e20, hit, again));
    ASSERT_EQ(1, hit);
    EXPECT_EQ(p[0], again.m_sStart.m_dParameters[0]);
}

// Nothing nearer than the limit, a ray past the box, and refused rays: hit 0
// (or a refusal) and the record as the caller left it.
TEST_F(RayTracing, MissesLeaveTheRecordAlone)
{
    double const nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        GkVector3d origin, direction;
        double max;
        long status;
    } const cases[] = {
        {GkVector3d(0, 0, 5), GkVector3d(0, 0, -1), 3.9, 1000},
        {GkVector3d(0, 0, 5), GkVector3d(0, 0, 1), 1e20, 1000},
        {GkVector3d(5, 5, 5), GkVector3d(1, 0, 0), 1e20, 1000},
        {GkVector3d(0, 0, 5), GkVector3d(0, 0, -2), 1e20, 1007},
        {GkVector3d(0, 0, 5), GkVector3d(0, 0, 0), 1e20, 1007},
        {GkVector3d(nan, 0, 5), GkVector3d(0, 0, -1), 1e20, 1007},
        {GkVector3d(0, 0, 5), GkVector3d(0, nan, -1), 1e20, 1007},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.max);
        ReportCapture reports;
        GkSolution s = Sentinel();
        int hit = 0;
        EXPECT_EQ(c.status, Fire(c.origin, c.direction, c.max, hit, s));
        if (c.status == 1000)
            EXPECT_EQ(0, hit);
        else
            EXPECT_EQ(1, reports.Count(1007));
        ExpectSentinel(s);
    }
}

// Skipping the patch just hit lets the ray through to the far side, as a
// shadow ray started on that patch must.
TEST_F(RayTracing, SkippedPatchIsPassedThrough)
{
    GkVector3d const origin(0.1, 0.2, 5), down(0, 0, -1);
    int hit = 0;
    GkSolution first;
    ASSERT_EQ(1000, Fire(origin, down, 1e20, hit, first));
    ASSERT_EQ(1, hit);
    double const top = std::sqrt(1.0 - 0.05);
    EXPECT_NEAR(5.0 - top, first.m_sStart.m_dParameters[0], 1e-9);
    tracer->m_pSkipElement = first.m_pNodes[0];
    GkSolution second;
    ASSERT_EQ(1000, Fire(origin, down, 1e20, hit, second));
    ASSERT_EQ(1, hit);
    EXPECT_NEAR(5.0 + top, second.m_sStart.m_dParameters[0], 1e-9);
    EXPECT_NEAR(-top, second.m_sStart.m_dParameters[5], 1e-9);
    EXPECT_NEAR(-top, second.m_sStart.m_dParameters[8], 1e-9); // outward normal below
    EXPECT_NE(first.m_pNodes[0], second.m_pNodes[0]);
    // Not reset by the tracer.
    EXPECT_EQ(first.m_pNodes[0], tracer->m_pSkipElement);
}

// The solver keeps no crossing at or beyond the line parameter its caller
// can still use: the ray from (0, 0, 5) meets the sphere's top at 4.
TEST_F(RayTracing, SolverTakesNoCrossingFromTheFarthestUsefulParameterOn)
{
    int hit = 0;
    GkSolution first;
    ASSERT_EQ(1000, Fire(GkVector3d(0, 0, 5), GkVector3d(0, 0, -1), 1e20, hit, first));
    ASSERT_EQ(1, hit);
    GkTreeNode* node = first.m_pNodes[0];
    ASSERT_NE(nullptr, node);
    GkLSI3GlobalSolver solver(nullptr, GkExtent2d(GkVector2d(-1e20, -1e20), GkVector2d(1e20, 1e20)),
                              GkVector3d(0, 0, 5), GkVector3d(0, 0, -1), nullptr, 1, 1e-8, 1e-10);
    EXPECT_EQ(1e20, solver.m_dFarthest);
    struct Case {
        double farthest;
        int found;
    } const cases[] = {{1e20, 1}, {4.001, 1}, {3.999, 0}, {0.0, 0}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.farthest);
        solver.m_dFarthest = c.farthest;
        GkSolution s;
        int found = 0;
        ASSERT_EQ(1000, SolveOneNode(solver, node, found, s));
        EXPECT_EQ(c.found, found);
        if (found) {
            EXPECT_NEAR(4.0, s.m_sStart.m_dParameters[0], 1e-9);
        }
    }
}

// The same on a plane patch, whose box lies across the whole ray: the plane
// z = x over [-1, 1]^2 in x and y, met by the ray from (0.2, 0.3, 5) at 4.8.
// Parameters of use that end just past or short of that crossing, or short
// of it where the ray is still within the patch's box; likewise from
// (0.7, -0.4, 3), crossing at 2.3.
TEST(RayTracingSolver, PlanePatchCrossingTakenOnlyBeforeTheFarthestUsefulParameter)
{
    GkContext ctx{1000, 200, 200, 200};
    double const r = std::sqrt(0.5);
    std::unique_ptr<GkPlane> plane(new (ctx) GkPlane(GkVector3d(0, 0, 0), GkVector3d(r, 0, r), GkVector3d(0, 1, 0),
                                                     GkVector2d(1, 1), Box2(-1 / r, -1, 1 / r, 1)));
    GkExtent3d box(GkVector3d(-1.1, -1.1, -1.1));
    box.AddPoint3d(GkVector3d(1.1, 1.1, 1.1));
    unsigned long counts[3] = {10, 10, 10};
    std::unique_ptr<GkRayTracer> tracer(new (ctx) GkRayTracer(ctx, new (ctx) GkGrid(box, counts), 1e-8, 1e-10));
    ASSERT_EQ(1000, tracer->AddSurfaceToGrid(plane.get(), 0.01, 20.0, 10.0, 0.0, 0.0, 0.001));
    GkVector3d const origin(0.2, 0.3, 5), down(0, 0, -1);
    int hit = 0;
    GkSolution first;
    GkSArray<GkGridElement*> unused(ctx);
    GkTA<double> enter(ctx), exit(ctx);
    ASSERT_EQ(1000, tracer->FireRay(origin, down, 1e20, hit, first, unused, enter, exit));
    ASSERT_EQ(1, hit);
    EXPECT_NEAR(4.8, first.m_sStart.m_dParameters[0], 1e-9);
    GkTreeNode* node = first.m_pNodes[0];
    ASSERT_NE(nullptr, node);
    struct Case {
        GkVector3d origin;
        double farthest;
        int found;
    } const cases[] = {{origin, 1e20, 1}, {origin, 4.8 + 1e-6, 1}, {origin, 4.8 - 1e-6, 0},
                       {origin, 4.5, 0},  {origin, 0.0, 0},        {GkVector3d(0.7, -0.4, 3), 2.3 + 1e-6, 1},
                       {GkVector3d(0.7, -0.4, 3), 2.3 - 1e-6, 0}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.farthest);
        GkLSI3GlobalSolver solver(nullptr, GkExtent2d(GkVector2d(-1e20, -1e20), GkVector2d(1e20, 1e20)), c.origin,
                                  down, nullptr, 1, 1e-8, 1e-10);
        solver.m_dFarthest = c.farthest;
        GkSolution s;
        int found = 0;
        ASSERT_EQ(1000, SolveOneNode(solver, node, found, s));
        EXPECT_EQ(c.found, found);
        if (found) {
            EXPECT_NEAR(c.origin.z - c.origin.x, s.m_sStart.m_dParameters[0], 1e-9);
            EXPECT_NEAR(c.origin.x, s.m_sStart.m_dParameters[5], 1e-9);
        }
    }
}

// The triangulated box [0, 1]^3: polygon hits carry the distance, no UV, the
// point and the face. First-hit mode takes the first face a voxel's node
// yields, which need not be the nearest.
TEST(RayTracingPolygons, TwelveTriangleBox)
{
    GkContext ctx{1000, 200, 200, 200};
    std::unique_ptr<GkPolyBrep> mesh(new (ctx) GkPolyBrep(1e-6, 50, 50, 30, 30, 30, 30, 30));
    ASSERT_EQ(1000, polyfix::BuildShared(mesh.get(), polyfix::TriangleCube(1.0)));
    std::unique_ptr<GkRayTracer> tracer = MeshTracer(ctx, mesh.get());
    ASSERT_TRUE(tracer);
    EXPECT_EQ(10, VoxelsPerAxis(tracer->GetGrid()));
    GkExtent3d const box = tracer->GetBoundingBox();
    EXPECT_NEAR(-std::sqrt(3.0) / 100.0, box.GetMin().x, 1e-5); // the mesh's box carries its tolerance
    struct Case {
        GkVector3d origin, direction;
        long firstHit;
        double t;
        GkVector3d normal;
    } const cases[] = {
        {GkVector3d(0.3, 0.4, 5), GkVector3d(0, 0, -1), 0, 4.0, GkVector3d(0, 0, 1)},
        {GkVector3d(0.3, 0.4, 0.5), GkVector3d(0, 0, -1), 0, 0.5, GkVector3d(0, 0, -1)},
        {GkVector3d(-2, 0.7, 0.2), GkVector3d(1, 0, 0), 0, 2.0, GkVector3d(-1, 0, 0)},
        {GkVector3d(0.5, 0.5, 0.5), GkVector3d(0.6, 0.0, 0.8), 1, 0.625, GkVector3d(0, 0, 1)},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.t);
        tracer->m_bFirstHit = c.firstHit;
        GkSolution s;
        int hit = 0;
        GkSolutionArray unused;
        ASSERT_EQ(1000, tracer->FireRay(c.origin, c.direction, 1e20, hit, s, unused));
        ASSERT_EQ(1, hit);
        double const* p = s.m_sStart.m_dParameters;
        EXPECT_NEAR(c.t, p[0], 1e-12);
        EXPECT_EQ(1e20, p[1]);
        EXPECT_EQ(1e20, p[2]);
        GkVector3d const at = c.origin + c.t * c.direction;
        EXPECT_NEAR(0.0, (GkVector3d(p[3], p[4], p[5]) - at).Length(), 1e-12);
        ASSERT_EQ(1u, s.m_lNumObjects);
        ASSERT_TRUE(s.m_pObjects[0]->IsKindOf(GK_TYPE_POLY_FACE));
        GkVector3d const n = static_cast<GkPolyFace*>(s.m_pObjects[0])->GetNormal(0, 0);
        EXPECT_NEAR(0.0, (n - c.normal).Length(), 1e-12);
    }
    tracer->m_bFirstHit = 1;
    {
        GkSolution s;
        int hit = 0;
        GkSolutionArray unused;
        ASSERT_EQ(1000, tracer->FireRay(GkVector3d(0.3, 0.4, 5), GkVector3d(0, 0, -1), 1e20, hit, s, unused));
        ASSERT_EQ(1, hit);
        double const t = s.m_sStart.m_dParameters[0];
        EXPECT_TRUE(std::fabs(t - 4.0) < 1e-12 || std::fabs(t - 5.0) < 1e-12) << t;
    }
    // Past the box, and a ray the box is behind.
    for (GkVector3d const& o : {GkVector3d(3, 3, 3), GkVector3d(0.5, 0.5, 2)}) {
        GkSolution s = Sentinel();
        int hit = 1;
        GkSolutionArray unused;
        ASSERT_EQ(1000, tracer->FireRay(o, GkVector3d(0, 0, 1), 1e20, hit, s, unused));
        EXPECT_EQ(0, hit);
        ExpectSentinel(s);
    }
}

// Flat faces of three, four and five corners stacked at z = 1, 2 and 3, met
// straight up and straight down: each ray's nearest face at its exact
// distance, and the same answer to the bit when the ray comes again and
// reads the copies of the faces the first one made.
TEST(RayTracingPolygons, StackedFacesOfThreeFourAndFiveCornersTwice)
{
    GkContext ctx{1000, 200, 200, 200};
    std::unique_ptr<GkPolyBrep> mesh(new (ctx) GkPolyBrep(1e-6, 50, 50, 30, 30, 30, 30, 30));
    polyfix::Mesh stack;
    stack.points = {GkVector3d(0, 0, 1), GkVector3d(1, 0, 1), GkVector3d(0, 1, 1),
                    GkVector3d(0, 0, 2), GkVector3d(2, 0, 2), GkVector3d(2, 2, 2), GkVector3d(0, 2, 2),
                    GkVector3d(0, 0, 3), GkVector3d(3, 0, 3), GkVector3d(3, 3, 3), GkVector3d(1.5, 4, 3),
                    GkVector3d(0, 3, 3)};
    stack.faces = {{0, 1, 2}, {3, 4, 5, 6}, {7, 8, 9, 10, 11}};
    ASSERT_EQ(1000, polyfix::BuildShared(mesh.get(), stack));
    GkTA<GkPolyFace*> faces(ctx);
    mesh->GetPolyFaces(faces);
    ASSERT_EQ(3u, faces.GetSize());
    std::unique_ptr<GkRayTracer> tracer = MeshTracer(ctx, mesh.get());
    ASSERT_TRUE(tracer);
    // The face met (its corner count; 0 none) and the distance.
    struct Case {
        double x, y, z, dz;
        unsigned long corners;
        double t;
    } const cases[] = {
        {0.25, 0.25, -1.0, 1.0, 3, 2.0}, {1.5, 0.5, -1.0, 1.0, 4, 3.0},  {2.5, 2.5, -1.0, 1.0, 5, 4.0},
        {1.5, 3.5, -1.0, 1.0, 5, 4.0},   {0.25, 0.25, 5.0, -1.0, 5, 2.0}, {1.5, 0.5, 2.5, -1.0, 4, 0.5},
        {0.25, 0.25, 1.5, -1.0, 3, 0.5}, {2.5, 3.8, -1.0, 1.0, 0, 0.0},   {5.0, 5.0, 5.0, -1.0, 0, 0.0},
    };
    for (int pass = 0; pass < 2; ++pass)
        for (Case const& c : cases) {
            SCOPED_TRACE(testing::Message() << pass << " " << c.x << " " << c.y << " " << c.z);
            GkVector3d const origin(c.x, c.y, c.z), direction(0.0, 0.0, c.dz);
            GkSolution s;
            int hit = -1;
            GkSolutionArray unused;
            ASSERT_EQ(1000, tracer->FireRay(origin, direction, 1e20, hit, s, unused));
            ASSERT_EQ(c.corners ? 1 : 0, hit);
            if (!hit)
                continue;
            double const* p = s.m_sStart.m_dParameters;
            EXPECT_EQ(c.t, p[0]);
            EXPECT_EQ(c.x, p[3]);
            EXPECT_EQ(c.y, p[4]);
            EXPECT_EQ(c.z + c.dz * c.t, p[5]);
            ASSERT_EQ(1u, s.m_lNumObjects);
            ASSERT_TRUE(s.m_pObjects[0]->IsKindOf(GK_TYPE_POLY_FACE));
            EXPECT_EQ(faces[c.corners - 3], static_cast<GkPolyFace*>(s.m_pObjects[0]));
        }
}

// Quads, a torus's triangles and a square face with a square hole, met by
// seeded rays from every side: each ray's answer is the nearest face that
// the literal test (sphere, plane crossing, sphere again, in-polygon) finds
// over every face, at the same distance to the bit.
TEST(RayTracingPolygons, SeededRaysAgreeWithEveryFaceTested)
{
    GkContext ctx{1000, 200, 200, 200};
    std::unique_ptr<GkPolyBrep> mesh(new (ctx) GkPolyBrep(1e-6, 50, 50, 30, 30, 30, 30, 30));
    ASSERT_EQ(1000, polyfix::BuildShared(mesh.get(), polyfix::QuadCube(2.0)));
    polyfix::Mesh ring = polyfix::Torus(800, 1.2, 0.3);
    for (GkVector3d& p : ring.points)
        p = p + GkVector3d(1.0, 1.0, 1.0);
    ASSERT_EQ(1000, polyfix::BuildShared(mesh.get(), ring));
    {
        // The holed square at z = 2.5 above the cube, outer loop counter-clockwise,
        // hole clockwise: rays through the hole meet the cube.
        double const tol = mesh->GetTolerance();
        GkPolyFace* face = new (mesh.get()) GkPolyFace(tol, mesh.get(), nullptr, nullptr);
        double const outer[4][2] = {{-0.5, -0.5}, {2.5, -0.5}, {2.5, 2.5}, {-0.5, 2.5}};
        double const inner[4][2] = {{0.5, 0.5}, {0.5, 1.5}, {1.5, 1.5}, {1.5, 0.5}};
        for (auto const* corners : {outer, inner}) {
            GkPolyVertex* v[4];
            for (int k = 0; k < 4; ++k) {
                v[k] = new (mesh.get()) GkPolyVertex(GkVector3d(corners[k][0], corners[k][1], 2.5), tol);
                mesh->AddVertex(v[k]);
            }
            GkPolyLoop* loop = nullptr;
            ASSERT_EQ(1000, face->StartEdgeLoop(loop));
            GkVector3d pendingEnd;
            GkPolyVertex* pendingVertex = nullptr;
            for (int k = 0; k < 4; ++k) {
                GkPolyEdge* edge = nullptr;
                ASSERT_EQ(1000, loop->AddEdge(tol, v[k]->GetPoint(), v[(k + 1) % 4]->GetPoint(), v[k], v[(k + 1) % 4],
                                              mesh.get(), edge, pendingEnd, pendingVertex));
            }
            ASSERT_EQ(1000, loop->FinishEdgeLoop(mesh.get(), pendingEnd));
        }
        face->GetNormal(0, 0);
    }
    GkTA<GkPolyFace*> faces(ctx);
    mesh->GetPolyFaces(faces);
    ASSERT_EQ(6u + 800u + 1u, faces.GetSize());
    std::unique_ptr<GkRayTracer> tracer = MeshTracer(ctx, mesh.get());
    ASSERT_TRUE(tracer);

    // The distance at which the literal test meets the face, or -1.
    auto literal = [](GkPolyFace* f, GkVector3d const& O, GkVector3d const& D) {
        GkVector3d C;
        double r = 0.0;
        if (f->ComputeSphereBound(0, C, r) != 1000)
            return -2.0;
        return LiteralHit(f, C, r, O, D);
    };
    std::mt19937 random(97);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    int hits = 0, holed = 0;
    for (int i = 0; i < 1500; ++i) {
        GkVector3d o(unit(random), unit(random), unit(random));
        if (o.LengthSquared() < 1e-6)
            continue;
        o.Unitize();
        o = GkVector3d(1.0, 1.0, 1.0) + 6.0 * o;
        GkVector3d d = GkVector3d(1.0 + 1.6 * unit(random), 1.0 + 1.6 * unit(random), 1.0 + 1.6 * unit(random)) - o;
        d.Unitize();
        double best = 1e20;
        GkPolyFace* expected = nullptr;
        for (unsigned long k = 0; k < faces.GetSize(); ++k) {
            double const t = literal(faces[k], o, d);
            ASSERT_NE(-2.0, t);
            if (t > -1.0 && t < best) {
                best = t;
                expected = faces[k];
            }
        }
        SCOPED_TRACE(i);
        GkSolution s;
        int hit = 0;
        GkSolutionArray unused;
        ASSERT_EQ(1000, tracer->FireRay(o, d, 1e20, hit, s, unused));
        ASSERT_EQ(expected != nullptr, hit == 1);
        if (!hit)
            continue;
        ++hits;
        EXPECT_EQ(best, s.m_sStart.m_dParameters[0]);
        GkPolyFace* got = static_cast<GkPolyFace*>(s.m_pObjects[0]);
        // Where two faces meet at the same distance either may answer.
        EXPECT_TRUE(got == expected || literal(got, o, d) == best);
        holed += got == faces[faces.GetSize() - 1];
    }
    EXPECT_GT(hits, 1000);
    EXPECT_GT(holed, 20);
}

// Tori of a few thousand and of sixty thousand triangles, the second's node
// table large enough for the grid to ask for its records along with the
// voxels' elements: every ray's nearest face and distance are those of the
// literal test over every face (a face whose sphere the ray misses is not
// met).
TEST(RayTracingPolygons, SeededRaysAtSmallAndLargeToriAgreeWithEveryFaceTested)
{
    struct Case {
        int triangles;
        int companions; // the grid asks for node records
        long voxels;    // a side
    } const table[] = {{3000, 0, 10}, {60000, 1, 20}};
    for (Case const& c : table) {
        SCOPED_TRACE(c.triangles);
        GkContext ctx{1000, 200, 200, 200};
        std::unique_ptr<GkPolyBrep> mesh(new (ctx) GkPolyBrep(1e-6, 50, 50, 30, 30, 30, 30, 30));
        ASSERT_EQ(1000, polyfix::BuildShared(mesh.get(), polyfix::Torus(c.triangles, 3.0, 1.0)));
        GkTA<GkPolyFace*> faces(ctx);
        mesh->GetPolyFaces(faces);
        std::unique_ptr<GkRayTracer> tracer = MeshTracer(ctx, mesh.get());
        ASSERT_TRUE(tracer);
        EXPECT_EQ(c.voxels, VoxelsPerAxis(tracer->GetGrid()));
        EXPECT_EQ(c.companions, tracer->GetGrid()->HasCompanions());
        std::vector<GkVector3d> centres(faces.GetSize());
        std::vector<double> radii(faces.GetSize());
        for (unsigned long k = 0; k < faces.GetSize(); ++k)
            ASSERT_EQ(1000, faces[k]->ComputeSphereBound(0, centres[k], radii[k]));
        auto literal = [&](unsigned long k, GkVector3d const& O, GkVector3d const& D) {
            return LiteralHit(faces[k], centres[k], radii[k], O, D);
        };
        std::mt19937 random(4242);
        std::uniform_real_distribution<double> unit(-1.0, 1.0);
        int hits = 0;
        for (int i = 0; i < 400; ++i) {
            GkVector3d o(unit(random), unit(random), unit(random));
            if (o.LengthSquared() < 1e-6)
                continue;
            o.Unitize();
            // From outside the grid, and from inside it for a quarter.
            o = (i % 4 ? 8.0 : 2.0) * o;
            GkVector3d d = GkVector3d(4.0 * unit(random), 4.0 * unit(random), 1.0 * unit(random)) - o;
            d.Unitize();
            double best = 1e20;
            long expected = -1;
            for (unsigned long k = 0; k < faces.GetSize(); ++k) {
                double const t = literal(k, o, d);
                if (t > -1.0 && t < best) {
                    best = t;
                    expected = (long)k;
                }
            }
            SCOPED_TRACE(i);
            GkSolution s;
            int hit = 0;
            GkSolutionArray unused;
            ASSERT_EQ(1000, tracer->FireRay(o, d, 1e20, hit, s, unused));
            ASSERT_EQ(expected >= 0, hit == 1);
            if (!hit)
                continue;
            ++hits;
            EXPECT_EQ(best, s.m_sStart.m_dParameters[0]);
            GkPolyFace* got = static_cast<GkPolyFace*>(s.m_pObjects[0]);
            // Where two faces meet at the same distance either may answer.
            long at = -1;
            for (unsigned long k = 0; k < faces.GetSize() && at < 0; ++k)
                at = faces[k] == got ? (long)k : -1;
            ASSERT_GE(at, 0);
            EXPECT_TRUE(at == expected || literal((unsigned long)at, o, d) == best);
        }
        EXPECT_GT(hits, 250);
    }
}

// 99 surfaces and no polygon faces give 10 voxels a side, 100 give 20;
// polygon faces count a hundredth each.
TEST(RayTracingGrid, SizedByTheAmountOfGeometry)
{
    GkContext ctx{1000, 200, 200, 200};
    struct Case {
        int torus, boxes;
        long voxels;
    } const cases[] = {{9, 3, 10}, {10, 0, 20}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.torus);
        std::vector<std::unique_ptr<GkBrep>> owned;
        GkTA<GkBrep*> breps(ctx);
        owned.emplace_back(bsplineTorus(ctx, c.torus));
        for (int i = 0; i < c.boxes; ++i)
            owned.emplace_back(box(ctx, GkVector3d(10.0 * (i + 1), 0, 0), 1.0));
        for (auto const& b : owned)
            breps.Add(b.get());
        GkTA<GkPolyBrep*> noPolys(ctx);
        GkRayTracer* made = nullptr;
        ASSERT_EQ(1000, GkRayTracer::CreateRayTracer(ctx, breps, noPolys, GkVector3d(0, 0, 0), 1, made));
        std::unique_ptr<GkRayTracer> tracer(made);
        EXPECT_EQ(c.voxels, VoxelsPerAxis(tracer->GetGrid()));
    }
    // 99,900 polygon faces count as 999: still 20 a side.
    std::unique_ptr<GkPolyBrep> sheet(new (ctx) GkPolyBrep(1e-6, 50, 50, 30, 30, 30, 30, 30));
    polyfix::Mesh m;
    int const nx = 225, ny = 222;
    for (int j = 0; j <= ny; ++j)
        for (int i = 0; i <= nx; ++i)
            m.points.push_back(GkVector3d((double)i / nx, (double)j / ny, 0.0));
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            int const a = j * (nx + 1) + i, b = a + 1, cc = a + nx + 2, d = a + nx + 1;
            m.faces.push_back({a, b, cc});
            m.faces.push_back({a, cc, d});
        }
    ASSERT_EQ(99900u, m.faces.size());
    ASSERT_EQ(1000, polyfix::BuildShared(sheet.get(), m));
    std::unique_ptr<GkRayTracer> tracer = MeshTracer(ctx, sheet.get());
    ASSERT_TRUE(tracer);
    EXPECT_EQ(20, VoxelsPerAxis(tracer->GetGrid()));
    GkSolution s;
    int hit = 0;
    GkSolutionArray unused;
    ASSERT_EQ(1000, tracer->FireRay(GkVector3d(0.3, 0.7, 1), GkVector3d(0, 0, -1), 1e20, hit, s, unused));
    ASSERT_EQ(1, hit);
    EXPECT_NEAR(1.0, s.m_sStart.m_dParameters[0], 1e-12);
}

// A direction given to the tracer leaves out the surfaces parallel to it:
// looking down the cylinder's axis only its caps are met.
TEST(RayTracingGrid, ParallelSurfacesLeftOut)
{
    GkContext ctx{1000, 200, 200, 200};
    std::unique_ptr<GkBrep> tube(cylinder(ctx, GkVector3d(0, 0, 0), 1.0, 2.0));
    ASSERT_NE(nullptr, tube);
    GkTA<GkBrep*> breps(ctx);
    breps.Add(tube.get());
    GkTA<GkPolyBrep*> noPolys(ctx);
    struct Case {
        GkVector3d direction;
        int hit;
    } const cases[] = {{GkVector3d(0, 0, -1), 0}, {GkVector3d(0, 0, 0), 1}};
    for (Case const& c : cases) {
        GkRayTracer* made = nullptr;
        ASSERT_EQ(1000, GkRayTracer::CreateRayTracer(ctx, breps, noPolys, c.direction, 1, made));
        std::unique_ptr<GkRayTracer> tracer(made);
        GkSolution s;
        int hit = 0;
        GkSolutionArray unused;
        // Sideways at the middle height: only the wall is in the way.
        ASSERT_EQ(1000, tracer->FireRay(GkVector3d(-5, 0.1, 1.0), GkVector3d(1, 0, 0), 1e20, hit, s, unused));
        EXPECT_EQ(c.hit, hit);
    }
}

// Seeded rays at the torus of exact rational patches (R = 3, r = 1) agree
// with the roots of its implicit equation along each ray.
TEST(RayTracingTorus, SeededRaysAgreeWithTheImplicitTorus)
{
    GkContext ctx{1000, 200, 200, 200};
    std::unique_ptr<GkBrep> torus(bsplineTorus(ctx, 8));
    GkTA<GkBrep*> breps(ctx);
    breps.Add(torus.get());
    GkTA<GkPolyBrep*> noPolys(ctx);
    GkRayTracer* made = nullptr;
    ASSERT_EQ(1000, GkRayTracer::CreateRayTracer(ctx, breps, noPolys, GkVector3d(0, 0, 0), 1, made));
    std::unique_ptr<GkRayTracer> tracer(made);
    auto f = [](GkVector3d const& p) {
        double const q = p.x * p.x + p.y * p.y + p.z * p.z + 9.0 - 1.0;
        return q * q - 36.0 * (p.x * p.x + p.y * p.y);
    };
    // The first root along the ray by fine sampling and bisection; grazing
    // rays (a sign change that is nearly a touch) are not decided here.
    auto oracle = [&](GkVector3d const& o, GkVector3d const& d, int& ambiguous) {
        ambiguous = 0;
        double const step = 0.005;
        double prev = f(o);
        for (double t = step; t < 20.0; t += step) {
            double const v = f(o + t * d);
            if ((prev > 0) != (v > 0)) {
                double a = t - step, b = t;
                for (int i = 0; i < 60; ++i) {
                    double const m = 0.5 * (a + b);
                    ((f(o + a * d) > 0) != (f(o + m * d) > 0) ? b : a) = m;
                }
                // A gradient nearly across the ray: a grazing crossing.
                GkVector3d const p = o + a * d;
                double const q = p.Dot(p) + 8.0;
                GkVector3d const g(4 * q * p.x - 72 * p.x, 4 * q * p.y - 72 * p.y, 4 * q * p.z);
                if (std::fabs(g.Dot(d)) < 0.05 * g.Length())
                    ambiguous = 1;
                return a;
            }
            prev = v;
        }
        return -1.0;
    };
    std::mt19937 random(20261228);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    int const rays = 10000;
    int hits = 0, decided = 0;
    for (int i = 0; i < rays; ++i) {
        GkVector3d o(unit(random), unit(random), unit(random));
        o.Unitize();
        o = 8.0 * o;
        GkVector3d const target(4.2 * unit(random), 4.2 * unit(random), 1.2 * unit(random));
        GkVector3d d = target - o;
        d.Unitize();
        int ambiguous = 0;
        double const expected = oracle(o, d, ambiguous);
        if (ambiguous)
            continue;
        ++decided;
        GkSolution s;
        int hit = 0;
        GkSolutionArray unused;
        ASSERT_EQ(1000, tracer->FireRay(o, d, 1e20, hit, s, unused));
        ASSERT_EQ(expected >= 0.0, hit == 1) << "ray " << i;
        if (hit) {
            ++hits;
            EXPECT_NEAR(expected, s.m_sStart.m_dParameters[0], 1e-8) << "ray " << i;
        }
    }
    EXPECT_GT(decided, rays * 9 / 10);
    EXPECT_GT(hits, rays / 4);
}

// The line-surface solver adds no virtual slot of its own beyond its
// destructor: the base's operations keep their slots and the four-argument
// local solve is a plain member.
TEST(RayTracingSolver, SlotsAreTheBaseSolvers)
{
    EXPECT_SLOT(SlotOf(&GkGlobalSolver::SolveBranch), &GkLSI3GlobalSolver::SolveBranch);
    EXPECT_SLOT(SlotOf(&GkGlobalSolver::IdenticalSolutions), &GkLSI3GlobalSolver::IdenticalSolutions);
    long (GkLSI3GlobalSolver::*two)(GkTreeNode**, int&) = &GkLSI3GlobalSolver::LocalSolve;
    long (GkGlobalSolver::*baseTwo)(GkTreeNode**, int&) = &GkGlobalSolver::LocalSolve;
    EXPECT_EQ(SlotOf(baseTwo), SlotOf(two));
    long (GkLSI3GlobalSolver::*four)(GkTreeNode**, int&, int&, GkSolution&) = &GkLSI3GlobalSolver::LocalSolve;
    EXPECT_EQ(-1, SlotOf(four));
    EXPECT_TRUE(std::has_virtual_destructor<GkLSI3GlobalSolver>::value);
    EXPECT_TRUE(std::has_virtual_destructor<GkRayTracer>::value);
}

// A plane's element is met by a ray only where the ray, within its reach,
// crosses the plane's parallelogram (or, along the plane, its box): the
// square [0, 2] x [0, 1] in z = 0, and the square of side 2 turned by 45
// degrees about z, whose box holds points the square does not.
TEST(RayTracingGrid, APlaneIsMetOnlyWhereARayCanCrossItsPatches)
{
    GkContext ctx{1000, 200, 200, 200};
    double const h = std::sqrt(0.5);
    std::unique_ptr<GkPlane> flat(new (ctx) GkPlane(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0),
                                                    GkVector2d(1, 1), Box2(0, 0, 2, 1)));
    std::unique_ptr<GkPlane> turned(new (ctx) GkPlane(GkVector3d(0, 0, 0), GkVector3d(h, h, 0), GkVector3d(-h, h, 0),
                                                      GkVector2d(1, 1), Box2(0, 0, 2, 2)));
    std::unique_ptr<GkSurfaceHierarchyElement> flatElement(
        new (ctx) GkSurfaceHierarchyElement(flat.get(), nullptr, 1e-8));
    std::unique_ptr<GkSurfaceHierarchyElement> turnedElement(
        new (ctx) GkSurfaceHierarchyElement(turned.get(), nullptr, 1e-8));
    GkVector3d const down(0, 0, -1), slant(-h, 0, -h), along(1, 0, 0);
    struct Case {
        GkSurfaceHierarchyElement* element;
        GkVector3d origin, direction;
        double reach;
        int met;
    } const cases[] = {
        {flatElement.get(), GkVector3d(1, 0.5, 1), down, 2.0, 1},          // crosses inside
        {flatElement.get(), GkVector3d(1, 0.5, 1), down, 0.5, 0},          // the plane beyond the reach
        {flatElement.get(), GkVector3d(1, 0.5, 1), down, 1.0, 1},          // the plane at the reach
        {flatElement.get(), GkVector3d(1, 0.5, -1), down, 5.0, 0},         // the plane behind the origin
        {flatElement.get(), GkVector3d(1, 0.5, 0), down, 5.0, 1},          // the origin on the plane
        {flatElement.get(), GkVector3d(2.5, 0.5, 1), down, 5.0, 0},        // beyond side u = 2
        {flatElement.get(), GkVector3d(2.0000001, 0.5, 1), down, 5.0, 1},  // within the room round it
        {flatElement.get(), GkVector3d(2.01, 0.5, 1), down, 5.0, 0},       // beyond the room
        {flatElement.get(), GkVector3d(1, -0.2, 1), down, 5.0, 0},         // beyond side v = 0
        {flatElement.get(), GkVector3d(3, 0.5, 1), slant, 5.0, 1},         // slanting onto side u = 2
        {flatElement.get(), GkVector3d(4, 0.5, 1), slant, 5.0, 0},         // slanting past it
        {flatElement.get(), GkVector3d(-1, 0.5, 0.5), along, 5.0, 0},      // along the plane, above it
        {flatElement.get(), GkVector3d(-1, 0.5, 0), along, 5.0, 1},        // along the plane, in it
        {flatElement.get(), GkVector3d(-1, 0.5, 0), along, 0.5, 0},        // in it, short of its box
        {turnedElement.get(), GkVector3d(0, 1.4, 1), down, 5.0, 1},        // inside the turned square
        {turnedElement.get(), GkVector3d(1.3, 0.1, 1), down, 5.0, 0},      // in its box, not in it
        {turnedElement.get(), GkVector3d(-1.3, 2.7, 1), down, 5.0, 0},     // the box's far corner
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.origin.x << " " << c.origin.y << " " << c.origin.z << " reach "
                                        << c.reach);
        EXPECT_EQ(c.met, c.element->MayBeMet(c.origin, c.direction, c.reach));
    }
}

// A tracer made for hits alone keeps a crossing of a holed face only where
// it lies on the face: not in the hole, next to the rim on either side, and
// on the rim itself, where the face's edge counts as the face's. Each ray's
// answer is checked by hand, for a tracer that implants every trim as well.
TEST(RayTracingGrid, HitsOnlyTracerKeepsCrossingsOnTheFaceAlone)
{
    GkContext ctx{1000, 200, 200, 200};
    std::unique_ptr<GkBrep> holed(box_minus_cylinder(ctx, 0.5));
    ASSERT_NE(nullptr, holed);
    GkTA<GkBrep*> breps(ctx);
    breps.Add(holed.get());
    GkTA<GkPolyBrep*> noPolys(ctx);
    GkRayTracer* made[2] = {nullptr, nullptr};
    ASSERT_EQ(1000, GkRayTracer::CreateRayTracer(ctx, breps, noPolys, GkVector3d(0, 0, 0), 2, made[0]));
    std::unique_ptr<GkRayTracer> every(made[0]);
    ASSERT_EQ(1000, GkRayTracer::CreateRayTracer(ctx, breps, noPolys, GkVector3d(0, 0, 0), 2, made[1], 1));
    std::unique_ptr<GkRayTracer> hitsOnly(made[1]);
    double const s = std::sqrt(0.5);
    GkVector3d const down(0, 0, -1), up(0, 0, 1);
    struct Case {
        GkVector3d origin, direction;
        int hit;
        double distance;
    } const cases[] = {
        {GkVector3d(0.75, 0, 2), down, 1, 1.0},          // the top face, well off the hole
        {GkVector3d(0.3, 0.3, 2), down, 0, 0.0},         // through the hole
        {GkVector3d(0, 0.499, 2), down, 0, 0.0},         // through the hole, a thousandth inside the rim
        {GkVector3d(0, 0.501, 2), down, 1, 1.0},         // the top face, a thousandth outside it
        {GkVector3d(0.4, 0.4, 2), down, 1, 1.0},         // the top face between the rim and a corner
        {GkVector3d(0, -0.5, 2), GkVector3d(0, s, -s), 1, std::sqrt(2.0)}, // the top face on the rim
        {GkVector3d(0.75, 0, -2), up, 1, 1.0},           // the bottom face
        {GkVector3d(0, 0, -2), up, 0, 0.0},              // up the hole's axis
        {GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), 1, 0.5}, // the hole's wall from its axis
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.origin.x << " " << c.origin.y << " " << c.origin.z);
        int hit[2] = {0, 0};
        GkSolution found[2];
        GkSolutionArray unused;
        ASSERT_EQ(1000, every->FireRay(c.origin, c.direction, 5.0, hit[0], found[0], unused));
        ASSERT_EQ(1000, hitsOnly->FireRay(c.origin, c.direction, 5.0, hit[1], found[1], unused));
        EXPECT_EQ(c.hit, hit[0]);
        EXPECT_EQ(c.hit, hit[1]);
        if (c.hit && hit[0] && hit[1]) {
            EXPECT_NEAR(c.distance, found[0].m_sStart.m_dParameters[0], 1e-9);
            EXPECT_NEAR(c.distance, found[1].m_sStart.m_dParameters[0], 1e-9);
        }
    }
    EXPECT_EQ(1000, hitsOnly->GetPreparationStatus());

    // Straight down, as the hidden-line rays go, the wall left out as
    // parallel to the rays: a ray down the wall meets the top face on the
    // rim alone.
    GkRayTracer* along[2] = {nullptr, nullptr};
    ASSERT_EQ(1000, GkRayTracer::CreateRayTracer(ctx, breps, noPolys, down, 2, along[0]));
    std::unique_ptr<GkRayTracer> everyDown(along[0]);
    ASSERT_EQ(1000, GkRayTracer::CreateRayTracer(ctx, breps, noPolys, down, 2, along[1], 1));
    std::unique_ptr<GkRayTracer> hitsOnlyDown(along[1]);
    struct Rim {
        double x, y;
        int hit;
    } const rims[] = {{0, 0.5, 1}, {0, -0.5, 1}, {-0.5, 0, 1}, {0.3, 0.4, 1}, {0, 0.499, 0}, {-0.3, 0.3, 0}};
    for (Rim const& r : rims) {
        SCOPED_TRACE(testing::Message() << "down at " << r.x << " " << r.y);
        int hit[2] = {0, 0};
        GkSolution found[2];
        GkSolutionArray unused;
        GkVector3d const origin(r.x, r.y, 2);
        ASSERT_EQ(1000, everyDown->FireRay(origin, down, 5.0, hit[0], found[0], unused));
        ASSERT_EQ(1000, hitsOnlyDown->FireRay(origin, down, 5.0, hit[1], found[1], unused));
        EXPECT_EQ(r.hit, hit[0]);
        EXPECT_EQ(r.hit, hit[1]);
        if (r.hit && hit[0] && hit[1]) {
            EXPECT_NEAR(1.0, found[0].m_sStart.m_dParameters[0], 1e-9);
            EXPECT_NEAR(1.0, found[1].m_sStart.m_dParameters[0], 1e-9);
        }
    }
}

// Straight-down rays, as the hidden-line rays go, onto the plane faces of
// the box with a round hole and of a stud block, clear of every edge: all
// around the hole (in it and on the face beside it, three hundredths of
// the radius from the rim and farther off; the top face and, from below,
// the bottom one, whose plane runs the other way round), into the face's
// corners, and into and between the stud block's square holes from inside
// and beside the studs. Each answer is checked by hand, for a tracer made
// for hits alone and for one that implants every trim.
TEST(RayTracingGrid, HitsOnlyTracerTellsPlaneFacesFromTheirHoles)
{
    GkContext ctx{1000, 200, 200, 200};
    std::unique_ptr<GkBrep> holed(box_minus_cylinder(ctx, 0.5));
    std::unique_ptr<GkBrep> studs(stud_block(ctx, 2));
    ASSERT_NE(nullptr, holed);
    ASSERT_NE(nullptr, studs);
    GkVector3d const down(0, 0, -1), up(0, 0, 1);
    struct Case {
        GkVector3d origin, direction;
        int hit;
        double distance;
    };
    std::vector<Case> holedCases, studCases;
    double const pi = 3.141592653589793;
    for (int k = 0; k < 12; ++k) {
        double const angle = (k * 30 + 7) * pi / 180.0, c = std::cos(angle), s = std::sin(angle);
        // The hole is crossed at both planes: nothing is met.
        holedCases.push_back({GkVector3d(0.3 * c, 0.3 * s, 2), down, 0, 0.0});
        holedCases.push_back({GkVector3d(0.3 * c, 0.3 * s, -2), up, 0, 0.0});
        holedCases.push_back({GkVector3d(0.75 * c, 0.75 * s, 2), down, 1, 1.0});
        holedCases.push_back({GkVector3d(0.75 * c, 0.75 * s, -2), up, 1, 1.0});
        // Three hundredths of the radius in from the rim and out from it.
        holedCases.push_back({GkVector3d(0.485 * c, 0.485 * s, 2), down, 0, 0.0});
        holedCases.push_back({GkVector3d(0.485 * c, 0.485 * s, -2), up, 0, 0.0});
        holedCases.push_back({GkVector3d(0.515 * c, 0.515 * s, 2), down, 1, 1.0});
        holedCases.push_back({GkVector3d(0.515 * c, 0.515 * s, -2), up, 1, 1.0});
    }
    for (int k = 0; k < 4; ++k) {
        double const x = k & 1 ? 0.95 : -0.95, y = k & 2 ? 0.95 : -0.95;
        holedCases.push_back({GkVector3d(x, y, 2), down, 1, 1.0});
        holedCases.push_back({GkVector3d(x, -y, -2), up, 1, 1.0});
    }
    // The slab [0, 5]^2 x [0, 1] with studs [1, 2] and [3, 4] each way up to
    // z = 2: from inside a stud the slab's top face has a hole there and the
    // ray goes on to its bottom face.
    for (int j = 0; j < 5; ++j) {
        for (int i = 0; i < 5; ++i) {
            int const inStud = (i & 1) && (j & 1);
            GkVector3d const at(i + 0.5 + 0.1 * (i - j), j + 0.5 - 0.05 * i, 1.5);
            studCases.push_back({at, down, 1, inStud ? 1.5 : 0.5});
        }
    }
    struct Solid {
        GkBrep* brep;
        std::vector<Case> const* cases;
    } const solids[] = {{holed.get(), &holedCases}, {studs.get(), &studCases}};
    for (Solid const& solid : solids) {
        GkTA<GkBrep*> breps(ctx);
        breps.Add(solid.brep);
        GkTA<GkPolyBrep*> noPolys(ctx);
        GkRayTracer* made[2] = {nullptr, nullptr};
        ASSERT_EQ(1000, GkRayTracer::CreateRayTracer(ctx, breps, noPolys, down, 2, made[0]));
        std::unique_ptr<GkRayTracer> every(made[0]);
        ASSERT_EQ(1000, GkRayTracer::CreateRayTracer(ctx, breps, noPolys, down, 2, made[1], 1));
        std::unique_ptr<GkRayTracer> hitsOnly(made[1]);
        for (Case const& c : *solid.cases) {
            SCOPED_TRACE(testing::Message() << c.origin.x << " " << c.origin.y << " " << c.origin.z);
            int hit[2] = {0, 0};
            GkSolution found[2];
            GkSolutionArray unused;
            ASSERT_EQ(1000, every->FireRay(c.origin, c.direction, 5.0, hit[0], found[0], unused));
            ASSERT_EQ(1000, hitsOnly->FireRay(c.origin, c.direction, 5.0, hit[1], found[1], unused));
            EXPECT_EQ(c.hit, hit[0]);
            EXPECT_EQ(c.hit, hit[1]);
            if (c.hit && hit[0] && hit[1]) {
                EXPECT_NEAR(c.distance, found[0].m_sStart.m_dParameters[0], 1e-9);
                EXPECT_NEAR(c.distance, found[1].m_sStart.m_dParameters[0], 1e-9);
            }
        }
        EXPECT_EQ(1000, hitsOnly->GetPreparationStatus());
    }
}

// A tracer made for hits alone crosses the faces of a solid cylinder's plane
// caps and wall in closed form: hand-checked rays at the wall's seam and its
// knots, mid-span, beside it, just inside its rim, above it, short of it,
// slanting onto it, from its axis, down the caps' discs and along the wall,
// then seeded rays against a tracer that solves every patch of the solid.
// Both for the solid on surfaces of its own extent and for the same solid on
// unbounded ones, as imported solids have them (the wall's rays are traced
// on a copy over the face's domain, the caps' on planes millions of units
// wide: the first solid's answers are the reference).
TEST(RayTracingGrid, HitsOnlyTracerCrossesCylinderAndPlanesAsTheirPatches)
{
    GkContext ctx{1000, 200, 200, 200};
    double const s = std::sqrt(0.5);
    GkVector3d const left(-1, 0, 0), down(0, 0, -1);
    struct Case {
        GkVector3d origin, direction;
        double reach;
        int hit;
        double distance;
    } const cases[] = {
        {GkVector3d(3, 0, 0.5), left, 5.0, 1, 2.0},                    // onto the seam
        {GkVector3d(-3, 0, 0.5), GkVector3d(1, 0, 0), 5.0, 1, 2.0},    // onto a knot half a turn on
        {GkVector3d(0, -3, 1.5), GkVector3d(0, 1, 0), 5.0, 1, 2.0},    // three quarters on
        {GkVector3d(3, 0.6, 1), left, 5.0, 1, 2.2},                    // off the axis
        {GkVector3d(3, 1.001, 1), left, 5.0, 0, 0.0},                  // beside the wall
        {GkVector3d(3, 0.999, 1), left, 5.0, 1, 3.0 - std::sqrt(1.0 - 0.999 * 0.999)}, // just inside its rim
        {GkVector3d(3, 0, 2.001), left, 5.0, 0, 0.0},                  // above it
        {GkVector3d(3, 0, 0.5), left, 1.9, 0, 0.0},                    // short of it
        {GkVector3d(3, 0, 3), GkVector3d(-s, 0, -s), 5.0, 1, 2.0 * std::sqrt(2.0)}, // slanting past the lid
        {GkVector3d(0, 0, 1), GkVector3d(s, s, 0), 5.0, 1, 1.0},       // from the axis, mid-span
        {GkVector3d(0.5, 0, 1), GkVector3d(1, 0, 0), 5.0, 1, 0.5},     // from inside, off the axis
        {GkVector3d(0.3, 0.4, 3), down, 5.0, 1, 1.0},                  // down the lid's disc
        {GkVector3d(0.8, 0.7, 3), down, 5.0, 0, 0.0},                  // the lid's plane off its disc
        {GkVector3d(0.3, -0.4, -1), GkVector3d(0, 0, 1), 5.0, 1, 1.0}, // up the base's disc
        {GkVector3d(1, 0, 3), down, 5.0, 1, 1.0},                      // down along the wall, onto the rim
    };
    GkTA<GkPolyBrep*> noPolys(ctx);
    std::unique_ptr<GkBrep> reference(cylinder(ctx, GkVector3d(0, 0, 0), 1.0, 2.0));
    ASSERT_NE(nullptr, reference);
    GkTA<GkBrep*> referenceBreps(ctx);
    referenceBreps.Add(reference.get());
    GkRayTracer* made = nullptr;
    ASSERT_EQ(1000, GkRayTracer::CreateRayTracer(ctx, referenceBreps, noPolys, GkVector3d(0, 0, 0), 2, made));
    std::unique_ptr<GkRayTracer> every(made);
    for (int unbounded = 0; unbounded < 2; ++unbounded) {
        SCOPED_TRACE(unbounded ? "unbounded surfaces" : "bounded surfaces");
        std::unique_ptr<GkBrep> solid(cylinder(ctx, GkVector3d(0, 0, 0), 1.0, 2.0, unbounded));
        ASSERT_NE(nullptr, solid);
        GkTA<GkBrep*> breps(ctx);
        breps.Add(solid.get());
        made = nullptr;
        ASSERT_EQ(1000, GkRayTracer::CreateRayTracer(ctx, breps, noPolys, GkVector3d(0, 0, 0), 2, made, 1));
        std::unique_ptr<GkRayTracer> hitsOnly(made);
        for (Case const& c : cases) {
            SCOPED_TRACE(testing::Message() << c.origin.x << " " << c.origin.y << " " << c.origin.z);
            int hit[2] = {0, 0};
            GkSolution found[2];
            GkSolutionArray unused;
            ASSERT_EQ(1000, every->FireRay(c.origin, c.direction, c.reach, hit[0], found[0], unused));
            ASSERT_EQ(1000, hitsOnly->FireRay(c.origin, c.direction, c.reach, hit[1], found[1], unused));
            EXPECT_EQ(c.hit, hit[0]);
            EXPECT_EQ(c.hit, hit[1]);
            if (c.hit && hit[0] && hit[1]) {
                EXPECT_NEAR(c.distance, found[0].m_sStart.m_dParameters[0], 1e-9);
                EXPECT_NEAR(c.distance, found[1].m_sStart.m_dParameters[0], 1e-9);
            }
        }
        std::mt19937 random(4321);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        int hits = 0, misses = 0;
        for (int i = 0; i < 300; ++i) {
            GkVector3d const o(-2.0 + 4.0 * unit(random), -2.0 + 4.0 * unit(random), -1.0 + 4.0 * unit(random));
            // Toward a point near the axis, so that most rays meet the wall
            // twice over their whole length.
            GkVector3d d = GkVector3d(0.6 * unit(random) - 0.3, 0.6 * unit(random) - 0.3, 2.0 * unit(random)) - o;
            ASSERT_EQ(1000, d.Unitize());
            double const reach = 0.2 + 4.0 * unit(random);
            int hit[2] = {0, 0};
            GkSolution found[2];
            GkSolutionArray unused;
            ASSERT_EQ(1000, every->FireRay(o, d, reach, hit[0], found[0], unused));
            ASSERT_EQ(1000, hitsOnly->FireRay(o, d, reach, hit[1], found[1], unused));
            SCOPED_TRACE(i);
            ASSERT_EQ(hit[0], hit[1]);
            if (hit[0]) {
                EXPECT_NEAR(found[0].m_sStart.m_dParameters[0], found[1].m_sStart.m_dParameters[0], 1e-9);
                ++hits;
            } else {
                ++misses;
            }
        }
        EXPECT_GT(hits, 40);
        EXPECT_GT(misses, 40);
        EXPECT_EQ(1000, hitsOnly->GetPreparationStatus());
    }
}

// Fires one ray and checks its hit or miss and, on a hit, its distance.
void ExpectRay(GkRayTracer& tracer, GkVector3d const& origin, GkVector3d const& direction, double reach, int hit,
               double distance, double tolerance)
{
    int found = -1;
    GkSolution solution;
    GkSolutionArray unused;
    ASSERT_EQ(1000, tracer.FireRay(origin, direction, reach, found, solution, unused));
    EXPECT_EQ(hit, found);
    if (hit && found) {
        EXPECT_NEAR(distance, solution.m_sStart.m_dParameters[0], tolerance);
    }
}

// Faces on planes far wider than themselves, as imported solids have them:
// the caps of a cylinder on unbounded planes (their one patch is millions of
// units wide, and its points are no nearer than its rounding, above the
// solve's tolerance) and a box with a hole whose faces lie on planes a
// million units wide, then 1e20 each way. Hand-checked hits and distances
// for a tracer that solves every patch and for one made for hits alone.
TEST(RayTracingGrid, TracersCrossFacesOnUnboundedAndWidePlanes)
{
    GkContext ctx{1000, 200, 200, 200};
    GkVector3d const down(0, 0, -1), up(0, 0, 1);
    struct Case {
        int solid; // 0 the cylinder of radius 1 from z = 0 to 2, 1 the box of side 2 with a hole of radius 0.5
        GkVector3d origin, direction;
        double reach;
        int hit;
        double distance;
    } const cases[] = {
        {0, GkVector3d(0.3, 0.4, 3), down, 5.0, 1, 1.0},                       // down the lid's disc
        {0, GkVector3d(0.3, -0.4, -1), up, 5.0, 1, 1.0},                       // up the base's disc
        {0, GkVector3d(0.2, 0.1, 1), up, 5.0, 1, 1.0},                         // from inside, up to the lid
        {0, GkVector3d(0, 0, 4), GkVector3d(0.28, 0, -0.96), 5.0, 1, 2.0 / 0.96}, // slanting onto the lid
        {0, GkVector3d(0.8, 0.7, 3), down, 5.0, 0, 0.0},                       // the lid's plane off its disc
        {0, GkVector3d(0.3, 0.4, 3), down, 0.9, 0, 0.0},                       // short of the lid
        {0, GkVector3d(3, 0, 0.5), GkVector3d(-1, 0, 0), 5.0, 1, 2.0},         // the wall
        {1, GkVector3d(0.6, 0.4, 3), down, 10.0, 1, 2.0},                      // the top beside the hole
        {1, GkVector3d(0.9, 0.95, 3), down, 10.0, 1, 2.0},                     // the top near its corner
        {1, GkVector3d(0.6, 0.4, -3), up, 10.0, 1, 2.0},                       // the bottom
        {1, GkVector3d(0.7, 0.7, 0), up, 10.0, 1, 1.0},                        // from inside, up to the top
        {1, GkVector3d(3, 0.7, 0.2), GkVector3d(-1, 0, 0), 10.0, 1, 2.0},      // a side
        {1, GkVector3d(0.1, 0.1, 3), down, 10.0, 0, 0.0},                      // down the hole
        {1, GkVector3d(1.1, 0.5, 3), down, 10.0, 0, 0.0},                      // beside the box
        {1, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), 10.0, 1, 0.5},           // from the hole, its wall
    };
    GkTA<GkPolyBrep*> noPolys(ctx);
    std::unique_ptr<GkBrep> solids[3] = {std::unique_ptr<GkBrep>(cylinder(ctx, GkVector3d(0, 0, 0), 1.0, 2.0, 1)),
                                         std::unique_ptr<GkBrep>(box_minus_cylinder(ctx, 0.5, 5e5)),
                                         std::unique_ptr<GkBrep>(box_minus_cylinder(ctx, 0.5, 1e20))};
    for (int which = 0; which < 3; ++which) {
        ASSERT_NE(nullptr, solids[which]);
        GkTA<GkBrep*> breps(ctx);
        breps.Add(solids[which].get());
        for (int hitsOnly = 0; hitsOnly < 2; ++hitsOnly) {
            SCOPED_TRACE(testing::Message() << "solid " << which << (hitsOnly ? ", hits alone" : ", every patch"));
            GkRayTracer* made = nullptr;
            ASSERT_EQ(1000, GkRayTracer::CreateRayTracer(ctx, breps, noPolys, GkVector3d(0, 0, 0), 2, made, hitsOnly));
            std::unique_ptr<GkRayTracer> tracer(made);
            for (Case const& c : cases) {
                if (c.solid != (which ? 1 : 0))
                    continue;
                SCOPED_TRACE(testing::Message() << c.origin.x << " " << c.origin.y << " " << c.origin.z);
                ExpectRay(*tracer, c.origin, c.direction, c.reach, c.hit, c.distance, 1e-9);
            }
            EXPECT_EQ(1000, tracer->GetPreparationStatus());
        }
    }
}

// A solid placed far from the origin, as imported parts often are, with the
// tolerance a file gives (the build floors it at 1e-8 of the largest
// coordinate: 0.02 at a million): every tracer answers the rays of the solid
// at the origin, moved with it. The rays stay clear of the rims by twice the
// largest tolerance, where a face's classification may answer either way.
TEST(RayTracingGrid, TracersCrossASolidFarFromTheOriginAsAtIt)
{
    GkContext ctx{1000, 200, 200, 200};
    GkVector3d const down(0, 0, -1), up(0, 0, 1);
    // About the cylinder of radius 1 from z = 0 to 2 on the z axis.
    struct Case {
        GkVector3d origin, direction;
        double reach;
        int hit;
        double distance;
    } const cases[] = {
        {GkVector3d(0.3, 0.4, 3), down, 5.0, 1, 1.0},                          // down the lid's disc
        {GkVector3d(0.3, -0.4, -1), up, 5.0, 1, 1.0},                          // up the base's disc
        {GkVector3d(0, 0, -3), up, 5.0, 1, 3.0},                               // up the axis to the base
        {GkVector3d(0.2, 0.1, 1), up, 5.0, 1, 1.0},                            // from inside, up to the lid
        {GkVector3d(0, 0, 4), GkVector3d(0.28, 0, -0.96), 5.0, 1, 2.0 / 0.96}, // slanting onto the lid
        {GkVector3d(3, 0, 0.5), GkVector3d(-1, 0, 0), 5.0, 1, 2.0},            // the wall
        {GkVector3d(0.6, 3, 4), GkVector3d(0, -0.6, -0.8), 5.0, 1, 2.2 / 0.6},  // over the lid, down to the wall
        {GkVector3d(0.8, 0.7, 3), down, 5.0, 0, 0.0},                          // the lid's plane off its disc
        {GkVector3d(0.3, 0.4, 3), down, 0.9, 0, 0.0},                          // short of the lid
        {GkVector3d(1.1, 3, 1), GkVector3d(0, -1, 0), 10.0, 0, 0.0},           // beside the wall
    };
    double const offsets[] = {0.0, 1e4, 1e5, 1e6};
    GkTA<GkPolyBrep*> noPolys(ctx);
    for (double offset : offsets) {
        GkVector3d const C(offset, -2.0 * offset, 0.3 * offset);
        std::unique_ptr<GkBrep> solid(cylinder(ctx, C, 1.0, 2.0, 0, 1e-6));
        ASSERT_NE(nullptr, solid);
        ASSERT_LE(solid->GetTolerance(), 0.025);
        GkTA<GkBrep*> breps(ctx);
        breps.Add(solid.get());
        for (int hitsOnly = 0; hitsOnly < 2; ++hitsOnly) {
            SCOPED_TRACE(testing::Message() << "offset " << offset << (hitsOnly ? ", hits alone" : ", every patch"));
            GkRayTracer* made = nullptr;
            ASSERT_EQ(1000, GkRayTracer::CreateRayTracer(ctx, breps, noPolys, GkVector3d(0, 0, 0), 2, made, hitsOnly));
            std::unique_ptr<GkRayTracer> tracer(made);
            for (Case const& c : cases) {
                SCOPED_TRACE(testing::Message() << c.origin.x << " " << c.origin.y << " " << c.origin.z);
                GkVector3d direction = c.direction;
                direction.Unitize();
                ExpectRay(*tracer, c.origin + C, direction, c.reach, c.hit, c.distance, 1e-8);
            }
            EXPECT_EQ(1000, tracer->GetPreparationStatus());
        }
    }
}

// A tracer that prepares only the surfaces a ray can reach, and one made for
// hits alone (each face filed by its surface's box, the surface its rays
// are traced on chosen and prepared when first reached), answer every ray's hit or miss as one that prepares
// every surface it walks past, and report the same nearest distance: seeded
// rays of seeded reaches, fired in the same order at the box with a round
// hole and at a stud block.
TEST(RayTracingGrid, PreparingOnlyReachedSurfacesKeepsEveryAnswer)
{
    GkContext ctx{1000, 200, 200, 200};
    std::unique_ptr<GkBrep> holed(box_minus_cylinder(ctx, 0.5));
    std::unique_ptr<GkBrep> studs(stud_block(ctx, 2));
    ASSERT_NE(nullptr, holed);
    ASSERT_NE(nullptr, studs);
    struct Case {
        GkBrep* brep;
        GkVector3d low, high;
    } const cases[] = {
        {holed.get(), GkVector3d(-1.5, -1.5, -1.5), GkVector3d(1.5, 1.5, 1.5)},
        {studs.get(), GkVector3d(-0.5, -0.5, -0.5), GkVector3d(5.5, 5.5, 2.5)},
    };
    for (Case const& c : cases) {
        GkTA<GkBrep*> breps(ctx);
        breps.Add(c.brep);
        GkTA<GkPolyBrep*> noPolys(ctx);
        GkRayTracer* made[3] = {nullptr, nullptr, nullptr};
        ASSERT_EQ(1000, GkRayTracer::CreateRayTracer(ctx, breps, noPolys, GkVector3d(0, 0, 0), 2, made[0]));
        std::unique_ptr<GkRayTracer> every(made[0]);
        ASSERT_EQ(1000, GkRayTracer::CreateRayTracer(ctx, breps, noPolys, GkVector3d(0, 0, 0), 2, made[1]));
        std::unique_ptr<GkRayTracer> reached(made[1]);
        reached->SetPrepareOnlyReachedSurfaces(1);
        ASSERT_EQ(1000, GkRayTracer::CreateRayTracer(ctx, breps, noPolys, GkVector3d(0, 0, 0), 2, made[2], 1));
        std::unique_ptr<GkRayTracer> hitsOnly(made[2]);
        std::mt19937 random(1234);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        int hits = 0, misses = 0;
        for (int i = 0; i < 400; ++i) {
            GkVector3d const o(c.low.x + (c.high.x - c.low.x) * unit(random),
                               c.low.y + (c.high.y - c.low.y) * unit(random),
                               c.low.z + (c.high.z - c.low.z) * unit(random));
            GkVector3d d(unit(random) - 0.5, unit(random) - 0.5, unit(random) - 0.5);
            // Every fourth ray straight down, as the hidden-line rays go.
            if (i % 4 == 0)
                d = GkVector3d(0, 0, -1);
            ASSERT_EQ(1000, d.Unitize());
            double const reach = 0.1 + 3.0 * unit(random);
            int hit[3] = {0, 0, 0};
            GkSolution s[3];
            GkSolutionArray unused;
            ASSERT_EQ(1000, every->FireRay(o, d, reach, hit[0], s[0], unused));
            ASSERT_EQ(1000, reached->FireRay(o, d, reach, hit[1], s[1], unused));
            ASSERT_EQ(1000, hitsOnly->FireRay(o, d, reach, hit[2], s[2], unused));
            SCOPED_TRACE(i);
            ASSERT_EQ(hit[0], hit[1]);
            ASSERT_EQ(hit[0], hit[2]);
            if (hit[0]) {
                EXPECT_NEAR(s[0].m_sStart.m_dParameters[0], s[1].m_sStart.m_dParameters[0], 1e-9);
                EXPECT_NEAR(s[0].m_sStart.m_dParameters[0], s[2].m_sStart.m_dParameters[0], 1e-9);
                ++hits;
            } else {
                ++misses;
            }
        }
        // Both answers are asked for often.
        EXPECT_GT(hits, 40);
        EXPECT_GT(misses, 40);
        EXPECT_EQ(1000, hitsOnly->GetPreparationStatus());
    }
}
