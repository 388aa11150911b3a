// Attribute chains: colours scaled to percent, names, definitions the import
// does not know reported once, and the owner's identifier always last.

#include "QxSpxParasolidProcessor.h"
#include "support/KeepLogger.h"
#include "support/ParasolidTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using qxtest::KeepLogger;
using qxtest::PsTextNodes;

namespace {

// The tests write attribute chains as text nodes, let the processor turn each owner's chain into a
// list of attributes and compare that list, flattened to strings, with the expected one.
// Definitions and Attribute build the text, and Convert reads it and runs the processor. Nodes
// refer to each other by index: an attribute names its definition, its value nodes and its
// successor, with 0 for none. One processor serves all owners of a Convert call, so a definition
// reported for one owner stays reported for the next.
std::string N(unsigned int i)
{
    // The blank ends the number, so that further values can follow it in the same field.
    return std::to_string(i) + " ";
}

// Definitions: 10 colour, 11 name, 12 and 13 two of other kinds.
std::string Definitions(PsTextNodes const& t)
{
    std::string s;
    // The count before the bar is the length of the text after it, 7 for SDL/TYS and 5 for LAYER,
    // and must change with the name.
    struct Def {
        unsigned int index, id;
        char const* type;
        char const* name;
    } const defs[] = {{10, 20, "8001 ", "7|SDL/TYS"}, {11, 21, "8017 ", "7|SDL/TYN"}, {12, 22, "9000 ", "5|LAYER"},
                      {13, 23, "9001 ", "4|TEXT"}};
    for (auto const& d : defs) {
        s += t.Node(80, d.index, {{"type_id", d.type}, {"identifier", N(d.id)}});
        s += t.Node(79, d.id, {{"string", d.name}});
    }
    return s;
}

// The fields text is written as given: "1|200 " is one value node, "1|0 " one null reference and
// "0|" an empty list.
std::string Attribute(PsTextNodes const& t, unsigned int index, unsigned int definition, std::string const& fields,
                      unsigned int next)
{
    return t.Node(81, index, {{"definition", N(definition)}, {"fields", fields}, {"next", N(next)}});
}

// Per owner, its attributes as "colour r g b", "name text" or "id n".
typedef std::vector<std::vector<std::string>> Chains;

// ASSERT_EQ needs a void function, so the result goes out by reference. A failed assertion leaves
// only this function, which is why the callers check the size of out before they index it.
void Convert(std::string const& nodes, std::vector<unsigned int> const& owners, Chains& out, KeepLogger& log)
{
    PsTextNodes t;
    QxParasolidFile file;
    // Messages from reading go to a log of their own, so the callers' counts cover the conversion
    // alone.
    KeepLogger readLog;
    ASSERT_EQ(qxtest::ReadTransmit(t.File(nodes), file, readLog), 1000);
    QxSpxStack workspace;
    out.resize(owners.size());
    QxSpxParasolidProcessor processor(file, workspace(), log, nullptr);
    for (std::size_t k = 0; k < owners.size(); ++k) {
        QxStdAutoPtr<QxSpxAttribute> list;
        ASSERT_EQ(processor.ProcessAttributes(owners[k], list), 1000);
        // Added after the chain has been converted, so the identifier ends the list; an empty
        // chain gives a list of just this entry.
        ASSERT_EQ(processor.AddIdProperty(1000 + static_cast<unsigned int>(k), list), 1000);
        for (QxSpxAttribute const* a = list.get(); a != nullptr; a = a->GetNextAttribute()) {
            // An attribute of a kind not tested for here adds no string.
            if (auto const* c = dynamic_cast<QxSpxColor const*>(a))
                out[k].push_back("colour " + std::to_string(static_cast<int>(c->GetRed())) + " " +
                                       std::to_string(static_cast<int>(c->GetGreen())) + " " +
                                       std::to_string(static_cast<int>(c->GetBlue())));
            else if (auto const* n = dynamic_cast<QxSpxNameProperty const*>(a))
                out[k].push_back(std::string("name ") + n->GetName().c_str());
            else if (auto const* i = dynamic_cast<QxSpxIdProperty const*>(a)) {
                QxStdString name = i->GetId()->GetName();
                QxFOIsOkay(name);
                out[k].push_back(std::string("id ") + name.c_str());
            }
        }
    }
}

} // namespace

TEST(ParasolidAttributes, ColoursNamesAndIdentifiers)
{
    PsTextNodes t;
    std::string s = Definitions(t);
    // Owner chain A: colour, a feature membership node, name, second colour.
    s += Attribute(t, 100, 10, "1|200 ", 101);
    // This node is no attribute and only hands the chain on; the name at 102 is reached through
    // its next field.
    s += t.Node(91, 101, {{"next", N(102)}});
    s += Attribute(t, 102, 11, "1|201 ", 103);
    s += Attribute(t, 103, 10, "1|202 ", 0);
    // Each value is scaled by 100, so 0.5 0.25 1 is expected as 50 25 100.
    s += t.Node(83, 200, {{"values", "3|0.5 0.25 1 "}});
    s += t.Node(84, 201, {{"values", "4|Lid1"}});
    s += t.Node(83, 202, {{"values", "3|0 1 0 "}});
    // Owner chain B: a name without a field, a colour of two values.
    s += Attribute(t, 110, 11, "1|0 ", 111);
    s += Attribute(t, 111, 10, "1|203 ", 0);
    s += t.Node(83, 203, {{"values", "2|1 1 "}});
    Chains out;
    KeepLogger log;
    // Owner 0 has no chain at all and still gets its identifier, 1000 + 2.
    Convert(s, {100, 110, 0}, out, log);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0], (std::vector<std::string>{"colour 50 25 100", "name Lid1", "colour 0 100 0", "id 1000"}));
    EXPECT_EQ(out[1], (std::vector<std::string>{"id 1001"}));
    EXPECT_EQ(out[2], (std::vector<std::string>{"id 1002"}));
    // The skipped node and the two unusable attributes of chain B leave no message of this
    // severity.
    EXPECT_TRUE(log.AtSeverity(4).empty());
}

TEST(ParasolidAttributes, UnknownDefinitionsReportedOnceEach)
{
    PsTextNodes t;
    std::string s = Definitions(t);
    s += Attribute(t, 100, 12, "0|", 0);
    // A second owner with definition 12 shows that the report is made once per processor, not once
    // per owner.
    s += Attribute(t, 101, 12, "0|", 0);
    s += Attribute(t, 102, 12, "0|", 103);
    s += Attribute(t, 103, 13, "0|", 0);
    Chains out;
    KeepLogger log;
    Convert(s, {100, 101, 102}, out, log);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(log.Count("Don't know how to handle attribute type LAYER", 4), 1);
    EXPECT_EQ(log.Count("Don't know how to handle attribute type TEXT", 4), 1);
    // Three uses of definition 12 and one of 13 give two messages in all.
    EXPECT_EQ(log.AtSeverity(4).size(), 2u);
    EXPECT_EQ(out[2], (std::vector<std::string>{"id 1002"}));
}
