#ifndef TEST_QXSTEPSUPPORT_H
#define TEST_QXSTEPSUPPORT_H

#include "QxStep.h"
#include "QxStepAuto2.h"
#include "QxStepMulti.h"
#include "support/MemoryStreams.h"

#include <gtest/gtest.h>

#include <initializer_list>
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

// A minimal exchange structure around data-section lines.
inline std::string StepDataFile(std::string const& lines)
{
    return "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION((''),'2;1');\nFILE_NAME('','',(''),(''),'','','');\n"
           "FILE_SCHEMA(('CONFIG_CONTROL_DESIGN'));\nENDSEC;\nDATA;\n" +
           lines + "ENDSEC;\nEND-ISO-10303-21;\n";
}

// The long or short form of one instance, as the file writer writes it between
// the parentheses.
inline long StepWriteForm(QxStepBase const& instance, bool longForm, std::string& text)
{
    StepTestSink sink;
    long status;
    {
        QxStepOutput out;
        out.AttachOutput(sink);
        status = longForm ? instance.WriteLong(out) : instance.WriteShort(out);
    }
    text = sink.text;
    return status;
}

// Reads the long or short form of one instance from text that must end with the
// closing parenthesis of the record; consumed tells whether exactly that
// parenthesis is left.
inline long StepReadForm(QxStepBase& instance, bool longForm, std::string const& text, bool* consumed = nullptr)
{
    QxStepInput in;
    in.AttachMemory(text.data(), text.size());
    long status = longForm ? instance.ReadLong(in) : instance.ReadShort(in);
    if (consumed) {
        char c = 0;
        *consumed = in.SkipWhitespace() == 1000 && in.GetChar(c) == 1000 && c == ')' && in.AtEnd();
    }
    return status;
}

struct RecordCase {
    char const* read;    // one data-section line, instance #1
    char const* written; // the line the writer gives for it
    int type;
};

// Reads each record as instance #1 of a file, checks its type and the line the
// file writer gives for it, and hands the instance to check.
template <class Check>
void ExpectRecords(std::initializer_list<RecordCase> cases, Check check)
{
    for (RecordCase const& c : cases) {
        SCOPED_TRACE(c.read);
        QxStepFile file;
        StepTestLogger logger;
        ASSERT_EQ(StepReadText(StepDataFile(std::string(c.read) + "\n"), file, logger), 1000);
        EXPECT_TRUE(logger.lines.empty()) << logger.lines[0];
        QxStepBase const* instance = file.GetEntity(1);
        ASSERT_NE(instance, nullptr);
        EXPECT_EQ(instance->GetType(), c.type);
        std::string text;
        ASSERT_EQ(StepWriteText(file, text), 1000);
        EXPECT_NE(text.find(std::string(c.written) + "\n"), std::string::npos) << text;
        check(*instance);
    }
}

inline void ExpectRecords(std::initializer_list<RecordCase> cases)
{
    ExpectRecords(cases, [](QxStepBase const&) {});
}

#endif
