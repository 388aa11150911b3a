// The roll-over of rails onto side faces comes with the rest of the solver's
// rail handling; until then it reports and answers 1001.

#include "GkFilletSolver.h"

#include "gkos_error.h"

// Reports name the family, whichever of its sources they come from.
#undef GK_FILE
#define GK_FILE "GkFilletSolver"

long GkFilletSolver::TestRollOver(GkTA<GkFilletCorner*>& /*corners*/)
{
    GK_REPORT(1001);
    return 1001;
}
