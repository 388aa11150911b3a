// Importing the largest real IGES files into neutral objects: file read,
// selection passes, entity processing and delivery to an importer that
// keeps nothing.

#include "QxSpxIges.h"

#include "BenchIgesCorpus.h"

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

} // namespace
