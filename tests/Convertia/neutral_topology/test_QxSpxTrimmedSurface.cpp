/*
 * Builds trimmed faces and trim loops, mostly from small rectangles on planes, and checks
 * ownership, ordering, boxes, transforms and the text format. A face holds one surface and a list
 * of loops, and a loop may hold a model curve, a parameter curve, both or neither, with a
 * preference number beside them. The boolean passed with a part says whether it is handed over or
 * lent, and much of the expected behaviour follows from that. The text tests write a face, read it
 * back and compare, then feed in damaged variants that must end in a status other than 1000.
 */
#include "TopologyFixtures.h"

#include "Modelcore/support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <unistd.h>

using namespace topology_test;
using neutral_test::ExpectPoint;
using neutral_test::Matrix4;
using neutral_test::Text;

namespace {

// A failed query is only recorded, so the caller still gets a point and the later comparison runs
// too.
point StartOf(QxSpxCurve const* curve)
{
    point a, b;
    EXPECT_EQ(1000, curve->GetEndPoints(a, b));
    return a;
}

TEST(QxSpxTrimmedSurface, PlateWithHoleHasOrderedLoopsAndBoxes)
{
    QxStdAutoPtr<QxSpxTrimmedSurface> face(NewPlateWithHole());
    ASSERT_EQ(2u, face->GetTrimLoops().size());
    EXPECT_EQ(3u, face->GetTrimLoops()[0]->GetPreference());
    EXPECT_EQ(1u, face->GetTrimLoops()[1]->GetPreference());
    EXPECT_EQ(7, face->GetMajorType());
    EXPECT_EQ(6, face->GetTrimLoops()[0]->GetMajorType());
    EXPECT_EQ(1000, face->IsOkay());
    EXPECT_TRUE(face->AreTrimLoopsCorrectlyOrdered());
    EXPECT_TRUE(face->AreTrimLoopsCorrectlyOriented());
    EXPECT_TRUE(face->HasModelSpaceLoops());
    EXPECT_TRUE(face->HasParameterSpaceLoops());
    EXPECT_TRUE(face->DoParameterSpaceLoopsLookOkay());

    minmaxbox box;
    // This box covers the parameter curves of the loops together, so the outer rectangle decides
    // it. The box taken from the second loop alone covers just the hole.
    EXPECT_EQ(1000, GetParameterTrimloopBox(face.get(), box));
    ExpectBox(box, 0, 4, 0, 4, 0, 0);
    EXPECT_EQ(1000, face->GetTrimLoops()[1]->GetMinMaxBox(box));
    ExpectBox(box, 1, 2, 1, 2, 0, 0);
}

TEST(QxSpxTrimmedSurface, CopyIsAnOwnerWithFlagsLoopsAndAttributes)
{
    QxStdAutoPtr<QxSpxTrimmedSurface> face(NewPlateWithHole());
    // Inverting before the copy makes the flag differ from a new face's state, so the copy must
    // really carry it over.
    face->Invert();
    face->AddAttribute(NewName("plate"));
    QxSpxTrimmedSurface* copy = nullptr;
    ASSERT_EQ(1000, face->MakeCopy(copy));
    // Takes ownership at once, because a failing assertion further down returns from the test
    // early.
    QxStdAutoPtr<QxSpxTrimmedSurface> held(copy);
    EXPECT_TRUE(copy->OwnsComponents());
    EXPECT_TRUE(copy->IsInverted());
    EXPECT_TRUE(copy->AreTrimLoopsCorrectlyOriented());
    EXPECT_FALSE(copy->IsOuterTrimLoopNatural());
    ASSERT_EQ(2u, copy->GetTrimLoops().size());
    // The copy is deep: loops and surface are new objects, so changing or deleting one face
    // doesn't touch the other.
    EXPECT_NE(face->GetTrimLoops()[0], copy->GetTrimLoops()[0]);
    EXPECT_NE(face->GetSurface(), copy->GetSurface());
    EXPECT_EQ(1u, copy->GetTrimLoops()[1]->GetPreference());
    ExpectPoint(P(1, 1, 0), StartOf(copy->GetTrimLoops()[1]->GetModelSpaceLoop()));
    ASSERT_NE(nullptr, FindAttribute<QxSpxNameProperty>(copy->GetFirstAttribute()));
    EXPECT_STREQ("plate", FindAttribute<QxSpxNameProperty>(copy->GetFirstAttribute())->GetName().c_str());
}

TEST(QxSpxTrimmedSurface, TransformMovesSurfaceAndModelLoopsOnly)
{
    QxStdAutoPtr<QxSpxTrimmedSurface> face(NewPlateWithHole());
    Matrix4 shift(kIdentity, 1, 2, 3);
    ASSERT_EQ(1000, face->Transform(&shift.matrix));
    minmaxbox box;
    // The plane's own box reaches 0.001 to either side of it, hence 2.999 and 3.001 after a shift
    // of 3. The loop box below has no such margin.
    ASSERT_EQ(1000, face->GetMinMaxBox(box));
    EXPECT_NEAR(2.999, box.zmin, 1e-9);
    EXPECT_NEAR(3.001, box.zmax, 1e-9);
    // The hole spans 1 to 2 both ways, so the shift by (1, 2, 3) takes it to x from 2 to 3, y from
    // 3 to 4 and z = 3.
    ASSERT_EQ(1000, face->GetTrimLoops()[1]->GetMinMaxBox(box));
    ExpectBox(box, 2, 3, 3, 4, 3, 3);
    // Parameter space does not move.
    ASSERT_EQ(1000, GetParameterTrimloopBox(face.get(), box));
    ExpectBox(box, 0, 4, 0, 4, 0, 0);
}

TEST(QxSpxTrimmedSurface, TransformingABorrowerLeavesTheLentPartsAlone)
{
    QxStdAutoPtr<QxSpxPlane> plane(NewPlane(0, 4, 0, 4));
    QxStdAutoPtr<QxSpxTrimLoop> loop(new QxSpxTrimLoop(NewRectangle(1, 2, 1, 2), nullptr, 2, true));
    // The face only borrows here, so plane and loop are declared first and outlive it.
    QxSpxTrimmedSurface borrower(plane.get(), false);
    ASSERT_EQ(1000, borrower.AddTrimLoop(loop.get(), false));
    // A borrower keeps the very pointer it was lent, whereas an owning face given a loop without
    // take-over stores a copy.
    EXPECT_EQ(loop.get(), borrower.GetTrimLoops()[0]);

    Matrix4 shift(kIdentity, 0, 0, 5);
    // Moving lent parts would move them for their real owner as well. The borrower therefore
    // switches to copies of its own before it transforms, and from then on it reports that it owns
    // its components.
    ASSERT_EQ(1000, borrower.Transform(&shift.matrix));
    EXPECT_TRUE(borrower.OwnsComponents());
    EXPECT_NE(plane.get(), borrower.GetSurface());
    EXPECT_NE(loop.get(), borrower.GetTrimLoops()[0]);
    minmaxbox box;
    ASSERT_EQ(1000, loop->GetMinMaxBox(box));
    ExpectBox(box, 1, 2, 1, 2, 0, 0);
    // The lent plane still ends at its usual margin of 0.001, which shows that it stayed at z = 0.
    ASSERT_EQ(1000, plane->GetMinMaxBox(box));
    EXPECT_NEAR(0.001, box.zmax, 1e-9);
    ASSERT_EQ(1000, borrower.GetTrimLoops()[0]->GetMinMaxBox(box));
    ExpectBox(box, 1, 2, 1, 2, 5, 5);
}

TEST(QxSpxTrimmedSurface, TextRoundTripKeepsEverything)
{
    QxStdAutoPtr<QxSpxTrimmedSurface> face(NewPlateWithHole());
    face->Invert();
    face->AddAttribute(NewName("plate"));
    std::string const text = Text(face.get());
    // A result of 0 means that the text begins with the tag, not merely that it contains it.
    EXPECT_EQ(0u, text.find("QxSpxTrimmedSurface\n"));
    std::string const tail = "/* End QxSpxTrimmedSurface plate*/";
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(tail, text.substr(text.size() - tail.size()));
    // The fourth number is the loop count. The last one is 1 because the face was inverted; the
    // same line of an uninverted plate ends in 0.
    EXPECT_NE(std::string::npos, text.find("\n1 0 1 2 1\nQxSpxTrimLoop\n"));

    QxSpxStack ws;
    QxStdAutoPtr<QxSpxTrimmedSurface> back;
    ASSERT_EQ(1000, ReadTyped(text, ws(), back));
    ASSERT_NE(nullptr, back.get());
    EXPECT_TRUE(back->OwnsComponents());
    EXPECT_TRUE(back->IsInverted());
    EXPECT_TRUE(back->AreTrimLoopsCorrectlyOrdered());
    EXPECT_TRUE(back->AreTrimLoopsCorrectlyOriented());
    EXPECT_FALSE(back->IsOuterTrimLoopNatural());
    ASSERT_EQ(2u, back->GetTrimLoops().size());
    EXPECT_EQ(3u, back->GetTrimLoops()[0]->GetPreference());
    EXPECT_EQ(1u, back->GetTrimLoops()[1]->GetPreference());
    minmaxbox box;
    ASSERT_EQ(1000, back->GetTrimLoops()[1]->GetMinMaxBox(box));
    ExpectBox(box, 1, 2, 1, 2, 0, 0);
    // The name travels only in the closing comment, so the rest reads back the same.
    std::string const again = Text(back.get());
    // The face read back has no name, so its closing comment differs and only the part before it
    // can match.
    EXPECT_EQ(text.substr(0, text.size() - tail.size()), again.substr(0, text.size() - tail.size()));

    // Two objects in a row: the comment is skipped as white space.
    QxStdAutoPtr<QxSpxTrimLoop> loop;
    // The face text ends in its closing comment with the loop text straight after it. One reader
    // takes both in turn, so it must consume exactly one object per call.
    std::string const pair = text + Text(face->GetTrimLoops()[1]);
    neutral_test::StringInput input(pair);
    QxLowLevelAsciiReader reader(true);
    reader.AttachInput(input);
    ASSERT_EQ(1000, UnSerialize(reader, ws(), back));
    ASSERT_EQ(1000, UnSerialize(reader, ws(), loop));
    ASSERT_NE(nullptr, loop.get());
    EXPECT_EQ(1u, loop->GetPreference());
}

TEST(QxSpxTrimLoop, WithoutModelCurveHasZeroBoxAndIsOkay)
{
    QxSpxTrimLoop loop(nullptr, NewRectangle(0, 1, 0, 1), 1, true);
    minmaxbox box;
    // Filling the box with 7 first shows that the zeros are written by the call and weren't there
    // by chance.
    box.xmin = box.xmax = box.ymin = box.ymax = box.zmin = box.zmax = 7.0;
    EXPECT_EQ(1000, loop.GetMinMaxBox(box));
    ExpectBox(box, 0, 0, 0, 0, 0, 0, 0.0);
    EXPECT_EQ(1000, loop.IsOkay());
    // After this the loop has neither curve, yet the preference still changes from 1 to 2. The two
    // queries below then differ: a missing parameter curve doesn't look okay, but it does count as
    // consisting of iso curves.
    loop.InvalidateParameterSpaceLoop();
    EXPECT_EQ(nullptr, loop.GetParameterSpaceLoop());
    EXPECT_EQ(2u, loop.GetPreference());
    EXPECT_FALSE(loop.DoesParameterSpaceLoopLookOkay());
    EXPECT_TRUE(loop.AreAllParameterCurvesIsoCurves());
}

TEST(QxSpxTrimLoop, ParameterLoopLooksOkayUpToATenthApart)
{
    struct Case {
        double gap;
        bool okay;
    } const cases[] = {{0.0, true}, {0.1, true}, {0.100001, false}};
    for (Case const& c : cases) {
        // A straight line stands in for the loop, so the gap between its two ends is simply its
        // length. The limit is inclusive: 0.1 passes and 0.100001 fails.
        QxSpxTrimLoop loop(nullptr, new QxSpxStraight(0, 0, 0, c.gap, 0, 0), 1, true);
        EXPECT_EQ(c.okay, loop.DoesParameterSpaceLoopLookOkay()) << c.gap;
    }
}

TEST(QxSpxTrimLoop, InvertReversesBothCurvesAndOwnsThem)
{
    QxStdAutoPtr<QxSpxCurve> model(new QxSpxStraight(0, 0, 0, 1, 0, 0));
    QxStdAutoPtr<QxSpxCurve> uv(new QxSpxStraight(0, 0, 0, 0, 1, 0));
    QxSpxTrimLoop loop(model.get(), uv.get(), 3, false);
    // The curves were only lent, so the loop has to reverse copies of its own. The parameter curve
    // ran from (0, 0) to (0, 1) and now starts at (0, 1).
    ASSERT_EQ(1000, loop.Invert());
    ExpectPoint(P(1, 0, 0), StartOf(loop.GetModelSpaceLoop()));
    ExpectPoint(P(0, 1, 0), StartOf(loop.GetParameterSpaceLoop()));
    // The lent curves are untouched.
    ExpectPoint(P(0, 0, 0), StartOf(model.get()));
    EXPECT_NE(model.get(), loop.GetModelSpaceLoop());
}

TEST(QxSpxTrimmedSurface, EmptyListAnswersTrueToEveryQuestion)
{
    // With no loops there is no counterexample, so the questions are answered with true. Code that
    // needs a real loop has to check the count as well.
    QxSpxTrimmedSurface face(NewPlane(0, 1, 0, 1), true);
    EXPECT_TRUE(face.HasModelSpaceLoops());
    EXPECT_TRUE(face.HasParameterSpaceLoops());
    EXPECT_TRUE(face.AreAllParameterCurvesIsoCurves());
    EXPECT_TRUE(face.DoParameterSpaceLoopsLookOkay());
    EXPECT_TRUE(face.AreTrimLoopsCorrectlyOrdered());
}

TEST(QxSpxTrimmedSurface, OneUnmarkedLoopOnAPlanePatchIsOrdered)
{
    QxSpxTrimmedSurface face(NewPlane(0, 4, 0, 4), true);
    ASSERT_EQ(1000, face.AddTrimLoop(new QxSpxTrimLoop(NewRectangle(1, 2, 1, 2), nullptr, 2, true), true));
    EXPECT_TRUE(face.AreTrimLoopsCorrectlyOrdered());
    // One loop on an open patch can only be the outer one. With two unmarked loops nothing says
    // which is outer, so the answer turns to false.
    ASSERT_EQ(1000, face.AddTrimLoop(new QxSpxTrimLoop(NewRectangle(2, 3, 2, 3), nullptr, 2, true), true));
    EXPECT_FALSE(face.AreTrimLoopsCorrectlyOrdered());
    // Marking changes the answer but does not sort the loops, so the caller must already know that
    // the order is right.
    face.MarkTrimLoopsCorrectlyOrdered();
    EXPECT_TRUE(face.AreTrimLoopsCorrectlyOrdered());
}

TEST(QxSpxTrimmedSurface, AddOuterLoopClearsTheNaturalMark)
{
    QxSpxTrimmedSurface face(NewPlane(0, 4, 0, 4), true);
    QxSpxTrimLoop* hole = new QxSpxTrimLoop(NewRectangle(1, 2, 1, 2), nullptr, 2, true);
    ASSERT_EQ(1000, face.AddTrimLoop(hole, true));
    // The natural mark says that the surface's own boundary serves as the outer loop. It can't
    // stay true once an explicit outer loop is added.
    EXPECT_EQ(1000, face.NaturalOuterTrimLoop());
    EXPECT_TRUE(face.IsOuterTrimLoopNatural());
    QxSpxTrimLoop* outer = new QxSpxTrimLoop(NewRectangle(0, 4, 0, 4), nullptr, 2, true);
    // The outer loop goes in at the front although the hole was added earlier, and the hole moves
    // to index 1. Both were handed over, so the list holds the same pointers.
    ASSERT_EQ(1000, face.AddOuterTrimLoop(outer, true));
    EXPECT_FALSE(face.IsOuterTrimLoopNatural());
    ASSERT_EQ(2u, face.GetTrimLoops().size());
    EXPECT_EQ(outer, face.GetTrimLoops()[0]);
    EXPECT_EQ(hole, face.GetTrimLoops()[1]);
}

TEST(QxSpxTrimmedSurface, AddingWithoutTakeOverStoresACopy)
{
    QxSpxTrimmedSurface face(NewPlane(0, 4, 0, 4), true);
    // The loop lives on the stack while the face deletes what it owns, so keeping this address
    // would end in deleting a local object.
    QxSpxTrimLoop loop(NewRectangle(1, 2, 1, 2), nullptr, 2, true);
    ASSERT_EQ(1000, face.AddTrimLoop(&loop, false));
    EXPECT_NE(&loop, face.GetTrimLoops()[0]);
}

TEST(QxSpxTrimmedSurface, BindInfiniteSurface)
{
    ReportCapture capture;
    // Without loops there is nothing to take an extent from, so the call gives 1001. A surface
    // that is already finite gives a different status, 1005.
    QxSpxTrimmedSurface bare(NewInfinitePlane(), true);
    EXPECT_EQ(1001, bare.BindInfiniteSurface());
    QxSpxTrimmedSurface finite(NewPlane(0, 1, 0, 1), true);
    EXPECT_EQ(1005, finite.BindInfiniteSurface());

    QxSpxTrimmedSurface face(NewInfinitePlane(), true);
    ASSERT_EQ(1000, face.AddTrimLoop(new QxSpxTrimLoop(NewRectangle(1, 3, 2, 5), nullptr, 2, true), true));
    // The two loops lie apart, so both must count: together they span x from -1 to 3 and y from 0
    // to 5. The checks are one-sided, which lets the bounded plane be larger than that but not
    // smaller.
    ASSERT_EQ(1000, face.AddTrimLoop(new QxSpxTrimLoop(NewRectangle(-1, 0, 0, 1), nullptr, 2, true), true));
    ASSERT_TRUE(face.IsSurfaceInfinite());
    ASSERT_EQ(1000, face.BindInfiniteSurface());
    EXPECT_FALSE(face.IsSurfaceInfinite());
    minmaxbox box;
    ASSERT_EQ(1000, face.GetMinMaxBox(box));
    EXPECT_LE(box.xmin, -1.0 + 1e-9);
    EXPECT_GE(box.xmax, 3.0 - 1e-9);
    EXPECT_LE(box.ymin, 0.0 + 1e-9);
    EXPECT_GE(box.ymax, 5.0 - 1e-9);

    // The extent is taken from model curves. A loop with only a parameter curve can't supply one,
    // so the status is 1001 even though the list isn't empty.
    QxSpxTrimmedSurface noModel(NewInfinitePlane(), true);
    ASSERT_EQ(1000, noModel.AddTrimLoop(new QxSpxTrimLoop(nullptr, NewRectangle(0, 1, 0, 1), 1, true), true));
    EXPECT_EQ(1001, noModel.BindInfiniteSurface());
}

TEST(QxSpxTrimmedSurface, NaturalOuterLoopRunsRoundTheParameterRectangle)
{
    QxSpxTrimmedSurface face(NewPlane(0, 2, 0, 1), true);
    QxSpxStack ws;
    QxSpxTrimLoop* made = nullptr;
    ASSERT_EQ(1000, face.MakeNaturalOuterTrimLoop(made, 1e-6, ws()));
    // The new loop is not added to the face; the caller receives it and has to free it.
    QxStdAutoPtr<QxSpxTrimLoop> loop(made);
    EXPECT_EQ(0u, loop->GetPreference());
    // The type is asserted before the static cast, which does no check of its own.
    ASSERT_EQ(7, loop->GetParameterSpaceLoop()->GetMinorType());
    QxSpxCompositeCurve const* uv = static_cast<QxSpxCompositeCurve const*>(loop->GetParameterSpaceLoop());
    // The corners run counterclockwise from the lower left of a 2 by 1 rectangle. Comparing the
    // start of each side checks both the order and the direction of travel.
    point const corners[4] = {P(0, 0, 0), P(2, 0, 0), P(2, 1, 0), P(0, 1, 0)};
    ASSERT_EQ(4, uv->End() - uv->Begin());
    for (int i = 0; i < 4; ++i)
        ExpectPoint(corners[i], StartOf(uv->Begin()[i]));
    // The model loop runs along the same sides (the plane's points equal its parameters).
    QxSpxCompositeCurve const* model = static_cast<QxSpxCompositeCurve const*>(loop->GetModelSpaceLoop());
    ASSERT_EQ(4, model->End() - model->Begin());
    for (int i = 0; i < 4; ++i)
        ExpectPoint(corners[i], StartOf(model->Begin()[i]), 1e-6);
    EXPECT_TRUE(loop->DoesParameterSpaceLoopLookOkay());
}

// Texts that must be refused with a status, leaving the object as it was.
TEST(QxSpxTrimmedSurface, MalformedTextsGiveStatuses)
{
    ReportCapture capture;
    QxStdAutoPtr<QxSpxTrimmedSurface> face(NewPlateWithHole());
    std::string const good = Text(face.get());
    std::string const loopText = Text(face->GetTrimLoops()[1]);
    // Keeps the text up to the flag line, so that a case can add its own flags and count. If the
    // flag line were written differently, the search would find nothing, substr would keep the
    // whole text and the cases would no longer test what their names say.
    std::string const plane = good.substr(0, good.find("1 0 1 2 0"));
    // The cases break one thing at a time. The count of 2000000000 still fits a signed 32-bit
    // integer, so it reads as a proper number and has to be refused for lack of loops, as the
    // count of 3 with a single loop is.
    struct Case {
        char const* name;
        std::string text;
    } const cases[] = {
        {"empty", ""},
        {"tag only", "QxSpxTrimmedSurface\n"},
        {"negative count", plane + "1 0 1 -1 0\n"},
        {"count beyond the loops", plane + "1 0 1 3 0\n" + loopText},
        {"huge count", plane + "1 0 1 2000000000 0\n"},
        {"not a number", plane + "1 0 x 0 0\n"},
        {"null loop", plane + "0 0 0 1 0\nQxSpxObjectNull\n"},
        {"a point as a loop", plane + "0 0 0 1 0\nQxSpxPoint\n0 0 0\n"},
        {"a curve as the surface", "QxSpxTrimmedSurface\nQxSpxStraight\n0 0 0\n1 0 0\n0 0 0 0 0\n"},
        {"truncated", good.substr(0, good.size() / 2)},
        {"unknown tag", "QxSpxTrimmedSurface\nQxSpxNoSuchThing\n"},
    };
    QxSpxStack ws;
    for (Case const& c : cases) {
        // A new holder per case keeps one result from carrying over into the next.
        QxStdAutoPtr<QxSpxTrimmedSurface> back;
        EXPECT_NE(1000, ReadTyped(c.text, ws(), back)) << c.name;
    }
    // Another kind where a trimmed surface is expected.
    QxStdAutoPtr<QxSpxTrimmedSurface> back;
    // The text itself is well formed, since it was written from a real loop. Only its kind is
    // wrong, and the holder must stay empty.
    EXPECT_EQ(1001, ReadTyped(loopText, ws(), back));
    EXPECT_EQ(nullptr, back.get());
    // A null object is accepted.
    EXPECT_EQ(1000, ReadTyped(std::string("QxSpxObjectNull\n"), ws(), back));
    EXPECT_EQ(nullptr, back.get());

    // The plane case strips the face's tag line, so the plane's text lands where the loop expects
    // its first curve.
    struct LoopCase {
        char const* name;
        std::string text;
    } const loops[] = {
        {"preference out of range", "QxSpxTrimLoop\nQxSpxObjectNull\nQxSpxObjectNull\n7\n"},
        {"negative preference", "QxSpxTrimLoop\nQxSpxObjectNull\nQxSpxObjectNull\n-1\n"},
        {"missing preference", "QxSpxTrimLoop\nQxSpxObjectNull\nQxSpxObjectNull\n"},
        {"plane as a curve", "QxSpxTrimLoop\n" + plane.substr(plane.find('\n') + 1)},
    };
    for (LoopCase const& c : loops) {
        QxStdAutoPtr<QxSpxTrimLoop> loop;
        EXPECT_NE(1000, ReadTyped(c.text, ws(), loop)) << c.name;
    }
    QxStdAutoPtr<QxSpxTrimLoop> loop;
    // A loop with neither curve is valid input as long as its preference is in range, so code
    // using loops that were read must expect null curves.
    ASSERT_EQ(1000, ReadTyped(std::string("QxSpxTrimLoop\nQxSpxObjectNull\nQxSpxObjectNull\n2\n"), ws(), loop));
    EXPECT_EQ(2u, loop->GetPreference());
    EXPECT_EQ(nullptr, loop->GetModelSpaceLoop());
}

TEST(QxSpxTrimmedSurface, FileReadAndMissingFile)
{
    QxStdAutoPtr<QxSpxTrimmedSurface> face(NewPlateWithHole());
    // The process id in the name keeps test processes running at the same time from writing to the
    // same file.
    std::string const path = testing::TempDir() + "qx_topology_face_" + std::to_string(::getpid()) + ".txt";
    ASSERT_EQ(1000, Serialize(face.get(), QxStdString(path.c_str())));
    QxSpxStack ws;
    QxStdAutoPtr<QxSpxTrimmedSurface> back;
    ASSERT_EQ(1000, UnSerialize(QxStdString(path.c_str()), ws(), back));
    // The file is removed before its contents are checked, so a failing check below doesn't leave
    // it behind.
    std::remove(path.c_str());
    ASSERT_NE(nullptr, back.get());
    EXPECT_EQ(2u, back->GetTrimLoops().size());
    // The whole text can be compared here, closing comment included, because this face was given
    // no name that could get lost.
    EXPECT_EQ(Text(face.get()), Text(back.get()));

    ReportCapture capture;
    EXPECT_NE(1000, UnSerialize(QxStdString("/nonexistent/dir/face.txt"), ws(), back));
}

} // namespace
