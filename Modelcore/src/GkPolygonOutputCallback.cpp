#include "GkPolygonOutputCallback.h"

GkPolygonOutputCallback::GkPolygonOutputCallback()
    : m_lOutputType(1), m_bOutputNormals(1), m_lNumPolygons(0), m_lNumCorners(0)
{
}

GkPolygonOutputCallback::~GkPolygonOutputCallback() {}

long GkPolygonOutputCallback::OutputPolygon(unsigned long kind, unsigned long count, GkVector3d*, GkVector3d*,
                                            GkVector2d*, GkSurface*)
{
    m_lNumCorners += count;
    if (kind == 3 || kind == 4)
        m_lNumPolygons += count >= 2 ? count - 2 : 0;
    else
        m_lNumPolygons += 1;
    return 1000;
}
