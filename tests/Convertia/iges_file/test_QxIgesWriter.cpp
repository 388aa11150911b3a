/*
 * Checks the written text at three levels: single values, single lines and whole files. Whole-file
 * tests put directory entries and parameter records into a QxIgesFile under the same DE number,
 * let the writer turn the model into a string, and then compare the text or read it back into a
 * second model. The model has to be complete before the write, because an entry or record that
 * does not fit ends it with a status other than 1000.
 */
#include "IgesTestSupport.h"

#include <sstream>

using namespace igestest;

TEST(QxFFDDataToIgesString, ValueForms)
{
    // A real keeps its point even when it is whole, so 1.0 gives "1." while the integer -42 has
    // none; that is how the two kinds stay apart when read back. An empty string gives no text at
    // all, not "0H".
    QxFFDDataToIgesString c;
    struct Case {
        double value;
        char const* text;
    } const reals[] = {{0.0, "0."},           {1.0, "1."},        {2.5, "2.5"},   {100.0, "100."},
                       {-1.0, "-1."},         {0.000015, "1.5D-5"}, {1e20, "1.D+20"}, {1.0 / 3.0, "0.333333333333333"},
                       {-2.5e-300, "-2.5D-300"}, {123456.789, "123456.789"}};
    for (Case const& r : reals)
        EXPECT_EQ(r.text, Str(c.MakeReal(r.value))) << r.value;
    EXPECT_EQ("3HABC", Str(c.MakeString("ABC")));
    EXPECT_EQ("", Str(c.MakeString("")));
    EXPECT_EQ("-42", Str(c.MakeInteger(-42)));
}

TEST(QxIgesFileWriter, JoinsLines)
{
    // Three characters and 69 blanks fill the 72 data columns; the section letter and a number
    // right-justified in seven columns complete the 80.
    EXPECT_EQ(std::string("ABC") + std::string(69, ' ') + "S      1", Str(QxIgesFileWriter::JoinLine(S("ABC"), 'S', 1)));
    // A parameter line has 64 data columns, since the next eight hold the DE number the record
    // belongs to.
    EXPECT_EQ(std::string("1;") + std::string(62, ' ') + "       5P     12",
              Str(QxIgesFileWriter::JoinParameterLine(S("1;"), 5, 'P', 12)));
    // Ten million needs eight digits where seven fit, and 73 characters pass the 72 data columns.
    // Both are refused with an empty line rather than cut short.
    EXPECT_EQ("", Str(QxIgesFileWriter::JoinLine(S("X"), 'S', 10000000)));
    EXPECT_EQ("", Str(QxIgesFileWriter::JoinLine(S(std::string(73, 'x').c_str()), 'S', 1)));
}

namespace {

void TinyModel(QxIgesFile& file)
{
    QxIgesGlobalSection& g = file.GetGlobalSection();
    g.SetDefaults();
    // Constant dates keep the text of the byte-exact test the same on every run.
    g.fileDate = "20240101.120000";
    g.modelDate = "20240101.120000";
    QxFOIsOkay(g.fileDate);
    QxFOIsOkay(g.modelDate);
    QxIgesDirectoryEntry entry;
    entry.entityType = 116;
    QxFreeFormattedData record;
    // The type number leads the record and repeats the one in the directory entry.
    record.AddInteger(116);
    record.AddReal(0.0);
    record.AddReal(0.0);
    record.AddReal(0.0);
    file.SetDirectoryData(1, entry);
    file.SetParameterData(1, record);
}

} // namespace

TEST(QxIgesFileWriter, TinyFileByteExact)
{
    QxIgesFile file;
    TinyModel(file);
    std::string text;
    ASSERT_EQ(1000, WriteText(file, text));
    // The resize cuts as well as pads. The first global string below has 77 characters and loses
    // its last five, "1,1.,", which open the second line.
    auto L = [](std::string const& d, std::string const& tail) {
        std::string l = d;
        l.resize(72, ' ');
        return l + tail + "\n";
    };
    std::string expected =
        L("1H,,1H;,,,23HQuorvex IGES Translator,6Hv1.7.0,32,38,6,308,15,,1.,1,2HIN,1,1.,", "G      1") +
        L("1,1.,15H20240101.120000,0.001,10000.,,,11,0,15H20240101.120000;", "G      2") +
        L("     116       1       0       0       0       0       0       000000000", "D      1") +
        L("     116       0       0       1       0                               0", "D      2") +
        L("116,0.,0.,0.;", "").substr(0, 64) + "       1P      1\n" +
        L("S      0G      2D      2P      1", "T      1");
    EXPECT_EQ(expected, text);
    EXPECT_EQ(std::string::npos, text.find('\r'));
}

TEST(QxIgesFileWriter, LongStringsSpreadOverFullLines)
{
    QxIgesFile file;
    TinyModel(file);
    std::string hundred;
    for (int i = 0; i < 100; ++i)
        hundred += static_cast<char>('a' + i % 26);
    QxIgesDirectoryEntry entry;
    entry.entityType = 212;
    QxFreeFormattedData record;
    record.AddInteger(212);
    record.AddString(S(hundred.c_str()));
    file.SetDirectoryData(3, entry);
    file.SetParameterData(3, record);
    std::string text;
    ASSERT_EQ(1000, WriteText(file, text));
    std::istringstream in(text);
    std::string line;
    std::vector<std::string> p;
    while (std::getline(in, line))
        if (line.size() == 80 && line[72] == 'P' && line.substr(64, 8) == "       3")
            p.push_back(line.substr(0, 64));
    ASSERT_EQ(2u, p.size());
    // The prefix takes 8 of the 64 columns, so 56 letters fit; the other 44 and the terminator
    // make the 45 characters of the next line.
    EXPECT_EQ("212,100H" + hundred.substr(0, 56), p[0]);
    EXPECT_EQ(hundred.substr(56) + ";", p[1].substr(0, 45));
    EXPECT_EQ(2, file.GetDirectory(3).parameterLineCount);
    EXPECT_EQ(2, file.GetDirectory(3).parameterData);

    // Reading it back gives the same string.
    QxIgesFile back;
    KeepLogger log;
    ASSERT_EQ(1000, ReadText(text, back, log));
    EXPECT_TRUE(log.Has("File completely read"));
    ASSERT_TRUE(back.ParametersPresent(3));
    EXPECT_TRUE(back.GetParameters(3) == file.GetParameters(3));
}

TEST(QxIgesFileWriter, OtherTerminatorsAndGaps)
{
    QxIgesFile file;
    TinyModel(file);
    QxIgesDirectoryEntry entry;
    entry.entityType = 116;
    QxFreeFormattedData record;
    record.AddInteger(116);
    record.AddReal(2.5);
    // DE 3 stays unused. A DE number is also the number of the entry's first directory line, so
    // the section still counts six lines.
    file.SetDirectoryData(5, entry);
    file.SetParameterData(5, record);
    TextSink sink;
    KeepLogger log;
    QxIgesFileWriter writer(file, log);
    writer.AttachOutput(sink);
    ASSERT_EQ(1000, writer.SetTerminators(';', '/'));
    ASSERT_EQ(1000, writer.Write());
    // The first two global fields name the separators, which is how the reader learns them.
    EXPECT_EQ(0u, sink.text.find("1H;;1H/;;;23HQuorvex"));
    EXPECT_NE(std::string::npos, sink.text.find("D      5\n"));
    EXPECT_NE(std::string::npos, sink.text.find("116;2.5/"));
    EXPECT_NE(std::string::npos, sink.text.find("D      6P      2"));

    QxIgesFile back;
    KeepLogger readLog;
    ASSERT_EQ(1000, ReadText(sink.text, back, readLog));
    EXPECT_TRUE(readLog.Has("File completely read"));
    EXPECT_TRUE(back.GetParameters(5) == file.GetParameters(5));
}

TEST(QxIgesFileWriter, RoundTripOfTheSmallFile)
{
    QxIgesFile first;
    KeepLogger log;
    ASSERT_EQ(1000, ReadText(SmallFile(), first, log));
    std::string once;
    ASSERT_EQ(1000, WriteText(first, once));
    QxIgesFile second;
    KeepLogger log2;
    ASSERT_EQ(1000, ReadText(once, second, log2));
    EXPECT_TRUE(log2.Has("File completely read"));
    EXPECT_TRUE(first.GetGlobalSection() == second.GetGlobalSection());
    ASSERT_EQ(first.CountDirectoryEntities(), second.CountDirectoryEntities());
    for (auto const* it = first.BeginDirectory(); it != first.EndDirectory(); ++it) {
        EXPECT_TRUE(*it->second == second.GetDirectory(it->first)) << it->first;
        EXPECT_TRUE(first.GetParameters(it->first) == second.GetParameters(it->first)) << it->first;
    }
    // Writing the model that was read back must reproduce the first text exactly, so nothing
    // drifts from one pass to the next.
    std::string twice;
    ASSERT_EQ(1000, WriteText(second, twice));
    EXPECT_EQ(once, twice);
}

TEST(QxIgesFileWriter, RefusesWhatDoesNotFit)
{
    // A directory section passing 9,999,999 lines.
    QxIgesFile file;
    TinyModel(file);
    QxIgesDirectoryEntry entry;
    entry.entityType = 116;
    QxFreeFormattedData record;
    record.AddInteger(116);
    file.SetDirectoryData(9999999, entry);
    file.SetParameterData(9999999, record);
    std::string text;
    EXPECT_EQ(1001, WriteText(file, text));
    EXPECT_EQ("", text);

    // A record without its directory entry.
    QxIgesFile orphan;
    TinyModel(orphan);
    orphan.SetParameterData(3, record);
    EXPECT_EQ(1001, WriteText(orphan, text));

    // A start line over 72 columns.
    QxIgesFile wide;
    TinyModel(wide);
    wide.AddStartLine(S(std::string(73, 's').c_str()));
    EXPECT_EQ(1001, WriteText(wide, text));

    // No output.
    QxIgesFile none;
    KeepLogger log;
    QxIgesFileWriter writer(none, log);
    EXPECT_EQ(1006, writer.Write());
    EXPECT_EQ(2004, writer.SetFile(S("/nonexistent-dir/x.igs")));
}

TEST(QxIgesFileWriter, NumbersKeepTheirPointUnderAnyLocale)
{
    char const* names[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"};
    char const* found = nullptr;
    for (char const* name : names) {
        // A null result means the locale is not installed. The probe is freed at once, as just the
        // name is needed later.
        locale_t probe = newlocale(LC_NUMERIC_MASK, name, static_cast<locale_t>(0));
        if (probe) {
            freelocale(probe);
            found = name;
            break;
        }
    }
    if (!found)
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    QxTempLocale german(found);
    QxIgesFile file;
    KeepLogger log;
    ASSERT_EQ(1000, ReadText(SmallFile(), file, log));
    EXPECT_DOUBLE_EQ(0.001, file.GetGlobalSection().resolution);
    EXPECT_DOUBLE_EQ(2.0, file.GetParameters(1).GetReal(2));
    std::string text;
    ASSERT_EQ(1000, WriteText(file, text));
    EXPECT_NE(std::string::npos, text.find("116,1.,2.,3.;"));
    EXPECT_NE(std::string::npos, text.find(",0.001,100.,"));
}
