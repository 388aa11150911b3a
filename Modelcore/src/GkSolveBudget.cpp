#include "GkSolveBudget.h"
#include "GkSolveBudgetInternal.h"

namespace {
thread_local GkSolveBudget* t_budgets = nullptr; // the innermost live budget
thread_local bool t_spent = false;                // whether some live budget is spent
} // namespace

GkSolveBudget::GkSolveBudget(unsigned long steps) : m_pOuter(t_budgets), m_ulLimit(steps), m_ulUsed(0)
{
    t_budgets = this;
}

GkSolveBudget::~GkSolveBudget()
{
    t_budgets = m_pOuter;
    t_spent = false;
    for (GkSolveBudget* budget = t_budgets; budget; budget = budget->m_pOuter)
        t_spent = t_spent || budget->IsSpent();
}

void GkSolveBudget::Charge(unsigned long steps)
{
    for (GkSolveBudget* budget = t_budgets; budget; budget = budget->m_pOuter) {
        // Saturates rather than wrapping round to an unspent count.
        budget->m_ulUsed = budget->m_ulUsed > ~0UL - steps ? ~0UL : budget->m_ulUsed + steps;
        t_spent = t_spent || budget->IsSpent();
    }
}

long GkSolveBudget::Check() { return t_spent ? kSpent : 1000; }

bool gksolve_AnyBudgetLive() { return t_budgets != nullptr; }
