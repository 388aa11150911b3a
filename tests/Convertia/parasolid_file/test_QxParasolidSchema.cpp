// Versions of the schema string, layouts and their deltas.

#include "QxParasolidAutoSchema.h"
#include "QxParasolidFile.h"
#include "support/KeepLogger.h"
#include "support/MemoryStreams.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using qxtest::KeepLogger;

namespace {

// Gives the names in layout order, so comparing two lists also checks the order in which a node's
// values are read.
std::vector<std::string> FieldsOf(QxParasolidObjectIO const& layout)
{
    std::vector<std::string> names;
    for (std::uint32_t i = 0; i < layout.GetFieldCount(); ++i)
        names.push_back(layout.GetField(i)->GetFieldName().c_str());
    return names;
}

} // namespace

// Parts that are not numbers give 0 and still status 1000, so a caller cannot tell "nothing" from
// a string of zeros by the status. Numbers wrap at 32 bits: -1 becomes 4294967295 and 4294967296
// becomes 0. A sign is accepted, digits are read up to the first other character (12abc gives 12),
// and a fourth part is ignored.
TEST(ParasolidSchema, VersionNumbersWrapAndRefuseText)
{
    struct Case {
        char const* text;
        unsigned int modeller, schema, base;
    } const cases[] = {
        {"SCH_1400000_13006", 1400000u, 13006u, 0u},
        {"SCH_1_-1", 1u, 4294967295u, 0u},
        {"SCH_4294967296_x_18106", 0u, 0u, 18106u},
        {"SCH_+7_12abc_3_99", 7u, 12u, 3u},
        {"nothing", 0u, 0u, 0u},
    };
    for (auto const& c : cases) {
        // Starting from 9 shows that each output is written, also when its part is missing and the
        // result is 0.
        unsigned int m = 9, s = 9, b = 9;
        ASSERT_EQ(QxParasolidSchema::GetVersion(QxStdString(c.text), m, s, b), 1000) << c.text;
        EXPECT_EQ(m, c.modeller) << c.text;
        EXPECT_EQ(s, c.schema) << c.text;
        EXPECT_EQ(b, c.base) << c.text;
    }
}

TEST(ParasolidSchema, FramesFromTheSchemaString)
{
    // embedded means that the nodes carry schema changes, and needed means that these changes must
    // also be applied. A base of 0 counts as no base. With 18106 on base 17000 the changes are
    // present but not needed, as the built-in layouts already reach that version.
    struct Case {
        char const* text;
        unsigned int version;
        bool embedded, needed, shortUserfields;
        int infos, warnings;
    } const cases[] = {
        {"SCH_1_13006_0", 13006u, false, false, false, 0, 0},
        {"SCH_1_13007", 13007u, false, false, true, 0, 0},
        {"SCH_1_18106_17000", 18106u, true, false, true, 1, 0},
        // A newer schema read through the file's changes: one warning.
        {"SCH_1_19001_18106", 18106u, true, true, true, 2, 1},
        {"SCH_1_19001", 19001u, false, false, true, 0, 1},
    };
    for (auto const& c : cases) {
        QxParasolidSchema schema;
        KeepLogger log;
        ASSERT_EQ(schema.SetFrameFromVersion(QxStdString("k"), QxStdString(c.text), log), 1000) << c.text;
        // With a base and a schema newer than 18106, the frame takes the base as its version:
        // 19001 on 18106 gives 18106. Without a base, 19001 stays as it is and only a warning is
        // logged.
        EXPECT_EQ(schema.GetSchemaVersion(), c.version) << c.text;
        EXPECT_EQ(schema.GetEmbeddedSchemaFlag(), c.embedded) << c.text;
        EXPECT_EQ(schema.GetEmbeddedSchemaNeededFlag(), c.needed) << c.text;
        // The switch lies between 13006 and 13007, and the first two cases stand on either side of
        // it.
        EXPECT_EQ(schema.GetShortUserfieldFlag(), c.shortUserfields) << c.text;
        EXPECT_EQ(static_cast<int>(log.AtSeverity(0).size()), c.infos) << c.text;
        EXPECT_EQ(static_cast<int>(log.AtSeverity(4).size()), c.warnings) << c.text;
    }
    QxParasolidSchema schema;
    KeepLogger log;
    ASSERT_EQ(schema.SetFrameFromVersion(QxStdString("k"), QxStdString("SCH_1_19001_18106"), log), 1000);
    EXPECT_EQ(log.Count("Embedded schema parsing turned on", 0), 1);
    EXPECT_EQ(log.Count("Embedded schema processing turned on, using base schema 18106", 0), 1);
    QxStdString written;
    ASSERT_EQ(schema.GetSchemaString(written), 1000);
    // The string is built from the version of the frame, not from the one that was read, so 19001
    // and the separate base are both gone.
    EXPECT_STREQ(written.c_str(), "SCH_1_18106");
}

// AddField takes a name, a kind, a number that marks a run when it is 1, and a count. A refused
// call must leave the layout as it was.
TEST(ParasolidLayout, AddFieldRefusals)
{
    QxParasolidObjectIO layout(false, false);
    // A count of 0 is accepted but stores nothing. A layout can so name a field that its version
    // does not have without treating it as an error.
    ASSERT_EQ(layout.AddField(QxStdString("gone"), QxStdString("d"), 0, 0), 1000);
    EXPECT_EQ(layout.GetFieldCount(), 0u);
    EXPECT_EQ(layout.AddField(QxStdString("x"), QxStdString(""), 0, 1), 1001);
    // Kinds are case-sensitive: "d" is known and "D" is not.
    EXPECT_EQ(layout.AddField(QxStdString("x"), QxStdString("D"), 0, 1), 1001);
    EXPECT_EQ(layout.AddField(QxStdString("x"), QxStdString("d"), -1, 1), 1001);
    ASSERT_EQ(layout.AddField(QxStdString("run"), QxStdString("p"), 1, 1), 1000);
    QxParasolidDatumIO* run = layout.GetVariableLengthField();
    // A node carries just one run length, so a layout can hold one run only. The second is refused
    // with 1005, a different status from the 1001 of bad arguments, and the first stays marked.
    EXPECT_EQ(layout.AddField(QxStdString("again"), QxStdString("c"), 1, 1), 1005);
    EXPECT_EQ(layout.GetFieldCount(), 1u);
    EXPECT_EQ(layout.GetVariableLengthField(), run);
}

TEST(ParasolidLayout, AddTypeReplacesAndOwns)
{
    QxParasolidSchema schema;
    auto* first = new QxParasolidObjectIO(false, false);
    ASSERT_EQ(first->SetInfo(7, QxStdString("A"), QxStdString("a")), 1000);
    // From here on the schema owns the layout, so the test deletes neither object. The pointer
    // first must not be used after the second AddType for type 7.
    ASSERT_EQ(schema.AddType(7, first), 1000);
    auto* second = new QxParasolidObjectIO(false, false);
    ASSERT_EQ(second->SetInfo(7, QxStdString("B"), QxStdString("b")), 1000);
    ASSERT_EQ(schema.AddType(7, second), 1000); // the first is deleted (LSan watches)
    QxStdString name;
    ASSERT_EQ(schema.GetName(7, name), 1000);
    EXPECT_STREQ(name.c_str(), "B");
    // A type that was never added gives 1001.
    EXPECT_EQ(schema.GetName(8, name), 1001);
}

namespace {

// A layout of four integer fields w, x, y, z with the delta of a text stream
// applied; the embedded and needed flags as given.
struct Delta {
    long status;
    std::vector<std::string> fields;
    // Only a flag is kept, because the layout lives inside ApplyDelta and a pointer to its field
    // would dangle after the return.
    bool runKept;
};

// Builds a fresh layout for each call, so no case sees the changes of another. With withRun set, x
// becomes the run while w, y and z stay single values.
Delta ApplyDelta(std::string const& text, bool needed = true, bool withRun = false)
{
    QxParasolidObjectIO layout(true, needed);
    layout.SetInfo(30, QxStdString("T"), QxStdString("t"));
    for (char const* f : {"w", "x", "y", "z"})
        layout.AddField(QxStdString(f), QxStdString("d"), withRun && f[0] == 'x' ? 1 : 0, 1);
    // The input, the character reader and the token reader are stacked on each other, so they are
    // declared from the bottom up and destroyed in reverse.
    qxtest::MemoryInput input(text);
    QxLowLevelAsciiReader characters(false);
    characters.AttachInput(input);
    QxParasolidASCIIInput tokens(characters);
    KeepLogger log;
    Delta out;
    out.status = layout.ReadSchemaUpdateIfNeeded(tokens, log);
    // The fields are taken whatever the status was, which lets the cases check the layout after a
    // failed delta as well.
    out.fields = FieldsOf(layout);
    out.runKept = layout.GetVariableLengthField() != nullptr;
    return out;
}

} // namespace

TEST(ParasolidLayout, DeltaCodes)
{
    using V = std::vector<std::string>;
    // Field description: short string name, pointer class, count, kind string.
    std::string const newField = "3 new 0 1 1 f";
    // With needed false the delta is still read, so that the stream stands at the node's values,
    // but it is not applied. An unknown code, or a C or D beyond the fourth field, gives 1001 and
    // leaves the old layout whole, so changes must not show before the delta has been read to its
    // end.
    struct Case {
        std::string text;
        bool needed;
        long status;
        V fields;
    } const cases[] = {
        {"255 ", true, 1000, V{"w", "x", "y", "z"}},
        {"0 CCI" + newField + "Z", true, 1000, V{"w", "x", "new"}},
        {"0 CCI" + newField + "CZ", true, 1000, V{"w", "x", "new", "y"}},
        {"0 A" + newField + "Z", true, 1000, V{"w"}},
        {"0 DDCCZ", true, 1000, V{"y", "z"}},
        {"0 CDDCZ", true, 1000, V{"w", "z"}},
        {"0 CCI" + newField + "Z", false, 1000, V{"w", "x", "y", "z"}},
        {"0 X", true, 1001, V{"w", "x", "y", "z"}},
        {"0 CCCCDZ", true, 1001, V{"w", "x", "y", "z"}},
        {"0 CCCCCI" + newField + "Z", true, 1001, V{"w", "x", "y", "z"}},
    };
    for (auto const& c : cases) {
        Delta d = ApplyDelta(c.text, c.needed);
        EXPECT_EQ(d.status, c.status) << c.text;
        EXPECT_EQ(d.fields, c.fields) << c.text;
    }
    // Deleting the run clears the mark, so later nodes read no length.
    Delta d = ApplyDelta("0 CDZ", true, true);
    // C keeps w, D removes the run x, and Z drops y and z.
    ASSERT_EQ(d.status, 1000);
    EXPECT_FALSE(d.runKept);
}

// The same type differs by version in the order of its fields as well as in their number: key
// follows res_linear in 4010 and 5014 but stands before res_size in 7002. As values are read by
// position, a field in the wrong place would spoil the ones after it.
TEST(ParasolidBuiltinSchema, BodyLayoutsFollowTheirVersions)
{
    using V = std::vector<std::string>;
    struct Case {
        unsigned int version;
        V fields;
    } const cases[] = {
        {4010, V{"highest_node_id", "attributes_features", "attribute_chains", "surface", "curve", "point",
                 "res_size", "res_linear", "key", "state", "ref_instance", "next", "previous", "body_type",
                 "shell"}},
        {5014, V{"highest_node_id", "attributes_features", "attribute_chains", "surface", "curve", "point",
                 "res_size", "res_linear", "key", "state", "ref_instance", "next", "previous", "body_type",
                 "shell", "tolerance", "approx_geom_count", "sp_count"}},
        {7002, V{"highest_node_id", "attributes_features", "attribute_chains", "surface", "curve", "point", "key",
                 "res_size", "res_linear", "ref_instance", "next", "previous", "state", "body_type", "shell",
                 "boundary_surface", "boundary_curve", "boundary_point", "region", "edge", "vertex"}},
        {17105, V{"highest_node_id", "attributes_features", "attribute_chains", "surface", "curve", "point", "key",
                  "res_size", "res_linear", "ref_instance", "next", "previous", "state", "owner", "body_type",
                  "nom_geom_state", "shell", "boundary_surface", "boundary_curve", "boundary_point", "region",
                  "edge", "vertex", "boundary_pline"}},
    };
    for (auto const& c : cases) {
        QxParasolidSchema schema;
        KeepLogger log;
        // No base is given, so the frame keeps exactly this version.
        std::string text = "SCH_1_" + std::to_string(c.version);
        ASSERT_EQ(schema.SetFrameFromVersion(QxStdString("k"), QxStdString(text.c_str()), log), 1000);
        // The layout depends on the version in the frame, so SetFrameFromVersion has to come
        // first.
        ASSERT_EQ(QxParasolidInlineSchema::MakeTypeBody12(schema), 1000);
        QxParasolidObjectIO const* body = nullptr;
        ASSERT_EQ(schema.GetTypeIO(12, body), 1000);
        EXPECT_EQ(FieldsOf(*body), c.fields) << c.version;
    }
    // LOOP from 7002: seven calls, five fields.
    QxParasolidSchema schema;
    KeepLogger log;
    ASSERT_EQ(schema.SetFrameFromVersion(QxStdString("k"), QxStdString("SCH_1_7002"), log), 1000);
    ASSERT_EQ(QxParasolidInlineSchema::MakeTypeLoop15(schema), 1000);
    ASSERT_EQ(QxParasolidInlineSchema::MakeTypeWorkspace2(schema), 1000);
    QxParasolidObjectIO const* loop = nullptr;
    ASSERT_EQ(schema.GetTypeIO(15, loop), 1000);
    // Fields that this version lacks are left out of the count, so it tells how many values a LOOP
    // node really holds.
    EXPECT_EQ(loop->GetFieldCount(), 5u);
    QxParasolidObjectIO const* workspace = nullptr;
    ASSERT_EQ(schema.GetTypeIO(2, workspace), 1000);
    EXPECT_EQ(FieldsOf(*workspace), V{"ws"});
    // The only field is also the run. This mark is what makes the reader expect a length in front
    // of the index of a type 2 node.
    EXPECT_NE(workspace->GetVariableLengthField(), nullptr);
}
