// Bending one end of a B-spline curve into a required state by moving the
// control points next to it, with the far part of the curve left in place.

#include "GkBSplineCurve.h"

#include "GkAxis2Placement.h"
#include "GkContext.h"
#include "GkObjDelete.h"
#include "gkos_math.h"

#include <cmath>

namespace {

// Reshapes a curve in place by moving a run of control points counted inwards from one end.
// MorphWithTransform carries out the moves, rotating and shifting the run at full strength or with
// a fall-off along it. MorphContinuity works out which moves are needed, first for a new end
// position, then for a direction or derivatives there, and starts those later runs one or more
// points in so that the end stays put. Status 1000 is success; on anything else both return at
// once, and points already written keep their new places.
constexpr double kPi = 3.141592653589793;

// Index of run element j counted from the chosen end; N when outside.
unsigned long my_run_index(GkOrTy end, unsigned long first, unsigned long j, unsigned long N)
{
    unsigned long const k = first + j;
    // N is no valid index, so callers take it as the signal to stop. With N = 6, end 2 and first
    // 1, j = 0 gives 4 and j = 5 gives N.
    if (k >= N)
        return N;
    return end == 2 ? N - 1 - k : k;
}

} // namespace

// A count of 0 takes every point from first to the other end, and too long a count stops where the
// points run out. The rotation comes before the shift, and the same factor f scales both.
long GkBSplineCurve::MorphWithTransform(GkOrTy end, unsigned long first, unsigned long count, int blend,
                                        const GkVector3d& translation, const GkVector3d& axisPoint,
                                        const GkVector3d& axisDirection, double angleDegrees)
{
    GkControlPointFormType const form = IsRational() ? GK_POINT_FORM_EUCLIDEAN_WEIGHT : GK_POINT_FORM_EUCLIDEAN;
    unsigned long const N = GetNumberControlPoints();
    if (count == 0)
        count = N > first ? N - first : 0;
    long status = 1000;
    double total = 0.0;
    if (blend) {
        GkVector3d previous(0.0, 0.0, 0.0);
        for (unsigned long j = 0; j < count; ++j) {
            unsigned long const i = my_run_index(end, first, j, N);
            if (i == N)
                break;
            GkVector3d p;
            double w = 0.0;
            status = GetControlPoint(form, i, p, w);
            if (status != 1000) {
                GK_REPORT(status);
                return status;
            }
            if (j > 0)
                total += (p - previous).Length();
            previous = p;
        }
    }
    double run = 0.0;
    GkVector3d previous(0.0, 0.0, 0.0);
    for (unsigned long j = 0; j < count; ++j) {
        unsigned long const i = my_run_index(end, first, j, N);
        if (i == N)
            break;
        GkVector3d p;
        double w = 0.0;
        status = GetControlPoint(form, i, p, w);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        double f = 1.0;
        if (blend && j > 0) {
            // Three evenly spaced points get f = 1, 0.5 and 0: the first moves in full and the
            // last stays where it is.
            run += (p - previous).Length();
            // Coincident run elements have no length to fall off along: the
            // whole run moves as its first element.
            if (total > 0.0)
                f = (std::cos(kPi * run / total) + 1.0) / 2.0;
        }
        // Kept before p is moved, so that run adds up the same unmoved distances as total and
        // reaches it at the last point.
        previous = p;
        double const radians = kPi * f * angleDegrees / 180.0;
        if (gkos_Fabs(radians) > 1e-12) {
            GkAxis2Placement rotation;
            rotation.RotateAboutAxisAtPoint(radians, axisPoint, axisDirection);
            GkVector3d turned;
            rotation.TransformPoint(p, turned);
            p = turned;
        }
        GkVector3d const shift = f * translation;
        if (shift.Length() > 1e-12)
            p = p + shift;
        status = SetControlPoint(form, i, p, w);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
    }
    return 1000;
}

// Type 1 turns the end leg square to vectors[0], type 2 turns it to point against vectors[0], type
// 3 also sets its length, and types 4 to 6 work from derivatives. Any other type stops after the
// optional end move.
long GkBSplineCurve::MorphContinuity(unsigned long type, GkOrTy end, unsigned long count, int blend,
                                     GkVector3d* endPoint, const GkTA<GkVector3d>& vectors, double scale)
{
    GkVector3d const zero(0.0, 0.0, 0.0);
    long status = 1000;
    if (endPoint) {
        GkExtent1d const natural = GetNaturalInterval();
        GkVector3d at;
        status = EvaluatePoint(end == 2 ? natural.GetMax() : natural.GetMin(), at);
        if (status == 1000)
            status = MorphWithTransform(end, 0, count, blend, *endPoint - at, at, GkVector3d(1.0, 1.0, 1.0), 0.0);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
    }
    if (type < 1 || type > 6)
        return 1000;
    // Type 5 needs the third entry too, because D3 is formed from vectors[2] for each of the types
    // 4 to 6.
    if (vectors.GetSize() < (type >= 4 ? 3UL : 1UL)) {
        GK_REPORT(1007);
        return 1007;
    }
    GkControlPointFormType const form = IsRational() ? GK_POINT_FORM_EUCLIDEAN_WEIGHT : GK_POINT_FORM_EUCLIDEAN;
    unsigned long const N = GetNumberControlPoints();
    if (N < 2) {
        GK_REPORT(1007);
        return 1007;
    }
    unsigned long const iE = end == 2 ? N - 1 : 0;
    unsigned long const iF = end == 2 ? N - 2 : 1;
    GkVector3d E, F;
    double w = 0.0;
    status = GetControlPoint(form, iE, E, w);
    if (status == 1000)
        status = GetControlPoint(form, iF, F, w);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    GkVector3d const a = F - E;
    GkVector3d const V = vectors[0];

    if (type == 1) {
        // A cross product. With V = (0,0,1) and a = (1,0,1) the axis is (0,1,0) and across is
        // (1,0,0), so a 45 degree turn lays the leg into the plane square to V.
        GkVector3d axis = V * a;
        // A leg parallel to V, or without length, yields no axis, so one is taken from the vectors
        // built around V.
        if (axis.LengthSquared() < 1e-24) {
            GkVector3d z, y;
            status = V.MakeUnitOrthoVectors(nullptr, z, axis, y);
            if (status != 1000) {
                GK_REPORT(status);
                return status;
            }
        }
        status = axis.Unitize();
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        GkVector3d const across = axis * V;
        if (!(across.LengthSquared() > 1e-24))
            return 1000;
        double angle = 0.0;
        status = axis.CCWAngleBetween(a, across, angle);
        if (status == 1000)
            status = MorphWithTransform(end, 1, count, blend, zero, E, axis, angle * 180.0 / kPi);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        return 1000;
    }

    if (type == 2 || type == 3) {
        // The leg runs inwards, so V is meant as a direction out of the curve. For a leg (1,0,0)
        // and V = (0,-1,0), h is (0,0,1) and the turn is 90 degrees.
        GkVector3d h = a * (-V);
        if (h.LengthSquared() < 1e-24) {
            // Already along the wanted direction: a type 3 still owes the
            // leg its length; against it, nothing is done.
            if (type == 2 || !(a.Dot(-V) > 0.0))
                return 1000;
            // Only fills the axis argument: the move below passes an angle of 0, so nothing is
            // turned about it.
            h = GkVector3d(0.0, 0.0, 1.0);
        } else {
            status = h.Unitize();
            if (status != 1000) {
                GK_REPORT(status);
                return status;
            }
            double angle = 0.0;
            status = h.CCWAngleBetween(a, -V, angle);
            if (status == 1000)
                status = MorphWithTransform(end, 1, count, blend, zero, E, h, angle * 180.0 / kPi);
            if (status != 1000) {
                GK_REPORT(status);
                return status;
            }
        }
        if (type == 3) {
            status = GetControlPoint(form, iE, E, w);
            if (status == 1000)
                status = GetControlPoint(form, iF, F, w);
            if (status != 1000) {
                GK_REPORT(status);
                return status;
            }
            GkVector3d leg = F - E;
            if (leg.LengthSquared() > 1e-24) {
                leg = leg * (1.0 / leg.Length());
                // A cubic Bezier span over a unit interval has an end derivative of three times
                // its leg: a V of length 6 with scale 0.5 asks for a leg of 1.
                GkVector3d const target = E + leg * (V.Length() * scale / 3.0);
                status = MorphWithTransform(end, 1, count, blend, target - F, E, h, 0.0);
                if (status != 1000) {
                    GK_REPORT(status);
                    return status;
                }
            }
        }
        return 1000;
    }

    // Types 4 to 6: end derivatives, through a fitted curve whose legs are
    // copied onto this one.
    if (end != 1 && end != 2)
        return 1000;
    GkContext work(1000, 200, 200, 200);
    GkExtent1d const natural = GetNaturalInterval();
    GkVector3d startD[4], endD[4];
    status = Evaluate(natural.GetMin(), 3, 1, startD);
    if (status == 1000)
        status = Evaluate(natural.GetMax(), 3, 1, endD);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    GkVector3d const* own = end == 1 ? startD : endD;
    double s = scale;
    if (type == 4) {
        // The curve's own speed at that end; a zero direction has no speed.
        if (!(V.LengthSquared() > 1e-24)) {
            GK_REPORT(1007);
            return 1007;
        }
        // Speeding up the parameter by s multiplies the k-th derivative by s to the power k. An
        // own speed of 6 and a V of length 2 give s = 3, and so a factor of 9 on D2.
        s = own[1].Length() / V.Length();
    }
    // V points out of the curve while the parameter runs into it at the start, hence the minus
    // there.
    GkVector3d D1 = (end == 1 ? -1.0 : 1.0) * s * V;
    GkVector3d D2 = (s * s) * vectors[1];
    GkVector3d D3 = (s * s * s) * vectors[2];
    unsigned long const degree = GetDegree();

    GkBSplineCurve* fitted = nullptr;
    // D1, D2 and D3 are captured by reference, so a second call after rescaling them fits anew. In
    // each list the start entry precedes the end entry, second derivatives come before third ones,
    // and the other end gets zero vectors.
    auto fit = [&]() -> long {
        GkTA<GkVector3d> points(work), tangents(work), derivatives(work);
        points.Add(startD[0]);
        points.Add(endD[0]);
        tangents.Add(end == 1 ? D1 : zero);
        tangents.Add(end == 2 ? D1 : zero);
        derivatives.Add(end == 1 ? D2 : zero);
        derivatives.Add(end == 2 ? D2 : zero);
        if (type != 5) {
            derivatives.Add(end == 1 ? D3 : zero);
            derivatives.Add(end == 2 ? D3 : zero);
        }
        delete fitted;
        fitted = nullptr;
        return CreateInterpolatingCurve(work, (GkCurveParameterizationType)0, 3, degree, points, tangents,
                                        &derivatives, 0, fitted);
    };
    status = fit();
    GkObjDelete guard(fitted);
    if (status == 1000 && !fitted)
        status = 1006;
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    unsigned long M = fitted->GetNumberControlPoints();
    GkControlPointFormType const fittedForm =
        fitted->IsRational() ? GK_POINT_FORM_EUCLIDEAN_WEIGHT : GK_POINT_FORM_EUCLIDEAN;
    if (type == 4) {
        GkVector3d q0, q1;
        double qw = 0.0;
        status = fitted->GetControlPoint(fittedForm, end == 1 ? 0 : M - 1, q0, qw);
        if (status == 1000)
            status = fitted->GetControlPoint(fittedForm, end == 1 ? 1 : M - 2, q1, qw);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        double const fittedLeg = (q1 - q0).Length();
        if (fittedLeg > 0.0) {
            // Brings the fitted first leg towards the length of the curve's own: an own leg of 2
            // against a fitted 1 doubles D1 and quadruples D2 before the second fit.
            double const ratio = a.Length() / fittedLeg;
            D1 = ratio * D1;
            D2 = (ratio * ratio) * D2;
            if (end == 1)
                D3 = (ratio * ratio * ratio) * D3;
            status = fit();
            guard.SetObj(fitted);
            if (status == 1000 && !fitted)
                status = 1006;
            if (status != 1000) {
                GK_REPORT(status);
                return status;
            }
            M = fitted->GetNumberControlPoints();
        }
    }
    // At a clamped end the k-th derivative depends on the first k + 1 control points, so a third
    // derivative needs a third leg.
    unsigned long const legs = type == 6 ? 3 : 2;
    unsigned long runCount = count;
    for (unsigned long k = 1; k <= legs; ++k) {
        if (k >= N || k >= M)
            break;
        GkVector3d target, current;
        double tw = 0.0, cw = 0.0;
        // Both points are read anew on each pass, because a run moved for one k also shifts points
        // further in. Working inwards matters: later runs start at k and leave the points already
        // placed alone.
        status = fitted->GetControlPoint(fittedForm, end == 1 ? k : M - 1 - k, target, tw);
        if (status == 1000)
            status = GetControlPoint(form, end == 1 ? k : N - 1 - k, current, cw);
        if (status == 1000)
            status = MorphWithTransform(end, k, runCount, blend, target - current, zero, GkVector3d(1.0, 0.0, 0.0),
                                        0.0);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        // The run keeps its inner limit while its start moves in: a count of 4 covers points 1 to
        // 4, then 2 to 4, then 3 to 4. It must not drop from 1 to 0, which would mean the whole
        // rest of the curve.
        if (runCount > 1)
            --runCount;
    }
    return 1000;
}
