#ifndef GKBLENDCURVE_H
#define GKBLENDCURVE_H

// Blend curves and the stations they run through.

#include "GkBSplineCurve.h"
#include "GkSArray.h"
#include "GkTArray.h"
#include "GkVector2d.h"
#include "GkVector3d.h"

#include <cstdint>

class GkContext;
class GkSurface;

// One station of a blend curve: a position with the derivative vectors the
// curve must match there. A plain value type without a context, held by value
// in GkSArray<GkBlendPoint>; every copy owns its own derivative list. Its
// assignment also accepts a target whose bytes are all zero (a fresh array
// slot that was never constructed).
class GkBlendPoint {
public:
    // A station on a surface leaving it along the UV direction: the point,
    // the first derivative and the second to fourth derivatives along the
    // direction, the surface normal as plane normal. Failing evaluations are
    // reported and leave what they left.
    GkBlendPoint(const GkSurface& surface, const GkVector2d& uv, const GkVector2d& direction,
                 unsigned long continuity, double weight, double angleFromPlane, double angleInPlane);
    GkBlendPoint(GkVector3d point, GkTA<GkVector3d>& derivs, unsigned long continuity, GkVector3d* normal,
                 double weight, double angleFromPlane, double angleInPlane);
    explicit GkBlendPoint(const GkVector3d& point);
    GkBlendPoint(const GkBlendPoint& other);
    GkBlendPoint& operator=(const GkBlendPoint& other);
    ~GkBlendPoint();

    void SetPoint(const GkVector3d& point) { m_vPoint = point; }
    void SetTwoSidedBlendExtension(double extension) { m_dTwoSidedExtension = extension; }
    void GetDerivs(GkTA<GkVector3d>& out) const;
    void SetDerivs(const GkTA<GkVector3d>& derivs);
    // Appends the point and what a segment asking for the given order needs
    // of the derivatives present. Always 1000.
    long LoadDerivs(unsigned long continuity, GkTA<GkVector3d>& points, GkTA<GkVector3d>& firstDerivs,
                    GkTA<GkVector3d>& higherDerivs) const;
    void Dump() const;
    void Draw() const {}

    double m_dWeight;          // factor on this station's first derivative
    double m_dAngleFromPlane;  // kept for the caller
    double m_dAngleInPlane;    // kept for the caller
    GkVector3d m_vPoint;       // position of the station
    GkVector3d m_vPlaneNormal; // normal of the plane the blend leaves in, or zero
    uint32_t m_lContinuity;    // order of contact to honour here (0 to 4)
    GkTA<GkVector3d> m_aDerivs; // first, second, ... derivatives, any prefix
    double m_dTwoSidedExtension; // straight run-out of a two-sided blend, in percent of the chord
};

// How the segments of a blend curve are made.
enum GkBlendCurveType {
    GK_BLEND_CURVE_ARC = 0,              // exact circular arc, neighbouring stations only
    GK_BLEND_CURVE_APPROXIMATED_ARC = 1, // polynomial arc within the accuracy
    GK_BLEND_CURVE_BLEND = 2,            // Hermite-type blend between neighbouring stations
    GK_BLEND_CURVE_BLEND_THROUGH = 3,    // Hermite-type blend running on through position-only stations
    GK_BLEND_CURVE_LINE = 4,             // straight line
    GK_BLEND_CURVE_NONE = 5,             // no curve
    GK_BLEND_CURVE_CORNER = 6            // quadratic through the tangent planes' corner
};

// Builds one B-spline curve through an ordered list of stations, segment by
// segment, honouring the derivatives each station carries. A short-lived work
// object; the curves it makes belong to the caller.
class GkBlendCurve {
public:
    GkBlendCurve(GkBlendCurveType type, GkSArray<GkBlendPoint>& points, unsigned long continuity,
                 double blendScale, unsigned long dimension, double accuracy, unsigned long arcKnotCount,
                 int longArc, int furtherOption);
    GkBlendCurve(GkBlendCurveType type, const GkBlendPoint& first, const GkBlendPoint& second,
                 unsigned long continuity, double blendScale, unsigned long dimension, double accuracy,
                 unsigned long arcKnotCount, int longArc, int furtherOption);
    virtual ~GkBlendCurve();

    GkBlendCurve(const GkBlendCurve&) = delete;
    GkBlendCurve& operator=(const GkBlendCurve&) = delete;

    void SetTwoSidedBlend(int on) { m_bTwoSidedBlend = on; }
    void SetTwoSidedMiddleBulge(double bulge) { m_dTwoSidedMiddleBulge = bulge; }
    void SetSpinePlaneNormal(GkVector3d normal) { m_vSpinePlaneNormal = normal; }
    void SetSpinePlanePoint(GkVector3d point) { m_vSpinePlanePoint = point; }
    void SetBlendScale(double scale) { m_dBlendScale = scale; }
    void SetProportionalBlending(int on) { m_bProportionalBlending = on; }
    void SetFairBlend(int on) { m_bFairBlend = on; }
    void SetPreventInflection(int on) { m_bPreventInflection = on; }
    void SetInternalContinuity(unsigned long continuity) { m_lInternalContinuity = (uint32_t)continuity; }
    void SetParameterization(GkCurveParameterizationType type) { m_eParameterization = type; }
    void SetAccuracy(double accuracy) { m_dAccuracy = accuracy; }

    // The whole curve (null when nothing is made). May raise the continuity
    // and derivatives of its own stations at the joints.
    long CreateBlendCurve(const GkContext& context, double referenceLength, GkBSplineCurve*& curve);
    long CreateBlendSegment(const GkContext& context, unsigned long a, unsigned long b, double referenceLength,
                            GkBSplineCurve*& curve) const;
    long CreateBlend(const GkContext& context, unsigned long a, unsigned long b, unsigned long arcKnotCount,
                     int longArc, double referenceLength, GkBSplineCurve*& curve) const;
    long CreateArc(const GkContext& context, const GkBlendPoint& first, const GkBlendPoint& second, int approximate,
                   unsigned long arcKnotCount, int longArc, GkBSplineCurve*& curve) const;
    // Makes the curve leave and reach its ends along the given directions,
    // keeping its knots; a failed refit leaves the curve as it was.
    static long AdjustCurveEndTangents(const GkContext& context, GkBSplineCurve* curve, GkVector3d& startTangent,
                                       GkVector3d& endTangent);
    void Dump() const;
    void Draw() const;

private:
    long my_two_sided_blend(const GkContext& context, const GkBlendPoint& Pa, const GkBlendPoint& Pb,
                            const GkVector3d& Ta, const GkVector3d& Tb, double L0, double tol,
                            GkBSplineCurve*& curve) const;
    long my_blend_without_tangents(const GkContext& context, GkTA<GkVector3d>& points,
                                   GkBSplineCurve*& curve) const;

    GkBlendCurveType m_eBlendType;
    int m_bTwoSidedBlend;
    double m_dTwoSidedMiddleBulge;      // percent of the chord
    GkCurveParameterizationType m_eParameterization;
    double m_dBlendScale;
    double m_dAccuracy;
    uint32_t m_lContinuity;
    uint32_t m_lInternalContinuity;
    uint32_t m_lDimension;
    uint32_t m_lArcKnotCount;
    int m_bLongArc;
    int m_nFurtherOption;               // handed on to the end pieces of a two-sided blend
    int m_bFairBlend;
    int m_bPreventInflection;
    int m_bProportionalBlending;
    GkSArray<GkBlendPoint> m_aBlendPoints;
    GkVector3d m_vSpinePlaneNormal;
    GkVector3d m_vSpinePlanePoint;
};

#endif
