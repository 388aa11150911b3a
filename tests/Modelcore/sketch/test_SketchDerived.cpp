// Curves and points computed from reference curves: mirror images, point
// curves, pieces, joined curves and intersections.

#include "support/SketchFixtures.h"

#include "GkAttribute.h"
#include "GkCurve.h"
#include "support/GkTestSupport.h"

#include <algorithm>
#include <cmath>

namespace {

// Updates curves whose shape is computed from reference curves and compares the result with
// positions worked out by hand. ReferenceCurve sets the dependency, UpdateCurve computes the
// geometry, and GetCurve gives access to it. A return of 1000 does not promise a curve: where the
// input leaves nothing to build, GetCurve stays null, while 1001 marks input that is refused. End
// reads the point at the start or the end of a curve's natural interval, so it suits curves that
// are used over their full length.
GkVector3d End(const GkCurve* c, int atMax)
{
    GkVector3d p;
    const GkExtent1d i = c->GetNaturalInterval();
    EXPECT_EQ(1000, c->EvaluatePoint(atMax ? i.GetMax() : i.GetMin(), p));
    return p;
}

} // namespace

TEST_F(SketchTest, MirrorImageAboutOneOrTwoPoints)
{
    GkSketchCurve* line = Curve(GK_SCT_LINE, {Point(3, 0), Point(3, 1)});
    ASSERT_EQ(1000, line->UpdateCurve(context));
    // One point mirrors across the vertical through it and keeps y. About x = 2 the end (3, 1)
    // goes to 2 * 2 - 3 = 1 and stays at y = 1; turning it about the point would give y = -1.
    GkSketchCurve* one = Curve(GK_SCT_MIRROR, {Point(2, 0)});
    ASSERT_EQ(1000, one->ReferenceCurve(line));
    ASSERT_EQ(1000, one->UpdateCurve(context));
    ASSERT_TRUE(one->GetCurve());
    ExpectNear(GkVector3d(1, 0, 0), End(one->GetCurve(), 0));
    ExpectNear(GkVector3d(1, 1, 0), End(one->GetCurve(), 1));

    // About the vertical plane through the line y = x.
    GkSketchCurve* two = Curve(GK_SCT_MIRROR, {Point(0, 0), Point(1, 1)});
    ASSERT_EQ(1000, two->ReferenceCurve(line));
    ASSERT_EQ(1000, two->UpdateCurve(context));
    ASSERT_TRUE(two->GetCurve());
    // Mirroring in y = x swaps the coordinates: (3, 0) becomes (0, 3) and (3, 1) becomes (1, 3).
    // Start and end keep their roles.
    ExpectNear(GkVector3d(0, 3, 0), End(two->GetCurve(), 0));
    ExpectNear(GkVector3d(1, 3, 0), End(two->GetCurve(), 1));

    GkSketchCurve* orphan = Curve(GK_SCT_MIRROR, {Point(0, 0)});
    EXPECT_EQ(1000, orphan->UpdateCurve(context));
    // Without a reference curve there is nothing to mirror. That is not an error, just an empty
    // result.
    EXPECT_EQ(nullptr, orphan->GetCurve());
}

TEST_F(SketchTest, PointCurvesHandleCurvesAndAttachments)
{
    GkSketchPoint* anchor = Point(1, 1);
    GkSketchPoint* handle = Point(2, 3);
    GkSketchCurve* handles = Curve(GK_SCT_POINT, {anchor, handle}, GK_SKC_SUPPORT);
    ASSERT_EQ(1000, handles->UpdateCurve(context));
    EXPECT_EQ(nullptr, handles->GetCurve());
    // The handle's data is kept relative to the anchor: (2, 3) - (1, 1) = (1, 2). The zero
    // tolerance asks for the exact difference.
    ExpectNear(GkVector3d(1, 2, 0), handle->GetPointData(), 0.0);

    GkSketchCurve* dot = Curve(GK_SCT_POINT, {Point(4, 4)});
    ASSERT_EQ(1000, dot->UpdateCurve(context));
    // A point curve that is not a support curve does get geometry, and its end lies on the point
    // itself.
    ASSERT_TRUE(dot->GetCurve());
    ExpectNear(GkVector3d(4, 4, 0), End(dot->GetCurve(), 1));

    GkSketchCurve* line = Curve(GK_SCT_LINE, {Point(0, 0), Point(2, 0)});
    ASSERT_EQ(1000, line->UpdateCurve(context));
    GkSketchPoint* held = Point(5, 5);
    GkSketchCurve* attachment = Curve(GK_SCT_POINT, {held}, GK_SKC_SUPPORT);
    ASSERT_EQ(1000, attachment->ReferenceCurve(line));
    ReportCapture capture;
    EXPECT_EQ(1001, attachment->UpdateCurve(context)) << "no relative position";
    for (double at : {0.5, 1.5}) {
        // The old position has to be taken out first, because AddDoubleValue appends and 1.5 would
        // end up behind 0.5.
        attachment->m_doubleData.ReSet();
        attachment->AddDoubleValue(at);
        ASSERT_EQ(1000, attachment->UpdateCurve(context));
        EXPECT_EQ(nullptr, attachment->GetCurve());
        // The value is a fraction of the line's length of 2, so 0.5 gives x = 1. The 1.5 lies past
        // the end and is held at x = 2 instead of running on to 3.
        ExpectNear(GkVector3d(at == 0.5 ? 1.0 : 2.0, 0, 0), held->GetPoint(), 1e-12);
    }
}

TEST_F(SketchTest, PieceOfABaseCurveSnapsItsPoints)
{
    GkSketchCurve* base = Curve(GK_SCT_LINE, {Point(0, 0), Point(4, 0)}, GK_SKC_SUPPORT);
    // Both points start off the base, one above and one below, so the update has to move them as
    // well as build the curve.
    GkSketchPoint* a = Point(1, 0.5);
    GkSketchPoint* b = Point(3, -0.25);
    GkSketchCurve* piece = Curve(GK_SCT_PIECE, {a, b});
    ASSERT_EQ(1000, piece->ReferenceCurve(base));
    // The test does not update the base first; the piece's own update is enough to get a curve
    // from it.
    ASSERT_EQ(1000, piece->UpdateCurve(context));
    ASSERT_TRUE(piece->GetCurve());
    ExpectNear(GkVector3d(1, 0, 0), a->GetPoint(), 1e-9);
    ExpectNear(GkVector3d(3, 0, 0), b->GetPoint(), 1e-9);
    GkVector3d p;
    // The ends are read at the piece's own interval, since that is what limits the copied curve to
    // the stretch from x = 1 to x = 3.
    ASSERT_EQ(1000, piece->GetCurve()->EvaluatePoint(piece->GetInterval().GetMin(), p));
    ExpectNear(GkVector3d(1, 0, 0), p, 1e-9);
    ASSERT_EQ(1000, piece->GetCurve()->EvaluatePoint(piece->GetInterval().GetMax(), p));
    ExpectNear(GkVector3d(3, 0, 0), p, 1e-9);
    // The base curve's tag was taken off the copy; the piece carries its own.
    GkTA<GkAttribute*> attributes(0, nullptr, 0);
    piece->GetCurve()->GetAttributes(attributes);
    ASSERT_EQ(1ul, attributes.GetSize());
    EXPECT_EQ((long)piece->GetID(), attributes[0]->GetLongElementsAddress()[0]);

    // Points that snap together leave no piece.
    GkSketchCurve* none = Curve(GK_SCT_PIECE, {Point(2, 1), Point(2, -1)});
    ASSERT_EQ(1000, none->ReferenceCurve(base));
    EXPECT_EQ(1000, none->UpdateCurve(context));
    // Both points drop to (2, 0), so the piece would have no length. The update succeeds without a
    // curve.
    EXPECT_EQ(nullptr, none->GetCurve());

    ReportCapture capture;
    GkSketchCurve* baseless = Curve(GK_SCT_PIECE, {Point(0, 0), Point(1, 0), Point(2, 0)});
    // A piece with no base is refused with 1001, unlike the empty piece above, which has a base.
    EXPECT_EQ(1001, baseless->UpdateCurve(context));
}

TEST_F(SketchTest, JoinedCurvesMeetEndToEnd)
{
    GkSketchPoint* m = Point(1, 0);
    GkSketchCurve* first = Curve(GK_SCT_LINE, {Point(0, 0), m});
    GkSketchCurve* second = Curve(GK_SCT_LINE, {m, Point(1, 1)});
    ASSERT_EQ(1000, first->UpdateCurve(context));
    ASSERT_EQ(1000, second->UpdateCurve(context));
    GkSketchCurve* joined = Curve(GK_SCT_COMPOSITE, {});
    ASSERT_EQ(1000, joined->ReferenceCurve(first));
    ASSERT_EQ(1000, joined->ReferenceCurve(second));
    ASSERT_EQ(1000, joined->UpdateCurve(context));
    ASSERT_TRUE(joined->GetCurve());
    const GkVector3d s = End(joined->GetCurve(), 0), e = End(joined->GetCurve(), 1);
    const GkVector3d a(0, 0, 0), b(1, 1, 0);
    // The direction of the joined curve is left open, so the ends are compared both ways round and
    // the better match counts.
    EXPECT_LT(std::min(s.DistanceBetween(a) + e.DistanceBetween(b), s.DistanceBetween(b) + e.DistanceBetween(a)), 1e-9);
    int found = 0;
    double t = 0.0, d = 1.0;
    // The ends alone would not show that the corner was kept. A straight run from (0, 0) to (1, 1)
    // would pass about 0.707 away from (1, 0).
    ASSERT_EQ(1000, joined->GetCurve()->DropPoint(joined->GetCurve()->GetNaturalInterval(), GkVector3d(1, 0, 0), nullptr,
                                                  1e-6, nullptr, found, t, d));
    EXPECT_EQ(1, found);

    GkSketchCurve* apart = Curve(GK_SCT_LINE, {Point(5, 5), Point(6, 5)});
    ASSERT_EQ(1000, apart->UpdateCurve(context));
    GkSketchCurve* broken = Curve(GK_SCT_COMPOSITE, {});
    ASSERT_EQ(1000, broken->ReferenceCurve(first));
    ASSERT_EQ(1000, broken->ReferenceCurve(apart));
    EXPECT_EQ(1000, broken->UpdateCurve(context));
    // first ends at (1, 0) and apart starts at (5, 5), so they do not meet, and no curve is made
    // across the gap.
    EXPECT_EQ(nullptr, broken->GetCurve());
}

TEST_F(SketchTest, IntersectionPointsFollowTheirCurves)
{
    GkSketchCurve* c0 = Curve(GK_SCT_CIRCLE, {Point(0, 0), Point(1, 0)});
    GkSketchPoint* centre = Point(1, 0);
    GkSketchCurve* c1 = Curve(GK_SCT_CIRCLE, {centre, Point(2, 0)});
    ASSERT_EQ(1000, c0->UpdateCurve(context));
    ASSERT_EQ(1000, c1->UpdateCurve(context));
    GkSketchCurve* crossings = Curve(GK_SCT_INTERSECTIONS, {});
    ASSERT_EQ(1000, crossings->ReferenceCurve(c0));
    ASSERT_EQ(1000, crossings->ReferenceCurve(c1));
    ASSERT_EQ(1000, crossings->UpdateCurve(context));
    EXPECT_EQ(nullptr, crossings->GetCurve());
    ASSERT_EQ(2ul, crossings->NumberSketchPoints());
    // Two numbers are stored for each crossing, which makes four here and two for the single
    // crossing further down.
    EXPECT_EQ(4ul, crossings->NumberDoubles());
    // Two unit circles with centres 1 apart cross at x = 0.5, where y is plus or minus the root of
    // 1 - 0.25, about 0.866.
    const double h = std::sqrt(0.75);
    for (unsigned long i = 0; i < 2; ++i) {
        const GkVector3d p = crossings->GetSketchPoint(i)->GetPoint();
        EXPECT_NEAR(0.5, p.x, 1e-7);
        // The order of the two crossings is not fixed, so the sign of y is left out.
        EXPECT_NEAR(h, std::fabs(p.y), 1e-7);
        EXPECT_EQ(2ul, crossings->GetSketchPoint(i)->GetPointType());
    }

    // The point's own position chooses the crossing. From (0.4, -1) the lower one is about 0.17
    // away and the upper one about 1.87.
    GkSketchCurve* nearest = Curve(GK_SCT_INTERSECTION, {Point(0.4, -1)});
    ASSERT_EQ(1000, nearest->ReferenceCurve(c0));
    ASSERT_EQ(1000, nearest->ReferenceCurve(c1));
    ASSERT_EQ(1000, nearest->UpdateCurve(context));
    ExpectNear(GkVector3d(0.5, -h, 0), nearest->GetSketchPoint(0)->GetPoint(), 1e-7);
    EXPECT_EQ(2ul, nearest->NumberDoubles());

    // Moved apart: the crossings go, their points stay in the sketch.
    const unsigned long points = Points();
    // The circle still passes through (2, 0), so its radius grows to 3 and it covers x from 2 to
    // 8. The first circle ends at x = 1.
    centre->SetPoint(GkVector3d(5, 0, 0), 0);
    // The circle has to be updated before the crossings, which are computed from its geometry.
    ASSERT_EQ(1000, c1->UpdateCurve(context));
    ASSERT_EQ(1000, crossings->UpdateCurve(context));
    EXPECT_EQ(0ul, crossings->NumberSketchPoints());
    EXPECT_EQ(0ul, crossings->NumberDoubles());
    EXPECT_EQ(points, Points());
}
