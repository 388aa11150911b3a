// A constant-radius blend between a bare surface and a curve: a ball of the
// radius rolls with its centre on the caller's centre curve, touching the
// surface; each section is the circular arc about the centre from the
// ball's foot on the surface to the rail curve, and the arcs are skinned.

#include "GkFilletExecutive.h"

#include "GkFilletExecutiveInternal.h"

#include "GkAxis2Placement.h"
#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkCurve.h"
#include "GkExtent1d.h"
#include "GkExtent2d.h"
#include "GkOffsetSurface.h"
#include "GkSolutionArray.h"
#include "GkSurface.h"
#include "GkTArray.h"
#include "GkVector3d.h"
#include "gkos_error.h"

#include <cmath>

// Reports name the family, whichever of its sources they come from.
#undef GK_FILE
#define GK_FILE "GkFilletExecutive"



namespace {

double const s_dPi = 3.14159265358979323846;

// The solution with the smallest value; the first on ties. Not empty.
GkSolution* my_get_best_solution(GkSolutionArray& solutions)
{
    GkSolution* best = nullptr;
    double smallest = 1e20;
    for (unsigned long i = 0; i < solutions.GetSize(); ++i) {
        if (!best || solutions[i].m_sEnd.m_dValue < smallest) {
            best = &solutions[i];
            smallest = solutions[i].m_sEnd.m_dValue;
        }
    }
    return best;
}

// Where the section plane (offset, normal) meets the curve: the point and
// the derivative at the best crossing, at the tolerance or else ten times it.
long my_plane_crossing(const GkCurve& curve, double offset, const GkVector3d& normal, double tolerance,
                       GkVector3d& point, GkVector3d& tangent)
{
    GkSolution room[8];
    GkSolutionArray solutions(8, room);
    GkExtent1d const interval = curve.GetNaturalInterval();
    GKFE_CHECK(curve.GlobalPropertyAnalysis(interval, GK_CURVE_PROPERTY_PLANE_CROSSING, &offset, &normal, tolerance,
                                            solutions));
    if (solutions.GetSize() == 0)
        GKFE_CHECK(curve.GlobalPropertyAnalysis(interval, GK_CURVE_PROPERTY_PLANE_CROSSING, &offset, &normal,
                                                10.0 * tolerance, solutions));
    if (solutions.GetSize() == 0)
        GKFE_FAIL(1001);
    GkSolution const* const best = my_get_best_solution(solutions);
    GkVector3d values[2];
    GKFE_CHECK(curve.Evaluate(best->m_sStart.m_dParameters[0], 1, 1, values));
    point = values[0];
    tangent = values[1];
    return 1000;
}

// Everything the blend makes on its way, released on every path.
struct my_blend_work {
    my_blend_work() : offset(nullptr), contact(nullptr), footRail(nullptr), farRail(nullptr), arcs(0, nullptr, 0),
                      uvCurves(0, nullptr, 0)
    {
    }
    ~my_blend_work()
    {
        delete offset;
        delete contact;
        delete footRail;
        delete farRail;
        for (unsigned long i = 0; i < arcs.GetSize(); ++i)
            delete arcs[i];
        for (unsigned long i = 0; i < uvCurves.GetSize(); ++i)
            delete uvCurves[i];
    }
    my_blend_work(const my_blend_work&) = delete;
    my_blend_work& operator=(const my_blend_work&) = delete;

    GkOffsetSurface* offset;
    GkBSplineCurve* contact;
    GkBSplineCurve* footRail;
    GkBSplineCurve* farRail;
    GkTA<GkBSplineCurve*> arcs;
    GkTA<GkBSplineCurve*> uvCurves;
};

} // namespace

long GkFilletExecutive::ConstRadiusSurfaceCurveBlending(const GkContext& context, GkSurface* surface,
                                                        GkCurve* railCurve, GkCurve* centreCurve, double radius,
                                                        unsigned long, double, double tolerance,
                                                        GkBSplineSurface*& result)
{
    if (!centreCurve || !centreCurve->IsKindOf(14033) || !surface || !railCurve)
        GKFE_FAIL(1006);
    const GkBSplineCurve& centre = *static_cast<const GkBSplineCurve*>(centreCurve);
    GkExtent1d const interval = centre.GetNaturalInterval();
    double r = radius;

    GkVector3d M;
    GKFE_CHECK(centre.EvaluatePoint(interval.Evaluate(0.5), M));
    GkSolution room[4];
    GkSolutionArray solutions(4, room);
    GkExtent2d const domain = surface->GetNaturalUVDomain();
    GKFE_CHECK(surface->GlobalPointSolve(domain, 3, M, tolerance, nullptr, 1, solutions));
    if (solutions.GetSize() == 0)
        GKFE_FAIL(1001);
    GkVector2d const foot(solutions[0].m_sStart.m_dParameters[0], solutions[0].m_sStart.m_dParameters[1]);
    GkVector3d Q, Su, Sv;
    GKFE_CHECK(surface->Evaluate1stDerivatives(foot, 1, 1, Q, Su, Sv));
    // The ball lies on the side of the surface where its centre is,
    // whatever sign the caller gave.
    r = (Su * Sv).Dot(M - Q) < -1e-12 ? -std::fabs(r) : std::fabs(r);

    my_blend_work work;
    work.offset = new (context) GkOffsetSurface(r, *surface, 0);
    double dropDeviation = 0.0, secondMeasure = 0.0;
    // The centre curve is dropped over its own interval.
    GKFE_CHECK(work.offset->DropCurve(context, work.offset->GetNaturalUVDomain(), centre, interval, tolerance,
                                      dropDeviation, secondMeasure, work.uvCurves));
    if (work.uvCurves.GetSize() != 1 || !work.uvCurves[0] || dropDeviation > tolerance)
        GKFE_FAIL(1001);
    double liftDeviation = 0.0;
    GKFE_CHECK(surface->LiftCurve(context, domain, *work.uvCurves[0], work.uvCurves[0]->GetNaturalInterval(),
                                  tolerance, liftDeviation, work.contact, 0));
    if (!work.contact)
        GKFE_FAIL(1006);

    GkTA<double> parameters(0, nullptr, 0);
    GkTA<GkVector3d> feet(0, nullptr, 0), footTangents(0, nullptr, 0);
    GkTA<GkVector3d> ends(0, nullptr, 0), endTangents(0, nullptr, 0);
    int reversed = 0;
    for (int i = 0; i <= 100; ++i) {
        double const s = i == 100 ? interval.GetMax() : interval.Evaluate(0.01 * i);
        GkVector3d values[2];
        GKFE_CHECK(centre.Evaluate(s, 1, 1, values));
        GkVector3d const P = values[0];
        GkVector3d T = values[1];
        GKFE_CHECK(T.Unitize());
        if (reversed)
            T = -T;
        double const planeOffset = -P.Dot(T);

        GkVector3d A, a, B, b;
        GKFE_CHECK(my_plane_crossing(*work.contact, planeOffset, T, tolerance, A, a));
        GKFE_CHECK(my_plane_crossing(*railCurve, planeOffset, T, tolerance, B, b));

        GkVector3d W = A - P;
        GkVector3d const V = B - P;
        double phi = 0.0;
        GKFE_CHECK(T.CCWAngleBetween(W, V, phi));
        if (phi < 0.0) {
            if (!reversed) {
                reversed = 1;
                T = -T;
                phi = -phi;
            } else {
                // The sense is chosen once: an angle past half a turn in
                // it stays in it rather than flipping the arcs back.
                phi += 2.0 * s_dPi;
            }
        }
        if (i == 0 && phi > s_dPi) {
            reversed = 1;
            T = -T;
            phi = 2.0 * s_dPi - phi;
        }

        GKFE_CHECK(W.Unitize());
        GkVector3d Y = T * W;
        GKFE_CHECK(Y.Unitize());
        GkAxis2Placement placement;
        GKFE_CHECK(placement.SetCanonical(P, W, Y));
        GkBSplineCurve* arc = nullptr;
        GKFE_CHECK(GkBSplineCurve::CreateCircleSegment(context, 3, placement, std::fabs(r), 0.0, phi * 180.0 / s_dPi,
                                                       GK_NURB_CIRCLE_QUADRATIC, arc));
        work.arcs.Add(arc);
        parameters.Add(s);
        feet.Add(A);
        footTangents.Add(a);
        ends.Add(B);
        endTangents.Add(b);
    }

    GKFE_CHECK(GkCurve::CreateByInterpolateWithKnots(context, 3, feet, footTangents, parameters, work.footRail));
    GKFE_CHECK(GkCurve::CreateByInterpolateWithKnots(context, 3, ends, endTangents, parameters, work.farRail));
    GKFE_CHECK(GkBSplineCurve::SyncronizeKnotsOfCurves(work.arcs, 1e-8, 0.0));
    GkBSplineSurface* boundaries[2] = {nullptr, nullptr};
    GkBSplineSurface* made = nullptr;
    long const status = GkBSplineSurface::CreateSkinnedSurface(context, work.arcs, 1, 0, tolerance, work.footRail,
                                                               work.farRail, 0, &parameters, boundaries, made, 3);
    if (status != 1000) {
        delete made;
        GKFE_FAIL(status);
    }
    result = made;
    return 1000;
}
