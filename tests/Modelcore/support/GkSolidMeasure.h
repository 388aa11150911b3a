#ifndef GKSOLIDMEASURE_H
#define GKSOLIDMEASURE_H

// What a test asks of a solid a modelling operation made: its face and
// lamina-edge counts and its precise volume and area.

#include "GkBrep.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkFace.h"

#include <cmath>

namespace gktest {

struct SolidMeasure {
    unsigned long faces = 0, lamina = 0;
    double volume = 0.0, area = 0.0;
    long status = 0; // of the precise properties
};

inline SolidMeasure MeasureSolid(GkBrep* brep, double accuracy = 1e-9)
{
    SolidMeasure m;
    GkContext const& ctx = *brep->GetContext();
    GkTA<GkFace*> faces(ctx);
    brep->GetFaces(faces);
    m.faces = faces.GetSize();
    GkTA<GkEdge*> lamina(ctx);
    brep->GetLaminaEdges(lamina);
    m.lamina = lamina.GetSize();
    GkMassPropertyBehavior behavior;
    double mass = 0.0;
    GkTA<GkVector3d> moments(ctx);
    m.status = brep->ComputePreciseProperties(accuracy, GkVector3d(0, 0, 0), behavior, m.area, m.volume, mass,
                                              moments);
    m.volume = std::fabs(m.volume);
    return m;
}

} // namespace gktest

#endif
