#ifndef GKDATABASEIO_H
#define GKDATABASEIO_H

// The kernel's database stream: one borrowed character stream, opened by the
// caller for writing or for reading, and the form of the file (text or
// binary). The primitives move raw binary values of fixed widths whatever the
// host's widths: long, unsigned long and boolean 4 bytes, short 2, float 4,
// double 8, all little-endian, converted element by element. The AB
// operations look at the form themselves and write or read text lines in the
// text form.
//
// A binary read that runs out of bytes still answers 1000, as callers of the
// primitives expect, but it zeroes what it could not fill and the stream
// remembers it (HadShortRead), so that record and file readers can refuse a
// truncated file instead of building from zeros.

#include "gkos_error.h"

#include <istream>
#include <ostream>

class GkAxis2Placement;
class GkContext;
class GkExtent1d;
class GkExtent2d;
class GkVector2d;
class GkVector3d;

// 0 selects the text form; any other value the binary form.
enum GkFileType { GK_FILE_TEXT = 0, GK_FILE_BINARY = 1 };

class GkDatabaseIO {
public:
    // A stream for writing; the input stream is null. Every text stream reads
    // and writes numbers in the classic locale, whatever the host's locale.
    GkDatabaseIO(GkFileType type, std::ostream* out);
    // A stream for reading; the output stream is null.
    GkDatabaseIO(GkFileType type, std::istream* in);

    GkFileType GetFileType() const { return m_eFileType; }
    std::ostream* GetOutStreamPtr() const { return m_pOutStream; }
    std::istream* GetInStreamPtr() const { return m_pInStream; }

    // Hooks for subclasses; nothing to do for a file stream.
    virtual GkStatus BeginWriting();
    virtual GkStatus EndWriting();
    virtual GkStatus BeginReading();
    virtual GkStatus EndReading();

    virtual GkStatus WriteLongs(const unsigned long* values, unsigned long count);
    virtual GkStatus WriteDoubles(const double* values, unsigned long count);
    virtual GkStatus WriteFloats(const float* values, unsigned long count);
    // count bytes, no terminator.
    virtual GkStatus WriteCharacters(const char* text, unsigned long count);
    // The low 4 bytes of the value.
    virtual GkStatus WriteLong(long value);
    // The int as held: a flag of 7 is written as 7.
    virtual GkStatus WriteBoolean(int value);
    virtual GkStatus WriteDouble(double value);
    virtual GkStatus WriteShort(short value);

    virtual GkStatus ReadLongs(unsigned long* values, unsigned long count);
    virtual GkStatus ReadDoubles(double* values, unsigned long count);
    virtual GkStatus ReadFloats(float* values, unsigned long count);
    // count bytes, no terminator added.
    virtual GkStatus ReadCharacters(char* text, unsigned long count);
    // 4 bytes, sign-extended.
    virtual GkStatus ReadLong(long& value);
    // 4 bytes, zero-extended.
    virtual GkStatus ReadLong(unsigned long& value);
    virtual GkStatus ReadBoolean(int& value);
    virtual GkStatus ReadDouble(double& value);
    virtual GkStatus ReadShort(short& value);

    virtual ~GkDatabaseIO();

    // Text: the values on one line, separated by single blanks, then a line
    // feed. Binary: the primitives in the same order.
    GkStatus ABWriteExtent1d(const GkExtent1d& extent);
    GkStatus ABWriteExtent2d(const GkExtent2d& extent);
    GkStatus ABWriteVector3d(const GkVector3d& vector);
    GkStatus ABWriteVector2d(const GkVector2d& vector);
    GkStatus ABWriteAxis2Placement(const GkAxis2Placement& placement);
    GkStatus ABWriteDouble(double value);
    GkStatus ABWriteBoolean(int value);
    GkStatus ABWriteULONG(unsigned long value);
    GkStatus ABWriteString(unsigned long& length, char* text);

    // Text: the values, then the rest of the line (at most 256 characters
    // through the line feed) is discarded.
    GkStatus ABReadExtent1d(GkExtent1d& extent);
    GkStatus ABReadExtent2d(GkExtent2d& extent);
    GkStatus ABReadVector3d(GkVector3d& vector);
    GkStatus ABReadVector2d(GkVector2d& vector);
    GkStatus ABReadAxis2Placement(GkAxis2Placement& placement);
    GkStatus ABReadDouble(double& value);
    GkStatus ABReadBoolean(int& value);
    GkStatus ABReadULONG(unsigned long& value);
    // The caller owns text and frees it with gkos_Free on the context's pool.
    GkStatus ABReadString(const GkContext& context, unsigned long& length, char*& text);

    // Whether a binary read ran out of bytes since construction.
    int HadShortRead() const { return m_bShortRead; }

    // What every file function does to a text file before the first value:
    // classic locale, fixed notation, 16 digits after the point.
    static void PrepareTextStream(std::ios_base& stream);

private:
    // Reads count bytes, values of width bytes each; the values that did not
    // arrive whole are zeroed and the short read is recorded.
    void ReadBytes(unsigned char* bytes, unsigned long count, unsigned long width);
    // One value of width bytes (at most 8), as read; 1006 without an input stream.
    GkStatus ReadScalar(unsigned long long& bits, unsigned long width);
    void SkipLine();

    GkFileType m_eFileType;
    std::ostream* m_pOutStream;
    std::istream* m_pInStream;
    int m_bShortRead;
};

#endif
