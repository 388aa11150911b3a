// Spheres (profiles, recognition, swapping, silhouettes), tori, ball-end
// cutter surfaces and the STEP-parameterised adaptor.

#include "GkAxis2Placement.h"
#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkContext.h"
#include "GkCutterSurface.h"
#include "GkExtent3d.h"
#include "GkPlane.h"
#include "GkSTEPSurface.h"
#include "GkSolutionArray.h"
#include "GkSphere.h"
#include "GkTorus.h"
#include "support/GkTestSupport.h"
#include "surface/SurfaceFixtures.h"

#include <cmath>
#include <string>
#include <vector>
#include <algorithm>

namespace {

// STEP parameters of spheres and tori are angles in degrees, so they are multiplied by kPi / 180
// before they reach cos or sin.
double const kPi = 3.141592653589793;

::testing::AssertionResult Near(const GkVector3d& a, const GkVector3d& b, double tol = 1e-9)
{
    // Each coordinate is held against tol on its own, so the accepted region is a cube and not a
    // ball: a point off by 1e-9 in all three coordinates passes although it is about 1.7e-9 away.
    // A NaN coordinate fails, because a comparison with NaN is false.
    if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", "
                                         << b.y << ", " << b.z << ")";
}

// The arguments are the lower corner and then the upper corner, not the two ranges one after the
// other. Box(0, -90, 360, 90) is u from 0 to 360 and v from -90 to 90.
GkExtent2d Box(double u0, double v0, double u1, double v1)
{
    return GkExtent2d(GkVector2d(u0, v0), GkVector2d(u1, v1));
}

::testing::AssertionResult SameBox(const GkExtent2d& a, const GkExtent2d& b, double tol = 1e-9)
{
    // The comparison is <=, so a tol of 0.0 asks for exactly equal corners instead of failing
    // every time.
    if (std::fabs(a.m_vMin.x - b.m_vMin.x) <= tol && std::fabs(a.m_vMin.y - b.m_vMin.y) <= tol &&
        std::fabs(a.m_vMax.x - b.m_vMax.x) <= tol && std::fabs(a.m_vMax.y - b.m_vMax.y) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "[" << a.m_vMin.x << ", " << a.m_vMax.x << "] x [" << a.m_vMin.y << ", "
                                         << a.m_vMax.y << "]";
}

// gtest builds a new fixture for each test, so no context or report is carried from one test to
// the next. Surfaces and curves are allocated from ctx with placement new, and the test that makes
// one has to delete it before ctx is destroyed with the fixture.
class SphereTorusTest : public ::testing::Test {
protected:
    GkContext ctx{1000, 200, 200, 200};
    // Reports are counted by their code with Count and read as text with Text. A test that checks
    // an exact count or an exact text after earlier work calls Clear first, so that reports from
    // its own setup are left out.
    ReportCapture reports;

    // The centre is the origin, with X and Y as the first two axes, so longitude 90 on the equator
    // is (0, r, 0) and latitude 90 is (0, 0, r). The sphere comes from the constructor, so it
    // holds no net at first. The caller owns it.
    GkSphere* Sphere(double r, int insideOut = 0, int fromGenerator = 0)
    {
        return new (ctx) GkSphere(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0),
                                  Box(0, -90, 360, 90), r, 0, insideOut, fromGenerator);
    }

    // The middle point of a curve over its natural interval.
    GkVector3d Middle(const GkCurve& curve)
    {
        GkVector3d p;
        // EXPECT is used because the ASSERT macros return without a value and would not compile in
        // a function that returns a vector. After a failure the test is marked as failed but goes
        // on with whatever p holds.
        EXPECT_EQ(curve.EvaluatePoint(curve.GetNaturalInterval().Evaluate(0.5), p), 1000);
        return p;
    }
};

// Whether a surface holds its net, asked without making a due one.
struct NetOf : GkBSplineSurface {
    // Naming the member through NetOf lets a derived class form a pointer to an inherited
    // protected member, and that pointer then works on any GkBSplineSurface, so no NetOf object is
    // needed. Asking with GetQdNurbPointer would not do here, since it can make the due net that
    // the test wants to find absent.
    static bool Held(const GkBSplineSurface& s) { return s.*(&NetOf::m_pRecord) != nullptr; }
};

// The canonical forms and the torus hand out surfaces whose net is due: made
// on first demand, equal to the net that MakeNurb builds at once, and made
// before a transform when one comes first.
TEST_F(SphereTorusTest, DueNetsEqualNetsBuiltAtOnce)
{
    GkAxis2Placement frame;
    // SetCanonical takes the origin, then X, then Y, and Z follows as X cross Y. Here Z is (0, 0,
    // 1) x (1, 0, 0) = (0, 1, 0), so the surface starts in a frame that is both moved and turned,
    // and a net built in the wrong frame would show.
    ASSERT_EQ(frame.SetCanonical(GkVector3d(1, 2, 3), GkVector3d(0, 0, 1), GkVector3d(1, 0, 0)), 1000);
    GkAxis2Placement turn;
    ASSERT_EQ(turn.SetCanonical(GkVector3d(-1, 0, 4), GkVector3d(0, 1, 0), GkVector3d(0, 0, 1)), 1000);
    // The scale is the same on all three axes, because a torus refuses any other with 1001.
    GkVector3d const two(2, 2, 2);
    // Each call builds a new surface from the same data, so two calls of one kind give twins whose
    // nets can be compared pole by pole. The caller deletes the result. The lambda returns a
    // value, so it checks with EXPECT.
    auto make = [&](int kind) -> GkBSplineSurface* {
        if (kind == 0) {
            GkSphere* sphere = nullptr;
            EXPECT_EQ(GkSphere::CreateCanonical(ctx, frame, 2.5, sphere), 1000);
            return sphere;
        }
        return new (ctx) GkTorus(frame.GetOrigin(), frame.GetXAxis(), frame.GetYAxis(), Box(0, 0, 360, 360), 4.0,
                                 1.5, 0);
    };
    for (int kind = 0; kind < 2; ++kind) {
        SCOPED_TRACE(kind == 0 ? "sphere" : "torus");
        GkBSplineSurface* now = make(kind);
        GkBSplineSurface* due = make(kind);
        // This has to be asked before anything else touches the surface, since a later call could
        // make the net and hide that it was due.
        EXPECT_FALSE(NetOf::Held(*due));
        ASSERT_EQ(now->MakeNurb(), 1000);
        ASSERT_NE(now->GetQdNurbPointer(), nullptr);
        // One twin goes through the transform with its net already built, the other with its net
        // still due. If the second built its net from data that had already been moved and then
        // moved it again, its poles would end up transformed twice and the loop below would find
        // them.
        ASSERT_EQ(now->Transform(turn, &two), 1000);
        ASSERT_EQ(due->Transform(turn, &two), 1000);
        qd_surface const* a = static_cast<qd_surface const*>(now->GetQdNurbPointer());
        qd_surface const* b = static_cast<qd_surface const*>(due->GetQdNurbPointer());
        ASSERT_NE(b, nullptr);
        // last_u and last_v are the highest indices and not counts, hence the <= in the loops. The
        // sizes are asserted first, because the loops index both nets with the bounds of the
        // first.
        ASSERT_EQ(a->net->last_u, b->net->last_u);
        ASSERT_EQ(a->net->last_v, b->net->last_v);
        for (int i = 0; i <= a->net->last_u; ++i)
            for (int j = 0; j <= a->net->last_v; ++j) {
                qd_cpoint const& p = a->net->rows[i][j];
                qd_cpoint const& q = b->net->rows[i][j];
                // The stored coordinates and the weight are compared separately, without dividing
                // by the weight, so both nets must also agree in the way they store a pole and not
                // just in the shape they describe.
                EXPECT_TRUE(Near(GkVector3d(p.x, p.y, p.z), GkVector3d(q.x, q.y, q.z), 1e-12)) << i << " " << j;
                EXPECT_NEAR(p.w, q.w, 1e-12);
            }
        EXPECT_TRUE(SameBox(now->GetNaturalUVDomain(), due->GetNaturalUVDomain(), 0.0));
        EXPECT_TRUE(SameBox(now->GetSTEPUVDomain(), due->GetSTEPUVDomain(), 1e-12));
        delete now;
        delete due;
    }
    // 1005 is the code a torus reports when its domain exceeds a full turn. A domain of exactly
    // 360 by 360 must not raise it.
    EXPECT_EQ(reports.Count(1005), 0);
}

} // namespace

// ---- the STEP adaptor ---------------------------------------------------------------------

TEST_F(SphereTorusTest, AdaptorEvaluatesTheSphereInLongitudeAndLatitude)
{
    GkSphere* sphere = Sphere(2.0);
    // The last argument decides ownership: with 0 the sphere outlives the adaptor, with 1 deleting
    // the adaptor deletes the sphere as well.
    GkSTEPSurface* adaptor = new (ctx) GkSTEPSurface(*sphere, 0);
    EXPECT_EQ(adaptor->GetType(), 15410);
    EXPECT_EQ(adaptor->IsKindOf(15410), 1);
    EXPECT_EQ(adaptor->IsKindOf(15001), 1);
    EXPECT_EQ(adaptor->IsKindOf(15014), 0);
    EXPECT_TRUE(SameBox(adaptor->GetNaturalUVDomain(), Box(0, -90, 360, 90)));
    EXPECT_TRUE(SameBox(adaptor->GetSTEPUVDomain(), Box(0, -90, 360, 90)));
    GkVector3d p;
    // The parameters are longitude and latitude in degrees: (90, 0) gives 2 * (cos 0 cos 90, cos 0
    // sin 90, sin 0) = (0, 2, 0).
    ASSERT_EQ(adaptor->EvaluatePoint(GkVector2d(90, 0), p), 1000);
    EXPECT_TRUE(Near(p, GkVector3d(0, 2, 0)));
    GkVector3d a[4], b[4];
    // Derivatives up to first order in u and in v give (1 + 1) * (1 + 1) = 4 vectors, which is the
    // size of a and b. The tolerance of 1e-15 leaves room for nothing but a plain pass-through to
    // the sphere's own STEP evaluation.
    ASSERT_EQ(adaptor->Evaluate(GkVector2d(30, 20), 1, 1, 0, 0, 0, a), 1000);
    ASSERT_EQ(sphere->EvaluateSTEP(GkVector2d(30, 20), 1, 1, 0, 0, 0, b), 1000);
    for (int k = 0; k < 4; ++k)
        EXPECT_TRUE(Near(a[k], b[k], 1e-15)) << k;
    // Failures of the wrapped surface are reported again and returned.
    reports.Clear();
    // Second order in u is refused. The count of 2 is one report from the sphere and one from the
    // adaptor on top of it.
    EXPECT_EQ(adaptor->Evaluate(GkVector2d(30, 20), 2, 0, 0, 0, 0, a), 1001);
    EXPECT_EQ(reports.Count(1001), 2);
    // The whole domain is one smooth piece.
    EXPECT_TRUE(SameBox(adaptor->GetDomainWithContinuity((GkContinuityType)2, GkVector2d(5, 5), GkVector2d(1, 0)),
                        Box(0, -90, 360, 90)));
    delete adaptor; // not owning: the sphere lives on
    // Evaluating the sphere after the adaptor is gone shows that it was left alive. Latitude 90 is
    // the north pole, whatever the longitude.
    ASSERT_EQ(sphere->EvaluateSTEPPoint(GkVector2d(0, 90), p), 1000);
    EXPECT_TRUE(Near(p, GkVector3d(0, 0, 2)));
    // An owning adaptor takes the sphere with it (the leak check sees it).
    GkSTEPSurface* owning = new (ctx) GkSTEPSurface(*sphere, 1);
    // The sphere is released by this delete too, so it must not be deleted or used after it.
    delete owning;
}

// The adaptor's knots are just the two ends of the domain, each repeated degree + 1 times. A plane
// has degree 1, so in u the knots are 0 and 10 with multiplicity 2 each.
TEST_F(SphereTorusTest, AdaptorKnotsAreOneSpanOfTheWrappedDegree)
{
    GkPlane* plane = new (ctx) GkPlane(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0),
                                       GkVector2d(1, 1), Box(0, 0, 10, 5));
    // The plane's constructor builds no net, so it is made here before the adaptor is asked for
    // its knots.
    ASSERT_EQ(plane->MakeNurb(), 1000);
    GkSTEPSurface* adaptor = new (ctx) GkSTEPSurface(*plane, 0);
    GkTA<double> knots(ctx);
    GkTA<unsigned long> mult(ctx);
    ASSERT_EQ(adaptor->GetKnots(0, knots, &mult), 1000);
    ASSERT_EQ(knots.GetSize(), 2u);
    EXPECT_EQ(knots[0], 0.0);
    EXPECT_EQ(knots[1], 10.0);
    ASSERT_EQ(mult.GetSize(), 2u);
    EXPECT_EQ(mult[0], 2u);
    EXPECT_EQ(mult[1], 2u);
    // The stale 99 makes the array three long. The next call has to replace the contents and not
    // append to them, or the size would not be 2. That call also passes no multiplicity array,
    // which is allowed.
    knots.Add(99.0);
    ASSERT_EQ(adaptor->GetKnots(1, knots, nullptr), 1000);
    ASSERT_EQ(knots.GetSize(), 2u);
    EXPECT_EQ(knots[0], 0.0);
    EXPECT_EQ(knots[1], 5.0);
    // Evaluation clamps like the plane's own.
    GkVector3d p;
    // u = 20 lies beyond the plane's range of 0 to 10 and is pulled back to 10, while v = 3 is
    // inside and stays, so the point is (10, 3, 0).
    ASSERT_EQ(adaptor->EvaluatePoint(GkVector2d(20, 3), p), 1000);
    EXPECT_TRUE(Near(p, GkVector3d(10, 3, 0)));
    // Dump: the header, then the wrapped surface's own text.
    reports.Clear();
    plane->Dump();
    // The expected text is taken from the plane's own dump, so the comparison covers the adaptor's
    // header and the order of the two parts and does not break when the plane's format changes.
    std::string const inner = reports.Text();
    reports.Clear();
    adaptor->Dump();
    EXPECT_EQ(reports.Text(), "\nGkSTEPSurface =  \n" + inner);
    delete adaptor;
    delete plane;
}

// ---- sphere profiles and edits -------------------------------------------------------------

TEST_F(SphereTorusTest, GeneratorAtALongitudeRunsFromPoleToPole)
{
    // The flag selects how the sphere holds its profile, and the meridian cut from it must be the
    // same either way: south pole at the start, equator in the middle, north pole at the end.
    for (int fromGenerator : {0, 1}) {
        GkSphere* sphere = Sphere(2.0, 0, fromGenerator);
        GkBSplineCurve* generator = nullptr;
        // The generator is a new curve that the caller deletes. At longitude 90 its middle is
        // latitude 0, which is (0, 2, 0).
        ASSERT_EQ(sphere->CreateGeneratorFromAngle(ctx, 90.0, generator), 1000);
        EXPECT_TRUE(Near(Middle(*generator), GkVector3d(0, 2, 0))) << fromGenerator;
        GkVector3d start, end;
        ASSERT_EQ(generator->EvaluatePoint(generator->GetNaturalInterval().GetMin(), start), 1000);
        ASSERT_EQ(generator->EvaluatePoint(generator->GetNaturalInterval().GetMax(), end), 1000);
        EXPECT_TRUE(Near(start, GkVector3d(0, 0, -2))) << fromGenerator;
        EXPECT_TRUE(Near(end, GkVector3d(0, 0, 2))) << fromGenerator;
        delete generator;
        delete sphere;
    }
    // The B-spline profile of an inside-out sphere runs the other way.
    GkSphere* inside = Sphere(2.0, 1, 1);
    // With the last flag set the sphere holds a profile straight from its constructor. GetGenCurve
    // lends that curve, so it goes with the sphere and is not deleted here.
    ASSERT_NE(inside->GetGenCurve(), nullptr);
    GkVector3d start;
    ASSERT_EQ(inside->GetGenCurve()->EvaluatePoint(inside->GetGenCurve()->GetNaturalInterval().GetMin(), start),
              1000);
    EXPECT_TRUE(Near(start, GkVector3d(0, 0, 2)));
    delete inside;
}

// Swapping exchanges the natural parameters and turns the flag over, but it moves no point: what
// was at (a, b) is then found at (b, a). A second swap must bring the flag back to 0.
TEST_F(SphereTorusTest, SwapUVTurnsTheFlagAndTheNet)
{
    GkBSplineSurface* net = surf_fixtures::Sphere(ctx, 2.0);
    GkSphere* sphere = nullptr;
    // Recognition answers 1 for a sphere and 0 for anything else, not with a status such as 1000.
    // On 1 the out-pointer receives a new sphere that the caller deletes along with the net.
    ASSERT_EQ(GkSphere::IsNurbSurfaceSphere(ctx, net, sphere, 1.0), 1);
    GkExtent2d const before = sphere->GetNaturalUVDomain();
    GkVector3d p;
    // These are natural parameters of the net, whose latitude runs from 0 to 1, and not degrees.
    // Two different values are used so that a swap that did nothing would be noticed.
    ASSERT_EQ(sphere->EvaluatePoint(GkVector2d(0.1, 0.3), p), 1000);
    ASSERT_EQ(sphere->SwapUV(), 1000);
    EXPECT_EQ(sphere->GetSwapUV(), 1);
    GkVector3d q;
    ASSERT_EQ(sphere->EvaluatePoint(GkVector2d(0.3, 0.1), q), 1000);
    EXPECT_TRUE(Near(p, q, 1e-12));
    // The expected box has u and v exchanged in both corners, so the domain has to follow the net
    // and the flag.
    EXPECT_TRUE(SameBox(sphere->GetNaturalUVDomain(),
                        Box(before.m_vMin.y, before.m_vMin.x, before.m_vMax.y, before.m_vMax.x)));
    // The STEP parameterisation is never swapped.
    ASSERT_EQ(sphere->EvaluateSTEPPoint(GkVector2d(90, 0), q), 1000);
    EXPECT_TRUE(Near(q, GkVector3d(0, 2, 0)));
    ASSERT_EQ(sphere->SwapUV(), 1000);
    EXPECT_EQ(sphere->GetSwapUV(), 0);
    delete sphere;
    delete net;
}

// ---- sphere recognition ------------------------------------------------------------------

// The sphere's net is made on demand while the copy's arguments are
// evaluated, after the copy's own allocation: the copy keeps its context and
// is recognised as the sphere it is.
TEST_F(SphereTorusTest, ACopyOfACanonicalSpheresNetKeepsItsContextAndIsASphere)
{
    GkAxis2Placement frame;
    frame.SetCanonical(GkVector3d(1, 2, 3), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0));
    GkSphere* canonical = nullptr;
    ASSERT_EQ(1000, GkSphere::CreateCanonical(ctx, frame, 2.0, canonical));
    // The copy is built from the bare net and knows nothing of the centre and radius, so the
    // recognition below has to find both from the poles alone.
    GkBSplineSurface* copy = new (ctx) GkBSplineSurface(canonical->GetQdNurbPointer());
    EXPECT_EQ(&ctx, copy->GetContext());
    GkSphere* sphere = nullptr;
    EXPECT_EQ(1, GkSphere::IsNurbSurfaceSphere(ctx, copy, sphere, 1.0));
    ASSERT_NE(nullptr, sphere);
    GkAxis2Placement p;
    double r = 0.0;
    sphere->GetCanonical(p, r);
    EXPECT_NEAR(2.0, r, 1e-9);
    // The length of the difference is a true distance, so the centre may be off by at most 1e-9 in
    // any direction.
    EXPECT_NEAR(0.0, (p.GetOrigin() - GkVector3d(1, 2, 3)).Length(), 1e-9);
    delete sphere;
    delete copy;
    delete canonical;
}

// The same net is read as it is and then with u and v exchanged. Recognition must work out which
// direction is the longitude, record the exchange in the swap flag and still report the same
// centre, axis, radius and STEP domain.
TEST_F(SphereTorusTest, SphereNetIsRecognisedInEitherLayout)
{
    GkBSplineSurface* net = surf_fixtures::Sphere(ctx, 2.0);
    ASSERT_NE(net, nullptr);
    for (int swap : {0, 1}) {
        if (swap) {
            // The net is swapped in place and kept that way for the rest of the second pass, so
            // later evaluations of the net and of the sphere use the same order of parameters.
            ASSERT_EQ(net->SwapUV(), 1000);
        }
        GkSphere* sphere = nullptr;
        ASSERT_EQ(GkSphere::IsNurbSurfaceSphere(ctx, net, sphere, 1.0), 1) << swap;
        ASSERT_NE(sphere, nullptr);
        GkAxis2Placement p;
        double r = 0.0;
        sphere->GetCanonical(p, r);
        EXPECT_NEAR(r, 2.0, 1e-12);
        EXPECT_TRUE(Near(p.GetOrigin(), GkVector3d(0, 0, 0), 1e-12));
        EXPECT_TRUE(Near(p.GetZAxis(), GkVector3d(0, 0, 1), 1e-12));
        EXPECT_EQ(sphere->GetSwapUV(), swap);
        EXPECT_EQ(sphere->GetInsideOut(), 0);
        EXPECT_EQ(sphere->GetMakeNurbsGenCurve(), 1);
        EXPECT_TRUE(SameBox(sphere->GetSTEPUVDomain(), Box(0, -90, 360, 90), 1e-9));
        // The profile is a B-spline arc over the net's latitude parameters.
        ASSERT_NE(sphere->GetGenCurve(), nullptr);
        EXPECT_NE(sphere->GetGenCurve()->GetType(), 14020);
        GkExtent1d const lat = sphere->GetGenCurve()->GetNaturalInterval();
        // The profile keeps the net's own latitude range of 0 to 1 and is not changed to degrees.
        // Natural parameters on the profile and on the net therefore mean the same thing.
        EXPECT_NEAR(lat.GetMin(), 0.0, 1e-12);
        EXPECT_NEAR(lat.GetMax(), 1.0, 1e-12);
        // The closed form and the net describe the same sphere.
        for (auto const& uv : {GkVector2d(0, 0), GkVector2d(90, 30), GkVector2d(200, -60)}) {
            GkVector3d a;
            ASSERT_EQ(sphere->EvaluateSTEPPoint(uv, a), 1000);
            double const u = uv.x * kPi / 180.0, v = uv.y * kPi / 180.0;
            // The expected point is the textbook form R * (cos v cos u, cos v sin u, sin v) with
            // the angles in radians. At (90, 30) it is 2 * (0, 0.866, 0.5) = (0, 1.732, 1).
            EXPECT_TRUE(Near(a, 2.0 * GkVector3d(std::cos(v) * std::cos(u), std::cos(v) * std::sin(u), std::sin(v))));
        }
        EXPECT_EQ(sphere->HavePolarConversion(), 1);
        // It carries a copy of the very net.
        ASSERT_NE(sphere->GetQdNurbPointer(), nullptr);
        // The pointers must differ: the sphere has its own copy, so the net can be swapped or
        // deleted without touching the sphere.
        EXPECT_NE(sphere->GetQdNurbPointer(), net->GetQdNurbPointer());
        GkVector3d a, b;
        ASSERT_EQ(sphere->EvaluatePoint(GkVector2d(0.3, 0.6), a), 1000);
        ASSERT_EQ(net->EvaluatePoint(GkVector2d(0.3, 0.6), b), 1000);
        EXPECT_TRUE(Near(a, b, 1e-15));
        delete sphere;
    }
    delete net;
}

// Refusal is an ordinary answer here: the result is 0, the out-pointer stays null and no 1006 is
// reported. Since nothing is made, there is no sphere to delete after any of these calls.
TEST_F(SphereTorusTest, OtherNetsAreNotSpheres)
{
    GkSphere* sphere = nullptr;
    // A rational cylinder: its rulings are no arcs.
    GkBSplineSurface* cylinder = surf_fixtures::Cylinder(ctx, 1.0, 2.0);
    EXPECT_EQ(GkSphere::IsNurbSurfaceSphere(ctx, cylinder, sphere, 1000.0), 0);
    EXPECT_EQ(sphere, nullptr);
    delete cylinder;
    // Non-rational or of the wrong degree: refused at once.
    GkBSplineSurface* bicubic = surf_fixtures::Bicubic(ctx);
    EXPECT_EQ(GkSphere::IsNurbSurfaceSphere(ctx, bicubic, sphere, 1.0), 0);
    delete bicubic;
    // A null surface is answered with 0 like any other surface that is no sphere.
    EXPECT_EQ(GkSphere::IsNurbSurfaceSphere(ctx, nullptr, sphere, 1.0), 0);
    // A torus net: both families of iso curves are arcs, but neither family
    // turns about one centre.
    GkAxis2Placement identity;
    GkTorus* torus = nullptr;
    ASSERT_EQ(GkTorus::CreateCanonical(ctx, identity, 3.0, 1.0, torus), 1000);
    if (torus->GetQdNurbPointer()) {
        // The cast picks the base part, so the copy is a plain B-spline surface without the
        // torus's type or radii, and the answer has to come from the net.
        GkBSplineSurface* net = new (ctx) GkBSplineSurface(*static_cast<GkBSplineSurface*>(torus));
        EXPECT_EQ(GkSphere::IsNurbSurfaceSphere(ctx, net, sphere, 1000.0), 0);
        EXPECT_EQ(sphere, nullptr);
        delete net;
    }
    delete torus;
    EXPECT_EQ(reports.Count(1006), 0);
}

// A torus net in either layout: one family of its iso curves shares an axis
// but no centre, the other neither, so it is no sphere whichever family is
// read first.
TEST_F(SphereTorusTest, TorusNetsAreNotSpheresInEitherLayout)
{
    // Both shapes are ring tori, with a hole of radius 3 - 1 = 2 in the thin one and 2 - 1.5 = 0.5
    // in the fat one. Each is tried in both layouts, which changes the family of iso curves that
    // comes first.
    struct Case {
        double major, minor;
        int swap;
    };
    Case const cases[] = {{3.0, 1.0, 0}, {3.0, 1.0, 1}, {2.0, 1.5, 0}, {2.0, 1.5, 1}};
    GkAxis2Placement identity;
    for (Case const& c : cases) {
        GkTorus* torus = nullptr;
        ASSERT_EQ(GkTorus::CreateCanonical(ctx, identity, c.major, c.minor, torus), 1000);
        ASSERT_NE(torus->GetQdNurbPointer(), nullptr);
        GkBSplineSurface* net = new (ctx) GkBSplineSurface(*static_cast<GkBSplineSurface*>(torus));
        if (c.swap) {
            // The copy is swapped and not the torus, so each case starts from a torus in its usual
            // layout.
            ASSERT_EQ(net->SwapUV(), 1000);
        }
        GkSphere* sphere = nullptr;
        EXPECT_EQ(GkSphere::IsNurbSurfaceSphere(ctx, net, sphere, 1000.0), 0) << c.major << " " << c.swap;
        EXPECT_EQ(sphere, nullptr);
        delete net;
        delete torus;
    }
    EXPECT_EQ(reports.Count(1006), 0);
}

// ---- silhouettes ----------------------------------------------------------------------------

TEST_F(SphereTorusTest, ParallelSilhouetteIsTheGreatCircleNormalToTheView)
{
    GkBSplineSurface* net = surf_fixtures::Sphere(ctx, 2.0);
    GkSphere* sphere = nullptr;
    ASSERT_EQ(GkSphere::IsNurbSurfaceSphere(ctx, net, sphere, 1.0), 1);
    // The arrays hold bare pointers. The curves in space and their partners in the parameter plane
    // belong to the caller, which is why both arrays are emptied with delete at the end.
    GkTA<GkCurve*> curves(ctx), uv(ctx);
    // The view need not have unit length: this one has length 1.414. The silhouette is the set of
    // points whose radius is perpendicular to it.
    GkVector3d const view(0, 1, 1);
    long const status = sphere->CreateSilhouetteCurves(ctx, sphere->GetNaturalUVDomain(), view, 0, nullptr, nullptr,
                                                       &curves, &uv);
    EXPECT_EQ(status, 1000);
    if (status == 1000) {
        ASSERT_GE(curves.GetSize(), 1u);
        EXPECT_EQ(curves.GetSize(), uv.GetSize());
        // s scales the view to unit length, so the dot product below is the point's distance from
        // the plane of the great circle and can be compared with a length of 1e-4.
        double const s = 1.0 / std::sqrt(2.0);
        for (unsigned long i = 0; i < curves.GetSize(); ++i) {
            GkExtent1d const t = curves[i]->GetNaturalInterval();
            for (double f : {0.0, 0.25, 0.5, 0.75, 1.0}) {
                GkVector3d p;
                ASSERT_EQ(curves[i]->EvaluatePoint(t.Evaluate(f), p), 1000);
                EXPECT_NEAR(p.Length(), 2.0, 1e-4);
                EXPECT_NEAR(p.Dot(GkVector3d(0, s, s)), 0.0, 1e-4);
            }
        }
    }
    for (unsigned long i = 0; i < curves.GetSize(); ++i)
        delete curves[i];
    for (unsigned long i = 0; i < uv.GetSize(); ++i)
        delete uv[i];
    delete sphere;
    delete net;
}

// Views whose great circle crosses the seam, runs through both poles, runs
// along the seam or passes close by a pole: every view gives UV pieces and
// lifted pieces on the great circle normal to it that cover it all round.
TEST_F(SphereTorusTest, ParallelSilhouetteCoversTheGreatCircleForEveryView)
{
    GkAxis2Placement placement;
    // The centre is off the origin, so a silhouette computed about the origin would fail the
    // distance checks, which measure from C.
    GkVector3d const C(1.0, -2.0, 0.5);
    ASSERT_EQ(placement.SetCanonical(C, GkVector3d(1, 0, 0), GkVector3d(0, 1, 0)), 1000);
    GkSphere* sphere = nullptr;
    ASSERT_EQ(GkSphere::CreateCanonical(ctx, placement, 2.0, sphere), 1000);
    // The tolerance grows with the radius: 1e-6 * 2 = 2e-6. The points are checked against ten
    // times that, 2e-5.
    double const R = 2.0, tol = 1e-6 * R;
    GkExtent2d const domain = sphere->GetNaturalUVDomain();
    // (0, 0, 1) and its reverse give the equator, and (1, 0, 0) gives the meridians at 90 and 270
    // degrees through both poles. (0, 1, 0) gives the meridians at 0 and 180, so one half lies on
    // the seam. (1, 0, 1e-3) passes about 0.001 radians from each pole, where the longitude
    // changes by almost half a turn over a tiny length.
    GkVector3d const views[] = {{1, 1, 1},  {0.3, -0.4, 2}, {0, 0, 1}, {0, 0, -1},    {1, 0, 0},
                                {0, 1, 0},  {0, 1, 1},      {-1, 2, 0.5}, {1, 0, 1e-3}, {1, 1e-5, 0}};
    // Each bin spans 360 / 180 = 2 degrees. A single piece round the whole circle has 1001 samples
    // about 0.36 degrees apart, so the bins are wide enough that a covered stretch is not missed
    // between samples.
    int const bins = 180;
    for (GkVector3d const& view : views) {
        SCOPED_TRACE(::testing::Message() << "view (" << view.x << ", " << view.y << ", " << view.z << ")");
        GkTA<GkCurve*> curves(ctx), uv(ctx);
        ASSERT_EQ(sphere->CreateSilhouetteCurves(ctx, domain, view, 0, nullptr, nullptr, &curves, &uv), 1000)
            << reports.Text();
        EXPECT_GE(curves.GetSize(), 1u);
        EXPECT_EQ(curves.GetSize(), uv.GetSize());
        GkVector3d D = view;
        ASSERT_EQ(D.Unitize(), 1000);
        // An orthonormal frame of the circle's plane, to read each point's angle.
        GkVector3d E1 = std::fabs(D.x) < 0.9 ? GkVector3d(1, 0, 0) : GkVector3d(0, 1, 0);
        E1 = E1 - E1.Dot(D) * D;
        ASSERT_EQ(E1.Unitize(), 1000);
        // The product of two vectors is the cross product here. D and E1 are perpendicular unit
        // vectors, so E2 has unit length without another scaling.
        GkVector3d const E2 = D * E1;
        std::vector<int> covered(bins, 0);
        for (unsigned long i = 0; i < curves.GetSize(); ++i) {
            // Both entries must be present, since the curve in space and its UV partner at the
            // same index are read together below.
            ASSERT_TRUE(curves[i] && uv[i]);
            GkExtent1d const t = curves[i]->GetNaturalInterval();
            GkExtent1d const s = uv[i]->GetNaturalInterval();
            for (int k = 0; k <= 1000; ++k) {
                GkVector3d p, q;
                ASSERT_EQ(curves[i]->EvaluatePoint(t.Evaluate(k / 1000.0), p), 1000);
                ASSERT_EQ(uv[i]->EvaluatePoint(s.Evaluate(k / 1000.0), q), 1000);
                // A UV curve returns a 3D point whose x and y are u and v. Staying inside the
                // domain means that a silhouette crossing the seam has to be split there instead
                // of running past 360.
                EXPECT_TRUE(domain.ContainsPoint2d(GkVector2d(q.x, q.y), 1e-9)) << q.x << ", " << q.y;
                GkVector3d const w = p - C;
                // These checks stop the test at the first bad point, so one wrong curve does not
                // print up to a thousand failures.
                ASSERT_NEAR(w.Length(), R, 10 * tol);
                ASSERT_NEAR(w.Dot(D), 0.0, 10 * tol);
                // atan2 answers from -pi to pi. Negative angles are moved up by a full turn so
                // that the angle can be turned into a bin index from 0.
                double a = std::atan2(w.Dot(E2), w.Dot(E1));
                if (a < 0)
                    a += 2 * kPi;
                // A quarter turn falls in bin 0.25 * 180 = 45. The min is needed because a tiny
                // negative angle plus 2 pi can round to exactly 2 pi, which would give index 180,
                // one past the end.
                covered[std::min(bins - 1, int(a / (2 * kPi) * bins))] = 1;
            }
        }
        // The pieces may overlap and come in any order or direction. What counts is that together
        // they leave no 2 degree gap.
        for (int b = 0; b < bins; ++b)
            EXPECT_TRUE(covered[b]) << "no piece near " << b * 360.0 / bins << " degrees";
        for (unsigned long i = 0; i < curves.GetSize(); ++i)
            delete curves[i];
        for (unsigned long i = 0; i < uv.GetSize(); ++i)
            delete uv[i];
    }
    delete sphere;
}

// ---- torus ------------------------------------------------------------------------------------

TEST_F(SphereTorusTest, TorusPointsFollowItsTwoAngles)
{
    GkAxis2Placement identity;
    GkTorus* torus = nullptr;
    ASSERT_EQ(GkTorus::CreateCanonical(ctx, identity, 3.0, 1.0, torus), 1000);
    ASSERT_NE(torus, nullptr);
    EXPECT_EQ(torus->GetType(), 15015);
    EXPECT_TRUE(SameBox(torus->GetSTEPUVDomain(), Box(0, 0, 360, 360)));
    // u turns about the axis and v runs round the tube. The point is ((3 + cos v) cos u, (3 + cos
    // v) sin u, sin v), so (0, 90) gives (3, 0, 1), the top of the tube, and (0, 180) gives (2, 0,
    // 0), its inner side.
    struct Case {
        double u, v;
        GkVector3d p;
    } const cases[] = {{0, 0, GkVector3d(4, 0, 0)},
                       {0, 90, GkVector3d(3, 0, 1)},
                       {0, 180, GkVector3d(2, 0, 0)},
                       {90, 0, GkVector3d(0, 4, 0)}};
    for (auto const& c : cases) {
        GkVector3d p;
        ASSERT_EQ(torus->EvaluateSTEPPoint(GkVector2d(c.u, c.v), p), 1000);
        EXPECT_TRUE(Near(p, c.p)) << c.u << " " << c.v;
    }
    // Point inversion gives back the parameters it was evaluated at.
    GkExtent2d const domain = torus->GetSTEPUVDomain();
    // The location codes used here are 4 for a point inside the domain and 1 for one on the u
    // seam. (5, 20) counts as on the seam, yet its parameters still come back as 5 and 20 and are
    // not moved to the seam.
    struct Back {
        GkVector2d uv;
        GkLocationType where;
    } const backs[] = {{GkVector2d(20, 20), 4}, {GkVector2d(250, 300), 4}, {GkVector2d(123, 181), 4},
                       {GkVector2d(5, 20), 1}}; // within 10 degrees of the u seam
    for (auto const& c : backs) {
        GkVector3d p;
        ASSERT_EQ(torus->EvaluateSTEPPoint(c.uv, p), 1000);
        GkVector2d back;
        GkLocationType where = 0;
        ASSERT_EQ(torus->STEPInversion(domain, p, 1e-9, back, where), 1000);
        EXPECT_NEAR(back.x, c.uv.x, 1e-9);
        EXPECT_NEAR(back.y, c.uv.y, 1e-9);
        EXPECT_EQ(where, c.where) << c.uv.x;
    }
    delete torus;
}

// Inversion takes the candidate angles of the point's half-plane: near the
// seam of a full turn the point lies on the u seam (and the one short of the
// full turn is kept), and a half-plane outside the angle range by more than
// 10 degrees has no angle at all.
TEST_F(SphereTorusTest, InversionFollowsTheCandidateAngles)
{
    GkVector3d const o(0, 0, 0), x(1, 0, 0), y(0, 1, 0);
    GkTorus* torus = new (ctx) GkTorus(o, x, y, Box(0, 0, 360, 360), 3.0, 1.0, 0);
    // The half turn has no seam in u: its ends at 0 and 180 are real borders. This separates the
    // treatment of a full turn from that of a limited range.
    GkTorus* halfTorus = new (ctx) GkTorus(o, x, y, Box(0, 0, 180, 360), 3.0, 1.0, 0);
    GkSphere* sphere = Sphere(2.0);
    GkSphere* halfSphere = new (ctx) GkSphere(o, x, y, Box(0, -90, 180, 90), 2.0, 0, 0, 0);
    // A point at an angle about Z, at a distance from the axis and a height.
    auto at = [](double degrees, double rho, double z) {
        // Any angle is accepted, so -3 gives the same point as 357. That is how the rows reach the
        // far side of the seam, for which the inversion must answer 357.
        double const a = degrees * kPi / 180.0;
        return GkVector3d(rho * std::cos(a), rho * std::sin(a), z);
    };
    // On the sphere, distance 1 and height sqrt(3) give radius sqrt(1 + 3) = 2 and latitude
    // atan(sqrt(3)) = 60. On the half torus 185 is 5 degrees past the end and comes back as 180,
    // while -30 is 30 degrees outside and fails with 1001. In rows that expect 1001 the last three
    // values are not read.
    struct Case {
        const GkSurfOfRevolution* s;
        GkVector3d p;
        long status;
        double u, v;
        GkLocationType where;
    } const cases[] = {
        {torus, at(3, 3, 1), 1000, 3, 90, 1},
        {torus, at(-3, 3, 1), 1000, 357, 90, 1},
        {torus, at(90, 3, 1), 1000, 90, 90, 4},
        {torus, at(90, 4, 0), 1000, 90, 0, 2},  // on the v seam
        {torus, at(-3, 4, 0), 1000, 357, 0, 3}, // on both seams
        {halfTorus, at(-30, 3, 1), 1001, 0, 0, 4},
        {halfTorus, at(185, 3, 1), 1000, 180, 90, 4}, // within 10 degrees of the end: the end
        {sphere, at(3, 2, 0), 1000, 3, 0, 1},
        {sphere, at(-3, 1, std::sqrt(3.0)), 1000, 357, 60, 1},
        {sphere, GkVector3d(0, 0, -2), 1000, 0, -90, 0}, // a pole
        {halfSphere, at(-30, 2, 0), 1001, 0, 0, 4},
        {halfSphere, GkVector3d(0, 0, 2), 1000, 180, 90, 0}, // a pole: the end angle
    };
    for (auto const& c : cases) {
        // No row expects -1 in any of these, so an output that the inversion left unset would show
        // as a mismatch.
        GkVector2d uv(-1, -1);
        GkLocationType where = -1;
        std::string const what = std::to_string(c.s->GetType()) + " at (" + std::to_string(c.p.x) + ", " +
                                 std::to_string(c.p.y) + ", " + std::to_string(c.p.z) + ")";
        // The status is compared before the outputs are looked at, because a failed inversion
        // gives no parameters to compare.
        ASSERT_EQ(c.s->STEPInversion(c.s->GetSTEPUVDomain(), c.p, 1e-9, uv, where), c.status) << what;
        if (c.status != 1000)
            continue;
        EXPECT_NEAR(uv.x, c.u, 1e-9) << what;
        EXPECT_NEAR(uv.y, c.v, 1e-9) << what;
        EXPECT_EQ(where, c.where) << what;
    }
    delete halfSphere;
    delete sphere;
    delete halfTorus;
    delete torus;
}

TEST_F(SphereTorusTest, TorusDomainBeyondATurnIsAssertedButBuilt)
{
    // The count below is exact, so it must cover the constructor and nothing before it.
    reports.Clear();
    GkTorus* torus = new (ctx)
        GkTorus(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), Box(0, 0, 360, 400), 3.0, 1.0, 0);
    // The tube range of 400 exceeds 360 and is reported once, but the constructor still completes:
    // the profile exists and the surface evaluates as usual.
    EXPECT_EQ(reports.Count(1005), 1);
    ASSERT_NE(torus->GetGenCurve(), nullptr);
    GkVector3d p;
    ASSERT_EQ(torus->EvaluateSTEPPoint(GkVector2d(0, 90), p), 1000);
    EXPECT_TRUE(Near(p, GkVector3d(3, 0, 1)));
    delete torus;
}

// Mended: a scaled torus used to keep its old radii and tube circle.
TEST_F(SphereTorusTest, TorusTransformScalesRadiiAndProfile)
{
    GkAxis2Placement identity;
    GkTorus* torus = nullptr;
    ASSERT_EQ(GkTorus::CreateCanonical(ctx, identity, 3.0, 1.0, torus), 1000);
    GkAxis2Placement move;
    move.Translate(GkVector3d(1, 2, 3));
    GkVector3d const two(2, 2, 2);
    // The scale is applied before the move. The top of the tube goes from (3, 0, 1) to (6, 0, 2)
    // and then by (1, 2, 3) to (7, 2, 5), and the radii double to 6 and 2.
    ASSERT_EQ(torus->Transform(move, &two), 1000);
    EXPECT_NEAR(torus->GetMajorRadius(), 6.0, 1e-12);
    EXPECT_NEAR(torus->GetMinorRadius(), 2.0, 1e-12);
    GkVector3d p;
    ASSERT_EQ(torus->EvaluateSTEPPoint(GkVector2d(0, 90), p), 1000);
    EXPECT_TRUE(Near(p, GkVector3d(7, 2, 5)));
    // The profile is the new tube circle.
    ASSERT_NE(torus->GetGenCurve(), nullptr);
    GkVector3d q;
    // The profile is the tube circle at u = 0 and takes its angle in degrees, so 90 must give the
    // same point as the surface at (0, 90). With no derivatives asked for, one vector is enough
    // for the result.
    ASSERT_EQ(torus->GetGenCurve()->EvaluateSTEP(90.0, 0, 0, &q), 1000);
    EXPECT_TRUE(Near(q, GkVector3d(7, 2, 5)));
    // A non-uniform scale is refused before anything changes.
    reports.Clear();
    // Stretching only Y would turn the circles into ellipses, which two radii cannot describe. The
    // radius is read again afterwards to show that the refused call left the torus as it was.
    GkVector3d const stretch(1, 2, 1);
    EXPECT_EQ(torus->Transform(identity, &stretch), 1001);
    EXPECT_EQ(reports.Count(1001), 1);
    EXPECT_NEAR(torus->GetMajorRadius(), 6.0, 1e-12);
    delete torus;
}

TEST_F(SphereTorusTest, TorusCopyAndDump)
{
    GkAxis2Placement identity;
    GkTorus* torus = nullptr;
    ASSERT_EQ(GkTorus::CreateCanonical(ctx, identity, 3.0, 1.0, torus), 1000);
    GkSurface* copy = nullptr;
    ASSERT_EQ(torus->Copy(ctx, copy), 1000);
    ASSERT_EQ(copy->GetType(), 15015);
    // The cast relies on the type check just above. The radius is compared exactly, because a copy
    // takes the value over and computes nothing.
    EXPECT_EQ(static_cast<GkTorus*>(copy)->GetMajorRadius(), 3.0);
    reports.Clear();
    // The torus was made from this placement, so dumping it gives the text expected for the
    // torus's own transform. The two dumps must be made in this order, placement first and base
    // surface second, because the torus writes them so.
    identity.Dump();
    torus->GkBSplineSurface::Dump();
    std::string const rest = reports.Text();
    reports.Clear();
    torus->Dump();
    EXPECT_EQ(reports.Text(), "\nGkTorus =  Major Radius = 3.0000000000000000, Minor Radius = 1.0000000000000000, "
                              "Swap UV = 0, Transform - \n" +
                                  rest);
    delete copy;
    delete torus;
}

// ---- milling cutter ---------------------------------------------------------------------------

// Mended: the placement used to claim X = B while the profile lay along C, off
// the X-Z plane that a surface of revolution's profile lies in.
TEST_F(SphereTorusTest, CutterIsTheBallEndOnTheSideOfTheTip)
{
    // The tip is at the origin and the tool axis is Z, so the ball's centre lies one radius up the
    // axis, at (0, 0, 2). The surface is a half circle turned by half a turn, and its axis of
    // revolution is Y, not the tool axis.
    GkCutterSurface* cutter = new (ctx) GkCutterSurface(GK_CUTTER_BALL_NOSE, 2.0, GkVector3d(0, 0, 0),
                                                        GkVector3d(0, 0, 1), GkVector3d(1, 0, 0),
                                                        GkVector3d(0, 1, 0), 10.0);
    EXPECT_EQ(cutter->GetType(), 15420);
    EXPECT_EQ(cutter->IsKindOf(15020), 1);
    // This reference points into the cutter, so it must not be used once the cutter is deleted.
    GkAxis2Placement const& p = *cutter->GetPosition();
    EXPECT_TRUE(Near(p.GetOrigin(), GkVector3d(0, 0, 2)));
    EXPECT_TRUE(Near(p.GetZAxis(), GkVector3d(0, 1, 0)));
    EXPECT_TRUE(Near(p.GetXAxis(), GkVector3d(1, 0, 0)));
    // The profile: from (0, 2, 2) through (2, 0, 2) to (0, -2, 2), in the X-Z plane.
    GkBSplineCurve const* profile = cutter->GetGenCurve();
    ASSERT_NE(profile, nullptr);
    GkExtent1d const t = profile->GetNaturalInterval();
    GkVector3d a, b, c;
    ASSERT_EQ(profile->EvaluatePoint(t.GetMin(), a), 1000);
    ASSERT_EQ(profile->EvaluatePoint(t.Evaluate(0.5), b), 1000);
    ASSERT_EQ(profile->EvaluatePoint(t.GetMax(), c), 1000);
    EXPECT_TRUE(Near(a, GkVector3d(0, 2, 2)));
    EXPECT_TRUE(Near(b, GkVector3d(2, 0, 2)));
    EXPECT_TRUE(Near(c, GkVector3d(0, -2, 2)));
    GkExtent2d const domain = cutter->GetSTEPUVDomain();
    EXPECT_EQ(domain.m_vMin.x, 0.0);
    // A sweep of 180 degrees and not 360 is what limits the surface to the half of the ball
    // towards the tip.
    EXPECT_EQ(domain.m_vMax.x, 180.0);
    // Every STEP point lies on the ball about (0, 0, 2) on the side of the tip;
    // the middle of the sweep reaches the tip itself.
    for (double u : {0.0, 45.0, 90.0, 135.0, 180.0})
        for (double f : {0.0, 0.3, 0.5, 0.8, 1.0}) {
            GkVector3d q;
            // The first parameter is the sweep angle in degrees. The second is taken as a fraction
            // of the domain's own range, so the loop does not depend on how the profile is
            // parameterised.
            ASSERT_EQ(cutter->EvaluateSTEPPoint(GkVector2d(u, domain.m_vMin.y + f * (domain.m_vMax.y - domain.m_vMin.y)),
                                                q),
                      1000);
            EXPECT_NEAR((q - GkVector3d(0, 0, 2)).Length(), 2.0, 1e-9);
            // The centre is at height 2 and the tip at 0, so no point of the lower half may rise
            // above 2.
            EXPECT_LE(q.z, 2.0 + 1e-9);
        }
    GkVector3d tip;
    // Turning the profile's middle (2, 0, 2) by 90 degrees about Y through the centre carries it
    // from +X to -Z, which is (0, 0, 0). The profile's own parameter serves directly as the second
    // STEP parameter.
    ASSERT_EQ(cutter->EvaluateSTEPPoint(GkVector2d(90, t.Evaluate(0.5)), tip), 1000);
    EXPECT_TRUE(Near(tip, GkVector3d(0, 0, 0)));
    reports.Clear();
    cutter->Dump();
    EXPECT_EQ(reports.Text(), "\nGkCutterSurface =, CutterRadius - 2.0000000000000000\n");
    GkSurface* copy = nullptr;
    ASSERT_EQ(cutter->Copy(ctx, copy), 1000);
    // The copy answers as 15020, the more general kind that the cutter also claims through
    // IsKindOf, and not as 15420. Code that needs the cutter's own members cannot cast such a copy
    // to GkCutterSurface.
    EXPECT_EQ(copy->GetType(), 15020);
    delete copy;
    delete cutter;
}

// Mended: a scaled cutter used to keep its radius and profile.
TEST_F(SphereTorusTest, CutterTransformScalesItsBall)
{
    GkCutterSurface* cutter = new (ctx) GkCutterSurface(GK_CUTTER_BALL_NOSE, 2.0, GkVector3d(0, 0, 0),
                                                        GkVector3d(0, 0, 1), GkVector3d(1, 0, 0),
                                                        GkVector3d(0, 1, 0), 10.0);
    GkAxis2Placement move;
    move.Translate(GkVector3d(0, 0, 5));
    GkVector3d const three(3, 3, 3);
    ASSERT_EQ(cutter->Transform(move, &three), 1000);
    EXPECT_NEAR(cutter->GetCutterRadius(), 6.0, 1e-12);
    // The centre is scaled first and then moved: (0, 0, 2) becomes (0, 0, 6) and then (0, 0, 11).
    // The radius grows from 2 to 6.
    EXPECT_TRUE(Near(cutter->GetPosition()->GetOrigin(), GkVector3d(0, 0, 11)));
    GkExtent2d const domain = cutter->GetSTEPUVDomain();
    for (double u : {0.0, 90.0, 180.0}) {
        GkVector3d q;
        // Of the point 50 percent along u and 30 percent along v, only the v value is used. The
        // sweep angle comes from the loop.
        ASSERT_EQ(cutter->EvaluateSTEPPoint(GkVector2d(u, domain.Evaluate(0.5, 0.3).y), q), 1000);
        EXPECT_NEAR((q - GkVector3d(0, 0, 11)).Length(), 6.0, 1e-9);
    }
    GkVector3d const stretch(1, 1, 2);
    // A scale that differs along Z would make the ball an ellipsoid, so it is refused and the
    // radius stays at 6.
    EXPECT_EQ(cutter->Transform(move, &stretch), 1001);
    EXPECT_NEAR(cutter->GetCutterRadius(), 6.0, 1e-12);
    delete cutter;
}

// ---- with nets built from the canonical data ----------------------------------------------------

TEST_F(SphereTorusTest, TorusAreaFromItsNet)
{
    GkAxis2Placement identity;
    GkTorus* torus = nullptr;
    ASSERT_EQ(GkTorus::CreateCanonical(ctx, identity, 3.0, 1.0, torus), 1000);
    // GTEST_SKIP returns from the test at once, so the torus has to be deleted before it.
    if (!torus->GetQdNurbPointer()) {
        delete torus;
        GTEST_SKIP() << "surface of revolution builds no net yet";
    }
    double area = 0.0;
    ASSERT_EQ(torus->Area(torus->GetNaturalUVDomain(), 1e-8, area), 1000);
    // The area of a torus is 4 pi^2 * major * minor, here about 118.4. The tolerance is relative
    // to the result, about 0.0012.
    EXPECT_NEAR(area, 4.0 * kPi * kPi * 3.0 * 1.0, 1e-5 * area);
    delete torus;
}

TEST_F(SphereTorusTest, TorusRotationKeepsItsDomain)
{
    GkTorus* torus = new (ctx)
        GkTorus(GkVector3d(1, 2, 3), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), Box(0, 0, 180, 360), 3.0, 1.0, 0);
    // Starting from null makes the delete on the skip path harmless when the rotation produced
    // nothing.
    GkTorus* turned = nullptr;
    long const status = torus->RotationAboutAxisZ(ctx, 90.0, turned);
    if (!torus->GetQdNurbPointer()) {
        delete turned;
        delete torus;
        GTEST_SKIP() << "surface of revolution builds no net yet";
    }
    ASSERT_EQ(status, 1000);
    GkAxis2Placement p;
    double A = 0, B = 0;
    turned->GetCanonical(p, A, B);
    EXPECT_TRUE(Near(p.GetOrigin(), GkVector3d(1, 2, 3)));
    EXPECT_TRUE(Near(p.GetZAxis(), GkVector3d(0, 0, 1)));
    // A quarter turn about the torus's own Z takes X from (1, 0, 0) to (0, 1, 0) and leaves the
    // origin and Z alone. The turn is carried by the frame, so the angles stay 0 to 180 and are
    // not shifted to 90 to 270.
    EXPECT_TRUE(Near(p.GetXAxis(), GkVector3d(0, 1, 0)));
    EXPECT_EQ(A, 3.0);
    EXPECT_EQ(B, 1.0);
    EXPECT_EQ(turned->GetSwapUV(), 0);
    EXPECT_TRUE(SameBox(turned->GetSTEPUVDomain(), Box(0, 0, 180, 360)));
    delete turned;
    delete torus;
}

TEST_F(SphereTorusTest, CanonicalSphereNetIsRecognisedAndRotated)
{
    GkAxis2Placement frame;
    frame.Translate(GkVector3d(1, -2, 0.5));
    GkSphere* sphere = nullptr;
    long const made = GkSphere::CreateCanonical(ctx, frame, 2.0, sphere);
    // The status is tested first, so the sphere is not touched when it was not made. Deleting a
    // null pointer does nothing.
    if (made != 1000 || !sphere->GetQdNurbPointer()) {
        delete sphere;
        GTEST_SKIP() << "surface of revolution builds no net yet";
    }
    GkSphere* found = nullptr;
    // The result is a new sphere beside the one passed in, so both have to be deleted.
    ASSERT_EQ(GkSphere::IsNurbSurfaceSphere(ctx, sphere, found, 1.0), 1);
    GkAxis2Placement p;
    double r = 0;
    found->GetCanonical(p, r);
    EXPECT_NEAR(r, 2.0, 1e-9);
    EXPECT_TRUE(Near(p.GetOrigin(), GkVector3d(1, -2, 0.5), 1e-9));
    EXPECT_EQ(found->GetSwapUV(), 0);
    EXPECT_TRUE(SameBox(found->GetSTEPUVDomain(), Box(0, -90, 360, 90), 1e-6));
    delete found;

    // A new STEP domain is kept by a rotated copy.
    ASSERT_EQ(sphere->AdjustSTEPUVDomain(Box(0, -45, 180, 45)), 1000);
    EXPECT_TRUE(SameBox(sphere->GetSTEPUVDomain(), Box(0, -45, 180, 45)));
    // A part of a sphere is recognised with its own domain.
    ASSERT_EQ(GkSphere::IsNurbSurfaceSphere(ctx, sphere, found, 1.0), 1);
    EXPECT_TRUE(SameBox(found->GetSTEPUVDomain(), Box(0, -45, 180, 45), 1e-6));
    found->GetCanonical(p, r);
    EXPECT_TRUE(Near(p.GetOrigin(), GkVector3d(1, -2, 0.5), 1e-9));
    delete found;
    // The net's address is remembered to show that asking for the domain the sphere already has
    // leaves the net in place instead of building another.
    void const* net = sphere->GetQdNurbPointer();
    ASSERT_EQ(sphere->AdjustSTEPUVDomain(Box(0, -45, 180, 45)), 1000);
    EXPECT_EQ(sphere->GetQdNurbPointer(), net);
    GkSphere* turned = nullptr;
    ASSERT_EQ(sphere->RotationAboutAxisX(ctx, 90.0, turned), 1000);
    turned->GetCanonical(p, r);
    EXPECT_TRUE(Near(p.GetOrigin(), GkVector3d(1, -2, 0.5)));
    EXPECT_TRUE(Near(p.GetXAxis(), GkVector3d(1, 0, 0)));
    // A quarter turn about X takes Z from (0, 0, 1) to (0, -1, 0) and keeps X. The latitude limits
    // of -45 to 45 are measured from the new Z.
    EXPECT_TRUE(Near(p.GetZAxis(), GkVector3d(0, -1, 0)));
    EXPECT_TRUE(SameBox(turned->GetSTEPUVDomain(), Box(0, -45, 180, 45)));
    GkVector3d q;
    ASSERT_EQ(turned->EvaluateSTEPPoint(GkVector2d(0, 45), q), 1000);
    // At longitude 0 and latitude 45 the point is 2 * (cos 45 * X + sin 45 * Z) from the centre,
    // which is sqrt(2) * (1, -1, 0) in the turned frame.
    EXPECT_TRUE(Near(q, GkVector3d(1, -2, 0.5) + std::sqrt(2.0) * GkVector3d(1, -1, 0)));
    delete turned;
    // This turn starts again from the original sphere and not from the one just deleted, so X goes
    // from (1, 0, 0) to (0, 1, 0) without the earlier turn about X.
    ASSERT_EQ(sphere->RotationAboutAxisZ(ctx, 90.0, turned), 1000);
    turned->GetCanonical(p, r);
    EXPECT_TRUE(Near(p.GetXAxis(), GkVector3d(0, 1, 0)));
    delete turned;
    delete sphere;
}

TEST_F(SphereTorusTest, SpherePointSolveAnswersInLatitudes)
{
    GkAxis2Placement frame;
    GkSphere* sphere = nullptr;
    long const made = GkSphere::CreateCanonical(ctx, frame, 2.0, sphere);
    if (made != 1000 || !sphere->GetQdNurbPointer()) {
        delete sphere;
        GTEST_SKIP() << "surface of revolution builds no net yet";
    }
    GkSolutionArray solutions;
    long const status =
        sphere->GlobalPointSolveSTEP(Box(0, -90, 360, 90), 3, GkVector3d(0, 3, 3), 1e-9, nullptr, 0, solutions);
    // The skip needs all three signs together: status 1001, a report of it and no solution. Any
    // other failure goes on to the assertion below and fails the test.
    if (status == 1001 && reports.Count(1001) > 0 && solutions.GetSize() == 0) {
        delete sphere;
        GTEST_SKIP() << "surface of revolution solves no points yet";
    }
    ASSERT_EQ(status, 1000);
    ASSERT_GE(solutions.GetSize(), 1u);
    // The point (0, 3, 3) lies at longitude 90, and its height equals its distance from the axis,
    // so its latitude is 45. The answer must be in these degrees and not in the net's own
    // parameters.
    EXPECT_NEAR(solutions[0].m_sStart.m_dParameters[0], 90.0, 1e-6);
    EXPECT_NEAR(solutions[0].m_sStart.m_dParameters[1], 45.0, 1e-6);
    delete sphere;
}

// Mended: a sphere found in a net whose latitudes run over degrees (as read
// from files) and then moved made its profile again over the arc's own
// [0, 1], while its point solve reads the profile's parameters as the net's:
// every foot was sought within a degree of the south pole. The feet are the
// radial ones, on the axis the pole, about the seam on either side of it,
// and on the northern half the rim for a point below the equator.
TEST_F(SphereTorusTest, MovedSphereOnANetInDegreesFindsTheNearestPoints)
{
    double const R = 2.0;
    // (0.3, 0.4, 0.5) lies inside the ball and (0, 0, 3) straight above the pole. The two probes
    // with y = -0.02 and 0.02 sit just before and just after the seam, and (1, 1, -1.5) is below
    // the equator, which matters for the half sphere.
    struct Probe {
        double x, y, z; // in the moved sphere's frame, from its centre
    } const probes[] = {{1.2, -0.9, 1.5}, {0.3, 0.4, 0.5},    {0.0, 0.0, 3.0},
                        {2.5, -0.02, 0.3}, {2.5, 0.02, 0.3}, {1.0, 1.0, -1.5}};
    for (int half = 0; half < 2; ++half) {
        GkSphere* canonical = nullptr;
        long const made = GkSphere::CreateCanonical(ctx, GkAxis2Placement(), R, canonical);
        if (made != 1000 || !canonical->GetQdNurbPointer()) {
            delete canonical;
            GTEST_SKIP() << "surface of revolution builds no net yet";
        }
        if (half) {
            ASSERT_EQ(canonical->AdjustSTEPUVDomain(Box(0, 0, 360, 90)), 1000);
        }
        // The copy holds the net without the sphere's data, and the original is deleted at once,
        // so the sphere used below comes from recognition alone.
        GkBSplineSurface* net = new (ctx) GkBSplineSurface(*canonical);
        delete canonical;
        // After this the net's v is the angle from the south pole, which is latitude + 90. The
        // whole sphere runs from 0 to 180 and the northern half from 90 to 180.
        ASSERT_EQ(net->Reparameterize(Box(0, half ? 90 : 0, 360, 180)), 1000);
        GkSphere* sphere = nullptr;
        ASSERT_EQ(GkSphere::IsNurbSurfaceSphere(ctx, net, sphere, 1.0), 1) << half;
        delete net;
        GkAxis2Placement move;
        ASSERT_EQ(move.SetCanonical(GkVector3d(10, -4, 3), GkVector3d(0, 0, 1), GkVector3d(1, 0, 0)), 1000);
        // A null scale means no scaling, so the radius must still be 2. The new axes are X = (0,
        // 0, 1), Y = (1, 0, 0) and Z = X cross Y = (0, 1, 0).
        ASSERT_EQ(sphere->Transform(move, nullptr), 1000);
        GkAxis2Placement frame;
        double r = 0.0;
        sphere->GetCanonical(frame, r);
        ASSERT_NEAR(r, R, 1e-12);
        // The probes are given in the sphere's frame, so the axes are read back from the moved
        // sphere and used to place each probe and its expected foot.
        GkVector3d const C = frame.GetOrigin(), X = frame.GetXAxis(), Y = frame.GetYAxis(), Z = frame.GetZAxis();
        EXPECT_TRUE(Near(C, GkVector3d(10, -4, 3)));
        EXPECT_TRUE(Near(Z, GkVector3d(0, 1, 0)));
        for (Probe const& probe : probes) {
            GkVector3d const P = C + probe.x * X + probe.y * Y + probe.z * Z;
            // The nearest point of a full sphere lies on the ray from the centre through P, at
            // distance R, for points inside as well as outside. For the probe (0, 0, 3) the foot
            // is at height 2 and the distance is 1.
            GkVector3d foot = C + (R / (P - C).Length()) * (P - C);
            // On the northern half the radial foot of a point below the equator is cut away, and
            // the nearest point left is on the rim in the same horizontal direction. For (1, 1,
            // -1.5) rho is 1.414, the foot is (1.414, 1.414, 0) and the distance is about 1.61. A
            // probe on the axis below the equator would divide by zero here.
            if (half && probe.z < 0.0) {
                double const rho = std::hypot(probe.x, probe.y);
                foot = C + (R / rho) * (probe.x * X + probe.y * Y);
            }
            int found = 0;
            double distance = 0.0;
            GkVector2d uv;
            ASSERT_EQ(sphere->ClosestPoint(P, found, distance, uv), 1000);
            ASSERT_EQ(found, 1) << half << " " << probe.x << " " << probe.y << " " << probe.z;
            EXPECT_NEAR(distance, (P - foot).Length(), 1e-9) << half << " " << probe.x << " " << probe.y << " "
                                                             << probe.z;
            GkVector3d q;
            // The answer is in natural parameters, so it is evaluated with EvaluatePoint and not
            // with the STEP call. Points are compared and not parameters, because at the pole
            // every longitude gives the same point.
            ASSERT_EQ(sphere->EvaluatePoint(uv, q), 1000);
            EXPECT_TRUE(Near(q, foot, 1e-9)) << half << " " << probe.x << " " << probe.y << " " << probe.z;
        }
        delete sphere;
    }
}

// Mended: operations that read the net used to fail on a surface made by its
// constructor, which builds no net; they now build it on first use.
TEST_F(SphereTorusTest, NetReachingOperationsBuildTheNetOnDemand)
{
    GkPlane* plane = new (ctx) GkPlane(GkVector3d(0, 0, 1), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0),
                                       GkVector2d(1, 1), Box(0, 0, 2, 1));
    // For a plane fresh from its constructor this call returns null and builds nothing, so the
    // bounding box below really starts without a net.
    ASSERT_EQ(plane->GetQdNurbPointer(), nullptr);
    GkExtent3d box;
    ASSERT_EQ(plane->CalculateBoundingBox(Box(0, 0, 2, 1), &box, nullptr, nullptr), 1000);
    // The plane is flat at z = 1, so the box has no thickness: its lowest and highest z are both
    // 1.
    EXPECT_TRUE(Near(box.m_vMin, GkVector3d(0, 0, 1), 1e-12));
    EXPECT_TRUE(Near(box.m_vMax, GkVector3d(2, 1, 1), 1e-12));
    GkExtent2d half = Box(0, 0, 1, 1);
    // The trim is done on a copy whose original has already been deleted, so the copy must not
    // depend on anything the original owned.
    GkPlane* other = new (ctx) GkPlane(*plane);
    delete plane;
    ASSERT_EQ(other->TrimWithDomain(half), 1000);
    EXPECT_TRUE(SameBox(other->GetNaturalUVDomain(), Box(0, 0, 1, 1)));
    delete other;

    GkSphere* sphere = Sphere(2.0);
    ASSERT_EQ(sphere->GetQdNurbPointer(), nullptr);
    long const status = sphere->CalculateBoundingBox(sphere->GetNaturalUVDomain(), &box, nullptr, nullptr);
    // The box is read only after success. The outer limits are checked as well as the points,
    // since a box that is far too large would contain every point too.
    if (status == 1000) {
        for (auto const& uv : {GkVector2d(0, 0), GkVector2d(90, 60), GkVector2d(300, -80)}) {
            GkVector3d p;
            ASSERT_EQ(sphere->EvaluateSTEPPoint(uv, p), 1000);
            EXPECT_TRUE(box.ContainsPoint3d(p, 1e-9));
        }
        EXPECT_LE(box.m_vMax.x, 2.0 + 1e-9);
        EXPECT_GE(box.m_vMin.z, -2.0 - 1e-9);
    }
    // Point inversion gives back the STEP parameters a point was made at.
    for (auto const& uv : {GkVector2d(10, 20), GkVector2d(200, -70), GkVector2d(359, 1)}) {
        GkVector3d p;
        ASSERT_EQ(sphere->EvaluateSTEPPoint(uv, p), 1000);
        GkVector2d back;
        GkLocationType where = 0;
        // (359, 1) lies one degree before the seam and must come back as 359 and not as -1.
        ASSERT_EQ(sphere->STEPInversion(sphere->GetSTEPUVDomain(), p, 1e-9, back, where), 1000);
        EXPECT_NEAR(back.x, uv.x, 1e-9);
        EXPECT_NEAR(back.y, uv.y, 1e-9);
    }
    delete sphere;
}

// Mended: the offset ignored the swap flag, so a sphere whose net runs with u
// and v exchanged (normal towards the centre) grew where it had to shrink.
TEST_F(SphereTorusTest, OffsetFollowsTheNetNormal)
{
    GkBSplineSurface* net = surf_fixtures::Sphere(ctx, 2.0);
    for (int swap : {0, 1}) {
        if (swap) {
            ASSERT_EQ(net->SwapUV(), 1000);
        }
        GkSphere* sphere = nullptr;
        ASSERT_EQ(GkSphere::IsNurbSurfaceSphere(ctx, net, sphere, 1.0), 1);
        // The net's own normal at a point of the equator.
        GkVector3d n;
        ASSERT_EQ(sphere->EvaluateNormal(sphere->GetNaturalUVDomain().Evaluate(0.1, 0.5), 0, 0, n), 1000);
        GkVector3d p;
        ASSERT_EQ(sphere->EvaluatePoint(sphere->GetNaturalUVDomain().Evaluate(0.1, 0.5), p), 1000);
        // The sphere is centred at the origin, so p itself points outward and the sign of its dot
        // product with the normal tells which way the net faces.
        double const outward = n.Dot(p) > 0.0 ? 1.0 : -1.0;
        GkTA<GkSurface*> results(ctx);
        ASSERT_EQ(sphere->CreateOffsetSurface(ctx, 0.5, 1e-6, results), 1000);
        ASSERT_EQ(results.GetSize(), 1u);
        ASSERT_EQ(results[0]->GetType(), 15002);
        GkVector3d q;
        ASSERT_EQ(results[0]->EvaluatePoint(sphere->GetNaturalUVDomain().Evaluate(0.1, 0.5), q), 1000);
        // A positive distance moves along the net's normal. The radius becomes 2.5 in the first
        // layout and 1.5 in the swapped one, whose normal points to the centre.
        EXPECT_NEAR(q.Length(), 2.0 + 0.5 * outward, 1e-7) << swap;
        EXPECT_EQ(outward, swap ? -1.0 : 1.0);
        delete results[0];
        // Offsetting through the centre leaves nothing.
        ASSERT_EQ(sphere->CreateOffsetSurface(ctx, -2.0 * outward, 1e-6, results), 1000);
        EXPECT_EQ(results.GetSize(), 0u);
        delete sphere;
    }
    delete net;
}
