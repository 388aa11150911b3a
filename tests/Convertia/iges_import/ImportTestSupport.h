#ifndef IMPORTTESTSUPPORT_H
#define IMPORTTESTSUPPORT_H

// IGES models made in memory for the import context, the passes and the read
// entry points: a logger and an importer that keep what they are sent, a
// tracker that counts, and a temporary working directory.

#include "QxIges.h"
#include "QxIgesReader.h"
#include "QxIgesWriter.h"
#include "QxSpxIges.h"
#include "QxSpxIgesProcessor.h"
#include "QxSpxSurface.h"
#include "support/IgesMemoryModel.h"
#include "support/KeepLogger.h"
#include "support/MemoryStreams.h"
#include "support/TemporaryDirectoryTest.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace importtest {

// Every message with its severity; refuses a message that starts with
// refusePrefix (answer 1077).
using qxtest::KeepLogger;

// One delivered object: its kind, DE number, owner list and a few facts.
struct Delivered {
    std::string kind;
    unsigned de;
    std::vector<unsigned> owners;
    point at; // a point's position or a coordinate system's origin
    point axis; // a coordinate system's z axis
    unsigned faces; // a B-rep's face count
    bool openShell;
    int attributeKinds; // number of attributes carried
    bool transformProperty;
};

class CollectingImporter : public QxSpxImporterInterface {
public:
    long PassTolerance(double t) override
    {
        tolerance = t;
        return 1000;
    }
    long PassHeader(QxHeaderInfo const& header) override
    {
        ++headers;
        software = header.IsSoftwareNamePresent() ? header.GetSoftwareName().c_str() : "";
        return 1000;
    }
    long PassEntityCounts(unsigned p, unsigned c, unsigned s, unsigned t, unsigned b, unsigned f) override
    {
        counts = {p, c, s, t, b, f};
        return 1000;
    }
    long PassPoint(QxAbstractIdentifier const& id, QxSpxPoint const* p) override
    {
        Delivered d = Make("point", id, p);
        d.at = p->GetPoint();
        return Keep(d);
    }
    long PassCoordinateSystem(QxAbstractIdentifier const& id, QxSpxCoordinateSystem const* s) override
    {
        Delivered d = Make("system", id, s);
        d.at = s->GetOrigin();
        d.axis = s->GetZAxis();
        return Keep(d);
    }
    long PassCurve(QxAbstractIdentifier const& id, QxSpxCurve const* c) override { return Keep(Make("curve", id, c)); }
    long PassSurface(QxAbstractIdentifier const& id, QxSpxSurface const* s) override
    {
        return Keep(Make("surface", id, s));
    }
    long PassTrimmedSurface(QxAbstractIdentifier const& id, QxSpxTrimmedSurface const* t) override
    {
        return Keep(Make("trimmed", id, t));
    }
    long PassBrep(QxAbstractIdentifier const& id, QxSpxBrep const* b) override
    {
        Delivered d = Make("brep", id, b);
        d.faces = b->CountFaces();
        d.openShell = b->IsOpenShell();
        return Keep(d);
    }
    long PassNMTBrep(QxAbstractIdentifier const& id, QxSpxNMTBrep const* b) override
    {
        Delivered d = Make("nmt", id, b);
        d.faces = b->CountFaces();
        return Keep(d);
    }
    long PassAssemblyInstance(QxAbstractIdentifier const& id, QxSpxAssemblyInstance const* a) override
    {
        return Keep(Make("instance", id, a));
    }

    std::vector<std::string> Kinds() const
    {
        std::vector<std::string> k;
        for (auto const& d : delivered)
            k.push_back(d.kind);
        return k;
    }
    std::vector<unsigned> DEs() const
    {
        std::vector<unsigned> k;
        for (auto const& d : delivered)
            k.push_back(d.de);
        return k;
    }

    double tolerance = -1.0;
    std::vector<unsigned> counts;
    int headers = 0;
    std::string software;
    std::vector<Delivered> delivered;
    long refuseAnswer = 1000; // answer for every pass of an object

private:
    Delivered Make(char const* kind, QxAbstractIdentifier const& id, QxSpxObject const* object)
    {
        Delivered d{kind, 0, {}, {0, 0, 0}, {0, 0, 0}, 0, false, 0, false};
        d.transformProperty = FindAttribute<QxSpxTransformProperty>(object->GetFirstAttribute()) != nullptr;
        QxIdentifierNumbers const* numbers = dynamic_cast<QxIdentifierNumbers const*>(&id);
        if (numbers) {
            d.de = numbers->GetDE();
            for (std::uint32_t i = 0; i < numbers->GetOwningDEs().size(); ++i)
                d.owners.push_back(numbers->GetOwningDEs()[i]);
        }
        for (QxSpxAttribute const* a = object->GetFirstAttribute(); a; a = a->GetNextAttribute())
            ++d.attributeKinds;
        return d;
    }
    long Keep(Delivered const& d)
    {
        delivered.push_back(d);
        return refuseAnswer;
    }
};

// Characters from memory, for reads through the import options.
using qxtest::MemoryInput;

// Counts the countdown calls; answers abortAfter's Tick with 2319.
class CountingTracker : public QxProgressTrackerInterface {
public:
    long Heartbeat() override { return 1000; }
    long StartCountdown(unsigned int steps) override
    {
        starts.push_back(steps);
        return 1000;
    }
    long Tick() override
    {
        ++ticks;
        return abortAtTick != 0 && ticks == abortAtTick ? 2319 : 1000;
    }
    long EndCountdown() override
    {
        ++ends;
        return 1000;
    }
    std::vector<unsigned> starts;
    unsigned ticks = 0;
    unsigned ends = 0;
    unsigned abortAtTick = 0;
};

typedef igesmodel::Value V;

using igesmodel::Entry;

// A file model with its pointer-list map, workspace and logger; the context
// is made on demand so that a test may set the global section first.
class Model : public igesmodel::NumberedModel<KeepLogger> {
public:
    // A 124 with rotation r (by rows) and translation t, pointing at parent.
    void AddTransform(unsigned de, std::vector<double> const& r, std::vector<double> const& t, int parent = 0,
                      char const* label = "")
    {
        QxIgesDirectoryEntry e = Entry(124);
        e.transformationMatrix = parent;
        e.entityLabel = QxStdString(label);
        QxFOIsOkay(e.entityLabel);
        Add(de, e, {r[0], r[1], r[2], t[0], r[3], r[4], r[5], t[1], r[6], r[7], r[8], t[2]});
    }


    // The model as IGES file text.
    std::string Text()
    {
        QxNullLogger quiet;
        qxtest::TextSink sink;
        {
            QxIgesFileWriter writer(file, quiet);
            writer.AttachOutput(sink);
            EXPECT_EQ(1000, writer.Write());
        }
        return sink.text;
    }
};

// A fresh temporary working directory for the length of a test, left with
// the log of the simple entry points.
class InTempDirectory : public qxtest::InTemporaryDirectory {
protected:
    InTempDirectory() : InTemporaryDirectory("qxspxiges", "QxSpxIges.msg") {}
};

} // namespace importtest

#endif
