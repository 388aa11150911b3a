// Closed solids meshed end to end into a polygon sink: the triangles meet
// exactly along shared edges, face outwards and cover the exact area within
// what the chord tolerance allows.

#include "GkAxis2Placement.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkFace.h"
#include "GkPrimitiveCreation.h"
#include "GkTess.h"
#include "GkVertex.h"
#include "support/GkSolidFixtures.h"
#include "support/TessCollect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <memory>
#include <set>

namespace {

using gktest::TessCollector;

const double kPi = 3.14159265358979323846;

struct TessRun {
    explicit TessRun(double chord, double angle = 0.0)
        : context(1000, 200, 200, 200), curve(0, chord, angle, 0.0, 0.0001, 0),
          surface(chord, angle, 0.0, 0.0, 0.001, 0.0)
    {
    }
    // Phases 1 to 3 of every face of the B-rep, output to the collector.
    long Mesh(GkBrep* brep, int& failed, int& unmeshed)
    {
        tess.reset(new GkTess(context, curve, surface));
        long status = tess->Phase1SetupBrep(brep, failed, nullptr);
        if (status != 1000)
            return status;
        GkTA<GkFace*> faces(0, nullptr, 0);
        brep->GetFaces(faces);
        unmeshed = 0;
        for (unsigned long i = 0; i < faces.GetSize(); ++i) {
            if (tess->Phase2CreateFacePolygons(faces[i]) != 1000) {
                ++unmeshed;
                continue;
            }
            status = tess->OutputFacePolygons(faces[i], sink);
            if (status != 1000)
                return status;
            tess->Phase3DeleteFacePolygons(faces[i]);
        }
        return sink.CompletedPolygonOutput();
    }
    GkContext context;
    GkCurveTessDriver curve;
    GkSurfaceTessDriver surface;
    std::unique_ptr<GkTess> tess;
    TessCollector sink;
};

TEST(TessSolids, CubeIsWatertightFacesOutwardsAndHasAreaSix)
{
    TessRun run(0.01);
    GkBrep* brep = gktest::box(run.context, GkVector3d(0, 0, 0), 1.0);
    ASSERT_NE(nullptr, brep);
    int failed = -1, unmeshed = -1;
    ASSERT_EQ(1000, run.Mesh(brep, failed, unmeshed));
    EXPECT_EQ(0, failed);
    EXPECT_EQ(0, unmeshed);
    EXPECT_EQ(6, run.sink.starts);
    EXPECT_EQ(6, run.sink.ends);
    // Two triangles a square face: nothing inside a plane needs a point.
    EXPECT_EQ(12u, run.sink.triangles.size());
    gktest::TessSides sides = gktest::CheckSides(run.sink.triangles);
    EXPECT_EQ(0, sides.unpaired);
    EXPECT_EQ(0, sides.doubled);
    EXPECT_EQ(18, sides.sides); // 12 box edges and 6 diagonals
    EXPECT_NEAR(6.0, gktest::Area(run.sink.triangles), 1e-12);
    EXPECT_NEAR(1.0, gktest::Volume(run.sink.triangles), 1e-12);
    // Every corner normal is the outward axis of its face.
    for (auto const& t : run.sink.triangles) {
        GkVector3d centre = (1.0 / 3.0) * (t.p[0] + t.p[1] + t.p[2]);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(1.0, t.n[k].Length(), 1e-12);
            EXPECT_NEAR(0.5, t.n[k].Dot(centre), 1e-12);
        }
    }
    // The tessellator owns the B-rep it was given.
}

TEST(TessSolids, CylinderIsWatertightAndItsCirclesFollowTheChordTolerance)
{
    const double r = 2.0, h = 3.0, chord = 0.01;
    TessRun run(chord);
    GkBrep* brep = gktest::cylinder(run.context, GkVector3d(0, 0, 0), r, h);
    ASSERT_NE(nullptr, brep);
    int failed = -1, unmeshed = -1;
    ASSERT_EQ(1000, run.Mesh(brep, failed, unmeshed));
    EXPECT_EQ(0, failed);
    EXPECT_EQ(0, unmeshed);
    gktest::TessSides sides = gktest::CheckSides(run.sink.triangles);
    EXPECT_EQ(0, sides.unpaired);
    EXPECT_EQ(0, sides.doubled);
    // Points on the circles lie on the radius; every chord of the bottom
    // circle keeps within the chord height, and there are at least 32.
    int bottom = 0;
    for (auto const& t : run.sink.triangles) {
        for (int k = 0; k < 3; ++k) {
            GkVector3d const& a = t.p[k];
            GkVector3d const& b = t.p[(k + 1) % 3];
            // Sides of the side face's triangles: their normals are radial.
            if (t.n[k].z == 0.0 && a.z == 0.0 && b.z == 0.0 && std::fabs(std::hypot(a.x, a.y) - r) < 1e-9 &&
                std::fabs(std::hypot(b.x, b.y) - r) < 1e-9) {
                ++bottom;
                GkVector3d mid = 0.5 * (a + b);
                EXPECT_LE(r - std::hypot(mid.x, mid.y), chord * 1.0001);
            }
            if (a.z == 0.0 || a.z == h) {
                double rho = std::hypot(a.x, a.y);
                if (rho > 1.0)
                    EXPECT_NEAR(r, rho, 1e-9);
            }
        }
    }
    EXPECT_GE(bottom, 32);
    // The polygon areas fall short of the exact ones by at most the
    // relative chord-height deficit 4h/(3r) of an inscribed polygon.
    double exact = 2 * kPi * r * h + 2 * kPi * r * r;
    double area = gktest::Area(run.sink.triangles);
    EXPECT_LE(area, exact);
    EXPECT_GE(area, exact * (1.0 - 4.0 * chord / (3.0 * r)));
    double volume = gktest::Volume(run.sink.triangles);
    EXPECT_GT(volume, kPi * r * r * h * (1.0 - 8.0 * chord / (3.0 * r)));
    EXPECT_LE(volume, kPi * r * r * h);
}

} // namespace

namespace {

// The top of the stud block is a square with a 3 by 3 grid of square holes,
// whose sides lie in rows: bridged in line with those sides, the holes left
// the ear cutter only flat ears. No triangle may be flat, and the mesh is
// still watertight with the exact area and volume.
TEST(TessSolids, HolesInRowsGiveNoFlatTriangles)
{
    TessRun run(0.01);
    GkBrep* brep = gktest::stud_block(run.context, 3);
    ASSERT_NE(nullptr, brep);
    int failed = -1, unmeshed = -1;
    ASSERT_EQ(1000, run.Mesh(brep, failed, unmeshed));
    EXPECT_EQ(0, failed);
    EXPECT_EQ(0, unmeshed);
    int flat = 0;
    for (const gktest::TessTriangle& t : run.sink.triangles) {
        const GkVector3d a = t.p[1] - t.p[0], b = t.p[2] - t.p[0];
        flat += (a * b).Length() <= 1e-9 * std::max(a.LengthSquared(), b.LengthSquared());
    }
    EXPECT_EQ(0, flat);
    gktest::TessSides sides = gktest::CheckSides(run.sink.triangles);
    EXPECT_EQ(0, sides.unpaired);
    EXPECT_EQ(0, sides.doubled);
    // The slab 7 x 7 x 1 and nine unit studs.
    EXPECT_NEAR(49 + 40 + 28 + 9 * 5, gktest::Area(run.sink.triangles), 1e-9);
    EXPECT_NEAR(58.0, gktest::Volume(run.sink.triangles), 1e-9);
}

TEST(TessSolids, BsplineTorusIsAWatertightSurfaceOfGenusOne)
{
    const double R = 3.0, r = 1.0, chord = 0.01;
    TessRun run(chord);
    GkBrep* brep = gktest::bsplineTorus(run.context, 6, R, r);
    ASSERT_NE(nullptr, brep);
    int failed = -1, unmeshed = -1;
    ASSERT_EQ(1000, run.Mesh(brep, failed, unmeshed));
    EXPECT_EQ(0, failed);
    EXPECT_EQ(0, unmeshed);
    EXPECT_EQ(36, run.sink.starts);
    gktest::TessSides sides = gktest::CheckSides(run.sink.triangles);
    EXPECT_EQ(0, sides.unpaired);
    EXPECT_EQ(0, sides.doubled);
    std::set<gktest::TessKey> vertices;
    for (auto const& t : run.sink.triangles)
        for (int k = 0; k < 3; ++k)
            vertices.insert(gktest::Key(t.p[k]));
    long euler = (long)vertices.size() - sides.sides + (long)run.sink.triangles.size();
    EXPECT_EQ(0, euler);
    // Every point lies on the torus; the sides' midpoints and inner points
    // of every triangle within the chord tolerance of it; the area and
    // volume fall short by little.
    auto distance = [&](GkVector3d const& p) { return std::fabs(std::hypot(std::hypot(p.x, p.y) - R, p.z) - r); };
    static const double kWeights[][3] = {{0.5, 0.5, 0.0}, {0.0, 0.5, 0.5}, {0.5, 0.0, 0.5},
                                         {1.0 / 3, 1.0 / 3, 1.0 / 3}, {2.0 / 3, 1.0 / 6, 1.0 / 6},
                                         {1.0 / 6, 2.0 / 3, 1.0 / 6}, {1.0 / 6, 1.0 / 6, 2.0 / 3}};
    double worst = 0.0;
    for (auto const& t : run.sink.triangles) {
        for (int k = 0; k < 3; ++k)
            EXPECT_LT(distance(t.p[k]), 1e-9);
        for (auto const& w : kWeights)
            worst = std::max(worst, distance(w[0] * t.p[0] + w[1] * t.p[1] + w[2] * t.p[2]));
    }
    EXPECT_LE(worst, chord);
    const double area = gktest::Area(run.sink.triangles), exact = 4 * kPi * kPi * R * r;
    EXPECT_LT(area, exact);
    EXPECT_GT(area, exact * (1.0 - 4.0 * chord / (3.0 * r)));
    EXPECT_GT(gktest::Volume(run.sink.triangles), 0.0);
}

// A ball's surface collapses to a point at either pole, where the partials'
// cross product vanishes: the corner normals there are still the outward
// radius, to rounding, as everywhere else on it, however the ball is turned.
TEST(TessSolids, BallNormalsAreItsRadiiAtThePolesToo)
{
    GkAxis2Placement tilted;
    const GkVector3d z = GkVector3d(1.0, 2.0, 3.0) * (1.0 / std::sqrt(14.0));
    const GkVector3d x = GkVector3d(3.0, 0.0, -1.0) * (1.0 / std::sqrt(10.0));
    ASSERT_EQ(1000, tilted.SetCanonical(GkVector3d(0.3, -0.2, 0.5), x, z * x));
    const GkAxis2Placement placements[2] = {GkAxis2Placement(), tilted};
    for (int turned = 0; turned < 2; ++turned) {
        SCOPED_TRACE(turned);
        const GkAxis2Placement& placement = placements[turned];
        const GkVector3d centre = placement.GetOrigin(), axis = placement.GetZAxis();
        TessRun run(0.01);
        GkBrep* brep = new (run.context) GkBrep;
        brep->SetTolerance(1e-6);
        {
            GkPrimitiveCreation builder(brep->GetInfiniteRegion(), 0);
            ASSERT_EQ(1000, builder.CreateSphere(2.0, 0.0, 360.0, placement));
        }
        int failed = -1, unmeshed = -1;
        ASSERT_EQ(1000, run.Mesh(brep, failed, unmeshed));
        EXPECT_EQ(0, failed);
        EXPECT_EQ(0, unmeshed);
        int poles = 0;
        double worst = 0.0;
        for (auto const& t : run.sink.triangles)
            for (int k = 0; k < 3; ++k) {
                const GkVector3d radius = (1.0 / 2.0) * (t.p[k] - centre);
                worst = std::max(worst, (t.n[k] - radius).Length());
                if (std::fabs(std::fabs(radius.Dot(axis)) - 1.0) < 1e-12) {
                    ++poles;
                    EXPECT_LT((t.n[k] - radius).Length(), 1e-13);
                }
            }
        EXPECT_GT(poles, 0);
        EXPECT_LT(worst, 1e-12);
    }
}

// Balls away from the origin, meshed coarsely (a tenth of the diagonal, 5
// degrees): there the seam's chords run on past the last row
// of the mesh before a pole, and the pieces beside the seam on its two sides
// were one triangle in space, faced both ways, whose sides were then each
// run four times. The mesh is one closed surface facing outwards, and no two
// triangles have the same three points.
TEST(TessSolids, BallsAwayFromTheOriginCloseAtTheirPoles)
{
    const GkVector3d centres[] = {GkVector3d(0.0, 0.0, 500.0),         GkVector3d(0.0, 0.0, -500.0),
                                  GkVector3d(0.0, 0.0, 700.0),         GkVector3d(0.0, 0.0, 2000.0),
                                  GkVector3d(1000.0, -2000.0, 500.0), GkVector3d(-1000.0, 2000.0, -500.0)};
    for (const GkVector3d& centre : centres) {
        SCOPED_TRACE(centre.x + centre.y + centre.z);
        GkAxis2Placement placement;
        ASSERT_EQ(1000, placement.SetCanonical(centre, GkVector3d(1, 0, 0), GkVector3d(0, 1, 0)));
        TessRun run(0.1 * 2.0 * std::sqrt(3.0), 5.0);
        GkBrep* brep = new (run.context) GkBrep;
        brep->SetTolerance(1e-6);
        {
            GkPrimitiveCreation builder(brep->GetInfiniteRegion(), 0);
            ASSERT_EQ(1000, builder.CreateSphere(1.0, 0.0, 360.0, placement));
        }
        int failed = -1, unmeshed = -1;
        ASSERT_EQ(1000, run.Mesh(brep, failed, unmeshed));
        EXPECT_EQ(0, failed);
        EXPECT_EQ(0, unmeshed);
        // The pieces with two corners at a pole have no area; the others
        // make the surface.
        std::vector<gktest::TessTriangle> surface;
        std::set<std::array<gktest::TessKey, 3>> seen;
        int same = 0;
        for (auto const& t : run.sink.triangles) {
            std::array<gktest::TessKey, 3> k = {gktest::Key(t.p[0]), gktest::Key(t.p[1]), gktest::Key(t.p[2])};
            if (k[0] == k[1] || k[1] == k[2] || k[2] == k[0])
                continue;
            surface.push_back(t);
            std::sort(k.begin(), k.end());
            same += !seen.insert(k).second;
        }
        EXPECT_EQ(0, same);
        gktest::TessSides sides = gktest::CheckSides(surface);
        EXPECT_EQ(0, sides.unpaired);
        EXPECT_EQ(0, sides.doubled);
        // Inscribed in the ball: a little short of its volume.
        const double exact = 4.0 / 3.0 * kPi, volume = gktest::Volume(run.sink.triangles);
        EXPECT_LT(volume, exact);
        EXPECT_GT(volume, 0.9 * exact);
    }
}

// A plane's mesh has every corner on its boundary, and every piece of it was
// compared with every other for a partner faced the other way: a cap of some
// fifty thousand chords took seconds. A cap of 6.7 times as many corners
// now takes some eleven times as long; the comparison of every piece with
// every other took forty times as long. The time is this thread's own, so
// that other work on the machine does not move the ratio.
TEST(TessSolids, APlaneMeshesInTimeAlongItsBoundary)
{
    auto const cpuSeconds = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
    };
    double seconds[2] = {0.0, 0.0};
    size_t corners[2] = {0, 0};
    const double chords[2] = {2.3e-7, 1e-10};
    for (int k = 0; k < 2; ++k) {
        TessRun run(chords[k]);
        GkBrep* brep = gktest::cylinder(run.context, GkVector3d(0, 0, 0), 1.0, 1.0);
        ASSERT_NE(nullptr, brep);
        run.tess.reset(new GkTess(run.context, run.curve, run.surface));
        int failed = -1;
        ASSERT_EQ(1000, run.tess->Phase1SetupBrep(brep, failed, nullptr));
        GkTA<GkFace*> faces(0, nullptr, 0);
        brep->GetFaces(faces);
        GkFace* cap = nullptr;
        for (unsigned long i = 0; i < faces.GetSize() && !cap; ++i)
            if (faces[i]->GetSurface()->GetType() == GK_TYPE_PLANE)
                cap = faces[i];
        ASSERT_NE(nullptr, cap);
        double const start = cpuSeconds();
        ASSERT_EQ(1000, run.tess->Phase2CreateFacePolygons(cap));
        seconds[k] = cpuSeconds() - start;
        ASSERT_EQ(1000, run.tess->OutputFacePolygons(cap, run.sink));
        run.tess->Phase3DeleteFacePolygons(cap);
        // A fan of the boundary: two corners more than pieces.
        corners[k] = run.sink.triangles.size() + 2;
        run.tess.reset();
    }
    ASSERT_GT(corners[1], 6 * corners[0]);
    EXPECT_LT(seconds[1], 3.2 * seconds[0] * double(corners[1]) / double(corners[0]))
        << seconds[0] << " s for " << corners[0] << " corners, " << seconds[1] << " s for " << corners[1];
}

} // namespace
