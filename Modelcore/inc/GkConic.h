#ifndef GKCONIC_H
#define GKCONIC_H

// A plane conic in closed form (ellipse, hyperbola branch, parabola or
// line) placed by a two-dimensional origin and a rotation angle; it
// evaluates, gives its implicit equation and intersects other conics.

#include "GkCurve.h"
#include "GkVector2d.h"

#include <cstdint>

enum GkConicType {
    GK_CONIC_ELLIPSE = 0,
    GK_CONIC_HYPERBOLA = 1,
    GK_CONIC_PARABOLA = 2,
    GK_CONIC_LINE = 3
};

class GkConic : public GkCurve {
public:
    GkConic(GkConicType type, double a, double b);
    virtual ~GkConic();

    // Overrides, in slot order.
    virtual long GetType() const;
    virtual int IsKindOf(long id) const;
    virtual void Dump() const;
    virtual long Evaluate(double t, unsigned long derivatives, int leftEval, GkVector3d* out) const;
    virtual long EvaluatePoint(double t, GkVector3d& point) const;
    virtual GkExtent1d GetNaturalInterval() const;

    // The conic's own virtual operations (slots 72 to 74).
    virtual long IntersectImplicitConic(double* coefficients, GkTA<double>& parameters,
                                        GkTA<unsigned long>& spare) const;
    virtual long ComputeImplicitEquation(double* coefficients) const;
    virtual long Transform2D(double alpha, const GkVector2d& shift);

    long InvertPointOnConic(const GkVector3d& point, int& found, double& t) const;
    long IntersectConic(const GkExtent1d& interval, const GkConic& other, const GkExtent1d& otherInterval,
                        double tolerance, GkSolutionArray& solutions) const;

    GkConicType GetConicType() const { return (GkConicType)m_eType; }
    double GetA() const { return m_dA; }
    double GetB() const { return m_dB; }
    const GkVector2d& GetOrigin() const { return m_vOrigin; }
    double GetAngle() const { return m_dAngle; }

protected:
    int32_t m_eType;
    double m_dA;
    double m_dB;
    GkVector2d m_vOrigin;
    double m_dAngle;
    double m_dSine;
    double m_dCosine;
};

#endif
