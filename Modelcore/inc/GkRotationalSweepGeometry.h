#ifndef GKROTATIONALSWEEPGEOMETRY_H
#define GKROTATIONALSWEEPGEOMETRY_H

// The rotational strategy: each step turns the profile about an axis by a
// fixed angle (right-hand rule). Elements on the axis trace nothing, an edge
// with an end on the axis traces a face whose side there is a point, and a
// straight edge square to the axis traces a planar face.

#include "GkSweepGeometryCreation.h"
#include "GkVector3d.h"

class GkRotationalSweepGeometry : public GkSweepGeometryCreation {
public:
    // angle: degrees per step, within [0, 360]; tolerance: the distance below
    // which a point lies on the axis.
    GkRotationalSweepGeometry(GkVector3d const& axisPoint, GkVector3d const& axisDirection, double angle,
                              double tolerance);
    virtual ~GkRotationalSweepGeometry();

    virtual long VertexSweepHigher(GkContext const& context, GkVertex const* vertex, GkCurve*& curve,
                                   double& tolerance) const;
    virtual long VertexSweepSame(GkVertex const* vertex, GkVector3d& point, double& tolerance) const;
    virtual long EdgeSweepHigher(GkContext const& context, GkEdge const* edge, GkSurface*& surface,
                                 double& surfaceTolerance, GkCurve*& profileCurve, double& profileTolerance,
                                 GkCurve*& imageCurve, double& imageTolerance, GkCurve*& startSideCurve,
                                 double& startSideTolerance, GkCurve*& endSideCurve, double& endSideTolerance,
                                 GkTA<GkCurve*>& loopCurves, GkTA<GkBSplineCurve*>& loopUVCurves,
                                 GkTA<GkOrTy>& loopOrientations, GkVector3d& normal) const;
    virtual long EdgeSweepSame(GkContext const& context, GkEdge const* edge, GkCurve*& curve,
                               double& tolerance) const;
    virtual long FaceSweepSame(GkContext const& context, GkFace const* face, GkSurface*& surface,
                               double& tolerance) const;
    virtual long IsSweepClosed(unsigned long steps, int& closed) const;

private:
    GkVector3d m_sAxisPoint;
    GkVector3d m_sAxisDirection;
    double m_dAngle;
    double m_dTolerance;
};

#endif
