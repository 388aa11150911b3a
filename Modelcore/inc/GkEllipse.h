#ifndef GKELLIPSE_H
#define GKELLIPSE_H

// Elliptic arcs that are at the same time B-spline curves: the analytic
// definition (placement, radii, angular domain in degrees) is the master and
// the degree-2 rational record follows it. Also the exact map between the
// NURBS parameter of a rational quadratic circular arc and its polar angle.

#include "GkAxis2Placement.h"
#include "GkBSplineCurve.h"

#include <cstdint>

// Maps between the NURBS parameter of a circular arc built span by span as
// rational quadratics and its polar angle in degrees, span by span in closed form.
class GkPolarConversion {
public:
    explicit GkPolarConversion(const GkContext* context);
    GkPolarConversion(const GkPolarConversion& other);
    GkPolarConversion& operator=(const GkPolarConversion& other);
    GkPolarConversion& CopyFrom(const GkPolarConversion& other);
    ~GkPolarConversion();

    int IsPolarConversionPossible() const { return m_bPossible; }
    // Marks the conversion not possible (its owner has no record).
    void Invalidate();
    long SetUpPolarConversion(const GkBSplineCurve& curve, const GkAxis2Placement& placement);
    long ConvertToNURBSParameter(double angle, double& u, int& exact) const;
    long ConvertToPolarParameter(double u, double& angle, int& exact) const;

    const GkContext* GetContext() const { return m_pContext; }
    const GkTA<double>& GetKnots() const { return m_aKnots; }
    const GkTA<double>& GetAngles() const { return m_aAngles; }
    const GkTA<int>& GetExactFlags() const { return m_aExact; }

private:
    const GkContext* m_pContext;
    int32_t m_bPossible;
    GkTA<double> m_aKnots;  // distinct knots u0 < ... < un
    GkTA<double> m_aAngles; // angle in degrees at each distinct knot
    GkTA<int> m_aExact;     // per span: 1 when its end weights are equal
};

class GkEllipse : public GkBSplineCurve {
public:
    GkEllipse(const GkVector3d& centre, const GkVector3d& xAxis, const GkVector3d& yAxis, const GkExtent1d& domain,
              double xRadius, double yRadius, unsigned long dim);
    GkEllipse(const GkEllipse& other);
    virtual ~GkEllipse();

    // Overrides, in slot order.
    virtual long GetType() const;
    virtual int IsKindOf(long id) const;
    virtual void Dump() const;
    virtual long AdjustSTEPInterval(const GkExtent1d& interval);
    virtual long Copy(const GkContext& context, GkCurve*& result) const;
    virtual long DropPointFast(const GkExtent1d& interval, GkSolverOperationType operation, const GkVector3d& point,
                               const GkVector3d* vectors, double tolerance, const double* bound,
                               GkSolutionRequestedType requested, GkSolutionArray& solutions) const;
    virtual long EvaluateSTEP(double angle, unsigned long derivatives, int leftEval, GkVector3d* out) const;
    virtual unsigned long GetDegree() const { return 2; }
    virtual long GlobalPointSolveSTEP(const GkExtent1d& interval, GkSolverOperationType operation,
                                      const GkVector3d& point, double tolerance, const double* bound,
                                      const GkVector3d* vectors, GkSolutionRequestedType requested,
                                      GkSolutionArray& solutions);
    virtual long IntersectWithEllipse(const GkExtent1d& interval, const GkEllipse& ellipse,
                                      const GkExtent1d& ellipseInterval, double tolerance, int& notHandled,
                                      GkSolutionArray& solutions) const;
    virtual long IntersectWithLine(const GkExtent1d& interval, const GkLine& line, const GkExtent1d& lineInterval,
                                   double tolerance, int& notHandled, GkSolutionArray& solutions) const;
    virtual int IsAnalytic() const { return 1; }
    virtual long MakeNurb();
    virtual long ReverseParameterization(const GkExtent1d& interval, GkExtent1d& reversed);
    virtual long EditParameterization(const GkExtent1d& interval);
    virtual long STEPInversion(const GkVector3d& point, double& angle) const;
    virtual long Transform(const GkAxis2Placement& placement, const GkVector3d* scale);
    virtual long Trim(GkExtent1d& interval);
    virtual GkExtent1d GetSTEPInterval() const { return m_AnalDomain; }
    virtual long SetFromQdNurb(unsigned long dimension, const void* record);
    virtual void SetQdNurbPointer(void* record, int freeOld);
    // Installs a record already found to be the arc given (at the tolerance
    // given) so that setting up the polar conversion need not fit it again.
    long SetFromQdNurbOfArc(unsigned long dimension, const void* record, const GkAxis2Placement& arc, double radius,
                            double startAngle, double endAngle, double tolerance);

    static long CreateCanonical(const GkContext& context, const GkAxis2Placement& position, double xRadius,
                                double yRadius, GkEllipse*& result);
    long GetCanonical(GkAxis2Placement& position, double& xRadius, double& yRadius) const;

    const GkAxis2Placement* GetPosition() const { return &m_Position; }
    const GkExtent1d* GetAnalDomain() const { return &m_AnalDomain; }
    double GetXRadius() const { return m_dXRadius; }
    double GetYRadius() const { return m_dYRadius; }
    double GetStartAngleDeg() const { return m_AnalDomain.GetMin(); }
    double GetEndAngleDeg() const { return m_AnalDomain.GetMax(); }
    int IsCircle() const;
    // The conversion follows the record, which is made here if need be.
    const GkPolarConversion& GetPolarConversion() const
    {
        GetQdNurbPointer();
        return m_PolarConversion;
    }

    long TransformPointToStartPlane(const GkVector3d& point, double tolerance, GkVector3d& rotated,
                                    unsigned long& count, double* angles) const;

    // The span formulas of the polar conversion (radians).
    static long AngleParamToNurbParam(double a0, double a1, double a, double& s);
    static long NurbParamToAngleParam(double u0, double u1, double a0, double a1, double u, double& a);

protected:
    // Sets up the polar conversion for the current record; a failure is
    // reported and returned.
    long my_SetUpConversion();

    GkAxis2Placement m_Position;
    GkExtent1d m_AnalDomain;
    double m_dXRadius;
    double m_dYRadius;
    GkPolarConversion m_PolarConversion;
};

#endif
