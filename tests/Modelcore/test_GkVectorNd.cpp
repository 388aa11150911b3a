/*
 * Checks an n-dimensional vector's storage, growth, arithmetic and printed form against small
 * worked values. Vec builds operands from a list and ExpectVec compares size before components,
 * exactly unless a tolerance is passed. Where reports matter, a ReportCapture is declared ahead of
 * the calls and collects their codes and text; it is cleared between groups because its counts
 * accumulate.
 */
#include "GkVectorNd.h"

#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

namespace {

GkVectorNd Vec(std::initializer_list<double> v)
{
    // Zero capacity and no buffer, so SetValues has to make room itself.
    GkVectorNd r(0, nullptr, 0);
    r.SetValues(0, v.begin(), (unsigned long)v.size());
    return r;
}

void ExpectVec(const GkVectorNd& v, std::initializer_list<double> e, double tol = 0.0)
{
    // A size mismatch returns from this helper before v[i] is read past the end; the calling test
    // carries on.
    ASSERT_EQ(v.GetSize(), e.size());
    unsigned long i = 0;
    for (double x : e) {
        EXPECT_NEAR(v[i], x, tol) << "component " << i;
        ++i;
    }
}

} // namespace

TEST(GkVectorNd, CallerBufferAndGrowth)
{
    double buffer[4] = {1, 2, 3, 4};
    {
        // Capacity 4 with 2 in use; the block ends the vector's life before buffer is looked at
        // again.
        GkVectorNd v(4, buffer, 2);
        EXPECT_EQ(v.GetSize(), 2u);
        EXPECT_EQ(v.GetArray().GetDataArray(), buffer);
        v[1] = 5.0;
        EXPECT_EQ(buffer[1], 5.0);
        v.SetSize(6); // outgrows the caller's buffer
        EXPECT_NE(v.GetArray().GetDataArray(), buffer);
        ExpectVec(v, {1, 5, 0, 0, 0, 0});
    }
    EXPECT_EQ(buffer[2], 3.0); // left alone
}

TEST(GkVectorNd, SetValuesGrows)
{
    GkVectorNd v(0, nullptr, 0);
    double const vals[2] = {7, 8};
    v.SetValues(2, vals, 2);
    ExpectVec(v, {0, 0, 7, 8});
    v.SetValues(1, vals, 1);
    ExpectVec(v, {0, 7, 7, 8});
}

TEST(GkVectorNd, ArithmeticAndSizeMismatch)
{
    ReportCapture cap;
    // Unequal sizes are cut to the shorter one, with one 1001 report per operation: 1 + 1, 2 + 1,
    // 3 + 1.
    ExpectVec(Vec({1, 2, 3}) + Vec({1, 1, 1, 1, 1}), {2, 3, 4});
    EXPECT_EQ(cap.Count(1001), 1);
    ExpectVec(Vec({1, 2, 3}) - Vec({1, 1}), {0, 1});
    EXPECT_EQ(cap.Count(1001), 2);
    EXPECT_NE(cap.Text().find("GkVectorNd("), std::string::npos);
    EXPECT_EQ(Vec({1, 2, 3}).Dot(Vec({4, 5})), 14.0);
    EXPECT_EQ(cap.Count(1001), 3);
    cap.Clear();

    GkVectorNd a = Vec({5, 6});
    a -= Vec({1, 2});
    ExpectVec(a, {4, 4});
    a += Vec({1, 1});
    ExpectVec(a, {5, 5});
    EXPECT_TRUE(cap.codes.empty());
    // In place, the longer left side keeps its size and only component 0 changes, 5 + 1 = 6.
    a += Vec({1});
    ExpectVec(a, {6, 5});
    EXPECT_EQ(cap.Count(1001), 1);
    cap.Clear();

    ExpectVec(Vec({1, -2}) * 3.0, {3, -6});
    ExpectVec(2.0 * Vec({1, -2}), {2, -4});
    ExpectVec(Vec({2, 4}) / 2.0, {1, 2});
    EXPECT_EQ(Vec({1, 2, 3}).Dot(Vec({4, 5, 6})), 32.0);
    EXPECT_EQ(Vec({3, 4}).LengthSquared(), 25.0);
    EXPECT_EQ(Vec({3, 4}).Length(), 5.0);
    EXPECT_TRUE(cap.codes.empty());

    // So small a divisor is refused: the operand comes back undivided.
    ExpectVec(Vec({2, 4}) / 1e-13, {2, 4});
    EXPECT_EQ(cap.Count(1001), 2);
}

TEST(GkVectorNd, ResultsOwnTheirStorage)
{
    double buf[2] = {1, 2};
    GkVectorNd onBuffer(2, buf, 2);
    GkVectorNd copy(onBuffer);
    EXPECT_NE(copy.GetArray().GetDataArray(), buf);
    GkVectorNd sum = onBuffer + onBuffer;
    EXPECT_NE(sum.GetArray().GetDataArray(), buf);
    ExpectVec(sum, {2, 4});
    double buf2[8];
    GkVectorNd target(8, buf2, 0);
    // Two components fit the capacity of 8, so the assignment copies into buf2 rather than
    // replacing it.
    target = sum;
    ExpectVec(target, {2, 4});
    EXPECT_EQ(target.GetArray().GetDataArray(), buf2);
}

TEST(GkVectorNd, Unitize)
{
    ReportCapture cap;
    GkVectorNd a = Vec({3, 4});
    EXPECT_EQ(a.Unitize(), 1000);
    ExpectVec(a, {0.6, 0.8}, 1e-16);
    GkVectorNd b = Vec({1, 1, 1});
    EXPECT_EQ(b.Unitize(), 1007);
    ExpectVec(b, {0.5773502691896258, 0.5773502691896258, 0.5773502691896258});
    EXPECT_TRUE(cap.codes.empty());
    GkVectorNd z = Vec({0, 0});
    EXPECT_EQ(z.Unitize(), 1007);
    EXPECT_EQ(cap.Count(1007), 1);
}

TEST(GkVectorNd, Dump)
{
    ReportCapture cap;
    Vec({1, 2}).Dump();
    std::vector<std::string> const expected = {"Vec-Nd [", "1.0000000000000000,", "2.0000000000000000,", "]"};
    EXPECT_EQ(cap.pieces, expected);
}
