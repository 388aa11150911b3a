// Fitting and skinning in the NURBS library: interpolation and least squares
// are banded, so their time should grow linearly with the point count.
#include "spx.h"

#include <benchmark/benchmark.h>

#include <cfloat>
#include <cmath>
#include <vector>

namespace {

// Returns n + 1 points, so n is the highest index, which is what the fitting calls below are
// given. It must be positive, as x is i / n. The fast cosine has a period of about 0.021 in x, so
// even n = 1000 puts some 21 points on each wave.
std::vector<point> wave(int n)
{
    std::vector<point> p;
    p.reserve(n + 1);
    for (int i = 0; i <= n; ++i) {
        double x = double(i) / n;
        p.push_back({x, std::sin(40 * x) + 0.1 * std::cos(301 * x), 0.2 * x * x});
    }
    return p;
}

// Gives the pointers and the degree defined values before the library receives the curve as its
// output.
curve empty_curve()
{
    curve c;
    c.polygon = nullptr;
    c.degree = -1;
    c.knotvector = nullptr;
    return c;
}

void BM_InterpolateCubic(benchmark::State& state)
{
    const int n = int(state.range(0));
    std::vector<point> P = wave(n);
    for (auto _ : state) {
        stacks ws;
        N_inurbs(&ws);
        curve c = empty_curve();
        if (N_fitgch(P.data(), n, 3, nullptr, 0, nullptr, 0, 1, &c, &ws) != 0)
            state.SkipWithError("interpolation failed");
        // Read before N_enurbs, which ends the workspace the fit was given. Setting up and ending
        // that workspace are part of the measured time.
        benchmark::DoNotOptimize(c.polygon);
        N_enurbs(&ws);
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_InterpolateCubic)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_LeastSquares200(benchmark::State& state)
{
    const int n = int(state.range(0));
    std::vector<point> P = wave(n);
    for (auto _ : state) {
        stacks ws;
        N_inurbs(&ws);
        curve c = empty_curve();
        // 199 is the highest control point index, hence the 200 of the name. It stays fixed while
        // the points grow.
        if (N_fitgah(P.data(), n, nullptr, 0, nullptr, 0, 199, 3, 1, &c, &ws) != 0)
            state.SkipWithError("least squares failed");
        benchmark::DoNotOptimize(c.polygon);
        N_enurbs(&ws);
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_LeastSquares200)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// Control points growing with the points (one per 20): still banded.
void BM_LeastSquaresScaled(benchmark::State& state)
{
    const int n = int(state.range(0));
    std::vector<point> P = wave(n);
    for (auto _ : state) {
        stacks ws;
        N_inurbs(&ws);
        curve c = empty_curve();
        // The highest control point index follows the data: n = 1000 gives 50, n = 100000 gives
        // 5000.
        if (N_fitgah(P.data(), n, nullptr, 0, nullptr, 0, n / 20, 3, 1, &c, &ws) != 0)
            state.SkipWithError("least squares failed");
        benchmark::DoNotOptimize(c.polygon);
        N_enurbs(&ws);
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_LeastSquaresScaled)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_Skin50Sections(benchmark::State& state)
{
    // Holds the section curves for the whole benchmark, apart from the workspace that is ended in
    // each iteration.
    stacks base;
    N_inurbs(&base);
    const int sections = 50, poles = 20;
    // Sized once and never resized, so the addresses collected in `ptr` stay valid.
    std::vector<curve> secs(sections);
    std::vector<curve*> ptr;
    for (int k = 0; k < sections; ++k) {
        std::vector<point> P;
        for (int i = 0; i < poles; ++i)
            P.push_back({double(i), std::sin(0.3 * i + 0.1 * k), double(k)});
        std::vector<double> U;
        for (int i = 0; i < 4; ++i)
            U.push_back(0);
        // Adds 16 interior knots; with four at either end that makes 24, the 20 poles plus degree
        // 3 plus 1. The shift of 0, 0.001 or 0.002 gives the sections three different knot
        // vectors, so they do not share one to begin with. It is far below the spacing of 1/17, so
        // the knots stay in increasing order.
        for (int i = 1; i < poles - 3; ++i)
            U.push_back(double(i) / (poles - 3) + (k % 3) * 0.001);
        for (int i = 0; i < 4; ++i)
            U.push_back(1);
        secs[k] = empty_curve();
        N_igs126(poles - 1, 3, U.data(), nullptr, P.data(), nullptr, &secs[k], &base);
        ptr.push_back(&secs[k]);
    }
    for (auto _ : state) {
        stacks ws;
        N_inurbs(&ws);
        surface s;
        s.net = nullptr;
        s.degree_u = s.degree_v = -1;
        s.knotvector_u = s.knotvector_v = nullptr;
        if (N_ascsbc(ptr.data(), sections - 1, nullptr, 0, nullptr, nullptr, nullptr, 3, 0.0, 1,
                     nullptr, nullptr, &s, &ws, &ws) != 0)
            state.SkipWithError("skinning failed");
        benchmark::DoNotOptimize(s.net);
        N_enurbs(&ws);
    }
    N_enurbs(&base);
}
BENCHMARK(BM_Skin50Sections)->Unit(benchmark::kMillisecond);

}  // namespace
