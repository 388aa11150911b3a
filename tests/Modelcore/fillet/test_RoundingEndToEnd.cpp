// Rounding and chamfering whole solids through the host's path, checked
// against closed forms.

#include "support/GkSolidFixtures.h"
#include "support/GkRoundEdges.h"
#include "support/GkSolidMeasure.h"

#include "GkBSplineCurve.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkExtent2d.h"
#include "GkFace.h"
#include "GkLoopuse.h"
#include "GkSurface.h"
#include "GkFilletExecutive.h"
#include "GkInterface.h"
#include "GkPrimitiveCreation.h"
#include "GkVertex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

constexpr double kPi = 3.141592653589793;


// Rounds the edges that pick selects with radius r (cross-section type 0
// exact circular, 2 straight) through the modelling interface.
template <class Pick>
long round_edges(GkContext const& ctx, GkBrep* brep, double r, int crossSection, Pick pick)
{
    GkFilletErrorInfo errors;
    long const status = gktest::round_edges(ctx, brep, r, crossSection, pick, errors);
    EXPECT_EQ(0ul, errors.m_aFailedEdges.GetSize());
    EXPECT_EQ(5, errors.m_lStage);
    EXPECT_EQ(0ul, errors.m_aFailedVertices.GetSize());
    return status;
}

TEST(RoundingEndToEnd, EveryEdgeOfTheUnitCubeRounded)
{
    GkContext ctx(1000, 200, 200, 200);
    std::unique_ptr<GkBrep> cube(gktest::box(ctx, GkVector3d(0.5, 0.5, 0.5), 1.0));
    cube->SetTolerance(1e-6);
    ASSERT_EQ(1000, round_edges(ctx, cube.get(), 0.1, 0, [](GkEdge*) { return true; }));
    gktest::SolidMeasure const m = gktest::MeasureSolid(cube.get());
    ASSERT_EQ(1000, m.status);
    EXPECT_EQ(0ul, m.lamina);
    EXPECT_EQ(26ul, m.faces);
    double const volume = 0.512 + 0.384 + 0.024 * kPi + 0.004 * kPi / 3.0;
    EXPECT_NEAR(volume, m.volume, 1e-6 * volume);
    // Six squares of side 0.8, twelve quarter cylinders, eight eighth spheres.
    double const area = 6 * 0.64 + 12 * 0.8 * 0.5 * kPi * 0.1 + 4 * kPi * 0.01;
    EXPECT_NEAR(area, m.area, 1e-6 * area);
}

// Each corner of the cube is a three-sided patch whose fourth side is a
// pole: its three boundaries are its domain's other sides, exactly.
TEST(RoundingEndToEnd, TheCubeCornersAreTrimmedAlongTheirDomainSides)
{
    GkContext ctx(1000, 200, 200, 200);
    std::unique_ptr<GkBrep> cube(gktest::box(ctx, GkVector3d(0.5, 0.5, 0.5), 1.0));
    cube->SetTolerance(1e-6);
    ASSERT_EQ(1000, round_edges(ctx, cube.get(), 0.1, 0, [](GkEdge*) { return true; }));
    GkTA<GkFace*> faces(ctx);
    cube->GetFaces(faces);
    unsigned long corners = 0;
    for (unsigned long f = 0; f < faces.GetSize(); ++f) {
        GkTA<GkEdge*> edges(ctx);
        faces[f]->GetEdges(edges);
        if (edges.GetSize() != 3)
            continue;
        ++corners;
        GkExtent2d const domain = faces[f]->GetSurface()->GetNaturalUVDomain();
        GkVector2d const lo = domain.GetMin(), hi = domain.GetMax();
        GkTA<GkLoopuse*> loopuses(ctx);
        faces[f]->GetUpwardLoopuses(loopuses);
        ASSERT_EQ(1ul, loopuses.GetSize());
        GkTA<GkEdgeuse*> uses(ctx);
        loopuses[0]->GetEdgeuses(uses);
        ASSERT_EQ(3ul, uses.GetSize());
        int sides = 0;
        for (unsigned long k = 0; k < uses.GetSize(); ++k) {
            GkBSplineCurve* trim = uses[k]->GetUVTrimCurve();
            ASSERT_NE(nullptr, trim);
            GkVector3d p, q;
            ASSERT_EQ(1000, trim->GetEnds(p, q, nullptr, nullptr));
            int const side = p.x == q.x && p.x == lo.x   ? 1
                             : p.x == q.x && p.x == hi.x ? 2
                             : p.y == q.y && p.y == lo.y ? 4
                             : p.y == q.y && p.y == hi.y ? 8
                                                         : 0;
            EXPECT_NE(0, side) << "face " << f << " trim " << k << " (" << p.x << ", " << p.y << ") to (" << q.x
                               << ", " << q.y << ")";
            EXPECT_EQ(0, sides & side);
            sides |= side;
        }
    }
    EXPECT_EQ(8ul, corners);
}

TEST(RoundingEndToEnd, TheTopRimOfACylinderRounded)
{
    GkContext ctx(1000, 200, 200, 200);
    double const R = 2.0, h = 3.0, r = 0.5;
    std::unique_ptr<GkBrep> solid(gktest::cylinder(ctx, GkVector3d(0, 0, 0), R, h));
    solid->SetTolerance(1e-6);
    // The rim is the closed edge whose vertex lies on the top.
    auto top_rim = [h](GkEdge* edge) {
        return edge->IsClosed() && std::fabs(edge->GetStartVertex()->GetPoint().z - h) < 1e-9;
    };
    ASSERT_EQ(1000, round_edges(ctx, solid.get(), r, 0, top_rim));
    gktest::SolidMeasure const m = gktest::MeasureSolid(solid.get());
    ASSERT_EQ(1000, m.status);
    EXPECT_EQ(0ul, m.lamina);
    // The corner square less the quarter disc, turned about the axis
    // (Pappus): its area times the path of its centroid.
    double const square = r * r, disc = kPi * r * r / 4.0;
    double const x = (square * (R - r / 2) - disc * (R - r + 4 * r / (3 * kPi))) / (square - disc);
    double const volume = kPi * R * R * h - (square - disc) * 2 * kPi * x;
    EXPECT_NEAR(volume, m.volume, 1e-6 * volume);
}

// The rims of a hole of radius 0.5 through the cube [-1, 1]^3 rounded: the
// corner square less the quarter disc turned about the axis (Pappus), its
// arc turned into a zone of a torus. The rails of the narrowest rounding
// and of those reaching the cube's sides run near other edges of their
// faces, the others well inside them; at 0.6 the rounding runs over the
// four sides and cuts the top into its four corners.
TEST(RoundingEndToEnd, TheRimsOfAHoleRounded)
{
    struct Case {
        double r;
        int rims; // 1 the top, -1 the bottom, 0 both
        unsigned long faces;
    } const cases[] = {{0.02, 1, 8}, {0.2, 1, 8}, {0.2, -1, 8}, {0.2, 0, 9}, {0.3, 1, 8},  {0.3, 0, 9},
                       {0.45, 1, 8}, {0.5, -1, 8}, {0.5, 0, 9}, {0.6, 1, 11}, {0.6, -1, 11}};
    double const a = 0.5;
    for (Case const& c : cases) {
        GkContext ctx(1000, 200, 200, 200);
        std::unique_ptr<GkBrep> solid(gktest::box_minus_cylinder(ctx, a));
        solid->SetTolerance(1e-6);
        auto rim = [&c, a](GkEdge* edge) {
            GkVector3d const p = edge->GetStartVertex()->GetPoint();
            return edge->IsClosed() && std::fabs(p.x * p.x + p.y * p.y - a * a) < 1e-9 &&
                   (c.rims == 0 || std::fabs(p.z - c.rims) < 1e-9);
        };
        ASSERT_EQ(1000, round_edges(ctx, solid.get(), c.r, 0, rim)) << "r " << c.r << " rims " << c.rims;
        gktest::SolidMeasure const m = gktest::MeasureSolid(solid.get());
        ASSERT_EQ(1000, m.status) << "r " << c.r << " rims " << c.rims;
        EXPECT_EQ(0ul, m.lamina) << "r " << c.r << " rims " << c.rims;
        EXPECT_EQ(c.faces, m.faces) << "r " << c.r << " rims " << c.rims;
        EXPECT_EQ(1000, solid->ValidatePointers()) << "r " << c.r << " rims " << c.rims;
        if (c.faces == 11)
            continue;
        double const r = c.r, n = c.rims == 0 ? 2.0 : 1.0;
        double const square = r * r, disc = kPi * r * r / 4.0;
        double const removed = 2 * kPi * (square * (a + r / 2) - disc * (a + r - 4 * r / (3 * kPi)));
        double const volume = 8.0 - 2 * kPi * a * a - n * removed;
        // The annulus on the face and the band on the wall give way to the
        // quarter arc turned about the axis at its centroid.
        double const torus = kPi * r / 2 * 2 * kPi * (a + r - 2 * r / kPi);
        double const area = 24.0 - 2 * kPi * a * a + 4 * kPi * a +
                            n * (torus - kPi * ((a + r) * (a + r) - a * a) - 2 * kPi * a * r);
        EXPECT_NEAR(volume, m.volume, 1e-12 * volume) << "r " << c.r << " rims " << c.rims;
        EXPECT_NEAR(area, m.area, 1e-12 * area) << "r " << c.r << " rims " << c.rims;
    }
}

// The wall of the hole and the top after the rims of the hole of radius 0.5
// through the cube [-1, 1]^3 are rounded with r = 0.2: each rail a whole
// circle, closed at one vertex on the wall's seam. The wall keeps three
// edges, the circles at the heights its rails or rims leave and the seam
// between their vertices; the top keeps its square and the circle of
// radius 0.7. A rail put in with its ends off the seam, or split along it,
// leaves other edges, or a vertex off the seam's line.
TEST(RoundingEndToEnd, TheRailsOfAHoleRimCloseOnTheWallsSeam)
{
    struct Case {
        int rims; // 1 the top, -1 the bottom, 0 both
        double low, high; // the heights of the wall's circles
    } const cases[] = {{1, -1.0, 0.8}, {-1, -0.8, 1.0}, {0, -0.8, 0.8}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.rims);
        GkContext ctx(1000, 200, 200, 200);
        std::unique_ptr<GkBrep> solid(gktest::box_minus_cylinder(ctx, 0.5));
        solid->SetTolerance(1e-6);
        auto rim = [&c](GkEdge* edge) {
            GkVector3d const p = edge->GetStartVertex()->GetPoint();
            return edge->IsClosed() && std::fabs(p.x * p.x + p.y * p.y - 0.25) < 1e-9 &&
                   (c.rims == 0 || std::fabs(p.z - c.rims) < 1e-9);
        };
        ASSERT_EQ(1000, round_edges(ctx, solid.get(), 0.2, 0, rim));
        GkTA<GkFace*> faces(ctx);
        solid->GetFaces(faces);
        unsigned long walls = 0, tops = 0;
        for (unsigned long f = 0; f < faces.GetSize(); ++f) {
            GkTA<GkEdge*> edges(ctx);
            faces[f]->GetEdges(edges);
            long const type = faces[f]->GetSurface()->GetType();
            if (type == 15013) {
                ++walls;
                ASSERT_EQ(3ul, edges.GetSize());
                GkEdge* seam = nullptr;
                double heights[2] = {0.0, 0.0};
                unsigned long circles = 0;
                for (unsigned long i = 0; i < 3; ++i) {
                    GkVector3d const p = edges[i]->GetStartVertex()->GetPoint();
                    if (!edges[i]->IsClosed()) {
                        seam = edges[i];
                        continue;
                    }
                    ASSERT_LT(circles, 2ul);
                    EXPECT_NEAR(0.25, p.x * p.x + p.y * p.y, 1e-9);
                    heights[circles++] = p.z;
                }
                ASSERT_TRUE(seam);
                ASSERT_EQ(2ul, circles);
                EXPECT_NEAR(c.low, std::fmin(heights[0], heights[1]), 1e-9);
                EXPECT_NEAR(c.high, std::fmax(heights[0], heights[1]), 1e-9);
                GkVector3d const a = seam->GetStartVertex()->GetPoint();
                GkVector3d const b = seam->GetOtherVertex(seam->GetStartVertex())->GetPoint();
                // Both ends over one point of the hole's circle.
                EXPECT_NEAR(0.0, std::hypot(a.x - b.x, a.y - b.y), 1e-9);
                EXPECT_NEAR(0.25, a.x * a.x + a.y * a.y, 1e-9);
                EXPECT_NEAR(c.low, std::fmin(a.z, b.z), 1e-9);
                EXPECT_NEAR(c.high, std::fmax(a.z, b.z), 1e-9);
            } else if (type == 15011) {
                GkVector3d const p = edges[0]->GetStartVertex()->GetPoint();
                if (std::fabs(std::fabs(p.z) - 1.0) > 1e-9 || edges.GetSize() != 5)
                    continue;
                bool const rounded = c.rims == 0 || std::fabs(p.z - c.rims) < 1e-9;
                unsigned long closed = 0;
                for (unsigned long i = 0; i < 5; ++i) {
                    if (!edges[i]->IsClosed())
                        continue;
                    ++closed;
                    GkVector3d const q = edges[i]->GetStartVertex()->GetPoint();
                    EXPECT_NEAR(rounded ? 0.49 : 0.25, q.x * q.x + q.y * q.y, 1e-9);
                }
                EXPECT_EQ(1ul, closed);
                ++tops;
            }
        }
        EXPECT_EQ(1ul, walls);
        EXPECT_EQ(2ul, tops);
    }
}

// A slab made as a host makes it, 1 x 1 x 0.5 in a B-rep of tolerance 1e-6.
std::unique_ptr<GkBrep> host_slab(GkContext const& ctx)
{
    std::unique_ptr<GkBrep> slab(new (ctx) GkBrep);
    slab->SetTolerance(1e-6);
    GkPrimitiveCreation builder(slab->GetInfiniteRegion(), 0);
    EXPECT_EQ(1000, builder.CreateBox(1.0, 1.0, 0.5, GkAxis2Placement()));
    return slab;
}

// Radii too small for any face: the fillet faces are refused after their
// edges and surface were taken, and the run must fail leaving the slab whole.
TEST(RoundingEndToEnd, RadiiBelowEveryFaceAreRefusedLeavingTheSolidWhole)
{
    double const radii[] = {0.0, -0.0, 1e-300, -1e-300, 1e-15, 4.9406564584124654e-324};
    for (double r : radii) {
        for (int crossSection : {0, 2}) {
            GkContext ctx(1000, 200, 200, 200);
            std::unique_ptr<GkBrep> slab = host_slab(ctx);
            GkFilletErrorInfo errors;
            EXPECT_EQ(1001, gktest::round_edges(ctx, slab.get(), r, crossSection, [](GkEdge*) { return true; },
                                                errors))
                << "r " << r << " section " << crossSection;
            EXPECT_EQ(1000, slab->ValidatePointers()) << "r " << r;
            gktest::SolidMeasure const m = gktest::MeasureSolid(slab.get());
            ASSERT_EQ(1000, m.status) << "r " << r;
            EXPECT_EQ(6ul, m.faces) << "r " << r;
            EXPECT_EQ(0ul, m.lamina) << "r " << r;
            EXPECT_NEAR(0.5, m.volume, 1e-12) << "r " << r;
        }
    }
}

// A NaN radius is refused before any rail is made of it.
TEST(RoundingEndToEnd, ANaNRadiusIsRefusedLeavingTheSolidWhole)
{
    for (int crossSection : {0, 2}) {
        for (double tolerance : {1e-6, 1e-9}) {
            GkContext ctx(1000, 200, 200, 200);
            std::unique_ptr<GkBrep> slab = host_slab(ctx);
            slab->SetTolerance(tolerance);
            GkFilletErrorInfo errors;
            EXPECT_EQ(1001, gktest::round_edges(ctx, slab.get(), std::nan(""), crossSection,
                                                [](GkEdge*) { return true; }, errors))
                << "section " << crossSection << " tolerance " << tolerance;
            EXPECT_EQ(1000, slab->ValidatePointers());
            gktest::SolidMeasure const m = gktest::MeasureSolid(slab.get());
            ASSERT_EQ(1000, m.status);
            EXPECT_EQ(6ul, m.faces);
            EXPECT_EQ(0ul, m.lamina);
            EXPECT_NEAR(0.5, m.volume, 1e-12);
        }
    }
}

// Every edge of the slab rounded. A radius not above twice the B-rep's
// tolerance is refused before the slab is touched (one of them freed
// edgeuses it went on using); rounds that run into each other across the
// half-thick slab left it open and were answered 1000. A closed solid must
// come out closed or the run fail.
TEST(RoundingEndToEnd, ARoundThatOpensTheSolidFails)
{
    struct Row {
        double radius, tolerance;
        int crossSection;
        long status;
        unsigned long faces;
        double volume; // of a closed result
    };
    Row const rows[] = {
        {0.2, 0.1, 2, 1001, 6, 0.5},
        {0.2, 0.1, 0, 1001, 6, 0.5},
        {0.2, 1.0, 0, 1001, 6, 0.5},
        {-0.2, 0.25, 0, 1001, 6, 0.5},
        {0.25, 0.1, 0, 1001, 0, 0.0},
        {0.25, 1e-6, 0, 1001, 0, 0.0},
        {0.2, 1e-6, 0, 1000, 26, 0.42487313962496037},
        {0.1, 1e-6, 2, 1000, 26, 0.45533333333333365},
    };
    for (Row const& row : rows) {
        GkContext ctx(1000, 200, 200, 200);
        std::unique_ptr<GkBrep> slab = host_slab(ctx);
        slab->SetTolerance(row.tolerance);
        GkFilletErrorInfo errors;
        EXPECT_EQ(row.status, gktest::round_edges(ctx, slab.get(), row.radius, row.crossSection,
                                                  [](GkEdge*) { return true; }, errors))
            << row.radius << " " << row.tolerance << " " << row.crossSection;
        EXPECT_EQ(1000, slab->ValidatePointers());
        if (!row.faces)
            continue; // failed open: only sound
        gktest::SolidMeasure const m = gktest::MeasureSolid(slab.get());
        ASSERT_EQ(1000, m.status);
        EXPECT_EQ(row.faces, m.faces) << row.radius << " " << row.tolerance;
        EXPECT_EQ(0ul, m.lamina) << row.radius << " " << row.tolerance;
        EXPECT_NEAR(row.volume, m.volume, 1e-12) << row.radius << " " << row.tolerance;
    }
}

} // namespace
