// libFuzzer target: IGES text read from memory and imported into neutral
// objects, whose curves and surfaces are then evaluated. Any crash, sanitizer
// report, leak or hang is a finding; a refused input is fine.
#include "../tests/Convertia/support/IgesImportFuzzCheck.h"
#include "FzIgesMutator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    igesimportfuzz::Check(reinterpret_cast<char const*>(data), size);
    return 0;
}
