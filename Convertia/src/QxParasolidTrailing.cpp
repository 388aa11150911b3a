// The values a newer text schema adds after the built-in fields of its node
// types, when the file does not carry its schema changes. Newer schemas
// mostly add fields at the end of a type; the text form has no marks between
// nodes, so the number of added values of a type is the one for which the
// nodes that follow its first node read as nodes again: a type with a layout,
// an index not seen before, and values of the kinds the layouts expect.

#include "QxParasolidFile.h"

#include "QxParasolidInternal.h"

#include <map>
#include <new>
#include <set>
#include <utility>
#include <vector>

namespace {

char const* const s_source = "QxParasolidTrailing";

// More added values than this are not looked for.
int const s_mostTrailing = 8;
// Nodes read ahead to accept a count, and the nesting of such look-aheads
// (a look-ahead that meets another new type tries its counts in turn).
int const s_aheadNodes = 8;
int const s_deepestLook = 4;
// Nodes visited by the whole search, besides one for every four characters
// (no node is shorter); a text that needs more keeps what was found by then,
// so that no input makes the search run long. A node is read once from each
// position and remembered.
std::size_t const s_mostVisits = 400000;

// The text from a position on, at most a window of it.
class my_TextFrom : public QxLowLevelAsciiInput {
public:
    my_TextFrom(std::string const& text, std::size_t from, std::size_t window)
        : text(text), position(from), stop(from + window < text.size() ? from + window : text.size()), atEnd(false)
    {
    }
    long GetChar(char& c) override
    {
        if (position < stop) {
            c = text[position++];
            return 1000;
        }
        atEnd = true;
        return 1000;
    }
    bool EndOfFile() override { return atEnd; }
    bool Cut() const { return stop < text.size(); }

    std::string const& text;
    std::size_t position;
    std::size_t stop;
    bool atEnd;
};

bool my_NumberCharacter(char c)
{
    return (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-';
}

bool my_Blank(char c)
{
    unsigned char u = static_cast<unsigned char>(c);
    return u == 32 || (u >= 9 && u <= 13);
}

class my_Search {
public:
    my_Search(QxParasolidSchema const& schema, std::string const& text) : schema(schema), text(text), visits(0) {}
    ~my_Search()
    {
        for (auto& e : tables)
            delete e.second;
    }

    // One node from at: its type, index and where its known fields end.
    bool ReadNode(std::size_t at, short& type, unsigned int& index, std::size_t& end)
    {
        if (++visits > s_mostVisits + text.size() / 4)
            return false;
        std::map<std::size_t, Node>::const_iterator known = read.find(at);
        if (known == read.end()) {
            Node node;
            // Most nodes are short: a small window first, the whole rest when
            // the node ran into the window's end.
            for (std::size_t window = 512;; window *= 16) {
                my_TextFrom input(text, at, window);
                std::size_t reach = 0;
                node.fits = ReadNodeFrom(input, node.type, node.index, node.end, reach);
                if (node.fits || !input.Cut() || reach < input.stop)
                    break;
            }
            known = read.insert(std::make_pair(at, node)).first;
        }
        type = known->second.type;
        index = known->second.index;
        end = known->second.end;
        return known->second.fits;
    }

    // The position after one value of an unknown kind, or npos.
    std::size_t SkipValue(std::size_t at, char* kind) const
    {
        if (at >= text.size())
            return std::string::npos;
        char c = text[at];
        if (c == '?') {
            *kind = 'f';
            return at + 1;
        }
        if (my_NumberCharacter(c)) {
            std::size_t p = at;
            while (p < text.size() && my_NumberCharacter(text[p]))
                ++p;
            while (p < text.size() && my_Blank(text[p]))
                ++p;
            *kind = 'f';
            return p;
        }
        if (my_Blank(c))
            return std::string::npos;
        *kind = 'c';
        return at + 1;
    }

    std::size_t SkipValues(std::size_t at, int count, std::string* kinds) const
    {
        for (int i = 0; i < count && at != std::string::npos; ++i) {
            char kind = 0;
            at = SkipValue(at, &kind);
            if (kinds != nullptr)
                *kinds += kind;
        }
        return at;
    }

    // Reads the nodes from at on: all of them at depth 0, else up to budget
    // nodes. The first node of a type without a known count tries the counts
    // in turn and takes the first for which the following nodes fit. At depth
    // 0 the counts found go to trailing (and the kinds of the first node's
    // added values to kinds); deeper, what a look-ahead learns is kept only
    // for the rest of that look-ahead.
    bool Follow(std::size_t at, std::map<int, int>& trailing, std::set<unsigned int>& seen, int depth, int budget,
                std::map<int, std::string>* kinds)
    {
        std::vector<unsigned int> added;
        bool fits = FollowNodes(at, trailing, seen, depth, budget, kinds, added);
        if (depth > 0)
            for (unsigned int index : added)
                seen.erase(index);
        return fits;
    }

    bool FollowNodes(std::size_t at, std::map<int, int>& trailing, std::set<unsigned int>& seen, int depth,
                     int budget, std::map<int, std::string>* kinds, std::vector<unsigned int>& added)
    {
        for (int n = 0; depth == 0 || n < budget; ++n) {
            if (at >= text.size())
                return true;
            short type = 0;
            unsigned int index = 0;
            std::size_t end = 0;
            if (!ReadNode(at, type, index, end))
                return false;
            if (index == 0)
                return true; // the terminating node
            if (!seen.insert(index).second)
                return false;
            added.push_back(index);
            std::map<int, int>::const_iterator known = trailing.find(type);
            if (known != trailing.end()) {
                at = SkipValues(end, known->second, nullptr);
                if (at == std::string::npos)
                    return false;
                continue;
            }
            if (depth >= s_deepestLook)
                return true; // no deeper look: what was read fits
            bool found = false;
            for (int k = 0; k <= s_mostTrailing && !found; ++k) {
                std::size_t next = SkipValues(end, k, nullptr);
                if (next == std::string::npos)
                    break;
                std::map<int, int> trial = trailing;
                trial[type] = k;
                if (!Follow(next, trial, seen, depth + 1, s_aheadNodes, nullptr))
                    continue;
                found = true;
                if (depth > 0) {
                    trailing = trial;
                    return true;
                }
                trailing[type] = k;
                if (kinds != nullptr && k > 0)
                    SkipValues(end, k, &(*kinds)[type]);
                at = next;
            }
            if (!found)
                return false;
        }
        return true;
    }

private:
    // reach: how far the reading got, also when it failed.
    bool ReadNodeFrom(my_TextFrom& input, short& type, unsigned int& index, std::size_t& end, std::size_t& reach)
    {
        QxLowLevelAsciiReader characters(false);
        if (characters.AttachInput(input) != 1000)
            return false;
        QxParasolidASCIIInput tokens(characters);
        struct Reach {
            my_TextFrom& input;
            QxParasolidASCIIInput& tokens;
            std::size_t& reach;
            ~Reach() { reach = input.position - tokens.Unread(); }
        } measure{input, tokens, reach};
        if (tokens.ReadShortInt(type) != 1000)
            return false;
        QxParasolidObjectIO const* layout = nullptr;
        if (schema.GetLayouts().find(type) == schema.GetLayouts().end() || schema.GetTypeIO(type, layout) != 1000)
            return false;
        if (QxParasolidDatumIO* run = layout->GetVariableLengthField()) {
            unsigned int length = 0;
            // Every value takes at least one character.
            if (tokens.ReadIntUnsigned(length) != 1000 || length > text.size())
                return false;
            run->SetLength(length);
        }
        if (tokens.ReadPointerIndex(index) != 1000)
            return false;
        QxParasolidDataMapIndex*& table = tables[type];
        if (table == nullptr) {
            table = new (std::nothrow) QxParasolidDataMapIndex();
            if (table == nullptr)
                return false;
        }
        QxParasolidDataMap node(type, *table);
        if (layout->Read(tokens, node) != 1000)
            return false;
        end = input.position - tokens.Unread();
        return true;
    }

    struct Node {
        bool fits = false;
        short type = 0;
        unsigned int index = 0;
        std::size_t end = 0;
    };

    QxParasolidSchema const& schema;
    std::string const& text;
    std::map<int, QxParasolidDataMapIndex*> tables;
    std::map<std::size_t, Node> read;
    std::size_t visits;
};

} // namespace

long QxPsFindTrailingFields(QxParasolidSchema const& schema, std::string const& text,
                            QxStdMap<int, QxStdString>& kinds)
{
    my_Search search(schema, text);
    std::map<int, int> trailing;
    std::set<unsigned int> seen;
    std::map<int, std::string> found;
    search.Follow(0, trailing, seen, 0, 0, &found);
    for (auto const& e : found) {
        kinds[e.first] = QxStdString(e.second.c_str());
        if (QxFOIsOkay(kinds) != 1000 || QxFOIsOkay(kinds.find(e.first)->second) != 1000)
            PS_FAIL(1002);
    }
    return 1000;
}
