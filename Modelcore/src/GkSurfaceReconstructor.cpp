#include "GkSurfaceReconstructor.h"

// Samples are moved and cleared as bytes by the record arrays: the record
// must stay a plain block of doubles.
static_assert(sizeof(GkSurfacePointData) == 4 * sizeof(GkVector3d) + sizeof(GkVector2d),
              "GkSurfacePointData layout");

GkSurfacePointData::GkSurfacePointData()
    : P(0.0, 0.0, 0.0), Pu(0.0, 0.0, 0.0), Pv(0.0, 0.0, 0.0), Puv(0.0, 0.0, 0.0), UV(0.0, 0.0)
{
}

GkSurfacePointData::GkSurfacePointData(const GkSurfacePointData& other)
    : P(other.P), Pu(other.Pu), Pv(other.Pv), Puv(other.Puv), UV(other.UV)
{
}
