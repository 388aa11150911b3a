// One trim loop given in model space: checked against the tolerance and the
// surface, smoothed, cleaned and closed with connector curves on the surface;
// its orientation is read from a rough image in parameter space.

#include "QxKalyxTrimInternal.h"

#include "GkBSplineCurve.h"
#include "GkContext.h"
#include "GkIsoCurve.h"
#include "GkSolutionArray.h"
#include "GkSurface.h"
#include "QxSpxObject.h"

#include <cmath>

namespace {

// Leaves the calling method at once with an error status when there is no surface object or it
// holds no GkSurface, so it fits only in functions that return long. The do/while makes it a
// single statement after an if, and __LINE__ reports the line where the macro is used.
#define QXTRIM_NEEDS_SURFACE()                                                                                     \
    do {                                                                                                            \
        if (!m_pSurface || !m_pSurface->GetSurface())                                                               \
            return qx_assert2(false, "QxKalyxTrim", __LINE__, 1005);                                                \
    } while (0)

long my_Send(QxKalyxContext& context, QxMessageSeverityClass severity, qxtrim::Text& text)
{
    return context.Send(severity, text.str());
}

} // namespace

QxKalyxTrimLoop3d::QxKalyxTrimLoop3d(QxKalyxContext& context, QxKalyxSurface* surface)
    : m_rContext(context), m_pSurface(surface), m_bSetUp(false), m_bOwnsCurves(true), m_aCurves(), m_bReversed(false),
      m_bNaturalBoundary(false)
{
    // A loop without its surface cannot answer any of its questions; host
    // input can get here, so it is reported, and every operation that needs
    // the surface answers 1005.
    qx_assert2(surface != nullptr, "QxKalyxTrim", __LINE__, 1005);
}

// Curves are deleted only while the loop still owns them. After TransferLoop has cleared
// m_bOwnsCurves, deleting them here would free curves that have been handed over.
QxKalyxTrimLoop3d::~QxKalyxTrimLoop3d()
{
    if (m_bOwnsCurves)
        qxtrim::DeleteCurves(m_aCurves);
}

long QxKalyxTrimLoop3d::SetupTrimLoop(QxStdVector<GkBSplineCurve*>& curves)
{
    QXTRIM_CHECK(qxtrim::AppendCurves(m_aCurves, curves));
    m_bSetUp = true;
    return 1000;
}

// Deep copy: each curve is cloned, so the two loops can be edited and destroyed independently. The
// state flags are taken over only after every clone has succeeded, so a failure part way leaves
// this loop with the clones made so far and its flags unchanged.
long QxKalyxTrimLoop3d::SetupTrimLoop(QxKalyxTrimLoop3d const& other)
{
    QXTRIM_CHECK(QxFOIsOkay(other.m_aCurves));
    for (std::uint32_t i = 0; i < other.m_aCurves.size(); ++i) {
        GkBSplineCurve* copy = new (m_rContext.GetContext()) GkBSplineCurve(*other.m_aCurves[i]);
        if (!copy)
            QXTRIM_FAIL(1002);
        m_aCurves.push_back(copy);
        // The status of the array is asked after push_back because that call reports nothing
        // itself. If the array could not take the pointer, the clone has no owner yet and has to
        // be deleted here.
        long status = QxFOIsOkay(m_aCurves);
        if (status != 1000) {
            delete copy;
            QXTRIM_FAIL(status);
        }
    }
    m_bSetUp = other.m_bSetUp;
    m_bOwnsCurves = other.m_bOwnsCurves;
    m_bReversed = other.m_bReversed;
    return 1000;
}

// Builds the loop from the four borders of the natural domain, run counterclockwise in parameter
// space. For a domain of 0..2 by 0..1 the corners are (0,0), (2,0), (2,1), (0,1) and back to
// (0,0).
long QxKalyxTrimLoop3d::SetupNaturalOuterTrimLoop()
{
    QXTRIM_NEEDS_SURFACE();
    GkSurface const& surface = *m_pSurface->GetSurface();
    GkExtent2d const D = m_pSurface->GetNaturalUVDomain();
    // Direction 1 holds v constant and direction 0 holds u constant, so value is a v in the first
    // case and a u in the second. The top and left sides are marked reversed because an
    // isoparametric curve runs with its parameter increasing, which is against the loop there.
    struct Side {
        GkSurfParamType direction;
        double value;
        bool reversed;
    } const sides[4] = {{1, D.GetMin().y, false}, {0, D.GetMax().x, false}, {1, D.GetMax().y, true},
                        {0, D.GetMin().x, true}};
    for (Side const& side : sides) {
        GkIsoCurve iso(surface, side.direction, side.value, 0);
        // A side that shrinks to a point, such as the pole of a sphere, adds no curve. Its two
        // neighbours then meet directly at that point.
        if (iso.IsDegenerate(1e-12))
            continue;
        GkBSplineCurve* curve = nullptr;
        QXTRIM_CHECK(m_pSurface->CreateIsoParametricCurve(side.direction, side.value, curve));
        if (!curve)
            QXTRIM_FAIL(1006);
        if (side.reversed) {
            GkExtent1d reversed;
            long status = curve->ReverseParameterization(curve->GetNaturalInterval(), reversed);
            if (status != 1000) {
                delete curve;
                QXTRIM_FAIL(status);
            }
        }
        // One side may become several entries of m_aCurves, so a natural loop need not have
        // exactly four curves.
        QXTRIM_CHECK(SplitCurve(m_rContext.GetContext(), 3, curve, m_aCurves));
    }
    m_bSetUp = true;
    // This flag makes CleanUp skip the smoothing of piecewise linear loops, since these curves
    // come from the surface itself.
    m_bNaturalBoundary = true;
    return 1000;
}

// The order matters. The length check may lower the 3D tolerance and the distance check may raise
// it, and the steps after them read the value that results. Gaps are filled last because removing
// degenerate curves and cutting at intersections both open new ones.
long QxKalyxTrimLoop3d::CleanUp(bool innerLoopKnown)
{
    QXTRIM_NEEDS_SURFACE();
    QXTRIM_CHECK(CheckLoopLengthVersusTolerance());
    if (!m_bNaturalBoundary)
        QXTRIM_CHECK(DetectAndSmoothPiecewiseLinearLoop());
    QXTRIM_CHECK(CheckDistanceFromSurface(innerLoopKnown));
    QXTRIM_CHECK(RemoveDegenerateCurves());
    if (!m_pSurface->IsClosed())
        QXTRIM_CHECK(RemoveIntersectionsFromCurves());
    else
        QXTRIM_CHECK(RemoveIntersectionsAtPoles());
    // Cutting at intersections can leave stubs shorter than the tolerance, so the degenerate test
    // runs a second time before the gaps are measured.
    QXTRIM_CHECK(RemoveDegenerateCurves());
    QXTRIM_CHECK(FillInGaps());
    return 1000;
}

// Returns 0.0 when the curve array is in an error state. The optional list gets one entry per
// curve in loop order, which lets CheckLoopLengthVersusTolerance treat L[0] and L[2] as opposite
// sides. Entries already in the list are kept.
double QxKalyxTrimLoop3d::GetApproximateLength(QxStdVector<double>* lengths) const
{
    double total = 0.0;
    if (QxFOIsOkay(m_aCurves) != 1000)
        return total;
    for (std::uint32_t i = 0; i < m_aCurves.size(); ++i) {
        double const L = m_aCurves[i]->ApproximateLength(m_aCurves[i]->GetNaturalInterval(), 7);
        total += L;
        if (lengths) {
            lengths->push_back(L);
            QxFOIsOkay(*lengths);
        }
    }
    return total;
}

// Lowers the 3D tolerance when it is coarse compared with the edges, because later steps delete
// curves and merge ends on that scale. The tolerance may be at most a fiftieth of the average edge
// length: with an average of 0.2 and a tolerance of 0.01, it becomes 0.004.
long QxKalyxTrimLoop3d::CheckLoopLengthVersusTolerance()
{
    QxStdVector<double> L;
    double const sum = GetApproximateLength(&L);
    QXTRIM_CHECK(QxFOIsOkay(L));
    std::uint32_t const n = L.size();
    if (n == 0)
        return 1000;
    double const avg = sum / double(n);
    double candidate = avg / 50.0;
    double tolerance = m_rContext.GetTolerance3d();
    qxtrim::Text shrink("Shrinking 3D tolerance from %g to %g for this trimmed surface");
    if (tolerance > candidate) {
        qxtrim::Text shortLoop("Loop average edge length of %g is short relative to tolerance of %g");
        QXTRIM_CHECK(my_Send(m_rContext, QX_MESSAGE_INFO, shortLoop.g(avg).g(tolerance)));
        QXTRIM_CHECK(my_Send(m_rContext, QX_MESSAGE_DETAIL, shrink.g(tolerance).g(candidate)));
        m_rContext.OverrideTolerance3d(candidate);
        tolerance = candidate;
    }
    // A long narrow strip has a harmless average but two tiny opposite sides. With lengths 0.01,
    // 10, 0.01, 10 the average is 5.005, more than 300 times 0.01, so the candidate becomes 0.02 /
    // 100 = 0.0002, a fiftieth of the average short side. The two tests cannot both hold, as the
    // average cannot exceed all four lengths.
    if (n == 4) {
        if (avg > 300.0 * L[0] && avg > 300.0 * L[2])
            candidate = (L[0] + L[2]) / 100.0;
        if (avg > 300.0 * L[1] && avg > 300.0 * L[3])
            candidate = (L[1] + L[3]) / 100.0;
        if (tolerance > candidate) {
            qxtrim::Text paired("Paired short edges suggest very narrow surface relative to tolerance of %g");
            qxtrim::Text shrinkPaired("Shrinking 3D tolerance from %g to %g for this trimmed surface");
            QXTRIM_CHECK(my_Send(m_rContext, QX_MESSAGE_INFO, paired.g(tolerance)));
            QXTRIM_CHECK(my_Send(m_rContext, QX_MESSAGE_DETAIL, shrinkPaired.g(tolerance).g(candidate)));
            m_rContext.OverrideTolerance3d(candidate);
        }
    }
    return 1000;
}

long QxKalyxTrimLoop3d::DetectAndSmoothPiecewiseLinearLoop()
{
    // The leading :: is needed: inside the class the plain name finds this member, which hides the
    // free function of the same name.
    QXTRIM_CHECK(::DetectAndSmoothPiecewiseLinearLoop(m_rContext.GetContext(), 3, m_rContext.GetLogger(), m_aCurves,
                                                      m_rContext.GetTolerance3d()));
    return 1000;
}

// Decides what to do with a loop that lies off its surface by more than the tolerance: on a plane
// the curves are projected, elsewhere the tolerance is raised to cover the distance, and a loop
// that is hopelessly far away is refused with 1001.
long QxKalyxTrimLoop3d::CheckDistanceFromSurface(bool innerLoopKnown)
{
    QXTRIM_NEEDS_SURFACE();
    long status = qx_assert2(m_bSetUp, "QxKalyxTrim", __LINE__, 1005);
    if (status != 1000)
        return status;
    double d = 0.0;
    QXTRIM_CHECK(FindDistanceFromSurface(d));
    double const tolerance = m_rContext.GetTolerance3d();
    // A loop known to be an inner one is refused early, before projection or a larger tolerance
    // can hide that it is far off. With a tolerance of 0.01 the limit is a distance of 10.
    if (innerLoopKnown && d > 1000.0 * tolerance) {
        qxtrim::Text far("Inner loop max distance is %g, which is drastically bigger than the 3D tolerance of %g");
        QXTRIM_CHECK(my_Send(m_rContext, QX_MESSAGE_DETAIL, far.g(d).g(tolerance)));
        QXTRIM_FAIL(1001);
    }
    if (!(d > tolerance))
        return 1000;
    bool planar = false;
    QxPlane plane;
    QXTRIM_CHECK(m_pSurface->FindPlane(planar, plane));
    if (planar) {
        QXTRIM_CHECK(ProjectToPlane(plane));
        return 1000;
    }
    double const L = GetApproximateLength(nullptr);
    // Without this limit the tolerance could grow to the size of the loop itself, and the later
    // steps would take whole curves for degenerate.
    if (d > L / 10.0) {
        qxtrim::Text far("Loop max distance is %g, but loop length is only %g");
        QXTRIM_CHECK(my_Send(m_rContext, QX_MESSAGE_DETAIL, far.g(d).g(L)));
        QXTRIM_FAIL(1001);
    }
    qxtrim::Text bump("Bumping 3D tolerance from %g to %g for this trimmed surface");
    QXTRIM_CHECK(my_Send(m_rContext, QX_MESSAGE_DETAIL, bump.g(tolerance).g(1.2 * d)));
    // The extra fifth keeps the measured distance below the new tolerance. For a tolerance of 0.01
    // and a distance of 0.015 the new value is 0.018. The override stays in the context, so it
    // also applies to later work done with that context.
    m_rContext.OverrideTolerance3d(1.2 * d);
    return 1000;
}

// The result is the largest distance over the curves, not an average, so a single stray curve
// decides how CheckDistanceFromSurface treats the whole loop. An empty loop gives 0.
long QxKalyxTrimLoop3d::FindDistanceFromSurface(double& distance)
{
    distance = 0.0;
    QXTRIM_CHECK(m_rContext.Send(QX_MESSAGE_INFO, "Distance of curves to surface:"));
    QXTRIM_CHECK(QxFOIsOkay(m_aCurves));
    for (std::uint32_t i = 0; i < m_aCurves.size(); ++i) {
        double d = 0.0;
        QXTRIM_CHECK(FindModelCurveDistanceToSurface(m_aCurves[i], d));
        distance = std::fmax(distance, d);
    }
    return 1000;
}

// Works in two stages. The ends and the middle are measured first, which is cheap, and only when
// one of them is more than twice the tolerance away is the curve dropped onto the surface for a
// better figure.
long QxKalyxTrimLoop3d::FindModelCurveDistanceToSurface(GkBSplineCurve const* curve, double& distance)
{
    GkVector3d a, b, m;
    QXTRIM_CHECK(curve->GetEnds(a, b, nullptr, nullptr));
    QXTRIM_CHECK(curve->EvaluatePoint(curve->GetNaturalInterval().Evaluate(0.5), m));
    double rough = 0.0;
    GkVector3d const points[3] = {a, b, m};
    for (GkVector3d const& p : points) {
        double d = 0.0;
        QXTRIM_CHECK(FindPointDistanceToSurface(p, d));
        rough = std::fmax(rough, d);
    }
    qxtrim::Text roughText("    Rough distance of curve to surface: %g");
    QXTRIM_CHECK(my_Send(m_rContext, QX_MESSAGE_INFO, roughText.g(rough)));
    double const tolerance = m_rContext.GetTolerance3d();
    // The rough value is returned as it is, so it can still be above the tolerance: with a
    // tolerance of 0.01, a distance of 0.015 ends here and the caller then has to deal with it.
    if (rough <= 2.0 * tolerance) {
        distance = rough;
        return 1000;
    }
    QXTRIM_CHECK(m_rContext.Send(QX_MESSAGE_INFO,
                                 "    Rough distance greater than double tolerance.  Getting dropped distance."));
    GkSurface const* surface = m_pSurface->GetSurface();
    GkTA<GkBSplineCurve*> uvCurves(m_rContext.GetContext());
    double deviation = 0.0, second = 0.0;
    long const status = surface->DropCurve(m_rContext.GetContext(), surface->GetNaturalUVDomain(), *curve,
                                           curve->GetNaturalInterval(), tolerance, deviation, second, uvCurves);
    // Only the deviation of the drop is wanted. The parameter curves it made belong to this method
    // and are deleted whether or not the drop succeeded.
    for (unsigned long i = 0; i < uvCurves.GetSize(); ++i)
        delete uvCurves[i];
    // A failed drop is not an error for the caller: the three-point distance is used in its place.
    distance = status == 1000 ? deviation : rough;
    qxtrim::Text dropped("    Dropped distance of curve to surface: %g");
    QXTRIM_CHECK(my_Send(m_rContext, QX_MESSAGE_INFO, dropped.g(distance)));
    return 1000;
}

// Solves for the nearest parameters, evaluates the surface there and measures back to the point.
// Only the first solution is used, and having none is answered with 1001 rather than with a
// distance.
long QxKalyxTrimLoop3d::FindPointDistanceToSurface(GkVector3d const& point, double& distance)
{
    QXTRIM_NEEDS_SURFACE();
    GkSurface const* surface = m_pSurface->GetSurface();
    GkSolutionArray solutions;
    QXTRIM_CHECK(surface->GlobalPointSolve(surface->GetNaturalUVDomain(), 3, point, m_rContext.GetTolerance3d(),
                                           nullptr, 1, solutions));
    if (solutions.GetSize() == 0)
        QXTRIM_FAIL(1001);
    GkVector3d p;
    QXTRIM_CHECK(surface->EvaluatePoint(
        GkVector2d(solutions[0].m_sStart.m_dParameters[0], solutions[0].m_sStart.m_dParameters[1]), p));
    distance = (p - point).Length();
    return 1000;
}

// Replaces the curves one at a time. If a projection fails, the curves before it are already
// projected and the rest are still the old ones, but every entry remains a valid curve that the
// destructor can delete.
long QxKalyxTrimLoop3d::ProjectToPlane(QxPlane const& plane)
{
    QXTRIM_CHECK(m_rContext.Send(QX_MESSAGE_DETAIL, "Projecting trimming loop to planar surface"));
    for (std::uint32_t i = 0; i < m_aCurves.size(); ++i) {
        GkCurve* projected = nullptr;
        QXTRIM_CHECK(m_aCurves[i]->CreatePlaneProjection(m_rContext.GetContext(), (GkProjectionType)0, plane.GetBase(),
                                                         plane.GetNormal(), plane.GetNormal(), projected));
        if (!projected || !projected->IsKindOf(GK_TYPE_BSPLINE_CURVE)) {
            delete projected;
            return qx_assert2(false, "QxKalyxTrim", __LINE__, 1005);
        }
        // The old curve is deleted only once its replacement is known to be a B-spline; the
        // static_cast below relies on that same test.
        delete m_aCurves[i];
        m_aCurves[i] = static_cast<GkBSplineCurve*>(projected);
    }
    return 1000;
}

// Unlike CheckDistanceFromSurface, this projects the loop onto a planar surface even when the
// curves are already within tolerance. On other surfaces the loop is left as it is.
long QxKalyxTrimLoop3d::CheckAndImproveIfPlanar()
{
    QXTRIM_NEEDS_SURFACE();
    bool planar = false;
    QxPlane plane;
    QXTRIM_CHECK(m_pSurface->FindPlane(planar, plane));
    if (planar)
        QXTRIM_CHECK(ProjectToPlane(plane));
    return 1000;
}

// Deletes curves too small for twice the tolerance, and also guards against a tolerance so coarse
// that it eats the loop: an empty result gives 2309, and losing more than half of the length gives
// 1001. A length of 10 that drops to 4 fails, since 10 is more than 8.
long QxKalyxTrimLoop3d::RemoveDegenerateCurves()
{
    long status = qx_assert2(m_bSetUp, "QxKalyxTrim", __LINE__, 1005);
    if (status != 1000)
        return status;
    double const before = GetApproximateLength(nullptr);
    double const tolerance = m_rContext.GetTolerance3d();
    for (std::uint32_t i = 0; i < m_aCurves.size();) {
        GkBSplineCurve* curve = m_aCurves[i];
        if (!IsDegenerate(curve, 2.0 * tolerance)) {
            ++i;
            continue;
        }
        qxtrim::Text text("3D Curve was degenerate (approx length %g) -- deleting");
        QXTRIM_CHECK(my_Send(m_rContext, QX_MESSAGE_DETAIL,
                             text.g(curve->ApproximateLength(curve->GetNaturalInterval(), 17))));
        // The index is not advanced after an erase, because the next curve has moved into position
        // i. The length for the message is taken above, while the curve still exists.
        delete curve;
        m_aCurves.erase(m_aCurves.begin() + i);
        QXTRIM_CHECK(QxFOIsOkay(m_aCurves));
    }
    if (m_aCurves.size() == 0)
        QXTRIM_FAIL(2309);
    if (before > 2.0 * GetApproximateLength(nullptr))
        QXTRIM_FAIL(1001);
    return 1000;
}

long QxKalyxTrimLoop3d::RemoveIntersectionsFromCurves()
{
    long status = qx_assert2(m_bSetUp, "QxKalyxTrim", __LINE__, 1005);
    if (status != 1000)
        return status;
    QXTRIM_CHECK(::RemoveIntersectionsFromCurves(m_rContext, m_aCurves, m_rContext.GetTolerance3d(), true));
    return 1000;
}

// On a closed surface the loop may meet itself where it runs along the seam,
// so crossings elsewhere are left alone. At a pole, though, the curves of a
// side that ends there meet in a single point, and a vertex the file put
// beside the pole lets them run past it and cross: the tail beyond the
// crossing is no part of the face.
long QxKalyxTrimLoop3d::RemoveIntersectionsAtPoles()
{
    long status = qx_assert2(m_bSetUp, "QxKalyxTrim", __LINE__, 1005);
    if (status != 1000)
        return status;
    QXTRIM_CHECK(::RemoveIntersectionsAtPoles(m_rContext, *m_pSurface, m_aCurves, m_rContext.GetTolerance3d(), true));
    return 1000;
}

long QxKalyxTrimLoop3d::SplitAtDiscontinuities()
{
    QXTRIM_CHECK(::SplitAtDiscontinuities(m_rContext.GetContext(), 3, m_aCurves));
    return 1000;
}

// Makes a rough polyline image of a model curve in parameter space, good enough to tell a
// direction of turn but not to trim with. A return of 1000 with uvCurve still null means that too
// few samples were usable, so callers have to test both.
long QxKalyxTrimLoop3d::CrudeDropCurve(GkBSplineCurve const* curve, GkBSplineCurve*& uvCurve) const
{
    uvCurve = nullptr;
    QXTRIM_NEEDS_SURFACE();
    GkContext const& context = m_rContext.GetContext();
    GkTA<GkVector3d> samples(context);
    QXTRIM_CHECK(curve->Tessellate(curve->GetNaturalInterval(), 0.0, 10.0, 0, nullptr, &samples));
    GkSurface const* surface = m_pSurface->GetSurface();
    GkExtent2d const D = m_pSurface->GetNaturalUVDomain();
    double const du = (D.GetMax().x - D.GetMin().x) / 1000.0, dv = (D.GetMax().y - D.GetMin().y) / 1000.0;
    bool const closedU = m_pSurface->IsClosedU(), closedV = m_pSurface->IsClosedV();
    GkTA<GkVector3d> kept(context);
    for (unsigned long i = 0; i < samples.GetSize(); ++i) {
        GkSolutionArray solutions;
        QXTRIM_CHECK(surface->GlobalPointSolve(D, 3, samples[i], m_rContext.GetTolerance3d(), nullptr, 1, solutions));
        if (solutions.GetSize() == 0)
            QXTRIM_FAIL(1001);
        double const u = solutions[0].m_sStart.m_dParameters[0], v = solutions[0].m_sStart.m_dParameters[1];
        // On a closed surface a point on the seam has two equally good parameters, and the solver
        // may give either. One wrong pick would throw the polyline across the whole domain, so
        // samples within a thousandth of the domain width from the seam are dropped. For u from 0
        // to 1, those below 0.001 or above 0.999 go.
        if (closedU && (u < D.GetMin().x + du || u > D.GetMax().x - du))
            continue;
        if (closedV && (v < D.GetMin().y + dv || v > D.GetMax().y - dv))
            continue;
        kept.Add(GkVector3d(u, v, 0.0));
    }
    unsigned long const n = kept.GetSize();
    if (n < 2)
        return 1000;
    GkTA<unsigned long> multiplicities(context);
    GkTA<double> knots(context);
    for (unsigned long i = 0; i < n; ++i) {
        // A degree 1 curve through n points needs multiplicities that add up to n + 2, so the end
        // knots count twice. Four points give 2, 1, 1, 2 on the knots 0, 1, 2, 3.
        multiplicities.Add(i == 0 || i + 1 == n ? 2 : 1);
        knots.Add(double(i));
    }
    QXTRIM_CHECK(GkBSplineCurve::CreateCanonical(context, 2, 1, kept, (GkBSplineCurveForm)0, multiplicities, knots,
                                                 (GkKnotType)0, nullptr, nullptr, uvCurve));
    if (!uvCurve)
        QXTRIM_FAIL(1002);
    U_cur3t2(uvCurve->GetQdNurbPointer());
    return 1000;
}

// Gets the orientation from a temporary 2D loop built of the rough images; the model curves
// themselves are not changed. Curves without an image, such as those along a seam, are left out,
// and FillInGaps on the 2D loop bridges the places where they were.
long QxKalyxTrimLoop3d::FindOrientation(QxTrimLoopStatus& status)
{
    QXTRIM_NEEDS_SURFACE();
    QxStdVector<GkBSplineCurve*> images;
    QXTRIM_CHECK(QxFOIsOkay(m_aCurves));
    for (std::uint32_t i = 0; i < m_aCurves.size(); ++i) {
        GkBSplineCurve* uv = nullptr;
        long result = CrudeDropCurve(m_aCurves[i], uv);
        if (result == 1000 && uv) {
            images.push_back(uv);
            result = QxFOIsOkay(images);
            if (result != 1000)
                delete uv;
        }
        if (result != 1000) {
            // Until SetupTrimLoop has taken the images, this method has to delete them itself. The
            // array status is tested before each access because the failure may have come from the
            // array.
            for (std::uint32_t k = 0; QxFOIsOkay(images) == 1000 && k < images.size(); ++k)
                delete images[k];
            QXTRIM_FAIL(result);
        }
    }
    QxKalyxTrimLoop2d image(m_rContext, m_pSurface);
    QXTRIM_CHECK(image.SetupTrimLoop(images));
    // The rough image only has to close: its crossings (an hourglass of a
    // rough drop) and its other repairs are no concern of the orientation.
    QXTRIM_CHECK(image.FillInGaps());
    QXTRIM_CHECK(image.FindOrientation(status));
    // The images follow the stored direction of the curves, while m_bReversed says the loop is to
    // be used the other way round, so the answer has to be swapped.
    if (m_bReversed)
        status = status == QX_TRIM_LOOP_OUTER ? QX_TRIM_LOOP_INNER : QX_TRIM_LOOP_OUTER;
    return 1000;
}

// Only the flag is toggled; the curves keep their direction and order. FindOrientation takes the
// flag into account, so a second call with the same wanted value changes nothing.
long QxKalyxTrimLoop3d::SelectOrientation(QxTrimLoopStatus wanted)
{
    QxTrimLoopStatus current = QX_TRIM_LOOP_OUTER;
    QXTRIM_CHECK(FindOrientation(current));
    if (current != wanted)
        m_bReversed = !m_bReversed;
    return 1000;
}

// Works once per loop: after a successful handover m_bOwnsCurves is false, and another call stops
// at the second assertion. The direction travels as m_bReversed, since the curves were not turned
// round.
long QxKalyxTrimLoop3d::TransferLoop(GkTA<unsigned long>& loopSizes, GkTA<GkCurve*>& curves,
                                     GkTA<GkOrTy>& orientations)
{
    long status = qx_assert2(m_bSetUp, "QxKalyxTrim", __LINE__, 1005);
    if (status == 1000)
        status = qx_assert2(m_bOwnsCurves, "QxKalyxTrim", __LINE__, 1005);
    if (status != 1000)
        return status;
    QXTRIM_CHECK(qxtrim::HandOver(m_rContext, m_aCurves, m_bReversed, loopSizes, curves, orientations));
    // Cleared only after HandOver has succeeded, so that the destructor stops deleting the curves
    // from here on.
    m_bOwnsCurves = false;
    return 1000;
}

// Adds 20 points at fractions 1, 1/2, 1/4 and so on, down to 2^-19 of the interval. For
// orientation 1 they start at the curve's end and crowd towards its start; for any other value
// they run the opposite way. The points are appended to those already in the array.
long MakeDirectionalPoints(GkCurve const* curve, GkOrTy orientation, GkTA<GkVector3d>& points)
{
    GkExtent1d const interval = curve->GetNaturalInterval();
    double f = 1.0;
    for (int i = 0; i < 20; ++i, f /= 2.0) {
        GkVector3d p;
        QXTRIM_CHECK(curve->EvaluatePoint(interval.Evaluate(orientation == 1 ? f : 1.0 - f), p));
        points.Add(p);
    }
    return 1000;
}

// Like MakeDirectionalPoints but without the far end: 19 points from the middle on, at 0.5, 0.25,
// 0.125 and so on. They crowd towards the end of the curve for orientation 2 and towards its start
// otherwise.
long MakePoints(GkCurve* curve, GkOrTy orientation, GkTA<GkVector3d>& points)
{
    GkExtent1d const interval = curve->GetNaturalInterval();
    double f = 0.5;
    for (int i = 1; i < 20; ++i, f /= 2.0) {
        GkVector3d p;
        QXTRIM_CHECK(curve->EvaluatePoint(interval.Evaluate(orientation == 2 ? 1.0 - f : f), p));
        points.Add(p);
    }
    return 1000;
}

// ---- connectors and gap filling -----------------------------------------------------------

long QxKalyxTrimLoop3d::my_UV(GkVector3d const& point, GkVector2d& uv) const
{
    QXTRIM_NEEDS_SURFACE();
    GkSurface const* surface = m_pSurface->GetSurface();
    GkSolutionArray solutions;
    QXTRIM_CHECK(surface->GlobalPointSolve(surface->GetNaturalUVDomain(), 3, point, m_rContext.GetTolerance3d(),
                                           nullptr, 1, solutions));
    QXTRIM_CHECK(GetSingleUVSolution(solutions, surface, point, 0.0, uv));
    return 1000;
}

namespace {
double const kBendReachPerMove = 100.0;
} // namespace

// Moving an end control point alone bends the curve over its whole end span:
// on a long span the loop then encloses some move x span / (degree + 1) more
// or less than the given curves closed straight across the gap, which on a
// large face is well past the accuracy of its area. A knot first put a
// hundred moves in from the end leaves the curve as given up to there and
// bends it by at most about degree / 100 in slope. Moves below a ten
// thousandth of the tolerance of the space the curve lies in, ends whose span
// is already that short, and curves that keep analytic data of their own are
// left to the move alone.
long qxtrim::ConfineEndBend(QxKalyxContext& context, GkBSplineCurve* curve, int atStart, double move, double tolerance)
{
    // Written as a negated comparison so that a move that is not a number also leaves the curve
    // alone, as does the test of the speed below.
    if (curve->GetType() != GK_TYPE_BSPLINE_CURVE || !(move > 1e-4 * tolerance))
        return 1000;
    GkExtent1d const interval = curve->GetNaturalInterval();
    double const end = atStart ? interval.GetMin() : interval.GetMax();
    GkVector3d derivatives[2];
    QXTRIM_CHECK(curve->Evaluate(end, 1, atStart ? 0 : 1, derivatives));
    double const speed = derivatives[1].Length();
    if (!(speed > 0.0))
        return 1000;
    GkTA<double> knots(context.GetContext());
    QXTRIM_CHECK(curve->GetKnots(knots, nullptr));
    unsigned long const n = knots.GetSize();
    if (n < 2)
        return 1000;
    double const inner = atStart ? knots[1] : knots[n - 2];
    // The speed turns a distance in space into a parameter step. With a move of 0.01 and a speed
    // of 50 the reach is 100 * 0.01 / 50 = 0.02, so on an end span of length 1 the knot goes in
    // 0.02 from the end.
    double const reach = kBendReachPerMove * move / speed;
    // The knot must fall in the nearer half of the end span, otherwise it confines little. The
    // lower limit keeps it from practically coinciding with the end knot.
    if (!(2.0 * reach < std::fabs(inner - end)) || !(reach > 1e-9 * interval.GetLength()))
        return 1000;
    QXTRIM_CHECK(curve->InsertOneKnot(atStart ? end + reach : end - reach, 1));
    return 1000;
}

// Moves the end of previous and the start of next onto one common point, so the two curves then
// meet there. Both old ends are read first, because the moves and the final message need them from
// before the edits.
long AdjustJoiningPoint(QxKalyxContext& context, GkBSplineCurve* previous, GkBSplineCurve* next,
                        GkVector3d const& point)
{
    QXTRIM_CHECK(context.Send(QX_MESSAGE_DETAIL, "    Tweaking curve ends"));
    GkVector3d e1, s2, unused;
    QXTRIM_CHECK(previous->GetEnds(unused, e1, nullptr, nullptr));
    QXTRIM_CHECK(next->GetEnds(s2, unused, nullptr, nullptr));
    // The knot has to go in before the end point is edited: inserted afterwards, it would only
    // keep the shape that is already bent over the whole span.
    QXTRIM_CHECK(qxtrim::ConfineEndBend(context, previous, 0, (e1 - point).Length(), context.GetTolerance3d()));
    QXTRIM_CHECK(previous->EditEndPoint(point, 0, nullptr));
    QXTRIM_CHECK(qxtrim::ConfineEndBend(context, next, 1, (point - s2).Length(), context.GetTolerance3d()));
    QXTRIM_CHECK(next->EditEndPoint(point, 1, nullptr));
    qxtrim::Text text("    Distances between ends and compromise: %g, %g");
    QXTRIM_CHECK(context.Send(QX_MESSAGE_INFO, text.g((e1 - point).Length()).g((point - s2).Length()).str()));
    return 1000;
}

long QxKalyxTrimLoop3d::FillInGaps()
{
    QXTRIM_NEEDS_SURFACE();
    long status = qx_assert2(m_bSetUp, "QxKalyxTrim", __LINE__, 1005);
    if (status != 1000)
        return status;
    QXTRIM_CHECK(QxFOIsOkay(m_aCurves));
    double const tol = m_rContext.GetTolerance3d();
    GkSurface const* surface = m_pSurface->GetSurface();
    for (std::uint32_t i = 0; i < m_aCurves.size(); ++i) {
        GkBSplineCurve* previous = m_aCurves[i == 0 ? m_aCurves.size() - 1 : i - 1];
        GkBSplineCurve* curve = m_aCurves[i];
        GkVector3d E, S, unused;
        QXTRIM_CHECK(previous->GetEnds(unused, E, nullptr, nullptr));
        QXTRIM_CHECK(curve->GetEnds(S, unused, nullptr, nullptr));
        double const d = (E - S).Length();
        qxtrim::Text distance("Distance between segments %g");
        QXTRIM_CHECK(my_Send(m_rContext, QX_MESSAGE_INFO, distance.g(d)));
        if (d < tol / 3.0) {
            // Ends that already agree to 1e-14 are not edited, which avoids needless changes to
            // the curves.
            if (d > 1e-14)
                QXTRIM_CHECK(AdjustJoiningPoint(m_rContext, previous, curve, (E + S) / 2.0));
            continue;
        }
        GkVector2d uvE, uvS;
        QXTRIM_CHECK(my_UV(E, uvE));
        QXTRIM_CHECK(my_UV(S, uvS));
        GkVector3d P1, P2;
        // The ends may lie off the surface, so the choice between a shared point and a connector
        // is made on their images on the surface. The part of the gap that stands away from the
        // surface does not count.
        QXTRIM_CHECK(surface->EvaluatePoint(uvE, P1));
        QXTRIM_CHECK(surface->EvaluatePoint(uvS, P2));
        if ((P1 - P2).Length() > 10.0 * tol) {
            QXTRIM_CHECK(m_rContext.Send(QX_MESSAGE_DETAIL, "    Inserting connecting curve"));
            GkBSplineCurve* connector = nullptr;
            QXTRIM_CHECK(CreateConnectorOnSurface(P1, P2, connector));
            // From here on the loop owns the connector. It sits at index i and the curve that was
            // there moves to i + 1.
            m_aCurves.insert(m_aCurves.begin() + i, connector);
            status = QxFOIsOkay(m_aCurves);
            if (status != 1000) {
                delete connector;
                QXTRIM_FAIL(status);
            }
            // Only the start of the connector is joined here. The next pass pairs the connector,
            // now the previous curve, with the original curve, and closes the small remaining gap
            // at its other end.
            previous = m_aCurves[i == 0 ? m_aCurves.size() - 1 : i - 1];
            QXTRIM_CHECK(AdjustJoiningPoint(m_rContext, previous, connector, P1));
            continue;
        }
        GkVector3d M;
        QXTRIM_CHECK(GetMidpointOnSurface(P1, P2, M));
        QXTRIM_CHECK(AdjustJoiningPoint(m_rContext, previous, curve, M));
    }
    return 1000;
}

// Averages in parameter space and evaluates there, so the result lies on the surface even where it
// is curved; the plain midpoint of the two points would not.
long QxKalyxTrimLoop3d::GetMidpointOnSurface(GkVector3d const& a, GkVector3d const& b, GkVector3d& midpoint)
{
    QXTRIM_NEEDS_SURFACE();
    GkSurface const* surface = m_pSurface->GetSurface();
    GkExtent2d const D = surface->GetNaturalUVDomain();
    double const tol = m_rContext.GetTolerance3d();
    GkSolutionArray sa, sb;
    QXTRIM_CHECK(surface->GlobalPointSolve(D, 3, a, tol, nullptr, 1, sa));
    QXTRIM_CHECK(surface->GlobalPointSolve(D, 3, b, tol, nullptr, 1, sb));
    bool found = false;
    double best = 0.0;
    GkVector2d middle;
    for (unsigned long i = 0; i < sa.GetSize(); ++i)
        for (unsigned long j = 0; j < sb.GetSize(); ++j) {
            GkVector2d const p(sa[i].m_sStart.m_dParameters[0], sa[i].m_sStart.m_dParameters[1]);
            GkVector2d const q(sb[j].m_sStart.m_dParameters[0], sb[j].m_sStart.m_dParameters[1]);
            double const d = (p - q).Length();
            // A point on a seam can have several solutions, so the pair closest in parameters is
            // taken. For u from 0 to 1, with one point at 0 or 1 and the other at 0.98, the pair 1
            // and 0.98 wins and gives 0.99 rather than 0.49 on the far side.
            if (!found || d < best) {
                found = true;
                best = d;
                middle = (p + q) / 2.0;
            }
        }
    if (!found)
        QXTRIM_FAIL(1001);
    QXTRIM_CHECK(surface->EvaluatePoint(middle, midpoint));
    return 1000;
}

long QxKalyxTrimLoop3d::CreateConnectorOnSurface(GkVector3d const& from, GkVector3d const& to,
                                                 GkBSplineCurve*& connector)
{
    connector = nullptr;
    qxtrim::Text gap("    Gap from (%g, %g, %g) to (%g, %g, %g)");
    QXTRIM_CHECK(my_Send(m_rContext, QX_MESSAGE_INFO, gap.g(from.x).g(from.y).g(from.z).g(to.x).g(to.y).g(to.z)));
    GkVector2d uvFrom, uvTo;
    QXTRIM_CHECK(my_UV(from, uvFrom));
    QXTRIM_CHECK(my_UV(to, uvTo));
    GkBSplineCurve* made = nullptr;
    QXTRIM_CHECK(CreateConnectorOnSurfaceGuts(from, to, uvFrom, uvTo, made));
    // Owns the curve until the checks are passed, so the early returns below delete it and leave
    // the caller's connector null.
    QxStdAutoPtr<GkBSplineCurve> held(made);
    double const tol = m_rContext.GetTolerance3d();
    GkVector3d a, b;
    QXTRIM_CHECK(made->GetEnds(a, b, nullptr, nullptr));
    // Accepts the connector only if it really bridges the gap: its ends must be within the
    // tolerance of the two points, and it may not be longer than ten times the straight distance,
    // which catches a curve that went the long way round a closed surface.
    if (made->ApproximateLength(made->GetNaturalInterval(), 13) > 10.0 * (from - to).Length() ||
        (a - from).Length() > tol || (b - to).Length() > tol) {
        QXTRIM_CHECK(m_rContext.Send(QX_MESSAGE_INFO, "    Error fixing gap"));
        QXTRIM_FAIL(1001);
    }
    qxtrim::Text inserted("    Inserted curve from (%g, %g, %g) to (%g, %g, %g)");
    QXTRIM_CHECK(my_Send(m_rContext, QX_MESSAGE_DETAIL, inserted.g(a.x).g(a.y).g(a.z).g(b.x).g(b.y).g(b.z)));
    connector = held.release();
    return 1000;
}

// Draws a straight segment between the two parameter points and lifts it onto the surface. On
// success the caller owns the connector.
long QxKalyxTrimLoop3d::CreateConnectorOnSurfaceGuts(GkVector3d const& from, GkVector3d const& to,
                                                     GkVector2d uvFrom, GkVector2d uvTo, GkBSplineCurve*& connector)
{
    connector = nullptr;
    QXTRIM_NEEDS_SURFACE();
    GkSurface const* surface = m_pSurface->GetSurface();
    GkExtent2d const D = surface->GetNaturalUVDomain();
    double const width = D.GetMax().x - D.GetMin().x, height = D.GetMax().y - D.GetMin().y;
    bool const closedU = m_pSurface->IsClosedU(), closedV = m_pSurface->IsClosedV();
    // More than half the domain apart in a closed direction means that the short way crosses the
    // seam, which a single segment inside the domain cannot do. That case is split up by
    // CreateConnectorOnSurfaceCareful, which calls back here for each piece.
    if ((closedU && std::fabs(uvFrom.x - uvTo.x) > width / 2.0) ||
        (closedV && std::fabs(uvFrom.y - uvTo.y) > height / 2.0))
        return CreateConnectorOnSurfaceCareful(from, to, uvFrom, uvTo, connector);
    if (closedU || closedV) {
        double const t2 = m_rContext.GetTolerance2d();
        GkVector2d f = uvFrom, t = uvTo;
        // Gives the same seam position seen from the opposite border, and leaves out unchanged for
        // a parameter that is not on a border. This is why f and t start as copies of the given
        // points.
        auto other = [t2](double x, double lo, double hi, double& out) {
            if (std::fabs(x - lo) < t2)
                out = hi;
            else if (std::fabs(x - hi) < t2)
                out = lo;
        };
        if (closedU) {
            other(uvFrom.x, D.GetMin().x, D.GetMax().x, f.x);
            other(uvTo.x, D.GetMin().x, D.GetMax().x, t.x);
        }
        if (closedV) {
            other(uvFrom.y, D.GetMin().y, D.GetMax().y, f.y);
            other(uvTo.y, D.GetMin().y, D.GetMax().y, t.y);
        }
        // The alternatives are taken as a pair and only when they make the segment shorter.
        if ((uvFrom - uvTo).Length() > (f - t).Length()) {
            uvFrom = f;
            uvTo = t;
        }
    }
    GkContext const& context = m_rContext.GetContext();
    GkBSplineCurve* raw = nullptr;
    QXTRIM_CHECK(GkBSplineCurve::CreateLineSegment(context, 2, GkVector3d(uvFrom.x, uvFrom.y, 0.0),
                                                   GkVector3d(uvTo.x, uvTo.y, 0.0), raw, 0));
    QxStdAutoPtr<GkBSplineCurve> segment(raw);
    if (!segment.get() || segment->IsDegenerate(1e-12))
        return qx_assert2(false, "QxKalyxTrim", __LINE__, 1005);
    double deviation = 0.0;
    QXTRIM_CHECK(surface->LiftCurve(context, D, *segment, segment->GetNaturalInterval(),
                                    m_rContext.GetTolerance3d() / 10.0, deviation, connector, 0));
    if (!connector)
        QXTRIM_FAIL(1006);
    // The parameter points differ but the lifted curve has no extent, so a straight model space
    // segment between the given points takes its place.
    if (connector->IsDegenerate(1e-12)) {
        delete connector;
        connector = nullptr;
        QXTRIM_CHECK(GkBSplineCurve::CreateLineSegment(context, 3, from, to, connector, 0));
    }
    return 1000;
}

// Connects two points across the seam by unrolling the domain around it, cutting the straight line
// where it crosses and joining the lifted pieces. For normalized u of 0.9 and 0.2, the start
// becomes -0.1, the line crosses 0 at a third of its length, and the pieces run from 0.9 to 1 and
// from 0 to 0.2.
long QxKalyxTrimLoop3d::CreateConnectorOnSurfaceCareful(GkVector3d const&, GkVector3d const&, GkVector2d uvFrom,
                                                        GkVector2d uvTo, GkBSplineCurve*& connector)
{
    connector = nullptr;
    QXTRIM_NEEDS_SURFACE();
    GkSurface const* surface = m_pSurface->GetSurface();
    GkExtent2d const D = surface->GetNaturalUVDomain();
    bool const closedU = m_pSurface->IsClosedU(), closedV = m_pSurface->IsClosedV();
    GkVector2d nFrom, nTo;
    QXTRIM_CHECK(D.Inversion(uvFrom, nFrom));
    QXTRIM_CHECK(D.Inversion(uvTo, nTo));
    // Values above one half are moved down by a period, which puts the seam at 0 with both points
    // within half a period of it. Directions that are not closed keep their values in 0..1.
    if (closedU) {
        if (nFrom.x > 0.5)
            nFrom.x -= 1.0;
        if (nTo.x > 0.5)
            nTo.x -= 1.0;
    }
    if (closedV) {
        if (nFrom.y > 0.5)
            nFrom.y -= 1.0;
        if (nTo.y > 0.5)
            nTo.y -= 1.0;
    }
    GkVector2d const Dn = nTo - nFrom;
    // The default of -1 means no crossing and fails the range tests below, as does a crossing
    // exactly at either end.
    double rU = -1.0, rV = -1.0;
    if (std::fabs(Dn.x) > 1e-6)
        rU = -nFrom.x / Dn.x;
    if (std::fabs(Dn.y) > 1e-6)
        rV = -nFrom.y / Dn.y;
    // The cuts must increase along the line. After this swap rU and rV no longer stand for a
    // direction, only for the first and second cut.
    if (rU > rV) {
        double const t = rU;
        rU = rV;
        rV = t;
    }
    double cuts[4];
    int n = 0;
    cuts[n++] = 0.0;
    if (rU > 0.0 && rU < 1.0)
        cuts[n++] = rU;
    if (rV > 0.0 && rV < 1.0)
        cuts[n++] = rV;
    cuts[n++] = 1.0;
    double const t2 = m_rContext.GetTolerance2d(), tol = m_rContext.GetTolerance3d();
    QxStdVector<GkBSplineCurve*> pieces;
    struct Pieces {
        QxStdVector<GkBSplineCurve*>& list;
        ~Pieces()
        {
            if (QxFOIsOkay(list) == 1000)
                for (std::uint32_t i = 0; i < list.size(); ++i)
                    delete list[i];
        }
    } guard{pieces};
    for (int k = 0; k + 1 < n; ++k) {
        GkVector2d p = nFrom + Dn * cuts[k], q = nFrom + Dn * cuts[k + 1];
        GkVector2d const m = (p + q) / 2.0;
        // The midpoint decides which side of the seam a piece is on, because an end lying exactly
        // on 0 belongs to both. Both ends are shifted together, so a piece from -0.1 to 0 becomes
        // 0.9 to 1 and not 0.9 to 0.
        if (m.x < 0.0) {
            p.x += 1.0;
            q.x += 1.0;
        }
        if (m.y < 0.0) {
            p.y += 1.0;
            q.y += 1.0;
        }
        BoundToUnitDomain(p);
        BoundToUnitDomain(q);
        GkVector2d const pp = D.Evaluate(p.x, p.y), qq = D.Evaluate(q.x, q.y);
        // Drops pieces without length, for example when the line crosses both seams at the same
        // place and the two cuts coincide.
        if ((pp - qq).Length() < t2)
            continue;
        GkVector3d P, Q;
        QXTRIM_CHECK(surface->EvaluatePoint(pp, P));
        QXTRIM_CHECK(surface->EvaluatePoint(qq, Q));
        // Near a pole a piece can be long in parameters and still have no length in space, so it
        // is tested there as well.
        if ((P - Q).Length() < tol)
            continue;
        GkBSplineCurve* piece = nullptr;
        // In a closed direction each piece spans at most half the domain, so apart from rounding
        // this call does not lead back here.
        QXTRIM_CHECK(CreateConnectorOnSurfaceGuts(P, Q, pp, qq, piece));
        pieces.push_back(piece);
        long status = QxFOIsOkay(pieces);
        if (status != 1000) {
            delete piece;
            QXTRIM_FAIL(status);
        }
    }
    if (pieces.size() == 0)
        return qx_assert2(false, "QxKalyxTrim", __LINE__, 1005);
    // The pieces were stored in order along the line, so each is joined on to the end of what the
    // first one has become.
    for (std::uint32_t i = 1; i < pieces.size(); ++i)
        QXTRIM_CHECK(pieces[0]->JoinWith(1, *pieces[i], 0, 0));
    connector = pieces[0];
    // Taking the first piece out of the list keeps the guard from deleting the result. Deleting a
    // null pointer does nothing, and the other pieces are still freed.
    pieces[0] = nullptr;
    return 1000;
}
