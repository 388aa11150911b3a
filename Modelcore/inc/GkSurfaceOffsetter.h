#ifndef GKSURFACEOFFSETTER_H
#define GKSURFACEOFFSETTER_H

// Approximation of an exact offset surface by B-spline surfaces. The
// approximation itself comes with the offsets of solids; until then the
// offsetter makes none and says so by an empty result.

#include "GkTArray.h"

class GkContext;
class GkOffsetSurface;
class GkSurface;

class GkSurfaceOffsetter {
public:
    // The offset surface is borrowed and must outlive the offsetter.
    explicit GkSurfaceOffsetter(GkOffsetSurface* offset);
    ~GkSurfaceOffsetter();

    // Empties surfaces and fills it with B-spline surfaces within the
    // tolerance of the bound offset; 1000 with an empty array when no
    // approximation is made, 1006 without a bound offset surface.
    long CreateOffsetWithPolygon(const GkContext& context, double tolerance, unsigned long count,
                                 GkTA<GkSurface*>& surfaces);

    GkSurfaceOffsetter(const GkSurfaceOffsetter&) = delete;
    GkSurfaceOffsetter& operator=(const GkSurfaceOffsetter&) = delete;

private:
    GkOffsetSurface* m_pOffset;
};

#endif
