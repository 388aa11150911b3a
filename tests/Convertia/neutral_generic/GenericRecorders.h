/*
 * Turns interface calls into text so that a test can compare a whole sequence with an expected
 * list. The overrides do no work of their own: each hands its line to Note, which stores it,
 * counts it under its kind and picks the status to return. That status is 1099 when the count
 * equals the number in refuseAt and 1000 otherwise, so refuseAt must be filled before the code
 * under test runs. The importer also keeps copies of the objects, whereas the exporter writes the
 * telling values into the line.
 */
#ifndef GENERICRECORDERS_H
#define GENERICRECORDERS_H

// Test doubles of the importer and exporter interfaces that note every call
// as one line ("PassCurve 7"), and can refuse the n-th call of a kind.

#include "QxSpxGeneric.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace generic_test {

// EXPECT is possible in a function that returns a value, ASSERT is not. The string's state is
// checked before its characters are read.
inline std::string Text(QxStdString const& text)
{
    EXPECT_EQ(1000, QxFOIsOkay(text));
    return std::string(text.c_str());
}

inline std::string Name(QxAbstractIdentifier const& id)
{
    return Text(id.GetName());
}

// Owns the copies in kept through raw pointers and deletes them at the end, so hand it around by
// reference: a copied recorder would delete them a second time.
class RecordingImporter : public QxSpxImporterInterface {
public:
    std::vector<std::string> calls;
    // Indices here do not match those of calls, since header, tolerance and assembly calls add no
    // object.
    std::vector<QxSpxObject*> kept; // copies of what was passed, in order
    std::map<std::string, int> refuseAt; // kind -> 1-based call number refused with 1099
    // Counts run on for the life of the recorder and are not reset between runs.
    std::map<std::string, int> seen;

    ~RecordingImporter() override
    {
        for (QxSpxObject* o : kept)
            delete o;
    }
    // The object is only lent for the call, hence the copy. If copying fails, the object is
    // missing from kept, but the returned status does not change.
    long Note(std::string const& kind, std::string const& detail, QxSpxObject const* object)
    {
        calls.push_back(detail.empty() ? kind : kind + " " + detail);
        if (object) {
            QxSpxObject* copy = nullptr;
            if (object->MakeCopy(copy) == 1000)
                kept.push_back(copy);
        }
        // A new entry starts at 0, so the first call counts as 1. With refuseAt["PassCurve"] = 2
        // the second curve gets 1099, and the third is accepted again.
        int n = ++seen[kind];
        auto it = refuseAt.find(kind);
        return (it != refuseAt.end() && it->second == n) ? 1099 : 1000;
    }
    // An empty detail leaves the bare kind as the line, without a trailing space.
    long PassHeader(QxHeaderInfo const&) override { return Note("PassHeader", "", nullptr); }
    long PassTolerance(double) override { return Note("PassTolerance", "", nullptr); }
    long PassPoint(QxAbstractIdentifier const& id, QxSpxPoint const* o) override
    {
        return Note("PassPoint", Name(id), o);
    }
    long PassCoordinateSystem(QxAbstractIdentifier const& id, QxSpxCoordinateSystem const* o) override
    {
        return Note("PassCoordinateSystem", Name(id), o);
    }
    long PassAnnotation(QxAbstractIdentifier const& id, QxSpxAnnotation const* o) override
    {
        return Note("PassAnnotation", Name(id), o);
    }
    long PassCurve(QxAbstractIdentifier const& id, QxSpxCurve const* o) override
    {
        return Note("PassCurve", Name(id), o);
    }
    long PassSurface(QxAbstractIdentifier const& id, QxSpxSurface const* o) override
    {
        return Note("PassSurface", Name(id), o);
    }
    long PassTrimmedSurface(QxAbstractIdentifier const& id, QxSpxTrimmedSurface const* o) override
    {
        return Note("PassTrimmedSurface", Name(id), o);
    }
    long PassMesh(QxAbstractIdentifier const& id, QxSpxMesh const* o) override
    {
        return Note("PassMesh", Name(id), o);
    }
    long StartAssembly(QxStdString const& name) override
    {
        return Note("StartAssembly", Text(name), nullptr);
    }
    long EndAssembly(QxStdString const& name) override { return Note("EndAssembly", Text(name), nullptr); }
};

// Records the exporter calls; the raw slots note the record they were given.
class RecordingExporter : public QxSpxExporterInterface {
public:
    explicit RecordingExporter(double tolerance = 0.001) : QxSpxExporterInterface(tolerance) {}
    std::vector<std::string> calls;
    std::map<std::string, int> refuseAt;
    std::map<std::string, int> seen;
    // Takes the finished line and cuts the kind off at the first space: "SetUnits 1" counts as
    // "SetUnits". Without a space find gives npos and the whole text, such as "Postlude", is the
    // kind. Keys in refuseAt must use these names, for instance "WritePointRaw".
    long Note(std::string const& call)
    {
        calls.push_back(call);
        std::string kind = call.substr(0, call.find(' '));
        int n = ++seen[kind];
        auto it = refuseAt.find(kind);
        return (it != refuseAt.end() && it->second == n) ? 1099 : 1000;
    }
    long Prelude(QxStdString const& name) override { return Note(std::string("Prelude ") + Text(name)); }
    long Postlude() override { return Note("Postlude"); }
    long SetProductName(QxStdString const& s) override { return Note(std::string("SetProductName ") + Text(s)); }
    long SetAuthor(QxStdString const& s) override { return Note(std::string("SetAuthor ") + Text(s)); }
    long SetOrganization(QxStdString const& s) override
    {
        return Note(std::string("SetOrganization ") + Text(s));
    }
    long SetSoftwareName(QxStdString const& s) override
    {
        return Note(std::string("SetSoftwareName ") + Text(s));
    }
    long SetPreprocessorName(QxStdString const& s) override
    {
        return Note(std::string("SetPreprocessorName ") + Text(s));
    }
    long SetUnits(QxUnits u) override { return Note("SetUnits " + std::to_string(static_cast<int>(u))); }
    // The slot returns nothing, so an entry in refuseAt has no effect here, as with the other void
    // setters.
    void SetModelSpaceLoopsOnly(bool b) override { Note(std::string("SetModelSpaceLoopsOnly ") + (b ? "1" : "0")); }
    void SetParameterSpaceLoopsOnly(bool b) override
    {
        Note(std::string("SetParameterSpaceLoopsOnly ") + (b ? "1" : "0"));
    }
    void SetStraightWriting(bool b) override { Note(std::string("SetStraightWriting ") + (b ? "1" : "0")); }
    void SetCircleWriting(bool b) override { Note(std::string("SetCircleWriting ") + (b ? "1" : "0")); }
    void SetOffsetSurfaceWriting(bool b) override
    {
        Note(std::string("SetOffsetSurfaceWriting ") + (b ? "1" : "0"));
    }
    using QxSpxExporterInterface::WritePoint;
    using QxSpxExporterInterface::WriteCurve;
    using QxSpxExporterInterface::WriteSurface;
    // Overriding one overload hides the base class's others of that name; the using declarations
    // bring back those for neutral objects. They are not overridden, so what they convert arrives
    // here as a raw record.
    long WritePoint(point const* p) override
    {
        char text[96];
        // %g drops trailing zeros, so 1.0 is noted as "1", and it keeps six significant digits.
        std::snprintf(text, sizeof text, "WritePointRaw %g %g %g", p->x, p->y, p->z);
        return Note(text);
    }
    long WriteCurve(curve const*) override { return Note("WriteCurveRaw"); }
    long WriteSurface(surface const*) override { return Note("WriteSurfaceRaw"); }
    long WriteCoordinateSystem(QxSpxCoordinateSystem const*) override { return Note("WriteCoordinateSystem"); }
    long WriteTrimmedSurface(QxSpxTrimmedSurface const*) override { return Note("WriteTrimmedSurface"); }
    // The face count lets a test tell several breps apart.
    long WriteBrep(QxSpxBrep const* b) override { return Note("WriteBrep " + std::to_string(b->CountFaces())); }
};

} // namespace generic_test

#endif
