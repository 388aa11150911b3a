#ifndef GKCUTTERSURFACE_H
#define GKCUTTERSURFACE_H

// The ball end of a ball-nose milling cutter: the half sphere of the cutter
// radius whose tip is a given point, as a surface of revolution over half a
// turn. A copy is a plain surface of revolution of the same geometry.

#include "GkSurfOfRevolution.h"

// The kind of milling cutter asked for; every kind builds the ball end.
typedef long GkCutterType;
enum { GK_CUTTER_BALL_NOSE = 0 };

class GkCutterSurface : public GkSurfOfRevolution {
public:
    // Cutter kind, cutter radius R, tip A, axis direction B, directions C and
    // D (with B, C, D right-handed and orthonormal), length. The kind and the
    // length are accepted and not used. Builds the profile and the net.
    GkCutterSurface(GkCutterType type, double radius, const GkVector3d& tip, const GkVector3d& b,
                    const GkVector3d& c, const GkVector3d& d, double length);

    // ---- overrides, in slot order -------------------------------------------
    virtual ~GkCutterSurface();
    virtual long GetType() const;
    virtual int IsKindOf(long id) const;
    virtual void Dump() const;
    // Moves the placement, scales the cutter radius by a uniform positive
    // scale and makes the profile again (other scales: 1001, nothing changed).
    virtual long Transform(const GkAxis2Placement& placement, const GkVector3d* scale);

    double GetCutterRadius() const { return m_dCutterRadius; }

protected:
    int m_lCutterKind;
    double m_dCutterRadius;
};

#endif
