// libFuzzer target: IGES text read from memory, its neutral objects converted
// into kernel objects and handed to a recording receptacle; every B-rep it
// receives must have sound pointers. Any crash, sanitizer report, leak, hang
// or unsound B-rep is a finding; a refused input or a refused object is fine.
#include "../tests/Convertia/kernel_conversion/IgesKernelCheck.h"
#include "FzIgesMutator.h"
#include "FzSolveBudget.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    GkSolveBudget budget(kFzInputSolveSteps);
    if (!qxtest::IgesIntoKernelIsSound(reinterpret_cast<char const*>(data), size))
        std::abort();
    return 0;
}
