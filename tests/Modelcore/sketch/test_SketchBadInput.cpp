// Inputs a sketch refuses: each gives its code, reports it and leaves the
// sketch usable (the sanitizers see every allocation freed).

#include "support/SketchFixtures.h"

#include "support/GkTestSupport.h"

#include <functional>
#include <string>

// Runs a table of refused or degenerate inputs through one fixture sketch. Each row's lambda
// builds its own points and curves and returns the status of the call under test. The loop
// compares that status with the row and looks for the expected code in a ReportCapture that lives
// for one row. It then empties the sketch and resets the construction state, because all rows
// share the same fixture object. The second test covers reads past the end of a curve's lists,
// which give null.
TEST_F(SketchTest, BadInputTable)
{
    // A negative status or reported value switches that check off in the loop below. The two
    // differ where a call returns 1000 and yet reports 1001.
    struct Row {
        std::string what;
        std::function<long(SketchTest&)> run;
        long status;
        long reported;
    };
    const GkTA<long> none(0, nullptr, 0);
    const GkTA<double> noDoubles(0, nullptr, 0);
    // Every row using this helper expects no geometry, so that check sits here and the status goes
    // back to the table. The third long is the knot count: {2, 0, 2, 3, 3} announces two knots,
    // matched by two doubles, while 1000000000 announces far more than are stored.
    auto knotCurve = [](SketchTest& t, std::initializer_list<long> longs, std::initializer_list<double> doubles) {
        GkSketchCurve* c =
            t.Curve(GK_SCT_CONTROL_POINTS_KNOTS, {t.Point(0, 0), t.Point(1, 1), t.Point(2, 0)});
        for (long v : longs)
            c->AddLongValue(v);
        for (double v : doubles)
            c->AddDoubleValue(v);
        const long status = c->UpdateCurve(t.context);
        EXPECT_EQ(nullptr, c->GetCurve());
        return status;
    };
    const Row rows[] = {
        {"insert past the end",
         [](SketchTest& t) { return t.Curve(GK_SCT_LINE, {t.Point(0, 0)})->InsertSketchPoint(t.Point(1, 0), 2); },
         1001, 1001},
        {"reference to itself",
         [](SketchTest& t) {
             GkSketchCurve* c = t.Curve(GK_SCT_COMPOSITE, {});
             return c->ReferenceCurve(c);
         },
         1001, 1001},
        {"reference cycle",
         [](SketchTest& t) {
             GkSketchCurve* a = t.Curve(GK_SCT_COMPOSITE, {});
             GkSketchCurve* b = t.Curve(GK_SCT_COMPOSITE, {});
             GkSketchCurve* c = t.Curve(GK_SCT_COMPOSITE, {});
             EXPECT_EQ(1000, b->ReferenceCurve(a));
             EXPECT_EQ(1000, c->ReferenceCurve(b));
             // b already refers to a, and c to b. This last reference would close the ring a, c,
             // b, a, so it alone must be refused.
             return a->ReferenceCurve(c);
         },
         1001, 1001},
        {"positions for the wrong number of points",
         [](SketchTest& t) {
             // The sketch holds one point and the list holds no positions, so the counts cannot
             // match.
             t.Point(0, 0);
             GkTA<GkVector3d> positions(0, nullptr, 0);
             return t.exec->SetPoints(positions, 0);
         },
         1001, 1001},
        {"a curve type the workflow cannot draw",
         [&](SketchTest& t) { return t.exec->CreateOrAddCurve(GK_SCT_FIXED, GK_SKC_NORMAL, none, noDoubles); }, 1001,
         1001},
        {"a continuation without a point to continue from",
         [&](SketchTest& t) {
             // Zero asks for a continuation. The construction point added next was never
             // committed, so there is no last point for the line to start from.
             t.exec->m_newChain = 0;
             EXPECT_EQ(1000, t.exec->AddOrUpdateConstPoint(GkVector3d(1, 0, 0), GK_SPT_FREE));
             return t.exec->CreateOrAddCurve(GK_SCT_LINE, GK_SKC_NORMAL, none, noDoubles);
         },
         1001, 1001},
        {"three collinear points for an arc through them",
         [](SketchTest& t) {
             // All three points lie on y = x, so no circle passes through them.
             return t.Curve(GK_SCT_CIRCLE_3_POINTS, {t.Point(0, 0), t.Point(1, 1), t.Point(2, 2)})
                 ->UpdateCurve(t.context);
         },
         1001, 1001},
        {"knot data without knots",
         [&](SketchTest& t) { return knotCurve(t, {2, 0, 0}, {}); }, 1000, 1001},
        {"knot count beyond the stored values",
         [&](SketchTest& t) { return knotCurve(t, {2, 0, 1000000000, 3, 3}, {0.0, 1.0}); }, 1000, 1001},
        {"weights missing for a rational curve",
         [&](SketchTest& t) { return knotCurve(t, {2, 1, 2, 3, 3}, {0.0, 1.0, 1.0}); }, 1000, 1001},
        {"knots the kernel refuses",
         [&](SketchTest& t) { return knotCurve(t, {2, 0, 2, 3, 3}, {1.0, 0.0}); }, 1000, 1001},
        {"connector derivative counts beyond the three it takes",
         [](SketchTest& t) {
             GkSketchPoint* b = t.Point(1, 0);
             GkSketchPoint* c = t.Point(2, 1);
             GkSketchCurve* before = t.Curve(GK_SCT_LINE, {t.Point(0, 0), b});
             GkSketchCurve* after = t.Curve(GK_SCT_LINE, {c, t.Point(3, 1)});
             // The neighbours need geometry first. Without it the connector falls back to a
             // straight line and the derivative counts 7 and 9 would not be put to the test.
             EXPECT_EQ(1000, before->UpdateCurve(t.context));
             EXPECT_EQ(1000, after->UpdateCurve(t.context));
             GkSketchCurve* connector = t.Curve(GK_SCT_BLEND, {b, c});
             for (long v : {0L, 7L, 9L})
                 connector->AddLongValue(v);
             connector->AddDoubleValue(1.0);
             connector->AddDoubleValue(1.0);
             const long status = connector->UpdateCurve(t.context);
             EXPECT_TRUE(connector->GetCurve());
             return status;
         },
         1000, -1},
        {"a parameterization code the kernel does not know",
         [](SketchTest& t) {
             GkSketchCurve* c = t.Curve(GK_SCT_INTERPOLATED, {t.Point(0, 0), t.Point(1, 1), t.Point(2, 0)});
             c->AddLongValue(3);
             c->AddLongValue(7);
             const long status = c->UpdateCurve(t.context);
             EXPECT_EQ(nullptr, c->GetCurve());
             return status;
         },
         1001, 1001},
        {"no approximation ratio",
         [](SketchTest& t) {
             GkSketchCurve* c = t.Curve(GK_SCT_APPROXIMATED, {t.Point(0, 0), t.Point(1, 1), t.Point(2, 0)});
             c->AddLongValue(2);
             c->AddLongValue(0);
             c->AddDoubleValue(0.0);
             return c->UpdateCurve(t.context);
         },
         -1, -1},
    };
    for (const Row& row : rows) {
        SketchTest* self = this;
        // A fresh capture for each row keeps reports of earlier rows out of its counts.
        ReportCapture capture;
        const long status = row.run(*self);
        if (row.status >= 0) {
            EXPECT_EQ(row.status, status) << row.what;
        }
        if (row.reported >= 0) {
            // One report is enough; a row may produce the same code more than once.
            EXPECT_LE(1, capture.Count(row.reported)) << row.what;
        }
        // 1005 is the code the test below gets for a read past the end of a list, so no row may
        // reach its result that way.
        EXPECT_EQ(0, capture.Count(1005)) << row.what;
        EXPECT_EQ(1000, exec->DeleteAllSketchCurves()) << row.what;
        EXPECT_EQ(1000, exec->DeleteAllSketchPoints()) << row.what;
        // The continuation row leaves a construction point behind, so deleting curves and points
        // alone would not give the next row a clean start.
        exec->SetConstructionPoint(nullptr);
        exec->StartNewLoop();
    }
}

TEST_F(SketchTest, ReadsBeyondTheListsAreAssertedNotFollowed)
{
    GkSketchCurve* c = Curve(GK_SCT_LINE, {Point(0, 0)});
    ReportCapture capture;
    // The line has one point, at index 0, so index 1 is the first one past the end. It has no
    // references, so index 0 is already outside that list.
    EXPECT_EQ(nullptr, c->GetSketchPoint(1));
    EXPECT_EQ(nullptr, c->GetReferenceCurve(0));
    EXPECT_EQ(1, capture.Count(1005));
}
