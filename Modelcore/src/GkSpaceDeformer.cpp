#include "GkSpaceDeformer.h"

#include "GkAxis2Placement.h"
#include "gkos_error.h"
#include "gkos_math.h"

GkVector3d GkSpaceDeformer::DeformPointAndSetMaxDeform(const GkVector3d& point)
{
    GkVector3d const image = DeformPoint(point);
    double const dx = gkos_Fabs(image.x - point.x);
    double const dy = gkos_Fabs(image.y - point.y);
    double const dz = gkos_Fabs(image.z - point.z);
    if (dx > m_vMaxDeform.x)
        m_vMaxDeform.x = dx;
    if (dy > m_vMaxDeform.y)
        m_vMaxDeform.y = dy;
    if (dz > m_vMaxDeform.z)
        m_vMaxDeform.z = dz;
    return image;
}

GkTwistDeformer::GkTwistDeformer(const GkVector3d& origin, const GkVector3d& direction,
                                 const GkExtent1d& axisInterval, double angle, const GkExtent1d& clampInterval)
    : m_vOrigin(origin), m_vDirection(direction), m_AxisInterval(axisInterval), m_dAngle(angle),
      m_ClampInterval(clampInterval)
{
}

// The twist parameter is the position of the point's foot on the axis, in
// units of the direction from the origin; the clamp interval is read in the
// same units. The turn is t x angle degrees, applied in radians.
GkVector3d GkTwistDeformer::DeformPoint(const GkVector3d& point)
{
    double t = (point - m_vOrigin).Dot(m_vDirection);
    t = m_ClampInterval.ClampValue(t);
    double const theta = t * m_dAngle * 3.141592653589793 / 180.0;
    GkAxis2Placement placement;
    placement.RotateAboutAxisAtPoint(theta, m_vOrigin, m_vDirection);
    GkVector3d image;
    placement.TransformPoint(point, image);
    return image;
}
