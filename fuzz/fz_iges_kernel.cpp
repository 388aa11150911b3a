// libFuzzer target: IGES text read from memory, its neutral objects converted
// into kernel objects and handed to a recording receptacle; every B-rep it
// receives must have sound pointers. Any crash, sanitizer report, leak, hang
// or unsound B-rep is a finding; a refused input or a refused object is fine.
#include "../tests/Convertia/kernel_conversion/RecordingReceptacle.h"
#include "../tests/Convertia/support/MemoryStreams.h"
#include "FzIgesMutator.h"

#include "QxKalyxSpxObject.h"
#include "QxSpxIges.h"

#include "GkBrep.h"
#include "GkContext.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qxtest::MemoryInput input(reinterpret_cast<char const*>(data), size);
    QxImportOptions options;
    options.inputSource = static_cast<QxLowLevelAsciiInput*>(&input);
    QxNullLogger logger;
    GkContext context{1000, 200, 200, 200};
    qxtest::RecordingReceptacle receptacle;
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
            std::abort();
    return 0;
}
