// The sweepers that make their own sections: circles around a path (pipes),
// rigid copies bent and twisted along a rail (helices), and scaled profile
// copies laid across strips of surfaces.

#include "GkSurfaceSweeper.h"
#include "GkSurfaceSweeperInternal.h"

#include "GkBSplineCurve.h"
#include "GkCurveInternal.h"
#include "my_nurbs_arc.h"
#include "GkBSplineSurface.h"
#include "GkContext.h"
#include "GkExtent2d.h"
#include "GkExtent3d.h"
#include "GkFilletLaw.h"
#include "GkSolutionArray.h"
#include "GkSurface.h"

#include <cmath>

namespace {

double const kPi = 3.141592653589793;

// Puts a rail's position and first derivative at the normalised parameter u into point and
// tangent. The tangent is not unitised, so callers must unitise it before using it as a direction.
// When the evaluation fails, its status is returned and tangent keeps its old value.
long my_section_at(const GkSweepRail& rail, double u, GkVector3d& point, GkVector3d& tangent)
{
    // The one derivative asked for fits in room on the stack.
    GkVector3d room[4];
    GkTA<GkVector3d> d(4, room, 0);
    long const status = rail.Evaluate(u, 1, point, d, nullptr);
    if (status != 1000)
        return status;
    // A rail that gives no derivative yields a zero tangent, not an error here; the caller has to
    // notice the zero length.
    tangent = d.GetSize() ? d[0] : GkVector3d(0.0, 0.0, 0.0);
    return 1000;
}

// The unit part of v across the unit z; zero when v runs along z.
GkVector3d my_across(const GkVector3d& v, const GkVector3d& z)
{
    // Subtracting the part along z only works because z is unit. For v = (1, 2, 0) and z = (0, 1,
    // 0) the dot product is 2, which leaves (1, 0, 0).
    GkVector3d x = v - v.Dot(z) * z;
    // The limit is on the squared length, so a remainder up to 1e-12 long counts as none. Callers
    // read the zero vector as "no direction found" and choose another axis or fail.
    if (x.LengthSquared() <= 1e-24 || x.Unitize() != 1000)
        return GkVector3d(0.0, 0.0, 0.0);
    return x;
}

// The stations a sweep of one profile visits, in visiting order: forward
// the forward interval upwards, backward the backward interval downwards.
void my_visited(const GkSweepProfile& profile, const GkTA<double>& stations, int forward,
                GkTA<unsigned long>& order)
{
    GkExtent1d const I = forward ? profile.m_forwardInterval : profile.m_backwardInterval;
    unsigned long const n = stations.GetSize();
    for (unsigned long j = 0; j < n; ++j) {
        // The entries stay indices into stations whichever way they are visited: with four
        // stations, backward looks at 3, 2, 1, 0.
        unsigned long const i = forward ? j : n - 1 - j;
        // A station outside the interval is left out of the order, so its place in the caller's
        // section list stays null.
        if (I.ContainsValue(stations[i]))
            order.Add(i);
    }
}

} // namespace

// ---- pipes ----------------------------------------------------------------------

GkPipeSweeper::GkPipeSweeper(double tolerance_, double radius, double* startAngle, double* endAngle,
                             int normalPlaneSections)
    : GkSurfaceSweeper(tolerance_, 2.0, 0.0, 0.0), m_dRadius(radius), m_dStartAngle(0.0), m_dEndAngle(360.0),
      m_bNormalPlaneSections(normalPlaneSections), m_pRadiusLaw(nullptr)
{
    // A null angle pointer keeps the default from the initialiser list, so leaving both out gives
    // the full turn from 0 to 360 degrees.
    if (startAngle)
        m_dStartAngle = *startAngle;
    if (endAngle)
        m_dEndAngle = *endAngle;
}

// With a law the stored radius stays 0 and is replaced at each station by the law's value.
GkPipeSweeper::GkPipeSweeper(double tolerance_, GkFilletLaw* law, double* startAngle, double* endAngle)
    : GkSurfaceSweeper(tolerance_, 2.0, 0.0, 0.0), m_dRadius(0.0), m_dStartAngle(0.0), m_dEndAngle(360.0),
      m_bNormalPlaneSections(0), m_pRadiusLaw(law)
{
    if (startAngle)
        m_dStartAngle = *startAngle;
    if (endAngle)
        m_dEndAngle = *endAngle;
}

GkPipeSweeper::~GkPipeSweeper() {}

// Makes one circular arc for each visited station, at the same index as the station. The profile's
// own curve is not read: the profile only selects the interval and identifies the sweep to the
// memo. With one rail the circle is centred on it and takes its radius from the member or the law;
// with more, the last rail gives the centre and the left rail fixes the radius. When a station
// fails, the arcs already made stay in sections for the caller to release.
long GkPipeSweeper::SweepProfile(const GkContext& context, const GkSweepProfile* profile,
                                 const GkTA<double>& stations, int forward, GkTA<GkBSplineCurve*>& sections)
{
    // Null places are laid out first, so that sections matches stations in length even where a
    // station is not visited or the call ends early.
    sections.SetSize(0);
    for (unsigned long i = 0; i < stations.GetSize(); ++i)
        sections.Add(nullptr);
    if (!profile)
        return 1000;
    if (!m_pLeftRail || m_sRails.GetSize() == 0 || !m_pLeftRail->Get3DCurve())
        SWEEP_FAIL(1001);
    GkTA<unsigned long> order(0, nullptr, 0);
    my_visited(*profile, stations, forward, order);
    // The arcs this sweep made are offered to the next sweep of the profile,
    // however this one ends.
    struct ArcSweep {
        GkSweepArcMemo* memo;
        ~ArcSweep()
        {
            if (memo)
                memo->End();
        }
    } const arcSweep{my_sweep_arc_memo(this)};
    // Begin has to come before any Take or Lend of this sweep; the destructor above supplies the
    // matching End on every return path.
    if (arcSweep.memo)
        arcSweep.memo->Begin(profile, forward);
    // The last rail is the path of the centres. With a single rail that is the only entry.
    GkSweepRail const* path = m_sRails[m_sRails.GetSize() - 1];
    GkBSplineCurve const* leftCurve = m_pLeftRail->Get3DCurve();
    GkExtent1d const L = leftCurve->GetNaturalInterval();
    int const oneRail = m_sRails.GetSize() <= 1;
    GkVector3d reference(0.0, 0.0, 0.0);
    int haveReference = 0;
    qd_conci2_turns turns;
    int haveTurns = 0;
    for (unsigned long k = 0; k < order.GetSize(); ++k) {
        unsigned long const i = order[k];
        double const t = stations[i];
        // The station is normalised on the left rail's interval, and the same fraction is then
        // used on the path, so the two rails are matched by fraction and not by their own
        // parameters. It is not const because the normal-plane case below moves it.
        double u = my_sweep_fraction(L, t);
        GkVector3d C, T;
        if (!arcSweep.memo || !arcSweep.memo->PathAt(path, path->Get3DCurve(), u, C, T)) {
            SWEEP_CHECK(my_section_at(*path, u, C, T));
            if (arcSweep.memo)
                arcSweep.memo->KeepPathAt(path, path->Get3DCurve(), u, C, T);
        }
        double r = m_dRadius;
        // The law is evaluated at the station itself on the left rail's interval, not at the
        // fraction u. Its value matters for one rail only; with two, the distance between the
        // rails replaces it.
        if (m_pRadiusLaw) {
            double values[3] = {0.0, 0.0, 0.0};
            SWEEP_CHECK(m_pRadiusLaw->Evaluate(t, L, 0, values));
            r = values[0];
        }
        GkAxis2Placement placement;
        GkVector3d axisX(0.0, 0.0, 0.0), axisY(0.0, 0.0, 0.0);
        if (oneRail) {
            // The circle lies across the path, so a path without a tangent here has no section
            // plane and the sweep fails.
            GkVector3d Z = T;
            if (Z.LengthSquared() < 1e-24)
                SWEEP_FAIL(1007);
            SWEEP_CHECK(Z.Unitize());
            GkVector3d X(0.0, 0.0, 0.0);
            // The last station's x axis is projected into the new plane, which keeps the arcs'
            // start points from spinning about the path from section to section. This makes each
            // frame depend on the visiting order.
            if (haveReference)
                X = my_across(reference, Z);
            // Taken at the first station, or when the old x axis runs along the new tangent. World
            // y is used unless the tangent is parallel to it, then world z. For Z = (0, 0, 1) this
            // gives X = (0, 1, 0) and Y = Z * X = (-1, 0, 0).
            if (X.LengthSquared() == 0.0) {
                GkVector3d const wy(0.0, 1.0, 0.0), wz(0.0, 0.0, 1.0);
                X = my_across((Z * wy).LengthSquared() < 1e-24 ? wz : wy, Z);
            }
            if (X.LengthSquared() == 0.0)
                SWEEP_FAIL(1007);
            GkVector3d const Y = Z * X;
            SWEEP_CHECK(placement.SetCanonical(C, X, Y));
            axisX = X;
            axisY = Y;
            reference = X;
            haveReference = 1;
        } else {
            // Finds where the left rail crosses the plane through C normal to the path, written as
            // n.x + offset = 0; C = (0, 0, 5) and n = (0, 0, 1) give an offset of -5. The first
            // crossing replaces u for the left rail only, as C is already fixed. Without a
            // crossing the rail point at the station's own fraction is used.
            if (m_bNormalPlaneSections) {
                GkVector3d n = T;
                SWEEP_CHECK(n.Unitize());
                double const offset = -C.Dot(n);
                GkSolutionArray sols;
                SWEEP_CHECK(leftCurve->GlobalPropertyAnalysis(L, GK_CURVE_PROPERTY_PLANE_CROSSING, &offset, &n,
                                                              tolerance, sols));
                if (sols.GetSize() > 0)
                    u = my_sweep_fraction(L, sols[0].m_sStart[0]);
            }
            GkVector3d Pt, Pd;
            SWEEP_CHECK(my_section_at(*m_pLeftRail, u, Pt, Pd));
            // The radius is the distance from the centre to the left rail and the x axis points at
            // the rail point, so the circle passes through that rail.
            r = Pt.DistanceBetween(C);
            // Where the rails meet there is no direction for the x axis, so a point curve takes
            // the arc's place. It is not lent by the memo, and so is deleted like any ordinary
            // curve when the list is returned.
            if (r < 1e-12) {
                GkBSplineCurve* point = nullptr;
                long const status = GkBSplineCurve::CreatePointCurve(context, Pt, 3, point);
                if (status != 1000) {
                    delete point;
                    SWEEP_FAIL(status);
                }
                sections[i] = point;
                continue;
            }
            GkVector3d const R = Pt - C;
            GkVector3d Th = T;
            SWEEP_CHECK(Th.Unitize());
            GkVector3d X = R;
            SWEEP_CHECK(X.Unitize());
            GkVector3d Y(0.0, 0.0, 0.0);
            // Crossing the tangent's part across X with X gives a y axis at right angles to both,
            // and X * Y then points along that part of the tangent. For Th = (0, 0, 1) and X = (1,
            // 0, 0), Y is (0, 1, 0).
            if ((Th * R).LengthSquared() > 1e-24) {
                Y = my_across(Th, X) * X;
            } else {
                // The tangent runs along the radius and fixes no plane, so a world axis not
                // parallel to X supplies the y axis instead.
                GkVector3d const wy(0.0, 1.0, 0.0), wz(0.0, 0.0, 1.0);
                Y = my_across((X * wy).LengthSquared() < 1e-24 ? wz : wy, X);
            }
            if (Y.LengthSquared() < 1e-24)
                SWEEP_FAIL(1007);
            SWEEP_CHECK(placement.SetCanonical(C, X, Y));
            axisX = X;
            axisY = Y;
        }
        // A station kept from the last pass, or met again, mostly gets the
        // very same circle: its arc is not made twice.
        GkSweepArcMemo::Key const key{&context,
                                      {C.x, C.y, C.z, axisX.x, axisX.y, axisX.z, axisY.x, axisY.y, axisY.z, r,
                                       m_dStartAngle, m_dEndAngle}};
        // The place i goes with the request because the memo records where each lent arc sits in
        // the list. Without a memo every arc is made new.
        GkBSplineCurve* arc = arcSweep.memo ? arcSweep.memo->Take(t, key, i) : nullptr;
        if (!arc) {
            // The arcs share their angles: what the arc takes of those alone is made once.
            if (!haveTurns) {
                qd_N_conci2_turns(m_dStartAngle, m_dEndAngle, &turns);
                haveTurns = 1;
            }
            long const status =
                gk_circle_segment_turned(context, placement, r, m_dStartAngle, m_dEndAngle, &turns, arc);
            if (status != 1000) {
                delete arc;
                SWEEP_FAIL(status);
            }
            // From here the memo keeps track of the arc as well as the list, so the list must be
            // emptied through the memo's Return; deleting its curves directly would leave the memo
            // with dangling pointers.
            if (arcSweep.memo)
                arcSweep.memo->Lend(t, arc, key, i);
        }
        sections[i] = arc;
    }
    return 1000;
}

// ---- helices ----------------------------------------------------------------------

GkHelixSweeper::GkHelixSweeper(double tolerance_, double angleTolerance_, double tolerance3_, double tolerance4_,
                               double twistAngle)
    : GkSurfaceSweeper(tolerance_, angleTolerance_, tolerance3_, tolerance4_), m_dTwistAngle(twistAngle)
{
}

GkHelixSweeper::~GkHelixSweeper() {}

// Builds each section from the one before it, not from the profile directly: copy, turn with the
// rail, shift, twist, then push out by the change in rail distance. Every step applies only the
// difference between two stations, so the visiting order matters and an inaccuracy carries on into
// the later sections. A missing profile or profile curve gives a list of nulls and success.
long GkHelixSweeper::SweepProfile(const GkContext& context, const GkSweepProfile* profile,
                                  const GkTA<double>& stations, int forward, GkTA<GkBSplineCurve*>& sections)
{
    sections.SetSize(0);
    for (unsigned long i = 0; i < stations.GetSize(); ++i)
        sections.Add(nullptr);
    if (!profile || !profile->m_pCurve)
        return 1000;
    if (!m_pLeftRail || !m_pLeftRail->Get3DCurve())
        SWEEP_FAIL(1001);
    GkTA<unsigned long> order(0, nullptr, 0);
    my_visited(*profile, stations, forward, order);
    GkExtent1d const L = m_pLeftRail->Get3DCurve()->GetNaturalInterval();
    // Borrowed: first the profile's own curve, later the latest curve in sections. It is only
    // copied from, never edited.
    GkBSplineCurve const* previous = profile->m_pCurve;
    GkVector3d prevG, prevH, prevQ(0.0, 0.0, 0.0);
    double prevU = 0.0;
    for (unsigned long k = 0; k < order.GetSize(); ++k) {
        unsigned long const i = order[k];
        double const u = my_sweep_fraction(L, stations[i]);
        GkVector3d G, H, Q(0.0, 0.0, 0.0), Qd;
        SWEEP_CHECK(my_section_at(*m_pLeftRail, u, G, H));
        if (m_pRightRail)
            SWEEP_CHECK(my_section_at(*m_pRightRail, u, Q, Qd));
        // At the first visited station all differences become zero, so its section is an unmoved
        // copy of the profile. The profile is thus taken to stand already at that station.
        if (k == 0) {
            prevG = G;
            prevH = H;
            prevU = u;
            prevQ = Q;
        }
        GkBSplineCurve* section = my_sweep_copy(context, *previous);
        // Stored before it is transformed, so that a failing step below leaves the curve in the
        // caller's list and does not leak it.
        sections[i] = section;
        GkVector3d A = prevH * H;
        // Only frame type 0 turns the section with the tangent; with other types it keeps its
        // orientation apart from the twist. Parallel tangents give no axis to turn about, so the
        // step is skipped.
        if (m_pLeftRail->m_lFrameType == 0 && A.LengthSquared() > 1e-24) {
            SWEEP_CHECK(A.Unitize());
            double theta = 0.0;
            SWEEP_CHECK(A.CCWAngleBetween(prevH, H, theta));
            GkAxis2Placement turn;
            turn.RotateAboutAxisAtPoint(theta, G, A);
            SWEEP_CHECK(section->Transform(turn, nullptr));
        }
        GkVector3d const D = G - prevG;
        if (D.LengthSquared() > 1e-24) {
            GkAxis2Placement move;
            move.Translate(D);
            SWEEP_CHECK(section->Transform(move, nullptr));
        }
        // The twist grows linearly with the fraction and only the increment is applied, in
        // radians. With a twist angle of 720 degrees, going from u = 0.25 to 0.5 adds 360 - 180 =
        // 180 degrees, or pi. A backward sweep gets negative increments.
        double const phi = m_dTwistAngle * u * kPi / 180.0 - m_dTwistAngle * prevU * kPi / 180.0;
        if (std::fabs(phi) > 1e-12 && H.LengthSquared() > 1e-6) {
            GkVector3d h = H;
            SWEEP_CHECK(h.Unitize());
            GkAxis2Placement twist;
            // The axis passes through G, so the shift to the new rail point has to be done before
            // this.
            twist.RotateAboutAxisAtPoint(phi, G, h);
            SWEEP_CHECK(section->Transform(twist, nullptr));
        }
        if (m_pRightRail) {
            // The change in distance between the rails moves the section as a whole, without
            // scaling it. If the distance grows from 2 to 2.5 and the section's start lies 4 from
            // G, the shift is E * (0.5 / 4), which is 0.5 long and points away from G. A start
            // lying on G gives no direction, and nothing is moved.
            double const delta = G.DistanceBetween(Q) - prevG.DistanceBetween(prevQ);
            if (std::fabs(delta) > 1e-12) {
                GkVector3d S;
                SWEEP_CHECK(section->EvaluatePoint(section->GetNaturalInterval().GetMin(), S));
                GkVector3d const E = S - G;
                if (E.LengthSquared() > 1e-24) {
                    GkAxis2Placement push;
                    push.Translate(E * (delta / E.Length()));
                    SWEEP_CHECK(section->Transform(push, nullptr));
                }
            }
        }
        previous = section;
        prevG = G;
        prevH = H;
        prevQ = Q;
        prevU = u;
    }
    return 1000;
}

// ---- strips of surfaces ---------------------------------------------------------------

GkAlongSurfaceSweeper::GkAlongSurfaceSweeper(double tolerance_, double angleTolerance_, double tolerance3_,
                                             double tolerance4_, double sectionScale)
    : GkSurfaceSweeper(tolerance_, angleTolerance_, tolerance3_, tolerance4_), m_dSectionScale(sectionScale)
{
}

GkAlongSurfaceSweeper::~GkAlongSurfaceSweeper() {}

// Skins one surface for each pair of strip and profile, strips in the outer loop and profiles in
// the inner one. Null strips are skipped without a placeholder, so a place in sweeps tells the
// strip only if none was null. No strips at all is a success with an empty result, while no
// profiles is an error. On failure the skins already finished stay in sweeps.
long GkAlongSurfaceSweeper::CreateSurfaceSweeps(const GkContext& context, const GkTA<GkBSplineCurve*>& profiles,
                                                const GkTA<GkSurface*>& surfaces, GkTA<GkSurface*>& sweeps)
{
    sweeps.SetSize(0);
    if (profiles.GetSize() == 0)
        SWEEP_FAIL(1001);
    for (unsigned long p = 0; p < profiles.GetSize(); ++p)
        if (!profiles[p])
            SWEEP_FAIL(1001);
    GkVector3d S0;
    SWEEP_CHECK(profiles[0]->EvaluatePoint(profiles[0]->GetNaturalInterval().GetMin(), S0));
    GkAxis2Placement A;
    // All profiles get the same shift, taken from the start of the first one, so their positions
    // relative to each other survive.
    A.Translate(-S0);
    GkExtent3d box;
    for (unsigned long p = 0; p < profiles.GetSize(); ++p) {
        GkExtent3d one;
        SWEEP_CHECK(profiles[p]->CalculateBoundingBox(profiles[p]->GetNaturalInterval(), &one, nullptr));
        GkExtent3d joined;
        box.Union(one, joined);
        box = joined;
    }
    // The diagonal of the box around all profiles together is the common measure of size, so they
    // are all scaled alike and keep their proportions to each other.
    double const D = box.GetSize().Length();
    // Profiles that all lie in one point have no size to scale by.
    if (!(D > 0.0))
        SWEEP_FAIL(1001);

    for (unsigned long s = 0; s < surfaces.GetSize(); ++s) {
        GkSurface const* surface = surfaces[s];
        if (!surface)
            continue;
        GkExtent2d const domain = surface->GetNaturalUVDomain();
        double const vmin = domain.GetMin().y, vmax = domain.GetMax().y;
        GkTA<double> positions(0, nullptr, 0);
        SWEEP_CHECK(surface->GetKnots(0, positions, nullptr));
        if (positions.GetSize() < 2)
            SWEEP_FAIL(1001);
        // Halving the first and last spans adds sections near the ends of the strip. Knots 0, 1, 2
        // become 0, 0.5, 1, 2 here and 0, 0.5, 1, 1.5, 2 below. A single span 0, 1 is already
        // halved by this line, and the size test keeps it from being split again.
        positions.InsertAt(1, 0.5 * (positions[0] + positions[1]), 1);
        if (positions.GetSize() > 3) {
            unsigned long const m = positions.GetSize();
            positions.InsertAt(m - 1, 0.5 * (positions[m - 2] + positions[m - 1]), 1);
        }
        for (unsigned long p = 0; p < profiles.GetSize(); ++p) {
            GkTA<GkBSplineCurve*> sections(0, nullptr, 0);
            // Frees the section copies when this profile is done, and also on each early return
            // inside the loop.
            GkObjsDelete<GkBSplineCurve*> sectionsGuard(&sections);
            for (unsigned long k = 0; k < positions.GetSize(); ++k) {
                double const u = positions[k];
                GkVector3d O, Du0, Dv0, E, Du1, Dv1;
                // O and E are the strip's two edges at the same u; the section is laid from one to
                // the other.
                SWEEP_CHECK(surface->Evaluate1stDerivatives(GkVector2d(u, vmin), 1, 1, O, Du0, Dv0));
                SWEEP_CHECK(surface->Evaluate1stDerivatives(GkVector2d(u, vmax), 1, 1, E, Du1, Dv1));
                // Scales the profiles' common diagonal to the strip's width times the section
                // scale. With a section scale of 1, a width of 6 and a diagonal of 3, the factor
                // is 2. The width is measured anew at each position, so the sections follow a
                // strip that narrows or widens.
                double const scale = m_dSectionScale * O.DistanceBetween(E) / D;
                GkVector3d X = E - O;
                SWEEP_CHECK(X.Unitize());
                // Crossing the width direction with the mean u derivative of both edges gives an
                // axis standing off the strip: X = (1, 0, 0) and a u direction of (0, 1, 0) give
                // (0, 0, 1).
                GkVector3d Y = X * ((Du0 + Du1) * 0.5);
                SWEEP_CHECK(Y.Unitize());
                GkAxis2Placement B;
                SWEEP_CHECK(B.SetCanonical(O, X, Y));
                GkBSplineCurve* section = my_sweep_copy(context, *profiles[p]);
                // Added before the transforms, so that the guard already owns the copy if one of
                // them fails.
                sections.Add(section);
                // This shift must come first: it brings the first profile's start to the origin,
                // so that the scaling and placing by B below put that start on O.
                SWEEP_CHECK(section->Transform(A, nullptr));
                GkVector3d const factors(scale, scale, scale);
                SWEEP_CHECK(section->Transform(B, &factors));
            }
            // The degree is at most cubic and must stay below the number of sections: three
            // sections give 2, four or more give 3.
            unsigned long const degree = sections.GetSize() - 1 < 3 ? sections.GetSize() - 1 : 3;
            GkBSplineSurface* skin = nullptr;
            long const status = GkBSplineSurface::CreateSkinnedSurface(context, sections, 1, GK_SURF_PARAM_V, 0.0, nullptr,
                                                                       nullptr, 0, nullptr, nullptr, skin, degree);
            // A success status without a surface is treated as a failure too, and reported as
            // 1006.
            if (status != 1000 || !skin) {
                delete skin;
                SWEEP_FAIL(status != 1000 ? status : 1006);
            }
            // The list takes over the skin; the caller has to delete it.
            sweeps.Add(skin);
        }
    }
    return 1000;
}
