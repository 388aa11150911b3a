/*
 * Runs one in-memory image through reader, node walk and conversion for both the text and the
 * binary transmit targets, with a logger and an importer that keep nothing they are given.
 */
#ifndef FZPARASOLID_H
#define FZPARASOLID_H

// Reads one transmit-file image, walks what was read (every node by index
// after NodePresent, every field through its kind) and converts it with an
// importer that takes everything.

#include "QxParasolidFile.h"
#include "QxSpxParasolidProcessor.h"
#include "../tests/Convertia/support/MemoryStreams.h"

#include <cstdint>
#include <string>

class FzQuietLogger : public QxAbstractMessageLogger {
public:
    using QxAbstractMessageLogger::Send;
    // The status is derived from the message by QxFOIsOkay, not fixed at 1000 as in the entity
    // calls below.
    long Send(QxMessageSeverityClass, QxStdString const& message) override { return QxFOIsOkay(message); }
    void SendBeginEntity(QxMessageEntityType, QxAbstractIdentifier const&) override {}
    long SendEntityCreated() override { return 1000; }
    long SendEntityNotCreated(long) override { return 1000; }
    void SendEndEntity() override {}
};

// Overrides only the B-rep and assembly calls; points, curves and surfaces fall to the base class.
class FzTakeAll : public QxSpxImporterInterface {
public:
    long PassBrep(QxAbstractIdentifier const&, QxSpxBrep const*) override { return 1000; }
    long PassNMTBrep(QxAbstractIdentifier const&, QxSpxNMTBrep const*) override { return 1000; }
    long PassAssemblyInstance(QxAbstractIdentifier const&, QxSpxAssemblyInstance const*) override { return 1000; }
};

inline void FzReadTransmit(std::string const& image)
{
    qxtest::MemoryInput input(image);
    QxLowLevelAsciiReader reader(false);
    if (reader.AttachInput(input) != 1000)
        return;
    QxParasolidFile file;
    FzQuietLogger log;
    // The status is dropped on purpose of coverage: a read that fails part way is still walked and
    // converted.
    file.Read(reader, log, nullptr);
    for (auto const* e = file.GetNodes().begin(); e != file.GetNodes().end(); ++e) {
        // Must precede GetNode, whose result is dereferenced below without a null check.
        if (!file.NodePresent(e->first))
            continue;
        QxParasolidData const* node = file.GetNode(e->first);
        for (int kind = 0; kind < 28; ++kind) {
            QxStdVector<QxStdString> names;
            node->GetKeysOfType(static_cast<QxParasolidDatumType>(kind), names);
        }
        // Follows a single link, not the chain, so a node whose next is itself cannot loop here.
        unsigned int next = 0;
        if (node->GetPointerIndex(QxStdString("next"), next) == 1000 && file.NodePresent(next))
            file.GetNode(next);
    }
    // Declared before the processor, so it is destroyed after it.
    QxSpxStack workspace;
    QxSpxParasolidProcessor processor(file, workspace(), log, nullptr);
    FzTakeAll importer;
    processor.SendToInterface(importer);
}

#endif
