#ifndef GKSPHERE_H
#define GKSPHERE_H

// The sphere: a surface of revolution whose profile is a half circle of radius
// R about the centre (the placement's origin), from the south pole C - R Z to
// the north pole C + R Z. STEP parameters: u the longitude and v the latitude,
// both in degrees, within [0, 360] x [-90, 90]. The stored STEP domain keeps
// the profile's own angle, v + 90.

#include "GkSurfOfRevolution.h"

class GkSphere : public GkSurfOfRevolution {
public:
    // Centre, X axis, Y axis, STEP domain (latitudes in [-90, 90]), radius and
    // the swap-UV, inside-out and make-NURBS-from-generator flags. Builds the
    // profile, not the net.
    GkSphere(const GkVector3d& centre, const GkVector3d& xAxis, const GkVector3d& yAxis,
             const GkExtent2d& stepDomain, double radius, int swapUV, int insideOut, int makeNurbsFromGenerator);
    GkSphere(const GkSphere& other);

    // ---- overrides, in slot order -------------------------------------------
    virtual ~GkSphere();
    virtual long GetType() const;
    virtual int IsKindOf(long id) const;
    virtual void Dump() const;
    virtual long AdjustSTEPUVDomain(const GkExtent2d& stepDomain);
    virtual long Copy(const GkContext& context, GkSurface*& copy) const;
    virtual long CreateOffsetSurface(const GkContext& context, double distance, double tolerance,
                                     GkTA<GkSurface*>& results) const;
    virtual long CreateSilhouetteCurves(const GkContext& context, const GkExtent2d& domain, const GkVector3d& view,
                                        int perspective, const double* tolerance, const double* angle,
                                        GkTA<GkCurve*>* curves3d, GkTA<GkCurve*>* uvCurves) const;
    virtual long EvaluateSTEP(const GkVector2d& uv, unsigned long uOrder, unsigned long vOrder, int sideU,
                              int sideV, int triangular, GkVector3d* derivs) const;
    virtual long EvaluateSTEPPoint(const GkVector2d& stepUV, GkVector3d& point) const;
    virtual GkExtent2d GetSTEPUVDomain() const;
    virtual long GlobalPointSolveSTEP(const GkExtent2d& domain, GkSolverOperationType operation,
                                      const GkVector3d& point, double accuracy, const double* distance,
                                      GkSolutionRequestedType requested, GkSolutionArray& solutions);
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
    virtual int GetInsideOut() const;
    virtual long CreateGeneratorFromAngle(const GkContext& context, double angle,
                                          GkBSplineCurve*& generator) const;
    virtual long IntersectWithCone(const GkContext& context, const GkExtent2d& uvBox, const GkCone& cone,
                                   const GkExtent2d& coneUVBox, const int* useEdges, const double* tolerance,
                                   const double* angle, int& count, GkTA<GkCurve*>* curves,
                                   GkTA<GkCurve*>* uvCurves, GkTA<GkCurve*>* otherUVCurves,
                                   GkTA<GkTsectCurveType>* curveTypes, GkTA<double>* curveValues) const;
    virtual long IntersectWithSphere(const GkContext& context, const GkExtent2d& uvBox, const GkSphere& sphere,
                                     const GkExtent2d& sphereUVBox, const int* useEdges, const double* tolerance,
                                     const double* angle, int& count, GkTA<GkCurve*>* curves,
                                     GkTA<GkCurve*>* uvCurves, GkTA<GkCurve*>* otherUVCurves,
                                     GkTA<GkTsectCurveType>* curveTypes, GkTA<double>* curveValues) const;

    // ---- appended slot (93) ------------------------------------------------------
    // The parallel (circle of latitude) through a point of the sphere.
    virtual long CreateDirectrixFromPoint(const GkContext& context, const GkVector3d& point,
                                          GkBSplineCurve*& directrix) const;                 // 93

    // ---- canonical form -----------------------------------------------------------
    static long CreateCanonical(const GkContext& context, const GkAxis2Placement& placement, double radius,
                                GkSphere*& result);
    // The recogniser: 1 with a new sphere owned by the caller, or 0.
    static long IsNurbSurfaceSphere(const GkContext& context, const GkBSplineSurface* surface, GkSphere*& sphere,
                                    double factor);
    long GetCanonical(GkAxis2Placement& placement, double& radius) const;
    long RotationAboutAxisX(const GkContext& context, double angle, GkSphere*& result) const;
    long RotationAboutAxisY(const GkContext& context, double angle, GkSphere*& result) const;
    long RotationAboutAxisZ(const GkContext& context, double angle, GkSphere*& result) const;

    double GetRadius() const { return m_dRadius; }

protected:
    double m_dRadius;
    int m_bInsideOut;
};

#endif
