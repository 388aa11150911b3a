// A polygon B-rep that already holds elements, built from a read image
// while the heap gives out: the elements the image gave it so far go again,
// and the B-rep is as it was when the refusal reaches the caller.

#include "Modelcore/poly_boolean/PolyClosedMesh.h"
#include "support/GkPolyFixtures.h"

#include "GkAttribute.h"
#include "GkContext.h"
#include "GkPoly.h"
#include "GkTArray.h"
#include "gkos_error.h"
#include "gkos_memory.h"

#include <gtest/gtest.h>

#include <new>

namespace {

int s_readArmed = 0;
int s_readAttributeDeleted = 0;

// An attribute that runs the heap out for the next allocation once an
// element takes it; it tells when it goes.
class ReadArmingAttribute : public GkAttribute {
public:
    using GkAttribute::GkAttribute;
    ~ReadArmingAttribute() override { s_readAttributeDeleted = 1; }
    void AddUser(GkAObject* user) override
    {
        GkAttribute::AddUser(user);
        if (s_readArmed) {
            s_readArmed = 0;
            gkos_SetAllocationFailures(1);
        }
    }
};

GkPolyBrep* HeldBox(GkContext& ctx, GkPolyBrep* brep)
{
    EXPECT_EQ(1000, polyfix::BuildShared(brep, polyfix::QuadCube()));
    GlueNeighbourEdges(brep);
    EXPECT_EQ(1000, brep->ValidatePointers());
    (void)ctx;
    return brep;
}

void ElementCounts(GkPolyBrep* brep, unsigned long& faces, unsigned long& edges, unsigned long& vertices)
{
    GkTA<GkPolyFace*> f(*brep->GetContext());
    GkTA<GkPolyEdge*> e(*brep->GetContext());
    GkTA<GkPolyVertex*> v(*brep->GetContext());
    brep->GetPolyFaces(f);
    brep->GetPolyEdges(e);
    brep->GetPolyVertices(v);
    faces = f.GetSize();
    edges = e.GetSize();
    vertices = v.GetSize();
}

} // namespace

// The image of a box whose fourth face carries the attribute. The B-rep
// takes its loops from a pool of one loop a block, so the fourth face's
// loop is the allocation refused: the faces before it are whole, their
// edges not yet linked to each other.
TEST(PolyReadExhausted, AnImageBuiltIntoAHeldBrepTheHeapGivesOutInLeavesItAsItWas)
{
    GkContext ctx{1000, 200, 200, 200};
    GkPolyBrep* source = HeldBox(ctx, new (ctx) GkPolyBrep(1e-5, 50, 50, 30, 30, 30, 30, 30));
    GkTA<GkPolyFace*> faces(ctx);
    source->GetPolyFaces(faces);
    ASSERT_EQ(6u, faces.GetSize());
    faces[3]->AddAttribute(new (ctx) GkAttribute(106, GK_ATTR_SHARE_DELETE));
    GkPolyBrepData* image = new (ctx) GkPolyBrepData();
    GkTA<GkAttribute*> table(ctx);
    ASSERT_EQ(1000, image->FromPolyBrep(*source, table));
    ASSERT_EQ(1u, table.GetSize());
    delete table[0];
    table[0] = new (ctx) ReadArmingAttribute(106, GK_ATTR_SHARE_DELETE);

    GkPolyBrep* held = new (ctx) GkPolyBrep(1e-6, 50, 50, 1, 30, 30, 30, 30);
    held->SetUseBlockManager();
    HeldBox(ctx, held);
    unsigned long f0, e0, v0;
    ElementCounts(held, f0, e0, v0);
    ASSERT_EQ(6u, f0);

    s_readArmed = 1;
    s_readAttributeDeleted = 0;
    EXPECT_THROW(held->MakeTopologyFromData(image, table), std::bad_alloc);
    gkos_SetAllocationFailures(0);
    EXPECT_EQ(0, s_readArmed);
    EXPECT_EQ(1000, held->ValidatePointers());
    unsigned long f1, e1, v1;
    ElementCounts(held, f1, e1, v1);
    EXPECT_EQ(f0, f1);
    EXPECT_EQ(e0, e1);
    EXPECT_EQ(v0, v1);
    EXPECT_EQ(1e-6, held->GetTolerance());
    // The face that took the attribute went; the attribute stays the
    // caller's, who releases the table after a failure.
    EXPECT_EQ(0, s_readAttributeDeleted);
    delete table[0];
    EXPECT_EQ(1, s_readAttributeDeleted);

    delete image;
    delete held;
    delete source;
}

namespace {

int s_copyArmed = 0;
int s_copyAttributesDeleted = 0;

// The copy an attribute of the source gives the B-rep's copy: it runs the
// heap out for the next allocation once an element takes it, and counts its
// deletions.
class CopyArmingAttribute : public GkAttribute {
public:
    using GkAttribute::GkAttribute;
    ~CopyArmingAttribute() override { ++s_copyAttributesDeleted; }
    void AddUser(GkAObject* user) override
    {
        GkAttribute::AddUser(user);
        if (s_copyArmed) {
            s_copyArmed = 0;
            gkos_SetAllocationFailures(1);
        }
    }
};

class ArmingSourceAttribute : public GkAttribute {
public:
    using GkAttribute::GkAttribute;
    GkAttribute* MakeCopy(GkContext const& context) const override
    {
        return new (context) CopyArmingAttribute(GetAttributeID(), GetBehavior());
    }
};

} // namespace

// A copy of a B-rep goes through an image whose attributes are copies the
// copying releases when the heap gives out: the elements already made, taken
// out again, give their attributes back rather than delete them, so that each
// is deleted once. The sphere's faces outgrow the copy's first pool blocks
// after the first face took its attribute.
TEST(PolyReadExhausted, ACopyTheHeapGivesOutInDeletesEachAttributeCopyOnce)
{
    GkContext ctx{1000, 200, 200, 200};
    GkPolyBrep* source = new (ctx) GkPolyBrep(1e-5, 50, 50, 30, 30, 30, 30, 30);
    ASSERT_EQ(1000, polyfix::BuildShared(source, polyfix::Sphere(200, 1.0)));
    GlueNeighbourEdges(source);
    ASSERT_EQ(1000, source->ValidatePointers());
    GkTA<GkPolyFace*> faces(ctx);
    source->GetPolyFaces(faces);
    ASSERT_GT(faces.GetSize(), 100u);
    GkAttribute* const original = new (ctx) ArmingSourceAttribute(107, GK_ATTR_SHARE_DELETE);
    faces[0]->AddAttribute(original);

    s_copyArmed = 1;
    s_copyAttributesDeleted = 0;
    GkPolyBrep* copy = nullptr;
    EXPECT_THROW(copy = new (ctx) GkPolyBrep(*source), std::bad_alloc);
    gkos_SetAllocationFailures(0);
    EXPECT_EQ(nullptr, copy);
    EXPECT_EQ(0, s_copyArmed);
    EXPECT_EQ(1, s_copyAttributesDeleted);
    EXPECT_EQ(original, faces[0]->FindAttribute(107));
    EXPECT_EQ(1000, source->ValidatePointers());

    // With the heap back the copy is whole and carries its own copy.
    copy = new (ctx) GkPolyBrep(*source);
    EXPECT_EQ(1000, copy->ValidatePointers());
    delete copy;
    EXPECT_EQ(2, s_copyAttributesDeleted);
    delete source;
}
