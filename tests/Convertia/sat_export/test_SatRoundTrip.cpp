// Neutral objects written as SAT text and read back: counts, vertices and
// surfaces kept; the header, numbering and attribute records the writer
// gives.

#include "sat/SatTestSupport.h"
#include "support/SatTranslation.h"
#include "support/TemporaryDirectoryTest.h"

#include <cfloat>
#include <clocale>
#include <cmath>
#include <functional>

namespace {

using neutral_test::P;

class SatRoundTrip : public qxtest::InTemporaryDirectory {
protected:
    SatRoundTrip() : InTemporaryDirectory("sat_roundtrip", "QxSpxSat.msg") {}
};

// Reads written text into an image, failing the test when it does not read.
void Image(std::string const& text, QxSatFile& file) { ASSERT_EQ(1000, sattest::ReadText(text, file)) << text; }

TEST_F(SatRoundTrip, CubeKeepsItsCountsVerticesAndPlanes)
{
    QxStdAutoPtr<QxSpxBrep> cube(sattr::NewCube(2.0));
    std::string text;
    // The three lists are B-reps, free curves and free surfaces. Raw pointers are passed, so the
    // cube must outlive the call.
    ASSERT_EQ(1000, sattr::WriteSat({cube.get()}, {}, {}, text));
    qxtest::KeepLogger logger;
    sattr::Delivered back;
    ASSERT_EQ(1000, sattr::ReadSat(text, back, logger)) << text;
    ASSERT_EQ(1u, back.breps.size()) << text;
    EXPECT_EQ((std::vector<unsigned int>{6, 12, 8}), sattr::Counts(back.breps[0]));
    QxSpxSolidComponents const& before = cube->GetComponents();
    QxSpxSolidComponents const& after = back.breps[0]->GetComponents();
    // Vertices are written in the order the faces first reach them, so they
    // are compared as sets.
    for (std::uint32_t i = 0; i < after.GetNumberVertices(); ++i) {
        // Starting from DBL_MAX lets the first distance replace it, whatever its size. The counts
        // were compared above, so only positions are left to check here.
        double nearest = DBL_MAX;
        for (std::uint32_t j = 0; j < before.GetNumberVertices(); ++j)
            nearest = std::min(nearest, Distance(after.GetVertex(i), before.GetVertex(j)));
        EXPECT_LE(nearest, 1e-12) << "vertex " << i;
    }
    // Faces keep their order; each one's surface stays on its plane and
    // covers its side of the cube.
    ASSERT_EQ(6u, after.GetNumberFaces());
    for (std::uint32_t f = 0; f < 6; ++f) {
        // Only the original is cast to a plane. The surface read back may be of another class, so
        // it is judged by the points it evaluates to and not by its type.
        QxSpxPlane const* plane = dynamic_cast<QxSpxPlane const*>(before.GetFace(f)->p_surface);
        ASSERT_NE(nullptr, plane);
        QxSpxSurface const* read = after.GetFace(f)->p_surface;
        double u0, u1, v0, v1;
        ASSERT_EQ(1000, read->GetParameterRange(u0, u1, v0, v1));
        // Steps 0 to 4 over 4 give five samples that include both ends of each range. The double
        // factor is multiplied by i before the division, so nothing is lost to integer division.
        for (int i = 0; i < 5; ++i)
            for (int j = 0; j < 5; ++j) {
                point p;
                ASSERT_EQ(1000, read->Evaluate(u0 + (u1 - u0) * i / 4, v0 + (v1 - v0) * j / 4, p));
                double u, v, w;
                // In the plane's own system w is the signed distance from the plane; u and v are
                // free to differ, as the surface may be parameterized in another way.
                ASSERT_EQ(1000, plane->GetSystem().GlobalToLocal(p, u, v, w));
                EXPECT_NEAR(0.0, w, 1e-9) << "face " << f;
            }
    }
}

// The text is the same whatever the caller's locale: a decimal comma must
// neither be written nor break the reading.
TEST_F(SatRoundTrip, DecimalCommaLocaleChangesNothing)
{
    char const* comma = sattest::DecimalCommaLocale();
    if (!comma)
        GTEST_SKIP() << "no decimal-comma locale installed";
    QxStdAutoPtr<QxSpxBrep> cube(sattr::NewCube(0.5));
    std::string plain;
    ASSERT_EQ(1000, sattr::WriteSat({cube.get()}, {}, {}, plain));
    // The name is copied into a string because a later setlocale call may overwrite the buffer
    // that the returned pointer refers to.
    std::string const previous = std::setlocale(LC_NUMERIC, nullptr);
    ASSERT_NE(nullptr, std::setlocale(LC_NUMERIC, comma));
    std::string text;
    // The two results are only kept here and asserted after the locale is restored. An ASSERT that
    // failed in between would return at once and leave the decimal comma set for the tests that
    // follow.
    long const written = sattr::WriteSat({cube.get()}, {}, {}, text);
    qxtest::KeepLogger logger;
    sattr::Delivered back;
    long const read = sattr::ReadSat(text, back, logger);
    std::setlocale(LC_NUMERIC, previous.c_str());
    ASSERT_EQ(1000, written);
    ASSERT_EQ(1000, read);
    // Only the date may differ.
    auto const afterDate = [](std::string const& t) { return t.substr(t.find('\n', t.find('\n') + 1)); };
    // The lambda finds the first line break, then the next one, and keeps the text from there on.
    // This drops the first two header lines, the second of which holds the date, and compares all
    // the rest.
    EXPECT_EQ(afterDate(plain), afterDate(text));
    ASSERT_EQ(1u, back.breps.size());
    EXPECT_EQ((std::vector<unsigned int>{6, 12, 8}), sattr::Counts(back.breps[0]));
}

TEST_F(SatRoundTrip, BSplineFaceKeepsItsSurface)
{
    QxSpxStack workspace;
    // The corners lie on z = xy, for instance z = 0.25 at the middle of the patch, so the surface
    // is truly curved and no plane could stand in for it.
    double const corners[4][4] = {{0, 0, 0, -DBL_MAX}, {0, 1, 0, -DBL_MAX}, {1, 0, 0, -DBL_MAX}, {1, 1, 1, -DBL_MAX}};
    QxStdAutoPtr<QxSpxSurface> patch(neutral_test::NewBilinearSurface(workspace(), corners));
    std::string text;
    ASSERT_EQ(1000, sattr::WriteSat({}, {}, {patch.get()}, text));
    qxtest::KeepLogger logger;
    sattr::Delivered back;
    ASSERT_EQ(1000, sattr::ReadSat(text, back, logger)) << text;
    ASSERT_EQ(1u, back.breps.size());
    // The bare surface comes back as a B-rep of one face, bounded by its 4 sides and 4 corners.
    EXPECT_EQ((std::vector<unsigned int>{1, 4, 4}), sattr::Counts(back.breps[0]));
    EXPECT_LE(sattr::GridDistance(back.breps[0]->GetComponents().GetFace(0)->p_surface, patch.get()), 1e-9);
}

TEST_F(SatRoundTrip, CylinderPatchStaysOnItsCylinder)
{
    QxCoordinateSystem system;
    ASSERT_EQ(1000, system.SetStandardGlobalSystem());
    QxStdAutoPtr<QxSpxCylinder> cylinder(new QxSpxCylinder);
    ASSERT_EQ(1000, cylinder->SetCylinder(system, 3.0, 3.0, 2.0, 1.0));
    std::string text;
    ASSERT_EQ(1000, sattr::WriteSat({}, {}, {cylinder.get()}, text));
    qxtest::KeepLogger logger;
    sattr::Delivered back;
    ASSERT_EQ(1000, sattr::ReadSat(text, back, logger)) << text;
    ASSERT_EQ(1u, back.breps.size());
    QxSpxSolidComponents const& store = back.breps[0]->GetComponents();
    ASSERT_EQ(1u, store.GetNumberFaces());
    QxSpxSurface const* read = store.GetFace(0)->p_surface;
    double u0, u1, v0, v1;
    ASSERT_EQ(1000, read->GetParameterRange(u0, u1, v0, v1));
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) {
            point p;
            ASSERT_EQ(1000, read->Evaluate(u0 + (u1 - u0) * i / 4, v0 + (v1 - v0) * j / 4, p));
            // The cylinder stands on the global system, so its axis is the z axis and the
            // hypotenuse of x and y is the distance from it. This must be the radius 3 at every
            // sample, while z stays within 2 of the origin.
            EXPECT_NEAR(3.0, std::hypot(p.x, p.y), 1e-6);
            EXPECT_LE(std::fabs(p.z), 2.0 + 1e-9);
        }
}

// Closed and singular surfaces written as one-face bodies stay on their
// surfaces: the residual of each implicit equation over a 5 x 5 grid.
TEST_F(SatRoundTrip, SphereTorusAndConeWithApexStayOnTheirSurfaces)
{
    QxCoordinateSystem system;
    ASSERT_EQ(1000, system.SetStandardGlobalSystem());
    QxStdAutoPtr<QxSpxSphere> sphere(new QxSpxSphere);
    ASSERT_EQ(1000, sphere->SetSphere(system, 2.0));
    QxStdAutoPtr<QxSpxTorus> torus(new QxSpxTorus);
    ASSERT_EQ(1000, torus->SetTorus(system, 3.0, 1.0));
    QxStdAutoPtr<QxSpxCone> cone(new QxSpxCone);
    // Radius 1 at v = 0 and half angle 45 degrees: the apex is at v = -1.
    ASSERT_EQ(1000, cone->SetCone(system, 1.0, std::atan(1.0), -1.0, 0.0, 1.0));
    struct Case {
        char const* name;
        QxSpxSurface* surface;
        // Zero on the surface and growing away from it. For the torus the point (4, 0, 0) gives d
        // = 4 - 3 = 1 and a residual of 1 - 1 = 0; for the cone the apex (0, 0, -1) gives 0 - (1 -
        // 1) = 0.
        std::function<double(point const&)> residual;
    } const cases[] = {
        {"sphere", sphere.get(), [](point const& p) { return std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z) - 2.0; }},
        {"torus", torus.get(),
         [](point const& p) {
             // Signed distance in the xy plane from the centre circle of radius 3; together with z
             // it gives the distance to the middle of the tube, whose radius is 1.
             double const d = std::hypot(p.x, p.y) - 3.0;
             return std::sqrt(d * d + p.z * p.z) - 1.0;
         }},
        {"cone", cone.get(), [](point const& p) { return std::hypot(p.x, p.y) - (1.0 + p.z); }},
    };
    for (Case const& c : cases) {
        std::string text;
        ASSERT_EQ(1000, sattr::WriteSat({}, {}, {c.surface}, text)) << c.name;
        qxtest::KeepLogger logger;
        sattr::Delivered back;
        ASSERT_EQ(1000, sattr::ReadSat(text, back, logger)) << c.name;
        ASSERT_EQ(1u, back.breps.size()) << c.name;
        QxSpxSolidComponents const& store = back.breps[0]->GetComponents();
        ASSERT_EQ(1u, store.GetNumberFaces()) << c.name;
        QxSpxSurface const* read = store.GetFace(0)->p_surface;
        double u0, u1, v0, v1;
        // The range is asked of the surface that was read, since its parameterization need not
        // match that of the surface written.
        ASSERT_EQ(1000, read->GetParameterRange(u0, u1, v0, v1));
        for (int i = 0; i < 5; ++i)
            for (int j = 0; j < 5; ++j) {
                point p;
                ASSERT_EQ(1000, read->Evaluate(u0 + (u1 - u0) * i / 4, v0 + (v1 - v0) * j / 4, p));
                EXPECT_NEAR(0.0, c.residual(p), 1e-6) << c.name;
            }
    }
}

TEST_F(SatRoundTrip, HeaderDefaultsAndVersionOption)
{
    struct Case {
        int option;
        int version;
    } const cases[] = {{0, 500}, {700, 700}};
    for (Case const& c : cases) {
        QxStdAutoPtr<QxSpxBrep> cube(sattr::NewCube(1.0));
        std::string text;
        ASSERT_EQ(1000, sattr::WriteSat({cube.get()}, {}, {}, text, c.option));
        QxSatFile file;
        Image(text, file);
        QxSatHeader const& h = file.GetHeader();
        EXPECT_EQ(c.version, h.m_version);
        EXPECT_EQ(1, h.m_bodyCount);
        // The header's count must agree with the records actually present, so a writer that adds
        // records late has to settle this number last.
        EXPECT_EQ(static_cast<int>(file.GetNumberEntities()), h.m_recordCount);
        EXPECT_STREQ("Quorvex Translators", h.m_productId.c_str());
        EXPECT_STREQ("Quorvex SAT v1.2.5", h.m_acisVersion.c_str());
        // The usual C date text without its line break has 24 characters, as in "Thu Jan  1
        // 00:00:00 2026". Only the length is compared because the value changes with each run.
        EXPECT_EQ(24u, h.m_date.size());
        // The same -1 that SetUnits gives for QX_NO_UNITS.
        EXPECT_EQ(-1.0, h.m_units);
        EXPECT_EQ(1e-6, h.m_resabs);
        EXPECT_EQ(1e-10, h.m_resnor);
        EXPECT_EQ(0, h.m_flags);
    }
}

TEST_F(SatRoundTrip, BodiesComeFirstAndSharedEdgesArePartners)
{
    QxStdAutoPtr<QxSpxBrep> first(sattr::NewCube(1.0));
    QxStdAutoPtr<QxSpxBrep> second(sattr::NewCube(1.0));
    std::string text;
    ASSERT_EQ(1000, sattr::WriteSat({first.get(), second.get()}, {}, {}, text));
    QxSatFile file;
    Image(text, file);
    EXPECT_EQ(2, file.GetHeader().m_bodyCount);
    // Both bodies hold the lowest numbers, 0 and 1, ahead of all the topology below them, so a
    // body can be fetched by its place in the input list.
    ASSERT_NE(nullptr, QxSatEntityBody::Get(file, 0));
    ASSERT_NE(nullptr, QxSatEntityBody::Get(file, 1));
    // Per body 6 faces, 24 coedges, 12 edges, 8 vertices: no record is shared
    // between the two bodies even though their stores are alike.
    int edges = 0, vertices = 0, coedges = 0;
    for (QxSatData::Entry const* e = file.BeginData(); e != file.EndData(); ++e) {
        QxSatTypeTag const tag = e->second->GetType();
        // Each comparison adds 1 when it holds and 0 otherwise, so one pass keeps all three
        // counts.
        edges += tag == QX_SAT_ENTITY_EDGE;
        vertices += tag == QX_SAT_ENTITY_VERTEX;
        coedges += tag == QX_SAT_ENTITY_COEDGE;
        if (tag != QX_SAT_ENTITY_EDGE)
            continue;
        // The key of an entry is its record number, the same number that pointer fields such as
        // m_coedge hold.
        QxSatEntityEdge const* edge = QxSatEntityEdge::Get(file, static_cast<int>(e->first));
        QxSatEntityCoedge const* a = QxSatEntityCoedge::Get(file, edge->m_coedge);
        ASSERT_NE(nullptr, a);
        QxSatEntityCoedge const* b = QxSatEntityCoedge::Get(file, a->m_partner);
        ASSERT_NE(nullptr, b);
        // The partner pointers form a ring of two: from the edge's coedge a to b and from b back
        // to a. The two must run the edge in opposite directions, since each belongs to one of the
        // two faces that meet there.
        EXPECT_EQ(edge->m_coedge, b->m_partner);
        EXPECT_NE(a->m_sense, b->m_sense);
        QxSatEntityIntcurve const* curve = QxSatEntityIntcurve::Get(file, edge->m_curve);
        ASSERT_NE(nullptr, curve);
        QxSatSubtypeIntcur const* sub = static_cast<QxSatSubtypeIntcur const*>(curve->m_curve.m_subtype);
        EXPECT_EQ(QX_SAT_SUBTYPE_EXACTCUR, sub->GetType());
        // An edge of a cube lies on two faces, so its exact curve carries the surfaces of both.
        EXPECT_NE(nullptr, sub->m_surface1.get());
        EXPECT_NE(nullptr, sub->m_surface2.get());
    }
    // Twice the counts of one cube: 2 x 12 edges, 2 x 8 vertices and 2 x 6 x 4 coedges. Sharing
    // between the equal cubes would give smaller numbers.
    EXPECT_EQ(24, edges);
    EXPECT_EQ(16, vertices);
    EXPECT_EQ(48, coedges);
}

TEST_F(SatRoundTrip, AttributeChainOfColourNameAndComment)
{
    QxStdAutoPtr<QxSpxBrep> cube(sattr::NewCube(1.0));
    // The neutral colour runs from 0 to 100 and the SAT record from 0 to 1, so 50, 100, 0 is
    // written as 0.5, 1, 0.
    cube->AddAttribute(new QxSpxColor(50.0, 100.0, 0.0));
    QxSpxNameProperty* name = new QxSpxNameProperty;
    ASSERT_EQ(1000, name->SetName(QxStdString("skipped")));
    cube->AddAttribute(name);
    QxSpxCommentProperty* comment = new QxSpxCommentProperty;
    ASSERT_EQ(1000, comment->SetComment(QxStdString("a{b}c~d#e$f@g")));
    cube->AddAttribute(comment);
    std::string text;
    ASSERT_EQ(1000, sattr::WriteSat({cube.get()}, {}, {}, text));
    QxSatFile file;
    Image(text, file);
    QxSatEntityBody const* body = QxSatEntityBody::Get(file, 0);
    ASSERT_NE(nullptr, body);
    QxSatEntityColor const* color = QxSatEntityColor::Get(file, body->m_attrib);
    ASSERT_NE(nullptr, color);
    EXPECT_EQ(0.5, color->m_red);
    EXPECT_EQ(1.0, color->m_green);
    EXPECT_EQ(0.0, color->m_blue);
    // The value -1 is the null pointer that ends the chain, here before the first attribute; the
    // owner 0 is the record number of the body.
    EXPECT_EQ(-1, color->m_previousAttrib);
    EXPECT_EQ(0, color->m_owner);
    // The comment follows the colour directly. The name added between them gets no record, and the
    // links close over the gap.
    QxSatEntityQXComment const* written = QxSatEntityQXComment::Get(file, color->m_nextAttrib);
    ASSERT_NE(nullptr, written);
    // Each reserved character becomes a tilde and a digit: { is ~2, } is ~1, # is ~4, $ is ~3 and
    // @ is ~5. The tilde itself has to become ~0, or the reader could not tell it from the start
    // of a code.
    EXPECT_STREQ("a~2b~1c~0d~4e~3f~5g", written->m_comment.c_str());
    EXPECT_EQ(body->m_attrib, written->m_previousAttrib);
    EXPECT_EQ(-1, written->m_nextAttrib);

    // Read back, the body carries the colour and the decoded comment.
    qxtest::KeepLogger logger;
    sattr::Delivered back;
    ASSERT_EQ(1000, sattr::ReadSat(text, back, logger));
    ASSERT_EQ(1u, back.breps.size());
    int colours = 0;
    for (QxSpxAttribute const* a = back.breps[0]->GetFirstAttribute(); a; a = a->GetNextAttribute()) {
        // Type 1 is the colour and type 3, tested below, the comment; the static casts rely on
        // these codes.
        if (a->GetType() == 1) {
            QxSpxColor const* c = static_cast<QxSpxColor const*>(a);
            EXPECT_DOUBLE_EQ(50.0, c->GetRed());
            EXPECT_DOUBLE_EQ(100.0, c->GetGreen());
            ++colours;
        }
        if (a->GetType() == 3)
            EXPECT_STREQ("a{b}c~d#e$f@g", static_cast<QxSpxCommentProperty const*>(a)->GetComment().c_str());
    }
    EXPECT_EQ(1, colours);
}

// Answers 2319 at the first tick.
class Aborting : public QxProgressTrackerInterface {
public:
    // Heartbeat answers success, so the abort can come from Tick alone.
    long Heartbeat() override { return 1000; }
    long Tick() override { return 2319; }
};

TEST_F(SatRoundTrip, TrackerAbortWritesNothing)
{
    QxStdAutoPtr<QxSpxBrep> cube(sattr::NewCube(1.0));
    Aborting tracker;
    std::string text;
    // The tracker's own code comes back unchanged as the result of the write. The output text
    // stays empty, with no partial file in it, while the log file is still made.
    EXPECT_EQ(2319, sattr::WriteSat({cube.get()}, {}, {}, text, 0, &tracker));
    EXPECT_EQ("", text);
    EXPECT_TRUE(Exists("QxSpxSat.msg"));
}

TEST_F(SatRoundTrip, FreeCurveIsAWireBodyByVersion)
{
    QxStdAutoPtr<QxSpxCurve> line(new QxSpxStraight(P(0, 0, 0), P(3, 4, 0)));
    struct Case {
        int version;
        bool shell;
    } const cases[] = {{106, false}, {107, true}, {700, true}};
    for (Case const& c : cases) {
        std::string text;
        ASSERT_EQ(1000, sattr::WriteSat({}, {line.get()}, {}, text, c.version));
        QxSatFile file;
        Image(text, file);
        QxSatEntityBody const* body = QxSatEntityBody::Get(file, 0);
        ASSERT_NE(nullptr, body) << c.version;
        QxSatEntityWire const* wire = nullptr;
        if (c.shell) {
            QxSatEntityLump const* lump = QxSatEntityLump::Get(file, body->m_lump);
            ASSERT_NE(nullptr, lump);
            QxSatEntityShell const* shell = QxSatEntityShell::Get(file, lump->m_shell);
            ASSERT_NE(nullptr, shell);
            wire = QxSatEntityWire::Get(file, shell->m_wire);
            ASSERT_NE(nullptr, wire);
            EXPECT_STREQ("out", wire->m_containment.c_str());
        } else {
            EXPECT_EQ(-1, body->m_lump);
            wire = QxSatEntityWire::Get(file, body->m_wire);
            ASSERT_NE(nullptr, wire);
        }
        QxSatEntityCoedge const* coedge = QxSatEntityCoedge::Get(file, wire->m_coedge);
        ASSERT_NE(nullptr, coedge);
        // A free wire lies on no surface, so its coedge has no parameter curve to point at.
        EXPECT_EQ(-1, coedge->m_pcurve);

        // Read back, the body is the curve from (0, 0, 0) to (3, 4, 0).
        qxtest::KeepLogger logger;
        sattr::Delivered back;
        ASSERT_EQ(1000, sattr::ReadSat(text, back, logger)) << text;
        // A wire body is delivered as a curve and not as a B-rep. Its ends are compared in order,
        // so a curve read back in the reverse direction would fail.
        ASSERT_EQ(1u, back.curves.size()) << c.version;
        point a, b;
        ASSERT_EQ(1000, back.curves[0]->GetEndPoints(a, b));
        neutral_test::ExpectPoint(P(0, 0, 0), a, 1e-12);
        neutral_test::ExpectPoint(P(3, 4, 0), b, 1e-12);
    }
}

// A void is written in the outer shell's lump, turned inside out: faces
// reversed, coedges in reverse order with inverted senses.
TEST_F(SatRoundTrip, CubeWithAVoid)
{
    QxSpxSolidComponents store;
    sattr::AddCubeFaces(store, 3.0);
    // The second call appends to the same store, so the outer cube holds faces 0 to 5 and the
    // inner one faces 6 to 11, as the two shells below use them.
    sattr::AddCubeFaces(store, 1.0, 1.0);
    QxSpxShell outer(store);
    ASSERT_EQ(1000, outer.SetFaces(topology_support::Uses(
                        {{0, true}, {1, true}, {2, true}, {3, true}, {4, true}, {5, true}})));
    QxSpxShell inner(store);
    ASSERT_EQ(1000, inner.SetFaces(topology_support::Uses(
                        {{6, true}, {7, true}, {8, true}, {9, true}, {10, true}, {11, true}})));
    QxSpxBrep brep(store);
    QxStdVector<QxStdPair<QxSpxShell*, bool> > voids;
    // The inner shell uses its faces forward, just like the outer one; the false of the pair is
    // what turns the shell as a whole.
    voids.push_back(QxStdPair<QxSpxShell*, bool>(&inner, false));
    ASSERT_EQ(1000, QxFOIsOkay(voids));
    ASSERT_EQ(1000, brep.Create(&outer, true, voids));
    std::string text;
    ASSERT_EQ(1000, sattr::WriteSat({&brep}, {}, {}, text));
    QxSatFile file;
    Image(text, file);
    QxSatEntityLump const* lump = QxSatEntityLump::Get(file, QxSatEntityBody::Get(file, 0)->m_lump);
    ASSERT_NE(nullptr, lump);
    // There is a single lump, and the void is the second shell in its chain, reached through
    // m_nextShell.
    EXPECT_EQ(-1, lump->m_nextLump);
    QxSatEntityShell const* first = QxSatEntityShell::Get(file, lump->m_shell);
    ASSERT_NE(nullptr, first);
    QxSatEntityShell const* second = QxSatEntityShell::Get(file, first->m_nextShell);
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(-1, second->m_nextShell);
    // Follows the face chain of a shell until the null pointer -1 and collects the senses in that
    // order.
    auto const senses = [&](QxSatEntityShell const* shell) {
        std::vector<bool> out;
        for (int f = shell->m_face; f >= 0; f = QxSatEntityFace::Get(file, f)->m_nextFace)
            out.push_back(QxSatEntityFace::Get(file, f)->m_sense);
        return out;
    };
    // False is forward and true is reversed: the outer faces are kept as they are and all 6 faces
    // of the void are turned.
    EXPECT_EQ(std::vector<bool>(6, false), senses(first));
    EXPECT_EQ(std::vector<bool>(6, true), senses(second));

    qxtest::KeepLogger logger;
    sattr::Delivered back;
    ASSERT_EQ(1000, sattr::ReadSat(text, back, logger));
    ASSERT_EQ(1u, back.breps.size());
    // Two cubes that touch nowhere: 2 x 6 faces, 2 x 12 edges and 2 x 8 vertices, held in two
    // closed shells.
    EXPECT_EQ((std::vector<unsigned int>{12, 24, 16}), sattr::Counts(back.breps[0]));
    EXPECT_EQ(2u, back.breps[0]->GetClosedShells().size());
}

// SAT pairs the two coedges of an edge; a third one has no partner to take.
TEST_F(SatRoundTrip, EdgeUsedThreeTimesFails)
{
    QxSpxSolidComponents store;
    point const corners[5] = {P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), P(0, -1, 0), P(0, 0, 1)};
    for (point const& p : corners) {
        std::uint32_t index = 0;
        ASSERT_EQ(1000, store.AddVertex(p, index));
    }
    // All three triangles have the side from corner 0 to corner 1, so that one edge of the store
    // gets three uses. The first two lie in the xy plane on either side of it, the third stands
    // upright on it.
    sattr::AddPlanarFaceWithLines(store, {0, 1, 2}, P(0, 0, 0), P(0, 0, 1));
    sattr::AddPlanarFaceWithLines(store, {1, 0, 3}, P(0, 0, 0), P(0, 0, 1));
    sattr::AddPlanarFaceWithLines(store, {0, 1, 4}, P(0, 0, 0), P(0, -1, 0));
    ASSERT_EQ(3u, store.GetNumberFaces());
    QxSpxBrep brep(store);
    std::vector<QxSpxShell*> shells;
    QxStdVector<QxSpxShell*> list;
    // Each face gets an open shell of its own, and the B-rep is made from all three.
    for (std::uint32_t f = 0; f < 3; ++f) {
        QxSpxShell* shell = new QxSpxShell(store);
        ASSERT_EQ(1000, shell->SetFaces(topology_support::Uses({{f, true}})));
        list.push_back(shell);
        shells.push_back(shell);
    }
    ASSERT_EQ(1000, QxFOIsOkay(list));
    ASSERT_EQ(1000, brep.CreateOpenShell(list, true));
    // The shells remain this test's to delete. They are gone before the write, which works from
    // the B-rep and the store alone.
    for (QxSpxShell* shell : shells)
        delete shell;
    std::string text;
    // The third use makes the whole write fail with 1005, and the output stays empty instead of
    // holding the records made so far.
    EXPECT_EQ(1005, sattr::WriteSat({&brep}, {}, {}, text));
    EXPECT_EQ("", text);
}

TEST_F(SatRoundTrip, LoopOfVertexUsesIsLeftOutWithAWarning)
{
    QxSpxSolidComponents store;
    for (int k = 0; k < 5; ++k) {
        std::uint32_t index = 0;
        // The low bit of k is x and the next bit is y, so vertices 0 to 3 are (0,0), (1,0), (0,1)
        // and (1,1). Going round the square therefore takes the order 0, 1, 3, 2 below. Vertex 4
        // is its centre.
        ASSERT_EQ(1000, store.AddVertex(k < 4 ? P(k & 1, (k >> 1) & 1, 0) : P(0.5, 0.5, 0), index));
    }
    sattr::AddPlanarFaceWithLines(store, {0, 1, 3, 2}, P(0, 0, 0), P(0, 0, 1));
    // A second loop of one lone vertex, as an apex gives.
    std::uint32_t loop = 0;
    ASSERT_EQ(1000, store.AddLoop(loop));
    ASSERT_EQ(1000, store.AddLoopEdge(loop, false, 4, true));
    QxSpxSolidFace const* face = store.GetFace(0);
    QxStdVector<std::uint32_t> loops;
    loops.push_back(0);
    loops.push_back(loop);
    ASSERT_EQ(1000, QxFOIsOkay(loops));
    QxSpxSurface* copy = nullptr;
    // The new face needs a surface of its own, because face 0 stays in the store and keeps the one
    // it has.
    ASSERT_EQ(1000, face->p_surface->MakeCopy(copy));
    std::uint32_t index = 0;
    ASSERT_EQ(1000, store.AddNewFace(copy, true, true, loops, 0.001, index));
    QxSpxShell shell(store);
    // The shell uses only the new face, so the loop count below is not raised by face 0.
    ASSERT_EQ(1000, shell.SetFaces(topology_support::Uses({{index, true}})));
    QxSpxBrep brep(store);
    ASSERT_EQ(1000, brep.CreateOpenShell(static_cast<QxSpxShell const*>(&shell)));

    std::string text;
    ASSERT_EQ(1000, sattr::WriteSat({&brep}, {}, {}, text));
    EXPECT_NE(std::string::npos, Read("QxSpxSat.msg").find("Loop of vertex uses only is not written"));
    QxSatFile file;
    Image(text, file);
    int faceLoops = 0;
    for (QxSatData::Entry const* e = file.BeginData(); e != file.EndData(); ++e)
        faceLoops += e->second->GetType() == QX_SAT_ENTITY_LOOP;
    // The square's loop remains; the write succeeds although the vertex loop was dropped.
    EXPECT_EQ(1, faceLoops);
}

} // namespace

namespace {

// The list holds each distinct knot with its multiplicity, and both end knots count one less than
// in the vector. In the first case 0 occurs 4 times and is listed with 3, the inner 1 keeps its 1,
// and 2 goes from 4 to 3.
TEST(SatCreatorParts, KnotListsFromKnotVectors)
{
    struct Case {
        std::vector<double> knots;
        std::vector<std::pair<double, unsigned int> > list;
    } const cases[] = {
        {{0, 0, 0, 0, 1, 2, 2, 2, 2}, {{0, 3}, {1, 1}, {2, 3}}},
        {{0, 0, 1, 1}, {{0, 1}, {1, 1}}},
        {{0, 0, 0, 0.5, 1, 1, 1}, {{0, 2}, {0.5, 1}, {1, 2}}},
    };
    for (Case const& c : cases) {
        QxStdVector<QxStdPair<double, unsigned int> > list;
        // The first argument is the index of the last knot and not the number of knots: 8 for the
        // 9 knots of the first case.
        ASSERT_EQ(1000, FillInKnots(static_cast<long>(c.knots.size()) - 1, c.knots.data(), list));
        ASSERT_EQ(1000, QxFOIsOkay(list));
        std::vector<std::pair<double, unsigned int> > got;
        for (unsigned int i = 0; i < list.size(); ++i)
            got.emplace_back(list[i].first, list[i].second);
        EXPECT_EQ(c.list, got);
    }
}

TEST(SatCreatorParts, SingularityWordsUnitsAndSafeStrings)
{
    struct Case {
        bool low, high;
        char const* word;
    } const words[] = {{true, true, "both"}, {true, false, "low"}, {false, true, "high"}, {false, false, "none"}};
    for (Case const& c : words) {
        QxStdString word;
        ASSERT_EQ(1000, GetSingularityEnum(c.low, c.high, word));
        EXPECT_STREQ(c.word, word.c_str());
    }

    QxSatFile file;
    QxExportOptions options;
    QxSpxSatCreator creator(file, 0.0, options);
    ASSERT_EQ(1000, creator.SetUnits(QX_INCHES));
    // The header holds the length of one unit in millimetres, so an inch gives 25.4.
    EXPECT_DOUBLE_EQ(25.4, file.GetHeader().m_units);
    ASSERT_EQ(1000, creator.SetUnits(QX_NO_UNITS));
    EXPECT_EQ(-1.0, file.GetHeader().m_units);
    EXPECT_TRUE(creator.InterfaceRequiresSyncedUVCurves());

    // Appended to what the output held.
    QxStdString out("x");
    ASSERT_EQ(1000, QxSpxSatCreator::MakeSATSafeString(QxStdString("a{}~#$@b"), out));
    EXPECT_STREQ("xa~2~1~0~4~3~5b", out.c_str());
}

} // namespace
