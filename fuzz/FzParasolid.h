#ifndef FZPARASOLID_H
#define FZPARASOLID_H

// Reads one transmit-file image and walks what was read, as the import does:
// every node by index after NodePresent, every field through its kind.

#include "QxParasolidFile.h"
#include "../tests/Convertia/support/MemoryStreams.h"

#include <cstdint>
#include <string>

class FzQuietLogger : public QxAbstractMessageLogger {
public:
    using QxAbstractMessageLogger::Send;
    long Send(QxMessageSeverityClass, QxStdString const& message) override { return QxFOIsOkay(message); }
    void SendBeginEntity(QxMessageEntityType, QxAbstractIdentifier const&) override {}
    long SendEntityCreated() override { return 1000; }
    long SendEntityNotCreated(long) override { return 1000; }
    void SendEndEntity() override {}
};

inline void FzReadTransmit(std::string const& image)
{
    qxtest::MemoryInput input(image);
    QxLowLevelAsciiReader reader(false);
    if (reader.AttachInput(input) != 1000)
        return;
    QxParasolidFile file;
    FzQuietLogger log;
    file.Read(reader, log, nullptr);
    for (auto const* e = file.GetNodes().begin(); e != file.GetNodes().end(); ++e) {
        if (!file.NodePresent(e->first))
            continue;
        QxParasolidData const* node = file.GetNode(e->first);
        for (int kind = 0; kind < 28; ++kind) {
            QxStdVector<QxStdString> names;
            node->GetKeysOfType(static_cast<QxParasolidDatumType>(kind), names);
        }
        unsigned int next = 0;
        if (node->GetPointerIndex(QxStdString("next"), next) == 1000 && file.NodePresent(next))
            file.GetNode(next);
    }
}

#endif
