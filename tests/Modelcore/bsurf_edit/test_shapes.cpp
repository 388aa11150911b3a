// Analytic patches, revolutions, ruled, swept and swung surfaces, and the
// shape tests of B-spline surfaces.

#include "BSurfEditSupport.h"

#include "GkExtent3d.h"
#include "GkPlane.h"

#include <cmath>

using namespace bsurf_edit;

namespace {

// Builds surfaces through the static creators of GkBSplineSurface and compares evaluated points,
// knot counts, net points and status codes with values known from geometry. A creator hands its
// surface out through its last or a late argument, the test samples it with At or Sample, and then
// deletes it. Refusals are checked by status code and, in several tests, by what a ReportCapture
// alive during the call has collected. Calls that later lines depend on use ASSERT, so a failed
// creation ends the test before a null surface is evaluated.
class BSurfShapes : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so no test sees a context used by another. It
    // is destroyed after the test body, hence after the surfaces the body deletes.
    GkContext ctx{1000, 200, 200, 200};
};

// Distance from the z axis, with z ignored: (2, 0, 3) gives 2. It says something about a cylinder
// or cone only when its axis is the z axis, which holds for the surfaces measured with it here.
double Radius(GkVector3d const& p)
{
    return std::sqrt(p.x * p.x + p.y * p.y);
}

// Counts knot values without their multiplicities, so a direction with n spans gives n + 1. A
// quarter arc in one span gives 2, a full circle in four spans gives 5.
unsigned long Distinct(GkBSplineSurface const& s, GkSurfParamType dir)
{
    GkTA<double> knots(0, nullptr, 0);
    s.GetKnots(dir, knots, nullptr);
    return knots.GetSize();
}

} // namespace

// ---- analytic patches -------------------------------------------------------------

TEST_F(BSurfShapes, ConePatchRunsArcsInVAndRulingsInU)
{
    GkBSplineSurface* s = nullptr;
    ASSERT_EQ(1000, GkBSplineSurface::CreateConePatch(ctx, GkAxis2Placement(), 1.0, 2.0, 0.0, 90.0, 3.0,
                                                      GK_NURB_CIRCLE_QUADRATIC, s));
    EXPECT_EQ(GK_BSPLINE_SURFACE_FORM_CONE, s->GetBSplineSurfaceForm());
    EXPECT_EQ(1UL, s->GetDegree(GK_SURF_PARAM_U));
    // Radii 1 and 2 with height 3: the rulings are straight, so half way in u the radius is (1 +
    // 2) / 2 = 1.5 at whichever v is taken. The values of v include points between the ends, where
    // a wrong weight would pull the arc off its circle.
    for (double v : {0.0, 0.3, 0.8, 1.0}) {
        GkVector3d const bottom = At(*s, 0.0, v), top = At(*s, 1.0, v), mid = At(*s, 0.5, v);
        EXPECT_NEAR(1.0, Radius(bottom), 1e-12);
        EXPECT_NEAR(0.0, bottom.z, 1e-12);
        EXPECT_NEAR(2.0, Radius(top), 1e-12);
        EXPECT_NEAR(3.0, top.z, 1e-12);
        EXPECT_NEAR(1.5, Radius(mid), 1e-12);
        // The arc covers 0 to 90 degrees, so x and y may not go negative. The small allowance is
        // for rounding at the ends, where one of them is zero.
        EXPECT_GE(bottom.x, -1e-12);
        EXPECT_GE(bottom.y, -1e-12);
    }
    ExpectNear(At(*s, 0.0, 0.0), GkVector3d(1, 0, 0), 1e-12);
    ExpectNear(At(*s, 0.0, 1.0), GkVector3d(0, 1, 0), 1e-12);
    delete s;
    // Equal radii turn the cone into a cylinder, and the form flag has to follow. The negative
    // height sends the u = 1 edge to z = -2 instead of being refused.
    ASSERT_EQ(1000, GkBSplineSurface::CreateConePatch(ctx, GkAxis2Placement(), 1.5, 1.5, 0.0, 90.0, -2.0,
                                                      GK_NURB_CIRCLE_QUINTIC, s));
    EXPECT_EQ(GK_BSPLINE_SURFACE_FORM_CYLINDER, s->GetBSplineSurfaceForm());
    EXPECT_NEAR(-2.0, At(*s, 1.0, 0.4).z, 1e-12);
    EXPECT_NEAR(1.5, Radius(At(*s, 0.7, 0.4)), 1e-12);
    delete s;
}

// The expected count is the number of arc spans plus one. Equal angles such as 30 and 30 mean a
// full turn, four spans and 5 knots. An end below the start wraps: 300 to 60 sweeps 120 degrees,
// two spans and 3 knots. A span may slightly exceed 90 degrees: 91 still fits in one, 91.5 needs
// two, 271 fits in three and 272 needs four.
TEST_F(BSurfShapes, ConePatchArcSpans)
{
    struct Case {
        double start, end;
        unsigned long distinct;
    } const cases[] = {{30, 30, 5}, {300, 60, 3}, {0, 91, 2}, {0, 91.5, 3}, {0, 181, 3}, {0, 271, 4}, {0, 272, 5}};
    for (auto const& c : cases) {
        SCOPED_TRACE(c.end);
        GkBSplineSurface* s = nullptr;
        ASSERT_EQ(1000, GkBSplineSurface::CreateConePatch(ctx, GkAxis2Placement(), 1.0, 1.0, c.start, c.end, 1.0,
                                                          GK_NURB_CIRCLE_QUADRATIC, s));
        EXPECT_EQ(c.distinct, Distinct(*s, GK_SURF_PARAM_V));
        delete s;
    }
    // 300 to 60 passes through angle 0 half way.
    GkBSplineSurface* s = nullptr;
    ASSERT_EQ(1000, GkBSplineSurface::CreateConePatch(ctx, GkAxis2Placement(), 1.0, 1.0, 300, 60, 1.0,
                                                      GK_NURB_CIRCLE_QUADRATIC, s));
    // The sweep of 120 degrees splits into two equal spans of 60, so v = 0.5 is the joint between
    // them, at 300 + 60 = 360 degrees.
    ExpectNear(At(*s, 0.0, 0.5), GkVector3d(1, 0, 0), 1e-12);
    delete s;
}

TEST_F(BSurfShapes, ConePatchApexAndRefusals)
{
    GkBSplineSurface* s = nullptr;
    // A zero first radius is accepted and shrinks the whole u = 0 edge to the origin. Evaluation
    // there must still return the point for each v, although the edge has no length.
    ASSERT_EQ(1000, GkBSplineSurface::CreateConePatch(ctx, GkAxis2Placement(), 0.0, 2.0, 0.0, 120.0, 2.0,
                                                      GK_NURB_CIRCLE_QUADRATIC, s));
    for (double v : {0.0, 0.5, 1.0})
        ExpectNear(At(*s, 0.0, v), GkVector3d(0, 0, 0), 1e-12);
    // The apex row is the collapsed u-start boundary.
    unsigned long first = 0, second = 0;
    ASSERT_EQ(1000, s->TestDegenerate(1e-9, first, second));
    EXPECT_EQ(1UL, first);
    EXPECT_EQ(1UL, second);
    {
        ReportCapture capture;
        // Along the collapsed edge the derivative in v is zero, so the two corners on it have no
        // normal from the partial derivatives. The check answers 1023 and reports it once.
        EXPECT_EQ(1023, s->TestCornerNormals(1e-9));
        EXPECT_EQ(1, capture.Count(1023));
    }
    delete s;

    // Each row spoils one argument of an otherwise good call: a negative radius at either end, a
    // start below 0, an end above 360, or a parametrization value of 2. The last is kept as an int
    // so that it can be cast to the enumeration.
    struct Bad {
        double r1, r2, start, end;
        int param;
    } const bad[] = {{-1, 1, 0, 90, 0}, {1, -1, 0, 90, 0}, {1, 1, -1, 90, 0}, {1, 1, 0, 361, 0}, {1, 1, 0, 90, 2}};
    for (auto const& b : bad) {
        // A new capture for each row starts counting from nothing, so the two reports expected
        // below belong to that row's call alone.
        ReportCapture capture;
        GkBSplineSurface* none = nullptr;
        EXPECT_EQ(1007, GkBSplineSurface::CreateConePatch(ctx, GkAxis2Placement(), b.r1, b.r2, b.start, b.end, 1.0,
                                                          (GkNurbCircleParam)b.param, none));
        EXPECT_EQ(nullptr, none);
        EXPECT_EQ(2, capture.Count(1007));
    }
    ReportCapture capture;
    // A zero radius at one end is an apex and was accepted above. With both radii zero only a
    // piece of the axis is left, and the answer is 1001, not the 1007 given for arguments out of
    // range.
    EXPECT_EQ(1001, GkBSplineSurface::CreateConePatch(ctx, GkAxis2Placement(), 0.0, 0.0, 0.0, 90.0, 1.0,
                                                      GK_NURB_CIRCLE_QUADRATIC, s));
}

TEST_F(BSurfShapes, CylinderAndConeThroughABox)
{
    GkAxis2Placement placement;
    // The origin lies at z = 5, well away from the box around z = 0. The height range checked
    // below can therefore only come from the box and not from the placement's origin.
    placement.SetCanonical(GkVector3d(0, 0, 5), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0));
    GkExtent3d const box(GkVector3d(-1, -1, -1), GkVector3d(1, 1, 1));
    // Half the box diagonal: edges of length 2 give sqrt(4 + 4 + 4) = 2 sqrt(3). The patch reaches
    // this far to either side of the box centre along the axis, so it spans the box whatever the
    // axis direction.
    double const R = std::sqrt(3.0);
    GkBSplineSurface* s = nullptr;
    // The parameters are swapped against CreateConePatch: here the arcs run in u and the straight
    // lines in v. Code that takes a surface from either creator must not assume one layout.
    ASSERT_EQ(1000, GkBSplineSurface::CreateCylinderThroughBox(ctx, placement, 4.0, 0.0, 360.0,
                                                               GK_NURB_CIRCLE_QUADRATIC, box, s));
    EXPECT_EQ(GK_BSPLINE_SURFACE_FORM_CYLINDER, s->GetBSplineSurfaceForm());
    // Arcs in u, the height (the box diagonal) in v, centred on the box.
    for (double u : {0.0, 0.4, 0.9}) {
        EXPECT_NEAR(-R, At(*s, u, 0.0).z, 1e-12);
        EXPECT_NEAR(R, At(*s, u, 1.0).z, 1e-12);
        EXPECT_NEAR(4.0, Radius(At(*s, u, 0.3)), 1e-12);
    }
    delete s;

    // Apex at z = -1 (radius 1 at the origin, 45 degrees): a box about the
    // apex starts the patch at the apex.
    ASSERT_EQ(1000, GkBSplineSurface::CreateConeThroughBox(ctx, GkAxis2Placement(), 1.0, 45.0, 0.0, 180.0,
                                                           GK_NURB_CIRCLE_QUADRATIC,
                                                           GkExtent3d(GkVector3d(-1, -1, -2), GkVector3d(1, 1, 0)), s));
    // The box centre is (0, 0, -1), the apex itself. Half a diagonal below it would be z = -1 -
    // sqrt(3), on the other side of the apex, so the patch is cut off at z = -1 and its v = 0 edge
    // collapses to that point.
    for (double u : {0.0, 0.5, 1.0})
        ExpectNear(At(*s, u, 0.0), GkVector3d(0, 0, -1), 1e-12);
    GkVector3d const top = At(*s, 0.3, 1.0);
    // At 45 degrees the radius grows as fast as z, from 0 at z = -1, so it equals z + 1. The upper
    // end is not cut and keeps its full reach, z = -1 + sqrt(3).
    EXPECT_NEAR(Radius(top), top.z + 1.0, 1e-12);
    EXPECT_NEAR(top.z, -1.0 + R, 1e-12);
    delete s;
    // Cleared after the delete so that the last check of this test shows that neither refused call
    // handed out a surface.
    s = nullptr;
    ReportCapture capture;
    EXPECT_EQ(1001, GkBSplineSurface::CreateConeThroughBox(ctx, GkAxis2Placement(), 1.0, 0.0, 0.0, 90.0,
                                                           GK_NURB_CIRCLE_QUADRATIC, box, s));
    // The box is centred at z = -11 and reaches sqrt(3) along the axis, to about -9.27. That is
    // wholly below the apex at z = -1, so no part of the cone is left to build and the call
    // answers 1001. The call before it fails for its zero angle.
    EXPECT_EQ(1001, GkBSplineSurface::CreateConeThroughBox(ctx, GkAxis2Placement(), 1.0, 45.0, 0.0, 90.0,
                                                           GK_NURB_CIRCLE_QUADRATIC,
                                                           GkExtent3d(GkVector3d(-1, -1, -12), GkVector3d(1, 1, -10)),
                                                           s));
    EXPECT_EQ(nullptr, s);
}

TEST_F(BSurfShapes, BilinearPatchInterpolatesItsCorners)
{
    // Corner order is u first: p[1] is the corner at u = 1, v = 0 and p[2] the one at u = 0, v =
    // 1. The corners are not coplanar and not symmetric, so exchanging the two directions would
    // change the sampled points.
    GkVector3d const p[4] = {GkVector3d(0, 0, 0), GkVector3d(2, 0, 1), GkVector3d(0, 3, 0), GkVector3d(2, 3, -1)};
    GkBSplineSurface* s = nullptr;
    ASSERT_EQ(1000, GkBSplineSurface::CreateBilinearSurface(ctx, p[0], p[1], p[2], p[3], s));
    // The tolerance is zero because a corner of the patch is a control point, which evaluation has
    // to return unchanged.
    ExpectNear(At(*s, 0, 0), p[0], 0.0);
    ExpectNear(At(*s, 1, 0), p[1], 0.0);
    ExpectNear(At(*s, 0, 1), p[2], 0.0);
    ExpectNear(At(*s, 1, 1), p[3], 0.0);
    // Bilinear: S(u, v) = (1-u)(1-v)p0 + u(1-v)p1 + (1-u)v p2 + uv p3.
    double const u = 0.3, v = 0.8;
    // For u = 0.3 and v = 0.8 the weights are 0.14, 0.06, 0.56 and 0.24, which add up to 1. The
    // point is (0.6, 2.4, -0.18), its z coming from 0.06 * 1 - 0.24 * 1.
    GkVector3d const expected = (1 - u) * (1 - v) * p[0] + u * (1 - v) * p[1] + (1 - u) * v * p[2] + u * v * p[3];
    ExpectNear(At(*s, u, v), expected, 1e-12);
    EXPECT_EQ(GK_BSPLINE_SURFACE_FORM_GENERAL, s->GetBSplineSurfaceForm());
    EXPECT_EQ(1000, s->TestCornerNormals(1e-9));
    delete s;
    // Collinear corners still make a patch.
    ASSERT_EQ(1000, GkBSplineSurface::CreateBilinearSurface(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0),
                                                             GkVector3d(2, 0, 0), GkVector3d(3, 0, 0), s));
    delete s;
}

TEST_F(BSurfShapes, LinearSweepMovesTheProfile)
{
    GkBSplineCurve* profile = Cubic(ctx, {GkVector3d(0, 0, 0), GkVector3d(1, 2, 0), GkVector3d(2, -1, 1),
                                          GkVector3d(3, 0, 0)});
    GkBSplineSurface* s = nullptr;
    ASSERT_EQ(1000, GkBSplineSurface::CreateLinearSweep(ctx, *profile, GkVector3d(0, 0, 3), s));
    // The sweep runs in u and the profile keeps its own parameter in v: u = 0 is the profile
    // itself, u = 1 the profile moved by the whole vector. Both edges are compared at equal
    // parameter, so a reparametrized copy would fail.
    for (double t : {0.0, 0.25, 0.6, 1.0}) {
        GkVector3d p;
        ASSERT_EQ(1000, profile->EvaluatePoint(t, p));
        ExpectNear(At(*s, 0.0, t), p, 1e-12);
        ExpectNear(At(*s, 1.0, t), p + GkVector3d(0, 0, 3), 1e-12);
    }
    delete s;
    s = nullptr;
    ReportCapture capture;
    // The vector is not exactly zero, yet a length of 1e-13 counts as no direction and is refused
    // with 1007.
    EXPECT_EQ(1007, GkBSplineSurface::CreateLinearSweep(ctx, *profile, GkVector3d(1e-13, 0, 0), s));
    EXPECT_EQ(nullptr, s);
    delete profile;
}

// ---- revolutions and spheres ------------------------------------------------------

TEST_F(BSurfShapes, RevolvingASegmentGivesACylinder)
{
    GkBSplineCurve* line = Segment(ctx, GkVector3d(2, 0, 0), GkVector3d(2, 0, 3));
    // An angle of 0 stands for a full turn, so it must give the same 5 distinct knots as 360,
    // while 90 gives a single span and 2 knots. The axis vector has length 7 on purpose: only its
    // direction may count, not its size.
    for (double angle : {0.0, 360.0, 90.0}) {
        SCOPED_TRACE(angle);
        GkBSplineSurface* s = nullptr;
        ASSERT_EQ(1000, GkBSplineSurface::CreateSurfOfRevolution(ctx, line, GkVector3d(0, 0, 0), GkVector3d(0, 0, 7),
                                                                  angle, s, 0));
        EXPECT_EQ(GK_BSPLINE_SURFACE_FORM_REVOLUTION, s->GetBSplineSurfaceForm());
        // u runs around the axis, v along the profile.
        EXPECT_EQ(angle == 90.0 ? 2UL : 5UL, Distinct(*s, GK_SURF_PARAM_U));
        for (GkVector3d const& p : Sample(*s)) {
            EXPECT_NEAR(2.0, Radius(p), 1e-12);
            EXPECT_GE(p.z, -1e-12);
            EXPECT_LE(p.z, 3.0 + 1e-12);
        }
        GkExtent2d const d = s->GetNaturalUVDomain();
        // At the start of u the profile has not been turned yet, so the end of v there is the
        // segment's own end point. The check after it fixes the sense of rotation: (2, 0, 0)
        // turned by 90 degrees about +z arrives at (0, 2, 0), the right-handed way. Corners are
        // taken from the domain, not assumed to be 0 and 1.
        ExpectNear(At(*s, d.GetMin().x, d.GetMax().y), GkVector3d(2, 0, 3), 1e-12);
        if (angle == 90.0)
            ExpectNear(At(*s, d.GetMax().x, d.GetMin().y), GkVector3d(0, 2, 0), 1e-12);
        delete s;
    }
    // With the profile kept in u.
    GkBSplineSurface* s = nullptr;
    // The last argument chooses the layout. With 1 the straight profile, degree 1, lies in u and
    // the quadratic arcs, degree 2, in v; with 0 it is the other way round.
    ASSERT_EQ(1000, GkBSplineSurface::CreateSurfOfRevolution(ctx, line, GkVector3d(0, 0, 0), GkVector3d(0, 0, 1),
                                                              90.0, s, 1));
    EXPECT_EQ(1UL, s->GetDegree(GK_SURF_PARAM_U));
    EXPECT_EQ(2UL, s->GetDegree(GK_SURF_PARAM_V));
    delete s;
    s = nullptr;
    ReportCapture capture;
    EXPECT_EQ(1007, GkBSplineSurface::CreateSurfOfRevolution(ctx, line, GkVector3d(0, 0, 0), GkVector3d(0, 0, 0),
                                                              90.0, s, 0));
    GkBSplineCurve* onAxis = Segment(ctx, GkVector3d(0, 0, 0), GkVector3d(0, 0, 3));
    // A null axis is a bad argument and answers 1007. A profile lying wholly on a good axis is a
    // different case: each of its points would sweep nothing, and the answer is 1001.
    EXPECT_EQ(1001, GkBSplineSurface::CreateSurfOfRevolution(ctx, onAxis, GkVector3d(0, 0, 0), GkVector3d(0, 0, 1),
                                                              90.0, s, 0));
    EXPECT_EQ(nullptr, s);
    delete onAxis;
    delete line;
}

TEST_F(BSurfShapes, EachProfileRowIsTheArcOfItsOwnPoint)
{
    // Profiles whose first point lies off the axis, on it, or is an arc's;
    // with the profile kept in u, row j of the net is the arc that point j
    // of the profile sweeps (a point on the axis repeats).
    struct Case {
        // The end points a and b are used for the segment cases only. When arc is set they are
        // ignored and the profile is a quarter circle around O.
        char const* name;
        GkVector3d a, b;
        bool arc;
    } const cases[] = {
        {"off the axis", GkVector3d(2, 0, 0), GkVector3d(2, 0, 3), false},
        {"from the axis", GkVector3d(0, 0, 0), GkVector3d(2, 0, 3), false},
        {"slanted", GkVector3d(1, 0.5, -1), GkVector3d(3, -1, 2), false},
        {"quarter arc", GkVector3d(), GkVector3d(), true},
    };
    // The axis goes through a point off the origin and is tilted, so an error in the projection or
    // in the frame cannot hide behind zero coordinates.
    GkVector3d const O(0.25, -0.5, 1.0);
    GkVector3d D(0.1, 0.2, 1.0);
    // The projection onto the axis below multiplies by D twice and never divides by its length, so
    // D has to be a unit vector before the loop starts.
    ASSERT_EQ(1000, D.Unitize());
    for (Case const& c : cases)
        for (double angle : {360.0, 90.0, 250.0}) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(angle);
            GkBSplineCurve* profile = c.arc ? Arc(ctx, O, GkVector3d(1, 0, 0), GkVector3d(0, 0, 1), 1.5, 0.0, 90.0)
                                            : Segment(ctx, c.a, c.b);
            GkBSplineSurface* s = nullptr;
            ASSERT_EQ(1000, GkBSplineSurface::CreateSurfOfRevolution(ctx, profile, O, D, angle, s, 1));
            GkTA<GkVector3d> points(0, nullptr, 0);
            ASSERT_EQ(1000, profile->GetPolygon(profile->GetNaturalInterval(), points));
            qd_surface const* r = Rec(s);
            // The net stores the last index in each direction, not the count, hence the minus one
            // here and the <= in the loops over k.
            ASSERT_EQ((int)points.GetSize() - 1, r->net->last_u);
            for (unsigned long j = 0; j < points.GetSize(); ++j) {
                GkVector3d const& P = points[j];
                // F is the foot of P on the axis: the part of P - O along D, added to O. It is the
                // centre of the circle that P sweeps, and the distance from F to P is its radius.
                GkVector3d const F = O + ((P - O).Dot(D)) * D;
                double const radius = (P - F).Length();
                GkTA<GkVector3d> row(0, nullptr, 0);
                // Without a radius there is no direction from the axis to divide out, so the
                // expected row is simply the point repeated once for each column of the net.
                if (radius < 1e-12) {
                    for (int k = 0; k <= r->net->last_v; ++k)
                        row.Add(P);
                } else {
                    GkVector3d const X = (P - F) / radius;
                    // The product is the cross product, so X, Y and D form a right-handed frame
                    // and the arc from X towards Y turns the same way as the revolution. With D
                    // along z and X along x, Y is along y.
                    GkVector3d Y = D * X;
                    ASSERT_EQ(1000, Y.Unitize());
                    // The reference arc is built on its own from centre, frame, radius and angle.
                    // It must split into the same spans as the revolution, or the comparison of
                    // point counts below fails before any point is read.
                    GkBSplineCurve* own = Arc(ctx, F, X, Y, radius, 0.0, angle);
                    ASSERT_EQ(1000, own->GetPolygon(own->GetNaturalInterval(), row));
                    delete own;
                }
                ASSERT_EQ((int)row.GetSize() - 1, r->net->last_v);
                for (int k = 0; k <= r->net->last_v; ++k) {
                    qd_cpoint const& q = r->net->rows[j][k];
                    // Net points are stored multiplied by their weight, while GetPolygon gives
                    // plain points, so the weight is divided out first. A point (2, 2, -2) of
                    // weight 0.5 is held as (1, 1, -1). The sentinel marks a point without a
                    // weight, whose coordinates are already plain and must not be divided.
                    double const w = q.w == GK_NO_WEIGHT_SENTINEL ? 1.0 : q.w;
                    ExpectNear(GkVector3d(q.x / w, q.y / w, q.z / w), row[k], 1e-13);
                }
            }
            delete s;
            delete profile;
        }
}

TEST_F(BSurfShapes, ADomeCollapsesItsAxisRow)
{
    // A quarter circle from the pole (0, 0, 1) to the equator (1, 0, 0).
    GkBSplineCurve* arc = Arc(ctx, GkVector3d(0, 0, 0), GkVector3d(0, 0, 1), GkVector3d(1, 0, 0), 1.0, 0.0, 90.0);
    GkBSplineSurface* s = nullptr;
    ASSERT_EQ(1000, GkBSplineSurface::CreateSurfOfRevolution(ctx, arc, GkVector3d(0, 0, 0), GkVector3d(0, 0, 1),
                                                              360.0, s, 1));
    // A point of the dome is at distance 1 from the origin whatever its parameters, so the samples
    // need no reference surface. The check also covers samples at the pole, where the surface is
    // collapsed.
    for (GkVector3d const& p : Sample(*s))
        EXPECT_NEAR(1.0, p.Length(), 1e-12);
    // Profile in u: the first row is the pole repeated.
    qd_surface const* r = Rec(s);
    // The columns differ in weight but not in position, so the stored coordinates are divided by w
    // before being compared with (0, 0, 1).
    for (int j = 0; j <= r->net->last_v; ++j) {
        qd_cpoint const& c = r->net->rows[0][j];
        EXPECT_NEAR(0.0, c.x / c.w, 1e-12);
        EXPECT_NEAR(1.0, c.z / c.w, 1e-12);
    }
    delete s;
    delete arc;
}

TEST_F(BSurfShapes, SphereOctantFromThreeQuarterArcs)
{
    // The three quarter circles share the centre and run x to y, y to z and z to x, so each begins
    // where the one before ends and together they bound the octant with no negative coordinate.
    GkBSplineCurve* a = Arc(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), 1.0, 0.0, 90.0);
    GkBSplineCurve* b = Arc(ctx, GkVector3d(0, 0, 0), GkVector3d(0, 1, 0), GkVector3d(0, 0, 1), 1.0, 0.0, 90.0);
    GkBSplineCurve* c = Arc(ctx, GkVector3d(0, 0, 0), GkVector3d(0, 0, 1), GkVector3d(1, 0, 0), 1.0, 0.0, 90.0);
    GkTA<GkBSplineCurve*> arcs(0, nullptr, 0);
    arcs.Add(a);
    arcs.Add(b);
    arcs.Add(c);
    GkTA<GkCurve*> trims(0, nullptr, 0);
    GkTA<GkOrTy> orientations(0, nullptr, 0);
    GkBSplineSurface* s = nullptr;
    ASSERT_EQ(1000, GkBSplineSurface::CreateSphereFromArcs(ctx, arcs, 1e-6, trims, orientations, s));
    ASSERT_NE(nullptr, s);
    for (GkVector3d const& p : Sample(*s)) {
        EXPECT_NEAR(1.0, p.Length(), 1e-12);
        EXPECT_GE(p.x, -1e-12);
        EXPECT_GE(p.y, -1e-12);
        EXPECT_GE(p.z, -1e-12);
    }
    ASSERT_EQ(3UL, trims.GetSize());
    ASSERT_EQ(3UL, orientations.GetSize());
    // The loop chains: each oriented arc ends where the next begins.
    auto end = [&](unsigned long i, bool atEnd) {
        GkExtent1d const t = trims[i]->GetNaturalInterval();
        bool const forward = orientations[i] == 1;
        GkVector3d p;
        EXPECT_EQ(1000, trims[i]->EvaluatePoint(forward == atEnd ? t.GetMax() : t.GetMin(), p));
        return p;
    };
    // The index wraps, so the end of the third arc is also compared with the start of the first
    // and the loop is shown to close.
    for (unsigned long i = 0; i < 3; ++i)
        ExpectNear(end(i, true), end((i + 1) % 3, false), 1e-9);
    delete s;

    // Wrong counts and disagreeing radii are refused without a report.
    ReportCapture capture;
    // Shortening the array drops the pointer to c but does not delete the curve, which the test
    // still owns and deletes at the end.
    arcs.SetSize(2);
    EXPECT_EQ(1001, GkBSplineSurface::CreateSphereFromArcs(ctx, arcs, 1e-6, trims, orientations, s));
    // Its radius differs from the other two by 0.001, ten times the tolerance of 1e-4 passed
    // below, so the three arcs cannot lie on one sphere.
    GkBSplineCurve* bigger =
        Arc(ctx, GkVector3d(0, 0, 0), GkVector3d(0, 0, 1), GkVector3d(1, 0, 0), 1.001, 0.0, 90.0);
    arcs.Add(bigger);
    EXPECT_EQ(1001, GkBSplineSurface::CreateSphereFromArcs(ctx, arcs, 1e-4, trims, orientations, s));
    EXPECT_TRUE(capture.codes.empty());
    // The refused calls have to clear s themselves, since it was last set by the successful call
    // above.
    EXPECT_EQ(nullptr, s);
    delete bigger;
    delete a;
    delete b;
    delete c;
}

// ---- ruled, swept and swung surfaces ---------------------------------------------------

TEST_F(BSurfShapes, RuledSurfaceBetweenTwoLinesIsBilinear)
{
    GkVector3d const p0(0, 0, 0), p1(2, 0, 1), q0(0, 3, 0), q1(2, 3, -1);
    GkBSplineCurve* first = Segment(ctx, p0, p1);
    GkBSplineCurve* second = Segment(ctx, q0, q1);
    GkBSplineSurface* s = nullptr;
    // The direction argument names the parameter of the straight rulings. With V the two curves
    // run along u, the first at the start of v and the second at its end.
    ASSERT_EQ(1000, GkBSplineSurface::CreateRuledSurface(ctx, *first, *second, GK_SURF_PARAM_V, s));
    GkExtent2d const d = s->GetNaturalUVDomain();
    for (double a : Fractions())
        for (double b : Fractions()) {
            // The fractions are mapped into the surface's own domain, so the comparison with the
            // bilinear formula does not depend on the knots running from 0 to 1.
            GkVector2d const uv = d.Evaluate(a, b);
            GkVector3d const e = (1 - a) * (1 - b) * p0 + a * (1 - b) * p1 + (1 - a) * b * q0 + a * b * q1;
            ExpectNear(At(*s, uv.x, uv.y), e, 1e-12);
        }
    delete s;
    delete first;
    delete second;
}

TEST_F(BSurfShapes, RuledSurfaceContainsItsCurves)
{
    // A rational arc is paired with a polynomial cubic, so degree, knots and weights of the curves
    // all differ and have to be made compatible without moving either curve.
    GkBSplineCurve* first = Arc(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), 1.0, 0.0, 180.0);
    GkBSplineCurve* second = Cubic(ctx, {GkVector3d(1, 0, 2), GkVector3d(1, 1, 2), GkVector3d(-1, 2, 2.5),
                                         GkVector3d(-1, 0, 2)});
    // Both creators get the same curves and must pass the same checks, so a change to one that is
    // missing from the other shows up here.
    for (int safe = 0; safe < 2; ++safe) {
        GkBSplineSurface* s = nullptr;
        if (safe)
            ASSERT_EQ(1000, GkBSplineSurface::CreateRuledSurfaceSafe(ctx, *first, *second, GK_SURF_PARAM_V, s));
        else
            ASSERT_EQ(1000, GkBSplineSurface::CreateRuledSurface(ctx, *first, *second, GK_SURF_PARAM_V, s));
        GkExtent2d const d = s->GetNaturalUVDomain();
        for (double t : {0.0, 0.2, 0.5, 0.9, 1.0}) {
            GkVector3d a, b;
            ASSERT_EQ(1000, first->EvaluatePoint(t, a));
            ASSERT_EQ(1000, second->EvaluatePoint(t, b));
            // The surface is read at the same fraction of its u range as the curve parameter t.
            // The creator must therefore keep the curves' own parametrization, not just their
            // shape.
            double const u = d.GetMin().x + t * (d.GetMax().x - d.GetMin().x);
            ExpectNear(At(*s, u, d.GetMin().y), a, 1e-9);
            ExpectNear(At(*s, u, d.GetMax().y), b, 1e-9);
        }
        delete s;
    }
    delete first;
    delete second;
}

TEST_F(BSurfShapes, SweptSurfaceCarriesItsProfileAlongTheTrajectory)
{
    GkBSplineCurve* profile = Segment(ctx, GkVector3d(0, 0, 0), GkVector3d(0, 0, 1));
    GkBSplineCurve* trajectory = Cubic(ctx, {GkVector3d(0, 0, 0), GkVector3d(1, 1, 0), GkVector3d(2, -1, 0),
                                             GkVector3d(3, 0, 0)});
    GkBSplineSurface* s = nullptr;
    // The flag 1 asks for the purely translational sweep and 0, further down, for the one with a
    // moving frame. Only the first has the simple closed form used in the loop.
    ASSERT_EQ(1000, GkBSplineSurface::CreateSweptSurface(ctx, profile, trajectory, nullptr, 1, 1e-4, s));
    // Translational: S(u, v) = T(u) + C(v) - T(0), so it holds both curves.
    for (double u : {0.0, 0.3, 0.7, 1.0})
        for (double v : {0.0, 0.4, 1.0}) {
            GkVector3d t, c, t0;
            ASSERT_EQ(1000, trajectory->EvaluatePoint(u, t));
            ASSERT_EQ(1000, profile->EvaluatePoint(v, c));
            ASSERT_EQ(1000, trajectory->EvaluatePoint(0.0, t0));
            ExpectNear(At(*s, u, v), t + c - t0, 1e-12);
        }
    delete s;
    s = nullptr;
    // The framed sweep starts with the profile at the trajectory's start.
    ASSERT_EQ(1000, GkBSplineSurface::CreateSweptSurface(ctx, profile, trajectory, nullptr, 0, 1e-4, s));
    ASSERT_NE(nullptr, s);
    delete s;
    s = nullptr;
    ReportCapture capture;
    // A missing profile is answered with 1006, apart from the 1001 and 1007 used for unsuitable
    // geometry or values elsewhere.
    EXPECT_EQ(1006, GkBSplineSurface::CreateSweptSurface(ctx, nullptr, trajectory, nullptr, 1, 1e-4, s));
    EXPECT_EQ(nullptr, s);
    delete profile;
    delete trajectory;
}

TEST_F(BSurfShapes, SwungSurfaceOfAVerticalLineAboutACircleIsACylinder)
{
    GkBSplineCurve* profile = Segment(ctx, GkVector3d(1, 0, 0), GkVector3d(1, 0, 2));
    GkBSplineCurve* trajectory = Arc(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), 1.0, 0, 360);
    GkBSplineSurface* s = nullptr;
    // The profile's distance from the axis scales the trajectory: distance 1, circle radius 1 and
    // scale 1.0 multiply to a radius of 1. The height comes from the profile alone, so z stays
    // between 0 and 2.
    ASSERT_EQ(1000, GkBSplineSurface::CreateSwungSurface(ctx, profile, trajectory, 1.0, s));
    for (GkVector3d const& p : Sample(*s)) {
        EXPECT_NEAR(1.0, Radius(p), 1e-9);
        EXPECT_GE(p.z, -1e-12);
        EXPECT_LE(p.z, 2.0 + 1e-12);
    }
    delete s;
    delete profile;
    delete trajectory;
}

TEST_F(BSurfShapes, TrimmedPlaneFromRuled)
{
    // Two facing segments of equal length: the rectangle itself, no trims.
    GkBSplineCurve* a = Segment(ctx, GkVector3d(0, 0, 0), GkVector3d(2, 0, 0));
    GkBSplineCurve* b = Segment(ctx, GkVector3d(0, 1, 0), GkVector3d(2, 1, 0));
    GkTA<GkCurve*> trims(0, nullptr, 0);
    GkTA<GkOrTy> orientations(0, nullptr, 0);
    GkBSplineSurface* s = nullptr;
    ASSERT_EQ(1000, GkBSplineSurface::CreateTrimmedPlaneFromRuled(ctx, *a, *b, trims, orientations, s));
    EXPECT_EQ(0UL, trims.GetSize());
    // The first segment becomes the v = 0 edge and the second the v = 1 edge, each keeping its
    // direction in u.
    ExpectNear(At(*s, 0, 0), GkVector3d(0, 0, 0), 1e-12);
    ExpectNear(At(*s, 1, 0), GkVector3d(2, 0, 0), 1e-12);
    ExpectNear(At(*s, 0, 1), GkVector3d(0, 1, 0), 1e-12);
    ExpectNear(At(*s, 1, 1), GkVector3d(2, 1, 0), 1e-12);
    delete s;
    delete b;

    // Different lengths: a square plane patch trimmed by the ruled boundary.
    b = Segment(ctx, GkVector3d(0, 1, 0), GkVector3d(3, 1, 0));
    s = nullptr;
    {
        ReportCapture capture;
        ASSERT_EQ(1000, GkBSplineSurface::CreateTrimmedPlaneFromRuled(ctx, *a, *b, trims, orientations, s))
            << capture.Text();
    }
    // One trim for each side of the ruled region: the two segments and the two lines that join
    // their ends.
    ASSERT_EQ(4UL, trims.GetSize());
    for (GkVector3d const& p : Sample(*s))
        EXPECT_NEAR(0.0, p.z, 1e-12);
    // The patch has to overhang the trimmed region, so its corners lie beyond x = 0 and beyond x =
    // 3, the end of the longer segment.
    GkVector3d p00 = At(*s, 0, 0), p11 = At(*s, 1, 1);
    EXPECT_LT(p00.x, 0.0);
    EXPECT_GT(p11.x, 3.0);
    // The trims belong to the caller and are deleted one by one; clearing the arrays afterwards
    // keeps the next call from starting with pointers to deleted curves.
    for (unsigned long i = 0; i < trims.GetSize(); ++i)
        delete trims[i];
    trims.RemoveAll();
    orientations.RemoveAll();
    delete s;
    delete b;

    // A skew second segment: no common plane.
    b = Segment(ctx, GkVector3d(0, 1, 0), GkVector3d(3, 1, 0.5));
    s = nullptr;
    EXPECT_EQ(1001, GkBSplineSurface::CreateTrimmedPlaneFromRuled(ctx, *a, *b, trims, orientations, s));
    EXPECT_EQ(nullptr, s);
    delete b;
    delete a;
}

// ---- shape tests ----------------------------------------------------------------------------

TEST_F(BSurfShapes, ParallelToVector)
{
    GkBSplineSurface* s = nullptr;
    ASSERT_EQ(1000, GkBSplineSurface::CreateBilinearSurface(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0),
                                                             GkVector3d(0, 0, 1), GkVector3d(1, 0, 1), s));
    // The patch lies in the xz plane with its edges along x and z. Length and sign of the vector
    // do not matter, but lying in the plane is not enough: (1, 0, 1) runs along neither set of
    // control lines and answers 0.
    struct Case {
        GkVector3d v;
        int answer;
    } const cases[] = {{GkVector3d(0, 0, 5), 1}, {GkVector3d(0, 0, -1), 1}, {GkVector3d(1, 0, 0), 1},
                       {GkVector3d(0, 1, 0), 0}, {GkVector3d(1, 0, 1), 0}};
    for (auto const& c : cases)
        EXPECT_EQ(c.answer, s->IsParallelToVector(c.v)) << c.v.x << " " << c.v.y << " " << c.v.z;
    ReportCapture capture;
    // A zero vector has no direction. The answer is the plain 0 of a non-parallel vector, so only
    // the report of 1007 tells the two apart.
    EXPECT_EQ(0, s->IsParallelToVector(GkVector3d(0, 0, 0)));
    EXPECT_GE(capture.Count(1007), 1);
    delete s;

    // Coincident leading points spoil the rows: the columns answer.
    ASSERT_EQ(1000, GkBSplineSurface::CreateBilinearSurface(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0),
                                                             GkVector3d(0, 0, 0), GkVector3d(2, 0, 0), s));
    // The first and third corners are both the origin, so the step in v at u = 0 is zero. The
    // steps in u are (1, 0, 0) and (2, 0, 0), both along x, and they decide the answer.
    EXPECT_EQ(1, s->IsParallelToVector(GkVector3d(1, 0, 0)));
    EXPECT_EQ(0, s->IsParallelToVector(GkVector3d(0, 0, 1)));
    delete s;

    // A cylinder is an extrusion along its axis only.
    GkBSplineSurface* cylinder = Cylinder(ctx, 1.0, 2.0);
    EXPECT_EQ(1, cylinder->IsParallelToVector(GkVector3d(0, 0, 1)));
    EXPECT_EQ(0, cylinder->IsParallelToVector(GkVector3d(1, 0, 0)));
    delete cylinder;
}

TEST_F(BSurfShapes, FilletRecognition)
{
    // A constant-radius patch with arcs running in v: sections of constant u.
    for (double height : {2.0, -2.0}) {
        GkBSplineSurface* s = nullptr;
        ASSERT_EQ(1000, GkBSplineSurface::CreateConePatch(ctx, GkAxis2Placement(), 1.0, 1.0, 0.0, 90.0, height,
                                                          GK_NURB_CIRCLE_QUADRATIC, s));
        // The outputs start with values the test does not expect, such as 7, 99 and the wrong
        // direction, so a value left unwritten by the call is noticed.
        int isFillet = 0, convex = 7;
        unsigned long kind = 99, variation = 99;
        GkSurfParamType direction = GK_SURF_PARAM_V;
        ASSERT_EQ(1000, s->TestForFilletSurface(ctx, 1e-6, isFillet, kind, variation, direction, convex));
        EXPECT_EQ(1, isFillet);
        EXPECT_EQ(0UL, kind); // rational arcs
        EXPECT_EQ(0UL, variation);
        EXPECT_EQ(GK_SURF_PARAM_U, direction);
        // The arcs bend towards the axis; the normal points inwards for a
        // positive height and outwards (away from the centre) for a negative one.
        EXPECT_EQ(height > 0 ? 0 : 1, convex);
        delete s;
    }
    // A widening cone: radius and chord both change.
    GkBSplineSurface* cone = nullptr;
    ASSERT_EQ(1000, GkBSplineSurface::CreateConePatch(ctx, GkAxis2Placement(), 1.0, 2.0, 0.0, 90.0, 1.0,
                                                      GK_NURB_CIRCLE_QUADRATIC, cone));
    int isFillet = 0, convex = 0;
    unsigned long kind = 0, variation = 0;
    GkSurfParamType direction = GK_SURF_PARAM_V;
    ASSERT_EQ(1000, cone->TestForFilletSurface(ctx, 1e-6, isFillet, kind, variation, direction, convex));
    // A changing radius does not stop a surface from being a fillet, because its sections are
    // still arcs. The difference shows only in variation, which is 0 for the constant patch and 2
    // here.
    EXPECT_EQ(1, isFillet);
    EXPECT_EQ(2UL, variation);
    delete cone;
    // A free-form patch has no sections in either direction.
    GkBSplineSurface* free = Bicubic(ctx);
    // Set to a value that is neither answer, because the cone left a 1 here and the 0 expected
    // next must come from this call.
    isFillet = 7;
    ASSERT_EQ(1000, free->TestForFilletSurface(ctx, 1e-6, isFillet, kind, variation, direction, convex));
    EXPECT_EQ(0, isFillet);
    delete free;
}

TEST_F(BSurfShapes, APlaneIsParallelToItsOwnDirectionsOnly)
{
    // The normal of this plane is along (0, -1, 1). A vector counts as parallel when its product
    // with the normal is zero: (3, 1, 1) gives -1 + 1 = 0, while (0, 1, -1) gives -2. Unlike the
    // B-spline patch, a mixture of the two plane directions is accepted.
    GkPlane* plane = new (ctx) GkPlane(GkVector3d(1, 2, 3), GkVector3d(1, 0, 0), GkVector3d(0, 1, 1),
                                       GkVector2d(1, 1), GkExtent2d(GkVector2d(-1, -1), GkVector2d(1, 1)));
    EXPECT_EQ(1, plane->IsParallelToVector(GkVector3d(1, 0, 0)));
    EXPECT_EQ(1, plane->IsParallelToVector(GkVector3d(0, -2, -2)));
    EXPECT_EQ(1, plane->IsParallelToVector(GkVector3d(3, 1, 1)));
    EXPECT_EQ(0, plane->IsParallelToVector(GkVector3d(0, 1, -1)));
    EXPECT_EQ(0, plane->IsParallelToVector(GkVector3d(0, 0, 1)));
    delete plane;
}
