// The intersection of two polygon models while the heap gives out: the
// models park the faces it deletes in lists of its own frame, and must not
// go on naming them once the exception has left it.

#include "Modelcore/poly_boolean/PolyClosedMesh.h"
#include "support/GkPolyFixtures.h"

#include "GkAttribute.h"
#include "GkContext.h"
#include "GkPoly.h"
#include "GkPolyMerge.h"
#include "gkos_memory.h"

#include <gtest/gtest.h>

#include <new>

namespace {

int s_intersectArmed = 0;

// Shared by every face of the first model: a face split by the insertion
// hands it to its new piece, and the heap then gives out at the next
// allocation.
class IntersectArmingAttribute : public GkAttribute {
public:
    using GkAttribute::GkAttribute;
    void AddUser(GkAObject* user) override
    {
        GkAttribute::AddUser(user);
        if (s_intersectArmed) {
            s_intersectArmed = 0;
            gkos_SetAllocationFailures(1);
        }
    }
};

GkPolyBrep* SphereAt(GkContext& ctx, GkVector3d centre, double tolerance)
{
    polyfix::Mesh mesh = polyfix::Sphere(60, 1.0);
    for (GkVector3d& p : mesh.points)
        p = p + centre;
    GkPolyBrep* brep = new (ctx) GkPolyBrep(tolerance, 50, 50, 30, 30, 30, 30, 30);
    EXPECT_EQ(1000, polyfix::BuildShared(brep, mesh));
    GlueNeighbourEdges(brep);
    return brep;
}

} // namespace

TEST(PolyIntersectExhausted, TheModelsNameNoParkedFacesAfterTheException)
{
    for (GkPolyBooleanOperationType op : {0u, 1u, 2u}) {
        SCOPED_TRACE(op);
        GkContext ctx{1000, 200, 200, 200};
        GkPolyBrep* a = SphereAt(ctx, GkVector3d(0, 0, 0), 1e-6);
        GkPolyBrep* b = SphereAt(ctx, GkVector3d(0.5, 0.3, 0.2), 1e-6);
        GkAttribute* shared = new (ctx) IntersectArmingAttribute(310, GK_ATTR_SHARE_KEEP);
        GkTA<GkPolyFace*> faces(ctx);
        a->GetPolyFaces(faces);
        for (unsigned long i = 0; i < faces.GetSize(); ++i)
            faces[i]->AddAttribute(shared);
        s_intersectArmed = 1;
        GkPolyBrep* result = nullptr;
        {
            GkPolyMerge merge(ctx, a, b, 1e-6, 0.3490658503988659);
            EXPECT_THROW(merge.ManifoldBoolean(op, result), std::bad_alloc);
        }
        gkos_SetAllocationFailures(0);
        EXPECT_EQ(0, s_intersectArmed);
        EXPECT_EQ(nullptr, result);
        EXPECT_EQ(nullptr, a->GetDeletedFaces());
        EXPECT_EQ(nullptr, b->GetDeletedFaces());
        delete b;
        delete a;
        delete shared;
    }
}
