// How an IGES entity reaches its processor: missing data, the recursion
// guard, the component path and its marks, the typed requests; and the
// services of the processors (points, directions, transformations, curves on
// surfaces).

#include "DispatchTestSupport.h"

#include "QxSpxCurve.h"
#include "QxSpxSurface.h"

#include <cmath>

using namespace dispatchtest;

namespace {

// The six values of a 110: start x, y, z, then end x, y, z, with both z fixed at 0. LineValues(0,
// 0, 2, 0) runs from (0,0,0) to (2,0,0).
std::vector<V> LineValues(double x0, double y0, double x1, double y1)
{
    return {x0, y0, 0.0, x1, y1, 0.0};
}

// A 124 with identity rotation and the given translation.
std::vector<V> Translation(double x, double y, double z)
{
    // The matrix is listed row by row, each row being three rotation entries followed by that
    // row's translation. So x, y and z sit at indices 3, 7 and 11, not together at the end.
    return {1.0, 0.0, 0.0, x, 0.0, 1.0, 0.0, y, 0.0, 0.0, 1.0, z};
}

// A 124 turning a quarter about z.
std::vector<V> QuarterTurn()
{
    // The rows (0,-1,0), (1,0,0), (0,0,1) take (1,0,0) to (0,1,0), a counterclockwise turn seen
    // from +z.
    return {0.0, -1.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0};
}

// Uses EXPECT, not ASSERT, so one wrong coordinate does not hide the other two, and the calling
// test goes on.
void ExpectPoint(point const& p, double x, double y, double z)
{
    EXPECT_NEAR(x, p.x, 1e-12);
    EXPECT_NEAR(y, p.y, 1e-12);
    EXPECT_NEAR(z, p.z, 1e-12);
}

} // namespace

// ---------------------------------------------------------------------------
// Reaching the processor
// ---------------------------------------------------------------------------

TEST(IgesDispatch, MissingDirectoryOrParameters)
{
    // DE 5 has neither directory entry nor parameters and DE 3 has only the directory entry, so
    // the two codes tell the cases apart: 2315 for no directory, 2316 for a directory without
    // parameters.
    Model model;
    model.AddDirectoryOnly(3, Entry(110));
    QxStdAutoPtr<QxSpxObject> object;
    EXPECT_EQ(2315, model.Context().ProcessInternal(5, object));
    EXPECT_EQ(2316, model.Context().ProcessInternal(3, object));
    EXPECT_EQ(nullptr, object.get());
}

// An entity type that yields no object is a success for ProcessInternal, with an empty pointer.
// Process, which asks for a component, turns the same empty result into 1001, because its caller
// needs an object.
TEST(IgesDispatch, TypesWithoutObjectsSucceedEmptyButFailAsComponents)
{
    Model model;
    model.Add(1, 212, 0, {1, 4, 1.0, 1.0, 0, 0.0, 0.0, 0, 0, 0.0, 0.0, 0.0, "NOTE"});
    model.Add(3, 406, 15, {1, "NAME"});
    QxSpxIges& context = model.Context();
    for (unsigned de : {1u, 3u}) {
        QxStdAutoPtr<QxSpxObject> object;
        EXPECT_EQ(1000, context.ProcessInternal(de, object)) << de;
        EXPECT_EQ(nullptr, object.get());
        // This must be checked before the Process call below: ProcessInternal leaves no component
        // mark, while Process sets it even though it then fails.
        EXPECT_FALSE(context.EntityUsedAsComponent(de));
        EXPECT_EQ(1001, context.Process(de, object)) << de;
        EXPECT_TRUE(context.EntityUsedAsComponent(de));
    }
}

TEST(IgesDispatch, EntityTypeChoosesTheProcessing)
{
    Model model;
    model.Add(1, 110, 0, LineValues(0, 0, 2, 0));
    model.Add(3, 116, 0, {1.0, 2.0, 3.0});
    QxStdAutoPtr<QxSpxObject> line;
    ASSERT_EQ(1000, model.Context().ProcessInternal(1, line));
    ASSERT_NE(nullptr, line.get());
    EXPECT_EQ(4, line->GetMajorType());
    EXPECT_EQ(1, static_cast<QxSpxCurve*>(line.get())->GetMinorType());
    QxStdAutoPtr<QxSpxObject> p;
    ASSERT_EQ(1000, model.Context().ProcessInternal(3, p));
    ASSERT_NE(nullptr, p.get());
    // ASSERT rather than EXPECT, since the static_cast below is valid only if the object really is
    // a point.
    ASSERT_EQ(1, p->GetMajorType());
    ExpectPoint(static_cast<QxSpxPoint*>(p.get())->GetPoint(), 1, 2, 3);
}

// The guard has to stop both a direct loop (1 to 1) and one through another entity (3 to 5 to 3).
// The code 2325 must come back unchanged through every level in between.
TEST(IgesDispatch, AnEntityReachingItselfFailsWith2325)
{
    // Composite 1 names itself; composite 3 names composite 5, which names 3.
    Model model;
    model.Add(1, 102, 0, {1, 1});
    model.Add(3, 102, 0, {1, 5});
    model.Add(5, 102, 0, {1, 3});
    QxSpxIges& context = model.Context();
    QxStdAutoPtr<QxSpxObject> object;
    EXPECT_EQ(2325, context.ProcessInternal(1, object));
    EXPECT_EQ(nullptr, object.get());
    EXPECT_EQ(2325, context.ProcessInternal(3, object));
    // Entity 3 is reached twice, once by the request and once through 5, yet it is reported once.
    // Each entity on the path logs one message while the failure unwinds.
    EXPECT_EQ(1, model.logger.Count("Error creating entity 3 (type 102, form 0)"));
    EXPECT_EQ(1, model.logger.Count("Error creating entity 5 (type 102, form 0)"));
    bool reason2325 = false;
    // The reason code may come with any of the messages, so the whole list is searched instead of
    // a fixed position.
    for (long r : model.logger.reasons)
        reason2325 |= r == 2325;
    EXPECT_TRUE(reason2325);
}

TEST(IgesDispatch, OnlyTheCurrentPathCounts)
{
    // The same line twice in one composite, and in a second composite.
    Model model;
    model.Add(1, 110, 0, LineValues(0, 0, 1, 0));
    model.Add(3, 102, 0, {2, 1, 1});
    model.Add(5, 102, 0, {1, 1});
    QxStdAutoPtr<QxSpxObject> first;
    ASSERT_EQ(1000, model.Context().ProcessInternal(3, first));
    QxSpxCompositeCurve const* composite = static_cast<QxSpxCompositeCurve const*>(first.get());
    // Both mentions of the line become segments; a repeated component is not merged into one.
    EXPECT_EQ(2, composite->End() - composite->Begin());
    QxStdAutoPtr<QxSpxObject> second;
    ASSERT_EQ(1000, model.Context().ProcessInternal(5, second));
    EXPECT_NE(nullptr, second.get());
}

// No entity occurs twice on this path, so the recursion guard never fires and a separate limit on
// depth has to refuse it. The failure is therefore 1001, not 2325.
TEST(IgesDispatch, NestingBeyondAnyModelIsRefusedBeforeTheStackRunsOut)
{
    Model model;
    unsigned const depth = 600;
    model.Add(1, 110, 0, LineValues(0, 0, 1, 0));
    // Each composite names the entity just before it: i = 1 gives DE 3 naming the line at 1, and i
    // = 600 gives DE 1201 naming 1199.
    for (unsigned i = 1; i <= depth; ++i)
        model.Add(2 * i + 1, 102, 0, {1, static_cast<int>(2 * i - 1)});
    QxStdAutoPtr<QxSpxObject> shallow;
    // DE 41 is i = 20, so twenty composites lie over the line. This shows that ordinary nesting
    // still passes in the same model.
    EXPECT_EQ(1000, model.Context().ProcessInternal(41, shallow));
    EXPECT_NE(nullptr, shallow.get());
    QxStdAutoPtr<QxSpxObject> deep;
    EXPECT_EQ(1001, model.Context().ProcessInternal(2 * depth + 1, deep));
    EXPECT_EQ(nullptr, deep.get());
}

// The same 142 gives two kinds of object, depending on how it is reached. Major type 6 is the trim
// loop a trimmed surface needs, and 4 is a plain curve made when the entity is taken at the top
// level.
TEST(IgesDispatch, TrimmingCurvesAreCurvesOnlyInTheirStep)
{
    // A 142 over two dependent lines (model space and parameter space).
    Model model;
    QxIgesDirectoryEntry modelCurve = Entry(110);
    modelCurve.subordinateEntitySwitch = 1;
    model.Add(1, modelCurve, LineValues(0, 0, 1, 0));
    QxIgesDirectoryEntry parameterCurve = Entry(110);
    parameterCurve.subordinateEntitySwitch = 1;
    // Use flag 5 marks the line as lying in the parameter space of a surface; the line at DE 1
    // keeps the default flag and is the model space curve.
    parameterCurve.entityUseFlag = 5;
    model.Add(3, parameterCurve, LineValues(0, 0, 1, 0));
    // After the creation flag come the surface (0, so none is named), the parameter space curve 3,
    // the model space curve 1, and preference 2, which favours the model space curve.
    model.Add(7, 142, 0, {0, 0, 3, 1, 2});
    QxSpxIges& context = model.Context();

    // Reached directly (as from a trimmed surface): a trim loop.
    QxStdAutoPtr<QxSpxObject> loop;
    ASSERT_EQ(1000, context.ProcessInternal(7, loop));
    ASSERT_NE(nullptr, loop.get());
    EXPECT_EQ(6, loop->GetMajorType());

    // Taken at the top level in the trimming-curve step: a curve.
    ASSERT_EQ(1000, context.ProcessAll(false));
    QxSpxObject* made = nullptr;
    ASSERT_EQ(1000, context.GetCreatedObjects().GetObject(7, made));
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(4, made->GetMajorType());
    // The switch that makes trimming curves into curves must be off again after the run. Left on,
    // a later direct request for a 142 would give a curve where a trim loop is wanted.
    EXPECT_FALSE(context.ShouldWeTreatTrimcurvesAsNormalCurves());
}

// Neither the recursion guard nor a cache of results prevents the doubling: sharing is legal, and
// each mention is processed anew. Only a budget on the total work in a context ends it.
TEST(IgesDispatch, SharingThatDoublesOnEveryLevelIsStoppedByTheRunBudget)
{
    // A line, then composites each naming the previous one twice: 2^levels
    // processor runs if nothing stopped them.
    auto build = [](Model& model, unsigned levels) {
        model.Add(1, 110, 0, LineValues(0, 0, 1, 0));
        for (unsigned i = 1; i <= levels; ++i) {
            int const previous = static_cast<int>(2 * i - 1);
            model.Add(2 * i + 1, 102, 0, {2, previous, previous});
        }
    };
    Model shallow;
    build(shallow, 6);
    QxStdAutoPtr<QxSpxObject> made;
    ASSERT_EQ(1000, shallow.Context().ProcessInternal(13, made));
    EXPECT_NE(nullptr, made.get());

    // A second model with its own context, so the work done for the shallow case does not count
    // against this one.
    Model deep;
    build(deep, 40);
    QxStdAutoPtr<QxSpxObject> refused;
    EXPECT_EQ(1001, deep.Context().ProcessInternal(81, refused));
    EXPECT_EQ(nullptr, refused.get());
    // The budget is spent: later entities fail at once instead of running on.
    EXPECT_EQ(1001, deep.Context().ProcessInternal(1, refused));
}

// A run is charged with the size of the record it reads. Composites naming
// the one below twice over a polyline of 200 points: 2^levels copies of the
// polyline, 2^8 * 200 points at eight levels from a file of about a thousand
// values, which the budget in runs alone let through. Over a line the same
// eight levels stay far inside the budget.
TEST(IgesDispatch, LargeSharedEntitiesSpendTheRunBudgetByTheirSize)
{
    unsigned const points = 200;
    // Upper index 199, degree 1 and four property flags, followed by the first knot. With the loop
    // and the push after it the knots are 0, 0, 1, ... 199, 199, which makes 1 + 200 + 1 = 202,
    // the 199 + 1 + 2 that a spline of this index and degree needs.
    std::vector<V> polyline = {static_cast<int>(points - 1), 1, 1, 0, 1, 0, 0.0};
    for (unsigned i = 0; i < points; ++i)
        polyline.push_back(static_cast<double>(i));
    polyline.push_back(static_cast<double>(points - 1));
    // One weight for each control point, all equal, so the curve is not rational.
    for (unsigned i = 0; i < points; ++i)
        polyline.push_back(1.0);
    // Control points (i, 0, 0), three values each. The record holds 6 + 202 + 200 + 600 + 5 = 1013
    // values in all.
    for (unsigned i = 0; i < points; ++i) {
        polyline.push_back(static_cast<double>(i));
        polyline.push_back(0.0);
        polyline.push_back(0.0);
    }
    // The parameter range 0 to 199, then the unit normal of the plane.
    for (double v : {0.0, static_cast<double>(points - 1), 0.0, 0.0, 1.0})
        polyline.push_back(v);
    auto build = [](Model& model, std::vector<V> const& bottom, int type, unsigned levels) {
        model.Add(1, type, 0, bottom);
        for (unsigned i = 1; i <= levels; ++i) {
            int const previous = static_cast<int>(2 * i - 1);
            model.Add(2 * i + 1, 102, 0, {2, previous, previous});
        }
    };
    struct Case {
        bool large;
        unsigned levels;
        long status;
    };
    // Five levels copy the polyline 32 times (6400 points) and pass; eight copy it 256 times
    // (51200 points) and are refused. The line at eight levels takes 255 composite runs and 256
    // line runs and passes, so the number of runs alone is not what refuses the polyline.
    for (Case const& c : {Case{true, 5, 1000}, Case{true, 8, 1001}, Case{false, 8, 1000}}) {
        SCOPED_TRACE(testing::Message() << (c.large ? "polyline, " : "line, ") << c.levels << " levels");
        Model model;
        build(model, c.large ? polyline : LineValues(0, 0, 1, 0), c.large ? 126 : 110, c.levels);
        QxStdAutoPtr<QxSpxObject> made;
        EXPECT_EQ(c.status, model.Context().ProcessInternal(2 * c.levels + 1, made));
        // An object is present exactly when the status is 1000; a refused request leaves no partly
        // built composite behind.
        EXPECT_EQ(c.status == 1000, made.get() != nullptr);
    }
}

// For files of one sending system, using an entity as a component rewrites its directory entry:
// the subordinate switch goes from 0 to 1. The entity then no longer counts as independent
// geometry. For other systems the entry stays as read.
TEST(IgesDispatch, ComponentsOfDarkStarFilesBecomePhysicallyDependent)
{
    for (char const* system : {"DarkStar 4.1", "Another System"}) {
        Model model;
        model.file.GetGlobalSection().nativeSystemId = system;
        ASSERT_EQ(1000, model.file.GetGlobalSection().IsOkay());
        model.Add(1, 110, 0, LineValues(0, 0, 1, 0));
        model.Add(3, 102, 0, {1, 1});
        QxStdAutoPtr<QxSpxObject> object;
        ASSERT_EQ(1000, model.Context().ProcessInternal(3, object));
        bool const darkStar = system[0] == 'D';
        EXPECT_EQ(darkStar ? 1 : 0, model.Dir(1).subordinateEntitySwitch) << system;
        EXPECT_EQ(!darkStar, model.Context().IndependentGeometryEntity(1));
        // The component mark is set for both systems. It is kept apart from the subordinate
        // switch, so code that relies on one must not assume the other.
        EXPECT_TRUE(model.Context().EntityUsedAsComponent(1));
        // The composite was requested directly and is nobody's component, so its own entry stays
        // unchanged in both cases.
        EXPECT_EQ(0, model.Dir(3).subordinateEntitySwitch);
    }
}

// The typed forms of Process run the entity and then compare the result with the requested class.
// A line is a valid object, yet asking for it as a surface gives 1001 and an empty pointer; a
// wrong kind is never handed out under the requested type.
TEST(IgesDispatch, TypedRequestsCheckTheKind)
{
    Model model;
    model.Add(1, 110, 0, LineValues(0, 0, 1, 0));
    model.Add(3, 116, 0, {1.0, 2.0, 3.0});
    QxSpxIges& context = model.Context();

    QxStdAutoPtr<QxSpxCurve> curve;
    EXPECT_EQ(1000, context.Process(1, curve));
    EXPECT_NE(nullptr, curve.get());
    QxStdAutoPtr<QxSpxPoint> p;
    EXPECT_EQ(1000, context.Process(3, p));
    EXPECT_NE(nullptr, p.get());

    QxStdAutoPtr<QxSpxTrimmedSurface> trimmed;
    EXPECT_EQ(1001, context.Process(1, trimmed));
    EXPECT_EQ(nullptr, trimmed.get());
    QxStdAutoPtr<QxSpxSurface> surface;
    EXPECT_EQ(1001, context.Process(1, surface));
    QxStdAutoPtr<QxSpxTrimLoop> loop;
    EXPECT_EQ(1001, context.Process(3, loop));
    QxStdAutoPtr<QxSpxShell> shell;
    EXPECT_EQ(1001, context.Process(3, shell));
    QxStdAutoPtr<QxSpxPoint> notPoint;
    EXPECT_EQ(1001, context.Process(1, notPoint));
    EXPECT_EQ(nullptr, notPoint.get());
}

// When a shell is requested but the number leads to a face (510), files of one sending system are
// read as meaning the entity before it. Each entity takes two directory lines, so the step is from
// DE 5 to DE 3.
TEST(IgesDispatch, ShellRequestsOfProEngineerFilesStepBackFromAFace)
{
    for (char const* system : {"Pro/ENGINEER Wildfire", "Other"}) {
        Model model;
        model.file.GetGlobalSection().nativeSystemId = system;
        ASSERT_EQ(1000, model.file.GetGlobalSection().IsOkay());
        model.Add(3, 116, 0, {0.0, 0.0, 0.0});
        model.Add(5, 510, 1, {1, 1, 0, 0});
        QxStdAutoPtr<QxSpxShell> shell;
        // The status is 1001 in both cases, since neither the point at 3 nor the face at 5 is a
        // shell. Only the component marks checked below show which entity was really processed.
        EXPECT_EQ(1001, model.Context().Process(5, shell));
        bool const proE = system[0] == 'P';
        EXPECT_EQ(proE, model.Context().EntityUsedAsComponent(3)) << system;
        EXPECT_EQ(!proE, model.Context().EntityUsedAsComponent(5)) << system;
    }
}

TEST(IgesDispatch, CurveOrPointRequest)
{
    Model model;
    model.Add(1, 110, 0, LineValues(0, 0, 1, 0));
    model.Add(3, 116, 0, {1.0, 2.0, 3.0});
    model.Add(5, 406, 15, {1, "NAME"});
    QxSpxIges& context = model.Context();
    QxStdAutoPtr<QxSpxCurve> curve;
    // Starts as true so that the false expected below must have been written by the call.
    bool isPoint = true;
    ASSERT_EQ(1000, context.Process(1, curve, isPoint));
    EXPECT_FALSE(isPoint);
    EXPECT_NE(nullptr, curve.get());
    ASSERT_EQ(1000, context.Process(3, curve, isPoint));
    EXPECT_TRUE(isPoint);
    // The curve from the first request is still held when the point is requested. It has to be
    // cleared, or the caller would take the old curve for the new result.
    EXPECT_EQ(nullptr, curve.get());
    // A property is neither curve nor point, which gives the general 1001, whereas a missing
    // directory entry passes its own 2315 through.
    EXPECT_EQ(1001, context.Process(5, curve, isPoint));
    EXPECT_EQ(2315, context.Process(9, curve, isPoint));
    EXPECT_EQ(1, model.logger.Count("Error creating entity 9 (no directory info available)"));
}

// ---------------------------------------------------------------------------
// Services
// ---------------------------------------------------------------------------

TEST(IgesProcessorServices, ReadPointAndVector)
{
    QxFreeFormattedData record;
    Fill(record, 116, {1.0, 2, -3.5, 4.0, "X", 6.0});
    QxFFDIterator it(record);
    // Position 0 holds the entity type number 116, so one step is needed before the coordinates.
    ASSERT_EQ(1000, it++);
    point p;
    ASSERT_EQ(1000, ReadPoint(it, p));
    ExpectPoint(p, 1, 2, -3.5);
    // Three values were consumed from position 1, which leaves the iterator at 4. The integer 2
    // among them was accepted as the real 2.0.
    EXPECT_EQ(4u, it.Position());
    // The next three values are 4.0, "X" and 6.0; the string in the middle is of the wrong kind
    // and gives 2021.
    EXPECT_EQ(2021, ReadVector(it, p));
}

TEST(IgesProcessorServices, DirectionsAndReferenceAxes)
{
    Model model;
    model.Add(3, 123, 0, {2.0, 0.0, 3.0});
    model.Add(1, 116, 0, {0.0, 0.0, 0.0});
    auto processor = model.Processor(1);
    point d;
    ASSERT_EQ(1000, processor->GetDirection(3, d));
    ExpectPoint(d, 2, 0, 3);
    // A missing direction entity gives 1001 here, not the 2315 of a direct request.
    EXPECT_EQ(1001, processor->GetDirection(7, d));

    point const z = QxMakeVector(0, 0, 1);
    point x, y;
    // With d = (2,0,3) and z = (0,0,1), x is d less its part along z, (2,0,0), and y is the cross
    // product of z and x, (0,2,0). Both keep the length 2, so a caller needing unit axes has to
    // normalise them.
    ASSERT_EQ(1000, processor->GetAxesFromReference(3, z, x, y));
    // The component along z is removed; nothing is normalised.
    ExpectPoint(x, 2, 0, 0);
    ExpectPoint(y, 0, 2, 0);
}

// A matrix is kept as a property only if the context is set to store and the entity is
// independent. In the other cases it goes into the geometry: (1,1,1) moved by (1,2,3) gives
// (2,3,4). Exactly one of the two may happen, or the move would be lost or applied twice.
TEST(IgesProcessorServices, TransformationIsAppliedOrStored)
{
    struct Case {
        bool store;
        int subordinate;
        bool stored;
    } const cases[] = {{false, 0, false}, {true, 0, true}, {true, 1, false}};
    for (Case const& c : cases) {
        Model model;
        model.Add(1, 124, 0, Translation(1, 2, 3));
        QxIgesDirectoryEntry e = Entry(116);
        e.transformationMatrix = 1;
        e.subordinateEntitySwitch = c.subordinate;
        model.Add(3, e, {1.0, 1.0, 1.0});
        model.Context(c.store);
        QxSpxPoint p(1, 1, 1);
        ASSERT_EQ(1000, model.Processor(3)->ApplyTransformation(&p));
        QxSpxTransformProperty const* property = FindAttribute<QxSpxTransformProperty>(p.GetFirstAttribute());
        if (c.stored) {
            ExpectPoint(p.GetPoint(), 1, 1, 1);
            ASSERT_NE(nullptr, property);
            EXPECT_EQ(1.0, property->GetPosition(0));
            EXPECT_EQ(2.0, property->GetPosition(1));
            EXPECT_EQ(3.0, property->GetPosition(2));
        } else {
            ExpectPoint(p.GetPoint(), 2, 3, 4);
            EXPECT_EQ(nullptr, property);
        }
    }
}

TEST(IgesProcessorServices, ExplicitTransformsAndTheirFailures)
{
    Model model;
    model.Add(1, 124, 0, Translation(1, 2, 3));
    QxIgesDirectoryEntry looped = Entry(124);
    // This 124 names itself as its own matrix, a loop that the guard has to catch while the chain
    // of matrices is followed.
    looped.transformationMatrix = 5;
    model.Add(5, looped, Translation(0, 0, 1));
    model.Add(7, 116, 0, {0.0, 0.0, 0.0});
    auto processor = model.Processor(7);
    QxSpxPoint p(0, 0, 0);
    // Number 0 means no matrix, which is a success and leaves the point where it is.
    ASSERT_EQ(1000, processor->ApplyTransformation(&p, 0));
    ExpectPoint(p.GetPoint(), 0, 0, 0);
    ASSERT_EQ(1000, processor->ApplyTransformation(&p, 1));
    ExpectPoint(p.GetPoint(), 1, 2, 3);
    EXPECT_EQ(1001, processor->ApplyTransformation(&p, 9));
    EXPECT_EQ(2325, processor->ApplyTransformation(&p, 5));
    // Both failures left the point as the last successful call had placed it; nothing is applied
    // before the whole chain is known.
    ExpectPoint(p.GetPoint(), 1, 2, 3);
}

TEST(IgesProcessorServices, OwnMatrixIsComposedAfterTheGivenOne)
{
    Model model;
    model.Add(1, 124, 0, Translation(1, 2, 3));
    model.Add(5, 124, 0, QuarterTurn());
    QxIgesDirectoryEntry e = Entry(116);
    e.transformationMatrix = 1;
    model.Add(3, e, {0.0, 0.0, 0.0});
    auto processor = model.Processor(3);
    rmatrix* turn = nullptr;
    ASSERT_EQ(1000, model.Context().GetTransform(model.stack(), 5, turn));
    // The matrix passed in is changed: the entity's own matrix 1 is composed onto it, after the
    // turn it already holds.
    ASSERT_EQ(1000, processor->ApplyTransformation(turn));
    QxSpxPoint p(1, 0, 0);
    ASSERT_EQ(1000, p.Transform(turn));
    // Turned first, then moved.
    ExpectPoint(p.GetPoint(), 1, 3, 3);

    rmatrix* record = nullptr;
    EXPECT_EQ(1000, processor->MakeRawTransform(record));
    EXPECT_NE(nullptr, record);
}

TEST(IgesProcessorServices, CurvesOnSurfacesFollowCompositeSegments)
{
    QxSpxPlane plane;
    ASSERT_EQ(1000, plane.SetPlane(QxMakePoint(0, 0, 0), QxMakeVector(0, 0, 1)));
    QxSpxCompositeCurve composite;
    ASSERT_EQ(1000, composite.AddCurve(new QxSpxStraight(0, 0, 0, 1, 0, 0)));
    ASSERT_EQ(1000, composite.AddCurve(new QxSpxStraight(1, 0, 0, 1, 1, 0)));

    QxStdAutoPtr<QxSpxCurve> made;
    // The composite and the plane live on the stack here, so the call must not take ownership of
    // either.
    ASSERT_EQ(1000, MakeCurveOnSurface(&composite, &plane, made));
    ASSERT_NE(nullptr, made.get());
    ASSERT_EQ(7, made->GetMinorType());
    QxSpxCompositeCurve const* result = static_cast<QxSpxCompositeCurve const*>(made.get());
    ASSERT_EQ(2, result->End() - result->Begin());
    // The result is a composite (7) of curves on surface (10), not one curve on surface around a
    // composite. Each segment keeps its own straight (1) and has a surface.
    for (QxSpxCurve* const* s = result->Begin(); s != result->End(); ++s) {
        ASSERT_EQ(10, (*s)->GetMinorType());
        QxSpxCurveOnSurface const* onSurface = static_cast<QxSpxCurveOnSurface const*>(*s);
        EXPECT_EQ(1, onSurface->GetCurve()->GetMinorType());
        EXPECT_NE(nullptr, onSurface->GetSurface());
    }

    QxSpxStraight single(0, 0, 0, 1, 0, 0);
    // A curve that is not composite is wrapped directly, and the new result replaces the composite
    // still held in made.
    ASSERT_EQ(1000, MakeCurveOnSurface(&single, &plane, made));
    EXPECT_EQ(10, made->GetMinorType());
}
