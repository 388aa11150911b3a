// libFuzzer target: polygon B-rep streams (text and binary, versions 30 and
// 43) read, rebuilt, validated, written and read again, then the triangle
// readers over the same bytes. A crash, sanitizer report, hang or broken
// round trip is a finding.
#include "../tests/Modelcore/support/PolyFuzzCheck.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (polyfuzz::Check(reinterpret_cast<char const*>(data), size) < 0)
        std::abort();
    return 0;
}
