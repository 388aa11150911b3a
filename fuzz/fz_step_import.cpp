// libFuzzer target: STEP text read from memory and translated into neutral
// objects, whose curves and surfaces are then evaluated. Any crash, sanitizer
// report, leak or hang is a finding; a refused input is fine.
#include "../tests/Convertia/support/StepImportFuzzCheck.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    stepimportfuzz::Check(reinterpret_cast<char const*>(data), size);
    return 0;
}
