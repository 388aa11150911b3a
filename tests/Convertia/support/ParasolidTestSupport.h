#ifndef PARASOLIDTESTSUPPORT_H
#define PARASOLIDTESTSUPPORT_H

// Transmit files made in memory: a big-endian byte writer for the binary
// form, and reading a text or byte image into a file object.

#include "QxParasolidFile.h"
#include "support/KeepLogger.h"
#include "support/MemoryStreams.h"

#include "QxParasolidAutoSchema.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <string>

namespace qxtest {

// Big-endian values of the neutral binary form.
class PsBytes {
public:
    PsBytes& u8(unsigned v)
    {
        bytes += static_cast<char>(v & 0xFF);
        return *this;
    }
    PsBytes& i16(int v) { return u8(static_cast<unsigned>(v) >> 8).u8(static_cast<unsigned>(v)); }
    PsBytes& i32(std::int64_t v)
    {
        std::uint32_t u = static_cast<std::uint32_t>(v);
        return u8(u >> 24).u8(u >> 16).u8(u >> 8).u8(u);
    }
    PsBytes& f64(double v)
    {
        std::uint64_t u = 0;
        std::memcpy(&u, &v, 8);
        for (int s = 56; s >= 0; s -= 8)
            u8(static_cast<unsigned>(u >> s));
        return *this;
    }
    // A node index as the binary form stores it: one more than the index,
    // in two 16-bit halves when it does not fit one.
    PsBytes& ptr(std::uint32_t index)
    {
        std::uint32_t stored = index + 1;
        if (stored <= 32767)
            return i16(static_cast<int>(stored));
        std::uint32_t low = (stored - 1) % 32767 + 1; // stored = high * 32767 + low, low in 1..32767
        return i16(-static_cast<int>(low)).i16(static_cast<int>((stored - low) / 32767));
    }
    PsBytes& text(std::string const& s)
    {
        bytes += s;
        return *this;
    }
    PsBytes& mid(std::string const& s) { return i16(static_cast<int>(s.size())).text(s); }
    PsBytes& longString(std::string const& s) { return i32(static_cast<std::int64_t>(s.size())).text(s); }
    std::string bytes;
};

// Reads a transmit-file image held in memory.
inline long ReadTransmit(std::string const& image, QxParasolidFile& file, MessageKeeper& log,
                         QxProgressTrackerInterface* tracker = nullptr)
{
    MemoryInput input(image);
    QxLowLevelAsciiReader reader(false);
    long status = reader.AttachInput(input);
    if (status != 1000)
        return status;
    return file.Read(reader, log, tracker);
}

// Everything DebugDump writes: node indexes, type names, fields and values.
inline std::string DumpOf(QxParasolidFile const& file)
{
    testing::internal::CaptureStdout();
    file.DebugDump();
    return testing::internal::GetCapturedStdout();
}


// Text nodes in the built-in layouts of one schema version: every field gets
// its kind's zero unless the caller gives its text (a run: "count|elements").
class PsTextNodes {
public:
    explicit PsTextNodes(unsigned int version = 13006) : version(version)
    {
        KeepLogger log;
        std::string text = "SCH_1400000_" + std::to_string(version);
        schema.SetFrameFromVersion(QxStdString("k"), QxStdString(text.c_str()), log);
        QxParasolidInlineSchema::MakeSchema(schema);
    }

    std::string Node(int type, unsigned int index, std::map<std::string, std::string> const& given = {}) const
    {
        QxParasolidObjectIO const* layout = nullptr;
        if (schema.GetTypeIO(type, layout) != 1000)
            return "";
        std::string head = std::to_string(type) + " ";
        std::string fields;
        for (std::uint32_t i = 0; i < layout->GetFieldCount(); ++i) {
            QxParasolidDatumIO const* field = layout->GetField(i);
            std::string name = field->GetFieldName().c_str();
            auto found = given.find(name);
            if (field == layout->GetVariableLengthField()) {
                std::string value = found == given.end() ? "0|" : found->second;
                head += value.substr(0, value.find('|')) + " ";
                fields += value.substr(value.find('|') + 1);
            } else if (found != given.end()) {
                fields += found->second;
            } else {
                fields += Zero(*field);
            }
        }
        return head + std::to_string(index) + " " + fields;
    }

    // A whole file: preamble, the nodes, the terminator.
    std::string File(std::string const& nodes) const
    {
        std::string schemaText = "SCH_1400000_" + std::to_string(version);
        return "T6 KERNEL" + std::to_string(schemaText.size()) + " " + schemaText + " 0 " + nodes + " 1 0 ";
    }

private:
    static std::string Zero(QxParasolidDatumIO const& field)
    {
        QxParasolidDatumIO* f = const_cast<QxParasolidDatumIO*>(&field);
        std::uint32_t n = 1;
#define PS_TEST_FIXED(K, T, P, CODE, L)                                          \
        if (auto* fixed = dynamic_cast<QxParasolid##K##FixedVectorIO*>(f))       \
            n = fixed->GetCount();
        QX_PARASOLID_KINDS(PS_TEST_FIXED)
#undef PS_TEST_FIXED
        std::string one = "0 ";
        if (dynamic_cast<QxParasolidCharIO*>(f) || dynamic_cast<QxParasolidCharFixedVectorIO*>(f))
            one = "+";
        else if (dynamic_cast<QxParasolidLogicalIO*>(f) || dynamic_cast<QxParasolidLogicalFixedVectorIO*>(f))
            one = "F";
        else if (dynamic_cast<QxParasolidVectorIO*>(f) || dynamic_cast<QxParasolidIntersectionPointIO*>(f) ||
                 dynamic_cast<QxParasolidVectorFixedVectorIO*>(f))
            one = "0 0 0 ";
        else if (dynamic_cast<QxParasolidIntervalIO*>(f) || dynamic_cast<QxParasolidIntervalFixedVectorIO*>(f))
            one = "0 0 ";
        else if (dynamic_cast<QxParasolidBoxIO*>(f))
            one = "0 0 0 0 0 0 ";
        std::string all;
        for (std::uint32_t i = 0; i < n; ++i)
            all += one;
        return all;
    }

    unsigned int version;
    QxParasolidSchema schema;
};

} // namespace qxtest

#endif
