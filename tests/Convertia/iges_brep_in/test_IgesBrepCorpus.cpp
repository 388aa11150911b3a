// Solids and trimmed surfaces of real files from other systems: every 186,
// 143 and 144 is made; closed solids come out whole, and solids whose only
// shell is an open sheet come out as exploded B-reps.

#include "BrepTestSupport.h"

#include "QxIgesReader.h"

#include <sys/stat.h>

using namespace brepin;

namespace {

// True when stat succeeds, so a directory passes as well as a file. The tests use it to skip, not
// fail, where the corpus is not installed.
bool Exists(std::string const& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// Expected totals for one file: solids counts the 186 entities, whole those of them that are not
// open shells, and trimmed the 143 and 144 entities together. Whole can therefore never exceed
// solids.
struct CorpusCase {
    char const* file;
    unsigned solids;
    unsigned whole;
    unsigned trimmed;
};

class BrepCorpus : public ::testing::TestWithParam<CorpusCase> {};

TEST_P(BrepCorpus, EveryEntityIsMade)
{
    std::string const path = std::string(GK_CORPUS_DIR) + "/iges/" + GetParam().file;
    if (!Exists(path))
        GTEST_SKIP() << "corpus file absent: " << path;
    Model m;
    // Reading logs here and importing logs to in.logger, so the message count made for open solids
    // sees no reader output.
    Logger readLog;
    {
        QxStdString name(path.c_str());
        QxFOIsOkay(name);
        QxIgesFileReader reader(m.file, name, readLog, nullptr);
        ASSERT_EQ(1000, reader.Open(name));
        ASSERT_EQ(1000, reader.Read());
    }
    Import in(m);
    unsigned solids = 0, whole = 0, trimmed = 0;
    // The DE numbers are copied out first, so no directory iterator is held while Process runs.
    std::vector<unsigned> entities;
    for (QxIgesFile::DirectoryPair const* d = m.file.BeginDirectory(); d != m.file.EndDirectory(); ++d)
        entities.push_back(d->first);
    for (unsigned de : entities) {
        int type = m.file.GetDirectory(de).entityType;
        if (type != 186 && type != 143 && type != 144)
            continue;
        QxStdAutoPtr<QxSpxObject> out;
        long status = in.context.Process(de, out);
        std::string log;
        for (auto const& message : in.logger.messages)
            log += std::to_string(message.first) + " " + message.second + "\n";
        // The assertions stop the test at the first entity that fails, which also keeps a null
        // result from being dereferenced below.
        ASSERT_EQ(1000, status) << "DE " << de << "\n" << log;
        ASSERT_NE(nullptr, out.get());
        if (type == 186) {
            ++solids;
            // The static_cast that follows is unchecked, so the major type has to be confirmed
            // first.
            ASSERT_EQ(9, out->GetMajorType()) << "DE " << de;
            QxSpxBrep const* brep = static_cast<QxSpxBrep const*>(out.get());
            EXPECT_EQ(1000, brep->IsOkay()) << "DE " << de;
            EXPECT_NE(0u, brep->CountFaces()) << "DE " << de;
            if (!brep->IsOpenShell()) {
                ++whole;
                ASSERT_EQ(1u, brep->GetClosedShells().size()) << "DE " << de;
                EXPECT_TRUE(brep->GetClosedShells()[0].first->IsManifold());
                EXPECT_TRUE(brep->GetClosedShells()[0].first->IsClosed());
            } else {
                // The text carries the DE, so the count belongs to this solid alone: for DE 7 it
                // looks for "Unable to create B-rep DE 7" and expects it once.
                char text[64];
                std::snprintf(text, sizeof text, "Unable to create B-rep DE %u", de);
                EXPECT_EQ(1, in.logger.Count(text, 5));
            }
        } else {
            ++trimmed;
            ASSERT_EQ(7, out->GetMajorType()) << "DE " << de;
            EXPECT_EQ(1000, out->IsOkay()) << "DE " << de;
        }
    }
    // The totals catch what the loop cannot, such as a solid taking the other branch. For
    // bug33327.igs, 10 solids and 0 whole means all ten must come out open.
    EXPECT_EQ(GetParam().solids, solids);
    EXPECT_EQ(GetParam().whole, whole);
    EXPECT_EQ(GetParam().trimmed, trimmed);
}

INSTANTIATE_TEST_SUITE_P(
    Files, BrepCorpus,
    ::testing::Values(CorpusCase{"OCC8842_cone_Ideas.igs", 1, 1, 0}, CorpusCase{"OCC8842_cylinder_Ideas.igs", 1, 1, 0},
                      CorpusCase{"bug22869_Spring.igs", 1, 1, 0}, CorpusCase{"bug33327.igs", 10, 0, 0},
                      CorpusCase{"UKI60998.igs", 0, 0, 11}, CorpusCase{"bug23591_VZ-387.igs", 0, 0, 1},
                      CorpusCase{"BIGES.igs", 0, 0, 15},
                      CorpusCase{"OCC26138_Torus.igs", 0, 0, 1}, CorpusCase{"OCC131-3.igs", 0, 0, 3},
                      CorpusCase{"PRO20359-L2.igs", 0, 0, 1}, CorpusCase{"hammer.iges", 0, 0, 45},
                      CorpusCase{"bearing.iges", 0, 0, 213}),
    [](::testing::TestParamInfo<CorpusCase> const& info) {
        // GoogleTest accepts only letters, digits and underscores in a parameter name and needs
        // each to be unique. The name stops at the first dot and other characters become
        // underscores, so OCC131-3.igs gives OCC131_3; a new file must not reduce to a name
        // already in the list.
        std::string name;
        for (char const* c = info.param.file; *c != '\0' && *c != '.'; ++c)
            name += (std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_');
        return name;
    });

// The whole read hands each closed solid of these files to the importer as
// one B-rep.
TEST(BrepCorpusRead, SolidsReachTheImporter)
{
    for (char const* file : {"OCC8842_cone_Ideas.igs", "OCC8842_cylinder_Ideas.igs", "bug22869_Spring.igs"}) {
        SCOPED_TRACE(file);
        std::string const path = std::string(GK_CORPUS_DIR) + "/iges/" + file;
        if (!Exists(path))
            GTEST_SKIP() << "corpus file absent: " << path;
        // The counter reports through these variables, which start from zero for each file, so the
        // expected single B-rep is a count per file and not a running sum.
        unsigned points = 0, curves = 0, surfaces = 0, trimmed = 0, breps = 0, faces = 0;
        QxSpxImporterCounter counter(points, curves, surfaces, trimmed, breps, faces);
        Logger log;
        QxStdString name(path.c_str());
        QxFOIsOkay(name);
        ASSERT_EQ(1000, QxSpxIgesRead(name, nullptr, nullptr, false, counter, log, nullptr));
        EXPECT_EQ(1u, breps);
        EXPECT_NE(0u, faces);
        // The faces must arrive inside the B-rep; a nonzero count here would mean that some also
        // came through as separate trimmed surfaces.
        EXPECT_EQ(0u, trimmed);
    }
}

} // namespace
