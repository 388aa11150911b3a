#ifndef GKCONICARCINTERNAL_H
#define GKCONICARCINTERNAL_H

// What the parabolic and hyperbolic arcs share: both keep an analytic domain
// beside a one-span quadratic record, refuse non-uniform scaling, and find
// their domain again from the record's end points after record edits.

#include "GkBSplineCurve.h"
#include "GkContext.h"
#include "GkExtent1d.h"
#include "GkObjDelete.h"
#include "GkSolutionArray.h"
#include "GkVector3d.h"

namespace gkconicarc {

// 1000 for a uniform scale (or none); otherwise the 1003 message and 1001,
// both reported under the caller's source name.
long my_check_uniform_scale(const GkVector3d* scale, const char* source, unsigned long line);

// The record of the one quadratic span P0, P1, P2 with weights 1, w, 1 (w < 0:
// polynomial), knots 0, 0, 0, 1, 1, 1, installed into the curve (the old
// record goes through the curve's install, freed only when owned). With
// announce set the change goes out as an edit; a first record made on demand
// changes nothing about the curve and is installed silently.
long my_install_quadratic_span(GkBSplineCurve& curve, const GkVector3d& p0, const GkVector3d& p1,
                               const GkVector3d& p2, double w, int announce);

// The analytic domain spanned by the record's natural interval, found by
// inverting its end points; ordered.
long my_domain_from_record(const GkBSplineCurve& curve, GkExtent1d& domain);

// The analytic domain becomes the interval and the record is rebuilt over it,
// between the edit notices. An empty interval is refused (1007) before
// anything changes, so that the arc stays evaluable; a failing rebuild leaves
// the new domain without a record. An arc without a record (hasRecord 0)
// keeps none: the first demand makes it for the new domain.
long my_adjust_domain(GkBSplineCurve& arc, GkExtent1d& domain, const GkExtent1d& interval, int hasRecord);

// Record edits that move the arc's ends (trimming, a new parameter range):
// the base edit, then the domain found again from the record.
long my_trim_record(GkBSplineCurve& arc, GkExtent1d& interval, GkExtent1d& domain);
long my_edit_record_parameters(GkBSplineCurve& arc, const GkExtent1d& interval, GkExtent1d& domain);

// Point queries in the STEP parameter: on a copy cut to the interval (the
// arc asked stays whole), each answer's first parameter turned into a STEP
// parameter through the point it names.
template <class Arc>
long my_point_solve_step(const Arc& arc, const GkExtent1d& interval, GkSolverOperationType operation,
                         const GkVector3d& point, double tolerance, const double* bound,
                         GkSolutionRequestedType requested, GkSolutionArray& solutions)
{
    Arc* work = arc.GetContext() ? new (*arc.GetContext()) Arc(arc) : new Arc(arc);
    GkObjDelete guard(work);
    long status = work->AdjustSTEPInterval(interval);
    if (status != 1000)
        return status;
    status = work->GlobalPointSolve(work->GetNaturalInterval(), operation, point, tolerance, bound, nullptr,
                                    requested, solutions);
    for (unsigned long i = 0; status == 1000 && i < solutions.GetSize(); ++i) {
        double& t = solutions[i].m_sStart[0];
        GkVector3d p;
        status = work->EvaluatePoint(t, p);
        if (status == 1000)
            status = work->STEPInversion(p, t);
    }
    return status;
}

} // namespace gkconicarc

#endif
