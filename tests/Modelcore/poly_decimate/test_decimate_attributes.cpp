// The quadrics and records that decimation hangs on vertices and edges.

#include "GkMatrix.h"
#include "GkPolyDecimate.h"
#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Makes the value array for one corner of a GkQuadricVertexNAttr. Its length has to fit the
// attribute's dimension: an attribute of 4 takes one value, an attribute of 3 takes an empty
// array.
GkTA<double> Values(std::initializer_list<double> list)
{
    GkTA<double> values(0, nullptr, 0);
    for (double v : list)
        values.Add(v);
    return values;
}

TEST(QuadricVertexAttr, APlaneWeightedThreeGivesItsExactQuadric)
{
    GkQuadricVertexAttr q(303, GK_ATTR_COPY_KEEP);
    ASSERT_EQ(1000, q.AddWeightedTriangle({0, 0, 1}, {0, 0, 2}, 3.0));
    // The weight of 3 divides out: the matrix is the plain product of the normal with itself, b is
    // -(n.p)n = -2 in z and c is (n.p)^2 = 4. An unnormalised sum would hold 3, -6 and 12.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_DOUBLE_EQ(i == 2 && j == 2 ? 1.0 : 0.0, q.GetRow(i)[j]);
    EXPECT_DOUBLE_EQ(-2.0, q.GetB().z);
    EXPECT_DOUBLE_EQ(4.0, q.GetC());
}

// The error is the squared distance from the plane: zero on it, and the
// true value off it (a linear stand-in would say -2 at z = 3 and 4 at z = 0).
TEST(QuadricVertexAttr, ErrorIsTheFullQuadricOnAndOffThePlane)
{
    GkQuadricVertexAttr q(303, GK_ATTR_COPY_KEEP);
    q.AddWeightedTriangle({0, 0, 1}, {0, 0, 2}, 3.0);
    struct Case {
        GkVector3d at;
        // Here the error works out as z*z - 4z + 4, whatever x and y are: 9 - 12 + 4 = 1 at z = 3,
        // and 1 + 4 + 4 = 9 at z = -1.
        double error;
    } cases[] = {{{5, 7, 2}, 0.0}, {{0, 0, 3}, 1.0}, {{1, 1, 0}, 4.0}, {{0, 0, -1}, 9.0}};
    for (const Case& c : cases) {
        double error = -1;
        ASSERT_EQ(1000, q.ComputeError(c.at, error));
        EXPECT_NEAR(c.error, error, 1e-12) << c.at.z;
    }
}

TEST(QuadricVertexAttr, ThreePlanesMeetAtTheOptimumOnePlaneIsSingular)
{
    GkQuadricVertexAttr q(303, GK_ATTR_COPY_KEEP);
    q.AddWeightedTriangle({1, 0, 0}, {1, 2, 3}, 1.0);
    GkVector3d p(9, 9, 9);
    int singular = -1;
    // One plane fixes no point, yet the status is still 1000. Only the flag tells that p was not
    // written, so a caller has to look at it before using p.
    ASSERT_EQ(1000, q.ComputeOptimalPosition(p, singular));
    EXPECT_EQ(1, singular);
    EXPECT_DOUBLE_EQ(9.0, p.x); // left alone
    q.AddWeightedTriangle({0, 1, 0}, {1, 2, 3}, 2.0);
    GkVector3d n(1, 1, 1);
    n.Unitize();
    // All three planes pass through (1, 2, 3), so the unequal weights 1, 2 and 0.5 cannot pull the
    // optimum away from it, and the error there is zero.
    q.AddWeightedTriangle(n, {1, 2, 3}, 0.5);
    ASSERT_EQ(1000, q.ComputeOptimalPosition(p, singular));
    EXPECT_EQ(0, singular);
    EXPECT_NEAR(1.0, p.x, 1e-12);
    EXPECT_NEAR(2.0, p.y, 1e-12);
    EXPECT_NEAR(3.0, p.z, 1e-12);
    double error = 1;
    q.ComputeError(p, error);
    EXPECT_NEAR(0.0, error, 1e-12);
}

// The optimum is -(A^-1 b) with the matrix library's inverse, to the last
// bit: decimation results are compared bit for bit across changes. Quadrics
// of one to four planes of mixed weights and scales, many of them nearly
// singular, meet every pivot order and every zero pattern of the columns.
TEST(QuadricVertexAttr, OptimumIsTheMatrixInverseToTheLastBit)
{
    unsigned long long seed = 12345;
    auto next = [&seed]() {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        // The shift leaves 53 bits, as many as a double holds exactly. Dividing by 2^53 gives [0,
        // 1), which is then stretched to [-1, 1).
        return (double)(seed >> 11) / 9007199254740992.0 * 2.0 - 1.0;
    };
    // Comparing the bit patterns tells -0.0 from 0.0, which comparing the doubles would not.
    auto bits = [](double x) {
        unsigned long long u;
        std::memcpy(&u, &x, sizeof u);
        return u;
    };
    int inverted = 0, singular = 0;
    for (int n = 0; n < 3000; ++n) {
        GkQuadricVertexAttr q(303, GK_ATTR_COPY_KEEP);
        // One or two planes give a matrix of rank below three, singular but for rounding; three or
        // four usually give one that can be inverted.
        const int planes = 1 + n % 4;
        for (int k = 0; k < planes; ++k) {
            // Some normals along an axis or in a coordinate plane: exact
            // zeros in the matrix.
            GkVector3d normal(next(), n % 5 == 1 ? 0.0 : next(), n % 7 == 2 ? 0.0 : next());
            // A vector too short to unitize is replaced, so that every plane has a unit normal.
            if (normal.Unitize() != 1000)
                normal = GkVector3d(1, 0, 0);
            const double scale = n % 3 == 0 ? 1e-3 : (n % 3 == 1 ? 1.0 : 1e3);
            const GkVector3d point(scale * next(), scale * next(), scale * next());
            // The weight stays positive: 0.5 up to 2.5, or a billionth of that on every eleventh
            // quadric.
            const double weight = n % 11 == 0 ? 1e-9 * (1.5 + next()) : 1.5 + next();
            ASSERT_EQ(1000, q.AddWeightedTriangle(normal, point, weight));
        }
        GkMatrix m(q.GetRow(0), q.GetRow(1), q.GetRow(2));
        // The library's own verdict sets the expected flag, so both must draw the line between
        // singular and invertible at the same place, nearly singular matrices included.
        const bool invertible = m.Invert() == 1000;
        GkVector3d p(7, 8, 9);
        int flag = -1;
        ASSERT_EQ(1000, q.ComputeOptimalPosition(p, flag));
        ASSERT_EQ(invertible ? 0 : 1, flag) << n;
        if (!invertible) {
            ++singular;
            continue;
        }
        ++inverted;
        const GkVector3d& b = q.GetB();
        for (int i = 0; i < 3; ++i) {
            // Floating-point sums depend on their order. ComputeOptimalPosition has to match this
            // one, x then y then z with the sign turned last, or the last bit may differ.
            const double r = m[i][0] * b.x + m[i][1] * b.y + m[i][2] * b.z;
            EXPECT_EQ(bits(-r), bits(p[i])) << n << " " << i;
        }
    }
    // Without these counts the loop could pass while hardly ever reaching one of its two branches.
    EXPECT_GT(inverted, 1000);
    EXPECT_GT(singular, 100);
}

TEST(QuadricVertexAttr, UnionWithItselfIntoItselfDoubles)
{
    GkQuadricVertexAttr q(303, GK_ATTR_COPY_KEEP);
    q.AddWeightedTriangle({0, 0, 1}, {0, 0, 2}, 3.0);
    // The target is also both operands, so a Union that cleared or overwrote it before reading
    // them would fail here. Unlike the weights of a single plane, the sums are not normalised
    // again: 1, -2 and 4 become 2, -4 and 8.
    ASSERT_EQ(1000, q.Union(q, q));
    EXPECT_DOUBLE_EQ(2.0, q.GetRow(2).z);
    EXPECT_DOUBLE_EQ(-4.0, q.GetB().z);
    EXPECT_DOUBLE_EQ(8.0, q.GetC());
}

TEST(QuadricVertexNAttr, ATriangleInAPlaneMeasuresDistanceAndDegenerateOnesAddNothing)
{
    GkQuadricVertexNAttr q(4);
    GkTA<double> zero = Values({0.0});
    ReportCapture capture;
    // The first two corners coincide, so the triangle has no plane. That is reported as 1001 but
    // returned as 1000, and a run over many triangles can go on.
    ASSERT_EQ(1000, q.AddWeightedTriangle({0, 0, 2}, {0, 0, 2}, {1, 0, 2}, zero, zero, zero));
    EXPECT_EQ(1, capture.Count(1001));
    EXPECT_DOUBLE_EQ(0.0, q.GetC());
    // Two values where the attribute has room for one: this time 1001 is the returned status.
    EXPECT_EQ(1001, q.AddWeightedTriangle({0, 0, 2}, {1, 0, 2}, {0, 1, 2}, zero, zero, Values({1, 2})));
    ASSERT_EQ(1000, q.AddWeightedTriangle({0, 0, 2}, {1, 0, 2}, {0, 1, 2}, zero, zero, zero));
    double error = -1;
    ASSERT_EQ(1000, q.ComputeError({5, 7, 2}, zero, error));
    EXPECT_NEAR(0.0, error, 1e-12);
    ASSERT_EQ(1000, q.ComputeError({5, 7, 5}, Values({2.0}), error));
    // The point is 3 above the plane z = 2 and its value is 2 away from the constant 0, so the
    // squares add to 13. The triangle's area of 0.5 does not scale the result.
    EXPECT_NEAR(9.0 + 4.0, error, 1e-12); // off the plane and off the value
}

TEST(QuadricVertexNAttr, ACopyOutlivesAndIsIndependentOfItsSource)
{
    GkContext ctx(1000, 200, 200, 200);
    GkQuadricVertexNAttr* source = new (ctx) GkQuadricVertexNAttr(3);
    GkTA<double> none(0, nullptr, 0);
    source->AddWeightedTriangle({0, 0, 2}, {1, 0, 2}, {0, 1, 2}, none, none, none);
    GkQuadricVertexNAttr* copy = static_cast<GkQuadricVertexNAttr*>(source->MakeCopy(ctx));
    ASSERT_NE(nullptr, copy);
    // The source goes first, so the reads below fail if the copy still shares its matrix storage.
    delete source;
    EXPECT_DOUBLE_EQ(4.0, copy->GetC());
    EXPECT_DOUBLE_EQ(1.0, copy->GetA().GetAt(2, 2));
    copy->AddWeightedTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, none, none, none);
    // Each of the two horizontal triangles adds 1 to the z entry, which shows that the copy can
    // still accumulate.
    EXPECT_DOUBLE_EQ(2.0, copy->GetA().GetAt(2, 2));
    delete copy;
}

TEST(QuadricEdgeAttr, ACopyKeepsPointAndErrorButNotItsBatchPlace)
{
    GkContext ctx(1000, 200, 200, 200);
    GkQuadricEdgeAttr a(304, GK_ATTR_COPY_KEEP);
    a.SetSortIndex(7);
    a.SetError(2.5);
    a.SetPoint({1, 2, 3});
    GkQuadricEdgeAttr* copy = static_cast<GkQuadricEdgeAttr*>(a.MakeCopy(ctx));
    // The sort index describes the original's place only, so the copy starts again at 0 and not at
    // 7.
    EXPECT_EQ(0u, copy->GetSortIndex());
    EXPECT_DOUBLE_EQ(2.5, copy->GetError());
    EXPECT_DOUBLE_EQ(3.0, copy->GetPoint().z);
    EXPECT_EQ(304u, copy->GetAttributeID());
    delete copy;
    ReportCapture capture;
    a.Dump();
    EXPECT_EQ("GkQuadricEdgeAttr - 7, 2.5000000000000000\n", capture.Text());
}

TEST(DecimateVertexAttr, ElementsAreTheClassAndFourDoublesFromTheDistance)
{
    GkDecimateVertexAttr a(302, GK_ATTR_COPY_KEEP);
    EXPECT_DOUBLE_EQ(-1e20, a.GetVertexDistance());
    a.SetVertexClass(4);
    a.SetSortIndex(9);
    a.SetVertexDistance(0.25);
    a.SetAccumulatedError(0.5);
    a.SetAverageNormal({0.6, 0.8, 0});
    ASSERT_EQ(1u, a.GetNumLongElements());
    // The four doubles are the distance, the accumulated error and the x and y of the average
    // normal. Its z lies beyond them, so whoever goes by these elements gets only part of the
    // normal.
    ASSERT_EQ(4u, a.GetNumDoubleElements());
    EXPECT_EQ(0u, a.GetNumCharacterElements());
    EXPECT_EQ(nullptr, a.GetCharacterElementsAddress());
    EXPECT_EQ(4, a.GetLongElementsAddress()[0]);
    const double* d = a.GetDoubleElementsAddress();
    EXPECT_DOUBLE_EQ(0.25, d[0]);
    EXPECT_DOUBLE_EQ(0.5, d[1]);
    EXPECT_DOUBLE_EQ(0.6, d[2]);
    EXPECT_DOUBLE_EQ(0.8, d[3]);
    ReportCapture capture;
    a.Dump();
    // The order is class, sort index, distance, accumulated error, with 16 decimals; the normal is
    // not printed.
    EXPECT_EQ("GkDecimateVertexAttr - 4, 9, 0.2500000000000000, 0.5000000000000000\n", capture.Text());
    GkContext ctx(1000, 200, 200, 200);
    GkDecimateVertexAttr* copy = static_cast<GkDecimateVertexAttr*>(a.MakeCopy(ctx));
    EXPECT_EQ(0, copy->GetSortIndex());
    EXPECT_EQ(4, copy->GetVertexClass());
    EXPECT_DOUBLE_EQ(0.8, copy->GetAverageNormal().y);
    delete copy;
}

} // namespace
