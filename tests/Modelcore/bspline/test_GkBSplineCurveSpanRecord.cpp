// A straight span without weights over its own knots is built from its
// canonical data without the entity conversion's workspace. Asked over an
// interval equal to its knots, the same data still go through the
// conversion: the two records, and the curves' fields, must agree to the bit.

#include "GkBSplineCurve.h"
#include "GkContext.h"
#include "GkExtent1d.h"
#include "GkTArray.h"
#include "GkVector3d.h"
#include "../../../Modelcore/src/gkos_errorInternal.h"
#include "my_nurbs.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct SpanCase {
    char const* name;
    unsigned long dimension;
    // Every row fills three coordinates whatever its dimension, because my_build always makes 3D
    // points; the rows of dimension 2 keep z at 0.
    double P[2][3];
    double a, b;
    GkBSplineCurveForm form;
    GkKnotType knotType;
};

// The values are picked for bitwise comparison: zeros of both signs, magnitudes from 1e-300 to
// 1e300, and a very short span. Doubles near 5.0 are 2^-50 apart, so 5.0 + 0x1p-40 is exact and
// lies 1024 steps above 5.0.
SpanCase const kSpans[] = {
    {"unit span", 3, {{1, 0, 0}, {2, 0, 1}}, 0.0, 1.0, GK_BSPLINE_FORM_UNSPECIFIED, GK_KNOT_TYPE_GENERAL},
    {"plane trim", 2, {{0.25, -3.5, 0}, {1e-3, 7, 0}}, 0.0, 1.0, GK_BSPLINE_FORM_POLYLINE, GK_KNOT_TYPE_GENERAL},
    {"signed zeros", 3, {{-0.0, 0.0, -0.0}, {0.0, -0.0, 4}}, -0.0, 2.0, GK_BSPLINE_FORM_UNSPECIFIED, 3},
    {"far and tiny", 3, {{1e300, -1e-300, 5}, {-1e300, 2e-300, 6}}, 1e-300, 3.0, GK_BSPLINE_FORM_POLYLINE, 2},
    {"short span far out", 2, {{1, 1, 0}, {1, 2, 0}}, 5.0, 5.0 + 0x1p-40, GK_BSPLINE_FORM_UNSPECIFIED,
     GK_KNOT_TYPE_GENERAL},
};

GkBSplineCurve* my_build(GkContext const& ctx, SpanCase const& s, GkExtent1d const* interval)
{
    GkTA<GkVector3d> points(ctx);
    for (auto const& p : s.P)
        points.Add(GkVector3d(p[0], p[1], p[2]));
    // Two distinct knots of multiplicity 2 stand for a, a, b, b: four knots, as degree 1 with two
    // points needs (2 + 1 + 1).
    GkTA<unsigned long> multiplicities(ctx);
    multiplicities.Add(2);
    multiplicities.Add(2);
    GkTA<double> knots(ctx);
    knots.Add(s.a);
    knots.Add(s.b);
    GkBSplineCurve* out = nullptr;
    // EXPECT is used because a fatal ASSERT can't be used in a function that returns a value; the
    // caller checks the pointer instead.
    EXPECT_EQ(1000, GkBSplineCurve::CreateCanonical(ctx, s.dimension, 1, points, s.form, multiplicities, knots,
                                                    s.knotType, nullptr, interval, out));
    return out;
}

TEST(BSplineCurveSpanRecord, StraightSpanMatchesTheConversionsRecordBitForBit)
{
    GkContext ctx(1000, 200, 200, 200);
    for (SpanCase const& s : kSpans) {
        SCOPED_TRACE(s.name);
        unsigned long const reports = gkos_ReportCount();
        GkBSplineCurve* direct = my_build(ctx, s, nullptr);
        unsigned long const directReports = gkos_ReportCount() - reports;
        GkExtent1d const whole(s.a, s.b);
        GkBSplineCurve* converted = my_build(ctx, s, &whole);
        // Both builds must raise the same number of reports. With counts of 5, 7 and 9,
        // directReports is 2 and the second build gives 9 - 5 - 2 = 2.
        EXPECT_EQ(directReports, gkos_ReportCount() - reports - directReports);
        ASSERT_TRUE(direct && converted);
        EXPECT_EQ(converted->GetDim(), direct->GetDim());
        EXPECT_EQ(converted->GetCurveForm(), direct->GetCurveForm());
        EXPECT_EQ(converted->GetKnotType(), direct->GetKnotType());
        EXPECT_EQ(converted->IsRational(), direct->IsRational());
        qd_curve const* d = direct->GetQdNurbPointer();
        qd_curve const* c = converted->GetQdNurbPointer();
        ASSERT_TRUE(d && c);
        EXPECT_EQ(c->degree, d->degree);
        // These are fatal because the direct curve's last indices size the reads below; last + 1
        // is the element count.
        ASSERT_EQ(c->polygon->last, d->polygon->last);
        ASSERT_EQ(c->knotvector->last, d->knotvector->last);
        // memcmp tells -0.0 from 0.0, which == would treat as equal.
        EXPECT_EQ(0, std::memcmp(c->polygon->points, d->polygon->points,
                                 sizeof(qd_cpoint) * (size_t)(c->polygon->last + 1)));
        EXPECT_EQ(0, std::memcmp(c->knotvector->knots, d->knotvector->knots,
                                 sizeof(double) * (size_t)(c->knotvector->last + 1)));
        // The caller owns both curves, and they are deleted while ctx is still alive.
        delete direct;
        delete converted;
    }
}

} // namespace
