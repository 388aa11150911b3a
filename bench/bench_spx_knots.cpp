// Knot insertion into a long curve and degree elevation of a large surface.
#include "spx.h"

#include <benchmark/benchmark.h>

#include <cfloat>
#include <cmath>

namespace {

// Makes a clamped cubic with unit spans. For 1000 spans n is 1002, so there are 1003 control
// points and 1007 knots: four zeros, 1 to 999, then four times 1000. The curve is taken from `ws`
// and must not be used after that is ended.
curve* long_curve(stacks* ws, int spans)
{
    const int p = 3, n = spans + p - 1;
    curve* c = S_getcur(n, p, n + p + 1, ws);
    for (int i = 0; i <= n; ++i)
        c->polygon->points[i] = cpoint{double(i), std::sin(0.1 * i), std::cos(0.07 * i), -DBL_MAX};
    double* U = c->knotvector->knots;
    for (int i = 0; i <= n + p + 1; ++i)
        U[i] = i <= p ? 0.0 : i >= n + 1 ? double(spans) : double(i - p);
    return c;
}

surface* big_surface(stacks* ws, int count)
{
    const int p = 3, n = count - 1;
    surface* s = S_getsur(n, n, p, p, n + p + 1, n + p + 1, ws);
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j)
            s->net->rows[i][j] = cpoint{double(i), double(j), std::sin(0.1 * i) * std::cos(0.1 * j), -DBL_MAX};
    // The reverse of the relation in long_curve: 100 points a side give n = 99 and 97 spans. At
    // least four points are needed for one span.
    const int spans = n - p + 1;
    for (int i = 0; i <= n + p + 1; ++i) {
        double k = i <= p ? 0.0 : i >= n + 1 ? double(spans) : double(i - p);
        s->knotvector_u->knots[i] = k;
        s->knotvector_v->knots[i] = k;
    }
    return s;
}

void BM_InsertKnotIntoThousandSpans(benchmark::State& state)
{
    stacks ws{};
    N_inurbs(&ws);
    curve* c = long_curve(&ws, 1000);
    for (auto _ : state) {
        // The result goes to a workspace of its own, ended in each iteration, so memory does not
        // pile up and the input curve on `ws` lives on.
        stacks tmp{};
        N_inurbs(&tmp);
        curve out;
        U_inicur(&out);
        // 500.5 lies strictly inside the span from 500 to 501, halfway along the curve, and
        // matches no existing knot.
        benchmark::DoNotOptimize(N_toocki(c, 500.5, 2, &out, &tmp, &tmp));
        N_enurbs(&tmp);
    }
    N_enurbs(&ws);
}
BENCHMARK(BM_InsertKnotIntoThousandSpans)->Unit(benchmark::kMicrosecond);

void BM_ElevateSurface3To5(benchmark::State& state)
{
    stacks ws{};
    N_inurbs(&ws);
    surface* s = big_surface(&ws, 100);
    for (auto _ : state) {
        stacks tmp{};
        N_inurbs(&tmp);
        surface out;
        U_inisur(&out);
        // Raising degree 3 by 2 gives the 5 of the name.
        benchmark::DoNotOptimize(N_toosde(s, 2, 3, &out, &tmp, &tmp));
        N_enurbs(&tmp);
    }
    N_enurbs(&ws);
}
BENCHMARK(BM_ElevateSurface3To5)->Unit(benchmark::kMillisecond);

void BM_RemoveKnotsFromSurface(benchmark::State& state)
{
    stacks ws{};
    N_inurbs(&ws);
    surface* s = big_surface(&ws, 40);
    for (auto _ : state) {
        stacks tmp{};
        N_inurbs(&tmp);
        surface out;
        U_inisur(&out);
        benchmark::DoNotOptimize(N_toosra(s, 1e-3, 3, &out, &tmp));
        N_enurbs(&tmp);
    }
    N_enurbs(&ws);
}
BENCHMARK(BM_RemoveKnotsFromSurface)->Unit(benchmark::kMillisecond);

} // namespace
