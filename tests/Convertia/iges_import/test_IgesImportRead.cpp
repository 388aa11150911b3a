/*
 * Runs IGES text through the read entry points and compares what comes out: the status, the log
 * lines at severity 2, the six counts, the tolerance and the delivered objects by DE number. Most
 * tests read a small model built in memory, either straight from a string or from a file written
 * first, while a collecting importer and a keeping logger record the results. Two tests skip the
 * reader: they place hand-made objects in a context, then run the delivery scan and the count on
 * it. The later reads use the overloads that fill vectors or C arrays instead of calling an
 * importer.
 */
#include "ImportTestSupport.h"
#include "Modelcore/support/GkTestSupport.h"
#include "support/TopologyTestSupport.h"

#include <cmath>

using namespace importtest;

// Places objects among a context's created ones, as the passes would.
class QxSpxIgesTestAccess {
public:
    // Callers pass objects straight from new and do not delete them afterwards. A null object is a
    // valid entry too and also answers 1000.
    static long Add(QxSpxIges& context, unsigned de, QxSpxObject* object)
    {
        return context.p_created_objects.AddObject(de, object);
    }
};

namespace {

typedef std::vector<std::string> Lines;

// Parameters of a line of length 1 along x: Line(0) runs from (0, 0, 0) to (1, 0, 0).
std::vector<V> Line(double x)
{
    return {x, 0.0, 0.0, x + 1.0, 0.0, 0.0};
}

// Two points and a line, each independent.
std::string SmallFile(double resolution = 0.01)
{
    // DE numbers are odd because an IGES directory entry takes two lines. Several tests rely on
    // this exact content: two points, one curve, and the second point at (4, 5, 6) under DE 5.
    Model m;
    m.file.GetGlobalSection().resolution = resolution;
    m.Add(1, Entry(116), {1.0, 2.0, 3.0});
    m.Add(3, Entry(110), Line(0));
    m.Add(5, Entry(116), {4.0, 5.0, 6.0});
    return m.Text();
}

class IgesImportRead : public InTempDirectory {
protected:
    // The full read through the options' input.
    long ReadText(std::string const& text, CollectingImporter& importer, KeepLogger& logger,
                  QxProgressTrackerInterface* tracker = nullptr, bool storeTransforms = false)
    {
        // The options only point at the input, so it must stay alive until the read returns. The
        // name mem.igs opens no file but still appears in the log lines. The casts give the nulls
        // a definite type among the overloads.
        MemoryInput input(text);
        QxImportOptions options;
        options.inputSource = static_cast<QxLowLevelAsciiInput*>(&input);
        QxSpxStack workspace;
        return QxSpxIgesRead(QxStdString("mem.igs"), static_cast<QxIgesFile*>(nullptr),
                             static_cast<QxIgesAITEPAHandler*>(nullptr), false, true, true, storeTransforms,
                             workspace(), importer, logger, options, tracker);
    }
};

} // namespace

TEST_F(IgesImportRead, TheReadRoadLogsItsMilestonesAndDeliversInDirectoryOrder)
{
    Write("p.igs", SmallFile());
    KeepLogger logger;
    CollectingImporter importer;
    QxIgesFile model;
    QxIgesAITEPAHandler lists;
    QxImportOptions options;
    QxSpxStack workspace;
    ASSERT_EQ(1000, QxSpxIgesRead(QxStdString("p.igs"), model, lists, false, true, true, false, workspace(),
                                  importer, logger, options, nullptr));
    // Other tests use this order to tell how far a read came: one line means the file was not
    // opened, three that processing was reached, four that the transfer began.
    EXPECT_EQ((Lines{"QX IGES v1.7.0", "Reading p.igs", "Processing p.igs", "Transferring p.igs",
                     "Finished with p.igs"}),
              logger.AtSeverity(2));
    EXPECT_EQ(1, importer.headers);
    // The slots are points, curves, surfaces, trimmed surfaces, B-reps and, last, the faces of
    // those B-reps.
    EXPECT_EQ((std::vector<unsigned>{2, 1, 0, 0, 0, 0}), importer.counts);
    EXPECT_EQ(0.01, importer.tolerance);
    EXPECT_EQ((Lines{"point", "curve", "point"}), importer.Kinds());
    EXPECT_EQ((std::vector<unsigned>{1, 3, 5}), importer.DEs());
    EXPECT_TRUE(importer.delivered[0].owners.empty());
    EXPECT_EQ(4.0, importer.delivered[2].at.x);
    // The caller's model keeps what the read put into it.
    EXPECT_TRUE(model.ParametersPresent(3));
}

TEST_F(IgesImportRead, ToleranceIsTheResolutionKeptWithinItsBounds)
{
    // Zero is not clamped but replaced by 0.001, whereas a negative or tiny resolution is raised
    // to the lower bound 1e-6. So -0.5 and 0.0 give different results, and a value exactly on the
    // bound passes unchanged.
    struct {
        double resolution, passed;
    } const cases[] = {{0.0, 0.001}, {1e-9, 1e-6}, {-0.5, 1e-6}, {0.01, 0.01}, {1e-6, 1e-6}};
    for (auto const& c : cases) {
        KeepLogger logger;
        CollectingImporter importer;
        ASSERT_EQ(1000, ReadText(SmallFile(c.resolution), importer, logger)) << c.resolution;
        EXPECT_EQ(c.passed, importer.tolerance) << c.resolution;
    }
}

TEST_F(IgesImportRead, FailuresEndTheReadWithTheirStatus)
{
    ReportCapture capture;
    {
        KeepLogger logger;
        CollectingImporter importer;
        QxSpxStack workspace;
        EXPECT_EQ(1001, QxSpxIgesRead(QxStdString("absent.igs"), nullptr, nullptr, false, importer, logger,
                                      nullptr));
        // The version line is logged before the file is opened, so it is the only milestone here
        // and the importer gets no header.
        EXPECT_EQ((Lines{"QX IGES v1.7.0"}), logger.AtSeverity(2));
        EXPECT_EQ(0, importer.headers);
    }
    {
        KeepLogger logger;
        // A refusal by the logger ends the read with the logger's status. The refused line is
        // itself kept, which makes three with the version and Reading lines, and nothing is
        // delivered because the transfer comes later.
        logger.refusePrefix = "Processing ";
        CollectingImporter importer;
        EXPECT_EQ(1077, ReadText(SmallFile(), importer, logger));
        EXPECT_EQ(3u, logger.AtSeverity(2).size());
        EXPECT_TRUE(importer.delivered.empty());
    }
    {
        KeepLogger logger;
        CollectingImporter importer;
        // The importer's own status comes back unchanged. Four milestones are logged because the
        // refusal falls between Transferring and Finished.
        importer.refuseAnswer = 1088;
        EXPECT_EQ(1088, ReadText(SmallFile(), importer, logger));
        EXPECT_EQ(1u, importer.delivered.size()) << "the first refused pass ends the delivery";
        EXPECT_EQ(4u, logger.AtSeverity(2).size());
    }
}

TEST_F(IgesImportRead, TheTransferCountdownCoversFiveCountsAndCanBeAborted)
{
    {
        KeepLogger logger;
        CollectingImporter importer;
        CountingTracker tracker;
        ASSERT_EQ(1000, ReadText(SmallFile(), importer, logger, &tracker));
        // The file reader counts on its own first.
        ASSERT_LE(2u, tracker.starts.size());
        // Indexing from the end skips however many countdowns the file reader starts; the
        // assertion above keeps n - 2 from wrapping around. Both counts are 3: three valid
        // entities, then two points plus one curve.
        std::size_t const n = tracker.starts.size();
        EXPECT_EQ(3u, tracker.starts[n - 2]) << "the passes: valid entities";
        EXPECT_EQ(3u, tracker.starts[n - 1]) << "the transfer: points, curves, surfaces, trimmed surfaces, B-reps";
    }
    {
        KeepLogger logger;
        CollectingImporter importer;
        CountingTracker tracker;
        CountingTracker probe;
        KeepLogger probeLogger;
        CollectingImporter probeImporter;
        // A complete run on the same text first measures the total number of ticks, so the abort
        // point does not depend on how many the reader uses.
        ASSERT_EQ(1000, ReadText(SmallFile(), probeImporter, probeLogger, &probe));
        // Stop at the second tick of the transfer.
        tracker.abortAtTick = probe.ticks - 1;
        ReportCapture capture;
        EXPECT_EQ(2319, ReadText(SmallFile(), importer, logger, &tracker));
        // Two objects have arrived when the second tick aborts, so an object is passed before its
        // tick is taken.
        EXPECT_EQ(2u, importer.delivered.size());
        EXPECT_EQ(0, logger.Count("Finished with mem.igs"));
    }
}

TEST_F(IgesImportRead, StoredTransformsTravelAsPropertiesInsteadOfMovingTheGeometry)
{
    Model m;
    // No rotation and a shift of 10 along x: the point at x = 1 arrives at 11 when moved, and
    // stays at 1 when the transform is stored as a property.
    m.AddTransform(1, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {10, 0, 0}, 0, "TRANSFOR");
    QxIgesDirectoryEntry point = Entry(116);
    point.transformationMatrix = 1;
    m.Add(3, point, {1.0, 2.0, 3.0});
    // Marks the matrix as physically dependent on another entity, so that the point alone is
    // expected in both runs.
    m.file.GetDirectory(1).subordinateEntitySwitch = 1;
    std::string const text = m.Text();
    for (bool store : {false, true}) {
        KeepLogger logger;
        CollectingImporter importer;
        ASSERT_EQ(1000, ReadText(text, importer, logger, nullptr, store));
        ASSERT_EQ(1u, importer.delivered.size());
        EXPECT_EQ(store ? 1.0 : 11.0, importer.delivered[0].at.x) << store;
        EXPECT_EQ(store, importer.delivered[0].transformProperty);
    }
}

TEST_F(IgesImportRead, AnUnboundedPlaneArrivesAsACoordinateSystemWithTheAttributes)
{
    Model m;
    // The plane is 0x + 0y + 1z = 2, and the 0 after these coefficients names no bounding curve.
    // Its origin is therefore expected at z = 2.
    m.Add(1, Entry(108, 0), {0.0, 0.0, 1.0, 2.0, 0, 0.0, 0.0, 2.0, 1.0});
    KeepLogger logger;
    CollectingImporter importer;
    ASSERT_EQ(1000, ReadText(m.Text(), importer, logger));
    ASSERT_EQ((Lines{"system"}), importer.Kinds());
    // The axis may point either way along z, so only its size is compared.
    EXPECT_DOUBLE_EQ(1.0, std::fabs(importer.delivered[0].axis.z));
    EXPECT_DOUBLE_EQ(2.0, importer.delivered[0].at.z);
    EXPECT_LE(1, importer.delivered[0].attributeKinds) << "the plane's identifier at least";
}

TEST_F(IgesImportRead, GroupMembersCarryTheirGroupsOutermostFirst)
{
    QxIgesFile file;
    QxSpxStack stack;
    KeepLogger logger;
    QxSpxIges context(file, stack(), nullptr, logger, false, nullptr);
    // Builds the tree from the inside out: group 9 holds group 5 and point 1, and group 5 holds
    // point 3. Group 5 is added before point 1, yet point 1 arrives first, so members are
    // delivered by DE number and not in order of insertion.
    QxSpxIgesCollection* outer = new QxSpxIgesCollection(true);
    QxSpxIgesCollection* inner = new QxSpxIgesCollection(true);
    ASSERT_EQ(1000, inner->AddObject(3, new QxSpxPoint(QxMakePoint(3, 0, 0))));
    ASSERT_EQ(1000, outer->AddObject(5, inner));
    ASSERT_EQ(1000, outer->AddObject(1, new QxSpxPoint(QxMakePoint(1, 0, 0))));
    ASSERT_EQ(1000, QxSpxIgesTestAccess::Add(context, 9, outer));
    ASSERT_EQ(1000, QxSpxIgesTestAccess::Add(context, 11, new QxSpxPoint(QxMakePoint(11, 0, 0))));
    // An entry without an object must be passed over by both the scan and the count: it delivers
    // nothing, takes no tick and causes no failure.
    ASSERT_EQ(1000, QxSpxIgesTestAccess::Add(context, 13, nullptr));

    CollectingImporter importer;
    CountingTracker tracker;
    QxProgressTrackerCountdownWrapper countdown(&tracker);
    ASSERT_EQ(1000, QxSpxIgesScan(context, true, true, importer, logger, nullptr, countdown));
    // No resolution is set on this model, and the result is the same 0.001 that a resolution of
    // zero gives.
    EXPECT_EQ(0.001, importer.tolerance);
    ASSERT_EQ((std::vector<unsigned>{1, 3, 11}), importer.DEs());
    EXPECT_EQ((std::vector<unsigned>{9}), importer.delivered[0].owners);
    EXPECT_EQ((std::vector<unsigned>{9, 5}), importer.delivered[1].owners);
    EXPECT_TRUE(importer.delivered[2].owners.empty());
    EXPECT_EQ(3u, tracker.ticks) << "groups themselves take no step";

    // Starting from 7 shows that the count writes all six slots, zeros included, and does not add
    // to what was there.
    unsigned c[6] = {7, 7, 7, 7, 7, 7};
    ASSERT_EQ(1000, QxSpxIgesCount(context, logger, c[0], c[1], c[2], c[3], c[4], c[5]));
    EXPECT_EQ((std::vector<unsigned>{3, 0, 0, 0, 0, 0}), std::vector<unsigned>(c, c + 6));
}

TEST_F(IgesImportRead, CountingFollowsWhatTheDeliveryPasses)
{
    Model m;
    m.Add(1, Entry(116), {1.0, 2.0, 3.0});
    m.Add(3, Entry(110), Line(0));
    // This plane has no boundary and is delivered as a coordinate system, so it must not appear
    // among the surfaces. The matrix below adds to no slot either.
    m.Add(5, Entry(108, 0), {0.0, 0.0, 1.0, 0.0, 0, 0.0, 0.0, 0.0, 1.0});
    m.AddTransform(7, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0}, 0, "CSYS");
    QxSpxIges& x = m.Context();
    // The count looks at objects already created in the context, so processing has to come first.
    ASSERT_EQ(1000, x.ProcessAll(false));
    unsigned c[6];
    ASSERT_EQ(1000, QxSpxIgesCount(x, m.logger, c[0], c[1], c[2], c[3], c[4], c[5]));
    EXPECT_EQ((std::vector<unsigned>{1, 1, 0, 0, 0, 0}), std::vector<unsigned>(c, c + 6));
}

TEST_F(IgesImportRead, VectorReadsLogToTheMessageFileAndHandOverCopies)
{
    Write("p.igs", SmallFile());
    QxSpxStack workspace;
    // An impossible start value, so that the 0.01 checked below can only come from the read.
    double tolerance = -1;
    QxStdVector<QxSpxPoint*> points;
    QxStdVector<QxSpxCurve*> curves;
    QxStdVector<QxSpxSurface*> surfaces;
    QxStdVector<QxSpxTrimmedSurface*> faces;
    QxStdVector<QxSpxBrep*> breps;
    ASSERT_EQ(1000, QxSpxIgesRead("p.igs", workspace(), false, tolerance, points, curves, surfaces, faces, breps,
                                  nullptr));
    EXPECT_EQ(0.01, tolerance);
    ASSERT_EQ(2u, points.size());
    EXPECT_EQ(1u, curves.size());
    EXPECT_EQ(4.0, points[1]->GetPoint().x);
    // The vectors hold plain pointers and the copies belong to the caller, who must delete each
    // one.
    for (std::uint32_t i = 0; i < points.size(); ++i)
        delete points[i];
    for (std::uint32_t i = 0; i < curves.size(); ++i)
        delete curves[i];
    // This overload takes no logger; its messages go to QxSpxIges.msg, one per line.
    std::string log = Read("QxSpxIges.msg");
    EXPECT_NE(std::string::npos, log.find("QX IGES v1.7.0\n")) << log;
    EXPECT_NE(std::string::npos, log.find("Finished with p.igs\n")) << log;

    // Fresh vectors are needed because the first two still hold the pointers just deleted.
    QxStdVector<QxSpxPoint*> morePoints;
    QxStdVector<QxSpxCurve*> moreCurves;
    ReportCapture capture;
    EXPECT_EQ(1001, QxSpxIgesRead("absent.igs", workspace(), false, tolerance, morePoints, moreCurves, surfaces,
                                  faces, nullptr));
    EXPECT_EQ(std::string::npos, Read("QxSpxIges.msg").find("Reading ")) << "truncated when opened";
    EXPECT_EQ(0u, morePoints.size());
}

TEST_F(IgesImportRead, CLinkageReadAnswersZeroOrOneAndFillsRecordArrays)
{
    Write("p.igs", SmallFile());
    Write("junk.igs", "not an IGES file\n");
    QxSpxStack workspace;
    double tolerance = -1;
    // Counts of -1 and null arrays make an output that was left untouched show up in the checks
    // below.
    long np = -1, nc = -1, ns = -1;
    point* pa = nullptr;
    curve** ca = nullptr;
    surface** sa = nullptr;
    // Success is 0 here, not the 1000 of the other overloads.
    ASSERT_EQ(0, QxSpxIgesRead("p.igs", workspace(), &tolerance, &np, &pa, &nc, &ca, &ns, &sa));
    EXPECT_EQ(2, np);
    EXPECT_EQ(1, nc);
    EXPECT_EQ(0, ns);
    ASSERT_NE(nullptr, pa);
    EXPECT_EQ(5.0, pa[1].y);
    ASSERT_NE(nullptr, ca);
    EXPECT_NE(nullptr, ca[0]);
    EXPECT_EQ(0.01, tolerance);
    EXPECT_TRUE(Exists("QxSpxIges.msg"));

    ReportCapture capture;
    // Each failure collapses to 1, whether the file is absent, is not IGES, or a required pointer
    // is null.
    EXPECT_EQ(1, QxSpxIgesRead("absent.igs", workspace(), &tolerance, &np, &pa, &nc, &ca, &ns, &sa));
    EXPECT_EQ(1, QxSpxIgesRead("junk.igs", workspace(), &tolerance, &np, &pa, &nc, &ca, &ns, &sa));
    EXPECT_EQ(1, QxSpxIgesRead("p.igs", workspace(), nullptr, &np, &pa, &nc, &ca, &ns, &sa));
    EXPECT_EQ(1, QxSpxIgesRead("p.igs", nullptr, &tolerance, &np, &pa, &nc, &ca, &ns, &sa));
    // The internal read keeps the precise status: the same null workspace that gave 1 above gives
    // 1007 here.
    EXPECT_EQ(1007, QxSpxIgesReadInternal("p.igs", nullptr, tolerance, np, pa, nc, ca, ns, sa));
}

namespace {

using topology_support::Indices;

// A unit cube's six planar faces, each side counter-clockwise seen from outside.
void AddCube(QxSpxSolidComponents& store)
{
    // The bits of k are the coordinates, so k = 5 is (1, 0, 1). The sides below name corners by k,
    // which requires a store that is empty at the start and numbers vertices in the order they are
    // added.
    for (int k = 0; k < 8; ++k) {
        std::uint32_t index = 99;
        ASSERT_EQ(1000, store.AddVertex(QxMakePoint(k & 1, (k >> 1) & 1, (k >> 2) & 1), index));
    }
    // The corner order must agree with the normal. The first side runs (0,0,0), (0,1,0), (1,1,0),
    // (1,0,0), which is counter-clockwise seen from below and matches the normal (0, 0, -1).
    struct Side {
        std::vector<std::uint32_t> corners;
        point origin, normal;
    } const sides[6] = {
        {{0, 2, 3, 1}, {0, 0, 0}, {0, 0, -1}}, {{4, 5, 7, 6}, {0, 0, 1}, {0, 0, 1}},
        {{0, 1, 5, 4}, {0, 0, 0}, {0, -1, 0}}, {{2, 6, 7, 3}, {0, 1, 0}, {0, 1, 0}},
        {{0, 4, 6, 2}, {0, 0, 0}, {-1, 0, 0}}, {{1, 3, 7, 5}, {1, 0, 0}, {1, 0, 0}},
    };
    for (Side const& s : sides) {
        std::uint32_t loop = 99;
        ASSERT_EQ(1000, store.AddLoop(loop));
        for (std::size_t k = 0; k < 4; ++k) {
            std::uint32_t edge = 0;
            bool forward = false;
            // Neighbouring sides must share edges, or the shell would not count as closed. The
            // first side adds edge 0-2; the fifth closes its loop from 2 to 0, finds the same edge
            // and learns through forward that it runs the other way. The 24 calls leave 12 edges.
            ASSERT_EQ(1000, store.FindOrAddStraightEdge(s.corners[k], s.corners[(k + 1) % 4], 0.001, edge, forward));
            ASSERT_EQ(1000, store.AddLoopEdge(loop, true, edge, forward));
        }
        QxSpxPlane* plane = new QxSpxPlane;
        ASSERT_EQ(1000, plane->SetPlane(s.origin, s.normal));
        std::uint32_t face = 99;
        ASSERT_EQ(1000, store.AddNewFace(plane, true, true, Indices({loop}), 0.001, face));
    }
}

QxStdVector<QxSpxFaceUse> Uses(unsigned count)
{
    QxStdVector<QxSpxFaceUse> v;
    for (unsigned f = 0; f < count; ++f) {
        v.push_back(QxSpxFaceUse(f, true));
        // A function that returns a value cannot use the ASSERT macros, hence EXPECT.
        EXPECT_EQ(1000, QxFOIsOkay(v));
    }
    return v;
}

} // namespace

TEST_F(IgesImportRead, ShellsArriveAsTheSolidsTheyStandFor)
{
    QxSpxSolidComponents store;
    AddCube(store);
    QxSpxShell* closed = new QxSpxShell(store);
    ASSERT_EQ(1000, closed->SetFaces(Uses(6)));
    ASSERT_TRUE(closed->IsManifold() && closed->IsClosed());
    // Five uses leave out the last face, the side at x = 1, so the shell has a hole and must
    // arrive as an open B-rep.
    QxSpxShell* open = new QxSpxShell(store);
    ASSERT_EQ(1000, open->SetFaces(Uses(5)));
    ASSERT_TRUE(open->IsManifold() && !open->IsClosed());
    QxSpxShell* nonManifold = new QxSpxShell(store);
    // The faces are those of the closed shell; only the two flags differ, and they make it arrive
    // as nmt instead of brep.
    ASSERT_EQ(1000, nonManifold->SetFaces(Uses(6), false, false));

    QxIgesFile file;
    QxSpxStack stack;
    KeepLogger logger;
    QxSpxIges context(file, stack(), nullptr, logger, false, nullptr);
    ASSERT_EQ(1000, QxSpxIgesTestAccess::Add(context, 1, closed));
    ASSERT_EQ(1000, QxSpxIgesTestAccess::Add(context, 3, open));
    ASSERT_EQ(1000, QxSpxIgesTestAccess::Add(context, 5, nonManifold));
    CollectingImporter importer;
    QxProgressTrackerCountdownWrapper countdown(nullptr);
    ASSERT_EQ(1000, QxSpxIgesScanEntitiesOnly(context, true, true, importer, logger, countdown));
    ASSERT_EQ((Lines{"brep", "brep", "nmt"}), importer.Kinds());
    EXPECT_FALSE(importer.delivered[0].openShell);
    EXPECT_EQ(6u, importer.delivered[0].faces);
    EXPECT_TRUE(importer.delivered[1].openShell);
    EXPECT_EQ(5u, importer.delivered[1].faces);
    EXPECT_EQ(6u, importer.delivered[2].faces);

    unsigned c[6];
    ASSERT_EQ(1000, QxSpxIgesCount(context, logger, c[0], c[1], c[2], c[3], c[4], c[5]));
    EXPECT_EQ(2u, c[4]) << "the non-manifold solid is counted by what the base importer passes for it";
    // 6 faces of the closed shell plus 5 of the open one; the six of the non-manifold solid are
    // not included.
    EXPECT_EQ(11u, c[5]);
}
