// Self-intersection repair of a polygon model: the skin spanning the model is
// kept, the rest cut off along the intersection curves, and the result sewn
// and cleaned back into a closed solid.

#include "Modelcore/poly_boolean/PolyBooleanFixture.h"

namespace {

class PolySelfIntersection : public PolyBoolean {
protected:
    // A big box and a small box in one model, each its own closed shell.
    GkPolyBrep* Pair(GkVector3d smallCorner, GkVector3d smallSize, int triangles)
    {
        GkPolyBrep* made = Box({0, 0, 0}, 3.0, triangles);
        AddBox(made, smallCorner, smallSize, triangles);
        return made;
    }
};

TEST_F(PolySelfIntersection, ThePokingBoxIsCutOffAndTheSkinClosed)
{
    // The small box pokes out of the side x = 3 by 0.5: the big box's outer
    // group spans 3 of the model's 3.5 (more than 80 per cent), everything
    // else goes and the hole left in the side is filled.
    for (int triangles = 0; triangles < 2; ++triangles) {
        brep = Pair({2.5, 1.0, 1.0}, {1.0, 1.0, 1.0}, triangles);
        ASSERT_NEAR(28.0, Volume(brep), 1e-12);
        EXPECT_EQ(1000, brep->FixSelfIntersection()) << triangles;
        EXPECT_NEAR(27.0, Volume(brep), 1e-9) << triangles;
        ExpectClosedManifold(brep);
        GkExtent3d box;
        ASSERT_EQ(1000, brep->CalculateBoundingBox(box));
        EXPECT_NEAR(3.0, box.GetMax().x, 1e-5) << triangles;
        delete brep;
        brep = nullptr;
    }
}

TEST_F(PolySelfIntersection, ModelsWithoutAQualifyingSkinStayAsTheyAre)
{
    struct {
        const char* what;
        GkVector3d corner, size;
    } cases[] = {
        // Apart: no face meets another.
        {"disjoint", {4.0, 0.0, 0.0}, {1.0, 1.0, 1.0}},
        // Two similar halves: neither group spans 80 per cent of the model.
        {"halves", {1.5, 0.5, 0.5}, {3.0, 2.0, 2.0}},
    };
    for (auto& c : cases) {
        brep = Pair(c.corner, c.size, 0);
        double const before = Volume(brep);
        GkTA<GkPolyFace*> faces(ctx);
        brep->GetPolyFaces(faces);
        unsigned long const count = faces.GetSize();
        EXPECT_EQ(1000, brep->FixSelfIntersection()) << c.what;
        EXPECT_NEAR(before, Volume(brep), 1e-9) << c.what;
        brep->GetPolyFaces(faces);
        EXPECT_LE(count, faces.GetSize()) << c.what;
        EXPECT_EQ(1000, brep->ValidatePointers()) << c.what;
        delete brep;
        brep = nullptr;
    }
}

TEST_F(PolySelfIntersection, FacesOnAnOpenBoundaryAreNotCut)
{
    // A cup (the unit cube without its top) with a small box through its
    // side x = 1: the side touches the rim, so it takes no part and nothing
    // is cut.
    Mesh cup;
    cup.points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    cup.faces = {{0, 3, 2, 1}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    brep = BuildClosedMesh(ctx, cup);
    AddBox(brep, {0.8, 0.4, 0.4}, {0.4, 0.2, 0.2});
    ctx.NewMark2();
    GkTA<GkPolyFace*> faces(ctx);
    brep->GetPolyFaces(faces);
    unsigned long const count = faces.GetSize();
    EXPECT_EQ(1000, brep->FixSelfIntersection());
    brep->GetPolyFaces(faces);
    EXPECT_EQ(count, faces.GetSize());
    EXPECT_EQ(1000, brep->ValidatePointers());
}

} // namespace
