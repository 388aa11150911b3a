#ifndef GKBLENDSURFACE_H
#define GKBLENDSURFACE_H

// Blend surfaces: the boundary section of a blend.

#include "GkTArray.h"
#include "GkVector3d.h"

#include <cstdint>

class GkBSplineCurve;
class GkSurface;

// Order of contact a blend makes across one boundary: 1 the first cross
// derivative, 2 also the second, 3 up to the third, 4 up to the fourth.
enum GkCrossBoundaryType {
    GK_CROSS_BOUNDARY_FIRST = 1,
    GK_CROSS_BOUNDARY_SECOND = 2,
    GK_CROSS_BOUNDARY_THIRD = 3,
    GK_CROSS_BOUNDARY_FOURTH = 4
};

// One boundary of a blend: the boundary curve in space, the adjacent surface,
// the boundary's image in that surface's parameter space and the derivative
// vectors across the boundary at its two ends. No base, no virtual functions;
// sections are created on the general heap.
class GkBlendSection {
public:
    // A section without geometry; the constructors from geometry come with
    // the blend-surface builders.
    GkBlendSection();
    ~GkBlendSection();

private:
    GkCrossBoundaryType m_eCrossBoundaryType;
    int32_t m_lSense;
    GkBSplineCurve* m_p3DCurve;
    GkBSplineCurve* m_pUVCurve;
    GkSurface* m_pSurface;
    int32_t m_eParameterType; // the surface parameter across the boundary: 0 U, 1 V
    int32_t m_bFlipSurfaceTangent;
    GkTA<GkVector3d> m_aStartCrossDerivs;
    GkTA<GkVector3d> m_aEndCrossDerivs;
    GkTA<GkVector3d> m_aLocalStartDerivs;
    GkTA<GkVector3d> m_aLocalEndDerivs;
    int32_t m_bOwnsGeometry;
    double m_dTangentScale;
};

#endif
