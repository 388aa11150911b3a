// libFuzzer target: triangle files (raw text, text STL, binary STL, picked
// by the first byte) read into polygon B-reps and triangle bags, sewn and
// validated. A crash, sanitizer report, hang, a B-rep handed out with a
// failure or one that does not validate is a finding.
#include "../tests/Modelcore/support/PolyFilesFuzzCheck.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (polyfilesfuzz::Check(reinterpret_cast<char const*>(data), size) < 0)
        std::abort();
    return 0;
}
