// The kernel's attribute kinds, the attribute factory, and the attribute index
// lists of the native files.

#include "GkAObject.h"
#include "GkAttribute.h"
#include "GkContext.h"
#include "GkDatabaseIO.h"
#include "GkMapPtrToPtr.h"
#include "GkTArray.h"
#include "GkVector3d.h"
#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace {

template <class T> GkTA<T> Array(std::vector<T> const& values)
{
    GkTA<T> a(0, nullptr, 0);
    for (T v : values)
        a.Add(v);
    return a;
}

template <class T> std::vector<T> Values(GkTA<T> const& a)
{
    std::vector<T> out;
    for (unsigned long i = 0; i < a.GetSize(); ++i)
        out.push_back(a.GetAt(i));
    return out;
}

std::string Bytes(std::vector<uint32_t> const& values)
{
    std::string s;
    for (uint32_t v : values)
        for (int i = 0; i < 4; ++i)
            s.push_back((char)((v >> (8 * i)) & 0xff));
    return s;
}

// A drawing attribute with values 1 to 14.
class TestDrawing : public GkDrawingAttribute {
public:
    TestDrawing() : GkDrawingAttribute(50, GK_ATTR_COPY_KEEP)
    {
        for (int i = 0; i < 14; ++i)
            m_dValues[i] = i + 1;
    }
};

class AttributeTest : public ::testing::Test {
protected:
    void DeleteTable(GkTA<GkAttribute*>& table)
    {
        for (unsigned long i = 0; i < table.GetSize(); ++i)
            delete table[i];
        table.RemoveAll();
    }
    GkContext ctx{1000, 200, 200, 200};
};

// ---- kinds ------------------------------------------------------------------

TEST_F(AttributeTest, KindsAnswerTheirIdsAndElements)
{
    GkTA<long> longs = Array<long>({4, 5});
    GkTA<double> doubles = Array<double>({1.5});
    GkTA<char> chars = Array<char>({'a', 'b', 'c'});
    GkAttribute* base = new (ctx) GkAttribute(1, GK_ATTR_COPY_DELETE);
    GkLongAttribute* lng = new (ctx) GkLongAttribute(2, 77, GK_ATTR_COPY_DELETE);
    GkVector3dAttribute* vec = new (ctx) GkVector3dAttribute(3, GkVector3d(1, 2, 3), GK_ATTR_COPY_DELETE);
    GkGenericAttribute* gen = new (ctx) GkGenericAttribute(4, GK_ATTR_SHARE_KEEP, longs, doubles, chars);
    int target = 0;
    GkPointerAttribute* ptr = new (ctx) GkPointerAttribute(5, &target, GK_ATTR_SHARE_DELETE);
    GkTagAttribute* tag = new (ctx) GkTagAttribute(106, 1, 2, 3, 4, 5, 6, 7, 8, GK_ATTR_COPY_DELETE);
    TestDrawing* draw = new (ctx) TestDrawing();

    struct Case {
        GkAttribute* a;
        long type;
        unsigned long nl, nd, nc;
    };
    const Case cases[] = {{base, 12070, 0, 0, 0}, {lng, 12071, 1, 0, 0}, {vec, 12072, 0, 3, 0},
                          {gen, 12073, 2, 1, 3},  {ptr, 12074, 0, 0, 0}, {tag, 12076, 8, 0, 0},
                          {draw, 12077, 0, 14, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.type, c.a->GetType());
        EXPECT_TRUE(c.a->IsKindOf(c.type));
        EXPECT_TRUE(c.a->IsKindOf(12070));
        EXPECT_TRUE(c.a->IsKindOf(11001));
        EXPECT_FALSE(c.a->IsKindOf(12060));
        EXPECT_EQ(c.nl, c.a->GetNumLongElements());
        EXPECT_EQ(c.nd, c.a->GetNumDoubleElements());
        EXPECT_EQ(c.nc, c.a->GetNumCharacterElements());
        EXPECT_EQ(c.nl == 0, c.a->GetLongElementsAddress() == nullptr);
        EXPECT_EQ(c.nd == 0, c.a->GetDoubleElementsAddress() == nullptr);
        EXPECT_EQ(c.nc == 0, c.a->GetCharacterElementsAddress() == nullptr);
    }
    EXPECT_EQ(77, lng->GetLongElementsAddress()[0]);
    EXPECT_EQ(3.0, vec->GetDoubleElementsAddress()[2]);
    EXPECT_EQ(5, gen->GetLongElementsAddress()[1]);
    EXPECT_EQ('c', gen->GetCharacterElementsAddress()[2]);
    EXPECT_EQ(8, tag->GetLongElementsAddress()[7]);
    EXPECT_EQ(14.0, draw->GetDoubleElementsAddress()[13]);
    lng->SetValue(-9);
    EXPECT_EQ(-9, lng->GetValue());
    EXPECT_EQ(2.0, vec->GetValue().y);

    for (const Case& c : cases)
        delete c.a;
}

TEST_F(AttributeTest, MakeCopyByKind)
{
    GkContext other(1000, 200, 200, 200);
    GkTA<long> longs = Array<long>({4, 5});
    GkTA<double> doubles = Array<double>({});
    GkTA<char> chars = Array<char>({'z'});
    GkAttribute* originals[] = {
        new (ctx) GkAttribute(1, GK_ATTR_SHARE_KEEP),
        new (ctx) GkLongAttribute(2, 77, GK_ATTR_SHARE_KEEP),
        new (ctx) GkVector3dAttribute(3, GkVector3d(1, 2, 3), GK_ATTR_COPY_KEEP),
        new (ctx) GkGenericAttribute(4, GK_ATTR_SHARE_KEEP, longs, doubles, chars),
        new (ctx) GkPointerAttribute(5, &other, GK_ATTR_SHARE_DELETE),
        new (ctx) GkTagAttribute(106, 1, 2, 3, 4, 5, 6, 7, 8, GK_ATTR_COPY_KEEP),
        new (ctx) TestDrawing(),
    };
    const GkAttributeBehaviorType expected[] = {GK_ATTR_SHARE_KEEP,   GK_ATTR_COPY_DELETE, GK_ATTR_COPY_DELETE,
                                                GK_ATTR_SHARE_KEEP,   GK_ATTR_SHARE_DELETE, GK_ATTR_COPY_KEEP,
                                                GK_ATTR_COPY_KEEP};
    for (int i = 0; i < 7; ++i) {
        GkAttribute* a = originals[i];
        GkAttribute* c = a->MakeCopy(other);
        EXPECT_NE(a, c);
        EXPECT_EQ(&other, c->GetContext());
        EXPECT_EQ(i == 6 ? 12077 : a->GetType(), c->GetType());
        EXPECT_EQ(a->GetAttributeID(), c->GetAttributeID());
        EXPECT_EQ(expected[i], c->GetBehavior());
        GkTA<GkAObject*> users(0, nullptr, 0);
        c->GetUsers(users);
        EXPECT_EQ(0u, users.GetSize());
        ASSERT_EQ(a->GetNumLongElements(), c->GetNumLongElements());
        ASSERT_EQ(a->GetNumDoubleElements(), c->GetNumDoubleElements());
        ASSERT_EQ(a->GetNumCharacterElements(), c->GetNumCharacterElements());
        for (unsigned long k = 0; k < a->GetNumLongElements(); ++k)
            EXPECT_EQ(a->GetLongElementsAddress()[k], c->GetLongElementsAddress()[k]);
        for (unsigned long k = 0; k < a->GetNumDoubleElements(); ++k)
            EXPECT_EQ(a->GetDoubleElementsAddress()[k], c->GetDoubleElementsAddress()[k]);
        for (unsigned long k = 0; k < a->GetNumCharacterElements(); ++k)
            EXPECT_EQ(a->GetCharacterElementsAddress()[k], c->GetCharacterElementsAddress()[k]);
        delete c;
        delete a;
    }
}

TEST_F(AttributeTest, GenericAttributeOwnsCopiesOfItsArrays)
{
    GkTA<long> longs = Array<long>({1, 2});
    GkTA<double> doubles = Array<double>({0.5});
    GkTA<char> chars = Array<char>({'q'});
    GkGenericAttribute* g = new (ctx) GkGenericAttribute(9, GK_ATTR_COPY_DELETE, longs, doubles, chars);
    longs.SetAt(0, 100);
    EXPECT_EQ(1, g->GetLongElementsAddress()[0]);
    EXPECT_NE(longs.GetDataArray(), g->GetLongElementsAddress());
    delete g;
}

TEST_F(AttributeTest, Dumps)
{
    GkTA<long> longs = Array<long>({1});
    GkTA<double> doubles = Array<double>({});
    GkTA<char> chars = Array<char>({'x', 'y'});
    struct Case {
        GkAttribute* a;
        std::string text;
    };
    const Case cases[] = {
        {new (ctx) GkAttribute(1, GK_ATTR_COPY_DELETE), "GkAttribute\n"},
        {new (ctx) GkLongAttribute(1, 12, GK_ATTR_COPY_DELETE), "GkLongAttribute = 12\n"},
        {new (ctx) GkVector3dAttribute(1, GkVector3d(1, 0, -2), GK_ATTR_COPY_DELETE),
         "GkVector3dAttribute -  [1.0000000000000000,0.0000000000000000,-2.0000000000000000] \n"},
        {new (ctx) GkGenericAttribute(1, GK_ATTR_COPY_DELETE, longs, doubles, chars),
         "GkGenericAttribute - "
         "GkTArray size=1, alloc size=16    Type = 12040, Context =   Memory Pool =  \n"
         "GkTArray size=0, alloc size=0    Type = 12040, Context =   Memory Pool =  \n"
         "GkTArray size=2, alloc size=16    Type = 12040, Context =   Memory Pool =  \n"
         "\n"},
        {new (ctx) GkPointerAttribute(1, nullptr, GK_ATTR_COPY_DELETE), "GkPointerAttribute\n"},
        {new (ctx) GkTagAttribute(1, 1, 2, 3, 4, 5, 6, 7, 8, GK_ATTR_COPY_DELETE), "GkTagAttribute - \n"},
        {new (ctx) TestDrawing(),
         "GkDrawingAttribute - Diffuse [1.0000000000000000,2.0000000000000000,3.0000000000000000] \n"},
    };
    for (const Case& c : cases) {
        ReportCapture cap;
        c.a->Dump();
        EXPECT_EQ(c.text, cap.Text());
        delete c.a;
    }
}

// ---- tags -------------------------------------------------------------------

TEST_F(AttributeTest, TagMatching)
{
    struct Case {
        long tag[8];
        long pattern[8];
        int match;
    };
    const Case cases[] = {
        // Value 4 compared under switch 3; value 5 skipped (pattern 0); 7 and 8 skipped (switch 6 off).
        {{5, 0, 0, 7, 9, 0, 0, 0}, {5, 0, 1, 7, 0, 0, 3, 3}, 1},
        {{5, 0, 0, 8, 9, 0, 0, 0}, {5, 0, 1, 7, 0, 0, 3, 3}, 0},
        {{4, 0, 0, 0, 0, 0, 0, 0}, {5, 0, 0, 0, 0, 0, 0, 0}, 0},
        {{5, 2, 0, 0, 0, 0, 0, 0}, {5, 3, 0, 0, 0, 0, 0, 0}, 0},
        {{5, 2, 0, 0, 0, 0, 0, 0}, {5, 0, 0, 0, 0, 0, 0, 0}, 1},
        {{5, 0, 0, 1, 2, 0, 6, 7}, {5, 0, 0, 9, 9, 1, 6, 7}, 1},
        {{5, 0, 0, 1, 2, 0, 6, 8}, {5, 0, 0, 9, 9, 1, 6, 7}, 0},
        // The switches themselves are not compared.
        {{5, 0, 42, 0, 0, 43, 0, 0}, {5, 0, 1, 0, 0, 1, 0, 0}, 1},
    };
    for (const Case& c : cases) {
        const long* t = c.tag;
        const long* p = c.pattern;
        GkTagAttribute tag(106, t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7], GK_ATTR_COPY_DELETE);
        GkTagAttribute pat(106, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], GK_ATTR_COPY_DELETE);
        int match = 7;
        unsigned long index = 7;
        EXPECT_EQ(1000, tag.MatchCheck(pat, match, index));
        EXPECT_EQ(c.match, match) << &c - cases;
        EXPECT_EQ(0u, index);
    }
}

TEST_F(AttributeTest, TagRanges)
{
    struct Case {
        long tag[8];
        long low[8];
        long high[8];
        int match;
    };
    const Case cases[] = {
        {{5, 0, 0, 0, 0, 0, 0, 0}, {4, 0, 0, 0, 0, 0, 0, 0}, {6, 0, 0, 0, 0, 0, 0, 0}, 1},
        {{7, 0, 0, 0, 0, 0, 0, 0}, {4, 0, 0, 0, 0, 0, 0, 0}, {6, 0, 0, 0, 0, 0, 0, 0}, 0},
        // Signed comparison.
        {{-5, 0, 0, 0, 0, 0, 0, 0}, {-6, 0, 0, 0, 0, 0, 0, 0}, {-4, 0, 0, 0, 0, 0, 0, 0}, 1},
        // Value 2 tested only when low's value 2 is set.
        {{5, 9, 0, 0, 0, 0, 0, 0}, {5, 0, 0, 0, 0, 0, 0, 0}, {5, 1, 0, 0, 0, 0, 0, 0}, 1},
        {{5, 9, 0, 0, 0, 0, 0, 0}, {5, 1, 0, 0, 0, 0, 0, 0}, {5, 2, 0, 0, 0, 0, 0, 0}, 0},
        // Values 4 and 5 under low's switch 3, each when low's own value is set.
        {{5, 0, 0, 50, 9, 0, 0, 0}, {5, 0, 0, 1, 1, 0, 0, 0}, {5, 0, 0, 2, 2, 0, 0, 0}, 1},
        {{5, 0, 0, 50, 9, 0, 0, 0}, {5, 0, 1, 1, 0, 0, 0, 0}, {5, 0, 0, 2, 2, 0, 0, 0}, 0},
        {{5, 0, 0, 1, 9, 0, 0, 0}, {5, 0, 1, 1, 0, 0, 0, 0}, {5, 0, 0, 2, 2, 0, 0, 0}, 1},
        // Values 7 and 8 under low's switch 6.
        {{5, 0, 0, 0, 0, 0, 3, 30}, {5, 0, 0, 0, 0, 1, 2, 20}, {5, 0, 0, 0, 0, 0, 4, 40}, 1},
        {{5, 0, 0, 0, 0, 0, 3, 50}, {5, 0, 0, 0, 0, 1, 2, 20}, {5, 0, 0, 0, 0, 0, 4, 40}, 0},
    };
    for (const Case& c : cases) {
        const long* t = c.tag;
        const long* l = c.low;
        const long* h = c.high;
        GkTagAttribute tag(106, t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7], GK_ATTR_COPY_DELETE);
        GkTagAttribute low(106, l[0], l[1], l[2], l[3], l[4], l[5], l[6], l[7], GK_ATTR_COPY_DELETE);
        GkTagAttribute high(106, h[0], h[1], h[2], h[3], h[4], h[5], h[6], h[7], GK_ATTR_COPY_DELETE);
        int match = 7;
        unsigned long index = 7;
        EXPECT_EQ(1000, tag.RangeCheck(low, high, match, index));
        EXPECT_EQ(c.match, match) << &c - cases;
        EXPECT_EQ(0u, index);
    }
}

// ---- factory ----------------------------------------------------------------

GkAttribute* DeclineAll(GkContext const&, unsigned long, GkAttributeBehaviorType, GkTA<long> const&,
                        GkTA<double> const&, GkTA<char> const&)
{
    return nullptr;
}

GkAttribute* MakeLongFor7(GkContext const& context, unsigned long id, GkAttributeBehaviorType behaviour,
                          GkTA<long> const& longs, GkTA<double> const&, GkTA<char> const&)
{
    if (id != 7)
        return nullptr;
    return new (context) GkLongAttribute(id, longs.GetAt(0), behaviour);
}

TEST_F(AttributeTest, FactoryBuildsKernelKinds)
{
    GkTA<long> longs = Array<long>({1, 2, 3, 4, 5, 6, 7, 8});
    GkTA<double> doubles = Array<double>({0.25, 0.5, 0.75});
    GkTA<char> chars = Array<char>({'h', 'i'});

    GkAttribute* tag = GkAttribute::CreateAttribute(ctx, 106, GK_ATTR_SHARE_DELETE, longs, doubles, chars);
    ASSERT_EQ(12076, tag->GetType());
    EXPECT_EQ(106u, tag->GetAttributeID());
    EXPECT_EQ(GK_ATTR_SHARE_DELETE, tag->GetBehavior());
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(i + 1, tag->GetLongElementsAddress()[i]);

    GkAttribute* vec = GkAttribute::CreateAttribute(ctx, 100, GK_ATTR_COPY_KEEP, longs, doubles, chars);
    ASSERT_EQ(12072, vec->GetType());
    EXPECT_EQ(0.75, static_cast<GkVector3dAttribute*>(vec)->GetValue().z);
    EXPECT_EQ(GK_ATTR_COPY_KEEP, vec->GetBehavior());

    GkAttribute* gen = GkAttribute::CreateAttribute(ctx, 7, GK_ATTR_COPY_DELETE, longs, doubles, chars);
    ASSERT_EQ(12073, gen->GetType());
    EXPECT_EQ(&ctx, gen->GetContext());
    EXPECT_EQ(8u, gen->GetNumLongElements());
    EXPECT_EQ(3u, gen->GetNumDoubleElements());
    EXPECT_EQ(2u, gen->GetNumCharacterElements());
    EXPECT_EQ('i', gen->GetCharacterElementsAddress()[1]);
    EXPECT_NE(longs.GetDataArray(), gen->GetLongElementsAddress());

    delete tag;
    delete vec;
    delete gen;
}

TEST_F(AttributeTest, FactoryWithShortArraysFillsZeros)
{
    GkTA<long> longs = Array<long>({9});
    GkTA<double> doubles = Array<double>({2.0});
    GkTA<char> chars = Array<char>({});
    ReportCapture cap;
    GkAttribute* tag = GkAttribute::CreateAttribute(ctx, 106, GK_ATTR_SHARE_DELETE, longs, doubles, chars);
    EXPECT_EQ(9, tag->GetLongElementsAddress()[0]);
    EXPECT_EQ(0, tag->GetLongElementsAddress()[7]);
    GkAttribute* vec = GkAttribute::CreateAttribute(ctx, 100, GK_ATTR_SHARE_DELETE, longs, doubles, chars);
    EXPECT_EQ(2.0, vec->GetDoubleElementsAddress()[0]);
    EXPECT_EQ(0.0, vec->GetDoubleElementsAddress()[2]);
    EXPECT_TRUE(cap.codes.empty());
    delete tag;
    delete vec;
}

TEST_F(AttributeTest, FactoryAsksTheContextsFactoriesFirst)
{
    GkTA<void*> factories(0, nullptr, 0);
    factories.Add(nullptr);
    factories.Add(reinterpret_cast<void*>(&DeclineAll));
    factories.Add(reinterpret_cast<void*>(&MakeLongFor7));
    ctx.SetAttributeCallbacks(&factories);
    GkTA<long> longs = Array<long>({31});
    GkTA<double> doubles = Array<double>({});
    GkTA<char> chars = Array<char>({});
    GkAttribute* a = GkAttribute::CreateAttribute(ctx, 7, GK_ATTR_SHARE_KEEP, longs, doubles, chars);
    ASSERT_EQ(12071, a->GetType());
    EXPECT_EQ(31, static_cast<GkLongAttribute*>(a)->GetValue());
    EXPECT_EQ(GK_ATTR_SHARE_KEEP, a->GetBehavior());
    GkAttribute* b = GkAttribute::CreateAttribute(ctx, 8, GK_ATTR_SHARE_KEEP, longs, doubles, chars);
    EXPECT_EQ(12073, b->GetType());
    ctx.SetAttributeCallbacks(nullptr);
    delete a;
    delete b;
}

// ---- extraction -------------------------------------------------------------

TEST_F(AttributeTest, ExtractionAppendsEveryAttachment)
{
    GkTA<GkAttribute*> table(0, nullptr, 0);
    table.SetSize(5);
    GkMapPtrToPtr map(100, &ctx);
    GkAObject* o1 = new (ctx) GkAObject();
    GkAObject* o2 = new (ctx) GkAObject();
    GkAObject* bare = new (ctx) GkAObject();
    GkAttribute* a = new (ctx) GkAttribute(1, GK_ATTR_SHARE_DELETE);
    GkAttribute* b = new (ctx) GkAttribute(2, GK_ATTR_SHARE_DELETE);
    o1->AddAttribute(a);
    o1->AddAttribute(b);
    o2->AddAttribute(b);

    GkTA<unsigned long>* list = reinterpret_cast<GkTA<unsigned long>*>(1);
    EXPECT_EQ(1000, my_extract_attributes(ctx, bare, list, table, map));
    EXPECT_EQ(nullptr, list);

    EXPECT_EQ(1000, my_extract_attributes(ctx, o1, list, table, map));
    ASSERT_NE(nullptr, list);
    EXPECT_EQ(&ctx, list->GetContext());
    EXPECT_EQ((std::vector<unsigned long>{5, 6}), Values(*list));
    EXPECT_EQ(7u, table.GetSize());
    EXPECT_EQ(a, table[5]);
    EXPECT_EQ(b, table[6]);
    EXPECT_EQ(reinterpret_cast<void*>(1), map.GetValueAt(a));
    EXPECT_EQ(reinterpret_cast<void*>(2), map.GetValueAt(b));
    unsigned long index = 99;
    EXPECT_EQ(0, my_find_attribute(b, table, map, index));
    EXPECT_EQ(1u, index);
    GkAttribute* stranger = reinterpret_cast<GkAttribute*>(0x1230);
    EXPECT_EQ(0, my_find_attribute(stranger, table, map, index));
    EXPECT_EQ(0u, index);
    delete list;

    EXPECT_EQ(1000, my_extract_attributes(ctx, o2, list, table, map));
    EXPECT_EQ(std::vector<unsigned long>{7}, Values(*list));
    EXPECT_EQ(b, table[7]); // shared: a second entry for the same attribute
    EXPECT_EQ(reinterpret_cast<void*>(1), map.GetValueAt(b));
    delete list;

    ReportCapture cap;
    EXPECT_EQ(1006, my_extract_attributes(ctx, nullptr, list, table, map));
    EXPECT_EQ(nullptr, list);

    delete o1;
    delete o2;
    delete bare;
}

TEST_F(AttributeTest, CopyingExtractionAppendsCopies)
{
    GkContext other(1000, 200, 200, 200);
    GkTA<GkAttribute*> table(0, nullptr, 0);
    GkMapPtrToPtr map(100, &other);
    GkAObject* o = new (ctx) GkAObject();
    GkLongAttribute* a = new (ctx) GkLongAttribute(3, 33, GK_ATTR_COPY_DELETE);
    o->AddAttribute(a);
    GkTA<unsigned long>* list = nullptr;
    EXPECT_EQ(1000, my_copy_and_extract_attributes(other, o, list, table, map));
    ASSERT_EQ(1u, table.GetSize());
    EXPECT_NE(a, table[0]);
    EXPECT_EQ(&other, table[0]->GetContext());
    EXPECT_EQ(33, static_cast<GkLongAttribute*>(table[0])->GetValue());
    EXPECT_EQ(reinterpret_cast<void*>(1), map.GetValueAt(table[0]));
    EXPECT_EQ(nullptr, map.GetValueAt(a));
    EXPECT_EQ(std::vector<unsigned long>{0}, Values(*list));
    delete list;
    delete o;
    DeleteTable(table);
}

// ---- index lists: writing ---------------------------------------------------

TEST_F(AttributeTest, WritingIndexLists)
{
    GkTA<unsigned long> list = Array<unsigned long>({3, 5});
    GkTA<unsigned long> empty(0, nullptr, 0);
    struct Case {
        GkTA<unsigned long>* list;
        GkFileType type;
        std::string bytes;
    };
    const Case cases[] = {
        {&list, GK_FILE_TEXT, "            2 3 5 \n"},
        {nullptr, GK_FILE_TEXT, "            0 \n"},
        {&empty, GK_FILE_TEXT, "            0 \n"},
        {&list, GK_FILE_BINARY, Bytes({2, 3, 5})},
        {nullptr, GK_FILE_BINARY, Bytes({0})},
        {&empty, GK_FILE_BINARY, Bytes({0})},
    };
    for (const Case& c : cases) {
        std::ostringstream out;
        GkDatabaseIO stream(c.type, &out);
        EXPECT_EQ(1000, GkAttributeData::WriteIndexedAttributesToDB(c.list, stream));
        EXPECT_EQ(c.bytes, out.str());
    }
}

TEST_F(AttributeTest, WritingWithoutOutputStreamFails)
{
    std::istringstream in("");
    GkDatabaseIO binary(GK_FILE_BINARY, &in);
    GkDatabaseIO text(GK_FILE_TEXT, &in);
    GkTA<unsigned long> list = Array<unsigned long>({1});
    ReportCapture cap;
    EXPECT_EQ(1006, GkAttributeData::WriteIndexedAttributesToDB(&list, binary));
    EXPECT_EQ(2, cap.Count(1006)); // the stream's report and ours
    EXPECT_NE(std::string::npos, cap.Text().find("GkDatabaseIO("));
    EXPECT_NE(std::string::npos, cap.Text().find("GkAttribute("));
    EXPECT_EQ(1006, GkAttributeData::WriteIndexedAttributesToDB(&list, text));
}

// ---- index lists: reading ---------------------------------------------------

struct ReadResult {
    GkStatus status;
    std::vector<unsigned long> list; // empty when none was handed out
    bool hasList;
    std::streamoff consumed;
};

class ReadTest : public AttributeTest {
protected:
    ReadResult Read(GkFileType type, std::string const& data)
    {
        std::istringstream in(data);
        GkDatabaseIO stream(type, &in);
        GkTA<unsigned long>* list = reinterpret_cast<GkTA<unsigned long>*>(1);
        ReadResult r;
        r.status = GkAttributeData::ReadIndexedAttributesFromDB(ctx, table, list, stream);
        r.hasList = list != nullptr;
        if (list) {
            EXPECT_EQ(&ctx, list->GetContext());
            r.list = Values(*list);
            delete list;
        }
        in.clear();
        r.consumed = in.tellg();
        return r;
    }
    void TearDown() override { DeleteTable(table); }
    GkTA<GkAttribute*> table{0, nullptr, 0};
};

TEST_F(ReadTest, TextListCreatesPlaceholders)
{
    ReadResult r = Read(GK_FILE_TEXT, "            2 3 5 \nnext");
    EXPECT_EQ(1000, r.status);
    EXPECT_EQ((std::vector<unsigned long>{3, 5}), r.list);
    EXPECT_EQ(19, r.consumed);
    ASSERT_EQ(6u, table.GetSize());
    for (unsigned long i = 0; i < 6; ++i) {
        if (i == 3 || i == 5) {
            ASSERT_NE(nullptr, table[i]);
            EXPECT_EQ(12070, table[i]->GetType());
            EXPECT_EQ(104u, table[i]->GetAttributeID());
            EXPECT_EQ(GK_ATTR_SHARE_DELETE, table[i]->GetBehavior());
            EXPECT_EQ(&ctx, table[i]->GetContext());
        } else {
            EXPECT_EQ(nullptr, table[i]);
        }
    }
}

TEST_F(ReadTest, FilledEntriesAreLeftAlone)
{
    table.SetSize(4);
    GkAttribute* mine = new (ctx) GkLongAttribute(9, 1, GK_ATTR_COPY_DELETE);
    table[3] = mine;
    ReadResult r = Read(GK_FILE_BINARY, Bytes({2, 3, 5}));
    EXPECT_EQ(1000, r.status);
    EXPECT_EQ((std::vector<unsigned long>{3, 5}), r.list);
    EXPECT_EQ(12, r.consumed);
    ASSERT_EQ(6u, table.GetSize());
    EXPECT_EQ(mine, table[3]);
    EXPECT_EQ(104u, table[5]->GetAttributeID());
    EXPECT_EQ(nullptr, table[4]);
}

TEST_F(ReadTest, CountZero)
{
    ReadResult b = Read(GK_FILE_BINARY, Bytes({0, 7}));
    EXPECT_EQ(1000, b.status);
    EXPECT_FALSE(b.hasList);
    EXPECT_EQ(4, b.consumed);
    ReadResult t = Read(GK_FILE_TEXT, "            0 \n1");
    EXPECT_EQ(1000, t.status);
    EXPECT_FALSE(t.hasList);
    EXPECT_EQ(15, t.consumed);
    EXPECT_EQ(0u, table.GetSize());
}

TEST_F(ReadTest, RoundTripBothForms)
{
    GkTA<unsigned long> list = Array<unsigned long>({0, 2, 2, 4000});
    for (GkFileType type : {GK_FILE_TEXT, GK_FILE_BINARY}) {
        std::ostringstream out;
        GkDatabaseIO writer(type, &out);
        ASSERT_EQ(1000, GkAttributeData::WriteIndexedAttributesToDB(&list, writer));
        ASSERT_EQ(1000, GkAttributeData::WriteIndexedAttributesToDB(nullptr, writer));
        std::istringstream in(out.str());
        GkDatabaseIO reader(type, &in);
        GkTA<unsigned long>* got = nullptr;
        ASSERT_EQ(1000, GkAttributeData::ReadIndexedAttributesFromDB(ctx, table, got, reader));
        ASSERT_NE(nullptr, got);
        EXPECT_EQ(Values(list), Values(*got));
        delete got;
        ASSERT_EQ(1000, GkAttributeData::ReadIndexedAttributesFromDB(ctx, table, got, reader));
        EXPECT_EQ(nullptr, got);
        EXPECT_EQ(4001u, table.GetSize());
    }
}

TEST_F(ReadTest, CorruptLineEnds)
{
    // After the last value, a blank and then these characters.
    std::string tail999(999, 'x');
    std::string tail1000(1000, 'x');
    struct Case {
        std::string data;
        GkStatus status;
        char const* message; // null: no 1003 report
    };
    const Case cases[] = {
        {"            1 2 " + tail999 + "\n", 1000, nullptr},
        {"            1 2 " + tail1000 + "\n", 1001,
         "Corrupt file - No Carriage return in 1000 characters\n"},
        {"            1 2 ", 1001, "Illegal End Of File - Corrupt file\n"},
        {"            0 ", 1001, "Illegal End Of File - Corrupt file\n"},
        {"            1 2 x\xff\n", 1001, "Illegal End Of File - Corrupt file\n"},
    };
    for (const Case& c : cases) {
        ReportCapture cap;
        ReadResult r = Read(GK_FILE_TEXT, c.data);
        EXPECT_EQ(c.status, r.status);
        if (c.message) {
            ASSERT_EQ((std::vector<long>{1003, 1001}), cap.codes);
            EXPECT_NE(std::string::npos, cap.Text().find(std::string("GkAttribute(")));
            EXPECT_NE(std::string::npos, cap.Text().find(std::string("Message=") + c.message));
        } else {
            EXPECT_TRUE(cap.codes.empty());
        }
        // The list read so far stays with the caller.
        if (c.data.find("1 2") != std::string::npos) {
            EXPECT_EQ(std::vector<unsigned long>{2}, r.list);
        }
    }
}

TEST_F(ReadTest, MalformedInputFailsWithoutHugeAllocations)
{
    struct Case {
        GkFileType type;
        std::string data;
        char const* what;
    };
    const Case cases[] = {
        {GK_FILE_TEXT, "            -3 1 2 3 \n", "negative count"},
        {GK_FILE_TEXT, "            3 1 2 \n", "count larger than the data"},
        {GK_FILE_TEXT, "            4000000000 1 \n", "huge count"},
        {GK_FILE_TEXT, "            4000000 1 \n", "count beyond the data"},
        {GK_FILE_TEXT, "            1 4294967295 \n", "index far past the table"},
        {GK_FILE_TEXT, "            1 4194304 \n", "index at the limit"},
        {GK_FILE_TEXT, "            2 1 -1 \n", "negative index"},
        {GK_FILE_TEXT, "            1 99999999999999999999999 \n", "index beyond unsigned long"},
        {GK_FILE_TEXT, "            abc \n", "no count"},
        {GK_FILE_TEXT, "            2 1 x \n", "no index"},
        {GK_FILE_TEXT, "", "empty stream"},
        {GK_FILE_BINARY, Bytes({0xFFFFFFFDu, 1, 2, 3}), "negative count"},
        {GK_FILE_BINARY, Bytes({3, 1, 2}), "count larger than the data"},
        {GK_FILE_BINARY, Bytes({4000000u, 1}), "count beyond the data"},
        {GK_FILE_BINARY, Bytes({1, 0xFFFFFFFFu}), "index far past the table"},
        {GK_FILE_BINARY, Bytes({1, 0x80000000u}), "negative index"},
        {GK_FILE_BINARY, Bytes({2, 1}) + "\x01\x02", "stream ends inside an index"},
        {GK_FILE_BINARY, "\x01\x00", "stream ends inside the count"},
        {GK_FILE_BINARY, "", "empty stream"},
    };
    for (const Case& c : cases) {
        ReportCapture cap;
        ReadResult r = Read(c.type, c.data);
        EXPECT_EQ(1001, r.status) << c.what << " (" << (c.type ? "binary" : "text") << ")";
        EXPECT_GE(cap.Count(1001), 1) << c.what;
        EXPECT_LE(r.list.size(), 3u) << c.what;
        // Nothing was added to the table.
        EXPECT_EQ(0u, table.GetSize()) << c.what;
    }
}

TEST_F(ReadTest, LargestAcceptedIndex)
{
    ReadResult r = Read(GK_FILE_BINARY, Bytes({1, 4194303u}));
    EXPECT_EQ(1000, r.status);
    ASSERT_EQ(4194304u, table.GetSize());
    EXPECT_EQ(104u, table[4194303]->GetAttributeID());
    delete table[4194303];
    table.RemoveAll();
}

TEST_F(ReadTest, StreamErrorsAreReportedAgain)
{
    std::ostringstream out;
    GkDatabaseIO wrong(GK_FILE_BINARY, &out);
    GkTA<unsigned long>* list = nullptr;
    ReportCapture cap;
    EXPECT_EQ(1006, GkAttributeData::ReadIndexedAttributesFromDB(ctx, table, list, wrong));
    EXPECT_EQ(2, cap.Count(1006));
    EXPECT_EQ(nullptr, list);
    GkDatabaseIO wrongText(GK_FILE_TEXT, &out);
    EXPECT_EQ(1006, GkAttributeData::ReadIndexedAttributesFromDB(ctx, table, list, wrongText));
}

TEST_F(AttributeTest, AttributeDataStartsWithoutList)
{
    GkAttributeData data;
    EXPECT_EQ(nullptr, data.m_pAttributeIndices);
}

} // namespace
