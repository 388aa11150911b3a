/*
 * Pins the numeric edge cases of the gkos_math helpers: clamping of arguments just outside a
 * function's domain, signed zeros, NaN, infinities and subnormals. A ReportCapture around the
 * calls shows which inputs are reported with code 1001 and which pass silently.
 */
#include "gkos_math.h"

#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Compares representations, since == calls 0.0 and -0.0 equal and a NaN unequal to itself.
bool SameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

TEST(gkos_math, SqrtClampsNegativeAndReportsWithErrText)
{
    ReportCapture cap;
    EXPECT_EQ(gkos_Sqrt(-1e-300), 0.0);
    EXPECT_EQ(cap.Count(1001), 1);
    EXPECT_NE(cap.Text().find("gkos_math("), std::string::npos);
    EXPECT_NE(cap.Text().find("Message=ERR"), std::string::npos);
    cap.Clear();
    EXPECT_EQ(gkos_Sqrt(0.0), 0.0);
    EXPECT_EQ(gkos_Sqrt(16.0), 4.0);
    // A NaN passes through without a report; only the negative argument above is clamped and
    // reported.
    EXPECT_TRUE(std::isnan(gkos_Sqrt(std::nan(""))));
    EXPECT_TRUE(cap.codes.empty());
}

TEST(gkos_math, ArcCosineClampsAndShortcuts)
{
    ReportCapture cap;
    // The next double above 1.0, as rounding may leave in a dot product: clamped to 1, answer 0,
    // one report.
    EXPECT_EQ(gkos_ArcCosine(1.0000000000000002), 0.0);
    EXPECT_EQ(cap.Count(1001), 1);
    EXPECT_EQ(gkos_ArcCosine(-1.5), 3.141592653589793);
    EXPECT_EQ(cap.Count(1001), 2);
    cap.Clear();
    EXPECT_EQ(gkos_ArcCosine(-1.0), 3.141592653589793);
    EXPECT_EQ(gkos_ArcCosine(1.0), 0.0);
    EXPECT_DOUBLE_EQ(gkos_ArcCosine(0.5), std::acos(0.5));
    EXPECT_TRUE(cap.codes.empty());
}

TEST(gkos_math, ArcSineClamps)
{
    ReportCapture cap;
    EXPECT_EQ(gkos_ArcSine(2.0), std::asin(1.0));
    EXPECT_EQ(gkos_ArcSine(-2.0), std::asin(-1.0));
    EXPECT_EQ(cap.Count(1001), 2);
    cap.Clear();
    EXPECT_EQ(gkos_ArcSine(1.0), std::asin(1.0));
    EXPECT_TRUE(cap.codes.empty());
}

TEST(gkos_math, AbsoluteValues)
{
    EXPECT_TRUE(SameBits(gkos_Fabs(-0.0), -0.0));
    EXPECT_EQ(gkos_Fabs(-2.5), 2.5);
    EXPECT_TRUE(std::isnan(gkos_Fabs(std::nan(""))));
    EXPECT_EQ(gkos_Labs(-7L), 7L);
    EXPECT_EQ(gkos_Labs(7L), 7L);
    // The positive counterpart of LONG_MIN does not fit in a long, so the value comes back
    // unchanged.
    EXPECT_EQ(gkos_Labs(LONG_MIN), LONG_MIN);
}

TEST(gkos_math, CubeRoot)
{
    ReportCapture cap;
    EXPECT_EQ(my_cbrt(-27.0), -3.0);
    EXPECT_EQ(my_cbrt(8.0), 2.0);
    EXPECT_EQ(my_cbrt(1.0), 1.0);
    EXPECT_TRUE(SameBits(my_cbrt(-0.0), -0.0));
    EXPECT_TRUE(SameBits(my_cbrt(0.0), 0.0));
    for (double v : {2.0, 10.0, 0.001, 1e-300, 7.5e200, -123.456}) {
        double const r = my_cbrt(v);
        // The tolerance is relative, about two units in the last place, so it suits 1e-300 as well
        // as 7.5e200.
        EXPECT_NEAR(r, std::cbrt(v), std::fabs(std::cbrt(v)) * 4e-16) << v;
    }
    // A subnormal argument takes the scaled first estimate.
    double const sub = 3.0 * std::numeric_limits<double>::denorm_min() * 1e5;
    // Makes sure the argument really is subnormal before the estimate for such values is judged.
    ASSERT_LT(sub, std::numeric_limits<double>::min());
    EXPECT_NEAR(my_cbrt(sub), std::cbrt(sub), std::cbrt(sub) * 4e-16);
    EXPECT_NEAR(my_cbrt(-sub), -std::cbrt(sub), std::cbrt(sub) * 4e-16);
    EXPECT_TRUE(cap.codes.empty());

    double const inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(my_cbrt(inf), inf);
    EXPECT_EQ(my_cbrt(-inf), -inf);
    EXPECT_TRUE(std::isnan(my_cbrt(std::nan(""))));
    // The two infinities and the NaN are each reported, although their results are returned as
    // they should be.
    EXPECT_EQ(cap.Count(1001), 3);
    EXPECT_NE(cap.Text().find("gkos_math("), std::string::npos);
}

TEST(gkos_math, CleanUpNoiseTable)
{
    struct Case {
        double in;
        double out;
    } const cases[] = {
        {2.9999999999999, 3.0},
        {-2.9999999999999, -3.0},
        {0.1249999999999, 0.125},
        {0.12300000000001, 0.12300000000000001},
        {0.12345, 0.12345},
        {0.00019999999999999, 0.00019999999999999},
        {1000000000000.3, 1000000000001.0},
        {5.0, 5.0},
    };
    ReportCapture cap;
    // Bits are compared because 0.00019999999999999 and 0.12345 must come back untouched, while
    // 2.9999999999999 must become exactly 3.0.
    for (auto const& c : cases)
        EXPECT_TRUE(SameBits(gkos_CleanUpNoise(c.in), c.out)) << c.in << " -> " << gkos_CleanUpNoise(c.in);
    EXPECT_TRUE(SameBits(gkos_CleanUpNoise(-0.0), -0.0));
    EXPECT_TRUE(std::isnan(gkos_CleanUpNoise(std::nan(""))));
    EXPECT_TRUE(cap.codes.empty());
}
