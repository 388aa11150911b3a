// Surface curves: a space curve with its parameter-plane representations.

#include "GkSurfaceCurve.h"

#include <cstdio>

// Owns the space curve and up to two parameter curves, which the destructor deletes, and keeps
// plain pointers to the surfaces, which stay with the caller.
GkSurfaceCurve::GkSurfaceCurve(GkCurve& curve, unsigned long count, GkCurve** parameterCurves, GkSurface** surfaces,
                               GkPreferedSurfaceCurveRep preferred, double tolerance)
    : GkCurve(3), m_pSpaceCurve(&curve), m_lCount(count), m_ePreferred(preferred), m_d3DTolerance(tolerance)
{
    m_pParameterCurves[0] = m_pParameterCurves[1] = nullptr;
    m_pSurfaces[0] = m_pSurfaces[1] = nullptr;
    if (count > 2) {
        gkos_ErrorMessage(1005L, "GkSurfaceCurve", __LINE__, reinterpret_cast<unsigned short const*>("GK_ASSERT"));
        // There is room for two pairs; the rest stay with the caller.
        m_lCount = 2;
    }
    // Either array may be null, which leaves its slots null. The two parameter curves must be
    // distinct objects, since each slot is deleted separately.
    for (unsigned long i = 0; i < m_lCount; ++i) {
        m_pParameterCurves[i] = parameterCurves ? parameterCurves[i] : nullptr;
        m_pSurfaces[i] = surfaces ? surfaces[i] : nullptr;
    }
}

GkSurfaceCurve::~GkSurfaceCurve()
{
    delete m_pSpaceCurve;
    m_pSpaceCurve = nullptr;
    // Only the pairs taken in by the constructor are deleted; the clipped m_lCount keeps the loop
    // within the two slots.
    for (unsigned long i = 0; i < m_lCount; ++i) {
        delete m_pParameterCurves[i];
        m_pParameterCurves[i] = nullptr;
    }
}

void GkSurfaceCurve::Dump() const
{
    char line[128];
    snprintf(line, sizeof line, "GkSurfaceCurve , Curve=, 3DTolerance=%lf\n", m_d3DTolerance);
    gkos_WriteBuffer(line);
    if (m_pSpaceCurve)
        m_pSpaceCurve->Dump();
    for (unsigned long i = 0; i < m_lCount; ++i) {
        snprintf(line, sizeof line, "     PCurve[%ld]=,  Basis Surface[%ld]=\n", (long)i, (long)i);
        gkos_WriteBuffer(line);
        // A pair without a parameter curve still prints its heading line, so the numbering stays
        // complete.
        if (m_pParameterCurves[i])
            m_pParameterCurves[i]->Dump();
    }
}
