// Curves on surfaces and intersection curves into kernel B-spline curves,
// and the kernel curve over a neutral curve that the approximation uses.

#include "QxKalyxSpxObject.h"
#include "QxKalyxSpxObjectInternal.h"

#include "QxCommon.h"
#include "QxKalyxMath.h"
#include "QxSpxCurve.h"
#include "QxSpxSurface.h"
#include "QxStdAutoPtr.h"

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkContext.h"
#include "GkExtent2d.h"
#include "GkOffsetSurface.h"
#include "GkSurface.h"
#include "GkVector2d.h"
#include "gkos_error.h"
#include "spx.h"
#include "spx/construct.h"
#include "spx/util.h"

#include <cmath>
#include <new>

namespace {

// Deletes the curves from index first to the end and cuts the vector back, leaving earlier entries
// alone. With five curves and first equal to 3, entries 3 and 4 go and 0 to 2 stay. The vector
// holds raw pointers, so resizing alone would leak the curves.
void my_DeleteFrom(QxStdVector<GkBSplineCurve*>& curves, unsigned int first)
{
    for (unsigned int i = first; i < curves.size(); ++i)
        delete curves[i];
    curves.resize(first);
    QxFOIsOkay(curves);
}

// Evaluates a neutral curve and converts the point to the kernel type. A failure has already been
// reported here when it comes back, which is why callers in this file return that status as it is.
// On failure result is left untouched.
long my_Evaluate(QxSpxCurve const* curve, double t, GkVector3d& result)
{
    point p;
    long status = curve->Evaluate(t, p);
    if (status != 1000)
        return QxKalyxSpxReport(status, __LINE__);
    result = QxConvertPoint(p);
    return 1000;
}

} // namespace

// ---------------------------------------------------------------------------
// The kernel curve over a neutral curve
// ---------------------------------------------------------------------------

QxKalyxCurveInternalSpx::QxKalyxCurveInternalSpx(unsigned long dimension, QxSpxCurve const* curve)
    : GkCurve(dimension), m_pCurve(curve)
{
}

// Copies the pointer, not the neutral curve: original and copy both refer to the same object. The
// destructor does not delete it either, so the neutral curve has to outlive every wrapper and
// every copy of one.
QxKalyxCurveInternalSpx::QxKalyxCurveInternalSpx(QxKalyxCurveInternalSpx const& other)
    : GkCurve(other), m_pCurve(other.m_pCurve)
{
}

QxKalyxCurveInternalSpx::~QxKalyxCurveInternalSpx() {}

long QxKalyxCurveInternalSpx::GetType() const { return GK_TYPE_CURVE_INTERNAL_SPX; }

int QxKalyxCurveInternalSpx::IsKindOf(long id) const
{
    return id == GK_TYPE_CURVE_INTERNAL_SPX || GkCurve::IsKindOf(id);
}

void QxKalyxCurveInternalSpx::Dump() const {}

// Allocates the copy in the given context and reports 1002 when the allocation yields null, in
// which case copy is null too.
long QxKalyxCurveInternalSpx::Copy(GkContext const& context, GkCurve*& copy) const
{
    copy = new (context) QxKalyxCurveInternalSpx(*this);
    if (!copy)
        return QxKalyxSpxReport(1002, __LINE__);
    return 1000;
}

// Needs a curve that is present and can be evaluated, otherwise it asserts with 1005. Evaluate
// relies on this test and uses m_pCurve afterwards without a null check of its own.
long QxKalyxCurveInternalSpx::EvaluatePoint(double t, GkVector3d& point) const
{
    if (!m_pCurve || !m_pCurve->CanEvaluate())
        return qx_assert2(false, __FILE__, __LINE__, 1005);
    ::point p;
    long status = m_pCurve->Evaluate(t, p);
    if (status != 1000)
        return QxKalyxSpxReport(status, __LINE__);
    point = QxConvertPoint(p);
    return 1000;
}

// Fills out[0] with the point and, on request, out[1] with the first derivative, so out needs
// derivatives + 1 slots. Anything above one derivative is refused with 1001, but out[0] has
// already been written by then.
long QxKalyxCurveInternalSpx::Evaluate(double t, unsigned long derivatives, int, GkVector3d* out) const
{
    long status = EvaluatePoint(t, out[0]);
    if (status != 1000)
        return QxKalyxSpxReport(status, __LINE__);
    if (derivatives == 0)
        return 1000;
    if (derivatives != 1)
        return QxKalyxSpxReport(1001, __LINE__);
    // Being able to evaluate points does not imply being able to evaluate derivatives, so this
    // ability is asked for separately. A curve without it still serves calls with derivatives
    // equal to 0.
    if (!m_pCurve->CanEvaluateDeriv())
        return qx_assert2(false, __FILE__, __LINE__, 1005);
    ::point d;
    status = m_pCurve->EvaluateDeriv(t, d);
    if (status != 1000)
        return QxKalyxSpxReport(status, __LINE__);
    out[1] = QxConvertPoint(d);
    return 1000;
}

// A nominal degree: the wrapper has no polynomial form, and points come from the neutral curve.
// GetKnots derives its end multiplicities from this value, so the two stay consistent.
unsigned long QxKalyxCurveInternalSpx::GetDegree() const { return 3; }

// Describes the curve as one span: the two ends of the parameter range, each with multiplicity
// degree + 1. For a range of 0 to 2 this gives knots 0 and 2 with multiplicities 4 and 4.
// Multiplicities may be null.
long QxKalyxCurveInternalSpx::GetKnots(GkTA<double>& knots, GkTA<unsigned long>* multiplicities) const
{
    // Cleared before the range is read, so a failure leaves the output empty rather than holding
    // values from an earlier call.
    knots.RemoveAll();
    if (multiplicities)
        multiplicities->RemoveAll();
    double a = 0.0, b = 0.0;
    long status = m_pCurve ? m_pCurve->GetParameterRange(a, b) : 1006;
    if (status != 1000)
        return QxKalyxSpxReport(status, __LINE__);
    knots.Add(a);
    knots.Add(b);
    if (multiplicities) {
        multiplicities->Add(GetDegree() + 1);
        multiplicities->Add(GetDegree() + 1);
    }
    return 1000;
}

// The return type leaves no room for a status, so a missing curve or a failed range query is
// reported and answered with an extent built from 0.0 alone. Callers cannot tell this apart from
// the value by any error code.
GkExtent1d QxKalyxCurveInternalSpx::GetNaturalInterval() const
{
    double a = 0.0, b = 0.0;
    long status = m_pCurve ? m_pCurve->GetParameterRange(a, b) : 1006;
    if (status != 1000) {
        QxKalyxSpxReport(status, __LINE__);
        return GkExtent1d(0.0);
    }
    return GkExtent1d(a, b);
}

// ---------------------------------------------------------------------------
// Curves on surfaces
// ---------------------------------------------------------------------------

bool QxSpxObjectToKalyx::CanConvertCurveOnSurface(QxSpxCurveOnSurface const* curve)
{
    QxSpxSurface const* surface = curve ? curve->GetSurface() : nullptr;
    if (!surface)
        return false;
    // An offset surface qualifies through its base as well, because ConvertCurveOnSurface accepts
    // the same case when it decides whether lifting is possible. If the base does not qualify, the
    // tests on the offset surface itself still decide.
    if (surface->GetMinorType() == QXKALYXSPX_OFFSET) {
        QxSpxSurface const* base = static_cast<QxSpxOffsetSurface const*>(surface)->GetBaseSurface();
        if (base && base->NurbsParameterizationCorrect())
            return true;
    }
    // One condition for each route in ConvertCurveOnSurface: a correct NURBS parameterization
    // allows lifting the UV curve, and derivatives allow approximating the curve directly. This is
    // a test by surface type; the conversion can still fail later, for instance on an infinite
    // surface.
    return surface->NurbsParameterizationCorrect() || surface->CanEvaluateDeriv();
}

// Tells whether a UV curve collapses to a point on the surface, as along a pole. It maps the
// start, middle and end of the UV curve to 3D and compares them.
long SingularUVCurve(GkSurface const* surface, double tolerance, GkBSplineCurve const* uvCurve, bool& singular)
{
    singular = false;
    GkExtent1d const interval = uvCurve->GetNaturalInterval();
    GkVector3d S[3];
    double const fractions[3] = {0.0, 0.5, 1.0};
    for (int i = 0; i < 3; ++i) {
        GkVector3d uv;
        long status = uvCurve->EvaluatePoint(interval.Evaluate(fractions[i]), uv);
        if (status == 1000)
            status = surface->EvaluatePoint(GkVector2d(uv.x, uv.y), S[i]);
        if (status != 1000)
            return QxKalyxSpxReport(status, __LINE__);
    }
    // The middle is needed as well as the ends. On a closed circle of radius 5 the ends coincide,
    // but the middle lies 10 away from the start, so the curve is rightly kept; comparing the ends
    // alone would drop it.
    singular = (S[0] - S[2]).Length() < tolerance && (S[0] - S[1]).Length() < tolerance;
    return 1000;
}

// Compares the lifted pieces from index first onward with the original curve at its start, middle
// and end. A mismatch is not a failure status: the function returns 1000 with ok false and the
// offending distance in error. Pieces before first belong to earlier work and are not looked at.
long SanityCheckLiftedCurve(QxSpxCurveOnSurface const* curve, QxStdVector<GkBSplineCurve*> const& pieces,
                            unsigned int first, double tolerance, bool& ok, double& error)
{
    ok = true;
    error = 0.0;
    if (first >= pieces.size())
        return qx_assert2(false, __FILE__, __LINE__, 1005);
    double t0 = 0.0, t1 = 0.0;
    long status = curve->GetParameterRange(t0, t1);
    if (status != 1000)
        return QxKalyxSpxReport(status, __LINE__);
    GkVector3d A, M, B;
    status = my_Evaluate(curve, t0, A);
    if (status == 1000)
        status = my_Evaluate(curve, 0.5 * (t0 + t1), M);
    if (status == 1000)
        status = my_Evaluate(curve, t1, B);
    if (status != 1000)
        return status;
    // The length through the middle point gives the scale for the check. Going through M keeps it
    // meaningful for a closed curve, where the distance from A to B is zero.
    double const L = (A - M).Length() + (M - B).Length();
    double t = 0.0, dA = 0.0, dB = 0.0;
    GkVector3d foot;
    // The pieces are taken to follow the curve in order, so the start is measured against the
    // first piece and the end against the last.
    status = GetParameterValue(pieces[first], A, tolerance, t, foot, dA);
    if (status == 1000)
        status = GetParameterValue(pieces[pieces.size() - 1], B, tolerance, t, foot, dB);
    if (status != 1000)
        return QxKalyxSpxReport(status, __LINE__);
    // A tenth of the scale is a coarse limit that catches a curve in the wrong place, not a small
    // loss of accuracy. With A, M and B at 0, 5 and 10 on a line, L is 10 and the limit 1, so an
    // end that is 1.5 off gives ok false and error 1.5.
    if (dA > L / 10.0 || dB > L / 10.0) {
        ok = false;
        error = dA > dB ? dA : dB;
        return 1000;
    }
    // Which piece contains the middle is not known, so all of them are measured and the nearest
    // one counts. The start value is just larger than any distance expected.
    double nearest = 1e50;
    for (unsigned int i = first; i < pieces.size(); ++i) {
        double d = 0.0;
        status = GetParameterValue(pieces[i], M, tolerance, t, foot, d);
        if (status != 1000)
            return QxKalyxSpxReport(status, __LINE__);
        if (d < nearest)
            nearest = d;
    }
    if (nearest > L / 10.0) {
        ok = false;
        error = nearest;
    }
    return 1000;
}

// Samples the curve at 101 evenly spaced parameters and interpolates the points with a cubic. The
// original parameter values are passed along, so the result follows the parameterization of the
// source curve. For a range of 0 to 2 the step is 0.02 and sample 50 lies at 1.0.
long ApproximateCurveOnSurface(GkContext const& context, int dimension, QxSpxCurveOnSurface const* curve,
                               QxStdVector<GkBSplineCurve*>& curves)
{
    double t0 = 0.0, t1 = 0.0;
    long status = curve->GetParameterRange(t0, t1);
    if (status != 1000)
        return QxKalyxSpxReport(status, __LINE__);
    QxStdVector<double> parameters;
    QxStdVector<GkVector3d> points;
    for (int i = 0; i <= 100; ++i) {
        // The last sample uses t1 itself, since the computed value could miss the end of the range
        // through rounding, or step past it.
        double const t = i == 100 ? t1 : t0 + (t1 - t0) / 100.0 * i;
        GkVector3d p;
        status = my_Evaluate(curve, t, p);
        if (status != 1000)
            return status;
        parameters.push_back(t);
        points.push_back(p);
    }
    status = QxFOIsOkay(parameters);
    if (status == 1000)
        status = QxFOIsOkay(points);
    if (status != 1000)
        return QxKalyxSpxReport(status, __LINE__);
    GkBSplineCurve* made = nullptr;
    status = InterpolateCurve(context, static_cast<unsigned int>(dimension), 3, parameters, points, made);
    if (status != 1000)
        return QxKalyxSpxReport(status, __LINE__);
    return QxKalyxSpxAppend(curves, made);
}

// Converts the UV curve to flat B-spline pieces and maps each one onto the surface. Pieces already
// appended stay in curves when a later one fails. The tolerance argument serves the collapse test;
// the lifting itself works to m_d3DTolerance.
long QxSpxObjectToKalyx::LiftCurvesOnsurface(QxSpxCurve const* uvCurve, GkSurface const* surface, double tolerance,
                                             QxStdVector<GkBSplineCurve*>& curves)
{
    QxStdVector<GkBSplineCurve*> flat;
    // Takes charge of the flat pieces, which are intermediate results, so that each return below
    // frees them.
    QxKalyxSpxOwned<GkBSplineCurve> owned{flat};
    long status = ConvertCurve(2, uvCurve, flat);
    if (status != 1000)
        return QxKalyxSpxReport(status, __LINE__);
    GkExtent2d const domain = surface->GetNaturalUVDomain();
    for (unsigned int i = 0; i < flat.size(); ++i) {
        bool singular = false;
        status = SingularUVCurve(surface, tolerance, flat[i], singular);
        if (status != 1000)
            return QxKalyxSpxReport(status, __LINE__);
        // A piece that maps to a point has no 3D curve to deliver. If this happens to every piece,
        // the call succeeds without adding anything, and ConvertCurveOnSurface has to recognise
        // that case by the unchanged size.
        if (singular)
            continue;
        double deviation = 0.0;
        GkBSplineCurve* lifted = nullptr;
        status = surface->LiftCurve(m_rContext, domain, *flat[i], flat[i]->GetNaturalInterval(), m_d3DTolerance,
                                    deviation, lifted, 1);
        if (status != 1000) {
            delete lifted;
            return QxKalyxSpxReport(status, __LINE__);
        }
        status = QxKalyxSpxAppend(curves, lifted);
        if (status != 1000)
            return status;
    }
    return 1000;
}

// Converts by one of two routes. If the surface yields derivatives, the curve is wrapped and
// approximated directly. Otherwise the surface is converted, the UV curve lifted onto it and the
// result compared with the original, with sampling as the fallback. New curves are added behind
// whatever curves already holds.
long QxSpxObjectToKalyx::ConvertCurveOnSurface(int dimension, QxSpxCurveOnSurface const* curve,
                                               QxStdVector<GkBSplineCurve*>& curves)
{
    double const tolerance = dimension == 2 ? m_dUVTolerance : m_d3DTolerance;
    // A zero tolerance is treated as a setup mistake, before any work is done, because both routes
    // measure against it.
    if (tolerance == 0.0)
        return qx_assert2(false, __FILE__, __LINE__, 1005);
    if (!curve || !curve->GetSurface() || !curve->GetCurve())
        return QxKalyxSpxReport(1006, __LINE__);
    // Marks where the output of this call begins. The lifting check and the clean-up further down
    // both start here, so curves from earlier calls are neither judged nor deleted.
    unsigned int const entry = curves.size();
    QxSpxSurface const* surface = curve->GetSurface();
    if (surface->CanEvaluateDeriv()) {
        QxKalyxCurveInternalSpx* wrapper =
            new (m_rContext) QxKalyxCurveInternalSpx(static_cast<unsigned long>(dimension), curve);
        if (!wrapper)
            return QxKalyxSpxReport(1002, __LINE__);
        // The wrapper is needed only while the approximation runs and is freed on leaving this
        // block. The neutral curve it points to is not affected.
        QxStdAutoPtr<QxKalyxCurveInternalSpx> held(wrapper);
        GkExtent1d const natural = wrapper->GetNaturalInterval();
        GkTA<double> knots(m_rContext);
        // Just the two ends of the range are given as knots, so the approximation is handed a
        // single span to begin with.
        knots.Add(natural.GetMin());
        knots.Add(natural.GetMax());
        double deviation = 0.0;
        GkBSplineCurve* made = nullptr;
        long status = wrapper->ApproximateCurve(m_rContext, GK_APPROX_HERMITE_SPANS, knots, tolerance, deviation,
                                                made, 1);
        if (status != 1000) {
            delete made;
            return QxKalyxSpxReport(status, __LINE__);
        }
        return QxKalyxSpxAppend(curves, made);
    }
    bool nurbs = surface->NurbsParameterizationCorrect();
    // Must accept the same offset surfaces as CanConvertCurveOnSurface, or a curve announced as
    // convertible would be turned down here.
    if (!nurbs && surface->GetMinorType() == QXKALYXSPX_OFFSET) {
        QxSpxSurface const* base = static_cast<QxSpxOffsetSurface const*>(surface)->GetBaseSurface();
        nurbs = base && base->NurbsParameterizationCorrect();
    }
    if (!nurbs)
        return QxKalyxSpxReport(1001, __LINE__);
    if (surface->IsInfinite())
        return QxKalyxSpxReport(1005, __LINE__);
    GkSurface* converted = nullptr;
    long status = ConvertSurface(surface, true, converted);
    if (status != 1000)
        return QxKalyxSpxReport(status, __LINE__);
    // The converted surface has to last through the lifting and no longer; the lifted curves are
    // separate objects in curves.
    QxStdAutoPtr<GkSurface> held(converted);
    status = LiftCurvesOnsurface(curve->GetCurve(), converted, tolerance, curves);
    if (status != 1000)
        return QxKalyxSpxReport(status, __LINE__);
    // Without evaluation there is nothing to compare with and no way to sample, so the lifted
    // pieces are accepted as they are.
    if (!curve->CanEvaluate())
        return 1000;
    // Every piece ran along a collapsed side: there is nothing lifted to
    // check, and nothing of the curve delivered; the samples give it whole.
    if (curves.size() == entry)
        return ApproximateCurveOnSurface(m_rContext, dimension, curve, curves);
    bool ok = true;
    double error = 0.0;
    status = SanityCheckLiftedCurve(curve, curves, entry, tolerance, ok, error);
    if (status != 1000)
        return QxKalyxSpxReport(status, __LINE__);
    if (ok)
        return 1000;
    char line[96];
    std::snprintf(line, sizeof line, "Problem lifting curve, error distance %g", error);
    // The messages go out before the lifted pieces are removed. A status other than 1000 from the
    // logger ends the conversion here, with those pieces still in curves.
    status = m_rLogger.Send(QX_MESSAGE_WARNING, line);
    if (status == 1000)
        status = m_rLogger.Send(QX_MESSAGE_INFO, "Attempting to approximate curve instead");
    if (status != 1000)
        return QxKalyxSpxReport(status, __LINE__);
    // The approximation covers the whole curve, so the lifted pieces must go first; otherwise the
    // caller would receive the same stretch twice.
    my_DeleteFrom(curves, entry);
    return ApproximateCurveOnSurface(m_rContext, dimension, curve, curves);
}

// ---------------------------------------------------------------------------
// Intersection curves
// ---------------------------------------------------------------------------

long QxSpxObjectToKalyx::IntersectionChartSetup(QxSpxIntersectionCurve const* curve, QxStdVector<GkVector3d>& chart)
{
    QxStdVector<point> const& points = curve->GetChart();
    for (unsigned int i = 0; i < points.size(); ++i)
        chart.push_back(QxConvertPoint(points[i]));
    long status = QxFOIsOkay(chart);
    if (status != 1000)
        return QxKalyxSpxReport(status, __LINE__);
    return 1000;
}

// Lengthens a B-spline surface at up to four sides and returns the result as a new surface. The
// work is done on a raw copy, so the input surface stays as it was.
long ExtendSurface(GkContext const& context, GkBSplineSurface const* surface, double uStart, double uEnd,
                   double vStart, double vEnd, QxStdAutoPtr<GkSurface>& result)
{
    QxSpxStack workspace;
    struct surface* copy = nullptr;
    long status = MakeRawSurface(workspace(), copy);
    if (status != 1000)
        return QxKalyxSpxReport(status, __LINE__);
    if (U_surcop(static_cast<struct surface const*>(surface->GetQdNurbPointer()), copy, workspace())) {
        status = ConvertSpxErrorToGkStatus();
        if (status != 1000)
            return QxKalyxSpxReport(status, __LINE__);
    }
    // The three tables are read together by index: start and end in the first direction, then
    // start and end in the second. Changing the order of one means changing all three.
    double const distances[4] = {uStart, uEnd, vStart, vEnd};
    short const directions[4] = {1, 1, 2, 2};
    short const sides[4] = {1, 2, 1, 2};
    for (int i = 0; i < 4; ++i) {
        // Written as a negated comparison so that a distance that is not a number is skipped along
        // with zero and negative ones.
        if (!(distances[i] > 0.0))
            continue;
        QxSpxStack scratch;
        // Each step extends the outcome of the one before, since copy is both input and output.
        // The distance is doubled to leave a margin: a chart point 0.2 beyond the edge leads to an
        // extension of 0.4.
        if (N_surxsd(copy, 2.0 * distances[i], directions[i], sides[i], 6, copy, workspace(), scratch())) {
            status = ConvertSpxErrorToGkStatus();
            if (status != 1000)
                return QxKalyxSpxReport(status, __LINE__);
        }
    }
    GkBSplineSurface* made = new (context) GkBSplineSurface(static_cast<void const*>(copy));
    if (!made)
        return QxKalyxSpxReport(1002, __LINE__);
    result.reset(made);
    return 1000;
}

// Finds out how far the chart runs past the edges of the surface and extends it by that much. When
// no extension is needed it returns 1000 and leaves result empty, so callers must test result as
// well as the status.
long ExtendSurfaceForIntersection(GkContext const& context, GkSurface const* surface, double tolerance,
                                  QxStdVector<GkVector3d> const& chart, QxStdAutoPtr<GkSurface>& result)
{
    GkExtent2d const domain = surface->GetNaturalUVDomain();
    double const u0 = domain.GetMin().x, u1 = domain.GetMax().x, v0 = domain.GetMin().y, v1 = domain.GetMax().y;
    // Largest overshoot found for each side, in the order ExtendSurface expects: u start, u end, v
    // start, v end.
    double need[4] = {0.0, 0.0, 0.0, 0.0};
    for (unsigned int i = 0; i < chart.size(); ++i) {
        GkVector3d foot;
        GkVector2d uv;
        double d = 0.0;
        long status = DropPoint(surface, domain, chart[i], tolerance, foot, uv, d);
        if (status != 1000)
            return QxKalyxSpxReport(status, __LINE__);
        // Points on the surface to within 1e-6 ask for nothing, even if they lie exactly on an
        // edge.
        if (!(d > 1e-6))
            continue;
        // A gap counts as overshoot only if the nearest point sits on an edge of the domain; a gap
        // above the interior cannot be closed by extending. For u from 0 to 1, a point 0.2 past
        // the end drops to u = 1 with d = 0.2, so need[1] becomes 0.2. At a corner two sides match
        // and both are extended.
        bool const on[4] = {std::fabs(uv.x - u0) < 1e-6, std::fabs(uv.x - u1) < 1e-6, std::fabs(uv.y - v0) < 1e-6,
                            std::fabs(uv.y - v1) < 1e-6};
        for (int s = 0; s < 4; ++s)
            if (on[s] && d > need[s])
                need[s] = d;
    }
    if (need[0] == 0.0 && need[1] == 0.0 && need[2] == 0.0 && need[3] == 0.0)
        return 1000;
    if (surface->GetType() == 15002) {
        long status = ExtendSurface(context, static_cast<GkBSplineSurface const*>(surface), need[0], need[1], need[2],
                                    need[3], result);
        if (status != 1000)
            return QxKalyxSpxReport(status, __LINE__);
        return 1000;
    }
    if (surface->GetType() == 15400) {
        // An offset surface is extended through its base: the base is lengthened by the distances
        // measured on the offset, then offset again by the same amount. A base that is not of the
        // B-spline type handled above gives 1001.
        GkOffsetSurface const* offset = static_cast<GkOffsetSurface const*>(surface);
        GkSurface const* base = offset->GetBaseSurface();
        if (!base || base->GetType() != 15002)
            return QxKalyxSpxReport(1001, __LINE__);
        QxStdAutoPtr<GkSurface> extended;
        long status = ExtendSurface(context, static_cast<GkBSplineSurface const*>(base), need[0], need[1], need[2],
                                    need[3], extended);
        if (status != 1000)
            return QxKalyxSpxReport(status, __LINE__);
        GkOffsetSurface* made = nullptr;
        status = QxKalyxOffsetSurface(context, extended.get(), 1, offset->GetOffsetDistance(), made);
        if (status != 1000)
            return QxKalyxSpxReport(status, __LINE__);
        // Given up only after the offset surface has been built on it. Until then the holder frees
        // the extended base if building fails.
        extended.release();
        result.reset(made);
        return 1000;
    }
    // Other surface types cannot be extended here. IntersectionCurveSurfaceSetup takes this status
    // as a reason to keep the surface it has.
    return QxKalyxSpxReport(1001, __LINE__);
}

// Prepares one of the two surfaces for intersecting. With pipe set, a blend surface that yields a
// spine and a radius is replaced by a pipe surface; if spine stays null, the surface is converted
// in the normal way. With an empty chart there is nothing to extend towards, so the step is
// skipped.
long QxSpxObjectToKalyx::IntersectionCurveSurfaceSetup(QxSpxSurface const* surface,
                                                       QxStdVector<GkVector3d> const& chart, bool pipe,
                                                       QxStdAutoPtr<GkSurface>& result)
{
    GkSurface* converted = nullptr;
    QxSpxCurve const* spine = nullptr;
    double radius = 0.0;
    long status = 1000;
    if (pipe)
        status = GetBlendSurfacePipe(surface, spine, radius);
    if (status == 1000)
        status = spine ? MakePipeSurface(spine, radius, converted) : ConvertSurface(surface, false, converted);
    if (status != 1000)
        return QxKalyxSpxReport(status, __LINE__);
    result.reset(converted);
    if (chart.size() == 0)
        return 1000;
    QxStdAutoPtr<GkSurface> extended;
    // Without the extension the converted surface still serves.
    if (ExtendSurfaceForIntersection(m_rContext, converted, m_d3DTolerance, chart, extended) == 1000 &&
        extended.get())
        result.reset(extended.release());
    return 1000;
}

// Collects what the intersection needs: both surfaces and the chart. The chart must be read before
// the surfaces, because each of them is extended to reach its points. The dimension is ignored
// here.
long QxSpxObjectToKalyx::IntersectionCurveSetup(int, QxSpxIntersectionCurve const* curve, bool pipe,
                                                QxStdAutoPtr<GkSurface>& first, QxStdAutoPtr<GkSurface>& second,
                                                QxStdVector<GkVector3d>& chart)
{
    point a, b;
    long status = curve->GetEndPoints(a, b);
    if (status != 1000)
        return QxKalyxSpxReport(status, __LINE__);
    QxVectorSaver<GkVector3d> saver(m_aCurrentVerticesReference);
    m_aCurrentVerticesReference.push_back(QxConvertPoint(a));
    m_aCurrentVerticesReference.push_back(QxConvertPoint(b));
    status = QxFOIsOkay(m_aCurrentVerticesReference);
    if (status == 1000)
        status = IntersectionChartSetup(curve, chart);
    if (status == 1000)
        status = IntersectionCurveSurfaceSetup(curve->GetSurface(0), chart, pipe, first);
    if (status == 1000)
        status = IntersectionCurveSurfaceSetup(curve->GetSurface(1), chart, pipe, second);
    if (status != 1000)
        return QxKalyxSpxReport(status, __LINE__);
    return 1000;
}

// General route, which intersects the two converted surfaces near the chart. The dimension does
// not shape the result; ConvertIntersectionCurve brings it to 2D afterwards where that was
// requested.
long QxSpxObjectToKalyx::ConvertIntersectionCurveInternal(int dimension, QxSpxIntersectionCurve const* curve,
                                                          bool pipe, GkBSplineCurve*& result)
{
    QxStdAutoPtr<GkSurface> first, second;
    QxStdVector<GkVector3d> chart;
    long status = IntersectionCurveSetup(dimension, curve, pipe, first, second, chart);
    if (status == 1000)
        status = IntersectSurfacesToGetCurve(m_rContext, first.get(), second.get(), m_d3DTolerance, chart, result);
    if (status != 1000)
        return QxKalyxSpxReport(status, __LINE__);
    return 1000;
}

// Tries to express the intersection of a plane with a cone, sphere or cylinder as an exact conic.
// A return of 1000 with result null means that no exact form applies, so callers must check both.
long QxSpxObjectToKalyx::CheckForExactIntersection(int dimension, QxSpxPlane const* plane,
                                                   QxAnalyticSurface const& planeForm, QxSpxSurface const* other,
                                                   QxAnalyticSurface const& otherForm,
                                                   QxStdVector<GkVector3d> const& chart, GkBSplineCurve*& result)
{
    result = nullptr;
    QxStdAutoPtr<QxAnalyticIntersecter> intersecter(new QxAnalyticIntersecter(planeForm, otherForm));
    if (!intersecter.get())
        return QxKalyxSpxReport(1002, __LINE__);
    QxAnalyticIntersectionCurve exact;
    long status = exact.SetCurve(intersecter, chart);
    GkVector3d S, E, M;
    // Start, end and middle at parameters 0, 1 and 0.5 pin down the part of the conic that is
    // wanted. The two ends alone would not say which of the two arcs of a circle is meant.
    if (status == 1000)
        status = exact.Evaluate(0.0, S);
    if (status == 1000)
        status = exact.Evaluate(1.0, E);
    if (status == 1000)
        status = exact.Evaluate(0.5, M);
    if (status != 1000)
        return QxKalyxSpxReport(status, __LINE__);
    point const s = QxConvertPoint(S), m = QxConvertPoint(M), e = QxConvertPoint(E);
    QxSpxSurface const* base = GetBaseSurface(other);
    QxStdAutoPtr<QxSpxCurve> conic;
    switch (GetBaseType(other)) {
    case QXKALYXSPX_CONE: {
        QxSpxCone const* cone = static_cast<QxSpxCone const*>(base);
        // The exact form is tried for circular cones only, and likewise for circular cylinders
        // below. Others leave result null, and the caller goes on to another method.
        if (!cone->IsCircular())
            return 1000;
        QxSpxStack workspace;
        status = ConePlaneIntersection(workspace(), plane, cone, 1e-6, s, m, e, conic);
        break;
    }
    case QXKALYXSPX_SPHERE:
        status = SpherePlaneIntersection(plane, static_cast<QxSpxSphere const*>(base), 1e-6, s, m, e, conic);
        break;
    case QXKALYXSPX_CYLINDER: {
        QxSpxCylinder const* cylinder = static_cast<QxSpxCylinder const*>(base);
        if (!cylinder->IsCircular())
            return 1000;
        status = CylinderPlaneIntersection(plane, cylinder, 1e-6, s, m, e, conic);
        break;
    }
    default:
        return 1000;
    }
    if (status == 1000 && !conic.get())
        return 1000;
    if (status == 1000)
        status = ConvertCurve(dimension, conic.get(), result);
    if (status != 1000)
        return QxKalyxSpxReport(status, __LINE__);
    return 1000;
}

// Tries the exact conic first, with either surface in the role of the plane, and then intersects
// the analytic forms numerically. Both surfaces must have an analytic form, which the caller tests
// beforehand.
long QxSpxObjectToKalyx::ConvertAnalyticIntersectionCurveInternal(int dimension, QxSpxIntersectionCurve const* curve,
                                                                  GkBSplineCurve*& result)
{
    result = nullptr;
    QxStdAutoPtr<QxAnalyticSurface> a, b;
    QxStdVector<GkVector3d> chart;
    long status = Convert(curve->GetSurface(0), a);
    if (status == 1000)
        status = Convert(curve->GetSurface(1), b);
    if (status == 1000)
        status = IntersectionChartSetup(curve, chart);
    if (status != 1000)
        return QxKalyxSpxReport(status, __LINE__);
    QxSpxSurface const* first = curve->GetSurface(0);
    QxSpxSurface const* second = curve->GetSurface(1);
    // A failed exact form falls through to the next attempt.
    if (GetBaseType(first) == QXKALYXSPX_PLANE &&
        CheckForExactIntersection(dimension, static_cast<QxSpxPlane const*>(GetBaseSurface(first)), *a, second, *b,
                                  chart, result) == 1000 &&
        result)
        return 1000;
    // The same attempt with the roles exchanged, for pairs such as a cylinder first and a plane
    // second. The analytic forms are exchanged along with the surfaces so that each stays with its
    // own.
    if (!result && GetBaseType(second) == QXKALYXSPX_PLANE &&
        CheckForExactIntersection(dimension, static_cast<QxSpxPlane const*>(GetBaseSurface(second)), *b, first, *a,
                                  chart, result) == 1000 &&
        result)
        return 1000;
    // A failed attempt may have left a curve behind; it is freed before the numeric method writes
    // to the same pointer.
    delete result;
    result = nullptr;
    status = IntersectSurfacesToGetCurve(m_rContext, *a, *b, m_d3DTolerance, chart, result);
    if (status != 1000)
        return QxKalyxSpxReport(status, __LINE__);
    return 1000;
}

// Looks the curve up in the cache, then tries the analytic route, then the general one. The cache
// is keyed by the serialized curve, so two separate but identical curves share one entry.
long QxSpxObjectToKalyx::ConvertIntersectionCurve(int dimension, QxSpxIntersectionCurve const* curve,
                                                  QxStdVector<GkBSplineCurve*>& curves)
{
    if (!curve || !curve->GetSurface(0) || !curve->GetSurface(1))
        return QxKalyxSpxReport(1006, __LINE__);
    // The text form alone would hand a curve of one dimension to a request
    // for the other: the dimension is part of the key.
    QxStdString key;
    long status = SerializeToString(curve, key);
    if (status == 1000) {
        key += dimension == 2 ? " 2" : " 3";
        status = QxFOIsOkay(key);
    }
    if (status != 1000)
        return QxKalyxSpxReport(status, __LINE__);
    auto* cached = m_IntersectionCurves.find(key);
    if (cached != m_IntersectionCurves.end()) {
        // The caller receives a copy, because the curves it is given are deleted independently of
        // the cache. Handing out the cached pointer would leave the cache with a dead curve.
        GkCurve* copy = nullptr;
        status = cached->second->Copy(m_rContext, copy);
        if (status != 1000) {
            delete copy;
            return QxKalyxSpxReport(status, __LINE__);
        }
        return QxKalyxSpxAppend(curves, static_cast<GkBSplineCurve*>(copy));
    }
    GkBSplineCurve* result = nullptr;
    if (CanConvertToQxAnalyticSurface(curve->GetSurface(0)) && CanConvertToQxAnalyticSurface(curve->GetSurface(1)) &&
        ConvertAnalyticIntersectionCurveInternal(dimension, curve, result) != 1000) {
        // Failure of the analytic route is not final. Clearing result is what sends the curve to
        // the general route below.
        delete result;
        result = nullptr;
    }
    if (!result) {
        status = ConvertIntersectionCurveInternal(dimension, curve, true, result);
        if (status != 1000) {
            delete result;
            return QxKalyxSpxReport(status, __LINE__);
        }
    }
    // Covers a route that reports success without producing a curve; the calls below would
    // otherwise go through a null pointer.
    if (!result)
        return QxKalyxSpxReport(1001, __LINE__);
    // The curve comes out in the dimension asked for; the cache keeps a copy.
    if (dimension == 2 && result->GetDim() == 3)
        result->ConvertTo2D();
    // Copied after the change to 2D, so the cached curve matches the dimension in its key and a
    // later hit needs no conversion. The status of the copy is examined only after result has been
    // appended, so a failed copy does not leave result without an owner.
    GkCurve* copy = nullptr;
    status = result->Copy(m_rContext, copy);
    long appended = QxKalyxSpxAppend(curves, result);
    if (appended != 1000) {
        delete copy;
        return appended;
    }
    if (status != 1000 || !copy) {
        delete copy;
        return QxKalyxSpxReport(status != 1000 ? status : 1002, __LINE__);
    }
    m_IntersectionCurves[key] = static_cast<GkBSplineCurve*>(copy);
    status = QxFOIsOkay(m_IntersectionCurves);
    if (status != 1000) {
        delete copy;
        return QxKalyxSpxReport(status, __LINE__);
    }
    return 1000;
}

// ---------------------------------------------------------------------------
// Sampling
// ---------------------------------------------------------------------------

long GetSamplePoints(QxSpxCurve const* curve, QxStdVector<GkVector3d>& points)
{
    if (!curve)
        return QxKalyxSpxReport(1006, __LINE__);
    if (curve->GetMinorType() == QXKALYXSPX_COMPOSITE) {
        QxSpxCompositeCurve const* composite = static_cast<QxSpxCompositeCurve const*>(curve);
        for (QxSpxCurve* const* segment = composite->Begin(); segment != composite->End(); ++segment) {
            long status = GetSamplePoints(*segment, points);
            if (status != 1000)
                return QxKalyxSpxReport(status, __LINE__);
        }
        return 1000;
    }
    // Trimmed curves and curves that cannot be evaluated contribute just their two end points.
    if (curve->CanEvaluate() && curve->GetMinorType() != QXKALYXSPX_TRIMMED_CURVE) {
        double a = 0.0, b = 0.0;
        long status = curve->GetParameterRange(a, b);
        if (status != 1000)
            return QxKalyxSpxReport(status, __LINE__);
        // Turns down empty and reversed ranges, and also a range containing a value that is not a
        // number.
        if (!(b > a))
            return QxKalyxSpxReport(1005, __LINE__);
        // Counted steps, so that rounding never adds a point just short of the end.
        for (int i = 1; i <= 10; ++i) {
            GkVector3d p;
            // Dividing by 11 keeps all ten points strictly inside the range, as the ends are added
            // separately below. A range of 0 to 11 is sampled at 1, 2 and so on up to 10.
            status = my_Evaluate(curve, a + (b - a) * i / 11.0, p);
            if (status != 1000)
                return status;
            points.push_back(p);
        }
    }
    point s, e;
    long status = curve->GetEndPoints(s, e);
    if (status != 1000)
        return QxKalyxSpxReport(status, __LINE__);
    points.push_back(QxConvertPoint(s));
    points.push_back(QxConvertPoint(e));
    status = QxFOIsOkay(points);
    if (status != 1000)
        return QxKalyxSpxReport(status, __LINE__);
    return 1000;
}

// Decides by majority whether the curve runs against the chart: each chart point is projected onto
// the curve, and steps up and down in the parameter are counted. A tie, or fewer than two usable
// points, gives reversed false.
long DoesCurveOrientationMatchChart(GkBSplineCurve const* curve, QxStdVector<point> const& chart, bool& reversed)
{
    reversed = false;
    bool have = false;
    double previous = 0.0;
    unsigned int up = 0, down = 0;
    for (unsigned int i = 0; i < chart.size(); ++i) {
        double t = 0.0, d = 0.0;
        GkVector3d foot;
        // A point that cannot be projected is left out, and the next usable one is compared with
        // the last usable one before it.
        if (GetParameterValue(curve, QxConvertPoint(chart[i]), 1e-6, t, foot, d) != 1000)
            continue;
        if (have) {
            if (t > previous)
                ++up;
            else if (t < previous)
                ++down;
        }
        previous = t;
        have = true;
    }
    // Counting tolerates single outliers such as the jump at the seam of a closed curve.
    // Parameters 0.7, 0.9, 0.1, 0.3 give two steps up and one down, so the curve counts as running
    // with the chart.
    reversed = down > up;
    return 1000;
}
