#ifndef TEST_QXSTEPSUPPORT_H
#define TEST_QXSTEPSUPPORT_H

#include "QxStep.h"
#include "QxStepAuto2.h"
#include "QxStepMulti.h"
#include "support/MemoryStreams.h"

#include <string>
#include <vector>

// Collects every message with its severity.
class StepTestLogger : public QxAbstractMessageLogger {
public:
    using QxAbstractMessageLogger::Send;
    long Send(QxMessageSeverityClass level, QxStdString const& message) override
    {
        QxFOIsOkay(message);
        lines.push_back(std::to_string(int(level)) + ":" + std::string(message.c_str(), message.size()));
        return 1000;
    }
    void SendBeginEntity(QxMessageEntityType, QxAbstractIdentifier const&) override {}
    long SendEntityCreated() override { return 1000; }
    long SendEntityNotCreated(long) override { return 1000; }
    void SendEndEntity() override {}
    std::vector<std::string> lines;
};

typedef qxtest::TextSink StepTestSink;

inline long StepReadText(std::string const& text, QxStepFile& file, StepTestLogger& logger,
                         QxProgressTrackerInterface* tracker = nullptr)
{
    QxStepInput in;
    in.AttachMemory(text.data(), text.size());
    return file.Read(in, logger, tracker);
}

inline long StepWriteText(QxStepFile const& file, std::string& text)
{
    StepTestSink sink;
    long status;
    {
        QxStepOutput out;
        out.AttachOutput(sink);
        status = file.Write(out, false);
    }
    text = sink.text;
    return status;
}

#endif
