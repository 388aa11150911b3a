// Bending one end of a B-spline curve: moving runs of control points with a
// cosine fall-off, and giving an end a position, tangent plane, tangent
// direction, tangent length or derivatives.

#include "GkBSplineCurve.h"
#include "GkContext.h"
#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

class Morph : public ::testing::Test {
protected:
    // Open clamped curve of the given degree through the control points.
    std::unique_ptr<GkBSplineCurve> Curve(std::vector<GkVector3d> const& points, unsigned long degree = 3)
    {
        GkTA<GkVector3d> p(ctx);
        for (GkVector3d const& q : points)
            p.Add(q);
        GkBSplineCurve* c = nullptr;
        EXPECT_EQ(1000, GkBSplineCurve::CreateControlPointCurve(ctx, 3, degree, p, nullptr, 0, c));
        return std::unique_ptr<GkBSplineCurve>(c);
    }
    std::vector<GkVector3d> Points(GkBSplineCurve const& c)
    {
        std::vector<GkVector3d> out;
        for (unsigned long i = 0; i < c.GetNumberControlPoints(); ++i) {
            GkVector3d p;
            double w = 0;
            EXPECT_EQ(1000, c.GetControlPoint(GK_POINT_FORM_EUCLIDEAN, i, p, w));
            out.push_back(p);
        }
        return out;
    }
    GkTA<GkVector3d> Vectors(std::vector<GkVector3d> const& v)
    {
        GkTA<GkVector3d> out(ctx);
        for (GkVector3d const& q : v)
            out.Add(q);
        return out;
    }
    GkContext ctx{1000, 200, 200, 200};
};

void ExpectNear(GkVector3d const& expected, GkVector3d const& actual, double tol)
{
    EXPECT_NEAR(expected.x, actual.x, tol);
    EXPECT_NEAR(expected.y, actual.y, tol);
    EXPECT_NEAR(expected.z, actual.z, tol);
}

std::vector<GkVector3d> const kRow = {GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(2, 0, 0),
                                      GkVector3d(3, 0, 0), GkVector3d(4, 0, 0)};

} // namespace

TEST_F(Morph, TransformWithoutBlendMovesTheWholeRun)
{
    auto c = Curve(kRow);
    GkVector3d const shift(1, 2, 3);
    ASSERT_EQ(1000, c->MorphWithTransform(1, 0, 0, 0, shift, GkVector3d(0, 0, 0), GkVector3d(0, 0, 1), 0.0));
    std::vector<GkVector3d> const after = Points(*c);
    for (size_t i = 0; i < kRow.size(); ++i)
        ExpectNear(kRow[i] + shift, after[i], 1e-15);
    // A quarter turn about z through the origin.
    auto d = Curve(kRow);
    ASSERT_EQ(1000, d->MorphWithTransform(1, 0, 0, 0, GkVector3d(0, 0, 0), GkVector3d(0, 0, 0), GkVector3d(0, 0, 1),
                                          90.0));
    ExpectNear(GkVector3d(0, 4, 0), Points(*d)[4], 1e-12);
}

TEST_F(Morph, BlendFallsFromFullToNothingAlongThePolygon)
{
    auto c = Curve(kRow);
    ASSERT_EQ(1000, c->MorphWithTransform(1, 0, 0, 1, GkVector3d(0, 0, 1), GkVector3d(0, 0, 0), GkVector3d(0, 0, 1),
                                          0.0));
    std::vector<GkVector3d> const after = Points(*c);
    double const expected[5] = {1.0, (std::cos(M_PI / 4) + 1) / 2, 0.5, (std::cos(3 * M_PI / 4) + 1) / 2, 0.0};
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(expected[i], after[i].z, 1e-15) << i;

    // From the end, one point: only the last control point moves.
    auto d = Curve(kRow);
    ASSERT_EQ(1000, d->MorphWithTransform(2, 0, 1, 1, GkVector3d(0, 1, 0), GkVector3d(0, 0, 0), GkVector3d(0, 0, 1),
                                          0.0));
    std::vector<GkVector3d> const moved = Points(*d);
    for (int i = 0; i < 4; ++i)
        ExpectNear(kRow[i], moved[i], 0.0);
    ExpectNear(GkVector3d(4, 1, 0), moved[4], 1e-15);
}

TEST_F(Morph, BlendOverCoincidentPointsMovesThemAll)
{
    // A run of coincident points has no length to fall off along: no NaN,
    // the run moves as its first element.
    auto c = Curve({GkVector3d(0, 0, 0), GkVector3d(0, 0, 0), GkVector3d(0, 0, 0), GkVector3d(1, 0, 0)});
    ASSERT_EQ(1000, c->MorphWithTransform(1, 0, 3, 1, GkVector3d(0, 0, 2), GkVector3d(0, 0, 0), GkVector3d(0, 0, 1),
                                          0.0));
    std::vector<GkVector3d> const after = Points(*c);
    for (int i = 0; i < 3; ++i)
        ExpectNear(GkVector3d(0, 0, 2), after[i], 0.0);
    ExpectNear(GkVector3d(1, 0, 0), after[3], 0.0);
}

TEST_F(Morph, TangentDirectionAlreadyThereChangesNothing)
{
    for (GkVector3d const V : {GkVector3d(-1, 0, 0), GkVector3d(2, 0, 0)}) {
        auto c = Curve(kRow);
        ASSERT_EQ(1000, c->MorphContinuity(2, 1, 0, 1, nullptr, Vectors({V}), 1.0));
        std::vector<GkVector3d> const after = Points(*c);
        for (size_t i = 0; i < kRow.size(); ++i)
            ExpectNear(kRow[i], after[i], 0.0);
    }
}

TEST_F(Morph, TangentPlane)
{
    // A normal across the leg: nothing to turn.
    auto c = Curve(kRow);
    ASSERT_EQ(1000, c->MorphContinuity(1, 1, 0, 1, nullptr, Vectors({GkVector3d(0, 0, 1)}), 1.0));
    std::vector<GkVector3d> const same = Points(*c);
    for (size_t i = 0; i < kRow.size(); ++i)
        ExpectNear(kRow[i], same[i], 1e-15);
    // A normal along the leg: the leg turns a quarter into the plane.
    auto d = Curve(kRow);
    ASSERT_EQ(1000, d->MorphContinuity(1, 1, 0, 1, nullptr, Vectors({GkVector3d(1, 0, 0)}), 1.0));
    std::vector<GkVector3d> const turned = Points(*d);
    ExpectNear(kRow[0], turned[0], 1e-15);
    EXPECT_NEAR(0.0, turned[1].x, 1e-12);
    EXPECT_NEAR(1.0, (turned[1] - turned[0]).Length(), 1e-12);
    ExpectNear(kRow[4], turned[4], 1e-15);
}

TEST_F(Morph, TangentDirectionAndLength)
{
    // Clamped cubic with knots 0, 0, 0, 0, 0.5, 1, 1, 1, 1: the start
    // derivative is 3 / 0.5 times the first leg.
    std::vector<GkVector3d> const zig = {GkVector3d(0, 0, 0), GkVector3d(1, 1, 0), GkVector3d(2, 0, 0),
                                         GkVector3d(3, 1, 0), GkVector3d(4, 0, 0)};
    GkVector3d const V(0, -2, 0);
    auto c = Curve(zig);
    ASSERT_EQ(1000, c->MorphContinuity(3, 1, 0, 1, nullptr, Vectors({V}), 0.5));
    GkVector3d d[2];
    ASSERT_EQ(1000, c->Evaluate(0.0, 1, 1, d));
    ExpectNear(GkVector3d(0, 0, 0), d[0], 1e-12);
    ExpectNear(-1.0 * V, d[1], 1e-12);
    ExpectNear(zig[4], Points(*c)[4], 1e-15);

    // Type 2 turns only: the leg keeps its length.
    auto e = Curve(zig);
    ASSERT_EQ(1000, e->MorphContinuity(2, 1, 0, 1, nullptr, Vectors({V}), 0.5));
    ExpectNear(GkVector3d(0, std::sqrt(2.0), 0), Points(*e)[1], 1e-12);

    // Already along -V, type 3 still sets the length.
    auto f = Curve(kRow);
    ASSERT_EQ(1000, f->MorphContinuity(3, 1, 0, 0, nullptr, Vectors({GkVector3d(-6, 0, 0)}), 1.0));
    ExpectNear(GkVector3d(2, 0, 0), Points(*f)[1], 1e-12);
}

TEST_F(Morph, EndPointOnly)
{
    auto c = Curve(kRow);
    GkVector3d target(4, 1, 1);
    ASSERT_EQ(1000, c->MorphContinuity(0, 2, 0, 1, &target, Vectors({}), 1.0));
    GkVector3d p;
    ASSERT_EQ(1000, c->EvaluatePoint(c->GetNaturalInterval().GetMax(), p));
    ExpectNear(target, p, 1e-12);
    ExpectNear(kRow[0], Points(*c)[0], 1e-15);
}

TEST_F(Morph, EndDerivativesMoveOnlyTheNearLegs)
{
    GkTA<GkVector3d> const v = Vectors({GkVector3d(0, -1, 0), GkVector3d(0, 0.5, 0), GkVector3d(0.1, 0, 0)});
    for (unsigned long type : {4UL, 5UL, 6UL}) {
        auto c = Curve({GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(2, 0, 0), GkVector3d(3, 0, 0),
                        GkVector3d(4, 0, 0), GkVector3d(5, 0, 0), GkVector3d(6, 0, 0)});
        ASSERT_EQ(1000, c->MorphContinuity(type, 1, 3, 0, nullptr, v, 1.0)) << type;
        std::vector<GkVector3d> const after = Points(*c);
        ExpectNear(GkVector3d(0, 0, 0), after[0], 1e-12);
        for (int i = 4; i < 7; ++i)
            ExpectNear(GkVector3d(i, 0, 0), after[i], 1e-12);
        // The start leg now points along the outward direction's opposite.
        EXPECT_GT(after[1].y, 0.0) << type;
    }
    // Only ends 1 and 2 take derivatives; type 4 needs a direction.
    auto c = Curve(kRow);
    ASSERT_EQ(1000, c->MorphContinuity(6, 3, 0, 0, nullptr, v, 1.0));
    ExpectNear(kRow[1], Points(*c)[1], 0.0);
    ReportCapture capture;
    EXPECT_EQ(1007, c->MorphContinuity(4, 1, 0, 0, nullptr,
                                       Vectors({GkVector3d(0, 0, 0), GkVector3d(0, 0, 0), GkVector3d(0, 0, 0)}), 1.0));
}
