/*
 * Exercises surfaces that wrap another surface and change its orientation, its parameters or its
 * window, mostly over a small plane whose points can be worked out by hand. A test wraps the base,
 * compares evaluation through the wrapper with the base's own, then makes a NURBS record or a text
 * and compares that too. The library's surface calls answer 1000 for success and 1001 for a
 * refusal, while the N_ and U_ calls checked here answer 0. Records are made on the test's
 * QxSpxStack, which is declared ahead of the holders and so is destroyed after them.
 */
#include "support/NeutralTestSupport.h"
#include "QxSpxSurface.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace neutral_test;

// The plane through (1, 2, 3) with u along x over [0, 1] and v along y over [0, 5].
struct Plane {
    // The check is an EXPECT because GoogleTest's ASSERT macros return from the function with a
    // void expression, which a constructor does not allow.
    Plane() { EXPECT_EQ(1000, plane.SetPlane(P(1, 2, 3), P(1, 0, 0), P(0, 1, 0), 0.0, 1.0, 0.0, 5.0)); }
    QxSpxPlane plane;
};

// A 4 by 4 matrix that adds 10 to x, with the move in the last column: (1, 2, 3) becomes (11, 2,
// 3). The matrix points at rows, and rows points into values, so a Shift has to stay where it was
// built for as long as m is in use.
struct Shift {
    Shift()
    {
        for (int i = 0; i < 4; ++i)
            rows[i] = values[i];
        // These are the highest indexes and not counts, so four rows and four columns give 3 and
        // 3.
        m.last_row = 3;
        m.last_col = 3;
        m.rows = rows;
        m.kind = 0;
        m.band = 4;
    }
    double values[4][4] = {{1, 0, 0, 10}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    double* rows[4];
    rmatrix m;
};

// Inversion leaves Evaluate and its derivatives as they are on the base. The reversal shows only
// in the NURBS record, whose u runs backwards, and this is why the wrapper reports its NURBS
// parameterization as not correct.
TEST(QxSpxInvertedSurface, EvaluatesAsItsBaseWithAReversedNurbsNormal)
{
    QxSpxStack stack;
    Plane base;
    QxStdAutoPtr<QxSpxSurface> holder(nullptr);
    ASSERT_EQ(1000, QxSpxInvertedSurface::MakeInvertedSurface(&base.plane, holder));
    EXPECT_EQ(14, holder->GetMinorType());
    QxStdString type;
    ASSERT_EQ(1000, holder->GetTypeString(type));
    EXPECT_STREQ("inverted plane", type.c_str());
    EXPECT_FALSE(holder->NurbsParameterizationCorrect());
    point p, q, du, dv, duv;
    ASSERT_EQ(1000, holder->Evaluate(0.25, 4.0, p));
    // Each parameter is added to the plane's origin: 1 + 0.25, 2 + 4 and 3.
    ExpectPoint(P(1.25, 6, 3), p);
    ASSERT_EQ(1000, holder->EvaluateDeriv(0.25, 4.0, du, dv, duv));
    ExpectPoint(P(1, 0, 0), du);
    ExpectPoint(P(0, 1, 0), dv);
    EXPECT_EQ(GetBaseSurface(holder.get())->GetMinorType(), base.plane.GetMinorType());

    surface* mine = nullptr;
    surface* its = nullptr;
    ASSERT_EQ(1000, holder->MakeNurbs(stack(), 1e-6, mine));
    ASSERT_EQ(1000, base.plane.MakeNurbs(stack(), 1e-6, its));
    double u0, u1, v0, v1, b0, b1, c0, c1;
    U_surpar(mine, &u0, &u1, &v0, &v1);
    U_surpar(its, &b0, &b1, &c0, &c1);
    // The reversed record starts its u at 0 and keeps the length of the base's u range, wherever
    // the base's own knots start.
    EXPECT_EQ(0.0, u0);
    EXPECT_EQ(b1 - b0, u1);
    // A quarter of the way along the reversed u is a quarter back from the end of the base's u.
    // The fraction of v is the same on both sides.
    ASSERT_EQ(0, N_surevn(mine, u0 + 0.25 * (u1 - u0), v0 + 0.5 * (v1 - v0), 1, 1, &p));
    ASSERT_EQ(0, N_surevn(its, b1 - 0.25 * (b1 - b0), c0 + 0.5 * (c1 - c0), 1, 1, &q));
    ExpectPoint(q, p);
    point n1, n2, s1, s2, s3;
    ASSERT_EQ(0, N_surnor(mine, 0.5 * (u0 + u1), 0.5 * (v0 + v1), 1, 1, &s3, &s1, &s2, &n1));
    ASSERT_EQ(0, N_surnor(its, 0.5 * (b0 + b1), 0.5 * (c0 + c1), 1, 1, &s3, &s1, &s2, &n2));
    // Reversing u maps the middle of the range to itself, so both normals are taken at the same
    // point. For unit normals a dot product of -1 means they point in opposite directions.
    EXPECT_NEAR(-1.0, n1.x * n2.x + n1.y * n2.y + n1.z * n2.z, 1e-9);

    // Inverting twice leaves a plain copy of the base.
    ASSERT_EQ(1000, QxSpxInvertedSurface::InvertSurface(holder));
    // The type alone would also match some other plane, so the texts are compared as well.
    EXPECT_EQ(base.plane.GetMinorType(), holder->GetMinorType());
    EXPECT_EQ(Text(&base.plane), Text(holder.get()));
}

TEST(QxSpxInvertedSurface, CopyTransformAndText)
{
    QxSpxStack stack;
    Plane base;
    QxSpxInvertedSurface inverted;
    ASSERT_EQ(1000, inverted.SetBaseSurface(&base.plane));
    std::string const text = Text(&inverted);
    // A find result of 0 means the text begins with these two tags: the wrapper writes its own tag
    // first and the base's text follows.
    EXPECT_EQ(0u, text.find("QxSpxInvertedSurface\nQxSpxPlane\n"));
    QxStdAutoPtr<QxSpxSurface> read(nullptr);
    ASSERT_EQ(1000, ReadSurface(text, stack(), read));
    ASSERT_NE(nullptr, read.get());
    EXPECT_EQ(text, Text(read.get()));
    QxSpxSurface* raw = nullptr;
    ASSERT_EQ(1000, inverted.MakeCopy(raw));
    // MakeCopy hands out a bare pointer, so a holder takes it at once and frees it even if a later
    // ASSERT leaves the test.
    QxStdAutoPtr<QxSpxSurface> copy(raw);
    EXPECT_EQ(text, Text(copy.get()));

    Shift shift;
    ASSERT_EQ(1000, inverted.Transform(&shift.m));
    point p;
    ASSERT_EQ(1000, inverted.Evaluate(0.0, 0.0, p));
    ExpectPoint(P(11, 2, 3), p);
    // The copy was made before the move and still starts at (1, 2, 3), so it does not share a base
    // with the surface that was transformed.
    ASSERT_EQ(1000, copy->Evaluate(0.0, 0.0, p));
    ExpectPoint(P(1, 2, 3), p);
}

TEST(QxSpxSwappedSurface, ExchangesParametersDerivativesAndNurbs)
{
    QxSpxStack stack;
    Plane base;
    QxStdAutoPtr<QxSpxSurface> holder(nullptr);
    QxSpxSurface* raw = nullptr;
    // SwapSurface works on a holder that owns its surface. The plane is a member of a local object
    // and must not be deleted through a holder, so a copy goes in.
    ASSERT_EQ(1000, base.plane.MakeCopy(raw));
    holder.reset(raw);
    ASSERT_EQ(1000, QxSpxSwappedSurface::SwapSurface(holder));
    EXPECT_EQ(15, holder->GetMinorType());
    QxStdString type;
    ASSERT_EQ(1000, holder->GetTypeString(type));
    EXPECT_STREQ("swapped plane", type.c_str());
    double u0, u1, v0, v1;
    ASSERT_EQ(1000, holder->GetParameterRange(u0, u1, v0, v1));
    EXPECT_EQ(0.0, u0);
    // The swapped u is the base's v, which runs to 5, and the swapped v is the base's u, which
    // runs to 1.
    EXPECT_EQ(5.0, u1);
    EXPECT_EQ(0.0, v0);
    EXPECT_EQ(1.0, v1);
    point p, q, du, dv, duv;
    ASSERT_EQ(1000, holder->Evaluate(4.0, 0.5, p));
    ASSERT_EQ(1000, base.plane.Evaluate(0.5, 4.0, q));
    // A tolerance of 0 asks for the very same numbers, (1.5, 6, 3), since swapping the arguments
    // brings no arithmetic of its own.
    ExpectPoint(q, p, 0);
    ASSERT_EQ(1000, holder->EvaluateDeriv(4.0, 0.5, du, dv, duv));
    ExpectPoint(P(0, 1, 0), du);
    ExpectPoint(P(1, 0, 0), dv);
    // Both flags start as true, so finding them false shows that IsClosed wrote them.
    bool cu = true, cv = true;
    ASSERT_EQ(1000, holder->IsClosed(cu, cv));
    EXPECT_FALSE(cu);
    EXPECT_FALSE(cv);

    surface* nurbs = nullptr;
    ASSERT_EQ(1000, holder->MakeNurbs(stack(), 1e-6, nurbs));
    double a0, a1, b0, b1;
    U_surpar(nurbs, &a0, &a1, &b0, &b1);
    // Only the lengths of the knot ranges are checked here, and the point below is addressed from
    // a0 and b0, so the record may start its knots anywhere.
    EXPECT_EQ(5.0, a1 - a0);
    EXPECT_EQ(1.0, b1 - b0);
    ASSERT_EQ(0, N_surevn(nurbs, a0 + 4.0, b0 + 0.5, 1, 1, &p));
    ExpectPoint(q, p);
    // The window is taken from the base with u and v exchanged.
    ASSERT_EQ(1000, holder->MakeNurbs(stack(), 1e-6, 1.0, 3.0, 0.0, 0.5, nurbs));
    U_surpar(nurbs, &a0, &a1, &b0, &b1);
    EXPECT_EQ(1.0, a0);
    EXPECT_EQ(3.0, a1);
    EXPECT_EQ(0.0, b0);
    EXPECT_EQ(0.5, b1);
    // The swapped (2, 0.25) is the base's (0.25, 2), which is the point (1.25, 4, 3).
    ASSERT_EQ(0, N_surevn(nurbs, 2.0, 0.25, 1, 1, &p));
    ASSERT_EQ(1000, base.plane.Evaluate(0.25, 2.0, q));
    ExpectPoint(q, p);
    // The window check overwrote q, so it is set back to (1.5, 6, 3) for the comparison after the
    // double swap below.
    ASSERT_EQ(1000, base.plane.Evaluate(0.5, 4.0, q));
    surface* planeNurbs = nullptr;
    ASSERT_EQ(1000, base.plane.MakeNurbs(stack(), 1e-6, planeNurbs));
    QxSpxSURFACE record(planeNurbs, stack());
    QxSpxSwappedSurface overRecord;
    ASSERT_EQ(1000, overRecord.SetBaseSurface(&record));
    double r0, r1, s0, s1;
    U_surpar(planeNurbs, &r0, &r1, &s0, &s1);
    // The base is now a NURBS record, so the window is given in that record's knots. The first
    // pair lies in its v range (s0 on) and the second in its u range (r0 on).
    ASSERT_EQ(1000, overRecord.MakeNurbs(stack(), 1e-6, s0 + 1.0, s0 + 3.0, r0, r0 + 0.5 * (r1 - r0), nurbs));
    U_surpar(nurbs, &a0, &a1, &b0, &b1);
    EXPECT_NEAR(s0 + 1.0, a0, 1e-12);
    EXPECT_NEAR(s0 + 3.0, a1, 1e-12);
    EXPECT_NEAR(r0 + 0.5 * (r1 - r0), b1, 1e-12);

    // A swapped surface over a swapped surface is still added; both unwrap to the plane.
    ASSERT_EQ(1000, QxSpxSwappedSurface::SwapSurface(holder));
    ASSERT_EQ(1000, QxSpxInvertedSurface::InvertSurface(holder));
    EXPECT_EQ(14, holder->GetMinorType());
    EXPECT_EQ(base.plane.GetMinorType(), GetBaseType(holder));
    // The two swaps cancel and the inversion does not touch evaluation, so (0.5, 4) reaches the
    // plane in its own order.
    ASSERT_EQ(1000, holder->Evaluate(0.5, 4.0, p));
    ExpectPoint(q, p, 0);

    std::string const text = Text(holder.get());
    EXPECT_EQ(0u, text.find("QxSpxInvertedSurface\nQxSpxSwappedSurface\nQxSpxSwappedSurface\nQxSpxPlane\n"));
    QxStdAutoPtr<QxSpxSurface> read(nullptr);
    ASSERT_EQ(1000, ReadSurface(text, stack(), read));
    EXPECT_EQ(text, Text(read.get()));
}

TEST(QxSpxSwappedSurface, MalformedTextsAreRefused)
{
    // The bases are, in turn, a null object under each of two wrappers, a curve where a surface is
    // needed, and nothing at all. Each text must be refused and leave the holder empty.
    char const* const cases[] = {
        "QxSpxSwappedSurface\nQxSpxObjectNull\n",
        "QxSpxInvertedSurface\nQxSpxObjectNull\n",
        "QxSpxInvertedSurface\nQxSpxStraight\n0 0 0\n1 1 1\n",
        "QxSpxSwappedSurface\n",
    };
    for (char const* text : cases) {
        SCOPED_TRACE(text);
        QxSpxStack stack;
        QxStdAutoPtr<QxSpxSurface> surface(nullptr);
        EXPECT_EQ(1001, ReadSurface(text, stack(), surface));
        EXPECT_EQ(nullptr, surface.get());
    }
    // A wrapper that was never given a base refuses to evaluate and says so beforehand through
    // CanEvaluate.
    QxSpxSwappedSurface empty;
    point p;
    EXPECT_EQ(1001, empty.Evaluate(0.0, 0.0, p));
    EXPECT_FALSE(empty.CanEvaluate());
}

// The plane through the origin with u along x over [0, 10] and v along y over [0, 20].
struct WidePlane {
    // The two ranges differ in length, so a mix-up of u and v or a lost scale changes the expected
    // numbers.
    WidePlane() { EXPECT_EQ(1000, plane.SetPlane(P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), 0.0, 10.0, 0.0, 20.0)); }
    QxSpxPlane plane;
};

// The wrapper keeps a scale and an offset for each direction, and the base's parameter is scale *
// new + offset. Mapping [0, 1] onto [0, 10] gives scale 10 and offset 0, so 0.5 becomes 5 and
// InvertU takes 5 back to 0.5.
TEST(QxSpxReparameterizedSurface, NewBoundsScaleEvaluationAndDerivatives)
{
    QxSpxStack stack;
    WidePlane base;
    QxSpxReparameterizedSurface mapped;
    ASSERT_EQ(1000, mapped.SetNewBounds(&base.plane, 0.0, 1.0, 0.0, 1.0));
    EXPECT_EQ(16, mapped.GetMinorType());
    EXPECT_EQ(5.0, mapped.TranslateU(0.5));
    EXPECT_EQ(10.0, mapped.TranslateV(0.5));
    EXPECT_EQ(0.5, mapped.InvertU(5.0));
    point p, du, dv, duv;
    ASSERT_EQ(1000, mapped.Evaluate(0.5, 0.5, p));
    ExpectPoint(P(5, 10, 0), p);
    ASSERT_EQ(1000, mapped.EvaluateDeriv(0.5, 0.5, du, dv, duv));
    // By the chain rule each derivative grows by the scale of its direction, 10 for u and 20 for
    // v.
    ExpectPoint(P(10, 0, 0), du);
    ExpectPoint(P(0, 20, 0), dv);
    double u0, u1, v0, v1;
    ASSERT_EQ(1000, mapped.GetParameterRange(u0, u1, v0, v1));
    EXPECT_EQ(0.0, u0);
    EXPECT_EQ(1.0, u1);
    EXPECT_EQ(1.0, v1);
    QxStdString type;
    ASSERT_EQ(1000, mapped.GetTypeString(type));
    EXPECT_STREQ("reparameterized plane", type.c_str());

    std::string const text = Text(&mapped);
    // The last line of the text is the scale and offset of u, then the scale and offset of v.
    EXPECT_NE(std::string::npos, text.find("\n10 0 20 0\n"));
    QxStdAutoPtr<QxSpxSurface> read(nullptr);
    ASSERT_EQ(1000, ReadSurface(text, stack(), read));
    EXPECT_EQ(text, Text(read.get()));
    EXPECT_EQ(base.plane.GetMinorType(), GetBaseType(read));

    // A reversed new range gives a negative scale.
    ASSERT_EQ(1000, mapped.SetNewBounds(&base.plane, 1.0, 0.0, 0.0, 1.0));
    ASSERT_EQ(1000, mapped.GetParameterRange(u0, u1, v0, v1));
    EXPECT_EQ(1.0, u0);
    EXPECT_EQ(0.0, u1);
    EXPECT_FALSE(mapped.NurbsParameterizationCorrect());
    ASSERT_EQ(1000, mapped.Evaluate(1.0, 0.0, p));
    ExpectPoint(P(0, 0, 0), p);
    // Too small a scale or range is refused and changes nothing.
    EXPECT_EQ(1001, mapped.Set(&base.plane, 1e-9, 0.0, 1.0, 0.0));
    EXPECT_EQ(1001, mapped.SetNewBounds(&base.plane, 0.0, 1e-9, 0.0, 1.0));
    // The offset cancels in the difference and leaves the scale: 0 - 10 = -10. This is the value
    // from before the two refused calls.
    EXPECT_EQ(-10.0, mapped.TranslateU(1.0) - mapped.TranslateU(0.0));
}

TEST(QxSpxReparameterizedSurface, NurbsTakesTheNewRangeWhenCorrect)
{
    QxSpxStack stack;
    WidePlane base;
    surface* planeNurbs = nullptr;
    ASSERT_EQ(1000, base.plane.MakeNurbs(stack(), 1e-6, planeNurbs));
    QxSpxSURFACE record(planeNurbs, stack());
    // The record evaluates by its own knots, which lets the wrapper put the new range directly on
    // the knots of the NURBS it makes.
    ASSERT_TRUE(record.NurbsParameterizationCorrect());
    QxStdAutoPtr<QxSpxSurface> holder(nullptr);
    QxSpxSurface* raw = nullptr;
    ASSERT_EQ(1000, record.MakeCopy(raw));
    holder.reset(raw);
    // The numbers are scale 2 and offset 1 for u, scale 4 and offset -2 for v. The new range is
    // found by inverting the map: a base range of 0 to 10 in u would become (0 - 1) / 2 = -0.5 to
    // (10 - 1) / 2 = 4.5.
    ASSERT_EQ(1000, QxSpxReparameterizedSurface::ReparameterizeSurface(holder, 2.0, 1.0, 4.0, -2.0));
    double u0, u1, v0, v1, a0, a1, b0, b1;
    ASSERT_EQ(1000, holder->GetParameterRange(u0, u1, v0, v1));
    surface* nurbs = nullptr;
    ASSERT_EQ(1000, holder->MakeNurbs(stack(), 1e-6, nurbs));
    U_surpar(nurbs, &a0, &a1, &b0, &b1);
    EXPECT_NEAR(u0, a0, 1e-12);
    EXPECT_NEAR(u1, a1, 1e-12);
    EXPECT_NEAR(v0, b0, 1e-12);
    EXPECT_NEAR(v1, b1, 1e-12);
    for (double const t : {0.0, 0.3, 1.0}) {
        point expected, actual;
        // While u goes up with t, v comes down, so t = 0 and t = 1 test the corners (u0, v1) and
        // (u1, v0).
        double const u = u0 + t * (u1 - u0), v = v0 + (1 - t) * (v1 - v0);
        ASSERT_EQ(1000, holder->Evaluate(u, v, expected));
        // The side is 2 at the upper end of a range and 1 elsewhere, so that the evaluation uses a
        // knot span inside the patch.
        ASSERT_EQ(0, N_surevn(nurbs, u, v, t < 1 ? 1 : 2, t > 0 ? 1 : 2, &actual));
        ExpectPoint(expected, actual);
    }
    // A scale refused by the holder operation leaves the holder alone.
    QxSpxSurface const* before = holder.get();
    EXPECT_EQ(1001, QxSpxReparameterizedSurface::ReparameterizeSurface(holder, 0.0, 0.0, 1.0, 0.0));
    EXPECT_EQ(before, holder.get());
}

TEST(QxSpxIgnoreParameterizationSurface, BlocksEvaluationButKeepsTheNurbs)
{
    QxSpxStack stack;
    Plane base;
    QxStdAutoPtr<QxSpxSurface> holder(nullptr);
    ASSERT_EQ(1000, QxSpxIgnoreParameterizationSurface::MakeIgnoreParameterizationSurface(&base.plane, holder));
    EXPECT_EQ(18, holder->GetMinorType());
    // The block belongs to the wrapper alone: the plane it was made from can still be evaluated.
    EXPECT_TRUE(base.plane.CanEvaluate());
    EXPECT_FALSE(holder->CanEvaluate());
    point p;
    EXPECT_EQ(1001, holder->Evaluate(0.0, 0.0, p));
    QxStdString type;
    ASSERT_EQ(1000, holder->GetTypeString(type));
    EXPECT_STREQ("parameterization-blocked plane", type.c_str());
    surface* mine = nullptr;
    surface* its = nullptr;
    ASSERT_EQ(1000, holder->MakeNurbs(stack(), 1e-6, mine));
    ASSERT_EQ(1000, base.plane.MakeNurbs(stack(), 1e-6, its));
    double a0, a1, b0, b1, c0, c1, d0, d1;
    U_surpar(mine, &a0, &a1, &b0, &b1);
    U_surpar(its, &c0, &c1, &d0, &d1);
    // The knots must equal the base's exactly, as the wrapper passes the conversion through
    // unchanged.
    EXPECT_EQ(c1, a1);
    EXPECT_EQ(d1, b1);
    // Marking a surface that is already marked adds a second wrapper, and GetBaseType looks
    // through both to the plane.
    ASSERT_EQ(1000, QxSpxIgnoreParameterizationSurface::MarkParameterizationBad(holder));
    EXPECT_EQ(base.plane.GetMinorType(), GetBaseType(holder));
    std::string const text = Text(holder.get());
    EXPECT_EQ(0u, text.find("QxSpxIgnoreParameterizationSurface\nQxSpxIgnoreParameterizationSurface\nQxSpxPlane\n"));
    QxStdAutoPtr<QxSpxSurface> read(nullptr);
    ASSERT_EQ(1000, ReadSurface(text, stack(), read));
    EXPECT_EQ(text, Text(read.get()));
}

TEST(QxSpxReparameterizedSurface, MalformedTextsAreRefused)
{
    WidePlane base;
    // A valid plane text stands in front of the bad numbers, so those cases fail on the numbers:
    // one is missing, one is a word, and one is a scale of zero.
    std::string const plane = Text(&base.plane);
    std::string const cases[] = {
        "QxSpxReparameterizedSurface\nQxSpxObjectNull\n1 0 1 0\n",
        "QxSpxReparameterizedSurface\n" + plane + "1 0 1\n",
        "QxSpxReparameterizedSurface\n" + plane + "1 0 x 0\n",
        "QxSpxReparameterizedSurface\n" + plane + "0 0 1 0\n",
        "QxSpxIgnoreParameterizationSurface\nQxSpxObjectNull\n",
    };
    for (std::string const& text : cases) {
        SCOPED_TRACE(text);
        QxSpxStack stack;
        QxStdAutoPtr<QxSpxSurface> surface(nullptr);
        EXPECT_EQ(1001, ReadSurface(text, stack(), surface));
        EXPECT_EQ(nullptr, surface.get());
    }
}

TEST(QxSpxRectangularTrimmedSurface, WindowIsClampedAndConverted)
{
    QxSpxStack stack;
    WidePlane wide;
    surface* planeNurbs = nullptr;
    ASSERT_EQ(1000, wide.plane.MakeNurbs(stack(), 1e-6, planeNurbs));
    // With both knot ranges set to [0, 1], the record's parameters are fractions of the 10 by 20
    // plane.
    ASSERT_EQ(0, U_surkts(planeNurbs, 0.0, 1.0, 0.0, 1.0, 3));
    QxSpxSURFACE record(planeNurbs, stack());
    QxSpxRectangularTrimmedSurface trimmed;
    // The window -1 to 0.5 by 0.2 to 2 reaches past the base on two sides and is cut to 0 to 0.5
    // by 0.2 to 1.
    ASSERT_EQ(1000, trimmed.Set(&record, -1.0, 0.5, 0.2, 2.0));
    EXPECT_EQ(19, trimmed.GetMinorType());
    double u0, u1, v0, v1;
    ASSERT_EQ(1000, trimmed.GetParameterRange(u0, u1, v0, v1));
    EXPECT_EQ(0.0, u0);
    EXPECT_EQ(0.5, u1);
    EXPECT_EQ(0.2, v0);
    EXPECT_EQ(1.0, v1);
    EXPECT_FALSE(trimmed.CanEvaluateDeriv());
    point p;
    // Outside the window the base's point is given all the same.
    ASSERT_EQ(1000, trimmed.Evaluate(0.9, 0.1, p));
    ExpectPoint(P(9, 2, 0), p);
    surface* nurbs = nullptr;
    ASSERT_EQ(1000, trimmed.MakeNurbs(stack(), 1e-6, nurbs));
    double a0, a1, b0, b1;
    U_surpar(nurbs, &a0, &a1, &b0, &b1);
    EXPECT_NEAR(0.0, a0, 1e-12);
    EXPECT_NEAR(0.5, a1, 1e-12);
    EXPECT_NEAR(0.2, b0, 1e-12);
    EXPECT_NEAR(1.0, b1, 1e-12);
    // The trimmed record keeps the base's parameters and does not start again from 0: (0.25, 0.6)
    // is still (0.25 * 10, 0.6 * 20) = (2.5, 12).
    ASSERT_EQ(0, N_surevn(nurbs, 0.25, 0.6, 1, 1, &p));
    ExpectPoint(P(2.5, 12, 0), p);

    std::string const text = Text(&trimmed);
    QxStdAutoPtr<QxSpxSurface> read(nullptr);
    ASSERT_EQ(1000, ReadSurface(text, stack(), read));
    EXPECT_EQ(text, Text(read.get()));
    QxSpxSurface* raw = nullptr;
    ASSERT_EQ(1000, trimmed.MakeCopy(raw));
    QxStdAutoPtr<QxSpxSurface> copy(raw);
    // The variable raw can be used again because copy already owns the first object. A copy of a
    // copy must still write the same text.
    ASSERT_EQ(1000, copy->MakeCopy(raw));
    QxStdAutoPtr<QxSpxSurface> copy2(raw);
    EXPECT_EQ(text, Text(copy2.get()));
    // The wrapper is not looked through.
    EXPECT_EQ(19, GetBaseType(copy2));
    QxStdString type;
    ASSERT_EQ(1000, copy2->GetTypeString(type));
    // The type string still names the base, although GetBaseType stops at the trimmed surface.
    EXPECT_STREQ("rectangular trimmed NURBS surface", type.c_str());
}

TEST(QxSpxRectangularTrimmedSurface, TrimmedInfinitePlaneHasABilinearPatch)
{
    QxSpxStack stack;
    QxSpxPlane plane;
    ASSERT_EQ(1000, plane.SetPlane(P(0, 0, 1), P(0, 0, 1)));
    ASSERT_TRUE(plane.IsInfinite());
    QxSpxRectangularTrimmedSurface trimmed;
    // The plane has no bounds of its own, so the window is taken as given, and it is what makes
    // the surface finite and convertible.
    ASSERT_EQ(1000, trimmed.Set(&plane, -5.0, 5.0, -5.0, 5.0));
    EXPECT_FALSE(trimmed.IsInfinite());
    double u0, u1, v0, v1;
    ASSERT_EQ(1000, trimmed.GetParameterRange(u0, u1, v0, v1));
    EXPECT_EQ(-5.0, u0);
    EXPECT_EQ(5.0, v1);
    surface* nurbs = nullptr;
    // A flat rectangle is represented exactly by a NURBS patch, so even a tolerance of 0 can be
    // met.
    ASSERT_EQ(1000, trimmed.MakeNurbs(stack(), 0.0, nurbs));
    for (double const u : {-5.0, 1.5, 5.0})
        for (double const v : {-5.0, -2.0, 5.0}) {
            point expected, actual;
            ASSERT_EQ(1000, plane.Evaluate(u, v, expected));
            ASSERT_EQ(0, N_surevn(nurbs, u, v, u < 5 ? 1 : 2, v < 5 ? 1 : 2, &actual));
            ExpectPoint(expected, actual);
        }
    // A window whose u runs from 1 to 1 is empty and is refused.
    EXPECT_EQ(1001, plane.MakeNurbs(stack(), 0.0, 1.0, 1.0, 0.0, 1.0, nurbs));
    EXPECT_EQ(1001, trimmed.BoundInfinite(-1.0, 1.0, -1.0, 1.0));
    std::string const cases[] = {
        "QxSpxRectangularTrimmedSurface\nQxSpxObjectNull\n0 1 0 1\n",
        "QxSpxRectangularTrimmedSurface\n" + Text(&plane) + "0 1 0\n",
    };
    for (std::string const& text : cases) {
        SCOPED_TRACE(text);
        QxStdAutoPtr<QxSpxSurface> surface(nullptr);
        EXPECT_EQ(1001, ReadSurface(text, stack(), surface));
    }
}

} // namespace
