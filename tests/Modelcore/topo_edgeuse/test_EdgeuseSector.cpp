// Wedges around an edge: which sector a face along the edge falls in, and
// the convexity and tangency of the wedge between a use and its radial.

#include "support/GkTestSupport.h"
#include "support/GkTopoBuilder.h"

#include "GkBSplineCurve.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkLine.h"
#include "GkVertex.h"
#include "GkVertexuse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

namespace {

using namespace gktest;

// Builds small B-reps whose faces meet at known angles and checks what the edge and its uses
// answer about the wedges between them. Each test finds an edge by its end points, gathers here
// the uses that belong to face loops, and puts its questions to that edge or those uses. A wedge
// is named by a use and its radial, so a found use is turned back into the angles of its two faces
// for comparison. The sector tests take their query from a second B-rep or a free curve, so the
// fan's topology stays as built.
std::vector<GkEdgeuse*> UsesOf(GkContext const& ctx, GkEdge* edge)
{
    GkTA<GkEdgeuse*> uses(ctx);
    edge->GetEdgeuses(uses);
    std::vector<GkEdgeuse*> out;
    for (unsigned long k = 0; k < uses.GetSize(); ++k)
        if (uses[k]->IsLoopEdgeuse())
            out.push_back(uses[k]);
    return out;
}

// The edge of a B-rep running between the two points given.
GkEdge* EdgeBetween(GkContext const& ctx, GkBrep* brep, GkVector3d const& a, GkVector3d const& b)
{
    GkTA<GkEdge*> edges(ctx);
    brep->GetEdges(edges);
    // The first match wins, so two edges joining the same two points could not be told apart here.
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        GkVector3d const p = edges[i]->GetVertex()->GetPoint();
        GkVector3d const q = edges[i]->GetOtherVertex(edges[i]->GetVertex())->GetPoint();
        // Both orders count as a match, so callers need not know which vertex the builder made the
        // edge's first.
        if (((p - a).Length() < 1e-12 && (q - b).Length() < 1e-12) ||
            ((p - b).Length() < 1e-12 && (q - a).Length() < 1e-12))
            return edges[i];
    }
    return nullptr;
}

// Unit half-planes hinged on the z axis at the given angles (degrees).
TopoImageSpec HalfPlanes(GkContext const& ctx, std::vector<double> const& angles)
{
    TopoImageSpec spec;
    // Points 0 and 1 are the ends of the hinge, and every face's ring uses them.
    spec.points = {GkVector3d(0, 0, 0), GkVector3d(0, 0, 1)};
    std::vector<std::vector<int>> faces;
    for (double deg : angles) {
        double const a = deg * M_PI / 180.0;
        // The index is taken before the two outer points go in. For angles 0, 120 and 240, i is 2,
        // 4 and 6, so the first ring is 0, 2, 3, 1 and the second 0, 4, 5, 1; each ring closes
        // from 1 back to 0 along the hinge.
        int const i = (int)spec.points.size();
        spec.points.push_back(GkVector3d(std::cos(a), std::sin(a), 0));
        spec.points.push_back(GkVector3d(std::cos(a), std::sin(a), 1));
        faces.push_back({0, i, i + 1, 1});
    }
    // The edges of all rings go in before the first face is made. Every ring runs along points 0
    // and 1, and the tests rely on that being one shared edge: three faces must give six loop uses
    // on it.
    for (auto const& f : faces)
        AddRingEdges(ctx, spec, f);
    for (auto const& f : faces)
        spec.faces.push_back(PlanarFace(ctx, spec, f));
    return spec;
}

// The use on the side of its face that faces the infinite region.
int Outward(const GkEdgeuse* use)
{
    return use->GetFaceuse()->GetOrientation() == 1;
}

// Recovers the angle that HalfPlanes was given. The hinge points add nothing in x and y, so the
// sum of the vertices points along the half-plane; it needs no averaging, since only its direction
// matters.
double FaceAngle(GkFace* face)
{
    GkVector3d c(0, 0, 0);
    GkTA<GkVertex*> vs(*face->GetContext());
    face->GetVertices(vs);
    for (unsigned long i = 0; i < vs.GetSize(); ++i)
        c = c + vs[i]->GetPoint();
    double deg = std::atan2(c.y, c.x) * 180.0 / M_PI;
    // A face at 240 degrees comes out of atan2 as -120 and is lifted back to 240. The small margin
    // keeps a face at 0 with a rounding error just below zero from turning into 360.
    return deg < -1e-9 ? deg + 360.0 : deg;
}

// Asks the question in two ways: wedge by wedge through RadialSectorClassify, then in one call
// through FindRadialSector. The second part moves the query onto a face, where a faceuse must come
// back as well.
TEST(EdgeuseSector, QueryAtSixtyDegreesFallsBetweenTheZeroAndTheHundredTwentyFace)
{
    GkContext ctx{1000, 200, 200, 200};
    TopoImageSpec spec = HalfPlanes(ctx, {0.0, 120.0, 240.0});
    GkBrep* fan = BuildBrep(ctx, spec);
    ASSERT_NE(nullptr, fan);
    TopoImageSpec single = HalfPlanes(ctx, {60.0});
    GkBrep* other = BuildBrep(ctx, single);
    ASSERT_NE(nullptr, other);
    GkEdge* hinge = EdgeBetween(ctx, fan, GkVector3d(0, 0, 0), GkVector3d(0, 0, 1));
    GkEdge* queryEdge = EdgeBetween(ctx, other, GkVector3d(0, 0, 0), GkVector3d(0, 0, 1));
    ASSERT_NE(nullptr, hinge);
    ASSERT_NE(nullptr, queryEdge);
    std::vector<GkEdgeuse*> uses = UsesOf(ctx, hinge);
    // Each face brings two loop uses to the hinge, one for each of its sides, so three faces make
    // six.
    ASSERT_EQ(6u, uses.size());
    GkEdgeuse* query = UsesOf(ctx, queryEdge)[0];

    // Of the three wedges seen from uses of one orientation, exactly one
    // holds the query, and it is bounded by the 0 and 120 degree faces.
    for (GkOrTy orientation : {1L, 2L}) {
        int inside = 0;
        for (GkEdgeuse* c : uses) {
            if (c->GetOrientation() != orientation)
                continue;
            // 99 is no valid answer, so a call that returns 1000 without setting the code fails
            // the check against 1 below.
            unsigned long code = 99;
            ReportCapture capture;
            ASSERT_EQ(1000, hinge->RadialSectorClassify(0.5, c, query, code)) << capture.Text();
            ASSERT_LE(code, 1u);
            if (code == 1) {
                ++inside;
                // Rounding to whole degrees absorbs the error of the trigonometry, and the set
                // makes it irrelevant which of the two faces belongs to the use and which to its
                // radial.
                std::set<long> bounds = {std::lround(FaceAngle(c->GetFace())),
                                         std::lround(FaceAngle(c->GetRadial()->GetFace()))};
                EXPECT_EQ((std::set<long>{0, 120}), bounds);
            }
        }
        EXPECT_EQ(1, inside) << orientation;
        // The query lies strictly between two faces, so a use must be found while no faceuse is
        // reported as running along it.
        GkEdgeuse* found = nullptr;
        GkFaceuse* along = nullptr;
        ASSERT_EQ(1000, hinge->FindRadialSector(query, nullptr, orientation, found, along));
        ASSERT_NE(nullptr, found);
        EXPECT_EQ(nullptr, along);
    }

    // A query lying along the 120 degree face runs along one of its sides.
    TopoImageSpec along = HalfPlanes(ctx, {120.0});
    GkBrep* coincident = BuildBrep(ctx, along);
    ASSERT_NE(nullptr, coincident);
    GkEdge* alongEdge = EdgeBetween(ctx, coincident, GkVector3d(0, 0, 0), GkVector3d(0, 0, 1));
    GkEdgeuse* alongQuery = UsesOf(ctx, alongEdge)[0];
    GkEdgeuse* found = nullptr;
    GkFaceuse* side = nullptr;
    ASSERT_EQ(1000, hinge->FindRadialSector(alongQuery, nullptr, 1, found, side));
    ASSERT_NE(nullptr, side);
    EXPECT_EQ(120, std::lround(FaceAngle(side->GetFace())));
    delete coincident;
    delete other;
    delete fan;
}

// The hinge and the query's edge carry B-splines of the z axis: one record
// twice (the point of the hinge lies on the query's curve at its own
// parameter) or two records a little apart (the point is searched for). Each
// wedge answers as it does for the plain lines.
TEST(EdgeuseSector, SplineCopiesOnTheHingeAnswerLikeCurvesApart)
{
    GkContext ctx{1000, 200, 200, 200};
    // Builds a fresh fan and query for each call and returns one code per hinge use, in the order
    // of UsesOf. The shift moves the query's curve alone; with splines at 0 both edges keep the
    // curves the builder gave them.
    auto codes = [&](double shift, int splines) {
        std::vector<unsigned long> out;
        TopoImageSpec spec = HalfPlanes(ctx, {0.0, 120.0, 240.0});
        GkBrep* fan = BuildBrep(ctx, spec);
        TopoImageSpec single = HalfPlanes(ctx, {60.0});
        GkBrep* other = BuildBrep(ctx, single);
        EXPECT_TRUE(fan && other);
        // gtest's ASSERT macros return without a value, which a lambda returning a vector cannot
        // do, so a failed build is recorded by EXPECT and left by this return.
        if (!fan || !other)
            return out;
        GkEdge* hinge = EdgeBetween(ctx, fan, GkVector3d(0, 0, 0), GkVector3d(0, 0, 1));
        GkEdge* queryEdge = EdgeBetween(ctx, other, GkVector3d(0, 0, 0), GkVector3d(0, 0, 1));
        EXPECT_TRUE(hinge && queryEdge);
        // Pass 0 treats the hinge and pass 1 the query's edge; the shift applies to pass 1.
        for (int k = 0; splines && hinge && queryEdge && k < 2; ++k) {
            GkEdge* edge = k ? queryEdge : hinge;
            // The segment runs from the start vertex to the other one, so the new curve keeps the
            // direction of the edge.
            GkVector3d const from = edge->GetStartVertex()->GetPoint();
            GkVector3d const to = edge->GetOtherVertex(edge->GetStartVertex())->GetPoint();
            GkVector3d const offset(k ? shift : 0.0, 0.0, 0.0);
            GkLine* line = nullptr;
            EXPECT_EQ(1000, GkLine::CreateLineSegment(ctx, 3, from + offset, to + offset, line));
            GkBSplineCurve* spline = nullptr;
            EXPECT_EQ(1000, line->CreateNonRationalNurb(ctx, 1e-12, spline));
            delete line;
            EXPECT_EQ(GK_TYPE_BSPLINE_CURVE, spline->GetType());
            EXPECT_EQ(1000, edge->Replace3DCurve(spline));
        }
        if (hinge && queryEdge) {
            GkEdgeuse* query = UsesOf(ctx, queryEdge)[0];
            for (GkEdgeuse* c : UsesOf(ctx, hinge)) {
                unsigned long code = 99;
                ReportCapture capture;
                EXPECT_EQ(1000, hinge->RadialSectorClassify(0.5, c, query, code)) << capture.Text();
                out.push_back(code);
            }
        }
        delete other;
        delete fan;
        return out;
    };
    std::vector<unsigned long> const plain = codes(0.0, 0);
    // Without this check, failed builds in both runs would give two empty lists, which compare
    // equal and would pass.
    ASSERT_EQ(6u, plain.size());
    for (double shift : {0.0, 1e-9}) {
        SCOPED_TRACE(shift);
        EXPECT_EQ(plain, codes(shift, 1));
    }
}

// Here the query is a free curve instead of an edgeuse. It leaves the middle of the hinge at 60
// degrees, so the wedge between the faces at 0 and 120 must be found.
TEST(EdgeuseSector, CurveLeavingTheHingeAtSixtyDegreesFindsItsWedge)
{
    GkContext ctx{1000, 200, 200, 200};
    TopoImageSpec spec = HalfPlanes(ctx, {0.0, 120.0, 240.0});
    GkBrep* fan = BuildBrep(ctx, spec);
    ASSERT_NE(nullptr, fan);
    GkEdge* hinge = EdgeBetween(ctx, fan, GkVector3d(0, 0, 0), GkVector3d(0, 0, 1));
    ASSERT_NE(nullptr, hinge);
    GkVector3d middle;
    double const t = hinge->GetInterval().Evaluate(0.5);
    hinge->GetCurve()->EvaluatePoint(t, middle);
    double const a = M_PI / 3.0;
    for (GkOrTy end : {1L, 2L}) {
        GkVector3d const far = middle + GkVector3d(std::cos(a), std::sin(a), 0);
        // The argument end tells which end of the curve touches the hinge: for 1 the ray starts
        // there, for 2 it is drawn reversed and ends there. Both must lead to the same wedge.
        GkBSplineCurve* ray = end == 1 ? Line(ctx, middle, far) : Line(ctx, far, middle);
        GkEdgeuse* found = nullptr;
        GkFaceuse* along = nullptr;
        ASSERT_EQ(1000, hinge->FindRadialSectorOfCurve(t, *ray, ray->GetNaturalInterval(), end, 0, found, along));
        ASSERT_NE(nullptr, found) << end;
        EXPECT_EQ(nullptr, along);
        std::set<long> bounds = {std::lround(FaceAngle(found->GetFace())),
                                 std::lround(FaceAngle(found->GetRadial()->GetFace()))};
        EXPECT_EQ((std::set<long>{0, 120}), bounds) << end;
        delete ray;
    }
    delete fan;

    // A wire edge answers its primary edgeuse without geometry.
    GkBrep* wire = new (ctx) GkBrep;
    std::vector<GkEdge*> chain;
    ASSERT_EQ(1000, MakeWireChain(*wire, 1, &chain));
    GkBSplineCurve* any = Line(ctx, GkVector3d(0, 0, 0), GkVector3d(0, 1, 0));
    GkEdgeuse* found = nullptr;
    GkFaceuse* along = nullptr;
    ASSERT_EQ(1000, chain[0]->FindRadialSectorOfCurve(0.0, *any, any->GetNaturalInterval(), 1, 0, found, along));
    EXPECT_EQ(chain[0]->GetPrimaryEdgeuse(), found);
    EXPECT_EQ(nullptr, along);
    delete any;
    delete wire;
}

// Checks the wedge on both sides of one box edge, then the corners within one face's loop, which
// is a separate question put to each use of the ring.
TEST(EdgeuseSector, BoxEdgesAreConvexOutsideAndNotTangent)
{
    GkContext ctx{1000, 200, 200, 200};
    TopoImageSpec spec = UnitBoxSpec(ctx);
    GkBrep* box = BuildBrep(ctx, spec);
    ASSERT_NE(nullptr, box);
    GkEdge* edge = EdgeBetween(ctx, box, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0));
    ASSERT_NE(nullptr, edge);
    std::vector<GkEdgeuse*> uses = UsesOf(ctx, edge);
    ASSERT_EQ(4u, uses.size());
    // Outward-facing uses see a convex wedge, the solid's side does not.
    for (GkEdgeuse* use : uses) {
        EXPECT_EQ(Outward(use) ? 1 : 0, use->IsConvexRadialSector(3, 0));
        EXPECT_EQ(0, use->IsTangentSector(10.0));
    }
    // Every corner of a box face's loop is convex.
    GkTA<GkFace*> faces(ctx);
    box->GetFaces(faces);
    GkTA<GkEdgeuse*> ring(ctx);
    faces[0]->GetUpwardFaceuse()->GetEdgeuses(ring);
    for (unsigned long i = 0; i < ring.GetSize(); ++i)
        EXPECT_EQ(1, ring[i]->ClassifyCornerConvexity(1.0)) << i;
    delete box;
}

// Reverses the box's expectation at the inner edge: there the outward uses see the wedge that is
// not convex, and the solid's side sees the convex one.
TEST(EdgeuseSector, InnerEdgeOfTheLBlockIsNotConvexAndItsCornerIsReflex)
{
    GkContext ctx{1000, 200, 200, 200};
    TopoImageSpec spec = LBlockSpec(ctx);
    GkBrep* block = BuildBrep(ctx, spec);
    ASSERT_NE(nullptr, block);
    GkEdge* inner = EdgeBetween(ctx, block, GkVector3d(1, 1, 0), GkVector3d(1, 1, 1));
    ASSERT_NE(nullptr, inner);
    for (GkEdgeuse* use : UsesOf(ctx, inner))
        EXPECT_EQ(Outward(use) ? 0 : 1, use->IsConvexRadialSector(3, 0));
    // An ordinary outer edge of the same block must still answer as a box edge does, so an answer
    // that was simply inverted for the whole block would fail.
    GkEdge* outer = EdgeBetween(ctx, block, GkVector3d(0, 0, 0), GkVector3d(0, 0, 1));
    for (GkEdgeuse* use : UsesOf(ctx, outer))
        EXPECT_EQ(Outward(use) ? 1 : 0, use->IsConvexRadialSector(3, 0));
    // The top face (z = 1): its loop turns back at (1, 1) only.
    GkTA<GkFace*> faces(ctx);
    block->GetFaces(faces);
    GkTA<GkEdgeuse*> ring(ctx);
    // Index 1 relies on the order in which LBlockSpec lists its faces; if that order changes,
    // another loop is walked and the corner counts below no longer fit.
    faces[1]->GetUpwardFaceuse()->GetEdgeuses(ring);
    int reflex = 0, convex = 0;
    for (unsigned long i = 0; i < ring.GetSize(); ++i) {
        int const answer = ring[i]->ClassifyCornerConvexity(1.0);
        // The return value holds the answer itself, -1 or 1 here, so values from 1001 up are ruled
        // out before it is read as one.
        ASSERT_LT(answer, 1001);
        GkVector3d const corner = ring[i]->GetVertexuse()->GetVertex()->GetPoint();
        if (answer == -1) {
            ++reflex;
            EXPECT_NEAR(1.0, corner.x, 1e-12);
            EXPECT_NEAR(1.0, corner.y, 1e-12);
        } else {
            EXPECT_EQ(1, answer);
            ++convex;
        }
    }
    EXPECT_EQ(1, reflex);
    // One reflex and five convex corners make up the six corners of the L, so the ring must hold
    // each corner once.
    EXPECT_EQ(5, convex);
    delete block;
}

// A lamina hinge with its trim curves and the same hinge with none: its two
// uses lie on one face, and the wedge each query falls in, or the side it
// runs along, is the same either way.
TEST(EdgeuseSector, LaminaHingeWithoutTrimCurvesFindsTheSameSector)
{
    GkContext ctx{1000, 200, 200, 200};
    // The fields hold 0 or 1 once an answer is recorded, and -1 where there was none, for instance
    // when no use was found or no side is given.
    struct Answer {
        int foundIsQueryOrientation;
        int foundIsOutward;
        int alongGiven;
        int alongIsOutward;
    };
    // The sheet is rebuilt for every call, because dropping the trim curves alters the uses of its
    // hinge and would carry over into the next row.
    auto answer = [&](double queryAngle, GkOrTy orientation, int dropTrims) {
        Answer out{-1, -1, -1, -1};
        TopoImageSpec spec = HalfPlanes(ctx, {0.0});
        GkBrep* sheet = BuildBrep(ctx, spec);
        TopoImageSpec single = HalfPlanes(ctx, {queryAngle});
        GkBrep* other = BuildBrep(ctx, single);
        EXPECT_TRUE(sheet && other);
        GkEdge* hinge = sheet ? EdgeBetween(ctx, sheet, GkVector3d(0, 0, 0), GkVector3d(0, 0, 1)) : nullptr;
        GkEdge* queryEdge = other ? EdgeBetween(ctx, other, GkVector3d(0, 0, 0), GkVector3d(0, 0, 1)) : nullptr;
        EXPECT_TRUE(hinge && queryEdge);
        if (hinge && queryEdge) {
            EXPECT_TRUE(hinge->IsLamina());
            std::vector<GkEdgeuse*> uses = UsesOf(ctx, hinge);
            EXPECT_EQ(2u, uses.size());
            for (GkEdgeuse* use : uses) {
                if (dropTrims && use->GetUVTrimCurvePointer())
                    use->SetUVTrimCurve(nullptr, 0.0);
                if (dropTrims)
                    EXPECT_EQ(nullptr, use->GetUVTrimCurve());
                else
                    EXPECT_NE(nullptr, use->GetUVTrimCurve());
            }
            GkEdgeuse* query = UsesOf(ctx, queryEdge)[0];
            GkEdgeuse* found = nullptr;
            GkFaceuse* along = nullptr;
            ReportCapture capture;
            EXPECT_EQ(1000, hinge->FindRadialSector(query, nullptr, orientation, found, along)) << capture.Text();
            if (found) {
                // The found use need not have the orientation asked for, so this is recorded
                // instead of assumed.
                out.foundIsQueryOrientation = found->GetOrientation() == orientation;
                out.foundIsOutward = Outward(found);
            }
            out.alongGiven = along != nullptr;
            out.alongIsOutward = along ? along->GetOrientation() == 1 : -1;
        }
        delete other;
        delete sheet;
        return out;
    };
    // A query off the sheet falls in the one wedge, seen from the use asked;
    // one lying on the sheet runs along its upward side.
    struct Row {
        double angle;
        GkOrTy orientation;
        Answer expected;
    };
    // The row for 60 degrees and orientation 2 expects a use of that orientation, not outward,
    // with no side given. For 0 degrees and orientation 2 the query lies on the sheet: the answer
    // is the outward use, which has the other orientation, together with the upward side.
    Row const rows[] = {
        {60.0, 1, {1, 1, 0, -1}},  {60.0, 2, {1, 0, 0, -1}},  {150.0, 1, {1, 1, 0, -1}}, {150.0, 2, {1, 0, 0, -1}},
        {180.0, 1, {1, 1, 0, -1}}, {180.0, 2, {1, 0, 0, -1}}, {300.0, 1, {1, 1, 0, -1}}, {300.0, 2, {1, 0, 0, -1}},
        {0.0, 1, {1, 1, 1, 1}},    {0.0, 2, {0, 1, 1, 1}},
    };
    for (Row const& row : rows) {
        for (int dropTrims : {0, 1}) {
            SCOPED_TRACE(row.angle);
            SCOPED_TRACE(row.orientation);
            SCOPED_TRACE(dropTrims);
            Answer const got = answer(row.angle, row.orientation, dropTrims);
            EXPECT_EQ(row.expected.foundIsQueryOrientation, got.foundIsQueryOrientation);
            EXPECT_EQ(row.expected.foundIsOutward, got.foundIsOutward);
            EXPECT_EQ(row.expected.alongGiven, got.alongGiven);
            EXPECT_EQ(row.expected.alongIsOutward, got.alongIsOutward);
        }
    }
}

// Both uses of a lamina edge lie on the same face, so no second face continues it smoothly, and
// the answer must stay 0 even with an argument as large as 45.
TEST(EdgeuseSector, LaminaEdgeIsNeverTangent)
{
    GkContext ctx{1000, 200, 200, 200};
    TopoImageSpec spec = LaminaSquareSpec(ctx);
    GkBrep* square = BuildBrep(ctx, spec);
    ASSERT_NE(nullptr, square);
    GkTA<GkEdge*> edges(ctx);
    square->GetEdges(edges);
    for (GkEdgeuse* use : UsesOf(ctx, edges[0]))
        EXPECT_EQ(0, use->IsTangentSector(45.0));
    delete square;
}

} // namespace
