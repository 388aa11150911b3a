#ifndef GKFILLETLAW_H
#define GKFILLETLAW_H

// Radius laws: a scalar (in practice a fillet radius) as a function of a
// parameter running along a guide curve, with its first and second
// derivatives. The base law's own evaluation fails; the linear law ramps
// between two values; the B-spline law reads the x coordinate of a curve.

#include "GkExtent1d.h"
#include "GkObject.h"
#include "GkTArray.h"

class GkBSplineCurve;
class GkContext;

class GkFilletLaw : public GkObject {
public:
    GkFilletLaw();
    // Deletes the extended edge curve when one is stored.
    virtual ~GkFilletLaw();

    // values[0] the law value, values[1] and values[2] its first and second
    // derivative with respect to t, a parameter of the caller's extent.
    virtual long Evaluate(double t, const GkExtent1d& extent, int reversed, double* values) const;
    virtual int IsLinearLaw() const;

    void SetEdgeArcLength(double length) { m_dEdgeArcLength = length; }
    GkBSplineCurve* GetExtendedEdgeCurve() const { return m_pExtendedEdgeCurve; }
    // The law takes ownership of the curve.
    void SetExtendedEdgeCurve(GkBSplineCurve* curve) { m_pExtendedEdgeCurve = curve; }

    GkExtent1d m_LawExtent;
    double m_dEdgeArcLength;
    GkBSplineCurve* m_pExtendedEdgeCurve;

private:
    GkFilletLaw(const GkFilletLaw&) = delete;
    GkFilletLaw& operator=(const GkFilletLaw&) = delete;
};

class GkLinearFilletLaw : public GkFilletLaw {
public:
    GkLinearFilletLaw(double startValue, double endValue, GkExtent1d* extent);
    virtual ~GkLinearFilletLaw();

    virtual long Evaluate(double t, const GkExtent1d& extent, int reversed, double* values) const;
    virtual int IsLinearLaw() const;

    double m_dStartValue;
    double m_dEndValue;
};

class GkBSplineFilletLaw : public GkFilletLaw {
public:
    // Takes ownership of the curve.
    GkBSplineFilletLaw(GkBSplineCurve* curve, GkExtent1d& extent);
    // From parameter/value pairs; failed is 1 when no curve could be built.
    GkBSplineFilletLaw(const GkContext& context, const GkTA<double>& parameters, const GkTA<double>& values,
                       unsigned long mode, GkExtent1d& extent, int& failed);
    // Elliptical profile from radius1 to radius2 under an outer radius.
    GkBSplineFilletLaw(const GkContext& context, double radius1, double radius2, double outerRadius, double angle,
                       double, double, GkExtent1d*);
    // Cubic Hermite profile from radius0 to radius1 with end slopes.
    GkBSplineFilletLaw(const GkContext& context, double radius0, double radius1, double slope0, double slope1,
                       GkExtent1d*);
    virtual ~GkBSplineFilletLaw();

    virtual long Evaluate(double t, const GkExtent1d& extent, int reversed, double* values) const;
    virtual int IsLinearLaw() const;

    GkBSplineCurve* m_pLawCurve;
};

#endif
