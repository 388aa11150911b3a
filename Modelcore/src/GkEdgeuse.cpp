/*
 * Navigates and evaluates one face side's use of an edge. A kind tag says whether the owner is a
 * shell or a loopuse, and the climb to loopuse, faceuse, face and shell starts from it. Mate and
 * radial are not stored: they are read from the edge's list of uses by comparing orientation with
 * the list's primary use. A use and its mate share one UV trim curve, held by either of them,
 * which is built on the first UV evaluation and then reused. Evaluation runs over 0 to 1 in the
 * use's own direction, so orientation 2 walks the underlying curve backwards.
 */
#include "GkEdgeuse.h"

#include "GkBSplineCurve.h"
#include "GkCurve.h"
#include "GkEdge.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkLoopuse.h"
#include "GkShell.h"
#include "GkTArray.h"
#include "GkVertexuse.h"

// Orientation starts at 0, which is neither the 1 nor the 2 that Draw accepts, so it has to be set
// before the use is drawn or evaluated in a direction.
GkEdgeuse::GkEdgeuse()
    : m_lUserKind(0), m_pUser(nullptr), m_pCCWEdgeuse(nullptr), m_pCWEdgeuse(nullptr), m_pVertexuse(nullptr),
      m_eOrientation(0), m_pUVTrimCurve(nullptr)
{
}

GkEdgeuse::~GkEdgeuse()
{
    // Only the curve stored here: the mate's stays with the mate.
    delete m_pUVTrimCurve;
    m_pUVTrimCurve = nullptr;
}

long GkEdgeuse::GetType() const { return GK_TYPE_EDGEUSE; }

int GkEdgeuse::IsKindOf(long id) const { return id == GK_TYPE_EDGEUSE || GkTopology::IsKindOf(id); }

void GkEdgeuse::Dump() const { gkos_WriteBuffer("GkEdgeuse object\n"); }

GkShell* GkEdgeuse::GetShell() const
{
    // The tag must be tested before the cast, since m_pUser has no type of its own.
    if (m_lUserKind == GK_TYPE_SHELL)
        return static_cast<GkShell*>(m_pUser);
    GkLoopuse* loopuse = GetLoopuse();
    return loopuse ? loopuse->GetShell() : nullptr;
}

// ---- accessors ----------------------------------------------------------------------

GkLoopuse* GkEdgeuse::GetLoopuse() const
{
    if (m_lUserKind != GK_TYPE_LOOPUSE)
        return nullptr;
    GK_ASSERT(m_pUser != nullptr);
    return static_cast<GkLoopuse*>(m_pUser);
}

GkFaceuse* GkEdgeuse::GetFaceuse() const
{
    if (m_lUserKind != GK_TYPE_LOOPUSE)
        return nullptr;
    GK_ASSERT(m_pUser != nullptr);
    return m_pUser ? static_cast<GkLoopuse*>(m_pUser)->GetFaceuse() : nullptr;
}

GkFace* GkEdgeuse::GetFace() const
{
    GkFaceuse* faceuse = GetFaceuse();
    return faceuse ? faceuse->GetFace() : nullptr;
}

GkEdgeuse* GkEdgeuse::GetMate() const
{
    // On a shell's use, mate and radial are both the next use in the list.
    if (IsShellEdgeuse())
        return static_cast<GkEdgeuse*>(GetNext());
    GkEdge* edge = GetEdge();
    GkEdgeuse* primary = edge ? static_cast<GkEdgeuse*>(edge->GetList()) : nullptr;
    if (!primary)
        return nullptr;
    // Relies on the list alternating orientations with mates adjacent. With uses p(1), q(2), r(1),
    // s(2) in a ring and p primary, p and r look forward to q and s, while q and s look back to p
    // and r.
    return static_cast<GkEdgeuse*>(m_eOrientation == primary->GetOrientation() ? GetNext() : GetLast());
}

GkEdgeuse* GkEdgeuse::GetRadial() const
{
    if (IsShellEdgeuse())
        return static_cast<GkEdgeuse*>(GetNext());
    GkEdge* edge = GetEdge();
    GkEdgeuse* primary = edge ? static_cast<GkEdgeuse*>(edge->GetList()) : nullptr;
    if (!primary)
        return nullptr;
    // The opposite step to GetMate: in the same ring p pairs with s, and q with r. Reordering the
    // list or changing its primary use alters both answers.
    return static_cast<GkEdgeuse*>(m_eOrientation == primary->GetOrientation() ? GetLast() : GetNext());
}

int GkEdgeuse::IsStrut() const { return (IsLoopEdgeuse() && GetRadial() == m_pCWEdgeuse) ? 1 : 0; }

GkBSplineCurve* GkEdgeuse::GetUVTrimCurve() const
{
    if (m_pUVTrimCurve)
        return m_pUVTrimCurve;
    // Reads the mate's field directly; calling its getter would recurse between the two without
    // end when neither holds a curve.
    GkEdgeuse* mate = GetMate();
    return mate ? mate->m_pUVTrimCurve : nullptr;
}

// ---- the pair's trim curve ------------------------------------------------------------

void GkEdgeuse::SetUVTrimCurve(GkBSplineCurve* curve, double tolerance)
{
    // Takes ownership of the curve. If the mate already holds one, the replacement goes there and
    // not here; passing the curve already held deletes nothing.
    GkEdgeuse* mate = GetMate();
    if (mate && mate != this && mate->m_pUVTrimCurve) {
        if (curve != mate->m_pUVTrimCurve) {
            delete mate->m_pUVTrimCurve;
            // A pair keeps one curve: a second one stored here would be lost.
            if (m_pUVTrimCurve != curve)
                delete m_pUVTrimCurve;
            m_pUVTrimCurve = nullptr;
            mate->m_pUVTrimCurve = curve;
        }
    } else {
        if (m_pUVTrimCurve && m_pUVTrimCurve != curve)
            delete m_pUVTrimCurve;
        m_pUVTrimCurve = curve;
    }
    GkEdge* edge = GetEdge();
    // The edge's tolerance is only ever raised: a deviation of 0.003 asks for 0.006, and an edge
    // already at 0.01 keeps its value.
    if (edge && 2.0 * tolerance > edge->GetTolerance())
        edge->SetTolerance(2.0 * tolerance, 1);
}

long GkEdgeuse::NormalizedEvaluate(double t, int inUV, GkVector3d& point, GkVector3d* tangent) const
{
    const GkCurve* curve = nullptr;
    GkExtent1d range;
    if (inUV) {
        GkBSplineCurve* trim = GetUVTrimCurve();
        // Although const, this call can store a new trim curve on the pair and raise the edge's
        // tolerance.
        if (!trim) {
            double deviation = 0.0;
            long status = CreateUVTrimCurve(deviation, trim, nullptr);
            if (status != 1000) {
                GK_REPORT(status);
                return status;
            }
            if (!trim) {
                GK_REPORT(1006);
                return 1006;
            }
            // The pair's curve goes on the use in the upward side of the face.
            GkFaceuse* faceuse = GetFaceuse();
            GkEdgeuse* holder = const_cast<GkEdgeuse*>(this);
            if (faceuse && faceuse->GetOrientation() != 1 && GetMate())
                holder = GetMate();
            holder->SetUVTrimCurve(trim, deviation);
        }
        curve = trim;
        range = trim->GetNaturalInterval();
    } else {
        GkEdge* edge = GetEdge();
        if (!edge || !edge->GetCurve()) {
            GK_REPORT(1006);
            return 1006;
        }
        curve = edge->GetCurve();
        range = edge->GetInterval();
    }
    // At orientation 2, t = 0.25 reads the curve at 0.75 of its range. The tangent below is
    // negated to match, but stays a derivative by the curve's own parameter, not by t.
    double s = m_eOrientation == 2 ? 1.0 - t : t;
    double parameter = range.Evaluate(s);
    long status;
    if (!tangent) {
        status = curve->EvaluatePoint(parameter, point);
    } else {
        GkVector3d values[2];
        status = curve->Evaluate(parameter, 1, 1, values);
        if (status == 1000) {
            point = values[0];
            *tangent = m_eOrientation == 2 ? -1.0 * values[1] : values[1];
        }
    }
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    return 1000;
}

void GkEdgeuse::Draw() const
{
    GkEdge* edge = GetEdge();
    const GkCurve* curve = edge ? edge->GetCurve() : nullptr;
    if (!curve)
        return;
    GkExtent1d interval = edge->GetInterval();
    double t;
    // Cuts a fifth off the end the use runs towards, which shows its direction: over 0 to 10,
    // orientation 1 draws 0 to 8 and orientation 2 draws 2 to 10. The arrow stands at the cut, t.
    if (m_eOrientation == 1) {
        t = interval.Evaluate(0.8);
        interval = GkExtent1d(interval.GetMin(), t);
    } else if (m_eOrientation == 2) {
        t = interval.Evaluate(0.2);
        interval = GkExtent1d(t, interval.GetMax());
    } else {
        GK_REPORT(1001);
        return;
    }
    if (!edge->IsWire()) {
        GkVector3d point, binormal;
        long status = EvaluateBinormal(t, 0, point, binormal, nullptr, nullptr, nullptr);
        if (status != 1000) {
            // A failed binormal costs only the arrow; the curve is still drawn.
            GK_REPORT(status);
        } else {
            double length = curve->ApproximateLength(interval, 5);
            GkVector3d arrow = (0.2 * length) * binormal;
            arrow.Draw(&point);
        }
    }
    curve->DrawWDeriv(interval, 0);
}

#include "GkEdgeuseFrameInternal.h"

// The caller passes the trim curve and its range so that repeated calls need not fetch them. The
// range must be the curve's natural interval for the result to agree with NormalizedEvaluate.
long gkeu_NormalizedUVPoint(const GkEdgeuse& use, const GkBSplineCurve& trim, const GkExtent1d& range, double t,
                            GkVector3d& point)
{
    const double s = use.GetOrientation() == 2 ? 1.0 - t : t;
    const long status = static_cast<const GkCurve&>(trim).EvaluatePoint(range.Evaluate(s), point);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    return 1000;
}

long gkeu_NormalizedUVEnds(const GkEdgeuse& use, GkVector3d& start, GkVector3d& end)
{
    // A use still without a trim curve gets one from the first evaluation.
    const GkBSplineCurve* trim = use.GetUVTrimCurve();
    if (!trim) {
        // This first call stores the curve it builds, so the second finds it in place.
        long status = use.NormalizedEvaluate(0.0, 1, start, nullptr);
        if (status == 1000)
            status = use.NormalizedEvaluate(1.0, 1, end, nullptr);
        return status;
    }
    // The steps of NormalizedEvaluate at both ends, the curve's interval
    // read once.
    const GkExtent1d range = trim->GetNaturalInterval();
    const bool reversed = use.GetOrientation() == 2;
    // Start and end follow the use: when reversed, k = 0 gives s = 1, the curve's far end. If the
    // second evaluation fails, start has already been written.
    for (int k = 0; k < 2; ++k) {
        const double t = k == 0 ? 0.0 : 1.0;
        const double s = reversed ? 1.0 - t : t;
        const long status = trim->EvaluatePoint(range.Evaluate(s), k == 0 ? start : end);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
    }
    return 1000;
}
