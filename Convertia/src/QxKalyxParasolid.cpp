// Parasolid entry points: read a transmit file into a receptacle or the
// host's arrays.

#include "QxKalyxParasolid.h"
#include "QxKalyxSpxObject.h"
#include "QxParasolidFile.h"
#include "QxSpxParasolidProcessor.h"

#include "GkTArray.h"
#include "gkos_error.h"

#include <new>

namespace {

// Hands the code back unchanged, so a failing line can record itself and return in one statement.
// Each caller up the chain adds its own entry, and the entries together show the path of a
// failure.
long my_Trace(long code, int line)
{
    gkos_ErrorMessage(code, "QxKalyxParasolid", line, (unsigned short const*)0);
    return code;
}

// The prefix and the file name as one checked text: a logger may read what
// it is given without checking it first. A reason is added when code is not 0.
long my_SendName(QxAbstractMessageLogger& logger, QxMessageSeverityClass level, char const* prefix,
                 QxStdString const& name, long code = 0)
{
    QxStdString line(prefix);
    line += name;
    long status = QxFOIsOkay(line);
    if (status != 1000)
        return status;
    return code == 0 ? logger.Send(level, line) : logger.SendWithReason(level, line, code);
}

// Nothing reaches the receptacle until the whole file has been read, because the importer is made
// only after file.Read has answered 1000.
long my_Read(GkContext const& context, char const* fileName, QxAbstractMessageLogger& logger,
             QxImportOptions const& options, QxKalyxReceptacleInterface& receptacle,
             QxProgressTrackerInterface* tracker)
{
    // A null name becomes an empty text. When the options carry their own input, the name is used
    // for the messages only and no file is opened by it.
    QxStdString name(fileName ? fileName : "");
    long status = QxFOIsOkay(name);
    if (status != 1000)
        return my_Trace(status, __LINE__);
    // A logger that answers anything but 1000 to a progress message ends the read with that
    // answer.
    if ((status = logger.Send(QX_MESSAGE_HEADLINE, "QX Parasolid v0.6.7")) != 1000)
        return my_Trace(status, __LINE__);
    QxLowLevelAsciiReader reader(false);
    if (options.inputSource.IsDataPresent() && options.inputSource.Get())
        status = reader.AttachInput(*options.inputSource.Get());
    else
        status = reader.Open(name);
    if (status != 1000) {
        // The logger's answer is dropped here, as in the other error messages below, so that the
        // caller gets the reason of the failure and not the fate of the message.
        my_SendName(logger, QX_MESSAGE_ERROR, "Unable to open ", name, status);
        return my_Trace(status, __LINE__);
    }
    if ((status = my_SendName(logger, QX_MESSAGE_HEADLINE, "Reading ", name)) != 1000)
        return my_Trace(status, __LINE__);
    QxParasolidFile file;
    status = file.Read(reader, logger, tracker);
    if (status != 1000) {
        // Every refusal of a file says so, with the reason of its status.
        my_SendName(logger, QX_MESSAGE_ERROR, "Unable to read the transmit file ", name, status);
        return my_Trace(status, __LINE__);
    }
    QxSpxImporterToKalyxReceptacle importer(context, logger, receptacle, tracker);
    if ((status = importer.ReportOptions()) != 1000)
        return my_Trace(status, __LINE__);
    if ((status = my_SendName(logger, QX_MESSAGE_HEADLINE, "Transferring ", name)) != 1000)
        return my_Trace(status, __LINE__);
    // Declared before the processor that works with it, so it is destroyed after the processor.
    // Keep this order, and keep file and importer above both.
    QxSpxStack workspace;
    QxSpxParasolidProcessor processor(file, workspace(), logger, tracker);
    status = processor.SendToInterface(importer);
    if (status != 1000) {
        logger.SendWithReason(QX_MESSAGE_ERROR, "Fatal error reading file", status);
        return my_Trace(status, __LINE__);
    }
    // The transfer is over by now. If this message or the counts fail, the read answers an error
    // although the receptacle may already have received objects.
    if ((status = my_SendName(logger, QX_MESSAGE_HEADLINE, "Finished with ", name)) != 1000)
        return my_Trace(status, __LINE__);
    if ((status = importer.ReportCounts()) != 1000)
        return my_Trace(status, __LINE__);
    return 1000;
}

} // namespace

// Exhausted memory stays inside the library, as in the other readers: the
// read answers 1002.
long QxKalyxParasolidRead(GkContext const& context, char const* fileName, QxAbstractMessageLogger& logger,
                          QxImportOptions const& options, QxKalyxReceptacleInterface& receptacle,
                          QxProgressTrackerInterface* tracker)
{
    // Only exhausted memory is turned into a status; other exceptions pass through. The locals of
    // my_Read are destroyed before the handler runs.
    try {
        return my_Read(context, fileName, logger, options, receptacle, tracker);
    } catch (std::bad_alloc const&) {
        return my_Trace(1002, __LINE__);
    }
}

long QxKalyxParasolidRead(GkContext const& context, char const* fileName, QxAbstractMessageLogger& logger,
                          QxImportOptions const& options, QxHeaderInfo& header, GkTA<GkVector3d>* points,
                          GkTA<GkCurve*>* curves, GkTA<GkSurface*>* surfaces, GkTA<GkBrep*>* breps,
                          GkTA<GkAssemblyInstance*>* instances, QxProgressTrackerInterface* tracker)
{
    // Wraps the host's arrays so that both entry points share one reading path. The call below
    // picks the overload above, with its handler for exhausted memory.
    QxKalyxSimpleReceptacle receptacle(options, header, points, curves, surfaces, breps, instances);
    long status = QxKalyxParasolidRead(context, fileName, logger, options, receptacle, tracker);
    if (status != 1000)
        return my_Trace(status, __LINE__);
    return 1000;
}
