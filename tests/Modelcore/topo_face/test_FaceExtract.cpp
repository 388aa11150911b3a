// Iso lines of a face: on a naturally trimmed face the line spans the whole
// domain whatever stretch the caller names; bad input leaves empty outputs.

#include "support/GkSolidFixtures.h"
#include "support/GkTestSupport.h"
#include "support/GkTopoBuilder.h"

#include "GkBSplineCurve.h"
#include "GkCompositeCurve.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkLoop.h"
#include "GkLoopuse.h"
#include "GkSurface.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace gktest;

// The returned pointer still belongs to the brep: the tests delete the brep and never the face. An
// empty brep gives null, which some callers assert against before using the face.
GkFace* FirstFace(GkContext const& ctx, GkBrep* brep)
{
    GkTA<GkFace*> faces(ctx);
    brep->GetFaces(faces);
    return faces.GetSize() ? faces[0] : nullptr;
}

class FaceExtract : public ::testing::Test {
protected:
    // A fatal assertion in here makes the test framework skip the test body, but TearDown still
    // runs; brep is then either null, which delete accepts, or fully built.
    void SetUp() override
    {
        spec = LaminaSquareSpec(ctx);
        brep = BuildBrep(ctx, spec);
        ASSERT_NE(nullptr, brep);
        face = FirstFace(ctx, brep);
        ASSERT_NE(nullptr, face);
        GkExtent2d box;
        int natural = -1;
        // The call only reports the rectangle and the flag. The two setters below put them on the
        // face, so the tests of this fixture start from a face already marked as naturally trimmed
        // with its domain known.
        ASSERT_EQ(1000, face->FindIfNaturallyTrimmed(box, natural));
        ASSERT_EQ(1, natural);
        face->SetIsNaturallyTrimmed(natural);
        face->SetUVDomain(box);
    }
    void TearDown() override { delete brep; }

    // ctx is declared before the members built from it, so it is destroyed after them; brep goes
    // earlier still, in TearDown, while ctx is alive.
    GkContext ctx{1000, 200, 200, 200};
    TopoImageSpec spec;
    GkBrep* brep = nullptr;
    GkFace* face = nullptr;
};

struct IsoCase {
    // Two points in the surface's (u, v) parameters, as passed to the extraction call.
    GkVector2d start, end;
    GkVector3d from, to; // the line's 3-D ends across the whole unit square
};

TEST_F(FaceExtract, NaturallyTrimmedFaceGivesTheWholeIsoLine)
{
    // Equal u walks along v (u = 0.5); otherwise the line runs in u at the
    // start's v. The points cover only part of the square on purpose.
    const IsoCase cases[] = {
        {GkVector2d(0.5, 0.2), GkVector2d(0.5, 0.4), GkVector3d(0.5, 0, 0), GkVector3d(0.5, 1, 0)},
        {GkVector2d(0.2, 0.3), GkVector2d(0.7, 0.9), GkVector3d(0, 0.3, 0), GkVector3d(1, 0.3, 0)},
    };
    // In the first case both u are 0.5, so v 0.2 to 0.4 is asked for and v 0 to 1 is expected. In
    // the second the u differ (0.2 and 0.7), so the line lies at v = 0.3 and the end's v of 0.9
    // has no effect on the result.
    for (const IsoCase& c : cases) {
        GkTA<unsigned long> counts(ctx);
        GkTA<GkVector3d> points(ctx);
        GkTA<GkBSplineCurve*> curves(ctx);
        // The arrays go in with stale entries. The size of 1 and the first point checked below
        // hold only if the call clears them instead of appending.
        counts.Add(99);
        points.Add(GkVector3d(9, 9, 9));
        ASSERT_EQ(1000, face->ExtractUVCurves(ctx, face->GetSurface(), c.start, c.end, 1e-3, 15.0, counts, &points,
                                              &curves));
        ASSERT_EQ(1u, counts.GetSize());
        // counts holds the number of points per line; with a single line, that is the size of the
        // whole point array.
        ASSERT_EQ(points.GetSize(), counts[0]);
        ASSERT_GE(points.GetSize(), 2u);
        EXPECT_NEAR(0.0, (points[0] - c.from).Length(), 1e-9);
        EXPECT_NEAR(0.0, (points[points.GetSize() - 1] - c.to).Length(), 1e-9);
        for (unsigned long i = 0; i < points.GetSize(); ++i) {
            // Every point lies on the iso line.
            GkVector3d const d = points[i] - c.from;
            GkVector3d const dir = c.to - c.from;
            // The product of two vectors is the cross product here, and its length is the point's
            // distance from the line times the length of dir. dir has length 1 in both cases, so
            // the value is the distance itself.
            EXPECT_NEAR(0.0, (d * dir).Length(), 1e-9);
        }

        ASSERT_EQ(1u, curves.GetSize());
        // The curve has to run the same way as the points: its lowest parameter gives c.from and
        // its highest gives c.to.
        GkExtent1d const range = curves[0]->GetNaturalInterval();
        GkVector3d a, b;
        ASSERT_EQ(1000, curves[0]->EvaluatePoint(range.GetMin(), a));
        ASSERT_EQ(1000, curves[0]->EvaluatePoint(range.GetMax(), b));
        EXPECT_NEAR(0.0, (a - c.from).Length(), 1e-9);
        EXPECT_NEAR(0.0, (b - c.to).Length(), 1e-9);
        // The caller owns the extracted curves, so each pass frees its own before the array goes
        // out of scope.
        delete curves[0];
    }
}

TEST_F(FaceExtract, OptionalOutputsMayBeOmitted)
{
    GkTA<unsigned long> counts(ctx);
    GkTA<GkBSplineCurve*> curves(ctx);
    // A null point array asks for curves alone. The call still succeeds, and counts has to be
    // passed although nothing is put in it.
    ASSERT_EQ(1000, face->ExtractUVCurves(ctx, face->GetSurface(), GkVector2d(0.25, 0), GkVector2d(0.25, 1), 1e-3,
                                          15.0, counts, nullptr, &curves));
    EXPECT_EQ(0u, counts.GetSize()); // counts follow the points only
    ASSERT_EQ(1u, curves.GetSize());
    delete curves[0];

    GkTA<GkVector3d> points(ctx);
    // The mirror case, points without curves. counts is reused from the first call, where it
    // stayed empty, so its single entry comes from this call.
    ASSERT_EQ(1000, face->ExtractUVCurves(ctx, face->GetSurface(), GkVector2d(0.25, 0), GkVector2d(0.25, 1), 1e-3,
                                          15.0, counts, &points, nullptr));
    ASSERT_EQ(1u, counts.GetSize());
    EXPECT_EQ(points.GetSize(), counts[0]);
}

TEST_F(FaceExtract, MissingSurfaceIsABadArgumentAndEmptiesOutputs)
{
    // The capture has to exist before the failing call, since it is what the reported codes are
    // counted from at the end.
    ReportCapture capture;
    GkTA<unsigned long> counts(ctx);
    GkTA<GkVector3d> points(ctx);
    // Both arrays are filled first, so that finding them empty afterwards shows that the failing
    // call cleared them.
    counts.Add(3);
    points.Add(GkVector3d(1, 2, 3));
    EXPECT_EQ(1007, face->ExtractUVCurves(ctx, nullptr, GkVector2d(0.5, 0), GkVector2d(0.5, 1), 1e-3, 15.0, counts,
                                          &points, nullptr));
    EXPECT_EQ(0u, counts.GetSize());
    EXPECT_EQ(0u, points.GetSize());
    // The failure is both returned and reported, and reported exactly once.
    EXPECT_EQ(1, capture.Count(1007));
}

// Head-to-tail: each curve ends where the next of its loop starts.
void ExpectClosedLoops(GkTA<unsigned long> const& counts, GkTA<GkCurve*> const& curves, GkTA<GkOrTy> const& orients,
                       bool orientsOwnSense)
{
    // Index of the current loop's first curve in the flat arrays. With counts of 4 and 4, the
    // second loop starts at 4.
    unsigned long first = 0;
    for (unsigned long l = 0; l < counts.GetSize(); ++l) {
        for (unsigned long k = 0; k < counts[l]; ++k) {
            // Gives the point where curve i ends or starts when walked in its loop. The checks
            // inside are EXPECT and not ASSERT because ASSERT does a plain return, which a lambda
            // returning a point can't contain.
            auto endOf = [&](unsigned long i, bool atEnd) {
                GkExtent1d const r = curves[i]->GetNaturalInterval();
                // Orientation 2 means the curve is walked against its own parameter. Without
                // orientsOwnSense, orients is not read and the curves count as forward.
                bool const reversed = orientsOwnSense && orients[i] == 2;
                GkVector3d p;
                // The comparison flips the end for reversed curves: a forward curve ends at its
                // maximum and a reversed one at its minimum, and the starts are the other way
                // round.
                EXPECT_EQ(1000, curves[i]->EvaluatePoint(atEnd != reversed ? r.GetMax() : r.GetMin(), p));
                return p;
            };
            unsigned long const i = first + k;
            // The remainder joins the last curve to the first of the same loop: with first = 4, k
            // = 3 and four curves, j is 4. A loop of one curve is compared with itself, so it must
            // be closed. A count of zero never gets here.
            unsigned long const j = first + (k + 1) % counts[l];
            EXPECT_NEAR(0.0, (endOf(i, true) - endOf(j, false)).Length(), 1e-6) << "loop " << l << " curve " << k;
        }
        first += counts[l];
    }
    // The counts together must account for the whole curve array, with no curve left outside a
    // loop.
    EXPECT_EQ(first, curves.GetSize());
}

// Only the context is shared. Each test builds its own brep and deletes it at the end, before the
// fixture destroys ctx.
class FaceCurves : public ::testing::Test {
protected:
    GkContext ctx{1000, 200, 200, 200};
};

TEST_F(FaceCurves, LoopsOfEitherSideAsEdgeCopiesAndTrimCurves)
{
    TopoImageSpec spec = FaceWithHoleSpec(ctx);
    GkBrep* brep = BuildBrep(ctx, spec);
    ASSERT_NE(nullptr, brep);
    GkFace* face = FirstFace(ctx, brep);
    ASSERT_NE(nullptr, face);
    GkFaceuse* up = face->GetUpwardFaceuse();

    // The side is chosen by the orientation passed to the call, so running both faceuses checks
    // that each one gets its own loops and senses.
    for (GkFaceuse* side : {up, up->GetOtherFaceuse()}) {
        GkTA<unsigned long> counts(ctx);
        GkTA<GkCurve*> curves(ctx);
        GkTA<GkBSplineCurve*> uv(ctx);
        GkTA<GkOrTy> orients(ctx);
        GkTA<GkVector3d> points(ctx);
        // A stale point, to show that the call empties this array even though it has no points to
        // give for this face.
        points.Add(GkVector3d(7, 7, 7));
        ASSERT_EQ(1000, face->CreateCurvesFromFace(ctx, side->GetOrientation(), counts, &curves, &uv, orients, points));
        ASSERT_EQ(2u, counts.GetSize()); // outer boundary and hole
        EXPECT_EQ(4u, counts[0]);
        EXPECT_EQ(4u, counts[1]);
        EXPECT_EQ(0u, points.GetSize());
        ASSERT_EQ(8u, curves.GetSize());
        ASSERT_EQ(8u, uv.GetSize());
        ASSERT_EQ(8u, orients.GetSize());

        // The orientations are those of the asked side's edgeuses, in order.
        GkTA<GkEdgeuse*> uses(ctx);
        // These uses come in the same order as the returned curves, loop after loop, which is what
        // allows comparing them index by index.
        side->GetEdgeuses(uses);
        ASSERT_EQ(8u, uses.GetSize());
        for (unsigned long i = 0; i < 8; ++i)
            EXPECT_EQ(uses[i]->GetOrientation(), orients[i]);

        // Edge copies follow their edge; taken with their use's sense they
        // close up, and so do the UV curves (built in the use's sense).
        ExpectClosedLoops(counts, curves, orients, true);
        // An array of B-spline pointers is not an array of base curve pointers, so the pointers
        // are copied one by one for the check. uv still holds the same curves, and they are freed
        // only through it.
        GkTA<GkCurve*> uvAsCurves(ctx);
        for (unsigned long i = 0; i < uv.GetSize(); ++i)
            uvAsCurves.Add(uv[i]);
        ExpectClosedLoops(counts, uvAsCurves, orients, true);
        // Both the edge copies and the trim curves belong to the caller, and are freed for each
        // side before the next call makes new ones.
        for (unsigned long i = 0; i < 8; ++i) {
            delete curves[i];
            delete uv[i];
        }
    }
    delete brep;
}

TEST_F(FaceCurves, NoCurveOutputIsAFailure)
{
    TopoImageSpec spec = LaminaSquareSpec(ctx);
    GkBrep* brep = BuildBrep(ctx, spec);
    ASSERT_NE(nullptr, brep);
    GkFace* face = FirstFace(ctx, brep);
    ReportCapture capture;
    GkTA<unsigned long> counts(ctx);
    GkTA<GkOrTy> orients(ctx);
    GkTA<GkVector3d> points(ctx);
    counts.Add(5);
    // Asking for neither kind of curve is refused before the outputs are touched, so the 5 put in
    // counts is still there. This differs from ExtractUVCurves, which empties its outputs when the
    // surface is missing.
    EXPECT_EQ(1001, face->CreateCurvesFromFace(ctx, 1, counts, nullptr, nullptr, orients, points));
    EXPECT_EQ(1u, counts.GetSize()); // untouched
    EXPECT_EQ(1, capture.Count(1001));
    delete brep;
}

TEST_F(FaceCurves, OneClosedCompositePerLoopWithUnitSegments)
{
    TopoImageSpec spec = FaceWithHoleSpec(ctx);
    GkBrep* brep = BuildBrep(ctx, spec);
    ASSERT_NE(nullptr, brep);
    GkFace* face = FirstFace(ctx, brep);
    GkTA<GkCompositeCurve*> composites(ctx);
    ASSERT_EQ(1000, face->CreateComposites(ctx, composites));
    ASSERT_EQ(2u, composites.GetSize());
    for (unsigned long c = 0; c < 2; ++c) {
        GkCompositeCurve* composite = composites[c];
        // One composite comes back per loop, here the outer boundary and the hole, each closed and
        // made of four segments.
        EXPECT_EQ(1, composite->IsClosed());
        ASSERT_EQ(4u, composite->GetNumSegments());
        for (unsigned long k = 0; k < 4; ++k) {
            GkCompositeCurveSegment* seg = composite->GetCurveSegment(k);
            GkCompositeCurveSegment* next = composite->GetCurveSegment((k + 1) % 4);
            // Each segment's curve must run over 0 to 1 whatever the range of its edge. The
            // evaluations below rely on it by using 0.0 and 1.0 directly.
            GkExtent1d const r = seg->m_pCurve->GetNaturalInterval();
            EXPECT_NEAR(0.0, r.GetMin(), 1e-12);
            EXPECT_NEAR(1.0, r.GetMax(), 1e-12);
            // Taken in their senses the segments run head to tail.
            GkVector3d end, start;
            // A segment used against its curve's direction ends at parameter 0.0, and by the same
            // rule the next one starts at 1.0 if it is reversed.
            ASSERT_EQ(1000, seg->m_pCurve->EvaluatePoint(seg->m_bSameSense ? 1.0 : 0.0, end));
            ASSERT_EQ(1000, next->m_pCurve->EvaluatePoint(next->m_bSameSense ? 0.0 : 1.0, start));
            EXPECT_NEAR(0.0, (end - start).Length(), 1e-9);
        }
        delete composite;
    }
    delete brep;
}

TEST_F(FaceCurves, PlaneFaceIsNoFillet)
{
    TopoImageSpec spec = UnitBoxSpec(ctx);
    GkBrep* brep = BuildBrep(ctx, spec);
    ASSERT_NE(nullptr, brep);
    GkFace* face = FirstFace(ctx, brep);
    GkTA<GkFace*> faces(ctx);
    // The face array is both input and output: it goes in holding the starting face and has to
    // come back with just that face.
    faces.Add(face);
    GkTA<GkBSplineCurve*> curves(ctx);
    int chained = -1, side = -1;
    // Marker values: kind must still be 77 after the call, which shows it is not written when
    // there is no fillet.
    unsigned long kind = 77, variation = 77;
    GkSurfParamType direction = 7;
    // Finding no fillet is a normal answer and not an error: the status is 1000 and the result is
    // told by chained being 0.
    EXPECT_EQ(1000, face->ExtractFillet(ctx, 1e-6, 1.0, chained, kind, variation, direction, side, curves, faces));
    EXPECT_EQ(0, chained);
    ASSERT_EQ(1u, faces.GetSize());
    EXPECT_EQ(face, faces[0]);
    EXPECT_EQ(77u, kind);
    delete brep;
}

TEST_F(FaceCurves, LoopOrientationOuterIsCounterClockwiseHoleClockwise)
{
    TopoImageSpec spec = FaceWithHoleSpec(ctx);
    GkBrep* brep = BuildBrep(ctx, spec);
    ASSERT_NE(nullptr, brep);
    GkFace* face = FirstFace(ctx, brep);
    GkTA<GkLoopuse*> loopuses(ctx);
    ASSERT_EQ(1000, face->GetUpwardFaceuse()->GetLoopuses(loopuses));
    ASSERT_EQ(2u, loopuses.GetSize());
    int outer = 0, holes = 0;
    for (unsigned long i = 0; i < loopuses.GetSize(); ++i) {
        GkLoop* loop = loopuses[i]->GetLoop();
        GkOrTy uvWay = 0, spaceWay = 0;
        GkExtent2d box;
        // The last argument selects where the turn is measured, 0 in the parameter plane and 1 in
        // space. The box is optional and is asked for only in the first call.
        ASSERT_EQ(1000, face->ComputeLoopOrientation(loop, uvWay, &box, 0));
        ASSERT_EQ(1000, face->ComputeLoopOrientation(loop, spaceWay, nullptr, 1));
        EXPECT_EQ(uvWay, spaceWay);
        // The plate is 3 wide, the hole 1: the box tells which loop this is.
        double const width = box.GetMax().x - box.GetMin().x;
        // The limit of 2.0 lies between the two expected widths, so the test does not depend on
        // the order in which the loops are returned.
        if (width > 2.0) {
            EXPECT_NEAR(3.0, width, 1e-6);
            EXPECT_EQ(1, uvWay);
            ++outer;
        } else {
            EXPECT_NEAR(1.0, width, 1e-6);
            EXPECT_EQ(2, uvWay);
            ++holes;
        }
    }
    // Each kind must turn up exactly once, so two loops of the same width can't pass.
    EXPECT_EQ(1, outer);
    EXPECT_EQ(1, holes);

    ReportCapture capture;
    GkOrTy way = 7;
    // A null loop returns 1006 and leaves the output alone, as the marker value 7 shows.
    EXPECT_EQ(1006, face->ComputeLoopOrientation(nullptr, way, nullptr, 0));
    EXPECT_EQ(7, way);
    delete brep;
}

// The holes of a bored box are single circles: their sense without a box
// asked for is the sense the polygon of their trim gives with one, and the
// sense in space; outer loops are counter-clockwise, the circles clockwise.
TEST_F(FaceCurves, CircleHoleLoopsTurnAsTheirPolygonsAndSpaceSay)
{
    for (double const r : {0.5, 0.25, 0.9}) {
        GkBrep* brep = box_minus_cylinder(ctx, r);
        ASSERT_NE(nullptr, brep);
        GkTA<GkFace*> faces(ctx);
        brep->GetFaces(faces);
        int circles = 0;
        for (unsigned long f = 0; f < faces.GetSize(); ++f) {
            GkTA<GkLoopuse*> loopuses(ctx);
            ASSERT_EQ(1000, faces[f]->GetUpwardFaceuse()->GetLoopuses(loopuses));
            for (unsigned long i = 0; i < loopuses.GetSize(); ++i) {
                GkLoop* loop = loopuses[i]->GetLoop();
                GkOrTy plain = 0, boxed = 0, inSpace = 0;
                GkExtent2d box;
                // The same loop is measured three ways: in UV without a box, in UV with one, and
                // in space. The plain result is then compared with the other two.
                ASSERT_EQ(1000, faces[f]->ComputeLoopOrientation(loop, plain, nullptr, 0));
                ASSERT_EQ(1000, faces[f]->ComputeLoopOrientation(loop, boxed, &box, 0));
                ASSERT_EQ(1000, faces[f]->ComputeLoopOrientation(loop, inSpace, nullptr, 1));
                EXPECT_EQ(boxed, plain) << "r " << r << " face " << f << " loop " << i;
                EXPECT_EQ(inSpace, plain) << "r " << r << " face " << f << " loop " << i;
                GkTA<GkEdge*> edges(ctx);
                loop->GetEdges(edges);
                // A loop of one edge on a face with two loops is taken as a bored circle. For the
                // other loops, only the first of a face is held to be counter-clockwise; any later
                // one just has to agree across the three measurements.
                if (edges.GetSize() == 1 && loopuses.GetSize() == 2) {
                    // the hole's circle on the top or bottom: its box is its diameter
                    EXPECT_NEAR(2.0 * r, box.GetMax().x - box.GetMin().x, 1e-6);
                    EXPECT_EQ(2, plain);
                    ++circles;
                } else if (i == 0) {
                    EXPECT_EQ(1, plain) << "r " << r << " face " << f;
                }
            }
        }
        // Guards against the circle checks being skipped without notice: each radius must yield
        // exactly two such loops.
        EXPECT_EQ(2, circles) << "r " << r;
        delete brep;
    }
}

// Four 270-degree arcs bulging out of the square (1,0) (0,1) (-1,0) (0,-1),
// run counter-clockwise: the corners are cusps turning back by almost pi.
TEST_F(FaceCurves, CounterClockwiseFlowerOfLongArcsIsOuter)
{
    TopoImageSpec spec;
    // Rounding gives exact corner coordinates, because the cosine of the floating-point pi / 2 is
    // a tiny number and not zero.
    for (int k = 0; k < 4; ++k)
        spec.points.push_back(GkVector3d(std::round(std::cos(k * M_PI / 2)), std::round(std::sin(k * M_PI / 2)), 0));
    for (int k = 0; k < 4; ++k) {
        GkVector3d const a = spec.points[k];
        GkVector3d const b = spec.points[(k + 1) % 4];
        // For k = 0, a is (1,0) and b is (0,1), so the centre is (1,1). The x axis is (0,-1) and
        // the y axis (1,0): angle 0 gives (1,0), which is a, and 270 degrees gives (0,1), which is
        // b. In between the arc passes (2,1) and (1,2), so it bulges outwards.
        GkVector3d const c = a + b;
        GkAxis2Placement place;
        place.SetCanonical(c, GkVector3d(-b.x, -b.y, 0), GkVector3d(b.y, -b.x, 0));
        GkBSplineCurve* arc = nullptr;
        ASSERT_EQ(1000, GkBSplineCurve::CreateCircleSegment(ctx, 3, place, 1.0, 0.0, 270.0, (GkNurbCircleParam)0, arc));
        // The edge runs from corner k to the next, and the last one wraps back to corner 0 to
        // close the loop.
        spec.edges.push_back({k, (k + 1) % 4, arc});
    }
    TopoFaceSpec face = PlanarFace(ctx, spec, {0, 1, 2, 3});
    delete face.surface; // the corners' box misses the petals
    GkVector3d const x = (1.0 / std::sqrt(2.0)) * GkVector3d(-1, 1, 0);
    GkExtent2d const big(GkVector2d(-5, -5), GkVector2d(5, 5));
    // The second axis is z cross x, so the plane's normal is +z and counter-clockwise is judged
    // from above. The origin is the corner (1,0), and the farthest petal reaches about 3.24 from
    // it (the square root of 5, plus 1), inside the 5 allowed.
    face.surface = Plane(ctx, spec.points[0], x, GkVector3d(0, 0, 1) * x, big);
    // The face's domain has to be widened together with its surface, so that both cover the
    // petals.
    face.domain = big;
    spec.faces.push_back(face);
    GkBrep* brep = BuildBrep(ctx, spec);
    ASSERT_NE(nullptr, brep);
    GkFace* built = FirstFace(ctx, brep);
    GkTA<GkLoopuse*> loopuses(ctx);
    ASSERT_EQ(1000, built->GetUpwardFaceuse()->GetLoopuses(loopuses));
    ASSERT_EQ(1u, loopuses.GetSize());
    GkOrTy way = 0;
    ASSERT_EQ(1000, built->ComputeLoopOrientation(loopuses[0]->GetLoop(), way, nullptr, 1));
    EXPECT_EQ(1, way);
    delete brep;
}

TEST_F(FaceCurves, UVGapIsBridgedWhenOnlyUVCurvesAreAsked)
{
    TopoImageSpec spec = LaminaSquareSpec(ctx);
    GkBrep* brep = BuildBrep(ctx, spec);
    ASSERT_NE(nullptr, brep);
    GkFace* face = FirstFace(ctx, brep);
    GkTA<GkEdgeuse*> uses(ctx);
    face->GetUpwardFaceuse()->GetEdgeuses(uses);
    ASSERT_EQ(4u, uses.GetSize());
    GkBSplineCurve* kept = uses[0]->GetUVTrimCurve();
    ASSERT_NE(nullptr, kept);
    // Shift one trim curve by (0.05, 0.05): both its joints open by 0.0707,
    // over the gap tolerance sqrt(2)/100 of the unit square.
    GkExtent1d const r = kept->GetNaturalInterval();
    GkVector3d a, b;
    ASSERT_EQ(1000, kept->EvaluatePoint(r.GetMin(), a));
    ASSERT_EQ(1000, kept->EvaluatePoint(r.GetMax(), b));
    GkVector3d const shift(0.05, 0.05, 0);
    GkBSplineCurve* moved = nullptr;
    ASSERT_EQ(1000, GkBSplineCurve::CreateLineSegment(ctx, 2, a + shift, b + shift, moved, 0));
    GkExtent1d interval = r;
    // The new line takes over the parameter range of the curve it replaces, so the shift in
    // position is the only change.
    ASSERT_EQ(1000, moved->EditParameterization(interval));
    uses[0]->SetUVTrimCurve(moved, uses[0]->GetEdge()->GetTolerance());

    GkTA<unsigned long> counts(ctx);
    GkTA<GkBSplineCurve*> uv(ctx);
    GkTA<GkOrTy> orients(ctx);
    GkTA<GkVector3d> points(ctx);
    // Passing null for the 3-D curves is what brings in the bridges. The call with both outputs
    // further down gives four curves for the same gap.
    ASSERT_EQ(1000, face->CreateCurvesFromFace(ctx, face->GetUpwardFaceuse()->GetOrientation(), counts, nullptr, &uv,
                                               orients, points));
    ASSERT_EQ(1u, counts.GetSize());
    // Bridges count as members of their loop, so the arrays stay in step: six curves, six
    // orientations and a count of six.
    EXPECT_EQ(6u, counts[0]); // four uses and two bridges
    ASSERT_EQ(6u, uv.GetSize());
    ASSERT_EQ(6u, orients.GetSize());
    // The bridge into the moved curve comes right before it, forward.
    EXPECT_EQ(1, orients[0]);
    GkVector3d s;
    // Since the bridge is forward, its end is at its highest parameter, and that must meet the
    // start of the shifted trim curve.
    ASSERT_EQ(1000, uv[0]->EvaluatePoint(uv[0]->GetNaturalInterval().GetMax(), s));
    GkVector3d first;
    ASSERT_EQ(1000, uses[0]->NormalizedEvaluate(0.0, 1, first, nullptr));
    EXPECT_NEAR(0.0, (s - first).Length(), 1e-9);
    // The bridges belong to the caller just like the trim curve copies. They are freed here
    // because the next call refills the same array.
    for (unsigned long i = 0; i < uv.GetSize(); ++i)
        delete uv[i];

    // With 3-D curves asked as well there is no bridging.
    GkTA<GkCurve*> curves(ctx);
    ASSERT_EQ(1000, face->CreateCurvesFromFace(ctx, face->GetUpwardFaceuse()->GetOrientation(), counts, &curves, &uv,
                                               orients, points));
    EXPECT_EQ(4u, counts[0]);
    for (unsigned long i = 0; i < uv.GetSize(); ++i)
        delete uv[i];
    for (unsigned long i = 0; i < curves.GetSize(); ++i)
        delete curves[i];
    // The extracted curves have been freed separately above; deleting the brep does not cover
    // them.
    delete brep;
}

} // namespace
