// Every real file of the corpus imports; the solids passed match an
// independent count of the text, less the ones the import warned about.

#include "Modelcore/support/GkTestSupport.h"
#include "StepImportSupport.h"
#include "support/TestFiles.h"

#include <dirent.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

using namespace stepimport;

namespace {

std::vector<std::string> CorpusFiles()
{
    std::vector<std::string> files;
    std::string dir = std::string(GK_CORPUS_DIR) + "/step";
    // A directory that cannot be opened leaves the list empty, which the test turns into a skip.
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string name = e->d_name;
            // A suffix test: the last hit must sit exactly at the end. The length check keeps the
            // subtractions from wrapping. Without it "abc" would pass, because 3 - 4 wraps to
            // npos, which is also what rfind returns for no hit.
            if (name.size() > 4 && (name.rfind(".stp") == name.size() - 4 || name.rfind(".step") == name.size() - 5))
                files.push_back(dir + "/" + name);
        }
        closedir(d);
    }
    // readdir promises no order; sorting makes runs comparable.
    std::sort(files.begin(), files.end());
    return files;
}

// Instance number to its record text (one line per record, blanks removed).
std::map<unsigned, std::string> Records(std::string const& text)
{
    std::map<unsigned, std::string> records;
    std::size_t data = text.find("DATA;");
    std::string body;
    bool quoted = false;
    for (std::size_t i = data == std::string::npos ? 0 : data + 5; i < text.size(); ++i) {
        // Strings are dropped: names may hold "#n" or ";".
        char c = text[i];
        // A doubled apostrophe inside a string flips the flag twice, so the string goes on as it
        // should.
        if (c == '\'') {
            quoted = !quoted;
            continue;
        }
        if (quoted || c == ' ' || c == '\n' || c == '\r' || c == '\t')
            continue;
        body += c;
    }
    std::size_t at = 0;
    while ((at = body.find('#', at)) != std::string::npos) {
        std::size_t eq = body.find('=', at);
        std::size_t end = body.find(';', at);
        // A '#' with no '=' before the next ';' is a reference, not the start of a record; step
        // past it and search again.
        if (eq == std::string::npos || end == std::string::npos || eq > end) {
            ++at;
            continue;
        }
        std::string digits = body.substr(at + 1, eq - at - 1);
        // Checked first because stoul throws on text without digits. "#5=LINE('',#1,#3);" is
        // stored as 5 with "LINE(,#1,#3)".
        if (!digits.empty() && std::all_of(digits.begin(), digits.end(), ::isdigit))
            records[unsigned(std::stoul(digits))] = body.substr(eq + 1, end - eq - 1);
        // Jumps over the whole record, so the references inside it are not taken for new
        // instances.
        at = end + 1;
    }
    return records;
}

// Keeps the order of the text and any repeats; the callers rely on both the count and the last
// entry.
std::vector<unsigned> Refs(std::string const& record)
{
    std::vector<unsigned> refs;
    std::regex r("#([0-9]+)");
    for (std::sregex_iterator i(record.begin(), record.end(), r), e; i != e; ++i)
        refs.push_back(unsigned(std::stoul((*i)[1])));
    return refs;
}

} // namespace

TEST(StepImportCorpus, EveryFileImportsAndItsSolidsArrive)
{
    std::vector<std::string> files = CorpusFiles();
    if (files.empty())
        GTEST_SKIP() << "no STEP corpus under " << GK_CORPUS_DIR << "/step";
    unsigned totalSolids = 0;
    for (std::string const& path : files) {
        SCOPED_TRACE(path);
        std::string text = qxtest::ReadWholeFile(path);
        ReportCapture capture;
        Model model(text, false);
        // Ends the whole test at a file that cannot be read, whereas the checks below let the loop
        // go on to the next file.
        ASSERT_EQ(1000, model.readStatus);
        RecordingImporter importer;
        EXPECT_EQ(1000, model.Import(importer));
        EXPECT_EQ(0, capture.Count(1005)) << "no failed assertion on a real file";

        // Solids of the text that are not named in a warning, with their faces.
        std::map<unsigned, std::string> records = Records(text);
        unsigned solids = 0, faces = 0;
        for (auto const& r : records) {
            // rfind with position 0 can match only at the start of the record, so this is a prefix
            // test.
            bool const solid = r.second.rfind("MANIFOLD_SOLID_BREP(", 0) == 0 ||
                               r.second.rfind("BREP_WITH_VOIDS(", 0) == 0;
            // The trailing blank keeps a warning about #120 from excusing solid #12.
            if (!solid || model.logger.Mentions("#" + std::to_string(r.first) + " "))
                continue;
            ++solids;
            std::vector<unsigned> shells = Refs(r.second);
            for (unsigned s : shells) {
                if (!records.count(s))
                    continue;
                std::vector<unsigned> inner = Refs(records[s]);
                // An oriented shell has no faces of its own: its last reference is the shell it
                // turns, whose references are then counted instead. For a plain shell each
                // reference is a face.
                if (records[s].rfind("ORIENTED_CLOSED_SHELL(", 0) == 0 && !inner.empty() && records.count(inner.back()))
                    inner = Refs(records[inner.back()]);
                faces += inner.size();
            }
        }
        totalSolids += solids;
        // A solid that cannot be built arrives as its exploded faces; a product
        // placed several times passes its solid at every placement.
        EXPECT_GE(importer.closedBreps + importer.exploded, solids);
        // Face totals are comparable only when each solid arrives once and closed. Repeated
        // placements would count faces again, and an exploded solid is missing from closedFaces.
        if (text.find("NEXT_ASSEMBLY_USAGE_OCCURRENCE") == std::string::npos && importer.closedBreps == solids) {
            std::string log;
            for (std::string const& line : model.logger.lines)
                log += line + "\n";
            EXPECT_EQ(faces, importer.closedFaces) << log;
        }
    }
    // Keeps the test from passing when the text scan recognised no solid in any file.
    EXPECT_LT(0u, totalSolids);
}
