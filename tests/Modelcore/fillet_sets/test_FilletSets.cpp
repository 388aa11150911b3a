// Fillet sets as a host builds them: edges put in once, tangent chains with
// the law shared out by length, the circles shown on the model, the
// clean-up before rounding and the text file written and read back.

#include "GkAttribute.h"
#include "GkBSplineCurve.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkFace.h"
#include "GkInterface.h"
#include "GkSelectionTag.h"
#include "GkVertex.h"
#include "support/GkSolidFixtures.h"

#include "support/GkSeedReplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

// Runs the fillet set calls of the interface against a small box and checks the sets they leave,
// then the text format and the copy rules. The list holds bare pointers, so this holder deletes
// whatever is still in it when a test ends, and a set that a call takes out of the list needs
// another owner. The box tests share a fixture that collects the edges once and adds single edges
// with fixed settings. Status 1000 is expected for success and 1001 for a refused request.
struct Sets {
    GkTA<CFilletSet*> list{0, nullptr, 0};
    ~Sets()
    {
        for (unsigned long i = 0; i < list.GetSize(); ++i)
            delete list[i];
    }
};

struct FilletSetsOnABox : ::testing::Test {
    GkContext context{1000, 200, 200, 200};
    // Declared after the context, so it is destroyed before the context it was built in. The box
    // is centred on the origin and reaches from -1 to 1 along each axis.
    std::unique_ptr<GkBrep> brep{gktest::box(context, GkVector3d(0, 0, 0), 2.0)};
    // In the B-rep's own order: an edge index handed to the interface names the entry of the same
    // index here. Changing the topology makes this list stale.
    GkTA<GkEdge*> edges{context};
    GkTA<double> none{context};
    void SetUp() override
    {
        ASSERT_TRUE(brep);
        ASSERT_EQ(1000, brep->GetEdges(edges));
    }
    // The index goes in and out: -1 asks for a new set and comes back as its place in the list,
    // while a valid index adds to that set. With both law arrays empty, the constant radius
    // becomes the set's single radius.
    long Add(Sets& sets, unsigned long edge, int& index, long solver = 0)
    {
        return GkInterface::AddEdgeUnique(brep.get(), edge, sets.list, index, 0.5, none, none, 0, solver, 1.5, 0,
                                          0.0, 1.0, GkVector3d(0, 0, 0));
    }
    GkVector3d Mid(GkEdge* e) const
    {
        GkVector3d p;
        e->GetCurve()->EvaluatePoint(e->GetInterval().Evaluate(0.5), p);
        return p;
    }
};

TEST_F(FilletSetsOnABox, AddEdgeUniqueSettingsOnlyAndMoves)
{
    Sets sets;
    int index = -1;
    // An edge index far past the box's edges is no error here: the set is made with its settings
    // and its radius, but without a target.
    ASSERT_EQ(1000, GkInterface::AddEdgeUnique(brep.get(), 99999999UL, sets.list, index, 0.25, none, none, 2, 0,
                                               2.5, 1, 0.0, 1.0, GkVector3d(0, 0, 0)));
    ASSERT_EQ(0, index);
    ASSERT_EQ(1u, sets.list.GetSize());
    CFilletSet const& first = *sets.list[0];
    EXPECT_EQ(0u, first.Targets.GetSize());
    EXPECT_EQ(2, first.CrossSectionType);
    EXPECT_EQ(2.5, first.BlendScale);
    EXPECT_EQ(1, first.LawBlendingType);
    ASSERT_EQ(1u, first.Radii.GetSize());
    EXPECT_EQ(0.25, first.Radii[0]);

    // Edge 3 in two sets; added to a third, it leaves both.
    for (int i = 0; i < 2; ++i) {
        // Starting from -1 in each pass makes a new set each time, so these become sets 1 and 2
        // beside set 0, which has no target yet.
        int at = -1;
        ASSERT_EQ(1000, Add(sets, 3, at));
        sets.list[(unsigned long)at]->Targets.Add(CFilletTarget()); // a second, unrelated target
    }
    int into = 0;
    ASSERT_EQ(1000, Add(sets, 3, into));
    ASSERT_EQ(3u, sets.list.GetSize());
    // What remains in each of these sets is the default target added above, so losing edge 3
    // leaves one target and raises the modified flag.
    for (unsigned long s = 1; s < 3; ++s) {
        EXPECT_EQ(1, sets.list[s]->Modified);
        EXPECT_EQ(1u, sets.list[s]->Targets.GetSize());
    }
    ASSERT_EQ(1u, sets.list[0]->Targets.GetSize());
    EXPECT_EQ(3u, sets.list[0]->Targets[0].EdgeIndex);
    EXPECT_EQ(1, sets.list[0]->Targets[0].ObjectType);

    // The list holds three sets, so index 7 names none and the edge is refused.
    int beyond = 7;
    EXPECT_EQ(1001, Add(sets, 4, beyond));
}

TEST_F(FilletSetsOnABox, LawParametersAreFractions)
{
    Sets sets;
    int index = -1;
    GkTA<double> params(context), radii(context);
    // Positions along the edge go in on a scale from 0 to 100 and are kept as fractions: 50 comes
    // back as 0.5.
    for (double p : {0.0, 50.0, 100.0})
        params.Add(p);
    for (double r : {0.2, 0.4, 0.3})
        radii.Add(r);
    // With a radii array given, the constant radius 9.0 is not added to it: the set ends with
    // three radii, not four.
    ASSERT_EQ(1000, GkInterface::AddEdgeUnique(brep.get(), 2, sets.list, index, 9.0, params, radii, 0, 2, 1.5, 0,
                                               0.0, 1.0, Mid(edges[2])));
    CFilletSet& set = *sets.list[0];
    ASSERT_EQ(3u, set.Parameters.GetSize());
    EXPECT_EQ(0.0, set.Parameters[0]);
    EXPECT_EQ(0.5, set.Parameters[1]);
    EXPECT_EQ(1.0, set.Parameters[2]);
    ASSERT_EQ(3u, set.Radii.GetSize());

    GkTA<GkVector3d> points(context), derivs(context);
    GkTA<double> shown(context);
    // A law gives one circle for each of its entries. The middle one sits at fraction 0.5, so it
    // must lie at the edge's middle and carry the second radius, 0.4.
    ASSERT_EQ(1000, GkInterface::GetCirclesFromFilletSet(brep.get(), &set, points, shown, derivs));
    ASSERT_EQ(3u, points.GetSize());
    EXPECT_EQ(0.4, shown[1]);
    EXPECT_NEAR(0.0, (points[1] - Mid(edges[2])).Length(), 1e-12);

    // A constant set shows one circle at the picked point.
    set.SolverType = 0;
    // All three radii are still stored, but solver type 0 uses only the first, 0.2, and takes its
    // place from the target's selection point.
    ASSERT_EQ(1000, GkInterface::GetCirclesFromFilletSet(brep.get(), &set, points, shown, derivs));
    ASSERT_EQ(1u, points.GetSize());
    EXPECT_EQ(0.2, shown[0]);
    EXPECT_GT(derivs[0].Length(), 0.0);
    // This point lies off the box, so no circle can be placed on the edge from it.
    set.Targets[0].SelectionPoint = GkVector3d(5, 5, 5);
    EXPECT_EQ(1001, GkInterface::GetCirclesFromFilletSet(brep.get(), &set, points, shown, derivs));
    set.Targets[0].EdgeIndex = 40;
    EXPECT_EQ(1001, GkInterface::GetCirclesFromFilletSet(brep.get(), &set, points, shown, derivs));
}

TEST_F(FilletSetsOnABox, RemoveEdgeTakesTheFirstMatchOnly)
{
    Sets sets;
    int index = -1;
    ASSERT_EQ(1000, Add(sets, 5, index));
    // The duplicate goes straight into the array, because adding edge 5 through the interface
    // would first take the old target away.
    CFilletTarget again;
    again.ObjectType = 1;
    again.EdgeIndex = 5;
    sets.list[0]->Targets.Add(again);
    int unused = 0;
    ASSERT_EQ(1000, GkInterface::RemoveEdge(5, sets.list, unused));
    ASSERT_EQ(1u, sets.list[0]->Targets.GetSize());
    EXPECT_EQ(1, sets.list[0]->Modified);
}

TEST_F(FilletSetsOnABox, ChainOfThreeSharesTheLawFromThePickedEnd)
{
    // Split one edge at a third and two thirds: three collinear pieces.
    GkEdge* edge = edges[0];
    // Kept from before the splits, since both cuts are measured as fractions of the full edge.
    GkExtent1d const whole = edge->GetInterval();
    brep->SetEditInProgress(1);
    GkEdge *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr;
    GkVertex* v = nullptr;
    ASSERT_EQ(1000, brep->MakeVertexSplitEdge(edge, whole.Evaluate(1.0 / 3.0), a, b, v));
    // The first cut leaves a piece of one third and a piece of two thirds, in either order. Only
    // the longer one reaches past the middle or starts before it: if a ends at 1/3 the test fails
    // and b is taken, which holds the second cut at 2/3.
    GkEdge* rest = (a->GetInterval().GetMax() > whole.Evaluate(0.5)) ? a : b;
    ASSERT_EQ(1000, brep->MakeVertexSplitEdge(rest, whole.Evaluate(2.0 / 3.0), c, d, v));
    brep->SetEditInProgress(0);
    // The splits changed the B-rep's edges, so the indices and pointers collected in the set-up no
    // longer hold.
    edges.ReSet();
    ASSERT_EQ(1000, brep->GetEdges(edges));
    GkTA<GkEdge*> chain(context);
    GkTA<GkOrTy> orientations(context);
    ASSERT_EQ(1000, edges[0]->FindTangentEdgeString(3.0, chain, orientations));
    ASSERT_EQ(3u, chain.GetSize());
    unsigned long last = 0;
    // The interface takes an index, not a pointer. Picking an end of the chain, not its middle
    // piece, leaves just one direction for the law to run in.
    ASSERT_TRUE(edges.FindElement(chain[2], last));

    for (long solver : {0L, 2L}) {
        Sets sets;
        int index = -1;
        // Well off the box, so a pick that was kept can be told from a point computed on the edge.
        GkVector3d const pick(9, 9, 9);
        GkTA<double> params(context), radii(context);
        params.Add(0.0);
        params.Add(100.0);
        radii.Add(0.1);
        radii.Add(0.2);
        ASSERT_EQ(1000, GkInterface::AddEdgeString(brep.get(), last, sets.list, index, 0.3, params, radii, 0, solver,
                                                   1.5, 0, 0.0, 1.0, pick));
        ASSERT_EQ(1u, sets.list.GetSize());
        CFilletSet const& set = *sets.list[0];
        ASSERT_EQ(3u, set.Targets.GetSize());
        CFilletTarget const first = set.Targets.GetAt(0);
        EXPECT_EQ(last, first.EdgeIndex); // the picked end first
        // Three pieces of equal length cut the law at thirds. Target i runs from entry i to entry
        // i + 1, so the middle piece covers 1/3 to 2/3 and each piece starts where the one before
        // it ended.
        double const expect[4] = {0.0, 1.0 / 3.0, 2.0 / 3.0, 1.0};
        for (unsigned long i = 0; i < 3; ++i) {
            EXPECT_NEAR(expect[i], set.Targets.GetAt(i).StartLaw, 1e-9) << i;
            EXPECT_NEAR(expect[i + 1], set.Targets.GetAt(i).EndLaw, 1e-9) << i;
        }
        if (solver == 0)
            EXPECT_EQ(0.0, (first.SelectionPoint - pick).Length());
        else // a law over a chain takes a point of the edge itself
            EXPECT_LE(std::max({std::fabs(first.SelectionPoint.x), std::fabs(first.SelectionPoint.y),
                                std::fabs(first.SelectionPoint.z)}),
                      1.0 + 1e-12);
    }
    Sets sets;
    int index = -1;
    // Unlike adding a single edge, a chain needs a real edge to start from, so an index past the
    // end is refused.
    EXPECT_EQ(1001, GkInterface::AddEdgeString(brep.get(), 99, sets.list, index, 0.3, none, none, 0, 0, 1.5, 0, 0.0,
                                               1.0, GkVector3d(0, 0, 0)));
}

TEST_F(FilletSetsOnABox, CleanUpDropsTargetsTheRoundingCannotTake)
{
    // A plain box edge yields an edgeuse to round along, so the clean-up below has no cause to
    // drop it.
    EXPECT_NE(nullptr, my_get_fillet_edgeuse2(edges[0]));
    Sets sets;
    int index = -1;
    ASSERT_EQ(1000, Add(sets, 1, index));
    // Names an edge the box does not have. It goes into both sets, so that only the active flag
    // decides whether it is dropped.
    CFilletTarget beyond;
    beyond.ObjectType = 1;
    beyond.EdgeIndex = 50;
    sets.list[0]->Targets.Add(beyond);
    int other = -1;
    ASSERT_EQ(1000, Add(sets, 2, other));
    sets.list[1]->Targets.Add(beyond);
    sets.list[1]->Active = 0; // left alone
    my_cleanup_filletsets(brep.get(), sets.list);
    ASSERT_EQ(1u, sets.list[0]->Targets.GetSize());
    EXPECT_EQ(1u, sets.list[0]->Targets[0].EdgeIndex);
    EXPECT_EQ(2u, sets.list[1]->Targets.GetSize());
}

TEST_F(FilletSetsOnABox, ExtractingALoopEdgeTagsItAndDropsTheEmptySet)
{
    Sets sets;
    int index = -1;
    ASSERT_EQ(1000, Add(sets, 6, index));
    int second = -1;
    ASSERT_EQ(1000, Add(sets, 7, second));
    // The call before left the index of the new set in this variable, so edge 8 joins edge 7
    // there, and that set outlives the extraction.
    ASSERT_EQ(1000, Add(sets, 8, second));
    GkTA<GkEdge*> taken(context);
    CFilletSet* made = nullptr;
    ASSERT_EQ(1, CFilletSet::FindAndExtractLoopEdges(brep.get(), edges[6], sets.list, taken, made));
    // The extracted set is no longer in the list and belongs to the caller. It is taken over
    // before the assertions, which leave the test early when they fail.
    std::unique_ptr<CFilletSet> owned(made);
    ASSERT_NE(nullptr, made);
    ASSERT_EQ(1u, made->Targets.GetSize());
    EXPECT_EQ(6u, made->Targets[0].EdgeIndex);
    GkAttribute* const tag = made->Targets[0].GetTagAttribute();
    ASSERT_NE(nullptr, tag);
    EXPECT_EQ(110u, tag->GetAttributeID());
    // The target and the edge refer to the same attribute, so the edge can be found again through
    // its tag.
    EXPECT_EQ(tag, edges[6]->FindAttribute(110));
    EXPECT_EQ(1u, sets.list.GetSize()); // the first set emptied and went
    EXPECT_EQ(1u, taken.GetSize());
    // Edge 11 is in no set: nothing is extracted and the output pointer is reset to null. The
    // earlier set is still held by its owner above.
    EXPECT_EQ(0, CFilletSet::FindAndExtractLoopEdges(brep.get(), edges[11], sets.list, taken, made));
    EXPECT_EQ(nullptr, made);
    delete tag; // outlives its edge by design; whoever used it frees it
}

TEST(FilletSetFile, WrittenAndReadBack)
{
    // Must be a writable array, since mkstemp puts the generated name over the six X characters.
    // It also creates the file, and its descriptor is closed because the writer opens by path.
    char path[] = "/tmp/gk_fillet_sets_XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    Sets sets;
    CFilletSet* set = new CFilletSet;
    set->CrossSectionType = 3;
    // Thirds and sevenths have no finite binary or decimal form, so they show whether the text
    // carries enough digits to restore the same double.
    set->BlendScale = 1.0 / 3.0;
    set->SolverType = 2;
    set->Radii.Add(0.1);
    set->Radii.Add(2.0 / 7.0);
    set->Parameters.Add(0.0);
    set->Parameters.Add(1.0);
    CFilletTarget target;
    target.ObjectType = 1;
    target.EdgeIndex = 4;
    target.VertexIndex = 2;
    target.SelectionPoint = GkVector3d(1.0 / 3.0, -2.5, 1e-17);
    target.StartLaw = 1.0 / 3.0;
    target.EndLaw = 1.0;
    set->Targets.Add(target);
    sets.list.Add(set);
    // An untouched set, which pins the defaults in the text, such as Active=1 and BlendScale=1.5.
    sets.list.Add(new CFilletSet);
    CFilletSet::WriteToFile(path, sets.list, 0, 2, 1, 0, 3, 1);
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    // Compared character by character, spacing included. Most doubles are written with just the
    // digits needed to read back exactly, while StartLaw and EndLaw have six fixed decimals.
    EXPECT_EQ("Total FD=2, Start FD=0, Num FD=2, GlobalMerge=1, PartialMerge=0, Accuracy=3, BevelCorners=1\n"
              "\n\nFD#=0 Num Targets=1, Active=1, EvaluateFilletsNow=0\n"
              "        CrossSectionType=3, BlendScale=0.3333333333333333, SolverType=2, LawBlendingType=0\n"
              "        Num Radii=2  Num Parameters=2\n"
              "        R=0.1\n"
              "        R=0.2857142857142857\n"
              "        P=0\n"
              "        P=1\n"
              "       0) ObjectType=1, EdgeIndex=4, VertexIndex=2\n"
              "            SelectionPoint=0.3333333333333333,-2.5,1e-17, StartLaw=0.333333, EndLaw=1.000000\n"
              "\n\nFD#=1 Num Targets=0, Active=1, EvaluateFilletsNow=0\n"
              "        CrossSectionType=0, BlendScale=1.5, SolverType=0, LawBlendingType=0\n"
              "        Num Radii=0  Num Parameters=0\n",
              text.str());

    Sets back;
    back.list.Add(new CFilletSet); // replaced, and freed by the reader
    // Nine differs from every value in the file, so each output is seen to be overwritten.
    unsigned long start = 9, count = 9, accuracy = 9;
    int global = 9, partial = 9, bevel = 9;
    CFilletSet::ReadFromFile(path, back.list, start, count, global, partial, accuracy, bevel);
    EXPECT_EQ(0u, start);
    EXPECT_EQ(2u, count);
    EXPECT_EQ(1, global);
    EXPECT_EQ(0, partial);
    EXPECT_EQ(3u, accuracy);
    EXPECT_EQ(1, bevel);
    ASSERT_EQ(2u, back.list.GetSize());
    CFilletSet const& read = *back.list[0];
    EXPECT_EQ(3, read.CrossSectionType);
    EXPECT_EQ(1.0 / 3.0, read.BlendScale);
    ASSERT_EQ(2u, read.Radii.GetSize());
    EXPECT_EQ(2.0 / 7.0, read.Radii[1]);
    ASSERT_EQ(1u, read.Targets.GetSize());
    CFilletTarget const t = read.Targets.GetAt(0);
    EXPECT_EQ(4u, t.EdgeIndex);
    EXPECT_EQ(2u, t.VertexIndex);
    EXPECT_EQ(1.0 / 3.0, t.SelectionPoint.x);
    EXPECT_EQ(0.333333, t.StartLaw); // six decimals only
    // The tag is a pointer and is not part of the text, so a target read back has none.
    EXPECT_EQ(nullptr, t.TagAttribute);

    // A missing file changes nothing.
    std::remove(path);
    CFilletSet::ReadFromFile(path, back.list, start, count, global, partial, accuracy, bevel);
    EXPECT_EQ(2u, back.list.GetSize());
    EXPECT_EQ(3u, accuracy);
}

TEST(FilletSetFile, CountsBeyondTheFileReadAsNothing)
{
    char path[] = "/tmp/gk_fillet_sets_XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    // The header claims 900000000000 sets and the set 99999999999 targets, but the text ends right
    // there. Reserving memory from these counts would fail, so the reader must yield an empty
    // list.
    const char text[] = "Total FD=900000000000, Start FD=0, Num FD=1, GlobalMerge=0, PartialMerge=0, Accuracy=0, "
                        "BevelCorners=0\n\n\nFD#=0 Num Targets=99999999999, Active=1, EvaluateFilletsNow=0\n";
    // The size less one leaves the terminating null out of the file.
    ASSERT_EQ((ssize_t)(sizeof text - 1), write(fd, text, sizeof text - 1));
    close(fd);
    Sets back;
    unsigned long start = 0, count = 0, accuracy = 0;
    int global = 0, partial = 0, bevel = 0;
    CFilletSet::ReadFromFile(path, back.list, start, count, global, partial, accuracy, bevel);
    EXPECT_EQ(0u, back.list.GetSize());
    std::remove(path);
}

TEST(FilletSetCopies, CopyAndAssignment)
{
    GkContext context{1000, 200, 200, 200};
    CFilletSet a;
    a.Modified = 1;
    a.SolverType = 1;
    a.Radii.Add(0.5);
    CFilletTarget target;
    target.EdgeIndex = 3;
    a.Targets.Add(target);
    a.Targets[0].TagAttribute = reinterpret_cast<GkAttribute*>(&context); // only compared
    a.SelectionGroup = new (context) GkSelectionGroup(context);
    // Copy construction starts unmodified and without a selection group, yet its targets keep the
    // same tag pointers as the source.
    CFilletSet const b(a);
    EXPECT_EQ(0, b.Modified);
    EXPECT_EQ(nullptr, b.SelectionGroup);
    EXPECT_EQ(a.Targets[0].TagAttribute, b.Targets.GetDataArray()[0].TagAttribute); // shared
    CFilletSet c;
    c.Modified = 1;
    // Assignment follows other rules than construction: the targets lose their tags, and the
    // selection group is duplicated, so the two sets do not share one.
    c = a;
    EXPECT_EQ(1, c.Modified);
    EXPECT_EQ(1, c.SolverType);
    ASSERT_EQ(1u, c.Targets.GetSize());
    EXPECT_EQ(nullptr, c.Targets.GetDataArray()[0].TagAttribute);
    ASSERT_NE(nullptr, c.SelectionGroup);
    EXPECT_NE(a.SelectionGroup, c.SelectionGroup);
    // Assigning a set to itself must not empty its arrays before copying from them, or the single
    // radius would be lost.
    c = c;
    EXPECT_EQ(1u, c.Radii.GetSize());
    a.Targets[0].TagAttribute = nullptr;
}

} // namespace

#include "support/InterfaceFilesFuzzCheck.h"

#include <dirent.h>

namespace {

// The fuzzer's seeds and kept findings: read, written and read again alike.
TEST(InterfaceFilesFuzz, SeedsHoldTheProperty)
{
    // A positive result means the bytes passed the check; zero or less fails the test for that
    // seed.
    auto const check = [](const std::string& bytes) {
        EXPECT_GT(interfacefilesfuzz::Check(bytes.data(), bytes.size()), 0);
    };
    int const files = gktest_ReplaySeeds(std::string(GK_TEST_DATA_DIR) + "/interface_files_fuzz", check);
    // The replay returns how many files it ran. The lower bound keeps a missing or empty seed
    // directory from passing unnoticed.
    EXPECT_GE(files, 5);
}

} // namespace
