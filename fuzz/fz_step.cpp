// libFuzzer target: STEP text read from memory, written, read again and
// written again; the two texts must agree. Any crash, sanitizer report or
// broken round trip is a finding.
#include "../tests/Convertia/support/StepRoundTrip.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (steproundtrip::Check(reinterpret_cast<char const*>(data), size) < 0)
        std::abort();
    return 0;
}
