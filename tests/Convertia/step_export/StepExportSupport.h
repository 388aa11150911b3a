#ifndef STEP_EXPORT_SUPPORT_H
#define STEP_EXPORT_SUPPORT_H

// Fixtures of the STEP export tests: an export into a file model with a fixed
// clock, its text, counts of keywords, and an importer that keeps copies of
// what it is passed so that a model can be written again.

#include "QxSpxCollection.h"
#include "QxSpxStepWrite.h"
#include "QxStep.h"
#include "step_import/StepImportSupport.h"
#include "support/NeutralTestSupport.h"
#include "support/StepRoundTrip.h"
#include "support/TopologyTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace stepexport {

// 2023-11-14T22:13:20 in UTC.
inline std::time_t FixedClock(std::time_t* out)
{
    std::time_t const value = 1700000000;
    if (out)
        *out = value;
    return value;
}

// Time stamps are local: the tests pin the zone as well as the clock.
class UtcZone {
public:
    UtcZone()
    {
        char const* old = std::getenv("TZ");
        had = old != nullptr;
        if (had)
            saved = old;
        setenv("TZ", "UTC0", 1);
        tzset();
    }
    ~UtcZone()
    {
        if (had)
            setenv("TZ", saved.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    bool had = false;
    std::string saved;
};

class Export {
public:
    explicit Export(double tolerance = 0.01, char const* name = "t.stp") : creator(file, tolerance)
    {
        creator.SetClock(&FixedClock);
        preludeStatus = creator.Prelude(name);
    }
    // Closes the export and gives the text of the exchange structure.
    std::string Finish()
    {
        postludeStatus = creator.Postlude();
        std::string text;
        writeStatus = steproundtrip::Write(file, text);
        return text;
    }

    UtcZone zone;
    QxStepFile file;
    QxSpxStepCreator creator;
    long preludeStatus = 0;
    long postludeStatus = 0;
    long writeStatus = 0;
};

// Instances of a keyword as a simple instance ("= KEYWORD (") or as a part of a
// complex one (" KEYWORD (").
inline int Count(std::string const& text, std::string const& keyword)
{
    int n = 0;
    for (std::string const& pattern : {"= " + keyword + " (", "   " + keyword + " ("})
        for (std::size_t at = text.find(pattern); at != std::string::npos; at = text.find(pattern, at + 1))
            ++n;
    return n;
}

// The line of the instance numbered number, without its end.
inline std::string Line(std::string const& text, unsigned int number)
{
    std::string const start = "#" + std::to_string(number) + " = ";
    std::size_t at = text.find("\n" + start);
    if (at == std::string::npos)
        return "";
    std::size_t end = text.find(";\n", at + 1);
    return text.substr(at + 1, end - at - 1);
}

// Copies of every object an import passes, in order, by kind.
class KeepingImporter : public stepimport::RecordingImporter {
public:
    long PassCurve(QxAbstractIdentifier const& id, QxSpxCurve const* o) override
    {
        Keep(curves, o);
        return RecordingImporter::PassCurve(id, o);
    }
    long PassSurface(QxAbstractIdentifier const& id, QxSpxSurface const* o) override
    {
        Keep(surfaces, o);
        return RecordingImporter::PassSurface(id, o);
    }
    long PassTrimmedSurface(QxAbstractIdentifier const& id, QxSpxTrimmedSurface const* o) override
    {
        Keep(trimmed, o);
        return RecordingImporter::PassTrimmedSurface(id, o);
    }
    long PassBrep(QxAbstractIdentifier const& id, QxSpxBrep const* o) override
    {
        Keep(brepCopies, o);
        return RecordingImporter::PassBrep(id, o);
    }
    long PassPoint(QxAbstractIdentifier const& id, QxSpxPoint const* o) override
    {
        Keep(pointCopies, o);
        return RecordingImporter::PassPoint(id, o);
    }

    template <class T>
    void Keep(std::vector<std::unique_ptr<T> >& list, T const* o)
    {
        QxSpxObject* copy = nullptr;
        EXPECT_EQ(1000, o->MakeCopy(copy));
        list.emplace_back(static_cast<T*>(copy));
    }

    std::vector<std::unique_ptr<QxSpxPoint> > pointCopies;
    std::vector<std::unique_ptr<QxSpxCurve> > curves;
    std::vector<std::unique_ptr<QxSpxSurface> > surfaces;
    std::vector<std::unique_ptr<QxSpxTrimmedSurface> > trimmed;
    std::vector<std::unique_ptr<QxSpxBrep> > brepCopies;
};

// The fixture's contents as a file read back into the model of the import.
inline std::string Fixture(char const* name)
{
    std::string path = std::string(GK_TEST_GROUP_DIR) + "/data/" + name;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    EXPECT_NE(nullptr, f) << path;
    std::string text;
    if (!f)
        return text;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        text.append(buffer, n);
    std::fclose(f);
    return text;
}

// A shell over the six faces of a cube from face index first on.
inline std::unique_ptr<QxSpxShell> NewCubeShell(QxSpxSolidComponents& store, unsigned int first)
{
    std::unique_ptr<QxSpxShell> shell(new QxSpxShell(store));
    std::vector<std::pair<unsigned int, bool> > faces;
    for (unsigned int f = first; f < first + 6; ++f)
        faces.push_back({f, true});
    EXPECT_EQ(1000, shell->SetFaces(topology_support::Uses(faces)));
    return shell;
}

// The unit cube at (dx, 0, 0) as one closed shell of six planar faces.
inline QxSpxBrep* NewCubeBrep(QxSpxSolidComponents& store, double dx)
{
    std::uint32_t const first = store.GetNumberFaces();
    topology_support::AddCube(store, dx);
    QxSpxBrep* brep = new QxSpxBrep(store);
    EXPECT_EQ(1000, brep->Create(NewCubeShell(store, first).release(), true, false));
    return brep;
}

inline QxSpxNameProperty* NewName(char const* text)
{
    QxSpxNameProperty* name = new QxSpxNameProperty;
    EXPECT_EQ(1000, name->SetName(QxStdString(text)));
    return name;
}

// An exchange structure read and imported, with copies of what was passed;
// the copies' records live in the model's workspace, so the model outlives them.
class ReadBack {
public:
    explicit ReadBack(std::string const& text) : model(text, false)
    {
        EXPECT_EQ(1000, model.readStatus);
        status = model.Import(kept);
    }
    stepimport::Model model;
    KeepingImporter kept;
    long status = 0;
};

// The calls of one kind ("Brep", "Trimmed"...) among an import's calls.
inline std::vector<std::string> CallsOf(KeepingImporter const& kept, std::string const& kind)
{
    std::vector<std::string> found;
    for (std::string const& call : kept.calls)
        if (call.compare(0, kind.size() + 1, kind + " ") == 0)
            found.push_back(call);
    return found;
}

// Writes everything an importer kept, in the order points, curves, surfaces,
// trimmed surfaces, B-reps.
inline std::string WriteKept(KeepingImporter const& kept, double tolerance, QxUnits units)
{
    Export out(tolerance);
    EXPECT_EQ(1000, out.creator.SetUnits(units));
    for (auto const& p : kept.pointCopies)
        EXPECT_EQ(1000, out.creator.WritePoint(p.get()));
    for (auto const& c : kept.curves)
        EXPECT_EQ(1000, out.creator.WriteCurve(c.get()));
    for (auto const& s : kept.surfaces)
        EXPECT_EQ(1000, out.creator.WriteSurface(s.get()));
    for (auto const& t : kept.trimmed)
        EXPECT_EQ(1000, out.creator.WriteTrimmedSurface(t.get()));
    for (auto const& b : kept.brepCopies)
        EXPECT_EQ(1000, out.creator.WriteBrep(b.get()));
    return out.Finish();
}

// The second generation of a file: the first written file read back and
// written again. That text must be a fixed point: read and written once more,
// it comes out the same.
inline std::string Rewrite(std::string const& first, double tolerance)
{
    std::string second, third;
    {
        ReadBack read(first);
        EXPECT_EQ(1000, read.status);
        second = WriteKept(read.kept, tolerance, static_cast<QxUnits>(8));
    }
    {
        ReadBack read(second);
        EXPECT_EQ(1000, read.status);
        third = WriteKept(read.kept, tolerance, static_cast<QxUnits>(8));
    }
    EXPECT_EQ(second, third);
    return second;
}

// A text with every outer bound written as a plain bound: the import keeps
// no bound as the outer one, so a re-export writes them so.
inline std::string PlainBounds(std::string text)
{
    std::string const from = "FACE_OUTER_BOUND (", to = "FACE_BOUND (";
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at))
        text.replace(at, from.size(), to);
    return text;
}

} // namespace stepexport

#endif
