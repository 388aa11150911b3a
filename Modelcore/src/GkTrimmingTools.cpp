#include "GkTrimmingTools.h"

#include "gkos_error.h"

long GkTrimmingTools::SplitAtSeams(GkContext const&, double, GkFace*, GkTA<GkFace*>&, int)
{
    GK_REPORT(1001);
    return 1001;
}
