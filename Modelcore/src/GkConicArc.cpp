// Helpers shared by the parabolic and hyperbolic arcs. They report nothing
// but the scaling message: their callers report failures under their own
// names.

#include "GkConicArcInternal.h"

#include "GkObjDelete.h"
#include "gkos_error.h"
#include "gkos_math.h"
#include "my_nurbs_crv.h"

#include <memory>

namespace gkconicarc {

// A null scale counts as no scaling. The factors are compared with their signs, so (2, 2, 2)
// passes and (-1, 1, 1) is refused. The source and line given are the caller's, so the message
// names the place that asked.
long my_check_uniform_scale(const GkVector3d* scale, const char* source, unsigned long line)
{
    if (!scale || (scale->x == 1.0 && scale->y == 1.0 && scale->z == 1.0))
        return 1000;
    double const tol = (gkos_Fabs(scale->x) + 1.0) * 1e-12;
    if (gkos_Fabs(scale->x - scale->y) < tol && gkos_Fabs(scale->x - scale->z) < tol)
        return 1000;
    gkos_ErrorMessage(1003L, source, line, (unsigned short const*)"Unable to scale analytical curves non-uniformly\n");
    gkos_ErrorMessage(1001L, source, line, (unsigned short const*)nullptr);
    return 1001;
}

// Builds one quadratic Bezier span with end weights 1 and middle weight w, which can represent any
// conic arc; a negative w asks for a span without weights, a parabola. Three points of degree 2
// need six knots, hence 0 and 1 three times each.
long my_install_quadratic_span(GkBSplineCurve& curve, const GkVector3d& p0, const GkVector3d& p1,
                               const GkVector3d& p2, double w, int announce)
{
    // A curve made on the stack has no context: the temporary span gets one
    // of its own.
    std::unique_ptr<GkContext> local;
    const GkContext* context = curve.GetContext();
    if (!context) {
        local.reset(new GkContext(1000, 200, 200, 200));
        context = local.get();
    }
    GkVector3d pointBuffer[3] = {p0, p1, p2};
    GkTA<GkVector3d> points(3, pointBuffer, 3);
    unsigned long multBuffer[2] = {3, 3};
    GkTA<unsigned long> mults(2, multBuffer, 2);
    double knotBuffer[2] = {0.0, 1.0};
    GkTA<double> knots(2, knotBuffer, 2);
    double weightBuffer[3] = {1.0, w, 1.0};
    GkTA<double> weights(3, weightBuffer, 3);
    GkBSplineCurve* span = nullptr;
    long status = GkBSplineCurve::CreateCanonical(*context, 3, 2, points, GK_BSPLINE_FORM_UNSPECIFIED, mults, knots,
                                                  GK_KNOT_TYPE_GENERAL, w < 0.0 ? nullptr : &weights, nullptr, span);
    if (status != 1000)
        return status;
    if (!span)
        return 1006;
    // Deletes the span on each way out. Being declared after the local context it is destroyed
    // first, so the span never outlives the context it was made in.
    GkObjDelete guard(span);
    if (announce)
        return curve.SetFromQdNurb(3, span->GetQdNurbPointer());
    // The span is about to be deleted, so the curve gets a copy of its own from its own pool.
    qd_curve* fresh = my_allocate_and_copy_nurb_curve(span->GetQdNurbPointer(), curve.GetMemPool());
    if (!fresh)
        return 1001;
    curve.InstallQdNurb(fresh);
    return 1000;
}

// Finds the arc's domain by inverting the two end points of the spline, whose own parameters need
// not be those of the arc. The ends may come back in falling order, so 2 and -1 give [-1, 2]. On
// failure the domain is left alone.
long my_domain_from_record(const GkBSplineCurve& curve, GkExtent1d& domain)
{
    GkExtent1d const natural = curve.GetNaturalInterval();
    GkVector3d p;
    double t0 = 0.0, t1 = 0.0;
    long status = curve.EvaluatePoint(natural.GetMin(), p);
    if (status == 1000)
        status = curve.STEPInversion(p, t0);
    if (status == 1000)
        status = curve.EvaluatePoint(natural.GetMax(), p);
    if (status == 1000)
        status = curve.STEPInversion(p, t1);
    if (status != 1000)
        return status;
    domain = GkExtent1d(t0 < t1 ? t0 : t1, t0 < t1 ? t1 : t0);
    return 1000;
}

long my_adjust_domain(GkBSplineCurve& arc, GkExtent1d& domain, const GkExtent1d& interval, int hasRecord)
{
    // Containment both ways means the intervals agree, so nothing is changed and no notification
    // goes out.
    if (interval.IsContainedBy(domain) && domain.IsContainedBy(interval))
        return 1000;
    // Written as a negation so that a NaN length is refused along with reversed and near-empty
    // intervals.
    if (!(interval.GetMax() - interval.GetMin() > 1e-12))
        return 1007;
    domain = interval;
    arc.Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    long const status = hasRecord ? arc.MakeNurb() : 1000;
    // Sent even when MakeNurb fails, so that each pre-edit notice has its post-edit one.
    arc.Notify(GK_NOTIFY_POST_EDIT, nullptr, nullptr);
    return status;
}

long my_trim_record(GkBSplineCurve& arc, GkExtent1d& interval, GkExtent1d& domain)
{
    // The interval covers the whole spline, so there is nothing to cut.
    if (arc.GetNaturalInterval().IsContainedBy(interval))
        return 1000;
    // The qualified call runs the base class's Trim itself, bypassing any override in the arc's
    // class. The domain is then read again from the shortened spline.
    long const status = arc.GkBSplineCurve::Trim(interval);
    if (status != 1000)
        return status;
    return my_domain_from_record(arc, domain);
}

long my_edit_record_parameters(GkBSplineCurve& arc, const GkExtent1d& interval, GkExtent1d& domain)
{
    // The interval applies to the spline's parameters; the domain is worked out afresh from its
    // end points and not copied from the interval.
    long const status = arc.GkBSplineCurve::EditParameterization(interval);
    if (status != 1000)
        return status;
    return my_domain_from_record(arc, domain);
}

} // namespace gkconicarc
