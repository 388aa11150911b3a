// Chamfering with the piecewise merge: a chamfer face is flat across, so it
// has no centre to tell which side it cuts off. The run used to leave the
// states of the regions it splits to chance and answer 1000 with the edge
// not cut at all (or with a sliver for the whole solid); it fails instead.

#include "support/GkRoundEdges.h"
#include "support/GkSolidFixtures.h"

#include "GkBrep.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkFilletExecutive.h"
#include "GkInterface.h"
#include "GkVertex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {
namespace piecewise_chamfer {

// Chamfers the edges picked, distance d, through the interface with the
// global and the piecewise merge on.
template <class Pick>
long chamfer_piecewise(GkContext const& context, GkBrep* brep, double d, Pick pick)
{
    GkFilletErrorInfo errors;
    return gktest::round_edges(context, brep, d, 2, pick, errors, 1);
}

// The z edge of the 2-cube [0, 2]^3 at x = y = 0.
bool chamfer_z_edge_at_origin(GkEdge* edge)
{
    return gktest::is_z_edge_at(edge, 0.0);
}

// An edge of that cube that starts or ends at the origin.
bool chamfer_edge_at_origin(GkEdge* edge)
{
    GkVertex* const v = edge->GetStartVertex();
    return v->GetPoint().Length() < 1e-9 || edge->GetOtherVertex(v)->GetPoint().Length() < 1e-9;
}

TEST(PiecewiseMergeChamfer, AFlatSectionFailsRatherThanAnswerAnUncutSolid)
{
    struct Row {
        const char* name;
        bool (*pick)(GkEdge*);
    } const rows[] = {
        {"one z edge", chamfer_z_edge_at_origin},
        {"three edges at a corner", chamfer_edge_at_origin},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        GkContext context{1000, 200, 200, 200};
        std::unique_ptr<GkBrep> brep(gktest::box(context, GkVector3d(1, 1, 1), 2.0));
        ASSERT_NE(nullptr, brep);
        brep->SetTolerance(1e-6);
        EXPECT_EQ(1001, chamfer_piecewise(context, brep.get(), 0.1, row.pick));
    }
}

} // namespace piecewise_chamfer
} // namespace
