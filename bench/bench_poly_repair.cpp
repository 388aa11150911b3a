// Whole-model repairs of triangle soups: Sew, OrientedSew (a fifth of the
// faces flipped), CleanSolidMesh (a sewn sphere with one triangle missing)
// and the binary STL read, on spheres of about 10k, 100k and 1M triangles.
// "ns_per_triangle" is the time of one run over the triangle count, so that
// the growth with size can be read directly; "cold_ms" is the first run in a
// fresh context, the reported time the mean of the runs after.

#include "support/GkPolyFixtures.h"

#include "GkContext.h"
#include "GkPoly.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

enum Operation { SEW = 0, ORIENTED_SEW = 1, CLEAN = 2, STL_READ = 3 };

std::string WriteBinaryStl(const polyfix::Mesh& mesh)
{
    const std::string path = "/tmp/gk_bench_poly_repair_" + std::to_string((long)getpid()) + ".stl";
    std::ofstream out(path, std::ios::binary);
    out << std::string(80, ' ');
    const uint32_t count = (uint32_t)mesh.faces.size();
    out.write(reinterpret_cast<const char*>(&count), 4);
    for (const auto& f : mesh.faces) {
        const GkVector3d& a = mesh.points[f[0]];
        const GkVector3d& b = mesh.points[f[1]];
        const GkVector3d& c = mesh.points[f[2]];
        const GkVector3d n = (b - a) * (c - a);
        float record[12];
        const GkVector3d* v[4] = {&n, &a, &b, &c};
        for (int k = 0; k < 4; ++k) {
            record[3 * k] = (float)v[k]->x;
            record[3 * k + 1] = (float)v[k]->y;
            record[3 * k + 2] = (float)v[k]->z;
        }
        out.write(reinterpret_cast<const char*>(record), 48);
        out.write("\0\0", 2);
    }
    return path;
}

// One run: the model is built outside the timed part.
double RunOnce(Operation op, const polyfix::Mesh& mesh, const std::string& stl)
{
    GkContext ctx(1000, 200, 200, 200);
    ctx.NewMark2();
    GkPolyBrep* brep = nullptr;
    if (op != STL_READ) {
        brep = new (ctx) GkPolyBrep(1e-6, 50, 50, 30, 30, 30, 30, 30);
        polyfix::SoupOptions options;
        options.seed = 3;
        options.flipEvery = op == ORIENTED_SEW ? 5 : 0;
        polyfix::Mesh input = mesh;
        if (op == CLEAN)
            input.faces.erase(input.faces.begin() + (long)(input.faces.size() / 2));
        polyfix::BuildSoup(brep, ctx, input, options);
        if (op == CLEAN) {
            unsigned long glued = 0, open = 0;
            brep->Sew(1e-6, 1, 0, 0, glued, open, 0, 0, nullptr);
        }
    }
    const auto start = std::chrono::steady_clock::now();
    unsigned long glued = 0, open = 0;
    long status = 0;
    switch (op) {
    case SEW:
        status = brep->Sew(1e-6, 1, 0, 0, glued, open, 0, 0, nullptr);
        break;
    case ORIENTED_SEW:
        status = brep->OrientedSew(1e-6, 1, glued, open, 0, 0, nullptr);
        break;
    case CLEAN:
        status = brep->CleanSolidMesh();
        break;
    case STL_READ:
        status = GkPolyBrep::ReadFromSTLFile(ctx, stl.c_str(), brep, GK_FILE_BINARY, 0, 1);
        break;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    benchmark::DoNotOptimize(status);
    delete brep;
    return seconds;
}

void BM_PolyRepair(benchmark::State& state)
{
    const Operation op = (Operation)state.range(0);
    const polyfix::Mesh mesh = polyfix::Sphere((int)state.range(1));
    const std::string stl = op == STL_READ ? WriteBinaryStl(mesh) : std::string();
    const double cold = RunOnce(op, mesh, stl);
    double total = 0.0;
    long runs = 0;
    for (auto _ : state) {
        const double seconds = RunOnce(op, mesh, stl);
        state.SetIterationTime(seconds);
        total += seconds;
        ++runs;
    }
    if (!stl.empty())
        std::remove(stl.c_str());
    state.counters["cold_ms"] = cold * 1e3;
    state.counters["triangles"] = (double)mesh.faces.size();
    state.counters["ns_per_triangle"] = runs ? total / runs / (double)mesh.faces.size() * 1e9 : 0.0;
}

void Sizes(benchmark::internal::Benchmark* b)
{
    for (int op = SEW; op <= STL_READ; ++op)
        for (int n : {10000, 100000, 1000000})
            b->Args({op, n});
}

} // namespace

BENCHMARK(BM_PolyRepair)->Apply(Sizes)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
