#include "GkPointClass.h"

#include "GkObject.h"
#include "GkSolutionArray.h"
#include "gkos_error.h"

long GkPointClass::LoadFromIntersection(GkObject* object, const GkSolutionEnd& end, unsigned long index)
{
    long type = object ? object->GetType() : 0;
    switch (type) {
    case 16016: // edge
        m_lPointClass = GK_POINT_ON_EDGE;
        m_pObject = object;
        m_dDeviation = end.m_dValue;
        m_dTParam = end[index];
        return 1000;
    case 16021: // vertex: its parameters mean nothing here
        m_lPointClass = GK_POINT_ON_VERTEX;
        m_pObject = object;
        m_dDeviation = end.m_dValue;
        return 1000;
    case 16002: // face
        m_lPointClass = GK_POINT_ON_FACE;
        m_pObject = object;
        m_dDeviation = end.m_dValue;
        m_sUVParam.Set(end[index], end[index + 1]);
        return 1000;
    default:
        GK_REPORT(1001);
        return 1001;
    }
}

long GkPointClass::Merge(GkVector3d, double, GkTA<GkEdge*>*, GkTA<GkVertex*>*)
{
    // Needs the vertex-making operators of the B-rep; not available yet.
    GK_REPORT(1001);
    return 1001;
}
