// The kernel's curve and surface evaluators against Open CASCADE's
// Geom_BSplineCurve and Geom_BSplineSurface on the workloads of
// bench_nurbs_curve and bench_nurbs_surface: a cubic curve of 100 spans and a
// bicubic surface with a 30 x 30 net, non-rational and rational, the same
// geometry on both sides, evaluated at the same pseudo-random parameters for
// the point, the point with first derivatives and the point with second
// derivatives.
//
// Before timing, every parameter is evaluated on both sides and the results
// must agree to 1e-11, relative to the largest size of the same quantity over
// the run (at least 1); a disagreement ends the run with status 1. Then each
// cell is timed in paired rounds (see TimeCell) and the table of time ratios
// (ours over the peer's) is printed. Google Benchmark flags also run the
// registered loops of each side alone. Run it pinned to one core, e.g.
// taskset -c 3 compare_nurbs_peer.

#include "GkContext.h"
#include "gkos_memory.h"
#include "my_nurbs_crv.h"
#include "my_nurbs_srf.h"

#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

#include "../BenchNurbsGeometry.h"
#include "PairedTiming.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

namespace {

constexpr int kCurveSpans = 100;
constexpr int kSurfaceSpans = 27; // 30 x 30 control points at degree 3
constexpr int kDegree = 3;
constexpr int kSamples = 4096; // a power of two
constexpr double kAgreement = 1e-11;

// ---------------------------------------------------------------------------
// Geometry: the builders of the kernel benchmarks, and the same geometry for
// the peer (Euclidean poles and weights, distinct knots with multiplicities).

qd_curve* MakeCurve(bool rational)
{
    return BenchNurbsCurve(rational, kCurveSpans, kDegree);
}

qd_surface* MakeSurface(bool rational)
{
    return BenchNurbsSurface(rational, kSurfaceSpans, kDegree);
}

// Distinct knots and their multiplicities.
void DistinctKnots(qd_knotvector const* kv, std::vector<double>& knots, std::vector<int>& mults)
{
    for (int i = 0; i <= kv->last; ++i) {
        if (!knots.empty() && kv->knots[i] == knots.back()) {
            ++mults.back();
        } else {
            knots.push_back(kv->knots[i]);
            mults.push_back(1);
        }
    }
}

void FillKnots(qd_knotvector const* kv, TColStd_Array1OfReal*& knots, TColStd_Array1OfInteger*& mults)
{
    std::vector<double> k;
    std::vector<int> m;
    DistinctKnots(kv, k, m);
    knots = new TColStd_Array1OfReal(1, (int)k.size());
    mults = new TColStd_Array1OfInteger(1, (int)m.size());
    for (size_t i = 0; i < k.size(); ++i) {
        knots->SetValue((int)i + 1, k[i]);
        mults->SetValue((int)i + 1, m[i]);
    }
}

double Weight(qd_cpoint const& P) { return P.w == -DBL_MAX ? 1.0 : P.w; }
gp_Pnt Euclidean(qd_cpoint const& P)
{
    double const w = Weight(P);
    return gp_Pnt(P.x / w, P.y / w, P.z / w);
}

Handle(Geom_BSplineCurve) PeerCurve(qd_curve const* c)
{
    int const n = c->polygon->last;
    TColgp_Array1OfPnt poles(1, n + 1);
    TColStd_Array1OfReal weights(1, n + 1);
    for (int i = 0; i <= n; ++i) {
        poles.SetValue(i + 1, Euclidean(c->polygon->points[i]));
        weights.SetValue(i + 1, Weight(c->polygon->points[i]));
    }
    TColStd_Array1OfReal* knots = nullptr;
    TColStd_Array1OfInteger* mults = nullptr;
    FillKnots(c->knotvector, knots, mults);
    Handle(Geom_BSplineCurve) peer;
    if (c->polygon->points[0].w == -DBL_MAX)
        peer = new Geom_BSplineCurve(poles, *knots, *mults, c->degree);
    else
        peer = new Geom_BSplineCurve(poles, weights, *knots, *mults, c->degree);
    delete knots;
    delete mults;
    return peer;
}

Handle(Geom_BSplineSurface) PeerSurface(qd_surface const* s)
{
    int const n = s->net->last_u;
    int const m = s->net->last_v;
    TColgp_Array2OfPnt poles(1, n + 1, 1, m + 1);
    TColStd_Array2OfReal weights(1, n + 1, 1, m + 1);
    for (int i = 0; i <= n; ++i) {
        for (int j = 0; j <= m; ++j) {
            poles.SetValue(i + 1, j + 1, Euclidean(s->net->rows[i][j]));
            weights.SetValue(i + 1, j + 1, Weight(s->net->rows[i][j]));
        }
    }
    TColStd_Array1OfReal *uk = nullptr, *vk = nullptr;
    TColStd_Array1OfInteger *um = nullptr, *vm = nullptr;
    FillKnots(s->knotvector_u, uk, um);
    FillKnots(s->knotvector_v, vk, vm);
    Handle(Geom_BSplineSurface) peer;
    if (s->net->rows[0][0].w == -DBL_MAX)
        peer = new Geom_BSplineSurface(poles, *uk, *vk, *um, *vm, s->degree_u, s->degree_v);
    else
        peer = new Geom_BSplineSurface(poles, weights, *uk, *vk, *um, *vm, s->degree_u, s->degree_v);
    delete uk;
    delete vk;
    delete um;
    delete vm;
    return peer;
}

// Pseudo-random parameters in [0, 1) (xorshift), the same on both sides.
std::vector<double> Parameters(uint64_t state)
{
    std::vector<double> t(kSamples);
    for (double& x : t) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        x = (double)(state >> 11) * (1.0 / 9007199254740992.0);
    }
    return t;
}

std::vector<double> const& CurveParameters()
{
    static std::vector<double> const t = Parameters(88172645463325252ULL);
    return t;
}

std::vector<double> const& SurfaceParameters() // u, v interleaved
{
    static std::vector<double> const uv = [] {
        std::vector<double> u = Parameters(88172645463325252ULL);
        std::vector<double> v = Parameters(0x9E3779B97F4A7C15ULL);
        std::vector<double> r;
        for (int k = 0; k < kSamples; ++k) {
            r.push_back(u[k]);
            r.push_back(v[k]);
        }
        return r;
    }();
    return uv;
}

// ---------------------------------------------------------------------------
// The geometry of one run, made once.

struct Geometry {
    qd_curve* curve[2];
    qd_surface* surface[2];
    Handle(Geom_BSplineCurve) peer_curve[2];
    Handle(Geom_BSplineSurface) peer_surface[2];
    GkContext* context;

    Geometry()
    {
        context = new GkContext(1000, 200, 200, 200);
        for (int r = 0; r < 2; ++r) {
            curve[r] = MakeCurve(r != 0);
            surface[r] = MakeSurface(r != 0);
            peer_curve[r] = PeerCurve(curve[r]);
            peer_surface[r] = PeerSurface(surface[r]);
        }
    }
};

Geometry& Shapes()
{
    static Geometry* g = new Geometry();
    return *g;
}

// Rows for derivative output.
struct Derivatives {
    qd_point cell[6][6];
    qd_point* rows[6] = {cell[0], cell[1], cell[2], cell[3], cell[4], cell[5]};
};

// ---------------------------------------------------------------------------
// Agreement

// Deviations are measured against the size of the quantity over the whole
// run (at least 1): a derivative component that cancels to near zero at one
// parameter carries the rounding of the large terms that cancelled there.
struct Spread {
    double worst = 0.0; // largest deviation
    double size = 1.0;  // largest norm of the quantity
    void Add(qd_point const& a, gp_XYZ const& b)
    {
        double const dx = a.x - b.X(), dy = a.y - b.Y(), dz = a.z - b.Z();
        worst = std::max(worst, std::sqrt(dx * dx + dy * dy + dz * dz));
        size = std::max(size, b.Modulus());
    }
    double Relative() const { return worst / size; }
};

// The largest relative deviation over all parameters and quantities of one
// geometry and order; a failed kernel evaluation counts as infinite.
double Largest(Spread const* spreads, int count)
{
    double r = 0.0;
    for (int i = 0; i < count; ++i)
        r = std::max(r, spreads[i].Relative());
    return r;
}

double CurveDeviation(int rational, int order)
{
    Geometry& g = Shapes();
    Spread s[3];
    for (double u : CurveParameters()) {
        gp_Pnt P;
        gp_Vec V1, V2;
        g.peer_curve[rational]->D2(u, P, V1, V2);
        qd_point d[5];
        short const status = order == 0 ? my_N_curevn(g.curve[rational], u, 1, d)
                                        : my_N_curder(g.curve[rational], u, 1, order, d);
        if (status)
            return INFINITY;
        s[0].Add(d[0], P.XYZ());
        if (order >= 1)
            s[1].Add(d[1], V1.XYZ());
        if (order >= 2)
            s[2].Add(d[2], V2.XYZ());
    }
    return Largest(s, 3);
}

double SurfaceDeviation(int rational, int order)
{
    Geometry& g = Shapes();
    std::vector<double> const& uv = SurfaceParameters();
    Spread s[6];
    for (size_t k = 0; k < uv.size(); k += 2) {
        gp_Pnt P;
        gp_Vec Du, Dv, Duu, Dvv, Duv;
        g.peer_surface[rational]->D2(uv[k], uv[k + 1], P, Du, Dv, Duu, Dvv, Duv);
        Derivatives d;
        short const status =
            order == 0 ? my_N_surevn(g.surface[rational], uv[k], uv[k + 1], 1, 1, d.cell[0])
                       : my_N_surder(g.context, g.surface[rational], uv[k], uv[k + 1], 1, 1, 1, order, order, d.rows);
        if (status)
            return INFINITY;
        s[0].Add(d.cell[0][0], P.XYZ());
        if (order >= 1) {
            s[1].Add(d.cell[1][0], Du.XYZ());
            s[2].Add(d.cell[0][1], Dv.XYZ());
        }
        if (order >= 2) {
            s[3].Add(d.cell[2][0], Duu.XYZ());
            s[4].Add(d.cell[0][2], Dvv.XYZ());
            s[5].Add(d.cell[1][1], Duv.XYZ());
        }
    }
    return Largest(s, 6);
}

// ---------------------------------------------------------------------------
// Timed loops. Arguments: rational (0/1), order (0, 1, 2).

void BM_CurveOurs(benchmark::State& state)
{
    Geometry& g = Shapes();
    qd_curve const* c = g.curve[state.range(0)];
    long const order = state.range(1);
    double const* t = CurveParameters().data();
    unsigned k = 0;
    qd_point d[5];
    if (order == 0) {
        for (auto _ : state) {
            my_N_curevn(c, t[k++ & (kSamples - 1)], 1, d);
            benchmark::DoNotOptimize(d);
        }
    } else {
        for (auto _ : state) {
            my_N_curder(c, t[k++ & (kSamples - 1)], 1, order, d);
            benchmark::DoNotOptimize(d);
        }
    }
}

void BM_CurvePeer(benchmark::State& state)
{
    Geometry& g = Shapes();
    Geom_BSplineCurve const& c = *g.peer_curve[state.range(0)];
    long const order = state.range(1);
    double const* t = CurveParameters().data();
    unsigned k = 0;
    gp_Pnt P;
    gp_Vec V1, V2;
    if (order == 0) {
        for (auto _ : state) {
            c.D0(t[k++ & (kSamples - 1)], P);
            benchmark::DoNotOptimize(P);
        }
    } else if (order == 1) {
        for (auto _ : state) {
            c.D1(t[k++ & (kSamples - 1)], P, V1);
            benchmark::DoNotOptimize(P);
            benchmark::DoNotOptimize(V1);
        }
    } else {
        for (auto _ : state) {
            c.D2(t[k++ & (kSamples - 1)], P, V1, V2);
            benchmark::DoNotOptimize(P);
            benchmark::DoNotOptimize(V1);
            benchmark::DoNotOptimize(V2);
        }
    }
}

void BM_SurfaceOurs(benchmark::State& state)
{
    Geometry& g = Shapes();
    qd_surface const* s = g.surface[state.range(0)];
    long const order = state.range(1);
    double const* uv = SurfaceParameters().data();
    unsigned k = 0;
    Derivatives d;
    if (order == 0) {
        for (auto _ : state) {
            unsigned const i = 2 * (k++ & (kSamples - 1));
            my_N_surevn(s, uv[i], uv[i + 1], 1, 1, d.cell[0]);
            benchmark::DoNotOptimize(d.cell);
        }
    } else {
        for (auto _ : state) {
            unsigned const i = 2 * (k++ & (kSamples - 1));
            my_N_surder(g.context, s, uv[i], uv[i + 1], 1, 1, 1, order, order, d.rows);
            benchmark::DoNotOptimize(d.cell);
        }
    }
}

void BM_SurfacePeer(benchmark::State& state)
{
    Geometry& g = Shapes();
    Geom_BSplineSurface const& s = *g.peer_surface[state.range(0)];
    long const order = state.range(1);
    double const* uv = SurfaceParameters().data();
    unsigned k = 0;
    gp_Pnt P;
    gp_Vec Du, Dv, Duu, Dvv, Duv;
    if (order == 0) {
        for (auto _ : state) {
            unsigned const i = 2 * (k++ & (kSamples - 1));
            s.D0(uv[i], uv[i + 1], P);
            benchmark::DoNotOptimize(P);
        }
    } else if (order == 1) {
        for (auto _ : state) {
            unsigned const i = 2 * (k++ & (kSamples - 1));
            s.D1(uv[i], uv[i + 1], P, Du, Dv);
            benchmark::DoNotOptimize(P);
            benchmark::DoNotOptimize(Du);
            benchmark::DoNotOptimize(Dv);
        }
    } else {
        for (auto _ : state) {
            unsigned const i = 2 * (k++ & (kSamples - 1));
            s.D2(uv[i], uv[i + 1], P, Du, Dv, Duu, Dvv, Duv);
            benchmark::DoNotOptimize(P);
            benchmark::DoNotOptimize(Du);
            benchmark::DoNotOptimize(Dv);
            benchmark::DoNotOptimize(Duu);
            benchmark::DoNotOptimize(Dvv);
            benchmark::DoNotOptimize(Duv);
        }
    }
}

void CellArguments(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"rational", "order"});
    for (int rational : {0, 1})
        for (int order : {0, 1, 2})
            b->Args({rational, order});
}

BENCHMARK(BM_CurveOurs)->Apply(CellArguments);
BENCHMARK(BM_CurvePeer)->Apply(CellArguments);
BENCHMARK(BM_SurfaceOurs)->Apply(CellArguments);
BENCHMARK(BM_SurfacePeer)->Apply(CellArguments);

// ---------------------------------------------------------------------------
// Paired timing (PairedTiming.h): bursts of the same evaluations on each side
// in alternation.

constexpr int kRounds = 31;
constexpr int kBurst = 4096; // one pass over the parameters

// One burst of kBurst evaluations of a cell on one side; ns per evaluation.
double Burst(int kind, int rational, int order, bool peer)
{
    Geometry& g = Shapes();
    double const start = paired_timing::ThreadNow();
    if (kind == 0) {
        double const* t = CurveParameters().data();
        if (!peer) {
            qd_curve const* c = g.curve[rational];
            qd_point d[5];
            for (int k = 0; k < kBurst; ++k) {
                if (order == 0)
                    my_N_curevn(c, t[k], 1, d);
                else
                    my_N_curder(c, t[k], 1, order, d);
                benchmark::DoNotOptimize(d);
            }
        } else {
            Geom_BSplineCurve const& c = *g.peer_curve[rational];
            gp_Pnt P;
            gp_Vec V1, V2;
            for (int k = 0; k < kBurst; ++k) {
                if (order == 0)
                    c.D0(t[k], P);
                else if (order == 1)
                    c.D1(t[k], P, V1);
                else
                    c.D2(t[k], P, V1, V2);
                benchmark::DoNotOptimize(P);
                benchmark::DoNotOptimize(V1);
                benchmark::DoNotOptimize(V2);
            }
        }
    } else {
        double const* uv = SurfaceParameters().data();
        if (!peer) {
            qd_surface const* s = g.surface[rational];
            Derivatives d;
            for (int k = 0; k < kBurst; ++k) {
                if (order == 0)
                    my_N_surevn(s, uv[2 * k], uv[2 * k + 1], 1, 1, d.cell[0]);
                else
                    my_N_surder(g.context, s, uv[2 * k], uv[2 * k + 1], 1, 1, 1, order, order, d.rows);
                benchmark::DoNotOptimize(d.cell);
            }
        } else {
            Geom_BSplineSurface const& s = *g.peer_surface[rational];
            gp_Pnt P;
            gp_Vec Du, Dv, Duu, Dvv, Duv;
            for (int k = 0; k < kBurst; ++k) {
                if (order == 0)
                    s.D0(uv[2 * k], uv[2 * k + 1], P);
                else if (order == 1)
                    s.D1(uv[2 * k], uv[2 * k + 1], P, Du, Dv);
                else
                    s.D2(uv[2 * k], uv[2 * k + 1], P, Du, Dv, Duu, Dvv, Duv);
                benchmark::DoNotOptimize(P);
                benchmark::DoNotOptimize(Du);
                benchmark::DoNotOptimize(Dv);
                benchmark::DoNotOptimize(Duu);
                benchmark::DoNotOptimize(Dvv);
                benchmark::DoNotOptimize(Duv);
            }
        }
    }
    return (paired_timing::ThreadNow() - start) / kBurst;
}

paired_timing::Paired TimeCell(int kind, int rational, int order)
{
    return paired_timing::TimePaired(kRounds, [=](bool peer) { return Burst(kind, rational, order, peer); });
}

} // namespace

// Without arguments: the agreement check and the paired ratio table. With
// Google Benchmark flags (e.g. --benchmark_filter=.), the registered loops
// run afterwards as well, each side on its own.
int main(int argc, char** argv)
{
    bool const gbench = argc > 1;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;

    char const* const kinds[4] = {"curve", "rational curve", "surface", "rational surface"};
    char const* const orders[3] = {"point", "with 1st derivatives", "with 2nd derivatives"};
    bool agree = true;
    std::printf("Largest deviation from the peer (relative to the largest size of each quantity), limit %.0e:\n",
                kAgreement);
    for (int kind = 0; kind < 4; ++kind) {
        std::printf("  %-17s", kinds[kind]);
        for (int order = 0; order < 3; ++order) {
            double const dev = kind < 2 ? CurveDeviation(kind % 2, order) : SurfaceDeviation(kind % 2, order);
            agree = agree && dev <= kAgreement;
            std::printf("  %.2e", dev);
        }
        std::printf("\n");
    }
    if (!agree) {
        std::printf("The results do not agree; no timing.\n");
        return 1;
    }

    std::printf("\nTime per evaluation, ours over the peer's (median of %d paired rounds of %d evaluations):\n\n"
                "| | %s | %s | %s |\n|---|---|---|---|\n",
                kRounds, kBurst, orders[0], orders[1], orders[2]);
    for (int kind = 0; kind < 4; ++kind) {
        std::printf("| %s |", kinds[kind]);
        for (int order = 0; order < 3; ++order) {
            paired_timing::Paired const t = TimeCell(kind / 2, kind % 2, order);
            std::printf(" %.2f (%.1f / %.1f ns) |", t.ratio, t.ours, t.peer);
            std::fflush(stdout);
        }
        std::printf("\n");
    }
    if (gbench)
        benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
