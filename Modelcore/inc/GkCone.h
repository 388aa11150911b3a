#ifndef GKCONE_H
#define GKCONE_H

// The right circular cone frustum: a surface of revolution whose generator is
// a straight line. Canonically an axis placement (origin C on the axis, angle
// 0 along X, axis Z = X x Y), the radius r of the circle at height 0 and the
// half angle alpha in degrees: at height h above the origin plane the radius
// is r + tan(alpha) h. STEP parameters: u the angle in degrees about Z from
// X, v the height along Z. Base of the cylinder (alpha = 0).

#include "GkSurfOfRevolution.h"

class GkCone : public GkSurfOfRevolution {
public:
    // Placement, bottom radius, half angle in degrees (0 <= angle < 90,
    // asserted), swap-UV and inside-out flags; STEP domain [0, 360] x
    // [-1234567, 1234567]. Builds the generator, not the net.
    GkCone(const GkVector3d& origin, const GkVector3d& xAxis, const GkVector3d& yAxis, double bottomRadius,
           double halfAngle, int swapUV, int insideOut);
    // Placement, bottom and top radius over the height, the angle range in
    // degrees and the three flags; STEP domain [startAngle, endAngle] x
    // [0, height].
    GkCone(const GkVector3d& origin, const GkVector3d& xAxis, const GkVector3d& yAxis, double bottomRadius,
           double topRadius, double startAngle, double endAngle, double height, int swapUV, int insideOut,
           int makeNurbsFromGenerator);
    GkCone(const GkCone& other);

    // ---- overrides, in slot order -------------------------------------------
    virtual ~GkCone();
    virtual long GetType() const;
    virtual int IsKindOf(long id) const;
    virtual void Dump() const;
    virtual long AdjustSTEPUVDomain(const GkExtent2d& stepDomain);
    virtual long ConvertUVFromSTEPToNURBS(const GkVector2d& stepUV, GkVector2d& nurbsUV) const;
    virtual long ConvertUVFromNURBSToSTEP(const GkVector2d& nurbsUV, GkVector2d& stepUV) const;
    virtual long Copy(const GkContext& context, GkSurface*& copy) const;
    virtual long CreateOffsetSurface(const GkContext& context, double distance, double tolerance,
                                     GkTA<GkSurface*>& results) const;
    virtual long GlobalSurfaceIntersect(const GkContext& context, const GkExtent2d& uvBox,
                                        const GkSurface& otherSurface, const GkExtent2d& otherUVBox,
                                        const int* useEdges, const double* tolerance, const double* angle,
                                        GkTA<GkCurve*>* curves, GkTA<GkCurve*>* uvCurves,
                                        GkTA<GkCurve*>* otherUVCurves, GkTA<GkTsectCurveType>* curveTypes,
                                        GkTA<double>* curveValues) const;
    virtual long IntersectWithPlane(const GkContext& context, const GkExtent2d& uvBox, const GkPlane& plane,
                                    const GkExtent2d& planeUVBox, const int* useEdges, const double* tolerance,
                                    const double* angle, int& count, GkTA<GkCurve*>* curves,
                                    GkTA<GkCurve*>* uvCurves, GkTA<GkCurve*>* otherUVCurves,
                                    GkTA<GkTsectCurveType>* curveTypes, GkTA<double>* curveValues) const;
    virtual long SwapUV();
    virtual long Transform(const GkAxis2Placement& placement, const GkVector3d* scale);
    virtual long TrimWithDomain(GkExtent2d& domain);
    virtual long MakeNurb();
    virtual long STEPInversion(const GkExtent2d& domain, const GkVector3d& point, double tolerance, GkVector2d& uv,
                               GkLocationType& location) const;
    virtual int GetInsideOut() const;
    virtual long CreateGeneratorFromAngle(const GkContext& context, double angle,
                                          GkBSplineCurve*& generator) const;
    virtual long IntersectWithCone(const GkContext& context, const GkExtent2d& uvBox, const GkCone& cone,
                                   const GkExtent2d& coneUVBox, const int* useEdges, const double* tolerance,
                                   const double* angle, int& count, GkTA<GkCurve*>* curves,
                                   GkTA<GkCurve*>* uvCurves, GkTA<GkCurve*>* otherUVCurves,
                                   GkTA<GkTsectCurveType>* curveTypes, GkTA<double>* curveValues) const;

    // ---- appended slots (93, 94) ----------------------------------------------
    virtual long CreateDirectrixFromPoint(const GkContext& context, const GkVector3d& point, double tolerance,
                                          GkBSplineCurve*& directrix) const;                 // 93
    virtual int IsCylinder() const;                                                            // 94

    // ---- canonical form -----------------------------------------------------------
    static long CreateCanonical(const GkContext& context, const GkAxis2Placement& placement, double radius,
                                double halfAngle, GkCone*& result);
    // The recogniser: 1 with a new cone owned by the caller, or 0.
    static long IsNurbSurfaceCone(const GkContext& context, const GkBSplineSurface* surface, GkCone*& cone,
                                  double factor);
    long GetCanonical(GkAxis2Placement& placement, double& radius, double& halfAngle) const;
    long RotationAboutAxisZ(const GkContext& context, double angle, GkCone*& result) const;
    // The iso curve of the net at the height of a point (a degree-1 curve at
    // the apex of a pointed end); circle null when the height lies outside.
    long CreateIsoCircleFromPoint(const GkContext& context, const GkVector3d& point, double tolerance,
                                  GkBSplineCurve*& circle) const;

    double GetBotRadius() const { return m_dBottomRadius; }
    double GetHalfAngle() const { return m_dHalfAngle; }
    // The radius at the top of the height range.
    double GetTopRadius() const;
    // The size of the STEP domain's height range.
    double GetHeight() const;
    double GetBotHeight() const { return 0.0; }
    double GetTopHeight() const { return GetHeight(); }
    // The ruling direction's interval of the natural domain (*dir 1: v, 0:
    // u when swapped), and the same choice made on the STEP domain.
    GkExtent1d GetLinearParamExtent(GkSurfParamType* dir) const;
    GkExtent1d GetSTEPLinearParamExtent(GkSurfParamType* dir) const;

protected:
    // One end circle of a net: the iso curve at a ruling parameter, which must
    // be a proper arc. 1 with its data, 0 otherwise (a failing iso curve is
    // reported). Shared by the cone's and the cylinder's recognisers.
    static int EndArcOfNet(const GkContext& context, const GkBSplineSurface& surface, GkSurfParamType iso, double at,
                           double tolerance, GkAxis2Placement& placement, double& radius, double& start, double& end);

    double m_dBottomRadius;
    double m_dHalfAngle;
    int m_bInsideOut;
};

#endif
