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

// The four option fields without a default (orientation switches, continuity,
// option word) are left to the builder that sets them; they start at zero here
// so that a copy never reads an indeterminate value.
GkAdvancedSurfacing::GkAdvancedSurfacing(double tolerance_, double angleTolerance_, double tolerance3_,
                                         double tolerance4_)
    : surfaceInterpolation(GK_SURFACE_INTERPOLATION_DEFAULT), numberRailSteps(0), numberProfileSteps(0),
      tolerance(tolerance_), angleThreshold(15.0), angleTolerance(angleTolerance_), tolerance3(tolerance3_),
      tolerance4(tolerance4_), maxSubdivisionLevel(6), blendDegree(1), railUsage(0), syncronizeDivisions(0),
      autoOrientCurves(0), autoOrientTangents(0), continuity(0), optionWord(0)
{
}

GkAdvancedSurfacing::GkAdvancedSurfacing(const GkAdvancedSurfacing& other) = default;

GkAdvancedSurfacing::~GkAdvancedSurfacing() {}

GkEdgeEdgeBlend::GkEdgeEdgeBlend()
    : continuity(1), tolerance(0.0), angleTolerance(2.0), interpolationMode(0), factor(1.0), twist1(0.0),
      twist2(0.0), scale1(1.0), scale2(1.0), twoSided(0), middleBulge(0.0), startSize(10.0), endSize(10.0)
{
}
