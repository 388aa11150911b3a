// Trimmed-surface tessellation: the trim loops are polygonised in UV to a
// chord height measured on the surface, the UV polygon with its holes is cut
// into triangles by ear clipping (holes joined to the outer boundary by
// bridges first), and triangles whose surface bulges away from their flat
// shape are refined with Steiner points until the bulge is within tolerance.
#include "spx_core.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

using namespace spx;

namespace {

// Refinement stops after this many Steiner points per call, so that a
// surface whose bulge never shrinks (a pole, a crease) still ends.
constexpr int kMaxSteiner = SPX_TESS_MAX_STEINER;
// Bisection depth of one trim curve segment.
constexpr int kMaxCurveDepth = 24;
// Points of one call, all loops together.
constexpr size_t kMaxPoints = 2000000;

struct V2 {
    double u, v;
};

// Twice the signed area of a, b, c, positive for a counter-clockwise turn: (0,0), (1,0), (0,1)
// gives 1. Tolerances compared with it are therefore areas, not lengths.
double cross(const V2& a, const V2& b, const V2& c)
{
    return (b.u - a.u) * (c.v - a.v) - (b.v - a.v) * (c.u - a.u);
}

// The surface with the parameter rectangle it may be evaluated in. It only borrows s, which must
// outlive it.
struct Surf {
    const surface* s;
    double u0, u1, v0, v1;

    bool eval(V2 p, point& out) const
    {
        // Trim curves can stray past the domain by rounding, so the position is clamped for
        // evaluation. p is a copy: the caller's UV point keeps its stray value.
        p.u = std::min(std::max(p.u, u0), u1);
        p.v = std::min(std::max(p.v, v0), v1);
        return N_surevn(s, p.u, p.v, 1, 1, &out) == 0;
    }
};

point mid(const point& a, const point& b)
{
    return point{(a.x + b.x) / 2.0, (a.y + b.y) / 2.0, (a.z + b.z) / 2.0};
}

// The curve's parameter range and its distinct knots inside it.
bool curve_breaks(const curve* c, std::vector<double>& breaks)
{
    const int p = c->degree, n = c->polygon->last;
    const double* U = c->knotvector->knots;
    breaks.clear();
    // Repeated knots are skipped, leaving only spans of positive length. Degree 2 with n = 3 and
    // knots 0 0 0 .5 1 1 1 reads indices 2 to 4 and yields 0, .5, 1.
    for (int i = p; i <= n + 1; ++i)
        if (breaks.empty() || U[i] > breaks.back())
            breaks.push_back(U[i]);
    return breaks.size() >= 2;
}

struct Sample {
    double t;
    V2 uv;
    point P;
};

// The trim curve lives in the parameter plane, so its x and y are taken as u and v; P is where
// that lands on the surface.
bool sample_curve(const Surf& S, const curve* c, double t, Sample& out)
{
    point q;
    if (N_curevn(c, t, 1, &q) != 0)
        return false;
    out.t = t;
    out.uv = V2{q.x, q.y};
    return S.eval(out.uv, out.P);
}

// Appends the curve's points up to, not including, its end: straight spans
// of a degree-1 curve need only their knots; others start with four pieces
// per span and are halved while the surface point of a piece's middle lies
// more than tol1 from the middle of its chord.
bool polygonise_curve(const Surf& S, const curve* c, double tol1, std::vector<V2>& ring)
{
    std::vector<double> breaks;
    if (!curve_breaks(c, breaks))
        return false;
    // One middle test can be fooled by a bend that is symmetric about the middle, hence the four
    // starting pieces. A degree-1 span starts whole but still goes through the halving, because a
    // straight line in UV may be curved on the surface.
    const int pieces = c->degree <= 1 ? 1 : 4;
    std::vector<Sample> stack;
    for (size_t k = 0; k + 1 < breaks.size(); ++k) {
        for (int j = 0; j < pieces; ++j) {
            const double ta = breaks[k] + (breaks[k + 1] - breaks[k]) * j / pieces;
            // The last piece ends on the knot itself, not on a computed value, so neighbouring
            // spans meet at exactly the same parameter.
            const double tb = j + 1 == pieces ? breaks[k + 1] : breaks[k] + (breaks[k + 1] - breaks[k]) * (j + 1) / pieces;
            Sample a, b;
            if (!sample_curve(S, c, ta, a) || !sample_curve(S, c, tb, b))
                return false;
            // Depth-first halving with an explicit stack of right ends.
            std::vector<std::pair<Sample, int>> ends{{b, 0}};
            Sample left = a;
            // The top of ends is the right end of the piece starting at left, and ends further
            // down lie further along the curve. If [0, 1] bends, .5 is pushed; once [0, .5] is
            // flat, 0 is emitted, left becomes .5 and [.5, 1] comes next.
            while (!ends.empty()) {
                // Copies, not references, since the push_back below may move the stack's storage.
                auto [right, depth] = ends.back();
                Sample m;
                if (!sample_curve(S, c, (left.t + right.t) / 2.0, m))
                    return false;
                point chord = mid(left.P, right.P);
                if (depth < kMaxCurveDepth && dist3(m.P, chord) > tol1) {
                    ends.push_back({m, depth + 1});
                    continue;
                }
                // Only the left end is written; the right end comes as the start of the next piece
                // or the next curve. The curves of a loop must therefore follow one another head
                // to tail.
                ring.push_back(left.uv);
                if (ring.size() > kMaxPoints)
                    return false;
                left = right;
                ends.pop_back();
            }
        }
    }
    return true;
}

// Shoelace sum over a ring of indices into pts, closing from the last point to the first. Positive
// means counter-clockwise; a unit square gives 1 or -1.
double signed_area(const std::vector<V2>& pts, const std::vector<int>& ring)
{
    double a = 0.0;
    for (size_t i = 0; i < ring.size(); ++i) {
        const V2& p = pts[ring[i]];
        const V2& q = pts[ring[(i + 1) % ring.size()]];
        a += p.u * q.v - q.u * p.v;
    }
    return a / 2.0;
}

// A loop's UV polygon: points closer than tol3 to their predecessor merged,
// at least three points left.
bool loop_polygon(const Surf& S, curve** curves, int last, double tol1, double tol3, std::vector<V2>& pts,
                  std::vector<int>& ring)
{
    if (!curves || last < 0)
        return false;
    std::vector<V2> raw;
    for (int i = 0; i <= last; ++i) {
        if (!curves[i] || check_curve(curves[i], "N_tessur"))
            return false;
        if (!polygonise_curve(S, curves[i], tol1, raw))
            return false;
    }
    ring.clear();
    for (const V2& p : raw) {
        if (!ring.empty()) {
            const V2& q = pts[ring.back()];
            // Distance is taken to the last point kept, not the last one read, so a long run of
            // tiny steps still yields a point whenever it has moved more than tol3. With tol3 = 0
            // only exact repeats go.
            if (std::hypot(p.u - q.u, p.v - q.v) <= tol3)
                continue;
        }
        ring.push_back((int)pts.size());
        pts.push_back(p);
    }
    // The ring closes by itself, so points at its end that fall back on the first one would make
    // an edge of no length.
    while (ring.size() > 1) {
        const V2& a = pts[ring.front()];
        const V2& b = pts[ring.back()];
        if (std::hypot(a.u - b.u, a.v - b.v) > tol3)
            break;
        ring.pop_back();
    }
    return ring.size() >= 3;
}

// Expects a, b, c counter-clockwise. The slack of eps makes points on an edge, or a hair outside,
// count as inside.
bool in_triangle(const V2& p, const V2& a, const V2& b, const V2& c, double eps)
{
    return cross(a, b, p) >= -eps && cross(b, c, p) >= -eps && cross(c, a, p) >= -eps;
}

// Exact comparison is enough, because a point repeated by a bridge is the same entry of pts.
bool same(const V2& a, const V2& b)
{
    return a.u == b.u && a.v == b.v;
}

// Joins a clockwise hole to the counter-clockwise polygon by a bridge from
// the hole's rightmost point to a point of the polygon it sees.
bool bridge_hole(const std::vector<V2>& pts, std::vector<int>& poly, const std::vector<int>& hole, double eps)
{
    // Picks the hole's point with the largest u, and the largest v among equals. Nothing of the
    // hole lies to its right, so the ray towards +u can't cross the hole itself.
    size_t mi = 0;
    for (size_t i = 1; i < hole.size(); ++i) {
        const V2& p = pts[hole[i]];
        const V2& q = pts[hole[mi]];
        if (p.u > q.u || (p.u == q.u && p.v > q.v))
            mi = i;
    }
    const V2 M = pts[hole[mi]];
    // The nearest crossing of the ray from M along +u with an edge that has
    // the polygon's inside on its left.
    double best = HUGE_VAL;
    int qi = -1;
    V2 I{0, 0};
    for (size_t i = 0; i < poly.size(); ++i) {
        const V2& a = pts[poly[i]];
        const V2& b = pts[poly[(i + 1) % poly.size()]];
        // In a counter-clockwise polygon the inside is left of an upward edge, so only such edges
        // can end a ray coming from inside. The strict a.v < b.v also drops horizontal edges,
        // which would divide by zero below.
        if (!(a.v <= M.v && M.v <= b.v && a.v < b.v))
            continue;
        // Where the edge meets the ray's height: from (4, 0) to (6, 2) with M.v = 1 this is 4 + 1
        // * 2 / 2 = 5.
        const double x = a.u + (M.v - a.v) * (b.u - a.u) / (b.v - a.v);
        if (x < M.u - eps || x >= best)
            continue;
        best = x;
        I = V2{x, M.v};
        // If the ray hits a corner exactly, that corner is the bridge end. Otherwise the edge's
        // end with the larger u is a first candidate, whose view from M is tested below.
        if (a.v == M.v)
            qi = (int)i;
        else if (b.v == M.v)
            qi = (int)((i + 1) % poly.size());
        else
            qi = a.u > b.u ? (int)i : (int)((i + 1) % poly.size());
    }
    // No edge to the right of M means that the hole isn't enclosed by the polygon, so no bridge
    // can be made.
    if (qi < 0)
        return false;
    const V2 Q = pts[poly[qi]];
    if (!same(Q, I)) {
        // A reflex point inside the triangle M, I, Q hides Q: take the one
        // nearest the ray in angle.
        double bestCos = -2.0, bestDist = HUGE_VAL;
        int found = -1;
        const bool up = cross(M, I, Q) > 0;
        for (size_t i = 0; i < poly.size(); ++i) {
            if ((int)i == qi)
                continue;
            const V2& r = pts[poly[i]];
            const V2& pr = pts[poly[(i + poly.size() - 1) % poly.size()]];
            const V2& nx = pts[poly[(i + 1) % poly.size()]];
            // If anything blocks the view, a reflex corner does, so convex ones need no test.
            if (cross(pr, r, nx) > eps)
                continue; // convex
            const bool inside = up ? in_triangle(r, M, I, Q, eps) : in_triangle(r, M, Q, I, eps);
            if (!inside)
                continue;
            const double du = r.u - M.u, dv = r.v - M.v, d = std::hypot(du, dv);
            if (d == 0.0)
                continue;
            // Cosine of the angle to the ray: the largest belongs to the point nearest the ray.
            // Among equal angles the closer point wins, as it would hide the others.
            const double cs = du / d;
            if (cs > bestCos + 1e-15 || (std::fabs(cs - bestCos) <= 1e-15 && d < bestDist)) {
                bestCos = cs;
                bestDist = d;
                found = (int)i;
            }
        }
        if (found >= 0)
            qi = found;
    }
    // The walk goes to the bridge point, once round the hole and back, then on. Polygon 0 1 2 3
    // with qi = 1 and hole 7 8 9 entered at 7 gives 0 1 7 8 9 7 1 2 3: both bridge ends appear
    // twice, hence the + 2. The hole's clockwise order keeps the inside on the left throughout.
    std::vector<int> merged;
    merged.reserve(poly.size() + hole.size() + 2);
    for (int i = 0; i <= qi; ++i)
        merged.push_back(poly[i]);
    for (size_t k = 0; k <= hole.size(); ++k)
        merged.push_back(hole[(mi + k) % hole.size()]);
    for (size_t i = (size_t)qi; i < poly.size(); ++i)
        merged.push_back(poly[i]);
    poly.swap(merged);
    return true;
}

// Ear clipping of a counter-clockwise polygon (bridges allowed: a point may
// appear twice). Collinear corners are never clipped alone.
bool clip_ears(const std::vector<V2>& pts, const std::vector<int>& poly, double eps,
               std::vector<std::array<int, 3>>& tris)
{
    const int n = (int)poly.size();
    // Links run between positions in poly, not point indices: a bridge point occupies two
    // positions, each with its own neighbours.
    std::vector<int> next(n), prev(n);
    for (int i = 0; i < n; ++i) {
        next[i] = (i + 1) % n;
        prev[i] = (i + n - 1) % n;
    }
    int left = n, i = 0, misses = 0;
    while (left > 3) {
        const int p = prev[i], x = next[i];
        const V2& a = pts[poly[p]];
        const V2& b = pts[poly[i]];
        const V2& c = pts[poly[x]];
        // Reflex and straight corners fail here, so each triangle cut has positive area.
        bool ear = cross(a, b, c) > eps;
        if (ear) {
            // Visits only what is left of the polygon apart from the ear's own three corners;
            // points already cut off can't be in the way.
            for (int j = next[x]; j != p; j = next[j]) {
                const V2& r = pts[poly[j]];
                // The twin of a bridge point lies exactly on a corner, and in_triangle would count
                // it as inside, blocking ears beside every bridge.
                if (same(r, a) || same(r, b) || same(r, c))
                    continue;
                if (in_triangle(r, a, b, c, eps)) {
                    ear = false;
                    break;
                }
            }
        }
        if (ear) {
            tris.push_back({poly[p], poly[i], poly[x]});
            next[p] = x;
            prev[x] = p;
            --left;
            // Clipping changes the corners at p and x, so corners refused earlier may now be ears
            // and the count of misses starts again.
            i = x;
            misses = 0;
            continue;
        }
        i = next[i];
        // More refusals in a row than corners left means a whole round brought no ear. That is
        // success only if the rest has no area; the sum below is twice the area, hence the bound 2
        // eps.
        if (++misses > left) {
            // What is left encloses nothing (all collinear): done.
            double area = 0.0;
            int j = i;
            do {
                const V2& s = pts[poly[j]];
                const V2& t = pts[poly[next[j]]];
                area += s.u * t.v - t.u * s.v;
                j = next[j];
            } while (j != i);
            return std::fabs(area) <= 2.0 * eps;
        }
    }
    const V2& a = pts[poly[prev[i]]];
    const V2& b = pts[poly[i]];
    const V2& c = pts[poly[next[i]]];
    // Exactly three corners remain; a flat last triangle is dropped without making the call fail.
    if (cross(a, b, c) > eps)
        tris.push_back({poly[prev[i]], poly[i], poly[next[i]]});
    return true;
}

// The triangles with their shared edges, refined where the surface bulges.
class Mesh {
public:
    // Holds references to S and pts: both must outlive the mesh, and refinement appends its new
    // points to the caller's pts.
    Mesh(const Surf& S, std::vector<V2>& pts, double tol1) : m_S(S), m_pts(pts), m_tol(tol1)
    {
        double scale = 1.0;
        for (const V2& p : pts)
            scale = std::max(scale, std::max(std::fabs(p.u), std::fabs(p.v)));
        // Edges shorter than this in UV are not split, since their middle could round onto an end.
        // It follows the size of the coordinates.
        m_minEdge = 1e-12 * scale;
        // Delaunay flips measure in UV scaled by the surface's mean speeds in
        // u and v, so that triangles come out round on the surface, not in
        // UV (a cylinder's u runs round 2 pi r while v runs up h).
        double sum[2] = {0.0, 0.0};
        int count[2] = {0, 0};
        const double hu = (S.u1 - S.u0) * 1e-3, hv = (S.v1 - S.v0) * 1e-3;
        for (int i = 0; i <= 4; ++i)
            for (int j = 0; j <= 4; ++j) {
                // A 5 by 5 grid of forward differences. The grid stops one step short of the upper
                // ends so that p plus hu or hv stays in the domain, where clamping would fake a
                // smaller speed.
                const V2 p{S.u0 + (S.u1 - S.u0 - hu) * i / 4.0, S.v0 + (S.v1 - S.v0 - hv) * j / 4.0};
                point a, b, c;
                if (hu > 0.0 && hv > 0.0 && S.eval(p, a) && S.eval(V2{p.u + hu, p.v}, b) &&
                    S.eval(V2{p.u, p.v + hv}, c)) {
                    sum[0] += dist3(a, b) / hu;
                    sum[1] += dist3(a, c) / hv;
                    ++count[0];
                    ++count[1];
                }
            }
        // Without usable samples both factors stay 1 and the flips measure plain UV.
        if (count[0] && sum[0] > 0.0 && sum[1] > 0.0 && std::isfinite(sum[0]) && std::isfinite(sum[1])) {
            m_su = sum[0] / count[0];
            m_sv = sum[1] / count[1];
        }
    }

    // Must run before refine: it evaluates every point into m_P, which the bulge tests read, and
    // builds the edge table through add.
    bool init(const std::vector<std::array<int, 3>>& tris)
    {
        m_P.resize(m_pts.size());
        for (size_t k = 0; k < m_pts.size(); ++k)
            if (!m_S.eval(m_pts[k], m_P[k]))
                return false;
        for (const auto& t : tris)
            add(t[0], t[1], t[2]);
        // Ear clipping leaves fans of slivers: flipping to the constrained
        // Delaunay triangulation first keeps refinement short.
        std::vector<int> work;
        std::vector<std::pair<int, int>> edges;
        // Inner edges are queued once from each side, which does no harm because legalise looks up
        // each edge afresh. The work list it fills is dropped; refine queues every triangle
        // itself.
        for (const auto& t : m_tris)
            for (int e = 0; e < 3; ++e)
                edges.push_back({t[e], t[(e + 1) % 3]});
        legalise(edges, work);
        return true;
    }

    // Works through a stack of triangles, splitting the worst inner edge first and the middle only
    // when all inner edges pass. Reaching kMaxSteiner also returns true, with the mesh valid but
    // possibly coarser than the tolerance asks; false means an evaluation failed.
    bool refine()
    {
        std::vector<int> work;
        for (int t = (int)m_tris.size() - 1; t >= 0; --t)
            work.push_back(t);
        int steiner = 0;
        while (!work.empty() && steiner < kMaxSteiner) {
            const int t = work.back();
            work.pop_back();
            // Triangles replaced by a split or flip stay on the stack under their old number, so
            // dead ones are passed over here.
            if (!m_alive[t])
                continue;
            // A copy, because add can move the storage of m_tris while the corners are still
            // needed.
            const auto tri = m_tris[t];
            // The worst inner edge: boundary edges stay as the trims made them.
            double worst = m_tol;
            int edge = -1;
            for (int e = 0; e < 3; ++e) {
                const int a = tri[e], b = tri[(e + 1) % 3];
                // An empty second slot marks an edge with one triangle, that is a trim boundary.
                if (m_edges[key(a, b)][1] < 0)
                    continue;
                point m;
                if (!m_S.eval(V2{(m_pts[a].u + m_pts[b].u) / 2.0, (m_pts[a].v + m_pts[b].v) / 2.0}, m))
                    return false;
                const double d = dist3(m, mid(m_P[a], m_P[b]));
                if (d > worst) {
                    worst = d;
                    edge = e;
                }
            }
            // These refer into m_pts, which point_at may reallocate, so they must not be used
            // after a split.
            const V2 &A = m_pts[tri[0]], &B = m_pts[tri[1]], &C = m_pts[tri[2]];
            if (edge >= 0) {
                const int a = tri[edge], b = tri[(edge + 1) % 3];
                // The triangle is given up as it stands; going on halving such an edge would spend
                // the Steiner budget without result.
                if (std::hypot(m_pts[a].u - m_pts[b].u, m_pts[a].v - m_pts[b].v) <= m_minEdge)
                    continue;
                if (!split_edge(a, b, work))
                    return false;
                ++steiner;
                continue;
            }
            // Edges alone can miss a bulge in the middle, above all in a triangle whose three
            // edges are boundaries and were not measured.
            const V2 g{(A.u + B.u + C.u) / 3.0, (A.v + B.v + C.v) / 3.0};
            point gp;
            if (!m_S.eval(g, gp))
                return false;
            const point& Pa = m_P[tri[0]];
            const point& Pb = m_P[tri[1]];
            const point& Pc = m_P[tri[2]];
            const point flat{(Pa.x + Pb.x + Pc.x) / 3.0, (Pa.y + Pb.y + Pc.y) / 3.0, (Pa.z + Pb.z + Pc.z) / 3.0};
            // A triangle of practically no UV area is left alone, since dividing it would only
            // yield more slivers.
            if (dist3(gp, flat) <= m_tol || cross(A, B, C) <= 1e-24)
                continue;
            // The centroid replaces one triangle by three. Their outer edges, the old triangle's
            // own, are then offered for flipping, because the new point may lie inside a
            // neighbour's circle.
            const int m = point_at(g, gp);
            remove(t);
            std::vector<std::pair<int, int>> edges;
            for (int k = 0; k < 3; ++k) {
                work.push_back(add(tri[k], tri[(k + 1) % 3], m));
                edges.push_back({tri[k], tri[(k + 1) % 3]});
            }
            legalise(edges, work);
            ++steiner;
        }
        return true;
    }

    // Triangles are never erased from m_tris, only marked, so the living ones are picked out here.
    void triangles(std::vector<std::array<int, 3>>& out) const
    {
        out.clear();
        for (size_t t = 0; t < m_tris.size(); ++t)
            if (m_alive[t])
                out.push_back(m_tris[t]);
    }

private:
    // Puts the smaller index in the high half, so both directions of an edge share one entry: (5,
    // 3) and (3, 5) both give 3 above 5.
    static uint64_t key(int a, int b)
    {
        const uint32_t lo = (uint32_t)std::min(a, b), hi = (uint32_t)std::max(a, b);
        return ((uint64_t)lo << 32) | hi;
    }

    // The only place where points are added, which keeps m_pts and m_P the same length and in the
    // same order.
    int point_at(const V2& uv, const point& P)
    {
        m_pts.push_back(uv);
        m_P.push_back(P);
        return (int)m_pts.size() - 1;
    }

    // Enters the triangle under its three edges. An edge has two slots, so a triangle being
    // replaced must be removed before its successors are added.
    int add(int a, int b, int c)
    {
        const int t = (int)m_tris.size();
        m_tris.push_back({a, b, c});
        m_alive.push_back(1);
        for (int e = 0; e < 3; ++e) {
            const int x = m_tris[t][e], y = m_tris[t][(e + 1) % 3];
            auto it = m_edges.find(key(x, y));
            if (it == m_edges.end())
                m_edges[key(x, y)] = {t, -1};
            else if (it->second[0] < 0)
                it->second[0] = t;
            else
                it->second[1] = t;
        }
        return t;
    }

    // The triangle keeps its number and is only marked dead. A remaining neighbour moves into slot
    // 0, so that an empty slot 1 still means a boundary edge, and an edge without triangles leaves
    // the table.
    void remove(int t)
    {
        m_alive[t] = 0;
        for (int e = 0; e < 3; ++e) {
            auto it = m_edges.find(key(m_tris[t][e], m_tris[t][(e + 1) % 3]));
            if (it == m_edges.end())
                continue;
            if (it->second[0] == t) {
                it->second[0] = it->second[1];
                it->second[1] = -1;
            } else if (it->second[1] == t) {
                it->second[1] = -1;
            }
            if (it->second[0] < 0)
                m_edges.erase(it);
        }
    }

    // Halves the inner edge a-b and both triangles on it; each keeps its turn.
    bool split_edge(int a, int b, std::vector<int>& work)
    {
        // Copied because remove and add change the table entry inside the loop.
        const std::array<int, 2> sides = m_edges[key(a, b)];
        const V2 uv{(m_pts[a].u + m_pts[b].u) / 2.0, (m_pts[a].v + m_pts[b].v) / 2.0};
        point P;
        if (!m_S.eval(uv, P))
            return false;
        const int m = point_at(uv, P);
        std::vector<std::pair<int, int>> opposite;
        for (int t : sides) {
            if (t < 0)
                continue;
            const auto tri = m_tris[t];
            int e = 0;
            while (e < 3 && !((tri[e] == a && tri[(e + 1) % 3] == b) || (tri[e] == b && tri[(e + 1) % 3] == a)))
                ++e;
            if (e == 3)
                continue;
            // x to y is the split edge in this triangle's own direction, so (x, m, c) and (m, y,
            // c) turn the same way as (x, y, c). The neighbour sees the edge reversed and gets its
            // own x and y.
            const int x = tri[e], y = tri[(e + 1) % 3], c = tri[(e + 2) % 3];
            remove(t);
            work.push_back(add(x, m, c));
            work.push_back(add(m, y, c));
            opposite.push_back({y, c});
            opposite.push_back({c, x});
        }
        legalise(opposite, work);
        return true;
    }

    // > 0 when d lies inside the circle through the counter-clockwise a, b, c.
    static double in_circle(const V2& a, const V2& b, const V2& c, const V2& d)
    {
        // The points are moved so that d is the origin, then the usual determinant is taken. For
        // (0,0), (1,0), (0,1) and d = (.5, .5), the circle's centre, it comes to .5.
        const double ax = a.u - d.u, ay = a.v - d.v, bx = b.u - d.u, by = b.v - d.v, cx = c.u - d.u, cy = c.v - d.v;
        return (ax * ax + ay * ay) * (bx * cy - cx * by) - (bx * bx + by * by) * (ax * cy - cx * ay) +
               (cx * cx + cy * cy) * (ax * by - bx * ay);
    }

    // Lawson flips from the given edges until every inner edge they reach is
    // locally Delaunay; boundary edges (one triangle) never flip.
    void legalise(std::vector<std::pair<int, int>>& edges, std::vector<int>& work)
    {
        // Rounding could make two nearly equal diagonals swap for ever; the budget ends the loop,
        // leaving a valid mesh that is merely less regular.
        long budget = 50L * (long)(edges.size() + m_tris.size()) + 1000;
        while (!edges.empty() && budget-- > 0) {
            const auto [a, b] = edges.back();
            edges.pop_back();
            // An earlier flip may have removed the queued edge, so it is looked up again by its
            // ends.
            auto it = m_edges.find(key(a, b));
            if (it == m_edges.end() || it->second[1] < 0)
                continue;
            const int t1 = it->second[0], t2 = it->second[1];
            int x = -1, y = -1, c = -1, d = -1;
            for (int e = 0; e < 3; ++e) {
                // Finds the edge in the direction t1 runs it, which puts c on its left and d on
                // its right, as the tests below expect.
                const int p = m_tris[t1][e], q = m_tris[t1][(e + 1) % 3];
                if ((p == a && q == b) || (p == b && q == a)) {
                    x = p;
                    y = q;
                    c = m_tris[t1][(e + 2) % 3];
                }
            }
            for (int e = 0; e < 3; ++e)
                if (m_tris[t2][e] != x && m_tris[t2][e] != y)
                    d = m_tris[t2][e];
            if (x < 0 || d < 0 || c == d)
                continue;
            // Scaled copies for the tests only; the stored UV stays as it is. Both factors are
            // positive, so the turning sense is kept.
            const V2 X{m_pts[x].u * m_su, m_pts[x].v * m_sv}, Y{m_pts[y].u * m_su, m_pts[y].v * m_sv},
                C{m_pts[c].u * m_su, m_pts[c].v * m_sv}, D{m_pts[d].u * m_su, m_pts[d].v * m_sv};
            // in_circle grows with the fourth power of length and cross with the second, so their
            // tolerances are scaled by the same powers of the longer diagonal.
            const double size = std::max(std::fabs(X.u - Y.u) + std::fabs(X.v - Y.v),
                                         std::fabs(C.u - D.u) + std::fabs(C.v - D.v));
            const double s4 = size * size * size * size;
            if (in_circle(X, Y, C, D) <= 1e-12 * s4)
                continue;
            // Both new triangles must turn counter-clockwise. In a quadrilateral that isn't convex
            // the other diagonal runs outside, and flipping would fold the mesh.
            if (cross(X, D, C) <= 1e-14 * size * size || cross(D, Y, C) <= 1e-14 * size * size)
                continue;
            remove(t1);
            remove(t2);
            // The diagonal x-y of the quadrilateral x, d, y, c gives way to d-c. Its four sides
            // now face new triangles, so they are queued for another test.
            work.push_back(add(x, d, c));
            work.push_back(add(d, y, c));
            edges.push_back({x, d});
            edges.push_back({d, y});
            edges.push_back({y, c});
            edges.push_back({c, x});
        }
    }

    const Surf& m_S;
    std::vector<V2>& m_pts;
    // Surface positions, index for index with m_pts.
    std::vector<point> m_P;
    double m_tol;
    double m_minEdge = 0.0;
    double m_su = 1.0, m_sv = 1.0;
    std::vector<std::array<int, 3>> m_tris;
    // One flag per entry of m_tris; 0 means replaced.
    std::vector<char> m_alive;
    // The one or two living triangles on each edge, with -1 in an unused slot.
    std::unordered_map<uint64_t, std::array<int, 2>> m_edges;
};

// One outer loop with its holes, triangulated into tris over pts.
bool tessellate_group(const Surf& S, curve** outer, int outerLast, curve*** holes, int holeLast,
                      const int* holeLasts, double tol1, double tol3, std::vector<V2>& pts,
                      std::vector<std::array<int, 3>>& tris)
{
    std::vector<int> poly;
    if (!loop_polygon(S, outer, outerLast, tol1, tol3, pts, poly))
        return false;
    double scale = 0.0;
    for (int k : poly)
        scale = std::max(scale, std::max(std::fabs(pts[k].u), std::fabs(pts[k].v)));
    // Compared with areas, hence the square: coordinates up to 10 give 1e-12.
    const double eps = 1e-14 * std::max(1.0, scale * scale);
    const double outerArea = signed_area(pts, poly);
    if (std::fabs(outerArea) <= eps)
        return false;
    // The bridges and ear clipping rely on a counter-clockwise outer ring, so the trim loop may be
    // given either way round.
    if (outerArea < 0.0)
        std::reverse(poly.begin(), poly.end());

    std::vector<std::vector<int>> rings;
    for (int h = 0; h <= holeLast; ++h) {
        if (!holes || !holeLasts)
            return false;
        std::vector<int> ring;
        if (!loop_polygon(S, holes[h], holeLasts[h], tol1, tol3, pts, ring))
            return false;
        const double area = signed_area(pts, ring);
        if (std::fabs(area) <= eps)
            continue; // a hole of no area removes nothing
        // Holes run against the outer ring, so that the joined polygon keeps its inside on the
        // left.
        if (area > 0.0)
            std::reverse(ring.begin(), ring.end());
        rings.push_back(ring);
    }
    // Rightmost holes first, so that every bridge runs to what is already joined.
    auto maxU = [&](const std::vector<int>& r) {
        double m = -HUGE_VAL;
        for (int k : r)
            m = std::max(m, pts[k].u);
        return m;
    };
    std::sort(rings.begin(), rings.end(),
              [&](const std::vector<int>& a, const std::vector<int>& b) { return maxU(a) > maxU(b); });
    for (const auto& ring : rings)
        if (!bridge_hole(pts, poly, ring, eps))
            return false;
    // Adds to tris without clearing it, which lets the caller gather all groups in one list over
    // the same pts.
    return clip_ears(pts, poly, eps, tris);
}

} // namespace

extern "C" {

short N_tessur(surface* s, curve*** outer, curve**** inner, int last_outer, int* outer_last_curve,
               int* inner_last, int** inner_counts, double tol2, double tol1, double tol3, double** u,
               double** v, void* result3, void* result4, void* result5, stacks* workspace)
{
    clear();
    const char* name = "N_tessur";
    if (check_ws(workspace, name) || check_surface(s, name))
        return 1;
    if (!outer || !outer_last_curve || last_outer < 0 || !u || !v || !result3 || !result4 || !result5)
        return fail(7, name);
    if (!(tol1 > 0.0) || !(tol2 > 0.0) || !(tol3 >= 0.0) || !std::isfinite(tol1) || !std::isfinite(tol2) ||
        !std::isfinite(tol3))
        return fail(19, name);
    // The valid domain runs from the knot at the degree to the one after the last control point,
    // which on an unclamped knot vector is narrower than the full knot range.
    Surf S{s, s->knotvector_u->knots[s->degree_u], s->knotvector_u->knots[s->net->last_u + 1],
           s->knotvector_v->knots[s->degree_v], s->knotvector_v->knots[s->net->last_v + 1]};

    std::vector<V2> pts;
    std::vector<std::array<int, 3>> tris;
    // Each group is one outer loop with its own holes. A negative entry in inner_last, or missing
    // hole arguments, means that the group has none.
    for (int g = 0; g <= last_outer; ++g) {
        const int holeLast = inner && inner_last ? inner_last[g] : -1;
        if (holeLast >= 0 && (!inner[g] || !inner_counts || !inner_counts[g]))
            return fail(7, name);
        if (!tessellate_group(S, outer[g], outer_last_curve[g], holeLast >= 0 ? inner[g] : nullptr, holeLast,
                              holeLast >= 0 ? inner_counts[g] : nullptr, tol1, tol3, pts, tris))
            return fail(17, name);
    }
    // One mesh serves all groups. Each loop added its own points, so separate groups share no
    // edges and flips can't join them.
    Mesh mesh(S, pts, tol1);
    if (!mesh.init(tris) || !mesh.refine())
        return fail(17, name);
    mesh.triangles(tris);

    const int lastPoint = (int)pts.size() - 1;
    const int lastTri = (int)tris.size() - 1;
    // The allocators take highest indices, so three corners for each of lastTri + 1 triangles need
    // 3 * (lastTri + 1) - 1.
    double* us = S_getr1d(lastPoint, workspace);
    double* vs = S_getr1d(lastPoint, workspace);
    int* corners = S_geti1d(3 * (lastTri + 1) - 1, workspace);
    clear();
    if (!us || !vs || !corners)
        return fail(15, name);
    for (size_t k = 0; k < pts.size(); ++k) {
        us[k] = pts[k].u;
        vs[k] = pts[k].v;
    }
    // Corner k of triangle t sits at 3 t + k, so triangle 2 uses entries 6 to 8. The caller's
    // outputs are set only after this, when nothing can fail any more.
    for (size_t t = 0; t < tris.size(); ++t)
        for (int k = 0; k < 3; ++k)
            corners[3 * t + k] = tris[t][k];
    *u = us;
    *v = vs;
    *(int*)result3 = lastPoint;
    *(int**)result4 = corners;
    *(int*)result5 = lastTri;
    return 0;
}

// Splits the flat corner array into three arrays, one per corner. The first three arguments are
// results of N_tessur, passed in the order 4, 5, 3.
short N_tesbat(void* result4, void* result5, void* result3, int** corner1, int** corner2, int** corner3,
               int* last, stacks* workspace)
{
    clear();
    const char* name = "N_tesbat";
    if (check_ws(workspace, name))
        return 1;
    if (!result4 || !result5 || !result3 || !corner1 || !corner2 || !corner3 || !last)
        return fail(7, name);
    const int* corners = *(int* const*)result4;
    const int lastTri = *(const int*)result5;
    const int lastPoint = *(const int*)result3;
    // -1 stands for no triangles and is accepted even with a null corner array.
    if (lastTri < -1 || (lastTri >= 0 && !corners))
        return fail(7, name);
    int* c[3] = {S_geti1d(lastTri, workspace), S_geti1d(lastTri, workspace), S_geti1d(lastTri, workspace)};
    clear();
    if (!c[0] || !c[1] || !c[2])
        return fail(15, name);
    for (int t = 0; t <= lastTri; ++t)
        for (int k = 0; k < 3; ++k) {
            const int i = corners[3 * t + k];
            // Each index is checked against the point range before it is handed on. On failure the
            // caller's outputs are still untouched, as they are assigned after the loop.
            if (i < 0 || i > lastPoint)
                return fail(14, name);
            c[k][t] = i;
        }
    *corner1 = c[0];
    *corner2 = c[1];
    *corner3 = c[2];
    *last = lastTri;
    return 0;
}

} // extern "C"
