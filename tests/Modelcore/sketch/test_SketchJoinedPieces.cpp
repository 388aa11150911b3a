// A joined curve built on pieces of one line, made a NURBS sketch curve: the
// pieces and the line under them are support curves and go, the joined curve
// stays, on its own.

#include "support/SketchFixtures.h"

#include "GkBSplineCurve.h"
#include "GkCurve.h"
#include "GkExtent1d.h"

#include <string>

namespace {

struct JoinedPiecesSketch : SketchTest {
    void TestBody() override {}

    // The line (0,0)-(4,0) split at (1,0) into two pieces, kept, and the two
    // pieces joined, kept: the joined curve references the pieces, and they
    // the line.
    GkSketchCurve* JoinedPieces(const std::string& note)
    {
        GkSketchCurve* line = Curve(GK_SCT_LINE, {Point(0, 0), Point(4, 0)});
        EXPECT_EQ(1000, line->UpdateCurve(context)) << note;
        int unsplit = 7;
        EXPECT_EQ(1000, exec->SplitCurve(line, GkVector3d(1, 0, 0), 1, unsplit)) << note;
        EXPECT_EQ(0, unsplit) << note;
        if (line->m_dependentCurves.GetSize() != 2)
            return nullptr;
        GkSketchCurve* joined = nullptr;
        int notJoined = 7;
        EXPECT_EQ(1000, exec->JoinCurves(line->m_dependentCurves[0], line->m_dependentCurves[1], 1, joined,
                                         notJoined))
            << note;
        EXPECT_EQ(0, notJoined) << note;
        EXPECT_EQ(GK_SKC_SUPPORT, line->GetClassification()) << note;
        return joined;
    }
};

} // namespace

TEST(SketchJoinedPieces, BecomeOneNurbsCurveWithoutTheCurvesUnderIt)
{
    struct Case {
        const char* name;
        bool trim;       // cut back by a destructive trim instead of converted alone
        double endX;     // where the curve ends afterwards
    };
    const Case cases[] = {
        {"converted", false, 4.0},
        {"trimmed at a cutter", true, 2.0},
    };
    for (const Case& c : cases) {
        JoinedPiecesSketch sketch;
        GkSketchCurve* joined = sketch.JoinedPieces(c.name);
        ASSERT_NE(nullptr, joined) << c.name;
        ASSERT_EQ(GK_SCT_COMPOSITE, joined->GetCurveType()) << c.name;
        ASSERT_EQ(2ul, joined->NumberReferenceCurves()) << c.name;
        GkSketchCurve* cutter = nullptr;
        if (c.trim) {
            cutter = sketch.Curve(GK_SCT_LINE, {sketch.Point(2, -1), sketch.Point(2, 1)});
            ASSERT_EQ(1000, cutter->UpdateCurve(sketch.context)) << c.name;
            int untrimmed = 7;
            ASSERT_EQ(1000, sketch.exec->TrimCurve(joined, GkVector3d(3, 0, 0), 0, untrimmed)) << c.name;
            EXPECT_EQ(0, untrimmed) << c.name;
        } else {
            ASSERT_EQ(1000, joined->ConvertToNurbs(nullptr)) << c.name;
        }

        EXPECT_EQ(c.trim ? 2u : 1u, sketch.Curves()) << c.name << ": the line and its pieces are gone";
        EXPECT_EQ(GK_SCT_CONTROL_POINTS_KNOTS, joined->GetCurveType()) << c.name;
        EXPECT_EQ(GK_SKC_NORMAL, joined->GetClassification()) << c.name;
        EXPECT_EQ(0ul, joined->NumberReferenceCurves()) << c.name;
        ASSERT_TRUE(joined->GetCurve() && joined->GetCurve()->IsKindOf(14033)) << c.name;
        const GkBSplineCurve* geometry = static_cast<const GkBSplineCurve*>(joined->GetCurve());
        GkVector3d start, end;
        ASSERT_EQ(1000, geometry->GetEnds(start, end, nullptr, nullptr)) << c.name;
        ExpectNear(GkVector3d(0, 0, 0), start, 1e-9, c.name);
        ExpectNear(GkVector3d(c.endX, 0, 0), end, 1e-9, c.name);
        // Its points are its control points, all on the x axis between its ends.
        unsigned long dimension = 0, degree = 0;
        GkTA<GkVector3d> control(0, nullptr, 0);
        GkBSplineCurveForm form = GK_BSPLINE_FORM_UNSPECIFIED;
        GkTA<unsigned long> multiplicities(0, nullptr, 0);
        GkTA<double> knots(0, nullptr, 0), weights(0, nullptr, 0);
        GkKnotType knotType = GK_KNOT_TYPE_GENERAL;
        ASSERT_EQ(1000, geometry->GetCanonical(dimension, degree, control, form, multiplicities, knots, knotType,
                                               weights))
            << c.name;
        EXPECT_EQ(3ul, degree) << c.name;
        ASSERT_EQ(control.GetSize(), joined->NumberSketchPoints()) << c.name;
        for (unsigned long i = 0; i < control.GetSize(); ++i) {
            ExpectNear(control[i], joined->GetSketchPoint(i)->GetPoint(), 1e-9, c.name);
            EXPECT_NEAR(0.0, control[i].y, 1e-12) << c.name << " control point " << i;
            EXPECT_GE(control[i].x, -1e-12) << c.name << " control point " << i;
            EXPECT_LE(control[i].x, c.endX + 1e-12) << c.name << " control point " << i;
        }
        if (c.trim) {
            EXPECT_EQ(GK_SKC_NORMAL, cutter->GetClassification()) << c.name;
        }
        // No point is left on a curve that went.
        GkTA<GkSketchPoint*> all(0, nullptr, 0);
        sketch.exec->GetSketchPoints(all, 0);
        for (unsigned long i = 0; i < all.GetSize(); ++i)
            for (unsigned long k = 0; k < all[i]->m_curves.GetSize(); ++k)
                EXPECT_TRUE(sketch.exec->ContainsCurve(all[i]->m_curves[k])) << c.name << " point " << i;
    }
}
