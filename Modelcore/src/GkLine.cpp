// Straight lines.

#include "GkLine.h"

#include "GkEllipse.h"
#include "GkSolutionArray.h"
#include "GkAxis2Placement.h"
#include "GkContext.h"
#include "GkCurveInternal.h"
#include "GkExtent3d.h"
#include "GkLineBoxInternal.h"
#include "GkPseudoBox.h"
#include "gkgu_tsect.h"
#include "gkos_math.h"
#include "gkos_memory.h"
#include "my_nurbs_crv.h"

#include <cfloat>
#include <cstdio>

namespace {

// The domain that marks an unbounded line.
constexpr double kUnbounded = 1234567.0;

} // namespace

// The line is held as point + t * scale * vector with t running over the domain, so the scale
// times the vector's length is the speed. Point (1,0,0), direction (0,1,0), scale 4 and domain 0
// to 1 give a line from (1,0,0) to (1,4,0). MakeNurb is not called here, so a B-spline record has
// to be asked for separately.
GkLine::GkLine(const GkVector3d& point, const GkVector3d& direction, const GkExtent1d& domain, double scale,
               unsigned long dim)
    : GkBSplineCurve(dim), m_vLinePoint(point), m_vLineVector(direction), m_AnalDomain(domain), m_dScale(scale)
{
    // A long direction is made unit and the scale alone sets the speed: a
    // caller passing a chord as direction and its length as scale gets the
    // chord once, not its length squared. A direction of length 1 or less
    // is kept as given.
    if (direction.Length() > 1.0 + 1e-12) {
        m_vLineVector.Unitize();
        if (m_vLineVector.Length() > 1.0 + 1e-12)
            gkos_ErrorMessage(1005L, GK_FILE, __LINE__, (unsigned short const*)"GK_ASSERT");
    }
    m_eCurveForm = GK_BSPLINE_FORM_POLYLINE;
}

// Builds an unbounded line whose vector carries both direction and speed: the length goes into the
// scale and the vector is then made unit. A vector (0,0,5) is kept as scale 5 and direction
// (0,0,1), so t = 1 still lies 5 units from the point.
GkLine::GkLine(const GkVector3d& point, const GkVector3d& vector, unsigned long dim, int makeNurb)
    : GkBSplineCurve(dim), m_vLinePoint(point), m_vLineVector(vector), m_AnalDomain(-kUnbounded, kUnbounded),
      m_dScale(vector.Length())
{
    // Written as a negated comparison so that a NaN length is reported too; a plain test for a
    // small length would let it through to Unitize.
    if (!(m_dScale > 1e-12))
        gkos_ErrorMessage(1005L, GK_FILE, __LINE__, (unsigned short const*)"GK_ASSERT");
    else
        m_vLineVector.Unitize();
    // Comes after the vector has been made unit, because MakeNurb evaluates the line at both
    // domain ends. With the vector (0,0,5) above and the point at the origin, the two poles lie at
    // z = -6172835 and z = 6172835.
    if (makeNurb) {
        long const status = GkLine::MakeNurb();
        if (status != 1000)
            GK_REPORT(status);
    }
    m_eCurveForm = GK_BSPLINE_FORM_POLYLINE;
}

// The line's own fields are copied by name, so a field added to the class has to be added to this
// list as well.
GkLine::GkLine(const GkLine& other)
    : GkBSplineCurve(other), m_vLinePoint(other.m_vLinePoint), m_vLineVector(other.m_vLineVector),
      m_AnalDomain(other.m_AnalDomain), m_dScale(other.m_dScale)
{
}

GkLine::~GkLine()
{
    // With an owned record the B-spline part sends the destroyed notice; it
    // goes out once either way.
    if (!m_pNurb || m_bNurbBorrowed) {
        // The slot is asked for before the notice goes out. If there was none, m_lDimension is
        // overwritten with kGkCurveCacheDropped; the base class destructors run after this body
        // and can still read it there. From that point the field no longer holds a dimension.
        int const heard = HasAttributeSlot();
        GkCurve::Notify(GK_NOTIFY_DESTROY, nullptr, nullptr);
        if (!heard)
            m_lDimension = kGkCurveCacheDropped;
    }
}

// Lets go of the B-spline record so that the analytic fields alone describe the line. A borrowed
// record is not freed, since the line does not own it, but the pointer is cleared in both cases.
// The return value tells whether there was a record, which EditParameterization uses to decide on
// building a new one.
int GkLine::my_DropRecord()
{
    if (!m_pNurb)
        return 0;
    if (!m_bNurbBorrowed)
        gkos_Free(m_pNurb, GetMemPool());
    m_pNurb = nullptr;
    m_bNurbBorrowed = 0;
    return 1;
}

long GkLine::GetType() const { return 14010; }

int GkLine::IsKindOf(long id) const { return id == 14010 || GkBSplineCurve::IsKindOf(id); }

// Makes the segment from start to end over the domain 0 to 1, with the chord's length as the
// scale. From (0,0,0) to (3,4,0) the scale is 5 and the direction (0.6,0.8,0), so t = 1 gives
// (3,4,0) again. On failure result is left as the caller passed it.
long GkLine::CreateLineSegment(const GkContext& context, unsigned long dim, const GkVector3d& start,
                               const GkVector3d& end, GkLine*& result)
{
    GkVector3d D = end - start;
    // The length has to be taken first, because Unitize changes D in place and the chord's length
    // is needed later as the scale.
    double const L = D.Length();
    long const status = D.Unitize();
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    GkLine* line = new (context) GkLine(start, D, GkExtent1d(0.0, 1.0), L, dim);
    if (!line) {
        GK_REPORT(1006);
        return 1006;
    }
    result = line;
    return 1000;
}

// Gives a three-dimensional unbounded line with its B-spline record already built.
long GkLine::CreateCanonical(const GkContext& context, const GkVector3d& point, const GkVector3d& vector,
                             GkLine*& result)
{
    result = new (context) GkLine(point, vector, 3, 1);
    return 1000;
}

// Multiplies the scale back into the direction, so the caller gets the vector per unit of t. This
// undoes the split made in the constructor that takes a whole vector: (0,0,5) goes in and (0,0,5)
// comes out.
long GkLine::GetCanonical(GkVector3d& point, GkVector3d& vector) const
{
    point = m_vLinePoint;
    vector = m_dScale * m_vLineVector;
    return 1000;
}

long GkLine::Copy(const GkContext& context, GkCurve*& copy) const
{
    copy = new (context) GkLine(*this);
    if (!copy) {
        GK_REPORT(1006);
        return 1006;
    }
    return 1000;
}

// Works on a copy, so this line keeps its own domain and record. The new curve belongs to the
// caller on success.
long GkLine::CreateAnalyticCurve(const GkContext& context, const GkExtent1d& interval, GkCurve*& analytic) const
{
    long status = Copy(context, analytic);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    // Trim takes its interval by non-const reference, so it gets a copy and the caller's interval
    // stays out of its reach.
    GkExtent1d range(interval);
    status = analytic->Trim(range);
    if (status != 1000) {
        // The copy is deleted and the pointer cleared, so a caller that sees a failed status is
        // not left holding a half-made curve.
        delete analytic;
        analytic = nullptr;
        GK_REPORT(status);
        return status;
    }
    return 1000;
}

// ---------------------------------------------------------------------------
// Evaluation and constant answers

long GkLine::Evaluate(double t, unsigned long derivatives, int, GkVector3d* out) const
{
    // The caller's array needs room for derivatives + 1 vectors: the point comes first, then the
    // derivatives by order. The first derivative is constant and the higher ones are zero because
    // the point is linear in t. The parameter is not checked against the domain, so values outside
    // it extend the line.
    out[0] = m_vLinePoint + (t * m_dScale) * m_vLineVector;
    if (derivatives >= 1)
        out[1] = m_dScale * m_vLineVector;
    for (unsigned long i = 2; i <= derivatives; ++i)
        out[i].Set(0.0, 0.0, 0.0);
    return 1000;
}

long GkLine::EvaluatePoint(double t, GkVector3d& point) const { return EvaluatePointFast(t, point); }

long GkLine::GetEnds(GkVector3d& start, GkVector3d& end, double* startWeight, double* endWeight) const
{
    long status = EvaluatePoint(m_AnalDomain.GetMin(), start);
    if (status == 1000)
        status = EvaluatePoint(m_AnalDomain.GetMax(), end);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    // Both weights are optional and are 1 because the line is not rational.
    if (startWeight)
        *startWeight = 1.0;
    if (endWeight)
        *endWeight = 1.0;
    return 1000;
}

long GkLine::GetKnots(GkTA<double>& knots, GkTA<unsigned long>* multiplicities) const
{
    // Emptied, not released: a caller's buffer serves again.
    knots.ReSet();
    // The two domain ends with multiplicity 2 match the knot vector a, a, b, b that MakeNurb
    // writes; the two have to stay in step. A domain of 0 to 1 gives knots 0 and 1 with
    // multiplicities 2 and 2.
    knots.Add(m_AnalDomain.GetMin());
    knots.Add(m_AnalDomain.GetMax());
    if (multiplicities) {
        multiplicities->ReSet();
        multiplicities->Add(2);
        multiplicities->Add(2);
    }
    return 1000;
}

long GkLine::CalculateContinuities(GkContinuityType& overall, GkTA<GkContinuityType>& perKnot) const
{
    // One entry for each of the two knots GetKnots reports. Both are domain ends, where the curve
    // stops, so both are gaps; there is no inner knot that could lower the overall continuity.
    perKnot.SetSize(0);
    perKnot.Add(GK_CONTINUITY_GAP);
    perKnot.Add(GK_CONTINUITY_GAP);
    overall = GK_CONTINUITY_SECOND_DERIVATIVE;
    return 1000;
}

int GkLine::IsBounded() const
{
    // Exact comparison is right here because the constructor stores these very values and does no
    // arithmetic on them. Both ends have to match: a domain from 0 to kUnbounded counts as
    // bounded.
    return (m_AnalDomain.GetMin() == -kUnbounded && m_AnalDomain.GetMax() == kUnbounded) ? 0 : 1;
}

int GkLine::IsLine(unsigned long, double, GkVector3d& point, GkVector3d& vector) const
{
    EvaluatePoint(m_AnalDomain.GetMin(), point);
    // Spans the whole domain and not one unit of t, so point + vector is the far end. Scale 2 over
    // the domain 1 to 4 gives a vector 6 units long, starting from the point at t = 1.
    vector = (m_dScale * m_AnalDomain.GetLength()) * m_vLineVector;
    return 1;
}

int GkLine::IsDegenerate(double tolerance) const
{
    // Model length, not parameter length.
    GkVector3d A, B;
    EvaluatePointFast(m_AnalDomain.GetMin(), A);
    EvaluatePointFast(m_AnalDomain.GetMax(), B);
    // The smallest accepted limit grows with the coordinates, because rounding in the end points
    // does too. Ends with a largest coordinate of 999 give 1e-9 * 1000 = 1e-6, and a tolerance
    // below that is raised to it.
    double const big = A.GetMaxDimension() > B.GetMaxDimension() ? A.GetMaxDimension() : B.GetMaxDimension();
    double limit = 1e-9 * (big + 1.0);
    if (tolerance > limit)
        limit = tolerance;
    return A.DistanceBetween(B) < limit ? 1 : 0;
}

// For a straight line the distance between the end points is the length itself, so the second
// argument is not needed. The interval may reach beyond the domain.
double GkLine::ApproximateLength(const GkExtent1d& interval, unsigned long) const
{
    GkVector3d A, B;
    EvaluatePointFast(interval.GetMin(), A);
    EvaluatePointFast(interval.GetMax(), B);
    return A.DistanceBetween(B);
}

long GkLine::STEPInversion(const GkVector3d& point, double& t) const
{
    // The direction is passed with the scale in it, so t comes back in the line's own parameter
    // and not as a length. With the unit vector alone, a point 6 units along a line of scale 2
    // would give 6 where 3 is meant. The result is not clamped to the domain.
    long const status = gkgu_LineClosestPoint(m_vLinePoint, m_dScale * m_vLineVector, point, t);
    if (status != 1000)
        GK_REPORT(status);
    return status;
}

// ---------------------------------------------------------------------------
// Record and edits

long GkLine::MakeNurb()
{
    qd_curve* record = my_allocate_nurb_curve(1, 1, 3, GetMemPool());
    if (!record) {
        GK_REPORT(1001);
        return 1001;
    }
    double const a = m_AnalDomain.GetMin();
    double const b = m_AnalDomain.GetMax();
    double* K = record->knotvector->knots;
    K[0] = a;
    K[1] = a;
    K[2] = b;
    K[3] = b;
    GkVector3d A, B;
    EvaluatePointFast(a, A);
    EvaluatePointFast(b, B);
    record->polygon->points[0] = {A.x, A.y, A.z, -DBL_MAX};
    record->polygon->points[1] = {B.x, B.y, B.z, -DBL_MAX};
    // The old record is freed only when owned.
    InstallQdNurb(record);
    return 1000;
}

long GkLine::AdjustSTEPInterval(const GkExtent1d& interval)
{
    // Intervals that contain each other are equal, and then neither a notice nor a new record is
    // needed.
    if (interval.IsContainedBy(m_AnalDomain) && m_AnalDomain.IsContainedBy(interval))
        return 1000;
    GkExtent1d const old = m_AnalDomain;
    m_AnalDomain = interval;
    Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    long status = 1000;
    // The new domain is already stored because MakeNurb reads it from the field. If the record
    // cannot be made, the old domain is put back, so that it again matches the record still in
    // place. The closing notice goes out in both cases, to pair with the opening one.
    if (m_pNurb) {
        status = MakeNurb();
        if (status != 1000)
            m_AnalDomain = old;
    }
    Notify(GK_NOTIFY_POST_EDIT, nullptr, nullptr);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    return 1000;
}

long GkLine::Trim(GkExtent1d& interval)
{
    // The notices go out also without a record: a cache may hold the line.
    Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    // The record's poles and knots belong to the old domain. It is dropped and not rebuilt here,
    // and the line goes on from its analytic fields. Point, vector and scale stay as they are, so
    // a parameter gives the same point before and after trimming.
    my_DropRecord();
    m_AnalDomain = interval;
    Notify(GK_NOTIFY_POST_EDIT, nullptr, nullptr);
    return 1000;
}

// Keeps the shape and spreads the new interval over it. Going from the domain 0 to 1 to 2 to 4
// halves the scale, and the base point moves to the old t = 0 - 2 * 1 / 2 = -1; the new t = 2 then
// gives the old start and t = 4 the old end.
long GkLine::EditParameterization(const GkExtent1d& newInterval)
{
    double const L0 = m_AnalDomain.GetLength();
    double const L1 = newInterval.GetLength();
    // A zero-length interval has no parameter scale.
    if (!(L1 > 0.0)) {
        GK_REPORT(1007);
        return 1007;
    }
    Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    int const had = my_DropRecord();
    // Needs the old domain, and the evaluation that follows needs the old point and scale, so the
    // fields are overwritten after both.
    double const tStar = m_AnalDomain.GetMin() - newInterval.GetMin() * L0 / L1;
    GkVector3d p;
    EvaluatePointFast(tStar, p);
    m_vLinePoint = p;
    m_dScale = m_dScale * L0 / L1;
    m_AnalDomain = newInterval;
    Notify(GK_NOTIFY_POST_EDIT, nullptr, nullptr);
    if (had)
        MakeNurb();
    return 1000;
}

// Turns the direction round while the domain stays: the new line at t is the old one at min + max
// - t. On the domain 1 to 4 the base point moves to the old t = 5, so the new t = 1 gives the old
// t = 4. The record is dropped and not rebuilt here.
long GkLine::ReverseParameterization(const GkExtent1d& interval, GkExtent1d& reversed)
{
    double const sum = m_AnalDomain.GetMin() + m_AnalDomain.GetMax();
    Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    my_DropRecord();
    GkVector3d p;
    EvaluatePointFast(sum, p);
    m_vLinePoint = p;
    m_vLineVector = -m_vLineVector;
    // An interval of 1 to 2 on a domain of 1 to 4 comes back as 3 to 4. The two ends change places
    // in the formula so that the result still runs upward.
    Notify(GK_NOTIFY_POST_EDIT, nullptr, nullptr);
    // The interval's image under t -> min + max - t.
    reversed = GkExtent1d(sum - interval.GetMax(), sum - interval.GetMin());
    return 1000;
}

// Moves one end and holds the other, keeping the domain, so direction, scale and base point all
// have to be worked out anew.
long GkLine::EditEndPoint(const GkVector3d& point, int atStart, const double* weight)
{
    GkVector3d start, end;
    long status = GetEnds(start, end, nullptr, nullptr);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    if (atStart)
        start = point;
    else
        end = point;
    double const domainLength = m_AnalDomain.GetLength();
    GkVector3d const D0 = end - start;
    // Checked with the new end in place and before the first notice, so a segment that would
    // shrink to a point, or a domain without length, is refused with nothing changed.
    if (D0.Length() < 1e-12 || !(domainLength > 0.0)) {
        GK_REPORT(1007);
        return 1007;
    }
    Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    // With a record, the B-spline edit comes first and the ends are then read back from it, so the
    // analytic fields below follow the record and the two describe the same segment.
    if (m_pNurb) {
        status = GkBSplineCurve::EditEndPoint(point, atStart, weight);
        if (status == 1000)
            status = GkBSplineCurve::GetEnds(start, end, nullptr, nullptr);
        if (status != 1000) {
            Notify(GK_NOTIFY_POST_EDIT, nullptr, nullptr);
            GK_REPORT(status);
            return status;
        }
    }
    GkVector3d const D = end - start;
    double const L = D.Length();
    if (L < 1e-12) {
        Notify(GK_NOTIFY_POST_EDIT, nullptr, nullptr);
        GK_REPORT(1007);
        return 1007;
    }
    m_vLineVector = D / L;
    m_dScale = L / domainLength;
    // The base point belongs to t = 0, which need not be in the domain, so it is stepped back from
    // the start. A start at (10,0,0) with domain 2 to 4 and an end at (16,0,0) gives scale 3 and
    // the base point (4,0,0).
    m_vLinePoint = start - (m_AnalDomain.GetMin() * m_dScale) * m_vLineVector;
    Notify(GK_NOTIFY_POST_EDIT, nullptr, nullptr);
    // Evaluates the moved end from the new fields and compares it with the point asked for. The
    // fields are stored by now, so a 1001 from here does not mean that the line was left as it
    // was.
    GkVector3d check;
    EvaluatePointFast(atStart ? m_AnalDomain.GetMin() : m_AnalDomain.GetMax(), check);
    if (check.DistanceBetween(point) > 1e-12) {
        GK_REPORT(1001);
        return 1001;
    }
    return 1000;
}

long GkLine::Transform(const GkAxis2Placement& placement, const GkVector3d* scale)
{
    // One scale number can stand only for equal stretching in the three directions. Factors of 2,
    // 2 and 3 are refused before a field changes or a notice goes out. An exact scale of 1,1,1
    // skips the comparison.
    if (scale && !(scale->x == 1.0 && scale->y == 1.0 && scale->z == 1.0)) {
        double const tol = 1e-12 * (gkos_Fabs(scale->x) + 1.0);
        if (!(gkos_Fabs(scale->y - scale->x) < tol && gkos_Fabs(scale->z - scale->x) < tol)) {
            gkos_ErrorMessage(1003L, GK_FILE, __LINE__,
                              (unsigned short const*)"Unable to scale analytical curves non-uniformly\n");
            GK_REPORT(1001);
            return 1001;
        }
    }
    Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    double const k = scale ? scale->x : 1.0;
    GkVector3d p, v;
    // The point is scaled before it is placed, while the vector is just turned and the factor goes
    // into m_dScale. A point (1,0,0), scale 3 and factor 2 give (2,0,0), then placed, and scale 6.
    // A record in place gets the same transform, so that both forms stay in step.
    placement.TransformPoint(k * m_vLinePoint, p);
    placement.TransformVector(m_vLineVector, v);
    m_vLinePoint = p;
    m_vLineVector = v;
    m_dScale *= k;
    if (m_pNurb) {
        long const status = GkBSplineCurve::Transform(placement, scale);
        if (status != 1000) {
            Notify(GK_NOTIFY_POST_EDIT, nullptr, nullptr);
            GK_REPORT(status);
            return status;
        }
    }
    Notify(GK_NOTIFY_POST_EDIT, nullptr, nullptr);
    return 1000;
}

long GkLine::ConvertTo2D()
{
    Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    my_DropRecord();
    // Clearing z projects the line onto the xy plane. The vector is not made unit again, so a
    // parameter still gives the projection of its former point: from the origin with direction
    // (0.6,0,0.8) and scale 5, t = 1 moves from (3,0,4) to (3,0,0).
    if (GetDim() != 2) {
        my_SetDimension(2);
        m_vLinePoint.z = 0.0;
        m_vLineVector.z = 0.0;
    }
    Notify(GK_NOTIFY_POST_EDIT, nullptr, nullptr);
    return 1000;
}

long GkLine::ConvertTo3D()
{
    Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    // The record is dropped along with the old dimension. Point and vector are left alone, so a
    // line that was flattened before stays in the plane z = 0.
    my_DropRecord();
    if (GetDim() != 3)
        my_SetDimension(3);
    Notify(GK_NOTIFY_POST_EDIT, nullptr, nullptr);
    return 1000;
}

// ---------------------------------------------------------------------------
// Queries

namespace {

// The oriented box of the line over the interval, on its own: inline, its
// room, its call and the two end points it keeps gave every plain box (the
// solid's cache measures one for each straight edge at every build) a stack
// frame and saved registers. The ends are evaluated again here, the same
// expression of the same values, so they are the same points.
__attribute__((noinline)) void my_segment_oriented_box(const GkLine& line, const GkExtent1d& interval,
                                                       GkPseudoBox& orientedBox)
{
    GkVector3d A, B;
    line.EvaluatePointFast(interval.GetMin(), A);
    line.EvaluatePointFast(interval.GetMax(), B);
    orientedBox = GkPseudoBox();
    GkVector3d const d = B - A;
    // The limit is on the squared length, so ends closer than 1e-6 count as one point and give no
    // usable direction. The box then keeps its default basis, as it does when the basis cannot be
    // made. The basis has to be set before the points are added, because the bounds are measured
    // along it.
    if (!(d.LengthSquared() < 1e-12)) {
        GkVector3d e0, e1, e2;
        if (d.MakeUnitOrthoVectors(nullptr, e0, e1, e2) == 1000)
            orientedBox.SetBasis(e0, e1, e2);
    }
    orientedBox.AddPoint3d(A);
    orientedBox.AddPoint3d(B);
}

} // namespace

long GkLine::CalculateBoundingBox(const GkExtent1d& interval, GkExtent3d* box, GkPseudoBox* orientedBox) const
{
    GK_ASSERT(box || orientedBox);
    // Neither box reads the other, so the plain one comes first, before the
    // oriented one's call.
    if (box)
        *box = gkline_Box(*this, interval);
    if (orientedBox)
        my_segment_oriented_box(*this, interval, *orientedBox);
    return 1000;
}

long GkLine::Tessellate(const GkExtent1d& interval, double, double, unsigned long count, GkTA<double>* parameters,
                        GkTA<GkVector3d>* points) const
{
    // A count below 2 gives one step and two points; otherwise count steps give count + 1 points.
    // A count of 4 over 0 to 2 gives 0, 0.5, 1, 1.5 and 2. The flatness arguments are not used,
    // since a straight line has no deviation from its chords.
    unsigned long const steps = count < 2 ? 1 : count;
    if (parameters)
        parameters->SetSize(0);
    if (points)
        points->SetSize(0);
    for (unsigned long i = 0; i <= steps; ++i) {
        double t;
        // The first and last parameters are copied from the interval and not computed, so that
        // neighbouring pieces meet in the same end values.
        if (i == 0)
            t = interval.GetMin();
        else if (i == steps)
            t = interval.GetMax();
        else
            t = interval.Evaluate((double)i / (double)steps);
        if (parameters)
            parameters->Add(t);
        if (points) {
            GkVector3d p;
            EvaluatePointFast(t, p);
            points->Add(p);
        }
    }
    return 1000;
}

// Solutions are added to what the array already holds; it is not emptied here. A result without a
// solution is still a 1000, so the caller has to look at the array's size.
long GkLine::GlobalPointSolveSTEP(const GkExtent1d& interval, GkSolverOperationType operation,
                                  const GkVector3d& point, double tolerance, const double*, const GkVector3d*,
                                  GkSolutionRequestedType, GkSolutionArray& solutions)
{
    if (!(operation == 0 || operation == 3 || operation == 4 || operation == 5))
        gkos_ErrorMessage(1005L, GK_FILE, __LINE__, (unsigned short const*)"GK_ASSERT");
    // Closed form over the interval: the line asked keeps its own domain.
    GkSolution solution;
    solution.m_lType = GK_ST_SINGLE_VALUE;
    solution.m_lNumParameters = 1;
    solution.m_lNumObjects = 1;
    solution.m_pObjects[0] = this;
    GkVector3d p;
    // The farthest point of a straight segment is at one of its ends, so comparing the two
    // distances is enough. Ends whose distances differ by less than the tolerance are both
    // reported, the start first: with distances 5 and 5.0001 and tolerance 0.001 two solutions are
    // added.
    if (operation == 4) {
        GkVector3d p0, p1;
        EvaluatePointFast(interval.GetMin(), p0);
        EvaluatePointFast(interval.GetMax(), p1);
        double const d0 = point.DistanceBetween(p0);
        double const d1 = point.DistanceBetween(p1);
        if (d1 > d0 - tolerance) {
            if (gkos_Fabs(d1 - d0) < tolerance) {
                solution.m_sStart.m_dValue = d0;
                solution.m_sStart[0] = interval.GetMin();
                solutions.Add(solution);
            }
            solution.m_sStart.m_dValue = d1;
            solution.m_sStart[0] = interval.GetMax();
        } else {
            solution.m_sStart.m_dValue = d0;
            solution.m_sStart[0] = interval.GetMin();
        }
        solutions.Add(solution);
        return 1000;
    }
    double t = 0.0;
    long const status = gkgu_LineClosestPoint(m_vLinePoint, m_dScale * m_vLineVector, point, t);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    // Operation 5 accepts just a foot inside the interval, while 0 and 3 move the foot to the
    // nearer end. On the x axis at speed 1 over 0 to 10, the point (12,1,0) has its foot at t =
    // 12: operation 5 gives nothing, operation 3 gives t = 10 at a distance of about 2.236.
    if (!interval.ContainsValue(t)) {
        if (operation == 5)
            return 1000;
        t = interval.ClampValue(t);
    }
    EvaluatePointFast(t, p);
    double const d = point.DistanceBetween(p);
    // Operation 0 asks for a point on the curve, so a nearest point beyond the tolerance is no
    // solution and no error either.
    if (operation == 0 && d > tolerance)
        return 1000;
    solution.m_sStart.m_dValue = d;
    solution.m_sStart[0] = t;
    solutions.Add(solution);
    return 1000;
}

void GkLine::Dump() const
{
    char text[96];
    gkos_WriteBuffer("\n\nGkLine Dump - Point = ");
    m_vLinePoint.Dump();
    gkos_WriteBuffer("\n          Line Vector = ");
    m_vLineVector.Dump();
    // snprintf cuts the text at the buffer's size, so a very large scale is printed short and does
    // not run past it.
    snprintf(text, sizeof text, "\n           Line Scale = %16.16lf", m_dScale);
    gkos_WriteBuffer(text);
    GkExtent1d const natural = GetNaturalInterval();
    GkVector3d p;
    EvaluatePoint(natural.GetMin(), p);
    gkos_WriteBuffer("\n       Line Start Point = ");
    p.Dump();
    EvaluatePoint(natural.GetMax(), p);
    gkos_WriteBuffer("\n         Line End Point = ");
    p.Dump();
    gkos_WriteBuffer("\n         AnalDomain = ");
    m_AnalDomain.Dump();
    gkos_WriteBuffer("\n\n");
    GkBSplineCurve::Dump();
}

// ---------------------------------------------------------------------------
// Closed-form intersections and the fast point drop. Parameters are read off
// the evaluated segment as fractions and mapped onto the interval asked.

long GkLine::DropPointFast(const GkExtent1d& interval, GkSolverOperationType operation, const GkVector3d& point,
                           const GkVector3d*, double tolerance, const double* bound, GkSolutionRequestedType,
                           GkSolutionArray& solutions) const
{
    // Starts from an empty array, unlike GlobalPointSolveSTEP, which adds to it. Other operations
    // than 0 and 3 are turned down with 1001 and without a report.
    solutions.ReSet();
    if (operation != 0 && operation != 3)
        return 1001;
    GkVector3d A, B;
    EvaluatePointFast(interval.GetMin(), A);
    EvaluatePointFast(interval.GetMax(), B);
    double d = 0.0, f = 0.0;
    long const status = gkgu_SegmentPointDistance(A, B, point, d, f);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    // The caller's bound is a distance already reached elsewhere or otherwise sufficient, so worse
    // points are left out. With bound 2 and tolerance 0.1, a distance of 2.05 is still returned
    // and 2.2 is not.
    if (operation == 3 && bound && d > *bound + tolerance)
        return 1000;
    if (operation == 0 && d > tolerance)
        return 1000;
    GkSolution solution;
    solution.m_lType = GK_ST_SINGLE_VALUE;
    solution.m_lNumParameters = 1;
    solution.m_lNumObjects = 1;
    solution.m_pObjects[0] = const_cast<GkLine*>(this);
    solution.m_sStart.m_dValue = d;
    // f is a fraction of the segment from A to B, not a parameter. On the interval 2 to 6 a
    // fraction of 0.25 becomes t = 3.
    solution.m_sStart[0] = interval.Evaluate(f);
    solutions.Add(solution);
    return 1000;
}

long GkLine::IntersectWithEllipse(const GkExtent1d& interval, const GkEllipse& ellipse,
                                  const GkExtent1d& ellipseInterval, double tolerance, int& notHandled,
                                  GkSolutionArray& solutions) const
{
    // The ellipse does the work and lists itself first, so its solutions are turned round here.
    // Objects and parameters must be exchanged together, or a parameter would be read on the wrong
    // curve. The end values are exchanged for ranges alone, since a single value uses just the
    // start.
    solutions.ReSet();
    long const status = ellipse.IntersectWithLine(ellipseInterval, *this, interval, tolerance, notHandled, solutions);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    // The line's point of view: its object and parameter first.
    for (unsigned long i = 0; i < solutions.GetSize(); ++i) {
        GkSolution& s = solutions[i];
        GkObject* const o = s.m_pObjects[0];
        s.m_pObjects[0] = s.m_pObjects[1];
        s.m_pObjects[1] = o;
        double const t = s.m_sStart.m_dParameters[0];
        s.m_sStart.m_dParameters[0] = s.m_sStart.m_dParameters[1];
        s.m_sStart.m_dParameters[1] = t;
        if (s.m_lType == GK_ST_RANGE_OF_VALUES) {
            double const u = s.m_sEnd.m_dParameters[0];
            s.m_sEnd.m_dParameters[0] = s.m_sEnd.m_dParameters[1];
            s.m_sEnd.m_dParameters[1] = u;
        }
    }
    return 1000;
}

long GkLine::IntersectWithLine(const GkExtent1d& interval, const GkLine& line, const GkExtent1d& lineInterval,
                               double tolerance, int& notHandled, GkSolutionArray& solutions) const
{
    solutions.ReSet();
    // A line against itself gives no solutions and counts as handled.
    if (&line == this) {
        notHandled = 0;
        return 1000;
    }
    GkVector3d A0, A1, B0, B1;
    EvaluatePointFast(interval.GetMin(), A0);
    EvaluatePointFast(interval.GetMax(), A1);
    line.EvaluatePointFast(lineInterval.GetMin(), B0);
    line.EvaluatePointFast(lineInterval.GetMax(), B1);
    GkExtent3d boxA(A0), boxB(B0);
    boxA.AddPoint3d(A1);
    // Widening one of the two boxes is enough: segments no farther apart than the tolerance have a
    // gap of at most that much along each axis. Widening both would let pairs through that are up
    // to twice as far apart.
    boxA.ExpandAbsolute(tolerance);
    boxB.AddPoint3d(B1);
    if (boxA.AreDisjoint(boxB)) {
        notHandled = 0;
        return 1000;
    }
    GkVector3d const dA = A1 - A0, dB = B1 - B0;
    unsigned long n = 0;
    GkVector3d X[2];
    // Segments no longer than 1e-12 are not intersected: dividing by their length would give no
    // reliable fractions. They leave n at 0, which ends in a handled result without solutions.
    if (dA.LengthSquared() > 1e-24 && dB.LengthSquared() > 1e-24) {
        long const status = gkgu_SegmentSegmentIntersect(A0, A1, B0, B1, tolerance, n, X);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
    }
    if (n >= 1) {
        // The feet of a crossing point on both segments: their parameters and
        // the distance between the two curves there.
        auto feet = [&](const GkVector3d& x, GkSolutionEnd& end) -> long {
            double s1 = 0.0, s2 = 0.0;
            long status = gkgu_LineClosestPoint(A0, dA, x, s1);
            if (status == 1000)
                status = gkgu_LineClosestPoint(B0, dB, x, s2);
            if (status != 1000)
                return status;
            end.m_dValue = ((A0 + s1 * dA) - (B0 + s2 * dB)).Length();
            // s1 and s2 are fractions along dA and dB, because the feet are taken from A0 and B0
            // with the whole chords as directions. On an interval of 2 to 6, s1 = 0.25 is stored
            // as parameter 3.
            end[0] = interval.Evaluate(s1);
            end[1] = lineInterval.Evaluate(s2);
            return 1000;
        };
        GkSolution solution;
        solution.m_lType = GK_ST_SINGLE_VALUE;
        solution.m_lNumParameters = 2;
        long status = feet(X[0], solution.m_sStart);
        if (status == 1000 && n == 2) {
            solution.m_lType = GK_ST_RANGE_OF_VALUES;
            status = feet(X[1], solution.m_sEnd);
            // The range runs with increasing parameter on this line.
            if (solution.m_sEnd[0] < solution.m_sStart[0]) {
                GkSolutionEnd const first = solution.m_sStart;
                solution.m_sStart = solution.m_sEnd;
                solution.m_sEnd = first;
            }
        }
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        solutions.Add(solution);
    }
    notHandled = 0;
    return 1000;
}
