#ifndef STEP_EXPORT_SUPPORT_H
#define STEP_EXPORT_SUPPORT_H

// Fixtures of the STEP export tests: an export into a file model with a fixed
// clock, its text, counts of keywords, and an importer that keeps copies of
// what it is passed so that a model can be written again.

#include "QxSpxCollection.h"
#include "QxSpxStepWrite.h"
#include "QxStep.h"
#include "step_import/StepImportSupport.h"
#include "support/StepRoundTrip.h"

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

// Instances of a keyword as a simple instance ("=KEYWORD(") or as a part of a
// complex one (" KEYWORD (").
inline int Count(std::string const& text, std::string const& keyword)
{
    int n = 0;
    for (std::string const& pattern : {"=" + keyword + "(", "   " + keyword + " ("})
        for (std::size_t at = text.find(pattern); at != std::string::npos; at = text.find(pattern, at + 1))
            ++n;
    return n;
}

// The line of the instance numbered number, without its end.
inline std::string Line(std::string const& text, unsigned int number)
{
    std::string const start = "#" + std::to_string(number) + "=";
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

} // namespace stepexport

#endif
