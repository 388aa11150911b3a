// Loops that cross themselves: the smaller part at a crossing (a lobe, a
// sliver, a spur where neighbours overlap) is cut away; a crossing that
// leaves two comparable parts, an hourglass, is refused or tolerated as the
// caller says.

#include "QxKalyxTrimInternal.h"

#include "GkBSplineCurve.h"
#include "GkContext.h"
#include "GkSolutionArray.h"

#include <cmath>

namespace {

long my_Erase(QxStdVector<GkBSplineCurve*>& loop, std::uint32_t index)
{
    delete loop[index];
    loop.erase(loop.begin() + index);
    return QxFOIsOkay(loop);
}

long my_TrimTo(GkBSplineCurve* curve, double a, double b)
{
    GkExtent1d interval(a, b);
    return curve->Trim(interval);
}

bool CheckForSeam(GkBSplineCurve const* c1, double t1, GkBSplineCurve const* c2, double t2, double tolerance)
{
    GkExtent1d const I1 = c1->GetNaturalInterval(), I2 = c2->GetNaturalInterval();
    if (!c1->IsClosed(I1, 0.0))
        return false;
    bool const atEnd1 = std::fabs(t1 - I1.GetMin()) <= tolerance || std::fabs(t1 - I1.GetMax()) <= tolerance;
    bool const atEnd2 = std::fabs(t2 - I2.GetMin()) <= tolerance || std::fabs(t2 - I2.GetMax()) <= tolerance;
    return atEnd1 && atEnd2;
}

// Cuts away the part of the loop going forward from (i, s) to (j, t).
long SnipCurves(QxKalyxContext& context, QxStdVector<GkBSplineCurve*>& loop, std::uint32_t i, double s,
                std::uint32_t j, double t)
{
    QXTRIM_CHECK(context.Send(QX_MESSAGE_DETAIL,
                              qxtrim::Text("Snipping loop from segment %d, parameter %g to segment %d, parameter %g")
                                  .g(double(i))
                                  .g(s)
                                  .g(double(j))
                                  .g(t)
                                  .str()));
    double const tiny = 1e-6;
    if (i == j && s < t) {
        GkBSplineCurve* c = loop[i];
        GkExtent1d const I = c->GetNaturalInterval();
        bool const shortHead = s - I.GetMin() < tiny, shortTail = I.GetMax() - t < tiny;
        if (shortHead && shortTail)
            QXTRIM_CHECK(my_Erase(loop, i));
        else if (shortHead)
            QXTRIM_CHECK(my_TrimTo(c, t, I.GetMax()));
        else if (shortTail)
            QXTRIM_CHECK(my_TrimTo(c, I.GetMin(), s));
        else {
            GkBSplineCurve* head = new (*c->GetContext()) GkBSplineCurve(*c);
            if (!head)
                QXTRIM_FAIL(1002);
            long status = my_TrimTo(head, I.GetMin(), s);
            if (status != 1000) {
                delete head;
                QXTRIM_FAIL(status);
            }
            loop.insert(loop.begin() + i, head);
            status = QxFOIsOkay(loop);
            if (status != 1000) {
                delete head;
                QXTRIM_FAIL(status);
            }
            QXTRIM_CHECK(my_TrimTo(c, t, I.GetMax()));
        }
        return 1000;
    }
    if (i == j) {
        if (s - t < tiny)
            QXTRIM_CHECK(my_Erase(loop, i));
        else
            QXTRIM_CHECK(my_TrimTo(loop[i], t, s));
        return 1000;
    }
    if (i < j) {
        GkBSplineCurve* ci = loop[i];
        GkBSplineCurve* cj = loop[j];
        GkExtent1d const Ii = ci->GetNaturalInterval(), Ij = cj->GetNaturalInterval();
        bool const dropI = !(s - Ii.GetMin() > tiny), dropJ = !(Ij.GetMax() - t > tiny);
        if (!dropI)
            QXTRIM_CHECK(my_TrimTo(ci, Ii.GetMin(), s));
        if (!dropJ)
            QXTRIM_CHECK(my_TrimTo(cj, t, Ij.GetMax()));
        for (std::uint32_t k = j - 1; k > i; --k)
            QXTRIM_CHECK(my_Erase(loop, k));
        if (dropJ)
            QXTRIM_CHECK(my_Erase(loop, i + 1));
        if (dropI)
            QXTRIM_CHECK(my_Erase(loop, i));
        return 1000;
    }
    // i > j: the part wraps past the end of the list.
    while (loop.size() > i + 1)
        QXTRIM_CHECK(my_Erase(loop, loop.size() - 1));
    GkExtent1d const Ii = loop[i]->GetNaturalInterval();
    if (s - Ii.GetMin() > tiny)
        QXTRIM_CHECK(my_TrimTo(loop[i], Ii.GetMin(), s));
    else
        QXTRIM_CHECK(my_Erase(loop, i));
    for (std::uint32_t k = 0; k < j; ++k)
        QXTRIM_CHECK(my_Erase(loop, 0));
    if (loop.size() == 0)
        return 1000;
    GkExtent1d const Ij = loop[0]->GetNaturalInterval();
    if (Ij.GetMax() - t > tiny)
        QXTRIM_CHECK(my_TrimTo(loop[0], t, Ij.GetMax()));
    else
        QXTRIM_CHECK(my_Erase(loop, 0));
    return 1000;
}

// A point of the loop near (k, p): a short step back or on along the loop,
// into the neighbouring curve when p is at an end of its own.
bool my_NearPoint(QxStdVector<GkBSplineCurve*> const& loop, std::uint32_t k, double p, bool forward,
                  GkVector3d& point)
{
    std::uint32_t const n = loop.size();
    GkExtent1d I = loop[k]->GetNaturalInterval();
    double const step = 1e-3 * (I.GetMax() - I.GetMin());
    if (forward && I.GetMax() - p < step) {
        k = k + 1 == n ? 0 : k + 1;
        I = loop[k]->GetNaturalInterval();
        p = I.GetMin();
    } else if (!forward && p - I.GetMin() < step) {
        k = k == 0 ? n - 1 : k - 1;
        I = loop[k]->GetNaturalInterval();
        p = I.GetMax();
    }
    double const h = 1e-3 * (I.GetMax() - I.GetMin());
    return loop[k]->EvaluatePoint(I.ClampValue(forward ? p + h : p - h), point) == 1000;
}

// Whether the loop, meeting itself at (i, s) and (j, t), passes there from
// one side of its other branch to the other. A branch that only touches the
// other one (both of its sides off the same side of it) crosses nothing: the
// parts between the meetings belong to the face, though thin.
// Directions along each other count as crossing, which leaves overlaps to
// the cutting as before.
bool my_Crosses(QxStdVector<GkBSplineCurve*> const& loop, std::uint32_t i, double s, std::uint32_t j, double t)
{
    GkVector3d x, ai, ao, bi, bo;
    if (loop[i]->EvaluatePoint(s, x) != 1000 || !my_NearPoint(loop, i, s, false, ai) ||
        !my_NearPoint(loop, i, s, true, ao) || !my_NearPoint(loop, j, t, false, bi) ||
        !my_NearPoint(loop, j, t, true, bo))
        return true;
    double const twoPi = 6.28318530717958647692;
    auto angle = [&](GkVector3d const& p) {
        double const a = std::atan2(p.y - x.y, p.x - x.x);
        return a < 0 ? a + twoPi : a;
    };
    // The angles of a's sides measured counter-clockwise from b's way out:
    // b's way in splits the turn into two sectors.
    double const out = angle(bo);
    auto from = [&](GkVector3d const& p) {
        double a = angle(p) - out;
        return a < 0 ? a + twoPi : a;
    };
    double const in = from(bi), a1 = from(ai), a2 = from(ao);
    double const margin = 1e-9;
    auto inside = [&](double a) { return a > margin && a < in - margin; };
    auto outside = [&](double a) { return a > in + margin && a < twoPi - margin; };
    return !((inside(a1) && inside(a2)) || (outside(a1) && outside(a2)));
}

// The oriented area (the integral of u dv) of the part of the loop going
// forward from (i, s) to (j, t), closed by the straight step back.
bool my_PartArea(QxStdVector<GkBSplineCurve*> const& loop, std::uint32_t i, double s, std::uint32_t j, double t,
                 double& area)
{
    area = 0.0;
    std::uint32_t const n = loop.size();
    int const samples = 64;
    GkVector3d first, previous;
    bool started = false;
    for (std::uint32_t k = i, count = 0; count <= n; k = k + 1 == n ? 0 : k + 1, ++count) {
        GkExtent1d const I = loop[k]->GetNaturalInterval();
        bool const head = k == i && count == 0, tail = k == j && (count > 0 || s <= t);
        double const a = head ? s : I.GetMin(), b = tail ? t : I.GetMax();
        for (int q = 0; q <= samples; ++q) {
            GkVector3d p;
            if (loop[k]->EvaluatePoint(I.ClampValue(a + (b - a) * q / samples), p) != 1000)
                return false;
            if (started)
                area += 0.5 * (previous.x + p.x) * (p.y - previous.y);
            else
                first = p;
            started = true;
            previous = p;
        }
        if (tail) {
            area += 0.5 * (previous.x + first.x) * (first.y - previous.y);
            return true;
        }
    }
    return false;
}

long AnalyzeAndFixSimpleIntersection(QxKalyxContext& context, double v, QxStdVector<GkBSplineCurve*>& loop,
                                     std::uint32_t i, double s, std::uint32_t j, double t, bool shorter,
                                     bool tolerate, bool& snipped)
{
    snipped = false;
    if (j == i + 1 || i == j + 1) {
        double const t2 = context.GetTolerance2d();
        if (CheckForSeam(loop[i], s, loop[j], t, t2) || CheckForSeam(loop[j], t, loop[i], s, t2))
            return 1000;
    }
    s = loop[i]->GetNaturalInterval().ClampValue(s);
    t = loop[j]->GetNaturalInterval().ClampValue(t);
    double L1 = 0.0, L2 = 0.0;
    QXTRIM_CHECK(FindSubLoopSizes(loop, i, s, j, t, L1, L2));
    if (v > L1 + L2)
        QXTRIM_FAIL(2320);
    if (v / 100.0 > L1 || v / 100.0 > L2)
        return 1000;
    if (!my_Crosses(loop, i, s, j, t)) {
        double A1 = 0.0, A2 = 0.0;
        bool const ok = my_PartArea(loop, i, s, j, t, A1) && my_PartArea(loop, j, t, i, s, A2);
        // Both parts run the same way round and each is wider than the
        // tolerance on average: two parts of the face, not a lobe or a spur.
        if (ok && A1 * A2 > 0.0 && std::fabs(A1) > v * L1 && std::fabs(A2) > v * L2)
            return 1000;
    }
    if (2.0 * v > L1 || L2 > 25.0 * L1 || (shorter && L2 > L1)) {
        QXTRIM_CHECK(SnipCurves(context, loop, i, s, j, t));
        snipped = true;
        return 1000;
    }
    if (2.0 * v > L2 || L1 > 25.0 * L2 || (shorter && L1 > L2)) {
        QXTRIM_CHECK(SnipCurves(context, loop, j, t, i, s));
        snipped = true;
        return 1000;
    }
    if (tolerate)
        return 1000;
    QXTRIM_FAIL(2321);
}

long AnalyzeAndFixRangeIntersection(QxKalyxContext& context, double v, QxStdVector<GkBSplineCurve*>& loop,
                                    std::uint32_t i, double si0, double si1, std::uint32_t j, double sj0,
                                    double sj1, bool tolerate, bool& snipped)
{
    if (si0 > sj0 || sj1 > si1)
        return AnalyzeAndFixSimpleIntersection(context, v, loop, i, si1, j, sj1, true, tolerate, snipped);
    return AnalyzeAndFixSimpleIntersection(context, v, loop, i, si0, j, sj0, true, tolerate, snipped);
}

// poles: when given, only single crossings at one of its poles count.
long IntersectSegmentsAndFixIfNecessary(QxKalyxContext& context, QxStdVector<GkBSplineCurve*>& loop, std::uint32_t a,
                                        std::uint32_t b, double v, bool tolerate, QxKalyxSurface const* poles)
{
    GkBSplineCurve const* ca = loop[a];
    GkBSplineCurve const* cb = loop[b];
    if (cb->GetNumberControlPoints() > 50 || ca->GetNumberControlPoints() > 50)
        return 1000;
    GkSolutionArray solutions;
    QXTRIM_CHECK(cb->GlobalCurveIntersect(cb->GetNaturalInterval(), *ca, ca->GetNaturalInterval(), v, solutions));
    for (unsigned long k = 0; k < solutions.GetSize(); ++k) {
        GkSolution const& x = solutions[k];
        bool snipped = false;
        if (poles) {
            if (x.m_lType == 3)
                continue;
            GkVector3d p;
            QXTRIM_CHECK(cb->EvaluatePoint(cb->GetNaturalInterval().ClampValue(x.m_sStart.m_dParameters[0]), p));
            double d = 0.0;
            QXTRIM_CHECK(poles->FindDistanceToSingularity(p, d));
            if (d > v)
                continue;
        }
        if (x.m_lType == 3)
            QXTRIM_CHECK(AnalyzeAndFixRangeIntersection(context, v, loop, b, x.m_sStart.m_dParameters[0],
                                                        x.m_sEnd.m_dParameters[0], a, x.m_sStart.m_dParameters[1],
                                                        x.m_sEnd.m_dParameters[1], tolerate, snipped));
        else
            QXTRIM_CHECK(AnalyzeAndFixSimpleIntersection(context, v, loop, b, x.m_sStart.m_dParameters[0], a,
                                                         x.m_sStart.m_dParameters[1], false, tolerate, snipped));
        if (snipped)
            return 1000;
    }
    return 1000;
}

long RemoveIntersectionsFromCurve(QxKalyxContext& context, QxStdVector<GkBSplineCurve*>& loop, double v)
{
    long previous = -1;
    bool snipped = true;
    while (snipped && loop.size() != 0) {
        snipped = false;
        GkBSplineCurve const* c = loop[0];
        GkSolutionArray crossings;
        QXTRIM_CHECK(c->GlobalCurveSelfIntersect(c->GetNaturalInterval(), v, crossings));
        long const k = long(crossings.GetSize());
        if (previous == 1 && k == 1)
            return 1000;
        if (previous >= 0 && k > previous)
            QXTRIM_FAIL(1001);
        for (long n = 0; n < k && loop.size() != 0; ++n) {
            bool cut = false;
            QXTRIM_CHECK(AnalyzeAndFixSimpleIntersection(context, v, loop, 0, crossings[n].m_sStart.m_dParameters[0],
                                                         0, crossings[n].m_sStart.m_dParameters[1], false, false, cut));
            snipped = snipped || cut;
        }
        previous = k;
    }
    return 1000;
}

long my_RemoveIntersections(QxKalyxContext& context, QxStdVector<GkBSplineCurve*>& loop, double v, bool tolerate,
                            QxKalyxSurface const* poles)
{
    // Every snip removes loop length, so the passes end; the cap guards
    // against a kernel answer that keeps reporting the same crossing.
    std::uint32_t const cap = 2 * loop.size() + 10;
    for (std::uint32_t pass = 0;; ++pass) {
        if (pass >= cap)
            QXTRIM_FAIL(2321);
        std::uint32_t const count = loop.size();
        bool changed = false;
        for (std::uint32_t i = 0; i < loop.size() && !changed; ++i) {
            std::uint32_t const n = loop.size();
            std::uint32_t const prev = i == 0 ? n - 1 : i - 1;
            std::uint32_t const next = i + 1 == n ? 0 : i + 1;
            QXTRIM_CHECK(IntersectSegmentsAndFixIfNecessary(context, loop, i, prev, v, tolerate, poles));
            if (loop.size() != count) {
                changed = true;
                break;
            }
            GkBSplineCurve const* c = loop[i];
            // A two-curve loop has next == prev: the pair is not crossed with itself.
            if (next != prev && 100.0 * v > c->ApproximateLength(c->GetNaturalInterval(), 3)) {
                QXTRIM_CHECK(IntersectSegmentsAndFixIfNecessary(context, loop, next, prev, v, tolerate, poles));
                if (loop.size() != count)
                    changed = true;
            }
        }
        if (!changed || loop.size() < 2)
            return 1000;
    }
}

} // namespace

long RemoveIntersectionsFromCurves(QxKalyxContext& context, QxStdVector<GkBSplineCurve*>& loop, double v,
                                   bool tolerate)
{
    QXTRIM_CHECK(QxFOIsOkay(loop));
    if (loop.size() == 1)
        return RemoveIntersectionsFromCurve(context, loop, v);
    return my_RemoveIntersections(context, loop, v, tolerate, nullptr);
}

long RemoveIntersectionsAtPoles(QxKalyxContext& context, QxKalyxSurface const& surface,
                                QxStdVector<GkBSplineCurve*>& loop, double v, bool tolerate)
{
    QXTRIM_CHECK(QxFOIsOkay(loop));
    if (loop.size() < 2 || surface.BeginSingularities() == surface.EndSingularities())
        return 1000;
    return my_RemoveIntersections(context, loop, v, tolerate, &surface);
}
