// Cutting traced fillets back to where they belong: rails trimmed to their
// processed ends, and a fillet between two faces split into one piece per
// stretch where both rails lie on their faces. Also the clipped-radius
// equation of the constant-distance solver at a parameter boundary.

#include "GkFilletSolver.h"

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkCurveClass.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkFilletStandardSolver.h"
#include "GkIsoCurve.h"
#include "GkLoopuse.h"
#include "GkOffsetSurface.h"
#include "GkSArray.h"
#include "gkos_math.h"

namespace {

#define GK_FILLET_SOURCE "GkFilletSolver"
#include "GkFilletSolverInternal.h"

// An interval counts as good when its interior class is 102 or 103; the search below skips other
// classes. The start and end classes of the interval are not looked at here.
int my_is_good(const GkCurveInterval& interval)
{
    GkPointClassType const c = interval.m_sInteriorClass.GetPointClass();
    return c == 102 || c == 103;
}

// Interval ends that agree within a relative tolerance count as one.
int my_ends_agree(double a, double b)
{
    // The allowance grows with the larger magnitude: near 0 it is about 1e-12, at 1000 about 1e-9,
    // so long parameter ranges are not held to a gap below their rounding.
    double const m = gkos_Fabs(a) > gkos_Fabs(b) ? gkos_Fabs(a) : gkos_Fabs(b);
    return gkos_Fabs(a - b) <= 1e-12 * (1.0 + m);
}

} // namespace

// The outcome is in found, since the status is 1000 either way. The search starts at from itself,
// so a caller moving on passes its current index plus one. When nothing is found, index keeps its
// old value, and a null classification counts as nothing found.
long my_find_next_good_interval(GkCurveClass* classification, unsigned long from, int& found, unsigned long& index)
{
    found = 0;
    if (!classification)
        return 1000;
    for (unsigned long k = from; k < classification->GetSize(); ++k)
        if (my_is_good((*classification)[k])) {
            found = 1;
            index = k;
            break;
        }
    return 1000;
}

// Returns 1 when the two faces at a manifold edge are tangent, judged at one sample parameter for
// the whole edge. The output opposite is written only in that case; on a return of 0 it keeps what
// the caller put there.
int my_test_manifold_tangent_edge(GkEdge* edge, int& opposite, double tolerance)
{
    if (!edge || !edge->IsManifold())
        return 0;
    double const t = edge->GetInterval().Evaluate(0.34);
    GkEdgeuse* const primary = edge->GetPrimaryEdgeuse();
    GkEdgeuse* const radial = primary ? primary->GetRadial() : nullptr;
    // The mate of the radial edgeuse supplies the second face's side of the edge, so uses[0] and
    // uses[1] give one binormal and one normal from either side.
    GkEdgeuse* const other = radial ? radial->GetMate() : nullptr;
    if (!primary || !other)
        return 0;
    GkEdgeuse* const uses[2] = {primary, other};
    GkVector3d B[2], N[2];
    for (int i = 0; i < 2; ++i) {
        GkVector3d point;
        long const status = uses[i]->EvaluateBinormal(t, 0, point, B[i], nullptr, &N[i], nullptr);
        if (status != 1000)
            MY_REPORT(status);
        // A faceuse of orientation 2 has its normal turned round, so that the sign compared at the
        // end follows the faceuses and not the bare surfaces.
        GkFaceuse* const faceuse = uses[i]->GetFaceuse();
        if (faceuse && faceuse->GetOrientation() == 2)
            N[i] = -1.0 * N[i];
    }
    // The second side's binormal lies in the first face's tangent plane when the faces are
    // tangent, which makes the product 0. For unit vectors and faces at a right angle it is 1 or
    // -1, well above the tolerances of 0.01 and 0.0001 used by the trimming.
    if (gkos_Fabs(B[1].Dot(N[0])) > tolerance)
        return 0;
    opposite = N[0].Dot(N[1]) < 0.0 ? 1 : 0;
    return 1;
}

// Cuts the rail's 3D curve and the UV curves of both its edgeuses to one extent, so that the three
// keep running over the same parameter range. The pieces are checked before the first cut, so a
// rail lacking one of them is refused while still whole.
static long my_trim_rail(GkFilletEdge* rail, const GkExtent1d& extent)
{
    GkCurve* const curve = rail ? rail->GetCurve() : nullptr;
    GkEdgeuse* const primary = rail ? rail->GetPrimaryEdgeuse() : nullptr;
    GkEdgeuse* const mate = primary ? primary->GetMate() : nullptr;
    GkBSplineCurve* const uvPrimary = primary ? primary->GetUVTrimCurve() : nullptr;
    GkBSplineCurve* const uvMate = mate ? mate->GetUVTrimCurve() : nullptr;
    if (!curve || !curve->IsKindOf(14033) || !uvPrimary || !uvMate)
        MY_FAIL(1006);
    GkExtent1d e = extent;
    MY_CHECK(curve->Trim(e));
    // The extent is copied afresh before a trim, so whatever an earlier Trim did to its argument
    // cannot reach the next curve.
    e = extent;
    MY_CHECK(uvPrimary->Trim(e));
    // Both edgeuses may hold the same UV curve, which must then be trimmed once only.
    if (uvMate != uvPrimary) {
        e = extent;
        MY_CHECK(uvMate->Trim(e));
    }
    // The interval is read back from the trimmed curve instead of being taken from the request, so
    // edge and curve agree on the range that was really cut.
    rail->SetInterval(curve->GetNaturalInterval());
    return 1000;
}

long GkFilletSolver::TrimRails()
{
    for (unsigned long i = 0; i < m_aFilletGeoms.GetSize(); ++i)
        MY_CHECK(m_aFilletGeoms[i]->TrimRailCurves());
    return 1000;
}

// The classification of a rail's 3D curve against its original face, owned
// by the rail from then on.
static long my_classify_rail(GkFilletSolver& solver, GkFilletEdge* rail, GkCurveClass*& classification)
{
    // Cleared first, and set again only at the very end, so a caller sees a pointer only after the
    // classification has succeeded.
    classification = nullptr;
    GkCurve* const curve = rail ? rail->GetCurve() : nullptr;
    GkEdgeuse* const primary = rail ? rail->GetPrimaryEdgeuse() : nullptr;
    GkEdgeuse* const mate = primary ? primary->GetMate() : nullptr;
    GkFace* const face = rail ? rail->GetOriginalFace() : nullptr;
    if (!curve || !mate || !face)
        MY_FAIL(1006);
    GkCurveClass* const made = new (solver.GetCreationContext())
        GkCurveClass(curve, curve->GetNaturalInterval(), mate->GetUVTrimCurve(), solver.GetApproximationTol(), 0,
                     nullptr);
    // The rail gets the new object before the old one is deleted, so it never points at freed
    // memory. Pointers to the earlier classification become invalid here. Because the rail owns
    // the new one before CurveOnClassify runs, a failure there does not leak it.
    GkCurveClass* const old = rail->GetCurveClass();
    rail->SetCurveClass(made);
    delete old;
    MY_CHECK(face->CurveOnClassify(1, *made, 1, nullptr));
    classification = made;
    return 1000;
}

// An end is sharp when both rails stop at class 103 on an edge and neither edge passes the
// tangency test. One missing object, an object of another kind or one tangent edge is enough for
// 0. A non-manifold edge fails the tangency test and therefore counts as sharp.
static int my_sharp_end(const GkPointClass& a, const GkPointClass& b, double tolerance)
{
    if (a.GetPointClass() != 103 || b.GetPointClass() != 103)
        return 0;
    GkObject* const objects[2] = {a.GetObject(), b.GetObject()};
    for (int i = 0; i < 2; ++i) {
        int opposite = 0;
        GkEdge* const edge = objects[i] && objects[i]->IsKindOf(16006) ? static_cast<GkEdge*>(objects[i]) : nullptr;
        if (!edge || my_test_manifold_tangent_edge(edge, opposite, tolerance))
            return 0;
    }
    return 1;
}

// Sweeps the good intervals of the two rails in step, pairs those that overlap, turns the pairs
// into one extent per rail and piece, and passes these to SplitFilletGeom. The classifications
// stay owned by the rails, so they must not be deleted here.
long GkFilletSolver::SplitAndTrimFilletSurface(unsigned long index, GkBoundaryTrimmingType trimming)
{
    if (index >= m_aFilletGeoms.GetSize())
        MY_FAIL(1006);
    GkFilletGeom* const geom = m_aFilletGeoms[index];
    GkCurveClass* classes[2] = {nullptr, nullptr};
    for (unsigned long i = 0; i < 2; ++i)
        MY_CHECK(my_classify_rail(*this, geom->GetRail(i), classes[i]));
    GkCurve* const curves[2] = {geom->GetRail(0)->GetCurve(), geom->GetRail(1)->GetCurve()};

    GkTA<unsigned long> pairs0(0, nullptr, 0), pairs1(0, nullptr, 0);
    int foundA = 0, foundB = 0;
    unsigned long a = 0, b = 0;
    my_find_next_good_interval(classes[0], 0, foundA, a);
    my_find_next_good_interval(classes[1], 0, foundB, b);
    // With rail 0 good on [0,4] and [6,10] and rail 1 good on [1,8], the first pair overlaps on
    // [1,4]. Rail 0 ends first and moves on, giving a second pair on [6,8]; then rail 1 moves,
    // finds nothing more, and the sweep ends with two pairs.
    while (foundA && foundB) {
        GkExtent1d const A = (*classes[0])[a].m_sExtent;
        GkExtent1d const B = (*classes[1])[b].m_sExtent;
        if (!A.AreDisjoint(B)) {
            // Type 1 measures both rails over the common stretch and type 2 over the joined one;
            // otherwise each rail is measured over its own interval.
            GkExtent1d ca = A, cb = B;
            if (trimming == 1) {
                A.Intersect(B, ca);
                cb = ca;
            } else if (trimming == 2) {
                A.Union(B, ca);
                cb = ca;
            }
            // A pair is dropped as soon as the stretch on either rail is shorter than the
            // approximation tolerance, which keeps mere touching of two intervals from becoming a
            // piece.
            if (!(curves[0]->ApproximateLength(ca, 5) < m_dApproximationTol ||
                  curves[1]->ApproximateLength(cb, 5) < m_dApproximationTol)) {
                pairs0.Add(a);
                pairs1.Add(b);
            }
        }
        // The interval that ends first can meet nothing further on the other rail, so that rail
        // advances. Equal ends advance both rails, and the tolerance prevents a rounding
        // difference from pairing a used-up interval with the next one.
        int const same = my_ends_agree(A.GetMax(), B.GetMax());
        int const moveA = same || A.GetMax() < B.GetMax();
        int const moveB = same || B.GetMax() < A.GetMax();
        if (moveA) {
            my_find_next_good_interval(classes[0], a + 1, foundA, a);
            if (!foundA)
                break;
        }
        if (moveB) {
            my_find_next_good_interval(classes[1], b + 1, foundB, b);
            if (!foundB)
                break;
        }
    }
    // With no pair left there is no fillet to keep. The surface is deleted and its pointer
    // cleared, while the geometry keeps its place in the array so that other indices still hold.
    if (pairs0.GetSize() == 0) {
        delete geom->GetFilletSurface();
        geom->SetFilletSurface(nullptr);
        return 1000;
    }
    GkSArray<GkExtent1d> extents0(0, nullptr, 0), extents1(0, nullptr, 0);
    GkBoundaryTrimmingType startType = trimming, endType = trimming;
    // Type 0 makes a single piece over the whole classified intervals, however many pairs were
    // found; the first pair then supplies only the end classes.
    unsigned long const count = trimming == 0 ? 1 : pairs0.GetSize();
    for (unsigned long p = 0; p < count; ++p) {
        const GkCurveInterval& A = (*classes[0])[pairs0[p]];
        const GkCurveInterval& B = (*classes[1])[pairs1[p]];
        GkExtent1d ea = trimming == 0 ? classes[0]->GetInterval() : A.m_sExtent;
        GkExtent1d eb = trimming == 0 ? classes[1]->GetInterval() : B.m_sExtent;
        // Type 1 already is the fallback. For the other types an end that is not sharp on both
        // rails is changed to type 1, with a looser tangency tolerance at the start than at the
        // end.
        if (trimming != 1) {
            if (!my_sharp_end(A.m_sStartClass, B.m_sStartClass, 0.01))
                startType = (GkBoundaryTrimmingType)1;
            if (!my_sharp_end(A.m_sEndClass, B.m_sEndClass, 0.0001))
                endType = (GkBoundaryTrimmingType)1;
        }
        // For ea = [0,5] and eb = [1,4], type 1 at both ends gives both rails [1,4] and type 2
        // gives both [0,5]. Type 0 leaves an end as it was on each rail.
        double lo = ea.GetMin(), hi = ea.GetMax();
        if (startType == 1)
            lo = ea.GetMin() > eb.GetMin() ? ea.GetMin() : eb.GetMin();
        else if (startType == 2)
            lo = ea.GetMin() < eb.GetMin() ? ea.GetMin() : eb.GetMin();
        if (endType == 1)
            hi = ea.GetMax() < eb.GetMax() ? ea.GetMax() : eb.GetMax();
        else if (endType == 2)
            hi = ea.GetMax() > eb.GetMax() ? ea.GetMax() : eb.GetMax();
        if (startType == 1 || startType == 2) {
            ea = GkExtent1d(lo, ea.GetMax());
            eb = GkExtent1d(lo, eb.GetMax());
        }
        if (endType == 1 || endType == 2) {
            ea = GkExtent1d(ea.GetMin(), hi);
            eb = GkExtent1d(eb.GetMin(), hi);
        }
        extents0.Add(ea);
        extents1.Add(eb);
    }
    MY_CHECK(SplitFilletGeom(index, startType, endType, extents0, extents1, *classes[0], *classes[1]));
    return 1000;
}

// Makes n pieces from one geometry, with extent k of both rails going to piece k. Start and end
// types apply to all pieces alike. For n = 3 two copies are appended to the array and take extents
// 0 and 1, while the original keeps its index and takes extent 2.
long GkFilletSolver::SplitFilletGeom(unsigned long index, GkBoundaryTrimmingType startType,
                                     GkBoundaryTrimmingType endType, const GkSArray<GkExtent1d>& rail0Extents,
                                     const GkSArray<GkExtent1d>& rail1Extents, const GkCurveClass& rail0Class,
                                     const GkCurveClass& rail1Class)
{
    GK_ASSERT(rail0Extents.GetSize() == rail1Extents.GetSize());
    if (index >= m_aFilletGeoms.GetSize())
        MY_FAIL(1006);
    unsigned long const n =
        rail0Extents.GetSize() < rail1Extents.GetSize() ? rail0Extents.GetSize() : rail1Extents.GetSize();
    if (n == 0)
        return 1000;
    GkFilletGeom* const geom = m_aFilletGeoms[index];
    // The copies come first; the geometry itself is the last piece.
    GkTA<GkFilletGeom*> pieces(0, nullptr, 0);
    // The copies are taken before anything is cut, since a copy made later would start from a
    // geometry already trimmed to its own stretch.
    for (unsigned long k = 0; k + 1 < n; ++k) {
        GkFilletGeom* const copy = new GkFilletGeom(geom);
        m_aFilletGeoms.Add(copy);
        pieces.Add(copy);
    }
    pieces.Add(geom);
    const GkCurveClass* const classes[2] = {&rail0Class, &rail1Class};
    const GkSArray<GkExtent1d>* const extents[2] = {&rail0Extents, &rail1Extents};
    for (unsigned long k = 0; k < n; ++k) {
        GkFilletGeom* const piece = pieces[k];
        for (unsigned long r = 0; r < 2; ++r) {
            // The end classes are looked up in the classification of the uncut rail, at the
            // piece's own end parameters, and given to the piece before its rails are trimmed.
            GkExtent1d const e = (*extents[r])[k];
            GkPointClass start, end;
            MY_CHECK(classes[r]->FindPointClass(e.GetMin(), 0.0, start));
            MY_CHECK(classes[r]->FindPointClass(e.GetMax(), 0.0, end));
            MY_CHECK(piece->SetUpRailPoint(r, 0, e.GetMin(), &start));
            MY_CHECK(piece->SetUpRailPoint(r, 1, e.GetMax(), &end));
        }
        MY_CHECK(piece->CreateEndCurve(0, startType, nullptr));
        MY_CHECK(piece->CreateEndCurve(1, endType, nullptr));
        MY_CHECK(my_trim_rail(piece->GetRail(0), rail0Extents[k]));
        MY_CHECK(my_trim_rail(piece->GetRail(1), rail1Extents[k]));
        // A geometry may have no surface, in which case trimming its rails is enough.
        if (GkBSplineSurface* const surface = piece->GetFilletSurface()) {
            GkExtent2d domain = surface->GetNaturalUVDomain();
            GkExtent1d both;
            rail0Extents[k].Union(rail1Extents[k], both);
            GkVector2d lo = domain.GetMin(), hi = domain.GetMax();
            // The surface's first parameter runs along the rails. Under type 1 or 2 both rail
            // extents share this end, so the union gives exactly that value; under type 0 the
            // surface keeps its own limit. The second parameter is never cut.
            if (startType == 1 || startType == 2)
                lo.x = both.GetMin();
            if (endType == 1 || endType == 2)
                hi.x = both.GetMax();
            domain = GkExtent2d(lo, hi);
            MY_CHECK(surface->TrimWithDomain(domain));
        }
    }
    return 1000;
}

// ---- the clipped radius ----------------------------------------------------------------

GkFindClippedRadiusEFO::GkFindClippedRadiusEFO(GkFilletSolver* solver, unsigned long index, GkExtent2d* domains,
                                               GkSurfParamType direction, double isoValue, GkVector2d* uvPoints)
    : m_pClipped(nullptr), m_pOther(nullptr), m_eDirection(direction), m_dClippedOrientation(1.0),
      m_dOtherOrientation(1.0), m_sOtherDomain(domains[index ? 0 : 1]), m_dIsoValue(isoValue), m_dParameter(0.0),
      m_dTolerance(solver->GetApproximationTol()), m_pClippedUV(&uvPoints[index ? 1 : 0]),
      m_pOtherUV(&uvPoints[index ? 0 : 1]), m_dDistance(0.0)
{
    // Any nonzero index means side 1. The UV pointers set above refer into the caller's array,
    // which must outlive this object because Evaluate writes its solutions there.
    index = index ? 1 : 0;
    GkSurface* const clipped = solver->GetSurface(index);
    GkSurface* const other = solver->GetSurface(1 - index);
    // A surface that is not an offset surface leaves its pointer null, and Evaluate then fails
    // with 1006 before using it.
    if (clipped && clipped->IsKindOf(15400))
        m_pClipped = static_cast<GkOffsetSurface*>(clipped);
    if (other && other->IsKindOf(15400))
        m_pOther = static_cast<GkOffsetSurface*>(other);
    m_dClippedOrientation = solver->GetOrientation(index);
    m_dOtherOrientation = solver->GetOrientation(1 - index);
    // Direction 0 holds the first parameter at the iso value and leaves the second free; any other
    // direction does the reverse. The free one is the starting guess on the iso curve.
    m_dParameter = direction == 0 ? m_pClippedUV->y : m_pClippedUV->x;
    // The type is tested before the cast because only the constant-distance solver has a distance
    // to read. With any other solver the target stays 0.
    if (solver->GetSolverType() == 7)
        m_dDistance = static_cast<GkConstantDistanceFS*>(solver)->GetDistance();
}

GkFindClippedRadiusEFO::~GkFindClippedRadiusEFO() {}

// For a trial radius, finds where the clipped surface's iso curve meets the other offset surface,
// and measures the distance between the matching points on the two base surfaces. The arguments
// other and parameter are both starting guess and result. The offset surfaces are left at the
// trial radius.
long GkFindClippedRadiusEFO::Meet(double radius, GkVector2d& other, double& parameter, double& distance)
{
    m_pClipped->SetOffsetDistance(m_dClippedOrientation * radius);
    m_pOther->SetOffsetDistance(m_dOtherOrientation * radius);
    GkIsoCurve iso(*m_pClipped, m_eDirection, m_dIsoValue, 1);
    iso.OnStack(m_pClipped->GetContext());
    int found = 0;
    double gap = 0.0;
    GkVector2d const start = other;
    MY_CHECK(m_pOther->LocalCurveIntersect(m_sOtherDomain, iso, iso.GetNaturalInterval(), m_dTolerance, start,
                                           parameter, found, other, parameter, gap));
    // No meeting is an ordinary answer for a trial radius, reported by status 1001.
    if (!found)
        return 1001;
    GkVector2d const uvClipped =
        m_eDirection == 0 ? GkVector2d(m_dIsoValue, parameter) : GkVector2d(parameter, m_dIsoValue);
    GkVector3d p, q;
    // An offset surface shares its parameters with its base, so the parameters of the meeting
    // point also give the two contact points. For perpendicular planes and radius 1 these lie
    // 1.4142 apart.
    MY_CHECK(m_pClipped->GetBaseSurface()->EvaluatePoint(uvClipped, p));
    MY_CHECK(m_pOther->GetBaseSurface()->EvaluatePoint(other, q));
    distance = (p - q).Length();
    return 1000;
}

// Gives the root search the contact distance minus the wanted distance, and its slope by the
// radius. A solved evaluation stores its parameters, so the next trial radius starts close to its
// answer; a failed one leaves the stored guess alone.
long GkFindClippedRadiusEFO::Evaluate(double radius, double& value, double& derivative, int& exact)
{
    exact = 0;
    if (!m_pClipped || !m_pOther)
        MY_FAIL(1006);
    GkVector2d other = *m_pOtherUV;
    double parameter = m_dParameter;
    double distance = 0.0;
    long const status = Meet(radius, other, parameter, distance);
    if (status != 1000)
        return status;
    *m_pOtherUV = other;
    m_dParameter = parameter;
    *m_pClippedUV = m_eDirection == 0 ? GkVector2d(m_dIsoValue, parameter) : GkVector2d(parameter, m_dIsoValue);
    value = distance - m_dDistance;
    if (gkos_Fabs(value) < 1e-12)
        exact = 1;
    // The second solve works on local copies, so the stored solution remains that of the requested
    // radius. The offset surfaces, however, are left at the radius plus 1e-5, so later users must
    // set their own offset.
    double second = 0.0;
    long const again = Meet(radius + 1e-5, other, parameter, second);
    if (again == 1001)
        MY_FAIL(1001);
    if (again != 1000)
        return again;
    // Since value already has the target subtracted, this is the difference of the two distances
    // over the step. For perpendicular planes it comes to about 1.4142.
    derivative = (second - m_dDistance - value) / 1e-5;
    return 1000;
}
