// Splitting and cutting curves.

#include "GkContext.h"
#include "GkCurve.h"
#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

namespace {

// The line (t, 0, 0) over a trimmable interval; its trims can be made to fail.
class TrimmableLine : public GkCurve {
public:
    // A nonzero failTrim makes Trim refuse; the interval is taken as given, without a check of its
    // order.
    TrimmableLine(GkExtent1d interval, int failTrim) : GkCurve(3), m_interval(interval), m_failTrim(failTrim) {}
    long Evaluate(double t, unsigned long n, int, GkVector3d* out) const override
    {
        out[0] = GkVector3d(t, 0, 0);
        // The speed is constant, so the first derivative is (1, 0, 0) and the higher ones are
        // zero. The caller's array needs room for n + 1 vectors.
        for (unsigned long i = 1; i <= n; ++i)
            out[i] = GkVector3d(i == 1 ? 1 : 0, 0, 0);
        return 1000;
    }
    // Asking for no derivatives writes a single vector, which is why the address of one point is
    // enough room.
    long EvaluatePoint(double t, GkVector3d& p) const override { return Evaluate(t, 0, 1, &p); }
    GkExtent1d GetNaturalInterval() const override { return m_interval; }
    long Copy(const GkContext& context, GkCurve*& copy) const override
    {
        // The copy inherits the failure flag, so a split fails whether it trims the original or
        // the copy. The caller owns the new curve.
        copy = new (context) TrimmableLine(m_interval, m_failTrim);
        return 1000;
    }
    long Trim(GkExtent1d& interval) override
    {
        // Refuses before touching the interval, so a failed trim leaves the curve as it was.
        if (m_failTrim)
            return 1001;
        m_interval = interval;
        return 1000;
    }
    // Answers 1001 and leaves both outputs unwritten; the plane cut test below relies on this.
    long IsOnPlane(const GkVector3d&, const GkVector3d&, double, int&, double&) const override { return 1001; }

private:
    GkExtent1d m_interval;
    int m_failTrim;
};

TEST(GkCurveSplit, SplitAndBreak)
{
    GkContext context{1000, 200, 200, 200};
    TrimmableLine line(GkExtent1d(0, 10), 0);
    GkCurve* second = nullptr;
    // Splitting shortens the curve itself to [0, 4] and hands out the rest, [4, 10], as a new
    // curve that the caller deletes.
    ASSERT_EQ(1000, line.CreateBySplitCurve(context, 4.0, second));
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(4.0, line.GetNaturalInterval().GetMax());
    EXPECT_EQ(4.0, second->GetNaturalInterval().GetMin());
    EXPECT_EQ(10.0, second->GetNaturalInterval().GetMax());
    delete second;

    TrimmableLine whole(GkExtent1d(0, 10), 0);
    GkTA<double> at(0, nullptr, 0);
    // The list includes both ends of the interval, so four parameters bound three pieces.
    for (double t : {0.0, 2.0, 7.0, 10.0})
        at.Add(t);
    GkTA<GkCurve*> pieces(0, nullptr, 0);
    ASSERT_EQ(1000, whole.CreateByBreakingCurve(context, at, pieces));
    ASSERT_EQ(3u, pieces.GetSize());
    double const ends[3][2] = {{0, 2}, {2, 7}, {7, 10}};
    for (unsigned long i = 0; i < 3; ++i) {
        EXPECT_EQ(ends[i][0], pieces[i]->GetNaturalInterval().GetMin());
        EXPECT_EQ(ends[i][1], pieces[i]->GetNaturalInterval().GetMax());
        delete pieces[i];
    }
    // Unlike a split, breaking leaves the source curve at its full length.
    EXPECT_EQ(10.0, whole.GetNaturalInterval().GetMax());
}

TEST(GkCurveSplit, FailingTrimHandsOutNothing)
{
    GkContext context{1000, 200, 200, 200};
    TrimmableLine line(GkExtent1d(0, 10), 1);
    // Starts non-null so that the null check after the failed call shows the output was reset; the
    // pointer is not deleted.
    GkCurve* second = reinterpret_cast<GkCurve*>(&line);
    ReportCapture capture;
    EXPECT_EQ(1001, line.CreateBySplitCurve(context, 4.0, second));
    EXPECT_EQ(nullptr, second);
    // Counted before the next call, so it covers just the split whose trim failed.
    EXPECT_EQ(1, capture.Count(1001));
    // The parameter 12 lies beyond the interval's end at 10.
    EXPECT_EQ(1001, line.CreateBySplitCurve(context, 12.0, second));
    EXPECT_EQ(nullptr, second);
}

TEST(GkCurveSplit, CutWithPlaneReadsUnansweredOnPlaneAsNotOnIt)
{
    GkContext context{1000, 200, 200, 200};
    TrimmableLine line(GkExtent1d(0, 10), 0);
    GkTA<GkCurve*> pieces(0, nullptr, 0);
    // The plane x = 3 crosses the line at t = 3. The part on the side the normal points to, [3,
    // 10], is handed out, and [0, 3] is not.
    ASSERT_EQ(1000, line.CutWithPlane(context, GkVector3d(3, 0, 0), GkVector3d(1, 0, 0), pieces));
    ASSERT_EQ(1u, pieces.GetSize());
    // The cut comes from a numerical search and gets a tolerance, while the far end is carried
    // over from the interval and must match exactly.
    EXPECT_NEAR(3.0, pieces[0]->GetNaturalInterval().GetMin(), 1e-10);
    EXPECT_EQ(10.0, pieces[0]->GetNaturalInterval().GetMax());
    delete pieces[0];
}

} // namespace

namespace {

TEST(GkCurveSplit, JoinLeavesNoHoles)
{
    // Curves that are not straight take no part; null entries are dropped.
    GkContext context{1000, 200, 200, 200};
    GkCurve* a = new (context) TrimmableLine(GkExtent1d(0, 1), 0);
    GkCurve* b = new (context) TrimmableLine(GkExtent1d(1, 2), 0);
    GkTA<GkCurve*> curves(0, nullptr, 0);
    curves.Add(a);
    // The null sits between the two curves, so dropping it has to move b down to index 1 and keep
    // the order.
    curves.Add(nullptr);
    curves.Add(b);
    ASSERT_EQ(1000, GkCurve::JoinTangentCurves(curves, 1e-6, 1.0, 0.0));
    ASSERT_EQ(2u, curves.GetSize());
    EXPECT_EQ(a, curves[0]);
    EXPECT_EQ(b, curves[1]);
    // The array still holds the same two curves after the join, so they are freed here, once each.
    delete a;
    delete b;
}

} // namespace
