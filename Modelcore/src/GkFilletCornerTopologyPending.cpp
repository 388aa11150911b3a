// The classification's edge tests come with the corner factory; until then
// they answer 1001, which no topology takes for smooth or concave.

#include "GkFilletCornerTopologyInternal.h"

#include "gkos_error.h"

#undef GK_FILE
#define GK_FILE "GkFilletCorner"

int my_test_G1_continuity(const GkVertex*, const GkEdge*, const GkEdge*, double, double*)
{
    GK_REPORT(1001);
    return 1001;
}

int my_check_concavity(const GkVertex*, GkEdgeuse*, GkEdgeuse*, GkEdgeuse*)
{
    GK_REPORT(1001);
    return 1001;
}

void my_find_concave_edgeuses(const GkVertex*, GkTA<GkEdgeuse*>*, GkTA<GkEdgeuse*>&) { GK_REPORT(1001); }
