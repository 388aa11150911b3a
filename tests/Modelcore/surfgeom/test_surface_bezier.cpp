// Bicubic Bezier patches of surfaces: exactness on bicubics and bilinear
// patches, splitting, boxes and the flatness numbers of nets.

#include "GkCubicBezierSurface.h"
#include "GkExtent3d.h"
#include "GkPolarBox.h"
#include "GkPseudoBox.h"
#include "SurfGeomFixtures.h"
#include "support/GkTestSupport.h"

using namespace surfgeom;

namespace {

// The tensor-product Bernstein point of a net at local (s, t): s along u
// (columns), t along v (rows).
GkVector3d NetPoint(GkCubicBezierSurface const& b, double s, double t)
{
    // The four weights sum to 1 at any x; at x = 0.5 they are 1/8, 3/8, 3/8, 1/8. std::pow(0, 0)
    // is 1, so at x = 0 or 1 a single end weight remains and the net's corner comes out without
    // rounding.
    auto bern = [](int i, double x) {
        double const c[4] = {1, 3, 3, 1};
        return c[i] * std::pow(x, i) * std::pow(1 - x, 3 - i);
    };
    GkVector3d p(0, 0, 0);
    // Rows i are weighted by t and columns j by s, so P[i][j] steps along v first. Swapping the
    // two transposes the patch, which a symmetric net would not reveal.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            p = p + b.P[i][j] * (bern(i, t) * bern(j, s));
    return p;
}

class SurfaceBezier : public ::testing::Test {
protected:
    GkContext ctx{1000, 200, 200, 200};
};

} // namespace

// The fit is compared with the surface itself at points inside the box and on its edges, then the
// same is done for both halves of a split along v.
TEST_F(SurfaceBezier, ApproximationOfABicubicSpanIsExact)
{
    GkBSplineSurface* s = surf_fixtures::Bicubic(ctx);
    ASSERT_NE(nullptr, s);
    // One knot span in each direction: the surface is one bicubic there.
    GkExtent2d const box(GkVector2d(0.2, 1.1), GkVector2d(1.1, 2.4));
    GkCubicBezierSurface b;
    // The net knows nothing of the box: its local parameters are fractions of it. The fractions
    // (0.5, 0.5) stand for the surface parameters (0.65, 1.75).
    ASSERT_EQ(1000, s->ComputeCubicBezierApprox(box, b));
    for (double a : {0.0, 0.25, 0.5, 0.9, 1.0})
        for (double c : {0.0, 0.3, 0.5, 1.0}) {
            GkVector3d p;
            ASSERT_EQ(1000, s->EvaluatePoint(box.Evaluate(a, c), p));
            ExpectNear(p, NetPoint(b, a, c), 1e-12);
        }
    // A split refits the halves exactly too, into the patch itself.
    GkExtent2d first, second;
    GkCubicBezierSurface other;
    // The copy serves as both the source and the first result of the split, so b keeps the unsplit
    // fit.
    GkCubicBezierSurface copy(b);
    ASSERT_EQ(1000, s->ComputeCubicBezierSplit(box, GK_SURF_PARAM_V, copy, first, second, copy, other));
    // The cut falls in the middle of the v range, (1.1 + 2.4) / 2 = 1.75. Both halves share that
    // value, and the u range stays as it was.
    EXPECT_DOUBLE_EQ(1.75, first.GetMax().y);
    EXPECT_DOUBLE_EQ(1.75, second.GetMin().y);
    EXPECT_DOUBLE_EQ(1.1, first.GetMax().x);
    for (double a : {0.0, 0.4, 1.0})
        for (double c : {0.0, 0.6, 1.0}) {
            GkVector3d p, q;
            ASSERT_EQ(1000, s->EvaluatePoint(first.Evaluate(a, c), p));
            ASSERT_EQ(1000, s->EvaluatePoint(second.Evaluate(a, c), q));
            ExpectNear(p, NetPoint(copy, a, c), 1e-12);
            ExpectNear(q, NetPoint(other, a, c), 1e-12);
        }
    delete s;
}

TEST_F(SurfaceBezier, BilinearSurfaceGivesTheBilinearNet)
{
    // The corners are not coplanar: the plane through a, b and c is z = x / 2, which would put the
    // fourth corner at z = 1 instead of -1. The patch is therefore twisted, and a fit that treats
    // it as flat fails.
    GkVector3d const a(0, 0, 0), b(2, 0, 1), c(0, 3, 0), d(2, 3, -1);
    GkBSplineSurface* s = Bilinear(ctx, a, b, c, d);
    ASSERT_NE(nullptr, s);
    GkCubicBezierSurface fit, net;
    ASSERT_EQ(1000, s->ComputeCubicBezierApprox(s->GetNaturalUVDomain(), fit));
    ASSERT_EQ(1000, net.BuildBilinear(a, b, c, d));
    for (int i = 0; i < 16; ++i)
        ExpectNear(fit.m_vPoints[i], net.m_vPoints[i], 1e-14);
    // A straight edge written as a cubic has its inner points at thirds, so the point after a is a
    // + (b - a) / 3 = (2/3, 0, 1/3).
    ExpectNear(net.P[0][1], GkVector3d(2.0 / 3, 0, 1.0 / 3), 1e-15);
    GkVector3d c1, c2, c3, c4;
    ASSERT_EQ(1000, net.GetCorners(c1, c2, c3, c4));
    // GetCorners goes around the patch, so its third corner is d, while BuildBilinear takes d
    // last. Tolerance 0 requires the corners to be carried over without rounding.
    ExpectNear(c2, b, 0);
    ExpectNear(c3, d, 0);
    delete s;
}

TEST_F(SurfaceBezier, SplittingIntoItselfMatchesSplittingIntoFreshPatches)
{
    GkCubicBezierSurface net;
    // The sine makes the heights uneven, so a point overwritten before it is read changes the
    // result visibly.
    for (int i = 0; i < 16; ++i)
        net.m_vPoints[i] = GkVector3d(i % 4, i / 4, std::sin(i * 0.7));
    // These values at the two ends of the cut need not fit the net, because the test compares
    // calls with equal input and does not check the shape of the halves.
    GkVector3d const p0(1.5, 0, 0.2), d0(1, 0.1, 0), e0(0, 1, 0.3), f0(0.1, 0.2, 0.3);
    GkVector3d const p1(1.5, 3, 0.4), d1(1, 0, 0.2), e1(0, 1, -0.3), f1(-0.1, 0.0, 0.5);
    for (GkSurfParamType dir : {GK_SURF_PARAM_U, GK_SURF_PARAM_V}) {
        // The net itself is never a target here, so both directions start from the same points; a
        // and b hold the reference result.
        GkCubicBezierSurface a, b, self(net), other;
        ASSERT_EQ(1000, net.Split(dir, p0, d0, e0, f0, p1, d1, e1, f1, a, b));
        ASSERT_EQ(1000, self.Split(dir, p0, d0, e0, f0, p1, d1, e1, f1, self, other));
        for (int i = 0; i < 16; ++i) {
            ExpectNear(a.m_vPoints[i], self.m_vPoints[i], 0);
            ExpectNear(b.m_vPoints[i], other.m_vPoints[i], 0);
        }
        GkCubicBezierSurface c, self2(net), first;
        // Now the second result overwrites the source. Both cases are needed, since an
        // implementation that writes one half too early can pass with one target aliased and fail
        // with the other.
        ASSERT_EQ(1000, self2.Split(dir, p0, d0, e0, f0, p1, d1, e1, f1, first, self2));
        for (int i = 0; i < 16; ++i) {
            ExpectNear(a.m_vPoints[i], first.m_vPoints[i], 0);
            ExpectNear(b.m_vPoints[i], self2.m_vPoints[i], 0);
        }
    }
    // Any other direction writes nothing.
    GkCubicBezierSurface x(net), y(net);
    // The value 7 is neither direction, yet the call still returns 1000. Because x starts as a
    // copy of the net, an unchanged x shows that nothing was stored there.
    ASSERT_EQ(1000, net.Split(7, p0, d0, e0, f0, p1, d1, e1, f1, x, y));
    for (int i = 0; i < 16; ++i)
        ExpectNear(x.m_vPoints[i], net.m_vPoints[i], 0);
}

TEST_F(SurfaceBezier, BoxesContainTheNetAndAPolarBoxIsRefused)
{
    GkCubicBezierSurface net;
    ASSERT_EQ(1000, net.BuildBilinear(GkVector3d(0, 0, 0), GkVector3d(3, 0, 0), GkVector3d(0, 2, 0),
                                      GkVector3d(3, 2, 1)));
    GkExtent3d box;
    GkPseudoBox oriented;
    ASSERT_EQ(1000, net.CalculateBoundingBox(&box, &oriented, nullptr));
    // All points of a bilinear net lie between its corners, so the corners alone give the box, and
    // its limits are exact.
    ExpectNear(box.GetMin(), GkVector3d(0, 0, 0), 0);
    ExpectNear(box.GetMax(), GkVector3d(3, 2, 1), 0);
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(oriented.ContainsPoint3d(net.m_vPoints[i], 1e-12));
    ReportCapture capture;
    GkPolarBox polar;
    GkExtent3d untouched(GkVector3d(7, 7, 7));
    // The plain box is requested together with the polar one to show that the refusal comes before
    // any output is written: the point box at (7, 7, 7) must survive.
    EXPECT_EQ(1001, net.CalculateBoundingBox(&untouched, nullptr, &polar));
    ExpectNear(untouched.GetMin(), GkVector3d(7, 7, 7), 0);
    EXPECT_EQ(1, capture.Count(1001));
    // With no box requested the call returns 1000 but still reports 1005, so the return code alone
    // does not reveal the empty request.
    EXPECT_EQ(1000, net.CalculateBoundingBox(nullptr, nullptr, nullptr));
    EXPECT_EQ(1, capture.Count(1005));
}

TEST_F(SurfaceBezier, NetConstants)
{
    struct Case {
        const char* name;
        double row[4];      // x of the four points of every row (y = row index)
        double rowDev, rowAngle;
    };
    // Rows straight but unevenly spaced, a row doubling back, a collapsed row.
    GkCubicBezierSurface flat;
    ASSERT_EQ(1000, flat.BuildBilinear(GkVector3d(0, 0, 0), GkVector3d(3, 0, 0), GkVector3d(0, 3, 0),
                                       GkVector3d(3, 3, 0)));
    double rd, cd, ra, ca;
    // The outputs are the row and column deviations, then the row and column angles. Each may be
    // null when it is not wanted, as the calls below do.
    ASSERT_EQ(1000, flat.ComputeNetConstants(&rd, &cd, &ra, &ca));
    EXPECT_EQ(0.0, rd);
    EXPECT_EQ(0.0, cd);
    EXPECT_EQ(0.0, ra);
    EXPECT_EQ(0.0, ca);

    GkCubicBezierSurface net(flat);
    // The steps 0.2, 2.3 and 0.5 differ in length but all point along +x, so neither deviation nor
    // angle may react to spacing.
    double const xs[4] = {0, 0.2, 2.5, 3};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            net.P[i][j] = GkVector3d(xs[j], i, 0);
    ASSERT_EQ(1000, net.ComputeNetConstants(&rd, nullptr, &ra, nullptr));
    EXPECT_NEAR(0.0, rd, 1e-15);
    EXPECT_NEAR(0.0, ra, 1e-6);

    // Row 1 doubles back: 0 -> 2 -> 1 -> 0.5 along x.
    double const back[4] = {0, 2, 1, 0.5};
    for (int j = 0; j < 4; ++j)
        net.P[1][j] = GkVector3d(back[j], 1, 0);
    ASSERT_EQ(1000, net.ComputeNetConstants(nullptr, nullptr, &ra, nullptr));
    // The steps along x are +2, -1 and -0.5: the first turn is a full reversal and the second is
    // none, which gives 180, so angles are in degrees.
    EXPECT_NEAR(180.0, ra, 1e-9);

    // A bump of height 1 on row 2 at its second point, chord along x.
    net = flat;
    // The bumped point lies both in row 2 and in column 1, so one change tests both directions: it
    // is 1 away from the chord (0, 2, 0) to (3, 2, 0) and from the chord (1, 0, 0) to (1, 3, 0).
    net.P[2][1] = net.P[2][1] + GkVector3d(0, 0, 1);
    ASSERT_EQ(1000, net.ComputeNetConstants(&rd, &cd, nullptr, nullptr));
    EXPECT_NEAR(1.0, rd, 1e-14);
    // Column 1 has the bump at its row 2 along a chord in y.
    EXPECT_NEAR(1.0, cd, 1e-14);

    // A collapsed row (a pole) is skipped for deviations and adds 0 to angles.
    net = flat;
    for (int j = 0; j < 4; ++j)
        net.P[0][j] = GkVector3d(0, 0, 0);
    // Only row values are requested, because collapsing row 0 bends the columns: the last one now
    // runs from (0, 0) to (3, 3) through (3, 1), which is about 1.41 off its chord.
    ASSERT_EQ(1000, net.ComputeNetConstants(&rd, nullptr, &ra, nullptr));
    EXPECT_NEAR(0.0, rd, 1e-15);
    EXPECT_NEAR(0.0, ra, 1e-9);
}

TEST_F(SurfaceBezier, DumpWritesTheNetRowByRow)
{
    GkCubicBezierSurface net;
    ASSERT_EQ(1000, net.BuildBilinear(GkVector3d(0, 0, 0), GkVector3d(3, 0, 0), GkVector3d(0, 3, 0),
                                      GkVector3d(3, 3, 0)));
    ReportCapture capture;
    net.Dump();
    std::string const text = capture.Text();
    ASSERT_EQ(0u, text.find("GkCubicBezierDump\n"));
    EXPECT_NE(std::string::npos,
              text.find(" [0.0000000000000000,0.0000000000000000,0.0000000000000000]    [1.0000000000000000,"));
    size_t rows = 0;
    for (char ch : text)
        rows += ch == '\n';
    // One line for the heading and one for each of the four rows, every one ended by a line break.
    EXPECT_EQ(5u, rows);
}
