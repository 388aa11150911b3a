// The blend weight profiles and the largest distance between curve stretches.

#include "../curve/CurveTestCurves.h"
#include "../../../Modelcore/src/GkCurveInternal.h"
#include "GkCurve.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace curve_tests;

namespace {

// Checks the weight ComputeBlend gives at a parameter, then the largest sampled distance between
// two curves. The distance tests use pairs whose answer follows from geometry: concentric arcs,
// and two lines that part with a slope of 0.2. The samples run along the curve passed as argument
// and are measured to the curve the method is called on, so swapping the two can change the
// answer. The last test holds gk_curve_max_distance_past, which takes a limit, against the
// unlimited CurveMaxDistanceBetween.
const double kPi = 3.14159265358979323846;

TEST(GkCurveBlend, Profiles)
{
    for (unsigned long order : {0ul, 1ul, 2ul, 3ul}) {
        EXPECT_NEAR(1.0, GkCurve::ComputeBlend(0.0, order, 2.0 / 3.0, 2.0 / 3.0), 1e-12) << order;
        EXPECT_NEAR(0.0, GkCurve::ComputeBlend(1.0, order, 2.0 / 3.0, 2.0 / 3.0), 1e-12) << order;
    }
    // The shape values a and b matter from order 2 on: at t = 0.3 zeros give the straight 1 - t =
    // 0.7, while order 3 with 2/3 gives 1 - 0.27 + 0.054 = 0.784. Order 5 is expected to follow
    // the same cubic as order 3.
    struct Case {
        double t;
        unsigned long order;
        double a, b, expected;
    } const cases[] = {
        {0.3, 0, 5.0, 1.0, 0.7},
        {0.3, 1, 0.0, 1.0, 0.7},
        {0.3, 2, 1.0, 1.0, (std::cos(kPi * 0.3) + 1) / 2},
        {0.3, 2, 0.0, 0.0, 0.7},
        {0.3, 3, 0.0, 0.0, 0.7},
        {0.3, 3, 2.0 / 3.0, 2.0 / 3.0, 1 - 3 * 0.09 + 2 * 0.027},
        {0.8, 5, 2.0 / 3.0, 2.0 / 3.0, 1 - 3 * 0.64 + 2 * 0.512},
    };
    for (auto const& c : cases)
        EXPECT_NEAR(c.expected, GkCurve::ComputeBlend(c.t, c.order, c.a, c.b), 1e-10) << c.t << " " << c.order;
}

TEST(GkCurveMaxDistance, ParallelArcsAndRunningAgainst)
{
    // Concentric arcs of radii 1 and 1.25 are 0.25 apart everywhere.
    PieceCurve inner(Circle(1.0), GkExtent1d(0, kPi / 2));
    PieceCurve outer(Circle(1.25), GkExtent1d(0, kPi / 2));
    double d = 0.0;
    ASSERT_EQ(1000, inner.CurveMaxDistanceBetween(inner.GetNaturalInterval(), outer, 0, kPi / 2, 5, nullptr, d));
    EXPECT_NEAR(0.25, d, 1e-9);

    // A line bending away: the farthest sample is at the end.
    PieceCurve line(Line(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0)), GkExtent1d(0, 1));
    PieceCurve tilted(Line(GkVector3d(0, 0, 0), GkVector3d(1, 0.2, 0)), GkExtent1d(0, 1));
    // Eleven samples lie 0.1 apart. The point (t, 0.2 t, 0) of the tilted line has its foot at (t,
    // 0, 0), so the distance is 0.2 t and peaks at 0.2. Measured the other way round it would be
    // 0.2 / sqrt(1.04), about 0.196.
    ASSERT_EQ(1000, line.CurveMaxDistanceBetween(line.GetNaturalInterval(), tilted, 0, 1, 11, nullptr, d));
    EXPECT_NEAR(0.2, d, 1e-9);

    // With an early-exit tolerance the first running maximum above it is returned.
    double tol = 0.05;
    // The samples at t = 0, 0.1, 0.2 and 0.3 are 0, 0.02, 0.04 and 0.06 away; 0.06 is the first
    // above 0.05, so the later, larger distances do not show in the answer.
    ASSERT_EQ(1000, line.CurveMaxDistanceBetween(line.GetNaturalInterval(), tilted, 0, 1, 11, &tol, d));
    EXPECT_NEAR(0.06, d, 1e-9);
}

TEST(GkCurveMaxDistance, OneSampleMeansBothEnds)
{
    PieceCurve line(Line(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0)), GkExtent1d(0, 1));
    PieceCurve tilted(Line(GkVector3d(0, 0, 0), GkVector3d(1, 0.2, 0)), GkExtent1d(0, 1));
    // Starts at a value no distance can have, so an output left unwritten fails the checks below.
    double d = -1.0;
    ASSERT_EQ(1000, line.CurveMaxDistanceBetween(line.GetNaturalInterval(), tilted, 0, 1, 1, nullptr, d));
    // One sample has no spacing: dividing the range by samples - 1 would divide by zero and could
    // carry a NaN into the distance.
    EXPECT_TRUE(std::isfinite(d));
    EXPECT_NEAR(0.2, d, 1e-9);
}

// Stopped past a limit the sampling answers the first running maximum above
// it; below the limit the answer is the full one, to the bit.
TEST(GkCurveMaxDistance, StoppingPastALimit)
{
    PieceCurve line(Line(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0)), GkExtent1d(0, 1));
    PieceCurve tilted(Line(GkVector3d(0, 0, 0), GkVector3d(1, 0.2, 0)), GkExtent1d(0, 1));
    PieceCurve inner(Circle(1.0), GkExtent1d(0, kPi / 2));
    PieceCurve outer(Circle(1.25), GkExtent1d(0, kPi / 2));
    struct Case {
        char const* name;
        PieceCurve const* a;
        PieceCurve const* b;
        double end;
        unsigned long samples;
        // The limit handed to gk_curve_max_distance_past. The entry 0.2 + 1e-9 sits just above the
        // largest distance, so rounding in that distance does not set off a stop.
        double past;
        double stopped; // the answer when it stops early, else 0: the full one
    } const cases[] = {
        {"line, stopped", &line, &tilted, 1.0, 11, 0.05, 0.06},
        {"line, limit above the largest", &line, &tilted, 1.0, 11, 0.5, 0.0},
        {"line, limit at the largest", &line, &tilted, 1.0, 11, 0.2 + 1e-9, 0.0},
        {"line, own sample count", &line, &tilted, 1.0, 0, 1.0, 0.0},
        {"arcs, stopped", &inner, &outer, kPi / 2, 5, 0.1, 0.25},
        {"arcs, limit above", &inner, &outer, kPi / 2, 5, 1.0, 0.0},
        {"arcs, own sample count", &inner, &outer, kPi / 2, 0, 1.0, 0.0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        double full = 0.0, limited = 0.0;
        ASSERT_EQ(1000, c.a->CurveMaxDistanceBetween(c.a->GetNaturalInterval(), *c.b, 0, c.end, c.samples, nullptr,
                                                     full));
        // The tolerance pointer stays null, which leaves c.past as the one limit that can end the
        // sampling early.
        ASSERT_EQ(1000, gk_curve_max_distance_past(*c.a, c.a->GetNaturalInterval(), *c.b, 0, c.end, c.samples,
                                                   nullptr, c.past, limited));
        if (c.stopped > 0.0) {
            EXPECT_GT(limited, c.past);
            EXPECT_NEAR(c.stopped, limited, 1e-9);
        } else {
            // Exact equality on purpose: a limit that is not reached must not alter the
            // arithmetic.
            EXPECT_EQ(full, limited);
        }
    }
}

} // namespace
