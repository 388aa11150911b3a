/*
 * Checks the analytic surface processors by building a small IGES file in memory, running one
 * processor on one entity and comparing the resulting surface with values worked out by hand. A
 * parameter that refers to another entity holds its DE number, so locations, directions and
 * matrices are added before the surface that uses them. Import then works on the finished model,
 * and Run takes the DE number, the processor's member pointer and the pointer that receives the
 * object. The made object is narrowed by its type numbers before its radii and coordinate system
 * are read. The last test runs a table of refused inputs and expects a status and no object.
 */
#include "IgesInTestSupport.h"

#include <cmath>

using namespace igesin;

namespace {

double const s_pi = 3.141592653589793;
// One over the square root of two: each component of the unit vector halfway between the x and y
// axes.
double const s_root = 0.7071067811865476;

// DE numbers come back unsigned, but Entry's fields are int, and brace initialisation refuses a
// non-constant unsigned there as narrowing.
int Id(unsigned de) { return static_cast<int>(de); }

// Answers null for an empty pointer, for a major type other than 5 and for another minor type, so
// a test can assert on the result before using it. T and minor are not tied together here: the
// caller must pass the minor type of a T, or the last cast is to an unrelated class. The result
// points into the object that the smart pointer holds.
template <class T>
T const* As(QxStdAutoPtr<QxSpxObject> const& object, int minor)
{
    if (!object.get() || object->GetMajorType() != 5)
        return nullptr;
    QxSpxSurface const* s = static_cast<QxSpxSurface const*>(object.get());
    if (s->GetMinorType() != minor)
        return nullptr;
    return static_cast<T const*>(s);
}

// Compares the origin, x and z axes only. The y axis follows from these once the handedness is
// known; the spherical surface test checks it on its own.
void ExpectSystem(QxCoordinateSystem const& system, point const& origin, point const& x, point const& z)
{
    EXPECT_POINT_NEAR(origin, system.GetOrigin(), 1e-12);
    EXPECT_POINT_NEAR(x, system.GetXAxis(), 1e-12);
    EXPECT_POINT_NEAR(z, system.GetZAxis(), 1e-12);
}

// The minor types of the analytic surfaces, taken from made objects.
int MinorOf(QxSpxSurface const& s) { return s.GetMinorType(); }

} // namespace

// The parameters are the radius and then the centre, with no directions, so the axes are expected
// along x and z of model space.
TEST(IgesAnalyticIn, SpherePrimitiveHasTheStandardAxes)
{
    Model model;
    unsigned const de = model.Add(158, {R(2), R(1), R(2), R(3)});
    Import import(model);
    QxStdAutoPtr<QxSpxObject> out;
    ASSERT_EQ(1000, import.Run(de, &QxSpxIgesProcessor::Process158, out));
    ASSERT_EQ(5, out->GetMajorType());
    // A default-made sample supplies the minor type, which spares the test a written-out number.
    QxSpxSphere sample;
    QxSpxSphere const* sphere = As<QxSpxSphere>(out, MinorOf(sample));
    ASSERT_TRUE(sphere);
    EXPECT_DOUBLE_EQ(2.0, sphere->GetRadius());
    ExpectSystem(sphere->GetSystem(), P(1, 2, 3), P(1, 0, 0), P(0, 0, 1));
}

// Form 0 gives a location and a normal; form 1 adds a reference direction that fixes the x axis.
// The plain plane's x axis is not compared, as its parameters do not determine it.
TEST(IgesAnalyticIn, PlaneFromNormalOrFromReference)
{
    Model model;
    unsigned const location = model.Point(1, 2, 3);
    // The length of 2 is deliberate input: the z axis is expected as the unit vector (0, 0, 1).
    unsigned const normal = model.Direction(0, 0, 2);
    // Not perpendicular to the normal: taking away the part (0, 0, 3) leaves (1, 1, 0), which has
    // unit length as (s_root, s_root, 0).
    unsigned const reference = model.Direction(1, 1, 3);
    unsigned const plain = model.Add(190, {I(Id(location)), I(Id(normal))});
    unsigned const referenced = model.Add(190, {I(Id(location)), I(Id(normal)), I(Id(reference))}, Entry{1});
    Import import(model);
    QxSpxPlane sample;
    QxStdAutoPtr<QxSpxObject> out;
    ASSERT_EQ(1000, import.Run(plain, &QxSpxIgesProcessor::Process190, out));
    QxSpxPlane const* plane = As<QxSpxPlane>(out, MinorOf(sample));
    ASSERT_TRUE(plane);
    // Zero tolerance: the location has to arrive exactly as stored.
    EXPECT_POINT_NEAR(P(1, 2, 3), plane->GetSystem().GetOrigin(), 0.0);
    EXPECT_POINT_NEAR(P(0, 0, 1), plane->GetSystem().GetZAxis(), 1e-12);

    ASSERT_EQ(1000, import.Run(referenced, &QxSpxIgesProcessor::Process190, out));
    // Fetched anew, because the earlier pointer referred to the object that out held before the
    // second run.
    plane = As<QxSpxPlane>(out, MinorOf(sample));
    ASSERT_TRUE(plane);
    // The reference direction less its part along the normal.
    ExpectSystem(plane->GetSystem(), P(1, 2, 3), P(s_root, s_root, 0), P(0, 0, 1));
}

// Location and axis each name a matrix of their own, and only the location's is expected to take
// effect. The point (1, 2, 3) moves by 10 to (11, 2, 3), while the axis keeps its stored (0, 0,
// 1).
TEST(IgesAnalyticIn, CylinderAxisIsReadAsStoredLocationIsTransformed)
{
    Model model;
    double const identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    // Sends (0, 0, 1) to (1, 0, 0), so applying it to the axis would show at once in the z axis
    // compared below.
    double const tilt[9] = {0, 0, 1, 0, 1, 0, -1, 0, 0};
    unsigned const shift = model.Matrix(identity, 10, 0, 0);
    unsigned const turn = model.Matrix(tilt, 0, 0, 0);
    unsigned const location = model.Point(1, 2, 3, Entry{0, 0, 1, Id(shift)});
    unsigned const axis = model.Direction(0, 0, 1, Entry{0, 0, 1, Id(turn)});
    unsigned const reference = model.Direction(0, 1, 0);
    unsigned const plain = model.Add(192, {I(Id(location)), I(Id(axis)), R(2)});
    // The reference follows the radius in form 1. It is already perpendicular to the axis, so it
    // becomes the x axis unchanged.
    unsigned const referenced = model.Add(192, {I(Id(location)), I(Id(axis)), R(2), I(Id(reference))}, Entry{1});
    Import import(model);
    QxSpxCylinder sample;
    QxStdAutoPtr<QxSpxObject> out;
    ASSERT_EQ(1000, import.Run(plain, &QxSpxIgesProcessor::Process192, out));
    QxSpxCylinder const* cylinder = As<QxSpxCylinder>(out, MinorOf(sample));
    ASSERT_TRUE(cylinder);
    EXPECT_DOUBLE_EQ(2.0, cylinder->GetRadius());
    EXPECT_POINT_NEAR(P(11, 2, 3), cylinder->GetSystem().GetOrigin(), 1e-12);
    EXPECT_POINT_NEAR(P(0, 0, 1), cylinder->GetSystem().GetZAxis(), 1e-12);

    ASSERT_EQ(1000, import.Run(referenced, &QxSpxIgesProcessor::Process192, out));
    cylinder = As<QxSpxCylinder>(out, MinorOf(sample));
    ASSERT_TRUE(cylinder);
    ExpectSystem(cylinder->GetSystem(), P(11, 2, 3), P(0, 1, 0), P(0, 0, 1));
}

// The unit of the semi-angle depends on the system string and on the size of the value. With the
// first string 0.5 stays 0.5 radians, but 30 is taken as degrees and gives pi / 6. With "3.0" both
// are degrees, so 0.5 becomes pi / 360. The cases do not pin down where between 0.5 and 30 the
// reading changes.
TEST(IgesAnalyticIn, ConeSemiAngleUnits)
{
    struct Case {
        char const* g6;
        double angle;
        double radians;
    } const cases[] = {
        {"AutoCAD 2000", 0.5, 0.5},
        {"AutoCAD 2000", 30.0, s_pi / 6.0},
        {"3.0", 30.0, s_pi / 6.0},
        {"3.0", 0.5, s_pi / 360.0},
    };
    for (Case const& k : cases) {
        Model model;
        model.SetSystem("Tool", k.g6);
        unsigned const location = model.Point(0, 0, 0);
        unsigned const axis = model.Direction(0, 0, 1);
        unsigned const reference = model.Direction(1, 0, 0);
        unsigned const plain = model.Add(194, {I(Id(location)), I(Id(axis)), R(1), R(k.angle)});
        unsigned const referenced =
            model.Add(194, {I(Id(location)), I(Id(axis)), R(1), R(k.angle), I(Id(reference))}, Entry{1});
        Import import(model);
        QxSpxCone sample;
        // Both forms must agree on angle and radius; only the one with a reference has its whole
        // system compared afterwards.
        for (unsigned de : {plain, referenced}) {
            QxStdAutoPtr<QxSpxObject> out;
            ASSERT_EQ(1000, import.Run(de, &QxSpxIgesProcessor::Process194, out));
            QxSpxCone const* cone = As<QxSpxCone>(out, MinorOf(sample));
            ASSERT_TRUE(cone);
            // The tolerance leaves room for a few units in the last place, as converting 30
            // degrees may round differently from pi / 6.
            EXPECT_NEAR(k.radians, cone->GetSemiAngle(), 1e-15) << k.g6 << " " << k.angle;
            EXPECT_DOUBLE_EQ(1.0, cone->GetRadius());
        }
        QxStdAutoPtr<QxSpxObject> out;
        // The loop's object is gone after each pass, so the cone with a reference is read once
        // more.
        ASSERT_EQ(1000, import.Run(referenced, &QxSpxIgesProcessor::Process194, out));
        ExpectSystem(As<QxSpxCone>(out, MinorOf(sample))->GetSystem(), P(0, 0, 0), P(1, 0, 0), P(0, 0, 1));
    }
}

// The radius comes second here, ahead of the axis and reference, unlike in the cylinder. Without
// directions the sphere gets the standard axes at its centre.
TEST(IgesAnalyticIn, SphericalSurfaceReadsItsAxisAfterTheRadius)
{
    Model model;
    unsigned const location = model.Point(4, 5, 6);
    unsigned const axis = model.Direction(0, 1, 0);
    unsigned const reference = model.Direction(0, 0, 1);
    unsigned const plain = model.Add(196, {I(Id(location)), R(3)});
    unsigned const referenced = model.Add(196, {I(Id(location)), R(3), I(Id(axis)), I(Id(reference))}, Entry{1});
    Import import(model);
    QxSpxSphere sample;
    QxStdAutoPtr<QxSpxObject> out;
    ASSERT_EQ(1000, import.Run(plain, &QxSpxIgesProcessor::Process196, out));
    QxSpxSphere const* sphere = As<QxSpxSphere>(out, MinorOf(sample));
    ASSERT_TRUE(sphere);
    EXPECT_DOUBLE_EQ(3.0, sphere->GetRadius());
    ExpectSystem(sphere->GetSystem(), P(4, 5, 6), P(1, 0, 0), P(0, 0, 1));

    ASSERT_EQ(1000, import.Run(referenced, &QxSpxIgesProcessor::Process196, out));
    sphere = As<QxSpxSphere>(out, MinorOf(sample));
    ASSERT_TRUE(sphere);
    ExpectSystem(sphere->GetSystem(), P(4, 5, 6), P(0, 0, 1), P(0, 1, 0));
    // z cross x is (0, 1, 0) x (0, 0, 1) = (1, 0, 0), which confirms a right-handed system.
    EXPECT_POINT_NEAR(P(1, 0, 0), sphere->GetSystem().GetYAxis(), 1e-12);
}

// The radii decide two flags: 5 and 1 set neither, equal radii set only the outer selection, and a
// minor radius above the major one, as in 1 and 3, sets both. Equal radii are the boundary case.
TEST(IgesAnalyticIn, TorusRadiiChooseTheKind)
{
    struct Case {
        double major, minor;
        bool degenerate, outer;
    } const cases[] = {{5, 1, false, false}, {2, 2, false, true}, {1, 3, true, true}};
    for (Case const& k : cases) {
        Model model;
        unsigned const location = model.Point(0, 0, 1);
        unsigned const axis = model.Direction(0, 0, 4);
        // Less its part (0, 0, 5) along the axis this leaves (0, 2, 0), hence the x axis (0, 1,
        // 0).
        unsigned const reference = model.Direction(0, 2, 5);
        unsigned const plain = model.Add(198, {I(Id(location)), I(Id(axis)), R(k.major), R(k.minor)});
        unsigned const referenced =
            model.Add(198, {I(Id(location)), I(Id(axis)), R(k.major), R(k.minor), I(Id(reference))}, Entry{1});
        Import import(model);
        QxSpxTorus sample;
        for (unsigned de : {plain, referenced}) {
            QxStdAutoPtr<QxSpxObject> out;
            ASSERT_EQ(1000, import.Run(de, &QxSpxIgesProcessor::Process198, out)) << k.major << " " << k.minor;
            QxSpxTorus const* torus = As<QxSpxTorus>(out, MinorOf(sample));
            ASSERT_TRUE(torus);
            EXPECT_EQ(k.major, torus->GetMajorRadius());
            EXPECT_EQ(k.minor, torus->GetMinorRadius());
            EXPECT_EQ(k.degenerate, torus->IsDegenerate());
            EXPECT_EQ(k.outer, torus->GetSelectOuter());
            EXPECT_POINT_NEAR(P(0, 0, 1), torus->GetSystem().GetZAxis(), 1e-12);
            // Form 0 names no reference, so nothing is expected of its x axis.
            if (de == referenced)
                EXPECT_POINT_NEAR(P(0, 1, 0), torus->GetSystem().GetXAxis(), 1e-12);
        }
    }
}

TEST(IgesAnalyticIn, FailuresOfFormsLocationsAndDirections)
{
    Model model;
    unsigned const location = model.Point(0, 0, 0);
    unsigned const axis = model.Direction(0, 0, 1);
    unsigned const line = model.Line(0, 0, 0, 1, 0, 0);
    // This entity exists in the directory but has no parameters, which is a different failure from
    // a number that names no entity.
    unsigned const empty = model.AddWithoutParameters(123);
    int const l = Id(location), a = Id(axis);
    typedef long (QxSpxIgesProcessor::*Member)(QxStdAutoPtr<QxSpxObject>&);
    struct Case {
        char const* name;
        int type;
        Member member;
        Values values;
        int form;
        long status;
    };
    // DE numbers grow by two per added entity, so 301 has to stay above whatever these cases add.
    // A status of -1 stands for any failure: a reference along the axis has no perpendicular part
    // left, and the exact number is not fixed.
    std::vector<Case> const cases = {
        {"plane of form 2", 190, &QxSpxIgesProcessor::Process190, {I(l), I(a)}, 2, 1001},
        {"cylinder of form 2", 192, &QxSpxIgesProcessor::Process192, {I(l), I(a), R(1)}, 2, 1001},
        {"cone of form 2", 194, &QxSpxIgesProcessor::Process194, {I(l), I(a), R(1), R(10)}, 2, 1001},
        {"sphere of form 2", 196, &QxSpxIgesProcessor::Process196, {I(l), R(1)}, 2, 1001},
        {"torus of form -1", 198, &QxSpxIgesProcessor::Process198, {I(l), I(a), R(2), R(1)}, -1, 1001},
        {"location is a line", 190, &QxSpxIgesProcessor::Process190, {I(Id(line)), I(a)}, 0, 1001},
        {"no location", 192, &QxSpxIgesProcessor::Process192, {I(0), I(a), R(1)}, 0, 1001},
        {"location names nothing", 196, &QxSpxIgesProcessor::Process196, {I(301), R(1)}, 0, 2315},
        {"direction without data", 190, &QxSpxIgesProcessor::Process190, {I(l), I(Id(empty))}, 0, 1001},
        {"reference without data", 198, &QxSpxIgesProcessor::Process198, {I(l), I(a), R(2), R(1), I(Id(empty))}, 1,
         1001},
        {"reference missing", 194, &QxSpxIgesProcessor::Process194, {I(l), I(a), R(1), R(10)}, 1, 1001},
        {"null axis", 192, &QxSpxIgesProcessor::Process192, {I(l), I(Id(model.Direction(0, 0, 0))), R(1)}, 0, 1001},
        {"radius of the wrong kind", 196, &QxSpxIgesProcessor::Process196, {I(l), S("r")}, 0, 2021},
        {"reference along the axis", 192, &QxSpxIgesProcessor::Process192,
         {I(l), I(a), R(1), I(Id(model.Direction(0, 0, -3)))}, 1, -1},
    };
    // All cases share one model, which grows by one surface per pass; the Import is made after
    // that surface is added.
    for (Case const& k : cases) {
        unsigned const de = model.Add(k.type, k.values, Entry{k.form});
        Import import(model);
        QxStdAutoPtr<QxSpxObject> out;
        long const status = import.Run(de, k.member, out);
        if (k.status < 0)
            EXPECT_NE(1000, status) << k.name;
        else
            EXPECT_EQ(k.status, status) << k.name;
        // A failed run must leave no half-made surface behind.
        EXPECT_FALSE(out.get()) << k.name;
    }
}
