// The roll-over of rails onto side faces is not built yet: no rail is taken
// over a side edge and no corner is handed back.

#include "GkFilletSolver.h"

long GkFilletSolver::TestRollOver(GkTA<GkFilletCorner*>& /*corners*/) { return 1000; }
