#include "GkLocalSolveNd.h"

#include "GkSolveBudget.h"
#include "gkos_math.h"

#include <cmath>

GkEvalNFunctionsObject::~GkEvalNFunctionsObject() {}

long GkEvalNFunctionsObject::Evaluate(const GkTA<double>&, GkTA<double>&, GkMatrix*, int& stop)
{
    // An equation object that does not say what it computes cannot be solved.
    stop = 0;
    GK_REPORT(1001);
    return 1001;
}

long GkEvalNFunctionsObject::ComputeJacobian(GkTA<double>& x, const GkTA<double>& values, GkMatrix& jacobian)
{
    unsigned long const m = values.GetSize();
    double buffer[16];
    GkTA<double> scratch(16, buffer, 0);
    scratch.SetSize(m);
    int stop = 0;

    for (unsigned long p = 0; p < m; ++p) {
        double const kept = x[p];
        double h = 1e-6 * (gkos_Fabs(kept) + 1.0);
        if (gkos_Fabs(h) < 1e-7)
            h = 1e-6;
        // A column whose steps vanish in floating point stays zero rather
        // than holding whatever the matrix held before.
        for (unsigned long r = 0; r < m; ++r)
            jacobian[r][p] = 0.0;

        x[p] = kept + h;
        long status = Evaluate(x, scratch, nullptr, stop);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        // The step actually taken, after rounding of kept + h.
        double const forward = x[p] - kept;
        if (gkos_Fabs(forward) > 1e-12) {
            for (unsigned long r = 0; r < m; ++r)
                jacobian[r][p] = (scratch[r] - values[r]) / forward;
        }

        x[p] = kept - forward;
        status = Evaluate(x, scratch, nullptr, stop);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        double const backward = x[p] - kept;
        if (gkos_Fabs(backward) > 1e-12) {
            // Entry by entry the steeper one-sided quotient is kept.
            for (unsigned long r = 0; r < m; ++r) {
                double const q = (scratch[r] - values[r]) / backward;
                if (gkos_Fabs(q) > gkos_Fabs(jacobian[r][p]))
                    jacobian[r][p] = q;
            }
        }
        x[p] = kept;
    }
    return 1000;
}

GkLocalSolveNd::GkLocalSolveNd(GkEvalNFunctionsObject& functions, const GkExtentNd* box,
                               const GkTA<int>* periodic)
    : m_rFunctions(functions),
      m_dDesiredAccuracy(1e-13),
      m_dAcceptableError(1e-12),
      m_ulMaxIterations(100),
      m_pBox(box),
      m_pPeriodic(periodic),
      m_eBoundaryHandler(GK_BOUNDARY_HANDLER_ALL_CLAMPED),
      m_ulBoundaryHandlerValue(3),
      m_bStepCutting(0),
      m_ulIterations(0),
      m_lStatus(4)
{
}

GkLocalSolveNd::~GkLocalSolveNd() {}

namespace {

// The magnitude for the sums of magnitudes below, which start from +0.0 and
// are only ever compared: the sign-clearing absolute value gives the same
// sums as gkos_Fabs (a -0.0 term adds nothing either way; a NaN term makes
// the sum a NaN either way, and a NaN compares alike whatever its sign), in
// one instruction instead of a compare and a branch.
inline double my_magnitude(double x)
{
    return std::fabs(x);
}

double my_residual_sum(const GkTA<double>& values)
{
    double sum = 0.0;
    double const* v = values.GetDataArray();
    for (unsigned long i = 0; i < values.GetSize(); ++i)
        sum += my_magnitude(v[i]);
    return sum;
}

} // namespace

namespace {

// The solve for N unknowns known at compile time (N = 0: as many as the
// start has), step for step the same: only the loops over the unknowns are
// laid out for their count.
template <unsigned long N>
long my_solve_it(GkLocalSolveNd& self, const GkTA<double>& start, double acceptableError, int& found,
                 GkTA<double>& answer)
{
    found = 0;
    self.m_dAcceptableError = acceptableError;
    self.m_ulIterations = 0;
    self.m_lStatus = 4;
    long const budget = GkSolveBudget::Check();
    if (budget != 1000)
        return budget;
    // The first evaluation and every step, whichever way the solve ends.
    GkSolveStepCharge<uint32_t> const charge(self.m_ulIterations, 1);

    unsigned long const n = N ? N : start.GetSize();
    GkMatrix J(n ? n : 1, n ? n : 1);
    if (&answer != &start) {
        answer.SetSize(n);
        for (unsigned long i = 0; i < n; ++i)
            answer[i] = start[i];
    }
    GkTA<double>& x = answer;

    double valueBuffer[10], trialBuffer[10], bestBuffer[10], stepBuffer[10];
    unsigned long counterBuffer[20];
    GkTA<double> F(10, valueBuffer, 0);
    GkTA<double> trial(10, trialBuffer, 0);
    GkTA<double> best(10, bestBuffer, 0);
    GkTA<double> delta(10, stepBuffer, 0);
    GkTA<unsigned long> counters(20, counterBuffer, 0);
    F.SetSize(n);
    trial.SetSize(n);
    best.SetSize(n);
    delta.SetSize(n);
    double bestResidual = 1e20;

    // Every slot below n exists in all five arrays once sized, and the
    // counters exist up to their own size: the loops index the data directly
    // instead of through the checked accessors. The data pointers are read
    // again after every call that is handed an array, in case it moved.
    double* xs = x.GetDataArray();
    double* fs = F.GetDataArray();
    double* ts = trial.GetDataArray();
    double* bs = best.GetDataArray();
    double* ds = delta.GetDataArray();

    int stop = 0;
    if (self.m_rFunctions.Evaluate(x, F, &J, stop) != 1000) {
        self.m_lStatus = 4;
        return 1000;
    }
    if (stop) {
        found = 1;
        self.m_lStatus = 0;
        return 1000;
    }
    xs = x.GetDataArray();
    fs = F.GetDataArray();
    double r = my_residual_sum(F);
    if (r < self.m_dDesiredAccuracy) {
        found = 1;
        self.m_lStatus = 0;
        return 1000;
    }

    long endReason = 4;
    unsigned long boundaryHits = 0;
    unsigned long allClampedCount = 0;
    int largeChange = 0;

    while (self.m_ulIterations < self.m_ulMaxIterations) {
        for (unsigned long i = 0; i < n; ++i)
            fs[i] = -fs[i];

        unsigned long const countSize = counters.GetSize();
        unsigned long* const cs = counters.GetDataArray();
        if (self.m_eBoundaryHandler == GK_BOUNDARY_HANDLER_HIT_COUNT) {
            // Only counters exist when a box is given. A hit is a clamped step
            // of some length in either direction: a solve held against the
            // lower end of a range must stop as soon as its mirror image at
            // the upper end does, instead of running out its iterations and
            // losing the boundary point.
            auto const visit = [&](unsigned long i) {
                if (cs[i] != 0) {
                    cs[i] = 0;
                    GkExtent1d const interval = (*self.m_pBox)[i];
                    if (i < n && gkos_Fabs(ds[i]) > 0.001 * (interval.GetMax() - interval.GetMin()))
                        ++boundaryHits;
                }
            };
            // The box sizes the counters to the unknowns: a count known at
            // compile time lays the same visits out.
            if (N != 0 && countSize == N) {
                for (unsigned long i = 0; i < N; ++i)
                    visit(i);
            } else {
                for (unsigned long i = 0; i < countSize; ++i)
                    visit(i);
            }
            if (!largeChange && boundaryHits > self.m_ulBoundaryHandlerValue && countSize != 0) {
                endReason = 2;
                break;
            }
        } else if (self.m_eBoundaryHandler == GK_BOUNDARY_HANDLER_ALL_CLAMPED) {
            int allClamped = countSize != 0;
            for (unsigned long i = 0; i < countSize; ++i) {
                if (cs[i] == 0) {
                    allClamped = 0;
                    break;
                }
                cs[i] = 0;
            }
            if (allClamped) {
                ++allClampedCount;
                if (allClampedCount > 2) {
                    endReason = 2;
                    break;
                }
            }
        }

        long const solved = J.SolveLinearSystem(F, delta);
        ds = delta.GetDataArray();
        fs = F.GetDataArray();
        if (solved == 1001) {
            endReason = 3;
            break;
        }

        double lambda = 1.0;
        int cuts = 0;
        double newResidual = 1e20;
        int evaluationFailed = 0;
        for (;;) {
            double trialLength = 0.0;
            for (unsigned long i = 0; i < n; ++i) {
                ts[i] = xs[i] + lambda * ds[i];
                trialLength += my_magnitude(lambda * ds[i]);
            }
            if (trialLength < self.m_dDesiredAccuracy * self.m_dDesiredAccuracy) {
                if (r < self.m_dAcceptableError) {
                    found = 1;
                    self.m_lStatus = 1;
                } else {
                    self.m_lStatus = 4;
                }
                return 1000;
            }

            if (self.m_pBox) {
                self.m_pBox->ClampVector(trial, self.m_pPeriodic, trial, &counters);
                ts = trial.GetDataArray();
                unsigned long const clampSize = counters.GetSize();
                unsigned long const* const clamped = counters.GetDataArray();
                double s = 1.0;
                auto const shorten = [&](unsigned long i) {
                    if (clamped[i] != 0 && gkos_Fabs(ds[i]) > 1e-12) {
                        double const q = gkos_Fabs((ts[i] - xs[i]) / ds[i]);
                        if (q < s) {
                            if (gkos_Fabs(q) < 1e-12)
                                s = 1.0;
                            else if (q > 0.1)
                                s = q;
                            else
                                s = 0.3;
                        }
                    }
                };
                if (N != 0 && clampSize >= N) {
                    for (unsigned long i = 0; i < N; ++i)
                        shorten(i);
                } else {
                    for (unsigned long i = 0; i < n && i < clampSize; ++i)
                        shorten(i);
                }
                if (1e-12 < s && s < 0.999999999999) {
                    // Just short of the boundary, so that the next step can
                    // still move along it.
                    s = 0.9999 * s;
                    if (lambda < 0.0)
                        s = -s;
                    for (unsigned long i = 0; i < n; ++i)
                        ts[i] = xs[i] + s * ds[i];
                    self.m_pBox->ClampVector(trial, self.m_pPeriodic, trial, &counters);
                    ts = trial.GetDataArray();
                }
            }

            long const evaluated = self.m_rFunctions.Evaluate(trial, F, &J, stop);
            ts = trial.GetDataArray();
            fs = F.GetDataArray();
            if (evaluated != 1000) {
                // Nothing the object left behind can be trusted: the solve
                // ends at the last accepted point (or the best one).
                evaluationFailed = 1;
                break;
            }
            if (stop) {
                found = 1;
                self.m_lStatus = 0;
                for (unsigned long i = 0; i < n; ++i)
                    xs[i] = ts[i];
                return 1000;
            }

            newResidual = my_residual_sum(F);
            if (newResidual >= r && lambda > 1e-4 && r > self.m_dAcceptableError && self.m_bStepCutting) {
                // Trials 1, 0.1, 0.01, 0.001, then one full step the other way.
                ++cuts;
                if (cuts < 4)
                    lambda = cuts == 1 ? 0.1 : (cuts == 2 ? 0.01 : 0.001);
                else
                    lambda = -1.0;
                continue;
            }
            break;
        }
        if (evaluationFailed) {
            endReason = 4;
            break;
        }

        unsigned long const k = self.m_ulIterations;
        if (newResidual >= r && r < self.m_dAcceptableError / 100.0 && k > 2) {
            endReason = 4;
            break;
        }
        if (gkos_Fabs(newResidual - r) < 1e-12 && r > self.m_dAcceptableError / 100.0 && k > 2) {
            endReason = 4;
            break;
        }

        if (newResidual > r && r < bestResidual && r < self.m_dAcceptableError) {
            for (unsigned long i = 0; i < n; ++i)
                bs[i] = xs[i];
            bestResidual = r;
        }
        largeChange = gkos_Fabs(r - newResidual) / gkos_Fabs(r) > 0.1;
        r = newResidual;

        double moved = 0.0;
        for (unsigned long i = 0; i < n; ++i) {
            moved += my_magnitude(xs[i] - ts[i]);
            xs[i] = ts[i];
        }
        if (moved < 1e-24) {
            endReason = 4;
            break;
        }
        ++self.m_ulIterations;
    }

    if (r > bestResidual) {
        for (unsigned long i = 0; i < n; ++i)
            xs[i] = bs[i];
        r = bestResidual;
    }
    if (r < self.m_dAcceptableError) {
        found = 1;
        self.m_lStatus = 1;
    } else {
        self.m_lStatus = endReason;
    }
    return 1000;
}

} // namespace

long GkLocalSolveNd::SolveIt(const GkTA<double>& start, double acceptableError, int& found, GkTA<double>& answer)
{
    // Most solves are of two unknowns (curve pairs and surface points); the
    // rolling-ball fillets' point solves are of five.
    if (start.GetSize() == 2)
        return my_solve_it<2>(*this, start, acceptableError, found, answer);
    if (start.GetSize() == 5)
        return my_solve_it<5>(*this, start, acceptableError, found, answer);
    return my_solve_it<0>(*this, start, acceptableError, found, answer);
}
