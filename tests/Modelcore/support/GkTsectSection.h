#ifndef GKTSECTSECTION_H
#define GKTSECTSECTION_H

// The result lists of one surface/surface intersection call (curves, the UV
// curves of both surfaces, kinds and gaps) with the fallback flag, freed with
// it. Shared by the closed-form intersection tests.

#include "GkContext.h"
#include "GkCurve.h"
#include "GkSurface.h"
#include "GkTArray.h"

struct Section {
    explicit Section(const GkContext& ctx) : curves(ctx), uv(ctx), otherUV(ctx), types(ctx), values(ctx) {}
    ~Section()
    {
        for (unsigned long i = 0; i < curves.GetSize(); ++i)
            delete curves[i];
        for (unsigned long i = 0; i < uv.GetSize(); ++i)
            delete uv[i];
        for (unsigned long i = 0; i < otherUV.GetSize(); ++i)
            delete otherUV[i];
    }
    Section(const Section&) = delete;
    Section& operator=(const Section&) = delete;
    GkTA<GkCurve*> curves;
    GkTA<GkCurve*> uv;
    GkTA<GkCurve*> otherUV;
    GkTA<GkTsectCurveType> types;
    GkTA<double> values;
    int fallback = -1;
};

#endif
