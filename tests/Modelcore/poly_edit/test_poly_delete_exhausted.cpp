// A polygon B-rep deleted while the heap is exhausted: its destructor may not
// throw, so it must go whole without the lists it reads its elements into,
// corner records given back as they are when it has them. Each case fails
// the first n allocations of the deletion (every one for n < 0); the process
// must go on, and the sanitizer build finds anything left behind.

#include "Modelcore/poly_boolean/PolyClosedMesh.h"
#include "support/GkPolyFixtures.h"

#include "GkContext.h"
#include "GkPoly.h"
#include "GkTArray.h"
#include "gkos_error.h"
#include "gkos_memory.h"

#include <gtest/gtest.h>

namespace {

long s_refused = 0;
void CountRefusal(unsigned long) { ++s_refused; }

GkPolyBrep* Closed(GkContext& ctx, const polyfix::Mesh& mesh)
{
    GkPolyBrep* brep = new (ctx) GkPolyBrep(1e-6, 50, 50, 30, 30, 30, 30, 30);
    EXPECT_EQ(1000, polyfix::BuildShared(brep, mesh));
    GlueNeighbourEdges(brep);
    return brep;
}

} // namespace

TEST(PolyDeleteExhausted, APolygonBrepDeletedOnAnExhaustedHeapGoesWhole)
{
    struct Case {
        char const* name;
        polyfix::Mesh mesh;
        bool records;
    };
    Case const cases[] = {
        {"box", polyfix::QuadCube(), false},
        {"ball", polyfix::Sphere(200, 1.0), false},
        {"box with corner records", polyfix::TriangleCube(), true},
    };
    gkos_SetMemoryErrorCallback(CountRefusal);
    for (Case const& c : cases) {
        for (long failures : {1L, 2L, 3L, 4L, 5L, -1L}) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(failures);
            GkContext ctx{1000, 200, 200, 200};
            GkPolyBrep* brep = Closed(ctx, c.mesh);
            ASSERT_EQ(1000, brep->ValidatePointers());
            // Corner records: one shared by a third of the edges and held
            // by nothing else (it goes), one held here too (it stays with
            // this one user), and one of its own for each other edge.
            GkPolyVertAuxData* kept = nullptr;
            if (c.records) {
                GkTA<GkPolyEdge*> edges(ctx);
                brep->GetPolyEdges(edges);
                GkPolyVertAuxData* shared = new (ctx) GkPolyVertAuxData();
                kept = new (ctx) GkPolyVertAuxData();
                kept->AddUser();
                for (unsigned long i = 0; i < edges.GetSize(); ++i)
                    edges[i]->AddAuxData(i % 3 == 0 ? shared : i % 3 == 1 ? kept : new (ctx) GkPolyVertAuxData());
            }
            s_refused = 0;
            gkos_SetAllocationFailures(failures);
            delete brep;
            gkos_SetAllocationFailures(0);
            // The deletion met the exhaustion and went on past it.
            EXPECT_GT(s_refused, 0);
            if (kept) {
                EXPECT_EQ(1u, kept->GetUserCount());
                kept->RemoveUser();
            }
        }
    }
    gkos_SetMemoryErrorCallback(nullptr);
}
