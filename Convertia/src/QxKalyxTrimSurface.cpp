// The trimming context, the trimming surface and its singular boundary lines:
// the surface is checked once when it is set up, and then answers the
// measuring questions of the loop repairs.

#include "QxKalyxTrimInternal.h"

#include "GkBSplineSurface.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkIsoCurve.h"
#include "GkSolutionArray.h"
#include "GkSurface.h"
#include "gkos_math.h"

#include <cfloat>
#include <cmath>

// ---- context ------------------------------------------------------------------------

QxKalyxContext::QxKalyxContext(GkContext const& context, QxAbstractMessageLogger& logger, double tolerance3d,
                               double tolerance2d)
    : m_rContext(context), m_rLogger(logger), m_dTolerance3d(tolerance3d), m_dTolerance2d(tolerance2d),
      m_dSingularityWidth(0.0)
{
}

long QxKalyxContext::Send(QxMessageSeverityClass severity, char const* text)
{
    return m_rLogger.Send(severity, text);
}

// ---- plane and singularity records ------------------------------------------------

point QxPlane::GetBaseSpx() const
{
    point p = {m_vBase.x, m_vBase.y, m_vBase.z};
    return p;
}

point QxPlane::GetNormalSpx() const
{
    point p = {m_vNormal.x, m_vNormal.y, m_vNormal.z};
    return p;
}

// This is a true distance only while m_vNormal has unit length; FindPlane passes in the normal
// that FindPlaneNormal has unitized, at most with its sign turned.
double QxPlane::DistanceTo(GkVector3d const& p) const
{
    return std::fabs(m_vNormal.Dot(m_vBase - p));
}

// Variable 0 stands for a line of constant u and 1 for a line of constant v, the coding
// NoteAndImproveSingularity writes and GetClosestPointOnSingularity reads.
QxSingularity::QxSingularity() : m_vPosition(0.0, 0.0, 0.0), m_eVariable(0), m_dValue(0.0), m_sInterval() {}

QxSingularity::QxSingularity(GkVector3d const& position, QxSingularityVariable variable, double value,
                             GkExtent1d const& interval)
    : m_vPosition(position), m_eVariable(variable), m_dValue(value), m_sInterval(interval)
{
}

// The fixed parameter is replaced by the line's value and the free one is clamped to the interval.
// With variable 1, value 0 and interval [0, 2], the point (3, 0.5) gives (2, 0).
GkVector2d QxSingularity::GetClosestPointOnSingularity(GkVector2d const& uv) const
{
    if (m_eVariable == 1)
        return GkVector2d(m_sInterval.ClampValue(uv.x), m_dValue);
    return GkVector2d(m_dValue, m_sInterval.ClampValue(uv.y));
}

bool QxSingularity::IsNearSingularity(GkVector3d const& p, double distance) const
{
    return distance > DistanceTo(p);
}

// Measures to one stored point, the image of the middle of the line. That stands for the whole
// line because a recorded line has nearly no length in 3D.
double QxSingularity::DistanceTo(GkVector3d const& p) const
{
    return (p - m_vPosition).Length();
}

// ---- trimming surface: set-up ---------------------------------------------------------

QxKalyxSurface::QxKalyxSurface(QxKalyxContext& context)
    : m_rContext(context), m_pSurface(nullptr), m_bC0(false), m_bSetUp(false), m_aSingularities(),
      m_bLateSingularities(false)
{
}

QxKalyxSurface::~QxKalyxSurface() {}

// The surface is taken over before anything is checked, so it stays with this object even when the
// checks fail and the caller must not delete it. Passing null drops the surface held so far and
// fails with 1006.
long QxKalyxSurface::SetupSurface(GkSurface* surface)
{
    m_pSurface.reset(surface);
    if (!surface)
        QXTRIM_FAIL(1006);
    return my_SetupChecks();
}

// Runs the checks from the general to the particular: validity, then continuity across the knots,
// then the search for collapsed boundary lines, which evaluates the surface and so relies on the
// first two.
long QxKalyxSurface::my_SetupChecks()
{
    GkSurface* surface = m_pSurface.get();
    GkValidityCheckType failed = 0;
    if (!surface->PassesValidityCheck(1, failed))
        QXTRIM_FAIL(1007);
    GkContinuityType classes[2] = {GK_CONTINUITY_NO_KNOT, GK_CONTINUITY_NO_KNOT};
    // Direction 0 is u and 1 is v. What counts afterwards is the overall class per direction; the
    // per-knot list is dropped at the end of each turn.
    for (int direction = 0; direction < 2; ++direction) {
        GkTA<GkContinuityType> perKnot(m_rContext.GetContext());
        QXTRIM_CHECK(surface->CalculateContinuities(direction, classes[direction], perKnot));
    }
    // A gap in either direction refuses the surface. Mere positional continuity, a crease, is
    // accepted and leaves just the m_bC0 flag and a message.
    if (classes[0] == GK_CONTINUITY_GAP || classes[1] == GK_CONTINUITY_GAP)
        QXTRIM_FAIL(1001);
    m_bC0 = classes[0] == GK_CONTINUITY_POSITION || classes[1] == GK_CONTINUITY_POSITION;
    if (m_bC0)
        QXTRIM_CHECK(m_rContext.Send(QX_MESSAGE_INFO, "Surface fails C1/G1 continuity check"));
    // The lookups that FindSingularities' callers make need the flag only
    // after the records are complete.
    m_bSetUp = true;
    long status = FindSingularities();
    // The status is tested by hand so that the set-up flag can be withdrawn before leaving;
    // otherwise a surface with half a list of records would pass for one that is ready.
    if (status != 1000) {
        m_bSetUp = false;
        QXTRIM_FAIL(status);
    }
    return 1000;
}

// Takes over the results of the other surface's set-up instead of repeating it: the geometry is
// copied, the records are copied one by one. FindSingularities does not run, so this call leaves
// the context's tolerance and singularity width as they were.
long QxKalyxSurface::SetupSurface(QxKalyxSurface const& other)
{
    // A source that is not set up would hand over an empty run of singularities, which looks the
    // same as a surface that has none, so it is refused here.
    long status = qx_assert2(other.m_bSetUp && other.GetSurface(), "QxKalyxTrim", __LINE__, 1005);
    if (status != 1000)
        return status;
    GkSurface* copy = nullptr;
    QXTRIM_CHECK(other.GetSurface()->Copy(m_rContext.GetContext(), copy));
    m_pSurface.reset(copy);
    m_bC0 = other.m_bC0;
    m_aSingularities.clear();
    QXTRIM_CHECK(QxFOIsOkay(m_aSingularities));
    for (QxSingularity const* s = other.BeginSingularities(); s != other.EndSingularities(); ++s) {
        m_aSingularities.push_back(*s);
        QXTRIM_CHECK(QxFOIsOkay(m_aSingularities));
    }
    m_bSetUp = other.m_bSetUp;
    return 1000;
}

// ---- trimming surface: questions ---------------------------------------------------------

GkExtent2d QxKalyxSurface::GetNaturalUVDomain() const
{
    return m_pSurface.get() ? m_pSurface->GetNaturalUVDomain() : GkExtent2d();
}

bool QxKalyxSurface::IsClosedU() const
{
    GkSurface* s = m_pSurface.get();
    return s && s->IsClosed(s->GetNaturalUVDomain(), 0, nullptr) != 0;
}

bool QxKalyxSurface::IsClosedV() const
{
    GkSurface* s = m_pSurface.get();
    return s && s->IsClosed(s->GetNaturalUVDomain(), 1, nullptr) != 0;
}

bool QxKalyxSurface::IsClosed() const
{
    return IsClosedU() || IsClosedV();
}

// The box is first cut to the natural domain, so a box reaching past the surface's edges trims to
// the part they share.
long QxKalyxSurface::Trim(GkExtent2d const& box)
{
    if (!m_pSurface.get())
        QXTRIM_FAIL(1006);
    GkExtent2d cut;
    QXTRIM_CHECK(box.Intersect(m_pSurface->GetNaturalUVDomain(), cut));
    QXTRIM_CHECK(m_pSurface->TrimWithDomain(cut));
    return 1000;
}

long QxKalyxSurface::CreateIsoParametricCurve(GkSurfParamType direction, double value, GkBSplineCurve*& curve) const
{
    if (!m_pSurface.get())
        QXTRIM_FAIL(1006);
    QXTRIM_CHECK(m_pSurface->CreateIsoParametricCurve(m_rContext.GetContext(), direction, value,
                                                     m_rContext.GetTolerance3d(), curve, nullptr));
    return 1000;
}

// Raises width when this line is longer and otherwise leaves it alone, so calls in a row gather a
// maximum. The caller has to start width at a sensible value, as FindLadderMaxWidth does with 0. A
// true direction measures a line of constant v, false one of constant u.
long QxKalyxSurface::FindWidth(bool direction, double value, double start, double end, double& width)
{
    GkIsoCurve iso(*m_pSurface, direction ? 1 : 0, value, 0);
    double const length = iso.ApproximateLength(GkExtent1d(start, end), 13);
    if (length > width)
        width = length;
    return 1000;
}

long QxKalyxSurface::FindLadderMaxWidth(bool direction, GkTA<double> const& values, double start, double end,
                                        double& width)
{
    width = 0.0;
    // With two knots the ladder has just the two boundary lines, and both may be collapsed though
    // the surface bulges between them. For values 0 and 1 the line at 0.5 is measured as well, so
    // such a patch does not come out with width 0.
    if (values.GetSize() == 2)
        QXTRIM_CHECK(FindWidth(direction, (values[0] + values[1]) / 2.0, start, end, width));
    for (unsigned long i = 0; i < values.GetSize(); ++i)
        QXTRIM_CHECK(FindWidth(direction, values[i], start, end, width));
    return 1000;
}

namespace {

// The distinct knot values of a B-spline surface, per direction.
long my_Knots(GkContext const& context, GkBSplineSurface const* surface, GkTA<double>& uKnots, GkTA<double>& vKnots,
              GkTA<GkVector3d>* points)
{
    // The kernel hands out the whole definition at once; the parts not asked for go into local
    // arrays. Callers that pass null for points get the knots alone.
    unsigned long uDegree = 0, vDegree = 0;
    GkTA<GkVector3d> net(context);
    GkBSplineSurfaceForm form;
    GkTA<unsigned long> uMult(context), vMult(context);
    GkKnotType knotType;
    GkTA<double> weights(context);
    long status = surface->GetCanonical(uDegree, vDegree, points ? *points : net, form, uMult, vMult, uKnots,
                                        vKnots, knotType, weights);
    return status;
}

// The ladder widths over a box: the lines of constant v over the box's u
// range and those of constant u over its v range; the narrower counts.
long my_LadderWidth(QxKalyxSurface& surface, GkTA<double> const& uKnots, GkTA<double> const& vKnots,
                    GkExtent2d const& box, double& width)
{
    // Each direction counts by its longest line, so one collapsed edge does not make a surface
    // narrow, while a long strip still does: 5 one way and 0.2 the other gives 0.2. After a
    // failure width is written too, but holds no measurement, so the status must be looked at
    // first.
    double w1 = 0.0, w2 = 0.0;
    long status = surface.FindLadderMaxWidth(true, vKnots, box.GetMin().x, box.GetMax().x, w1);
    if (status == 1000)
        status = surface.FindLadderMaxWidth(false, uKnots, box.GetMin().y, box.GetMax().y, w2);
    width = w1 < w2 ? w1 : w2;
    return status;
}

// Both callers come here when width < factor * tolerance, which makes width / factor smaller than
// the present tolerance: the value can go down but not up. For width 5, tolerance 0.01 and factor
// 1000, 5 < 10 holds and the new tolerance is 0.005. It is set on the shared context, so later
// measurements there use it, and it is set last, after both messages went through.
long my_Shrink(QxKalyxContext& context, char const* narrow, double width, double factor)
{
    double const tolerance = context.GetTolerance3d();
    long status = context.Send(QX_MESSAGE_INFO, qxtrim::Text(narrow).g(width).g(tolerance).str());
    if (status == 1000)
        status = context.Send(
            QX_MESSAGE_DETAIL,
            qxtrim::Text("Shrinking 3D tolerance from %g to %g for this trimmed surface").g(tolerance).g(width / factor).str());
    if (status == 1000)
        context.OverrideTolerance3d(width / factor);
    return status;
}

} // namespace

// Applies the test to the used part of the surface, with a factor that grows with the number of
// knots. With 4 u knots and 6 v knots the factor is 21; a width of 0.1 at tolerance 0.01 is below
// 0.21, so the tolerance becomes about 0.0048. Surfaces other than B-splines have no knots to walk
// and pass unchanged.
long QxKalyxSurface::CheckSurfaceWidthUsed(GkExtent2d const& usedBox)
{
    GkSurface* s = m_pSurface.get();
    if (!s || !s->IsKindOf(GK_TYPE_BSPLINE_SURFACE))
        return 1000;
    GkContext const& context = m_rContext.GetContext();
    GkTA<double> uKnots(context), vKnots(context);
    QXTRIM_CHECK(my_Knots(context, static_cast<GkBSplineSurface*>(s), uKnots, vKnots, nullptr));
    double width = 0.0;
    QXTRIM_CHECK(my_LadderWidth(*this, uKnots, vKnots, usedBox, width));
    double const factor = double(uKnots.GetSize() + vKnots.GetSize()) + 11.0;
    if (width < factor * m_rContext.GetTolerance3d())
        QXTRIM_CHECK(my_Shrink(m_rContext, "Used surface width of %g is narrow relative to tolerance of %g", width,
                               factor));
    return 1000;
}

// Adds up seven chords along the image of the straight UV segment from a to b. The result is at
// most the length of that image, and it is not the shortest way over the surface. A surface must
// have been set.
long QxKalyxSurface::FindDistanceOnSurface(GkVector2d const& a, GkVector2d const& b, double& distance) const
{
    distance = 0.0;
    GkVector3d previous;
    QXTRIM_CHECK(m_pSurface->EvaluatePoint(a, previous));
    GkVector2d const step = (b - a) / 7.0;
    for (int k = 1; k <= 7; ++k) {
        // The last point is b itself rather than a sum of steps, so rounding cannot leave the path
        // short of its end.
        GkVector3d p;
        QXTRIM_CHECK(m_pSurface->EvaluatePoint(k == 7 ? b : a + step * double(k), p));
        distance += (p - previous).Length();
        previous = p;
    }
    return 1000;
}

// Being curved is an answer and not an error: the status stays 1000 and isPlanar stays false. The
// plane is written before the last test, so it means something only when isPlanar comes back true.
long QxKalyxSurface::FindPlane(bool& isPlanar, QxPlane& plane) const
{
    isPlanar = false;
    GkSurface* s = m_pSurface.get();
    if (!s || !s->IsKindOf(GK_TYPE_BSPLINE_SURFACE))
        return 1000;
    GkContext const& context = m_rContext.GetContext();
    GkTA<double> uKnots(context), vKnots(context);
    GkTA<GkVector3d> points(context);
    QXTRIM_CHECK(my_Knots(context, static_cast<GkBSplineSurface*>(s), uKnots, vKnots, &points));
    bool found = false;
    GkVector3d n;
    QXTRIM_CHECK(FindPlaneNormal(points, found, n));
    if (!found)
        return 1000;
    GkVector3d N;
    QXTRIM_CHECK(s->EvaluateNormal(s->GetNaturalUVDomain().Evaluate(0.5, 0.5), 1, 1, N));
    double const nc[3] = {n.x, n.y, n.z};
    double const Nc[3] = {N.x, N.y, N.z};
    // Turns n to the side the surface's own normal points to. On a plane the two are parallel, so
    // the first component of n that is clearly not zero settles it: n = (0, 0, -1) against N = (0,
    // 0, 1) gives a product of -1 at the third component, and n becomes (0, 0, 1). A unit vector
    // has at least one such component.
    for (int i = 0; i < 3; ++i)
        if (std::fabs(nc[i]) > 1e-6) {
            if (!(nc[i] * Nc[i] > 0.0))
                n = n * -1.0;
            break;
        }
    plane = QxPlane(points[0], n);
    // Testing the control points is enough: with positive weights a B-spline surface lies within
    // their convex hull, so it is no further from the plane than they are.
    for (unsigned long i = 0; i < points.GetSize(); ++i)
        if (plane.DistanceTo(points[i]) > m_rContext.GetTolerance3d())
            return 1000;
    isPlanar = true;
    return 1000;
}

// ---- singularities -----------------------------------------------------------------------

long QxKalyxSurface::FindSingularities()
{
    // Rebuilds the records from nothing, so it can be called again for another surface. The width
    // in the context is cleared along with them, because NoteAndImproveSingularity can only raise
    // it.
    long status = qx_assert2(m_pSurface.get() != nullptr, "QxKalyxTrim", __LINE__, 1005);
    if (status != 1000)
        return status;
    m_rContext.SetSingularityWidth(0.0);
    while (m_aSingularities.size() != 0) {
        m_aSingularities.pop_back();
        QXTRIM_CHECK(QxFOIsOkay(m_aSingularities));
    }
    GkSurface* s = m_pSurface.get();
    // Other kinds of surface have no knots to split their boundaries at; they end up with an empty
    // list and a good status.
    if (!s->IsKindOf(GK_TYPE_BSPLINE_SURFACE))
        return 1000;
    GkContext const& context = m_rContext.GetContext();
    GkTA<double> uKnots(context), vKnots(context);
    QXTRIM_CHECK(my_Knots(context, static_cast<GkBSplineSurface*>(s), uKnots, vKnots, nullptr));
    if (uKnots.GetSize() < 2 || vKnots.GetSize() < 2)
        QXTRIM_FAIL(1001);
    GkExtent2d const whole(GkVector2d(uKnots[0], vKnots[0]),
                           GkVector2d(uKnots[uKnots.GetSize() - 1], vKnots[vKnots.GetSize() - 1]));
    double width = 0.0;
    // This has to come before the boundary checks, which read the context's tolerance. If width 5
    // brings it from 0.01 down to 0.005, a span then counts as collapsed up to 0.01 and no longer
    // up to 0.02.
    QXTRIM_CHECK(my_LadderWidth(*this, uKnots, vKnots, whole, width));
    if (width < 1000.0 * m_rContext.GetTolerance3d())
        QXTRIM_CHECK(my_Shrink(m_rContext, "Surface width of %g is narrow relative to tolerance of %g", width, 1000.0));
    // The four boundary lines are searched and nothing inside the domain. A line of constant u is
    // walked along the v knots, and the other way round.
    QXTRIM_CHECK(CheckAndImproveSingularity(true, uKnots[0], vKnots));
    QXTRIM_CHECK(CheckAndImproveSingularity(true, uKnots[uKnots.GetSize() - 1], vKnots));
    QXTRIM_CHECK(CheckAndImproveSingularity(false, vKnots[0], uKnots));
    QXTRIM_CHECK(CheckAndImproveSingularity(false, vKnots[vKnots.GetSize() - 1], uKnots));
    return 1000;
}

// Joins neighbouring collapsed spans into one record. With knots 0, 1, 2, 3, 4 and the spans from
// 1 to 3 collapsed, start becomes 1 at the second span, and the good span beginning at 3 closes
// the run as [1, 3]. Each span is tested by itself, so a joined run may be longer than the limit.
long QxKalyxSurface::CheckAndImproveSingularity(bool uConstant, double value, GkTA<double> const& knots)
{
    if (knots.GetSize() < 2)
        QXTRIM_FAIL(1001);
    GkIsoCurve iso(*m_pSurface, uConstant ? 0 : 1, value, 0);
    double const tolerance = 2.0 * m_rContext.GetTolerance3d();
    double start = DBL_MAX;
    bool previous = false;
    for (unsigned long i = 0; i + 1 < knots.GetSize(); ++i) {
        // A span is degenerate when its 13-chord image is no longer than the
        // tolerance: the kernel's own degeneracy test measures whole curves.
        double const length = iso.ApproximateLength(GkExtent1d(knots[i], knots[i + 1]), 13);
        bool const degenerate = length <= tolerance;
        if (degenerate && !previous)
            start = knots[i];
        else if (!degenerate && previous) {
            // DBL_MAX marks that no run is open; the assertion keeps that marker from getting into
            // a record as a parameter.
            long status = qx_assert2(start != DBL_MAX, "QxKalyxTrim", __LINE__, 1005);
            if (status != 1000)
                return status;
            QXTRIM_CHECK(NoteAndImproveSingularity(uConstant, value, start, knots[i]));
            start = DBL_MAX;
        }
        previous = degenerate;
    }
    // A run that reaches the last knot has no good span after it to close it. A wholly collapsed
    // boundary, such as the pole of a sphere, is recorded here.
    if (previous)
        QXTRIM_CHECK(NoteAndImproveSingularity(uConstant, value, start, knots[knots.GetSize() - 1]));
    return 1000;
}

long QxKalyxSurface::NoteAndImproveSingularity(bool uConstant, double value, double from, double to)
{
    // NoteSingularity passes the ends in the order its caller had them, while the stored interval
    // needs its minimum first.
    if (from > to) {
        double const t = from;
        from = to;
        to = t;
    }
    GkIsoCurve iso(*m_pSurface, uConstant ? 0 : 1, value, 0);
    double const width = iso.ApproximateLength(GkExtent1d(from, to), 13);
    QXTRIM_CHECK(m_rContext.Send(QX_MESSAGE_INFO, qxtrim::Text("Singularity found at %c = %g, %c = [%g, %g], width = %g")
                                                      .c(uConstant ? 'u' : 'v')
                                                      .g(value)
                                                      .c(uConstant ? 'v' : 'u')
                                                      .g(from)
                                                      .g(to)
                                                      .g(width)
                                                      .str()));
    // The context keeps the widest singularity found, not the latest.
    if (width > m_rContext.GetSingularityWidth())
        m_rContext.SetSingularityWidth(width);
    // One 3D point stands for the whole line in the later distance questions; taking it at the
    // middle keeps it close to both ends.
    double const middle = (from + to) / 2.0;
    GkVector3d position;
    QXTRIM_CHECK(m_pSurface->EvaluatePoint(uConstant ? GkVector2d(value, middle) : GkVector2d(middle, value), position));
    m_aSingularities.push_back(QxSingularity(position, uConstant ? 0 : 1, value, GkExtent1d(from, to)));
    QXTRIM_CHECK(QxFOIsOkay(m_aSingularities));
    return 1000;
}

// Records a line given by two UV points, which must agree in exactly one parameter to within the
// 2D tolerance. From (0, 0.8) to (0, 0.2) gives u = 0 with v in [0.2, 0.8]. Two equal points give
// no line and a slanting pair is no line of constant parameter; both fail with 1001. The list
// grows here, so pointers from BeginSingularities should not be held across the call.
long QxKalyxSurface::NoteSingularity(GkVector2d const& a, GkVector2d const& b)
{
    double const t = m_rContext.GetTolerance2d();
    bool const sameU = std::fabs(a.x - b.x) < t;
    bool const sameV = std::fabs(a.y - b.y) < t;
    if (sameU && sameV)
        QXTRIM_FAIL(1001);
    if (sameU) {
        m_bLateSingularities = true;
        QXTRIM_CHECK(NoteAndImproveSingularity(true, a.x, a.y, b.y));
        return 1000;
    }
    if (sameV) {
        m_bLateSingularities = true;
        QXTRIM_CHECK(NoteAndImproveSingularity(false, a.y, a.x, b.x));
        return 1000;
    }
    QXTRIM_FAIL(1001);
}

long QxKalyxSurface::FindDistanceToSingularity(GkVector3d const& p, double& distance) const
{
    long status = qx_assert2(m_bSetUp, "QxKalyxTrim", __LINE__, 1005);
    if (status != 1000)
        return status;
    // Without records this value is the answer, so "no singularity" reads as "very far away". The
    // pole filter in the intersection repair then skips the crossing without a case of its own.
    distance = 1e51;
    for (QxSingularity const* s = BeginSingularities(); s != EndSingularities(); ++s) {
        double const d = s->DistanceTo(p);
        if (d < distance)
            distance = d;
    }
    return 1000;
}

QxSingularity const* QxKalyxSurface::BeginSingularities() const
{
    // Host input can reach this before set-up: report and answer an empty run.
    if (!m_bSetUp) {
        qx_assert2(false, "QxKalyxTrim", __LINE__, 1005);
        return EndSingularities();
    }
    // An empty list gives null from here and from EndSingularities, so comparing the two is a
    // valid test for having no singularities, and a loop over them runs zero times.
    return m_aSingularities.size() ? m_aSingularities.begin() : nullptr;
}

QxSingularity const* QxKalyxSurface::EndSingularities() const
{
    return m_aSingularities.size() ? m_aSingularities.end() : nullptr;
}

// ---- free measures --------------------------------------------------------------------

long CheckSurfaceWidthUsed(QxKalyxContext& context, QxKalyxSurface* surface, QxStdVector<QxKalyxTrimLoop2d*>& loops)
{
    (void)context;
    (void)loops;
    if (!surface)
        QXTRIM_FAIL(1006);
    // The loop bounds come with the domain checks of the UV loop; until they
    // are in, the used box is the whole domain.
    QXTRIM_CHECK(surface->CheckSurfaceWidthUsed(surface->GetNaturalUVDomain()));
    return 1000;
}

// Looks for three points that span a plane, with the first point as the common corner. The product
// of two differences is their cross product, whose length shows how far the three are from lying
// on one line.
long FindPlaneNormal(GkTA<GkVector3d> const& points, bool& found, GkVector3d& normal)
{
    found = false;
    unsigned long const n = points.GetSize();
    // Fewer than three points span no plane.
    if (n < 3)
        return 1000;
    unsigned long i = 1, j = 2;
    // Starts with points spread over the array, as neighbours in a control net often lie close
    // together or in line. For 16 points i is 4 and j is 12, and i then moves up towards j until a
    // triple is good enough. As i is at least 1, j stays within the array.
    if (n > 4) {
        i = n / 4;
        j = n - i;
    }
    normal = GkVector3d(0.0, 0.0, 0.0);
    while (i < j) {
        normal = (points[0] - points[i]) * (points[0] - points[j]);
        if (normal.LengthSquared() > 1e-10)
            break;
        ++i;
    }
    // When each triple tried was nearly in line, normal still holds the last product, too short to
    // be unitized with any meaning, and found stays false.
    if (!(normal.LengthSquared() < 1e-10)) {
        QXTRIM_CHECK(normal.Unitize());
        found = true;
    }
    return 1000;
}

long FurthestPoint(GkVector3d const& from, GkTA<GkVector3d> const& points, unsigned int& index)
{
    index = 0;
    // Starting below zero lets the first point win even at distance 0. Among equally distant
    // points the first is kept. An empty array gives index 0, which is no valid point, so callers
    // must check for that beforehand.
    double best = -1.0;
    for (unsigned long i = 0; i < points.GetSize(); ++i) {
        double const d = (points[i] - from).LengthSquared();
        if (d > best) {
            best = d;
            index = (unsigned int)i;
        }
    }
    return 1000;
}

// Takes a long axis through the points and doubles the largest distance from it, since points may
// lie on both sides. For (0,0,0), (10,0,0), (5,1,0) and (5,-1,0) the axis joins the first two, the
// largest distance is 1 and the width is 2. With points on one side alone the result is larger
// than the real width, hence a bound.
long FindWidthBound(GkTA<GkVector3d> const& points, double& width)
{
    long status = qx_assert2(points.GetSize() != 0, "QxKalyxTrim", __LINE__, 1005);
    if (status != 1000)
        return status;
    unsigned int a = 0, b = 0;
    FurthestPoint(points[0], points, a);
    FurthestPoint(points[a], points, b);
    GkVector3d const d = points[b] - points[a];
    double const d2 = d.LengthSquared();
    // Point b is the furthest from a, so a tiny axis means that all points practically coincide.
    // Leaving here also keeps the projection below from dividing by zero.
    if (d2 < 1e-24)
        QXTRIM_FAIL(1007);
    double largest = 0.0;
    for (unsigned long i = 0; i < points.GetSize(); ++i) {
        GkVector3d const foot = points[a] + d * ((points[i] - points[a]).Dot(d) / d2);
        double const distance = (points[i] - foot).Length();
        if (distance > largest)
            largest = distance;
    }
    width = 2.0 * largest;
    return 1000;
}

// For a boundary whose ends meet in 3D, tells one that has shrunk to a point from one that runs
// round and comes back: the middle shows the difference. With tolerance 0.001 and equal ends the
// middle must be within 0.01 of the start; on a circle of radius 1 it is 2 away, so that line is
// not collapsed.
long PrimitiveCheckForSingularity(GkSurface const* surface, GkVector2d const& a, GkVector2d const& b,
                                  double tolerance, bool& collapsed)
{
    collapsed = false;
    if (!surface)
        QXTRIM_FAIL(1006);
    GkVector3d Pa, Pb, Pm;
    QXTRIM_CHECK(surface->EvaluatePoint(a, Pa));
    QXTRIM_CHECK(surface->EvaluatePoint(b, Pb));
    QXTRIM_CHECK(surface->EvaluatePoint((a + b) / 2.0, Pm));
    double d = (Pb - Pa).Length();
    // Ends that coincide give no scale to compare with, so the tolerance takes over, and 1e-6
    // below that, which keeps the limit above zero.
    if (d < 1e-6)
        d = tolerance;
    if (d < 1e-6)
        d = 1e-6;
    collapsed = (Pm - Pa).Length() < 10.0 * d;
    return 1000;
}

namespace {

long my_BoundaryLength(GkSurface const* surface, bool uConstant, double value, GkExtent1d const& range, double& length)
{
    length = 0.0;
    GkVector3d previous;
    for (int k = 0; k <= 7; ++k) {
        double const t = range.Evaluate(k / 7.0);
        GkVector3d p;
        long status = surface->EvaluatePoint(uConstant ? GkVector2d(value, t) : GkVector2d(t, value), p);
        if (status != 1000)
            return status;
        if (k)
            length += (p - previous).Length();
        previous = p;
    }
    return 1000;
}

} // namespace

// Finds a parameter step that counts as small: a thousandth of the shorter domain side, or more
// where the surface moves slowly. On [0, 1] x [0, 2] with tolerance 0.01 it starts at 0.001;
// boundaries of length 4 along v and 5 along u give speeds 2 and 5, and 0.01 / 2 raises it to
// 0.005.
long GetSmallUV(GkSurface const* surface, double tolerance, double& smallUV)
{
    if (!surface)
        QXTRIM_FAIL(1006);
    GkExtent2d const domain = surface->GetNaturalUVDomain();
    double const du = domain.GetMax().x - domain.GetMin().x;
    double const dv = domain.GetMax().y - domain.GetMin().y;
    smallUV = (du < dv ? du : dv) / 1000.0;
    GkExtent1d const us(domain.GetMin().x, domain.GetMax().x);
    GkExtent1d const vs(domain.GetMin().y, domain.GetMax().y);
    double L[4];
    QXTRIM_CHECK(my_BoundaryLength(surface, true, us.GetMin(), vs, L[0]));
    QXTRIM_CHECK(my_BoundaryLength(surface, true, us.GetMax(), vs, L[1]));
    QXTRIM_CHECK(my_BoundaryLength(surface, false, vs.GetMin(), us, L[2]));
    QXTRIM_CHECK(my_BoundaryLength(surface, false, vs.GetMax(), us, L[3]));
    // A boundary this short is practically collapsed. Its speed would be close to zero and the
    // step out of all proportion, so the first value stands.
    for (double l : L)
        if (l < 10.0 * tolerance)
            return 1000;
    // The first two lengths run along v and the last two along u, so each is divided by its own
    // side. The slowest boundary decides, as it needs the largest step to cover the tolerance.
    double speed = L[0] / dv;
    double const others[3] = {L[1] / dv, L[2] / du, L[3] / du};
    for (double s : others)
        if (s < speed)
            speed = s;
    double const step = tolerance / speed;
    if (step > smallUV)
        smallUV = step;
    return 1000;
}

// Reduces the kernel's answers to one. A single solution is taken as it is, without measuring;
// among several the one whose surface point is nearest to the given point wins, and the first of
// equals is kept.
long GetSingleUVSolution(GkSolutionArray& solutions, GkSurface const* surface, GkVector3d const& point, double,
                         GkVector2d& uv)
{
    unsigned long const n = solutions.GetSize();
    if (n == 0)
        QXTRIM_FAIL(1001);
    if (n == 1) {
        uv = GkVector2d(solutions[0].m_sStart.m_dParameters[0], solutions[0].m_sStart.m_dParameters[1]);
        return 1000;
    }
    double best = DBL_MAX;
    for (unsigned long i = 0; i < n; ++i) {
        GkVector2d const candidate(solutions[i].m_sStart.m_dParameters[0], solutions[i].m_sStart.m_dParameters[1]);
        GkVector3d p;
        QXTRIM_CHECK(surface->EvaluatePoint(candidate, p));
        double const d = (p - point).Length();
        if (d < best) {
            best = d;
            uv = candidate;
        }
    }
    // A distance that is not a number fails the comparison in the loop. If that happens for each
    // candidate, uv was not written and the call must not report success.
    if (!(best < DBL_MAX))
        QXTRIM_FAIL(1001);
    return 1000;
}

// Forgives rounding but not real errors: -5e-7 becomes 0 and 1.0000005 becomes 1, while 1.1 gives
// back the assertion's status and leaves x alone. A value that is not a number fails both
// comparisons and is refused too.
long BoundToUnitInterval(double& x)
{
    long status = qx_assert2(-1e-6 < x && x < 1.000001, "QxKalyxTrim", __LINE__, 1005);
    if (status != 1000)
        return status;
    if (x < 0.0)
        x = 0.0;
    if (x > 1.0)
        x = 1.0;
    return 1000;
}

// The parameters are bounded one after the other, so when y is refused, x may already have been
// changed.
long BoundToUnitDomain(GkVector2d& uv)
{
    long status = BoundToUnitInterval(uv.x);
    if (status != 1000)
        return status;
    return BoundToUnitInterval(uv.y);
}
