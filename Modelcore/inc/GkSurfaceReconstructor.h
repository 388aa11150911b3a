#ifndef GKSURFACERECONSTRUCTOR_H
#define GKSURFACERECONSTRUCTOR_H

// The surface reconstructor's sample record: one sampled point of a surface
// with the derivatives that shape the Hermite patches around it.

#include "GkVector2d.h"
#include "GkVector3d.h"

class GkSurfacePointData {
public:
    GkVector3d P;   // the surface point
    GkVector3d Pu;  // first partial derivative in u
    GkVector3d Pv;  // first partial derivative in v
    GkVector3d Puv; // mixed second partial derivative
    GkVector2d UV;  // the sample's parameters in the surface's natural domain

    // A default sample is all zeros.
    GkSurfacePointData();
    // Copies every member in order; record arrays hand samples out by value
    // through it.
    GkSurfacePointData(const GkSurfacePointData& other);
    GkSurfacePointData& operator=(const GkSurfacePointData& other) = default;
};

#endif
