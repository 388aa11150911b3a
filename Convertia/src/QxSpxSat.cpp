// The SAT read and write entry points: the file model, the processor or the
// creator over it, and the log around them.

static char const* const kSource = "QxSpxSat";
#include "QxSpxSatInternal.h"

#include <cstdio>
#include <cstring>

namespace {

// Every entry point that makes its own logger writes to this one name, for reading and for writing
// alike.
char const* const s_LogFileName = "QxSpxSat.msg";
// Watch relies on the first character of this text occurring nowhere else in it. A marker such as
// "aab" would need a matcher that can fall back to a longer partial match: in "aaab" the simple
// restart would miss it.
char const* const s_EndMarker = "End-of-ACIS-data";

// Exhausted memory stays inside the library: the entry points answer 1002.
template <class F>
long Guarded(F&& body)
{
    // Only std::bad_alloc becomes a status; any other exception passes through to the caller. The
    // bodies are lambdas without a stated return type, so all returns of one body must have the
    // same type, which is why they end in 1000L and not in 1000.
    try {
        return body();
    } catch (std::bad_alloc const&) {
        return SAT_FAIL(1002);
    }
}

long SendLine(QxAbstractMessageLogger& logger, char const* prefix, QxStdString const& fileName,
              QxMessageSeverityClass severity = QX_MESSAGE_HEADLINE)
{
    QxStdString line(prefix);
    line += fileName;
    SAT_CHECK(QxFOIsOkay(line));
    SAT_CHECK(logger.Send(severity, line));
    return 1000;
}

// Passes the characters of another input through and watches for the end
// marker, so that a file cut before it can be told from one that ends as it
// should. A reader that stops at the header's record count leaves the rest
// unread; Drain reads it.
class QxSatMarkerWatch : public QxLowLevelAsciiInput {
public:
    // The watch keeps a reference and does not own the source, so the source must outlive it.
    explicit QxSatMarkerWatch(QxLowLevelAsciiInput& source) : m_source(source), m_matched(0), m_seen(false) {}
    long GetChar(char& c) override
    {
        long const status = m_source.GetChar(c);
        // The end is tested after the read because a read that runs into the end leaves no
        // character of the text in c. Counting that one could disturb a match.
        if (status == 1000 && !m_source.EndOfFile())
            Watch(c);
        return status;
    }
    bool EndOfFile() override { return m_source.EndOfFile(); }
    // Blocks pass through as blocks, so that watching costs the reader no
    // call per character.
    bool IsGetStringAvailable() override { return m_source.IsGetStringAvailable(); }
    // m_matched survives from call to call, so a marker cut by a block border is still found: a
    // block ending in "End-of-" leaves 7 characters matched and the next block carries on with
    // "ACIS-data".
    long GetString(unsigned long n, QxStdString& chunk) override
    {
        long const status = m_source.GetString(n, chunk);
        if (status == 1000 && QxFOIsOkay(chunk) == 1000)
            for (unsigned int i = 0; i < chunk.size(); ++i)
                Watch(chunk[i]);
        return status;
    }
    bool MarkerSeen() const { return m_seen; }
    // Reads straight from the source, since the watch's own GetChar would already call Watch and
    // each character would count twice. The match begun by the reader is continued. A read error
    // is not reported; it ends the loop and leaves the marker unseen.
    void Drain()
    {
        char c = 0;
        while (!m_seen && !m_source.EndOfFile() && m_source.GetChar(c) == 1000 && !m_source.EndOfFile())
            Watch(c);
    }

private:
    // A mismatch restarts the match, but the offending character may itself begin the marker. In
    // "EEnd-of-ACIS-data" the second E breaks the match at position 1 and at once counts as a new
    // first character, so m_matched stays 1 and the n that follows fits. Once m_seen is set it
    // stays set.
    void Watch(char c)
    {
        std::size_t const length = std::strlen(s_EndMarker);
        if (c == s_EndMarker[m_matched]) {
            if (++m_matched == length) {
                m_seen = true;
                m_matched = 0;
            }
        } else {
            m_matched = c == s_EndMarker[0] ? 1 : 0;
        }
    }

    QxLowLevelAsciiInput& m_source;
    std::size_t m_matched;
    bool m_seen;
};

// Warns of what the file model kept or dropped because the file was damaged
// or newer than the reader: records kept empty after a failed read, fields
// passed over (once for each record type), and a missing end marker.
long ReportReadDamage(QxSatFile const& file, bool markerSeen, QxAbstractMessageLogger& logger)
{
    // Damage gives warnings only. The status differs from 1000 just when a message cannot be sent,
    // so a damaged file still goes on to be converted.
    QxStdVector<QxStdString> const& passed = file.GetPassedOverTypes();
    for (QxStdString const* it = passed.begin(); it != passed.end(); ++it) {
        char text[200];
        // A long type name is cut to fit: at most 199 characters and the closing null are written.
        std::snprintf(text, sizeof text, "Fields beyond those of SAT version %d passed over in %s records",
                      file.GetVersion(), it->c_str());
        SAT_CHECK(logger.Send(QX_MESSAGE_WARNING, text));
    }
    for (QxSatData::Entry const* e = file.BeginData(); e != file.EndData(); ++e) {
        if (e->second->GetType() != QX_SAT_ENTITY_BASE)
            continue;
        char text[96];
        std::snprintf(text, sizeof text, "Record %u could not be read and is kept empty", e->first);
        SAT_CHECK(logger.Send(QX_MESSAGE_WARNING, text));
    }
    if (!markerSeen) {
        char text[96];
        // Record 0 is a valid number, so this initial 0 cannot stand for an empty table. The
        // entity count below decides which of the two texts is sent.
        unsigned int last = 0;
        for (QxSatData::Entry const* e = file.BeginData(); e != file.EndData(); ++e)
            last = e->first;
        if (file.GetNumberEntities() > 0)
            std::snprintf(text, sizeof text, "End marker missing after record %u", last);
        else
            std::snprintf(text, sizeof text, "End marker missing");
        SAT_CHECK(logger.Send(QX_MESSAGE_WARNING, text));
    }
    return 1000;
}

// The common path of the reads. The watch must sit between source and reader before Read starts,
// and Drain must run after Read and before the report, or a file whose marker lies behind the last
// counted record would be reported as cut. The processor works on file by reference, so the model
// has to be complete before it is made.
long ReadFull(QxStdString const& fileName, QxSatFile& file, stacks* workspace, QxSpxImporterInterface& importer,
              QxAbstractMessageLogger& logger, QxImportOptions const& options, QxProgressTrackerInterface* tracker)
{
    SAT_CHECK(QxFOIsOkay(fileName));
    // Every structure of the import lives on the workspace: there must be one.
    if (!workspace)
        return SAT_FAIL(1007);
    SAT_CHECK(logger.Send(QX_MESSAGE_HEADLINE, "QX SAT v1.2.5"));
    QxLowLevelAsciiFileInput fileInput;
    QxLowLevelAsciiInput* source = nullptr;
    // An input given in the options goes before the file name, which then serves only the log
    // lines. fileInput is declared outside the branches because source and watch refer to it until
    // the import is over.
    if (options.inputSource.IsDataPresent() && options.inputSource.Get()) {
        source = options.inputSource.Get();
    } else {
        SAT_CHECK(fileInput.Open(fileName));
        source = &fileInput;
    }
    QxSatMarkerWatch watch(*source);
    QxSatStandardASCIIInput reader;
    SAT_CHECK(reader.AttachInput(watch));
    SAT_CHECK(SendLine(logger, "Reading ", fileName));
    SAT_CHECK(file.Read(reader, tracker));
    watch.Drain();
    SAT_CHECK(ReportReadDamage(file, watch.MarkerSeen(), logger));
    SAT_CHECK(SendLine(logger, "Processing ", fileName));
    QxSpxSatProcessor processor(file, workspace, logger, tracker);
    unsigned int points, curves, surfaces, trimmed, breps, faces;
    SAT_CHECK(processor.CountAll(points, curves, surfaces, trimmed, breps, faces));
    // SendToInterface passes the same counts once more after the header. An importer that added
    // them up instead of replacing them would count double.
    SAT_CHECK(importer.PassEntityCounts(points, curves, surfaces, trimmed, breps, faces));
    SAT_CHECK(SendLine(logger, "Transferring ", fileName));
    SAT_CHECK(processor.SendToInterface(importer));
    // A file that holds bodies, or records that could not be read, and of
    // which nothing could be made is not a success. Free points and curves
    // are not looked for, so a file of them alone delivers nothing and
    // succeeds.
    unsigned int meant = 0;
    for (QxSatData::Entry const* e = file.BeginData(); e != file.EndData(); ++e)
        meant += e->second->GetType() == QX_SAT_ENTITY_BODY || e->second->GetType() == QX_SAT_ENTITY_BASE;
    // With two body records and none delivered, meant is 2 and the read fails with 1001. If one of
    // the two is delivered the read succeeds, and the loss of the other shows only in the log.
    if (processor.GetDeliveredCount() == 0 && meant > 0) {
        SAT_CHECK(SendLine(logger, "Nothing could be delivered from ", fileName, QX_MESSAGE_ERROR));
        return SAT_FAIL(1001);
    }
    SAT_CHECK(SendLine(logger, "Finished with ", fileName));
    return 1000;
}

} // namespace

// The file model belongs to the caller and can still be examined after the call, also after a
// failed one.
long QxSpxSatRead(QxStdString const& fileName, QxSatFile& file, stacks* workspace, QxSpxImporterInterface& importer,
                  QxAbstractMessageLogger& logger, QxImportOptions const& options,
                  QxProgressTrackerInterface* tracker)
{
    return Guarded([&] { return ReadFull(fileName, file, workspace, importer, logger, options, tracker); });
}

// With a null file the model is private to the call and gone when it returns. The holder is
// declared ahead of the test so that the model lives until ReadFull is done.
long QxSpxSatRead(QxStdString const& fileName, QxSatFile* file, stacks* workspace, QxSpxImporterInterface& importer,
                  QxAbstractMessageLogger& logger, QxImportOptions const& options,
                  QxProgressTrackerInterface* tracker)
{
    return Guarded([&] {
        QxStdAutoPtr<QxSatFile> own;
        if (!file) {
            own.reset(new (std::nothrow) QxSatFile);
            if (!own.get())
                return SAT_FAIL(1002);
            file = own.get();
        }
        SAT_CHECK(ReadFull(fileName, *file, workspace, importer, logger, options, tracker));
        return 1000L;
    });
}

// On failure the tolerance keeps its old value: the importer writes to a local one, which is
// copied out only after both the read and the handing over of the arrays have succeeded.
long QxSpxSatReadInternal(char const* fileName, stacks* workspace, double& tolerance, long& pointCount,
                          point*& points, long& curveCount, curve**& curves, long& surfaceCount, surface**& surfaces)
{
    return Guarded([&] {
        // The caller's workspace has to be tested here. ReadFull is given the private stack
        // instead and would not notice that this one is null.
        if (!workspace)
            return SAT_FAIL(1007);
        // The conversion works on this stack and leaves its intermediate structures there until
        // the call ends. The importer alone is given the caller's workspace, for the results that
        // have to outlast the call.
        QxSpxStack own;
        QxStdString name(fileName ? fileName : "");
        SAT_CHECK(QxFOIsOkay(name));
        QxMessageLogger logger(s_LogFileName, false);
        QxImportOptions options;
        QxStdVector<point> pointRecords;
        QxStdVector<curve*> curveRecords;
        QxStdVector<surface*> surfaceRecords;
        double local = 0.0;
        QxSpxBaseSpxImporter importer(workspace, &local, pointRecords, curveRecords, surfaceRecords);
        SAT_CHECK(QxSpxSatRead(name, static_cast<QxSatFile*>(nullptr), own(), importer, logger, options, nullptr));
        SAT_CHECK(importer.GetSpxStructures(pointCount, points, curveCount, curves, surfaceCount, surfaces));
        tolerance = local;
        return 1000L;
    });
}

// Among functions sharing this name only one may have C linkage, so another extern "C" variant
// needs a name of its own. Null output pointers are refused before they are dereferenced into the
// references of the next call. The status shrinks to 0 for 1000 and 1 for everything else.
extern "C" int QxSpxSatRead(char const* fileName, stacks* workspace, double* tolerance, long* pointCount,
                            point** points, long* curveCount, curve*** curves, long* surfaceCount,
                            surface*** surfaces)
{
    if (!tolerance || !pointCount || !points || !curveCount || !curves || !surfaceCount || !surfaces) {
        SAT_FAIL(1007);
        return 1;
    }
    long const status = QxSpxSatReadInternal(fileName, workspace, *tolerance, *pointCount, *points, *curveCount,
                                             *curves, *surfaceCount, *surfaces);
    return status == 1000 ? 0 : 1;
}

namespace {

// Shared by the two overloads that fill vectors. The null file makes the read use a private model,
// so callers of these overloads cannot look at the records afterwards.
long ReadIntoImporter(char const* fileName, stacks* workspace, QxImportOptions const& options,
                      QxSpxImporterInterface& importer, QxProgressTrackerInterface* tracker)
{
    QxStdString name(fileName ? fileName : "");
    SAT_CHECK(QxFOIsOkay(name));
    QxMessageLogger logger(s_LogFileName, false);
    SAT_CHECK(QxSpxSatRead(name, static_cast<QxSatFile*>(nullptr), workspace, importer, logger, options, tracker));
    return 1000;
}

} // namespace

long QxSpxSatRead(char const* fileName, stacks* workspace, QxImportOptions const& options, double& tolerance,
                  QxStdVector<QxSpxPoint*>& points, QxStdVector<QxSpxCurve*>& curves,
                  QxStdVector<QxSpxSurface*>& surfaces, QxStdVector<QxSpxTrimmedSurface*>& trimmedSurfaces,
                  QxProgressTrackerInterface* tracker)
{
    return Guarded([&] {
        // The importer is given the caller's own tolerance and vectors, with no local copies
        // between, so they may already be changed when a read fails. The cast on the null pointer
        // tells the constructor overloads apart.
        QxSpxSimpleImporter importer(&tolerance, points, curves, surfaces, trimmedSurfaces,
                                     static_cast<QxHeaderInfo*>(nullptr));
        return ReadIntoImporter(fileName, workspace, options, importer, tracker);
    });
}

long QxSpxSatRead(char const* fileName, stacks* workspace, QxImportOptions const& options, double& tolerance,
                  QxStdVector<QxSpxPoint*>& points, QxStdVector<QxSpxCurve*>& curves,
                  QxStdVector<QxSpxSurface*>& surfaces, QxStdVector<QxSpxTrimmedSurface*>& trimmedSurfaces,
                  QxStdVector<QxSpxBrep*>& breps, QxProgressTrackerInterface* tracker)
{
    return Guarded([&] {
        QxSpxSimpleImporter importer(&tolerance, points, curves, surfaces, trimmedSurfaces, breps);
        return ReadIntoImporter(fileName, workspace, options, importer, tracker);
    });
}

// ---------------------------------------------------------------------------
// Write
// ---------------------------------------------------------------------------

namespace {

// The output is opened only here, after the model has been filled. A conversion that fails earlier
// never gets as far as this call.
long WriteImage(QxSatFile const& file, QxStdString const& name, QxExportOptions const& options)
{
    QxSatStandardASCIIOutput output;
    SAT_CHECK(output.Open(name, options));
    SAT_CHECK(file.Write(output));
    return 1000;
}

} // namespace

long QxSpxSatWriteInternal(char const* fileName, double tolerance, long pointCount, point* points, long curveCount,
                           curve** curves, long surfaceCount, surface** surfaces)
{
    return Guarded([&] {
        QxStdString name(fileName ? fileName : "");
        SAT_CHECK(QxFOIsOkay(name));
        QxSatFile file;
        QxExportOptions options;
        {
            // The inner block ends the creator, which works on the file model, before WriteImage
            // reads that model.
            QxSpxSatCreator creator(file, tolerance, options);
            SAT_CHECK(QxSpxExport(creator, name.c_str(), pointCount, points, curveCount, curves, surfaceCount,
                                  surfaces));
        }
        SAT_CHECK(WriteImage(file, name, options));
        return 1000L;
    });
}

extern "C" int QxSpxSatWrite(char const* fileName, double tolerance, long pointCount, point* points, long curveCount,
                             curve** curves, long surfaceCount, surface** surfaces)
{
    long const status =
        QxSpxSatWriteInternal(fileName, tolerance, pointCount, points, curveCount, curves, surfaceCount, surfaces);
    return status == 1000 ? 0 : 1;
}

// Plain surfaces are not exported as such: each is first wrapped in a brep and joins the caller's
// breps. With 2 breps and 3 surfaces, all holds 5 entries and made holds 3, and only those 3 are
// freed here.
long QxSpxSatWrite(char const* fileName, double tolerance, QxExportOptions const& options,
                   QxStdVector<QxSpxPoint*> const& points, QxStdVector<QxSpxCurve*> const& curves,
                   QxStdVector<QxSpxSurface*> const& surfaces,
                   QxStdVector<QxSpxTrimmedSurface*> const& trimmedSurfaces, QxStdVector<QxSpxBrep*> const& breps,
                   QxProgressTrackerInterface* tracker)
{
    return Guarded([&] {
        QxStdString name(fileName ? fileName : "");
        SAT_CHECK(QxFOIsOkay(name));
        QxSatFile file;
        QxMessageLogger logger(s_LogFileName, false);
        // Declared before the containers, so it is destroyed after them: the breps made on this
        // workspace are freed while it still exists.
        QxSpxStack workspace;
        QxStdVector<QxSpxBrep*> all(breps);
        SAT_CHECK(QxFOIsOkay(all));
        QxStdVector<QxSpxBrep*> made;
        // Frees the breps in made on every way out. The list all also holds the caller's breps,
        // which must not be freed, so it gets no guard.
        QxShieldContainerOfPointers<QxStdVector<QxSpxBrep*>, QxSpxBrep* const*> guard(made);
        for (unsigned int i = 0; i < surfaces.size(); ++i) {
            QxStdAutoPtr<QxSpxBrep> brep;
            SAT_CHECK(SurfaceToBrep(workspace(), surfaces[i], brep));
            // The brep enters the guarded list while brep still owns it. It is released only after
            // that push has succeeded, so that it has an owner when the second push fails.
            SAT_CHECK(QxSatPush(made, brep.get()));
            QxSpxBrep* held = brep.release();
            SAT_CHECK(QxSatPush(all, held));
        }
        {
            QxSpxSatCreator creator(file, tolerance, options);
            creator.SetLogger(&logger);
            // The surfaces already travel as breps in all; passing them here as well would write
            // them twice.
            QxStdVector<QxSpxSurface*> noSurfaces;
            SAT_CHECK(QxSpxExport(creator, name.c_str(), points, curves, noSurfaces, trimmedSurfaces, all, tracker));
        }
        SAT_CHECK(WriteImage(file, name, options));
        return 1000L;
    });
}

// For callers without breps or options: an empty brep list and default options go to the full
// overload.
long QxSpxSatWrite(char const* fileName, double tolerance, QxStdVector<QxSpxPoint*> const& points,
                   QxStdVector<QxSpxCurve*> const& curves, QxStdVector<QxSpxSurface*> const& surfaces,
                   QxStdVector<QxSpxTrimmedSurface*> const& trimmedSurfaces, QxProgressTrackerInterface* tracker)
{
    QxExportOptions options;
    QxStdVector<QxSpxBrep*> breps;
    return QxSpxSatWrite(fileName, tolerance, options, points, curves, surfaces, trimmedSurfaces, breps, tracker);
}
