// The automatic trim rebuilds every other curve before it crosses it with the
// new one; a rebuild may replace the new curve's geometry on the way, or lead
// back to a curve whose rebuild is on the way.

#include "support/SketchFixtures.h"

#include "GkCurve.h"
#include "GkExtent1d.h"

namespace {

void ExpectEnds(GkSketchCurve* curve, const GkVector3d& start, const GkVector3d& end, const std::string& note)
{
    ASSERT_TRUE(curve->GetCurve()) << note;
    const GkExtent1d range = curve->GetCurve()->GetNaturalInterval();
    GkVector3d first, last;
    ASSERT_EQ(1000, curve->GetCurve()->EvaluatePoint(range.GetMin(), first)) << note;
    ASSERT_EQ(1000, curve->GetCurve()->EvaluatePoint(range.GetMax(), last)) << note;
    ExpectNear(start, first, 1e-9, note);
    ExpectNear(end, last, 1e-9, note);
}

// A fresh sketch per case of a table.
struct Sketch : SketchTest {
    void TestBody() override {}
};

// The sketch both tables trim: a line to (2, 0), a tangent arc from there
// to b = (4, 1) without geometry yet, a line on from b to (4, 5), and a
// cutter across it at y = 3.5 made before or after the arc; the lines built.
struct ArcAndCutter {
    GkSketchPoint* b = nullptr;
    GkSketchCurve* arc = nullptr;
    GkSketchCurve* line = nullptr;
    GkSketchCurve* cutter = nullptr;
};

void MakeArcAndCutter(Sketch& sketch, bool cutterFirst, const char* name, ArcAndCutter& made)
{
    sketch.exec->SetAutoTrim(1);
    GkSketchPoint* a = sketch.Point(2, 0);
    made.b = sketch.Point(4, 1);
    ASSERT_EQ(1000, sketch.Curve(GK_SCT_LINE, {sketch.Point(0, 0), a})->UpdateCurve(sketch.context)) << name;
    if (cutterFirst)
        made.cutter = sketch.Curve(GK_SCT_LINE, {sketch.Point(3, 3.5), sketch.Point(5, 3.5)});
    made.arc = sketch.Curve(GK_SCT_FILLET, {a, made.b});
    made.line = sketch.Curve(GK_SCT_LINE, {made.b, sketch.Point(4, 5)});
    ASSERT_EQ(1000, made.line->UpdateCurve(sketch.context)) << name;
    if (!cutterFirst)
        made.cutter = sketch.Curve(GK_SCT_LINE, {sketch.Point(3, 3.5), sketch.Point(5, 3.5)});
    ASSERT_EQ(1000, made.cutter->UpdateCurve(sketch.context)) << name;
}

} // namespace

// A tangent arc ends where the new line starts. The arc has no geometry yet:
// rebuilding it puts that end on the line's tangent, (4, 1) to (4, 2), and
// rebuilds the line. When the cutter is crossed before that rebuild, its
// crossing is a parameter of the line that was: the line is cut where the
// cutter is, whichever order the curves have and whether the arc was built.
TEST(SketchAutoTrim, CutsTheLineARebuildOnTheWayMoved)
{
    struct Case {
        const char* name;
        bool cutterFirst, arcBuilt;
    };
    const Case cases[] = {
        {"cutter before the arc", true, false},
        {"cutter before the built arc", true, true},
        {"cutter after the arc", false, false},
    };
    for (const Case& c : cases) {
        Sketch sketch;
        ArcAndCutter made;
        ASSERT_NO_FATAL_FAILURE(MakeArcAndCutter(sketch, c.cutterFirst, c.name, made));
        GkSketchPoint* const b = made.b;
        GkSketchCurve* const arc = made.arc;
        GkSketchCurve* const line = made.line;
        GkSketchCurve* const cutter = made.cutter;
        if (c.arcBuilt)
            ASSERT_EQ(1000, arc->UpdateCurve(sketch.context)) << c.name;
        else
            ASSERT_EQ(nullptr, arc->GetCurve()) << c.name;

        int untrimmed = 7;
        ASSERT_EQ(1000, sketch.exec->AutoTrimCurve(line, 0, untrimmed)) << c.name;
        EXPECT_EQ(0, untrimmed) << c.name;
        ExpectNear(GkVector3d(4, 2, 0), b->GetPoint(), 1e-9, c.name);
        // One crossing halfway along the line: the side before it stays.
        ExpectEnds(line, GkVector3d(4, 2, 0), GkVector3d(4, 3.5, 0), c.name);
        ExpectEnds(cutter, GkVector3d(3, 3.5, 0), GkVector3d(4, 3.5, 0), c.name);
        EXPECT_EQ(5u, sketch.Points()) << c.name << ": the line's new end is the cutter's";
    }
}

namespace {

// The one piece built on a curve.
GkSketchCurve* PieceOf(GkSketchCurve* curve, const std::string& note)
{
    GkSketchCurve* piece = nullptr;
    for (unsigned long i = 0; i < curve->m_dependentCurves.GetSize(); ++i)
        if (curve->m_dependentCurves[i]->GetCurveType() == GK_SCT_PIECE) {
            EXPECT_EQ(nullptr, piece) << note << ": a second piece";
            piece = curve->m_dependentCurves[i];
        }
    EXPECT_NE(nullptr, piece) << note;
    return piece;
}

} // namespace

// The same sketch trimmed into pieces. The line's piece starts at the arc's
// end point: the arc's rebuild rebuilds the piece, whose rebuild rebuilds the
// arc, which must not start the piece over again.
TEST(SketchAutoTrim, KeepsTheCurvesAndMakesPiecesBesideATangentArc)
{
    struct Case {
        const char* name;
        bool cutterFirst, arcBuilt;
    };
    const Case cases[] = {
        {"cutter before the arc", true, false},
        {"cutter before the built arc", true, true},
        {"cutter after the arc", false, false},
        {"cutter after the built arc", false, true},
    };
    for (const Case& c : cases) {
        Sketch sketch;
        ArcAndCutter made;
        ASSERT_NO_FATAL_FAILURE(MakeArcAndCutter(sketch, c.cutterFirst, c.name, made));
        GkSketchPoint* const b = made.b;
        GkSketchCurve* const arc = made.arc;
        GkSketchCurve* const line = made.line;
        GkSketchCurve* const cutter = made.cutter;
        if (c.arcBuilt) {
            ASSERT_EQ(1000, arc->UpdateCurve(sketch.context)) << c.name;
        }

        int untrimmed = 7;
        ASSERT_EQ(1000, sketch.exec->AutoTrimCurve(line, 1, untrimmed)) << c.name;
        EXPECT_EQ(0, untrimmed) << c.name;
        // The quarter circle about (2, 2) from (2, 0) meets the line there.
        ExpectNear(GkVector3d(4, 2, 0), b->GetPoint(), 1e-9, c.name);
        ExpectEnds(arc, GkVector3d(2, 0, 0), GkVector3d(4, 2, 0), c.name);
        // Both crossed curves keep their geometry; the pieces hold the sides
        // before the crossing halfway along them.
        EXPECT_EQ(GK_SKC_TRIMMED, line->GetClassification()) << c.name;
        EXPECT_EQ(GK_SKC_TRIMMED, cutter->GetClassification()) << c.name;
        ExpectEnds(line, GkVector3d(4, 2, 0), GkVector3d(4, 5, 0), c.name);
        ExpectEnds(cutter, GkVector3d(3, 3.5, 0), GkVector3d(5, 3.5, 0), c.name);
        GkSketchCurve* linePiece = PieceOf(line, c.name);
        GkSketchCurve* cutterPiece = PieceOf(cutter, c.name);
        ASSERT_TRUE(linePiece && cutterPiece) << c.name;
        ExpectEnds(linePiece, GkVector3d(4, 2, 0), GkVector3d(4, 3.5, 0), c.name);
        ExpectEnds(cutterPiece, GkVector3d(3, 3.5, 0), GkVector3d(4, 3.5, 0), c.name);
        EXPECT_EQ(linePiece->m_points[1], cutterPiece->m_points[1]) << c.name << ": the pieces meet in one point";
        EXPECT_EQ(6u, sketch.Curves()) << c.name;
        EXPECT_EQ(7u, sketch.Points()) << c.name;
    }
}

// The cycle without the trim: a piece on the line, from the arc's end point.
// Whichever of the two is rebuilt, the other is rebuilt inside, once.
TEST(SketchRebuild, ATangentArcAndAPieceAtItsEndRebuildEachOtherOnce)
{
    for (const bool arcFirst : {true, false}) {
        const std::string note = arcFirst ? "the arc rebuilt" : "the piece rebuilt after the arc";
        Sketch sketch;
        GkSketchPoint* a = sketch.Point(2, 0);
        GkSketchPoint* b = sketch.Point(4, 1);
        ASSERT_EQ(1000, sketch.Curve(GK_SCT_LINE, {sketch.Point(0, 0), a})->UpdateCurve(sketch.context)) << note;
        GkSketchCurve* arc = sketch.Curve(GK_SCT_FILLET, {a, b});
        GkSketchCurve* line = sketch.Curve(GK_SCT_LINE, {b, sketch.Point(4, 5)});
        ASSERT_EQ(1000, line->UpdateCurve(sketch.context)) << note;
        if (!arcFirst) {
            ASSERT_EQ(1000, arc->UpdateCurve(sketch.context)) << note;
        }
        GkSketchCurve* piece = sketch.Curve(GK_SCT_PIECE, {b, sketch.Point(4, 3.5)});
        ASSERT_EQ(1000, piece->ReferenceCurve(line)) << note;

        ASSERT_EQ(1000, (arcFirst ? arc : piece)->UpdateCurve(sketch.context)) << note;
        ExpectNear(GkVector3d(4, 2, 0), b->GetPoint(), 1e-9, note);
        ExpectEnds(arc, GkVector3d(2, 0, 0), GkVector3d(4, 2, 0), note);
        ExpectEnds(line, GkVector3d(4, 2, 0), GkVector3d(4, 5, 0), note);
        ExpectEnds(piece, GkVector3d(4, 2, 0), GkVector3d(4, 3.5, 0), note);
        EXPECT_NEAR(0.0, piece->GetInterval().GetMin(), 1e-12) << note;
        EXPECT_NEAR(0.5, piece->GetInterval().GetMax(), 1e-12) << note;
    }
}

// Tangent arcs alone can close the cycle: each moves its end point, the next
// arc's start, and rebuilds the next arc, round to the first.
TEST(SketchRebuild, AClosedChainOfTangentArcsEnds)
{
    Sketch sketch;
    GkSketchPoint* p0 = sketch.Point(0, 0);
    GkSketchPoint* p1 = sketch.Point(2, 1);
    GkSketchPoint* p2 = sketch.Point(0, 2);
    GkSketchCurve* arcs[] = {sketch.Curve(GK_SCT_FILLET, {p0, p1}), sketch.Curve(GK_SCT_FILLET, {p1, p2}),
                             sketch.Curve(GK_SCT_FILLET, {p2, p0})};
    ASSERT_EQ(1000, arcs[0]->UpdateCurve(sketch.context));
    for (int i = 0; i < 3; ++i) {
        const std::string note = "arc " + std::to_string(i);
        ASSERT_TRUE(arcs[i]->GetCurve()) << note;
        const GkExtent1d range = arcs[i]->GetCurve()->GetNaturalInterval();
        GkVector3d end;
        ASSERT_EQ(1000, arcs[i]->GetCurve()->EvaluatePoint(range.GetMax(), end)) << note;
        ExpectNear(arcs[i]->GetSketchPoint(1)->GetPoint(), end, 1e-9, note + ": it put its end point on itself");
    }
}
