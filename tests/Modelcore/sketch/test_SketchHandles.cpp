// Bezier handles set on anchors, the handle queries, conversion to Bezier
// form and splitting at anchors.

#include "support/SketchFixtures.h"

#include "GkBSplineCurve.h"
#include "GkCurve.h"
#include "support/GkTestSupport.h"

#include <vector>

namespace {

// Puts Bezier handles on anchors, changes their type, and then converts, inserts, splits and
// crosses Bezier curves while checking that the handles follow. The handles of an anchor live in a
// point curve of their own, which starts with the anchor and is referenced by the Bezier curve;
// GetBezierPointCurve finds it for a given curve. Its last long value is the anchor's type, and
// its point types tell which handles there are. Most tests start from the three-anchor curve held
// in this struct and change it through exec.
struct Bezier {
    GkSketchPoint* a;
    GkSketchPoint* b;
    GkSketchPoint* c;
    GkSketchCurve* curve;
};

// Keeps the order of the curve's points, so one comparison checks both which handles exist and
// where they stand.
std::vector<unsigned long> Types(const GkSketchCurve* h)
{
    std::vector<unsigned long> types;
    for (unsigned long i = 0; i < h->NumberSketchPoints(); ++i)
        types.push_back(h->GetSketchPoint(i)->GetPointType());
    return types;
}

} // namespace

// Adds a ready three-anchor curve to the sketch fixture, so that b is an inner anchor with a
// neighbour on both sides.
class HandleTest : public SketchTest {
public:
    Bezier Three()
    {
        Bezier z;
        z.a = Point(-3, 0);
        z.b = Point(0, 0);
        z.c = Point(3, 1);
        z.curve = Curve(GK_SCT_BEZIER, {z.a, z.b, z.c});
        z.curve->AddLongValue(3);
        z.curve->AddLongValue(0);
        // The curve is computed here because new handles take their direction from it. EXPECT is
        // used since the ASSERT macros work in void functions only, and this one returns a value.
        EXPECT_EQ(1000, z.curve->UpdateCurve(context));
        EXPECT_TRUE(z.curve->GetCurve());
        return z;
    }
};

TEST_F(HandleTest, SymmetricHandlesOnAPlainAnchor)
{
    Bezier z = Three();
    ASSERT_EQ(1000, exec->SetBezierPointTypes(z.b, nullptr, nullptr, GK_BPT_SYMMETRIC));
    GkSketchCurve* h = z.b->GetBezierPointCurve(z.curve);
    ASSERT_TRUE(h);
    EXPECT_EQ(1L, h->GetLastLongValue());
    // Type 1 is the anchor, 3 the outgoing handle and 6 the incoming one.
    ASSERT_EQ((std::vector<unsigned long>{1, 3, 6}), Types(h));
    const GkVector3d out = h->GetSketchPoint(1)->GetPoint() - z.b->GetPoint();
    const GkVector3d in = h->GetSketchPoint(2)->GetPoint() - z.b->GetPoint();
    // The neighbours are 3 and about 3.16 away, so a third of the nearer distance is 1.
    EXPECT_LE(out.Length(), 1.0 + 1e-9) << "a third of the distance to the nearer neighbour";
    EXPECT_GT(out.Length(), 0.1);
    ExpectNear(out, -1.0 * in, 1e-9);
    EXPECT_GT(out.x, 0.0) << "the handle points along the curve";
    EXPECT_EQ(1, exec->GetBezierPointType(z.b));
    long type = 9;
    EXPECT_EQ(1, z.b->IsBezierPoint(type));
    EXPECT_EQ(1L, type);

    // The query works from either side: a handle leads to its anchor, the anchor leads to itself,
    // and the anchor with a handle type leads to that handle.
    EXPECT_EQ(z.b, h->GetSketchPoint(1)->GetAssocBezierPoint(0, z.curve));
    EXPECT_EQ(z.b, z.b->GetAssocBezierPoint(0, z.curve));
    EXPECT_EQ(h->GetSketchPoint(2), z.b->GetAssocBezierPoint(GK_SPT_IN_TANGENT, z.curve));
    GkTA<GkSketchPoint*> all(0, nullptr, 0);
    EXPECT_EQ(1000, h->GetSketchPoint(1)->GetAllAssocBezierPoints(all, nullptr));
    // Starting from a handle, the full set is the anchor and both handles.
    EXPECT_EQ(3ul, all.GetSize());
    // A point without a handle curve has no set to return, and the call says so with 1001.
    EXPECT_EQ(1001, Point(9, 9)->GetAllAssocBezierPoints(all, nullptr));

    ASSERT_EQ(1000, z.curve->UpdateCurve(context));
    ASSERT_TRUE(z.curve->GetCurve());
}

TEST_F(HandleTest, CurvatureHandlesComeAndGo)
{
    Bezier z = Three();
    ASSERT_EQ(1000, exec->SetBezierPointTypes(z.b, nullptr, nullptr, GK_BPT_SYMMETRIC));
    ASSERT_EQ(1000, exec->SetBezierPointTypes(z.b, nullptr, nullptr, GK_BPT_SYMMETRIC_CURVATURE));
    GkSketchCurve* h = z.b->GetBezierPointCurve(z.curve);
    ASSERT_TRUE(h);
    // The four curvature points are added behind the tangent handles, which keep their places. The
    // new value 3 is stored as the anchor type.
    EXPECT_EQ((std::vector<unsigned long>{1, 3, 6, 4, 7, 5, 8}), Types(h));
    EXPECT_EQ(3L, h->GetLastLongValue());
    ASSERT_EQ(1000, z.curve->UpdateCurve(context));
    EXPECT_TRUE(z.curve->GetCurve());

    const unsigned long points = Points();
    ASSERT_EQ(1000, exec->SetBezierPointTypes(z.b, nullptr, nullptr, GK_BPT_SYMMETRIC));
    // h is read again without a new lookup, because the same handle curve is kept and changed in
    // place.
    EXPECT_EQ((std::vector<unsigned long>{1, 3, 6}), Types(h));
    // The four curvature points leave the sketch as well as the handle curve, so none are left
    // behind unused.
    EXPECT_EQ(points - 4, Points());

    // A broken anchor keeps its handle curve as it is.
    ASSERT_EQ(1000, exec->SetBezierPointTypes(z.b, nullptr, nullptr, GK_BPT_BROKEN));
    EXPECT_EQ(4L, h->GetLastLongValue());
    ASSERT_EQ(1000, exec->SetBezierPointTypes(z.b, nullptr, nullptr, GK_BPT_SYMMETRIC_CURVATURE));
    EXPECT_EQ((std::vector<unsigned long>{1, 3, 6}), Types(h));
    // The call returns 1000, but the type stays 4: from broken, the request for curvature handles
    // is passed over.
    EXPECT_EQ(4L, h->GetLastLongValue());
}

TEST_F(HandleTest, CornerAndNoneTypes)
{
    Bezier z = Three();
    ASSERT_EQ(1000, exec->SetBezierPointTypes(z.b, nullptr, nullptr, GK_BPT_SYMMETRIC));
    GkSketchCurve* h = z.b->GetBezierPointCurve(z.curve);
    ASSERT_TRUE(h);
    GkSketchPoint* handle = h->GetSketchPoint(1);
    const unsigned long points = Points();
    // The type is set through a handle, and the change goes to its anchor. The handle itself
    // disappears in the process, so the later calls use z.b.
    ASSERT_EQ(1000, exec->SetBezierPointTypes(handle, nullptr, nullptr, GK_BPT_CORNER));
    ASSERT_TRUE(exec->ContainsCurve(h));
    // A corner keeps its handle curve with the anchor alone in it, which gives the type a place to
    // be stored.
    EXPECT_EQ(1ul, h->NumberSketchPoints());
    EXPECT_EQ(5L, h->GetLastLongValue());
    EXPECT_EQ(points - 2, Points());

    // From a corner the handles are built afresh.
    ASSERT_EQ(1000, exec->SetBezierPointTypes(z.b, nullptr, nullptr, GK_BPT_SMOOTH));
    EXPECT_EQ((std::vector<unsigned long>{1, 3, 6}), Types(h));
    EXPECT_EQ(2L, h->GetLastLongValue());

    ASSERT_EQ(1000, exec->SetBezierPointTypes(z.b, nullptr, nullptr, GK_BPT_NONE));
    EXPECT_FALSE(exec->ContainsCurve(h));
    // The smooth type had brought two handles back, and they go again here. The count is the same
    // as at the corner.
    EXPECT_EQ(points - 2, Points());
    EXPECT_TRUE(exec->ContainsPoint(z.b));
    // The Bezier curve has to drop its reference too, or it would still point at the deleted
    // handle curve.
    EXPECT_EQ(0ul, z.curve->NumberReferenceCurves());
}

TEST_F(HandleTest, InsertingWithHandles)
{
    Bezier z = Three();
    const GkVector3d d1(10, 0, 0), d2(0, 10, 0);
    ASSERT_EQ(1000, z.curve->InsertPoint(GkVector3d(1, 0.5, 0), 4, &d1, &d2, nullptr));
    ASSERT_EQ(4ul, z.curve->NumberSketchPoints());
    // The new point lies between the anchors at x = 0 and x = 3, so it goes in at index 2 and the
    // old end moves to 3.
    GkSketchPoint* p = z.curve->GetSketchPoint(2);
    ExpectNear(GkVector3d(1, 0.5, 0), p->GetPoint(), 0.0);
    GkSketchCurve* h = p->GetBezierPointCurve(z.curve);
    ASSERT_TRUE(h);
    // One curvature vector was given, so a single curvature point of type 4 is added and not the
    // full set of four.
    EXPECT_EQ((std::vector<unsigned long>{1, 3, 6, 4}), Types(h));
    EXPECT_EQ(3L, h->GetLastLongValue());
    // The vectors are 10 long but the handles sit 1 away from the point: the direction is taken
    // over and the length is not.
    ExpectNear(GkVector3d(2, 0.5, 0), h->GetSketchPoint(1)->GetPoint(), 1e-12);
    ExpectNear(GkVector3d(0, 0.5, 0), h->GetSketchPoint(2)->GetPoint(), 1e-12);
    ExpectNear(GkVector3d(1, 1.5, 0), h->GetSketchPoint(3)->GetPoint(), 1e-12);

    GkSketchCurve* line = Curve(GK_SCT_CONTROL_POINTS, {Point(0, 0), Point(1, 0)});
    ReportCapture capture;
    EXPECT_EQ(1001, line->InsertPoint(GkVector3d(5, 5, 0), 3, nullptr, nullptr, nullptr));
    // On a curve that is not a Bezier curve a plain point is accepted, while a point with handles
    // is refused. The count of three shows that the refused call added nothing.
    EXPECT_EQ(1000, line->InsertPoint(GkVector3d(5, 5, 0), 1, nullptr, nullptr, nullptr));
    EXPECT_EQ(3ul, line->NumberSketchPoints());
}

TEST_F(HandleTest, ConvertingToBezierSpacesAnchorsEvenly)
{
    GkSketchPoint* a = Point(0, 0);
    GkSketchPoint* e = Point(4, 0);
    GkSketchCurve* c = Curve(GK_SCT_LINE, {a, e});
    // The conversion samples the computed curve, so the update has to come first. The curve named
    // bare below skips it and is refused.
    ASSERT_EQ(1000, c->UpdateCurve(context));
    ASSERT_EQ(1000, c->ConvertToBezier(0.0, 4, true, false));
    EXPECT_EQ(GK_SCT_BEZIER, c->GetCurveType());
    // Four spans need five anchors. On a line of length 4 they stand 1 apart, at x = 0 to 4.
    ASSERT_EQ(5ul, c->NumberSketchPoints());
    // The old end points are kept as anchors, so other curves that share them stay connected.
    EXPECT_EQ(a, c->GetSketchPoint(0));
    EXPECT_EQ(e, c->GetSketchPoint(4));
    for (unsigned long i = 1; i < 4; ++i)
        ExpectNear(GkVector3d((double)i, 0, 0), c->GetSketchPoint(i)->GetPoint(), 1e-9);
    EXPECT_TRUE(a->GetBezierPointCurve(c));
    EXPECT_TRUE(e->GetBezierPointCurve(c));
    // With these flags the two ends get handles and the inner anchors stay plain.
    EXPECT_FALSE(c->GetSketchPoint(2)->GetBezierPointCurve(c));
    EXPECT_EQ(3L, c->m_longData[0]);
    ASSERT_EQ(1000, c->UpdateCurve(context));
    EXPECT_TRUE(c->GetCurve());

    ReportCapture capture;
    GkSketchCurve* bare = Curve(GK_SCT_LINE, {Point(0, 5), Point(1, 5)});
    EXPECT_EQ(1001, bare->ConvertToBezier(0.0, 4, true, true));
    // The refused conversion leaves the curve with the points it had.
    EXPECT_EQ(2ul, bare->NumberSketchPoints());
}

TEST_F(HandleTest, SplittingAtAnAnchor)
{
    Bezier z = Three();
    ASSERT_EQ(1000, exec->SetBezierPointTypes(z.c, nullptr, nullptr, GK_BPT_SYMMETRIC));
    GkSketchCurve* endHandles = z.c->GetBezierPointCurve(z.curve);
    ASSERT_TRUE(endHandles);
    GkTA<GkSketchPoint*> ends(0, nullptr, 0);
    ends.Add(z.a);
    ends.Add(z.c);
    const unsigned long curves = Curves();
    // Splitting at an end would leave an empty part, so both ends are passed over and the call
    // still succeeds.
    ASSERT_EQ(1000, exec->SplitBezierCurves(ends));
    EXPECT_EQ(curves, Curves());
    EXPECT_EQ(3ul, z.curve->NumberSketchPoints());

    GkTA<GkSketchPoint*> middle(0, nullptr, 0);
    middle.Add(z.b);
    ASSERT_EQ(1000, exec->SplitBezierCurves(middle));
    // The old curve keeps the part up to b, and a new curve takes the part from b to c.
    ASSERT_EQ(2ul, z.curve->NumberSketchPoints());
    EXPECT_EQ(z.b, z.curve->GetSketchPoint(1));
    GkTA<GkSketchCurve*> all(0, nullptr, 0);
    // The call does not hand back the new curve, so it is searched for. The type test is needed
    // because handle curves are in the list too.
    exec->GetSketchCurves(all, 0);
    GkSketchCurve* after = nullptr;
    for (unsigned long i = 0; i < all.GetSize(); ++i)
        if (all[i] != z.curve && all[i]->GetCurveType() == GK_SCT_BEZIER)
            after = all[i];
    ASSERT_TRUE(after);
    ASSERT_EQ(2ul, after->NumberSketchPoints());
    EXPECT_EQ(z.b, after->GetSketchPoint(0));
    EXPECT_EQ(z.c, after->GetSketchPoint(1));
    EXPECT_EQ(endHandles, z.c->GetBezierPointCurve(after)) << "the end's handles follow it";
    // The handle curve changes owner; if both parts kept it, the first would refer to handles at
    // an anchor it no longer has.
    EXPECT_EQ(nullptr, z.c->GetBezierPointCurve(z.curve));
    // b had no handles before the split and gets some now as the start of the new part.
    EXPECT_TRUE(z.b->GetBezierPointCurve(after));
    ASSERT_EQ(1000, after->UpdateCurve(context));
    ASSERT_EQ(1000, z.curve->UpdateCurve(context));
    EXPECT_TRUE(after->GetCurve() && z.curve->GetCurve());
}

TEST_F(HandleTest, CrossCurvesOverAFamily)
{
    GkSketchCurve* first = Curve(GK_SCT_BEZIER, {Point(0, 0), Point(1, 0), Point(2, 0), Point(3, 0)});
    GkSketchCurve* second = Curve(GK_SCT_BEZIER, {Point(0, 1), Point(1, 1), Point(2, 1), Point(3, 1)});
    GkSketchCurve* longer = Curve(GK_SCT_BEZIER, {Point(0, 2), Point(1, 2), Point(2, 2), Point(3, 2), Point(4, 2)});
    GkTA<GkSketchCurve*> family(0, nullptr, 0), cross(0, nullptr, 0);
    family.Add(first);
    family.Add(longer);
    const unsigned long curves = Curves();
    // Four anchors cannot be paired with five. The check comes before any curve is made, so the
    // sketch is unchanged.
    EXPECT_EQ(1001, exec->BuildBezierCrossCurves(family, cross));
    EXPECT_EQ(0ul, cross.GetSize());
    EXPECT_EQ(curves, Curves());
    family[1] = second;
    ASSERT_EQ(1000, exec->BuildBezierCrossCurves(family, cross));
    // There is a cross curve for each anchor index, and it runs through the family's own points,
    // so the two directions of the net share them.
    ASSERT_EQ(4ul, cross.GetSize());
    EXPECT_EQ(first->GetSketchPoint(2), cross[2]->GetSketchPoint(0));
    EXPECT_EQ(second->GetSketchPoint(2), cross[2]->GetSketchPoint(1));
    GkSketchCurve* joined = nullptr;
    EXPECT_EQ(1000, exec->JoinBeziers(first, second, joined));
    // The two curves have no anchor in common; the call returns 1000 and leaves the result null.
    EXPECT_EQ(nullptr, joined);
}

TEST_F(HandleTest, SplittingAClosedCurveKeepsItsLinksPaired)
{
    GkSketchPoint* a = Point(0, 0);
    GkSketchPoint* b = Point(2, 0);
    GkSketchPoint* c = Point(1, 2);
    // a is both the first and the last anchor, so its own list names the loop twice.
    GkSketchCurve* loop = Curve(GK_SCT_BEZIER, {a, b, c, a});
    GkSketchCurve* first = nullptr;
    GkSketchCurve* second = nullptr;
    ASSERT_EQ(1000, exec->SplitBezierCurve(loop, b, first, second));
    ASSERT_EQ(2ul, loop->NumberSketchPoints());
    EXPECT_EQ(a, loop->GetSketchPoint(0));
    EXPECT_EQ(b, loop->GetSketchPoint(1));
    GkTA<GkSketchCurve*> all(0, nullptr, 0);
    exec->GetSketchCurves(all, 0);
    GkSketchCurve* rest = nullptr;
    for (unsigned long i = 0; i < all.GetSize(); ++i)
        if (all[i] != loop && all[i]->GetCurveType() == GK_SCT_BEZIER)
            rest = all[i];
    ASSERT_TRUE(rest);
    ASSERT_EQ(3ul, rest->NumberSketchPoints());
    // The loop keeps {a, b} and the rest takes {b, c, a}, so the closing point now ends the second
    // part.
    EXPECT_EQ(a, rest->GetSketchPoint(2));
    // Every point lists each curve as often as the curve lists the point.
    for (GkSketchPoint* p : {a, b, c})
        for (GkSketchCurve* k : {loop, rest}) {
            unsigned long listed = 0, holds = 0;
            for (unsigned long i = 0; i < p->m_curves.GetSize(); ++i)
                listed += p->m_curves[i] == k;
            for (unsigned long i = 0; i < k->NumberSketchPoints(); ++i)
                holds += k->GetSketchPoint(i) == p;
            // For a, one of its two entries for the loop has to become an entry for the rest,
            // giving 1 and 1. For c it is 0 and 1, since the loop has let it go altogether.
            EXPECT_EQ(holds, listed);
        }
}
