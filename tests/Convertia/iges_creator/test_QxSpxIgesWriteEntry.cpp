/*
 * Runs the QxSpxIgesWrite entry points from geometry to finished output in a fresh temporary
 * directory, then reads the result back and checks its entities and global values. The forms
 * taking counts and arrays answer 0 or 1, while the vector forms answer 1000 or an error code, so
 * expected results differ with the form called. Besides the output, the tests watch the log
 * QxSpxIges.msg: one opening line after a successful export, and no file at all after an abort.
 * AbortingTracker plays the host that stops an export at a chosen call.
 */
#include "QxSpxIgesWrite.h"
#include "Modelcore/support/GkTestSupport.h"
#include "support/IgesRoundTrip.h"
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

std::string Str(QxStdString const& s)
{
    return std::string(s.c_str());
}

// Answers every call with 1000 until the chosen one, then with the host's abort.
class AbortingTracker : public QxProgressTrackerInterface {
public:
    explicit AbortingTracker(int abortAt) : abortAt(abortAt) {}
    long Heartbeat() override { return 1000; }
    long StartCountdown(unsigned int) override { return Answer(); }
    long Tick() override
    {
        // The tick is counted before the answer is chosen, so an aborted tick is included in the
        // total.
        ++ticks;
        return Answer();
    }
    long EndCountdown() override { return 1000; }
    int ticks = 0;

private:
    // StartCountdown and Tick share one count that begins at 0, so 0 aborts at the countdown, 2
    // aborts at the second tick, and -1 is never reached. Heartbeat and EndCountdown stay outside
    // the count.
    long Answer() { return calls++ == abortAt ? 1077 : 1000; }
    int abortAt;
    int calls = 0;
};

// Every test runs in a fresh temporary directory: the entry points write their
// log file into the current directory, which must never be the source tree.
class IgesWriteEntry : public qxtest::InTemporaryDirectory {
protected:
    IgesWriteEntry() : InTemporaryDirectory("qxspxigesw", "QxSpxIges.msg") {}

    // The log holds the logger's opening line and nothing else.
    static void ExpectOpeningLineOnly()
    {
        std::string log = Read("QxSpxIges.msg");
        EXPECT_EQ(0u, log.find("Started logging messages at ")) << log;
        // The first newline must be the last character, which means exactly one line. An empty log
        // would satisfy this comparison, as both sides would be npos, and is caught by the check
        // above.
        EXPECT_EQ(log.size() - 1, log.find('\n')) << log;
    }
};

} // namespace

TEST_F(IgesWriteEntry, NothingToWriteMakesAFileOfHeadersOnly)
{
    ReportCapture capture;
    EXPECT_EQ(0, QxSpxIgesWrite("arrays.igs", 0.01, 0, nullptr, 0, nullptr, 0, nullptr));
    Made("arrays.igs");
    ExpectOpeningLineOnly();
    std::string text = Read("arrays.igs");
    ASSERT_FALSE(text.empty());
    // A record is 80 characters and a newline, hence the steps of 81. The blank start line comes
    // first and the global section begins at offset 81.
    EXPECT_EQ(std::string(72, ' ') + "S      1\n", text.substr(0, 81));
    EXPECT_EQ("1H,,1H;,10Harrays.igs,10Harrays.igs,19HQuorvex Translators,19HQuorvex IGG      1\n",
              text.substr(81, 81));
    // The closing record counts the records of each section in 32 columns, and 40 blanks fill it
    // up to column 72.
    EXPECT_NE(std::string::npos, text.find("S      1G      3D      0P      0" + std::string(40, ' ') + "T      1\n"))
        << text;

    QxIgesFile file;
    ASSERT_EQ(1000, igesroundtrip::Read(text.data(), text.size(), file));
    EXPECT_EQ(0u, file.CountDirectoryEntities());
    QxIgesGlobalSection const& g = file.GetGlobalSection();
    EXPECT_EQ("arrays.igs", Str(g.sendingProductId));
    EXPECT_EQ("arrays.igs", Str(g.fileName));
    EXPECT_EQ(0.01, g.resolution);
    EXPECT_EQ(0.0, g.maxCoordinate);
    EXPECT_EQ(1, g.unitsFlag);

    // The vector forms give the same text but for the file name.
    QxStdVector<QxSpxPoint*> points;
    QxStdVector<QxSpxCurve*> curves;
    QxStdVector<QxSpxSurface*> surfaces;
    QxStdVector<QxSpxTrimmedSurface*> faces;
    EXPECT_EQ(1000, QxSpxIgesWrite("vector.igs", 0.01, points, curves, surfaces, faces, nullptr));
    Made("vector.igs");
    ExpectOpeningLineOnly();
    QxIgesFile again;
    std::string second = Read("vector.igs");
    ASSERT_EQ(1000, igesroundtrip::Read(second.data(), second.size(), again));
    EXPECT_EQ("vector.igs", Str(again.GetGlobalSection().fileName));
    EXPECT_EQ(0u, again.CountDirectoryEntities());
    // Both file names have ten characters, so the length prefixes and the line breaks fall in the
    // same places. A name of another length here would break this comparison.
    EXPECT_EQ(text.size(), second.size());
}

TEST_F(IgesWriteEntry, AnOutputInTheOptionsTakesTheTextInsteadOfTheFile)
{
    igesroundtrip::TextSink sink;
    QxExportOptions options;
    options.outputSink.Set(&sink);
    QxStdVector<QxSpxPoint*> points;
    QxStdVector<QxSpxCurve*> curves;
    QxStdVector<QxSpxSurface*> surfaces;
    QxStdVector<QxSpxTrimmedSurface*> faces;
    QxStdVector<QxSpxBrep*> breps;
    ASSERT_EQ(1000, QxSpxIgesWrite("named.igs", 0.5, options, points, curves, surfaces, faces, breps, nullptr));
    // The name no longer leads to a file but is still used as text, for the product and file name
    // fields checked below. The log goes to disk as before.
    EXPECT_FALSE(Exists("named.igs"));
    ExpectOpeningLineOnly();
    QxIgesFile file;
    ASSERT_EQ(1000, igesroundtrip::Read(sink.text.data(), sink.text.size(), file));
    EXPECT_EQ("named.igs", Str(file.GetGlobalSection().sendingProductId));
    EXPECT_EQ("named.igs", Str(file.GetGlobalSection().fileName));
    EXPECT_EQ(0.5, file.GetGlobalSection().resolution);
}

TEST_F(IgesWriteEntry, AnAbortingTrackerStopsTheExportAndLeavesNothing)
{
    QxStdVector<QxSpxPoint*> points;
    QxStdVector<QxSpxCurve*> curves;
    QxStdVector<QxSpxSurface*> surfaces;
    QxStdVector<QxSpxTrimmedSurface*> faces;
    // Aborting at call 0 hits StartCountdown, before any tick, and the host's 1077 must come back
    // unchanged.
    AbortingTracker tracker(0);
    ReportCapture capture;
    EXPECT_EQ(1077, QxSpxIgesWrite("stopped.igs", 0.01, points, curves, surfaces, faces, &tracker));
    EXPECT_FALSE(Exists("stopped.igs"));
    EXPECT_FALSE(Exists("QxSpxIges.msg"));
}

TEST_F(IgesWriteEntry, AnUnwritablePlaceFailsInTheWriterAfterTheLog)
{
    ReportCapture capture;
    EXPECT_EQ(1, QxSpxIgesWrite("no/such/folder/x.igs", 0.01, 0, nullptr, 0, nullptr, 0, nullptr));
    // The log is there although the export failed, so it was written before the output was opened.
    // An abort, in contrast, leaves no log.
    EXPECT_TRUE(Exists("QxSpxIges.msg"));
    EXPECT_NE(1000, QxSpxIgesWriteInternal("no/such/folder/x.igs", 0.01, 0, nullptr, 0, nullptr, 0, nullptr));
    // A null name is answered like any other failure of this form, with 1.
    EXPECT_EQ(1, QxSpxIgesWrite(nullptr, 0.01, 0, nullptr, 0, nullptr, 0, nullptr));
}

TEST_F(IgesWriteEntry, AnExistingLogIsReplaced)
{
    {
        // The temporary stream is closed at the end of this statement, so the old text is on disk
        // before the export starts. Appending to it would leave three lines and fail the check
        // below.
        std::ofstream("QxSpxIges.msg") << "old line\nold line\n";
    }
    ReportCapture capture;
    EXPECT_EQ(0, QxSpxIgesWrite("a.igs", 0.01, 0, nullptr, 0, nullptr, 0, nullptr));
    Made("a.igs");
    ExpectOpeningLineOnly();
}

namespace {

// The closed polygon through the corners of [x0, x1] x [y0, y1] at z = 0.
QxSpxCompositeCurve* NewRectangle(double x0, double x1, double y0, double y1)
{
    point c[4] = {neutral_test::P(x0, y0, 0), neutral_test::P(x1, y0, 0), neutral_test::P(x1, y1, 0),
                  neutral_test::P(x0, y1, 0)};
    QxSpxCompositeCurve* composite = new QxSpxCompositeCurve;
    // The modulus closes the loop: for i = 3 the side runs from c[3] back to c[0]. With x0 < x1
    // and y0 < y1 the corners run counterclockwise seen from positive z.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(1000, composite->AddCurve(new QxSpxStraight(c[i], c[(i + 1) % 4])));
    return composite;
}

// The plane z = 0 over [0, 4]^2 (parameters equal to x and y) bounded by the
// square [1, 3]^2, given in model space and in parameter space.
QxSpxTrimmedSurface* NewTrimmedPlane()
{
    QxSpxPlane* plane = new QxSpxPlane;
    QxCoordinateSystem system;
    EXPECT_EQ(1000, system.SetStandardGlobalSystem());
    EXPECT_EQ(1000, plane->SetPlane(system, 0, 4, 0, 4, 1.0));
    QxSpxTrimmedSurface* trimmed = new QxSpxTrimmedSurface(plane, true);
    // The same rectangle serves as model-space and parameter-space boundary only because this
    // plane's parameters equal x and y. Two separate composites are built, so the loop does not
    // hold one curve twice.
    EXPECT_EQ(1000, trimmed->AddTrimLoop(new QxSpxTrimLoop(NewRectangle(1, 3, 1, 3), NewRectangle(1, 3, 1, 3), 0,
                                                           true),
                                         true));
    trimmed->MarkTrimLoopsCorrectlyOriented();
    return trimmed;
}

std::vector<unsigned> DEsOfType(QxIgesFile const& file, int type)
{
    std::vector<unsigned> des;
    // The numbers come out in directory order, which callers use when they treat the first element
    // as the first entity written.
    for (QxIgesFile::DirectoryPair const* d = file.BeginDirectory(); d != file.EndDirectory(); ++d)
        if (d->second->entityType == type)
            des.push_back(d->first);
    return des;
}

} // namespace

TEST_F(IgesWriteEntry, ALineACircleAndATrimmedPlaneReadBack)
{
    QxSpxStraight line(1, 2, 3, 4, 20, 3);
    QxSpxCircle circle;
    ASSERT_EQ(1000, circle.SetCircle(neutral_test::P(1, 2, 3), neutral_test::P(1, 0, 0), neutral_test::P(0, 1, 0), 2,
                                     0, 2 * 3.141592653589793));
    QxStdAutoPtr<QxSpxTrimmedSurface> trimmed(NewTrimmedPlane());
    QxStdVector<QxSpxPoint*> points;
    QxStdVector<QxSpxCurve*> curves;
    // The vectors hold plain pointers to objects owned by this test, which therefore have to stay
    // alive during the export.
    curves.push_back(&line);
    curves.push_back(&circle);
    QxStdVector<QxSpxSurface*> surfaces;
    QxStdVector<QxSpxTrimmedSurface*> faces;
    faces.push_back(trimmed.get());
    ASSERT_EQ(1000, QxFOIsOkay(curves));
    ASSERT_EQ(1000, QxFOIsOkay(faces));
    AbortingTracker tracker(-1);
    ASSERT_EQ(1000, QxSpxIgesWrite("three.igs", 0.001, points, curves, surfaces, faces, &tracker));
    Made("three.igs");
    // One tick for each object handed over: two curves and one trimmed surface. Helper entities
    // such as matrices and boundaries do not tick.
    EXPECT_EQ(3, tracker.ticks);
    ExpectOpeningLineOnly();

    QxIgesFile file;
    {
        QxNullLogger logger;
        QxStdString name("three.igs");
        ASSERT_EQ(1000, QxFOIsOkay(name));
        QxIgesFileReader reader(file, name, logger, nullptr);
        ASSERT_EQ(1000, reader.Open(name));
        ASSERT_EQ(1000, reader.Read());
    }
    EXPECT_DOUBLE_EQ(22.0, file.GetGlobalSection().maxCoordinate) << "the line's 20 and a tenth";
    EXPECT_EQ(0.001, file.GetGlobalSection().resolution);

    // The line first, as a 110 with its end points.
    std::vector<unsigned> lines = DEsOfType(file, 110);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(1u, lines[0]);
    QxFreeFormattedData const& l = file.GetParameters(1);
    // Seven values are the type number and six coordinates, which is why the loop below reads from
    // index 1 on.
    ASSERT_EQ(7u, l.Size());
    double const ends[] = {1, 2, 3, 4, 20, 3};
    for (unsigned i = 0; i < 6; ++i)
        EXPECT_EQ(ends[i], l.GetReal(i + 1));

    // The circle: its placement 124 before its 100, which points to it.
    ASSERT_EQ(1u, DEsOfType(file, 100).size());
    unsigned const arc = DEsOfType(file, 100)[0];
    QxIgesDirectoryEntry const& arcEntry = file.GetDirectory(arc);
    ASSERT_GT(arcEntry.transformationMatrix, 0);
    ASSERT_LT(static_cast<unsigned>(arcEntry.transformationMatrix), arc);
    QxFreeFormattedData const& placement = file.GetParameters(static_cast<unsigned>(arcEntry.transformationMatrix));
    EXPECT_EQ(124, placement.GetInteger(0));
    // Indices 4, 8 and 12 are the last entries of the three matrix rows, the translation. It must
    // equal the circle's centre (1, 2, 3).
    EXPECT_NEAR(1.0, placement.GetReal(4), 1e-12);
    EXPECT_NEAR(2.0, placement.GetReal(8), 1e-12);
    EXPECT_NEAR(3.0, placement.GetReal(12), 1e-12);
    QxFreeFormattedData const& a = file.GetParameters(arc);
    // The arc lies in its own plane: index 1 is the height, 4 and 5 are the start point and 6 and
    // 7 the end point. Radius 2 puts the start at (2, 0), and a full circle ends where it starts.
    // The points may carry rounding from the angles, hence the small tolerance.
    EXPECT_EQ(0.0, a.GetReal(1));
    EXPECT_NEAR(2.0, a.GetReal(4), 1e-12);
    EXPECT_NEAR(0.0, a.GetReal(5), 1e-12);
    EXPECT_NEAR(a.GetReal(4), a.GetReal(6), 1e-12);
    EXPECT_NEAR(a.GetReal(5), a.GetReal(7), 1e-12);

    // The trimmed plane last: a 143 over the unbounded plane (108) with one
    // boundary (141) whose curves were written before it.
    std::vector<unsigned> bounded = DEsOfType(file, 143);
    ASSERT_EQ(1u, bounded.size());
    // Being last, the 143 can only point backwards, to a surface and a boundary that already have
    // their numbers.
    EXPECT_EQ(file.LastDE(), bounded[0]);
    QxFreeFormattedData const& b = file.GetParameters(bounded[0]);
    // The five values are the type, the boundary kind, the surface, the number of boundaries and
    // the single boundary.
    ASSERT_EQ(5u, b.Size());
    // A plane's NURBS form does not keep its parameters: model space only.
    EXPECT_EQ(0, b.GetInteger(1));
    unsigned const surfaceDE = static_cast<unsigned>(b.GetInteger(2));
    EXPECT_EQ(108, file.GetDirectory(surfaceDE).entityType);
    EXPECT_EQ(1, b.GetInteger(3));
    unsigned const boundary = static_cast<unsigned>(b.GetInteger(4));
    EXPECT_EQ(141, file.GetDirectory(boundary).entityType);
    EXPECT_LT(boundary, bounded[0]);
    QxFreeFormattedData const& bd = file.GetParameters(boundary);
    // The boundary names its surface itself, and it has to be the same entity the 143 refers to,
    // not a second copy of the plane.
    EXPECT_EQ(static_cast<int>(surfaceDE), bd.GetInteger(3));
    unsigned const modelCurve = static_cast<unsigned>(bd.GetInteger(5));
    EXPECT_LT(modelCurve, boundary);
    EXPECT_EQ(102, file.GetDirectory(modelCurve).entityType);
    // The composite joins the four sides of the square.
    EXPECT_EQ(4, file.GetParameters(modelCurve).GetInteger(1));
    EXPECT_EQ(0, bd.GetInteger(7)) << "no parameter-space curve";

    // Everything the directory lists is there, and the file writes back the same.
    EXPECT_EQ(file.CountDirectoryEntities(), file.CountValidEntities());
    std::string text;
    ASSERT_EQ(1000, igesroundtrip::Write(file, text));
    // The comparison covers every byte, so reading and writing again may not change a number's
    // format, a date or a line break.
    EXPECT_EQ(Read("three.igs"), text);
}

TEST_F(IgesWriteEntry, AnAbortAtALaterTickLeavesNothingEither)
{
    QxSpxStraight first(0, 0, 0, 1, 0, 0);
    QxSpxStraight second(0, 0, 0, 0, 1, 0);
    QxStdVector<QxSpxPoint*> points;
    QxStdVector<QxSpxCurve*> curves;
    curves.push_back(&first);
    curves.push_back(&second);
    ASSERT_EQ(1000, QxFOIsOkay(curves));
    QxStdVector<QxSpxSurface*> surfaces;
    QxStdVector<QxSpxTrimmedSurface*> faces;
    // The countdown is call 0 and the first curve's tick call 1, so call 2 is the second tick. By
    // then the export is under way, yet neither the output nor the log may be left.
    AbortingTracker tracker(2);
    ReportCapture capture;
    EXPECT_EQ(1077, QxSpxIgesWrite("late.igs", 0.01, points, curves, surfaces, faces, &tracker));
    EXPECT_EQ(2, tracker.ticks);
    EXPECT_FALSE(Exists("late.igs"));
    EXPECT_FALSE(Exists("QxSpxIges.msg"));
}

TEST_F(IgesWriteEntry, RawRecordsGoThroughTheCForm)
{
    point raw[2] = {neutral_test::P(1, 2, 3), neutral_test::P(-5, 0, 0)};
    ReportCapture capture;
    ASSERT_EQ(0, QxSpxIgesWrite("raw.igs", 0.01, 2, raw, 0, nullptr, 0, nullptr));
    Made("raw.igs");
    QxIgesFile file;
    std::string text = Read("raw.igs");
    ASSERT_EQ(1000, igesroundtrip::Read(text.data(), text.size(), file));
    // Each raw point becomes a 116 of its own, in the order of the array, at the numbers 1 and 3.
    EXPECT_EQ((std::vector<unsigned>{1, 3}), DEsOfType(file, 116));
    EXPECT_EQ(-5.0, file.GetParameters(3).GetReal(1));
    // The largest magnitude is the 5 from x = -5, and a tenth more gives 5.5.
    EXPECT_DOUBLE_EQ(5.5, file.GetGlobalSection().maxCoordinate);
}
