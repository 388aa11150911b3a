#ifndef MEMORYSTREAMS_H
#define MEMORYSTREAMS_H

// Text read from and written to memory instead of a file.

#include "QxTranslatorGeneric.h"

#include <cstddef>
#include <string>
#include <utility>

namespace qxtest {

// Characters from memory: bytes the caller keeps, or a copy of a text.
class MemoryInput : public QxLowLevelAsciiInput {
public:
    MemoryInput(char const* bytes, std::size_t size) : data(bytes), length(size) {}
    explicit MemoryInput(std::string text) : owned(std::move(text)), data(owned.data()), length(owned.size()) {}
    MemoryInput(MemoryInput const&) = delete;
    MemoryInput& operator=(MemoryInput const&) = delete;

    long GetChar(char& c) override
    {
        if (position < length) {
            c = data[position++];
            return 1000;
        }
        atEnd = true;
        return 1000;
    }
    bool EndOfFile() override { return atEnd; }

private:
    std::string owned;
    char const* data;
    std::size_t length;
    std::size_t position = 0;
    bool atEnd = false;
};

// Keeps every character written.
class TextSink : public QxLowLevelAsciiOutput {
public:
    long PutChar(char c) override
    {
        text += c;
        return 1000;
    }
    std::string text;
};

} // namespace qxtest

#endif
