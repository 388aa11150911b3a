#ifndef FEATURECHECKS_H
#define FEATURECHECKS_H

// A closed solid whose faces may have holes and whose shell may have handles.

#include "support/GkSweepChecks.h"

#include "GkLoopuse.h"

namespace gktest {

// Euler-Poincare for one closed shell of the given genus, faces with holes.
inline void ExpectClosedOfGenus(GkBrep const& brep, long genus, double volume, double tolerance, char const* name)
{
    EXPECT_EQ(1000, brep.ValidatePointers()) << name;
    EXPECT_EQ(0, brep.GetEditInProgress()) << name;
    EXPECT_EQ(1, brep.IsManifoldSolid()) << name;
    GkTA<GkEdge*> lamina(*brep.GetContext());
    brep.GetLaminaEdges(lamina);
    EXPECT_EQ(0u, lamina.GetSize()) << name;
    GkTA<GkFace*> faces(*brep.GetContext());
    brep.GetFaces(faces);
    long loops = 0;
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        GkTA<GkLoopuse*> uses(*brep.GetContext());
        faces[i]->GetUpwardLoopuses(uses);
        loops += (long)uses.GetSize();
    }
    SweepCounts const c = CountsOf(brep);
    EXPECT_EQ(2 * (1 - genus), (long)c.vertices - (long)c.edges + 2 * (long)c.faces - loops) << name;
    EXPECT_NEAR(volume, VolumeOf(brep), tolerance) << name;
    ExpectWatertight(brep, 1e-3, volume, std::fmax(tolerance, 1e-3 * volume), name);
}

} // namespace gktest

#endif
