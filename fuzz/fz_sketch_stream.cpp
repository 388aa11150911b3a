// libFuzzer target: sketch streams (binary or text, picked by the first
// byte) read into a sketch, written, read and written again. A crash,
// sanitizer report, hang, a refused read that left elements behind or a
// round trip that changes the bytes is a finding.
#include "../tests/Modelcore/sketch/support/SketchStreamFuzzCheck.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (sketchstreamfuzz::Check(reinterpret_cast<char const*>(data), size) < 0)
        std::abort();
    return 0;
}
