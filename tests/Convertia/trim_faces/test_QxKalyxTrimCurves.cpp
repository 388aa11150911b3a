// The curve-list tools of the trim loops on small hand-checkable lists.

#include "QxKalyxTrim.h"

#include "GkBSplineCurve.h"
#include "GkContext.h"
#include "support/KeepLogger.h"

#include <cmath>
#include <vector>

namespace {

GkContext ctx{1000, 200, 200, 200};

GkBSplineCurve* Line(double x0, double y0, double x1, double y1)
{
    GkBSplineCurve* c = nullptr;
    GkBSplineCurve::CreateLineSegment(ctx, 2, GkVector3d(x0, y0, 0), GkVector3d(x1, y1, 0), c, 0);
    return c;
}

GkBSplineCurve* Curve(unsigned long degree, std::vector<GkVector3d> const& points)
{
    GkTA<GkVector3d> p(ctx);
    for (GkVector3d const& q : points)
        p.Add(q);
    GkBSplineCurve* c = nullptr;
    GkBSplineCurve::CreateControlPointCurve(ctx, 2, degree, p, nullptr, 0, c);
    return c;
}

struct Owned {
    QxStdVector<GkBSplineCurve*> list;
    explicit Owned(std::vector<GkBSplineCurve*> const& curves)
    {
        for (GkBSplineCurve* c : curves)
            list.push_back(c);
        QxFOIsOkay(list);
    }
    ~Owned()
    {
        QxFOIsOkay(list);
        for (std::uint32_t i = 0; i < list.size(); ++i)
            delete list[i];
    }
};

TEST(TrimCurves, DegenerateAtTheTolerance)
{
    GkBSplineCurve* c = Line(0, 0, 1e-3, 0);
    EXPECT_TRUE(IsDegenerate(c, 1e-3));
    EXPECT_FALSE(IsDegenerate(c, 0.999e-3));
    GkBSplineCurve* point = Line(1, 1, 1, 1);
    if (point) { // a point is degenerate whatever the tolerance
        EXPECT_TRUE(IsDegenerate(point, 0.0));
    }
    delete c;
    delete point;
}

TEST(TrimCurves, AnglesAndStraightness)
{
    EXPECT_EQ(100.0, FindAngle(GkVector3d(1, 1, 0), GkVector3d(1, 1, 0), GkVector3d(2, 1, 0)));
    EXPECT_NEAR(3.14159265358979323846, FindAngle(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(2, 0, 0)),
                1e-12);
    EXPECT_NEAR(3.14159265358979323846 / 2,
                FindAngle(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(1, 5, 0)), 1e-12);
    GkBSplineCurve* nearlyStraight =
        Curve(3, {GkVector3d(0, 0, 0), GkVector3d(1, 0.0005, 0), GkVector3d(2, -0.0005, 0), GkVector3d(3, 0, 0)});
    bool line = false;
    EXPECT_EQ(1000, DetectLine(nearlyStraight, 1e-3, line));
    EXPECT_TRUE(line);
    EXPECT_EQ(1000, DetectLine(nearlyStraight, 1e-4, line));
    EXPECT_FALSE(line);
    delete nearlyStraight;
}

TEST(TrimCurves, ASquareHasFiveSignificantPointsAndStaysAsItIs)
{
    Owned square({Line(0, 0, 1, 0), Line(1, 0, 1, 1), Line(1, 1, 0, 1), Line(0, 1, 0, 0)});
    std::vector<GkBSplineCurve*> before(square.list.begin(), square.list.end());
    QxStdVector<GkVector3d> points;
    EXPECT_EQ(1000, GetSignificantPoints(square.list, 1e-6, points));
    EXPECT_EQ(5u, points.size());
    EXPECT_DOUBLE_EQ(4.0, GetLinearPathLength(points));
    qxtest::KeepLogger logger;
    EXPECT_EQ(1000, DetectAndSmoothPiecewiseLinearLoop(ctx, 2, logger, square.list, 1e-6));
    EXPECT_EQ(before, std::vector<GkBSplineCurve*>(square.list.begin(), square.list.end()));
    EXPECT_TRUE(logger.messages.empty());
}

TEST(TrimCurves, SubLoopLengthsFollowTheOrderOfTheCuts)
{
    Owned loop({Line(0, 0, 4, 0), Line(4, 0, 4, 3), Line(4, 3, 0, 0)}); // 4 + 3 + 5
    double forward = 0, back = 0;
    EXPECT_EQ(1000, FindSubLoopSizes(loop.list, 0, 0.25, 0, 0.75, forward, back));
    EXPECT_NEAR(2.0, forward, 1e-12);
    EXPECT_NEAR(10.0, back, 1e-12);
    EXPECT_EQ(1000, FindSubLoopSizes(loop.list, 0, 0.75, 0, 0.25, forward, back));
    EXPECT_NEAR(10.0, forward, 1e-12);
    EXPECT_NEAR(2.0, back, 1e-12);
    EXPECT_EQ(1000, FindSubLoopSizes(loop.list, 0, 0.5, 2, 0.5, forward, back));
    EXPECT_NEAR(2.0 + 3.0 + 2.5, forward, 1e-12);
    EXPECT_NEAR(2.0 + 2.5, back, 1e-12);
}

TEST(TrimCurves, SplittingAtKinks)
{
    QxStdVector<GkBSplineCurve*> out;
    GkBSplineCurve* smooth = Line(0, 0, 1, 0);
    EXPECT_EQ(1000, SplitCurve(ctx, 2, smooth, out));
    ASSERT_EQ(1u, out.size());
    EXPECT_EQ(smooth, out[0]); // kept alive, not copied
    GkBSplineCurve* kinked = Curve(1, {GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(1, 1, 0)});
    EXPECT_EQ(1000, SplitCurve(ctx, 2, kinked, out));
    ASSERT_EQ(3u, out.size());
    GkVector3d a, b;
    ASSERT_EQ(1000, out[1]->GetEnds(a, b, nullptr, nullptr));
    EXPECT_EQ(GkVector3d(0, 0, 0), a);
    EXPECT_EQ(GkVector3d(1, 0, 0), b);
    ASSERT_EQ(1000, out[2]->GetEnds(a, b, nullptr, nullptr));
    EXPECT_EQ(GkVector3d(1, 0, 0), a);
    EXPECT_EQ(GkVector3d(1, 1, 0), b);
    EXPECT_EQ(2u, out[2]->GetDim());
    Owned owned({});
    owned.list.QxSwap(out);
}

} // namespace
