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

// The patch formula comes with the Hermite data constructor.
long GkHermiteSurface::EvaluatePoint(const GkVector2d&, GkVector3d&) const
{
    GK_REPORT(1001);
    return 1001;
}
