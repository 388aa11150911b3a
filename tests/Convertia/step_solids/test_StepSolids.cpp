// Small STEP solids read through the host's entry point into kernel B-reps:
// each must come out closed, with the volume and area of its closed form,
// and mesh watertight at a chord of a thousandth of its box diagonal.

#include "QxKalyxStep.h"
#include "support/KeepLogger.h"

#include "GkBSplineCurve.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkSurface.h"
#include "GkPoly.h"
#include "GkTArray.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

const double kPi = 3.14159265358979323846;

std::string Fixture(char const* name)
{
    return std::string(GK_TEST_DATA_DIR) + "/step_solids/" + name;
}

struct StepSolids : ::testing::Test {
    GkContext context{1000, 200, 200, 200};
    GkTA<GkBrep*> breps{context};

    ~StepSolids() override
    {
        for (unsigned long i = 0; i < breps.GetSize(); ++i)
            delete breps[i];
    }

    long Read(std::string const& path)
    {
        qxtest::KeepLogger log;
        QxImportOptions options;
        QxHeaderInfo header;
        return QxKalyxStepRead(context, path.c_str(), log, options, header, nullptr, nullptr, nullptr, &breps,
                               nullptr, nullptr);
    }

    void Measure(GkBrep const* brep, double& area, double& volume)
    {
        GkMassPropertyBehavior behavior;
        double mass = 0;
        GkTA<GkVector3d> moments(context);
        ASSERT_EQ(brep->ComputePreciseProperties(1e-10, GkVector3d(0, 0, 0), behavior, area, volume, mass, moments),
                  1000);
    }

    // Meshes the brep at a chord of the given fraction of its box diagonal
    // and 15 degrees, every face meshed.
    void MeshAtChord(GkBrep const* brep, double fraction, double& chord, GkPolyBrep*& mesh)
    {
        GkExtent3d box;
        ASSERT_EQ(brep->CalculateBoundingBox(box, 0), 1000);
        chord = fraction * box.GetSize().Length();
        int failed = 0;
        unsigned long sewn = 0;
        mesh = nullptr;
        ASSERT_EQ(Brep_to_PolyBrep_Conversion(context, brep, chord, 15.0, 0.0, 0.0, 0, 0, failed, mesh, sewn), 1000);
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(failed, 0);
    }

    // Meshes the brep at a chord of 1e-3 of its box diagonal and 15 degrees
    // and measures its triangles on the sphere of radius r about the origin
    // (the others lie on planes): how many, how many stray past the chord at
    // their centroids or side midpoints, and the worst, in chords.
    void DomePastTheChord(GkBrep const* brep, double r, unsigned long& domed, unsigned long& past, double& worst)
    {
        double chord = 0;
        GkPolyBrep* mesh = nullptr;
        ASSERT_NO_FATAL_FAILURE(MeshAtChord(brep, 1e-3, chord, mesh));
        GkTA<GkPolyFace*> polygons(context);
        mesh->GetPolyFaces(polygons);
        domed = past = 0;
        worst = 0;
        for (unsigned long i = 0; i < polygons.GetSize(); ++i) {
            GkFace* face = polygons[i]->GetOriginalFace();
            ASSERT_NE(face, nullptr);
            if (face->GetSurface()->IsKindOf(GK_TYPE_PLANE))
                continue;
            GkTA<GkPolyEdge*> sides(context);
            polygons[i]->GetPolyEdges(sides);
            ASSERT_EQ(sides.GetSize(), 3u);
            GkVector3d const a = sides[0]->GetStartVertex()->GetPoint();
            GkVector3d const b = sides[1]->GetStartVertex()->GetPoint();
            GkVector3d const c = sides[2]->GetStartVertex()->GetPoint();
            ++domed;
            double far = 0;
            for (GkVector3d const& q : {(a + b + c) / 3.0, (a + b) / 2.0, (b + c) / 2.0, (c + a) / 2.0})
                far = std::fmax(far, std::fabs(q.Length() - r));
            worst = std::fmax(worst, far / chord);
            past += far > chord * (1 + 1e-6);
        }
        delete mesh;
    }

    // The mesh's open edges (used by one triangle) and the edges used by
    // more than two, at a chord of 1e-3 (or the fraction given) of the box
    // diagonal and 15 degrees; with sameWay, also the edges whose partner
    // runs them in the same direction.
    void Mesh(GkBrep const* brep, unsigned long& open, unsigned long& nonManifold, double fraction = 1e-3,
              unsigned long* sameWay = nullptr)
    {
        double chord = 0;
        GkPolyBrep* mesh = nullptr;
        ASSERT_NO_FATAL_FAILURE(MeshAtChord(brep, fraction, chord, mesh));
        GkTA<GkPolyEdge*> edges(context);
        mesh->GetPolyEdges(edges);
        open = nonManifold = 0;
        if (sameWay)
            *sameWay = 0;
        for (unsigned long i = 0; i < edges.GetSize(); ++i) {
            if (edges[i]->IsLamina()) {
                ++open;
                continue;
            }
            GkTA<GkPolyEdge*> ring(context);
            edges[i]->GetAllRadials(ring);
            nonManifold += ring.GetSize() > 2;
            if (sameWay)
                *sameWay += edges[i]->GetRadial()->GetStartVertex() == edges[i]->GetStartVertex();
        }
        delete mesh;
    }
};

bool Closed(GkContext const& context, GkBrep const* brep)
{
    GkTA<GkEdge*> lamina(context);
    brep->GetLaminaEdges(lamina);
    return brep->IsManifoldSolid() && lamina.GetSize() == 0;
}

} // namespace

// Every face's edges lie on the torus's seams (the circle at longitude 0 and
// the outer equator), so each face only touches them: a face that took the
// outside of its trims would give three quarters of the torus.
TEST_F(StepSolids, TorusRingOfQuarterFacesHasTheRingsVolume)
{
    ASSERT_EQ(Read(Fixture("quarter_torus.stp")), 1000);
    ASSERT_EQ(breps.GetSize(), 1u);
    EXPECT_TRUE(Closed(context, breps[0]));
    double area = 0, volume = 0;
    Measure(breps[0], area, volume);
    double const R = 3, r = 1;
    EXPECT_NEAR(volume, 2 * kPi * kPi * R * r * r, 1e-9 * volume);
    EXPECT_NEAR(area, 4 * kPi * kPi * R * r, 1e-9 * area);
    unsigned long open = 0, nonManifold = 0;
    Mesh(breps[0], open, nonManifold);
    EXPECT_EQ(open, 0u);
    EXPECT_EQ(nonManifold, 0u);
}

// A band of a torus about its axis, from tube angle -75 to 60 degrees (so
// the outer equator, the seam of the tube angle, runs inside it), closed by
// two discs. Cut along both seams, the band falls into two pieces; each must
// become a face of its own, or the piece left as a second outer loop of one
// face does not mesh.
TEST_F(StepSolids, TorusBandAcrossItsSeamBecomesTwoFaces)
{
    ASSERT_EQ(Read(Fixture("torus_wheel.stp")), 1000);
    ASSERT_EQ(breps.GetSize(), 1u);
    EXPECT_TRUE(Closed(context, breps[0]));
    double area = 0, volume = 0;
    Measure(breps[0], area, volume);
    double const R = 3, r = 1, a = -75 * kPi / 180, b = 60 * kPi / 180;
    // The solid of revolution of the profile's arc, z = r sin t, radius R + r cos t.
    auto const primitive = [&](double t) {
        return R * R * r * std::sin(t) + 2 * R * r * r * (t / 2 + std::sin(2 * t) / 4) +
               r * r * r * (std::sin(t) - std::pow(std::sin(t), 3) / 3);
    };
    double const expectedVolume = kPi * (primitive(b) - primitive(a));
    double const expectedArea = kPi * std::pow(R + r * std::cos(a), 2) + kPi * std::pow(R + r * std::cos(b), 2) +
                                2 * kPi * r * (R * (b - a) + r * (std::sin(b) - std::sin(a)));
    EXPECT_NEAR(volume, expectedVolume, 1e-9 * expectedVolume);
    EXPECT_NEAR(area, expectedArea, 1e-9 * expectedArea);
    unsigned long open = 0, nonManifold = 0;
    Mesh(breps[0], open, nonManifold);
    EXPECT_EQ(open, 0u);
    EXPECT_EQ(nonManifold, 0u);
}

// A quarter ball: its dome is bounded by half the equator and by a half
// meridian that runs along the sphere's seam and on over the pole. The edge
// gets a vertex at the pole, or its trim curve cannot keep to the dome's
// side of the seam, and the dome comes out on the wrong half of the sphere.
TEST_F(StepSolids, EdgeOverTheSpherePoleKeepsTheDomeOnItsSide)
{
    ASSERT_EQ(Read(Fixture("quarter_ball.stp")), 1000);
    ASSERT_EQ(breps.GetSize(), 1u);
    EXPECT_TRUE(Closed(context, breps[0]));
    double area = 0, volume = 0;
    Measure(breps[0], area, volume);
    double const r = 2;
    EXPECT_NEAR(volume, kPi * r * r * r / 3, 1e-9 * volume);
    EXPECT_NEAR(area, 2 * kPi * r * r, 1e-9 * area);
    unsigned long open = 0, nonManifold = 0;
    Mesh(breps[0], open, nonManifold);
    EXPECT_EQ(open, 0u);
    EXPECT_EQ(nonManifold, 0u);
}

namespace {

// The area inside the closed uniform cubic B-spline over the octagon of
// radius 2 (control points 0 to 7 and again 0 to 2, knots 0 to 14), by
// Green's theorem: x dy - y dx is of degree 5 on every span, which three
// Gauss points integrate exactly.
double OctagonSplineArea()
{
    std::vector<GkVector2d> q;
    for (int j = 0; j < 11; ++j)
        q.push_back(GkVector2d(2 * std::cos((j % 8) * kPi / 4), 2 * std::sin((j % 8) * kPi / 4)));
    double const x[3] = {-std::sqrt(0.6), 0.0, std::sqrt(0.6)}, w[3] = {5.0 / 9, 8.0 / 9, 5.0 / 9};
    double area = 0;
    for (int i = 0; i < 8; ++i)
        for (int g = 0; g < 3; ++g) {
            double const s = 0.5 * (x[g] + 1);
            double const b[4] = {std::pow(1 - s, 3), 3 * s * s * s - 6 * s * s + 4, -3 * s * s * s + 3 * s * s + 3 * s + 1,
                                 s * s * s};
            double const d[4] = {-3 * (1 - s) * (1 - s), 9 * s * s - 12 * s, -9 * s * s + 6 * s + 3, 3 * s * s};
            GkVector2d p(0, 0), t(0, 0);
            for (int k = 0; k < 4; ++k) {
                p = p + (b[k] / 6) * q[i + k];
                t = t + (d[k] / 6) * q[i + k];
            }
            area += 0.25 * w[g] * (p.x * t.y - p.y * t.x);
        }
    return area;
}

} // namespace

// A plate of thickness 0.5 outlined by a closed B-spline cut into two edges,
// one of which runs on over the curve's start. The plane faces are laid on
// patches made from the boxes of their edges: the box of that edge must be
// the box of its own piece of the curve, or the patch misses part of the
// face and its trims are cut off at the patch's side.
TEST_F(StepSolids, PlateOutlinedByAClosedSplineKeepsItsWholeOutline)
{
    ASSERT_EQ(Read(Fixture("spline_plate.stp")), 1000);
    ASSERT_EQ(breps.GetSize(), 1u);
    EXPECT_TRUE(Closed(context, breps[0]));
    double area = 0, volume = 0;
    Measure(breps[0], area, volume);
    double const inside = OctagonSplineArea();
    EXPECT_NEAR(volume, 0.5 * inside, 1e-9 * volume);
    GkTA<GkFace*> faces(context);
    breps[0]->GetFaces(faces);
    int planes = 0;
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        if (faces[i]->GetSurface()->GetType() != 15011)
            continue;
        ++planes;
        double a = 0, v = 0;
        GkTA<GkVector3d> moments(context);
        ASSERT_EQ(faces[i]->ComputePreciseProperties(1, 1e-10, GkVector3d(0, 0, 0), 1.0, 0.0, a, v, moments), 1000);
        EXPECT_NEAR(std::fabs(a), inside, 1e-9 * inside);
    }
    EXPECT_EQ(planes, 2);
    unsigned long open = 0, nonManifold = 0;
    Mesh(breps[0], open, nonManifold);
    EXPECT_EQ(open, 0u);
    EXPECT_EQ(nonManifold, 0u);
}

// The quarter ball again, its half circles written as rational cubic
// Bezier arcs (weights 1, 1/3, 1/3, 1), as some exporters write every
// circle. Such an arc does not run evenly round its circle, while the trim
// curve projected onto the sphere runs evenly over the edge's parameters:
// at one parameter the two lie up to a tenth of the radius apart. The
// mesh's boundary points are the edges' points; each must sit at its own
// place on the sphere in the face's parameters, or the triangles closing it
// stretch across the cells and sag below the sphere by twice the chord.
TEST_F(StepSolids, QuarterBallOfCubicArcsMeshesWithinTheChord)
{
    ASSERT_EQ(Read(Fixture("quarter_ball_cubic_arcs.stp")), 1000);
    ASSERT_EQ(breps.GetSize(), 1u);
    EXPECT_TRUE(Closed(context, breps[0]));
    unsigned long domed = 0, past = 0;
    double worst = 0;
    DomePastTheChord(breps[0], 2, domed, past, worst);
    EXPECT_GT(domed, 100u);
    EXPECT_EQ(past, 0u) << "worst " << worst << " chords";
    unsigned long open = 0, nonManifold = 0;
    Mesh(breps[0], open, nonManifold);
    EXPECT_EQ(open, 0u);
    EXPECT_EQ(nonManifold, 0u);
}

// The same quarter ball with the dome's equator trim (u from 360 to 180
// degrees along v = 90) written as a polyline that lags its edge and then
// leaves the equator: it reaches u = 190 only at 0.97 of its range and
// bows off the equator to v = 89.95 (into the dome) or 90.05 (out of it)
// before it ends at the vertex. The equator's points between the longitudes
// 190 and 180 then have no trim point on them. Bowed in, they are spread
// over the trim's last stretch and the rest of the equator still takes the
// trim's points on its vertices (the whole trim kept its own points when
// the first of them could not be placed, and the dome sagged past the
// chord). Bowed out, a spread boundary would take in the surface's grid
// points on the equator itself, which the floor does not share: those
// points keep their own trim points, the trim keeps all of its own, and the
// dome sags past the chord as it did (30 triangles, up to 2.46 chords off),
// but stays closed.
TEST_F(StepSolids, QuarterBallWhoseEquatorTrimLagsAndStraysNearItsEndMeshesWithinTheChord)
{
    struct Row {
        double bow;         // v at the bow's tip, degrees
        unsigned long past; // dome triangles past the chord
    };
    for (Row const& row : {Row{89.95, 0}, Row{90.05, 30}}) {
        SCOPED_TRACE(row.bow);
        for (unsigned long i = 0; i < breps.GetSize(); ++i)
            delete breps[i];
        breps.RemoveAll();
        ASSERT_EQ(Read(Fixture("quarter_ball_cubic_arcs.stp")), 1000);
        ASSERT_EQ(breps.GetSize(), 1u);
        GkTA<GkFace*> faces(context);
        breps[0]->GetFaces(faces);
        GkEdgeuse* equator = nullptr;
        for (unsigned long f = 0; f < faces.GetSize(); ++f) {
            if (faces[f]->GetSurface()->IsKindOf(GK_TYPE_PLANE))
                continue;
            GkTA<GkEdgeuse*> uses(context);
            faces[f]->GetUpwardFaceuse()->GetEdgeuses(uses);
            for (unsigned long i = 0; i < uses.GetSize(); ++i) {
                GkVector3d middle;
                ASSERT_EQ(uses[i]->GetEdge()->GetCurve()->EvaluatePoint(0.5, middle), 1000);
                if (std::fabs(middle.z) < 1e-9 && middle.y > 1)
                    equator = uses[i];
            }
        }
        ASSERT_NE(equator, nullptr);
        ASSERT_EQ(equator->GetOrientation(), 1);
        GkVector3d start, end;
        ASSERT_EQ(equator->GetUVTrimCurve()->EvaluatePoint(0.0, start), 1000);
        ASSERT_EQ(equator->GetUVTrimCurve()->EvaluatePoint(1.0, end), 1000);
        ASSERT_NEAR(start.x, 360, 1e-9);
        ASSERT_NEAR(start.y, 90, 1e-9);
        ASSERT_NEAR(end.x, 180, 1e-9);
        ASSERT_NEAR(end.y, 90, 1e-9);
        GkTA<GkVector3d> points(context);
        for (GkVector3d const& p : {GkVector3d(360, 90, 0), GkVector3d(190, 90, 0), GkVector3d(185, row.bow, 0),
                                    GkVector3d(180, 90, 0)})
            points.Add(p);
        GkTA<unsigned long> multiplicities(context);
        for (unsigned long m : {2, 1, 1, 2})
            multiplicities.Add(m);
        GkTA<double> knots(context);
        for (double k : {0.0, 0.97, 0.985, 1.0})
            knots.Add(k);
        GkBSplineCurve* lagging = nullptr;
        ASSERT_EQ(GkBSplineCurve::CreateCanonical(context, 2, 1, points, (GkBSplineCurveForm)0, multiplicities,
                                                  knots, (GkKnotType)0, nullptr, nullptr, lagging),
                  1000);
        equator->SetUVTrimCurve(lagging, 0.0);
        unsigned long domed = 0, past = 0;
        double worst = 0;
        DomePastTheChord(breps[0], 2, domed, past, worst);
        EXPECT_GT(domed, 100u);
        EXPECT_EQ(past, row.past) << "worst " << worst << " chords";
        unsigned long open = 0, nonManifold = 0;
        Mesh(breps[0], open, nonManifold);
        EXPECT_EQ(open, 0u);
        EXPECT_EQ(nonManifold, 0u);
    }
}

// Half a ball of radius 2: the half sphere's one edge, a great circle, runs
// over both poles of the sphere. The edge must get a vertex at each pole, or
// the face's trim leaves the pole and takes the wrong side of the circle.
TEST_F(StepSolids, HalfBallBoundedOverThePolesKeepsItsSide)
{
    ASSERT_EQ(Read(Fixture("half_sphere.stp")), 1000);
    ASSERT_EQ(breps.GetSize(), 1u);
    EXPECT_TRUE(Closed(context, breps[0]));
    double area = 0, volume = 0;
    Measure(breps[0], area, volume);
    double const r = 2;
    EXPECT_NEAR(volume, 2 * kPi * r * r * r / 3, 1e-9 * volume);
    EXPECT_NEAR(area, 3 * kPi * r * r, 1e-9 * area);
    unsigned long open = 0, nonManifold = 0;
    Mesh(breps[0], open, nonManifold);
    EXPECT_EQ(open, 0u);
    EXPECT_EQ(nonManifold, 0u);
}

// A ball of two hemispheres that meet on a meridian through both poles; the
// poles are written a tenth of a nanometre off the axis, as exporters round
// them. The meridian that is not the sphere's seam gets a traced trim curve:
// unless it keeps exactly to its line of constant longitude, even near the
// poles, the quads of the face's mesh are laid along the exact line beside
// the trim, and the sliver between them meshes into triangles folded over
// each other that the sewing cannot close. Every chord must give a closed
// mesh whose edges are each run once either way.
TEST_F(StepSolids, BallOfTwoHemispheresMeshesClosedAtEveryChord)
{
    ASSERT_EQ(Read(Fixture("two_hemispheres.stp")), 1000);
    ASSERT_EQ(breps.GetSize(), 1u);
    EXPECT_TRUE(Closed(context, breps[0]));
    double area = 0, volume = 0;
    Measure(breps[0], area, volume);
    double const r = 2;
    EXPECT_NEAR(volume, 4 * kPi * r * r * r / 3, 1e-9 * volume);
    EXPECT_NEAR(area, 4 * kPi * r * r, 1e-9 * area);
    // Both meridians run from pole to pole at one longitude of each face.
    GkTA<GkEdge*> edges(context);
    breps[0]->GetEdges(edges);
    ASSERT_EQ(edges.GetSize(), 2u);
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        GkTA<GkEdgeuse*> uses(context);
        edges[i]->GetEdgeuses(uses);
        for (unsigned long k = 0; k < uses.GetSize(); ++k) {
            GkBSplineCurve const* trim = uses[k]->GetUVTrimCurve();
            ASSERT_NE(trim, nullptr);
            double lowest = 1e300, highest = -1e300;
            for (unsigned long j = 0; j < trim->GetNumberControlPoints(); ++j) {
                GkVector3d p;
                double weight = 1;
                ASSERT_EQ(trim->GetControlPoint(GK_POINT_FORM_EUCLIDEAN, j, p, weight), 1000);
                lowest = std::fmin(lowest, p.x);
                highest = std::fmax(highest, p.x);
            }
            EXPECT_EQ(highest - lowest, 0.0) << "edge " << i << " use " << k;
        }
    }
    for (double fraction : {2e-3, 1e-3, 5e-4}) {
        SCOPED_TRACE(fraction);
        unsigned long open = 0, nonManifold = 0, sameWay = 0;
        Mesh(breps[0], open, nonManifold, fraction, &sameWay);
        EXPECT_EQ(open, 0u);
        EXPECT_EQ(nonManifold, 0u);
        EXPECT_EQ(sameWay, 0u);
    }
}

// A quarter of the northern half of a unit sphere (area pi/2), written as
// exporters get such a face wrong: the corner at the pole lies a tenth
// beside it, off both meridians, in the quadrant opposite the face, and the
// file's uncertainty is a thousandth. Both meridians then run past the pole
// to the corner and cross there; the face ends at the crossing, not at the
// corner. The shell of the one face is open, so the face is made from its
// model-space loop. The meridians' trims keep their longitude exactly into
// the pole, and the face meshes without a failure.
TEST_F(StepSolids, SphereCornerBesideThePoleEndsAtThePole)
{
    ASSERT_EQ(Read(Fixture("pole_corner_beside.stp")), 1000);
    ASSERT_EQ(breps.GetSize(), 1u);
    GkTA<GkFace*> faces(context);
    breps[0]->GetFaces(faces);
    ASSERT_EQ(faces.GetSize(), 1u);
    GkFaceuse* up = nullptr;
    GkFaceuse* other = nullptr;
    faces[0]->GetFaceuses(up, other);
    ASSERT_NE(up, nullptr);
    double area = 0, volume = 0;
    GkTA<GkVector3d> moments(context);
    ASSERT_EQ(faces[0]->ComputePreciseProperties(up->GetOrientation(), 1e-10, GkVector3d(0, 0, 0), 0.01, 0.0, area,
                                                 volume, moments),
              1000);
    EXPECT_NEAR(area, kPi / 2, 1e-9 * kPi / 2);
    GkTA<GkEdge*> edges(context);
    breps[0]->GetEdges(edges);
    ASSERT_EQ(edges.GetSize(), 3u);
    unsigned long meridians = 0;
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        GkBSplineCurve const* trim = edges[i]->GetEdgeuseOfFace(faces[0])->GetUVTrimCurve();
        ASSERT_NE(trim, nullptr);
        double lowest = 1e300, highest = -1e300;
        for (unsigned long j = 0; j < trim->GetNumberControlPoints(); ++j) {
            GkVector3d p;
            double weight = 1;
            ASSERT_EQ(trim->GetControlPoint(GK_POINT_FORM_EUCLIDEAN, j, p, weight), 1000);
            lowest = std::fmin(lowest, p.x);
            highest = std::fmax(highest, p.x);
        }
        // The equator runs along u; each meridian keeps its u to rounding.
        if (highest - lowest < 1.0) {
            ++meridians;
            EXPECT_LT(highest - lowest, 1e-9) << "edge " << i;
        }
    }
    EXPECT_EQ(meridians, 2u);
    unsigned long open = 0, nonManifold = 0;
    Mesh(breps[0], open, nonManifold);
    EXPECT_EQ(nonManifold, 0u);
}

// Balls whose meridian edges run through a pole: the seam split cuts their
// faces before the edges are cut at the poles, and only then do the faces
// get their parameter-space curves. Every edge use of every face must have
// one, and the surface at its two ends must be the edge's two ends.
TEST_F(StepSolids, EdgesThroughAPoleGetTrimsThatMeetTheirEnds)
{
    for (char const* name : {"quarter_ball.stp", "half_sphere.stp", "two_hemispheres.stp"}) {
        SCOPED_TRACE(name);
        for (unsigned long i = 0; i < breps.GetSize(); ++i)
            delete breps[i];
        breps.SetSize(0);
        ASSERT_EQ(Read(Fixture(name)), 1000);
        ASSERT_GE(breps.GetSize(), 1u);
        unsigned long uses = 0;
        for (unsigned long b = 0; b < breps.GetSize(); ++b) {
            GkTA<GkFace*> faces(context);
            breps[b]->GetFaces(faces);
            for (unsigned long f = 0; f < faces.GetSize(); ++f) {
                GkSurface const* surface = faces[f]->GetSurface();
                GkFaceuse const* up = faces[f]->GetUpwardFaceuse();
                ASSERT_NE(up, nullptr);
                GkTA<GkEdgeuse*> edgeuses(context);
                up->GetEdgeuses(edgeuses);
                for (unsigned long k = 0; k < edgeuses.GetSize(); ++k, ++uses) {
                    GkEdge const* edge = edgeuses[k]->GetEdge();
                    GkBSplineCurve const* trim = edgeuses[k]->GetUVTrimCurve();
                    ASSERT_NE(trim, nullptr) << "face " << f << " use " << k;
                    GkVector3d a, b2, A, B, P, Q;
                    ASSERT_EQ(trim->GetEnds(a, b2, nullptr, nullptr), 1000);
                    ASSERT_EQ(surface->EvaluatePoint(GkVector2d(a.x, a.y), A), 1000);
                    ASSERT_EQ(surface->EvaluatePoint(GkVector2d(b2.x, b2.y), B), 1000);
                    GkExtent1d const I = edge->GetInterval();
                    ASSERT_EQ(edge->GetCurve()->EvaluatePoint(I.GetMin(), P), 1000);
                    ASSERT_EQ(edge->GetCurve()->EvaluatePoint(I.GetMax(), Q), 1000);
                    double const reach = 2.0 * edge->GetTolerance() + 1e-9;
                    double const along = std::fmax((A - P).Length(), (B - Q).Length());
                    double const against = std::fmax((A - Q).Length(), (B - P).Length());
                    EXPECT_LT(std::fmin(along, against), reach) << "face " << f << " use " << k;
                }
            }
        }
        EXPECT_GT(uses, 0u);
    }
}
