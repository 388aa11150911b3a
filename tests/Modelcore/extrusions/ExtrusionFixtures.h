#ifndef ANALYTIC13E_EXTRUSIONFIXTURES_H
#define ANALYTIC13E_EXTRUSIONFIXTURES_H

// Profiles and extrusions checkable by hand: straight segments and circles
// in the XY plane swept along z.

#include "GkAxis2Placement.h"
#include "GkBSplineCurve.h"
#include "GkContext.h"
#include "GkSurfOfExtrusion.h"

#include <gtest/gtest.h>

namespace ext13e {

inline void ExpectNear(const GkVector3d& a, const GkVector3d& b, double tol)
{
    EXPECT_NEAR(a[0], b[0], tol);
    EXPECT_NEAR(a[1], b[1], tol);
    EXPECT_NEAR(a[2], b[2], tol);
}

inline GkBSplineCurve* Segment(const GkContext& ctx, const GkVector3d& a, const GkVector3d& b)
{
    GkBSplineCurve* c = nullptr;
    EXPECT_EQ(1000, GkBSplineCurve::CreateLineSegment(ctx, 3, a, b, c, 0));
    return c;
}

inline GkBSplineCurve* Circle(const GkContext& ctx, const GkVector3d& centre, double r)
{
    GkAxis2Placement placement;
    placement.Translate(centre);
    GkBSplineCurve* c = nullptr;
    EXPECT_EQ(1000, GkBSplineCurve::CreateCircleSegment(ctx, 3, placement, r, 0.0, 360.0, GK_NURB_CIRCLE_QUADRATIC, c));
    return c;
}

// A right extrusion with a net over the v range [v0, v1].
inline GkSurfOfExtrusion* Extrude(const GkContext& ctx, GkBSplineCurve* profile, const GkVector3d& V, double v0,
                                  double v1)
{
    GkSurfOfExtrusion* s = nullptr;
    EXPECT_EQ(1000, GkSurfOfExtrusion::CreateCanonical(ctx, profile, V, s));
    if (!s)
        return nullptr;
    GkExtent2d d = s->GetSTEPUVDomain();
    d.m_vMin.y = v0;
    d.m_vMax.y = v1;
    EXPECT_EQ(1000, s->AdjustSTEPUVDomain(d));
    return s;
}

} // namespace ext13e

#endif
