// Reading and writing the largest real IGES files through the file model.

#include "QxIgesReader.h"
#include "QxIgesWriter.h"

#include "BenchIgesCorpus.h"
#include "../tests/Convertia/support/IgesRoundTrip.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

// Times the IGES file model on corpus files and on kept slow inputs. ReadFile opens and parses the
// file anew in each pass, WriteFile parses once and then times only the writing, and
// RoundTripSlowFinding runs the whole read and write check on text already in memory. Each one
// stops with an error when its input is absent, and reports bytes per second. The registrations at
// the end bind a file name to each function.
void ReadFile(benchmark::State& state, char const* name)
{
    std::string path = IgesCorpusPath(name);
    // Shows that the file exists, and stays open to give its size after the loop.
    std::ifstream probe(path);
    if (!probe) {
        state.SkipWithError("IGES corpus not present");
        return;
    }
    QxStdString fileName(path.c_str());
    QxFOIsOkay(fileName);
    for (auto _ : state) {
        // A new model for each pass, so entities from an earlier read do not pile up.
        QxIgesFile file;
        QxNullLogger log;
        QxIgesFileReader reader(file, fileName, log, nullptr);
        if (reader.Open(fileName) != 1000 || reader.Read() != 1000) {
            state.SkipWithError("read failed");
            return;
        }
        benchmark::DoNotOptimize(file.CountValidEntities());
    }
    // The position at the end of the file is its size; times the passes, it gives the bytes read.
    probe.seekg(0, std::ios::end);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(probe.tellg()));
}

void WriteFile(benchmark::State& state, char const* name)
{
    std::string path = IgesCorpusPath(name);
    QxStdString fileName(path.c_str());
    QxFOIsOkay(fileName);
    QxIgesFile file;
    QxNullLogger log;
    QxIgesFileReader reader(file, fileName, log, nullptr);
    // Read once, outside the timing; all writes below share this model.
    if (reader.Open(fileName) != 1000 || reader.Read() != 1000) {
        state.SkipWithError("IGES corpus not present");
        return;
    }
    int64_t bytes = 0;
    for (auto _ : state) {
        // Writing goes to memory, so disk speed stays out of the figure.
        std::ostringstream out;
        QxIgesFileWriter writer(file, out, log);
        if (writer.Write() != 1000) {
            state.SkipWithError("write failed");
            return;
        }
        // Adds up what was really written, which may differ in size from the input file. Taking
        // the string's copy is inside the timed pass.
        bytes += static_cast<int64_t>(out.str().size());
    }
    state.SetBytesProcessed(bytes);
}

// The inputs the IGES fuzzers found slow, read, written, read and written
// again through the file model as the file fuzzer does: each must take a small
// fraction of a second.
void RoundTripSlowFinding(benchmark::State& state, char const* name)
{
    // Loaded before the loop; empty text stands for an absent input.
    std::string const text = ReadTestData(kIgesImportFindings, name);
    if (text.empty()) {
        state.SkipWithError("kept input not present");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(igesroundtrip::Check(text.data(), text.size()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

} // namespace

BENCHMARK_CAPTURE(RoundTripSlowFinding, nested_subfigures, "iges-import-slow-nested-subfigures.igs")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RoundTripSlowFinding, composite_doubling_large_curve, "composite-doubling-large-curve.igs")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RoundTripSlowFinding, layer_group_repeating_member, "layer-group-naming-one-line-8000-times.igs")
    ->Unit(benchmark::kMillisecond);
// The second argument becomes the row's suffix, as in ReadFile/hammer. The hammer file is both
// read and written, so its two rates can be set side by side.
BENCHMARK_CAPTURE(ReadFile, hammer, "hammer.iges")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadFile, bearing, "bearing.iges")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WriteFile, hammer, "hammer.iges")->Unit(benchmark::kMillisecond);
