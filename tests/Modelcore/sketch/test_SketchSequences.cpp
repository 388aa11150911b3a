// Sequences of ordinary operations whose later steps meet what the earlier
// ones left behind.

#include "support/SketchFixtures.h"

#include "GkAxis2Placement.h"
#include "GkCurve.h"
#include "GkDatabaseIO.h"

#include <cmath>
#include <sstream>
#include <string>

namespace {

std::string WriteSketch(GkSketchExecutive* exec, GkFileType type)
{
    std::ostringstream out;
    GkDatabaseIO io(type, &out);
    EXPECT_EQ(1000, exec->WriteToDB(io, 40));
    return out.str();
}

long ReadSketch(GkSketchExecutive* exec, const GkContext& context, const std::string& bytes, GkFileType type)
{
    std::istringstream in(bytes);
    GkDatabaseIO io(type, &in);
    return exec->ReadFromDB(context, 40, io);
}

} // namespace

// The geometry record of a built curve ends with its attribute indices,
// which name a table of the curve's own: the sketch records that follow are
// no attribute table, and where the built curve is the last record nothing
// follows at all.
TEST_F(SketchTest, ASketchEndingWithABuiltCurveReadsBack)
{
    GkSketchPoint* a = Point(0, 0);
    GkSketchPoint* b = Point(3, 0);
    GkSketchCurve* line = Curve(GK_SCT_LINE, {a, b});
    ASSERT_EQ(1000, line->UpdateCurve(context));
    GkSketchCurve* spline = Curve(GK_SCT_CONTROL_POINTS, {b, Point(4, 1), Point(5, 0)});
    spline->AddLongValue(2);
    ASSERT_EQ(1000, spline->UpdateCurve(context));
    for (GkFileType type : {GK_FILE_BINARY, GK_FILE_TEXT}) {
        const std::string bytes = WriteSketch(exec, type);
        GkSketchExecutive* copy = new (context) GkSketchExecutive(&context);
        ASSERT_EQ(1000, ReadSketch(copy, context, bytes, type)) << type;
        GkTA<GkSketchCurve*> curves(0, nullptr, 0);
        copy->GetSketchCurves(curves, 0);
        ASSERT_EQ(2ul, curves.GetSize());
        EXPECT_TRUE(curves[0]->GetCurve());
        EXPECT_TRUE(curves[1]->GetCurve());
        EXPECT_EQ(spline->GetID(), curves[1]->GetID());
        // Read again in place: the same sketch, the same bytes.
        const std::string once = WriteSketch(copy, type);
        ASSERT_EQ(1000, ReadSketch(copy, context, once, type));
        EXPECT_EQ(once, WriteSketch(copy, type));
        delete copy;
    }
}

// Trimming rebuilds the curves it cuts against when they have no geometry
// yet. A tangent arc's rebuild puts its end on the next curve's tangent and
// rebuilds that curve: when that is the curve being trimmed, its geometry is
// replaced mid-trim, and the trim must go on with the new one.
TEST_F(SketchTest, TrimmingGoesOnWithGeometryAnArcRebuildReplaced)
{
    GkSketchPoint* a = Point(2, 0);
    GkSketchPoint* b = Point(4, 1);
    GkSketchCurve* before = Curve(GK_SCT_LINE, {Point(0, 0), a});
    ASSERT_EQ(1000, before->UpdateCurve(context));
    GkSketchCurve* arc = Curve(GK_SCT_FILLET, {a, b});
    GkSketchCurve* line = Curve(GK_SCT_LINE, {b, Point(4, 5)});
    ASSERT_EQ(1000, line->UpdateCurve(context));
    GkSketchCurve* cutter = Curve(GK_SCT_LINE, {Point(3, 3.5), Point(5, 3.5)});
    ASSERT_EQ(1000, cutter->UpdateCurve(context));
    ASSERT_EQ(nullptr, arc->GetCurve());

    int untrimmed = 7;
    ASSERT_EQ(1000, exec->TrimCurve(line, GkVector3d(4, 4.5, 0), 0, untrimmed));
    EXPECT_EQ(0, untrimmed);
    ASSERT_TRUE(arc->GetCurve()) << "the arc was built on the way";
    ExpectNear(GkVector3d(4, 2, 0), b->GetPoint(), 1e-9, "the arc moved its end onto the line's tangent");
    ASSERT_TRUE(line->GetCurve());
    GkVector3d start, end;
    const GkExtent1d range = line->GetCurve()->GetNaturalInterval();
    ASSERT_EQ(1000, line->GetCurve()->EvaluatePoint(range.GetMin(), start));
    ASSERT_EQ(1000, line->GetCurve()->EvaluatePoint(range.GetMax(), end));
    ExpectNear(GkVector3d(4, 2, 0), start, 1e-9);
    ExpectNear(GkVector3d(4, 3.5, 0), end, 1e-9, "cut back to the crossing below the pick");
}

// A point held on a curve brings its attachment curve into a copy of a
// selection, without the curve it is held on. Copied into another sketch,
// the attachment must not stay built on the original's curve: that link
// outlives the other sketch, and the original then lists a deleted
// dependent (its next write reads it).
TEST_F(SketchTest, CopyingIntoAnotherSketchLeavesNoLinkBehind)
{
    GkSketchCurve* held = Curve(GK_SCT_LINE, {Point(0, 0), Point(4, 0)});
    ASSERT_EQ(1000, held->UpdateCurve(context));
    GkSketchPoint* p = Point(2, 1);
    GkSketchCurve* selected = Curve(GK_SCT_LINE, {p, Point(2, 3)});
    ASSERT_EQ(1000, selected->UpdateCurve(context));
    ASSERT_EQ(1000, p->OntoCurve());
    ASSERT_EQ(1ul, held->m_dependentCurves.GetSize()) << "the attachment curve is built on the held line";
    GkTA<GkSketchCurve*> all(0, nullptr, 0);
    exec->GetSketchCurves(all, 0);
    for (unsigned long i = 0; i < all.GetSize(); ++i)
        all[i]->ClearFlag(1);
    selected->SetFlag(1);

    GkSketchExecutive* other = new (context) GkSketchExecutive(&context);
    ASSERT_EQ(1000, exec->CloneSelected(other, 1));
    GkTA<GkSketchCurve*> copies(0, nullptr, 0);
    other->GetSketchCurves(copies, 0);
    ASSERT_EQ(2ul, copies.GetSize()) << "the selected line and the attachment curve";
    for (unsigned long i = 0; i < copies.GetSize(); ++i)
        for (unsigned long k = 0; k < copies[i]->NumberReferenceCurves(); ++k)
            EXPECT_TRUE(other->ContainsCurve(copies[i]->GetReferenceCurve(k)));
    EXPECT_EQ(1ul, held->m_dependentCurves.GetSize());
    delete other;
    for (unsigned long i = 0; i < held->m_dependentCurves.GetSize(); ++i)
        EXPECT_TRUE(exec->ContainsCurve(held->m_dependentCurves[i]));
    const std::string bytes = WriteSketch(exec, GK_FILE_BINARY);
    GkSketchExecutive* back = new (context) GkSketchExecutive(&context);
    EXPECT_EQ(1000, ReadSketch(back, context, bytes, GK_FILE_BINARY));
    delete back;
}

// A closed curve lists its first point twice, so a host that joins the two
// curves at a point can be handed the same curve twice: the join deleted it
// as the second curve and went on with it as the first.
TEST_F(SketchTest, JoiningAClosedCurveWithItselfJoinsNothing)
{
    GkSketchPoint* a = Point(0, 0);
    GkSketchCurve* loop = Curve(GK_SCT_CONTROL_POINTS, {a, Point(2, 0), Point(2, 2), Point(0, 2), a});
    loop->AddLongValue(3);
    ASSERT_EQ(1000, loop->UpdateCurve(context));
    ASSERT_EQ(2ul, a->m_curves.GetSize());
    ASSERT_EQ(a->m_curves[0], a->m_curves[1]);
    for (int keep : {0, 1}) {
        GkSketchCurve* joined = nullptr;
        int notJoined = 0;
        ASSERT_EQ(1000, exec->JoinCurves(a->m_curves[0], a->m_curves[1], keep, joined, notJoined)) << keep;
        EXPECT_EQ(1, notJoined) << keep;
        ASSERT_TRUE(exec->ContainsCurve(loop)) << keep;
        EXPECT_EQ(GK_SKC_NORMAL, loop->GetClassification()) << keep;
        EXPECT_EQ(1ul, Curves()) << keep;
        EXPECT_EQ(4ul, Points()) << keep;
    }
}

// A piece meets the curve it is built on end to end at their shared end.
// Joining them destructively deletes the second curve, and with it every
// curve built on it: the piece, which the join then went on with.
TEST_F(SketchTest, JoiningAPieceIntoItsOwnBaseJoinsNothing)
{
    GkSketchPoint* end = Point(4, 0);
    GkSketchCurve* base = Curve(GK_SCT_LINE, {Point(0, 0), end});
    ASSERT_EQ(1000, base->UpdateCurve(context));
    GkSketchPoint* middle = Point(2, 0);
    middle->SetPointType(GK_SPT_ON_CURVE);
    GkSketchCurve* piece = Curve(GK_SCT_PIECE, {end, middle});
    ASSERT_EQ(1000, piece->ReferenceCurve(base));
    ASSERT_EQ(1000, piece->UpdateCurve(context));
    ASSERT_TRUE(piece->GetCurve());
    GkSketchCurve* joined = nullptr;
    int notJoined = 0;
    ASSERT_EQ(1000, exec->JoinCurves(piece, base, 0, joined, notJoined));
    EXPECT_EQ(1, notJoined);
    EXPECT_TRUE(exec->ContainsCurve(piece));
    EXPECT_TRUE(exec->ContainsCurve(base));
    EXPECT_EQ(2ul, Curves());
}

// Merging two anchors of a closed Bezier circle makes the curve list the
// merged point three times. Splitting it at the remaining anchor then took
// every entry of the merged point off the curve at once, and the closing
// step removed the split anchor instead: the anchor kept a link to a curve
// that no longer held it.
TEST_F(SketchTest, SplittingABezierWithAMergedAnchorKeepsTheLinksPaired)
{
    GkAxis2Placement placement;
    ASSERT_EQ(1000, exec->CreateCircle(placement, 2.0, 3, 3));
    auto at = [&](double x, double y) -> GkSketchPoint* {
        GkTA<GkSketchPoint*> points(0, nullptr, 0);
        exec->GetSketchPoints(points, 0);
        for (unsigned long i = 0; i < points.GetSize(); ++i)
            if (points[i]->GetPointType() <= GK_SPT_ON_CURVE &&
                points[i]->GetPoint().DistanceBetween(GkVector3d(x, y, 0)) < 1e-9)
                return points[i];
        return nullptr;
    };
    GkSketchPoint* a = at(2, 0);
    GkSketchPoint* b = at(-1, std::sqrt(3.0));
    GkSketchPoint* c = at(-1, -std::sqrt(3.0));
    ASSERT_TRUE(a && b && c);
    GkTA<GkSketchPoint*> merged(0, nullptr, 0);
    merged.Add(a);
    merged.Add(c);
    ASSERT_EQ(1000, exec->MergeVertices(merged));
    GkTA<GkSketchPoint*> at_b(0, nullptr, 0);
    at_b.Add(b);
    ASSERT_EQ(1000, exec->SplitBezierCurves(at_b));

    GkTA<GkSketchPoint*> points(0, nullptr, 0);
    exec->GetSketchPoints(points, 0);
    for (unsigned long i = 0; i < points.GetSize(); ++i)
        for (unsigned long k = 0; k < points[i]->m_curves.GetSize(); ++k) {
            GkSketchCurve* curve = points[i]->m_curves[k];
            unsigned long where = 0;
            ASSERT_TRUE(exec->ContainsCurve(curve));
            EXPECT_TRUE(curve->FindSketchPoint(points[i], where)) << "point " << i << " curve " << k;
        }
    GkTA<GkSketchCurve*> curves(0, nullptr, 0);
    exec->GetSketchCurves(curves, 0);
    int beziers = 0;
    for (unsigned long i = 0; i < curves.GetSize(); ++i) {
        if (curves[i]->GetCurveType() != GK_SCT_BEZIER)
            continue;
        ++beziers;
        EXPECT_LE(2ul, curves[i]->NumberSketchPoints()) << i;
        for (unsigned long k = 0; k < curves[i]->NumberSketchPoints(); ++k)
            EXPECT_TRUE(exec->ContainsPoint(curves[i]->GetSketchPoint(k)));
    }
    EXPECT_EQ(2, beziers) << "the closed curve and the piece split off it";
}
