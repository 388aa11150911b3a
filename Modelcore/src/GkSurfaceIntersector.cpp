#include "GkSurfaceIntersector.h"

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
