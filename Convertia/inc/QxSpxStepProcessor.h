#ifndef QXSPXSTEPPROCESSOR_H
#define QXSPXSTEPPROCESSOR_H

// The translator of a read STEP file model into neutral objects.
//
// The translation of the entities themselves is not built yet: a model with
// data instances is refused (1001) rather than delivered incomplete; a model
// with an empty data section has nothing to deliver and succeeds.

#include "QxSpxGeneric.h"
#include "QxStep.h"

class QxSpxStepProcessor {
public:
    QxSpxStepProcessor(QxStepFile& file, stacks* workspace, QxAbstractMessageLogger& log,
                       QxProgressTrackerInterface* progress)
        : stepFile(file), stacks(workspace), logger(log), tracker(progress)
    {
    }
    ~QxSpxStepProcessor() {}

    long SendToInterface(QxSpxImporterInterface&)
    {
        if (stepFile.Begin() == stepFile.End())
            return 1000;
        gkos_ErrorMessage(1001, "QxSpxStepProcessor", __LINE__, static_cast<unsigned short const*>(nullptr));
        return 1001;
    }

    QxSpxStepProcessor(QxSpxStepProcessor const&) = delete;
    QxSpxStepProcessor& operator=(QxSpxStepProcessor const&) = delete;

private:
    // Kept for the translation; only the file model is consulted so far.
    QxStepFile& stepFile;
    [[maybe_unused]] ::stacks* stacks;
    [[maybe_unused]] QxAbstractMessageLogger& logger;
    [[maybe_unused]] QxProgressTrackerInterface* tracker;
};

#endif
