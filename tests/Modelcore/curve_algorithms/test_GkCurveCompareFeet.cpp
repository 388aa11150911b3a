// The largest distance between a line and the straight span it was copied
// from (or a side swept from it): where a sample is the curve's own point at
// the start of its foot solve, the foot lies there at distance 0. The table
// checks the answers against the geometry, that pairs not meeting end to end
// are measured as before, and that under a live solve budget the stops are
// still charged.

#include "GkBSplineCurve.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkExtent1d.h"
#include "GkLine.h"
#include "GkSolveBudget.h"
#include "GkVector3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

struct FeetCase {
    char const* name;
    GkVector3d spanStart, spanEnd; // the plain span over [0, 1]
    GkVector3d lineStart, lineEnd; // the line
    double lineFrom, lineTo;       // the line's parameters (its natural ones when equal)
    double spanFirst;              // the largest distance of the line's samples from the span
    double lineFirst;              // and of the span's from the line
    double accuracy;               // 0: to the bit
};

FeetCase const kCases[] = {
    {"a profile side and its copy", GkVector3d(0.99969881869620425, -0.024541228522912448, 1),
     GkVector3d(1, 0, 1), GkVector3d(0.99969881869620425, -0.024541228522912448, 1), GkVector3d(1, 0, 1), 0, 0, 0.0,
     0.0, 0.0},
    {"a long line far out", GkVector3d(-300.5, 2e3, 7), GkVector3d(1e3, -4.25, 7), GkVector3d(-300.5, 2e3, 7),
     GkVector3d(1e3, -4.25, 7), 0, 0, 0.0, 0.0, 0.0},
    // Its ends, p + 3 s v and p + 7.5 s v, are the span's to rounding only.
    {"the line reparameterized", GkVector3d(0, 0, 0), GkVector3d(2, 1, 0), GkVector3d(0, 0, 0), GkVector3d(2, 1, 0),
     3.0, 7.5, 0.0, 0.0, 1e-14},
    {"the line moved off by 1e-3", GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1e-3, 0),
     GkVector3d(1, 1e-3, 0), 0, 0, 1e-3, 1e-3, 1e-12},
    // The moved end is 0.25 off the span's end, which is 0.25 / |(1, 0, 0.25)| off the line.
    {"one end moved along z", GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 0, 0), GkVector3d(1, 0, 0.25), 0,
     0, 0.25, 0.25 / std::sqrt(1.0625), 1e-12},
};

std::unique_ptr<GkBSplineCurve> my_span(GkContext const& ctx, GkVector3d const& a, GkVector3d const& b)
{
    GkBSplineCurve* span = nullptr;
    EXPECT_EQ(1000, GkBSplineCurve::CreateLineSegment(ctx, 3, a, b, span, 0));
    return std::unique_ptr<GkBSplineCurve>(span);
}

std::unique_ptr<GkLine> my_line(GkContext const& ctx, FeetCase const& c)
{
    GkLine* line = nullptr;
    EXPECT_EQ(1000, GkLine::CreateLineSegment(ctx, 3, c.lineStart, c.lineEnd, line));
    if (line && c.lineFrom != c.lineTo) {
        EXPECT_EQ(1000, line->EditParameterization(GkExtent1d(c.lineFrom, c.lineTo)));
    }
    return std::unique_ptr<GkLine>(line);
}

void my_expect(FeetCase const& c, double expected, double d)
{
    if (c.accuracy == 0.0) {
        EXPECT_EQ(expected, d);
    } else {
        EXPECT_NEAR(expected, d, c.accuracy);
    }
}

TEST(GkCurveMaxDistanceFeet, LinesAgainstTheirSpans)
{
    GkContext ctx(1000, 200, 200, 200);
    for (FeetCase const& c : kCases) {
        SCOPED_TRACE(c.name);
        auto span = my_span(ctx, c.spanStart, c.spanEnd);
        auto line = my_line(ctx, c);
        ASSERT_TRUE(span && line);
        GkExtent1d const lineInterval = line->GetNaturalInterval();
        // Both ways round, with the samples the sewing asks for and more.
        for (unsigned long samples : {10ul, 0ul}) {
            double d = -1.0;
            ASSERT_EQ(1000, span->CurveMaxDistanceBetween(span->GetNaturalInterval(), *line, lineInterval.GetMin(),
                                                          lineInterval.GetMax(), samples, nullptr, d));
            my_expect(c, c.spanFirst, d);
            d = -1.0;
            ASSERT_EQ(1000, line->CurveMaxDistanceBetween(lineInterval, *span, 0.0, 1.0, samples, nullptr, d));
            my_expect(c, c.lineFirst, d);
        }
        // A line against itself at other samples than its ends.
        double self = -1.0;
        ASSERT_EQ(1000, line->CurveMaxDistanceBetween(lineInterval, *line, lineInterval.GetMin(),
                                                      lineInterval.GetMax(), 7, nullptr, self));
        EXPECT_EQ(0.0, self);
    }
}

// Under a live budget every foot solve is charged its steps, a stop at once
// one step: the answers stay, and so does the count (two straight spans are
// compared at their two ends, whatever the samples asked).
TEST(GkCurveMaxDistanceFeet, StopsAreChargedToALiveBudget)
{
    GkContext ctx(1000, 200, 200, 200);
    FeetCase const& c = kCases[0];
    auto span = my_span(ctx, c.spanStart, c.spanEnd);
    auto line = my_line(ctx, c);
    ASSERT_TRUE(span && line);
    GkExtent1d const lineInterval = line->GetNaturalInterval();
    GkSolveBudget budget(1000000);
    double d = -1.0;
    ASSERT_EQ(1000, span->CurveMaxDistanceBetween(span->GetNaturalInterval(), *line, lineInterval.GetMin(),
                                                  lineInterval.GetMax(), 10, nullptr, d));
    EXPECT_EQ(0.0, d);
    EXPECT_EQ(2ul, budget.GetUsed());
    ASSERT_EQ(1000, line->CurveMaxDistanceBetween(lineInterval, *line, lineInterval.GetMin(), lineInterval.GetMax(), 7,
                                                  nullptr, d));
    EXPECT_EQ(0.0, d);
    EXPECT_EQ(4ul, budget.GetUsed());
}

} // namespace
