#ifndef GKSOLVEBUDGET_H
#define GKSOLVEBUDGET_H

// A bound on the local-solver work done on this thread while a budget is
// alive. Pathological geometry can make one projection or intersection ask
// for millions of Newton steps without ever failing, so a caller that must
// finish (the import of one face from a file) opens a budget: every Newton
// step of a local solve is charged to each live budget, and once one is spent
// every local solve and every global point solve refuses at once with
// GkSolveBudget::kSpent, which unwinds the work above it quickly. The owner
// asks IsSpent() when its work returns and treats the whole of it as failed,
// whatever the statuses on the way said, since a refused solve may have been
// taken for "no answer" somewhere. The count is of steps, never of time, so
// the outcome is the same on every machine. Without a live budget nothing is
// counted and nothing refuses.

class GkSolveBudget {
public:
    // The status of a solve refused because a budget is spent.
    static constexpr long kSpent = 1022;

    explicit GkSolveBudget(unsigned long steps);
    ~GkSolveBudget();
    GkSolveBudget(const GkSolveBudget&) = delete;
    GkSolveBudget& operator=(const GkSolveBudget&) = delete;

    unsigned long GetLimit() const { return m_ulLimit; }
    unsigned long GetUsed() const { return m_ulUsed; }
    bool IsSpent() const { return m_ulUsed > m_ulLimit; }

    // Charges steps to every live budget of this thread.
    static void Charge(unsigned long steps);
    // 1000 while no live budget of this thread is spent, else kSpent.
    static long Check();

private:
    GkSolveBudget* m_pOuter;
    unsigned long m_ulLimit;
    unsigned long m_ulUsed;
};

// Charges a solve's step count, read when it goes out of scope, plus `extra`
// to the live budgets, whichever way the solve ends.
template <class Count>
class GkSolveStepCharge {
public:
    GkSolveStepCharge(const Count& steps, unsigned long extra) : m_rSteps(steps), m_ulExtra(extra) {}
    ~GkSolveStepCharge() { GkSolveBudget::Charge(static_cast<unsigned long>(m_rSteps) + m_ulExtra); }
    GkSolveStepCharge(const GkSolveStepCharge&) = delete;
    GkSolveStepCharge& operator=(const GkSolveStepCharge&) = delete;

private:
    const Count& m_rSteps;
    unsigned long m_ulExtra;
};

#endif
