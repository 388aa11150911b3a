#ifndef GKSURFOFREVOLUTION_H
#define GKSURFOFREVOLUTION_H

// The surface swept by a generator (profile) curve turned about an axis. Its
// B-spline part holds the exact NURBS net; the class keeps the canonical
// description beside it: the generator, the axis placement (the axis of
// revolution is Z = X x Y through the origin, angle 0 along X), the STEP
// domain (u the angle in degrees, v the generator's STEP parameter) and its
// flags. Base of the cone, cylinder, sphere, torus and cutter surface.

#include "GkAxis2Placement.h"
#include "GkBSplineSurface.h"
#include "GkEllipse.h"
#include "GkExtent2d.h"
#include "GkVector3d.h"

class GkBSplineCurve;
class GkCone;
class GkSphere;

class GkSurfOfRevolution : public GkBSplineSurface {
public:
    // Generator (owned; may be null), origin, X axis, Y axis, STEP domain,
    // swap-UV flag. Builds no net.
    GkSurfOfRevolution(GkBSplineCurve* generator, const GkVector3d& origin, const GkVector3d& xAxis,
                       const GkVector3d& yAxis, const GkExtent2d& stepDomain, int swapUV);
    GkSurfOfRevolution(const GkSurfOfRevolution& other);

    // ---- overrides, in slot order -------------------------------------------
    virtual ~GkSurfOfRevolution();
    virtual long GetType() const;
    virtual int IsKindOf(long id) const;
    virtual void Dump() const;
    virtual long AdjustSTEPUVDomain(const GkExtent2d& stepDomain);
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
    virtual int IsBounded() const;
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

    // ---- appended slots (86 to 92) -------------------------------------------
    virtual int GetInsideOut() const;                                                          // 86
    virtual long CreateDirectrixAtGeneratorParam(const GkContext& context, double t, GkBSplineCurve*& directrix,
                                                 double& radius, GkVector3d& centre) const;  // 87
    virtual long CreateGeneratorFromAngle(const GkContext& context, double angle,
                                          GkBSplineCurve*& generator) const;                 // 88
    virtual long IntersectWithCone(const GkContext& context, const GkExtent2d& uvBox, const GkCone& cone,
                                   const GkExtent2d& coneUVBox, const int* useEdges, const double* tolerance,
                                   const double* angle, int& count, GkTA<GkCurve*>* curves,
                                   GkTA<GkCurve*>* uvCurves, GkTA<GkCurve*>* otherUVCurves,
                                   GkTA<GkTsectCurveType>* curveTypes, GkTA<double>* curveValues) const; // 89
    virtual long IntersectWithSphere(const GkContext& context, const GkExtent2d& uvBox, const GkSphere& sphere,
                                     const GkExtent2d& sphereUVBox, const int* useEdges, const double* tolerance,
                                     const double* angle, int& count, GkTA<GkCurve*>* curves,
                                     GkTA<GkCurve*>* uvCurves, GkTA<GkCurve*>* otherUVCurves,
                                     GkTA<GkTsectCurveType>* curveTypes, GkTA<double>* curveValues) const; // 90
    virtual long IntersectWithSurfOfRevolution(const GkContext& context, const GkExtent2d& uvBox,
                                               const GkSurfOfRevolution& other, const GkExtent2d& otherUVBox,
                                               const int* useEdges, const double* tolerance, const double* angle,
                                               int& count, GkTA<GkCurve*>* curves, GkTA<GkCurve*>* uvCurves,
                                               GkTA<GkCurve*>* otherUVCurves, GkTA<GkTsectCurveType>* curveTypes,
                                               GkTA<double>* curveValues) const;             // 91
    virtual long TransformPointToStartPlane(const GkVector3d& point, GkVector3d& turned, unsigned long& count,
                                            double* angles) const;                           // 92

    // ---- canonical form -----------------------------------------------------------
    // Generator (passes to the surface), a point of the axis, the axis direction.
    static long CreateCanonical(const GkContext& context, GkBSplineCurve* generator, const GkVector3d& axisPoint,
                                const GkVector3d& axisDirection, GkSurfOfRevolution*& result);
    // The surface CreateCanonical makes, turned from 0 to sweep degrees
    // instead of a full turn (AdjustSTEPUVDomain), its net made once, for the
    // final domain: the same surface as the canonical one adjusted after.
    static long CreateCanonicalSweep(const GkContext& context, GkBSplineCurve* generator,
                                     const GkVector3d& axisPoint, const GkVector3d& axisDirection, double sweep,
                                     GkSurfOfRevolution*& result);
    // The recogniser: 1 with a new surface owned by the caller, or 0.
    static long IsNurbSurfaceSurfOfRevolution(const GkContext& context, const GkBSplineSurface* surface,
                                              GkSurfOfRevolution*& result, double factor);
    // The generator (still owned by the surface), the origin and the axis Z.
    long GetCanonical(GkBSplineCurve*& generator, GkVector3d& axisPoint, GkVector3d& axisDirection) const;
    long RotationAboutAxisZ(const GkContext& context, double angle, GkSurfOfRevolution*& result) const;

    GkBSplineCurve* GetGenCurve() const { return m_pGenerator; }
    const GkAxis2Placement* GetPosition() const { return &m_Placement; }
    int GetSwapUV() const { return m_bSwapUV; }
    int GetMakeNurbsGenCurve() const { return m_bMakeNurbsFromGenerator; }
    int GetPlanarProfile() const { return m_bPlanarProfile; }
    double GetStartAngleDeg() const { return m_STEPDomain.m_vMin.x; }
    double GetEndAngleDeg() const { return m_STEPDomain.m_vMax.x; }
    int HavePolarConversion() const { return m_PolarConversion.IsPolarConversionPossible(); }

protected:
    // Moves a canonical surface of revolution (cone, sphere, torus, cutter) by a
    // rigid motion with a uniform, positive scale: the net when there is one, the
    // placement, then the subclass's own sizes through scaleSizes, then a new
    // generator (remakeGenerator, or the generator at angle 0 when null). Sends
    // the before and after notices around the edit; refuses other scales with 1001.
    long TransformCanonical(const GkAxis2Placement& placement, const GkVector3d* scale,
                            void (*scaleSizes)(GkSurfOfRevolution& surface, double factor),
                            long (*remakeGenerator)(GkSurfOfRevolution& surface,
                                                    GkBSplineCurve*& generator) = nullptr);

    // The STEP angle of a point and where it lies, as point inversion finds
    // them: the candidate angles of the point's half-plane (the second when
    // there are two, unless it is a full turn), location 0 within tolerance of
    // the axis, else 1 with two candidates (the u seam), else 4. turned is the
    // point in the start half-plane. 1001 without a report when the half-plane
    // lies outside the angle range.
    long InvertAngle(const GkVector3d& point, double tolerance, GkVector3d& turned, double& u,
                     GkLocationType& location) const;

    static long my_CanonicalWithoutNet(const GkContext& context, GkBSplineCurve* generator,
                                       const GkVector3d& axisPoint, const GkVector3d& axisDirection,
                                       GkSurfOfRevolution*& result);

    int m_bMakeNurbsFromGenerator;
    GkBSplineCurve* m_pGenerator;
    int m_bPlanarProfile;
    GkAxis2Placement m_Placement;
    GkExtent2d m_STEPDomain;
    int m_bSwapUV;
    GkPolarConversion m_PolarConversion;
};

#endif
