// SAT translation of generated sheets of n x n planar quad faces (about 1,
// 10 and 100 MB of text): writing a neutral B-rep as SAT text, reading the
// text into an image, and importing it into neutral objects.

#include "QxSpxSat.h"
#include "../tests/Convertia/support/MemoryStreams.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdint>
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

long ReadImage(std::string const& text, QxSatFile& file)
{
    qxtest::MemoryInput source(text.data(), text.size());
    QxSatStandardASCIIInput input;
    input.AttachInput(source);
    return file.Read(input, nullptr);
}

// Also reports the heap the image holds per byte of text, from one more read.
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
        qxtest::MemoryInput source(text.data(), text.size());
        QxImportOptions options;
        options.inputSource = static_cast<QxLowLevelAsciiInput*>(&source);
        QxNullLogger log;
        QxSpxImporterInterface importer;
        QxSpxStack workspace;
        if (QxSpxSatRead(QxStdString("sheet.sat"), static_cast<QxSatFile*>(nullptr), workspace(), importer, log,
                         options, nullptr) != 1000) {
            state.SkipWithError("import failed");
            return;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    state.counters["faces/s"] =
        benchmark::Counter(static_cast<double>(n) * n * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}

// About 1, 10 and 100 MB of text.
BENCHMARK(BM_SatWrite)->Arg(22)->Arg(70)->Arg(222)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SatReadImage)->Arg(22)->Arg(70)->Arg(222)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SatImport)->Arg(22)->Arg(70)->Arg(222)->Unit(benchmark::kMillisecond);

} // namespace
