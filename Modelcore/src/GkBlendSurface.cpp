#include "GkBlendSurface.h"

GkBlendSection::GkBlendSection()
    : m_eCrossBoundaryType(GK_CROSS_BOUNDARY_FIRST), m_lSense(1), m_p3DCurve(nullptr), m_pUVCurve(nullptr),
      m_pSurface(nullptr), m_eParameterType(0), m_bFlipSurfaceTangent(0), m_aStartCrossDerivs(0, nullptr, 0),
      m_aEndCrossDerivs(0, nullptr, 0), m_aLocalStartDerivs(0, nullptr, 0), m_aLocalEndDerivs(0, nullptr, 0),
      m_bOwnsGeometry(0), m_dTangentScale(1.0)
{
}

// The four derivative lists go with the section. Only the constructors that
// take geometry can mark the section as owning it; a section made here borrows
// nothing and owns no geometry.
GkBlendSection::~GkBlendSection() {}
