#ifndef GKISOCURVE_H
#define GKISOCURVE_H

// The curve of a surface along which one surface parameter is fixed: a light,
// evaluation-only view of the surface that copies nothing.

#include "GkCurve.h"
#include "GkSurface.h"

enum { GK_TYPE_ISO_CURVE = 15200 };

class GkIsoCurve : public GkCurve {
public:
    // fixedDirection 0: u is fixed and the curve runs along v; any other value:
    // v is fixed. The value is clamped into the surface's natural range.
    GkIsoCurve(const GkSurface& surface, GkSurfParamType fixedDirection, double value, int fixedSideFlag);
    virtual ~GkIsoCurve();

    // Overrides, in slot order.
    virtual long GetType() const { return 15200; }
    virtual int IsKindOf(long id) const { return id == 15200 || GkCurve::IsKindOf(id); }
    virtual void Dump() const;
    virtual long Evaluate(double t, unsigned long derivatives, int leftEval, GkVector3d* out) const;
    virtual long EvaluatePoint(double t, GkVector3d& point) const;
    virtual long Evaluate1stApprox(double t, int leftEval, GkVector3d& point, GkVector3d& derivative) const;
    virtual long GetKnots(GkTA<double>& knots, GkTA<unsigned long>* multiplicities) const;
    virtual GkExtent1d GetNaturalInterval() const;

    const GkSurface* GetSurface() const { return m_pSurface; }
    GkSurfParamType GetFixedDirection() const { return m_eFixedDirection; }
    double GetFixedValue() const { return m_dFixedValue; }

private:
    const GkSurface* m_pSurface;
    GkSurfParamType m_eFixedDirection;
    double m_dFixedValue;
    int m_bFixedSide;
};

#endif
