// STEP import speed per megabyte: the real files of the corpus, and files of
// many plane- and B-spline-faced solids at 1, 10 and 100 MB, each timed for
// the translation alone and for the read plus the translation.

#include "QxSpxStepProcessor.h"
#include "QxStep.h"

#include "BenchIgesCorpus.h"
#include "../tests/Convertia/support/StepSolidText.h"

#include <benchmark/benchmark.h>

#include <dirent.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

// Delivered objects are counted and dropped.
class CountingImporter : public QxSpxImporterInterface {
public:
    // Returning 1000, the value this code tests for as success, without touching the body keeps
    // the cost of storing results out of the translation figure.
    long PassBrep(QxAbstractIdentifier const&, QxSpxBrep const*) override
    {
        ++objects;
        return 1000;
    }
    long PassCurve(QxAbstractIdentifier const&, QxSpxCurve const*) override
    {
        ++objects;
        return 1000;
    }
    long PassSurface(QxAbstractIdentifier const&, QxSpxSurface const*) override
    {
        ++objects;
        return 1000;
    }
    long PassTrimmedSurface(QxAbstractIdentifier const&, QxSpxTrimmedSurface const*) override
    {
        ++objects;
        return 1000;
    }
    unsigned long objects = 0;
};

// The text stops inside an open DATA section: the caller appends the instances and then the
// closing ENDSEC and END-ISO-10303-21 lines.
std::string Header()
{
    return "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION((''),'2;1');\nFILE_NAME('b.stp','',(''),(''),'','','');\n"
           "FILE_SCHEMA(('CONFIG_CONTROL_DESIGN'));\nENDSEC;\nDATA;\n";
}

// Solids side by side until the text reaches the size.
std::string const& SolidsText(bool bspline, std::size_t megabytes)
{
    static std::map<std::pair<bool, std::size_t>, std::string> made;
    // An empty entry means not built yet. References into a std::map survive later insertions, so
    // texts handed out earlier stay valid.
    std::string& text = made[std::make_pair(bspline, megabytes)];
    if (!text.empty())
        return text;
    text = Header();
    // The size is tested before each append, so the text passes the target by less than one solid,
    // plus the trailer. A megabyte is 1,000,000 bytes here. The arguments step through 1000, 2000,
    // 3000 and 0, 2, 4, so they differ for each solid.
    for (unsigned k = 0; text.size() < megabytes * 1000000; ++k)
        text += StepTetrahedron(1000 * (k + 1), 2.0 * k, false, bspline);
    text += "ENDSEC;\nEND-ISO-10303-21;\n";
    return text;
}

bool ReadModel(std::string const& text, QxStepFile& file)
{
    QxNullLogger logger;
    QxStepInput in;
    in.AttachMemory(text.data(), text.size());
    return file.Read(in, logger, nullptr) == 1000;
}

bool Translate(QxStepFile& file, CountingImporter& importer)
{
    QxNullLogger logger;
    // Created per call, so setting up and releasing the workspace is part of the timed
    // translation.
    QxSpxStack workspace;
    QxSpxStepProcessor processor(file, workspace(), logger, nullptr);
    return processor.SendToInterface(importer) == 1000;
}

// Each iteration starts from a fresh model. Without the read, the clock is stopped while the model
// is built, but it runs again when the model is destroyed at the end of the iteration.
void Time(benchmark::State& state, std::string const& text, bool withRead)
{
    unsigned long objects = 0;
    for (auto _ : state) {
        QxStepFile file;
        if (!withRead) {
            state.PauseTiming();
            if (!ReadModel(text, file)) {
                state.SkipWithError("read failed");
                return;
            }
            state.ResumeTiming();
        } else if (!ReadModel(text, file)) {
            state.SkipWithError("read failed");
            return;
        }
        CountingImporter importer;
        if (!Translate(file, importer)) {
            state.SkipWithError("translation failed");
            return;
        }
        // Overwritten, not summed, so the counter shows the objects of one translation.
        objects = importer.objects;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    state.counters["objects"] = static_cast<double>(objects);
    // The library multiplies the megabytes by the iterations, divides by the time and inverts: 10
    // MB once in 2 s gives 5, reported as 0.2 s per MB.
    state.counters["s_per_MB"] = benchmark::Counter(static_cast<double>(text.size()) / 1e6,
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}

void BM_Solids(benchmark::State& state)
{
    bool const bspline = state.range(0) != 0;
    std::size_t const megabytes = static_cast<std::size_t>(state.range(1));
    bool const withRead = state.range(2) != 0;
    // The text is built before the timed loop starts, and the runs with and without the read share
    // it.
    Time(state, SolidsText(bspline, megabytes), withRead);
}
// (B-spline faces, megabytes, with the read)
BENCHMARK(BM_Solids)
    ->ArgsProduct({{0, 1}, {1, 10, 100}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

std::vector<std::string> CorpusFiles()
{
    std::vector<std::string> files;
    std::string const dir = std::string(GK_CORPUS_DIR) + "/step";
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string const name = e->d_name;
            // The length test also guards the subtraction: for a three-character name, size() - 4
            // would wrap to npos and equal a failed rfind. The match is case-sensitive.
            if (name.size() > 4 && name.rfind(".stp") == name.size() - 4)
                files.push_back(dir + "/" + name);
        }
        closedir(d);
    }
    // readdir promises no order; sorting keeps the registration order the same between runs.
    std::sort(files.begin(), files.end());
    return files;
}

int RegisterCorpus()
{
    for (std::string const& path : CorpusFiles()) {
        std::string const name = path.substr(path.rfind('/') + 1);
        for (bool withRead : {false, true})
            benchmark::RegisterBenchmark(("BM_Corpus/" + name + (withRead ? "/read+translate" : "/translate")).c_str(),
                                         [path, withRead](benchmark::State& state) {
                                             // Loaded when the benchmark runs, outside the timed
                                             // loop, so corpus texts are not all held at once. The
                                             // path is captured by value because the list is gone
                                             // by then.
                                             std::ifstream in(path, std::ios::binary);
                                             std::string const text((std::istreambuf_iterator<char>(in)),
                                                                    std::istreambuf_iterator<char>());
                                             Time(state, text, withRead);
                                         })
                ->Unit(benchmark::kMillisecond);
    }
    return 0;
}
// The initialiser exists for its side effect: it registers the corpus benchmarks during static
// initialisation. If the directory cannot be opened, none are added.
int const s_registered = RegisterCorpus();

} // namespace
