#ifndef GKCUBICBEZIERSURFACE_H
#define GKCUBICBEZIERSURFACE_H

// The bicubic Bezier patch that stands for a surface over a UV box in the
// evaluation caches and the offsetter. Row i runs along v (row 0 on the
// box's minimum v), column j along u: P[0][0] is (umin, vmin), P[0][3]
// (umax, vmin), P[3][0] (umin, vmax), P[3][3] (umax, vmax). Derivatives handed
// to it are taken in the local parameters over [0, 1], that is the surface
// partials scaled by the box's widths. A plain value class: no context.

#include "GkSurfaceEnums.h"
#include "GkVector3d.h"

class GkExtent3d;
class GkPolarBox;
class GkPseudoBox;

class GkCubicBezierSurface {
public:
    // The points are left unset (users fill every one); the row pointers
    // address the four rows of this patch.
    GkCubicBezierSurface();
    GkCubicBezierSurface(const GkCubicBezierSurface& other);
    GkCubicBezierSurface& operator=(const GkCubicBezierSurface& other);
    ~GkCubicBezierSurface();

    // The corners in cyclic order P[0][0], P[0][3], P[3][3], P[3][0]; 1000.
    long GetCorners(GkVector3d& c1, GkVector3d& c2, GkVector3d& c3, GkVector3d& c4) const;

    long Split(GkSurfParamType direction, GkVector3d p0, GkVector3d du0, GkVector3d dv0, GkVector3d duv0,
               GkVector3d p1, GkVector3d du1, GkVector3d dv1, GkVector3d duv1, GkCubicBezierSurface& first,
               GkCubicBezierSurface& second) const;
    long CalculateBoundingBox(GkExtent3d* box, GkPseudoBox* oriented, GkPolarBox* normals) const;
    long ComputeNetConstants(double* rowDeviation, double* columnDeviation, double* rowAngle,
                             double* columnAngle) const;
    long BuildBilinear(GkVector3d p00, GkVector3d p03, GkVector3d p30, GkVector3d p33);
    void Dump() const;
    void Draw() const;

    GkVector3d m_vPoints[16];  // four rows of four
    GkVector3d* P[4];          // P[i] addresses row i of m_vPoints
};

#endif
