// STEP export speed: plane- and B-spline-faced solids put through the creator
// and the file model's writer, at about 1, 10 and 100 MB of written text. The
// solids come from importing tetrahedra, so that every size writes the same
// kind of face; the figures are text per second and time per face.

#include "QxSpxCollection.h"
#include "QxSpxStepProcessor.h"
#include "QxSpxStepWrite.h"
#include "QxStep.h"

#include "../tests/Convertia/support/StepSolidText.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Keeps copies of the B-reps an import passes.
class KeepingImporter : public QxSpxImporterInterface {
public:
    long PassBrep(QxAbstractIdentifier const&, QxSpxBrep const* brep) override
    {
        QxSpxBrep* copy = nullptr;
        long status = brep->MakeCopy(copy);
        if (status == 1000) {
            breps.emplace_back(copy);
            faces += brep->CountFaces();
        }
        return status;
    }
    std::vector<std::unique_ptr<QxSpxBrep> > breps;
    unsigned long faces = 0;
};

// Appends what is written; the text is the measure of the output.
class CountingSink : public QxLowLevelAsciiOutput {
public:
    long PutChar(char) override
    {
        ++bytes;
        return 1000;
    }
    std::size_t bytes = 0;
};

// A model of solids imported from tetrahedra; each written solid takes about
// 9.5 kB (mostly its product structure), so the count follows the size.
struct Solids {
    QxSpxStack workspace;
    KeepingImporter kept;
    bool ok = false;

    Solids(bool bspline, unsigned count)
    {
        std::string text = "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION((''),'2;1');\n"
                           "FILE_NAME('b.stp','',(''),(''),'','','');\nFILE_SCHEMA(('CONFIG_CONTROL_DESIGN'));\n"
                           "ENDSEC;\nDATA;\n";
        for (unsigned k = 0; k < count; ++k)
            text += StepTetrahedron(1000 * (k + 1), 2.0 * k, false, bspline);
        text += "ENDSEC;\nEND-ISO-10303-21;\n";
        QxStepFile file;
        QxNullLogger logger;
        QxStepInput in;
        in.AttachMemory(text.data(), text.size());
        if (file.Read(in, logger, nullptr) != 1000)
            return;
        QxSpxStepProcessor processor(file, workspace(), logger, nullptr);
        ok = processor.SendToInterface(kept) == 1000 && kept.breps.size() == count;
    }
};

void BM_Export(benchmark::State& state)
{
    bool const bspline = state.range(0) != 0;
    unsigned const megabytes = static_cast<unsigned>(state.range(1));
    unsigned const perMegabyte = bspline ? 105 : 110;
    Solids solids(bspline, megabytes * perMegabyte); // outside the timed loop
    if (!solids.ok) {
        state.SkipWithError("the solids did not import");
        return;
    }
    std::size_t bytes = 0;
    for (auto _ : state) {
        QxStepFile file;
        {
            QxSpxStepCreator creator(file, 0.001);
            if (creator.Prelude("b.stp") != 1000) {
                state.SkipWithError("prelude failed");
                return;
            }
            for (auto const& brep : solids.kept.breps)
                if (creator.WriteBrep(brep.get()) != 1000) {
                    state.SkipWithError("a solid was refused");
                    return;
                }
            if (creator.Postlude() != 1000) {
                state.SkipWithError("postlude failed");
                return;
            }
        }
        CountingSink sink;
        {
            QxStepOutput out;
            out.AttachOutput(sink);
            if (file.Write(out, false) != 1000) {
                state.SkipWithError("write failed");
                return;
            }
        }
        bytes = sink.bytes;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
    state.counters["faces"] = static_cast<double>(solids.kept.faces);
    state.counters["s_per_face"] = benchmark::Counter(static_cast<double>(solids.kept.faces),
                                                      benchmark::Counter::kIsIterationInvariantRate |
                                                          benchmark::Counter::kInvert);
}
// (B-spline faces, megabytes)
BENCHMARK(BM_Export)->ArgsProduct({{0, 1}, {1, 10, 100}})->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
