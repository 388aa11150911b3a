// libFuzzer target: the bytes after the preamble of a neutral binary transmit
// file, so that every input reaches the binary token reader; an input that
// starts with B is taken as it comes, a file of the bare binary form.
#include "FzParasolid.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string bytes(reinterpret_cast<char const*>(data), size);
    FzReadTransmit(size != 0 && data[0] == 'B' ? bytes : "PS: " + bytes);
    return 0;
}
