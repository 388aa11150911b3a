#ifndef BSPLINETESTSUPPORT_H
#define BSPLINETESTSUPPORT_H

// Shared pieces of the B-spline and analytic curve tests: a context, curves
// built from control points and knots, and probes that see the notices.

#include "GkAttribute.h"
#include "GkBSplineCurve.h"
#include "GkContext.h"
#include "support/GkTestSupport.h"
#include "support/MyNurbsCurveFixtures.h"
#include "support/GkSlotIndex.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace bspline_tests {

// Two records of the same layout: the same degree and knots, and control
// points (with weights) within tol.
inline void ExpectSameRecord(qd_curve const* a, qd_curve const* b, double tol)
{
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, b);
    ASSERT_EQ(a->degree, b->degree);
    ASSERT_EQ(a->knotvector->last, b->knotvector->last);
    for (int i = 0; i <= a->knotvector->last; ++i)
        EXPECT_EQ(a->knotvector->knots[i], b->knotvector->knots[i]) << i;
    ASSERT_EQ(a->polygon->last, b->polygon->last);
    for (int i = 0; i <= a->polygon->last; ++i) {
        qd_cpoint const& p = a->polygon->points[i];
        qd_cpoint const& q = b->polygon->points[i];
        EXPECT_NEAR(p.x, q.x, tol) << i;
        EXPECT_NEAR(p.y, q.y, tol) << i;
        EXPECT_NEAR(p.z, q.z, tol) << i;
        EXPECT_NEAR(p.w, q.w, tol) << i;
    }
}

using nurbs_fixtures::Clamped;
using nurbs_fixtures::P2;
using nurbs_fixtures::P3;
using nurbs_fixtures::W3;

// A B-spline curve that records the notices it receives after construction.
class NoticeProbe : public GkBSplineCurve {
public:
    NoticeProbe(unsigned long dimension, const void* record) : GkBSplineCurve(dimension, record) {}
    NoticeProbe(void* record, unsigned long dimension, int borrow) : GkBSplineCurve(record, dimension, borrow) {}
    void Notify(GkNotifyOperation operation, void* a, void* b) override
    {
        notices.push_back((int)operation);
        GkBSplineCurve::Notify(operation, a, b);
    }
    std::vector<int> notices;
};

// Counts the destroyed notices that reach an object through its attributes.
class DeathProbe : public GkAttribute {
public:
    DeathProbe() : GkAttribute(777, GK_ATTR_SHARE_KEEP) {}
    void Destruction(GkAObject*) override { ++destroyed; }
    void Edit(GkAObject*) override { ++edits; }
    int destroyed = 0;
    int edits = 0;
};

class CurveTest : public ::testing::Test {
protected:
    // A single-block record in the test's pool (owned by the test fixture).
    qd_curve* Record(std::vector<qd_cpoint> const& points, short degree, std::vector<double> const& knots)
    {
        qd_curve* c = my_allocate_nurb_curve((int)points.size() - 1, degree, (int)knots.size() - 1, nullptr);
        EXPECT_NE(nullptr, c);
        for (size_t i = 0; i < points.size(); ++i)
            c->polygon->points[i] = points[i];
        for (size_t i = 0; i < knots.size(); ++i)
            c->knotvector->knots[i] = knots[i];
        records.push_back(c);
        return c;
    }
    GkBSplineCurve* Curve(std::vector<qd_cpoint> const& points, short degree, std::vector<double> const& knots,
                          unsigned long dimension = 3)
    {
        return new (ctx) GkBSplineCurve(dimension, Record(points, degree, knots));
    }
    // A cubic with two interior knots, non-rational or rational.
    GkBSplineCurve* Cubic(bool rational)
    {
        std::vector<qd_cpoint> pts;
        for (int i = 0; i < 6; ++i) {
            double const x = i, y = (i % 2) ? 1.0 : -0.5, z = 0.25 * i * i;
            pts.push_back(rational ? W3(x, y, z, 0.6 + 0.3 * i) : P3(x, y, z));
        }
        return Curve(pts, 3, Clamped(3, {0.3, 0.6}));
    }
    void TearDown() override
    {
        for (qd_curve* c : records)
            gkos_Free(c, nullptr);
    }

    GkContext ctx{1000, 200, 200, 200};
    std::vector<qd_curve*> records;
};

} // namespace bspline_tests

#endif
