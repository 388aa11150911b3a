#include "GkMorphSurface.h"

#include "GkBSplineCurve.h"

GkMorphSurface::GkMorphSurface(const GkContext& context, double value1, double value2, double value3,
                               double value4, int /*count*/, double size)
    : GkAdvancedSurfacing(value1, value2, value3, value4), m_pContext(&context), m_aSections(context),
      m_dSize(size > value1 ? size : value1), m_iSetting1(0), m_iSetting2(5), m_iSetting3(5), m_iSetting4(10),
      m_iSetting5(10), m_iSetting6(0), m_pSetting(nullptr), m_dFactor1(1.0), m_dFactor2(1.0),
      m_vDirection(1.0, 0.0, 0.0)
{
}

// A section does not destroy its parameter-space curve, so the tool deletes
// each one before the section that refers to it.
GkMorphSurface::~GkMorphSurface()
{
    for (unsigned long i = 0; i < m_aSections.GetSize(); ++i) {
        GkBlendSection* section = m_aSections[i];
        if (!section)
            continue;
        delete section->GetUVCurve();
        delete section;
    }
}

long GkMorphSurface::MoveSurfaceToCurves(GkSurface* /*surface*/, GkTA<GkCurve*>& /*curves*/,
                                         GkTA<GkVector3d>& /*vectors1*/, GkTA<GkVector3d>& /*vectors2*/,
                                         GkSurface*& /*resultSurface*/, GkTA<GkBSplineCurve*>& /*resultCurves*/)
{
    return 1000;
}
