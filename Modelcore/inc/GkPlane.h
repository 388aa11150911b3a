#ifndef GKPLANE_H
#define GKPLANE_H

// The kernel's plane: an axis placement with a rectangle of parameters on it,
// P(u, v) = O + (u su) X + (v sv) Y. It is a B-spline surface whose net, when
// built, is the exact bilinear patch over the rectangle; the plane's own
// operations evaluate, project and intersect in closed form and need no net,
// so a plane can live on the stack (OnStack) without a context.

#include "GkAxis2Placement.h"
#include "GkBSplineSurface.h"
#include "GkExtent2d.h"
#include "GkVector2d.h"
#include "GkVector3d.h"

class GkExtent3d;

class GkPlane : public GkBSplineSurface {
public:
    // The bound that marks an unbounded extent: the rectangle of a plane made
    // from a point and a normal is [-1234567, 1234567] in u and in v.
    static constexpr double kUnboundedExtent = 1234567.0;

    // Origin, X axis, Y axis, UV scale and rectangle. Axes of the wrong length
    // are made unit; axes that are not perpendicular are reported (1007) and
    // the plane keeps what the placement took.
    GkPlane(const GkVector3d& origin, const GkVector3d& xAxis, const GkVector3d& yAxis, const GkVector2d& uvScale,
            const GkExtent2d& domain);
    // A point and a normal: axes derived from the normal, scale (1, 1), the
    // unbounded rectangle.
    GkPlane(const GkVector3d& point, const GkVector3d& normal);
    GkPlane(const GkPlane& other);

    // ---- overrides, in slot order -------------------------------------------
    virtual ~GkPlane();
    virtual long GetType() const;
    virtual int IsKindOf(long id) const;
    virtual void Dump() const;
    virtual long AdjustSTEPUVDomain(const GkExtent2d& stepDomain);
    virtual long CoincidenceCheck(const GkSurface& other, double tolerance, int& coincident, double& distance,
                                  int& reversed) const;
    virtual long Copy(const GkContext& context, GkSurface*& copy) const;
    virtual long CreateIsoParametricCurve(const GkContext& context, GkSurfParamType direction, double value,
                                          double tolerance, GkBSplineCurve*& curve, const GkExtent2d* domain) const;
    virtual long CreateOffsetSurface(const GkContext& context, double distance, double tolerance,
                                     GkTA<GkSurface*>& results) const;
    virtual long CreateSurfaceRay(const GkContext& context, const GkExtent2d& domain, const GkVector2d& uv,
                                  int inParameterSpace, int towardMaximum, GkSurfParamType paramType,
                                  double tolerance, GkBSplineCurve*& ray) const;
    virtual long DropCurve(const GkContext& context, const GkExtent2d& domain, const GkBSplineCurve& curve,
                           const GkExtent1d& interval, double tolerance, double& firstMeasure,
                           double& secondMeasure, GkTA<GkBSplineCurve*>& uvCurves) const;
    virtual long DropPointFast(const GkExtent2d& domain, GkSolverOperationType operation, const GkVector3d& point,
                               const GkVector3d* direction, double accuracy, const double* distance,
                               GkSolutionRequestedType requested, GkSolutionArray& solutions) const;
    virtual long EvaluateNormal(const GkVector2d& uv, int sideU, int sideV, GkVector3d& normal) const;
    virtual long Evaluate(const GkVector2d& uv, unsigned long uOrder, unsigned long vOrder, int sideU, int sideV,
                          int triangular, GkVector3d* derivs) const;
    virtual long EvaluatePoint(const GkVector2d& uv, GkVector3d& point) const;
    virtual GkExtent2d GetNaturalUVDomain() const;
    virtual GkExtent2d GetSTEPUVDomain() const;
    virtual long GlobalLineIntersect(const GkExtent2d& uvDomain, const GkVector3d& origin,
                                     const GkVector3d& direction, const GkExtent1d* interval, int rayFlag,
                                     double tolerance, GkSolutionArray& solutions) const;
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
    virtual int IsSingularity(const GkVector2d& uv, GkSurfParamType& direction) const;
    virtual long IntersectWithPlane(const GkContext& context, const GkExtent2d& uvBox, const GkPlane& plane,
                                    const GkExtent2d& planeUVBox, const int* useEdges, const double* tolerance,
                                    const double* angle, int& count, GkTA<GkCurve*>* curves,
                                    GkTA<GkCurve*>* uvCurves, GkTA<GkCurve*>* otherUVCurves,
                                    GkTA<GkTsectCurveType>* curveTypes, GkTA<double>* curveValues) const;
    virtual long Reparameterize(const GkExtent2d& domain);
    virtual long SwapUV();
    virtual long Transform(const GkAxis2Placement& placement, const GkVector3d* scale);
    virtual long TrimWithDomain(GkExtent2d& domain);
    virtual long UnionCoincidenceDomains(GkSurface* other, int& done);
    virtual long MakeNurb();

    // ---- appended slot (86) ---------------------------------------------------
    virtual GkVector2d GetUVScale() const;

    // ---- canonical form ---------------------------------------------------------
    static long CreateCanonical(const GkContext& context, const GkAxis2Placement& placement, GkPlane*& result);
    long GetCanonical(GkAxis2Placement& placement) const;
    const GkAxis2Placement* GetPosition() const { return &m_Placement; }

    // The recogniser: 1 with a new plane owned by the caller, or 0.
    static long IsNurbSurfacePlane(const GkContext& context, const GkBSplineSurface* surface, GkPlane*& plane,
                                   double factor);

    // The parameters of the foot of the perpendicular from a point; no
    // clamping: any point of space has parameters. 1000.
    long ProjectPointToUVDomain(const GkVector3d& point, GkVector2d& uv) const;

    // P(u, v) without clamping into the rectangle; a status like every
    // evaluation (1000).
    long EvaluatePointFast(const GkVector2d& uv, GkVector3d& point) const
    {
        point = m_Placement.GetOrigin() + (uv.x * m_vUVScale.x) * m_Placement.GetXAxis() +
                (uv.y * m_vUVScale.y) * m_Placement.GetYAxis();
        return 1000;
    }

    // The box of the plane over the part of the domain inside its rectangle,
    // from the corners in closed form: no net is needed. 1001 when the domain
    // misses the rectangle.
    long CalculateClosedFormBox(const GkExtent2d& domain, GkExtent3d& box) const;

private:
    GkAxis2Placement m_Placement;
    GkExtent2d m_UVDomain;
    GkVector2d m_vUVScale;
};

#endif
