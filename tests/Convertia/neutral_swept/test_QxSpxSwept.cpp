/*
 * Builds one pipe surface and one swept surface along the x axis and checks what they report, how
 * they transform, convert to NURBS, copy and serialize. The factories at the top return heap
 * objects that each test wraps in an owner, and the expected numbers in the tests follow from the
 * simple geometry chosen there. Status 1000 stands for success and 1001 for a refusal. The NURBS
 * results are judged by sampling points and measuring their distance from the x axis, so the
 * checks don't depend on how the converted surface is parameterized. The malformed texts are built
 * from the serialized parts of a good surface, with one thing wrong in each.
 */
#include "SweptTestSupport.h"

#include "QxSpxCurve.h"
#include "QxSpxSurface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using namespace neutral_test;
using namespace swept_test;

// A pipe of radius 2 around the segment (0,0,0)-(10,0,0).
QxSpxPipeSurface* MakePipe()
{
    // The spine is a local that is gone on return, while the tests go on to use GetSpine, so they
    // rely on the pipe not pointing at this object.
    QxSpxStraight spine(P(0, 0, 0), P(10, 0, 0));
    QxSpxPipeSurface* pipe = new QxSpxPipeSurface;
    // EXPECT is used in the factories because the fatal ASSERT macros need a function returning
    // void. A failed Create is therefore reported, but the surface is still returned.
    EXPECT_EQ(1000, pipe->Create(&spine, 2));
    return pipe;
}

QxCoordinateSystem Frame(point const& origin, point const& x, point const& y, point const& z)
{
    QxCoordinateSystem system;
    EXPECT_EQ(1000, system.SetSystem(origin, x, y, z));
    return system;
}

// A circle of radius 1 in the yz plane swept along the segment (0,0,0)-(5,0,0).
QxSpxSweptSurface* MakeSwept()
{
    // The frame's x axis is the world y axis and its z axis is the world x axis. The circle thus
    // starts at (0, 1, 0) and its plane is normal to the path.
    QxCoordinateSystem const frame = Frame(P(0, 0, 0), P(0, 1, 0), P(0, 0, 1), P(1, 0, 0));
    QxSpxCircle profile;
    EXPECT_EQ(1000, profile.SetCircle(frame, 1, 0, 2 * M_PI));
    QxSpxStraight path(P(0, 0, 0), P(5, 0, 0));
    QxSpxSweptSurface* swept = new QxSpxSweptSurface;
    EXPECT_EQ(1000, swept->Create(&profile, &path, frame));
    return swept;
}

double DistanceToXAxis(point const& p) { return std::sqrt(p.y * p.y + p.z * p.z); }

// Samples a 5 by 5 grid over the knot range, both ends included. The radius must match at each
// sample, while x is only required to stay within [0, length].
void ExpectTubeAroundXAxis(surface const* record, double radius, double length)
{
    Knots const k = KnotRange(record);
    for (int i = 0; i <= 4; ++i)
        for (int j = 0; j <= 4; ++j) {
            // The product is formed in double before the division, so i / 4 is not cut to an
            // integer: for knots 0 to 1 the samples lie at 0, 0.25, 0.5, 0.75 and 1.
            point const q = NurbsPoint(record, k.u0 + (k.u1 - k.u0) * i / 4, k.v0 + (k.v1 - k.v0) * j / 4);
            EXPECT_NEAR(radius, DistanceToXAxis(q), 1e-6);
            EXPECT_GE(q.x, -1e-9);
            EXPECT_LE(q.x, length + 1e-9);
        }
}

TEST(QxSpxPipeSurface, RangesTypesAndNoEvaluation)
{
    QxStdAutoPtr<QxSpxPipeSurface> pipe(MakePipe());
    EXPECT_EQ(9, pipe->GetMinorType());
    QxStdString type;
    ASSERT_EQ(1000, pipe->GetTypeString(type));
    EXPECT_EQ(std::string("pipe surface"), type.c_str());
    EXPECT_FALSE(pipe->IsInfinite());
    EXPECT_FALSE(pipe->NurbsParameterizationCorrect());
    EXPECT_FALSE(pipe->CanCorrectForNurbsParameterization());
    EXPECT_FALSE(pipe->CanEvaluate());
    point p;
    // CanEvaluate and Evaluate have to agree: a surface that says no must answer with a status,
    // not with a point.
    EXPECT_EQ(1001, pipe->Evaluate(0, 0, p));

    // A spine over [0, 10].
    QxSpxStraight straight(P(0, 0, 0), P(10, 0, 0));
    // The reparameterized spine makes the source of u visible: u runs over the spine's own range
    // [0, 10], while v is the angle around it, a full turn whatever the radius.
    QxSpxReparameterizedCurve spine;
    ASSERT_EQ(1000, spine.Create(&straight, 0, 10));
    QxSpxPipeSurface ranged;
    ASSERT_EQ(1000, ranged.Create(&spine, 1));
    double u0, u1, v0, v1;
    ASSERT_EQ(1000, ranged.GetParameterRange(u0, u1, v0, v1));
    EXPECT_EQ(0, u0);
    EXPECT_EQ(10, u1);
    EXPECT_EQ(0, v0);
    EXPECT_EQ(2 * M_PI, v1);
}

TEST(QxSpxPipeSurface, TransformScalesTheRadius)
{
    QxStdAutoPtr<QxSpxPipeSurface> pipe(MakePipe());
    Matrix4 const identity(kIdentity, 0, 0, 0);
    Matrix4 const move(kQuarterZ, 1, -2, 3);
    Matrix4 const twice(kTwice, 0, 0, 0);
    // The three transforms accumulate on the same pipe. The first two are rigid and must leave the
    // radius at 2; the last doubles it to 4.
    ASSERT_EQ(1000, pipe->Transform(&identity.matrix));
    EXPECT_NEAR(2, pipe->GetRadius(), 1e-15);
    ASSERT_EQ(1000, pipe->Transform(&move.matrix));
    EXPECT_NEAR(2, pipe->GetRadius(), 1e-15);
    point a, b;
    ASSERT_EQ(1000, pipe->GetSpine()->GetEndPoints(a, b));
    ExpectPoint(P(1, -2, 3), a, 1e-15);
    // The spine end (10, 0, 0) is turned to (0, 10, 0) and then shifted by (1, -2, 3), which gives
    // (1, 8, 3).
    ExpectPoint(P(1, 8, 3), b, 1e-15);
    ASSERT_EQ(1000, pipe->Transform(&twice.matrix));
    EXPECT_NEAR(4, pipe->GetRadius(), 1e-15);
}

TEST(QxSpxPipeSurface, NurbsFormIsATubeAroundTheSpine)
{
    QxStdAutoPtr<QxSpxPipeSurface> pipe(MakePipe());
    QxSpxStack ws;
    surface* nurbs = nullptr;
    ASSERT_EQ(1000, pipe->MakeNurbs(ws(), 1e-6, nurbs));
    ExpectTubeAroundXAxis(nurbs, 2, 10);
    // The overload that takes a parameter rectangle is refused even for a pipe that has just been
    // converted as a whole.
    EXPECT_EQ(1001, pipe->MakeNurbs(ws(), 1e-6, 0, 1, 0, 1, nurbs));

    // A spine that does not move at its start has no normal plane there.
    QxSpxStraight still(P(1, 1, 1), P(1, 1, 1));
    QxSpxPipeSurface degenerate;
    ASSERT_EQ(1000, degenerate.Create(&still, 1));
    surface* none = nullptr;
    // Create accepts the zero-length spine, so the failure shows up at conversion. Any status but
    // 1000 will do, and the output pointer has to stay null.
    EXPECT_NE(1000, degenerate.MakeNurbs(ws(), 1e-6, none));
    EXPECT_EQ(nullptr, none);
}

TEST(QxSpxPipeSurface, CopyRoundTripAndMalformedTexts)
{
    QxStdAutoPtr<QxSpxPipeSurface> pipe(MakePipe());
    QxSpxSurface* copy = nullptr;
    ASSERT_EQ(1000, pipe->MakeCopy(copy));
    QxStdAutoPtr<QxSpxSurface> held(copy);
    std::string const good = Text(pipe.get());
    EXPECT_EQ(good, Text(held.get()));
    ExpectRoundTrip(pipe.get(), 9);
    ExpectCopyWithAttributes(pipe.get());
    std::string const spine = Text(pipe->GetSpine());
    // Pins the text layout: tag, spine, radius. The malformed cases below are variations of
    // exactly this layout.
    EXPECT_EQ("QxSpxPipeSurface\n" + spine + "2\n", good);
    struct Case {
        char const* name;
        std::string text;
    } const cases[] = {
        {"unknown tag", "QxSpxPipe\n" + spine + "2\n"},
        {"null spine", "QxSpxPipeSurface\nQxSpxObjectNull\n2\n"},
        {"no radius", "QxSpxPipeSurface\n" + spine},
        {"a word for the radius", "QxSpxPipeSurface\n" + spine + "two\n"},
        {"truncated radius", "QxSpxPipeSurface\n" + spine + "2e-"},
    };
    for (Case const& k : cases) {
        SCOPED_TRACE(k.name);
        QxSpxStack ws;
        QxStdAutoPtr<QxSpxSurface> holder(nullptr);
        // A text that breaks off late, such as after the spine, must not leave a half-built
        // surface in the holder.
        EXPECT_EQ(1001, ReadSurface(k.text, ws(), holder));
        EXPECT_EQ(nullptr, holder.get());
    }
}

TEST(QxSpxSweptSurface, RangesAndNurbsForm)
{
    QxStdAutoPtr<QxSpxSweptSurface> swept(MakeSwept());
    EXPECT_EQ(10, swept->GetMinorType());
    QxStdString type;
    ASSERT_EQ(1000, swept->GetTypeString(type));
    EXPECT_EQ(std::string("swept surface"), type.c_str());
    EXPECT_FALSE(swept->CanEvaluate());
    point p;
    EXPECT_EQ(1001, swept->Evaluate(0, 0, p));
    EXPECT_FALSE(swept->NurbsParameterizationCorrect());
    double u0, u1, v0, v1;
    ASSERT_EQ(1000, swept->GetParameterRange(u0, u1, v0, v1));
    EXPECT_EQ(0, u0);
    // The profile supplies u, here the full circle, and the path supplies v, which runs from 0 to
    // 1 for a plain segment of length 5.
    EXPECT_EQ(2 * M_PI, u1);
    EXPECT_EQ(0, v0);
    EXPECT_EQ(1, v1);
    QxSpxStack ws;
    surface* nurbs = nullptr;
    ASSERT_EQ(1000, swept->MakeNurbs(ws(), 1e-6, nurbs));
    ExpectTubeAroundXAxis(nurbs, 1, 5);
    EXPECT_EQ(1001, swept->MakeNurbs(ws(), 1e-6, 0, 1, 0, 1, nurbs));
}

TEST(QxSpxSweptSurface, TransformMovesAllThree)
{
    QxStdAutoPtr<QxSpxSweptSurface> swept(MakeSwept());
    Matrix4 const move(kQuarterZ, 1, -2, 3);
    // Profile, path and frame are stored side by side, so a transform that missed one of them
    // would pull the surface apart. The checks below look at each in turn.
    ASSERT_EQ(1000, swept->Transform(&move.matrix));
    point a, b;
    ASSERT_EQ(1000, swept->GetPath()->GetEndPoints(a, b));
    ExpectPoint(P(1, -2, 3), a, 1e-15);
    ExpectPoint(P(1, 3, 3), b, 1e-15);
    ASSERT_EQ(1000, swept->GetProfile()->GetEndPoints(a, b));
    // The circle's start (0, 1, 0) turns to (-1, 0, 0) and shifts to (0, -2, 3).
    ExpectPoint(P(0, -2, 3), a, 1e-12);
    ExpectPoint(P(1, -2, 3), swept->GetSystem().GetOrigin(), 1e-15);
    // Axes are directions: they are turned but not shifted. The y axis (0, 0, 1) lies on the
    // rotation axis and stays; the z axis (1, 0, 0) becomes (0, 1, 0).
    ExpectPoint(P(0, 0, 1), swept->GetSystem().GetYAxis(), 1e-15);
    ExpectPoint(P(0, 1, 0), swept->GetSystem().GetZAxis(), 1e-15);
}

TEST(QxSpxSweptSurface, CopyRoundTripAndMalformedTexts)
{
    QxStdAutoPtr<QxSpxSweptSurface> swept(MakeSwept());
    QxSpxSurface* copy = nullptr;
    ASSERT_EQ(1000, swept->MakeCopy(copy));
    QxStdAutoPtr<QxSpxSurface> held(copy);
    std::string const good = Text(swept.get());
    EXPECT_EQ(good, Text(held.get()));
    // Profile and path keep their roles in the copy.
    QxSpxSweptSurface const* copied = dynamic_cast<QxSpxSweptSurface const*>(held.get());
    ASSERT_NE(nullptr, copied);
    // Minor type 2 is the circle and 1 the straight segment, so swapped roles would show here.
    EXPECT_EQ(2, copied->GetProfile()->GetMinorType());
    EXPECT_EQ(1, copied->GetPath()->GetMinorType());
    ExpectRoundTrip(swept.get(), 10);
    ExpectCopyWithAttributes(swept.get());
    std::string const path = Text(swept->GetPath());
    std::string const profile = Text(swept->GetProfile());
    std::string const frame = "0 0 0\n0 1 0\n0 0 1\n1 0 0\n";
    // The text puts the path before the profile, the reverse of the argument order of Create. A
    // find result of 0 means the text starts with this prefix; the frame after it is not compared.
    EXPECT_EQ(0u, good.find("QxSpxSweptSurface\n" + path + profile));
    // In the last case a complete swept surface stands where the path belongs: a readable object
    // of the wrong kind has to be refused as well.
    struct Case {
        char const* name;
        std::string text;
    } const cases[] = {
        {"unknown tag", "QxSpxSwept\n" + path + profile + frame},
        {"null path", "QxSpxSweptSurface\nQxSpxObjectNull\n" + profile + frame},
        {"null profile", "QxSpxSweptSurface\n" + path + "QxSpxObjectNull\n" + frame},
        {"no frame", "QxSpxSweptSurface\n" + path + profile},
        {"frame cut", "QxSpxSweptSurface\n" + path + profile + "0 0 0\n0 1 0\n0 0"},
        {"a surface for the path", "QxSpxSweptSurface\n" + good + profile + frame},
    };
    for (Case const& k : cases) {
        SCOPED_TRACE(k.name);
        QxSpxStack ws;
        QxStdAutoPtr<QxSpxSurface> holder(nullptr);
        EXPECT_EQ(1001, ReadSurface(k.text, ws(), holder));
        EXPECT_EQ(nullptr, holder.get());
    }
}

} // namespace
