// A line without weights and its twin with both weights 1 are glued as two
// copies of one record: the sewing neither drops a midpoint onto the twin nor
// measures the pair. That holds while the twins give the same points, to the
// bit, where the comparisons sample them; the table checks that they do, and
// that a pair differing in any bit the test reads is not taken for twins.

#include "GkBSplineCurve.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkExtent1d.h"
#include "GkVector3d.h"
#include "../../../Modelcore/src/GkSplineRecord.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>

namespace {

struct SpanSpec {
    double P[2][3];
    double weights[2]; // 0: no weights
    double knots[4];
};

GkBSplineCurve* my_span(GkContext const& ctx, SpanSpec const& s)
{
    GkBSplineCurve* c = new (ctx) GkBSplineCurve(3);
    bool const rational = s.weights[0] != 0.0;
    double points[8];
    for (int i = 0; i < 2; ++i) {
        double const w = rational ? s.weights[i] : 1.0;
        for (int k = 0; k < 3; ++k)
            points[4 * i + k] = rational ? s.P[i][k] * w : s.P[i][k];
        points[4 * i + 3] = w;
    }
    EXPECT_EQ(1000, c->SetExpert(3, 1, GK_BSPLINE_FORM_UNSPECIFIED, GK_END_KNOTS_COMPLETE, 4, s.knots,
                                 rational ? GK_POINT_FORM_HOMOGENEOUS : GK_POINT_FORM_EUCLIDEAN, 4, points));
    return c;
}

bool my_same_bits(GkVector3d const& a, GkVector3d const& b)
{
    double const u[3] = {a.x, a.y, a.z};
    double const v[3] = {b.x, b.y, b.z};
    return std::memcmp(u, v, sizeof u) == 0;
}

struct TwinCase {
    char const* name;
    SpanSpec plain;
    SpanSpec other;
    int twins;
};

double const kTurned = 1.2246467991473532e-16; // cos 90 deg times 2, as a turned net gives it

TwinCase const kCases[] = {
    {"turned side of a square", {{{kTurned, 2, 0}, {kTurned, 2, 1}}, {0, 0}, {0, 0, 1, 1}},
     {{{kTurned, 2, 0}, {kTurned, 2, 1}}, {1, 1}, {0, 0, 1, 1}}, 1},
    {"slanted line", {{{0.1, -3.7, 2.2}, {5.5, 1e-3, -0.25}}, {0, 0}, {0, 0, 1, 1}},
     {{{0.1, -3.7, 2.2}, {5.5, 1e-3, -0.25}}, {1, 1}, {0, 0, 1, 1}}, 1},
    // Its weighted point at the origin is the plain one's to the bit.
    {"weight a unit off", {{{1, 0, 0}, {0, 0, 0}}, {0, 0}, {0, 0, 1, 1}},
     {{{1, 0, 0}, {0, 0, 0}}, {1, 1.0 + DBL_EPSILON}, {0, 0, 1, 1}}, 0},
    {"knots to 2", {{{1, 0, 0}, {2, 0, 0}}, {0, 0}, {0, 0, 2, 2}},
     {{{1, 0, 0}, {2, 0, 0}}, {1, 1}, {0, 0, 2, 2}}, 0},
    {"point a unit off", {{{1, 0, 0}, {2, 0, 0}}, {0, 0}, {0, 0, 1, 1}},
     {{{1, 0, 0}, {2, 0, 2.2250738585072014e-308}}, {1, 1}, {0, 0, 1, 1}}, 0},
    {"zero of the other sign", {{{1, 0, 0}, {2, 0, 0}}, {0, 0}, {0, 0, 1, 1}},
     {{{1, 0, -0.0}, {2, 0, 0}}, {1, 1}, {0, 0, 1, 1}}, 0},
    {"both without weights", {{{1, 0, 0}, {2, 0, 0}}, {0, 0}, {0, 0, 1, 1}},
     {{{1, 0, 0}, {2, 0, 0}}, {0, 0}, {0, 0, 1, 1}}, 0},
    {"both with weights", {{{1, 0, 0}, {2, 0, 0}}, {1, 1}, {0, 0, 1, 1}},
     {{{1, 0, 0}, {2, 0, 0}}, {1, 1}, {0, 0, 1, 1}}, 0},
};

TEST(SewLineTwins, UnitWeightTwinsGiveTheirCopysPointsWhereTheSewingSamples)
{
    GkContext ctx(1000, 200, 200, 200);
    for (TwinCase const& c : kCases) {
        SCOPED_TRACE(c.name);
        GkBSplineCurve* a = my_span(ctx, c.plain);
        GkBSplineCurve* b = my_span(ctx, c.other);
        GkExtent1d const ai = a->GetNaturalInterval();
        GkExtent1d const bi = b->GetNaturalInterval();
        EXPECT_EQ(c.twins, gk_UnitWeightLineTwins(a, ai, b, bi));
        EXPECT_EQ(c.twins, gk_UnitWeightLineTwins(b, bi, a, ai));
        if (c.twins) {
            EXPECT_FALSE(gk_SameSplineRecord(a, ai, b, bi));
            for (double t : {0.0, ai.Evaluate(0.5), 1.0}) {
                GkVector3d p, q;
                ASSERT_EQ(1000, a->EvaluatePoint(t, p));
                ASSERT_EQ(1000, b->EvaluatePoint(t, q));
                EXPECT_TRUE(my_same_bits(p, q)) << "at " << t;
            }
            // As the sewing and the glue measure a pair, each way round.
            for (int way = 0; way < 2; ++way) {
                GkCurve const* x = way ? (GkCurve const*)b : a;
                GkCurve const* y = way ? (GkCurve const*)a : b;
                double d = -1.0;
                ASSERT_EQ(1000, x->CurveMaxDistanceBetween(ai, *y, 0.0, 1.0, 10, nullptr, d));
                EXPECT_EQ(0.0, d);
                double solve = 1e-9;
                d = -1.0;
                ASSERT_EQ(1000, x->CurveMaxDistanceBetween(ai, *y, 0.0, 1.0, 4, &solve, d));
                EXPECT_EQ(0.0, d);
                GkVector3d mid;
                ASSERT_EQ(1000, x->EvaluatePoint(0.5, mid));
                int found = 0;
                double t = -1.0, distance = -1.0;
                ASSERT_EQ(1000, y->DropPoint(ai, mid, nullptr, 1e-7, nullptr, found, t, distance));
                EXPECT_EQ(1, found);
                GkVector3d dx[2], dy[2];
                ASSERT_EQ(1000, x->Evaluate(0.5, 1, 0, dx));
                ASSERT_EQ(1000, y->Evaluate(t, 1, 0, dy));
                EXPECT_GT(dx[1].Dot(dy[1]), 0.0);
            }
        }
        delete a;
        delete b;
    }
}

} // namespace
