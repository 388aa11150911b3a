// SAT attribute records to neutral attributes: the colour tables, the choice
// of one colour, layers, comments, face numbers, blanking and REVIT integers.

#include "SatImportSupport.h"

#include <functional>

namespace {

// An image holding one body whose attribute ring is made of the records given.
struct Owner {
    // No SAT text is parsed here, so the header gets its version by hand before a processor is
    // built on the file.
    Owner() { file.GetHeader().m_version = 700; }
    // Appends the record to the body's ring.
    void Add(QxSatEntityAttribBase* record)
    {
        // The body has to exist before the first attribute goes in: the rest of this helper takes
        // it to be record 0, and an attribute added to an empty file would be found by body() in
        // its place.
        body();
        int n = -1;
        // A failure here leaves Add only, not the calling test, because ASSERT macros return from
        // the function they stand in.
        ASSERT_EQ(1000, file.AddEntity(record, n));
        if (last < 0)
            body()->m_attrib = n;
        else
            QxSatEntityAttribBase::Get(file, last)->m_nextAttrib = n;
        // The owner is given as a record number, and the body is record 0.
        record->m_owner = 0;
        last = n;
    }
    QxSatEntityBody* body()
    {
        if (!file.EntityPresent(0)) {
            int n = -1;
            // EXPECT is used since ASSERT macros return without a value and cannot stand in a
            // function that returns a pointer.
            EXPECT_EQ(1000, file.AddEntity(new QxSatEntityBody, n));
        }
        return QxSatEntityBody::Get(file, 0);
    }
    // Runs the attribute conversion alone, without converting the body itself. Calling body()
    // first lets it work on an Owner to which nothing was added.
    long Convert(QxStdAutoPtr<QxSpxAttribute>& chain)
    {
        body();
        QxSpxSatProcessor processor(file, workspace(), logger, nullptr);
        return processor.ProcessAttributes(*body(), chain);
    }
    QxSatFile file;
    QxSpxStack workspace;
    qxtest::KeepLogger logger;
    // Record number of the ring's tail, where Add links the next record; a negative value means
    // that the body has no attribute yet.
    int last = -1;
};

// T cannot be deduced from a lambda, so callers name the record type, and the lambda then converts
// to std::function. The function runs before Record returns, so a lambda may capture the caller's
// locals by reference.
template <class T>
T* Record(std::function<void(T&)> set)
{
    T* r = new T;
    set(*r);
    return r;
}

QxSatEntityAdeskColor* Adesk(int index)
{
    return Record<QxSatEntityAdeskColor>([&](QxSatEntityAdeskColor& r) { r.m_colorIndex = index; });
}

// The colours of a chain, in order, as (red, green, blue).
std::vector<std::vector<double> > Colours(QxSpxAttribute const* chain)
{
    // Type 1 marks a colour, which is what makes the static_cast below valid. Attributes of other
    // types are skipped, and a null chain gives an empty list. Components run from 0 to 100.
    std::vector<std::vector<double> > out;
    for (QxSpxAttribute const* a = chain; a; a = a->GetNextAttribute())
        if (a->GetType() == 1) {
            QxSpxColor const* c = static_cast<QxSpxColor const*>(a);
            out.push_back({c->GetRed(), c->GetGreen(), c->GetBlue()});
        }
    return out;
}

// The type numbers of a whole chain in order, so that one comparison checks which attributes were
// made, how many and in what sequence.
std::vector<int> Kinds(QxSpxAttribute const* chain)
{
    std::vector<int> out;
    for (QxSpxAttribute const* a = chain; a; a = a->GetNextAttribute())
        out.push_back(a->GetType());
    return out;
}

TEST(SatImportAttributes, AutocadPalette)
{
    // Indices 256 and -1 convert with success yet leave no colour. The other values are multiples
    // of 100/63, for example 18 * 100 / 63 = 28.5714285714286 for index 250. The vectors are
    // compared exactly, so a change in the last written digits can fail the test.
    struct Case {
        int index;
        std::vector<std::vector<double> > colours;
    } const cases[] = {
        {256, {}},
        {-1, {}},
        {7, {{100, 100, 100}}},
        {250, {{28.5714285714286, 28.5714285714286, 28.5714285714286}}},
        {21, {{100, 61.9047619047619, 50.7936507936508}}},
        {60, {{74.6031746031746, 100, 0}}},
        {229, {{20.6349206349206, 11.1111111111111, 17.4603174603175}}},
    };
    for (Case const& c : cases) {
        // Each case gets an Owner of its own; in a shared one the colours would collect in one
        // ring, from which a single colour is chosen.
        Owner owner;
        owner.Add(Adesk(c.index));
        QxStdAutoPtr<QxSpxAttribute> chain;
        ASSERT_EQ(1000, owner.Convert(chain));
        EXPECT_EQ(c.colours, Colours(chain.get())) << c.index;
    }
}

TEST(SatImportAttributes, TrueColourAndEightColourIndex)
{
    // A true colour byte is divided by 2.55, so 0x80 = 128 gives about 50.2. The index results
    // agree with a C++ remainder by 8, which keeps the sign: 13 leaves 5, -8 leaves 0, and -3
    // stays -3 and is refused with 1001. The records are allocated once, so each may be linked
    // into one ring only.
    struct Case {
        QxSatEntityAttribBase* record;
        long status;
        std::vector<std::vector<double> > colours;
    } const cases[] = {
        {Record<QxSatEntityAdeskTrueColor>([](QxSatEntityAdeskTrueColor& r) { r.m_rgb = 0xFF0000; }), 1000,
         {{100, 0, 0}}},
        {Record<QxSatEntityAdeskTrueColor>([](QxSatEntityAdeskTrueColor& r) { r.m_rgb = 0x808080; }), 1000,
         {{128 / 2.55, 128 / 2.55, 128 / 2.55}}},
        {Record<QxSatEntityKLXColor>([](QxSatEntityKLXColor& r) { r.m_colorIndex = 13; }), 1000, {{100, 100, 0}}},
        {Record<QxSatEntityKLXColor>([](QxSatEntityKLXColor& r) { r.m_colorIndex = -8; }), 1000, {{0, 0, 0}}},
        {Record<QxSatEntityKLXColor>([](QxSatEntityKLXColor& r) { r.m_colorIndex = -3; }), 1001, {}},
    };
    for (Case const& c : cases) {
        Owner owner;
        owner.Add(c.record);
        QxStdAutoPtr<QxSpxAttribute> chain;
        // EXPECT lets the refused case go on to the colour check, where its chain must hold no
        // colour.
        EXPECT_EQ(c.status, owner.Convert(chain));
        EXPECT_EQ(c.colours, Colours(chain.get()));
    }
}

// Three colour records in one ring must leave a single colour. The third one wins here, over the
// palette index and over white; its components are scaled by 100, so 0.25 becomes 25.
TEST(SatImportAttributes, OneColourIsChosen)
{
    Owner owner;
    owner.Add(Adesk(1));
    owner.Add(Record<QxSatEntityColor>([](QxSatEntityColor& r) { r.m_red = 1, r.m_green = 1, r.m_blue = 1; }));
    owner.Add(
        Record<QxSatEntityColor>([](QxSatEntityColor& r) { r.m_red = 0.5, r.m_green = 0.25, r.m_blue = 1; }));
    QxStdAutoPtr<QxSpxAttribute> chain;
    ASSERT_EQ(1000, owner.Convert(chain));
    EXPECT_EQ((std::vector<std::vector<double> >{{50, 25, 100}}), Colours(chain.get()));
}

// Eight records shrink to five attributes. The two display records leave one entry of type 10, the
// two named REVIT integers merge into one of type 17, and the integer named R leaves none.
TEST(SatImportAttributes, ChainOrderWithRevitAndBlanking)
{
    Owner owner;
    owner.Add(Record<QxSatEntityIntegerGenAttrib>([](QxSatEntityIntegerGenAttrib& r) {
        r.m_name = "REVIT CATEGORY ID";
        r.m_value = 42;
    }));
    owner.Add(Adesk(7));
    owner.Add(Record<QxSatEntityDisplayAttrib>([](QxSatEntityDisplayAttrib& r) { r.m_display = 0; }));
    owner.Add(Record<QxSatEntityDisplayAttrib>([](QxSatEntityDisplayAttrib& r) { r.m_display = 1; }));
    owner.Add(Record<QxSatEntityIntegerGenAttrib>([](QxSatEntityIntegerGenAttrib& r) {
        r.m_name = "REVIT ELEMENT ID";
        r.m_value = 7;
    }));
    owner.Add(Record<QxSatEntityIntegerGenAttrib>([](QxSatEntityIntegerGenAttrib& r) {
        r.m_name = "R";
        r.m_value = 9;
    }));
    owner.Add(Record<QxSatEntityQXFaceNumber>([](QxSatEntityQXFaceNumber& r) { r.m_faceNumber = 12; }));
    owner.Add(Record<QxSatEntityGSSLLayer>([](QxSatEntityGSSLLayer& r) {
        r.m_layers.push_back(3);
        r.m_layers.push_back(5);
        QxFOIsOkay(r.m_layers);
    }));
    QxStdAutoPtr<QxSpxAttribute> chain;
    ASSERT_EQ(1000, owner.Convert(chain));
    // Converted records in ring order, then the colour, then the REVIT set.
    EXPECT_EQ((std::vector<int>{10, 15, 5, 1, 17}), Kinds(chain.get()));
    QxSpxAttribute const* a = chain.get();
    while (a->GetType() != 17)
        a = a->GetNextAttribute();
    // Type 17 was checked by the loop above, so the cast holds. The material id stays 0 because no
    // record names it; the 9 of the record named R must not turn up in any of the three ids.
    QxSpxRevitIntegerProperties const* revit = static_cast<QxSpxRevitIntegerProperties const*>(a);
    EXPECT_EQ(42, revit->GetCategoryId());
    EXPECT_EQ(7, revit->GetElementId());
    EXPECT_EQ(0, revit->GetMaterialId());
}

TEST(SatImportAttributes, CommentsAreDecoded)
{
    // A tilde and a digit from 0 to 5 stand for one character: in "a~0b~4" the pair ~0 becomes a
    // tilde and ~4 a hash sign. A tilde at the end of the text or before another digit, such as 9,
    // is refused with 1001. A null decoded text marks the refused cases.
    struct Case {
        char const* text;
        long status;
        char const* decoded;
    } const cases[] = {
        {"a~0b~4", 1000, "a~b#"},
        {"~1~2~3~5", 1000, "}{$@"},
        {"ab~", 1001, nullptr},
        {"a~9", 1001, nullptr},
    };
    for (Case const& c : cases) {
        Owner owner;
        owner.Add(Record<QxSatEntityQXComment>([&](QxSatEntityQXComment& r) { r.m_comment = c.text; }));
        QxStdAutoPtr<QxSpxAttribute> chain;
        EXPECT_EQ(c.status, owner.Convert(chain)) << c.text;
        if (c.decoded) {
            ASSERT_NE(nullptr, chain.get());
            // The ring holds a single record, so the head of the chain is the comment and the cast
            // needs no search.
            EXPECT_STREQ(c.decoded, static_cast<QxSpxCommentProperty const*>(chain.get())->GetComment().c_str());
        }
    }
}

// A ring that closes on one of its later records ends there.
TEST(SatImportAttributes, RingClosingElsewhereEnds)
{
    Owner owner;
    owner.Add(Adesk(1));
    owner.Add(Record<QxSatEntityQXFaceNumber>([](QxSatEntityQXFaceNumber& r) { r.m_faceNumber = 1; }));
    owner.Add(Record<QxSatEntityQXFaceNumber>([](QxSatEntityQXFaceNumber& r) { r.m_faceNumber = 2; }));
    // The body is record 0 and the ring 1, 2, 3, so record 3 now points back to 2 rather than to
    // the start. A walk that waited only for the first record would circle for ever; each face
    // number must be converted once, with the colour still added at the end.
    QxSatEntityAttribBase::Get(owner.file, owner.last)->m_nextAttrib = owner.last - 1;
    QxStdAutoPtr<QxSpxAttribute> chain;
    ASSERT_EQ(1000, owner.Convert(chain));
    EXPECT_EQ((std::vector<int>{15, 15, 1}), Kinds(chain.get()));
}

} // namespace
