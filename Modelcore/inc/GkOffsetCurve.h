#ifndef GKOFFSETCURVE_H
#define GKOFFSETCURVE_H

// A curve moved sideways by a distance within the plane normal to a vector,
// evaluated on demand through its borrowed base curve.

#include "GkCurve.h"

// Shared with the deformed curve: never downcast on this id alone.
enum { GK_TYPE_OFFSET_CURVE = 14036 };

class GkOffsetCurve : public GkCurve {
public:
    // A positive distance moves towards T x N, T the base tangent; the normal is
    // made unit.
    GkOffsetCurve(unsigned long dimension, const GkCurve& base, const GkExtent1d& interval, const GkVector3d& normal,
                  double distance);
    virtual ~GkOffsetCurve();

    // Overrides, in slot order.
    virtual long GetType() const { return 14036; }
    virtual int IsKindOf(long id) const { return id == 14036 || GkCurve::IsKindOf(id); }
    virtual void Dump() const;
    virtual long Evaluate(double t, unsigned long derivatives, int leftEval, GkVector3d* out) const;
    virtual long EvaluatePoint(double t, GkVector3d& point) const;
    virtual long GetKnots(GkTA<double>& knots, GkTA<unsigned long>* multiplicities) const;
    virtual GkExtent1d GetNaturalInterval() const { return m_sInterval; }

    const GkCurve& GetBaseCurve() const { return m_rBase; }
    const GkVector3d& GetNormal() const { return m_vNormal; }
    double GetDistance() const { return m_dDistance; }

private:
    GkOffsetCurve& operator=(const GkOffsetCurve&) = delete;

    const GkCurve& m_rBase;
    GkVector3d m_vNormal;
    double m_dDistance;
    GkExtent1d m_sInterval;
};

#endif
