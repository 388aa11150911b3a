#include "QxKalyxSpxObject.h"
#include "RecordingReceptacle.h"
#include "support/KeepLogger.h"
#include "support/NeutralTestSupport.h"
#include "QxSpxSurface.h"

#include "GkBrep.h"
#include "GkFace.h"
#include "GkSurface.h"
#include "GkContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>
#include <memory>

using neutral_test::NewBilinearSurface;
using qxtest::KeepLogger;
using qxtest::RecordingReceptacle;

namespace {

// A closed polygon as a composite of straights, in UV (z 0) or model space.
QxSpxCompositeCurve* Polygon(std::initializer_list<GkVector3d> corners)
{
    auto* loop = new QxSpxCompositeCurve;
    GkVector3d const* c = corners.begin();
    for (std::size_t i = 0; i < corners.size(); ++i) {
        GkVector3d a = c[i], b = c[(i + 1) % corners.size()];
        EXPECT_EQ(loop->AddCurve(new QxSpxStraight(a.x, a.y, a.z, b.x, b.y, b.z)), 1000);
    }
    return loop;
}

// The outer loop of the bilinear fixture's trims in model space: x 0.5..1.5,
// y 0.3..2.7 (u 0.25..0.75, v 0.1..0.9).
QxSpxCompositeCurve* ModelSpaceOuter()
{
    return Polygon({{0.5, 0.3, 0}, {1.5, 0.3, 0}, {1.5, 2.7, 0}, {0.5, 2.7, 0}});
}

// That loop with no parameter-space curve.
QxSpxTrimLoop* ModelSpaceOuterLoop()
{
    return new QxSpxTrimLoop(ModelSpaceOuter(), nullptr, 0, true);
}

double Area(GkBrep const* brep)
{
    GkMassPropertyBehavior behavior;
    behavior.m_nFaceuseSelection = 1; // one side of a sheet
    behavior.m_dSheetThickness = 1.0; // a sheet is measured as a plate
    double area = 0, volume = 0, mass = 0;
    GkTA<GkVector3d> moments(*brep->GetContext());
    GkTA<GkFace*> faces(*brep->GetContext());
    brep->GetFaces(faces);
    EXPECT_EQ(faces.GetSize(), 1u);
    EXPECT_EQ(brep->ComputePreciseProperties(1e-9, GkVector3d(0, 0, 0), behavior, area, volume, mass, moments), 1000);
    // A plate's area counts both of its sides.
    return area / 2.0;
}

struct TrimmedImport : ::testing::Test {
    GkContext context{1000, 200, 200, 200};
    KeepLogger logger;
    RecordingReceptacle receptacle;
    QxNoIdentifier id;
    QxSpxStack workspace;
    // The plane z = 0 over [0, 2] x [0, 3], u along x and v along y.
    double const corners[4][4] = {{0, 0, 0, -DBL_MAX}, {0, 3, 0, -DBL_MAX}, {2, 0, 0, -DBL_MAX}, {2, 3, 0, -DBL_MAX}};
};

} // namespace

TEST_F(TrimmedImport, LoopsOfEitherKindTrimTheFace)
{
    // A window of the patch with a square hole, given once by its UV loops
    // and once by its model-space loops: both give the same face.
    struct Case {
        bool uv;
        bool model;
    } const cases[] = {{true, false}, {false, true}, {true, true}};
    for (Case const& c : cases) {
        RecordingReceptacle r;
        QxSpxImporterToKalyxReceptacle importer(context, logger, r, nullptr);
        ASSERT_EQ(importer.PassTolerance(1e-6), 1000);
        QxSpxTrimmedSurface trimmed(NewBilinearSurface(workspace(), corners), true);
        // Outer: u 0.25..0.75, v 0.1..0.9 (x 0.5..1.5, y 0.3..2.7); hole: x 0.8..1.2, y 1..2.
        QxSpxCurve* outerUV = c.uv ? Polygon({{0.25, 0.1, 0}, {0.75, 0.1, 0}, {0.75, 0.9, 0}, {0.25, 0.9, 0}}) : nullptr;
        QxSpxCurve* outer3d = c.model ? ModelSpaceOuter() : nullptr;
        QxSpxCurve* holeUV =
            c.uv ? Polygon({{0.4, 1.0 / 3, 0}, {0.4, 2.0 / 3, 0}, {0.6, 2.0 / 3, 0}, {0.6, 1.0 / 3, 0}}) : nullptr;
        QxSpxCurve* hole3d = c.model ? Polygon({{0.8, 1, 0}, {0.8, 2, 0}, {1.2, 2, 0}, {1.2, 1, 0}}) : nullptr;
        ASSERT_EQ(trimmed.AddOuterTrimLoop(new QxSpxTrimLoop(outer3d, outerUV, 0, true), true), 1000);
        ASSERT_EQ(trimmed.AddTrimLoop(new QxSpxTrimLoop(hole3d, holeUV, 0, true), true), 1000);
        EXPECT_EQ(importer.PassTrimmedSurface(id, &trimmed), 1000);
        ASSERT_EQ(r.breps.size(), 1u) << c.uv << c.model;
        EXPECT_TRUE(r.exceptions.empty());
        EXPECT_EQ(r.breps[0]->ValidatePointers(), 1000);
        EXPECT_NEAR(Area(r.breps[0]), 1.0 * 2.4 - 0.4 * 1.0, 1e-6) << c.uv << c.model;
    }
}

TEST_F(TrimmedImport, UntrimmedSurfaceAsAFaceCoversItsDomain)
{
    receptacle.allSurfacesBreps = true;
    QxSpxImporterToKalyxReceptacle importer(context, logger, receptacle, nullptr);
    ASSERT_EQ(importer.PassTolerance(1e-6), 1000);
    std::unique_ptr<QxSpxSURFACE> patch(NewBilinearSurface(workspace(), corners));
    EXPECT_EQ(importer.PassSurface(id, patch.get()), 1000);
    ASSERT_EQ(receptacle.breps.size(), 1u);
    EXPECT_NEAR(Area(receptacle.breps[0]), 6.0, 1e-9);
}

TEST_F(TrimmedImport, TrimmedSurfaceWithoutUsableLoopsIsReported)
{
    QxSpxImporterToKalyxReceptacle importer(context, logger, receptacle, nullptr);
    ASSERT_EQ(importer.PassTolerance(1e-6), 1000);
    // A loop that is a single point in parameter space and lies nowhere in model space.
    QxSpxTrimmedSurface degenerate(NewBilinearSurface(workspace(), corners), true);
    ASSERT_EQ(degenerate.AddOuterTrimLoop(
                  new QxSpxTrimLoop(nullptr, Polygon({{0.5, 0.5, 0}, {0.5, 0.5, 0}, {0.5, 0.5, 0}}), 0, true), true),
              1000);
    QxSpxTrimmedSurface good(NewBilinearSurface(workspace(), corners), true);
    ASSERT_EQ(good.AddOuterTrimLoop(
                  new QxSpxTrimLoop(nullptr, Polygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}), 0, true), true),
              1000);
    EXPECT_EQ(importer.PassTrimmedSurface(id, &degenerate), 1000);
    EXPECT_EQ(importer.PassTrimmedSurface(id, &good), 1000);
    ASSERT_EQ(receptacle.exceptions.size(), 1u);
    EXPECT_EQ(receptacle.exceptions[0].kind, 6);
    EXPECT_NE(receptacle.exceptions[0].status, 1000);
    ASSERT_EQ(receptacle.breps.size(), 1u);
    EXPECT_NEAR(Area(receptacle.breps[0]), 6.0, 1e-9);
    logger.messages.clear();
    EXPECT_EQ(importer.ReportCounts(), 1000);
    EXPECT_EQ(logger.AtSeverity(7).at(4), "Trimmed Surfaces:       2 found       1 created       1 failed");
}

TEST_F(TrimmedImport, ComponentsOfAFailedTrimArriveWhenAsked)
{
    // A trim whose loops bound nothing: a point in parameter space, and an
    // open straight in model space.
    auto failing = [&] {
        auto* t = new QxSpxTrimmedSurface(NewBilinearSurface(workspace(), corners), true);
        EXPECT_EQ(t->AddOuterTrimLoop(new QxSpxTrimLoop(new QxSpxStraight(0, 0, 0, 1, 0, 0),
                                                        Polygon({{0.5, 0.5, 0}, {0.5, 0.5, 0}, {0.5, 0.5, 0}}), 0,
                                                        true),
                                      true),
                  1000);
        return std::unique_ptr<QxSpxTrimmedSurface>(t);
    };
    for (bool components : {false, true}) {
        SCOPED_TRACE(components);
        RecordingReceptacle r;
        r.componentsOfFailedTrim = components;
        std::unique_ptr<QxSpxTrimmedSurface> trim = failing();
        {
            QxSpxImporterToKalyxReceptacle importer(context, logger, r, nullptr);
            ASSERT_EQ(importer.PassTolerance(1e-6), 1000);
            EXPECT_EQ(importer.PassTrimmedSurface(id, trim.get()), 1000);
            logger.messages.clear();
            EXPECT_EQ(importer.ReportCounts(), 1000);
        }
        ASSERT_EQ(r.exceptions.size(), 1u);
        EXPECT_EQ(r.exceptions[0].kind, 6);
        EXPECT_TRUE(r.breps.empty());
        // The surface on its own, and the model-space loop as a curve.
        EXPECT_EQ(r.surfaces.size(), components ? 1u : 0u);
        EXPECT_EQ(r.curves.empty(), !components);
        std::vector<std::string> const lines = logger.AtSeverity(7);
        ASSERT_EQ(lines.size(), 6u);
        EXPECT_EQ(lines[2], components ? "Curves:                 1 found       1 created       0 failed"
                                       : "Curves:                 0 found       0 created       0 failed");
        EXPECT_EQ(lines[3], components ? "Surfaces:               1 found       1 created       0 failed"
                                       : "Surfaces:               0 found       0 created       0 failed");
        EXPECT_EQ(lines[4], "Trimmed Surfaces:       1 found       0 created       1 failed");
    }
}

namespace {

// The plane z = 0 over [0, 2] x [0, 3], parameterised like the xy plane but
// without a NURBS parameterisation of its own.
QxSpxPlane* BoundedPlane()
{
    QxCoordinateSystem system;
    EXPECT_EQ(system.SetSystem(neutral_test::P(0, 0, 0), neutral_test::P(1, 0, 0), neutral_test::P(0, 1, 0),
                               neutral_test::P(0, 0, 1)),
              1000);
    QxSpxPlane* plane = new QxSpxPlane;
    EXPECT_EQ(plane->SetPlane(system, 0.0, 2.0, 0.0, 3.0, 1.0), 1000);
    return plane;
}

} // namespace

TEST_F(TrimmedImport, ParameterLoopsAloneAreLaidOnTheSurfaceAsModelLoops)
{
    QxSpxImporterToKalyxReceptacle importer(context, logger, receptacle, nullptr);
    ASSERT_EQ(importer.PassTolerance(1e-6), 1000);
    QxSpxTrimmedSurface onPlane(BoundedPlane(), true);
    ASSERT_EQ(onPlane.AddOuterTrimLoop(
                  new QxSpxTrimLoop(nullptr, Polygon({{0.5, 0.5, 0}, {1.5, 0.5, 0}, {1.5, 2.5, 0}, {0.5, 2.5, 0}}), 0,
                                    true),
                  true),
              1000);
    // An offset surface evaluates points but no derivatives: its parameter
    // loops cannot be laid on it, and it has no usable loops.
    QxStdAutoPtr<QxSpxPlane> base(BoundedPlane());
    QxSpxOffsetSurface* offset = new QxSpxOffsetSurface;
    ASSERT_EQ(offset->Create(base.get(), 1.0), 1000);
    QxSpxTrimmedSurface onOffset(offset, true);
    ASSERT_EQ(onOffset.AddOuterTrimLoop(
                  new QxSpxTrimLoop(nullptr, Polygon({{0.5, 0.5, 0}, {1.5, 0.5, 0}, {1.5, 2.5, 0}, {0.5, 2.5, 0}}), 0,
                                    true),
                  true),
              1000);
    EXPECT_EQ(importer.PassTrimmedSurface(id, &onPlane), 1000);
    EXPECT_EQ(importer.PassTrimmedSurface(id, &onOffset), 1000);
    ASSERT_EQ(receptacle.breps.size(), 1u);
    EXPECT_EQ(receptacle.breps[0]->ValidatePointers(), 1000);
    EXPECT_NEAR(Area(receptacle.breps[0]), 2.0, 1e-6);
    ASSERT_EQ(receptacle.exceptions.size(), 1u);
    EXPECT_EQ(receptacle.exceptions[0].kind, 6);
    EXPECT_EQ(receptacle.exceptions[0].status, 2313);
}

TEST_F(TrimmedImport, BadLoopsAreRepairedOrSkippedAndTheRestArrives)
{
    double const nan = std::nan("");
    QxCoordinateSystem system;
    ASSERT_EQ(system.SetSystem(neutral_test::P(1, 1, 0), neutral_test::P(1, 0, 0), neutral_test::P(0, 1, 0),
                               neutral_test::P(0, 0, 1)),
              1000);
    QxSpxCircle* zeroRadius = new QxSpxCircle;
    ASSERT_EQ(zeroRadius->SetCircle(system, 0.0, 0.0, 6.283185307179586), 1000);
    // The window u, v in [0.2, 0.8] of the patch, in UV: 1.2 x 1.8 in model space.
    QxSpxCompositeCurve* gap = new QxSpxCompositeCurve;
    ASSERT_EQ(gap->AddCurve(new QxSpxStraight(0.2, 0.2, 0, 0.8, 0.2, 0)), 1000);
    ASSERT_EQ(gap->AddCurve(new QxSpxStraight(0.8, 0.2, 0, 0.8, 0.8, 0)), 1000);
    ASSERT_EQ(gap->AddCurve(new QxSpxStraight(0.8, 0.8, 0, 0.2, 0.8, 0)), 1000);
    ASSERT_EQ(gap->AddCurve(new QxSpxStraight(0.2, 0.8, 0, 0.2, 0.25, 0)), 1000);
    struct Case {
        char const* name;
        QxSpxCurve* uv;
        QxSpxCurve* model;
        long status; // 1000: delivered
    } const cases[] = {
        {"gap of 0.05 in UV, closed by the loop clean-up", gap, nullptr, 1000},
        {"loop of one point", Polygon({{0.5, 0.5, 0}, {0.5, 0.5, 0}, {0.5, 0.5, 0}}), nullptr, 2309},
        {"bow-tie", Polygon({{0.2, 0.2, 0}, {0.8, 0.8, 0}, {0.8, 0.2, 0}, {0.2, 0.8, 0}}), nullptr, 1001},
        {"outside the domain", Polygon({{1.5, 1.5, 0}, {1.9, 1.5, 0}, {1.9, 1.9, 0}, {1.5, 1.9, 0}}), nullptr, 2309},
        {"NaN corner", Polygon({{0.2, 0.2, 0}, {nan, 0.2, 0}, {0.8, 0.8, 0}}), nullptr, 2164},
        {"circle of radius 0", nullptr, zeroRadius, 2167},
        {"empty loop", new QxSpxCompositeCurve, nullptr, 2309},
        {"good", Polygon({{0.2, 0.2, 0}, {0.8, 0.2, 0}, {0.8, 0.8, 0}, {0.2, 0.8, 0}}), nullptr, 1000},
    };
    QxSpxImporterToKalyxReceptacle importer(context, logger, receptacle, nullptr);
    ASSERT_EQ(importer.PassTolerance(1e-3), 1000);
    std::vector<long> refused;
    unsigned delivered = 0;
    for (Case const& c : cases) {
        QxSpxTrimmedSurface trimmed(NewBilinearSurface(workspace(), corners), true);
        ASSERT_EQ(trimmed.AddOuterTrimLoop(new QxSpxTrimLoop(c.model, c.uv, 0, true), true), 1000);
        std::size_t const before = receptacle.breps.size();
        ASSERT_EQ(importer.PassTrimmedSurface(id, &trimmed), 1000) << c.name;
        if (c.status != 1000) {
            refused.push_back(c.status);
            EXPECT_EQ(receptacle.breps.size(), before) << c.name;
            continue;
        }
        ++delivered;
        ASSERT_EQ(receptacle.breps.size(), before + 1) << c.name;
        EXPECT_EQ(receptacle.breps.back()->ValidatePointers(), 1000);
        EXPECT_NEAR(Area(receptacle.breps.back()), 1.2 * 1.8, 1e-6) << c.name;
    }
    ASSERT_EQ(receptacle.exceptions.size(), refused.size());
    for (std::size_t i = 0; i < refused.size(); ++i) {
        EXPECT_EQ(receptacle.exceptions[i].kind, 6);
        EXPECT_EQ(receptacle.exceptions[i].status, refused[i]);
    }
    logger.messages.clear();
    EXPECT_EQ(importer.ReportCounts(), 1000);
    EXPECT_EQ(logger.AtSeverity(7).at(4), "Trimmed Surfaces:       8 found       2 created       6 failed");
    EXPECT_EQ(delivered, 2u);
}

namespace {

double const kPi = 3.14159265358979323846;

// The exact NURBS torus about z of radii R = 5 and r = 1, u round the axis and
// v round the tube, each over [0, 2 pi] with its knots at the quarter turns,
// so that a quarter-turn parameter is the angle itself.
QxSpxSURFACE* NewTorus(stacks* workspace)
{
    double const R = 5.0, r = 1.0;
    double const h = std::sqrt(0.5);
    // The nine control points of the unit circle and their weights.
    double const cx[9] = {1, 1, 0, -1, -1, -1, 0, 1, 1}, cy[9] = {0, 1, 1, 1, 0, -1, -1, -1, 0};
    double const cw[9] = {1, h, 1, h, 1, h, 1, h, 1};
    double const knots[12] = {0, 0, 0, kPi / 2, kPi / 2, kPi, kPi, 3 * kPi / 2, 3 * kPi / 2, 2 * kPi, 2 * kPi, 2 * kPi};
    surface* s = nullptr;
    EXPECT_EQ(1000, MakeRawSurface(workspace, s));
    EXPECT_EQ(0, U_surchk(s, 8, 8, 2, 2, 11, 11, "test", workspace));
    cpoint** rows = nullptr;
    double* ku = nullptr;
    double* kv = nullptr;
    U_surpwu(s, &rows, &ku, &kv);
    for (int i = 0; i < 9; ++i)
        for (int j = 0; j < 9; ++j) {
            double const w = cw[i] * cw[j], d = R + r * cx[j];
            // The net holds weighted coordinates.
            A_getcpt(w * d * cx[i], w * d * cy[i], w * r * cy[j], w, &rows[i][j]);
        }
    for (int k = 0; k < 12; ++k) {
        ku[k] = knots[k];
        kv[k] = knots[k];
    }
    return new QxSpxSURFACE(s, workspace);
}

// The area of the faces themselves, each once: a plate of some thickness on
// a curved sheet measures its offset sides, which differ from the sheet.
double FaceArea(GkBrep const* brep)
{
    GkTA<GkFace*> faces(*brep->GetContext());
    brep->GetFaces(faces);
    double total = 0;
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        double area = 0, volume = 0;
        GkTA<GkVector3d> moments(*brep->GetContext());
        EXPECT_EQ(faces[i]->ComputePreciseProperties(1, 1e-10, GkVector3d(0, 0, 0), 1.0, 0.0, area, volume, moments),
                  1000);
        total += area;
    }
    return total;
}

} // namespace

TEST_F(TrimmedImport, LoopsOnAClosedSurfaceKeepTheirPeriod)
{
    // A torus face trimmed by a UV rectangle [u0, u1] x [v0, v1] of quarter
    // turns has the area r (u1 - u0) (R (v1 - v0) + r (sin v1 - sin v0)).
    // Writers place such a rectangle across the seam (u from -pi/2 to pi/2)
    // or a period away from the surface's domain: the face is the same.
    double const R = 5.0, r = 1.0, q = kPi / 2;
    struct Case {
        char const* name;
        double u0, u1, v0, v1;
    } const cases[] = {
        {"inside the domain", q, 3 * q, q, 3 * q},
        {"across the seam in u: a quarter of the torus", -q, q, 0, 2 * q},
        {"across the seams in u and in v", -q, q, -q, q},
        {"a period past the domain in u", 5 * q, 7 * q, q, 3 * q},
        {"a period before the domain in v, across the seam in u", -q, q, -4 * q - q, -4 * q + q},
    };
    QxSpxImporterToKalyxReceptacle importer(context, logger, receptacle, nullptr);
    ASSERT_EQ(importer.PassTolerance(1e-6), 1000);
    for (Case const& c : cases) {
        QxSpxTrimmedSurface trimmed(NewTorus(workspace()), true);
        ASSERT_EQ(trimmed.AddOuterTrimLoop(new QxSpxTrimLoop(nullptr,
                                                             Polygon({{c.u0, c.v0, 0},
                                                                      {c.u1, c.v0, 0},
                                                                      {c.u1, c.v1, 0},
                                                                      {c.u0, c.v1, 0}}),
                                                             0, true),
                                           true),
                  1000);
        std::size_t const before = receptacle.breps.size();
        ASSERT_EQ(importer.PassTrimmedSurface(id, &trimmed), 1000) << c.name;
        ASSERT_EQ(receptacle.breps.size(), before + 1) << c.name;
        EXPECT_EQ(receptacle.breps.back()->ValidatePointers(), 1000);
        double const expected = r * (c.u1 - c.u0) * (R * (c.v1 - c.v0) + r * (std::sin(c.v1) - std::sin(c.v0)));
        EXPECT_NEAR(FaceArea(receptacle.breps.back()), expected, 1e-7 * expected) << c.name;
    }
    EXPECT_TRUE(receptacle.exceptions.empty());
}

namespace {

// A rectangle of radii 1 to 2 and heights 0 to 1 swept a quarter turn about
// z, closed at both ends by fans from the rectangle's centre: one closed
// NURBS surface, u along the sweep (collapsing to the centres at both ends,
// kinked where the fans meet the sweep) and v round the rectangle (kinked at
// its corners).
QxSpxSURFACE* NewSweptBox(stacks* workspace)
{
    double const h = std::sqrt(0.5);
    // The rectangle, closed, in (radius, height).
    double const rect[5][2] = {{1, 1}, {1, 0}, {2, 0}, {2, 1}, {1, 1}};
    surface* s = nullptr;
    EXPECT_EQ(1000, MakeRawSurface(workspace, s));
    EXPECT_EQ(0, U_surchk(s, 6, 4, 2, 1, 9, 6, "test", workspace));
    cpoint** rows = nullptr;
    double* ku = nullptr;
    double* kv = nullptr;
    U_surpwu(s, &rows, &ku, &kv);
    for (int j = 0; j < 5; ++j) {
        double const r = rect[j][0], z = rect[j][1];
        // Centre at angle 0, the rectangle twice, the arc's corner, the rectangle at a quarter turn twice, centre.
        double const pts[7][4] = {{1.5, 0, 0.5, 1}, {r, 0, z, 1}, {r, 0, z, 1}, {r * h, r * h, z * h, h},
                                  {0, r, z, 1},     {0, r, z, 1}, {0, 1.5, 0.5, 1}};
        for (int i = 0; i < 7; ++i)
            A_getcpt(pts[i][0], pts[i][1], pts[i][2], pts[i][3], &rows[i][j]);
    }
    double const uk[10] = {0, 0, 0, 1.0 / 3, 1.0 / 3, 2.0 / 3, 2.0 / 3, 1, 1, 1};
    double const vk[7] = {0, 0, 0.25, 0.5, 0.75, 1, 1};
    for (int k = 0; k < 10; ++k)
        ku[k] = uk[k];
    for (int k = 0; k < 7; ++k)
        kv[k] = vk[k];
    return new QxSpxSURFACE(s, workspace);
}

} // namespace

TEST_F(TrimmedImport, ClosedKinkedSurfaceWithPolesBecomesAFaceCoveringIt)
{
    // Walls pi/2 (1 + 2), top and bottom pi/2 (4 - 1), the two end fans 1 each.
    receptacle.allSurfacesBreps = true;
    QxSpxImporterToKalyxReceptacle importer(context, logger, receptacle, nullptr);
    ASSERT_EQ(importer.PassTolerance(1e-6), 1000);
    std::unique_ptr<QxSpxSURFACE> box(NewSweptBox(workspace()));
    EXPECT_EQ(importer.PassSurface(id, box.get()), 1000);
    ASSERT_EQ(receptacle.breps.size(), 1u);
    EXPECT_EQ(receptacle.breps[0]->ValidatePointers(), 1000);
    EXPECT_NEAR(FaceArea(receptacle.breps[0]), 3 * kPi + 2, 1e-7 * (3 * kPi + 2));
}

namespace {

// The plane z = 0 over x in [0, 2], y in [0, 3] as two linear patches in u
// whose common knot 1 has full multiplicity (degree + 1), the last row of the
// first patch at x = 1 and the first row of the second at x = 1 + gap.
QxSpxSURFACE* NewTwoPatchPlane(stacks* workspace, double gap)
{
    surface* s = nullptr;
    EXPECT_EQ(1000, MakeRawSurface(workspace, s));
    EXPECT_EQ(0, U_surchk(s, 3, 1, 1, 1, 5, 3, "test", workspace));
    cpoint** rows = nullptr;
    double* ku = nullptr;
    double* kv = nullptr;
    U_surpwu(s, &rows, &ku, &kv);
    double const x[4] = {0, 1, 1 + gap, 2};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 2; ++j)
            A_getcpt(x[i], 3.0 * j, 0, -DBL_MAX, &rows[i][j]);
    double const uk[6] = {0, 0, 1, 1, 2, 2}, vk[4] = {0, 0, 1, 1};
    for (int k = 0; k < 6; ++k)
        ku[k] = uk[k];
    for (int k = 0; k < 4; ++k)
        kv[k] = vk[k];
    return new QxSpxSURFACE(s, workspace);
}

} // namespace

TEST_F(TrimmedImport, PatchesMeetingAtAFullMultiplicityKnotMakeOneFace)
{
    // Patches that meet are one surface, trimmed or not; patches a gap apart
    // are no surface the kernel can take.
    struct Case {
        double gap;
        bool trimmed;
        bool made;
    } const cases[] = {{0, false, true}, {0, true, true}, {0.5, false, false}};
    receptacle.allSurfacesBreps = true;
    QxSpxImporterToKalyxReceptacle importer(context, logger, receptacle, nullptr);
    ASSERT_EQ(importer.PassTolerance(1e-6), 1000);
    for (Case const& c : cases) {
        SCOPED_TRACE(c.gap);
        SCOPED_TRACE(c.trimmed);
        std::size_t const before = receptacle.breps.size();
        if (c.trimmed) {
            // u 0.5..1.5 across the joint, v 0..0.5: x 0.5..1.5, y 0..1.5.
            QxSpxTrimmedSurface trimmed(NewTwoPatchPlane(workspace(), c.gap), true);
            ASSERT_EQ(trimmed.AddOuterTrimLoop(new QxSpxTrimLoop(nullptr,
                                                                 Polygon({{0.5, 0, 0},
                                                                          {1.5, 0, 0},
                                                                          {1.5, 0.5, 0},
                                                                          {0.5, 0.5, 0}}),
                                                                 0, true),
                                               true),
                      1000);
            EXPECT_EQ(importer.PassTrimmedSurface(id, &trimmed), 1000);
        } else {
            std::unique_ptr<QxSpxSURFACE> plane(NewTwoPatchPlane(workspace(), c.gap));
            EXPECT_EQ(importer.PassSurface(id, plane.get()), 1000);
        }
        ASSERT_EQ(receptacle.breps.size(), before + (c.made ? 1 : 0));
        if (c.made)
            EXPECT_NEAR(FaceArea(receptacle.breps.back()), c.trimmed ? 1.5 : 6.0, 1e-9);
    }
}

// An offset of a NURBS surface lies in its base's parameter space: a loop
// given only in parameter space trims it (a triangle of legs 1 and 2.4 on
// the plane one unit above the patch).
TEST_F(TrimmedImport, ParameterLoopsTrimAnOffsetOfANurbsSurface)
{
    QxSpxImporterToKalyxReceptacle importer(context, logger, receptacle, nullptr);
    ASSERT_EQ(importer.PassTolerance(1e-6), 1000);
    std::unique_ptr<QxSpxSURFACE> base(NewBilinearSurface(workspace(), corners));
    QxSpxOffsetSurface* offset = new QxSpxOffsetSurface;
    ASSERT_EQ(offset->Create(base.get(), 1.0), 1000);
    QxSpxTrimmedSurface trimmed(offset, true);
    ASSERT_EQ(trimmed.AddOuterTrimLoop(
                  new QxSpxTrimLoop(nullptr, Polygon({{0.25, 0.1, 0}, {0.75, 0.1, 0}, {0.25, 0.9, 0}}), 0, true),
                  true),
              1000);
    EXPECT_EQ(importer.PassTrimmedSurface(id, &trimmed), 1000);
    EXPECT_TRUE(receptacle.exceptions.empty());
    ASSERT_EQ(receptacle.breps.size(), 1u);
    EXPECT_EQ(receptacle.breps[0]->ValidatePointers(), 1000);
    EXPECT_NEAR(Area(receptacle.breps[0]), 0.5 * 1.0 * 2.4, 1e-6);
}

// A single loop of four iso lines trims the surface back to their
// rectangle, which is logged; the face covers the rectangle.
TEST_F(TrimmedImport, AnIsoRectangleTrimsTheSurfaceBack)
{
    QxSpxImporterToKalyxReceptacle importer(context, logger, receptacle, nullptr);
    ASSERT_EQ(importer.PassTolerance(1e-6), 1000);
    QxSpxTrimmedSurface trimmed(NewBilinearSurface(workspace(), corners), true);
    ASSERT_EQ(trimmed.AddOuterTrimLoop(
                  new QxSpxTrimLoop(nullptr, Polygon({{0.25, 0.1, 0}, {0.75, 0.1, 0}, {0.75, 0.9, 0}, {0.25, 0.9, 0}}),
                                    0, true),
                  true),
              1000);
    logger.messages.clear();
    EXPECT_EQ(importer.PassTrimmedSurface(id, &trimmed), 1000);
    ASSERT_EQ(receptacle.breps.size(), 1u);
    EXPECT_EQ(receptacle.breps[0]->ValidatePointers(), 1000);
    EXPECT_NEAR(Area(receptacle.breps[0]), 1.0 * 2.4, 1e-6);
    std::vector<std::string> const detail = logger.AtSeverity(1);
    EXPECT_EQ(1, std::count(detail.begin(), detail.end(),
                            std::string("Outer loop was rectangle on iso curves, trimming back surface")));
    GkTA<GkFace*> faces(context);
    receptacle.breps[0]->GetFaces(faces);
    ASSERT_EQ(faces.GetSize(), 1u);
    GkExtent2d const domain = faces[0]->GetSurface()->GetNaturalUVDomain();
    EXPECT_NEAR(domain.GetMax().x - domain.GetMin().x, 0.5, 1e-9);
    EXPECT_NEAR(domain.GetMax().y - domain.GetMin().y, 0.8, 1e-9);
}

namespace {

// The N-sided surface bounded by the square of side 2 in z = 0.
QxSpxNSidedSurface* SquarePatch()
{
    auto* patch = new QxSpxNSidedSurface;
    GkVector3d const c[4] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
    for (int i = 0; i < 4; ++i) {
        QxSpxStraight side(c[i].x, c[i].y, c[i].z, c[(i + 1) % 4].x, c[(i + 1) % 4].y, c[(i + 1) % 4].z);
        QxSpxStraight uv(0, 0, 0, 1, 0, 0);
        QxSpxPlane neighbour;
        EXPECT_EQ(neighbour.SetPlane(neutral_test::P(0, 0, 0), neutral_test::P(0, 0, 1)), 1000);
        EXPECT_EQ(patch->AddSide(&side, &uv, &neighbour), 1000);
    }
    return patch;
}

} // namespace

// An N-sided surface counts as bounded by its own sides when its only loop
// is the natural one, or a single model-space loop along the sides; such a
// trim is the untrimmed surface, which the import refuses with 2328.
TEST_F(TrimmedImport, AnNSidedSurfaceBoundedByItsOwnSidesIsTheUntrimmedSurface)
{
    struct Case {
        char const* what;
        bool naturalOuter;
        QxSpxCurve* loop;
        bool own;
    } const cases[] = {
        {"the natural outer loop", true, nullptr, true},
        {"a loop along the sides", false, Polygon({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}), true},
        {"a loop inside", false, Polygon({{0.5, 0.5, 0}, {1.5, 0.5, 0}, {1.5, 1.5, 0}, {0.5, 1.5, 0}}), false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        QxSpxTrimmedSurface trimmed(SquarePatch(), true);
        if (c.naturalOuter)
            ASSERT_EQ(trimmed.NaturalOuterTrimLoop(), 1000);
        if (c.loop)
            ASSERT_EQ(trimmed.AddOuterTrimLoop(new QxSpxTrimLoop(c.loop, nullptr, 0, true), true), 1000);
        bool own = !c.own;
        ASSERT_EQ(IsNaturallyBoundNSidedSurface(&trimmed, 1e-4, own), 1000);
        EXPECT_EQ(c.own, own);
        if (!c.own)
            continue;
        QxSpxObjectToKalyx converter(context, logger, nullptr);
        ASSERT_EQ(converter.Set3DTolerance(1e-6), 1000);
        GkBrep* brep = nullptr;
        EXPECT_EQ(converter.ConvertTrimmedSurfaceModelLoops(&trimmed, brep), 2328);
        EXPECT_EQ(nullptr, brep);
    }
    // Only an N-sided surface has sides to be bounded by.
    QxSpxTrimmedSurface other(NewBilinearSurface(workspace(), corners), true);
    ASSERT_EQ(other.NaturalOuterTrimLoop(), 1000);
    bool own = true;
    ASSERT_EQ(IsNaturallyBoundNSidedSurface(&other, 1e-4, own), 1000);
    EXPECT_FALSE(own);
}

// Model-space loops on a planar surface trim a plane through it bounded to
// the loops' box (here 1 by 2.4 of the 2 by 3 patch).
TEST_F(TrimmedImport, ModelLoopsOnAPlanarSurfaceTrimABoundedPlane)
{
    QxSpxImporterToKalyxReceptacle importer(context, logger, receptacle, nullptr);
    ASSERT_EQ(importer.PassTolerance(1e-6), 1000);
    QxSpxTrimmedSurface trimmed(NewBilinearSurface(workspace(), corners), true);
    ASSERT_EQ(trimmed.AddOuterTrimLoop(ModelSpaceOuterLoop(), true), 1000);
    EXPECT_EQ(importer.PassTrimmedSurface(id, &trimmed), 1000);
    ASSERT_EQ(receptacle.breps.size(), 1u);
    EXPECT_NEAR(Area(receptacle.breps[0]), 1.0 * 2.4, 1e-6);
    GkTA<GkFace*> faces(context);
    receptacle.breps[0]->GetFaces(faces);
    ASSERT_EQ(faces.GetSize(), 1u);
    // The surface's corners lie about the loops' box, not at the patch's.
    GkSurface const* plane = faces[0]->GetSurface();
    GkExtent2d const domain = plane->GetNaturalUVDomain();
    GkVector3d low, high;
    ASSERT_EQ(plane->EvaluatePoint(domain.Evaluate(0, 0), low), 1000);
    ASSERT_EQ(plane->EvaluatePoint(domain.Evaluate(1, 1), high), 1000);
    for (GkVector3d const& corner : {low, high}) {
        EXPECT_NEAR(std::fabs(corner.x - 1.0), 0.5, 0.01);
        EXPECT_NEAR(std::fabs(corner.y - 1.5), 1.2, 0.01);
        EXPECT_NEAR(corner.z, 0.0, 1e-9);
    }
}

// A narrow band of a circular tabulated cylinder (radius 100, axis z, from
// z = 0 up) between two parallel planes tilted against the axis, trimmed by
// model-space curves only, at the tolerance of a typical file. The band is
// 0.5 high, and its lower curve strays up to 5e-4 below the surface's edge,
// as real files' curves do: the face is the surface's part inside the curves'
// closest points on it, which leaves out the sliver the curve strays past.
// The images must follow those closest points across the band closely, or
// on a band this narrow the area moves at once (a drop anywhere within the
// tolerance left it 3e-5 off); where the lower curve's image meets the
// surface's edge it turns, and rounding that turn off leaves some 4e-6.
TEST_F(TrimmedImport, ModelLoopsOnANarrowBandOfATabulatedCylinderKeepItsArea)
{
    QxSpxImporterToKalyxReceptacle importer(context, logger, receptacle, nullptr);
    ASSERT_EQ(importer.PassTolerance(1e-3), 1000);
    double const radius = 100, slope = 0.05, alpha = 0.3, beta = 2.8, width = 0.5;
    double const low = -slope * radius * std::cos(beta) - 5e-4; // the lowest point 5e-4 below z = 0
    auto* directrix = new QxSpxCircle;
    ASSERT_EQ(directrix->SetCircle(QxMakePoint(0, 0, 0), QxMakePoint(1, 0, 0), QxMakePoint(0, 1, 0), radius, 0.0,
                                   3.14159265358979323846),
              1000);
    auto* cylinder = new QxSpxTabulatedCylinder;
    ASSERT_EQ(cylinder->CreateVector(directrix, QxMakePoint(0, 0, 20), 0.0, 1.0), 1000);
    delete directrix;
    QxSpxTrimmedSurface trimmed(cylinder, true);
    // The plane z = height + slope x cuts the cylinder in an ellipse whose
    // parameter is the cylinder's angle.
    double const norm = std::sqrt(1 + slope * slope);
    auto cut = [&](double height) {
        auto* e = new QxSpxEllipse;
        EXPECT_EQ(e->SetEllipse(QxMakePoint(0, 0, height), QxMakePoint(1 / norm, 0, slope / norm),
                                QxMakePoint(0, 1, 0), radius * norm, radius, alpha, beta),
                  1000);
        return e;
    };
    auto at = [&](double height, double t) {
        return GkVector3d(radius * std::cos(t), radius * std::sin(t), height + slope * radius * std::cos(t));
    };
    auto* loop = new QxSpxCompositeCurve;
    QxSpxEllipse* upper = cut(low + width);
    QxSpxCurve* upperBack = nullptr;
    ASSERT_EQ(upper->MakeReversedCopy(upperBack), 1000);
    delete upper;
    GkVector3d const a0 = at(low, alpha), a1 = at(low, beta), b0 = at(low + width, alpha),
                     b1 = at(low + width, beta);
    ASSERT_EQ(loop->AddCurve(cut(low)), 1000);
    ASSERT_EQ(loop->AddCurve(new QxSpxStraight(a1.x, a1.y, a1.z, b1.x, b1.y, b1.z)), 1000);
    ASSERT_EQ(loop->AddCurve(upperBack), 1000);
    ASSERT_EQ(loop->AddCurve(new QxSpxStraight(b0.x, b0.y, b0.z, a0.x, a0.y, a0.z)), 1000);
    ASSERT_EQ(trimmed.AddOuterTrimLoop(new QxSpxTrimLoop(loop, nullptr, 0, true), true), 1000);
    EXPECT_EQ(importer.PassTrimmedSurface(id, &trimmed), 1000);
    ASSERT_EQ(receptacle.breps.size(), 1u);
    // The band less the sliver below z = 0, from the angle where the lower
    // curve crosses z = 0 to beta.
    double const crossing = std::acos(-low / (slope * radius));
    double const sliver = -radius * (low * (beta - crossing) + slope * radius * (std::sin(beta) - std::sin(crossing)));
    double const area = radius * width * (beta - alpha) - sliver;
    EXPECT_NEAR(Area(receptacle.breps[0]), area, 1e-5 * area);
}

// The model-loop path measures candidate surfaces against the points of the
// loops it trims with, and puts back what the caller's list held however it
// ends: after a face and after a refusal the list is the caller's again.
TEST_F(TrimmedImport, ModelLoopsLeaveTheCallersReferencePointsAsTheyWere)
{
    QxSpxObjectToKalyx converter(context, logger, nullptr);
    ASSERT_EQ(converter.Set3DTolerance(1e-6), 1000);
    GkVector3d const mark(7.0, -3.0, 11.0);
    converter.GetCurrentVerticesReference().push_back(mark);
    ASSERT_EQ(QxFOIsOkay(converter.GetCurrentVerticesReference()), 1000);

    QxSpxTrimmedSurface trimmed(NewBilinearSurface(workspace(), corners), true);
    ASSERT_EQ(trimmed.AddOuterTrimLoop(ModelSpaceOuterLoop(), true), 1000);
    GkBrep* face = nullptr;
    EXPECT_EQ(converter.ConvertTrimmedSurfaceModelLoops(&trimmed, face), 1000);
    std::unique_ptr<GkBrep> owned(face);
    ASSERT_NE(face, nullptr);
    EXPECT_NEAR(Area(face), 1.0 * 2.4, 1e-6);
    ASSERT_EQ(converter.GetCurrentVerticesReference().size(), 1u);
    EXPECT_EQ(converter.GetCurrentVerticesReference()[0].x, mark.x);
    EXPECT_EQ(converter.GetCurrentVerticesReference()[0].y, mark.y);
    EXPECT_EQ(converter.GetCurrentVerticesReference()[0].z, mark.z);

    // A second loop with no model-space curve: refused once the first loop's
    // points are in the list.
    QxSpxTrimmedSurface lacking(NewBilinearSurface(workspace(), corners), true);
    ASSERT_EQ(lacking.AddOuterTrimLoop(ModelSpaceOuterLoop(), true), 1000);
    ASSERT_EQ(lacking.AddTrimLoop(new QxSpxTrimLoop(nullptr,
                                                    Polygon({{0.6, 0.6, 0}, {0.8, 0.6, 0}, {0.8, 0.8, 0}, {0.6, 0.8, 0}}),
                                                    0, true),
                                  true),
              1000);
    GkBrep* none = nullptr;
    EXPECT_EQ(converter.ConvertTrimmedSurfaceModelLoops(&lacking, none), 2311);
    EXPECT_EQ(none, nullptr);
    ASSERT_EQ(converter.GetCurrentVerticesReference().size(), 1u);
    EXPECT_EQ(converter.GetCurrentVerticesReference()[0].x, mark.x);
}
