// A face's trim curve read as a straight line before its edge is cut where
// the parameter line crosses the surface cache: the answer, the start and the
// vector to the end are those of IsLine with 13 samples to the bit, for the
// one-segment curves read at their ends only and for every curve left to
// IsLine (more control points, higher degree, a line of its own kind).

#include "GkBSplineCurve.h"
#include "GkContext.h"
#include "../../../Modelcore/src/GkTessBridge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

struct TrimLineCase {
    const char* name;
    unsigned long degree;
    std::vector<GkVector3d> points;
    std::vector<unsigned long> multiplicities;
    std::vector<double> knots;
    std::vector<double> weights; // empty: not rational
    int straight;
};

GkBSplineCurve* TrimLineCurve(const GkContext& context, const TrimLineCase& c)
{
    GkTA<GkVector3d> points(context);
    for (const GkVector3d& p : c.points)
        points.Add(p);
    GkTA<unsigned long> multiplicities(context);
    for (unsigned long m : c.multiplicities)
        multiplicities.Add(m);
    GkTA<double> knots(context), weights(context);
    for (double k : c.knots)
        knots.Add(k);
    for (double w : c.weights)
        weights.Add(w);
    GkBSplineCurve* curve = nullptr;
    EXPECT_EQ(1000, GkBSplineCurve::CreateCanonical(context, 2, c.degree, points, (GkBSplineCurveForm)0,
                                                    multiplicities, knots, (GkKnotType)0,
                                                    c.weights.empty() ? nullptr : &weights, nullptr, curve));
    return curve;
}

// The tolerance the iso-line splits give IsLine: 1e-12 of the curve's size.
double TrimLineTolerance(const GkBSplineCurve& curve)
{
    GkVector3d at;
    EXPECT_EQ(1000, curve.EvaluatePoint(curve.GetNaturalInterval().Evaluate(0.3456), at));
    return 1e-12 * (std::max(std::fabs(at.x), std::fabs(at.y)) + 1.0);
}

void ExpectAsIsLine(const GkBSplineCurve& curve, int straight)
{
    const double tolerance = TrimLineTolerance(curve);
    GkVector3d start(7, 7, 7), vector(7, 7, 7), isStart(7, 7, 7), isVector(7, 7, 7);
    const int answer = my_trim_is_line(&curve, tolerance, start, vector);
    EXPECT_EQ(curve.IsLine(13, tolerance, isStart, isVector), answer);
    EXPECT_EQ(straight, answer);
    if (!answer)
        return;
    EXPECT_EQ(isStart.x, start.x);
    EXPECT_EQ(isStart.y, start.y);
    EXPECT_EQ(isStart.z, start.z);
    EXPECT_EQ(isVector.x, vector.x);
    EXPECT_EQ(isVector.y, vector.y);
    EXPECT_EQ(isVector.z, vector.z);
}

TEST(TessTrimLine, AnswersAsIsLineDoes)
{
    GkContext context(1000, 200, 200, 200);
    const double r = std::sqrt(0.5);
    const TrimLineCase cases[] = {
        {"segment along u", 1, {{0.25, 0.5, 0}, {3.75, 0.5, 0}}, {2, 2}, {0, 1}, {}, 1},
        {"segment along v, reversed, on its own interval", 1, {{1.5, 2, 0}, {1.5, -1.3, 0}}, {2, 2}, {-2, 5}, {}, 1},
        {"rational segment", 1, {{0.1, 0.7, 0}, {2.9, 0.7, 0}}, {2, 2}, {0.2, 1.7}, {1, 3}, 1},
        {"slanted segment", 1, {{0.3, 0.1, 0}, {1.9, 2.6, 0}}, {2, 2}, {0, 1}, {}, 1},
        {"segment of one point", 1, {{1, 1, 0}, {1, 1, 0}}, {2, 2}, {0, 1}, {}, 0},
        {"three points in a row", 1, {{0, 0.5, 0}, {1, 0.5, 0}, {3, 0.5, 0}}, {2, 1, 2}, {0, 0.5, 1}, {}, 1},
        {"bent polyline", 1, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {2, 1, 2}, {0, 0.5, 1}, {}, 0},
        {"quarter circle", 2, {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {3, 3}, {0, 1}, {1, r, 1}, 0},
    };
    for (const TrimLineCase& c : cases) {
        SCOPED_TRACE(c.name);
        GkBSplineCurve* curve = TrimLineCurve(context, c);
        ASSERT_NE(nullptr, curve);
        ASSERT_EQ((long)GK_TYPE_BSPLINE_CURVE, curve->GetType());
        ExpectAsIsLine(*curve, c.straight);
        delete curve;
    }
}

// A line of its own kind answers by its own IsLine, whose vector is its own
// direction rather than the difference of its ends' evaluations: the two
// differ by a rounding on these lines.
TEST(TessTrimLine, ALineOfItsOwnKindAnswersByItsOwnIsLine)
{
    GkContext context(1000, 200, 200, 200);
    const GkVector3d ends[][2] = {{{0.1, 1.0 / 3.0, 0}, {0.1, 5.0 / 7.0, 0}},
                                  {{0.1, 2.0 / 3.0, 0}, {0.1, 5.0 / 7.0, 0}},
                                  {{0.1, 1.3, 0}, {0.1, 2.9, 0}},
                                  {{0.1, -0.6, 0}, {0.1, 1.3, 0}}};
    for (const auto& e : ends) {
        SCOPED_TRACE(e[1].y);
        GkBSplineCurve* line = nullptr;
        ASSERT_EQ(1000, GkBSplineCurve::CreateLineSegment(context, 2, e[0], e[1], line, 1));
        ASSERT_NE(nullptr, line);
        EXPECT_EQ((long)GK_TYPE_LINE, line->GetType());
        ExpectAsIsLine(*line, 1);
        delete line;
    }
}

} // namespace
