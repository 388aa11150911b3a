#ifndef GKHERMITESURFACE_H
#define GKHERMITESURFACE_H

// A bicubic patch over [0, 1] x [0, 1] evaluated from its own boundary-curve
// and cross-tangent data: v = 0 is the start curve p0 + t0 u + a0 u^2 + b0 u^3,
// v = 1 the end curve, and the cross tangents along them. It serves point
// evaluation only.

#include "GkSurface.h"

class GkHermiteSurface : public GkSurface {
public:
    // Every vector zero.
    GkHermiteSurface();

    // Corners in the order (0,0), (1,0), (0,1), (1,1) of (u, v), with the u and
    // v tangents at each. The patch carries cross tangents linear in u, so the
    // twist along each boundary is the difference of its two v tangents; it is
    // not free data.
    GkHermiteSurface(const GkVector3d aCorners[4], const GkVector3d aUTangents[4], const GkVector3d aVTangents[4]);

    // ---- overrides, in slot order -------------------------------------------
    virtual ~GkHermiteSurface();
    virtual long GetType() const;
    virtual int IsKindOf(long id) const;
    virtual void Dump() const;
    virtual long EvaluatePoint(const GkVector2d& uv, GkVector3d& point) const;

private:
    GkVector3d m_aPoints[4];        // [0] p0, [1] p1; [2], [3] kept, unused
    GkVector3d m_aTangents[4];      // [0] t0, [1] t1; [2], [3] kept, unused
    GkVector3d m_aCrossTangents[4]; // along the start curve at u = 1, u = 0; along the end curve at u = 1, u = 0
    GkVector3d m_vStartQuadratic;   // a0
    GkVector3d m_vStartCubic;       // b0
    GkVector3d m_vEndQuadratic;     // a1
    GkVector3d m_vEndCubic;         // b1
};

#endif
