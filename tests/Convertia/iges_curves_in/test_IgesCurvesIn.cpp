/*
 * Checks the processors of points, arcs, conics, lines, composites, copious data, splines,
 * B-splines and offset curves against IGES files built in memory. A test adds entities to a model,
 * makes an Import over it, runs one processor by DE number and then examines the object, the
 * status or the logged messages. Curves are mostly judged by points taken at fractions of their
 * own parameter range, so the expected values do not depend on where that range starts. Tables of
 * cases cover counts, kinds and references that have to be refused, each with its status and an
 * empty result. Small builders lay out the long parameter lists, and tests damage single values by
 * index, so those layouts must stay in step with the indices.
 */
#include "IgesInTestSupport.h"
#include "support/QxTestAllocation.h"

#include <cmath>

using namespace igesin;

namespace {

typedef long (QxSpxIgesProcessor::*Member)(QxStdAutoPtr<QxSpxObject>&);

// Answers null for an empty pointer or an object whose major type is not 4. The minor type is left
// to the caller, who must check it before casting further. The curve still belongs to the smart
// pointer.
QxSpxCurve const* AsCurve(QxStdAutoPtr<QxSpxObject> const& object)
{
    if (!object.get() || object->GetMajorType() != 4)
        return nullptr;
    return static_cast<QxSpxCurve const*>(object.get());
}

// Knot count of a NURBS curve wrapper.
int KnotCount(QxSpxCurve const* c)
{
    // A missing curve or another kind of curve gives -1, which no expected count matches, so the
    // test fails instead of casting to an unrelated class.
    if (!c || c->GetMinorType() != 0)
        return -1;
    int last = 0, lastKnot = 0;
    cpoint* points = nullptr;
    short degree = 0;
    double* knots = nullptr;
    U_curbre(static_cast<QxSpxCURVE const*>(c)->GetCurve(), &last, &points, &degree, &lastKnot, &knots);
    // The call hands back the index of the last knot, so the count is one more: an index of 7
    // means 8 knots.
    return lastKnot + 1;
}

double const s_pi = 3.141592653589793;

} // namespace

// ---------------------------------------------------------------------------
// 100, 104, 110, 116
// ---------------------------------------------------------------------------

TEST(IgesCurvesIn, CircularArcHasItsCentreRadiusAndEnds)
{
    Model model;
    // The height z = 3 comes first, then centre (1, 2), start (4, 2) and end (1, 5). The radius is
    // not stored; it is the distance of 3 from centre to start.
    unsigned const arc = model.Add(100, {R(3), R(1), R(2), R(4), R(2), R(1), R(5)});
    unsigned const full = model.Add(100, {R(0), R(0), R(0), R(2), R(0), R(2), R(0)});
    Import import(model);
    QxStdAutoPtr<QxSpxObject> out;
    ASSERT_EQ(1000, import.Run(arc, &QxSpxIgesProcessor::Process100, out));
    QxSpxCurve const* c = AsCurve(out);
    ASSERT_TRUE(c);
    // Settles the kind before the cast to a circle, which AsCurve does not do.
    ASSERT_EQ(2, c->GetMinorType());
    QxSpxCircle const* circle = static_cast<QxSpxCircle const*>(c);
    EXPECT_DOUBLE_EQ(3.0, circle->GetRadius());
    point centre;
    circle->GetCenter(centre);
    EXPECT_POINT_NEAR(P(1, 2, 3), centre, 1e-12);
    EXPECT_POINT_NEAR(P(4, 2, 3), At(*c, 0.0), 1e-12);
    EXPECT_POINT_NEAR(P(1, 5, 3), At(*c, 1.0), 1e-12);

    // Coinciding start and end points: the whole circle.
    QxStdAutoPtr<QxSpxObject> whole;
    ASSERT_EQ(1000, import.Run(full, &QxSpxIgesProcessor::Process100, whole));
    double t0 = 0.0, t1 = 0.0;
    ASSERT_EQ(1000, AsCurve(whole)->GetParameterRange(t0, t1));
    // Equal end points could also mean an arc of no length; a parameter range of 2 pi shows that a
    // full turn was made.
    EXPECT_NEAR(2.0 * s_pi, t1 - t0, 1e-12);
}

TEST(IgesCurvesIn, ConicArcLineAndPoint)
{
    Model model;
    // x^2 + 4 y^2 - 4 = 0 at z = 5, from (2, 0) to (0, 1).
    unsigned const conic =
        model.Add(104, {R(1), R(0), R(4), R(0), R(0), R(-4), R(5), R(2), R(0), R(0), R(1)}, Entry{1, 0, 0, 0});
    unsigned const line = model.Line(1, 2, 3, 4, 6, 3);
    unsigned const p = model.Point(7, 8, 9);
    Import import(model);

    QxStdAutoPtr<QxSpxObject> out;
    // The one pointer receives the conic, the line and the point in turn, so each result is
    // examined before the next run.
    ASSERT_EQ(1000, import.Run(conic, &QxSpxIgesProcessor::Process104, out));
    ASSERT_TRUE(AsCurve(out));
    EXPECT_EQ(6, AsCurve(out)->GetMinorType());
    EXPECT_POINT_NEAR(P(2, 0, 5), At(*AsCurve(out), 0.0), 1e-9);
    EXPECT_POINT_NEAR(P(0, 1, 5), At(*AsCurve(out), 1.0), 1e-9);

    ASSERT_EQ(1000, import.Run(line, &QxSpxIgesProcessor::Process110, out));
    ASSERT_TRUE(AsCurve(out));
    EXPECT_EQ(1, AsCurve(out)->GetMinorType());
    // No rounding is allowed at the line's ends, although the conic above is granted 1e-9.
    EXPECT_POINT_NEAR(P(1, 2, 3), At(*AsCurve(out), 0.0), 0.0);
    EXPECT_POINT_NEAR(P(4, 6, 3), At(*AsCurve(out), 1.0), 0.0);

    ASSERT_EQ(1000, import.Run(p, &QxSpxIgesProcessor::Process116, out));
    // A point has major type 1, so AsCurve would answer null for it; its type is checked here
    // before the cast.
    ASSERT_EQ(1, out->GetMajorType());
    EXPECT_POINT_NEAR(P(7, 8, 9), static_cast<QxSpxPoint const*>(out.get())->GetPoint(), 0.0);
}

// The rotation comes before the translation: (1, 0, 0) turns to (0, 1, 0) and then moves to (10,
// 1, 0). In the other order it would end at (0, 11, 0).
TEST(IgesCurvesIn, PointTakesItsOwnTransformation)
{
    Model model;
    double const quarter[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};
    unsigned const m = model.Matrix(quarter, 10, 0, 0);
    // The fourth field is the DE number of the matrix, so the matrix has to be added first.
    unsigned const p = model.Point(1, 0, 0, Entry{0, 0, 0, static_cast<int>(m)});
    Import import(model);
    QxStdAutoPtr<QxSpxObject> out;
    ASSERT_EQ(1000, import.Run(p, &QxSpxIgesProcessor::Process116, out));
    EXPECT_POINT_NEAR(P(10, 1, 0), static_cast<QxSpxPoint const*>(out.get())->GetPoint(), 1e-12);
}

TEST(IgesCurvesIn, ValueOfTheWrongKindFails2021)
{
    Model model;
    // The string stands where the y of the start point belongs.
    unsigned const line = model.Add(110, {R(0), S("x"), R(0), R(1), R(1), R(1)});
    // A quarter of the unit circle from (1, 0) to (0, 1), whose last coordinate is an integer
    // value.
    unsigned const arc = model.Add(100, {R(0), R(0), R(0), R(1), R(0), R(0), I(1)});
    Import import(model);
    QxStdAutoPtr<QxSpxObject> out;
    EXPECT_EQ(2021, import.Run(line, &QxSpxIgesProcessor::Process110, out));
    EXPECT_FALSE(out.get());
    // Integers are good reals.
    EXPECT_EQ(1000, import.Run(arc, &QxSpxIgesProcessor::Process100, out));
}

// ---------------------------------------------------------------------------
// 102 composite curve
// ---------------------------------------------------------------------------

class IgesCompositeIn : public ::testing::Test {
protected:
    // Lays out the members along the x axis: first runs from 0 to 1, forward continues from 1 to
    // 2, and reversed covers the same stretch from 2 to 1. The point apex lies off that line, so
    // it could not pass for part of the chain.
    IgesCompositeIn()
    {
        first = model.Line(0, 0, 0, 1, 0, 0);
        reversed = model.Line(2, 0, 0, 1, 0, 0);
        forward = model.Line(1, 0, 0, 2, 0, 0);
        apex = model.Point(5, 5, 5);
    }
    // Writes the member count followed by the members' DE numbers. A count below zero, the
    // default, stands for the true number of members; zero or more is written as given, which lets
    // a test state a count that disagrees with the list.
    unsigned Composite(std::vector<int> const& members, int count = -1)
    {
        Values values{I(count < 0 ? static_cast<int>(members.size()) : count)};
        for (int m : members)
            values.push_back(I(m));
        return model.Add(102, values);
    }
    // The caller supplies the Import, so that it can look into the logger after the run.
    long Run(unsigned de, QxStdAutoPtr<QxSpxObject>& out, Import& import)
    {
        return import.Run(de, &QxSpxIgesProcessor::Process102, out);
    }
    // Casts without a check, so the object must be a composite curve. The count is the distance
    // between its iterators.
    unsigned Segments(QxSpxObject const* object)
    {
        QxSpxCompositeCurve const* c = static_cast<QxSpxCompositeCurve const*>(object);
        return static_cast<unsigned>(c->End() - c->Begin());
    }

    Model model;
    unsigned first, reversed, forward, apex;
};

TEST_F(IgesCompositeIn, ReversedSegmentIsTurnedAndReportedOnce)
{
    unsigned const de = Composite({static_cast<int>(first), static_cast<int>(reversed)});
    Import import(model);
    QxStdAutoPtr<QxSpxObject> out;
    ASSERT_EQ(1000, Run(de, out, import));
    QxSpxCurve const* c = AsCurve(out);
    ASSERT_TRUE(c);
    EXPECT_EQ(7, c->GetMinorType());
    EXPECT_EQ(2u, Segments(c));
    point a, b;
    // The second line is stored from 2 to 1. Only if it is turned does the chain run from (0, 0,
    // 0) through x = 1 to (2, 0, 0).
    ASSERT_EQ(1000, c->GetEndPoints(a, b));
    EXPECT_POINT_NEAR(P(0, 0, 0), a, 1e-12);
    EXPECT_POINT_NEAR(P(2, 0, 0), b, 1e-12);
    EXPECT_EQ(1, import.logger.Count("Had to reverse segments in composite curve", QX_MESSAGE_WARNING));
}

// The point sits between two lines that join each other. It must neither count as a segment nor
// break the chain, and not one message may be logged for it.
TEST_F(IgesCompositeIn, PointMembersAreDroppedQuietly)
{
    unsigned const de = Composite({static_cast<int>(first), static_cast<int>(apex), static_cast<int>(forward)});
    Import import(model);
    QxStdAutoPtr<QxSpxObject> out;
    ASSERT_EQ(1000, Run(de, out, import));
    EXPECT_EQ(2u, Segments(out.get()));
    EXPECT_TRUE(import.logger.messages.empty());
}

TEST_F(IgesCompositeIn, CompositeHoldingItselfFailsAsRecursive)
{
    // The number that the next entity will get, so that the composite can name itself before it
    // exists. The assertion below confirms that the number was foreseen correctly.
    unsigned const de = model.next;
    ASSERT_EQ(de, Composite({static_cast<int>(first), static_cast<int>(de)}));
    Import import(model);
    QxStdAutoPtr<QxSpxObject> out;
    // Started through the context by DE number alone, unlike the fixture's Run, which names the
    // processor.
    EXPECT_EQ(2325, import.context.ProcessInternal(de, out));
    EXPECT_FALSE(out.get());
}

TEST_F(IgesCompositeIn, CountsAndMembersThatMakeNoCurveFail)
{
    struct Case {
        std::vector<int> members;
        int count;
        long status;
    };
    // A DE number beyond those of the fixture's four entities and the composites added below. It
    // has to stay unused, since a number naming nothing gives another status than a null pointer.
    int const missing = 99;
    // The count 2147483647 is the largest int, so computing an end position from it in int would
    // overflow; it must fail like the smaller excess count of 3.
    std::vector<Case> const cases = {
        {{static_cast<int>(apex), static_cast<int>(apex)}, -1, 1001}, // only points
        {{}, 0, 1001},                                                // no members
        {{static_cast<int>(first), static_cast<int>(forward)}, 3, 1001}, // count beyond the values
        {{static_cast<int>(first)}, 2147483647, 1001},
        {{static_cast<int>(first), 0}, -1, 1001},                     // a null pointer
        {{static_cast<int>(first), missing}, -1, 2315},               // names no entity
    };
    for (Case const& k : cases) {
        unsigned const de = Composite(k.members, k.count);
        Import import(model);
        QxStdAutoPtr<QxSpxObject> out;
        EXPECT_EQ(k.status, Run(de, out, import)) << "composite " << de;
        EXPECT_FALSE(out.get());
    }
}

// ---------------------------------------------------------------------------
// 106 copious data
// ---------------------------------------------------------------------------

TEST(IgesCopiousIn, PointSetIsKeyedByIndexAtHeightZT)
{
    Model model;
    // The values are interpretation 1, count 3 and the common height 7, followed by x and y pairs.
    // Three points thus need only six coordinates.
    unsigned const de = model.Add(106, {I(1), I(3), R(7), R(0), R(0), R(1), R(0), R(1), R(1)}, Entry{1});
    Import import(model);
    QxStdAutoPtr<QxSpxObject> out;
    ASSERT_EQ(1000, import.Run(de, &QxSpxIgesProcessor::Process106, out));
    ASSERT_TRUE(out.get());
    ASSERT_EQ(11, out->GetMajorType());
    QxSpxIgesCollection const* set = static_cast<QxSpxIgesCollection const*>(out.get());
    ASSERT_EQ(3, set->End() - set->Begin());
    point const expected[3] = {P(0, 0, 7), P(1, 0, 7), P(1, 1, 7)};
    // The keys start at zero and follow the order of the points in the file.
    for (unsigned i = 0; i < 3; ++i) {
        QxSpxPoint* p = nullptr;
        ASSERT_EQ(1000, set->GetPoint(i, p));
        EXPECT_POINT_NEAR(expected[i], p->GetPoint(), 0.0);
    }
}

TEST(IgesCopiousIn, RefusedGrowthOfThePointSetFails1002)
{
    Model model;
    // Two complete points, so nothing in the data itself can cause the failure.
    unsigned const de = model.Add(106, {I(2), I(2), R(0), R(0), R(0), R(1), R(0), R(0)}, Entry{2});
    Import import(model);
    QxStdAutoPtr<QxSpxObject> out;
    {
        // The inner block keeps the refusal in force for the run only; it ends before the result
        // is examined and the objects are destroyed.
        AllocationFailures refuse(-1);
        EXPECT_EQ(1002, import.Run(de, &QxSpxIgesProcessor::Process106, out));
    }
    EXPECT_FALSE(out.get());
}

TEST(IgesCopiousIn, PolylineRunsThroughItsPointsAndStepsOverVectors)
{
    Model model;
    unsigned const xyz = model.Add(106, {I(2), I(3), R(0), R(0), R(0), R(1), R(0), R(0), R(1), R(2), R(0)},
                                   Entry{12});
    // Interpretation 3 stores six values per point, the last three being a vector. The points are
    // (0, 0, 1) and (3, 0, 1); a reader that moved on by three would take (9, 9, 9) as the second
    // point.
    unsigned const vectors = model.Add(
        106, {I(3), I(2), R(0), R(0), R(1), R(9), R(9), R(9), R(3), R(0), R(1), R(9), R(9), R(9)}, Entry{13});
    Import import(model);
    QxStdAutoPtr<QxSpxObject> out;
    ASSERT_EQ(1000, import.Run(xyz, &QxSpxIgesProcessor::Process106, out));
    QxSpxCurve const* c = AsCurve(out);
    ASSERT_TRUE(c);
    EXPECT_EQ(0, c->GetMinorType());
    EXPECT_POINT_NEAR(P(0, 0, 0), At(*c, 0.0), 1e-12);
    // The two legs have lengths 1 and 2, yet the corner lies at half the range: each leg takes an
    // equal share of the parameter. Sharing by length would put the corner at one third.
    EXPECT_POINT_NEAR(P(1, 0, 0), At(*c, 0.5), 1e-12);
    EXPECT_POINT_NEAR(P(1, 2, 0), At(*c, 1.0), 1e-12);

    ASSERT_EQ(1000, import.Run(vectors, &QxSpxIgesProcessor::Process106, out));
    ASSERT_TRUE(AsCurve(out));
    EXPECT_POINT_NEAR(P(0, 0, 1), At(*AsCurve(out), 0.0), 1e-12);
    EXPECT_POINT_NEAR(P(3, 0, 1), At(*AsCurve(out), 1.0), 1e-12);
}

// The status and the presence of an object are separate expectations, because forms 20 and 40
// succeed without making anything. Interpretations 4 and 0 give 2101, a negative count 2021, and
// counts too large or too small for the form 1001. A single point suffices for a point set but not
// for a polyline.
TEST(IgesCopiousIn, StatusesByFormInterpretationAndCount)
{
    struct Case {
        int form;
        Values values;
        long status;
        bool made;
    };
    std::vector<Case> const cases = {
        {20, {I(1), I(2), R(0), R(0), R(0), R(1), R(1)}, 1000, false}, // centerline: nothing made
        {40, {I(1), I(0)}, 1000, false},
        {1, {I(4), I(1), R(0), R(0), R(0)}, 2101, false},
        {11, {I(0), I(2), R(0), R(0), R(0), R(1), R(1)}, 2101, false},
        {11, {I(1), I(1), R(0), R(0), R(0)}, 1001, false}, // a polyline of one point
        {12, {I(2), I(0)}, 1001, false},
        {1, {I(1), I(0), R(0)}, 1001, false}, // an empty point set
        {2, {I(2), I(5), R(0), R(0), R(0), R(1), R(1), R(1)}, 1001, false}, // count beyond the values
        {63, {I(1), I(2147483647), R(0), R(0), R(0)}, 1001, false},
        {12, {I(2), I(-2), R(0), R(0), R(0)}, 2021, false},
        {2, {I(2), I(1), R(0), R(0), R(0)}, 1000, true}, // one point is a point set
    };
    for (Case const& k : cases) {
        // A new model for each case keeps the cases independent of each other.
        Model model;
        unsigned const de = model.Add(106, k.values, Entry{k.form});
        Import import(model);
        QxStdAutoPtr<QxSpxObject> out;
        EXPECT_EQ(k.status, import.Run(de, &QxSpxIgesProcessor::Process106, out)) << "form " << k.form;
        EXPECT_EQ(k.made, out.get() != nullptr) << "form " << k.form;
    }
}

// ---------------------------------------------------------------------------
// 112 parametric spline curve
// ---------------------------------------------------------------------------

namespace {

// x = t, y = t^2 over breaks 0, 1, 2, as two segments of one cubic.
Values Parabola(int segments)
{
    // Seven values come before the coefficients: spline type, continuity, dimension, segment count
    // and three breaks. Tests that alter one value rely on this, with the segment count at index 3
    // and the first coefficient at index 7. The count is written as given, while the data below is
    // for two segments.
    Values v{I(3), I(2), I(3), I(segments), R(0), R(1), R(2)};
    // Each row has four ascending powers for x, then y, then z, in the distance s from the
    // segment's own start. The second row is x = 1 + s and y = 1 + 2s + s^2, which is (1 + s)^2,
    // so both rows describe the same parabola.
    double const coefficients[2][12] = {{0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0}, {1, 1, 0, 0, 1, 2, 1, 0, 0, 0, 0, 0}};
    for (auto const& segment : coefficients)
        for (double c : segment)
            v.push_back(R(c));
    // The twelve values on the end point are left at zero although the curve ends at (2, 4, 0).
    // The tests still expect that end, so it has to come from the coefficients.
    for (int i = 0; i < 12; ++i)
        v.push_back(R(0));
    return v;
}

} // namespace

TEST(IgesSplineIn, ModelSpaceThinsKnotsParameterSpaceKeepsThem)
{
    Model model;
    unsigned const modelSpace = model.Add(112, Parabola(2));
    // The same spline with its use field set to 5, which is the only difference between the two
    // entities.
    unsigned const parameterSpace = model.Add(112, Parabola(2), Entry{0, 5});
    Import import(model);
    QxStdAutoPtr<QxSpxObject> thin, kept;
    ASSERT_EQ(1000, import.Run(modelSpace, &QxSpxIgesProcessor::Process112, thin));
    ASSERT_EQ(1000, import.Run(parameterSpace, &QxSpxIgesProcessor::Process112, kept));
    // 4 + 3 per segment + 1 knots as made; one cubic once the joint is gone.
    EXPECT_EQ(11, KnotCount(AsCurve(kept)));
    EXPECT_EQ(8, KnotCount(AsCurve(thin)));
    for (QxSpxCurve const* c : {AsCurve(thin), AsCurve(kept)}) {
        point p;
        // At t = 1.5 the second segment is at s = 0.5, giving x = 1.5 and y = 2.25. Taking knots
        // out must therefore leave the parametrisation alone as well as the shape.
        ASSERT_EQ(1000, c->Evaluate(1.5, p));
        EXPECT_POINT_NEAR(P(1.5, 2.25, 0), p, 1e-9);
        EXPECT_POINT_NEAR(P(2, 4, 0), At(*c, 1.0), 1e-9);
    }
}

// A joint that only nearly continues one cubic stays: the spline is read
// exactly, not within the file's tolerance, so a copy written out is exact too.
TEST(IgesSplineIn, NearlyRedundantJointIsKept)
{
    // The index 7 + 12 + 7 passes the leading values, the first segment and seven coefficients of
    // the second, and so reaches the factor of s^3 in y.
    Values v = Parabola(2);
    // The second segment's y gains 4e-7 s^3: within the file tolerance of 1e-6.
    v[7 + 12 + 7] = R(4e-7);
    Model model;
    unsigned const de = model.Add(112, v);
    Import import(model);
    QxStdAutoPtr<QxSpxObject> read;
    ASSERT_EQ(1000, import.Run(de, &QxSpxIgesProcessor::Process112, read));
    // The joint is twice differentiable: two of its three knots go without
    // changing the curve, the last one stays.
    EXPECT_EQ(9, KnotCount(AsCurve(read)));
    point p;
    // Here s = 0.5, so the added term is 4e-7 * 0.125 = 5e-8. The tolerance of 1e-13 is far below
    // that and would reveal a joint dropped within the file tolerance.
    ASSERT_EQ(1000, AsCurve(read)->Evaluate(1.5, p));
    EXPECT_POINT_NEAR(P(1.5, 2.25 + 4e-7 * 0.125, 0), p, 1e-13);
}

TEST(IgesSplineIn, SegmentCountsAreChecked)
{
    Values none{I(3), I(2), I(3), I(0), R(0)};
    // The list stays that of two segments, 43 values, and only the stated count changes. Three
    // segments would need 4 + 4 + 36 = 44 values even before those of the end point.
    Values beyond = Parabola(2);
    beyond[3] = I(3);
    Values huge = Parabola(2);
    huge[3] = I(2147483647);
    Values negative = Parabola(2);
    negative[3] = I(-1);
    struct Case {
        Values values;
        long status;
    } const cases[] = {{none, 1001}, {beyond, 1001}, {huge, 1001}, {negative, 2021}};
    // A negative count gives another status than a count of zero or one beyond the values, so the
    // two checks can be told apart.
    for (Case const& k : cases) {
        Model model;
        unsigned const de = model.Add(112, k.values);
        Import import(model);
        QxStdAutoPtr<QxSpxObject> out;
        EXPECT_EQ(k.status, import.Run(de, &QxSpxIgesProcessor::Process112, out));
        EXPECT_FALSE(out.get());
    }
}

// ---------------------------------------------------------------------------
// 126 rational B-spline curve
// ---------------------------------------------------------------------------

namespace {

// Degree 1 through (0,0,0), (1,1,0), (2,0,0): K = 2, M = 1, five knots.
Values Bspline(std::vector<double> const& knots, int polynomial, Values const& weights, double v0, double v1)
{
    // The order is K, M, four property flags, K + M + 2 knots, K + 1 weights, K + 1 poles, the
    // window v0 to v1 and the normal. The fifth value, polynomial, states whether the weights may
    // be passed over. The weights are written in either case, so the poles keep their place.
    Values v{I(2), I(1), I(0), I(0), I(polynomial), I(0)};
    for (double k : knots)
        v.push_back(R(k));
    for (Value const& w : weights)
        v.push_back(w);
    double const poles[9] = {0, 0, 0, 1, 1, 0, 2, 0, 0};
    for (double c : poles)
        v.push_back(R(c));
    v.push_back(R(v0));
    v.push_back(R(v1));
    v.push_back(R(0));
    v.push_back(R(0));
    v.push_back(R(1));
    return v;
}

// With degree 1 a doubled knot at each end gives the domain [0, 2], and the poles lie at t = 0, 1
// and 2. At t = 0.5 the curve is therefore at (0.5, 0.5, 0).
std::vector<double> const s_clamped = {0, 0, 1, 2, 2};
std::vector<double> const s_open = {0, 1, 2, 3, 4}; // domain [1, 3]
Values const s_unit = {R(1), R(1), R(1)};

// One case: the knots, the window written to the file and the end points expected of the imported
// curve.
struct Window {
    char const* name;
    std::vector<double> knots;
    double v0, v1;
    point start, end;
};

} // namespace

TEST(IgesBsplineIn, WindowsAfterSnapping)
{
    point const p0 = P(0, 0, 0), p1 = P(1, 1, 0), p2 = P(2, 0, 0);
    // A window is cut to the domain, and one that shares no length with it gives the whole curve.
    // On the open knots, 0.5 to 2.5 becomes 1 to 2.5, which runs from the first pole to (1.5, 0.5,
    // 0). A window from high to low also turns the curve: 3.5 to 2 becomes 3 to 2, from the last
    // pole to the middle one. Differences of 1e-12 are snapped away first, so they neither leave a
    // tiny curve nor cut the ends.
    std::vector<Window> const cases = {
        {"inside", s_clamped, 0.5, 1.5, P(0.5, 0.5, 0), P(1.5, 0.5, 0)},
        {"reversed", s_clamped, 2.0, 1.0, p2, p1},
        {"below the domain", s_open, 0.0, 0.5, p0, p2},
        {"above the domain", s_open, 3.5, 4.0, p0, p2},
        {"empty", s_clamped, 1.0, 1.0, p0, p2},
        {"empty once snapped", s_clamped, 1.0, 1.0 + 1e-12, p0, p2},
        {"beyond the knots", s_clamped, 5.0, 7.0, p0, p2},
        {"reaching past the domain", s_open, 0.5, 2.5, p0, P(1.5, 0.5, 0)},
        {"touching the domain only", s_open, 0.5, 1.0, p0, p2},
        {"touching the domain end only", s_open, 3.0, 3.5, p0, p2},
        {"reversed past the domain", s_open, 3.5, 2.0, p2, p1},
        {"snapped onto the ends", s_clamped, -1e-12, 2.0 + 1e-12, p0, p2},
    };
    for (Window const& w : cases) {
        Model model;
        unsigned const de = model.Add(126, Bspline(w.knots, 1, s_unit, w.v0, w.v1));
        Import import(model);
        QxStdAutoPtr<QxSpxObject> out;
        ASSERT_EQ(1000, import.Run(de, &QxSpxIgesProcessor::Process126, out)) << w.name;
        QxSpxCurve const* c = AsCurve(out);
        ASSERT_TRUE(c) << w.name;
        // The fractions 0 and 1 refer to the imported curve's own range, so a turned curve is
        // tested in its new direction.
        EXPECT_POINT_NEAR(w.start, At(*c, 0.0), 1e-12);
        EXPECT_POINT_NEAR(w.end, At(*c, 1.0), 1e-12);
    }
}

TEST(IgesBsplineIn, PolynomialWeightsAreNotRead)
{
    Model model;
    // Neither strings nor an empty value would pass as weights, so success shows that they were
    // not read as numbers.
    unsigned const junk = model.Add(126, Bspline(s_clamped, 1, {S("w"), E(), S("?")}, 0, 2));
    unsigned const rational = model.Add(126, Bspline(s_clamped, 0, {R(1), R(3), R(1)}, 0, 2));
    // Has the weights of the rational curve but is flagged polynomial; the flag decides, and the
    // result is that of equal weights.
    unsigned const declared = model.Add(126, Bspline(s_clamped, 1, {R(1), R(3), R(1)}, 0, 2));
    Import import(model);
    QxStdAutoPtr<QxSpxObject> out;
    ASSERT_EQ(1000, import.Run(junk, &QxSpxIgesProcessor::Process126, out));
    EXPECT_POINT_NEAR(P(0.5, 0.5, 0), At(*AsCurve(out), 0.25), 1e-12);
    // Rational: at t = 0.5 the middle pole weighs three times as much.
    ASSERT_EQ(1000, import.Run(rational, &QxSpxIgesProcessor::Process126, out));
    // A quarter of the range [0, 2] is t = 0.5, halfway between the first two poles. With weights
    // 1 and 3 each coordinate is 0.5 * 3 / (0.5 * 1 + 0.5 * 3) = 0.75, against 0.5 with equal
    // weights.
    EXPECT_POINT_NEAR(P(0.75, 0.75, 0), At(*AsCurve(out), 0.25), 1e-12);
    ASSERT_EQ(1000, import.Run(declared, &QxSpxIgesProcessor::Process126, out));
    EXPECT_POINT_NEAR(P(0.5, 0.5, 0), At(*AsCurve(out), 0.25), 1e-12);
}

TEST(IgesBsplineIn, WritersWithKnownHabits)
{
    Model model;
    // These strings change how the entity is read: weights flagged as polynomial, passed over in
    // the test before this one, now count.
    model.SetSystem("DATAKIT Converte", "HT IGES 3.1");
    unsigned const declared = model.Add(126, Bspline(s_clamped, 1, {R(1), R(3), R(1)}, 0.5, 1.5));
    Import import(model);
    QxStdAutoPtr<QxSpxObject> out;
    ASSERT_EQ(1000, import.Run(declared, &QxSpxIgesProcessor::Process126, out));
    QxSpxCurve const* c = AsCurve(out);
    // The weights are read whatever PROP3 says, and the window is ignored.
    EXPECT_POINT_NEAR(P(0, 0, 0), At(*c, 0.0), 1e-12);
    // 0.75 shows two things: the weight of 3 was used, and the quarter point is t = 0.5 of the
    // full [0, 2]. The window 0.5 to 1.5 would put it at t = 0.75.
    EXPECT_POINT_NEAR(P(0.75, 0.75, 0), At(*c, 0.25), 1e-12);
    EXPECT_POINT_NEAR(P(2, 0, 0), At(*c, 1.0), 1e-12);
}

TEST(IgesBsplineIn, CountsDegreesAndWeightsAreChecked)
{
    // Replaces K and M only, so they no longer agree with the knots, weights and poles that
    // follow.
    auto with = [](int k, int m) {
        Values v = Bspline(s_clamped, 1, s_unit, 0, 2);
        v[0] = I(k);
        v[1] = I(m);
        return v;
    };
    Values badKnot = Bspline(s_clamped, 1, s_unit, 0, 2);
    // The second knot, as the knots begin at index 6 after K, M and the four flags.
    badKnot[7] = S("k");
    struct Case {
        char const* name;
        Values values;
        long status;
    };
    // K = 5 needs more values than the 28 in the list. With K = 2147483646 the knot count K + M +
    // 2 no longer fits an int, so the range check must not be fooled by a wrapped sum. The weights
    // are refused both at zero and at a ratio of a million, and these two cases need the
    // polynomial flag at 0 to be read.
    std::vector<Case> const cases = {
        {"K = 0", with(0, 1), 1001},
        {"M = 0", with(2, 0), 1001},
        {"K < 0", with(-3, 1), 1001},
        {"M < 0", with(2, -1), 1001},
        {"K beyond the values", with(5, 1), 1001},
        {"K huge", with(2147483646, 1), 1001},
        {"M huge", with(2, 2147483647), 1001},
        {"weight ratio", Bspline(s_clamped, 0, {R(1), R(1e6), R(1)}, 0, 2), 1001},
        {"zero weight", Bspline(s_clamped, 0, {R(1), R(0), R(1)}, 0, 2), 1001},
        {"string knot", badKnot, 2021},
    };
    for (Case const& k : cases) {
        Model model;
        unsigned const de = model.Add(126, k.values);
        Import import(model);
        QxStdAutoPtr<QxSpxObject> out;
        EXPECT_EQ(k.status, import.Run(de, &QxSpxIgesProcessor::Process126, out)) << k.name;
        EXPECT_FALSE(out.get()) << k.name;
    }
}

TEST(IgesBsplineIn, DefinitionsTheLibraryRefusesFailWithItsStatus)
{
    // K = 1 and M = 2 describe two poles of degree 2, which needs at least three. The knot count K
    // + M + 2 is still 5 and the values suffice, so the definition does not fail for want of data.
    Values degreeAboveCount = Bspline(s_clamped, 1, s_unit, 0, 2);
    degreeAboveCount[0] = I(1);
    degreeAboveCount[1] = I(2);
    // The other definition has knots that fall from 2 to 1.
    for (Values const& values : {Bspline({0, 0, 2, 1, 2}, 1, s_unit, 0, 2), degreeAboveCount}) {
        Model model;
        unsigned const de = model.Add(126, values);
        Import import(model);
        QxStdAutoPtr<QxSpxObject> out;
        long const status = import.Run(de, &QxSpxIgesProcessor::Process126, out);
        // Only a range is fixed, 2151 to 2171, so that the two definitions may fail with different
        // statuses.
        EXPECT_GT(status, 2150);
        EXPECT_LE(status, 2171);
        EXPECT_FALSE(out.get());
    }
}

// ---------------------------------------------------------------------------
// 130 offset curve
// ---------------------------------------------------------------------------

namespace {

// The order is base curve, flag, function curve, two values for that function, the first distance
// with its parameter, the second pair, the normal (0, 0, 1) and the parameter range 0 to 1. A zero
// in place of a DE number means that no curve is given.
Values Offset(int base, int flag, int function, double distance)
{
    return {I(base), I(flag), I(function), I(0), I(0), R(distance), R(0), R(0), R(0),
            R(0),    R(0),    R(1),        R(0), R(1)};
}

} // namespace

TEST(IgesOffsetIn, ConstantOffsetOfALine)
{
    Model model;
    unsigned const base = model.Line(0, 0, 0, 4, 0, 0);
    // Flag 1 asks for a single distance, so no function curve is named.
    unsigned const de = model.Add(130, Offset(static_cast<int>(base), 1, 0, 0.5));
    Import import(model);
    QxStdAutoPtr<QxSpxObject> out;
    ASSERT_EQ(1000, import.Run(de, &QxSpxIgesProcessor::Process130, out));
    QxSpxCurve const* c = AsCurve(out);
    ASSERT_TRUE(c);
    EXPECT_EQ(8, c->GetMinorType());
    QxSpxOffsetCurve const* offset = static_cast<QxSpxOffsetCurve const*>(c);
    // The offset curve must carry its base along; type 1 shows that it is still the line and not a
    // converted curve.
    ASSERT_TRUE(offset->GetBaseCurve());
    EXPECT_EQ(1, offset->GetBaseCurve()->GetMinorType());
}

TEST(IgesOffsetIn, FailuresOfTheCurvesReferenced)
{
    Model model;
    unsigned const base = model.Line(0, 0, 0, 4, 0, 0);
    // A good line in itself, so the first case can fail only because a single distance leaves no
    // place for a function.
    unsigned const function = model.Line(0, 1, 0, 1, 1, 0);
    unsigned const p = model.Point(0, 0, 0);
    struct Case {
        char const* name;
        Values values;
        long status;
    };
    // Flag 3 calls for a function curve, so leaving it out fails just as giving one with flag 1
    // does. A base of 0 and a base of 77 both name no curve, but only the number of an entity that
    // does not exist gives 2315.
    std::vector<Case> const cases = {
        {"function with a single distance", Offset(static_cast<int>(base), 1, static_cast<int>(function), 1), 1001},
        {"function type without function", Offset(static_cast<int>(base), 3, 0, 1), 1001},
        {"base is a point", Offset(static_cast<int>(p), 1, 0, 1), 1001},
        {"no base", Offset(0, 1, 0, 1), 1001},
        {"base names nothing", Offset(77, 1, 0, 1), 2315},
    };
    for (Case const& k : cases) {
        unsigned const de = model.Add(130, k.values);
        Import import(model);
        QxStdAutoPtr<QxSpxObject> out;
        EXPECT_EQ(k.status, import.Run(de, &QxSpxIgesProcessor::Process130, out)) << k.name;
        EXPECT_FALSE(out.get()) << k.name;
    }
}
