// Planar sections of a unit box and projections of a segment onto its faces:
// the closed section polygon, planes that miss, outputs asked for one by one,
// normal projections that skip far faces, and emptied outputs on failure.

#include "BrepOpsSupport.h"
#include "support/GkTestSupport.h"

#include "GkBSplineCurve.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkFace.h"
#include "GkSurface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace gktest;

namespace {

GkContext& ctx = brepops::Context();
using brepops::DeleteCurves;
using brepops::TotalLength;

class Sections : public brepops::UnitCubeTest {};

} // namespace

// z = 0.5 cuts the four side faces in one closed square of perimeter 4; each
// piece lies at that height. The planes give their sections without
// parameter-space twins: completed, every piece has one; otherwise its
// parameter-space entry is empty. Either way each piece's face is listed
// once, at the piece's index.
TEST_F(Sections, PlaneThroughTheBox)
{
    for (int completeUV = 0; completeUV < 2; ++completeUV) {
        SCOPED_TRACE(completeUV);
        GkTA<GkCurve*> curves(ctx);
        GkTA<GkCurve*> uv(ctx);
        GkTA<GkFace*> faces(ctx);
        faces.Add(nullptr); // cleared first
        ASSERT_EQ(1000, cube->CreatePlanarSectionCurves(ctx, GkVector3d(0, 0, 0.5), GkVector3d(0, 0, 1), nullptr,
                                                        nullptr, &curves, &uv, &faces, completeUV));
        ASSERT_EQ(4u, curves.GetSize());
        ASSERT_EQ(4u, uv.GetSize());
        ASSERT_EQ(4u, faces.GetSize());
        EXPECT_NEAR(4.0, TotalLength(curves), 1e-6);
        for (unsigned long i = 0; i < 4; ++i) {
            GkVector3d mid;
            ASSERT_EQ(1000, curves[i]->EvaluatePoint(curves[i]->GetNaturalInterval().Evaluate(0.5), mid));
            EXPECT_NEAR(0.5, mid.z, 1e-9);
        }
        for (unsigned long i = 0; i < faces.GetSize(); ++i) {
            for (unsigned long k = 0; k < i; ++k)
                EXPECT_NE(faces[k], faces[i]);
            // The piece is the one of its face: the middle of the piece
            // across a side face of the unit cube at half height is the
            // middle of that face.
            GkVector3d mid, centre;
            ASSERT_EQ(1000, curves[i]->EvaluatePoint(curves[i]->GetNaturalInterval().Evaluate(0.5), mid));
            GkExtent2d const domain = faces[i]->GetUVDomain();
            ASSERT_EQ(1000, faces[i]->GetSurface()->EvaluatePoint(domain.Evaluate(0.5, 0.5), centre));
            EXPECT_NEAR(0.0, (centre - mid).Length(), 1e-9);
            if (!completeUV) {
                EXPECT_EQ(nullptr, uv[i]);
                continue;
            }
            // The twin maps onto the piece on its face's surface.
            GkVector3d uvMid, onSurface;
            ASSERT_EQ(1000, uv[i]->EvaluatePoint(uv[i]->GetNaturalInterval().Evaluate(0.5), uvMid));
            ASSERT_EQ(1000, faces[i]->GetSurface()->EvaluatePoint(GkVector2d(uvMid.x, uvMid.y), onSurface));
            EXPECT_NEAR(0.5, onSurface.z, 1e-6);
        }
        DeleteCurves(curves);
        DeleteCurves(uv);
    }
}

TEST_F(Sections, PlaneMissingAndSingleOutputs)
{
    GkTA<GkCurve*> curves(ctx);
    GkTA<GkCurve*> uv(ctx);
    GkTA<GkFace*> faces(ctx);
    faces.Add(nullptr);
    ASSERT_EQ(1000, cube->CreatePlanarSectionCurves(ctx, GkVector3d(0, 0, 3), GkVector3d(0, 0, 1), nullptr, nullptr,
                                                    &curves, &uv, &faces, 0));
    EXPECT_EQ(0u, curves.GetSize());
    EXPECT_EQ(0u, uv.GetSize());
    EXPECT_EQ(0u, faces.GetSize());
    // Only the faces asked for: one per piece, no curve handed out, with or
    // without completion.
    for (int completeUV = 0; completeUV < 2; ++completeUV) {
        faces.ReSet();
        ASSERT_EQ(1000, cube->CreatePlanarSectionCurves(ctx, GkVector3d(0, 0, 0.5), GkVector3d(0, 0, 1), nullptr,
                                                        nullptr, nullptr, nullptr, &faces, completeUV));
        EXPECT_EQ(4u, faces.GetSize()) << completeUV;
    }
}

// A segment just above the top face drops onto it along the normals: one
// piece on that face, 0.001 below the segment.
TEST_F(Sections, NormalProjectionDropsOntoTheFace)
{
    GkFace* top = Top();
    ASSERT_NE(nullptr, top);
    GkTA<GkFace*> given(ctx);
    given.Add(top);
    std::unique_ptr<GkBSplineCurve> segment(Line(ctx, GkVector3d(0.2, 0.5, 1.001), GkVector3d(0.8, 0.5, 1.001)));
    GkTA<GkCurve*> curves(ctx);
    GkTA<GkCurve*> uv(ctx);
    GkObjsDelete<GkCurve*> g3(&curves), g2(&uv);
    GkTA<GkFace*> faces(ctx);
    ReportCapture reports;
    ASSERT_EQ(1000, cube->CreateNormalProjectionCurves(ctx, *segment, given, 1e-6, &curves, &uv, &faces))
        << reports.Text();
    ASSERT_EQ(1u, curves.GetSize());
    EXPECT_EQ(1u, uv.GetSize());
    ASSERT_EQ(1u, faces.GetSize());
    EXPECT_EQ(top, faces[0]);
    GkExtent1d const I = curves[0]->GetNaturalInterval();
    for (int k = 0; k <= 10; ++k) {
        GkVector3d p, q;
        ASSERT_EQ(1000, curves[0]->EvaluatePoint(I.Evaluate(k / 10.0), p));
        EXPECT_NEAR(1.0, p.z, 1e-9);
        EXPECT_NEAR(0.5, p.y, 1e-9);
        EXPECT_GT(p.x, 0.2 - 1e-9);
        EXPECT_LT(p.x, 0.8 + 1e-9);
    }
    for (unsigned long i = 0; i < curves.GetSize(); ++i)
        delete curves[i];
    for (unsigned long i = 0; i < uv.GetSize(); ++i)
        delete uv[i];
    curves.ReSet();
    uv.ReSet();
    faces.ReSet();
    // No face at all: nothing to do.
    GkTA<GkFace*> none(ctx);
    EXPECT_EQ(1000, cube->CreateNormalProjectionCurves(ctx, *segment, none, 1e-6, &curves, &uv, &faces));
}

// Projected straight down onto the top face; a zero direction fails and
// leaves every output empty.
TEST_F(Sections, ParallelProjection)
{
    GkFace* top = Top();
    ASSERT_NE(nullptr, top);
    GkTA<GkFace*> given(ctx);
    given.Add(top);
    std::unique_ptr<GkBSplineCurve> segment(Line(ctx, GkVector3d(0.2, 0.3, 4), GkVector3d(0.7, 0.3, 4)));
    GkTA<GkCurve*> curves(ctx);
    GkTA<GkCurve*> uv(ctx);
    GkTA<GkFace*> faces(ctx);
    ASSERT_EQ(1000, cube->CreateParallelProjectionCurves(ctx, *segment, GkVector3d(0, 0, -1), given, nullptr, nullptr,
                                                         nullptr, &curves, &uv, &faces));
    ASSERT_EQ(1u, curves.GetSize());
    EXPECT_NEAR(0.5, TotalLength(curves), 1e-6);
    EXPECT_EQ(top, faces[0]);
    DeleteCurves(curves);
    DeleteCurves(uv);
    ReportCapture reports;
    faces.Add(top);
    EXPECT_NE(1000, cube->CreateParallelProjectionCurves(ctx, *segment, GkVector3d(0, 0, 0), given, nullptr, nullptr,
                                                         nullptr, &curves, &uv, &faces));
    EXPECT_EQ(0u, curves.GetSize());
    EXPECT_EQ(0u, uv.GetSize());
    EXPECT_EQ(0u, faces.GetSize());
}
