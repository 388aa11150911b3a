// Parabolic and hyperbolic arcs: the analytic definition in the STEP
// parameter, the exact quadratic record, reversal, transformation, point
// queries and record edits that carry the analytic domain along.

#include "GkAttribute.h"
#include "GkAxis2Placement.h"
#include "GkContext.h"
#include "GkHyperbola.h"
#include "GkParabola.h"
#include "GkSolutionArray.h"
#include "bspline/BSplineTestSupport.h"
#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// A tolerance of 0.0 is allowed and demands equal coordinates.
void ExpectNear(GkVector3d const& expected, GkVector3d const& actual, double tol)
{
    EXPECT_NEAR(expected.x, actual.x, tol);
    EXPECT_NEAR(expected.y, actual.y, tol);
    EXPECT_NEAR(expected.z, actual.z, tol);
}

// Evaluates the exact record at its own parameter u, which makes the record if the arc holds none.
// StepAt below takes the analytic STEP parameter t instead, and most checks in these tests play
// the two against each other.
GkVector3d At(GkCurve const& c, double u)
{
    GkVector3d p;
    EXPECT_EQ(1000, c.EvaluatePoint(u, p));
    return p;
}

GkVector3d StepAt(GkCurve const& c, double t)
{
    GkVector3d p;
    EXPECT_EQ(1000, c.EvaluateSTEP(t, 0, 1, &p));
    return p;
}

// Counts the edit and destroyed notices that reach a curve.
class NoticeCount : public GkAttribute {
public:
    // With this sharing mode the attribute outlives the curve it hangs on. Tests read the counts
    // after the curve is gone and then delete the probe themselves.
    NoticeCount() : GkAttribute(778, GK_ATTR_SHARE_KEEP) {}
    void Destruction(GkAObject*) override { ++destroyed; }
    void Edit(GkAObject*) override { ++edits; }
    int destroyed = 0;
    int edits = 0;
};

// An arc that tells whether it holds a record, without making one.
template <class T> struct Peek : T {
    using T::T;
    bool HasRecord() const { return this->m_pNurb != nullptr; }
    // Makes the arc borrow another curve's record.
    void Borrow(GkBSplineCurve const& owner)
    {
        // The arc's own record has to go before the pointer is overwritten. The flag set below
        // marks the new one as belonging to the owner, which must outlive this arc or its next
        // rebuild.
        this->my_DropRecord();
        this->m_pNurb = owner.GetQdNurbPointer();
        this->m_bNurbBorrowed = 1;
    }
};

class ConicArcs : public ::testing::Test {
protected:
    // The arc is (f t^2, 2 f t) for t in [lo, hi], in the plane z = 0. The caller owns the result.
    Peek<GkParabola>* Parabola(double lo, double hi, double f = 1.0)
    {
        return new (ctx) Peek<GkParabola>(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0),
                                    GkExtent1d(lo, hi), f, 3);
    }
    // The arc is (a cosh t, b sinh t) for t in [lo, hi], the branch on the positive x side. The
    // caller owns the result.
    Peek<GkHyperbola>* Hyperbola(double lo, double hi, double a = 2.0, double b = 1.0)
    {
        return new (ctx) Peek<GkHyperbola>(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0),
                                     GkExtent1d(lo, hi), a, b, 3);
    }
    // As a member of the fixture the context outlives the locals of each test body, so the arcs
    // allocated from it are deleted first.
    GkContext ctx{1000, 200, 200, 200};
};

} // namespace

// ---- parabola ---------------------------------------------------------------

TEST_F(ConicArcs, ParabolaEvaluatesAndHoldsOneExactSpan)
{
    std::unique_ptr<GkParabola> p(Parabola(0, 2));
    EXPECT_EQ(14023, p->GetType());
    EXPECT_EQ(GK_BSPLINE_FORM_PARABOLIC_ARC, p->GetCurveForm());
    EXPECT_EQ(1, p->IsAnalytic());
    GkVector3d d[2];
    ASSERT_EQ(1000, p->EvaluateSTEP(1.0, 1, 1, d));
    ExpectNear(GkVector3d(1, 2, 0), d[0], 1e-15);
    ExpectNear(GkVector3d(2, 2, 0), d[1], 1e-15);
    // The middle control point is where the end tangents meet. At t = 0 the tangent is the line x
    // = 0; at t = 2 it leaves (4, 4) in direction (4, 2) and reaches x = 0 at y = 2.
    GkVector3d const expected[3] = {GkVector3d(0, 0, 0), GkVector3d(0, 2, 0), GkVector3d(4, 4, 0)};
    for (unsigned long i = 0; i < 3; ++i) {
        GkVector3d cp;
        double w = 0;
        ASSERT_EQ(1000, p->GetControlPoint(GK_POINT_FORM_EUCLIDEAN, i, cp, w));
        ExpectNear(expected[i], cp, 1e-14);
    }
    EXPECT_EQ(2UL, p->GetDegree());
    // u maps linearly onto the domain: the record at 0.5 is the point at 1.
    ExpectNear(GkVector3d(1, 2, 0), At(*p, 0.5), 1e-14);
    // The domain [0, 2] over u in [0, 1] makes t = 2u, so t = 0.3 is u = 0.15.
    ExpectNear(StepAt(*p, 0.3), At(*p, 0.15), 1e-14);
    // Clamped into the domain; a second derivative is refused.
    ExpectNear(GkVector3d(4, 4, 0), StepAt(*p, 5.0), 1e-15);
    ReportCapture capture;
    GkVector3d three[3];
    EXPECT_EQ(1001, p->EvaluateSTEP(1.0, 2, 1, three));
    EXPECT_EQ(1, capture.Count(1001));
}

// The parameter is y / (2f), here 4 / 2 = 2. The point (9, 4, 3) is off the curve and still
// succeeds with the same answer, so a caller can't take status 1000 as proof that a point lies on
// the arc.
TEST_F(ConicArcs, ParabolaInversionUsesTheYCoordinateOnly)
{
    std::unique_ptr<GkParabola> p(Parabola(0, 2));
    double t = 0;
    ASSERT_EQ(1000, p->STEPInversion(GkVector3d(4, 4, 0), t));
    EXPECT_EQ(2.0, t);
    ASSERT_EQ(1000, p->STEPInversion(GkVector3d(9, 4, 3), t));
    EXPECT_EQ(2.0, t);
}

// Negating the domain [0, 2] to [-2, 0] and flipping the y axis cancel out, so the old point at t
// is found at -t. The interval passed in is converted the same way: [0.25, 1] becomes [-1, -0.25].
TEST_F(ConicArcs, ParabolaReversalNegatesDomainAndFlipsY)
{
    std::unique_ptr<Peek<GkParabola>> p(Parabola(0, 2));
    NoticeCount* probe = new (ctx) NoticeCount();
    p->AddAttribute(probe);
    GkExtent1d reversed;
    ASSERT_EQ(1000, p->ReverseParameterization(GkExtent1d(0.25, 1), reversed));
    EXPECT_EQ(-1.0, reversed.GetMin());
    EXPECT_EQ(-0.25, reversed.GetMax());
    EXPECT_EQ(-2.0, p->GetAnalDomain()->GetMin());
    EXPECT_EQ(0.0, p->GetAnalDomain()->GetMax());
    ExpectNear(GkVector3d(0, -1, 0), p->GetPosition()->GetYAxis(), 1e-15);
    ExpectNear(GkVector3d(4, 4, 0), StepAt(*p, -2.0), 1e-14);
    // The cached approximations of the old parameterisation are told.
    EXPECT_GE(probe->edits, 1);
    // The record comes back on demand over the new domain.
    ExpectNear(GkVector3d(4, 4, 0), At(*p, 0.0), 1e-12);
    ExpectNear(GkVector3d(0, 0, 0), At(*p, 1.0), 1e-12);
    // Deleted without a record, the destroyed notice still goes out once.
    GkExtent1d ignored;
    // Reversing again drops the record that the evaluations above brought back, which sets up the
    // deletion of an arc without one.
    ASSERT_EQ(1000, p->ReverseParameterization(GkExtent1d(0, 1), ignored));
    ASSERT_FALSE(p->HasRecord());
    p.reset();
    EXPECT_EQ(1, probe->destroyed);
    // Deleted only after the curve, which still had to send its destroyed notice to the probe.
    delete probe;
}

TEST_F(ConicArcs, DumpsStartWithTheAnalyticSizes)
{
    std::unique_ptr<GkParabola> p(Parabola(0, 2, 1.5));
    std::unique_ptr<GkHyperbola> h(Hyperbola(-1, 1));
    ReportCapture capture;
    p->Dump();
    // A find position of 0 means the dump begins with this text; what follows it is left open. The
    // capture is cleared before the second dump so that its text starts at 0 too.
    EXPECT_EQ(0U, capture.Text().find("GkParabola - Focal Distance = 1.5000000000000000"));
    capture.Clear();
    h->Dump();
    EXPECT_EQ(0U, capture.Text().find(
                      "GkHyperbola - Semi-Axis = 2.0000000000000000, Semi-Imaginary-Axis = 1.0000000000000000\n"));
}

TEST_F(ConicArcs, RebuildingABorrowedRecordLeavesItToItsOwner)
{
    // Declared first and so destroyed last, after both arcs that borrow its record.
    std::unique_ptr<GkParabola> owner(Parabola(0, 2));
    std::unique_ptr<Peek<GkParabola>> p(Parabola(0, 1));
    std::unique_ptr<Peek<GkHyperbola>> h(Hyperbola(-1, 1));
    p->Borrow(*owner);
    h->Borrow(*owner);
    ASSERT_EQ(1000, p->MakeNurb());
    ASSERT_EQ(1000, h->MakeNurb());
    EXPECT_FALSE(p->IsNurbBorrowed());
    // The owner's record is untouched (the sanitizer build sees a bad free).
    ExpectNear(GkVector3d(4, 4, 0), At(*owner, 1.0), 1e-14);
    // The owner's record would give (4, 4) here. (1, 2) shows that p now has a record over its own
    // domain [0, 1], just as h gives its own vertex below.
    ExpectNear(GkVector3d(1, 2, 0), At(*p, 1.0), 1e-14);
    ExpectNear(GkVector3d(2, 0, 0), At(*h, 0.5), 1e-12);
}

TEST_F(ConicArcs, ParabolaScalesUniformlyOnly)
{
    std::unique_ptr<GkParabola> p(Parabola(0, 2));
    GkVector3d const three(3, 3, 3);
    // The placement is the identity, so only the scale acts. The focal distance goes from 1 to 3
    // and the domain stays, which puts t = 2 at (3 * 4, 2 * 3 * 2) = (12, 12).
    ASSERT_EQ(1000, p->Transform(GkAxis2Placement(), &three));
    EXPECT_DOUBLE_EQ(3.0, p->GetFocalDist());
    ExpectNear(GkVector3d(0, 0, 0), p->GetPosition()->GetOrigin(), 1e-15);
    ExpectNear(GkVector3d(12, 12, 0), At(*p, 1.0), 1e-12);
    ExpectNear(StepAt(*p, 2.0), At(*p, 1.0), 1e-12);

    GkVector3d const uneven(1, 2, 1);
    ReportCapture capture;
    // One refusal leaves two reports, 1003 with the reason and 1001, which is also the status
    // returned. The checks after it show that neither the focal distance nor the record has
    // changed.
    EXPECT_EQ(1001, p->Transform(GkAxis2Placement(), &uneven));
    EXPECT_EQ(1, capture.Count(1003));
    EXPECT_EQ(1, capture.Count(1001));
    EXPECT_NE(std::string::npos, capture.Text().find("Unable to scale analytical curves non-uniformly\n"));
    EXPECT_DOUBLE_EQ(3.0, p->GetFocalDist());
    ExpectNear(GkVector3d(12, 12, 0), At(*p, 1.0), 1e-12);
}

TEST_F(ConicArcs, UnboundedParabolaBecomesBoundedByItsInterval)
{
    GkParabola* raw = nullptr;
    ASSERT_EQ(1000, GkParabola::CreateCanonical(ctx, GkAxis2Placement(), 1.0, raw));
    std::unique_ptr<GkParabola> p(raw);
    EXPECT_EQ(0, p->IsBounded());
    // Until it has an interval the canonical parabola is unbounded. Afterwards its record covers
    // [0, 1], so u and t agree.
    ASSERT_EQ(1000, p->AdjustSTEPInterval(GkExtent1d(0, 1)));
    EXPECT_EQ(1, p->IsBounded());
    ExpectNear(GkVector3d(0, 0, 0), At(*p, 0.0), 1e-14);
    ExpectNear(GkVector3d(1, 2, 0), At(*p, 1.0), 1e-14);
    // An empty arc is refused before anything changes.
    ReportCapture capture;
    EXPECT_EQ(1007, p->AdjustSTEPInterval(GkExtent1d(0.5, 0.5)));
    EXPECT_EQ(1.0, p->GetAnalDomain()->GetMax());
    ExpectNear(GkVector3d(1, 2, 0), At(*p, 1.0), 1e-14);
}

TEST_F(ConicArcs, PointQueriesInTheStepParameterLeaveTheCurveWhole)
{
    std::unique_ptr<GkParabola> p(Parabola(0, 2));
    GkSolutionArray solutions;
    ASSERT_EQ(1000, p->GlobalPointSolveSTEP(GkExtent1d(0, 2), 3, GkVector3d(1, 2, 5), 1e-9, nullptr, nullptr, 0,
                                            solutions));
    ASSERT_EQ(1UL, solutions.GetSize());
    // The target hangs 5 above the curve point at t = 1, so the solution carries that STEP
    // parameter and the distance 5 as its value.
    EXPECT_NEAR(1.0, solutions[0].m_sStart[0], 1e-7);
    EXPECT_NEAR(5.0, solutions[0].m_sStart.m_dValue, 1e-7);
    // A query over a sub-interval answers on it; the queried arc keeps its
    // own domain and record.
    solutions.ReSet();
    ASSERT_EQ(1000, p->GlobalPointSolveSTEP(GkExtent1d(1.5, 2), 3, GkVector3d(1, 2, 0), 1e-9, nullptr, nullptr, 0,
                                            solutions));
    ASSERT_EQ(1UL, solutions.GetSize());
    // The nearest point of the whole arc, t = 1, is outside [1.5, 2], so the answer is the near
    // end of the interval.
    EXPECT_NEAR(1.5, solutions[0].m_sStart[0], 1e-7);
    EXPECT_EQ(0.0, p->GetAnalDomain()->GetMin());
    EXPECT_EQ(2.0, p->GetAnalDomain()->GetMax());
    ExpectNear(GkVector3d(0, 0, 0), At(*p, 0.0), 1e-14);

    std::unique_ptr<GkHyperbola> h(Hyperbola(-1, 1));
    solutions.ReSet();
    // Lifting the target at right angles to the plane of the curve leaves the nearest parameter at
    // 0.4.
    GkVector3d const target = StepAt(*h, 0.4) + GkVector3d(0, 0, 2);
    ASSERT_EQ(1000, h->GlobalPointSolveSTEP(GkExtent1d(0, 1), 3, target, 1e-9, nullptr, nullptr, 0, solutions));
    ASSERT_EQ(1UL, solutions.GetSize());
    EXPECT_NEAR(0.4, solutions[0].m_sStart[0], 1e-7);
    EXPECT_EQ(-1.0, h->GetAnalDomain()->GetMin());
}

// Trimming the record to [0.25, 0.75] cuts the domain [0, 2] to [0.5, 1.5]. Relabelling the record
// as [10, 20] then leaves the domain alone, so u = 20 is the point at t = 1.5.
TEST_F(ConicArcs, RecordEditsCarryTheDomainAlong)
{
    std::unique_ptr<GkParabola> p(Parabola(0, 2));
    GkExtent1d cut(0.25, 0.75);
    ASSERT_EQ(1000, p->Trim(cut));
    EXPECT_NEAR(0.5, p->GetAnalDomain()->GetMin(), 1e-12);
    EXPECT_NEAR(1.5, p->GetAnalDomain()->GetMax(), 1e-12);
    ASSERT_EQ(1000, p->EditParameterization(GkExtent1d(10, 20)));
    EXPECT_NEAR(0.5, p->GetAnalDomain()->GetMin(), 1e-12);
    EXPECT_NEAR(1.5, p->GetAnalDomain()->GetMax(), 1e-12);
    ExpectNear(StepAt(*p, 1.5), At(*p, 20), 1e-12);

    std::unique_ptr<GkHyperbola> h(Hyperbola(-1, 1));
    GkExtent1d half(0.5, 1.0);
    ASSERT_EQ(1000, h->Trim(half));
    // u isn't linear in t on a hyperbola, but on a symmetric domain the middle of the record is
    // the vertex, so a cut at u = 0.5 starts at t = 0.
    EXPECT_NEAR(0.0, h->GetAnalDomain()->GetMin(), 1e-12);
    EXPECT_NEAR(1.0, h->GetAnalDomain()->GetMax(), 1e-12);
}

// ---- hyperbola --------------------------------------------------------------

TEST_F(ConicArcs, HyperbolaCanonicalArcAndItsRecord)
{
    GkHyperbola* raw = nullptr;
    ASSERT_EQ(1000, GkHyperbola::CreateCanonical(ctx, GkAxis2Placement(), 2.0, 1.0, raw));
    std::unique_ptr<GkHyperbola> h(raw);
    EXPECT_EQ(14024, h->GetType());
    EXPECT_EQ(GK_BSPLINE_FORM_HYPERBOLIC_ARC, h->GetCurveForm());
    // Unlike the canonical parabola, which starts out unbounded, the canonical hyperbola comes
    // with the domain [-1, 1].
    EXPECT_EQ(-1.0, h->GetAnalDomain()->GetMin());
    EXPECT_EQ(1, h->IsBounded());
    GkVector3d d[2];
    ASSERT_EQ(1000, h->EvaluateSTEP(0.0, 1, 1, d));
    ExpectNear(GkVector3d(2, 0, 0), d[0], 1e-15);
    ExpectNear(GkVector3d(0, 1, 0), d[1], 1e-15);
    ExpectNear(GkVector3d(2 * std::cosh(1.0), -std::sinh(1.0), 0), At(*h, 0.0), 1e-12);
    ExpectNear(GkVector3d(2 * std::cosh(1.0), std::sinh(1.0), 0), At(*h, 1.0), 1e-12);
    GkVector3d middle;
    double w = 0;
    ASSERT_EQ(1000, h->GetControlPoint(GK_POINT_FORM_EUCLIDEAN_WEIGHT, 1, middle, w));
    // Symmetry about the x axis puts the middle control point on it. Zero stays zero whether or
    // not the coordinates are multiplied by the weight.
    EXPECT_NEAR(0.0, middle.y, 1e-12);
    // A symmetric domain puts the vertex at u = 0.5.
    ExpectNear(GkVector3d(2, 0, 0), At(*h, 0.5), 1e-12);
}

TEST_F(ConicArcs, HyperbolaRecordLiesOnTheHyperbola)
{
    // An unsymmetric arc: every record point is a point of the analytic
    // curve at its own STEP parameter.
    std::unique_ptr<GkHyperbola> h(Hyperbola(-0.3, 1.7, 1.5, 0.75));
    for (double u : {0.0, 0.1, 0.35, 0.5, 0.8, 1.0}) {
        GkVector3d const p = At(*h, u);
        double t = 0;
        // There is no linear map from u to t here, so t is recovered from the point. Inversion
        // looks at y alone, which means the comparison below mainly tests x. The range checks
        // allow 1e-12 because the end points carry rounding.
        ASSERT_EQ(1000, h->STEPInversion(p, t));
        EXPECT_GE(t, -0.3 - 1e-12);
        EXPECT_LE(t, 1.7 + 1e-12);
        ExpectNear(StepAt(*h, t), p, 1e-12);
    }
}

// The parameter is asinh(y / b), and x is ignored: 5 and -7 give the same answer.
TEST_F(ConicArcs, HyperbolaInversionIsTheInverseSine)
{
    std::unique_ptr<GkHyperbola> h(Hyperbola(-1, 1));
    double t = 0;
    ASSERT_EQ(1000, h->STEPInversion(GkVector3d(5, std::sinh(1.5), 0), t));
    EXPECT_NEAR(1.5, t, 1e-14);
    ASSERT_EQ(1000, h->STEPInversion(GkVector3d(-7, std::sinh(1.5), 9), t));
    EXPECT_NEAR(1.5, t, 1e-14);
    // Far down the lower half the logarithm form cancels to nothing.
    ASSERT_EQ(1000, h->STEPInversion(GkVector3d(0, std::sinh(-40.0), 0), t));
    // sinh(-40) is about -1.2e17. In double precision the square root of s^2 + 1 is then just -s,
    // so s plus that root would be 0 and its logarithm infinite.
    EXPECT_NEAR(-40.0, t, 1e-12);
}

TEST_F(ConicArcs, HyperbolaLimitsAndRefusals)
{
    std::unique_ptr<GkHyperbola> h(Hyperbola(-1, 1));
    // Beyond the domain the parameter is clamped to its end, so both calls evaluate t = 1 and must
    // agree to the last bit.
    ExpectNear(StepAt(*h, 1.0), StepAt(*h, 3.0), 0.0);
    ReportCapture capture;
    GkVector3d d[3];
    EXPECT_EQ(1001, h->EvaluateSTEP(0.0, 2, 1, d));
    EXPECT_EQ(1, capture.Count(1001));
    GkVector3d const two(2, 2, 2);
    ASSERT_EQ(1000, h->Transform(GkAxis2Placement(), &two));
    EXPECT_DOUBLE_EQ(4.0, h->GetSemiAxis());
    EXPECT_DOUBLE_EQ(2.0, h->GetSemiImageAxis());
    ExpectNear(StepAt(*h, 0.0), At(*h, 0.5), 1e-12);
    // The refused second derivative above has already reported 1001. Without this clear the count
    // below would pass on that old report, whatever the constructor did.
    capture.Clear();
    // An empty domain makes no record: reported by the constructor.
    std::unique_ptr<Peek<GkHyperbola>> empty(Hyperbola(0.5, 0.5));
    EXPECT_LE(1, capture.Count(1001));
    EXPECT_FALSE(empty->HasRecord());
}

// The domain [-0.5, 1] becomes [-1, 0.5] and the point at 0.8 moves to -0.8. The record starts at
// the new lower end, so u = 0 is t = -1.
TEST_F(ConicArcs, HyperbolaReversalKeepsThePointSet)
{
    std::unique_ptr<GkHyperbola> h(Hyperbola(-0.5, 1.0));
    GkVector3d const before = StepAt(*h, 0.8);
    GkExtent1d reversed;
    ASSERT_EQ(1000, h->ReverseParameterization(GkExtent1d(-0.5, 1.0), reversed));
    EXPECT_EQ(-1.0, reversed.GetMin());
    EXPECT_EQ(0.5, reversed.GetMax());
    ExpectNear(before, StepAt(*h, -0.8), 1e-14);
    ExpectNear(StepAt(*h, -1.0), At(*h, 0.0), 1e-12);
}

// ---- records made on demand -----------------------------------------------------

// An arc is made without a record; the record it makes on first demand, after
// edits of its analytic data, equals the record of an arc that had one all
// along and went through the same edits. Making it is no edit of the arc.
TEST_F(ConicArcs, RecordMadeOnDemandEqualsOneKeptAllAlong)
{
    GkAxis2Placement turn;
    ASSERT_EQ(1000, turn.SetCanonical(GkVector3d(1, -2, 3), GkVector3d(0, 0, 1), GkVector3d(1, 0, 0)));
    GkVector3d const two(2, 2, 2);
    for (int kind = 0; kind < 2; ++kind) {
        SCOPED_TRACE(kind == 0 ? "parabola" : "hyperbola");
        auto make = [&]() -> GkBSplineCurve* {
            return kind == 0 ? static_cast<GkBSplineCurve*>(Parabola(-1, 2, 0.5))
                             : static_cast<GkBSplineCurve*>(Hyperbola(-1, 1.5));
        };
        // HasRecord exists only on Peek, hence the downcast. It is valid because make builds its
        // arcs through the fixture's factories, which return Peek objects.
        auto has = [&](GkBSplineCurve const* c) {
            return kind == 0 ? static_cast<Peek<GkParabola> const*>(c)->HasRecord()
                             : static_cast<Peek<GkHyperbola> const*>(c)->HasRecord();
        };
        std::unique_ptr<GkBSplineCurve> kept(make()), lazy(make());
        EXPECT_FALSE(has(lazy.get()));
        // This call is what gives kept its record before the edits. Without it both arcs would
        // make theirs at the end and the comparison would prove nothing.
        ASSERT_NE(nullptr, kept->GetQdNurbPointer());
        NoticeCount* probe = new (ctx) NoticeCount();
        lazy->AddAttribute(probe);
        for (GkBSplineCurve* c : {kept.get(), lazy.get()}) {
            ASSERT_EQ(1000, c->AdjustSTEPInterval(GkExtent1d(-0.5, 1.0)));
            ASSERT_EQ(1000, c->Transform(turn, &two));
        }
        // Neither a new interval nor a transformation may make a record, so lazy still holds only
        // its analytic data.
        EXPECT_FALSE(has(lazy.get()));
        // Taken after the edits, which may send notices of their own. An unchanged count below
        // then shows that making the record sent none.
        int const edits = probe->edits;
        qd_curve const* b = lazy->GetQdNurbPointer();
        EXPECT_EQ(edits, probe->edits);
        bspline_tests::ExpectSameRecord(kept->GetQdNurbPointer(), b, 1e-12);
        // The arc goes before the probe, because its destruction still notifies the probe.
        lazy.reset();
        delete probe;
    }
}
