// Meshing one face in its parameter space: the boundary loops are cut into
// triangles by ears (holes bridged to their outer loop), the triangles are
// made Delaunay by edge flips, and the corners of the face's surface-tree
// cells that lie well inside the face are inserted one by one. Boundary
// segments are never flipped or split, so the face keeps exactly the edge
// polylines its neighbours use. All geometry is measured in parameter space
// scaled by the surface's mean first derivatives, so that a cell that is
// square on the surface is square here too.

#include "GkTess.h"

#include "GkFace.h"
#include "GkSurface.h"
#include "GkTree.h"
#include "gkos_error.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#define GK_TESS_REPORT(code) gkos_ErrorMessage((long)(code), "GkTess", __LINE__, (unsigned short const*)0)

namespace {

struct my_P {
    double x, y;
};

double my_orient(const my_P& a, const my_P& b, const my_P& c)
{
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// The angle at c in the triangle (a, b, c).
double my_angle(const my_P& a, const my_P& b, const my_P& c)
{
    double ux = a.x - c.x, uy = a.y - c.y, vx = b.x - c.x, vy = b.y - c.y;
    return std::atan2(std::fabs(ux * vy - uy * vx), ux * vx + uy * vy);
}

double my_segment_distance(const my_P& a, const my_P& b, const my_P& p)
{
    double dx = b.x - a.x, dy = b.y - a.y;
    double l2 = dx * dx + dy * dy;
    double s = l2 > 0.0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / l2 : 0.0;
    s = s < 0.0 ? 0.0 : (s > 1.0 ? 1.0 : s);
    double qx = a.x + s * dx - p.x, qy = a.y + s * dy - p.y;
    return std::sqrt(qx * qx + qy * qy);
}

// A triangulation with neighbours: n[t][k] is the triangle across the edge
// from v[t][k] to v[t][(k + 1) % 3], or -1 on the boundary.
class my_Mesh {
public:
    explicit my_Mesh(std::vector<my_P>& points) : m_p(points) {}

    std::vector<my_P>& m_p;
    std::vector<std::array<long, 3>> m_v;
    std::vector<std::array<long, 3>> m_n;
    long m_last = 0;

    void Link()
    {
        std::map<std::pair<long, long>, std::pair<long, int>> edges;
        m_n.assign(m_v.size(), {-1, -1, -1});
        for (long t = 0; t < (long)m_v.size(); ++t)
            for (int k = 0; k < 3; ++k)
                edges.emplace(std::make_pair(m_v[t][k], m_v[t][(k + 1) % 3]), std::make_pair(t, k));
        for (long t = 0; t < (long)m_v.size(); ++t)
            for (int k = 0; k < 3; ++k) {
                auto it = edges.find(std::make_pair(m_v[t][(k + 1) % 3], m_v[t][k]));
                if (it != edges.end() && it->second.first != t)
                    m_n[t][k] = it->second.first;
            }
        // Only a pair that names each other is a shared edge.
        for (long t = 0; t < (long)m_v.size(); ++t)
            for (int k = 0; k < 3; ++k) {
                long u = m_n[t][k];
                if (u >= 0 && Index(u, m_v[t][(k + 1) % 3], m_v[t][k]) < 0)
                    m_n[t][k] = -1;
            }
    }

    int Index(long t, long a, long b) const
    {
        for (int k = 0; k < 3; ++k)
            if (m_v[t][k] == a && m_v[t][(k + 1) % 3] == b)
                return k;
        return -1;
    }

    void Relink(long t, long from, long to)
    {
        if (t < 0)
            return;
        for (int k = 0; k < 3; ++k)
            if (m_n[t][k] == from)
                m_n[t][k] = to;
    }

    // Lawson flips until every shared edge is locally Delaunay.
    void Flip(std::vector<std::pair<long, int>>& stack)
    {
        const double pi = 3.14159265358979323846;
        size_t guard = 0;
        // Lawson flips may take a number quadratic in the triangles (a fan
        // turned into a strip); the bound only guards against cycling.
        const size_t limit = 8 * (m_v.size() + 10) * (m_v.size() + 10) + stack.size();
        while (!stack.empty() && guard++ < limit) {
            long t = stack.back().first;
            int k = stack.back().second;
            stack.pop_back();
            long u = m_n[t][k];
            if (u < 0)
                continue;
            long a = m_v[t][k], b = m_v[t][(k + 1) % 3], c = m_v[t][(k + 2) % 3];
            int j = Index(u, b, a);
            if (j < 0)
                continue;
            long d = m_v[u][(j + 2) % 3];
            const my_P &A = m_p[a], &B = m_p[b], &C = m_p[c], &D = m_p[d];
            if (my_angle(A, B, C) + my_angle(A, B, D) <= pi + 1e-9)
                continue;
            if (!(my_orient(C, A, D) > 0.0) || !(my_orient(D, B, C) > 0.0))
                continue;
            long ta = m_n[t][(k + 2) % 3], tb = m_n[t][(k + 1) % 3];
            long ua = m_n[u][(j + 1) % 3], ub = m_n[u][(j + 2) % 3];
            m_v[t] = {c, a, d};
            m_n[t] = {ta, ua, u};
            m_v[u] = {d, b, c};
            m_n[u] = {ub, tb, t};
            Relink(ua, u, t);
            Relink(tb, t, u);
            stack.push_back({t, 0});
            stack.push_back({t, 1});
            stack.push_back({u, 0});
            stack.push_back({u, 1});
        }
    }

    void FlipAll()
    {
        std::vector<std::pair<long, int>> stack;
        for (long t = 0; t < (long)m_v.size(); ++t)
            for (int k = 0; k < 3; ++k)
                stack.push_back({t, k});
        Flip(stack);
    }

    // The triangle holding p: a walk from the last one found, then a search.
    long Locate(const my_P& p) const
    {
        long t = m_last < (long)m_v.size() ? m_last : 0;
        for (size_t step = 0; t >= 0 && step < 4 * m_v.size() + 10; ++step) {
            int moved = 0;
            for (int k = 0; k < 3 && !moved; ++k) {
                if (my_orient(m_p[m_v[t][k]], m_p[m_v[t][(k + 1) % 3]], p) < 0.0) {
                    t = m_n[t][k];
                    moved = 1;
                }
            }
            if (!moved)
                return t;
        }
        for (long s = 0; s < (long)m_v.size(); ++s) {
            int inside = 1;
            for (int k = 0; k < 3 && inside; ++k)
                inside = my_orient(m_p[m_v[s][k]], m_p[m_v[s][(k + 1) % 3]], p) >= 0.0;
            if (inside)
                return s;
        }
        return -1;
    }

    // Inserts point index i; 0 when it was passed over (too near a boundary
    // segment or a corner).
    int Insert(long i, double nearEdge)
    {
        const my_P& p = m_p[i];
        long t = Locate(p);
        if (t < 0)
            return 0;
        m_last = t;
        int onEdge = -1;
        for (int k = 0; k < 3; ++k) {
            const my_P& a = m_p[m_v[t][k]];
            const my_P& b = m_p[m_v[t][(k + 1) % 3]];
            if (std::hypot(p.x - a.x, p.y - a.y) < nearEdge)
                return 0;
            if (my_segment_distance(a, b, p) < nearEdge) {
                if (m_n[t][k] < 0 || onEdge >= 0)
                    return 0;
                onEdge = k;
            }
        }
        std::vector<std::pair<long, int>> stack;
        if (onEdge < 0) {
            long a = m_v[t][0], b = m_v[t][1], c = m_v[t][2];
            long nab = m_n[t][0], nbc = m_n[t][1], nca = m_n[t][2];
            long t1 = (long)m_v.size(), t2 = t1 + 1;
            m_v[t] = {a, b, i};
            m_n[t] = {nab, t1, t2};
            m_v.push_back({b, c, i});
            m_n.push_back({nbc, t2, t});
            m_v.push_back({c, a, i});
            m_n.push_back({nca, t, t1});
            Relink(nbc, t, t1);
            Relink(nca, t, t2);
            stack = {{t, 0}, {t1, 0}, {t2, 0}};
        } else {
            int k = onEdge;
            long a = m_v[t][k], b = m_v[t][(k + 1) % 3], c = m_v[t][(k + 2) % 3];
            long u = m_n[t][k];
            int j = Index(u, b, a);
            if (j < 0)
                return 0;
            long d = m_v[u][(j + 2) % 3];
            long ta = m_n[t][(k + 2) % 3], tb = m_n[t][(k + 1) % 3];
            long ua = m_n[u][(j + 1) % 3], ub = m_n[u][(j + 2) % 3];
            long t1 = (long)m_v.size(), u1 = t1 + 1;
            m_v[t] = {a, i, c};
            m_n[t] = {u1, t1, ta};
            m_v.push_back({i, b, c});
            m_n.push_back({u, tb, t});
            m_v[u] = {b, i, d};
            m_n[u] = {t1, u1, ub};
            m_v.push_back({i, a, d});
            m_n.push_back({t, ua, u});
            Relink(tb, t, t1);
            Relink(ua, u, u1);
            stack = {{t, 2}, {t1, 1}, {u, 2}, {u1, 1}};
        }
        Flip(stack);
        return 1;
    }
};

// Ears of one simple polygon given as a ring of point indices
// (counterclockwise); a corner index may repeat where a hole is bridged in.
void my_ear_clip(const std::vector<my_P>& p, std::vector<long> ring, std::vector<std::array<long, 3>>& out)
{
    auto same = [&](long a, long b) { return a == b || (p[a].x == p[b].x && p[a].y == p[b].y); };
    auto isEar = [&](size_t i, int strict) {
        size_t n = ring.size();
        long a = ring[(i + n - 1) % n], b = ring[i], c = ring[(i + 1) % n];
        double o = my_orient(p[a], p[b], p[c]);
        if (strict ? !(o > 0.0) : o < 0.0)
            return false;
        for (size_t k = 0; k < n; ++k) {
            long q = ring[k];
            if (same(q, a) || same(q, b) || same(q, c))
                continue;
            if (my_orient(p[a], p[b], p[q]) >= 0.0 && my_orient(p[b], p[c], p[q]) >= 0.0 &&
                my_orient(p[c], p[a], p[q]) >= 0.0)
                return false;
        }
        return true;
    };
    size_t i = 0;
    int pass = 0;
    size_t tried = 0;
    while (ring.size() > 3) {
        size_t n = ring.size();
        i %= n;
        int ear = pass < 2 ? isEar(i, pass == 0) : my_orient(p[ring[(i + n - 1) % n]], p[ring[i]], p[ring[(i + 1) % n]]) >= 0.0;
        if (ear) {
            out.push_back({ring[(i + n - 1) % n], ring[i], ring[(i + 1) % n]});
            ring.erase(ring.begin() + (long)i);
            tried = 0;
            pass = 0;
            continue;
        }
        ++i;
        if (++tried >= n) {
            tried = 0;
            if (++pass > 2) {
                // Nothing at all can be cut: take the corner as it is, so that
                // the loop ends and every boundary segment still has a triangle.
                out.push_back({ring[(i + n - 1) % n], ring[i % n], ring[(i + 1) % n]});
                ring.erase(ring.begin() + (long)(i % n));
                pass = 0;
            }
        }
    }
    if (ring.size() == 3)
        out.push_back({ring[0], ring[1], ring[2]});
}

// Whether the direction from corner b towards w lies strictly inside the
// corner (a, b, c) of a loop whose region is on its left.
int my_in_corner(const my_P& a, const my_P& b, const my_P& c, const my_P& w)
{
    const double left1 = my_orient(a, b, w), left2 = my_orient(b, c, w);
    if (my_orient(a, b, c) > 0.0)
        return left1 > 0.0 && left2 > 0.0;
    return left1 > 0.0 || left2 > 0.0;
}

// Whether the segment m-q meets a segment of the loops anywhere but at m
// or q, a corner of the loops lying on it included.
int my_bridge_blocked(const std::vector<my_P>& p, const std::vector<const std::vector<long>*>& loops, const my_P& m,
                      const my_P& q)
{
    auto same = [](const my_P& x, const my_P& y) { return x.x == y.x && x.y == y.y; };
    auto between = [&](const my_P& v) {
        return my_orient(m, q, v) == 0.0 && (v.x - m.x) * (q.x - m.x) + (v.y - m.y) * (q.y - m.y) > 0.0 &&
               (v.x - q.x) * (m.x - q.x) + (v.y - q.y) * (m.y - q.y) > 0.0;
    };
    for (const std::vector<long>* loop : loops)
        for (size_t k = 0; k < loop->size(); ++k) {
            const my_P& s = p[(*loop)[k]];
            const my_P& t = p[(*loop)[(k + 1) % loop->size()]];
            if (!same(s, m) && !same(s, q) && between(s))
                return 1;
            if (same(s, m) || same(s, q) || same(t, m) || same(t, q))
                continue;
            const double o1 = my_orient(m, q, s), o2 = my_orient(m, q, t);
            const double o3 = my_orient(s, t, m), o4 = my_orient(s, t, q);
            if (((o1 > 0.0 && o2 < 0.0) || (o1 < 0.0 && o2 > 0.0)) && ((o3 > 0.0 && o4 < 0.0) || (o3 < 0.0 && o4 > 0.0)))
                return 1;
        }
    return 0;
}

// Bridges a hole into the ring: from its rightmost corner to the nearest
// ring corner that sees it, inside both corners' angles and clear of every
// segment and corner of the ring, the hole and the holes still to come (a
// bridge in line with other segments, as between holes in a row, would
// leave the ear cutter only flat ears).
void my_bridge(const std::vector<my_P>& p, std::vector<long>& ring, const std::vector<long>& hole,
               const std::vector<const std::vector<long>*>& pending)
{
    size_t m = 0;
    for (size_t k = 1; k < hole.size(); ++k)
        if (p[hole[k]].x > p[hole[m]].x)
            m = k;
    const my_P M = p[hole[m]];
    const size_t n = ring.size(), h = hole.size();
    std::vector<size_t> order(n);
    for (size_t k = 0; k < n; ++k)
        order[k] = k;
    auto distance = [&](size_t k) { return std::hypot(p[ring[k]].x - M.x, p[ring[k]].y - M.y); };
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return distance(a) < distance(b); });
    std::vector<const std::vector<long>*> loops = pending;
    loops.push_back(&ring);
    loops.push_back(&hole);
    size_t bestIndex = order.empty() ? 0 : order[0];
    for (size_t k : order) {
        const my_P& q = p[ring[k]];
        if (q.x == M.x && q.y == M.y) {
            bestIndex = k;
            break;
        }
        if (!my_in_corner(p[ring[(k + n - 1) % n]], q, p[ring[(k + 1) % n]], M) ||
            !my_in_corner(p[hole[(m + h - 1) % h]], M, p[hole[(m + 1) % h]], q) || my_bridge_blocked(p, loops, M, q))
            continue;
        bestIndex = k;
        break;
    }
    std::vector<long> merged;
    merged.reserve(n + hole.size() + 2);
    for (size_t k = 0; k <= bestIndex; ++k)
        merged.push_back(ring[k]);
    for (size_t k = 0; k <= hole.size(); ++k)
        merged.push_back(hole[(m + k) % hole.size()]);
    for (size_t k = bestIndex; k < n; ++k)
        merged.push_back(ring[k]);
    ring.swap(merged);
}

double my_ring_area(const std::vector<my_P>& p, const std::vector<long>& ring)
{
    double a = 0.0;
    for (size_t k = 0; k < ring.size(); ++k) {
        const my_P& s = p[ring[k]];
        const my_P& e = p[ring[(k + 1) % ring.size()]];
        a += s.x * e.y - e.x * s.y;
    }
    return 0.5 * a;
}

int my_in_ring(const std::vector<my_P>& p, const std::vector<long>& ring, const my_P& q)
{
    int inside = 0;
    for (size_t k = 0, j = ring.size() - 1; k < ring.size(); j = k++) {
        const my_P& a = p[ring[k]];
        const my_P& b = p[ring[j]];
        if ((a.y > q.y) != (b.y > q.y) && q.x < (b.x - a.x) * (q.y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

} // namespace

long GkTess::MeshFace(GkFace* face, GkTessSrfCache* cache, GkTessFaceMesh& mesh)
{
    GkSurface* surface = face->GetSurface();
    if (!surface) {
        GK_TESS_REPORT(1006);
        return 1006;
    }
    const size_t nb = mesh.m_uv.size();
    GkExtent2d box;
    double u0 = 1e300, v0 = 1e300, u1 = -1e300, v1 = -1e300;
    for (const GkVector2d& q : mesh.m_uv) {
        u0 = std::min(u0, q.x);
        v0 = std::min(v0, q.y);
        u1 = std::max(u1, q.x);
        v1 = std::max(v1, q.y);
    }
    // The mean speeds of the surface along u and v over the face's box.
    double su = 0.0, sv = 0.0;
    {
        const double hu = 1e-4 * (u1 - u0 > 0 ? u1 - u0 : 1.0), hv = 1e-4 * (v1 - v0 > 0 ? v1 - v0 : 1.0);
        int samples = 0;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                double u = u0 + (0.1 + 0.4 * i) * (u1 - u0), v = v0 + (0.1 + 0.4 * j) * (v1 - v0);
                GkVector3d a, b, c, d;
                if (surface->EvaluatePoint(GkVector2d(u - hu, v), a) != 1000 ||
                    surface->EvaluatePoint(GkVector2d(u + hu, v), b) != 1000 ||
                    surface->EvaluatePoint(GkVector2d(u, v - hv), c) != 1000 ||
                    surface->EvaluatePoint(GkVector2d(u, v + hv), d) != 1000)
                    continue;
                su += a.DistanceBetween(b) / (2 * hu);
                sv += c.DistanceBetween(d) / (2 * hv);
                ++samples;
            }
        if (samples) {
            su /= samples;
            sv /= samples;
        }
        if (!(su > 1e-12) && !(sv > 1e-12))
            su = sv = 1.0;
        else if (!(su > 1e-12))
            su = sv;
        else if (!(sv > 1e-12))
            sv = su;
    }
    std::vector<my_P> p(nb);
    for (size_t i = 0; i < nb; ++i)
        p[i] = {mesh.m_uv[i].x * su, mesh.m_uv[i].y * sv};

    // Loops; with their total area negative the face runs clockwise in
    // (u, v) and is meshed as if mirrored, its triangles turned back below.
    std::vector<std::vector<long>> loops;
    for (size_t l = 0; l + 1 < mesh.m_loopStarts.size(); ++l) {
        std::vector<long> ring;
        for (unsigned long i = mesh.m_loopStarts[l]; i < mesh.m_loopStarts[l + 1]; ++i)
            ring.push_back((long)i);
        loops.push_back(ring);
    }
    double total = 0.0;
    for (auto& ring : loops)
        total += my_ring_area(p, ring);
    const int turned = total < 0.0;
    if (turned)
        for (auto& ring : loops)
            std::reverse(ring.begin(), ring.end());
    std::vector<size_t> outers, holes;
    for (size_t l = 0; l < loops.size(); ++l)
        (my_ring_area(p, loops[l]) > 0.0 ? outers : holes).push_back(l);
    if (outers.empty()) {
        GK_TESS_REPORT(1001);
        return 1001;
    }
    std::vector<std::vector<long>> rings;
    for (size_t o : outers)
        rings.push_back(loops[o]);
    std::vector<std::vector<size_t>> holesOf(outers.size());
    for (size_t h : holes) {
        size_t owner = 0;
        double smallest = 1e300;
        for (size_t k = 0; k < outers.size(); ++k) {
            if (!my_in_ring(p, loops[outers[k]], p[loops[h][0]]))
                continue;
            double a = my_ring_area(p, loops[outers[k]]);
            if (a < smallest) {
                smallest = a;
                owner = k;
            }
        }
        holesOf[owner].push_back(h);
    }
    my_Mesh tri(p);
    for (size_t k = 0; k < rings.size(); ++k) {
        std::vector<size_t>& hs = holesOf[k];
        std::sort(hs.begin(), hs.end(), [&](size_t a, size_t b) {
            double ma = -1e300, mb = -1e300;
            for (long i : loops[a])
                ma = std::max(ma, p[i].x);
            for (long i : loops[b])
                mb = std::max(mb, p[i].x);
            return ma > mb;
        });
        for (size_t i = 0; i < hs.size(); ++i) {
            std::vector<const std::vector<long>*> pending;
            for (size_t j = i + 1; j < hs.size(); ++j)
                pending.push_back(&loops[hs[j]]);
            my_bridge(p, rings[k], loops[hs[i]], pending);
        }
        my_ear_clip(p, rings[k], tri.m_v);
    }
    tri.Link();
    tri.FlipAll();

    // Inner points: corners of the surface tree's cells well inside the face.
    GkTA<GkTreeNode*> leaves(0, nullptr, 0);
    GkExtent2d area(GkVector2d(u0, v0), GkVector2d(u1, v1));
    long status = cache->FindLeaves(area, leaves);
    if (status != 1000) {
        GK_TESS_REPORT(status);
        return status;
    }
    std::map<std::pair<double, double>, double> corners;
    for (unsigned long i = 0; i < leaves.GetSize(); ++i) {
        const GkExtent2d& c = static_cast<GkPatchNodeData*>(leaves[i]->m_pObject)->m_sUVBox;
        double size = std::min((c.GetMax().x - c.GetMin().x) * su, (c.GetMax().y - c.GetMin().y) * sv);
        for (int k = 0; k < 4; ++k) {
            std::pair<double, double> q(k & 1 ? c.GetMax().x : c.GetMin().x, k & 2 ? c.GetMax().y : c.GetMin().y);
            auto it = corners.find(q);
            if (it == corners.end())
                corners.emplace(q, size);
            else if (size < it->second)
                it->second = size;
        }
    }
    for (const auto& entry : corners) {
        const my_P q{entry.first.first * su, entry.first.second * sv};
        if (!(q.x > u0 * su && q.x < u1 * su && q.y > v0 * sv && q.y < v1 * sv))
            continue;
        int inside = 0;
        for (auto& ring : loops)
            if (my_in_ring(p, ring, q))
                inside = !inside;
        if (!inside)
            continue;
        double margin = 0.3 * entry.second, nearest = 1e300;
        for (auto& ring : loops)
            for (size_t k = 0; k < ring.size() && nearest > margin; ++k)
                nearest = std::min(nearest, my_segment_distance(p[ring[k]], p[ring[(k + 1) % ring.size()]], q));
        if (nearest <= margin)
            continue;
        p.push_back(q);
        if (!tri.Insert((long)p.size() - 1, 1e-3 * entry.second)) {
            p.pop_back();
            continue;
        }
        GkVector2d uv(entry.first.first, entry.first.second);
        GkVector3d point;
        status = surface->EvaluatePoint(uv, point);
        if (status != 1000) {
            GK_TESS_REPORT(status);
            return status;
        }
        mesh.m_uv.push_back(uv);
        mesh.m_points.push_back(point);
        mesh.m_vertices.push_back(nullptr);
        mesh.m_boundary.push_back(0);
    }
    mesh.m_triangles.clear();
    mesh.m_triangles.reserve(3 * tri.m_v.size());

    for (const auto& t : tri.m_v) {
        if (turned) {
            mesh.m_triangles.push_back((unsigned long)t[2]);
            mesh.m_triangles.push_back((unsigned long)t[1]);
            mesh.m_triangles.push_back((unsigned long)t[0]);
        } else {
            for (int k = 0; k < 3; ++k)
                mesh.m_triangles.push_back((unsigned long)t[k]);
        }
    }
    // The face keeps its mesh when smoothing gives up on it.
    if (!m_bAdvancingFront)
        SmoothPolygons(face, mesh);
    return 1000;
}
