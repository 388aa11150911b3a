// One intersection curve of two surfaces between, from or near given
// vertices, with its UV curves: plane/cylinder and two bicubics, and the
// inputs that give no curve.

#include "support/GkFilletFixtures.h"
#include "support/GkTestSupport.h"
#include "support/GkTopoBuilder.h"

#include "GkBSplineCurve.h"
#include "GkBrepSrfSrf.h"
#include "GkContext.h"
#include "GkCylinder.h"
#include "GkFilletGeom.h"
#include "GkPlane.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace gktest;

namespace {

// The three result curves are members because the helpers read them and TearDown frees whatever
// the last call produced. A test that calls the intersection again must delete the old results and
// null the pointers first.
class SrfSrfIntersection : public ::testing::Test {
protected:
    void SetUp() override { brep = new (ctx) GkFilletBrep; }
    void TearDown() override
    {
        delete curve;
        delete uvA;
        delete uvB;
        delete brep;
    }

    // The vertex is made in the fixture's B-rep and no test deletes it. It is returned as the base
    // type that the intersection takes.
    GkVertex* Vertex(const GkVector3d& p)
    {
        GkFilletVertex* v = new (brep) GkFilletVertex(brep, nullptr);
        v->SetPoint(p);
        return v;
    }

    // Largest distance of the curve from both surfaces, and of the UV curves'
    // images from the curve, over 21 samples.
    double Worst(const GkSurface& a, const GkSurface& b)
    {
        double worst = 0.0;
        GkExtent1d const range = curve->GetNaturalInterval();
        // Each curve is sampled over its own interval, so the three need not share a
        // parametrisation.
        GkExtent1d const ra = uvA->GetNaturalInterval();
        GkExtent1d const rb = uvB->GetNaturalInterval();
        for (int i = 0; i <= 20; ++i) {
            GkVector3d p;
            // EXPECT is used because ASSERT needs a function that returns void.
            EXPECT_EQ(1000, curve->EvaluatePoint(range.GetMin() + range.GetLength() * i / 20.0, p));
            worst = std::fmax(worst, DistanceToSurface(a, p));
            worst = std::fmax(worst, DistanceToSurface(b, p));
            GkVector3d qa, qb, pa, pb;
            EXPECT_EQ(1000, uvA->EvaluatePoint(ra.GetMin() + ra.GetLength() * i / 20.0, qa));
            EXPECT_EQ(1000, uvB->EvaluatePoint(rb.GetMin() + rb.GetLength() * i / 20.0, qb));
            // The UV curves carry u and v in x and y, and z is ignored.
            EXPECT_EQ(1000, a.EvaluatePoint(GkVector2d(qa.x, qa.y), pa));
            EXPECT_EQ(1000, b.EvaluatePoint(GkVector2d(qb.x, qb.y), pb));
            // The point pa lies on a by construction, so only its distance from b says anything;
            // for pb it is the other way round.
            worst = std::fmax(worst, DistanceToSurface(b, pa));
            worst = std::fmax(worst, DistanceToSurface(a, pb));
        }
        return worst;
    }

    GkVector3d End(int atEnd)
    {
        GkExtent1d const range = curve->GetNaturalInterval();
        GkVector3d p;
        EXPECT_EQ(1000, curve->EvaluatePoint(atEnd ? range.GetMax() : range.GetMin(), p));
        return p;
    }

    GkContext ctx{1000, 200, 200, 200};
    GkFilletBrep* brep = nullptr;
    GkBSplineCurve* curve = nullptr;
    GkBSplineCurve* uvA = nullptr;
    GkBSplineCurve* uvB = nullptr;
};

TEST_F(SrfSrfIntersection, PlaneAndCylinderMeetAlongTheArcBetweenTheVertices)
{
    // The plane z = 0.5 cuts the cylinder of radius 1, which stands from z = -1 to z = 1, in a
    // full unit circle. The two vertices split it into a quarter of length 1.5708 and a rest of
    // 4.7124, so the length check tells which arc was returned.
    GkPlane* plane = Plane(ctx, GkVector3d(0, 0, 0.5), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0),
                           GkExtent2d(GkVector2d(-2, -2), GkVector2d(2, 2)));
    GkCylinder* cylinder =
        new (ctx) GkCylinder(GkVector3d(0, 0, -1), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), 1.0, 0.0, 360.0, 2.0, 0,
                             0, 0);
    // Both orders: the plane is found on either side.
    for (int swap = 0; swap < 2; ++swap) {
        GkSurface* a = swap ? (GkSurface*)cylinder : (GkSurface*)plane;
        GkSurface* b = swap ? (GkSurface*)plane : (GkSurface*)cylinder;
        // Start and end stay the same in both passes, so swapping the surfaces must not reverse
        // the curve.
        GkVertex* start = Vertex(GkVector3d(0, 1, 0.5));
        GkVertex* end = Vertex(GkVector3d(1, 0, 0.5));
        ASSERT_EQ(1000, my_srf_srf_intersection(ctx, start, end, nullptr, a, b, 1e-6, 0.35, curve, uvA, uvB, 0));
        ASSERT_NE(nullptr, curve);
        EXPECT_LT(Worst(*a, *b), 1e-6);
        EXPECT_LT((End(0) - start->GetPoint()).Length(), 1e-6);
        EXPECT_LT((End(1) - end->GetPoint()).Length(), 1e-6);
        // A quarter of the unit circle, not the rest of it.
        EXPECT_NEAR(3.141592653589793 / 2.0, curve->ApproximateLength(curve->GetNaturalInterval(), 200), 1e-4);
        delete curve;
        delete uvA;
        delete uvB;
        // Nulled after the deletes so that neither the next pass nor TearDown frees the same
        // curves twice.
        curve = uvA = uvB = nullptr;
    }
    delete plane;
    delete cylinder;
}

TEST_F(SrfSrfIntersection, TwoBicubicsMeetOnBothWithinTolerance)
{
    // z = 0.2 + 0.4 x y over the unit square, and the sheet
    // x = 0.3 + 0.4 y t, z = -0.5 + 2 t standing across it.
    GkBSplineSurface* a = BilinearBicubic(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0),
                                          GkVector3d(0, 0, 1), 0.2, 0.0, 0.0, 0.4);
    GkBSplineSurface* b = BilinearBicubic(ctx, GkVector3d(0.3, 0, -0.5), GkVector3d(0, 1, 0), GkVector3d(0, 0, 2),
                                          GkVector3d(1, 0, 0), 0.0, 0.0, 0.0, 0.4);
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, b);
    // The longest curve without vertices; from a start vertex along a
    // direction (the point-based trace); between two vertices.
    GkVector3d const p0(0.3, 0.0, 0.2);
    double const y1 = 1.0;
    // On both: x = 0.3 + 0.4 y t and z = 0.2 + 0.4 x y = -0.5 + 2 t.
    double t = 0.35;
    // Fixed-point iteration for the point of the curve at y = 1. One pass maps t to 0.41 + 0.08 t,
    // so the error shrinks by 0.08 each time and 60 passes are more than enough. It settles at t =
    // 0.445652 and x = 0.478261, and both surfaces then give z = 0.391304.
    double x = 0.3;
    for (int k = 0; k < 60; ++k) {
        x = 0.3 + 0.4 * y1 * t;
        t = (0.2 + 0.4 * x * y1 + 0.5) / 2.0;
    }
    GkVector3d const p1(x, y1, 0.2 + 0.4 * x * y1);

    // With no vertices there are no end points to compare, so only the distance from both surfaces
    // is checked.
    ASSERT_EQ(1000, my_srf_srf_intersection(ctx, nullptr, nullptr, nullptr, a, b, 1e-6, 0.35, curve, uvA, uvB, 0));
    EXPECT_LT(Worst(*a, *b), 1e-5);
    delete curve;
    delete uvA;
    delete uvB;
    curve = uvA = uvB = nullptr;

    // Deliberately not of unit length: the call normalises the caller's vector in place, which is
    // checked below.
    GkVector3d direction(0.0, 3.0, 0.0);
    ASSERT_EQ(1000,
              my_srf_srf_intersection(ctx, Vertex(p0), nullptr, &direction, a, b, 1e-6, 0.35, curve, uvA, uvB, 0));
    EXPECT_LT(Worst(*a, *b), 1e-5);
    // With a start vertex alone, either end of the curve may be the one at p0, so the nearer end
    // is measured.
    double const startGap = std::fmin((End(0) - p0).Length(), (End(1) - p0).Length());
    EXPECT_LT(startGap, 1e-5);
    EXPECT_NEAR(1.0, direction.Length(), 1e-12);
    delete curve;
    delete uvA;
    delete uvB;
    curve = uvA = uvB = nullptr;

    // The vertices are given from y = 1 back to y = 0, so the curve has to follow their order, and
    // here both ends are checked separately.
    ASSERT_EQ(1000,
              my_srf_srf_intersection(ctx, Vertex(p1), Vertex(p0), nullptr, a, b, 1e-6, 0.35, curve, uvA, uvB, 1));
    EXPECT_LT(Worst(*a, *b), 1e-5);
    EXPECT_LT((End(0) - p1).Length(), 1e-5);
    EXPECT_LT((End(1) - p0).Length(), 1e-5);
    // The result curves are left for TearDown, which runs after both surfaces have gone.
    delete a;
    delete b;
}

TEST_F(SrfSrfIntersection, InputsThatGiveNoCurve)
{
    GkPlane* low = Plane(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0),
                         GkExtent2d(GkVector2d(0, 0), GkVector2d(1, 1)));
    GkPlane* high = Plane(ctx, GkVector3d(0, 0, 1), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0),
                          GkExtent2d(GkVector2d(0, 0), GkVector2d(1, 1)));
    // The wall stands at x = 0.5 from z = -1 to z = 2 and so really crosses the low plane. The
    // rows that pair the two therefore fail because of their vertices, not their surfaces.
    GkPlane* wall = Plane(ctx, GkVector3d(0.5, 0, -1), GkVector3d(0, 1, 0), GkVector3d(0, 0, 1),
                          GkExtent2d(GkVector2d(0, 0), GkVector2d(1, 3)));
    // This point lies on none of the three planes.
    GkVertex* far = Vertex(GkVector3d(7, 7, 7));
    struct Row {
        const char* what;
        GkVertex* start;
        GkVertex* end;
        GkSurface* a;
        GkSurface* b;
        long status;
        // Bad arguments are reported once, while inputs that are valid but yield no curve return
        // 1001 without a report.
        int reports;
    };
    Row const rows[] = {
        {"end without start", nullptr, far, low, wall, 1001, 1},
        {"no first surface", nullptr, nullptr, nullptr, wall, 1006, 1},
        {"no second surface", far, nullptr, low, nullptr, 1006, 1},
        {"parallel planes", nullptr, nullptr, low, high, 1001, 0},
        {"start off every curve", far, nullptr, low, wall, 1001, 0},
    };
    for (Row const& row : rows) {
        ReportCapture capture;
        // The outputs start as non-null values that point at no curve, so the null checks prove
        // that the call clears them on every failing path. They are never dereferenced here, but
        // one left as it was would reach the deletes in TearDown.
        curve = uvA = uvB = reinterpret_cast<GkBSplineCurve*>(&capture);
        EXPECT_EQ(row.status,
                  my_srf_srf_intersection(ctx, row.start, row.end, nullptr, row.a, row.b, 1e-6, 0.35, curve, uvA, uvB, 1))
            << row.what;
        EXPECT_EQ(nullptr, curve) << row.what;
        EXPECT_EQ(nullptr, uvA) << row.what;
        EXPECT_EQ(nullptr, uvB) << row.what;
        EXPECT_EQ(row.reports, capture.Count(row.status)) << row.what;
    }
    delete low;
    delete high;
    delete wall;
}

// The vector passed here is the same argument that served as a direction beside a start vertex;
// with no start vertex it is taken as a point to be near.
TEST_F(SrfSrfIntersection, AReferencePointChoosesTheCurveStartingNearest)
{
    // The wall x = 0.5 meets the saddle z = 0.4 x y along one line; with a
    // reference point and no vertices that is the curve returned.
    GkBSplineSurface* a = BilinearBicubic(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0),
                                          GkVector3d(0, 0, 1), 0.0, 0.0, 0.0, 0.4);
    // The wall spans y and z from -1 to 2 and reaches beyond the saddle on all sides, so the
    // saddle's own boundary ends the line at y = 0 and y = 1.
    GkPlane* wall = Plane(ctx, GkVector3d(0.5, -1, -1), GkVector3d(0, 1, 0), GkVector3d(0, 0, 1),
                          GkExtent2d(GkVector2d(0, 0), GkVector2d(3, 3)));
    // This is the line's end at y = 0, where 0.4 x y is 0.
    GkVector3d reference(0.5, 0.0, 0.0);
    ASSERT_EQ(1000, my_srf_srf_intersection(ctx, nullptr, nullptr, &reference, a, wall, 1e-6, 0.35, curve, uvA, uvB,
                                            0));
    EXPECT_LT(Worst(*a, *wall), 1e-6);
    // The line x = 0.5, z = 0.2 y.
    for (int i = 0; i <= 4; ++i) {
        GkVector3d p;
        GkExtent1d const range = curve->GetNaturalInterval();
        // Points are tested against the line's equation and not against fixed positions, so either
        // direction of the curve passes.
        ASSERT_EQ(1000, curve->EvaluatePoint(range.GetMin() + range.GetLength() * i / 4.0, p));
        EXPECT_NEAR(0.5, p.x, 1e-6);
        EXPECT_NEAR(0.2 * p.y, p.z, 1e-6);
    }
    delete a;
    delete wall;
}

} // namespace
