#include "GkSurfaceIntersector.h"

#include "gkos_error.h"

// A fresh record is cleared: unclassified, every value zero.
GkTsectPnt::GkTsectPnt()
    : m_dArcLength(0.0), m_vPoint(0.0, 0.0, 0.0), m_vTangent(0.0, 0.0, 0.0), m_dNormalAngle(0.0),
      m_dDeviation(0.0), m_lPointType(0)
{
    for (int s = 0; s < 2; ++s) {
        for (int k = 0; k < 2; ++k)
            m_vUV[s][k] = GkVector2d(0.0, 0.0);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                m_vDerivs[s][i][j] = GkVector3d(0.0, 0.0, 0.0);
    }
    for (int i = 0; i < 4; ++i)
        m_dLawParams[i] = 0.0;
    m_lLawData[0] = 0;
    m_lLawData[1] = 0;
}

// The record owns no other object: only its own members go.
GkTsectPnt::~GkTsectPnt() {}

GkSurfaceIntersector::GkSurfaceIntersector(const GkSurface& surface1, const GkExtent2d& uvBox1,
                                           const GkSurface& surface2, const GkExtent2d& uvBox2)
    : m_rSurface1(surface1), m_sUVBox1(uvBox1), m_rSurface2(surface2), m_sUVBox2(uvBox2), m_bAllowCrossSeam(0),
      m_dAngle(0.3490658503988659)
{
    m_bUseEdges[0] = 1;
    m_bUseEdges[1] = 1;
}

GkSurfaceIntersector::~GkSurfaceIntersector() {}

GkAdvSurfaceIntersector::~GkAdvSurfaceIntersector() {}

long GkSurfaceIntersector::DoIntersection(const GkContext&, const double*, const double*, GkTA<GkCurve*>*,
                                          GkTA<GkCurve*>*, GkTA<GkCurve*>*, GkTA<GkTsectCurveType>*, GkTA<double>*)
{
    gkos_ErrorMessage(1001L, "GkSurfaceIntersector", (unsigned long)__LINE__, (char const*)0);
    return 1001;
}

long GkSurfaceIntersector::DoPointIntersection(const GkContext&, const GkTA<GkTsectPnt*>&, int, int,
                                               const GkVector3d*, const double*, const double*,
                                               GkBSplineCurve*& curve, GkBSplineCurve*& uvCurve1,
                                               GkBSplineCurve*& uvCurve2, GkTsectCurveType&, double&)
{
    curve = nullptr;
    uvCurve1 = nullptr;
    uvCurve2 = nullptr;
    gkos_ErrorMessage(1001L, "GkSurfaceIntersector", (unsigned long)__LINE__, (char const*)0);
    return 1001;
}
