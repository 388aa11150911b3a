// One-call IGES writes: a file model, the creator over it, the export walk,
// then the file writer. The log file is made only once the export into the
// model succeeded, so a failed export leaves nothing behind.

#include "QxIgesWriter.h"
#include "QxSpxIgesWrite.h"

#include <new>

// Hands the code back as it came, so that a check can report a failure and return it in one
// expression. The line comes from the caller's __LINE__ and so marks the failed step, not this
// helper.
static long my_Fail(long code, int line)
{
    gkos_ErrorMessage(code, "QxSpxIges", line, static_cast<unsigned short const*>(nullptr));
    return code;
}
// The expression is evaluated once into a local, so a call with side effects can be checked
// directly. Any status but 1000 leaves the enclosing function or lambda, which must therefore
// return long; the do/while makes the macro a single statement after an unbraced if.
#define QX_CHECK(expr)                                                                            \
    do {                                                                                          \
        long qx_status_ = (expr);                                                                 \
        if (qx_status_ != 1000)                                                                   \
            return my_Fail(qx_status_, __LINE__);                                                 \
    } while (0)

static char const* const s_LogFileName = "QxSpxIges.msg";

// Exhausted memory stays inside the library: the entry points answer 1002.
template <class F>
static long Guarded(F&& body)
{
    // Only std::bad_alloc is turned into a status; another exception passes through. Unwinding has
    // already destroyed the body's locals, such as model and creator, when the handler reports.
    try {
        return body();
    } catch (std::bad_alloc const&) {
        return my_Fail(1002, __LINE__);
    }
}

// The steps every one-call write takes: exportInto(creator, name) fills the
// model, openOutput(writer, name) points the file writer at its output; both
// answer a status, which is reported here.
template <class Export, class Open>
static long ExportAndWrite(char const* fileName, double tolerance, Export&& exportInto, Open&& openOutput)
{
    // A null fileName becomes an empty string, so the later steps always get a real string object.
    // The name goes to the export as well as to the writer, even when the output is a sink.
    QxStdString name(fileName ? fileName : "");
    QX_CHECK(QxFOIsOkay(name));
    QxIgesFile model;
    {
        // The block ends the creator's life before the writer starts on the model, while the model
        // itself has to outlive both.
        QxSpxIgesCreator creator(model, tolerance);
        QX_CHECK(exportInto(creator, name));
    }
    // Declared after the model and before the writer: destruction runs in reverse, so the writer
    // goes before the logger and the model it was built on.
    QxMessageLogger logger(s_LogFileName, false);
    QxIgesFileWriter writer(model, logger);
    QX_CHECK(openOutput(writer, name));
    QX_CHECK(writer.Write());
    return 1000;
}

// The lambdas capture the arguments by reference. That holds because ExportAndWrite calls both
// before it returns and keeps neither.
static long WriteRecords(char const* fileName, double tolerance, long pointCount, point* points, long curveCount,
                         curve** curves, long surfaceCount, surface** surfaces)
{
    return ExportAndWrite(
        fileName, tolerance,
        [&](QxSpxIgesCreator& creator, QxStdString const& name) {
            return QxSpxExport(creator, name.c_str(), pointCount, points, curveCount, curves, surfaceCount, surfaces);
        },
        [](QxIgesFileWriter& writer, QxStdString const& name) { return writer.SetFile(name); });
}

long QxSpxIgesWriteInternal(char const* fileName, double tolerance, long pointCount, point* points,
                            long curveCount, curve** curves, long surfaceCount, surface** surfaces)
{
    return Guarded([&] {
        return WriteRecords(fileName, tolerance, pointCount, points, curveCount, curves, surfaceCount, surfaces);
    });
}

// The C result keeps only success or failure: 1000 becomes 0, while 1002, 1007 or another status
// becomes 1. Callers that need the status itself use QxSpxIgesWriteInternal.
extern "C" int QxSpxIgesWrite(char const* fileName, double tolerance, long pointCount, point* points,
                              long curveCount, curve** curves, long surfaceCount, surface** surfaces)
{
    long const status =
        QxSpxIgesWriteInternal(fileName, tolerance, pointCount, points, curveCount, curves, surfaceCount, surfaces);
    return status == 1000 ? 0 : 1;
}

static long WriteVectors(char const* fileName, double tolerance, QxExportOptions const& options,
                         QxStdVector<QxSpxPoint*> const& points, QxStdVector<QxSpxCurve*> const& curves,
                         QxStdVector<QxSpxSurface*> const& surfaces,
                         QxStdVector<QxSpxTrimmedSurface*> const& trimmedSurfaces,
                         QxStdVector<QxSpxBrep*> const& breps, QxProgressTrackerInterface* tracker)
{
    return ExportAndWrite(
        fileName, tolerance,
        [&](QxSpxIgesCreator& creator, QxStdString const& name) {
            return QxSpxExport(creator, name.c_str(), points, curves, surfaces, trimmedSurfaces, breps, tracker);
        },
        [&](QxIgesFileWriter& writer, QxStdString const& name) {
            // The sink is asked for its pointer only when it reports data; a missing or null sink
            // falls back to the named file.
            QxLowLevelAsciiOutput* output = options.outputSink.IsDataPresent() ? options.outputSink.Get() : nullptr;
            return output ? writer.AttachOutput(*output) : writer.SetFile(name);
        });
}

long QxSpxIgesWrite(char const* fileName, double tolerance, QxExportOptions const& options,
                    QxStdVector<QxSpxPoint*> const& points, QxStdVector<QxSpxCurve*> const& curves,
                    QxStdVector<QxSpxSurface*> const& surfaces,
                    QxStdVector<QxSpxTrimmedSurface*> const& trimmedSurfaces, QxStdVector<QxSpxBrep*> const& breps,
                    QxProgressTrackerInterface* tracker)
{
    return Guarded([&] {
        return WriteVectors(fileName, tolerance, options, points, curves, surfaces, trimmedSurfaces, breps, tracker);
    });
}

// Stands in default options and an empty brep list, then takes the longer overload. Both locals
// live until that call has returned.
long QxSpxIgesWrite(char const* fileName, double tolerance, QxStdVector<QxSpxPoint*> const& points,
                    QxStdVector<QxSpxCurve*> const& curves, QxStdVector<QxSpxSurface*> const& surfaces,
                    QxStdVector<QxSpxTrimmedSurface*> const& trimmedSurfaces, QxProgressTrackerInterface* tracker)
{
    QxExportOptions options;
    QxStdVector<QxSpxBrep*> breps;
    return QxSpxIgesWrite(fileName, tolerance, options, points, curves, surfaces, trimmedSurfaces, breps, tracker);
}
