// One trim loop in the parameter space of its trimming surface: set up from
// converted curves or from the surface's own boundary, cleaned, oriented and
// handed to the face assembler.

#include "QxKalyxTrimInternal.h"

#include "GkBSplineCurve.h"
#include "GkCompositeCurve.h"
#include "GkContext.h"
#include "GkIsoCurve.h"
#include "GkSurface.h"

#include <cstdio>

namespace {

// Gives 1000 when setUp holds and a failure status otherwise, reported against the caller's line
// number. Callers return anything but 1000 unchanged, before they touch the curves.
long my_NeedsSetUp(bool setUp, int line)
{
    return qx_assert2(setUp, "QxKalyxTrim", (std::uint32_t)line, 1005);
}

// One counter serves the dumps of all loops, so two loops dumped in the same run do not get the
// same number.
int s_iDumpCounter = 0;

} // namespace

QxKalyxTrimLoop2d::QxKalyxTrimLoop2d(QxKalyxContext& context, QxKalyxSurface* surface)
    : m_rContext(context), m_pSurface(surface), m_bSetUp(false), m_bOwnsCurves(true), m_aCurves(), m_bReversed(false)
{
}

QxKalyxTrimLoop2d::~QxKalyxTrimLoop2d()
{
    // Until TransferLoop has succeeded the loop owns whatever m_aCurves holds, also after a set-up
    // or clean-up that failed half way. Afterwards the receiver owns the curves and deleting them
    // here would free them twice.
    if (m_bOwnsCurves)
        qxtrim::DeleteCurves(m_aCurves);
}

long QxKalyxTrimLoop2d::SetupTrimLoop(QxStdVector<GkBSplineCurve*>& curves)
{
    QXTRIM_CHECK(qxtrim::AppendCurves(m_aCurves, curves));
    // Reached only when the append has succeeded, so a failed set-up leaves the loop refusing the
    // steps that ask for this flag, such as orientation, gap filling and transfer.
    m_bSetUp = true;
    return 1000;
}

long QxKalyxTrimLoop2d::SetupNaturalOuterTrimLoop()
{
    long status = qx_assert2(m_pSurface != nullptr && m_pSurface->GetSurface() != nullptr, "QxKalyxTrim", __LINE__,
                             1005);
    if (status != 1000)
        return status;
    GkSurface const& surface = *m_pSurface->GetSurface();
    GkExtent2d const domain = m_pSurface->GetNaturalUVDomain();
    double const u0 = domain.GetMin().x, v0 = domain.GetMin().y;
    double const u1 = domain.GetMax().x, v1 = domain.GetMax().y;
    // The four sides run head to tail around the domain with the inside on the left. For u in 0..2
    // and v in 0..1 they go (0,0), (2,0), (2,1), (0,1) and back to (0,0). A fixed of 1 holds v at
    // value, 0 holds u. Changing the order or swapping from and to would break the chain or turn
    // the loop round.
    struct Side {
        GkSurfParamType fixed;
        double value;
        GkVector3d from, to;
    } const sides[4] = {
        {1, v0, GkVector3d(u0, v0, 0.0), GkVector3d(u1, v0, 0.0)},
        {0, u1, GkVector3d(u1, v0, 0.0), GkVector3d(u1, v1, 0.0)},
        {1, v1, GkVector3d(u1, v1, 0.0), GkVector3d(u0, v1, 0.0)},
        {0, u0, GkVector3d(u0, v1, 0.0), GkVector3d(u0, v0, 0.0)},
    };
    std::uint32_t made = 0;
    for (Side const& side : sides) {
        GkIsoCurve iso(surface, side.fixed, side.value, 0);
        // A side that shrinks to a point in model space, such as the pole of a sphere, gets no
        // curve. Its neighbours then do not meet in UV, and FillInGaps has to accept that joint.
        if (iso.IsDegenerate(1e-12))
            continue;
        GkBSplineCurve* segment = nullptr;
        QXTRIM_CHECK(GkBSplineCurve::CreateLineSegment(m_rContext.GetContext(), 2, side.from, side.to, segment, 0));
        if (!segment)
            QXTRIM_FAIL(1002);
        m_aCurves.push_back(segment);
        status = QxFOIsOkay(m_aCurves);
        // The vector's own status tells whether push_back worked. If it did not, the segment is
        // not yet the loop's to delete, so it is freed here.
        if (status != 1000) {
            delete segment;
            QXTRIM_FAIL(status);
        }
        ++made;
    }
    m_bSetUp = true;
    // Two collapsed sides still leave a usable loop, as on a full sphere, where both v sides
    // vanish and the two u sides remain. With fewer than two sides nothing can enclose an area.
    if (made < 2)
        QXTRIM_FAIL(1001);
    return 1000;
}

long QxKalyxTrimLoop2d::CleanUp()
{
    // The order matters. Curves are first brought into the domain, where the surface can be
    // evaluated. Degenerate curves are removed twice, because the steps in between change the
    // curves and may leave new ones. Each removal opens a joint, so FillInGaps has to come after
    // the last removal. The dimension check then covers the curves that were rewritten or inserted
    // on the way.
    QXTRIM_CHECK(CheckForCurvesOutsideUVSpace());
    QXTRIM_CHECK(DetectAndSmoothPiecewiseLinearLoop());
    QXTRIM_CHECK(RemoveDegenerateCurves());
    QXTRIM_CHECK(RemoveIntersectionsFromCurves());
    QXTRIM_CHECK(RemoveDegenerateCurves());
    QXTRIM_CHECK(FillInGaps());
    if (!CheckDimension())
        return qx_assert2(false, "QxKalyxTrim", __LINE__, 1005);
    return 1000;
}

bool QxKalyxTrimLoop2d::CheckDimension(GkBSplineCurve const* curve)
{
    // A null curve counts as a wrong dimension rather than as an error. Both the dimension in the
    // canonical data and the one the curve itself reports must be 2; curves edited through 3D
    // points can differ until ConvertTo2D has run.
    if (!curve)
        return false;
    GkContext const& context = *curve->GetContext();
    unsigned long dimension = 0, degree = 0;
    GkTA<GkVector3d> points(context);
    GkBSplineCurveForm form;
    GkTA<unsigned long> multiplicities(context);
    GkTA<double> knots(context);
    GkKnotType knotType;
    GkTA<double> weights(context);
    if (curve->GetCanonical(dimension, degree, points, form, multiplicities, knots, knotType, weights) != 1000)
        return false;
    return dimension == 2 && curve->GetDim() == 2;
}

bool QxKalyxTrimLoop2d::CheckDimension()
{
    if (QxFOIsOkay(m_aCurves) != 1000)
        return false;
    for (std::uint32_t i = 0; i < m_aCurves.size(); ++i)
        if (!CheckDimension(m_aCurves[i]))
            return false;
    return true;
}

long QxKalyxTrimLoop2d::Dump()
{
    char name[32];
    // The first dump of a run is named loop2d_001.gk. The number is used up even if the writing
    // then fails, and all curves of the loop go to the same name.
    std::snprintf(name, sizeof name, "loop2d_%03d.gk", ++s_iDumpCounter);
    QXTRIM_CHECK(QxFOIsOkay(m_aCurves));
    for (std::uint32_t i = 0; i < m_aCurves.size(); ++i)
        QXTRIM_CHECK(m_aCurves[i]->WriteToFile(name, 0));
    return 1000;
}

long QxKalyxTrimLoop2d::ComputeLoopOrientation(GkOrTy& orientation)
{
    long status = my_NeedsSetUp(m_bSetUp, __LINE__);
    if (status != 1000)
        return status;
    QXTRIM_CHECK(QxFOIsOkay(m_aCurves));
    GkContext const& context = m_rContext.GetContext();
    GkTA<GkBSplineCurve*> curves(context);
    for (std::uint32_t i = 0; i < m_aCurves.size(); ++i)
        curves.Add(m_aCurves[i]);
    // Left empty on purpose: the helper takes a curve without an entry as running forwards. The
    // loop's own reversal is applied afterwards, to the result.
    GkTA<GkOrTy> forwards(context);
    QXTRIM_CHECK(QxKalyxTrimmingTools::ComputeLoopOrientation(curves, forwards, 0, curves.GetSize(), orientation));
    // A loop whose direction cannot be told stays undetermined when reversed.
    if (m_bReversed && orientation != 0)
        orientation = orientation == 1 ? 2 : 1;
    return 1000;
}

long QxKalyxTrimLoop2d::FindOrientation(QxTrimLoopStatus& status)
{
    long result = my_NeedsSetUp(m_bSetUp, __LINE__);
    if (result != 1000)
        return result;
    GkOrTy orientation = 0;
    QXTRIM_CHECK(ComputeLoopOrientation(orientation));
    // Only a result of 1 counts as outer, so a loop whose direction stays undetermined (0) is
    // reported as inner.
    status = orientation == 1 ? QX_TRIM_LOOP_OUTER : QX_TRIM_LOOP_INNER;
    return 1000;
}

long QxKalyxTrimLoop2d::SelectOrientation(QxTrimLoopStatus status)
{
    long result = my_NeedsSetUp(m_bSetUp, __LINE__);
    if (result != 1000)
        return result;
    GkOrTy orientation = 0;
    QXTRIM_CHECK(ComputeLoopOrientation(orientation));
    // Only the flag flips; the curves keep their order and direction until HandOver receives the
    // flag. If an outer loop is wanted and the result is 2, the flag toggles and the next
    // ComputeLoopOrientation gives 1, so a second call changes nothing. An undetermined loop is
    // left alone.
    if ((status == QX_TRIM_LOOP_OUTER && orientation == 2) || (status == QX_TRIM_LOOP_INNER && orientation == 1))
        m_bReversed = !m_bReversed;
    return 1000;
}

long QxKalyxTrimLoop2d::TransferLoop(GkTA<unsigned long>& loopSizes, GkTA<GkBSplineCurve*>& curves,
                                     GkTA<GkOrTy>& orientations)
{
    // Ownership is part of the precondition, so a second transfer of the same loop fails instead
    // of handing out the same curves twice.
    long status = my_NeedsSetUp(m_bSetUp && m_bOwnsCurves, __LINE__);
    if (status != 1000)
        return status;
    QXTRIM_CHECK(QxFOIsOkay(m_aCurves));
    std::uint32_t const n = m_aCurves.size();
    // Every curve is checked before any moves, so a bad curve leaves the
    // loop whole and still its owner.
    for (std::uint32_t i = 0; i < n; ++i)
        if (!CheckDimension(m_aCurves[i]))
            return qx_assert2(false, "QxKalyxTrim", __LINE__, 1005);
    QXTRIM_CHECK(qxtrim::HandOver(m_rContext, m_aCurves, m_bReversed, loopSizes, curves, orientations));
    // Cleared only after HandOver has succeeded; from here on the destructor leaves the curves
    // alone.
    m_bOwnsCurves = false;
    return 1000;
}

long QxKalyxTrimLoop2d::RemoveDegenerateCurves()
{
    long status = my_NeedsSetUp(m_bSetUp, __LINE__);
    if (status != 1000)
        return status;
    QXTRIM_CHECK(QxFOIsOkay(m_aCurves));
    double const t2 = m_rContext.GetTolerance2d();
    double const t3 = m_rContext.GetTolerance3d();
    GkSurface const* surface = m_pSurface ? m_pSurface->GetSurface() : nullptr;
    // The index moves on only when a curve is kept, because erase shifts the next curve into slot
    // i. Dropped curves are deleted, so this must run before TransferLoop.
    for (std::uint32_t i = 0; i < m_aCurves.size();) {
        GkBSplineCurve* curve = m_aCurves[i];
        bool drop = false;
        if (curve->IsDegenerate(2.0 * t2)) {
            QXTRIM_CHECK(m_rContext.Send(QX_MESSAGE_DETAIL, "UV Curve was degenerate -- deleting"));
            drop = true;
        } else if (surface) {
            // A curve can be long in UV and still have no length on the surface, for instance
            // along a pole. With a 3D tolerance of 0.001, a length of 0.0015 is dropped while
            // 0.002 is kept. Without a surface only the UV test applies.
            double length = 0.0;
            QXTRIM_CHECK(QxKalyxTrimmingTools::ApproximateLengthThroughSurface(curve, surface, 7, length));
            if (2.0 * t3 > length) {
                QXTRIM_CHECK(m_rContext.Send(
                    QX_MESSAGE_DETAIL,
                    qxtrim::Text("UV Curve (~length %g) was degenerate in model space -- deleting").g(length).str()));
                drop = true;
            }
        }
        if (!drop) {
            ++i;
            continue;
        }
        delete curve;
        m_aCurves.erase(m_aCurves.begin() + i);
        QXTRIM_CHECK(QxFOIsOkay(m_aCurves));
    }
    // A loop that has lost all its curves is an error of its own and not an empty success.
    if (m_aCurves.size() == 0)
        QXTRIM_FAIL(2309);
    return 1000;
}

// ---- static helpers of the loops ------------------------------------------------------

long QxKalyxTrimmingTools::ApproximateLengthThroughSurface(GkBSplineCurve const* curve, GkSurface const* surface,
                                                           unsigned long samples, double& length)
{
    length = 0.0;
    if (!curve || !surface)
        QXTRIM_FAIL(1006);
    if (samples < 2)
        gkos_ErrorMessage(1005, "QxKalyxTrim", __LINE__, "GK_ASSERT");
    GkExtent1d const interval = curve->GetNaturalInterval();
    GkExtent2d const domain = surface->GetNaturalUVDomain();
    // The curve is cut at evenly spaced parameters and the chords between the surface points are
    // added up. Seven samples give a step of 1/6 and six chords. The sum never exceeds the true
    // length, and a detour between two samples goes unseen.
    double const step = samples > 1 ? 1.0 / double(samples - 1) : 0.0;
    GkVector3d previous;
    for (unsigned long k = 0; k < (samples > 1 ? samples : 1); ++k) {
        GkVector3d uv, p;
        QXTRIM_CHECK(curve->EvaluatePoint(interval.Evaluate(k * step), uv));
        // Clamping keeps the evaluation within the surface's domain even when the curve strays out
        // of it.
        QXTRIM_CHECK(surface->EvaluatePoint(domain.ClampPoint2d(GkVector2d(uv.x, uv.y)), p));
        if (k)
            length += (p - previous).Length();
        previous = p;
    }
    return 1000;
}

long QxKalyxTrimmingTools::IsCurveOnSurfaceDegenerate(GkBSplineCurve const* curve, GkSurface const* surface,
                                                      double tolerance, int& degenerate)
{
    degenerate = 0;
    double length = 0.0;
    QXTRIM_CHECK(ApproximateLengthThroughSurface(curve, surface, 3, length));
    // Three samples are a cheap first look. They fall at 0, 1/2 and 1, which are also among the
    // seven, so the finer sum cannot be smaller than this one. With a tolerance of 0.001, a first
    // sum of 0.02 settles the matter, while 0.004 goes on to the finer measurement.
    if (length > 10.0 * tolerance)
        return 1000;
    QXTRIM_CHECK(ApproximateLengthThroughSurface(curve, surface, 7, length));
    degenerate = length <= tolerance ? 1 : 0;
    return 1000;
}

long QxKalyxTrimmingTools::ComputeLoopOrientation(GkTA<GkBSplineCurve*> const& curves,
                                                  GkTA<GkOrTy> const& orientations, unsigned long first,
                                                  unsigned long end, GkOrTy& orientation)
{
    orientation = 0;
    // The range is half open: end is one past the last curve.
    if (end > curves.GetSize() || first > end)
        QXTRIM_FAIL(1007);
    // An empty loop runs no way at all.
    if (first == end)
        return 1000;
    GkContext const& context = *curves[first]->GetContext();
    GkTA<GkCurve*> plain(context);
    GkTA<int> senses(context);
    for (unsigned long i = first; i < end; ++i) {
        plain.Add(curves[i]);
        // orientations is indexed like curves, not from the start of the range, and may be
        // shorter. A missing entry means forwards; only a 2 turns the curve round, as sense 0.
        senses.Add(orientations.GetSize() > i && orientations[i] == 2 ? 0 : 1);
    }
    QXTRIM_CHECK(GkCompositeCurve::ComputeProjectedLoopOrientation(plain, senses, GkVector3d(0, 0, 1), orientation,
                                                                   nullptr));
    return 1000;
}

long QxKalyxTrimmingTools::CopyNonDegenerate(GkTA<unsigned long> const& loopSizes, GkTA<GkBSplineCurve*>& curves,
                                             GkTA<GkOrTy> const& orientations, GkSurface* surface, double tolerance,
                                             GkTA<unsigned long>& keptSizes, GkTA<GkBSplineCurve*>& keptCurves,
                                             GkTA<GkOrTy>& keptOrientations)
{
    unsigned long first = 0;
    for (unsigned long j = 0; j < loopSizes.GetSize(); ++j) {
        unsigned long const size = loopSizes[j];
        // Subtracting first, which never exceeds either array, avoids the overflow that first +
        // size could give with a huge size.
        if (size > curves.GetSize() - first || size > orientations.GetSize() - first)
            QXTRIM_FAIL(1007);
        unsigned long kept = 0;
        for (unsigned long i = first; i < first + size; ++i) {
            int degenerate = 0;
            QXTRIM_CHECK(IsCurveOnSurfaceDegenerate(curves[i], surface, tolerance, degenerate));
            if (degenerate)
                continue;
            // The pointer is shared, not the curve copied. A skipped curve is not deleted either
            // and stays reachable through curves alone.
            keptCurves.Add(curves[i]);
            keptOrientations.Add(orientations[i]);
            ++kept;
        }
        if (kept == 0)
            QXTRIM_FAIL(1001);
        // Sizes of 4 and 3 with one degenerate curve in the first loop become 3 and 3. first still
        // advances by the original size, since it indexes the input arrays.
        keptSizes.Add(kept);
        first += size;
    }
    return 1000;
}
