/*
 * Tests assemblies and their instances, then the collections keyed by number, by name or by
 * position with a colour. An assembly is shared by its instances and dies with the last one, so
 * the tests delete instances and not assemblies. Flattening walks an instance tree and hands
 * transformed copies to a receptacle; the recording receptacle here turns the walk into a string
 * of brackets and O's that can be compared in one line. The collection tests look at typed lookup,
 * ownership, bounding boxes and reading back written text.
 */
#include "TopologyFixtures.h"

#include "Modelcore/support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace topology_test;
using neutral_test::ExpectPoint;
using neutral_test::Matrix4;
using neutral_test::Text;

namespace {

// Keeps what it is passed and records the walk's structure.
class RecordingReceptacle : public QxSpxAssemblyEntityReceptacle {
public:
    // The receptacle owns what it was handed because WillTakeControl answers true; without these
    // deletes the flattened objects would leak.
    ~RecordingReceptacle()
    {
        for (QxSpxObject* o : kept)
            delete o;
    }
    bool WillTakeControl() override { return true; }
    long PassObject(QxSpxObject* object) override
    {
        kept.push_back(object);
        events += "O";
        return 1000;
    }
    // The bracket is recorded before the limit is checked, so a refused start still appears in
    // events. With maxStarts at 1000, start number 1001 is the first to fail.
    long StartAssembly(QxSpxAssemblyInstance const*) override
    {
        events += "(";
        return ++starts > maxStarts ? 1001 : 1000;
    }
    long EndAssembly(QxSpxAssemblyInstance const*) override
    {
        events += ")";
        return 1000;
    }
    std::vector<QxSpxObject*> kept;
    std::string events;
    unsigned long starts = 0;
    unsigned long maxStarts = ~0ul; // more assembly starts than this fail the walk
};

// Gives the name from the object's name attribute, or an empty string if it has none, so a missing
// name shows up as a plain comparison failure.
std::string NameOf(QxSpxObject const* object)
{
    QxSpxNameProperty const* name = FindAttribute<QxSpxNameProperty>(object->GetFirstAttribute());
    return name ? std::string(name->GetName().c_str()) : std::string();
}

TEST(QxSpxAssembly, LastInstanceDeletesTheAssembly)
{
    // There is no delete for the assembly itself: it belongs to its instances from the first one
    // on.
    QxSpxAssembly* assembly = new QxSpxAssembly;
    ASSERT_EQ(1000, assembly->AddObject(new QxSpxPoint(1, 2, 3)));
    QxSpxAssemblyInstance* first = new QxSpxAssemblyInstance(assembly);
    QxSpxAssemblyInstance* second = nullptr;
    // Copying an instance shares the definition instead of duplicating it: same assembly pointer,
    // instance count 2.
    ASSERT_EQ(1000, first->MakeCopy(second));
    EXPECT_EQ(assembly, second->GetAssembly());
    EXPECT_EQ(2, assembly->GetInstanceCount());
    delete first;
    EXPECT_EQ(1, assembly->GetInstanceCount());
    // The assembly must still hold its point after one of its two instances is gone.
    EXPECT_EQ(1, second->End() - second->Begin());
    delete second; // frees the assembly (the leak checker would tell otherwise)
}

TEST(QxSpxAssembly, BoxMovesWithTheTransformAndEmptyIsZero)
{
    // The assembly is on the heap although the instance is a local: the instance deletes it at the
    // end of the scope.
    QxSpxAssembly* empty = new QxSpxAssembly;
    QxSpxAssemblyInstance none(empty);
    minmaxbox box;
    ASSERT_EQ(1000, none.GetMinMaxBox(box));
    // An assembly without objects answers with a zero box and status 1000, not with an error. Pad
    // 0 is passed because there is no curve whose box would be widened.
    ExpectBox(box, 0, 0, 0, 0, 0, 0, 0.0);

    QxSpxAssembly* assembly = new QxSpxAssembly;
    ASSERT_EQ(1000, assembly->AddObject(new QxSpxStraight(0, 0, 0, 1, 1, 1)));
    QxSpxAssemblyInstance instance(assembly);
    ASSERT_EQ(1000, instance.GetMinMaxBox(box));
    ExpectBox(box, 0, 1, 0, 1, 0, 1);
    Matrix4 shift(kIdentity, 1, 0, 0);
    ASSERT_EQ(1000, instance.Transform(&shift.matrix));
    ASSERT_EQ(1000, instance.GetMinMaxBox(box));
    // The box follows the instance's transform: x goes from [0, 1] to [1, 2], y and z stay.
    ExpectBox(box, 1, 2, 0, 1, 0, 1);
    EXPECT_EQ(1000, instance.IsOkay());
    EXPECT_EQ(14, instance.GetMajorType());
}

TEST(QxSpxAssembly, ScaleByZeroIsRefusedAndScaleTwoDoubles)
{
    QxSpxAssembly* assembly = new QxSpxAssembly;
    ASSERT_EQ(1000, assembly->AddObject(new QxSpxPoint(1, 2, 3)));
    QxSpxAssemblyInstance instance(assembly);
    ReportCapture capture;
    // A zero scale would flatten the contents to a point and could not be undone. It is refused,
    // and the transform must be left as it was, which the next check confirms.
    EXPECT_EQ(1001, instance.Scale(0.0));
    EXPECT_TRUE(M_isrman(instance.GetTransform()));
    ASSERT_EQ(1000, instance.Scale(2.0));
    ASSERT_FALSE(M_isrman(instance.GetTransform()));
    point moved;
    A_trapoi(P(1, 2, 3), instance.GetTransform(), &moved);
    ExpectPoint(P(2, 4, 6), moved);
}

// An outer instance (shift by x + 10) of an assembly holding a curve and an
// inner instance (rotation by 90 degrees about z) of an assembly holding a
// point: the point gets the rotation first, then the shift.
struct NestedAssemblies {
    // The inner tree is finished first because it is added to the outer assembly as an ordinary
    // object. EXPECT is used since the ASSERT macros can't be used in a constructor.
    NestedAssemblies()
    {
        QxSpxAssembly* inner = new QxSpxAssembly;
        EXPECT_EQ(1000, inner->SetName(QxStdString("inner")));
        EXPECT_EQ(1000, inner->AddObject(new QxSpxPoint(1, 0, 0)));
        QxSpxAssemblyInstance* innerInstance = new QxSpxAssemblyInstance(inner);
        // The columns are the images of the axes: x goes to y, and y goes to -x.
        double const rotation[3][3] = {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}};
        Matrix4 turn(rotation, 0, 0, 0);
        EXPECT_EQ(1000, innerInstance->Transform(&turn.matrix));

        QxSpxAssembly* outer = new QxSpxAssembly;
        EXPECT_EQ(1000, outer->SetName(QxStdString("outer")));
        EXPECT_EQ(1000, outer->AddObject(new QxSpxStraight(0, 0, 0, 1, 0, 0)));
        EXPECT_EQ(1000, outer->AddObject(innerInstance));
        top = new QxSpxAssemblyInstance(outer);
        Matrix4 shift(kIdentity, 10, 0, 0);
        EXPECT_EQ(1000, top->Transform(&shift.matrix));
    }
    // Deleting the top instance is enough: it takes the outer assembly with it, which holds the
    // inner instance, which in turn is the last one of the inner assembly.
    ~NestedAssemblies() { delete top; }
    QxSpxAssemblyInstance* top;
};

TEST(QxSpxAssembly, FlatteningComposesTransformsInnerFirst)
{
    NestedAssemblies tree;
    RecordingReceptacle receptacle;
    ASSERT_EQ(1000, DisassembleAssemblyInstance(tree.top, receptacle));
    // Reads as: open outer, hand out the curve, open inner, hand out the point, close both. The
    // order matches the order of the AddObject calls, so kept[0] is the curve and kept[1] the
    // point.
    EXPECT_EQ("(O(O))", receptacle.events);
    ASSERT_EQ(2u, receptacle.kept.size());
    point a, b;
    ASSERT_EQ(1000, static_cast<QxSpxCurve*>(receptacle.kept[0])->GetEndPoints(a, b));
    ExpectPoint(P(10, 0, 0), a);
    ExpectPoint(P(11, 0, 0), b);
    ASSERT_EQ(1, receptacle.kept[1]->GetMajorType());
    minmaxbox box;
    ASSERT_EQ(1000, receptacle.kept[1]->GetMinMaxBox(box));
    // The opposite order would shift (1, 0, 0) to (11, 0, 0) first and then turn it to (0, 11, 0),
    // so these two numbers tell the orders apart.
    EXPECT_NEAR(10.0, box.xmin, 1e-12); // (1, 0, 0) turned to (0, 1, 0), then shifted
    EXPECT_NEAR(1.0, box.ymin, 1e-12);
    // Names go down and nested names are joined by the attribute merge.
    EXPECT_EQ("outer", NameOf(receptacle.kept[0]));
    EXPECT_EQ("outer: inner", NameOf(receptacle.kept[1]));
    // The assemblies' own objects are untouched.
    QxSpxCurve const* original = static_cast<QxSpxCurve const*>(*tree.top->Begin());
    // The walk hands out copies; the curve stored in the assembly must still start at the origin
    // and not at x = 10.
    ASSERT_EQ(1000, original->GetEndPoints(a, b));
    ExpectPoint(P(0, 0, 0), a);

    // The counter is another receptacle for the same walk and counts the objects passed, here the
    // curve and the point.
    QxAssemblyInstanceEntitiesCounter counter;
    ASSERT_EQ(1000, DisassembleAssemblyInstance(tree.top, counter));
    EXPECT_EQ(2u, counter.GetCount());
}

TEST(QxSpxAssembly, OwnNameAttributeKeepsTheAssemblyNameOut)
{
    QxSpxAssembly* assembly = new QxSpxAssembly;
    ASSERT_EQ(1000, assembly->SetName(QxStdString("A")));
    ASSERT_EQ(1000, assembly->AddObject(new QxSpxPoint(0, 0, 0)));
    QxSpxAssemblyInstance instance(assembly);
    // The name on the instance takes the place of the assembly's "A". The two are not joined to
    // "A: mine", unlike the names of nested assemblies in the test above.
    instance.AddAttribute(NewName("mine"));
    RecordingReceptacle receptacle;
    ASSERT_EQ(1000, DisassembleAssemblyInstance(&instance, receptacle));
    ASSERT_EQ(1u, receptacle.kept.size());
    EXPECT_EQ("mine", NameOf(receptacle.kept[0]));
}

// An instance of an assembly that places the assembly below it twice, levels
// deep, over an assembly that holds one point or nothing: 2^levels paths to
// the bottom in 2 * levels + 1 objects.
QxSpxAssemblyInstance* DoublingNesting(int levels, bool pointAtTheBottom)
{
    QxSpxAssembly* bottom = new QxSpxAssembly;
    if (pointAtTheBottom) {
        EXPECT_EQ(1000, bottom->AddObject(new QxSpxPoint(1, 2, 3)));
    }
    QxSpxAssemblyInstance* instance = new QxSpxAssemblyInstance(bottom);
    // Each round puts the current instance and a copy of it into a new assembly and goes on with
    // an instance of that. Two rounds make 1 + 2 + 2 = 5 instances but 4 paths to the bottom.
    for (int k = 0; k < levels; ++k) {
        QxSpxAssemblyInstance* second = nullptr;
        EXPECT_EQ(1000, instance->MakeCopy(second));
        QxSpxAssembly* level = new QxSpxAssembly;
        // From here on the new assembly holds both instances, so the caller has just the returned
        // one to delete.
        EXPECT_EQ(1000, level->AddObject(instance));
        EXPECT_EQ(1000, level->AddObject(second));
        instance = new QxSpxAssemblyInstance(level);
    }
    return instance;
}

// Beside two levels of doubling over a point, 40 levels of doubling over
// nothing: 2^40 paths that hand out no object. Each shared definition is
// looked at once and the empty nesting is passed over, so the walk holds the
// four points and the starts of the eight instances on their way.
TEST(QxSpxAssembly, NestingThatYieldsNothingIsPassedOver)
{
    QxSpxAssembly* top = new QxSpxAssembly;
    ASSERT_EQ(1000, top->AddObject(DoublingNesting(2, true)));
    ASSERT_EQ(1000, top->AddObject(DoublingNesting(40, false)));
    QxSpxAssemblyInstance instance(top);
    RecordingReceptacle receptacle;
    // Turns a walk that enters the empty branch into a quick failure instead of one that runs for
    // 2^40 steps.
    receptacle.maxStarts = 1000;
    ASSERT_EQ(1000, DisassembleAssemblyInstance(&instance, receptacle));
    // Eight opening brackets: the top instance, the head of the doubled nesting, its two children
    // and their four. The empty branch leaves no trace, not even a pair of brackets.
    EXPECT_EQ("((((O)(O))((O)(O))))", receptacle.events);
    ASSERT_EQ(4u, receptacle.kept.size());
    ExpectPoint(P(1, 2, 3), static_cast<QxSpxPoint*>(receptacle.kept[3])->GetPoint());

    // Only what yields nothing is passed over: 2^12 points all arrive.
    QxSpxAssemblyInstance* many = DoublingNesting(12, true);
    QxAssemblyInstanceEntitiesCounter counter;
    ASSERT_EQ(1000, DisassembleAssemblyInstance(many, counter));
    EXPECT_EQ(4096u, counter.GetCount());
    delete many;

    // The top instance itself is always opened, even when it yields nothing.
    QxSpxAssemblyInstance* empty = DoublingNesting(40, false);
    RecordingReceptacle none;
    ASSERT_EQ(1000, DisassembleAssemblyInstance(empty, none));
    // One pair of brackets for the instance that was passed in; the two instances below it yield
    // nothing and are not opened.
    EXPECT_EQ("()", none.events);
    delete empty;
}

// An assembly that places itself could never be flattened: the walk refuses
// it before the receptacle has seen anything, instead of recursing until the
// stack runs out.
TEST(QxSpxAssembly, AssemblyThatPlacesItselfIsRefused)
{
    QxSpxAssembly* outer = new QxSpxAssembly;
    QxSpxAssembly* inner = new QxSpxAssembly;
    ASSERT_EQ(1000, outer->AddObject(new QxSpxPoint(0, 0, 0)));
    // The outer assembly now has one instance here and gets a second one inside inner, which
    // closes the cycle.
    QxSpxAssemblyInstance* top = new QxSpxAssemblyInstance(outer);
    ASSERT_EQ(1000, outer->AddObject(new QxSpxAssemblyInstance(inner)));
    ASSERT_EQ(1000, inner->AddObject(new QxSpxAssemblyInstance(outer))); // outer, inner, outer, ...
    RecordingReceptacle receptacle;
    {
        ReportCapture capture;
        EXPECT_EQ(1001, DisassembleAssemblyInstance(top, receptacle));
        QxAssemblyInstanceEntitiesCounter counter;
        rmatrix none;
        M_inirma(&none);
        // The cast picks the overload that takes any object along with a starting matrix. It is a
        // second way into the walk and has to refuse the cycle too; the matrix is initialized
        // first because it is passed in.
        EXPECT_EQ(1001, DisassembleAssemblyInstance(static_cast<QxSpxObject const*>(top), counter, &none, nullptr));
        EXPECT_EQ(0u, counter.GetCount());
    }
    // The empty string shows that the refusal came before the first StartAssembly, although outer
    // holds a point that could have been handed out before the cycle was reached.
    EXPECT_EQ("", receptacle.events);
    EXPECT_TRUE(receptacle.kept.empty());
    // Breaking the cycle lets the last instance free both assemblies.
    inner->CleanMemory();
    // With the cycle intact the outer assembly would have two instances, and deleting this one
    // would leave both assemblies alive. Once inner is emptied, this is the last instance of
    // outer, and outer takes the remaining instance of inner with it.
    delete top;
}

TEST(QxSpxAssembly, DumpPrintsTheTree)
{
    NestedAssemblies tree;
    // The dump writes to standard output, so it is captured. Capturing ends before the comparison,
    // which lets a failure message reach the console.
    testing::internal::CaptureStdout();
    DumpAssemblyInstance(tree.top);
    std::string const out = testing::internal::GetCapturedStdout();
    // The top instance is shifted by 10 in x, yet its rows show the identity: the dump prints the
    // 3 by 3 part and not the shift. Nested instances are indented by two more spaces.
    EXPECT_EQ("Assembly Instance:\n[1 0 0 || 0 1 0 || 0 0 1 ]\n"
              "  Object:\n"
              "  Assembly Instance:\n  [0 -1 0 || 1 0 0 || 0 0 1 ]\n"
              "    Object:\n",
              out);
}

// ---------------------------------------------------------------------------
// Collections
// ---------------------------------------------------------------------------

TEST(QxSpxIgesCollection, TypedGettersAnswerByKind)
{
    // True makes the collection the owner of its objects, so those added with new are not deleted
    // here; false, used further down, makes it a borrower.
    QxSpxIgesCollection collection(true);
    ASSERT_EQ(1000, collection.AddObject(7, new QxSpxStraight(0, 0, 0, 1, 0, 0)));
    ASSERT_EQ(1000, collection.AddObject(3, new QxSpxPoint(1, 1, 1)));
    ASSERT_EQ(1000, collection.AddObject(5, NewPlateWithHole()));
    // A marker address that is compared but never dereferenced. It shows that a failed lookup
    // leaves the output argument alone instead of setting it to null.
    QxSpxSurface* sentinel = reinterpret_cast<QxSpxSurface*>(0x1);
    QxSpxSurface* surface = sentinel;
    EXPECT_EQ(1001, collection.GetSurface(7, surface));
    EXPECT_EQ(sentinel, surface);
    QxSpxCurve* curve = nullptr;
    EXPECT_EQ(1001, collection.GetCurve(9, curve));
    EXPECT_EQ(1000, collection.GetCurve(7, curve));
    ASSERT_NE(nullptr, curve);
    // Starts with the opposite of the expected answer, so the check fails unless the getter writes
    // the flag.
    bool isPoint = true;
    EXPECT_EQ(1000, collection.GetCurve(7, curve, isPoint));
    EXPECT_FALSE(isPoint);
    // A point counts as a success of this overload: status 1000, flag true and a null curve.
    // Callers must look at the flag before they use the curve.
    EXPECT_EQ(1000, collection.GetCurve(3, curve, isPoint));
    EXPECT_TRUE(isPoint);
    EXPECT_EQ(nullptr, curve);
    // The trimmed surface under key 5 is neither a curve nor a point, so the overload that accepts
    // both still refuses it.
    EXPECT_EQ(1001, collection.GetCurve(5, curve, isPoint));
    QxSpxTrimmedSurface* face = nullptr;
    EXPECT_EQ(1000, collection.GetTrimmedSurface(5, face));
    QxSpxPoint* p = nullptr;
    EXPECT_EQ(1000, collection.GetPoint(3, p));
    EXPECT_TRUE(collection.IsObjectPresent(5));
    EXPECT_FALSE(collection.IsObjectPresent(6));
    EXPECT_EQ(7, collection.GetObjectMajorType(5));
    // Key order.
    std::vector<unsigned int> keys;
    for (QxSpxIgesCollection::Entry const* it = collection.Begin(); it != collection.End(); ++it)
        keys.push_back(it->first);
    // The keys went in as 7, 3, 5 and come out ascending, so iteration does not follow the order
    // of insertion.
    EXPECT_EQ((std::vector<unsigned int>{3, 5, 7}), keys);
}

TEST(QxSpxIgesCollection, ReplacingUnderOneKeyKeepsTheSecond)
{
    QxSpxIgesCollection collection(true);
    ASSERT_EQ(1000, collection.AddObject(4, new QxSpxPoint(1, 0, 0)));
    QxSpxPoint* second = new QxSpxPoint(2, 0, 0);
    ASSERT_EQ(1000, collection.AddObject(4, second)); // the first is deleted (leak checker)
    // The range between Begin and End is contiguous, so the pointer difference is the number of
    // entries: one, not two.
    ASSERT_EQ(1, collection.End() - collection.Begin());
    QxSpxObject* found = nullptr;
    ASSERT_EQ(1000, collection.GetObject(4, found));
    EXPECT_EQ(second, found);
}

TEST(QxSpxIgesCollection, TransformingABorrowerCopiesFirst)
{
    // The line lives on the stack, so a collection that deleted it or moved it in place would
    // damage the caller's object.
    QxSpxStraight lent(0, 0, 0, 1, 0, 0);
    QxSpxIgesCollection collection(false);
    ASSERT_EQ(1000, collection.AddObject(1, &lent));
    Matrix4 shift(kIdentity, 0, 0, 2);
    ASSERT_EQ(1000, collection.Transform(&shift.matrix));
    // Transforming changes the ownership: the collection now holds its own copies and is
    // responsible for them, while the lent line stays where it was.
    EXPECT_TRUE(collection.OwnsObjects());
    point a, b;
    ASSERT_EQ(1000, lent.GetEndPoints(a, b));
    ExpectPoint(P(0, 0, 0), a);
    QxSpxCurve* moved = nullptr;
    ASSERT_EQ(1000, collection.GetCurve(1, moved));
    // The cast brings both sides to the same pointer type for the comparison; the stored curve
    // must be a different object from the lent one.
    EXPECT_NE(static_cast<QxSpxCurve*>(&lent), moved);
    ASSERT_EQ(1000, moved->GetEndPoints(a, b));
    ExpectPoint(P(0, 0, 2), a);

    QxSpxStraight named(0, 0, 0, 1, 0, 0);
    // The same rule for the collection keyed by name: the lent line stays at z = 0 and the stored
    // copy moves to z = 2.
    QxSpxVdafsCollection vdafs(false);
    ASSERT_EQ(1000, vdafs.AddObject(QxStdString("c"), &named));
    ASSERT_EQ(1000, vdafs.Transform(&shift.matrix));
    ASSERT_EQ(1000, named.GetEndPoints(a, b));
    ExpectPoint(P(0, 0, 0), a);
    bool isPoint = true;
    ASSERT_EQ(1000, vdafs.GetCurve(QxStdString("c"), moved, isPoint));
    ASSERT_EQ(1000, moved->GetEndPoints(a, b));
    ExpectPoint(P(0, 0, 2), a);
    QxSpxSurface* surface = nullptr;
    // A name that exists but belongs to a curve gets the same status as a name that is missing.
    EXPECT_EQ(1001, vdafs.GetSurface(QxStdString("c"), surface));
    EXPECT_EQ(1001, vdafs.GetSurface(QxStdString("missing"), surface));
}

TEST(QxSpxCollections, EmptyBoxesAreZeroAndBoxesUnite)
{
    minmaxbox box;
    QxSpxIgesCollection iges(true);
    QxSpxVdafsCollection vdafs(true);
    QxSpxColoredCollection colored;
    ASSERT_EQ(1000, iges.GetMinMaxBox(box));
    ExpectBox(box, 0, 0, 0, 0, 0, 0, 0.0);
    ASSERT_EQ(1000, vdafs.GetMinMaxBox(box));
    ExpectBox(box, 0, 0, 0, 0, 0, 0, 0.0);
    ASSERT_EQ(1000, colored.GetMinMaxBox(box));
    ExpectBox(box, 0, 0, 0, 0, 0, 0, 0.0);
    ASSERT_EQ(1000, iges.AddObject(2, new QxSpxStraight(0, 0, 0, 1, 0, 0)));
    ASSERT_EQ(1000, iges.AddObject(1, new QxSpxStraight(0, 5, 0, 0, 6, 0)));
    ASSERT_EQ(1000, iges.GetMinMaxBox(box));
    // One line spans x from 0 to 1 at y = 0, the other y from 5 to 6 at x = 0. Their union is [0,
    // 1] by [0, 6], widened by the default pad of 0.001.
    ExpectBox(box, 0, 1, 0, 6, 0, 0);
}

TEST(QxSpxColoredCollection, MixedObjectsRoundTripWithColoursInOrder)
{
    QxSpxColoredCollection colored;
    QxStdAutoPtr<QxSpxObject> line(new QxSpxStraight(0, 0, 0, 1, 0, 0));
    ASSERT_EQ(1000, colored.AddObject(1, line));
    // AddObject takes the object over and empties the caller's pointer. AddCopyOfObject below
    // leaves the face with the caller, who still frees it.
    EXPECT_EQ(nullptr, line.get());
    QxStdAutoPtr<QxSpxTrimmedSurface> face(NewPlateWithHole());
    ASSERT_EQ(1000, colored.AddCopyOfObject(2, face.get()));
    QxStdAutoPtr<QxSpxObject> point(new QxSpxPoint(1, 2, 3));
    ASSERT_EQ(1000, colored.AddObject(3, point));
    EXPECT_EQ(13, colored.GetMajorType());

    std::string const text = Text(&colored);
    // The text starts with the tag, the number of pairs and then colour and object for the first
    // pair.
    EXPECT_EQ(0u, text.find("QxSpxColoredCollection\n3\n1\nQxSpxStraight\n"));
    QxSpxStack ws;
    QxStdAutoPtr<QxSpxObject> back;
    neutral_test::StringInput input(text);
    QxLowLevelAsciiReader reader(true);
    reader.AttachInput(input);
    ASSERT_EQ(1000, UnSerialize(reader, ws(), back));
    ASSERT_NE(nullptr, back.get());
    ASSERT_EQ(13, back->GetMajorType());
    QxSpxColoredCollection* read = static_cast<QxSpxColoredCollection*>(back.get());
    ASSERT_EQ(3u, read->GetNumberObjects());
    // The expected major types in the order of insertion: curve, trimmed surface, point. The
    // colours are simply index plus one.
    int const majors[3] = {4, 7, 1};
    for (unsigned int i = 0; i < 3; ++i) {
        unsigned int color = 0;
        QxSpxObject* object = nullptr;
        ASSERT_EQ(1000, read->GetObject(i, color, object));
        EXPECT_EQ(i + 1, color);
        EXPECT_EQ(majors[i], object->GetMajorType());
    }
    // Writing the object that was read must give the same text again, which also covers the data
    // not compared one by one above.
    EXPECT_EQ(text, Text(read));

    // Copy and transform.
    QxSpxColoredCollection* copy = nullptr;
    ASSERT_EQ(1000, colored.MakeCopy(copy));
    QxStdAutoPtr<QxSpxColoredCollection> held(copy);
    Matrix4 shift(kIdentity, 0, 0, 1);
    ASSERT_EQ(1000, copy->Transform(&shift.matrix));
    unsigned int color = 0;
    QxSpxObject* object = nullptr;
    ASSERT_EQ(1000, copy->GetObject(2, color, object));
    minmaxbox box;
    ASSERT_EQ(1000, object->GetMinMaxBox(box));
    // The copy's point moves from z = 3 to z = 4 while the original below stays at 3, so the copy
    // shares no objects with its source.
    EXPECT_NEAR(4.0, box.zmin, 1e-9);
    ASSERT_EQ(1000, colored.GetObject(2, color, object));
    ASSERT_EQ(1000, object->GetMinMaxBox(box));
    EXPECT_NEAR(3.0, box.zmin, 1e-9);

    ReportCapture capture;
    // Three objects have the indices 0 to 2, so 3 is the first one out of range. It gets its own
    // status, 1005, instead of the 1001 used for failed lookups by key.
    EXPECT_EQ(1005, colored.GetObject(3, color, object));
}

TEST(QxSpxColoredCollection, MalformedTextsGiveStatuses)
{
    ReportCapture capture;
    // Any status but 1000 is accepted. The last case claims 2147483647 pairs and supplies one, so
    // the reader has to notice the end of the text and can't take the count at its word.
    struct Case {
        char const* name;
        char const* text;
    } const cases[] = {
        {"no count", "QxSpxColoredCollection\n"},
        {"negative count", "QxSpxColoredCollection\n-2\n"},
        {"count beyond the pairs", "QxSpxColoredCollection\n2\n1\nQxSpxPoint\n0 0 0\n"},
        {"negative colour", "QxSpxColoredCollection\n1\n-1\nQxSpxPoint\n0 0 0\n"},
        {"colour not a number", "QxSpxColoredCollection\n1\nred\nQxSpxPoint\n0 0 0\n"},
        {"null object", "QxSpxColoredCollection\n1\n1\nQxSpxObjectNull\n"},
        {"unknown tag", "QxSpxColoredCollection\n1\n1\nQxSpxWhatever\n"},
        {"huge count", "QxSpxColoredCollection\n2147483647\n1\nQxSpxPoint\n0 0 0\n"},
    };
    // The workspace is shared by the cases, whereas holder, input and reader are made anew for
    // each, so a failed read can't pass its reader state on to the next.
    QxSpxStack ws;
    for (Case const& c : cases) {
        QxStdAutoPtr<QxSpxObject> back;
        neutral_test::StringInput input(c.text);
        QxLowLevelAsciiReader reader(true);
        reader.AttachInput(input);
        EXPECT_NE(1000, UnSerialize(reader, ws(), back)) << c.name;
    }
}

} // namespace
