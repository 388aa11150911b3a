#include "GkSpaceDeformer.h"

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

// The twist itself comes with the deformed surfaces; until then the point is
// handed back unmoved and the gap is reported.
GkVector3d GkTwistDeformer::DeformPoint(const GkVector3d& point)
{
    GK_REPORT(1001);
    return point;
}
