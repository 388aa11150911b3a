// The receptacle defaults, the simple receptacle, the face sorters, passing
// converted topology and flattening assembly instances.

#include "ExchangeFixtures.h"
#include "kernel_conversion/RecordingReceptacle.h"
#include "support/KeepLogger.h"
#include "Modelcore/support/GkTestSupport.h"

#include "GkAssembly.h"
#include "GkAssemblyInstance.h"
#include "GkAxis2Placement.h"
#include "GkBrepData.h"
#include "GkEdge.h"
#include "GkExtent3d.h"
#include "GkPoly.h"
#include "GkVertex.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// Runs converted geometry through receptacles, the sinks that take ownership of what a conversion
// delivers, and checks what arrives, in what order and who frees it. Keeping records calls and
// then mostly defers to RecordingReceptacle, so a test can compare the call sequence with the
// delivered objects. The simple receptacle is tested against real arrays instead, where merging
// decides how many B-reps remain. Status 1000 stands for success throughout, and other codes are
// compared exactly. Objects passed on successfully are not deleted by the tests, so each delete
// that does appear marks something still owned by the caller.
GkContext& Context()
{
    // Built at the first call and kept until the program ends, so it outlives the local arrays and
    // objects that the tests build on it.
    static GkContext context(1000, 200, 200, 200);
    return context;
}

// A receptacle that keeps B-reps and records the order of the calls.
struct Keeping : qxtest::RecordingReceptacle {
    using QxKalyxReceptacleInterface::PassPoint;
    // Overriding one PassPoint hides the base's other overloads of that name; the using
    // declaration above keeps them visible. The point is stored by value and nothing is delegated,
    // so this overload succeeds whatever answer is set to.
    long PassPoint(QxAbstractIdentifier const&, GkVector3d const& point) override
    {
        calls.push_back("point");
        pointsPassed.push_back(point);
        return 1000;
    }
    // The call is noted before the base takes the curves, so it is recorded even when the base
    // refuses them. The base's result is returned unchanged, which lets a test provoke a failure
    // by setting answer.
    long PassCurve(QxAbstractIdentifier const& id, QxStdVector<GkBSplineCurve*>& list) override
    {
        calls.push_back("curve");
        return RecordingReceptacle::PassCurve(id, list);
    }
    // The curve joins the same list that PassCurve fills, so only calls tells a line from a curve.
    // ends is replaced and not extended: after several lines it holds the two end points of the
    // last one.
    long PassLine(QxAbstractIdentifier const&, GkBSplineCurve* curve, GkVector3d const& start,
                  GkVector3d const& end) override
    {
        calls.push_back("line");
        ends = {start, end};
        curves.push_back(curve);
        return 1000;
    }
    // Records two names per B-rep, the one attached to the B-rep and the one its identifier gives.
    // Both are read before the base takes the B-rep, because it may not be used here once it has
    // been handed over.
    long PassBrep(QxAbstractIdentifier const& id, GkBrep* brep) override
    {
        calls.push_back("brep");
        names.push_back(Name(brep));
        QxStdString name = id.GetName();
        QxFOIsOkay(name);
        idNames.push_back(name.c_str());
        return RecordingReceptacle::PassBrep(id, brep);
    }
    // Gives an empty string where attribute 9501 is absent. The cast is unchecked, so every
    // attribute stored under 9501 must be a QxKalyxStringAttribute.
    static std::string Name(GkBrep const* brep)
    {
        GkAttribute* a = brep->FindAttribute(9501);
        return a ? static_cast<QxKalyxStringAttribute*>(a)->GetValue().c_str() : "";
    }
    // names and idNames grow together, one entry for each PassBrep, so equal indices belong to the
    // same B-rep. calls spans all the overridden kinds and has its own indexing.
    std::vector<std::string> calls, names, idNames;
    std::vector<GkVector3d> ends;
};

} // namespace

TEST(ExchangeReceptacleDefaults, MeshesAndAnnotationsAreReleasedOrPresented)
{
    // The default PassPolyBrep owns the mesh: without deleting it the leak
    // checker fails this test.
    qxtest::RecordingReceptacle plain;
    QxNoIdentifier id;
    GkPolyBrep* mesh = new (Context()) GkPolyBrep(1e-6, 50, 50, 30, 30, 30, 30, 30);
    // The qualified name bypasses virtual dispatch, so the interface's default runs and not an
    // override in the recording class.
    EXPECT_EQ(plain.QxKalyxReceptacleInterface::PassPolyBrep(id, mesh), 1000);

    // Leader lines and their anchors, in anchor order; no anchors passes nothing.
    for (int anchors : {0, 2}) {
        // A fresh receptacle for each anchor count keeps the recorded calls of one round out of
        // the next.
        Keeping r;
        QxCoordinateSystem system;
        // The origin (1,1,0) is where each leader line has to start; the anchors made below are
        // (4,5,0) and (5,5,0).
        system.SetSystem(QxConvertPoint(GkVector3d(1, 1, 0)), QxConvertVector(GkVector3d(1, 0, 0)),
                         QxConvertVector(GkVector3d(0, 1, 0)));
        QxStdVector<point> points;
        for (int i = 0; i < anchors; ++i)
            points.push_back(QxConvertPoint(GkVector3d(4 + i, 5, 0)));
        QxFOIsOkay(points);
        QxSpxAnnotation* annotation = new QxSpxAnnotation;
        ASSERT_EQ(annotation->Set(0, system, QxStdVector<QxSpxAnnotationText*>(), points, 0,
                                  QxStdVector<QxStdString>()),
                  1000);
        QxStdVector<GkAttribute*> attributes;
        attributes.push_back(new (Context()) GkLongAttribute(9514, 1, GK_ATTR_COPY_DELETE));
        QxFOIsOkay(attributes);
        ASSERT_EQ(r.PassAnnotation(id, annotation, attributes), 1000);
        if (anchors == 0) {
            EXPECT_TRUE(r.calls.empty());
            continue;
        }
        // Each anchor yields its leader line first and then its point, so two anchors make four
        // calls.
        EXPECT_EQ(r.calls, (std::vector<std::string>{"curve", "point", "curve", "point"}));
        ASSERT_EQ(r.curves.size(), 2u);
        GkVector3d start, end;
        // Index 1 is the second anchor's line. Evaluating the interval at 0 and 1 gives its end
        // parameters, so the test does not depend on how the curve is parametrised.
        r.curves[1]->EvaluatePoint(r.curves[1]->GetNaturalInterval().Evaluate(0.0), start);
        r.curves[1]->EvaluatePoint(r.curves[1]->GetNaturalInterval().Evaluate(1.0), end);
        EXPECT_TRUE(start == GkVector3d(1, 1, 0));
        EXPECT_TRUE(end == GkVector3d(5, 5, 0));
        EXPECT_TRUE(r.pointsPassed[1] == GkVector3d(5, 5, 0));
    }
}

TEST(ExchangeSimpleReceptacle, OptionsSetTheAnswers)
{
    QxHeaderInfo header;
    GkTA<GkBrep*> breps(Context());
    // Each row changes at most one option from the defaults, so a differing answer can be traced
    // to that option. The lambdas capture nothing, which lets them convert to the plain function
    // pointer.
    struct Case {
        char const* what;
        void (*set)(QxImportOptions&);
        bool surfacesAsBreps, solidsAsSolids, preserveSingleCurves;
    } const cases[] = {
        {"nothing set", [](QxImportOptions&) {}, true, true, false},
        {"split solids", [](QxImportOptions& o) { o.splitSolidsIntoFaces = true; }, true, false, false},
        {"split curves off", [](QxImportOptions& o) { o.splitCurves = false; }, true, true, true},
        {"split curves on", [](QxImportOptions& o) { o.splitCurves = true; }, true, true, false},
        {"surfaces stay", [](QxImportOptions& o) { o.surfacesAsBreps = false; }, false, true, false},
    };
    for (Case const& c : cases) {
        QxImportOptions options;
        c.set(options);
        QxKalyxSimpleReceptacle r(options, header, nullptr, nullptr, nullptr, &breps, nullptr);
        EXPECT_EQ(r.ShouldAllSurfacesBeBreps(), c.surfacesAsBreps) << c.what;
        EXPECT_EQ(r.ShouldAllSolidsBeSolids(), c.solidsAsSolids) << c.what;
        // Preserving single curves is the opposite of splitCurves, but only once that option is
        // set: left alone it answers false, the same as with splitting on.
        EXPECT_EQ(r.ShouldPreserveSingleCurves(), c.preserveSingleCurves) << c.what;
        EXPECT_TRUE(r.ShouldMakeComponentsOfFailedTrim() && r.ShouldMakeFacesOfFailedBrep()) << c.what;
        EXPECT_FALSE(r.ShouldMakePoints() || r.ShouldMakeCurves() || r.ShouldPassExtendedCurves()) << c.what;
        EXPECT_TRUE(r.ShouldMakeBreps()) << c.what;
        // An arbitrary mark: with no tolerance option set, both queries must answer false and also
        // leave the caller's number untouched.
        double value = 7;
        EXPECT_FALSE(r.ShouldOverride3DTolerance(value) || r.ShouldScale3DTolerance(value)) << c.what;
        EXPECT_EQ(value, 7.0);
    }
    // With both options set, neither suppresses the other. Each query writes its own number into
    // value: first 0.5, then 3.0.
    QxImportOptions both;
    both.toleranceOverride = 0.5;
    both.toleranceScale = 3.0;
    QxKalyxSimpleReceptacle r(both, header, nullptr, nullptr, nullptr, &breps, nullptr);
    double value = 0;
    EXPECT_TRUE(r.ShouldOverride3DTolerance(value));
    EXPECT_EQ(value, 0.5);
    EXPECT_TRUE(r.ShouldScale3DTolerance(value));
    EXPECT_EQ(value, 3.0);
    double given = 0.01;
    // This constructor takes the tolerance by pointer in place of an options object; the value
    // behind it, 0.01, comes back as the override. The test below passes null there.
    QxKalyxSimpleReceptacle legacy(&given, false, true, header, nullptr, nullptr, nullptr, &breps);
    EXPECT_TRUE(legacy.ShouldOverride3DTolerance(value));
    EXPECT_EQ(value, 0.01);
    EXPECT_FALSE(legacy.ShouldAllSurfacesBeBreps());
}

TEST(ExchangeSimpleReceptacle, ObjectsForAbsentArraysAreReleasedAndRefused)
{
    QxHeaderInfo header;
    // All four output arrays are null, so nothing handed over has anywhere to go.
    QxKalyxSimpleReceptacle r(nullptr, true, false, header, nullptr, nullptr, nullptr, nullptr);
    QxNoIdentifier id;
    GkBSplineCurve* line = nullptr;
    ASSERT_EQ(GkBSplineCurve::CreateLineSegment(Context(), 3, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), line, 0), 1000);
    QxStdVector<GkBSplineCurve*> curves;
    curves.push_back(line);
    QxFOIsOkay(curves);
    // The receptacle takes ownership even when it answers 1005. The test therefore frees none of
    // these objects, and freeing them here would delete them twice.
    EXPECT_EQ(r.PassCurve(id, curves), 1005);
    EXPECT_EQ(r.PassPoint(id, GkVector3d(1, 2, 3)), 1005);
    EXPECT_EQ(r.PassBrep(id, qxtest::SquareFace(Context(), 0)), 1005);
    EXPECT_EQ(r.PassTrimmedSurface(id, qxtest::SquareFace(Context(), 0)), 1005);
    // No poly array: the mesh is released, not kept.
    EXPECT_EQ(r.PassPolyBrep(id, new (Context()) GkPolyBrep(1e-6, 50, 50, 30, 30, 30, 30, 30)), 1000);
}

TEST(ExchangeFaceSorters, GroupsByBlankingAndColour)
{
    QxHeaderInfo header;
    QxNoIdentifier id;
    {
        // Merging sorts every face with the blanked sorter: A and C visible, B blanked.
        GkTA<GkBrep*> breps(Context());
        // The receptacle writes into breps through the pointer it is given, so the array is
        // declared first and outlives it.
        QxKalyxSimpleReceptacle r(nullptr, false, true, header, nullptr, nullptr, nullptr, &breps);
        GkBrep* a = qxtest::SquareFace(Context(), 0);
        GkBrep* b = qxtest::SquareFace(Context(), 1);
        GkBrep* c = qxtest::SquareFace(Context(), 2, 1e-3);
        qxtest::Blank(b);
        ASSERT_EQ(r.PassBrep(id, a), 1000);
        // B goes in through the other entry point, which shows that trimmed surfaces and B-reps
        // share the same sorting.
        ASSERT_EQ(r.PassTrimmedSurface(id, b), 1000);
        ASSERT_EQ(r.PassBrep(id, c), 1000);
        // Three faces become two entries: C is merged into A, the first of its group. From here on
        // c must not be used or deleted by itself.
        ASSERT_EQ(breps.GetSize(), 2ul);
        EXPECT_EQ(breps[0], a);
        EXPECT_EQ(qxtest::FaceCount(a), 2ul);
        EXPECT_EQ(a->GetTolerance(), 1e-3); // raised to the merged face's
        EXPECT_EQ(breps[1], b);
        ASSERT_NE(b->FindAttribute(9510), nullptr);
        // The blanking attribute stays on the B-rep after sorting, with the value 0.
        EXPECT_EQ(static_cast<GkLongAttribute*>(b->FindAttribute(9510))->GetValue(), 0);
        for (unsigned long i = 0; i < breps.GetSize(); ++i)
            delete breps[i];
    }
    {
        // Colours: red, blue, a red 5e-13 away, a blanked red, and no colour.
        GkTA<GkBrep*> breps(Context());
        // The options hold only the address of this local, so it has to be declared before the
        // receptacle and live as long as it does.
        QxKalyxSimpleReceptacleColorSorter sorter;
        QxImportOptions options;
        options.mergeTrimmedSurfaces = true;
        options.faceSorter = static_cast<QxKalyxSimpleReceptacleFaceSorter*>(&sorter);
        QxKalyxSimpleReceptacle r(options, header, nullptr, nullptr, nullptr, &breps, nullptr);
        GkVector3d const red(1, 0, 0), blue(0, 0, 1);
        GkVector3d const shades[] = {red, blue, GkVector3d(1 - 5e-13, 0, 0), red, GkVector3d(-1, -1, -1)};
        GkBrep* faces[5];
        for (int i = 0; i < 5; ++i) {
            faces[i] = qxtest::SquareFace(Context(), i);
            // The last shade, (-1,-1,-1), is never applied; it only fills the table so that face 4
            // stays without a colour.
            if (i < 4)
                qxtest::Colour(faces[i], shades[i]);
            if (i == 3)
                qxtest::Blank(faces[i]);
            // Order matters: face 0 starts the red group, face 1 the blue one, face 2 joins face
            // 0, face 3 is kept apart by its blanking although its red is identical, and face 4
            // starts a group of its own.
            ASSERT_EQ(r.PassTrimmedSurface(id, faces[i]), 1000) << i;
        }
        // Started last stands first: uncoloured, blue, red; the blanked group at the end.
        ASSERT_EQ(breps.GetSize(), 4ul);
        EXPECT_EQ(breps[0], faces[4]);
        EXPECT_EQ(breps[1], faces[1]);
        EXPECT_EQ(breps[2], faces[0]);
        // Face 2 is 5e-13 away from red and now lives inside faces[0], so the four deletes below
        // release all five faces.
        EXPECT_EQ(qxtest::FaceCount(faces[0]), 2ul);
        EXPECT_TRUE(qxtest::FirstFaceColour(faces[0]) == red);
        EXPECT_EQ(breps[3], faces[3]);
        EXPECT_EQ(qxtest::FaceCount(faces[3]), 1ul);
        EXPECT_EQ(faces[0]->FindAttribute(100), nullptr); // moved down to the faces
        for (unsigned long i = 0; i < breps.GetSize(); ++i)
            delete breps[i];
    }
    // Brackets the tolerance of the vector comparison that the checks of points and colours here
    // rely on: a difference of 5e-13 counts as equal, one of 2e-12 does not.
    EXPECT_TRUE(GkVector3d(1, 0, 0) == GkVector3d(1 + 5e-13, 0, 0));
    EXPECT_FALSE(GkVector3d(0, 0, 0) == GkVector3d(2e-12, 0, 0));
}

TEST(ExchangePassing, ArcTestTable)
{
    GkAxis2Placement frame;
    // start and end are in degrees, sweep in radians: a segment from 0 to 90 must report M_PI / 2.
    struct Case {
        char const* what;
        double start, end;
        bool arc;
        double sweep;
    } const cases[] = {
        {"quarter", 0, 90, true, M_PI / 2},
        {"half", 0, 180, true, M_PI},
        {"full", 0, 360, true, 2 * M_PI},
    };
    for (Case const& c : cases) {
        GkBSplineCurve* circle = nullptr;
        ASSERT_EQ(GkBSplineCurve::CreateCircleSegment(Context(), 3, frame, 2.0, c.start, c.end,
                                                      GK_NURB_CIRCLE_QUADRATIC, circle),
                  1000);
        // Ownership is taken at once, because a failing ASSERT returns from the test and would
        // otherwise leak the curve.
        std::unique_ptr<GkBSplineCurve> held(circle);
        bool isArc = false;
        GkVector3d centre, x, y;
        double radius = 0, sweep = 0;
        ASSERT_EQ(QxIsArc(circle, isArc, centre, x, y, radius, sweep), 1000) << c.what;
        EXPECT_EQ(isArc, c.arc) << c.what;
        EXPECT_NEAR(radius, 2.0, 1e-6) << c.what;
        EXPECT_NEAR(sweep, c.sweep, 1e-6) << c.what;
        EXPECT_NEAR(centre.Length(), 0.0, 1e-6) << c.what;
        // The reported axes must be those of the default frame, so that the arc's start direction
        // and sense of rotation are kept as well as its shape.
        EXPECT_NEAR((x - GkVector3d(1, 0, 0)).Length(), 0.0, 1e-6) << c.what;
        EXPECT_NEAR((y - GkVector3d(0, 1, 0)).Length(), 0.0, 1e-6) << c.what;
    }
    // A circle run twice: the sample angles stop increasing.
    GkBSplineCurve *first = nullptr, *second = nullptr, *twice = nullptr;
    ASSERT_EQ(GkBSplineCurve::CreateCircleSegment(Context(), 3, frame, 2.0, 0, 360, GK_NURB_CIRCLE_QUADRATIC, first),
              1000);
    ASSERT_EQ(GkBSplineCurve::CreateCircleSegment(Context(), 3, frame, 2.0, 0, 360, GK_NURB_CIRCLE_QUADRATIC, second),
              1000);
    std::unique_ptr<GkBSplineCurve> h1(first), h2(second);
    // The joined curve goes round twice, 0 to 360 and 0 to 360 again. Every point still lies on
    // the circle of radius 2, so radius and centre alone could not reject it.
    ASSERT_EQ(GkBSplineCurve::CreateByJoiningTwoCurves(Context(), *first, *second, twice), 1000);
    std::unique_ptr<GkBSplineCurve> h3(twice);
    // Starts as true so that the check fails unless QxIsArc really writes false.
    bool isArc = true;
    GkVector3d centre, x, y;
    double radius = 0, sweep = 0;
    // Not being an arc is an ordinary answer: the call still returns 1000, and only the flag says
    // no.
    ASSERT_EQ(QxIsArc(twice, isArc, centre, x, y, radius, sweep), 1000);
    EXPECT_FALSE(isArc);
    GkBSplineCurve* line = nullptr;
    ASSERT_EQ(GkBSplineCurve::CreateLineSegment(Context(), 3, GkVector3d(0, 0, 0), GkVector3d(3, 4, 0), line, 0), 1000);
    std::unique_ptr<GkBSplineCurve> h4(line);
    isArc = true;
    ASSERT_EQ(QxIsArc(line, isArc, centre, x, y, radius, sweep), 1000);
    EXPECT_FALSE(isArc);
}

TEST(ExchangePassing, ExtendedLineKeepsItsEndsAndListsStayCurves)
{
    QxNoIdentifier id;
    qxtest::KeepLogger log;
    for (bool extended : {true, false}) {
        Keeping r;
        r.extendedCurves = extended;
        GkBSplineCurve* line = nullptr;
        ASSERT_EQ(GkBSplineCurve::CreateLineSegment(Context(), 3, GkVector3d(0, 0, 0), GkVector3d(3, 4, 0), line, 0), 1000);
        QxStdVector<GkBSplineCurve*> curves;
        curves.push_back(line);
        QxFOIsOkay(curves);
        // This is the free function, not the receptacle's method: it decides between PassLine and
        // PassCurve from the receptacle's settings and hands the curve over either way.
        ASSERT_EQ(PassCurve(Context(), r, log, 1e-6, id, curves), 1000);
        ASSERT_EQ(r.calls.size(), 1u);
        EXPECT_EQ(r.calls[0], extended ? "line" : "curve");
        if (extended) {
            EXPECT_TRUE(r.ends[0] == GkVector3d(0, 0, 0));
            EXPECT_TRUE(r.ends[1] == GkVector3d(3, 4, 0));
        }
    }
    // The log is shared by both rounds, so a count of one means that only one of them reported a
    // conversion to a line.
    EXPECT_EQ(log.Count("Curve passed as line", 0), 1);
}

TEST(ExchangePassing, SystemFromCarrierVerticesInAnyOrder)
{
    // Carrier of origin (1,2,3), X=(0,1,0), Y=(-1,0,0), Z=(0,0,1): O, O+2X, O+Y, O+Z.
    GkVector3d const o(1, 2, 3), X(0, 1, 0), Y(-1, 0, 0), Z(0, 0, 1);
    // The corners are (1,2,3), (1,4,3), (0,2,3) and (1,2,4). The X corner stands 2 from the origin
    // and the others 1, and X cross Y gives Z, which leaves only one reading of the four points.
    GkVector3d const corners[] = {o, o + X * 2.0, o + Y, o + Z};
    // None of the later orders starts with the origin vertex, so taking the first vertex as origin
    // would fail them.
    int const orders[][4] = {{0, 1, 2, 3}, {3, 0, 2, 1}, {1, 3, 0, 2}};
    for (auto const& order : orders) {
        GkBrep* carrier = new (Context()) GkBrep;
        std::unique_ptr<GkBrep> held(carrier);
        GkTA<GkVertex*> vertices(Context());
        for (int k : order) {
            GkShell* shell = nullptr;
            GkVertex* v = nullptr;
            ASSERT_EQ(carrier->MakeShellVertex(carrier->GetInfiniteRegion(), corners[k], shell, v), 1000);
            // The array only refers to the vertices; they belong to the carrier, which held
            // deletes at the end of each round.
            vertices.Add(v);
        }
        GkVector3d origin, x, y, z;
        ASSERT_EQ(ConvertVerticesToSystem(vertices, origin, x, y, z), 1000) << order[0];
        EXPECT_TRUE(origin == o);
        // The axis must come back with length 1 although its corner is 2 away.
        EXPECT_NEAR((x - X).Length(), 0, 1e-12);
        EXPECT_NEAR((y - Y).Length(), 0, 1e-12);
        EXPECT_NEAR((z - Z).Length(), 0, 1e-12);
        // Three vertices do not fix a system, and the call must answer 1001 rather than derive
        // one.
        vertices.RemoveLast();
        EXPECT_EQ(ConvertVerticesToSystem(vertices, origin, x, y, z), 1001);
    }
}

TEST(ExchangePassing, CarriersHandTheirAttributesOverOnceAndStopAtAFailure)
{
    // A point carrier: its attributes go to PassPoint and are freed there once.
    struct Points : Keeping {
        // Receives the attributes with the point and becomes their owner, so it deletes them
        // itself, also when it goes on to answer with a failure.
        long PassPoint(QxAbstractIdentifier const&, GkVector3d const& point,
                       QxStdVector<GkAttribute*>& attributes) override
        {
            pointsPassed.push_back(point);
            // Overwritten on each call, so it holds the count of the latest carrier and not a sum.
            kinds = attributes.size();
            for (unsigned int i = 0; i < attributes.size(); ++i)
                delete attributes[i];
            return answerPoint;
        }
        unsigned int kinds = 0;
        long answerPoint = 1000;
    } r;
    // Builds a B-rep that only transports a point: a single vertex, the value 1 under attribute
    // 9515 that marks it as a point carrier, and a colour.
    auto carrier = [](GkVector3d const& p) {
        GkBrep* brep = new (Context()) GkBrep;
        GkShell* shell = nullptr;
        GkVertex* v = nullptr;
        brep->MakeShellVertex(brep->GetInfiniteRegion(), p, shell, v);
        brep->AddAttribute(new (Context()) GkLongAttribute(9515, 1, GK_ATTR_COPY_DELETE));
        qxtest::Colour(brep, GkVector3d(0, 1, 0));
        return static_cast<GkTopology*>(brep);
    };
    QxStdVector<GkTopology*> objects;
    objects.push_back(carrier(GkVector3d(1, 2, 3)));
    objects.push_back(carrier(GkVector3d(4, 5, 6)));
    objects.push_back(qxtest::SquareFace(Context(), 0)); // no type: a B-rep
    QxFOIsOkay(objects);
    ASSERT_EQ(PassTopologyObjects(r, objects), 1000);
    // Two attributes came with the second carrier alone, since kinds is replaced and not added up.
    EXPECT_EQ(r.kinds, 2u);
    ASSERT_EQ(r.pointsPassed.size(), 2u);
    EXPECT_TRUE(r.pointsPassed[1] == GkVector3d(4, 5, 6));
    // Only the unmarked face arrives as a B-rep; the two carriers were opened and passed as
    // points.
    EXPECT_EQ(r.breps.size(), 1u);

    // The second of three fails: the third is not passed and stays the caller's.
    QxStdVector<GkTopology*> three;
    three.push_back(qxtest::SquareFace(Context(), 0));
    three.push_back(carrier(GkVector3d(0, 0, 0)));
    three.push_back(qxtest::SquareFace(Context(), 1));
    QxFOIsOkay(three);
    // Set only now, so the first list succeeds and the second stops at its point carrier.
    r.answerPoint = 1077;
    EXPECT_EQ(PassTopologyObjects(r, three), 1077);
    // One B-rep from the first list and one from the second: the object ahead of the failure is
    // delivered and is not taken back.
    EXPECT_EQ(r.breps.size(), 2u);
    ASSERT_NE(three[2], nullptr);
    delete three[2];
}

TEST(ExchangeFlattening, InstancesDeliverMovedCopiesWithMergedAttributes)
{
    // An instance "Assy" placed at (10, 1, 0) of an assembly holding a B-rep "Part".
    GkBrep* part = qxtest::SquareFace(Context(), 0);
    QxKalyxStringAttribute* partName = new (Context()) QxKalyxStringAttribute(9501, GK_ATTR_COPY_DELETE);
    partName->SetValue("Part");
    // The part's own name and colours must end up combined with those of the instance in the
    // delivered copy.
    part->AddAttribute(partName);
    qxtest::Colour(part, GkVector3d(0, 1, 0));
    qxtest::Colour(part, GkVector3d(0, 0, 1)); // a second colour: reported, the later one used
    GkAssembly* assembly = new (Context()) GkAssembly;
    ASSERT_EQ(assembly->PostInsert(part), 1000);
    GkAxis2Placement placement;
    placement.Translate(GkVector3d(10, 1, 0));
    GkAssemblyInstance* instance = new (Context()) GkAssemblyInstance(nullptr, assembly, placement, 1.0);
    QxKalyxStringAttribute* assyName = new (Context()) QxKalyxStringAttribute(9501, GK_ATTR_COPY_DELETE);
    assyName->SetValue("Assy");
    instance->AddAttribute(assyName);

    Keeping r;
    QxNoIdentifier id;
    // Has to exist before the call, since the report about the second colour is raised during it.
    ReportCapture capture;
    ASSERT_EQ(r.QxKalyxReceptacleInterface::PassAssemblyInstance(id, instance), 1000);
    ASSERT_EQ(r.breps.size(), 1u);
    // The instance's name comes in front of the part's, joined by a colon and a space.
    EXPECT_EQ(r.names[0], "Assy: Part");
    // (-1,-1,-1) means that the face has no colour: the colour is delivered on the B-rep itself
    // and is looked up there next.
    EXPECT_TRUE(qxtest::FirstFaceColour(r.breps[0]) == GkVector3d(-1, -1, -1));
    GkAttribute* colour = r.breps[0]->FindAttribute(100);
    ASSERT_NE(colour, nullptr);
    EXPECT_TRUE(static_cast<GkVector3dAttribute*>(colour)->GetValue() == GkVector3d(0, 0, 1));
    EXPECT_EQ(capture.Count(2339), 1);
    GkExtent3d box;
    ASSERT_EQ(r.breps[0]->CalculateBoundingBox(box, 1), 1000);
    // The square spans 0 to 1 in x and starts at y = 0, so moving it by (10,1,0) gives x from 10
    // to 11 and y from 1.
    EXPECT_NEAR(box.GetMin().x, 10.0, 1e-12);
    EXPECT_NEAR(box.GetMin().y, 1.0, 1e-12);
    EXPECT_NEAR(box.GetMax().x, 11.0, 1e-12);
    delete assembly; // its components stay
    // What was delivered is a copy, so the original part is still the test's to delete. The
    // instance is not deleted, because the successful call took it over.
    delete part;
}

TEST(ExchangeFlattening, CurveCarriersAreReleasedOnceAndNestedInstancesApplyInnerFirst)
{
    // A wire carrier (type 4) from (0,0,0) to (1,0,0) under an instance scaled
    // by 2 inside an instance moved by (0,5,0): the receiving side deletes the
    // carrier copy itself, and the flattening must not delete it again.
    GkContext context(1000, 200, 200, 200);
    GkBrep* wire = new (context) GkBrep;
    GkShell* shell = nullptr;
    GkVertex *a = nullptr, *b = nullptr;
    ASSERT_EQ(wire->MakeShellVertex(wire->GetInfiniteRegion(), GkVector3d(0, 0, 0), shell, a), 1000);
    GkBSplineCurve* line = nullptr;
    ASSERT_EQ(GkBSplineCurve::CreateLineSegment(context, 3, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), line, 0), 1000);
    GkEdge* edge = nullptr;
    // Adds the edge from a to a new vertex b at (1,0,0). The wire takes the line over, so the test
    // does not delete it.
    ASSERT_EQ(wire->MakeWireEdgeVertex(wire->GetInfiniteRegion(), a, line, line->GetNaturalInterval(), 1,
                                       GkVector3d(1, 0, 0), edge, b),
              1000);
    wire->AddAttribute(new (context) GkLongAttribute(9515, 4, GK_ATTR_COPY_DELETE));
    GkAssembly* inner = new (context) GkAssembly;
    ASSERT_EQ(inner->PostInsert(wire), 1000);
    GkAxis2Placement identity, moved;
    moved.Translate(GkVector3d(0, 5, 0));
    // Scaling sits in the inner instance and the move in the outer one, so the result shows which
    // was applied first.
    GkAssemblyInstance* scaled = new (context) GkAssemblyInstance(nullptr, inner, identity, 2.0);
    GkAssembly* outer = new (context) GkAssembly;
    ASSERT_EQ(outer->PostInsert(scaled), 1000);
    GkAssemblyInstance* top = new (context) GkAssemblyInstance(nullptr, outer, moved, 1.0);

    Keeping r;
    QxNoIdentifier id;
    ASSERT_EQ(r.QxKalyxReceptacleInterface::PassAssemblyInstance(id, top), 1000);
    ASSERT_EQ(r.curves.size(), 1u);
    // Starting values that match neither expected point, so an evaluation that wrote nothing would
    // be noticed.
    GkVector3d start(-1, -1, -1), end(-1, -1, -1);
    ASSERT_EQ(r.curves[0]->EvaluatePoint(r.curves[0]->GetNaturalInterval().Evaluate(0.0), start), 1000);
    ASSERT_EQ(r.curves[0]->EvaluatePoint(r.curves[0]->GetNaturalInterval().Evaluate(1.0), end), 1000);
    EXPECT_NEAR((start - GkVector3d(0, 5, 0)).Length(), 0.0, 1e-12);
    // Inner first: (1,0,0) scaled by 2 is (2,0,0), and moved by (0,5,0) it is (2,5,0). The other
    // order would give (2,10,0).
    EXPECT_NEAR((end - GkVector3d(2, 5, 0)).Length(), 0.0, 1e-12);

    // A receptacle that refuses the curve: the failure comes back, the copy
    // is freed once, and the instance stays the caller's.
    Keeping refusing;
    refusing.answer = 1077;
    // A new instance is needed because the successful call consumed top; the assemblies below it
    // are only referred to and can be used again.
    GkAssemblyInstance* again = new (context) GkAssemblyInstance(nullptr, outer, moved, 1.0);
    EXPECT_EQ(refusing.QxKalyxReceptacleInterface::PassAssemblyInstance(id, again), 1077);
    delete again;
    // Neither an assembly nor an instance owns what it refers to, so every level is deleted by
    // itself, from the outside in.
    delete outer;
    delete scaled;
    delete inner;
    delete wire;
}

TEST(ExchangePassing, SurfaceCarriersGiveACopyWithTheAttributes)
{
    for (bool asBreps : {false, true}) {
        Keeping r;
        // Decides whether a carrier marked 5 is opened: with false its surface is passed, with
        // true the carrier goes on whole as a B-rep.
        r.allSurfacesBreps = asBreps;
        GkBrep* carrier = qxtest::SquareFace(Context(), 2);
        carrier->AddAttribute(new (Context()) GkLongAttribute(9515, 5, GK_ATTR_COPY_DELETE));
        qxtest::Colour(carrier, GkVector3d(0.5, 0.5, 0));
        // The carrier is given away here in both rounds, so the test never deletes it.
        ASSERT_EQ(PassTopologyObject(r, carrier), 1000);
        if (asBreps) {
            // Handed on unopened.
            ASSERT_EQ(r.breps.size(), 1u);
            // The pointer itself is compared: no copy may be made on this path.
            EXPECT_EQ(r.breps[0], carrier);
            continue;
        }
        ASSERT_EQ(r.surfaces.size(), 1u);
        EXPECT_TRUE(r.breps.empty());
        // The colour was set on the carrier and must now be found on the surface, since the
        // carrier itself is not delivered.
        GkAttribute* colour = r.surfaces[0]->FindAttribute(100);
        ASSERT_NE(colour, nullptr);
        EXPECT_TRUE(static_cast<GkVector3dAttribute*>(colour)->GetValue() == GkVector3d(0.5, 0.5, 0));
    }
}
