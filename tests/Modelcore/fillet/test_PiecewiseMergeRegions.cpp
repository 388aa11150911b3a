// Rounding with the piecewise merge: the merge splits the regions a fillet
// face cuts, and the side of a fillet face towards its arcs' centre (the
// material a convex round keeps) has to keep the state it had. Three rounds
// meeting at a box corner came back as an empty, non-manifold B-rep. And a
// void cavity has to stay void when the run makes the B-rep manifold: any
// round of a hollow box came back with the cavity filled.

#include "support/GkRoundEdges.h"
#include "support/GkSolidFixtures.h"
#include "support/GkSolidMeasure.h"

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
namespace piecewise_regions {

constexpr double kPi = 3.141592653589793;

// Rounds the chosen edges with radius r through the interface with the
// global and the piecewise merge on.
template <class Pick>
long round_piecewise(GkContext const& context, GkBrep* brep, double r, Pick pick)
{
    GkFilletErrorInfo errors;
    return gktest::round_edges(context, brep, r, 0, pick, errors, 1);
}

// The 2-cube centred at (1, 1, 1) less the centred 1-cube: volume 7, the
// cavity [0.5, 1.5]^3 a void region of its own.
GkBrep* hollow_box(GkContext const& context)
{
    GkInterfaceCallbacks hooks(&context);
    GkInterface facade(hooks);
    CBooleanData request;
    request.Operation = 2;
    GkTA<GkBrep*> pieces(context);
    GkBrep* result = nullptr;
    EXPECT_EQ(1000, facade.BrepsBoolean(context, gktest::box(context, GkVector3d(1, 1, 1), 2.0),
                                        gktest::box(context, GkVector3d(1, 1, 1), 1.0), request, 0, 0, 0, result,
                                        pieces));
    return result;
}

GkBrep* solid_box(GkContext const& context) { return gktest::box(context, GkVector3d(1, 1, 1), 2.0); }

// The edge along z at x = y = c.
bool z_edge_at(GkEdge* edge, double c)
{
    GkVertex* const v = edge->GetStartVertex();
    GkVector3d const a = v->GetPoint(), b = edge->GetOtherVertex(v)->GetPoint();
    auto at = [c](double x) { return std::fabs(x - c) < 1e-9; };
    return at(a.x) && at(a.y) && at(b.x) && at(b.y);
}

// An edge of the 2-cube [0, 2]^3 that starts or ends at the origin.
bool at_origin(GkEdge* edge)
{
    GkVertex* const v = edge->GetStartVertex();
    return v->GetPoint().Length() < 1e-9 || edge->GetOtherVertex(v)->GetPoint().Length() < 1e-9;
}

TEST(PiecewiseMergeRegions, TheMaterialStaysSolidAndACavityVoid)
{
    double const r = 0.1;
    double const k = (1.0 - kPi / 4.0) * r * r;
    // Along each rounded edge the corner's square less a quarter disc, over
    // the edge less the corner; at a corner of three the cube of side r less
    // an eighth ball.
    double const ball = r * r * r * (1.0 - kPi / 6.0);
    struct Row {
        const char* name;
        GkBrep* (*make)(GkContext const&);
        bool (*pick)(GkEdge*);
        double volume;
        unsigned long faces;
    } const rows[] = {
        {"three edges at a corner", solid_box, at_origin, 8.0 - 3.0 * k * (2.0 - r) - ball, 10},
        {"every edge", solid_box, [](GkEdge*) { return true; }, 8.0 - 12.0 * k * (2.0 - 2.0 * r) - 8.0 * ball, 26},
        // The hollow box: an outside edge (convex, length 2) and a cavity
        // edge (concave seen from the material, length 1).
        {"hollow box, outside edge", hollow_box, [](GkEdge* e) { return z_edge_at(e, 0.0); }, 7.0 - 2.0 * k, 13},
        {"hollow box, cavity edge", hollow_box, [](GkEdge* e) { return z_edge_at(e, 0.5); }, 7.0 + k, 13},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        GkContext context{1000, 200, 200, 200};
        std::unique_ptr<GkBrep> brep(row.make(context));
        ASSERT_NE(nullptr, brep);
        brep->SetTolerance(1e-6);
        EXPECT_EQ(1000, round_piecewise(context, brep.get(), r, row.pick));
        gktest::SolidMeasure const m = gktest::MeasureSolid(brep.get());
        EXPECT_EQ(1000, m.status);
        EXPECT_EQ(0ul, m.lamina);
        EXPECT_EQ(row.faces, m.faces);
        EXPECT_EQ(1, brep->IsManifoldSolid());
        EXPECT_EQ(1000, brep->ValidatePointers());
        EXPECT_NEAR(row.volume, m.volume, 1e-9);
    }
}

} // namespace piecewise_regions
} // namespace
