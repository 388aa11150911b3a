#ifndef GKSTEPSURFACE_H
#define GKSTEPSURFACE_H

// Presents another surface in that surface's STEP parameterisation: the
// adaptor's natural parameters are the wrapped surface's STEP parameters, so
// the generic solvers can search an analytic surface in angles and lengths.

#include "GkSurface.h"

class GkSTEPSurface : public GkSurface {
public:
    // The surface presented; owns non-zero: deleted with the adaptor.
    GkSTEPSurface(GkSurface& surface, int owns);

    // ---- overrides, in slot order -------------------------------------------
    virtual ~GkSTEPSurface();
    virtual long GetType() const;
    virtual int IsKindOf(long id) const;
    virtual void Dump() const;
    virtual long Evaluate(const GkVector2d& uv, unsigned long uOrder, unsigned long vOrder, int sideU, int sideV,
                          int triangular, GkVector3d* derivs) const;
    virtual long EvaluatePoint(const GkVector2d& uv, GkVector3d& point) const;
    virtual GkExtent2d GetDomainWithContinuity(GkContinuityType level, const GkVector2d& uv,
                                               const GkVector2d& direction) const;
    virtual long GetKnots(GkSurfParamType direction, GkTA<double>& knots, GkTA<unsigned long>* multiplicities) const;
    virtual GkExtent2d GetNaturalUVDomain() const;

    GkSurface* GetWrappedSurface() const { return m_pSurface; }

private:
    GkSurface* m_pSurface;
    int m_bOwns;
};

#endif
