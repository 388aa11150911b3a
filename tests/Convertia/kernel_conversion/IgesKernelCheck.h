// IGES text read from memory, its neutral objects converted into kernel
// objects and handed to a recording receptacle: shared by the fuzz target
// and the replay of its kept inputs, so that a replay runs what the fuzzer
// ran.
#pragma once

#include "RecordingReceptacle.h"
#include "../support/MemoryStreams.h"

#include "QxKalyxSpxObject.h"
#include "QxSpxIges.h"

#include "GkBrep.h"
#include "GkContext.h"

#include <cstddef>

namespace qxtest {

// Whether every B-rep the import delivered has sound pointers. A refused
// input or a refused object is no fault.
inline bool IgesIntoKernelIsSound(char const* data, std::size_t size)
{
    MemoryInput input(data, size);
    QxImportOptions options;
    options.inputSource = static_cast<QxLowLevelAsciiInput*>(&input);
    QxNullLogger logger;
    GkContext context{1000, 200, 200, 200};
    RecordingReceptacle receptacle;
    // Twenty levels of doubled subfigures stand for a million objects: past a
    // few thousand opened objects, instances are kept rather than opened.
    receptacle.flattenLimit = 2000;
    {
        QxSpxImporterToKalyxReceptacle importer(context, logger, receptacle, nullptr);
        QxSpxStack workspace;
        QxSpxIgesRead(QxStdString("fuzz.igs"), static_cast<QxIgesFile*>(nullptr),
                      static_cast<QxIgesAITEPAHandler*>(nullptr), false, true, true, false, workspace(), importer,
                      logger, options, nullptr);
    }
    for (GkBrep const* brep : receptacle.breps)
        if (brep->ValidatePointers() != 1000)
            return false;
    return true;
}

} // namespace qxtest
