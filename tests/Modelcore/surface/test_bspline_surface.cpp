// The B-spline surface object: evaluation against the NURBS routines, the
// canonical description, ownership of the record, notices, and the defaults
// of the abstract surface.

#include "GkAttribute.h"
#include "GkBSplineSurface.h"
#include "GkCacheMgr.h"
#include "GkContext.h"
#include "GkExtent3d.h"
#include "GkPolarBox.h"
#include "GkPseudoBox.h"
#include "GkSurface.h"
#include "support/GkTestSupport.h"
#include "SurfaceFixtures.h"
#include "gkos_memory.h"
#include "my_nurbs_srf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

using namespace surf_fixtures;

namespace {

// Hands out the surface's own record, not a copy. The tests compare these pointers to see who owns
// a net, and read through them to see what a setter really stored.
qd_surface* Record(GkBSplineSurface const* s)
{
    return static_cast<qd_surface*>(s->GetQdNurbPointer());
}

// Logs the notices a surface sends to itself.
class LoggingSurface : public GkBSplineSurface {
public:
    // The base constructor copies the record it is given, so the source stays with its owner.
    // Notices sent while the base is being built cannot reach the override below, because virtual
    // calls there still go to the base class.
    explicit LoggingSurface(const void* record) : GkBSplineSurface(record) {}
    // The operation is logged before it is passed on, so the log keeps the order of arrival even
    // if the base handling sends further notices. The base call has to stay, or the surface would
    // miss its own handling of the notice.
    void Notify(GkNotifyOperation op, void* a, void* b) override
    {
        log.push_back((int)op);
        GkBSplineSurface::Notify(op, a, b);
    }
    // Operation codes in order of arrival. Clear it just before the step under test.
    std::vector<int> log;
};

// Reads the surface's net when told of its destruction.
class NetReader : public GkAttribute {
public:
    NetReader() : GkAttribute(4711, GK_ATTR_COPY_DELETE) {}
    // The downcast holds because this attribute is only ever attached to a B-spline surface. The
    // knot is read through the record, so the call proves that the net still exists at this
    // moment.
    void Destruction(GkAObject* object) override
    {
        GkBSplineSurface const* s = static_cast<GkBSplineSurface const*>(object);
        qd_surface const* r = Record(s);
        // The field last is an inclusive index. A Bicubic has u knots 0 0 0 0 1.2 2 2 2 2, so last
        // is 8 and the value read is 2.0. A surface that has already lost its net gives -1.0.
        seen = r ? r->knotvector_u->knots[r->knotvector_u->last] : -1.0;
    }
    // Static because the attribute goes away with its surface, and the test reads the value
    // afterwards.
    static inline double seen = 0.0;
};

// GoogleTest builds a new fixture object for each test, so no test sees another's context or
// caches. The context outlives the test body, and the surfaces made in it are deleted inside the
// body.
class BSplineSurfaceTest : public ::testing::Test {
protected:
    GkContext ctx{1000, 200, 200, 200};
};

} // namespace

// The comparisons are exact, not within a tolerance: the object must hand on what the routines
// compute without further arithmetic. The parameters include the domain ends and the interior
// knots u = 1.2 and v = 1.0, where the side flag decides which span is used.
TEST_F(BSplineSurfaceTest, EvaluationMatchesTheNurbsRoutines)
{
    GkBSplineSurface* s = Bicubic(ctx);
    ASSERT_NE(nullptr, s);
    qd_surface const* r = Record(s);
    for (double u : {0.0, 0.37, 1.2, 1.7, 2.0}) {
        for (double v : {0.0, 0.9, 1.0, 2.2, 3.0}) {
            for (int side = 0; side < 2; ++side) {
                // Orders 0 to 2 in both directions need 3 x 3 vectors. The u order runs slowest:
                // d[i * 3 + j] is the derivative of order i in u and j in v, so d[5] is order 1 in
                // u and 2 in v.
                GkVector3d d[9];
                ASSERT_EQ(1000, s->Evaluate(GkVector2d(u, v), 2, 2, side, side, 0, d));
                qd_point raw[3][3];
                // The routine writes through row pointers, whereas the object fills one flat
                // array.
                qd_point* rows[3] = {raw[0], raw[1], raw[2]};
                // The two interfaces code the side differently: flag 1 (the span above a knot) is
                // code 1 for the routine, and flag 0 (the span below) is code 2.
                short const code = side ? 1 : 2;
                ASSERT_EQ(0, my_N_surder(&ctx, r, u, v, code, code, 0, 2, 2, rows));
                for (int i = 0; i < 3; ++i)
                    for (int j = 0; j < 3; ++j) {
                        EXPECT_EQ(raw[i][j].x, d[i * 3 + j].x);
                        EXPECT_EQ(raw[i][j].y, d[i * 3 + j].y);
                        EXPECT_EQ(raw[i][j].z, d[i * 3 + j].z);
                    }
            }
            GkVector3d p;
            qd_point q;
            ASSERT_EQ(1000, s->EvaluatePoint(GkVector2d(u, v), p));
            // EvaluatePoint takes no side flags, so it is held against code 1 in both directions.
            ASSERT_EQ(0, my_N_surevn(r, u, v, 1, 1, &q));
            EXPECT_EQ(q.x, p.x);
            EXPECT_EQ(q.y, p.y);
            EXPECT_EQ(q.z, p.z);
        }
    }
    delete s;
}

// The triangle of first orders (point and both partials) is the rectangle
// without its mixed entry: on the domain ends and at the interior knots of
// rational nets, where the coefficient rule runs, each of its three entries
// comes out bit for bit as the rectangle's.
TEST_F(BSplineSurfaceTest, FirstOrderTriangleOfARationalNetIsTheRectangleWithoutItsMixedEntry)
{
    // The two nets differ in v: the sphere has an interior knot at v = 0.5, while the cylinder has
    // a single span there. In u both have knots at 0.25, 0.5 and 0.75.
    GkBSplineSurface* surfaces[2] = {Cylinder(ctx, 2.0, 3.0), Sphere(ctx, 1.5)};
    for (GkBSplineSurface* s : surfaces) {
        ASSERT_NE(nullptr, s);
        qd_surface const* r = Record(s);
        for (double u : {0.0, 0.25, 0.6, 1.0}) {
            for (double v : {0.0, 0.3, 0.5, 1.0}) {
                for (short side : {1, 2}) {
                    qd_point tri[2][2] = {}, rect[2][2] = {};
                    qd_point* triRows[2] = {tri[0], tri[1]};
                    qd_point* rectRows[2] = {rect[0], rect[1]};
                    // The argument after the two side codes picks the shape: 1 asks for the
                    // triangle of orders with k + l up to 1, and 0 asks for the full rectangle.
                    ASSERT_EQ(0, my_N_surder(&ctx, r, u, v, side, side, 1, 1, 1, triRows));
                    ASSERT_EQ(0, my_N_surder(&ctx, r, u, v, side, side, 0, 1, 1, rectRows));
                    // These are the three pairs with k + l at most 1. The mixed entry (1, 1) is
                    // left out because the triangle does not promise it.
                    for (auto kl : {std::pair<int, int>{0, 0}, {0, 1}, {1, 0}}) {
                        const qd_point& a = tri[kl.first][kl.second];
                        const qd_point& b = rect[kl.first][kl.second];
                        EXPECT_EQ(b.x, a.x) << u << " " << v << " " << side << " " << kl.first << kl.second;
                        EXPECT_EQ(b.y, a.y) << u << " " << v << " " << side << " " << kl.first << kl.second;
                        EXPECT_EQ(b.z, a.z) << u << " " << v << " " << side << " " << kl.first << kl.second;
                    }
                }
            }
        }
        delete s;
    }
}

TEST_F(BSplineSurfaceTest, SideFlagsPickTheSpanAtAKnot)
{
    // A C0 joint in u: the u derivative jumps across u = 1.
    GkTA<GkVector3d> points(0, nullptr, 0);
    // The heights rise from 0 to 1 over u in [0, 1] and fall back over [1, 2], so the slope in u
    // is +1 below the joint and -1 above it.
    double const z[3] = {0.0, 1.0, 0.0};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j)
            points.Add(GkVector3d(i, j, z[i]));
    GkBSplineSurface* s = nullptr;
    // Degree 1 with a simple knot at u = 1 gives the u knots 0 0 1 2 2: the position is continuous
    // there, but the slope may jump.
    GkTA<unsigned long> um = Counts({2, 1, 2}), vm = Counts({2, 2});
    GkTA<double> uk = Doubles({0, 1, 2}), vk = Doubles({0, 1});
    ASSERT_EQ(1000, GkBSplineSurface::CreateCanonical(ctx, 1, 1, points, GK_BSPLINE_SURFACE_FORM_GENERAL, um, vm, uk,
                                                      vk, GK_KNOT_TYPE_GENERAL, nullptr, nullptr, s));
    GkVector3d above[4], below[4];
    // Only the u flag differs between the two calls. v = 0.5 lies inside a span, so the v flag has
    // no influence.
    ASSERT_EQ(1000, s->Evaluate(GkVector2d(1.0, 0.5), 1, 1, 1, 1, 1, above));
    ASSERT_EQ(1000, s->Evaluate(GkVector2d(1.0, 0.5), 1, 1, 0, 1, 1, below));
    // With orders up to 1 the block is 2 x 2, so index 2 is 1 * 2 + 0, the first derivative in u.
    EXPECT_EQ(-1.0, above[2].z);
    EXPECT_EQ(1.0, below[2].z);
    delete s;
}

TEST_F(BSplineSurfaceTest, ParametersJustOutsideAreEvaluatedWhereTheyLieFartherOnesClamped)
{
    // The plane x = 1e6 u, y = 1e6 v over [0, 1] x [0, 1]: a parameter step
    // of 1e-13 moves the point by 1e-7, far above round-off.
    double const k = 1e6;
    GkTA<GkVector3d> points(0, nullptr, 0);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            points.Add(GkVector3d(i * k, j * k, 0.0));
    GkBSplineSurface* s = nullptr;
    GkTA<unsigned long> m = Counts({2, 2});
    GkTA<double> knots = Doubles({0, 1});
    ASSERT_EQ(1000, GkBSplineSurface::CreateCanonical(ctx, 1, 1, points, GK_BSPLINE_SURFACE_FORM_GENERAL, m, m, knots,
                                                      knots, GK_KNOT_TYPE_GENERAL, nullptr, nullptr, s));
    struct Case {
        double u, v;   // the parameter asked
        double eu, ev; // where it is evaluated
    } const cases[] = {
        {-1e-13, 0.5, -1e-13, 0.5},       {1.0 + 1e-13, 0.5, 1.0 + 1e-13, 0.5},
        {0.5, -1e-13, 0.5, -1e-13},       {0.5, 1.0 + 1e-13, 0.5, 1.0 + 1e-13},
        {-1e-13, 1.0 + 1e-13, -1e-13, 1.0 + 1e-13},
        {-1e-9, 0.5, 0.0, 0.5},           {1.0 + 1e-9, 0.5, 1.0, 0.5},
        {0.5, -1e-9, 0.5, 0.0},           {0.5, 1.0 + 1e-9, 0.5, 1.0},
        // one component too far: the pair is clamped, both components
        {-1e-13, 1.0 + 1e-9, 0.0, 1.0},
    };
    // At -1e-9 a missing clamp would put x at -1e-3 instead of 0. At -1e-13 a needless clamp would
    // give 0 instead of -1e-7. Both errors are far above the tolerance, while neighbouring doubles
    // near 1e6 are only about 1.2e-10 apart.
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.u << ", " << c.v);
        GkVector2d const uv(c.u, c.v);
        // The tolerance is far below the 1e-7 a missed or wrong clamp makes.
        double const tol = 1e-9;
        GkVector3d d[4], simple[4], p, a, su, sv;
        ASSERT_EQ(1000, s->Evaluate(uv, 1, 1, 1, 1, 0, d));
        ASSERT_EQ(1000, s->EvaluateSimple(uv, 1, 1, 1, 1, 0, simple));
        ASSERT_EQ(1000, s->EvaluatePoint(uv, p));
        ASSERT_EQ(1000, s->EvaluateApprox1stDerivatives(uv, 1, 1, a, su, sv));
        // Four evaluation paths have to apply the same clamping rule, otherwise a caller would get
        // different points for one parameter pair.
        for (GkVector3d const& q : {d[0], simple[0], p, a}) {
            EXPECT_NEAR(k * c.eu, q.x, tol);
            EXPECT_NEAR(k * c.ev, q.y, tol);
        }
        // The surface is linear, so its derivatives are k along x and k along y wherever it is
        // evaluated, clamped or not.
        EXPECT_NEAR(k, d[2].x, 1e-6);
        EXPECT_NEAR(k, d[1].y, 1e-6);
    }
    delete s;
}

TEST_F(BSplineSurfaceTest, OrdersAboveThirtyTwoAreRefusedUntouched)
{
    GkBSplineSurface* s = Bicubic(ctx);
    // The room is (33 + 1) * (1 + 1) vectors, enough for the orders asked. The value 7 marks the
    // array, so a write before the refusal would show.
    std::vector<GkVector3d> d(34 * 2, GkVector3d(7, 7, 7));
    ReportCapture capture;
    EXPECT_EQ(1007, s->Evaluate(GkVector2d(0.5, 0.5), 33, 1, 1, 1, 0, d.data()));
    EXPECT_EQ(1007, s->EvaluateSimple(GkVector2d(0.5, 0.5), 1, 33, 1, 1, 0, d.data()));
    EXPECT_EQ(7.0, d[0].x);
    EXPECT_NE(std::string::npos, capture.Text().find("GkBSplineSurface("));
    delete s;
}

TEST_F(BSplineSurfaceTest, CollapsedEdgeGetsAUsableDerivative)
{
    GkBSplineSurface* sphere = Sphere(ctx, 1.0);
    GkVector3d d[4];
    // At the south pole Su vanishes: Evaluate repairs it from a sample inside.
    ASSERT_EQ(1000, sphere->Evaluate(GkVector2d(0.3, 0.0), 1, 1, 1, 1, 1, d));
    // The repair may replace a derivative but not the position: the point has to stay on the pole.
    EXPECT_NEAR(-1.0, d[0].z, 1e-12);
    EXPECT_GT(d[2].LengthSquared(), 1e-12);
    EXPECT_GT(d[1].LengthSquared(), 1e-12);
    // EvaluateSimple does no repair.
    ASSERT_EQ(1000, sphere->EvaluateSimple(GkVector2d(0.3, 0.0), 1, 1, 1, 1, 1, d));
    // This shows that the derivative really vanishes here, so the usable one above can only come
    // from the repair.
    EXPECT_LT(d[2].LengthSquared(), 1e-20);
    delete sphere;
}

// The repair search tries samples one after another until one is usable;
// near a pole clamped samples repeat (the sample on the flags' side is one
// of the four others, and at a corner a clamped sample is the point itself)
// and a repeated one is not evaluated again. Whatever the flags and
// wherever on the collapsed edge, the repaired Su is the plain one at the
// first usable sample, bit for bit, and the point is the plain one.
TEST_F(BSplineSurfaceTest, APoleTakesSuFromTheFirstUsableSample)
{
    GkBSplineSurface* sphere = Sphere(ctx, 1.0);
    // Plain component comparison without a tolerance, since a repaired value must be the sample's
    // own value and not merely close to it.
    auto same = [](GkVector3d const& a, GkVector3d const& b) { return a.x == b.x && a.y == b.y && a.z == b.z; };
    struct Case {
        GkVector2d uv;
        int side;
        // The first usable sample, written in hexadecimal so that no digit is lost. Each lies
        // about 1e-6 from the point in both directions, towards the inside where the point is on
        // an edge: (0.3, 0) goes to about (0.300001, 0.000001), and (1, 1) to about (0.999999,
        // 0.999999).
        GkVector2d sample;
    } const cases[] = {
        {GkVector2d(0.3, 0.0), 1, GkVector2d(0x1.3333764f11b6p-2, 0x1.0c6f7a0b5ed8dp-20)},
        {GkVector2d(0.3, 0.0), 0, GkVector2d(0x1.3333764f11b6p-2, 0x1.0c6f7a0b5ed8dp-20)},
        {GkVector2d(0.0, 0.0), 1, GkVector2d(0x1.0c6f7a0b5ed8dp-20, 0x1.0c6f7a0b5ed8dp-20)},
        {GkVector2d(1.0, 1.0), 1, GkVector2d(0x1.ffffde7210be9p-1, 0x1.ffffde7210be9p-1)},
        {GkVector2d(0.6, 1.0), 0, GkVector2d(0x1.333311a543f1cp-1, 0x1.ffffde7210be9p-1)},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.uv.x << ", " << c.uv.y << " side " << c.side);
        GkVector3d d[4], plain[4], sample[4];
        // Gives the mixed entry a defined value before the calls. The checks below read only the
        // first three entries.
        for (GkVector3d* v : {d, plain, sample})
            v[3].Set(0.0, 0.0, 0.0);
        ASSERT_EQ(1000, sphere->Evaluate(c.uv, 1, 1, c.side, c.side, 1, d));
        ASSERT_EQ(1000, sphere->EvaluateSimple(c.uv, 1, 1, c.side, c.side, 1, plain));
        // The sample is evaluated without repair and with the same side flags, so it yields
        // exactly the derivative the search should have picked up.
        ASSERT_EQ(1000, sphere->EvaluateSimple(c.sample, 1, 1, c.side, c.side, 1, sample));
        EXPECT_LT(plain[2].LengthSquared(), 1e-20);
        EXPECT_TRUE(same(d[0], plain[0]));
        // Sv does not vanish at a pole, so it may be left as it was or be taken from the same
        // sample as Su. The test accepts both.
        EXPECT_TRUE(same(d[1], plain[1]) || same(d[1], sample[1]));
        EXPECT_TRUE(same(d[2], sample[2]));
    }
    delete sphere;
}

// Derivatives so large that the scale check's tolerance 1e-6 (|Su| + 1 +
// |Sv|) reaches 0.1 leave it a ratio window of two decades or none: a point
// where one derivative is only small beside the other keeps its own, while
// one where a derivative vanishes (a pole) is still repaired; at a moderate
// scale the small one is still taken from a sample.
TEST_F(BSplineSurfaceTest, HugeDerivativesAreKeptUnlessOneVanishes)
{
    // The bilinear patch over [0, 1] x [0, 1] with corners (0, 0), (k, 0),
    // (0, k) and (k / 1e6, k): along v = 1 the u derivative is only k / 1e6,
    // a millionth of the v derivative.
    auto stretched = [this](double k) {
        GkTA<GkVector3d> points(0, nullptr, 0);
        // Points are listed with v running fastest: the corners at (u, v) = (0, 0), (0, 1), (1, 0)
        // and (1, 1). Along v = 1 the net goes from (0, k) to (k / 1e6, k), which makes Su tiny
        // there.
        GkVector3d const corners[4] = {{0, 0, 0}, {0, k, 0}, {k, 0, 0}, {k / 1e6, k, 0}};
        for (GkVector3d const& c : corners)
            points.Add(c);
        GkBSplineSurface* s = nullptr;
        GkTA<unsigned long> m = Counts({2, 2});
        GkTA<double> knots = Doubles({0, 1});
        // EXPECT and not ASSERT, because an ASSERT macro returns without a value and cannot stand
        // in a lambda that returns a pointer.
        EXPECT_EQ(1000, GkBSplineSurface::CreateCanonical(ctx, 1, 1, points, GK_BSPLINE_SURFACE_FORM_GENERAL, m, m,
                                                          knots, knots, GK_KNOT_TYPE_GENERAL, nullptr, nullptr, s));
        return s;
    };
    struct Case {
        char const* what;
        // Built while the table is initialised, and deleted at the end of the loop pass that uses
        // it.
        GkBSplineSurface* surface;
        GkVector2d uv;
        bool kept; // the derivatives are those of the plain evaluation
    } const cases[] = {
        {"huge and stretched", stretched(1e7), GkVector2d(0.5, 1.0), true},
        {"large and stretched", stretched(1e5), GkVector2d(0.5, 1.0), true},
        {"stretched at a moderate scale", stretched(1.0), GkVector2d(0.5, 1.0), false},
        {"at the pole of a huge sphere", Sphere(ctx, 1e7), GkVector2d(0.3, 0.0), false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(nullptr, c.surface);
        GkVector3d d[4], simple[4];
        ASSERT_EQ(1000, c.surface->Evaluate(c.uv, 1, 1, 1, 1, 1, d));
        ASSERT_EQ(1000, c.surface->EvaluateSimple(c.uv, 1, 1, 1, 1, 1, simple));
        EXPECT_TRUE(d[0] == simple[0]);
        EXPECT_TRUE(d[1] == simple[1]);
        // With k = 1e7, Su at (0.5, 1) has length 10 against a tolerance of about 10, and is kept.
        // With k = 1 it is 1e-6 against about 2e-6, and is replaced. Size relative to the
        // tolerance therefore does not decide alone.
        EXPECT_EQ(c.kept, d[2] == simple[2]);
        // Repaired or kept, the u derivative is usable beside the v one.
        double const tol = 1e-6 * (d[1].GetMaxDimension() + 1.0 + d[2].GetMaxDimension());
        // Checked only for repaired points, since a kept derivative may lie just under the
        // tolerance. Both sides are squared to avoid a root.
        if (!c.kept)
            EXPECT_GT(d[2].LengthSquared(), tol * tol);
        delete c.surface;
    }
}

TEST_F(BSplineSurfaceTest, ApproximateFirstDerivativesAreCloseToTheExactOnes)
{
    GkBSplineSurface* s = Bicubic(ctx);
    GkVector3d p, su, sv, d[4];
    // (0.7, 1.4) lies inside a span in both directions, so the side flags cannot cause a
    // difference and only the error of the approximation is measured.
    ASSERT_EQ(1000, s->EvaluateApprox1stDerivatives(GkVector2d(0.7, 1.4), 1, 1, p, su, sv));
    ASSERT_EQ(1000, s->Evaluate(GkVector2d(0.7, 1.4), 1, 1, 1, 1, 1, d));
    EXPECT_NEAR(d[2].z, su.z, 1e-6);
    EXPECT_NEAR(d[1].z, sv.z, 1e-6);
    EXPECT_NEAR(d[0].z, p.z, 1e-14);
    delete s;
}

TEST_F(BSplineSurfaceTest, CanonicalRoundTripAndKnotReading)
{
    GkBSplineSurface* s = Bicubic(ctx);
    unsigned long ud = 0, vd = 0;
    GkTA<GkVector3d> points(0, nullptr, 0);
    // Starts with a form the surface does not have, so the check below proves that the call wrote
    // it.
    GkBSplineSurfaceForm form = GK_BSPLINE_SURFACE_FORM_CONE;
    GkTA<unsigned long> um(0, nullptr, 0), vm(0, nullptr, 0);
    GkTA<double> uk(0, nullptr, 0), vk(0, nullptr, 0), w(0, nullptr, 0);
    GkKnotType kt = GK_KNOT_TYPE_GENERAL;
    ASSERT_EQ(1000, s->GetCanonical(ud, vd, points, form, um, vm, uk, vk, kt, w));
    EXPECT_EQ(3UL, ud);
    EXPECT_EQ(30UL, points.GetSize());
    EXPECT_EQ(GK_BSPLINE_SURFACE_FORM_GENERAL, form);
    EXPECT_EQ(0UL, w.GetSize()) << "non-rational: no weights";
    ASSERT_EQ(4UL, vk.GetSize());
    // Knots come out as distinct values beside their multiplicities: v gives 0, 1, 2.5, 3 with 4,
    // 1, 1, 4, so index 2 is the second interior knot.
    EXPECT_EQ(2.5, vk[2]);
    GkBSplineSurface* again = nullptr;
    // The weight array goes back in just as it came out, empty. It must be taken as "no weights"
    // and not as a count that fails to match the 30 points.
    ASSERT_EQ(1000, GkBSplineSurface::CreateCanonical(ctx, ud, vd, points, form, um, vm, uk, vk, kt, &w, nullptr,
                                                      again));
    GkVector3d a, b;
    ASSERT_EQ(1000, s->EvaluatePoint(GkVector2d(1.3, 2.1), a));
    ASSERT_EQ(1000, again->EvaluatePoint(GkVector2d(1.3, 2.1), b));
    EXPECT_NEAR(a.z, b.z, 1e-14);
    EXPECT_EQ(5UL, s->GetNumberControlPoints(GK_SURF_PARAM_U));
    EXPECT_EQ(6UL, s->GetNumberControlPoints(GK_SURF_PARAM_V));
    // Natural knots are counted with repetition: 4 + 1 + 1 + 4 = 10, which equals 6 control points
    // + degree 3 + 1.
    EXPECT_EQ(10UL, s->GetNumberNaturalKnots(GK_SURF_PARAM_V));
    EXPECT_EQ(3UL, s->GetDegree(GK_SURF_PARAM_V));
    EXPECT_EQ(0, s->IsRational());
    delete again;
    delete s;
}

// Bilinear nets of every size around the few knots and rows a net is set
// up with on the stack: each passes through its control points at the knots.
TEST_F(BSplineSurfaceTest, CanonicalNetsOfAnySizePassThroughTheirPointsAtTheKnots)
{
    struct Case {
        unsigned long nu, nv;
    };
    // At degree 1 a direction with n points has n + 2 knots, so 14, 15 and 16 points give 16, 17
    // and 18 knots. The uneven pairs let one direction grow while the other stays small.
    for (const Case& c : {Case{2, 2}, Case{14, 3}, Case{15, 2}, Case{16, 2}, Case{17, 17}, Case{20, 20}}) {
        SCOPED_TRACE(testing::Message() << c.nu << " x " << c.nv);
        // The height is not symmetric in i and j, so swapped directions would show: (1, 2) has
        // height 1.2, while (2, 1) has 2.2.
        auto at = [](unsigned long i, unsigned long j) {
            return GkVector3d((double)i, (double)j, 0.1 * (double)(i * j) + (double)i);
        };
        GkTA<GkVector3d> points(0, nullptr, 0);
        for (unsigned long i = 0; i < c.nu; ++i)
            for (unsigned long j = 0; j < c.nv; ++j)
                points.Add(at(i, j));
        // Unit-spaced knots, double at both ends and simple between, so at degree 1 the knot value
        // i is exactly where control point i is met. For n = 2 both knots are end knots.
        auto knots = [](unsigned long n, GkTA<double>& k, GkTA<unsigned long>& m) {
            for (unsigned long i = 0; i < n; ++i) {
                k.Add((double)i);
                m.Add(i == 0 || i + 1 == n ? 2 : 1);
            }
        };
        GkTA<double> uk(0, nullptr, 0), vk(0, nullptr, 0);
        GkTA<unsigned long> um(0, nullptr, 0), vm(0, nullptr, 0);
        knots(c.nu, uk, um);
        knots(c.nv, vk, vm);
        GkBSplineSurface* s = nullptr;
        ASSERT_EQ(1000, GkBSplineSurface::CreateCanonical(ctx, 1, 1, points, GK_BSPLINE_SURFACE_FORM_GENERAL, um, vm,
                                                          uk, vk, GK_KNOT_TYPE_GENERAL, nullptr, nullptr, s));
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(c.nu, s->GetNumberControlPoints(GK_SURF_PARAM_U));
        EXPECT_EQ(c.nv, s->GetNumberControlPoints(GK_SURF_PARAM_V));
        EXPECT_EQ(0, s->IsRational());
        for (unsigned long i = 0; i < c.nu; ++i)
            for (unsigned long j = 0; j < c.nv; ++j) {
                GkVector3d p;
                ASSERT_EQ(1000, s->EvaluatePoint(GkVector2d((double)i, (double)j), p));
                EXPECT_NEAR((p - at(i, j)).Length(), 0.0, 1e-12) << i << ", " << j;
            }
        delete s;
    }
}

TEST_F(BSplineSurfaceTest, CreateCanonicalRefusesBadDescriptions)
{
    GkTA<GkVector3d> points(0, nullptr, 0);
    // Integer division and remainder give the unit square with v fastest: (0, 0), (0, 1), (1, 0),
    // (1, 1).
    for (int i = 0; i < 4; ++i)
        points.Add(GkVector3d(i / 2, i % 2, 0));
    GkTA<unsigned long> m = Counts({2, 2});
    GkTA<double> k = Doubles({0, 1});
    // A pointer that is neither null nor usable, so the check in the loop proves that a refusal
    // sets the result to null. It is never dereferenced.
    GkBSplineSurface* s = reinterpret_cast<GkBSplineSurface*>(1);
    ReportCapture capture;
    struct Case {
        unsigned long ud, vd;
        unsigned long points;
        long status;
    } const cases[] = {{0, 1, 4, 1007}, {1, 33, 4, 1007}, {1, 1, 3, 1007}};
    // The cases are a degree below 1, a degree above 32, and three points where the knots call for
    // 2 x 2.
    for (Case const& c : cases) {
        GkTA<GkVector3d> p(0, nullptr, 0);
        for (unsigned long i = 0; i < c.points; ++i)
            p.Add(points[i]);
        EXPECT_EQ(c.status, GkBSplineSurface::CreateCanonical(ctx, c.ud, c.vd, p, GK_BSPLINE_SURFACE_FORM_GENERAL, m,
                                                              m, k, k, GK_KNOT_TYPE_GENERAL, nullptr, nullptr, s));
        EXPECT_EQ(nullptr, s);
    }
    // A weight the record routine refuses: reported as a warning, then refused.
    GkTA<double> w = Doubles({1, 1, 0.0005, 1});
    capture.Clear();
    EXPECT_EQ(1001, GkBSplineSurface::CreateCanonical(ctx, 1, 1, points, GK_BSPLINE_SURFACE_FORM_GENERAL, m, m, k, k,
                                                      GK_KNOT_TYPE_GENERAL, &w, nullptr, s));
    // One report is the warning about the record and the other is the refusal itself. The capture
    // was cleared first, so the earlier refusals are not counted.
    EXPECT_EQ(2, capture.Count(1001));
}

TEST_F(BSplineSurfaceTest, ExpertAccessOnANonRationalNetUsesWeightOne)
{
    GkBSplineSurface* s = Bicubic(ctx);
    double out[4] = {0, 0, 0, 0};
    for (GkControlPointFormType form : {GK_POINT_FORM_HOMOGENEOUS, GK_POINT_FORM_EUCLIDEAN_WEIGHT}) {
        // Both index ranges are inclusive and name the single point (2, 3), whose grid position is
        // x = 2 * 0.5 = 1 and y = 3 * 0.6 = 1.8. With one point the strides of 0 do no harm.
        ASSERT_EQ(1000, s->GetControlPointsExpert(form, 2, 2, 3, 3, 0, 0, out));
        EXPECT_EQ(1.0, out[0]);
        EXPECT_DOUBLE_EQ(1.8, out[1]);
        EXPECT_EQ(1.0, out[3]);
    }
    GkVector3d p;
    double w = 0.0;
    ASSERT_EQ(1000, s->GetControlPoint(GK_POINT_FORM_EUCLIDEAN_WEIGHT, 4, 5, p, w));
    EXPECT_EQ(2.0, p.x);
    EXPECT_EQ(1.0, w);
    delete s;
}

TEST_F(BSplineSurfaceTest, ExpertWindowsOutsideTheNetAreRefused)
{
    GkBSplineSurface* s = Bicubic(ctx);
    double out[64];
    ReportCapture capture;
    struct Case {
        unsigned long u0, u1, v0, v1;
    } const cases[] = {{0, 5, 0, 0}, {3, 2, 0, 0}, {0, 0, 0, 6}, {0, 0, 4, 3}};
    // The net has indices 0 to 4 in u and 0 to 5 in v. In each direction one window ends one past
    // the last index and one is reversed.
    for (Case const& c : cases)
        EXPECT_EQ(1007, s->GetControlPointsExpert(GK_POINT_FORM_EUCLIDEAN, c.u0, c.u1, c.v0, c.v1, 3, 3, out));
    // The u direction has nine knots, so index 9 is one past the end.
    EXPECT_EQ(1007, s->GetKnotsExpert(GK_SURF_PARAM_U, 0, 9, out));
    EXPECT_EQ(1007, s->GetKnotsExpert(GK_SURF_PARAM_V, 5, 4, out));
    // The range is inclusive: in 0 0 0 0 1 2.5 3 3 3 3, indices 3 to 5 are the last of the
    // repeated zeros and the two interior knots.
    ASSERT_EQ(1000, s->GetKnotsExpert(GK_SURF_PARAM_V, 3, 5, out));
    EXPECT_EQ(0.0, out[0]);
    EXPECT_EQ(1.0, out[1]);
    EXPECT_EQ(2.5, out[2]);
    delete s;
}

TEST_F(BSplineSurfaceTest, SetControlPointOnARationalNetStoresTheWeightedPoint)
{
    GkBSplineSurface* c = Cylinder(ctx, 1.0, 1.0);
    // The record holds weighted coordinates, so the Euclidean point (1, 2, 3) with weight 2 is
    // stored as (2, 4, 6, 2). Reading it back divides by the weight again.
    ASSERT_EQ(1000, c->SetControlPoint(GK_POINT_FORM_EUCLIDEAN_WEIGHT, 1, 0, GkVector3d(1, 2, 3), 2.0));
    qd_cpoint const& q = Record(c)->net->rows[1][0];
    EXPECT_EQ(2.0, q.x);
    EXPECT_EQ(4.0, q.y);
    EXPECT_EQ(6.0, q.z);
    EXPECT_EQ(2.0, q.w);
    GkVector3d p;
    double w = 0.0;
    ASSERT_EQ(1000, c->GetControlPoint(GK_POINT_FORM_EUCLIDEAN_WEIGHT, 1, 0, p, w));
    EXPECT_EQ(3.0, p.z);
    EXPECT_EQ(2.0, w);
    ReportCapture capture;
    // The cylinder has nine points in u, so index 9 is one past the last. This single-point setter
    // answers with 1001, where the window readers answer with 1007.
    EXPECT_EQ(1001, c->SetControlPoint(GK_POINT_FORM_EUCLIDEAN, 9, 0, p, 1.0));
    delete c;
}

TEST_F(BSplineSurfaceTest, SetExpertRestoresOmittedEndKnotsAndRefusesShortVectors)
{
    GkBSplineSurface* s = new (ctx) GkBSplineSurface();
    // Four points at degree 3 need eight knots. With the end knots omitted only six are given, and
    // one is added at either end: 0 0 0 0 1 1 1 1. In v, the knots 0 1 become 0 0 1 1.
    double const uk[] = {0, 0, 0, 1, 1, 1};
    double const vk[] = {0, 1};
    std::vector<double> pts;
    // Points are packed with v fastest, three doubles each. This is why the strides passed are 6
    // between neighbours in u (two points) and 3 between neighbours in v.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 2; ++j) {
            pts.push_back(i);
            pts.push_back(j);
            pts.push_back(i * j);
        }
    ASSERT_EQ(1000, s->SetExpert(3, 1, GK_BSPLINE_SURFACE_FORM_GENERAL, GK_END_KNOTS_OMITTED, 6, uk, 2, vk,
                                 GK_POINT_FORM_EUCLIDEAN, 6, 3, pts.data()));
    qd_surface const* r = Record(s);
    ASSERT_EQ(7, r->knotvector_u->last);
    EXPECT_EQ(0.0, r->knotvector_u->knots[0]);
    EXPECT_EQ(1.0, r->knotvector_u->knots[7]);
    // The last point index follows from the knots: 7 - 3 - 1 = 3, that is, four points.
    EXPECT_EQ(3, r->net->last_u);
    EXPECT_EQ(0, s->IsRational());
    ReportCapture capture;
    // Two knots for degree 3 leave no control point.
    EXPECT_EQ(1007, s->SetExpert(3, 1, GK_BSPLINE_SURFACE_FORM_GENERAL, GK_END_KNOTS_COMPLETE, 2, uk, 2, vk,
                                 GK_POINT_FORM_EUCLIDEAN, 6, 3, pts.data()));
    // A refused call must leave the surface with the record it had, so the pointer is unchanged.
    EXPECT_EQ(r, Record(s));
    delete s;
}

TEST_F(BSplineSurfaceTest, NearEqualKnotsSnapOnCreationOnly)
{
    GkBSplineSurface* s = Bicubic(ctx);
    qd_surface* copy = my_allocate_and_copy_nurb_surface(Record(s), nullptr);
    // v knots 0 0 0 0 1 2.5 3 3 3 3: the knot after 1 moves next to it.
    copy->knotvector_v->knots[5] = 1.0 + 5e-13;
    // The cast selects the constructor that takes a record. That constructor makes its own copy,
    // and the snapping happens in the copy.
    GkBSplineSurface* made = new (ctx) GkBSplineSurface(static_cast<const void*>(copy));
    EXPECT_EQ(1.0 + 5e-13, copy->knotvector_v->knots[5]) << "the source stays as it was";
    EXPECT_EQ(1.0, Record(made)->knotvector_v->knots[5]);
    GkTA<double> knots(0, nullptr, 0);
    GkTA<unsigned long> mult(0, nullptr, 0);
    ASSERT_EQ(1000, made->GetKnots(GK_SURF_PARAM_V, knots, &mult));
    ASSERT_EQ(3UL, knots.GetSize());
    // Once snapped, the knots at 1 and 1 + 5e-13 count as one double knot, which leaves the three
    // distinct values 0, 1 and 3.
    EXPECT_EQ(2UL, mult[1]);
    gkos_Free(copy, nullptr);
    delete made;
    delete s;
}

TEST_F(BSplineSurfaceTest, CopiesOwnTheirRecordBorrowedSurfacesFreeNothing)
{
    GkBSplineSurface* s = Bicubic(ctx);
    // The second argument makes a borrowed view: it uses the record of s without owning it, so s
    // has to outlive it.
    GkBSplineSurface* view = new (ctx) GkBSplineSurface(Record(s), 1);
    GkSurface* copy = nullptr;
    ASSERT_EQ(1000, view->Copy(ctx, copy));
    ASSERT_NE(nullptr, copy);
    GkBSplineSurface* b = static_cast<GkBSplineSurface*>(copy);
    EXPECT_NE(Record(s), Record(b));
    EXPECT_EQ(0, b->IsBorrowed());
    EXPECT_EQ(15002, copy->GetType());
    // The view and the copy go first, and s is evaluated afterwards. A view that freed the shared
    // record would break that evaluation.
    delete view;
    delete copy;
    // The owner's record is intact after both are gone (ASan would object).
    GkVector3d p;
    EXPECT_EQ(1000, s->EvaluatePoint(GkVector2d(1, 1), p));
    GkSurface* plain = nullptr;
    ASSERT_EQ(1000, s->CopyAndAddAnalytics(ctx, plain));
    EXPECT_EQ(15002, plain->GetType());
    delete plain;
    delete s;
}

TEST_F(BSplineSurfaceTest, DestroyedNoticeComesWhileTheNetIsStillThere)
{
    GkBSplineSurface* s = Bicubic(ctx);
    NetReader* reader = new (ctx) NetReader();
    // From here on the surface looks after the attribute, so the test does not delete it.
    s->AddAttribute(reader);
    NetReader::seen = 0.0;
    delete s;
    // 2.0 is the last u knot of the net. 0.0 would mean that no notice came, and -1.0 that it came
    // after the net was gone.
    EXPECT_EQ(2.0, NetReader::seen);
}

TEST_F(BSplineSurfaceTest, SetFromQdNurbsBracketsTheExchangeAndRefusesBorrowedSurfaces)
{
    GkBSplineSurface* source = Bicubic(ctx);
    GkBSplineSurface* cyl = Cylinder(ctx, 1.0, 1.0);
    LoggingSurface* s = new (ctx) LoggingSurface(Record(cyl));
    // Drops whatever was logged before, so the log holds only the notices of the exchange.
    s->log.clear();
    ASSERT_EQ(1000, s->SetFromQdNurbs(Record(source)));
    // Exactly two notices, one before and one after the exchange, in this order.
    EXPECT_EQ((std::vector<int>{3, 4}), s->log);
    // The u range of the cylinder ends at 1 and that of the source at 2, so the new net is in use.
    // The next check shows that it is a copy and not the source's record.
    EXPECT_EQ(2.0, s->GetNaturalUVDomain().GetMax().x);
    EXPECT_NE(Record(source), Record(s));

    GkBSplineSurface* view = new (ctx) GkBSplineSurface(Record(cyl), 1);
    ReportCapture capture;
    EXPECT_EQ(1001, view->SetFromQdNurbs(Record(source)));
    // After the refusal the view still points at the cylinder's record.
    EXPECT_EQ(Record(cyl), Record(view));
    delete view;
    GkVector3d p;
    EXPECT_EQ(1000, cyl->EvaluatePoint(GkVector2d(0.5, 0.5), p)) << "the borrowed net was not freed";

    GkBSplineSurface onStack;
    onStack.OnStack(nullptr);
    // The refusal for a surface without a context has its own status, distinct from the 1001 given
    // for a borrowed one.
    EXPECT_EQ(1006, onStack.SetFromQdNurbs(Record(source)));
    delete s;
    delete cyl;
    delete source;
}

TEST_F(BSplineSurfaceTest, ConstructionWithoutANetAndWithoutAContext)
{
    GkBSplineSurface empty;
    empty.OnStack(nullptr);
    ReportCapture capture;
    empty.AssertValid();
    EXPECT_EQ(1, capture.Count(1005));
    EXPECT_EQ(1001, empty.MakeNurb());
    EXPECT_EQ(1001, empty.EnsureNet());
    GkVector3d p;
    // Only failure is required here, not a particular status.
    EXPECT_NE(1000, empty.EvaluatePoint(GkVector2d(0, 0), p));
    EXPECT_EQ(0UL, empty.GetDegree(GK_SURF_PARAM_U));
    EXPECT_EQ(GK_BSPLINE_SURFACE_FORM_GENERAL, empty.GetBSplineSurfaceForm());
    EXPECT_EQ(GK_KNOT_TYPE_GENERAL, empty.GetKnotType());
}

TEST_F(BSplineSurfaceTest, BoxesCoverTheNet)
{
    GkBSplineSurface* s = Bicubic(ctx);
    GkExtent3d box;
    GkPseudoBox oriented;
    GkPolarBox normals;
    // One call fills three kinds of box. A null pointer skips one, as the later call on the flat
    // patch does.
    ASSERT_EQ(1000, s->CalculateBoundingBox(s->GetNaturalUVDomain(), &box, &oriented, &normals));
    // A clamped net passes through its corner points, so these bounds are reached and not merely
    // safe: x ends at 4 * 0.5 and y at 5 * 0.6.
    EXPECT_EQ(0.0, box.GetMin().x);
    EXPECT_EQ(2.0, box.GetMax().x);
    EXPECT_EQ(3.0, box.GetMax().y);
    for (double u : {0.0, 0.5, 1.3, 2.0})
        for (double v : {0.0, 1.1, 3.0}) {
            GkVector3d p;
            ASSERT_EQ(1000, s->EvaluatePoint(GkVector2d(u, v), p));
            EXPECT_TRUE(oriented.ContainsPoint3d(p, 1e-9));
        }
    // A planar bilinear patch: its normal cone holds the plane normal.
    GkTA<GkVector3d> corners(0, nullptr, 0);
    corners.Add(GkVector3d(0, 0, 0));
    corners.Add(GkVector3d(0, 1, 0));
    corners.Add(GkVector3d(1, 0, 0));
    corners.Add(GkVector3d(1, 1, 0));
    GkBSplineSurface* flat = nullptr;
    GkTA<unsigned long> m = Counts({2, 2});
    GkTA<double> k = Doubles({0, 1});
    ASSERT_EQ(1000, GkBSplineSurface::CreateCanonical(ctx, 1, 1, corners, GK_BSPLINE_SURFACE_FORM_GENERAL, m, m, k, k,
                                                      GK_KNOT_TYPE_GENERAL, nullptr, nullptr, flat));
    GkPolarBox cone;
    ASSERT_EQ(1000, flat->CalculateBoundingBox(flat->GetNaturalUVDomain(), nullptr, nullptr, &cone));
    // A result of 0 means the two boxes share a direction. On this patch u runs along x and v
    // along y, so Su x Sv points along +z.
    EXPECT_EQ(0, cone.AreDisjoint(GkPolarBox(GkVector3d(0, 0, 1))));
    EXPECT_NE(0, cone.AreDisjoint(GkPolarBox(GkVector3d(1, 0, 0))));
    delete flat;
    delete s;
}

// ---- the abstract surface's own defaults ------------------------------------------

TEST(AbstractSurface, DefaultsOfASurfaceThatOverridesNothing)
{
    GkSurface s;
    s.OnStack(nullptr);
    ReportCapture capture;
    EXPECT_EQ(15001, s.GetType());
    // The type test accepts the object's own type and those of its bases, but not 15002, the type
    // of the derived B-spline surface.
    EXPECT_TRUE(s.IsKindOf(15001));
    EXPECT_TRUE(s.IsKindOf(12060));
    EXPECT_TRUE(s.IsKindOf(11001));
    EXPECT_FALSE(s.IsKindOf(15002));
    GkVector3d d[4];
    EXPECT_EQ(1001, s.Evaluate(GkVector2d(0, 0), 1, 1, 1, 1, 1, d));
    EXPECT_EQ(1001, s.EvaluateSimple(GkVector2d(0, 0), 1, 1, 1, 1, 1, d));
    EXPECT_EQ(1001, s.EvaluateSTEP(GkVector2d(0, 0), 1, 1, 1, 1, 1, d));
    GkExtent2d const domain = s.GetNaturalUVDomain();
    EXPECT_EQ(0.0, domain.GetMax().x);
    EXPECT_EQ(0.0, domain.GetMin().y);
    GkValidityCheckType failed = 0;
    EXPECT_EQ(0, s.PassesValidityCheck(0, failed));
    EXPECT_EQ(1, s.IsBounded());
    EXPECT_EQ(0, s.IsParallelToVector(GkVector3d(1, 0, 0)));
    GkVector2d out;
    // By default the two parametrisations are the same, so the pair passes through unchanged in
    // both directions.
    EXPECT_EQ(1000, s.ConvertUVFromSTEPToNURBS(GkVector2d(3, 4), out));
    EXPECT_EQ(3.0, out.x);
    EXPECT_EQ(1000, s.ConvertUVFromNURBSToSTEP(GkVector2d(5, 6), out));
    EXPECT_EQ(6.0, out.y);
    capture.Clear();
    // A degree nobody knows is 0: callers size arrays by it.
    EXPECT_EQ(0UL, s.GetDegree(GK_SURF_PARAM_U));
    EXPECT_EQ(1, capture.Count(1001));
    capture.Clear();
    s.Dump();
    EXPECT_EQ("GkSurface object\n", capture.Text());
    capture.Clear();
    GkSolution room[1];
    // The array works on storage supplied by the caller, here room for one solution.
    GkSolutionArray solutions(1, room);
    EXPECT_EQ(1001, s.DropPointFast(domain, 3, GkVector3d(0, 0, 0), nullptr, 0.0, nullptr, 0, solutions));
    EXPECT_EQ(1001, s.WriteToFile("nowhere", 0, 0));
    // Unlike GetDegree above, these two defaults return their status without a report.
    EXPECT_TRUE(capture.codes.empty()) << "silent defaults";
}

TEST(AbstractSurface, OwnerIsNotCopiedButAssigned)
{
    GkContext ctx(1000, 200, 200, 200);
    GkSurface* a = new (ctx) GkSurface();
    GkObject owner;
    a->SetOwner(&owner);
    GkSurface* copy = new (ctx) GkSurface(*a);
    // A copy starts without an owner, while plain assignment takes over the owner of the source.
    // Code that duplicates surfaces has to keep this difference in mind.
    EXPECT_EQ(nullptr, copy->GetOwner());
    *copy = *a;
    EXPECT_EQ(&owner, copy->GetOwner());
    delete copy;
    delete a;
}

TEST_F(BSplineSurfaceTest, ARoutineFailureLeavesZerosNotStaleValues)
{
    GkBSplineSurface* s = Bicubic(ctx);
    // The record routine takes orders up to 5.
    std::vector<GkVector3d> d(7, GkVector3d(7, 7, 7));
    ReportCapture capture;
    // Order 6 passes the object's own limit of 32 but not the routine's limit of 5. The call still
    // returns 1000, so the failure shows only in the report and in the zeroed output, which was
    // filled with 7 before.
    EXPECT_EQ(1000, s->Evaluate(GkVector2d(0.5, 0.5), 6, 0, 1, 1, 0, d.data()));
    EXPECT_EQ(1, capture.Count(1003));
    for (GkVector3d const& v : d)
        EXPECT_EQ(0.0, v.LengthSquared());
    EXPECT_NE(std::string::npos, capture.Text().find("ERROR returned from Quadrel Nurbs\n"));
    delete s;
}

TEST_F(BSplineSurfaceTest, DestructionDropsTheCachesKeptForTheAddress)
{
    GkBSplineSurface* s = Bicubic(ctx);
    // A borrowed view sends no destroyed notice: only the base destructor
    // can drop what was cached for its address.
    GkBSplineSurface* view = new (ctx) GkBSplineSurface(Record(s), 1);
    ASSERT_NE(nullptr, GkCacheMgr::GetOrCreateObjectCache(GK_CACHE_SURFACE, view));
    // This call only looks up and does not create, so it proves that the entry was really stored.
    ASSERT_NE(nullptr, GkCacheMgr::GetObjectCache(GK_CACHE_SURFACE, view));
    GkCache* surfaces = static_cast<GkGlobalCache*>(ctx.GetGlobalCache())->GetCache(GK_CACHE_SURFACE);
    ASSERT_NE(nullptr, surfaces);
    // Counting entries avoids a lookup by the address of the view once the view has been deleted.
    unsigned long const before = surfaces->GetSize();
    delete view;
    EXPECT_EQ(before - 1, surfaces->GetSize());
    // An edit drops them too.
    ASSERT_NE(nullptr, GkCacheMgr::GetOrCreateObjectCache(GK_CACHE_SURFACE, s));
    ASSERT_EQ(1000, s->SetControlPoint(GK_POINT_FORM_EUCLIDEAN, 0, 0, GkVector3d(0, 0, 1), 1.0));
    // Cached data describes the old shape, so changing even one control point must discard it, or
    // later queries would work with the previous geometry.
    EXPECT_EQ(nullptr, GkCacheMgr::GetObjectCache(GK_CACHE_SURFACE, s));
    delete s;
}
