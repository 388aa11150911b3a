// Geometry rebuilt through the other model, and faces as trimmed surfaces.

#include "ExportFixtures.h"

#include "QxKalyxSpxObject.h"
#include "QxSpxCollection.h"
#include "QxSpxCurve.h"
#include "QxStdAutoPtr.h"
#include "support/NeutralTestSupport.h"
#include "support/TopologyTestSupport.h"

#include "GkBrep.h"
#include "GkContext.h"
#include "GkFace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using neutral_test::P;

namespace {

double const kPi = 3.14159265358979323846;

// Returns just the volume; area, mass and moments are computed along with it and dropped. A failed
// computation is recorded as a test failure, but the function still returns.
double Volume(GkBrep const* brep)
{
    GkMassPropertyBehavior behavior;
    double area = 0, volume = 0, mass = 0;
    GkTA<GkVector3d> moments(*brep->GetContext());
    EXPECT_EQ(1000, brep->ComputePreciseProperties(1e-12, GkVector3d(0, 0, 0), behavior, area, volume, mass, moments));
    return volume;
}

} // namespace

TEST(KernelClean, BrepComesBackAsANewBrepOfTheSameSolid)
{
    GkContext context{1000, 200, 200, 200};
    std::unique_ptr<GkBrep> cylinder(gktest::cylinder(context, GkVector3d(0, 0, 0), 2.0, 3.0));
    GkBrep* clean = nullptr;
    ASSERT_EQ(1000, QxKalyxBrepClean(context, cylinder.get(), 1e-6, clean));
    std::unique_ptr<GkBrep> held(clean);
    // The result must be a separate object, because source and result each have an owner here that
    // deletes them.
    ASSERT_NE(cylinder.get(), clean);
    EXPECT_EQ(1000, clean->ValidatePointers());
    EXPECT_TRUE(clean->IsManifoldSolid());
    // Radius 2 and height 3 give pi * 4 * 3, about 37.7. The tolerance is relative, a 1e-9 part of
    // that volume.
    EXPECT_NEAR(kPi * 4.0 * 3.0, Volume(clean), 1e-9 * kPi * 12.0);
    // Compared with the source as well, so that an error shared by both volumes is told apart from
    // a change made by the rebuild.
    EXPECT_NEAR(Volume(cylinder.get()), Volume(clean), 1e-9 * kPi * 12.0);
}

TEST(KernelClean, TwoBlocksAreNotOneBrep)
{
    // Two parts cannot come back as one B-rep: a failure, and nothing made.
    GkContext context{1000, 200, 200, 200};
    std::unique_ptr<GkBrep> blocks(exportfix::TwoBlocks(context));
    // Starts as a non-null address that is never followed, so finding null afterwards proves that
    // the function cleared the output itself.
    GkBrep* clean = reinterpret_cast<GkBrep*>(&context);
    EXPECT_EQ(2328, QxKalyxBrepClean(context, blocks.get(), 1e-6, clean));
    EXPECT_EQ(nullptr, clean);
}

TEST(KernelClean, ArcComesBackAsANurbsCurve)
{
    QxSpxStack workspace;
    QxSpxCircle arc;
    // A quarter circle of radius 2 about (1, 2, 3): angle 0 lies at (1 + 2, 2, 3) = (3, 2, 3) and
    // pi / 2 at (1, 2 + 2, 3) = (1, 4, 3), the end points expected below.
    ASSERT_EQ(1000, arc.SetCircle(P(1, 2, 3), P(1, 0, 0), P(0, 1, 0), 2.0, 0.0, 0.5 * kPi));
    QxStdAutoPtr<QxSpxCurve> clean;
    ASSERT_EQ(1000, QxSpxCurveCleanViaKalyx(&arc, 1e-6, workspace(), clean));
    ASSERT_NE(nullptr, clean.get());
    // Minor type 0 is a NURBS curve; the circle that went in has type 2.
    EXPECT_EQ(0, clean->GetMinorType());
    point start{}, end{};
    ASSERT_EQ(1000, clean->GetEndPoints(start, end));
    neutral_test::ExpectPoint(P(3, 2, 3), start);
    neutral_test::ExpectPoint(P(1, 4, 3), end);
}

TEST(KernelClean, EdgesOfASolidAreRebuiltInPlace)
{
    QxSpxStack workspace;
    QxSpxSolidComponents store;
    topology_support::AddCube(store, 0);
    QxSpxBrep brep(store);
    // The edges start as straight lines, type 1, so finding type 0 later shows that the curves
    // were really replaced.
    ASSERT_EQ(1, store.GetEdge(0)->p_curve->GetMinorType());
    ASSERT_EQ(1000, QxSpxBrepEdgesCleanViaKalyx(&brep, 1e-6, workspace()));
    for (std::uint32_t e = 0; e < store.GetNumberEdges(); ++e) {
        // The curve is fetched from the store after the call, since the rebuild puts its results
        // there and returns no new B-rep.
        QxSpxCurve const* curve = store.GetEdge(e)->p_curve;
        EXPECT_EQ(0, curve->GetMinorType());
        point a{}, b{};
        ASSERT_EQ(1000, curve->GetEndPoints(a, b));
        // The rebuilt curve must still begin at its edge's start vertex; one that came back
        // reversed would fail here.
        neutral_test::ExpectPoint(store.GetVertex(store.GetEdge(e)->p_start_vertex), a);
    }
    // A store without edges has nothing to do.
    QxSpxSolidComponents empty;
    QxSpxBrep none(empty);
    EXPECT_EQ(1000, QxSpxBrepEdgesCleanViaKalyx(&none, 1e-6, workspace()));
}

TEST(FaceExport, FacesBecomeTrimmedSurfacesWithLoopsByTheirSurfaceKind)
{
    GkContext context{1000, 200, 200, 200};
    std::unique_ptr<GkBrep> block(gktest::stud_block(context, 1));
    GkTA<GkFace*> faces(context);
    ASSERT_EQ(1000, block->GetFaces(faces));
    // The first pass writes surfaces as NURBS, the second as analytic ones. Each needs a new
    // converter, since the option can be switched on but not off again.
    for (int analytic = 0; analytic < 2; ++analytic) {
        QxSpxStack workspace;
        QxKalyxToSpxObject converter(workspace(), 1e-6);
        if (analytic)
            converter.SetOutputAnalyticSurfaces();
        unsigned int loops = 0, withParameterCurves = 0;
        for (unsigned long i = 0; i < faces.GetSize(); ++i) {
            QxSpxObject* out = nullptr;
            ASSERT_EQ(1000, converter.ConvertGkFace(faces[i], out));
            std::unique_ptr<QxSpxObject> held(out);
            // Guards the cast that follows: 7 is the major type of a trimmed surface.
            ASSERT_EQ(7, out->GetMajorType());
            QxSpxTrimmedSurface const* trimmed = static_cast<QxSpxTrimmedSurface const*>(out);
            EXPECT_TRUE(trimmed->AreTrimLoopsCorrectlyOriented());
            EXPECT_FALSE(trimmed->IsSurfaceInfinite());
            for (QxSpxTrimLoop* const* loop = trimmed->GetTrimLoops().begin(); loop != trimmed->GetTrimLoops().end();
                 ++loop) {
                ++loops;
                // Adds 1 for each loop that has a curve in parameter space.
                withParameterCurves += (*loop)->GetParameterSpaceLoop() != nullptr;
                // Every loop is a closed chain of its four sides.
                QxSpxCompositeCurve const* chain = static_cast<QxSpxCompositeCurve const*>((*loop)->GetModelSpaceLoop());
                // Makes the fixed indices 0 and 3 below valid, and holds for this block because
                // every loop, the hole's included, has four sides.
                ASSERT_EQ(4, chain->End() - chain->Begin());
                point first{}, last{}, unused{};
                ASSERT_EQ(1000, chain->Begin()[0]->GetEndPoints(first, unused));
                ASSERT_EQ(1000, chain->Begin()[3]->GetEndPoints(unused, last));
                // The start of the first side must meet the end of the last; the joints between
                // the sides are not compared.
                neutral_test::ExpectPoint(first, last);
            }
        }
        // Eleven faces, the slab's top with one hole: twelve loops; planes
        // written as planes carry no parameter-space curves.
        EXPECT_EQ(12u, loops);
        // Ten faces with one loop and one with two give 12. As NURBS surfaces all twelve loops
        // carry parameter-space curves; as planes none do.
        EXPECT_EQ(analytic ? 0u : 12u, withParameterCurves);
    }
}
