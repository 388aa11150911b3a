#include "SatTestSupport.h"

#include "support/TestFiles.h"

#include <string>
#include <vector>

using namespace sattest;

// Every input the SAT fuzz target keeps (its seeds and its findings) either
// fails to read with a status, or writes, and its written text reads back and
// writes the same again.
TEST(QxSatFuzzRegressions, KeptInputsFailOrRewriteTheSameText)
{
    std::vector<std::string> paths = qxtest::FilesIn(std::string(GK_TEST_DATA_DIR) + "/sat_fuzz");
    ASSERT_FALSE(paths.empty());
    for (std::string const& path : paths) {
        std::string const text = qxtest::ReadWholeFile(path);
        QxSatFile file;
        if (ReadText(text, file) != 1000)
            continue;
        std::string once;
        ASSERT_EQ(1000, WriteText(file, once)) << path;
        EXPECT_EQ(once, Rewritten(once)) << path;
    }
}

// Words and unknown data are kept as text and written back as such: a NUL
// inside them could not be written, so the record holding it is refused
// (kept as damaged, as any record that fails to read) and what is written
// reads back and writes the same again.
TEST(QxSatFuzzRegressions, NulInsideAWordOrUnknownDataIsRefused)
{
    std::string const header = "700 0 1 0 \n8 producer 4 ACIS 3 now \n1 1e-06 1e-10 \n";
    for (std::string const& record : {std::string("intcurve-curve $-1 -1 $-1 1 { ") + '\0' + "testcur 3 } I I #\n",
                                      std::string("intcurve-curve $-1 -1 $-1 1 { testcur 3") + '\0' + " } I I #\n",
                                      std::string("mystery-thing $-1 1 ") + '\0' + " 2 #\n"}) {
        QxSatFile file;
        ASSERT_EQ(1000, ReadText(header + record + "End-of-ACIS-data\n", file));
        std::string once;
        ASSERT_EQ(1000, WriteText(file, once));
        EXPECT_EQ(std::string::npos, once.find('\0'));
        EXPECT_EQ(once, Rewritten(once));
    }
}
