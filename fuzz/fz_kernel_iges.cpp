// libFuzzer target: the kernel's own IGES reader on bytes in memory: lines
// read from a stream, every entity parsed, then every query, the solids
// built and validated. A crash, sanitizer report or hang is a finding. The
// solids' trims drop curves onto surfaces outside any face's own budget: the
// input gets the small solver budget of the other import targets
// (FzSolveBudget.h), past which its solves refuse and the build unwinds.
#include "GkBrep.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkCurveBoundedSurface.h"
#include "GkIgesReader.h"
#include "GkSurface.h"
#include "FzSolveBudget.h"

#include <cstdint>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    GkSolveBudget budget(kFzInputSolveSteps);
    GkContext ctx{1000, 200, 200, 200};
    GkIgesReader reader(ctx);
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size), std::ios::in | std::ios::binary);
    if (reader.ReadLines(in) != 1000)
        return 0;
    reader.ParseLines();
    GkTA<GkCurve*> curves(ctx);
    GkTA<GkSurface*> surfaces(ctx);
    GkTA<GkCurveBoundedSurface*> bounded(ctx);
    reader.GetCurves(curves, 1, 0);
    reader.GetSurfaces(surfaces, 0);
    reader.GetTSurfaces(bounded, 0);
    GkTA<GkBrep*> solids(ctx);
    reader.GetSolids(solids);
    for (unsigned long i = 0; i < solids.GetSize(); ++i) {
        solids[i]->ValidatePointers();
        delete solids[i];
    }
    return 0;
}
