// Circular arcs.

#include "GkCircle.h"

#include "GkContext.h"

#include <cstdio>

// A circle is an ellipse whose two radii are equal, so the base class gets the same radius twice.
GkCircle::GkCircle(const GkVector3d& centre, const GkVector3d& xAxis, const GkVector3d& yAxis,
                   const GkExtent1d& domain, double radius, unsigned long dim)
    : GkEllipse(centre, xAxis, yAxis, domain, radius, radius, dim)
{
    GK_ASSERT(radius > 1e-12);
    m_eCurveForm = GK_BSPLINE_FORM_CIRCULAR_ARC;
}

GkCircle::GkCircle(const GkCircle& other) : GkEllipse(other) {}

GkCircle::~GkCircle() {}

long GkCircle::GetType() const { return 14021; }

int GkCircle::IsKindOf(long id) const { return id == 14021 || GkEllipse::IsKindOf(id); }

// Makes the full turn, with a domain of 0 to 360 in three dimensions.
long GkCircle::CreateCanonical(const GkContext& context, const GkAxis2Placement& position, double radius,
                               GkCircle*& result)
{
    result = new (context) GkCircle(position.GetOrigin(), position.GetXAxis(), position.GetYAxis(),
                                    GkExtent1d(0.0, 360.0), radius, 3);
    return 1000;
}

long GkCircle::Copy(const GkContext& context, GkCurve*& result) const
{
    result = new (context) GkCircle(*this);
    if (!result) {
        GK_REPORT(1006);
        return 1006;
    }
    return 1000;
}

// One radius speaks for both. The domain is not returned, so an arc over 0 to 90 and the full
// circle on the same placement give the same answer.
long GkCircle::GetCanonical(GkAxis2Placement& position, double& radius) const
{
    position = m_Position;
    radius = m_dXRadius;
    return 1000;
}

void GkCircle::Dump() const
{
    char text[96];
    // A radius of 5 takes 39 characters; a huge one is cut at 95 and loses its newline.
    snprintf(text, sizeof text, "GkCircle - Radius = %16.16lf\n", m_dXRadius);
    gkos_WriteBuffer(text);
    GkEllipse::Dump();
}
