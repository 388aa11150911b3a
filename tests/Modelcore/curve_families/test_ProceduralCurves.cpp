// Offset, deformed and projected curves, tangent fields and surface curves.

#include "CurveFamilyFixtures.h"
#include "GkDeformedCurve.h"
#include "GkOffsetCurve.h"
#include "GkProjectedCurve.h"
#include "GkSurfaceCurve.h"
#include "GkTangentField.h"

using namespace family_tests;

namespace {

// Checks curves computed from another curve or surface: offsets, deformations, projections,
// tangent fields and surface curves. A test builds a simple base curve, wraps it in the class
// under test, evaluates the result and compares it with a closed form or with differences the test
// takes itself. The status 1000 is asserted for a successful evaluation, other codes for refused
// ones, and a ReportCapture placed ahead of a call gathers the messages it raises. Objects made
// with new on a context are deleted by hand, and those deletes also state who owns the curves and
// surfaces passed in.
class ShiftDeformer : public GkSpaceDeformer {
public:
    explicit ShiftDeformer(GkVector3d shift) : m_shift(shift) {}
    // A pure translation, so the expected point is p plus the shift and derivatives stay those of
    // the base curve. A zero shift makes it the identity.
    GkVector3d DeformPoint(const GkVector3d& p) override { return p + m_shift; }
    GkVector3d m_shift;
};

// Compares by distance, not per component. A tolerance of 0 asks for coinciding points, and a NaN
// distance fails because the comparison is false.
void ExpectVec(GkVector3d const& expected, GkVector3d const& actual, double tolerance)
{
    EXPECT_LE(expected.DistanceBetween(actual), tolerance)
        << "(" << actual.x << ", " << actual.y << ", " << actual.z << ")";
}

// ---------------------------------------------------------------------------
// Offset curve

TEST(OffsetCurve, TinyDistanceGivesTheBaseValues)
{
    PieceCurve helix(curve_tests::Helix(), GkExtent1d(0, 3));
    // Near 1 doubles lie about 2e-16 apart, so a move of 1e-13 would still show in such a
    // coordinate. The exact comparisons below therefore demand that the base values come through
    // with no offset added.
    GkOffsetCurve offset(3, helix, GkExtent1d(0, 3), GkVector3d(0, 0, 1), 1e-13);
    GkVector3d a[3], b[3];
    ASSERT_EQ(1000, offset.Evaluate(1.2, 2, 1, a));
    ASSERT_EQ(1000, helix.Evaluate(1.2, 2, 1, b));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(b[i].x, a[i].x);
        EXPECT_EQ(b[i].y, a[i].y);
        EXPECT_EQ(b[i].z, a[i].z);
    }
    // The point-only call must take the same shortcut as Evaluate.
    ASSERT_EQ(1000, offset.EvaluatePoint(1.2, a[0]));
    EXPECT_EQ(b[0].x, a[0].x);
}

TEST(OffsetCurve, LineMovesTowardsTangentCrossNormal)
{
    PieceCurve line(curve_tests::Line(GkVector3d(0, 0, 0), GkVector3d(2, 0, 0)), GkExtent1d(0, 1));
    // The normal has length 5 and the line has speed 2, yet the curve must move by exactly 0.5:
    // both directions count as unit vectors. (1,0,0) x (0,0,1) = (0,-1,0), so the point (0.5,0,0)
    // at t = 0.25 goes to (0.5,-0.5,0).
    GkOffsetCurve offset(3, line, GkExtent1d(0, 1), GkVector3d(0, 0, 5), 0.5);
    GkVector3d p;
    ASSERT_EQ(1000, offset.EvaluatePoint(0.25, p));
    ExpectVec(GkVector3d(0.5, -0.5, 0), p, 1e-15);
    GkVector3d d[3];
    ASSERT_EQ(1000, offset.Evaluate(0.25, 2, 1, d));
    ExpectVec(GkVector3d(0.5, -0.5, 0), d[0], 1e-15);
    ExpectVec(GkVector3d(2, 0, 0), d[1], 1e-15);
    EXPECT_EQ(GkVector3d(0, 0, 0), d[2]);
}

TEST(OffsetCurve, UnitSpeedCircleSecondDerivative)
{
    // Radius 2 at angle t / 2: unit speed. Counter-clockwise about +z the
    // offset by 0.5 is the circle of radius 2.5 at the same angle.
    PieceCurve ccw(curve_tests::Circle(2.0, 0.5), GkExtent1d(0, 6));
    GkOffsetCurve outer(3, ccw, GkExtent1d(0, 6), GkVector3d(0, 0, 1), 0.5);
    double const t = 1.3, c = std::cos(0.65), s = std::sin(0.65);
    GkVector3d d[3];
    ASSERT_EQ(1000, outer.Evaluate(t, 2, 1, d));
    // The angle is t / 2, so every derivative brings a factor 1/2: radius 2.5, then 1.25, then
    // 0.625.
    ExpectVec(GkVector3d(2.5 * c, 2.5 * s, 0), d[0], 1e-12);
    ExpectVec(GkVector3d(-1.25 * s, 1.25 * c, 0), d[1], 1e-12);
    ExpectVec(GkVector3d(-0.625 * c, -0.625 * s, 0), d[2], 1e-12);
    // Clockwise: the offset runs inside (radius 1.5) and gives no second derivative.
    PieceCurve cw(curve_tests::Circle(2.0, -0.5), GkExtent1d(0, 6));
    GkOffsetCurve inner(3, cw, GkExtent1d(0, 6), GkVector3d(0, 0, 1), 0.5);
    ASSERT_EQ(1000, inner.Evaluate(t, 2, 1, d));
    EXPECT_NEAR(1.5, d[0].Length(), 1e-12);
    // d[2] still holds the outer circle's nonzero value from the call before, so a zero here shows
    // that this call wrote it.
    EXPECT_EQ(GkVector3d(0, 0, 0), d[2]);
}

TEST(OffsetCurve, IntervalEndTakesThePieceEndingThere)
{
    // Along x up to the knot at 1, along y after it.
    PieceCurve corner(curve_tests::Line(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0)),
                      curve_tests::Line(GkVector3d(1, -1, 0), GkVector3d(0, 1, 0)), 1.0, GkExtent1d(0, 1));
    // Both pieces pass through (1,0,0) at the knot, but their tangents differ. The piece along x
    // moves the point to (1,-0.5,0); the piece along y would give (0,1,0) x (0,0,1) = (1,0,0) and
    // so (1.5,0,0).
    GkOffsetCurve offset(3, corner, GkExtent1d(0, 1), GkVector3d(0, 0, 1), 0.5);
    GkVector3d p;
    ASSERT_EQ(1000, offset.EvaluatePoint(1.0, p));
    ExpectVec(GkVector3d(1, -0.5, 0), p, 1e-15);
    GkVector3d d[2];
    // With derivatives requested the same piece has to be chosen, otherwise the two calls would
    // disagree at the interval's end.
    ASSERT_EQ(1000, offset.Evaluate(1.0, 1, 1, d));
    ExpectVec(GkVector3d(1, -0.5, 0), d[0], 1e-15);
}

TEST(OffsetCurve, VanishingTangentUsesFiniteDifferences)
{
    // ((t - 1)^2, (t - 1)^3): no tangent at t = 1, the end of the interval,
    // so the difference is taken backward. A forward one would point the
    // other way and put the offset at (0, -d).
    Piece cusp = [](double t, GkVector3d* d) {
        double const u = t - 1.0;
        d[0] = GkVector3d(u * u, u * u * u, 0);
        d[1] = GkVector3d(2 * u, 3 * u * u, 0);
        d[2] = GkVector3d(2, 6 * u, 0);
        // The piece writes d[0] to d[3] whatever order is wanted, so its caller must pass room for
        // four vectors.
        d[3] = GkVector3d(0, 6, 0);
    };
    PieceCurve curve(cusp, GkExtent1d(0, 1));
    GkOffsetCurve offset(3, curve, GkExtent1d(0, 1), GkVector3d(0, 0, 1), 0.25);
    GkVector3d p;
    ASSERT_EQ(1000, offset.EvaluatePoint(1.0, p));
    // One step h back the curve is at (h^2,-h^3), so the difference points along (-1,h). Crossed
    // with +z this is nearly (0,1,0), which gives (0,0.25,0). The tilt of order h is why the
    // tolerance is 1e-5 and not rounding size.
    ExpectVec(GkVector3d(0, 0.25, 0), p, 1e-5);
    GkVector3d d[2];
    ASSERT_EQ(1000, offset.Evaluate(1.0, 1, 1, d));
    ExpectVec(GkVector3d(0, 0.25, 0), d[0], 1e-5);
}

TEST(OffsetCurve, FailuresAndHigherOrders)
{
    PieceCurve line(curve_tests::Line(GkVector3d(0, 0, 0), GkVector3d(0, 0, 1)), GkExtent1d(0, 1));
    // The tangent runs along the normal: no side to move to.
    GkOffsetCurve along(3, line, GkExtent1d(0, 1), GkVector3d(0, 0, 1), 0.5);
    ReportCapture reports;
    GkVector3d d[4];
    EXPECT_EQ(1001, along.EvaluatePoint(0.5, d[0]));
    EXPECT_EQ(1001, along.Evaluate(0.5, 1, 1, d));
    // Three derivatives: 1001 after orders 0 to 2.
    GkOffsetCurve side(3, line, GkExtent1d(0, 1), GkVector3d(1, 0, 0), 0.5);
    // A marker value: the zero expected below proves that the call cleared the order it could not
    // deliver instead of leaving the array as it was.
    d[3] = GkVector3d(9, 9, 9);
    EXPECT_EQ(1001, side.Evaluate(0.5, 3, 1, d));
    // (0,0,1) x (1,0,0) = (0,1,0), so the point (0,0,0.5) moves by 0.5 along y. The lower orders
    // are valid although the status is 1001.
    ExpectVec(GkVector3d(0, 0.5, 0.5), d[0], 1e-15);
    ExpectVec(GkVector3d(0, 0, 1), d[1], 1e-15);
    EXPECT_EQ(GkVector3d(0, 0, 0), d[3]);
    // A zero normal is reported by the constructor, which completes.
    reports.Clear();
    // Reports of the failed evaluations above were cleared first, so the 1007 counted next comes
    // from this constructor.
    GkOffsetCurve zero(3, line, GkExtent1d(0, 1), GkVector3d(0, 0, 0), 0.5);
    EXPECT_GE(reports.Count(1007), 1);
    EXPECT_EQ(0.5, zero.GetDistance());
}

// ---------------------------------------------------------------------------
// Deformed curve

TEST(DeformedCurve, IdentityGivesFiniteDifferenceDerivatives)
{
    PieceCurve helix(curve_tests::Helix(), GkExtent1d(0, 3));
    ShiftDeformer identity(GkVector3d(0, 0, 0));
    GkDeformedCurve deformed(3, helix, GkExtent1d(0, 3), &identity);
    // Comes to 0.004. The test must use the curve's own step, because the expected values are the
    // differences themselves and not the helix's true derivatives.
    double const h = 0.001 * (3 + 1);
    GkVector3d d[4], q[4];
    ASSERT_EQ(1000, deformed.Evaluate(1.0, 2, 1, d));
    for (int i = 0; i < 3; ++i)
        helix.EvaluatePoint(1.0 + i * h, q[i]);
    ExpectVec(q[0], d[0], 0);
    ExpectVec((q[1] - q[0]) / h, d[1], 1e-12);
    // Dividing by h * h = 1.6e-5 turns a rounding error of 1e-16 into about 1e-11, so the second
    // difference gets a much wider tolerance than the first.
    ExpectVec((q[2] - q[1] * 2.0 + q[0]) / (h * h), d[2], 1e-6);
    // Near the end the differences run backward.
    ASSERT_EQ(1000, deformed.Evaluate(3.0, 1, 1, d));
    helix.EvaluatePoint(3.0, q[0]);
    helix.EvaluatePoint(3.0 - h, q[1]);
    ExpectVec((q[0] - q[1]) / h, d[1], 1e-12);
}

TEST(DeformedCurve, MoreThanThreeDerivativesAreClamped)
{
    PieceCurve helix(curve_tests::Helix(), GkExtent1d(0, 3));
    ShiftDeformer shift(GkVector3d(0, 0, 1));
    GkDeformedCurve deformed(3, helix, GkExtent1d(0, 3), &shift);
    // Order 6 needs seven entries. They are filled with (5,5,5) so that an entry the call skips
    // can be told from one it sets.
    GkVector3d d[7];
    for (auto& v : d)
        v = GkVector3d(5, 5, 5);
    ReportCapture reports;
    EXPECT_EQ(1000, deformed.Evaluate(0.5, 6, 1, d));
    EXPECT_EQ(1, reports.Count(1005));
    GkVector3d p;
    helix.EvaluatePoint(0.5, p);
    ExpectVec(p + GkVector3d(0, 0, 1), d[0], 1e-15);
    // The fill value has length sqrt(75), about 8.7, so a length below 2 also shows that the entry
    // was written.
    EXPECT_LT(d[3].Length(), 2.0); // a third difference of the helix, not garbage
    for (int i = 4; i < 7; ++i)
        EXPECT_EQ(GkVector3d(0, 0, 0), d[i]);
}

TEST(DeformedCurve, MagnitudeCheckFollowsEvaluations)
{
    PieceCurve line(curve_tests::Line(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0)), GkExtent1d(0, 1));
    ShiftDeformer shift(GkVector3d(0, 0, 2));
    // The deformer has already moved a point by 2 before the curve exists. The check must still
    // answer 0 until the curve itself is evaluated.
    shift.DeformPointAndSetMaxDeform(GkVector3d(0, 0, 0));
    GkDeformedCurve deformed(3, line, GkExtent1d(0, 1), &shift);
    EXPECT_EQ(0, deformed.CheckDeformationMagnitude(1.0));
    GkVector3d p;
    ASSERT_EQ(1000, deformed.EvaluatePoint(0.5, p));
    ExpectVec(GkVector3d(0.5, 0, 2), p, 1e-15);
    // The evaluation moved its point by 2: more than the limit 1.0, hence 1, but less than 2.5,
    // hence 0.
    EXPECT_EQ(1, deformed.CheckDeformationMagnitude(1.0));
    EXPECT_EQ(0, deformed.CheckDeformationMagnitude(2.5));
}

// ---------------------------------------------------------------------------
// Projected curve

TEST(ProjectedCurve, PointsOntoThePlaneDerivativesAsDirections)
{
    PieceCurve helix(curve_tests::Helix(), GkExtent1d(0, 3));
    GkProjectedCurve origin;
    // Projecting along z onto the plane z = 0 just drops the z component, for the point and for
    // the derivatives alike.
    origin.SetCanonical(helix, GkVector3d(0, 0, 0), GkVector3d(0, 0, 1), GK_PROJECTION_PARALLEL);
    GkVector3d d[3], b[3];
    ASSERT_EQ(1000, origin.Evaluate(1.0, 2, 1, d));
    ASSERT_EQ(1000, helix.Evaluate(1.0, 2, 1, b));
    for (int i = 0; i < 3; ++i)
        ExpectVec(GkVector3d(b[i].x, b[i].y, 0), d[i], 1e-15);
    // A plane away from the origin moves the point, not the derivatives.
    GkProjectedCurve raised;
    raised.SetCanonical(helix, GkVector3d(0, 0, 5), GkVector3d(0, 0, 1), GK_PROJECTION_PARALLEL);
    ASSERT_EQ(1000, raised.Evaluate(1.0, 2, 1, d));
    ExpectVec(GkVector3d(b[0].x, b[0].y, 5), d[0], 1e-15);
    // A derivative projected like a point would come out with z = 5; as a direction it must have z
    // = 0.
    ExpectVec(GkVector3d(b[1].x, b[1].y, 0), d[1], 1e-15);
    ExpectVec(GkVector3d(b[2].x, b[2].y, 0), d[2], 1e-15);
    GkVector3d p;
    ASSERT_EQ(1000, raised.EvaluatePoint(1.0, p));
    ExpectVec(GkVector3d(b[0].x, b[0].y, 5), p, 1e-15);
    // Empty until SetCanonical.
    GkProjectedCurve empty;
    ReportCapture reports;
    EXPECT_EQ(1006, empty.EvaluatePoint(0.0, p));
}

TEST(ProceduralCurves, Dumps)
{
    PieceCurve line(curve_tests::Line(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0)), GkExtent1d(0, 1));
    ShiftDeformer shift(GkVector3d(0, 0, 1));
    GkOffsetCurve offset(3, line, GkExtent1d(0, 1), GkVector3d(0, 0, 1), 1.0);
    GkDeformedCurve deformed(3, line, GkExtent1d(0, 1), &shift);
    GkProjectedCurve projected;
    ReportCapture reports;
    offset.Dump();
    deformed.Dump();
    projected.Dump();
    // The projected curve is dumped without SetCanonical having been called, so Dump has to work
    // on an empty curve.
    EXPECT_EQ("GkOffsetCurve Dump\nGkDeformedCurve Dump\nGkProjectedCurve Dump\n", reports.Text());
}

// ---------------------------------------------------------------------------
// Tangent field

class TangentField : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Maps the unit parameter square to a side of 4 in z = 0: uv (0.5,0.5) is the point
        // (2,2,0).
        plane = Plane(ctx, 4.0);
        uv = Segment(ctx, {0.1, 0.1, 0}, {0.9, 0.9, 0});
        ASSERT_NE(nullptr, plane);
        ASSERT_NE(nullptr, uv);
    }
    // Runs after the test body, when fields on the stack are already gone, and before ctx is
    // destroyed. Fields built on uv and plane must not free them, or they would be deleted twice.
    void TearDown() override
    {
        delete uv;
        delete plane;
    }
    GkContext ctx{1000, 200, 200, 200};
    GkBSplineSurface* plane = nullptr;
    GkBSplineCurve* uv = nullptr;
};

TEST_F(TangentField, EndsExactMiddleBlendedInTheTangentPlane)
{
    GkTangentField field(*uv, *plane, 1, GkVector3d(0, 0, 1), GkVector3d(2, 0, 2), nullptr);
    EXPECT_EQ(15211, field.GetType());
    EXPECT_EQ(1, field.IsKindOf(15210));
    EXPECT_EQ(1, field.IsKindOf(14033));
    GkVector3d v;
    // 5e-9 is close enough to count as the start, and -1 lies before it; both give the start
    // vector unchanged, z component included.
    for (double t : {0.0, 5e-9, -1.0}) {
        ASSERT_EQ(1000, field.EvaluatePoint(t, v));
        EXPECT_EQ(GkVector3d(0, 0, 1), v); // not projected
    }
    for (double t : {1.0, 2.0}) {
        ASSERT_EQ(1000, field.EvaluatePoint(t, v));
        EXPECT_EQ(GkVector3d(2, 0, 2), v);
    }
    ASSERT_EQ(1000, field.EvaluatePoint(0.5, v));
    // At the middle both vectors weigh 0.5: the blend is (1,0,1.5), and taking out the part along
    // the plane's normal leaves (1,0,0).
    ExpectVec(GkVector3d(1, 0, 0), v, 1e-15);
    ASSERT_EQ(1000, field.EvaluatePoint(0.25, v));
    // The start vector's weight at t = 0.25, about 0.854. The end vector gets the other 0.146, so
    // x is about 0.293.
    double const w = 0.5 + 0.5 * std::cos(kPi / 4);
    ExpectVec(GkVector3d(2 * (1 - w), 0, 0), v, 1e-15);
}

TEST_F(TangentField, DerivativeByDifferences)
{
    GkTangentField field(*uv, *plane, 1, GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), nullptr);
    GkVector3d d[2], a, b;
    ASSERT_EQ(1000, field.Evaluate(0.5, 1, 0, d));
    field.EvaluatePoint(0.5 + 1e-6, a);
    // A rounding error of 1e-16 divided by 1e-6 is already 1e-10, so meeting 1e-12 takes the same
    // arithmetic here as in the field, not merely a close derivative.
    ExpectVec((a - d[0]) / 1e-6, d[1], 1e-12);
    // Within 1e-6 of the end: backward.
    double const t = 1.0 - 5e-7;
    ASSERT_EQ(1000, field.Evaluate(t, 1, 1, d));
    field.EvaluatePoint(t - 1e-6, b);
    // b lies behind t, so the negated quotient is (d[0] - b) / 1e-6, the backward difference.
    ExpectVec(-((b - d[0]) / 1e-6), d[1], 1e-12);
    ReportCapture reports;
    GkVector3d three[3];
    // Two derivatives are refused; the field gives one at most.
    EXPECT_EQ(1001, field.Evaluate(0.5, 2, 1, three));
}

TEST_F(TangentField, CopyIsACurveOnSurfaceAndEditsRefuse)
{
    GkTangentField field(*uv, *plane, 1, GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), nullptr);
    field.OnStack(&ctx);
    GkCurve* copy = nullptr;
    ASSERT_EQ(1000, field.Copy(ctx, copy));
    ASSERT_NE(nullptr, copy);
    // The copy has the curve-on-surface type and evaluates to the point (2,2,0), not to a blended
    // vector. The caller owns it.
    EXPECT_EQ(15210, copy->GetType());
    GkVector3d p;
    ASSERT_EQ(1000, copy->EvaluatePoint(0.5, p));
    ExpectVec(GkVector3d(2, 2, 0), p, 1e-12);
    delete copy;
    ReportCapture reports;
    EXPECT_EQ(1001, field.EditParameterization(GkExtent1d(0, 2)));
    GkAxis2Placement moved;
    moved.Translate(GkVector3d(0, 0, 3));
    // Transform reports success, yet the end vector read afterwards is still the one given to the
    // constructor.
    EXPECT_EQ(1000, field.Transform(moved, nullptr));
    ASSERT_EQ(1000, field.EvaluatePoint(1.0, p));
    EXPECT_EQ(GkVector3d(0, 1, 0), p);
}

TEST_F(TangentField, CreateTakesTheCurvesDerivatives)
{
    GkBSplineCurve* a = Segment(ctx, {0, 0, 0}, {0, 0, 3});
    GkBSplineCurve* b = Segment(ctx, {0, 0, 0}, {2, 0, 0});
    for (int sense : {0, 1, 2}) {
        GkTangentField* field = nullptr;
        ASSERT_EQ(1000, GkTangentField::Create(ctx, *uv, *uv, *plane, *a, 0.5, sense, *b, 0.2, sense, field));
        ASSERT_NE(nullptr, field);
        // Sense 2 reverses both vectors, 0 and 1 keep them. The segments are straight, so the
        // parameters 0.5 and 0.2 do not affect the derivatives (0,0,3) and (2,0,0).
        double const s = sense == 2 ? -1.0 : 1.0;
        EXPECT_EQ(GkVector3d(0, 0, 3 * s), field->GetStartVector());
        EXPECT_EQ(GkVector3d(2 * s, 0, 0), field->GetEndVector());
        EXPECT_EQ(1, field->GetKind());
        // The field refers to the caller's own curve. Deleting the field must leave uv alive for
        // the next round of the loop and for TearDown.
        EXPECT_EQ(uv, field->GetUVCurve());
        delete field;
    }
    delete b;
    delete a;
}

TEST_F(TangentField, CreateFromVectorsRulesASurface)
{
    GkBSplineCurve* curve = Segment(ctx, {0, 0, 0}, {1, 0, 0});
    GkVector3d start(0, 1, 0), end(0, 0, 2);
    GkTangentField* field = nullptr;
    ASSERT_EQ(1000, GkTangentField::CreateFromVectors(ctx, *curve, start, end, field));
    ASSERT_NE(nullptr, field);
    EXPECT_EQ(GkVector3d(0, 1, 0), field->GetStartVector());
    EXPECT_EQ(GkVector3d(0, 0, 2), field->GetEndVector());
    // The field's curve is the side u = umin of the ruled surface, whose v
    // runs from the curve to its moved copy: the ruling from the curve's
    // start to the moved start.
    GkCurve* line = field->GetUVCurve();
    GkSurface* ruled = field->GetBaseSurface();
    // Carries the field's parameter line through the ruled surface into space, so that its ends
    // can be compared with the curve's start and that start moved by the start vector.
    GkCrvOnSurf onSurface(*line, *ruled, nullptr, 0);
    GkVector3d p;
    GkExtent1d const I = field->GetNaturalInterval();
    ASSERT_EQ(1000, onSurface.EvaluatePoint(I.GetMin(), p));
    ExpectVec(GkVector3d(0, 0, 0), p, 1e-9);
    ASSERT_EQ(1000, onSurface.EvaluatePoint(I.GetMax(), p));
    ExpectVec(GkVector3d(0, 1, 0), p, 1e-9);
    // In between the vector lies in the ruled surface's tangent plane.
    double const t = I.Evaluate(0.5);
    GkVector3d uvPoint, normal;
    ASSERT_EQ(1000, line->EvaluatePoint(t, uvPoint));
    ASSERT_EQ(1000, ruled->EvaluateNormal(GkVector2d(uvPoint.x, uvPoint.y), 1, 1, normal));
    ASSERT_EQ(1000, field->EvaluatePoint(t, p));
    EXPECT_NEAR(0.0, p.Dot(normal), 1e-12);
    // A zero vector would pass the dot product test too; this rules it out.
    EXPECT_GT(p.Length(), 0.1);
    // The field frees the line and the ruled surface it was made on.
    delete field;

    GkVector3d zero(0, 0, 0);
    // The pointer still holds the deleted field's address. Resetting it lets the check below show
    // that a refused creation leaves it null.
    field = nullptr;
    ReportCapture reports;
    EXPECT_EQ(1007, GkTangentField::CreateFromVectors(ctx, *curve, start, zero, field));
    EXPECT_EQ(nullptr, field);
    delete curve;
}

TEST_F(TangentField, DrawAsksForElevenVectors)
{
    // A PieceCurve replaces the fixture's uv because it counts its evaluations. It runs along the
    // same diagonal, from (0.1,0.1) to (0.9,0.9).
    PieceCurve line(curve_tests::Line(GkVector3d(0.1, 0.1, 0), GkVector3d(0.8, 0.8, 0)), GkExtent1d(0, 1));
    GkTangentField field(line, *plane, 1, GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), nullptr);
    field.Draw();
    // Eleven anchors; the first vector is the start vector itself, the ten
    // others look the curve up once each.
    EXPECT_EQ(21u, line.evaluations);
    ReportCapture reports;
    field.Dump();
    EXPECT_EQ("GkTangentField Dump\n", reports.Text());
}

// ---------------------------------------------------------------------------
// Surface curve

TEST(SurfaceCurve, CountZeroHoldsTheSpaceCurveOnly)
{
    GkContext ctx{1000, 200, 200, 200};
    GkCurve* space = new (ctx) GkCurve(3);
    GkSurfaceCurve* curve = new (ctx) GkSurfaceCurve(*space, 0, nullptr, nullptr, GK_PREFERED_REP_SPACE_CURVE, 0.5);
    ReportCapture reports;
    curve->Dump();
    EXPECT_EQ("GkSurfaceCurve , Curve=, 3DTolerance=0.500000\nDump of GkCurve\n", reports.Text());
    GkVector3d d[2];
    // The space curve is a bare GkCurve, so the evaluation is expected to fail and nothing is read
    // from d.
    EXPECT_EQ(1001, curve->Evaluate(0.0, 1, 1, d));
    delete curve;
}

TEST(SurfaceCurve, MoreThanTwoPairsKeepsTwoAndLeavesSurfaces)
{
    GkContext ctx{1000, 200, 200, 200};
    GkBSplineSurface* plane = Plane(ctx, 1.0);
    GkCurve* space = new (ctx) GkCurve(3);
    // Kept under its own name because the surface curve will not take it over, and the test has to
    // delete it itself.
    GkCurve* third = new (ctx) GkCurve(2);
    GkCurve* parameterCurves[3] = {new (ctx) GkCurve(2), new (ctx) GkCurve(2), third};
    GkSurface* surfaces[3] = {plane, plane, plane};
    ReportCapture reports;
    GkSurfaceCurve* curve =
        new (ctx) GkSurfaceCurve(*space, 3, parameterCurves, surfaces, GK_PREFERED_REP_PARAMETER_CURVE_1, 0.01);
    // Passing three pairs is reported once, and construction goes on with the first two; asking
    // for index 2 then gives null.
    EXPECT_EQ(1, reports.Count(1005));
    EXPECT_EQ(2u, curve->GetNumRepresentations());
    EXPECT_EQ(parameterCurves[1], curve->GetParameterCurve(1));
    EXPECT_EQ(nullptr, curve->GetParameterCurve(2));
    EXPECT_EQ(plane, curve->GetSurface(1));
    reports.Clear();
    curve->Dump();
    EXPECT_EQ(std::string::npos, reports.Text().find("PCurve[2]"));
    EXPECT_NE(std::string::npos, reports.Text().find("     PCurve[1]=,  Basis Surface[1]=\n"));
    delete curve; // the space curve and two parameter curves
    delete third; // stays the caller's
    // The surface is only referenced.
    GkVector3d p;
    // Evaluating after the delete shows that the plane, passed three times, was not freed with the
    // curve.
    EXPECT_EQ(1000, plane->EvaluatePoint(GkVector2d(0.5, 0.5), p));
    delete plane;
}

} // namespace
