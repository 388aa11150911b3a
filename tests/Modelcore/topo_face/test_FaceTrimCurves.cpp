// A face's trim curves: built once, joints closed, removed; the boundary as
// plain curves, the naturally-trimmed test, the UV domain and U/V exchange.

#include "support/GkSolidFixtures.h"
#include "support/GkTestSupport.h"
#include "support/GkTopoBuilder.h"

#include "../../../Modelcore/src/GkBrepOps.h"

#include "GkAxis2Placement.h"
#include "GkBSplineCurve.h"
#include "GkBrep.h"
#include "GkExtent3d.h"
#include "GkPrimitiveCreation.h"
#include "GkRegion.h"
#include "GkSurface.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkLoopuse.h"
#include "GkVertex.h"
#include "GkVertexuse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <new>
#include <set>
#include <vector>

namespace {

using namespace gktest;

struct Stats {
    double r[6] = {-1, -1, -1, -1, -1, -1};
};

long Trim(const GkFace* face, int raise, Stats& s)
{
    return face->CreateTrimCurves(raise, nullptr, nullptr, s.r[0], s.r[1], s.r[2], s.r[3], s.r[4], s.r[5]);
}

std::vector<GkEdgeuse*> FaceEdgeuses(GkContext const& ctx, const GkFace* face)
{
    GkTA<GkEdgeuse*> uses(ctx);
    face->GetUpwardFaceuse()->GetEdgeuses(uses);
    std::vector<GkEdgeuse*> out;
    for (unsigned long i = 0; i < uses.GetSize(); ++i)
        out.push_back(uses[i]);
    return out;
}

GkFace* FirstFace(GkContext const& ctx, GkBrep* brep)
{
    GkTA<GkFace*> faces(ctx);
    brep->GetFaces(faces);
    return faces.GetSize() ? faces[0] : nullptr;
}

GkVector3d UV(GkEdgeuse* e, double t)
{
    GkVector3d p;
    EXPECT_EQ(1000, e->NormalizedEvaluate(t, 1, p, nullptr));
    return p;
}

class FaceTrim : public ::testing::Test {
protected:
    GkContext ctx{1000, 200, 200, 200};
};

TEST_F(FaceTrim, CurvesAreBuiltOnceAndJoinHeadToTail)
{
    TopoImageSpec spec = LaminaSquareSpec(ctx);
    spec.withUVCurves = 0;
    GkBrep* brep = BuildBrep(ctx, spec);
    ASSERT_NE(nullptr, brep);
    GkFace* face = FirstFace(ctx, brep);
    std::vector<double> tolerances;
    for (GkEdgeuse* e : FaceEdgeuses(ctx, face)) {
        EXPECT_EQ(nullptr, e->GetUVTrimCurve());
        tolerances.push_back(e->GetEdge()->GetTolerance());
    }
    Stats s;
    ASSERT_EQ(1000, Trim(face, 0, s));
    std::vector<GkBSplineCurve*> built;
    std::vector<GkEdgeuse*> uses = FaceEdgeuses(ctx, face);
    for (size_t i = 0; i < uses.size(); ++i) {
        GkEdgeuse* e = uses[i];
        ASSERT_NE(nullptr, e->GetUVTrimCurve());
        built.push_back(e->GetUVTrimCurve());
        // Switch 0 raises no tolerance.
        EXPECT_EQ(tolerances[i], e->GetEdge()->GetTolerance());
        // Each curve starts where the previous one ends, on the corner's UV.
        GkVector3d const a = UV(e, 0.0), b = UV(e->GetCWEdgeuse(), 1.0);
        EXPECT_NEAR(0.0, std::hypot(a.x - b.x, a.y - b.y), 1e-9);
        GkVector3d const corner = e->GetVertexuse()->GetVertex()->GetPoint();
        EXPECT_NEAR(corner.x, a.x, 1e-9);
        EXPECT_NEAR(corner.y, a.y, 1e-9);
    }
    EXPECT_LT(s.r[1], 1e-6);
    EXPECT_LE(s.r[0], s.r[1]);
    EXPECT_NEAR(0.0, s.r[5], 1e-9);
    EXPECT_NEAR(0.0, s.r[3], 1e-12);

    // A second call builds nothing and measures no deviation.
    Stats again;
    ASSERT_EQ(1000, Trim(face, 1, again));
    EXPECT_EQ(0.0, again.r[0]);
    EXPECT_EQ(0.0, again.r[1]);
    for (size_t i = 0; i < uses.size(); ++i)
        EXPECT_EQ(built[i], uses[i]->GetUVTrimCurve());

    // Removal clears the pair's curve of every edgeuse.
    ASSERT_EQ(1000, face->RemoveParameterSpaceCurves());
    for (GkEdgeuse* e : uses) {
        EXPECT_EQ(nullptr, e->GetUVTrimCurve());
        EXPECT_EQ(nullptr, e->GetMate()->GetUVTrimCurve());
    }
    delete brep;
}

TEST_F(FaceTrim, SmallJointGapIsMeasuredAndClosed)
{
    TopoImageSpec spec = LaminaSquareSpec(ctx);
    GkBrep* brep = BuildBrep(ctx, spec);
    ASSERT_NE(nullptr, brep);
    GkFace* face = FirstFace(ctx, brep);
    std::vector<GkEdgeuse*> uses = FaceEdgeuses(ctx, face);
    // Pull the start of one trim curve 0.01 off its corner, inside the face.
    GkEdgeuse* e = uses[0];
    for (GkEdgeuse* u : uses)
        ASSERT_NE(nullptr, u->GetUVTrimCurve());
    GkVector3d const start = UV(e, 0.0);
    GkBSplineCurve* c = e->GetUVTrimCurve();
    int const atStart = e->GetOrientation() == 1;
    GkVector3d const moved(start.x + 0.006, start.y + 0.008, 0.0);
    ASSERT_EQ(1000, c->EditEndPoint(moved, atStart, nullptr));
    Stats s;
    ASSERT_EQ(1000, Trim(face, 0, s));
    EXPECT_NEAR(0.01, s.r[5], 1e-9);
    EXPECT_NEAR(0.01 / uses.size(), s.r[4], 1e-9);
    // The joint is closed: both ends meet again.
    GkVector3d const a = UV(e, 0.0), b = UV(e->GetCWEdgeuse(), 1.0);
    EXPECT_LT(std::hypot(a.x - b.x, a.y - b.y), 1e-9);
    // Nothing left to close on the next call.
    Stats again;
    ASSERT_EQ(1000, Trim(face, 0, again));
    EXPECT_LT(again.r[5], 1e-9);
    delete brep;
}

// Joints open by less than the pass's mark for rebuilding: every edgeuse has
// its curve and nothing is marked, so the joints are measured from the ends
// the edgeuse pass saw until the first repair; two joints apart must both be
// measured at their own gap and closed.
TEST_F(FaceTrim, JointGapsBelowTheMarkAreMeasuredAndClosedOneAfterTheOther)
{
    for (double const gap : {1e-7, 4e-7}) {
        SCOPED_TRACE(gap);
        TopoImageSpec spec = LaminaSquareSpec(ctx);
        GkBrep* brep = BuildBrep(ctx, spec);
        ASSERT_NE(nullptr, brep);
        GkFace* face = FirstFace(ctx, brep);
        std::vector<GkEdgeuse*> uses = FaceEdgeuses(ctx, face);
        ASSERT_EQ(4u, uses.size());
        for (GkEdgeuse* u : uses)
            ASSERT_NE(nullptr, u->GetUVTrimCurve());
        GkEdgeuse* pulled[2] = {uses[0], uses[2]};
        for (GkEdgeuse* e : pulled) {
            GkVector3d const start = UV(e, 0.0);
            GkVector3d const moved(start.x + 0.6 * gap, start.y + 0.8 * gap, 0.0);
            ASSERT_EQ(1000, e->GetUVTrimCurve()->EditEndPoint(moved, e->GetOrientation() == 1, nullptr));
        }
        double largest = 0.0, sum = 0.0;
        for (GkEdgeuse* e : uses) {
            GkVector3d const a = UV(e, 0.0), b = UV(e->GetCWEdgeuse(), 1.0);
            double const g = std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y));
            largest = std::fmax(largest, g);
            sum += g;
        }
        ASSERT_NEAR(gap, largest, 1e-12);
        Stats s;
        ASSERT_EQ(1000, Trim(face, 0, s));
        EXPECT_NEAR(largest, s.r[5], 1e-15);
        EXPECT_NEAR(sum / uses.size(), s.r[4], 1e-15);
        for (GkEdgeuse* e : uses) {
            GkVector3d const a = UV(e, 0.0), b = UV(e->GetCWEdgeuse(), 1.0);
            EXPECT_LT(std::hypot(a.x - b.x, a.y - b.y), 1e-12);
        }
        delete brep;
    }
}

TEST_F(FaceTrim, FaceWithoutEdgeusesAveragesToZero)
{
    GkBrep* brep = new (ctx) GkBrep;
    GkFace* face = new (brep) GkFace;
    GkPlane* plane = Plane(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0),
                           GkExtent2d(GkVector2d(0, 0), GkVector2d(1, 1)));
    plane->SetOwner(face);
    face->SetSurface(plane);
    Stats s;
    ASSERT_EQ(1000, Trim(face, 1, s));
    for (double r : s.r)
        EXPECT_EQ(0.0, r);
    delete face;
    delete brep;
}

TEST_F(FaceTrim, HoledFaceBoundaryHasOneCountPerLoop)
{
    TopoImageSpec spec = FaceWithHoleSpec(ctx);
    spec.withUVCurves = 0;
    GkBrep* brep = BuildBrep(ctx, spec);
    ASSERT_NE(nullptr, brep);
    GkFace* face = FirstFace(ctx, brep);
    for (int mode : {1, 0}) {
        GkTA<unsigned long> counts(ctx);
        GkTA<GkBSplineCurve*> curves(ctx);
        ASSERT_EQ(1000, face->CreateOrientedTrimBoundary(ctx, mode, 1, counts, curves)) << mode;
        ASSERT_EQ(2u, counts.GetSize());
        EXPECT_EQ(4u, counts[0]);
        EXPECT_EQ(4u, counts[1]);
        ASSERT_EQ(8u, curves.GetSize());
        // Head to tail within each loop, the last back to the first.
        for (unsigned long loop = 0; loop < 2; ++loop) {
            for (unsigned long k = 0; k < 4; ++k) {
                GkBSplineCurve* c = curves[loop * 4 + k];
                GkBSplineCurve* d = curves[loop * 4 + (k + 1) % 4];
                ASSERT_NE(nullptr, c);
                GkVector3d end, start;
                c->EvaluatePoint(c->GetNaturalInterval().GetMax(), end);
                d->EvaluatePoint(d->GetNaturalInterval().GetMin(), start);
                EXPECT_LT((end - start).Length(), 1e-9) << mode << " " << loop << " " << k;
                if (mode) {
                    EXPECT_EQ(2u, c->GetDim());
                }
            }
        }
        for (unsigned long i = 0; i < curves.GetSize(); ++i)
            delete curves[i];
    }
    // One loop only: the hole.
    GkTA<GkLoopuse*> loopuses(ctx);
    face->GetUpwardLoopuses(loopuses);
    ASSERT_EQ(2u, loopuses.GetSize());
    GkTA<unsigned long> counts(ctx);
    GkTA<GkBSplineCurve*> curves(ctx);
    ASSERT_EQ(1000, face->CreateLoopOrientedTrimBoundary(ctx, loopuses[1]->GetLoop(), 1, 1, counts, curves));
    EXPECT_EQ(1u, counts.GetSize());
    EXPECT_EQ(4u, curves.GetSize());
    for (unsigned long i = 0; i < curves.GetSize(); ++i)
        delete curves[i];
    delete brep;
}

TEST_F(FaceTrim, SquareIsNaturallyTrimmedHoledFaceIsNot)
{
    TopoImageSpec spec = LaminaSquareSpec(ctx);
    GkBrep* brep = BuildBrep(ctx, spec);
    ASSERT_NE(nullptr, brep);
    GkFace* face = FirstFace(ctx, brep);
    GkExtent2d box;
    int natural = -1;
    ASSERT_EQ(1000, face->FindIfNaturallyTrimmed(box, natural));
    EXPECT_EQ(1, natural);
    EXPECT_NEAR(0.0, box.GetMin().x, 1e-12);
    EXPECT_NEAR(0.0, box.GetMin().y, 1e-12);
    EXPECT_NEAR(1.0, box.GetMax().x, 1e-12);
    EXPECT_NEAR(1.0, box.GetMax().y, 1e-12);
    GkExtent2d domain;
    ASSERT_EQ(1000, face->CalculateUVDomainFromTrimCurves(domain));
    EXPECT_NEAR(1.0, domain.GetMax().x, 1e-9);
    EXPECT_NEAR(1.0, domain.GetMax().y, 1e-9);
    delete brep;

    TopoImageSpec holed = FaceWithHoleSpec(ctx);
    brep = BuildBrep(ctx, holed);
    ASSERT_NE(nullptr, brep);
    face = FirstFace(ctx, brep);
    GkExtent2d untouched(GkVector2d(-5, -5), GkVector2d(-4, -4));
    box = untouched;
    ASSERT_EQ(1000, face->FindIfNaturallyTrimmed(box, natural));
    EXPECT_EQ(0, natural);
    EXPECT_EQ(-5.0, box.GetMin().x);
    delete brep;
}

// The box's faces are bounded by straight trim curves used both ways round:
// the natural-trim box must be the very box of the oriented boundary's
// copies, and the face keeps its own trim curves through the test.
TEST_F(FaceTrim, NaturalTrimBoxIsTheOrientedBoundarysBoxAndTheTrimCurvesStay)
{
    GkAxis2Placement tilted;
    tilted.SetCanonical(GkVector3d(1, -2, 0.5), GkVector3d(0.6, 0.8, 0), GkVector3d(-0.8, 0.6, 0));
    tilted.RotateAboutAxis(0.3, GkVector3d(1, 0, 0));
    for (GkAxis2Placement const& placement : {GkAxis2Placement(), tilted}) {
        GkBrep* brep = new (ctx) GkBrep;
        brep->SetTolerance(1e-6);
        GkPrimitiveCreation builder(brep->GetInfiniteRegion(), 0);
        ASSERT_EQ(1000, builder.CreateBox(1.0, -2.0, 3.0, placement));
        GkTA<GkFace*> faces(ctx);
        brep->GetFaces(faces);
        ASSERT_EQ(6u, faces.GetSize());
        int both = 0;
        for (unsigned long f = 0; f < faces.GetSize(); ++f) {
            GkFace* face = faces[f];
            std::vector<GkEdgeuse*> const uses = FaceEdgeuses(ctx, face);
            std::set<int> orientations;
            for (GkEdgeuse* use : uses)
                orientations.insert((int)use->GetOrientation());
            both += orientations.size() == 2;
            GkExtent2d box;
            int natural = -1;
            ASSERT_EQ(1000, face->FindIfNaturallyTrimmed(box, natural));
            ASSERT_EQ(1, natural);
            std::vector<GkBSplineCurve*> trims;
            for (GkEdgeuse* use : uses)
                trims.push_back(use->GetUVTrimCurve());
            GkExtent2d again;
            ASSERT_EQ(1000, face->FindIfNaturallyTrimmed(again, natural));
            for (std::size_t i = 0; i < uses.size(); ++i) {
                ASSERT_NE(nullptr, trims[i]);
                EXPECT_EQ(trims[i], uses[i]->GetUVTrimCurve());
                GkVector3d p;
                EXPECT_EQ(1000, trims[i]->EvaluatePoint(trims[i]->GetNaturalInterval().GetMin(), p));
            }
            GkTA<unsigned long> counts(ctx);
            GkTA<GkBSplineCurve*> curves(ctx);
            ASSERT_EQ(1000, face->CreateOrientedTrimBoundary(ctx, 1, 1, counts, curves));
            ASSERT_EQ(4u, curves.GetSize());
            GkExtent3d total;
            for (unsigned long i = 0; i < curves.GetSize(); ++i) {
                GkExtent3d one;
                ASSERT_EQ(1000, curves[i]->CalculateBoundingBox(curves[i]->GetNaturalInterval(), &one, nullptr));
                if (i == 0)
                    total = one;
                else
                    total.Union(one, total);
                delete curves[i];
            }
            GkExtent2d const domain = face->GetSurface()->GetNaturalUVDomain();
            GkVector2d const lo = domain.ClampPoint2d(GkVector2d(total.GetMin().x, total.GetMin().y));
            GkVector2d const hi = domain.ClampPoint2d(GkVector2d(total.GetMax().x, total.GetMax().y));
            for (GkExtent2d const& found : {box, again}) {
                EXPECT_EQ(lo.x, found.GetMin().x);
                EXPECT_EQ(lo.y, found.GetMin().y);
                EXPECT_EQ(hi.x, found.GetMax().x);
                EXPECT_EQ(hi.y, found.GetMax().y);
            }
        }
        EXPECT_GT(both, 0);
        delete brep;
    }
}

// The stud block's faces are trimmed by plain two-point B-spline curves,
// used both ways round, that the natural-trim test measures without copying:
// its box must still be, to the bit, the box of the oriented boundary's
// copies (reversed where the edgeuse runs backwards), clamped to the domain.
TEST_F(FaceTrim, NaturalTrimBoxOfPlainTwoPointTrimsIsTheirCopiesBoxToTheBit)
{
    GkContext big{100000, 20000, 20000, 200};
    GkBrep* brep = stud_block(big, 1);
    ASSERT_NE(nullptr, brep);
    GkTA<GkFace*> faces(big);
    brep->GetFaces(faces);
    int plainBothWays = 0, rectangles = 0;
    for (unsigned long f = 0; f < faces.GetSize(); ++f) {
        GkFace* face = faces[f];
        GkExtent2d box;
        int natural = -1;
        ASSERT_EQ(1000, face->FindIfNaturallyTrimmed(box, natural));
        GkTA<unsigned long> counts(big);
        GkTA<GkBSplineCurve*> curves(big);
        ASSERT_EQ(1000, face->CreateOrientedTrimBoundary(big, 1, 1, counts, curves));
        std::set<int> plainOrientations;
        for (GkEdgeuse* use : FaceEdgeuses(big, face))
            if (use->GetUVTrimCurve() && use->GetUVTrimCurve()->GetType() == 14033)
                plainOrientations.insert((int)use->GetOrientation());
        plainBothWays += plainOrientations.size() == 2;
        GkExtent3d total;
        int flat = 1;
        for (unsigned long i = 0; i < curves.GetSize(); ++i) {
            GkExtent3d one;
            ASSERT_EQ(1000, curves[i]->CalculateBoundingBox(curves[i]->GetNaturalInterval(), &one, nullptr));
            if (i == 0)
                total = one;
            else
                total.Union(one, total);
            flat &= !(one.GetMax().x - one.GetMin().x > 1e-12 && one.GetMax().y - one.GetMin().y > 1e-12);
            delete curves[i];
        }
        if (counts.GetSize() != 1 || curves.GetSize() != 4) {
            EXPECT_EQ(0, natural);
            continue;
        }
        ASSERT_EQ(flat, natural);
        if (!natural)
            continue;
        ++rectangles;
        GkExtent2d const domain = face->GetSurface()->GetNaturalUVDomain();
        GkVector2d const lo = domain.ClampPoint2d(GkVector2d(total.GetMin().x, total.GetMin().y));
        GkVector2d const hi = domain.ClampPoint2d(GkVector2d(total.GetMax().x, total.GetMax().y));
        EXPECT_EQ(lo.x, box.GetMin().x);
        EXPECT_EQ(lo.y, box.GetMin().y);
        EXPECT_EQ(hi.x, box.GetMax().x);
        EXPECT_EQ(hi.y, box.GetMax().y);
    }
    EXPECT_GT(plainBothWays, 0);
    EXPECT_GE(rectangles, 9); // the slab's bottom and sides, the stud's sides and top
    delete brep;
}

TEST_F(FaceTrim, SwapUVTwiceIsTheIdentity)
{
    TopoImageSpec spec = LaminaSquareSpec(ctx);
    GkBrep* brep = BuildBrep(ctx, spec);
    ASSERT_NE(nullptr, brep);
    GkFace* face = FirstFace(ctx, brep);
    GkFaceuse* upward = face->GetUpwardFaceuse();
    GkExtent2d const domain = face->GetUVDomain();
    std::vector<GkVector3d> starts;
    for (GkEdgeuse* e : FaceEdgeuses(ctx, face))
        starts.push_back(UV(e, 0.0));
    ReportCapture capture;
    long const first = face->SwapUV();
    if (first == 1001 && capture.Count(1001)) {
        delete brep;
        GTEST_SKIP() << "the face does not own its surface";
    }
    ASSERT_EQ(1000, first) << capture.Text();
    EXPECT_NE(upward, face->GetUpwardFaceuse());
    EXPECT_EQ(1, face->GetUpwardFaceuse()->GetOrientation());
    // Every trim curve stays on the same surface points: u and v exchanged.
    {
        GkFaceuse* other = face->GetUpwardFaceuse();
        GkTA<GkEdgeuse*> uses(ctx);
        other->GetEdgeuses(uses);
        for (unsigned long i = 0; i < uses.GetSize(); ++i) {
            GkVector3d const p = UV(uses[i], 0.0);
            GkVector3d q3;
            face->GetSurface()->EvaluatePoint(GkVector2d(p.x, p.y), q3);
            GkVector3d const vertex = uses[i]->GetVertexuse()->GetVertex()->GetPoint();
            EXPECT_LT((q3 - vertex).Length(), 1e-9) << i;
        }
    }
    ASSERT_EQ(1000, face->SwapUV());
    EXPECT_EQ(upward, face->GetUpwardFaceuse());
    EXPECT_EQ(domain.GetMin().x, face->GetUVDomain().GetMin().x);
    EXPECT_EQ(domain.GetMax().y, face->GetUVDomain().GetMax().y);
    std::vector<GkEdgeuse*> uses = FaceEdgeuses(ctx, face);
    for (size_t i = 0; i < uses.size(); ++i) {
        GkVector3d const p = UV(uses[i], 0.0);
        EXPECT_NEAR(starts[i].x, p.x, 1e-12);
        EXPECT_NEAR(starts[i].y, p.y, 1e-12);
    }
    delete brep;
}

} // namespace

namespace {

// Candidate curves offered by a face builder: each edge takes the one lying
// on it, whatever its order in the array; the others are deleted.
TEST_F(FaceTrim, CandidatesAreMatchedToTheirEdgesAndTheRestDeleted)
{
    TopoImageSpec spec = LaminaSquareSpec(ctx);
    spec.withUVCurves = 0;
    GkBrep* brep = BuildBrep(ctx, spec);
    ASSERT_NE(nullptr, brep);
    GkFace* face = FirstFace(ctx, brep);
    GkTA<GkEdge*> edges(ctx);
    brep->GetEdges(edges);
    GkTA<GkBSplineCurve*> candidates(ctx);
    GkTA<GkOrTy> orientations(ctx);
    std::vector<GkBSplineCurve*> made;
    // A decoy first, then the edges' segments in reverse order.
    GkBSplineCurve* decoy = nullptr;
    ASSERT_EQ(1000, GkBSplineCurve::CreateLineSegment(ctx, 2, GkVector3d(5, 5, 0), GkVector3d(6, 5, 0), decoy, 0));
    candidates.Add(decoy);
    orientations.Add(1);
    for (unsigned long i = edges.GetSize(); i-- > 0;) {
        GkEdge* edge = edges[i];
        GkVector3d a, b;
        edge->GetCurve()->EvaluatePoint(edge->GetInterval().GetMin(), a);
        edge->GetCurve()->EvaluatePoint(edge->GetInterval().GetMax(), b);
        GkBSplineCurve* c = nullptr;
        ASSERT_EQ(1000, GkBSplineCurve::CreateLineSegment(ctx, 2, GkVector3d(a.x, a.y, 0), GkVector3d(b.x, b.y, 0), c, 0));
        candidates.Add(c);
        orientations.Add(edge->GetPrimaryEdgeuse()->GetOrientation());
        made.push_back(c);
    }
    Stats s;
    ASSERT_EQ(1000, face->CreateTrimCurves(0, &candidates, &orientations, s.r[0], s.r[1], s.r[2], s.r[3], s.r[4],
                                           s.r[5]));
    std::set<GkBSplineCurve*> taken;
    for (GkEdgeuse* e : FaceEdgeuses(ctx, face)) {
        GkBSplineCurve* c = e->GetUVTrimCurve();
        ASSERT_NE(nullptr, c);
        taken.insert(c);
        // Taken onto the edge interval, running with the use.
        EXPECT_EQ(e->GetEdge()->GetInterval().GetMin(), c->GetNaturalInterval().GetMin());
        GkVector3d const start = UV(e, 0.0);
        GkVector3d const corner = e->GetVertexuse()->GetVertex()->GetPoint();
        EXPECT_NEAR(corner.x, start.x, 1e-12);
        EXPECT_NEAR(corner.y, start.y, 1e-12);
    }
    EXPECT_EQ(std::set<GkBSplineCurve*>(made.begin(), made.end()), taken);
    // Nothing was built: no deviation was measured.
    EXPECT_EQ(0.0, s.r[1]);
    delete brep;
}

// Candidates without their orientations cannot be placed.
TEST_F(FaceTrim, CandidatesWithoutOrientationsFailAndStayTheCallers)
{
    TopoImageSpec spec = LaminaSquareSpec(ctx);
    spec.withUVCurves = 0;
    GkBrep* brep = BuildBrep(ctx, spec);
    ASSERT_NE(nullptr, brep);
    GkFace* face = FirstFace(ctx, brep);
    GkTA<GkBSplineCurve*> candidates(ctx);
    GkBSplineCurve* c = nullptr;
    ASSERT_EQ(1000, GkBSplineCurve::CreateLineSegment(ctx, 2, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), c, 0));
    candidates.Add(c);
    Stats s;
    ReportCapture capture;
    EXPECT_EQ(1006, face->CreateTrimCurves(0, &candidates, nullptr, s.r[0], s.r[1], s.r[2], s.r[3], s.r[4], s.r[5]));
    EXPECT_EQ(-1.0, s.r[0]); // results untouched on failure
    delete c;
    delete brep;
}

} // namespace

namespace {

// A surface the face does not own (a composite's shared one) is left alone.
TEST_F(FaceTrim, SwapUVRefusesASurfaceTheFaceDoesNotOwn)
{
    TopoImageSpec spec = LaminaSquareSpec(ctx);
    GkBrep* brep = BuildBrep(ctx, spec);
    ASSERT_NE(nullptr, brep);
    GkFace* face = FirstFace(ctx, brep);
    GkSurface* surface = face->GetSurface();
    GkObject* owner = surface->GetOwner();
    surface->SetOwner(brep);
    GkFaceuse* upward = face->GetUpwardFaceuse();
    GkExtent2d const before = face->GetUVDomain();
    {
        ReportCapture capture;
        EXPECT_EQ(1001, face->SwapUV());
    }
    EXPECT_EQ(upward, face->GetUpwardFaceuse());
    EXPECT_EQ(before.GetMax().x, face->GetUVDomain().GetMax().x);
    surface->SetOwner(owner);
    delete brep;
}

// Trim curves outside the face's stored domain: no domain, and no grid.
TEST_F(FaceTrim, GridOnAFailedDomainReturnsTheFailure)
{
    TopoImageSpec spec = LaminaSquareSpec(ctx);
    GkBrep* brep = BuildBrep(ctx, spec);
    ASSERT_NE(nullptr, brep);
    GkFace* face = FirstFace(ctx, brep);
    face->SetUVDomain(GkExtent2d(GkVector2d(5, 5), GkVector2d(6, 6)));
    ReportCapture capture;
    GkExtent2d domain;
    EXPECT_EQ(1007, face->CalculateUVDomainFromTrimCurves(domain));
    GkTA<GkBSplineCurve*> u(ctx), v(ctx);
    EXPECT_EQ(1007, face->BuildUVCurveGrid(ctx, 3, 3, 0, u, v));
    EXPECT_EQ(0u, u.GetSize());
    EXPECT_EQ(0u, v.GetSize());
    delete brep;
}

} // namespace

namespace {

// Every trim curve of the face's edgeuses: x, y, z and weight of each control
// point, to the bit.
std::vector<double> TrimBits(GkContext const& ctx, const GkFace* face)
{
    std::vector<double> bits;
    for (GkEdgeuse* e : FaceEdgeuses(ctx, face)) {
        GkBSplineCurve const* c = e->GetUVTrimCurve();
        EXPECT_NE(nullptr, c);
        if (!c)
            continue;
        for (unsigned long k = 0; k < c->GetNumberControlPoints(); ++k) {
            GkVector3d p;
            double w = 0.0;
            EXPECT_EQ(1000, c->GetControlPoint(GK_POINT_FORM_EUCLIDEAN, k, p, w));
            bits.insert(bits.end(), {p.x, p.y, p.z, w});
        }
    }
    return bits;
}

} // namespace

// A scope naming a face serves the next trim call for that face alone, once.
TEST_F(FaceTrim, UnreadFitsScopeIsTakenOnceByItsFace)
{
    GkBrep* brep = cylinder(ctx, GkVector3d(0, 0, 0), 1.0, 2.0);
    ASSERT_NE(nullptr, brep);
    GkTA<GkFace*> faces(ctx);
    brep->GetFaces(faces);
    ASSERT_GE(faces.GetSize(), 2u);
    {
        GkTrimFitsUnread outer(faces[0]);
        {
            GkTrimFitsUnread inner(faces[1]);
            EXPECT_EQ(0, GkTrimFitsUnread::Take(faces[0]));
            EXPECT_EQ(0, GkTrimFitsUnread::Take(nullptr));
            EXPECT_EQ(1, GkTrimFitsUnread::Take(faces[1]));
            EXPECT_EQ(0, GkTrimFitsUnread::Take(faces[1]));
        }
        EXPECT_EQ(1, GkTrimFitsUnread::Take(faces[0]));
        EXPECT_EQ(0, GkTrimFitsUnread::Take(faces[0]));
    }
    EXPECT_EQ(0, GkTrimFitsUnread::Take(faces[0]));
    delete brep;
}

// Trim curves made for a caller that reads no fit are those made for one
// that does, to the bit, with the same joint and vertex measures; only the
// deviations of lone drops are left at zero. The cylinder's side, made of B-splines, drops
// its edges by the general drop.
TEST_F(FaceTrim, UnreadFitsLeaveTheCurvesAsTheyAre)
{
    Stats measured, unread;
    std::vector<double> bits[2];
    for (int pass = 0; pass < 2; ++pass) {
        GkBrep* brep = cylinder(ctx, GkVector3d(0, 0, 0), 1.0, 2.0);
        ASSERT_NE(nullptr, brep);
        ASSERT_EQ(1000, brep->TurnToNURBS());
        GkTA<GkFace*> faces(ctx);
        brep->GetFaces(faces);
        GkFace* side = nullptr;
        for (unsigned long i = 0; i < faces.GetSize() && !side; ++i)
            if (FaceEdgeuses(ctx, faces[i]).size() > 1)
                side = faces[i];
        ASSERT_NE(nullptr, side);
        ASSERT_EQ(1000, side->RemoveParameterSpaceCurves());
        Stats& s = pass ? unread : measured;
        if (pass) {
            GkTrimFitsUnread scope(side);
            ASSERT_EQ(1000, Trim(side, 0, s));
            EXPECT_EQ(0, GkTrimFitsUnread::Take(side));
        } else {
            ASSERT_EQ(1000, Trim(side, 0, s));
        }
        bits[pass] = TrimBits(ctx, side);
        delete brep;
    }
    EXPECT_FALSE(bits[0].empty());
    EXPECT_EQ(bits[0], bits[1]);
    for (int k = 2; k < 6; ++k)
        EXPECT_EQ(measured.r[k], unread.r[k]) << k;
    // Only the lone curves of general drops go unmeasured; images made
    // otherwise keep their measure.
    EXPECT_LT(unread.r[0], measured.r[0]);
    EXPECT_LT(unread.r[1], measured.r[1]);
}

namespace {

// A copy of a trim curve, counted when it goes.
class CountedCopy : public GkBSplineCurve {
public:
    CountedCopy(GkBSplineCurve const& other, int& deleted) : GkBSplineCurve(other), m_rDeleted(deleted) {}
    ~CountedCopy() override { ++m_rDeleted; }

private:
    int& m_rDeleted;
};

// A trim curve whose copies are counted, and whose copying leaves the heap
// to refuse the next allocation.
class RefusingAfterCopy : public GkBSplineCurve {
public:
    RefusingAfterCopy(GkBSplineCurve const& other, int& made, int& deleted)
        : GkBSplineCurve(other), m_rMade(made), m_rDeleted(deleted)
    {
    }
    long Copy(const GkContext& context, GkCurve*& copy) const override
    {
        copy = new (context) CountedCopy(*this, m_rDeleted);
        ++m_rMade;
        gkos_SetAllocationFailures(1);
        return 1000;
    }

private:
    int& m_rMade;
    int& m_rDeleted;
};

} // namespace

// An oriented boundary the heap gives out in leaves no copy of a trim curve
// behind: the copy it was taking is freed, those it listed are the caller's.
// Each row makes the copy of another edgeuse's trim the one refused after.
TEST_F(FaceTrim, ABoundaryTheHeapGivesOutInLeavesNoCopyBehind)
{
    for (int at = 0; at < 4; ++at) {
        GkBrep* brep = new (ctx) GkBrep;
        brep->SetTolerance(1e-6);
        GkPrimitiveCreation builder(brep->GetInfiniteRegion(), 0);
        ASSERT_EQ(1000, builder.CreateBox(1.0, 2.0, 3.0, GkAxis2Placement()));
        GkFace* face = FirstFace(ctx, brep);
        GkExtent2d box;
        int natural = -1;
        ASSERT_EQ(1000, face->FindIfNaturallyTrimmed(box, natural));
        std::vector<GkEdgeuse*> const uses = FaceEdgeuses(ctx, face);
        ASSERT_EQ(4u, uses.size());
        GkBSplineCurve* trim = uses[at]->GetUVTrimCurve();
        ASSERT_NE(nullptr, trim);
        int made = 0, deleted = 0;
        uses[at]->SetUVTrimCurve(new (ctx) RefusingAfterCopy(*trim, made, deleted), 0.0);
        GkTA<unsigned long> counts(ctx);
        GkTA<GkBSplineCurve*> curves(ctx);
        EXPECT_THROW(face->CreateOrientedTrimBoundary(ctx, 1, 0, counts, curves), std::bad_alloc) << at;
        gkos_SetAllocationFailures(0);
        for (unsigned long i = 0; i < curves.GetSize(); ++i)
            delete curves[i];
        EXPECT_EQ(1, made) << at;
        EXPECT_EQ(1, deleted) << at;
        delete brep;
    }
}
