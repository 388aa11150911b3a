// Closed, periodic and degenerate tests.

#include "CurveTestCurves.h"
#include "GkCurve.h"
#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace curve_tests;

namespace {

const double kPi = 3.14159265358979323846;

// The unit circle run so that it stands still at both ends: angle 2 pi (3s^2 - 2s^3).
Piece EasedCircle()
{
    return [](double s, GkVector3d* d) {
        double const a = 2 * kPi * (3 * s * s - 2 * s * s * s), a1 = 2 * kPi * (6 * s - 6 * s * s);
        d[0] = GkVector3d(std::cos(a), std::sin(a), 0);
        d[1] = GkVector3d(-std::sin(a) * a1, std::cos(a) * a1, 0);
        d[2] = d[3] = GkVector3d(0, 0, 0);
    };
}

// Around the triangle (0,0), (1,0), (0,1) and back, over [0, 3].
Piece Triangle()
{
    return [](double t, GkVector3d* d) {
        GkVector3d const a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
        GkVector3d p, v;
        if (t < 1) {
            v = b - a;
            p = a + t * v;
        } else if (t < 2) {
            v = c - b;
            p = b + (t - 1) * v;
        } else {
            v = a - c;
            p = c + (t - 2) * v;
        }
        d[0] = p;
        d[1] = v;
        d[2] = d[3] = GkVector3d(0, 0, 0);
    };
}

TEST(GkCurveClosedPeriodic, TableOfCurves)
{
    struct Case {
        const char* name;
        Piece piece;
        GkExtent1d interval;
        double tolerance;
        int closed;
        int periodic;
        int degenerate;
    } const cases[] = {
        {"full circle", Circle(1.0), GkExtent1d(0, 2 * kPi), 1e-9, 1, 1, 0},
        {"full circle, relative tolerance", Circle(1.0), GkExtent1d(0, 2 * kPi), 0.0, 1, 1, 0},
        {"full circle, negative tolerance", Circle(1.0), GkExtent1d(0, 2 * kPi), -1.0, 0, 0, 0},
        {"half circle", Circle(1.0), GkExtent1d(0, kPi), 1e-9, 0, 0, 0},
        {"triangle", Triangle(), GkExtent1d(0, 3), 1e-9, 1, 0, 0},
        {"circle standing still at its seam", EasedCircle(), GkExtent1d(0, 1), 1e-9, 1, 0, 0},
        {"point", Constant(GkVector3d(1, 2, 3)), GkExtent1d(0, 1), 1e-9, 0, 0, 1},
    };
    for (auto const& c : cases) {
        PieceCurve curve(c.piece, c.interval);
        ReportCapture reports;
        EXPECT_EQ(c.closed, curve.IsClosed(c.interval, c.tolerance)) << c.name;
        EXPECT_EQ(c.periodic, curve.IsPeriodic(c.interval, c.tolerance)) << c.name;
        EXPECT_EQ(c.degenerate, curve.IsDegenerate(c.tolerance)) << c.name;
        EXPECT_TRUE(reports.codes.empty()) << c.name;
    }
}

TEST(GkCurveClosedPeriodic, SeamTangentsOneDegreeApartAreNotPeriodic)
{
    // A circle of radius 1 run a little past its start: the end points stay within
    // the tolerance while the tangents differ by the overrun angle.
    double const overrun = 1.001 * kPi / 180;
    PieceCurve curve(Circle(1.0), GkExtent1d(0, 2 * kPi + overrun));
    EXPECT_EQ(1, curve.IsClosed(curve.GetNaturalInterval(), 0.1));
    EXPECT_EQ(0, curve.IsPeriodic(curve.GetNaturalInterval(), 0.1));
    PieceCurve almost(Circle(1.0), GkExtent1d(0, 2 * kPi + 0.99 * kPi / 180));
    EXPECT_EQ(1, almost.IsPeriodic(almost.GetNaturalInterval(), 0.1));
}

TEST(GkCurveDegenerate, FloorOfTheTolerance)
{
    // A straight piece 5e-10 long is degenerate even at tolerance 0 (the floor
    // is 1e-9 x (1 + largest coordinate)); 2e-9 is not.
    PieceCurve tiny(Line(GkVector3d(0, 0, 0), GkVector3d(5e-10, 0, 0)), GkExtent1d(0, 1));
    EXPECT_EQ(1, tiny.IsDegenerate(0.0));
    PieceCurve small(Line(GkVector3d(0, 0, 0), GkVector3d(2e-9, 0, 0)), GkExtent1d(0, 1));
    EXPECT_EQ(0, small.IsDegenerate(0.0));
    EXPECT_EQ(1, small.IsDegenerate(1e-8));
    // A loop that returns to its start is not a point.
    PieceCurve loop(Circle(1e-3), GkExtent1d(0, 2 * kPi));
    EXPECT_EQ(0, loop.IsDegenerate(1e-6));
}

} // namespace
