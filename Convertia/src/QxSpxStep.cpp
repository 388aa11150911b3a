/*
 * Reads STEP files into neutral objects or into point, curve and surface records, and writes both
 * back out as STEP. The reads all end in ReadCentral, which parses the input into a QxStepFile and
 * lets a processor feed an importer; they differ in the importer, in who owns the model and in
 * whether the exchange pool is cleaned. Writes run the other way: a creator fills a QxStepFile in
 * memory, which then goes to the output. Internally 1000 means success and any other status is
 * passed up, while the C entry points answer 0 or 1.
 */
#include "QxSpxStep.h"

#include "QxSpxStepProcessor.h"
#include "QxSpxStepWrite.h"

// Hands the code back unchanged, so that reporting and returning fit in one return statement.
static long my_Fail(long code, int line)
{
    gkos_ErrorMessage(code, "QxSpxStep", line, static_cast<unsigned short const*>(nullptr));
    return code;
}
#define QX_FAIL(code) my_Fail((code), __LINE__)
// Evaluates expr once and returns from the enclosing function, or lambda, on any status but 1000.
// Each level that checks a call reports again with its own line: if file.Read answers 1001 during
// a vector read, ReadCentral, ReadWithModel and ReadIntoVectors report it in turn, three messages
// for one failure. The do/while form lets the macro stand as a single statement before an else, as
// ReadCentral uses it.
#define QX_CHECK(expr)                                                                            \
    do {                                                                                          \
        long qx_status_ = (expr);                                                                 \
        if (qx_status_ != 1000)                                                                   \
            return my_Fail(qx_status_, __LINE__);                                                 \
    } while (0)

// Shared by the vector reads, the array read and the vector write; the reads that take an importer
// use the caller's logger instead.
static char const* const s_LogFileName = "QxSpxStep.msg";

// One progress line: the prefix followed by the file name, as a headline.
static long SendLine(QxAbstractMessageLogger& logger, char const* prefix, QxStdString const& fileName)
{
    QxStdString line(prefix);
    line += fileName;
    // The finished string is tested before it is sent. A failure is only returned here, and the
    // caller's QX_CHECK reports it.
    long status = QxFOIsOkay(line);
    if (status == 1000)
        status = logger.Send(QX_MESSAGE_HEADLINE, line);
    return status;
}

// Exhausted memory stays inside the library: the entry points answer 1002.
template <class F>
static long Guarded(F&& body)
{
    // Only std::bad_alloc is turned into a status; other exceptions pass through. The body runs
    // before this function returns, so lambdas may capture the entry point's arguments by
    // reference.
    try {
        return body();
    } catch (std::bad_alloc const&) {
        return my_Fail(1002, __LINE__);
    }
}

// The central read. The exchange pool is cleaned after a successful read only
// when asked: a road that hands neutral objects out to the caller leaves it.
static long ReadCentral(QxStdString const& fileName, QxStepFile& file, stacks* workspace,
                        QxSpxImporterInterface& importer, QxAbstractMessageLogger& logger,
                        QxImportOptions const& options, QxProgressTrackerInterface* tracker, bool cleanPool)
{
    QX_CHECK(QxFOIsOkay(fileName));
    QxNewDelete::CreateQXPool();
    QX_CHECK(logger.Send(QX_MESSAGE_HEADLINE, "QX STEP v1.4.0"));
    long status;
    {
        // The block ends the lives of input and processor before the pool is cleaned below.
        // Without it their destructors would run after the cleaning.
        QxStepInput input;
        // A source supplied in the options takes precedence over the file. The file name then
        // serves only the progress lines, but it must still have passed the test at the top.
        if (options.inputSource.IsDataPresent() && options.inputSource.Get())
            QX_CHECK(input.AttachInput(*options.inputSource.Get()));
        else
            QX_CHECK(input.SetFile(fileName));
        QX_CHECK(SendLine(logger, "Reading ", fileName));
        QX_CHECK(file.Read(input, logger, tracker));
        QX_CHECK(SendLine(logger, "Processing ", fileName));
        // The processor works on the model that file.Read has just filled, so it can't be moved
        // ahead of the read.
        QxSpxStepProcessor processor(file, workspace, logger, tracker);
        QX_CHECK(SendLine(logger, "Transferring ", fileName));
        QX_CHECK(processor.SendToInterface(importer));
        // Even this last line counts: if it can't be sent the read fails, although the importer
        // has already been served.
        status = SendLine(logger, "Finished with ", fileName);
        if (status != 1000)
            return QX_FAIL(status);
    }
    if (cleanPool)
        QxNewDelete::CleanQXPool();
    return 1000;
}

// Lets a caller pass no model. With a null file a temporary one is made, owned by local and freed
// on every way out; with a caller's model, the parsed contents remain with the caller after the
// read.
static long ReadWithModel(QxStdString const& fileName, QxStepFile* file, stacks* workspace,
                          QxSpxImporterInterface& importer, QxAbstractMessageLogger& logger,
                          QxImportOptions const& options, QxProgressTrackerInterface* tracker, bool cleanPool)
{
    QxStdAutoPtr<QxStepFile> local(nullptr);
    if (!file) {
        try {
            local.reset(new QxStepFile);
        } catch (std::bad_alloc const&) {
            return QX_FAIL(1002);
        }
        file = local.get();
    }
    QX_CHECK(ReadCentral(fileName, *file, workspace, importer, logger, options, tracker, cleanPool));
    return 1000;
}

// The pool is cleaned on success here and in the pointer overload below, so an importer passed to
// either must not count on pool memory after the return.
long QxSpxStepRead(QxStdString const& fileName, QxStepFile& file, stacks* workspace,
                   QxSpxImporterInterface& importer, QxAbstractMessageLogger& logger,
                   QxImportOptions const& options, QxProgressTrackerInterface* tracker)
{
    return Guarded([&] { return ReadCentral(fileName, file, workspace, importer, logger, options, tracker, true); });
}

long QxSpxStepRead(QxStdString const& fileName, QxStepFile* file, stacks* workspace,
                   QxSpxImporterInterface& importer, QxAbstractMessageLogger& logger,
                   QxImportOptions const& options, QxProgressTrackerInterface* tracker)
{
    return Guarded([&] { return ReadWithModel(fileName, file, workspace, importer, logger, options, tracker, true); });
}

// The vector reads: copies into the caller's vectors, a log file, no model of the caller's.
static long ReadIntoVectors(char const* fileName, stacks* workspace, QxImportOptions const& options,
                            QxSpxImporterInterface& importer, QxProgressTrackerInterface* tracker)
{
    // A null name becomes an empty string, so that no null pointer reaches the string's
    // constructor.
    QxStdString name(fileName ? fileName : "");
    QX_CHECK(QxFOIsOkay(name));
    QxMessageLogger logger(s_LogFileName, false);
    // No model is passed, so one is made and freed inside the call. The pool is left alone because
    // the caller goes on using the neutral objects whose pointers the vectors received.
    QX_CHECK(ReadWithModel(name, nullptr, workspace, importer, logger, options, tracker, false));
    return 1000;
}

long QxSpxStepRead(char const* fileName, stacks* workspace, double& tolerance, QxHeaderInfo& header,
                   QxStdVector<QxSpxPoint*>& points, QxStdVector<QxSpxCurve*>& curves,
                   QxStdVector<QxSpxSurface*>& surfaces, QxStdVector<QxSpxTrimmedSurface*>& trimmedSurfaces,
                   QxProgressTrackerInterface* tracker)
{
    // The importer gets the address of the caller's tolerance and the caller's own vectors, so a
    // read that fails partway may already have changed them. The array read, by contrast, sets the
    // tolerance only on success.
    QxSpxSimpleImporter importer(&tolerance, points, curves, surfaces, trimmedSurfaces, &header);
    QxImportOptions options;
    return Guarded([&] { return ReadIntoVectors(fileName, workspace, options, importer, tracker); });
}

long QxSpxStepRead(char const* fileName, stacks* workspace, double& tolerance, QxStdVector<QxSpxPoint*>& points,
                   QxStdVector<QxSpxCurve*>& curves, QxStdVector<QxSpxSurface*>& surfaces,
                   QxStdVector<QxSpxTrimmedSurface*>& trimmedSurfaces, QxProgressTrackerInterface* tracker)
{
    // Takes the same path as the overload above, with a null header pointer because this caller
    // asks for no header data.
    QxSpxSimpleImporter importer(&tolerance, points, curves, surfaces, trimmedSurfaces,
                                 static_cast<QxHeaderInfo*>(nullptr));
    QxImportOptions options;
    return Guarded([&] { return ReadIntoVectors(fileName, workspace, options, importer, tracker); });
}

// The one vector read that takes options from the caller, and so the one that can read from an
// attached input source instead of the named file.
long QxSpxStepRead(char const* fileName, stacks* workspace, QxImportOptions const& options, double& tolerance,
                   QxStdVector<QxSpxPoint*>& points, QxStdVector<QxSpxCurve*>& curves,
                   QxStdVector<QxSpxSurface*>& surfaces, QxStdVector<QxSpxTrimmedSurface*>& trimmedSurfaces,
                   QxStdVector<QxSpxBrep*>& breps, QxProgressTrackerInterface* tracker)
{
    QxSpxSimpleImporter importer(&tolerance, points, curves, surfaces, trimmedSurfaces, breps);
    return Guarded([&] { return ReadIntoVectors(fileName, workspace, options, importer, tracker); });
}

long QxSpxStepRead(char const* fileName, stacks* workspace, double& tolerance, QxStdVector<QxSpxPoint*>& points,
                   QxStdVector<QxSpxCurve*>& curves, QxStdVector<QxSpxSurface*>& surfaces,
                   QxStdVector<QxSpxTrimmedSurface*>& trimmedSurfaces, QxStdVector<QxSpxBrep*>& breps,
                   QxProgressTrackerInterface* tracker)
{
    QxImportOptions options;
    // The options in third place select the overload above, so this does not call itself.
    return QxSpxStepRead(fileName, workspace, options, tolerance, points, curves, surfaces, trimmedSurfaces, breps,
                         tracker);
}

// The array read: neutral objects live only in this call, in its own
// workspace; the records and arrays handed over are on the caller's.
static long QxSpxStepReadInternal(char const* fileName, stacks* workspace, double& tolerance, long& pointCount,
                                  point*& points, long& curveCount, curve**& curves, long& surfaceCount,
                                  surface**& surfaces)
{
    QxStdString name(fileName ? fileName : "");
    QX_CHECK(QxFOIsOkay(name));
    // Declared ahead of the importer, so it is destroyed after it: the workspace of the neutral
    // objects outlasts the importer that was fed from them.
    QxSpxStack own;
    QxMessageLogger logger(s_LogFileName, false);
    QxStdVector<point> pointRecords;
    QxStdVector<curve*> curveRecords;
    QxStdVector<surface*> surfaceRecords;
    // Stands as the answer when the importer sets no tolerance of its own. Working on a local
    // keeps the caller's value untouched until both steps below have succeeded.
    double localTolerance = 0.001;
    QxSpxBaseSpxImporter importer(workspace, &localTolerance, pointRecords, curveRecords, surfaceRecords);
    QxImportOptions options;
    QX_CHECK(ReadWithModel(name, nullptr, own(), importer, logger, options, nullptr, true));
    // The pool has been cleaned by now, so this step must work from the gathered records and not
    // from neutral objects in the pool.
    QX_CHECK(importer.GetSpxStructures(pointCount, points, curveCount, curves, surfaceCount, surfaces));
    tolerance = localTolerance;
    return 1000;
}

extern "C" int QxSpxStepRead(char const* fileName, stacks* workspace, double* tolerance, long* pointCount,
                             point** points, long* curveCount, curve*** curves, long* surfaceCount,
                             surface*** surfaces)
{
    // The seven output pointers are tested before they are dereferenced into the references that
    // the internal function takes.
    if (!tolerance || !pointCount || !points || !curveCount || !curves || !surfaceCount || !surfaces) {
        my_Fail(1007, __LINE__);
        return 1;
    }
    // C callers can't handle a C++ exception, so exhausted memory is caught here and becomes 1.
    // The status itself is lost in the 0 or 1 and appears only in the reported message.
    try {
        long status = QxSpxStepReadInternal(fileName, workspace, *tolerance, *pointCount, *points, *curveCount,
                                            *curves, *surfaceCount, *surfaces);
        return status == 1000 ? 0 : 1;
    } catch (std::bad_alloc const&) {
        my_Fail(1002, __LINE__);
        return 1;
    }
}

// ===========================================================================
// Writes
// ===========================================================================

static long WriteVectors(char const* fileName, double tolerance, QxExportOptions const& options,
                         QxStdVector<QxSpxPoint*> const& points, QxStdVector<QxSpxCurve*> const& curves,
                         QxStdVector<QxSpxSurface*> const& surfaces,
                         QxStdVector<QxSpxTrimmedSurface*> const& trimmedSurfaces,
                         QxStdVector<QxSpxBrep*> const& breps, QxProgressTrackerInterface* tracker)
{
    QxStepFile model;
    QxMessageLogger logger(s_LogFileName, false);
    {
        // The creator's life ends with this block, so anything its destructor still does to the
        // model is done before the model is written.
        QxSpxStepCreator creator(model, tolerance);
        QX_CHECK(QxSpxExport(creator, fileName, points, curves, surfaces, trimmedSurfaces, breps, tracker));
    }
    QxStdString name(fileName ? fileName : "");
    QX_CHECK(QxFOIsOkay(name));
    QxStepOutput output;
    // Opened only after the export has succeeded, so a failed export returns before this output is
    // opened.
    QX_CHECK(output.Open(name, options));
    QX_CHECK(model.Write(output, false));
    return 1000;
}

long QxSpxStepWrite(char const* fileName, double tolerance, QxExportOptions const& options,
                    QxStdVector<QxSpxPoint*> const& points, QxStdVector<QxSpxCurve*> const& curves,
                    QxStdVector<QxSpxSurface*> const& surfaces,
                    QxStdVector<QxSpxTrimmedSurface*> const& trimmedSurfaces, QxStdVector<QxSpxBrep*> const& breps,
                    QxProgressTrackerInterface* tracker)
{
    return Guarded([&] {
        return WriteVectors(fileName, tolerance, options, points, curves, surfaces, trimmedSurfaces, breps, tracker);
    });
}

long QxSpxStepWrite(char const* fileName, double tolerance, QxStdVector<QxSpxPoint*> const& points,
                    QxStdVector<QxSpxCurve*> const& curves, QxStdVector<QxSpxSurface*> const& surfaces,
                    QxStdVector<QxSpxTrimmedSurface*> const& trimmedSurfaces, QxProgressTrackerInterface* tracker)
{
    QxExportOptions options;
    // The brep list stays empty, and with default options the call goes through the full overload
    // above.
    QxStdVector<QxSpxBrep*> breps;
    return QxSpxStepWrite(fileName, tolerance, options, points, curves, surfaces, trimmedSurfaces, breps, tracker);
}

static long QxSpxStepWriteInternal(char const* fileName, double tolerance, long pointCount, point* points,
                                   long curveCount, curve** curves, long surfaceCount, surface** surfaces)
{
    // Here the name is tested before any export work, while WriteVectors tests it afterwards. This
    // path also takes neither options nor a tracker, so the output is set up from the name alone.
    QxStdString name(fileName ? fileName : "");
    QX_CHECK(QxFOIsOkay(name));
    QxStepFile model;
    {
        QxSpxStepCreator creator(model, tolerance);
        QX_CHECK(QxSpxExport(creator, fileName, pointCount, points, curveCount, curves, surfaceCount, surfaces));
    }
    QxStepOutput output;
    QX_CHECK(output.SetFile(name));
    QX_CHECK(model.Write(output, false));
    return 1000;
}

extern "C" int QxSpxStepWrite(char const* fileName, double tolerance, long pointCount, point* points,
                              long curveCount, curve** curves, long surfaceCount, surface** surfaces)
{
    try {
        long status =
            QxSpxStepWriteInternal(fileName, tolerance, pointCount, points, curveCount, curves, surfaceCount, surfaces);
        return status == 1000 ? 0 : 1;
    } catch (std::bad_alloc const&) {
        my_Fail(1002, __LINE__);
        return 1;
    }
}
