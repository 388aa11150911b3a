// libFuzzer target: IGES text read from memory into the file model, written,
// read again and written again; the two texts must agree. Any crash,
// sanitizer report or broken round trip is a finding.
#include "../tests/Convertia/support/IgesRoundTrip.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (igesroundtrip::Check(reinterpret_cast<char const*>(data), size) < 0)
        std::abort();
    return 0;
}
