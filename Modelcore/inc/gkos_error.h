#ifndef GKOS_ERROR_H
#define GKOS_ERROR_H

// The kernel's single channel for failures, warnings, messages and assertions,
// and its registry of host callbacks.

typedef long GkStatus;

// Kernel status codes.
enum {
    GK_SUCCESS = 1000,
    GK_FAILURE = 1001,
    GK_OUT_OF_MEMORY = 1002,
    GK_UNCLASSIFIED = 1003,
    GK_FATAL = 1004,
    GK_ASSERT_FAILURE = 1005,
    GK_NULL_POINTER = 1006,
    GK_INVALID_INPUT = 1007,
    GK_OUT_OF_DOMAIN = 1020,
    GK_NOT_IN_TOLERANCE = 1021,
    GK_NOT_CONVERGING = 1022,
    GK_WARNING = 1023,
    GK_MESSAGE = 1024,
    GK_AXIS_INSIDE_FACE = 1025
};

void gkos_ErrorMessage(long code, char const* file, unsigned long line, char const* text);
void gkos_ErrorMessage(long code, unsigned short const* file, unsigned long line, unsigned short const* text);

// The form used by nearly every kernel source and by GK_ASSERT.
inline void gkos_ErrorMessage(long code, char const* file, int line, unsigned short const* text)
{
    gkos_ErrorMessage(code, file, (unsigned long)line, reinterpret_cast<char const*>(text));
}

extern "C" void gkos_C_ErrorMessage(long code, char const* file, unsigned long line, char const* text);

void gkos_SetErrorCallback(void (*callback)(long));
void gkos_InvokeErrorCallback(long code);
void gkos_SetUICallback(void (*callback)());
void gkos_InvokeUICallback();
void gkos_SetAssertCallback(void (*callback)(long, char const*, unsigned long));
void gkos_AssertCallback(long code, char const* file, unsigned long line);
void gkos_SetExcapeCallback(int (*callback)());
int gkos_ExcapeCallback();
void gkos_SetMemoryErrorCallback(void (*callback)(unsigned long));
void gkos_InvokeMemroryErrorCallback(unsigned long size);

void gkos_WriteBuffer(char const* text);
void gkos_WriteDouble(char const* label, double value);
void gkos_WriteLong(char const* label, unsigned long value);
void gkos_SetDebugFileName(char const* name);
void my_print_time(char const* label, unsigned long start, unsigned long end);

// The text sink writes nowhere. Tests install an observer here to see what it
// receives; it is null unless a test sets it.
void gkos_SetWriteBufferObserver(void (*observer)(char const*));

// The family name of a source path: "dir/GkTArray.h" gives "GkTArray". Reports
// name their source this way. The answer lives in a small ring of static buffers.
char const* gkos_SourceName(char const* path);

#define GK_FILE gkos_SourceName(__FILE__)

// The report of a failed GK_ASSERT: 1005 with the text "GK_ASSERT" from the
// path's family name and the line. Out of line and cold, so that an assert
// costs a small body one test and one short call.
__attribute__((cold, noinline)) void gkos_AssertFailed(char const* path, int line);

// Reports 1005 with the text "GK_ASSERT" when the condition is false; execution goes on.
#define GK_ASSERT(cond)                                                                  \
    do {                                                                                 \
        if (__builtin_expect(!(cond), 0))                                                \
            gkos_AssertFailed(__FILE__, __LINE__);                                       \
    } while (0)

// Reports a code from the current source and line, without a text.
#define GK_REPORT(code) gkos_ErrorMessage((long)(code), GK_FILE, __LINE__, (unsigned short const*)0)

#endif
