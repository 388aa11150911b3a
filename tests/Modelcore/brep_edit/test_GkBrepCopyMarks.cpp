// Copying numbers the source's elements through their second mark words;
// those numbers must not pass for marks of a later generation.

#include "GkBrep.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkLoop.h"
#include "GkLoopuse.h"
#include "GkRegion.h"
#include "GkShell.h"
#include "GkVertex.h"
#include "GkVertexuse.h"
#include "support/GkSolidFixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Every element of a B-rep, found through the element lists rather than
// the numbering a copy goes by.
std::vector<GkTopology*> AllElements(GkContext const& context, GkBrep const& brep)
{
    // Walks down from four lists: regions give their shells, faces their faceuses, loops and
    // loopuses, edges their edgeuses, vertices their vertexuses. The entries are borrowed
    // pointers, usable only while the B-rep lives.
    std::vector<GkTopology*> all;
    GkTA<GkRegion*> regions(context);
    brep.GetRegions(regions);
    for (unsigned long i = 0; i < regions.GetSize(); ++i) {
        all.push_back(regions[i]);
        GkTA<GkShell*> shells(context);
        regions[i]->GetShells(shells);
        for (unsigned long k = 0; k < shells.GetSize(); ++k)
            all.push_back(shells[k]);
    }
    GkTA<GkFace*> faces(context);
    brep.GetFaces(faces);
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        // A face with one loop adds six entries: itself, two faceuses, the loop and its two
        // loopuses. A hole's loop adds three more. The tests dereference each entry, so both uses
        // of a face or loop must exist.
        all.push_back(faces[i]);
        GkFaceuse* up = nullptr;
        GkFaceuse* down = nullptr;
        faces[i]->GetFaceuses(up, down);
        all.push_back(up);
        all.push_back(down);
        GkTA<GkLoop*> loops(context);
        faces[i]->GetLoops(loops);
        for (unsigned long k = 0; k < loops.GetSize(); ++k) {
            GkLoopuse* first = nullptr;
            GkLoopuse* second = nullptr;
            loops[k]->GetLoopuses(first, second);
            all.push_back(loops[k]);
            all.push_back(first);
            all.push_back(second);
        }
    }
    GkTA<GkEdge*> edges(context);
    brep.GetEdges(edges);
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        all.push_back(edges[i]);
        GkTA<GkEdgeuse*> uses(context);
        edges[i]->GetEdgeuses(uses);
        for (unsigned long k = 0; k < uses.GetSize(); ++k)
            all.push_back(uses[k]);
    }
    GkTA<GkVertex*> vertices(context);
    brep.GetVertices(vertices);
    for (unsigned long i = 0; i < vertices.GetSize(); ++i) {
        all.push_back(vertices[i]);
        GkTA<GkVertexuse*> uses(context);
        vertices[i]->GetVertexuses(uses);
        for (unsigned long k = 0; k < uses.GetSize(); ++k)
            all.push_back(uses[k]);
    }
    return all;
}

// The name only labels failure messages. What make returns is owned by the caller, and each test
// puts it straight into a unique_ptr.
struct Solid {
    char const* name;
    std::function<GkBrep*(GkContext const&)> make;
};

// The copy sequence in ACopyClearsItsOwnSourceAloneWhateverWasCopiedBefore picks solids by their
// index here, so reordering or adding entries changes what that sequence covers.
std::vector<Solid> const kSolids = {
    {"box", [](GkContext const& c) { return gktest::box(c, GkVector3d(0, 0, 0), 2.0); }},
    {"box with a hole", [](GkContext const& c) { return gktest::box_minus_cylinder(c, 0.5); }},
    {"stud block 3", [](GkContext const& c) { return gktest::stud_block(c, 3); }},
};

TEST(BrepCopyMarks, EveryElementOfSourceAndCopyIsClearedAfterACopy)
{
    for (Solid const& solid : kSolids) {
        GkContext context{1000, 200, 200, 200};
        std::unique_ptr<GkBrep> brep(solid.make(context));
        ASSERT_TRUE(brep) << solid.name;
        // Stale words on the source are cleared with the ordinals.
        std::vector<GkTopology*> const source = AllElements(context, *brep);
        // The words start at 7 and are never zero, so a zero read after the copy must have been
        // written by the copying.
        for (size_t i = 0; i < source.size(); ++i)
            source[i]->SetMark2Word(7 + i);
        // The source is not marked again between rounds: the first copy has stale words to clear,
        // the second starts from words already zero and must still remove the ordinals it writes
        // itself.
        for (int round = 0; round < 2; ++round) {
            std::unique_ptr<GkBrep> copy(new (context) GkBrep(*brep));
            std::vector<GkTopology*> const made = AllElements(context, *copy);
            EXPECT_EQ(source.size(), made.size()) << solid.name;
            for (size_t i = 0; i < source.size(); ++i)
                EXPECT_EQ(0u, source[i]->GetMark2Word()) << solid.name << " source " << i;
            for (size_t i = 0; i < made.size(); ++i)
                EXPECT_EQ(0u, made[i]->GetMark2Word()) << solid.name << " copy " << i;
        }
    }
}

TEST(BrepCopyMarks, ACopyClearsItsOwnSourceAloneWhateverWasCopiedBefore)
{
    // Larger and smaller solids copied in turn in one context: each copy
    // clears the words of its source and leaves those of the others, which
    // a copy before it had cleared and which were marked again since.
    GkContext context{1000, 200, 200, 200};
    // Declared after the context, so the B-reps are destroyed before the context they were
    // allocated in.
    std::vector<std::unique_ptr<GkBrep>> breps;
    std::vector<std::vector<GkTopology*>> elements;
    for (Solid const& solid : kSolids) {
        breps.emplace_back(solid.make(context));
        ASSERT_TRUE(breps.back()) << solid.name;
        elements.push_back(AllElements(context, *breps.back()));
    }
    // The seven steps run through all six ordered pairs of different solids once: 2-0, 0-1, 1-2,
    // 2-1, 1-0, 0-2. Each solid is thus copied directly after each of the others.
    size_t const order[] = {2, 0, 1, 2, 1, 0, 2};
    for (size_t step = 0; step < sizeof order / sizeof order[0]; ++step) {
        // Every solid is marked again before each step, since the previous step left one of them
        // at zero. Values may repeat between solids (b=0, i=1 and b=1, i=0 both give 12), which
        // does no harm because each element is compared with its own value.
        for (size_t b = 0; b < elements.size(); ++b)
            for (size_t i = 0; i < elements[b].size(); ++i)
                elements[b][i]->SetMark2Word(11 + b + i);
        size_t const copied = order[step];
        std::unique_ptr<GkBrep> copy(new (context) GkBrep(*breps[copied]));
        std::vector<GkTopology*> const made = AllElements(context, *copy);
        EXPECT_EQ(elements[copied].size(), made.size()) << kSolids[copied].name;
        for (size_t i = 0; i < made.size(); ++i)
            EXPECT_EQ(0u, made[i]->GetMark2Word()) << kSolids[copied].name << " copy " << i;
        // In step 0 solid 2 is copied, so its elements must read 0, while element 0 of solid 1
        // must still read 12.
        for (size_t b = 0; b < elements.size(); ++b)
            for (size_t i = 0; i < elements[b].size(); ++i)
                EXPECT_EQ(b == copied ? 0u : (unsigned long)(11 + b + i), elements[b][i]->GetMark2Word())
                    << "step " << step << ", " << kSolids[b].name << " element " << i;
    }
}

TEST(BrepCopyMarks, TheSourceCountsAsUnmarkedAfterACopy)
{
    // A fresh context: its second-mark generations start at the small
    // numbers a copy writes as ordinals.
    GkContext context{1000, 200, 200, 200};
    std::unique_ptr<GkBrep> box(gktest::box(context, GkVector3d(0, 0, 0), 2.0));
    ASSERT_TRUE(box);
    // Each round writes the ordinals again on the same source, so leftovers are looked for at
    // several points of the context's generation count, not just at its start.
    for (int round = 0; round < 4; ++round) {
        std::unique_ptr<GkBrep> copy(new (context) GkBrep(*box));
        GkTA<GkShell*> shells(context);
        box->GetShells(shells);
        // A solid box has one shell towards the outside and one towards the inside. A shell whose
        // leftover ordinal passed for a current mark could be taken as already visited and be
        // missing here.
        EXPECT_EQ(2u, shells.GetSize()) << round;
        // Six faces, twelve edges and eight vertices, with two regions and two shells; source and
        // copy must both agree.
        EXPECT_EQ(1000, box->ValidateCounts(6, 12, 8, 0, 0, 12, 2, 2)) << round;
        EXPECT_EQ(1000, copy->ValidateCounts(6, 12, 8, 0, 0, 12, 2, 2)) << round;
    }
}

} // namespace
