// The edgeuse frame on the unit box and the step-off on a cylinder.

#include "support/GkTestSupport.h"
#include "support/GkTopoBuilder.h"
#include "EdgeuseFixture.h"

#include "GkEdge.h"
#include "../../../Modelcore/src/GkEdgeuseFrameInternal.h"
#include "GkEdgeuse.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkMatrix.h"
#include "GkVertex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace gktest;

std::vector<GkEdgeuse*> LoopEdgeuses(GkContext const& ctx, GkEdge* edge)
{
    GkTA<GkEdgeuse*> uses(ctx);
    edge->GetEdgeuses(uses);
    std::vector<GkEdgeuse*> out;
    for (unsigned long k = 0; k < uses.GetSize(); ++k)
        if (uses[k]->IsLoopEdgeuse())
            out.push_back(uses[k]);
    return out;
}

GkVector3d FaceCentre(GkContext const& ctx, GkFace* face)
{
    GkTA<GkVertex*> vertices(ctx);
    face->GetVertices(vertices);
    GkVector3d sum(0, 0, 0);
    for (unsigned long i = 0; i < vertices.GetSize(); ++i)
        sum = sum + vertices[i]->GetPoint();
    return (1.0 / vertices.GetSize()) * sum;
}

TEST(EdgeuseFrame, BoxBinormalsPointIntoTheFaceAndMatesAgree)
{
    GkContext ctx{1000, 200, 200, 200};
    TopoImageSpec spec = UnitBoxSpec(ctx);
    GkBrep* box = BuildBrep(ctx, spec);
    ASSERT_NE(nullptr, box);
    GkTA<GkEdge*> edges(ctx);
    box->GetEdges(edges);
    ASSERT_EQ(12u, edges.GetSize());
    GkVector3d const boxCentre(0.5, 0.5, 0.5);
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        GkEdge* edge = edges[i];
        std::vector<GkEdgeuse*> uses = LoopEdgeuses(ctx, edge);
        ASSERT_EQ(4u, uses.size());
        for (double s : {0.0, 0.3, 1.0}) {
            double const t = edge->GetInterval().Evaluate(s);
            for (GkEdgeuse* use : uses) {
                GkVector3d P, B, T, N;
                GkVector2d uv;
                for (int noTrims : {0, 1}) {
                    ASSERT_EQ(1000, use->EvaluateBinormal(t, noTrims, P, B, &T, &N, &uv));
                    EXPECT_NEAR(1.0, B.Length(), 1e-12);
                    EXPECT_NEAR(1.0, N.Length(), 1e-12);
                    EXPECT_NEAR(0.0, B.Dot(T), 1e-12);
                    EXPECT_NEAR(0.0, B.Dot(N), 1e-12);
                    GkVector3d onEdge;
                    edge->GetCurve()->EvaluatePoint(t, onEdge);
                    EXPECT_NEAR(0.0, (P - onEdge).Length(), 1e-12);
                    // Half a unit in from the middle of a side is the centre
                    // of the face; from any point it stays on the face's side.
                    GkVector3d const centre = FaceCentre(ctx, use->GetFace());
                    GkVector3d const toCentre = centre - P;
                    EXPECT_NEAR(0.5, toCentre.Dot(B), 1e-12);
                    // The faceuse sees the face's outward normal or its reverse.
                    GkVector3d const outward = 2.0 * (centre - boxCentre);
                    double const sign = use->GetFaceuse()->GetOrientation() == 1 ? 1.0 : -1.0;
                    EXPECT_NEAR(0.0, (N - sign * outward).Length(), 1e-12);
                    GkVector3d Pm, Bm;
                    ASSERT_EQ(1000, use->GetMate()->EvaluateBinormal(t, noTrims, Pm, Bm, nullptr, nullptr, nullptr));
                    EXPECT_NEAR(0.0, (B - Bm).Length(), 1e-12);
                }
                // The side of the edge the face lies on: the uv point sits on the
                // face's surface at P.
                GkVector3d S;
                use->GetFace()->GetSurface()->EvaluatePoint(uv, S);
                EXPECT_NEAR(0.0, (S - P).Length(), 1e-9);
            }
        }
    }
    delete box;
}

TEST(EdgeuseFrame, WireEdgeuseHasNoFrame)
{
    GkContext ctx{1000, 200, 200, 200};
    GkBrep* brep = new (ctx) GkBrep;
    std::vector<GkEdge*> edges;
    ASSERT_EQ(1000, MakeWireChain(*brep, 1, &edges));
    ASSERT_EQ(1u, edges.size());
    GkTA<GkEdgeuse*> uses(ctx);
    edges[0]->GetEdgeuses(uses);
    ASSERT_GE(uses.GetSize(), 1u);
    ReportCapture capture;
    GkVector3d P(7, 7, 7), B(7, 7, 7);
    EXPECT_EQ(1007, uses[0]->EvaluateBinormal(0.5, 0, P, B, nullptr, nullptr, nullptr));
    EXPECT_EQ(1007, uses[0]->EvaluateBinormalStepOff(0.5, 1.0, P, B, nullptr, nullptr, nullptr, nullptr));
    // Nothing written on failure.
    EXPECT_EQ(GkVector3d(7, 7, 7), P);
    EXPECT_EQ(GkVector3d(7, 7, 7), B);
    double deviation = 0.0;
    GkBSplineCurve* curve = reinterpret_cast<GkBSplineCurve*>(&deviation);
    EXPECT_EQ(1006, uses[0]->CreateUVTrimCurve(deviation, curve, nullptr));
    EXPECT_EQ(nullptr, curve);
    delete brep;
}

// The seam of the open cylinder: stepping sqrt 2 within the plane across the
// axis turns a quarter round, to the side the face lies on.
TEST(EdgeuseFrame, StepOffSqrtTwoFromTheSeamTurnsAQuarterIntoTheFace)
{
    GkContext ctx{1000, 200, 200, 200};
    TopoImageSpec spec = SplineCylinderSpec(ctx);
    GkBrep* brep = BuildBrep(ctx, spec);
    ASSERT_NE(nullptr, brep);
    GkTA<GkEdge*> edges(ctx);
    brep->GetEdges(edges);
    GkEdge* seam = nullptr;
    for (unsigned long i = 0; i < edges.GetSize(); ++i)
        if (!edges[i]->IsClosed())
            seam = edges[i];
    ASSERT_NE(nullptr, seam);
    double const root2 = std::sqrt(2.0);
    double const t = seam->GetInterval().Evaluate(0.25);
    GkVector3d onSeam;
    seam->GetCurve()->EvaluatePoint(t, onSeam);
    std::vector<GkEdgeuse*> uses = LoopEdgeuses(ctx, seam);
    ASSERT_EQ(4u, uses.size());
    for (GkEdgeuse* use : uses) {
        GkVector3d P0, B0, T0, N0, P, B, T, N;
        ReportCapture capture;
        ASSERT_EQ(1000, use->EvaluateBinormal(t, 0, P0, B0, &T0, &N0, nullptr)) << capture.Text();
        // Without the trim curve the seam point has two images: either gives
        // the same frame.
        GkVector3d Pn, Bn, Nn;
        GkVector2d uvn;
        ASSERT_EQ(1000, use->EvaluateBinormal(t, 1, Pn, Bn, nullptr, &Nn, &uvn)) << capture.Text();
        EXPECT_NEAR(0.0, (Bn - B0).Length(), 1e-9);
        EXPECT_NEAR(0.0, (Nn - N0).Length(), 1e-9);
        ASSERT_EQ(1000, use->EvaluateBinormalStepOff(t, root2, P, B, &T, &N, nullptr, nullptr));
        EXPECT_NEAR(root2, (P - onSeam).Length(), 1e-6);
        EXPECT_NEAR(onSeam.z, P.z, 1e-9);
        EXPECT_NEAR(0.0, P.x, 1e-6);
        // Into the face: the way the binormal pointed at the seam.
        EXPECT_NEAR(B0.y, P.y, 1e-6);
        EXPECT_NEAR(1.0, B.Length(), 1e-12);
        EXPECT_NEAR(0.0, B.Dot(N), 1e-12);
        EXPECT_NEAR(0.0, (T - T0).Length(), 1e-12);
        // Below 1e-12 nothing is stepped: exactly the frame.
        GkVector3d Pz, Bz, Nz;
        ASSERT_EQ(1000, use->EvaluateBinormalStepOff(t, 0.0, Pz, Bz, nullptr, &Nz, nullptr, nullptr));
        EXPECT_EQ(P0, Pz);
        EXPECT_EQ(B0, Bz);
        EXPECT_EQ(N0, Nz);
    }
    delete brep;
}

// The uses of a seam edge place the same point on the surface: within a
// scope the second asks the first's solve again, and must get exactly the
// frame it gets alone, however often and in whatever order it is asked.
TEST(EdgeuseFrame, KeptSurfaceFeetGiveTheFramesOfFreshSolves)
{
    GkContext ctx{1000, 200, 200, 200};
    TopoImageSpec spec = SplineCylinderSpec(ctx);
    GkBrep* brep = BuildBrep(ctx, spec);
    ASSERT_NE(nullptr, brep);
    GkTA<GkEdge*> edges(ctx);
    brep->GetEdges(edges);
    GkEdge* seam = nullptr;
    for (unsigned long i = 0; i < edges.GetSize(); ++i)
        if (!edges[i]->IsClosed())
            seam = edges[i];
    ASSERT_NE(nullptr, seam);
    std::vector<GkEdgeuse*> uses = LoopEdgeuses(ctx, seam);
    ASSERT_EQ(4u, uses.size());
    struct Frame {
        GkVector3d P, B, T, N;
        GkVector2d uv;
    };
    for (double f : {0.0, 0.25, 1.0}) {
        double const t = seam->GetInterval().Evaluate(f);
        std::vector<Frame> alone(uses.size());
        for (size_t k = 0; k < uses.size(); ++k) {
            Frame& a = alone[k];
            ASSERT_EQ(1000, uses[k]->EvaluateBinormal(t, 1, a.P, a.B, &a.T, &a.N, &a.uv));
        }
        gkeu_SurfaceFootScope feet;
        for (int round = 0; round < 2; ++round)
            for (size_t i = 0; i < uses.size(); ++i) {
                size_t const k = round ? uses.size() - 1 - i : i;
                Frame b;
                ASSERT_EQ(1000, uses[k]->EvaluateBinormal(t, 1, b.P, b.B, &b.T, &b.N, &b.uv));
                EXPECT_EQ(alone[k].P, b.P) << f << " " << k;
                EXPECT_EQ(alone[k].B, b.B) << f << " " << k;
                EXPECT_EQ(alone[k].T, b.T) << f << " " << k;
                EXPECT_EQ(alone[k].N, b.N) << f << " " << k;
                EXPECT_EQ(alone[k].uv.x, b.uv.x) << f << " " << k;
                EXPECT_EQ(alone[k].uv.y, b.uv.y) << f << " " << k;
            }
    }
    delete brep;
}

// The frame of a second use of an edge from the point and derivative kept
// from the first is the one it gives alone, bit for bit, for every ordered
// pair of uses: the box's straight edges between planes, and the seam and
// circles of the spline cylinder, with and without trim curves. A keep of
// another edge or parameter is not used.
TEST(EdgeuseFrame, AKeptEdgePointGivesTheFramesOfFreshEvaluations)
{
    struct Frame {
        GkVector3d P = GkVector3d(7, 7, 7), B = GkVector3d(7, 7, 7), T = GkVector3d(7, 7, 7),
                   N = GkVector3d(7, 7, 7);
    };
    auto same = [](const Frame& a, const Frame& b) {
        return a.P == b.P && a.B == b.B && a.T == b.T && a.N == b.N;
    };
    GkContext ctx{1000, 200, 200, 200};
    for (int solid = 0; solid < 2; ++solid) {
        TopoImageSpec spec = solid ? SplineCylinderSpec(ctx) : UnitBoxSpec(ctx);
        GkBrep* brep = BuildBrep(ctx, spec);
        ASSERT_NE(nullptr, brep);
        GkTA<GkEdge*> edges(ctx);
        brep->GetEdges(edges);
        ASSERT_GE(edges.GetSize(), 3u);
        for (unsigned long e = 0; e < edges.GetSize(); ++e) {
            GkEdge* edge = edges[e];
            GkEdge* other = edges[(e + 1) % edges.GetSize()];
            std::vector<GkEdgeuse*> uses = LoopEdgeuses(ctx, edge);
            std::vector<GkEdgeuse*> otherUses = LoopEdgeuses(ctx, other);
            ASSERT_FALSE(uses.empty());
            ASSERT_FALSE(otherUses.empty());
            for (double f : {0.0, 0.5123, 1.0})
                for (int noTrims : {0, 1}) {
                    double const t = edge->GetInterval().Evaluate(f);
                    double const otherT = other->GetInterval().Evaluate(f);
                    std::vector<Frame> alone(uses.size());
                    for (size_t k = 0; k < uses.size(); ++k) {
                        Frame& a = alone[k];
                        ASSERT_EQ(1000, uses[k]->EvaluateBinormal(t, noTrims, a.P, a.B, &a.T, &a.N, nullptr));
                    }
                    Frame otherAlone, nearby;
                    ASSERT_EQ(1000, otherUses[0]->EvaluateBinormal(otherT, noTrims, otherAlone.P, otherAlone.B,
                                                                   &otherAlone.T, &otherAlone.N, nullptr));
                    double const shifted = edge->GetInterval().Evaluate(f < 0.5 ? f + 0.25 : f - 0.25);
                    ASSERT_EQ(1000,
                              uses[0]->EvaluateBinormal(shifted, noTrims, nearby.P, nearby.B, &nearby.T, &nearby.N,
                                                        nullptr));
                    for (size_t i = 0; i < uses.size(); ++i) {
                        gkeu_EdgePointKeep keep;
                        Frame first;
                        ASSERT_EQ(1000, gkeu_EvaluateBinormalKeep(*uses[i], t, noTrims, keep, first.P, first.B,
                                                                  &first.T, &first.N));
                        EXPECT_TRUE(same(alone[i], first)) << solid << " " << e << " " << f << " " << i;
                        for (size_t j = 0; j < uses.size(); ++j) {
                            Frame second;
                            ASSERT_EQ(1000, gkeu_EvaluateBinormalKept(*uses[j], t, noTrims, keep, second.P,
                                                                      second.B, &second.T, &second.N));
                            EXPECT_TRUE(same(alone[j], second)) << solid << " " << e << " " << f << " " << i << j;
                        }
                        Frame elsewhere, later;
                        ASSERT_EQ(1000, gkeu_EvaluateBinormalKept(*otherUses[0], otherT, noTrims, keep, elsewhere.P,
                                                                  elsewhere.B, &elsewhere.T, &elsewhere.N));
                        EXPECT_TRUE(same(otherAlone, elsewhere)) << solid << " " << e << " " << f << " " << i;
                        ASSERT_EQ(1000, gkeu_EvaluateBinormalKept(*uses[0], shifted, noTrims, keep, later.P, later.B,
                                                                  &later.T, &later.N));
                        EXPECT_TRUE(same(nearby, later)) << solid << " " << e << " " << f << " " << i;
                    }
                }
        }
        delete brep;
    }
}

// A wire edgeuse has no frame either way, and keeps nothing to lend.
TEST(EdgeuseFrame, AWireEdgeuseKeepsNoEdgePoint)
{
    GkContext ctx{1000, 200, 200, 200};
    GkBrep* brep = new (ctx) GkBrep;
    std::vector<GkEdge*> edges;
    ASSERT_EQ(1000, MakeWireChain(*brep, 1, &edges));
    GkTA<GkEdgeuse*> uses(ctx);
    edges[0]->GetEdgeuses(uses);
    ASSERT_GE(uses.GetSize(), 1u);
    ReportCapture capture;
    gkeu_EdgePointKeep keep;
    keep.edge = edges[0];
    GkVector3d P(7, 7, 7), B(7, 7, 7);
    EXPECT_EQ(1007, gkeu_EvaluateBinormalKeep(*uses[0], 0.5, 0, keep, P, B, nullptr, nullptr));
    EXPECT_EQ(nullptr, keep.edge);
    keep.edge = edges[0];
    keep.t = 0.5;
    EXPECT_EQ(1007, gkeu_EvaluateBinormalKept(*uses[0], 0.5, 0, keep, P, B, nullptr, nullptr));
    EXPECT_EQ(GkVector3d(7, 7, 7), P);
    EXPECT_EQ(GkVector3d(7, 7, 7), B);
    EXPECT_EQ(2, capture.Count(1007));
    delete brep;
}

TEST(EdgeuseFrame, StepOffEquationsOnAPlane)
{
    GkContext ctx{1000, 200, 200, 200};
    GkPlane* plane = Plane(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0),
                           GkExtent2d(GkVector2d(-10, -10), GkVector2d(10, 10)));
    GkVector3d const centre(0, 0, 0), direction(1, 0, 0);
    GkFindStepOffENFO equations(1.0, centre, direction, *plane);
    GkTA<double> x(2, nullptr, 2), f(2, nullptr, 2);
    x[0] = 0.5;
    x[1] = 2.0;
    GkMatrix jacobian(2, 2);
    int flag = 7;
    ASSERT_EQ(1000, equations.Evaluate(x, f, &jacobian, flag));
    EXPECT_EQ(0, flag);
    EXPECT_NEAR(0.25 + 4.0 - 1.0, f[0], 1e-12);
    EXPECT_NEAR(0.5, f[1], 1e-12);
    EXPECT_NEAR(1.0, jacobian.GetAt(0, 0), 1e-12);
    EXPECT_NEAR(4.0, jacobian.GetAt(0, 1), 1e-12);
    EXPECT_NEAR(1.0, jacobian.GetAt(1, 0), 1e-12);
    EXPECT_NEAR(0.0, jacobian.GetAt(1, 1), 1e-12);
    delete plane;
}

// An edge lifted one unit off its lamina square: no surface point lies
// within 1000 times its tolerance.
class LiftedEdge : public ::testing::TestWithParam<int> {};

TEST_P(LiftedEdge, WithoutTrimCurvesTheToleranceGrowsThenGivesUpElseATemporaryCurveServes)
{
    int const withUVCurves = GetParam();
    GkContext ctx{1000, 200, 200, 200};
    TopoImageSpec spec = LaminaSquareSpec(ctx);
    spec.withUVCurves = withUVCurves;
    GkBrep* brep = BuildBrep(ctx, spec);
    ASSERT_NE(nullptr, brep);
    GkTA<GkEdge*> edges(ctx);
    brep->GetEdges(edges);
    GkEdge* edge = edges[0];
    GkExtent1d const I = edge->GetInterval();
    GkVector3d a, b;
    edge->GetCurve()->EvaluatePoint(I.GetMin(), a);
    edge->GetCurve()->EvaluatePoint(I.GetMax(), b);
    GkBSplineCurve* lifted = Line(ctx, a + GkVector3d(0, 0, 1), b + GkVector3d(0, 0, 1));
    ASSERT_EQ(1000, lifted->EditParameterization(I));
    GkCurve* original = edge->GetCurve();
    edge->SetCurve(lifted);
    GkEdgeuse* use = edge->GetPrimaryEdgeuse();
    double const t = I.Evaluate(0.5);
    {
        ReportCapture capture;
        GkVector3d P(7, 7, 7), B(7, 7, 7);
        EXPECT_EQ(1001, use->EvaluateBinormal(t, 1, P, B, nullptr, nullptr, nullptr));
        std::vector<std::string> texts;
        for (std::string const& piece : capture.pieces)
            if (piece.compare(0, 17, "Tolerance Problem") == 0)
                texts.push_back(piece);
        EXPECT_EQ((std::vector<std::string>{"Tolerance Problem - increasing by 10x\n",
                                            "Tolerance Problem - increasing by 100x\n",
                                            "Tolerance Problem - increasing by 1000x\n"}),
                  texts);
        EXPECT_EQ(GkVector3d(7, 7, 7), P);
    }
    {
        GkVector3d P, B, T, N;
        GkVector2d uv;
        ReportCapture capture;
        ASSERT_EQ(1000, use->EvaluateBinormal(t, 0, P, B, &T, &N, &uv)) << capture.Text();
        // The edge's own point, the frame from the plane under it.
        EXPECT_NEAR(0.0, (P - (0.5 * (a + b) + GkVector3d(0, 0, 1))).Length(), 1e-12);
        EXPECT_NEAR(1.0, std::fabs(N.z), 1e-12);
        EXPECT_NEAR(1.0, B.Length(), 1e-12);
        EXPECT_NEAR(0.0, B.Dot(T), 1e-12);
        GkVector3d S;
        use->GetFace()->GetSurface()->EvaluatePoint(uv, S);
        EXPECT_NEAR(0.0, (S - 0.5 * (a + b)).Length(), 1e-6);
        // A curve built for the call is not kept.
        if (!withUVCurves) {
            EXPECT_EQ(nullptr, use->GetUVTrimCurve());
        }
    }
    edge->SetCurve(original);
    delete lifted;
    delete brep;
}

INSTANTIATE_TEST_SUITE_P(StoredOrBuilt, LiftedEdge, ::testing::Values(0, 1));

// A quadratic whose first two control points coincide has no derivative at
// its start: the tangent comes from just inside, the point stays at the start.
TEST(EdgeuseFrame, VanishingTangentIsTakenFromNearby)
{
    GkContext ctx{1000, 200, 200, 200};
    TopoImageSpec spec = LaminaSquareSpec(ctx);
    GkBrep* brep = BuildBrep(ctx, spec);
    ASSERT_NE(nullptr, brep);
    GkTA<GkEdge*> edges(ctx);
    brep->GetEdges(edges);
    GkEdge* edge = edges[0];
    GkExtent1d const I = edge->GetInterval();
    GkVector3d a, b;
    edge->GetCurve()->EvaluatePoint(I.GetMin(), a);
    edge->GetCurve()->EvaluatePoint(I.GetMax(), b);
    std::vector<GkEdgeuse*> uses = LoopEdgeuses(ctx, edge);
    std::vector<GkVector3d> expected;
    for (GkEdgeuse* use : uses) {
        GkVector3d P, B;
        ASSERT_EQ(1000, use->EvaluateBinormal(I.GetMin(), 1, P, B, nullptr, nullptr, nullptr));
        expected.push_back(B);
    }
    GkTA<GkVector3d> points(ctx);
    points.Add(a);
    points.Add(a);
    points.Add(b);
    GkBSplineCurve* curve = nullptr;
    ASSERT_EQ(1000, GkBSplineCurve::CreateControlPointCurve(ctx, 3, 2, points, nullptr, 0, curve));
    ASSERT_EQ(1000, curve->EditParameterization(I));
    GkVector3d values[2];
    ASSERT_EQ(1000, curve->Evaluate(I.GetMin(), 1, 1, values));
    ASSERT_LT(values[1].LengthSquared(), 1e-24);
    GkCurve* original = edge->GetCurve();
    edge->SetCurve(curve);
    for (size_t k = 0; k < uses.size(); ++k) {
        GkVector3d P, B, T;
        ASSERT_EQ(1000, uses[k]->EvaluateBinormal(I.GetMin(), 1, P, B, &T, nullptr, nullptr));
        EXPECT_NEAR(0.0, (P - a).Length(), 1e-12);
        EXPECT_GT(T.LengthSquared(), 1e-24);
        EXPECT_NEAR(0.0, (B - expected[k]).Length(), 1e-9);
        double const sign = uses[k]->GetOrientation() == 1 ? 1.0 : -1.0;
        EXPECT_GT(sign * T.Dot(b - a), 0.0);
    }
    edge->SetCurve(original);
    delete curve;
    delete brep;
}

} // namespace

// Without trim curves a seam point has an image on each side of the seam,
// and the probes that pick between them land on the same point: the tie
// keeps the first image the surface solve gives, for every use and every
// place along the seam, and the probe is not paid twice for the same answer.
TEST(EdgeuseFrame, SeamImagesTieToTheFirstFootTheSurfaceGives)
{
    GkContext ctx{1000, 200, 200, 200};
    TopoImageSpec spec = SplineCylinderSpec(ctx);
    GkBrep* brep = BuildBrep(ctx, spec);
    ASSERT_NE(nullptr, brep);
    GkTA<GkEdge*> edges(ctx);
    brep->GetEdges(edges);
    GkEdge* seam = nullptr;
    for (unsigned long i = 0; i < edges.GetSize(); ++i)
        if (!edges[i]->IsClosed())
            seam = edges[i];
    ASSERT_NE(nullptr, seam);
    std::vector<GkEdgeuse*> uses = LoopEdgeuses(ctx, seam);
    ASSERT_EQ(4u, uses.size());
    for (double f : {0.0, 0.25, 0.5, 1.0}) {
        double const t = seam->GetInterval().Evaluate(f);
        for (GkEdgeuse* use : uses) {
            GkFace* face = use->GetFace();
            ASSERT_NE(nullptr, face);
            GkVector3d P, B;
            GkVector2d uv;
            ReportCapture capture;
            ASSERT_EQ(1000, use->EvaluateBinormal(t, 1, P, B, nullptr, nullptr, &uv)) << capture.Text();
            GkSolution records[3];
            GkSolutionArray feet(3, records);
            ASSERT_EQ(1000, face->GetSurface()->GlobalPointSolve(face->GetUVDomain(), 0, P, seam->GetTolerance(),
                                                                 nullptr, 1, feet));
            ASSERT_GE(feet.GetSize(), 2u) << f;
            // Both sides of the seam: the same point, u at either end.
            GkExtent2d const d = face->GetUVDomain();
            EXPECT_NE(feet[0].m_sStart.m_dParameters[0], feet[1].m_sStart.m_dParameters[0]) << f;
            EXPECT_EQ(feet[0].m_sStart.m_dParameters[0], uv.x) << f;
            EXPECT_EQ(feet[0].m_sStart.m_dParameters[1], uv.y) << f;
            EXPECT_LT(std::fmin(std::fabs(uv.x - d.GetMin().x), std::fabs(uv.x - d.GetMax().x)), 1e-9) << f;
        }
    }
    delete brep;
}
