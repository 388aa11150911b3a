#ifndef SURFGEOMFIXTURES_H
#define SURFGEOMFIXTURES_H

// Shared helpers of the surface geometry tests: a context, hand-made
// surfaces and vector comparisons.

#include "GkBSplineSurface.h"
#include "GkContext.h"
#include "GkSurface.h"
#include "surface/SurfaceFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace surfgeom {

inline void ExpectNear(GkVector3d const& a, GkVector3d const& b, double tol)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// The bilinear patch over [0, 1] x [0, 1] through four corners: corner
// (u, v) of index u + 2v.
inline GkBSplineSurface* Bilinear(GkContext const& ctx, GkVector3d const& p00, GkVector3d const& p10,
                                  GkVector3d const& p01, GkVector3d const& p11)
{
    using namespace surf_fixtures;
    GkTA<GkVector3d> points(0, nullptr, 0);
    // u-major: index i * nv + j.
    points.Add(p00);
    points.Add(p01);
    points.Add(p10);
    points.Add(p11);
    GkBSplineSurface* s = nullptr;
    GkTA<unsigned long> m = Counts({2, 2});
    GkTA<double> k = Doubles({0, 1});
    GkBSplineSurface::CreateCanonical(ctx, 1, 1, points, GK_BSPLINE_SURFACE_FORM_GENERAL, m, m, k, k,
                                      GK_KNOT_TYPE_GENERAL, nullptr, nullptr, s);
    return s;
}

// The flat rectangle w x h in the z = 0 plane, linear in u and v over
// [0, 1] x [0, 1].
inline GkBSplineSurface* Rectangle(GkContext const& ctx, double w, double h)
{
    return Bilinear(ctx, GkVector3d(0, 0, 0), GkVector3d(w, 0, 0), GkVector3d(0, h, 0), GkVector3d(w, h, 0));
}

// A surface that overrides only what an outside surface class overrides
// (evaluation, degree, knots, domains), so that every other operation runs
// the generic algorithms. It borrows the surface it evaluates.
class WrappedSurface : public GkSurface {
public:
    explicit WrappedSurface(GkSurface const& base, unsigned long degreeOverride = ~0UL)
        : m_rBase(base), m_lDegree(degreeOverride)
    {
    }
    long Evaluate(GkVector2d const& uv, unsigned long m, unsigned long n, int su, int sv, int tri,
                  GkVector3d* out) const override
    {
        return m_rBase.Evaluate(uv, m, n, su, sv, tri, out);
    }
    long EvaluatePoint(GkVector2d const& uv, GkVector3d& p) const override { return m_rBase.EvaluatePoint(uv, p); }
    unsigned long GetDegree(GkSurfParamType d) const override
    {
        return m_lDegree != ~0UL ? m_lDegree : m_rBase.GetDegree(d);
    }
    GkExtent2d GetDomainWithContinuity(GkContinuityType level, GkVector2d const& uv,
                                       GkVector2d const& dir) const override
    {
        return m_rBase.GetDomainWithContinuity(level, uv, dir);
    }
    long GetKnots(GkSurfParamType d, GkTA<double>& knots, GkTA<unsigned long>* mult) const override
    {
        return m_rBase.GetKnots(d, knots, mult);
    }
    GkExtent2d GetNaturalUVDomain() const override { return m_rBase.GetNaturalUVDomain(); }

private:
    GkSurface const& m_rBase;
    unsigned long m_lDegree;
};

} // namespace surfgeom

#endif
