// An image keeps its geometry when a B-rep is built from it: building twice
// from one image gives two B-reps with geometry of their own, each valid
// after the other and the image are gone.

#include "support/GkSolidFixtures.h"

#include "GkAttribute.h"
#include "GkBrep.h"
#include "GkBrepData.h"
#include "GkContext.h"
#include "GkFace.h"
#include "GkSurface.h"

#include <gtest/gtest.h>

TEST(ImageBuild, OneImageBuildsTwoIndependentBreps)
{
    GkContext ctx{1000, 200, 200, 200};
    GkBrep* torus = gktest::bsplineTorus(ctx, 4);
    ASSERT_NE(nullptr, torus);
    GkTA<GkAttribute*> table(ctx);
    GkBrepData* image = new (ctx) GkBrepData(1);
    ASSERT_EQ(1000, image->FromBrep(*torus, table));
    GkBrep* built[2] = {nullptr, nullptr};
    for (GkBrep*& b : built) {
        b = new (ctx) GkBrep;
        GkTA<GkAttribute*> attributes(ctx);
        ASSERT_EQ(1000, b->MakeTopologyFromData(image, attributes, 0, 0));
    }
    GkTA<GkFace*> first(ctx), second(ctx);
    built[0]->GetFaces(first);
    built[1]->GetFaces(second);
    ASSERT_EQ(16ul, first.GetSize());
    ASSERT_EQ(16ul, second.GetSize());
    for (unsigned long i = 0; i < first.GetSize(); ++i)
        EXPECT_NE(first[i]->GetSurfacePointer(), second[i]->GetSurfacePointer()) << i;
    delete built[0];
    delete image;
    delete torus;
    EXPECT_EQ(1000, built[1]->ValidatePointers());
    delete built[1];
}
