#include "GkDatabaseIO.h"

#include <cstdint>
#include <cstring>

namespace {

// Values move through the stream in blocks of this many, so that a long run
// needs no buffer of its own size.
const unsigned long kBlockValues = 256;

void my_put_uint32(unsigned char* bytes, uint32_t value)
{
    bytes[0] = (unsigned char)(value & 0xFF);
    bytes[1] = (unsigned char)((value >> 8) & 0xFF);
    bytes[2] = (unsigned char)((value >> 16) & 0xFF);
    bytes[3] = (unsigned char)((value >> 24) & 0xFF);
}

uint32_t my_get_uint32(unsigned char const* bytes)
{
    return (uint32_t)bytes[0] | ((uint32_t)bytes[1] << 8) | ((uint32_t)bytes[2] << 16) | ((uint32_t)bytes[3] << 24);
}

} // namespace

GkStatus GkDatabaseIO::WriteLongs(unsigned long const* values, unsigned long count)
{
    if (!m_pOutStream) {
        GK_REPORT(1006);
        return 1006;
    }
    unsigned char bytes[4 * kBlockValues];
    unsigned long done = 0;
    while (done < count) {
        unsigned long n = count - done < kBlockValues ? count - done : kBlockValues;
        for (unsigned long i = 0; i < n; ++i)
            my_put_uint32(bytes + 4 * i, (uint32_t)values[done + i]);
        m_pOutStream->write(reinterpret_cast<char const*>(bytes), (std::streamsize)(4 * n));
        done += n;
    }
    return 1000;
}

GkStatus GkDatabaseIO::WriteLong(long value)
{
    if (!m_pOutStream) {
        GK_REPORT(1006);
        return 1006;
    }
    unsigned char bytes[4];
    my_put_uint32(bytes, (uint32_t)value);
    m_pOutStream->write(reinterpret_cast<char const*>(bytes), 4);
    return 1000;
}

GkStatus GkDatabaseIO::ReadLongs(unsigned long* values, unsigned long count)
{
    if (!m_pInStream) {
        GK_REPORT(1006);
        return 1006;
    }
    unsigned char bytes[4 * kBlockValues];
    unsigned long done = 0;
    while (done < count) {
        unsigned long n = count - done < kBlockValues ? count - done : kBlockValues;
        m_pInStream->read(reinterpret_cast<char*>(bytes), (std::streamsize)(4 * n));
        // Only whole values that were actually read are stored.
        unsigned long got = (unsigned long)m_pInStream->gcount() / 4;
        for (unsigned long i = 0; i < got; ++i)
            values[done + i] = my_get_uint32(bytes + 4 * i);
        if (got < n)
            break;
        done += n;
    }
    return 1000;
}

GkStatus GkDatabaseIO::ReadLong(unsigned long& value)
{
    if (!m_pInStream) {
        GK_REPORT(1006);
        return 1006;
    }
    unsigned char bytes[4];
    m_pInStream->read(reinterpret_cast<char*>(bytes), 4);
    if (m_pInStream->gcount() == 4)
        value = my_get_uint32(bytes);
    return 1000;
}

// ---- doubles and booleans ----------------------------------------------------

namespace {

void my_put_double(unsigned char* bytes, double value)
{
    uint64_t bits;
    memcpy(&bits, &value, 8);
    for (int i = 0; i < 8; ++i)
        bytes[i] = (unsigned char)((bits >> (8 * i)) & 0xFF);
}

double my_get_double(unsigned char const* bytes)
{
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
        bits |= (uint64_t)bytes[i] << (8 * i);
    double value;
    memcpy(&value, &bits, 8);
    return value;
}

} // namespace

GkStatus GkDatabaseIO::WriteBoolean(int value)
{
    return WriteLong(value ? 1 : 0);
}

GkStatus GkDatabaseIO::WriteDouble(double value)
{
    return WriteDoubles(&value, 1);
}

GkStatus GkDatabaseIO::WriteDoubles(double const* values, unsigned long count)
{
    if (!m_pOutStream) {
        GK_REPORT(1006);
        return 1006;
    }
    unsigned char bytes[8 * kBlockValues];
    unsigned long done = 0;
    while (done < count) {
        unsigned long n = count - done < kBlockValues ? count - done : kBlockValues;
        for (unsigned long i = 0; i < n; ++i)
            my_put_double(bytes + 8 * i, values[done + i]);
        m_pOutStream->write(reinterpret_cast<char const*>(bytes), (std::streamsize)(8 * n));
        done += n;
    }
    return 1000;
}

GkStatus GkDatabaseIO::ReadBoolean(int& value)
{
    unsigned long raw = value ? 1 : 0;
    GkStatus status = ReadLong(raw);
    if (status == 1000)
        value = raw ? 1 : 0;
    return status;
}

GkStatus GkDatabaseIO::ReadDouble(double& value)
{
    return ReadDoubles(&value, 1);
}

GkStatus GkDatabaseIO::ReadDoubles(double* values, unsigned long count)
{
    if (!m_pInStream) {
        GK_REPORT(1006);
        return 1006;
    }
    unsigned char bytes[8 * kBlockValues];
    unsigned long done = 0;
    while (done < count) {
        unsigned long n = count - done < kBlockValues ? count - done : kBlockValues;
        m_pInStream->read(reinterpret_cast<char*>(bytes), (std::streamsize)(8 * n));
        unsigned long got = (unsigned long)m_pInStream->gcount() / 8;
        for (unsigned long i = 0; i < got; ++i)
            values[done + i] = my_get_double(bytes + 8 * i);
        if (got < n)
            break;
        done += n;
    }
    return 1000;
}
