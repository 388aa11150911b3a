// Rounding through the modelling interface as a host does it, shared by the
// rounding tests and the fillet benchmark.
#pragma once

#include "GkBrep.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkFilletExecutive.h"
#include "GkInterface.h"
#include "GkVertex.h"

#include <cmath>
#include <memory>

namespace gktest {

// Rounds the edges that pick selects with radius r (cross-section type 0
// exact circular, 2 straight), default hooks, accuracy level 0; the global
// merge always, the piecewise merge when asked.
template <class Pick>
long round_edges(GkContext const& ctx, GkBrep* brep, double r, int crossSection, Pick pick,
                 GkFilletErrorInfo& errors, int piecewise = 0)
{
    std::unique_ptr<CFilletSet> set(new CFilletSet);
    set->Active = 1;
    set->CrossSectionType = crossSection;
    set->SolverType = 0;
    set->Radii.Add(r);
    GkTA<GkEdge*> edges(ctx);
    brep->GetEdges(edges);
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        if (!pick(edges[i]))
            continue;
        CFilletTarget target;
        target.ObjectType = 1;
        target.EdgeIndex = (uint32_t)i;
        set->Targets.Add(target);
    }
    GkTA<CFilletSet*> sets(ctx);
    sets.Add(set.get());
    GkInterfaceCallbacks hooks(&ctx);
    GkInterface facade(hooks);
    return facade.RoundBrepEdges(ctx, brep, 1, piecewise, sets, 0, 1, 0, 0, 0, &errors);
}

// The edge of a box along z at x = y = c.
inline bool is_z_edge_at(GkEdge* edge, double c)
{
    GkVertex* const v = edge->GetStartVertex();
    GkVector3d const a = v->GetPoint(), b = edge->GetOtherVertex(v)->GetPoint();
    auto at = [c](double x) { return std::fabs(x - c) < 1e-9; };
    return at(a.x) && at(a.y) && at(b.x) && at(b.y);
}

} // namespace gktest
