#ifndef BSURFEDITSUPPORT_H
#define BSURFEDITSUPPORT_H

// Shared pieces of the B-spline surface edit tests: a probe that logs the
// notices a surface receives, sampling helpers and simple curves.

#include "GkAxis2Placement.h"
#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkContext.h"
#include "surface/SurfaceFixtures.h"
#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace bsurf_edit {

using namespace surf_fixtures;

// A surface that records the notices it receives after construction.
class NoticeSurface : public GkBSplineSurface {
public:
    explicit NoticeSurface(const void* record) : GkBSplineSurface(record) { log.clear(); }
    void Notify(GkNotifyOperation op, void* a, void* b) override
    {
        log.push_back((int)op);
        GkBSplineSurface::Notify(op, a, b);
    }
    std::vector<int> log;
};

// A probe copy of a fixture (the fixture itself is deleted).
inline NoticeSurface* Probe(GkContext const& ctx, GkBSplineSurface* fixture)
{
    NoticeSurface* s = new (ctx) NoticeSurface(fixture->GetQdNurbPointer());
    delete fixture;
    s->log.clear();
    return s;
}

inline qd_surface* Rec(GkBSplineSurface const* s)
{
    return static_cast<qd_surface*>(s->GetQdNurbPointer());
}

inline GkVector3d At(GkSurface const& s, double u, double v)
{
    GkVector3d p(0, 0, 0);
    EXPECT_EQ(1000, s.EvaluatePoint(GkVector2d(u, v), p));
    return p;
}

inline void ExpectNear(GkVector3d const& a, GkVector3d const& b, double tol)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// Fractions of a domain at which surfaces are compared.
inline std::vector<double> Fractions()
{
    return {0.0, 0.13, 0.37, 0.5, 0.71, 0.94, 1.0};
}

// Evaluates the surface over a grid of its domain.
inline std::vector<GkVector3d> Sample(GkSurface const& s)
{
    GkExtent2d const d = s.GetNaturalUVDomain();
    std::vector<GkVector3d> out;
    for (double a : Fractions())
        for (double b : Fractions())
            out.push_back(At(s, d.Evaluate(a, b).x, d.Evaluate(a, b).y));
    return out;
}

inline void ExpectSameSamples(std::vector<GkVector3d> const& a, std::vector<GkVector3d> const& b, double tol)
{
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
        ExpectNear(a[i], b[i], tol);
}

// A degree-1 segment from a to b over [0, 1].
inline GkBSplineCurve* Segment(GkContext const& ctx, GkVector3d const& a, GkVector3d const& b)
{
    GkBSplineCurve* c = nullptr;
    EXPECT_EQ(1000, GkBSplineCurve::CreateLineSegment(ctx, 3, a, b, c, 0));
    return c;
}

// A circular arc about the placement's origin.
inline GkBSplineCurve* Arc(GkContext const& ctx, GkVector3d const& centre, GkVector3d const& x, GkVector3d const& y,
                           double r, double start, double end)
{
    GkAxis2Placement frame;
    frame.SetCanonical(centre, x, y);
    GkBSplineCurve* c = nullptr;
    EXPECT_EQ(1000, GkBSplineCurve::CreateCircleSegment(ctx, 3, frame, r, start, end, GK_NURB_CIRCLE_QUADRATIC, c));
    return c;
}

// A non-rational cubic through control points over [0, 1].
inline GkBSplineCurve* Cubic(GkContext const& ctx, std::vector<GkVector3d> const& pts)
{
    GkTA<GkVector3d> points(0, nullptr, 0);
    for (auto const& p : pts)
        points.Add(p);
    GkBSplineCurve* c = nullptr;
    EXPECT_EQ(1000, GkBSplineCurve::CreateControlPointCurve(ctx, 3, 3, points, nullptr, 0, c));
    return c;
}

} // namespace bsurf_edit

#endif
