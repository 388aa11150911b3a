// Interpolation and skinning on hand-checkable data.

#include "QxKalyxMath.h"

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkContext.h"
#include "GkMatrix.h"

#include <cmath>
#include <vector>

namespace {

// Follows the fitting chain step by step: points give chord-length parameters, parameters give
// averaged knots, and both give the linear system whose solution is the control points. The same
// steps are then run as a whole through InterpolateCurve, and skinning applies the idea across a
// row of section curves. Inputs are small enough to solve by hand, or are checked against a second
// solver. Vec and Std convert between the standard vectors used for literals and comparisons and
// the QxStdVector that the functions take. Curves come back as raw pointers, which the tests
// delete.
GkContext ctx{1000, 200, 200, 200};

template <class T>
QxStdVector<T> Vec(std::vector<T> const& in)
{
    QxStdVector<T> out;
    for (T const& v : in)
        out.push_back(v);
    QxFOIsOkay(out);
    return out;
}

template <class T>
std::vector<T> Std(QxStdVector<T> const& in)
{
    QxFOIsOkay(in);
    return std::vector<T>(in.begin(), in.end());
}

TEST(BridgeFit, ChordLengthParametersAndAveragedKnots)
{
    QxStdVector<double> t;
    ASSERT_EQ(1000, GetPointParameters(Vec<GkVector3d>({GkVector3d(0, 0, 0), GkVector3d(3, 0, 0), GkVector3d(3, 4, 0)}), t));
    ASSERT_EQ(3u, t.size());
    EXPECT_EQ(0.0, t[0]);
    // The chords are 3 and 4 long, so the middle point sits at 3 / (3 + 4).
    EXPECT_DOUBLE_EQ(3.0 / 7.0, t[1]);
    EXPECT_EQ(1.0, t[2]);

    // For degree 3, five parameters need 5 + 3 + 1 = 9 knots, with one inner knot at (0.25 + 0.5 +
    // 0.75) / 3 = 0.5. Degree 5 is more than five points can carry, so no inner knot is left, only
    // the two ends repeated 5 + 1 times.
    struct Case {
        unsigned int degree;
        std::vector<double> knots;
    } const cases[] = {{3, {0, 0, 0, 0, 0.5, 1, 1, 1, 1}}, {5, {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1}}};
    for (Case const& c : cases) {
        QxStdVector<double> knots;
        ASSERT_EQ(1000, GetKnotsFromParameters(Vec<double>({0, 0.25, 0.5, 0.75, 1}), c.degree, knots));
        EXPECT_EQ(c.knots, Std(knots)) << c.degree;
    }
    QxStdVector<double> none, knots;
    EXPECT_EQ(1005, GetKnotsFromParameters(none, 3, knots));

    GkTA<unsigned long> multiplicities(ctx);
    GkTA<double> values(ctx);
    // The flat list becomes distinct values with their multiplicities: 0 four times, 0.5 once, 1
    // four times. MakeQxKnots has to restore the same list.
    MakeGkKnots(Vec<double>({0, 0, 0, 0, 0.5, 1, 1, 1, 1}), multiplicities, values);
    ASSERT_EQ(3u, values.GetSize());
    EXPECT_EQ(4u, multiplicities[0]);
    EXPECT_EQ(1u, multiplicities[1]);
    EXPECT_EQ(4u, multiplicities[2]);
    EXPECT_EQ(0.5, values[1]);
    QxStdVector<double> back;
    ASSERT_EQ(1000, MakeQxKnots(multiplicities, values, back));
    EXPECT_EQ((std::vector<double>{0, 0, 0, 0, 0.5, 1, 1, 1, 1}), Std(back));
}

// The interpolating curve passes through every point at its parameter.
TEST(BridgeFit, InterpolationPassesThroughThePoints)
{
    struct Case {
        unsigned int count;
        unsigned int degree;
        // The degree is lowered to one less than the number of points when there are too few:
        // three points give 2, two give 1.
        unsigned long expectedDegree;
    } const cases[] = {{4, 3, 3}, {5, 3, 3}, {40, 3, 3}, {3, 3, 2}, {2, 3, 1}};
    for (Case const& c : cases) {
        std::vector<GkVector3d> p;
        for (unsigned int i = 0; i < c.count; ++i)
            p.push_back(GkVector3d(std::cos(0.3 * i), std::sin(0.3 * i), 0.1 * i * i));
        QxStdVector<double> t;
        GkBSplineCurve* curve = nullptr;
        ASSERT_EQ(1000, InterpolateCurve(ctx, 3, c.degree, Vec(p), curve, &t)) << c.count;
        EXPECT_EQ(c.expectedDegree, curve->GetDegree()) << c.count;
        for (unsigned int i = 0; i < c.count; ++i) {
            GkVector3d q;
            // The parameters returned through t are the ones at which the curve must meet the
            // points, so the check does not recompute them.
            ASSERT_EQ(1000, curve->EvaluatePoint(t[i], q));
            EXPECT_NEAR(0.0, (q - p[i]).Length(), 1e-12) << c.count << " " << i;
        }
        if (c.count == 5) {
            QxStdVector<double> knots;
            ASSERT_EQ(1000, GetKnotVector(curve, knots));
            // Five points with degree 3 have a single inner knot, at index 4 after the four zeros.
            // It is the mean of the three inner parameters.
            EXPECT_NEAR((t[1] + t[2] + t[3]) / 3.0, knots[4], 1e-15);
        }
        delete curve;
    }
    std::vector<GkVector3d> many(1001, GkVector3d(0, 0, 0));
    for (unsigned int i = 0; i < many.size(); ++i)
        many[i].x = i;
    GkBSplineCurve* curve = nullptr;
    // The parameter output is optional, so null is passed here. On refusal the curve pointer must
    // remain null.
    EXPECT_EQ(1001, InterpolateCurve(ctx, 3, 3, Vec(many), curve, nullptr));
    EXPECT_EQ(nullptr, curve);
}

// The banded solve agrees with the dense LU factors of the same system.
TEST(BridgeFit, TheBandedSolveAgreesWithTheDenseOne)
{
    for (unsigned int n : {10u, 100u, 1000u}) {
        std::vector<GkVector3d> p;
        for (unsigned int i = 0; i < n; ++i)
            p.push_back(GkVector3d(std::cos(0.05 * i), std::sin(0.05 * i), 0.01 * i));
        QxStdVector<GkVector3d> points = Vec(p);
        QxStdVector<double> t, knots;
        ASSERT_EQ(1000, GetPointParameters(points, t));
        ASSERT_EQ(1000, GetKnotsFromParameters(t, 3, knots));
        QxStdVector<GkVector3d> banded, dense;
        // For 1000 points, the largest count accepted, only the success of this call is checked.
        ASSERT_EQ(1000, SolveForControlPoints(points, t, 3, knots, banded));
        if (n > 100)
            continue; // the dense system of 1000 points is too slow for a test under the sanitizers
        GkMatrix m(n, n);
        std::vector<unsigned long> pivots(n);
        // This leaves the factors in m and the row exchanges in pivots. The solve below needs
        // both, so it has to come second.
        ASSERT_EQ(1000, SetUpCoefficientMatrix(n, t, 3, knots, m, pivots.data()));
        // The empty weight list makes this a solve for points alone, and the weight output is not
        // looked at.
        QxStdVector<double> none, unused;
        ASSERT_EQ(1000, SolveMatrixForControlPoints(points, none, m, pivots.data(), dense, unused));
        for (unsigned int i = 0; i < n; ++i)
            EXPECT_NEAR(0.0, (banded[i] - dense[i]).Length(), 1e-12) << n << " " << i;
    }
    // The limit of the pivot record holds for the matrix set-up too.
    QxStdVector<double> t, knots;
    for (int i = 0; i < 1001; ++i)
        t.push_back(i / 1000.0);
    QxFOIsOkay(t);
    ASSERT_EQ(1000, GetKnotsFromParameters(t, 3, knots));
    // The matrix and the pivot array are far too small for 1001 points, so the count must be
    // refused before anything is written to them.
    GkMatrix big(2, 2);
    unsigned long pivots[2];
    EXPECT_EQ(1001, SetUpCoefficientMatrix(1001, t, 3, knots, big, pivots));
}

// Degree 2 with three control points gives a single parabolic arc, rational when weights are
// passed. The caller deletes it.
GkBSplineCurve* Section(std::vector<GkVector3d> const& p, std::vector<double> const* weights = nullptr)
{
    GkTA<GkVector3d> points(ctx);
    for (GkVector3d const& q : p)
        points.Add(q);
    GkTA<double> w(ctx);
    if (weights)
        for (double x : *weights)
            w.Add(x);
    GkBSplineCurve* c = nullptr;
    GkBSplineCurve::CreateControlPointCurve(ctx, 3, 2, points, weights ? &w : nullptr, 0, c);
    return c;
}

TEST(BridgeFit, TwoSectionsSkinIntoTheirOwnGrid)
{
    std::vector<GkVector3d> a = {GkVector3d(0, 0, 0), GkVector3d(1, 1, 0), GkVector3d(2, 0, 0)};
    std::vector<GkVector3d> b = {GkVector3d(0, 0, 3), GkVector3d(1, 2, 3), GkVector3d(2, 0.5, 3)};
    QxStdVector<GkBSplineCurve*> sections;
    sections.push_back(Section(a));
    sections.push_back(Section(b));
    QxFOIsOkay(sections);
    QxStdAutoPtr<GkBSplineSurface> surface;
    // With degree 1 across two sections nothing is blended between them, so the control points of
    // each section reappear unchanged. The first index runs along a section, the second from
    // section to section.
    ASSERT_EQ(1000, SkinCompatiableCurves(ctx, sections, Vec<double>({0, 1}), 1, Vec<double>({0, 0, 1, 1}), surface));
    ASSERT_NE(nullptr, surface.get());
    for (unsigned long i = 0; i < 3; ++i) {
        GkVector3d p;
        double w = 0;
        ASSERT_EQ(1000, surface->GetControlPoint(GK_POINT_FORM_EUCLIDEAN, i, 0, p, w));
        EXPECT_EQ(a[i], p) << i;
        ASSERT_EQ(1000, surface->GetControlPoint(GK_POINT_FORM_EUCLIDEAN, i, 1, p, w));
        EXPECT_EQ(b[i], p) << i;
    }
    QxStdVector<GkBSplineCurve*> one;
    one.push_back(sections[0]);
    QxFOIsOkay(one);
    QxStdAutoPtr<GkBSplineSurface> none;
    // Degree 1 needs at least two sections.
    EXPECT_EQ(1005, SkinCompatiableCurves(ctx, one, Vec<double>({0}), 1, Vec<double>({0, 0, 1, 1}), none));
    // The skin does not take over its sections, so they are deleted here. The list named one
    // shares the first pointer and must not delete it again.
    delete sections[0];
    delete sections[1];
}

// Three rational sections whose middle weights sag so far that the solved
// control weight is negative: no Euclidean control point, 1001.
TEST(BridgeFit, ASkinWithoutPositiveWeightsIsRefused)
{
    std::vector<GkVector3d> p = {GkVector3d(0, 0, 0), GkVector3d(1, 1, 0), GkVector3d(2, 0, 0)};
    std::vector<double> heavy = {1, 2, 1}, light = {0.1, 0.2, 0.1};
    QxStdVector<GkBSplineCurve*> sections;
    sections.push_back(Section(p, &heavy));
    sections.push_back(Section(p, &light));
    sections.push_back(Section(p, &heavy));
    QxFOIsOkay(sections);
    QxStdAutoPtr<GkBSplineSurface> surface;
    // At parameter 0.5 a quadratic takes (w0 + 2 * w1 + w2) / 4. With end weights 1 and 0.1 in the
    // middle section, w1 = (0.4 - 2) / 2 = -0.8, and the middle column gives -1.6.
    EXPECT_EQ(1001, SkinCompatiableCurves(ctx, sections, Vec<double>({0, 0.5, 1}), 2,
                                          Vec<double>({0, 0, 0, 1, 1, 1}), surface));
    EXPECT_EQ(nullptr, surface.get());
    for (std::uint32_t i = 0; i < sections.size(); ++i)
        delete sections[i];
}

} // namespace
