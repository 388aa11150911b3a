/*
 * Reads STEP text held in memory, runs the processor over it and keeps what comes out in plain
 * vectors and counters that a test can compare. Model ties the parts together: it reads the text
 * into a file object, builds a processor on that file, and sends the messages of both to one
 * logger. A test then either asks for a single instance with Make, on a Model prepared by its
 * constructor, or passes prepare as false and calls Import, which fills a RecordingImporter.
 * StepFile and Contexts supply the text around the records under test, so a test spells out just
 * the entities it is about.
 */
#ifndef STEP_IMPORT_SUPPORT_H
#define STEP_IMPORT_SUPPORT_H

// Fixtures of the STEP import tests: a recording importer, a recording logger,
// a scripted tracker, and a model read from text with its processor.

#include "QxSpxCollection.h"
#include "QxSpxStepProcessor.h"
#include "QxStep.h"
#include "QxStepAuto2.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace stepimport {

inline std::string Text(QxStdString const& s)
{
    QxFOIsOkay(s);
    // The length is passed along with the pointer, so a zero byte inside the text would not cut
    // the copy short.
    return std::string(s.c_str(), s.size());
}

// Every call in order, with the identifier's text ("30 (12)") and what the
// object carries; B-reps also count their faces.
class RecordingImporter : public QxSpxImporterInterface {
public:
    long PassHeader(QxHeaderInfo const&) override { return Note("Header"); }
    long PassTolerance(double t) override
    {
        tolerance = t;
        return Note("Tolerance");
    }
    long PassEntityCounts(unsigned int p, unsigned int c, unsigned int s, unsigned int t, unsigned int b,
                          unsigned int f) override
    {
        // Kept in parameter order: one point and one curve give {1, 1, 0, 0, 0, 0}. The vector
        // stays empty if this pass never comes.
        counts = {p, c, s, t, b, f};
        return Note("Counts");
    }
    long PassPoint(QxAbstractIdentifier const& id, QxSpxPoint const* o) override
    {
        // Stored before Object decides on a refusal, so a refused point still has its coordinates
        // here, at the position in which it arrived.
        points.push_back(o->GetPoint());
        return Object("Point", id, o);
    }
    long PassCoordinateSystem(QxAbstractIdentifier const& id, QxSpxCoordinateSystem const* o) override
    {
        return Object("System", id, o);
    }
    long PassCurve(QxAbstractIdentifier const& id, QxSpxCurve const* o) override { return Object("Curve", id, o); }
    long PassSurface(QxAbstractIdentifier const& id, QxSpxSurface const* o) override
    {
        return Object("Surface", id, o);
    }
    long PassTrimmedSurface(QxAbstractIdentifier const& id, QxSpxTrimmedSurface const* o) override
    {
        return Object("Trimmed", id, o);
    }
    long PassBrep(QxAbstractIdentifier const& id, QxSpxBrep const* o) override
    {
        ++breps;
        QxStdVector<QxSpxShell const*> shells;
        // Stays 0 when the shells cannot be had, so such a B-rep adds to breps but not to the face
        // totals.
        unsigned int n = 0;
        if (o->GetShells(shells) == 1000)
            for (std::uint32_t i = 0; i < shells.size(); ++i)
                n += shells[i]->GetFaces().size();
        faces += n;
        if (!o->IsOpenShell()) {
            ++closedBreps;
            closedFaces += n;
        }
        // Independent of the closed test above: one B-rep may count in both closedBreps and
        // exploded.
        if (FindAttribute<QxSpxExplodedProperty>(o->GetFirstAttribute()))
            ++exploded;
        return Object("Brep", id, o);
    }
    long PassAssemblyInstance(QxAbstractIdentifier const& id, QxSpxAssemblyInstance const* o) override
    {
        // Recorded ahead of the base class call, so the instance's line precedes whatever that
        // call passes on, as "Instance 7" before "Point 1 (7)". Object's result is dropped, which
        // means refuseFrom cannot refuse an instance.
        Object("Instance", id, o);
        return QxSpxImporterInterface::PassAssemblyInstance(id, o);
    }

    // Builds one line per object with its parts in a fixed order, whatever the order of the
    // attributes: "Point 11 (90) name=rgb colour=50,25,100 level=7". An attribute that is absent
    // leaves no trace in the line.
    long Object(char const* kind, QxAbstractIdentifier const& id, QxSpxObject const* o)
    {
        std::string line = std::string(kind) + " " + Text(id.GetName());
        if (QxSpxNameProperty const* n = FindAttribute<QxSpxNameProperty>(o->GetFirstAttribute()))
            line += " name=" + Text(n->GetName());
        if (QxSpxColor const* c = FindAttribute<QxSpxColor>(o->GetFirstAttribute())) {
            char buffer[64];
            // %g writes 50.0 as "50", which keeps the expected strings short. A number takes at
            // most 13 characters, so the text needs at most 8 + 3 * 13 + 2 = 49 and fits the
            // buffer.
            std::snprintf(buffer, sizeof buffer, " colour=%g,%g,%g", c->GetRed(), c->GetGreen(), c->GetBlue());
            line += buffer;
        }
        if (QxSpxLevel const* l = FindAttribute<QxSpxLevel>(o->GetFirstAttribute()))
            for (std::uint32_t i = 0; i < l->GetLevels().size(); ++i)
                line += " level=" + std::to_string(l->GetLevels()[i]);
        calls.push_back(line);
        // The current line is already in calls, so refuseFrom = 1 refuses from the very first
        // object on and 3 accepts two first. 0 turns refusal off.
        if (refuseFrom != 0 && calls.size() >= refuseFrom)
            return 1001;
        return 1000;
    }
    // File-level passes go to their own list, so calls holds objects alone; these passes are never
    // refused.
    long Note(char const* what)
    {
        notes.push_back(what);
        return 1000;
    }

    std::vector<std::string> notes;
    std::vector<std::string> calls;
    std::vector<unsigned int> counts;
    std::vector<point> points;
    // Negative until PassTolerance is called, which tells "never passed" from a passed 0.
    double tolerance = -1.0;
    unsigned int breps = 0;
    unsigned int closedBreps = 0;
    unsigned int closedFaces = 0;
    unsigned int exploded = 0;
    unsigned int faces = 0;
    std::size_t refuseFrom = 0;
};

// Messages as "severity:text".
class RecordingLogger : public QxAbstractMessageLogger {
public:
    using QxAbstractMessageLogger::Send;
    long Send(QxMessageSeverityClass level, QxStdString const& message) override
    {
        // The severity is written as its number, so a test looks for "4:Unable to ..." and checks
        // level and wording at once.
        lines.push_back(std::to_string(int(level)) + ":" + Text(message));
        return 1000;
    }
    void SendBeginEntity(QxMessageEntityType, QxAbstractIdentifier const&) override { ++scopes; }
    long SendEntityCreated() override
    {
        ++created;
        return 1000;
    }
    long SendEntityNotCreated(long) override
    {
        ++notCreated;
        return 1000;
    }
    void SendEndEntity() override {}
    // Compares the whole line, severity prefix included; Mentions accepts a fragment found
    // anywhere in a line.
    bool Has(std::string const& line) const
    {
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i] == line)
                return true;
        return false;
    }
    bool Mentions(std::string const& part) const
    {
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i].find(part) != std::string::npos)
                return true;
        return false;
    }
    std::vector<std::string> lines;
    int scopes = 0, created = 0, notCreated = 0;
};

// Answers 1000 until the n-th heartbeat (from 1), then the scripted code.
class ScriptedTracker : public QxProgressTrackerInterface {
public:
    explicit ScriptedTracker(int failAt, long code = 2319) : failAt(failAt), code(code) {}
    // The equality makes that single beat return the code; the beat after it answers 1000 again.
    // Counting starts at 1, so failAt = 0 gives a tracker that does not interrupt.
    long Heartbeat() override { return ++beats == failAt ? code : 1000; }
    long Tick() override { return 1000; }
    int failAt;
    long code;
    int beats = 0;
};

// A data section in an exchange structure; the header names the writer.
inline std::string StepFile(std::string const& data, std::string const& preprocessor = "",
                            std::string const& system = "")
{
    // All three arguments go in verbatim: data must bring the closing semicolon of its last
    // record, and an apostrophe in a writer name would end the quoted string early.
    return "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION((''),'2;1');\nFILE_NAME('t.stp','',('a'),('o'),'" +
           preprocessor + "','" + system + "','');\nFILE_SCHEMA(('CONFIG_CONTROL_DESIGN'));\nENDSEC;\nDATA;\n" +
           data + "ENDSEC;\nEND-ISO-10303-21;\n";
}

// The context lines of a model in millimetres and degrees (#900) or radians (#910).
inline std::string Contexts()
{
    // Takes the numbers #900 to #907 and #910, which a test's own records must avoid. The two
    // contexts differ in the angle unit alone: #905 is a degree of 0.0174532925199433 radian, #902
    // the plain radian. Both carry the uncertainty #906 of 0.01 in the millimetres of #901.
    return "#901=(LENGTH_UNIT()NAMED_UNIT(*)SI_UNIT(.MILLI.,.METRE.));\n"
           "#902=(NAMED_UNIT(*)PLANE_ANGLE_UNIT()SI_UNIT($,.RADIAN.));\n"
           "#903=PLANE_ANGLE_MEASURE_WITH_UNIT(PLANE_ANGLE_MEASURE(0.0174532925199433),#902);\n"
           "#904=DIMENSIONAL_EXPONENTS(0.,0.,0.,0.,0.,0.,0.);\n"
           "#905=(CONVERSION_BASED_UNIT('DEGREE',#903)NAMED_UNIT(#904)PLANE_ANGLE_UNIT());\n"
           "#906=UNCERTAINTY_MEASURE_WITH_UNIT(LENGTH_MEASURE(0.01),#901,'distance_accuracy_value','');\n"
           "#907=(NAMED_UNIT(*)SI_UNIT($,.STERADIAN.)SOLID_ANGLE_UNIT());\n"
           "#900=(GEOMETRIC_REPRESENTATION_CONTEXT(3)GLOBAL_UNCERTAINTY_ASSIGNED_CONTEXT((#906))"
           "GLOBAL_UNIT_ASSIGNED_CONTEXT((#901,#905,#907))REPRESENTATION_CONTEXT('',''));\n"
           "#910=(GEOMETRIC_REPRESENTATION_CONTEXT(3)GLOBAL_UNCERTAINTY_ASSIGNED_CONTEXT((#906))"
           "GLOBAL_UNIT_ASSIGNED_CONTEXT((#901,#902,#907))REPRESENTATION_CONTEXT('',''));\n";
}

// A model read from text, with a processor over it that has run its
// preparation pass and its header (units, tolerance, angle factor).
class Model {
public:
    explicit Model(std::string const& text, bool prepare = true)
    {
        QxStepInput in;
        in.AttachMemory(text.data(), text.size());
        readStatus = file.Read(in, logger, nullptr);
        // Built even after a failed read, so Make and Import never meet a null pointer; a test
        // that cares checks readStatus itself.
        processor.reset(new QxSpxStepProcessor(file, workspace(), logger, nullptr));
        if (prepare && readStatus == 1000) {
            // The header is filled only after a successful preparation, so prepStatus keeps the
            // first failure. It stays 0 if neither step ran.
            prepStatus = processor->PrepForRead();
            QxHeaderInfo header;
            if (prepStatus == 1000)
                prepStatus = processor->FillInHeader(header);
        }
    }
    long Make(unsigned int number, QxStdAutoPtr<QxSpxObject>& result) { return processor->Process(number, result); }
    // The tests that import construct the Model with prepare false and leave preparation and
    // header to SendToInterface.
    long Import(RecordingImporter& importer) { return processor->SendToInterface(importer); }

    // Declaration order matters: processor comes after the workspace, file and logger it was built
    // on, so it is destroyed before them.
    QxSpxStack workspace;
    QxStepFile file;
    RecordingLogger logger;
    std::unique_ptr<QxSpxStepProcessor> processor;
    long readStatus = 0;
    long prepStatus = 0;
};

// The tolerance is absolute, not relative. The checks do not stop at a failure, so one run reports
// all the coordinates that are off.
inline void ExpectPoint(point const& p, double x, double y, double z, double tolerance = 1e-12)
{
    EXPECT_NEAR(x, p.x, tolerance);
    EXPECT_NEAR(y, p.y, tolerance);
    EXPECT_NEAR(z, p.z, tolerance);
}

} // namespace stepimport

#endif
