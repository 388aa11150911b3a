#ifndef BENCHENTRYIMPORT_H
#define BENCHENTRYIMPORT_H

// One whole-file import through the entry points, as a host makes it: the
// file is parsed, translated and built into kernel objects in the host's
// arrays, which are then freed. Shared by the import benchmark and the
// comparison with the peer, so that both time the same work.

#include "QxKalyxIges.h"
#include "QxKalyxStep.h"

#include "GkBrep.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkSurface.h"
#include "GkTArray.h"

#include <string>

// Returns the entry point's status; breps is the number of B-reps it made.
inline long ImportThroughEntryPoint(std::string const& path, bool step, unsigned long& breps)
{
    GkContext context{1000, 200, 200, 200};
    QxNullLogger log;
    QxImportOptions options;
    QxHeaderInfo header;
    GkTA<GkCurve*> curves(context);
    GkTA<GkSurface*> surfaces(context);
    GkTA<GkBrep*> made(context);
    long const status = step ? QxKalyxStepRead(context, path.c_str(), log, options, header, nullptr, &curves,
                                               &surfaces, &made, nullptr, nullptr)
                             : QxKalyxIgesRead(context, path.c_str(), log, options, header, nullptr, &curves,
                                               &surfaces, &made, nullptr, nullptr);
    breps = made.GetSize();
    for (unsigned long i = 0; i < made.GetSize(); ++i)
        delete made[i];
    for (unsigned long i = 0; i < curves.GetSize(); ++i)
        delete curves[i];
    for (unsigned long i = 0; i < surfaces.GetSize(); ++i)
        delete surfaces[i];
    return status;
}

#endif
