// UV loops on a surface closed in u or v are only known up to its period: a
// writer may place a loop a period away from the surface's domain, or across
// its seam (a torus patch trimmed from u = -pi/2 to pi/2 on a surface over
// [0, 2pi]). Clamping such a loop into the domain would cut the face down to
// the part on one side of the seam, so each loop is first moved by whole
// periods into the domain, and where a loop crosses the seam the seam of a
// B-spline surface is moved to where no loop crosses it.

#include "QxKalyxTrimInternal.h"

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkContext.h"
#include "GkSurface.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

// The extent of a loop's curves in one parameter direction, from the control
// points of lines and the tessellation of other curves (as the domain checks
// of the clean-up sample them).
long my_LoopExtent(QxKalyxTrimLoop2d& loop, int direction, double& low, double& high)
{
    low = HUGE_VAL;
    high = -HUGE_VAL;
    QxStdVector<GkBSplineCurve*>& curves = loop.GetCurves();
    QXTRIM_CHECK(QxFOIsOkay(curves));
    for (std::uint32_t i = 0; i < curves.size(); ++i) {
        GkBSplineCurve const* curve = curves[i];
        GkTA<GkVector3d> samples(*curve->GetContext());
        if (curve->GetDegree() == 1) {
            unsigned long dimension = 0, degree = 0;
            GkBSplineCurveForm form{};
            GkTA<unsigned long> multiplicities(*curve->GetContext());
            GkTA<double> knots(*curve->GetContext()), weights(*curve->GetContext());
            GkKnotType knotType{};
            QXTRIM_CHECK(curve->GetCanonical(dimension, degree, samples, form, multiplicities, knots, knotType,
                                             weights));
        } else {
            QXTRIM_CHECK(curve->Tessellate(curve->GetNaturalInterval(), 0.0, 10.0, 0, nullptr, &samples));
        }
        for (unsigned long k = 0; k < samples.GetSize(); ++k) {
            double const x = direction == 0 ? samples[k].x : samples[k].y;
            low = std::fmin(low, x);
            high = std::fmax(high, x);
        }
    }
    return 1000;
}

// Every curve of the loop moved by the offset in one parameter direction.
long my_ShiftLoop(QxKalyxTrimLoop2d& loop, int direction, double offset)
{
    QxStdVector<GkBSplineCurve*>& curves = loop.GetCurves();
    QXTRIM_CHECK(QxFOIsOkay(curves));
    for (std::uint32_t i = 0; i < curves.size(); ++i) {
        GkBSplineCurve* curve = curves[i];
        GkContext const& context = *curve->GetContext();
        unsigned long dimension = 0, degree = 0;
        GkTA<GkVector3d> points(context);
        GkBSplineCurveForm form{};
        GkTA<unsigned long> multiplicities(context);
        GkTA<double> knots(context), weights(context);
        GkKnotType knotType{};
        QXTRIM_CHECK(curve->GetCanonical(dimension, degree, points, form, multiplicities, knots, knotType, weights));
        for (unsigned long k = 0; k < points.GetSize(); ++k)
            (direction == 0 ? points[k].x : points[k].y) += offset;
        QXTRIM_CHECK(curve->SetCanonical(dimension, degree, points, form, multiplicities, knots, knotType,
                                         weights.GetSize() ? &weights : nullptr, nullptr));
        QXTRIM_CHECK(curve->ConvertTo2D());
    }
    return 1000;
}

// The number of periods n that moves [low, high] into [first, last] (each
// widened by the margin) when moved by -n periods; false when none does.
bool my_PeriodsToDomain(double low, double high, double first, double last, double period, double margin, double& n)
{
    n = std::floor((low - first + margin) / period);
    return high - n * period <= last + margin && low - n * period >= first - margin;
}

// The middle of the widest stretch of the circle of one period that no
// interval covers, in [first, first + period); false when the intervals leave
// no stretch wider than twice the margin.
bool my_FreeSeam(std::vector<std::pair<double, double>> const& intervals, double first, double period, double margin,
                 double& seam)
{
    std::vector<std::pair<double, double>> arcs;
    for (auto const& interval : intervals) {
        double const start = first + std::fmod(std::fmod(interval.first - first, period) + period, period);
        arcs.emplace_back(start, start + (interval.second - interval.first));
    }
    std::sort(arcs.begin(), arcs.end());
    double widest = 0.0, end = arcs[0].second;
    for (std::size_t i = 1; i <= arcs.size(); ++i) {
        // The last stretch runs from the end of the covered part round to the
        // start of the first arc one period on.
        double const next = i < arcs.size() ? arcs[i].first : arcs[0].first + period;
        if (next - end > widest) {
            widest = next - end;
            seam = (end + next) / 2.0;
        }
        if (i < arcs.size())
            end = std::fmax(end, arcs[i].second);
    }
    if (!(widest > 2.0 * margin))
        return false;
    seam = first + std::fmod(seam - first, period);
    return true;
}

// The closed B-spline surface over [first, first + P] in the direction
// re-cut at the seam s inside that range: the same surface over [s - P, s].
// The old seam becomes an inner knot line of full multiplicity; where the
// surface cannot be re-cut (not clamped, or a rational seam whose weights
// cannot be matched) the result stays null.
long my_MoveSeam(GkContext const& context, GkBSplineSurface const& surface, int direction, double seam,
                 GkBSplineSurface*& result)
{
    result = nullptr;
    GkSurface* copy = nullptr;
    QXTRIM_CHECK(surface.Copy(context, copy));
    if (!copy)
        QXTRIM_FAIL(1002);
    QxStdAutoPtr<GkSurface> held(copy);
    if (!copy->IsKindOf(GK_TYPE_BSPLINE_SURFACE))
        return 1000;
    GkBSplineSurface& cut = *static_cast<GkBSplineSurface*>(copy);
    unsigned long degree[2] = {0, 0};
    GkTA<GkVector3d> points(context);
    GkBSplineSurfaceForm form{};
    GkTA<unsigned long> multiplicities[2] = {GkTA<unsigned long>(context), GkTA<unsigned long>(context)};
    GkTA<double> knots[2] = {GkTA<double>(context), GkTA<double>(context)};
    GkKnotType knotType{};
    GkTA<double> weights(context);
    auto read = [&]() {
        return cut.GetCanonical(degree[0], degree[1], points, form, multiplicities[0], multiplicities[1], knots[0],
                                knots[1], knotType, weights);
    };
    QXTRIM_CHECK(read());
    if (form == GK_BSPLINE_SURFACE_FORM_POWER_BASIS)
        return 1000;
    unsigned long const p = degree[direction];
    GkTA<double> const& K = knots[direction];
    GkTA<unsigned long> const& M = multiplicities[direction];
    unsigned long const m = K.GetSize();
    if (m < 2 || M[0] != p + 1 || M[m - 1] != p + 1)
        return 1000;
    double const period = K[m - 1] - K[0];
    double const near = 1e-12 * period;
    unsigned long present = 0;
    for (unsigned long i = 1; i + 1 < m; ++i)
        if (std::fabs(K[i] - seam) <= near)
            present = M[i];
    if (present > p)
        return 1000;
    if (present < p)
        QXTRIM_CHECK(cut.InsertOneKnot(seam, p - present, direction));
    QXTRIM_CHECK(read());
    unsigned long at = 0, before = 0;
    for (unsigned long i = 1; i + 1 < K.GetSize() && !at; ++i) {
        if (std::fabs(K[i] - seam) <= near)
            at = i;
        else
            before += M[i];
    }
    if (!at || M[at] != p)
        return 1000;
    unsigned long const nu = cut.GetNumberControlPoints(0), nv = cut.GetNumberControlPoints(1);
    unsigned long const n = direction == 0 ? nu : nv, across = direction == 0 ? nv : nu;
    // The control point on the seam line; the piece from it to the old end
    // comes first, the piece from the old start after it, their shared
    // point once.
    unsigned long const c = M[0] + before - 1;
    auto index = [&](unsigned long along, unsigned long j) { return direction == 0 ? along * nv + j : j * nv + along; };
    auto old = [&](unsigned long r) { return r < n - c ? c + r : r - (n - c) + 1; };
    bool const rational = weights.GetSize() != 0;
    double scale = 1.0;
    if (rational) {
        // The moved piece keeps its shape under any one factor on its weights;
        // the factor must make its end weights those of the old start.
        scale = weights[index(0, 0)] / weights[index(n - 1, 0)];
        for (unsigned long j = 1; j < across; ++j)
            if (std::fabs(weights[index(0, j)] / weights[index(n - 1, j)] - scale) > 1e-12 * std::fabs(scale))
                return 1000;
    }
    GkTA<GkVector3d> movedPoints(context);
    GkTA<double> movedWeights(context);
    movedPoints.SetSize(points.GetSize());
    if (rational)
        movedWeights.SetSize(weights.GetSize());
    for (unsigned long r = 0; r < n; ++r) {
        unsigned long const o = r == n - c - 1 ? 0 : old(r);
        double const factor = r < n - c - 1 ? scale : 1.0;
        for (unsigned long j = 0; j < across; ++j) {
            movedPoints[index(r, j)] = points[index(o, j)];
            if (rational)
                movedWeights[index(r, j)] = weights[index(o, j)] * factor;
        }
    }
    GkTA<double> movedKnots(context);
    GkTA<unsigned long> movedMultiplicities(context);
    movedKnots.Add(K[at] - period);
    movedMultiplicities.Add(p + 1);
    for (unsigned long i = at + 1; i + 1 < m; ++i) {
        movedKnots.Add(K[i] - period);
        movedMultiplicities.Add(M[i]);
    }
    movedKnots.Add(K[0]);
    movedMultiplicities.Add(p);
    for (unsigned long i = 1; i < at; ++i) {
        movedKnots.Add(K[i]);
        movedMultiplicities.Add(M[i]);
    }
    movedKnots.Add(K[at]);
    movedMultiplicities.Add(p + 1);
    knots[direction] = movedKnots;
    multiplicities[direction] = movedMultiplicities;
    QXTRIM_CHECK(GkBSplineSurface::CreateCanonical(context, degree[0], degree[1], movedPoints, form,
                                                   multiplicities[0], multiplicities[1], knots[0], knots[1],
                                                   GK_KNOT_TYPE_GENERAL, rational ? &movedWeights : nullptr,
                                                   nullptr, result));
    if (!result)
        QXTRIM_FAIL(1002);
    return 1000;
}

} // namespace

long FitLoopsToPeriodicDomain(QxKalyxContext& context, QxKalyxSurface& surface,
                              QxStdVector<QxKalyxTrimLoop2d*>& loops, bool mayMoveSeam)
{
    QXTRIM_CHECK(QxFOIsOkay(loops));
    if (!surface.GetSurface() || loops.size() == 0)
        return 1000;
    for (int direction = 0; direction < 2; ++direction) {
        if (!(direction == 0 ? surface.IsClosedU() : surface.IsClosedV()))
            continue;
        GkExtent2d D = surface.GetNaturalUVDomain();
        double first = direction == 0 ? D.GetMin().x : D.GetMin().y;
        double last = direction == 0 ? D.GetMax().x : D.GetMax().y;
        double const period = last - first;
        if (!(period > 0.0))
            continue;
        // Loops that stray by no more than this are the clean-up's to clamp.
        double const margin = std::fmax(10.0 * context.GetTolerance2d(), 1e-9 * period);
        std::vector<std::pair<double, double>> extents;
        bool outside = false, band = false;
        for (std::uint32_t i = 0; i < loops.size(); ++i) {
            double low = 0.0, high = 0.0;
            QXTRIM_CHECK(my_LoopExtent(*loops[i], direction, low, high));
            if (!(low <= high))
                continue;
            // A loop round the whole period (a band round a cylinder) has
            // no place in the domain to be moved to.
            band = band || high - low > period + margin;
            extents.emplace_back(low, high);
            outside = outside || low < first - margin || high > last + margin;
        }
        if (!outside || band)
            continue;
        bool fits = true;
        for (auto const& e : extents) {
            double n = 0.0;
            fits = fits && my_PeriodsToDomain(e.first, e.second, first, last, period, margin, n);
        }
        if (!fits) {
            GkBSplineSurface const* spline = surface.GetSurface()->IsKindOf(GK_TYPE_BSPLINE_SURFACE)
                                                 ? static_cast<GkBSplineSurface const*>(surface.GetSurface())
                                                 : nullptr;
            double seam = 0.0;
            if (!mayMoveSeam || !spline || !my_FreeSeam(extents, first, period, margin, seam) ||
                !(seam - first > margin && last - seam > margin))
                continue;
            GkBSplineSurface* moved = nullptr;
            QXTRIM_CHECK(my_MoveSeam(context.GetContext(), *spline, direction, seam, moved));
            if (!moved)
                continue;
            QXTRIM_CHECK(surface.SetupSurface(moved));
            first = seam - period;
            last = seam;
        }
        for (std::uint32_t i = 0; i < loops.size(); ++i) {
            double low = 0.0, high = 0.0;
            QXTRIM_CHECK(my_LoopExtent(*loops[i], direction, low, high));
            if (!(low <= high))
                continue;
            double n = 0.0;
            if (my_PeriodsToDomain(low, high, first, last, period, margin, n) && n != 0.0)
                QXTRIM_CHECK(my_ShiftLoop(*loops[i], direction, -n * period));
        }
    }
    return 1000;
}
