#ifndef DISPATCHTESTSUPPORT_H
#define DISPATCHTESTSUPPORT_H

// Small IGES models made in memory, an import context over them and a logger
// that keeps what it is sent.

#include "QxIges.h"
#include "QxSpxIges.h"
#include "QxSpxIgesProcessor.h"
#include "support/IgesMemoryModel.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace dispatchtest {

class KeepLogger : public QxAbstractMessageLogger {
public:
    using QxAbstractMessageLogger::Send;
    using QxAbstractMessageLogger::SendWithReason;
    long Send(QxMessageSeverityClass level, QxStdString const& message) override
    {
        if (QxFOIsOkay(message) != 1000)
            return 1002;
        messages.emplace_back(static_cast<int>(level), std::string(message.c_str()));
        return 1000;
    }
    long SendWithReason(QxMessageSeverityClass level, char const* message, long code) override
    {
        reasons.push_back(code);
        return QxAbstractMessageLogger::SendWithReason(level, message, code);
    }
    void SendBeginEntity(QxMessageEntityType, QxAbstractIdentifier const&) override {}
    long SendEntityCreated() override { return 1000; }
    long SendEntityNotCreated(long) override { return 1000; }
    void SendEndEntity() override {}

    // The severity of the first message that starts with text, or -1.
    int SeverityOf(std::string const& text) const
    {
        for (auto const& m : messages)
            if (m.second.compare(0, text.size(), text) == 0)
                return m.first;
        return -1;
    }
    int Count(std::string const& text) const
    {
        int n = 0;
        for (auto const& m : messages)
            n += m.second.compare(0, text.size(), text) == 0;
        return n;
    }

    std::vector<std::pair<int, std::string>> messages;
    std::vector<long> reasons;
};

typedef igesmodel::Value V;
using igesmodel::Entry;
using igesmodel::Fill;

// A file model, the pointer-list map and a workspace; the context is made on
// demand so that a test may change the global section first.
class Model : public igesmodel::NumberedModel<KeepLogger> {
public:
    // A processor for the entity at de (its entry and parameters must exist).
    std::unique_ptr<QxSpxIgesProcessor> Processor(unsigned de)
    {
        QxSpxIges& c = Context();
        return std::unique_ptr<QxSpxIgesProcessor>(new QxSpxIgesProcessor(
            c, de, file.GetGlobalSection(), file.GetDirectory(de), file.GetParameters(de)));
    }
};

// The attributes of a chain by kind, in chain order.
inline std::vector<int> Kinds(QxSpxAttribute const* chain)
{
    std::vector<int> kinds;
    for (QxSpxAttribute const* a = chain; a; a = a->GetNextAttribute())
        kinds.push_back(a->GetType());
    return kinds;
}

inline std::vector<unsigned> LevelsOf(QxSpxAttribute const* chain)
{
    std::vector<unsigned> levels;
    if (QxSpxLevel const* level = FindAttribute<QxSpxLevel>(chain))
        for (std::uint32_t i = 0; i < level->GetLevels().size(); ++i)
            levels.push_back(level->GetLevels()[i]);
    return levels;
}

inline int CountKind(QxSpxAttribute const* chain, int kind)
{
    int n = 0;
    for (QxSpxAttribute const* a = chain; a; a = a->GetNextAttribute())
        n += a->GetType() == kind;
    return n;
}

} // namespace dispatchtest

#endif
