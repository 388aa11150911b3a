#include "GkPolynomial.h"

#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

const double kTol = 1e-12;

void ExpectRoots(const double* roots, unsigned long count, std::vector<double> const& expected, double tol)
{
    ASSERT_EQ(count, expected.size());
    for (unsigned long i = 0; i < count; ++i)
        EXPECT_NEAR(roots[i], expected[i], tol) << "root " << i;
}

} // namespace

TEST(GkPolynomial, Quadratic)
{
    struct Case {
        double c[3];
        std::vector<double> roots;
    } const cases[] = {
        {{2, -3, 1}, {2, 1}},     // x^2 - 3x + 2
        {{1e-7, 0, 1}, {0}},      // slightly negative discriminant: a double root
        {{1, 0, 1}, {}},          // no real root
        {{0, -2, 1}, {0, 2}},     // constant term zero
        {{0, 0, 1}, {0}},         // x^2
        {{-4, 2, 0}, {2}},        // linear
        {{1, -2, 1}, {1}},        // (x - 1)^2
    };
    ReportCapture cap;
    for (auto const& c : cases) {
        double coeffs[3] = {c.c[0], c.c[1], c.c[2]};
        double roots[2] = {99, 99};
        unsigned long count = 77;
        EXPECT_EQ(GkPolynomial::SolveQuadricEqn(coeffs, kTol, count, roots), 1000);
        ExpectRoots(roots, count, c.roots, 0.0);
    }
    EXPECT_TRUE(cap.codes.empty());
}

TEST(GkPolynomial, ConstantPolynomialHasNoRoot)
{
    double coeffs[3] = {3, 0, 0};
    double roots[2] = {99, 99};
    unsigned long count = 7;
    EXPECT_EQ(GkPolynomial::SolveQuadricEqn(coeffs, kTol, count, roots), 1000);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(roots[0], 99.0);
}

TEST(GkPolynomial, Cubic)
{
    struct Case {
        double c[4];
        std::vector<double> roots;
    } const cases[] = {
        {{-6, 11, -6, 1}, {3, 2, 1}},   // (x-1)(x-2)(x-3), trigonometric case
        {{2, -3, 0, 1}, {-2, 1}},       // (x-1)^2 (x+2): the double root once, second
        {{0, 0, 0, 1}, {0}},            // x^3
        {{-1, 0, 0, 1}, {1}},           // x^3 - 1
        {{-8, 12, -6, 1}, {2}},         // (x-2)^3
        {{2, -3, 1, 0}, {2, 1}},        // leading term zero: quadratic
        {{-12, 22, -12, 2}, {3, 2, 1}}, // scaled leading coefficient
    };
    ReportCapture cap;
    for (auto const& c : cases) {
        double coeffs[4] = {c.c[0], c.c[1], c.c[2], c.c[3]};
        double roots[3] = {99, 99, 99};
        unsigned long count = 0;
        EXPECT_EQ(GkPolynomial::SolveCubicEqn(coeffs, kTol, count, roots), 1000);
        ExpectRoots(roots, count, c.roots, 1e-9);
        for (unsigned long i = count; i < 3; ++i)
            EXPECT_EQ(roots[i], 99.0); // other slots untouched
    }
    EXPECT_TRUE(cap.codes.empty());
}

TEST(GkPolynomial, Quartic)
{
    struct Case {
        double c[5];
        std::vector<double> roots;
        double tol;
    } const cases[] = {
        {{24, -50, 35, -10, 1}, {2, 1, 4, 3}, 1e-9}, // (x-1)(x-2)(x-3)(x-4)
        {{4, 0, -5, 0, 1}, {-1, -2, 2, 1}, 1e-9},    // (x^2-1)(x^2-4)
        {{1, 0, 0, 0, 1}, {}, 0},                    // x^4 + 1
        {{-2, 3, 1, -3, 1}, {2, -1, 1}, 1e-6},       // (x-1)^2 (x+1)(x-2), double root merged
        {{1, -4, 6, -4, 1}, {1}, 1e-6},              // (x-1)^4
        {{-6, 11, -6, 1, 0}, {3, 2, 1}, 1e-9},       // leading term zero: the cubic
        {{0, -6, 11, -6, 1}, {1, 0, 3, 2}, 1e-9},    // x (x-1)(x-2)(x-3)
        {{0, 2, -3, 0, 1}, {-2, 1, 0}, 1e-9},        // x (x+2)(x-1)^2: root at the shift, r = 0
    };
    ReportCapture cap;
    for (auto const& c : cases) {
        double coeffs[5] = {c.c[0], c.c[1], c.c[2], c.c[3], c.c[4]};
        double roots[4] = {99, 99, 99, 99};
        unsigned long count = 55;
        EXPECT_EQ(GkPolynomial::SolveQuarticEqn(coeffs, kTol, count, roots), 1000);
        ExpectRoots(roots, count, c.roots, c.tol);
    }
    EXPECT_TRUE(cap.codes.empty());
}

TEST(GkPolynomial, QuarticMergesRootsWithinTolerance)
{
    // Leading term zero: the cubic (x-1)(x-1.001)(x-3) with a coarse tolerance
    // keeps one root for the close pair.
    double const a = 1.0, b = 1.001, c = 3.0;
    double coeffs[5] = {-a * b * c, a * b + a * c + b * c, -(a + b + c), 1.0, 0.0};
    double roots[4];
    unsigned long count = 0;
    EXPECT_EQ(GkPolynomial::SolveQuarticEqn(coeffs, 0.01, count, roots), 1000);
    EXPECT_EQ(count, 2u);
}

TEST(GkPolynomial, QuarticWithScaledLeadingCoefficient)
{
    // 2 (x + 1)(x - 2)(x - 5)(x - 7) = 2x^4 - 26x^3 + 90x^2 - 22x - 140: four
    // distinct real roots through the resolvent cubic, with a shift of 13/4.
    double coeffs[5] = {-140, -22, 90, -26, 2};
    double roots[4] = {99, 99, 99, 99};
    unsigned long count = 0;
    ReportCapture cap;
    EXPECT_EQ(GkPolynomial::SolveQuarticEqn(coeffs, kTol, count, roots), 1000);
    ASSERT_EQ(count, 4u);
    std::sort(roots, roots + 4);
    ExpectRoots(roots, count, {-1, 2, 5, 7}, 1e-9);
    EXPECT_TRUE(cap.codes.empty());
}
