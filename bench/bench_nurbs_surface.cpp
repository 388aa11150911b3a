// Point and derivative evaluation of a bicubic surface with a 30 x 30 net,
// rational and non-rational.

#include "GkContext.h"
#include "gkos_memory.h"
#include "my_nurbs_srf.h"

#include <benchmark/benchmark.h>

#include <cfloat>
#include <cmath>
#include <vector>

namespace {

constexpr int kLast = 29; // 30 x 30 control points
constexpr short kDegree = 3;

// A wavy bicubic net on uniform clamped knots; rational nets get weights
// between 0.5 and 1.5.
qd_surface* MakeSurface(bool rational)
{
    int const knots = kLast + kDegree + 1;
    qd_surface* s = my_allocate_nurb_surface(kLast, kLast, kDegree, kDegree, knots, knots, nullptr);
    for (int d = 0; d < 2; ++d) {
        double* U = d ? s->knotvector_v->knots : s->knotvector_u->knots;
        for (int i = 0; i <= knots; ++i) {
            int const k = i < kDegree ? kDegree : (i > kLast + 1 ? kLast + 1 : i);
            U[i] = (double)(k - kDegree) / (kLast + 1 - kDegree);
        }
    }
    for (int i = 0; i <= kLast; ++i) {
        for (int j = 0; j <= kLast; ++j) {
            double const w = rational ? 1.0 + 0.5 * std::sin(0.37 * i + 0.61 * j) : 1.0;
            double const z = std::sin(0.3 * i) * std::cos(0.2 * j);
            s->net->rows[i][j] = {i * w, j * w, z * w, rational ? w : -DBL_MAX};
        }
    }
    return s;
}

// Parameter pairs spread over the domain so every span is visited.
std::vector<double> Parameters()
{
    std::vector<double> uv;
    for (int k = 0; k < 1024; ++k) {
        uv.push_back(std::fmod(0.6180339887 * k, 1.0));
        uv.push_back(std::fmod(0.4142135623 * k + 0.1, 1.0));
    }
    return uv;
}

void BM_SurfacePoint(benchmark::State& state)
{
    qd_surface* s = MakeSurface(state.range(0) != 0);
    std::vector<double> const uv = Parameters();
    size_t k = 0;
    for (auto _ : state) {
        qd_point p;
        my_N_surevn(s, uv[k], uv[k + 1], 1, 1, &p);
        benchmark::DoNotOptimize(p);
        k = (k + 2) % uv.size();
    }
    gkos_Free(s, nullptr);
}

void BM_SurfaceDerivatives(benchmark::State& state)
{
    GkContext context(1000, 200, 200, 200);
    qd_surface* s = MakeSurface(state.range(0) != 0);
    long const order = (long)state.range(1);
    std::vector<double> const uv = Parameters();
    qd_point cell[6][6];
    qd_point* rows[6] = {cell[0], cell[1], cell[2], cell[3], cell[4], cell[5]};
    size_t k = 0;
    for (auto _ : state) {
        my_N_surder(&context, s, uv[k], uv[k + 1], 1, 1, 1, order, order, rows);
        benchmark::DoNotOptimize(cell);
        k = (k + 2) % uv.size();
    }
    gkos_Free(s, nullptr);
}

} // namespace

BENCHMARK(BM_SurfacePoint)->ArgName("rational")->Arg(0)->Arg(1);
BENCHMARK(BM_SurfaceDerivatives)->ArgNames({"rational", "order"})->Args({0, 1})->Args({1, 1})->Args({0, 2})->Args({1, 2});
