// The automatic trim rebuilds every other curve before it crosses it with the
// new one; a rebuild may replace the new curve's geometry on the way.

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
        sketch.exec->SetAutoTrim(1);
        GkSketchPoint* a = sketch.Point(2, 0);
        GkSketchPoint* b = sketch.Point(4, 1);
        ASSERT_EQ(1000, sketch.Curve(GK_SCT_LINE, {sketch.Point(0, 0), a})->UpdateCurve(sketch.context)) << c.name;
        GkSketchCurve* cutter = nullptr;
        if (c.cutterFirst)
            cutter = sketch.Curve(GK_SCT_LINE, {sketch.Point(3, 3.5), sketch.Point(5, 3.5)});
        GkSketchCurve* arc = sketch.Curve(GK_SCT_FILLET, {a, b});
        GkSketchCurve* line = sketch.Curve(GK_SCT_LINE, {b, sketch.Point(4, 5)});
        ASSERT_EQ(1000, line->UpdateCurve(sketch.context)) << c.name;
        if (!c.cutterFirst)
            cutter = sketch.Curve(GK_SCT_LINE, {sketch.Point(3, 3.5), sketch.Point(5, 3.5)});
        ASSERT_EQ(1000, cutter->UpdateCurve(sketch.context)) << c.name;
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
