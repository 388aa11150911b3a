// The stages of the intersect-insert-relate run. Those that solve points and
// curves against a B-rep wait for the topology solver and answer 1001.

#include "GkTopologyIntersector.h"

#include "gkos_error.h"

#define GKTI_REPORT(code) gkos_ErrorMessage((long)(code), "GkTopologyIntersector", __LINE__, (unsigned short const*)0)

namespace {

long my_not_yet()
{
    GKTI_REPORT(1001);
    return 1001;
}

} // namespace


long GkTopologyIntersector::IIRVertexBrep(GkVertex*, GkBrep*, int) { return my_not_yet(); }

long GkTopologyIntersector::IIREdgeBrep(GkEdge*, GkBrep*, int, int) { return my_not_yet(); }




long GkTopologyIntersector::CloseIntersectionLoop(GkVertex*, int& changed)
{
    changed = 0;
    return my_not_yet();
}

long GkTopologyIntersector::ReIntersectAtVertex(GkVertex*, GkVertex*, int& changed)
{
    changed = 0;
    return my_not_yet();
}

long GkTopologyIntersector::FixGaps(const GkTA<GkVertex*>&, int& changed)
{
    changed = 0;
    return my_not_yet();
}






