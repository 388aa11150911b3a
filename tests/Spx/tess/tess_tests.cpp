// Trimmed-surface tessellation: areas, turning sense, closeness to the
// surface and refusals.
#include <gtest/gtest.h>

#include "spx.h"

#include <cfloat>
#include <array>
#include <cmath>
#include <vector>

namespace {

// Slots left unset hold a marker: DBL_MAX for z, -DBL_MAX for w. A real weight is multiplied into
// x and y, so uv(1, 2, 0.5) stores (0.5, 1, DBL_MAX, 0.5).
cpoint uv(double x, double y, double w = -DBL_MAX)
{
    return w == -DBL_MAX ? cpoint{x, y, DBL_MAX, -DBL_MAX} : cpoint{x * w, y * w, DBL_MAX, w};
}

class SpxTess : public ::testing::Test {
protected:
    // Surfaces, curves and arrays all come from this workspace and none is given back singly;
    // N_enurbs in TearDown is the only clean-up.
    stacks ws{};
    void SetUp() override { N_inurbs(&ws); }
    void TearDown() override
    {
        N_enurbs(&ws);
        // The error state lies outside ws, so a code left by a refusal would otherwise reach the
        // next test.
        E_clrerr();
    }

    // The bilinear plane z = 0 over [0, a] x [0, b] with P(u, v) = (u, v, 0).
    surface* plane(double a, double b)
    {
        // Sizes are last indices, not counts: 1 and 1 for two control points each way, then the
        // degrees, then 3 = 1 + 1 + 1 for the last knot.
        surface* s = S_getsur(1, 1, 1, 1, 3, 3, &ws);
        // Knots end at a and b instead of 1, so UV lengths and areas equal those on the plane.
        const double U[] = {0, 0, a, a}, V[] = {0, 0, b, b};
        for (int i = 0; i < 4; ++i) {
            s->knotvector_u->knots[i] = U[i];
            s->knotvector_v->knots[i] = V[i];
        }
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j)
                s->net->rows[i][j] = cpoint{i * a, j * b, 0.0, -DBL_MAX};
        return s;
    }

    // A cylinder of radius 1 about z, u in [0, 1] once round, v in [0, 1] up.
    surface* cylinder()
    {
        surface* s = S_getsur(8, 1, 2, 1, 11, 3, &ws);
        // Each inner knot is doubled, which splits the degree 2 direction into four quarter arcs.
        const double U[] = {0, 0, 0, .25, .25, .5, .5, .75, .75, 1, 1, 1}, V[] = {0, 0, 1, 1};
        for (int i = 0; i < 12; ++i)
            s->knotvector_u->knots[i] = U[i];
        for (int i = 0; i < 4; ++i)
            s->knotvector_v->knots[i] = V[i];
        // The first and last columns coincide, so u = 0 and u = 1 are the same seam line in space
        // though apart in UV.
        const double xy[9][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}};
        const double h = std::sqrt(0.5);
        for (int i = 0; i < 9; ++i)
            for (int j = 0; j < 2; ++j) {
                // Odd columns are the corners of the square round the circle and take weight cos
                // 45°. Halfway along the first arc x = (0.25 + 0.5h) / (0.5 + 0.5h) = 0.7071,
                // which is on the unit circle.
                const double w = i % 2 ? h : 1.0;
                // Coordinates are stored premultiplied, z included; without the factor on j the
                // height would vary along u.
                s->net->rows[i][j] = cpoint{xy[i][0] * w, xy[i][1] * w, j * w, w};
            }
        return s;
    }

    curve* line(double x0, double y0, double x1, double y1)
    {
        curve* c = S_getcur(1, 1, 3, &ws);
        const double U[] = {0, 0, 1, 1};
        for (int i = 0; i < 4; ++i)
            c->knotvector->knots[i] = U[i];
        c->polygon->points[0] = uv(x0, y0);
        c->polygon->points[1] = uv(x1, y1);
        return c;
    }

    // A UV rectangle as four lines, counter-clockwise unless reversed.
    std::vector<curve*> rect(double x0, double y0, double x1, double y1, bool reversed = false)
    {
        // Reversing changes the order of the sides as well as their ends, since each line must
        // start where the one before it stopped.
        if (reversed)
            return {line(x0, y0, x0, y1), line(x0, y1, x1, y1), line(x1, y1, x1, y0), line(x1, y0, x0, y0)};
        return {line(x0, y0, x1, y0), line(x1, y0, x1, y1), line(x1, y1, x0, y1), line(x0, y1, x0, y0)};
    }

    // A UV circle of radius r about (cx, cy), rational quadratic, clockwise.
    curve* circle_cw(double cx, double cy, double r)
    {
        curve* c = S_getcur(8, 2, 11, &ws);
        const double U[] = {0, 0, 0, .25, .25, .5, .5, .75, .75, 1, 1, 1};
        for (int i = 0; i < 12; ++i)
            c->knotvector->knots[i] = U[i];
        // The cylinder's control polygon with y negated, which makes it run clockwise.
        const double xy[9][2] = {{1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}, {0, 1}, {1, 1}, {1, 0}};
        const double h = std::sqrt(0.5);
        // Centre and radius are applied before uv multiplies by the weight; scaling afterwards
        // would shift the circle.
        for (int i = 0; i < 9; ++i)
            c->polygon->points[i] = uv(cx + r * xy[i][0], cy + r * xy[i][1], i % 2 ? h : 1.0);
        return c;
    }

    struct Result {
        // Starts as a failure, so a Result that was never filled can't pass for success.
        short status = 1;
        std::vector<double> u, v;
        std::vector<std::array<int, 3>> tris;
    };

    // Runs both routines on one outer loop and its holes.
    Result run(surface* s, std::vector<curve*> outerLoop, std::vector<std::vector<curve*>> holes, double tol1)
    {
        Result r;
        // The allocators take the last index too, hence size - 1 here and for the holes below.
        curve** outer0 = S_getcua((int)outerLoop.size() - 1, &ws);
        for (size_t i = 0; i < outerLoop.size(); ++i)
            outer0[i] = outerLoop[i];
        curve*** outer = S_getcub(0, &ws);
        outer[0] = outer0;
        const int holeCount = (int)holes.size();
        int** counts = S_geti2d(0, holeCount - 1, &ws);
        curve**** inner = S_getcuc(0, &ws);
        // First index is the outer loop, second the hole, third the curve. With no holes the last
        // index is -1, meaning an empty range.
        inner[0] = S_getcub(holeCount - 1, &ws);
        for (int h = 0; h < holeCount; ++h) {
            inner[0][h] = S_getcua((int)holes[h].size() - 1, &ws);
            for (size_t i = 0; i < holes[h].size(); ++i)
                inner[0][h][i] = holes[h][i];
            counts[0][h] = (int)holes[h].size() - 1;
        }
        int outerLast = (int)outerLoop.size() - 1, innerLast = holeCount - 1;
        double *u = nullptr, *v = nullptr;
        // -2 is neither a last index nor the -1 of an empty list, so an output that was not
        // written stands out.
        int lastPoint = -2, lastTri = -2;
        int* table = nullptr;
        // The tests measure against tol1, the larger of the two tolerances.
        r.status = N_tessur(s, outer, inner, 0, &outerLast, &innerLast, counts, tol1 / 2, tol1, 1e-7, &u, &v,
                            &lastPoint, &table, &lastTri, &ws);
        if (r.status != 0)
            return r;
        // The second routine turns the table of the first into three parallel corner arrays, so it
        // can run only after a success.
        int *c1 = nullptr, *c2 = nullptr, *c3 = nullptr, last = -2;
        r.status = N_tesbat(&table, &lastTri, &lastPoint, &c1, &c2, &c3, &last, &ws);
        if (r.status != 0)
            return r;
        // No triangle may be lost or added between the two routines.
        EXPECT_EQ(last, lastTri);
        // Last indices are inclusive, hence the + 1 for the end pointer.
        r.u.assign(u, u + lastPoint + 1);
        r.v.assign(v, v + lastPoint + 1);
        for (int t = 0; t <= last; ++t) {
            // EXPECT, because GoogleTest's ASSERT macros work only in functions returning void.
            EXPECT_TRUE(c1[t] >= 0 && c1[t] <= lastPoint && c2[t] >= 0 && c2[t] <= lastPoint && c3[t] >= 0 &&
                        c3[t] <= lastPoint);
            r.tris.push_back({c1[t], c2[t], c3[t]});
        }
        return r;
    }

    static double twice_area(const Result& r, const std::array<int, 3>& t)
    {
        // Cross product of two sides, positive for a counter-clockwise turn: (0,0), (1,0), (1,1)
        // gives 1 * 1 - 0 * 1 = 1, an area of 0.5.
        return (r.u[t[1]] - r.u[t[0]]) * (r.v[t[2]] - r.v[t[0]]) - (r.v[t[1]] - r.v[t[0]]) * (r.u[t[2]] - r.u[t[0]]);
    }

    // The UV area of all triangles; every one must turn counter-clockwise.
    static double area_ccw(const Result& r)
    {
        double sum = 0.0;
        for (const auto& t : r.tris) {
            const double a = twice_area(r, t);
            // Strictly positive, so slivers of zero area fail too. With no negative terms to
            // cancel, an overlap raises the sum and a gap lowers it.
            EXPECT_GT(a, 0.0);
            sum += a / 2.0;
        }
        return sum;
    }
};

TEST_F(SpxTess, UnitSquareTilesAreaOne)
{
    // The direction of the outer loop must not affect the turning sense of the triangles.
    for (bool reversed : {false, true}) {
        Result r = run(plane(1, 1), rect(0, 0, 1, 1, reversed), {}, 1e-3);
        ASSERT_EQ(r.status, 0) << E_errtyp();
        EXPECT_EQ(r.tris.size(), 2u); // a flat square needs no Steiner point
        EXPECT_NEAR(area_ccw(r), 1.0, 1e-14);
    }
}

TEST_F(SpxTess, SquareHolesAreLeftOut)
{
    // The hole as a face gives it (clockwise) and the other way round; two
    // holes side by side need two bridges.
    struct Case {
        // A nonzero fifth number makes rect run clockwise.
        std::vector<std::vector<double>> holes; // x0, y0, x1, y1, reversed
        double area;
    } const cases[] = {{{{1, 1, 2, 2, 1}}, 8.0},
                       {{{1, 1, 2, 2, 0}}, 8.0},
                       {{{0.5, 0.5, 1.0, 2.5, 1}, {2.0, 1.0, 2.5, 1.5, 1}}, 9.0 - 1.0 - 0.25},
                       {{{0.5, 0.5, 2.5, 1.0, 1}, {1.0, 1.5, 2.0, 2.5, 0}}, 9.0 - 1.0 - 1.0}};
    for (const Case& c : cases) {
        std::vector<std::vector<curve*>> holes;
        for (const auto& h : c.holes)
            holes.push_back(rect(h[0], h[1], h[2], h[3], h[4] != 0));
        Result r = run(plane(3, 3), rect(0, 0, 3, 3), holes, 1e-3);
        ASSERT_EQ(r.status, 0) << E_errtyp();
        EXPECT_NEAR(area_ccw(r), c.area, 1e-12);
        // No triangle reaches into a hole: every centroid lies outside them.
        for (const auto& t : r.tris) {
            // The area alone could still match if a hole were covered and an equal patch left open
            // elsewhere.
            const double gu = (r.u[t[0]] + r.u[t[1]] + r.u[t[2]]) / 3, gv = (r.v[t[0]] + r.v[t[1]] + r.v[t[2]]) / 3;
            for (const auto& h : c.holes)
                EXPECT_FALSE(gu > h[0] && gu < h[2] && gv > h[1] && gv < h[3]);
        }
    }
}

TEST_F(SpxTess, CircularHoleWithinChordError)
{
    const double tol = 1e-4;
    Result r = run(plane(3, 3), rect(0, 0, 3, 3), {{circle_cw(1.5, 1.5, 0.5)}}, tol);
    ASSERT_EQ(r.status, 0) << E_errtyp();
    const double exact = 9.0 - M_PI * 0.25;
    const double area = area_ccw(r);
    // The polygon lies inside the circle, its chords at most tol from it.
    EXPECT_GT(area, exact);
    // The error is less than a ring of width tol along the circumference, about 3.14e-4 here; 1.01
    // leaves a little slack.
    EXPECT_LT(area - exact, 2.0 * M_PI * 0.5 * tol * 1.01);
}

TEST_F(SpxTess, CylinderTrianglesStayWithinTolerance)
{
    surface* s = cylinder();
    // The finer tolerance needs triangles round on the surface, not in UV
    // (u runs 2 pi round, v 1 up), to stay under the Steiner cap.
    for (const double tol : {1e-3, 2e-4}) {
        Result r = run(s, rect(0, 0, 1, 1), {}, tol);
        ASSERT_EQ(r.status, 0) << E_errtyp();
        EXPECT_NEAR(area_ccw(r), 1.0, 1e-12);
        auto at = [&](double u, double v) {
            point p;
            EXPECT_EQ(N_surevn(s, u, v, 1, 1, &p), 0);
            return p;
        };
        auto dist = [](point a, point b) { return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z)); };
        double worst = 0.0;
        for (const auto& t : r.tris) {
            point P[3];
            for (int k = 0; k < 3; ++k)
                P[k] = at(r.u[t[k]], r.v[t[k]]);
            // The centre and the middles of the sides, against the flat triangle.
            const double w[4][3] = {{1. / 3, 1. / 3, 1. / 3}, {.5, .5, 0}, {0, .5, .5}, {.5, 0, .5}};
            for (const auto& c : w) {
                // S maps the mixed UV point onto the surface, F mixes the mapped corners with the
                // same weights. Their distance also counts sliding along the surface, so it is
                // never less than the distance from S to the triangle's plane.
                const point S = at(c[0] * r.u[t[0]] + c[1] * r.u[t[1]] + c[2] * r.u[t[2]],
                                   c[0] * r.v[t[0]] + c[1] * r.v[t[1]] + c[2] * r.v[t[2]]);
                const point F{c[0] * P[0].x + c[1] * P[1].x + c[2] * P[2].x, c[0] * P[0].y + c[1] * P[1].y + c[2] * P[2].y,
                              c[0] * P[0].z + c[1] * P[1].z + c[2] * P[2].z};
                worst = std::fmax(worst, dist(S, F));
            }
        }
        EXPECT_LE(worst, tol);
        // A flat square gives 2 triangles, whereas chords within 1e-3 of a unit circle number
        // about 70 per turn.
        EXPECT_GT(r.tris.size(), 40u); // the curvature was refined, not ignored
    }
}

TEST_F(SpxTess, RefusalsAnswerOne)
{
    double *u = nullptr, *v = nullptr;
    // Four curves give last index 3; il = -1 means no holes, so the hole arrays may be null in the
    // calls below.
    int lp = 0, lt = 0, ol = 3, il = -1;
    int* table = nullptr;
    std::vector<curve*> sq = rect(0, 0, 1, 1);
    curve** loop = S_getcua(3, &ws);
    for (int i = 0; i < 4; ++i)
        loop[i] = sq[i];
    curve*** outer = S_getcub(0, &ws);
    outer[0] = loop;
    surface* s = plane(1, 1);
    // Only the workspace is missing here. The next two calls each spoil one other argument: a zero
    // second tolerance, then a null outer loop array.
    EXPECT_EQ(N_tessur(s, outer, nullptr, 0, &ol, &il, nullptr, 1e-3, 1e-3, 1e-7, &u, &v, &lp, &table, &lt, nullptr), 1);
    EXPECT_EQ(E_errtyp(), 9);
    EXPECT_EQ(N_tessur(s, outer, nullptr, 0, &ol, &il, nullptr, 1e-3, 0.0, 1e-7, &u, &v, &lp, &table, &lt, &ws), 1);
    EXPECT_EQ(N_tessur(s, nullptr, nullptr, 0, &ol, &il, nullptr, 1e-3, 1e-3, 1e-7, &u, &v, &lp, &table, &lt, &ws), 1);
    // A loop that encloses nothing.
    std::vector<curve*> flat = {line(0, 0, 1, 0), line(1, 0, 0, 0)};
    // outer[0] still points at this array, so overwriting two slots and lowering ol to 1 swaps the
    // square for a line out and back.
    loop[0] = flat[0];
    loop[1] = flat[1];
    ol = 1;
    EXPECT_EQ(N_tessur(s, outer, nullptr, 0, &ol, &il, nullptr, 1e-3, 1e-3, 1e-7, &u, &v, &lp, &table, &lt, &ws), 1);
    EXPECT_EQ(E_errtyp(), 17);
    int *c1 = nullptr, *c2 = nullptr, *c3 = nullptr, last = 0;
    EXPECT_EQ(N_tesbat(nullptr, &lt, &lp, &c1, &c2, &c3, &last, &ws), 1);
    // Corner indices beyond the last point are corrupt.
    int bad[3] = {0, 1, 5};
    int* badTable = bad;
    // Both are last indices: one triangle, points 0 to 2, so corner 5 is out of range.
    int oneTri = 0, lastPoint = 2;
    EXPECT_EQ(N_tesbat(&badTable, &oneTri, &lastPoint, &c1, &c2, &c3, &last, &ws), 1);
    EXPECT_EQ(E_errtyp(), 14);
}

} // namespace
