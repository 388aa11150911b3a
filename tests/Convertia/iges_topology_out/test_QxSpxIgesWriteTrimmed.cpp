#include "QxSpxIgesWrite.h"

#include "IgesTopologyFixtures.h"
#include "support/IgesRewrite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace igestopo_test;

namespace {

double const kPi = 3.14159265358979323846;

// A closed square written as a composite: four lines, then the 102.
std::string const kSquare = "110/0 110/0 110/0 110/0 102/0";

class IgesTrimmedOut : public ::testing::Test {
protected:
    IgesTrimmedOut() : creator(file, 0.001) {}
    void SetUp() override { ASSERT_EQ(1000, creator.Prelude(QxStdString("trim.igs"))); }

    // The plate [0, 4]^2 with the hole [1, 2]^2 on the patch; the hole's loop
    // prefers parameter space (1). Ordered: the outer loop added as such.
    QxSpxTrimmedSurface* NewPatchPlate(bool ordered, bool oriented)
    {
        QxSpxTrimmedSurface* face = new QxSpxTrimmedSurface(NewPatch(workspace()), true);
        QxSpxTrimLoop* outer = NewSquareLoop(0, 1, 3);
        QxSpxTrimLoop* hole = NewSquareLoop(0.25, 0.5, 1, true);
        if (ordered) {
            EXPECT_EQ(1000, face->AddTrimLoop(hole, true));
            EXPECT_EQ(1000, face->AddOuterTrimLoop(outer, true));
        } else {
            EXPECT_EQ(1000, face->AddTrimLoop(outer, true));
            EXPECT_EQ(1000, face->AddTrimLoop(hole, true));
        }
        if (oriented)
            face->MarkTrimLoopsCorrectlyOriented();
        return face;
    }

    QxSpxStack workspace;
    QxIgesFile file;
    QxSpxIgesCreator creator;
};

TEST_F(IgesTrimmedOut, OrientedPlaneIsBoundedSurfaceWithModelSpaceBoundaries)
{
    // Oriented and ordered: the analytic plane still goes to 143.
    QxStdAutoPtr<QxSpxTrimmedSurface> plate(new QxSpxTrimmedSurface(NewPlane(0, 4, 0, 4), true));
    ASSERT_EQ(1000, plate->AddTrimLoop(NewSquareLoop(0.25, 0.5, 1, true), true));
    ASSERT_EQ(1000, plate->AddOuterTrimLoop(NewSquareLoop(0, 1, 3), true));
    plate->MarkTrimLoopsCorrectlyOriented();
    ASSERT_TRUE(plate->AreTrimLoopsCorrectlyOrdered());

    unsigned int de = 0;
    ASSERT_EQ(1000, creator.WriteTrimmedSurface(plate.get(), 0, 0, de));
    // A plane's parameters are not those of its NURBS form, so the boundaries
    // carry model-space curves only, and the plane goes out unbounded (108):
    // the receiving system trims it by those curves exactly.
    EXPECT_EQ("108/0 " + kSquare + " 141/0 " + kSquare + " 141/0 143/0", Types(file));
    EXPECT_EQ(27u, de);
    EXPECT_EQ("108,0r,0r,1r,0r,0,0r,0r,0r,0r", Params(file, 1));
    EXPECT_EQ("141,0,3,1,1,11,1,0", Params(file, 13));
    EXPECT_EQ("141,0,2,1,1,23,1,0", Params(file, 25)) << "parameter space preferred is 2 in a 141";
    EXPECT_EQ("143,0,1,2,13,25", Params(file, 27));
    EXPECT_EQ(1, Entry(file, 1).subordinateEntitySwitch);
    EXPECT_EQ(1, Entry(file, 13).subordinateEntitySwitch);
    EXPECT_EQ(0, Entry(file, 27).subordinateEntitySwitch);
}

TEST_F(IgesTrimmedOut, DiskOnATiltedPlaneGoesOutOnTheUnboundedPlaneAndReadsBack)
{
    // The disk of radius 10 about (1, 2, 3) in the plane of normal (1, 0, 1)/sqrt 2,
    // bounded in model space only, as a bounded surface read from a file is.
    double const h = std::sqrt(0.5);
    QxSpxPlane* plane = NewInfinitePlane(P(1, 2, 3), P(h, 0, h));
    QxSpxCircle* rim = new QxSpxCircle;
    ASSERT_EQ(1000, rim->SetCircle(P(1, 2, 3), P(0, 1, 0), P(-h, 0, h), 10.0, 0.0, 2 * kPi));
    QxStdAutoPtr<QxSpxTrimmedSurface> disk(new QxSpxTrimmedSurface(plane, true));
    ASSERT_EQ(1000, disk->AddOuterTrimLoop(new QxSpxTrimLoop(rim, nullptr, 2, true), true));
    disk->MarkTrimLoopsCorrectlyOriented();

    unsigned int de = 0;
    ASSERT_EQ(1000, creator.WriteTrimmedSurface(disk.get(), 0, 0, de));
    EXPECT_EQ("108/0 124/0 100/0 141/0 143/0", Types(file));
    // x + z = 4 through the plane's origin: coefficients whose normalising
    // gives back the same digits.
    EXPECT_EQ("108,1r,0r,1r,4r,0,1r,2r,3r,0r", Params(file, 1));
    EXPECT_EQ(1, Entry(file, 1).subordinateEntitySwitch);
    EXPECT_EQ("141,0,1,1,1,5,1,0", Params(file, 7)) << "model space only, preferred";
    EXPECT_EQ("143,0,1,1,7", Params(file, de));

    // Our own reader takes the disk back over the same plane and circle, and
    // writes it again as the same entities.
    ASSERT_EQ(1000, creator.Postlude());
    std::string text;
    ASSERT_EQ(1000, igesroundtrip::Write(file, text));
    igesrewrite::Collector back;
    ASSERT_EQ(1000, igesrewrite::ReadText(text, back));
    ASSERT_EQ(1u, back.counts.trimmedSurfaces);
    ASSERT_EQ(1u, back.top.size());
    QxSpxTrimmedSurface const* read = dynamic_cast<QxSpxTrimmedSurface const*>(back.top[0].get());
    ASSERT_NE(nullptr, read);
    QxSpxPlane const* readPlane = dynamic_cast<QxSpxPlane const*>(read->GetSurface());
    ASSERT_NE(nullptr, readPlane);
    point const& normal = readPlane->GetSystem().GetZAxis();
    EXPECT_NEAR(h, normal.x, 1e-15);
    EXPECT_NEAR(0.0, normal.y, 1e-15);
    EXPECT_NEAR(h, normal.z, 1e-15);
    EXPECT_NEAR(0.0, readPlane->DistanceToPlane(P(1, 2, 3)), 1e-14);
    ASSERT_EQ(1u, read->GetTrimLoops().size());
    // The boundary comes back as a chain of its one circle.
    QxSpxCompositeCurve const* chain =
        dynamic_cast<QxSpxCompositeCurve const*>(read->GetTrimLoops()[0]->GetModelSpaceLoop());
    ASSERT_NE(nullptr, chain);
    ASSERT_EQ(1, chain->End() - chain->Begin());
    QxSpxCircle const* readRim = dynamic_cast<QxSpxCircle const*>(*chain->Begin());
    ASSERT_NE(nullptr, readRim);
    point centre;
    readRim->GetCenter(centre);
    EXPECT_NEAR(0.0, std::sqrt((centre.x - 1) * (centre.x - 1) + (centre.y - 2) * (centre.y - 2) +
                               (centre.z - 3) * (centre.z - 3)),
                1e-12);
    EXPECT_NEAR(10.0, readRim->GetRadius(), 1e-12);

    QxIgesFile again;
    QxSpxIgesCreator writer(again, 0.001);
    ASSERT_EQ(1000, writer.Prelude(QxStdString("again.igs")));
    ASSERT_EQ(1000, writer.WriteTrimmedSurface(read, 0, 0, de));
    EXPECT_EQ(Types(file), Types(again));
    EXPECT_EQ(Params(file, 1), Params(again, 1));
}

TEST_F(IgesTrimmedOut, OrderedLoopsOnANurbsSurfaceGoToTrimmedParametricSurface)
{
    QxStdAutoPtr<QxSpxTrimmedSurface> plate(NewPatchPlate(true, true));
    unsigned int de = 0;
    ASSERT_EQ(1000, creator.WriteTrimmedSurface(plate.get(), 0, 3, de));
    // Per loop: parameter-space curve, model-space curve, the 142.
    EXPECT_EQ("128/0 " + Repeat(kSquare + " " + kSquare + " 142/0", 2) + " 144/0", Types(file));
    EXPECT_EQ("142,0,1,11,21,3", Params(file, 23));
    EXPECT_EQ("142,0,1,33,43,1", Params(file, 45)) << "a 142 keeps the neutral preference";
    EXPECT_EQ("144,1,1,1,23,45", Params(file, 47));
    EXPECT_EQ(5, Entry(file, 11).entityUseFlag) << "parameter-space curves are used as such";
    EXPECT_EQ(0, Entry(file, 21).entityUseFlag);
    EXPECT_EQ(3, Entry(file, 23).entityUseFlag);
    EXPECT_EQ(3, Entry(file, 1).entityUseFlag);
    EXPECT_EQ(3, Entry(file, 47).entityUseFlag);
}

TEST_F(IgesTrimmedOut, OrientedButUnorderedNurbsLoopsGoToBoundedSurfaceWithParameterCurves)
{
    QxStdAutoPtr<QxSpxTrimmedSurface> plate(NewPatchPlate(false, true));
    ASSERT_FALSE(plate->AreTrimLoopsCorrectlyOrdered());
    unsigned int de = 0;
    ASSERT_EQ(1000, creator.WriteTrimmedSurface(plate.get(), 0, 0, de));
    EXPECT_EQ("128/0 " + Repeat(kSquare + " " + kSquare + " 141/0", 2) + " 143/0", Types(file));
    EXPECT_EQ("141,1,3,1,1,11,1,1,21", Params(file, 23));
    EXPECT_EQ("141,1,2,1,1,33,1,1,43", Params(file, 45));
    EXPECT_EQ("143,1,1,2,23,45", Params(file, 47));

    // Neither ordered nor oriented: no entity fits.
    QxStdAutoPtr<QxSpxTrimmedSurface> loose(NewPatchPlate(false, false));
    EXPECT_EQ(1001, creator.WriteTrimmedSurface(loose.get(), 0, 0, de));
    EXPECT_EQ(1001, creator.Write143(loose.get(), 0, 0, de));
    EXPECT_EQ(1001, creator.Write144(loose.get(), 0, 0, de));
}

TEST_F(IgesTrimmedOut, OneOrientedLoopOnANurbsSurfaceStaysABoundedSurface)
{
    // Ordered only because one loop on an open surface can only be the outer
    // one: the mark the loops carry, oriented, decides.
    QxStdAutoPtr<QxSpxTrimmedSurface> plate(new QxSpxTrimmedSurface(NewPatch(workspace()), true));
    ASSERT_EQ(1000, plate->AddTrimLoop(NewSquareLoop(0, 1, 3), true));
    plate->MarkTrimLoopsCorrectlyOriented();
    ASSERT_TRUE(plate->AreTrimLoopsCorrectlyOrdered());
    unsigned int de = 0;
    ASSERT_EQ(1000, creator.WriteTrimmedSurface(plate.get(), 0, 0, de));
    EXPECT_EQ("128/0 " + kSquare + " " + kSquare + " 141/0 143/0", Types(file));
    EXPECT_EQ("143,1,1,1,23", Params(file, de));
}

TEST_F(IgesTrimmedOut, PreferenceCodesOfBoundaryAndCurveOnSurface)
{
    // Neutral 1 (parameter space) and 2 (model space) swap in a 141 only.
    struct Case {
        unsigned int neutral, boundary;
    } const cases[] = {{0, 0}, {1, 2}, {2, 1}, {3, 3}};
    for (Case const& c : cases) {
        QxIgesFile own;
        QxSpxIgesCreator writer(own, 0.001);
        QxStdAutoPtr<QxSpxTrimLoop> loop(NewSquareLoop(0, 1, c.neutral));
        unsigned int de = 0;
        ASSERT_EQ(1000, writer.Write141(loop.get(), true, 99, 1, 0, de));
        EXPECT_EQ("141,1," + std::to_string(c.boundary) + ",99,1,9,1,1,19", Params(own, de)) << c.neutral;
        ASSERT_EQ(1000, writer.Write142(loop.get(), 99, false, 1, 0, de));
        EXPECT_EQ("142,0,99,31,41," + std::to_string(c.neutral), Params(own, de)) << c.neutral;
    }
}

TEST_F(IgesTrimmedOut, ModelSpaceLoopsOnly)
{
    creator.SetModelSpaceLoopsOnly(true);
    QxStdAutoPtr<QxSpxTrimmedSurface> plate(NewPatchPlate(false, true));
    unsigned int de = 0;
    ASSERT_EQ(1000, creator.WriteTrimmedSurface(plate.get(), 0, 0, de));
    EXPECT_EQ("128/0 " + kSquare + " 141/0 " + kSquare + " 141/0 143/0", Types(file));
    EXPECT_EQ("141,0,1,1,1,11,1,0", Params(file, 13));
    EXPECT_EQ("141,0,1,1,1,23,1,0", Params(file, 25));
    EXPECT_EQ("143,1,1,2,13,25", Params(file, 27)) << "TYPE states the loops' parameter curves";

    // A 142 of a loop with both curves keeps only the model-space one.
    QxStdAutoPtr<QxSpxTrimLoop> loop(NewSquareLoop(0, 1, 1));
    ASSERT_EQ(1000, creator.Write142(loop.get(), 1, false, 1, 0, de));
    EXPECT_EQ("142,0,1,0,37,1", Params(file, de));
}

TEST_F(IgesTrimmedOut, ParameterSpaceLoopsOnly)
{
    creator.SetParameterSpaceLoopsOnly(true);
    QxStdAutoPtr<QxSpxTrimLoop> loop(NewSquareLoop(0, 1, 1));
    unsigned int de = 0;
    ASSERT_EQ(1000, creator.Write142(loop.get(), 99, false, 1, 0, de));
    EXPECT_EQ("142,0,99,9,0,1", Params(file, de));
    // Without a usable parameter curve the model-space one is written all the same.
    ASSERT_EQ(1000, creator.Write142(loop.get(), 99, true, 1, 0, de));
    EXPECT_EQ("142,0,99,0,21,1", Params(file, de));
    // A 141 always has its model-space curve.
    ASSERT_EQ(1000, creator.Write141(loop.get(), true, 99, 1, 0, de));
    EXPECT_EQ("141,1,2,99,1,33,1,1,43", Params(file, de));
}

// A degree-1 NURBS polyline through the points, knots 0, 0, 1, ..., n-1, n-1.
QxSpxCurve* NewPolyline(stacks* workspace, std::vector<point> const& points)
{
    curve* c = nullptr;
    EXPECT_EQ(1000, MakeRawCurve(workspace, c));
    int const last = static_cast<int>(points.size()) - 1;
    EXPECT_EQ(0, U_curchk(c, last, 1, last + 2, "test", workspace));
    cpoint* cpoints = nullptr;
    double* knots = nullptr;
    U_curpwu(c, &cpoints, &knots);
    for (int i = 0; i <= last; ++i)
        A_poicpt(points[i], &cpoints[i]);
    knots[0] = 0;
    for (int i = 1; i <= last + 1; ++i)
        knots[i] = i - 1;
    knots[last + 2] = last;
    return new QxSpxCURVE(c, workspace);
}

QxSpxCompositeCurve* NewChain(std::vector<QxSpxCurve*> const& members)
{
    QxSpxCompositeCurve* chain = new QxSpxCompositeCurve;
    for (QxSpxCurve* member : members)
        EXPECT_EQ(1000, chain->AddCurve(member));
    return chain;
}

TEST_F(IgesTrimmedOut, BothCurvesOfALoopKeepOneEntityPerMember)
{
    // In parameter space two members: an L turning at (1, 0), and the
    // closing diagonal. In model space the first member runs straight, so
    // only the parameter-space curve breaks its tangent (as a curve through a
    // surface's pole does; the writer does not compare the two). A receiver
    // pairs the members of the two chains one to one: a split on one side
    // only would unpair them.
    auto loop = [this] {
        QxSpxCurve* parameter = NewChain({NewPolyline(workspace(), {P(0, 0, 0), P(1, 0, 0), P(1, 1, 0)}),
                                          NewPolyline(workspace(), {P(1, 1, 0), P(0, 0, 0)})});
        QxSpxCurve* model = NewChain({NewPolyline(workspace(), {P(0, 0, 0), P(2, 2, 0), P(4, 4, 0)}),
                                      NewPolyline(workspace(), {P(4, 4, 0), P(0, 0, 0)})});
        return new QxSpxTrimLoop(model, parameter, 0, true);
    };
    QxStdAutoPtr<QxSpxTrimLoop> both(loop());
    unsigned int de = 0;
    ASSERT_EQ(1000, creator.Write142(both.get(), 99, false, 1, 0, de));
    EXPECT_EQ("126/0 126/0 102/0 126/0 126/0 102/0 142/0", Types(file));
    EXPECT_EQ("102,2,1,3", Params(file, 5));
    EXPECT_EQ("102,2,7,9", Params(file, 11));
    EXPECT_EQ("142,0,99,5,11,0", Params(file, de));
    ASSERT_EQ(1000, creator.Write141(both.get(), true, 99, 1, 0, de));
    EXPECT_EQ("141,1,0,99,1,19,1,1,25", Params(file, de));
    EXPECT_EQ("102,2,15,17", Params(file, 19));
    EXPECT_EQ("102,2,21,23", Params(file, 25));

    // A curve written alone is still cut at its tangent breaks.
    QxIgesFile own;
    QxSpxIgesCreator alone(own, 0.001);
    QxStdAutoPtr<QxSpxTrimLoop> modelOnly(loop());
    ASSERT_EQ(1000, alone.Write142(modelOnly.get(), 99, true, 1, 0, de));
    EXPECT_EQ("126/0 126/0 102/0 142/0", Types(own)) << "the model curve has no break";
    EXPECT_EQ("142,0,99,0,5,0", Params(own, de));
    QxStdAutoPtr<QxSpxTrimLoop> parameterOnly(
        new QxSpxTrimLoop(nullptr, NewChain({NewPolyline(workspace(), {P(0, 0, 0), P(1, 0, 0), P(1, 1, 0)})}), 0,
                          true));
    ASSERT_EQ(1000, alone.Write142(parameterOnly.get(), 99, false, 1, 0, de));
    EXPECT_EQ("126/0 126/0 102/0 142/0 126/0 126/0 102/0 142/0", Types(own));
    EXPECT_EQ("102,2,9,11", Params(own, 13));
}

TEST_F(IgesTrimmedOut, LoneLineOrCircleOfABoundaryKeepsItsEntity)
{
    // A boundary made of one full circle (a disc, as a hole or a lid is read)
    // or one line. As a B-spline the circle's double knots would read as four
    // corners, and a receiver would build four edges where there is one.
    struct Case {
        char const* name;
        QxSpxCurve* (*make)();
        std::string types;
        std::string boundary;
        unsigned int memberDE;
        std::string member;
    };
    Case const cases[] = {
        {"circle",
         [] {
             QxSpxCircle* circle = new QxSpxCircle;
             EXPECT_EQ(1000, circle->SetCircle(0, 0, 0, 10, 0, 10, 0));
             return static_cast<QxSpxCurve*>(circle);
         },
         "124/0 100/0 141/0", "141,0,0,99,1,3,1,0", 3, "100,0r,0r,0r,10r,0r,10r,0r"},
        {"line", [] { return static_cast<QxSpxCurve*>(new QxSpxStraight(P(0, 0, 0), P(4, 0, 0))); },
         "110/0 141/0", "141,0,0,99,1,1,1,0", 1, "110,0r,0r,0r,4r,0r,0r"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        QxIgesFile own;
        QxSpxIgesCreator alone(own, 0.001);
        QxStdAutoPtr<QxSpxTrimLoop> loop(new QxSpxTrimLoop(NewChain({c.make()}), nullptr, 0, true));
        unsigned int de = 0;
        ASSERT_EQ(1000, alone.Write141(loop.get(), false, 99, 1, 0, de));
        EXPECT_EQ(c.types, Types(own));
        EXPECT_EQ(c.boundary, Params(own, de));
        EXPECT_EQ(c.member, Params(own, c.memberDE));
    }
}

TEST_F(IgesTrimmedOut, NaturalOuterBoundaryWithTwoHoles)
{
    QxStdAutoPtr<QxSpxTrimmedSurface> plate(new QxSpxTrimmedSurface(NewPatch(workspace()), true));
    ASSERT_EQ(1000, plate->NaturalOuterTrimLoop());
    ASSERT_EQ(1000, plate->AddTrimLoop(NewSquareLoop(0.25, 0.5, 1, true), true));
    ASSERT_EQ(1000, plate->AddTrimLoop(NewSquareLoop(0.6, 0.7, 1, true), true));
    unsigned int de = 0;
    ASSERT_EQ(1000, creator.WriteTrimmedSurface(plate.get(), 0, 0, de));
    EXPECT_EQ("144,1,0,2,0,23,45", Params(file, de));
}

TEST_F(IgesTrimmedOut, TrimmedSurfaceWithoutLoopsIsBoundedByTheSurface)
{
    // No loop and no natural outer loop marked: N1 0, N2 0 (never 2^32 - 1).
    QxStdAutoPtr<QxSpxTrimmedSurface> bare(new QxSpxTrimmedSurface(NewPatch(workspace()), true));
    ASSERT_FALSE(bare->IsOuterTrimLoopNatural());
    unsigned int de = 0;
    ASSERT_EQ(1000, creator.WriteTrimmedSurface(bare.get(), 0, 0, de));
    EXPECT_EQ("128/0 144/0", Types(file));
    EXPECT_EQ("144,1,0,0,0", Params(file, de));

    // Oriented on a plane: a 143 with no boundary.
    QxStdAutoPtr<QxSpxTrimmedSurface> plane(new QxSpxTrimmedSurface(NewPlane(0, 1, 0, 1), true));
    plane->MarkTrimLoopsCorrectlyOriented();
    ASSERT_EQ(1000, creator.WriteTrimmedSurface(plane.get(), 0, 0, de));
    EXPECT_EQ("143,0,5,0", Params(file, de));
}

TEST_F(IgesTrimmedOut, LoopsThatCannotBeWritten)
{
    unsigned int de = 0;
    // A boundary needs its model-space curve.
    QxStdAutoPtr<QxSpxTrimLoop> parameterOnly(new QxSpxTrimLoop(nullptr, NewRectangle(0, 1, 0, 1), 1, true));
    EXPECT_EQ(1001, creator.Write141(parameterOnly.get(), true, 99, 1, 0, de));
    // A curve on a surface with nothing left to point to.
    EXPECT_EQ(1001, creator.Write142(parameterOnly.get(), 99, true, 1, 0, de));
    EXPECT_EQ("", Types(file));
    EXPECT_EQ(1000, creator.Write142(parameterOnly.get(), 99, false, 1, 0, de));
    EXPECT_EQ("142,0,99,9,0,1", Params(file, de));
}

TEST_F(IgesTrimmedOut, AttributesOfTrimmedSurfaceAndLoops)
{
    QxStdAutoPtr<QxSpxTrimmedSurface> plate(NewPatchPlate(false, true));
    QxSpxNameProperty* name = new QxSpxNameProperty;
    ASSERT_EQ(1000, name->SetName(QxStdString("PLATE")));
    plate->AddAttribute(name);
    QxSpxTrimLoop* outer = plate->GetTrimLoops()[0];
    outer->AddAttribute(new QxSpxBlankedProperty);
    QxSpxNameProperty* loopName = new QxSpxNameProperty;
    ASSERT_EQ(1000, loopName->SetName(QxStdString("RIM")));
    outer->AddAttribute(loopName);

    unsigned int de = 0;
    ASSERT_EQ(1000, creator.WriteTrimmedSurface(plate.get(), 0, 0, de));
    // Only the trimmed surface's name becomes a property, written just before it.
    EXPECT_EQ(std::vector<unsigned int>{47}, DEsOfType(file, 406));
    EXPECT_EQ("143,1,1,2,23,45,0,1,47", Params(file, de));
    EXPECT_EQ(1, Entry(file, 23).blankStatus);
    EXPECT_EQ("141,1,3,1,1,11,1,1,21", Params(file, 23)) << "no property pointers on a boundary";
}

} // namespace
