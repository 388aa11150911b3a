// Corners at sketch points: a fillet arc, a chamfer or a blend between the
// two curves that end at a point with a corner radius, the curves trimmed
// back to where the corner touches them.

#include "GkSketch.h"

#include "GkAttribute.h"
#include "GkAxis2Placement.h"
#include "GkBSplineCurve.h"
#include "GkBlendCurve.h"
#include "GkCurve.h"
#include "GkSArray.h"
#include "GkSketchInternal.h"
#include "GkSolutionArray.h"

namespace {

// Rebuilds the geometry of the corner at a sketch point and shortens the two curves that meet
// there. UpdatePoint picks two curve ends, kept as my_Side entries, solves for the parameters
// where the corner touches them, then builds an arc through my_Arc, a straight segment or a blend,
// as m_cornerType asks. The result goes into the m_curve of a corner sketch curve, which is
// created on first need. The neighbours are trimmed last, once the geometry exists, so a corner
// that can't be built leaves them as they were. Status 1000 means success throughout.
struct my_Side {
    GkSketchCurve* curve;
    double fraction;
    GkExtent1d interval;
};

// The circular fillet from Q1 to Q2 about M; none when the angle is degenerate.
GkBSplineCurve* my_Arc(const GkContext& context, const GkVector3d& m, const GkVector3d& q1, const GkVector3d& q2,
                       double r)
{
    const GkVector3d a = q1 - m, b = q2 - m;
    double angle = 0.0;
    // The first leg becomes the X axis of the arc's plane, so it must have a length. The limit is
    // on the squared length: 1e-24 stands for a leg of 1e-12.
    if (a.LengthSquared() < 1e-24 || a.AngleBetween(b, angle) != 1000)
        return nullptr;
    // The angle arrives in radians and the segment is swept in degrees: 1.5708 becomes 90.
    angle = angle * 180.0 / 3.141592653589793;
    GkVector3d x = a;
    if (x.Unitize() != 1000)
        return nullptr;
    // The double cross product keeps the part of b that is perpendicular to x. With x = (1,0,0)
    // and b = (3,4,0) it gives (0,4,0), so Y leans towards Q2 and a positive sweep from X runs
    // from Q1 to Q2. Legs in line with each other give a zero vector, which leaves the plane open,
    // and no arc is made.
    GkVector3d y = (x * b) * x;
    if (y.LengthSquared() < 1e-24 || y.Unitize() != 1000)
        return nullptr;
    GkAxis2Placement placement;
    if (placement.SetCanonical(m, x, y) != 1000)
        return nullptr;
    if (gkos_Fabs(angle) < 1e-6 || gkos_Fabs(angle - 360.0) < 1e-6)
        return nullptr;
    GkBSplineCurve* arc = nullptr;
    if (GkBSplineCurve::CreateCircleSegment(context, 3, placement, r, 0.0, angle, GK_NURB_CIRCLE_QUADRATIC, arc) !=
        1000) {
        // The pointer starts as null, so this delete holds whether or not the failed call had made
        // a curve.
        delete arc;
        return nullptr;
    }
    return arc;
}

} // namespace

long GkSketchPoint::UpdatePoint(const GkContext& context)
{
    return gksk_Guarded(__LINE__, [&]() -> long {
        // The corner geometry belongs to the corner curve alone; the point's
        // own field is never set, so nothing is freed twice.
        delete m_cornerCurve;
        m_cornerCurve = nullptr;
        GkTA<GkSketchCurve*> candidates(0, nullptr, 0);
        GetSketchCurvesOriginals(candidates);
        if (!candidates.GetSize())
            return 1000;
        GkSketchCurve* corner = nullptr;
        // If several corner curves meet at the point, the last one in the list is the one reused.
        for (unsigned long i = 0; i < candidates.GetSize(); ++i)
            if (candidates[i]->m_curveType == GK_SCT_CORNER)
                corner = candidates[i];
        // Having no corner is a success, not an error: the old geometry goes, while the corner
        // curve itself stays in the sketch for a later radius to fill.
        auto clear = [&]() -> long {
            if (corner) {
                delete corner->m_curve;
                corner->m_curve = nullptr;
            }
            return 1000;
        };
        const double r = GetCornerRadius();
        // Written as a negated comparison so that a NaN radius also ends here.
        if (!(r > 0.0))
            return clear();

        my_Side sides[2];
        int taken = 0;
        for (unsigned long i = 0; i < candidates.GetSize() && taken < 2; ++i) {
            GkSketchCurve* c = candidates[i];
            const unsigned long n = c->m_points.GetSize();
            if (c->m_curveType == GK_SCT_CORNER || c->m_classType != GK_SKC_NORMAL || !n)
                continue;
            // The fraction says which end of the curve lies at the point, and it also places the
            // solver's start guess just inside that end.
            if (c->m_points[0] == this && taken < 2)
                sides[taken++] = my_Side{c, 0.001, c->m_interval};
            // No else here: a closed curve that starts and ends at this point supplies both sides.
            // The count is tested again because the line above may have filled the second slot.
            if (c->m_points[n - 1] == this && taken < 2)
                sides[taken++] = my_Side{c, 0.999, c->m_interval};
        }
        if (taken < 2 || !sides[0].curve->m_curve || !sides[1].curve->m_curve)
            return clear();
        const GkCurve* k1 = sides[0].curve->m_curve;
        const GkCurve* k2 = sides[1].curve->m_curve;
        const GkExtent1d i1 = sides[0].interval, i2 = sides[1].interval;
        const double s1 = sides[0].fraction, s2 = sides[1].fraction;

        // The added 1.0 keeps the tolerance from vanishing on tiny curves; a length of 100 gives
        // 1.01e-4.
        const double tol = 1e-6 * (k1->ApproximateLength(i1, 5) + 1.0);
        int found = 0;
        GkSolution solution;
        // Looks for a centre at distance r from both curves. A failed status is treated like no
        // solution, so that the other corner types can still try their second method below.
        if (k1->LocalCurveSolve(i1, *k2, i2, 20, tol, &r, nullptr, i1.Evaluate(s1), i2.Evaluate(s2), found,
                                solution) != 1000)
            found = 0;
        double t1 = 0.0, t2 = 0.0;
        GkVector3d m(0, 0, 0);
        if (found) {
            // The solution is packed as the parameter on the first curve, the parameter on the
            // second, then the three coordinates of the centre.
            t1 = solution.m_sStart[0];
            t2 = solution.m_sStart[1];
            m = GkVector3d(solution.m_sStart[2], solution.m_sStart[3], solution.m_sStart[4]);
        } else if (m_cornerType != 0) {
            // The feet at distance r from the corner end of the first curve;
            // the kernel's solve takes the distance squared.
            GkVector3d e;
            k1->EvaluatePoint(s1 <= 0.5 ? i1.GetMin() : i1.GetMax(), e);
            const double tol2 = 1e-6 * (r + 1.0);
            // The same corner end e serves both curves, and the second is not searched unless the
            // first has a foot. With r = 3 the value handed over is 9.
            const double squared = r * r;
            GkSolution first, second;
            int f1 = 0, f2 = 0;
            long status = k1->LocalPointSolve(k1->GetNaturalInterval(), 6, e, &tol2, &squared, nullptr,
                                              i1.Evaluate(s1), f1, first);
            if (status != 1000) {
                GK_SKETCH_REPORT(status);
                return status;
            }
            if (f1) {
                status = k2->LocalPointSolve(k2->GetNaturalInterval(), 6, e, &tol2, &squared, nullptr,
                                             i2.Evaluate(s2), f2, second);
                if (status != 1000) {
                    GK_SKETCH_REPORT(status);
                    return status;
                }
            }
            if (f1 && f2) {
                found = 1;
                t1 = first.m_sStart[0];
                t2 = second.m_sStart[0];
                // This is the corner itself, not an arc centre. Nothing reads it as one, since
                // this branch excludes type 0 and my_Arc is called for that type alone.
                m = e;
            }
        }
        if (!found)
            return clear();

        GkVector3d q1, q2;
        k1->EvaluatePoint(t1, q1);
        k2->EvaluatePoint(t2, q2);
        GkBSplineCurve* geometry = nullptr;
        if (m_cornerType == 0) {
            geometry = my_Arc(context, m, q1, q2, r);
        } else if (m_cornerType == 1) {
            // Feet that coincide leave the geometry null, which ends in clear() below and not in
            // an error.
            if (q1.DistanceBetween(q2) > 1e-6 * (q1.GetMaxDimension() + 1.0)) {
                const long status = GkBSplineCurve::CreateLineSegment(context, 3, q1, q2, geometry, 1);
                if (status != 1000) {
                    delete geometry;
                    GK_SKETCH_REPORT(status);
                    return status;
                }
            }
        } else {
            GkVector3d d1[4], d2[4];
            k1->Evaluate(t1, 3, 1, d1);
            k2->Evaluate(t2, 3, 1, d2);
            // The blend has to run towards the corner on the first curve and away from it on the
            // second. A first curve that starts at the corner is therefore taken against its
            // parameter (-1), while a second curve that starts there is taken along it (+1).
            const double sign1 = s1 < 0.5 ? -1.0 : 1.0;
            const double sign2 = s2 > 0.5 ? -1.0 : 1.0;
            GkTA<GkVector3d> first(0, nullptr, 0), second(0, nullptr, 0);
            for (int k = 1; k <= 3; ++k) {
                first.Add(sign1 * d1[k]);
                second.Add(sign2 * d2[k]);
            }
            // Type 2 asks for continuity 1, type 3 for continuity 2, and so on.
            const unsigned long continuity = m_cornerType - 1;
            const double accuracy = 1e-6 * (d1[0].GetMaxDimension() + 1.0);
            GkSArray<GkBlendPoint> stations(context);
            stations.Add(GkBlendPoint(d1[0], first, continuity, nullptr, 1.0, 0.0, 0.0));
            stations.Add(GkBlendPoint(d2[0], second, continuity, nullptr, 1.0, 0.0, 0.0));
            {
                GkBlendCurve blend(GK_BLEND_CURVE_BLEND_THROUGH, stations, continuity, 1.0, 3, 0.0, 0, 0, 0);
                blend.SetAccuracy(accuracy);
                blend.SetFairBlend(1);
                const double gap = d1[0].DistanceBetween(d2[0]);
                // A blend that fails counts as no corner and is not passed on as an error, unlike
                // the chamfer's status above.
                if (gap > accuracy && blend.CreateBlendCurve(context, gap, geometry) != 1000) {
                    delete geometry;
                    geometry = nullptr;
                }
            }
            // The stations are ended by hand, after the inner scope has closed the blend that was
            // built from them.
            for (unsigned long i = 0; i < stations.GetSize(); ++i)
                stations[i].~GkBlendPoint();
        }
        if (!geometry)
            return clear();

        if (!corner) {
            if (!m_executive) {
                // No sketch curve holds the geometry yet, so this early return has to free it.
                delete geometry;
                GK_SKETCH_REPORT(1006);
                return 1006;
            }
            corner = new (m_executive) GkSketchCurve(GK_SCT_CORNER, GK_SKC_NORMAL, m_executive);
            corner->AddSketchPoint(this);
        } else {
            delete corner->m_curve;
        }
        corner->m_curve = geometry;
        // Marks the geometry with the id of its point. my_Piece looks for the same attribute
        // number and takes it off its copies.
        GkTagAttribute* tag =
            new (context) GkTagAttribute(106, (long)m_id, 0, 0, 0, 0, 0, 0, 0, GK_ATTR_COPY_DELETE);
        if (tag)
            geometry->AddAttribute(tag);

        const double feet[2] = {t1, t2};
        for (int k = 0; k < 2; ++k) {
            GkSketchCurve* c = sides[k].curve;
            // The end at the corner moves to the foot and the other end is read afresh from the
            // curve. If both sides are one closed curve on [0,10] with feet 2 and 9, the first
            // pass gives [2,10] and the second [2,9].
            if (sides[k].fraction < 0.5)
                c->m_interval = GkExtent1d(feet[k], c->m_interval.GetMax());
            else
                c->m_interval = GkExtent1d(c->m_interval.GetMin(), feet[k]);
        }
        for (int k = 0; k < 2; ++k)
            if (k == 0 || sides[1].curve != sides[0].curve)
                if (sides[k].curve->m_curve)
                    sides[k].curve->m_curve->Trim(sides[k].curve->m_interval);
        return 1000;
    });
}
