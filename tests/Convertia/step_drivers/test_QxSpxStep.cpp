/*
 * Runs the STEP read and write drivers from end to end: a file goes in and headlines, objects and
 * a status come out, or objects go in and a file comes out. The headlines show how far a read got,
 * so the failure tests compare them along with the status. The drivers come in three forms: one
 * that takes a logger and an importer, one that fills vectors, and one with plain arrays that
 * answers 0 or 1 instead of 1000 and 1001. The vector and array reads and the vector write log to
 * QxSpxStep.msg in the current directory, which is why each test works in a temporary one.
 */
#include "QxSpxStep.h"
#include "Modelcore/support/GkTestSupport.h"
#include "support/KeepLogger.h"
#include "support/NeutralTestSupport.h"
#include "support/TemporaryDirectoryTest.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

typedef std::vector<std::string> Lines;

// Keeps every line sent; answers refuse for the line that starts with refusePrefix.
class RecordingLogger : public qxtest::KeepLogger {
public:
    // The headlines, in the order they were sent.
    Lines Headlines() const { return AtSeverity(QX_MESSAGE_HEADLINE); }
};

// A complete file whose DATA section holds no record: it reads with success, yields no objects and
// gives no uncertainty.
char const* const kEmptyModel = "ISO-10303-21;\n"
                                "HEADER;\n"
                                "FILE_DESCRIPTION(('empty'),'2;1');\n"
                                "FILE_NAME('e.stp','2026-01-01T00:00:00',(''),(''),'','','');\n"
                                "FILE_SCHEMA(('CONFIG_CONTROL_DESIGN'));\n"
                                "ENDSEC;\n"
                                "DATA;\n"
                                "ENDSEC;\n"
                                "END-ISO-10303-21;\n";

// Differs in having one point that no shape, set or solid refers to, so it is parsed but has no
// way to the importer.
char const* const kOnePoint = "ISO-10303-21;\n"
                              "HEADER;\n"
                              "FILE_DESCRIPTION(('one'),'2;1');\n"
                              "FILE_NAME('p.stp','2026-01-01T00:00:00',(''),(''),'','','');\n"
                              "FILE_SCHEMA(('CONFIG_CONTROL_DESIGN'));\n"
                              "ENDSEC;\n"
                              "DATA;\n"
                              "#1=CARTESIAN_POINT('',(1.,2.,3.));\n"
                              "ENDSEC;\n"
                              "END-ISO-10303-21;\n";

// Every test runs in a fresh temporary directory: the drivers write their log
// file into the current directory, which must never be the source tree.
class StepDrivers : public qxtest::InTemporaryDirectory {
protected:
    StepDrivers() : InTemporaryDirectory("qxspxstep", "QxSpxStep.msg") {}
};

} // namespace

TEST_F(StepDrivers, MissingFileFailsBeforeReading)
{
    RecordingLogger logger;
    QxStepFile model;
    QxSpxImporterInterface importer;
    QxImportOptions options;
    QxSpxStack workspace;
    ReportCapture capture;
    EXPECT_EQ(1001, QxSpxStepRead(QxStdString("absent.stp"), model, workspace(), importer, logger, options, nullptr));
    // The version headline is sent before the file is looked for; the missing "Reading" line shows
    // that the read stopped there.
    EXPECT_EQ((Lines{"QX STEP v1.4.0"}), logger.Headlines());
}

TEST_F(StepDrivers, EmptyModelIsReadEndToEnd)
{
    Write("e.stp", kEmptyModel);
    RecordingLogger logger;
    QxSpxImporterInterface importer;
    QxImportOptions options;
    QxSpxStack workspace;
    // The typed null picks the form that takes a model pointer. A caller who does not want to keep
    // the model may pass null, and the read still runs through.
    EXPECT_EQ(1000, QxSpxStepRead(QxStdString("e.stp"), static_cast<QxStepFile*>(nullptr), workspace(), importer,
                                  logger, options, nullptr));
    // A full read sends these five lines in this order. The extra parentheses keep the commas
    // inside the braces from splitting the macro's arguments.
    EXPECT_EQ((Lines{"QX STEP v1.4.0", "Reading e.stp", "Processing e.stp", "Transferring e.stp",
                     "Finished with e.stp"}),
              logger.Headlines());
}

TEST_F(StepDrivers, ALoneInstanceOutsideEveryShapeIsNotPassedAndStaysInTheCallersModel)
{
    Write("p.stp", kOnePoint);
    RecordingLogger logger;
    QxStepFile model;
    QxSpxImporterInterface importer;
    QxImportOptions options;
    QxSpxStack workspace;
    ReportCapture capture;
    EXPECT_EQ(1000, QxSpxStepRead(QxStdString("p.stp"), model, workspace(), importer, logger, options, nullptr));
    EXPECT_EQ((Lines{"QX STEP v1.4.0", "Reading p.stp", "Processing p.stp", "Transferring p.stp",
                     "Finished with p.stp"}),
              logger.Headlines());
    // The model belongs to the caller and still holds the point after the read, although no shape
    // led to it.
    EXPECT_EQ(1u, model.GetData().Size());
    EXPECT_NE(nullptr, model.GetEntity(1));
}

TEST_F(StepDrivers, NotAStepFileFailsAfterReading)
{
    Write("junk.stp", "this is not STEP\n");
    RecordingLogger logger;
    QxStepFile model;
    QxSpxImporterInterface importer;
    QxImportOptions options;
    QxSpxStack workspace;
    ReportCapture capture;
    EXPECT_EQ(1001, QxSpxStepRead(QxStdString("junk.stp"), model, workspace(), importer, logger, options, nullptr));
    // The file exists, so "Reading" is sent; its content is then refused, and "Processing" never
    // follows.
    EXPECT_EQ((Lines{"QX STEP v1.4.0", "Reading junk.stp"}), logger.Headlines());
}

TEST_F(StepDrivers, AlternateInputIsReadInsteadOfTheNamedFile)
{
    neutral_test::StringInput input(kEmptyModel);
    QxImportOptions options;
    // The options carry the address of input, so input has to live until the read is over.
    options.inputSource = static_cast<QxLowLevelAsciiInput*>(&input);
    RecordingLogger logger;
    QxStepFile model;
    QxSpxImporterInterface importer;
    QxSpxStack workspace;
    EXPECT_EQ(1000, QxSpxStepRead(QxStdString("never-opened.stp"), model, workspace(), importer, logger, options,
                                  nullptr));
    // The name given is not opened, but it is still the one used in the messages.
    EXPECT_EQ("Finished with never-opened.stp", logger.Headlines().back());
}

TEST_F(StepDrivers, LoggerRefusalIsAFailure)
{
    Write("e.stp", kEmptyModel);
    RecordingLogger logger;
    // The logger refuses the first line that starts with this text, which is the third headline of
    // a read.
    logger.refusePrefix = "Processing ";
    QxStepFile model;
    QxSpxImporterInterface importer;
    QxImportOptions options;
    QxSpxStack workspace;
    ReportCapture capture;
    EXPECT_EQ(1077, QxSpxStepRead(QxStdString("e.stp"), model, workspace(), importer, logger, options, nullptr));
    // The version, "Reading" and the refused "Processing" line itself are kept. Nothing is sent
    // after them, so a refusal ends the read at once, with 1077.
    EXPECT_EQ(3u, logger.Headlines().size());
}

TEST_F(StepDrivers, VectorReadsLogToTheMessageFile)
{
    Write("e.stp", kEmptyModel);
    QxSpxStack workspace;
    double tolerance = -1;
    QxHeaderInfo header;
    QxStdVector<QxSpxPoint*> points;
    QxStdVector<QxSpxCurve*> curves;
    QxStdVector<QxSpxSurface*> surfaces;
    QxStdVector<QxSpxTrimmedSurface*> faces;
    QxStdVector<QxSpxBrep*> breps;
    EXPECT_EQ(1000, QxSpxStepRead("e.stp", workspace(), tolerance, header, points, curves, surfaces, faces, nullptr));
    // The sizes are unsigned and cannot cancel out, so a sum of 0 means that all four vectors are
    // empty.
    EXPECT_EQ(0u, points.size() + curves.size() + surfaces.size() + faces.size());
    std::string log = Read("QxSpxStep.msg");
    EXPECT_EQ(0u, log.find("Started logging messages at ")) << log;
    EXPECT_NE(std::string::npos, log.find("QX STEP v1.4.0\n")) << log;
    EXPECT_NE(std::string::npos, log.find("Finished with e.stp\n")) << log;

    ReportCapture capture;
    EXPECT_EQ(1001, QxSpxStepRead("absent.stp", workspace(), tolerance, points, curves, surfaces, faces, breps,
                                  nullptr));
    // The first read left a "Reading e.stp" line in this file. The second one fails before it
    // sends such a line, so its absence here means that the log was started anew.
    EXPECT_EQ(std::string::npos, Read("QxSpxStep.msg").find("Reading ")) << "truncated when opened";
}

TEST_F(StepDrivers, CLinkageReadAnswersZeroOrOne)
{
    Write("e.stp", kEmptyModel);
    Write("p.stp", kOnePoint);
    QxSpxStack workspace;
    double tolerance = -1;
    // The counts start at -1 so that the zeros checked below must have been written by the read.
    long np = -1, nc = -1, ns = -1;
    point* pa = nullptr;
    curve** ca = nullptr;
    surface** sa = nullptr;
    EXPECT_EQ(0, QxSpxStepRead("e.stp", workspace(), &tolerance, &np, &pa, &nc, &ca, &ns, &sa));
    EXPECT_EQ(0, np);
    EXPECT_EQ(0, nc);
    EXPECT_EQ(0, ns);
    EXPECT_EQ(1e-5, tolerance) << "the translator's fallback when the file gives none";
    EXPECT_TRUE(Exists("QxSpxStep.msg"));

    ReportCapture capture;
    EXPECT_EQ(1, QxSpxStepRead("absent.stp", workspace(), &tolerance, &np, &pa, &nc, &ca, &ns, &sa));
    // Finding nothing to pass is a success, so a caller learns from the count, not from the
    // status, that the point was left out.
    EXPECT_EQ(0, QxSpxStepRead("p.stp", workspace(), &tolerance, &np, &pa, &nc, &ca, &ns, &sa));
    EXPECT_EQ(0, np) << "a point outside every shape, set or solid is not passed";
}

TEST_F(StepDrivers, WritesOfNothingMakeAValidFile)
{
    ReportCapture capture;
    // The array write comes first on purpose: the vector write below creates QxSpxStep.msg, after
    // which its absence could no longer be checked.
    EXPECT_EQ(0, QxSpxStepWrite("arrays.stp", 0.01, 0, nullptr, 0, nullptr, 0, nullptr));
    Made("arrays.stp");
    EXPECT_FALSE(Exists("QxSpxStep.msg")) << "the array write keeps no log";
    std::string text = Read("arrays.stp");
    EXPECT_EQ(0u, text.find("ISO-10303-21;\nHEADER;\n")) << text;
    EXPECT_NE(std::string::npos, text.find("DATA;\nENDSEC;\nEND-ISO-10303-21;\n")) << text;

    QxStdVector<QxSpxPoint*> points;
    QxStdVector<QxSpxCurve*> curves;
    QxStdVector<QxSpxSurface*> surfaces;
    QxStdVector<QxSpxTrimmedSurface*> faces;
    EXPECT_EQ(1000, QxSpxStepWrite("vectors.stp", 0.01, points, curves, surfaces, faces, nullptr));
    Made("vectors.stp");
    // The header names each file (and its moment); what follows is the same.
    std::string vectors = Read("vectors.stp");
    EXPECT_NE(std::string::npos, text.find("FILE_NAME ('arrays.stp', '")) << text;
    EXPECT_NE(std::string::npos, vectors.find("FILE_NAME ('vectors.stp', '")) << vectors;
    // Comparing from FILE_SCHEMA on leaves out the file name and the time. If a text had no
    // FILE_SCHEMA, substr would throw and the test would fail.
    EXPECT_EQ(text.substr(text.find("FILE_SCHEMA")), vectors.substr(vectors.find("FILE_SCHEMA")));
    std::string log = Read("QxSpxStep.msg");
    EXPECT_EQ(0u, log.find("Started logging messages at ")) << log;
    // The first line break is the last character, so the log is one line long. An empty log would
    // also satisfy this equation, which is why the opening words are checked before it.
    EXPECT_EQ(log.size() - 1, log.find('\n')) << "only its opening line";

    // What was written reads back through the arrays.
    QxSpxStack workspace;
    double tolerance = 0;
    long np = -1, nc = -1, ns = -1;
    point* pa = nullptr;
    curve** ca = nullptr;
    surface** sa = nullptr;
    EXPECT_EQ(0, QxSpxStepRead("vectors.stp", workspace(), &tolerance, &np, &pa, &nc, &ca, &ns, &sa));
}

TEST_F(StepDrivers, WritesOfObjectsMakeAFileThatReadsBack)
{
    QxStdVector<QxSpxPoint*> points;
    QxStdVector<QxSpxCurve*> curves;
    QxStdVector<QxSpxSurface*> surfaces;
    QxStdVector<QxSpxTrimmedSurface*> faces;
    // The variable hides the type of the same name, so the raw struct further down is written
    // ::point. The vector holds just its address; the object stays with the test.
    QxSpxPoint point(1, 2, 3);
    points.push_back(&point);
    ASSERT_EQ(1000, QxFOIsOkay(points));
    EXPECT_EQ(1000, QxSpxStepWrite("points.stp", 0.01, points, curves, surfaces, faces, nullptr));
    Made("points.stp");
    EXPECT_NE(std::string::npos, Read("points.stp").find("CARTESIAN_POINT ('', (1., 2., 3.))"));

    ::point raw = neutral_test::P(4, 5, 6);
    EXPECT_EQ(0, QxSpxStepWrite("raw.stp", 0.01, 1, &raw, 0, nullptr, 0, nullptr));
    Made("raw.stp");
    QxSpxStack workspace;
    double tolerance = 0;
    long np = -1, nc = -1, ns = -1;
    ::point* pa = nullptr;
    curve** ca = nullptr;
    surface** sa = nullptr;
    ASSERT_EQ(0, QxSpxStepRead("raw.stp", workspace(), &tolerance, &np, &pa, &nc, &ca, &ns, &sa));
    // Checked with ASSERT because pa[0] is read next and would not exist with a count of 0. Unlike
    // the lone point of kOnePoint, a written point is reached through a set.
    ASSERT_EQ(1, np) << "the point comes back from its geometric set";
    EXPECT_EQ(4.0, pa[0].x);
    EXPECT_EQ(6.0, pa[0].z);
    // The tolerance passed to the write travels through the file and replaces the 1e-5 fallback.
    EXPECT_EQ(0.01, tolerance);
}

// An importer's refusal of an object leaves the read going and successful;
// one that ran out of memory ends it with 1002, or the read would report
// success without the objects the importer never took.
TEST_F(StepDrivers, AnImporterOutOfMemoryEndsTheRead)
{
    QxStdVector<QxSpxPoint*> points;
    QxStdVector<QxSpxCurve*> curves;
    QxStdVector<QxSpxSurface*> surfaces;
    QxStdVector<QxSpxTrimmedSurface*> faces;
    QxSpxPoint point(1, 2, 3);
    points.push_back(&point);
    ASSERT_EQ(1000, QxFOIsOkay(points));
    ASSERT_EQ(1000, QxSpxStepWrite("points.stp", 0.01, points, curves, surfaces, faces, nullptr));
    // Gives a chosen answer for each point offered and counts the offers, so a row can tell a read
    // that went on from one that never asked.
    struct Answering : QxSpxImporterInterface {
        long PassPoint(QxAbstractIdentifier const&, QxSpxPoint const*) override
        {
            ++asked;
            return answer;
        }
        long answer = 1000;
        int asked = 0;
    };
    // 1077 from an importer is a mere refusal and the read still ends with 1000, though the same
    // number from a logger ends it. Just 1002 is handed on to the caller.
    struct Case {
        long answer;
        long read;
    } const cases[] = {{1000, 1000}, {1077, 1000}, {1002, 1002}};
    for (Case const& c : cases) {
        RecordingLogger logger;
        Answering importer;
        importer.answer = c.answer;
        QxImportOptions options;
        QxSpxStack workspace;
        EXPECT_EQ(c.read, QxSpxStepRead(QxStdString("points.stp"), static_cast<QxStepFile*>(nullptr), workspace(),
                                        importer, logger, options, nullptr))
            << c.answer;
        // The point is offered once whatever the answer: a refused object is not tried again.
        EXPECT_EQ(1, importer.asked) << c.answer;
    }
}
