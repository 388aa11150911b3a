// Fitting, interpolation, approximation and power-basis conversion.

#include "BuildFixtures.h"
#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

using namespace build_fixtures;

namespace {

// Builds surfaces from points, curves or other surfaces and compares them with shapes known in
// advance: a smooth height field, a bilinear patch or the source surface. Where the parameters are
// known, points are evaluated directly; otherwise the distance comes from point inversion, which
// yields a huge value if it fails and so fails the test. The refusal tests read the returned
// status, count the captured reports and check that no result was produced. Curves passed in still
// belong to the test, which deletes them.
class BSurfFit : public ::testing::Test {
protected:
    GkContext ctx{1000, 200, 200, 200};
};

// Sine and cosine keep this from being a polynomial, so a spline fit can approach it but not
// reproduce it exactly.
double Height(double x, double y)
{
    return 0.3 * std::sin(2.0 * x) * std::cos(1.5 * y) + 0.1 * x * y;
}

// The second index runs fastest: point (i, j) is at i * b + j. In Grid(5, 4), point (1, 2) has
// index 6 and x = 0.25, y = 2/3. Both counts must be at least 2, because each is reduced by one
// and used as a divisor.
GkTA<GkVector3d> Grid(unsigned long a, unsigned long b)
{
    GkTA<GkVector3d> pts(0, nullptr, 0);
    for (unsigned long i = 0; i < a; ++i)
        for (unsigned long j = 0; j < b; ++j) {
            double const x = (double)i / (a - 1), y = (double)j / (b - 1);
            pts.Add(GkVector3d(x, y, Height(x, y)));
        }
    return pts;
}

// Records each notice before passing it on, so the base class still does its own work. Notices
// sent while the base constructor runs do not reach this override.
class NotifyLog : public GkBSplineSurface {
public:
    explicit NotifyLog(const void* record) : GkBSplineSurface(record) {}
    void Notify(GkNotifyOperation op, void* a, void* b) override
    {
        log.push_back((int)op);
        GkBSplineSurface::Notify(op, a, b);
    }
    std::vector<int> log;
};

} // namespace

// The expected list holds t.size() + degree + 1 knots, for example 5 + 2 + 1 = 8 in the first
// case.
struct KnotCase {
    std::vector<double> t;
    short degree;
    std::vector<double> knots;
};

TEST(BSurfKnots, AveragedKnotsSnapToSectionParameters)
{
    std::vector<KnotCase> const cases = {
        {{0, 0.25, 0.5, 0.75, 1}, 2, {0, 0, 0, 0.375, 0.625, 1, 1, 1}},
        {{0, 0.1, 0.2, 0.9, 1}, 3, {0, 0, 0, 0, 0.2, 1, 1, 1, 1}},
        {{0, 0.1, 0.8, 0.9, 1}, 3, {0, 0, 0, 0, 0.8, 1, 1, 1, 1}},
    };
    for (auto const& c : cases) {
        // Filled with -1, which is no valid knot here, so an entry left unwritten fails the
        // comparison.
        std::vector<double> storage(c.knots.size(), -1.0);
        // The record takes the index of the last knot, not the count, and points into the vector,
        // which must outlive it.
        knotvector kv{(int32_t)storage.size() - 1, storage.data()};
        my_N_makeknts(c.t.data(), (long)c.t.size() - 1, c.degree, &kv);
        for (size_t i = 0; i < c.knots.size(); ++i)
            EXPECT_DOUBLE_EQ(c.knots[i], storage[i]) << "degree " << c.degree << " knot " << i;
    }
}

TEST(BSurfKnots, NoThirdEqualKnot)
{
    // Both interior averages fall in the first third of (0.1, 0.9) and would
    // snap onto 0.1 twice after the clamped start; the second must not.
    std::vector<double> t = {0, 0.01, 0.02, 0.03, 0.9, 1};
    std::vector<double> storage(9, -1.0);
    knotvector kv{8, storage.data()};
    my_N_makeknts(t.data(), 5, 2, &kv);
    for (int i = 1; i < 9; ++i)
        EXPECT_LE(storage[i - 1], storage[i]);
    // Only triples ending at an interior knot count. The three equal knots of the clamped start
    // end at index 2, which i > 2 leaves out, and those of the clamped end begin at index 6.
    for (int i = 2; i < 6; ++i)
        EXPECT_FALSE(storage[i] == storage[i - 1] && storage[i] == storage[i - 2] && i > 2) << i;
}

TEST_F(BSurfFit, InterpolationAtGivenParametersPassesThroughPoints)
{
    GkTA<GkVector3d> pts = Grid(5, 4);
    GkTA<double> u = Array<double>({0, 0.2, 0.5, 0.7, 1});
    GkTA<double> v = Array<double>({0, 0.3, 0.6, 1});
    GkBSplineSurface* s = nullptr;
    ASSERT_EQ(1000, GkBSplineSurface::InterpolatePoints(ctx, pts, 5, 4, 2, 3, nullptr, &u, &v, GK_INTERP_CHORD_LENGTH, s));
    ASSERT_NE(nullptr, s);
    for (unsigned long i = 0; i < 5; ++i)
        for (unsigned long j = 0; j < 4; ++j) {
            // The given parameters fix where each data point must lie, so direct evaluation tests
            // the parameters as well as the shape.
            GkVector3d const p = At(*s, u[i], v[j]);
            EXPECT_LT(p.DistanceBetween(pts[i * 4 + j]), 1e-9) << i << "," << j;
        }
    delete s;
}

TEST_F(BSurfFit, InterpolationWithoutParametersPassesThroughPoints)
{
    for (unsigned long du : {3UL, 2UL}) {
        GkTA<GkVector3d> pts = Grid(5, 5);
        GkBSplineSurface* s = nullptr;
        ASSERT_EQ(1000, GkBSplineSurface::InterpolatePoints(ctx, pts, 5, 5, du, 3, nullptr, nullptr, nullptr,
                                                            GK_INTERP_CENTRIPETAL, s));
        for (unsigned long i = 0; i < pts.GetSize(); ++i)
            EXPECT_LT(DistanceTo(*s, pts[i]), 1e-8) << du << " point " << i;
        EXPECT_EQ(du, s->GetDegree(0));
        delete s;
    }
}

TEST_F(BSurfFit, InterpolationRefusals)
{
    ReportCapture capture;
    GkTA<GkVector3d> pts = Grid(4, 4);
    GkBSplineSurface* s = nullptr;
    // Fewer points than the grid asks for would be read past their end.
    EXPECT_EQ(1007, GkBSplineSurface::InterpolatePoints(ctx, pts, 5, 4, 3, 3, nullptr, nullptr, nullptr,
                                                        GK_INTERP_CHORD_LENGTH, s));
    GkTA<double> shortU = Array<double>({0, 1});
    GkTA<double> v = Array<double>({0, 0.3, 0.6, 1});
    // Four rows need four u parameters, but shortU has two. This refusal must also leave a report
    // with code 1005.
    EXPECT_EQ(1007, GkBSplineSurface::InterpolatePoints(ctx, pts, 4, 4, 2, 2, nullptr, &shortU, &v,
                                                        GK_INTERP_CHORD_LENGTH, s));
    EXPECT_GE(capture.Count(1005), 1);
    GkBSplineCurve* c = Bezier(ctx, {{0, 0, 0}, {1, 0, 0}});
    // The same curve fills all three slots, so it is deleted once, through c. What is refused is
    // the count, since a boundary needs four curves.
    GkTA<GkBSplineCurve*> three = Array<GkBSplineCurve*>({c, c, c});
    EXPECT_EQ(1001, GkBSplineSurface::InterpolatePoints(ctx, pts, 4, 4, 3, 3, &three, nullptr, nullptr,
                                                        GK_INTERP_CHORD_LENGTH, s));
    EXPECT_EQ(nullptr, s);
    delete c;
}

TEST_F(BSurfFit, LeastSquaresErrorFallsAsControlPointsGrow)
{
    GkTA<GkVector3d> pts(0, nullptr, 0);
    // Scattered samples of a smooth height field (a fixed pseudo-random walk).
    unsigned long seed = 12345;
    // Unsigned arithmetic wraps on overflow, so the sequence is well defined and the same on each
    // run. Values are multiples of 0.00001 from 0 up to, but not including, 1.
    auto next = [&seed]() {
        seed = seed * 1103515245UL + 12345UL;
        return (double)((seed >> 8) % 100000) / 100000.0;
    };
    for (int i = 0; i < 400; ++i) {
        double const x = next(), y = next();
        // Doubling the arguments of the height puts more variation over the unit square, leaving
        // the small control nets a visible error.
        pts.Add(GkVector3d(x, y, Height(2 * x, 2 * y)));
    }
    double previous = 1e30;
    // Four is the smallest count a cubic allows, as a degree needs one more control point than its
    // value.
    for (unsigned long count : {4UL, 5UL, 6UL, 8UL}) {
        GkBSplineSurface* s = nullptr;
        ASSERT_EQ(1000, GkBSplineSurface::ApproximateRandomPoints(ctx, pts, count, count, 3, 3, nullptr, 1, s))
            << count;
        // The root mean square distance of the samples from the fit.
        double sum = 0;
        unsigned long n = 0;
        // Every fifth of the 400 points is enough for the estimate, giving n = 80 inversions per
        // fit.
        for (unsigned long i = 0; i < pts.GetSize(); i += 5, ++n) {
            double const d = DistanceTo(*s, pts[i]);
            sum += d * d;
        }
        double const rms = std::sqrt(sum / n);
        EXPECT_LT(rms, previous) << count;
        previous = rms;
        delete s;
    }
    EXPECT_LT(previous, 0.01);
}

TEST_F(BSurfFit, ApproximatePointsFitsAGridAndRefusesTooFewPoints)
{
    ReportCapture capture;
    GkTA<GkVector3d> pts = Grid(6, 5);
    GkBSplineSurface* s = nullptr;
    ASSERT_EQ(1000, GkBSplineSurface::ApproximatePoints(ctx, pts, 6, 5, 3, 3, nullptr, s));
    for (unsigned long i = 0; i < pts.GetSize(); ++i)
        EXPECT_LT(DistanceTo(*s, pts[i]), 1e-6) << i;
    delete s;
    double tolerance = 1e-3;
    s = nullptr;
    // With a tolerance the fit need not pass through the points, so the bound loosens from 1e-6 to
    // twice the tolerance.
    ASSERT_EQ(1000, GkBSplineSurface::ApproximatePoints(ctx, pts, 6, 5, 3, 3, &tolerance, s));
    for (unsigned long i = 0; i < pts.GetSize(); ++i)
        EXPECT_LT(DistanceTo(*s, pts[i]), 2e-3) << i;
    delete s;

    // A degree at or above the count cannot be fitted (mended: refused).
    s = nullptr;
    // Degree 6 needs seven points in u and there are six; the next call fails the same way in v,
    // with degree 5 and five points.
    EXPECT_EQ(1007, GkBSplineSurface::ApproximatePoints(ctx, pts, 6, 5, 6, 3, nullptr, s));
    EXPECT_EQ(1007, GkBSplineSurface::ApproximatePoints(ctx, pts, 6, 5, 3, 5, nullptr, s));
    // More grid than points.
    EXPECT_EQ(1007, GkBSplineSurface::ApproximatePoints(ctx, pts, 7, 5, 3, 3, nullptr, s));
    EXPECT_EQ(nullptr, s);
    EXPECT_EQ(3, capture.Count(1007));
}

TEST_F(BSurfFit, RandomPointsWithBoundaryCurvesNeedFourPolynomialOnes)
{
    ReportCapture capture;
    GkTA<GkVector3d> pts = Grid(5, 5);
    GkBSplineCurve* c = Bezier(ctx, {{0, 0, 0}, {1, 0, 0}});
    GkTA<GkBSplineCurve*> three = Array<GkBSplineCurve*>({c, c, c});
    GkBSplineSurface* s = nullptr;
    // The points alone would do for a 4 x 4 net; the call is refused for having three boundary
    // curves instead of four.
    EXPECT_EQ(1001, GkBSplineSurface::ApproximateRandomPoints(ctx, pts, 4, 4, 3, 3, &three, 2, s));
    EXPECT_EQ(nullptr, s);
    EXPECT_EQ(1, capture.Count(1001));
    delete c;
}

TEST_F(BSurfFit, SubSurfaceNeedsFourCurvesPerSet)
{
    ReportCapture capture;
    GkBSplineSurface* plane = Bilinear(ctx, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0});
    GkBSplineCurve* c = Bezier(ctx, {{0, 0, 0}, {1, 0, 0}});
    GkTA<GkBSplineCurve*> four = Array<GkBSplineCurve*>({c, c, c, c});
    GkTA<GkBSplineCurve*> three = Array<GkBSplineCurve*>({c, c, c});
    GkBSplineSurface* s = nullptr;
    // The short set is tried in each position, so both arguments are checked, with one report for
    // each.
    EXPECT_EQ(1001, plane->ApproximateSubSurface(ctx, four, three, 1e-3, s));
    EXPECT_EQ(1001, plane->ApproximateSubSurface(ctx, three, four, 1e-3, s));
    EXPECT_EQ(nullptr, s);
    EXPECT_EQ(2, capture.Count(1001));
    delete c;
    delete plane;
}

TEST_F(BSurfFit, SubSurfaceMatchesTheSurfaceOverTheSubDomain)
{
    // A bicubic with an interior knot each way over [0, 1] x [0, 1]; the
    // sub-domain [0.15, 0.8] x [0.3, 0.9] is bounded by parameter lines and
    // the iso curves of the surface along them.
    GkTA<GkVector3d> pts = Grid(5, 5);
    // Five cubic control points need 5 + 3 + 1 = 9 knots, which is 4 + 1 + 4. The interior knot
    // 0.5 falls inside the sub-domain in both directions.
    GkTA<unsigned long> m = Array<unsigned long>({4, 1, 4});
    GkTA<double> knots = Array<double>({0, 0.5, 1});
    GkBSplineSurface* s = nullptr;
    ASSERT_EQ(1000, GkBSplineSurface::CreateCanonical(ctx, 3, 3, pts, GK_BSPLINE_SURFACE_FORM_GENERAL, m, m, knots,
                                                      knots, GK_KNOT_TYPE_GENERAL, nullptr, nullptr, s));
    double const u0 = 0.15, u1 = 0.8, v0 = 0.3, v1 = 0.9;
    std::vector<GkBSplineCurve*> made;
    // A boundary line in the parameter plane: dimension 2, with u and v as its coordinates. Like
    // the iso curves, it is kept in made so that everything can be deleted at the end.
    auto line = [&](double a, double b, double c, double d) {
        GkBSplineCurve* l = nullptr;
        EXPECT_EQ(1000, GkBSplineCurve::CreateLineSegment(ctx, 2, GkVector3d(a, b, 0), GkVector3d(c, d, 0), l, 0));
        made.push_back(l);
        return l;
    };
    auto iso = [&](GkSurfParamType direction, double value) {
        GkBSplineCurve* c = nullptr;
        EXPECT_EQ(1000, s->CreateIsoParametricCurve(ctx, direction, value, 1e-12, c, nullptr));
        made.push_back(c);
        return c;
    };
    // Each set pairs a parameter line with the surface curve along it, the lower side before the
    // upper. This set holds u constant, the next one v.
    GkTA<GkBSplineCurve*> first =
        Array<GkBSplineCurve*>({line(u0, v0, u0, v1), iso(0, u0), line(u1, v0, u1, v1), iso(0, u1)});
    GkTA<GkBSplineCurve*> second =
        Array<GkBSplineCurve*>({line(u0, v0, u1, v0), iso(1, v0), line(u0, v1, u1, v1), iso(1, v1)});
    GkBSplineSurface* sub = nullptr;
    ASSERT_EQ(1000, s->ApproximateSubSurface(ctx, first, second, 1e-6, sub));
    ASSERT_NE(nullptr, sub);
    GkExtent2d const domain = sub->GetNaturalUVDomain();
    // The result keeps the parameters of the source instead of starting again at 0, which lets the
    // loop below evaluate both surfaces at the same (u, v).
    EXPECT_NEAR(u0, domain.GetMin().x, 1e-15);
    EXPECT_NEAR(u1, domain.GetMax().x, 1e-15);
    EXPECT_NEAR(v0, domain.GetMin().y, 1e-15);
    EXPECT_NEAR(v1, domain.GetMax().y, 1e-15);
    for (int i = 0; i <= 20; ++i)
        for (int j = 0; j <= 20; ++j) {
            double const u = u0 + (u1 - u0) * i / 20.0, v = v0 + (v1 - v0) * j / 20.0;
            EXPECT_LT(At(*sub, u, v).DistanceBetween(At(*s, u, v)), 2e-6) << u << " " << v;
        }
    delete sub;
    for (GkBSplineCurve* c : made)
        delete c;
    delete s;
}

TEST_F(BSurfFit, RationalApproximationOnlyForRationalSurfaces)
{
    ReportCapture capture;
    GkBSplineSurface* plane = Bilinear(ctx, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0});
    GkBSplineSurface* s = nullptr;
    // The plane was made without weights, so there is nothing rational to approximate; a surface
    // without a record gets a different status, 1006.
    EXPECT_EQ(1001, plane->ApproximateRationalSurface(ctx, 1e-3, s));
    EXPECT_EQ(nullptr, s);
    GkBSplineSurface empty;
    EXPECT_EQ(1006, empty.ApproximateRationalSurface(ctx, 1e-3, s));
    EXPECT_EQ(1006, empty.ApproximateOffsetSurface(ctx, 1.0, 1e-3, s));
    delete plane;
}

TEST_F(BSurfFit, CrossBoundaryDerivativeOfABilinearPatch)
{
    // S(u, v) = (2u, 3v, uv): dS/du at u = 0 is (2, 0, v), dS/dv at v = 1 is (0, 3, u).
    GkBSplineSurface* s = Bilinear(ctx, {0, 0, 0}, {2, 0, 0}, {0, 3, 0}, {2, 3, 1});
    GkBSplineCurve* d = nullptr;
    // The last flag, 1, selects the minimum side u = 0, and 0 in the second call selects the
    // maximum side v = 1. The derivative curve is parametrized by the other variable, so at t it
    // is (2, 0, t).
    ASSERT_EQ(1000, s->CalculateCrossBoundaryDerivative(ctx, 0, 1, d));
    for (double t : {0.0, 0.4, 1.0}) {
        GkVector3d p;
        d->EvaluatePoint(t, p);
        EXPECT_LT(p.DistanceBetween(GkVector3d(2, 0, t)), 1e-12) << t;
    }
    delete d;
    d = nullptr;
    ASSERT_EQ(1000, s->CalculateCrossBoundaryDerivative(ctx, 1, 0, d));
    GkVector3d p;
    d->EvaluatePoint(0.5, p);
    EXPECT_LT(p.DistanceBetween(GkVector3d(0, 3, 0.5)), 1e-12);
    delete d;
    delete s;
}

TEST_F(BSurfFit, PowerBasisOfABezierPatch)
{
    // S(u, v) = (u, v, u v) over [0, 1]^2: power coefficients c00 = 0,
    // c10 = (1, 0, 0), c01 = (0, 1, 0), c11 = (0, 0, 1).
    GkBSplineSurface* made = Bilinear(ctx, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1});
    // s is used after made is deleted, so the test relies on the constructor not tying s to the
    // life of made.
    NotifyLog s(made->GetQdNurbPointer());
    delete made;
    ASSERT_EQ(1000, s.ConvertToPowerBasis());
    EXPECT_EQ(GK_BSPLINE_SURFACE_FORM_POWER_BASIS, s.GetBSplineSurfaceForm());
    // After the conversion rows[i][j] holds the coefficient of u^i v^j instead of a control point.
    cpoint** rows = static_cast<surface*>(s.GetQdNurbPointer())->net->rows;
    EXPECT_DOUBLE_EQ(0.0, rows[0][0].x);
    EXPECT_DOUBLE_EQ(1.0, rows[1][0].x);
    EXPECT_DOUBLE_EQ(1.0, rows[0][1].y);
    EXPECT_DOUBLE_EQ(1.0, rows[1][1].z);
    // The corner point had x = 1 before. As a coefficient it becomes P11 - P10 - P01 + P00, so x
    // is 1 - 1 - 0 + 0 = 0, while z stays 1.
    EXPECT_DOUBLE_EQ(0.0, rows[1][1].x);
    // The size is unsigned, so subtracting 2 from a shorter log would wrap around. Only the last
    // two entries are compared, since the log was not cleared after construction.
    ASSERT_GE(s.log.size(), 2u);
    EXPECT_EQ(3, s.log[s.log.size() - 2]);
    EXPECT_EQ(4, s.log[s.log.size() - 1]);
}

TEST_F(BSurfFit, PowerBasisRefusesSeveralSpansAndMissingRecords)
{
    ReportCapture capture;
    GkBSplineSurface* s = SplitPlane(ctx);
    // Saved by value, because a conversion would overwrite the net. The point is (0.5, 1, 0), in
    // the middle row between the two u spans.
    cpoint const before = static_cast<surface*>(s->GetQdNurbPointer())->net->rows[1][1];
    EXPECT_EQ(1001, s->ConvertToPowerBasis());
    cpoint const after = static_cast<surface*>(s->GetQdNurbPointer())->net->rows[1][1];
    EXPECT_EQ(before.x, after.x);
    EXPECT_EQ(before.y, after.y);
    EXPECT_EQ(GK_BSPLINE_SURFACE_FORM_GENERAL, s->GetBSplineSurfaceForm());
    delete s;
    // Mended: no record is refused instead of read.
    GkBSplineSurface empty;
    EXPECT_EQ(1006, empty.ConvertToPowerBasis());
    EXPECT_EQ(GK_BSPLINE_SURFACE_FORM_GENERAL, empty.GetBSplineSurfaceForm());
}
