// The face assembler: one prepared trimming surface and its cleaned loops
// become a checked one-face B-rep. It holds whatever it was given until the
// face takes it, so an early failure leaks nothing.

#include "QxKalyxTrimInternal.h"

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkEdgeuse.h"
#include "GkExtent3d.h"
#include "GkFace.h"
#include "GkLoop.h"
#include "GkLoopuse.h"
#include "GkSurface.h"
#include "QxSpxCollection.h"
#include "QxSpxObject.h"

#include <cmath>

// Ownership starts as true, which is harmless while both curve arrays are empty. The pending flags
// start as false, meaning that order and orientation count as known until SetLoops finds
// otherwise.
QxKalyxGkFaceAssembler::QxKalyxGkFaceAssembler(QxKalyxContext& context)
    : m_rContext(context), m_pSurface(nullptr), m_bLoopsSet(false), m_bModelSpace(false),
      m_bOrientationPending(false), m_bOrderPending(false), m_bOwnsCurves(true),
      m_aLoopSizes(context.GetContext()), m_aModelCurves(context.GetContext()), m_aUVCurves(context.GetContext()),
      m_aOrientations(context.GetContext()), m_pBrep(nullptr)
{
}

QxKalyxGkFaceAssembler::~QxKalyxGkFaceAssembler()
{
    // MakeFace clears the flag once the trimming is to take the curves; deleting them here after
    // that would free them twice.
    if (m_bOwnsCurves)
        my_DeleteCurves();
}

// Both arrays are walked because UV loops fill one and model-space loops the other. They are reset
// afterwards so that no deleted pointer stays behind.
void QxKalyxGkFaceAssembler::my_DeleteCurves()
{
    for (unsigned long i = 0; i < m_aModelCurves.GetSize(); ++i)
        delete m_aModelCurves[i];
    for (unsigned long i = 0; i < m_aUVCurves.GetSize(); ++i)
        delete m_aUVCurves[i];
    m_aModelCurves.ReSet();
    m_aUVCurves.ReSet();
}

long QxKalyxGkFaceAssembler::SetSurface(QxKalyxSurface* surface)
{
    // A second surface is host input, not a broken invariant: it is refused
    // and stays the caller's.
    if (m_pSurface.get())
        return qx_assert2(false, "QxKalyxTrim", __LINE__, 1005);
    // A null surface is accepted here, but SetLoops then refuses with 1005, as if no surface had
    // been set.
    m_pSurface.reset(surface);
    return 1000;
}

namespace {

// What both kinds of loops need before they are taken: a trimming surface,
// no loops yet, and some knowledge of their order or orientation.
template <class Loop>
long my_CanTake(bool hasSurface, bool loopsSet, QxStdVector<Loop*>& loops, bool ordered, bool oriented)
{
    // These two checks fix the call order: surface first, then loops, and loops only once. Nothing
    // in the class clears m_bLoopsSet again, so one assembler serves one face.
    long status = qx_assert2(hasSurface, "QxKalyxTrim", __LINE__, 1005);
    if (status == 1000)
        status = qx_assert2(!loopsSet, "QxKalyxTrim", __LINE__, 1005);
    if (status != 1000)
        return status;
    QXTRIM_CHECK(QxFOIsOkay(loops));
    // With neither fact known, nothing tells which loop is the outer one.
    if (!ordered && !oriented)
        QXTRIM_FAIL(2203);
    return 1000;
}

// Ordered loops turned the right way: the first outer, the others inner.
template <class Loop>
long my_OrientAsOrdered(QxStdVector<Loop*>& loops)
{
    // An empty list is refused, since there would be no first loop to serve as the outer one.
    long status = qx_assert2(loops.size() != 0, "QxKalyxTrim", __LINE__, 1005);
    if (status != 1000)
        return status;
    for (std::uint32_t i = 0; i < loops.size(); ++i)
        QXTRIM_CHECK(loops[i]->SelectOrientation(i == 0 ? QX_TRIM_LOOP_OUTER : QX_TRIM_LOOP_INNER));
    return 1000;
}

} // namespace

// Loops that are both ordered and oriented are taken as they come, without checking the claim. If
// one fact is missing it is worked out here from the other, so UV loops never set a pending flag
// and MakeFace presents them as ordered and oriented.
long QxKalyxGkFaceAssembler::SetLoops(QxStdVector<QxKalyxTrimLoop2d*>& loops, bool ordered, bool oriented)
{
    long status = my_CanTake(m_pSurface.get() != nullptr, m_bLoopsSet, loops, ordered, oriented);
    if (status != 1000)
        return status;
    if (ordered && !oriented) {
        QXTRIM_CHECK(my_OrientAsOrdered(loops));
    } else if (oriented && !ordered) {
        // The list size stands for "no outer loop found yet". An empty list therefore ends in 2305
        // before loops[0] is touched, and a second outer loop ends in 2304.
        std::uint32_t outer = loops.size();
        for (std::uint32_t i = 0; i < loops.size(); ++i) {
            QxTrimLoopStatus found = QX_TRIM_LOOP_INNER;
            QXTRIM_CHECK(loops[i]->FindOrientation(found));
            if (found != QX_TRIM_LOOP_OUTER)
                continue;
            if (outer != loops.size())
                QXTRIM_FAIL(2304);
            outer = i;
        }
        if (outer == loops.size())
            QXTRIM_FAIL(2305);
        // The outer loop is swapped to the front, where later steps expect it. With the outer loop
        // at index 2, a, b, c becomes c, b, a; the order among inner loops does not matter.
        QxKalyxTrimLoop2d* t = loops[0];
        loops[0] = loops[outer];
        loops[outer] = t;
    }
    // Ownership is recorded before the first transfer. If a later loop fails to transfer, the
    // destructor still deletes the curves already received.
    m_bOwnsCurves = true;
    m_bLoopsSet = true;
    m_bModelSpace = false;
    for (std::uint32_t i = 0; i < loops.size(); ++i)
        QXTRIM_CHECK(loops[i]->TransferLoop(m_aLoopSizes, m_aUVCurves, m_aOrientations));
    return 1000;
}

long QxKalyxGkFaceAssembler::SetLoops(QxStdVector<QxKalyxTrimLoop3d*>& loops, bool ordered, bool oriented)
{
    // Model-space loops need the trimming surface as much as UV loops do.
    long status = my_CanTake(m_pSurface.get() != nullptr, m_bLoopsSet, loops, ordered, oriented);
    if (status != 1000)
        return status;
    // Missing order is not worked out here but left to the trimming, which MakeFace tells through
    // this flag. At most one of the two pending flags can be set, because loops lacking both facts
    // were refused.
    if (!ordered)
        m_bOrderPending = true;
    if (!oriented) {
        // Orientation is left to the trimming only if the surface is better than C0 continuous.
        // Otherwise the loops are turned now, relying on the first being the outer one.
        if (!m_pSurface->IsSurfaceNoBetterThanC0Continuous()) {
            m_bOrientationPending = true;
        } else {
            // Cannot fail: loops neither ordered nor oriented were refused above.
            status = qx_assert2(ordered, "QxKalyxTrim", __LINE__, 1005);
            if (status != 1000)
                return status;
            QXTRIM_CHECK(my_OrientAsOrdered(loops));
        }
    }
    m_bOwnsCurves = true;
    m_bLoopsSet = true;
    m_bModelSpace = true;
    for (std::uint32_t i = 0; i < loops.size(); ++i)
        QXTRIM_CHECK(loops[i]->TransferLoop(m_aLoopSizes, m_aModelCurves, m_aOrientations));
    return 1000;
}

// Has an effect only between SetLoops and MakeFace, when late singularities were found and the
// loops are UV curves. Model-space loops leave m_aUVCurves empty, so the surface stays as it is.
long QxKalyxGkFaceAssembler::AdjustSurface()
{
    long status = qx_assert2(m_bLoopsSet, "QxKalyxTrim", __LINE__, 1005);
    if (status != 1000)
        return status;
    if (!m_pSurface->WereLateSingularitiesFound() || m_aUVCurves.GetSize() == 0)
        return 1000;
    GkExtent2d box;
    for (unsigned long i = 0; i < m_aUVCurves.GetSize(); ++i) {
        GkExtent3d curveBox;
        QXTRIM_CHECK(m_aUVCurves[i]->CalculateBoundingBox(m_aUVCurves[i]->GetNaturalInterval(), &curveBox, nullptr));
        // UV curves carry u in x and v in y, so z is dropped.
        GkExtent2d const flat(GkVector2d(curveBox.GetMin().x, curveBox.GetMin().y),
                              GkVector2d(curveBox.GetMax().x, curveBox.GetMax().y));
        // The first curve sets the box and the others widen it, so the initial content of the box
        // never counts. Curves spanning u from 0 to 1 and from 0.5 to 3 give 0 to 3.
        if (i == 0)
            box = flat;
        else
            box.Union(flat, box);
    }
    QXTRIM_CHECK(m_pSurface->Trim(box));
    return 1000;
}

long QxKalyxGkFaceAssembler::MakeFace()
{
    long status = qx_assert2(m_pSurface.get() != nullptr && m_pSurface->GetSurface() != nullptr, "QxKalyxTrim",
                             __LINE__, 1005);
    if (status != 1000)
        return status;
    // Ownership is given up before the call because the trimming takes the curves even when it
    // fails.
    m_bOwnsCurves = false;
    // The domain is read while m_pSurface still holds its surface; the release on the next line
    // ends that.
    GkExtent2d const domain = m_pSurface->GetNaturalUVDomain();
    GkSurface* surface = m_pSurface->ReleaseSurface();
    GkTA<GkVector3d> points(m_rContext.GetContext());
    GkBrep* brep = nullptr;
    int const oriented = !m_bOrientationPending;
    if (m_bModelSpace)
        status = QxKalyxTrimmingTools::TrimSurfaceWithModelSpaceCurves(
            m_rContext.GetContext(), m_rContext.GetTolerance3d(), m_aLoopSizes, m_aModelCurves, m_aOrientations,
            points, surface, domain, 1, !m_bOrderPending, oriented, oriented, m_rContext.GetSingularityWidth(), brep);
    else
        status = QxKalyxTrimmingTools::TrimSurfaceWithParameterSpaceCurves(
            m_rContext.GetContext(), m_rContext.GetTolerance3d(), m_aLoopSizes, m_aUVCurves, m_aOrientations, points,
            surface, domain, 1, !m_bOrderPending, oriented, m_rContext.GetSingularityWidth(), brep);
    // The trimming took the curves whatever it answered.
    m_aUVCurves.ReSet();
    m_aModelCurves.ReSet();
    // The status is examined only after both arrays are emptied, so a failure leaves no pointers
    // to curves that now belong elsewhere. The B-rep is kept only on success.
    if (status != 1000)
        QXTRIM_FAIL(status);
    m_pBrep.reset(brep);
    return 1000;
}

long QxKalyxGkFaceAssembler::CheckFace()
{
    bool ok = false;
    QXTRIM_CHECK(CheckFace(ok));
    if (!ok) {
        GkTA<GkFace*> made(*m_pBrep->GetContext());
        QXTRIM_CHECK(QxKalyxTrimmingTools::SplitAtSeams(*m_pBrep->GetContext(), 10.0 * m_pBrep->GetTolerance(),
                                                        m_pBrep.get(), made, 0));
        QXTRIM_CHECK(CheckFace(ok));
    }
    if (!ok)
        QXTRIM_FAIL(2201);
    return 1000;
}

// Keeps two kinds of failure apart. A status other than 1000 means the check itself could not be
// completed; 1000 with ok false means the face is defective, and the caller may try to repair it.
// All faces are visited, and ok turns true only after the last one passes.
long QxKalyxGkFaceAssembler::CheckFace(bool& ok)
{
    ok = false;
    if (!m_pBrep.get())
        return qx_assert2(false, "QxKalyxTrim", __LINE__, 1005);
    GkContext const& context = m_rContext.GetContext();
    GkTA<GkFace*> faces(context);
    QXTRIM_CHECK(m_pBrep->GetFaces(faces));
    for (unsigned long f = 0; f < faces.GetSize(); ++f) {
        GkFace* face = faces[f];
        // The UV curves must exist first, since the loop checks below compare edge ends in
        // parameter space.
        QXTRIM_CHECK(QxKalyxTrimmingTools::CreateUVTrimCurves(face));
        GkTA<GkLoop*> loops(context);
        GkTA<GkOrTy> orientations(context);
        face->GetLoops(loops);
        if (loops.GetSize() == 0) {
            QXTRIM_CHECK(m_rContext.Send(QX_MESSAGE_INFO, "Loops are missing!"));
            return 1000;
        }
        QXTRIM_CHECK(QxKalyxTrimmingTools::ComputeLoopOrientations(face, orientations));
        for (unsigned long i = 0; i < loops.GetSize(); ++i) {
            bool formed = false;
            QXTRIM_CHECK(CheckLoop(face->GetSurface(), loops[i], formed));
            if (!formed) {
                QXTRIM_CHECK(m_rContext.Send(QX_MESSAGE_INFO, "Loop is ill-formed"));
                return 1000;
            }
            // Loop 0 must have orientation 1 and no later loop may have it. A second loop with
            // orientation 1 gives false != true and is rejected.
            if ((i == 0) != (orientations[i] == 1)) {
                QXTRIM_CHECK(m_rContext.Send(QX_MESSAGE_INFO, "Loop orientation is wrong"));
                return 1000;
            }
        }
    }
    ok = true;
    return 1000;
}

// Looks for jumps in parameter space between the end of one edge and the start of the next.
// Returning 1000 while ok is still false reports an ill-formed loop; a loop without edges passes.
long QxKalyxGkFaceAssembler::CheckLoop(GkSurface const* surface, GkLoop const* loop, bool& ok)
{
    ok = false;
    if (!surface || !loop || !loop->GetLoopuse())
        QXTRIM_FAIL(1006);
    GkExtent2d const domain = surface->GetNaturalUVDomain();
    // Half the domain is the limit for a jump. With u from 0 to 10, going from 9.8 to 0.1 is a
    // step of 9.7, above 5, and is examined further; smaller steps in both directions are accepted
    // without a look at model space.
    double const hu = (domain.GetMax().x - domain.GetMin().x) / 2.0;
    double const hv = (domain.GetMax().y - domain.GetMin().y) / 2.0;
    GkTA<GkEdgeuse*> uses(m_rContext.GetContext());
    loop->GetLoopuse()->GetEdgeuses(uses);
    unsigned long const n = uses.GetSize();
    bool const closed = surface->IsClosed(domain, 0, nullptr) || surface->IsClosed(domain, 1, nullptr);
    double const tolerance = m_rContext.GetTolerance3d();
    for (unsigned long k = 0; k < n; ++k) {
        GkVector2d previousStart, previousEnd, start, end;
        // Adding n before subtracting 1 keeps the unsigned index from wrapping below zero. With
        // four edges, k = 0 gives 3, so the joint that closes the loop is tested too.
        QXTRIM_CHECK(QxKalyxTrimmingTools::GetEdgeUVExtremes(uses[(k + n - 1) % n], previousStart, previousEnd));
        QXTRIM_CHECK(QxKalyxTrimmingTools::GetEdgeUVExtremes(uses[k], start, end));
        if (!(std::fabs(start.x - previousEnd.x) > hu || std::fabs(start.y - previousEnd.y) > hv))
            continue;
        GkVector3d P, Q;
        QXTRIM_CHECK(surface->EvaluatePoint(previousEnd, P));
        QXTRIM_CHECK(surface->EvaluatePoint(start, Q));
        // On a closed surface both sides of the seam map to the same model points, so a small
        // distance there proves nothing. The jump is excused only if both points lie near the same
        // singularity.
        if (closed) {
            bool nearPole = false;
            QxSingularity const* s = m_pSurface->BeginSingularities();
            for (; s != m_pSurface->EndSingularities() && !nearPole; ++s)
                nearPole = s->IsNearSingularity(P, tolerance) && s->IsNearSingularity(Q, tolerance);
            if (!nearPole)
                return 1000;
        } else {
            // The gap must exceed both limits to be refused, so the larger one decides. With a
            // singularity width of 0.01 and a tolerance of 0.001 the limits are 0.02 and 0.003: a
            // gap of 0.01 passes and 0.03 does not.
            double const gap = (P - Q).Length();
            if (gap > 2.0 * m_rContext.GetSingularityWidth() && gap > 3.0 * tolerance)
                return 1000;
        }
    }
    ok = true;
    return 1000;
}

// Cuts a copy of the surface to the box, leaving the source unchanged. The box is both input and
// output, and the result stays null on every failure.
long QxTrimWithDomain(GkContext& context, GkBSplineSurface const* surface, GkExtent2d& box, GkBSplineSurface*& result)
{
    result = nullptr;
    if (!surface)
        QXTRIM_FAIL(1006);
    QxSpxStack workspace;
    struct surface* copy = nullptr;
    QXTRIM_CHECK(MakeRawSurface(workspace(), copy));
    if (U_surcop(static_cast<struct surface const*>(surface->GetQdNurbPointer()), copy, workspace()))
        QXTRIM_CHECK(ConvertSpxErrorToGkStatus());
    double u0 = box.GetMin().x, u1 = box.GetMax().x, v0 = box.GetMin().y, v1 = box.GetMax().y;
    // The limits are adjusted before they are copied into us and vs, so the cut and the box handed
    // back use the same numbers.
    QxAdjustParametersIfNearKnot(copy, u0, u1, v0, v1);
    double const us[2] = {u0, u1}, vs[2] = {v0, v1};
    if (N_igsscp(copy, us, vs, workspace()))
        QXTRIM_CHECK(ConvertSpxErrorToGkStatus());
    // Reached only after a successful cut, so an earlier failure leaves the caller's box as it
    // was.
    QXTRIM_CHECK(box.SetMinMax(GkVector2d(u0, v0), GkVector2d(u1, v1)));
    result = new (context) GkBSplineSurface(static_cast<void const*>(copy));
    if (!result)
        QXTRIM_FAIL(1002);
    return 1000;
}
