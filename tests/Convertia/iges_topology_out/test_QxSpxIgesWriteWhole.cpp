// What the creator writes reads back as what it was given: an object is
// written whole or not at all, and geometry the reader accepts is written
// without loss.

#include "QxSpxIgesWrite.h"

#include "IgesTopologyFixtures.h"
#include "support/IgesRewrite.h"

#include <spx/iges.h>

#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

using namespace igestopo_test;

namespace {

class IgesWriteWhole : public ::testing::Test {
protected:
    IgesWriteWhole() : creator(file, 0.001) {}
    void SetUp() override { ASSERT_EQ(1000, creator.Prelude(QxStdString("whole.igs"))); }

    // A quadratic B-spline over [0, 2] whose middle knot has full
    // multiplicity: two parabolic arcs meeting at a corner in (2, 0, 0).
    QxSpxCURVE* NewCorneredSpline()
    {
        curve* c = nullptr;
        EXPECT_EQ(1000, MakeRawCurve(workspace(), c));
        EXPECT_EQ(0, U_curchk(c, 5, 2, 8, "test", workspace()));
        cpoint* points = nullptr;
        double* knots = nullptr;
        U_curpwu(c, &points, &knots);
        double const xy[6][2] = {{0, 0}, {1, 1}, {2, 0}, {2, 0}, {3, 1}, {4, 0}};
        for (int i = 0; i < 6; ++i)
            A_getcpt(xy[i][0], xy[i][1], 0.0, -DBL_MAX, &points[i]);
        double const k[9] = {0, 0, 0, 1, 1, 1, 2, 2, 2};
        for (int i = 0; i < 9; ++i)
            knots[i] = k[i];
        return new QxSpxCURVE(c, workspace());
    }

    // What a reader makes of the file model written so far.
    void ReadBack(igesrewrite::Collector& into)
    {
        EXPECT_EQ(1000, creator.Postlude());
        std::string text;
        ASSERT_EQ(1000, igesroundtrip::Write(file, text));
        ASSERT_EQ(1000, igesrewrite::ReadText(text, into));
    }

    QxSpxStack workspace;
    QxIgesFile file;
    QxSpxIgesCreator creator;
};

TEST_F(IgesWriteWhole, RefusedObjectLeavesNothingBehind)
{
    // The surface and the outer boundary are written before the hole, which
    // has no model-space curve, refuses the bounded surface.
    QxStdAutoPtr<QxSpxTrimmedSurface> plate(new QxSpxTrimmedSurface(NewPlane(0, 4, 0, 4), true));
    ASSERT_EQ(1000, plate->AddOuterTrimLoop(NewSquareLoop(0, 1, 3), true));
    ASSERT_EQ(1000, plate->AddTrimLoop(new QxSpxTrimLoop(nullptr, NewRectangle(0.25, 0.5, 0.25, 0.5, true), 2, true),
                                       true));
    plate->MarkTrimLoopsCorrectlyOriented();

    struct Case {
        char const* name;
        long (*write)(QxSpxIgesCreator&, QxSpxObject const*);
    };
    Case const cases[] = {
        {"exporter operation",
         [](QxSpxIgesCreator& c, QxSpxObject const* o) {
             return c.WriteTrimmedSurface(static_cast<QxSpxTrimmedSurface const*>(o));
         }},
        {"object dispatch",
         [](QxSpxIgesCreator& c, QxSpxObject const* o) {
             unsigned int de = 0;
             return c.WriteObject(o, 0, 0, de);
         }},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(1001, c.write(creator, plate.get()));
        EXPECT_EQ("", Types(file));
        EXPECT_EQ(1u, creator.GetCurrentDE());
        EXPECT_EQ(0.0, creator.GetExtent().xmax);
    }
    // The next object starts where the refused one did.
    QxSpxPoint point(P(1, 2, 3));
    ASSERT_EQ(1000, creator.WritePoint(&point));
    EXPECT_EQ("116/0", Types(file));
    EXPECT_EQ("116,1r,2r,3r", Params(file, 1));
}

TEST_F(IgesWriteWhole, SplineWithAFullMultiplicityKnotIsWrittenInPieces)
{
    // The reader accepts such knots; the writer cuts the curve at the corner
    // and keeps each arc exactly.
    QxStdAutoPtr<QxSpxCURVE> spline(NewCorneredSpline());
    unsigned int de = 0;
    ASSERT_EQ(1000, creator.WriteCurve(spline.get(), false, 0, 0, de));
    EXPECT_EQ("126/0 126/0 102/0", Types(file));
    EXPECT_EQ("126,2,2,0,0,1,0,0r,0r,0r,1r,1r,1r,1r,1r,1r,0r,0r,0r,1r,1r,0r,2r,0r,0r,0r,1r,0r,0r,0r",
              Params(file, 1));
    EXPECT_EQ("126,2,2,0,0,1,0,1r,1r,1r,2r,2r,2r,1r,1r,1r,2r,0r,0r,3r,1r,0r,4r,0r,0r,1r,2r,0r,0r,0r",
              Params(file, 3));
    EXPECT_EQ("102,2,1,3", Params(file, 5));
}

TEST_F(IgesWriteWhole, ExactSurfacesKeepTheirParametersAndTheirTrims)
{
    // Each surface is trimmed by a parameter-space square inside its range;
    // the trimmed surface read back evaluates where the original does.
    QxStdAutoPtr<QxSpxCURVE> spline(NewCorneredSpline());
    QxStdAutoPtr<QxSpxCurve> slanted(new QxSpxStraight(P(1, 0, 0), P(2, 0, 1)));
    QxSpxSurfaceOfRevolution* revolved = new QxSpxSurfaceOfRevolution;
    ASSERT_EQ(1000, revolved->Create(P(0, 0, 0), P(0, 0, 1), slanted.get(), 0.0, 1.5707963267948966));
    QxSpxTabulatedCylinder* tabulated = new QxSpxTabulatedCylinder;
    ASSERT_EQ(1000, tabulated->CreateVector(spline.get(), P(0, 0, 3), 0.0, 1.0));
    struct Case {
        char const* entity;
        QxSpxSurface* surface;
    };
    Case const cases[] = {{"120/0", revolved}, {"122/0", tabulated}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.entity);
        double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
        ASSERT_EQ(1000, c.surface->GetParameterRange(u0, u1, v0, v1));
        double const du = (u1 - u0) / 4, dv = (v1 - v0) / 4;
        QxStdAutoPtr<QxSpxTrimmedSurface> face(new QxSpxTrimmedSurface(c.surface, true));
        ASSERT_EQ(1000, face->AddOuterTrimLoop(
                            new QxSpxTrimLoop(nullptr, NewRectangle(u0 + du, u1 - du, v0 + dv, v1 - dv), 1, true), true));
        ASSERT_EQ(1000, creator.WriteTrimmedSurface(face.get()));
        EXPECT_NE(std::string::npos, Types(file).find(c.entity)) << Types(file);
        igesrewrite::Collector back;
        ReadBack(back);
        ASSERT_EQ(1u, back.counts.trimmedSurfaces);
        QxSpxTrimmedSurface const* read = static_cast<QxSpxTrimmedSurface const*>(back.flat.back().get());
        igesrewrite::Comparison compare(1e-9);
        compare.Trimmed(face.get(), read, "face");
        EXPECT_EQ(std::vector<std::string>(), compare.problems);
        file.RemoveEntitiesFrom(1);
        creator.SetCurrentDE(1);
    }
}

// A sheet: the square [0, 4]^2 on the patch S(u, v) = (4u, 4v, 0), or on
// the patch inverted; each edge use carries its side of the unit parameter
// square. The face does not claim its first loop outer, as a face read
// from a file does not.
QxSpxBrep* NewSquareSheet(stacks* workspace, bool inverted)
{
    QxSpxSolidComponents store;
    double const corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (auto const& c : corners) {
        std::uint32_t vertex = 0;
        EXPECT_EQ(1000, store.AddVertex(P(4 * c[0], 4 * c[1], 0), vertex));
    }
    std::uint32_t loop = 0;
    EXPECT_EQ(1000, store.AddLoop(loop));
    for (std::uint32_t k = 0; k < 4; ++k) {
        std::uint32_t edge = 0;
        bool forward = false;
        EXPECT_EQ(1000, store.FindOrAddStraightEdge(k, (k + 1) % 4, 0.001, edge, forward));
        QxStdVector<QxSpxCurve*> side;
        side.push_back(new QxSpxStraight(P(corners[k][0], corners[k][1], 0),
                                         P(corners[(k + 1) % 4][0], corners[(k + 1) % 4][1], 0)));
        EXPECT_EQ(1000, QxFOIsOkay(side));
        EXPECT_EQ(1000, store.AddLoopEdge(loop, true, edge, forward, side, true));
    }
    QxStdAutoPtr<QxSpxSurface> surface(NewPatch(workspace));
    if (inverted)
        EXPECT_EQ(1000, QxSpxInvertedSurface::InvertSurface(surface));
    std::uint32_t face = 0;
    EXPECT_EQ(1000, store.AddNewFace(surface.release(), true, false, Indices({loop}), 0.001, face));
    QxStdVector<QxSpxShell*> shells;
    shells.push_back(NewShell(store, {{face, true}}));
    EXPECT_EQ(1000, QxFOIsOkay(shells));
    QxSpxBrep* sheet = new QxSpxBrep(store);
    EXPECT_EQ(1000, sheet->CreateOpenShell(shells, false));
    return sheet;
}

TEST_F(IgesWriteWhole, FaceLoopsKeepTheParameterSpaceCurvesOfTheirEdgeUses)
{
    QxStdAutoPtr<QxSpxBrep> sheet(NewSquareSheet(workspace(), false));
    ASSERT_EQ(1000, creator.WriteBrep(sheet.get()));
    std::vector<unsigned int> const loops = DEsOfType(file, 508);
    ASSERT_EQ(1u, loops.size());
    std::string const params = Params(file, loops[0]);
    std::vector<unsigned int> const lines = DEsOfType(file, 110);
    ASSERT_EQ(8u, lines.size()) << "four edges and four parameter-space sides";
    // Vertex list 1, edges 3 to 9, edge list 11, the patch 13, the sides 15 to 21; each
    // use: edge, list, index, sense, K = 1, not isoparametric, its side.
    EXPECT_EQ("508,4,0,11,1,1,1,0,15,0,11,2,1,1,0,17,0,11,3,1,1,0,19,0,11,4,1,1,0,21", params);
    for (std::size_t k = 4; k < 8; ++k)
        EXPECT_EQ(5, Entry(file, lines[k]).entityUseFlag);

    igesrewrite::Collector back;
    ReadBack(back);
    ASSERT_EQ(1u, back.counts.breps);
    ASSERT_EQ(1u, back.flat.size());
    QxSpxTrimmedSurface const* read = static_cast<QxSpxTrimmedSurface const*>(back.flat[0].get());
    ASSERT_EQ(1u, read->GetTrimLoops().size());
    QxSpxCurve const* parameterSpace = read->GetTrimLoops()[0]->GetParameterSpaceLoop();
    ASSERT_NE(nullptr, parameterSpace);
    point start, end;
    ASSERT_EQ(1000, parameterSpace->GetEndPoints(start, end));
    neutral_test::ExpectPoint(P(0, 0, 0), start);
    neutral_test::ExpectPoint(P(0, 0, 0), end);
}

// The parameter and directory lines of a written file: its text without the
// date stamps of the global section.
std::string Entities(std::string const& text)
{
    std::string kept, line;
    for (char ch : text) {
        if (ch != '\n') {
            line += ch;
            continue;
        }
        if (line.size() > 72 && (line[72] == 'D' || line[72] == 'P'))
            kept += line + '\n';
        line.clear();
    }
    return kept;
}

// The entity lines of the file written from the object, and of that file
// read back and written again.
void WriteTwice(QxSpxObject* object, std::string& once, std::string& twice)
{
    igesrewrite::Collector made;
    made.top.emplace_back(object);
    igesrewrite::Written const first = igesrewrite::Write(made, "once.igs");
    ASSERT_EQ(1000, first.status);
    igesrewrite::Collector back;
    ASSERT_EQ(1000, igesrewrite::ReadText(first.text, back));
    ASSERT_EQ(1u, back.top.size());
    igesrewrite::Written const second = igesrewrite::Write(back, "once.igs");
    ASSERT_EQ(1000, second.status);
    once = Entities(first.text);
    twice = Entities(second.text);
}
TEST_F(IgesWriteWhole, RationalSplinesReadBackAreWrittenAgainAsTheSameText)
{
    // Made as the reader makes them, with weights other than one and, in the
    // windowed cases, a window cut out by knot insertion.
    double knots[] = {0, 0, 0, 1, 2, 2, 2};
    double curveWeights[] = {1, 0.3, 0.7, 1};
    point curvePoles[] = {{0, 0, 0}, {1, 2, 0}, {3, 2, 1}, {4, 0, 0}};
    double rowWeights[2][4] = {{1, 0.3, 0.7, 1}, {0.9, 0.6, 0.7, 1.3}};
    point rowPoles[2][4] = {{{0, 0, 0}, {1, 2, 0}, {3, 2, 1}, {4, 0, 0}},
                            {{0, 0, 3}, {1, 2, 3}, {3, 2, 4}, {4, 0, 3}}};
    double* weights[2] = {rowWeights[0], rowWeights[1]};
    point* poles[2] = {rowPoles[0], rowPoles[1]};
    double linear[] = {0, 0, 1, 1};
    struct Case {
        char const* name;
        bool surface;
        double v0, v1;
    };
    Case const cases[] = {{"126 whole", false, 0, 2},
                          {"126 window", false, 0.5, 1.5},
                          {"128 whole", true, 0, 2},
                          {"128 window", true, 0.25, 1.75}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        double const range[2] = {c.v0, c.v1};
        double const full[2] = {0, 1};
        QxSpxObject* made = nullptr;
        if (c.surface) {
            surface* record = nullptr;
            ASSERT_EQ(1000, MakeRawSurface(workspace(), record));
            ASSERT_EQ(0, N_igs128(1, 3, 1, 2, linear, knots, weights, poles, full, range, record, workspace()));
            made = new QxSpxSURFACE(record, workspace());
        } else {
            curve* record = nullptr;
            ASSERT_EQ(1000, MakeRawCurve(workspace(), record));
            ASSERT_EQ(0, N_igs126(3, 2, knots, curveWeights, curvePoles, range, record, workspace()));
            made = new QxSpxCURVE(record, workspace());
        }
        std::string once, twice;
        WriteTwice(made, once, twice);
        EXPECT_EQ(once, twice);
    }
}

TEST_F(IgesWriteWhole, SurfaceReadOnAWindowIsWrittenWholeWithItsWindow)
{
    // S(u, v) = (u, v, 0) over [0, 4] x [0, 1], read with the window
    // [1, 3] x [0.25, 0.75] as the reader makes it.
    double knotsU[] = {0, 0, 4, 4};
    double knotsV[] = {0, 0, 1, 1};
    point rowPoles[2][2] = {{{0, 0, 0}, {0, 1, 0}}, {{4, 0, 0}, {4, 1, 0}}};
    point* poles[2] = {rowPoles[0], rowPoles[1]};
    double const wholeU[2] = {0, 4}, wholeV[2] = {0, 1};
    double const windowU[2] = {1, 3}, windowV[2] = {0.25, 0.75};
    surface* cut = nullptr;
    surface* whole = nullptr;
    ASSERT_EQ(1000, MakeRawSurface(workspace(), cut));
    ASSERT_EQ(1000, MakeRawSurface(workspace(), whole));
    ASSERT_EQ(0, N_igs128(1, 1, 1, 1, knotsU, knotsV, nullptr, poles, windowU, windowV, cut, workspace()));
    ASSERT_EQ(0, N_igs128(1, 1, 1, 1, knotsU, knotsV, nullptr, poles, wholeU, wholeV, whole, workspace()));
    QxSpxSURFACE* read = new QxSpxSURFACE(cut, workspace());
    read->SetWholeSurface(whole);
    QxStdAutoPtr<QxSpxSurface> kept(read);

    unsigned int de = 0;
    ASSERT_EQ(1000, creator.WriteObject(read, 0, 0, de));
    EXPECT_EQ("128,1,1,1,1,0,0,1,0,0,0r,0r,4r,4r,0r,0r,1r,1r,1r,1r,1r,1r,0r,0r,0r,4r,0r,0r,0r,1r,0r,4r,1r,0r,1r,3r,"
              "0.25r,0.75r",
              Params(file, de));
    igesrewrite::Collector back;
    ReadBack(back);
    ASSERT_EQ(1u, back.flat.size());
    QxSpxSURFACE const* again = dynamic_cast<QxSpxSURFACE const*>(back.flat[0].get());
    ASSERT_NE(nullptr, again);
    ASSERT_NE(nullptr, again->GetWholeSurface());
    igesrewrite::Comparison compare(1e-12);
    compare.Surfaces(read, again, "surface");
    EXPECT_EQ(std::vector<std::string>(), compare.problems);
    double u0, u1, v0, v1;
    U_surpar(again->GetWholeSurface(), &u0, &u1, &v0, &v1);
    EXPECT_EQ(0.0, u0);
    EXPECT_EQ(4.0, u1);
    EXPECT_EQ(0.0, v0);
    EXPECT_EQ(1.0, v1);
}

TEST_F(IgesWriteWhole, PlacedArcReadBackIsWrittenAgainAsTheSameText)
{
    // A circle from a quarter angle, placed by a rotation given to eight
    // digits as files give them: its radius and its end points at the
    // quarter angle must not move in their last digits.
    QxSpxCircle* circle = new QxSpxCircle;
    ASSERT_EQ(1000, circle->SetCircle(20.0, 21.21320344, 50.0, 21.21320344, 40.0, 21.21320344, 40.0));
    double const c = 0.70710678;
    double const rotation[9] = {c, 0, -c, 0, -1, 0, -c, 0, -c};
    rmatrix* placement = nullptr;
    ASSERT_EQ(1000, MakeRawTransform(workspace(), placement));
    ASSERT_EQ(0, N_igs124(rotation, 1, 2, 3, placement, workspace()));
    ASSERT_EQ(1000, circle->Transform(placement));
    std::string once, twice;
    WriteTwice(circle, once, twice);
    EXPECT_NE(std::string::npos, once.find("100,0.,0.,0.,0.,")) << once;
    EXPECT_EQ(once, twice);
}

TEST_F(IgesWriteWhole, BrepReadBackIsWrittenAgainAsTheSameText)
{
    // The face on the inverted patch is written on the patch with its loop
    // reversed; read back, its edges keep the numbers of their list.
    for (bool const inverted : {false, true}) {
        SCOPED_TRACE(inverted ? "inverted" : "plain");
        std::string once, twice;
        WriteTwice(NewSquareSheet(workspace(), inverted), once, twice);
        EXPECT_EQ(once, twice);
    }
}

TEST_F(IgesWriteWhole, SolidOfAnOpenShellIsWrittenBackAsTheSolid)
{
    // A file's solid whose shell does not close reads as a B-rep of that open
    // shell, marked as the solid's: it goes back as a 186 over its shell, not
    // as a subfigure of open shells, and reads back as it was.
    for (bool const orientation : {true, false}) {
        SCOPED_TRACE(orientation);
        QxSpxBrep* sheet = NewSquareSheet(workspace(), false);
        sheet->MarkReadAsSolid(orientation);
        unsigned int de = 0;
        ASSERT_EQ(1000, creator.WriteObject(sheet, 0, 0, de));
        std::string const types = Types(file);
        EXPECT_EQ(std::string::npos, types.find("308/")) << types;
        EXPECT_EQ("514/1 186/0", types.substr(types.size() - 11)) << types;
        std::vector<unsigned int> const shells = DEsOfType(file, 514);
        ASSERT_EQ(1u, shells.size());
        EXPECT_EQ("186," + std::to_string(shells[0]) + (orientation ? ",1,0" : ",0,0"), Params(file, de));
        file.RemoveEntitiesFrom(1);
        creator.SetCurrentDE(1);

        std::string once, twice;
        WriteTwice(sheet, once, twice);
        EXPECT_NE(std::string::npos, once.find("     186 ")) << once;
        EXPECT_EQ(once, twice);
    }
}

TEST_F(IgesWriteWhole, BoundedSurfaceOnAPlaneReadBackIsWrittenAgainAsOne)
{
    // The plane goes out as a B-spline, on which one oriented loop is
    // ordered only by inference: read back, it must not turn into a 144. Its
    // boundary goes out as one composite, which must read back as the lines
    // it was made of rather than as a composite within the loop's composite.
    QxSpxTrimmedSurface* plate = new QxSpxTrimmedSurface(NewPlane(0, 4, 0, 4), true);
    ASSERT_EQ(1000, plate->AddTrimLoop(NewSquareLoop(0, 1, 2, false, false), true));
    plate->MarkTrimLoopsCorrectlyOriented();
    std::string once, twice;
    WriteTwice(plate, once, twice);
    EXPECT_NE(std::string::npos, twice.find("     143 "));
    EXPECT_EQ(once, twice);
}

// A point read from entity 45, which the file used both on its own and as
// the member of a definition instanced twice.
QxSpxPoint* NewReadPoint(double z)
{
    QxSpxPoint* p = new QxSpxPoint(1, 2, z);
    p->AddAttribute(new QxSpxIdProperty(new QxGTIgesIdentifier(45)));
    return p;
}

TEST_F(IgesWriteWhole, InstanceGraphIsWrittenAsRead)
{
    struct Case {
        char const* name;
        bool memberFirst;
    };
    for (Case const c : {Case{"independent entity first", false}, Case{"definition first", true}}) {
        SCOPED_TRACE(c.name);
        file.RemoveEntitiesFrom(1);
        QxSpxIgesCreator writer(file, 0.001);
        ASSERT_EQ(1000, writer.Prelude(QxStdString("graph.igs")));
        QxSpxAssembly* assembly = new QxSpxAssembly;
        ASSERT_EQ(1000, assembly->SetName(QxStdString("PART")));
        ASSERT_EQ(1000, assembly->AddObject(NewReadPoint(3)));
        QxStdAutoPtr<QxSpxAssemblyInstance> first(new QxSpxAssemblyInstance(assembly));
        QxStdAutoPtr<QxSpxAssemblyInstance> second(new QxSpxAssemblyInstance(assembly));
        QxStdAutoPtr<QxSpxPoint> alone(NewReadPoint(3));
        // Another entity's point at the same place, and entity 45 elsewhere
        // (another file's): both are objects of their own.
        QxStdAutoPtr<QxSpxPoint> twin(new QxSpxPoint(1, 2, 3));
        QxStdAutoPtr<QxSpxPoint> elsewhere(NewReadPoint(4));

        unsigned int de = 0;
        if (!c.memberFirst)
            ASSERT_EQ(1000, writer.WriteObject(alone.get(), 0, 0, de));
        ASSERT_EQ(1000, writer.WriteObject(first.get(), 0, 0, de));
        ASSERT_EQ(1000, writer.WriteObject(second.get(), 0, 0, de));
        if (c.memberFirst)
            ASSERT_EQ(1000, writer.WriteObject(alone.get(), 0, 0, de));
        ASSERT_EQ(1000, writer.WriteObject(twin.get(), 0, 0, de));
        ASSERT_EQ(1000, writer.WriteObject(elsewhere.get(), 0, 0, de));
        // One point for entity 45, independent as in its file; one definition
        // and two instances of it; then the twin and the other file's point.
        EXPECT_EQ("116/0 308/0 408/0 408/0 116/0 116/0", Types(file));
        EXPECT_EQ("308,0,'PART',1,1", Params(file, 3));
        EXPECT_EQ(0, Entry(file, 1).subordinateEntitySwitch);
    }
}

} // namespace
