// Importing the largest real IGES files into neutral objects: file read,
// selection passes, entity processing and delivery to an importer that
// keeps nothing.

#include "QxSpxIges.h"

#include "BenchIgesCorpus.h"
#include "../tests/Convertia/support/IgesImportFuzzCheck.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

namespace {

void ImportFile(benchmark::State& state, char const* name)
{
    std::string path = IgesCorpusPath(name);
    std::ifstream probe(path, std::ios::binary);
    if (!probe) {
        state.SkipWithError("IGES corpus not present");
        return;
    }
    QxStdString fileName(path.c_str());
    QxFOIsOkay(fileName);
    for (auto _ : state) {
        QxNullLogger log;
        QxSpxImporterInterface importer;
        if (QxSpxIgesRead(fileName, nullptr, nullptr, false, importer, log, nullptr) != 1000) {
            state.SkipWithError("import failed");
            return;
        }
    }
    probe.seekg(0, std::ios::end);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(probe.tellg()));
}

void BM_ImportHammer(benchmark::State& state)
{
    ImportFile(state, "hammer.iges");
}
BENCHMARK(BM_ImportHammer)->Unit(benchmark::kMillisecond);

void BM_ImportBearing(benchmark::State& state)
{
    ImportFile(state, "bearing.iges");
}
BENCHMARK(BM_ImportBearing)->Unit(benchmark::kMillisecond);

void BM_ImportSpring(benchmark::State& state)
{
    ImportFile(state, "bug22869_Spring.igs");
}
BENCHMARK(BM_ImportSpring)->Unit(benchmark::kMillisecond);

// The inputs the import fuzzer found slow, as its check imports them: each
// must take a small fraction of a second (the standard is one second for any
// input of at most 64 KB in a release build).
void ImportSlowFinding(benchmark::State& state, char const* name)
{
    std::string const text = ReadTestData(kIgesImportFindings, name);
    if (text.empty()) {
        state.SkipWithError("kept input not present");
        return;
    }
    for (auto _ : state) {
        igesimportfuzz::Outcome const outcome = igesimportfuzz::Check(text.data(), text.size());
        benchmark::DoNotOptimize(outcome.objects);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

BENCHMARK_CAPTURE(ImportSlowFinding, nested_subfigures, "iges-import-slow-nested-subfigures.igs")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ImportSlowFinding, nested_subfigures_2, "iges-import-slow-nested-subfigures-2.igs")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ImportSlowFinding, subfigure_doubling_20, "subfigure-doubling-20.igs")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ImportSlowFinding, subfigure_doubling_cycle_20, "subfigure-doubling-cycle-20.igs")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ImportSlowFinding, composite_doubling_30, "composite-doubling-30.igs")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ImportSlowFinding, composite_doubling_large_curve, "composite-doubling-large-curve.igs")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ImportSlowFinding, layer_group_repeating_member, "layer-group-naming-one-line-8000-times.igs")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ImportSlowFinding, subfigure_doubling_with_self_instances, "subfigure-doubling-with-self-instances.igs")
    ->Unit(benchmark::kMillisecond);

} // namespace
