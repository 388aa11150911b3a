#ifndef GKTORUS_H
#define GKTORUS_H

// The torus: the tube circle of radius B (minor) whose centre lies at
// distance A (major) from the axis, turned about the axis. STEP parameters:
// u the angle about the axis, v the angle around the tube, both in degrees
// within [0, 360]; P(u, v) = O + (A + B cos v)(cos u X + sin u Y) + B sin v Z.

#include "GkSurfOfRevolution.h"

class GkTorus : public GkSurfOfRevolution {
public:
    // Origin, X axis, Y axis, STEP domain, major radius, minor radius, swap-UV
    // flag. Builds the profile and the net.
    GkTorus(const GkVector3d& origin, const GkVector3d& xAxis, const GkVector3d& yAxis, const GkExtent2d& stepDomain,
            double majorRadius, double minorRadius, int swapUV);
    GkTorus(const GkTorus& other);

    // ---- overrides, in slot order -------------------------------------------
    virtual ~GkTorus();
    virtual long GetType() const;
    virtual int IsKindOf(long id) const;
    virtual void Dump() const;
    virtual long Copy(const GkContext& context, GkSurface*& copy) const;
    // Moves the placement, scales both radii by a uniform positive scale and
    // makes the tube circle again (other scales: 1001, nothing changed).
    virtual long Transform(const GkAxis2Placement& placement, const GkVector3d* scale);

    // ---- canonical form -----------------------------------------------------------
    static long CreateCanonical(const GkContext& context, const GkAxis2Placement& placement, double majorRadius,
                                double minorRadius, GkTorus*& result);
    long GetCanonical(GkAxis2Placement& placement, double& majorRadius, double& minorRadius) const;
    long RotationAboutAxisZ(const GkContext& context, double angle, GkTorus*& result) const;

    double GetMajorRadius() const { return m_dMajorRadius; }
    double GetMinorRadius() const { return m_dMinorRadius; }

protected:
    double m_dMajorRadius;
    double m_dMinorRadius;
};

#endif
