// Advancing-front meshing of a closed solid of curved faces gives a closed
// polygon B-rep: no face is given up because a side of a piece would have to
// leave the face at one of its corners.

#include "GkBrep.h"
#include "GkContext.h"
#include "GkPoly.h"
#include "support/GkSolidFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

TEST(TessAdvancingFrontClosed, ABSplineTorusMeshesIntoAClosedPolygonBrep)
{
    GkContext context(1000, 200, 200, 200);
    std::unique_ptr<GkBrep> brep(gktest::bsplineTorus(context, 20));
    ASSERT_TRUE(brep);
    int failed = -1;
    GkPolyBrep* raw = nullptr;
    unsigned long sewn = 0;
    // The edge length leads; the chord and the angle are those a host would pass.
    ASSERT_EQ(1000, Brep_to_PolyBrep_Conversion(context, brep.get(), 0.115, 0.0, 0.05 * 11.5, 0.0, 1, 0, failed,
                                                raw, sewn));
    std::unique_ptr<GkPolyBrep> poly(raw);
    ASSERT_TRUE(poly);
    EXPECT_EQ(0, failed);
    GkTA<GkPolyEdge*> edges(context);
    poly->GetPolyEdges(edges);
    unsigned long open = 0;
    for (unsigned long i = 0; i < edges.GetSize(); ++i)
        open += edges[i]->IsLamina() ? 1 : 0;
    EXPECT_EQ(0u, open);
    // Inscribed in the torus of radii 3 and 1: a little short of its area.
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
    double const exact = 4.0 * 3.141592653589793 * 3.141592653589793 * 3.0 * 1.0;
    EXPECT_LT(area, exact);
    EXPECT_GT(area, 0.99 * exact);
}

} // namespace
