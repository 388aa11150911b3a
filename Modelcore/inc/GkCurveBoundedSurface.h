#ifndef GKCURVEBOUNDEDSURFACE_H
#define GKCURVEBOUNDEDSURFACE_H

// A surface with boundary loops: for each loop a composite curve in model
// space and the parallel composite in the surface's parameter space. The
// object owns the surface, both arrays and every curve in them.

#include "GkSurface.h"

class GkBrep;
class GkFace;

class GkCurveBoundedSurface : public GkSurface {
public:
    // Surface, model-space loops and parameter-space loops (either may be
    // null), implicit-outer flag. The surface and the curves pass to the object.
    GkCurveBoundedSurface(GkSurface& surface, const GkTA<GkCurve*>* loops3d, const GkTA<GkCurve*>* loopsUV,
                          int implicitOuter);

    // ---- overrides, in slot order -------------------------------------------
    virtual ~GkCurveBoundedSurface();
    virtual long GetType() const;
    virtual int IsKindOf(long id) const;
    virtual void Dump() const;
    virtual void DrawUV(unsigned long uCount, unsigned long vCount) const;

    // Drops every model-space piece onto the surface.
    long CreateParameterSpaceRep();
    // A face of the surface in the B-rep, bounded by the loops.
    long CreateTrimmedSurfaceInBrep(GkBrep* brep, GkFace*& face);

    GkSurface* GetSurface() const { return m_pSurface; }
    GkTA<GkCurve*>* GetModelSpaceLoops() const { return m_pLoops3d; }
    GkTA<GkCurve*>* GetParameterSpaceLoops() const { return m_pLoopsUV; }
    int GetImplicitOuter() const { return m_bImplicitOuter; }

private:
    GkSurface* m_pSurface;
    GkTA<GkCurve*>* m_pLoops3d;
    GkTA<GkCurve*>* m_pLoopsUV;
    int m_bImplicitOuter;
};

#endif
