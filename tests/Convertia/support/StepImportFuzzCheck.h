#ifndef STEPIMPORTFUZZCHECK_H
#define STEPIMPORTFUZZCHECK_H

// The property the STEP import fuzzer checks and its regression test replays:
// any bytes, read as a STEP file from memory and translated into neutral
// objects, give a status and objects that can be evaluated; never a crash, a
// hang, a leak or a sanitizer report.

#include "IgesImportFuzzCheck.h"
#include "QxSpxStepProcessor.h"
#include "QxStep.h"

#include <cstddef>

namespace stepimportfuzz {

struct Outcome {
    long readStatus = 0;
    long status = 0;
    unsigned objects = 0;
};

inline Outcome Check(char const* bytes, std::size_t size)
{
    Outcome outcome;
    QxNullLogger logger;
    QxStepFile file;
    {
        QxStepInput input;
        input.AttachMemory(bytes, size);
        outcome.readStatus = file.Read(input, logger, nullptr);
    }
    if (outcome.readStatus != 1000)
        return outcome;
    // The same evaluating importer as the IGES import's fuzzer.
    igesimportfuzz::EvaluatingCounter importer;
    QxSpxStack workspace;
    QxSpxStepProcessor processor(file, workspace(), logger, nullptr);
    outcome.status = processor.SendToInterface(importer);
    outcome.objects = importer.objects;
    return outcome;
}

} // namespace stepimportfuzz

#endif
