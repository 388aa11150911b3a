// Reading and writing a generated STEP file of 1,000,000 cartesian points at
// full precision; throughput is reported in bytes per second of file text.

#include "QxStep.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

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

// The point file read into a model, for the write benchmarks.
void ReadPointModel(QxStepFile& file)
{
    std::string const& text = PointFile();
    NullLogger logger;
    QxStepInput in;
    in.AttachMemory(text.data(), text.size());
    file.Read(in, logger, nullptr);
}

void BM_StepRead(benchmark::State& state)
{
    std::string const& text = PointFile();
    for (auto _ : state) {
        QxStepFile file;
        NullLogger logger;
        QxStepInput in;
        in.AttachMemory(text.data(), text.size());
        if (file.Read(in, logger, nullptr) != 1000)
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(file.GetData().Size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_StepRead)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_StepWrite(benchmark::State& state)
{
    QxStepFile file;
    ReadPointModel(file);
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
BENCHMARK(BM_StepWrite)->Unit(benchmark::kMillisecond)->Iterations(3);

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
