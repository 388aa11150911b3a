// Quadric decimation of closed triangle meshes to a tenth of their faces: a
// noisy latitude-longitude sphere and a noisy torus of about 10k, 100k and
// 1M triangles. The mesh is rebuilt outside the timed part of every round;
// "cold_ms" is the first round in a fresh context, the reported time the
// mean of the rounds after, and "ns_per_tri" that mean per input triangle.
// The last round's result is checked as a closed manifold: "bad_segments"
// counts segments not used once in each direction by the faces' loops,
// "shells" the face-connected pieces, "genus_change" the change of
// V - E + F, and "volume_ratio" the enclosed volume after over before.

#include "GkContext.h"
#include "GkPoly.h"
#include "GkPolyDecimate.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cmath>
#include <map>
#include <random>
#include <utility>
#include <vector>

namespace {

// Triangles index into points and run counterclockwise seen from outside, so CheckClosure gets a
// positive volume for a sound mesh.
struct Mesh {
    std::vector<GkVector3d> points;
    std::vector<std::array<int, 3>> triangles;
};

// A grid of rings by sectors wrapped on a surface; closed at the poles for
// the sphere, periodic both ways for the torus. Points jitter radially.
Mesh MakeMesh(bool torus, long triangles)
{
    Mesh m;
    const double pi = 3.141592653589793;
    // The fixed seed repeats the same noise on each call, so a given size is the same mesh from
    // run to run.
    std::mt19937 random(12345);
    std::uniform_real_distribution<double> noise(-0.002, 0.002);
    // Two triangles per grid cell: 10000 gives sqrt(5000), rounded to 71 sectors, and 10000 / 142
    // = 70 rings. The torus then has 2 * 70 * 71 = 9940 triangles and the sphere, whose pole rows
    // hold one triangle per sector, 9798.
    const int sectors = (int)std::lround(std::sqrt(triangles / 2.0));
    // At least three rings, since a torus of two would join the same two points by two different
    // segments.
    const int rings = std::max(3, (int)(triangles / (2 * sectors)));
    if (torus) {
        for (int i = 0; i < rings; ++i)
            for (int j = 0; j < sectors; ++j) {
                const double u = 2 * pi * i / rings, v = 2 * pi * j / sectors;
                const double r = 0.4 + noise(random);
                m.points.push_back({(1 + r * std::cos(v)) * std::cos(u), (1 + r * std::cos(v)) * std::sin(u),
                                    r * std::sin(v)});
            }
        // The remainders close the grid both ways: row rings is row 0 again, and column sectors is
        // column 0, so no seam points are doubled.
        auto at = [&](int i, int j) { return (i % rings) * sectors + (j % sectors); };
        for (int i = 0; i < rings; ++i)
            for (int j = 0; j < sectors; ++j) {
                // The two halves of a cell run along their shared diagonal in opposite directions,
                // as BuildBrep needs to glue them.
                m.triangles.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
                m.triangles.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
            }
        return m;
    }
    m.points.push_back({0, 0, 1});
    for (int i = 1; i < rings; ++i)
        for (int j = 0; j < sectors; ++j) {
            const double phi = pi * i / rings, theta = 2 * pi * j / sectors;
            const double r = 1 + noise(random);
            m.points.push_back({r * std::sin(phi) * std::cos(theta), r * std::sin(phi) * std::sin(theta),
                                r * std::cos(phi)});
        }
    m.points.push_back({0, 0, -1});
    const int south = (int)m.points.size() - 1;
    // Ring 1 starts at index 1, after the north pole, and only the sector wraps. With 71 sectors
    // at(2, 71) is 1 + 71 + 0 = 72, the first point of ring 2.
    auto at = [&](int ring, int j) { return 1 + (ring - 1) * sectors + (j % sectors); };
    for (int j = 0; j < sectors; ++j)
        m.triangles.push_back({0, at(1, j), at(1, j + 1)});
    for (int i = 1; i < rings - 1; ++i)
        for (int j = 0; j < sectors; ++j) {
            m.triangles.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
            m.triangles.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
        }
    // The ring is walked backwards here, because seen from outside the south pole the sectors run
    // the other way.
    for (int j = 0; j < sectors; ++j)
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
    // Vertices keep the order of the points, so the triangle indices serve for both.
    for (const GkVector3d& p : m.points) {
        vertices.push_back(new (brep) GkPolyVertex(p, 1e-9));
        brep->AddVertex(vertices.back());
    }
    // Directed edges still waiting for their opposite. On a closed mesh with consistent winding it
    // ends up empty.
    std::map<std::pair<GkPolyVertex*, GkPolyVertex*>, GkPolyEdge*> open;
    GkPolyShell* shell = nullptr;
    for (const auto& t : m.triangles) {
        // Only the first face is given the brep; it yields the shell that the later faces join, so
        // the whole mesh lies in one shell.
        GkPolyFace* face = new (brep) GkPolyFace(1e-9, shell ? nullptr : brep, nullptr, shell);
        shell = face->GetPolyShell();
        GkPolyLoop* loop = nullptr;
        face->StartEdgeLoop(loop);
        // These two carry the state of the loop from one AddEdge to the next and on to
        // FinishEdgeLoop, so they must start afresh for each face.
        GkVector3d pendingEnd;
        GkPolyVertex* pendingVertex = nullptr;
        for (int k = 0; k < 3; ++k) {
            GkPolyVertex* a = vertices[t[k]];
            GkPolyVertex* b = vertices[t[(k + 1) % 3]];
            GkPolyEdge* edge = nullptr;
            loop->AddEdge(1e-9, a->GetPoint(), b->GetPoint(), a, b, brep, edge, pendingEnd, pendingVertex);
            // Triangle 0, 1, 2 leaves 0-1, 1-2 and 2-0 waiting; a neighbour running 1-0 finds 0-1,
            // is glued to it and takes it out.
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

// Figures of one mesh, kept as doubles because they go into the benchmark counters and are divided
// there.
struct Closure {
    double badSegments = 0, shells = 0, euler = 0, volume = 0;
};

// Works from the vertices at the ends of each face's edges, not from the gluing, so it judges what
// the loops really join. It also takes faces of more than three edges.
Closure CheckClosure(const GkContext& ctx, GkPolyBrep* brep)
{
    Closure c;
    GkTA<GkPolyFace*> faces(0, nullptr, 0);
    faces.SetContext(&ctx);
    brep->GetPolyFaces(faces);
    GkTA<GkPolyVertex*> vertices(0, nullptr, 0);
    vertices.SetContext(&ctx);
    brep->GetPolyVertices(vertices);
    std::map<std::pair<GkPolyVertex*, GkPolyVertex*>, std::vector<unsigned long>> uses;
    GkTA<GkPolyEdge*> edges(0, nullptr, 0);
    edges.SetContext(&ctx);
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        faces[i]->GetPolyEdges(edges);
        for (unsigned long k = 0; k < edges.GetSize(); ++k) {
            GkPolyVertex* a = edges[k]->GetStartVertex();
            GkPolyVertex* b = edges[k]->GetEndVertex();
            // Fans the face from its first start point and sums signed tetrahedra to the origin;
            // the * of two vectors is the cross product. The first and last edges touch that point
            // and would add nothing, so a triangle gives one term, from its middle edge.
            if (k >= 1 && k + 1 < edges.GetSize())
                c.volume += edges[0]->GetStartPoint().Dot(a->GetPoint() * b->GetPoint()) / 6.0;
            // The pair is ordered by address so that both directions meet under one key. The
            // number packs face and direction: face 5 running against the key order is stored as
            // 11, and 11 / 2 gives back 5, 11 & 1 the direction.
            uses[a < b ? std::make_pair(a, b) : std::make_pair(b, a)].push_back(2 * i + (a < b ? 0 : 1));
        }
    }
    std::vector<unsigned long> parent(faces.GetSize());
    for (unsigned long i = 0; i < parent.size(); ++i)
        parent[i] = i;
    // Finds the representative of a face's piece, halving the path on the way so that later
    // searches stay short.
    auto root = [&](unsigned long i) {
        while (parent[i] != i)
            i = parent[i] = parent[parent[i]];
        return i;
    };
    for (const auto& u : uses) {
        // A sound segment has exactly two uses with different low bits. Others do not join their
        // faces, so a tear can also raise the shell count.
        if (u.second.size() != 2 || (u.second[0] & 1) == (u.second[1] & 1)) {
            ++c.badSegments;
            continue;
        }
        parent[root(u.second[0] / 2)] = root(u.second[1] / 2);
    }
    for (unsigned long i = 0; i < parent.size(); ++i)
        c.shells += root(i) == i ? 1 : 0;
    // Segments are counted as distinct vertex pairs, so the two glued edges of a segment count
    // once. A sphere gives 2, a torus 0.
    c.euler = (double)vertices.GetSize() - (double)uses.size() + (double)faces.GetSize();
    return c;
}

void BM_QuadricDecimation(benchmark::State& state, bool torus)
{
    const Mesh mesh = MakeMesh(torus, state.range(0));
    // A negative cold marks the first round, as a measured time cannot be below zero.
    double cold = -1.0, total = 0.0;
    long rounds = 0;
    Closure before, after;
    for (auto _ : state) {
        state.PauseTiming();
        GkContext ctx(1000, 200, 200, 200);
        GkPolyBrep* brep = BuildBrep(ctx, mesh);
        // Once is enough, since every round builds the same mesh.
        if (cold < 0)
            before = CheckClosure(ctx, brep);
        state.ResumeTiming();
        // A clock of its own beside the library's, so that the first round can be told from the
        // later ones.
        const auto t0 = std::chrono::steady_clock::now();
        GkPolyDecimate decimator(brep, 0.9, 0.0, 0, 30.0, 1.0, 0.5);
        benchmark::DoNotOptimize(decimator.DoQuadricDecimation(nullptr, 1));
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        state.PauseTiming();
        if (cold < 0)
            cold = ms;
        else {
            total += ms;
            ++rounds;
        }
        // Overwritten each round, so the counters below show the last one; it runs while the
        // timing is paused.
        after = CheckClosure(ctx, brep);
        delete brep;
        state.ResumeTiming();
    }
    state.counters["bad_segments"] = after.badSegments;
    state.counters["shells"] = after.shells;
    // One closed shell has V - E + F = 2 - 2g, so half the drop is the genus gained: a torus that
    // lost its hole gives (0 - 2) / 2 = -1. A shell split off shifts the figure too, so read it
    // together with "shells".
    state.counters["genus_change"] = (before.euler - after.euler) / 2;
    state.counters["volume_ratio"] = before.volume != 0 ? after.volume / before.volume : 0;
    state.counters["cold_ms"] = cold;
    state.counters["triangles"] = (double)mesh.triangles.size();
    // Needs a round after the cold one. Milliseconds become nanoseconds by 1e6: a mean of 20 ms
    // over 9940 triangles is about 2012 ns each.
    if (rounds)
        state.counters["ns_per_tri"] = total / rounds * 1e6 / (double)mesh.triangles.size();
}

} // namespace

// The fixed count makes the library run the function once per size instead of repeating it to find
// a count, so there is one cold round and three that make the mean.
BENCHMARK_CAPTURE(BM_QuadricDecimation, sphere, false)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK_CAPTURE(BM_QuadricDecimation, torus, true)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(4);
// Two rounds leave a single one after the cold round, so ns_per_tri rests on one measurement here.
BENCHMARK_CAPTURE(BM_QuadricDecimation, sphere_1M, false)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(BM_QuadricDecimation, torus_1M, true)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(2);
