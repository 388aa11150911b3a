// Points held on curves by attachment curves, and the queries a host asks
// at a point: whether it is held, and whether curves meet there and how
// smoothly.

#include "GkSketch.h"

#include "GkCurve.h"
#include "GkSketchInternal.h"
#include "GkSolutionArray.h"

namespace {

// Classifies the angle between two outgoing directions.
void my_Smoothness(double degrees, int& smooth, int& nearlySmooth)
{
    // The directions both point away from the joint, so a straight passage measures 180 degrees.
    // 180 sets smooth, 170 sets nearlySmooth, 165 sets neither. The flags are not cleared here, so
    // they add up over several pairs of curves.
    if (degrees > 179.99)
        smooth = 1;
    else if (degrees > 165.0)
        nearlySmooth = 1;
}

} // namespace

// Picks the curve whose single solution has the smallest value, then ties the point to it with a
// new point curve. Returns 1000 also when no curve qualifies, and the point is then unchanged.
long GkSketchPoint::OntoCurve()
{
    return gksk_Guarded(__LINE__, [&]() -> long {
        if (!m_executive)
            return 1000;
        GkTA<GkSketchCurve*> curves(0, nullptr, 0);
        m_executive->GetSketchCurves(curves, 0);
        double best = 1e20, parameter = 0.0;
        GkSketchCurve* chosen = nullptr;
        for (unsigned long i = 0; i < curves.GetSize(); ++i) {
            GkSketchCurve* c = curves[i];
            unsigned long at = 0;
            // Curves without geometry cannot be searched, and a curve that already lists this
            // point would be held by itself.
            if (!c->m_curve || c->m_points.FindElement(this, at))
                continue;
            const GkExtent1d natural = c->m_curve->GetNaturalInterval();
            GkSolution buffer[4];
            GkSolutionArray solutions(4, buffer);
            const long status = c->m_curve->GlobalPointSolve(natural, 3, m_position, 1e-6, nullptr, nullptr, 0,
                                                             solutions);
            if (status != 1000) {
                GK_SKETCH_REPORT(status);
                return status;
            }
            // A curve counts when the solver gives exactly one solution. The comparison is strict,
            // so on a tie the curve found earlier stays chosen.
            if (solutions.GetSize() != 1 || !(solutions[0].m_sStart.m_dValue < best))
                continue;
            double fraction = 0.0;
            // The parameter is kept relative to the natural interval, the same form
            // IsConstrainedToCurve hands back.
            if (natural.Inversion(solutions[0].m_sStart[0], fraction) != 1000)
                continue;
            best = solutions[0].m_sStart.m_dValue;
            chosen = c;
            parameter = fraction;
        }
        if (!chosen)
            return 1000;
        m_pointType = GK_SPT_ON_CURVE;
        GkSketchCurve* holder = new (m_executive) GkSketchCurve(GK_SCT_POINT, GK_SKC_SUPPORT, m_executive);
        if (!holder)
            return 1002;
        // The new curve is taken from its present place in the list and put directly behind the
        // curve it refers to.
        m_executive->m_curveList->Remove(holder);
        m_executive->m_curveList->InsertAfter(holder, chosen);
        holder->AddSketchPoint(this);
        holder->SetClassification(GK_SKC_SUPPORT);
        // One reference and one stored value describe the attachment; IsConstrainedToCurve accepts
        // a point curve just when it has a single reference.
        holder->ReferenceCurve(chosen);
        holder->AddDoubleValue(parameter);
        return 1000;
    });
}

// Points are handled one after another, so a later point sees the curve list with the point curves
// added for earlier ones. The status of a single point is dropped.
long GkSketchExecutive::VerticesOntoCurve(const GkTA<GkSketchPoint*>& points)
{
    return gksk_Guarded(__LINE__, [&]() -> long {
        for (unsigned long i = 0; i < points.GetSize(); ++i)
            points[i]->OntoCurve();
        return 1000;
    });
}

// Tells whether the point really lies on the curve it is attached to, by geometry and not by links
// alone. On 0, curve is null and parameter untouched, but pointCurve may still be set.
int GkSketchPoint::IsConstrainedToCurve(GkSketchCurve*& curve, GkSketchCurve*& pointCurve, double& parameter)
{
    curve = nullptr;
    pointCurve = nullptr;
    return gksk_Guarded(__LINE__, [&]() -> int {
        if (m_pointType != GK_SPT_ON_CURVE)
            return 0;
        // With several point curves the last one is reported.
        for (unsigned long i = 0; i < m_curves.GetSize(); ++i)
            if (m_curves[i]->m_curveType == GK_SCT_POINT)
                pointCurve = m_curves[i];
        for (unsigned long i = 0; i < m_curves.GetSize(); ++i) {
            const GkSketchCurve* c = m_curves[i];
            if ((c->m_curveType != GK_SCT_POINT && c->m_curveType != GK_SCT_PIECE) ||
                c->m_referenceCurves.GetSize() != 1)
                continue;
            GkSketchCurve* r = c->m_referenceCurves[0];
            // A reference without geometry holds nothing.
            const GkCurve* g = r->m_curve;
            if (!g)
                continue;
            const GkExtent1d natural = g->GetNaturalInterval();
            // The tolerance follows the curve's size: a length of 200 gives 0.002.
            const double tol = 10.0 * 1e-6 * g->ApproximateLength(natural, 5);
            int found = 0;
            double t = 0.0, distance = 0.0;
            const long status = g->DropPoint(natural, m_position, nullptr, tol, nullptr, found, t, distance);
            if (status != 1000) {
                GK_SKETCH_REPORT(status);
                continue;
            }
            double fraction = 0.0;
            // The first curve that holds the point ends the search. A failed or empty drop moves
            // on to the next candidate.
            if (found && natural.Inversion(t, fraction) == 1000) {
                parameter = fraction;
                curve = r;
                return 1;
            }
        }
        return 0;
    });
}

// Returns 1 when the point lies on a curve that counts, 0 when not, and the kernel's status when
// an evaluation or angle fails, so a caller has to expect values other than 0 and 1. compared says
// whether two directions were really measured; without it, the smoothness flags being 0 proves
// nothing.
long GkSketchPoint::IsOnCurve(int& joint, int& compared, int& smooth, int& nearlySmooth)
{
    joint = compared = smooth = nearlySmooth = 0;
    return gksk_Guarded(__LINE__, [&]() -> long {
        long result = 0;
        int havePrevious = 0;
        GkVector3d previous(0, 0, 0);
        const GkSketchCurve* previousCurve = nullptr;
        for (unsigned long i = 0; i < m_curves.GetSize(); ++i) {
            const GkSketchCurve* c = m_curves[i];
            const GkSketchCurveType type = c->m_curveType;
            // For these types the point need not be an end of the curve.
            if (type == GK_SCT_BEZIER || type == GK_SCT_INTERPOLATED || type == GK_SCT_CIRCLE_3_POINTS)
                result = 1;
            if (type == GK_SCT_POINT && c->m_classType == GK_SKC_SUPPORT && c->m_longData.GetSize() &&
                c->m_longData[0] == GK_BPT_BROKEN) {
                joint = 1;
                const GkSketchCurve* d = c->m_dependentCurves.GetSize() == 1 ? c->m_dependentCurves[0] : nullptr;
                // The two tangent handles are compared when this point is their anchor. Both
                // vectors start at the point, so handles in one straight line measure 180 degrees.
                if (GetAssocBezierPoint(0, d) == this) {
                    const GkSketchPoint* f = GetAssocBezierPoint(GK_SPT_OUT_TANGENT, d);
                    const GkSketchPoint* k = GetAssocBezierPoint(GK_SPT_IN_TANGENT, d);
                    if (f && k) {
                        compared = 1;
                        double angle = 0.0;
                        const long status = (f->m_position - m_position).AngleBetween(k->m_position - m_position, angle);
                        if (status != 1000) {
                            GK_SKETCH_REPORT(status);
                            return status;
                        }
                        my_Smoothness(angle * 180.0 / 3.141592653589793, smooth, nearlySmooth);
                    }
                }
            }
            const unsigned long n = c->m_points.GetSize();
            const int first = n && c->m_points[0] == this;
            const int last = n && c->m_points[n - 1] == this;
            const int ends = type == 0 || type == 1 || type == 2 || type == 3 || type == 4 || type == 5 || type == 8 ||
                             type == 15 || type == 16 || type == 17 || type == 22;
            // From here on the point must be the first or last entry of one of the listed types.
            if (!(first || last) || !ends)
                continue;
            joint = 1;
            result = 1;
            if (!c->m_curve)
                continue;
            const GkExtent1d natural = c->m_curve->GetNaturalInterval();
            GkVector3d v[2];
            GkVector3d t;
            long status = 1000;
            // The tangent at the end is reversed so that both cases point away from the joint. A
            // line arriving along (1,0,0) gives (-1,0,0), one leaving along (1,0,0) keeps it, and
            // the angle is 180. A closed curve listed twice in a row gives its start first and,
            // through previousCurve, its end the second time.
            if (first && c != previousCurve) {
                status = c->m_curve->Evaluate(natural.GetMin(), 1, 1, v);
                t = v[1];
            } else {
                status = c->m_curve->Evaluate(natural.GetMax(), 1, 1, v);
                t = -v[1];
            }
            if (status != 1000) {
                GK_SKETCH_REPORT(status);
                return status;
            }
            // Zero tangents have no angle and are not compared. The comparison is with the curve
            // evaluated just before, so three curves give two pairs, not three.
            if (havePrevious && t.LengthSquared() > 1e-24 && previous.LengthSquared() > 1e-24) {
                compared = 1;
                double angle = 0.0;
                status = t.AngleBetween(previous, angle);
                if (status != 1000) {
                    GK_SKETCH_REPORT(status);
                    return status;
                }
                my_Smoothness(angle * 180.0 / 3.141592653589793, smooth, nearlySmooth);
            }
            previous = t;
            havePrevious = 1;
            previousCurve = c;
        }
        return result;
    });
}
