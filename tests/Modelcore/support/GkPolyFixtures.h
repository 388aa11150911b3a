#ifndef GKPOLYFIXTURES_H
#define GKPOLYFIXTURES_H

// Small polygon meshes for the whole-model operations, and a soup maker that
// turns a mesh into loose faces (each with its own vertices and shell), the
// way a triangle file or a tessellation delivers them. Faces are listed
// counter-clockwise seen from outside.

#include "GkContext.h"
#include "GkPoly.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace polyfix {

struct Mesh {
    std::vector<GkVector3d> points;
    std::vector<std::vector<int>> faces;
};

inline Mesh QuadCube(double size = 1.0)
{
    Mesh m;
    for (int k = 0; k < 8; ++k)
        m.points.push_back(GkVector3d((k & 1) ? size : 0.0, (k & 2) ? size : 0.0, (k & 4) ? size : 0.0));
    m.faces = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {1, 3, 7, 5}, {3, 2, 6, 7}, {2, 0, 4, 6}};
    return m;
}

// The cube with every side cut along a diagonal.
inline Mesh TriangleCube(double size = 1.0)
{
    Mesh quads = QuadCube(size), m;
    m.points = quads.points;
    for (const std::vector<int>& q : quads.faces) {
        m.faces.push_back({q[0], q[1], q[2]});
        m.faces.push_back({q[0], q[2], q[3]});
    }
    return m;
}

// A unit square in z = 0 cut into n by n squares, each split into two triangles.
inline Mesh SquareSheet(int n = 2)
{
    Mesh m;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            m.points.push_back(GkVector3d((double)i / n, (double)j / n, 0.0));
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const int a = j * (n + 1) + i, b = a + 1, c = a + n + 2, d = a + n + 1;
            m.faces.push_back({a, b, c});
            m.faces.push_back({a, c, d});
        }
    return m;
}

inline Mesh Tetrahedron()
{
    Mesh m;
    m.points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    m.faces = {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};
    return m;
}

// A latitude-longitude sphere with about `triangles` triangles.
inline Mesh Sphere(int triangles = 200, double radius = 1.0)
{
    const int rings = std::max(2, (int)std::lround(std::sqrt(triangles / 4.0)));
    const int sectors = std::max(3, triangles / (2 * rings));
    const double pi = 3.141592653589793;
    Mesh m;
    m.points.push_back(GkVector3d(0, 0, -radius));
    for (int r = 1; r < rings; ++r) {
        const double phi = -pi / 2 + pi * r / rings;
        for (int s = 0; s < sectors; ++s) {
            const double theta = 2 * pi * s / sectors;
            m.points.push_back(
                GkVector3d(radius * std::cos(phi) * std::cos(theta), radius * std::cos(phi) * std::sin(theta),
                           radius * std::sin(phi)));
        }
    }
    m.points.push_back(GkVector3d(0, 0, radius));
    const int top = (int)m.points.size() - 1;
    auto at = [sectors](int r, int s) { return 1 + (r - 1) * sectors + (s % sectors); };
    for (int s = 0; s < sectors; ++s)
        m.faces.push_back({0, at(1, s + 1), at(1, s)});
    for (int r = 1; r + 1 < rings; ++r)
        for (int s = 0; s < sectors; ++s) {
            m.faces.push_back({at(r, s), at(r, s + 1), at(r + 1, s + 1)});
            m.faces.push_back({at(r, s), at(r + 1, s + 1), at(r + 1, s)});
        }
    for (int s = 0; s < sectors; ++s)
        m.faces.push_back({top, at(rings - 1, s), at(rings - 1, s + 1)});
    return m;
}

// A torus about z with about `triangles` triangles.
inline Mesh Torus(int triangles = 200, double major = 2.0, double minor = 0.5)
{
    const int around = std::max(3, (int)std::lround(std::sqrt(triangles / 2.0)));
    const int across = std::max(3, triangles / (2 * around));
    const double pi = 3.141592653589793;
    Mesh m;
    for (int i = 0; i < around; ++i)
        for (int j = 0; j < across; ++j) {
            const double u = 2 * pi * i / around, v = 2 * pi * j / across;
            const double r = major + minor * std::cos(v);
            m.points.push_back(GkVector3d(r * std::cos(u), r * std::sin(u), minor * std::sin(v)));
        }
    auto at = [around, across](int i, int j) { return (i % around) * across + (j % across); };
    for (int i = 0; i < around; ++i)
        for (int j = 0; j < across; ++j) {
            m.faces.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
            m.faces.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
        }
    return m;
}

// The signed volume enclosed by a mesh, by the divergence theorem.
inline double MeshVolume(const Mesh& m)
{
    double v = 0.0;
    for (const std::vector<int>& f : m.faces)
        for (size_t k = 1; k + 1 < f.size(); ++k)
            v += m.points[f[0]].Dot(m.points[f[k]] * m.points[f[k + 1]]) / 6.0;
    return v;
}

struct SoupOptions {
    unsigned seed = 0;      // 0: faces in mesh order; else shuffled with this seed
    int flipEvery = 0;      // n > 0: every n-th face is reversed
    double jitter = 0.0;    // each corner moves by up to this much along x
};

// Every face on its own vertices and in its own shell.
inline long BuildSoup(GkPolyBrep* brep, const GkContext& ctx, const Mesh& mesh, const SoupOptions& options = {})
{
    std::vector<size_t> order(mesh.faces.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::mt19937 random(options.seed);
    if (options.seed)
        std::shuffle(order.begin(), order.end(), random);
    std::uniform_real_distribution<double> jitter(-options.jitter, options.jitter);
    for (size_t n = 0; n < order.size(); ++n) {
        std::vector<int> f = mesh.faces[order[n]];
        if (options.flipEvery > 0 && n % (size_t)options.flipEvery == 0)
            std::reverse(f.begin(), f.end());
        GkTA<GkVector3d> points(ctx);
        for (int k : f) {
            GkVector3d p = mesh.points[k];
            if (options.jitter > 0.0)
                p.x += jitter(random);
            points.Add(p);
        }
        GkPolyFace* face = nullptr;
        long status = brep->CreatePoly(nullptr, points, face);
        if (status != 1000)
            return status;
    }
    return 1000;
}

// Every face in one shell over shared vertices, edges left unglued (lamina
// pairs that share both vertices): faces of the given class, the mesh moved
// by at where one is given.
template <class Face = GkPolyFace>
long BuildShared(GkPolyBrep* brep, const Mesh& mesh, const GkVector3d* at = nullptr)
{
    const double tol = brep->GetTolerance();
    std::vector<GkVector3d> points;
    for (const GkVector3d& p : mesh.points)
        points.push_back(at ? *at + p : p);
    std::vector<GkPolyVertex*> vertices;
    for (const GkVector3d& p : points) {
        vertices.push_back(new (brep) GkPolyVertex(p, tol));
        brep->AddVertex(vertices.back());
    }
    GkPolyShell* shell = nullptr;
    for (const std::vector<int>& f : mesh.faces) {
        GkPolyFace* face = new (brep) Face(tol, shell ? nullptr : brep, nullptr, shell);
        shell = face->GetPolyShell();
        GkPolyLoop* loop = nullptr;
        long status = face->StartEdgeLoop(loop);
        GkVector3d pendingEnd;
        GkPolyVertex* pendingVertex = nullptr;
        for (size_t i = 0; i < f.size() && status == 1000; ++i) {
            const int a = f[i], b = f[(i + 1) % f.size()];
            GkPolyEdge* edge = nullptr;
            status = loop->AddEdge(tol, points[a], points[b], vertices[a], vertices[b], brep, edge, pendingEnd,
                                   pendingVertex);
        }
        if (status == 1000)
            status = loop->FinishEdgeLoop(brep, pendingEnd);
        if (status != 1000)
            return status;
        face->GetNormal(0, 0);
    }
    return 1000;
}

struct Counts {
    unsigned long faces = 0, edges = 0, vertices = 0, lamina = 0, manifold = 0, other = 0, shells = 0;
};

inline Counts Count(const GkPolyBrep* brep, const GkContext& ctx)
{
    Counts c;
    GkTA<GkPolyFace*> faces(ctx);
    GkTA<GkPolyEdge*> edges(ctx);
    GkTA<GkPolyVertex*> vertices(ctx);
    GkTA<GkPolyShell*> shells(ctx);
    brep->GetPolyFaces(faces);
    brep->GetPolyEdges(edges);
    brep->GetPolyVertices(vertices);
    brep->GetPolyShells(shells);
    c.faces = faces.GetSize();
    c.edges = edges.GetSize();
    c.vertices = vertices.GetSize();
    c.shells = shells.GetSize();
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        if (edges[i]->IsLamina())
            ++c.lamina;
        else if (edges[i]->IsManifold())
            ++c.manifold;
        else
            ++c.other;
    }
    return c;
}

} // namespace polyfix

#endif
