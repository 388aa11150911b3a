// Speed of the numeric layer: the global subdivision solver finding the minimum
// of a smooth function of two variables, and the polynomial root finders.

#include "GkGlobalSolver.h"
#include "GkLocalSolveNd.h"
#include "GkPolynomial.h"
#include "support/GkSolverFixtures.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

// f(x, y) = (x - px)^2 + (y - py)^2 + pz^2 as the squared distance from P to
// the square; leaves are solved by Newton steps on the gradient.
class Gradient : public GkEvalNFunctionsObject {
public:
    explicit Gradient(const GkVector3d& p) : m_p(p) {}
    // Returns the two partial derivatives of f, and their constant derivatives when J is given. As
    // the system is linear, one full Newton step lands on the root from any start: x - 2(x - px) /
    // 2 = px. Every entry of J is written, so it need not be cleared first, but f must already
    // hold two entries.
    long Evaluate(const GkTA<double>& x, GkTA<double>& f, GkMatrix* J, int& stop) override
    {
        stop = 0;
        f[0] = 2.0 * (x[0] - m_p.x);
        f[1] = 2.0 * (x[1] - m_p.y);
        if (J) {
            (*J)[0][0] = 2.0;
            (*J)[0][1] = 0.0;
            (*J)[1][0] = 0.0;
            (*J)[1][1] = 2.0;
        }
        return 1000;
    }
    GkVector3d m_p;
};

class PointSquareSolver : public GkGlobalSolver {
public:
    PointSquareSolver(GkTree* point, GkTree* square, const GkVector3d& p) : GkGlobalSolver(point, square, 2), m_P(p) {}

    // Solves one pair of nodes, the point's in tuple[0] and the square's in tuple[1]. The x and y
    // ranges of the square node's box serve directly as the parameter domain, which holds only
    // while the square's parameters are its model x and y. If no root is found, nothing is added
    // and the status is still 1000.
    long LocalSolve(GkTreeNode** tuple, int& keepGoing) override
    {
        keepGoing = 0;
        GkExtent3d const& box = tuple[1]->m_sBox;
        Gradient gradient(m_P);
        GkExtentNd domain(2);
        domain[0] = GkExtent1d(box.m_vMin.x, box.m_vMax.x);
        domain[1] = GkExtent1d(box.m_vMin.y, box.m_vMax.y);
        GkTA<int> periodic(0, nullptr, 0);
        periodic.Add(0);
        periodic.Add(0);
        GkLocalSolveNd solver(gradient, &domain, &periodic);
        GkTA<double> start(0, nullptr, 0);
        // Newton starts from the centre of the node's box.
        start.Add((box.m_vMin.x + box.m_vMax.x) / 2.0);
        start.Add((box.m_vMin.y + box.m_vMax.y) / 2.0);
        GkTA<double> answer(0, nullptr, 0);
        int found = 0;
        solver.SolveIt(start, 1e-12, found, answer);
        if (found) {
            GkSolution s;
            s.m_lType = GK_ST_SINGLE_VALUE;
            s.m_lNumParameters = 2;
            s.m_pNodes[0] = tuple[0];
            s.m_pNodes[1] = tuple[1];
            s.m_sStart.m_dParameters[0] = answer[0];
            s.m_sStart.m_dParameters[1] = answer[1];
            double const dx = answer[0] - m_P.x, dy = answer[1] - m_P.y;
            // The value is the distance itself, not its square, with the square taken to lie at z
            // = 0. For the benchmark's point (0.3, -0.2, 0.25) the root has dx = dy = 0, giving
            // 0.25.
            s.m_sStart.m_dValue = std::sqrt(dx * dx + dy * dy + m_P.z * m_P.z);
            AddSortedSolution(s, 0);
        }
        return 1000;
    }
    GkVector3d m_P;
};

void BM_GlobalMinimumTwoVariables(benchmark::State& state)
{
    SquareTree square(-1.0, -1.0, 1.0, 1.0, (int)state.range(0));
    GkVector3d const p(0.3, -0.2, 0.25);
    GkTree point(p, 0.0, nullptr, nullptr);
    for (auto _ : state) {
        // The trees are built once, outside the timing; the solver and its solution array are new
        // in each iteration, so no earlier answer is carried over.
        PointSquareSolver solver(&point, &square.tree, p);
        GkSolutionArray solutions;
        long status = solver.SolveIt(GK_SOLVE_MINIMUM_DISTANCE, 1, 1e-6, 1e20, nullptr, solutions);
        benchmark::DoNotOptimize(status);
        benchmark::DoNotOptimize(solutions.GetSize());
    }
}
BENCHMARK(BM_GlobalMinimumTwoVariables)->Arg(8)->Arg(12);

void BM_QuadraticRoots(benchmark::State& state)
{
    // Coefficients run from the constant term upwards, here -6 + x + x^2; at x = 2 that is -6 + 2
    // + 4 = 0.
    double c[3] = {-6.0, 1.0, 1.0}; // (x - 2)(x + 3)
    double roots[2];
    unsigned long n = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(GkPolynomial::SolveQuadricEqn(c, 1e-12, n, roots));
        benchmark::DoNotOptimize(roots[0]);
    }
}
BENCHMARK(BM_QuadraticRoots);

void BM_CubicRoots(benchmark::State& state)
{
    double c[4] = {-6.0, 11.0, -6.0, 1.0}; // (x - 1)(x - 2)(x - 3)
    double roots[3];
    unsigned long n = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(GkPolynomial::SolveCubicEqn(c, 1e-12, n, roots));
        benchmark::DoNotOptimize(roots[0]);
    }
}
BENCHMARK(BM_CubicRoots);

void BM_QuarticRoots(benchmark::State& state)
{
    // Constant term first again: at x = 1 the sum is 24 - 50 + 35 - 10 + 1 = 0.
    double c[5] = {24.0, -50.0, 35.0, -10.0, 1.0}; // (x - 1)(x - 2)(x - 3)(x - 4)
    double roots[4];
    unsigned long n = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(GkPolynomial::SolveQuarticEqn(c, 1e-12, n, roots));
        benchmark::DoNotOptimize(roots[0]);
    }
}
BENCHMARK(BM_QuarticRoots);

} // namespace
