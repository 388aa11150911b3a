// Reading and writing a generated STEP file of 1,000,000 cartesian points at
// full precision, and the largest file of the STEP corpus; throughput is
// reported in bytes per second of file text, the peak memory growth of a read
// as a multiple of the file size, and the memory of the commonest keywords in
// bytes per instance.

#include "QxStep.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <dirent.h>
#include <malloc.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

class NullLogger : public QxAbstractMessageLogger {
public:
    using QxAbstractMessageLogger::Send;
    long Send(QxMessageSeverityClass, QxStdString const&) override { return 1000; }
    void SendBeginEntity(QxMessageEntityType, QxAbstractIdentifier const&) override {}
    long SendEntityCreated() override { return 1000; }
    long SendEntityNotCreated(long) override { return 1000; }
    void SendEndEntity() override {}
};

class CountingSink : public QxLowLevelAsciiOutput {
public:
    long PutChar(char) override
    {
        ++count;
        return 1000;
    }
    long PutString(QxStdString const& text) override
    {
        count += text.size();
        return 1000;
    }
    std::size_t count = 0;
};

std::string const& PointFile()
{
    static std::string text = [] {
        std::string t = "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION((''),'2;1');\n"
                        "FILE_NAME('bench','',(''),(''),'','','');\nFILE_SCHEMA(('CONFIG_CONTROL_DESIGN'));\n"
                        "ENDSEC;\nDATA;\n";
        char line[160];
        for (unsigned int i = 1; i <= 1000000; ++i) {
            double x = i * 0.123456789012345, y = -i / 7.0, z = 1.0 / (i + 3.0);
            std::snprintf(line, sizeof(line), "#%u=CARTESIAN_POINT('',(%.15g,%.15g,%.15g));\n", i, x, y, z);
            t += line;
        }
        t += "ENDSEC;\nEND-ISO-10303-21;\n";
        return t;
    }();
    return text;
}

// The largest STEP file of the corpus, or "" when there is no corpus.
std::string const& CorpusFile()
{
    static std::string text = [] {
        std::string dir = std::string(GK_CORPUS_DIR) + "/step", best;
        std::size_t bestSize = 0;
        if (DIR* d = opendir(dir.c_str())) {
            while (dirent* e = readdir(d)) {
                std::ifstream in(dir + "/" + e->d_name, std::ios::binary | std::ios::ate);
                std::size_t size = in ? static_cast<std::size_t>(in.tellg()) : 0;
                if (e->d_name[0] != '.' && size > bestSize) {
                    bestSize = size;
                    best = dir + "/" + e->d_name;
                }
            }
            closedir(d);
        }
        std::ifstream in(best, std::ios::binary);
        std::stringstream buffer;
        buffer << in.rdbuf();
        return buffer.str();
    }();
    return text;
}

// A field of /proc/self/status in kB, 0 when it cannot be read.
long StatusKb(char const* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, std::strlen(field), field) == 0)
            return std::atol(line.c_str() + std::strlen(field) + 1);
    return 0;
}

// Heap bytes in use.
double HeapInUse()
{
    struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd);
}

// Starts a new peak of the resident set (Linux: "5" to clear_refs).
void ResetPeak()
{
    if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

void ReadWhole(benchmark::State& state, std::string const& text)
{
    if (text.empty()) {
        state.SkipWithError("no text");
        return;
    }
    // A host has the library's code and its once-per-process tables in memory
    // after its first file; they are no growth of a read. A read of the text's
    // first instances brings them in before the measured reads.
    {
        std::size_t cut = text.find("\n#", std::min<std::size_t>(text.size(), 1 << 16));
        std::string head = text.substr(0, cut == std::string::npos ? text.size() : cut + 1);
        head += "ENDSEC;\nEND-ISO-10303-21;\n";
        QxStepFile file;
        NullLogger logger;
        QxStepInput in;
        in.AttachMemory(head.data(), head.size());
        file.Read(in, logger, nullptr);
    }
    double growth = 0.0, model = 0.0;
    for (auto _ : state) {
        long before = StatusKb("VmRSS:");
        double heap = HeapInUse();
        ResetPeak();
        {
            QxStepFile file;
            NullLogger logger;
            QxStepInput in;
            in.AttachMemory(text.data(), text.size());
            if (file.Read(in, logger, nullptr) != 1000)
                state.SkipWithError("read failed");
            benchmark::DoNotOptimize(file.GetData().Size());
            // The first measured read shows the real peak: later ones reuse the
            // heap the first gave back.
            growth = std::max(growth, 1024.0 * double(StatusKb("VmHWM:") - before) / double(text.size()));
            model = (HeapInUse() - heap) / double(text.size());
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    // The peak is that of the resident set, meaningful when the benchmark runs
    // alone in its process; the model is the heap the read model holds.
    state.counters["peak_growth_x_file"] = growth;
    state.counters["model_x_file"] = model;
}

void BM_StepReadCorpus(benchmark::State& state) { ReadWhole(state, CorpusFile()); }
BENCHMARK(BM_StepReadCorpus)->Unit(benchmark::kMillisecond)->Iterations(3);

// Memory per instance of the five commonest keywords of the corpus file: the
// heap a model of 20,000 copies of one instance holds, per instance.
void BM_StepBytesPerInstance(benchmark::State& state)
{
    std::string const& text = CorpusFile();
    std::map<std::string, std::pair<int, std::string> > seen; // keyword: count, first record
    for (std::size_t at = text.find("\n#"); at != std::string::npos; at = text.find("\n#", at + 1)) {
        std::size_t eq = text.find('=', at), end = text.find(";\n", at);
        if (eq == std::string::npos || end == std::string::npos || eq > end)
            continue;
        std::size_t k = eq + 1, kEnd = text.find('(', k);
        if (kEnd == std::string::npos)
            continue;
        std::string keyword = text.substr(k, kEnd - k);
        keyword.erase(0, keyword.find_first_not_of(' '));
        keyword.erase(keyword.find_last_not_of(' ') + 1);
        if (keyword.empty() || keyword.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_") != std::string::npos)
            continue;
        auto& entry = seen[keyword];
        if (entry.first++ == 0)
            entry.second = text.substr(kEnd, end - kEnd);
    }
    std::vector<std::pair<int, std::string> > order;
    for (auto const& e : seen)
        order.push_back({e.second.first, e.first});
    std::sort(order.rbegin(), order.rend());
    for (auto _ : state) {
        for (std::size_t i = 0; i < order.size() && i < 5; ++i) {
            std::string const& keyword = order[i].second;
            std::string file = "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION((''),'2;1');\n"
                               "FILE_NAME('','',(''),(''),'','','');\nFILE_SCHEMA(('CONFIG_CONTROL_DESIGN'));\n"
                               "ENDSEC;\nDATA;\n";
            for (int n = 1; n <= 20000; ++n)
                file += "#" + std::to_string(n) + "=" + keyword + seen[keyword].second + ";\n";
            file += "ENDSEC;\nEND-ISO-10303-21;\n";
            double before = HeapInUse();
            QxStepFile model;
            NullLogger logger;
            QxStepInput in;
            in.AttachMemory(file.data(), file.size());
            model.Read(in, logger, nullptr);
            state.counters[keyword] = (HeapInUse() - before) / 20000.0;
        }
    }
}
BENCHMARK(BM_StepBytesPerInstance)->Unit(benchmark::kMillisecond)->Iterations(1);

// The point file read into a model, for the write benchmarks.
void ReadPointModel(QxStepFile& file)
{
    std::string const& text = PointFile();
    NullLogger logger;
    QxStepInput in;
    in.AttachMemory(text.data(), text.size());
    file.Read(in, logger, nullptr);
}

void BM_StepRead(benchmark::State& state) { ReadWhole(state, PointFile()); }
BENCHMARK(BM_StepRead)->Unit(benchmark::kMillisecond)->Iterations(3);

void WriteModel(benchmark::State& state, std::string const& text)
{
    if (text.empty()) {
        state.SkipWithError("no text");
        return;
    }
    QxStepFile file;
    NullLogger logger;
    QxStepInput in;
    in.AttachMemory(text.data(), text.size());
    file.Read(in, logger, nullptr);
    std::size_t written = 0;
    for (auto _ : state) {
        CountingSink sink;
        {
            QxStepOutput out;
            out.AttachOutput(sink);
            if (file.Write(out, false) != 1000)
                state.SkipWithError("write failed");
        }
        written = sink.count;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * written));
}

void BM_StepWrite(benchmark::State& state) { WriteModel(state, PointFile()); }
BENCHMARK(BM_StepWrite)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_StepWriteCorpus(benchmark::State& state) { WriteModel(state, CorpusFile()); }
BENCHMARK(BM_StepWriteCorpus)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same model written to a file through the writer's own file sink.
void BM_StepWriteFile(benchmark::State& state)
{
    QxStepFile file;
    ReadPointModel(file);
    char name[] = "/tmp/bench_step_XXXXXX";
    int descriptor = mkstemp(name);
    if (descriptor < 0) {
        state.SkipWithError("no temporary file");
        return;
    }
    close(descriptor);
    for (auto _ : state) {
        QxStepOutput out;
        if (out.SetFile(name) != 1000 || file.Write(out, false) != 1000)
            state.SkipWithError("write failed");
    }
    struct stat info;
    std::size_t written = stat(name, &info) == 0 ? static_cast<std::size_t>(info.st_size) : 0;
    std::remove(name);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * written));
}
BENCHMARK(BM_StepWriteFile)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
