#ifndef MYNURBSCURVEFIXTURES_H
#define MYNURBSCURVEFIXTURES_H

// Small builders shared by the NURBS curve tests: control points, clamped knot
// vectors, single-block curves freed at scope end, and a heap workspace.

#include "my_nurbs_crv.h"

#include "gkos_memory.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

namespace nurbs_fixtures {

inline qd_cpoint P2(double x, double y) { return {x, y, DBL_MAX, -DBL_MAX}; }
inline qd_cpoint P3(double x, double y, double z) { return {x, y, z, -DBL_MAX}; }
// A rational 3-D point given by its Euclidean coordinates and weight.
inline qd_cpoint W3(double x, double y, double z, double w) { return {w * x, w * y, w * z, w}; }
// A rational 2-D point given by its Euclidean coordinates and weight.
inline qd_cpoint W2(double x, double y, double w) { return {w * x, w * y, DBL_MAX, w}; }

// A single-block curve freed when the test ends.
struct Curve {
    explicit Curve(qd_curve* owned) : c(owned) {}
    Curve(std::vector<qd_cpoint> const& points, short degree, std::vector<double> const& knots)
    {
        c = my_allocate_nurb_curve((int)points.size() - 1, degree, (int)knots.size() - 1, nullptr);
        EXPECT_NE(nullptr, c);
        if (!c)
            return;
        for (size_t i = 0; i < points.size(); ++i)
            c->polygon->points[i] = points[i];
        for (size_t i = 0; i < knots.size(); ++i)
            c->knotvector->knots[i] = knots[i];
    }
    ~Curve() { gkos_Free(c, nullptr); }
    Curve(Curve const&) = delete;
    Curve& operator=(Curve const&) = delete;
    qd_curve* c = nullptr;
};

// A workspace on the process heap, closed when the test ends.
struct Workspace {
    Workspace() { qd_N_inurbs(&ws, nullptr); }
    ~Workspace() { qd_N_enurbs(&ws); }
    qd_stacks ws;
};

// degree + 1 copies of a, the interior knots, degree + 1 copies of b.
inline std::vector<double> Clamped(int degree, std::vector<double> interior, double a = 0.0, double b = 1.0)
{
    std::vector<double> k(degree + 1, a);
    k.insert(k.end(), interior.begin(), interior.end());
    k.insert(k.end(), degree + 1, b);
    return k;
}

inline qd_point Eval(qd_curve const* c, double u, short side = 1)
{
    qd_point p{NAN, NAN, NAN};
    EXPECT_EQ(0, my_N_curevn(c, u, side, &p));
    return p;
}

} // namespace nurbs_fixtures

#endif
