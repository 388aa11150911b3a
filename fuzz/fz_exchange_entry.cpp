// libFuzzer target: the bytes as a file read through the STEP and the IGES
// read entry points into the host's arrays; every B-rep delivered is
// validated and released. The kernel import spends a small solver budget
// (FzSolveBudget.h). A crash, sanitizer report, leak or hang is a finding.
#include "QxKalyxIges.h"
#include "QxKalyxStep.h"
#include "QxKalyxSpxObject.h"
#include "FzSolveBudget.h"

#include "GkAssemblyInstance.h"

#include "GkBrep.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkSurface.h"
#include "GkTArray.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

void Release(GkTA<GkCurve*>& curves, GkTA<GkSurface*>& surfaces, GkTA<GkBrep*>& breps,
             GkTA<GkAssemblyInstance*>& instances)
{
    for (unsigned long i = 0; i < instances.GetSize(); ++i)
        QxKalyxDeleteAssemblyInstance(instances[i]);
    instances.ReSet();
    for (unsigned long i = 0; i < breps.GetSize(); ++i) {
        breps[i]->ValidatePointers();
        delete breps[i];
    }
    for (unsigned long i = 0; i < curves.GetSize(); ++i)
        delete curves[i];
    for (unsigned long i = 0; i < surfaces.GetSize(); ++i)
        delete surfaces[i];
    breps.ReSet();
    curves.ReSet();
    surfaces.ReSet();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    char name[] = "/tmp/fz_exchange_entry_XXXXXX";
    int fd = mkstemp(name);
    if (fd < 0)
        return 0;
    FILE* file = fdopen(fd, "wb");
    if (!file) {
        close(fd);
        unlink(name);
        return 0;
    }
    fwrite(data, 1, size, file);
    fclose(file);
    {
        GkSolveBudget budget(kFzInputSolveSteps);
        GkContext context{1000, 200, 200, 200};
        QxNullLogger log;
        QxImportOptions options;
        QxHeaderInfo header;
        GkTA<GkVector3d> points(context);
        GkTA<GkCurve*> curves(context);
        GkTA<GkSurface*> surfaces(context);
        GkTA<GkBrep*> breps(context);
        // Instances are kept, not flattened: nested instances can stand for
        // exponentially many objects, and opening them is fuzzed elsewhere
        // under a limit.
        GkTA<GkAssemblyInstance*> instances(context);
        QxKalyxStepRead(context, name, log, options, header, &points, &curves, &surfaces, &breps, &instances, nullptr);
        Release(curves, surfaces, breps, instances);
        QxKalyxIgesRead(context, name, log, options, header, &points, &curves, &surfaces, &breps, &instances, nullptr);
        Release(curves, surfaces, breps, instances);
    }
    unlink(name);
    return 0;
}
