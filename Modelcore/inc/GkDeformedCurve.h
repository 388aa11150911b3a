#ifndef GKDEFORMEDCURVE_H
#define GKDEFORMEDCURVE_H

// A curve mapped point by point through a space deformer; both the base curve
// and the deformer are borrowed.

#include "GkCurve.h"
#include "GkSpaceDeformer.h"

// Shared with the offset curve: never downcast on this id alone.
enum { GK_TYPE_DEFORMED_CURVE = 14036 };

class GkDeformedCurve : public GkCurve {
public:
    GkDeformedCurve(unsigned long dimension, const GkCurve& base, const GkExtent1d& interval,
                    GkSpaceDeformer* deformer);
    virtual ~GkDeformedCurve();

    // Overrides, in slot order.
    virtual long GetType() const { return 14036; }
    virtual int IsKindOf(long id) const { return id == 14036 || GkCurve::IsKindOf(id); }
    virtual void Dump() const;
    virtual long Evaluate(double t, unsigned long derivatives, int leftEval, GkVector3d* out) const;
    virtual long EvaluatePoint(double t, GkVector3d& point) const;
    virtual long GetKnots(GkTA<double>& knots, GkTA<unsigned long>* multiplicities) const;
    virtual GkExtent1d GetNaturalInterval() const { return m_sInterval; }

    // 1 when the largest displacement recorded since construction exceeds the tolerance.
    int CheckDeformationMagnitude(double tolerance) const;

    const GkCurve& GetBaseCurve() const { return m_rBase; }
    GkSpaceDeformer* GetDeformer() const { return m_pDeformer; }

private:
    GkDeformedCurve& operator=(const GkDeformedCurve&) = delete;

    const GkCurve& m_rBase;
    GkSpaceDeformer* m_pDeformer;
    GkExtent1d m_sInterval;
};

#endif
