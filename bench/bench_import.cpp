// Whole-file import through the entry points, per corpus file: parse,
// translate and build the kernel B-reps into the host's arrays. Bytes per
// second give the time per MB of each file.

#include "BenchEntryImport.h"

#include "support/TestFiles.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

void ImportFile(benchmark::State& state, std::string const& path, bool step)
{
    std::string const bytes = qxtest::ReadWholeFile(path);
    for (auto _ : state) {
        unsigned long breps = 0;
        long const status = ImportThroughEntryPoint(path, step, breps);
        state.counters["status"] = static_cast<double>(status);
        state.counters["breps"] = static_cast<double>(breps);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}

// One benchmark per corpus file, registered before the run.
int const kRegistered = [] {
    for (std::string const& path : qxtest::IgesCorpusFiles())
        benchmark::RegisterBenchmark(("Import/iges/" + path.substr(path.rfind('/') + 1)).c_str(),
                                     [path](benchmark::State& state) { ImportFile(state, path, false); })
            ->Unit(benchmark::kMillisecond);
    for (std::string const& path : qxtest::FilesIn(std::string(GK_CORPUS_DIR) + "/step"))
        benchmark::RegisterBenchmark(("Import/step/" + path.substr(path.rfind('/') + 1)).c_str(),
                                     [path](benchmark::State& state) { ImportFile(state, path, true); })
            ->Unit(benchmark::kMillisecond);
    return 0;
}();

} // namespace
