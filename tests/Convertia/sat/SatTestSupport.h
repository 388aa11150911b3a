#ifndef SATTESTSUPPORT_H
#define SATTESTSUPPORT_H

// Reading SAT text from memory into an image and writing an image to memory.

#include "QxSatAuto.h"
#include "support/MemoryStreams.h"

#include <gtest/gtest.h>

#include <clocale>
#include <locale.h>
#include <string>
#include <utility>

namespace sattest {

// An input over text at the version, with a subtype table of its own.
struct Reader {
    explicit Reader(std::string text, unsigned int version = 700) : source(std::move(text))
    {
        input.AttachInput(source);
        input.SetVersion(version);
        input.SetSubtypeData(&subtypes);
    }
    qxtest::MemoryInput source;
    QxSatSubtypeData subtypes;
    QxSatStandardASCIIInput input;
};

// An output into memory at the version.
struct Writer {
    explicit Writer(unsigned int version = 700)
    {
        output.AttachOutput(sink);
        output.SetVersion(version);
    }
    qxtest::TextSink sink;
    QxSatStandardASCIIOutput output;
};

// Reads text into file; the status of the read.
inline long ReadText(std::string const& text, QxSatFile& file, QxProgressTrackerInterface* tracker = nullptr)
{
    qxtest::MemoryInput source(text);
    QxSatStandardASCIIInput input;
    long status = input.AttachInput(source);
    if (status != 1000)
        return status;
    return file.Read(input, tracker);
}

// Writes file into text; the status of the write.
inline long WriteText(QxSatFile const& file, std::string& text)
{
    qxtest::TextSink sink;
    QxSatStandardASCIIOutput output;
    long status = output.AttachOutput(sink);
    if (status == 1000)
        status = file.Write(output);
    text = sink.text;
    return status;
}

// Read, write, read, write: the text written the second time.
inline std::string Rewritten(std::string const& text)
{
    QxSatFile first;
    if (ReadText(text, first) != 1000)
        return "read failed";
    std::string once;
    if (WriteText(first, once) != 1000)
        return "write failed";
    return once;
}

// A header of the version (the ShapeManager offset included) with empty
// texts, unit 1 and the usual tolerances, as the writer writes it.
inline std::string Header(int version)
{
    std::string h = std::to_string(version) + " 0 0 0 \n";
    if (version % 20000 >= 200 || version == 20000)
        h += "0  0  0  \n1 1.000000000000000e-06 1.000000000000000e-10 \n";
    return h;
}

// Reads the records (each "-n type fields #" with a line feed) at the version,
// expects record 0 to be of the tag, and the file to be written back as read.
inline void ExpectRewrittenAsRead(int version, std::string const& records, int tag)
{
    std::string text = Header(version) + records + "End-of-ACIS-data \n";
    QxSatFile file;
    ASSERT_EQ(1000, ReadText(text, file)) << records;
    ASSERT_TRUE(file.EntityPresent(0)) << records;
    EXPECT_EQ(tag, static_cast<int>(file.GetEntity(0)->GetType())) << records;
    std::string written;
    ASSERT_EQ(1000, WriteText(file, written)) << records;
    EXPECT_EQ(text, written);
}

// The geometric root fields of a record at the version, as a file has them.
inline std::string GeomRootFields(int version)
{
    int v = version % 20000;
    return v < 700 ? "$-1 " : v >= 1100 && version < 20000 ? "$-1 -1 0 $-1 " : "$-1 -1 $-1 ";
}

// The subtype written by itself, with line breaks and repeated blanks taken out.
inline std::string CompactWritten(QxSatSubtype const& subtype, int version)
{
    qxtest::TextSink sink;
    QxSatStandardASCIIOutput out;
    out.AttachOutput(sink);
    out.SetVersion(version % 20000);
    if (version > 20000)
        out.SetAutodeskShapeManagerFile();
    if (subtype.Write(out) != 1000)
        return "write failed";
    std::string compact;
    for (char ch : sink.text)
        if (ch != '\n' && !(ch == ' ' && !compact.empty() && compact.back() == ' '))
            compact += ch;
    return compact;
}

// spl_sur data in full form without a surface, as the version writes it
// with its line breaks taken out.
inline std::string EmptySplineData(int version)
{
    int v = version % 20000;
    std::string text = v >= 500 ? "full nullbs " : "nullbs ";
    if (v >= 103)
        text += "1 ";
    if (v >= 300)
        text += "0 0 0 0 0 0 ";
    return text;
}

// A locale whose decimal separator is a comma, or null when none is installed.
inline char const* DecimalCommaLocale()
{
    char const* names[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"};
    for (char const* name : names) {
        locale_t probe = newlocale(LC_NUMERIC_MASK, name, static_cast<locale_t>(0));
        if (probe) {
            freelocale(probe);
            return name;
        }
    }
    return nullptr;
}

} // namespace sattest

#endif
