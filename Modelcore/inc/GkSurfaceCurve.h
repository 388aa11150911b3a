#ifndef GKSURFACECURVE_H
#define GKSURFACECURVE_H

// The representations of one curve lying on one or two surfaces: the space
// curve and, per surface, a curve in its parameter plane. A holder, not an
// evaluator: it is used through the representations it holds.

#include "GkCurve.h"

class GkSurface;

enum { GK_TYPE_SURFACE_CURVE = 15300 };

// Which representation is the master one; stored only.
enum GkPreferedSurfaceCurveRep {
    GK_PREFERED_REP_SPACE_CURVE = 0,
    GK_PREFERED_REP_PARAMETER_CURVE_1 = 1,
    GK_PREFERED_REP_PARAMETER_CURVE_2 = 2
};

class GkSurfaceCurve : public GkCurve {
public:
    // Takes over the space curve and the first count parameter curves (count at
    // most 2); the surfaces stay the caller's.
    GkSurfaceCurve(GkCurve& curve, unsigned long count, GkCurve** parameterCurves, GkSurface** surfaces,
                   GkPreferedSurfaceCurveRep preferred, double tolerance);
    virtual ~GkSurfaceCurve();

    // Overrides, in slot order.
    virtual long GetType() const { return 15300; }
    virtual int IsKindOf(long id) const { return id == 15300 || GkCurve::IsKindOf(id); }
    virtual void Dump() const;

    GkCurve* GetSpaceCurve() const { return m_pSpaceCurve; }
    unsigned long GetNumRepresentations() const { return m_lCount; }
    GkCurve* GetParameterCurve(unsigned long i) const { return i < 2 ? m_pParameterCurves[i] : nullptr; }
    GkSurface* GetSurface(unsigned long i) const { return i < 2 ? m_pSurfaces[i] : nullptr; }
    GkPreferedSurfaceCurveRep GetPreferred() const { return m_ePreferred; }
    double Get3DTolerance() const { return m_d3DTolerance; }

private:
    GkSurfaceCurve(const GkSurfaceCurve&) = delete;
    GkSurfaceCurve& operator=(const GkSurfaceCurve&) = delete;

    GkCurve* m_pSpaceCurve;
    unsigned long m_lCount;
    GkCurve* m_pParameterCurves[2];
    GkSurface* m_pSurfaces[2];
    GkPreferedSurfaceCurveRep m_ePreferred;
    double m_d3DTolerance;
};

#endif
