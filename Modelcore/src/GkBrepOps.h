#ifndef GKBREPOPS_H
#define GKBREPOPS_H

// Shared by the B-rep modelling operations: their failures are reported under
// the B-rep's name, whichever source file they live in.

#include "GkFace.h"
#include "gkos_error.h"

inline long gkbrep_Report(long status, int line)
{
    gkos_ErrorMessage(status, "GkBrep", line, (unsigned short const*)0);
    return status;
}

// CreateTrimCurves over one loop of the face, or over all when none is
// given: a loop's curves depend on that loop alone, and asking for one loop
// at a time over a face of many holes must not redo all of them each time.
// On failure the candidates no edgeuse took are the caller's, who learns
// which they are through untaken when it asks.
long gkface_CreateTrimCurves(const GkFace* face, const GkLoop* only, int raiseTolerances,
                             const GkTA<GkBSplineCurve*>* candidates, const GkTA<GkOrTy>* orientations,
                             double& averageDeviation, double& maxDeviation, double& averageOffset,
                             double& maxOffset, double& averageGap, double& maxGap,
                             GkTA<GkBSplineCurve*>* untaken = nullptr);

// The face's trim curves made or matched, without the deviations.
inline long gkbrep_CreateTrimCurves(GkFace const* face, int tolerances, GkTA<GkBSplineCurve*> const* candidates,
                                    GkTA<GkOrTy> const* orientations, GkTA<GkBSplineCurve*>* untaken = nullptr)
{
    double deviation[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    return gkface_CreateTrimCurves(face, nullptr, tolerances, candidates, orientations, deviation[0], deviation[1],
                                   deviation[2], deviation[3], deviation[4], deviation[5], untaken);
}

#define GKBREP_OP_FAIL(status) return gkbrep_Report((status), __LINE__)
#define GKBREP_OP_ASSERT(condition)                                                                             \
    do {                                                                                                         \
        if (!(condition))                                                                                        \
            gkos_ErrorMessage(1005L, "GkBrep", __LINE__, "GK_ASSERT");                                           \
    } while (0)

#endif
