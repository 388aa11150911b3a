// Attributes of imported IGES entities: what the directory entry gives, what
// the trailing property pointers name, stored layer levels, and the level
// merge; property chains that come back to themselves.

#include "DispatchTestSupport.h"

#include "QxSpxCurve.h"

using namespace dispatchtest;

namespace {

// The chain MakeAttributesFromDirectory builds for entry (own DE 1).
struct DirectoryChain {
    Model model;
    QxSpxAttribute* chain = nullptr;
    long status = 0;

    // The ASSERT macros cannot be used in a constructor, so the status is kept and each test
    // checks it before looking at the chain.
    explicit DirectoryChain(QxIgesDirectoryEntry const& entry)
    {
        // The entry needs a parameter record as well, even an empty one, because Processor fetches
        // both by number.
        model.Add(1, entry, {});
        status = model.Processor(1)->MakeAttributesFromDirectory(model.Dir(1), chain);
    }
    // The destructor body runs before the members are destroyed, so the chain goes while the model
    // still exists.
    ~DirectoryChain() { delete chain; }
};

// Tests that look at one other attribute pass 1, which keeps the identifier out of the chain. With
// the default 0 an identifier comes first.
QxIgesDirectoryEntry Line(int subordinate = 0)
{
    QxIgesDirectoryEntry e = Entry(110);
    e.subordinateEntitySwitch = subordinate;
    return e;
}

} // namespace

TEST(IgesDirectoryAttributes, IdentifierOnlyForIndependentOrLogicallyDependentEntities)
{
    // The switch values are those of the directory entry: 0 independent, 1 physically dependent, 2
    // logically dependent, 3 both. Physical dependence alone decides, so 3 gets no identifier
    // although it is logically dependent too.
    struct Case {
        int subordinate;
        bool id;
    } const cases[] = {{0, true}, {1, false}, {2, true}, {3, false}};
    for (Case const& c : cases) {
        DirectoryChain d(Line(c.subordinate));
        ASSERT_EQ(1000, d.status);
        if (!c.id) {
            // Nothing else is set in this entry, so without the identifier the chain has no first
            // link at all.
            EXPECT_EQ(nullptr, d.chain) << c.subordinate;
            continue;
        }
        ASSERT_NE(nullptr, d.chain);
        ASSERT_EQ(QxSpxIdProperty::TypeNumber, d.chain->GetType()) << c.subordinate;
        // The cast relies on the type check just above, which ends the test if the first link is
        // of another kind.
        QxAbstractIdentifier* id = static_cast<QxSpxIdProperty*>(d.chain)->GetId();
        ASSERT_NE(nullptr, id);
        EXPECT_EQ(QX_TRANSLATOR_IGES, id->GetConcreteType());
    }
}

TEST(IgesDirectoryAttributes, ChainOrderFollowsTheEntry)
{
    // Each field set here adds one link, and the whole list of kinds is compared, so an extra,
    // missing or moved attribute fails the test. The use flag 1 is what brings in the annotation
    // property.
    QxIgesDirectoryEntry e = Line(0);
    e.entityUseFlag = 1;
    e.entityLabel = "CURVE";
    e.colorNumber = 2;
    e.level = 9;
    e.lineWeightNumber = 1;
    e.lineFontPattern = 2;
    e.blankStatus = 1;
    DirectoryChain d(e);
    ASSERT_EQ(1000, d.status);
    std::vector<int> const expected = {QxSpxIdProperty::TypeNumber, QxSpxAnnotationProperty::TypeNumber,
                                       QxSpxLabel::TypeNumber,      QxSpxColor::TypeNumber,
                                       QxSpxLevel::TypeNumber,      QxSpxLineWeight::TypeNumber,
                                       QxSpxLineFont::TypeNumber,   QxSpxBlankedProperty::TypeNumber};
    EXPECT_EQ(expected, Kinds(d.chain));
    EXPECT_EQ(std::vector<unsigned>{9}, LevelsOf(d.chain));
}

TEST(IgesDirectoryAttributes, Labels)
{
    // A label of blanks counts as empty unless a subscript goes with it: eight blanks with
    // subscript 0 give nothing, with subscript 3 they give a label. The text is then kept as it
    // stands, blanks included.
    struct Case {
        char const* label;
        int subscript;
        bool made;
    } const cases[] = {{"", 0, false}, {"        ", 0, false}, {"        ", 3, true}, {"BOLT", 0, true}};
    for (Case const& c : cases) {
        QxIgesDirectoryEntry e = Line(1);
        e.entityLabel = c.label;
        e.entitySubscriptNumber = c.subscript;
        DirectoryChain d(e);
        ASSERT_EQ(1000, d.status);
        QxSpxLabel const* label = FindAttribute<QxSpxLabel>(d.chain);
        ASSERT_EQ(c.made, label != nullptr) << "'" << c.label << "' " << c.subscript;
        if (label) {
            EXPECT_STREQ(c.label, label->GetLabel().c_str());
            EXPECT_EQ(c.subscript, label->GetSubscript());
        }
    }
}

TEST(IgesDirectoryAttributes, ColourNumbers)
{
    // Numbers 1 to 8 are the standard IGES colours, with components in percent from 0 to 100.
    // Number 0 means no colour was given and 9 lies past the table, so neither makes an attribute.
    struct Case {
        int number;
        bool made;
        double r, g, b;
    } const cases[] = {{1, true, 0, 0, 0},       {2, true, 100, 0, 0},     {3, true, 0, 100, 0},
                       {4, true, 0, 0, 100},     {5, true, 100, 100, 0},   {6, true, 100, 0, 100},
                       {7, true, 0, 100, 100},   {8, true, 100, 100, 100}, {9, false, 0, 0, 0},
                       {0, false, 0, 0, 0}};
    for (Case const& c : cases) {
        QxIgesDirectoryEntry e = Line(1);
        e.colorNumber = c.number;
        DirectoryChain d(e);
        ASSERT_EQ(1000, d.status);
        QxSpxColor const* colour = FindAttribute<QxSpxColor>(d.chain);
        ASSERT_EQ(c.made, colour != nullptr) << c.number;
        if (colour) {
            EXPECT_EQ(c.r, colour->GetRed()) << c.number;
            EXPECT_EQ(c.g, colour->GetGreen()) << c.number;
            EXPECT_EQ(c.b, colour->GetBlue()) << c.number;
        }
    }
}

TEST(IgesDirectoryAttributes, NegativeColourAndLevelAreResolvedThroughTheirEntities)
{
    Model model;
    // A negative colour or level field is a pointer with its sign turned: -25 means directory
    // entry 25. This record holds the three components and a name.
    model.Add(25, 314, 0, {100.0, 50.0, 0.0, "ORANGE"});
    // The leading 3 is the count of levels that follow, so it must not turn up among the levels
    // read back.
    model.Add(27, 406, 1, {3, 10, 20, 30});
    QxIgesDirectoryEntry e = Line(1);
    e.colorNumber = -25;
    e.level = -27;
    model.Add(1, e, {});
    QxSpxAttribute* chain = nullptr;
    ASSERT_EQ(1000, model.Processor(1)->MakeAttributesFromDirectory(model.Dir(1), chain));
    // Takes over the raw chain straight after the call, so that a failing ASSERT below still frees
    // it.
    std::unique_ptr<QxSpxAttribute> hold(chain);
    QxSpxColor const* colour = FindAttribute<QxSpxColor>(chain);
    ASSERT_NE(nullptr, colour);
    EXPECT_EQ(100.0, colour->GetRed());
    EXPECT_EQ(50.0, colour->GetGreen());
    EXPECT_EQ(0.0, colour->GetBlue());
    EXPECT_EQ((std::vector<unsigned>{10, 20, 30}), LevelsOf(chain));
}

TEST(IgesDirectoryAttributes, PointersToMissingOrOtherEntitiesGiveNothing)
{
    Model model;
    model.Add(25, 110, 0, {0.0, 0.0, 0.0, 1.0, 0.0, 0.0});
    model.AddDirectoryOnly(29, Entry(314));
    QxIgesDirectoryEntry e = Line(1);
    // Four ways for a pointer to lead nowhere: 25 is a line and so neither colour nor level
    // property, 29 has a directory entry but no parameters, 31 does not exist, and the last is the
    // smallest int, which has no positive counterpart in int. It is written as a difference
    // because 2147483648 is not an int literal.
    for (int pointer : {-25, -29, -31, -2147483647 - 1}) {
        e.colorNumber = pointer;
        e.level = pointer;
        model.Add(1, e, {});
        QxSpxAttribute* chain = nullptr;
        EXPECT_EQ(1000, model.Processor(1)->MakeAttributesFromDirectory(model.Dir(1), chain)) << pointer;
        EXPECT_EQ(nullptr, chain) << pointer;
        // The checks above are EXPECTs so that control gets here even when a chain was made
        // against expectation. Deleting null does nothing.
        delete chain;
    }
}

TEST(IgesDirectoryAttributes, LineWeightFromTheGlobalSection)
{
    // The weight is number * width / gradations: 3 * 0.5 / 10 = 0.15. With 0 gradations there is
    // no division and 3 * 0.5 = 1.5 comes out. Weight number 0 makes no attribute, which the table
    // marks with -1.
    struct Case {
        int gradations;
        double width;
        int number;
        double expected;
    } const cases[] = {{0, 0.5, 3, 1.5}, {10, 0.5, 3, 0.15}, {1, 2.0, 0, -1.0}};
    for (Case const& c : cases) {
        Model model;
        // The global section is changed before Processor is called, since that call makes the
        // context.
        model.file.GetGlobalSection().lineWeightGradations = c.gradations;
        model.file.GetGlobalSection().maxLineWidth = c.width;
        QxIgesDirectoryEntry e = Line(1);
        e.lineWeightNumber = c.number;
        model.Add(1, e, {});
        QxSpxAttribute* chain = nullptr;
        ASSERT_EQ(1000, model.Processor(1)->MakeAttributesFromDirectory(model.Dir(1), chain));
        std::unique_ptr<QxSpxAttribute> hold(chain);
        QxSpxLineWeight const* weight = FindAttribute<QxSpxLineWeight>(chain);
        if (c.expected < 0) {
            EXPECT_EQ(nullptr, weight);
            continue;
        }
        ASSERT_NE(nullptr, weight);
        EXPECT_DOUBLE_EQ(c.expected, weight->GetLineWeight());
    }
}

TEST(IgesDirectoryAttributes, LineFonts)
{
    // Patterns 1, 4 and 5 keep their number. Pattern 7, past the standard ones, and the pointer
    // -31 both become font 6, the latter although the model holds no entity 31. A font of 0 in the
    // table means that no attribute is expected.
    struct Case {
        int pattern;
        long font;
    } const cases[] = {{1, 1}, {4, 4}, {5, 5}, {7, 6}, {-31, 6}, {0, 0}};
    for (Case const& c : cases) {
        QxIgesDirectoryEntry e = Line(1);
        e.lineFontPattern = c.pattern;
        DirectoryChain d(e);
        ASSERT_EQ(1000, d.status);
        QxSpxLineFont const* font = FindAttribute<QxSpxLineFont>(d.chain);
        ASSERT_EQ(c.font != 0, font != nullptr) << c.pattern;
        if (font)
            EXPECT_EQ(c.font, font->GetLineFont()) << c.pattern;
    }
}

TEST(IgesDirectoryAttributes, GlobalDeferStopsAfterTheLabelForCompositesAndSubfigureInstances)
{
    // Only hierarchy 1 on a composite curve (102) or a subfigure instance (408) cuts the chain
    // short. The same value on a line (110), or 0 or 2 on a composite, lets colour, level and
    // blanking through.
    struct Case {
        int type;
        int hierarchy;
        bool coloured;
    } const cases[] = {{102, 1, false}, {102, 0, true}, {408, 1, false}, {110, 1, true}, {102, 2, true}};
    for (Case const& c : cases) {
        QxIgesDirectoryEntry e = Entry(c.type);
        e.hierarchy = c.hierarchy;
        e.colorNumber = 2;
        e.level = 4;
        e.blankStatus = 1;
        e.entityLabel = "NAMED";
        DirectoryChain d(e);
        ASSERT_EQ(1000, d.status);
        // The label comes before the colour in the chain, so it is made in every case, cut short
        // or not.
        EXPECT_NE(nullptr, FindAttribute<QxSpxLabel>(d.chain));
        EXPECT_EQ(c.coloured, FindAttribute<QxSpxColor>(d.chain) != nullptr) << c.type << " " << c.hierarchy;
        EXPECT_EQ(c.coloured, FindAttribute<QxSpxLevel>(d.chain) != nullptr);
        EXPECT_EQ(c.coloured, FindAttribute<QxSpxBlankedProperty>(d.chain) != nullptr);
        if (c.coloured)
            EXPECT_EQ(100.0, FindAttribute<QxSpxColor>(d.chain)->GetRed());
    }
}

// ---------------------------------------------------------------------------
// Chains and levels
// ---------------------------------------------------------------------------

TEST(IgesAttributeChains, MergeLevelsIntoTheObjectsFirstLevel)
{
    // The point starts with level 5, and the chain to add carries level 7 and a blanked property.
    QxSpxPoint point(0, 0, 0);
    QxSpxLevel* five = new QxSpxLevel;
    ASSERT_EQ(1000, five->SetLevel(5));
    point.AddAttribute(five);

    QxSpxAttribute* chain = nullptr;
    QxSpxLevel* seven = new QxSpxLevel;
    ASSERT_EQ(1000, seven->SetLevel(7));
    ASSERT_EQ(1000, AddAttribute(chain, seven));
    ASSERT_EQ(1000, AddAttribute(chain, new QxSpxBlankedProperty));
    ASSERT_EQ(1000, AddAttributesAndMergeLevels(&point, chain));

    // Level 7 goes into the level the point already has, so the chain's own level does not become
    // a second link. Only the blanked property is appended.
    EXPECT_EQ((std::vector<int>{QxSpxLevel::TypeNumber, QxSpxBlankedProperty::TypeNumber}),
              Kinds(point.GetFirstAttribute()));
    EXPECT_EQ((std::vector<unsigned>{5, 7}), LevelsOf(point.GetFirstAttribute()));
}

TEST(IgesAttributeChains, WithoutALevelTheWholeChainIsAppended)
{
    // Here the point has no level to merge into, so the level 7 link itself is added, behind the
    // attribute already present.
    QxSpxPoint point(0, 0, 0);
    point.AddAttribute(new QxSpxBlankedProperty);
    QxSpxAttribute* chain = nullptr;
    QxSpxLevel* seven = new QxSpxLevel;
    ASSERT_EQ(1000, seven->SetLevel(7));
    ASSERT_EQ(1000, AddAttribute(chain, seven));
    ASSERT_EQ(1000, AddAttributesAndMergeLevels(&point, chain));
    EXPECT_EQ((std::vector<int>{QxSpxBlankedProperty::TypeNumber, QxSpxLevel::TypeNumber}),
              Kinds(point.GetFirstAttribute()));
}

TEST(IgesAttributeChains, AddLevelToEveryLevelOrAppendOne)
{
    QxSpxAttribute* chain = nullptr;
    ASSERT_EQ(1000, AddAttribute(chain, new QxSpxBlankedProperty));
    // AddLevel also accepts the literal nullptr, so it cannot replace the caller's head pointer.
    // The head held here therefore stays the right one to delete after levels are added.
    std::unique_ptr<QxSpxAttribute> hold(chain);
    // The chain has no level yet, so this call appends one. The next call finds it and adds its
    // number there, which leaves one level link with two numbers.
    ASSERT_EQ(1000, AddLevel(chain, 100000005));
    ASSERT_EQ(1000, AddLevel(chain, 100000007));
    EXPECT_EQ(1, CountKind(chain, QxSpxLevel::TypeNumber));
    EXPECT_EQ((std::vector<unsigned>{100000005, 100000007}), LevelsOf(chain));
    // Without a head there is nothing to append to, and the call reports failure.
    EXPECT_NE(1000, AddLevel(nullptr, 3));
}

// ---------------------------------------------------------------------------
// Associated data
// ---------------------------------------------------------------------------

TEST(IgesAssociatedData, PropertyPointersBecomeAttributesAndListsAreRecorded)
{
    // Of the three entities the line names as properties, 3 gives a name, 5 gives nothing, and 7
    // gives a colour although it is a colour entity and not a property.
    Model model;
    model.Add(3, 406, 15, {1, "PART"});
    model.Add(5, 406, 3, {1, 7});     // a form that makes no attribute
    model.Add(7, 314, 0, {10.0, 20.0, 30.0});
    // A line whose trailing lists name one associativity and three properties.
    model.Add(1, 110, 0, {0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 1, 41, 3, 3, 5, 7});
    QxFFDIterator it(model.file.GetParameters(1));
    // Seven steps pass the entity type number and the six coordinates. The iterator then stands on
    // the first count: 1 associativity (41), then 3 properties (3, 5, 7).
    ASSERT_EQ(1000, it += 7);
    QxSpxAttribute* chain = nullptr;
    ASSERT_EQ(1000, model.Processor(1)->ReadAssociatedAttributes(1, it, chain));
    std::unique_ptr<QxSpxAttribute> hold(chain);
    EXPECT_EQ((std::vector<int>{QxSpxNameProperty::TypeNumber, QxSpxColor::TypeNumber}), Kinds(chain));
    EXPECT_STREQ("PART", FindAttribute<QxSpxNameProperty>(chain)->GetName().c_str());

    auto const& lists = model.lists.GetMap();
    auto const* found = lists.find(1);
    // The map reports a missing key by end() and not by null, so that is what the result is
    // compared with before it is read.
    ASSERT_NE(lists.end(), found);
    ASSERT_EQ(1u, found->second.backPointers.size());
    EXPECT_EQ(41u, found->second.backPointers[0]);
    // The record keeps all three pointers, including number 5, which gave no attribute.
    EXPECT_EQ(3u, found->second.propertyPointers.size());
}

TEST(IgesAssociatedData, UnreadableListsWarnAndGiveNothing)
{
    Model model;
    // After the six coordinates the first count is 1.5, which is not a whole number, so the lists
    // cannot be read.
    model.Add(1, 110, 0, {0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 1.5, 2});
    QxFFDIterator it(model.file.GetParameters(1));
    ASSERT_EQ(1000, it += 7);
    QxSpxAttribute* chain = nullptr;
    // The status is still 1000: unreadable lists cost the entity its associated attributes and a
    // logged warning, not its import.
    ASSERT_EQ(1000, model.Processor(1)->ReadAssociatedAttributes(1, it, chain));
    EXPECT_EQ(nullptr, chain);
    EXPECT_EQ(4, model.logger.SeverityOf("Problem reading associated data, entity 1 (no directory info available)"));
    ASSERT_EQ(1u, model.logger.reasons.size());
    EXPECT_EQ(2021, model.logger.reasons[0]);
}

TEST(IgesAssociatedData, AttributesTakeStoredLevelsPropertiesAndTheDirectory)
{
    Model model;
    model.Add(3, 406, 15, {1, "PART"});
    QxIgesDirectoryEntry e = Entry(116);
    // Level 7 comes from the directory entry, while level 5 is stored in the context below, so the
    // result shows how the two sources meet.
    e.level = 7;
    model.Add(1, e, {1.0, 2.0, 3.0, 0, 1, 3});
    QxSpxIges& context = model.Context();
    QxSpxLevel* stored = new QxSpxLevel;
    ASSERT_EQ(1000, stored->SetLevel(5));
    ASSERT_EQ(1000, context.StoreAttribute(1, stored));

    QxStdAutoPtr<QxSpxObject> object(new QxSpxPoint(1, 2, 3));
    QxFFDIterator it(model.file.GetParameters(1));
    // Four steps pass the entity type number and the three coordinates. What follows reads as no
    // associativities and one property, entity 3.
    ASSERT_EQ(1000, it += 4);
    ASSERT_EQ(1000, model.Processor(1)->Attributes(it, object));
    QxSpxAttribute const* chain = object->GetFirstAttribute();
    // The order shows the steps: stored attributes first, then properties, then the directory
    // entry. The directory's level 7 is merged into the level already there, so the identifier is
    // the only link it appends.
    EXPECT_EQ((std::vector<int>{QxSpxLevel::TypeNumber, QxSpxNameProperty::TypeNumber, QxSpxIdProperty::TypeNumber}),
              Kinds(chain));
    EXPECT_EQ((std::vector<unsigned>{5, 7}), LevelsOf(chain));
    // The stored chain stays with the context, unchanged.
    QxSpxAttribute* kept = nullptr;
    ASSERT_EQ(1000, context.GetStoredAttributes(1, kept));
    // Had the object received the stored link itself, the merge would have put 7 in here too. It
    // must therefore work on a copy.
    EXPECT_EQ((std::vector<unsigned>{5}), LevelsOf(kept));
}

TEST(IgesAssociatedData, PropertyOfAFormWithoutAttributeLeavesTheEntitySound)
{
    Model model;
    model.Add(3, 406, 3, {1, 7});
    model.Add(1, Entry(116), {1.0, 2.0, 3.0, 0, 1, 3});
    QxStdAutoPtr<QxSpxObject> object(new QxSpxPoint(1, 2, 3));
    QxFFDIterator it(model.file.GetParameters(1));
    ASSERT_EQ(1000, it += 4);
    ASSERT_EQ(1000, model.Processor(1)->AttributesAndTransformations(it, object));
    // The property list is read and yields nothing, but the directory step still runs and adds the
    // identifier.
    EXPECT_EQ((std::vector<int>{QxSpxIdProperty::TypeNumber}), Kinds(object->GetFirstAttribute()));
}

// ---------------------------------------------------------------------------
// Property chains that come back to themselves
// ---------------------------------------------------------------------------

TEST(IgesAttributeRecursion, APropertyNamingItselfGivesItsAttributeOnce)
{
    Model model;
    // A name property whose own property list names itself.
    model.Add(3, 406, 15, {1, "SELF", 0, 1, 3});
    QxStdAutoPtr<QxSpxAttribute> attribute;
    EXPECT_EQ(1000, model.Context().Process(3, attribute));
    ASSERT_NE(nullptr, attribute.get());
    EXPECT_EQ(QxSpxNameProperty::TypeNumber, attribute->GetType());
    EXPECT_STREQ("SELF", static_cast<QxSpxNameProperty*>(attribute.get())->GetName().c_str());
}

TEST(IgesAttributeRecursion, ColourAndPropertyCycleEndsWithoutAttributeFromTheCycle)
{
    Model model;
    // Colour 25 names property 27, which names colour 25 again.
    model.Add(25, 314, 0, {100.0, 50.0, 0.0, "ORANGE", 0, 1, 27});
    model.Add(27, 406, 15, {1, "LOOP", 0, 1, 25});
    QxIgesDirectoryEntry e = Entry(110);
    e.colorNumber = -25;
    model.Add(1, e, {0.0, 0.0, 0.0, 1.0, 0.0, 0.0});
    QxSpxAttribute* chain = nullptr;
    ASSERT_EQ(1000, model.Processor(1)->MakeAttributesFromDirectory(model.Dir(1), chain));
    std::unique_ptr<QxSpxAttribute> hold(chain);
    QxSpxColor const* colour = FindAttribute<QxSpxColor>(chain);
    ASSERT_NE(nullptr, colour);
    EXPECT_EQ(50.0, colour->GetGreen());

    // The same colour is had again by the next entity: only the current path counts.
    QxSpxAttribute* again = nullptr;
    // If entities stayed marked as visited after the first call, colour 25 would be refused here
    // and this chain would lack it.
    ASSERT_EQ(1000, model.Processor(1)->MakeAttributesFromDirectory(model.Dir(1), again));
    std::unique_ptr<QxSpxAttribute> holdAgain(again);
    EXPECT_NE(nullptr, FindAttribute<QxSpxColor>(again));
}

TEST(IgesAttributeRecursion, AVeryLongPropertyChainEndsWithoutExhaustingTheStack)
{
    Model model;
    unsigned const count = 5000;
    for (unsigned i = 0; i < count; ++i) {
        // Directory entries have odd numbers, so the entities run from 3 to 10001 in steps of 2.
        // Each names the next, and the last one names 10003, which does not exist.
        unsigned const de = 2 * i + 3;
        model.Add(de, 406, 15, {1, "LINK", 0, 1, static_cast<int>(de + 2)});
    }
    QxStdAutoPtr<QxSpxAttribute> attribute;
    // Following the links by plain recursion would nest 5000 entities deep. The test asks for the
    // first entity's own attribute and says nothing of how far the chain is followed.
    EXPECT_EQ(1000, model.Context().Process(3, attribute));
    ASSERT_NE(nullptr, attribute.get());
    EXPECT_EQ(QxSpxNameProperty::TypeNumber, attribute->GetType());
}

TEST(IgesAttributeRecursion, PropertiesNamingTheNextTwiceOnEveryLevelEndInTime)
{
    Model model;
    unsigned const levels = 40;
    for (unsigned i = 0; i < levels; ++i) {
        // Entity 3 names 5 twice, 5 names 7 twice, and so on up to 81, whose next, 83, does not
        // exist.
        int const next = static_cast<int>(2 * i + 5);
        model.Add(2 * i + 3, 406, 15, {1, "TWICE", 0, 2, next, next});
    }
    QxStdAutoPtr<QxSpxAttribute> attribute;
    // No entity comes back on its own path here, so a check for cycles alone does not help.
    // Following every pointer would visit the last of the 40 entities 2^39 times, about 550
    // billion, and the test would not finish. The work must be bounded in some other way.
    EXPECT_EQ(1000, model.Context().Process(3, attribute));
    ASSERT_NE(nullptr, attribute.get());
    EXPECT_EQ(QxSpxNameProperty::TypeNumber, attribute->GetType());
}
