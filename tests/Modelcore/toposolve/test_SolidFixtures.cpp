// The shared solid fixtures have the counts and placement their users rely on.

#include "support/GkSolidFixtures.h"

#include "GkBrep.h"
#include "GkContext.h"
#include "GkExtent3d.h"

#include <gtest/gtest.h>

#include <memory>

using namespace gktest;

namespace {

// One row per fixture: a builder and what its solid must measure. Rows are filled by position, so
// the member order must match the table.
struct Fixture {
    char const* name;
    // A plain function pointer, so the lambdas in the table cannot capture and get the context as
    // an argument.
    GkBrep* (*make)(GkContext const&);
    // A closed box shares 12 manifold edges and has 2 regions; exploded, its 6 faces keep 4 lamina
    // edges each, 6 * 4 = 24, and leave 1 region.
    unsigned long faces, edges, vertices, laminaEdges, manifoldEdges, regions, shells;
    GkVector3d low, high;
};

TEST(GkSolidFixtures, CountsAndBoxes)
{
    GkContext ctx{1000, 200, 200, 200};
    // Boxes are placed by their centre, the cylinder by its base: z = -1 plus height 2 ends at 1.
    Fixture const table[] = {
        {"box", [](GkContext const& c) { return box(c, GkVector3d(0, 0, 0), 2); }, 6, 12, 8, 0, 12, 2, 2,
         GkVector3d(-1, -1, -1), GkVector3d(1, 1, 1)},
        {"box at (1,1,1)", [](GkContext const& c) { return box(c, GkVector3d(1, 1, 1), 2); }, 6, 12, 8, 0, 12, 2,
         2, GkVector3d(0, 0, 0), GkVector3d(2, 2, 2)},
        {"cylinder", [](GkContext const& c) { return cylinder(c, GkVector3d(0, 0, -1), 0.5, 2); }, 3, 3, 2, 0, 3,
         2, 2, GkVector3d(-0.5, -0.5, -1), GkVector3d(0.5, 0.5, 1)},
        {"exploded box", [](GkContext const& c) { return exploded_box(c, GkVector3d(0, 0, 0), 2); }, 6, 24, 24,
         24, 0, 1, 1, GkVector3d(-1, -1, -1), GkVector3d(1, 1, 1)},
        {"stud block 2", [](GkContext const& c) { return stud_block(c, 2); }, 26, 60, 40, 0, 60, 2, 2,
         GkVector3d(0, 0, 0), GkVector3d(5, 5, 2)},
    };
    for (Fixture const& f : table) {
        std::unique_ptr<GkBrep> brep(f.make(ctx));
        // A null brep ends the whole test, skipping later rows; a count mismatch below does not.
        ASSERT_NE(nullptr, brep) << f.name;
        EXPECT_EQ(1000, brep->ValidateCounts(f.faces, f.edges, f.vertices, 0, f.laminaEdges, f.manifoldEdges,
                                             f.regions, f.shells))
            << f.name;
        GkExtent3d bounds;
        ASSERT_EQ(1000, brep->CalculateBoundingBox(bounds, 0)) << f.name;
        // The length of the corner difference checks x, y and z at once.
        EXPECT_NEAR(0.0, (bounds.GetMin() - f.low).Length(), 1e-6) << f.name;
        EXPECT_NEAR(0.0, (bounds.GetMax() - f.high).Length(), 1e-6) << f.name;
    }
}

} // namespace
