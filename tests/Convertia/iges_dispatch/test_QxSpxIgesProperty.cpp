// Property entities (406), colour definitions (314) and the layer-group scan.

#include "DispatchTestSupport.h"

using namespace dispatchtest;

namespace {

// What the attribute dispatcher makes of the property at DE 3.
struct Made {
    // Starts at 0, which is none of the status codes expected in these tests, so a property that
    // was never processed cannot pass as a success.
    long status = 0;
    QxStdAutoPtr<QxSpxAttribute> attribute;
};

// The property is processed at once, so any entity it refers to has to be in the model before this
// is called.
void MakeProperty(Model& model, int type, int form, std::vector<V> const& values, Made& made)
{
    model.Add(3, type, form, values);
    made.status = model.Processor(3)->Process(made.attribute);
}

} // namespace

// The first value is the count and the levels follow: 3, then 4, 9 and 16, kept in file order in a
// single attribute.
TEST(IgesProperty, LevelListForm1)
{
    Model model;
    Made made;
    MakeProperty(model, 406, 1, {3, 4, 9, 16}, made);
    ASSERT_EQ(1000, made.status);
    ASSERT_NE(nullptr, made.attribute.get());
    EXPECT_EQ((std::vector<unsigned>{4, 9, 16}), LevelsOf(made.attribute.get()));
}

TEST(IgesProperty, LevelCountBeyondTheValuesFails)
{
    // Three values follow the count. 4 is just one too many, 2000000000 would ask for huge storage
    // if trusted, and -1 would become huge as an unsigned number. All are refused with 1001, and
    // no shortened list is returned.
    for (int count : {4, 2000000000, -1}) {
        Model model;
        Made made;
        MakeProperty(model, 406, 1, {count, 4, 9, 16}, made);
        EXPECT_EQ(1001, made.status) << count;
        EXPECT_EQ(nullptr, made.attribute.get());
    }
}

TEST(IgesProperty, NameCommentAndFaceNumber)
{
    {
        Model model;
        Made made;
        MakeProperty(model, 406, 15, {1, "BRACKET"}, made);
        ASSERT_EQ(1000, made.status);
        QxSpxNameProperty const* name = FindAttribute<QxSpxNameProperty>(made.attribute.get());
        ASSERT_NE(nullptr, name);
        EXPECT_STREQ("BRACKET", name->GetName().c_str());
    }
    {
        Model model;
        Made made;
        // A defaulted name still gives a name attribute, holding an empty string; callers cannot
        // take the presence of the attribute as proof of a name.
        MakeProperty(model, 406, 15, {1, V::Default()}, made);
        ASSERT_EQ(1000, made.status);
        QxSpxNameProperty const* name = FindAttribute<QxSpxNameProperty>(made.attribute.get());
        ASSERT_NE(nullptr, name);
        EXPECT_STREQ("", name->GetName().c_str());
    }
    {
        Model model;
        Made made;
        // Forms 7222 and 7223 have the same layout as the name, a count of 1 and one value, but
        // give a comment and an integer face number.
        MakeProperty(model, 406, 7222, {1, "checked twice"}, made);
        ASSERT_EQ(1000, made.status);
        QxSpxCommentProperty const* comment = FindAttribute<QxSpxCommentProperty>(made.attribute.get());
        ASSERT_NE(nullptr, comment);
        EXPECT_STREQ("checked twice", comment->GetComment().c_str());
    }
    {
        Model model;
        Made made;
        MakeProperty(model, 406, 7223, {1, 42}, made);
        ASSERT_EQ(1000, made.status);
        QxSpxFaceNumberProperty const* face = FindAttribute<QxSpxFaceNumberProperty>(made.attribute.get());
        ASSERT_NE(nullptr, face);
        EXPECT_EQ(42, face->GetFaceNumber());
    }
}

TEST(IgesProperty, WrongKindOfValueFailsWith2021)
{
    Model model;
    Made made;
    // 12.5 stands where a string is required. The reader reports the kind mismatch, 2021, instead
    // of turning the number into text.
    MakeProperty(model, 406, 15, {1, 12.5}, made);
    EXPECT_EQ(2021, made.status);
    EXPECT_EQ(nullptr, made.attribute.get());
}

TEST(IgesProperty, ImplementorFormsHoldReals)
{
    {
        Model model;
        Made made;
        MakeProperty(model, 406, 5001, {2, 1.0, 2.5}, made);
        ASSERT_EQ(1000, made.status);
        QxSpxDoublesProperty const* doubles = FindAttribute<QxSpxDoublesProperty>(made.attribute.get());
        ASSERT_NE(nullptr, doubles);
        // The form number is kept with the values, because a whole range of forms shares this one
        // attribute class.
        EXPECT_EQ(5001u, doubles->GetForm());
        ASSERT_EQ(2u, doubles->GetDoubles().size());
        EXPECT_EQ(1.0, doubles->GetDoubles()[0]);
        EXPECT_EQ(2.5, doubles->GetDoubles()[1]);
    }
    {
        // An integer among the values: no attribute, no failure.
        Model model;
        Made made;
        // The last 2 is an integer, not the real 2.0, so the list is not purely real. The property
        // is then skipped as a success, unlike a wrong count, which is an error.
        MakeProperty(model, 406, 5001, {2, 1.0, 2}, made);
        EXPECT_EQ(1000, made.status);
        EXPECT_EQ(nullptr, made.attribute.get());
    }
    {
        // More values announced than the entity holds.
        Model model;
        Made made;
        MakeProperty(model, 406, 6000, {3, 1.0, 2.5}, made);
        EXPECT_EQ(1001, made.status);
        EXPECT_EQ(nullptr, made.attribute.get());
    }
}

TEST(IgesProperty, UnlistedFormsGiveNothing)
{
    // 5000 lies just below 5001, which is read as reals, and 7221 just below the comment form
    // 7222, so both edges are covered. An unlisted form succeeds without an attribute, so it
    // cannot stop the entity that carries it.
    for (int form : {3, 7221, 5000}) {
        Model model;
        Made made;
        MakeProperty(model, 406, form, {1, 7}, made);
        EXPECT_EQ(1000, made.status) << form;
        EXPECT_EQ(nullptr, made.attribute.get()) << form;
    }
}

TEST(IgesProperty, ColourDefinitionKeepsPercentages)
{
    Model model;
    Made made;
    MakeProperty(model, 314, 0, {100.0, 50.0, 0.0, "ORANGE"}, made);
    ASSERT_EQ(1000, made.status);
    QxSpxColor const* colour = FindAttribute<QxSpxColor>(made.attribute.get());
    ASSERT_NE(nullptr, colour);
    // The components stay on the 0 to 100 scale of the file; nothing divides them down to 0 to 1.
    EXPECT_EQ(100.0, colour->GetRed());
    EXPECT_EQ(50.0, colour->GetGreen());
    EXPECT_EQ(0.0, colour->GetBlue());
}

TEST(IgesProperty, OwnTrailingListsAreRecordedAndTheirAttributesDropped)
{
    Model model;
    model.Add(5, 406, 15, {1, "INNER"});
    Made made;
    // After the colour name come two counted lists: one back pointer, 61, and one property, 5. The
    // property at 5 would give a name attribute, but a colour is itself an attribute and does not
    // pass on those of its own lists.
    MakeProperty(model, 314, 0, {0.0, 0.0, 100.0, "BLUE", 1, 61, 1, 5}, made);
    ASSERT_EQ(1000, made.status);
    ASSERT_NE(nullptr, made.attribute.get());
    EXPECT_EQ((std::vector<int>{QxSpxColor::TypeNumber}), Kinds(made.attribute.get()));
    // The lists are filed under the DE of the entity that carries them, 3. The pointer 61 is
    // recorded although the model has no such entity.
    auto const* found = model.lists.GetMap().find(3);
    ASSERT_NE(model.lists.GetMap().end(), found);
    EXPECT_EQ(61u, found->second.backPointers[0]);
}

TEST(IgesProperty, AttributeRequestsOfMissingOrOtherEntities)
{
    Model model;
    model.AddDirectoryOnly(5, Entry(406, 15));
    model.Add(7, 110, 0, {0.0, 0.0, 0.0, 1.0, 0.0, 0.0});
    QxSpxIges& context = model.Context();
    QxStdAutoPtr<QxSpxAttribute> attribute;
    EXPECT_EQ(2315, context.ProcessInternal(9, attribute));
    EXPECT_EQ(2316, context.ProcessInternal(5, attribute));
    // A line exists and has parameters but is no attribute: success with an empty pointer, not an
    // error.
    EXPECT_EQ(1000, context.ProcessInternal(7, attribute));
    EXPECT_EQ(nullptr, attribute.get());
    // The request itself never fails.
    EXPECT_EQ(1000, context.Process(9, attribute));
    EXPECT_EQ(nullptr, attribute.get());
}

// ---------------------------------------------------------------------------
// Stored attributes and layer groups
// ---------------------------------------------------------------------------

namespace {

// Label and subscript together name the layer, so the tests vary just these two and the form.
QxIgesDirectoryEntry Group(int form, char const* label, int subscript)
{
    QxIgesDirectoryEntry e = Entry(402, form);
    e.entityLabel = label;
    e.entitySubscriptNumber = subscript;
    return e;
}

// Runs the layer step for a single group, without processing the whole file, so the order of the
// groups is up to the test.
long Scan(Model& model, unsigned de)
{
    return model.Context().Process402Layer(model.Dir(de), model.file.GetParameters(de));
}

// The chain is null for an entity with nothing stored, which comes out as an empty list.
std::vector<unsigned> StoredLevels(Model& model, unsigned de)
{
    QxSpxAttribute* chain = nullptr;
    EXPECT_EQ(1000, model.Context().GetStoredAttributes(de, chain));
    return LevelsOf(chain);
}

} // namespace

TEST(IgesLayerGroups, LayerMembersGetTheLayerLevelOnce)
{
    Model model;
    model.Add(1, 110, 0, {0.0, 0.0, 0.0, 1.0, 0.0, 0.0});
    model.Add(3, 110, 0, {0.0, 0.0, 0.0, 0.0, 1.0, 0.0});
    model.Add(5, Group(1, "   LAYER", 5), {2, 1, 3});
    model.Add(7, Group(7, "   LAYER", 7), {1, 3});
    ASSERT_EQ(1000, Scan(model, 5));
    ASSERT_EQ(1000, Scan(model, 7));
    // The level is 100000000 plus the group's subscript, so subscript 5 gives 100000005. The
    // offset keeps layer levels apart from small level numbers.
    EXPECT_EQ((std::vector<unsigned>{100000005}), StoredLevels(model, 1));
    EXPECT_EQ((std::vector<unsigned>{100000005, 100000007}), StoredLevels(model, 3));
    QxSpxAttribute* chain = nullptr;
    ASSERT_EQ(1000, model.Context().GetStoredAttributes(3, chain));
    EXPECT_EQ(1, CountKind(chain, QxSpxLevel::TypeNumber));
}

// A group that names a member again and again puts it on its layer once: the
// list would otherwise grow with every mention, and every object made for the
// member carries a copy of it (a group naming one line 8000 times, used 8000
// times by a composite, copied 64 million levels).
TEST(IgesLayerGroups, MembersNamedRepeatedlyGetTheLayerLevelOnce)
{
    Model model;
    model.Add(1, 110, 0, {0.0, 0.0, 0.0, 1.0, 0.0, 0.0});
    model.Add(3, 110, 0, {0.0, 0.0, 0.0, 0.0, 1.0, 0.0});
    // Seven mentions, five of entity 1 and two of entity 3, alternating, so comparing each member
    // only with the one before it would not be enough.
    model.Add(5, Group(1, "   LAYER", 5), {7, 1, 3, 1, 1, 3, 1, 1});
    model.Add(7, Group(1, "   LAYER", 7), {3, 1, 1, 1});
    // Another group with subscript 5, the same layer as the first, scanned after layer 7.
    model.Add(9, Group(1, "   LAYER", 5), {1, 1});
    for (unsigned group : {5u, 7u, 9u})
        ASSERT_EQ(1000, Scan(model, group));
    // A later group of an earlier layer adds it again: only the repeats within
    // one group are dropped.
    EXPECT_EQ((std::vector<unsigned>{100000005, 100000007, 100000005}), StoredLevels(model, 1));
    EXPECT_EQ((std::vector<unsigned>{100000005}), StoredLevels(model, 3));
}

TEST(IgesLayerGroups, OtherLabelsAndFormsAssignNoLevel)
{
    struct Case {
        int form;
        char const* label;
    } const cases[] = {{1, "LAYER"}, {1, "  LAYER "}, {9, "   LAYER"}, {14, "GROUP"}};
    for (Case const& c : cases) {
        Model model;
        model.Add(1, 110, 0, {0.0, 0.0, 0.0, 1.0, 0.0, 0.0});
        model.Add(5, Group(c.form, c.label, 5), {1, 1});
        ASSERT_EQ(1000, Scan(model, 5));
        EXPECT_TRUE(StoredLevels(model, 1).empty()) << c.form << " '" << c.label << "'";
    }
}

TEST(IgesLayerGroups, DependentMembersAreRecordedWhateverTheLabel)
{
    for (int form : {1, 7, 14, 15, 9}) {
        Model model;
        QxIgesDirectoryEntry dependent = Entry(110);
        // Switch 1 is physically dependent and 2 logically dependent; only the first is recorded
        // as a dependent member of a group.
        dependent.subordinateEntitySwitch = 1;
        model.Add(1, dependent, {0.0, 0.0, 0.0, 1.0, 0.0, 0.0});
        QxIgesDirectoryEntry logical = Entry(110);
        logical.subordinateEntitySwitch = 2;
        model.Add(3, logical, {0.0, 0.0, 0.0, 1.0, 0.0, 0.0});
        // The last member is a null pointer, 0, which is passed over without failing the scan.
        model.Add(5, Group(form, "ANY", 0), {3, 1, 3, 0});
        ASSERT_EQ(1000, Scan(model, 5));
        // Form 9 is not one of the group forms scanned, so it succeeds but records nothing.
        bool const scanned = form != 9;
        EXPECT_EQ(scanned, model.Context().DependentInGroup(1)) << form;
        EXPECT_FALSE(model.Context().DependentInGroup(3)) << form;
    }
}

TEST(IgesLayerGroups, MemberCountBeyondTheValuesFails)
{
    for (int count : {5, 2000000000, -3}) {
        Model model;
        // Two members follow a count that does not fit. Entity 1 is named in the part that exists,
        // yet gets no level: the count is checked before any member is handled.
        model.Add(5, Group(1, "   LAYER", 1), {count, 1, 3});
        EXPECT_EQ(1001, Scan(model, 5)) << count;
        EXPECT_TRUE(StoredLevels(model, 1).empty());
    }
}

TEST(IgesLayerGroups, StoredAttributesAppendToTheChain)
{
    Model model;
    QxSpxIges& context = model.Context();
    // Attributes are filed by number alone; the model is empty, so no directory entry for 9 is
    // needed.
    ASSERT_EQ(1000, context.StoreAttribute(9, new QxSpxBlankedProperty));
    QxSpxLevel* level = new QxSpxLevel;
    ASSERT_EQ(1000, level->SetLevel(3));
    ASSERT_EQ(1000, context.StoreAttribute(9, level));
    QxSpxAttribute* chain = nullptr;
    ASSERT_EQ(1000, context.GetStoredAttributes(9, chain));
    EXPECT_EQ((std::vector<int>{QxSpxBlankedProperty::TypeNumber, QxSpxLevel::TypeNumber}), Kinds(chain));
    // Nothing is stored under 11, and chain still points to the attributes of 9. The call has to
    // reset it to null and report success.
    ASSERT_EQ(1000, context.GetStoredAttributes(11, chain));
    EXPECT_EQ(nullptr, chain);
}
