// The corner base and the cross-section generators of the fillet surfaces.
//

#include "GkFilletCorner.h"

#include "GkFilletCornerInternal.h"

#include "GkAxis2Placement.h"
#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkBSplineSurfaceInternal.h"
#include "GkContext.h"
#include "GkExtent1d.h"
#include "GkExtent2d.h"
#include "GkFilletExecutive.h"
#include "GkFilletSolver.h"
#include "GkObjDelete.h"
#include "GkSurface.h"
#include "GkSurfaceEnums.h"
#include "gkos_error.h"

#include <cmath>
#include <cstring>
#include <vector>



// ---- corners ------------------------------------------------------------------------

GkFilletCorner::GkFilletCorner(const GkContext& context, const GkVertex* vertex, GkTA<GkEdgeuse*>* filletedEdgeuses,
                               GkTA<GkEdgeuse*>* edgeusesAroundVertex, GkFilletExecutive* executive,
                               double approximationTol, double tangencyTol)
    : GkObject(), m_pContext(&context), m_pPseudoBrep(executive ? executive->GetPseudoBrep() : nullptr),
      m_pFilletedVertex(vertex), m_pFilletedEdgeuses(filletedEdgeuses), m_pEdgeusesAroundVertex(edgeusesAroundVertex),
      m_aFilletVertices(context), m_aFilletEdges(context), m_aSurfaces(context), m_bBevel(0), m_bBlending(0),
      m_bDegenerate(0), m_bChamfer(0), m_bTopologyAdjusted(0), m_dSetBackDist(0.0), m_pExecutive(executive),
      m_dApproximationTol(approximationTol), m_dTangencyTol(tangencyTol)
{
}

// The corner owns the two edgeuse arrays handed to its constructor, so they must come from new and
// must not be deleted elsewhere. The context, vertex and executive are only referred to and must
// outlive their use here.
GkFilletCorner::~GkFilletCorner()
{
    delete m_pFilletedEdgeuses;
    delete m_pEdgeusesAroundVertex;
    m_pFilletedEdgeuses = nullptr;
    m_pEdgeusesAroundVertex = nullptr;
}

long GkFilletCorner::AdjustTopology() { return 1000; }

void GkFilletCorner::InterpreteStatus(GkFilStatus /*status*/) {}

// Appends to the caller's array; what it already holds stays in front.
void GkFilletCorner::GetFilletEdges(GkTA<GkFilletEdge*>& edges) const { edges.Append(m_aFilletEdges); }

// A corner made without an executive has no extended surfaces to offer and answers null.
GkSurface* GkFilletCorner::GetExtendedSurface(GkFace* face) const
{
    return m_pExecutive ? m_pExecutive->GetExtendedSurface(face) : nullptr;
}

// ---- the concrete corners' type numbers and names -----------------------------------------

#define GK_CORNER_NAME(Class, type, name)                                                                             \
    int Class::GetCornerType() const { return type; }                                                                  \
    void Class::GetName(char* buffer) const { std::strcpy(buffer, name); }

// The reported name is a separate string and need not equal the class name: GkFillet4x2Corner
// reports GkFilletNx2Corner. The longest one, GkFillet3x2MixedConvexityCorner, needs a buffer of
// 32 characters with its terminator, and strcpy does not check for it.
GK_CORNER_NAME(GkFilletOpenCorner, 1, "GkFilletOpenCorner")
GK_CORNER_NAME(GkFilletDegenerateCorner, 2, "GkFilletDegenerateCorner")
GK_CORNER_NAME(GkFillet1x1Corner, 3, "GkFillet1x1Corner")
GK_CORNER_NAME(GkFillet2x2Corner, 4, "GkFillet2x2Corner")
GK_CORNER_NAME(GkFillet3x2Corner, 5, "GkFillet3x2Corner")
GK_CORNER_NAME(GkFillet3x2MixedConvexityCorner, 6, "GkFillet3x2MixedConvexityCorner")
GK_CORNER_NAME(GkFillet4x2Corner, 7, "GkFilletNx2Corner")
GK_CORNER_NAME(GkFillet4x3Corner, 8, "GkFillet4x3Corner")
GK_CORNER_NAME(GkFilletNx1ClosedCorner, 9, "GkFilletNx1ClosedCorner")
GK_CORNER_NAME(GkFilletNx1Corner, 10, "GkFilletNx1Corner")
GK_CORNER_NAME(GkFilletConvexNxNCorner, 12, "GkFilletConvexNxNCorner")
GK_CORNER_NAME(GkFilletConcaveNxNCorner, 13, "GkFilletConcaveNxNCorner")

#undef GK_CORNER_NAME

void GkFilletNxNCorner::GetName(char* buffer) const { std::strcpy(buffer, "GkFilletNxNCorner"); }

// Neither adjusts anything: the NxN base leaves that to the convex corner,
// and a four-by-three corner's topology needs none.
long GkFilletNxNCorner::AdjustTopology() { return 1000; }
long GkFillet4x3Corner::AdjustTopology() { return 1000; }

// The cross-section generators report as the fillet solvers' standard share,
// whose surfaces they make.
#undef GK_FILE
#define GK_FILE "GkFilletStandardSolver"

// ---- the section frame ------------------------------------------------------------------

namespace {

// Section angles are kept in radians, while the arc makers further down are given a * 180 / kPi: a
// quarter circle goes in as 90.
double const kPi = 3.141592653589793;

// The frame of a circular section about C from R1 towards R2: the placement
// at C with its X axis along R1 - C, the radius r1 = |R1 - C| and the signed
// angle of the section. checkRadii refuses rail points that are not on one
// circle about C within a tenth of r1.
long my_section_frame(const GkVector3d& c, const GkVector3d& r1p, const GkVector3d& r2p, int checkRadii,
                      int complement, GkAxis2Placement& placement, double& radius, double& radius2,
                      double& angle, GkVector3d& normal)
{
    GkVector3d d1 = r1p - c;
    GkVector3d d2 = r2p - c;
    double const r1 = d1.Length();
    double const r2 = d2.Length();
    // A rail point on the center gives no direction, so neither the X axis nor the plane of the
    // section could be found.
    if (r1 < 1e-12 || r2 < 1e-12)
        GKFC_FAIL(1001);
    // The limit is relative to r1: with r1 = 10 the second radius may lie from 9 to 11. Callers
    // that handle unequal radii themselves pass checkRadii as 0.
    if (checkRadii && std::fabs(r1 - r2) > r1 / 10.0)
        GKFC_FAIL(1001);
    GKFC_CHECK(d1.Unitize());
    GKFC_CHECK(d2.Unitize());
    // The cross product gives the plane of the section. It vanishes when the two directions are
    // parallel or opposite, the cases the angle test below also refuses.
    GkVector3d n = d1 * d2;
    GKFC_CHECK(n.Unitize());
    double a = 0.0;
    GKFC_CHECK(n.CCWAngleBetween(d1, d2, a));
    // Refuses angles within 1e-6 of zero or of a half turn, where the two directions no longer fix
    // a plane reliably.
    if (std::fabs(a) < 1e-6 || std::fabs(a) > 3.141591653589793)
        GKFC_FAIL(1001);
    // The angle is made positive by turning the normal round and measuring again, so that the
    // section runs from R1 to R2 counterclockwise about n.
    if (a < 0.0) {
        n = -n;
        GKFC_CHECK(n.CCWAngleBetween(d1, d2, a));
        if (a < 1e-12)
            GKFC_FAIL(1001);
    }
    // y is d1 turned a quarter circle towards d2, and x = y x n is d1 again, rebuilt so that it is
    // square to both.
    GkVector3d y = n * d1;
    GkVector3d x = y * n;
    // The complement runs from R1 to R2 the other way round. With d2 a quarter turn from d1, y is
    // flipped and the angle becomes 270 degrees, which ends on d2 again. The normal handed back is
    // not flipped, so it then points against the placement's x cross y.
    if (complement) {
        y = -y;
        a = 6.283185307179586 - a;
    }
    GKFC_CHECK(x.Unitize());
    GKFC_CHECK(y.Unitize());
    GKFC_CHECK(placement.SetCanonical(c, x, y));
    // An arc drawn with this frame starts at R1 but ends at distance r1 on the ray towards R2.
    // Where r2 differs, the caller has to close that gap using radius2.
    radius = r1;
    radius2 = r2;
    angle = a;
    normal = n;
    return 1000;
}

// Replaces section by its mirror image. The old curve is deleted once the image exists; on an
// earlier failure it is still the caller's, and on a later one section is null, so a caller may
// delete section after any failure.
long my_mirror_section(const GkContext& context, const GkVector3d& r1p, const GkVector3d& r2p, const GkVector3d& n,
                       GkBSplineCurve*& section)
{
    GkVector3d x = r2p - r1p;
    GkVector3d y = n;
    GKFC_CHECK(x.Unitize());
    GKFC_CHECK(y.Unitize());
    GkAxis2Placement mirror;
    // The placement's X and Y axes are the chord between the rail points and the section normal.
    // Both rail points lie in the plane of these axes, so a reflection in it keeps the ends and
    // moves the bulge to the other side of the chord.
    GKFC_CHECK(mirror.SetCanonical(r1p, x, y));
    GkCurve* mirrored = nullptr;
    GKFC_CHECK(section->CreateMirrorCurve(context, mirror, mirrored));
    if (!mirrored)
        GKFC_FAIL(1006);
    delete section;
    section = nullptr;
    // The kind is tested before the cast below, since static_cast itself verifies nothing at run
    // time.
    if (!mirrored->IsKindOf(14033)) {
        delete mirrored;
        GKFC_FAIL(1006);
    }
    section = static_cast<GkBSplineCurve*>(mirrored);
    return 1000;
}

// The distinct knots of a curve (values closer than 1e-12 count once).
long my_distinct_knots(const GkBSplineCurve& curve, GkTA<double>& knots)
{
    GkTA<double> all(0, nullptr, 0);
    GKFC_CHECK(curve.GetKnots(all, nullptr));
    knots.ReSet();
    // Each knot is compared with the last one kept, not with its neighbour: 0, 0.6e-12, 1.2e-12
    // gives 0 and 1.2e-12. The method relies on the knots coming in ascending order.
    for (unsigned long i = 0; i < all.GetSize(); ++i)
        if (!knots.GetSize() || std::fabs(all[i] - knots.GetLast()) >= 1e-12)
            knots.Add(all[i]);
    return 1000;
}

// Knots at the thirds of a single span, then midpoints of the widest spans
// until K1 holds at least four knots.
long my_prepare_knots(GkBSplineCurve& rail1, GkBSplineCurve& rail2, GkTA<double>& k1)
{
    // A single span from 0 to 1 gets knots at 1/3 and 2/3, which makes four sections. Both rails
    // receive the same values so that they stay in step, while k1 is read back from the first rail
    // alone. The caller's curves themselves are changed, though inserting a knot does not alter
    // their shape.
    if (k1.GetSize() == 2) {
        double const t0 = k1[0], t1 = k1[1];
        GKFC_CHECK(rail1.InsertOneKnot(t0 + (t1 - t0) / 3.0, 1));
        GKFC_CHECK(rail1.InsertOneKnot(t0 + 2.0 * (t1 - t0) / 3.0, 1));
        GKFC_CHECK(rail2.InsertOneKnot(t0 + (t1 - t0) / 3.0, 1));
        GKFC_CHECK(rail2.InsertOneKnot(t0 + 2.0 * (t1 - t0) / 3.0, 1));
        GKFC_CHECK(my_distinct_knots(rail1, k1));
    }
    // Reached with three knots, this adds one more: 0, 1, 4 has its widest span from 1 to 4 and
    // becomes 0, 1, 2.5, 4.
    while (k1.GetSize() <= 3) {
        // With fewer than two knots there is no span to halve, and the code below would read past
        // the end of k1.
        if (k1.GetSize() < 2)
            GKFC_FAIL(1001);
        unsigned long widest = 0;
        // The strict comparison keeps the first of several equally wide spans.
        for (unsigned long j = 1; j + 1 < k1.GetSize(); ++j)
            if (k1[j + 1] - k1[j] > k1[widest + 1] - k1[widest])
                widest = j;
        double const mid = 0.5 * (k1[widest] + k1[widest + 1]);
        GKFC_CHECK(rail1.InsertOneKnot(mid, 1));
        GKFC_CHECK(rail2.InsertOneKnot(mid, 1));
        GKFC_CHECK(my_distinct_knots(rail1, k1));
    }
    return 1000;
}

// On success the caller owns the copy; on failure copy is null. The cast relies on Copy returning
// the same kind of curve as its source.
long my_copy_bspline(const GkContext& context, const GkBSplineCurve* curve, GkBSplineCurve*& copy)
{
    copy = nullptr;
    GkCurve* made = nullptr;
    long const status = curve->Copy(context, made);
    // Whatever Copy made before it failed is deleted here, because the caller is not told of it.
    if (status != 1000) {
        delete made;
        GKFC_FAIL(status);
    }
    copy = static_cast<GkBSplineCurve*>(made);
    return 1000;
}

// The skinned surface runs along its sections in u and places them at their
// parameters in v: swapped, u runs along the rails in their parameter.
long my_sections_across(GkBSplineSurface* skinned, GkBSplineSurface*& surface)
{
    // Takes over skinned: it is deleted on failure, and on success it is handed on as surface. The
    // caller must not touch its own pointer afterwards.
    long const status = skinned->SwapUV();
    if (status != 1000) {
        delete skinned;
        GKFC_FAIL(status);
    }
    surface = skinned;
    return 1000;
}

// Inserts into the curve's or surface's knot vector, through insert(knot,
// count), what the other vector has beyond it: afterwards the first holds
// every knot of both at its larger multiplicity.
template <class Insert>
long my_take_knots(const GkTA<double>& knots, const GkTA<unsigned long>& counts, const GkTA<double>& other,
                   const GkTA<unsigned long>& otherCounts, Insert insert)
{
    // Over finite ascending knots, knots[i] - x only grows with i: the knots
    // within the slack of x are one run, and the last of them is the last
    // knot with knots[i] - x <= slack, when that one is within the slack at
    // all. Other knots are searched one by one.
    unsigned long const size = knots.GetSize();
    // The binary search below needs ordered, finite knots. A NaN or an infinity, or one descending
    // pair, sends every lookup to the linear scan instead.
    bool ascending = true;
    for (unsigned long i = 0; i < size && ascending; ++i)
        ascending = std::isfinite(knots[i]) && (i == 0 || knots[i] >= knots[i - 1]);
    for (unsigned long j = 0; j < other.GetSize(); ++j) {
        unsigned long have = 0;
        // The slack grows with the knot's size: near 1000 it is about 1e-9, near zero 1e-12.
        double const slack = 1e-12 * (1.0 + std::fabs(other[j]));
        if (ascending) {
            unsigned long lo = 0, hi = size; // the first knot beyond x + slack is in [lo, hi]
            while (lo < hi) {
                unsigned long const mid = lo + (hi - lo) / 2;
                if (knots[mid] - other[j] <= slack)
                    lo = mid + 1;
                else
                    hi = mid;
            }
            // The search stops one past the candidate. For knots 0, 0.5, 1 and the value 0.5 it
            // ends at lo = 2, and knots[1] supplies the count. The distance is tested again
            // because that knot may lie far below the value.
            if (lo > 0 && std::fabs(knots[lo - 1] - other[j]) <= slack)
                have = counts[lo - 1];
        } else {
            // The scan does not stop at a match, so the last knot within the slack decides, as in
            // the search above.
            for (unsigned long i = 0; i < size; ++i)
                if (std::fabs(knots[i] - other[j]) <= slack)
                    have = counts[i];
        }
        // Only the shortfall is inserted: a knot wanted three times and present once is inserted
        // twice. Multiplicities are never lowered. The counts are those passed in, so an insert
        // that changes the target is not seen by later rounds.
        if (otherCounts[j] > have) {
            // The callback's status goes back unchanged, and the insertions made before a failure
            // stay.
            long const status = insert(other[j], otherCounts[j] - have);
            if (status != 1000)
                return status;
        }
    }
    return 1000;
}

// What a surface's u knots and counts become when knot is inserted count
// more times, as long as the surface keeps its knots apart by 1e-12 or more
// (they are then the runs of equal knots).
void my_add_knot(GkTA<double>& knots, GkTA<unsigned long>& counts, double knot, unsigned long count)
{
    unsigned long at = 0;
    while (at < knots.GetSize() && knots[at] < knot)
        ++at;
    // Equality is exact here, unlike the slack in my_take_knots; a knot that is merely close gets
    // an entry of its own.
    if (at < knots.GetSize() && knots[at] == knot) {
        counts[at] += count;
        return;
    }
    // Both arrays take the new entry at the same index so that they stay parallel: knots 0, 1 with
    // counts 4, 4 become 0, 0.5, 1 with 4, 1, 4 after one insertion of 0.5.
    knots.InsertAt(at, knot, 1);
    counts.InsertAt(at, count, 1);
}

// The surface takes the u knots the rails have beyond its own, the first
// rail's and then the second's. The insertions are gathered and made in one
// pass over the net; where that pass declines, one at a time as it would do
// them, each rail against the knots the surface has by then.
long my_take_rail_knots(GkBSplineSurface& surface, GkBSplineCurve* const (&rails)[2], GkTA<double>& uKnots,
                        GkTA<unsigned long>& uCounts)
{
    GkTA<double> planned(0, nullptr, 0);
    GkTA<unsigned long> plannedCounts(0, nullptr, 0);
    uKnots.RemoveAll();
    uCounts.RemoveAll();
    GKFC_CHECK(surface.GetKnots(GK_SURF_PARAM_U, uKnots, &uCounts));
    for (GkBSplineCurve* rail : rails) {
        GkTA<double> knots(0, nullptr, 0);
        GkTA<unsigned long> counts(0, nullptr, 0);
        GKFC_CHECK(rail->GetKnots(knots, &counts));
        // Marks where this rail's entries begin, so that the first rail's knots are not added to
        // the running list a second time.
        unsigned long const first = planned.GetSize();
        // The callback only records. uKnots and uCounts are being read by my_take_knots at this
        // moment, so they may change only after it returns.
        GKFC_CHECK(my_take_knots(uKnots, uCounts, knots, counts, [&](double knot, unsigned long count) {
            planned.Add(knot);
            plannedCounts.Add(count);
            return 1000L;
        }));
        // Brings the list up to what the surface will hold, before the next rail is compared with
        // it. If both rails have 0.4 once and the surface lacks it, the first rail plans it and
        // the second plans nothing.
        for (unsigned long i = first; i < planned.GetSize(); ++i)
            my_add_knot(uKnots, uCounts, planned[i], plannedCounts[i]);
    }
    if (gkbsurf_InsertKnotsInTurn(surface, GK_SURF_PARAM_U, planned, plannedCounts) == 1000)
        return 1000;
    // The surface's knots are read anew for each rail, because the first rail's insertions have
    // changed them by the time the second is compared.
    for (GkBSplineCurve* rail : rails) {
        GkTA<double> knots(0, nullptr, 0);
        GkTA<unsigned long> counts(0, nullptr, 0);
        uKnots.RemoveAll();
        uCounts.RemoveAll();
        GKFC_CHECK(surface.GetKnots(GK_SURF_PARAM_U, uKnots, &uCounts));
        GKFC_CHECK(rail->GetKnots(knots, &counts));
        GKFC_CHECK(my_take_knots(uKnots, uCounts, knots, counts, [&](double knot, unsigned long count) {
            return surface.InsertOneKnot(knot, count, GK_SURF_PARAM_U);
        }));
    }
    return 1000;
}

// The poles of both rails; fits is 0 when either has other than nu of them.
long my_rail_poles(GkBSplineCurve* const (&rails)[2], unsigned long nu, GkTA<GkVector3d> (&railPoles)[2], int& fits)
{
    // A rail with another number of poles is no error: the status is 1000 and fits stays 0, so
    // callers must look at both. railPoles may then be only partly filled.
    fits = 0;
    for (int k = 0; k < 2; ++k) {
        unsigned long dimension = 0, degree = 0;
        GkBSplineCurveForm curveForm;
        GkTA<unsigned long> counts(0, nullptr, 0);
        GkTA<double> knots(0, nullptr, 0), w(0, nullptr, 0);
        GkKnotType type;
        GKFC_CHECK(rails[k]->GetCanonical(dimension, degree, railPoles[k], curveForm, counts, knots, type, w));
        if (railPoles[k].GetSize() != nu)
            return 1000;
    }
    fits = 1;
    return 1000;
}

// The rails' poles made the first and the last v column of the surface's
// poles (weight 1), through the surface's canonical description; a surface
// whose u degree or pole layout is not the rails' is left as it is.
long my_set_end_columns(GkBSplineSurface& surface, GkBSplineCurve* const (&rails)[2])
{
    unsigned long uDegree = 0, vDegree = 0;
    GkTA<GkVector3d> poles(0, nullptr, 0);
    GkBSplineSurfaceForm form = GK_BSPLINE_SURFACE_FORM_GENERAL;
    GkTA<unsigned long> um(0, nullptr, 0), vm(0, nullptr, 0);
    GkTA<double> uk(0, nullptr, 0), vk(0, nullptr, 0), weights(0, nullptr, 0);
    GkKnotType knotType = GK_KNOT_TYPE_GENERAL;
    GKFC_CHECK(surface.GetCanonical(uDegree, vDegree, poles, form, um, vm, uk, vk, knotType, weights));
    // Poles can be carried over one for one only between curves of the same degree over the same
    // knots.
    if (uDegree != rails[0]->GetDegree())
        return 1000;
    // The pole count in each direction is the sum of the multiplicities less degree + 1: a cubic
    // with multiplicities 4, 1, 4 has 9 - 4 = 5 poles.
    unsigned long nu = 0, nv = 0;
    for (unsigned long i = 0; i < um.GetSize(); ++i)
        nu += um[i];
    for (unsigned long i = 0; i < vm.GetSize(); ++i)
        nv += vm[i];
    nu -= uDegree + 1;
    nv -= vDegree + 1;
    // With fewer than two columns the first and the last would be the same one, and the second
    // rail would overwrite the first.
    if (nv < 2 || nu * nv != poles.GetSize())
        return 1000;
    GkTA<GkVector3d> railPoles[2] = {GkTA<GkVector3d>(0, nullptr, 0), GkTA<GkVector3d>(0, nullptr, 0)};
    int fits = 0;
    GKFC_CHECK(my_rail_poles(rails, nu, railPoles, fits));
    if (!fits)
        return 1000;
    // The rails are not rational, so weight 1 along the end columns reproduces them exactly in a
    // rational surface.
    int const rational = surface.IsRational();
    for (int k = 0; k < 2; ++k) {
        unsigned long const column = k == 0 ? 0 : nv - 1;
        for (unsigned long i = 0; i < nu; ++i) {
            // The v index runs fastest. With nv = 4, the third row in u holds poles 8 to 11, so
            // the first rail goes to 8 and the second to 11.
            poles[i * nv + column] = railPoles[k][i];
            if (rational)
                weights[i * nv + column] = 1.0;
        }
    }
    GKFC_CHECK(surface.SetCanonical(uDegree, vDegree, poles, form, um, vm, uk, vk, knotType,
                                    rational ? &weights : nullptr));
    return 1000;
}

// The skin meets the rails only at its sections; between them its v
// boundaries are another interpolant of the rail points, which drifts from
// the rails by about the tolerance, so that the rails would no longer lie on
// the fillet surface they bound. The boundaries are made the rails
// themselves: surface and (copies of) the rails take each other's u knots,
// and the boundary rows of poles become the rails' poles. A skin whose
// boundaries do not already follow the rails closely, or whose layout does
// not match theirs, is left as it is.
long my_follow_rails(const GkContext& context, GkBSplineSurface& surface, const GkBSplineCurve& rail1,
                     const GkBSplineCurve& rail2, double tolerance)
{
    // The rails' poles are later written with weight 1 into a net of one u degree, which calls for
    // two non-rational rails of equal degree.
    if (rail1.IsRational() || rail2.IsRational() || rail1.GetDegree() != rail2.GetDegree())
        return 1000;
    GkExtent2d const domain = surface.GetNaturalUVDomain();
    const GkBSplineCurve* const given[2] = {&rail1, &rail2};
    // The second rail's samples are the first's taken the other way round
    // wherever both fall on the same parameter: its points are kept.
    double firstT[17];
    GkVector3d firstA[17], firstOther[17];
    for (int k = 0; k < 2; ++k) {
        GkExtent1d const I = given[k]->GetNaturalInterval();
        double const slack = 1e-12 * (1.0 + std::fabs(I.GetMin()) + std::fabs(I.GetMax()));
        // The samples below use one parameter t for both the rail and the surface's u, so the two
        // ranges must coincide.
        if (std::fabs(I.GetMin() - domain.GetMin().x) > slack || std::fabs(I.GetMax() - domain.GetMax().x) > slack)
            return 1000;
        // The first rail belongs to the lower v boundary and the second to the upper one.
        double const v = k == 0 ? domain.GetMin().y : domain.GetMax().y;
        // Seventeen samples at sixteenths of the interval, both ends included.
        for (int m = 0; m <= 16; ++m) {
            double const t = I.Evaluate(m / 16.0);
            GkVector3d a, b, other;
            // The parameters are compared bit by bit, so a reused point is exactly what a new
            // evaluation would use as its input; the slightest difference merely costs two more
            // evaluations.
            if (k == 1 && std::memcmp(&t, &firstT[m], sizeof t) == 0) {
                a = firstOther[m];
                other = firstA[m];
            } else {
                GKFC_CHECK(given[k]->EvaluatePoint(t, a));
                GKFC_CHECK(given[1 - k]->EvaluatePoint(t, other));
            }
            if (k == 0) {
                firstT[m] = t;
                firstA[m] = a;
                firstOther[m] = other;
            }
            GKFC_CHECK(surface.EvaluatePoint(GkVector2d(t, v), b));
            // The allowance is the larger of the tolerance and a hundredth of the distance between
            // the rails: with 0.001 and rails 5 apart it is 0.05. Where the rails meet, only the
            // tolerance remains. One sample beyond it keeps the skin as it was, with status 1000.
            if ((a - b).Length() > std::fmax(tolerance, 0.01 * (a - other).Length()))
                return 1000;
        }
    }
    // The copies take the surface's knots, so the caller's rails keep theirs. The guards delete
    // both copies on every way out.
    GkBSplineCurve* rails[2] = {nullptr, nullptr};
    GKFC_CHECK(my_copy_bspline(context, &rail1, rails[0]));
    GkObjDelete firstGuard(rails[0]);
    GKFC_CHECK(my_copy_bspline(context, &rail2, rails[1]));
    GkObjDelete secondGuard(rails[1]);
    GkTA<double> uKnots(0, nullptr, 0);
    GkTA<unsigned long> uCounts(0, nullptr, 0);
    // The surface first takes what the rails have, then each rail takes what the surface has. In
    // this order one round is enough for all three to reach the same multiplicities; the other way
    // round, a rail would miss knots that the surface gained later.
    GKFC_CHECK(my_take_rail_knots(surface, rails, uKnots, uCounts));
    uKnots.RemoveAll();
    uCounts.RemoveAll();
    GKFC_CHECK(surface.GetKnots(GK_SURF_PARAM_U, uKnots, &uCounts));
    for (GkBSplineCurve* rail : rails) {
        GkTA<double> knots(0, nullptr, 0);
        GkTA<unsigned long> counts(0, nullptr, 0);
        GKFC_CHECK(rail->GetKnots(knots, &counts));
        GKFC_CHECK(my_take_knots(knots, counts, uKnots, uCounts,
                                 [&](double knot, unsigned long count) { return rail->InsertOneKnot(knot, count); }));
    }
    // The checks read off the net itself where it is there, as the
    // canonical description would give them; the boundary rows are then
    // written into the net, where that is the round trip's result.
    qd_surface const* record =
        static_cast<qd_surface const*>(surface.GetQdNurbPointer());
    // Here last is the index of the last knot, so a negative value means an empty knot vector.
    if (record && record->net && record->knotvector_u && record->knotvector_v && record->knotvector_u->last >= 0 &&
        record->knotvector_v->last >= 0) {
        unsigned long const p = (unsigned long)record->degree_u, q = (unsigned long)record->degree_v;
        // From here on an early return leaves the inserted knots in the surface, which refine it
        // without changing its shape.
        if (p != rail1.GetDegree())
            return 1000;
        // The knot count is last + 1, and degree + 1 less gives the poles: for a cubic, last = 8
        // means 9 - 4 = 5.
        unsigned long const nu = (unsigned long)(record->knotvector_u->last + 1) - (p + 1);
        unsigned long const nv = (unsigned long)(record->knotvector_v->last + 1) - (q + 1);
        if (nv < 2 || nu * nv != (unsigned long)(record->net->last_u + 1) * (unsigned long)(record->net->last_v + 1))
            return 1000;
        GkTA<GkVector3d> railPoles[2] = {GkTA<GkVector3d>(0, nullptr, 0), GkTA<GkVector3d>(0, nullptr, 0)};
        int fits = 0;
        GKFC_CHECK(my_rail_poles(rails, nu, railPoles, fits));
        if (!fits)
            return 1000;
        // A nonzero answer means the rows are already in the net. Zero falls through to the slower
        // way through the canonical description.
        if (gkbsurf_SetEndColumnsInPlace(surface, railPoles[0], railPoles[1]))
            return 1000;
    }
    return my_set_end_columns(surface, rails);
}

// The ruled or revolved surface when center line and rails allow it; none otherwise.
long my_closed_form_surface(const GkContext& context, GkBSplineCurve& center, GkBSplineCurve& rail1,
                            GkBSplineCurve& rail2, const GkTA<GkBSplineCurve*>& sections, GkBSplineSurface*& surface)
{
    // A null surface together with 1000 means that no closed form applies, and the caller goes on
    // to skin the sections. A surface that is returned belongs to the caller.
    surface = nullptr;
    GkExtent1d const natural = rail1.GetNaturalInterval();
    // Both closed forms are given the rails' parameter range in u and 0 to 1 in v, whatever ranges
    // their constructors chose.
    GkExtent2d const domain(GkVector2d(natural.GetMin(), 0.0), GkVector2d(natural.GetMax(), 1.0));
    GkVector3d o, cs, r1s, r2s;
    // A straight center line settles the matter here: if the rails are not straight and parallel
    // to it within 1e-6, no closed form is returned and the arc case is not tried.
    if (center.IsLine(11, 1e-8, o, cs) && center.GetDegree() == 1) {
        double a1 = 1.0, a2 = 1.0;
        if (rail1.IsLine(11, 1e-8, o, r1s) && rail2.IsLine(11, 1e-8, o, r2s) && r1s.AngleBetween(cs, a1) == 1000 &&
            r2s.AngleBetween(cs, a2) == 1000 && a1 <= 1e-6 && a2 <= 1e-6) {
            GkBSplineSurface* ruled = nullptr;
            // Only the first and the last section shape the ruled surface; those between them are
            // not used.
            GKFC_CHECK(GkBSplineSurface::CreateRuledSurface(context, *sections[0], *sections.GetLast(), 0, ruled));
            // The ruled surface runs along its curves in u: the sections go to v.
            long status = ruled->SwapUV();
            if (status == 1000)
                status = ruled->Reparameterize(domain);
            if (status != 1000) {
                delete ruled;
                GKFC_FAIL(status);
            }
            surface = ruled;
        }
        return 1000;
    }
    GkAxis2Placement placement, p1, p2;
    double radius = 0.0, start = 0.0, end = 0.0, dr = 0.0, ds = 0.0, de = 0.0;
    if (center.IsArc(11, 1e-8, placement, radius, start, end) && rail1.IsArc(11, 1e-8, p1, dr, ds, de) &&
        rail2.IsArc(11, 1e-8, p2, dr, ds, de)) {
        GkBSplineSurface* revolved = nullptr;
        // The first section is swept about the axis of the center line's arc, through the angle
        // that arc spans.
        GKFC_CHECK(GkBSplineSurface::CreateSurfOfRevolution(context, sections[0], placement.GetOrigin(),
                                                             placement.GetZAxis(), end - start, revolved, 0));
        long const status = revolved->Reparameterize(domain);
        if (status != 1000) {
            delete revolved;
            GKFC_FAIL(status);
        }
        surface = revolved;
    }
    return 1000;
}

} // namespace

// ---- the base generator --------------------------------------------------------------------

GkFilletSurfaceGenerator::GkFilletSurfaceGenerator() : GkObject(), m_lRailGuide(1) {}

GkFilletSurfaceGenerator::~GkFilletSurfaceGenerator() {}

// The base only refuses. A generator that is asked for a section has to override this, and one
// asked for a surface has to override CreateSurface.
long GkFilletSurfaceGenerator::CreateCrossSection(const GkContext&, GkSurface*, GkSurface*, GkVector2d*, GkVector2d*,
                                                  GkVector3d, GkVector3d, GkVector3d, double, GkBSplineCurve*&)
{
    GKFC_FAIL(1001);
}

long GkFilletSurfaceGenerator::CreateSurface(GkFilletSolver&, GkBSplineCurve*, GkBSplineCurve*, GkBSplineCurve*,
                                             const GkTA<GkTsectPnt*>&, GkSurface*, GkBSplineCurve*, GkSurface*,
                                             GkBSplineCurve*, GkBSplineSurface*&)
{
    GKFC_FAIL(1001);
}

// The base answers 0; the linear, circular and blend curve generators answer 1, 2 and 3.
int GkFilletSurfaceGenerator::GetFilletSurfaceGeneratorType() const { return 0; }

// ---- linear ---------------------------------------------------------------------------------------

GkLinearCrossSectionFSG::GkLinearCrossSectionFSG() : GkFilletSurfaceGenerator() {}

GkLinearCrossSectionFSG::~GkLinearCrossSectionFSG() {}

// The section is the straight segment between the rail points; center, surfaces and tolerance play
// no part. section is set only on success and then belongs to the caller.
long GkLinearCrossSectionFSG::CreateCrossSection(const GkContext& context, GkSurface*, GkSurface*, GkVector2d*,
                                                 GkVector2d*, GkVector3d, GkVector3d rail1, GkVector3d rail2, double,
                                                 GkBSplineCurve*& section)
{
    GkBSplineCurve* made = nullptr;
    GKFC_CHECK(GkBSplineCurve::CreateLineSegment(context, 3, rail1, rail2, made, 0));
    section = made;
    return 1000;
}

// The straight sections never have to be built one by one: the ruled surface between the two rails
// contains them all.
long GkLinearCrossSectionFSG::CreateSurface(GkFilletSolver& solver, GkBSplineCurve*, GkBSplineCurve* rail1,
                                            GkBSplineCurve* rail2, const GkTA<GkTsectPnt*>&, GkSurface*,
                                            GkBSplineCurve*, GkSurface*, GkBSplineCurve*, GkBSplineSurface*& surface)
{
    if (!rail1 || !rail2)
        GKFC_FAIL(1006);
    GkBSplineSurface* made = nullptr;
    GKFC_CHECK(GkBSplineSurface::CreateRuledSurface(solver.GetCreationContext(), *rail1, *rail2, 1, made));
    surface = made;
    return 1000;
}

int GkLinearCrossSectionFSG::GetFilletSurfaceGeneratorType() const { return 1; }

// ---- circular ---------------------------------------------------------------------------------------

GkCircularCrossSectionFSG::GkCircularCrossSectionFSG(int approximateArcs, double arcTolerance, int mirror,
                                                     int complement)
    : GkFilletSurfaceGenerator(), m_bApproximateArcs(approximateArcs), m_dArcTolerance(arcTolerance),
      m_bMirror(mirror), m_bComplement(complement)
{
}

GkCircularCrossSectionFSG::~GkCircularCrossSectionFSG() {}

// Draws the arc in the frame's own system, from angle 0 at rail1 to the signed section angle.
// Unlike the surface builder below, it fails when the radii differ by more than a tenth of r1.
long GkCircularCrossSectionFSG::CreateCrossSection(const GkContext& context, GkSurface*, GkSurface*, GkVector2d*,
                                                   GkVector2d*, GkVector3d center, GkVector3d rail1,
                                                   GkVector3d rail2, double, GkBSplineCurve*& section)
{
    GkAxis2Placement placement;
    double r1 = 0.0, r2 = 0.0, a = 0.0;
    GkVector3d n;
    long status = my_section_frame(center, rail1, rail2, 1, m_bComplement, placement, r1, r2, a, n);
    if (status != 1000)
        return status;
    GkBSplineCurve* made = nullptr;
    // An approximated arc is a cubic fit within m_dArcTolerance; the other branch asks for a
    // quadratic circle segment over the same angle.
    if (m_bApproximateArcs)
        GKFC_CHECK(GkBSplineCurve::ApproximateArc(context, 3, nullptr, placement, r1, 0.0, a * 180.0 / kPi,
                                                  m_dArcTolerance, made));
    else
        GKFC_CHECK(GkBSplineCurve::CreateCircleSegment(context, 3, placement, r1, 0.0, a * 180.0 / kPi, GK_NURB_CIRCLE_QUADRATIC, made));
    section = made;
    return 1000;
}

long GkCircularCrossSectionFSG::CreateSurface(GkFilletSolver& solver, GkBSplineCurve* centerLine,
                                              GkBSplineCurve* rail1, GkBSplineCurve* rail2,
                                              const GkTA<GkTsectPnt*>&, GkSurface* surface1,
                                              GkBSplineCurve* uvCurve1, GkSurface* surface2,
                                              GkBSplineCurve* uvCurve2, GkBSplineSurface*& surface)
{
    // The uv curves and surfaces may be null, since the circular builder leaves those parameters
    // unnamed; the three space curves are dereferenced and may not.
    if (!centerLine || !rail1 || !rail2)
        GKFC_FAIL(1006);
    GKFC_CHECK(CreateSurfaceFromCurves(solver.GetCreationContext(), *centerLine, *rail1, *rail2,
                                       solver.GetApproximationTol(), 0, surface1, uvCurve1, surface2, uvCurve2,
                                       surface));
    return 1000;
}

int GkCircularCrossSectionFSG::GetFilletSurfaceGeneratorType() const { return 2; }

namespace {

// What the first pass of the circular sections learnt about one knot.
struct GkCircularKnot {
    // Zero for a knot whose radii differ too much. Such a knot adds nothing to the section list,
    // so knot numbers and section numbers drift apart after it.
    int hasSection;
    // Set where the rails meet and the section is a single point. placement, r1, r2, angle and
    // normal are not filled in then.
    int degenerate;
    GkAxis2Placement placement;
    double r1;
    double r2;
    double angle;
    GkVector3d normal;
    // The rail points are kept because the second pass may have to mirror a redrawn arc.
    GkVector3d rail1;
    GkVector3d rail2;
};

} // namespace

// Makes one section per usable knot of the rails, evens out the knot counts of approximated arcs,
// then tries a closed form and otherwise skins the sections and fits the boundaries to the rails.
// The rails, and at times the center line, gain knots on the way. surface is set only on success.
long GkCircularCrossSectionFSG::CreateSurfaceFromCurves(const GkContext& context, GkBSplineCurve& centerLine,
                                                        GkBSplineCurve& rail1, GkBSplineCurve& rail2,
                                                        double tolerance, int endTangents, GkSurface*,
                                                        GkBSplineCurve*, GkSurface*, GkBSplineCurve*,
                                                        GkBSplineSurface*& surface)
{
    GkTA<GkBSplineCurve*> sections(0, nullptr, 0);
    // The guard frees the sections on every return, so a section must be out of its own guard's
    // hands once it is in this list.
    GkObjsDelete<GkBSplineCurve*> sectionsGuard(&sections);
    GkTA<double> parameters(0, nullptr, 0);
    GkTA<double> k1(0, nullptr, 0), k2(0, nullptr, 0);
    GKFC_CHECK(my_distinct_knots(rail1, k1));
    GKFC_CHECK(my_distinct_knots(rail2, k2));
    if (k1.GetSize() != k2.GetSize()) {
        GkTA<GkBSplineCurve*> curves(0, nullptr, 0);
        curves.Add(&rail1);
        curves.Add(&rail2);
        curves.Add(&centerLine);
        GKFC_CHECK(GkBSplineCurve::SyncronizeKnotsOfCurves(curves, 1e-6, 0.0));
    }
    GKFC_CHECK(my_prepare_knots(rail1, rail2, k1));
    unsigned long const n = k1.GetSize();
    // Closedness is judged ten times more strictly than the surface tolerance.
    int const closed = centerLine.IsPeriodic(rail1.GetNaturalInterval(), tolerance / 10.0);

    std::vector<GkCircularKnot> knots(n);
    // smallest starts far above the counts it will meet, so that the first one replaces it;
    // together the two tell whether the sections disagree.
    unsigned long largest = 0, smallest = 1000000;
    for (unsigned long i = 0; i < n; ++i) {
        double const t = k1[i];
        GkCircularKnot& info = knots[i];
        info.hasSection = 0;
        info.degenerate = 0;
        GkVector3d c, p1, p2;
        GKFC_CHECK(centerLine.EvaluatePoint(t, c));
        GKFC_CHECK(rail1.EvaluatePoint(t, p1));
        GKFC_CHECK(rail2.EvaluatePoint(t, p2));
        info.rail1 = p1;
        info.rail2 = p2;
        GkBSplineCurve* section = nullptr;
        // Where the rails meet within the tolerance an arc has no plane or angle, so a point curve
        // stands in for it. It still counts towards largest and smallest, since it has to match
        // the other sections later.
        if ((p1 - p2).Length() < tolerance) {
            GKFC_CHECK(GkBSplineCurve::CreatePointCurve(context, p1, 2, section));
            unsigned long const count = section->GetNumberOfUniqueKnots();
            largest = count > largest ? count : largest;
            smallest = count < smallest ? count : smallest;
            info.hasSection = 1;
            info.degenerate = 1;
            parameters.Add(t);
            sections.Add(section);
            continue;
        }
        double const r1 = (p1 - c).Length(), r2 = (p2 - c).Length();
        if (r1 < 1e-12 || r2 < 1e-12)
            GKFC_FAIL(1001);
        // The knot is passed over, not refused: with r1 = 10 and r2 = 12 there is no section here
        // and the skin spans the gap between its neighbours.
        if (std::fabs(r1 - r2) > r1 / 10.0)
            continue;
        // The radii were compared just above, so the frame is told not to check them.
        long status = my_section_frame(c, p1, p2, 0, m_bComplement, info.placement, info.r1, info.r2, info.angle,
                                       info.normal);
        if (status != 1000)
            return status;
        // Copying the first section makes both ends of a closed surface the same curve, free of
        // rounding differences.
        int const copyOfFirst = closed && i == n - 1;
        // A closed center line ends on its first section: without one there is nothing to close it with.
        if (copyOfFirst && !sections.GetSize())
            GKFC_FAIL(1001);
        if (copyOfFirst) {
            GKFC_CHECK(my_copy_bspline(context, sections[0], section));
        } else if (m_bApproximateArcs) {
            GKFC_CHECK(GkBSplineCurve::ApproximateArc(context, 3, nullptr, info.placement, info.r1, 0.0,
                                                      info.angle * 180.0 / kPi, m_dArcTolerance, section));
            unsigned long const count = section->GetNumberOfUniqueKnots();
            largest = count > largest ? count : largest;
            smallest = count < smallest ? count : smallest;
        } else {
            GKFC_CHECK(GkBSplineCurve::CreateCircleSegment(context, 3, info.placement, info.r1, 0.0,
                                                           info.angle * 180.0 / kPi, GK_NURB_CIRCLE_QUADRATIC, section));
        }
        // Holds the section until the list takes it, since the checks below may return early.
        GkObjDelete sectionGuard(section);
        // The arc has radius r1 and so misses the second rail point by about |r1 - r2|. At a
        // tolerance of 0.001, a gap of 0.002 is closed by moving the end points, while one of
        // 0.005 replaces the arc by a new curve.
        if (std::fabs(info.r1 - info.r2) > 1e-8) {
            GkExtent1d const natural = section->GetNaturalInterval();
            GkVector3d d0[2], d1[2];
            // The end derivatives are read while the arc still exists, because the second branch
            // deletes it.
            GKFC_CHECK(section->Evaluate(natural.GetMin(), 1, 0, d0));
            GKFC_CHECK(section->Evaluate(natural.GetMax(), 1, 1, d1));
            if (std::fabs(info.r1 - info.r2) < 4.0 * tolerance) {
                GKFC_CHECK(section->EditEndPoint(p1, 1, nullptr));
                GKFC_CHECK(section->EditEndPoint(p2, 0, nullptr));
            } else {
                // The guard lets go before the delete; otherwise the same curve would be freed
                // twice.
                sectionGuard.Clear();
                delete section;
                section = nullptr;
                GkTA<GkVector3d> points(0, nullptr, 0), tangents(0, nullptr, 0);
                points.Add(p1);
                points.Add(p2);
                tangents.Add(d0[1]);
                tangents.Add(d1[1]);
                // The new curve is a cubic through both rail points whose end tangents start from
                // those of the arc.
                GKFC_CHECK(GkBSplineCurve::FairBlendCurveDerivatives(points, tangents, nullptr, 0));
                GKFC_CHECK(GkBSplineCurve::CreateInterpolatingCurve(context, GK_PARAM_CHORD_LENGTH, 3, 3, points, tangents, nullptr, 1,
                                                                    section));
                sectionGuard.SetObj(section);
            }
        }
        // A copy of the first section is already mirrored; doing it again would turn it back.
        if (m_bMirror && !copyOfFirst) {
            // my_mirror_section deletes the old section and puts another in its place, so the
            // guard must not hold the old pointer meanwhile.
            sectionGuard.Clear();
            status = my_mirror_section(context, p1, p2, info.normal, section);
            if (status != 1000) {
                delete section;
                return status;
            }
            sectionGuard.SetObj(section);
        }
        sectionGuard.Clear();
        info.hasSection = 1;
        parameters.Add(t);
        sections.Add(section);
    }

    // Separately fitted arcs can end up with different knot counts. This pass brings them to the
    // largest count, and is skipped when they already agree.
    if (m_bApproximateArcs && largest != smallest && largest >= 2) {
        unsigned long const target = largest;
        unsigned long s = 0;
        for (unsigned long i = 0; i < n; ++i) {
            GkCircularKnot& info = knots[i];
            if (!info.hasSection)
                continue;
            // s counts sections while i counts knots: if the knot at i = 1 was passed over, i = 2
            // takes sections[1]. The reference makes an assignment below replace the entry in the
            // list itself.
            GkBSplineCurve*& section = sections[s++];
            // s has been advanced already, so s > 1 means that an earlier section exists to copy.
            int const lastOfClosed = closed && i == n - 1 && s > 1;
            // Drawing these again as arcs of radius r1 would pull their ends off the second rail,
            // so they receive extra knots instead.
            int const refit = !info.degenerate && !lastOfClosed && std::fabs(info.r1 - info.r2) >= tolerance;
            // Inserting N - 2 knots brings only a two-knot section (a point or a
            // fitted cubic) to N; a section with more knots is left as it is.
            if (refit && section->GetNumberOfUniqueKnots() != 2)
                continue;
            if (info.degenerate || refit) {
                if (target > 2) {
                    GkExtent1d const natural = section->GetNaturalInterval();
                    GkTA<double> inserted(0, nullptr, 0);
                    // Spreads target - 2 knots evenly inside the interval: for a target of 5 on 0
                    // to 1 they are 0.25, 0.5 and 0.75, which with the two ends makes five.
                    for (unsigned long m = 0; m + 2 < target; ++m)
                        inserted.Add(natural.GetMin() + natural.GetLength() * (double)(m + 1) / (double)(target - 1));
                    GKFC_CHECK(section->InsertKnots(inserted));
                }
            } else if (lastOfClosed) {
                GkBSplineCurve* copy = nullptr;
                // The first section has had its turn in this loop, so the copy carries its final
                // knots. It is made before the old one is deleted, which leaves the list valid if
                // copying fails.
                GKFC_CHECK(my_copy_bspline(context, sections[0], copy));
                delete section;
                section = copy;
            } else if (section->GetNumberOfUniqueKnots() != target) {
                unsigned long count = target + 2;
                GkBSplineCurve* made = nullptr;
                GKFC_CHECK(GkBSplineCurve::ApproximateArc(context, 3, &count, info.placement, info.r1, 0.0,
                                                          info.angle * 180.0 / kPi, m_dArcTolerance, made));
                delete section;
                section = made;
                // The arc was redrawn from the stored frame, which knows nothing of the mirroring
                // done in the first pass.
                if (m_bMirror) {
                    long const status = my_mirror_section(context, info.rail1, info.rail2, info.normal, section);
                    if (status != 1000)
                        return status;
                }
            }
        }
    }

    // Happens when the radii were too different at every knot.
    if (!sections.GetSize())
        GKFC_FAIL(1001);
    GkBSplineSurface* made = nullptr;
    GKFC_CHECK(my_closed_form_surface(context, centerLine, rail1, rail2, sections, made));
    if (made) {
        surface = made;
        return 1000;
    }
    GkBSplineSurface* tangentSurfaces[2] = {nullptr, nullptr};
    // Frees both tangent surfaces on every return; an entry that was never made is null, which
    // delete accepts.
    struct TangentGuard {
        GkBSplineSurface** s;
        ~TangentGuard()
        {
            delete s[0];
            delete s[1];
        }
    } tangentGuard{tangentSurfaces};
    if (endTangents) {
        GkExtent1d const natural = centerLine.GetNaturalInterval();
        for (int k = 0; k < 2; ++k) {
            // The first round handles the start of the center line with the first section, the
            // second its end with the last section.
            GkBSplineCurve* section = k ? sections.GetLast() : sections[0];
            double const t = k ? natural.GetMax() : natural.GetMin();
            GkVector3d rd[2], cd[2];
            GKFC_CHECK(rail1.Evaluate(t, 1, k, rd));
            GKFC_CHECK(centerLine.Evaluate(t, 1, k, cd));
            GkBSplineCurve* moved = nullptr;
            GKFC_CHECK(section->CreateByScaleTransRot(context, rd[1], cd[1], rd[0], rd[1], 0.0, 0, moved));
            GkObjDelete movedGuard(moved);
            // The ruled strip between the end section and its moved copy gives the skinning the
            // direction in which to leave that section.
            GKFC_CHECK(GkBSplineSurface::CreateRuledSurface(context, *section, *moved, 0, tangentSurfaces[k]));
            GkExtent1d const sn = section->GetNaturalInterval();
            // The strip's u range is set to the section's own, so that one parameter means the
            // same point on both.
            tangentSurfaces[k]->AdjustSTEPUVDomain(
                GkExtent2d(GkVector2d(sn.GetMin(), 0.0), GkVector2d(sn.GetMax(), 1.0)));
        }
        // Halves the first and the last span of both rails. The sections exist by now, so no
        // section is added at these knots.
        GKFC_CHECK(rail1.InsertOneKnot(0.5 * (k1[0] + k1[1]), 1));
        GKFC_CHECK(rail1.InsertOneKnot(0.5 * (k1[n - 2] + k1[n - 1]), 1));
        GKFC_CHECK(rail2.InsertOneKnot(0.5 * (k1[0] + k1[1]), 1));
        GKFC_CHECK(rail2.InsertOneKnot(0.5 * (k1[n - 2] + k1[n - 1]), 1));
    }
    // The skinning's two curve slots take cross tangents at the first and last
    // section, not guides: rails there would pull the surface off themselves.
    GKFC_CHECK(GkBSplineSurface::CreateSkinnedSurface(context, sections, 0, 0, tolerance, nullptr, nullptr, 0,
                                                      &parameters, endTangents ? tangentSurfaces : nullptr, made, 3));
    GkBSplineSurface* across = nullptr;
    // made has been taken over by this call, whether it succeeds or not.
    GKFC_CHECK(my_sections_across(made, across));
    long const status = my_follow_rails(context, *across, rail1, rail2, tolerance);
    // my_follow_rails does not take the surface over, so it is freed here when that step fails.
    if (status != 1000) {
        delete across;
        return status;
    }
    surface = across;
    return 1000;
}

// ---- blend curve ------------------------------------------------------------------------------------

GkBlendCurveCrossSectionFSG::GkBlendCurveCrossSectionFSG(double blendScale, unsigned long continuity)
    : GkFilletSurfaceGenerator(), m_ulContinuity((uint32_t)continuity), m_dBlendScale(blendScale)
{
}

GkBlendCurveCrossSectionFSG::~GkBlendCurveCrossSectionFSG() {}

// Builds a curve between the rail points that leaves each along the end direction of a helper arc,
// and at higher continuity also follows the surfaces' derivatives there. Without both uv points it
// falls back to tangents alone. section is set only on success and belongs to the caller.
long GkBlendCurveCrossSectionFSG::CreateCrossSection(const GkContext& context, GkSurface* surface1,
                                                     GkSurface* surface2, GkVector2d* uv1, GkVector2d* uv2,
                                                     GkVector3d center, GkVector3d rail1, GkVector3d rail2,
                                                     double tolerance, GkBSplineCurve*& section)
{
    // Coinciding rail points give no frame, so a point curve is returned before one is attempted.
    if ((rail1 - rail2).Length() < tolerance) {
        GkBSplineCurve* made = nullptr;
        GKFC_CHECK(GkBSplineCurve::CreatePointCurve(context, rail1, 2, made));
        section = made;
        return 1000;
    }
    GkAxis2Placement placement;
    double r1 = 0.0, r2 = 0.0, a = 0.0;
    GkVector3d n;
    // The radii are not compared: the arc serves only for its end directions, and the curve itself
    // is put through the rail points.
    long status = my_section_frame(center, rail1, rail2, 0, 0, placement, r1, r2, a, n);
    if (status != 1000)
        return status;
    GkBSplineCurve* guide = nullptr;
    // A fit a hundred times coarser than the tolerance will do for a curve of which only the end
    // tangents are read.
    GKFC_CHECK(GkBSplineCurve::ApproximateArc(context, 3, nullptr, placement, r1, 0.0, a * 180.0 / kPi,
                                              100.0 * tolerance, guide));
    GkTA<GkVector3d> points(0, nullptr, 0), tangents(0, nullptr, 0), derivatives(0, nullptr, 0);
    {
        // The block ends the guide's life as soon as its tangents are known, on early returns as
        // well.
        GkObjDelete guideGuard(guide);
        GkExtent1d const natural = guide->GetNaturalInterval();
        GkVector3d d0[2], d1[2];
        GKFC_CHECK(guide->Evaluate(natural.GetMin(), 1, 0, d0));
        GKFC_CHECK(guide->Evaluate(natural.GetMax(), 1, 1, d1));
        // Unit length removes the influence of the arc's parametrization before the tangents are
        // used further.
        GKFC_CHECK(d0[1].Unitize());
        GKFC_CHECK(d1[1].Unitize());
        points.Add(rail1);
        points.Add(rail2);
        tangents.Add(d0[1]);
        tangents.Add(d1[1]);
        if (m_ulContinuity > 1 && uv1 && uv2) {
            if (!surface1 || !surface2)
                GKFC_FAIL(1006);
            GkVector2d duv1, duv2;
            // Expresses each end tangent as a uv direction on its surface, the form in which
            // ComputeHigherOrderDerivs takes it.
            GKFC_CHECK(surface1->DropVectors(*uv1, 1, 1, 1, &tangents[0], &duv1));
            GKFC_CHECK(surface2->DropVectors(*uv2, 1, 1, 1, &tangents[1], &duv2));
            if (m_ulContinuity == 2 || m_ulContinuity == 3) {
                GkVector3d s1, s2, t1, t2;
                int const third = m_ulContinuity == 3;
                GKFC_CHECK(surface1->ComputeHigherOrderDerivs(*uv1, duv1, s1, third ? &t1 : nullptr, nullptr));
                GKFC_CHECK(surface2->ComputeHigherOrderDerivs(*uv2, duv2, s2, third ? &t2 : nullptr, nullptr));
                // The order matters: the scaling below treats the first two entries as second
                // derivatives and those after them as third.
                derivatives.Add(s1);
                derivatives.Add(s2);
                if (third) {
                    derivatives.Add(t1);
                    derivatives.Add(t2);
                }
            }
        }
    }
    // A null pointer, not an empty array, tells the calls below that there are no higher
    // derivatives.
    GkTA<GkVector3d>* d = derivatives.GetSize() ? &derivatives : nullptr;
    GKFC_CHECK(GkBSplineCurve::FairBlendCurveDerivatives(points, tangents, d, 0));
    double const s = m_dBlendScale;
    // The nth derivative is scaled by the nth power of s, as for a curve run through s times as
    // fast: s = 2 doubles the tangents and multiplies second derivatives by 4 and third by 8. This
    // follows FairBlendCurveDerivatives, which works on the unscaled values.
    tangents[0] = s * tangents[0];
    tangents[1] = s * tangents[1];
    for (unsigned long i = 0; i < derivatives.GetSize(); ++i)
        derivatives[i] = (i < 2 ? s * s : s * s * s) * derivatives[i];
    // The degree is one less than the number of end conditions: two points and two tangents give
    // 3, two second derivatives more give 5, and two third derivatives more give 7.
    unsigned long const degree = derivatives.GetSize() == 4 ? 7 : (derivatives.GetSize() == 2 ? 5 : 3);
    GkBSplineCurve* made = nullptr;
    GKFC_CHECK(GkBSplineCurve::CreateInterpolatingCurve(context, GK_PARAM_CHORD_LENGTH, 3, degree, points, tangents, d, 0, made));
    section = made;
    return 1000;
}

long GkBlendCurveCrossSectionFSG::CreateSurface(GkFilletSolver& solver, GkBSplineCurve* centerLine,
                                                GkBSplineCurve* rail1, GkBSplineCurve* rail2,
                                                const GkTA<GkTsectPnt*>&, GkSurface* surface1,
                                                GkBSplineCurve* uvCurve1, GkSurface* surface2,
                                                GkBSplineCurve* uvCurve2, GkBSplineSurface*& surface)
{
    // The uv curves may be null; the sections are then built from tangents alone.
    if (!centerLine || !rail1 || !rail2)
        GKFC_FAIL(1006);
    int const endTangents = solver.GetSolverType() == 1 ? 1 : 0;
    GKFC_CHECK(CreateSurfaceFromCurves(solver.GetCreationContext(), *centerLine, *rail1, *rail2,
                                       solver.GetApproximationTol(), endTangents, surface1, uvCurve1, surface2,
                                       uvCurve2, surface));
    return 1000;
}

int GkBlendCurveCrossSectionFSG::GetFilletSurfaceGeneratorType() const { return 3; }

// Every knot gets a section from CreateCrossSection, so k1, parameters and sections keep the same
// numbering. A closed form is tried first, and the skin is made only when there is none. The rails
// may gain knots in my_prepare_knots.
long GkBlendCurveCrossSectionFSG::CreateSurfaceFromCurves(const GkContext& context, GkBSplineCurve& centerLine,
                                                          GkBSplineCurve& rail1, GkBSplineCurve& rail2,
                                                          double tolerance, int /*endTangents*/, GkSurface* surface1,
                                                          GkBSplineCurve* uvCurve1, GkSurface* surface2,
                                                          GkBSplineCurve* uvCurve2, GkBSplineSurface*& surface)
{
    GkTA<GkBSplineCurve*> sections(0, nullptr, 0);
    GkObjsDelete<GkBSplineCurve*> sectionsGuard(&sections);
    GkTA<double> parameters(0, nullptr, 0);
    GkTA<double> k1(0, nullptr, 0), k2(0, nullptr, 0);
    GKFC_CHECK(my_distinct_knots(rail1, k1));
    GKFC_CHECK(my_distinct_knots(rail2, k2));
    // Rails whose distinct knots differ in number are refused here, whereas the circular generator
    // synchronizes them.
    if (k1.GetSize() != k2.GetSize())
        GKFC_FAIL(1001);
    GKFC_CHECK(my_prepare_knots(rail1, rail2, k1));
    unsigned long const n = k1.GetSize();
    int const closed = centerLine.IsPeriodic(rail1.GetNaturalInterval(), tolerance / 10.0);
    for (unsigned long i = 0; i < n; ++i) {
        double const t = k1[i];
        GkVector3d c, p1, p2;
        GKFC_CHECK(centerLine.EvaluatePoint(t, c));
        GKFC_CHECK(rail1.EvaluatePoint(t, p1));
        GKFC_CHECK(rail2.EvaluatePoint(t, p2));
        GkVector2d uv1, uv2;
        // One uv curve alone is of no use, since the higher derivatives are taken at both ends or
        // not at all.
        int const haveUV = uvCurve1 && uvCurve2;
        if (haveUV) {
            GkVector3d q1, q2;
            // The uv curves are read at the rails' own t, so they must share the rails'
            // parametrization. Their points carry u in x and v in y; z is ignored.
            GKFC_CHECK(uvCurve1->EvaluatePoint(t, q1));
            GKFC_CHECK(uvCurve2->EvaluatePoint(t, q2));
            uv1 = GkVector2d(q1.x, q1.y);
            uv2 = GkVector2d(q2.x, q2.y);
        }
        GkBSplineCurve* section = nullptr;
        // A closed center line ends on an exact copy of its first section, so the seam has no gap
        // from rounding.
        if (closed && i == n - 1 && sections.GetSize()) {
            GKFC_CHECK(my_copy_bspline(context, sections[0], section));
        } else {
            long const status = CreateCrossSection(context, surface1, surface2, haveUV ? &uv1 : nullptr,
                                                   haveUV ? &uv2 : nullptr, c, p1, p2, tolerance, section);
            if (status != 1000)
                GKFC_FAIL(status);
        }
        parameters.Add(t);
        sections.Add(section);
    }
    GkBSplineSurface* made = nullptr;
    GKFC_CHECK(my_closed_form_surface(context, centerLine, rail1, rail2, sections, made));
    if (made) {
        surface = made;
        return 1000;
    }
    // Rails that close on themselves share their first and last points, so the last section is
    // replaced by a copy of the first even when the center line was not found periodic. A single
    // section is left alone.
    if (rail1.IsClosed(rail1.GetNaturalInterval(), 0.0) && rail2.IsClosed(rail2.GetNaturalInterval(), 0.0) &&
        sections.GetSize() > 1) {
        GkBSplineCurve* copy = nullptr;
        GKFC_CHECK(my_copy_bspline(context, sections[0], copy));
        // The copy exists before the old section is deleted, and the entry is overwritten at once,
        // so the guard never meets a freed pointer.
        delete sections.GetLast();
        sections[sections.GetSize() - 1] = copy;
    }
    // The skinning's two curve slots take cross tangents at the first and last
    // section, not guides: rails there would pull the surface off themselves.
    GKFC_CHECK(GkBSplineSurface::CreateSkinnedSurface(context, sections, 1, 0, tolerance, nullptr, nullptr, 0,
                                                      &parameters, nullptr, made, 3));
    // Hands made over: it either becomes surface, with u along the rails, or is deleted.
    return my_sections_across(made, surface);
}
