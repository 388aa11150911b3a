// Boundaries (141), curves on surfaces (142), bounded surfaces (143) and
// trimmed parametric surfaces (144).

#include "BrepTestSupport.h"

using namespace brepin;

namespace {

// Gives null for an empty holder or another kind of object, so a test can assert on the result
// instead of casting blindly. Major type 6 is the trim loop. The pointer still belongs to the
// holder and must not be used after the holder gets a new object.
QxSpxTrimLoop const* AsLoop(QxStdAutoPtr<QxSpxObject> const& object)
{
    if (object.get() == nullptr || object->GetMajorType() != 6)
        return nullptr;
    return static_cast<QxSpxTrimLoop const*>(object.get());
}

// The same check as AsLoop for trimmed surfaces, which have major type 7.
QxSpxTrimmedSurface const* AsTrimmed(QxStdAutoPtr<QxSpxObject> const& object)
{
    if (object.get() == nullptr || object->GetMajorType() != 7)
        return nullptr;
    return static_cast<QxSpxTrimmedSurface const*>(object.get());
}

// Gives 0 both for a null curve and for a curve that is not a composite, because dynamic_cast
// yields null in either case. Expecting 4 segments therefore also proves that the loop exists.
unsigned Segments(QxSpxCurve const* curve)
{
    QxSpxCompositeCurve const* composite = dynamic_cast<QxSpxCompositeCurve const*>(curve);
    if (composite == nullptr)
        return 0;
    return static_cast<unsigned>(composite->End() - composite->Begin());
}

// The unit square of the patch as model-space lines and parameter-space lines.
struct Square {
    std::vector<unsigned> model;
    std::vector<unsigned> uv;
};

// Model and parameter lines get equal coordinates, because the patch maps (u, v) to (u, v, 0).
// They are separate entities, so a test can replace one side without touching the other.
Square MakeSquare(Model& m)
{
    Square s;
    double const c[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int k = 0; k < 4; ++k) {
        // Wraps round to close the square: for k = 3, n is 0 and the last line runs from (0, 1)
        // back to (0, 0).
        int n = (k + 1) % 4;
        s.model.push_back(m.Line(c[k][0], c[k][1], 0, c[n][0], c[n][1], 0));
        s.uv.push_back(m.Line(c[k][0], c[k][1], 0, c[n][0], c[n][1], 0));
    }
    return s;
}

// A 141 of the given curves: each (model curve, sense, parameter curves).
struct Piece {
    // Directory number of the model-space curve; tests put a point or the unused number 999 here
    // to provoke a failure.
    unsigned curve;
    // 2 reverses the curve; the other values used here, 1 and 3, leave it as it is.
    int sense;
    std::vector<unsigned> uv;
};

// Writes four leading values, then per piece the curve, its sense, the number of parameter curves
// and their pointers. The square with parameter curves gives 4 + 4 x (3 + 1) = 20 values, without
// them 4 + 4 x 3 = 16. The counts come from the vector sizes, so they agree with the data; a test
// that needs wrong counts has to call Add itself.
unsigned Boundary(Model& m, int type, int pref, unsigned surface, std::vector<Piece> const& pieces)
{
    Values v{I(type), I(pref), I(static_cast<int>(surface)), I(static_cast<int>(pieces.size()))};
    for (Piece const& p : pieces) {
        v.push_back(I(static_cast<int>(p.curve)));
        v.push_back(I(p.sense));
        v.push_back(I(static_cast<int>(p.uv.size())));
        for (unsigned u : p.uv)
            v.push_back(I(static_cast<int>(u)));
    }
    return m.Add(141, v, Entry{0, 1, 0});
}

// Without parameter curves the inner vectors are empty, which Boundary writes as a count of 0 with
// no pointers after it.
std::vector<Piece> SquarePieces(Square const& s, bool withUV = true)
{
    std::vector<Piece> pieces;
    for (int k = 0; k < 4; ++k)
        pieces.push_back(Piece{s.model[k], 1, withUV ? std::vector<unsigned>{s.uv[k]} : std::vector<unsigned>{}});
    return pieces;
}

// The parameter curve goes before the model curve, the reverse of the order in Piece. Both are
// plain unsigned numbers, so the compiler will not notice if they are swapped.
unsigned CurveOnSurface(Model& m, unsigned surface, unsigned uv, unsigned model, int pref)
{
    return m.Add(142,
                 {I(0), I(static_cast<int>(surface)), I(static_cast<int>(uv)), I(static_cast<int>(model)), I(pref)},
                 Entry{0, 1, 0});
}

// ---------------------------------------------------------------------------
// Boundary (141)
// ---------------------------------------------------------------------------

struct PrefCase {
    int pref;
    unsigned expected;
};

class BoundaryPreference : public ::testing::TestWithParam<PrefCase> {};

// The boundary codes 1 and 2 the other way round from the trim loop.
TEST_P(BoundaryPreference, IsSwappedForOneAndTwo)
{
    Model m;
    unsigned patch = m.Patch();
    Square s = MakeSquare(m);
    unsigned boundary = Boundary(m, 1, GetParam().pref, patch, SquarePieces(s));
    Import in(m);
    QxStdAutoPtr<QxSpxObject> out;
    ASSERT_EQ(1000, in.Run(boundary, &QxSpxIgesProcessor::Process141, out));
    QxSpxTrimLoop const* loop = AsLoop(out);
    ASSERT_NE(nullptr, loop);
    EXPECT_EQ(GetParam().expected, loop->GetPreference());
    EXPECT_EQ(4u, Segments(loop->GetModelSpaceLoop()));
    EXPECT_EQ(4u, Segments(loop->GetParameterSpaceLoop()));
    // The square's segments already run head to tail, so no warning about reversed segments may
    // appear.
    EXPECT_TRUE(in.logger.messages.empty());
}

// Codes 0 and 3 pass through unchanged, 1 becomes 2 and 2 becomes 1. In the trim loop 1 stands for
// the parameter-space side and 2 for the model-space side, as the tests with one side missing
// show.
INSTANTIATE_TEST_SUITE_P(Codes, BoundaryPreference,
                         ::testing::Values(PrefCase{0, 0}, PrefCase{1, 2}, PrefCase{2, 1}, PrefCase{3, 3}));

// The pieces do carry parameter curves here, so the test shows that type 0 makes the import ignore
// them rather than that there were none to read.
TEST(Boundary, TypeZeroNeverHasParameterSpaceCurves)
{
    Model m;
    unsigned patch = m.Patch();
    Square s = MakeSquare(m);
    unsigned boundary = Boundary(m, 0, 1, patch, SquarePieces(s));
    Import in(m);
    QxStdAutoPtr<QxSpxObject> out;
    ASSERT_EQ(1000, in.Run(boundary, &QxSpxIgesProcessor::Process141, out));
    QxSpxTrimLoop const* loop = AsLoop(out);
    ASSERT_NE(nullptr, loop);
    EXPECT_EQ(nullptr, loop->GetParameterSpaceLoop());
    EXPECT_EQ(4u, Segments(loop->GetModelSpaceLoop()));
    // Code 1 in the file swapped to 2, which fits the model-space loop that is left.
    EXPECT_EQ(2u, loop->GetPreference());
}

// Points among the model-space curves are skipped; all points leave only the
// parameter-space loop, or nothing at all.
TEST(Boundary, PointsOnlyInModelSpace)
{
    Model m;
    unsigned patch = m.Patch();
    Square s = MakeSquare(m);
    std::vector<Piece> withUV, withoutUV;
    for (int k = 0; k < 4; ++k) {
        unsigned point = m.Point(k, 0, 0);
        withUV.push_back(Piece{point, 1, {s.uv[k]}});
        withoutUV.push_back(Piece{point, 1, {}});
    }
    unsigned good = Boundary(m, 1, 2, patch, withUV);
    unsigned bad = Boundary(m, 1, 2, patch, withoutUV);
    // An empty list of pieces has to fail in the same way as a list that holds nothing usable.
    unsigned none = Boundary(m, 1, 2, patch, {});
    Import in(m);
    QxStdAutoPtr<QxSpxObject> out;
    ASSERT_EQ(1000, in.Run(good, &QxSpxIgesProcessor::Process141, out));
    QxSpxTrimLoop const* loop = AsLoop(out);
    ASSERT_NE(nullptr, loop);
    EXPECT_EQ(nullptr, loop->GetModelSpaceLoop());
    EXPECT_EQ(4u, Segments(loop->GetParameterSpaceLoop()));
    // Code 2 swapped to 1, the parameter-space side, which is the one that exists.
    EXPECT_EQ(1u, loop->GetPreference());
    QxStdAutoPtr<QxSpxObject> other;
    EXPECT_EQ(1001, in.Run(bad, &QxSpxIgesProcessor::Process141, other));
    EXPECT_EQ(1001, in.Run(none, &QxSpxIgesProcessor::Process141, other));
    EXPECT_EQ(nullptr, other.get());
}

// The line runs from (0, 0, 0) to (1, 0, 0), so its start point tells the two cases apart: x = 1
// when reversed by sense 2, x = 0 when kept. Sense 3 stands for a value that is neither 1 nor 2.
TEST(Boundary, SenseTwoReversesTheCurve)
{
    Model m;
    unsigned line = m.Line(0, 0, 0, 1, 0, 0);
    unsigned reversed = Boundary(m, 0, 0, 0, {Piece{line, 2, {}}});
    unsigned kept = Boundary(m, 0, 0, 0, {Piece{line, 3, {}}});
    Import in(m);
    for (auto const& c : {std::make_pair(reversed, P(1, 0, 0)), std::make_pair(kept, P(0, 0, 0))}) {
        QxStdAutoPtr<QxSpxObject> out;
        ASSERT_EQ(1000, in.Run(c.first, &QxSpxIgesProcessor::Process141, out));
        QxSpxTrimLoop const* loop = AsLoop(out);
        ASSERT_NE(nullptr, loop);
        point a, b;
        ASSERT_EQ(1000, loop->GetModelSpaceLoop()->GetEndPoints(a, b));
        // Zero tolerance: reversing a line has to swap its end points without any rounding.
        EXPECT_POINT_NEAR(c.second, a, 0.0);
    }
}

// In model space b is stored as (1, 1) to (1, 0) although a ends at (1, 0), so b has to be turned;
// c then follows from (1, 1) to (0, 0). In parameter space ua and ub fit and uc has to be turned.
// The senses are all 1, so the import must find this from the end points.
TEST(Boundary, SegmentsRunningTheWrongWayAreTurnedWithAWarning)
{
    Model m;
    unsigned patch = m.Patch();
    unsigned a = m.Line(0, 0, 0, 1, 0, 0);
    unsigned b = m.Line(1, 1, 0, 1, 0, 0); // runs into a's end
    unsigned c = m.Line(1, 1, 0, 0, 0, 0);
    unsigned ua = m.Line(0, 0, 0, 1, 0, 0);
    unsigned ub = m.Line(1, 0, 0, 1, 1, 0);
    unsigned uc = m.Line(0, 0, 0, 1, 1, 0); // runs into b's end... from the start
    unsigned boundary = Boundary(m, 1, 0, patch, {Piece{a, 1, {ua}}, Piece{b, 1, {ub}}, Piece{c, 1, {uc}}});
    Import in(m);
    QxStdAutoPtr<QxSpxObject> out;
    ASSERT_EQ(1000, in.Run(boundary, &QxSpxIgesProcessor::Process141, out));
    // One wrong segment in either loop, so both messages are expected once.
    EXPECT_EQ(1, in.logger.Count("Had to reverse segments in model space trim loop", 4));
    EXPECT_EQ(1, in.logger.Count("Had to reverse segments in parameter space trim loop", 4));
    QxSpxTrimLoop const* loop = AsLoop(out);
    ASSERT_NE(nullptr, loop);
    point s, e;
    ASSERT_EQ(1000, loop->GetModelSpaceLoop()->GetEndPoints(s, e));
    // Start and end at the same point show that the turned segments form a closed triangle.
    EXPECT_POINT_NEAR(P(0, 0, 0), s, 1e-12);
    EXPECT_POINT_NEAR(P(0, 0, 0), e, 1e-12);
}

// A missing segment drops its composite, and only that one.
TEST(Boundary, MissingCurveDropsItsComposite)
{
    Model m;
    unsigned patch = m.Patch();
    Square s = MakeSquare(m);
    std::vector<Piece> model = SquarePieces(s);
    // No entity has directory number 999, so the second model curve cannot be read.
    model[1].curve = 999;
    std::vector<Piece> uv = SquarePieces(s);
    // The third piece gets one good and one missing parameter curve: a single bad pointer within a
    // piece is enough to lose the whole parameter-space loop.
    uv[2].uv = {s.uv[2], 999};
    unsigned noModel = Boundary(m, 1, 3, patch, model);
    unsigned noUV = Boundary(m, 1, 3, patch, uv);
    Import in(m);
    QxStdAutoPtr<QxSpxObject> out;
    ASSERT_EQ(1000, in.Run(noModel, &QxSpxIgesProcessor::Process141, out));
    ASSERT_NE(nullptr, AsLoop(out));
    EXPECT_EQ(nullptr, AsLoop(out)->GetModelSpaceLoop());
    EXPECT_EQ(4u, Segments(AsLoop(out)->GetParameterSpaceLoop()));
    // The file's code 3 cannot stand once one side is gone: the preference becomes 1 when only the
    // parameter loop is left, and 2 further down when only the model loop is.
    EXPECT_EQ(1u, AsLoop(out)->GetPreference());
    // The holder is used again, so AsLoop is called afresh below; a pointer taken before this call
    // would belong to the earlier object.
    ASSERT_EQ(1000, in.Run(noUV, &QxSpxIgesProcessor::Process141, out));
    ASSERT_NE(nullptr, AsLoop(out));
    EXPECT_EQ(nullptr, AsLoop(out)->GetParameterSpaceLoop());
    EXPECT_EQ(4u, Segments(AsLoop(out)->GetModelSpaceLoop()));
    EXPECT_EQ(2u, AsLoop(out)->GetPreference());
}

// At three values or more per piece, 2000000000 pieces would need 6000000000 values, more than a
// 32-bit int can hold. The count therefore has to be refused without overflowing and before
// anything is sized by it.
TEST(Boundary, CountsBeyondTheDataAreRefused)
{
    Model m;
    unsigned line = m.Line(0, 0, 0, 1, 0, 0);
    // Promises 2000000000 pieces but holds the data of one.
    unsigned many = m.Add(141, {I(1), I(0), I(0), I(2000000000), I(static_cast<int>(line)), I(1), I(0)});
    // Here the number of pieces is right, and the count of parameter curves inside the piece is
    // the one that is too large.
    unsigned pieces =
        m.Add(141, {I(1), I(0), I(0), I(1), I(static_cast<int>(line)), I(1), I(2000000000), I(static_cast<int>(line))});
    Import in(m);
    QxStdAutoPtr<QxSpxObject> out;
    EXPECT_EQ(1001, in.Run(many, &QxSpxIgesProcessor::Process141, out));
    EXPECT_EQ(1001, in.Run(pieces, &QxSpxIgesProcessor::Process141, out));
    EXPECT_EQ(nullptr, out.get());
}

TEST(Boundary, AsCurveGivesTheModelCompositeOrACurveOnTheSurface)
{
    Model m;
    unsigned patch = m.Patch();
    Square s = MakeSquare(m);
    unsigned both = Boundary(m, 1, 1, patch, SquarePieces(s));
    std::vector<Piece> uvOnly = SquarePieces(s);
    // Taken by reference so that the pieces themselves change. Points are skipped in model space,
    // which leaves the parameter curves as the sole source.
    for (Piece& p : uvOnly)
        p.curve = m.Point(0, 0, 0);
    unsigned parameter = Boundary(m, 1, 1, patch, uvOnly);
    Import in(m);
    QxStdAutoPtr<QxSpxObject> out;
    // With both sides present the result is the model-space composite; major type 4 is a curve.
    ASSERT_EQ(1000, in.Run(both, &QxSpxIgesProcessor::Process141AsCurve, out));
    ASSERT_EQ(4, out->GetMajorType());
    EXPECT_EQ(4u, Segments(static_cast<QxSpxCurve const*>(out.get())));
    ASSERT_EQ(1000, in.Run(parameter, &QxSpxIgesProcessor::Process141AsCurve, out));
    ASSERT_EQ(4, out->GetMajorType());
    QxSpxCompositeCurve const* composite = dynamic_cast<QxSpxCompositeCurve const*>(out.get());
    ASSERT_NE(nullptr, composite);
    ASSERT_EQ(4, composite->End() - composite->Begin());
    // Minor type 10 is the curve on the surface: without model curves, the parameter curves are
    // placed on the patch one by one, four for the square.
    EXPECT_EQ(10, (*composite->Begin())->GetMinorType());
    // On the patch z = 0 the parameter square is the model square.
    point a, b;
    ASSERT_EQ(1000, (*composite->Begin())->GetEndPoints(a, b));
    EXPECT_POINT_NEAR(P(0, 0, 0), a, 1e-9);
    EXPECT_POINT_NEAR(P(1, 0, 0), b, 1e-9);
}

// ---------------------------------------------------------------------------
// Curve on a parametric surface (142)
// ---------------------------------------------------------------------------

TEST(CurveOnSurface, KeepsWhatCanBeMade)
{
    Model m;
    unsigned patch = m.Patch();
    unsigned uv = m.Line(0, 0, 0, 1, 0, 0);
    unsigned model = m.Line(0, 0, 0, 1, 0, 0);
    // The four cases share one import, and its logger keeps its messages from run to run. The
    // counts of 1 below therefore also show that the earlier runs did not log the same message.
    unsigned both = CurveOnSurface(m, patch, uv, model, 3);
    unsigned noUV = CurveOnSurface(m, patch, 999, model, 1);
    unsigned noModel = CurveOnSurface(m, patch, uv, 999, 2);
    unsigned neither = CurveOnSurface(m, patch, 0, 0, 1);
    Import in(m);
    QxStdAutoPtr<QxSpxObject> out;
    ASSERT_EQ(1000, in.Run(both, &QxSpxIgesProcessor::Process142, out));
    ASSERT_NE(nullptr, AsLoop(out));
    EXPECT_EQ(3u, AsLoop(out)->GetPreference());
    EXPECT_NE(nullptr, AsLoop(out)->GetModelSpaceLoop());
    EXPECT_NE(nullptr, AsLoop(out)->GetParameterSpaceLoop());

    ASSERT_EQ(1000, in.Run(noUV, &QxSpxIgesProcessor::Process142, out));
    ASSERT_NE(nullptr, AsLoop(out));
    // The file said 1, but the parameter curve is missing, so the preference moves to the model
    // side.
    EXPECT_EQ(2u, AsLoop(out)->GetPreference());
    EXPECT_EQ(nullptr, AsLoop(out)->GetParameterSpaceLoop());
    EXPECT_EQ(1, in.logger.Count("Unable to create parameter space trimming loop", 4));

    ASSERT_EQ(1000, in.Run(noModel, &QxSpxIgesProcessor::Process142, out));
    ASSERT_NE(nullptr, AsLoop(out));
    // The opposite case: the file said 2 and the loop ends up with 1, the side that could be made.
    EXPECT_EQ(1u, AsLoop(out)->GetPreference());
    EXPECT_EQ(1, in.logger.Count("Unable to create model space trimming loop", 4));

    QxStdAutoPtr<QxSpxObject> none;
    // With both pointers 0 there is nothing to build a loop from, so the call fails and hands out
    // no object.
    EXPECT_EQ(1001, in.Run(neither, &QxSpxIgesProcessor::Process142, none));
    EXPECT_EQ(nullptr, none.get());
}

// The model line is put far from the patch on purpose, so the end points reveal which curve was
// used. With both present the result starts at (5, 5, 5), the model curve, although the preference
// code is 1.
TEST(CurveOnSurface, AsCurve)
{
    Model m;
    unsigned patch = m.Patch();
    unsigned uv = m.Line(0, 0, 0, 0, 1, 0);
    unsigned model = m.Line(5, 5, 5, 6, 6, 6);
    unsigned both = CurveOnSurface(m, patch, uv, model, 1);
    unsigned noModel = CurveOnSurface(m, patch, uv, 999, 1);
    unsigned neither = CurveOnSurface(m, patch, 0, 0, 1);
    unsigned noSurface = CurveOnSurface(m, 999, uv, 0, 1);
    Import in(m);
    QxStdAutoPtr<QxSpxObject> out;
    ASSERT_EQ(1000, in.Run(both, &QxSpxIgesProcessor::Process142AsCurve, out));
    ASSERT_EQ(4, out->GetMajorType());
    point a, b;
    ASSERT_EQ(1000, static_cast<QxSpxCurve const*>(out.get())->GetEndPoints(a, b));
    EXPECT_POINT_NEAR(P(5, 5, 5), a, 0.0);

    ASSERT_EQ(1000, in.Run(noModel, &QxSpxIgesProcessor::Process142AsCurve, out));
    ASSERT_EQ(4, out->GetMajorType());
    EXPECT_EQ(10, static_cast<QxSpxCurve const*>(out.get())->GetMinorType());
    ASSERT_EQ(1000, static_cast<QxSpxCurve const*>(out.get())->GetEndPoints(a, b));
    // The parameter line ends at (0, 1), which the patch maps to (0, 1, 0). The tolerance is there
    // because the point is evaluated through the surface.
    EXPECT_POINT_NEAR(P(0, 1, 0), b, 1e-9);
    EXPECT_EQ(1, in.logger.Count("Unable to create model space trimming loop", 4));

    QxStdAutoPtr<QxSpxObject> none;
    EXPECT_EQ(1001, in.Run(neither, &QxSpxIgesProcessor::Process142AsCurve, none));
    // A parameter curve has no place in space without its surface. The test asks just for a
    // failure and leaves the exact status open.
    EXPECT_NE(1000, in.Run(noSurface, &QxSpxIgesProcessor::Process142AsCurve, none));
    EXPECT_EQ(nullptr, none.get());
}

// ---------------------------------------------------------------------------
// Trimmed (144) and bounded (143) surfaces
// ---------------------------------------------------------------------------

TEST(TrimmedSurface, NoLoopsGivesTheNaturalOuterLoopOnly)
{
    Model m;
    unsigned patch = m.Patch();
    // The values are the surface, a flag for an explicit outer loop, the number of inner loops and
    // the outer loop's pointer. Flag 0 makes the surface's own border the outer loop.
    unsigned trimmed = m.Add(144, {I(static_cast<int>(patch)), I(0), I(0), I(0)});
    Import in(m);
    QxStdAutoPtr<QxSpxObject> out;
    ASSERT_EQ(1000, in.Run(trimmed, &QxSpxIgesProcessor::Process144, out));
    QxSpxTrimmedSurface const* t = AsTrimmed(out);
    ASSERT_NE(nullptr, t);
    EXPECT_TRUE(t->IsOuterTrimLoopNatural());
    EXPECT_TRUE(t->AreTrimLoopsCorrectlyOrdered());
    // A 144 is taken as ordered but not as oriented; the 143 test below expects its loops to count
    // as oriented.
    EXPECT_FALSE(t->AreTrimLoopsCorrectlyOriented());
    // The natural border is kept as a flag and does not appear in the list of loops.
    EXPECT_EQ(0u, t->GetTrimLoops().size());
    EXPECT_TRUE(t->OwnsComponents());
}

TEST(TrimmedSurface, OuterAndInnerLoops)
{
    Model m;
    unsigned patch = m.Patch();
    Square s = MakeSquare(m);
    unsigned outer = Boundary(m, 1, 1, patch, SquarePieces(s));
    // Both lines shrink to the point (0.2, 0.2), which is enough because just the structure is
    // checked. C++ does not fix which of the two is added first, and as they are equal it makes no
    // difference.
    unsigned hole = CurveOnSurface(m, patch, m.Line(0.2, 0.2, 0, 0.2, 0.2, 0), m.Line(0.2, 0.2, 0, 0.2, 0.2, 0), 0);
    unsigned trimmed =
        m.Add(144, {I(static_cast<int>(patch)), I(1), I(1), I(static_cast<int>(outer)), I(static_cast<int>(hole))});
    Import in(m);
    QxStdAutoPtr<QxSpxObject> out;
    // Through the context: the dispatcher makes the 141 and 142 as trim loops.
    ASSERT_EQ(1000, in.context.Process(trimmed, out));
    QxSpxTrimmedSurface const* t = AsTrimmed(out);
    ASSERT_NE(nullptr, t);
    EXPECT_FALSE(t->IsOuterTrimLoopNatural());
    EXPECT_TRUE(t->AreTrimLoopsCorrectlyOrdered());
    ASSERT_EQ(2u, t->GetTrimLoops().size());
    // The outer loop comes first. Its code 1 was swapped to 2 by the boundary import, while the
    // hole's code 0 stays 0, so the preferences also confirm the order.
    EXPECT_EQ(2u, t->GetTrimLoops()[0]->GetPreference());
    EXPECT_EQ(4u, Segments(t->GetTrimLoops()[0]->GetModelSpaceLoop()));
    EXPECT_EQ(0u, t->GetTrimLoops()[1]->GetPreference());
}

// An outer loop that is not used must still be a trim loop.
TEST(TrimmedSurface, UnusedOuterPointerMustBeALoop)
{
    Model m;
    unsigned patch = m.Patch();
    Square s = MakeSquare(m);
    unsigned outer = Boundary(m, 1, 1, patch, SquarePieces(s));
    unsigned line = m.Line(0, 0, 0, 1, 0, 0);
    // The flag is 0 but the pointer is set: the loop is accepted as a trim loop and then left out
    // of the result. The line in the next entity has the wrong kind and fails the whole surface.
    unsigned good = m.Add(144, {I(static_cast<int>(patch)), I(0), I(0), I(static_cast<int>(outer))});
    unsigned bad = m.Add(144, {I(static_cast<int>(patch)), I(0), I(0), I(static_cast<int>(line))});
    Import in(m);
    QxStdAutoPtr<QxSpxObject> out;
    ASSERT_EQ(1000, in.Run(good, &QxSpxIgesProcessor::Process144, out));
    ASSERT_NE(nullptr, AsTrimmed(out));
    EXPECT_TRUE(AsTrimmed(out)->IsOuterTrimLoopNatural());
    EXPECT_EQ(0u, AsTrimmed(out)->GetTrimLoops().size());
    QxStdAutoPtr<QxSpxObject> none;
    EXPECT_EQ(1001, in.Run(bad, &QxSpxIgesProcessor::Process144, none));
    EXPECT_EQ(nullptr, none.get());
}

TEST(TrimmedSurface, CountBeyondTheDataIsRefused)
{
    Model m;
    unsigned patch = m.Patch();
    // Claims 2000000000 inner loops in a record of four values.
    unsigned trimmed = m.Add(144, {I(static_cast<int>(patch)), I(0), I(2000000000), I(0)});
    Import in(m);
    QxStdAutoPtr<QxSpxObject> out;
    EXPECT_EQ(1001, in.Run(trimmed, &QxSpxIgesProcessor::Process144, out));
}

TEST(BoundedSurface, LoopsAreTakenAsOrientedAndUnordered)
{
    Model m;
    unsigned patch = m.Patch();
    Square s = MakeSquare(m);
    // Both boundaries use the same square and differ just in their codes, 1 and 2. These arrive
    // swapped as 2 and 1, which shows that the loops keep the order of the file.
    unsigned a = Boundary(m, 1, 1, patch, SquarePieces(s));
    unsigned b = Boundary(m, 1, 2, patch, SquarePieces(s));
    unsigned bounded =
        m.Add(143, {I(1), I(static_cast<int>(patch)), I(2), I(static_cast<int>(a)), I(static_cast<int>(b))});
    Import in(m);
    QxStdAutoPtr<QxSpxObject> out;
    ASSERT_EQ(1000, in.Run(bounded, &QxSpxIgesProcessor::Process143, out));
    QxSpxTrimmedSurface const* t = AsTrimmed(out);
    ASSERT_NE(nullptr, t);
    EXPECT_TRUE(t->AreTrimLoopsCorrectlyOriented());
    EXPECT_FALSE(t->IsOuterTrimLoopNatural());
    ASSERT_EQ(2u, t->GetTrimLoops().size());
    EXPECT_EQ(2u, t->GetTrimLoops()[0]->GetPreference());
    EXPECT_EQ(1u, t->GetTrimLoops()[1]->GetPreference());
}

// The first boundary is good in both entities, so the null result at the end shows that a surface
// with part of its loops is not handed out.
TEST(BoundedSurface, FailingSecondBoundaryFailsTheWhole)
{
    Model m;
    unsigned patch = m.Patch();
    Square s = MakeSquare(m);
    unsigned a = Boundary(m, 1, 1, patch, SquarePieces(s));
    // This boundary exists but has no pieces, so it fails while being converted; 999 further down
    // has no entity at all.
    unsigned empty = Boundary(m, 1, 1, patch, {});
    unsigned bounded =
        m.Add(143, {I(1), I(static_cast<int>(patch)), I(2), I(static_cast<int>(a)), I(static_cast<int>(empty))});
    unsigned missing = m.Add(143, {I(1), I(static_cast<int>(patch)), I(2), I(static_cast<int>(a)), I(999)});
    Import in(m);
    QxStdAutoPtr<QxSpxObject> out;
    EXPECT_EQ(1001, in.Run(bounded, &QxSpxIgesProcessor::Process143, out));
    EXPECT_NE(1000, in.Run(missing, &QxSpxIgesProcessor::Process143, out));
    EXPECT_EQ(nullptr, out.get());
}

// An infinite plane is bound to its loops.
TEST(BoundedSurface, InfinitePlaneIsBound)
{
    Model m;
    unsigned plane = m.Plane(0, 0, 1, 0);
    Square s = MakeSquare(m);
    // Type 0 and no parameter curves: the loop on the plane is given in model space alone.
    unsigned a = Boundary(m, 0, 2, plane, SquarePieces(s, false));
    unsigned bounded = m.Add(143, {I(0), I(static_cast<int>(plane)), I(1), I(static_cast<int>(a))});
    Import in(m);
    QxStdAutoPtr<QxSpxObject> out;
    ASSERT_EQ(1000, in.Run(bounded, &QxSpxIgesProcessor::Process143, out));
    ASSERT_NE(nullptr, AsTrimmed(out));
    // The plane has no limits of its own, so a finite surface here means that its extent was taken
    // from the loop.
    EXPECT_FALSE(AsTrimmed(out)->IsSurfaceInfinite());
}

} // namespace
