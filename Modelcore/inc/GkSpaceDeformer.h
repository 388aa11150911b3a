#ifndef GKSPACEDEFORMER_H
#define GKSPACEDEFORMER_H

// Point-to-point deformations of space, applied by deformed surfaces and
// curves. A deformer is a plain polymorphic object on the ordinary heap, owned
// by whoever made it; the deformed geometry only refers to it, so one
// deformer may serve several surfaces and curves at once.

#include "GkExtent1d.h"
#include "GkVector3d.h"

class GkSpaceDeformer {
public:
    GkSpaceDeformer() : m_vMaxDeform(0.0, 0.0, 0.0) {}
    virtual ~GkSpaceDeformer() {}

    // The image of a point.
    virtual GkVector3d DeformPoint(const GkVector3d& point) = 0;

    // DeformPoint, recording per axis the largest displacement seen since the
    // last reset.
    GkVector3d DeformPointAndSetMaxDeform(const GkVector3d& point);
    void ResetMaxDeform() { m_vMaxDeform.Set(0.0, 0.0, 0.0); }
    GkVector3d GetMaxDeform() const { return m_vMaxDeform; }

private:
    GkVector3d m_vMaxDeform;
};

// Twists space about an axis: a point is turned about the axis line by an
// angle proportional to its position along the axis.
class GkTwistDeformer : public GkSpaceDeformer {
public:
    // origin and unit direction of the axis, the stretch of the axis covered
    // (in multiples of the direction), the angle in degrees per unit of twist
    // parameter, and the interval the twist parameter is clamped into.
    GkTwistDeformer(const GkVector3d& origin, const GkVector3d& direction, const GkExtent1d& axisInterval,
                    double angle, const GkExtent1d& clampInterval);
    virtual ~GkTwistDeformer() {}

    virtual GkVector3d DeformPoint(const GkVector3d& point);

private:
    GkVector3d m_vOrigin;
    GkVector3d m_vDirection;
    GkExtent1d m_AxisInterval;
    double m_dAngle;
    GkExtent1d m_ClampInterval;
};

#endif
