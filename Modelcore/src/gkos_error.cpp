/*
 * Turns error codes, assertions and debug values into formatted text and passes them to hooks that
 * the host program installs. A report first runs the error callback with the bare code, then
 * formats a header and an optional message line, which gkos_WriteBuffer hands to the observer.
 * With no observer installed the text is dropped, though it is still counted. The hooks are shared
 * by the whole process, while the report counter belongs to the calling thread.
 */
#include "gkos_error.h"
#include "gkos_errorInternal.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

void (*s_pfErrorCallbackFun)(long) = nullptr;
void (*s_pfUICallbackFun)() = nullptr;
void (*s_pfAssertCallbackFun)(long, char const*, unsigned long) = nullptr;
int (*s_pfExcapeCallbackFun)() = nullptr;
void (*s_pfMemoryErrorCallbackFun)(unsigned long) = nullptr;
void (*s_pfWriteObserver)(char const*) = nullptr;

char s_FileNameBuff[500];
int s_bFileNameBufferSet = 0;
FILE* pDebugFile = nullptr;

// Raised by gkos_InvokeErrorCallback and gkos_WriteBuffer alike, so it counts events rather than
// errors: a report with a message line adds at least three, one for the callback and two for the
// writes.
thread_local unsigned long t_reports = 0;

// Selects the header layout only; my_report reads the strings as char in both forms.
enum ReportForm { NARROW, WIDE };

void my_report(ReportForm form, long code, char const* file, unsigned long line, char const* text)
{
    // Runs before any formatting, so the callback sees the code ahead of the observer seeing the
    // text.
    gkos_InvokeErrorCallback(code);

    char buf[2000];
    long ln = (long)line;
    if (file) {
        switch (code) {
        case 1023:
            if (form == NARROW)
                snprintf(buf, sizeof buf, "%s(%6ld): Warning\n         ", file, ln);
            else
                snprintf(buf, sizeof buf, "%s(%6ld): Warning\n          ", file, ln);
            break;
        case 1024:
            if (form == NARROW)
                snprintf(buf, sizeof buf, "%s(%6ld): Message\n          ", file, ln);
            else
                snprintf(buf, sizeof buf, "%s(%6ld): Message - %s\n", file, ln, text ? text : "");
            break;
        case 1005:
            if (form == NARROW)
                snprintf(buf, sizeof buf, "%s(%6ld): Error - Assert Failure\n         ", file, ln);
            else
                snprintf(buf, sizeof buf, "%s(%6ld): Error - Assert Failure\n            ", file, ln);
            break;
        default:
            snprintf(buf, sizeof buf, "%s(%6ld): Error #%6ld\n            ", file, ln, code);
            break;
        }
    } else {
        switch (code) {
        case 1023:
            snprintf(buf, sizeof buf, "Warning -- \n           ");
            break;
        case 1024:
            if (form == NARROW)
                snprintf(buf, sizeof buf, "Message -- \n           ");
            else
                snprintf(buf, sizeof buf, "Message - %s \n", text ? text : "");
            break;
        case 1005:
            snprintf(buf, sizeof buf, "Assert Failure -- \n           ");
            break;
        default:
            snprintf(buf, sizeof buf, "Error #%6ld -- \n           ", code);
            break;
        }
    }
    gkos_WriteBuffer(buf);

    // The wide 1024 header already contains the text, so going on would write it twice.
    if (form == WIDE && code == 1024)
        return;
    if (text) {
        snprintf(buf, sizeof buf, "         Message=%s\n", text);
        gkos_WriteBuffer(buf);
    }
}

} // namespace

void gkos_ErrorMessage(long code, char const* file, unsigned long line, char const* text)
{
    my_report(NARROW, code, file, line, text);
}

void gkos_ErrorMessage(long code, unsigned short const* file, unsigned long line, unsigned short const* text)
{
    // The casts change only the pointer type and convert nothing; the bytes are read as a char
    // string up to the first zero byte.
    my_report(WIDE, code, reinterpret_cast<char const*>(file), line, reinterpret_cast<char const*>(text));
}

// Goes through the unsigned short overload, so C callers get the WIDE layouts.
extern "C" void gkos_C_ErrorMessage(long code, char const* file, unsigned long line, char const* text)
{
    gkos_ErrorMessage(code, reinterpret_cast<unsigned short const*>(file), line,
                      reinterpret_cast<unsigned short const*>(text));
}

// Reduces a path to its base name without the last extension: "src/a.b/foo.cpp" gives "foo". The
// result lives in one of eight rotating static buffers, so it must be used or copied before eight
// more calls overwrite it. A null path yields an empty string, not null.
char const* gkos_SourceName(char const* path)
{
    static char ring[8][256];
    static unsigned next = 0;
    char* out = ring[next];
    next = (next + 1) % 8;
    if (!path) {
        out[0] = 0;
        return out;
    }
    char const* base = path;
    for (char const* p = path; *p; ++p)
        if (*p == '/' || *p == '\\')
            base = p + 1;
    size_t n = strlen(base);
    // Searching from base keeps dots in directory names from cutting the result.
    char const* dot = strrchr(base, '.');
    if (dot)
        n = (size_t)(dot - base);
    // Leaves room for the terminator, so names are cut at 255 characters.
    if (n >= sizeof ring[0])
        n = sizeof ring[0] - 1;
    memcpy(out, base, n);
    out[n] = 0;
    return out;
}

void gkos_SetErrorCallback(void (*callback)(long)) { s_pfErrorCallbackFun = callback; }

void gkos_InvokeErrorCallback(long code)
{
    ++t_reports;
    if (s_pfErrorCallbackFun)
        s_pfErrorCallbackFun(code);
}

void gkos_SetUICallback(void (*callback)()) { s_pfUICallbackFun = callback; }

void gkos_InvokeUICallback()
{
    if (s_pfUICallbackFun)
        s_pfUICallbackFun();
}

void gkos_SetAssertCallback(void (*callback)(long, char const*, unsigned long)) { s_pfAssertCallbackFun = callback; }

void gkos_AssertCallback(long code, char const* file, unsigned long line)
{
    if (s_pfAssertCallbackFun)
        s_pfAssertCallbackFun(code, file, line);
}

void gkos_SetExcapeCallback(int (*callback)()) { s_pfExcapeCallbackFun = callback; }

// Returns 0 to continue; a nonzero answer from the callback leaves by exception, so callers must
// be ready to unwind.
int gkos_ExcapeCallback()
{
    if (!s_pfExcapeCallbackFun)
        return 0;
    if (s_pfExcapeCallbackFun() == 0)
        return 0;
    // A user abort unwinds the running operation the same way memory exhaustion does.
    throw std::bad_alloc();
}

void gkos_SetMemoryErrorCallback(void (*callback)(unsigned long)) { s_pfMemoryErrorCallbackFun = callback; }

void gkos_InvokeMemroryErrorCallback(unsigned long size)
{
    if (s_pfMemoryErrorCallbackFun)
        s_pfMemoryErrorCallbackFun(size);
}

void gkos_SetWriteBufferObserver(void (*observer)(char const*)) { s_pfWriteObserver = observer; }

int gkos_WriteBufferObserved() { return s_pfWriteObserver != nullptr; }

// Only differences between two readings on the same thread are meaningful, since nothing here
// resets the count.
unsigned long gkos_ReportCount() { return t_reports; }

void gkos_WriteBuffer(char const* text)
{
    ++t_reports;
    if (s_pfWriteObserver)
        s_pfWriteObserver(text);
}

void gkos_WriteDouble(char const* label, double value)
{
    char buf[256];
    gkos_WriteBuffer(label);
    snprintf(buf, sizeof buf, "%16.16lf", value);
    gkos_WriteBuffer(buf);
}

void gkos_WriteLong(char const* label, unsigned long value)
{
    char buf[256];
    gkos_WriteBuffer(label);
    snprintf(buf, sizeof buf, " %ld\n", (long)value);
    gkos_WriteBuffer(buf);
}

void gkos_SetDebugFileName(char const* name)
{
    if (name) {
        strncpy(s_FileNameBuff, name, sizeof s_FileNameBuff - 1);
        // strncpy adds no terminator when the name fills the space it was given.
        s_FileNameBuff[sizeof s_FileNameBuff - 1] = 0;
        s_bFileNameBufferSet = 1;
    } else {
        // Null clears the flag and closes an open file, but leaves the old name in the buffer.
        s_bFileNameBufferSet = 0;
        if (pDebugFile) {
            fclose(pDebugFile);
            pDebugFile = nullptr;
        }
    }
}

// The unsigned 32-bit subtraction stays right across one wrap: start 0xFFFFFFF0 and end 0x10 give
// 32, printed as 0.000032.
void my_print_time(char const* label, unsigned long start, unsigned long end)
{
    // Tick readings wrap at 32 bits.
    uint32_t diff = (uint32_t)end - (uint32_t)start;
    char buf[256];
    snprintf(buf, sizeof buf, "%s - %lf\n", label, (double)diff / 1000000.0);
    gkos_WriteBuffer(buf);
}

void gkos_AssertFailed(char const* path, int line)
{
    gkos_ErrorMessage(1005L, gkos_SourceName(path), line, reinterpret_cast<unsigned short const*>("GK_ASSERT"));
}
