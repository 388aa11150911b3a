#ifndef GKPROJECTEDCURVE_H
#define GKPROJECTEDCURVE_H

// A curve projected perpendicularly onto a plane, evaluated through its
// borrowed base curve.

#include "GkCurve.h"

enum { GK_TYPE_PROJECTED_CURVE = 14037 };

class GkProjectedCurve : public GkCurve {
public:
    // Empty until SetCanonical gives it a base curve and a plane.
    GkProjectedCurve();
    virtual ~GkProjectedCurve();

    // Overrides, in slot order.
    virtual long GetType() const { return 14037; }
    virtual int IsKindOf(long id) const { return id == 14037 || GkCurve::IsKindOf(id); }
    virtual void Dump() const;
    virtual long Evaluate(double t, unsigned long derivatives, int leftEval, GkVector3d* out) const;
    virtual long EvaluatePoint(double t, GkVector3d& point) const;
    virtual GkExtent1d GetNaturalInterval() const;
    virtual void DrawPolygon() const;

    // The plane normal is expected to be of unit length.
    void SetCanonical(const GkCurve& base, const GkVector3d& planePoint, const GkVector3d& planeNormal,
                      GkProjectionType kind);

    const GkCurve* GetBaseCurve() const { return m_pBase; }

private:
    GkProjectedCurve(const GkProjectedCurve&) = delete;
    GkProjectedCurve& operator=(const GkProjectedCurve&) = delete;

    const GkCurve* m_pBase;
    GkVector3d m_vPlanePoint;
    GkVector3d m_vPlaneNormal;
    GkProjectionType m_eKind;
};

#endif
