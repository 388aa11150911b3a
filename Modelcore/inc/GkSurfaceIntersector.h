#ifndef GKSURFACEINTERSECTOR_H
#define GKSURFACEINTERSECTOR_H

// Surface/surface intersection: the marching point record.

#include "GkDerivSurfDefinition.h"
#include "GkExtent2d.h"
#include "GkSurfaceEnums.h"
#include "GkTArray.h"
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

class GkBSplineCurve;
class GkContext;
class GkCurve;
class GkSurface;

// The surface/surface intersector over two surfaces and their UV boxes
// (borrowed). Its marching is not built yet: both searches report 1001.
class GkSurfaceIntersector {
public:
    GkSurfaceIntersector(const GkSurface& surface1, const GkExtent2d& uvBox1, const GkSurface& surface2,
                         const GkExtent2d& uvBox2);
    virtual ~GkSurfaceIntersector();

    void SetAllowCurveCrossSeam(int allow) { m_bAllowCrossSeam = allow; }
    void SetUseSurfaceEdges(int useEdges1, int useEdges2)
    {
        m_bUseEdges[0] = useEdges1;
        m_bUseEdges[1] = useEdges2;
    }

    long DoIntersection(const GkContext& context, const double* tolerance, const double* angle,
                        GkTA<GkCurve*>* curves, GkTA<GkCurve*>* uvCurves1, GkTA<GkCurve*>* uvCurves2,
                        GkTA<GkTsectCurveType>* types, GkTA<double>* values);
    long DoPointIntersection(const GkContext& context, const GkTA<GkTsectPnt*>& points, int traceBothWays,
                             int lastIsThroughPoint, const GkVector3d* startDirection, const double* tolerance,
                             const double* angle, GkBSplineCurve*& curve, GkBSplineCurve*& uvCurve1,
                             GkBSplineCurve*& uvCurve2, GkTsectCurveType& type, double& value);

    const GkSurface& m_rSurface1;
    GkExtent2d m_sUVBox1;
    const GkSurface& m_rSurface2;
    GkExtent2d m_sUVBox2;
    int m_bUseEdges[2];
    int m_bAllowCrossSeam;
    double m_dAngle;
};

class GkAdvSurfaceIntersector : public GkSurfaceIntersector {
public:
    GkAdvSurfaceIntersector(const GkSurface& surface1, const GkExtent2d& uvBox1, const GkSurface& surface2,
                            const GkExtent2d& uvBox2)
        : GkSurfaceIntersector(surface1, uvBox1, surface2, uvBox2)
    {
    }
    virtual ~GkAdvSurfaceIntersector();
};

#endif
