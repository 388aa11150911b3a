#ifndef GKSOLVEBUDGETINTERNAL_H
#define GKSOLVEBUDGETINTERNAL_H

// Whether any solve budget is live on this thread, spent or not: while none
// is, a solve charges nothing and is refused by none, so an answer kept from
// an earlier solve may be given again without changing what a budget sees.
bool gksolve_AnyBudgetLive();

#endif
