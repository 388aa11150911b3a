#ifndef GKCYLINDER_H
#define GKCYLINDER_H

// The right circular cylinder: a cone with half angle 0, whose radius is the
// cone's bottom radius. STEP parameters as the cone's: u the angle in degrees,
// v the height along the axis.

#include "GkCone.h"

class GkCylinder : public GkCone {
public:
    // Placement, radius, angle range in degrees, height and the three flags;
    // STEP domain [startAngle, endAngle] x [0, height].
    GkCylinder(const GkVector3d& origin, const GkVector3d& xAxis, const GkVector3d& yAxis, double radius,
               double startAngle, double endAngle, double height, int swapUV, int insideOut,
               int makeNurbsFromGenerator);
    // Placement, radius and two flags; STEP domain [0, 360] x [-1234567, 1234567].
    GkCylinder(const GkVector3d& origin, const GkVector3d& xAxis, const GkVector3d& yAxis, double radius,
               int swapUV, int insideOut);
    GkCylinder(const GkCylinder& other);

    // ---- overrides, in slot order -------------------------------------------
    virtual ~GkCylinder();
    virtual long GetType() const;
    virtual int IsKindOf(long id) const;
    virtual void Dump() const;
    virtual long CoincidenceCheck(const GkSurface& other, double tolerance, int& coincident, double& distance,
                                  int& reversed) const;
    virtual long Copy(const GkContext& context, GkSurface*& copy) const;
    virtual long UnionCoincidenceDomains(GkSurface* other, int& done);
    virtual int IsCylinder() const;

    // ---- canonical form -----------------------------------------------------------
    static long CreateCanonical(const GkContext& context, const GkAxis2Placement& placement, double radius,
                                GkCylinder*& result);
    // The recogniser: 1 with a new cylinder owned by the caller, or 0.
    static long IsNurbSurfaceCylinder(const GkContext& context, const GkBSplineSurface* surface,
                                      GkCylinder*& cylinder, double factor);
    long GetCanonical(GkAxis2Placement& placement, double& radius) const;
    long RotationAboutAxisZ(const GkContext& context, double angle, GkCylinder*& result) const;

    double GetRadius() const { return GetBotRadius(); }

private:
    // Takes the net, generator and canonical data of a freshly made cylinder,
    // which leaves with the old ones.
    void TakeCanonicalFrom(GkCylinder& made);
};

#endif
