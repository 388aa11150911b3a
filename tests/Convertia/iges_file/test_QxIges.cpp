/*
 * Exercises the in-memory IGES model, from fixed-column directory lines up to a file container
 * with cross-references. Directory entries and global sections are turned into text or a
 * free-formatted record, and the global section is built again from its record. Directory and
 * parameter data meet in QxIgesFile under a shared DE number, and an entity counts as valid when
 * both halves are there. Status codes are part of what is checked: 1000 is success, and the other
 * numbers tell refusals apart. The lookups and attribute inheritance at the end query such a
 * container, so it is filled first.
 */
#include "IgesTestSupport.h"

using namespace igestest;

TEST(QxIgesDirectoryEntry, ParsesFieldsAndWritesThemBack)
{
    // Nine fields of eight columns make 72, without the section letter and sequence number. The
    // blank sixth field has to read as 0 and "+12" as 12. The last field splits into pairs of
    // digits: 01 01 05 00 gives blank status 1, subordinate switch 1, use flag 5 and hierarchy 0.
    std::string l1 = "     110       7       0      -7     +12               0       0" "01010500";
    // The type here is 999 against 110 on the first line, so a mix-up of the two fields would
    // show. Text fields are cut at their columns with blanks kept: columns 41 to 48 hold "    AB
    // ".
    std::string l2 = "     999       1       3       2       1    AB  CD      X       " "       4";
    ASSERT_EQ(72u, l1.size());
    ASSERT_EQ(72u, l2.size());
    QxIgesDirectoryEntry entry(S(l1.c_str()), S(l2.c_str()));
    EXPECT_EQ(110, entry.entityType);
    EXPECT_EQ(7, entry.parameterData);
    EXPECT_EQ(-7, entry.lineFontPattern);
    EXPECT_EQ(12, entry.level);
    EXPECT_EQ(0, entry.view);
    EXPECT_EQ(1, entry.blankStatus);
    EXPECT_EQ(1, entry.subordinateEntitySwitch);
    EXPECT_EQ(5, entry.entityUseFlag);
    EXPECT_EQ(0, entry.hierarchy);
    EXPECT_EQ(999, entry.entityTypeLine2);
    EXPECT_EQ(3, entry.colorNumber);
    EXPECT_EQ(2, entry.parameterLineCount);
    EXPECT_EQ(1, entry.formNumber);
    EXPECT_EQ("    AB  ", Str(entry.reserved16));
    EXPECT_EQ("CD      ", Str(entry.reserved17));
    EXPECT_EQ("X       ", Str(entry.entityLabel));
    EXPECT_EQ(4, entry.entitySubscriptNumber);

    QxStdString a;
    QxStdString b;
    ASSERT_EQ(1000, entry.CreateStrings(a, b));
    // Numbers come back normalised: the plus sign is gone, the blank view is written as 0, and
    // each status value is zero-filled to two digits.
    EXPECT_EQ("     110       7       0      -7      12       0       0       001010500", Str(a));
    // The line-1 type is written on both lines.
    EXPECT_EQ("     110       1       3       2       1    AB  CD      X              4", Str(b));

    // Equality leaves out entityTypeLine2, while a changed label does make two entries differ.
    QxIgesDirectoryEntry other(entry);
    other.entityTypeLine2 = 5;
    EXPECT_TRUE(other == entry);
    other.entityLabel = "Y";
    QxFOIsOkay(other.entityLabel);
    EXPECT_FALSE(other == entry);
    ASSERT_EQ(1000, other.CreateStrings(a, b));
    // The label is the eighth field, at offset 7 * 8 = 56, and a short one is right-justified.
    EXPECT_EQ("       Y", Str(b).substr(56, 8));
}

TEST(QxIgesDirectoryEntry, ValuesBeyondTheirColumnsAreRefused)
{
    QxIgesDirectoryEntry entry;
    QxStdString a("keep");
    QxStdString b("keep");
    QxFOIsOkay(a);
    QxFOIsOkay(b);
    // Nine digits cannot fit eight columns. The refusal must come before the output is touched, so
    // the string still reads "keep".
    entry.entityType = 123456789;
    EXPECT_EQ(1001, entry.CreateStrings(a, b));
    EXPECT_EQ("keep", Str(a));
    // The minus sign takes a column as well: -1234567 is exactly eight characters and still fits.
    entry.entityType = -1234567;
    EXPECT_EQ(1000, entry.CreateStrings(a, b));
    // The use flag has only two digits of the status field, so a three-digit value is refused
    // although the field as a whole is eight wide.
    entry.entityUseFlag = 100;
    EXPECT_EQ(1001, entry.CreateStrings(a, b));
    entry.entityUseFlag = 0;
    entry.entityLabel = "NINECHARS";
    QxFOIsOkay(entry.entityLabel);
    EXPECT_EQ(1001, entry.CreateStrings(a, b));
}

TEST(QxIgesGlobalSection, DefaultsRecordAndEquality)
{
    QxIgesGlobalSection g;
    ASSERT_EQ(1000, g.SetDefaults());
    EXPECT_EQ(",", Str(g.parameterDelimiter));
    EXPECT_EQ("Quorvex IGES Translator", Str(g.nativeSystemId));
    // Fifteen characters are eight date digits, a period at index 8 and six time digits, as in
    // 20240101.120000.
    EXPECT_EQ(15u, Str(g.fileDate).size());
    EXPECT_EQ('.', Str(g.fileDate)[8]);
    EXPECT_EQ(Str(g.fileDate), Str(g.modelDate));

    QxFreeFormattedData record;
    ASSERT_EQ(1000, g.CreateFFD(record));
    EXPECT_EQ(25u, record.Size());
    QxIgesGlobalSection back(record);
    EXPECT_TRUE(back == g);

    // Empty values at the tail shorten the record: without a model date and protocol it drops from
    // 25 values to 24.
    g.modelDate = "";
    g.applicationProtocol = "";
    QxFOIsOkay(g.modelDate);
    QxFOIsOkay(g.applicationProtocol);
    QxFreeFormattedData r24;
    g.CreateFFD(r24);
    EXPECT_EQ(24u, r24.Size());
    // A value is known by its position alone. The protocol belongs at index 25, so the empty model
    // date must be written at index 24 to hold its place, which gives 26 values.
    g.applicationProtocol = "AP";
    QxFOIsOkay(g.applicationProtocol);
    QxFreeFormattedData r26;
    g.CreateFFD(r26);
    ASSERT_EQ(26u, r26.Size());
    EXPECT_STREQ("", r26.GetString(24));

    QxIgesGlobalSection e1 = g;
    // An empty parameter delimiter compares equal to the comma that SetDefaults put into g.
    e1.parameterDelimiter = "";
    QxFOIsOkay(e1.parameterDelimiter);
    EXPECT_TRUE(e1 == g);
}

TEST(QxIgesGlobalSection, ShortRecordsAndWrongKindsTakeDefaults)
{
    QxFreeFormattedData record;
    // Only the two delimiters are given. Fields past the end of the record take empty text or
    // zero, and the section is still valid.
    record.AddString(S(","));
    record.AddString(S(";"));
    QxIgesGlobalSection g(record);
    EXPECT_EQ(1000, g.IsOkay());
    EXPECT_EQ("", Str(g.sendingProductId));
    EXPECT_EQ(0, g.integerBits);
    EXPECT_EQ(0.0, g.resolution);

    QxFreeFormattedData mixed;
    mixed.AddString(S(","));
    mixed.AddString(S(";"));
    mixed.AddInteger(5);   // G3 should be text
    // Three defaults fill G4 to G6 so that the next value lands on G7. A value of the wrong kind
    // is dropped, not converted: the 5 does not become the text "5".
    mixed.AddDefault();
    mixed.AddDefault();
    mixed.AddDefault();
    mixed.AddString(S("x")); // G7 should be an integer
    QxIgesGlobalSection m(mixed);
    EXPECT_EQ("", Str(m.sendingProductId));
    EXPECT_EQ(0, m.integerBits);
}

TEST(QxIgesGlobalSection, UnitsAndHeader)
{
    QxIgesGlobalSection g;
    g.SetDefaults();
    EXPECT_EQ(1000, g.SetUnits(QX_MILLIMETERS));
    EXPECT_EQ(2, g.unitsFlag);
    EXPECT_EQ("MM", Str(g.unitsName));
    // A unit that cannot be expressed is refused, and the earlier flag stays as it was.
    EXPECT_EQ(1001, g.SetUnits(QX_NO_UNITS));
    EXPECT_EQ(2, g.unitsFlag);
    // With flag 3 the unit is reported as unknown even though unitsName still says "MM". The
    // header conversion succeeds all the same and leaves the global units absent.
    g.unitsFlag = 3;
    EXPECT_EQ(QX_NO_UNITS, g.GetUnits());
    QxHeaderInfo header;
    ASSERT_EQ(1000, g.GlobalsToHeaderInfo(header));
    EXPECT_FALSE(header.IsGlobalUnitsPresent());
    EXPECT_DOUBLE_EQ(0.001, header.GetGlobalTolerance());
    EXPECT_TRUE(header.IsSoftwareNamePresent());
    EXPECT_FALSE(header.IsAuthorPresent());
}

TEST(QxIgesFile, PadStragglersAndCounts)
{
    // Only DE 1 gets both halves. DE 5 has a directory entry alone, while 3 and 7 have parameters
    // alone.
    auto build = [](QxIgesFile& f) {
        QxIgesDirectoryEntry e;
        e.entityType = 116;
        QxFreeFormattedData r;
        r.AddInteger(116);
        f.SetDirectoryData(1, e);
        f.SetDirectoryData(5, e);
        f.SetParameterData(1, r);
        f.SetParameterData(3, r);
        f.SetParameterData(7, r);
    };
    QxIgesFile f;
    build(f);
    // The last DE is 7 although only parameters are stored there, so either half counts.
    EXPECT_EQ(7u, f.LastDE());
    EXPECT_EQ(1u, f.CountValidEntities());
    ASSERT_EQ(1000, f.Pad());
    for (unsigned de : {1u, 3u, 5u, 7u})
        EXPECT_TRUE(f.DataPresent(de)) << de;
    // Padding replaces an incomplete entity as a whole: the half that was there, of type 116, also
    // becomes type 0. Complete entities such as DE 1 keep their data.
    EXPECT_EQ(0, f.GetDirectory(5).entityType);
    EXPECT_EQ(0, f.GetParameters(3).GetInteger(0));
    EXPECT_EQ(116, f.GetDirectory(1).entityType);

    QxIgesFile g;
    build(g);
    ASSERT_EQ(1000, g.RemoveStragglers());
    EXPECT_EQ(1u, g.CountDirectoryEntities());
    EXPECT_TRUE(g.DataPresent(1));
    EXPECT_FALSE(g.ParametersPresent(3));
    EXPECT_EQ(1u, g.LastDE());
}

TEST(QxIgesFile, WritingAidNumbersEntities)
{
    QxIgesFile f;
    QxIgesDirectoryEntry prototype;
    prototype.level = 4;
    unsigned next = 1;
    unsigned de = 0;
    {
        // The level comes from the prototype. An entity takes two directory lines, so the next
        // free number moves from 1 to 3 here and to 5 after the second entity.
        QxIgesWritingAid aid(f, prototype, 116, 0, 0, 0, next);
        aid.AddInteger(116);
        aid.AddReal(1.0);
        ASSERT_EQ(1000, aid.WriteData(de));
    }
    EXPECT_EQ(1u, de);
    {
        QxIgesWritingAid aid(f, prototype, 110, 1, 1, 5, S("LBL"), 9, next);
        aid.AddInteger(110);
        ASSERT_EQ(1000, aid.WriteData(de));
    }
    EXPECT_EQ(3u, de);
    EXPECT_EQ(5u, next);
    EXPECT_EQ(4, f.GetDirectory(3).level);
    EXPECT_EQ(5, f.GetDirectory(3).entityUseFlag);
    EXPECT_EQ("LBL", Str(f.GetDirectory(3).entityLabel));
    EXPECT_EQ(2u, f.GetParameters(1).Size());
}

TEST(QxIgesAITEPA, ListsAfterTheParameters)
{
    QxFreeFormattedData r;
    // Two counted lists follow each other: 2 announces the back pointers 13 and 15, then 1
    // announces the property pointer 21.
    for (int v : {2, 13, 15, 1, 21})
        r.AddInteger(v);
    QxFFDIterator it(r);
    QxIgesAITEPAInfo info;
    ASSERT_EQ(1000, info.CreateFromParameterData(it));
    ASSERT_EQ(2u, info.backPointers.size());
    EXPECT_EQ(13u, info.backPointers[0]);
    EXPECT_EQ(15u, info.backPointers[1]);
    ASSERT_EQ(1u, info.propertyPointers.size());
    EXPECT_EQ(21u, info.propertyPointers[0]);

    QxFreeFormattedData none;
    QxFFDIterator end(none);
    QxIgesAITEPAInfo empty;
    ASSERT_EQ(1000, empty.CreateFromParameterData(end));
    EXPECT_TRUE(empty.IsEmpty());

    // A count far beyond the values stops at the end of the record.
    QxFreeFormattedData huge;
    huge.AddInteger(2000000000);
    huge.AddInteger(7);
    QxFFDIterator hi(huge);
    QxIgesAITEPAInfo cut;
    ASSERT_EQ(1000, cut.CreateFromParameterData(hi));
    EXPECT_EQ(1u, cut.backPointers.size());

    QxIgesAITEPAHandler handler;
    // Empty info is accepted but not stored. A second call for the same DE also returns 1000 yet
    // keeps the first entry, so two back pointers remain, not the one from cut.
    EXPECT_EQ(1000, handler.SetAITEPAInfo(5, empty));
    EXPECT_EQ(0u, handler.GetMap().size());
    EXPECT_EQ(1000, handler.SetAITEPAInfo(5, info));
    EXPECT_EQ(1000, handler.SetAITEPAInfo(5, cut));
    ASSERT_EQ(1u, handler.GetMap().size());
    EXPECT_EQ(2u, handler.GetMap().find(5)->second.backPointers.size());
}

TEST(QxIgesLookups, LevelsColoursAndEffectiveAttributes)
{
    QxIgesFile f;
    QxFreeFormattedData levels;
    // The 3 is the number of levels that follow the type.
    for (int v : {406, 3, 10, 20, 30})
        levels.AddInteger(v);
    f.SetParameterData(9, levels);
    QxStdVector<int> got;
    ASSERT_EQ(1000, QxIgesLookupLevel(f, 7, got));
    // A negative level points to the DE holding a list, here 9. Results are appended: 7 from the
    // first call and then 10, 20 and 30 make four.
    ASSERT_EQ(1000, QxIgesLookupLevel(f, -9, got));
    ASSERT_EQ(4u, got.size());
    EXPECT_EQ(7, got[0]);
    EXPECT_EQ(30, got[3]);
    EXPECT_EQ(1001, QxIgesLookupLevel(f, -11, got));
    // The smallest int has no positive counterpart, so it must be refused and not negated into a
    // DE number.
    EXPECT_EQ(1001, QxIgesLookupLevel(f, -2147483647 - 1, got));

    QxFreeFormattedData colour;
    colour.AddInteger(314);
    colour.AddReal(10.0);
    // An integer is accepted where a real colour component is expected.
    colour.AddInteger(20);
    colour.AddReal(30.0);
    colour.AddString(S("RED"));
    f.SetParameterData(11, colour);
    QxStdString name;
    double c1 = 0, c2 = 0, c3 = 0;
    ASSERT_EQ(1000, QxIgesLookupColorDefinition(f, 11, name, c1, c2, c3));
    EXPECT_EQ("RED", Str(name));
    EXPECT_DOUBLE_EQ(20.0, c2);
    // This lookup takes the plain DE number, so the negated form is refused, unlike in the level
    // lookup.
    EXPECT_EQ(1001, QxIgesLookupColorDefinition(f, -11, name, c1, c2, c3));
    QxFreeFormattedData bad;
    bad.AddInteger(314);
    bad.AddString(S("X"));
    f.SetParameterData(13, bad);
    EXPECT_EQ(2021, QxIgesLookupColorDefinition(f, 13, name, c1, c2, c3));

    QxIgesDirectoryEntry own;
    own.colorNumber = 1;
    own.level = 1;
    QxIgesDirectoryEntry o11;
    o11.hierarchy = 1;
    o11.colorNumber = 11;
    QxIgesDirectoryEntry o21;
    o21.hierarchy = 0;
    o21.colorNumber = 21;
    o21.level = 22;
    o21.lineWeightNumber = 23;
    f.SetDirectoryData(1, own);
    f.SetDirectoryData(11, o11);
    f.SetDirectoryData(21, o21);
    QxStdVector<unsigned> owners;
    owners.push_back(11);
    owners.push_back(21);
    QxFOIsOkay(owners);
    QxGTIgesIdentifier id(1, owners);
    QxIgesEffectiveDirectoryCalculator calc(f);
    QxIgesDirectoryEntry result;
    ASSERT_EQ(1000, calc.Calculate(id, result));
    // Owner 21 has hierarchy 0 and its colour, level and line weight replace the entity's own
    // colour 1 and level 1. Owner 11 has hierarchy 1, and its colour 11 does not show in the
    // result.
    EXPECT_EQ(21, result.colorNumber);
    EXPECT_EQ(22, result.level);
    EXPECT_EQ(23, result.lineWeightNumber);
    QxGTIgesIdentifier missing(3);
    EXPECT_EQ(2315, calc.Calculate(missing, result));
    EXPECT_EQ(QX_TRANSLATOR_IGES, id.GetConcreteType());
    QxAbstractIdentifier* copy = nullptr;
    // The copy is handed over through a base pointer and belongs to the caller, who deletes it.
    ASSERT_EQ(1000, id.MakeCopy(copy));
    ASSERT_NE(nullptr, dynamic_cast<QxGTIgesIdentifier*>(copy));
    EXPECT_EQ(1u, dynamic_cast<QxGTIgesIdentifier*>(copy)->GetDE());
    delete copy;

    QxIgesNote note;
    note.SetString(S("hello"));
    QxGenericNote* noteCopy = nullptr;
    ASSERT_EQ(1000, note.MakeCopy(noteCopy));
    EXPECT_EQ("hello", Str(static_cast<QxIgesNote*>(noteCopy)->GetString()));
    delete noteCopy;
}
