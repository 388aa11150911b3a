/*
 * Closes polygon meshes by pairing each edge with the one that runs the opposite way between the
 * same two vertices. One route searches a finished B-rep for such pairs; the other builds a B-rep
 * from indexed points and faces and glues while adding faces. The generators only produce that
 * indexed data, and BuildClosedMesh turns it into a B-rep that the caller deletes. Both routes
 * need neighbouring faces wound consistently, because edges running the same way are not paired.
 */
#ifndef POLYCLOSEDMESH_H
#define POLYCLOSEDMESH_H

// Closed meshes for the polygon booleans and solvers: the loop protocol
// leaves neighbouring faces on shared vertices with lamina edges; here the
// opposite edge pairs are joined into radial rings.

#include "GkContext.h"
#include "GkPoly.h"

#include <cmath>
#include <map>
#include <utility>
#include <vector>

// Tests pairs of edges, so the cost grows with the square of their number. Vertices are compared
// by pointer: coincident but separate vertices leave their edges lamina. The lamina test is
// repeated for each pair because an earlier glue may have used up either edge.
inline void GlueNeighbourEdges(GkPolyBrep* brep)
{
    GkTA<GkPolyEdge*> edges(*brep->GetContext());
    brep->GetPolyEdges(edges);
    for (unsigned long i = 0; i < edges.GetSize(); ++i)
        for (unsigned long j = i + 1; j < edges.GetSize(); ++j)
            if (edges[i]->IsLamina() && edges[j]->IsLamina() &&
                edges[i]->GetStartVertex() == edges[j]->GetEndVertex() &&
                edges[j]->GetStartVertex() == edges[i]->GetEndVertex())
                brep->GlueSimple(edges[i], edges[j]);
}

// Triangle meshes by corner indices, counter-clockwise seen from outside.
struct Mesh {
    std::vector<GkVector3d> points;
    std::vector<std::vector<int>> faces; // counter-clockwise seen from outside
};

// A (u, v) grid closed in u and v, triangulated: torus (wrapV) or, with the
// poles collapsed, a sphere-like mesh.
inline Mesh Torus(int nu, int nv, double R, double r, GkVector3d centre)
{
    Mesh m;
    const double pi = 3.14159265358979323846;
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) {
            double const u = 2 * pi * i / nu, v = 2 * pi * j / nv;
            m.points.push_back(centre + GkVector3d((R + r * std::cos(v)) * std::cos(u),
                                                   (R + r * std::cos(v)) * std::sin(u), r * std::sin(v)));
        }
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) {
            // The modulo wraps the last row and column onto the first, which closes the surface.
            // With nu = nv = 10, i = j = 9 gives a = 99, b = 9, c = 0, d = 90.
            int const a = i * nv + j, b = ((i + 1) % nu) * nv + j, c = ((i + 1) % nu) * nv + (j + 1) % nv,
                      d = i * nv + (j + 1) % nv;
            m.faces.push_back({a, b, c});
            m.faces.push_back({a, c, d});
        }
    return m;
}

inline Mesh Sphere(int nu, int nv, double r, GkVector3d centre)
{
    Mesh m;
    const double pi = 3.14159265358979323846;
    m.points.push_back(centre + GkVector3d(0, 0, -r));
    // The poles are left out of the rings, so each remains a single shared vertex.
    for (int j = 1; j < nv; ++j)
        for (int i = 0; i < nu; ++i) {
            double const u = 2 * pi * i / nu, v = -pi / 2 + pi * j / nv;
            m.points.push_back(centre + GkVector3d(r * std::cos(v) * std::cos(u), r * std::cos(v) * std::sin(u),
                                                   r * std::sin(v)));
        }
    m.points.push_back(centre + GkVector3d(0, 0, r));
    int const top = (int)m.points.size() - 1;
    // Ring j starts after the south pole at index 0, and i wraps. With nu = 10, at(10, 1) is 1,
    // the same vertex as at(0, 1).
    auto at = [&](int i, int j) { return 1 + (j - 1) * nu + (i % nu); };
    for (int i = 0; i < nu; ++i) {
        m.faces.push_back({0, at(i + 1, 1), at(i, 1)});
        m.faces.push_back({top, at(i, nv - 1), at(i + 1, nv - 1)});
        for (int j = 1; j + 1 < nv; ++j) {
            m.faces.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
            m.faces.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
        }
    }
    return m;
}

// An axis-aligned box of the corner and side, each face two triangles.
inline Mesh TriangleBox(GkVector3d corner, double side)
{
    Mesh m;
    // Bits 0, 1 and 2 of the index select the far side in x, y and z: corner 5 is offset by (side,
    // 0, side).
    for (int i = 0; i < 8; ++i)
        m.points.push_back(corner + GkVector3d(side * (i & 1), side * ((i >> 1) & 1), side * ((i >> 2) & 1)));
    const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& q : quads) {
        m.faces.push_back({q[0], q[1], q[2]});
        m.faces.push_back({q[0], q[2], q[3]});
    }
    return m;
}

inline GkPolyBrep* BuildClosedMesh(const GkContext& ctx, const Mesh& m, double tolerance = 1e-7)
{
    GkPolyBrep* brep = new (ctx) GkPolyBrep(tolerance, 50, 50, 30, 30, 30, 30, 30);
    double const tol = brep->GetTolerance();
    std::vector<GkPolyVertex*> vertices;
    for (const GkVector3d& p : m.points) {
        vertices.push_back(new (brep) GkPolyVertex(p, tol));
        brep->AddVertex(vertices.back());
    }
    // Edges still waiting for a neighbour, keyed by start and end index. Triangles {a, b, c} and
    // {a, c, d} meet when the second looks up (c, a) for its edge (a, c).
    std::map<std::pair<int, int>, GkPolyEdge*> open;
    GkPolyShell* shell = nullptr;
    for (const std::vector<int>& f : m.faces) {
        // The first face is given the B-rep and no shell; later faces join the shell read back
        // from it.
        GkPolyFace* face = new (brep) GkPolyFace(tol, shell ? nullptr : brep, nullptr, shell);
        shell = face->GetPolyShell();
        GkPolyLoop* loop = nullptr;
        face->StartEdgeLoop(loop);
        GkVector3d pendingEnd;
        GkPolyVertex* pendingVertex = nullptr;
        for (size_t i = 0; i < f.size(); ++i) {
            int const a = f[i], b = f[(i + 1) % f.size()];
            GkPolyEdge* edge = nullptr;
            loop->AddEdge(tol, m.points[a], m.points[b], vertices[a], vertices[b], brep, edge, pendingEnd,
                          pendingVertex);
        }
        loop->FinishEdgeLoop(brep, pendingEnd);
        face->GetNormal(1, 0);
        GkTA<GkPolyEdge*> edges(ctx);
        face->GetPolyEdges(edges);
        for (unsigned long k = 0; k < edges.GetSize(); ++k) {
            // Relies on GetPolyEdges listing edges in the order the corners were added.
            int const a = f[k], b = f[(k + 1) % f.size()];
            auto partner = open.find({b, a});
            if (partner != open.end()) {
                brep->GlueSimple(partner->second, edges[k]);
                open.erase(partner);
            } else
                open[{a, b}] = edges[k];
        }
    }
    return brep;
}

#endif
