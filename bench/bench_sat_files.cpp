// Large real files through the kernel entry points, as a host reads them:
// the read and conversion into kernel B-reps, and the precise mass
// properties (tolerance 1e-9) of what was read, timed apart. The SAT part of
// 1,794 faces sharing its edges, and a Parasolid part of many faces.
// Counters: the read's status, the B-reps made, and the total volume.

#include "QxKalyxParasolid.h"
#include "QxKalyxSat.h"

#include "GkBrep.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkSurface.h"
#include "GkTArray.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <sys/stat.h>

namespace {

// The B-reps of one file in the host's arrays, freed with the holder.
struct Read {
    explicit Read(GkContext const& context) : curves(context), surfaces(context), breps(context) {}
    ~Read()
    {
        for (unsigned long i = 0; i < breps.GetSize(); ++i)
            delete breps[i];
        for (unsigned long i = 0; i < curves.GetSize(); ++i)
            delete curves[i];
        for (unsigned long i = 0; i < surfaces.GetSize(); ++i)
            delete surfaces[i];
    }
    long status = 0;
    GkTA<GkCurve*> curves;
    GkTA<GkSurface*> surfaces;
    GkTA<GkBrep*> breps;
};

void ReadFile(GkContext const& context, std::string const& path, bool sat, Read& read)
{
    QxNullLogger log;
    QxImportOptions options;
    QxHeaderInfo header;
    read.status = sat ? QxKalyxSatRead(context, path.c_str(), log, options, header, nullptr, &read.curves,
                                       &read.surfaces, &read.breps, nullptr, nullptr)
                      : QxKalyxParasolidRead(context, path.c_str(), log, options, header, nullptr, &read.curves,
                                             &read.surfaces, &read.breps, nullptr, nullptr);
}

double Volume(Read const& read)
{
    double total = 0.0;
    for (unsigned long i = 0; i < read.breps.GetSize(); ++i) {
        GkMassPropertyBehavior behavior;
        double area = 0, volume = 0, mass = 0;
        GkTA<GkVector3d> moments(*read.breps[i]->GetContext());
        if (read.breps[i]->ComputePreciseProperties(1e-9, GkVector3d(0, 0, 0), behavior, area, volume, mass,
                                                    moments) == 1000)
            total += volume;
    }
    return total;
}

void ReadAndConvert(benchmark::State& state, std::string const& path, bool sat)
{
    GkContext context{1000, 200, 200, 200};
    for (auto _ : state) {
        std::unique_ptr<Read> read(new Read(context));
        ReadFile(context, path, sat, *read);
        state.counters["status"] = static_cast<double>(read->status);
        state.counters["breps"] = static_cast<double>(read->breps.GetSize());
        // The B-reps are freed outside the timing: a host keeps them.
        state.PauseTiming();
        read.reset();
        state.ResumeTiming();
    }
}

void MassProperties(benchmark::State& state, std::string const& path, bool sat)
{
    GkContext context{1000, 200, 200, 200};
    Read read(context);
    ReadFile(context, path, sat, read);
    for (auto _ : state) {
        double const volume = Volume(read);
        benchmark::DoNotOptimize(volume);
        state.counters["volume"] = volume;
    }
    state.counters["breps"] = static_cast<double>(read.breps.GetSize());
}

bool Exists(std::string const& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

int const kRegistered = [] {
    struct File {
        char const* name;
        char const* path;
        bool sat;
    } const files[] = {{"cgma_huge", "/sat/cgma_huge.sat", true},
                       {"ansysed_gingerbread", "/parasolid/ansysed_gingerbread.x_t", false}};
    for (File const& f : files) {
        std::string const path = std::string(GK_CORPUS_DIR) + f.path;
        if (!Exists(path))
            continue;
        bool const sat = f.sat;
        benchmark::RegisterBenchmark((std::string("ReadAndConvert/") + f.name).c_str(),
                                     [path, sat](benchmark::State& state) { ReadAndConvert(state, path, sat); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
        benchmark::RegisterBenchmark((std::string("PreciseMassProperties/") + f.name).c_str(),
                                     [path, sat](benchmark::State& state) { MassProperties(state, path, sat); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    }
    return 0;
}();

} // namespace
