// Control-net extrema and net constants, and power-basis surface evaluation.

#include "GkExtent1d.h"
#include "GkExtent2d.h"
#include "GkExtent3d.h"
#include "GkPseudoBox.h"
#include "GkSurface.h"
#include "GkVector3d.h"
#include "gkos_memory.h"
#include "my_nurbs_srf.h"
#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr double NO_W = -DBL_MAX;
constexpr double PI = 3.141592653589793;
// The relative length below which a step of a control polygon is taken as
// degenerate.
constexpr double MY_TEST_STEP_TOLERANCE = 9.999999999999999e-05;

struct SurfaceFree {
    void operator()(qd_surface* s) const { gkos_Free(s, nullptr); }
};
using SurfacePtr = std::unique_ptr<qd_surface, SurfaceFree>;

// A clamped Bezier net (degrees n and m) of the given Euclidean points, row i
// running in u; with weights the points are stored weighted.
SurfacePtr Net(int n, int m, std::vector<GkVector3d> const& pts, std::vector<double> const& w = {})
{
    qd_surface* s = my_allocate_nurb_surface(n, m, (short)n, (short)m, 2 * n + 1, 2 * m + 1, nullptr);
    EXPECT_NE(nullptr, s);
    for (int i = 0; i <= 2 * n + 1; ++i)
        s->knotvector_u->knots[i] = i <= n ? 0.0 : 1.0;
    for (int i = 0; i <= 2 * m + 1; ++i)
        s->knotvector_v->knots[i] = i <= m ? 0.0 : 1.0;
    for (int i = 0; i <= n; ++i) {
        for (int j = 0; j <= m; ++j) {
            GkVector3d const& P = pts[(size_t)i * (m + 1) + j];
            double const wt = w.empty() ? 1.0 : w[(size_t)i * (m + 1) + j];
            s->net->rows[i][j] = {P.x * wt, P.y * wt, P.z * wt, w.empty() ? NO_W : wt};
        }
    }
    return SurfacePtr(s);
}

// The n x m grid (i, j, 0).
SurfacePtr Grid(int n, int m)
{
    std::vector<GkVector3d> pts;
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= m; ++j)
            pts.push_back(GkVector3d(i, j, 0));
    return Net(n, m, pts);
}

struct Measures {
    double fu = -1, fv = -1, tu = -1, tv = -1;
};

// A surface that is not the net: z = sin(pi u) over the unit square.
class Arch : public GkSurface {
public:
    long status = 1000;
    virtual long EvaluatePoint(const GkVector2d& uv, GkVector3d& point) const
    {
        point = GkVector3d(uv.x, uv.y, std::sin(PI * uv.x));
        return status;
    }
};

} // namespace

// ---------------------------------------------------------------------------
// Nearest and farthest control points

TEST(MyNurbsSrfNet, ExtremaKeepTheCountNearestAndFarthest)
{
    SurfacePtr s = Grid(3, 3);
    double nd[2], fd[2];
    unsigned long ni[2][2], fi[2][2];
    unsigned long nc = 9, fc = 9;
    ASSERT_EQ(1000, my_find_net_extrema(s.get(), GkVector3d(0.4, 0.4, 0), 2, nd, ni, fd, fi, nc, fc));
    ASSERT_EQ(2UL, nc);
    ASSERT_EQ(2UL, fc);
    EXPECT_NEAR(0.32, nd[0], 1e-15);
    EXPECT_EQ(0UL, ni[0][0]);
    EXPECT_EQ(0UL, ni[0][1]);
    // (0, 1) and (1, 0) are equally near: the one visited first stays in front.
    EXPECT_NEAR(0.52, nd[1], 1e-15);
    EXPECT_EQ(0UL, ni[1][0]);
    EXPECT_EQ(1UL, ni[1][1]);
    EXPECT_NEAR(13.52, fd[0], 1e-12);
    EXPECT_EQ(3UL, fi[0][0]);
    EXPECT_EQ(3UL, fi[0][1]);
    EXPECT_NEAR(9.32, fd[1], 1e-12);
    EXPECT_EQ(2UL, fi[1][0]);
    EXPECT_EQ(3UL, fi[1][1]);
}

TEST(MyNurbsSrfNet, ExtremaOfARationalNetUseEuclideanPoints)
{
    SurfacePtr s = Net(1, 1, {GkVector3d(0, 0, 0), GkVector3d(0, 1, 0), GkVector3d(1, 0, 0), GkVector3d(5, 5, 0)},
                       {1, 2, 4, 8});
    double nd[4], fd[4];
    unsigned long ni[4][2], fi[4][2];
    unsigned long nc = 0, fc = 0;
    ASSERT_EQ(1000, my_find_net_extrema(s.get(), GkVector3d(0, 0, 0), 4, nd, ni, fd, fi, nc, fc));
    EXPECT_EQ(4UL, nc);
    EXPECT_EQ(50.0, fd[0]);
    EXPECT_EQ(1.0, nd[1]);
    EXPECT_EQ(50.0, nd[3]);
}

// ---------------------------------------------------------------------------
// Partial nets

TEST(MyNurbsSrfNet, PartialNetRectangleMustBeOpenAndInside)
{
    SurfacePtr s = Grid(3, 3);
    GkVector3d a, b, c, d;
    for (auto r : {std::vector<unsigned long>{1, 0, 1, 3}, std::vector<unsigned long>{0, 2, 3, 2},
                   std::vector<unsigned long>{0, 0, 4, 3}, std::vector<unsigned long>{0, 0, 3, 7}}) {
        ReportCapture capture;
        EXPECT_EQ(1001, my_compute_partial_net_constants(s.get(), r[0], r[1], r[2], r[3], nullptr, nullptr, a, b, c,
                                                         d, nullptr, nullptr, nullptr, nullptr));
        EXPECT_EQ(1, capture.Count(1001));
    }
}

TEST(MyNurbsSrfNet, PlanarPartialNetIsFlatWithItsBoxAndCorners)
{
    SurfacePtr s = Grid(3, 3);
    GkExtent3d extent;
    GkPseudoBox box;
    GkVector3d p00, p10, p01, p11;
    Measures m;
    ASSERT_EQ(1000, my_compute_partial_net_constants(s.get(), 1, 0, 3, 2, &extent, &box, p00, p10, p01, p11, &m.fu,
                                                     &m.fv, &m.tu, &m.tv));
    EXPECT_EQ(0.0, m.fu);
    EXPECT_EQ(0.0, m.fv);
    EXPECT_EQ(0.0, m.tu);
    EXPECT_EQ(0.0, m.tv);
    EXPECT_EQ(1.0, p00.x);
    EXPECT_EQ(3.0, p10.x);
    EXPECT_EQ(2.0, p01.y);
    EXPECT_EQ(3.0, p11.x);
    EXPECT_EQ(2.0, p11.y);
    EXPECT_EQ(1.0, extent.GetMin().x);
    EXPECT_EQ(3.0, extent.GetMax().x);
    EXPECT_EQ(2.0, extent.GetMax().y);
    // su = (-4, 0, 0), sv = (0, -4, 0): the box frame is -x, -y, +z.
    GkVector3d e0, e1, e2;
    box.GetBasis(e0, e1, e2);
    EXPECT_NEAR(-1.0, e0.x, 1e-15);
    EXPECT_NEAR(-1.0, e1.y, 1e-15);
    EXPECT_NEAR(1.0, e2.z, 1e-15);
    GkExtent1d i0, i1, i2;
    box.GetIntervals(i0, i1, i2);
    EXPECT_NEAR(-3.0, i0.GetMin(), 1e-15);
    EXPECT_NEAR(-1.0, i0.GetMax(), 1e-15);
}

TEST(MyNurbsSrfNet, PartialNetTurningFlatnessPolesAndRepeats)
{
    // Row 0 bends by 90 degrees; row 1 is a pole; row 2 repeats a point.
    std::vector<GkVector3d> pts = {GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(1, 1, 0), GkVector3d(1, 1, 0),
                                   GkVector3d(5, 5, 5), GkVector3d(5, 5, 5), GkVector3d(5, 5, 5), GkVector3d(5, 5, 5),
                                   GkVector3d(0, 0, 1), GkVector3d(1, 0, 1), GkVector3d(1, 0, 1), GkVector3d(1, 1, 1)};
    SurfacePtr s = Net(2, 3, pts);
    GkExtent3d extent;
    GkVector3d a, b, c, d;
    Measures m;
    ASSERT_EQ(1000, my_compute_partial_net_constants(s.get(), 0, 0, 2, 3, &extent, nullptr, a, b, c, d, nullptr,
                                                     &m.fv, nullptr, &m.tv));
    // Row 0 turns 90 degrees before its repeated end point stops the scan; row
    // 2 stops at its repeat after one step; the pole is skipped.
    EXPECT_NEAR(90.0, m.tv, 1e-12);
    EXPECT_NEAR(std::sqrt(0.5), m.fv, 1e-15);
    EXPECT_EQ(5.0, extent.GetMax().z);
    // The whole net passes over the repeat: row 2 turns 90 degrees too, and
    // its last point is measured.
    Measures w;
    int twisted = 0;
    ASSERT_EQ(1000, my_compute_net_constants(nullptr, nullptr, s.get(), nullptr, &w.fv, nullptr, &w.tv, twisted));
    EXPECT_NEAR(90.0, w.tv, 1e-12);
    EXPECT_NEAR(std::sqrt(0.5), w.fv, 1e-15);
    EXPECT_EQ(0, twisted);
}

TEST(MyNurbsSrfNet, RepeatedPointStopsOnlyThePartialScan)
{
    // 0 -> 1 -> 1 (repeat) -> up -> right: the partial scan stops at the repeat,
    // the whole-net scan turns twice.
    std::vector<GkVector3d> pts = {GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(1, 0, 0), GkVector3d(1, 1, 0),
                                   GkVector3d(2, 1, 0), GkVector3d(0, 0, 3), GkVector3d(1, 0, 3), GkVector3d(2, 0, 3),
                                   GkVector3d(3, 0, 3), GkVector3d(4, 0, 3)};
    SurfacePtr s = Net(1, 4, pts);
    GkVector3d a, b, c, d;
    Measures partial, whole;
    ASSERT_EQ(1000, my_compute_partial_net_constants(s.get(), 0, 0, 1, 4, nullptr, nullptr, a, b, c, d, nullptr,
                                                     nullptr, nullptr, &partial.tv));
    EXPECT_EQ(0.0, partial.tv);
    int twisted = 0;
    ASSERT_EQ(1000, my_compute_net_constants(nullptr, nullptr, s.get(), nullptr, nullptr, nullptr, &whole.tv, twisted));
    EXPECT_NEAR(180.0, whole.tv, 1e-12);
}

// ---------------------------------------------------------------------------
// Whole nets

// The one-pass measures of a surface tree's patch give, bit for bit, the
// whole-net box and oriented box of the partial measures, the flatness of the
// net constants (decisive unless the net is straight along every line, whose
// twist test is left to them) and the oriented box's thickness; a net too
// large for one Euclidean copy gets the boxes alone.
TEST(MyNurbsSrfNet, OnePassMeasuresMatchTheSeparateOnes)
{
    const double w = std::cos(PI / 8.0);
    std::vector<GkVector3d> arc, bump, wide;
    for (int i = 0; i <= 2; ++i)
        for (int j = 0; j <= 2; ++j) {
            const double a = PI / 8.0 * i, b = PI / 8.0 * j;
            const double r = 3.0 + (j == 1 ? 1.0 / w : 1.0) * std::cos(b);
            arc.push_back(GkVector3d(r * std::cos(a) / (i == 1 ? w : 1.0), r * std::sin(a) / (i == 1 ? w : 1.0),
                                     std::sin(b) / (j == 1 ? w : 1.0)));
        }
    for (int i = 0; i <= 3; ++i)
        for (int j = 0; j <= 3; ++j)
            bump.push_back(GkVector3d(i + 0.1 * j, j, 0.3 * std::sin(1.0 + i * j)));
    for (int i = 0; i <= 8; ++i)
        for (int j = 0; j <= 8; ++j)
            wide.push_back(GkVector3d(i, j, 0.01 * i * j));
    std::vector<double> weights;
    for (int i = 0; i <= 2; ++i)
        for (int j = 0; j <= 2; ++j)
            weights.push_back((i == 1 ? w : 1.0) * (j == 1 ? w : 1.0));
    struct Case {
        const char* name;
        SurfacePtr net;
        int decisive;
    };
    Case cases[] = {{"rational torus patch", Net(2, 2, arc, weights), 1},
                    {"bicubic bump", Net(3, 3, bump), 1},
                    {"straight grid", Grid(2, 3), 0},
                    {"eight by eight", Grid(7, 7), 0},
                    {"nine by nine, too large", Net(8, 8, wide), 0}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        const qd_surface* s = c.net.get();
        GkExtent3d box;
        GkPseudoBox oriented;
        GkVector3d p00, p10, p01, p11;
        ASSERT_EQ(1000, my_compute_partial_net_constants(s, 0, 0, (unsigned long)s->net->last_u,
                                                         (unsigned long)s->net->last_v, &box, &oriented, p00, p10,
                                                         p01, p11, nullptr, nullptr, nullptr, nullptr));
        Measures m;
        int twisted = 0;
        ASSERT_EQ(1000, my_compute_net_constants(nullptr, nullptr, s, &m.fu, &m.fv, nullptr, nullptr, twisted));
        GkExtent3d box1;
        GkPseudoBox oriented1;
        double fu = -1.0, fv = -1.0, thickness = -1.0;
        int decisive = -1;
        ASSERT_EQ(1000, my_compute_net_boxes_and_flatness(s, &box1, &oriented1, fu, fv, decisive));
        ASSERT_EQ(1000, my_compute_net_thickness(s, thickness));
        EXPECT_EQ(c.decisive, decisive);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(box.GetMin()[k], box1.GetMin()[k]);
            EXPECT_EQ(box.GetMax()[k], box1.GetMax()[k]);
        }
        GkVector3d e[3], e1[3];
        oriented.GetBasis(e[0], e[1], e[2]);
        oriented1.GetBasis(e1[0], e1[1], e1[2]);
        GkExtent1d in[3], in1[3];
        oriented.GetIntervals(in[0], in[1], in[2]);
        oriented1.GetIntervals(in1[0], in1[1], in1[2]);
        for (int a = 0; a < 3; ++a) {
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(e[a][k], e1[a][k]);
            EXPECT_EQ(in[a].GetMin(), in1[a].GetMin());
            EXPECT_EQ(in[a].GetMax(), in1[a].GetMax());
        }
        EXPECT_EQ(in[2].GetLength(), thickness);
        if (decisive) {
            EXPECT_EQ(m.fu, fu);
            EXPECT_EQ(m.fv, fv);
        }
    }
}

// A net's thickness is its oriented box's third interval, bit for bit, also
// where the corners leave the box's basis in doubt: sides along one line
// (the basis then turns to a world axis), a first side of zero length (the
// box keeps its own basis), sides a hair from parallel on either side of
// where the third direction is taken on its own, and a net too large for it.
TEST(MyNurbsSrfNet, ThicknessIsTheOrientedBoxsThirdIntervalWhateverTheCorners)
{
    struct Case {
        const char* name;
        GkVector3d p00, p10, p01, p11;
        double scale;
    };
    const Case cases[] = {
        {"unit square", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, 1.0},
        {"tilted", {0.1, -0.2, 0.3}, {1.3, 0.1, -0.4}, {-0.2, 1.1, 0.5}, {1.4, 1.2, 0.9}, 1.0},
        {"corners on one line", {0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {3, 3, 0}, 1.0},
        {"first side of zero length", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 1, 0}, 1.0},
        {"sides 1e-11 from parallel", {0, 0, 0}, {1, 0, 0}, {1, 1e-11, 0}, {2, 1e-11, 0}, 1.0},
        {"sides 1e-9 from parallel", {0, 0, 0}, {1, 0, 0}, {1, 1e-9, 0}, {2, 1e-9, 0}, 1.0},
        {"beyond 1e150", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, 1e160},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // A biquadratic net over the corners, its middle raised by a quarter.
        std::vector<GkVector3d> pts;
        for (int i = 0; i <= 2; ++i)
            for (int j = 0; j <= 2; ++j) {
                const double u = 0.5 * i, v = 0.5 * j;
                GkVector3d p = (1 - u) * (1 - v) * c.p00 + u * (1 - v) * c.p10 + (1 - u) * v * c.p01 + u * v * c.p11;
                if (i == 1 && j == 1)
                    p = p + GkVector3d(0.0, 0.0, 0.25);
                pts.push_back(c.scale * p);
            }
        SurfacePtr net = Net(2, 2, pts);
        const qd_surface* s = net.get();
        GkExtent3d box;
        GkPseudoBox oriented;
        GkVector3d p00, p10, p01, p11;
        ASSERT_EQ(1000, my_compute_partial_net_constants(s, 0, 0, 2, 2, &box, &oriented, p00, p10, p01, p11, nullptr,
                                                         nullptr, nullptr, nullptr));
        GkExtent1d in[3];
        oriented.GetIntervals(in[0], in[1], in[2]);
        double thickness = -1.0;
        ASSERT_EQ(1000, my_compute_net_thickness(s, thickness));
        EXPECT_EQ(in[2].GetLength(), thickness);
    }
    // Across the unit square the third direction is the z axis: the raised
    // middle alone stands off the plane.
    SurfacePtr square = Net(2, 2,
                            {{0, 0, 0}, {0, 0.5, 0}, {0, 1, 0}, {0.5, 0, 0}, {0.5, 0.5, 0.25}, {0.5, 1, 0}, {1, 0, 0},
                             {1, 0.5, 0}, {1, 1, 0}});
    double thickness = -1.0;
    ASSERT_EQ(1000, my_compute_net_thickness(square.get(), thickness));
    EXPECT_EQ(0.25, thickness);
}

// A patch's turning measured with its boxes fills the memo as the memo's
// own measure does, to the bit, whatever the net: a pole (a row of one
// point), a line closing on itself, a fold, steps shorter than the
// degenerate length; every request answered from it is then a fresh
// measure's, twist included. The boxes and flatness stay as without it; a
// net too large to be held leaves the memo unmeasured.
TEST(MyNurbsSrfNet, TurningMeasuredWithTheBoxesIsTheMemosOwn)
{
    const double w = std::cos(PI / 8.0);
    std::vector<GkVector3d> arc, pole, closed, fold, tiny, twist, wide;
    std::vector<double> weights;
    for (int i = 0; i <= 2; ++i)
        for (int j = 0; j <= 2; ++j) {
            const double a = PI / 8.0 * i, b = PI / 8.0 * j;
            const double r = 3.0 + (j == 1 ? 1.0 / w : 1.0) * std::cos(b);
            arc.push_back(GkVector3d(r * std::cos(a) / (i == 1 ? w : 1.0), r * std::sin(a) / (i == 1 ? w : 1.0),
                                     std::sin(b) / (j == 1 ? w : 1.0)));
            weights.push_back((i == 1 ? w : 1.0) * (j == 1 ? w : 1.0));
            pole.push_back(i == 0 ? GkVector3d(0, 0, 1) : GkVector3d(i * std::cos(b), i * std::sin(b), 1.0 - i));
            closed.push_back(GkVector3d(j == 1 ? 1.0 : 0.0, i, j == 1 ? 0.5 : 0.0));
            fold.push_back(GkVector3d(j == 2 ? 0.2 : j, i + (j == 2 ? 0.1 : 0.0), 0.05 * i * j));
            tiny.push_back(GkVector3d(i + (j == 1 ? 1e-9 : j), j == 1 ? 1e-9 : 0.3 * j, 0.0));
        }
    for (int i = 0; i <= 1; ++i)
        for (int j = 0; j <= 1; ++j)
            twist.push_back(GkVector3d(i, j, i * j));
    for (int i = 0; i <= 8; ++i)
        for (int j = 0; j <= 8; ++j)
            wide.push_back(GkVector3d(i, j, 0.01 * i * j));
    struct Case {
        const char* name;
        SurfacePtr net;
        int held;
    };
    Case cases[] = {{"rational torus patch", Net(2, 2, arc, weights), 1},
                    {"pole", Net(2, 2, pole), 1},
                    {"closed lines", Net(2, 2, closed), 1},
                    {"fold", Net(2, 2, fold), 1},
                    {"degenerate steps", Net(2, 2, tiny), 1},
                    {"twisted bilinear", Net(1, 1, twist), 1},
                    {"straight grid", Grid(3, 2), 1},
                    {"nine by nine, too large", Net(8, 8, wide), 0}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        const qd_surface* s = c.net.get();
        GkExtent3d plain, with;
        double fu = -1.0, fv = -1.0, gu = -2.0, gv = -2.0;
        int decisive = -1, decisiveWith = -2;
        my_NetMeasureMemo boxes{};
        ASSERT_EQ(1000, my_compute_net_boxes_and_flatness(s, &plain, nullptr, fu, fv, decisive));
        ASSERT_EQ(1000, my_compute_net_boxes_and_flatness(s, &with, nullptr, gu, gv, decisiveWith, &boxes));
        EXPECT_EQ(decisive, decisiveWith);
        EXPECT_EQ(fu, gu);
        EXPECT_EQ(fv, gv);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(plain.GetMin()[k], with.GetMin()[k]);
            EXPECT_EQ(plain.GetMax()[k], with.GetMax()[k]);
        }
        EXPECT_EQ(c.held, boxes.measured);
        if (!c.held)
            continue;
        my_NetMeasureMemo own{};
        Measures m;
        int twisted = 0;
        ASSERT_EQ(1000, my_compute_net_constants_memo(nullptr, nullptr, s, &own, &m.fu, &m.fv, &m.tu, &m.tv, twisted));
        EXPECT_EQ(own.flatness2_u, boxes.flatness2_u);
        EXPECT_EQ(own.flatness2_v, boxes.flatness2_v);
        EXPECT_EQ(own.turning_u, boxes.turning_u);
        EXPECT_EQ(own.turning_v, boxes.turning_v);
        Measures kept;
        int keptTwisted = 0;
        ASSERT_EQ(1000, my_compute_net_constants_memo(nullptr, nullptr, s, &boxes, &kept.fu, &kept.fv, &kept.tu,
                                                      &kept.tv, keptTwisted));
        EXPECT_EQ(m.fu, kept.fu);
        EXPECT_EQ(m.fv, kept.fv);
        EXPECT_EQ(m.tu, kept.tu);
        EXPECT_EQ(m.tv, kept.tv);
        // The flatness kept alone: the turning measured afterwards by itself
        // is the one measured with it.
        my_NetMeasureMemo flat{};
        double hu = -3.0, hv = -3.0;
        int decisiveFlat = -3;
        ASSERT_EQ(1000, my_compute_net_boxes_and_flatness(s, nullptr, nullptr, hu, hv, decisiveFlat, &flat, 0.0,
                                                          nullptr, true));
        EXPECT_EQ(0, flat.measured);
        EXPECT_EQ(1, flat.flatness_known);
        EXPECT_EQ(fu, hu);
        EXPECT_EQ(fv, hv);
        EXPECT_EQ(decisive, decisiveFlat);
        Measures later;
        int laterTwisted = 0;
        ASSERT_EQ(1000, my_compute_net_constants_memo(nullptr, nullptr, s, &flat, &later.fu, &later.fv, &later.tu,
                                                      &later.tv, laterTwisted));
        EXPECT_EQ(twisted, laterTwisted);
        EXPECT_EQ(m.fu, later.fu);
        EXPECT_EQ(m.fv, later.fv);
        EXPECT_EQ(m.tu, later.tu);
        EXPECT_EQ(m.tv, later.tv);
        EXPECT_EQ(own.flatness2_u, flat.flatness2_u);
        EXPECT_EQ(own.flatness2_v, flat.flatness2_v);
        EXPECT_EQ(own.turning_u, flat.turning_u);
        EXPECT_EQ(own.turning_v, flat.turning_v);
        EXPECT_EQ(twisted, keptTwisted);
    }
}

TEST(MyNurbsSrfNet, PlanarBilinearNetIsFlatAndNotTwisted)
{
    SurfacePtr s = Grid(1, 1);
    Measures m;
    int twisted = 0;
    ASSERT_EQ(1000, my_compute_net_constants(nullptr, nullptr, s.get(), &m.fu, &m.fv, &m.tu, &m.tv, twisted));
    EXPECT_EQ(0.0, m.fu);
    EXPECT_EQ(0.0, m.fv);
    EXPECT_EQ(0.0, m.tu);
    EXPECT_EQ(0.0, m.tv);
    EXPECT_EQ(0, twisted);
}

TEST(MyNurbsSrfNet, TwistedBilinearNetReportsTheCentreAngle)
{
    // The u edge (length 2) is the longer one: u takes the twist.
    SurfacePtr s = Net(1, 1, {GkVector3d(0, 0, 0), GkVector3d(0, 1, 0), GkVector3d(2, 0, 0), GkVector3d(2, 1, 0.01)});
    Measures m;
    int twisted = 0;
    ASSERT_EQ(1000, my_compute_net_constants(nullptr, nullptr, s.get(), &m.fu, &m.fv, &m.tu, &m.tv, twisted));
    EXPECT_EQ(1, twisted);
    GkVector3d const M(1, 0.5, 0.0025);
    GkVector3d const a = M - GkVector3d(0, 0, 0);
    GkVector3d const b = M - GkVector3d(2, 1, 0.01);
    double const angle = std::acos(a.Dot(b) / (a.Length() * b.Length())) * 180.0 / PI;
    EXPECT_NEAR(angle, m.tu, 1e-9);
    EXPECT_GT(m.tu, 179.0);
    EXPECT_NEAR(0.01, m.fu, 1e-15);
    EXPECT_EQ(0.0, m.tv);
    EXPECT_EQ(0.0, m.fv);
}

// The twist is read at the corners of the net however it is stored: weighted
// points, a domain other than the unit square, a degree-elevated net and
// corners at signed zeros all give the plain bilinear net's twist.
TEST(MyNurbsSrfNet, TwistIsTheSameForEveryStorageOfTheCorners)
{
    double const c = 0.01;
    auto bilinear = [c](double u, double v) { return GkVector3d(2.0 * u, v, c * u * v); };
    std::vector<GkVector3d> linear, quadratic, signedZero;
    for (int i = 0; i <= 1; ++i)
        for (int j = 0; j <= 1; ++j)
            linear.push_back(bilinear(i, j));
    for (int i = 0; i <= 2; ++i)
        for (int j = 0; j <= 2; ++j)
            quadratic.push_back(bilinear(i / 2.0, j / 2.0));
    signedZero = linear;
    signedZero[0] = GkVector3d(-0.0, -0.0, -0.0);
    SurfacePtr shifted = Net(1, 1, linear);
    for (int k = 0; k <= 3; ++k) {
        shifted->knotvector_u->knots[k] = k <= 1 ? 2.0 : 5.0;
        shifted->knotvector_v->knots[k] = k <= 1 ? -1.0 : 3.0;
    }
    struct Case {
        const char* name;
        SurfacePtr net;
    };
    Case cases[] = {{"plain", Net(1, 1, linear)},
                    {"weighted", Net(1, 1, linear, {2.0, 2.0, 2.0, 2.0})},
                    {"shifted domain", std::move(shifted)},
                    {"degree 2", Net(2, 2, quadratic)},
                    {"signed zeros", Net(1, 1, signedZero)}};
    Measures first;
    for (Case& one : cases) {
        SCOPED_TRACE(one.name);
        Measures m;
        int twisted = 0;
        ASSERT_EQ(1000, my_compute_net_constants(nullptr, nullptr, one.net.get(), &m.fu, &m.fv, &m.tu, &m.tv, twisted));
        EXPECT_EQ(1, twisted);
        EXPECT_NEAR(c, m.fu, 1e-15);
        EXPECT_EQ(0.0, m.fv);
        EXPECT_EQ(0.0, m.tv);
        if (&one == &cases[0])
            first = m;
        EXPECT_NEAR(first.tu, m.tu, 1e-9);
        EXPECT_GT(m.tu, 179.0);
    }
}

TEST(MyNurbsSrfNet, TwistTestEvaluationFailureIsReportedAndReturned)
{
    // A flat, straight net reaches the twist test, whose corner evaluation
    // refuses the degree: the measures stop there with the evaluator's status.
    SurfacePtr s = Grid(1, 1);
    s->degree_u = 32;
    Measures m;
    int twisted = 0;
    ReportCapture capture;
    EXPECT_EQ(1001, my_compute_net_constants(nullptr, nullptr, s.get(), &m.fu, &m.fv, &m.tu, &m.tv, twisted));
    EXPECT_EQ(1, capture.Count(QD_ERR_DEGREE));
    EXPECT_EQ(2, capture.Count(1001)); // the surface object, then the measures
    EXPECT_EQ(0, twisted);
    // Without wanted outputs there is no twist test and nothing fails.
    capture.Clear();
    EXPECT_EQ(1000, my_compute_net_constants(nullptr, nullptr, s.get(), nullptr, nullptr, nullptr, nullptr, twisted));
    EXPECT_TRUE(capture.codes.empty());
}

TEST(MyNurbsSrfNet, QuarterCircleRowTurnsNinetyDegrees)
{
    double const h = std::sqrt(0.5);
    SurfacePtr s = Net(1, 2,
                       {GkVector3d(2, 0, 0), GkVector3d(2, 2, 0), GkVector3d(0, 2, 0), GkVector3d(2, 0, 1),
                        GkVector3d(2, 2, 1), GkVector3d(0, 2, 1)},
                       {1, h, 1, 1, h, 1});
    Measures m;
    int twisted = 0;
    ASSERT_EQ(1000, my_compute_net_constants(nullptr, nullptr, s.get(), &m.fu, &m.fv, &m.tu, &m.tv, twisted));
    EXPECT_NEAR(90.0, m.tv, 1e-12);
    EXPECT_NEAR(std::sqrt(2.0), m.fv, 1e-14);
    EXPECT_EQ(0.0, m.tu);
}

TEST(MyNurbsSrfNet, SampledSurfaceJoinsTheMaxima)
{
    SurfacePtr s = Grid(1, 1);
    Arch arch;
    arch.OnStack(nullptr);
    GkExtent2d const box(GkVector2d(0, 0), GkVector2d(1, 1));
    Measures m;
    int twisted = 0;
    ASSERT_EQ(1000, my_compute_net_constants(&arch, &box, s.get(), &m.fu, &m.fv, &m.tu, &m.tv, twisted));
    // Along u the arch rises 1 above its chord; along v it is straight.
    EXPECT_NEAR(1.0, m.fu, 1e-15);
    EXPECT_EQ(0.0, m.fv);
    EXPECT_GT(m.tu, 90.0);
    EXPECT_EQ(0.0, m.tv);
    EXPECT_EQ(0, twisted);

    ReportCapture capture;
    EXPECT_EQ(1006, my_compute_net_constants(&arch, nullptr, s.get(), &m.fu, nullptr, nullptr, nullptr, twisted));
    EXPECT_EQ(1, capture.Count(1006));
    arch.status = 1007;
    EXPECT_EQ(1007, my_compute_net_constants(&arch, &box, s.get(), &m.fu, nullptr, nullptr, nullptr, twisted));
}

TEST(MyNurbsSrfNet, MemoAnswersEveryRequestAsAFreshMeasure)
{
    // A twisted net (the twist replaces its u measures only where the
    // request leaves the lines straight), a rational arc, a net with its
    // sampled surface, a flat grid; each memo answers the sixteen requests
    // in two orders after whatever it was asked before.
    double const h = std::sqrt(0.5);
    SurfacePtr twisted = Net(1, 1, {GkVector3d(0, 0, 0), GkVector3d(0, 1, 0), GkVector3d(2, 0, 0), GkVector3d(2, 1, 0.01)});
    SurfacePtr arc = Net(1, 2,
                         {GkVector3d(2, 0, 0), GkVector3d(2, 2, 0), GkVector3d(0, 2, 0), GkVector3d(2, 0, 1),
                          GkVector3d(2, 2, 1), GkVector3d(0, 2, 1)},
                         {1, h, 1, 1, h, 1});
    SurfacePtr square = Grid(1, 1);
    SurfacePtr flat = Grid(3, 2);
    Arch arch;
    arch.OnStack(nullptr);
    GkExtent2d const box(GkVector2d(0, 0), GkVector2d(1, 1));
    struct Case {
        qd_surface* net;
        GkSurface* surface;
    } const cases[] = {{twisted.get(), nullptr}, {arc.get(), nullptr}, {square.get(), &arch}, {flat.get(), nullptr}};
    for (Case const& c : cases) {
        for (int order = 0; order < 2; ++order) {
            my_NetMeasureMemo memo{};
            for (int step = 0; step < 16; ++step) {
                int const mask = order ? 15 - step : step;
                Measures fresh, kept;
                auto out = [mask](Measures& m, int bit, double Measures::*field) {
                    return (mask & bit) ? &(m.*field) : nullptr;
                };
                int freshTwisted = 0, keptTwisted = 0;
                GkExtent2d const* b = c.surface ? &box : nullptr;
                ASSERT_EQ(1000, my_compute_net_constants(c.surface, b, c.net, out(fresh, 1, &Measures::fu),
                                                         out(fresh, 2, &Measures::fv), out(fresh, 4, &Measures::tu),
                                                         out(fresh, 8, &Measures::tv), freshTwisted));
                ASSERT_EQ(1000, my_compute_net_constants_memo(c.surface, b, c.net, &memo, out(kept, 1, &Measures::fu),
                                                              out(kept, 2, &Measures::fv), out(kept, 4, &Measures::tu),
                                                              out(kept, 8, &Measures::tv), keptTwisted));
                EXPECT_EQ(fresh.fu, kept.fu) << mask;
                EXPECT_EQ(fresh.fv, kept.fv) << mask;
                EXPECT_EQ(fresh.tu, kept.tu) << mask;
                EXPECT_EQ(fresh.tv, kept.tv) << mask;
                EXPECT_EQ(freshTwisted, keptTwisted) << mask;
            }
        }
    }
    // The twisted net asked only its turning takes the twist's angle.
    my_NetMeasureMemo memo{};
    Measures m;
    int flag = 0;
    ASSERT_EQ(1000, my_compute_net_constants_memo(nullptr, nullptr, twisted.get(), &memo, nullptr, nullptr, &m.tu,
                                                  &m.tv, flag));
    EXPECT_EQ(1, flag);
    EXPECT_GT(m.tu, 179.0);
}

namespace {

// The control polygon of degree d that turns by theta degrees in d - 1 equal
// turns, its steps of length one, in the plane spanned by x and y.
std::vector<GkVector3d> Bent(int d, double theta, GkVector3d const& x, GkVector3d const& y)
{
    std::vector<GkVector3d> p(1, GkVector3d(0, 0, 0));
    double const turn = d > 1 ? theta / (d - 1) * PI / 180.0 : 0.0;
    for (int k = 0; k < d; ++k)
        p.push_back(p.back() + x * std::cos(k * turn) + y * std::sin(k * turn));
    return p;
}

} // namespace

// A net is let off its flatness only when no line of it can bow by the
// chord (its extent's diagonal under half the chord) and the flatness would
// be decisive (some line bowed past the straightness tolerance, 1e-6 here):
// then its extent is the boxes' own.
TEST(MyNurbsSrfNet, ExtentWithinChordOnlyWhereTheFlatnessCannotMatter)
{
    // A 3 x 3 net over 0.1 x 0.1 whose middle point rises by h, diagonal
    // sqrt(0.02 + h * h); a chord of 0.5 leaves room up to 0.25.
    struct Case {
        double h, chord;
        int within;
    } const cases[] = {
        {0.01, 0.5, 1},   // bowed and small: let off
        {0.01, 0.28, 0},  // diagonal 0.1418 over half the chord 0.14
        {0.01, 0.29, 1},  // under half of 0.29
        {0.0, 0.5, 0},    // straight along every line: the twist test decides
        {1e-7, 0.5, 0},   // bowed under the straightness tolerance
        {1e-5, 0.5, 1},   // bowed past it
        {0.01, 0.0, 0},   // no chord
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.h << " " << c.chord);
        std::vector<GkVector3d> pts;
        for (int i = 0; i <= 2; ++i)
            for (int j = 0; j <= 2; ++j)
                pts.push_back(GkVector3d(0.05 * i, 0.05 * j, i == 1 && j == 1 ? c.h : 0.0));
        SurfacePtr const s = Net(2, 2, pts);
        GkExtent3d extent, boxes;
        double lu = -1, lv = -1, fu = -1, fv = -1;
        int within = -1, letDecisive = -1, decisive = -1;
        ASSERT_EQ(1000, my_compute_net_boxes_and_flatness(s.get(), &extent, nullptr, lu, lv, letDecisive, nullptr,
                                                          c.chord, &within));
        ASSERT_EQ(1000, my_compute_net_boxes_and_flatness(s.get(), &boxes, nullptr, fu, fv, decisive));
        EXPECT_EQ(c.within, within);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(boxes.GetMin()[k], extent.GetMin()[k]);
            EXPECT_EQ(boxes.GetMax()[k], extent.GetMax()[k]);
        }
        if (!within) {
            // Measured as without the chord.
            EXPECT_EQ(fu, lu);
            EXPECT_EQ(fv, lv);
            EXPECT_EQ(decisive, letDecisive);
            continue;
        }
        EXPECT_EQ(0.0, lu);
        EXPECT_EQ(0.0, lv);
        EXPECT_EQ(0, letDecisive);
        EXPECT_EQ(1, decisive);
        EXPECT_LT(2.0 * fu, c.chord);
        EXPECT_LT(2.0 * fv, c.chord);
    }
    // A net asked for its oriented box or its turning too, or too large to
    // be held, is measured whole.
    std::vector<GkVector3d> pts;
    for (int i = 0; i <= 2; ++i)
        for (int j = 0; j <= 2; ++j)
            pts.push_back(GkVector3d(0.05 * i, 0.05 * j, i == 1 && j == 1 ? 0.01 : 0.0));
    SurfacePtr const s = Net(2, 2, pts);
    SurfacePtr const big = Grid(8, 8);
    GkExtent3d extent;
    GkPseudoBox box;
    my_NetMeasureMemo memo{};
    double fu = 0, fv = 0;
    int decisive = 0, within = -1;
    ASSERT_EQ(1000, my_compute_net_boxes_and_flatness(s.get(), &extent, &box, fu, fv, decisive, nullptr, 0.5, &within));
    EXPECT_EQ(0, within);
    EXPECT_EQ(1, decisive);
    within = -1;
    ASSERT_EQ(1000, my_compute_net_boxes_and_flatness(s.get(), &extent, nullptr, fu, fv, decisive, &memo, 0.5, &within));
    EXPECT_EQ(0, within);
    EXPECT_EQ(1, memo.measured);
    within = -1;
    ASSERT_EQ(1000, my_compute_net_boxes_and_flatness(big.get(), &extent, nullptr, fu, fv, decisive, nullptr, 1e6,
                                                      &within));
    EXPECT_EQ(0, within);
}

TEST(MyNurbsSrfNet, TurningSurelyBelowTheLimitOnlyWhereTheMeasureAgrees)
{
    // Translational nets A_i + B_j (rational, so that the Euclidean points
    // are divided out), their u and v lines turning by tu and tv degrees;
    // a limit of 15 degrees. Sure: both below the limit less its margin
    // (0.98) and some step turning by more than 0.002 radians (0.1146
    // degrees), where a nearly straight net is examined for a twist.
    double const limit = 15.0 * PI / 180.0;
    double const angles[] = {0.0, 0.05, 0.3, 5.0, 10.0, 14.5, 14.9, 15.0, 20.0, 90.0};
    int sure = 0;
    for (int d = 2; d <= 3; ++d) {
        for (double tu : angles) {
            for (double tv : angles) {
                for (int pole = 0; pole < 2; ++pole) {
                    std::vector<GkVector3d> const A = Bent(d, tu, GkVector3d(1, 0, 0), GkVector3d(0, 0, 1));
                    std::vector<GkVector3d> const B = Bent(d, tv, GkVector3d(0, 1, 0), GkVector3d(0, 0, -1));
                    std::vector<GkVector3d> pts;
                    std::vector<double> w;
                    for (int i = 0; i <= d; ++i) {
                        for (int j = 0; j <= d; ++j) {
                            // A pole: the first row one point (its line is
                            // not measured), a repeated point in the last
                            // column (its step is passed over).
                            pts.push_back(pole && i == 0 ? A[0] + B[0] : pole && j == d && i == 1 ? A[0] + B[d] : A[i] + B[j]);
                            w.push_back(i % d == 0 && j % d == 0 ? 1.0 : 0.7 + 0.05 * i + 0.02 * j);
                        }
                    }
                    SurfacePtr s = Net(d, d, pts, w);
                    int const answer = my_net_turning_surely_below(s.get(), limit);
                    // The same verdict from the points a patch holds.
                    my_NetPoints held{};
                    EXPECT_EQ(answer, my_net_turning_surely_below(s.get(), limit, &held));
                    Measures m;
                    int twisted = 0;
                    ASSERT_EQ(1000, my_compute_net_constants(nullptr, nullptr, s.get(), nullptr, nullptr, &m.tu, &m.tv, twisted));
                    SCOPED_TRACE(testing::Message() << d << " " << tu << " " << tv << " " << pole);
                    if (answer) {
                        EXPECT_LT(m.tu, 15.0);
                        EXPECT_LT(m.tv, 15.0);
                        EXPECT_EQ(0, twisted);
                        ++sure;
                    }
                    double const most = tu > tv ? tu : tv;
                    if (!pole)
                        EXPECT_EQ(most < 14.7 && most / (d - 1) > 0.1146 ? 1 : 0, answer);
                }
            }
        }
    }
    EXPECT_GT(sure, 40);
    // No room for rounding under a tiny limit; an unreadable net; a net of
    // straight lines (two points each) is left to the measure.
    SurfacePtr arc = Net(2, 2, [] {
        std::vector<GkVector3d> p;
        for (int i = 0; i <= 2; ++i)
            for (int j = 0; j <= 2; ++j)
                p.push_back(GkVector3d(i, j, 0.1 * i * i));
        return p;
    }());
    EXPECT_EQ(1, my_net_turning_surely_below(arc.get(), limit));
    EXPECT_EQ(0, my_net_turning_surely_below(arc.get(), 1e-5));
    EXPECT_EQ(0, my_net_turning_surely_below(nullptr, limit));
    EXPECT_EQ(0, my_net_turning_surely_below(Grid(1, 1).get(), limit));
}

TEST(MyNurbsSrfNet, HeldPointsAnswerAsTheNetItself)
{
    // Each measure with a store the first of them fills and the others read
    // gives what it gives straight from the net; a store is filled only for
    // a net it can take, with the Euclidean points row after row.
    std::vector<GkVector3d> bowl, wide;
    std::vector<double> weights;
    for (int i = 0; i <= 3; ++i)
        for (int j = 0; j <= 3; ++j) {
            bowl.push_back(GkVector3d(i, j + 0.1 * i, 0.2 * (i - 1.5) * (i - 1.5) + 0.1 * j * j));
            weights.push_back(i % 3 == 0 && j % 3 == 0 ? 1.0 : 0.8 + 0.05 * i);
        }
    for (int i = 0; i <= 4; ++i)
        for (int j = 0; j <= 4; ++j)
            wide.push_back(GkVector3d(i, j, 0.05 * i * i - 0.02 * j * j));
    struct Case {
        const char* name;
        SurfacePtr net;
        long held;
    };
    Case cases[] = {{"bicubic", Net(3, 3, bowl), 16},
                    {"rational bicubic", Net(3, 3, bowl, weights), 16},
                    {"straight grid", Grid(2, 3), 12},
                    {"five by five, not held", Net(4, 4, wide), 0}};
    double const limit = 30.0 * PI / 180.0;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        const qd_surface* s = c.net.get();
        for (int first = 0; first < 4; ++first) {
            SCOPED_TRACE(first);
            my_NetPoints held{};
            // The measure that fills the store, then all of them reading it.
            auto run = [&](int which, my_NetPoints* store, std::vector<double>& out) {
                if (which == 0) {
                    GkExtent3d extent;
                    double fu = -1.0, fv = -1.0;
                    int decisive = -1;
                    my_NetMeasureMemo memo{};
                    ASSERT_EQ(1000, my_compute_net_boxes_and_flatness(s, &extent, nullptr, fu, fv, decisive, &memo,
                                                                      0.0, nullptr, false, store));
                    out = {extent.GetMin().x, extent.GetMin().y, extent.GetMin().z, extent.GetMax().x,
                           extent.GetMax().y, extent.GetMax().z, fu, fv, (double)decisive, memo.turning_u,
                           memo.turning_v};
                } else if (which == 1) {
                    out = {(double)my_net_turning_surely_below(s, limit, store)};
                } else if (which == 2) {
                    Measures m;
                    int twisted = 0;
                    my_NetMeasureMemo memo{};
                    ASSERT_EQ(1000, my_compute_net_constants_memo(nullptr, nullptr, s, &memo, &m.fu, &m.fv, &m.tu,
                                                                  &m.tv, twisted, store));
                    out = {m.fu, m.fv, m.tu, m.tv, (double)twisted};
                } else {
                    double thickness = -1.0;
                    ASSERT_EQ(1000, my_compute_net_thickness(s, thickness, store));
                    out = {thickness};
                }
            };
            std::vector<double> plain, kept;
            run(first, &held, kept);
            EXPECT_EQ(c.held, held.count);
            for (long k = 0; k < held.count; ++k) {
                long const m = s->net->last_v + 1;
                double const w = weights.empty() || s->net->rows[k / m][k % m].w == NO_W ? 1.0
                                                                                        : s->net->rows[k / m][k % m].w;
                EXPECT_EQ(s->net->rows[k / m][k % m].x / w, held.points[k].x);
                EXPECT_EQ(s->net->rows[k / m][k % m].z / w, held.points[k].z);
            }
            for (int which = 0; which < 4; ++which) {
                run(which, nullptr, plain);
                run(which, &held, kept);
                EXPECT_EQ(plain, kept) << which;
            }
        }
    }
}

// The small nets of a tree's patches (biquadratic, quadratic by linear
// either way) are measured as any other net: their flatness is the general
// measure's and their turning verdict is the one the net gives unheld, also
// for a pole, a repeated point and a line closing on itself.
TEST(MyNurbsSrfNet, SmallPatchNetsMeasureAsTheGeneralScan)
{
    int const sizes[][2] = {{2, 2}, {1, 2}, {2, 1}, {2, 3}};
    double const limits[] = {5.0, 15.0, 30.0, 90.0};
    int sure = 0;
    for (auto const& size : sizes) {
        int const n = size[0], m = size[1];
        for (int variant = 0; variant < 4; ++variant) {
            std::vector<GkVector3d> pts;
            std::vector<double> weights;
            for (int i = 0; i <= n; ++i)
                for (int j = 0; j <= m; ++j) {
                    pts.push_back(GkVector3d(i, j + 0.1 * i, 0.15 * i * i - 0.1 * j * j + 0.05 * i * j));
                    weights.push_back((i == 0 || i == n) && (j == 0 || j == m) ? 1.0 : 0.8 + 0.05 * i + 0.03 * j);
                }
            auto at = [&](int i, int j) -> GkVector3d& { return pts[(size_t)i * (m + 1) + j]; };
            if (variant == 1) // a pole: the first row one point
                for (int j = 1; j <= m; ++j)
                    at(0, j) = at(0, 0);
            if (variant == 2) // a repeated point in the last row
                at(n, 1) = at(n, 0);
            if (variant == 3) // the last column closing on itself
                at(n, m) = at(0, m);
            SurfacePtr s = Net(n, m, pts, weights);
            SCOPED_TRACE(testing::Message() << n << " by " << m << ", variant " << variant);
            GkExtent3d box;
            GkVector3d p00, p10, p01, p11;
            ASSERT_EQ(1000, my_compute_partial_net_constants(s.get(), 0, 0, (unsigned long)n, (unsigned long)m, &box,
                                                             nullptr, p00, p10, p01, p11, nullptr, nullptr, nullptr,
                                                             nullptr));
            Measures general;
            int twisted = 0;
            ASSERT_EQ(1000, my_compute_net_constants(nullptr, nullptr, s.get(), &general.fu, &general.fv, nullptr,
                                                     nullptr, twisted));
            for (int holding = 0; holding < 2; ++holding) {
                my_NetPoints held{};
                GkExtent3d extent;
                double fu = -1.0, fv = -1.0;
                int decisive = -1;
                my_NetMeasureMemo memo{};
                ASSERT_EQ(1000, my_compute_net_boxes_and_flatness(s.get(), &extent, nullptr, fu, fv, decisive, &memo,
                                                                  0.0, nullptr, true, holding ? &held : nullptr));
                EXPECT_EQ(1, decisive);
                EXPECT_EQ(general.fu, fu);
                EXPECT_EQ(general.fv, fv);
                EXPECT_EQ(1, memo.flatness_known);
                for (int k = 0; k < 3; ++k) {
                    EXPECT_EQ(box.GetMin()[k], extent.GetMin()[k]);
                    EXPECT_EQ(box.GetMax()[k], extent.GetMax()[k]);
                }
            }
            for (double degrees : limits) {
                my_NetPoints held{};
                int const plain = my_net_turning_surely_below(s.get(), degrees * PI / 180.0);
                EXPECT_EQ(plain, my_net_turning_surely_below(s.get(), degrees * PI / 180.0, &held)) << degrees;
                EXPECT_EQ((n + 1) * (m + 1), held.count);
                sure += plain;
            }
        }
    }
    EXPECT_GT(sure, 10);
}

// A biquadratic net's turning verdict from the points a patch holds is the
// one the net gives unheld right at each threshold: its columns turning
// about the limit's share (its rows bent, slightly, everywhere), a single
// point lifted so that only the two lines through it are bent, and a last
// step about the length passed over as degenerate (a sharp turn when it is
// not passed over).
TEST(MyNurbsSrfNet, BiquadraticTurningAtItsThresholdsIsTheNetsOwn)
{
    double const limit = 30.0 * PI / 180.0;
    double const share = 0.98 * limit;
    auto verdicts = [&](std::vector<GkVector3d> const& pts, int& agreed, int& sure) {
        SurfacePtr s = Net(2, 2, pts);
        my_NetPoints held{};
        int const plain = my_net_turning_surely_below(s.get(), limit);
        int const kept = my_net_turning_surely_below(s.get(), limit, &held);
        agreed += plain == kept;
        sure += plain;
    };
    int cases = 0, agreed = 0, sure = 0;
    for (double step : {2e-4, 1e-12}) {
        for (int k = -20; k <= 20; ++k, ++cases) {
            double const theta = share * (1.0 + k * step);
            std::vector<GkVector3d> pts;
            for (int i = 0; i <= 2; ++i)
                for (int j = 0; j <= 2; ++j) {
                    GkVector3d p(0.0, j, j == 1 ? 0.01 : 0.0);
                    if (i >= 1)
                        p = p + GkVector3d(1, 0, 0);
                    if (i == 2)
                        p = p + GkVector3d(std::cos(theta), 0, std::sin(theta));
                    pts.push_back(p);
                }
            verdicts(pts, agreed, sure);
        }
    }
    EXPECT_GT(sure, 0);
    EXPECT_LT(sure, cases);
    {
        std::vector<GkVector3d> pts;
        for (int i = 0; i <= 2; ++i)
            for (int j = 0; j <= 2; ++j)
                pts.push_back(GkVector3d(i, j, i == 1 && j == 1 ? 0.05 : 0.0));
        int lifted = 0;
        verdicts(pts, agreed, lifted);
        ++cases;
        EXPECT_EQ(1, lifted);
    }
    // The last step turns by 60 degrees, away from the origin: its end's
    // scale, not its start's, decides whether it is passed over.
    double const edge = MY_TEST_STEP_TOLERANCE * 1001.0;
    int passed = 0;
    for (int k = -30; k <= 30; ++k, ++cases) {
        double const length = edge + k * 1e-6;
        std::vector<GkVector3d> pts;
        for (int i = 0; i <= 2; ++i)
            for (int j = 0; j <= 2; ++j) {
                GkVector3d p(i == 0 ? -999.0 : -1000.0, j, j == 1 ? 0.01 : 0.0);
                if (i == 2)
                    p = p + length * GkVector3d(-0.5, 0.0, std::sqrt(0.75));
                pts.push_back(p);
            }
        verdicts(pts, agreed, passed);
    }
    EXPECT_GT(passed, 0);
    EXPECT_LT(passed, 61);
    EXPECT_EQ(cases, agreed);
}

// A record without a net, or a net without rows, is refused by each
// measure of a whole net before anything is read through it.
TEST(MyNurbsSrfNet, WholeNetMeasuresRefuseAnUnreadableNet)
{
    cnet rowless = {2, 3, nullptr};
    qd_surface netless = {nullptr, 2, 3, nullptr, nullptr};
    qd_surface empty = {&rowless, 2, 3, nullptr, nullptr};
    for (qd_surface const* s : {(qd_surface const*)nullptr, (qd_surface const*)&netless, (qd_surface const*)&empty}) {
        GkExtent3d extent;
        EXPECT_EQ(1001, my_compute_net_extent(s, extent));
        double fu = 1.0, fv = 1.0;
        int decisive = 1;
        EXPECT_EQ(1001, my_compute_net_boxes_and_flatness(s, &extent, nullptr, fu, fv, decisive));
        double thickness = 1.0;
        EXPECT_EQ(1001, my_compute_net_thickness(s, thickness));
    }
}

TEST(MyNurbsSrfNet, NetExtentIsTheOneItsPointsAddUpTo)
{
    // The extent of the boxes' measure is, to the bit, the one AddPoint3d
    // gathers from the Euclidean points: with signed zeros, a coordinate
    // that is not a number (a test that fails keeps the running value) and
    // coordinates beyond the initial extent.
    double const nan = std::nan("");
    std::vector<GkVector3d> zeros, odd, far;
    for (int i = 0; i <= 2; ++i)
        for (int j = 0; j <= 3; ++j) {
            zeros.push_back(GkVector3d((i + j) % 2 ? -0.0 : 0.0, j % 2 ? 0.0 : -0.0, i == 1 ? -0.0 : 0.0));
            odd.push_back(GkVector3d(i == 1 && j == 2 ? nan : i - j, j == 0 ? nan : 0.5 * j, i * j == 2 ? nan : i));
            far.push_back(GkVector3d(3e20 * (i - 1), -2e21 * j, 1e30 * (i == 2) - 5e25 * (j == 3)));
        }
    // A rational net (its points divided by their weights), one whose first
    // and last points alone reach the extent's corners, and one too large to
    // be copied whole (81 points, read in place) too.
    std::vector<GkVector3d> ends, large;
    for (int i = 0; i <= 2; ++i)
        for (int j = 0; j <= 3; ++j)
            ends.push_back(GkVector3d(i * j - 0.5 * (i + j == 0), -(i + j) + 0.5 * (i + j == 0), 0.25 * (i - j)));
    std::vector<double> weights;
    for (int i = 0; i <= 8; ++i)
        for (int j = 0; j <= 8; ++j)
            large.push_back(GkVector3d(0.1 * i - 0.3, j == 4 ? -0.0 : 0.7 * j * j, i == j ? nan : 1.0 / (i + j + 1)));
    for (int k = 0; k < 12; ++k)
        weights.push_back(0.5 + 0.25 * (k % 3));
    struct Case {
        int n, m;
        std::vector<GkVector3d> const* pts;
        std::vector<double> w;
    };
    Case const cases[] = {{2, 3, &zeros, {}}, {2, 3, &odd, {}}, {2, 3, &far, {}}, {2, 3, &odd, weights},
                          {2, 3, &ends, {}},      {2, 3, &ends, weights},  {8, 8, &large, {}}};
    for (Case const& c : cases) {
        SurfacePtr s = Net(c.n, c.m, *c.pts, c.w);
        GkExtent3d expected;
        for (int i = 0; i <= c.n; ++i)
            for (int j = 0; j <= c.m; ++j) {
                qd_cpoint const& P = s->net->rows[i][j];
                double const w = P.w == NO_W ? 1.0 : P.w;
                expected.AddPoint3d(c.w.empty() ? (*c.pts)[(size_t)i * (c.m + 1) + j]
                                                : GkVector3d(P.x / w, P.y / w, P.z / w));
            }
        GkExtent3d got, alone;
        double fu = 0.0, fv = 0.0;
        int decisive = 0;
        ASSERT_EQ(1000, my_compute_net_boxes_and_flatness(s.get(), &got, nullptr, fu, fv, decisive));
        // The extent alone, for patches no measure will read, is the same.
        ASSERT_EQ(1000, my_compute_net_extent(s.get(), alone));
        for (int k = 0; k < 3; ++k) {
            double const e[2] = {expected.GetMin()[k], expected.GetMax()[k]};
            double const g[2] = {got.GetMin()[k], got.GetMax()[k]};
            double const a[2] = {alone.GetMin()[k], alone.GetMax()[k]};
            EXPECT_EQ(0, memcmp(e, g, sizeof e)) << c.n << " " << k;
            EXPECT_EQ(0, memcmp(e, a, sizeof e)) << c.n << " " << k;
        }
    }
}

TEST(MyNurbsSrfNet, DiagonalSagIsTheMiddlesDistanceAcrossTheCell)
{
    double const R = 10.0, H = 4.0, h = 2.0, r = std::sqrt(0.5);
    // A quarter cylinder of radius R and height H (the rational arc along u):
    // its middle lies on the arc at 45 degrees, a sagitta R (1 - sqrt(1/2))
    // off the plane of both diagonals. Without the weights it would be the
    // parabola's R sqrt(2) / 4.
    SurfacePtr const cylinder = Net(2, 1,
                                    {GkVector3d(R, 0, 0), GkVector3d(R, 0, H), GkVector3d(R, R, 0), GkVector3d(R, R, H),
                                     GkVector3d(0, R, 0), GkVector3d(0, R, H)},
                                    {1, 1, r, r, 1, 1});
    EXPECT_NEAR(R * (1.0 - r), my_net_diagonal_sag(cylinder.get()), 1e-12 * R);
    // A twisted bilinear cell, one corner raised by h: its middle h / 4 from
    // both diagonals' midpoints, along z; across the cell, the normal
    // (-h, -h, 2) of the diagonals takes h / (2 sqrt(2 h^2 + 4)) of it.
    SurfacePtr const twisted =
        Net(1, 1, {GkVector3d(0, 0, 0), GkVector3d(0, 1, 0), GkVector3d(1, 0, 0), GkVector3d(1, 1, h)});
    EXPECT_NEAR(h / (2.0 * std::sqrt(2.0 * h * h + 4.0)), my_net_diagonal_sag(twisted.get()), 1e-15);
    // A flat trapezoid: its middle (35, 50) lies 15 off both diagonals'
    // midpoints, in its own plane.
    std::vector<GkVector3d> trapezoid;
    for (int i = 0; i <= 2; ++i)
        for (int j = 0; j <= 2; ++j)
            trapezoid.push_back(GkVector3d(100.0 * (i / 2.0) * (1.0 - j / 2.0) + 40.0 * (i / 2.0) * (j / 2.0),
                                           100.0 * j / 2.0, 0.0));
    EXPECT_EQ(0.0, my_net_diagonal_sag(Net(2, 2, trapezoid).get()));
    EXPECT_EQ(0.0, my_net_diagonal_sag(nullptr));
}

TEST(MyNurbsSrfNet, DiagonalSagOfARaisedNetIsItsMiddlesRise)
{
    // The unit square's net with its inner points (every point of the
    // inner lines of a degree above one) raised by one: the corners stay in
    // the plane z = 0, and the middle rises by the inner Bernstein values'
    // product at one half (exact in binary), plainly or with equal weights.
    struct Case {
        int n, m;
        double rise;
    };
    Case const cases[] = {{2, 2, 0.25}, {1, 2, 0.5}, {2, 1, 0.5}, {3, 3, 0.5625}, {3, 2, 0.375}, {1, 1, 0.0}};
    for (Case const& c : cases) {
        auto inner = [](int k, int last) { return last == 1 || (k > 0 && k < last); };
        std::vector<GkVector3d> pts;
        for (int i = 0; i <= c.n; ++i)
            for (int j = 0; j <= c.m; ++j)
                pts.push_back(GkVector3d((double)i / c.n, (double)j / c.m,
                                         inner(i, c.n) && inner(j, c.m) && c.n * c.m > 1 ? 1.0 : 0.0));
        EXPECT_EQ(c.rise, my_net_diagonal_sag(Net(c.n, c.m, pts).get())) << c.n << " x " << c.m;
        std::vector<double> const equal(pts.size(), 2.0);
        EXPECT_EQ(c.rise, my_net_diagonal_sag(Net(c.n, c.m, pts, equal).get())) << c.n << " x " << c.m;
    }
}

// ---------------------------------------------------------------------------
// Power basis

namespace {

// Coefficients a[i][j] of u^i v^j (degrees n, m); w empty: non-rational.
SurfacePtr Power(int n, int m, std::vector<GkVector3d> const& a, std::vector<double> const& w = {})
{
    qd_surface* s = my_allocate_nurb_surface(n, m, (short)n, (short)m, 2 * n + 1, 2 * m + 1, nullptr);
    EXPECT_NE(nullptr, s);
    for (int i = 0; i <= n; ++i) {
        for (int j = 0; j <= m; ++j) {
            size_t const k = (size_t)i * (m + 1) + j;
            GkVector3d const P = k < a.size() ? a[k] : GkVector3d(0, 0, 0);
            s->net->rows[i][j] = {P.x, P.y, P.z, w.empty() ? NO_W : w[k]};
        }
    }
    return SurfacePtr(s);
}

struct Derivs {
    qd_point cell[6][6];
    qd_point* rows[6];
    Derivs()
    {
        for (int k = 0; k < 6; ++k) {
            rows[k] = cell[k];
            for (int l = 0; l < 6; ++l)
                cell[k][l] = {777.0, 777.0, 777.0};
        }
    }
};

void ExpectPoint(qd_point const& p, double x, double y, double z, double tol = 1e-14)
{
    EXPECT_NEAR(x, p.x, tol);
    EXPECT_NEAR(y, p.y, tol);
    EXPECT_NEAR(z, p.z, tol);
}

std::vector<GkVector3d> const s_bilinear = {GkVector3d(0, 0, 0), GkVector3d(0, 1, 0), GkVector3d(1, 0, 0),
                                            GkVector3d(0, 0, 1)};

} // namespace

TEST(MyNurbsSrfPower, BilinearCoefficients)
{
    // S = (u, v, uv) evaluated outside [0, 1].
    for (auto w : {std::vector<double>{}, std::vector<double>{1, 0, 0, 0}}) {
        SCOPED_TRACE(w.size());
        SurfacePtr s = Power(1, 1, s_bilinear, w);
        qd_point p;
        ASSERT_EQ(0, my_N_splevn(s.get(), 2, 3, &p));
        ExpectPoint(p, 2, 3, 6);
        Derivs d;
        ASSERT_EQ(0, my_N_splder(s.get(), 2, 3, 0, 2, 2, d.rows));
        ExpectPoint(d.cell[0][0], 2, 3, 6);
        ExpectPoint(d.cell[1][0], 1, 0, 3);
        ExpectPoint(d.cell[0][1], 0, 1, 2);
        ExpectPoint(d.cell[1][1], 0, 0, 1);
        ExpectPoint(d.cell[2][0], 0, 0, 0);
        ExpectPoint(d.cell[2][2], 0, 0, 0);
    }
}

TEST(MyNurbsSrfPower, RationalCoefficientsDivideByTheWeightPolynomial)
{
    // W = (1 + u)(1 + v): x = u / W, z = uv / W.
    SurfacePtr s = Power(1, 1, s_bilinear, {1, 1, 1, 1});
    qd_point p;
    ASSERT_EQ(0, my_N_splevn(s.get(), 2, 3, &p));
    ExpectPoint(p, 2.0 / 12, 3.0 / 12, 6.0 / 12);
    Derivs d;
    ASSERT_EQ(0, my_N_splder(s.get(), 2, 3, 0, 2, 2, d.rows));
    ExpectPoint(d.cell[0][0], 2.0 / 12, 3.0 / 12, 0.5);
    EXPECT_NEAR(1.0 / 36, d.cell[1][0].x, 1e-15);
    EXPECT_NEAR(-1.0 / 24, d.cell[0][1].x, 1e-15);
    EXPECT_NEAR(1.0 / 12, d.cell[1][0].z, 1e-15);
    EXPECT_NEAR(1.0 / 144, d.cell[1][1].z, 1e-15);
    EXPECT_NEAR(-1.0 / 18, d.cell[2][0].z, 1e-15);
}

TEST(MyNurbsSrfPower, TriangularRequestLeavesTheCornerAtZero)
{
    // S.z = u^2 v^2 + u v: every mixed entry up to (2, 2) is non-zero.
    std::vector<GkVector3d> a(9, GkVector3d(0, 0, 0));
    a[4] = GkVector3d(0, 0, 1);
    a[8] = GkVector3d(0, 0, 1);
    SurfacePtr s = Power(2, 2, a);
    Derivs full, tri;
    ASSERT_EQ(0, my_N_splder(s.get(), 1, 1, 0, 2, 2, full.rows));
    EXPECT_NEAR(4.0, full.cell[2][2].z, 1e-14);
    EXPECT_NEAR(4.0, full.cell[1][2].z, 1e-14);
    ASSERT_EQ(0, my_N_splder(s.get(), 1, 1, 1, 2, 2, tri.rows));
    ExpectPoint(tri.cell[1][1], 0, 0, 5);
    ExpectPoint(tri.cell[1][2], 0, 0, 0, 0);
    ExpectPoint(tri.cell[2][1], 0, 0, 0, 0);
    ExpectPoint(tri.cell[2][2], 0, 0, 0, 0);
}

TEST(MyNurbsSrfPower, OrdersAboveFiveFail)
{
    SurfacePtr s = Power(1, 1, s_bilinear);
    Derivs d;
    ReportCapture capture;
    EXPECT_EQ(1, my_N_splder(s.get(), 0.5, 0.5, 0, 6, 0, d.rows));
    EXPECT_EQ(1, capture.Count(QD_ERR_EMPTY));
    EXPECT_EQ(777.0, d.cell[0][0].x);
}

TEST(MyNurbsSrfPower, HighDegreesThatOverrunThePowerTableAreRefused)
{
    // Degrees 22 and 22 with v order 5 need 23 + 6 x 23 = 161 entries.
    SurfacePtr s = Power(22, 22, {GkVector3d(1, 2, 3)});
    Derivs d;
    ReportCapture capture;
    EXPECT_EQ(1, my_N_splder(s.get(), 0.5, 0.5, 0, 5, 5, d.rows));
    EXPECT_EQ(1, capture.Count(QD_ERR_DEGREE));
    EXPECT_EQ(777.0, d.cell[0][0].x);
    ASSERT_EQ(0, my_N_splder(s.get(), 0.5, 0.5, 0, 5, 0, d.rows));
    ExpectPoint(d.cell[0][0], 1, 2, 3);

    // Degree 31 both ways fits exactly with v order 3 (32 + 4 x 32), not with 4.
    std::vector<GkVector3d> a(32 * 32, GkVector3d(0, 0, 0));
    a.back() = GkVector3d(1, 0, 0);
    SurfacePtr top = Power(31, 31, a);
    ASSERT_EQ(0, my_N_splder(top.get(), 1, 1, 0, 1, 3, d.rows));
    EXPECT_NEAR(31.0 * 31 * 30 * 29, d.cell[1][3].x, 1e-6);
    capture.Clear();
    EXPECT_EQ(1, my_N_splder(top.get(), 1, 1, 0, 1, 4, d.rows));
    EXPECT_EQ(1, capture.Count(QD_ERR_DEGREE));
    top->degree_u = 32;
    EXPECT_EQ(1, my_N_splder(top.get(), 1, 1, 0, 1, 0, d.rows));
    EXPECT_EQ(2, capture.Count(QD_ERR_DEGREE));
}

TEST(MyNurbsSrfPower, RecordWithoutNetIsRefused)
{
    qd_surface s;
    qd_U_inisur(&s);
    ReportCapture capture;
    qd_point p;
    Derivs d;
    EXPECT_EQ(1, my_N_splevn(&s, 0, 0, &p));
    EXPECT_EQ(1, my_N_splder(&s, 0, 0, 0, 1, 1, d.rows));
    EXPECT_EQ(2, capture.Count(QD_ERR_SURFACE));
}
