// Kernel curves, surfaces and attributes into neutral objects: what the
// options switch on, circles from points, cut ranges, orientation of
// analytic surfaces and the property each attribute gives.

#include "QxKalyxGeneric.h"
#include "QxKalyxSpxObject.h"
#include "QxSpxCurve.h"
#include "QxSpxObject.h"
#include "QxSpxSurface.h"
#include "QxStdAutoPtr.h"

#include "GkAttribute.h"
#include "GkAxis2Placement.h"
#include "GkBSplineCurve.h"
#include "GkCircle.h"
#include "GkCompositeCurve.h"
#include "GkCone.h"
#include "GkContext.h"
#include "GkCylinder.h"
#include "GkLine.h"
#include "GkOffsetSurface.h"
#include "GkPlane.h"
#include "GkSphere.h"
#include "GkTorus.h"
#include "spx.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

double const kPi = 3.14159265358979323846;

// The converter lasts for a whole test and its options stay on once set, so whatever a test
// exports before a Set call shows the default and whatever comes after shows the option.
struct GeometryExport : ::testing::Test {
    GkContext context{1000, 200, 200, 200};
    QxSpxStack workspace;
    QxKalyxToSpxObject converter{workspace(), 1e-6};

    // A null range selects the overload that converts the whole curve. The neutral curve belongs
    // to the caller, while the kernel curve stays with the test.
    std::unique_ptr<QxSpxCurve> Curve(GkCurve const* curve, GkExtent1d const* range = nullptr, long expected = 1000)
    {
        QxSpxCurve* out = nullptr;
        EXPECT_EQ(expected, range ? converter.ConvertGkCurve(curve, *range, out) : converter.ConvertGkCurve(curve, out));
        return std::unique_ptr<QxSpxCurve>(out);
    }
    // The counterpart for surfaces, with the same ownership and the same handling of the expected
    // status.
    std::unique_ptr<QxSpxSurface> Surface(GkSurface const* surface, long expected = 1000)
    {
        QxSpxSurface* out = nullptr;
        EXPECT_EQ(expected, converter.ConvertGkSurface(surface, out));
        return std::unique_ptr<QxSpxSurface>(out);
    }
};

// Asks the curve for its own parameter range instead of assuming 0 to 1, so it works alike for
// NURBS curves, straights and arcs, whose parameters differ. The flag picks the end; false gives
// the start.
point At(QxSpxCurve const* curve, bool end)
{
    double t0 = 0, t1 = 0;
    EXPECT_EQ(1000, curve->GetParameterRange(t0, t1));
    point p{};
    EXPECT_EQ(1000, curve->Evaluate(end ? t1 : t0, p));
    return p;
}

void ExpectPoint(point const& p, double x, double y, double z)
{
    EXPECT_NEAR(x, p.x, 1e-9);
    EXPECT_NEAR(y, p.y, 1e-9);
    EXPECT_NEAR(z, p.z, 1e-9);
}

} // namespace

TEST(ExportCircle, AnglesFromPointsRunCounterClockwise)
{
    GkAxis2Placement placement;
    // With the centre at (1, 1, 0) and x and y as axes, (3, 1, 0) lies at angle 0 and (1, 3, 0) at
    // pi / 2. The shifted centre shows that angles are measured from the placement and not from
    // the origin.
    ASSERT_EQ(1000, placement.SetCanonical(GkVector3d(1, 1, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0)));
    struct Case {
        GkVector3d start, end;
        long status;
        // The end angle is kept above the start angle by adding a full turn where needed. From (1,
        // 3, 0) to (3, 1, 0) the raw angles are pi / 2 and 0, so the end becomes 0 + 2 pi. With
        // equal points it becomes pi / 2 + 2 pi = 2.5 pi.
        double startAngle, endAngle; // radians, as the neutral circle keeps them
    } const cases[] = {
        {{3, 1, 0}, {1, 3, 0}, 1000, 0.0, 0.5 * kPi},
        {{1, 3, 0}, {3, 1, 0}, 1000, 0.5 * kPi, 2.0 * kPi},
        {{-1, 1, 0}, {1, -1, 0}, 1000, kPi, 1.5 * kPi},
        // Start equal to end: the whole circle.
        {{1, 3, 0}, {1, 3, 0}, 1000, 0.5 * kPi, 2.5 * kPi},
        // A point on the axis has no angle.
        {{1, 1, 5}, {3, 1, 0}, 1001, 0, 0},
        {{3, 1, 0}, {1, 1, -2}, 1001, 0, 0},
    };
    for (Case const& c : cases) {
        QxSpxCurve* circle = nullptr;
        // The points (1, 1, 5) and (1, 1, -2) differ from the centre in z alone, so nothing is
        // left in the circle's plane to take an angle from. One of them fails as start, the other
        // as end.
        ASSERT_EQ(c.status, MakeCircle(placement, 2.0, c.start, c.end, circle));
        std::unique_ptr<QxSpxCurve> held(circle);
        if (c.status != 1000) {
            // A failure must leave no circle behind, and there is nothing more to check for that
            // case.
            EXPECT_EQ(nullptr, circle);
            continue;
        }
        ASSERT_EQ(2, circle->GetMinorType());
        double a0 = 0, a1 = 0;
        ASSERT_EQ(1000, circle->GetParameterRange(a0, a1));
        EXPECT_NEAR(c.startAngle, a0, 1e-12);
        EXPECT_NEAR(c.endAngle, a1, 1e-12);
        EXPECT_EQ(2.0, static_cast<QxSpxCircle const*>(circle)->GetRadius());
    }
}

TEST_F(GeometryExport, OptionsStartOffAndOnlyTurnOn)
{
    EXPECT_FALSE(converter.GetRequiresSyncedUVCurves());
    converter.SetRequiresSyncedUVCurves();
    // Set a second time on purpose: a setter that toggled would be back to false here.
    converter.SetRequiresSyncedUVCurves();
    EXPECT_TRUE(converter.GetRequiresSyncedUVCurves());
}

TEST_F(GeometryExport, CurvesBecomeStraightsAndArcsOnlyWhenAsked)
{
    // The line starts at the origin and runs along x with parameters 0 to 4, so the range 1 to 3
    // has to give the piece from (1, 0, 0) to (3, 0, 0).
    std::unique_ptr<GkLine> line(new (context) GkLine(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkExtent1d(0, 4), 1.0, 3));
    std::unique_ptr<GkCircle> circle(new (context) GkCircle(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0),
                                                            GkVector3d(0, 1, 0), GkExtent1d(0, 360), 2.0, 3));
    GkExtent1d const part(1, 3);
    // Off: every curve is a NURBS curve, cut to the range.
    std::unique_ptr<QxSpxCurve> nurbs = Curve(line.get(), &part);
    ASSERT_NE(nullptr, nurbs);
    EXPECT_EQ(0, nurbs->GetMinorType());
    ExpectPoint(At(nurbs.get(), false), 1, 0, 0);
    ExpectPoint(At(nurbs.get(), true), 3, 0, 0);

    // Changes the converter for the rest of the test, so the NURBS result had to be taken before
    // this point.
    converter.SetOutputAnalyticCurves();
    std::unique_ptr<QxSpxCurve> straight = Curve(line.get(), &part);
    ASSERT_NE(nullptr, straight);
    EXPECT_EQ(1, straight->GetMinorType());
    ExpectPoint(At(straight.get(), false), 1, 0, 0);
    ExpectPoint(At(straight.get(), true), 3, 0, 0);

    std::unique_ptr<QxSpxCurve> full = Curve(circle.get());
    ASSERT_NE(nullptr, full);
    ASSERT_EQ(2, full->GetMinorType());
    double a0 = 0, a1 = 0;
    ASSERT_EQ(1000, full->GetParameterRange(a0, a1));
    // The kernel circle is given in degrees, 0 to 360, and the neutral one in radians. The
    // difference is compared, so the test does not fix where the circle starts.
    EXPECT_NEAR(2.0 * kPi, a1 - a0, 1e-9);

    // A parameter-space curve stays a NURBS curve.
    GkBSplineCurve* flat = nullptr;
    // The 2 makes this a curve of two dimensions. It is straight and the analytic option is on,
    // yet it must not become a neutral line.
    ASSERT_EQ(1000, GkBSplineCurve::CreateLineSegment(context, 2, GkVector3d(0, 0, 0), GkVector3d(1, 1, 0), flat, 0));
    std::unique_ptr<GkBSplineCurve> flatHeld(flat);
    std::unique_ptr<QxSpxCurve> uv = Curve(flat);
    ASSERT_NE(nullptr, uv);
    EXPECT_EQ(0, uv->GetMinorType());
}

TEST_F(GeometryExport, CompositeGivesEveryMemberWholeWithReversedOnesTurned)
{
    GkTA<GkCurve*> members(context);
    // This member already runs the way the chain does, from (0, 0, 0) to (1, 0, 0).
    members.Add(new (context) GkLine(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkExtent1d(0, 1), 1.0, 3));
    // Runs from (1, 1, 0) back to (1, 0, 0): used against its sense.
    members.Add(new (context) GkLine(GkVector3d(1, 1, 0), GkVector3d(0, -1, 0), GkExtent1d(0, 1), 1.0, 3));
    // One entry per member, in the same order: 1 uses the member as it runs, 0 against its
    // direction.
    GkTA<int> senses(context);
    senses.Add(1);
    senses.Add(0);
    // The composite takes its members over.
    std::unique_ptr<GkCompositeCurve> composite(new (context) GkCompositeCurve(3, members, 0, &senses, nullptr));
    // The range is passed but has no effect on a composite: the members below still have their
    // full ends, (0, 0, 0) and (1, 1, 0), and are not cut to 0.25 to 0.5.
    GkExtent1d const part(0.25, 0.5);
    std::unique_ptr<QxSpxCurve> out = Curve(composite.get(), &part);
    ASSERT_NE(nullptr, out);
    ASSERT_EQ(7, out->GetMinorType());
    QxSpxCompositeCurve const* chain = static_cast<QxSpxCompositeCurve const*>(out.get());
    ASSERT_EQ(2, chain->End() - chain->Begin());
    ExpectPoint(At(chain->Begin()[0], false), 0, 0, 0);
    ExpectPoint(At(chain->Begin()[0], true), 1, 0, 0);
    // The second member comes out turned round, so it begins where the first one ends and the
    // chain has no gap.
    ExpectPoint(At(chain->Begin()[1], false), 1, 0, 0);
    ExpectPoint(At(chain->Begin()[1], true), 1, 1, 0);
}

TEST_F(GeometryExport, AnalyticSurfacesByKind)
{
    GkVector3d const o(0, 0, 0), x(1, 0, 0), y(0, 1, 0);
    std::unique_ptr<GkSurface> plane(new (context) GkPlane(o, x, y, GkVector2d(1, 1),
                                                           GkExtent2d(GkVector2d(0, 0), GkVector2d(4, 3))));
    std::unique_ptr<GkSurface> cylinder(new (context) GkCylinder(o, x, y, 2.0, 0.0, 360.0, 3.0, 0, 0, 0));
    // A cone with both radii at 2 is really a cylinder, so the option is expected to give type 2,
    // as for the cylinder above.
    std::unique_ptr<GkSurface> straightCone(new (context) GkCone(o, x, y, 2.0, 2.0, 0.0, 360.0, 3.0, 0, 0, 0));
    // With radii 2 and 1 it is a true cone, which stays a NURBS surface with or without the
    // option; the torus does the same.
    std::unique_ptr<GkSurface> cone(new (context) GkCone(o, x, y, 2.0, 1.0, 0.0, 360.0, 3.0, 0, 0, 0));
    std::unique_ptr<GkSurface> sphere(new (context) GkSphere(o, x, y, GkExtent2d(GkVector2d(0, -90), GkVector2d(360, 90)),
                                                             2.0, 0, 0, 0));
    std::unique_ptr<GkSurface> torus(new (context) GkTorus(o, x, y, GkExtent2d(GkVector2d(0, 0), GkVector2d(360, 360)),
                                                           3.0, 1.0, 0));
    // One row per surface, run twice, so that the same object shows both what the option changes
    // and what it leaves alone.
    struct Case {
        GkSurface const* surface;
        int off; // minor type without the option
        int on;  // with it
    } const cases[] = {
        {plane.get(), 0, 1}, {cylinder.get(), 0, 2}, {straightCone.get(), 0, 2},
        {cone.get(), 0, 0},  {sphere.get(), 0, 4},   {torus.get(), 0, 0},
    };
    // Has to run before the option is set, since it cannot be taken back on this converter.
    for (Case const& c : cases) {
        std::unique_ptr<QxSpxSurface> out = Surface(c.surface);
        ASSERT_NE(nullptr, out);
        EXPECT_EQ(c.off, out->GetMinorType());
    }
    converter.SetOutputAnalyticSurfaces();
    for (Case const& c : cases) {
        std::unique_ptr<QxSpxSurface> out = Surface(c.surface);
        ASSERT_NE(nullptr, out);
        // Whatever its kind, the neutral surface faces the kernel normal's way.
        int const kind = out->GetMinorType() == 14 ? -1 : out->GetMinorType();
        EXPECT_EQ(c.on, kind);
        EXPECT_FALSE(out->IsInfinite());
    }
}

TEST_F(GeometryExport, SphereFacingInwardsIsWrappedInverted)
{
    converter.SetOutputAnalyticSurfaces();
    std::unique_ptr<GkSurface> inward(new (context) GkSphere(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0),
                                                             GkVector3d(0, 1, 0),
                                                             GkExtent2d(GkVector2d(0, -90), GkVector2d(360, 90)), 2.0,
                                                             0, 0, 0));
    // Turns the sphere's normal inwards in the same object. A neutral sphere alone would then face
    // the wrong way, hence the wrapper expected below.
    ASSERT_EQ(1000, InvertGkSurface(*inward));
    std::unique_ptr<QxSpxSurface> out = Surface(inward.get());
    ASSERT_NE(nullptr, out);
    ASSERT_EQ(14, out->GetMinorType());
    // The cast relies on the type check before it. Under the wrapper there must still be a sphere,
    // type 4, and not a NURBS surface.
    EXPECT_EQ(4, static_cast<QxSpxInvertedSurface const*>(out.get())->GetBaseSurface()->GetMinorType());
}

TEST_F(GeometryExport, OffsetOfAPlaneKeepsItsDistance)
{
    converter.SetOutputAnalyticSurfaces();
    // The base lies in the plane z = 0, so after the offset the height of a point is the offset
    // distance itself.
    GkPlane* base = new (context) GkPlane(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0),
                                          GkVector2d(1, 1), GkExtent2d(GkVector2d(0, 0), GkVector2d(1, 1)));
    std::unique_ptr<GkOffsetSurface> offset(new (context) GkOffsetSurface(0.5, *base, 1));
    std::unique_ptr<QxSpxSurface> out = Surface(offset.get());
    ASSERT_NE(nullptr, out);
    EXPECT_EQ(13, out->GetMinorType());
    point p{};
    double u0, u1, v0, v1;
    ASSERT_EQ(1000, out->GetParameterRange(u0, u1, v0, v1));
    // Evaluates in the middle of the reported range, so the point is inside whatever parameters
    // the neutral surface uses.
    ASSERT_EQ(1000, out->Evaluate(0.5 * (u0 + u1), 0.5 * (v0 + v1), p));
    // The absolute value leaves open to which side the plane was moved; the test fixes the
    // distance of 0.5 alone.
    EXPECT_NEAR(0.5, std::fabs(p.z), 1e-9);
}

TEST_F(GeometryExport, AttributesGiveTheirPropertiesByKind)
{
    std::unique_ptr<GkLine> line(new (context) GkLine(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkExtent1d(0, 1), 1.0, 3));
    // The components run from 0 to 1 here and come out as percentages: 0.5, 0.25 and 1.0 become
    // 50, 25 and 100.
    line->AddAttribute(new (context) GkVector3dAttribute(100, GkVector3d(0.5, 0.25, 1.0), GkAttributeBehaviorType(0)));
    QxKalyxStringAttribute* name = new (context) QxKalyxStringAttribute(9501, GkAttributeBehaviorType(0));
    ASSERT_EQ(1000, name->SetValue("lid"));
    line->AddAttribute(name);
    // Numbers that have no neutral form, and a host's long numbered like a name.
    line->AddAttribute(new (context) GkLongAttribute(9515, 4, GkAttributeBehaviorType(0)));
    line->AddAttribute(new (context) GkLongAttribute(9509, 1, GkAttributeBehaviorType(0)));
    line->AddAttribute(new (context) GkLongAttribute(9502, 7, GkAttributeBehaviorType(0)));
    line->AddAttribute(new (context) GkLongAttribute(9510, 3, GkAttributeBehaviorType(0)));
    std::unique_ptr<QxSpxCurve> out = Curve(line.get());
    ASSERT_NE(nullptr, out);
    std::vector<int> kinds;
    for (QxSpxAttribute const* a = out->GetFirstAttribute(); a; a = a->GetNextAttribute())
        kinds.push_back(a->GetType());
    // Six attributes go in and three properties come out. The types are compared in the order of
    // the chain, so an extra property or a changed order fails too.
    EXPECT_EQ((std::vector<int>{1, 2, 10}), kinds);
    QxSpxColor const* colour = FindAttribute<QxSpxColor>(out->GetFirstAttribute());
    ASSERT_NE(nullptr, colour);
    EXPECT_DOUBLE_EQ(50.0, colour->GetRed());
    EXPECT_DOUBLE_EQ(25.0, colour->GetGreen());
    EXPECT_DOUBLE_EQ(100.0, colour->GetBlue());
    // The name must still be the string's value, although a long with a number close to the name's
    // was added after it.
    EXPECT_STREQ("lid", FindAttribute<QxSpxNameProperty>(out->GetFirstAttribute())->GetName().c_str());
}

TEST_F(GeometryExport, PolygonBrepsHaveNoNeutralForm)
{
    QxStdAutoPtr<QxSpxMesh> mesh;
    // Checks the refusal itself, status 1001 with the mesh left empty; the input is null, so no
    // polygon data takes part.
    EXPECT_EQ(1001, converter.ConvertGkPolyBrep(nullptr, mesh));
    EXPECT_EQ(nullptr, mesh.get());
}
