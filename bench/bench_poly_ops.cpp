// Polygon B-rep operations at scale: ear cutting of one large polygon by the
// heap of fold scores (1k, 10k, 100k corners), and the binary polygon file
// written and read back for triangulated sheets of 10k, 100k and 1M
// triangles. Time per element should stay near flat across the sizes; both
// run one untimed round first; the timed rounds pay for the pages they map,
// as a host does, and report them per element.

#include "BenchPolySheet.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace {

// A star-shaped polygon with a slight wave in its radius.
GkPolyFace* MakePolygon(GkPolyBrep* brep, long corners)
{
    GkTA<GkVector3d> points(*brep->GetContext());
    for (long i = 0; i < corners; ++i) {
        const double a = 2.0 * M_PI * (double)i / (double)corners;
        // Edges about 6 long whatever the count, so no corner counts as straight.
        const double r = (double)corners * (1.0 + 0.01 * std::sin(7.0 * a));
        points.Add(GkVector3d(r * std::cos(a), r * std::sin(a), 0.0));
    }
    GkPolyFace* face = nullptr;
    brep->CreatePoly(nullptr, points, face);
    return face;
}

void BM_PolyTriangulateSimple(benchmark::State& state)
{
    GkContext ctx(1000, 200, 200, 200);
    const long corners = state.range(0);
    double faults = 0.0;
    {
        GkPolyBrep* warm = new (ctx) GkPolyBrep(1e-9, 50, 50, 30, 30, 30, 30, 30);
        warm->SetUseBlockManager();
        GkTA<GkPolyFace*> made(ctx);
        if (GkPolyFace* face = MakePolygon(warm, corners))
            face->TriangulateSimple(made);
        delete warm;
    }
    for (auto _ : state) {
        state.PauseTiming();
        GkPolyBrep* brep = new (ctx) GkPolyBrep(1e-9, 50, 50, 30, 30, 30, 30, 30);
        brep->SetUseBlockManager();
        GkPolyFace* face = MakePolygon(brep, corners);
        GkTA<GkPolyFace*> made(ctx);
        state.ResumeTiming();
        const double before = BenchPageFaults();
        if (!face || face->TriangulateSimple(made) != 1000 || made.GetSize() != (unsigned long)(corners - 3)) {
            state.SkipWithError("TriangulateSimple failed");
            delete brep;
            break;
        }
        state.PauseTiming();
        faults += BenchPageFaults() - before;
        delete brep;
        state.ResumeTiming();
    }
    state.counters["ns_per_corner"] = benchmark::Counter((double)state.iterations() * (double)corners,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["faults_per_corner"] = faults / ((double)state.iterations() * (double)corners);
}
BENCHMARK(BM_PolyTriangulateSimple)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_PolyBinaryWriteRead(benchmark::State& state)
{
    GkContext ctx(1000, 200, 200, 200);
    GkPolyBrep* brep = BenchBuildPolySheet(ctx, state.range(0), state);
    GkTA<GkPolyFace*> faces(ctx);
    brep->GetPolyFaces(faces);
    const double triangles = (double)faces.GetSize();
    const std::string name = std::string(P_tmpdir) + "/bench_poly_ops_" + std::to_string(state.range(0)) + ".bin";
    auto round = [&]() {
        GkPolyBrep* back = new (ctx) GkPolyBrep(1e-6, 50, 50, 30, 30, 30, 30, 30);
        back->SetUseBlockManager();
        if (brep->WriteToFile(name.c_str(), GK_FILE_BINARY) != 1000 ||
            back->ReadFromFile(ctx, name.c_str(), GK_FILE_BINARY) != 1000) {
            delete back;
            return (GkPolyBrep*)nullptr;
        }
        return back;
    };
    delete round();
    double faults = 0.0;
    for (auto _ : state) {
        const double before = BenchPageFaults();
        GkPolyBrep* back = round();
        faults += BenchPageFaults() - before;
        if (!back) {
            state.SkipWithError("binary write or read failed");
            break;
        }
        state.PauseTiming();
        delete back;
        state.ResumeTiming();
    }
    std::remove(name.c_str());
    delete brep;
    state.counters["ns_per_triangle"] = benchmark::Counter((double)state.iterations() * triangles,
                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["faults_per_triangle"] = faults / ((double)state.iterations() * triangles);
}
BENCHMARK(BM_PolyBinaryWriteRead)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace
