// Independent evaluation of library records for the fitting and construction
// tests: de Boor on homogeneous points, derivatives through the hodograph.
#ifndef SPX_BUILD_EVAL_H
#define SPX_BUILD_EVAL_H

#include "spx.h"

#include <array>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

namespace spxb {

using V = std::array<double, 4>;

// Owns the library's stacks from N_inurbs to N_enurbs. Pass it by reference, as the helpers do: a
// copy would run N_enurbs on the same stacks twice.
struct Workspace {
    stacks ws{};
    Workspace() { N_inurbs(&ws); }
    ~Workspace() { N_enurbs(&ws); }
    stacks* get() { return &ws; }
};

// Null pointers and degree -1 mark a record that nothing has been written to, so a test can tell a
// refused call from a filled result.
inline curve empty_curve()
{
    curve c;
    c.polygon = nullptr;
    c.degree = -1;
    c.knotvector = nullptr;
    return c;
}

inline surface empty_surface()
{
    surface s;
    s.net = nullptr;
    s.degree_u = s.degree_v = -1;
    s.knotvector_u = s.knotvector_v = nullptr;
    return s;
}

// The knots and points of two surfaces, bit for bit.
inline bool same_surface_bits(const surface& a, const surface& b)
{
    // Sizes come first because the byte counts below are taken from a alone; with unequal sizes
    // memcmp would read past the end of b.
    if (a.degree_u != b.degree_u || a.degree_v != b.degree_v || a.net->last_u != b.net->last_u ||
        a.net->last_v != b.net->last_v || a.knotvector_u->last != b.knotvector_u->last ||
        a.knotvector_v->last != b.knotvector_v->last)
        return false;
    // last is the highest index, hence the + 1. Comparing bytes is stricter than ==, which takes 0
    // and -0 as equal.
    if (std::memcmp(a.knotvector_u->knots, b.knotvector_u->knots, sizeof(double) * (a.knotvector_u->last + 1)) ||
        std::memcmp(a.knotvector_v->knots, b.knotvector_v->knots, sizeof(double) * (a.knotvector_v->last + 1)))
        return false;
    // Rows are compared one by one, since the row pointers need not lead into one block.
    for (int i = 0; i <= a.net->last_u; ++i)
        if (std::memcmp(a.net->rows[i], b.net->rows[i], sizeof(cpoint) * (a.net->last_v + 1)))
            return false;
    return true;
}

// Coordinates are taken as already multiplied by the weight. DBL_MAX in z reads as 0 and -DBL_MAX
// in w as weight 1, so {2, 4, DBL_MAX, -DBL_MAX} becomes {2, 4, 0, 1}.
inline V hom(const cpoint& c)
{
    double z = c.z == DBL_MAX ? 0.0 : c.z;
    if (c.w == -DBL_MAX)
        return {c.x, c.y, z, 1.0};
    return {c.x, c.y, c.z == DBL_MAX ? 0.0 : z, c.w};
}

// de Boor on plain arrays
inline V deboor(int p, const std::vector<double>& U, const std::vector<V>& P, double u)
{
    int n = int(P.size()) - 1;
    int k = p;
    // The half-open span test cannot match at the domain end, so u there takes the last span. With
    // p = 3, five points and knots 0 0 0 0 0.5 1 1 1 1, both u = 0.5 and u = 1 give k = 4. u is
    // expected inside the domain.
    if (u >= U[n + 1])
        k = n;
    else
        while (k < n && !(u >= U[k] && u < U[k + 1]))
            ++k;
    std::vector<V> d(p + 1);
    for (int j = 0; j <= p; ++j)
        d[j] = P[k - p + j];
    // j runs downwards so that d[j - 1] still holds the previous round's value when d[j] is
    // overwritten.
    for (int r = 1; r <= p; ++r)
        for (int j = p; j >= r; --j) {
            int i = k - p + j;
            double den = U[i + p - r + 1] - U[i];
            double a = den != 0 ? (u - U[i]) / den : 0;
            for (int c = 0; c < 4; ++c)
                d[j][c] = (1 - a) * d[j - 1][c] + a * d[j][c];
        }
    return d[p];
}

// A copy of a record in standard containers. It stays valid when the library later rewrites the
// record.
struct Curve {
    int p;
    std::vector<double> U;
    std::vector<V> P;
    explicit Curve(const curve& c)
    {
        p = c.degree;
        U.assign(c.knotvector->knots, c.knotvector->knots + c.knotvector->last + 1);
        for (int i = 0; i <= c.polygon->last; ++i)
            P.push_back(hom(c.polygon->points[i]));
    }
    // The domain starts and ends p knots in from the ends, which also holds for unclamped knots.
    double a() const { return U[p]; }
    double b() const { return U[U.size() - 1 - p]; }
    std::array<double, 3> at(double u) const
    {
        V h = deboor(p, U, P, u);
        return {h[0] / h[3], h[1] / h[3], h[2] / h[3]};
    }
    // k-th derivative of a non-rational curve
    std::array<double, 3> der(double u, int k) const
    {
        int q = p;
        std::vector<double> K = U;
        std::vector<V> Q = P;
        // A round replaces the points by scaled differences, drops one knot at either end and
        // lowers the degree: 5 points, 9 knots and degree 3 become 4 points, 7 knots and degree 2.
        // k must not exceed p. Weights are ignored.
        for (int r = 0; r < k; ++r) {
            std::vector<V> D(Q.size() - 1);
            for (size_t i = 0; i + 1 < Q.size(); ++i) {
                double den = K[i + q + 1] - K[i + 1];
                for (int c = 0; c < 3; ++c)
                    D[i][c] = den != 0 ? q * (Q[i + 1][c] - Q[i][c]) / den : 0;
                D[i][3] = 1;
            }
            Q = D;
            K = std::vector<double>(K.begin() + 1, K.end() - 1);
            --q;
        }
        V h = deboor(q, K, Q, u);
        return {h[0], h[1], h[2]};
    }
};

struct Surface {
    int p, q;
    std::vector<double> U, V_;
    std::vector<std::vector<V>> net;
    explicit Surface(const surface& s)
    {
        p = s.degree_u;
        q = s.degree_v;
        U.assign(s.knotvector_u->knots, s.knotvector_u->knots + s.knotvector_u->last + 1);
        V_.assign(s.knotvector_v->knots, s.knotvector_v->knots + s.knotvector_v->last + 1);
        net.resize(s.net->last_u + 1);
        for (int i = 0; i <= s.net->last_u; ++i)
            for (int j = 0; j <= s.net->last_v; ++j)
                net[i].push_back(hom(s.net->rows[i][j]));
    }
    // Rows are evaluated at v, then the resulting column at u. Division by the weight waits until
    // the end, because the blending is only right on homogeneous points.
    std::array<double, 3> at(double u, double v) const
    {
        std::vector<V> col;
        for (auto& row : net)
            col.push_back(deboor(q, V_, row, v));
        V h = deboor(p, U, col, u);
        return {h[0] / h[3], h[1] / h[3], h[2] / h[3]};
    }
};

inline double dist(const std::array<double, 3>& a, const std::array<double, 3>& b)
{
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                     (a[2] - b[2]) * (a[2] - b[2]));
}

inline std::array<double, 3> arr(const point& p) { return {p.x, p.y, p.z}; }

// A bicubic surface over [0, 1] x [0, 1] with an interior knot each way, the
// net a bumpy grid; with weights it is rational (the weights stay in range).
// An empty record when the library refuses it.
inline surface bumpy_surface(Workspace& ws, bool rational)
{
    // G and W get their full size before row pointers are taken, so those pointers stay valid for
    // the library call.
    std::vector<std::vector<point>> G(5, std::vector<point>(5));
    std::vector<std::vector<double>> W(5, std::vector<double>(5, 1.0));
    std::vector<point*> rows;
    std::vector<double*> wr;
    for (int i = 0; i < 5; ++i) {
        for (int j = 0; j < 5; ++j) {
            G[i][j] = {0.25 * i, 0.25 * j, 0.3 * std::sin(1.3 * i) * std::cos(0.9 * j)};
            if (rational)
                W[i][j] = 1.0 + 0.2 * ((i + 2 * j) % 3);
        }
        rows.push_back(G[i].data());
        wr.push_back(W[i].data());
    }
    static double K[9] = {0, 0, 0, 0, 0.5, 1, 1, 1, 1};
    double range[2] = {0, 1};
    surface s = empty_surface();
    if (N_igs128(4, 4, 3, 3, K, K, rational ? wr.data() : nullptr, rows.data(), range, range, &s, ws.get()) != 0)
        return empty_surface();
    return s;
}

// A record laid out in memory the test owns, as a caller of the skinning or
// fitting into a record lays one out; the sizes asked for are kept.
struct OwnRecord {
    std::vector<cpoint> points;
    std::vector<cpoint*> rows;
    std::vector<double> ku, kv;
    cnet net{};
    knotvector u{}, v{};
    surface record{};
    int calls = 0;
    bool refuse = false;
    // Callback that sizes the arrays; n, m, lu and lv are last indices. The returned record points
    // into the OwnRecord itself, which must therefore stay in place while the surface is used.
    static surface* layout(void* owner, int n, int m, short pu, short pv, int lu, int lv)
    {
        OwnRecord& r = *static_cast<OwnRecord*>(owner);
        ++r.calls;
        if (r.refuse)
            return nullptr;
        // The filler 7 makes an entry the library leaves unwritten show up in a later comparison.
        r.points.assign(size_t(n + 1) * (m + 1), cpoint{7, 7, 7, 7});
        r.rows.resize(n + 1);
        for (int i = 0; i <= n; ++i)
            r.rows[i] = r.points.data() + size_t(i) * (m + 1);
        r.ku.assign(lu + 1, 7.0);
        r.kv.assign(lv + 1, 7.0);
        r.net = cnet{n, m, r.rows.data()};
        r.u = knotvector{lu, r.ku.data()};
        r.v = knotvector{lv, r.kv.data()};
        r.record = surface{&r.net, pu, pv, &r.u, &r.v};
        return &r.record;
    }
};

}  // namespace spxb

#endif
