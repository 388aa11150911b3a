/*
 * Evaluates a patch as a cubic in v between two boundary curves that are themselves cubic in u.
 * The constructor from corners works out the quadratic and cubic coefficients of both boundaries
 * once, and EvaluatePoint relies on them, so corners, tangents and coefficients have to change
 * together. Across the patch, the v tangents are blended linearly in u.
 */
#include "GkHermiteSurface.h"

#include "gkos_error.h"

GkHermiteSurface::GkHermiteSurface()
    : GkSurface(), m_vStartQuadratic(0.0, 0.0, 0.0), m_vStartCubic(0.0, 0.0, 0.0), m_vEndQuadratic(0.0, 0.0, 0.0),
      m_vEndCubic(0.0, 0.0, 0.0)
{
    for (int i = 0; i < 4; ++i) {
        m_aPoints[i].Set(0.0, 0.0, 0.0);
        m_aTangents[i].Set(0.0, 0.0, 0.0);
        m_aCrossTangents[i].Set(0.0, 0.0, 0.0);
    }
}

GkHermiteSurface::GkHermiteSurface(const GkVector3d aCorners[4], const GkVector3d aUTangents[4],
                                   const GkVector3d aVTangents[4])
    : GkSurface()
{
    // Each boundary in u is the cubic Hermite curve between its two corners:
    // c(u) = p + t u + (3 (q - p) - 2 t - s) u^2 + (2 (p - q) + t + s) u^3.
    GkVector3d const& p00 = aCorners[0];
    // The input corners run with u fastest (00, 10, 01, 11), while m_aPoints and m_aTangents run
    // with v fastest, so entries 1 and 2 trade places.
    GkVector3d const& p10 = aCorners[1];
    GkVector3d const& p01 = aCorners[2];
    GkVector3d const& p11 = aCorners[3];
    m_aPoints[0] = p00;
    m_aPoints[1] = p01;
    m_aPoints[2] = p10;
    m_aPoints[3] = p11;
    m_aTangents[0] = aUTangents[0];
    m_aTangents[1] = aUTangents[2];
    m_aTangents[2] = aUTangents[1];
    m_aTangents[3] = aUTangents[3];
    m_vStartQuadratic = 3.0 * (p10 - p00) - 2.0 * aUTangents[0] - aUTangents[1];
    m_vStartCubic = 2.0 * (p00 - p10) + aUTangents[0] + aUTangents[1];
    m_vEndQuadratic = 3.0 * (p11 - p01) - 2.0 * aUTangents[2] - aUTangents[3];
    m_vEndCubic = 2.0 * (p01 - p11) + aUTangents[2] + aUTangents[3];
    // Each pair holds the tangent at u = 1 before the one at u = 0, matching the weights u and 1 -
    // u in EvaluatePoint.
    m_aCrossTangents[0] = aVTangents[1];
    m_aCrossTangents[1] = aVTangents[0];
    m_aCrossTangents[2] = aVTangents[3];
    m_aCrossTangents[3] = aVTangents[2];
}

GkHermiteSurface::~GkHermiteSurface() {}

long GkHermiteSurface::GetType() const
{
    return 15041;
}

int GkHermiteSurface::IsKindOf(long id) const
{
    return id == 15041 ? 1 : GkSurface::IsKindOf(id);
}

void GkHermiteSurface::Dump() const
{
    gkos_WriteBuffer("HermiteSurface Dump\n");
}

// Parameters outside the unit square extrapolate the polynomials on purpose.
long GkHermiteSurface::EvaluatePoint(const GkVector2d& uv, GkVector3d& point) const
{
    double const u = uv[0];
    double const v = uv[1];
    GkVector3d const s0 = m_aPoints[0] + u * (m_aTangents[0] + u * (m_vStartQuadratic + u * m_vStartCubic));
    GkVector3d const s1 = m_aPoints[1] + u * (m_aTangents[1] + u * (m_vEndQuadratic + u * m_vEndCubic));
    GkVector3d const d0 = u * m_aCrossTangents[0] + (1.0 - u) * m_aCrossTangents[1];
    GkVector3d const d1 = u * m_aCrossTangents[2] + (1.0 - u) * m_aCrossTangents[3];
    // Hermite coefficients in v: at v = 1 the sum s0 + d0 + k2 + k3 reduces to s1, so the patch
    // meets its far boundary.
    GkVector3d const k2 = -3.0 * s0 - 2.0 * d0 + 3.0 * s1 - d1;
    GkVector3d const k3 = 2.0 * s0 + d0 - 2.0 * s1 + d1;
    point = s0 + v * (d0 + v * (k2 + v * k3));
    return 1000;
}
