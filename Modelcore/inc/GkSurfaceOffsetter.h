#ifndef GKSURFACEOFFSETTER_H
#define GKSURFACEOFFSETTER_H

// Explicit B-spline approximations of an exact (implicit) offset surface.
// Fillet-like bases are rebuilt section by section and skinned; any other
// base is brought to bicubic Bezier patches whose nets are refitted to the
// offset, splitting the spans that deviate. A routine that declines answers
// 1000 with an empty result: callers test the list, not only the status.

#include "GkSurfaceEnums.h"
#include "GkTArray.h"

class GkBSplineSurface;
class GkContext;
class GkOffsetSurface;
class GkSurface;

class GkSurfaceOffsetter {
public:
    // The offset surface is borrowed and must outlive the offsetter. Its base
    // is read as a B-spline surface.
    explicit GkSurfaceOffsetter(const GkOffsetSurface* offset);
    ~GkSurfaceOffsetter();

    // Empties result and appends at most one B-spline surface (the caller's)
    // that keeps the offset distance within the tolerance, refining at most
    // maxIterations times. 1006 without an offset surface.
    long CreateOffsetWithPolygon(const GkContext& context, double tolerance, unsigned long maxIterations,
                                 GkTA<GkSurface*>& result) const;
    // The route for fillet-like bases: offset sections at chosen parameters
    // of the given direction, skinned between two interpolated rails. kind is
    // the section kind of the fillet test; constancy is not read. 1001
    // without a report when no circle fits the ends or the passes run out.
    long CreateFilletSurfaceOffset(const GkContext& context, double tolerance, unsigned long kind,
                                   unsigned long constancy, GkSurfParamType direction, unsigned long maxIterations,
                                   GkTA<GkSurface*>& result) const;
    // Collapses the boundary control lines of the approximation that run
    // through a pole of the base at its minimum or maximum corner.
    long FixDegeneracy(GkBSplineSurface* surface) const;

    GkSurfaceOffsetter(const GkSurfaceOffsetter&) = delete;
    GkSurfaceOffsetter& operator=(const GkSurfaceOffsetter&) = delete;

private:
    const GkOffsetSurface* m_pOffset;
};

#endif
