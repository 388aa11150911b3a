/*
 * Exercises the neutral object model from its vtable layout and attribute chains through
 * coordinate systems, text records and matrices to the circle corrector and the quadratic solver.
 * Most calls answer a status, with 1000 for success, and hand their result out through a
 * reference; what they allocate is put into an owning pointer by the test. Text turns an object
 * into its record and TextReader turns a record back into an object, so the serialization tests
 * chain the two. Transform4 supplies the matrices. ReportCounter keeps its state in statics behind
 * one process-wide callback, so no two may be alive at once.
 */
#include "QxSpxObject.h"
#include "support/MemoryStreams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

using ::testing::ExitedWithCode;

namespace {

// ---------------------------------------------------------------------------
// Helpers
// ---------------------------------------------------------------------------

typedef qxtest::MemoryInput StringInput;

// Reads one object from a text, the way the debug dumps are read.
struct TextReader {
    // The input is declared before the reader, so it already exists when it is attached here and
    // is destroyed after the reader. The text is moved into the input, which lets callers pass a
    // temporary.
    explicit TextReader(std::string text, bool comments = true) : input(std::move(text)), reader(comments)
    {
        reader.AttachInput(input);
    }
    long Read(QxStdAutoPtr<QxSpxObject>& object) { return UnSerialize(reader, stack(), object); }

    StringInput input;
    QxLowLevelAsciiReader reader;
    QxSpxStack stack;
};

// The serializer's status is handed out only to callers that ask for it; the others judge the
// result by the text alone.
std::string Text(QxSpxObject const* object, long* status = nullptr)
{
    QxStdString text;
    long s = SerializeToString(object, text);
    if (status)
        *status = s;
    EXPECT_EQ(1000, QxFOIsOkay(text));
    return std::string(text.c_str());
}

// Counts the reports of one code while alive.
class ReportCounter {
public:
    // The callback is a plain function pointer that receives nothing but the code, hence the
    // static state. Construction sets the count back to zero, so only reports made from here on
    // are counted.
    explicit ReportCounter(long watched)
    {
        s_watched = watched;
        s_count = 0;
        gkos_SetErrorCallback(&ReportCounter::Seen);
    }
    // Unregisters the callback, so later tests do not go on counting.
    ~ReportCounter() { gkos_SetErrorCallback(nullptr); }
    int Count() const { return s_count; }

private:
    static void Seen(long code)
    {
        if (code == s_watched)
            ++s_count;
    }
    static inline long s_watched = 0;
    static inline int s_count = 0;
};

// A 4 by 4 transform on the stack: rotation by 90 degrees about z, then a translation.
struct Transform4 {
    // The rows point into values, so a test may change values after construction and the matrix
    // shows it. A copy would still point into the source's values; use the object where it was
    // built. With rotate and a translation of (0, 0, 5), the point (1, 0, 0) goes to (0, 1, 5).
    Transform4(double tx, double ty, double tz, bool rotate = false)
    {
        for (int i = 0; i < 4; ++i) {
            rows[i] = values[i];
            for (int j = 0; j < 4; ++j)
                values[i][j] = (i == j) ? 1.0 : 0.0;
        }
        if (rotate) {
            values[0][0] = 0.0;
            values[0][1] = -1.0;
            values[1][0] = 1.0;
            values[1][1] = 0.0;
        }
        values[0][3] = tx;
        values[1][3] = ty;
        values[2][3] = tz;
        // These are the last indices and not the counts: 3 stands for four rows or columns.
        matrix.last_row = 3;
        matrix.last_col = 3;
        matrix.rows = rows;
        matrix.kind = 0;
        matrix.band = 4;
    }
    double values[4][4];
    double* rows[4];
    rmatrix matrix;
};

// A tolerance of 0 asks for exact equality, which some tests use where the arithmetic has no
// rounding.
void ExpectPoint(point const& p, double x, double y, double z, double tolerance = 1e-12)
{
    EXPECT_NEAR(x, p.x, tolerance);
    EXPECT_NEAR(y, p.y, tolerance);
    EXPECT_NEAR(z, p.z, tolerance);
}

// The vtable slot of a virtual member function under the LP64 C++ ABI.
template <class F>
std::uintptr_t Slot(F member)
{
    // An Itanium member function pointer is two words: the function or table entry, then the
    // adjustment of this. Another layout stops the build here instead of giving wrong slots.
    static_assert(sizeof(F) == 2 * sizeof(std::uintptr_t), "Itanium member pointer");
    std::uintptr_t raw[2];
    std::memcpy(raw, &member, sizeof raw);
    // For a virtual function the first word is the byte offset into the vtable plus 1. With 8-byte
    // pointers, slot 2 lies at offset 16 and is stored as 17, and (17 - 1) / 8 gives 2 again. The
    // result means nothing for a function that is not virtual.
    return (raw[0] - 1) / sizeof(void*);
}

// A numbered entity identifier of a test format.
class TestId : public QxIdentifierNumbers {
public:
    explicit TestId(unsigned int number) : QxIdentifierNumbers(number) {}
    QxTranslatorCode GetConcreteType() const override { return static_cast<QxTranslatorCode>(0); }
    long MakeSameType(QxAbstractIdentifier*& id) const override
    {
        // The new identifier belongs to the caller and starts with number 0, not with this one's
        // number.
        id = new TestId(0);
        return 1000;
    }
};

} // namespace

// ---------------------------------------------------------------------------
// Slot order
// ---------------------------------------------------------------------------

TEST(QxSpxObjectSlots, RootAndAttributeSlotsAreInTheirPlaces)
{
    // Under this ABI a virtual destructor takes two table entries, so a class that declares its
    // destructor first has its next virtual function at slot 2. Inserting or reordering virtual
    // functions breaks these numbers.
    EXPECT_EQ(2u, Slot(&QxSpxObject::IsOkay));
    EXPECT_EQ(3u, Slot(&QxSpxObject::GetMajorType));
    // MakeCopy is overloaded, and the cast selects the virtual one that hands out a QxSpxObject.
    EXPECT_EQ(4u, Slot(static_cast<long (QxSpxObject::*)(QxSpxObject*&) const>(&QxSpxObject::MakeCopy)));
    EXPECT_EQ(5u, Slot(&QxSpxObject::GetMinMaxBox));
    EXPECT_EQ(6u, Slot(&QxSpxObject::Transform));
    EXPECT_EQ(7u, Slot(&QxSpxObject::Serialize));
    EXPECT_EQ(8u, Slot(&QxSpxObject::UnSerialize));
    EXPECT_EQ(2u, Slot(&QxSpxAttribute::GetType));
    EXPECT_EQ(3u, Slot(&QxSpxAttribute::MakeCopySingle));
    EXPECT_EQ(2u, Slot(&QxInternalStringOutput::PutChar));
    EXPECT_EQ(3u, Slot(&QxInternalStringOutput::PutString));
    // Overrides keep the root's slots.
    EXPECT_EQ(4u, Slot(static_cast<long (QxSpxPoint::*)(QxSpxObject*&) const>(&QxSpxPoint::MakeCopy)));
    EXPECT_EQ(2u, Slot(&QxSpxTransformedObject::IsOkay));
}

TEST(QxSpxObjectDeathTest, RootBodiesEndTheProcess)
{
    // Overrides nothing, so the calls below reach the root's own bodies.
    struct Bare : QxSpxObject {
    };
    Bare bare;
    QxSpxObject* copy = nullptr;
    Transform4 t(0, 0, 0);
    char const* message = "Abstract base function should never be called";
    // Each EXPECT_EXIT runs its statement in a child process, which has to exit with code 1 and
    // print the message to stderr; the test itself goes on.
    EXPECT_EXIT(bare.GetMajorType(), ExitedWithCode(1), message);
    EXPECT_EXIT(bare.MakeCopy(copy), ExitedWithCode(1), message);
    EXPECT_EXIT(bare.Transform(&t.matrix), ExitedWithCode(1), message);
    // The two text slots of the root write and read nothing.
    EXPECT_EQ("", Text(&bare));
}

// ---------------------------------------------------------------------------
// Attribute chains
// ---------------------------------------------------------------------------

TEST(QxSpxAttributeChain, SecondOfAKindIsReportedOncePerExistingOneAndStillAppended)
{
    QxSpxPoint object(0, 0, 0);
    QxSpxColor* first = new QxSpxColor(1, 0, 0);
    object.AddAttribute(first);
    object.AddAttribute(new QxSpxNameProperty);
    object.AddAttribute(new QxSpxColor(0, 1, 0));
    // Created after the second colour was added, so that one's report is not counted. The third
    // colour then meets two existing ones, which gives the count of 2.
    ReportCounter reports(2339);
    QxSpxColor* last = new QxSpxColor(0, 0, 1);
    object.AddAttribute(last);
    EXPECT_EQ(2, reports.Count());
    EXPECT_EQ(first, FindAttribute<QxSpxColor>(object.GetFirstAttribute()));
    // Walks to the last node: colour, name, colour, colour take three steps, and the walk has to
    // end on the colour that was reported.
    QxSpxAttribute const* a = object.GetFirstAttribute();
    int n = 0;
    for (; a->GetNextAttribute(); a = a->GetNextAttribute())
        ++n;
    EXPECT_EQ(3, n);
    EXPECT_EQ(last, a);
}

TEST(QxSpxAttributeChain, RemovingHeadMiddleAndStrangers)
{
    QxSpxPoint object(0, 0, 0);
    QxSpxAttribute* a = new QxSpxColor;
    QxSpxAttribute* b = new QxSpxLevel;
    QxSpxAttribute* c = new QxSpxLabel;
    object.AddAttribute(a);
    object.AddAttribute(b);
    object.AddAttribute(c);

    QxSpxBlankedProperty stranger;
    // The stranger was never in the chain and lives on the stack, so removal has to answer null
    // and leave the chain alone.
    EXPECT_EQ(nullptr, object.RemoveAttribute(&stranger));

    QxStdAutoPtr<QxSpxAttribute> head(object.RemoveAttribute(a));
    EXPECT_EQ(a, head.get());
    // Removal hands the node back to the caller. Were its link not cleared, freeing it could take
    // the remaining nodes along.
    EXPECT_EQ(nullptr, a->GetNextAttribute());
    EXPECT_EQ(b, object.GetFirstAttribute());
    // With a gone the chain is b, c, so this takes the tail and b has to become the last node.
    QxStdAutoPtr<QxSpxAttribute> tail(object.RemoveAttribute(c));
    EXPECT_EQ(c, tail.get());
    EXPECT_EQ(nullptr, b->GetNextAttribute());
}

TEST(QxSpxAttributeChain, LongChainsAreCopiedAndDeletedWithoutDeepRecursion)
{
    // Deep enough to overflow the stack if each node were handled by a nested call.
    int const count = 300000;
    QxSpxAttribute* built = nullptr;
    QxSpxAttribute* last = nullptr;
    for (int i = 0; i < count; ++i) {
        QxSpxLineFont* node = new QxSpxLineFont;
        node->SetLineFont(i);
        if (!built)
            built = node;
        else
            last->AddAttribute(node); // appended at the known tail: no long walk
        last = node;
    }
    QxSpxPoint big(0, 0, 0);
    // Hands the finished chain to the object in one call; adding the nodes through the object
    // would search the growing chain for duplicates each time.
    big.ResetAttributes(built);
    QxSpxObject* bigCopy = nullptr;
    ASSERT_EQ(1000, big.MakeCopy(bigCopy));
    QxStdAutoPtr<QxSpxObject> owner(bigCopy);
    int n = 0;
    long lastFont = -1;
    for (QxSpxAttribute const* a = bigCopy->GetFirstAttribute(); a; a = a->GetNextAttribute()) {
        ++n;
        lastFont = static_cast<QxSpxLineFont const*>(a)->GetLineFont();
    }
    EXPECT_EQ(count, n);
    // The fonts were numbered 0 to 299999 in chain order, so the last one read shows that the copy
    // has kept the order at its end.
    EXPECT_EQ(count - 1, lastFont);
    // Both chains are deleted with their objects at the end of the scope.
}

TEST(QxSpxAttributeChain, MimicAndResetReplaceTheWholeChain)
{
    QxSpxPoint source(0, 0, 0), target(0, 0, 0);
    QxSpxNameProperty* name = new QxSpxNameProperty;
    ASSERT_EQ(1000, name->SetName("bracket"));
    source.AddAttribute(name);
    source.AddAttribute(new QxSpxColor(0.25, 0.5, 0.75));
    target.AddAttribute(new QxSpxLevel);

    ASSERT_EQ(1000, target.MimicAttributes(&source));
    QxSpxNameProperty const* copiedName = FindAttribute<QxSpxNameProperty>(target.GetFirstAttribute());
    ASSERT_NE(nullptr, copiedName);
    // A different node and, below, a different text buffer: the copy has to share nothing with the
    // source, as each object deletes its own chain.
    EXPECT_NE(name, copiedName);
    EXPECT_STREQ("bracket", copiedName->GetName().c_str());
    EXPECT_NE(name->GetName().c_str(), copiedName->GetName().c_str());
    // The level was there before the call, so its absence shows that the old chain was replaced
    // and not extended.
    EXPECT_EQ(nullptr, FindAttribute<QxSpxLevel>(target.GetFirstAttribute()));
    QxSpxColor const* colour = FindAttribute<QxSpxColor>(target.GetFirstAttribute());
    ASSERT_NE(nullptr, colour);
    EXPECT_EQ(0.75, colour->GetBlue());

    // The cast selects the overload that takes a chain. An empty chain is valid input and clears
    // the target.
    ASSERT_EQ(1000, target.MimicAttributes(static_cast<QxSpxAttribute const*>(nullptr)));
    EXPECT_EQ(nullptr, target.GetFirstAttribute());

    ReportCounter reports(2339);
    target.AddAttribute(new QxSpxColor);
    // Unlike MimicAttributes this adds to what is there. The target holds one colour, so the
    // copied colour causes one report and the copied name none.
    ASSERT_EQ(1000, target.AddMimickedAttributes(source.GetFirstAttribute()));
    EXPECT_EQ(1, reports.Count());
}

namespace {

// The returned node has no owner until it is added to an object.
QxSpxNameProperty* Name(char const* text)
{
    QxSpxNameProperty* name = new QxSpxNameProperty;
    EXPECT_EQ(1000, name->SetName(text));
    return name;
}

// Type numbers of a chain, in order.
std::vector<int> Types(QxSpxAttribute const* chain)
{
    // The numbers met in these tests are 1 for a colour, 2 for a name, 5 for a level, 7 for a
    // label, 10 for a blanked property and 11 for an identifier.
    std::vector<int> types;
    for (; chain; chain = chain->GetNextAttribute())
        types.push_back(chain->GetType());
    return types;
}

} // namespace

TEST(MergeAttributeLists, NamesJoinAndThePreferredChainWinsOtherKinds)
{
    QxSpxPoint first(0, 0, 0), second(0, 0, 0);
    first.AddAttribute(Name("A"));
    first.AddAttribute(new QxSpxColor(1, 0, 0));
    second.AddAttribute(new QxSpxColor(0, 0, 1));
    second.AddAttribute(Name("B"));

    for (bool preferFirst : {true, false}) {
        QxSpxAttribute* merged = nullptr;
        ASSERT_EQ(1000, MergeAttributeLists(first.GetFirstAttribute(), second.GetFirstAttribute(), preferFirst,
                                            merged));
        QxStdAutoPtr<QxSpxAttribute> owner(merged);
        // The first chain holds its name before its colour, yet the merged chain starts with the
        // colour: the result does not follow the order of that input.
        EXPECT_EQ((std::vector<int>{1, 2}), Types(merged));
        QxSpxColor const* colour = FindAttribute<QxSpxColor>(merged);
        // Preferring the first chain keeps its (1, 0, 0), so red is 1; otherwise the second
        // chain's (0, 0, 1) wins and red is 0. The joined name below keeps first before second
        // either way.
        EXPECT_EQ(preferFirst ? 1.0 : 0.0, colour->GetRed());
        EXPECT_STREQ("A: B", FindAttribute<QxSpxNameProperty>(merged)->GetName().c_str());
    }

    // Starts as a non-null value that is never dereferenced, so the null afterwards can only have
    // been written by the call.
    QxSpxAttribute* none = reinterpret_cast<QxSpxAttribute*>(&first);
    ASSERT_EQ(1000, MergeAttributeLists(nullptr, nullptr, true, none));
    EXPECT_EQ(nullptr, none);
}

TEST(MergeAttributeLists, TakesTheLastOfAKindAndCombinesIdentifiers)
{
    QxSpxPoint first(0, 0, 0), second(0, 0, 0);
    QxSpxLevel* early = new QxSpxLevel;
    ASSERT_EQ(1000, early->SetLevel(3));
    QxSpxLevel* late = new QxSpxLevel;
    ASSERT_EQ(1000, late->SetLevel(7));
    // The two levels are added in this order on purpose: the later one, 7, has to win, and the
    // merged attribute holds it alone and not both numbers.
    first.AddAttribute(early);
    first.AddAttribute(late);
    ASSERT_EQ(1000, AddId(new TestId(10), &first));
    ASSERT_EQ(1000, AddId(new TestId(20), &second));

    QxSpxAttribute* merged = nullptr;
    ASSERT_EQ(1000, MergeAttributeLists(first.GetFirstAttribute(), second.GetFirstAttribute(), true, merged));
    QxStdAutoPtr<QxSpxAttribute> owner(merged);
    EXPECT_EQ((std::vector<int>{5, 11}), Types(merged));
    QxStdVector<unsigned int> const& levels = FindAttribute<QxSpxLevel>(merged)->GetLevels();
    ASSERT_EQ(1u, levels.size());
    EXPECT_EQ(7u, levels[0]);
    QxIdentifierNumbers const* id =
        dynamic_cast<QxIdentifierNumbers const*>(FindAttribute<QxSpxIdProperty>(merged)->GetId());
    ASSERT_NE(nullptr, id);
    // Identifiers are combined and not chosen by preference: although the first chain is
    // preferred, the second one's 20 stays the identifier and the first one's 10 becomes its
    // owner.
    EXPECT_EQ(20u, id->GetDE());
    ASSERT_EQ(1u, id->GetOwningDEs().size());
    EXPECT_EQ(10u, id->GetOwningDEs()[0]);
}

TEST(AddId, ASecondIdentifierBecomesTheOwnerOfTheFirst)
{
    QxSpxPoint object(0, 0, 0);
    // AddId is given a heap object to keep, while CopyAndAddId takes a temporary and has to copy
    // it.
    ASSERT_EQ(1000, AddId(new TestId(5), &object));
    ASSERT_EQ(1000, CopyAndAddId(TestId(9), &object));
    // Both calls together leave a single identifier attribute: 5 stays the number and 9 is listed
    // as its owner.
    EXPECT_EQ((std::vector<int>{11}), Types(object.GetFirstAttribute()));
    QxIdentifierNumbers const* id =
        dynamic_cast<QxIdentifierNumbers const*>(FindAttribute<QxSpxIdProperty>(object.GetFirstAttribute())->GetId());
    ASSERT_NE(nullptr, id);
    EXPECT_EQ(5u, id->GetDE());
    ASSERT_EQ(1u, id->GetOwningDEs().size());
    EXPECT_EQ(9u, id->GetOwningDEs()[0]);
}

TEST(QxSpxTemporaryAttributes, RemovesWhatItAddedAndKeepsTheRestInOrder)
{
    QxSpxPoint object(0, 0, 0);
    QxSpxAttribute* kept1 = new QxSpxColor;
    QxSpxAttribute* kept2 = new QxSpxLabel;
    object.AddAttribute(kept1);
    {
        QxSpxTemporaryAttributes scope(&object);
        ASSERT_EQ(1000, scope.AddAttribute(new QxSpxBlankedProperty));
        ASSERT_EQ(1000, scope.AddIdAttribute(TestId(4)));
        // Added while the scope is open, behind the two temporary nodes. The scope therefore has
        // to remove exactly its own nodes; cutting the chain back to its earlier length would lose
        // this one.
        object.AddAttribute(kept2);
        EXPECT_EQ((std::vector<int>{1, 10, 11, 7}), Types(object.GetFirstAttribute()));
    }
    EXPECT_EQ((std::vector<int>{1, 7}), Types(object.GetFirstAttribute()));
    EXPECT_EQ(kept1, object.GetFirstAttribute());
    EXPECT_EQ(kept2, kept1->GetNextAttribute());
}

TEST(QxSpxProperties, SettersAndCopiesKeepTheirData)
{
    QxSpxDoublesProperty doubles;
    QxStdVector<double> values;
    values.push_back(1.5);
    ASSERT_EQ(1000, QxFOIsOkay(values));
    // Forms 5000 to 9999 are accepted with both ends included. The values just outside are
    // refused, and the empty list afterwards shows that a refused call stores nothing.
    EXPECT_EQ(1001, doubles.SetDoubles(4999, values));
    EXPECT_EQ(1001, doubles.SetDoubles(10000, values));
    EXPECT_EQ(0u, doubles.GetDoubles().size());
    EXPECT_EQ(1000, doubles.SetDoubles(5000, values));
    EXPECT_EQ(1000, doubles.SetDoubles(9999, values));
    EXPECT_EQ(9999u, doubles.GetForm());

    QxSpxLevel level;
    ASSERT_EQ(1000, level.AddLevel(1));
    ASSERT_EQ(1000, level.AddLevel(2));
    ASSERT_EQ(1000, level.AddLevel(3));
    // SetLevel replaces the three levels added before; an empty vector passed to SetLevels then
    // clears the list.
    ASSERT_EQ(1000, level.SetLevel(7));
    ASSERT_EQ(1u, level.GetLevels().size());
    EXPECT_EQ(7u, level.GetLevels()[0]);
    ASSERT_EQ(1000, level.SetLevels(QxStdVector<unsigned int>()));
    EXPECT_EQ(0u, level.GetLevels().size());

    Transform4 t(4, 5, 6, true);
    QxSpxTransformProperty transform(&t.matrix);
    QxSpxAttribute* copy = nullptr;
    ASSERT_EQ(1000, transform.MakeCopySingle(copy));
    QxStdAutoPtr<QxSpxAttribute> owner(copy);
    QxSpxTransformProperty const* same = static_cast<QxSpxTransformProperty const*>(copy);
    // The property exposes the upper three rows only: the first three columns as orientation and
    // the fourth as position.
    for (unsigned i = 0; i < 3; ++i) {
        for (unsigned j = 0; j < 3; ++j)
            EXPECT_EQ(t.values[i][j], same->GetOrientation(i, j));
        EXPECT_EQ(t.values[i][3], same->GetPosition(i));
    }

    QxSpxIdProperty id(new TestId(1));
    id.SetId(new TestId(2)); // the first one is freed (leak check)
    EXPECT_EQ(2u, static_cast<QxIdentifierNumbers*>(id.GetId())->GetDE());
}

// ---------------------------------------------------------------------------
// Coordinate systems
// ---------------------------------------------------------------------------

TEST(QxCoordinateSystem, SetUpRefusesLeftHandedAndParallelAxes)
{
    QxCoordinateSystem s;
    point o = QxMakePoint(0, 0, 0);
    // The cross product of x and y is +z, so a third axis along -z makes the system left-handed.
    EXPECT_EQ(1001, s.SetSystem(o, QxMakeVector(1, 0, 0), QxMakeVector(0, 1, 0), QxMakeVector(0, 0, -1)));
    EXPECT_NE(1000, s.SetSystem(o, QxMakeVector(1, 0, 0), QxMakeVector(2, 0, 0)));
    // The second axis is slightly off perpendicular. Taking away its part along x, (0.001, 0, 0),
    // leaves (0, 1, 0), which the next line expects.
    EXPECT_EQ(1000, s.SetSystemTolerantly(o, QxMakeVector(1, 0, 0), QxMakeVector(1e-3, 1, 0)));
    ExpectPoint(s.GetYAxis(), 0, 1, 0);
}

TEST(QxCoordinateSystem, PerpendicularVectorsAndCylindricalCoordinates)
{
    point a, b;
    // A zero vector has no direction to be perpendicular to, so it is refused.
    EXPECT_EQ(1001, FindTwoPerpendicularVectors(QxMakeVector(0, 0, 0), a, b));
    ASSERT_EQ(1000, FindTwoPerpendicularVectors(QxMakeVector(0, 0, 5), a, b));
    // The results are unit vectors whatever the input's length, and a x b points along the input:
    // (0, 1, 0) x (-1, 0, 0) is +z.
    ExpectPoint(a, 0, 1, 0);
    ExpectPoint(b, -1, 0, 0);
    ASSERT_EQ(1000, FindTwoPerpendicularVectors(QxMakeVector(2, 0, 0), a, b));
    ExpectPoint(a, 0, 0, 1);
    ExpectPoint(b, 0, -1, 0);

    QxCoordinateSystem s;
    ASSERT_EQ(1000, s.SetSystem(QxMakePoint(1, 1, 1), QxMakeVector(0, 1, 0), QxMakeVector(-1, 0, 0),
                                QxMakeVector(0, 0, 1)));
    point p;
    // Local (0, 2, 5) lies at (1, 1, 1) + 2 (-1, 0, 0) + 5 (0, 0, 1) = (-1, 1, 6). Seen from the
    // system that is a quarter turn from its x axis; the angle is in degrees.
    s.LocalToGlobal(0, 2, 5, p);
    double angle = 0, radius = 0, height = 0;
    ASSERT_EQ(1000, s.GlobalToLocalCylindrical(p, angle, radius, height));
    EXPECT_NEAR(90.0, angle, 1e-9);
    EXPECT_NEAR(2.0, radius, 1e-12);
    EXPECT_NEAR(5.0, height, 1e-12);
}

TEST(QxCoordinateSystem, FarPointsGiveTheirHeightWithoutEndingTheProcess)
{
    QxCoordinateSystem s;
    ASSERT_EQ(1000, s.SetSystem(QxMakePoint(1e7, -3e7, 2e7), QxMakeVector(1, 1, 0), QxMakeVector(-1, 1, 0),
                                QxMakeVector(0, 0, 1)));
    double height = 0;
    // The point is some 8e7 away sideways, but only the 12.5 along z may count. The two overloads
    // have to agree, the second returning the height directly.
    EXPECT_EQ(1000, s.DistanceAlongZAxis(QxMakePoint(5e7, 4e7, 2e7 + 12.5), height));
    EXPECT_NEAR(12.5, height, 1e-6);
    EXPECT_NEAR(12.5, s.DistanceAlongZAxis(QxMakePoint(5e7, 4e7, 2e7 + 12.5)), 1e-6);
}

TEST(QxCoordinateSystem, RefusedTransformsLeaveTheSystemUntouched)
{
    QxCoordinateSystem s;
    ASSERT_EQ(1000, s.SetStandardSystem(QxMakePoint(1, 2, 3)));
    Transform4 mirror(5, 0, 0);
    // Turning z around would make the system left-handed, so the plain overload refuses it. The
    // origin checked next would have moved to x = 6 had the translation been applied first.
    mirror.values[2][2] = -1.0;
    EXPECT_EQ(1001, s.Transform(&mirror.matrix));
    ExpectPoint(s.GetOrigin(), 1, 2, 3);
    ExpectPoint(s.GetZAxis(), 0, 0, 1);

    Transform4 uneven(0, 0, 0);
    // Scales of 2, 2 and 3 cannot be given as the single scale this overload hands out.
    uneven.values[0][0] = uneven.values[1][1] = 2.0;
    uneven.values[2][2] = 3.0;
    double scale = 0;
    EXPECT_EQ(1001, s.Transform(&uneven.matrix, scale));
    ExpectPoint(s.GetOrigin(), 1, 2, 3);

    double sx = 0, sy = 0, sz = 0;
    // The overload with three scales accepts the same mirror and reports it as a negative z scale.
    // The origin goes from (1, 2, 3) to (1 + 5, 2, -3).
    ASSERT_EQ(1000, s.Transform(&mirror.matrix, sx, sy, sz));
    EXPECT_NEAR(-1.0, sz, 1e-12);
    ExpectPoint(s.GetOrigin(), 6, 2, -3);

    Transform4 turn(0, 0, 10, true);
    ASSERT_EQ(1000, s.Transform(&turn.matrix));
    ExpectPoint(s.GetXAxis(), 0, 1, 0);
}

TEST(MakeScalingTransform, NearOneIsExactlyOneAndZeroIsRefused)
{
    QxSpxStack stack;
    rmatrix* m = nullptr;
    // A factor within rounding of one has to be snapped, since the next line compares exactly and
    // 1 + 1e-13 is a different double.
    ASSERT_EQ(1000, MakeScalingTransform(stack(), 1.0 + 1e-13, m));
    EXPECT_EQ(1.0, m->rows[3][3]);
    EXPECT_EQ(1005, MakeScalingTransform(stack(), 0.0, m));
}

// ---------------------------------------------------------------------------
// Text form
// ---------------------------------------------------------------------------

TEST(QxSpxSerialize, ExactTextOfNullAndPointRecords)
{
    EXPECT_EQ("QxSpxObjectNull\n", Text(nullptr));
    QxSpxPoint p(1, 0.5, 1e-20);
    EXPECT_EQ("QxSpxPoint\n1 0.5 1e-20\n", Text(&p));

    QxStdString text("head ");
    ASSERT_EQ(1000, QxFOIsOkay(text));
    // The text is appended to what the string already holds and does not replace it.
    ASSERT_EQ(1000, SerializeToString(&p, text));
    ASSERT_EQ(1000, QxFOIsOkay(text));
    EXPECT_STREQ("head QxSpxPoint\n1 0.5 1e-20\n", text.c_str());

    // Starts with an object in the pointer to show that reading a null record succeeds and empties
    // it.
    QxStdAutoPtr<QxSpxObject> read(new QxSpxPoint(1, 1, 1));
    TextReader reader("QxSpxObjectNull\n");
    EXPECT_EQ(1000, reader.Read(read));
    EXPECT_EQ(nullptr, read.get());
}

TEST(QxSpxSerialize, NumbersAreWrittenInTheCFormUnderAnyLocale)
{
    QxSpxPoint p(1.25, -2.5, 1e21);
    std::string expected = "QxSpxPoint\n1.25 -2.5 1e+21\n";
    // The same locale is spelled differently from system to system, so each spelling is tried. The
    // probe only asks whether it exists and is freed at once.
    char const* names[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"};
    char const* found = nullptr;
    for (char const* name : names) {
        locale_t probe = newlocale(LC_NUMERIC_MASK, name, static_cast<locale_t>(0));
        if (probe) {
            freelocale(probe);
            found = name;
            break;
        }
    }
    if (!found)
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    QxTempLocale german(found);
    EXPECT_EQ(expected, Text(&p));
}

TEST(QxSpxSerialize, CommentsAndLeadingWhiteSpaceAreSkipped)
{
    QxStdAutoPtr<QxSpxObject> read;
    // Also shows that line breaks do not matter: the values stand on the tag's line, where the
    // writer starts a new one. Skipping the comment depends on TextReader's default argument.
    TextReader reader("  \n /* a dump */ QxSpxPoint 1 2 3\n");
    ASSERT_EQ(1000, reader.Read(read));
    ASSERT_NE(nullptr, read.get());
    EXPECT_EQ(1, read->GetMajorType());
    ExpectPoint(static_cast<QxSpxPoint*>(read.get())->GetPoint(), 1, 2, 3, 0);
}

TEST(QxSpxSerialize, RoundTripsAreByteForByte)
{
    QxCoordinateSystem placed;
    ASSERT_EQ(1000, placed.SetSystem(QxMakePoint(0.1, -2.75, 1e-7), QxMakeVector(0.6, 0.8, 0),
                                     QxMakeVector(-0.8, 0.6, 0), QxMakeVector(0, 0, 1)));
    QxSpxCoordinateSystem system(placed);
    // The comparison is between texts and not doubles. A third is written with 15 digits and loses
    // its last bits, but writing the value read gives the same text again.
    QxSpxPoint p(1.0 / 3.0, -1e300, 123456789.123);

    // An object passed to the constructor is only borrowed: two wrappers share this stack object.
    // One handed over through AssumeObject is owned, which is why nested gets a heap copy.
    QxSpxTransformedObject empty(&p);
    QxSpxTransformedObject moved(&p);
    Transform4 turn(1.5, -2, 1.0 / 7.0, true);
    ASSERT_EQ(1000, moved.Transform(&turn.matrix));
    QxSpxTransformedObject nothing(nullptr);

    QxStdAutoPtr<QxSpxObject> nestedInner;
    {
        QxSpxObject* copy = nullptr;
        ASSERT_EQ(1000, moved.MakeCopy(copy));
        nestedInner.reset(copy);
    }
    QxSpxTransformedObject nested(nullptr);
    nested.AssumeObject(nestedInner);
    ASSERT_EQ(1000, nested.Transform(&turn.matrix));

    QxSpxObject const* objects[] = {&p, &system, &empty, &moved, &nothing, &nested};
    for (QxSpxObject const* object : objects) {
        std::string written = Text(object);
        QxStdAutoPtr<QxSpxObject> read;
        TextReader reader(written);
        ASSERT_EQ(1000, reader.Read(read)) << written;
        ASSERT_NE(nullptr, read.get());
        EXPECT_EQ(object->GetMajorType(), read->GetMajorType());
        EXPECT_EQ(written, Text(read.get()));
    }
    // Without an object or a transform the record holds the null tag and an empty matrix, whose
    // last indices are -1.
    EXPECT_EQ("QxSpxTransformedObject\nQxSpxObjectNull\n-1 -1 0\nfull\n", Text(&nothing));
}

TEST(QxSpxSerialize, FilesAreWrittenTruncatedAndReadBack)
{
    std::string name = ::testing::TempDir() + "neutral_round_trip.qxo";
    QxSpxPoint p(4, 5, 6);
    QxStdString file(name.c_str());
    ASSERT_EQ(1000, QxFOIsOkay(file));
    ASSERT_EQ(1000, Serialize(&p, file));
    ASSERT_EQ(1000, Serialize(&p, file));
    QxSpxStack stack;
    QxStdAutoPtr<QxSpxObject> read;
    ASSERT_EQ(1000, UnSerialize(file, stack(), read));
    ExpectPoint(static_cast<QxSpxPoint*>(read.get())->GetPoint(), 4, 5, 6, 0);
    std::remove(name.c_str());
    QxStdString missing((::testing::TempDir() + "no/such/dir/x.qxo").c_str());
    ASSERT_EQ(1000, QxFOIsOkay(missing));
    // The directory does not exist, so the file cannot be opened; writing and reading answer
    // different codes for that.
    EXPECT_EQ(2004, Serialize(&p, missing));
    EXPECT_EQ(1001, UnSerialize(missing, stack(), read));
}

struct MalformedCase {
    char const* text;
    // The expected status, except that 1000 in the table stands for "some failure, whichever it
    // is".
    long status;
};

TEST(QxSpxSerialize, MalformedTextsAnswerAStatus)
{
    // The cases cover a missing or unknown tag, values cut short or not numeric, a left-handed
    // system, and matrix sizes that are negative, too small or far too large. A size beyond 32
    // bits answers 1007 instead of 1001. The last case checks that a failure inside a nested
    // object reaches the outer one.
    MalformedCase const cases[] = {
        {"", 1001},
        {"QxSpxConic\n", 1001},
        {"NoSuchTag 1 2 3", 1001},
        {"QxSpxPoint\n1 2", 1001},
        {"QxSpxPoint\n1 x 3", 1001},
        {"QxSpxCoordinateSystem\n0 0 0\n1 0 0\n0 1 0\n0 0 -1\n", 1001},
        {"QxSpxCoordinateSystem\n0 0 0\n1 0 0\n", 1001},
        {"QxSpxTransformedObject\n", 1001},
        {"QxSpxTransformedObject\nQxSpxObjectNull\n-5 3 4\n", 1001},
        {"QxSpxTransformedObject\nQxSpxObjectNull\n3 -1 4\n", 1001},
        {"QxSpxTransformedObject\nQxSpxObjectNull\n2 2 4\n1 0 0 0 1 0 0 0 1 full", 1001},
        {"QxSpxTransformedObject\nQxSpxObjectNull\n2000000000 2000000000 4\n", 1001},
        {"QxSpxTransformedObject\nQxSpxObjectNull\n99999999999 3 4\n", 1007},
        {"QxSpxTransformedObject\nQxSpxObjectNull\n3 3 4\n1 0 0 0\n0 1", 1001},
        {"QxSpxTransformedObject\nQxSpxPoint\n1 2 3\n3 3 4\n1 0 0 0\n0 1 0 0\n0 0 1 0\n0 0 0 1e", 1000},
        {"QxSpxTransformedObject\nQxSpxTransformedObject\nNoSuchTag\n", 1001},
    };
    for (MalformedCase const& c : cases) {
        QxStdAutoPtr<QxSpxObject> read;
        TextReader reader(c.text);
        long status = reader.Read(read);
        if (c.status == 1000)
            EXPECT_NE(1000, status) << c.text;
        else
            EXPECT_EQ(c.status, status) << c.text;
    }
}

// ---------------------------------------------------------------------------
// Matrices
// ---------------------------------------------------------------------------

TEST(QxSpxSerializeMatrix, ReadsIntoItsRowsAndRefusesLargerDimensions)
{
    Transform4 written(1.0 / 3.0, 2, 3, true);
    written.matrix.kind = 2;
    QxStdString text;
    {
        QxInternalStringOutput output(text);
        ASSERT_EQ(1000, Serialize(written.matrix, output));
    }
    ASSERT_EQ(1000, QxFOIsOkay(text));
    // The header gives the two last indices and the band. The 31 characters are 6 for the header
    // line and 25 for the first row with its trailing blank; the line break after it is not
    // compared.
    EXPECT_EQ(0, std::strncmp("3 3 4\n0 -1 0 0.333333333333333 \n", text.c_str(), 31));

    Transform4 target(0, 0, 0);
    {
        StringInput input(text.c_str());
        QxLowLevelAsciiReader reader(false);
        reader.AttachInput(input);
        ASSERT_EQ(1000, UnSerialize(reader, target.matrix));
    }
    // The kind was set to 2 for writing while the target started with 0, so it must have come from
    // the text.
    EXPECT_EQ(2, target.matrix.kind);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(written.values[i][j], target.values[i][j], 1e-15);

    // A 3 by 3 matrix cannot take a 4 by 4 record: nothing is written into it.
    double small[3][3] = {{9, 9, 9}, {9, 9, 9}, {9, 9, 9}};
    double* rows[3] = {small[0], small[1], small[2]};
    // Last indices of 2 make this a 3 by 3 matrix. The nines are markers: an unchanged one below
    // shows that the sizes were checked before a value was stored.
    rmatrix m = {2, 2, rows, 0, 3};
    StringInput input(text.c_str());
    QxLowLevelAsciiReader reader(false);
    reader.AttachInput(input);
    EXPECT_EQ(1001, UnSerialize(reader, m));
    EXPECT_EQ(2, m.last_row);
    EXPECT_EQ(9.0, small[0][0]);

    written.matrix.kind = 7;
    QxStdString bad;
    QxInternalStringOutput output(bad);
    // The writer refuses a kind it does not know, so such a record is not produced in the first
    // place.
    EXPECT_EQ(1001, Serialize(written.matrix, output));
}

// ---------------------------------------------------------------------------
// Points, coordinate-system objects, transformed objects
// ---------------------------------------------------------------------------

TEST(QxSpxPoint, TransformBoxAndCopy)
{
    QxSpxPoint p(1, 2, 3);
    p.AddAttribute(new QxSpxColor(0.5, 0.5, 0.5));
    Transform4 shift(1, 2, 3);
    // (1, 2, 3) shifted by itself is (2, 4, 6). The box of a point has no extent, so its minimum
    // and maximum agree on each axis.
    ASSERT_EQ(1000, p.Transform(&shift.matrix));
    minmaxbox box;
    ASSERT_EQ(1000, p.GetMinMaxBox(box));
    EXPECT_EQ(2.0, box.xmin);
    EXPECT_EQ(2.0, box.xmax);
    EXPECT_EQ(6.0, box.zmin);
    EXPECT_EQ(6.0, box.zmax);
    QxSpxPoint* copy = nullptr;
    ASSERT_EQ(1000, p.MakeCopy(copy));
    QxStdAutoPtr<QxSpxObject> owner(copy);
    ExpectPoint(copy->GetPoint(), 2, 4, 6, 0);
    ASSERT_NE(nullptr, FindAttribute<QxSpxColor>(copy->GetFirstAttribute()));
    EXPECT_EQ(1, copy->GetMajorType());
}

TEST(QxSpxCoordinateSystem, TransformAndSystemTransform)
{
    QxSpxCoordinateSystem object;
    ASSERT_EQ(1000, object.SetStandardGlobalSystem());
    EXPECT_EQ(2, object.GetMajorType());
    Transform4 turn(0, 0, 5, true);
    ASSERT_EQ(1000, object.Transform(&turn.matrix));
    ExpectPoint(object.GetOrigin(), 0, 0, 5);
    ExpectPoint(object.GetXAxis(), 0, 1, 0);
    ExpectPoint(object.GetYAxis(), -1, 0, 0);

    QxSpxPoint p(1, 0, 0);
    // Takes the point's coordinates as local to the system: 1 along its x axis (0, 1, 0) from the
    // origin (0, 0, 5) gives (0, 1, 5).
    ASSERT_EQ(1000, p.SystemTransform(object.GetSystem()));
    ExpectPoint(p.GetPoint(), 0, 1, 5);
}

TEST(QxSpxTransformedObject, ComposesTransformsAndLeavesItsObjectAlone)
{
    QxSpxPoint p(1, 0, 0);
    QxSpxTransformedObject wrapped(&p);
    EXPECT_EQ(0, wrapped.GetMajorType());
    EXPECT_EQ(1000, wrapped.IsOkay());
    Transform4 turn(0, 0, 0, true);
    Transform4 shift(10, 0, 0);
    ASSERT_EQ(1000, wrapped.Transform(&turn.matrix));
    // The order matters: turning (1, 0, 0) gives (0, 1, 0) and shifting that gives (10, 1, 0). The
    // other way round would end at (0, 11, 0), which the box below would show.
    ASSERT_EQ(1000, wrapped.Transform(&shift.matrix));
    ExpectPoint(p.GetPoint(), 1, 0, 0, 0);
    minmaxbox box;
    ASSERT_EQ(1000, wrapped.GetMinMaxBox(box));
    EXPECT_NEAR(10.0, box.xmin, 1e-12);
    EXPECT_NEAR(1.0, box.ymin, 1e-12);
    EXPECT_NEAR(1.0, box.ymax, 1e-12);
}

TEST(QxSpxTransformedObject, WithoutAnObjectAnswersNullPointer)
{
    QxSpxTransformedObject empty(nullptr);
    minmaxbox box;
    EXPECT_EQ(1006, empty.IsOkay());
    EXPECT_EQ(1006, empty.GetMinMaxBox(box));
    QxSpxObject* copy = nullptr;
    // Copying an empty wrapper is not an error; the copy is just as empty and answers 1006 too.
    ASSERT_EQ(1000, empty.MakeCopy(copy));
    QxStdAutoPtr<QxSpxObject> owner(copy);
    EXPECT_EQ(1006, copy->IsOkay());
}

TEST(QxSpxTransformedObject, ACopyOwnsACopyOfTheObject)
{
    QxStdAutoPtr<QxSpxObject> copy;
    Transform4 shift(0, 0, 7);
    {
        QxStdAutoPtr<QxSpxObject> inner(new QxSpxPoint(1, 2, 3));
        QxSpxTransformedObject source(nullptr);
        source.AssumeObject(inner);
        source.AddAttribute(new QxSpxBlankedProperty);
        ASSERT_EQ(1000, source.Transform(&shift.matrix));
        QxSpxObject* made = nullptr;
        ASSERT_EQ(1000, source.MakeCopy(made));
        copy.reset(made);
        EXPECT_NE(source.GetObject(), static_cast<QxSpxTransformedObject*>(made)->GetObject());
    }
    // The source and its object are gone; the copy still reaches its own.
    QxSpxTransformedObject* t = static_cast<QxSpxTransformedObject*>(copy.get());
    // The blanked property added to the source is not carried over, unlike the colour of a copied
    // QxSpxPoint.
    EXPECT_EQ(nullptr, t->GetFirstAttribute());
    minmaxbox box;
    ASSERT_EQ(1000, t->GetMinMaxBox(box));
    // The copy keeps the transform as well as the object: z is 3 in the point and 7 is added by
    // the shift.
    EXPECT_NEAR(10.0, box.zmin, 1e-12);
}

TEST(QxSpxAnnotation, CopiesOwnTheirTextsAndTheTextFormHoldsOnlyTheTag)
{
    char narrow[] = "NOTE";
    wchar_t wide[] = L"N\u00d6TE";
    char second[] = "sub";
    point zero = QxMakePoint(0, 0, 0);
    // The first argument chooses between the texts: with false the narrow one is copied and the
    // wide one dropped even though it is given, with true the wide one is kept.
    QxSpxAnnotationText plain(false, narrow, wide, 1, 2, 3, 4, zero, 5, second, nullptr, 6, 7, zero);
    QxSpxAnnotationText wideText(true, nullptr, wide, 1, 2, 3, 4, zero, 5, nullptr, nullptr, 6, 7, zero);
    EXPECT_EQ(nullptr, plain.GetWideText());
    EXPECT_STREQ("NOTE", plain.GetText());
    EXPECT_NE(narrow, plain.GetText());
    EXPECT_EQ(nullptr, wideText.GetText());
    EXPECT_EQ(4, qx_wstrlen(wideText.GetWideText()));

    QxSpxAnnotation annotation;
    QxStdVector<QxSpxAnnotationText*> texts;
    texts.push_back(&plain);
    texts.push_back(&wideText);
    QxStdVector<point> anchors;
    anchors.push_back(QxMakePoint(1, 0, 0));
    QxStdVector<QxStdString> strings;
    strings.push_back(QxStdString("s"));
    ASSERT_EQ(1000, QxFOIsOkay(texts));
    ASSERT_EQ(1000, QxFOIsOkay(anchors));
    ASSERT_EQ(1000, QxFOIsOkay(strings));
    QxCoordinateSystem placement;
    ASSERT_EQ(1000, placement.SetStandardGlobalSystem());
    ASSERT_EQ(1000, annotation.Set(1, placement, texts, anchors, 2, strings));

    QxStdAutoPtr<QxSpxAnnotation> copy;
    {
        QxSpxAnnotation* made = nullptr;
        ASSERT_EQ(1000, annotation.MakeCopy(made));
        copy.reset(made);
    }
    ASSERT_EQ(2u, copy->GetTexts().size());
    EXPECT_NE(annotation.GetTexts()[0], copy->GetTexts()[0]);
    EXPECT_NE(annotation.GetTexts()[0]->GetText(), copy->GetTexts()[0]->GetText());
    EXPECT_STREQ("NOTE", copy->GetTexts()[0]->GetText());
    EXPECT_EQ(0, std::wcscmp(wide, copy->GetTexts()[1]->GetWideText()));

    Transform4 shift(0, 3, 0);
    // Moves the anchors and the placement together, so the annotation stays in one piece.
    ASSERT_EQ(1000, copy->Transform(&shift.matrix));
    ExpectPoint(copy->GetAnchorPoints()[0], 1, 3, 0, 0);
    ExpectPoint(copy->GetSystem().GetOrigin(), 0, 3, 0, 0);

    EXPECT_EQ("QxSpxAnnotation\n", Text(&annotation));
    QxStdAutoPtr<QxSpxObject> read;
    TextReader reader(Text(&annotation));
    ASSERT_EQ(1000, reader.Read(read));
    ASSERT_EQ(3, read->GetMajorType());
    // The record is the tag alone, so reading it gives a valid annotation without texts or
    // anchors.
    EXPECT_EQ(0u, static_cast<QxSpxAnnotation*>(read.get())->GetTexts().size());
    EXPECT_EQ(0u, static_cast<QxSpxAnnotation*>(read.get())->GetAnchorPoints().size());
}

// ---------------------------------------------------------------------------
// Circle parameterization corrector
// ---------------------------------------------------------------------------

TEST(QxNurbsCircleParameterizationCorrector, SectorsFollowTheSpan)
{
    double const degree = 3.141592653589793 / 180.0;
    // Angles go in as radians. A sector spans at most 90 degrees: exactly 90 gives one sector,
    // 90.0001 gives two of 45.00005 each, and a full circle gives four.
    QxNurbsCircleParameterizationCorrector quarter(0.0, 90.0 * degree);
    EXPECT_EQ(1000, quarter.IsOkay());
    EXPECT_EQ(1u, quarter.GetNumberSectors());
    QxNurbsCircleParameterizationCorrector justOver(0.0, 90.0001 * degree);
    EXPECT_EQ(2u, justOver.GetNumberSectors());
    EXPECT_NEAR(45.00005 * degree, justOver.GetSectorSize(), 1e-15);
    QxNurbsCircleParameterizationCorrector full(0.0, 2.0 * 3.141592653589793);
    EXPECT_EQ(4u, full.GetNumberSectors());
    // An empty span and one of two full turns are both refused, and the constructor's verdict is
    // read through IsOkay.
    EXPECT_EQ(1001, QxNurbsCircleParameterizationCorrector(1.0, 1.0).IsOkay());
    EXPECT_EQ(1001, QxNurbsCircleParameterizationCorrector(0.0, 720.0 * degree).IsOkay());
}

TEST(QxNurbsCircleParameterizationCorrector, AnglesMapToSectorParameters)
{
    double const start = 0.3;
    double const end = 0.3 + 2.0 * 3.141592653589793;
    QxNurbsCircleParameterizationCorrector c(start, end);
    double const theta = c.GetSectorSize();
    // Start values that no correct answer below has, so a call that left them unset would be
    // noticed.
    unsigned k = 9;
    double t = -1, s = -1;
    // An angle 0.005 before the start is taken as the start itself, while one 0.02 before it is
    // out of range. NaN has to be refused as well, though it compares false with either limit.
    ASSERT_EQ(1000, c.FindSectorAndParameter(start - 0.005, k, t));
    EXPECT_EQ(0u, k);
    EXPECT_EQ(0.0, t);
    EXPECT_EQ(1020, c.FindSectorAndParameter(start - 0.02, k, t));
    EXPECT_EQ(1020, c.FindSectorAndParameter(std::nan(""), k, t));

    ASSERT_EQ(1000, c.FindSectorAndParameter(start + 2.5 * theta, k, t));
    // The third sector starts at 2 theta, which leaves t = theta / 2. By symmetry the middle of an
    // arc is also the middle of its NURBS parameter, hence 0.5.
    EXPECT_EQ(2u, k);
    ASSERT_EQ(1000, c.CorrectForNurbsParameterization(t, s));
    EXPECT_NEAR(0.5, s, 1e-9);

    // The end angle, and angles a rounding step past it, stay in the last sector.
    for (double angle : {end, start + 4.0 * theta, end + 0.005}) {
        // Plain division would put the end angle in a fifth sector, index 4, with t = 0. It has to
        // stay in sector 3 with t equal to the whole sector size.
        ASSERT_EQ(1000, c.FindSectorAndParameter(angle, k, t));
        EXPECT_EQ(3u, k);
        EXPECT_NEAR(theta, t, 1e-12);
        ASSERT_EQ(1000, c.CorrectForNurbsParameterization(t, s));
        EXPECT_NEAR(1.0, s, 1e-9);
    }

    // The corrected parameter puts the NURBS point on the exact one.
    ASSERT_EQ(1000, c.FindSectorAndParameter(start + 0.4, k, t));
    ASSERT_EQ(1000, c.CorrectForNurbsParameterization(t, s));
    point onArc;
    // The point is given in the sector's own frame, starting on its x axis. The expected angle is
    // therefore 0.4 and not start + 0.4.
    c.CalculatePoint(s, onArc);
    ExpectPoint(onArc, std::cos(0.4), std::sin(0.4), 0.0, 1e-9);
}

TEST(SolveQuadratic, RootsInTheirOrder)
{
    unsigned count = 0;
    double r1 = 0, r2 = 0;
    // The roots are (3 + 1) / 2 = 2 and (3 - 1) / 2 = 1, and this order is part of what is
    // checked.
    SolveQuadratic(1, -3, 2, count, r1, r2);
    ASSERT_EQ(2u, count);
    EXPECT_EQ(2.0, r1);
    EXPECT_EQ(1.0, r2);
    // A zero leading coefficient leaves the linear equation 2x - 4 = 0 with its one root.
    SolveQuadratic(0, 2, -4, count, r1, r2);
    ASSERT_EQ(1u, count);
    EXPECT_EQ(2.0, r1);
    // The discriminant is 4 - 4 = 0, and the double root is counted once.
    SolveQuadratic(1, 2, 1, count, r1, r2);
    ASSERT_EQ(1u, count);
    EXPECT_EQ(-1.0, r1);
    // The discriminant is -4, so there is no real root; the two root values are not looked at.
    SolveQuadratic(1, 0, 1, count, r1, r2);
    EXPECT_EQ(0u, count);
}
