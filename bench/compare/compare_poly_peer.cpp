// Quadric decimation to a tenth of the triangles, side by side with a
// simplifier of the meshes that renderers draw and, where a geometry
// library's headers are found as well, with its edge collapse; and the
// three booleans of two offset spheres against that library's corefinement.
// All peers are measuring sticks only. Latitude-longitude spheres and tori
// of about 10k, 100k and 1M triangles are generated; for each program and
// mesh the table gives the time (processor time of the thread, median of
// the rounds), the triangles out,
// whether the result is a closed manifold (every segment used once in each
// direction), its volume (over the input's for decimation), and for
// decimation the mean and largest distance from the result to the input
// mesh, sampled at the result's corners and centroids.
//
// The booleans also run in the mesh library published on npm as manifold-3d
// (its WebAssembly build, run by node through manifold_boolean.js beside this
// file) when GK_MANIFOLD_MODULES names the node_modules folder it was
// installed into and node is on the path; both operands are handed over as
// OFF files written to TMPDIR (or /tmp).
//
//   compare_poly_peer [quick] [booleans]
//
// "quick" stops at 100k triangles, "booleans" leaves out the decimation.

#include "GkContext.h"
#include "GkPoly.h"
#include "GkPolyDecimate.h"
#include "GkPolyMerge.h"

#include <meshoptimizer.h>

#if GK_PEER_CGAL
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/corefinement.h>
#include <CGAL/Surface_mesh.h>
#include <CGAL/Surface_mesh_simplification/Policies/Edge_collapse/Count_ratio_stop_predicate.h>
#include <CGAL/Surface_mesh_simplification/edge_collapse.h>
#endif

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

struct P3 {
    double x, y, z;
};
P3 operator-(const P3& a, const P3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
P3 operator+(const P3& a, const P3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
P3 operator*(double s, const P3& a) { return {s * a.x, s * a.y, s * a.z}; }
double Dot(const P3& a, const P3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
P3 Cross(const P3& a, const P3& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

struct Mesh {
    std::vector<P3> points;
    std::vector<std::array<unsigned, 3>> triangles;
};

// Rings by sectors wrapped on the surface, closed at the poles for the
// sphere and periodic both ways for the torus.
Mesh MakeMesh(bool torus, long triangles)
{
    Mesh m;
    const double pi = 3.141592653589793;
    const unsigned sectors = (unsigned)std::lround(std::sqrt(triangles / 2.0));
    const unsigned rings = std::max(3u, (unsigned)(triangles / (2 * sectors)));
    if (torus) {
        for (unsigned i = 0; i < rings; ++i)
            for (unsigned j = 0; j < sectors; ++j) {
                const double u = 2 * pi * i / rings, v = 2 * pi * j / sectors;
                m.points.push_back({(1 + 0.4 * std::cos(v)) * std::cos(u), (1 + 0.4 * std::cos(v)) * std::sin(u),
                                    0.4 * std::sin(v)});
            }
        auto at = [&](unsigned i, unsigned j) { return (i % rings) * sectors + (j % sectors); };
        for (unsigned i = 0; i < rings; ++i)
            for (unsigned j = 0; j < sectors; ++j) {
                m.triangles.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
                m.triangles.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
            }
        return m;
    }
    m.points.push_back({0, 0, 1});
    for (unsigned i = 1; i < rings; ++i)
        for (unsigned j = 0; j < sectors; ++j) {
            const double phi = pi * i / rings, theta = 2 * pi * j / sectors;
            m.points.push_back({std::sin(phi) * std::cos(theta), std::sin(phi) * std::sin(theta), std::cos(phi)});
        }
    m.points.push_back({0, 0, -1});
    const unsigned south = (unsigned)m.points.size() - 1;
    auto at = [&](unsigned ring, unsigned j) { return 1 + (ring - 1) * sectors + (j % sectors); };
    for (unsigned j = 0; j < sectors; ++j)
        m.triangles.push_back({0, at(1, j), at(1, j + 1)});
    for (unsigned i = 1; i + 1 < rings; ++i)
        for (unsigned j = 0; j < sectors; ++j) {
            m.triangles.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
            m.triangles.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
        }
    for (unsigned j = 0; j < sectors; ++j)
        m.triangles.push_back({south, at(rings - 1, j + 1), at(rings - 1, j)});
    return m;
}

// One face per triangle over shared vertices, each directed edge glued to
// the one running back.
GkPolyBrep* BuildBrep(const GkContext& ctx, const Mesh& m)
{
    GkPolyBrep* brep = new (ctx) GkPolyBrep(1e-9, 50, 50, 30, 30, 30, 30, 30);
    std::vector<GkPolyVertex*> vertices;
    vertices.reserve(m.points.size());
    for (const P3& p : m.points) {
        vertices.push_back(new (brep) GkPolyVertex(GkVector3d(p.x, p.y, p.z), 1e-9));
        brep->AddVertex(vertices.back());
    }
    std::map<std::pair<GkPolyVertex*, GkPolyVertex*>, GkPolyEdge*> open;
    GkPolyShell* shell = nullptr;
    for (const auto& t : m.triangles) {
        GkPolyFace* face = new (brep) GkPolyFace(1e-9, shell ? nullptr : brep, nullptr, shell);
        shell = face->GetPolyShell();
        GkPolyLoop* loop = nullptr;
        face->StartEdgeLoop(loop);
        GkVector3d pendingEnd;
        GkPolyVertex* pendingVertex = nullptr;
        for (int k = 0; k < 3; ++k) {
            GkPolyVertex* a = vertices[t[k]];
            GkPolyVertex* b = vertices[t[(k + 1) % 3]];
            GkPolyEdge* edge = nullptr;
            loop->AddEdge(1e-9, a->GetPoint(), b->GetPoint(), a, b, brep, edge, pendingEnd, pendingVertex);
            auto back = open.find({b, a});
            if (back != open.end()) {
                brep->GlueSimple(back->second, edge);
                open.erase(back);
            } else {
                open[{a, b}] = edge;
            }
        }
        loop->FinishEdgeLoop(brep, pendingEnd);
        face->GetNormal(0, 0);
    }
    return brep;
}

// The faces of the model as a triangle list; a face of more corners is
// fanned from its first.
Mesh FromBrep(const GkContext& ctx, GkPolyBrep* brep)
{
    Mesh m;
    std::unordered_map<GkPolyVertex*, unsigned> index;
    GkTA<GkPolyFace*> faces(0, nullptr, 0);
    faces.SetContext(&ctx);
    brep->GetPolyFaces(faces);
    GkTA<GkPolyEdge*> edges(0, nullptr, 0);
    edges.SetContext(&ctx);
    auto id = [&](GkPolyVertex* v) {
        auto at = index.find(v);
        if (at != index.end())
            return at->second;
        const GkVector3d& p = v->GetPoint();
        m.points.push_back({p.x, p.y, p.z});
        return index[v] = (unsigned)m.points.size() - 1;
    };
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        faces[i]->GetPolyEdges(edges);
        for (unsigned long k = 1; k + 1 < edges.GetSize(); ++k)
            m.triangles.push_back({id(edges[0]->GetStartVertex()), id(edges[k]->GetStartVertex()),
                                   id(edges[k + 1]->GetStartVertex())});
    }
    return m;
}

bool ClosedManifold(const Mesh& m)
{
    std::map<std::pair<unsigned, unsigned>, int> uses;
    for (const auto& t : m.triangles)
        for (int k = 0; k < 3; ++k)
            ++uses[{t[k], t[(k + 1) % 3]}];
    for (const auto& u : uses) {
        if (u.second != 1 || u.first.first == u.first.second)
            return false;
        auto back = uses.find({u.first.second, u.first.first});
        if (back == uses.end() || back->second != 1)
            return false;
    }
    return !m.triangles.empty();
}

double Volume(const Mesh& m)
{
    double v = 0.0;
    for (const auto& t : m.triangles)
        v += Dot(m.points[t[0]], Cross(m.points[t[1]], m.points[t[2]])) / 6.0;
    return v;
}

double PointTriangle(const P3& p, const P3& a, const P3& b, const P3& c)
{
    // The nearest point by regions of the triangle's plane.
    const P3 ab = b - a, ac = c - a, ap = p - a;
    const double d1 = Dot(ab, ap), d2 = Dot(ac, ap);
    if (d1 <= 0 && d2 <= 0)
        return std::sqrt(Dot(ap, ap));
    const P3 bp = p - b;
    const double d3 = Dot(ab, bp), d4 = Dot(ac, bp);
    if (d3 >= 0 && d4 <= d3)
        return std::sqrt(Dot(bp, bp));
    const double vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0) {
        const P3 q = a + (d1 / (d1 - d3)) * ab;
        return std::sqrt(Dot(p - q, p - q));
    }
    const P3 cp = p - c;
    const double d5 = Dot(ab, cp), d6 = Dot(ac, cp);
    if (d6 >= 0 && d5 <= d6)
        return std::sqrt(Dot(cp, cp));
    const double vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) {
        const P3 q = a + (d2 / (d2 - d6)) * ac;
        return std::sqrt(Dot(p - q, p - q));
    }
    const double va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) {
        const P3 q = b + ((d4 - d3) / ((d4 - d3) + (d5 - d6))) * (c - b);
        return std::sqrt(Dot(p - q, p - q));
    }
    const double denom = 1.0 / (va + vb + vc);
    const P3 q = a + (vb * denom) * ab + (vc * denom) * ac;
    return std::sqrt(Dot(p - q, p - q));
}

// The input's triangles in a uniform grid of cells about a triangle wide;
// a point's distance is searched in growing shells of cells until the
// shell lies beyond the nearest triangle found.
class Distance {
public:
    explicit Distance(const Mesh& m) : m_mesh(m)
    {
        m_lo = m_hi = m.points[0];
        for (const P3& p : m.points) {
            m_lo = {std::min(m_lo.x, p.x), std::min(m_lo.y, p.y), std::min(m_lo.z, p.z)};
            m_hi = {std::max(m_hi.x, p.x), std::max(m_hi.y, p.y), std::max(m_hi.z, p.z)};
        }
        const P3 size = m_hi - m_lo;
        m_cell = std::cbrt(size.x * size.y * size.z / (double)m.triangles.size()) * 2.0;
        for (int k = 0; k < 3; ++k)
            m_n[k] = std::max(1L, (long)std::ceil((k == 0 ? size.x : k == 1 ? size.y : size.z) / m_cell));
        for (unsigned t = 0; t < m.triangles.size(); ++t) {
            P3 lo = m.points[m.triangles[t][0]], hi = lo;
            for (int k = 1; k < 3; ++k) {
                const P3& p = m.points[m.triangles[t][k]];
                lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
                hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
            }
            long a[3], b[3];
            Cell(lo, a);
            Cell(hi, b);
            for (long i = a[0]; i <= b[0]; ++i)
                for (long j = a[1]; j <= b[1]; ++j)
                    for (long k = a[2]; k <= b[2]; ++k)
                        m_cells[Key(i, j, k)].push_back(t);
        }
    }
    double operator()(const P3& p) const
    {
        long c[3];
        Cell(p, c);
        double best = 1e300;
        for (long r = 0;; ++r) {
            for (long i = c[0] - r; i <= c[0] + r; ++i)
                for (long j = c[1] - r; j <= c[1] + r; ++j)
                    for (long k = c[2] - r; k <= c[2] + r; ++k) {
                        if (std::max({std::labs(i - c[0]), std::labs(j - c[1]), std::labs(k - c[2])}) != r)
                            continue;
                        auto at = m_cells.find(Key(i, j, k));
                        if (at == m_cells.end())
                            continue;
                        for (unsigned t : at->second) {
                            const auto& tri = m_mesh.triangles[t];
                            best = std::min(best, PointTriangle(p, m_mesh.points[tri[0]], m_mesh.points[tri[1]],
                                                                m_mesh.points[tri[2]]));
                        }
                    }
            // Every triangle nearer than r cells has been seen.
            if (best <= (double)r * m_cell || r > std::max({m_n[0], m_n[1], m_n[2]}))
                return best;
        }
    }

private:
    void Cell(const P3& p, long* c) const
    {
        const double f[3] = {(p.x - m_lo.x) / m_cell, (p.y - m_lo.y) / m_cell, (p.z - m_lo.z) / m_cell};
        for (int k = 0; k < 3; ++k)
            c[k] = std::min(m_n[k] - 1, std::max(0L, (long)std::floor(f[k])));
    }
    static long long Key(long i, long j, long k) { return ((long long)(i + 1) << 42) ^ ((long long)(j + 1) << 21) ^ (k + 1); }
    const Mesh& m_mesh;
    P3 m_lo, m_hi;
    double m_cell = 1.0;
    long m_n[3] = {1, 1, 1};
    std::unordered_map<long long, std::vector<unsigned>> m_cells;
};

struct Row {
    double ms = 0;
    Mesh out;
};

// The time the program's own thread spends on the processor: on a shared
// machine the wall clock also counts the others' turns, unevenly for the
// programs compared. Every program here runs on one thread.
struct ThreadClock {
    typedef std::chrono::nanoseconds duration;
    typedef duration::rep rep;
    typedef duration::period period;
    typedef std::chrono::time_point<ThreadClock> time_point;
    static const bool is_steady = true;
    static time_point now()
    {
        timespec ts;
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return time_point(duration((long long)ts.tv_sec * 1000000000LL + ts.tv_nsec));
    }
};

// The median of the rounds' times: the machine is shared, and one quiet
// round would flatter a program as much as one busy round would spoil it.
double Median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    const size_t n = times.size();
    return n == 0 ? 0.0 : n % 2 ? times[n / 2] : 0.5 * (times[n / 2 - 1] + times[n / 2]);
}

Row Ours(const Mesh& in, int rounds)
{
    Row row;
    std::vector<double> times;
    for (int r = 0; r < rounds; ++r) {
        GkContext ctx(1000, 200, 200, 200);
        std::unique_ptr<GkPolyBrep> brep(BuildBrep(ctx, in));
        const auto t0 = ThreadClock::now();
        GkPolyDecimate decimator(brep.get(), 0.9, 0.0, 0, 30.0, 1.0, 0.5);
        decimator.DoQuadricDecimation(nullptr, 1);
        times.push_back(std::chrono::duration<double, std::milli>(ThreadClock::now() - t0).count());
        if (r + 1 == rounds)
            row.out = FromBrep(ctx, brep.get());
    }
    row.ms = Median(times);
    return row;
}

Row Simplifier(const Mesh& in, int rounds)
{
    Row row;
    std::vector<double> times;
    std::vector<float> positions;
    for (const P3& p : in.points) {
        positions.push_back((float)p.x);
        positions.push_back((float)p.y);
        positions.push_back((float)p.z);
    }
    std::vector<unsigned> indices;
    for (const auto& t : in.triangles)
        indices.insert(indices.end(), t.begin(), t.end());
    std::vector<unsigned> out(indices.size());
    size_t count = 0;
    for (int r = 0; r < rounds; ++r) {
        const auto t0 = ThreadClock::now();
        // No error bound: the triangle count alone stops it, as ours.
        count = meshopt_simplify(out.data(), indices.data(), indices.size(), positions.data(), positions.size() / 3,
                                 3 * sizeof(float), indices.size() / 10 / 3 * 3, 1.0f, 0, nullptr);
        times.push_back(std::chrono::duration<double, std::milli>(ThreadClock::now() - t0).count());
    }
    // The result keeps the input's vertex numbering.
    row.out.points = in.points;
    for (size_t i = 0; i + 2 < count; i += 3)
        row.out.triangles.push_back({out[i], out[i + 1], out[i + 2]});
    row.ms = Median(times);
    return row;
}

#if GK_PEER_CGAL
typedef CGAL::Exact_predicates_inexact_constructions_kernel K;
typedef CGAL::Surface_mesh<K::Point_3> SM;

SM ToSurfaceMesh(const Mesh& in)
{
    SM sm;
    std::vector<SM::Vertex_index> v;
    v.reserve(in.points.size());
    for (const P3& p : in.points)
        v.push_back(sm.add_vertex(K::Point_3(p.x, p.y, p.z)));
    for (const auto& t : in.triangles)
        sm.add_face(v[t[0]], v[t[1]], v[t[2]]);
    return sm;
}

Mesh FromSurfaceMesh(const SM& sm)
{
    Mesh m;
    std::map<SM::Vertex_index, unsigned> index;
    for (SM::Vertex_index v : sm.vertices()) {
        const K::Point_3& p = sm.point(v);
        index[v] = (unsigned)m.points.size();
        m.points.push_back({p.x(), p.y(), p.z()});
    }
    for (SM::Face_index f : sm.faces()) {
        std::vector<unsigned> corners;
        for (SM::Vertex_index v : sm.vertices_around_face(sm.halfedge(f)))
            corners.push_back(index[v]);
        for (size_t k = 1; k + 1 < corners.size(); ++k)
            m.triangles.push_back({corners[0], corners[k], corners[k + 1]});
    }
    return m;
}

Row Collapse(const Mesh& in, int rounds)
{
    Row row;
    std::vector<double> times;
    for (int r = 0; r < rounds; ++r) {
        SM sm = ToSurfaceMesh(in);
        const auto t0 = ThreadClock::now();
        CGAL::Surface_mesh_simplification::Count_ratio_stop_predicate<SM> stop(0.1);
        CGAL::Surface_mesh_simplification::edge_collapse(sm, stop);
        times.push_back(std::chrono::duration<double, std::milli>(ThreadClock::now() - t0).count());
        if (r + 1 == rounds) {
            sm.collect_garbage();
            row.out = FromSurfaceMesh(sm);
        }
    }
    row.ms = Median(times);
    return row;
}

Row Corefine(const Mesh& a, const Mesh& b, int op)
{
    Row row;
    SM x = ToSurfaceMesh(a), y = ToSurfaceMesh(b), out;
    const auto t0 = ThreadClock::now();
    bool ok = false;
    if (op == 0)
        ok = CGAL::Polygon_mesh_processing::corefine_and_compute_union(x, y, out);
    else if (op == 1)
        ok = CGAL::Polygon_mesh_processing::corefine_and_compute_intersection(x, y, out);
    else
        ok = CGAL::Polygon_mesh_processing::corefine_and_compute_difference(x, y, out);
    row.ms = std::chrono::duration<double, std::milli>(ThreadClock::now() - t0).count();
    if (ok)
        row.out = FromSurfaceMesh(out);
    return row;
}
#endif

// Operation 0 union, 1 intersection, 2 difference.
Row OurBoolean(const Mesh& a, const Mesh& b, int op)
{
    Row row;
    GkContext ctx(1000, 200, 200, 200);
    GkPolyBrep* x = BuildBrep(ctx, a);
    GkPolyBrep* y = BuildBrep(ctx, b);
    const auto t0 = ThreadClock::now();
    GkPolyMerge merge(ctx, x, y, 1e-7, 0.3490658503988659);
    GkPolyBrep* result = nullptr;
    const long status = merge.ManifoldBoolean((GkPolyBooleanOperationType)op, result);
    row.ms = std::chrono::duration<double, std::milli>(ThreadClock::now() - t0).count();
    if (status == 1000 && result)
        row.out = FromBrep(ctx, result);
    // The boolean changes the first operand in place and deletes the second.
    if (status != 1000)
        delete y;
    if (result && result != x)
        delete result;
    delete x;
    return row;
}

bool WriteOff(const Mesh& m, const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "w");
    if (!file)
        return false;
    std::fprintf(file, "OFF\n%zu %zu 0\n", m.points.size(), m.triangles.size());
    for (const P3& p : m.points)
        std::fprintf(file, "%.17g %.17g %.17g\n", p.x, p.y, p.z);
    for (const auto& t : m.triangles)
        std::fprintf(file, "3 %u %u %u\n", t[0], t[1], t[2]);
    return std::fclose(file) == 0;
}

struct PeerRow {
    double ms = 0;
    long triangles = 0;
    int closed = 0;
    double volume = 0;
};

// The node_modules folder holding manifold-3d, or empty when the rows are
// left out.
std::string ManifoldModules()
{
    const char* modules = std::getenv("GK_MANIFOLD_MODULES");
    struct stat info;
    if (!modules || !*modules || stat((std::string(modules) + "/manifold-3d/package.json").c_str(), &info) != 0)
        return std::string();
    return modules;
}

// One boolean by the npm library: node runs the script on the two files
// (arguments passed as they are, no shell between; the script finds the
// library through GK_MANIFOLD_MODULES, which it inherits) and prints one line.
bool ManifoldBoolean(const std::string& first, const std::string& second, int op, int rounds, PeerRow& row)
{
    int out[2];
    if (pipe(out) != 0)
        return false;
    const std::string script = std::string(GK_COMPARE_DIR) + "/manifold_boolean.js";
    const std::string opText = std::to_string(op), roundsText = std::to_string(rounds);
    const pid_t child = fork();
    if (child < 0) {
        close(out[0]);
        close(out[1]);
        return false;
    }
    if (child == 0) {
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        const char* argv[] = {"node", script.c_str(), first.c_str(), second.c_str(), opText.c_str(),
                              roundsText.c_str(), nullptr};
        execvp("node", const_cast<char* const*>(argv));
        _exit(127);
    }
    close(out[1]);
    std::string text;
    char buffer[256];
    ssize_t got = 0;
    while ((got = read(out[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, (size_t)got);
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
           std::sscanf(text.c_str(), "%lf %ld %d %lf", &row.ms, &row.triangles, &row.closed, &row.volume) == 4;
}

Mesh Shifted(Mesh m, const P3& by)
{
    for (P3& p : m.points)
        p = p + by;
    return m;
}

void Report(const char* shape, long size, const char* who, const Mesh& in, const Row& row, const Distance& distance)
{
    double sum = 0, largest = 0;
    long samples = 0;
    for (const auto& t : row.out.triangles) {
        const P3& a = row.out.points[t[0]];
        const P3& b = row.out.points[t[1]];
        const P3& c = row.out.points[t[2]];
        for (const P3& p : {a, b, c, (1.0 / 3) * (a + b + c)}) {
            const double d = distance(p);
            sum += d;
            largest = std::max(largest, d);
            ++samples;
        }
    }
    std::printf("%-6s %8ld %-9s %10.2f %9zu %6s %10.6f %12.3e %12.3e\n", shape, size, who, row.ms,
                row.out.triangles.size(), ClosedManifold(row.out) ? "yes" : "no", Volume(row.out) / Volume(in),
                samples ? sum / (double)samples : 0.0, largest);
}

} // namespace

int main(int argc, char** argv)
{
    // "quick" stops at 100k triangles; "decimation" leaves the booleans out, "booleans" the decimation.
    bool quick = false, booleans = true, booleansOnly = false;
    for (int k = 1; k < argc; ++k) {
        quick = quick || std::string(argv[k]) == "quick";
        booleans = booleans && std::string(argv[k]) != "decimation";
        booleansOnly = booleansOnly || std::string(argv[k]) == "booleans";
    }
    const std::string modules = ManifoldModules();
    std::printf("%-6s %8s %-9s %10s %9s %6s %10s %12s %12s\n", "shape", "tris_in", "program", "ms", "tris_out",
                "closed", "vol_ratio", "mean_dist", "max_dist");
    for (long size : {10000L, 100000L, 1000000L}) {
        if ((quick && size > 100000) || booleansOnly)
            break;
        for (bool torus : {false, true}) {
            const Mesh in = MakeMesh(torus, size);
            const Distance distance(in);
            const int rounds = size >= 1000000 ? 3 : 5;
            const char* shape = torus ? "torus" : "sphere";
            Report(shape, (long)in.triangles.size(), "ours", in, Ours(in, rounds), distance);
            Report(shape, (long)in.triangles.size(), "simplif", in, Simplifier(in, rounds), distance);
#if GK_PEER_CGAL
            Report(shape, (long)in.triangles.size(), "collapse", in, Collapse(in, rounds), distance);
#endif
        }
    }
    if (!booleans)
        return 0;
    std::printf("\n%-6s %8s %-9s %10s %9s %6s %10s\n", "op", "tris_in", "program", "ms", "tris_out", "closed",
                "volume");
    const char* names[3] = {"union", "inter", "diff"};
    for (long size : {10000L, 100000L, 1000000L}) {
        if (quick && size > 100000)
            break;
        // Offset in general position, so that no vertex meets the other sphere.
        const Mesh a = MakeMesh(false, size), b = Shifted(MakeMesh(false, size), {0.513, 0.291, 0.177});
        const char* folder = std::getenv("TMPDIR");
        const std::string stem = std::string(folder && *folder ? folder : "/tmp") + "/compare_poly_peer." +
                                 std::to_string((long)getpid()) + "." + std::to_string(size);
        const bool files = !modules.empty() && WriteOff(a, stem + ".a.off") && WriteOff(b, stem + ".b.off");
        for (int op = 0; op < 3; ++op) {
            const Row rows[2] = {OurBoolean(a, b, op),
#if GK_PEER_CGAL
                                 Corefine(a, b, op)
#else
                                 Row()
#endif
            };
            for (int k = 0; k < 2; ++k) {
#if !GK_PEER_CGAL
                if (k == 1)
                    continue;
#endif
                std::printf("%-6s %8zu %-9s %10.2f %9zu %6s %10.6f\n", names[op], 2 * a.triangles.size(),
                            k ? "corefine" : "ours", rows[k].ms, rows[k].out.triangles.size(),
                            ClosedManifold(rows[k].out) ? "yes" : "no", Volume(rows[k].out));
            }
            PeerRow peer;
            if (files && ManifoldBoolean(stem + ".a.off", stem + ".b.off", op, size >= 1000000 ? 1 : 3, peer))
                std::printf("%-6s %8zu %-9s %10.2f %9ld %6s %10.6f\n", names[op], 2 * a.triangles.size(), "manifold",
                            peer.ms, peer.triangles, peer.closed ? "yes" : "no", peer.volume);
        }
        if (files) {
            std::remove((stem + ".a.off").c_str());
            std::remove((stem + ".b.off").c_str());
        }
    }
    return 0;
}
