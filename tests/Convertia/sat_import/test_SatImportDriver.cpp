// The SAT read entry points and the processor driver: log lines, counts,
// header, budget, bodies to B-reps and assemblies, transforms, damaged rings
// and damaged files.

#include "SatImportSupport.h"
#include "support/TemporaryDirectoryTest.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

using neutral_test::P;

class SatImport : public qxtest::InTemporaryDirectory {
protected:
    SatImport() : InTemporaryDirectory("sat_import", "QxSpxSat.msg") {}
};

TEST_F(SatImport, LogLinesAndCountsOfARead)
{
    std::string const text = satimport::CubesText({1.0, 2.0});
    qxtest::KeepLogger logger;
    satimport::Recorder recorder;
    QxSpxStack workspace;
    qxtest::MemoryInput source(text);
    QxImportOptions options;
    // The options hold just the address of the source, so the source has to outlive the read.
    options.inputSource = static_cast<QxLowLevelAsciiInput*>(&source);
    QxSatFile image;
    // The named file does not exist: the attached input is read instead.
    ASSERT_EQ(1000, QxSpxSatRead(QxStdString("absent.sat"), image, workspace(), recorder, logger, options, nullptr));
    // Severity 2 holds the progress lines. The whole list is compared, so an added, lost or
    // reordered line fails the test, as does a change of the version text.
    std::vector<std::string> const lines = logger.AtSeverity(2);
    EXPECT_EQ((std::vector<std::string>{"QX SAT v1.2.5", "Reading absent.sat", "Processing absent.sat",
                                        "Transferring absent.sat", "Finished with absent.sat"}),
              lines);
    // The counts reach the importer twice and must agree. The last two numbers fit the input: 2
    // cubes with 6 faces each give 12.
    ASSERT_EQ(2u, recorder.counts.size());
    EXPECT_EQ((std::vector<unsigned int>{0, 0, 0, 0, 2, 12}), recorder.counts[0]);
    EXPECT_EQ(recorder.counts[0], recorder.counts[1]);
    EXPECT_EQ(1, logger.Count("Found 2 B-reps in file", 7));
    ASSERT_EQ(2u, recorder.objects.size());
    // Objects are identified by the record number of their body, and the two bodies are records 0
    // and 1.
    EXPECT_EQ((std::vector<unsigned int>{0, 1}), recorder.ids);
    // The caller's image stays filled after the read and can still be examined.
    EXPECT_GT(image.GetNumberEntities(), 100u);
    EXPECT_EQ(1e-6, recorder.tolerance);
}

TEST_F(SatImport, HeaderToleranceAndUnits)
{
    // A resabs of 0 counts as no tolerance: it brings the warning and the default 1e-5. Units of
    // 25.4 are recognised as inches with scale 1, while 3.0 fits no named unit and becomes
    // millimetres with scale 3. Units of -1 and the old version 106 give no units at all, the
    // latter in spite of its 25.4.
    struct Case {
        int version;
        double resabs;
        double units;
        bool warned;
        double tolerance;
        bool hasUnits;
        QxUnits unit;
        double scale;
    } const cases[] = {
        {700, 0.0, -1.0, true, 1e-5, false, QX_NO_UNITS, 0.0},
        {700, 1e-4, 25.4, false, 1e-4, true, QX_INCHES, 1.0},
        {700, 1e-4, 3.0, false, 1e-4, true, QX_MILLIMETERS, 3.0},
        {106, 1e-4, 25.4, false, 1e-4, false, QX_NO_UNITS, 0.0},
    };
    std::string const text = satimport::CubesText({1.0});
    for (Case const& c : cases) {
        QxSatFile file;
        ASSERT_EQ(1000, sattest::ReadText(text, file));
        // The header is changed after the text was read, so the parser works on a sound file of
        // its own version and only the delivery sees these values.
        file.GetHeader().m_version = c.version;
        file.GetHeader().m_resabs = c.resabs;
        file.GetHeader().m_units = c.units;
        qxtest::KeepLogger logger;
        satimport::Recorder recorder;
        QxSpxStack workspace;
        ASSERT_EQ(1000, satimport::Deliver(file, recorder, logger, workspace()));
        EXPECT_EQ(c.warned ? 1 : 0, logger.Count("Unable to find tolerance in file.  Using 1e-5.", 4));
        EXPECT_EQ(c.tolerance, recorder.tolerance);
        EXPECT_EQ(!c.warned, recorder.hasTolerance);
        EXPECT_EQ(c.hasUnits, recorder.hasUnits) << c.units;
        // Unit and scale are compared only where units were delivered; in the other rows these
        // columns are mere fillers.
        if (c.hasUnits) {
            EXPECT_EQ(c.unit, recorder.units);
            EXPECT_DOUBLE_EQ(c.scale, recorder.scale);
        }
    }
}

TEST_F(SatImport, TheBudgetCountsRecords)
{
    std::string const text = satimport::CubesText({1.0, 2.0, 3.0});
    // The bodies are the first records, so a count of 2 delivers two of the three cubes. A count
    // of 0 does not mean no bodies: like -1 it lets all three through.
    struct Case {
        int bodyCount;
        std::size_t delivered;
    } const cases[] = {{2, 2}, {0, 3}, {-1, 3}};
    for (Case const& c : cases) {
        QxSatFile file;
        ASSERT_EQ(1000, sattest::ReadText(text, file));
        file.GetHeader().m_bodyCount = c.bodyCount;
        qxtest::KeepLogger logger;
        satimport::Recorder recorder;
        QxSpxStack workspace;
        ASSERT_EQ(1000, satimport::Deliver(file, recorder, logger, workspace()));
        // A negative count lets every record through: the other records give
        // no object of their own, apart from the free geometry records.
        std::size_t breps = 0;
        // Major type 9 is a B-rep. Counting by type keeps free geometry that may be delivered
        // beside the bodies out of the comparison.
        for (QxSpxObject* o : recorder.objects)
            breps += o->GetMajorType() == 9;
        EXPECT_EQ(c.delivered, breps) << c.bodyCount;
    }
}

// Points are multiplied as row vectors and then shifted: (1, 0, 0) gives row 1, (0, 1, 0), and
// adding (10, 0, 0) makes (10, 1, 0). With rows and columns exchanged the corner (0, 1, 0) would
// land at x = 11, outside the range checked below.
TEST_F(SatImport, NinetyDegreeTransformAboutZ)
{
    std::string const text = satimport::CubesText({1.0});
    QxSatFile file;
    ASSERT_EQ(1000, sattest::ReadText(text, file));
    QxSatEntityTransform* transform = new QxSatEntityTransform;
    // Rows are the images of the axes: x to y, y to -x.
    transform->m_transf.m_matrix.m_row1 = QxSatVector{0, 1, 0};
    transform->m_transf.m_matrix.m_row2 = QxSatVector{-1, 0, 0};
    transform->m_transf.m_matrix.m_row3 = QxSatVector{0, 0, 1};
    transform->m_transf.m_translation = QxSatVector{10, 0, 0};
    transform->m_transf.m_scale = 1.0;
    int n = -1;
    // The transform is appended, so the numbers by which the other records refer to each other
    // stay valid; the body is then pointed at the new number.
    ASSERT_EQ(1000, file.AddEntity(transform, n));
    QxSatEntityBody::Get(file, 0)->m_transform = n;
    qxtest::KeepLogger logger;
    satimport::Recorder recorder;
    QxSpxStack workspace;
    ASSERT_EQ(1000, satimport::Deliver(file, recorder, logger, workspace()));
    ASSERT_EQ(1u, recorder.objects.size());
    QxSpxBrep const* brep = static_cast<QxSpxBrep const*>(recorder.objects[0]);
    QxSpxSolidComponents const& store = brep->GetComponents();
    // The cube [0, 1]^3 turned about z lies in [9, 10] x [0, 1] x [0, 1].
    bool found = false;
    for (std::uint32_t i = 0; i < store.GetNumberVertices(); ++i) {
        point const p = store.GetVertex(i);
        EXPECT_GE(p.x, 9.0 - 1e-12);
        EXPECT_LE(p.x, 10.0 + 1e-12);
        // The range checks hold trivially for a store without vertices, so one known corner must
        // be met as well.
        found = found || Distance(p, P(10, 1, 0)) < 1e-12;
    }
    EXPECT_TRUE(found) << "(1, 0, 0) should go to (10, 1, 0)";
}

TEST_F(SatImport, TwoLumpsBecomeAnAssemblyOfNumberedBreps)
{
    std::string const text = satimport::CubesText({1.0, 2.0});
    QxSatFile file;
    ASSERT_EQ(1000, sattest::ReadText(text, file));
    QxSatEntityBody* first = QxSatEntityBody::Get(file, 0);
    QxSatEntityBody* second = QxSatEntityBody::Get(file, 1);
    // The second body's lump is hung behind the first one's before the second body gives it up. In
    // the reverse order -1 would be copied, and the first body would keep one lump.
    QxSatEntityLump::Get(file, first->m_lump)->m_nextLump = second->m_lump;
    second->m_lump = -1;
    // The emptied second body is still in the file; a count of one keeps the walk from reaching
    // it.
    file.GetHeader().m_bodyCount = 1;
    qxtest::KeepLogger logger;
    satimport::Recorder recorder;
    QxSpxStack workspace;
    ASSERT_EQ(1000, satimport::Deliver(file, recorder, logger, workspace()));
    ASSERT_EQ(1u, recorder.objects.size());
    // Major type 14 is the assembly instance, which must be confirmed before the cast below.
    ASSERT_EQ(14, recorder.objects[0]->GetMajorType());
    QxSpxAssembly const* assembly = static_cast<QxSpxAssemblyInstance const*>(recorder.objects[0])->GetAssembly();
    std::vector<long> ids;
    for (QxSpxObject* const* o = assembly->Begin(); o != assembly->End(); ++o) {
        EXPECT_EQ(9, (*o)->GetMajorType());
        ids.push_back(satimport::IdOf(*o));
    }
    // The parts are numbered from 1 in lump order, whereas the instance itself keeps 0, the record
    // number of its body.
    EXPECT_EQ((std::vector<long>{1, 2}), ids);
    EXPECT_EQ(0, satimport::IdOf(recorder.objects[0]));
}

// A closed lump whose shell also holds a wire: the curve comes first.
TEST_F(SatImport, ClosedLumpAndWireBecomeAnAssembly)
{
    // The cube and the wire are written as two separate bodies, and the records are joined by hand
    // afterwards.
    QxStdAutoPtr<QxSpxBrep> cube(sattr::NewCube(1.0));
    QxStdAutoPtr<QxSpxCurve> line(new QxSpxStraight(P(0, 0, 0), P(5, 0, 0)));
    std::string text;
    ASSERT_EQ(1000, sattr::WriteSat({cube.get()}, {line.get()}, {}, text));
    QxSatFile file;
    ASSERT_EQ(1000, sattest::ReadText(text, file));
    // Bodies come first: the wire body is record 0, written first.
    QxSatEntityBody* wireBody = QxSatEntityBody::Get(file, 0);
    QxSatEntityBody* cubeBody = QxSatEntityBody::Get(file, 1);
    ASSERT_NE(nullptr, wireBody);
    ASSERT_NE(nullptr, cubeBody);
    QxSatEntityShell* wireShell =
        QxSatEntityShell::Get(file, QxSatEntityLump::Get(file, wireBody->m_lump)->m_shell);
    QxSatEntityShell* cubeShell =
        QxSatEntityShell::Get(file, QxSatEntityLump::Get(file, cubeBody->m_lump)->m_shell);
    ASSERT_NE(nullptr, wireShell);
    ASSERT_NE(nullptr, cubeShell);
    // The cube's shell now refers to the wire of the other body. Both shells share that wire, but
    // only record 1 is processed below, so it is converted once, as part of the cube.
    cubeShell->m_wire = wireShell->m_wire;
    qxtest::KeepLogger logger;
    QxSpxStack workspace;
    QxSpxSatProcessor processor(file, workspace(), logger, nullptr);
    QxStdAutoPtr<QxSpxObject> object;
    // Process is called directly for the cube's body, so neither the walk over the records nor the
    // body count plays a part.
    ASSERT_EQ(1000, processor.Process(1, object));
    ASSERT_NE(nullptr, object.get());
    ASSERT_EQ(14, object->GetMajorType());
    QxSpxAssembly const* assembly = static_cast<QxSpxAssemblyInstance const*>(object.get())->GetAssembly();
    std::vector<int> kinds;
    std::vector<long> ids;
    for (QxSpxObject* const* o = assembly->Begin(); o != assembly->End(); ++o) {
        kinds.push_back((*o)->GetMajorType());
        ids.push_back(satimport::IdOf(*o));
    }
    EXPECT_EQ((std::vector<int>{4, 9}), kinds);
    // The curve keeps the identity of its coedge and takes the running
    // number 1 as its owner; the B-rep is number 2.
    QxSatEntityWire const* wire = QxSatEntityWire::Get(file, wireShell->m_wire);
    EXPECT_EQ((std::vector<long>{wire->m_coedge, 2}), ids);
    std::vector<unsigned int> owners;
    // Type 11 is the identity property, and its owner list is gathered over the curve's whole
    // chain. The comparison below therefore also fails on a second owner or a second such
    // property.
    for (QxSpxAttribute const* a = (*assembly->Begin())->GetFirstAttribute(); a; a = a->GetNextAttribute())
        if (a->GetType() == 11) {
            QxStdVector<unsigned int> const& list =
                static_cast<QxIdentifierNumbers const*>(static_cast<QxSpxIdProperty const*>(a)->GetId())
                    ->GetOwningDEs();
            QxFOIsOkay(list);
            for (unsigned int i = 0; i < list.size(); ++i)
                owners.push_back(list[i]);
        }
    EXPECT_EQ((std::vector<unsigned int>{1}), owners);
}

// A ring closing on its second element is damage: the body falls back to the
// exploded B-rep of the faces made.
TEST_F(SatImport, RingClosingElsewhereExplodesTheBody)
{
    std::string const text = satimport::CubesText({1.0});
    QxSatFile file;
    ASSERT_EQ(1000, sattest::ReadText(text, file));
    QxSatEntityShell* shell =
        QxSatEntityShell::Get(file, QxSatEntityLump::Get(file, QxSatEntityBody::Get(file, 0)->m_lump)->m_shell);
    std::vector<int> faces;
    // The written chain ends with a negative number rather than by returning to its first face, so
    // this loop stops by itself; it has to run before the chain is bent below.
    for (int f = shell->m_face; f >= 0; f = QxSatEntityFace::Get(file, f)->m_nextFace)
        faces.push_back(f);
    ASSERT_EQ(6u, faces.size());
    // The last face now leads to the second, giving 0, 1, 2, 3, 4, 5, 1 and so on by position. A
    // walk that looked only for the first face or a negative number would never stop.
    QxSatEntityFace::Get(file, faces.back())->m_nextFace = faces[1];
    qxtest::KeepLogger logger;
    satimport::Recorder recorder;
    QxSpxStack workspace;
    // The damage shows in the log and in the shape of the object, not in the status: something was
    // delivered, so the result is 1000.
    ASSERT_EQ(1000, satimport::Deliver(file, recorder, logger, workspace()));
    EXPECT_EQ(1, logger.Count("Unable to create brep"));
    EXPECT_EQ(1, logger.Count("Creating exploded open shell B-rep from working faces", 0));
    ASSERT_EQ(1u, recorder.objects.size());
    bool exploded = false;
    // Type 13 is the attribute that marks a B-rep as exploded.
    for (QxSpxAttribute const* a = recorder.objects[0]->GetFirstAttribute(); a; a = a->GetNextAttribute())
        exploded = exploded || a->GetType() == 13;
    EXPECT_TRUE(exploded);
}

// A loop whose first coedge is missing fails its face; a face whose first
// loop is missing is a face without loops.
TEST_F(SatImport, MissingCoedgeFailsItsFaceMissingLoopDoesNot)
{
    std::string const text = satimport::CubesText({1.0});
    for (bool coedge : {true, false}) {
        QxSatFile file;
        ASSERT_EQ(1000, sattest::ReadText(text, file));
        QxSatEntityShell* shell = QxSatEntityShell::Get(
            file, QxSatEntityLump::Get(file, QxSatEntityBody::Get(file, 0)->m_lump)->m_shell);
        QxSatEntityFace* face = QxSatEntityFace::Get(file, shell->m_face);
        // The number 99999 lies beyond the records of this small file. It is put once in the
        // loop's coedge and once in the face's loop, on freshly read files, so the two kinds of
        // damage never meet.
        if (coedge)
            QxSatEntityLoop::Get(file, face->m_loop)->m_coedge = 99999;
        else
            face->m_loop = 99999;
        qxtest::KeepLogger logger;
        satimport::Recorder recorder;
        QxSpxStack workspace;
        ASSERT_EQ(1000, satimport::Deliver(file, recorder, logger, workspace()));
        char expected[64];
        // The log names a face by its record number, so the text is built from the shell's first
        // face, the one that was damaged.
        std::snprintf(expected, sizeof expected, "Unable to make face #%d", shell->m_face);
        EXPECT_EQ(coedge ? 1 : 0, logger.Count(expected, 5));
        ASSERT_EQ(1u, recorder.objects.size());
        QxSpxSolidComponents const& store =
            static_cast<QxSpxAbstractSolid const*>(recorder.objects[0])->GetComponents();
        // A failed face is left out and the other five are still delivered; a face without loops
        // is kept and counted.
        EXPECT_EQ(coedge ? 5u : 6u, store.GetNumberFaces());
    }
}

// The written cube with its edges made tolerant, and its coedges too when asked.
std::string Tolerant(std::string const& text, bool coedges)
{
    std::string out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // Index of the record's type name, which follows the first blank. In a line without a
        // blank, find returns npos and adding 1 wraps to 0, so the comparison starts at the
        // beginning of the line and stays in range.
        std::size_t const word = line.find(' ') + 1;
        // The blank in "edge " makes this match the whole type name, and comparing at a fixed
        // position keeps coedge lines out. The last character is cut off, so a record must end its
        // line with the hash sign: "-5 edge ... #" becomes "-5 tedge-edge ... 0.01 #".
        if (line.compare(word, 5, "edge ") == 0)
            line = line.substr(0, word) + "tedge-" + line.substr(word, line.size() - word - 1) + "0.01 #";
        else if (coedges && line.compare(word, 7, "coedge ") == 0)
            line = line.substr(0, word) + "tcoedge-" + line.substr(word, line.size() - word - 1) + "0 1 #";
        out += line;
        // The newline goes back only where there was one, so the rewritten text ends just as the
        // given one does.
        if (end == std::string::npos)
            break;
        out += '\n';
        start = end + 1;
    }
    return out;
}

TEST_F(SatImport, TolerantEdgesTakeTheirCoedgesCurves)
{
    std::string const text = Tolerant(satimport::CubesText({1.0}), true);
    // Makes sure the rewriting took hold; on a plain cube the checks below would say nothing about
    // tolerant records.
    ASSERT_NE(std::string::npos, text.find("tedge-edge")) << text;
    qxtest::KeepLogger logger;
    sattr::Delivered back;
    ASSERT_EQ(1000, sattr::ReadSat(text, back, logger)) << text;
    ASSERT_EQ(1u, back.breps.size());
    QxSpxSolidComponents const& store = back.breps[0]->GetComponents();
    // Faces, edges and vertices of a whole cube: making edges and coedges tolerant must neither
    // lose nor split any of them.
    EXPECT_EQ((std::vector<unsigned int>{6, 12, 8}), sattr::Counts(back.breps[0]));
    for (std::uint32_t e = 0; e < store.GetNumberEdges(); ++e) {
        // The value comes from the 0.01 that Tolerant writes into the text, and it must arrive
        // unscaled and unrounded.
        EXPECT_EQ(0.01, store.GetEdge(e)->p_tolerance);
        EXPECT_EQ(10, store.GetEdge(e)->p_curve->GetMinorType());
    }
}

// Only the edges are rewritten here, so the coedges have no curves to offer. All six faces use
// such edges and fail, which leaves the exploded fallback without a face to work with; that is why
// two further messages follow those of the faces.
TEST_F(SatImport, TolerantEdgeOfAPlainCoedgeFailsItsFaces)
{
    std::string const text = Tolerant(satimport::CubesText({1.0}), false);
    qxtest::KeepLogger logger;
    sattr::Delivered back;
    // Nothing is left of the file's one body: the read says so.
    ASSERT_EQ(1001, sattr::ReadSat(text, back, logger)) << text;
    EXPECT_EQ(1, logger.Count("Nothing could be delivered from memory.sat", 5)) << text;
    EXPECT_EQ(0u, back.breps.size());
    int faces = 0;
    for (std::string const& m : logger.AtSeverity(5))
        faces += m.rfind("Unable to make face #", 0) == 0;
    EXPECT_EQ(6, faces);
    EXPECT_EQ(1, logger.Count("Unable to create brep", 5));
    EXPECT_EQ(1, logger.Count("No faces successfully created", 0));
}

// A face whose surface is its own body reaches a record under conversion.
TEST_F(SatImport, RecursiveReferenceStopsWith2325)
{
    std::string const text = satimport::CubesText({1.0});
    QxSatFile file;
    ASSERT_EQ(1000, sattest::ReadText(text, file));
    QxSatEntityShell* shell =
        QxSatEntityShell::Get(file, QxSatEntityLump::Get(file, QxSatEntityBody::Get(file, 0)->m_lump)->m_shell);
    // Record 0 is the body itself, whose conversion is still under way when this face asks for its
    // surface.
    QxSatEntityFace::Get(file, shell->m_face)->m_surface = 0;
    qxtest::KeepLogger logger;
    QxSpxStack workspace;
    QxSpxSatProcessor processor(file, workspace(), logger, nullptr);
    QxStdAutoPtr<QxSpxObject> object;
    // The recursion costs only the face that caused it: the body still converts with 1000 and
    // keeps its other five faces.
    ASSERT_EQ(1000, processor.Process(0, object));
    char expected[64];
    std::snprintf(expected, sizeof expected, "Unable to make face #%d:", shell->m_face);
    EXPECT_EQ(1, logger.Count(expected, 5));
    EXPECT_EQ(1, logger.Count("Entity definition is recursive", 6));
    ASSERT_NE(nullptr, object.get());
    EXPECT_EQ(5u, static_cast<QxSpxAbstractSolid const*>(object.get())->GetComponents().GetNumberFaces());
    // A record whose conversion failed fails again at once.
    QxSatEntityPlane* bad = new QxSatEntityPlane;
    int n = -1;
    ASSERT_EQ(1000, file.AddEntity(bad, n));
    QxStdAutoPtr<QxSpxSurface> surface;
    // The first attempt may fail with any status, as the plane is left as its constructor made it.
    // The second must give exactly 1001, and it has to ask the same processor, because that is
    // where the failure is remembered.
    EXPECT_NE(1000, processor.Process(n, surface));
    EXPECT_EQ(1001, processor.Process(n, surface));
}

// Number 0 is a valid reference, not an absent one. Code that took only positive numbers for
// present would lose this curve.
TEST_F(SatImport, WireCurveStoredAsRecordZero)
{
    QxStdAutoPtr<QxSpxCurve> line(new QxSpxStraight(P(0, 0, 0), P(1, 2, 2)));
    std::string text;
    ASSERT_EQ(1000, sattr::WriteSat({}, {line.get()}, {}, text));
    QxSatFile file;
    ASSERT_EQ(1000, sattest::ReadText(text, file));
    int curve = -1;
    // Entries are keyed by record number. The search shows that even a straight line is written as
    // an intcurve here.
    for (QxSatData::Entry const* e = file.BeginData(); e != file.EndData(); ++e)
        if (e->second->GetType() == QX_SAT_ENTITY_INTCURVE)
            curve = static_cast<int>(e->first);
    // Checks two things at once: a curve was found, since -1 would fail, and it is not record 0
    // already, which would make the move below pointless.
    ASSERT_GT(curve, 0);
    QxStdSet<unsigned int> first;
    first.insert(static_cast<unsigned int>(curve));
    ASSERT_EQ(1000, QxFOIsOkay(first));
    ASSERT_EQ(1000, file.MoveEntitiesUp(first));
    ASSERT_NE(nullptr, QxSatEntityIntcurve::Get(file, 0));
    qxtest::KeepLogger logger;
    QxSpxStack workspace;
    QxSpxSatProcessor processor(file, workspace(), logger, nullptr);
    QxStdAutoPtr<QxSpxObject> object;
    // Moving the curve to the front pushed the body from record 0 to record 1.
    ASSERT_EQ(1000, processor.Process(1, object));
    ASSERT_NE(nullptr, object.get());
    EXPECT_EQ(4, object->GetMajorType());
}

TEST_F(SatImport, ReadDamageIsLoggedAsWarnings)
{
    std::string const header = sattest::Header(700);
    // The first point of the first row has two coordinates instead of three, so its record cannot
    // be read. The second row is complete except for the end marker, which costs a warning but not
    // the success.
    struct Case {
        std::string records;
        std::string warning;
        // A record that could not be read, of a file that delivers nothing,
        // fails the read.
        long status;
    } const cases[] = {
        {"-0 point $-1 -1 $-1 1 2 #\n-1 point $-1 -1 $-1 1 2 3 #\nEnd-of-ACIS-data \n",
         "Record 0 could not be read and is kept empty", 1001},
        {"-0 point $-1 -1 $-1 1 2 3 #\n", "End marker missing after record 0", 1000},
    };
    for (Case const& c : cases) {
        qxtest::KeepLogger logger;
        sattr::Delivered back;
        EXPECT_EQ(c.status, sattr::ReadSat(header + c.records, back, logger));
        EXPECT_EQ(1, logger.Count(c.warning, 4)) << c.records;
    }
    // A sound file warns of nothing.
    qxtest::KeepLogger logger;
    sattr::Delivered back;
    ASSERT_EQ(1000, sattr::ReadSat(header + "-0 point $-1 -1 $-1 1 2 3 #\nEnd-of-ACIS-data \n", back, logger));
    EXPECT_TRUE(logger.AtSeverity(4).empty());
}

// Damaged files give a status, never a crash, hang or exit.
TEST_F(SatImport, DamagedFilesGiveAStatus)
{
    QxStdAutoPtr<QxSpxCurve> line(new QxSpxStraight(P(0, 0, 0), P(1, 0, 0)));
    std::string text;
    ASSERT_EQ(1000, sattr::WriteSat({}, {line.get()}, {}, text));
    // Tries each proper prefix, from the empty text up to one character short. 1000 is among the
    // allowed results, since a file that lacks no more than its end marker still reads well.
    for (std::size_t cut = 0; cut < text.size(); ++cut) {
        qxtest::KeepLogger logger;
        sattr::Delivered back;
        long const status = sattr::ReadSat(text.substr(0, cut), back, logger);
        EXPECT_TRUE(status == 1000 || status == 1001 || status == 1002) << cut << ": " << status;
    }
    // A fixed seed gives the same noise in each run, so a failure can be repeated. The value
    // carries on from round to round, which makes the 50 texts differ.
    std::uint32_t seed = 12345;
    for (int round = 0; round < 50; ++round) {
        std::string noise = sattest::Header(700);
        for (int i = 0; i < 200; ++i) {
            // Unsigned arithmetic wraps modulo 2^32 by definition. The top byte is used because
            // the low bits of such a generator repeat after short periods.
            seed = seed * 1664525u + 1013904223u;
            noise += static_cast<char>(seed >> 24);
        }
        qxtest::KeepLogger logger;
        sattr::Delivered back;
        long const status = sattr::ReadSat(noise, back, logger);
        // Success is 1000 and failures have numbers of their own, so 0 would mean that no status
        // was set.
        EXPECT_NE(0, status);
    }
    // The first number, 99999999999, does not fit a 32-bit integer, whose largest value is
    // 2147483647; it ends in 1001 without a warning. The self-reference ends in 1001 as well, but
    // is warned of once.
    struct Case {
        char const* records;
        long status;
        int warnings;
    } const cases[] = {
        // A sequence number beyond the range of record numbers.
        {"-99999999999 point $-1 -1 $-1 1 2 3 #\nEnd-of-ACIS-data \n", 1001, 0},
        // A subtype that refers to itself: the record is kept empty, and the
        // file delivers nothing.
        {"-0 intcurve-curve $-1 -1 $-1 forward { ref 0 } I I #\nEnd-of-ACIS-data \n", 1001, 1},
    };
    for (Case const& c : cases) {
        qxtest::KeepLogger logger;
        sattr::Delivered back;
        EXPECT_EQ(c.status, sattr::ReadSat(sattest::Header(700) + c.records, back, logger)) << c.records;
        EXPECT_EQ(c.warnings, static_cast<int>(logger.AtSeverity(4).size())) << c.records;
    }
}

} // namespace

namespace {

// Every input the SAT fuzz target keeps is translated to the end: each gives
// a status, and the bodies written by the exporter come back as objects.
TEST(SatImportFuzzInputs, KeptInputsTranslate)
{
    std::vector<std::string> paths = qxtest::FilesIn(std::string(GK_TEST_DATA_DIR) + "/sat_fuzz");
    // With an empty directory the loop would check nothing, so that is made a failure of its own.
    ASSERT_FALSE(paths.empty());
    int bodies = 0;
    for (std::string const& path : paths) {
        qxtest::KeepLogger logger;
        sattr::Delivered back;
        long const status = sattr::ReadSat(qxtest::ReadWholeFile(path), back, logger);
        EXPECT_NE(0, status) << path;
        // Inputs whose file name starts with body- must read with full success; the others need
        // only return a status.
        if (path.find("/body-") != std::string::npos) {
            EXPECT_EQ(1000, status) << path;
            bodies += static_cast<int>(back.breps.size() + back.curves.size());
        }
    }
    // The total covers the B-reps and curves of all body- inputs together, so adding or removing
    // such a file means changing this number.
    EXPECT_EQ(3, bodies);
}

} // namespace

// An importer out of memory ends the walk with 1002: the bodies after it were
// never given, and a read that went on would report success without them.
// Other refusals let the walk go on to the next body.
TEST_F(SatImport, AnImporterOutOfMemoryEndsTheWalk)
{
    std::string const text = satimport::CubesText({1.0, 2.0, 3.0});
    // Answers the first B-rep with the chosen status and does not store it, whatever that status
    // is; later ones go to the recorder's Keep.
    struct Refusing : satimport::Recorder {
        long PassBrep(QxAbstractIdentifier const& id, QxSpxBrep const* b) override
        {
            ++asked;
            return asked == 1 ? answer : Keep(id, b);
        }
        long answer = 1000;
        int asked = 0;
    };
    // With 1000 and 1077 all three bodies are offered and two are kept, since the first is never
    // stored. With 1002 the walk stops after one offer, keeps nothing and returns 1002 itself.
    struct Case {
        long answer;
        long walk;
        int asked;
        std::size_t kept;
    } const cases[] = {{1000, 1000, 3, 2}, {1077, 1000, 3, 2}, {1002, 1002, 1, 0}};
    for (Case const& c : cases) {
        QxSatFile file;
        ASSERT_EQ(1000, sattest::ReadText(text, file));
        qxtest::KeepLogger logger;
        Refusing importer;
        importer.answer = c.answer;
        QxSpxStack workspace;
        // The status is checked with EXPECT, so the counts of a failing case are still reported
        // and show how far the walk went.
        EXPECT_EQ(c.walk, satimport::Deliver(file, importer, logger, workspace())) << c.answer;
        EXPECT_EQ(c.asked, importer.asked) << c.answer;
        EXPECT_EQ(c.kept, importer.objects.size()) << c.answer;
    }
}
