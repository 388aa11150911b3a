// The envelope sweep: spans enter the start list by their left-right minimum
// and the end list by their maximum; the sweep takes the next event from the
// front of either list and probes every active span just past it, so the
// frontmost span can change only at span starts and ends.

#include "GkDirectedSilhouette.h"

#include "GkBSplineCurve.h"
#include "GkContext.h"
#include "GkSolutionArray.h"
#include "gkos_error.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Hands the status straight back, so that MY_FAIL can report and return in one expression. Callers
// wrap a failed status again at their own level, which leaves one report for each level the
// failure passes through.
long my_report(long status, int line)
{
    gkos_ErrorMessage(status, "GkDirectedSilhouette", line, (unsigned short const*)0);
    return status;
}

// A macro and not a function, since __LINE__ has to expand where the failure is noticed.
#define MY_FAIL(status) my_report((status), __LINE__)

} // namespace

// Keeps the array ascending by inserting before the first larger entry; an equal value goes after
// its twin and is not dropped. Putting 1 into {0, 1, 2} finds 2 at index 2 and gives {0, 1, 1, 2}.
// CreateSpans later passes over the empty interval between such twins.
void InsertDataToSortedArray(GkTA<double>& data, double x)
{
    unsigned long at = data.GetSize();
    for (unsigned long i = 0; i < data.GetSize(); ++i)
        if (data[i] > x) {
            at = i;
            break;
        }
    if (at == data.GetSize())
        data.Add(x);
    else
        data.InsertAt(at, x, 1);
}

// ---- spans --------------------------------------------------------------------------

long GkDSSpan::EvaluateProjection(double t, GkVector2d& projection) const
{
    GkVector3d P;
    long const status = m_pCurve->EvaluatePoint(t, P);
    if (status != 1000)
        return MY_FAIL(status);
    // x is the left-right position and y the depth along the envelope direction;
    // FindFrontmostSpans takes the smallest y as the front.
    projection = GkVector2d(m_pSilhouette->GetLeftRightAxis().Dot(P), m_pSilhouette->GetEnvelopeDirection().Dot(P));
    return 1000;
}

long GkDSSpan::CurveParameterToLeftRight(double t, double& lr) const
{
    GkVector2d projection;
    long const status = EvaluateProjection(t, projection);
    if (status != 1000)
        return MY_FAIL(status);
    lr = projection.x;
    return 1000;
}

long GkDSSpan::Init(GkDirectedSilhouette* silhouette, const GkBSplineCurve* curve, const GkExtent1d& interval)
{
    // Silhouette and curve must be set first, as the end evaluations below go through both.
    m_pSilhouette = silhouette;
    m_pCurve = curve;
    m_curveInterval = interval;
    double lr0 = 0.0, lr1 = 0.0;
    long status = CurveParameterToLeftRight(interval.GetMin(), lr0);
    if (status != 1000)
        return MY_FAIL(status);
    status = CurveParameterToLeftRight(interval.GetMax(), lr1);
    if (status != 1000)
        return MY_FAIL(status);
    // Two end values give the whole left-right range because CreateSpans has already cut the curve
    // where its tangent is perpendicular to that axis. A span running from 5 down to 2 gets the
    // interval 2 to 5 and a false m_bIncreasing.
    m_bIncreasing = lr0 < lr1;
    m_lrInterval = GkExtent1d(std::fmin(lr0, lr1), std::fmax(lr0, lr1));
    return 1000;
}

// Inverts CurveParameterToLeftRight by looking for the point where the curve crosses the plane at
// lr that is perpendicular to the left-right axis.
long GkDSSpan::LeftRightToCurveParameter(double lr, double& t) const
{
    const GkVector3d& A = m_pSilhouette->GetLeftRightAxis();
    double const offset = -lr;
    // A local search can miss from one starting point, so the middle is tried first and then a
    // point near each end: for parameters 2 to 4 these are 3, 2.2 and 3.8.
    double const starts[3] = {0.5, 0.1, 0.9};
    double const low = m_curveInterval.GetMin(), high = m_curveInterval.GetMax();
    for (double f : starts) {
        int found = 0;
        GkSolution answer;
        long const status = m_pCurve->LocalPropertyAnalysis(m_curveInterval, GK_CURVE_PROPERTY_PLANE_CROSSING,
                                                             low + f * (high - low), &offset, &A, found, answer);
        if (status != 1000)
            return MY_FAIL(status);
        if (found) {
            t = answer.m_sStart.m_dParameters[0];
            return 1000;
        }
    }
    // No start led to a crossing, as when lr lies beyond the span: the end nearer in left-right
    // position answers, the high one on a tie. The caller gets success here, not a refusal.
    double lr0 = 0.0, lr1 = 0.0;
    long status = CurveParameterToLeftRight(low, lr0);
    if (status != 1000)
        return MY_FAIL(status);
    status = CurveParameterToLeftRight(high, lr1);
    if (status != 1000)
        return MY_FAIL(status);
    t = std::fabs(lr0 - lr) < std::fabs(lr1 - lr) ? low : high;
    return 1000;
}

// ---- the silhouette ------------------------------------------------------------------

GkDirectedSilhouette::GkDirectedSilhouette(const GkContext& context, const GkVector3d& V, const GkVector3d& H)
    : m_pContext(&context), m_dTolerance(0.0), m_vProjectionDirection(V), m_vEnvelopeDirection(H),
      m_vLeftRightAxis(H * V), m_pStartSpans(nullptr), m_pEndSpans(nullptr), m_pVisibleSpans(nullptr)
{
    // The two directions must be nonzero and perpendicular, so that their cross product has a
    // usable length: V = (0, 0, 1) and H = (0, 1, 0) give the left-right axis (1, 0, 0).
    GK_ASSERT(std::fabs(V.Dot(H)) < 1e-12);
    GK_ASSERT(V.LengthSquared() > 1e-24);
    GK_ASSERT(H.LengthSquared() > 1e-24);
    if (m_vProjectionDirection.Unitize() != 1000 || m_vEnvelopeDirection.Unitize() != 1000 ||
        m_vLeftRightAxis.Unitize() != 1000)
        MY_FAIL(1007);
    m_pStartSpans = new (context) GkTA<GkDSSpan*>(context);
    m_pEndSpans = new (context) GkTA<GkDSSpan*>(context);
    m_pVisibleSpans = new (context) GkTA<GkDSSpan*>(context);
}

GkDirectedSilhouette::~GkDirectedSilhouette()
{
    // Only the arrays are deleted. The spans they point at come from m_spanAllocator, and one span
    // sits in more than one array.
    delete m_pStartSpans;
    delete m_pEndSpans;
    delete m_pVisibleSpans;
}

long GkDirectedSilhouette::FindVisibleSegments(const GkTA<GkBSplineCurve*>& curves, double tolerance)
{
    // Stored before anything else, since both the splitting and the sweep read it.
    m_dTolerance = tolerance;
    if (!m_pStartSpans || !m_pEndSpans || !m_pVisibleSpans)
        return MY_FAIL(1006);
    long status = CreateSpans(curves);
    if (status != 1000)
        return MY_FAIL(status);
    status = FindFrontmostSpans();
    if (status != 1000)
        return MY_FAIL(status);
    return 1000;
}

// Linear insertion that keeps the list ascending in the chosen bound; a span with an equal bound
// goes after those already there. The sweep relies on this order, as it looks only at the front of
// each list.
long GkDirectedSilhouette::InsertSpanIntoList(GkDSSpan* span, int which, GkTA<GkDSSpan*>& list)
{
    double const x = span->GetLRParameter(which);
    unsigned long at = list.GetSize();
    for (unsigned long i = 0; i < list.GetSize(); ++i)
        if (list[i]->GetLRParameter(which) > x) {
            at = i;
            break;
        }
    if (at == list.GetSize())
        list.Add(span);
    else
        list.InsertAt(at, span, 1);
    return 1000;
}

long GkDirectedSilhouette::CreateSpans(const GkTA<GkBSplineCurve*>& curves)
{
    unsigned long const n = curves.GetSize();
    std::vector<std::unique_ptr<GkTA<double>>> lists;
    for (unsigned long i = 0; i < n; ++i) {
        if (!curves[i])
            return MY_FAIL(1006);
        // The lists of all curves must exist before any crossing is sought, because the pass for
        // curve i also writes into the lists of later curves. Each starts with the curve's two
        // ends, so a curve without cuts still yields one span.
        lists.emplace_back(new GkTA<double>(*m_pContext));
        GkExtent1d const interval = curves[i]->GetNaturalInterval();
        lists[i]->Add(interval.GetMin());
        lists[i]->Add(interval.GetMax());
    }
    for (unsigned long i = 0; i < n; ++i) {
        GkExtent1d const interval = curves[i]->GetNaturalInterval();
        GkSolutionArray extremes;
        // Cuts where the tangent is perpendicular to the left-right axis, so that no span turns
        // back on itself and one left-right position stands for one parameter.
        long status = curves[i]->GlobalPropertyAnalysis(interval, GK_CURVE_PROPERTY_PERPENDICULAR_TANGENT, nullptr,
                                                        &m_vLeftRightAxis, m_dTolerance, extremes);
        if (status != 1000)
            return MY_FAIL(status);
        for (unsigned long k = 0; k < extremes.GetSize(); ++k)
            InsertDataToSortedArray(*lists[i], extremes.GetAt(k).m_sStart.m_dParameters[0]);
        // Each pair is solved once, with j above i. Crossings are sought along the projection
        // direction, so curves that pass each other at different heights are cut too; the first
        // parameter belongs to curve i and the second to curve j.
        for (unsigned long j = i + 1; j < n; ++j) {
            GkSolutionArray crossings;
            status = curves[i]->GlobalCurveSolve(interval, *curves[j], curves[j]->GetNaturalInterval(), 15, 1e-5,
                                                 nullptr, &m_vProjectionDirection, 1, crossings);
            if (status != 1000)
                return MY_FAIL(status);
            for (unsigned long k = 0; k < crossings.GetSize(); ++k) {
                InsertDataToSortedArray(*lists[i], crossings.GetAt(k).m_sStart.m_dParameters[0]);
                InsertDataToSortedArray(*lists[j], crossings.GetAt(k).m_sStart.m_dParameters[1]);
            }
        }
    }
    m_spanAllocator.Initialize(sizeof(GkDSSpan), n ? 2 * n : 2, m_pContext);
    m_pStartSpans->SetSize(0);
    m_pEndSpans->SetSize(0);
    for (unsigned long i = 0; i < n; ++i)
        for (unsigned long k = 1; k < lists[i]->GetSize(); ++k) {
            double const a = (*lists[i])[k - 1], b = (*lists[i])[k];
            // Neighbouring cuts closer than 1e-6 bound no usable span. With cuts 0, 0.5, 0.5 and
            // 1, the middle pair is skipped and two spans remain.
            if (b - a < 1e-6)
                continue;
            GkDSSpan* span = static_cast<GkDSSpan*>(m_spanAllocator.GetNewElement());
            if (!span)
                return MY_FAIL(1006);
            long status = span->Init(this, curves[i], GkExtent1d(a, b));
            if (status != 1000)
                return MY_FAIL(status);
            // Each span must enter both lists: the sweep activates it from the first and retires
            // it from the second, and fails on an end whose span is not active.
            InsertSpanIntoList(span, 0, *m_pStartSpans);
            InsertSpanIntoList(span, 1, *m_pEndSpans);
        }
    return 1000;
}

long GkDirectedSilhouette::my_next_spans(const GkTA<GkDSSpan*>& list, int which, GkTA<GkDSSpan*>& spans,
                                         double& lr) const
{
    // On an empty list lr is left as the caller set it, which is how the 1e20 in
    // FindFrontmostSpans comes to mean that no event is left.
    spans.SetSize(0);
    if (!list.GetSize())
        return 1000;
    double const first = list[0]->GetLRParameter(which);
    for (unsigned long i = 0; i < list.GetSize(); ++i) {
        // The distance is taken from the first span and not from the previous one, so a group
        // cannot creep along: with tolerance 0.1 and positions 0, 0.08 and 0.16, only the first
        // two belong together.
        if (std::fabs(list[i]->GetLRParameter(which) - first) > m_dTolerance)
            break;
        spans.Add(list[i]);
    }
    lr = first;
    return 1000;
}

long GkDirectedSilhouette::GetNextStartSpans(GkTA<GkDSSpan*>& spans, double& lr) const
{
    return my_next_spans(*m_pStartSpans, 0, spans, lr);
}

long GkDirectedSilhouette::GetNextEndSpans(GkTA<GkDSSpan*>& spans, double& lr) const
{
    return my_next_spans(*m_pEndSpans, 1, spans, lr);
}

// Take a span A over 0 to 10 at depth 5 and B over 4 to 6 at depth 1. The events at 0, 4, 6 and 10
// make A, B, A and then nothing the front, and the changes flush A for 0 to 4, B for 4 to 6 and A
// for 6 to 10.
long GkDirectedSilhouette::FindFrontmostSpans()
{
    GkTA<GkDSSpan*> active(*m_pContext), starting(*m_pContext), ending(*m_pContext);
    const GkDSSpan* front = nullptr;
    double frontStart = -1e20;
    double position = -1e20;
    while (m_pStartSpans->GetSize() || m_pEndSpans->GetSize()) {
        double ns = 1e20, ne = 1e20;
        long status = GetNextStartSpans(starting, ns);
        if (status != 1000)
            return MY_FAIL(status);
        status = GetNextEndSpans(ending, ne);
        if (status != 1000)
            return MY_FAIL(status);
        int const together = std::fabs(ns - ne) < m_dTolerance;
        // Starts are handled before ends, so a span whose start and end fall into one event is
        // already active when its end looks it up. The spans gathered are the head of the list,
        // hence removal from index 0 by their count.
        if (together || ns < ne) {
            position = ns;
            m_pStartSpans->RemoveAt(0, starting.GetSize());
            for (unsigned long i = 0; i < starting.GetSize(); ++i)
                active.Add(starting[i]);
        }
        if (together || ne < ns) {
            position = ne;
            m_pEndSpans->RemoveAt(0, ending.GetSize());
            for (unsigned long i = 0; i < ending.GetSize(); ++i) {
                unsigned long at = 0;
                if (!active.FindElement(ending[i], at))
                    return MY_FAIL(1001);
                active.RemoveAt(at, 1);
            }
        }
        double const probe = position + 10.0 * m_dTolerance;
        const GkDSSpan* newFront = nullptr;
        double lowest = 1e20;
        for (unsigned long i = 0; i < active.GetSize(); ++i) {
            GkDSSpan const* span = active[i];
            // A span narrower than the probe's step is probed inside itself.
            double const at =
                std::fmin(std::fmax(probe, span->m_lrInterval.GetMin()), span->m_lrInterval.GetMax());
            double t = 0.0;
            status = span->LeftRightToCurveParameter(at, t);
            if (status != 1000)
                return MY_FAIL(status);
            GkVector2d projection;
            status = span->EvaluateProjection(t, projection);
            if (status != 1000)
                return MY_FAIL(status);
            // Strictly less, so that at equal depth the span that became active earlier stays in
            // front.
            if (projection.y < lowest) {
                lowest = projection.y;
                newFront = span;
            }
        }
        // An emptied active set leaves newFront null, which also counts as a change; this is what
        // flushes the last span before a gap and at the end of the sweep.
        if (front && newFront != front) {
            status = FlushFrontSpan(front, frontStart, position);
            if (status != 1000)
                return MY_FAIL(status);
            front = newFront;
            frontStart = position;
        } else if (!front) {
            front = newFront;
            frontStart = position;
        }
    }
    return 1000;
}

long GkDirectedSilhouette::FlushFrontSpan(const GkDSSpan* span, double lrFrom, double lrTo)
{
    double t1 = 0.0, t2 = 0.0;
    long status = span->LeftRightToCurveParameter(lrFrom, t1);
    if (status != 1000)
        return MY_FAIL(status);
    status = span->LeftRightToCurveParameter(lrTo, t2);
    if (status != 1000)
        return MY_FAIL(status);
    GkDSSpan* piece = static_cast<GkDSSpan*>(m_spanAllocator.GetNewElement());
    if (!piece)
        return MY_FAIL(1006);
    // On a curve that runs from right to left the left position has the larger parameter, so the
    // two are put in order before they form an interval.
    status = piece->Init(this, span->m_pCurve, GkExtent1d(std::fmin(t1, t2), std::fmax(t1, t2)));
    if (status != 1000)
        return MY_FAIL(status);
    m_pVisibleSpans->Add(piece);
    return 1000;
}

long GkDirectedSilhouette::ExtractVisibleSegments(GkTA<GkBSplineCurve*>& curves) const
{
    for (unsigned long i = 0; m_pVisibleSpans && i < m_pVisibleSpans->GetSize(); ++i) {
        GkDSSpan const* span = (*m_pVisibleSpans)[i];
        if (!span || !span->m_pCurve)
            return MY_FAIL(1006);
        double const low = span->m_curveInterval.GetMin(), high = span->m_curveInterval.GetMax();
        // The limit scales with the size of the parameters: for a piece near 4 to 5 it is 1e-11. A
        // piece below it has no length to trim to and is passed over.
        if (high - low < 1e-12 * (std::fabs(low) + 1.0 + std::fabs(high)))
            continue;
        // Trimming works on a copy so that the input curve stays whole. The copies appended to the
        // array are the caller's to delete, including those added before a later failure.
        GkBSplineCurve* copy = new (*m_pContext) GkBSplineCurve(*span->m_pCurve);
        if (!copy)
            return MY_FAIL(1006);
        GkExtent1d interval = span->m_curveInterval;
        long const status = copy->Trim(interval);
        if (status != 1000) {
            delete copy;
            return MY_FAIL(status);
        }
        curves.Add(copy);
    }
    return 1000;
}
