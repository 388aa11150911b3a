#ifndef GKDATABASEIO_H
#define GKDATABASEIO_H

// The kernel's database stream: one borrowed character stream, opened by the
// caller for writing or for reading, and the form of the file (text or
// binary). The primitives move raw binary values of fixed widths: integers
// are 4 bytes, little-endian, whatever the width of long on the host.

#include "gkos_error.h"

#include <istream>
#include <ostream>

// 0 selects the text form; any other value the binary form.
enum GkFileType { GK_FILE_TEXT = 0, GK_FILE_BINARY = 1 };

class GkDatabaseIO {
public:
    // A stream for writing; the input stream is null.
    GkDatabaseIO(GkFileType type, std::ostream* out) : m_eFileType(type), m_pOutStream(out), m_pInStream(nullptr) {}
    // A stream for reading; the output stream is null.
    GkDatabaseIO(GkFileType type, std::istream* in) : m_eFileType(type), m_pOutStream(nullptr), m_pInStream(in) {}

    GkFileType GetFileType() const { return m_eFileType; }
    std::ostream* GetOutStreamPtr() const { return m_pOutStream; }
    std::istream* GetInStreamPtr() const { return m_pInStream; }

    // count values of 4 bytes each, in one block.
    virtual GkStatus WriteLongs(unsigned long const* values, unsigned long count);
    // The low 4 bytes of the value.
    virtual GkStatus WriteLong(long value);
    // count values of 4 bytes each, in one block, each widened into its element.
    virtual GkStatus ReadLongs(unsigned long* values, unsigned long count);
    // 4 bytes; the value is left as it was when fewer than 4 bytes remain.
    virtual GkStatus ReadLong(unsigned long& value);

    // --- POLYF ---
    // Brackets of a whole write or read; nothing to do for a file stream.
    GkStatus BeginWriting() { return 1000; }
    GkStatus EndWriting() { return 1000; }
    GkStatus BeginReading() { return 1000; }
    GkStatus EndReading() { return 1000; }
    // A boolean is 4 bytes, like a long: 1 for any non-zero value.
    virtual GkStatus WriteBoolean(int value);
    // 8 bytes, IEEE 754, little-endian.
    virtual GkStatus WriteDouble(double value);
    virtual GkStatus WriteDoubles(double const* values, unsigned long count);
    // 4 bytes; any non-zero value reads as 1. Left as it was on a short read.
    virtual GkStatus ReadBoolean(int& value);
    // 8 bytes; left as it was when fewer than 8 bytes remain.
    virtual GkStatus ReadDouble(double& value);
    // Only whole values that were actually read are stored.
    virtual GkStatus ReadDoubles(double* values, unsigned long count);
    // --- end POLYF ---

protected:
    GkFileType m_eFileType;
    std::ostream* m_pOutStream;
    std::istream* m_pInStream;
};

#endif
