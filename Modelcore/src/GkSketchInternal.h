#ifndef GKSKETCHINTERNAL_H
#define GKSKETCHINTERNAL_H

// Shared by the sketcher's sources: reports under the family's name and the
// one handler of its guarded members.

#include "gkos_error.h"

class GkSketchCurve;
class GkVector3d;

// The offset line of a curvature offset point (point type 5 or 8) inside its
// handle curve; 0 when the anchor or the side's tangent handle is missing.
int gksk_OffsetLine(const GkSketchCurve* handles, unsigned long offsetType, GkVector3d& linePoint,
                    GkVector3d& direction);

#define GK_SKETCH_REPORT(code) gkos_ErrorMessage((long)(code), "GkSketch", (unsigned long)__LINE__, (char const*)0)

// The guarded-member rule: whatever escapes the body is reported as an
// assertion and a failure, noted in the text sink, and passed on as 1001.
inline void gksk_Trap(unsigned long line)
{
    gkos_ErrorMessage(1005L, "GkSketch", line, "GK_ASSERT");
    gkos_ErrorMessage(1001L, "GkSketch", line, (char const*)0);
    gkos_WriteBuffer("Catch trap\n");
}

template <class F> auto gksk_Guarded(unsigned long line, F&& body) -> decltype(body())
{
    try {
        return body();
    } catch (...) {
        gksk_Trap(line);
        throw int(1001);
    }
}

// Destructors may not throw: they report the same way and carry on.
template <class F> void gksk_GuardedNoThrow(unsigned long line, F&& body) noexcept
{
    try {
        body();
    } catch (...) {
        gksk_Trap(line);
    }
}

#define GK_SKETCH_GUARDED(...) gksk_Guarded((unsigned long)__LINE__, [&]() __VA_ARGS__)

#endif
