#include "QxKalyxSpxObject.h"
#include "RecordingReceptacle.h"
#include "support/KeepLogger.h"
#include "support/NeutralTestSupport.h"

#include "GkBSplineCurve.h"
#include "GkContext.h"
#include "GkExtent1d.h"
#include "GkSurface.h"
#include "GkVector2d.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <memory>
#include <string>

using qxtest::KeepLogger;
using qxtest::RecordingReceptacle;
using neutral_test::NewBilinearSurface;
using neutral_test::P;

namespace {

struct GeometryImport : ::testing::Test {
    GkContext context{1000, 200, 200, 200};
    KeepLogger logger;
    RecordingReceptacle receptacle;
    QxNoIdentifier id;
    QxSpxStack workspace;

    std::string CountLine(QxSpxImporterToKalyxReceptacle& importer, unsigned int row)
    {
        logger.messages.clear();
        EXPECT_EQ(importer.ReportCounts(), 1000);
        return logger.AtSeverity(7).at(row);
    }
};

GkVector3d CurvePoint(GkBSplineCurve const* c, double fraction)
{
    GkVector3d p;
    EXPECT_EQ(c->EvaluatePoint(c->GetNaturalInterval().Evaluate(fraction), p), 1000);
    return p;
}

} // namespace

TEST_F(GeometryImport, StraightAndCircleBecomeKernelCurvesBetweenTheirEnds)
{
    QxSpxImporterToKalyxReceptacle importer(context, logger, receptacle, nullptr);
    ASSERT_EQ(importer.PassTolerance(1e-6), 1000);
    QxSpxStraight straight(1, 2, 3, 4, 6, 3);
    QxSpxCircle circle;
    // A quarter circle of radius 2 about (0, 0, 5), from +X to +Y.
    ASSERT_EQ(circle.SetCircle(P(0, 0, 5), P(1, 0, 0), P(0, 1, 0), 2.0, 0.0, 1.5707963267948966), 1000);
    EXPECT_EQ(importer.PassCurve(id, &straight), 1000);
    EXPECT_EQ(importer.PassCurve(id, &circle), 1000);
    ASSERT_EQ(receptacle.curves.size(), 2u);
    struct Case {
        GkVector3d start, middle, end;
    } const cases[] = {
        {{1, 2, 3}, {2.5, 4, 3}, {4, 6, 3}},
        {{2, 0, 5}, {1.4142135623730951, 1.4142135623730951, 5}, {0, 2, 5}},
    };
    for (unsigned int i = 0; i < 2; ++i) {
        GkBSplineCurve const* c = receptacle.curves[i];
        GkVector3d s = CurvePoint(c, 0), e = CurvePoint(c, 1);
        EXPECT_NEAR((s - cases[i].start).Length(), 0, 1e-9) << i;
        EXPECT_NEAR((e - cases[i].end).Length(), 0, 1e-9) << i;
    }
    // The arc stays on its circle between the ends.
    for (double f : {0.1, 0.37, 0.5, 0.81}) {
        GkVector3d p = CurvePoint(receptacle.curves[1], f);
        EXPECT_NEAR(std::sqrt(p.x * p.x + p.y * p.y), 2.0, 1e-9);
        EXPECT_NEAR(p.z, 5.0, 1e-12);
    }
    EXPECT_TRUE(receptacle.exceptions.empty());
    EXPECT_EQ(CountLine(importer, 2), "Curves:                 2 found       2 created       0 failed");
}

TEST_F(GeometryImport, BilinearPatchBecomesAKernelSurfaceWithItsParameterisation)
{
    QxSpxImporterToKalyxReceptacle importer(context, logger, receptacle, nullptr);
    ASSERT_EQ(importer.PassTolerance(1e-6), 1000);
    double const corners[4][4] = {{0, 0, 0, -DBL_MAX}, {0, 3, 0, -DBL_MAX}, {2, 0, 1, -DBL_MAX}, {2, 3, 1, -DBL_MAX}};
    std::unique_ptr<QxSpxSURFACE> patch(NewBilinearSurface(workspace(), corners));
    EXPECT_EQ(importer.PassSurface(id, patch.get()), 1000);
    ASSERT_EQ(receptacle.surfaces.size(), 1u);
    GkSurface const* s = receptacle.surfaces[0];
    struct Case {
        double u, v;
        GkVector3d at;
    } const cases[] = {{0, 0, {0, 0, 0}}, {1, 0, {2, 0, 1}}, {0, 1, {0, 3, 0}}, {0.25, 0.5, {0.5, 1.5, 0.25}}};
    for (Case const& c : cases) {
        GkVector3d p;
        EXPECT_EQ(s->EvaluatePoint(GkVector2d(c.u, c.v), p), 1000);
        EXPECT_NEAR((p - c.at).Length(), 0, 1e-12) << c.u << " " << c.v;
    }
    EXPECT_EQ(CountLine(importer, 3), "Surfaces:               1 found       1 created       0 failed");
}

TEST_F(GeometryImport, FailedObjectsGoToTheExceptionAndTheImportGoesOn)
{
    // A patch whose v side has collapsed: no face can use it.
    double const collapsed[4][4] = {{0, 0, 0, -DBL_MAX}, {0, 0, 0, -DBL_MAX}, {2, 0, 0, -DBL_MAX}, {2, 0, 0, -DBL_MAX}};
    std::unique_ptr<QxSpxSURFACE> degenerate(NewBilinearSurface(workspace(), collapsed));
    QxSpxNSidedSurface nSided;
    QxSpxCurveOnSurface onSurface;
    QxSpxStraight straight(0, 0, 0, 1, 0, 0);

    QxSpxImporterToKalyxReceptacle importer(context, logger, receptacle, nullptr);
    // Before the reader's tolerance, model-space curves are refused.
    EXPECT_EQ(importer.PassCurve(id, &straight), 1000);
    ASSERT_EQ(importer.PassTolerance(0.01), 1000);
    EXPECT_EQ(importer.PassCurve(id, &onSurface), 1000);
    EXPECT_EQ(importer.PassSurface(id, degenerate.get()), 1000);
    EXPECT_EQ(importer.PassSurface(id, &nSided), 1000);
    EXPECT_EQ(importer.PassCurve(id, &straight), 1000);

    struct Expected {
        int kind;
        long status;
    } const expected[] = {{4, 1005}, {4, 1001}, {5, 1001}, {5, 1001}};
    ASSERT_EQ(receptacle.exceptions.size(), 4u);
    for (unsigned int i = 0; i < 4; ++i) {
        EXPECT_EQ(receptacle.exceptions[i].kind, expected[i].kind) << i;
        EXPECT_EQ(receptacle.exceptions[i].status, expected[i].status) << i;
    }
    EXPECT_EQ(receptacle.curves.size(), 1u);
    EXPECT_TRUE(receptacle.surfaces.empty());
    EXPECT_EQ(CountLine(importer, 2), "Curves:                 3 found       1 created       2 failed");
    EXPECT_EQ(CountLine(importer, 3), "Surfaces:               2 found       0 created       2 failed");

    // With all surfaces wanted as B-reps the failure is a trimmed-surface kind.
    receptacle.allSurfacesBreps = true;
    EXPECT_EQ(importer.PassSurface(id, &nSided), 1000);
    ASSERT_EQ(receptacle.exceptions.size(), 5u);
    EXPECT_EQ(receptacle.exceptions[4].kind, 6);
}

namespace {

// Two pieces along u, cubic in u (0 to 1 and 1 to 2) and linear in v,
// joined by the knot 1 repeated four times (degree + 1): the last row of the
// first piece is rows[3], the first of the second rows[4]: the same pole.
QxSpxSURFACE* NewTwoPieceSurface(stacks* workspace)
{
    surface* s = nullptr;
    EXPECT_EQ(1000, MakeRawSurface(workspace, s));
    EXPECT_EQ(0, U_surchk(s, 7, 1, 3, 1, 11, 3, "test", workspace));
    cpoint** rows = nullptr;
    double* ku = nullptr;
    double* kv = nullptr;
    U_surpwu(s, &rows, &ku, &kv);
    double const x[8] = {0, 1, 2, 3, 3, 4, 5, 6}, z[8] = {0, 1, 1, 0, 0, 1, 1, 0};
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 2; ++j)
            A_getcpt(x[i], 3.0 * j, z[i], -DBL_MAX, &rows[i][j]);
    double const uKnots[12] = {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2}, vKnots[4] = {0, 0, 1, 1};
    for (int i = 0; i < 12; ++i)
        ku[i] = uKnots[i];
    for (int i = 0; i < 4; ++i)
        kv[i] = vKnots[i];
    return new QxSpxSURFACE(s, workspace);
}

} // namespace

// A surface whose parameterisation is kept (the base of trimmed surfaces with
// parameter-space loops) may join pieces that merely touch by a knot repeated
// degree + 1 times, as some writers give a C0 join: it becomes one kernel
// surface with the knot repeated degree times, the same points at the same
// parameters.
TEST_F(GeometryImport, PiecesTouchingAtAFullKnotBecomeOneSurface)
{
    QxSpxObjectToKalyx converter{context, logger, nullptr};
    ASSERT_EQ(converter.Set3DTolerance(1e-3), 1000);
    std::unique_ptr<QxSpxSURFACE> touching(NewTwoPieceSurface(workspace()));
    GkSurface* made = nullptr;
    ASSERT_EQ(converter.ConvertSurface(touching.get(), true, made), 1000);
    std::unique_ptr<GkSurface> held(made);
    struct Case {
        double u, v;
        GkVector3d at;
    } const cases[] = {{0.5, 0.5, {1.5, 1.5, 0.75}}, {1, 0, {3, 0, 0}}, {1.5, 1, {4.5, 3, 0.75}}, {2, 0, {6, 0, 0}}};
    for (Case const& c : cases) {
        GkVector3d p;
        EXPECT_EQ(made->EvaluatePoint(GkVector2d(c.u, c.v), p), 1000);
        EXPECT_NEAR((p - c.at).Length(), 0, 1e-12) << c.u << " " << c.v;
    }
    // Across the join the net is cut as anywhere else.
    GkBSplineCurve* iso = nullptr;
    ASSERT_EQ(made->CreateIsoParametricCurve(context, GK_SURF_PARAM_U, 1.5, 0.0, iso, nullptr), 1000);
    std::unique_ptr<GkBSplineCurve> heldIso(iso);
    EXPECT_NEAR((CurvePoint(iso, 0) - GkVector3d(4.5, 0, 0.75)).Length(), 0, 1e-12);
    EXPECT_NEAR((CurvePoint(iso, 1) - GkVector3d(4.5, 3, 0.75)).Length(), 0, 1e-12);
}
