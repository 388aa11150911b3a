/*
 * Declares a curve type that holds its end points and end tangents beside the quadratic and cubic
 * coefficients that follow from them, so the two sets must agree whenever either changes.
 */
#ifndef GKHERMITECURVE_H
#define GKHERMITECURVE_H

// The cubic through two end points with two end tangents over [0, 1]:
// C(t) = P0 + T0 t + A2 t^2 + A3 t^3.

#include "GkCurve.h"
#include "GkVector2d.h"

// GetType and IsKindOf repeat this number as a literal, so all three must change together.
enum { GK_TYPE_HERMITE_CURVE = 14034 };

class GkHermiteCurve : public GkCurve {
public:
    GkHermiteCurve(const GkVector3d& p0, const GkVector3d& t0, const GkVector3d& p1, const GkVector3d& t1,
                   unsigned long dimension);
    GkHermiteCurve(const GkVector2d& p0, const GkVector2d& t0, const GkVector2d& p1, const GkVector2d& t1,
                   unsigned long dimension);
    // The planar offset approximation of another Hermite curve.
    GkHermiteCurve(unsigned long dimension, const GkHermiteCurve& base, const GkVector3d& normal, double distance);
    GkHermiteCurve(const GkHermiteCurve& other) = default;
    GkHermiteCurve& operator=(const GkHermiteCurve& other);
    virtual ~GkHermiteCurve();

    // Overrides, in slot order.
    virtual long GetType() const { return 14034; }
    // Ids other than its own go up to GkCurve, so a test for a base kind can also succeed.
    virtual int IsKindOf(long id) const { return id == 14034 || GkCurve::IsKindOf(id); }
    virtual void Dump() const;
    virtual long CalculateBoundingBox(const GkExtent1d& interval, GkExtent3d* box, GkPseudoBox* orientedBox) const;
    virtual long Evaluate(double t, unsigned long derivatives, int leftEval, GkVector3d* out) const;
    virtual long EvaluatePoint(double t, GkVector3d& point) const;
    virtual GkExtent1d GetNaturalInterval() const { return GkExtent1d(0.0, 1.0); }

    void GetBezierPoints(GkVector3d& b0, GkVector3d& b1, GkVector3d& b2, GkVector3d& b3) const;
    double ComputeChordHeight() const;
    double ComputeAngleSpannedInDegrees() const;

private:
    void my_SetCoefficients();

    GkVector3d m_vP0;
    GkVector3d m_vT0;
    GkVector3d m_vP1;
    GkVector3d m_vT1;
    // Meeting P1 and T1 at t = 1 requires A2 = 3(P1 - P0) - 2 T0 - T1 and A3 = 2(P0 - P1) + T0 +
    // T1. With zero tangents, P0 = 0 and P1 = 1, they are 3 and -2, giving C(0.5) = 0.5.
    GkVector3d m_vA2;
    GkVector3d m_vA3;
};

#endif
