// libFuzzer target: a transmit file read from memory as it comes (a text file,
// or any other first character), every node then looked up by its index and
// its fields listed. Any crash, hang, leak or sanitizer report is a finding.
#include "FzParasolid.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FzReadTransmit(std::string(reinterpret_cast<char const*>(data), size));
    return 0;
}
