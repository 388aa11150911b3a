// SAT geometry to neutral geometry: knots, weights and reversed curves, the
// analytic surfaces, intcurves, spline subtypes and tolerances.

#include "SatImportSupport.h"

#include <cfloat>
#include <cmath>
#include <limits>

namespace {

using neutral_test::ExpectPoint;
using neutral_test::P;

double const kPi = 3.14159265358979323846;

// A processor over an empty image of the version.
struct Import {
    // The body runs after the member initialisers, so the version and tolerance reach the header
    // when the processor already exists. The tests that vary them rely on the processor reading
    // the header during a conversion, not in its constructor.
    explicit Import(int version = 700, double tolerance = 1e-6)
    {
        file.GetHeader().m_version = version;
        file.GetHeader().m_resabs = tolerance;
    }
    // The declaration order matters: the processor's initialiser uses the file, the workspace and
    // the logger, so it must stand after them. It is then also the first of the four to be
    // destroyed.
    QxSatFile file;
    qxtest::KeepLogger logger;
    QxSpxStack workspace;
    QxSpxSatProcessor processor{file, workspace(), logger, nullptr};
};

// Builds curve data from (knot, multiplicity) pairs and a flat list of control values. A rational
// curve carries the weight as an extra last value of its point, so two points in space take 8
// values. The end multiplicities are one short of the full knot vector: for degree 3, {0, 3}, {1,
// 3} stands for 8 knots and so for 8 - 3 - 1 = 4 points. Nothing is checked here, which lets the
// tests build bad data as well.
QxSatBSplineCurve Curve(unsigned int degree, std::vector<std::pair<double, unsigned int> > const& knots,
                        std::vector<double> const& values, unsigned int dimension = 3, bool rational = false)
{
    QxSatBSplineCurve c;
    c.m_dimension = dimension;
    c.m_rational = rational;
    c.m_degree = degree;
    for (auto const& k : knots)
        c.m_knots.push_back(QxStdPair<double, unsigned int>(k.first, k.second));
    for (double v : values)
        c.m_controlValues.push_back(v);
    QxFOIsOkay(c.m_knots);
    QxFOIsOkay(c.m_controlValues);
    return c;
}

// The surface normal: the cross product of the derivatives, turned round
// once for every inverting wrapper, which marks the sense without changing
// the parameterisation.
point Normal(QxSpxSurface const* s, double u, double v)
{
    point du, dv, duv;
    EXPECT_EQ(1000, s->EvaluateDeriv(u, v, du, dv, duv));
    double sign = 1.0;
    // Walks from the outermost wrapper down to the base surface. The derivatives came from the
    // outermost layer, so the walk collects only what they cannot show, the sense.
    for (QxSpxSurface const* layer = s; layer;) {
        if (auto const* inverted = dynamic_cast<QxSpxInvertedSurface const*>(layer)) {
            sign = -sign;
            layer = inverted->GetBaseSurface();
        } else if (auto const* swapped = dynamic_cast<QxSpxSwappedSurface const*>(layer)) {
            // No change of sign: a swap exchanges du and dv, and that alone turns the cross
            // product round. Flipping here too would cancel it.
            layer = swapped->GetBaseSurface();
        } else if (auto const* scaled = dynamic_cast<QxSpxReparameterizedSurface const*>(layer)) {
            layer = scaled->GetBaseSurface();
        } else if (auto const* ignored = dynamic_cast<QxSpxIgnoreParameterizationSurface const*>(layer)) {
            layer = ignored->GetBaseSurface();
        } else {
            layer = nullptr;
        }
    }
    // The length is left as it comes, since the callers look only at the signs of dot products.
    return P(sign * (du.y * dv.z - du.z * dv.y), sign * (du.z * dv.x - du.x * dv.z),
             sign * (du.x * dv.y - du.y * dv.x));
}

double Dot(point const& a, point const& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

TEST(SatImportGeometry, KnotVectors)
{
    // The pairs hold one knot fewer at either end than the full vector. The second row grows from
    // 2 + 1 + 2 = 5 to 7 knots: the values 0 and 1 gain one each, while the inner knot 0.5 keeps
    // its multiplicity of one.
    struct Case {
        std::vector<std::pair<double, unsigned int> > pairs;
        std::vector<double> knots;
    } const cases[] = {
        {{{0, 3}, {1, 3}}, {0, 0, 0, 0, 1, 1, 1, 1}},
        {{{0, 2}, {0.5, 1}, {1, 2}}, {0, 0, 0, 0.5, 1, 1, 1}},
    };
    for (Case const& c : cases) {
        // The degree given here plays no part in the result, because MakeKnots receives the knot
        // pairs alone.
        QxSatBSplineCurve data = Curve(3, c.pairs, {});
        QxSpxStack holder;
        unsigned int count = 0;
        double* knots = nullptr;
        ASSERT_EQ(1000, MakeKnots(data.m_knots, holder, count, knots));
        EXPECT_EQ(std::vector<double>(knots, knots + count), c.knots);
    }
}

TEST(SatImportGeometry, CurveDataIsCheckedBeforeUse)
{
    double const nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        char const* what;
        // The cubic needs 4 points of 3 values, so 12 values pass while 15 (five points) and 9
        // (three points) are refused. Among the weights, 200 against 1e-3 is a ratio of 200000 and
        // is refused, while 1 against 0.0005 is a ratio of 2000 and is accepted. The weight that
        // is not a number has its own row because a comparison such as "weight <= 0" is false for
        // it.
        QxSatBSplineCurve data;
        long status;
    } const cases[] = {
        {"cubic, four points", Curve(3, {{0, 3}, {1, 3}}, {0, 0, 0, 1, 0, 0, 2, 1, 0, 3, 1, 0}), 1000},
        {"plane curve", Curve(1, {{0, 1}, {1, 1}}, {0, 0, 1, 1}, 2), 1000},
        {"one point too many", Curve(3, {{0, 3}, {1, 3}}, std::vector<double>(15, 1.0)), 1001},
        {"one point too few", Curve(3, {{0, 3}, {1, 3}}, std::vector<double>(9, 1.0)), 1001},
        {"zero weight", Curve(1, {{0, 1}, {1, 1}}, {0, 0, 0, 1, 1, 0, 0, 0}, 3, true), 1001},
        {"negative weight", Curve(1, {{0, 1}, {1, 1}}, {0, 0, 0, 1, 1, 0, 0, -1}, 3, true), 1001},
        {"weight not a number", Curve(1, {{0, 1}, {1, 1}}, {0, 0, 0, 1, 1, 0, 0, nan}, 3, true), 1001},
        {"weights too far apart", Curve(1, {{0, 1}, {1, 1}}, {0, 0, 0, 1e-3, 1, 0, 0, 200}, 3, true), 1001},
        {"weights rescaled", Curve(1, {{0, 1}, {1, 1}}, {0, 0, 0, 0.0005, 1, 0, 0, 1}, 3, true), 1000},
    };
    for (Case const& c : cases) {
        // A new processor for each row, so that a refused curve cannot affect the next one.
        Import in;
        curve* made = nullptr;
        EXPECT_EQ(c.status, in.processor.MakeCurve(&c.data, nullptr, nullptr, made)) << c.what;
    }
    Import in;
    curve* made = nullptr;
    // The cast gives the null argument a type, which overload resolution needs to choose the
    // version for spline data.
    EXPECT_EQ(1001, in.processor.MakeCurve(static_cast<QxSatBSplineCurve const*>(nullptr), nullptr, nullptr, made));
}

TEST(SatImportGeometry, ReversedAndLimitedCurves)
{
    Import in;
    // The line from (0, 0, 0) to (2, 0, 0) over [0, 2].
    QxSatBSplineCurve line = Curve(1, {{0, 1}, {2, 1}}, {0, 0, 0, 2, 0, 0});
    QxStdAutoPtr<QxSpxCurve> reversed;
    // Reversing maps t to -t, so [0, 2] becomes [-2, 0] and the value at -0.5 is the line's point
    // at 0.5, which is (0.5, 0, 0).
    ASSERT_EQ(1000, in.processor.MakeCurve(line, QxSatInterval(), true, reversed));
    double a, b;
    ASSERT_EQ(1000, reversed->GetParameterRange(a, b));
    EXPECT_DOUBLE_EQ(-2.0, a);
    EXPECT_DOUBLE_EQ(0.0, b);
    point p;
    ASSERT_EQ(1000, reversed->Evaluate(-0.5, p));
    ExpectPoint(P(0.5, 0, 0), p, 1e-12);

    // An interval that ends at the first knot is read in reversed parameters.
    QxSatInterval back;
    back.m_hasStart = back.m_hasEnd = true;
    // The line's own knots run from 0 to 2, so [-2, 0] touches them only at 0. Negated and
    // exchanged, the two ends give [0, 2], the whole line. The end is written as -0.0, the value
    // that negating a zero start yields, and it must still compare equal to the first knot.
    back.m_start = -2.0;
    back.m_end = -0.0;
    QxStdAutoPtr<QxSpxCurve> whole;
    ASSERT_EQ(1000, in.processor.MakeCurve(line, back, false, whole));
    ASSERT_EQ(1000, whole->GetParameterRange(a, b));
    EXPECT_DOUBLE_EQ(0.0, a);
    EXPECT_DOUBLE_EQ(2.0, b);
}

TEST(SatImportGeometry, Planes)
{
    // The v direction is the normal crossed with the u derivative: (0, 0, 1) x (2, 0, 0) = (0, 2,
    // 0). The point at (1, 1) is therefore (1, 1, 1) + (2, 0, 0) + (0, 2, 0) = (3, 3, 1), and with
    // v reversed it is (3, -1, 1).
    struct Case {
        int version;
        QxSatVector derivative;
        bool reverseV;
        point at11;
        // With -1 the row is checked by its point at (1, 1). Otherwise the row is checked by the
        // minor type alone and at11 is a filler: a derivative of length 1e-13 gives that type, and
        // so does version 102 even with a usable derivative.
        int minor;
    } const cases[] = {
        {400, {2, 0, 0}, false, P(3, 3, 1), -1},
        {400, {2, 0, 0}, true, P(3, -1, 1), -1},
        {400, {0, 1e-13, 0}, false, P(0, 0, 0), 18},
        {102, {2, 0, 0}, false, P(0, 0, 0), 18},
    };
    for (Case const& c : cases) {
        Import in(c.version);
        QxSatSurfacePlane plane;
        plane.m_rootPoint = QxSatPosition{1, 1, 1};
        plane.m_normal = QxSatUnitVector{0, 0, 1};
        plane.m_uDerivative = c.derivative;
        plane.m_reverseV = c.reverseV;
        QxStdAutoPtr<QxSpxSurface> s;
        ASSERT_EQ(1000, in.processor.MakePlane(plane, s));
        if (c.minor >= 0) {
            EXPECT_EQ(c.minor, s->GetMinorType());
            continue;
        }
        point p;
        ASSERT_EQ(1000, s->Evaluate(1, 1, p));
        ExpectPoint(c.at11, p, 1e-12);
    }
}

TEST(SatImportGeometry, SpheresKeepTheirSenseOfNormal)
{
    for (double r : {5.0, -5.0}) {
        Import in;
        QxSatSurfaceSphere sphere;
        sphere.m_radius = r;
        sphere.m_uvOrigin = QxSatUnitVector{1, 0, 0};
        sphere.m_pole = QxSatUnitVector{0, 0, 1};
        QxStdAutoPtr<QxSpxSurface> s;
        ASSERT_EQ(1000, in.processor.MakeSphere(sphere, s));
        point p;
        // A point away from the poles is needed for the normal. At a pole the derivative along v
        // vanishes, and the cross product with it.
        ASSERT_EQ(1000, s->Evaluate(0.3, 0.2, p));
        // The sign of the radius must not move the surface: -5 still gives points at distance 5
        // from the centre and changes only the side the normal points to.
        EXPECT_NEAR(5.0, std::sqrt(Dot(p, p)), 1e-9);
        // Away from the centre for a positive radius, towards it for a negative one.
        EXPECT_EQ(r > 0, Dot(Normal(s.get(), 0.3, 0.2), p) > 0) << r;
        // u is the latitude: u = pi / 2 is the pole.
        ASSERT_EQ(1000, s->Evaluate(kPi / 2, 0.0, p));
        ExpectPoint(P(0, 0, 5), p, 1e-9);
    }
}

TEST(SatImportGeometry, ConesAndCylinders)
{
    // The base circle has radius 2. One unit of u adds the sine to the radius and the cosine's
    // magnitude to the height, so the last row ends at radius 2.5 and height sqrt(0.75). A scale
    // of 2 doubles the step, giving height 2. The row with cosine -1 reaches the same point as the
    // plain cylinder.
    struct Case {
        double sine, cosine, scale;
        point at;  // the point at (u, v) = (1, pi / 2)
    } const cases[] = {
        {0.0, 1.0, 1.0, P(0, 2, 1)},
        {0.0, -1.0, 1.0, P(0, 2, 1)},
        {0.0, 1.0, 2.0, P(0, 2, 2)},
        {0.5, std::sqrt(0.75), 1.0, P(0, 2 + 0.5, std::sqrt(0.75))},
    };
    point normals[2];
    int k = 0;
    for (Case const& c : cases) {
        Import in;
        QxSatSurfaceCone cone;
        cone.m_baseEllipse.m_normal = QxSatUnitVector{0, 0, 1};
        cone.m_baseEllipse.m_majorAxis = QxSatVector{2, 0, 0};
        cone.m_baseEllipse.m_radiusRatio = 1.0;
        cone.m_sineAngle = c.sine;
        cone.m_cosineAngle = c.cosine;
        cone.m_uScale = c.scale;
        QxStdAutoPtr<QxSpxSurface> s;
        ASSERT_EQ(1000, in.processor.MakeCone(cone, s));
        point p;
        ASSERT_EQ(1000, s->Evaluate(0.0, kPi / 2, p));
        ExpectPoint(P(0, 2, 0), p, 1e-9);
        ASSERT_EQ(1000, s->Evaluate(1.0, kPi / 2, p));
        ExpectPoint(c.at, p, 1e-9);
        // Only the first two rows, cosine 1 and -1, feed the comparison after the loop, so they
        // must stay at the head of the table.
        if (k < 2)
            normals[k] = Normal(s.get(), 0.0, kPi / 2);
        ++k;
    }
    // A cylinder of negative cosine keeps the normal the swap gave it: the
    // opposite of the plain cylinder's.
    EXPECT_LT(Dot(normals[0], normals[1]), 0.0);
}

TEST(SatImportGeometry, Tori)
{
    // At (0, 0) the point lies at |R| + r along the origin direction: 2 + 1 = 3 for both signs of
    // R. In the third row the minor radius exceeds the major one, so the tube crosses the axis,
    // and the row asks only that such a torus is accepted.
    struct Case {
        double R, r;
        point at00;
    } const cases[] = {{2, 1, P(3, 0, 0)}, {-2, 1, P(3, 0, 0)}, {2, 3, P(5, 0, 0)}};
    point normals[2];
    int k = 0;
    for (Case const& c : cases) {
        Import in;
        QxSatSurfaceTorus torus;
        torus.m_normal = QxSatUnitVector{0, 0, 1};
        torus.m_uvOrigin = QxSatUnitVector{1, 0, 0};
        torus.m_majorRadius = c.R;
        torus.m_minorRadius = c.r;
        QxStdAutoPtr<QxSpxSurface> s;
        ASSERT_EQ(1000, in.processor.MakeTorus(torus, s)) << c.R << " " << c.r;
        // Points and normals are taken for the first two rows, which differ just in the sign of R.
        // The normal is read at (0.1, 0.2) on both.
        if (k < 2) {
            point p;
            ASSERT_EQ(1000, s->Evaluate(0.0, 0.0, p));
            ExpectPoint(c.at00, p, 1e-9);
            // v runs about the axis.
            ASSERT_EQ(1000, s->Evaluate(0.0, kPi / 2, p));
            ExpectPoint(P(0, 3, 0), p, 1e-9);
            normals[k] = Normal(s.get(), 0.1, 0.2);
        }
        ++k;
    }
    // A negative major radius turns the normal round.
    EXPECT_LT(Dot(normals[0], normals[1]), 0.0);
}

TEST(SatImportGeometry, IntcurvesBySubtype)
{
    Import in;
    QxSatSubtypeIntcur* full = new QxSatSubtypeIntcur;
    full->m_approxForm = "full";
    // The approximating spline runs over [0, 10]. The reversed flag of the intcurve must carry
    // through to it, which gives the range [-10, 0] checked below.
    full->m_approxCurve.reset(new QxSatBSplineCurve(Curve(1, {{0, 1}, {10, 1}}, {0, 0, 0, 10, 0, 0})));
    unsigned int index = 0;
    ASSERT_EQ(1000, in.file.AddSubtype(full, index));
    QxSatCurveIntcurve intcurve;
    intcurve.m_subtype = full;
    intcurve.m_reversed = true;
    QxStdAutoPtr<QxSpxCurve> c;
    ASSERT_EQ(1000, in.processor.MakeCurve(intcurve, c));
    double a, b;
    ASSERT_EQ(1000, c->GetParameterRange(a, b));
    EXPECT_DOUBLE_EQ(-10.0, a);
    EXPECT_DOUBLE_EQ(0.0, b);

    // A subtype of another kind, and one the reader did not know.
    QxSatSubtypeSplsur* surfaceKind = new QxSatSubtypeSplsur;
    ASSERT_EQ(1000, in.file.AddSubtype(surfaceKind, index));
    intcurve.m_subtype = surfaceKind;
    EXPECT_EQ(1001, in.processor.MakeCurve(intcurve, c));
    QxSatSubtypeUnknown* unknown = new QxSatSubtypeUnknown;
    unknown->m_typeName = "oddcur";
    ASSERT_EQ(1000, QxFOIsOkay(unknown->m_typeName));
    ASSERT_EQ(1000, in.file.AddSubtype(unknown, index));
    intcurve.m_subtype = unknown;
    EXPECT_EQ(1001, in.processor.MakeCurve(intcurve, c));
    // Exactly one such line: the known but unsuitable kind tried before it must fail without
    // logging this text for oddcur, and the unknown one must not be reported twice.
    EXPECT_EQ(1, in.logger.Count("Do not know how to create subtype entity of type oddcur (unknown)", 5));
    intcurve.m_subtype = nullptr;
}

TEST(SatImportGeometry, EdgeTolerancesOfIntcurves)
{
    // A fit tolerance above zero decides alone and is raised to at least 1e-6: 1e-8 gives 1e-6
    // although the file says 1e-3. A fit of 0 means none was given, so the file's tolerance steps
    // in under the same floor: 1e-3 stays, 1e-9 becomes 1e-6.
    struct Case {
        char const* form;
        double fit;
        double file;
        double edge;
    } const cases[] = {
        {"full", 1e-8, 1e-3, 1e-6},
        {"full", 1e-3, 1e-6, 1e-3},
        {"full", 0.0, 1e-3, 1e-3},
        {"full", 0.0, 1e-9, 1e-6},
    };
    for (Case const& c : cases) {
        Import in(700, c.file);
        QxSatSubtypeIntcur* sub = new QxSatSubtypeIntcur;
        sub->m_approxForm = c.form;
        sub->m_fitTolerance = c.fit;
        sub->m_approxCurve.reset(new QxSatBSplineCurve(Curve(1, {{0, 1}, {1, 1}}, {0, 0, 0, 1, 0, 0})));
        unsigned int index = 0;
        ASSERT_EQ(1000, in.file.AddSubtype(sub, index));
        QxSatCurveIntcurve intcurve;
        intcurve.m_subtype = sub;
        QxStdAutoPtr<QxSpxCurve> c2;
        // Starts at a value no row expects, so the test fails if the call leaves it unwritten.
        double tolerance = -1;
        // The two end points are the curve's own ends.
        ASSERT_EQ(1000, in.processor.CreateAndTrimCurveProcessEdge(intcurve, true, P(0, 0, 0), 0.0, true, P(1, 0, 0),
                                                                   0.0, false, c2, tolerance));
        // Exact equality is intended: the result is one of the given numbers passed on, not a
        // computed one.
        EXPECT_EQ(c.edge, tolerance) << c.fit << " " << c.file;
        intcurve.m_subtype = nullptr;
    }
}

TEST(SatImportGeometry, SplineSubtypesTheImportCannotMake)
{
    Import in;
    QxSatSubtypeTubesur tube;
    QxStdAutoPtr<QxSpxSurface> s;
    EXPECT_EQ(1001, in.processor.ProcessSplineSubtype(tube, s));
    EXPECT_EQ(1, in.logger.Count("Do not know how to create entity of type tubesur", 5));

    // A pipe whose radius the file's tolerance cannot tell from zero.
    QxSatSubtypePipesur pipe;
    pipe.m_spine.reset(new QxSatCurveIntcurve);
    // The file's tolerance is the default 1e-6 here. The negative radius shows that the size is
    // compared, not the signed value, since -1e-7 is also within 1e-6 of zero.
    for (double radius : {0.0, 1e-9, -1e-7}) {
        pipe.m_radius = radius;
        EXPECT_EQ(1001, in.processor.ProcessPipesur(pipe, s)) << radius;
    }

    // A blend with a radius is not made.
    QxSatSubtypeBlendsur blend;
    blend.m_radiusKind = "one_radius";
    blend.m_splineData.m_approxForm = "summary";
    EXPECT_EQ(1001, in.processor.ProcessBlendsur(blend, s));
}

// Straight curves give no tolerance of their own: the sum is made at the
// file's tolerance, never below 1e-6.
TEST(SatImportGeometry, SumOfTwoStraightCurves)
{
    for (double fileTolerance : {0.0, 1e-3}) {
        Import in(400, fileTolerance);
        QxSatSubtypeSumsur sum;
        QxSatCurveStraight* a = new QxSatCurveStraight;
        a->m_direction = QxSatVector{1, 0, 0};
        QxSatCurveStraight* b = new QxSatCurveStraight;
        b->m_rootPoint = QxSatPosition{0, 0, 5};
        b->m_direction = QxSatVector{0, 1, 0};
        sum.m_firstCurve.reset(a);
        sum.m_secondCurve.reset(b);
        // Straight curves have no ends of their own, so the two ranges bound the surface.
        sum.m_uRange = QxSatInterval{true, 0.0, true, 2.0};
        sum.m_vRange = QxSatInterval{true, 0.0, true, 3.0};
        QxStdAutoPtr<QxSpxSurface> s;
        ASSERT_EQ(1000, in.processor.ProcessSumsur(sum, s)) << fileTolerance;
        double u0, u1, v0, v1;
        ASSERT_EQ(1000, s->GetParameterRange(u0, u1, v0, v1));
        point p;
        ASSERT_EQ(1000, s->Evaluate(u1, v1, p));
        // The root of the second line does not add to the sum. The lines end at (2, 0, 0) and (0,
        // 3, 5), and taking off the second line's start (0, 0, 5) leaves (2, 3, 0).
        ExpectPoint(P(2, 3, 0), p, 1e-9);
    }
}

TEST(SatImportGeometry, FaceTolerances)
{
    Import in(700, 1e-6);
    QxSatEntitySpline* sweep = new QxSatEntitySpline;
    QxSatSubtypeSweepsur* sub = new QxSatSubtypeSweepsur;
    unsigned int index = 0;
    ASSERT_EQ(1000, in.file.AddSubtype(sub, index));
    sweep->m_surface.m_subtype = sub;
    int n = -1;
    ASSERT_EQ(1000, in.file.AddEntity(sweep, n));
    // A swept surface gets a looser tolerance than the file's 1e-6, whereas the plane below is
    // exact and reports 0.
    EXPECT_DOUBLE_EQ(1e-4, GetSurfaceTolerance(700, in.file.GetEntity(n), 1e-6));
    QxSatEntityPlane* plane = new QxSatEntityPlane;
    ASSERT_EQ(1000, in.file.AddEntity(plane, n));
    EXPECT_EQ(0.0, GetSurfaceTolerance(700, in.file.GetEntity(n), 1e-6));
}

} // namespace
