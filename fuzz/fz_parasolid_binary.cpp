// libFuzzer target: the bytes after the preamble of a neutral binary transmit
// file, so that every input reaches the binary token reader.
#include "FzParasolid.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FzReadTransmit("PS: " + std::string(reinterpret_cast<char const*>(data), size));
    return 0;
}
