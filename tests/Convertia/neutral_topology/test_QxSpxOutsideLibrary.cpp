// Routines of the outside NURBS library the neutral topology
// and the IGES import need that no other test calls directly.

#include "spx.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Ties the library workspace to a scope, so N_enurbs also runs when a failed ASSERT leaves the
// test early.
struct Workspace {
    stacks ws{};
    Workspace() { N_inurbs(&ws); }
    ~Workspace() { N_enurbs(&ws); }
    stacks* get() { return &ws; }
};

// Gives an output surface a defined start: no net, no knots and degrees of -1.
surface EmptySurface()
{
    surface s;
    s.net = nullptr;
    s.degree_u = s.degree_v = -1;
    s.knotvector_u = s.knotvector_v = nullptr;
    return s;
}

TEST(QxSpxOutsideLibrary, HomogeneousPointParts)
{
    cpoint const p = {2.0, 4.0, 6.0, 2.0};
    EXPECT_DOUBLE_EQ(2.0, A_extwei(p));
    // The fourth value is the weight, and the others are divided by it: (2, 4, 6) / 2 = (1, 2, 3).
    point const e = A_exteco(p);
    EXPECT_DOUBLE_EQ(1.0, e.x);
    EXPECT_DOUBLE_EQ(2.0, e.y);
    EXPECT_DOUBLE_EQ(3.0, e.z);
}

TEST(QxSpxOutsideLibrary, Iges108PlanePatchCoversTheBoxOpenBothWays)
{
    Workspace w;
    minmaxbox box;
    box.xmin = -1.0;
    box.xmax = 2.0;
    box.ymin = 0.0;
    box.ymax = 3.0;
    box.zmin = box.zmax = 5.0;
    surface s = EmptySurface();
    // The plane 0x + 0y + 1z = 5, cut to the box.
    ASSERT_EQ(0, N_igs108(0.0, 0.0, 1.0, 5.0, &box, &s, w.get()));
    EXPECT_EQ(0, U_issurc(&s, 1));
    EXPECT_EQ(0, U_issurc(&s, 2));
    minmaxbox made;
    ASSERT_EQ(0, N_surbox(&s, &made));
    // The patch may reach past the box but must not fall short of it, hence one-sided bounds.
    EXPECT_LE(made.xmin, -1.0 + 1e-9);
    EXPECT_GE(made.xmax, 2.0 - 1e-9);
    EXPECT_LE(made.ymin, 1e-9);
    EXPECT_GE(made.ymax, 3.0 - 1e-9);
    EXPECT_NEAR(5.0, made.zmin, 1e-9);
    EXPECT_NEAR(5.0, made.zmax, 1e-9);

    // Knot removal within a tolerance keeps the plane where it was.
    surface reduced = EmptySurface();
    ASSERT_EQ(0, N_toosra(&s, 1e-9, 1, &reduced, w.get()));
    double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
    U_surpar(&reduced, &u0, &u1, &v0, &v1);
    for (double a : {0.0, 0.3, 1.0})
        for (double b : {0.0, 0.6, 1.0}) {
            point q;
            // Fractions are scaled to the reduced surface's own parameter range, so that range
            // need not be 0 to 1.
            ASSERT_EQ(0, N_surevn(&reduced, u0 + a * (u1 - u0), v0 + b * (v1 - v0), 1, 1, &q));
            EXPECT_NEAR(5.0, q.z, 1e-9);
        }
}

TEST(QxSpxOutsideLibrary, Iges114BicubicPatch)
{
    Workspace w;
    double ub[2] = {0.0, 1.0}, vb[2] = {0.0, 1.0};
    // Sixteen coefficients per coordinate, with the power of s plus four times the power of t as
    // the offset: 32 + 1 + 4 is the s t term of z.
    double coefficients[48] = {};
    coefficients[1] = 1.0;           // x = s
    coefficients[16 + 4] = 1.0;      // y = t
    coefficients[32 + 1 + 4] = 2.0;  // z = 2 s t
    surface s = EmptySurface();
    ASSERT_EQ(0, N_igs114(1, 1, ub, vb, coefficients, &s, w.get()));
    EXPECT_EQ(0, U_issurc(&s, 1));
    point q;
    ASSERT_EQ(0, N_surevn(&s, 0.5, 0.25, 1, 1, &q));
    EXPECT_NEAR(0.5, q.x, 1e-12);
    EXPECT_NEAR(0.25, q.y, 1e-12);
    // 2 * 0.5 * 0.25 = 0.25.
    EXPECT_NEAR(0.25, q.z, 1e-12);
}

} // namespace
