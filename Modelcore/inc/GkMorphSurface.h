#ifndef GKMORPHSURFACE_H
#define GKMORPHSURFACE_H

// The morph surface tool: moves a surface onto curves. It holds a context, the
// blend sections it owns and its numeric settings; the morph itself does no work.

#include "GkBlendSurface.h"
#include "GkTArray.h"
#include "GkVector3d.h"

class GkBSplineCurve;
class GkContext;
class GkCurve;
class GkSurface;

class GkMorphSurface : public GkAdvancedSurfacing {
public:
    // context, the four base values in order, a count that is not used, a size
    // (raised to the first base value when that is larger).
    GkMorphSurface(const GkContext& context, double value1, double value2, double value3, double value4,
                   int count, double size);
    // Deletes every owned section together with its parameter-space curve.
    virtual ~GkMorphSurface();

    GkMorphSurface(const GkMorphSurface&) = delete;
    GkMorphSurface& operator=(const GkMorphSurface&) = delete;

    // Changes nothing, the results included, and answers 1000.
    long MoveSurfaceToCurves(GkSurface* surface, GkTA<GkCurve*>& curves, GkTA<GkVector3d>& vectors1,
                             GkTA<GkVector3d>& vectors2, GkSurface*& resultSurface,
                             GkTA<GkBSplineCurve*>& resultCurves);

    const GkContext* GetContext() const { return m_pContext; }
    GkTA<GkBlendSection*>& GetSections() { return m_aSections; }
    double GetSize() const { return m_dSize; }

private:
    const GkContext* m_pContext;
    GkTA<GkBlendSection*> m_aSections;
    double m_dSize;
    int m_iSetting1;
    int m_iSetting2;
    int m_iSetting3;
    int m_iSetting4;
    int m_iSetting5;
    int m_iSetting6;
    void* m_pSetting;
    double m_dFactor1;
    double m_dFactor2;
    GkVector3d m_vDirection;
};

#endif
