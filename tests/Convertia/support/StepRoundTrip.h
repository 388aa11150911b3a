#ifndef STEPROUNDTRIP_H
#define STEPROUNDTRIP_H

// The property the STEP fuzzer checks and the regression test replays: any
// input either fails to read with a status, or reads, writes, reads again and
// writes again to the same text.

#include "QxStep.h"
#include "MemoryStreams.h"

#include <cstddef>
#include <string>

namespace steproundtrip {

class QuietLogger : public QxAbstractMessageLogger {
public:
    using QxAbstractMessageLogger::Send;
    long Send(QxMessageSeverityClass, QxStdString const&) override { return 1000; }
    void SendBeginEntity(QxMessageEntityType, QxAbstractIdentifier const&) override {}
    long SendEntityCreated() override { return 1000; }
    long SendEntityNotCreated(long) override { return 1000; }
    void SendEndEntity() override {}
};

using qxtest::TextSink;

inline long Read(char const* bytes, std::size_t size, QxStepFile& file)
{
    QuietLogger logger;
    QxStepInput in;
    in.AttachMemory(bytes, size);
    return file.Read(in, logger, nullptr);
}

inline long Write(QxStepFile const& file, std::string& text)
{
    TextSink sink;
    long status;
    {
        QxStepOutput out;
        out.AttachOutput(sink);
        status = file.Write(out, false);
    }
    text = sink.text;
    return status;
}

// 0: the input did not read (a status, which is fine) or the first write
// refused it; 1: a full round trip gave the same text; -1: the round trip
// broke (a defect).
inline int Check(char const* bytes, std::size_t size)
{
    std::string first, second;
    {
        QxStepFile file;
        if (Read(bytes, size, file) != 1000 || Write(file, first) != 1000)
            return 0;
    }
    QxStepFile again;
    if (Read(first.data(), first.size(), again) != 1000 || Write(again, second) != 1000)
        return -1;
    return first == second ? 1 : -1;
}

}  // namespace steproundtrip

#endif
