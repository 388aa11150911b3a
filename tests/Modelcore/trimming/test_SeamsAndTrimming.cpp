// Seams and iso curves of closed surfaces, and trimming surfaces with loops
// of model-space or parameter-space curves.

#include "support/GkCreaseFixtures.h"
#include "support/GkSolidFixtures.h"
#include "support/GkTestSupport.h"

#include "GkBSplineCurve.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkCylinder.h"
#include "GkExtent2d.h"
#include "GkFace.h"
#include "GkEdgeuse.h"
#include "GkFaceuse.h"
#include "GkLoop.h"
#include "GkLoopuse.h"
#include "GkPlane.h"
#include "GkTrimmingTools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace gktest;

namespace {

// Segment, Plane and Cylinder return heap objects that the test owns until it passes them to a
// TrimSurface call. Tests that make no such call delete them themselves.
class SeamsAndTrimming : public ::testing::Test {
protected:
    GkContext ctx{1000, 200, 200, 200};

    // Dimension 2 gives a parameter-space curve, with x as u and y as v; model-space loops ask for
    // 3.
    GkBSplineCurve* Segment(GkVector3d const& a, GkVector3d const& b, unsigned long dim = 2)
    {
        GkBSplineCurve* c = nullptr;
        EXPECT_EQ(1000, GkBSplineCurve::CreateLineSegment(ctx, dim, a, b, c, 0));
        return c;
    }
    // The plane z = 0 with u = x and v = y over [0, 10]^2.
    GkPlane* Plane()
    {
        return new (ctx) GkPlane(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), GkVector2d(1, 1),
                                 GkExtent2d(GkVector2d(0, 0), GkVector2d(10, 10)));
    }
    GkCylinder* Cylinder()
    {
        // The full sweep from 0 to 360 closes the surface in u, which the seam cases depend on.
        return new (ctx) GkCylinder(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), 2.0, 0.0, 360.0,
                                    5.0, 0, 0, 0);
    }
    static unsigned long FaceCount(GkBrep* brep)
    {
        GkTA<GkFace*> faces(*brep->GetContext());
        brep->GetFaces(faces);
        return faces.GetSize();
    }
};

TEST_F(SeamsAndTrimming, IsoCurvesAreRecognisedByTheirControlPoints)
{
    GkBSplineCurve* diagonal = Segment(GkVector3d(0, 0, 0), GkVector3d(1, 1, 0));
    GkBSplineCurve* iso = Segment(GkVector3d(0.5, 0, 0), GkVector3d(0.5, 1, 0));
    GkBSplineCurve* isoV = Segment(GkVector3d(0, 0.25, 0), GkVector3d(3, 0.25, 0));
    // The direction comes back as 0 for a curve of constant u and 1 for constant v, together with
    // the constant value. Both start at -1, which no iso curve here would give.
    GkSurfParamType d = -1;
    double value = -1;
    EXPECT_EQ(0, GkTrimmingTools::IsIsoCurve(diagonal, d, value));
    EXPECT_EQ(1, GkTrimmingTools::IsIsoCurve(iso, d, value));
    EXPECT_EQ(0, d);
    EXPECT_DOUBLE_EQ(0.5, value);
    EXPECT_EQ(1, GkTrimmingTools::IsIsoCurve(isoV, d, value));
    EXPECT_EQ(1, d);
    EXPECT_DOUBLE_EQ(0.25, value);
    // This overload asks about a given direction and value within a tolerance: an offset of 1e-7
    // passes at 1e-6, one of 1e-5 does not. In the last check the value fits but the direction is
    // wrong, as the curve runs along v.
    EXPECT_EQ(1, GkTrimmingTools::IsIsoCurve(iso, 0, 0.5 + 1e-7, 1e-6));
    EXPECT_EQ(0, GkTrimmingTools::IsIsoCurve(iso, 0, 0.5 + 1e-5, 1e-6));
    EXPECT_EQ(0, GkTrimmingTools::IsIsoCurve(iso, 1, 0.5, 1e-6));
    delete diagonal;
    delete iso;
    delete isoV;
}

TEST_F(SeamsAndTrimming, IsoCurvesOnSeamsOnlyOfClosedDirections)
{
    GkCylinder* cylinder = Cylinder();
    GkPlane* plane = Plane();
    GkExtent2d const domain = cylinder->GetNaturalUVDomain();
    double const lo = domain.GetMin().x, span = domain.GetSize().x;
    double const vlo = domain.GetMin().y, vhi = domain.GetMax().y;
    // The seam has a narrow band on both sides, measured against the domain: 1/2000 of the span
    // away still counts as on it, 1/500 does not. Both ends of u are the same seam, so lo and lo +
    // span both give 1.
    struct Case {
        double u;
        int onSeam;
    } const cases[] = {{lo, 1}, {lo + span / 2000, 1}, {lo + span / 500, 0}, {lo + span, 1},
                       {lo + span - span / 2000, 1}, {lo + span / 2, 0}};
    for (Case const& c : cases) {
        GkBSplineCurve* curve = Segment(GkVector3d(c.u, vlo, 0), GkVector3d(c.u, vhi, 0));
        GkSurfParamType d = -1;
        double value = 0;
        EXPECT_EQ(c.onSeam, GkTrimmingTools::IsIsoCurveOnSeam(cylinder, curve, d, value)) << c.u;
        // The plane is closed in neither direction, so the same curves lie on no seam there.
        EXPECT_EQ(0, GkTrimmingTools::IsIsoCurveOnSeam(plane, curve, d, value)) << c.u;
        delete curve;
    }
    delete plane;
    delete cylinder;
}

TEST_F(SeamsAndTrimming, MirrorMovesAnIsoCurveAcrossTheSeam)
{
    // The mirror maps u to a + b - u: the start at 0 goes to 6.283 and the end at 1 to 5.283,
    // while v stays as it is. The segment slants, which shows that its points are mirrored one by
    // one and not shifted together.
    double const a = 0.0, b = 6.283185307179586;
    GkBSplineCurve* curve = Segment(GkVector3d(0, 0.2, 0), GkVector3d(1, 0.7, 0));
    ASSERT_EQ(1000, GkTrimmingTools::MirrorCurve(curve, 0, a, b, 0.0));
    GkVector3d start, end;
    ASSERT_EQ(1000, curve->GetEnds(start, end, nullptr, nullptr));
    EXPECT_DOUBLE_EQ(6.283185307179586, start.x);
    EXPECT_DOUBLE_EQ(0.2, start.y);
    EXPECT_DOUBLE_EQ(5.283185307179586, end.x);
    EXPECT_DOUBLE_EQ(0.7, end.y);
    EXPECT_EQ(2ul, curve->GetDim());
    delete curve;
}

TEST_F(SeamsAndTrimming, DegenerateImagesAreMeasuredThroughTheSurface)
{
    GkPlane* plane = Plane();
    // On this plane u and v are x and y, so the length through the surface equals the length in
    // the parameter plane. With the tolerance 0.01 below, 0.1 is still a real curve and 0.005 has
    // collapsed.
    struct Case {
        double length;
        int degenerate;
    } const cases[] = {{0.5, 0}, {0.2, 0}, {0.1, 0}, {0.005, 1}, {0.0, 1}};
    for (Case const& c : cases) {
        GkBSplineCurve* curve = Segment(GkVector3d(1, 1, 0), GkVector3d(1 + c.length, 1, 0));
        double length = -1;
        ASSERT_EQ(1000, GkTrimmingTools::ApproximateLengthThroughSurface(curve, plane, 3, length));
        EXPECT_NEAR(c.length, length, 1e-12);
        int degenerate = -1;
        ASSERT_EQ(1000, GkTrimmingTools::IsCurveOnSurfaceDegenerate(curve, plane, 0.01, degenerate));
        EXPECT_EQ(c.degenerate, degenerate) << c.length;
        delete curve;
    }
    double length = 0;
    GkBSplineCurve* curve = Segment(GkVector3d(1, 1, 0), GkVector3d(2, 1, 0));
    // The value 1 is refused with 1007 where 3 was accepted above. The curve still belongs to the
    // test after the refusal and is deleted here.
    EXPECT_EQ(1007, GkTrimmingTools::ApproximateLengthThroughSurface(curve, plane, 1, length));
    delete curve;
    int smooth = -1;
    EXPECT_EQ(1000, GkTrimmingTools::SurfaceContinuityCheck(plane, smooth));
    EXPECT_EQ(1, smooth);
    delete plane;
}

TEST_F(SeamsAndTrimming, SplittingAPlanarFaceAtSeamsDoesNothing)
{
    GkBrep* brep = box(ctx, GkVector3d(0, 0, 0), 2.0);
    ASSERT_NE(nullptr, brep);
    GkTA<GkFace*> faces(ctx), pieces(ctx);
    brep->GetFaces(faces);
    // Cleared first, so that the 1 found afterwards must come from SplitAtSeams. The call leaves
    // the B-rep in editing even when it has nothing to cut, and the caller has to end that.
    brep->SetEditInProgress(0);
    ASSERT_EQ(1000, GkTrimmingTools::SplitAtSeams(ctx, 1e-6, faces[0], pieces, 1));
    EXPECT_EQ(0ul, pieces.GetSize());
    EXPECT_EQ(1, brep->GetEditInProgress());
    EXPECT_EQ(6ul, FaceCount(brep));
    brep->SetEditInProgress(0);
    delete brep;
}

// The cylinder's side face is closed over its seam edge: the seam cut meets
// that edge, and the cut at the middle splits the face in two.
TEST_F(SeamsAndTrimming, SplittingAtTheMiddleOfAClosedFace)
{
    GkBrep* brep = cylinder(ctx, GkVector3d(0, 0, 0), 1.0, 2.0);
    ASSERT_NE(nullptr, brep);
    GkTA<GkFace*> faces(ctx), pieces(ctx);
    brep->GetFaces(faces);
    GkFace* side = nullptr;
    // The faces whose surface type is 15011 are passed over, which leaves the side face of the
    // cylinder.
    for (unsigned long i = 0; i < faces.GetSize(); ++i)
        if (faces[i]->GetSurface()->GetType() != 15011)
            side = faces[i];
    ASSERT_NE(nullptr, side);
    ReportCapture capture;
    ASSERT_EQ(1000, GkTrimmingTools::SplitAtSeams(ctx, 1e-6, side, pieces, 1)) << capture.Text();
    // The face that was split stays in the B-rep and keeps one part, so pieces lists just the one
    // new face. Side and two caps made three faces before, hence four now.
    EXPECT_EQ(1ul, pieces.GetSize());
    EXPECT_EQ(4ul, FaceCount(brep));
    // SplitAtSeams leaves the B-rep marked as being edited; the mark is taken off before the
    // pointers are checked and the B-rep is deleted.
    brep->SetEditInProgress(0);
    EXPECT_EQ(1000, brep->ValidatePointers());
    delete brep;
}

// Picks by surface type, returns the first match, and gives nullptr when no face qualifies, which
// the caller asserts against.
GkFace* SideFace(GkBrep* brep)
{
    GkTA<GkFace*> faces(*brep->GetContext());
    brep->GetFaces(faces);
    for (unsigned long i = 0; i < faces.GetSize(); ++i)
        if (faces[i]->GetSurface()->GetType() != 15011)
            return faces[i];
    return nullptr;
}

// Takes the first loop of the face as the outer one. The array is emptied beforehand, so a face
// without loops gives no edgeuses instead of leftovers from an earlier call.
void OuterEdgeuses(GkFace* face, GkTA<GkEdgeuse*>& uses)
{
    GkTA<GkLoop*> loops(*face->GetContext());
    face->GetLoops(loops);
    uses.ReSet();
    if (loops.GetSize())
        loops[0]->GetLoopuse()->GetEdgeuses(uses);
}

// The side face of a cylinder runs round its loop through the seam twice:
// the loop is turned so that it ends on a plain edgeuse, and a seam trim
// curve moved to the wrong side of the seam is moved back.
TEST_F(SeamsAndTrimming, SeamEdgeusesOfTheSideFace)
{
    GkBrep* brep = cylinder(ctx, GkVector3d(0, 0, 0), 1.0, 2.0);
    ASSERT_NE(nullptr, brep);
    GkFace* side = SideFace(brep);
    ASSERT_NE(nullptr, side);
    GkSurface* surface = side->GetSurface();
    GkTA<GkEdgeuse*> uses(ctx);
    OuterEdgeuses(side, uses);
    ASSERT_EQ(4ul, uses.GetSize());
    std::vector<int> seam;
    for (unsigned long i = 0; i < uses.GetSize(); ++i) {
        GkSurfParamType d = -1;
        double value = 0;
        seam.push_back(GkTrimmingTools::IsIsoCurveOnSeam(surface, uses[i]->GetUVTrimCurve(), d, value));
    }
    // The loop walks the seam edge up on one end of u and down on the other, so two of its four
    // edgeuses lie on the seam and the two round the caps do not.
    EXPECT_EQ(2, seam[0] + seam[1] + seam[2] + seam[3]);
    // Works on a copy, because uses has to keep the original order for the comparison below and
    // for the second half of the test.
    GkTA<GkEdgeuse*> turned(ctx);
    turned.Append(uses);
    int uniform = -1;
    ASSERT_EQ(1000, GkTrimmingTools::EnsureLastEdgeuseUVCorrect(surface, turned, uniform));
    EXPECT_EQ(0, uniform);
    GkSurfParamType d = -1;
    double value = 0;
    EXPECT_EQ(0, GkTrimmingTools::IsIsoCurveOnSeam(surface, turned[3]->GetUVTrimCurve(), d, value));
    // Finds which original edgeuse now comes first. The bound in the condition keeps the search
    // inside the four entries, and the assertion after it catches an edgeuse that did not come
    // from the loop.
    unsigned long shift = 0;
    while (shift < 4 && turned[0] != uses[shift])
        ++shift;
    ASSERT_LT(shift, 4ul);
    // The array may only have been rotated: with a shift of 1 it must read 1, 2, 3, 0. Any other
    // rearrangement would break the chain of the loop.
    for (unsigned long i = 0; i < 4; ++i)
        EXPECT_EQ(uses[(i + shift) % 4], turned[i]);

    int changed = -1;
    // An intact side face is the control case: the fix must leave it alone and report no change.
    ASSERT_EQ(1000, GkTrimmingTools::FixBackwardsOuterLoopOnSeam(side, changed));
    EXPECT_EQ(0, changed);
    // Move the seam use at the low end of u across to the high end.
    GkExtent2d const domain = surface->GetNaturalUVDomain();
    double const lo = domain.GetMin().x, hi = domain.GetMax().x;
    GkBSplineCurve* moved = nullptr;
    for (unsigned long i = 0; i < 4 && !moved; ++i) {
        // Stops at the first trim curve of constant u at the low end of the domain, the one to be
        // put on the wrong side.
        GkBSplineCurve* trim = uses[i]->GetUVTrimCurve();
        if (GkTrimmingTools::IsIsoCurve(trim, 0, lo, 1e-9))
            moved = trim;
    }
    ASSERT_NE(nullptr, moved);
    // Mirroring about the whole domain takes lo to hi. The curve is edited in place and still
    // belongs to its edgeuse, so this spoils the loop on purpose, and the same pointer shows the
    // repair further down.
    ASSERT_EQ(1000, GkTrimmingTools::MirrorCurve(moved, 0, lo, hi, 0.0));
    EXPECT_EQ(1, GkTrimmingTools::IsIsoCurve(moved, 0, hi, 1e-9));
    ASSERT_EQ(1000, GkTrimmingTools::FixBackwardsOuterLoopOnSeam(side, changed));
    EXPECT_EQ(1, changed);
    EXPECT_EQ(1, GkTrimmingTools::IsIsoCurve(moved, 0, lo, 1e-9));
    delete brep;
}

// A square loop of four lines on the plane, in model space, either way round.
TEST_F(SeamsAndTrimming, ModelSpaceLoopOnAPlaneEitherWayRound)
{
    for (int clockwise : {0, 1}) {
        GkVector3d const p[4] = {GkVector3d(1, 1, 0), GkVector3d(4, 1, 0), GkVector3d(4, 3, 0), GkVector3d(1, 3, 0)};
        GkTA<GkCurve*> curves(ctx);
        GkTA<GkOrTy> orientations(ctx);
        for (int k = 0; k < 4; ++k) {
            // Line k runs from p[i] to p[j]. Counter-clockwise that is 0-1, 1-2, 2-3, 3-0;
            // clockwise 3-2, 2-1, 1-0, 0-3. Adding 3 instead of subtracting 1 keeps the remainder
            // from going negative at k = 3.
            int const i = clockwise ? 3 - k : k;
            int const j = clockwise ? (3 - k + 3) % 4 : (k + 1) % 4;
            curves.Add(Segment(p[i], p[j], 3));
            orientations.Add(1);
        }
        GkTA<unsigned long> counts(ctx);
        counts.Add(4);
        GkTA<GkVector3d> points(ctx);
        GkPlane* plane = Plane();
        GkBrep* brep = nullptr;
        ReportCapture capture;
        // The call takes over the curves and the plane, so the test deletes neither. The plane's
        // domain is read while the arguments are evaluated, before the call can do anything with
        // the plane.
        EXPECT_EQ(1000, GkTrimmingTools::TrimSurfaceWithModelSpaceCurves(ctx, 1e-6, counts, curves, orientations,
                                                                         points, plane, plane->GetNaturalUVDomain(),
                                                                         1, 1, 0, 0, brep))
            << clockwise << capture.Text();
        ASSERT_NE(nullptr, brep);
        GkTA<GkFace*> faces(ctx);
        brep->GetFaces(faces);
        ASSERT_EQ(1ul, faces.GetSize());
        GkTA<GkLoop*> loops(ctx);
        faces[0]->GetLoops(loops);
        EXPECT_EQ(1ul, loops.GetSize());
        // Given clockwise, the face is turned over, so that its loop runs
        // counter-clockwise seen from its upward side.
        GkOrTy orientation = 0;
        EXPECT_EQ(1000, faces[0]->ComputeLoopOrientation(loops[0], orientation, nullptr, 0));
        EXPECT_EQ(1, orientation) << clockwise;
        brep->SetEditInProgress(0);
        delete brep;
    }
}

// Parameter-space loops given the wrong way round (outer clockwise, hole
// counter-clockwise) are turned before the face is made.
TEST_F(SeamsAndTrimming, ParameterSpaceLoopsAreTurnedToTheirSenses)
{
    // Appends one closed ring to the flat arrays; the remainder joins the last point back to the
    // first. Every curve runs in its own direction, hence orientation 1 throughout.
    auto ring = [&](std::vector<GkVector3d> const& q, GkTA<GkBSplineCurve*>& curves, GkTA<GkOrTy>& orientations) {
        for (std::size_t k = 0; k < q.size(); ++k) {
            curves.Add(Segment(q[k], q[(k + 1) % q.size()]));
            orientations.Add(1);
        }
    };
    GkTA<GkBSplineCurve*> curves(ctx);
    GkTA<GkOrTy> orientations(ctx);
    ring({GkVector3d(1, 1, 0), GkVector3d(1, 6, 0), GkVector3d(6, 6, 0), GkVector3d(6, 1, 0)}, curves, orientations);
    ring({GkVector3d(2, 2, 0), GkVector3d(3, 2, 0), GkVector3d(3, 3, 0), GkVector3d(2, 3, 0)}, curves, orientations);
    // The curves of all loops lie in one flat array, and counts cuts it up: entries 0 to 3 are the
    // outer loop, 4 to 7 the hole. The counts have to add up to the number of curves.
    GkTA<unsigned long> counts(ctx);
    counts.Add(4);
    counts.Add(4);
    GkTA<GkVector3d> points(ctx);
    GkPlane* plane = Plane();
    GkBrep* brep = nullptr;
    ReportCapture capture;
    ASSERT_EQ(1000, GkTrimmingTools::TrimSurfaceWithParameterSpaceCurves(ctx, 1e-6, counts, curves, orientations,
                                                                         points, plane, plane->GetNaturalUVDomain(),
                                                                         1, 1, 0, brep))
        << capture.Text();
    ASSERT_NE(nullptr, brep);
    GkTA<GkFace*> faces(ctx);
    brep->GetFaces(faces);
    ASSERT_EQ(1ul, faces.GetSize());
    GkTA<GkLoop*> loops(ctx);
    faces[0]->GetLoops(loops);
    ASSERT_EQ(2ul, loops.GetSize());
    GkOrTy outer = 0, hole = 0;
    // The outer loop must come first and read 1, the hole second and read 2, the opposite of the
    // senses in which the two rings were given.
    EXPECT_EQ(1000, faces[0]->ComputeLoopOrientation(loops[0], outer, nullptr, 0));
    EXPECT_EQ(1000, faces[0]->ComputeLoopOrientation(loops[1], hole, nullptr, 0));
    EXPECT_EQ(1, outer);
    EXPECT_EQ(2, hole);
    brep->SetEditInProgress(0);
    delete brep;
}

// A fine parameter-space loop across a crease of a curved surface: the two
// faces keep the given loop as their trims, so that together they cover the
// area of its image to the integration's accuracy.
TEST_F(SeamsAndTrimming, FacesSplitAtACreaseKeepTheGivenLoop)
{
    GkSurface* surface = gkcrease::CurvedCrease(ctx);
    GkBSplineCurve* loop = gkcrease::WavyLoop(ctx);
    ASSERT_NE(nullptr, surface);
    ASSERT_NE(nullptr, loop);
    // The area is computed before the trimming call, because the loop is handed over to that call
    // and is no longer the test's to use afterwards.
    double const expected = gkcrease::CreaseLoopArea(ctx, *loop);
    GkTA<GkBSplineCurve*> curves(ctx);
    curves.Add(loop);
    GkTA<GkOrTy> orientations(ctx);
    orientations.Add(1);
    GkTA<unsigned long> counts(ctx);
    // A single closed curve forms the whole loop, so the count is 1.
    counts.Add(1);
    GkTA<GkVector3d> points(ctx);
    GkBrep* brep = nullptr;
    ReportCapture capture;
    ASSERT_EQ(1000, GkTrimmingTools::TrimSurfaceWithParameterSpaceCurves(ctx, 1e-6, counts, curves, orientations,
                                                                         points, surface,
                                                                         surface->GetNaturalUVDomain(), 1, 1, 0, brep))
        << capture.Text();
    ASSERT_NE(nullptr, brep);
    GkTA<GkFace*> faces(ctx);
    brep->GetFaces(faces);
    // The crease cuts the region in two, so one loop gives two faces, and neither area alone can
    // be compared with the expected one.
    EXPECT_EQ(2ul, faces.GetSize());
    double total = 0.0;
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        GkFaceuse* up = nullptr;
        GkFaceuse* other = nullptr;
        // The area is asked for with the orientation of the face's first faceuse, the same choice
        // for both faces, so that the two parts add up.
        faces[i]->GetFaceuses(up, other);
        ASSERT_NE(nullptr, up);
        double area = 0.0, volume = 0.0;
        GkTA<GkVector3d> moments(ctx);
        ASSERT_EQ(1000, faces[i]->ComputePreciseProperties(up->GetOrientation(), 1e-12, GkVector3d(0, 0, 0), 0.04,
                                                           0.0, area, volume, moments));
        total += area;
    }
    // The allowed error is relative to the area. A loop replaced by a coarser approximation during
    // the split would show up as a difference in the sum.
    EXPECT_NEAR(expected, total, 1e-9 * expected);
    brep->SetEditInProgress(0);
    delete brep;
}

// A loop whose every curve is shorter than the tolerance on the surface is
// refused before any face is made: the surface and every curve are deleted
// (the sanitizer would report a leak otherwise), the new B-rep handed over.
TEST_F(SeamsAndTrimming, LoopOfDegenerateCurvesIsRefusedAndEverythingDeleted)
{
    GkTA<GkBSplineCurve*> curves(ctx);
    GkTA<GkOrTy> orientations(ctx);
    GkVector3d const q[4] = {GkVector3d(1, 1, 0), GkVector3d(5, 1, 0), GkVector3d(5, 5, 0), GkVector3d(1, 5, 0)};
    for (int k = 0; k < 4; ++k) {
        curves.Add(Segment(q[k], q[(k + 1) % 4]));
        orientations.Add(1);
    }
    // Three segments of length 0.001 run end to end from x = 2 to x = 2.003. Each is a tenth of
    // the tolerance 0.01 passed below, so this second loop has no curve left that counts. The
    // first loop, with sides of 4, is sound.
    for (int k = 0; k < 3; ++k) {
        GkVector3d const a(2 + 0.001 * k, 2, 0);
        curves.Add(Segment(a, a + GkVector3d(0.001, 0, 0)));
        orientations.Add(1);
    }
    GkTA<unsigned long> counts(ctx);
    counts.Add(4);
    counts.Add(3);
    GkTA<GkVector3d> points(ctx);
    GkBrep* brep = nullptr;
    GkPlane* plane = Plane();
    ReportCapture capture;
    EXPECT_EQ(1001, GkTrimmingTools::TrimSurfaceWithParameterSpaceCurves(ctx, 0.01, counts, curves, orientations,
                                                                         points, plane, plane->GetNaturalUVDomain(),
                                                                         1, 0, 0, brep));
    // Even on refusal the caller receives a B-rep, without faces, and has to delete it.
    ASSERT_NE(nullptr, brep);
    EXPECT_EQ(0ul, FaceCount(brep));
    // The entries are set to nullptr when their curves are deleted, so the caller cannot delete
    // them a second time by way of the array.
    for (unsigned long i = 0; i < curves.GetSize(); ++i)
        EXPECT_EQ(nullptr, curves[i]) << i;
    delete brep;
}

TEST_F(SeamsAndTrimming, MissingRegionIsRefused)
{
    GkTA<GkCurve*> curves(ctx);
    GkTA<GkOrTy> orientations(ctx);
    GkTA<unsigned long> counts(ctx);
    GkTA<GkVector3d> points(ctx);
    curves.Add(Segment(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), 3));
    orientations.Add(1);
    counts.Add(1);
    GkPlane* plane = Plane();
    ReportCapture capture;
    // This overload gets nullptr as its second argument and answers 1006. Ownership passes even
    // so: the curve's entry has been cleared, and the test deletes neither the curve nor the
    // plane.
    EXPECT_EQ(1006, GkTrimmingTools::TrimSurfaceWithModelSpaceCurves(ctx, nullptr, 1e-6, counts, curves,
                                                                     orientations, points, plane,
                                                                     plane->GetNaturalUVDomain(), 1, 1, 0, 0));
    EXPECT_EQ(nullptr, curves[0]);
}

} // namespace
