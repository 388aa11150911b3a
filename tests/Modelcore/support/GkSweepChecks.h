#ifndef GKSWEEPCHECKS_H
#define GKSWEEPCHECKS_H

// What every swept or primitive solid must be: sound pointers, a closed
// manifold, Euler's count, the expected volume and no B-rep left under edit.

#include "GkAttribute.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkFace.h"
#include "GkTArray.h"
#include "GkTess.h"
#include "GkVector3d.h"
#include "GkVertex.h"

#include "tessellation/support/TessCollect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace gktest {

struct SweepCounts {
    unsigned long faces, edges, vertices;
};

inline SweepCounts CountsOf(GkBrep const& brep)
{
    GkContext const& context = *brep.GetContext();
    GkTA<GkFace*> faces(context);
    GkTA<GkEdge*> edges(context);
    GkTA<GkVertex*> vertices(context);
    brep.GetFaces(faces);
    brep.GetEdges(edges);
    brep.GetVertices(vertices);
    return {faces.GetSize(), edges.GetSize(), vertices.GetSize()};
}

// The volume of the solid's mesh, cut to the chord height: curved faces come
// within about that (relative) of their closed form.
inline double VolumeOf(GkBrep const& brep, double chordHeight = 1e-4)
{
    double area = 0.0, volume = 0.0;
    GkVector3d centroid;
    EXPECT_EQ(1000, brep.ComputeProperties(GkVector3d(0, 0, 0), area, volume, centroid, nullptr, 0.0, 0.0,
                                           chordHeight, 0.0, 0.0));
    return volume;
}

// Area and volume integrated over the faces themselves (to 1e-12 relative),
// no mesh between: where the faces are exactly the closed form's surfaces,
// the answers are the closed form's to rounding.
struct PreciseMeasure {
    double area, volume;
};

inline PreciseMeasure PreciseOf(GkBrep const& brep)
{
    GkMassPropertyBehavior const behavior;
    double area = 0.0, volume = 0.0, mass = 0.0;
    GkTA<GkVector3d> moments(*brep.GetContext());
    EXPECT_EQ(1000, brep.ComputePreciseProperties(1e-12, GkVector3d(0, 0, 0), behavior, area, volume, mass, moments));
    return {area, std::fabs(volume)};
}

// The triangles of a copy of the B-rep meshed face by face at the chord height.
inline std::vector<TessTriangle> MeshOf(GkBrep const& source, double chordHeight, std::string const& name)
{
    GkContext const& context = *source.GetContext();
    GkBrep& brep = *new (context) GkBrep(source); // the mesher keeps what it sets up
    GkCurveTessDriver curve(0, chordHeight, 0.0, 0.0, 0.0001, 0);
    GkSurfaceTessDriver surface(chordHeight, 0.0, 0.0, 0.0, 0.001, 0.0);
    GkTess tess(context, curve, surface);
    TessCollector sink;
    int failed = -1;
    EXPECT_EQ(1000, tess.Phase1SetupBrep(&brep, failed, nullptr)) << name;
    EXPECT_EQ(0, failed) << name;
    GkTA<GkFace*> faces(context);
    brep.GetFaces(faces);
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        EXPECT_EQ(1000, tess.Phase2CreateFacePolygons(faces[i])) << name;
        EXPECT_EQ(1000, tess.OutputFacePolygons(faces[i], sink)) << name;
        tess.Phase3DeleteFacePolygons(faces[i]);
    }
    EXPECT_EQ(1000, sink.CompletedPolygonOutput()) << name;
    return sink.triangles;
}

// The solid meshed face by face at the chord height: every triangle side is
// met by exactly one other, and the mesh's volume is the solid's. The mesher
// keeps the B-rep it sets up, so it is given a copy.
inline void ExpectWatertight(GkBrep const& solid, double chordHeight, double volume, double volumeTolerance,
                             std::string const& name)
{
    std::vector<TessTriangle> const triangles = MeshOf(solid, chordHeight, name);
    TessSides const sides = CheckSides(triangles);
    EXPECT_EQ(0, sides.unpaired) << name;
    EXPECT_EQ(0, sides.doubled) << name;
    EXPECT_NEAR(volume, std::fabs(Volume(triangles)), volumeTolerance) << name;
}

// A closed solid of genus 0 with single-loop faces: V - E + F = 2.
inline void ExpectClosedSolid(GkBrep const& brep, double volume, double volumeTolerance, std::string const& name)
{
    EXPECT_EQ(1000, brep.ValidatePointers()) << name;
    EXPECT_EQ(0, brep.GetEditInProgress()) << name;
    EXPECT_EQ(1, brep.IsManifoldSolid()) << name;
    GkTA<GkEdge*> lamina(*brep.GetContext());
    brep.GetLaminaEdges(lamina);
    EXPECT_EQ(0u, lamina.GetSize()) << name;
    SweepCounts const c = CountsOf(brep);
    EXPECT_EQ(2, (long)c.vertices - (long)c.edges + (long)c.faces) << name;
    EXPECT_NEAR(volume, VolumeOf(brep), volumeTolerance) << name;
    ExpectWatertight(brep, 1e-3, volume, std::fmax(volumeTolerance, 1e-3 * volume), name);
}

// A closed manifold of the genus (V - E + F = 2 - 2 genus) with curved
// faces of radius at least the given one: its volume measured at a chord of
// 2e-4 radius (within about 1.5 chords / radius), its mesh at 2e-3 radius
// watertight and within about 2 chords / radius of it. The mesher closes a pole or an apex with triangles of no
// area (two corners at the point); they cover nothing and are left out.
inline void ExpectClosedRoundSolid(GkBrep const& brep, int genus, double volume, double radius,
                                   std::string const& name)
{
    EXPECT_EQ(1000, brep.ValidatePointers()) << name;
    EXPECT_EQ(0, brep.GetEditInProgress()) << name;
    EXPECT_EQ(1, brep.IsManifoldSolid()) << name;
    GkTA<GkEdge*> lamina(*brep.GetContext());
    brep.GetLaminaEdges(lamina);
    EXPECT_EQ(0u, lamina.GetSize()) << name;
    SweepCounts const c = CountsOf(brep);
    EXPECT_EQ(2 - 2 * genus, (long)c.vertices - (long)c.edges + (long)c.faces) << name;
    EXPECT_NEAR(volume, VolumeOf(brep, 2e-4 * radius), 5e-4 * volume) << name;
    std::vector<TessTriangle> triangles;
    for (TessTriangle const& t : MeshOf(brep, 2e-3 * radius, name))
        if (!(Key(t.p[0]) == Key(t.p[1]) || Key(t.p[1]) == Key(t.p[2]) || Key(t.p[2]) == Key(t.p[0])))
            triangles.push_back(t);
    TessSides const sides = CheckSides(triangles);
    EXPECT_EQ(0, sides.unpaired) << name;
    EXPECT_EQ(0, sides.doubled) << name;
    EXPECT_NEAR(volume, std::fabs(Volume(triangles)), 6e-3 * volume) << name;
}

// The first two values of an element's sweep tag, or (-1, -1) without one.
inline std::pair<long, long> TagOf(GkAObject const* object)
{
    GkAttribute* tag = object ? object->FindAttribute(106) : nullptr;
    if (!tag || !tag->GetLongElementsAddress())
        return {-1, -1};
    return {tag->GetLongElementsAddress()[0], tag->GetLongElementsAddress()[1]};
}

} // namespace gktest

#endif
