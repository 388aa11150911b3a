// The export driver, tolerance discovery and the write entry points.

#include "ExchangeFixtures.h"
#include "QxKalyxIges.h"
#include "QxKalyxSat.h"
#include "QxKalyxStep.h"
#include "support/KeepLogger.h"
#include "support/TemporaryDirectoryTest.h"

#include "GkAssembly.h"
#include "GkAssemblyInstance.h"
#include "GkAxis2Placement.h"
#include "GkEdge.h"
#include "GkExtent3d.h"
#include "GkMerge.h"
#include "GkPrimitiveCreation.h"
#include "GkRegion.h"
#include "gkos_memory.h"

#include <cmath>
#include <sstream>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

// Runs the export driver against a recording exporter and a scripted progress tracker, checks
// which tolerance is chosen, and then writes STEP, IGES and SAT files and reads them back. Round
// trips are judged by volume, open edges, number of solids and colour rather than by file text.
// Arrays passed to a write hold borrowed pointers: the objects stay with the test, mostly in a
// unique_ptr, and must outlive the call. Failure tests put known text into the target file first
// and expect it unchanged. The shared context lives until the program ends, longer than the
// objects made in it.
GkContext& Context()
{
    static GkContext context(1000, 200, 200, 200);
    return context;
}

// Records the calls; the answers of each Write come from a queue per kind.
struct Recorder : QxKalyxExporterInterface {
    Recorder() : QxKalyxExporterInterface(1e-5) {}
    // Answers with the prelude field, so a case can make the export fail at its very first call.
    long Prelude(QxStdString const&) override { return Note("prelude", prelude); }
    long Postlude() override { return Note("postlude", 1000); }
    void SetHeader(QxHeaderInfo const&) override { calls.push_back("header"); }
    using QxKalyxExporterInterface::WritePoint;
    // Points take nothing from the answer queue. A case's answers therefore line up with the
    // curves first and the B-reps after them.
    long WritePoint(GkVector3d const&, QxStdVector<GkAttribute*> const&) override { return Note("point", 1000); }
    long WriteCurve(GkCurve const*) override { return Note("curve", Next()); }
    long WriteBrep(GkBrep const*) override { return Note("brep", Next()); }
    long WriteAssemblyInstance(GkAssemblyInstance const*) override { return Note("instance", Next()); }
    // Records the call before answering, so a call that fails still shows in the sequence.
    long Note(char const* what, long answer)
    {
        calls.push_back(what);
        return answer;
    }
    // Takes the next scripted answer from the front of the queue, or 1000 once it is empty. With
    // {1000, 1001} the first curve succeeds, the second fails, and anything after them would
    // succeed again.
    long Next()
    {
        if (answers.empty())
            return 1000;
        long a = answers.front();
        answers.erase(answers.begin());
        return a;
    }
    std::vector<std::string> calls;
    std::vector<long> answers;
    long prelude = 1000;
};

struct Ticks : QxProgressTrackerInterface {
    long Heartbeat() override { return 1000; }
    long StartCountdown(unsigned int steps) override
    {
        started = steps;
        return 1000;
    }
    // The count goes up before it is compared, so abortAt = 2 aborts at the second tick. The
    // default 0 does not abort, because the first value compared is 1.
    long Tick() override { return ++ticks == abortAt ? 2319 : 1000; }
    long EndCountdown() override
    {
        ++ended;
        return 1000;
    }
    // A countdown that never starts leaves started at 99, which the check for 9 then catches.
    unsigned int started = 99, ticks = 0, abortAt = 0, ended = 0;
};

// Turns literals into strings, so recorded and expected calls are compared by content and not by
// pointer.
std::vector<std::string> Seq(std::initializer_list<char const*> items)
{
    return std::vector<std::string>(items.begin(), items.end());
}

} // namespace

TEST(ExchangeExportDriver, OrderTicksAndTheRememberedProblems)
{
    QxHeaderInfo header;
    GkTA<GkVector3d> points(Context());
    for (int i = 0; i < 5; ++i)
        points.Add(GkVector3d(i, 0, 0));
    GkBSplineCurve* line = nullptr;
    ASSERT_EQ(GkBSplineCurve::CreateLineSegment(Context(), 3, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), line, 0), 1000);
    // Sole owner of the line. The array below lists the same pointer twice, which is enough to get
    // two curve writes and leads to no double delete.
    std::unique_ptr<GkBSplineCurve> held(line);
    GkTA<GkCurve*> curves(Context());
    curves.Add(line);
    curves.Add(line);
    GkTA<GkBrep*> breps(Context());
    // Null entries will do, since Recorder does not look at the object it is given; the driver
    // passes them on, as the two expected "brep" calls show.
    breps.Add(nullptr);
    breps.Add(nullptr);
    // One scripted run: answers feeds the curve and B-rep writes, prelude is the first call's
    // answer, and abortAt picks the tick that aborts. The remaining fields are what must come out.
    struct Case {
        char const* what;
        std::vector<long> answers;
        long prelude;
        unsigned int abortAt;
        long result;
        std::vector<std::string> calls;
        unsigned int ticks;
    } const cases[] = {
        {"all good", {}, 1000, 0, 1000,
         Seq({"prelude", "header", "point", "point", "point", "point", "point", "curve", "curve", "brep", "brep",
              "postlude"}),
         4},
        {"prelude fails", {}, 1077, 0, 1077, Seq({"prelude"}), 0},
        {"second curve fails", {1000, 1001}, 1000, 0, 1001,
         Seq({"prelude", "header", "point", "point", "point", "point", "point", "curve", "curve"}), 1},
        {"problems are remembered", {2352, 1000, 2352}, 1000, 0, 2352,
         Seq({"prelude", "header", "point", "point", "point", "point", "point", "curve", "curve", "brep", "brep",
              "postlude"}),
         4},
        {"user abort at the second tick", {}, 1000, 2, 2319,
         Seq({"prelude", "header", "point", "point", "point", "point", "point", "curve", "curve"}), 2},
    };
    for (Case const& c : cases) {
        Recorder exporter;
        exporter.answers = c.answers;
        exporter.prelude = c.prelude;
        Ticks tracker;
        tracker.abortAt = c.abortAt;
        // The two kinds of bad answer differ: 1001 from the second curve ends the export there
        // without a postlude, while 2352 lets it run to the end and is returned in place of 1000,
        // even though a later write succeeded.
        EXPECT_EQ(QxKalyxExport(exporter, "x", header, &points, &curves, nullptr, nullptr, &breps, nullptr, &tracker),
                  c.result)
            << c.what;
        EXPECT_EQ(exporter.calls, c.calls) << c.what;
        // A tick follows a write that went through, so a failure at the second curve leaves 1
        // tick. An abort at the second tick comes after both curves are written and keeps the
        // B-reps from being reached.
        EXPECT_EQ(tracker.ticks, c.ticks) << c.what;
        if (c.prelude == 1000) {
            // The 9 steps are 5 points, 2 curves and 2 B-reps; a full run ticks 4 times, for the
            // curves and B-reps.
            EXPECT_EQ(tracker.started, 9u) << c.what; // points count, but never tick
            // Holds for the failed and the aborted runs too: a countdown that was started is ended
            // exactly once.
            EXPECT_EQ(tracker.ended, 1u) << c.what;
        }
    }
    Recorder nothing;
    // Null arrays and a null tracker are accepted, and the frame of prelude, header and postlude
    // is still written.
    EXPECT_EQ(QxKalyxExport(nothing, "x", header, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 1000);
    EXPECT_EQ(nothing.calls, Seq({"prelude", "header", "postlude"}));
    // An exporter that takes only B-reps refuses points through the inherited form.
    struct BrepsOnly : QxKalyxExporterInterface {
        BrepsOnly() : QxKalyxExporterInterface(1e-5) {}
        // The one override; prelude, header and the other kinds fall back on the base class, whose
        // answer for an unsupported kind is 1001.
        long WriteBrep(GkBrep const*) override { return 1000; }
    } brepsOnly;
    EXPECT_EQ(QxKalyxExport(brepsOnly, "x", header, &points, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
              1001);
    EXPECT_EQ(brepsOnly.WriteMesh(nullptr), 1001);
}

TEST(ExchangeExportDriver, ToleranceFromOptionsHeaderOrBreps)
{
    // The third argument is the B-rep's tolerance. The larger one is added second, so taking the
    // first B-rep's value would give 0.001 and fail.
    GkBrep* a = qxtest::SquareFace(Context(), 0, 0.001);
    GkBrep* b = qxtest::SquareFace(Context(), 1, 0.003);
    GkTA<GkBrep*> breps(Context());
    breps.Add(a);
    breps.Add(b);
    // Marks a field as absent in the table. It has to be tested with isnan, since NaN compares
    // unequal even to itself.
    double const nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        char const* what;
        double option; // NaN: absent
        double header; // NaN: absent
        bool withBreps;
        double result;
    } const cases[] = {
        {"options win", 0.01, 0.5, true, 0.01},
        {"header next", nan, 0.5, true, 0.5},
        {"largest B-rep", nan, nan, true, 0.003},
        {"default", nan, nan, false, 1e-5},
        {"zero header falls through", nan, 0.0, true, 0.003},
        {"negative option falls through", -1.0, nan, false, 1e-5},
        {"infinite header falls through", nan, std::numeric_limits<double>::infinity(), false, 1e-5},
    };
    for (Case const& c : cases) {
        QxExportOptions options;
        // An absent value is never set, which is a different case from setting a zero, negative or
        // infinite one. Both end in falling through to the next source.
        if (!std::isnan(c.option))
            options.tolerance = c.option;
        QxHeaderInfo header;
        if (!std::isnan(c.header))
            header.SetGlobalTolerance(c.header);
        // No case expects -7, so a call that left the result unset would be noticed.
        double tolerance = -7;
        EXPECT_EQ(FindTolerance(options, header, nullptr, c.withBreps ? &breps : nullptr, nullptr, 1e-5, tolerance),
                  1000);
        // Compared exactly because the chosen value is handed through without arithmetic.
        EXPECT_EQ(tolerance, c.result) << c.what;
    }
    EXPECT_EQ(QxScanTolerances(breps), 0.003);

    // Nested instances multiply their x scales: 2 x 3 x 0.001.
    GkBrep* inner = qxtest::SquareFace(Context(), 0, 0.001);
    // Built from the inside out: inner sits in bottom, three places bottom at scale 3, top holds
    // three, and two places top at scale 2. The search has to go down through both levels to reach
    // the B-rep.
    GkAssembly* bottom = new (Context()) GkAssembly;
    ASSERT_EQ(bottom->PostInsert(inner), 1000);
    GkAxis2Placement at;
    GkAssemblyInstance* three = new (Context()) GkAssemblyInstance(nullptr, bottom, at, 3.0);
    GkAssembly* top = new (Context()) GkAssembly;
    ASSERT_EQ(top->PostInsert(three), 1000);
    GkAssemblyInstance* two = new (Context()) GkAssemblyInstance(nullptr, top, at, 2.0);
    GkTA<GkAssemblyInstance*> instances(Context());
    instances.Add(two);
    double tolerance = 0;
    QxExportOptions none;
    QxHeaderInfo empty;
    FindTolerance(none, empty, nullptr, nullptr, &instances, 1e-5, tolerance);
    // Needs a margin, unlike the cases above, because the value is a product of floating-point
    // numbers.
    EXPECT_NEAR(tolerance, 0.006, 1e-15);
    // Taken apart from the outside in, so nothing is deleted while an outer object still refers to
    // it. Each level needs its own delete, since deleting an instance or an assembly does not
    // delete what it refers to.
    delete two;
    delete top; // its components stay
    delete three;
    delete bottom;
    delete inner;
    delete a;
    delete b;
}

// The tests write and read by bare file name, so they rely on the fixture's directory being the
// current one.
class ExchangeWrite : public qxtest::InTemporaryDirectory {
protected:
    ExchangeWrite() : InTemporaryDirectory("exchange_write", "QxKalyxIges.msg") {}

    // The tetrahedron of volume 1/6 read through the STEP entry into source,
    // its one solid answered for the caller to own.
    GkBrep* ReadTetrahedron(QxAbstractMessageLogger& log, GkTA<GkBrep*>& source)
    {
        // Uses EXPECT because a fatal ASSERT cannot be used in a function that returns a value. A
        // failed read therefore comes back as null and the caller has to check for it. The pointer
        // also stays listed in source, which must not be used to delete it a second time.
        QxImportOptions readOptions;
        QxHeaderInfo header;
        std::string const input = std::string(GK_TEST_DATA_DIR) + "/exchange_entry/tetrahedron.stp";
        EXPECT_EQ(QxKalyxStepRead(Context(), input.c_str(), log, readOptions, header, nullptr, nullptr, nullptr,
                                  &source, nullptr, nullptr),
                  1000);
        EXPECT_EQ(source.GetSize(), 1ul);
        return source.GetSize() == 1 ? source[0] : nullptr;
    }
};

TEST_F(ExchangeWrite, FailuresLeaveNoFileAndKeepAnExistingOne)
{
    qxtest::KeepLogger log;
    QxHeaderInfo header;
    QxExportOptions options;
    // Nothing to write: the creators' frame alone, for STEP.
    EXPECT_EQ(QxKalyxStepWrite("empty.stp", log, options, header, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr),
              1000);
    Made("empty.stp");
    EXPECT_NE(Read("empty.stp").find("ISO-10303-21;"), std::string::npos);
    // An unwritable path is the output's failure.
    EXPECT_NE(QxKalyxStepWrite("no/such/dir/x.stp", log, options, header, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr, nullptr),
              1000);
    EXPECT_NE(QxKalyxIgesWrite("no/such/dir/x.igs", log, options, header, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr, nullptr),
              1000);

    // A write that fails leaves an existing output as it was, byte for byte:
    // here the host aborts at the first object.
    GkBSplineCurve* line = nullptr;
    ASSERT_EQ(GkBSplineCurve::CreateLineSegment(Context(), 3, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), line, 0), 1000);
    std::unique_ptr<GkBSplineCurve> held(line);
    GkTA<GkCurve*> curves(Context());
    curves.Add(line);
    Write("kept.stp", "precious\n");
    Write("kept.igs", "precious\n");
    Ticks abort;
    // The first tick already answers with the abort, so the export stops after its first curve.
    abort.abortAt = 1;
    EXPECT_NE(QxKalyxStepWrite("kept.stp", log, options, header, nullptr, &curves, nullptr, nullptr, nullptr,
                               nullptr, &abort),
              1000);
    // Without the reset the count would go on from 1, the next tick would be number 2, and the
    // abort at 1 would never come.
    abort.ticks = 0; // the IGES write aborts at its own first object too
    EXPECT_NE(QxKalyxIgesWrite("kept.igs", log, options, header, nullptr, &curves, nullptr, nullptr, nullptr,
                               nullptr, &abort),
              1000);
    EXPECT_EQ(Read("kept.stp"), "precious\n");
    EXPECT_EQ(Read("kept.igs"), "precious\n");
    // With an alternate output the named file is never touched.
    QxExportOptions elsewhere;
    // The sink writes into this stream and the options carry the sink's address, so both have to
    // stay alive until the write returns.
    std::ostringstream text;
    QxLowLevelAsciiStreamOutput sink(text);
    elsewhere.outputSink = static_cast<QxLowLevelAsciiOutput*>(&sink);
    EXPECT_EQ(QxKalyxStepWrite("kept.stp", log, elsewhere, header, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr),
              1000);
    EXPECT_EQ(Read("kept.stp"), "precious\n");
    // Every STEP write in this test was given a logger, so the fixed log file must not appear.
    EXPECT_FALSE(Exists("QxKalyxStep.msg"));
}

// Memory that runs out in a write stays inside the library, which answers
// 1002, whether the call's first allocation is refused or every one is. The
// export meets it before any output is opened: an existing file stays as it
// was.
TEST_F(ExchangeWrite, AWriteOutOfMemoryAnswers1002)
{
    qxtest::KeepLogger log;
    GkTA<GkBrep*> source(Context());
    // Read before any allocation is refused. The unique_ptr owns the solid, while source goes on
    // listing it for the writes.
    std::unique_ptr<GkBrep> solid(ReadTetrahedron(log, source));
    ASSERT_TRUE(solid);
    for (char const* name : {"kept.stp", "kept.igs", "kept.sat"}) {
        // 1 refuses the first allocation alone and -1 refuses them all. The first also catches a
        // write that carries on after a single refusal and reports success.
        for (long refused : {1l, -1l}) {
            // Written anew for every combination, so damage done by one write cannot show up in
            // the check of the next.
            Write(name, "precious\n");
            QxExportOptions options;
            QxHeaderInfo empty;
            // Compared as a string, because == on two character pointers would compare addresses.
            // It is built before the failures are armed.
            std::string const file(name);
            // Neither 0 nor an exception can pass for the expected 1002.
            long status = 0;
            bool thrown = false;
            // Armed last, after the options and header are built, so the refusal falls on the
            // write itself.
            gkos_SetAllocationFailures(refused);
            try {
                status = file == "kept.stp"
                             ? QxKalyxStepWrite(name, log, options, empty, nullptr, nullptr, nullptr, nullptr, &source,
                                                nullptr, nullptr)
                         : file == "kept.igs"
                             ? QxKalyxIgesWrite(name, log, options, empty, nullptr, nullptr, nullptr, nullptr, &source,
                                                nullptr, nullptr)
                             : QxKalyxSatWrite(name, log, options, empty, nullptr, nullptr, nullptr, nullptr, &source,
                                               nullptr, nullptr);
            } catch (std::bad_alloc const&) {
                thrown = true;
            }
            // Has to be undone before the checks and the next round, since the setting is global
            // and with -1 would go on refusing.
            gkos_SetAllocationFailures(0);
            EXPECT_FALSE(thrown) << name << " " << refused;
            EXPECT_EQ(status, 1002) << name << " " << refused;
            EXPECT_EQ(Read(name), "precious\n") << name << " " << refused;
        }
    }
    // The host's solid is whole.
    EXPECT_EQ(solid->ValidatePointers(), 1000);
    EXPECT_EQ(qxtest::FaceCount(solid.get()), 4ul);
}

TEST_F(ExchangeWrite, LoggerlessIgesWriteLeavesItsLogHere)
{
    // A long old log tells the ways of writing apart: appending would give more than 10000
    // characters, and overwriting without truncation would keep at least 10000.
    Write("QxKalyxIges.msg", std::string(10000, 'x'));
    // This form has no logger parameter, so its messages go to the fixed file in the current
    // directory.
    EXPECT_EQ(qxiges_WriteIges("out.igs", nullptr, nullptr, nullptr, nullptr, nullptr), 1000);
    Made("out.igs");
    std::string const log = Read("QxKalyxIges.msg");
    EXPECT_LT(log.size(), 10000u); // replaced, not appended to
    EXPECT_EQ(log.find("xxxx"), std::string::npos);
    // IGES ends a record with its section letter and a right-aligned sequence number seven columns
    // wide; this is the first record of the Start section.
    EXPECT_NE(Read("out.igs").find("S      1"), std::string::npos);
}

TEST_F(ExchangeWrite, SolidsRoundTripThroughEveryFormat)
{
    // The tetrahedron of volume 1/6, named and coloured, written as STEP,
    // IGES and SAT and read back through the entry points.
    qxtest::KeepLogger log;
    GkTA<GkBrep*> source(Context());
    std::unique_ptr<GkBrep> solid(ReadTetrahedron(log, source));
    ASSERT_TRUE(solid);
    QxImportOptions readOptions;
    QxHeaderInfo header;
    // Coloured before the three writes, so every format has the same attribute to carry.
    qxtest::Colour(solid.get(), GkVector3d(1, 0, 0));
    auto volumeOf = [](GkBrep const* brep) {
        double area = 0, volume = 0;
        GkVector3d centroid(0, 0, 0);
        EXPECT_EQ(brep->ComputeProperties(GkVector3d(0, 0, 0), area, volume, centroid, nullptr, 0, 0, 0, 0, 0), 1000);
        return volume;
    };
    // The read-back solids are compared with this measured value, not with 1/6, so an error in the
    // input or its reading does not count against the writers.
    double const volume = volumeOf(solid.get());
    EXPECT_NEAR(volume, 1.0 / 6.0, 1e-9);
    QxExportOptions options;
    QxHeaderInfo empty;
    // The writes get a header that no read in this test has filled, so nothing from an input file
    // reaches the output.
    ASSERT_EQ(QxKalyxStepWrite("r.stp", log, options, empty, nullptr, nullptr, nullptr, nullptr, &source, nullptr,
                               nullptr),
              1000);
    ASSERT_EQ(QxKalyxIgesWrite("r.igs", log, options, empty, nullptr, nullptr, nullptr, nullptr, &source, nullptr,
                               nullptr),
              1000);
    ASSERT_EQ(QxKalyxSatWrite("r.sat", log, options, empty, nullptr, nullptr, nullptr, nullptr, &source, nullptr,
                              nullptr),
              1000);
    // The STEP file's product arrives as an assembly instance, which the
    // arrays' receptacle opens into its B-rep.
    for (char const* name : {"r.stp", "r.igs", "r.sat"}) {
        Made(name);
        GkTA<GkBrep*> back(Context());
        std::string const file(name);
        long const status =
            file == "r.stp"   ? QxKalyxStepRead(Context(), name, log, readOptions, header, nullptr, nullptr, nullptr,
                                                &back, nullptr, nullptr)
            : file == "r.igs" ? QxKalyxIgesRead(Context(), name, log, readOptions, header, nullptr, nullptr, nullptr,
                                                &back, nullptr, nullptr)
                              : QxKalyxSatRead(Context(), name, log, readOptions, header, nullptr, nullptr, nullptr,
                                               &back, nullptr, nullptr);
        EXPECT_EQ(status, 1000) << name;
        // Fatal, because the next line takes the first element and would go past the end of an
        // empty array.
        ASSERT_EQ(back.GetSize(), 1ul) << name;
        std::unique_ptr<GkBrep> read(back[0]);
        // The margin is relative: for a volume of 1/6 it comes to about 1.7e-10.
        EXPECT_NEAR(volumeOf(read.get()), volume, 1e-9 * volume) << name;
        // The colour comes back on the solid or on its faces.
        GkAttribute* colour = read->FindAttribute(100);
        EXPECT_TRUE((colour && static_cast<GkVector3dAttribute*>(colour)->GetValue() == GkVector3d(1, 0, 0)) ||
                    qxtest::FirstFaceColour(read.get()) == GkVector3d(1, 0, 0))
            << name;
    }
    // Every call above was given a logger, so the IGES entry points must not have made their own
    // log file.
    EXPECT_FALSE(Exists("QxKalyxIges.msg"));
}

// A B-rep of two bodies, a box and a ball apart, comes back from every
// format as two closed solids of the same volume, not as loose faces.
TEST_F(ExchangeWrite, SeveralBodiesOfOneBrepReadBackAsSolids)
{
    qxtest::KeepLogger log;
    std::unique_ptr<GkBrep> solid(new (Context()) GkBrep);
    solid->SetTolerance(1e-6);
    {
        GkPrimitiveCreation builder(solid->GetInfiniteRegion(), 0);
        GkAxis2Placement at;
        // Centres the ball at x = 3. With radius 0.5 it spans x from 2.5 to 3.5, clear of the unit
        // box, so the B-rep has two separate bodies. Together they have the volume 1 + pi/6, about
        // 1.524.
        at.SetCanonical(GkVector3d(3, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0));
        ASSERT_EQ(builder.CreateBox(1, 1, 1, GkAxis2Placement()), 1000);
        ASSERT_EQ(builder.CreateSphere(0.5, 0, 360, at), 1000);
    }
    auto volumeOf = [](GkBrep* brep) {
        GkMassPropertyBehavior behavior;
        double area = 0, volume = 0, mass = 0;
        GkTA<GkVector3d> moments(Context());
        EXPECT_EQ(brep->ComputePreciseProperties(1e-9, GkVector3d(0, 0, 0), behavior, area, volume, mass, moments),
                  1000);
        return volume;
    };
    double const volume = volumeOf(solid.get());
    GkTA<GkBrep*> source(Context());
    // Lists the solid for the writes while the unique_ptr stays its owner.
    source.Add(solid.get());
    QxExportOptions options;
    QxHeaderInfo empty;
    QxImportOptions readOptions;
    QxHeaderInfo header;
    for (char const* name : {"b.stp", "b.igs", "b.sat"})
        Made(name);
    ASSERT_EQ(QxKalyxStepWrite("b.stp", log, options, empty, nullptr, nullptr, nullptr, nullptr, &source, nullptr,
                               nullptr),
              1000);
    ASSERT_EQ(QxKalyxIgesWrite("b.igs", log, options, empty, nullptr, nullptr, nullptr, nullptr, &source, nullptr,
                               nullptr),
              1000);
    ASSERT_EQ(QxKalyxSatWrite("b.sat", log, options, empty, nullptr, nullptr, nullptr, nullptr, &source, nullptr,
                              nullptr),
              1000);
    for (char const* name : {"b.stp", "b.igs", "b.sat"}) {
        SCOPED_TRACE(name);
        GkTA<GkBrep*> back(Context());
        std::string const file(name);
        long const status =
            file == "b.stp"   ? QxKalyxStepRead(Context(), name, log, readOptions, header, nullptr, nullptr, nullptr,
                                                &back, nullptr, nullptr)
            : file == "b.igs" ? QxKalyxIgesRead(Context(), name, log, readOptions, header, nullptr, nullptr, nullptr,
                                                &back, nullptr, nullptr)
                              : QxKalyxSatRead(Context(), name, log, readOptions, header, nullptr, nullptr, nullptr,
                                               &back, nullptr, nullptr);
        EXPECT_EQ(status, 1000);
        // Volumes and solids are summed over all the B-reps that come back, so a format may return
        // one B-rep of two bodies or two of one body each and still pass.
        double sum = 0;
        unsigned long solids = 0;
        for (unsigned long i = 0; i < back.GetSize(); ++i) {
            // Takes each B-rep over as its turn comes, so it is freed at the end of the pass; the
            // array holds bare pointers.
            std::unique_ptr<GkBrep> read(back[i]);
            GkTA<GkRegion*> regions(Context());
            read->GetRegions(regions);
            for (unsigned long r = 0; r < regions.GetSize(); ++r)
                solids += !regions[r]->IsVoid();
            GkTA<GkEdge*> open(Context());
            read->GetLaminaEdges(open);
            // Non-fatal, so the loop goes on and the remaining B-reps are still taken over and
            // freed.
            EXPECT_EQ(open.GetSize(), 0ul) << i;
            sum += volumeOf(read.get());
        }
        EXPECT_EQ(solids, 2ul);
        EXPECT_NEAR(sum, volume, 1e-9 * volume);
    }
}

// Solids some of whose edgeuses carry no trim curve the exporter takes (a
// half cone's, a box and ball joined by the boolean) are written as SAT with
// those coedges' curves left out, and read back whole.
TEST_F(ExchangeWrite, SatWritesSolidsWithSomeTrimCurvesLeftOut)
{
    qxtest::KeepLogger log;
    auto primitive = [](std::function<long(GkPrimitiveCreation&)> const& make) {
        // Returned as a bare pointer that the caller has to own. The builder works on the outside
        // region of this B-rep and is gone by the time the pointer is returned.
        GkBrep* brep = new (Context()) GkBrep;
        brep->SetTolerance(1e-6);
        GkPrimitiveCreation builder(brep->GetInfiniteRegion(), 0);
        EXPECT_EQ(make(builder), 1000);
        return brep;
    };
    auto halfCone = [&] {
        // The sweep from 90 to 270 degrees covers 180, which makes it half a cone.
        return primitive([](GkPrimitiveCreation& b) { return b.CreateCone(2.0, 1.0, 0.5, 90, 270, GkAxis2Placement()); });
    };
    auto boxAndBall = [&]() -> GkBrep* {
        GkBrep* box = primitive([](GkPrimitiveCreation& b) { return b.CreateBox(2, 2, 2, GkAxis2Placement()); });
        GkBrep* ball = primitive([](GkPrimitiveCreation& b) {
            GkAxis2Placement at;
            at.SetCanonical(GkVector3d(2, 2, 2), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0));
            return b.CreateSphere(0.8, 0, 360, at);
        });
        GkBrep* result = nullptr;
        long status;
        {
            // Lives in a block of its own, so the engine is destroyed before the operands are
            // touched again.
            GkMerge engine(Context(), box, ball, 1e-6, 0.3490658503988659);
            status = engine.ManifoldBoolean(GK_BOOLEAN_UNION, result);
        }
        EXPECT_EQ(status, 1000);
        // The union is built in the first operand, so the pointer to return is box whether or not
        // the operation succeeded.
        EXPECT_EQ(result, box);
        // After a successful union the ball is not touched again; a failed one leaves it to be
        // deleted here.
        if (status != 1000)
            delete ball;
        return box;
    };
    auto volumeOf = [](GkBrep* brep) {
        GkMassPropertyBehavior behavior;
        double area = 0, volume = 0, mass = 0;
        GkTA<GkVector3d> moments(Context());
        EXPECT_EQ(brep->ComputePreciseProperties(1e-9, GkVector3d(0, 0, 0), behavior, area, volume, mass, moments),
                  1000);
        return volume;
    };
    struct Case {
        char const* name;
        // A std::function, because the two lambdas have different types and could not share one
        // list otherwise. The solid is built when the loop calls it, so a failure while building
        // is reported under the case's name.
        std::function<GkBrep*()> make;
    };
    for (Case const& c : {Case{"half cone", halfCone}, Case{"box and ball", boxAndBall}}) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<GkBrep> solid(c.make());
        // Measured on the solid before it is written, as the reference for what comes back.
        double const volume = volumeOf(solid.get());
        GkTA<GkBrep*> source(Context());
        source.Add(solid.get());
        QxExportOptions options;
        QxHeaderInfo empty;
        ASSERT_EQ(QxKalyxSatWrite("t.sat", log, options, empty, nullptr, nullptr, nullptr, nullptr, &source, nullptr,
                                  nullptr),
                  1000);
        QxImportOptions readOptions;
        QxHeaderInfo header;
        GkTA<GkBrep*> back(Context());
        EXPECT_EQ(QxKalyxSatRead(Context(), "t.sat", log, readOptions, header, nullptr, nullptr, nullptr, &back,
                                 nullptr, nullptr),
                  1000);
        // One solid went out, so one must come back; this also guards the access to the first
        // element.
        ASSERT_EQ(back.GetSize(), 1ul);
        std::unique_ptr<GkBrep> read(back[0]);
        GkTA<GkEdge*> open(Context());
        read->GetLaminaEdges(open);
        // An edge left open would mean that faces on either side of an omitted curve were not
        // joined again on reading.
        EXPECT_EQ(open.GetSize(), 0ul);
        EXPECT_NEAR(volumeOf(read.get()), volume, 1e-9 * volume);
    }
}

TEST_F(ExchangeWrite, SatMakesLooseSurfacesIntoLeadingBrepsOrWritesNothing)
{
    // Three coloured unit squares at heights 0, 1 and 2 and a one-face B-rep
    // at height 5: the file holds four B-reps, the three made from the
    // surfaces first, each with its surface's colour.
    qxtest::KeepLogger log;
    QxExportOptions options;
    QxHeaderInfo header;
    GkTA<GkSurface*> surfaces(Context());
    // Owns the surfaces, while the array beside it lists the same pointers for the writer. A fatal
    // check that leaves the test early therefore leaks nothing.
    std::vector<std::unique_ptr<GkSurface>> held;
    for (int i = 0; i < 3; ++i) {
        double const z = i;
        GkBSplineSurface* plane = nullptr;
        ASSERT_EQ(GkBSplineSurface::CreateBilinearSurface(Context(), GkVector3d(0, 0, z), GkVector3d(1, 0, z),
                                                          GkVector3d(0, 1, z), GkVector3d(1, 1, z), plane),
                  1000);
        held.emplace_back(plane);
        // The comparisons turn into 0 or 1, so i = 0, 1, 2 gives (1,0,0), (0,1,0) and (0,0,1).
        // Different colours show whether a B-rep got the colour of its own surface.
        qxtest::Colour(plane, GkVector3d(i == 0, i == 1, i == 2));
        surfaces.Add(plane);
    }
    std::unique_ptr<GkBrep> brep(qxtest::SquareFace(Context(), 5));
    ASSERT_TRUE(brep);
    qxtest::Colour(brep.get(), GkVector3d(1, 1, 0));
    GkTA<GkBrep*> breps(Context());
    breps.Add(brep.get());
    // The surfaces and the B-rep go in through separate arrays; the order in the file is what the
    // reading below checks.
    ASSERT_EQ(QxKalyxSatWrite("four.sat", log, options, header, nullptr, nullptr, &surfaces, nullptr, &breps,
                              nullptr, nullptr),
              1000);
    Made("four.sat");
    // The host's objects are left as they were.
    for (auto const& surface : held)
        EXPECT_NE(surface->FindAttribute(100), nullptr);
    // The B-reps made from the surfaces must not have been merged into the host's own, which still
    // has its one face.
    EXPECT_EQ(qxtest::FaceCount(brep.get()), 1ul);

    QxImportOptions readOptions;
    GkTA<GkSurface*> looseBack(Context());
    GkTA<GkBrep*> back(Context());
    ASSERT_EQ(QxKalyxSatRead(Context(), "four.sat", log, readOptions, header, nullptr, nullptr, &looseBack, &back,
                             nullptr, nullptr),
              1000);
    EXPECT_EQ(looseBack.GetSize(), 0ul); // the surfaces went out as B-reps only
    // All B-reps are taken into ownership before the first fatal check on them, so a wrong count
    // does not leak them.
    std::vector<std::unique_ptr<GkBrep>> read;
    for (unsigned long i = 0; i < back.GetSize(); ++i)
        read.emplace_back(back[i]);
    ASSERT_EQ(read.size(), 4ul);
    // Height and colour by position: the surfaces in the order of their array, then the host's
    // B-rep. A swapped pair fails on both.
    struct Expected {
        double z;
        GkVector3d colour;
    } const expected[] = {{0, GkVector3d(1, 0, 0)}, {1, GkVector3d(0, 1, 0)}, {2, GkVector3d(0, 0, 1)},
                          {5, GkVector3d(1, 1, 0)}};
    for (size_t i = 0; i < read.size(); ++i) {
        ASSERT_EQ(qxtest::FaceCount(read[i].get()), 1ul) << i;
        GkExtent3d box;
        ASSERT_EQ(read[i]->CalculateBoundingBox(box, 0), 1000) << i;
        // A flat square has its lowest and highest z at the same height, so the two checks
        // together fix where it lies and that it is level.
        EXPECT_NEAR(box.GetMin().z, expected[i].z, 1e-6) << i;
        EXPECT_NEAR(box.GetMax().z, expected[i].z, 1e-6) << i;
        GkAttribute* colour = read[i]->FindAttribute(100);
        EXPECT_TRUE((colour && static_cast<GkVector3dAttribute*>(colour)->GetValue() == expected[i].colour) ||
                    qxtest::FirstFaceColour(read[i].get()) == expected[i].colour)
            << i;
    }

    // A surface no face can be made on ends the write with 2202 before any
    // output is opened: an existing file stays as it was, a new one is not made.
    GkBSplineSurface* point = nullptr;
    // All four corners coincide, so the surface has no area. Creating it still succeeds, which
    // leaves the failure to the making of its face during the write.
    ASSERT_EQ(GkBSplineSurface::CreateBilinearSurface(Context(), GkVector3d(0, 0, 0), GkVector3d(0, 0, 0),
                                                      GkVector3d(0, 0, 0), GkVector3d(0, 0, 0), point),
              1000);
    held.emplace_back(point);
    // Goes in at index 1, between good surfaces, so the write has a usable one ahead of the bad
    // one and must still leave nothing behind.
    surfaces.InsertAt(1, point, 1);
    Write("kept.sat", "precious\n");
    EXPECT_EQ(QxKalyxSatWrite("kept.sat", log, options, header, nullptr, nullptr, &surfaces, nullptr, &breps,
                              nullptr, nullptr),
              2202);
    EXPECT_EQ(Read("kept.sat"), "precious\n");
    EXPECT_EQ(QxKalyxSatWrite("none.sat", log, options, header, nullptr, nullptr, &surfaces, nullptr, &breps,
                              nullptr, nullptr),
              2202);
    // A failure after opening the output would have left an empty or partial file under this name.
    EXPECT_FALSE(Exists("none.sat"));
}
