#ifndef GKHYPERBOLA_H
#define GKHYPERBOLA_H

// Arcs of one branch of a hyperbola that are at the same time B-spline
// curves: a placement (centre, axis towards the vertex, plane), the
// semi-axis and semi-imaginary axis and an analytic domain, with one rational
// quadratic Bezier span as record.

#include "GkAxis2Placement.h"
#include "GkBSplineCurve.h"

class GkHyperbola : public GkBSplineCurve {
public:
    GkHyperbola(const GkVector3d& origin, const GkVector3d& xAxis, const GkVector3d& yAxis, const GkExtent1d& domain,
                double semiAxis, double semiImageAxis, unsigned long dim);
    GkHyperbola(const GkHyperbola& other);
    virtual ~GkHyperbola();

    // Overrides, in slot order.
    virtual long GetType() const;
    virtual int IsKindOf(long id) const;
    virtual void Dump() const;
    virtual long AdjustSTEPInterval(const GkExtent1d& interval);
    virtual long Copy(const GkContext& context, GkCurve*& result) const;
    virtual long EvaluateSTEP(double t, unsigned long derivatives, int leftEval, GkVector3d* out) const;
    virtual long GlobalPointSolveSTEP(const GkExtent1d& interval, GkSolverOperationType operation,
                                      const GkVector3d& point, double tolerance, const double* bound,
                                      const GkVector3d* vectors, GkSolutionRequestedType requested,
                                      GkSolutionArray& solutions);
    virtual int IsAnalytic() const { return 1; }
    virtual int IsBounded() const;
    virtual long MakeNurb();
    virtual long ReverseParameterization(const GkExtent1d& interval, GkExtent1d& reversed);
    virtual long STEPInversion(const GkVector3d& point, double& t) const;
    virtual long Transform(const GkAxis2Placement& placement, const GkVector3d* scale);
    virtual GkExtent1d GetSTEPInterval() const { return m_AnalDomain; }
    // Record edits that move the arc's ends carry the analytic domain along.
    virtual long EditParameterization(const GkExtent1d& interval);
    virtual long Trim(GkExtent1d& interval);

    static long CreateCanonical(const GkContext& context, const GkAxis2Placement& position, double semiAxis,
                                double semiImageAxis, GkHyperbola*& result);
    long GetCanonical(GkAxis2Placement& position, double& semiAxis, double& semiImageAxis) const;

    const GkAxis2Placement* GetPosition() const { return &m_Position; }
    const GkExtent1d* GetAnalDomain() const { return &m_AnalDomain; }
    double GetSemiAxis() const { return m_dSemiAxis; }
    double GetSemiImageAxis() const { return m_dSemiImageAxis; }

protected:
    // Frees an owned record, forgets a borrowed one; no notification.
    void my_DropRecord();

    GkAxis2Placement m_Position;
    GkExtent1d m_AnalDomain;
    double m_dSemiAxis;
    double m_dSemiImageAxis;
};

#endif
