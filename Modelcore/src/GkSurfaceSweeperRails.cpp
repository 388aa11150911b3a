// Profiles carried along one or two rails into section curves, and the rail
// sweep driver that blends the forward and backward families of every gap,
// skins the sections and refines the stations until the surface fits.

#include "GkSurfaceSweeper.h"
#include "GkSurfaceSweeperInternal.h"

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkBSplineSurfaceInternal.h"
#include "GkContext.h"
#include "GkExtent2d.h"
#include "GkObjDelete.h"
#include "GkSolutionArray.h"
#include "GkSurface.h"
#include "GkSurfacePointProbeInternal.h"
#include "my_nurbs_kernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>
#include <typeinfo>
#include <vector>

namespace {

double const kPi = 3.141592653589793;

// Point and first derivative of a rail at the normalised position u.
long my_rail_at(const GkSweepRail& rail, double u, GkVector3d& point, GkVector3d& tangent)
{
    // The one derivative asked for fits in room on the stack.
    GkVector3d room[4];
    GkTA<GkVector3d> d(4, room, 0);
    long const status = rail.Evaluate(u, 1, point, d, nullptr);
    if (status != 1000)
        return status;
    tangent = d.GetSize() ? d[0] : GkVector3d(0.0, 0.0, 0.0);
    return 1000;
}

// The surface point nearest to p: found 0 without one.
long my_foot(const GkSurface& surface, const GkVector3d& p, double tol, int& found, GkVector2d& uv)
{
    GkSolutionArray sols;
    long const status = surface.GlobalPointSolve(surface.GetNaturalUVDomain(), 3, p, tol, nullptr, 1, sols);
    if (status != 1000)
        return status;
    found = sols.GetSize() > 0;
    if (found)
        uv = GkVector2d(sols[0].m_sStart[0], sols[0].m_sStart[1]);
    return 1000;
}

// The morph targets at uv: the normal for morph type 1, else the first to
// fourth derivatives along the second parameter, scaled for the end.
long my_morph_targets(const GkSurface& surface, const GkVector2d& uv, unsigned long type, int atEnd,
                      GkTA<GkVector3d>& targets)
{
    targets.SetSize(0);
    if (type == 1) {
        GkVector3d n;
        long const status = surface.EvaluateNormal(uv, 1, 1, n);
        if (status != 1000)
            return status;
        targets.Add(n);
        return 1000;
    }
    GkVector3d d[5];
    long const status = surface.Evaluate(uv, 0, 4, 1, 1, 0, d);
    if (status != 1000)
        return status;
    double const startScale[4] = {3.0, 9.0, 27.0, 81.0};
    double const endScale[4] = {-3.0, 9.0, -27.0, 81.0};
    for (int k = 0; k < 4; ++k)
        targets.Add(d[k + 1] * (atEnd ? endScale[k] : startScale[k]));
    return 1000;
}

// Turns the curve by angle radians about the axis through the point.
long my_rotate(GkBSplineCurve& curve, double angle, const GkVector3d& point, const GkVector3d& axis)
{
    GkAxis2Placement placement;
    placement.RotateAboutAxisAtPoint(angle, point, axis);
    return curve.Transform(placement, nullptr);
}

} // namespace

long GkSurfaceSweeper::SweepProfile(const GkContext& context, const GkSweepProfile* profile,
                                    const GkTA<double>& stations, int forward, GkTA<GkBSplineCurve*>& sections)
{
    sections.SetSize(0);
    for (unsigned long i = 0; i < stations.GetSize(); ++i)
        sections.Add(nullptr);
    if (m_sRails.GetSize() == 0)
        return 1000;
    if (!profile)
        return 1000;
    SWEEP_CHECK(SweepProfileCurve(context, profile->m_pCurve, m_sRails[0],
                                  m_sRails.GetSize() > 1 ? m_sRails[1] : nullptr, profile->m_forwardInterval,
                                  profile->m_backwardInterval, stations, forward, sections));
    return 1000;
}

long GkSurfaceSweeper::SweepProfileCurve(const GkContext& context, const GkBSplineCurve* profile,
                                         const GkSweepRail* left, const GkSweepRail* right,
                                         const GkExtent1d& forwardInterval, const GkExtent1d& backwardInterval,
                                         const GkTA<double>& stations, int forward,
                                         GkTA<GkBSplineCurve*>& sections)
{
    sections.SetSize(0);
    unsigned long const n = stations.GetSize();
    for (unsigned long i = 0; i < n; ++i)
        sections.Add(nullptr);
    if (!profile)
        return 1000;
    if (!left || !left->Get3DCurve())
        SWEEP_FAIL(1001);

    double maxGap = 1.0;
    if (left && right && (left->GetSurface() || right->GetSurface())) {
        double g = 0.0;
        for (int k = 0; k <= 10; ++k) {
            GkVector3d a, b, ta, tb;
            SWEEP_CHECK(my_rail_at(*left, 0.1 * k, a, ta));
            SWEEP_CHECK(my_rail_at(*right, 0.1 * k, b, tb));
            if (a.DistanceBetween(b) > g)
                g = a.DistanceBetween(b);
        }
        if (g > 0.0)
            maxGap = g;
    }

    GkExtent1d const reach = forward ? forwardInterval : backwardInterval;
    GkExtent1d const L = left->Get3DCurve()->GetNaturalInterval();
    GkTA<unsigned long> order(0, nullptr, 0);
    int const oneRail = !right || m_bRotationalSweep;
    for (unsigned long j = 0; j < n; ++j) {
        unsigned long const i = forward ? j : n - 1 - j;
        double const t = stations[i];
        int inside = reach.ContainsValue(t);
        if (!oneRail && !inside)
            inside = std::fabs(t - reach.GetMin()) < 1e-9 || std::fabs(t - reach.GetMax()) < 1e-9;
        if (inside)
            order.Add(i);
    }
    if (order.GetSize() == 0)
        return 1000;

    double const tol = tolerance;
    GkBSplineCurve const* current = profile;
    GkTA<GkVector3d> targets(0, nullptr, 0);

    if (oneRail) {
        GkVector3d C(0.0, 0.0, 0.0), axis(0.0, 0.0, 0.0);
        if (m_bRotationalSweep) {
            if (!right)
                SWEEP_FAIL(1001);
            double const u0 = my_sweep_fraction(L, stations[order[0]]);
            GkVector3d P0, T0, Tc;
            SWEEP_CHECK(my_rail_at(*right, u0, C, Tc));
            SWEEP_CHECK(my_rail_at(*left, u0, P0, T0));
            GkVector3d const fan = left->Get3DCurve()->IsPlanar(tol / 100.0) ? P0 : C;
            GkVector3d sum(0.0, 0.0, 0.0), prev = P0;
            for (unsigned long k = 1; k < order.GetSize(); ++k) {
                GkVector3d P, T;
                SWEEP_CHECK(my_rail_at(*left, my_sweep_fraction(L, stations[order[k]]), P, T));
                sum = sum + (prev - fan) * (P - fan);
                prev = P;
            }
            axis = sum;
            if (axis.LengthSquared() > 1e-24)
                SWEEP_CHECK(axis.Unitize());
        }
        GkVector3d R(0.0, 0.0, 0.0);
        int exchanged = 0;
        for (unsigned long k = 0; k < order.GetSize(); ++k) {
            unsigned long const i = order[k];
            GkVector3d U, V;
            SWEEP_CHECK(my_rail_at(*left, my_sweep_fraction(L, stations[i]), U, V));
            if (k == 0)
                R = V;
            GkVector3d cs, ce;
            SWEEP_CHECK(current->GetEnds(cs, ce, nullptr, nullptr));
            if (!exchanged && U.DistanceBetween(ce) < U.DistanceBetween(cs))
                exchanged = 1;
            GkVector3d const f = exchanged ? ce : cs;
            GkBSplineCurve* section = nullptr;
            GkVector3d const zero(0.0, 0.0, 0.0);
            if (!m_bRotationalSweep) {
                long const status = current->CreateByScaleTransRot(context, U - f, U - f, zero, zero, 0.0,
                                                                   m_bUniformScaling, section);
                GkSweepCurveGuard guard(section);
                if (status != 1000)
                    SWEEP_FAIL(status);
                if (!section)
                    SWEEP_FAIL(1006);
                unsigned long const frame = left->m_lFrameType;
                GkVector3d a = frame == 2 ? left->m_upVector : R * V;
                if ((frame == 0 || frame == 2) && a.LengthSquared() > 1e-24) {
                    SWEEP_CHECK(a.Unitize());
                    double angle = 0.0;
                    SWEEP_CHECK(a.CCWAngleBetween(R, V, angle));
                    if (std::fabs(angle) > 1e-12)
                        SWEEP_CHECK(my_rotate(*section, angle, U, a));
                }
                guard.Release();
            } else {
                GkBSplineCurve* turned = my_sweep_copy(context, *current);
                GkSweepCurveGuard turnedGuard(turned);
                if (axis.LengthSquared() > 1e-24) {
                    double angle = 0.0;
                    SWEEP_CHECK(axis.CCWAngleBetween(f - C, U - C, angle));
                    if (std::fabs(angle) > 1e-12)
                        SWEEP_CHECK(my_rotate(*turned, angle, C, axis));
                }
                GkVector3d ts, te;
                SWEEP_CHECK(turned->GetEnds(ts, te, nullptr, nullptr));
                // The moves follow the curve's own ends: the point on the
                // rail may be its end once the ends were exchanged.
                GkVector3d const startMove = exchanged ? C - ts : U - ts;
                GkVector3d const endMove = exchanged ? U - te : C - te;
                long const status = turned->CreateByScaleTransRot(context, startMove, endMove, zero, zero, 0.0,
                                                                  m_bUniformScaling, section);
                if (status != 1000) {
                    delete section;
                    SWEEP_FAIL(status);
                }
                if (!section)
                    SWEEP_FAIL(1006);
            }
            sections[i] = section;
            if (left->GetSurface() && left->m_lMorphType != 0) {
                int found = 0;
                GkVector2d uv;
                SWEEP_CHECK(my_foot(*left->GetSurface(), U, tol / 100.0, found, uv));
                if (found) {
                    SWEEP_CHECK(my_morph_targets(*left->GetSurface(), uv, left->m_lMorphType, 0, targets));
                    SWEEP_CHECK(section->MorphContinuity(left->m_lMorphType, 1, left->m_lNumMorphControlPoints,
                                                         left->m_bMorphFallOff, nullptr, targets,
                                                         left->m_dMorphStrength));
                }
            }
            current = section;
            R = V;
        }
        return 1000;
    }

    GkVector3d prevV(0.0, 0.0, 0.0), prevW(0.0, 0.0, 0.0);
    for (unsigned long k = 0; k < order.GetSize(); ++k) {
        unsigned long const i = order[k];
        double const u = my_sweep_fraction(L, stations[i]);
        GkVector3d S, V, U, W;
        SWEEP_CHECK(my_rail_at(*left, u, S, V));
        SWEEP_CHECK(my_rail_at(*right, u, U, W));
        if (k == 0) {
            prevV = V;
            prevW = W;
        }
        GkVector3d f, e;
        SWEEP_CHECK(current->GetEnds(f, e, nullptr, nullptr));
        GkVector3d chord = U - S;
        if (chord.LengthSquared() < 1e-24)
            chord = e - f;
        GkVector3d axis = chord, centre(0.0, 0.0, 0.0);
        double sum = 0.0;
        int contributions = 0;
        GkSweepRail const* pair[2] = {left, right};
        GkVector3d const* prevT[2] = {&prevV, &prevW};
        GkVector3d const* T[2] = {&V, &W};
        GkVector3d const* at[2] = {&S, &U};
        for (int r = 0; r < 2; ++r) {
            unsigned long const frame = pair[r]->m_lFrameType;
            if (frame == 1)
                continue;
            if (frame == 2)
                axis = pair[r]->m_upVector;
            if (frame == 0 || frame == 2) {
                double angle = 0.0;
                SWEEP_CHECK(axis.CCWAngleBetween(*prevT[r], *T[r], angle));
                sum += angle;
                ++contributions;
                centre = *at[r];
            }
        }
        double const twist = contributions ? sum / contributions * 180.0 / kPi : 0.0;
        GkBSplineCurve* section = nullptr;
        long const status =
            current->CreateByScaleTransRot(context, S - f, U - e, centre, axis, twist, m_bUniformScaling, section);
        if (status != 1000) {
            delete section;
            SWEEP_FAIL(status);
        }
        if (!section)
            SWEEP_FAIL(1006);
        sections[i] = section;
        double const width = S.DistanceBetween(U);
        for (int r = 0; r < 2; ++r) {
            GkSweepRail const* rail = pair[r];
            GkSurface const* surface = rail->GetSurface();
            if (!surface || rail->m_lMorphType == 0)
                continue;
            int found = 0;
            GkVector2d uv;
            SWEEP_CHECK(my_foot(*surface, *at[r], tol / 100.0, found, uv));
            if (!found)
                continue;
            GkSurfParamType singular = 0;
            if (surface->IsSingularity(uv, singular)) {
                GkVector3d near;
                GkExtent1d const SI = section->GetNaturalInterval();
                SWEEP_CHECK(section->EvaluatePoint(SI.Evaluate(r == 0 ? 0.001 : 0.999), near));
                int nearFound = 0;
                GkVector2d nearUV;
                SWEEP_CHECK(my_foot(*surface, near, tol / 100.0, nearFound, nearUV));
                if (nearFound) {
                    if (singular == 0)
                        uv.x = nearUV.x;
                    else
                        uv.y = nearUV.y;
                }
            }
            SWEEP_CHECK(my_morph_targets(*surface, uv, rail->m_lMorphType, r == 1, targets));
            unsigned long const ncp = section->GetNumberControlPoints();
            unsigned long const half = ncp > 2 ? (ncp - 2) / 2 : 0;
            unsigned long count = rail->m_lNumMorphControlPoints;
            if (count == 0 || count > half)
                count = half;
            SWEEP_CHECK(section->MorphContinuity(rail->m_lMorphType, r == 0 ? 1 : 2, count, rail->m_bMorphFallOff,
                                                 nullptr, targets, rail->m_dMorphStrength * width / maxGap));
        }
        current = section;
        prevV = V;
        prevW = W;
    }
    return 1000;
}

long GkSurfaceSweeper::CheckContinuity(const GkBSplineCurve* section, const GkBSplineSurface* surface, int& fits)
{
    fits = 1;
    if (!section || !surface)
        return 1000;
    GkExtent1d const I = section->GetNaturalInterval();
    GkSweepRail const* rails[2] = {m_pLeftRail, m_pRightRail};
    for (int r = 0; r < 2; ++r) {
        GkSweepRail const* rail = rails[r];
        if (!rail || rail->m_lMorphType == 0 || !rail->GetSurface())
            continue;
        GkVector3d v[2];
        SWEEP_CHECK(section->Evaluate(r == 0 ? I.GetMin() : I.GetMax(), 1, 0, v));
        int found = 0;
        GkVector2d uv;
        SWEEP_CHECK(my_foot(*surface, v[0], 1e-12, found, uv));
        if (!found)
            continue;
        GkVector3d const T = v[1];
        double angle = 0.0;
        if (rail->m_lMorphType == 1) {
            GkVector3d N;
            SWEEP_CHECK(surface->EvaluateNormal(uv, 1, 1, N));
            GkVector3d const inPlane = (N * T) * N;
            SWEEP_CHECK(inPlane.AngleBetween(T, angle));
        } else {
            if (T.LengthSquared() < 1e-24)
                continue;
            GkVector3d p, su, sv;
            SWEEP_CHECK(surface->Evaluate1stDerivatives(uv, 1, 1, p, su, sv));
            SWEEP_CHECK(sv.AngleBetween(T, angle));
        }
        if (angle > angleTolerance * kPi / 180.0) {
            fits = 0;
            return 1000;
        }
    }
    return 1000;
}

namespace {

// Inserts the midpoint of every gap more than 2.5 times as long as a
// neighbouring gap, until none is left.
void my_grade_stations(GkTA<double>& s)
{
    for (unsigned long guard = 0; guard < 64; ++guard) {
        int inserted = 0;
        for (unsigned long k = 1; k < s.GetSize(); ++k) {
            double const gap = s[k] - s[k - 1];
            double const before = k >= 2 ? s[k - 1] - s[k - 2] : 0.0;
            double const after = k + 1 < s.GetSize() ? s[k + 1] - s[k] : 0.0;
            if ((before > 0.0 && gap > 2.5 * before) || (after > 0.0 && gap > 2.5 * after)) {
                s.InsertAt(k, 0.5 * (s[k - 1] + s[k]), 1);
                inserted = 1;
                ++k;
            }
        }
        if (!inserted)
            return;
    }
}

void my_delete_curves(GkTA<GkBSplineCurve*>& list)
{
    for (unsigned long i = 0; i < list.GetSize(); ++i)
        delete list[i];
    list.SetSize(0);
}

// Every intermediate curve and surface of one driver call.
struct DriverScratch {
    // A section marked shared is the arc the memo lent for its station,
    // read from there: the memo keeps it, the sections do not delete it.
    GkTA<GkBSplineCurve*> sections{0, nullptr, 0};
    std::vector<char> shared;
    GkTA<GkBSplineCurve*> backward{0, nullptr, 0};
    GkTA<GkBSplineCurve*> forward{0, nullptr, 0};
    GkBSplineSurface* previous = nullptr;
    GkBSplineCurve* leftGuide = nullptr;
    GkBSplineCurve* rightGuide = nullptr;
    GkSweepArcMemo arcs;
    void DropGuides()
    {
        delete leftGuide;
        delete rightGuide;
        leftGuide = rightGuide = nullptr;
    }
    void DropSections()
    {
        for (unsigned long i = 0; i < sections.GetSize(); ++i)
            if (!(i < shared.size() && shared[i]))
                delete sections[i];
        sections.SetSize(0);
        shared.clear();
    }
    ~DriverScratch()
    {
        DropSections();
        my_delete_curves(backward);
        my_delete_curves(forward);
        delete previous;
        DropGuides();
    }
};

// The guide of one rail for the skin: none, the rail curve on [0, 1] or a
// curvature-continuous fit of it.
long my_guide(const GkContext& context, const GkSweepRail& rail, double tol, GkBSplineCurve*& guide)
{
    guide = nullptr;
    GkBSplineCurve const* c = rail.Get3DCurve();
    if (!c)
        return 1000;
    if (rail.m_lRailUsage == 2)
        return c->ApproximateCurveG2(context, tol, 3, GK_PARAM_CHORD_LENGTH, guide);
    if (rail.m_lRailUsage == 1) {
        guide = my_sweep_copy(context, *c);
        return guide->EditParameterization(GkExtent1d(0.0, 1.0));
    }
    return 1000;
}

// A skin point near the one nearest to p: the skin at uv, moved by a step
// onto the tangent plane there when that is not within reach, the step
// tried across the seam too when it leaves the skin (the point may lie by
// the far side of a closed section's seam). Its distance bounds p's from
// the skin above; near is the skin's point there. False when an evaluation
// fails.
bool my_near_skin_point(GkSurfacePoints& points, GkSurfaceDrops& drops, const GkExtent2d& D, const GkVector3d& p,
                        double reach, GkVector2d& uv, double& gap, GkVector3d& near)
{
    GkVector3d s;
    // Nearly every point read here is stepped from: the step's first
    // partials are kept from the point's sums.
    GkSurfaceKernelPartials kept;
    if (points.Point(uv, s, drops, kept) != 1000)
        return false;
    gap = (p - s).Length();
    near = s;
    if (gap <= reach)
        return true;
    GkVector2d next;
    // A step off a degenerate tangent plane proves nothing.
    if (drops.Drop(uv, 1, &p, &next, kept) != 1000 || !std::isfinite(next.x) ||
        !std::isfinite(next.y))
        return true;
    // The skin at a trial place, kept when nearer than the best so far.
    auto nearer = [&](GkVector2d const& at) {
        if (points.Point(at, s) != 1000)
            return false;
        double const d = (p - s).Length();
        if (d < gap) {
            gap = d;
            uv = at;
            near = s;
        }
        return true;
    };
    if (!nearer(D.ClampPoint2d(next)))
        return false;
    double const v0 = D.GetMin().y, v1 = D.GetMax().y;
    if (!(gap <= reach) && (next.y < v0 || next.y > v1) &&
        !nearer(D.ClampPoint2d(GkVector2d(next.x, next.y < v0 ? next.y + (v1 - v0) : next.y - (v1 - v0)))))
        return false;
    return true;
}

// The place across a section of the check's sample i of 2 n + 1: the
// middle, then widening by turns below and above it to the ends.
double my_sample_fraction(unsigned long i, unsigned long n)
{
    if (i == 0)
        return 0.5;
    unsigned long const k = (i - 1) / 2;
    double const w = (double)(k + 1) / (double)n;
    if ((i - 1) % 2 == 0)
        return k + 1 == n ? 0.0 : 0.5 - w / 2.0;
    return k + 1 == n ? 1.0 : 0.5 + w / 2.0;
}

// Two coordinates taken side by side: each lane's sums and products are
// those of its coordinate alone.
typedef double MyPair __attribute__((vector_size(16)));

// The basis of a section's knots at the check's samples, kept for the
// sections after it with the same knots (a sweep's sections mostly share
// theirs): the span and values my_N_curevn's fast path takes at each.
struct MySampleBases {
    struct Entry {
        double t = 0.0;
        int span = 0;
        int state = 0; // 0 not made, 1 made, -1 left to the evaluation
        double N[4] = {0.0, 0.0, 0.0, 0.0};
    };
    int degree = -1;
    std::vector<double> knots;
    std::vector<Entry> entries;
};

// The skin's points along one iso line u = constant, summed from its net
// without the evaluator's setting up: only to settle a sample plainly
// within half the tolerance of the skin at its natural place, by a margin
// far above what either sum's rounding could move it. A skin it cannot read
// (an unclamped knot vector, a weight not positive) settles nothing.
class MySkinRows {
public:
    explicit MySkinRows(const GkBSplineSurface& skin) : m_rSkin(skin) {}

    // Whether the net is read (it is at the first asking).
    bool Ready()
    {
        if (m_lState == 0)
            m_lState = Make() ? 1 : -1;
        return m_lState == 1;
    }

    // The line at u, its samples those of a section of degree + 5 = n
    // across v0 + f vSpan; false when the skin cannot be read.
    bool SetLine(double u, unsigned long n, double v0, double vSpan);
    // The line's point at sample i.
    GkVector3d At(unsigned long i) const;
    // What the rounding of the sums could move a distance by, at most.
    double Margin() const { return 1e-11 * m_dScale; }
    // The sections' sample bases, kept while the skin is checked.
    MySampleBases& SampleBases() { return m_sSampleBases; }
    // Whether the check's step for p from the skin at the line's sample i,
    // (u, v) in D, surely ends within reach of p: the drop to the tangent
    // plane there, the skin then read at the place dropped to. False
    // proves nothing.
    bool StepSettles(unsigned long i, const GkVector3d& p, double u, double v, const GkExtent2d& D, double reach);

private:
    bool Make();
    // The span of x in a clamped knot vector of n + 1 points, and the
    // degree + 1 basis values there.
    static unsigned long my_basis(const std::vector<double>& knots, unsigned long degree, unsigned long n, double x,
                                  double* values);
    // StepSettles for degrees DU, DV (0: the net's own).
    template <unsigned long DU, unsigned long DV>
    bool my_step_settles(unsigned long i, const GkVector3d& p, double u, double v, const GkExtent2d& D,
                         double reach);

    const GkBSplineSurface& m_rSkin;
    int m_lState = 0; // 0 not made, 1 made, -1 not usable
    unsigned long m_lDu = 0, m_lDv = 0, m_lNu = 0, m_lNv = 0;
    std::vector<double> m_sU, m_sV;
    // nu x nv weighted points, written whole by the record (not zeroed first)
    std::unique_ptr<double[]> m_sNet;
    std::vector<double> m_sLine; // nv weighted points
    // The line's u, its span there, and its derivative across u (nv
    // weighted points), made at the first step asked of the line.
    double m_dLineU = 0.0;
    unsigned long m_lLineSpan = 0;
    bool m_bSlopeMade = false;
    std::vector<double> m_sSlope;
    MySampleBases m_sSampleBases;
    double m_dScale = 1.0;
    // The samples' spans and basis values across v, for n, v0 and vSpan.
    unsigned long m_lSamples = 0;
    double m_dV0 = 0.0, m_dVSpan = 0.0;
    std::vector<unsigned long> m_sSpans;
    std::vector<double> m_sBasis; // degree + 1 each

    friend class MySkinPatches;
};

bool MySkinRows::Make()
{
    // The record's own knots and weighted points.
    m_lDu = m_rSkin.GetDegree(GK_SURF_PARAM_U);
    m_lDv = m_rSkin.GetDegree(GK_SURF_PARAM_V);
    m_lNu = m_rSkin.GetNumberControlPoints(GK_SURF_PARAM_U);
    m_lNv = m_rSkin.GetNumberControlPoints(GK_SURF_PARAM_V);
    if (m_lDu < 1 || m_lDv < 1 || m_lDu > 15 || m_lDv > 15 || m_lNu <= m_lDu || m_lNv <= m_lDv)
        return false;
    // Clamped knot vectors of the net's sizes only.
    auto knots = [this](GkSurfParamType direction, unsigned long degree, unsigned long n, std::vector<double>& out) {
        if (m_rSkin.GetNumberNaturalKnots(direction) != n + degree + 1)
            return false;
        out.resize(n + degree + 1);
        if (m_rSkin.GetKnotsExpert(direction, 0, n + degree, out.data()) != 1000)
            return false;
        for (unsigned long i = 1; i < out.size(); ++i)
            if (!(out[i] >= out[i - 1]))
                return false;
        // n points: the end runs are 0 to degree and n to n + degree.
        return out[degree] == out[0] && out[n - 1] < out[n] && out[n] == out[n + degree] &&
               out[degree] < out[degree + 1];
    };
    if (!knots(GK_SURF_PARAM_U, m_lDu, m_lNu, m_sU) || !knots(GK_SURF_PARAM_V, m_lDv, m_lNv, m_sV))
        return false;
    m_sNet.reset(new double[m_lNu * m_lNv * 4]);
    if (m_rSkin.GetControlPointsExpert(GK_POINT_FORM_HOMOGENEOUS, 0, m_lNu - 1, 0, m_lNv - 1, m_lNv * 4, 4,
                                       m_sNet.get()) != 1000)
        return false;
    for (unsigned long k = 0; k < m_lNu * m_lNv; ++k) {
        double const* q = &m_sNet[4 * k];
        if (!(q[3] > 0.0) || !std::isfinite(q[3]) || !std::isfinite(q[0]) || !std::isfinite(q[1]) ||
            !std::isfinite(q[2]))
            return false;
        double const r = 1.0 / q[3];
        m_dScale = std::max(m_dScale, std::max(std::fabs(q[0] * r), std::max(std::fabs(q[1] * r), std::fabs(q[2] * r))));
    }
    m_sLine.resize(m_lNv * 4);
    m_sSlope.resize(m_lNv * 4);
    return true;
}

unsigned long MySkinRows::my_basis(const std::vector<double>& knots, unsigned long degree, unsigned long n, double x,
                                   double* values)
{
    // The span: knots[span] <= x < knots[span + 1], the last span at the end.
    unsigned long span = n;
    if (x < knots[n + 1]) {
        span = (unsigned long)(std::upper_bound(knots.begin() + degree, knots.begin() + n + 1, x) - knots.begin()) - 1;
        if (span < degree)
            span = degree;
    }
    double left[16], right[16];
    values[0] = 1.0;
    for (unsigned long j = 1; j <= degree; ++j) {
        left[j] = x - knots[span + 1 - j];
        right[j] = knots[span + j] - x;
        double saved = 0.0;
        for (unsigned long r = 0; r < j; ++r) {
            double const t = values[r] / (right[r + 1] + left[j - r]);
            values[r] = saved + right[r + 1] * t;
            saved = left[j - r] * t;
        }
        values[j] = saved;
    }
    return span;
}

namespace {

// The span of x in a clamped knot vector of n + 1 points, as my_basis finds it.
inline unsigned long my_rows_span(const std::vector<double>& knots, unsigned long degree, unsigned long n, double x)
{
    if (!(x < knots[n + 1]))
        return n;
    unsigned long const span =
        (unsigned long)(std::upper_bound(knots.begin() + degree, knots.begin() + n + 1, x) - knots.begin()) - 1;
    return span < degree ? degree : span;
}

// The degree + 1 basis values at x in the span, and their first
// derivatives when slopes is not null (P: the degree, 0 for degree).
template <unsigned long P>
inline void my_rows_values(const double* U, unsigned long span, unsigned long degree, double x, double* values,
                           double* slopes)
{
    if (P)
        degree = P;
    double left[16], right[16], lower[16];
    for (unsigned long j = 1; j <= degree; ++j) {
        left[j] = x - U[span + 1 - j];
        right[j] = U[span + j] - x;
    }
    lower[0] = 1.0;
    for (unsigned long j = 1; j < degree; ++j) {
        double saved = 0.0;
        for (unsigned long r = 0; r < j; ++r) {
            double const t = lower[r] / (right[r + 1] + left[j - r]);
            lower[r] = saved + right[r + 1] * t;
            saved = left[j - r] * t;
        }
        lower[j] = saved;
    }
    // The last degree's shares: the values, and the derivatives as the
    // degree times the differences of the shares of the one below.
    double saved = 0.0, before = 0.0;
    for (unsigned long r = 0; r < degree; ++r) {
        double const t = lower[r] / (right[r + 1] + left[degree - r]);
        values[r] = saved + right[r + 1] * t;
        saved = left[degree - r] * t;
        if (slopes)
            slopes[r] = (double)degree * (before - t);
        before = t;
    }
    values[degree] = saved;
    if (slopes)
        slopes[degree] = (double)degree * before;
}

} // namespace

// Out of line: the check's loop about it keeps its registers.
__attribute__((noinline)) bool MySkinRows::StepSettles(unsigned long i, const GkVector3d& p, double u, double v,
                                                       const GkExtent2d& D, double reach)
{
    if (m_lState != 1 || !(u == m_dLineU) || i >= m_sSpans.size())
        return false;
    if (m_lDu == 3 && m_lDv == 2)
        return my_step_settles<3, 2>(i, p, u, v, D, reach);
    if (m_lDu == 3 && m_lDv == 3)
        return my_step_settles<3, 3>(i, p, u, v, D, reach);
    return my_step_settles<0, 0>(i, p, u, v, D, reach);
}

// The check, at a sample not within reach of the skin at its natural place,
// drops p to the tangent plane there and reads the skin at the place it
// dropped to. This makes the same steps from the same net and spans: its
// point and partials are the check's to the rounding of the sums (the
// margin). The drop's move along the skin is the part of p - s across the
// normal, taken apart along the partials, which a change of s by the margin
// changes by no more than that: the place moves by the margin over the
// partials' least stretch, the skin's point there by about the margin. So
// the check's distance there is this one's within a few margins, and when
// this one is within reach by more, so is the check's: both go on to the
// next sample. Wherever the drop would keep its start (partials short or
// nearly parallel, no move) or be clamped to the domain, nothing is settled.
template <unsigned long DU, unsigned long DV>
bool MySkinRows::my_step_settles(unsigned long i, const GkVector3d& p, double u, double v, const GkExtent2d& D,
                                 double reach)
{
    unsigned long const du = DU ? DU : m_lDu, dv = DV ? DV : m_lDv, nv = m_lNv;
    if (!(v >= m_sV.front() && v <= m_sV.back()))
        return false;
    double bu[16], su[16], bv[16], sv[16];
    unsigned long const iu = m_lLineSpan;
    if (!m_bSlopeMade) {
        my_rows_values<DU>(m_sU.data(), iu, du, u, bu, su);
        std::fill(m_sSlope.begin(), m_sSlope.end(), 0.0);
        for (unsigned long r = 0; r <= du; ++r) {
            double const* row = &m_sNet[(iu - du + r) * nv * 4];
            double const d = su[r];
            for (unsigned long c = 0; c < nv * 4; ++c)
                m_sSlope[c] += d * row[c];
        }
        m_bSlopeMade = true;
    }
    // The skin's point and first partials at (u, v), from the spans the
    // check's evaluation takes there; the line holds the sums across u.
    unsigned long const iv = m_sSpans[i];
    my_rows_values<DV>(m_sV.data(), iv, dv, v, bv, sv);
    // Two coordinates side by side, (x w, y w) and (z w, w).
    MyPair hxy = {0.0, 0.0}, hzw = {0.0, 0.0}, uxy = {0.0, 0.0}, uzw = {0.0, 0.0}, vxy = {0.0, 0.0},
           vzw = {0.0, 0.0};
    double const* line = &m_sLine[(iv - dv) * 4];
    double const* slope = &m_sSlope[(iv - dv) * 4];
    for (unsigned long c = 0; c <= dv; ++c) {
        MyPair a, b, e, f;
        std::memcpy(&a, line + 4 * c, sizeof a);
        std::memcpy(&b, line + 4 * c + 2, sizeof b);
        std::memcpy(&e, slope + 4 * c, sizeof e);
        std::memcpy(&f, slope + 4 * c + 2, sizeof f);
        MyPair const n = {bv[c], bv[c]}, d = {sv[c], sv[c]};
        hxy += n * a;
        hzw += n * b;
        vxy += d * a;
        vzw += d * b;
        uxy += n * e;
        uzw += n * f;
    }
    if (!(hzw[1] > 0.0))
        return false;
    double const iw = 1.0 / hzw[1];
    GkVector3d const s(hxy[0] * iw, hxy[1] * iw, hzw[0] * iw);
    GkVector3d const Su = (GkVector3d(uxy[0], uxy[1], uzw[0]) - s * uzw[1]) * iw;
    GkVector3d const Sv = (GkVector3d(vxy[0], vxy[1], vzw[0]) - s * vzw[1]) * iw;
    // The step's solve is the drop's: q less its part along the normal,
    // taken apart along the partials. Its bounds here lie far inside the
    // drop's own, which only then keeps the place and its distance.
    double const a = Su.Dot(Su), b = Su.Dot(Sv), c = Sv.Dot(Sv);
    double const det = a * c - b * b;
    if (!(a >= 1e-20) || !(c >= 1e-20) || !(det >= 1e-8 * a * c) || !std::isfinite(det))
        return false;
    GkVector3d const q = p - s;
    double const qu = Su.Dot(q), qv = Sv.Dot(q);
    double const ds = (c * qu - b * qv) / det, dr = (a * qv - b * qu) / det;
    GkVector3d const along = Su * ds + Sv * dr;
    double const moved = along.Length();
    double const M = Margin();
    if (!std::isfinite(ds) || !std::isfinite(dr) || !(moved >= 4.0 * M + 1e-11))
        return false;
    // What the step leaves across the tangent plane: the skin's bending
    // over so short a step adds next to nothing, so a sample left this far
    // off is not worth the skin's point there.
    if (!((q - along).Length() <= reach))
        return false;
    // The drop's place differs from this one by what the rounding of the
    // point could move the step, over the partials' least stretch; it is
    // clamped to the domain only outside it.
    double const x = u + ds, y = v + dr;
    double const off = 2.0 * M * std::sqrt((a + c) / det) + 1e-6 * (std::fabs(ds) + std::fabs(dr));
    double const ux = D.GetMax().x - D.GetMin().x, vy = D.GetMax().y - D.GetMin().y;
    if (!(x - D.GetMin().x > off + 1e-12 * ux) || !(D.GetMax().x - x > off + 1e-12 * ux) ||
        !(y - D.GetMin().y > off + 1e-12 * vy) || !(D.GetMax().y - y > off + 1e-12 * vy) ||
        !(x >= m_sU.front() && x <= m_sU.back()) || !(y >= m_sV.front() && y <= m_sV.back()))
        return false;
    // The skin at the place dropped to, most often in the same spans.
    unsigned long const ju =
        m_sU[iu] <= x && x < m_sU[iu + 1] ? iu : my_rows_span(m_sU, du, m_lNu - 1, x);
    unsigned long const jv =
        m_sV[iv] <= y && y < m_sV[iv + 1] ? iv : my_rows_span(m_sV, dv, nv - 1, y);
    my_rows_values<DU>(m_sU.data(), ju, du, x, bu, nullptr);
    my_rows_values<DV>(m_sV.data(), jv, dv, y, bv, nullptr);
    MyPair exy = {0.0, 0.0}, ezw = {0.0, 0.0};
    for (unsigned long r = 0; r <= du; ++r) {
        double const* row = &m_sNet[((ju - du + r) * nv + (jv - dv)) * 4];
        MyPair lxy = {0.0, 0.0}, lzw = {0.0, 0.0};
        for (unsigned long c = 0; c <= dv; ++c) {
            MyPair a, b;
            std::memcpy(&a, row + 4 * c, sizeof a);
            std::memcpy(&b, row + 4 * c + 2, sizeof b);
            MyPair const n = {bv[c], bv[c]};
            lxy += n * a;
            lzw += n * b;
        }
        MyPair const n = {bu[r], bu[r]};
        exy += n * lxy;
        ezw += n * lzw;
    }
    if (!(ezw[1] > 0.0))
        return false;
    double const gap = (p - GkVector3d(exy[0] / ezw[1], exy[1] / ezw[1], ezw[0] / ezw[1])).Length();
    // The check's point there differs from this one by the rounding of
    // either sum, and by the step's difference along the skin: no more
    // than the points' at (u, v), the partials' rounding aside.
    return std::isfinite(gap) && gap + 4.0 * M + 1e-6 * moved <= reach;
}

bool MySkinRows::SetLine(double u, unsigned long n, double v0, double vSpan)
{
    if (!Ready() || !(u >= m_sU.front() && u <= m_sU.back()))
        return false;
    if (m_lSamples != n || !(m_dV0 == v0) || !(m_dVSpan == vSpan)) {
        m_lSamples = n;
        m_dV0 = v0;
        m_dVSpan = vSpan;
        m_sSpans.resize(2 * n + 1);
        m_sBasis.resize((2 * n + 1) * (m_lDv + 1));
        for (unsigned long i = 0; i <= 2 * n; ++i) {
            double const x = std::min(m_sV.back(), std::max(m_sV.front(), v0 + my_sample_fraction(i, n) * vSpan));
            m_sSpans[i] = my_basis(m_sV, m_lDv, m_lNv - 1, x, &m_sBasis[i * (m_lDv + 1)]);
        }
    }
    double basis[16];
    unsigned long const span = my_basis(m_sU, m_lDu, m_lNu - 1, u, basis);
    m_dLineU = u;
    m_lLineSpan = span;
    m_bSlopeMade = false;
    std::fill(m_sLine.begin(), m_sLine.end(), 0.0);
    for (unsigned long r = 0; r <= m_lDu; ++r) {
        double const* row = &m_sNet[(span - m_lDu + r) * m_lNv * 4];
        double const b = basis[r];
        for (unsigned long c = 0; c < m_lNv * 4; ++c)
            m_sLine[c] += b * row[c];
    }
    return true;
}

GkVector3d MySkinRows::At(unsigned long i) const
{
    double const* basis = &m_sBasis[i * (m_lDv + 1)];
    MyPair xy = {0.0, 0.0}, zw = {0.0, 0.0};
    double const* point = &m_sLine[(m_sSpans[i] - m_lDv) * 4];
    for (unsigned long r = 0; r <= m_lDv; ++r, point += 4) {
        MyPair const b = {basis[r], basis[r]};
        MyPair a, c;
        std::memcpy(&a, point, sizeof a);
        std::memcpy(&c, point + 2, sizeof c);
        xy += b * a;
        zw += b * c;
    }
    return GkVector3d(xy[0] / zw[1], xy[1] / zw[1], zw[0] / zw[1]);
}

// A skin cut into its Bezier patches, in weighted coordinates (x w, y w,
// z w, w), to prove a point farther from the skin than a distance without
// the search: with positive weights each patch lies in the convex hull of
// its control points, so a bound on the distance from that hull bounds the
// patch's. Made at the first point asked about; a skin it cannot cut (an
// unclamped knot vector, a weight not positive) proves nothing.
unsigned long const kMyMostPoints = 64;
unsigned long const kMyStackDepth = 80;

class MySkinPatches {
public:
    // The skin as rows reads it.
    explicit MySkinPatches(MySkinRows& rows) : m_rRows(rows) {}

    // True only when every point of the skin is surely farther from p than
    // distance; false proves nothing.
    // near: a point of the skin, at uv, gap from p; toward: a direction
    // from p toward the skin, across which the patches are bounded too. The
    // patches about uv are cut there first, small enough to be bounded
    // across toward at once.
    bool SurelyFarther(const GkVector3d& p, double distance, const GkVector3d& toward, const GkVector2d& uv,
                       double gap);

    // The skin's point at uv and a normal there (not unit, perhaps 0), from
    // the patch holding uv (else the nearest); false for a skin not cut.
    bool PointAndNormal(const GkVector2d& uv, GkVector3d& at, GkVector3d& normal);

private:
    bool Build();
    // The search of SurelyFarther, for nets of A x B points (0: any).
    template <unsigned long A, unsigned long B>
    bool my_search(const GkVector3d& p, double distance, const GkVector3d& toward, const GkVector2d& uv,
                   double gap) const;
    // Inserts knots into a clamped knot vector until every interior knot is
    // of full multiplicity; rows of size dim are the control points.
    static void my_cut(unsigned long degree, std::vector<double>& knots, std::vector<double>& rows,
                       unsigned long dim);
    // Whether my_cut would insert no knot: each interior run already of
    // the degree's multiplicity.
    static bool my_cut_already(unsigned long degree, const std::vector<double>& knots);

    // The piece at from cut at s - half and s + half across u (inU) or v
    // (cuts within reach of the ends left out), the pieces laid out from
    // from itself; their number.
    template <unsigned long A, unsigned long B>
    static unsigned long my_cut_about(double* from, double s, double half, bool inU, unsigned long a,
                                      unsigned long b);

    MySkinRows& m_rRows;
    int m_lState = 0; // 0 not made, 1 made, -1 not usable
    unsigned long m_lDu = 0, m_lDv = 0;
    std::unique_ptr<double[]> m_sPatches; // patch after patch, (du + 1) x (dv + 1) weighted points
    std::vector<double> m_sBoxes;   // each patch's box in space, low then high
    std::vector<double> m_sRowBoxes; // the box of each row of patches along v, low then high
    unsigned long m_lRowLength = 0;  // the patches of a row
    std::vector<double> m_sDomains; // each patch's parameters, u low, u high, v low, v high
    double m_dScale = 1.0;          // the largest coordinate, at least 1
    std::unique_ptr<double[]> m_sStack; // kMyStackDepth patches
};

void MySkinPatches::my_cut(unsigned long degree, std::vector<double>& knots, std::vector<double>& rows,
                           unsigned long dim)
{
    // Boehm's insertion, one knot at a time, left to right. The end run of
    // a clamped vector of n + 1 points starts at index n + 1. What is done
    // is laid out as it goes: the points and knots before an insertion do
    // not move again, those after it are read from the old lists shifted by
    // the insertions so far.
    std::vector<double> points, cut;
    points.reserve(rows.size() + 2 * degree * dim * (knots.size() / (degree + 1) + 1));
    cut.reserve(knots.size() * degree);
    unsigned long moved = 0;  // old points taken so far
    unsigned long copied = 0; // old knots taken so far
    unsigned long shift = 0;  // insertions so far
    // The knot at index i of the vector as it stands.
    auto knot = [&](unsigned long i) { return i < cut.size() ? cut[i] : knots[i - shift]; };
    auto takePoints = [&](unsigned long count) {
        while (points.size() < count * dim) {
            points.insert(points.end(), rows.begin() + moved * dim, rows.begin() + (moved + 1) * dim);
            ++moved;
        }
    };
    auto takeKnots = [&](unsigned long count) {
        while (cut.size() < count) {
            cut.push_back(knots[copied]);
            ++copied;
        }
    };
    unsigned long const size = knots.size();
    for (unsigned long k = degree;;) {
        unsigned long const first = k + 1;
        if (first + degree + 1 >= size + shift)
            break;
        double const t = knot(first);
        unsigned long last = first;
        while (last + 1 < size + shift && knot(last + 1) == t)
            ++last;
        for (unsigned long s = last - first + 1; s < degree; ++s) {
            // knot(last) = t < knot(last + 1): the span is last. The points
            // past span - s move up one place, the one there is doubled
            // first, and those from span - s down to span - degree + 1
            // become blends of themselves and the one below.
            unsigned long const span = last;
            takePoints(span - s + 1);
            // Those laid out past span - s are the last insertions' few.
            // A place opened after the one doubled, then filled from it.
            unsigned long const from = (span - s) * dim;
            points.insert(points.begin() + from + dim, dim, 0.0);
            std::copy(points.begin() + from, points.begin() + from + dim, points.begin() + from + dim);
            for (unsigned long i = span - s; i >= span - degree + 1; --i) {
                double const a = (t - knot(i)) / (knot(i + degree) - knot(i));
                for (unsigned long c = 0; c < dim; ++c)
                    points[i * dim + c] = a * points[i * dim + c] + (1.0 - a) * points[(i - 1) * dim + c];
            }
            // t once more after its run: the knots up to the run's end are
            // laid out, the new one after them.
            takeKnots(span + 1);
            cut.push_back(t);
            ++shift;
            ++last;
        }
        k = last;
    }
    points.insert(points.end(), rows.begin() + moved * dim, rows.end());
    cut.insert(cut.end(), knots.begin() + copied, knots.end());
    rows.swap(points);
    knots.swap(cut);
}

bool MySkinPatches::my_cut_already(unsigned long degree, const std::vector<double>& knots)
{
    // my_cut's walk over the runs, inserting nothing.
    unsigned long const size = knots.size();
    for (unsigned long k = degree;;) {
        unsigned long const first = k + 1;
        if (first + degree + 1 >= size)
            return true;
        double const t = knots[first];
        unsigned long last = first;
        while (last + 1 < size && knots[last + 1] == t)
            ++last;
        if (last - first + 1 < degree)
            return false;
        k = last;
    }
}

bool MySkinPatches::Build()
{
    if (!m_rRows.Ready())
        return false;
    unsigned long const du = m_rRows.m_lDu, dv = m_rRows.m_lDv, nv = m_rRows.m_lNv;
    std::vector<double> U = m_rRows.m_sU, V = m_rRows.m_sV;
    std::vector<double> net(m_rRows.m_sNet.get(), m_rRows.m_sNet.get() + m_rRows.m_lNu * nv * 4);
    double const scale = m_rRows.m_dScale;
    // The distinct knots, the patches' bounds.
    std::vector<double> uk, vk;
    std::unique_copy(U.begin(), U.end(), std::back_inserter(uk));
    std::unique_copy(V.begin(), V.end(), std::back_inserter(vk));
    // Along u the rows are points of nv weighted points each; then, the net
    // turned, along v the columns are points of a row's length each.
    my_cut(du, U, net, nv * 4);
    unsigned long const rows = net.size() / (nv * 4);
    // Across v the net is cut in place of the turned one when the cut would
    // insert nothing (a section's arcs meet at full knots): the turned net's
    // column j, row i is then the net's row i, point j.
    bool const vWhole = my_cut_already(dv, V);
    std::vector<double> turned;
    if (!vWhole) {
        turned.reserve(net.size());
        for (unsigned long j = 0; j < nv; ++j)
            for (unsigned long i = 0; i < rows; ++i)
                turned.insert(turned.end(), &net[(i * nv + j) * 4], &net[(i * nv + j) * 4] + 4);
        my_cut(dv, V, turned, rows * 4);
    }
    unsigned long const columns = vWhole ? nv : turned.size() / (rows * 4);
    if ((rows - 1) % du != 0 || (columns - 1) % dv != 0 || U.size() != rows + du + 1 ||
        V.size() != columns + dv + 1 || (du + 1) * (dv + 1) > kMyMostPoints)
        return false;
    unsigned long const uPatches = (rows - 1) / du, vPatches = (columns - 1) / dv;
    if (uPatches + 1 != uk.size() || vPatches + 1 != vk.size())
        return false;
    m_lDu = du;
    m_lDv = dv;
    unsigned long const size = (du + 1) * (dv + 1) * 4;
    m_sPatches.reset(new double[uPatches * vPatches * size]);
    m_sBoxes.resize(uPatches * vPatches * 6);
    m_sDomains.resize(uPatches * vPatches * 4);
    unsigned long q = 0;
    for (unsigned long pi = 0; pi < uPatches; ++pi)
        for (unsigned long pj = 0; pj < vPatches; ++pj, ++q) {
            double* domain = &m_sDomains[4 * q];
            domain[0] = uk[pi];
            domain[1] = uk[pi + 1];
            domain[2] = vk[pj];
            domain[3] = vk[pj + 1];
            // x and y side by side, as in the search.
            MyPair lowXY = {1e300, 1e300}, highXY = {-1e300, -1e300};
            double lowZ = 1e300, highZ = -1e300;
            double* to = &m_sPatches[q * size];
            for (unsigned long r = 0; r <= du; ++r)
                for (unsigned long c = 0; c <= dv; ++c, to += 4) {
                    double const* from = vWhole ? &net[((pi * du + r) * nv + pj * dv + c) * 4]
                                                : &turned[((pj * dv + c) * rows + pi * du + r) * 4];
                    std::memcpy(to, from, 4 * sizeof(double));
                    double const w = 1.0 / from[3];
                    MyPair at;
                    std::memcpy(&at, from, sizeof at);
                    MyPair const ww = {w, w};
                    MyPair const xy = at * ww;
                    double const z = from[2] * w;
                    lowXY = xy < lowXY ? xy : lowXY;
                    highXY = highXY < xy ? xy : highXY;
                    lowZ = std::min(lowZ, z);
                    highZ = std::max(highZ, z);
                }
            double* box = &m_sBoxes[6 * q];
            box[0] = lowXY[0];
            box[1] = lowXY[1];
            box[2] = lowZ;
            box[3] = highXY[0];
            box[4] = highXY[1];
            box[5] = highZ;
        }
    m_sRowBoxes.resize(uPatches * 6);
    for (unsigned long pi = 0; pi < uPatches; ++pi) {
        double* row = &m_sRowBoxes[6 * pi];
        for (int d = 0; d < 3; ++d) {
            row[d] = 1e300;
            row[3 + d] = -1e300;
        }
        for (unsigned long pj = 0; pj < vPatches; ++pj) {
            double const* box = &m_sBoxes[6 * (pi * vPatches + pj)];
            for (int d = 0; d < 3; ++d) {
                row[d] = std::min(row[d], box[d]);
                row[3 + d] = std::max(row[3 + d], box[3 + d]);
            }
        }
    }
    m_lRowLength = vPatches;
    m_dScale = scale;
    m_sStack.reset(new double[kMyStackDepth * (du + 1) * (dv + 1) * 4]);
    return true;
}

namespace {

// The net of a x b weighted points at from split at t across u (inU) or v:
// de Casteljau's steps on each line, the part before t into left, after into
// right (either may be from). A and B, when not 0, are a and b.
// De Casteljau's steps on the lines of a net copied into work; inlined so
// that the sizes known at a call are laid out in full.
inline __attribute__((always_inline)) void my_split_lines(double* work, unsigned long lines, unsigned long count,
                                                          unsigned long step, unsigned long across, double t,
                                                          double* left, double* right)
{
    double const s = 1.0 - t;
    for (unsigned long line = 0; line < lines; ++line) {
        double* run = work + line * across;
        double* l = left + line * across;
        double* r = right + line * across;
        for (unsigned long level = 0; level < count; ++level) {
            unsigned long const end = (count - 1 - level) * step;
            for (int d = 0; d < 4; ++d) {
                l[level * step + d] = run[d];
                r[end + d] = run[end + d];
            }
            for (unsigned long k = 0; k + level + 1 < count; ++k)
                for (int d = 0; d < 4; ++d)
                    run[k * step + d] = s * run[k * step + d] + t * run[(k + 1) * step + d];
        }
    }
}

// The same for a net of sizes known here, the steps laid out in full.
template <unsigned long A, unsigned long B, bool InU>
void my_split_fixed(const double* from, double t, double* left, double* right)
{
    constexpr unsigned long lines = InU ? B : A, count = InU ? A : B;
    constexpr unsigned long step = InU ? B * 4 : 4, across = InU ? 4 : B * 4;
    double work[A * B * 4];
    std::copy(from, from + A * B * 4, work);
    if constexpr (InU) {
        // Across u the lines lie side by side, each point k of them in one
        // run of step values at k step: a level's steps are taken on the
        // whole run at once, each value from the same two as line by line.
        double const s = 1.0 - t;
        for (unsigned long level = 0; level < count; ++level) {
            unsigned long const end = (count - 1 - level) * step;
            // (work is this call's own: no copy overlaps it)
            std::memcpy(left + level * step, work, step * sizeof(double));
            std::memcpy(right + end, work + end, step * sizeof(double));
            for (unsigned long k = 0; k + level + 1 < count; ++k)
                for (unsigned long e = 0; e < step; ++e)
                    work[k * step + e] = s * work[k * step + e] + t * work[(k + 1) * step + e];
        }
        (void)lines;
        (void)across;
    } else {
        my_split_lines(work, lines, count, step, across, t, left, right);
    }
}

template <unsigned long A, unsigned long B>
void my_split_net(const double* from, double t, bool inU, unsigned long a, unsigned long b, double* left,
                  double* right)
{
    if constexpr (A != 0 && B != 0) {
        if (inU)
            my_split_fixed<A, B, true>(from, t, left, right);
        else
            my_split_fixed<A, B, false>(from, t, left, right);
        return;
    }
    if (A)
        a = A;
    if (B)
        b = B;
    double work[kMyMostPoints * 4];
    std::copy(from, from + a * b * 4, work);
    unsigned long const lines = inU ? b : a, count = inU ? a : b;
    unsigned long const step = inU ? b * 4 : 4, across = inU ? 4 : b * 4;
    my_split_lines(work, lines, count, step, across, t, left, right);
}

} // namespace

template <unsigned long A, unsigned long B>
unsigned long MySkinPatches::my_cut_about(double* from, double s, double half, bool inU, unsigned long a,
                                          unsigned long b)
{
    unsigned long const size = a * b * 4;
    // The cuts, the low then the high, as fractions of what is left of the
    // piece after the one before: the last piece is split, its tail laid in
    // the next place.
    double at[2];
    unsigned long n = 0;
    double const lowCut = s - half, highCut = s + half;
    if (lowCut > 1e-3)
        at[n++] = lowCut;
    if (highCut < 1.0 - 1e-3)
        at[n++] = highCut;
    unsigned long count = 1;
    double done = 0.0;
    for (unsigned long k = 0; k < n; ++k) {
        double* piece = from + (count - 1) * size;
        my_split_net<A, B>(piece, (at[k] - done) / (1.0 - done), inU, a, b, piece, piece + size);
        done = at[k];
        ++count;
    }
    return count;
}

namespace {

// The point of a Bezier patch of A x B weighted points (a x b when 0) at
// (s, t) and a normal there (not unit, perhaps 0): de Casteljau, the skin's
// tangents running between the places of the last two points of each
// direction.
template <unsigned long A, unsigned long B>
void my_patch_point_and_normal(const double* net, double s, double t, unsigned long a, unsigned long b,
                               GkVector3d& at, GkVector3d& normal)
{
    if (A)
        a = A;
    if (B)
        b = B;
    // A line of n weighted points (n at least 2) taken down at f to its
    // last two.
    auto reduce = [](double* line, unsigned long n, unsigned long step, double f) {
        for (unsigned long level = n - 1; level > 1; --level)
            for (unsigned long k = 0; k < level; ++k)
                for (int d = 0; d < 4; ++d)
                    line[step * k + d] = (1.0 - f) * line[step * k + d] + f * line[step * (k + 1) + d];
    };
    auto place = [](const double* h) { return GkVector3d(h[0] / h[3], h[1] / h[3], h[2] / h[3]); };
    // Each column along u down to its last two points at s (lo, hi) and
    // their blend (mid); each of those lines along v then down at t.
    double work[kMyMostPoints * 4], lo[kMyMostPoints * 4], hi[kMyMostPoints * 4], mid[kMyMostPoints * 4];
    std::copy(net, net + a * b * 4, work);
    for (unsigned long j = 0; j < b; ++j) {
        double* column = work + 4 * j;
        reduce(column, a, 4 * b, s);
        for (int d = 0; d < 4; ++d) {
            lo[4 * j + d] = column[d];
            hi[4 * j + d] = column[4 * b + d];
            mid[4 * j + d] = (1.0 - s) * column[d] + s * column[4 * b + d];
        }
    }
    auto down = [&](double* line, double* last) {
        reduce(line, b, 4, t);
        for (int d = 0; d < 4; ++d)
            last[d] = (1.0 - t) * line[d] + t * line[4 + d];
    };
    double ulo[4], uhi[4], point[4];
    down(lo, ulo);
    down(hi, uhi);
    down(mid, point);
    at = place(point);
    normal = (place(uhi) - place(ulo)) * (place(mid + 4) - place(mid));
}

} // namespace

bool MySkinPatches::PointAndNormal(const GkVector2d& uv, GkVector3d& at, GkVector3d& normal)
{
    if (m_lState == 0)
        m_lState = Build() ? 1 : -1;
    if (m_lState != 1 || m_lDu < 1 || m_lDv < 1)
        return false;
    // The patch holding uv, or the nearest one: its row across u, then its
    // place along v (the patches lie row after row, in knot order).
    unsigned long const length = m_lRowLength, rows = m_sDomains.size() / 4 / length;
    unsigned long r = 0, c = 0;
    while (r + 1 < rows && uv.x > m_sDomains[4 * r * length + 1])
        ++r;
    while (c + 1 < length && uv.y > m_sDomains[4 * (r * length + c) + 3])
        ++c;
    unsigned long const q = r * length + c;
    double const* domain = &m_sDomains[4 * q];
    double const* net = m_sPatches.get() + q * (m_lDu + 1) * (m_lDv + 1) * 4;
    double const s = std::min(1.0, std::max(0.0, (uv.x - domain[0]) / (domain[1] - domain[0])));
    double const t = std::min(1.0, std::max(0.0, (uv.y - domain[2]) / (domain[3] - domain[2])));
    if (!std::isfinite(s) || !std::isfinite(t))
        return false;
    if (m_lDu == 3 && m_lDv == 2)
        my_patch_point_and_normal<4, 3>(net, s, t, 4, 3, at, normal);
    else if (m_lDu == 3 && m_lDv == 3)
        my_patch_point_and_normal<4, 4>(net, s, t, 4, 4, at, normal);
    else
        my_patch_point_and_normal<0, 0>(net, s, t, m_lDu + 1, m_lDv + 1, at, normal);
    return std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z);
}

bool MySkinPatches::SurelyFarther(const GkVector3d& p, double distance, const GkVector3d& toward,
                                  const GkVector2d& uv, double gap)
{
    if (m_lState == 0)
        m_lState = Build() ? 1 : -1;
    // A point or distance not a finite number proves nothing: every bound
    // read of it would fail to hold it near.
    if (m_lState != 1 || !(distance > 0.0) || !std::isfinite(distance) || !std::isfinite(p.x) ||
        !std::isfinite(p.y) || !std::isfinite(p.z) || !std::isfinite(gap))
        return false;
    // The nets of a sweep's skins: cubic along the rails, quadratic or
    // cubic across.
    if (m_lDu == 3 && m_lDv == 2)
        return my_search<4, 3>(p, distance, toward, uv, gap);
    if (m_lDu == 3 && m_lDv == 3)
        return my_search<4, 4>(p, distance, toward, uv, gap);
    return my_search<0, 0>(p, distance, toward, uv, gap);
}

template <unsigned long A, unsigned long B>
bool MySkinPatches::my_search(const GkVector3d& p, double distance, const GkVector3d& toward, const GkVector2d& uv,
                              double gap) const
{
    double const scale = std::max(m_dScale, std::max(std::fabs(p.x), std::max(std::fabs(p.y), std::fabs(p.z))));
    // The rounding of the cuts and halvings, far below any tolerance a sweep
    // is given.
    double const reach = distance + 1e-12 * scale, reach2 = reach * reach;
    unsigned long const a = A ? A : m_lDu + 1, b = B ? B : m_lDv + 1, points = a * b, size = points * 4;
    // A skin point within reach leaves nothing to prove.
    if (!(gap > reach))
        return false;
    double tx = toward.x, ty = toward.y, tz = toward.z;
    double const along = std::sqrt(tx * tx + ty * ty + tz * tz);
    bool const towardKnown = along > 0.0 && std::isfinite(along);
    if (towardKnown) {
        tx /= along;
        ty /= along;
        tz /= along;
    }
    // The hull's box, from the points in space.
    auto boxFar = [&](const double* lo, const double* hi) {
        double const gx = std::max(0.0, std::max(lo[0] - p.x, p.x - hi[0]));
        double const gy = std::max(0.0, std::max(lo[1] - p.y, p.y - hi[1]));
        double const gz = std::max(0.0, std::max(lo[2] - p.z, p.z - hi[2]));
        return !(gx * gx + gy * gy + gz * gz <= reach2);
    };
    unsigned long visits = 0;
    MyPair const fromXY = {p.x, p.y}, towardXY = {tx, ty};
    // The points in space relative to p.
    double x[kMyMostPoints], y[kMyMostPoints], z[kMyMostPoints];
    double* const stack = m_sStack.get();
    for (unsigned long q = 0; q < m_sBoxes.size() / 6; ++q) {
        // A row's box holds its patches' boxes: far, it leaves them all far.
        if (q % m_lRowLength == 0) {
            double const* row = &m_sRowBoxes[6 * (q / m_lRowLength)];
            if (boxFar(row, row + 3)) {
                q += m_lRowLength - 1;
                continue;
            }
        }
        if (boxFar(&m_sBoxes[6 * q], &m_sBoxes[6 * q + 3]))
            continue;
        // Depth first from the patch: each halving leaves one more on the stack.
        std::copy(m_sPatches.get() + q * size, m_sPatches.get() + (q + 1) * size, stack);
        unsigned long top = 1;
        // The pieces up to this place on the stack are the patch's strips,
        // cut across v but not yet across u: each is first bounded whole,
        // most are far already.
        unsigned long strips = 0;
        double su = 0.0, half = 0.0;
        if (towardKnown) {
            // The patch cut about uv (its nearest place to it) into pieces
            // of up to three by three, the middle one small enough that its
            // hull bows toward p by less than half what the gap leaves above
            // the reach: by the patch's own bow across toward, a piece of a
            // fraction f of it bows by about f squared of that. It is cut
            // across v first into strips, each cut across u only when not
            // bounded whole.
            double bow = 0.0, low = 1e300;
            for (unsigned long k = 0; k < points; ++k) {
                double const* c = stack + 4 * k;
                double const r = 1.0 / c[3];
                low = std::min(low, (c[0] * r - p.x) * tx + (c[1] * r - p.y) * ty + (c[2] * r - p.z) * tz);
            }
            // The whole patch's hull beyond the plane across toward: proved
            // as its pieces would be, without cutting it.
            if (low > reach)
                continue;
            bow = gap - low;
            double const* domain = &m_sDomains[4 * q];
            su = std::min(1.0, std::max(0.0, (uv.x - domain[0]) / (domain[1] - domain[0])));
            double const sv = std::min(1.0, std::max(0.0, (uv.y - domain[2]) / (domain[3] - domain[2])));
            half = bow > 0.0 ? 0.5 * std::sqrt(0.5 * (gap - reach) / bow) : 0.5;
            if (!(half < 0.25))
                half = 0.25;
            if (half > 1e-6) {
                top = my_cut_about<A, B>(stack, sv, half, false, a, b);
                if (top == 1)
                    top = my_cut_about<A, B>(stack, su, half, true, a, b);
                else
                    strips = top;
            }
        }
        while (top) {
            if (++visits > 400)
                return false;
            double* patch = stack + (top - 1) * size;
            // x and y side by side: each lane's values are those the lines
            // of the one would give (std::min (a, b) is b < a ? b : a, as
            // the lanes take it), the dot summed in the same order.
            MyPair lowXY = {1e300, 1e300}, highXY = {-1e300, -1e300};
            double lowZ = 1e300, highZ = -1e300;
            double low = 1e300;
            for (unsigned long k = 0; k < points; ++k) {
                double const r = 1.0 / patch[4 * k + 3];
                MyPair at;
                std::memcpy(&at, patch + 4 * k, sizeof at);
                MyPair const rr = {r, r};
                MyPair const pxy = at * rr - fromXY;
                double const pz = patch[4 * k + 2] * r - p.z;
                x[k] = pxy[0];
                y[k] = pxy[1];
                z[k] = pz;
                lowXY = pxy < lowXY ? pxy : lowXY;
                lowZ = std::min(lowZ, pz);
                highXY = highXY < pxy ? pxy : highXY;
                highZ = std::max(highZ, pz);
                MyPair const along2 = pxy * towardXY;
                low = std::min(low, along2[0] + along2[1] + pz * tz);
            }
            double const lo[3] = {lowXY[0], lowXY[1], lowZ}, hi[3] = {highXY[0], highXY[1], highZ};
            // Relative to p, the box is far when it holds no point within reach of 0.
            double const gx = std::max(0.0, std::max(lo[0], -hi[0]));
            double const gy = std::max(0.0, std::max(lo[1], -hi[1]));
            double const gz = std::max(0.0, std::max(lo[2], -hi[2]));
            // The plane across the direction toward the skin.
            if (!(gx * gx + gy * gy + gz * gz <= reach2) || (towardKnown && low > reach)) {
                --top;
                strips = std::min(strips, top);
                continue;
            }
            // A strip not bounded whole is cut across u about uv in its place.
            if (top <= strips) {
                strips = top - 1;
                top += my_cut_about<A, B>(patch, su, half, true, a, b) - 1;
                continue;
            }
            // A corner is a point of the skin: one within reach leaves
            // nothing to prove.
            unsigned long const corners[4] = {0, b - 1, (a - 1) * b, points - 1};
            double mx = 0.0, my = 0.0, mz = 0.0;
            for (unsigned long k : corners) {
                if (!(x[k] * x[k] + y[k] * y[k] + z[k] * z[k] > reach2))
                    return false;
                mx += x[k];
                my += y[k];
                mz += z[k];
            }
            // The plane across the direction toward the corners' middle.
            double const length = std::sqrt(mx * mx + my * my + mz * mz);
            if (length > 0.0) {
                double const nx = mx / length, ny = my / length, nz = mz / length;
                double least = 1e300;
                for (unsigned long k = 0; k < points; ++k)
                    least = std::min(least, x[k] * nx + y[k] * ny + z[k] * nz);
                if (least > reach) {
                    --top;
                    continue;
                }
            }
            // Halve across the longer direction, into this place and the
            // next, the lengths those of the net's sides.
            auto leg = [&](unsigned long i, unsigned long j) {
                double const dx = x[j] - x[i], dy = y[j] - y[i], dz = z[j] - z[i];
                return dx * dx + dy * dy + dz * dz;
            };
            double const alongU = std::max(leg(0, (a - 1) * b), leg(b - 1, points - 1));
            double const alongV = std::max(leg(0, b - 1), leg((a - 1) * b, points - 1));
            double const small = 1e-9 * distance;
            if (!(std::max(alongU, alongV) > small * small) || top >= kMyStackDepth)
                return false;
            my_split_net<A, B>(patch, 0.5, alongU >= alongV, a, b, patch, patch + size);
            ++top;
        }
    }
    return true;
}

// A section's points at the check's samples as its EvaluatePoint makes
// them, for this very class and its record: strictly inside the knots and
// off their end runs, the span my_N_curevn finds and its fast path's sums
// (those of the point routine the curve's own evaluation takes there), the
// basis values made once for the knots' bits and the sample's parameter.
// Anything else is left to EvaluatePoint.
class MySectionPoints {
public:
    MySectionPoints(const GkBSplineCurve& section, MySampleBases& bases) : m_rBases(bases)
    {
        if (typeid(section) != typeid(GkBSplineCurve))
            return;
        qd_curve const* c = section.GetQdNurbPointer();
        if (!c || !c->polygon || !c->knotvector || !c->polygon->points || !c->knotvector->knots)
            return;
        long long const n = c->polygon->last, knots = c->knotvector->last;
        if (c->degree < 1 || c->degree > 3 || n < c->degree || knots != n + c->degree + 1)
            return;
        double const* U = c->knotvector->knots;
        if (bases.degree != c->degree || bases.knots.size() != (size_t)knots + 1 ||
            std::memcmp(bases.knots.data(), U, sizeof(double) * ((size_t)knots + 1)) != 0) {
            bases.degree = c->degree;
            bases.knots.assign(U, U + knots + 1);
            bases.entries.clear();
        }
        m_pPoints = c->polygon->points;
        m_lP = c->degree;
        m_lM = (int)knots;
        m_bReady = true;
    }

    bool Point(unsigned long i, double t, GkVector3d& point) const
    {
        if (!m_bReady)
            return false;
        if (m_rBases.entries.size() <= i)
            m_rBases.entries.resize(i + 1);
        MySampleBases::Entry& e = m_rBases.entries[i];
        if (e.state == 0 || !(e.t == t)) {
            e.t = t;
            e.state = my_make(t, e) ? 1 : -1;
        }
        if (e.state != 1)
            return false;
        qd_cpoint const* Pw = m_pPoints + (e.span - m_lP);
        if (Pw[0].z == DBL_MAX)
            return false;
        qd_point q;
        bool const done = m_lP == 2   ? my_curve_sum<2>(2, e.N, Pw, &q)
                          : m_lP == 3 ? my_curve_sum<3>(3, e.N, Pw, &q)
                                      : my_curve_sum<1>(1, e.N, Pw, &q);
        if (!done)
            return false;
        point.Set(q.x, q.y, q.z);
        return true;
    }

private:
    template <int P> static void my_values(double const* U, int s, double t, double* N)
    {
        my_kernels::Knots<P> k;
        k.Make(U, s, P, t);
        double values[my_kernels::Width<P>()];
        my_kernels::Values<P>(k, P, values);
        std::copy(values, values + P + 1, N);
    }

    bool my_make(double t, MySampleBases::Entry& e) const
    {
        double const* const U = m_rBases.knots.data();
        if (!(t > U[0] && t < U[m_lM]) || t == U[m_lP] || t == U[m_lM - m_lP])
            return false;
        // A line of one span has a path of its own.
        if (m_lP == 1 && m_lM == 3)
            return false;
        int s = 0;
        if (!my_kernels::FindSpan(U, m_lP, m_lM, t, 1, s))
            return false;
        e.span = s;
        if (m_lP == 2)
            my_values<2>(U, s, t, e.N);
        else if (m_lP == 3)
            my_values<3>(U, s, t, e.N);
        else
            my_values<1>(U, s, t, e.N);
        return true;
    }

    MySampleBases& m_rBases;
    qd_cpoint const* m_pPoints = nullptr;
    int m_lP = 0, m_lM = 0;
    bool m_bReady = false;
};

// The coincidence check's answer for a new section, found with less
// search: 1 on the skin, 0 off it, -1 when only the check itself can say.
// The check seeks a skin point for the section's middle, then for samples
// widening from it to the ends each a skin point within the tolerance: by a
// local solve from the last one found, else by the search. Here each
// sample starts from the skin at its own place (its station's fraction
// along the rails, its parameter across), which is near its nearest skin
// point: within half the tolerance, the check finds one as near. Else a
// local solve from there finding one within the tolerance holds the sample
// as the check's would; failing that the sample is put to the search the
// check would make for it. Nothing found refuses the section, as does a
// nearest point twice the tolerance away for a sample the check must hold;
// one within the tolerance holds it (the middle needs only to be found).
// Anything between, or a failed evaluation or search, is left to the check.
int my_section_verdict(const GkBSplineSurface& skin, GkSurfacePoints& skinPoints, GkSurfaceDrops& drops,
                       GkSurfacePointProbe& probe, MySkinPatches& patches, MySkinRows& rows,
                       const GkBSplineCurve& section, double fraction, double tolerance)
{
    GkExtent2d const D = skin.GetNaturalUVDomain();
    GkExtent1d const I = section.GetNaturalInterval();
    if (!(I.GetMax() - I.GetMin() > 0.0))
        return -1;
    double const u = D.GetMin().x + fraction * (D.GetMax().x - D.GetMin().x);
    double const v0 = D.GetMin().y, vSpan = D.GetMax().y - D.GetMin().y;
    unsigned long const n = section.GetDegree() + 5;
    // A sample plainly within half the tolerance of the skin at its natural
    // place is one the skin's own evaluation there settles at once.
    bool const line = rows.SetLine(u, n, v0, vSpan);
    double const plainly = 0.5 * tolerance - rows.Margin();
    // A section's point its evaluation would make is taken as it would
    // make it.
    MySectionPoints const sectionPoints(section, rows.SampleBases());
    for (unsigned long i = 0; i <= 2 * n; ++i) {
        double const f = my_sample_fraction(i, n);
        double const t = I.Evaluate(f);
        GkVector3d point;
        GkVector2d uv(u, v0 + f * vSpan);
        if (line && plainly > 0.0) {
            bool const made = sectionPoints.Point(i, t, point);
            if (!made && section.EvaluatePoint(t, point) != 1000)
                return -1;
            double const off = (point - rows.At(i)).Length();
            if (off <= plainly)
                continue;
            // Not plainly within, but near: nearly always the step from there is.
            if (off <= 4.0 * tolerance && rows.StepSettles(i, point, uv.x, uv.y, D, 0.5 * tolerance))
                continue;
        } else if (section.EvaluatePoint(t, point) != 1000) {
            return -1;
        }
        double gap = 0.0;
        GkVector3d near;
        if (!my_near_skin_point(skinPoints, drops, D, point, 0.5 * tolerance, uv, gap, near))
            return -1;
        if (gap <= 0.5 * tolerance)
            continue;
        // A sample surely off the skin by more than the tolerance is one no
        // local solve brings within it and the search finds nothing for:
        // tried first when the skin point found is off by more. Across the
        // skin's normal there, the patches near the point are bounded as
        // closely as the skin bends (the patch's normal: any direction bounds
        // soundly); toward the skin point itself when there is none.
        auto surelyOff = [&]() {
            GkVector3d toward = near - point, at, normal;
            if (patches.PointAndNormal(uv, at, normal)) {
                double const size = normal.Length();
                if (size > 0.0 && std::isfinite(size)) {
                    normal = normal * (1.0 / size);
                    toward = normal.Dot(at - point) < 0.0 ? normal * -1.0 : normal;
                }
            }
            return patches.SurelyFarther(point, tolerance, toward, uv, gap);
        };
        bool const offFirst = gap > tolerance;
        if (offFirst && surelyOff())
            return 0;
        // A guess this near settles by a local solve; one far off only
        // wastes it, the search deciding anyway.
        if (i > 0 && gap <= 10.0 * tolerance) {
            int local = 0;
            GkSolution solution;
            if (skin.LocalPointSolve(D, 3, point, uv, local, solution) != 1000)
                return -1;
            if (local && solution.m_sStart.m_dValue <= tolerance)
                continue;
        }
        if (!offFirst && surelyOff())
            return 0;
        GkSolution buffer[10];
        GkSolutionArray solutions(10, buffer);
        if (probe.GlobalPointSolve(D, point, tolerance, solutions) != 1000)
            return -1;
        if (solutions.GetSize() == 0)
            return 0;
        double const found = solutions[0].m_sStart.m_dValue;
        if (i == 0 || found <= tolerance)
            continue;
        if (found > 2.0 * tolerance)
            return 0;
        return -1;
    }
    return 1;
}

} // namespace

long GkSurfaceSweeper::CreateRailSweep(const GkContext& context, GkBSplineSurface*& surface)
{
    surface = nullptr;
    if (m_sRails.GetSize() == 0 || m_sProfiles.GetSize() == 0 || !m_sRails[0] || !m_sRails[0]->Get3DCurve())
        SWEEP_FAIL(1001);
    // Without a positive tolerance no section could ever be tested against
    // a surface, and the refinement would double the stations without end.
    if (!(tolerance > 0.0))
        SWEEP_FAIL(1001);

    SWEEP_CHECK(FixProfileDegreeKnots(GetMaxMorph()));
    int adaptive = 0;
    GkTA<double> stations(0, nullptr, 0);
    SWEEP_CHECK(SetUpInitialParameters(adaptive, stations));
    m_pLeftRail = m_sRails[0];
    m_pRightRail = m_sRails.GetSize() >= 2 ? m_sRails[m_sRails.GetSize() - 1] : nullptr;

    int const type = (int)surfaceInterpolation;
    unsigned long const P = m_sProfiles.GetSize();
    DriverScratch w;
    // The arcs live no longer than this call, nor its context.
    GkSweepArcMemoScope const arcScope(this, &w.arcs);
    GkTA<int> isNew(0, nullptr, 0);
    for (unsigned long i = 0; i < stations.GetSize(); ++i)
        isNew.Add(0);
    unsigned long passes = 0;

    for (;;) {
        w.DropSections();
        for (unsigned long i = 0; i < stations.GetSize(); ++i)
            w.sections.Add(nullptr);
        w.shared.assign(stations.GetSize(), 0);
        for (unsigned long g = 0; g <= P; ++g) {
            w.arcs.Return(w.backward);
            w.arcs.Return(w.forward);
            if (g < P && (g > 0 || m_bSweepToEndsOfRails)) {
                SWEEP_CHECK(SweepProfile(context, m_sProfiles[g], stations, 0, w.backward));
            } else if (g < P) {
                for (unsigned long i = 0; i < stations.GetSize(); ++i)
                    w.backward.Add(nullptr);
            }
            if (g > 0)
                SWEEP_CHECK(SweepProfile(context, m_sProfiles[g - 1], stations, 1, w.forward));
            GkExtent1d const interval =
                g > 0 ? m_sProfiles[g - 1]->m_forwardInterval : m_sProfiles[g]->m_backwardInterval;
            double const w1 = g > 0 ? m_sProfiles[g - 1]->m_dForwardWeight : 1.0;
            double const w2 = g < P ? m_sProfiles[g]->m_dBackwardWeight : 1.0;
            if (w.forward.GetSize() == 0 || w.backward.GetSize() == 0) {
                // One side's curves only, taken as they are: an arc the memo
                // lent is read in place (it outlives the sections, kept for
                // the next pass), any other is copied.
                GkTA<GkBSplineCurve*> const& only = w.forward.GetSize() == 0 ? w.backward : w.forward;
                std::vector<char> lent(only.GetSize(), 0);
                w.arcs.MarkLent(only, lent);
                for (unsigned long k = 0; k < only.GetSize() && k < w.sections.GetSize(); ++k) {
                    if (!only[k] || w.sections[k])
                        continue;
                    if (lent[k]) {
                        w.sections[k] = only[k];
                        w.shared[k] = 1;
                        continue;
                    }
                    GkCurve* copy = nullptr;
                    long const status = only[k]->Copy(context, copy);
                    if (status != 1000) {
                        delete copy;
                        SWEEP_FAIL(status);
                    }
                    w.sections[k] = static_cast<GkBSplineCurve*>(copy);
                }
            } else {
                SWEEP_CHECK(GkBSplineCurve::CombineWeightedCurves(context, interval, w.forward, w.backward,
                                                                  blendDegree, w1, w2, stations, w.sections));
            }
        }
        w.arcs.Return(w.backward);
        w.arcs.Return(w.forward);

        if (w.previous) {
            GkExtent1d const L = m_pLeftRail->Get3DCurve()->GetNaturalInterval();
            int failed = 0;
            GkTA<unsigned long> candidates(0, nullptr, 0);
            {
                // Each new section is sought near its own station only: the
                // surface's search tree is subdivided there alone, and not at
                // all for a section plainly on the skin.
                GkSurfacePointProbe probe(*w.previous);
                MySkinRows rows(*w.previous);
                MySkinPatches patches(rows);
                // The skin's drops to its tangent planes, its record read once.
                GkSurfaceDrops drops(w.previous);
                GkSurfacePoints skinPoints(*w.previous);
                for (unsigned long k = 0; k < stations.GetSize(); ++k) {
                    if (!isNew[k])
                        continue;
                    GkBSplineCurve const* section = w.sections[k];
                    int on = 0, fits = 0;
                    int verdict = -1;
                    if (section) {
                        verdict = my_section_verdict(*w.previous, skinPoints, drops, probe, patches, rows, *section,
                                                     my_sweep_fraction(L, stations[k]), tolerance);
                        on = verdict == 1;
                    }
                    if (section && verdict < 0) {
                        GkSolution range;
                        SWEEP_CHECK(probe.SimpleCoincidenceChecker(w.previous->GetNaturalUVDomain(), *section,
                                                                   section->GetNaturalInterval(), tolerance, on,
                                                                   range));
                    }
                    if (section && on)
                        SWEEP_CHECK(CheckContinuity(section, w.previous, fits));
                    if (on && fits) {
                        if (type == 0 || type == 4)
                            candidates.Add(k);
                    } else {
                        failed = 1;
                        if (type == 1)
                            break;
                    }
                }
            }
            ++passes;
            if (!failed || passes > maxSubdivisionLevel) {
                surface = w.previous;
                w.previous = nullptr;
                return 1000;
            }
            delete w.previous;
            w.previous = nullptr;
            if (type == 0 || type == 4) {
                for (unsigned long c = candidates.GetSize(); c-- > 0;) {
                    unsigned long const k = candidates[c];
                    unsigned long const m = stations.GetSize();
                    if (k == 0 || k + 1 >= m)
                        continue;
                    double const width = stations[k + 1] - stations[k - 1];
                    int keep = 0;
                    if (k > 2 && width / (stations[k - 1] - stations[k - 2]) > 2.5)
                        keep = 1;
                    if (k + 3 < m && width / (stations[k + 2] - stations[k + 1]) > 2.5)
                        keep = 1;
                    if (keep)
                        continue;
                    if (!(k < w.shared.size() && w.shared[k]))
                        delete w.sections[k];
                    w.sections.RemoveAt(k, 1);
                    if (k < w.shared.size())
                        w.shared.erase(w.shared.begin() + (long)k);
                    stations.RemoveAt(k, 1);
                    isNew.RemoveAt(k, 1);
                }
            }
        }

        m_pLeftRail = m_sRails[0];
        m_pRightRail = m_sRails.GetSize() >= 2 ? m_sRails[m_sRails.GetSize() - 1] : nullptr;
        GkExtent1d const L = m_pLeftRail->Get3DCurve()->GetNaturalInterval();
        GkTA<double> fractions(0, nullptr, 0);
        for (unsigned long k = 0; k < stations.GetSize(); ++k)
            fractions.Add(my_sweep_fraction(L, stations[k]));
        w.DropGuides();
        SWEEP_CHECK(my_guide(context, *m_pLeftRail, m_dTolerance, w.leftGuide));
        if (m_pRightRail) {
            SWEEP_CHECK(my_guide(context, *m_pRightRail, m_dTolerance, w.rightGuide));
            if (m_pRightRail->m_lRailUsage == 2 && m_pRightRail->Get3DCurve()) {
                GkTA<GkBSplineCurve*> pair(0, nullptr, 0);
                pair.Add(m_pLeftRail->Get3DCurve());
                pair.Add(m_pRightRail->Get3DCurve());
                SWEEP_CHECK(GkBSplineCurve::SyncronizeKnotsOfCurves(pair, tolerance / 100.0, 0.0));
                // The rails' curves are edited in place: a point kept of them is not theirs now.
                w.arcs.ForgetPaths();
            }
        }

        // A station left without a section cannot be skinned.
        if (w.sections.GetSize() == 0)
            SWEEP_FAIL(1001);
        for (unsigned long k = 0; k < w.sections.GetSize(); ++k)
            if (!w.sections[k])
                SWEEP_FAIL(1001);
        unsigned long const degree = w.sections.GetSize() - 1 < 3 ? w.sections.GetSize() - 1 : 3;
        GkBSplineSurface* skin = nullptr;
        long status = GkBSplineSurface::CreateSkinnedSurface(context, w.sections, 1, GK_SURF_PARAM_U, 0.0,
                                                                   w.leftGuide, w.rightGuide, 0, &fractions,
                                                                   nullptr, skin, degree);
        // Ours until the work or the caller holds it, when the heap gives
        // out on the way too.
        GkObjDelete skinGuard(skin);
        w.DropGuides();
        // The skinning lays the sections along u whatever it is told; the
        // sweep's readers take the rails along u and the sections along v.
        if (status == 1000 && skin)
            status = skin->SwapUV();
        if (status != 1000 || !skin)
            SWEEP_FAIL(status != 1000 ? status : 1006);
        if (type == 2 || type == 3) {
            GkValidityCheckType bad = 0;
            if (skin->PassesValidityCheck(1, bad)) {
                skinGuard.Clear();
                surface = skin;
                return 1000;
            }
            return 1001;
        }
        skinGuard.Clear();
        w.previous = skin;

        if (type == 0 || type == 4)
            my_grade_stations(stations);
        GkTA<double> refined(0, nullptr, 0);
        isNew.SetSize(0);
        for (unsigned long k = 0; k < stations.GetSize(); ++k) {
            if (k > 0) {
                refined.Add(0.5 * (stations[k - 1] + stations[k]));
                isNew.Add(1);
            }
            refined.Add(stations[k]);
            isNew.Add(0);
        }
        stations.SetSize(0);
        stations.Append(refined);
    }
}
