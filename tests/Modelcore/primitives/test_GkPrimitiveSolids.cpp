// Spheres, cones and tori of the primitive builder: whole and partial turns,
// and the profiles that cannot make one.

#include "support/GkSweepChecks.h"
#include "support/GkTestSupport.h"

#include "GkAxis2Placement.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkDatabaseIO.h"
#include "GkBSplineCurve.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkExtent2d.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkLoop.h"
#include "GkLoopuse.h"
#include "../../../Modelcore/src/GkPrimitiveCreationInternal.h"
#include "../../../Modelcore/src/gkos_errorInternal.h"
#include "GkPrimitiveCreation.h"
#include "GkRegion.h"
#include "GkShell.h"
#include "GkSurface.h"
#include "GkTArray.h"
#include "GkVertex.h"
#include "GkVertexuse.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace gktest;

namespace {

// Measured volumes and areas are held to a relative 1e-12 below, so this literal carries all the
// digits a double can use; a shortened value would show up as a difference in the solids.
double const pi = 3.141592653589793;

// The tests share one pattern: take an empty B-rep, open a GkPrimitiveCreation on its infinite
// region, make a solid, then read the topology back. A return of 1000 is success throughout. Most
// checks made inside loops carry the case's name or a SCOPED_TRACE, since one test runs through
// many solids.
class PrimitiveSolids : public ::testing::Test {
protected:
    // The B-reps and the lists of most tests are made in this context. As a member of the fixture
    // it outlives the locals of a test body, so a B-rep held by unique_ptr in a test is destroyed
    // before the context it was allocated from.
    GkContext ctx{1000, 200, 200, 200};

    // The tolerance is set before a builder sees the B-rep, so that edges and faces are made under
    // 1e-6. Tests that depend on another tolerance allocate their B-rep themselves instead of
    // calling this.
    std::unique_ptr<GkBrep> NewBrep()
    {
        std::unique_ptr<GkBrep> brep(new (ctx) GkBrep);
        brep->SetTolerance(1e-6);
        return brep;
    }
};

// One row of the closed-solid table. The make callback returns the builder's status, and volume
// and area are exact closed forms, not measured values.
struct SolidCase {
    char const* name;
    std::function<long(GkPrimitiveCreation&)> make;
    int genus;
    // The radius here is an argument of ExpectClosedRoundSolid and need not be a radius of the
    // primitive: both cones with an apex pass 0.2 although their round end has radius 1.
    double volume, radius, area;
};

// The sweep hands each face the exact parameter lines of its edges; the face
// must keep those rather than curves dropped onto its surface while the
// closing face's region is being found. A sphere and a torus are one face
// each, so every trim of theirs is an iso line.
TEST_F(PrimitiveSolids, ClosingFacesKeepTheSweepsParameterLines)
{
    // The lambdas in the table capture this placement by reference, so it has to be declared
    // before them and live as long as the table does.
    GkAxis2Placement const world;
    std::vector<std::pair<char const*, std::function<long(GkPrimitiveCreation&)>>> const cases = {
        {"sphere", [&](GkPrimitiveCreation& b) { return b.CreateSphere(1.0, 0.0, 360.0, world); }},
        {"torus", [&](GkPrimitiveCreation& b) { return b.CreateTorus(2.0, 1.0, 0.0, 360.0, world); }},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.first);
        auto brep = NewBrep();
        // The second argument is the builder's tag, the same one that a later test sets to 100 and
        // 7; 0 leaves the solid untagged.
        GkPrimitiveCreation builder(brep->GetInfiniteRegion(), 0);
        ASSERT_EQ(c.second(builder), 1000);
        GkTA<GkEdge*> edges(ctx);
        brep->GetEdges(edges);
        // Without this check a B-rep with no edges would skip the loop and pass with nothing
        // compared.
        ASSERT_GT(edges.GetSize(), 0u);
        for (unsigned long i = 0; i < edges.GetSize(); ++i) {
            GkTA<GkEdgeuse*> uses(ctx);
            edges[i]->GetEdgeuses(uses);
            for (unsigned long k = 0; k < uses.GetSize(); ++k) {
                // An edgeuse that belongs to no faceuse lies on no surface, so there is no
                // parameter curve to ask of it.
                if (!uses[k]->GetFaceuse())
                    continue;
                GkBSplineCurve const* trim = uses[k]->GetUVTrimCurve();
                ASSERT_NE(trim, nullptr);
                unsigned long const n = trim->GetNumberControlPoints();
                // With a single control point both flags below would stay set and the iso line
                // test would hold for no reason.
                ASSERT_GE(n, 2u);
                GkVector3d first;
                double weight = 1.0;
                ASSERT_EQ(trim->GetControlPoint(GK_POINT_FORM_EUCLIDEAN, 0, first, weight), 1000);
                // Both flags start set, and a control point that differs from the first one clears
                // the flag of the coordinate it changes. For points (0, 0), (0, 0.5), (0, 1) sameU
                // stays 1 and sameV falls to 0 at the second point, which is a line of constant u.
                int sameU = 1, sameV = 1;
                for (unsigned long j = 1; j < n; ++j) {
                    GkVector3d p;
                    ASSERT_EQ(trim->GetControlPoint(GK_POINT_FORM_EUCLIDEAN, j, p, weight), 1000);
                    // The comparison is exact on purpose. A parameter line handed over by the
                    // sweep repeats one coordinate to the bit, while a curve fitted onto the
                    // surface may differ in the last digits; a tolerance here would let the second
                    // kind through.
                    sameU = sameU && p.x == first.x;
                    sameV = sameV && p.y == first.y;
                }
                // One constant coordinate is enough, whichever it is, because seam edges and pole
                // or circle edges run in different parameter directions.
                EXPECT_TRUE(sameU || sameV) << "edge " << i << " use " << k;
            }
        }
    }
}

TEST_F(PrimitiveSolids, WholeAndPartialTurnsAreClosedSolids)
{
    GkAxis2Placement const world;
    // Volume of a frustum, pi h (r0² + r0 r1 + r1²) / 3. For h = 2, r0 = 1 and r1 = 0.5 the
    // bracket is 1.75 and the volume 3.5 pi / 3, about 3.665. With one radius zero it becomes the
    // plain cone, so both apex cases use it too.
    auto frustum = [](double h, double r0, double r1) { return pi * h * (r0 * r0 + r0 * r1 + r1 * r1) / 3.0; };
    // Curved side, end discs and (for half a turn) the trapezoid of the cut.
    auto frustumArea = [](double h, double r0, double r1, double turns) {
        // The root is the slant height times one factor: for h = 2 and radii 1 and 0.5 it is
        // sqrt(4.25), and pi times the radius sum 1.5 times that root is the whole curved side.
        double const side = pi * (r0 + r1) * std::sqrt(h * h + (r0 - r1) * (r0 - r1));
        // A partial turn keeps its share of the side and the discs and gains two flat cuts through
        // the axis. Each is a trapezoid of area (r0 + r1) h / 2, so together they add (r0 + r1) h,
        // which is 3 for the half frustum. The cuts do not shrink with the turn, hence they stand
        // outside the factor.
        return turns * (side + pi * (r0 * r0 + r1 * r1)) + (turns < 1.0 ? (r0 + r1) * h : 0.0);
    };
    // Partial turns add their cut faces to the share of the full area. The quarter sphere has pi
    // of curved surface plus two half discs of pi / 2 each, giving pi + pi. The quarter torus has
    // 2 pi² of tube plus two unit discs, giving 2 pi² + 2 pi, and its genus is 0 because the
    // capped tube no longer closes into a ring.
    std::vector<SolidCase> const cases = {
        {"sphere", [&](GkPrimitiveCreation& b) { return b.CreateSphere(1.0, 0.0, 360.0, world); }, 0, 4.0 * pi / 3.0,
         1.0, 4.0 * pi},
        {"quarter sphere", [&](GkPrimitiveCreation& b) { return b.CreateSphere(1.0, 0.0, 90.0, world); }, 0, pi / 3.0,
         1.0, pi + pi},
        {"frustum", [&](GkPrimitiveCreation& b) { return b.CreateCone(2.0, 1.0, 0.5, 0.0, 360.0, world); }, 0,
         frustum(2.0, 1.0, 0.5), 0.5, frustumArea(2.0, 1.0, 0.5, 1.0)},
        {"cone to an apex", [&](GkPrimitiveCreation& b) { return b.CreateCone(1.0, 1.0, 0.0, 0.0, 360.0, world); }, 0,
         frustum(1.0, 1.0, 0.0), 0.2, frustumArea(1.0, 1.0, 0.0, 1.0)},
        {"cone from an apex", [&](GkPrimitiveCreation& b) { return b.CreateCone(1.0, 0.0, 1.0, 0.0, 360.0, world); }, 0,
         frustum(1.0, 0.0, 1.0), 0.2, frustumArea(1.0, 0.0, 1.0, 1.0)},
        {"half frustum", [&](GkPrimitiveCreation& b) { return b.CreateCone(2.0, 1.0, 0.5, 90.0, 270.0, world); }, 0,
         0.5 * frustum(2.0, 1.0, 0.5), 0.5, frustumArea(2.0, 1.0, 0.5, 0.5)},
        {"torus", [&](GkPrimitiveCreation& b) { return b.CreateTorus(2.0, 1.0, 0.0, 360.0, world); }, 1, 4.0 * pi * pi,
         1.0, 8.0 * pi * pi},
        {"quarter torus", [&](GkPrimitiveCreation& b) { return b.CreateTorus(2.0, 1.0, 0.0, 90.0, world); }, 0, pi * pi,
         1.0, 2.0 * pi * pi + 2.0 * pi},
    };
    for (SolidCase const& c : cases) {
        std::unique_ptr<GkBrep> brep = NewBrep();
        GkPrimitiveCreation builder(brep->GetInfiniteRegion(), 0);
        // This is a fatal assertion, so a failed build ends the test before a B-rep without a
        // finished solid is measured.
        ASSERT_EQ(1000, c.make(builder)) << c.name;
        // Topology and genus are checked first; the two precise comparisons after it mean
        // something only for a closed solid.
        ExpectClosedRoundSolid(*brep, c.genus, c.volume, c.radius, c.name);
        // The faces are the exact quadrics and torus as rational surfaces.
        PreciseMeasure const m = PreciseOf(*brep);
        // The bound scales with the expected value, so the quarter sphere of volume about 1.05 and
        // the torus of about 39.5 are held to the same number of digits.
        EXPECT_NEAR(c.volume, m.volume, 1e-12 * c.volume) << c.name;
        EXPECT_NEAR(c.area, m.area, 1e-12 * c.area) << c.name;
    }
}

// Samples of a unit sphere's curved face lie at distance 1 from its centre,
// wherever the placement puts it; a partial turn adds two flat end faces.
TEST_F(PrimitiveSolids, SphereSamplesLieOnTheSphere)
{
    // An origin off zero and axes in another order than the world's make a sphere built without
    // its placement miss the distance check.
    GkAxis2Placement placement;
    ASSERT_EQ(1000, placement.SetCanonical(GkVector3d(1, 2, 3), GkVector3d(0, 1, 0), GkVector3d(0, 0, 1)));
    // Both turns start at 45 degrees: 405 gives a full 360 that does not begin at zero, and 135
    // gives a quarter.
    for (double end : {405.0, 135.0}) {
        std::unique_ptr<GkBrep> brep = NewBrep();
        GkPrimitiveCreation builder(brep->GetInfiniteRegion(), 0);
        ASSERT_EQ(1000, builder.CreateSphere(1.0, 45.0, end, placement)) << end;
        GkTA<GkFace*> faces(ctx);
        brep->GetFaces(faces);
        unsigned long curved = 0;
        double worst = 0.0;
        for (unsigned long i = 0; i < faces.GetSize(); ++i) {
            GkSurface const* surface = faces[i]->GetSurface();
            ASSERT_TRUE(surface) << end;
            if (surface->IsKindOf(15011))
                continue;
            ++curved;
            // The natural domain is that of the surface itself, not the trimmed face, and it suits
            // this check because all of the surface has to lie on the sphere.
            GkExtent2d const domain = surface->GetNaturalUVDomain();
            for (int a = 0; a <= 10; ++a)
                for (int b = 0; b <= 10; ++b) {
                    // Both indices run from 0 to 10 inclusive, so the 121 samples include the
                    // borders and corners of the domain, where a closed rational surface meets
                    // itself.
                    GkVector3d p;
                    ASSERT_EQ(1000, surface->EvaluatePoint(domain.Evaluate(a / 10.0, b / 10.0), p));
                    worst = std::fmax(worst, std::fabs(p.DistanceBetween(placement.GetOrigin()) - 1.0));
                }
        }
        // This count also guards the distance check: if no face got past the skip, worst would
        // still be 0 and the last expectation would hold without a single sample.
        EXPECT_EQ(1u, curved) << end;
        // A whole turn closes on itself in one face. The quarter turn has three, of which one was
        // counted as curved above.
        EXPECT_EQ(end == 405.0 ? 1u : 3u, faces.GetSize()) << end;
        EXPECT_LT(worst, 1e-12) << end;
    }
}

// Set square to the world axes, a box, a cone's end discs and the knot
// corners of a sphere's or torus's net touch the solid's bounding box, and
// the closing shell's outside is read off the face there; turned off the
// axes they do not, and a ray finds it. Either way the side of every face
// that lies in the infinite region looks away from the solid.
TEST_F(PrimitiveSolids, TheOutsideIsFoundWhetherOrNotAFaceTouchesTheBox)
{
    // The two axes are perpendicular by construction: (1, 2, 3) and (3, 0, -1) have dot product 3
    // - 3 = 0, and the roots of 14 and 10 bring them to unit length. The product of two vectors is
    // the cross product, so z * x is the y axis that completes the frame.
    GkAxis2Placement tilted;
    GkVector3d const z = GkVector3d(1.0, 2.0, 3.0) * (1.0 / std::sqrt(14.0));
    GkVector3d const x = GkVector3d(3.0, 0.0, -1.0) * (1.0 / std::sqrt(10.0));
    ASSERT_EQ(1000, tilted.SetCanonical(GkVector3d(0.3, -0.2, 0.5), x, z * x));
    GkAxis2Placement const placements[2] = {GkAxis2Placement(), tilted};
    // The first pass uses the default placement and the second the tilted one, with the same four
    // solids in both.
    for (int turned = 0; turned < 2; ++turned) {
        GkAxis2Placement const& placement = placements[turned];
        GkVector3d const O = placement.GetOrigin(), X = placement.GetXAxis(), Y = placement.GetYAxis(),
                         Z = placement.GetZAxis();
        // Each case: its builder call and the point inside it that a face
        // point's outward normal looks away from.
        std::vector<std::pair<char const*, std::function<long(GkPrimitiveCreation&)>>> const cases = {
            {"box", [&](GkPrimitiveCreation& b) { return b.CreateBox(1.0, 2.0, 3.0, placement); }},
            {"cone", [&](GkPrimitiveCreation& b) { return b.CreateCone(2.0, 1.0, 0.5, 0.0, 360.0, placement); }},
            {"sphere", [&](GkPrimitiveCreation& b) { return b.CreateSphere(1.0, 0.0, 360.0, placement); }},
            {"torus", [&](GkPrimitiveCreation& b) { return b.CreateTorus(2.0, 1.0, 0.0, 360.0, placement); }},
        };
        // Gives the point that the outward direction at p is measured from. The box's corner sits
        // at the origin of the placement, so half of its sides 1, 2, 3 leads to its middle; the
        // cone's point is halfway up its height of 2.
        auto inner = [&](std::string const& name, GkVector3d const& p) {
            if (name == "box")
                return O + 0.5 * X + 1.0 * Y + 1.5 * Z;
            if (name == "cone")
                return O + 1.0 * Z;
            if (name == "sphere")
                return O;
            // The part of p - O along the axis is removed and the rest stretched to length 2, the
            // distance from the axis to the middle of the tube. One fixed point would not do, as
            // the centre of a torus lies outside it. The length cannot be zero: with radii 2 and 1
            // the surface stays at least 1 away from the axis.
            GkVector3d radial = (p - O) - ((p - O).Dot(Z)) * Z; // the torus: its tube's centre
            return O + (2.0 / radial.Length()) * radial;
        };
        for (auto const& c : cases) {
            std::string const name = std::string(c.first) + (turned ? " tilted" : "");
            SCOPED_TRACE(name);
            auto brep = NewBrep();
            GkPrimitiveCreation builder(brep->GetInfiniteRegion(), 0);
            ASSERT_EQ(1000, c.second(builder));
            // The infinite region is read again after the build, so the check is made against the
            // region that the B-rep now names as its outside.
            GkRegion const* outside = brep->GetInfiniteRegion();
            ASSERT_NE(nullptr, outside);
            EXPECT_TRUE(outside->IsVoid());
            GkTA<GkFace*> faces(ctx);
            brep->GetFaces(faces);
            ASSERT_GT(faces.GetSize(), 0u);
            for (unsigned long i = 0; i < faces.GetSize(); ++i) {
                // A face has two faceuses, one for each side, and the shell of a faceuse leads to
                // the region on that side.
                GkFaceuse* up = faces[i]->GetUpwardFaceuse();
                GkFaceuse* down = up->GetOtherFaceuse();
                int const upOutside = up->GetShell()->GetRegion() == outside;
                // Exactly one side may lie in the infinite region. Equal answers would mean a face
                // that separates nothing, or one with no side on the outside at all, and the sign
                // check below could not be read.
                ASSERT_NE(upOutside, down->GetShell()->GetRegion() == outside) << "face " << i;
                GkSurface const* surface = faces[i]->GetSurface();
                // The middle of the face's own domain is used, away from its borders, where poles
                // and seams could leave the normal unclear.
                GkVector2d const uv = faces[i]->GetUVDomain().Evaluate(0.5, 0.5);
                GkVector3d p, n;
                ASSERT_EQ(1000, surface->EvaluatePoint(uv, p));
                ASSERT_EQ(1000, surface->EvaluateNormal(uv, 1, 1, n));
                // Positive when the surface normal at p points away from the inner point. On the
                // sphere p - O runs along the normal line, so the sign follows directly from the
                // direction of the normal.
                double const away = n.Dot(p - inner(c.first, p));
                // The upward faceuse is taken to look along the surface normal. If it lies
                // outside, the normal has to point out of the solid and away is positive; if the
                // other side lies outside, the normal points inward and the sign is turned round.
                // The margin of 1e-3 keeps a result near zero from passing as either.
                EXPECT_GT(upOutside ? away : -away, 1e-3) << "face " << i;
            }
        }
    }
}

// A sphere or torus made around a box already in the region takes the box
// into its inside, and one made beside the box leaves it outside: the box's
// faces meet the closing face's regions on its inside or the infinite one.
// Boxes near the surface, in the torus's hole and past it, placed and tilted.
TEST_F(PrimitiveSolids, AClosingFaceTakesInWhatLiesInsideIt)
{
    // The same perpendicular axes as in the test before: the tilt turns the box and the solid
    // together, so the expected answers are the same in both passes.
    GkAxis2Placement tilted;
    GkVector3d const z = GkVector3d(1.0, 2.0, 3.0) * (1.0 / std::sqrt(14.0));
    GkVector3d const x = GkVector3d(3.0, 0.0, -1.0) * (1.0 / std::sqrt(10.0));
    ASSERT_EQ(1000, tilted.SetCanonical(GkVector3d(0.3, -0.2, 0.5), x, z * x));
    // The solid is a sphere of radius 2 or a torus with radii 2 and 1; inside tells whether the
    // box ends up within it.
    struct Case {
        char const* name;
        int torus;
        GkVector3d corner; // the box's corner in the solid's frame; its sides are 0.1
        int inside;
    };
    // The near cases leave small gaps that can be worked out. A corner at 1.85 puts the box's far
    // corner at (1.95, 0.05, 0.05), about 1.951 from the centre and so inside radius 2, while
    // 2.001 leaves a gap of 0.001 outside. Above the tube the box starts at z = 1.01, just over
    // its top at 1.
    Case const cases[] = {
        {"sphere, box at the centre", 0, GkVector3d(-0.05, -0.05, -0.05), 1},
        {"sphere, box just inside", 0, GkVector3d(1.85, -0.05, -0.05), 1},
        {"sphere, box just outside", 0, GkVector3d(2.001, -0.05, -0.05), 0},
        {"sphere, box far off", 0, GkVector3d(5.0, 5.0, 5.0), 0},
        {"torus, box in the tube", 1, GkVector3d(-0.05, 1.95, -0.05), 1},
        {"torus, box near the tube's wall", 1, GkVector3d(2.85, -0.05, -0.05), 1},
        {"torus, box in the hole", 1, GkVector3d(-0.05, -0.05, -0.05), 0},
        {"torus, box above the tube", 1, GkVector3d(1.95, -0.05, 1.01), 0},
    };
    for (int turned = 0; turned < 2; ++turned) {
        GkAxis2Placement const placement = turned ? tilted : GkAxis2Placement();
        for (Case const& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (turned ? ", tilted" : ""));
            auto brep = NewBrep();
            GkPrimitiveCreation builder(brep->GetInfiniteRegion(), 0);
            GkVector3d const O = placement.GetOrigin(), X = placement.GetXAxis(), Y = placement.GetYAxis(),
                             Z = placement.GetZAxis();
            GkAxis2Placement boxPlacement;
            // The corner is given in the solid's frame and carried into the world along the
            // placement's axes. The box takes the same axes, so its gaps to the surface do not
            // change when the placement is tilted.
            ASSERT_EQ(1000, boxPlacement.SetCanonical(O + c.corner.x * X + c.corner.y * Y + c.corner.z * Z, X, Y));
            // The box has to come first: the test is about a closing face that finds something
            // already in the region it divides.
            ASSERT_EQ(1000, builder.CreateBox(0.1, 0.1, 0.1, boxPlacement));
            // This list is taken before the round solid exists, and it is what later tells the
            // box's six faces from the new one.
            GkTA<GkFace*> box(ctx);
            brep->GetFaces(box);
            ASSERT_EQ(6u, box.GetSize());
            ASSERT_EQ(1000, c.torus ? builder.CreateTorus(2.0, 1.0, 0.0, 360.0, placement)
                                    : builder.CreateSphere(2.0, 0.0, 360.0, placement));
            GkTA<GkFace*> faces(ctx);
            brep->GetFaces(faces);
            // A whole turn of a sphere or torus adds a single face, so six box faces become seven.
            ASSERT_EQ(7u, faces.GetSize());
            GkFace* closing = nullptr;
            for (unsigned long i = 0; i < faces.GetSize(); ++i) {
                // FindElement wants somewhere to put the position it finds; only its answer
                // matters here. The one face that is not in the earlier list is the closing face.
                unsigned long at = 0;
                if (!box.FindElement(faces[i], at))
                    closing = faces[i];
            }
            ASSERT_NE(nullptr, closing);
            // The regions on the two sides of the closing face. They have to differ, as a closed
            // surface parts the space into an inside and an outside.
            GkRegion const* sides[2] = {closing->GetUpwardFaceuse()->GetShell()->GetRegion(),
                                        closing->GetUpwardFaceuse()->GetOtherFaceuse()->GetShell()->GetRegion()};
            ASSERT_NE(sides[0], sides[1]);
            GkRegion const* outside = brep->GetInfiniteRegion();
            // For a box within the solid this picks the side that is not the infinite region,
            // whichever faceuse that happens to be. For a box beside it the infinite region itself
            // is expected.
            GkRegion const* expected = c.inside ? (sides[0] == outside ? sides[1] : sides[0]) : outside;
            ASSERT_TRUE(sides[0] == outside || sides[1] == outside);
            for (unsigned long i = 0; i < box.GetSize(); ++i) {
                GkFaceuse* up = box[i]->GetUpwardFaceuse();
                GkRegion const* a = up->GetShell()->GetRegion();
                GkRegion const* b = up->GetOtherFaceuse()->GetShell()->GetRegion();
                // A box face has the box's own interior on one side and its surroundings on the
                // other, in no fixed order, so either may match.
                EXPECT_TRUE(a == expected || b == expected) << "box face " << i;
                // No box face may border both sides of the closing face. Such a face would have
                // the box reaching through the surface, though every box in the table lies clear
                // of it.
                EXPECT_FALSE((a == sides[0] || b == sides[0]) && (a == sides[1] || b == sides[1])) << "box face " << i;
            }
        }
    }
}

// Whole turns made one after another in the outside of one B-rep, each
// closing face about or beside the ones before: every closing face has the
// outside, or the inside of the face around it, on its outer side, and its
// own inside on the other. The same sphere twice in a row, apart, gives two
// insides.
TEST_F(PrimitiveSolids, ClosingFacesMadeInTurnEachFindTheirOwnSides)
{
    // A torus in this test has a ring radius of 3, set where it is built, so size gives its tube
    // alone. Its hole then has radius 2 and its outer rim 4 for a tube of 1, which fits the
    // spheres of 0.5 and 6 in the table.
    struct Solid {
        int torus;
        double size; // the sphere's radius, the torus's tube
        GkVector3d origin;
    };
    struct Case {
        char const* name;
        std::vector<Solid> solids;
        // Entries are indices into solids in the order of making. For the nested triple {1, 2, -1}
        // says that the small sphere lies in the torus, the torus in the large sphere, and the
        // large sphere in nothing.
        std::vector<int> around; // the solid each one lies inside, or -1
    };
    std::vector<Case> const cases = {
        {"sphere about a sphere", {{0, 1.0, GkVector3d(0.5, 0, 0)}, {0, 3.0, GkVector3d(0, 0, 0)}}, {1, -1}},
        {"two like spheres apart", {{0, 1.0, GkVector3d(0, 0, 0)}, {0, 1.0, GkVector3d(5, 0, 0)}}, {-1, -1}},
        {"sphere in a torus's hole", {{1, 1.0, GkVector3d(0, 0, 0)}, {0, 0.5, GkVector3d(0, 0, 0)}}, {-1, -1}},
        {"torus about a sphere", {{0, 0.5, GkVector3d(3, 0, 0)}, {1, 1.0, GkVector3d(0, 0, 0)}}, {1, -1}},
        {"sphere about a torus", {{1, 1.0, GkVector3d(0, 0, 0)}, {0, 6.0, GkVector3d(0, 0, 0)}}, {1, -1}},
        {"sphere about a torus about a sphere",
         {{0, 0.5, GkVector3d(0, 3, 0)}, {1, 1.0, GkVector3d(0, 0, 0)}, {0, 6.0, GkVector3d(0, 0, 0)}},
         {1, 2, -1}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        auto brep = NewBrep();
        // Holds one face per solid in the order of making, so that made[i] belongs to solids[i].
        std::vector<GkFace*> made;
        for (Solid const& solid : c.solids) {
            // Each solid is made in the outside as it stands.
            GkPrimitiveCreation builder(brep->GetInfiniteRegion(), 0);
            GkAxis2Placement placement;
            ASSERT_EQ(1000, placement.SetCanonical(solid.origin, GkVector3d(1, 0, 0), GkVector3d(0, 1, 0)));
            ASSERT_EQ(1000, solid.torus ? builder.CreateTorus(3.0, solid.size, 0.0, 360.0, placement)
                                        : builder.CreateSphere(solid.size, 0.0, 360.0, placement));
            GkTA<GkFace*> faces(ctx);
            brep->GetFaces(faces);
            // Each whole turn adds one face and keeps the earlier ones; merged or split faces
            // would break this count.
            ASSERT_EQ(made.size() + 1, faces.GetSize());
            // The position of a new face in the list is not relied on. The first face not seen
            // before is taken as the one just made.
            for (unsigned long i = 0; i < faces.GetSize(); ++i)
                if (std::find(made.begin(), made.end(), faces[i]) == made.end()) {
                    made.push_back(faces[i]);
                    break;
                }
        }
        ASSERT_EQ(c.solids.size(), made.size());
        GkRegion const* outside = brep->GetInfiniteRegion();
        ASSERT_TRUE(outside->IsVoid());
        // Each face's outer and inner region, told by the outward normal at
        // the face's middle.
        std::vector<GkRegion const*> outer(made.size()), inner(made.size());
        for (std::size_t i = 0; i < made.size(); ++i) {
            GkFace const* face = made[i];
            GkVector2d const uv = face->GetUVDomain().Evaluate(0.5, 0.5);
            GkVector3d p, n;
            ASSERT_EQ(1000, face->GetSurface()->EvaluatePoint(uv, p));
            ASSERT_EQ(1000, face->GetSurface()->EvaluateNormal(uv, 1, 1, n));
            Solid const& solid = c.solids[i];
            // For a sphere the outward direction is measured from its origin. For a torus it is
            // measured from the nearest point on the ring of radius 3, found by dropping the z
            // part, which works because these placements keep the torus's axis along z.
            GkVector3d centre = solid.origin;
            if (solid.torus) {
                GkVector3d radial = p - solid.origin;
                radial.z = 0.0;
                centre = solid.origin + (3.0 / radial.Length()) * radial;
            }
            GkFaceuse* up = face->GetUpwardFaceuse();
            GkRegion const* upRegion = up->GetShell()->GetRegion();
            GkRegion const* downRegion = up->GetOtherFaceuse()->GetShell()->GetRegion();
            ASSERT_NE(upRegion, downRegion);
            // If the normal points away from the centre, the upward side is the outer one;
            // otherwise the two regions change places.
            int const upOut = n.Dot(p - centre) > 0.0;
            outer[i] = upOut ? upRegion : downRegion;
            inner[i] = upOut ? downRegion : upRegion;
        }
        for (std::size_t i = 0; i < made.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_NE(outside, inner[i]);
            // The inside of a whole turn has to be solid material, in contrast to the infinite
            // region, which was checked to be void.
            EXPECT_FALSE(inner[i]->IsVoid());
            // In the nested triple this asks that outer[0] is inner[1], outer[1] is inner[2] and
            // outer[2] is the infinite region.
            EXPECT_EQ(c.around[i] < 0 ? outside : inner[c.around[i]], outer[i]);
        }
    }
}

// The B-rep's native file, text or binary, as one string.
std::string FileOf(GkBrep const& brep, GkFileType type)
{
    // mkstemp replaces the six X characters in this array with a unique name, so it has to be a
    // writable array and not a pointer to a literal.
    char path[] = "/tmp/gk_prim_solid_XXXXXX";
    int const fd = mkstemp(path);
    if (fd < 0)
        return "no file";
    // mkstemp also opens the file. That descriptor is closed here because the B-rep writes through
    // the path and opens the file for itself.
    close(fd);
    // If the write does not answer 1000, the string starts with these words, followed by whatever
    // the file holds.
    std::string bytes = brep.WriteToFile(path, type, 1) == 1000 ? "" : "not written";
    // Read in binary mode and appended by count, so that zero bytes and line ends in the binary
    // form arrive unchanged.
    if (FILE* f = std::fopen(path, "rb")) {
        char buffer[4096];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            bytes.append(buffer, n);
        std::fclose(f);
    }
    std::remove(path);
    return bytes;
}

// The status of the creation is not looked at. The pointer starts as null, and the test checks its
// curves for null before they go into a sweep.
GkCurve* LineOf(GkContext const& ctx, GkVector3d const& from, GkVector3d const& to)
{
    GkBSplineCurve* line = nullptr;
    GkBSplineCurve::CreateLineSegment(ctx, 3, from, to, line, 1);
    return line;
}

// Makes an arc about centre that starts in the direction of x and turns toward the second
// direction. It returns null if the two directions give no placement.
GkCurve* ArcOf(GkContext const& ctx, GkVector3d const& centre, GkVector3d const& x, GkVector3d const& normalOrY,
               double radius, double degrees)
{
    GkAxis2Placement placement;
    if (placement.SetCanonical(centre, x, normalOrY) != 1000)
        return nullptr;
    GkBSplineCurve* arc = nullptr;
    GkBSplineCurve::CreateCircleSegment(ctx, 3, placement, radius, 0.0, degrees, GK_NURB_CIRCLE_QUADRATIC, arc);
    return arc;
}

// A whole turn of a sphere, cone or torus makes its profile's edges at once;
// turning the same profile curves through the general sweep, which makes the
// profile's planar face first, must give the very same B-rep, byte for byte
// in both native files. Placed square, shifted, tilted and about the x axis;
// thin and small profiles, which the general sweep alone takes, as well.
TEST_F(PrimitiveSolids, WholeTurnsAreTheGeneralSweepsOfTheirProfiles)
{
    GkAxis2Placement tilted, shifted, sideways;
    GkVector3d const tz = GkVector3d(1.0, 2.0, 3.0) * (1.0 / std::sqrt(14.0));
    GkVector3d const tx = GkVector3d(3.0, 0.0, -1.0) * (1.0 / std::sqrt(10.0));
    ASSERT_EQ(1000, tilted.SetCanonical(GkVector3d(0.3, 0.1, -4.0), tz, tx));
    ASSERT_EQ(1000, shifted.SetCanonical(GkVector3d(1.0, -2.0, 0.5), GkVector3d(0, 0, 1), GkVector3d(1, 0, 0)));
    ASSERT_EQ(1000, sideways.SetCanonical(GkVector3d(100.0, 0.0, -7.0), GkVector3d(1, 0, 0), GkVector3d(0, 0, -1)));
    GkAxis2Placement const placements[4] = {GkAxis2Placement(), shifted, tilted, sideways};
    // Fields that a kind does not use are left at 0, so b and c are 0 for a sphere and c is 0 for
    // a torus.
    struct Case {
        char const* name;
        int kind; // 0 sphere (a = radius), 1 cone (a = height, b, c = radii), 2 torus (a, b = radii)
        double a, b, c;
    };
    // The horn torus has equal radii, so its tube just touches the axis. It must still be made,
    // whereas a tube wider than its ring is refused in a later test.
    Case const cases[] = {
        {"sphere", 0, 1.0, 0.0, 0.0},           {"large sphere", 0, 250.0, 0.0, 0.0},
        {"small sphere", 0, 2e-3, 0.0, 0.0},    {"cylinder", 1, 3.0, 2.0, 2.0},
        {"frustum", 1, 2.0, 1.0, 0.5},          {"widening frustum", 1, 1.0, 0.5, 2.0},
        {"cone to an apex", 1, 2.0, 1.0, 0.0},  {"cone from an apex", 1, 2.0, 0.0, 1.0},
        {"thin cone", 1, 100.0, 1.0, 0.0},      {"flat cylinder", 1, 0.01, 2.0, 2.0},
        {"torus", 2, 2.0, 1.0, 0.0},            {"thin torus", 2, 3.0, 0.01, 0.0},
        {"horn torus", 2, 1.0, 1.0, 0.0},
    };
    for (GkAxis2Placement const& placement : placements)
        for (Case const& c : cases) {
            // The loop variable is a reference into the array, so the difference of addresses is
            // the index of the placement, 0 to 3.
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(&placement - placements));
            GkVector3d const O = placement.GetOrigin(), X = placement.GetXAxis(), Y = placement.GetYAxis(),
                             Z = placement.GetZAxis();
            auto whole = NewBrep();
            long status = 0;
            {
                GkPrimitiveCreation builder(whole->GetInfiniteRegion(), 0);
                status = c.kind == 0   ? builder.CreateSphere(c.a, 0.0, 360.0, placement)
                         : c.kind == 1 ? builder.CreateCone(c.a, c.b, c.c, 0.0, 360.0, placement)
                                       : builder.CreateTorus(c.a, c.b, 0.0, 360.0, placement);
            }
            // The same profile curves, as the builder makes them.
            GkTA<GkCurve*> curves(ctx);
            if (c.kind == 0) {
                // A half disc as a closed profile: the line goes down the axis from the upper pole
                // to the lower one, and the arc starts at the lower pole, passes X at 90 degrees
                // and ends at the upper pole after 180. Order and direction of the curves matter,
                // since the two files are compared byte for byte.
                curves.Add(LineOf(ctx, O + c.a * Z, O - c.a * Z));
                curves.Add(ArcOf(ctx, O, -Z, X, c.a, 180.0));
            } else if (c.kind == 1) {
                // T is the top of the axis, B the rim of the base and R the rim of the top. The
                // profile is the quadrilateral O, B, R, T, turned about its side from O to T.
                GkVector3d const T = O + c.a * Z, B = O + c.b * X, R = T + c.c * X;
                curves.Add(LineOf(ctx, B, R));
                // With a radius of zero the rim point falls on the axis and this edge would have
                // no length, so it is left out. A cone to an apex has R equal to T and three
                // curves: the slant, the base and the axis.
                if (c.b > 0.0)
                    curves.Add(LineOf(ctx, O, B));
                curves.Add(LineOf(ctx, O, T));
                if (c.c > 0.0)
                    curves.Add(LineOf(ctx, R, T));
            } else {
                // The tube's circle lies in the plane of X and Z, which holds the axis. Its second
                // direction (-Y) * Z is a cross product equal to -X, so the circle starts below
                // its centre and turns toward the axis first.
                curves.Add(ArcOf(ctx, O + c.a * X, -Z, (-Y) * Z, c.b, 360.0));
            }
            // Checked in one place for all kinds, before the sweep receives the curves.
            for (unsigned long i = 0; i < curves.GetSize(); ++i)
                ASSERT_NE(nullptr, curves[i]);
            auto general = NewBrep();
            long generalStatus = 0;
            {
                GkPrimitiveCreation builder(general->GetInfiniteRegion(), 0);
                generalStatus = builder.CreateRotationalSweep(curves, O, Z, 360.0, 1, 0);
            }
            // The two ways are compared first and then held to 1000, so that two equal refusals do
            // not pass.
            EXPECT_EQ(generalStatus, status);
            EXPECT_EQ(1000, status);
            SweepCounts const n = CountsOf(*whole), m = CountsOf(*general);
            // The counts come before the files because a difference here says which kind of
            // element is off.
            EXPECT_EQ(m.faces, n.faces);
            EXPECT_EQ(m.edges, n.edges);
            EXPECT_EQ(m.vertices, n.vertices);
            // Comparing inside EXPECT_TRUE means that a difference reports a plain failure and
            // does not print two whole files.
            EXPECT_TRUE(FileOf(*whole, GK_FILE_TEXT) == FileOf(*general, GK_FILE_TEXT));
            EXPECT_TRUE(FileOf(*whole, GK_FILE_BINARY) == FileOf(*general, GK_FILE_BINARY));
        }
}

// Everything a later operation can read of a B-rep, element by element: every
// list in its order, each element's links (as places in those lists), marks,
// flags, user words and attribute slot, tolerances, points, intervals and
// domains to the bit, which region is the infinite one, and the context's
// mark counters.
std::string ImageOf(GkBrep const& brep)
{
    std::map<void const*, std::string> names;
    std::string out;
    // Doubles are copied to an integer of the same size and printed as 16 hexadecimal digits, so
    // values that differ in the last bit, or 0 and -0, stay apart where rounded decimals could
    // agree.
    auto bits = [](double d) {
        unsigned long long u = 0;
        std::memcpy(&u, &d, sizeof u);
        char text[24];
        std::snprintf(text, sizeof text, "%016llx", u);
        return std::string(text);
    };
    // A dash stands for a null link and a question mark for a pointer that the first pass did not
    // label, so a link leading out of the walked lists is visible in the text.
    auto name = [&](void const* p) { return p ? (names.count(p) ? names[p] : std::string("?")) : std::string("-"); };
    // The lists are rings, so the walk ends when the next element is the head again. The size
    // limit stops a ring that does not return: with a size of 3 at most 4 elements are taken, and
    // the extra one shows in the printed list.
    auto children = [](GkOwningTopology const* list) {
        std::vector<GkTopology*> all;
        GkTopology* head = list ? list->GetList() : nullptr;
        for (GkTopology* e = head; e && all.size() <= list->GetSize(); e = e->GetNext()) {
            all.push_back(e);
            if (e->GetNext() == head)
                break;
        }
        return all;
    };
    // The number in a label is the count of labels given so far over all kinds, which keeps labels
    // unique. With two regions they become R0 and R1, and the first shell of R0 becomes S2. A null
    // list is printed with size 0 and has no members.
    auto nameAll = [&](GkOwningTopology const* list, char const* kind) {
        std::vector<GkTopology*> const all = children(list);
        out += std::string(kind) + " list " + std::to_string(list ? list->GetSize() : 0) + ":";
        for (GkTopology* e : all) {
            std::string const n = kind + std::to_string(names.size());
            names[e] = n;
            out += " " + n;
        }
        out += "\n";
        return all;
    };
    std::vector<GkTopology*> elements;
    auto add = [&](std::vector<GkTopology*> const& more) { elements.insert(elements.end(), more.begin(), more.end()); };
    // Regions, shells and faceuses are followed from owner to owned in list order, so the order of
    // the elements is itself part of what is compared.
    for (GkTopology* r : nameAll(&brep, "R")) {
        elements.push_back(r);
        for (GkTopology* s : nameAll(static_cast<GkRegion*>(r), "S")) {
            elements.push_back(s);
            for (GkTopology* fu : nameAll(static_cast<GkShell*>(s), "U")) {
                elements.push_back(fu);
                // A shell's list can hold other things than faceuses, and those have no loopuses
                // to follow. The type is tested before the cast for that reason.
                if (fu->IsKindOf(GK_TYPE_FACEUSE))
                    add(nameAll(static_cast<GkFaceuse*>(fu), "L"));
            }
        }
    }
    add(nameAll(brep.GetFaceList(), "F"));
    for (GkTopology* e : nameAll(brep.GetEdgeList(), "E")) {
        elements.push_back(e);
        // Edgeuses are collected under their edges, and vertexuses likewise under their vertices
        // below. Loopuses and edgeuses then refer to them by label, so the links round a loop are
        // still shown.
        add(nameAll(static_cast<GkEdge*>(e), "e"));
    }
    for (GkTopology* v : nameAll(brep.GetVertexList(), "V")) {
        elements.push_back(v);
        add(nameAll(static_cast<GkVertex*>(v), "v"));
    }
    // Members of these two lists get labels and appear in the list lines, but they are not added
    // to the elements described in the second pass.
    nameAll(brep.GetCFaceList(), "CF");
    nameAll(brep.GetCEdgeList(), "CE");
    for (GkTopology* t : elements) {
        // Loops are in none of the lists walked above and are reached through their loopuses. Two
        // loopuses can share a loop, so it is labelled once, by the first one met.
        GkLoopuse const* lu = t->IsKindOf(GK_TYPE_LOOPUSE) ? static_cast<GkLoopuse const*>(t) : nullptr;
        if (lu && lu->GetLoop() && !names.count(lu->GetLoop()))
            names[lu->GetLoop()] = "loop" + std::to_string(names.size());
    }
    // Starts only after all labels exist, because links also point forward: a faceuse names its
    // face, and faces were labelled after the faceuses.
    for (GkTopology* t : elements) {
        out += name(t) + " type " + std::to_string(t->GetType()) + " owner " + name(t->GetOwner()) + " next " +
               name(t->GetNext()) + " last " + name(t->GetLast()) + " marks " + std::to_string(t->GetMarkWord()) +
               " " + std::to_string(t->GetMark2Word()) + " flags " + std::to_string(t->GetAllFlags()) + " users " +
               std::to_string(t->GetUserIndex1()) + " " + std::to_string(t->GetUserIndex2()) + " attributes " +
               std::to_string(t->HasAttributeSlot());
        switch (t->GetType()) {
        case GK_TYPE_REGION:
            out += " void " + std::to_string(static_cast<GkRegion*>(t)->IsVoid());
            break;
        case GK_TYPE_SHELL:
            out += " holds " + std::to_string(static_cast<GkShell*>(t)->GetShellType());
            break;
        case GK_TYPE_FACEUSE: {
            GkFaceuse const* fu = static_cast<GkFaceuse const*>(t);
            out += " face " + name(fu->GetFace()) + " other " + name(fu->GetOtherFaceuse()) + " side " +
                   std::to_string(fu->GetOrientation());
            break;
        }
        case GK_TYPE_LOOPUSE: {
            GkLoopuse const* lu = static_cast<GkLoopuse const*>(t);
            GkLoop const* loop = lu->GetLoop();
            // A loopuse without a loop is printed with dashes for the loop and its primary use,
            // not skipped, so its absence is compared as well.
            out += " loop " + name(loop) + " primary " + name(loop ? loop->GetLoopuse() : nullptr) + " other " +
                   name(lu->GetOtherLoopuse()) + " side " + std::to_string(lu->GetOrientation()) + " holds " +
                   std::to_string(lu->GetContentKind()) + " first " + name(lu->GetFirstEdgeuse());
            // The loop is not among the elements, so its marks, flags and attribute slot are
            // printed with the loopuses that refer to it.
            if (loop)
                out += " loop marks " + std::to_string(loop->GetMarkWord()) + " " +
                       std::to_string(loop->GetMark2Word()) + " " + std::to_string(loop->GetAllFlags()) + " " +
                       std::to_string(loop->HasAttributeSlot());
            break;
        }
        case GK_TYPE_FACE: {
            GkFace const* f = static_cast<GkFace const*>(t);
            GkExtent2d const d = f->GetUVDomain();
            // Of the surface only type, owner and attribute slot are printed, or none where there
            // is no surface. Its shape is not part of this text; the test that uses it compares
            // the written files too.
            GkSurface const* surface = f->GetSurfacePointer();
            out += " up " + name(f->GetUpwardFaceuse()) + " natural " + std::to_string(f->IsNaturallyTrimmed()) +
                   " domain " + bits(d.GetMin().x) + bits(d.GetMin().y) + bits(d.GetMax().x) + bits(d.GetMax().y) +
                   " tolerance " + bits(f->GetTolerance()) + " surface " +
                   (surface ? std::to_string(surface->GetType()) + " of " + name(surface->GetOwner()) +
                                  " attributes " + std::to_string(surface->HasAttributeSlot())
                            : std::string("none"));
            break;
        }
        case GK_TYPE_EDGE: {
            GkEdge const* e = static_cast<GkEdge const*>(t);
            GkCurve const* curve = e->GetCurve();
            out += " interval " + bits(e->GetInterval().GetMin()) + bits(e->GetInterval().GetMax()) +
                   " tolerance " + bits(e->GetTolerance()) + " curve " +
                   (curve ? std::to_string(curve->GetType()) + " of " + name(curve->GetOwner()) +
                                " attributes " + std::to_string(curve->HasAttributeSlot())
                          : std::string("none"));
            break;
        }
        case GK_TYPE_EDGEUSE: {
            GkEdgeuse const* u = static_cast<GkEdgeuse const*>(t);
            GkBSplineCurve const* trim = u->GetUVTrimCurvePointer();
            out += " user " + std::to_string(u->GetUserKind()) + " " + name(u->GetUser()) + " ccw " +
                   name(u->GetCCWEdgeusePointer()) + " cw " + name(u->GetCWEdgeuse()) + " at " +
                   name(u->GetVertexusePointer()) + " side " + std::to_string(u->GetOrientation()) + " trim " +
                   (trim ? std::to_string(trim->GetType()) + " of " + name(trim->GetOwner()) +
                               " attributes " + std::to_string(trim->HasAttributeSlot())
                         : std::string("none"));
            break;
        }
        case GK_TYPE_VERTEX: {
            GkVertex const* v = static_cast<GkVertex const*>(t);
            out += " point " + bits(v->GetPoint().x) + bits(v->GetPoint().y) + bits(v->GetPoint().z) +
                   " tolerance " + bits(v->GetTolerance());
            break;
        }
        case GK_TYPE_VERTEXUSE: {
            GkVertexuse const* u = static_cast<GkVertexuse const*>(t);
            out += " user " + std::to_string(u->GetUserKind()) + " " + name(u->GetUser());
            break;
        }
        default:
            break;
        }
        out += "\n";
    }
    // The counters belong to the context and not to the B-rep. Two images can agree only if both
    // contexts had been through the same number of marks, which is why the test gives each build a
    // context of its own.
    GkContext const& context = *brep.GetContext();
    out += "infinite " + name(brep.GetInfiniteRegion()) + " tolerance " + bits(brep.GetTolerance()) +
           " composites " + std::to_string(brep.GetMakeComposites()) + " editing " +
           std::to_string(brep.GetEditInProgress()) + " counters " + std::to_string(context.GetCurrentMark()) + " " +
           std::to_string(context.GetCurrentMark2()) + "\n";
    return out;
}

// A sphere's or a torus's whole turn makes its one face closed on itself
// without the topology sweep and the sewing after it; the sweep and its
// sewing must leave the very same B-rep, element by element and byte for
// byte in both native files, with as many reports, in a context whose
// counters are on already too. The turns the direct way does not take (a tagged builder, a B-rep
// holding a solid, the profiles below its size limits) agree as well.
TEST_F(PrimitiveSolids, OneFaceTurnsAreTheSweepsWithoutIt)
{
    GkAxis2Placement tilted, far;
    GkVector3d const tz = GkVector3d(1.0, 2.0, 3.0) * (1.0 / std::sqrt(14.0));
    GkVector3d const tx = GkVector3d(3.0, 0.0, -1.0) * (1.0 / std::sqrt(10.0));
    ASSERT_EQ(1000, tilted.SetCanonical(GkVector3d(0.3, 0.1, -4.0), tz, tx));
    ASSERT_EQ(1000, far.SetCanonical(GkVector3d(1234.5, -987.25, 55.0), GkVector3d(0, 1, 0), GkVector3d(0, 0, 1)));
    GkAxis2Placement const placements[3] = {GkAxis2Placement(), tilted, far};
    // A turn starts at start and ends 360 degrees later. With boxFirst set, a unit box is made
    // before the turn, so the B-rep already holds a solid.
    struct Case {
        char const* name;
        int kind; // 0 sphere (a = radius), 1 torus (a, b = radii)
        double a, b, start, tolerance;
        long tag;
        int boxFirst;
    };
    Case const cases[] = {
        {"sphere", 0, 1.0, 0.0, 0.0, 1e-6, 0, 0},
        {"sphere turned", 0, 2.5, 0.0, 30.0, 1e-6, 0, 0},
        {"large sphere", 0, 1e4, 0.0, 0.0, 1e-7, 0, 0},
        {"small sphere", 0, 2e-3, 0.0, -15.0, 1e-9, 0, 0},
        {"sphere below the limit", 0, 0.999e-3, 0.0, 0.0, 1e-9, 0, 0},
        {"sphere of a coarse tolerance", 0, 0.37, 0.0, 0.0, 1e-5, 0, 0},
        {"tagged sphere", 0, 1.0, 0.0, 0.0, 1e-6, 100, 0},
        {"sphere beside a box", 0, 1.0, 0.0, 0.0, 1e-6, 0, 1},
        {"torus", 1, 2.0, 1.0, 0.0, 1e-6, 0, 0},
        {"torus turned", 1, 3.0, 0.5, 200.0, 1e-7, 0, 0},
        {"thin torus", 1, 3.0, 0.01, 0.0, 1e-6, 0, 0},
        {"nearly a horn torus", 1, 1.2, 1.0, 0.0, 1e-6, 0, 0},
        {"horn torus", 1, 1.0, 1.0, 0.0, 1e-6, 0, 0},
        {"tagged torus", 1, 2.0, 1.0, 0.0, 1e-6, 7, 0},
    };
    for (GkAxis2Placement const& placement : placements)
        for (Case const& c : cases)
            for (int counters = 0; counters < 2; ++counters) {
                SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(&placement - placements) +
                             (counters ? ", counters on" : ""));
                std::string images[2], binary[2], text[2];
                long status[2] = {0, 0};
                unsigned long reports[2] = {0, 0};
                // Pass 0 builds with the switch at 0 and pass 1 with it at 1, which sends the turn
                // through the sweep. Everything else is repeated exactly.
                for (int way = 0; way < 2; ++way) {
                    // Declared before the B-rep, which is allocated from it and is therefore
                    // destroyed first.
                    GkContext context(1000, 200, 200, 200);
                    // Runs not at all or five times. In the second case the first counter is
                    // advanced five times and the second twice, at k = 1 and 3, so the two
                    // counters stand apart and cannot be mistaken for one another.
                    for (int k = 0; k < 5 * counters; ++k) {
                        context.NewMark();
                        if (k % 2)
                            context.NewMark2();
                    }
                    std::unique_ptr<GkBrep> brep(new (context) GkBrep);
                    brep->SetTolerance(c.tolerance);
                    // Has to be in force before the builder is made and the turn is called, and it
                    // covers the box as well.
                    GkTemporaryChangeValue<int> sweepAll(gkprim_sweepEveryTurn, way);
                    GkPrimitiveCreation builder(brep->GetInfiniteRegion(), c.tag);
                    GkAxis2Placement aside = placement;
                    if (c.boxFirst) {
                        ASSERT_EQ(1000, builder.CreateBox(1.0, 1.0, 1.0, placement));
                        // The solid is moved 5 along X, so a sphere of radius 1 spans 4 to 6 there
                        // and stays clear of the box, which ends at 1.
                        ASSERT_EQ(1000, aside.SetCanonical(placement.GetOrigin() + 5.0 * placement.GetXAxis(),
                                                           placement.GetZAxis(), placement.GetXAxis()));
                    }
                    // Read after the box is made, so that the difference covers the reports of the
                    // turn alone.
                    unsigned long const reportsBefore = gkos_ReportCount();
                    status[way] = c.kind == 0 ? builder.CreateSphere(c.a, c.start, c.start + 360.0, aside)
                                              : builder.CreateTorus(c.a, c.b, c.start, c.start + 360.0, aside);
                    reports[way] = gkos_ReportCount() - reportsBefore;
                    images[way] = ImageOf(*brep);
                    binary[way] = FileOf(*brep, GK_FILE_BINARY);
                    text[way] = FileOf(*brep, GK_FILE_TEXT);
                }
                // The direct way must succeed in its own right; the comparisons after it would
                // also hold for two equal failures.
                EXPECT_EQ(1000, status[0]);
                EXPECT_EQ(status[1], status[0]);
                EXPECT_EQ(reports[1], reports[0]);
                // The images are lines of text, so EXPECT_EQ can show where they part. The files
                // below are compared as plain truth values.
                EXPECT_EQ(images[1], images[0]);
                EXPECT_TRUE(binary[1] == binary[0]);
                EXPECT_TRUE(text[1] == text[0]);
            }
}

// Profiles that make no solid are refused; a cone of no height before the
// B-rep is touched at all.
TEST_F(PrimitiveSolids, ProfilesThatMakeNoSolidAreRefused)
{
    GkAxis2Placement const world;
    // When untouched is 0 nothing is said about what the B-rep holds after the refusal; the other
    // checks still apply.
    struct Case {
        char const* name;
        std::function<long(GkPrimitiveCreation&)> make;
        long status;
        int untouched;
    };
    // The refused torus has a tube of radius 2 on a ring of radius 1, so its circle reaches past
    // the axis to -1 and a turn would cut through itself. Equal radii, where it only touches, are
    // accepted.
    std::vector<Case> const cases = {
        {"cone of no height", [&](GkPrimitiveCreation& b) { return b.CreateCone(0.0, 1.0, 1.0, 0.0, 360.0, world); },
         1001, 1},
        {"cone of no radius", [&](GkPrimitiveCreation& b) { return b.CreateCone(1.0, 0.0, 0.0, 0.0, 360.0, world); },
         1001, 1},
        {"tube through the axis", [&](GkPrimitiveCreation& b) { return b.CreateTorus(1.0, 2.0, 0.0, 360.0, world); },
         1025, 0},
        {"sphere of no radius", [&](GkPrimitiveCreation& b) { return b.CreateSphere(0.0, 0.0, 360.0, world); }, 1007,
         1},
    };
    for (Case const& c : cases) {
        std::unique_ptr<GkBrep> brep = NewBrep();
        GkPrimitiveCreation builder(brep->GetInfiniteRegion(), 0);
        // Set up before the call so that reports made during it are there to count.
        ReportCapture capture;
        EXPECT_EQ(c.status, c.make(builder)) << c.name;
        // At least one report must carry the same code that the call returned; more are allowed,
        // since a refusal may be reported on more than one level.
        EXPECT_LE(1, capture.Count(c.status)) << c.name;
        // A refusal has to leave the B-rep out of edit mode and with valid pointers, so that a
        // caller can go on using it.
        EXPECT_EQ(0, brep->GetEditInProgress()) << c.name;
        EXPECT_EQ(1000, brep->ValidatePointers()) << c.name;
        if (c.untouched) {
            SweepCounts const n = CountsOf(*brep);
            // The sum of unsigned counts is zero only if all three are zero.
            EXPECT_EQ(0u, n.faces + n.edges + n.vertices) << c.name;
        }
    }
}

} // namespace

namespace {

// A small cylinder far out, its tolerance a few units of the rounding of its
// coordinates: the turn left three of its profile's edges as wire edges and
// answered 1000 with no closed solid. A turn that leaves any edge of the
// B-rep open is refused; the same cylinder at the origin is made as before.
TEST_F(PrimitiveSolids, ATurnThatLeavesOpenEdgesIsRefused)
{
    // Near 723807 neighbouring doubles are 2^-33 apart, about 1.2e-10, so the tolerance of 1e-9
    // used below spans fewer than nine of those steps. At the origin the same cylinder has far
    // finer steps, and there it has to succeed.
    struct Case {
        GkVector3d origin;
        long status;
    } const cases[] = {
        {GkVector3d(723807.03468838299, 667997.24082651478, -172867.18249503922), 1001},
        {GkVector3d(0, 0, 0), 1000},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.origin.x);
        // Made here and not by NewBrep, because the test depends on the much tighter tolerance.
        std::unique_ptr<GkBrep> brep(new (ctx) GkBrep);
        brep->SetTolerance(1e-9);
        GkAxis2Placement placement;
        placement.SetCanonical(c.origin, GkVector3d(1, 0, 0), GkVector3d(0, 1, 0));
        GkPrimitiveCreation builder(brep->GetInfiniteRegion(), 0);
        ReportCapture capture;
        // Equal radii of 5e-4 make the cone a cylinder, 4e-3 high.
        EXPECT_EQ(c.status, builder.CreateCone(4e-3, 5e-4, 5e-4, 0.0, 360.0, placement));
        // Holds for both outcomes: a refused turn too must leave valid pointers behind.
        EXPECT_EQ(1000, brep->ValidatePointers());
        if (c.status == 1000) {
            EXPECT_TRUE(brep->IsManifoldSolid());
            SweepCounts const n = CountsOf(*brep);
            // The curved side and the two end discs.
            EXPECT_EQ(3u, n.faces);
        }
    }
}

} // namespace
