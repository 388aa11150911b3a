#ifndef KEEPLOGGER_H
#define KEEPLOGGER_H

// Loggers that keep every message they are sent, with its severity, for the
// tests to look up.

#include "QxTranslatorGeneric.h"

#include <string>
#include <utility>
#include <vector>

namespace qxtest {

// The kept messages and their look-ups; entity calls are not kept.
class MessageKeeper : public QxAbstractMessageLogger {
public:
    void SendBeginEntity(QxMessageEntityType, QxAbstractIdentifier const&) override {}
    long SendEntityCreated() override { return 1000; }
    long SendEntityNotCreated(long) override { return 1000; }
    void SendEndEntity() override {}

    // The messages sent at level, in order.
    std::vector<std::string> AtSeverity(int level) const
    {
        std::vector<std::string> out;
        for (auto const& m : messages)
            if (m.first == level)
                out.push_back(m.second);
        return out;
    }
    // How often text was sent at level, or at any level when level is -1.
    int Count(std::string const& text, int level = -1) const
    {
        int n = 0;
        for (auto const& m : messages)
            n += m.second == text && (level < 0 || m.first == level);
        return n;
    }
    // The severity text was first sent at, or -1.
    int SeverityOf(std::string const& text) const
    {
        for (auto const& m : messages)
            if (m.second == text)
                return m.first;
        return -1;
    }

    std::vector<std::pair<int, std::string>> messages;
};

// Keeps every message as it is sent and answers each with answer.
class AnswerLogger : public MessageKeeper {
public:
    using QxAbstractMessageLogger::Send;
    using QxAbstractMessageLogger::SendWithReason;
    long Send(QxMessageSeverityClass level, QxStdString const& message) override
    {
        QxFOIsOkay(message);
        messages.emplace_back(static_cast<int>(level), std::string(message.c_str()));
        return answer;
    }

    long answer = 1000;
};

// Keeps every sound message; answers 1002 for a message in error and 1077
// for a message that starts with refusePrefix, when that is set.
class KeepLogger : public MessageKeeper {
public:
    using QxAbstractMessageLogger::Send;
    long Send(QxMessageSeverityClass level, QxStdString const& message) override
    {
        if (QxFOIsOkay(message) != 1000)
            return 1002;
        std::string text(message.c_str());
        messages.emplace_back(static_cast<int>(level), text);
        if (!refusePrefix.empty() && text.compare(0, refusePrefix.size(), refusePrefix) == 0)
            return 1077;
        return 1000;
    }

    std::string refusePrefix;
};

} // namespace qxtest

#endif
