// libFuzzer target: native part files in the text form, read from memory;
// what reads must hold valid B-reps, write and read again. A crash, sanitizer
// report, hang or broken round trip is a finding.
#include "../tests/Modelcore/support/PartFuzzCheck.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (partfuzz::Check(reinterpret_cast<char const*>(data), size, GK_FILE_TEXT) < 0)
        std::abort();
    return 0;
}
