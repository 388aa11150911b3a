/*
 * Evaluates a straight line as point + t * scale * direction, while answering the B-spline
 * questions as a curve of degree 1 with two control points. The evaluation and the queries defined
 * inline use the analytic fields or constants alone, so none of them needs the NURBS record. Code
 * that changes the point, direction, domain or scale has to go with my_DropRecord, otherwise the
 * record would go on describing the old line.
 */
#ifndef GKLINE_H
#define GKLINE_H

// The kernel's straight line: a degree-1 B-spline curve that also keeps its
// analytic definition (point, unit direction, scale, domain). The NURBS
// record is built on first demand and dropped whenever the analytic data
// change, so lines are cheap to create, copy and edit.

#include "GkBSplineCurve.h"

class GkLine : public GkBSplineCurve {
public:
    GkLine(const GkVector3d& point, const GkVector3d& direction, const GkExtent1d& domain, double scale,
           unsigned long dim);
    GkLine(const GkVector3d& point, const GkVector3d& vector, unsigned long dim, int makeNurb);
    GkLine(const GkLine& other);
    virtual ~GkLine();

    // Overrides of the curve interface, in slot order.
    virtual long GetType() const;
    virtual int IsKindOf(long id) const;
    virtual void Dump() const;
    virtual long AdjustSTEPInterval(const GkExtent1d& interval);
    virtual double ApproximateLength(const GkExtent1d& interval, unsigned long segments) const;
    virtual long CalculateBoundingBox(const GkExtent1d& interval, GkExtent3d* box, GkPseudoBox* orientedBox) const;
    virtual long ConvertTo2D();
    virtual long ConvertTo3D();
    virtual long Copy(const GkContext& context, GkCurve*& copy) const;
    virtual long CreateAnalyticCurve(const GkContext& context, const GkExtent1d& interval, GkCurve*& analytic) const;
    virtual long DropPointFast(const GkExtent1d& interval, GkSolverOperationType operation, const GkVector3d& point,
                               const GkVector3d* vectors, double tolerance, const double* bound,
                               GkSolutionRequestedType requested, GkSolutionArray& solutions) const;
    virtual long Evaluate(double t, unsigned long derivatives, int leftEval, GkVector3d* out) const;
    virtual long EvaluatePoint(double t, GkVector3d& point) const;
    virtual unsigned long GetDegree() const { return 1; }
    virtual long GetKnots(GkTA<double>& knots, GkTA<unsigned long>* multiplicities) const;
    virtual GkExtent1d GetNaturalInterval() const { return m_AnalDomain; }
    // Two control points plus degree 1 plus 1 gives 4, so repeated knots are counted: a domain of
    // 0 to 1 has the knots 0, 0, 1, 1. It has to agree with GetDegree and GetNumberControlPoints.
    virtual unsigned long GetNumberNaturalKnots() const { return 4; }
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
    virtual int IsBounded() const;
    // Both arguments are ignored: even a segment shorter than the tolerance counts as open.
    virtual int IsClosed(const GkExtent1d&, double) const { return 0; }
    virtual int IsDegenerate(double tolerance) const;
    virtual int IsLine(unsigned long samples, double tolerance, GkVector3d& point, GkVector3d& vector) const;
    virtual int IsRational() const { return 0; }
    virtual long MakeNurb();
    virtual long ReverseParameterization(const GkExtent1d& interval, GkExtent1d& reversed);
    virtual long EditParameterization(const GkExtent1d& newInterval);
    virtual long STEPInversion(const GkVector3d& point, double& t) const;
    virtual long Tessellate(const GkExtent1d& interval, double chordHeight, double angle, unsigned long count,
                            GkTA<double>* parameters, GkTA<GkVector3d>* points) const;
    virtual long Transform(const GkAxis2Placement& placement, const GkVector3d* scale);
    virtual long Trim(GkExtent1d& interval);

    // Overrides of the B-spline curve's own operations.
    virtual long CalculateContinuities(GkContinuityType& overall, GkTA<GkContinuityType>& perKnot) const;
    virtual long EditEndPoint(const GkVector3d& point, int atStart, const double* weight);
    virtual long GetEnds(GkVector3d& start, GkVector3d& end, double* startWeight, double* endWeight) const;
    virtual unsigned long GetNumberControlPoints() const { return 2; }
    // The same domain as GetNaturalInterval, so the two intervals cannot drift apart.
    virtual GkExtent1d GetSTEPInterval() const { return m_AnalDomain; }

    static long CreateLineSegment(const GkContext& context, unsigned long dim, const GkVector3d& start,
                                  const GkVector3d& end, GkLine*& result);
    static long CreateCanonical(const GkContext& context, const GkVector3d& point, const GkVector3d& vector,
                                GkLine*& result);
    long GetCanonical(GkVector3d& point, GkVector3d& vector) const;

    const GkVector3d& GetLinePoint() const { return m_vLinePoint; }
    // A direction only, not the derivative: the derivative by t is this vector times GetScale().
    const GkVector3d& GetLineVector() const { return m_vLineVector; }
    const GkExtent1d& GetAnalDomain() const { return m_AnalDomain; }
    double GetScale() const { return m_dScale; }

    // Not virtual, and t is not checked against the domain: a value outside it gives a point on
    // the line's extension. With point (1,0,0), direction (0,1,0) and scale 2, t = 3 gives
    // (1,6,0). The status is always 1000.
    long EvaluatePointFast(double t, GkVector3d& point) const
    {
        point = m_vLinePoint + (t * m_dScale) * m_vLineVector;
        return 1000;
    }

private:
    // Drops the record (the analytic data changed); 1 when there was one.
    int my_DropRecord();

    // The point at t = 0, which need not be an end of the line: on a domain of 2 to 5 the line
    // starts at this point + 2 * scale * direction.
    GkVector3d m_vLinePoint;
    // Kept at unit length, so that the scale alone carries the speed.
    GkVector3d m_vLineVector;
    GkExtent1d m_AnalDomain;
    // Model length per unit of t. A scale of 10 on the domain 0 to 1 gives a segment 10 long; the
    // same segment on 0 to 5 needs a scale of 2, so domain and scale have to change together.
    double m_dScale;
};

#endif
