// B-spline curves moved onto new end positions, and planar offsets of
// B-spline curves.

#include "GkBSplineCurve.h"
#include "GkAxis2Placement.h"
#include "GkContext.h"
#include "GkOffsetCurve.h"
#include "gkgu_tsect.h"

// Builds new curves from an existing one, which is left unchanged, and hands them over through
// out. CreateByScaleTransRot works on the control points of a copy: it measures the chord,
// optionally scales the copy to the new chord length, then shifts each point according to its
// place along the chord and rotates it. CreateSimpleOffset tries the cases from simplest to
// hardest: no distance, an arc, a straight line, and last an approximation of a GkOffsetCurve.
#define OFFSET_REPORT(code) gkos_ErrorMessage((long)(code), "GkBSplineCurve", __LINE__, (unsigned short const*)0)

namespace {

// The start point of a curve and its far end: the end point, or the middle
// point when the curve closes on itself.
long my_chord_ends(const GkBSplineCurve& curve, double closeness, GkVector3d& S, GkVector3d& E, int& isPoint)
{
    isPoint = 0;
    GkExtent1d const I = curve.GetNaturalInterval();
    long status = curve.EvaluatePoint(I.GetMin(), S);
    if (status == 1000)
        status = curve.EvaluatePoint(I.GetMax(), E);
    if (status != 1000) {
        OFFSET_REPORT(status);
        return status;
    }
    // closeness is weighed against a squared distance, so 1e-24 means ends closer than 1e-12.
    // Without another far end a closed curve would have a chord of no length, and the scaling
    // divides by that length.
    if (S.DistanceBetweenSquared(E) < closeness) {
        status = curve.EvaluatePoint(I.Evaluate(0.5), E);
        if (status != 1000) {
            OFFSET_REPORT(status);
            return status;
        }
        if (S.DistanceBetweenSquared(E) < 1e-24)
            isPoint = 1;
    }
    return 1000;
}

GkControlPointFormType my_point_form(const GkBSplineCurve& curve)
{
    return curve.IsRational() ? GK_POINT_FORM_EUCLIDEAN_WEIGHT : GK_POINT_FORM_EUCLIDEAN;
}

} // namespace

// The offsets belong to the two points my_chord_ends finds, so on a closed curve endOffset applies
// to the point at mid-parameter. The rotation follows the offsets, which makes axisPoint a place
// relative to the moved curve.
long GkBSplineCurve::CreateByScaleTransRot(const GkContext& context, const GkVector3d& startOffset,
                                           const GkVector3d& endOffset, const GkVector3d& axisPoint,
                                           const GkVector3d& axisDirection, double angleDegrees, int scale,
                                           GkBSplineCurve*& out) const
{
    GkVector3d S, E;
    int isPoint = 0;
    long status = my_chord_ends(*this, 1e-24, S, E, isPoint);
    if (status != 1000) {
        OFFSET_REPORT(status);
        return status;
    }
    if (isPoint) {
        status = CreatePointCurve(context, S, GetDim(), out);
        if (status != 1000)
            OFFSET_REPORT(status);
        return status;
    }
    // The copy belongs to this call until it is assigned to out; the error paths from here on go
    // through fail, which deletes it.
    GkBSplineCurve* copy = new (context) GkBSplineCurve(*this);
    GkControlPointFormType const form = my_point_form(*copy);
    unsigned long const count = copy->GetNumberControlPoints();
    GkVector3d const m = S + startOffset;
    GkVector3d const b = E + endOffset;
    GkVector3d V0 = startOffset;
    GkVector3d V1 = endOffset;
    auto fail = [&](long code) {
        OFFSET_REPORT(code);
        delete copy;
        return code;
    };

    // The new ends (nearly) meet: the curve collapses onto the new start.
    if (m.DistanceBetween(b) < 1e-6 * (m.GetMaxDimension() + 1.0 + E.GetMaxDimension())) {
        for (unsigned long i = 0; i < count; ++i) {
            GkVector3d p;
            double w = 1.0;
            status = copy->GetControlPoint(form, i, p, w);
            if (status == 1000)
                status = copy->SetControlPoint(form, i, m, w);
            if (status != 1000)
                return fail(status);
        }
        out = copy;
        return 1000;
    }

    if (scale) {
        // L0 is not zero here, since isPoint has been ruled out. A chord of 2 that has to become 6
        // gives s = 3, the same in all directions, so the shape is kept.
        double const L0 = E.DistanceBetween(S);
        double const L1 = b.DistanceBetween(m);
        double const s = L1 / L0;
        GkVector3d const factors(s, s, s);
        GkAxis2Placement const identity;
        status = copy->Transform(identity, &factors);
        if (status != 1000)
            return fail(status);
        GkVector3d start;
        status = copy->EvaluatePoint(copy->GetNaturalInterval().GetMin(), start);
        if (status != 1000)
            return fail(status);
        // Scaling can carry the start away as well, so the whole copy is shifted to put its start
        // on m.
        GkVector3d const shift = m - start;
        for (unsigned long i = 0; i < count; ++i) {
            GkVector3d p;
            double w = 1.0;
            status = copy->GetControlPoint(form, i, p, w);
            if (status == 1000)
                status = copy->SetControlPoint(form, i, p + shift, w);
            if (status != 1000)
                return fail(status);
        }
        // The chord is measured again because the loop below projects onto it. The wider closeness
        // lets a closed copy still count as closed after rounding; otherwise E would no longer be
        // the middle point that b was derived from.
        status = my_chord_ends(*copy, 1e-8 * (E.GetMaxDimension() + 1.0), S, E, isPoint);
        if (status != 1000)
            return fail(status);
        // What scaling leaves over: V0 is close to zero, and V1 swings the far end onto b.
        V0 = m - S;
        V1 = b - E;
    }

    GkAxis2Placement rotation;
    int rotate = 0;
    // A zero axis or a negligible angle leaves this at 0 and is not treated as an error.
    if (axisDirection.LengthSquared() > 1e-24) {
        GkVector3d axis = axisDirection;
        status = axis.Unitize();
        if (status != 1000)
            return fail(status);
        if (gkos_Fabs(angleDegrees) > 1e-12) {
            rotation.RotateAboutAxisAtPoint(angleDegrees * 3.14159265358979323846 / 180.0, axisPoint, axis);
            rotate = 1;
        }
    }

    GkVector3d const chord = E - S;
    for (unsigned long i = 0; i < count; ++i) {
        GkVector3d u;
        double w = 1.0;
        status = copy->GetControlPoint(form, i, u, w);
        if (status != 1000)
            return fail(status);
        double t = 0.0;
        // t is the place along the chord, 0 at S and 1 at E, and weighs the two offsets. With V0
        // zero and V1 = (0,4,0), a point at t = 0.5 moves by (0,2,0).
        status = gkgu_LineClosestPoint(S, chord, u, t);
        if (status != 1000)
            return fail(status);
        u = u + V0 + (V1 - V0) * t;
        if (rotate) {
            GkVector3d r;
            rotation.TransformPoint(u, r);
            u = r;
        }
        status = copy->SetControlPoint(form, i, u, w);
        if (status != 1000)
            return fail(status);
    }
    out = copy;
    return 1000;
}

long GkBSplineCurve::CreateSimpleOffset(const GkContext& context, double tolerance, const GkVector3d& normal,
                                        double distance, GkBSplineCurve*& out) const
{
    long status;
    GkExtent1d const natural = GetNaturalInterval();
    // Tested ahead of the normal, so a zero distance yields a copy even when the normal is
    // unusable.
    if (gkos_Fabs(distance) < 1e-12) {
        GkCurve* copy = nullptr;
        status = Copy(context, copy);
        if (status != 1000) {
            OFFSET_REPORT(status);
            return status;
        }
        if (!copy) {
            OFFSET_REPORT(1006);
            return 1006;
        }
        out = static_cast<GkBSplineCurve*>(copy);
        return 1000;
    }
    if (normal.LengthSquared() < 1e-24) {
        OFFSET_REPORT(1007);
        return 1007;
    }
    GkContinuityType overall = GK_CONTINUITY_NO_KNOT;
    GkTA<GkContinuityType> perKnot(context);
    status = CalculateContinuities(overall, perKnot);
    if (status != 1000) {
        OFFSET_REPORT(status);
        return status;
    }
    // The offset direction follows the tangent and would jump at a corner, so a curve continuous
    // in position only is refused. The test relies on the order of the enumerators.
    if (!(overall > GK_CONTINUITY_POSITION)) {
        OFFSET_REPORT(1007);
        return 1007;
    }

    // An arc in the offset plane stays an arc about the same centre.
    GkAxis2Placement placement;
    double radius = 0.0, startAngle = 0.0, endAngle = 0.0;
    // Recognition at a hundredth of the tolerance means that replacing the curve by an arc uses up
    // little of the allowed error.
    if (IsArc(11, tolerance / 100.0, placement, radius, startAngle, endAngle)) {
        GkVector3d const z = placement.GetZAxis();
        double angle = 0.0;
        // The arc's axis may run along the normal or against it, within 1e-6 radians; an arc in
        // another plane goes on to the general offset below.
        if (z.AngleBetween(normal, angle) == 1000 && (angle < 1e-6 || angle > 3.14159265358979323846 - 1e-6)) {
            // Radius 5 and distance 2 give 7 when the axis runs along the normal and 3 when it
            // runs against it.
            radius += z.Dot(normal) > 0.0 ? distance : -distance;
            // The offset has passed through the centre. Radius 3 moved by -5 gives -2; radius 2
            // with X and Y both reversed describes the same points at the same angles, and Z keeps
            // its direction.
            if (radius < 0.0) {
                radius = -radius;
                status = placement.SetCanonical(placement.GetOrigin(), -placement.GetXAxis(), -placement.GetYAxis());
                if (status != 1000) {
                    OFFSET_REPORT(status);
                    return status;
                }
            }
            GkBSplineCurve* arc = nullptr;
            if (radius < tolerance) {
                status = CreateDegenerateCurve(context, 3, placement.GetOrigin(), arc);
                if (status != 1000) {
                    OFFSET_REPORT(status);
                    return status;
                }
            } else {
                status = CreateCircleSegment(context, 3, placement, radius, startAngle, endAngle,
                                             GK_NURB_CIRCLE_QUADRATIC, arc);
                if (status != 1000) {
                    OFFSET_REPORT(status);
                    return status;
                }
                // Gives the segment this curve's parameter interval. A null arc skips the step and
                // is caught just below.
                if (arc && (status = arc->EditParameterization(natural)) != 1000) {
                    OFFSET_REPORT(status);
                    delete arc;
                    return status;
                }
            }
            if (!arc) {
                OFFSET_REPORT(1006);
                return 1006;
            }
            out = arc;
            return 1000;
        }
    }

    GkOffsetCurve offset(3, *this, natural, normal, distance);
    offset.OnStack(&context);
    GkVector3d origin, span;
    // The offset of a straight curve is straight too, so its two end points are enough to build
    // it.
    if (IsLine(11, tolerance / 100.0, origin, span)) {
        GkVector3d a, b;
        status = offset.EvaluatePoint(natural.GetMin(), a);
        if (status == 1000)
            status = offset.EvaluatePoint(natural.GetMax(), b);
        if (status != 1000) {
            OFFSET_REPORT(status);
            return status;
        }
        GkBSplineCurve* line = nullptr;
        status = CreateLineSegment(context, 3, a, b, line, 1);
        if (status != 1000) {
            OFFSET_REPORT(status);
            return status;
        }
        if (!line) {
            OFFSET_REPORT(1006);
            return 1006;
        }
        status = line->EditParameterization(natural);
        if (status != 1000) {
            OFFSET_REPORT(status);
            delete line;
            return status;
        }
        out = line;
        return 1000;
    }

    // The two ends suffice as breakpoints: curves with corners were refused above, so there is
    // none inside to mark.
    GkTA<double> breakpoints(context);
    breakpoints.Add(natural.GetMin());
    breakpoints.Add(natural.GetMax());
    double deviation = 0.0;
    GkBSplineCurve* approximation = nullptr;
    status = offset.ApproximateCurve(context, GK_APPROX_HERMITE_SPANS, breakpoints, tolerance, deviation,
                                     approximation, 0);
    if (status != 1000) {
        OFFSET_REPORT(status);
        return status;
    }
    if (!approximation) {
        OFFSET_REPORT(1006);
        return 1006;
    }
    out = approximation;
    return 1000;
}
