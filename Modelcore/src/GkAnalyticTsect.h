#ifndef GKANALYTICTSECT_H
#define GKANALYTICTSECT_H

// Output-list helpers shared by the closed-form intersections of the analytic
// surfaces. Private to the kernel's sources.

#include "GkContext.h"
#include "GkCurve.h"
#include "GkExtent1d.h"
#include "GkLine.h"
#include "GkSurface.h"
#include "GkTArray.h"
#include "GkVector3d.h"

// Empties every output list the caller passed.
inline void my_EmptyLists(GkTA<GkCurve*>* curves, GkTA<GkCurve*>* uvCurves, GkTA<GkCurve*>* otherUVCurves,
                          GkTA<GkTsectCurveType>* types, GkTA<double>* values)
{
    if (curves)
        curves->ReSet();
    if (uvCurves)
        uvCurves->ReSet();
    if (otherUVCurves)
        otherUVCurves->ReSet();
    if (types)
        types->ReSet();
    if (values)
        values->ReSet();
}

// Deletes the curves made so far and empties the list: a declined or failed
// operation hands out none.
inline void my_DeleteCurves(GkTA<GkCurve*>* curves)
{
    if (!curves)
        return;
    for (unsigned long i = 0; i < curves->GetSize(); ++i)
        delete (*curves)[i];
    curves->ReSet();
}

// The parallel entries of every curve made so far: no parameter-space image,
// its kind and the gap between the surfaces along it.
inline void my_FillEntries(unsigned long n, GkTA<GkCurve*>* uvCurves, GkTA<GkCurve*>* otherUVCurves,
                           GkTA<GkTsectCurveType>* types, GkTA<double>* values, GkTsectCurveType type, double value)
{
    for (unsigned long i = 0; i < n; ++i) {
        if (uvCurves)
            uvCurves->Add(nullptr);
        if (otherUVCurves)
            otherUVCurves->Add(nullptr);
        if (types)
            types->Add(type);
        if (values)
            values->Add(value);
    }
}

// A single (touching) point, carried as a line of length zero.
inline GkCurve* my_PointCurve(const GkContext& context, const GkVector3d& point)
{
    return new (context) GkLine(point, GkVector3d(1.0, 0.0, 0.0), GkExtent1d(0.0, 1.0), 0.0, 3);
}

#endif
