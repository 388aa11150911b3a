#ifndef PARASOLIDTESTSUPPORT_H
#define PARASOLIDTESTSUPPORT_H

// Transmit files made in memory: a big-endian byte writer for the binary
// form, and reading a text or byte image into a file object.

#include "QxParasolidFile.h"
#include "support/KeepLogger.h"
#include "support/MemoryStreams.h"

#include <cstdint>
#include <cstring>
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

} // namespace qxtest

#endif
