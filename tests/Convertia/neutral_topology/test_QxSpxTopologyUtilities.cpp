/*
 * Exercises the helper functions for knots, weights, parameter ranges, boxes, curves and spheres,
 * calling them directly on small hand-made inputs. Results come back through reference arguments,
 * while the return value is a status: 1000 on success, 1001 or 1005 on refusal. Where a later step
 * depends on an earlier one, the status is asserted first so that the test stops before using a
 * bad result. Surfaces and curves are built on the spot or by the fixture functions, and the tests
 * share no objects. Near the end a plane subclass with a known parameter mapping makes the NURBS
 * correction checkable by arithmetic.
 */
#include "TopologyFixtures.h"

#include "Modelcore/support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

using namespace topology_test;
using neutral_test::Matrix4;

namespace {

double const kPi = 3.14159265358979323846;

TEST(QxSpxTopologyUtilities, SnapsToNearKnotsAndClampsToTheEnds)
{
    // The comparison below is exact, so a snapped value must become the knot itself. 0.4999999999
    // lies 1e-10 from 0.5 and snaps, while 0.4999 lies 1e-4 away and must stay as it is.
    double const knots[5] = {0, 0, 0.5, 1, 1};
    struct Case {
        double t;
        double expected;
    } const cases[] = {{0.4999999999, 0.5}, {0.4999, 0.4999}, {-0.1, 0.0}, {1.2, 1.0}, {0.5000000001, 0.5},
                       {0.25, 0.25}};
    for (Case const& c : cases) {
        double t = c.t;
        QxAdjustIfNearKnot(5, knots, t);
        EXPECT_EQ(c.expected, t) << c.t;
    }
}

TEST(QxSpxTopologyUtilities, IntervalIsClampedToTheBSplineDomain)
{
    // Degree 1 over knots {0, 1, 2, 3, 4}: the domain is [1, 3].
    double const knots[5] = {0, 1, 2, 3, 4};
    // 0.5 lies inside the knot span but before the domain start, so it must rise to 1 and not snap
    // to knot 0 or 1 by nearness. 3.0000000001 falls back to exactly 3.
    double t0 = 0.5, t1 = 3.0000000001;
    AdjustParametersToKnotVector(1, 5, knots, t0, t1);
    EXPECT_EQ(1.0, t0);
    EXPECT_EQ(3.0, t1);
}

TEST(QxSpxTopologyUtilities, WeightsAreBroughtIntoRangeByOneFactor)
{
    // One common factor leaves a rational curve's shape unchanged, which is why weights may not be
    // clamped singly. {0.0005, 1} is doubled to lift the smallest to 0.001, and {1, 200} is halved
    // to bring the largest to 100. For {0.00001, 2} the needed factor of 100 would push 2 to 200,
    // so the call refuses and leaves the weights alone.
    struct Case {
        std::vector<double> in;
        long status;
        std::vector<double> out;
    } const cases[] = {
        {{0.0005, 1}, 1000, {0.001, 2}},
        {{1, 200}, 1000, {0.5, 100}},
        {{0.00001, 2}, 1001, {0.00001, 2}},
        {{0.5, 1, 3}, 1000, {0.5, 1, 3}},
        // Not positive: no factor helps, and flipping signs is no answer.
        {{-1, -2}, 1001, {-1, -2}},
        {{0, 1}, 1001, {0, 1}},
        {{-0.5, 1}, 1001, {-0.5, 1}},
    };
    ReportCapture capture;
    for (Case const& c : cases) {
        std::vector<double> w = c.in;
        EXPECT_EQ(c.status, NormalizeWeightsIfOutOfRange(w.data(), static_cast<unsigned int>(w.size())));
        for (std::size_t i = 0; i < w.size(); ++i)
            EXPECT_NEAR(c.out[i], w[i], 1e-15) << i;
    }
    // The grid form sees every row.
    double r0[2] = {1, 2}, r1[2] = {4, 400};
    double* rows[2] = {r0, r1};
    // The largest weight, 400, sits in the second row and sets the factor 100 / 400 = 0.25 for the
    // whole grid, so the 1 in the first row becomes 0.25.
    EXPECT_EQ(1000, NormalizeWeightsIfOutOfRange(rows, 2, 2));
    EXPECT_DOUBLE_EQ(0.25, r0[0]);
    EXPECT_DOUBLE_EQ(100.0, r1[1]);
    double n0[2] = {1, 2}, n1[2] = {-4, 3};
    double* negative[2] = {n0, n1};
    // A single negative weight in a later row is enough to refuse the grid, and that weight keeps
    // its value.
    EXPECT_EQ(1001, NormalizeWeightsIfOutOfRange(negative, 2, 2));
    EXPECT_EQ(-4.0, n1[0]);
}

TEST(QxSpxTopologyUtilities, ShortestArcAndLargerEndBand)
{
    // Sorted, the angles are 0.1, 0.2 and 6.0. The gaps are 0.1, 5.8 and, across the seam, about
    // 0.38. The shortest arc leaves out the gap of 5.8, so it starts at 6.0 and ends at 0.2 plus a
    // full turn; the upper end may therefore exceed the period.
    QxStdVector<double> us;
    for (double u : {6.0, 0.1, 0.2})
        us.push_back(u);
    double lo = 0.0, hi = 0.0;
    EXPECT_EQ(1000, FindURange(us, 0.0, 2 * kPi, lo, hi));
    EXPECT_EQ(6.0, lo);
    EXPECT_DOUBLE_EQ(0.2 + 2 * kPi, hi);
    EXPECT_EQ(0.1, us[0]); // sorted in place

    QxStdVector<double> two;
    two.push_back(2.0);
    two.push_back(1.0);
    // Here the widest gap is the one across the seam, about 5.28, so the arc stays inside the
    // period and no turn is added.
    EXPECT_EQ(1000, FindURange(two, 0.0, 2 * kPi, lo, hi));
    EXPECT_EQ(1.0, lo);
    EXPECT_EQ(2.0, hi);

    // Empty input is no error: the status is still 1000 and both ends get the same value, a range
    // without width.
    QxStdVector<double> none;
    EXPECT_EQ(1000, FindURange(none, 0.0, 2 * kPi, lo, hi));
    EXPECT_EQ(0.017453292519943295, lo);
    EXPECT_EQ(0.017453292519943295, hi);

    QxStdVector<double> vs;
    vs.push_back(1.0);
    // A value splits the v interval into two bands and the larger one is kept. Below 1.0 there is
    // about 2.57 and above it about 0.57, so the range runs from the low end up to 1.0. With -1.0
    // the sizes swap and the upper band wins.
    EXPECT_EQ(1000, FindVRange(vs, -kPi / 2, kPi / 2, lo, hi));
    EXPECT_EQ(-kPi / 2, lo);
    EXPECT_EQ(1.0, hi);
    vs[0] = -1.0;
    EXPECT_EQ(1000, FindVRange(vs, -kPi / 2, kPi / 2, lo, hi));
    EXPECT_EQ(-1.0, lo);
    EXPECT_EQ(kPi / 2, hi);
}

// Callers and files that take the box as six doubles rely on the order
// low x, high x, low y, high y, low z, high z.
TEST(QxSpxTopologyUtilities, BoxOfAPointReadsAsSixDoublesAxisByAxis)
{
    minmaxbox box;
    SetBoxToPoint(P(1, 2, 3), box);
    double six[6];
    // The assertion guards the copy against padding or extra members. It can't notice reordered
    // members, which is why the three coordinates differ in the comparison that follows.
    static_assert(sizeof six == sizeof box, "the box is six doubles");
    std::memcpy(six, &box, sizeof six);
    double const expected[6] = {1, 1, 2, 2, 3, 3};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(expected[i], six[i]) << "double " << i;
}

TEST(QxSpxTopologyUtilities, BoxHelpers)
{
    minmaxbox box;
    bool first = true;
    // The box is still uninitialised here. While the flag is true the point replaces the box
    // contents and the flag is cleared; later points only widen it.
    GuardedAddPoint(box, first, P(1, 2, 3));
    EXPECT_FALSE(first);
    ExpectBox(box, 1, 1, 2, 2, 3, 3, 0.0);
    GuardedAddPoint(box, first, P(-1, 5, 3));
    ExpectBox(box, -1, 1, 2, 5, 3, 3, 0.0);
    minmaxbox other;
    SetBoxToPoint(P(0, 0, 10), other);
    // The first box grows in place to cover both: y drops to 0 and z rises to 10, while x already
    // contains 0 and stays.
    AccumlateBoxes(box, other);
    ExpectBox(box, -1, 1, 0, 5, 3, 10, 0.0);
    ExpandBoxAbsolute(box, 0.5);
    ExpectBox(box, -1.5, 1.5, -0.5, 5.5, 2.5, 10.5, 0.0);

    // A 3-4-0 diagonal of 5: one percent widens by 0.05.
    minmaxbox flat;
    SetBoxToPoint(P(0, 0, 0), flat);
    AddPointToBox(P(3, 4, 0), flat);
    // The margin comes from the diagonal and not from the single sides, so the flat z direction
    // also gains 0.05 either way.
    ExpandBoxRelative(flat, 1.0);
    ExpectBox(flat, -0.05, 3.05, -0.05, 4.05, -0.05, 0.05, 0.0);

    minmaxbox cube;
    SetBoxToPoint(P(0, 0, 0), cube);
    AddPointToBox(P(1, 1, 1), cube);
    double const c = std::sqrt(0.5);
    // A turn of 45 degrees about z, with x' = c(x - y) and y' = c(x + y). The transposed reading
    // would swap the x and y ranges, so the expected values also fix the matrix convention.
    double const rotation[3][3] = {{c, -c, 0}, {c, c, 0}, {0, 0, 1}};
    Matrix4 turn(rotation, 0, 0, 0);
    // Turning only the lowest and highest corners would give x' = 0 for both. The corners (0, 1)
    // and (1, 0) supply -0.7071 and 0.7071, so the result must take them into account.
    TransformBox(cube, &turn.matrix);
    EXPECT_NEAR(-0.7071, cube.xmin, 1e-4);
    EXPECT_NEAR(0.7071, cube.xmax, 1e-4);
    EXPECT_NEAR(0.0, cube.ymin, 1e-4);
    EXPECT_NEAR(1.4142, cube.ymax, 1e-4);
    EXPECT_NEAR(0.0, cube.zmin, 1e-12);
    EXPECT_NEAR(1.0, cube.zmax, 1e-12);
}

TEST(QxSpxTopologyUtilities, MoveUVToTheSphereTopPole)
{
    QxSpxSphere sphere;
    ASSERT_EQ(1000, sphere.SetSphere(P(0, 0, 0), 2.0));
    point a, b;
    // Both v values lie in the upper half, so both move to the pole at pi / 2, while u is kept
    // because it no longer affects the position there.
    ASSERT_EQ(1000, MoveUVToSingularity(&sphere, P(1.0, 1.4, 0), P(2.0, 1.5, 0), a, b));
    EXPECT_EQ(1.0, a.x);
    EXPECT_EQ(2.0, b.x);
    EXPECT_DOUBLE_EQ(kPi / 2, a.y);
    EXPECT_DOUBLE_EQ(kPi / 2, b.y);
    ASSERT_EQ(1000, MoveUVToSingularity(&sphere, P(1.0, -1.4, 0), P(2.0, -1.5, 0), a, b));
    EXPECT_DOUBLE_EQ(-kPi / 2, a.y);
    // Ends on the two sides of the middle fit no singular side.
    ReportCapture capture;
    EXPECT_EQ(1001, MoveUVToSingularity(&sphere, P(1.0, -1.4, 0), P(2.0, 1.5, 0), a, b));
    // A plane has no singular side, so being close to a patch corner doesn't help and the call
    // refuses.
    QxStdAutoPtr<QxSpxPlane> plane(NewPlane(0, 1, 0, 1));
    EXPECT_EQ(1001, MoveUVToSingularity(plane.get(), P(0.9, 0.9, 0), P(0.95, 0.95, 0), a, b));
}

TEST(QxSpxTopologyUtilities, SanityCheckOfAParameterCurveStart)
{
    QxStdAutoPtr<QxSpxPlane> plane(NewPlane(0, 4, 0, 4));
    QxSpxStraight uv(1, 1, 0, 3, 1, 0);
    bool ok = false;
    // The verdict comes back in the flag, not in the status: a mismatch still returns 1000, so a
    // caller has to look at both.
    EXPECT_EQ(1000, SanityCheckEdgeUV(P(1, 1, 0), P(3, 1, 0), plane.get(), &uv, ok));
    EXPECT_TRUE(ok);
    // Allowance is 2 / 20 = 0.1.
    EXPECT_EQ(1000, SanityCheckEdgeUV(P(1.11, 1, 0), P(3, 1, 0), plane.get(), &uv, ok));
    EXPECT_FALSE(ok);
    EXPECT_EQ(1000, SanityCheckEdgeUV(P(1.09, 1, 0), P(3, 1, 0), plane.get(), &uv, ok));
    EXPECT_TRUE(ok);
}

TEST(QxSpxTopologyUtilities, ChangeEndPointOfALineAndRefusal)
{
    QxSpxStraight line(0, 0, 0, 1, 0, 0);
    // With false the far end of the line moves.
    ASSERT_EQ(1000, ChangeEndPoint(&line, false, P(2, 0, 0)));
    point a, b;
    ASSERT_EQ(1000, line.GetEndPoints(a, b));
    EXPECT_EQ(2.0, b.x);
    QxStdAutoPtr<QxSpxCompositeCurve> square(NewRectangle(0, 1, 0, 1));
    ReportCapture capture;
    EXPECT_EQ(1001, ChangeEndPoint(square.get(), true, P(0, 0, 0)));
}

TEST(QxSpxTopologyUtilities, CurveCoordinatesOfACompositeAndTheSphereWindow)
{
    QxStdAutoPtr<QxSpxCompositeCurve> square(NewRectangle(0, 1, 0, 1));
    QxStdVector<point> points;
    ASSERT_EQ(1000, GetCurveCoordinates(square.get(), points));
    // Four sides give ten samples apiece. Index 9 is thus the last sample of the first side, where
    // x has reached 1.
    ASSERT_EQ(40u, points.size());
    EXPECT_EQ(0.0, points[0].x);
    EXPECT_NEAR(1.0, points[9].x, 1e-12);

    // A circle of latitude 45 degrees north on a unit sphere, sampled along its segments.
    QxSpxSphere sphere;
    ASSERT_EQ(1000, sphere.SetSphere(P(0, 0, 0), 1.0));
    double const r = std::sqrt(0.5);
    QxSpxCompositeCurve ring;
    int const n = 12;
    // The products are evaluated from the left in double, so dividing by n loses no fraction. Each
    // chord spans 30 degrees and starts where the one before it ended.
    for (int i = 0; i < n; ++i) {
        double a0 = 2 * kPi * i / n, a1 = 2 * kPi * (i + 1) / n;
        ASSERT_EQ(1000, ring.AddCurve(new QxSpxStraight(r * std::cos(a0), r * std::sin(a0), r, r * std::cos(a1),
                                                        r * std::sin(a1), r)));
    }
    double umin = 0, umax = 0, vmin = 0, vmax = 0;
    // The corners lie on the sphere since r * r + r * r = 1. A chord's middle has the same z but
    // is nearer the axis, so it projects to about 46 degrees, which leaves the corners as the
    // lowest points.
    ASSERT_EQ(1000, FindSphereLoopBox(&sphere, &ring, umin, umax, vmin, vmax));
    // The band below the ring is the larger one: v runs from the south pole
    // to the ring's lowest points (its corners, at 45 degrees).
    EXPECT_NEAR(-kPi / 2, vmin, 1e-12);
    EXPECT_NEAR(kPi / 4, vmax, 1e-9);
    // The u range leaves out the widest gap between neighbouring samples, so even a full ring
    // comes out slightly short of a whole turn.
    EXPECT_GT(umax - umin, 2 * kPi - 0.3);
}

} // namespace

namespace {

TEST(QxSpxTopologyUtilities, CorrectionNeedsASurfaceThatCanCorrect)
{
    ReportCapture capture;
    QxStdAutoPtr<QxSpxPlane> plane(NewPlane(0, 1, 0, 1));
    QxSpxStraight uv(0, 0, 0, 1, 1, 0);
    QxSpxStack ws;
    QxSpxCurve* corrected = nullptr;
    EXPECT_EQ(1005, CorrectForNurbsParameterization(plane.get(), &uv, 1e-6, ws(), corrected));
    EXPECT_EQ(nullptr, corrected);
    EXPECT_EQ(0.0, GetBlendFudgeFactor(plane.get()));
    // The start value differs from the expected 0, so the check proves that the output was
    // written.
    double factor = -1.0;
    EXPECT_EQ(1000, GetBlendFudgeFactor(&uv, factor));
    EXPECT_EQ(0.0, factor);
}

TEST(QxSpxTopologyUtilities, RealignSphereDropsTheParameterLoops)
{
    QxSpxSphere* sphere = new QxSpxSphere;
    ASSERT_EQ(1000, sphere->SetSphere(P(0, 0, 0), 1.0));
    // The face takes over the sphere, so the raw pointer stays usable below but must not be
    // deleted here.
    QxSpxTrimmedSurface face(sphere, true);
    double const r = std::sqrt(0.5);
    QxSpxCompositeCurve* ring = new QxSpxCompositeCurve;
    for (int i = 0; i < 8; ++i) {
        double a0 = 2 * kPi * i / 8, a1 = 2 * kPi * (i + 1) / 8;
        ASSERT_EQ(1000, ring->AddCurve(new QxSpxStraight(r * std::cos(a0), r * std::sin(a0), r, r * std::cos(a1),
                                                         r * std::sin(a1), r)));
    }
    ASSERT_EQ(1000, face.AddTrimLoop(new QxSpxTrimLoop(ring, NewRectangle(0, 1, 0, 1), 3, true), true));
    // Realigning changes what u and v mean on the sphere, so the old parameter loops can't be
    // kept. The preference goes from 3 to 2 to match the model curve that is left.
    ASSERT_EQ(1000, RealignSphere(&face, sphere));
    EXPECT_FALSE(face.HasParameterSpaceLoops());
    EXPECT_EQ(2u, face.GetTrimLoops()[0]->GetPreference());
    // The ring still lies on the re-centred sphere.
    double u = 0, v = 0;
    // This point is the ring's first corner. Only its position has to survive projection and
    // evaluation; u and v themselves may take new values.
    ASSERT_EQ(1000, sphere->ProjectToSphere(P(r, 0, r), u, v));
    point back;
    ASSERT_EQ(1000, sphere->Evaluate(u, v, back));
    neutral_test::ExpectPoint(P(r, 0, r), back, 1e-9);

    ReportCapture capture;
    QxSpxSphere* other = new QxSpxSphere;
    ASSERT_EQ(1000, other->SetSphere(P(0, 0, 0), 1.0));
    QxSpxTrimmedSurface bare(other, true);
    ASSERT_EQ(1000, bare.AddTrimLoop(new QxSpxTrimLoop(nullptr, NewRectangle(0, 1, 0, 1), 1, true), true));
    // This loop has only a parameter curve, so dropping it would leave nothing to describe the
    // boundary, and the call refuses.
    EXPECT_EQ(1001, RealignSphere(&bare, other));
}

TEST(QxSpxTopologyUtilities, OneUnmarkedLoopOnAClosedCylinderIsNotOrdered)
{
    QxSpxCylinder* cylinder = new QxSpxCylinder;
    QxCoordinateSystem system;
    ASSERT_EQ(1000, system.SetStandardGlobalSystem());
    ASSERT_EQ(1000, cylinder->SetCylinder(system, 1.0, 1.0, 1.0));
    QxSpxTrimmedSurface face(cylinder, true);
    ASSERT_EQ(1000, face.AddTrimLoop(new QxSpxTrimLoop(NewRectangle(0, 1, 0, 1), nullptr, 2, true), true));
    bool closedU = false, closedV = false;
    ASSERT_EQ(1000, cylinder->IsClosed(closedU, closedV));
    // Precondition for the last check, which is about closed surfaces; on a plane patch a single
    // unmarked loop does count as ordered.
    ASSERT_TRUE(closedU || closedV);
    EXPECT_FALSE(face.AreTrimLoopsCorrectlyOrdered());
}

} // namespace

namespace {

// A plane whose NURBS form runs u twice as fast and v squared: the correction
// maps (u, v) to (2u, v^2).
class RemappedPlane : public QxSpxPlane {
public:
    // Without this override the correction refuses the surface with 1005, as it does for the
    // ordinary plane above.
    bool CanCorrectForNurbsParameterization() const override { return true; }
    long CorrectForNurbsParameterization(double u, double v, double& nu, double& nv) const override
    {
        nu = 2.0 * u;
        nv = v * v;
        return 1000;
    }
};

// Samples of the single piece of a corrected composite.
std::vector<point> Samples(QxSpxCurve const* composite, int n)
{
    std::vector<point> points;
    // Non-fatal checks are used because GoogleTest's ASSERT macros need a function returning void.
    // The early return below therefore has to keep an empty composite from being dereferenced.
    EXPECT_EQ(7, composite->GetMinorType());
    QxSpxCompositeCurve const* pieces = static_cast<QxSpxCompositeCurve const*>(composite);
    EXPECT_EQ(1, pieces->End() - pieces->Begin());
    if (pieces->End() == pieces->Begin())
        return points;
    QxSpxCurve const* curve = pieces->Begin()[0];
    double t0 = 0, t1 = 0;
    EXPECT_EQ(1000, curve->GetParameterRange(t0, t1));
    // Both ends are included, so n = 4 yields five points.
    for (int i = 0; i <= n; ++i) {
        point p;
        EXPECT_EQ(1000, curve->Evaluate(t0 + (t1 - t0) * i / n, p));
        points.push_back(p);
    }
    return points;
}

TEST(QxSpxTopologyUtilities, CorrectionRewritesIsoLinesExactlyAndApproximatesTheRest)
{
    RemappedPlane plane;
    QxSpxStack ws;
    QxSpxStraight iso(0.5, 1.0, 0, 1.5, 1.0, 0); // v = 1: stays a straight line
    QxSpxCurve* corrected = nullptr;
    ASSERT_EQ(1000, CorrectForNurbsParameterization(&plane, &iso, 1e-6, ws(), corrected));
    QxStdAutoPtr<QxSpxCurve> held(corrected);
    std::vector<point> points = Samples(corrected, 4);
    neutral_test::ExpectPoint(P(1.0, 1.0, 0), points.front(), 1e-9);
    neutral_test::ExpectPoint(P(3.0, 1.0, 0), points.back(), 1e-9);
    for (point const& p : points)
        EXPECT_NEAR(1.0, p.y, 1e-9);

    QxSpxStraight diagonal(0, 0, 0, 1, 1, 0); // maps onto y = (x / 2)^2
    // The first result is still owned by the holder, so the raw pointer may be overwritten here;
    // the reset that follows frees the old curve and takes the new one.
    ASSERT_EQ(1000, CorrectForNurbsParameterization(&plane, &diagonal, 1e-6, ws(), corrected));
    held.reset(corrected);
    // The check uses the relation between x and y, not the parameter, so the new curve may run at
    // another speed. For example, (0.5, 0.5) maps to (1, 0.25), and 1 / 4 = 0.25.
    points = Samples(corrected, 16);
    neutral_test::ExpectPoint(P(0, 0, 0), points.front(), 1e-6);
    neutral_test::ExpectPoint(P(2, 1, 0), points.back(), 1e-6);
    for (point const& p : points)
        EXPECT_NEAR(p.x * p.x / 4.0, p.y, 1e-5) << p.x;
}

} // namespace
