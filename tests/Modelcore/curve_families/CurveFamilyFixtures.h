/*
 * Builds small B-spline curves and patches from literal data and measures how far two curves lie
 * apart. The curve builders Spline and Arc and the patch builder Plane pass their input to the
 * library's create functions, and Segment goes through Spline. The result is a raw pointer that
 * the calling test deletes. Creation status is checked with EXPECT, since gtest's ASSERT macros
 * only work in functions returning void, so a test carries on after a failed build.
 */
#ifndef CURVEFAMILYFIXTURES_H
#define CURVEFAMILYFIXTURES_H

// Curves and surfaces with hand-checkable geometry for the approximation,
// coincidence, procedural-curve and planar-offset tests.

#include "GkAxis2Placement.h"
#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkContext.h"
#include "curve/CurveTestCurves.h"
#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace family_tests {

using curve_tests::Piece;
using curve_tests::PieceCurve;

constexpr double kPi = 3.14159265358979323846;

// Knots are listed once each with their multiplicities beside them. The multiplicities must add up
// to points + degree + 1: a cubic with 5 points takes {4, 1, 4}, which is 9.
inline GkBSplineCurve* Spline(GkContext const& ctx, unsigned long degree, std::vector<GkVector3d> const& points,
                              std::vector<unsigned long> const& mults, std::vector<double> const& knots)
{
    GkTA<GkVector3d> p(0, nullptr, 0);
    for (auto const& v : points)
        p.Add(v);
    GkTA<unsigned long> m(0, nullptr, 0);
    for (auto v : mults)
        m.Add(v);
    GkTA<double> k(0, nullptr, 0);
    for (auto v : knots)
        k.Add(v);
    GkBSplineCurve* c = nullptr;
    EXPECT_EQ(1000, GkBSplineCurve::CreateCanonical(ctx, 3, degree, p, GK_BSPLINE_FORM_UNSPECIFIED, m, k,
                                                    GK_KNOT_TYPE_GENERAL, nullptr, nullptr, c));
    return c;
}

inline GkBSplineCurve* Segment(GkContext const& ctx, GkVector3d a, GkVector3d b)
{
    return Spline(ctx, 1, {a, b}, {2, 2}, {0, 1});
}

// The arc of radius r about the origin in z = 0 from a0 to a1 degrees,
// counter-clockwise about +z.
inline GkBSplineCurve* Arc(GkContext const& ctx, double r, double a0, double a1, GkVector3d centre = {0, 0, 0})
{
    GkAxis2Placement placement;
    placement.SetCanonical(centre, GkVector3d(1, 0, 0), GkVector3d(0, 1, 0));
    GkBSplineCurve* c = nullptr;
    EXPECT_EQ(1000, GkBSplineCurve::CreateCircleSegment(ctx, 3, placement, r, a0, a1, GK_NURB_CIRCLE_QUADRATIC, c));
    return c;
}

// The plane z = 0 over [0, 1] x [0, 1] as a bilinear patch scaled by size.
inline GkBSplineSurface* Plane(GkContext const& ctx, double size)
{
    GkTA<GkVector3d> points(0, nullptr, 0);
    // The first parameter's index is the outer loop, so the second varies fastest: (0, 0), (0,
    // size), (size, 0), (size, size).
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            points.Add(GkVector3d(i * size, j * size, 0));
    GkTA<unsigned long> m(0, nullptr, 0);
    m.Add(2);
    m.Add(2);
    GkTA<double> k(0, nullptr, 0);
    k.Add(0);
    k.Add(1);
    GkBSplineSurface* s = nullptr;
    EXPECT_EQ(1000, GkBSplineSurface::CreateCanonical(ctx, 1, 1, points, GK_BSPLINE_SURFACE_FORM_GENERAL, m, m, k, k,
                                                      GK_KNOT_TYPE_GENERAL, nullptr, nullptr, s));
    return s;
}

// Compares points at equal parameters, so curves of the same shape but different speed also show a
// distance. The result covers samples + 1 points, both ends included, and samples must be at least
// 1.
inline double MaxDistance(GkCurve const& a, GkCurve const& b, GkExtent1d interval, int samples = 50)
{
    double worst = 0.0;
    for (int i = 0; i <= samples; ++i) {
        double const t = interval.Evaluate((double)i / samples);
        GkVector3d p, q;
        EXPECT_EQ(1000, a.EvaluatePoint(t, p));
        EXPECT_EQ(1000, b.EvaluatePoint(t, q));
        worst = std::max(worst, p.DistanceBetween(q));
    }
    return worst;
}

} // namespace family_tests

#endif
