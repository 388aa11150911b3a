// A wire edge made on a curve another edge of the B-rep owns shares it
// through a composite edge. When the heap gives out for the composite, the
// new edge must not be left naming the curve: its owner deletes it, and a
// second edge still naming it would read it after it is gone when the B-rep
// goes (a B-rep merge makes its edges so, and unwinds through here).

#include "support/GkTopoBuilder.h"

#include "GkBSplineCurve.h"
#include "GkBrep.h"
#include "GkCEdge.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkRegion.h"
#include "GkShell.h"
#include "GkTArray.h"
#include "GkVertex.h"
#include "gkos_memory.h"

#include <gtest/gtest.h>

#include <new>

using namespace gktest;

namespace {

// Arms one refused allocation the next time the curve is asked for its
// owner: the wire edge maker asks right before it makes the composite.
class OwnerArmingCurve : public GkBSplineCurve {
public:
    explicit OwnerArmingCurve(const GkBSplineCurve& other) : GkBSplineCurve(other) {}
    GkObject* GetOwner() const override
    {
        if (armed) {
            armed = false;
            gkos_SetAllocationFailures(1);
        }
        return GkBSplineCurve::GetOwner();
    }
    mutable bool armed = false;
};

GkVertex* LoneVertex(GkBrep& brep, GkVector3d const& p)
{
    GkShell* shell = nullptr;
    GkVertex* vertex = nullptr;
    EXPECT_EQ(1000, brep.MakeShellVertex(brep.GetInfiniteRegion(), p, shell, vertex));
    return vertex;
}

} // namespace

TEST(GkBrepWireEdgeExhausted, AnEdgeWhoseCompositeTheHeapRefusesLeavesTheCurveToItsOwner)
{
    GkContext ctx{1000, 200, 200, 200};
    GkBrep* brep = new (ctx) GkBrep;
    GkVertex* a = LoneVertex(*brep, GkVector3d(0, 0, 0));
    GkVertex* b = LoneVertex(*brep, GkVector3d(1, 0, 0));
    GkVertex* c = LoneVertex(*brep, GkVector3d(0, 0, 0));
    GkVertex* d = LoneVertex(*brep, GkVector3d(1, 0, 0));
    GkBSplineCurve* plain = Line(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0));
    OwnerArmingCurve* line = new (ctx) OwnerArmingCurve(*plain);
    delete plain;
    GkExtent1d const interval = line->GetNaturalInterval();
    GkRegion* region = brep->GetInfiniteRegion();
    GkEdge* first = nullptr;
    ASSERT_EQ(1000, brep->MakeWireEdge(region, a, b, line, interval, 1, first));
    ASSERT_EQ(static_cast<GkObject*>(first), line->GetOwner());

    GkEdge* second = nullptr;
    line->armed = true;
    EXPECT_THROW(brep->MakeWireEdge(region, c, d, line, interval, 1, second), std::bad_alloc);
    gkos_SetAllocationFailures(0);
    EXPECT_FALSE(line->armed);

    EXPECT_EQ(static_cast<GkObject*>(first), line->GetOwner());
    GkTA<GkCEdge*> composites(ctx);
    brep->GetCEdges(composites);
    EXPECT_EQ(0ul, composites.GetSize());
    GkTA<GkEdge*> edges(ctx);
    brep->GetEdges(edges);
    ASSERT_EQ(2ul, edges.GetSize());
    unsigned long naming = 0;
    for (unsigned long i = 0; i < edges.GetSize(); ++i)
        naming += edges[i]->GetCurve() == line;
    EXPECT_EQ(1ul, naming); // only the owner
    delete brep;            // ASan: the curve goes once and is not read after
}
