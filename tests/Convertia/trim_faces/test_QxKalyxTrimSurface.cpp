// The trimming surface and the UV loop on their own: set-up, poles, widths,
// planes, natural loops, orientation and hand-over.

#include "QxKalyxTrim.h"

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkContext.h"
#include "GkCylinder.h"
#include "GkPlane.h"
#include "GkSurface.h"
#include "QxSpxObject.h"
#include "support/KeepLogger.h"

#include <cmath>
#include <vector>

namespace {

// One context serves the whole file. It has static lifetime, so it outlives the fixtures and the
// curves and surfaces that the tests make in it.
GkContext ctx{1000, 200, 200, 200};

// The corners go in the order (0, 0), (1, 0), (0, 1), (1, 1) of the unit UV square, so p1 to p2 is
// the side v = 0, and making p1 and p2 equal collapses that side. The caller gets a raw pointer.
GkBSplineSurface* Bilinear(GkVector3d const& p1, GkVector3d const& p2, GkVector3d const& p3, GkVector3d const& p4)
{
    GkBSplineSurface* s = nullptr;
    // 1000 is the code for success throughout these tests. EXPECT is used because an ASSERT can't
    // stand in a function that returns a value; after a failure the function therefore still
    // returns s, which may be null.
    EXPECT_EQ(1000, GkBSplineSurface::CreateBilinearSurface(ctx, p1, p2, p3, p4, s));
    return s;
}

// The plane z = 0 over [0, 4] x [0, 3] with u along x and v along y. A UV point (u, v) maps to (u,
// v, 0), so expected distances can be worked out directly in UV.
GkSurface* Plane()
{
    return new (ctx) GkPlane(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), GkVector2d(1, 1),
                             GkExtent2d(GkVector2d(0, 0), GkVector2d(4, 3)));
}

GkTA<GkVector3d> Points(std::vector<GkVector3d> const& p)
{
    GkTA<GkVector3d> out(ctx);
    for (GkVector3d const& q : p)
        out.Add(q);
    return out;
}

// The order of the members matters: the context is built on the logger and the surface on the
// context, and members are constructed as declared and destroyed in reverse. The tolerance of 1e-3
// is only a start value, as surface and loop calls can change it in the context.
struct Fixture {
    qxtest::KeepLogger logger;
    QxKalyxContext context{ctx, logger, 1e-3, 1e-9};
    QxKalyxSurface surface{context};
};

TEST(TrimSurface, PlaneNormalOfPointSets)
{
    // The last case has two points far off z = 2 and still expects a normal, so a result of true
    // doesn't mean that the whole set is planar. With n = 5, n/4 is 1 and the points used are 0, 1
    // and 4.
    struct Case {
        std::vector<GkVector3d> points;
        bool found;
        GkVector3d normal;
    } const cases[] = {
        {{}, false, {}},
        {{GkVector3d(0, 0, 0), GkVector3d(1, 0, 0)}, false, {}}, // two points span no plane
        {{GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(2, 0, 0), GkVector3d(3, 0, 0)}, false, {}},
        {{GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(1, 1, 0), GkVector3d(0, 1, 0)}, true, GkVector3d(0, 0, 1)},
        // Five points start from points n/4 and n - n/4: 0, 1 and 4.
        {{GkVector3d(0, 0, 2), GkVector3d(0, 1, 2), GkVector3d(5, 5, 9), GkVector3d(7, 7, 7), GkVector3d(1, 0, 2)},
         true,
         GkVector3d(0, 0, 1)},
    };
    for (Case const& c : cases) {
        // Both outputs start with values that the first cases must not leave standing: found has
        // to be set to false actively when there is no plane.
        bool found = true;
        GkVector3d normal(9, 9, 9);
        // Finding no plane is an answer, not an error: the code is 1000 for the empty set too, so
        // callers must look at found before they use the normal.
        EXPECT_EQ(1000, FindPlaneNormal(Points(c.points), found, normal));
        EXPECT_EQ(c.found, found) << c.points.size();
        if (c.found && found) {
            // The sign of the normal depends on the order of the points, so it is ignored here. In
            // the five-point case the steps from point 0 are (0, 1, 0) and (1, 0, 0), whose cross
            // product points to -z, while the table has +z.
            EXPECT_NEAR(1.0, std::fabs(normal.Dot(c.normal)), 1e-15);
        }
    }
}

TEST(TrimSurface, WidthOfPointClouds)
{
    double width = -1;
    // No points and coinciding points fail with different codes, 1005 and 1007, so a caller can
    // tell them apart.
    EXPECT_EQ(1005, FindWidthBound(Points({}), width));
    EXPECT_EQ(1007, FindWidthBound(Points({GkVector3d(1, 1, 1), GkVector3d(1, 1, 1)}), width));
    // The third point lies 1.5 off the line of length 10 through the other two, and the bound is
    // twice that offset, 3.0.
    EXPECT_EQ(1000, FindWidthBound(Points({GkVector3d(0, 0, 0), GkVector3d(10, 0, 0), GkVector3d(5, 1.5, 0)}), width));
    EXPECT_DOUBLE_EQ(3.0, width);
}

TEST(TrimSurface, SetUpMeasuresAndTrims)
{
    Fixture f;
    ASSERT_EQ(1000, f.surface.SetupSurface(Plane()));
    EXPECT_FALSE(f.surface.IsSurfaceNoBetterThanC0Continuous());
    EXPECT_FALSE(f.surface.IsClosed());
    double d = -1;
    // Equal UV points must give exactly 0, hence no tolerance in the check; the next pair is 3
    // apart in u and 2 in v, which gives the square root of 13.
    EXPECT_EQ(1000, f.surface.FindDistanceOnSurface(GkVector2d(1, 1), GkVector2d(1, 1), d));
    EXPECT_EQ(0.0, d);
    EXPECT_EQ(1000, f.surface.FindDistanceOnSurface(GkVector2d(0, 0), GkVector2d(3, 2), d));
    EXPECT_NEAR(std::sqrt(13.0), d, 1e-12);
    // The kernel's plane is a B-spline surface too: planar, along its normal.
    bool planar = false;
    QxPlane plane;
    EXPECT_EQ(1000, f.surface.FindPlane(planar, plane));
    EXPECT_TRUE(planar);
    EXPECT_NEAR(1.0, plane.GetNormal().z, 1e-15);
    EXPECT_EQ(0.0, plane.DistanceTo(GkVector3d(3, 2, 0)));
    // A surface without poles is no error here: the call succeeds and gives 1e51, so a comparison
    // with an ordinary distance works without a special case.
    EXPECT_EQ(1000, f.surface.FindDistanceToSingularity(GkVector3d(0, 0, 0), d));
    EXPECT_EQ(1e51, d);
    // A box beside the domain leaves the surface as it was.
    EXPECT_EQ(1007, f.surface.Trim(GkExtent2d(GkVector2d(5, 5), GkVector2d(6, 6))));
    EXPECT_EQ(4.0, f.surface.GetNaturalUVDomain().GetMax().x);
}

TEST(TrimSurface, ABilinearPlaneIsPlanarWithItsNormalAlongTheSurface)
{
    Fixture f;
    // This patch stands upright in the plane y = 0, with u along x and v running from z = 1 to z =
    // 3. A normal fixed to the z axis would fail here.
    ASSERT_EQ(1000, f.surface.SetupSurface(
                        Bilinear(GkVector3d(0, 0, 1), GkVector3d(2, 0, 1), GkVector3d(0, 0, 3), GkVector3d(2, 0, 3))));
    bool planar = false;
    QxPlane plane;
    ASSERT_EQ(1000, f.surface.FindPlane(planar, plane));
    EXPECT_TRUE(planar);
    GkVector3d normal;
    ASSERT_EQ(1000, f.surface.GetSurface()->EvaluateNormal(GkVector2d(0.5, 0.5), 1, 1, normal));
    // The sign counts this time, as there is no fabs: the plane's normal must point the same way
    // as the surface's own normal, not just lie on the same line.
    EXPECT_NEAR(1.0, plane.GetNormal().Dot(normal), 1e-12);
    // Each z from 1 to 3 would lie in the plane, but 1.0 is that of the first corner.
    EXPECT_DOUBLE_EQ(1.0, plane.GetBaseSpx().z);
}

// A triangle patch: the side v = 0 collapses into one point.
TEST(TrimSurface, APoleIsFoundAndLeftOutOfTheNaturalLoop)
{
    Fixture f;
    ASSERT_EQ(1000, f.surface.SetupSurface(
                        Bilinear(GkVector3d(0, 0, 0), GkVector3d(0, 0, 0), GkVector3d(-1, 1, 0), GkVector3d(1, 1, 0))));
    ASSERT_EQ(1, f.surface.EndSingularities() - f.surface.BeginSingularities());
    QxSingularity const& pole = *f.surface.BeginSingularities();
    // Variable 1 says that v is the parameter held constant along the pole; the value is that
    // constant and the interval is the range of u.
    EXPECT_EQ(1, pole.GetVariable());
    EXPECT_EQ(0.0, pole.GetValue());
    EXPECT_EQ(0.0, pole.GetInterval().GetMin());
    EXPECT_EQ(1.0, pole.GetInterval().GetMax());
    EXPECT_EQ(1, f.logger.Count("Singularity found at v = 0, u = [0, 1], width = 0", 0));
    EXPECT_EQ(0.0, f.context.GetSingularityWidth());
    // The closest point keeps u = 0.25 and replaces v = -3 by the pole's own v = 0.
    EXPECT_EQ(GkVector2d(0.25, 0.0), pole.GetClosestPointOnSingularity(GkVector2d(0.25, -3)));

    QxKalyxTrimLoop2d loop(f.context, &f.surface);
    ASSERT_EQ(1000, loop.SetupNaturalOuterTrimLoop());
    // Four sides less the collapsed one. The UV curves therefore don't close: the stretch along v
    // = 0 has no curve, and the orientation must still be found.
    ASSERT_EQ(3u, loop.GetCurves().size());
    GkVector3d a, b;
    ASSERT_EQ(1000, loop.GetCurves()[0]->GetEnds(a, b, nullptr, nullptr));
    EXPECT_EQ(GkVector3d(1, 0, 0), a); // the side u = umax comes first
    EXPECT_EQ(GkVector3d(1, 1, 0), b);
    // The status starts as the opposite of the expected answer, so a call that leaves it untouched
    // can't pass.
    QxTrimLoopStatus status = QX_TRIM_LOOP_INNER;
    ASSERT_EQ(1000, loop.FindOrientation(status));
    EXPECT_EQ(QX_TRIM_LOOP_OUTER, status);
}

TEST(TrimSurface, ANarrowSurfaceShrinksTheTolerance)
{
    Fixture f; // tolerance 1e-3: a strip 0.5 wide is narrower than 1000 tolerances
    // The limit is 1000 x 0.001 = 1, and the strip is 0.5 wide, so the tolerance becomes 0.5 /
    // 1000 = 0.0005.
    ASSERT_EQ(1000, f.surface.SetupSurface(
                        Bilinear(GkVector3d(0, 0, 0), GkVector3d(10, 0, 0), GkVector3d(0, 0.5, 0), GkVector3d(10, 0.5, 0))));
    EXPECT_EQ(1, f.logger.Count("Surface width of 0.5 is narrow relative to tolerance of 0.001", 0));
    EXPECT_EQ(1, f.logger.Count("Shrinking 3D tolerance from 0.001 to 0.0005 for this trimmed surface", 1));
    // The smaller tolerance is written to the context, so code that reads the context after the
    // surface's set-up sees 0.0005, not the value the fixture was built with.
    EXPECT_DOUBLE_EQ(0.0005, f.context.GetTolerance3d());
}

// Lookups that host input can reach before set-up report and answer instead
// of ending the process.
TEST(TrimSurface, LookupsBeforeSetUpAreRefused)
{
    Fixture f;
    // Before set-up the range of singularities is empty but valid, so a loop over it simply does
    // nothing.
    EXPECT_EQ(f.surface.EndSingularities(), f.surface.BeginSingularities());
    double d = 0;
    EXPECT_EQ(1005, f.surface.FindDistanceToSingularity(GkVector3d(0, 0, 0), d));
    QxKalyxTrimLoop2d loop(f.context, &f.surface);
    GkOrTy o = 0;
    EXPECT_EQ(1005, loop.ComputeLoopOrientation(o));
    EXPECT_EQ(1005, loop.RemoveDegenerateCurves());
    EXPECT_EQ(1005, loop.FillInGaps());
    // A null surface is accepted by the constructor and refused at set-up, so the code that set-up
    // returns has to be checked.
    QxKalyxTrimLoop2d nowhere(f.context, nullptr);
    EXPECT_EQ(1005, nowhere.SetupNaturalOuterTrimLoop());
}

TEST(TrimLoop, AReversedLoopIsHandedOverBackwards)
{
    Fixture f;
    ASSERT_EQ(1000, f.surface.SetupSurface(Plane()));
    QxKalyxTrimLoop2d loop(f.context, &f.surface);
    ASSERT_EQ(1000, loop.SetupNaturalOuterTrimLoop());
    // The pointers are copied before the transfer, so that the order handed over can be compared
    // with the order of the natural loop.
    std::vector<GkBSplineCurve*> given(loop.GetCurves().begin(), loop.GetCurves().end());
    // The natural loop is an outer one, so asking for an inner loop must reverse it. The request
    // names the wanted result and isn't a toggle, which is why repeating it has no effect.
    ASSERT_EQ(1000, loop.SelectOrientation(QX_TRIM_LOOP_INNER));
    EXPECT_TRUE(loop.IsReversed());
    ASSERT_EQ(1000, loop.SelectOrientation(QX_TRIM_LOOP_INNER)); // a second time changes nothing
    EXPECT_TRUE(loop.IsReversed());
    QxTrimLoopStatus status = QX_TRIM_LOOP_OUTER;
    ASSERT_EQ(1000, loop.FindOrientation(status));
    EXPECT_EQ(QX_TRIM_LOOP_INNER, status);

    GkTA<unsigned long> sizes(ctx);
    GkTA<GkBSplineCurve*> curves(ctx);
    GkTA<GkOrTy> orientations(ctx);
    // A transfer adds one entry to sizes for the loop, and one pointer and one orientation for
    // each curve.
    ASSERT_EQ(1000, loop.TransferLoop(sizes, curves, orientations));
    EXPECT_EQ(1, f.logger.Count("Using loop in opposite direction", 1));
    ASSERT_EQ(1u, sizes.GetSize());
    ASSERT_EQ(4u, sizes[0]);
    for (unsigned long i = 0; i < 4; ++i) {
        // The curves themselves are the same objects: curve 0 handed over is given[3], and the
        // orientation 2 next to it records that it is run backwards.
        EXPECT_EQ(given[3 - i], curves[i]);
        EXPECT_EQ(2, orientations[i]);
    }
    // Handed over once: a second transfer is refused and nothing is deleted twice.
    EXPECT_EQ(1005, loop.TransferLoop(sizes, curves, orientations));
    EXPECT_EQ(4u, curves.GetSize());
    // After the transfer the curves belong to the receiver, so the test deletes them; the loop
    // must not do so again.
    for (unsigned long i = 0; i < curves.GetSize(); ++i)
        delete curves[i];
}

// A loop whose direction cannot be told (here: no curves left) reads 0 also
// when it is used reversed, instead of passing for counter-clockwise.
TEST(TrimLoop, AnUndeterminedOrientationStaysUndeterminedWhenReversed)
{
    Fixture f;
    ASSERT_EQ(1000, f.surface.SetupSurface(Plane()));
    QxKalyxTrimLoop2d loop(f.context, &f.surface);
    ASSERT_EQ(1000, loop.SetupNaturalOuterTrimLoop());
    // The reversal has to be selected while the curves are still there, since the case under test
    // is a loop that is marked as reversed and then has no direction to reverse.
    ASSERT_EQ(1000, loop.SelectOrientation(QX_TRIM_LOOP_INNER));
    ASSERT_TRUE(loop.IsReversed());
    // This is a reference to the loop's own list. Clearing it after the deletes keeps the loop
    // from deleting the same curves again in its destructor.
    QxStdVector<GkBSplineCurve*>& curves = loop.GetCurves();
    for (std::uint32_t i = 0; i < curves.size(); ++i)
        delete curves[i];
    curves.clear();
    QxFOIsOkay(curves);
    GkOrTy orientation = 9;
    ASSERT_EQ(1000, loop.ComputeLoopOrientation(orientation));
    EXPECT_EQ(0, orientation);
}

TEST(TrimLoop, ATransferCheckesEveryCurveBeforeMovingAny)
{
    Fixture f;
    ASSERT_EQ(1000, f.surface.SetupSurface(Plane()));
    GkBSplineCurve* flat = nullptr;
    GkBSplineCurve* spatial = nullptr;
    GkBSplineCurve::CreateLineSegment(ctx, 2, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), flat, 0);
    // The three-dimensional curve comes second on purpose: a transfer that checked and moved curve
    // by curve would already have handed over the first one.
    GkBSplineCurve::CreateLineSegment(ctx, 3, GkVector3d(1, 0, 0), GkVector3d(0, 0, 1), spatial, 0);
    QxStdVector<GkBSplineCurve*> given;
    given.push_back(flat);
    given.push_back(spatial);
    QxFOIsOkay(given);
    QxKalyxTrimLoop2d loop(f.context, &f.surface);
    // Set-up accepts the mixed dimensions and takes both curves; it is the transfer that refuses
    // them.
    ASSERT_EQ(1000, loop.SetupTrimLoop(given));
    EXPECT_FALSE(loop.CheckDimension());
    GkTA<unsigned long> sizes(ctx);
    GkTA<GkBSplineCurve*> curves(ctx);
    GkTA<GkOrTy> orientations(ctx);
    EXPECT_EQ(1005, loop.TransferLoop(sizes, curves, orientations));
    EXPECT_EQ(0u, curves.GetSize());
    EXPECT_TRUE(loop.OwnsCurves()); // and deletes both with itself
}

TEST(TrimLoop, AnEmptyLoopIsSetUpAndTwoDimensional)
{
    Fixture f;
    QxKalyxTrimLoop2d loop(f.context, &f.surface);
    QxStdVector<GkBSplineCurve*> none;
    // The surface has not been set up here, so taking curves over doesn't depend on it.
    EXPECT_EQ(1000, loop.SetupTrimLoop(none));
    EXPECT_TRUE(loop.CheckDimension());
    // A missing curve is refused and nothing is taken.
    QxStdVector<GkBSplineCurve*> holed;
    GkBSplineCurve* line = nullptr;
    GkBSplineCurve::CreateLineSegment(ctx, 2, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), line, 0);
    holed.push_back(line);
    holed.push_back(nullptr);
    QxFOIsOkay(holed);
    QxKalyxTrimLoop2d other(f.context, &f.surface);
    // The valid curve comes before the null one, so the refusal must also leave that first curve
    // with the caller, who deletes it below.
    EXPECT_EQ(1006, other.SetupTrimLoop(holed));
    EXPECT_EQ(0u, other.GetCurves().size());
    delete line;
}

} // namespace

namespace {

// The outside library's routines as the face builder relies on them.
TEST(TrimSpx, CurveSimplificationInPlaceAndUnmeasurableAngles)
{
    double cosine = 0.0;
    point const zero = {0, 0, 0}, x = {1, 0, 0};
    // A zero vector has no direction, so the routine returns 1 instead of 0, and the cosine is not
    // to be used then.
    EXPECT_EQ(1, G_veccos(zero, x, &cosine));
    EXPECT_EQ(0, G_veccos(x, x, &cosine));
    EXPECT_DOUBLE_EQ(1.0, cosine);
    GkBSplineCurve* line = nullptr;
    GkBSplineCurve::CreateLineSegment(ctx, 3, GkVector3d(0, 0, 0), GkVector3d(2, 0, 0), line, 0);
    // Raising the degree keeps the shape of the line but gives the simplification something to
    // remove.
    ASSERT_EQ(1000, line->DegreeElevate(3));
    QxSpxStack workspace;
    curve* record = nullptr;
    ASSERT_EQ(1000, MakeRawCurve(workspace(), record));
    // The curve is first copied into a record of its own, because the next call writes its result
    // over its input and would otherwise change the data of line.
    ASSERT_EQ(0, U_curcop(line->GetQdNurbPointer(), record, workspace()));
    EXPECT_EQ(0, N_toocra(record, 1e-6, record, workspace())); // the same record in and out
    GkBSplineCurve* simpler = nullptr;
    ASSERT_EQ(1000, GkBSplineCurve::CreateFromSpxResult(ctx, 3, record, simpler));
    GkVector3d a, b;
    ASSERT_EQ(1000, simpler->GetEnds(a, b, nullptr, nullptr));
    EXPECT_EQ(GkVector3d(2, 0, 0), b);
    delete simpler;
    delete line;
}

TEST(TrimSurface, SmallUVStepsAndCollapsedSegments)
{
    Fixture plane;
    ASSERT_EQ(1000, plane.surface.SetupSurface(Plane())); // [0, 4] x [0, 3]
    double small = 0;
    ASSERT_EQ(1000, GetSmallUV(plane.surface.GetSurface(), 1e-3, small));
    // The smaller side gives 3 / 1000 = 0.003 and the tolerance gives 0.001 / 1 = 0.001, so the
    // side decides.
    EXPECT_DOUBLE_EQ(0.003, small); // max(3 / 1000, tolerance / speed 1)
    bool collapsed = true;
    ASSERT_EQ(1000, PrimitiveCheckForSingularity(plane.surface.GetSurface(), GkVector2d(0, 0), GkVector2d(1, 0), 1e-3,
                                                 collapsed));
    EXPECT_TRUE(collapsed); // an ordinary segment: its middle is near its ends
    Fixture pole;
    ASSERT_EQ(1000, pole.surface.SetupSurface(Bilinear(GkVector3d(0, 0, 0), GkVector3d(0, 0, 0), GkVector3d(-1, 1, 0),
                                                       GkVector3d(1, 1, 0))));
    ASSERT_EQ(1000, GetSmallUV(pole.surface.GetSurface(), 1e-3, small));
    EXPECT_DOUBLE_EQ(0.001, small); // a collapsed side: a thousandth of the smaller side
    double d = 0;
    ASSERT_EQ(1000, pole.surface.FindDistanceToSingularity(GkVector3d(0, 0.5, 0), d));
    EXPECT_DOUBLE_EQ(0.5, d);
    // A late pole along v = 1 from u = 0.2 to 0.3; a point-like or slanted segment is no pole.
    EXPECT_EQ(1001, pole.surface.NoteSingularity(GkVector2d(0.5, 0.5), GkVector2d(0.5, 0.5)));
    EXPECT_EQ(1001, pole.surface.NoteSingularity(GkVector2d(0.1, 0.1), GkVector2d(0.5, 0.5)));
    EXPECT_FALSE(pole.surface.WereLateSingularitiesFound());
    ASSERT_EQ(1000, pole.surface.NoteSingularity(GkVector2d(0.2, 1), GkVector2d(0.3, 1)));
    EXPECT_TRUE(pole.surface.WereLateSingularitiesFound());
    // The late pole joins the one found at set-up and doesn't replace it.
    EXPECT_EQ(2, pole.surface.EndSingularities() - pole.surface.BeginSingularities());
}

TEST(TrimLoop, IsoRectanglesAndSmallTolerances)
{
    Fixture f; // 3D tolerance 1e-3
    // The domain is 2000 wide because the first loop reaches u = 1000, far outside the 4 x 3 plane
    // used elsewhere.
    ASSERT_EQ(1000, f.surface.SetupSurface(new (ctx) GkPlane(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0),
                                                              GkVector3d(0, 1, 0), GkVector2d(1, 1),
                                                              GkExtent2d(GkVector2d(0, 0), GkVector2d(2000, 2000)))));
    // The first two loops are both rectangles with a side of 10, but only the one with sides of
    // 1000 raises the tolerance. In the third, the side from (10, 10) to (0, 9) is slanted, so it
    // is no iso rectangle.
    struct Case {
        std::vector<GkVector3d> corners;
        bool rectangle;
        double tolerance; // after CheckForSmallTolerance
    } const cases[] = {
        {{GkVector3d(0, 0, 0), GkVector3d(1000, 0, 0), GkVector3d(1000, 10, 0), GkVector3d(0, 10, 0)}, true, 1e-2},
        {{GkVector3d(0, 0, 0), GkVector3d(10, 0, 0), GkVector3d(10, 10, 0), GkVector3d(0, 10, 0)}, true, 1e-3},
        {{GkVector3d(0, 0, 0), GkVector3d(10, 0, 0), GkVector3d(10, 10, 0), GkVector3d(0, 9, 0)}, false, 1e-3},
    };
    for (Case const& c : cases) {
        // The cases share one context, so the 0.01 left by the first would otherwise carry over
        // into the second.
        f.context.OverrideTolerance3d(1e-3);
        QxStdVector<GkBSplineCurve*> sides;
        for (size_t i = 0; i < c.corners.size(); ++i) {
            GkBSplineCurve* side = nullptr;
            // The modulo closes the loop: side 3 runs from corner 3 back to corner 0.
            GkBSplineCurve::CreateLineSegment(ctx, 2, c.corners[i], c.corners[(i + 1) % c.corners.size()], side, 0);
            sides.push_back(side);
        }
        QxFOIsOkay(sides);
        QxKalyxTrimLoop2d loop(f.context, &f.surface);
        ASSERT_EQ(1000, loop.SetupTrimLoop(sides));
        EXPECT_EQ(c.rectangle, loop.TestForIsoRectangle());
        ASSERT_EQ(1000, loop.CheckForSmallTolerance());
        EXPECT_DOUBLE_EQ(c.tolerance, f.context.GetTolerance3d());
        GkExtent2d box;
        ASSERT_EQ(1000, loop.Bounds(box));
        EXPECT_EQ(c.corners[2].x, box.GetMax().x);
    }
    // The logger collects over the three cases, so a count of 1 also shows that the last two
    // logged no such message.
    EXPECT_EQ(1, f.logger.Count("Bumping 3D tolerance from 0.001 to 0.01 for this trimmed surface", 1));
}

} // namespace

namespace {

// A B-spline surface cut to a box: the same points over the smaller window.
TEST(TrimSurface, ABSplineSurfaceCutToABox)
{
    // The corner heights 0, 1, 0 and 2 make the patch twisted, with z = u(1 + v), so a mix-up of u
    // and v in the cut would show. No fixture takes this patch, so the pointer here owns it.
    QxStdAutoPtr<GkBSplineSurface> patch(
        Bilinear(GkVector3d(0, 0, 0), GkVector3d(4, 0, 1), GkVector3d(0, 3, 0), GkVector3d(4, 3, 2)));
    GkExtent2d box(GkVector2d(0.25, 0.0), GkVector2d(0.75, 0.5));
    GkBSplineSurface* cut = nullptr;
    GkContext& context = const_cast<GkContext&>(ctx);
    ASSERT_EQ(1000, QxTrimWithDomain(context, patch.get(), box, cut));
    QxStdAutoPtr<GkBSplineSurface> held(cut);
    // The cut's own domain is asked for and not assumed to equal the box. Points are matched by
    // fraction: i = j = 1 is (0.5, 0.25) in the patch, the point (2, 0.75, 0.625).
    GkExtent2d const D = cut->GetNaturalUVDomain();
    for (int i = 0; i <= 2; ++i)
        for (int j = 0; j <= 2; ++j) {
            GkVector3d a, b;
            ASSERT_EQ(1000, cut->EvaluatePoint(D.Evaluate(i / 2.0, j / 2.0), a));
            ASSERT_EQ(1000, patch->EvaluatePoint(box.Evaluate(i / 2.0, j / 2.0), b));
            EXPECT_NEAR(0.0, (a - b).Length(), 1e-12);
        }
    GkVector3d corner;
    // The grid compares the two surfaces with each other; this corner is checked against a value
    // worked out by hand, z = 0.25 x (1 + 0) = 0.25 at x = 4 x 0.25 = 1.
    ASSERT_EQ(1000, cut->EvaluatePoint(D.GetMin(), corner));
    EXPECT_NEAR(0.0, (corner - GkVector3d(1, 0, 0.25)).Length(), 1e-12);
}

} // namespace
