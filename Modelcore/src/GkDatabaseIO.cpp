/*
 * Stores and loads numbers, vectors, extents, placements and strings through a standard stream.
 * The plain Read and Write methods handle binary data, with a fixed width and byte order for every
 * type, whatever the host uses. The AB methods sit above them and choose by file type between one
 * line of text and those binary calls. Reader and writer must keep the same order of values, since
 * nothing in the stream names them. Binary input that ends early is filled with zeros and noted in
 * m_bShortRead, while the status stays 1000.
 */
#include "GkDatabaseIO.h"

#include "GkAxis2Placement.h"
#include "GkContext.h"
#include "GkExtent1d.h"
#include "GkExtent2d.h"
#include "GkVector2d.h"
#include "GkVector3d.h"
#include "gkos_memory.h"

#include <cstdint>
#include <cstring>
#include <locale>

namespace {

// Values move through the stream in blocks of this many, so that a long run
// needs no buffer of its own size and still costs one stream call per block.
const unsigned long kBlockValues = 256;

// The longest stretch of a text line that a reader discards after its values.
const std::streamsize kSkipChars = 256;

// The lowest byte goes first on every host: 0x01020304 in width 4 becomes 04 03 02 01.
void my_put_bits(unsigned char* bytes, uint64_t bits, unsigned width)
{
    for (unsigned i = 0; i < width; ++i)
        bytes[i] = (unsigned char)((bits >> (8 * i)) & 0xFF);
}

uint64_t my_get_bits(const unsigned char* bytes, unsigned width)
{
    uint64_t bits = 0;
    for (unsigned i = 0; i < width; ++i)
        bits |= (uint64_t)bytes[i] << (8 * i);
    return bits;
}

// How each host type travels: its file width and its bits.
struct my_Long {
    static const unsigned width = 4;
    // Cuts to 32 bits even where long has 64. A stored -1 is FFFFFFFF and comes back from Value as
    // 4294967295; the signed ReadLong restores the sign itself.
    static uint64_t Bits(unsigned long v) { return (uint32_t)v; }
    static unsigned long Value(uint64_t b) { return (unsigned long)(uint32_t)b; }
};
// The bits are copied, not converted, so infinities, negative zero and NaN payloads travel like
// other values.
struct my_Double {
    static const unsigned width = 8;
    static uint64_t Bits(double v)
    {
        uint64_t b;
        memcpy(&b, &v, 8);
        return b;
    }
    static double Value(uint64_t b)
    {
        double v;
        memcpy(&v, &b, 8);
        return v;
    }
};
struct my_Float {
    static const unsigned width = 4;
    static uint64_t Bits(float v)
    {
        uint32_t b;
        memcpy(&b, &v, 4);
        return b;
    }
    static float Value(uint64_t b)
    {
        // Narrowing first makes memcpy take the low four bytes on hosts of either byte order.
        uint32_t b32 = (uint32_t)b;
        float v;
        memcpy(&v, &b32, 4);
        return v;
    }
};

GkStatus my_missing()
{
    GK_REPORT(1006);
    return 1006;
}

// Encodes and sends values block by block. The status tells only whether there is a stream;
// whether the bytes went out has to be asked of the stream itself.
template <class Codec, class T> GkStatus my_write_array(std::ostream* out, const T* values, unsigned long count)
{
    if (!out)
        return my_missing();
    // Sized for the widest codec, 8 bytes. A run of 600 doubles goes out as blocks of 256, 256 and
    // 88 values, that is 2048, 2048 and 704 bytes.
    unsigned char bytes[8 * kBlockValues];
    unsigned long done = 0;
    while (done < count) {
        unsigned long n = count - done < kBlockValues ? count - done : kBlockValues;
        for (unsigned long i = 0; i < n; ++i)
            my_put_bits(bytes + Codec::width * i, Codec::Bits(values[done + i]), Codec::width);
        out->write(reinterpret_cast<const char*>(bytes), (std::streamsize)(Codec::width * n));
        done += n;
    }
    return 1000;
}

// Status of a binary step of an AB operation: reported again here, so that
// the trail shows which value failed.
#define GK_AB_CHECK(expr)                \
    do {                                 \
        GkStatus my_status_ = (expr);    \
        if (my_status_ != 1000) {        \
            GK_REPORT(my_status_);       \
            return my_status_;           \
        }                                \
    } while (0)

} // namespace

// The classic locale keeps a decimal point and no digit grouping, whatever the program's locale
// is. The input pointer stays null, so binary reads on a writing object report 1006.
GkDatabaseIO::GkDatabaseIO(GkFileType type, std::ostream* out)
    : m_eFileType(type), m_pOutStream(out), m_pInStream(nullptr), m_bShortRead(0)
{
    if (out)
        out->imbue(std::locale::classic());
}

GkDatabaseIO::GkDatabaseIO(GkFileType type, std::istream* in)
    : m_eFileType(type), m_pOutStream(nullptr), m_pInStream(in), m_bShortRead(0)
{
    if (in)
        in->imbue(std::locale::classic());
}

GkDatabaseIO::~GkDatabaseIO() {}

// The constructors set only the locale, so a text stream needs this call for its number format.
// The 16 digits count after the point: one third is written as 0.3333333333333333.
void GkDatabaseIO::PrepareTextStream(std::ios_base& stream)
{
    stream.imbue(std::locale::classic());
    stream.setf(std::ios::fixed, std::ios::floatfield);
    stream.precision(16);
}

GkStatus GkDatabaseIO::BeginWriting() { return 1000; }
GkStatus GkDatabaseIO::EndWriting() { return 1000; }
GkStatus GkDatabaseIO::BeginReading() { return 1000; }
GkStatus GkDatabaseIO::EndReading() { return 1000; }

// ---- binary writing ------------------------------------------------------------

GkStatus GkDatabaseIO::WriteLongs(const unsigned long* values, unsigned long count)
{
    return my_write_array<my_Long>(m_pOutStream, values, count);
}

GkStatus GkDatabaseIO::WriteDoubles(const double* values, unsigned long count)
{
    return my_write_array<my_Double>(m_pOutStream, values, count);
}

GkStatus GkDatabaseIO::WriteFloats(const float* values, unsigned long count)
{
    return my_write_array<my_Float>(m_pOutStream, values, count);
}

GkStatus GkDatabaseIO::WriteCharacters(const char* text, unsigned long count)
{
    if (!m_pOutStream)
        return my_missing();
    // With a count of zero the text is not touched and may be null.
    if (count)
        m_pOutStream->write(text, (std::streamsize)count);
    return 1000;
}

GkStatus GkDatabaseIO::WriteLong(long value)
{
    // The conversion keeps the bit pattern, so -1 is stored as four FF bytes.
    unsigned long raw = (unsigned long)value;
    return my_write_array<my_Long>(m_pOutStream, &raw, 1);
}

// Takes four bytes like a long and stores the value as given, without reducing it to 0 or 1.
GkStatus GkDatabaseIO::WriteBoolean(int value)
{
    unsigned long raw = (unsigned long)(long)value;
    return my_write_array<my_Long>(m_pOutStream, &raw, 1);
}

GkStatus GkDatabaseIO::WriteDouble(double value)
{
    return my_write_array<my_Double>(m_pOutStream, &value, 1);
}

// Two bytes, which none of the codecs covers, so the value is packed here directly.
GkStatus GkDatabaseIO::WriteShort(short value)
{
    if (!m_pOutStream)
        return my_missing();
    unsigned char bytes[2];
    my_put_bits(bytes, (uint16_t)value, 2);
    m_pOutStream->write(reinterpret_cast<const char*>(bytes), 2);
    return 1000;
}

// ---- binary reading ------------------------------------------------------------

void GkDatabaseIO::ReadBytes(unsigned char* bytes, unsigned long count, unsigned long width)
{
    m_pInStream->read(reinterpret_cast<char*>(bytes), (std::streamsize)count);
    // gcount is the one reliable measure of what arrived, since a read that hits the end still
    // delivers its first bytes.
    unsigned long got = (unsigned long)m_pInStream->gcount();
    if (got < count) {
        // A value cut off in the middle is no value either.
        got -= got % width;
        // If 24 bytes are wanted in width 8 and 13 arrive, the 5 odd bytes are dropped and bytes 8
        // to 23 become zero: one good value and two zeros.
        memset(bytes + got, 0, count - got);
        // Nothing in these methods resets the flag, so it can be checked once after a whole series
        // of reads.
        m_bShortRead = 1;
    }
}

// Reads count values of one codec; a partial value and every value after it
// are zero.
#define GK_READ_ARRAY(Codec, values, count)                                                          \
    do {                                                                                             \
        if (!m_pInStream)                                                                            \
            return my_missing();                                                                     \
        unsigned char bytes[8 * kBlockValues];                                                       \
        unsigned long done = 0;                                                                      \
        while (done < (count)) {                                                                     \
            unsigned long n = (count)-done < kBlockValues ? (count)-done : kBlockValues;             \
            ReadBytes(bytes, Codec::width * n, Codec::width);                                                      \
            for (unsigned long i = 0; i < n; ++i)                                                    \
                (values)[done + i] = Codec::Value(my_get_bits(bytes + Codec::width * i, Codec::width)); \
            done += n;                                                                               \
        }                                                                                            \
        return 1000;                                                                                 \
    } while (0)

// The macro holds the whole body, including the return. After a short block the stream is in a
// failed state, so the following blocks deliver no bytes and come out as zeros too.
GkStatus GkDatabaseIO::ReadLongs(unsigned long* values, unsigned long count)
{
    GK_READ_ARRAY(my_Long, values, count);
}

GkStatus GkDatabaseIO::ReadDoubles(double* values, unsigned long count)
{
    GK_READ_ARRAY(my_Double, values, count);
}

GkStatus GkDatabaseIO::ReadFloats(float* values, unsigned long count)
{
    GK_READ_ARRAY(my_Float, values, count);
}

// Width 1 means that whatever arrived is kept. No terminator is added; ABReadString puts one
// itself.
GkStatus GkDatabaseIO::ReadCharacters(char* text, unsigned long count)
{
    if (!m_pInStream)
        return my_missing();
    if (count)
        ReadBytes(reinterpret_cast<unsigned char*>(text), count, 1);
    return 1000;
}

// The common step behind the single integer reads. The width may not exceed the 8 bytes of the
// local buffer, and bits stays as it was when there is no stream.
GkStatus GkDatabaseIO::ReadScalar(unsigned long long& bits, unsigned long width)
{
    if (!m_pInStream)
        return my_missing();
    unsigned char bytes[8];
    ReadBytes(bytes, width, width);
    bits = my_get_bits(bytes, (unsigned)width);
    return 1000;
}

GkStatus GkDatabaseIO::ReadLong(long& value)
{
    unsigned long long bits = 0;
    GkStatus status = ReadScalar(bits, 4);
    // The step through int32_t brings back the sign where long is wider than 32 bits: FFFFFFFF
    // becomes -1.
    if (status == 1000)
        value = (long)(int32_t)(uint32_t)bits;
    return status;
}

// The same four bytes read without a sign, so FFFFFFFF gives 4294967295. The type of the caller's
// variable picks the overload.
GkStatus GkDatabaseIO::ReadLong(unsigned long& value)
{
    unsigned long long bits = 0;
    GkStatus status = ReadScalar(bits, 4);
    if (status == 1000)
        value = (unsigned long)(uint32_t)bits;
    return status;
}

GkStatus GkDatabaseIO::ReadBoolean(int& value)
{
    unsigned long long bits = 0;
    GkStatus status = ReadScalar(bits, 4);
    // Comes back as it was stored, so a flag written as -1 reads as -1 and not as 1.
    if (status == 1000)
        value = (int)(int32_t)(uint32_t)bits;
    return status;
}

// Handled as an array of one, which gives a double cut off in the middle the same zero as in a
// long run.
GkStatus GkDatabaseIO::ReadDouble(double& value)
{
    GK_READ_ARRAY(my_Double, &value, 1UL);
}

GkStatus GkDatabaseIO::ReadShort(short& value)
{
    unsigned long long bits = 0;
    GkStatus status = ReadScalar(bits, 2);
    // The sign is restored from 16 bits: FFFE becomes -2.
    if (status == 1000)
        value = (short)(int16_t)(uint16_t)bits;
    return status;
}

// ---- AB operations: writing -------------------------------------------------------

GkStatus GkDatabaseIO::ABWriteExtent1d(const GkExtent1d& extent)
{
    if (m_eFileType == GK_FILE_TEXT) {
        *m_pOutStream << extent.GetMin() << ' ' << extent.GetMax() << '\n';
        return 1000;
    }
    GK_AB_CHECK(WriteDouble(extent.GetMin()));
    GK_AB_CHECK(WriteDouble(extent.GetMax()));
    return 1000;
}

GkStatus GkDatabaseIO::ABWriteExtent2d(const GkExtent2d& extent)
{
    // The order is low x, low y, high x, high y in both formats, and ABReadExtent2d relies on it.
    const GkVector2d low = extent.GetMin(), high = extent.GetMax();
    if (m_eFileType == GK_FILE_TEXT) {
        *m_pOutStream << low.x << ' ' << low.y << ' ' << high.x << ' ' << high.y << '\n';
        return 1000;
    }
    GK_AB_CHECK(WriteDouble(low.x));
    GK_AB_CHECK(WriteDouble(low.y));
    GK_AB_CHECK(WriteDouble(high.x));
    GK_AB_CHECK(WriteDouble(high.y));
    return 1000;
}

GkStatus GkDatabaseIO::ABWriteVector3d(const GkVector3d& vector)
{
    if (m_eFileType == GK_FILE_TEXT) {
        *m_pOutStream << vector.x << ' ' << vector.y << ' ' << vector.z << '\n';
        return 1000;
    }
    // Gathered into an array so that the vector costs one stream call; the bytes are the same as
    // from three single doubles.
    const double values[3] = {vector.x, vector.y, vector.z};
    GK_AB_CHECK(WriteDoubles(values, 3));
    return 1000;
}

GkStatus GkDatabaseIO::ABWriteVector2d(const GkVector2d& vector)
{
    if (m_eFileType == GK_FILE_TEXT) {
        *m_pOutStream << vector.x << ' ' << vector.y << '\n';
        return 1000;
    }
    const double values[2] = {vector.x, vector.y};
    GK_AB_CHECK(WriteDoubles(values, 2));
    return 1000;
}

GkStatus GkDatabaseIO::ABWriteAxis2Placement(const GkAxis2Placement& placement)
{
    // A failing vector has been reported; the placement goes on with the next.
    ABWriteVector3d(placement.GetOrigin());
    // Z is not stored. The reader hands origin, X and Y to SetCanonical, which takes no third
    // axis.
    ABWriteVector3d(placement.GetXAxis());
    ABWriteVector3d(placement.GetYAxis());
    return 1000;
}

GkStatus GkDatabaseIO::ABWriteDouble(double value)
{
    if (m_eFileType == GK_FILE_TEXT) {
        *m_pOutStream << value << '\n';
        return 1000;
    }
    GK_AB_CHECK(WriteDouble(value));
    return 1000;
}

GkStatus GkDatabaseIO::ABWriteBoolean(int value)
{
    if (m_eFileType == GK_FILE_TEXT) {
        *m_pOutStream << value << '\n';
        return 1000;
    }
    GK_AB_CHECK(WriteBoolean(value));
    return 1000;
}

GkStatus GkDatabaseIO::ABWriteULONG(unsigned long value)
{
    if (m_eFileType == GK_FILE_TEXT) {
        *m_pOutStream << value << '\n';
        return 1000;
    }
    // The value is stored in four bytes, so it comes back whole up to 4294967295. The cast merely
    // selects the signed writer and does not alter the low 32 bits.
    GK_AB_CHECK(WriteLong((long)value));
    return 1000;
}

GkStatus GkDatabaseIO::ABWriteString(unsigned long& length, char* text)
{
    if (m_eFileType == GK_FILE_TEXT) {
        *m_pOutStream << length << '\n';
        // An empty string has no second line, and ABReadString stops after a zero count to match.
        // Changing one side alone would shift whatever follows in the file.
        if (length != 0)
            *m_pOutStream << (text ? text : "") << '\n';
        return 1000;
    }
    // The binary form has neither terminator nor line end: "abc" takes 4 + 3 = 7 bytes.
    GK_AB_CHECK(WriteLong((long)length));
    GK_AB_CHECK(WriteCharacters(text, length));
    return 1000;
}

// ---- AB operations: reading -------------------------------------------------------

void GkDatabaseIO::SkipLine()
{
    // Extraction with >> leaves the line feed in the stream. Unless it is taken here, the
    // character loop in ABReadString would meet it first and return an empty text.
    m_pInStream->ignore(kSkipChars, '\n');
}

GkStatus GkDatabaseIO::ABReadExtent1d(GkExtent1d& extent)
{
    // Zeros stand in for whatever cannot be read.
    double low = 0.0, high = 0.0;
    if (m_eFileType == GK_FILE_TEXT) {
        *m_pInStream >> low >> high;
        SkipLine();
    } else {
        GK_AB_CHECK(ReadDouble(low));
        GK_AB_CHECK(ReadDouble(high));
    }
    // A minimum above the maximum is reported there and leaves the extent.
    extent.SetMinMax(low, high);
    return 1000;
}

GkStatus GkDatabaseIO::ABReadExtent2d(GkExtent2d& extent)
{
    double values[4] = {0.0, 0.0, 0.0, 0.0};
    if (m_eFileType == GK_FILE_TEXT) {
        *m_pInStream >> values[0] >> values[1] >> values[2] >> values[3];
        SkipLine();
    } else {
        for (int i = 0; i < 4; ++i)
            GK_AB_CHECK(ReadDouble(values[i]));
    }
    // The first pair is the minimum and the second the maximum, as ABWriteExtent2d stores them.
    extent.SetMinMax(GkVector2d(values[0], values[1]), GkVector2d(values[2], values[3]));
    return 1000;
}

GkStatus GkDatabaseIO::ABReadVector3d(GkVector3d& vector)
{
    if (m_eFileType == GK_FILE_TEXT) {
        *m_pInStream >> vector.x >> vector.y >> vector.z;
        SkipLine();
        return 1000;
    }
    // The binary path fills a local array first, so the caller's vector keeps its value if the
    // read reports an error. The text path extracts straight into the components.
    double values[3];
    GK_AB_CHECK(ReadDoubles(values, 3));
    vector = GkVector3d(values[0], values[1], values[2]);
    return 1000;
}

GkStatus GkDatabaseIO::ABReadVector2d(GkVector2d& vector)
{
    if (m_eFileType == GK_FILE_TEXT) {
        *m_pInStream >> vector.x >> vector.y;
        SkipLine();
        return 1000;
    }
    double values[2];
    GK_AB_CHECK(ReadDoubles(values, 2));
    vector = GkVector2d(values[0], values[1]);
    return 1000;
}

GkStatus GkDatabaseIO::ABReadAxis2Placement(GkAxis2Placement& placement)
{
    // The vectors come in the order in which ABWriteAxis2Placement stores them. Their statuses are
    // not passed on: the placement is set from what was obtained, and the result is 1000.
    GkVector3d origin, xAxis, yAxis;
    ABReadVector3d(origin);
    ABReadVector3d(xAxis);
    ABReadVector3d(yAxis);
    placement.SetCanonical(origin, xAxis, yAxis);
    return 1000;
}

GkStatus GkDatabaseIO::ABReadDouble(double& value)
{
    if (m_eFileType == GK_FILE_TEXT) {
        *m_pInStream >> value;
        SkipLine();
        return 1000;
    }
    GK_AB_CHECK(ReadDouble(value));
    return 1000;
}

GkStatus GkDatabaseIO::ABReadBoolean(int& value)
{
    if (m_eFileType == GK_FILE_TEXT) {
        *m_pInStream >> value;
        SkipLine();
        return 1000;
    }
    GK_AB_CHECK(ReadBoolean(value));
    return 1000;
}

GkStatus GkDatabaseIO::ABReadULONG(unsigned long& value)
{
    if (m_eFileType == GK_FILE_TEXT) {
        *m_pInStream >> value;
        SkipLine();
        return 1000;
    }
    // An unsigned value selects the unsigned ReadLong, so large numbers do not turn negative on
    // the way.
    GK_AB_CHECK(ReadLong(value));
    return 1000;
}

namespace {

// Whether at least count bytes remain after the read position; a stream that
// cannot tell its size is trusted.
int my_bytes_left_at_least(std::istream& in, unsigned long count)
{
    // Nothing more can be read from a stream that has failed or reached its end, so only a length
    // of zero fits.
    if (!in.good())
        return count == 0;
    std::streampos here = in.tellg();
    if (here == std::streampos(-1))
        return 1;
    // The size is found by going to the end and back, and the position is restored before the
    // result is judged. At position 90 of 100 bytes, a count of 10 fits and 11 does not.
    in.seekg(0, std::ios::end);
    std::streampos end = in.tellg();
    in.seekg(here);
    if (end == std::streampos(-1))
        return 1;
    return (unsigned long long)(end - here) >= (unsigned long long)count;
}

} // namespace

// Reads a count and then that many characters into memory from the context's pool, with a
// terminator added. Both results are cleared first, and length is set only at the very end, so an
// early return leaves it at 0.
GkStatus GkDatabaseIO::ABReadString(const GkContext& context, unsigned long& length, char*& text)
{
    length = 0;
    text = nullptr;
    const int binary = m_eFileType != GK_FILE_TEXT;
    unsigned long count = 0;
    if (binary) {
        GK_AB_CHECK(ReadLong(count));
    } else {
        *m_pInStream >> count;
        SkipLine();
        // An empty text string comes back as null, whereas a binary one goes on and yields one
        // allocated byte holding the terminator. Callers have to accept both forms.
        if (count == 0)
            return 1000;
    }
    // A length that the rest of the file cannot hold is damage; nothing is
    // allocated for it.
    if (!my_bytes_left_at_least(*m_pInStream, count)) {
        GK_REPORT(1007);
        return 1007;
    }
    // One byte more than the count, for the terminator. The length check has to come first, or a
    // damaged count could ask for gigabytes.
    text = static_cast<char*>(gkos_Calloc(count + 1, 1, context.GetMemPool()));
    if (!text) {
        GK_REPORT(1001);
        return 1001;
    }
    if (binary) {
        GK_AB_CHECK(ReadCharacters(text, count));
    } else {
        // The text stops before a line feed, which the line skip then takes.
        unsigned long taken = 0;
        while (taken < count) {
            // Looks before taking, so that the line feed stays for SkipLine. With a count of 5 and
            // a line "abc", three characters are taken and length still reports the stored 5.
            int c = m_pInStream->peek();
            if (c == std::char_traits<char>::eof() || c == '\n')
                break;
            text[taken++] = (char)m_pInStream->get();
        }
        SkipLine();
    }
    text[count] = 0;
    length = count;
    return 1000;
}
