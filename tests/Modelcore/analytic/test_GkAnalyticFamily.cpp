// The analytic and derived surface family as a whole: type ids and kinship,
// the virtual slots the family appends (bound by the exchange library) and
// the Dump texts.

#include "GkBSplineCurve.h"
#include "GkCone.h"
#include "GkContext.h"
#include "GkCurveBoundedSurface.h"
#include "GkCutterSurface.h"
#include "GkCylinder.h"
#include "GkDeformedSurface.h"
#include "GkHermiteSurface.h"
#include "GkOffsetSurface.h"
#include "GkPlane.h"
#include "GkSTEPSurface.h"
#include "GkSpaceDeformer.h"
#include "GkSphere.h"
#include "GkSurfOfExtrusion.h"
#include "GkSurfOfRevolution.h"
#include "GkTorus.h"
#include "support/GkTestSupport.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace {

// On LP64 a pointer to a virtual member holds 1 + 8 x its slot index.
template <class M> long SlotOf(M member)
{
    // An Itanium member pointer is two words: the function word read below and an adjustment for
    // the object address. The assertion stops the build where that layout does not hold, so the
    // memcpy into the two-word array copies exactly the pointer's bytes.
    static_assert(sizeof(M) == 2 * sizeof(uintptr_t), "Itanium member pointer");
    uintptr_t words[2];
    // The language allows no cast from a member pointer to an integer, so the bits are copied out
    // instead.
    std::memcpy(words, &member, sizeof words);
    // A plain function's address has its low bit clear. Answering -1 here means that a method
    // which loses its virtual keyword cannot match any slot number expected by the tests.
    if ((words[0] & 1) == 0)
        return -1; // not virtual
    // Slot 86 is stored as 1 + 8 x 86 = 689, and (689 - 1) / 8 gives 86 back.
    return (long)((words[0] - 1) / 8);
}

// Takes the low corner first, then the high one, u before v in both. Box(0, -90, 360, 90) is
// therefore u from 0 to 360 and v from -90 to 90, not two pairs of ranges.
GkExtent2d Box(double u0, double v0, double u1, double v1)
{
    return GkExtent2d(GkVector2d(u0, v0), GkVector2d(u1, v1));
}

// Builds the expected text of a placement dump. It is compared byte for byte, so the indents and
// line ends count. The number strings bring their own leading and trailing blank, which is why two
// blanks appear after each equals sign.
std::string PlacementText(const char* origin, const char* x, const char* y)
{
    return std::string("GkAxis2Placement =\n       Origin = ") + origin + "\n       XAxis = " + x +
           "\n       YAxis = " + y + "\n";
}

char const* const kOrigin = " [0.0000000000000000,0.0000000000000000,0.0000000000000000] ";
char const* const kX = " [1.0000000000000000,0.0000000000000000,0.0000000000000000] ";
char const* const kY = " [0.0000000000000000,1.0000000000000000,0.0000000000000000] ";

// Every test gets its own context and an empty capture. Surfaces made with new (ctx) are deleted
// inside the test bodies, because the context member is destroyed as soon as the test object goes.
class AnalyticFamilyTest : public ::testing::Test {
protected:
    GkContext ctx{1000, 200, 200, 200};
    ReportCapture reports;
    GkVector3d const o{0, 0, 0}, x{1, 0, 0}, y{0, 1, 0};
};

} // namespace

// Works on types alone and builds no object. A virtual method inserted before one of these moves
// all later slots of that class and its descendants, so the numbers change together from the
// insertion point on.
TEST(AnalyticSlots, AppendedOperationsSitAfterTheBSplineSlots)
{
    // GkBSplineSurface ends at slot 85; each family appends from 86 on.
    EXPECT_EQ(SlotOf(&GkBSplineSurface::STEPInversion), 85);
    EXPECT_EQ(SlotOf(&GkPlane::GetUVScale), 86);

    EXPECT_EQ(SlotOf(&GkSurfOfRevolution::GetInsideOut), 86);
    EXPECT_EQ(SlotOf(&GkSurfOfRevolution::CreateDirectrixAtGeneratorParam), 87);
    EXPECT_EQ(SlotOf(&GkSurfOfRevolution::CreateGeneratorFromAngle), 88);
    EXPECT_EQ(SlotOf(&GkSurfOfRevolution::IntersectWithCone), 89);
    EXPECT_EQ(SlotOf(&GkSurfOfRevolution::IntersectWithSphere), 90);
    EXPECT_EQ(SlotOf(&GkSurfOfRevolution::IntersectWithSurfOfRevolution), 91);
    EXPECT_EQ(SlotOf(&GkSurfOfRevolution::TransformPointToStartPlane), 92);

    // The cone derives from the surface of revolution, whose own additions fill 86 to 92, so its
    // first new slot is 93.
    EXPECT_EQ(SlotOf(&GkCone::CreateDirectrixFromPoint), 93);
    EXPECT_EQ(SlotOf(&GkCone::IsCylinder), 94);
    // The cylinder overrides the cone's method and must land in the same slot; a different
    // signature would hide the cone's method and break the match.
    EXPECT_EQ(SlotOf(&GkCylinder::IsCylinder), 94);
    // The sphere's directrix takes no distance but holds the cone's slot.
    EXPECT_EQ(SlotOf(&GkSphere::CreateDirectrixFromPoint), 93);

    // Extrusions are no descendants of revolutions, so their count starts at 86 again. A slot
    // number is unique along one line of inheritance, not across the family.
    EXPECT_EQ(SlotOf(&GkSurfOfExtrusion::CreateGeneratorFromDistance), 86);
    EXPECT_EQ(SlotOf(&GkSurfOfExtrusion::CreateDirectrixFromPoint), 87);

    // The deformers are not surfaces and have a table of their own, counted from its own start.
    // The twist's override shares the slot of the method it replaces.
    EXPECT_EQ(SlotOf(&GkSpaceDeformer::DeformPoint), 2);
    EXPECT_EQ(SlotOf(&GkTwistDeformer::DeformPoint), 2);
}

// Guards the signatures of the overrides. If a parameter or a const no longer matched the base
// method, the derived one would hide it: declared virtual it would take a new slot, otherwise
// SlotOf would answer -1. Either way the base's number would be missed.
TEST(AnalyticSlots, OverridesKeepTheirBaseSlots)
{
    EXPECT_EQ(SlotOf(&GkPlane::Evaluate), 29);
    EXPECT_EQ(SlotOf(&GkPlane::EvaluatePoint), 35);
    EXPECT_EQ(SlotOf(&GkPlane::IntersectWithPlane), 66);
    EXPECT_EQ(SlotOf(&GkPlane::Transform), 73);
    EXPECT_EQ(SlotOf(&GkPlane::MakeNurb), 84);
    EXPECT_EQ(SlotOf(&GkCone::IntersectWithCone), 89);
    EXPECT_EQ(SlotOf(&GkSphere::IntersectWithSphere), 90);
    EXPECT_EQ(SlotOf(&GkTorus::Copy), 14);
    EXPECT_EQ(SlotOf(&GkOffsetSurface::Transform), 73);
    EXPECT_EQ(SlotOf(&GkDeformedSurface::TrimWithDomain), 74);
    EXPECT_EQ(SlotOf(&GkSTEPSurface::GetDomainWithContinuity), 41);
    EXPECT_EQ(SlotOf(&GkCurveBoundedSurface::DrawUV), 78);
    EXPECT_EQ(SlotOf(&GkHermiteSurface::EvaluatePoint), 35);
}

TEST_F(AnalyticFamilyTest, TypeIdsAndKinship)
{
    GkPlane plane(o, x, y, GkVector2d(1, 1), Box(0, 0, 1, 1));
    // Surfaces in this test live in two ways: those on the stack are told so through OnStack and
    // end with the scope, those made by new (ctx) are deleted at the end of the test.
    plane.OnStack(&ctx);
    GkCone* cone = new (ctx) GkCone(o, x, y, 2.0, 10.0, 0, 0);
    GkCylinder* cylinder = new (ctx) GkCylinder(o, x, y, 2.0, 0, 0);
    GkSphere* sphere = new (ctx) GkSphere(o, x, y, Box(0, -90, 360, 90), 3.0, 0, 0, 0);
    GkTorus* torus = new (ctx) GkTorus(o, x, y, Box(0, 0, 360, 360), 5.0, 1.0, 0);
    GkCutterSurface* cutter = new (ctx) GkCutterSurface(GK_CUTTER_BALL_NOSE, 2.0, o, GkVector3d(0, 0, 1), x, y, 1.0);
    // A null generator is enough here, as for the extrusion below, because the test asks these two
    // surfaces for nothing but their type and kinship.
    GkSurfOfRevolution* revolution = new (ctx) GkSurfOfRevolution(nullptr, o, x, y, Box(0, 0, 360, 1), 0);
    GkSurfOfExtrusion* extrusion = new (ctx) GkSurfOfExtrusion(nullptr, o, GkVector3d(0, 0, 1), Box(0, 0, 1, 1), 0);
    // The offset surface refers to the plane itself and not to a copy, so the plane has to be
    // declared first: locals are destroyed in reverse order, and the plane then outlives it.
    GkOffsetSurface offset(1.0, plane, 0);
    offset.OnStack(&ctx);
    GkSTEPSurface step(plane, 0);
    step.OnStack(&ctx);
    GkTwistDeformer twist(o, GkVector3d(0, 0, 1), GkExtent1d(0, 1), 90.0, GkExtent1d(0, 1));
    GkDeformedSurface deformed(&twist, plane, 0);
    deformed.OnStack(&ctx);
    GkHermiteSurface* hermite = new (ctx) GkHermiteSurface();
    // This plane is handed to the bounded surface and, unlike the other heap surfaces, is not
    // deleted by the test.
    GkPlane* owned = new (ctx) GkPlane(o, x, y, GkVector2d(1, 1), Box(0, 0, 1, 1));
    GkCurveBoundedSurface* bounded = new (ctx) GkCurveBoundedSurface(*owned, nullptr, nullptr, 1);

    // Each kinds list starts with the surface's own type and goes on to its ancestors. Entries not
    // given are zero-filled by aggregate initialization, and the loop skips zeros: the cylinder
    // gives five ids and leaves the sixth at 0.
    struct Case {
        const GkSurface* surface;
        long type;
        long kinds[6];
    } const cases[] = {
        {&plane, 15011, {15011, 15002, 15001, 12060, 11001}},
        {revolution, 15020, {15020, 15002, 15001}},
        {cone, 15012, {15012, 15020, 15002, 15001}},
        {cylinder, 15013, {15013, 15012, 15020, 15002, 15001}},
        {sphere, 15014, {15014, 15020, 15002, 15001}},
        {torus, 15015, {15015, 15020, 15002, 15001}},
        {cutter, 15420, {15420, 15020, 15002, 15001}},
        {extrusion, 15030, {15030, 15002, 15001}},
        {&offset, 15400, {15400, 15001, 12060, 11001}},
        {&step, 15410, {15410, 15001}},
        {&deformed, 15430, {15430, 15001}},
        {bounded, 16100, {16100, 15001}},
        {hermite, 15041, {15041, 15001}},
    };
    // One id for each concrete type in the table above. The shared base ids 15001, 15002, 12060
    // and 11001 are left out, so a missing mention of one of them in a kinds list is not tested as
    // a denial. A new surface type needs an entry in both arrays.
    long const others[] = {15011, 15012, 15013, 15014, 15015, 15020, 15030, 15400, 15410, 15420, 15430, 16100, 15041};
    for (auto const& c : cases) {
        EXPECT_EQ(c.surface->GetType(), c.type);
        for (long id : c.kinds)
            if (id)
                EXPECT_EQ(c.surface->IsKindOf(id), 1) << c.type << " kind of " << id;
        // No sibling's id: a cone is no plane, a plane no cone.
        for (long id : others) {
            // Of the thirteen ids the cone lists two, 15012 for itself and 15020 for the
            // revolution, so it must deny the other eleven.
            bool listed = false;
            for (long k : c.kinds)
                listed = listed || k == id;
            if (!listed)
                EXPECT_EQ(c.surface->IsKindOf(id), 0) << c.type << " not kind of " << id;
        }
    }
    EXPECT_EQ(cone->IsCylinder(), 0);
    EXPECT_EQ(cylinder->IsCylinder(), 1);
    EXPECT_EQ(cone->GetInsideOut(), 0);
    // The first cone passed 0 as its last argument and answered 0; this one passes 1 and must
    // answer 1.
    GkCone* insideOut = new (ctx) GkCone(o, x, y, 1.0, 0.0, 0, 1);
    EXPECT_EQ(insideOut->GetInsideOut(), 1);
    delete insideOut;

    delete bounded;
    delete hermite;
    delete extrusion;
    delete revolution;
    delete cutter;
    delete torus;
    delete sphere;
    delete cylinder;
    delete cone;
}

TEST_F(AnalyticFamilyTest, CanonicalDataOfTheConstructors)
{
    GkCone* cone = new (ctx) GkCone(o, x, y, 1.0, 3.0, 0.0, 90.0, 2.0, 0, 0, 0);
    GkAxis2Placement placement;
    double radius = 0.0, angle = 0.0;
    EXPECT_EQ(cone->GetCanonical(placement, radius, angle), 1000);
    EXPECT_EQ(radius, 1.0);
    // The radius grows from 1 to 3 over a height of 2, so the half angle is atan((3 - 1) / 2) =
    // atan(1) = 45 degrees. The constructor takes the two radii and the height; the angle is
    // derived from them.
    EXPECT_DOUBLE_EQ(angle, 45.0);
    EXPECT_DOUBLE_EQ(cone->GetHeight(), 2.0);
    EXPECT_DOUBLE_EQ(cone->GetTopRadius(), 3.0);
    EXPECT_EQ(cone->GetSTEPUVDomain().m_vMax.x, 90.0);

    // The heights run over the STEP v range, below the origin plane too.
    GkCylinder* cylinder = new (ctx) GkCylinder(o, x, y, 4.0, 0, 0);
    // No height is given, so v runs from -1234567 to 1234567 and the height is the whole span,
    // 2469134, not just the upper half.
    EXPECT_EQ(cylinder->GetHeight(), 2 * 1234567.0);
    EXPECT_EQ(cylinder->GetTopRadius(), 4.0);
    EXPECT_EQ(cylinder->GetSTEPUVDomain().m_vMin.y, -1234567.0);

    // The sphere keeps latitude + 90 inside and answers latitudes outside.
    GkSphere* sphere = new (ctx) GkSphere(o, x, y, Box(0, -30, 180, 60), 2.0, 0, 1, 0);
    // Kept with 90 added, the range -30 to 60 is 60 to 150 inside. The getter has to take the 90
    // off again, or the two checks below would see 60 and 150.
    GkExtent2d const d = sphere->GetSTEPUVDomain();
    EXPECT_EQ(d.m_vMin.y, -30.0);
    EXPECT_EQ(d.m_vMax.y, 60.0);
    EXPECT_EQ(sphere->GetInsideOut(), 1);
    delete sphere;
    delete cylinder;
    delete cone;
}

TEST_F(AnalyticFamilyTest, DumpHeadersOfTheRevolutionFamily)
{
    // Each class writes its own header and then calls on its base, so the expected texts are put
    // together from the outermost class inwards. The revolution part ends with the placement and
    // is shared by the cylinder and the sphere.
    std::string const placement = PlacementText(kOrigin, kX, kY);
    std::string const revolution = "\nGkSurfOfRevolution = Swap UV = 0, Transform - \n" + placement;
    std::string const net = "GkSurface object\n"; // the B-spline part of a surface without net

    GkCylinder* cylinder = new (ctx) GkCylinder(o, x, y, 2.0, 0.0, 360.0, 5.0, 0, 0, 0);
    // Clearing just before each dump leaves nothing but that dump in the captured text; reports
    // from the construction would otherwise spoil the prefix.
    reports.Clear();
    cylinder->Dump();
    // The headers; the generator's own dump follows them (pinned with the closed forms).
    std::string const cylinderHead = "\nGkCylinder = , Radius = 2.0000000000000000, Swap UV = 0, lfTransform - \n"
                                     "\nGkCone = Bottom Radius = 2.0000000000000000, Top Radius = 2.0000000000000000,"
                                     " Swap UV = 0, lfTransform - \n" +
                                     revolution;
    // Compares the start of the text only. If the dump is shorter than the expected header, substr
    // returns what there is and the comparison fails without an exception.
    EXPECT_EQ(reports.Text().substr(0, cylinderHead.size()), cylinderHead);

    GkSphere* sphere = new (ctx) GkSphere(o, x, y, Box(0, -90, 360, 90), 3.0, 0, 0, 0);
    reports.Clear();
    sphere->Dump();
    // The placement appears twice: the sphere writes it after its own line and the revolution part
    // writes it again. The cylinder and cone headers above go without it.
    std::string const sphereHead =
        "\nGkSphere = Radius = 3.0000000000000000, Swap UV = 0, Transform - \n" + placement + revolution;
    EXPECT_EQ(reports.Text().substr(0, sphereHead.size()), sphereHead);

    GkTorus* torus = new (ctx) GkTorus(o, x, y, Box(0, 0, 360, 360), 5.0, 1.5, 0);
    reports.Clear();
    torus->Dump();
    // The torus builds its net at once: the B-spline listing follows the placement.
    std::string const torusHead = "\nGkTorus =  Major Radius = 5.0000000000000000, Minor Radius = 1.5000000000000000,"
                                  " Swap UV = 0, Transform - \n" +
                                  placement + "\nGkBSplineSurface = lUDegree = 2 lVDegree = 2";
    EXPECT_EQ(reports.Text().substr(0, torusHead.size()), torusHead);

    GkCutterSurface* cutter = new (ctx) GkCutterSurface(GK_CUTTER_BALL_NOSE, 2.0, o, GkVector3d(0, 0, 1), x, y, 1.0);
    reports.Clear();
    cutter->Dump();
    // The whole text is compared here, so the check also shows that the cutter adds no listing of
    // its revolution base or its net.
    EXPECT_EQ(reports.Text(), "\nGkCutterSurface =, CutterRadius - 2.0000000000000000\n");

    GkSurfOfExtrusion* extrusion = new (ctx) GkSurfOfExtrusion(nullptr, o, GkVector3d(0, 0, 1), Box(0, 0, 1, 1), 1);
    reports.Clear();
    extrusion->Dump();
    // Without a generator there is no net to list, and the base part shrinks to its one fixed
    // line. The swap flag of 1 comes from the last constructor argument.
    EXPECT_EQ(reports.Text(), "\nGkSurfOfExtrusion  Swap UV = 1, Transform - \n" + net);

    delete extrusion;
    delete cutter;
    delete torus;
    delete sphere;
    delete cylinder;
}

TEST_F(AnalyticFamilyTest, DumpOfDerivedSurfacesIncludesTheirBase)
{
    GkPlane plane(o, x, y, GkVector2d(1, 1), Box(0, 0, 1, 1));
    plane.OnStack(nullptr);
    reports.Clear();
    plane.Dump();
    // The plane's own dump is taken once and then serves as the expected tail for the offset, STEP
    // and deformed surfaces built on it.
    std::string const planeText = reports.Text();

    GkOffsetSurface offset(-0.25, plane, 0);
    offset.OnStack(nullptr);
    reports.Clear();
    offset.Dump();
    // The first dash belongs to the label and the second is the sign of the distance, -0.25.
    EXPECT_EQ(reports.Text(), "\nGkOffsetSurface = , OffsetDistance - -0.2500000000000000\n" + planeText);

    GkSTEPSurface step(plane, 0);
    step.OnStack(nullptr);
    reports.Clear();
    step.Dump();
    EXPECT_EQ(reports.Text(), "\nGkSTEPSurface =  \n" + planeText);

    GkTwistDeformer twist(o, GkVector3d(0, 0, 1), GkExtent1d(0, 1), 90.0, GkExtent1d(0, 1));
    GkDeformedSurface deformed(&twist, plane, 0);
    deformed.OnStack(nullptr);
    reports.Clear();
    deformed.Dump();
    char header[96];
    // The dump prints the deformer's address in hexadecimal, which differs from run to run, so the
    // expected line is made from the same object. Even with sixteen digits it needs fewer than 60
    // bytes of the 96.
    std::snprintf(header, sizeof header, "\nGkDeformedSurface = , Space Deformer - %lx\n",
                  (unsigned long)(uintptr_t)&twist);
    EXPECT_EQ(reports.Text(), header + planeText);

    GkHermiteSurface hermite;
    hermite.OnStack(nullptr);
    reports.Clear();
    hermite.Dump();
    EXPECT_EQ(reports.Text(), "HermiteSurface Dump\n");

    // One loop whose model-space curve is missing: its line is still written.
    GkTA<GkCurve*> loops(ctx);
    // A single null entry gives one loop, and the same array serves as both curve arguments. The
    // dump has to get past the null pointer and still write the numbered line.
    loops.Add(nullptr);
    GkPlane* owned = new (ctx) GkPlane(o, x, y, GkVector2d(1, 1), Box(0, 0, 1, 1));
    GkCurveBoundedSurface* bounded = new (ctx) GkCurveBoundedSurface(*owned, &loops, &loops, 1);
    reports.Clear();
    bounded->Dump();
    // Unlike the derived surfaces above, the bounded surface does not include the dump of the
    // plane it stands on.
    EXPECT_EQ(reports.Text(), "GkCurveBoundedSurface Surface=,  Implicit Outer=1\n     Boundary[0]=\n");
    delete bounded;
}

TEST_F(AnalyticFamilyTest, DerivedSurfacesAnswerForTheirBase)
{
    GkPlane plane(o, x, y, GkVector2d(1, 1), Box(-1, -2, 3, 4));
    plane.OnStack(nullptr);
    GkOffsetSurface offset(1.0, plane, 0);
    offset.OnStack(nullptr);
    // The degree is not passed through from the base: the net of a plane has degree 1, yet the
    // offset surface answers 3. The domain, in contrast, is the plane's own.
    EXPECT_EQ(offset.GetDegree(0), 3ul);
    EXPECT_EQ(offset.GetNaturalUVDomain().m_vMin.y, -2.0);
    EXPECT_EQ(offset.GetBaseSurface(), &plane);
    GkSTEPSurface step(plane, 0);
    step.OnStack(nullptr);
    EXPECT_EQ(step.GetNaturalUVDomain().m_vMax.x, 3.0);
    // A plane has no break in any derivative, so the domain with a continuous second derivative
    // reaches the base's full v maximum of 4.
    EXPECT_EQ(step.GetDomainWithContinuity(GK_CONTINUITY_SECOND_DERIVATIVE, GkVector2d(0, 0), GkVector2d(1, 0))
                  .m_vMax.y,
              4.0);
}

// Analytic surfaces made by their constructors have no net until one is
// asked for: the validity check builds it and finds them valid without a
// failed assertion, while a B-spline surface with no net to build still
// fails with one.
TEST_F(AnalyticFamilyTest, ValidityCheckBuildsAMissingNet)
{
    // The valid column decides all expectations in the loop: 1 means failed stays 0 and nothing is
    // reported, 0 means failed becomes 2 and exactly one 1005 is reported.
    struct Case {
        const char* name;
        GkBSplineSurface* surface;
        int valid;
    } const cases[] = {
        {"plane", new (ctx) GkPlane(o, x, y, GkVector2d(1, 1), Box(0, 0, 2, 3)), 1},
        {"unbounded plane", new (ctx) GkPlane(o, GkVector3d(0, 0, 1)), 1},
        {"cylinder", new (ctx) GkCylinder(o, x, y, 2.0, 0.0, 360.0, 5.0, 0, 0, 0), 1},
        {"cone", new (ctx) GkCone(o, x, y, 1.0, 3.0, 0.0, 90.0, 2.0, 0, 0, 0), 1},
        {"sphere", new (ctx) GkSphere(o, x, y, Box(0, -90, 360, 90), 3.0, 0, 0, 0), 1},
        {"torus", new (ctx) GkTorus(o, x, y, Box(0, 0, 360, 360), 5.0, 1.0, 0), 1},
        {"B-spline without a net", new (ctx) GkBSplineSurface(), 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(nullptr, c.surface);
        reports.Clear();
        GkValidityCheckType failed = 0;
        EXPECT_EQ(c.valid, c.surface->PassesValidityCheck(1, failed));
        EXPECT_EQ(c.valid ? 0 : 2, (int)failed);
        EXPECT_EQ(c.valid ? 0 : 1, reports.Count(1005));
        if (c.valid) {
            // Stricter than the count above, which looks at 1005 alone: a valid surface must cause
            // no report of any code.
            EXPECT_TRUE(reports.codes.empty());
            // Shows that the check left a net behind. The torus has one from its constructor on;
            // the other analytic surfaces get theirs during the check.
            EXPECT_NE(nullptr, c.surface->GetQdNurbPointer());
        }
        delete c.surface;
    }
}

// The operations of the B-spline family and the generic ones that work on a
// surface's cache, asked of analytic surfaces that have not built their net
// yet: each builds it and answers without a failed assertion.
TEST_F(AnalyticFamilyTest, OperationsBuildAMissingNetWithoutAFailedAssertion)
{
    using Operation = std::function<long(GkBSplineSurface&, const GkExtent2d&)>;
    // Each run function checks and deletes the objects its operation creates and returns the
    // operation's status, so the loop below can treat all four alike.
    struct Case {
        const char* name;
        bool cylinder; // else the plane [0,2] x [0,3]
        Operation run;
    } const cases[] = {
        {"iso curve", true,
         [this](GkBSplineSurface& s, const GkExtent2d& natural) {
             GkBSplineCurve* curve = nullptr;
             // The parameter is the middle of the u range. The domain is passed in because asking
             // the surface under test for it could already build the net.
             long const status = s.CreateIsoParametricCurve(ctx, GK_SURF_PARAM_U, natural.Evaluate(0.5, 0.5).x, 0.0,
                                                            curve, nullptr);
             EXPECT_NE(nullptr, curve);
             delete curve;
             return status;
         }},
        {"split", true,
         [this](GkBSplineSurface& s, const GkExtent2d& natural) {
             GkSurface *first = nullptr, *second = nullptr;
             long const status = s.SplitAt(ctx, natural.Evaluate(0.5, 0.5).y, GK_SURF_PARAM_V, first, second);
             EXPECT_TRUE(first && second);
             delete first;
             delete second;
             return status;
         }},
        {"planar section", false,
         [this](GkBSplineSurface& s, const GkExtent2d& natural) {
             GkTA<GkCurve*> curves(ctx);
             // The point and the normal are both (1, 0, 0), which gives the cutting plane x = 1.
             // It crosses the rectangle [0,2] x [0,3] in one straight line, hence one curve.
             long const status = s.CreatePlanarSectionCurves(ctx, natural, GkVector3d(1, 0, 0),
                                                             GkVector3d(1, 0, 0), nullptr, nullptr, &curves, nullptr);
             EXPECT_EQ(1u, curves.GetSize());
             for (unsigned long i = 0; i < curves.GetSize(); ++i)
                 delete curves[i];
             return status;
         }},
        {"parallel projection", false,
         [this](GkBSplineSurface& s, const GkExtent2d& natural) {
             GkBSplineCurve* line = nullptr;
             // Projected along -z, the line from (0.5, 1) to (1.5, 2) at z = 2 falls wholly inside
             // the rectangle [0,2] x [0,3], so it arrives as one unbroken curve.
             EXPECT_EQ(1000, GkBSplineCurve::CreateLineSegment(ctx, 3, GkVector3d(0.5, 1, 2), GkVector3d(1.5, 2, 2),
                                                               line, 0));
             std::unique_ptr<GkBSplineCurve> owned(line);
             GkTA<GkCurve*> curves(ctx);
             // If the line could not be made, 1006 is returned in place of dereferencing null, and
             // the loop's status check fails.
             long const status = line ? s.CreateParallelProjectionCurves(ctx, natural, *line,
                                                                         GkVector3d(0, 0, -1), nullptr, nullptr,
                                                                         nullptr, &curves, nullptr)
                                      : 1006;
             EXPECT_EQ(1u, curves.GetSize());
             for (unsigned long i = 0; i < curves.GetSize(); ++i)
                 delete curves[i];
             return status;
         }},
    };
    // Builds a new surface from the same arguments at each call, so the twin and the surface under
    // test have the same domain but share no state.
    auto make = [this](bool cylinder) -> GkBSplineSurface* {
        if (cylinder)
            return new (ctx) GkCylinder(o, x, y, 2.0, 0.0, 360.0, 5.0, 0, 0, 0);
        return new (ctx) GkPlane(o, x, y, GkVector2d(1, 1), Box(0, 0, 2, 3));
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // The domain comes from a twin, so that nothing but the operation
        // asks the surface for its net.
        std::unique_ptr<GkBSplineSurface> twin(make(c.cylinder));
        GkExtent2d const natural = twin->GetNaturalUVDomain();
        std::unique_ptr<GkBSplineSurface> surface(make(c.cylinder));
        // The precondition of the whole test: a surface that already had its net would pass the
        // rest without showing that the operation builds one.
        ASSERT_EQ(nullptr, surface->GetQdNurbPointer());
        reports.Clear();
        EXPECT_EQ(1000, c.run(*surface, natural));
        EXPECT_EQ(0, reports.Count(1005));
        EXPECT_NE(nullptr, surface->GetQdNurbPointer());
    }
}

TEST(SpaceDeformer, RecordsTheLargestDisplacementPerAxis)
{
    // A deformer that just adds a settable vector, so that the displacement recorded for each call
    // is known exactly.
    struct Shift : GkSpaceDeformer {
        GkVector3d d{0, 0, 0};
        GkVector3d DeformPoint(const GkVector3d& p) override { return p + d; }
    } shift;
    shift.d.Set(1, -3, 0);
    shift.DeformPointAndSetMaxDeform(GkVector3d(5, 5, 5));
    shift.d.Set(-2, 1, 0.5);
    // The first call leaves the maxima at (1, 3, 0). This one moves by (-2, 1, 0.5), which raises
    // x to 2 and z to 0.5 and leaves y at 3. Magnitudes are kept without their sign, each axis
    // apart, so the result (2, 3, 0.5) belongs to no single call.
    GkVector3d const image = shift.DeformPointAndSetMaxDeform(GkVector3d(0, 0, 0));
    // The call also returns the deformed point itself, here 0 - 2 = -2 in x, and not the
    // displacement maxima.
    EXPECT_EQ(image.x, -2.0);
    GkVector3d const max = shift.GetMaxDeform();
    EXPECT_EQ(max.x, 2.0);
    EXPECT_EQ(max.y, 3.0);
    EXPECT_EQ(max.z, 0.5);
    shift.ResetMaxDeform();
    EXPECT_EQ(shift.GetMaxDeform().LengthSquared(), 0.0);
}
