#ifndef GKSURFACEINTERSECTOR_H
#define GKSURFACEINTERSECTOR_H

// Surface/surface intersection: the marching point record.

#include "GkDerivSurfDefinition.h"
#include "GkVector2d.h"
#include "GkVector3d.h"

#include <cstdint>

// One point of an intersection curve of two surfaces with what the marching
// intersector knows about it. A node of the intrusive list GkTList; it owns no
// other object. Lists and arrays of points never own them.
class GkTsectPnt : public GkListNode<GkTsectPnt> {
public:
    GkTsectPnt();
    ~GkTsectPnt();

    double m_dArcLength;           // arc length along the curve being traced
    GkVector3d m_vPoint;           // midpoint of the two surface points
    GkVector3d m_vTangent;         // unit 3D tangent in the marching direction
    GkVector2d m_vUV[2][2];        // [s][0] parameter point, [s][1] parameter tangent on surface s
    GkVector3d m_vDerivs[2][3][3]; // [s][i][j] partials of surface s; [s][2][2] its unit normal
    double m_dNormalAngle;         // angle between the normals, folded into [0, pi/2]
    double m_dDeviation;           // accuracy reached at the point
    int32_t m_lPointType;          // kind of contact at the point
    double m_dLawParams[4];        // radius-law intersection data
    int32_t m_lLawData[2];         // copied with the law data
};

#endif
