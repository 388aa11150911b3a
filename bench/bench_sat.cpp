// SAT translation of generated sheets of n x n planar quad faces (about 1,
// 10 and 100 MB of text): writing a neutral B-rep as SAT text, reading the
// text into an image, and importing it into neutral objects; the last two
// also once per pass into memory freshly handed out, with the peak memory.

#include "QxSpxSat.h"
#include "../tests/Convertia/support/MemoryStreams.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

point Point(double x, double y, double z)
{
    point p;
    p.x = x, p.y = y, p.z = z;
    return p;
}

// The open sheet [0, n]^2 at z = 0 of unit quads, with shared edges and a
// parameter-space line on every edge use.
QxSpxBrep* NewSheet(int n)
{
    QxSpxSolidComponents store;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            std::uint32_t index = 0;
            store.AddVertex(Point(i, j, 0), index);
        }
    QxStdVector<QxSpxFaceUse> uses;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            std::uint32_t const corners[4] = {std::uint32_t(j * (n + 1) + i), std::uint32_t(j * (n + 1) + i + 1),
                                              std::uint32_t((j + 1) * (n + 1) + i + 1),
                                              std::uint32_t((j + 1) * (n + 1) + i)};
            std::uint32_t loop = 0;
            store.AddLoop(loop);
            for (int k = 0; k < 4; ++k) {
                std::uint32_t edge = 0;
                bool forward = false;
                store.FindOrAddStraightEdge(corners[k], corners[(k + 1) % 4], 0.001, edge, forward);
                point const a = store.GetVertex(corners[k]), b = store.GetVertex(corners[(k + 1) % 4]);
                QxStdVector<QxSpxCurve*> lines;
                lines.push_back(new QxSpxStraight(Point(a.x, a.y, 0), Point(b.x, b.y, 0)));
                QxFOIsOkay(lines);
                store.AddLoopEdge(loop, true, edge, forward, lines, true);
            }
            QxSpxPlane* plane = new QxSpxPlane;
            QxCoordinateSystem system;
            system.SetStandardGlobalSystem();
            plane->SetPlane(system);
            QxStdVector<std::uint32_t> loops;
            loops.push_back(loop);
            QxFOIsOkay(loops);
            std::uint32_t face = 0;
            store.AddNewFace(plane, true, true, loops, 0.001, face);
            uses.push_back(QxSpxFaceUse(face, true));
        }
    QxFOIsOkay(uses);
    QxSpxShell shell(store);
    shell.SetFaces(uses);
    QxSpxBrep* brep = new QxSpxBrep(store);
    brep->CreateOpenShell(static_cast<QxSpxShell const*>(&shell));
    return brep;
}

long Write(QxSpxBrep const* brep, std::string& text)
{
    QxSatFile file;
    QxExportOptions options;
    QxSpxSatCreator creator(file, 1e-6, options);
    long status = creator.Prelude(QxStdString("sheet.sat"));
    if (status == 1000)
        status = creator.WriteBrep(brep);
    if (status == 1000)
        status = creator.Postlude();
    qxtest::TextSink sink;
    QxSatStandardASCIIOutput output;
    output.AttachOutput(sink);
    if (status == 1000)
        status = file.Write(output);
    text.swap(sink.text);
    return status;
}

// The sheet's text for the side, made once.
std::string const& SheetText(int n)
{
    static std::string texts[3];
    int const slot = n < 40 ? 0 : n < 120 ? 1 : 2;
    if (texts[slot].empty()) {
        QxStdAutoPtr<QxSpxBrep> sheet(NewSheet(n));
        Write(sheet.get(), texts[slot]);
    }
    return texts[slot];
}

void BM_SatWrite(benchmark::State& state)
{
    QxStdAutoPtr<QxSpxBrep> sheet(NewSheet(static_cast<int>(state.range(0))));
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string text;
        if (Write(sheet.get(), text) != 1000) {
            state.SkipWithError("write failed");
            return;
        }
        bytes = text.size();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

// Bytes of heap in use, small blocks and mapped ones.
double HeapInUse()
{
    struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks) + static_cast<double>(info.hblkhd);
}

// The process's peak resident memory is set back to what it holds now, with
// the blocks freed since start given back to the system first: the sheet made
// to write the text would otherwise stand for the peak of every size, and what
// is read next lands in memory the system must hand out afresh, as in a
// process that reads one file. False where the system keeps no such mark.
bool RestartPeak()
{
    malloc_trim(0);
    std::FILE* marks = std::fopen("/proc/self/clear_refs", "w");
    if (!marks)
        return false;
    bool const done = std::fputs("5", marks) >= 0;
    return std::fclose(marks) == 0 && done;
}

// A resident-memory line of the process's status ("VmHWM:" for the peak since
// RestartPeak, "VmRSS:" for now), in MB.
double ResidentMB(char const* field)
{
    std::ifstream status("/proc/self/status");
    std::string const key = std::string(field) + "\t";
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, key.size(), key) == 0)
            return std::stod(line.substr(key.size())) / 1024.0;
    return 0.0;
}

long ReadImage(std::string const& text, QxSatFile& file)
{
    qxtest::MemoryInput source(text.data(), text.size());
    QxSatStandardASCIIInput input;
    input.AttachInput(source);
    return file.Read(input, nullptr);
}

long Import(std::string const& text)
{
    qxtest::MemoryInput source(text.data(), text.size());
    QxImportOptions options;
    options.inputSource = static_cast<QxLowLevelAsciiInput*>(&source);
    QxNullLogger log;
    QxSpxImporterInterface importer;
    QxSpxStack workspace;
    return QxSpxSatRead(QxStdString("sheet.sat"), static_cast<QxSatFile*>(nullptr), workspace(), importer, log,
                        options, nullptr);
}

// Also reports, from one more read, the heap the image holds per byte of text.
void BM_SatReadImage(benchmark::State& state)
{
    std::string const& text = SheetText(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        QxSatFile file;
        if (ReadImage(text, file) != 1000) {
            state.SkipWithError("read failed");
            return;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    double const before = HeapInUse();
    QxSatFile file;
    if (ReadImage(text, file) != 1000) {
        state.SkipWithError("read failed");
        return;
    }
    double const held = HeapInUse() - before;
    state.counters["text_MB"] = static_cast<double>(text.size()) / 1e6;
    state.counters["image_MB"] = held / 1e6;
    state.counters["heap/text"] = held / static_cast<double>(text.size());
}

void BM_SatImport(benchmark::State& state)
{
    int const n = static_cast<int>(state.range(0));
    std::string const& text = SheetText(n);
    for (auto _ : state) {
        if (Import(text) != 1000) {
            state.SkipWithError("import failed");
            return;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    state.counters["faces/s"] =
        benchmark::Counter(static_cast<double>(n) * n * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}

// Each pass into memory given back to the system before it: the speed of a
// process that reads one file, and the peak resident memory of the pass
// (peak_MB, the text included) and its rise over what was resident before
// (rise_MB). import selects the whole import over the read into the image.
void RunCold(benchmark::State& state, bool import)
{
    int const n = static_cast<int>(state.range(0));
    std::string const& text = SheetText(n);
    double peak = 0.0, rise = 0.0;
    bool marked = true;
    for (auto _ : state) {
        state.PauseTiming();
        marked = RestartPeak() && marked;
        double const resident = ResidentMB("VmRSS:");
        state.ResumeTiming();
        long status = 1000;
        if (import) {
            status = Import(text);
        } else {
            QxSatFile file;
            status = ReadImage(text, file);
        }
        state.PauseTiming();
        if (status != 1000) {
            state.SkipWithError("read failed");
            return;
        }
        double const high = ResidentMB("VmHWM:");
        peak = std::max(peak, high);
        rise = std::max(rise, high - resident);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    if (import)
        state.counters["faces/s"] =
            benchmark::Counter(static_cast<double>(n) * n * static_cast<double>(state.iterations()),
                               benchmark::Counter::kIsRate);
    if (marked) {
        state.counters["peak_MB"] = peak;
        state.counters["rise_MB"] = rise;
    }
}

void BM_SatReadImageCold(benchmark::State& state) { RunCold(state, false); }
void BM_SatImportCold(benchmark::State& state) { RunCold(state, true); }

// About 1, 10 and 100 MB of text.
BENCHMARK(BM_SatWrite)->Arg(22)->Arg(70)->Arg(222)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SatReadImage)->Arg(22)->Arg(70)->Arg(222)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SatImport)->Arg(22)->Arg(70)->Arg(222)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SatReadImageCold)->Arg(22)->Arg(70)->Arg(222)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SatImportCold)->Arg(22)->Arg(70)->Arg(222)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
