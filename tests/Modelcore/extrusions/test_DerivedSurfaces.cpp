// Space deformers, deformed surfaces, the extension of offset bases beyond
// their domain, offset copies and splits, and the curve-bounded surface.

#include "ExtrusionFixtures.h"

#include "GkBrep.h"
#include "GkCompositeCurve.h"
#include "GkCurveBoundedSurface.h"
#include "GkDeformedSurface.h"
#include "GkEdge.h"
#include "GkFace.h"
#include "GkOffsetSurface.h"
#include "GkPlane.h"
#include "GkSpaceDeformer.h"
#include "support/GkTestSupport.h"
#include "../../../Modelcore/src/GkSurfaceExtension.h"

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <string>

using namespace ext13e;

namespace {

double const kPi = 3.141592653589793;

// Moves points by a fixed vector.
class ShiftDeformer : public GkSpaceDeformer {
public:
    explicit ShiftDeformer(const GkVector3d& by) : m_by(by) {}
    GkVector3d DeformPoint(const GkVector3d& p) override { return p + m_by; }
    // Public so that a test can change the displacement between calls. A deformed surface built on
    // this object sees the new value at its next evaluation.
    GkVector3d m_by;
};

// The bilinear patch (3u, 2v, 0) over [0, 1] x [0, 1].
GkBSplineSurface* Rectangle(const GkContext& ctx)
{
    // The v index runs fastest: the first two points share u = 0 and differ in y, the next two sit
    // at u = 1. With another order u and v would trade places, and the hand-worked values in the
    // tests, such as x = 3u, would no longer hold.
    GkTA<GkVector3d> pts(ctx);
    pts.Add(GkVector3d(0, 0, 0));
    pts.Add(GkVector3d(0, 2, 0));
    pts.Add(GkVector3d(3, 0, 0));
    pts.Add(GkVector3d(3, 2, 0));
    // Multiplicity 2 at the knots 0 and 1 gives 4 knots, which is what 2 control points of degree
    // 1 need (2 + 1 + 1). The same two arrays serve u and v, since both directions are alike.
    GkTA<unsigned long> m(ctx);
    m.Add(2);
    m.Add(2);
    GkTA<double> k(ctx);
    k.Add(0.0);
    k.Add(1.0);
    GkTA<double> w(ctx);
    GkBSplineSurface* s = nullptr;
    EXPECT_EQ(1000, GkBSplineSurface::CreateCanonical(ctx, 1, 1, pts, GK_BSPLINE_SURFACE_FORM_GENERAL, m, m, k, k, 1,
                                                      &w, nullptr, s));
    return s;
}

} // namespace

TEST(TwistDeformer, TurnsAboutTheAxisByAngleTimesParameter)
{
    // With a twist of 0 degrees the point must come back unchanged and the recorded displacement
    // must be zero. The tolerance of 0.0 on the record demands equality.
    GkTwistDeformer none(GkVector3d(0, 0, 0), GkVector3d(0, 0, 1), GkExtent1d(0, 1), 0.0, GkExtent1d(0, 1));
    GkVector3d const p(1, 2, 0.5);
    ExpectNear(none.DeformPointAndSetMaxDeform(p), p, 1e-15);
    ExpectNear(none.GetMaxDeform(), GkVector3d(0, 0, 0), 0.0);

    // A twist of 90 degrees over heights 0 to 1 along z. A point at height 1 turns by the full 90
    // degrees, from (1, 0) to (0, 1), and one at height 0.5 by 45 degrees.
    GkTwistDeformer twist(GkVector3d(0, 0, 0), GkVector3d(0, 0, 1), GkExtent1d(0, 1), 90.0, GkExtent1d(0, 1));
    ExpectNear(twist.DeformPoint(GkVector3d(1, 0, 1)), GkVector3d(0, 1, 1), 1e-12);
    ExpectNear(twist.DeformPoint(GkVector3d(1, 0, 0.5)), GkVector3d(std::cos(kPi / 4), std::sin(kPi / 4), 0.5), 1e-12);
    // Beyond the clamp interval every point turns by the end's angle.
    ExpectNear(twist.DeformPoint(GkVector3d(1, 0, 7)), GkVector3d(0, 1, 7), 1e-12);
    // Height -3 is clamped to 0, where the angle is 0, so the point stays. Only the angle uses the
    // clamped height; the point keeps its own z, as the case at height 7 shows.
    ExpectNear(twist.DeformPoint(GkVector3d(1, 0, -3)), GkVector3d(1, 0, -3), 1e-12);
    // Points on the axis stay.
    ExpectNear(twist.DeformPoint(GkVector3d(0, 0, 0.8)), GkVector3d(0, 0, 0.8), 1e-15);
}

TEST(SpaceDeformer, RecordsTheLargestDisplacementPerAxis)
{
    ShiftDeformer d(GkVector3d(3, 0, 0));
    d.DeformPointAndSetMaxDeform(GkVector3d(1, 1, 1));
    d.m_by = GkVector3d(0, -4, 0);
    d.DeformPointAndSetMaxDeform(GkVector3d(1, 1, 1));
    // The record is a maximum of absolute values taken axis by axis. The displacements (3, 0, 0)
    // and (0, -4, 0) therefore leave (3, 4, 0), a vector that neither call produced.
    ExpectNear(d.GetMaxDeform(), GkVector3d(3, 4, 0), 0.0);
    // Without the reset the old 3 and 4 would hide the smaller values that follow. The -0.25 must
    // then be recorded as 0.25.
    d.ResetMaxDeform();
    d.m_by = GkVector3d(0.5, 0, -0.25);
    d.DeformPointAndSetMaxDeform(GkVector3d(1, 1, 1));
    ExpectNear(d.GetMaxDeform(), GkVector3d(0.5, 0, 0.25), 0.0);
}

namespace {

// A sweep and a deformed surface over it, sharing one deformer. Members are initialised in the
// order they are declared, so ctx has to come before base, and both base and still before
// deformed.
class DeformedSweep : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The deformed surface refers to the base without owning it, so it goes first and the base
        // is deleted separately. The context and the deformer are members and outlive both.
        delete deformed;
        delete base;
    }
    GkContext ctx{1000, 200, 200, 200};
    // Since v counts multiples of V = (0, 0, 2), the v range [-1, 2] covers heights from -2 to 4.
    GkSurfOfExtrusion* base = Extrude(ctx, Circle(ctx, GkVector3d(0, 0, 0), 1.5), GkVector3d(0, 0, 2), -1.0, 2.0);
    // A zero shift makes the deformed points equal to those of the base, so the tests can take
    // their expected values from the base. Tests that need a real displacement assign m_by.
    ShiftDeformer still{GkVector3d(0, 0, 0)};
    // The last argument is the ownership flag; 0 leaves the base with the fixture.
    GkDeformedSurface* deformed = new (ctx) GkDeformedSurface(&still, *base, 0);
};

} // namespace

TEST_F(DeformedSweep, FirstDerivativesAreForwardDifferencesBackwardAtTheEdge)
{
    GkExtent2d const D = base->GetNaturalUVDomain();
    GkVector2d const size = D.GetSize();
    // The step grows with the domain: a size of 3 gives 0.002 * (3 + 1) = 0.008. These steps must
    // match those of Evaluate, because on the circle a difference quotient depends on the step and
    // the comparison below allows just 1e-9.
    double const hu = 0.002 * (size.x + 1.0), hv = 0.002 * (size.y + 1.0);
    // su and sv are signed steps. At the upper corner of the domain a forward step would leave it,
    // so both are negative there; dividing by the signed step keeps the direction of the
    // derivative right.
    struct Case {
        GkVector2d uv;
        double su, sv;
    } const cases[] = {{D.Evaluate(0.3, 0.4), hu, hv}, {D.m_vMax, -hu, -hv}};
    for (auto const& k : cases) {
        GkVector3d p0, pu, pv, out[4];
        ASSERT_EQ(1000, base->EvaluatePoint(k.uv, p0));
        ASSERT_EQ(1000, base->EvaluatePoint(GkVector2d(k.uv.x + k.su, k.uv.y), pu));
        ASSERT_EQ(1000, base->EvaluatePoint(GkVector2d(k.uv.x, k.uv.y + k.sv), pv));
        // A marker value, so that an entry Evaluate leaves alone can be told from one it sets to
        // zero.
        out[3] = GkVector3d(7, 7, 7);
        ASSERT_EQ(1000, deformed->Evaluate(k.uv, 1, 1, 1, 1, 1, out));
        // The entries have the v order running fastest: the point, the v derivative, the u
        // derivative, then the mixed one. That is why out[2] is compared with the step in u and
        // out[1] with the step in v.
        ExpectNear(out[0], p0, 0.0);
        ExpectNear(out[2], (pu - p0) / k.su, 1e-9);
        ExpectNear(out[1], (pv - p0) / k.sv, 1e-9);
        ExpectNear(out[3], GkVector3d(7, 7, 7), 0.0); // total order: no mixed entry
        // With the last flag at 0 the orders in u and v count separately, so the mixed entry is
        // now written and the marker must be gone.
        ASSERT_EQ(1000, deformed->Evaluate(k.uv, 1, 1, 1, 1, 0, out));
        ExpectNear(out[3], GkVector3d(0, 0, 0), 1e-6); // a sweep has no twist
    }
}

// Mended: orders above 2 are refused instead of leaving entries unset.
TEST_F(DeformedSweep, OrdersAboveTwoRefused)
{
    // Room for orders 0 to 3 in both directions (4 * 4), so the request for order 3 in u fits the
    // array and the refusal must come from the order itself.
    GkVector3d out[16];
    ReportCapture capture;
    EXPECT_EQ(1001, deformed->Evaluate(GkVector2d(0.5, 0.5), 3, 0, 1, 1, 0, out));
}

// Mended: each surface keeps its own record, so making another surface with
// the same deformer does not wipe what the first has seen.
TEST_F(DeformedSweep, MagnitudeRecordIsPerSurface)
{
    // With the zero shift there is no displacement to record, so even a tolerance of 1e-9 is not
    // exceeded.
    EXPECT_EQ(0, deformed->CheckDeformationMagnitude(1e-9));
    // Changing the shift records nothing by itself. The evaluation that follows adds the
    // displacement of 0.5 to the surface's record.
    still.m_by = GkVector3d(0, 0, 0.5);
    GkVector3d p;
    ASSERT_EQ(1000, deformed->EvaluatePoint(GkVector2d(0.5, 0.5), p));
    EXPECT_EQ(1, deformed->CheckDeformationMagnitude(0.25));
    EXPECT_EQ(0, deformed->CheckDeformationMagnitude(0.5)); // not greater than the tolerance
    GkDeformedSurface* second = new (ctx) GkDeformedSurface(&still, *base, 0);
    EXPECT_EQ(1, deformed->CheckDeformationMagnitude(0.25));
    // The second surface has evaluated nothing yet, so its record is empty although the shared
    // deformer still holds 0.5 from the first one.
    EXPECT_EQ(0, second->CheckDeformationMagnitude(1e-9));
    ExpectNear(still.GetMaxDeform(), GkVector3d(0, 0, 0.5), 0.0);
    delete second;
}

TEST_F(DeformedSweep, CopiesSplitsAndRefusals)
{
    // A non-zero shift makes the comparison meaningful: a copy that lost its deformer would be off
    // by 1 in x.
    still.m_by = GkVector3d(1, 0, 0);
    GkSurface* copy = nullptr;
    ASSERT_EQ(1000, deformed->Copy(ctx, copy));
    EXPECT_EQ(15430, copy->GetType());
    GkVector3d a, b;
    ASSERT_EQ(1000, deformed->EvaluatePoint(GkVector2d(0.2, 0.3), a));
    ASSERT_EQ(1000, copy->EvaluatePoint(GkVector2d(0.2, 0.3), b));
    ExpectNear(a, b, 0.0);
    delete copy;
    {
        // These three calls would have to change the base, which belongs to the fixture, so they
        // are refused. This holds even for a trim to the domain the base already has.
        ReportCapture capture;
        EXPECT_EQ(1001, deformed->SwapUV()); // the base is not owned
        GkExtent2d d = base->GetNaturalUVDomain();
        EXPECT_EQ(1001, deformed->TrimWithDomain(d));
        GkAxis2Placement identity;
        EXPECT_EQ(1001, deformed->Transform(identity, nullptr));
    }
    // An owning surface splits into two owning pieces.
    GkSurface* own = nullptr;
    ASSERT_EQ(1000, base->Copy(ctx, own));
    // With the ownership flag at 1, own passes to owner and must not be deleted here.
    GkDeformedSurface* owner = new (ctx) GkDeformedSurface(&still, *own, 1);
    GkSurface *first = nullptr, *second = nullptr;
    GkExtent2d const D = own->GetNaturalUVDomain();
    // The 0 selects a split across u, at the middle of the domain. The pieces keep the original
    // parameters, so the point at a quarter of u can be compared between owner and first without
    // conversion.
    ASSERT_EQ(1000, owner->SplitAt(ctx, D.Evaluate(0.5, 0.5).x, 0, first, second));
    GkVector3d p, q;
    ASSERT_EQ(1000, owner->EvaluatePoint(D.Evaluate(0.25, 0.5), p));
    ASSERT_EQ(1000, first->EvaluatePoint(D.Evaluate(0.25, 0.5), q));
    ExpectNear(p, q, 1e-9);
    // The pieces and the surface they came from are deleted independently, which works only if
    // each has its own base.
    delete first;
    delete second;
    delete owner;
}

TEST_F(DeformedSweep, DumpNamesTheDeformerThenTheBase)
{
    ReportCapture capture;
    deformed->Dump();
    char expected[128];
    // The deformer is identified by its address in hexadecimal, so the expected text has to be
    // built at run time from the address of still.
    snprintf(expected, sizeof expected, "\nGkDeformedSurface = , Space Deformer - %lx\n",
             (unsigned long)(uintptr_t)&still);
    // A fatal check, because pieces[0] and pieces[1] are read below and would be out of range in a
    // shorter list.
    ASSERT_GE(capture.pieces.size(), 2u);
    EXPECT_EQ(expected, capture.pieces[0]);
    EXPECT_EQ("\nGkSurfOfExtrusion  Swap UV = 0, Transform - \n", capture.pieces[1]);
}

TEST(SurfaceExtension, TargetsWholeDomainSizesAndWrapsPeriods)
{
    GkContext ctx{1000, 200, 200, 200};
    GkBSplineSurface* rect = Rectangle(ctx);
    GkVector2d const size(1.0, 1.0);
    GkBSplineSurface* grown = nullptr;
    GkVector2d uv(-1.5, 0.5);
    // The domain grows by whole multiples of its size. The target u = -1.5 lies 1.5 sizes below 0,
    // which rounds up to 2, so the new minimum is -2. The patch continues linearly, giving x = 3 *
    // -1.5 = -4.5.
    ASSERT_EQ(1000, my_extend_surface(ctx, rect, size, uv, 0, 0, grown, "GkOffsetSurface"));
    ASSERT_NE(nullptr, grown);
    EXPECT_NEAR(-2.0, grown->GetNaturalUVDomain().m_vMin.x, 1e-12);
    GkVector3d p;
    ASSERT_EQ(1000, grown->EvaluatePoint(uv, p));
    ExpectNear(p, GkVector3d(-4.5, 1, 0), 1e-9);
    delete grown;

    // Wrapped by one period into the domain: nothing to extend.
    uv = GkVector2d(1.25, 0.5);
    // The flag 1 marks u as periodic. The parameter is passed by reference and comes back as 1.25
    // - 1 = 0.25. The call must also clear grown, which still holds the pointer deleted above.
    ASSERT_EQ(1000, my_extend_surface(ctx, rect, size, uv, 1, 0, grown, "GkOffsetSurface"));
    EXPECT_EQ(nullptr, grown);
    EXPECT_NEAR(0.25, uv.x, 1e-15);

    ReportCapture capture;
    // The target lies 101.5 domain sizes beyond the end, too far to extend. The call fails and
    // leaves the result null.
    uv = GkVector2d(0.5, 102.5);
    EXPECT_EQ(1001, my_extend_surface(ctx, rect, size, uv, 0, 0, grown, "GkDeformedSurface"));
    EXPECT_EQ(nullptr, grown);
    // Far growth is announced but still made.
    capture.Clear();
    // At 29.5 sizes beyond the end the extension is still made, with one message. The capture is
    // cleared first so that the message of the refused call cannot be counted here.
    uv = GkVector2d(0.5, 30.5);
    ASSERT_EQ(1000, my_extend_surface(ctx, rect, size, uv, 0, 0, grown, "GkDeformedSurface"));
    EXPECT_EQ(1, capture.Count(1024));
    delete grown;
    // The extensions are separate surfaces; the source stays with the caller throughout.
    delete rect;
}

TEST(OffsetExtension, EvaluationBeyondTheBaseGrowsAnExtension)
{
    GkContext ctx{1000, 200, 200, 200};
    GkBSplineSurface* rect = Rectangle(ctx);
    // The offset takes over rect (last argument 1). The patch's normal, u direction cross v
    // direction, is +z, so distance 1 lifts points to z = 1.
    GkOffsetSurface* offset = new (ctx) GkOffsetSurface(1.0, *rect, 1);
    GkVector3d p;
    // The u value 1.5 is clamped to 1, which gives x = 3 instead of 4.5.
    ASSERT_EQ(1000, offset->EvaluatePoint(GkVector2d(1.5, 0.5), p));
    ExpectNear(p, GkVector3d(3, 1, 1), 1e-12); // clamped: extension not allowed
    EXPECT_EQ(nullptr, offset->GetExtendedBaseSurface());
    offset->SetAllowExtension(1);
    ASSERT_EQ(1000, offset->EvaluatePoint(GkVector2d(1.5, 0.5), p));
    ExpectNear(p, GkVector3d(4.5, 1, 1), 1e-9);
    ASSERT_NE(nullptr, offset->GetExtendedBaseSurface());
    // From here the reported domain is that of the extension: 1.5 is half a size beyond the end,
    // which rounds up to one whole size and moves the maximum from 1 to 2. The knots follow it
    // too.
    EXPECT_NEAR(2.0, offset->GetNaturalUVDomain().m_vMax.x, 1e-12);
    GkTA<double> knots(ctx);
    ASSERT_EQ(1000, offset->GetKnots(0, knots, nullptr));
    EXPECT_NEAR(2.0, knots[knots.GetSize() - 1], 1e-12);
    GkVector3d d[4];
    // On the extension x = 3 * 1.75 = 5.25 and y = 2 * 0.25 = 0.5. The base is flat, so the offset
    // leaves its u derivative at (3, 0, 0).
    ASSERT_EQ(1000, offset->Evaluate(GkVector2d(1.75, 0.25), 1, 1, 1, 1, 0, d));
    ExpectNear(d[0], GkVector3d(5.25, 0.5, 1), 1e-9);
    ExpectNear(d[2], GkVector3d(3, 0, 0), 1e-9);

    // The copy carries the extension; the mirror turns the distance over.
    GkSurface* copy = nullptr;
    ASSERT_EQ(1000, offset->Copy(ctx, copy));
    GkOffsetSurface* twin = static_cast<GkOffsetSurface*>(copy);
    // The copy must have its own extension and its own base, because both offsets are deleted
    // separately.
    ASSERT_NE(nullptr, twin->GetExtendedBaseSurface());
    EXPECT_NE(offset->GetExtendedBaseSurface(), twin->GetExtendedBaseSurface());
    EXPECT_EQ(1, twin->GetOwnsBase());
    GkVector3d q;
    ASSERT_EQ(1000, twin->EvaluatePoint(GkVector2d(1.5, 0.5), q));
    ExpectNear(q, GkVector3d(4.5, 1, 1), 1e-9);
    delete copy;

    GkAxis2Placement mirror; // the XY plane
    GkSurface* image = nullptr;
    ASSERT_EQ(1000, offset->CreateMirrorSurface(ctx, mirror, image));
    // Mirroring in the XY plane leaves the flat base in that plane but moves the offset points
    // from z = 1 to z = -1, hence the distance -1.
    EXPECT_EQ(-1.0, static_cast<GkOffsetSurface*>(image)->GetOffsetDistance());
    delete image;

    // A trim reaching outside the base trims the extension and keeps the base.
    GkExtent2d wide(GkVector2d(0.25, 0.0), GkVector2d(1.75, 1.0));
    ASSERT_EQ(1000, offset->TrimWithDomain(wide));
    // The range up to u = 1.75 fits the extension, which ends at 2, but not the base, which ends
    // at 1. The base must keep its full domain.
    EXPECT_NEAR(1.0, rect->GetNaturalUVDomain().m_vMax.x, 1e-12);
    EXPECT_NEAR(0.25, offset->GetNaturalUVDomain().m_vMin.x, 1e-12);
    delete offset; // owns rect
}

// At distance 0 an offset hands the parameter to the surface it chooses, so
// the result is that surface's own to the bit: points take the base inside
// its domain and the extension beyond it, derivatives the extension always;
// a parameter beyond every domain is clamped to the chosen one's, and an
// offset of an offset evaluates the inner base (never its extension).
TEST(OffsetExtension, ZeroDistanceEvaluatesTheChosenSurfaceExactly)
{
    GkContext ctx{1000, 200, 200, 200};
    GkBSplineSurface* rect = Rectangle(ctx);
    GkOffsetSurface* offset = new (ctx) GkOffsetSurface(1.0, *rect, 1);
    // The extension is grown first, while growth is allowed. Growth is then switched off so that a
    // parameter such as 2.5 is clamped to the extension's end instead of enlarging it.
    offset->SetAllowExtension(1);
    GkVector3d p;
    ASSERT_EQ(1000, offset->EvaluatePoint(GkVector2d(1.5, 0.5), p)); // grows u up to 2
    GkBSplineSurface const* grown = offset->GetExtendedBaseSurface();
    ASSERT_NE(nullptr, grown);
    offset->SetAllowExtension(0);
    offset->SetOffsetDistance(0.0);
    // The outer offset does not own the inner one, so it is deleted first at the end and the inner
    // one separately.
    GkOffsetSurface* outer = new (ctx) GkOffsetSurface(0.0, *offset, 0);
    // The case at 1 + 5e-13 lies just past the base's end yet still counts as inside for points,
    // and is passed on unclamped. For the outer offset, u = 1.5 is clamped to the inner base's end
    // at 1, giving x = 3, although the inner extension reaches 2.
    struct Case {
        GkOffsetSurface const* surface;
        double u, v;
        GkSurface const* forPoint; // the surface EvaluatePoint must use
        GkSurface const* forDerivs; // the one Evaluate must use
        double cu;                  // the parameter they are given
        double x;                   // 3 cu
    } const cases[] = {
        {offset, 0.3, 0.5, rect, grown, 0.3, 0.9},
        {offset, 1.0 + 5e-13, 0.5, rect, grown, 1.0 + 5e-13, 3.0},
        {offset, 1.5, 0.5, grown, grown, 1.5, 4.5},
        {offset, 2.5, 0.5, grown, grown, 2.0, 6.0},
        {outer, 0.3, 0.5, rect, rect, 0.3, 0.9},
        {outer, 1.5, 0.5, rect, rect, 1.0, 3.0},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.u);
        GkVector2d const given(c.cu, c.v);
        GkVector3d got, want;
        ASSERT_EQ(1000, c.surface->EvaluatePoint(GkVector2d(c.u, c.v), got));
        ASSERT_EQ(1000, c.forPoint->EvaluatePoint(given, want));
        // A bytewise comparison, stricter than a tolerance: passing through the offset may not
        // change even the last bit.
        EXPECT_EQ(0, std::memcmp(&got, &want, sizeof got));
        // The tolerance leaves room for the case at 1 + 5e-13, whose x is 3 + 1.5e-12 while the
        // table says 3.
        EXPECT_NEAR(c.x, got.x, 2e-12);
        EXPECT_NEAR(1.0, got.y, 1e-12);
        GkVector3d d[4], e[4];
        ASSERT_EQ(1000, c.surface->Evaluate(GkVector2d(c.u, c.v), 1, 1, 1, 1, 0, d));
        ASSERT_EQ(1000, c.forDerivs->Evaluate(given, 1, 1, 1, 1, 0, e));
        EXPECT_EQ(0, std::memcmp(d, e, sizeof d));
        EXPECT_NEAR(c.x, d[0].x, 2e-12);
    }
    delete outer;
    delete offset; // owns rect
}

TEST(OffsetCopies, CancellingOffsetGivesTheBaseAndSplitsKeepPoints)
{
    GkContext ctx{1000, 200, 200, 200};
    GkBSplineSurface* rect = Rectangle(ctx);
    GkOffsetSurface* offset = new (ctx) GkOffsetSurface(0.5, *rect, 1);
    GkTA<GkSurface*> results(ctx);
    // The distances add up to 0.5 - 0.5 = 0, within the tolerance 1e-6. The result is then a
    // surface of the base's type instead of an offset with distance 0.
    ASSERT_EQ(1000, offset->CreateOffsetSurface(ctx, -0.5, 1e-6, results));
    ASSERT_EQ(1u, results.GetSize());
    EXPECT_EQ(15002, results[0]->GetType());
    delete results[0];
    // The list still holds the pointer just deleted. The size of 1 afterwards shows that the call
    // replaces the contents instead of appending to them.
    ASSERT_EQ(1000, offset->CreateOffsetSurface(ctx, 0.25, 1e-6, results));
    ASSERT_EQ(1u, results.GetSize());
    // The result is a single offset with the sum 0.5 + 0.25. These values are exact in binary, so
    // the test can ask for equality.
    EXPECT_EQ(0.75, static_cast<GkOffsetSurface*>(results[0])->GetOffsetDistance());
    delete results[0];
    GkSurface *a = nullptr, *b = nullptr;
    ASSERT_EQ(1000, offset->SplitAt(ctx, 0.5, 0, a, b));
    GkVector3d p, q;
    ASSERT_EQ(1000, offset->EvaluatePoint(GkVector2d(0.75, 0.5), p));
    ASSERT_EQ(1000, b->EvaluatePoint(GkVector2d(0.75, 0.5), q));
    ExpectNear(p, q, 1e-12);
    EXPECT_EQ(15400, a->GetType());
    delete a;
    delete b;
    delete offset;
}

namespace {

GkCurve* Loop(const GkContext& ctx, const GkVector3d& a, const GkVector3d& b)
{
    // The array just passes the pointer on; the segment then stays with the composite curve. One
    // straight segment makes an open boundary, enough for dumps and refusals but not for a face.
    GkTA<GkCurve*> pieces(ctx);
    pieces.Add(Segment(ctx, a, b));
    return new (ctx) GkCompositeCurve(3, pieces, 0, nullptr, nullptr);
}

} // namespace

TEST(CurveBoundedSurface, DumpListsEveryBoundary)
{
    GkContext ctx{1000, 200, 200, 200};
    // The two lists run in parallel: entry i of uvLoops is the parameter-space form of entry i of
    // loops.
    GkTA<GkCurve*> loops(ctx), uvLoops(ctx);
    loops.Add(Loop(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0)));
    loops.Add(Loop(ctx, GkVector3d(0, 1, 0), GkVector3d(1, 1, 0)));
    uvLoops.Add(Loop(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0)));
    uvLoops.Add(Loop(ctx, GkVector3d(0, 1, 0), GkVector3d(1, 1, 0)));
    GkBSplineSurface* rect = Rectangle(ctx);
    GkCurveBoundedSurface* s = new (ctx) GkCurveBoundedSurface(*rect, &loops, &uvLoops, 1);
    ReportCapture capture;
    s->Dump();
    std::string const text = capture.Text();
    // Position 0 means that the captured text starts with this header, not just that it contains
    // it.
    EXPECT_EQ(0u, text.find("GkCurveBoundedSurface Surface=,  Implicit Outer=1\n     Boundary[0]=\n"));
    std::size_t const second = text.find("     Boundary[1]=\n");
    ASSERT_NE(std::string::npos, second);
    EXPECT_GT(second, 60u); // the first loop's dump lies between
    EXPECT_EQ(std::string::npos, text.find("Boundary[2]"));
    delete s; // the surface and all four loops go with it
}

TEST(CurveBoundedSurface, EmptyLoopsAndMismatchedArrays)
{
    GkContext ctx{1000, 200, 200, 200};
    GkBSplineSurface* rect = Rectangle(ctx);
    GkCurveBoundedSurface* empty = new (ctx) GkCurveBoundedSurface(*rect, nullptr, nullptr, 0);
    // Without loops there is nothing to project, and that counts as success.
    EXPECT_EQ(1000, empty->CreateParameterSpaceRep());
    EXPECT_EQ(16100, empty->GetType());
    delete empty;

    GkTA<GkCurve*> loops(ctx);
    loops.Add(Loop(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0)));
    // The first patch was deleted together with the surface that owned it, so a new one is needed.
    rect = Rectangle(ctx);
    // One boundary in space but none in parameter space: the counts differ, and making the face
    // must fail.
    GkCurveBoundedSurface* s = new (ctx) GkCurveBoundedSurface(*rect, &loops, nullptr, 0);
    GkBrep* brep = new (ctx) GkBrep();
    // A non-null marker that is not dereferenced. It proves that the failing call sets face to
    // null itself.
    GkFace* face = reinterpret_cast<GkFace*>(1);
    ReportCapture capture;
    EXPECT_EQ(1007, s->CreateTrimmedSurfaceInBrep(brep, face));
    EXPECT_EQ(nullptr, face);
    delete brep;
    delete s;
}

// Mended: the parameter-space curves of the drop are released, and the face
// preparation releases the surface copy and every curve copy when the face
// cannot be made (ASan checks both).
TEST(CurveBoundedSurface, DropsAndFacePreparationLeaveNothingBehind)
{
    GkContext ctx{1000, 200, 200, 200};
    GkTA<GkCurve*> loops(ctx), uvLoops(ctx);
    // Both loops are single open segments, so they cannot bound a face. The failure therefore
    // comes late enough for copies to have been made.
    loops.Add(Loop(ctx, GkVector3d(0.5, 0.5, 0), GkVector3d(2, 1.5, 0)));
    uvLoops.Add(Loop(ctx, GkVector3d(0.1, 0.2, 0), GkVector3d(0.7, 0.8, 0)));
    GkPlane* plane = new (ctx) GkPlane(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0),
                                       GkVector2d(1, 1), GkExtent2d(GkVector2d(0, 0), GkVector2d(3, 2)));
    GkCurveBoundedSurface* s = new (ctx) GkCurveBoundedSurface(*plane, &loops, &uvLoops, 0);
    // The projection onto the plane succeeds even for an open loop; making the face is what fails
    // afterwards.
    EXPECT_EQ(1000, s->CreateParameterSpaceRep());
    GkBrep* brep = new (ctx) GkBrep();
    GkFace* face = nullptr;
    {
        ReportCapture capture;
        EXPECT_NE(1000, s->CreateTrimmedSurfaceInBrep(brep, face));
    }
    EXPECT_EQ(nullptr, face);
    delete brep;
    delete s;
}

// A plane bounded by one closed square, given in space and in parameter
// space alike (the plane maps (u, v) to (u, v, 0)), becomes a face of four
// edges on a copy of the plane.
TEST(CurveBoundedSurface, ClosedLoopBecomesAFace)
{
    GkContext ctx{1000, 200, 200, 200};
    GkVector3d const corner[4] = {GkVector3d(0.5, 0.5, 0), GkVector3d(2, 0.5, 0), GkVector3d(2, 1.5, 0),
                                  GkVector3d(0.5, 1.5, 0)};
    GkTA<GkCurve*> loops(ctx), uvLoops(ctx);
    for (GkTA<GkCurve*>* list : {&loops, &uvLoops}) {
        // New segments are made for each list, because the surface takes over both sets of loops
        // and shared curves would be deleted twice. The index (i + 1) % 4 leads the last segment
        // from corner 3 back to corner 0, which closes the loop.
        GkTA<GkCurve*> pieces(ctx);
        for (int i = 0; i < 4; ++i)
            pieces.Add(Segment(ctx, corner[i], corner[(i + 1) % 4]));
        list->Add(new (ctx) GkCompositeCurve(3, pieces, 0, nullptr, nullptr));
    }
    GkPlane* plane = new (ctx) GkPlane(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0),
                                       GkVector2d(1, 1), GkExtent2d(GkVector2d(0, 0), GkVector2d(3, 2)));
    GkCurveBoundedSurface* s = new (ctx) GkCurveBoundedSurface(*plane, &loops, &uvLoops, 0);
    GkBrep* brep = new (ctx) GkBrep();
    GkFace* face = nullptr;
    ASSERT_EQ(1000, s->CreateTrimmedSurfaceInBrep(brep, face));
    ASSERT_NE(nullptr, face);
    // The face has to lie on a copy, since the brep and the bounded surface are deleted separately
    // and the latter owns plane.
    EXPECT_NE(static_cast<GkSurface*>(plane), face->GetSurface());
    GkTA<GkEdge*> edges(ctx);
    brep->GetEdges(edges);
    EXPECT_EQ(4u, edges.GetSize());
    EXPECT_EQ(1000, brep->ValidatePointers());
    delete brep;
    delete s;
}

TEST(DeformedExtension, EvaluationBeyondTheBaseGrowsAnExtension)
{
    GkContext ctx{1000, 200, 200, 200};
    GkBSplineSurface* rect = Rectangle(ctx);
    // The deformer is a local object that the surface refers to by pointer, so it has to outlive
    // the surface.
    ShiftDeformer lift(GkVector3d(0, 0, 1));
    GkDeformedSurface* deformed = new (ctx) GkDeformedSurface(&lift, *rect, 1);
    GkVector3d p;
    ASSERT_EQ(1000, deformed->EvaluatePoint(GkVector2d(-0.5, 0.5), p));
    ExpectNear(p, GkVector3d(0, 1, 1), 1e-12); // clamped
    deformed->SetAllowExtension(1);
    ASSERT_EQ(1000, deformed->EvaluatePoint(GkVector2d(-0.5, 0.5), p));
    // On the extension x = 3 * -0.5 = -1.5, and the shift is then applied to the extended point,
    // giving z = 1.
    ExpectNear(p, GkVector3d(-1.5, 1, 1), 1e-9);
    ASSERT_NE(nullptr, deformed->GetExtendedBaseSurface());
    // Half a size below the start rounds up to one whole size, so the minimum moves from 0 to -1.
    EXPECT_NEAR(-1.0, deformed->GetNaturalUVDomain().m_vMin.x, 1e-12);
    delete deformed;
}
