// Dragging one point of a sketch and rebuilding what hangs on it: the cost
// must not grow with the size of the sketch.

#include "GkContext.h"
#include "GkSketch.h"

#include <benchmark/benchmark.h>

namespace {

// A zigzag chain of `count` lines; the drag moves the point in the middle.
void BM_SketchPointDrag(benchmark::State& state)
{
    GkContext context(1000, 200, 200, 200);
    GkSketchExecutive* sketch = new (context) GkSketchExecutive(&context);
    const long count = state.range(0);
    GkSketchPoint* previous = new (sketch) GkSketchPoint(sketch);
    GkSketchPoint* middle = previous;
    for (long i = 1; i <= count; ++i) {
        GkSketchPoint* p = new (sketch) GkSketchPoint(sketch);
        p->SetPointSimple(GkVector3d((double)i, (double)(i % 2), 0.0));
        GkSketchCurve* line = new (sketch) GkSketchCurve(GK_SCT_LINE, GK_SKC_NORMAL, sketch);
        line->AddSketchPoint(previous);
        line->AddSketchPoint(p);
        previous = p;
        if (i == count / 2)
            middle = p;
    }
    sketch->UpdateCurves(context, 0);
    const GkVector3d home = middle->GetPoint();
    double offset = 0.0;
    for (auto _ : state) {
        offset = offset > 0.5 ? 0.0 : offset + 0.01;
        middle->SetPoint(home + GkVector3d(0.0, offset, 0.0), 0);
        benchmark::DoNotOptimize(middle->UpdateCurves(context, nullptr));
    }
    delete sketch;
}

} // namespace

BENCHMARK(BM_SketchPointDrag)->Arg(100)->Arg(1000)->Arg(10000)->Repetitions(20)->ReportAggregatesOnly(true);
