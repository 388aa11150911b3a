// Exporting kernel stud blocks of about 100, 1,000 and 10,000 faces into
// neutral solids: the conversion alone, per face. The time per face should
// grow at most 1.5 times from the smallest block to the largest.

#include "QxKalyxSpxObject.h"
#include "QxSpxCollection.h"

#include "support/GkSolidFixtures.h"

#include "GkBrep.h"
#include "GkContext.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

void BM_ExportStudBlock(benchmark::State& state)
{
    int const k = static_cast<int>(state.range(0));
    GkContext context{100000, 20000, 20000, 200};
    std::unique_ptr<GkBrep> block(gktest::stud_block(context, k));
    if (!block) {
        state.SkipWithError("stud block not built");
        return;
    }
    double const faces = 5.0 * k * k + 6.0;
    for (auto _ : state) {
        // The workspace and the solid belong to the caller: their release is
        // not part of the conversion.
        std::unique_ptr<QxSpxStack> workspace(new QxSpxStack);
        QxSpxAbstractSolid* solid = nullptr;
        {
            QxKalyxToSpxObject converter((*workspace)(), 1e-6);
            if (converter.ConvertGkBrep(block.get(), solid) != 1000) {
                state.SkipWithError("export failed");
                return;
            }
        }
        state.PauseTiming();
        delete solid;
        workspace.reset();
        // The C library gathers the small blocks just freed on the next
        // larger request; made here, that work stays with their release.
        void* volatile block = std::malloc(4096);
        std::free(block);
        state.ResumeTiming();
    }
    state.counters["faces"] = faces;
    state.counters["per_face"] =
        benchmark::Counter(faces, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
// 86, 986 and 10,131 faces.
BENCHMARK(BM_ExportStudBlock)->Arg(4)->Arg(14)->Arg(45)->Unit(benchmark::kMillisecond);

} // namespace
