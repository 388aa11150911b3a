// Free-form and swept surface entities read into neutral surfaces.

#include "IgesModel.h"

#include "QxSpxCollection.h"
#include "QxSpxCurve.h"
#include "QxSpxSurface.h"

#include <cmath>

using namespace igesin;

namespace {

// Records a failure instead of stopping, so the result can be null. The major type is checked
// apart from the cast, and a wrong number shows up even when the cast works.
QxSpxSURFACE const* AsNurbs(QxSpxObject const* object)
{
    EXPECT_NE(nullptr, object);
    if (!object)
        return nullptr;
    EXPECT_EQ(5, object->GetMajorType());
    return dynamic_cast<QxSpxSURFACE const*>(object);
}

// p starts at the origin so that a failed evaluation still returns a defined point; the EXPECT
// records the failure itself.
point At(QxSpxSurface const* s, double u, double v)
{
    point p = P(0, 0, 0);
    EXPECT_EQ(1000, s->Evaluate(u, v, p));
    return p;
}

} // namespace

// ---------------------------------------------------------------------------
// Plane (108)
// ---------------------------------------------------------------------------

TEST(IgesPlane, DisplayPointOnThePlaneBecomesItsOrigin)
{
    Model m;
    // z = 2, display point 1e-4 above it (within 0.001 (|A| + |B| + |C|)).
    unsigned de = m.Add(108, {0.0, 0.0, 1.0, 2.0, 0, 3.0, 4.0, 2.0001, 7.5});
    Import in(m);
    QxStdAutoPtr<QxSpxObject> out;
    ASSERT_EQ(1000, in.Run(de, out));
    QxSpxPlane const* plane = dynamic_cast<QxSpxPlane const*>(out.get());
    ASSERT_NE(nullptr, plane);
    // The display point (3, 4, 2.0001) is dropped onto the plane: the origin keeps its x and y but
    // gets z = 2.
    ExpectPoint(plane->GetSystem().GetOrigin(), 3.0, 4.0, 2.0);
    ExpectPoint(plane->GetSystem().GetZAxis(), 0.0, 0.0, 1.0);
    QxSpxPlaneDisplaySize const* size = First<QxSpxPlaneDisplaySize>(out.get());
    ASSERT_NE(nullptr, size);
    EXPECT_EQ(7.5, size->GetPlaneDisplaySize());
}

TEST(IgesPlane, DisplayPointOffThePlaneLeavesTheOriginToTheCoefficients)
{
    Model m;
    // The display point is 3 above the plane, far over the limit of 0.001, so it is not used. The
    // expected origin is the plane's point nearest to zero, D (A, B, C) / (A^2 + B^2 + C^2) = (0,
    // 0, 2).
    unsigned de = m.Add(108, {0.0, 0.0, 1.0, 2.0, 0, 3.0, 4.0, 5.0, 1.0});
    Import in(m);
    QxStdAutoPtr<QxSpxObject> out;
    ASSERT_EQ(1000, in.Run(de, out));
    QxSpxPlane const* plane = dynamic_cast<QxSpxPlane const*>(out.get());
    ASSERT_NE(nullptr, plane);
    ExpectPoint(plane->GetSystem().GetOrigin(), 0.0, 0.0, 2.0);
    EXPECT_NEAR(0.0, plane->DistanceToPlane(P(7.0, -3.0, 2.0)), 1e-12);
}

TEST(IgesPlane, RefusedPlanes)
{
    // In turn: a zero normal, which fixes no direction; form -1, which is refused when read by
    // itself but accepted as the child of a 402 form 9; form 2; and a string as coefficient, which
    // gives 2021 in place of 1001. A null message means that none is looked for.
    struct Case {
        int form;
        std::vector<V> values;
        long status;
        char const* message;
    } const cases[] = {
        {0, {0.0, 0.0, 0.0, 1.0, 0, 0.0, 0.0, 0.0, 1.0}, 1001, nullptr},
        {-1, {0.0, 0.0, 1.0, 0.0, 0, 0.0, 0.0, 0.0, 1.0}, 1001, "Don't know how to handle plane form -1"},
        {2, {0.0, 0.0, 1.0, 0.0, 0, 0.0, 0.0, 0.0, 1.0}, 1001, "Don't know how to handle plane form 2"},
        {0, {0.0, "z", 1.0, 0.0, 0, 0.0, 0.0, 0.0, 1.0}, 2021, nullptr},
    };
    for (Case const& c : cases) {
        Model m;
        Options o;
        o.form = c.form;
        unsigned de = m.Add(108, c.values, o);
        Import in(m);
        QxStdAutoPtr<QxSpxObject> out;
        EXPECT_EQ(c.status, in.Run(de, out)) << c.form;
        EXPECT_EQ(nullptr, out.get());
        if (c.message)
            EXPECT_EQ(1, in.logger.Count(c.message, 5));
    }
}

TEST(IgesPlane, BoundedPlaneIsATrimmedPatchOverItsBoundaryBox)
{
    Model m;
    Options dependent;
    dependent.subordinate = 1;
    // A full circle about (1, 2) with radius 2, since start and end coincide at (3, 2): x runs
    // from -1 to 3 and y from 0 to 4.
    unsigned circle = m.Add(100, {0.0, 1.0, 2.0, 3.0, 2.0, 3.0, 2.0}, dependent);
    Options bounded;
    bounded.form = 1;
    unsigned de = m.Add(108, {0.0, 0.0, 1.0, 0.0, circle, 0.0, 0.0, 0.0, 0.0}, bounded);
    Import in(m);
    QxStdAutoPtr<QxSpxObject> out;
    ASSERT_EQ(1000, in.Run(de, out));
    ASSERT_EQ(7, out->GetMajorType());
    QxSpxTrimmedSurface const* trimmed = static_cast<QxSpxTrimmedSurface const*>(out.get());
    ASSERT_EQ(1u, trimmed->GetTrimLoops().size());
    QxSpxTrimLoop const* loop = trimmed->GetTrimLoops()[0];
    EXPECT_EQ(2u, loop->GetPreference());
    EXPECT_EQ(nullptr, loop->GetParameterSpaceLoop());
    ASSERT_NE(nullptr, loop->GetModelSpaceLoop());
    EXPECT_EQ(nullptr, First<QxSpxPlaneDisplaySize>(out.get()));
    minmaxbox box;
    ASSERT_EQ(1000, loop->GetModelSpaceLoop()->GetMinMaxBox(box));
    EXPECT_NEAR(-1.0, box.xmin, 0.01); // the circle pads its box a little
    EXPECT_NEAR(3.0, box.xmax, 0.01);
    QxSpxSURFACE const* patch = AsNurbs(trimmed->GetSurface());
    ASSERT_NE(nullptr, patch);
    double u0, u1, v0, v1;
    ASSERT_EQ(1000, patch->GetParameterRange(u0, u1, v0, v1));
    // The patch spans exactly the boundary's box in the plane z = 0.
    point lo = At(patch, u0, v0);
    point hi = At(patch, u1, v1);
    // Compared with the loop's own box and not with the circle's exact limits: that box is
    // slightly larger, and the patch has to match the padded one.
    ExpectPoint(lo, box.xmin, box.ymin, 0.0, 1e-9);
    ExpectPoint(hi, box.xmax, box.ymax, 0.0, 1e-9);
}

TEST(IgesPlane, BoundedPlaneOverAPointFails)
{
    Model m;
    unsigned p = m.Point(1.0, 2.0, 3.0);
    Options bounded;
    bounded.form = 1;
    unsigned de = m.Add(108, {0.0, 0.0, 1.0, 0.0, p, 0.0, 0.0, 0.0, 0.0}, bounded);
    Import in(m);
    QxStdAutoPtr<QxSpxObject> out;
    EXPECT_EQ(1001, in.Run(de, out));
    EXPECT_EQ(nullptr, out.get());
}

// ---------------------------------------------------------------------------
// Parametric spline surface (114)
// ---------------------------------------------------------------------------

namespace {

// One patch over [0, 2] x [0, 1] with x = 3 s, y = t, z = s t (local
// parameters s = u - 0, t = v - 0), followed by the closing patches.
std::vector<V> Spline114(int m, int n, bool complete = true)
{
    // Two leading flags, the patch counts, then the breakpoints 0, 2 in u and 0, 1 in v. The
    // breakpoints stay those of one patch whatever m and n say, so other counts do not fit the
    // list.
    std::vector<V> v = {1, 1, m, n, 0.0, 2.0, 0.0, 1.0};
    std::vector<double> patch(48, 0.0);
    // Each coordinate has 16 coefficients: x from index 0, y from 16, z from 32. Within them s^i
    // t^j sits at i + 4 j, so s is at 1, t at 4 and s t at 5.
    patch[1] = 3.0;       // BX: s
    patch[16 + 4] = 1.0;  // EY: t
    patch[32 + 5] = 1.0;  // FZ: s t
    for (double c : patch)
        v.push_back(c);
    // The list holds (m + 1)(n + 1) patches, one more row and column than there are real ones. For
    // a single patch that is 4, so 3 blocks of 48 zeros follow.
    if (complete)
        for (int k = 0; k < 48 * 3; ++k)
            v.push_back(0.0);
    return v;
}

} // namespace

TEST(IgesSplineSurface, OnePatchEvaluatesAsItsPolynomials)
{
    Model m;
    std::vector<V> values = Spline114(1, 1);
    // Trailing lists behind the closing patches: one back pointer.
    values.push_back(1);
    values.push_back(77);
    values.push_back(0);
    unsigned de = m.Add(114, values);
    Import in(m, true);
    QxStdAutoPtr<QxSpxObject> out;
    ASSERT_EQ(1000, in.Run(de, out));
    QxSpxSURFACE const* s = AsNurbs(out.get());
    ASSERT_NE(nullptr, s);
    double u0, u1, v0, v1;
    ASSERT_EQ(1000, s->GetParameterRange(u0, u1, v0, v1));
    EXPECT_DOUBLE_EQ(0.0, u0);
    EXPECT_DOUBLE_EQ(2.0, u1);
    // With s = 0.5 and t = 0.25: x = 3 * 0.5 = 1.5, y = 0.25 and z = 0.5 * 0.25 = 0.125. Local and
    // global parameters agree because the patch starts at 0 in both directions.
    ExpectPoint(At(s, 0.5, 0.25), 1.5, 0.25, 0.125, 1e-12);
    ExpectPoint(At(s, 2.0, 1.0), 6.0, 1.0, 2.0, 1e-12);
    // Finding 77 here shows that the reader passed the 8 leading values and 4 blocks of 48
    // coefficients before it took the count 1 and the pointer.
    auto const* lists = in.lists.GetMap().find(de);
    ASSERT_NE(in.lists.GetMap().end(), lists);
    ASSERT_EQ(1u, lists->second.backPointers.size());
    EXPECT_EQ(77u, lists->second.backPointers[0]);
}

TEST(IgesSplineSurface, BadPatchCountsFail)
{
    // Zero and negative counts leave no patch, and 5 by 5 asks for 36 blocks of 48 coefficients
    // where 4 are given.
    struct Case {
        int m, n;
        bool complete;
        long status;
    } const cases[] = {
        {0, 1, true, 1001}, {1, 0, true, 1001}, {-1, 1, true, 1001}, {5, 5, true, 1001}, {1, 1, false, 1001},
    };
    for (Case const& c : cases) {
        Model m;
        std::vector<V> values = Spline114(c.m, c.n, c.complete);
        // Leaving out the closing patches still leaves the real patch whole; taking one value more
        // leaves it 47 of its 48 coefficients.
        if (!c.complete)
            values.pop_back(); // the last coefficient is missing
        unsigned de = m.Add(114, values);
        Import in(m);
        QxStdAutoPtr<QxSpxObject> out;
        EXPECT_EQ(c.status, in.Run(de, out)) << c.m << " " << c.n;
        EXPECT_EQ(nullptr, out.get());
    }
}

// ---------------------------------------------------------------------------
// Ruled surface (118), surface of revolution (120), tabulated cylinder (122)
// ---------------------------------------------------------------------------

TEST(IgesRuledSurface, DirectionFlagReversesTheSecondCurve)
{
    // With flag 1 the second rail is turned round: it starts at (1, 1, 0) and ends at (0, 1, 0).
    // The first rail starts at the origin for both values.
    for (int flag = 0; flag <= 1; ++flag) {
        Model m;
        unsigned a = m.Line(0, 0, 0, 1, 0, 0);
        unsigned b = m.Line(0, 1, 0, 1, 1, 0);
        Options o;
        o.form = 1;
        unsigned de = m.Add(118, {a, b, flag, 0}, o);
        Import in(m);
        QxStdAutoPtr<QxSpxObject> out;
        ASSERT_EQ(1000, in.Run(de, out));
        QxSpxRuledSurface const* ruled = dynamic_cast<QxSpxRuledSurface const*>(out.get());
        ASSERT_NE(nullptr, ruled);
        EXPECT_EQ(1u, ruled->GetForm());
        point start, end;
        ASSERT_EQ(1000, ruled->GetSecondCurve()->GetEndPoints(start, end));
        ExpectPoint(start, flag ? 1.0 : 0.0, 1.0, 0.0);
        ExpectPoint(end, flag ? 0.0 : 1.0, 1.0, 0.0);
        ASSERT_EQ(1000, ruled->GetFirstCurve()->GetEndPoints(start, end));
        ExpectPoint(start, 0.0, 0.0, 0.0);
    }
}

TEST(IgesRuledSurface, PointRailFails)
{
    Model m;
    unsigned a = m.Line(0, 0, 0, 1, 0, 0);
    unsigned b = m.Point(0, 1, 0);
    unsigned de = m.Add(118, {a, b, 0, 0});
    Import in(m);
    QxStdAutoPtr<QxSpxObject> out;
    EXPECT_EQ(1001, in.Run(de, out));
    EXPECT_EQ(nullptr, out.get());
}

TEST(IgesSurfaceOfRevolution, AxisRunsFromStartToEndAndAnglesPassUnchanged)
{
    Model m;
    unsigned axis = m.Line(0, 0, 1, 0, 0, 3);
    unsigned generatrix = m.Line(2, 0, 0, 2, 0, 4);
    unsigned de = m.Add(120, {axis, generatrix, 0.5, 2.0});
    Import in(m);
    QxStdAutoPtr<QxSpxObject> out;
    ASSERT_EQ(1000, in.Run(de, out));
    QxSpxSurfaceOfRevolution const* s = dynamic_cast<QxSpxSurfaceOfRevolution const*>(out.get());
    ASSERT_NE(nullptr, s);
    ExpectPoint(s->GetAxisPoint(), 0.0, 0.0, 1.0);
    // End minus start, (0, 0, 3) - (0, 0, 1): the length 2 is kept and the direction is not made a
    // unit vector.
    ExpectPoint(s->GetAxisDirection(), 0.0, 0.0, 2.0);
    EXPECT_DOUBLE_EQ(0.5, s->GetStartAngle());
    EXPECT_DOUBLE_EQ(2.0, s->GetEndAngle());
}

TEST(IgesTabulatedCylinder, GeneratrixRunsFromTheDirectrixStartToTheEndPoint)
{
    Model m;
    unsigned directrix = m.Line(1, 1, 0, 2, 1, 0);
    // The three numbers are a point and not a direction. The generatrix is that point less the
    // directrix start: (1, 1, 5) - (1, 1, 0) = (0, 0, 5).
    unsigned de = m.Add(122, {directrix, 1.0, 1.0, 5.0});
    Import in(m);
    QxStdAutoPtr<QxSpxObject> out;
    ASSERT_EQ(1000, in.Run(de, out));
    QxSpxTabulatedCylinder const* s = dynamic_cast<QxSpxTabulatedCylinder const*>(out.get());
    ASSERT_NE(nullptr, s);
    ExpectPoint(s->GetDirection(), 0.0, 0.0, 5.0);
}

// ---------------------------------------------------------------------------
// Rational B-spline surface (128)
// ---------------------------------------------------------------------------

TEST(IgesBsplineSurface, BilinearPatchInterpolatesItsCorners)
{
    Model m;
    unsigned de = m.Bilinear(2.0);
    Import in(m);
    QxStdAutoPtr<QxSpxObject> out;
    ASSERT_EQ(1000, in.Run(de, out));
    QxSpxSURFACE const* s = AsNurbs(out.get());
    ASSERT_NE(nullptr, s);
    ExpectPoint(At(s, 1.0, 0.0), 1.0, 0.0, 0.0);
    ExpectPoint(At(s, 0.0, 1.0), 0.0, 1.0, 0.0);
    ExpectPoint(At(s, 1.0, 1.0), 1.0, 1.0, 2.0);
    // The middle is the mean of the four corners, of which one is at height 2: 2 / 4 = 0.5.
    ExpectPoint(At(s, 0.5, 0.5), 0.5, 0.5, 0.5);
}

namespace {

// Degree 1 in both directions, 2 x 2 poles, u knots over [0, 4], the given
// weights field values and window.
std::vector<V> Bspline(int polynomial, std::vector<V> const& weights, std::vector<V> const& window)
{
    // The first two values are the highest pole indices, so 1 means two poles; the two degrees
    // come next. The polynomial flag is at index 6, the u knots at 9 to 12 and the v knots at 13
    // to 16. Tests overwrite some of these by index, so the order must stay.
    std::vector<V> v = {1, 1, 1, 1, 0, 0, polynomial, 0, 0, 0.0, 0.0, 4.0, 4.0, 0.0, 0.0, 1.0, 1.0};
    v.insert(v.end(), weights.begin(), weights.end());
    // Poles with u running fastest: (0, 0, 0), (4, 0, 0), (0, 1, 0), (4, 1, 0). With these knots
    // and equal weights the surface is S(u, v) = (u, v, 0), so a point shows its own parameters.
    for (double c : {0.0, 0.0, 0.0, 4.0, 0.0, 0.0, 0.0, 1.0, 0.0, 4.0, 1.0, 0.0})
        v.push_back(c);
    v.insert(v.end(), window.begin(), window.end());
    return v;
}

} // namespace

TEST(IgesBsplineSurface, WindowIsFittedToTheKnots)
{
    Model m;
    // A u window inside the domain is kept; a v window beyond the knots is clamped.
    unsigned de = m.Add(128, Bspline(1, {1.0, 1.0, 1.0, 1.0}, {1.0, 3.0, -0.5, 1.5}));
    Import in(m);
    QxStdAutoPtr<QxSpxObject> out;
    ASSERT_EQ(1000, in.Run(de, out));
    QxSpxSURFACE const* s = AsNurbs(out.get());
    ASSERT_NE(nullptr, s);
    double u0, u1, v0, v1;
    ASSERT_EQ(1000, s->GetParameterRange(u0, u1, v0, v1));
    EXPECT_NEAR(1.0, u0, 1e-12);
    EXPECT_NEAR(3.0, u1, 1e-12);
    EXPECT_NEAR(0.0, v0, 1e-12);
    EXPECT_NEAR(1.0, v1, 1e-12);
    // Cutting to the window keeps the parameters: u = 3 still gives x = 3, with no rescaling to a
    // new range.
    ExpectPoint(At(s, 3.0, 1.0), 3.0, 1.0, 0.0);
    // The surface as the file gives it stays behind the window, for writing.
    ASSERT_NE(nullptr, s->GetWholeSurface());
    U_surpar(s->GetWholeSurface(), &u0, &u1, &v0, &v1);
    EXPECT_EQ(0.0, u0);
    EXPECT_EQ(4.0, u1);
    EXPECT_EQ(0.0, v0);
    EXPECT_EQ(1.0, v1);
    point p;
    // u = 0.5 lies outside the window, which starts at 1, so this point tells the whole surface
    // from the cut one.
    ASSERT_EQ(0, N_surevn(s->GetWholeSurface(), 0.5, 0.5, 1, 1, &p));
    ExpectPoint(p, 0.5, 0.5, 0.0);
    // A window over the whole domain needs nothing behind it.
    Model whole;
    de = whole.Add(128, Bspline(1, {1.0, 1.0, 1.0, 1.0}, {0.0, 4.0, 0.0, 1.0}));
    Import all(whole);
    ASSERT_EQ(1000, all.Run(de, out));
    EXPECT_EQ(nullptr, AsNurbs(out.get())->GetWholeSurface());
}

TEST(IgesBsplineSurface, WindowEmptyOnceFittedGivesTheWholeDomain)
{
    struct Case {
        // The given window comes first, the expected range after it. Each direction is fitted by
        // itself: u from 0 to -2 is clamped to 0 to 0, which is empty, so u gets its whole domain
        // 0 to 4 while v keeps 0.25 to 0.75.
        double u0, u1, v0, v1;
        double eu0, eu1, ev0, ev1;
    } const cases[] = {
        {0.0, -2.0, 0.25, 0.75, 0.0, 4.0, 0.25, 0.75}, // u clamped onto one end
        {3.0, 1.0, 0.25, 0.75, 0.0, 4.0, 0.25, 0.75},  // u reversed
        {1.0, 3.0, 2.0, 3.0, 1.0, 3.0, 0.0, 1.0},      // v wholly above the knots
        {0.0, 0.0, 0.0, 0.0, 0.0, 4.0, 0.0, 1.0},      // both empty
    };
    for (Case const& c : cases) {
        Model m;
        unsigned de = m.Add(128, Bspline(1, {1.0, 1.0, 1.0, 1.0}, {c.u0, c.u1, c.v0, c.v1}));
        Import in(m);
        QxStdAutoPtr<QxSpxObject> out;
        ASSERT_EQ(1000, in.Run(de, out)) << c.u0 << " " << c.u1 << " " << c.v0 << " " << c.v1;
        double u0, u1, v0, v1;
        ASSERT_EQ(1000, AsNurbs(out.get())->GetParameterRange(u0, u1, v0, v1));
        EXPECT_NEAR(c.eu0, u0, 1e-12);
        EXPECT_NEAR(c.eu1, u1, 1e-12);
        EXPECT_NEAR(c.ev0, v0, 1e-12);
        EXPECT_NEAR(c.ev1, v1, 1e-12);
    }
}

TEST(IgesBsplineSurface, PolynomialSurfaceIgnoresItsWeightFields)
{
    Model m;
    // Flag 1 declares the surface polynomial, so strings, a negative and a zero in the weight
    // fields do no harm. The four fields still take up their places, and the poles follow them.
    unsigned de = m.Add(128, Bspline(1, {"w", -3.0, 0.0, "w"}, {0.0, 4.0, 0.0, 1.0}));
    Import in(m);
    QxStdAutoPtr<QxSpxObject> out;
    ASSERT_EQ(1000, in.Run(de, out));
    ASSERT_NE(nullptr, AsNurbs(out.get()));
    // The same fields read as weights are refused.
    Model r;
    unsigned rational = r.Add(128, Bspline(0, {"w", -3.0, 0.0, "w"}, {0.0, 4.0, 0.0, 1.0}));
    Import rin(r);
    EXPECT_EQ(2021, rin.Run(rational, out));
}

TEST(IgesBsplineSurface, WeightsAreNormalisedOrRefused)
{
    Model m;
    // The largest weight is twice the smallest, which is accepted although the weights are far
    // from 1. In the next surface 1e3 stands against 1e-3, a ratio of 1e6, and that is refused.
    unsigned scaled = m.Add(128, Bspline(0, {1000.0, 1000.0, 2000.0, 1000.0}, {0.0, 4.0, 0.0, 1.0}));
    unsigned spread = m.Add(128, Bspline(0, {1e-3, 1.0, 1.0, 1e3}, {0.0, 4.0, 0.0, 1.0}));
    Import in(m);
    QxStdAutoPtr<QxSpxObject> out;
    ASSERT_EQ(1000, in.Run(scaled, out));
    ExpectPoint(At(AsNurbs(out.get()), 0.0, 1.0), 0.0, 1.0, 0.0);
    // Clears the first surface so that the null check below speaks for the second run.
    out.reset(nullptr);
    EXPECT_EQ(1001, in.Run(spread, out));
    EXPECT_EQ(nullptr, out.get());
}

TEST(IgesBsplineSurface, BadCountsFail)
{
    struct Case {
        // A pole index or degree below 1 fails, as does a list that is too short: {2, 1, 1, 1}
        // needs 9 leading values, 9 knots, 6 weights, 18 pole coordinates and 4 window values, 46
        // in all, and 37 are there. The two huge entries exceed the list in the same way.
        int k1, k2, m1, m2;
    } const cases[] = {{0, 1, 1, 1}, {1, 0, 1, 1}, {1, 1, 0, 1}, {1, 1, 1, 0}, {-1, 1, 1, 1},
                       {1, 1, 1, -2}, {2, 1, 1, 1}, {1, 1000000, 1, 1}, {1, 1, 2147483600, 1}};
    for (Case const& c : cases) {
        Model m;
        std::vector<V> values = Bspline(1, {1.0, 1.0, 1.0, 1.0}, {0.0, 4.0, 0.0, 1.0});
        values[0] = c.k1;
        values[1] = c.k2;
        values[2] = c.m1;
        values[3] = c.m2;
        unsigned de = m.Add(128, values);
        Import in(m);
        QxStdAutoPtr<QxSpxObject> out;
        EXPECT_EQ(1001, in.Run(de, out)) << c.k1 << " " << c.k2 << " " << c.m1 << " " << c.m2;
        EXPECT_EQ(nullptr, out.get());
    }
}

TEST(IgesBsplineSurface, IgnoredWindowIsSteppedOver)
{
    Model m;
    m.SetNativeSystem("Dr.PICZA 3");
    // The window is a proper part of the domain, so the full range found below shows that it was
    // left aside. Its four values still have to be stepped over: otherwise 1.0 and 3.0 would be
    // taken for the count and the back pointer in place of 1 and 41.
    std::vector<V> values = Bspline(1, {1.0, 1.0, 1.0, 1.0}, {1.0, 3.0, 0.25, 0.75});
    values.push_back(1);
    values.push_back(41);
    values.push_back(0);
    unsigned de = m.Add(128, values);
    Import in(m, true);
    ASSERT_TRUE(in.context.ShouldIgnore128TrimmingInfo());
    QxStdAutoPtr<QxSpxObject> out;
    ASSERT_EQ(1000, in.Run(de, out));
    double u0, u1, v0, v1;
    ASSERT_EQ(1000, AsNurbs(out.get())->GetParameterRange(u0, u1, v0, v1));
    EXPECT_DOUBLE_EQ(0.0, u0);
    EXPECT_DOUBLE_EQ(4.0, u1);
    EXPECT_DOUBLE_EQ(0.0, v0);
    EXPECT_DOUBLE_EQ(1.0, v1);
    auto const* lists = in.lists.GetMap().find(de);
    ASSERT_NE(in.lists.GetMap().end(), lists);
    ASSERT_EQ(1u, lists->second.backPointers.size());
    EXPECT_EQ(41u, lists->second.backPointers[0]);
    EXPECT_EQ(0u, lists->second.propertyPointers.size());
}

TEST(IgesBsplineSurface, IgnoredWindowOnUnclampedKnotsIsTheDomain)
{
    Model m;
    m.SetNativeSystem("Dr.PICZA 3");
    std::vector<V> values = Bspline(1, {1.0, 1.0, 1.0, 1.0}, {1.0, 3.0, 0.25, 0.75});
    // Indices 9 and 12 are the first and last u knot in Bspline's list. At degree 1 the domain
    // runs from the second knot to the last but one, so the end knots are not its limits.
    values[9] = -1.0; // u knots -1, 0, 4, 5: the domain is [0, 4]
    values[12] = 5.0;
    unsigned de = m.Add(128, values);
    Import in(m);
    QxStdAutoPtr<QxSpxObject> out;
    ASSERT_EQ(1000, in.Run(de, out));
    double u0, u1, v0, v1;
    ASSERT_EQ(1000, AsNurbs(out.get())->GetParameterRange(u0, u1, v0, v1));
    EXPECT_DOUBLE_EQ(0.0, u0);
    EXPECT_DOUBLE_EQ(4.0, u1);
}

// ---------------------------------------------------------------------------
// Offset surface (140)
// ---------------------------------------------------------------------------

TEST(IgesOffsetSurface, KeepsTheIndicatorAsAnExplicitNormal)
{
    Model m;
    unsigned base = m.Bilinear(0.0);
    unsigned de = m.Add(140, {0.0, 0.0, 1.0, 0.5, base});
    Import in(m);
    QxStdAutoPtr<QxSpxObject> out;
    ASSERT_EQ(1000, in.Run(de, out));
    QxSpxOffsetSurface const* s = dynamic_cast<QxSpxOffsetSurface const*>(out.get());
    ASSERT_NE(nullptr, s);
    EXPECT_TRUE(s->IsNormalExplicit());
    EXPECT_DOUBLE_EQ(0.5, s->GetOffsetDistance());
    double x, y, z;
    s->GetNormal(x, y, z);
    EXPECT_EQ(1.0, z);
    ASSERT_NE(nullptr, dynamic_cast<QxSpxSURFACE const*>(s->GetBaseSurface()));
}

TEST(IgesOffsetSurface, OverABoundedPlaneFails)
{
    Model m;
    unsigned circle = m.Add(100, {0.0, 0.0, 0.0, 1.0, 0.0, 1.0, 0.0});
    Options bounded;
    bounded.form = 1;
    // Such a plane is read as a trimmed surface, as the bounded plane test above shows, and the
    // offset does not accept that as its base. A plane of this kind succeeds when read by itself,
    // so the failure comes from the offset.
    unsigned plane = m.Add(108, {0.0, 0.0, 1.0, 0.0, circle, 0.0, 0.0, 0.0, 0.0}, bounded);
    unsigned de = m.Add(140, {0.0, 0.0, 1.0, 0.5, plane});
    Import in(m);
    QxStdAutoPtr<QxSpxObject> out;
    EXPECT_EQ(1001, in.Run(de, out));
    EXPECT_EQ(nullptr, out.get());
}
