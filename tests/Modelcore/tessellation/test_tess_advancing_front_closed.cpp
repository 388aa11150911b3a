// Advancing-front meshing of closed solids of curved faces gives closed
// polygon B-reps: no face is given up because a piece of its remeshing
// cannot be made (a side that would leave the face at a corner, an apex
// found at an existing vertex for one corner only); such a piece is set
// aside as one that is not free.

#include "support/GkPolyFixtures.h"

#include "GkAxis2Placement.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkPoly.h"
#include "GkPrimitiveCreation.h"
#include "GkRegion.h"
#include "support/GkSolidFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {

double const pi = 3.141592653589793;

// A cylinder of radius 0.6 and height 3.1 standing, tilted, far from the
// origin.
GkBrep* FarCylinder(GkContext const& context)
{
    GkBrep* brep = new (context) GkBrep;
    brep->SetTolerance(1e-9);
    GkPrimitiveCreation builder(brep->GetInfiniteRegion(), 0);
    double const t = 0.6;
    GkAxis2Placement placement;
    placement.SetCanonical(GkVector3d(1e4, -2e4, 3e4), GkVector3d(std::cos(t), std::sin(t), 0),
                           GkVector3d(-std::sin(t) * std::cos(t), std::cos(t) * std::cos(t), std::sin(t)));
    if (builder.CreateCone(3.1, 0.6, 0.6, 0.0, 360.0, placement) != 1000) {
        delete brep;
        return nullptr;
    }
    return brep;
}

TEST(TessAdvancingFrontClosed, CurvedSolidsMeshIntoClosedPolygonBreps)
{
    struct Case {
        const char* name;
        std::function<GkBrep*(GkContext const&)> make;
        double area;
    } const cases[] = {
        {"B-spline torus", [](GkContext const& c) { return gktest::bsplineTorus(c, 20); },
         4.0 * pi * pi * 3.0 * 1.0},
        {"far cylinder", FarCylinder, 2.0 * pi * 0.6 * 3.1 + 2.0 * pi * 0.36},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        GkContext context(1000, 200, 200, 200);
        std::unique_ptr<GkBrep> brep(c.make(context));
        ASSERT_TRUE(brep);
        GkExtent3d box;
        brep->CalculateBoundingBox(box, 0);
        double const diagonal = (box.GetMax() - box.GetMin()).Length();
        int failed = -1;
        GkPolyBrep* raw = nullptr;
        unsigned long sewn = 0;
        // The edge length leads; the chord is one a host would pass.
        ASSERT_EQ(1000, Brep_to_PolyBrep_Conversion(context, brep.get(), 0.01 * diagonal, 0.0, 0.05 * diagonal, 0.0,
                                                    1, 0, failed, raw, sewn));
        std::unique_ptr<GkPolyBrep> poly(raw);
        ASSERT_TRUE(poly);
        EXPECT_EQ(0, failed);
        EXPECT_EQ(0u, polyfix::Count(poly.get(), context).lamina);
        // Inscribed: a little short of the solid's area.
        GkTA<GkPolyFace*> faces(context);
        poly->GetPolyFaces(faces);
        double area = 0.0;
        for (unsigned long i = 0; i < faces.GetSize(); ++i) {
            GkTA<GkPolyEdge*> loop(context);
            faces[i]->GetPolyEdges(loop);
            for (unsigned long k = 2; k < loop.GetSize(); ++k)
                area += 0.5 * ((loop[k - 1]->GetStartPoint() - loop[0]->GetStartPoint()) *
                               (loop[k]->GetStartPoint() - loop[0]->GetStartPoint()))
                                  .Length();
        }
        EXPECT_LT(area, c.area * (1.0 + 1e-9));
        EXPECT_GT(area, 0.99 * c.area);
    }
}

} // namespace
