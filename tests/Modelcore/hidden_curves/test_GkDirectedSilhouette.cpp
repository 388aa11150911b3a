// The envelope of curves seen along z toward -y (the lowest y wins across x):
// two segments crossing in the view give two pieces meeting at the crossing;
// segments side by side come out whole in sweep order; no curves give none;
// a direction not across the envelope direction is reported.

#include "support/GkTestSupport.h"
#include "support/GkTopoBuilder.h"

#include "GkBSplineCurve.h"
#include "GkContext.h"
#include "GkDirectedSilhouette.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

struct Piece {
    GkVector3d start, end;
};

std::vector<Piece> Envelope(GkContext& ctx, std::vector<std::pair<GkVector3d, GkVector3d>> const& segments)
{
    std::vector<std::unique_ptr<GkBSplineCurve>> owned;
    GkTA<GkBSplineCurve*> curves(ctx);
    for (auto const& s : segments) {
        owned.emplace_back(gktest::Line(ctx, s.first, s.second));
        curves.Add(owned.back().get());
    }
    GkDirectedSilhouette silhouette(ctx, GkVector3d(0, 0, 1), GkVector3d(0, 1, 0));
    std::vector<Piece> pieces;
    EXPECT_EQ(1000, silhouette.FindVisibleSegments(curves, 1e-6));
    GkTA<GkBSplineCurve*> out(ctx);
    EXPECT_EQ(1000, silhouette.ExtractVisibleSegments(out));
    for (unsigned long i = 0; i < out.GetSize(); ++i) {
        std::unique_ptr<GkBSplineCurve> c(out[i]);
        GkExtent1d const interval = c->GetNaturalInterval();
        Piece p;
        c->EvaluatePoint(interval.GetMin(), p.start);
        c->EvaluatePoint(interval.GetMax(), p.end);
        pieces.push_back(p);
    }
    return pieces;
}

void ExpectPoint(GkVector3d const& expected, GkVector3d const& got)
{
    EXPECT_NEAR(0.0, (expected - got).Length(), 1e-6) << got.x << " " << got.y << " " << got.z;
}

} // namespace

TEST(DirectedSilhouette, CrossingSegmentsMeetAtTheCrossing)
{
    GkContext ctx{1000, 200, 200, 200};
    // y = x at z = 0 and y = -x at z = 1: lower on the left the first, on the right the second.
    std::vector<Piece> pieces = Envelope(ctx, {{GkVector3d(-1, -1, 0), GkVector3d(1, 1, 0)},
                                               {GkVector3d(-1, 1, 1), GkVector3d(1, -1, 1)}});
    ASSERT_EQ(2u, pieces.size());
    ExpectPoint(GkVector3d(-1, -1, 0), pieces[0].start);
    ExpectPoint(GkVector3d(0, 0, 0), pieces[0].end);
    ExpectPoint(GkVector3d(0, 0, 1), pieces[1].start);
    ExpectPoint(GkVector3d(1, -1, 1), pieces[1].end);
}

TEST(DirectedSilhouette, DisjointSegmentsComeOutWholeInSweepOrder)
{
    GkContext ctx{1000, 200, 200, 200};
    std::vector<Piece> pieces = Envelope(ctx, {{GkVector3d(2, 0, 0), GkVector3d(3, 1, 0)},
                                               {GkVector3d(-1, 5, 0), GkVector3d(0, 4, 0)}});
    ASSERT_EQ(2u, pieces.size());
    ExpectPoint(GkVector3d(-1, 5, 0), pieces[0].start);
    ExpectPoint(GkVector3d(0, 4, 0), pieces[0].end);
    ExpectPoint(GkVector3d(2, 0, 0), pieces[1].start);
    ExpectPoint(GkVector3d(3, 1, 0), pieces[1].end);
}

TEST(DirectedSilhouette, NoCurvesAndSkewDirections)
{
    GkContext ctx{1000, 200, 200, 200};
    EXPECT_TRUE(Envelope(ctx, {}).empty());
    ReportCapture reports;
    GkDirectedSilhouette skew(ctx, GkVector3d(0, 0, 1), GkVector3d(0, 1, 1));
    EXPECT_EQ(1, reports.Count(1005));
}

// A span narrower than the probe's step past an event is probed inside
// itself: the short low segment is front over its whole width.
TEST(DirectedSilhouette, SpanNarrowerThanTheProbeStep)
{
    GkContext ctx{1000, 200, 200, 200};
    std::vector<std::unique_ptr<GkBSplineCurve>> owned;
    owned.emplace_back(gktest::Line(ctx, GkVector3d(-1, 0.5, 0), GkVector3d(1, 0.5, 0)));
    owned.emplace_back(gktest::Line(ctx, GkVector3d(0, 0, 0), GkVector3d(0.05, 0.1, 0)));
    GkTA<GkBSplineCurve*> curves(ctx);
    for (auto const& c : owned)
        curves.Add(c.get());
    GkDirectedSilhouette silhouette(ctx, GkVector3d(0, 0, 1), GkVector3d(0, 1, 0));
    ASSERT_EQ(1000, silhouette.FindVisibleSegments(curves, 0.01));
    GkTA<GkBSplineCurve*> out(ctx);
    ASSERT_EQ(1000, silhouette.ExtractVisibleSegments(out));
    std::vector<std::unique_ptr<GkBSplineCurve>> pieces;
    for (unsigned long i = 0; i < out.GetSize(); ++i)
        pieces.emplace_back(out[i]);
    ASSERT_EQ(3u, pieces.size());
    double const xs[4] = {-1.0, 0.0, 0.05, 1.0};
    for (int i = 0; i < 3; ++i) {
        GkExtent1d const interval = pieces[i]->GetNaturalInterval();
        GkVector3d a, b;
        pieces[i]->EvaluatePoint(interval.GetMin(), a);
        pieces[i]->EvaluatePoint(interval.GetMax(), b);
        EXPECT_NEAR(xs[i], a.x, 1e-6);
        EXPECT_NEAR(xs[i + 1], b.x, 1e-6);
        EXPECT_NEAR(i == 1 ? 0.0 : 0.5, a.y, 1e-6);
    }
}
