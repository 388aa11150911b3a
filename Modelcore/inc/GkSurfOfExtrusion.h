#ifndef GKSURFOFEXTRUSION_H
#define GKSURFOFEXTRUSION_H

// The surface swept by a profile curve along an extrusion vector V. Its
// B-spline part holds the exact net; the class keeps the canonical data: the
// profile, a point of it (the origin of the axis line along V), V itself (not
// normalised) and the STEP domain, u the profile's STEP parameter and v the
// multiples of V: P(u, v) = C(u) + v V.

#include "GkBSplineSurface.h"
#include "GkExtent1d.h"
#include "GkExtent2d.h"
#include "GkVector3d.h"

class GkBSplineCurve;
class GkCone;

class GkSurfOfExtrusion : public GkBSplineSurface {
public:
    // Profile (owned), origin, extrusion vector, STEP domain, swap-UV flag.
    GkSurfOfExtrusion(GkBSplineCurve* profile, const GkVector3d& origin, const GkVector3d& extrusion,
                      const GkExtent2d& stepDomain, int swapUV);
    // Profile (owned), extrusion vector, swap-UV flag; origin on the profile,
    // STEP domain the profile's STEP interval by [-1234567, 1234567].
    GkSurfOfExtrusion(GkBSplineCurve* profile, const GkVector3d& extrusion, int swapUV);
    GkSurfOfExtrusion(const GkSurfOfExtrusion& other);

    // ---- overrides, in slot order -------------------------------------------
    virtual ~GkSurfOfExtrusion();
    virtual long GetType() const;
    virtual int IsKindOf(long id) const;
    virtual void Dump() const;
    virtual long AdjustSTEPUVDomain(const GkExtent2d& stepDomain);
    virtual long CoincidenceCheck(const GkSurface& other, double tolerance, int& coincident, double& distance,
                                  int& reversed) const;
    virtual long ConvertUVFromSTEPToNURBS(const GkVector2d& stepUV, GkVector2d& nurbsUV) const;
    virtual long ConvertUVFromNURBSToSTEP(const GkVector2d& nurbsUV, GkVector2d& stepUV) const;
    virtual long Copy(const GkContext& context, GkSurface*& copy) const;
    virtual long CreateOffsetSurface(const GkContext& context, double distance, double tolerance,
                                     GkTA<GkSurface*>& results) const;
    virtual long DropPointFast(const GkExtent2d& domain, GkSolverOperationType operation, const GkVector3d& point,
                               const GkVector3d* direction, double accuracy, const double* distance,
                               GkSolutionRequestedType requested, GkSolutionArray& solutions) const;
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
    virtual long TrimWithDomain(GkExtent2d& domain);
    virtual long UnionCoincidenceDomains(GkSurface* other, int& done);
    virtual long MakeNurb();
    virtual long STEPInversion(const GkExtent2d& domain, const GkVector3d& point, double tolerance, GkVector2d& uv,
                               GkLocationType& location) const;

    // ---- appended slots (86, 87) ----------------------------------------------
    // The copy of the profile at STEP v = distance.
    virtual long CreateGeneratorFromDistance(const GkContext& context, double distance,
                                             GkBSplineCurve*& generator) const;              // 86
    // The straight ruling through a point of the surface.
    virtual long CreateDirectrixFromPoint(const GkContext& context, const GkVector3d& point, double tolerance,
                                          GkBSplineCurve*& directrix) const;                 // 87

    // ---- canonical form -----------------------------------------------------------
    // Profile (passes to the surface) and extrusion vector.
    static long CreateCanonical(const GkContext& context, GkBSplineCurve* profile, const GkVector3d& extrusion,
                                GkSurfOfExtrusion*& result);
    // The recogniser: 1 with a new surface owned by the caller, or 0.
    static long IsNurbSurfaceSurfOfExtrusion(const GkContext& context, const GkBSplineSurface* surface,
                                             GkSurfOfExtrusion*& result, double factor);
    // The profile (still owned by the surface) and the extrusion vector.
    long GetCanonical(GkBSplineCurve*& profile, GkVector3d& extrusion) const;

    GkBSplineCurve* GetProfile() const { return m_pProfile; }
    int GetSwapUV() const { return m_bSwapUV; }
    GkVector3d GetExtrusionVector() const { return m_vExtrusion; }
    GkVector3d GetOrigin() const { return m_vOrigin; }
    int GetPlanar() const { return m_bPlanar; }
    int GetRightSection() const { return m_bRightSection; }
    double GetBotHeight() const { return 0.0; }
    // The size of the STEP domain's v range.
    double GetTopHeight() const { return m_STEPDomain.m_vMax.y - m_STEPDomain.m_vMin.y; }
    // The net's parameter range of the straight direction (*dir 1: v; 0: u
    // when swapped), and the STEP domain's v range (*dir 1).
    GkExtent1d GetLinearParamExtent(GkSurfParamType* dir) const;
    GkExtent1d GetSTEPLinearParamExtent(GkSurfParamType* dir) const;

    // Closed-form intersections with a parallel extrusion and with a cylinder
    // whose axis runs along the extrusion (a true cone declines).
    long IntersectWithSurfOfExtrusion(const GkContext& context, const GkExtent2d& uvBox,
                                      const GkSurfOfExtrusion& other, const GkExtent2d& otherUVBox,
                                      const int* useEdges, const double* tolerance, const double* angle,
                                      int& fallback, GkTA<GkCurve*>* curves, GkTA<GkCurve*>* uvCurves,
                                      GkTA<GkCurve*>* otherUVCurves, GkTA<GkTsectCurveType>* curveTypes,
                                      GkTA<double>* curveValues) const;
    long IntersectWithCylinder(const GkContext& context, const GkExtent2d& uvBox, const GkCone& cylinder,
                               const GkExtent2d& otherUVBox, const int* useEdges, const double* tolerance,
                               const double* angle, int& fallback, GkTA<GkCurve*>* curves,
                               GkTA<GkCurve*>* uvCurves, GkTA<GkCurve*>* otherUVCurves,
                               GkTA<GkTsectCurveType>* curveTypes, GkTA<double>* curveValues) const;

protected:
    GkBSplineCurve* m_pProfile;
    int m_bPlanar;
    GkVector3d m_vOrigin;
    GkVector3d m_vExtrusion;
    GkExtent2d m_STEPDomain;
    int m_bSwapUV;
    int m_bRightSection;
};

#endif
