// Precise mass properties of faces, edges and regions against closed forms.

#include "support/GkTestSupport.h"
#include "support/GkTopoBuilder.h"

#include "GkBSplineCurve.h"
#include "GkEdge.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkRegion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace gktest;

const double kPi = 3.141592653589793;
const double kAccuracy = 1e-8;
// Ten times looser than kAccuracy, the accuracy requested from the integrators, so a result that
// just meets the request still passes the comparison.
const double kAgree = 1e-7;

// Returns null for a brep without faces. The specs used with it describe a single face, so index 0
// is unambiguous. The pointer stays in use until the test deletes the brep.
GkFace* FirstFace(GkContext const& ctx, GkBrep* brep)
{
    GkTA<GkFace*> faces(ctx);
    brep->GetFaces(faces);
    return faces.GetSize() ? faces[0] : nullptr;
}

// A brep also lists its unbounded outer region, which has no finite volume to measure, so that one
// is skipped by pointer comparison. Null means no other region was built.
GkRegion* SolidRegion(GkContext const& ctx, GkBrep* brep)
{
    GkTA<GkRegion*> regions(ctx);
    brep->GetRegions(regions);
    for (unsigned long i = 0; i < regions.GetSize(); ++i)
        if (regions[i] != brep->GetInfiniteRegion())
            return regions[i];
    return nullptr;
}

// The checks are non-fatal, so one call can report all three components. A tol of 0.0 demands
// exact equality.
void ExpectVector(GkVector3d const& expected, GkVector3d const& actual, double tol)
{
    EXPECT_NEAR(expected.x, actual.x, tol);
    EXPECT_NEAR(expected.y, actual.y, tol);
    EXPECT_NEAR(expected.z, actual.z, tol);
}

// The rectangle [0,2] x [0,3] lifted to z = height, its plane S(u, v) = (u, v, height).
TopoImageSpec RectangleSpec(GkContext const& ctx, double height)
{
    TopoImageSpec spec;
    spec.points = {GkVector3d(0, 0, height), GkVector3d(2, 0, height), GkVector3d(2, 3, height),
                   GkVector3d(0, 3, height)};
    AddRingEdges(ctx, spec, {0, 1, 2, 3});
    spec.faces.push_back(PlanarFace(ctx, spec, {0, 1, 2, 3}));
    return spec;
}

// A disc of radius 2 in z = 0 bounded by one closed circular edge.
TopoImageSpec DiscSpec(GkContext const& ctx)
{
    TopoImageSpec spec;
    // One point serves as both ends of the closed edge. It must lie where the circle starts: angle
    // 0 at radius 2 gives (2, 0, 0).
    spec.points = {GkVector3d(2, 0, 0)};
    GkBSplineCurve* circle = nullptr;
    GkAxis2Placement base;
    GkBSplineCurve::CreateCircleSegment(ctx, 3, base, 2.0, 0.0, 360.0, (GkNurbCircleParam)0, circle);
    spec.edges.push_back({0, 0, circle});
    GkExtent2d const domain(GkVector2d(-2, -2), GkVector2d(2, 2));
    TopoFaceSpec face;
    // Origin at zero with unit axes makes u = x and v = y, so the loop's uv ends below are the
    // vertex's own x and y. The domain [-2,2] x [-2,2] just encloses the circle.
    face.surface = Plane(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), domain);
    face.domain = domain;
    face.loops.push_back({{0, 1, GkVector2d(2, 0), GkVector2d(2, 0)}});
    spec.faces.push_back(face);
    spec.withUVCurves = 0; // the trim curve is built by projecting the circle
    return spec;
}

TEST(FacePreciseProperties, RectangleMatchesClosedForms)
{
    GkContext ctx{1000, 200, 200, 200};
    GkBrep* brep = BuildBrep(ctx, RectangleSpec(ctx, 0.0));
    ASSERT_NE(nullptr, brep);
    GkFace* face = FirstFace(ctx, brep);
    // Starting at -1 makes an output that was left unwritten fail, including the volume, whose
    // expected value is 0.
    double area = -1, volume = -1;
    GkTA<GkVector3d> moments(ctx);
    ASSERT_EQ(1000, face->ComputePreciseProperties(2, kAccuracy, GkVector3d(0, 0, 0), 1.0, 0.0, area, volume,
                                                   moments));
    // The array went in empty and must come back with 8 entries: 0 to 3 are area moments, 4 to 7
    // the matching volume moments. The fatal check guards the indexing below.
    ASSERT_EQ(8u, moments.GetSize());
    EXPECT_NEAR(6.0, area, kAgree);
    // The face lies in the plane z = 0 through the reference point, so the prism between them has
    // no height.
    EXPECT_NEAR(0.0, volume, kAgree);
    // First moments are area times centroid: 6 * 1, 6 * 1.5, 6 * 0.
    ExpectVector(GkVector3d(6, 9, 0), moments[0], kAgree);
    ExpectVector(GkVector3d(8, 18, 0), moments[1], kAgree); // x^2: 8/3 * 3, y^2: 2 * 9
    ExpectVector(GkVector3d(0, 0, 9), moments[2], kAgree);  // xy: 2 * 4.5
    // Second moments about the axes, built from the squares above: y^2 + z^2 = 18, x^2 + z^2 = 8,
    // x^2 + y^2 = 26.
    ExpectVector(GkVector3d(18, 8, 26), moments[3], kAgree);
    delete brep;
}

// An accuracy finer than rounding is met once the error estimates come down
// to rounding: the faces return their closed forms to rounding, in no more
// time than at an ordinary accuracy.
TEST(FacePreciseProperties, AccuracyBelowRoundingIsMetAtRounding)
{
    // The spec is a plain function pointer, so the lambda that fixes the rectangle's height at 1
    // must stay without captures.
    struct Case {
        char const* name;
        TopoImageSpec (*spec)(GkContext const&);
        double area;
    } const cases[] = {
        {"rectangle", [](GkContext const& c) { return RectangleSpec(c, 1.0); }, 6.0},
        {"disc", DiscSpec, 4.0 * kPi},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        GkContext ctx{1000, 200, 200, 200};
        GkBrep* brep = BuildBrep(ctx, c.spec(ctx));
        ASSERT_NE(nullptr, brep);
        GkFace* face = FirstFace(ctx, brep);
        for (double accuracy : {1e-12, 1e-16, 1e-20}) {
            SCOPED_TRACE(accuracy);
            double area = -1, volume = -1;
            GkTA<GkVector3d> moments(ctx);
            EXPECT_EQ(1000, face->ComputePreciseProperties(2, accuracy, GkVector3d(0, 0, 0), 1.0, 0.0, area, volume,
                                                           moments));
            // The bound is relative to the area: 6e-13 for the rectangle, about 1.3e-12 for the
            // disc.
            EXPECT_NEAR(c.area, area, 1e-13 * c.area);
        }
        delete brep;
    }
}

// The first argument, 1 or 2, picks the side the face is seen from. The rectangle sits at z = 1
// because at z = 0 the volume would vanish and its sign could not be tested.
TEST(FacePreciseProperties, OrientationNegatesOnlyVolumeMoments)
{
    GkContext ctx{1000, 200, 200, 200};
    GkBrep* brep = BuildBrep(ctx, RectangleSpec(ctx, 1.0));
    ASSERT_NE(nullptr, brep);
    GkFace* face = FirstFace(ctx, brep);
    double area[2], volume[2];
    GkTA<GkVector3d> m1(ctx), m2(ctx);
    ASSERT_EQ(1000, face->ComputePreciseProperties(1, kAccuracy, GkVector3d(0, 0, 0), 1.0, 0.0, area[0], volume[0],
                                                   m1));
    ASSERT_EQ(1000, face->ComputePreciseProperties(2, kAccuracy, GkVector3d(0, 0, 0), 1.0, 0.0, area[1], volume[1],
                                                   m2));
    EXPECT_NEAR(6.0, area[0], kAgree);
    EXPECT_NEAR(area[0], area[1], kAgree);
    // The prism under the face down to z = 0, seen from either side.
    EXPECT_NEAR(6.0, std::fabs(volume[0]), kAgree);
    EXPECT_NEAR(-volume[0], volume[1], kAgree);
    // Entries 0 to 3 weigh area, which has no sign, so both sides must agree. Entries 4 to 7 weigh
    // volume and flip with the normal.
    for (unsigned long e = 0; e < 4; ++e)
        ExpectVector(m1[e], m2[e], kAgree);
    for (unsigned long e = 4; e < 8; ++e)
        ExpectVector(-1.0 * m1[e], m2[e], kAgree);
    // First volume moment of the prism [0,2] x [0,3] x [0,1]: (6, 9, 3).
    ExpectVector(GkVector3d(6, 9, 3), std::fabs(volume[1]) == volume[1] ? m2[4] : m1[4], kAgree);
    delete brep;
}

// With r = 2, area is pi r^2 = 4 pi and the polar moment 16 pi / 2 = 8 pi. First moments cancel by
// symmetry about the origin.
TEST(FacePreciseProperties, DiscOfRadiusTwo)
{
    GkContext ctx{1000, 200, 200, 200};
    GkBrep* brep = BuildBrep(ctx, DiscSpec(ctx));
    ASSERT_NE(nullptr, brep);
    GkFace* face = FirstFace(ctx, brep);
    double area = 0, volume = 0;
    GkTA<GkVector3d> moments(ctx);
    ASSERT_EQ(1000, face->ComputePreciseProperties(2, kAccuracy, GkVector3d(0, 0, 0), 1.0, 0.0, area, volume,
                                                   moments));
    EXPECT_NEAR(4.0 * kPi, area, 1e-6);
    ExpectVector(GkVector3d(0, 0, 0), moments[0], 1e-6);
    EXPECT_NEAR(8.0 * kPi, moments[3].z, 1e-5); // polar moment pi r^4 / 2
    delete brep;
}

// Only the lateral wall is measured: 2 pi r h = 2 pi, where two end discs would add another 2 pi.
// The z moment is that area times the mean height 0.5.
TEST(FacePreciseProperties, CylinderAcrossItsSeam)
{
    GkContext ctx{1000, 200, 200, 200};
    GkBrep* brep = BuildBrep(ctx, CylinderFaceSpec(ctx));
    ASSERT_NE(nullptr, brep);
    GkFace* face = FirstFace(ctx, brep);
    double area = 0, volume = 0;
    GkTA<GkVector3d> moments(ctx);
    ASSERT_EQ(1000, face->ComputePreciseProperties(2, kAccuracy, GkVector3d(0, 0, 0), 1.0, 0.0, area, volume,
                                                   moments));
    EXPECT_NEAR(2.0 * kPi, area, 1e-6); // radius 1, height 1
    EXPECT_NEAR(kPi, moments[0].z, 1e-6);
    delete brep;
}

// A thickness of 0.2 doubles the area to 12 and gives volume 1.2, though the face passes through
// the reference point. The rim, 10 * 0.2 = 2, is not part of the area. The volume's sign is left
// open.
TEST(FacePreciseProperties, ThickFaceCountsBothSides)
{
    GkContext ctx{1000, 200, 200, 200};
    GkBrep* brep = BuildBrep(ctx, RectangleSpec(ctx, 0.0));
    ASSERT_NE(nullptr, brep);
    GkFace* face = FirstFace(ctx, brep);
    double area = 0, volume = 0;
    GkTA<GkVector3d> moments(ctx);
    ASSERT_EQ(1000, face->ComputePreciseProperties(2, kAccuracy, GkVector3d(0, 0, 0), 1.0, 0.2, area, volume,
                                                   moments));
    EXPECT_NEAR(12.0, area, 1e-6);
    EXPECT_NEAR(6.0 * 0.2, std::fabs(volume), 1e-6);
    delete brep;
}

// A radius of 0.5 turns the edge into a tube with L = 2: area 2 pi r L = 2 pi, volume pi r^2 L =
// pi / 2. The area holds no end caps, which would add pi / 2.
TEST(EdgePreciseProperties, LineTube)
{
    GkContext ctx{1000, 200, 200, 200};
    TopoImageSpec spec = RectangleSpec(ctx, 0.0);
    GkBrep* brep = BuildBrep(ctx, spec);
    ASSERT_NE(nullptr, brep);
    GkTA<GkEdge*> edges(ctx);
    brep->GetEdges(edges);
    GkEdge* edge = nullptr; // the side of length 2 along y = 0
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        GkVector3d a, b;
        edges[i]->GetCurve()->EvaluatePoint(edges[i]->GetInterval().GetMin(), a);
        edges[i]->GetCurve()->EvaluatePoint(edges[i]->GetInterval().GetMax(), b);
        // Both ends must be on y = 0, since the sides along x = 0 and x = 2 each have one end
        // there too.
        if (std::fabs(a.y) < 1e-12 && std::fabs(b.y) < 1e-12)
            edge = edges[i];
    }
    ASSERT_NE(nullptr, edge);
    double length = 0, area = 0, volume = 0;
    GkTA<GkVector3d> moments(ctx);
    ASSERT_EQ(1000, edge->ComputePreciseProperties(kAccuracy, GkVector3d(0, 0, 0), 0.5, length, area, volume,
                                                   moments));
    EXPECT_NEAR(2.0, length, kAgree);
    EXPECT_NEAR(2.0 * kPi, area, kAgree);
    EXPECT_NEAR(kPi / 2.0, volume, kAgree);
    ExpectVector(GkVector3d(2.0 * kPi, 0, 0), moments[0], kAgree); // centroid x = 1 times the area

    // Radius 0 leaves the length alone. The moments array still holds the tube's values, such as 2
    // pi in entry 0, so the exact zeros below show that the call overwrites them.
    ASSERT_EQ(1000, edge->ComputePreciseProperties(kAccuracy, GkVector3d(0, 0, 0), 0.0, length, area, volume,
                                                   moments));
    EXPECT_NEAR(2.0, length, kAgree);
    EXPECT_EQ(0.0, area);
    EXPECT_EQ(0.0, volume);
    for (unsigned long e = 0; e < 8; ++e)
        ExpectVector(GkVector3d(0, 0, 0), moments[e], 0.0);
    delete brep;
}

TEST(RegionPreciseProperties, UnitCube)
{
    GkContext ctx{1000, 200, 200, 200};
    GkBrep* brep = BuildBrep(ctx, UnitBoxSpec(ctx));
    ASSERT_NE(nullptr, brep);
    GkRegion* region = SolidRegion(ctx, brep);
    ASSERT_NE(nullptr, region);
    double area = 0, volume = 0;
    GkTA<GkVector3d> moments(ctx);
    // For a region the array's size on entry is the request: 8 entries ask for moments, none for
    // area and volume alone.
    moments.SetSize(8);
    // Area scale 0: taken from the box (1 * 1 / 10).
    ASSERT_EQ(1000, region->ComputePreciseProperties(kAccuracy, GkVector3d(0, 0, 0), 0.0, area, volume, moments));
    EXPECT_NEAR(6.0, area, kAgree);
    EXPECT_NEAR(1.0, volume, kAgree);
    ExpectVector(GkVector3d(0.5, 0.5, 0.5), moments[4], kAgree);
    // About each axis the unit cube gives 1/3 + 1/3, the integrals of two squared coordinates.
    ExpectVector(GkVector3d(2.0 / 3.0, 2.0 / 3.0, 2.0 / 3.0), moments[7], kAgree);

    // About the centroid: 1/6 each, products 0.
    ASSERT_EQ(1000,
              region->ComputePreciseProperties(kAccuracy, GkVector3d(0.5, 0.5, 0.5), 1.0, area, volume, moments));
    // Moving to the centroid takes off volume times squared axis distance: 2/3 - (0.25 + 0.25) =
    // 1/6.
    ExpectVector(GkVector3d(1.0 / 6.0, 1.0 / 6.0, 1.0 / 6.0), moments[7], kAgree);
    ExpectVector(GkVector3d(0, 0, 0), moments[6], kAgree);
    ExpectVector(GkVector3d(0, 0, 0), moments[4], kAgree);

    // An empty moments array gives area and volume only.
    GkTA<GkVector3d> none(ctx);
    ASSERT_EQ(1000, region->ComputePreciseProperties(kAccuracy, GkVector3d(0, 0, 0), 1.0, area, volume, none));
    EXPECT_EQ(0u, none.GetSize());
    EXPECT_NEAR(1.0, volume, kAgree);
    delete brep;
}

// The call must return 1001 instead of 1000 and leave area and volume as they were. The seed 7
// matches neither true value, 6 and 1, so a computed result would show.
TEST(RegionProperties, ApproximateFormIsNotOffered)
{
    GkContext ctx{1000, 200, 200, 200};
    GkBrep* brep = BuildBrep(ctx, UnitBoxSpec(ctx));
    ASSERT_NE(nullptr, brep);
    GkRegion* region = SolidRegion(ctx, brep);
    ASSERT_NE(nullptr, region);
    double area = 7, volume = 7;
    GkVector3d centroid(7, 7, 7);
    ReportCapture reports;
    EXPECT_EQ(1001, region->ComputeProperties(GkVector3d(0, 0, 0), area, volume, centroid, nullptr));
    EXPECT_EQ(7.0, area);
    EXPECT_EQ(7.0, volume);
    delete brep;
}

} // namespace
