// Dropping space curves into the parameter plane and lifting UV curves back:
// iso-line recognition, the steps of the tracing drop driven by a small
// marching loop, and the steps of the lifting.

#include "../../../Modelcore/src/GkCylinderFeetInternal.h"
#include "../../../Modelcore/src/GkSurfaceCrossingsKept.h"
#include "../../../Modelcore/src/GkSurfaceGeomInternal.h"
#include "GkBSplineCurve.h"
#include "GkCylinder.h"
#include "GkOffsetSurface.h"
#include "GkSolutionArray.h"
#include "GkSolveBudget.h"
#include "SurfGeomFixtures.h"
#include "support/GkTestSupport.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using namespace surfgeom;
using namespace gksurfgeom;

namespace {

class SurfaceDrop : public ::testing::Test {
protected:
    void SetUp() override
    {
        flatBase.reset(Rectangle(ctx, 3.0, 2.0));
        cylinder.reset(surf_fixtures::Cylinder(ctx, 2.0, 3.0));
        ASSERT_TRUE(flatBase && cylinder);
    }
    GkBSplineCurve* Segment(unsigned long dim, GkVector3d const& a, GkVector3d const& b, int analytic = 0)
    {
        GkBSplineCurve* c = nullptr;
        EXPECT_EQ(1000, GkBSplineCurve::CreateLineSegment(ctx, dim, a, b, c, analytic));
        return c;
    }
    GkContext ctx{1000, 200, 200, 200};
    std::unique_ptr<GkBSplineSurface> flatBase, cylinder;
};

GkVector3d At(GkCurve const& c, double t)
{
    GkVector3d p;
    EXPECT_EQ(1000, c.EvaluatePoint(t, p));
    return p;
}

} // namespace

TEST_F(SurfaceDrop, PointTest)
{
    WrappedSurface flat(*flatBase);
    GkExtent2d const d = flat.GetNaturalUVDomain();
    int accepted = -1;
    long reason = 0;
    double gap = -1.0;
    // Off the surface only along the normal: accepted, squared height.
    ASSERT_EQ(1000, my_test_point(flat, d, GkVector2d(0.5, 0.5), GkVector3d(1.5, 1.0, 0.25), 1e-6, accepted, reason,
                                  gap));
    EXPECT_EQ(1, accepted);
    EXPECT_NEAR(0.0625, gap, 1e-15);
    // Sideways: rejected inside (1021) and on the border (1020).
    ASSERT_EQ(1000, my_test_point(flat, d, GkVector2d(0.5, 0.5), GkVector3d(1.6, 1.0, 0.0), 1e-6, accepted, reason,
                                  gap));
    EXPECT_EQ(0, accepted);
    EXPECT_EQ(1021, reason);
    EXPECT_EQ(0.0, gap);
    ASSERT_EQ(1000, my_test_point(flat, d, GkVector2d(1.0, 0.5), GkVector3d(3.5, 1.0, 0.0), 1e-6, accepted, reason,
                                  gap));
    EXPECT_EQ(1020, reason);
    ASSERT_EQ(1000, my_test_point(flat, d, GkVector2d(1.2, 0.5), GkVector3d(4.5, 1.0, 0.0), 1e-6, accepted, reason,
                                  gap));
    EXPECT_EQ(1020, reason);

    // At a pole Su x Sv vanishes: the surface normal decides.
    std::unique_ptr<GkBSplineSurface> sphere(surf_fixtures::Sphere(ctx, 1.5));
    ASSERT_EQ(1000, my_test_point(*sphere, sphere->GetNaturalUVDomain(), GkVector2d(0.3, 0.0), GkVector3d(0, 0, -1.5),
                                  1e-9, accepted, reason, gap));
    EXPECT_EQ(1, accepted);
}

TEST_F(SurfaceDrop, BoundaryFixStackAndSpanTest)
{
    GkExtent2d const d(GkVector2d(0, 0), GkVector2d(1, 1));
    GkVector2d a[2] = {GkVector2d(0.0, 0.2), GkVector2d(0.5, 1.0)};
    GkVector2d b[2] = {GkVector2d(0.0, 0.7), GkVector2d(-0.3, 2.0)};
    ASSERT_EQ(1000, my_fix_boundary_curves(d, a, b));
    EXPECT_EQ(0.0, a[1].x);
    EXPECT_EQ(0.0, b[1].x);
    EXPECT_EQ(1.0, a[1].y);
    EXPECT_EQ(2.0, b[1].y);

    GkTA<double> stack(ctx);
    double t = 0;
    GkVector2d p[2];
    ReportCapture capture;
    EXPECT_EQ(1001, my_stack_look(stack, t, p));
    ASSERT_EQ(1000, my_push_point(0.5, a, stack));
    ASSERT_EQ(1000, my_push_point(0.75, b, stack));
    ASSERT_EQ(1000, my_stack_look(stack, t, p));
    EXPECT_EQ(0.75, t);
    EXPECT_EQ(0.7, p[0].y);
    ASSERT_EQ(1000, my_pop_stack(stack, t, p));
    ASSERT_EQ(1000, my_pop_stack(stack, t, p));
    EXPECT_EQ(0.5, t);
    EXPECT_EQ(0.2, p[0].y);
    stack.Add(1.0);
    stack.Add(2.0);
    stack.Add(3.0);
    stack.Add(4.0);
    EXPECT_EQ(1001, my_pop_stack(stack, t, p));
    EXPECT_EQ(2, capture.Count(1001));

    // A span shorter than 1e-4 of the curve's interval is accurate at once,
    // even when its ends are nowhere near the curve.
    std::unique_ptr<GkBSplineCurve> line(Segment(3, GkVector3d(0, 0, 5), GkVector3d(3, 0, 5)));
    WrappedSurface flat(*flatBase);
    int accurate = 0;
    ASSERT_EQ(1000, my_test_span_accuracy(flat, flat.GetNaturalUVDomain(), *line, 0.2, a, 0.20005, b, 1e-6,
                                          accurate));
    EXPECT_EQ(1, accurate);
    ASSERT_EQ(1000, my_test_span_accuracy(flat, flat.GetNaturalUVDomain(), *line, 0.2, a, 0.4, b, 1e-6, accurate));
    EXPECT_EQ(0, accurate);
}

TEST_F(SurfaceDrop, CurveBuilder)
{
    GkExtent2d const d(GkVector2d(0, 0), GkVector2d(1, 1));
    GkTA<GkVector3d> points(ctx);
    GkTA<double> breaks(ctx);
    GkTA<GkBSplineCurve*> curves(ctx);
    GkVector2d a[2] = {GkVector2d(0.1, 0.1), GkVector2d(0.3, 0.0)};
    GkVector2d b[2] = {GkVector2d(0.4, 0.1), GkVector2d(0.3, 0.0)};
    GkVector2d c[2] = {GkVector2d(0.7, 0.1), GkVector2d(0.3, 0.0)};
    ASSERT_EQ(1000, my_add_to_curve(ctx, d, a, b, 0.0, 1.0, points, breaks, curves));
    ASSERT_EQ(1000, my_add_to_curve(ctx, d, b, c, 1.0, 2.0, points, breaks, curves));
    EXPECT_EQ(7u, points.GetSize());
    EXPECT_EQ(0u, curves.GetSize());
    // A span that does not start where the last ended begins a new curve.
    ASSERT_EQ(1000, my_add_to_curve(ctx, d, a, c, 5.0, 6.0, points, breaks, curves));
    ASSERT_EQ(1u, curves.GetSize());
    ASSERT_EQ(1000, my_flush_curve(ctx, points, breaks, curves));
    ASSERT_EQ(2u, curves.GetSize());
    EXPECT_EQ(0u, points.GetSize());
    EXPECT_EQ(3u, curves[0]->GetDegree());
    EXPECT_EQ(2u, curves[0]->GetDim());
    ExpectNear(GkVector3d(0.4, 0.1, 0), At(*curves[0], 1.0), 1e-15);
    ExpectNear(GkVector3d(0.55, 0.1, 0), At(*curves[0], 1.5), 1e-15);
    ExpectNear(GkVector3d(0.7, 0.1, 0), At(*curves[1], 6.0), 1e-15);
    for (unsigned long k = 0; k < curves.GetSize(); ++k)
        delete curves[k];
    curves.SetSize(0);

    // The message fires once on crossing 2000 points; beyond 10000, 1001.
    ReportCapture capture;
    GkVector2d p[2] = {GkVector2d(0.5, 0.5), GkVector2d(0.0, 0.0)};
    long status = 1000;
    for (int k = 0; k < 3400 && status == 1000; ++k)
        status = my_add_to_curve(ctx, d, p, p, k, k + 1, points, breaks, curves);
    EXPECT_EQ(1001, status);
    EXPECT_EQ(10003u, points.GetSize());
    EXPECT_EQ(1, capture.Count(1024));
    EXPECT_NE(std::string::npos, capture.Text().find("More Than 2000 Control Points for Dropped Curve"));
}

// A small marching driver over the steps: a plane curve dropped onto the
// flat rectangle and lifted back through the surface.
TEST_F(SurfaceDrop, DroppedCurveLiftsBackWithinTolerance)
{
    WrappedSurface flat(*flatBase);
    flat.OnStack(&ctx);
    GkExtent2d const domain = flat.GetNaturalUVDomain();
    GkTA<GkVector3d> cp(ctx);
    cp.Add(GkVector3d(0.2, 0.3, 0));
    cp.Add(GkVector3d(1.5, 1.9, 0));
    cp.Add(GkVector3d(2.0, 0.1, 0));
    cp.Add(GkVector3d(2.8, 1.7, 0));
    GkTA<unsigned long> mult(ctx);
    mult.Add(4);
    mult.Add(4);
    GkTA<double> knots(ctx);
    knots.Add(0.0);
    knots.Add(1.0);
    GkBSplineCurve* raw = nullptr;
    ASSERT_EQ(1000, GkBSplineCurve::CreateCanonical(ctx, 3, 3, cp, GK_BSPLINE_FORM_UNSPECIFIED, mult, knots,
                                                    (GkKnotType)1, nullptr, nullptr, raw));
    std::unique_ptr<GkBSplineCurve> curve(raw);

    GkOffsetSurface offset(1.0, flat, 0);
    offset.OnStack(&ctx);
    double const tol = 1e-6;
    GkVector2d current[2] = {GkVector2d(0.2 / 3, 0.15), GkVector2d(0, 0)};
    GkVector3d d0[2];
    ASSERT_EQ(1000, curve->Evaluate(0.0, 1, 1, d0));
    ASSERT_EQ(1000, flat.DropVectors(current[0], 1, 1, 1, &d0[1], &current[1]));

    GkTA<double> stack(ctx);
    GkTA<GkVector3d> points(ctx);
    GkTA<double> breaks(ctx);
    GkTA<GkBSplineCurve*> pieces(ctx);
    double t0 = 0.0, gap = 0.0;
    GkVector2d next[2];
    ASSERT_EQ(1000, my_get_next_point(offset, flat, domain, *curve, tol, t0, current, 0.25, next, gap));
    ASSERT_EQ(1000, my_push_point(0.25, next, stack));
    double upTo = 0.25;
    int guard = 0;
    while (stack.GetSize() > 0 && ++guard < 1000) {
        double t1 = 0.0;
        GkVector2d top[2];
        ASSERT_EQ(1000, my_stack_look(stack, t1, top));
        my_fix_boundary_curves(domain, current, top);
        int accurate = 0;
        ASSERT_EQ(1000, my_test_span_accuracy(flat, domain, *curve, t0, current, t1, top, tol, accurate));
        if (accurate) {
            ASSERT_EQ(1000, my_add_to_curve(ctx, domain, current, top, t0, t1, points, breaks, pieces));
            ASSERT_EQ(1000, my_pop_stack(stack, t0, current));
            if (stack.GetSize() == 0 && upTo < 1.0) {
                upTo = upTo + 0.25 > 1.0 ? 1.0 : upTo + 0.25;
                ASSERT_EQ(1000, my_get_next_point(offset, flat, domain, *curve, tol, t0, current, upTo, next, gap));
                ASSERT_EQ(1000, my_push_point(upTo, next, stack));
            }
        } else {
            double const mid = (t0 + t1) / 2.0;
            ASSERT_EQ(1000, my_get_next_point(offset, flat, domain, *curve, tol, t0, current, mid, next, gap));
            ASSERT_EQ(1000, my_push_point(mid, next, stack));
        }
    }
    ASSERT_EQ(1000, my_flush_curve(ctx, points, breaks, pieces));
    ASSERT_EQ(1u, pieces.GetSize());
    std::unique_ptr<GkBSplineCurve> uv(pieces[0]);
    for (int k = 0; k <= 40; ++k) {
        double const t = k / 40.0;
        GkVector3d const q = At(*uv, t);
        GkVector3d lifted;
        ASSERT_EQ(1000, flat.EvaluatePoint(GkVector2d(q.x, q.y), lifted));
        EXPECT_LT((lifted - At(*curve, t)).Length(), 1e-5) << t;
    }
}

TEST_F(SurfaceDrop, GeneratorLinesOfACylinderAreIso)
{
    GkVector3d a, b;
    ASSERT_EQ(1000, cylinder->EvaluatePoint(GkVector2d(0.3, 0.0), a));
    ASSERT_EQ(1000, cylinder->EvaluatePoint(GkVector2d(0.3, 1.0), b));
    std::unique_ptr<GkBSplineCurve> line(Segment(3, a, b));
    int isIso = -1;
    double deviation = -1.0;
    GkBSplineCurve* uv = nullptr;
    ASSERT_EQ(1000, cylinder->DropIsoCurve(ctx, cylinder->GetNaturalUVDomain(), *line, line->GetNaturalInterval(),
                                           GkVector2d(0.3, 0.0), 1e-6, isIso, deviation, uv));
    ASSERT_EQ(1, isIso);
    ASSERT_NE(nullptr, uv);
    std::unique_ptr<GkBSplineCurve> owned(uv);
    GkExtent1d const i = line->GetNaturalInterval();
    ExpectNear(GkVector3d(0.3, 0.0, 0), At(*uv, i.GetMin()), 1e-9);
    ExpectNear(GkVector3d(0.3, 1.0, 0), At(*uv, i.GetMax()), 1e-9);
    EXPECT_LT(deviation, 1e-9);

    // A chord across the cylinder runs along no partial: not iso.
    GkVector3d c;
    ASSERT_EQ(1000, cylinder->EvaluatePoint(GkVector2d(0.6, 1.0), c));
    std::unique_ptr<GkBSplineCurve> chord(Segment(3, a, c));
    uv = nullptr;
    ASSERT_EQ(1000, cylinder->DropIsoCurve(ctx, cylinder->GetNaturalUVDomain(), *chord, chord->GetNaturalInterval(),
                                           GkVector2d(0.3, 0.0), 1e-6, isIso, deviation, uv));
    EXPECT_EQ(0, isIso);
    EXPECT_EQ(0.0, deviation);
    EXPECT_EQ(nullptr, uv);
}

namespace {

// A surface that counts the global point solves asked of it, answered by
// the surface it wraps.
class CountedSolveSurface : public WrappedSurface {
public:
    explicit CountedSolveSurface(GkSurface const& base) : WrappedSurface(base), m_rBase(base) {}
    long GlobalPointSolve(GkExtent2d const& domain, GkSolverOperationType op, GkVector3d const& point,
                          double accuracy, double const* distance, GkSolutionRequestedType requested,
                          GkSolutionArray& solutions) const override
    {
        ++m_iSolves;
        return m_rBase.GlobalPointSolve(domain, op, point, accuracy, distance, requested, solutions);
    }
    GkSurface const& m_rBase;
    mutable int m_iSolves = 0;
};

// An iso test's answer: whether iso, the deviation and the UV curve's
// control points, to the bit.
struct IsoAnswer {
    long status = 0;
    int isIso = -1;
    double deviation = -1.0;
    std::vector<double> controls;
    bool operator==(IsoAnswer const& o) const
    {
        return status == o.status && isIso == o.isIso && deviation == o.deviation && controls == o.controls;
    }
};

IsoAnswer IsoOf(GkContext const& ctx, GkSurface const& surface, GkBSplineCurve const& curve, GkVector2d const& start,
                double tolerance)
{
    IsoAnswer answer;
    GkBSplineCurve* uv = nullptr;
    answer.status = surface.DropIsoCurve(ctx, surface.GetNaturalUVDomain(), curve, curve.GetNaturalInterval(), start,
                                         tolerance, answer.isIso, answer.deviation, uv);
    std::unique_ptr<GkBSplineCurve> owned(uv);
    for (unsigned long k = 0; uv && k < uv->GetNumberControlPoints(); ++k) {
        GkVector3d p;
        double w = 0.0;
        EXPECT_EQ(1000, uv->GetControlPoint(GK_POINT_FORM_EUCLIDEAN, k, p, w));
        answer.controls.insert(answer.controls.end(), {p.x, p.y, p.z, w});
    }
    return answer;
}

} // namespace

TEST_F(SurfaceDrop, IsoEndSolveIsGivenAgainOnlyForTheSameSolveAndOnlyWhileNothingCounts)
{
    GkVector3d a, b;
    ASSERT_EQ(1000, cylinder->EvaluatePoint(GkVector2d(0.3, 0.0), a));
    ASSERT_EQ(1000, cylinder->EvaluatePoint(GkVector2d(0.3, 1.0), b));
    std::unique_ptr<GkBSplineCurve> line(Segment(3, a, b));
    CountedSolveSurface counted(*cylinder);
    GkVector2d const start(0.3, 0.0), moved(0.3 + 1e-9, 0.0);
    IsoAnswer const plain = IsoOf(ctx, counted, *line, start, 1e-6);
    IsoAnswer const plainMoved = IsoOf(ctx, counted, *line, moved, 1e-6);
    IsoAnswer const plainLoose = IsoOf(ctx, counted, *line, start, 2e-6);
    ASSERT_EQ(1, plain.isIso);
    ASSERT_EQ(3, counted.m_iSolves);
    counted.m_iSolves = 0;
    {
        GkIsoEndSolve scope;
        // The first asks, the same solve from another start is given again.
        EXPECT_TRUE(plain == IsoOf(ctx, counted, *line, start, 1e-6));
        EXPECT_EQ(1, counted.m_iSolves);
        EXPECT_TRUE(plain == IsoOf(ctx, counted, *line, start, 1e-6));
        EXPECT_TRUE(plainMoved == IsoOf(ctx, counted, *line, moved, 1e-6));
        EXPECT_EQ(1, counted.m_iSolves);
        // Another tolerance is another solve, and is kept in its place.
        EXPECT_TRUE(plainLoose == IsoOf(ctx, counted, *line, start, 2e-6));
        EXPECT_EQ(2, counted.m_iSolves);
        EXPECT_TRUE(plainLoose == IsoOf(ctx, counted, *line, start, 2e-6));
        EXPECT_EQ(2, counted.m_iSolves);
        // Under a live budget every solve is asked (and charged): the kept
        // answer is not taken, and none is kept.
        {
            GkSolveBudget budget(1000000);
            EXPECT_TRUE(plainLoose == IsoOf(ctx, counted, *line, start, 2e-6));
            EXPECT_EQ(3, counted.m_iSolves);
            EXPECT_TRUE(plain == IsoOf(ctx, counted, *line, start, 1e-6));
            EXPECT_EQ(4, counted.m_iSolves);
            EXPECT_NE(0ul, budget.GetUsed());
        }
        EXPECT_TRUE(plainLoose == IsoOf(ctx, counted, *line, start, 2e-6));
        EXPECT_EQ(4, counted.m_iSolves);
        // Nor while a local-solve scope is live.
        {
            GkLocalSolvePoint points;
            EXPECT_TRUE(plainLoose == IsoOf(ctx, counted, *line, start, 2e-6));
            EXPECT_EQ(5, counted.m_iSolves);
        }
        // The solves asked meanwhile neither took the kept answer nor replaced it.
        EXPECT_TRUE(plainLoose == IsoOf(ctx, counted, *line, start, 2e-6));
        EXPECT_EQ(5, counted.m_iSolves);
        // Another surface's solve, asked of that surface, takes the place.
        EXPECT_EQ(1, IsoOf(ctx, *cylinder, *line, start, 2e-6).isIso);
        EXPECT_TRUE(plainLoose == IsoOf(ctx, counted, *line, start, 2e-6));
        EXPECT_EQ(6, counted.m_iSolves);
    }
    EXPECT_EQ(nullptr, GkIsoEndSolve::Current());
    EXPECT_TRUE(plain == IsoOf(ctx, counted, *line, start, 1e-6));
    EXPECT_EQ(7, counted.m_iSolves);
}

namespace {

// A drop's answer: its status, both measures and every UV curve's control
// points, to the bit.
struct StartDropAnswer {
    long status = 0;
    double fit = -1.0, distance = -1.0;
    std::vector<double> controls;
    bool operator==(StartDropAnswer const& o) const
    {
        return status == o.status && fit == o.fit && distance == o.distance && controls == o.controls;
    }
};

StartDropAnswer StartDropOf(GkContext const& ctx, GkSurface const& surface, GkBSplineCurve const& curve,
                            double tolerance)
{
    StartDropAnswer answer;
    GkTA<GkBSplineCurve*> uvs(ctx);
    answer.status = surface.DropCurve(ctx, surface.GetNaturalUVDomain(), curve, curve.GetNaturalInterval(),
                                      tolerance, answer.fit, answer.distance, uvs);
    for (unsigned long i = 0; i < uvs.GetSize(); ++i) {
        for (unsigned long k = 0; k < uvs[i]->GetNumberControlPoints(); ++k) {
            GkVector3d p;
            double w = 0.0;
            EXPECT_EQ(1000, uvs[i]->GetControlPoint(GK_POINT_FORM_EUCLIDEAN, k, p, w));
            answer.controls.insert(answer.controls.end(), {p.x, p.y, p.z, w});
        }
        delete uvs[i];
    }
    return answer;
}

} // namespace

TEST_F(SurfaceDrop, StartSolvesAreGivenAgainOnlyOnTheBoundSurfaceAndOnlyWhileNothingCounts)
{
    // Two curves across the surface from one point, and one from another.
    GkTA<GkVector3d> first(ctx), second(ctx), third(ctx);
    for (int k = 0; k <= 32; ++k) {
        double const f = k / 32.0;
        GkVector3d at;
        ASSERT_EQ(1000, cylinder->EvaluatePoint(GkVector2d(0.2 + 0.1 * f, 0.3 + 0.4 * f), at));
        first.Add(at);
        ASSERT_EQ(1000, cylinder->EvaluatePoint(GkVector2d(0.2 + 0.05 * f, 0.3 + 0.6 * f), at));
        second.Add(at);
        ASSERT_EQ(1000, cylinder->EvaluatePoint(GkVector2d(0.35 - 0.1 * f, 0.4 + 0.3 * f), at));
        third.Add(at);
    }
    auto fit = [&](GkTA<GkVector3d> const& points) {
        GkBSplineCurve* c = nullptr;
        EXPECT_EQ(1000, GkBSplineCurve::C1NonRationalCubicInterpolate(ctx, points, c));
        return c;
    };
    std::unique_ptr<GkBSplineCurve> a(fit(first)), b(fit(second)), c(fit(third));
    ASSERT_TRUE(a && b && c);
    CountedSolveSurface counted(*cylinder);
    StartDropAnswer const plainA = StartDropOf(ctx, counted, *a, 1e-6);
    int const solvesA = counted.m_iSolves;
    StartDropAnswer const plainB = StartDropOf(ctx, counted, *b, 1e-6);
    int const solvesB = counted.m_iSolves - solvesA;
    StartDropAnswer const plainC = StartDropOf(ctx, counted, *c, 1e-6);
    int const solvesC = counted.m_iSolves - solvesA - solvesB;
    ASSERT_EQ(1000, plainA.status);
    ASSERT_EQ(1000, plainB.status);
    ASSERT_EQ(1000, plainC.status);
    ASSERT_GE(solvesB, 1);
    counted.m_iSolves = 0;
    {
        GkDropStartSolves scope;
        EXPECT_EQ(&scope, GkDropStartSolves::Current());
        // Unbound, it keeps nothing.
        EXPECT_TRUE(plainA == StartDropOf(ctx, counted, *a, 1e-6));
        EXPECT_TRUE(plainB == StartDropOf(ctx, counted, *b, 1e-6));
        EXPECT_EQ(solvesA + solvesB, counted.m_iSolves);
        // Bound: the second curve's start is the first's, and is not asked again.
        scope.Bind(&counted);
        counted.m_iSolves = 0;
        EXPECT_TRUE(plainA == StartDropOf(ctx, counted, *a, 1e-6));
        EXPECT_EQ(solvesA, counted.m_iSolves);
        EXPECT_TRUE(plainB == StartDropOf(ctx, counted, *b, 1e-6));
        EXPECT_EQ(solvesA + solvesB - 1, counted.m_iSolves);
        // Another start is another solve; another tolerance too.
        EXPECT_TRUE(plainC == StartDropOf(ctx, counted, *c, 1e-6));
        EXPECT_EQ(solvesA + solvesB + solvesC - 1, counted.m_iSolves);
        counted.m_iSolves = 0;
        StartDropAnswer const looser = StartDropOf(ctx, counted, *a, 2e-6);
        int const solvesLoose = counted.m_iSolves;
        EXPECT_GE(solvesLoose, 1);
        // Under a live budget, or with a local-solve scope live, every solve
        // is asked.
        counted.m_iSolves = 0;
        {
            GkSolveBudget budget(100000000);
            EXPECT_TRUE(plainB == StartDropOf(ctx, counted, *b, 1e-6));
            EXPECT_EQ(solvesB, counted.m_iSolves);
            EXPECT_NE(0ul, budget.GetUsed());
        }
        counted.m_iSolves = 0;
        {
            GkLocalSolvePoint points;
            EXPECT_TRUE(plainB == StartDropOf(ctx, counted, *b, 1e-6));
            EXPECT_EQ(solvesB, counted.m_iSolves);
        }
        // Bound to another surface, this one's solves are all asked again.
        scope.Bind(cylinder.get());
        counted.m_iSolves = 0;
        EXPECT_TRUE(plainB == StartDropOf(ctx, counted, *b, 1e-6));
        EXPECT_TRUE(looser == StartDropOf(ctx, counted, *a, 2e-6));
        EXPECT_EQ(solvesB + solvesLoose, counted.m_iSolves);
    }
    EXPECT_EQ(nullptr, GkDropStartSolves::Current());
    counted.m_iSolves = 0;
    EXPECT_TRUE(plainB == StartDropOf(ctx, counted, *b, 1e-6));
    EXPECT_EQ(solvesB, counted.m_iSolves);
}

namespace {

// A flat surface whose domain drop hands back a fixed number of UV curves
// (or a failure) and records what it was asked.
class CountedDropSurface : public WrappedSurface {
public:
    CountedDropSurface(GkSurface const& base, long status, unsigned long pieces)
        : WrappedSurface(base), m_lStatus(status), m_lPieces(pieces)
    {
    }
    using GkSurface::DropCurve;
    long DropCurve(GkContext const& context, GkExtent2d const& domain, GkBSplineCurve const&,
                   GkExtent1d const& interval, double tolerance, double& first, double& second,
                   GkTA<GkBSplineCurve*>& uvCurves) const override
    {
        m_sDomain = domain;
        m_sInterval = interval;
        m_dTolerance = tolerance;
        first = 0.125;
        second = 0.25;
        for (unsigned long k = 0; k < m_lPieces; ++k) {
            GkBSplineCurve* c = nullptr;
            EXPECT_EQ(1000, GkBSplineCurve::CreateLineSegment(context, 2, GkVector3d(0.1 * k, 0, 0),
                                                              GkVector3d(0.1 * k + 0.05, 1, 0), c, 0));
            uvCurves.Add(c);
        }
        return m_lStatus;
    }
    long m_lStatus;
    unsigned long m_lPieces;
    mutable GkExtent2d m_sDomain;
    mutable GkExtent1d m_sInterval;
    mutable double m_dTolerance = 0.0;
};

} // namespace

TEST_F(SurfaceDrop, WholeDomainDropAnswersExactlyOneCurve)
{
    std::unique_ptr<GkBSplineCurve> line(Segment(3, GkVector3d(0.5, 0.5, 0), GkVector3d(2.5, 1.5, 0)));
    GkExtent1d trim(0.2, 0.7);
    ASSERT_EQ(1000, line->Trim(trim));
    struct Case {
        long status;
        unsigned long pieces;
        long expected;
        int reports;
    };
    // One piece: the curve; none or two (the curve left the surface and came
    // back): 1001 reported and every piece deleted (the sanitizer build sees
    // a leak otherwise); a failing drop passes its status on.
    Case const cases[] = {{1000, 1, 1000, 0}, {1000, 0, 1001, 1}, {1000, 2, 1001, 1}, {1021, 1, 1021, 1}};
    for (Case const& c : cases) {
        CountedDropSurface surface(*flatBase, c.status, c.pieces);
        GkSurface const& base = surface;
        double first = -1, second = -1;
        GkBSplineCurve* uv = reinterpret_cast<GkBSplineCurve*>(0x10);
        ReportCapture capture;
        EXPECT_EQ(c.expected, base.DropCurve(ctx, *line, 1e-5, first, second, uv)) << c.pieces;
        EXPECT_EQ(c.reports, capture.Count(c.expected)) << c.pieces;
        // The domain overload is asked for the natural domain and interval,
        // and its measures come through untouched.
        EXPECT_EQ(0.0, surface.m_sDomain.GetMin().x);
        EXPECT_EQ(1.0, surface.m_sDomain.GetMax().y);
        EXPECT_DOUBLE_EQ(0.2, surface.m_sInterval.GetMin());
        EXPECT_DOUBLE_EQ(0.7, surface.m_sInterval.GetMax());
        EXPECT_EQ(1e-5, surface.m_dTolerance);
        EXPECT_EQ(0.125, first);
        EXPECT_EQ(0.25, second);
        if (c.expected == 1000) {
            ASSERT_NE(nullptr, uv);
            ExpectNear(GkVector3d(0.05, 1, 0), At(*uv, uv->GetNaturalInterval().GetMax()), 1e-12);
            delete uv;
        } else {
            EXPECT_EQ(nullptr, uv);
        }
    }
}

TEST_F(SurfaceDrop, TrimsInParameterSpace)
{
    // A UV line of constant v over [0, 1] crossing u = 0 at 0.25 and u = 1 at
    // 0.75.
    std::unique_ptr<GkBSplineCurve> uv(Segment(2, GkVector3d(-0.5, 0.5, 0), GkVector3d(1.5, 0.5, 0)));
    GkExtent2d const unit(GkVector2d(0, 0), GkVector2d(1, 1));
    GkExtent1d trim;
    ASSERT_EQ(1000, GkSurface::FindUVCurveTrimInDomain(*uv, uv->GetNaturalInterval(), 0.5, unit, trim));
    EXPECT_NEAR(0.25, trim.GetMin(), 1e-9);
    EXPECT_NEAR(0.75, trim.GetMax(), 1e-9);
    ASSERT_EQ(1000, GkSurface::FindUVCurveTrimInDomain(*uv, uv->GetNaturalInterval(), 0.1, unit, trim));
    EXPECT_NEAR(0.0, trim.GetMin(), 1e-12);
    EXPECT_NEAR(0.25, trim.GetMax(), 1e-9);
    ReportCapture capture;
    EXPECT_EQ(1001, GkSurface::FindUVCurveTrimInDomain(*uv, uv->GetNaturalInterval(), 1.0, unit, trim));
    EXPECT_EQ(0, capture.Count(1001));

    // Crossings already listed (within 1e-6) are not inserted twice.
    GkTA<double> params(ctx);
    params.Add(0.0);
    params.Add(0.2500001);
    params.Add(1.0);
    ASSERT_EQ(1000, my_intersect_and_split(*uv, uv->GetNaturalInterval(), GkVector3d(0, 0, 0), GkVector3d(1, 0, 0),
                                           params));
    ASSERT_EQ(3u, params.GetSize());
    ASSERT_EQ(1000, my_intersect_and_split(*uv, uv->GetNaturalInterval(), GkVector3d(1, 0, 0), GkVector3d(1, 0, 0),
                                           params));
    ASSERT_EQ(4u, params.GetSize());
    EXPECT_NEAR(0.75, params[2], 1e-9);
}

TEST_F(SurfaceDrop, BreakSetUp)
{
    struct Case {
        std::vector<double> in;
        std::vector<double> out;
    } const cases[] = {
        {{0.0, 0.5, 1.0}, {0.2, 0.5, 0.8}},
        {{0.2000001, 0.5}, {0.2000001, 0.5, 0.8}},
        {{0.9}, {0.2, 0.8}},
        {{}, {0.2, 0.8}},
    };
    for (Case const& c : cases) {
        GkTA<double> b(ctx);
        for (double v : c.in)
            b.Add(v);
        ASSERT_EQ(1000, my_set_up_breaks(b, GkExtent1d(0.2, 0.8)));
        ASSERT_EQ(c.out.size(), b.GetSize());
        for (unsigned long k = 0; k < b.GetSize(); ++k)
            EXPECT_EQ(c.out[k], b[k]);
    }
}

TEST_F(SurfaceDrop, StraightUVCurvesLiftToIsoCurves)
{
    GkExtent2d const domain = flatBase->GetNaturalUVDomain();
    struct Case {
        GkVector3d from, to;
        GkVector3d start3d, end3d; // the lifted curve's ends
    } const cases[] = {
        {GkVector3d(0.3, 0.1, 0), GkVector3d(0.3, 0.9, 0), GkVector3d(0.9, 0.2, 0), GkVector3d(0.9, 1.8, 0)},
        {GkVector3d(0.3, 0.9, 0), GkVector3d(0.3, 0.1, 0), GkVector3d(0.9, 1.8, 0), GkVector3d(0.9, 0.2, 0)},
        {GkVector3d(-0.2, 0.1, 0), GkVector3d(-0.2, 0.9, 0), GkVector3d(0.0, 0.2, 0), GkVector3d(0.0, 1.8, 0)},
        {GkVector3d(0.1, 0.5, 0), GkVector3d(0.6, 0.5, 0), GkVector3d(0.3, 1.0, 0), GkVector3d(1.8, 1.0, 0)},
    };
    for (Case const& c : cases) {
        std::unique_ptr<GkBSplineCurve> uv(Segment(2, c.from, c.to));
        ASSERT_EQ(1000, uv->EditParameterization(GkExtent1d(2.0, 4.0)));
        double deviation = -1.0;
        GkBSplineCurve* lifted = nullptr;
        ASSERT_EQ(1, my_extract_iso_curve(ctx, *flatBase, domain, *uv, uv->GetNaturalInterval(), 1e-6, deviation,
                                          lifted));
        ASSERT_NE(nullptr, lifted);
        std::unique_ptr<GkBSplineCurve> owned(lifted);
        EXPECT_EQ(0.0, deviation);
        GkExtent1d const i = lifted->GetNaturalInterval();
        EXPECT_NEAR(2.0, i.GetMin(), 1e-12);
        EXPECT_NEAR(4.0, i.GetMax(), 1e-12);
        ExpectNear(c.start3d, At(*lifted, 2.0), 1e-9);
        ExpectNear(c.end3d, At(*lifted, 4.0), 1e-9);
    }
    std::unique_ptr<GkBSplineCurve> diagonal(Segment(2, GkVector3d(0.1, 0.1, 0), GkVector3d(0.9, 0.8, 0)));
    double deviation = -1.0;
    GkBSplineCurve* lifted = reinterpret_cast<GkBSplineCurve*>(0x10);
    EXPECT_EQ(0, my_extract_iso_curve(ctx, *flatBase, domain, *diagonal, diagonal->GetNaturalInterval(), 1e-6,
                                      deviation, lifted));
    EXPECT_EQ(nullptr, lifted);
}

TEST_F(SurfaceDrop, BoundaryAccuracyAgainstTheSurfacesOwnBoundaries)
{
    GkBSplineCurve *low = nullptr, *high = nullptr;
    ASSERT_EQ(1000, cylinder->CreateIsoBoundaries(ctx, GK_SURF_PARAM_V, 1e-9, low, high));
    std::unique_ptr<GkBSplineCurve> ownedLow(low), ownedHigh(high);
    GkTA<double> params(ctx), refined(ctx);
    for (double v : {0.0, 0.25, 0.5, 1.0})
        params.Add(v);
    int inaccurate = -1;
    ASSERT_EQ(1000, cylinder->MeasureBoundaryAccuracy(GK_SURF_PARAM_V, params, 1e-6, *low, *high, inaccurate,
                                                      refined));
    EXPECT_EQ(0, inaccurate);
    ASSERT_EQ(4u, refined.GetSize());
    for (unsigned long k = 0; k < 4; ++k)
        EXPECT_EQ(params[k], refined[k]);
    // Against a boundary moved off the surface, every span is refined.
    ASSERT_EQ(1000, cylinder->MeasureBoundaryAccuracy(GK_SURF_PARAM_V, params, 1e-6, *high, *high, inaccurate,
                                                      refined));
    EXPECT_EQ(1, inaccurate);
    EXPECT_EQ(7u, refined.GetSize());
    EXPECT_EQ(0.125, refined[1]);
}

namespace {

// The UV curves of a drop over the natural domain, with its two measures.
struct DropAnswer {
    long status = 0;
    double first = -1.0, second = -1.0;
    std::vector<std::vector<double>> controls; // x, y, z, w of every control point, per curve
};

DropAnswer DropOf(GkContext const& ctx, GkSurface const& surface, GkBSplineCurve const& curve)
{
    DropAnswer answer;
    GkTA<GkBSplineCurve*> pieces(ctx);
    answer.status = surface.DropCurve(ctx, surface.GetNaturalUVDomain(), curve, curve.GetNaturalInterval(), 1e-6,
                                      answer.first, answer.second, pieces);
    for (unsigned long i = 0; i < pieces.GetSize(); ++i) {
        std::vector<double> bits;
        for (unsigned long k = 0; k < pieces[i]->GetNumberControlPoints(); ++k) {
            GkVector3d p;
            double w = 0.0;
            EXPECT_EQ(1000, pieces[i]->GetControlPoint(GK_POINT_FORM_EUCLIDEAN, k, p, w));
            bits.insert(bits.end(), {p.x, p.y, p.z, w});
        }
        answer.controls.push_back(bits);
        delete pieces[i];
    }
    return answer;
}

} // namespace

// A drop whose fit its caller does not read leaves a lone curve unmeasured
// unless the snap onto an iso line at a pole is tried: the measure bounds the
// snap. The curves and the second measure are those of the measured drop in
// every case.
TEST_F(SurfaceDrop, UnmeasuredDropKeepsTheCurvesAndMeasuresOnlyForASnapAtAPole)
{
    std::unique_ptr<GkBSplineSurface> sphere(surf_fixtures::Sphere(ctx, 1.5));
    std::unique_ptr<GkBSplineSurface> big(surf_fixtures::Sphere(ctx, 10.0));
    ASSERT_TRUE(sphere && big);
    GkVector3d a, b, c;
    ASSERT_EQ(1000, cylinder->EvaluatePoint(GkVector2d(0.3, 0.0), a));
    ASSERT_EQ(1000, cylinder->EvaluatePoint(GkVector2d(0.3, 1.0), b));
    ASSERT_EQ(1000, cylinder->EvaluatePoint(GkVector2d(0.6, 1.0), c));
    std::vector<std::unique_ptr<GkBSplineCurve>> curves;
    std::vector<GkSurface const*> surfaces;
    std::vector<int> snapped; // whether the drop tries the snap at a pole
    auto add = [&](GkBSplineCurve* curve, GkSurface const* surface, int snap) {
        curves.emplace_back(curve);
        surfaces.push_back(surface);
        snapped.push_back(snap);
    };
    add(Segment(3, a, b), cylinder.get(), 0); // a generator: the iso drop
    GkBSplineCurve* bent = nullptr;
    ASSERT_EQ(1000, cylinder->CreateIsoParametricCurve(ctx, 1, 0.4, 1e-12, bent, nullptr));
    add(bent, cylinder.get(), 0);               // round the cylinder
    add(Segment(3, a, c), cylinder.get(), 0);   // a chord through the inside: off the surface
    for (int direction = 0; direction < 2; ++direction) {
        GkBSplineCurve* iso = nullptr;
        ASSERT_EQ(1000, sphere->CreateIsoParametricCurve(ctx, direction, 0.3, 1e-12, iso, nullptr));
        add(iso, sphere.get(), 0); // a meridian runs into the poles, exactly on its iso line
    }
    // Lines in the parameter plane from the south pole, lifted into space. On
    // the large sphere one that leans off the meridian by parts in 1e6 is too
    // far off it for the iso drop, and its marched image is snapped.
    struct Lifted {
        GkBSplineSurface* surface;
        GkVector3d end;
        int snap;
    } const lifted[] = {{sphere.get(), GkVector3d(0.3, 0.5, 0), 0}, {sphere.get(), GkVector3d(0.6, 0.45, 0), 0},
                        {sphere.get(), GkVector3d(0.3, 1.0, 0), 0}, {big.get(), GkVector3d(0.3 + 5e-7, 0.5, 0), 1},
                        {big.get(), GkVector3d(0.3 + 1e-7, 0.5, 0), 0}, {big.get(), GkVector3d(0.3 + 9e-7, 0.5, 0), 1}};
    for (Lifted const& l : lifted) {
        GkBSplineCurve* uv = nullptr;
        ASSERT_EQ(1000, GkBSplineCurve::CreateLineSegment(ctx, 2, GkVector3d(0.3, 0.0, 0), l.end, uv, 0));
        std::unique_ptr<GkBSplineCurve> ownUV(uv);
        GkBSplineCurve* space = nullptr;
        double deviation = -1;
        ASSERT_EQ(1000, l.surface->LiftCurve(ctx, l.surface->GetNaturalUVDomain(), *uv, uv->GetNaturalInterval(),
                                             1e-8, deviation, space, 0));
        add(space, l.surface, l.snap);
    }
    int poles = 0, unmeasured = 0, snaps = 0;
    for (size_t i = 0; i < curves.size(); ++i) {
        GkSurface const& surface = *surfaces[i];
        DropAnswer const measured = DropOf(ctx, surface, *curves[i]);
        DropAnswer other, bare;
        {
            // A scope names its curve only.
            GkDropFitUnmeasured scope(*curves[(i + 1) % curves.size()]);
            other = DropOf(ctx, surface, *curves[i]);
        }
        {
            GkDropFitUnmeasured scope(*curves[i]);
            bare = DropOf(ctx, surface, *curves[i]);
        }
        EXPECT_FALSE(GkDropFitUnmeasured::Covers(*curves[i]));
        ASSERT_EQ(1000, measured.status) << i;
        ASSERT_EQ(1u, measured.controls.size()) << i;
        for (DropAnswer const* answer : {&other, &bare}) {
            EXPECT_EQ(measured.status, answer->status) << i;
            EXPECT_EQ(measured.second, answer->second) << i;
            EXPECT_EQ(measured.controls, answer->controls) << i;
        }
        EXPECT_EQ(measured.first, other.first) << i;
        EXPECT_GT(measured.first, 0.0) << i;
        std::vector<double> const& p = measured.controls[0];
        GkSurfParamType d = GK_SURF_PARAM_U;
        poles += surface.IsSingularity(GkVector2d(p[0], p[1]), d) ||
                 surface.IsSingularity(GkVector2d(p[p.size() - 4], p[p.size() - 3]), d);
        if (snapped[i]) {
            ++snaps;
            EXPECT_EQ(measured.first, bare.first) << i;
        } else {
            ++unmeasured;
            EXPECT_EQ(0.0, bare.first) << i;
        }
    }
    EXPECT_EQ(2, snaps);
    EXPECT_EQ(9, unmeasured);
    EXPECT_EQ(7, poles);
}

namespace {

// The crossings of a curve with a surface: the status, then every answer's
// kind, count of parameters and both ends, to the bit.
std::vector<double> CrossingsOf(GkSurface const& surface, GkCurve const& curve, double tolerance)
{
    GkSolutionArray found;
    found.SetContext(surface.GetContext());
    long const status =
        surface.GlobalCurveIntersect(surface.GetNaturalUVDomain(), curve, curve.GetNaturalInterval(), tolerance, found);
    std::vector<double> answer{double(status)};
    for (unsigned long i = 0; i < found.GetSize(); ++i) {
        GkSolution const& s = found[i];
        answer.insert(answer.end(), {double(s.m_lType), double(s.m_lNumParameters), s.m_sStart.m_dValue,
                                     s.m_sEnd.m_dValue});
        answer.insert(answer.end(), s.m_sStart.m_dParameters, s.m_sStart.m_dParameters + 3);
        answer.insert(answer.end(), s.m_sEnd.m_dParameters, s.m_sEnd.m_dParameters + 3);
    }
    return answer;
}

} // namespace

TEST_F(SurfaceDrop, CrossingsAreGivenAgainOnlyForTheSameCurveRecordSurfaceAndQuestion)
{
    // A bent curve from inside the cylinder out through its side, made twice
    // from the same points (two records alike to the bit), and once with one
    // point moved.
    auto bent = [&](double lift) {
        GkTA<GkVector3d> points(ctx);
        for (int k = 0; k <= 16; ++k) {
            double const f = k / 16.0;
            points.Add(GkVector3d(0.3 + 3.2 * f, 0.1 + 0.5 * f + 0.4 * f * f, 1.0 + 0.8 * f + (k == 3 ? lift : 0.0)));
        }
        GkBSplineCurve* c = nullptr;
        EXPECT_EQ(1000, GkBSplineCurve::C1NonRationalCubicInterpolate(ctx, points, c));
        return c;
    };
    std::unique_ptr<GkBSplineCurve> a(bent(0.0)), twin(bent(0.0)), moved(bent(0.01));
    ASSERT_TRUE(a && twin && moved);
    std::vector<double> const plain = CrossingsOf(*cylinder, *a, 1e-6);
    std::vector<double> const plainMoved = CrossingsOf(*cylinder, *moved, 1e-6);
    std::vector<double> const plainLoose = CrossingsOf(*cylinder, *a, 1e-5);
    ASSERT_EQ(1000.0, plain[0]);
    ASSERT_GE(plain.size(), 11u); // one crossing at least
    ASSERT_NE(plain, plainMoved);
    // Whether a call solved (it evaluates the curve) or took what was kept.
    auto solves = [&](GkCurve const& curve, double tolerance, std::vector<double> const& expected) {
        uint32_t const before = gkcurv_GetCurveEvalCount();
        EXPECT_EQ(expected, CrossingsOf(*cylinder, curve, tolerance));
        return gkcurv_GetCurveEvalCount() != before;
    };
    EXPECT_EQ(nullptr, GkSurfaceCrossingsKept::Current());
    {
        GkSurfaceCrossingsKept scope;
        EXPECT_EQ(&scope, GkSurfaceCrossingsKept::Current());
        EXPECT_TRUE(solves(*a, 1e-6, plain));
        // The same record is given the answer kept, the curve itself again too.
        EXPECT_FALSE(solves(*twin, 1e-6, plain));
        EXPECT_FALSE(solves(*a, 1e-6, plain));
        // Another record, another tolerance, another surface: solved.
        EXPECT_TRUE(solves(*moved, 1e-6, plainMoved));
        EXPECT_TRUE(solves(*a, 1e-5, plainLoose));
        std::unique_ptr<GkBSplineSurface> other(surf_fixtures::Cylinder(ctx, 2.0, 3.0));
        ASSERT_TRUE(other);
        {
            uint32_t const before = gkcurv_GetCurveEvalCount();
            EXPECT_EQ(plain, CrossingsOf(*other, *twin, 1e-6));
            EXPECT_NE(before, gkcurv_GetCurveEvalCount());
        }
        // Under a live budget, or with a local-solve scope live, every call solves.
        {
            GkSolveBudget budget(100000000);
            EXPECT_TRUE(solves(*twin, 1e-6, plain));
        }
        {
            GkLocalSolvePoint points;
            EXPECT_TRUE(solves(*twin, 1e-6, plain));
        }
        EXPECT_FALSE(solves(*twin, 1e-6, plain));
        // An edit of the surface drops what is kept for it, and only for it.
        EXPECT_FALSE(solves(*moved, 1e-6, plainMoved));
        other.reset();
        EXPECT_FALSE(solves(*twin, 1e-6, plain));
        // A surface's calls kept after those of one since dropped are given still.
        std::unique_ptr<GkBSplineSurface> third(surf_fixtures::Cylinder(ctx, 2.0, 3.0));
        ASSERT_TRUE(third);
        auto solvesOnThird = [&]() {
            uint32_t const before = gkcurv_GetCurveEvalCount();
            EXPECT_EQ(plain, CrossingsOf(*third, *twin, 1e-6));
            return gkcurv_GetCurveEvalCount() != before;
        };
        EXPECT_TRUE(solvesOnThird());
        cylinder->Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
        EXPECT_FALSE(solvesOnThird());
        EXPECT_TRUE(solves(*twin, 1e-6, plain));
        EXPECT_FALSE(solves(*a, 1e-6, plain));
        EXPECT_FALSE(solvesOnThird());
        third->Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
        EXPECT_TRUE(solvesOnThird());
        EXPECT_FALSE(solves(*a, 1e-6, plain));
    }
    EXPECT_EQ(nullptr, GkSurfaceCrossingsKept::Current());
    EXPECT_TRUE(solves(*twin, 1e-6, plain));
}

// Circles about a cylinder's axis at a constant height and rulings along it
// are the cylinder's iso lines: the drop answers one straight UV line, the
// same parameter along it to the bit, across the seam the way the curve
// goes. A circle whose arcs are not the net's is no line: the drop traces it,
// and what it answers lies on the curve.
TEST_F(SurfaceDrop, CirclesAboutACylindersAxisAreIsoLines)
{
    double const r = 0.5, tolerance = 1e-7;
    struct Case {
        const char* name;
        int swapUV;
        double z;             // height of the circle, or -2 for the ruling at a quarter turn
        double start, end;    // degrees
        int clockwise;        // the circle's frame turned over
        int iso;              // answered as a line
        double first, last;   // the running coordinate at the line's ends
    };
    Case const cases[] = {
        {"full circle from the seam", 1, 0.8, 0.0, 360.0, 0, 1, 0.0, 1.0},
        {"full circle from the seam, clockwise", 1, 0.8, 0.0, 360.0, 1, 1, 1.0, 0.0},
        {"full circle, u around", 0, -0.3, 0.0, 360.0, 0, 1, 0.0, 1.0},
        {"full circle, u around, clockwise", 0, -0.3, 0.0, 360.0, 1, 1, 1.0, 0.0},
        {"half from the seam", 1, 0.5, 0.0, 180.0, 0, 1, 0.0, 0.5},
        {"half ending at the seam", 1, 0.5, 180.0, 360.0, 0, 1, 0.5, 1.0},
        {"half ending at the seam, clockwise", 1, 0.5, 0.0, 180.0, 1, 1, 1.0, 0.5},
        {"quarter of the net", 0, 0.25, 90.0, 180.0, 0, 1, 0.25, 0.5},
        // One arc over two of the net's: it meets the line at its ends and
        // middle only.
        {"quarter across the net's knot", 1, 0.8, 45.0, 135.0, 0, 0, 0.0, 0.0},
        {"half across the net's knots", 0, 0.8, 45.0, 225.0, 0, 0, 0.0, 0.0},
        {"ruling", 1, -2.0, 0.0, 0.0, 0, 1, 0.25, 1.75},
        {"ruling, u around", 0, -2.0, 0.0, 0.0, 0, 1, 0.25, 1.75},
    };
    // A failed assertion ends its own case only.
    auto check = [&](Case const& c) {
        std::unique_ptr<GkCylinder> cylinder(new (ctx) GkCylinder(GkVector3d(0, 0, -1), GkVector3d(1, 0, 0),
                                                                  GkVector3d(0, 1, 0), r, 0.0, 360.0, 2.0,
                                                                  c.swapUV, 0, 0));
        GkExtent2d const domain = cylinder->GetNaturalUVDomain();
        int const around = c.swapUV ? 1 : 0; // the coordinate that turns about the axis
        GkBSplineCurve* made = nullptr;
        if (c.z == -2.0) {
            ASSERT_EQ(1000, GkBSplineCurve::CreateLineSegment(ctx, 3, GkVector3d(0, r, -0.75), GkVector3d(0, r, 0.75),
                                                              made, 0));
        } else {
            GkAxis2Placement frame;
            frame.SetCanonical(GkVector3d(0, 0, c.z), GkVector3d(1, 0, 0),
                               GkVector3d(0, c.clockwise ? -1 : 1, 0));
            ASSERT_EQ(1000, GkBSplineCurve::CreateCircleSegment(ctx, 3, frame, r, c.start, c.end,
                                                                (GkNurbCircleParam)0, made));
        }
        std::unique_ptr<GkBSplineCurve> curve(made);
        GkExtent1d const interval = curve->GetNaturalInterval();
        GkTA<GkBSplineCurve*> pieces(ctx);
        double deviation = -1.0, distance = -1.0;
        ASSERT_EQ(1000, cylinder->DropCurve(ctx, domain, *curve, interval, tolerance, deviation, distance, pieces));
        ASSERT_EQ(1u, pieces.GetSize());
        std::unique_ptr<GkBSplineCurve> uv(pieces[0]);
        // Whatever the drop answers lifts onto the curve.
        for (int k = 0; k <= 64; ++k) {
            double const t = interval.Evaluate(k / 64.0);
            GkVector3d p, q;
            ASSERT_EQ(1000, uv->EvaluatePoint(t, p));
            ASSERT_EQ(1000, cylinder->EvaluatePoint(GkVector2d(p.x, p.y), q));
            EXPECT_LT((q - At(*curve, t)).Length(), 10.0 * tolerance) << t;
        }
        EXPECT_LE(deviation, 10.0 * tolerance);
        int line = uv->GetDegree() == 1 && uv->GetNumberControlPoints() == 2;
        if (!c.iso) {
            EXPECT_FALSE(line);
            return;
        }
        ASSERT_TRUE(line);
        GkVector3d a, b;
        double w = 0.0;
        ASSERT_EQ(1000, uv->GetControlPoint(GK_POINT_FORM_EUCLIDEAN, 0, a, w));
        ASSERT_EQ(1000, uv->GetControlPoint(GK_POINT_FORM_EUCLIDEAN, 1, b, w));
        int const running = c.z == -2.0 ? 1 - around : around;
        EXPECT_EQ(running ? a.x : a.y, running ? b.x : b.y);
        double const lo = running ? domain.m_vMin.y : domain.m_vMin.x;
        double const size = running ? domain.m_vMax.y - lo : domain.m_vMax.x - lo;
        double const scale = c.z == -2.0 ? size / 2.0 : size;
        EXPECT_NEAR(c.first * scale, (running ? a.y : a.x) - lo, 1e-9);
        EXPECT_NEAR(c.last * scale, (running ? b.y : b.x) - lo, 1e-9);
        EXPECT_LT(deviation, 1e-12);
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        check(c);
    }
}

// A full circle from the seam has a foot on either side of it: both come to
// the same ends of one line, and the line built from them is the one the
// whole iso step answers from either foot, to the bit. The closure answers
// kept for the second foot are the first's.
TEST_F(SurfaceDrop, SeamFeetOfAClosedCircleComeToOneLine)
{
    double const r = 0.5, tolerance = 1e-6;
    struct Case {
        const char* name;
        int swapUV;
        int clockwise;
    };
    Case const cases[] = {{"v around", 1, 0}, {"v around, clockwise", 1, 1}, {"u around", 0, 0},
                          {"u around, clockwise", 0, 1}};
    auto check = [&](Case const& c) {
        std::unique_ptr<GkCylinder> cylinder(new (ctx) GkCylinder(GkVector3d(0, 0, -1), GkVector3d(1, 0, 0),
                                                                  GkVector3d(0, 1, 0), r, 0.0, 360.0, 2.0,
                                                                  c.swapUV, 0, 0));
        GkExtent2d const domain = cylinder->GetNaturalUVDomain();
        GkAxis2Placement frame;
        frame.SetCanonical(GkVector3d(0, 0, 0.8), GkVector3d(1, 0, 0), GkVector3d(0, c.clockwise ? -1 : 1, 0));
        GkBSplineCurve* made = nullptr;
        ASSERT_EQ(1000, GkBSplineCurve::CreateCircleSegment(ctx, 3, frame, r, 0.0, 360.0, (GkNurbCircleParam)0, made));
        std::unique_ptr<GkBSplineCurve> curve(made);
        GkExtent1d const interval = curve->GetNaturalInterval();
        unsigned long count = 0;
        GkVector2d feet[2];
        ASSERT_EQ(1000, gkcyl_PointFeet(*cylinder, domain, At(*curve, interval.GetMin()), tolerance, count, feet));
        ASSERT_EQ(2u, count);
        GkIsoClosedMemo closed;
        GkIsoLineEnds ends[2];
        for (int k = 0; k < 2; ++k)
            ASSERT_EQ(1000, IsoLineEnds(*cylinder, domain, *curve, interval, feet[k], tolerance, &closed, ends[k]));
        ASSERT_TRUE(ends[0].found && ends[1].found);
        double const bits[2][4] = {{ends[0].start.x, ends[0].start.y, ends[0].end.x, ends[0].end.y},
                                   {ends[1].start.x, ends[1].start.y, ends[1].end.x, ends[1].end.y}};
        EXPECT_TRUE(SameBits(bits[0], bits[1], 4));
        int const around = c.swapUV ? 1 : 0;
        EXPECT_TRUE(closed.m_bKnown[around] && closed.m_bClosed[around]);
        // The line runs the whole turn, the way the circle goes.
        double const lo = around ? domain.m_vMin.y : domain.m_vMin.x;
        double const hi = around ? domain.m_vMax.y : domain.m_vMax.x;
        EXPECT_NEAR(c.clockwise ? hi : lo, around ? ends[0].start.y : ends[0].start.x, 1e-12);
        EXPECT_NEAR(c.clockwise ? lo : hi, around ? ends[0].end.y : ends[0].end.x, 1e-12);

        int isIso = 0;
        double deviation = -1.0;
        GkBSplineCurve* built = nullptr;
        ASSERT_EQ(1000, IsoLineBuild(*cylinder, ctx, *curve, interval, ends[0], tolerance, isIso, deviation, built));
        std::unique_ptr<GkBSplineCurve> line(built);
        ASSERT_TRUE(isIso && line);
        for (int k = 0; k < 2; ++k) {
            SCOPED_TRACE(k);
            int iso = 0;
            double d = -1.0;
            GkBSplineCurve* whole = nullptr;
            ASSERT_EQ(1000, cylinder->DropIsoCurve(ctx, domain, *curve, interval, feet[k], tolerance, iso, d, whole));
            std::unique_ptr<GkBSplineCurve> other(whole);
            ASSERT_TRUE(iso && other);
            EXPECT_TRUE(SameBits(&d, &deviation, 1));
            ASSERT_EQ(2u, other->GetNumberControlPoints());
            for (unsigned long j = 0; j < 2; ++j) {
                GkVector3d p, q;
                double w = 0.0, v = 0.0;
                ASSERT_EQ(1000, line->GetControlPoint(GK_POINT_FORM_EUCLIDEAN, j, p, w));
                ASSERT_EQ(1000, other->GetControlPoint(GK_POINT_FORM_EUCLIDEAN, j, q, v));
                EXPECT_TRUE(SameBits(&p.x, &q.x, 3)) << j;
            }
        }
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        check(c);
    }
}

// Under a bounded-fit scope a circle with the net's own knots and weights,
// at the net's parameter, is measured by the distance of its points from the
// rulings' points at its height: the bound holds over the whole curve and
// serves for both measures where it lies a thousand times within the floor.
// A circle a little larger than the cylinder is bounded by its points'
// distance at the arcs' corners, above its distance; under a floor too low
// for that bound it is sampled, as without the scope, and so is a curve the
// scope does not name. The UV line is the same in every case.
TEST_F(SurfaceDrop, ABoundedFitScopeTakesTheNetPointsBoundWithinItsFloorOnly)
{
    double const r = 0.5, tolerance = 1e-6, delta = 5e-10;
    struct Case {
        const char* name;
        int swapUV;
        double radius;
        double floor;
        int named;   // the scope names the dropped curve
        int bounded; // the bound answers
    };
    Case const cases[] = {
        {"the net's circle, v around", 1, r, 1e-6, 1, 1},
        {"the net's circle, u around", 0, r, 1e-6, 1, 1},
        {"the net's circle, another curve named", 1, r, 1e-6, 0, 0},
        {"a larger circle", 1, r + delta, 1e-6, 1, 1},
        {"a larger circle, a low floor", 1, r + delta, 1e-7, 1, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<GkCylinder> cylinder(new (ctx) GkCylinder(GkVector3d(0, 0, -1), GkVector3d(1, 0, 0),
                                                                  GkVector3d(0, 1, 0), r, 0.0, 360.0, 2.0,
                                                                  c.swapUV, 0, 0));
        GkExtent2d const domain = cylinder->GetNaturalUVDomain();
        GkAxis2Placement frame;
        frame.SetCanonical(GkVector3d(0, 0, 0.8), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0));
        GkBSplineCurve* made = nullptr;
        ASSERT_EQ(1000,
                  GkBSplineCurve::CreateCircleSegment(ctx, 3, frame, c.radius, 0.0, 360.0, (GkNurbCircleParam)0, made));
        std::unique_ptr<GkBSplineCurve> curve(made);
        GkExtent1d const interval = curve->GetNaturalInterval();
        double plain[2] = {-1.0, -1.0}, scoped[2] = {-1.0, -1.0};
        GkTA<GkBSplineCurve*> plainPieces(ctx), pieces(ctx);
        ASSERT_EQ(1000, cylinder->DropCurve(ctx, domain, *curve, interval, tolerance, plain[0], plain[1], plainPieces));
        ASSERT_EQ(1u, plainPieces.GetSize());
        std::unique_ptr<GkBSplineCurve> plainUV(plainPieces[0]);
        {
            GkDropFitBounded scope(c.named ? *curve : *plainUV, c.floor);
            ASSERT_EQ(1000,
                      cylinder->DropCurve(ctx, domain, *curve, interval, tolerance, scoped[0], scoped[1], pieces));
        }
        ASSERT_EQ(1u, pieces.GetSize());
        std::unique_ptr<GkBSplineCurve> uv(pieces[0]);
        ASSERT_EQ(2u, uv->GetNumberControlPoints());
        for (unsigned long j = 0; j < 2; ++j) {
            GkVector3d p, q;
            double w = 0.0;
            ASSERT_EQ(1000, uv->GetControlPoint(GK_POINT_FORM_EUCLIDEAN, j, p, w));
            ASSERT_EQ(1000, plainUV->GetControlPoint(GK_POINT_FORM_EUCLIDEAN, j, q, w));
            EXPECT_TRUE(SameBits(&p.x, &q.x, 3)) << j;
        }
        if (!c.bounded) {
            EXPECT_TRUE(SameBits(plain, scoped, 2));
            continue;
        }
        EXPECT_EQ(scoped[0], scoped[1]);
        EXPECT_LE(scoped[0], 1e-3 * c.floor);
        double largest = 0.0;
        for (int k = 0; k <= 1000; ++k) {
            double const t = interval.Evaluate(k / 1000.0);
            GkVector3d p, q;
            ASSERT_EQ(1000, uv->EvaluatePoint(t, p));
            ASSERT_EQ(1000, cylinder->EvaluatePoint(GkVector2d(p.x, p.y), q));
            largest = std::max(largest, (q - At(*curve, t)).Length());
        }
        EXPECT_LE(largest, scoped[0]);
        if (c.radius == r)
            EXPECT_LT(scoped[0], 1e-14);
        else // the corners' points lie a square root of two further out
            EXPECT_NEAR(std::sqrt(2.0) * delta, scoped[0], 1e-14);
    }
}

// A cylinder's net tells its closure about the axis where the domain spans
// the whole net that way, and there the samples agree; along the axis, over
// part of the turn or a domain short of the net's ends it tells nothing.
TEST_F(SurfaceDrop, ANetTellsItsClosureOnlyOverItsWholeTurn)
{
    double const r = 0.5;
    struct Case {
        const char* name;
        int swapUV;
        double turn;    // degrees of the cylinder
        int around;     // asked about the axis, else along it
        double shrink;  // of the domain's far side that way
        int told;
        int closed;     // IsClosed's own answer
    };
    Case const cases[] = {
        {"whole turn, v around", 1, 360.0, 1, 0.0, 1, 1},
        {"whole turn, u around", 0, 360.0, 1, 0.0, 1, 1},
        {"along the axis", 1, 360.0, 0, 0.0, 0, 0},
        {"along the axis, u around", 0, 360.0, 0, 0.0, 0, 0},
        {"half a turn", 1, 180.0, 1, 0.0, 0, 0},
        {"a domain short of the seam", 0, 360.0, 1, 0.25, 0, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<GkCylinder> cylinder(new (ctx) GkCylinder(GkVector3d(0, 0, -1), GkVector3d(1, 0, 0),
                                                                  GkVector3d(0, 1, 0), r, 0.0, c.turn, 2.0,
                                                                  c.swapUV, 0, 0));
        GkExtent2d domain = cylinder->GetNaturalUVDomain();
        long const direction = (c.swapUV ? 1 : 0) == c.around ? GK_SURF_PARAM_V : GK_SURF_PARAM_U;
        double& far = direction == GK_SURF_PARAM_V ? domain.m_vMax.y : domain.m_vMax.x;
        double const near = direction == GK_SURF_PARAM_V ? domain.m_vMin.y : domain.m_vMin.x;
        far -= c.shrink * (far - near);
        EXPECT_EQ(c.told, NetClosesAcross(*cylinder, domain, direction));
        EXPECT_EQ(c.closed, cylinder->IsClosed(domain, direction, nullptr));
    }
}

// A point's feet on a cylinder in closed form: the point pushed radially onto
// the cylinder, one foot off the seam, both sides' on it, none off the face's
// turn, off the axis's reach, or farther off than asked. An inside-out
// cylinder turns clockwise: its part turns hold the points mirrored in the
// plane of X and Z.
TEST_F(SurfaceDrop, CylinderFeetAreThePointsRadialProjection)
{
    double const r = 0.5;
    struct Case {
        const char* name;
        int swapUV;
        int insideOut;
        double start, turn; // degrees of the cylinder
        GkVector3d point;
        double distance;
        long status;
        unsigned long count;
    };
    Case const cases[] = {
        {"on the surface", 0, 0, 0.0, 360.0, GkVector3d(0.3, 0.4, 0.25), 1e-9, 1000, 1},
        {"on the surface, v around", 1, 0, 0.0, 360.0, GkVector3d(-0.3, -0.4, -0.75), 1e-9, 1000, 1},
        {"outside within the distance", 1, 0, 0.0, 360.0, GkVector3d(0.0, -0.5 - 1e-7, 0.5), 2e-7, 1000, 1},
        {"outside beyond the distance", 0, 0, 0.0, 360.0, GkVector3d(0.0, -0.5 - 1e-5, 0.5), 1e-6, 1001, 0},
        {"on the seam", 0, 0, 0.0, 360.0, GkVector3d(0.5, 0.0, 0.8), 1e-9, 1000, 2},
        {"on the seam, v around", 1, 0, 0.0, 360.0, GkVector3d(0.5, 0.0, 0.8), 1e-9, 1000, 2},
        {"on a half's start", 0, 0, 0.0, 180.0, GkVector3d(0.5, 0.0, 0.0), 1e-9, 1000, 1},
        {"off a half's turn", 0, 0, 0.0, 180.0, GkVector3d(0.0, -0.5, 0.0), 1e-9, 1001, 0},
        {"on the axis", 0, 0, 0.0, 360.0, GkVector3d(0.0, 0.0, 0.0), 1.0, 1001, 0},
        {"beyond the height", 0, 0, 0.0, 360.0, GkVector3d(0.0, 0.5, 1.5), 1e-9, 1001, 0},
        {"inside out, on a quarter", 0, 1, 0.0, 90.0, GkVector3d(0.3, -0.4, 0.25), 1e-9, 1000, 1},
        {"inside out, v around, on a quarter", 1, 1, 0.0, 90.0, GkVector3d(0.4, -0.3, 0.25), 1e-9, 1000, 1},
        {"inside out, off a quarter", 0, 1, 0.0, 90.0, GkVector3d(0.3, 0.4, 0.25), 1e-9, 1001, 0},
        {"inside out, on a quarter away from 0", 0, 1, 30.0, 90.0, GkVector3d(0.0, -0.5, 0.25), 1e-9, 1000, 1},
        {"inside out, on the seam", 0, 1, 0.0, 360.0, GkVector3d(0.5, 0.0, 0.8), 1e-9, 1000, 2},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<GkCylinder> cylinder(new (ctx) GkCylinder(GkVector3d(0, 0, -1), GkVector3d(1, 0, 0),
                                                                  GkVector3d(0, 1, 0), r, c.start, c.start + c.turn,
                                                                  2.0, c.swapUV, c.insideOut, 0));
        GkExtent2d const domain = cylinder->GetNaturalUVDomain();
        unsigned long count = 9;
        GkVector2d feet[2];
        EXPECT_EQ(c.status, gkcyl_PointFeet(*cylinder, domain, c.point, c.distance, count, feet));
        EXPECT_EQ(c.count, c.status == 1000 ? count : 0u);
        if (c.status != 1000)
            continue;
        GkVector3d const radial(c.point.x, c.point.y, 0.0);
        GkVector3d const projection =
            GkVector3d(0.0, 0.0, c.point.z) + (r / radial.Length()) * radial;
        for (unsigned long k = 0; k < count; ++k) {
            GkVector3d on;
            ASSERT_EQ(1000, cylinder->EvaluatePoint(feet[k], on));
            EXPECT_LT((on - projection).Length(), 1e-12) << k;
        }
        if (count == 2) {
            int const around = c.swapUV ? 1 : 0;
            EXPECT_EQ(around ? domain.m_vMin.y : domain.m_vMin.x, around ? feet[0].y : feet[0].x);
            EXPECT_EQ(around ? domain.m_vMax.y : domain.m_vMax.x, around ? feet[1].y : feet[1].x);
            EXPECT_EQ(around ? feet[0].x : feet[0].y, around ? feet[1].x : feet[1].y);
        }
    }
}
