// Advancing-front meshing without a target edge length: the remesher grows
// no rows and the face is cut from its boundary points alone. Where that
// leaves the surface (a torus cut from its seam polygon) the face is refused,
// not handed back as a mesh; where the boundary points suffice (planes, the
// rulings of a cylinder) the mesh is made as before.

#include "support/GkPolyFixtures.h"

#include "GkAxis2Placement.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkPoly.h"
#include "GkPrimitiveCreation.h"
#include "GkRegion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace tess_front_target {
namespace {

double const pi = 3.141592653589793;

enum Kind { kBox, kCylinder, kTorus };

GkBrep* Solid(GkContext const& context, Kind kind)
{
    GkBrep* brep = new (context) GkBrep;
    brep->SetTolerance(1e-9);
    GkPrimitiveCreation builder(brep->GetInfiniteRegion(), 0);
    GkAxis2Placement placement;
    placement.SetCanonical(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0));
    long const status = kind == kBox        ? builder.CreateBox(1.7, 0.31, 2.9, placement)
                        : kind == kCylinder ? builder.CreateCone(3.1, 0.6, 0.6, 0.0, 360.0, placement)
                                            : builder.CreateTorus(2.3, 0.7, 0.0, 360.0, placement);
    if (status != 1000) {
        delete brep;
        return nullptr;
    }
    return brep;
}

// The volume enclosed by the polygons (divergence theorem over fans).
double Volume(GkContext const& context, GkPolyBrep const& poly)
{
    GkTA<GkPolyFace*> faces(context);
    poly.GetPolyFaces(faces);
    double volume = 0.0;
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        GkTA<GkPolyEdge*> loop(context);
        faces[i]->GetPolyEdges(loop);
        GkVector3d const a = loop[0]->GetStartPoint();
        for (unsigned long k = 2; k < loop.GetSize(); ++k)
            volume += a.Dot(loop[k - 1]->GetStartPoint() * loop[k]->GetStartPoint()) / 6.0;
    }
    return volume;
}

TEST(TessAdvancingFrontTarget, NoTargetLengthRefusesAFaceItsBoundaryCannotMesh)
{
    struct Case {
        const char* name;
        Kind kind;
        double maxEdgeFactor; // of the box diagonal; 0: none
        long status;
        double volume; // expected when meshed
        double least;  // the share of it the mesh encloses at least
    } const cases[] = {
        // Cut from its seam polygon the torus encloses 1.5 of 22.2.
        {"torus, no target length", kTorus, 0.0, 1001, 0.0, 0.0},
        // The quads' sides, not the chord, set the sag here.
        {"torus, target length", kTorus, 0.05, 1000, 2.0 * pi * pi * 2.3 * 0.7 * 0.7, 0.85},
        {"box, no target length", kBox, 0.0, 1000, 1.7 * 0.31 * 2.9, 1.0 - 1e-9},
        // Within the chord: short by at most about chord times area.
        {"cylinder, no target length", kCylinder, 0.0, 1000, pi * 0.36 * 3.1, 0.995},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        GkContext context(1000, 200, 200, 200);
        std::unique_ptr<GkBrep> brep(Solid(context, c.kind));
        ASSERT_TRUE(brep);
        GkExtent3d box;
        brep->CalculateBoundingBox(box, 0);
        double const diagonal = (box.GetMax() - box.GetMin()).Length();
        double const chord = 1e-3 * diagonal;
        int failed = -1;
        GkPolyBrep* raw = nullptr;
        unsigned long sewn = 0;
        EXPECT_EQ(c.status, Brep_to_PolyBrep_Conversion(context, brep.get(), chord, 0.0, c.maxEdgeFactor * diagonal,
                                                        0.0, 1, 0, failed, raw, sewn));
        std::unique_ptr<GkPolyBrep> poly(raw);
        if (c.status != 1000) {
            EXPECT_FALSE(poly);
            EXPECT_EQ(1, failed);
            continue;
        }
        ASSERT_TRUE(poly);
        EXPECT_EQ(0, failed);
        EXPECT_EQ(0u, polyfix::Count(poly.get(), context).lamina);
        // Inscribed.
        EXPECT_LT(Volume(context, *poly), c.volume * (1.0 + 1e-9));
        EXPECT_GT(Volume(context, *poly), c.volume * c.least);
    }
}

} // namespace
} // namespace tess_front_target
