// The corner class tree: type numbers, names, inherited slots and the
// ownership of the edgeuse lists.

#include "GkContext.h"
#include "GkFilletCorner.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

// Each instance has the same signature, so its address fits the function pointer in Row. A class
// can join the table only if its constructor takes these seven arguments. The result is deleted
// through the base pointer, which requires a virtual destructor in GkFilletCorner.
template <class Corner> std::unique_ptr<GkFilletCorner> make_corner(GkContext const& context)
{
    return std::unique_ptr<GkFilletCorner>(
        new (context) Corner(context, nullptr, nullptr, nullptr, nullptr, 1e-4, 1e-2));
}

// Holds a factory rather than a finished corner, so each corner lives for one pass of the loop and
// is destroyed while the context still exists.
struct Row {
    std::unique_ptr<GkFilletCorner> (*make)(GkContext const&);
    int type;
    char const* name;
};

TEST(FilletCornerClasses, TypeNumbersAndNamesOfEveryConcreteCorner)
{
    GkContext context{1000, 200, 200, 200};
    // Number and name are pinned per class and need not follow from the class name: type 7 is
    // built from GkFillet4x2Corner yet answers GkFilletNx2Corner. The numbers are not contiguous
    // either, 10 being followed by 12.
    Row const rows[] = {
        {make_corner<GkFilletOpenCorner>, 1, "GkFilletOpenCorner"},
        {make_corner<GkFilletDegenerateCorner>, 2, "GkFilletDegenerateCorner"},
        {make_corner<GkFillet1x1Corner>, 3, "GkFillet1x1Corner"},
        {make_corner<GkFillet2x2Corner>, 4, "GkFillet2x2Corner"},
        {make_corner<GkFillet3x2Corner>, 5, "GkFillet3x2Corner"},
        {make_corner<GkFillet3x2MixedConvexityCorner>, 6, "GkFillet3x2MixedConvexityCorner"},
        {make_corner<GkFillet4x2Corner>, 7, "GkFilletNx2Corner"},
        {make_corner<GkFillet4x3Corner>, 8, "GkFillet4x3Corner"},
        {make_corner<GkFilletNx1ClosedCorner>, 9, "GkFilletNx1ClosedCorner"},
        {make_corner<GkFilletNx1Corner>, 10, "GkFilletNx1Corner"},
        {make_corner<GkFilletConvexNxNCorner>, 12, "GkFilletConvexNxNCorner"},
        {make_corner<GkFilletConcaveNxNCorner>, 13, "GkFilletConcaveNxNCorner"},
    };
    for (Row const& row : rows) {
        std::unique_ptr<GkFilletCorner> corner = row.make(context);
        EXPECT_EQ(row.type, corner->GetCornerType()) << row.name;
        char buffer[32];
        // GetName gets no buffer size. The filler keeps a stray zero byte from passing for the
        // terminator that GetName has to write itself.
        std::memset(buffer, 'x', sizeof buffer);
        corner->GetName(buffer);
        EXPECT_STREQ(row.name, buffer);
        EXPECT_EQ(row.type == 2, corner->IsDegenerateCorner()) << row.name;
        EXPECT_EQ(0, corner->IsBlendingCorner()) << row.name;
        EXPECT_EQ(0.0, corner->GetSetBackDist()) << row.name;
        // Exact comparison works because the tolerance is handed back without arithmetic; it is
        // the first of the two passed by make_corner, not the 1e-2.
        EXPECT_EQ(1e-4, corner->GetApproximationTol()) << row.name;
    }
    // The longest name in the table has 31 characters, which with the terminator fills the 32-byte
    // buffer exactly. A longer name needs a larger buffer above.
    EXPECT_EQ(31u, std::strlen("GkFillet3x2MixedConvexityCorner"));
}

TEST(FilletCornerClasses, InheritedSlotsFollowTheClassTree)
{
    // The concave corner adjusts as the convex one does, the four-by-two
    // patches as the three-by-two and the open corner as the Nx1 corner.
    using Adjust = long (GkFilletCorner::*)();
    // The casts bring both addresses to one member pointer type of the base, whichever class
    // declares the function.
    Adjust const concave = static_cast<Adjust>(&GkFilletConcaveNxNCorner::AdjustTopology);
    Adjust const convex = static_cast<Adjust>(&GkFilletConvexNxNCorner::AdjustTopology);
    EXPECT_TRUE(concave == convex);
    Adjust const patch7 = static_cast<Adjust>(&GkFillet4x2Corner::CreateCornerPatch);
    Adjust const patch5 = static_cast<Adjust>(&GkFillet3x2Corner::CreateCornerPatch);
    EXPECT_TRUE(patch7 == patch5);
    Adjust const patch1 = static_cast<Adjust>(&GkFilletOpenCorner::CreateCornerPatch);
    Adjust const patch10 = static_cast<Adjust>(&GkFilletNx1Corner::CreateCornerPatch);
    EXPECT_TRUE(patch1 == patch10);
}

TEST(FilletCornerClasses, TheCornerOwnsBothEdgeuseListsAndNothingElse)
{
    GkContext context{1000, 200, 200, 200};
    // Both lists go with the corner (the sanitizer's leak check catches a
    // corner that keeps them); a corner without lists is destroyed cleanly.
    GkTA<GkEdgeuse*>* filleted = new GkTA<GkEdgeuse*>(context);
    // Two separate lists let the getters below reveal swapped constructor arguments. Once the
    // corner is built it owns both, so the test must not delete them.
    GkTA<GkEdgeuse*>* around = new GkTA<GkEdgeuse*>(context);
    std::unique_ptr<GkFilletCorner> corner(
        new (context) GkFillet3x2Corner(context, nullptr, filleted, around, nullptr, 1e-4, 1e-2));
    EXPECT_EQ(filleted, corner->GetFilletedEdgeuses());
    EXPECT_EQ(around, corner->GetEdgeusesAroundVertex());
    EXPECT_EQ(nullptr, corner->GetExtendedSurface(nullptr));
    EXPECT_EQ(0ul, corner->GetFilletVertices().GetSize());
    // Destroys the corner while the context is alive; both raw list pointers dangle from here on.
    corner.reset();
    std::unique_ptr<GkFilletCorner> merged = make_corner<GkFilletConvexNxNCorner>(context);
    EXPECT_EQ(nullptr, merged->GetFilletedEdgeuses());
}

} // namespace
