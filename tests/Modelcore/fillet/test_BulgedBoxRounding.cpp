// Rounding an edge between curved faces through the host's path: the box
// whose bicubic faces bow outward, one edge rounded, checked for a sound
// closed solid, the fillet's tangency along its rails and its distance from
// the rolling ball's centres, solved apart from the faces' closed form.

#include "support/GkBulgedBox.h"
#include "support/GkFilletFixtures.h"
#include "support/GkRoundEdges.h"
#include "support/GkSolidMeasure.h"

#include "GkBrep.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkFace.h"
#include "GkFilletExecutive.h"
#include "GkInterface.h"
#include "GkVertex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

constexpr double kPi = 3.141592653589793;

// Rounds the edge along z at x = y = 10 with radius r, accuracy level 0.
long RoundEdge(GkContext const& ctx, GkBrep* brep, double r, GkFilletErrorInfo& errors)
{
    return gktest::round_edges(ctx, brep, r, 0, [](GkEdge* e) { return gktest::is_z_edge_at(e, 10); }, errors);
}

GkVector3d FaceMiddle(GkFace* face)
{
    GkVector3d p(0, 0, 0);
    face->GetSurface()->EvaluatePoint(face->GetUVDomain().Evaluate(0.5, 0.5), p);
    return p;
}

// The unit normal of a face's surface at the foot of p.
GkVector3d NormalAt(GkFace* face, GkVector3d const& p, double& distance)
{
    GkVector2d uv;
    distance = gktest::DistanceToSurface(*face->GetSurface(), p, &uv);
    GkVector3d n(0, 0, 0);
    face->GetSurface()->EvaluateNormal(uv, 1, 1, n);
    return (1.0 / n.Length()) * n;
}

TEST(BulgedBoxRounding, TheFixtureIsTheClosedBulgedBox)
{
    GkContext ctx(1000, 200, 200, 200);
    double first = 0.0;
    for (int spans : {4, 16}) {
        std::unique_ptr<GkBrep> brep(gktest::bulged_box(ctx, spans));
        ASSERT_TRUE(brep) << spans;
        EXPECT_EQ(1000, brep->ValidatePointers()) << spans;
        gktest::SolidMeasure const m = gktest::MeasureSolid(brep.get());
        ASSERT_EQ(1000, m.status) << spans;
        EXPECT_EQ(6ul, m.faces);
        EXPECT_EQ(0ul, m.lamina);
        EXPECT_NEAR(gktest::BulgedBoxVolume(0.5), m.volume, 1e-9 * m.volume) << spans;
        // The same surfaces whatever the spans.
        first = first > 0.0 ? first : m.area;
        EXPECT_NEAR(first, m.area, 1e-9 * first) << spans;
    }
}

TEST(BulgedBoxRounding, OneEdgeRoundedIsAClosedSolidTangentAlongItsRails)
{
    GkContext ctx(1000, 200, 200, 200);
    std::unique_ptr<GkBrep> brep(gktest::bulged_box(ctx, 4));
    ASSERT_TRUE(brep);
    brep->SetTolerance(1e-6);
    GkFilletErrorInfo errors;
    ASSERT_EQ(1000, RoundEdge(ctx, brep.get(), 1.0, errors));
    EXPECT_EQ(0ul, errors.m_aFailedEdges.GetSize());
    EXPECT_EQ(0ul, errors.m_aFailedVertices.GetSize());
    EXPECT_EQ(1000, brep->ValidatePointers());
    gktest::SolidMeasure const m = gktest::MeasureSolid(brep.get());
    ASSERT_EQ(1000, m.status);
    EXPECT_EQ(0ul, m.lamina);
    EXPECT_EQ(7ul, m.faces);
    GkTA<GkVertex*> vertices(ctx);
    brep->GetVertices(vertices);
    GkTA<GkEdge*> edges(ctx);
    brep->GetEdges(edges);
    EXPECT_EQ(2, (long)vertices.GetSize() - (long)edges.GetSize() + (long)m.faces);
    // Less than the bulged box by a little over half of what rounding the
    // plain box's edge takes (10 (1 - pi / 4)): the faces meet wider than
    // square along most of the edge.
    EXPECT_GT(m.volume, gktest::BulgedBoxVolume(0.5) - 10.0 * (1.0 - kPi / 4.0));
    EXPECT_LT(m.volume, gktest::BulgedBoxVolume(0.5) - 5.0 * (1.0 - kPi / 4.0));

    // The fillet face lies between the two faces it rounds; its rails are
    // its edges shared with them.
    GkTA<GkFace*> faces(ctx);
    brep->GetFaces(faces);
    GkFace* fillet = nullptr;
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        GkVector3d const p = FaceMiddle(faces[i]);
        if (p.x > 8.5 && p.x < 10.0 && p.y > 8.5 && p.y < 10.0)
            fillet = faces[i];
    }
    ASSERT_TRUE(fillet);
    // The ball of radius 1 touching both faces, at the heights z of its
    // centre (a, a, z): a solved from the faces' closed form (the foot on
    // x = 10 + 0.5 b(y / 10) b(z / 10) by Newton's method, a by bisection,
    // to 1e-12). The fillet lies at 1 from every centre.
    double const centres[4][2] = {{0.25, 9.014942976525676}, {1.0, 9.058340191704799},
                                  {2.5, 9.113031890473488}, {5.0, 9.142587686548767}};
    for (auto const& c : centres)
        EXPECT_NEAR(1.0, gktest::DistanceToSurface(*fillet->GetSurface(), GkVector3d(c[1], c[1], c[0])), 1e-6)
            << c[0];
    GkTA<GkEdge*> border(ctx);
    fillet->GetEdges(border);
    // The run's tangency tolerance (accuracy level 0).
    double const tolerance = 2.0 * kPi / 180.0;
    int rails = 0;
    for (unsigned long i = 0; i < border.GetSize(); ++i) {
        GkEdgeuse* const use = border[i]->GetPrimaryEdgeuse();
        GkFace* const other = use->GetFace() == fillet ? use->GetRadial()->GetFace() : use->GetFace();
        GkVector3d const mid = FaceMiddle(other);
        if (!(mid.x > 10.0 || mid.y > 10.0))
            continue;
        ++rails;
        GkExtent1d const I = border[i]->GetInterval();
        for (int k = 0; k < 20; ++k) {
            GkVector3d p;
            ASSERT_EQ(1000, border[i]->GetCurve()->EvaluatePoint(I.Evaluate((k + 0.5) / 20.0), p));
            double d0 = 0.0, d1 = 0.0;
            GkVector3d const a = NormalAt(fillet, p, d0), b = NormalAt(other, p, d1);
            EXPECT_LT(d0, 1e-5) << i << " " << k;
            EXPECT_LT(d1, 1e-5) << i << " " << k;
            EXPECT_LT(std::acos(std::fmin(1.0, std::fabs(a.Dot(b)))), tolerance) << i << " " << k;
        }
    }
    EXPECT_EQ(2, rails);
}

} // namespace
