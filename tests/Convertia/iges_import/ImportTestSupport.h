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

// Every message with its severity; refuses the first message that starts
// with refusePrefix (answer 1077).
class KeepLogger : public QxAbstractMessageLogger {
public:
    using QxAbstractMessageLogger::Send;
    long Send(QxMessageSeverityClass level, QxStdString const& message) override
    {
        if (QxFOIsOkay(message) != 1000)
            return 1002;
        std::string text(message.c_str());
        messages.emplace_back(static_cast<int>(level), text);
        if (!refusePrefix.empty() && text.compare(0, refusePrefix.size(), refusePrefix) == 0)
            return 1077;
        return 1000;
    }
    void SendBeginEntity(QxMessageEntityType, QxAbstractIdentifier const&) override {}
    long SendEntityCreated() override { return 1000; }
    long SendEntityNotCreated(long) override { return 1000; }
    void SendEndEntity() override {}

    std::vector<std::string> AtSeverity(int level) const
    {
        std::vector<std::string> out;
        for (auto const& m : messages)
            if (m.first == level)
                out.push_back(m.second);
        return out;
    }
    int Count(std::string const& text) const
    {
        int n = 0;
        for (auto const& m : messages)
            n += m.second == text;
        return n;
    }
    int SeverityOf(std::string const& text) const
    {
        for (auto const& m : messages)
            if (m.second == text)
                return m.first;
        return -1;
    }

    std::vector<std::pair<int, std::string>> messages;
    std::string refusePrefix;
};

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
class MemoryInput : public QxLowLevelAsciiInput {
public:
    explicit MemoryInput(std::string text) : data(std::move(text)) {}
    long GetChar(char& c) override
    {
        if (position < data.size()) {
            c = data[position++];
            return 1000;
        }
        atEnd = true;
        return 1000;
    }
    bool EndOfFile() override { return atEnd; }

private:
    std::string data;
    std::size_t position = 0;
    bool atEnd = false;
};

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

// One parameter value: an integer, a real, a string or an empty field.
struct V {
    enum Kind { Integer, Real, String, Default } kind;
    int i = 0;
    double r = 0.0;
    std::string s;
    V(int value) : kind(Integer), i(value) {}
    V(double value) : kind(Real), r(value) {}
    V(char const* text) : kind(String), s(text) {}
    static V Empty()
    {
        V v(0);
        v.kind = Default;
        return v;
    }
};

inline QxIgesDirectoryEntry Entry(int type, int form = 0, int subordinate = 0, int use = 0)
{
    QxIgesDirectoryEntry e;
    e.entityType = type;
    e.entityTypeLine2 = type;
    e.formNumber = form;
    e.subordinateEntitySwitch = subordinate;
    e.entityUseFlag = use;
    e.parameterData = 1;
    e.parameterLineCount = 1;
    return e;
}

// A file model with its pointer-list map, workspace and logger; the context
// is made on demand so that a test may set the global section first.
class Model {
public:
    Model() { file.GetGlobalSection().SetDefaults(); }

    void Add(unsigned de, QxIgesDirectoryEntry const& entry, std::vector<V> const& values)
    {
        ASSERT_EQ(1000, file.SetDirectoryData(de, entry));
        QxFreeFormattedData record;
        record.AddInteger(entry.entityType);
        for (V const& v : values) {
            switch (v.kind) {
            case V::Integer: record.AddInteger(v.i); break;
            case V::Real: record.AddReal(v.r); break;
            case V::String: record.AddString(QxStdString(v.s.c_str())); break;
            case V::Default: record.AddDefault(); break;
            }
        }
        ASSERT_EQ(1000, file.SetParameterData(de, record));
    }
    void Add(unsigned de, int type, int form, std::vector<V> const& values) { Add(de, Entry(type, form), values); }
    void AddDirectoryOnly(unsigned de, QxIgesDirectoryEntry const& entry)
    {
        ASSERT_EQ(1000, file.SetDirectoryData(de, entry));
    }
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

    QxSpxIges& Context(bool storeTransforms = false)
    {
        if (!context)
            context.reset(new QxSpxIges(file, stack(), &lists, logger, storeTransforms, nullptr));
        return *context;
    }
    QxIgesDirectoryEntry const& Dir(unsigned de) const { return file.GetDirectory(de); }

    // The model as IGES file text.
    std::string Text()
    {
        QxNullLogger quiet;
        struct Sink : QxLowLevelAsciiOutput {
            long PutChar(char c) override
            {
                text += c;
                return 1000;
            }
            std::string text;
        } sink;
        {
            QxIgesFileWriter writer(file, quiet);
            writer.AttachOutput(sink);
            EXPECT_EQ(1000, writer.Write());
        }
        return sink.text;
    }

    QxIgesFile file;
    QxIgesAITEPAHandler lists;
    QxSpxStack stack;
    KeepLogger logger;
    std::unique_ptr<QxSpxIges> context;
};

// A fresh temporary working directory for the length of a test: the simple
// entry points write their log into the current directory.
class InTempDirectory : public ::testing::Test {
protected:
    void SetUp() override
    {
        char* old = getcwd(nullptr, 0);
        ASSERT_NE(nullptr, old);
        previous = old;
        std::free(old);
        char pattern[] = "/tmp/qxspxiges_XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        directory = pattern;
        ASSERT_EQ(0, chdir(directory.c_str()));
    }
    void TearDown() override
    {
        ASSERT_EQ(0, chdir(previous.c_str()));
        for (std::string const& name : created)
            std::remove((directory + "/" + name).c_str());
        std::remove((directory + "/QxSpxIges.msg").c_str());
        rmdir(directory.c_str());
    }
    void Write(std::string const& name, std::string const& text)
    {
        std::ofstream(name, std::ios::binary) << text;
        created.push_back(name);
    }
    static bool Exists(std::string const& name) { return access(name.c_str(), F_OK) == 0; }
    static std::string Read(std::string const& name)
    {
        std::ifstream in(name, std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }

    std::string previous;
    std::string directory;
    std::vector<std::string> created;
};

} // namespace importtest

#endif
