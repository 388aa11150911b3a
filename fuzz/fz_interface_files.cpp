// libFuzzer target: the interface's text files (fillet sets, shell data; the
// first byte picks which) read, written and read again. A crash, sanitizer
// report, hang, or a second reading that differs from the first is a
// finding.
#include "../tests/Modelcore/support/InterfaceFilesFuzzCheck.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (interfacefilesfuzz::Check(reinterpret_cast<char const*>(data), size) < 0)
        std::abort();
    return 0;
}
