// Selection tags find picked edges, faces and curves again after the model
// changed: by their tag attributes, their faces' attributes or their place,
// with an ordinal among look-alikes; groups select the union once.

#include "GkAttribute.h"
#include "GkBSplineCurve.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkFace.h"
#include "GkInterface.h"
#include "GkSelectionTag.h"
#include "support/GkSolidFixtures.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Builds the attribute the tests in this file mark elements with. It has type 106, the number
// FindAttribute(106) looks up, and a and b are the first and second values that selection
// compares. The tests never delete the result; it always goes straight into an AddAttribute call.
GkTagAttribute* Tag(GkContext const& c, long a, long b, long v2 = 0, long v3 = 0)
{
    return new (c) GkTagAttribute(106, a, b, v2, v3, 0, 0, 0, 0, GK_ATTR_COPY_DELETE);
}

// A box of side 2 with snapshots of its edge and face lists. The context comes first because the
// B-rep and both lists are built from it; members are destroyed in reverse order, so it also
// outlives them.
struct SelectionOnABox : ::testing::Test {
    GkContext context{1000, 200, 200, 200};
    std::unique_ptr<GkBrep> brep{gktest::box(context, GkVector3d(0, 0, 0), 2.0)};
    GkTA<GkEdge*> edges{context};
    GkTA<GkFace*> faces{context};
    // The tests index these lists with fixed numbers, up to edge 9 and face 4, without further
    // checks. The two counts asserted here are what makes that valid.
    void SetUp() override
    {
        ASSERT_TRUE(brep);
        ASSERT_EQ(1000, brep->GetEdges(edges));
        ASSERT_EQ(1000, brep->GetFaces(faces));
        ASSERT_EQ(12u, edges.GetSize());
        ASSERT_EQ(6u, faces.GetSize());
    }
    // Reads both lists again after a test has changed the topology, since the old ones still
    // describe the box before the change. They are emptied first, so that only current elements
    // remain.
    void Refresh()
    {
        edges.ReSet();
        faces.ReSet();
        brep->GetEdges(edges);
        brep->GetFaces(faces);
    }
};

// One edge carries (7, 3), so the tag needs no ordinal to find it. After the split two edges carry
// the values: without an ordinal both are selected, with ordinal 1 just one of them.
TEST_F(SelectionOnABox, EdgeByItsOwnAttributeSurvivesASplit)
{
    edges[3]->AddAttribute(Tag(context, 7, 3));
    GkSelectionTag tag(context);
    ASSERT_EQ(1000, tag.GenerateSelectionTag(brep.get(), edges[3], nullptr));
    EXPECT_EQ(2, tag.GetKind());
    EXPECT_EQ(GkSelectionTag::kNoOrdinal, tag.GetOrdinal());
    ASSERT_EQ(1u, tag.GetAttributes().GetSize());
    EXPECT_NE(edges[3]->FindAttribute(106), tag.GetAttributes()[0]); // a copy of its own

    GkEdge *first = nullptr, *second = nullptr;
    GkVertex* middle = nullptr;
    GkExtent1d const interval = edges[3]->GetInterval();
    brep->SetEditInProgress(1);
    ASSERT_EQ(1000, brep->MakeVertexSplitEdge(edges[3], 0.5 * (interval.GetMin() + interval.GetMax()), first,
                                              second, middle));
    brep->SetEditInProgress(0);
    // Each half must carry the values for the counts below to hold. Adding the attribute only
    // where it is missing keeps the test independent of which half the split left it on.
    for (GkEdge* piece : {first, second})
        if (!piece->FindAttribute(106))
            piece->AddAttribute(Tag(context, 7, 3));
    GkTA<GkEdge*> found(context);
    GkTA<unsigned long> ordinals(context);
    ASSERT_EQ(1000, tag.SelectEdges(brep.get(), found, ordinals, nullptr, 0));
    ASSERT_EQ(2u, found.GetSize());
    // The returned ordinals are positions in the B-rep's present edge list, so the list taken
    // before the split cannot be used to check them.
    Refresh();
    for (unsigned long i = 0; i < found.GetSize(); ++i)
        EXPECT_EQ(found[i], edges[ordinals[i]]);
    tag.SetOrdinal(1);
    ASSERT_EQ(1000, tag.SelectEdges(brep.get(), found, ordinals, nullptr, 0));
    ASSERT_EQ(1u, found.GetSize());
    // With extend, the chain runs on into the other, collinear half and
    // stops at the box's corners.
    tag.SetOrdinal(0);
    ASSERT_EQ(1000, tag.SelectEdges(brep.get(), found, ordinals, nullptr, 1));
    EXPECT_EQ(2u, found.GetSize());
}

// Edges 1, 4 and 9 carry equal values, so the attribute alone cannot tell them apart. The tag for
// edge 4 therefore also stores its place among the matches, counted from zero: 1.
TEST_F(SelectionOnABox, OrdinalsAmongLookAlikes)
{
    for (unsigned long i : {1ul, 4ul, 9ul})
        edges[i]->AddAttribute(Tag(context, 5, 2));
    GkSelectionTag tag(context);
    ASSERT_EQ(1000, tag.GenerateSelectionTag(brep.get(), edges[4], nullptr));
    EXPECT_EQ(2, tag.GetKind());
    EXPECT_EQ(1, tag.GetOrdinal()); // second of three
    GkTA<GkEdge*> found(context);
    GkTA<unsigned long> ordinals(context);
    ASSERT_EQ(1000, tag.SelectEdges(brep.get(), found, ordinals, nullptr, 0));
    ASSERT_EQ(1u, found.GetSize());
    EXPECT_EQ(edges[4], found[0]);
    // Two numberings meet here: the tag's ordinal counts among the matches (1), while the ordinal
    // handed back is the edge's index in the whole B-rep (4).
    EXPECT_EQ(4u, ordinals[0]);
    tag.SetOrdinal(5); // past the matches: the last one
    ASSERT_EQ(1000, tag.SelectEdges(brep.get(), found, ordinals, nullptr, 0));
    ASSERT_EQ(1u, found.GetSize());
    EXPECT_EQ(9u, ordinals[0]);
}

// The tag holds (9, 8) and the edges (5, 8) and (6, 8). No first value equals 9, so the match
// falls to the second value, 8, which both edges share. With no ordinal set both are returned, in
// the order of the B-rep's edge list.
TEST_F(SelectionOnABox, SecondValueIsTheFallback)
{
    edges[2]->AddAttribute(Tag(context, 5, 8));
    edges[6]->AddAttribute(Tag(context, 6, 8));
    GkSelectionTag tag(context);
    // The tag is put together by hand, without GenerateSelectionTag, so its kind has to be set to
    // 2 for its attribute to be compared with those of edges.
    tag.SetKind(2);
    tag.AddAttribute(Tag(context, 9, 8)); // matches no edge's first value
    GkTA<GkEdge*> found(context);
    GkTA<unsigned long> ordinals(context);
    ASSERT_EQ(1000, tag.SelectEdges(brep.get(), found, ordinals, nullptr, 0));
    ASSERT_EQ(2u, found.GetSize());
    EXPECT_EQ(2u, ordinals[0]);
    EXPECT_EQ(6u, ordinals[1]);
}

// The edge has no attribute of its own, so the tag is made from the two faces that meet there and
// holds one attribute from each, as kind 3. While no other edge lies between such faces it needs
// no ordinal; once a second pair of faces carries 11 and 12, it does.
TEST_F(SelectionOnABox, EdgeByItsFacesAttributes)
{
    // Two faces that meet at edge e carry a and b; give a second pair of
    // faces meeting at another edge the same values.
    GkEdge* const e = edges[0];
    GkTA<GkFace*> pair(context);
    e->GetFaces(pair);
    ASSERT_EQ(2u, pair.GetSize());
    pair[0]->AddAttribute(Tag(context, 11, 1));
    pair[1]->AddAttribute(Tag(context, 12, 1));
    GkSelectionTag lone(context);
    ASSERT_EQ(1000, lone.GenerateSelectionTag(brep.get(), e, nullptr));
    EXPECT_EQ(3, lone.GetKind());
    EXPECT_EQ(2u, lone.GetAttributes().GetSize());
    EXPECT_EQ(GkSelectionTag::kNoOrdinal, lone.GetOrdinal());

    GkEdge* other = nullptr;
    for (unsigned long i = 0; i < edges.GetSize() && !other; ++i) {
        GkTA<GkFace*> theirs(context);
        edges[i]->GetFaces(theirs);
        // Counts the faces this edge has in common with e. Only an edge with none will do, as a
        // shared face would end up with two tag attributes. On a box four faces remain beside e's
        // two, and five edges lie wholly among them, so one is found.
        int shared = 0;
        for (unsigned long k = 0; k < theirs.GetSize(); ++k)
            for (unsigned long m = 0; m < pair.GetSize(); ++m)
                shared += theirs[k] == pair[m];
        if (shared == 0) {
            theirs[0]->AddAttribute(Tag(context, 11, 1));
            theirs[1]->AddAttribute(Tag(context, 12, 1));
            other = edges[i];
        }
    }
    ASSERT_NE(nullptr, other);
    GkSelectionTag tag(context);
    ASSERT_EQ(1000, tag.GenerateSelectionTag(brep.get(), other, nullptr));
    EXPECT_EQ(3, tag.GetKind());
    // The ordinal's value is left open. Besides e and other, an edge where a face marked 11 from
    // one pair meets a face marked 12 from the other may match too, so the place among the matches
    // depends on the box's numbering.
    ASSERT_NE(GkSelectionTag::kNoOrdinal, tag.GetOrdinal());
    GkTA<GkEdge*> found(context);
    GkTA<unsigned long> ordinals(context);
    ASSERT_EQ(1000, tag.SelectEdges(brep.get(), found, ordinals, nullptr, 0));
    ASSERT_EQ(1u, found.GetSize());
    EXPECT_EQ(other, found[0]);
}

// Without attributes on the element or its faces, the tag falls back to the plain index in the
// B-rep's list: kind 1 for an edge, kind 5 for a face. An attribute on the face turns this into
// kind 6.
TEST_F(SelectionOnABox, PlainElementsByPosition)
{
    GkSelectionTag edgeTag(context), faceTag(context);
    ASSERT_EQ(1000, edgeTag.GenerateSelectionTag(brep.get(), edges[7], nullptr));
    EXPECT_EQ(1, edgeTag.GetKind());
    EXPECT_EQ(7, edgeTag.GetOrdinal());
    ASSERT_EQ(1000, faceTag.GenerateSelectionTag(brep.get(), faces[4], nullptr));
    EXPECT_EQ(5, faceTag.GetKind());
    EXPECT_EQ(4, faceTag.GetOrdinal());
    GkTA<GkFace*> found(context);
    GkTA<unsigned long> ordinals(context);
    ASSERT_EQ(1000, faceTag.SelectFaces(brep.get(), found, ordinals, nullptr));
    ASSERT_EQ(1u, found.GetSize());
    EXPECT_EQ(faces[4], found[0]);

    faces[2]->AddAttribute(Tag(context, 40, 0));
    GkSelectionTag byAttribute(context);
    ASSERT_EQ(1000, byAttribute.GenerateSelectionTag(brep.get(), faces[2], nullptr));
    EXPECT_EQ(6, byAttribute.GetKind());
    // The lists still hold face 4 from the previous selection. A size of one afterwards shows that
    // SelectFaces starts its output over instead of adding to it.
    ASSERT_EQ(1000, byAttribute.SelectFaces(brep.get(), found, ordinals, nullptr));
    ASSERT_EQ(1u, found.GetSize());
    EXPECT_EQ(2u, ordinals[0]);

    // Neither an edge nor a face: refused, the tag left empty.
    GkSelectionTag refused(context);
    EXPECT_EQ(1001, refused.GenerateSelectionTag(brep.get(), brep.get(), nullptr));
    EXPECT_EQ(0, refused.GetKind());
    EXPECT_EQ(0u, refused.GetAttributes().GetSize());
}

// The counterpart of the split edge above, where extending did pick up the collinear half.
TEST_F(SelectionOnABox, ExtendStopsAtCorners)
{
    GkSelectionTag tag(context);
    ASSERT_EQ(1000, tag.GenerateSelectionTag(brep.get(), edges[5], nullptr));
    GkTA<GkEdge*> found(context);
    GkTA<unsigned long> ordinals(context);
    ASSERT_EQ(1000, tag.SelectEdges(brep.get(), found, ordinals, nullptr, 1));
    EXPECT_EQ(1u, found.GetSize()); // neighbours meet it at 90 degrees
}

// Face 1 is picked twice, with data 100 and 102. The group keeps a tag for each of the three picks
// and drops the repeat only on selection, so the result is faces 1 and 3 with data 100 and 101.
TEST_F(SelectionOnABox, GroupsSelectEachElementOnceWithTheFirstTagsData)
{
    GkSelectionGroup group(context);
    GkTA<GkTopology*> picked(context);
    picked.Add(faces[1]);
    picked.Add(faces[3]);
    picked.Add(faces[1]);
    GkSArray<GkSelectionAuxData> aux(context);
    for (int i = 0; i < 3; ++i) {
        GkSelectionAuxData d;
        d.Words[0] = 100 + i;
        aux.Add(d);
    }
    ASSERT_EQ(1000, group.GenerateSelectionGroup(brep.get(), picked, &aux));
    ASSERT_EQ(3u, group.GetTags().GetSize());
    GkTA<GkFace*> found(context);
    GkTA<unsigned long> ordinals(context);
    GkSArray<GkSelectionAuxData> carried(context);
    ASSERT_EQ(1000, group.SelectFaces(brep.get(), found, ordinals, &carried));
    ASSERT_EQ(2u, found.GetSize());
    EXPECT_EQ(faces[1], found[0]);
    EXPECT_EQ(faces[3], found[1]);
    ASSERT_EQ(2u, carried.GetSize());
    EXPECT_EQ(100, carried[0].Words[0]);
    EXPECT_EQ(101, carried[1].Words[0]);

    GkSArray<GkSelectionAuxData> shorter(context);
    shorter.Add(GkSelectionAuxData());
    // The data list runs parallel to the picks, so one entry for three picks is refused.
    EXPECT_EQ(1001, group.GenerateSelectionGroup(brep.get(), picked, &shorter));

    // Copies are deep; ordinal groups hold plain numbers.
    GkSelectionGroup copy(context, group);
    ASSERT_EQ(3u, copy.GetTags().GetSize());
    EXPECT_NE(group.GetTags()[0], copy.GetTags()[0]);
    GkTA<unsigned long> numbers(context), back(context);
    numbers.Add(4);
    numbers.Add(9);
    // The two numbers replace the three tags copied from the group, giving one tag of kind 10 per
    // number.
    ASSERT_EQ(1000, copy.GenerateOrdinalSelectionGroup(numbers));
    ASSERT_EQ(1000, copy.SelectOrdinals(back));
    ASSERT_EQ(2u, back.GetSize());
    EXPECT_EQ(4u, back[0]);
    EXPECT_EQ(9u, back[1]);
    EXPECT_EQ(10, copy.GetTags()[1]->GetKind());
    group = copy;
    EXPECT_EQ(2u, group.GetTags().GetSize());

    GkTA<GkTopology*> pickedEdges(context);
    pickedEdges.Add(edges[0]);
    pickedEdges.Add(edges[2]);
    ASSERT_EQ(1000, group.GenerateSelectionGroup(brep.get(), pickedEdges, nullptr));
    GkTA<GkEdge*> foundEdges(context);
    unsigned long const second = 1;
    // The last argument limits the selection to the tag at that index. Index 1 yields edge 2,
    // which also shows that generating the group again discarded the two ordinal tags assigned
    // before.
    ASSERT_EQ(1000, group.SelectEdges(brep.get(), foundEdges, ordinals, nullptr, &second));
    ASSERT_EQ(1u, foundEdges.GetSize());
    EXPECT_EQ(edges[2], foundEdges[0]);
}

// Curves are found by attribute alone, so a curve without one is refused with 1006 and leaves no
// tag behind.
TEST(SelectionOfCurves, CurvesByTheirAttribute)
{
    GkContext context{1000, 200, 200, 200};
    GkSelectionGroup group(context);
    std::unique_ptr<GkCurve> plain(gktest::Line(context, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0)));
    std::unique_ptr<GkCurve> tagged(gktest::Line(context, GkVector3d(0, 1, 0), GkVector3d(1, 1, 0)));
    tagged->AddAttribute(Tag(context, 21, 4));
    EXPECT_EQ(1006, group.AddCurveSelection(plain.get()));
    ASSERT_EQ(1000, group.AddCurveSelection(tagged.get()));
    ASSERT_EQ(1u, group.GetTags().GetSize());
    GkSelectionTag const& tag = *group.GetTags()[0];
    EXPECT_EQ(9, tag.GetKind());
    GkTA<GkCurve*> curves(context);
    curves.Add(plain.get());
    // Starts at a value that is neither outcome, to show that the call writes it. Finding no curve
    // is no error: the status is 1000 and found is 0.
    int found = 5;
    unsigned long index = 0;
    ASSERT_EQ(1000, tag.SelectCurve(curves, found, index));
    EXPECT_EQ(0, found);
    curves.Add(tagged.get());
    ASSERT_EQ(1000, tag.SelectCurve(curves, found, index));
    EXPECT_EQ(1, found);
    EXPECT_EQ(1u, index);
    GkSelectionTag twice(context, tag);
    twice.AddAttribute(Tag(context, 22, 0));
    // A curve tag may hold just one attribute to be usable; a second one makes the selection fail
    // with 1001.
    EXPECT_EQ(1001, twice.SelectCurve(curves, found, index));
}

// Nothing is asserted after the delete: the test holds only a raw pointer to the group and does
// not free it, so a set that kept it alive would show up as a leak.
TEST(SelectionOfCurves, AFilletSetOwnsItsGroup)
{
    GkContext context{1000, 200, 200, 200};
    CFilletSet* set = new CFilletSet;
    set->SelectionGroup = new (context) GkSelectionGroup(context);
    GkTA<unsigned long> numbers(context);
    numbers.Add(3);
    ASSERT_EQ(1000, set->SelectionGroup->GenerateOrdinalSelectionGroup(numbers));
    delete set; // the leak checker sees the group go with it
}

} // namespace
