// Precise mass properties of a read B-rep as the file measurements take them:
// a solid whole, with the default counting (the sides against the void); a
// sheet bounds no region, so its faces are measured one by one, once each
// (their upward side), as the peer's surface properties count them. What the
// integration builds stays on the faces, as a later tessellation finds it.
#pragma once

#include "GkBrep.h"
#include "GkContext.h"
#include "GkExtent3d.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkRegion.h"
#include "GkTArray.h"

#include <cmath>

namespace gkbench {

inline bool IsSolid(GkContext const& context, GkBrep const* brep)
{
    GkTA<GkRegion*> regions(context);
    brep->GetRegions(regions);
    for (unsigned long i = 0; i < regions.GetSize(); ++i)
        if (!regions[i]->IsVoid())
            return true;
    return false;
}

struct PreciseMass {
    double area = 0.0;
    double volume = 0.0;
    unsigned long failed = 0; // solids or sheet faces that did not integrate
};

// Adds the B-rep's area (and a solid's volume) at the given accuracy.
inline void AddPreciseMass(GkContext const& context, GkBrep* brep, bool solid, double accuracy, PreciseMass& mass)
{
    if (solid) {
        GkMassPropertyBehavior behavior;
        double area = 0, volume = 0, weight = 0;
        GkTA<GkVector3d> moments(context);
        if (brep->ComputePreciseProperties(accuracy, GkVector3d(0, 0, 0), behavior, area, volume, weight,
                                           moments) != 1000) {
            ++mass.failed;
            return;
        }
        mass.area += area;
        mass.volume += volume;
        return;
    }
    GkExtent3d b;
    brep->CalculateBoundingBox(b, 0);
    GkVector3d const size = b.GetSize();
    double const h = std::fmax(size.x, std::fmax(size.y, size.z));
    GkTA<GkFace*> faces(context);
    brep->GetFaces(faces);
    for (unsigned long j = 0; j < faces.GetSize(); ++j) {
        GkFaceuse* up = nullptr;
        GkFaceuse* other = nullptr;
        faces[j]->GetFaceuses(up, other);
        double area = 0, volume = 0;
        GkTA<GkVector3d> moments(context);
        if (!up || faces[j]->ComputePreciseProperties(up->GetOrientation(), accuracy, GkVector3d(0, 0, 0),
                                                      h * h / 100.0, 0.0, area, volume, moments) != 1000) {
            ++mass.failed;
            continue;
        }
        mass.area += area;
    }
}

} // namespace gkbench
