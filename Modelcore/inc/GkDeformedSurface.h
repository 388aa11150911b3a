#ifndef GKDEFORMEDSURFACE_H
#define GKDEFORMEDSURFACE_H

// A base surface mapped point by point through a space deformer. The deformer
// is not owned and may be shared. A deformed surface can be neither
// transformed nor mirrored (the defaults answer 1001); its offset is an
// offset surface around it.

#include "GkSurface.h"

class GkBSplineSurface;
class GkSpaceDeformer;

class GkDeformedSurface : public GkSurface {
public:
    // Deformer, base, owns-base flag.
    GkDeformedSurface(GkSpaceDeformer* deformer, GkSurface& base, int ownsBase);

    // ---- overrides, in slot order -------------------------------------------
    virtual ~GkDeformedSurface();
    virtual long GetType() const;
    virtual int IsKindOf(long id) const;
    virtual void Dump() const;
    virtual long Copy(const GkContext& context, GkSurface*& copy) const;
    virtual long Evaluate(const GkVector2d& uv, unsigned long uOrder, unsigned long vOrder, int sideU, int sideV,
                          int triangular, GkVector3d* derivs) const;
    virtual long EvaluateSimple(const GkVector2d& uv, unsigned long uOrder, unsigned long vOrder, int sideU,
                                int sideV, int triangular, GkVector3d* derivs) const;
    virtual long EvaluatePoint(const GkVector2d& uv, GkVector3d& point) const;
    virtual unsigned long GetDegree(GkSurfParamType direction) const;
    virtual long GetKnots(GkSurfParamType direction, GkTA<double>& knots, GkTA<unsigned long>* multiplicities) const;
    virtual GkExtent2d GetNaturalUVDomain() const;
    virtual long Reverse(GkSurfParamType direction);
    virtual long SplitAt(const GkContext& context, double value, GkSurfParamType direction, GkSurface*& first,
                         GkSurface*& second);
    virtual long SwapUV();
    virtual long TrimWithDomain(GkExtent2d& domain);

    long EvaluateGeneral(int simple, const GkVector2d& uv, unsigned long uOrder, unsigned long vOrder, int sideU,
                         int sideV, int triangular, GkVector3d* derivs) const;
    // 1 when the deformer's recorded largest displacement exceeds tolerance.
    int CheckDeformationMagnitude(double tolerance) const;

    GkSpaceDeformer* GetDeformer() const { return m_pDeformer; }
    GkSurface* GetBaseSurface() const { return m_pBase; }
    GkBSplineSurface* GetExtendedBaseSurface() const { return m_pExtendedBase; }
    int GetOwnsBase() const { return m_bOwnsBase; }
    void SetAllowExtension(int allow) { m_bAllowExtension = allow; }
    int GetAllowExtension() const { return m_bAllowExtension; }
    // This surface's own record of displacements (see CheckDeformationMagnitude).
    GkVector3d GetMaxDeform() const { return m_vMaxDeform; }

private:
    // The surface and domain an evaluation uses; the parameter is brought
    // into the domain or the base extended to reach it.
    long ChooseEvaluation(int forPoint, GkVector2d& uv, const GkSurface*& surface, GkExtent2d& domain) const;
    // The deformed image of a base point, recorded by the deformer and here.
    GkVector3d Deform(const GkVector3d& point) const;

    GkSpaceDeformer* m_pDeformer;
    int m_bAllowExtension;
    int m_bOwnsBase;
    GkSurface* m_pBase;
    // Grown by the const evaluations on demand.
    mutable GkBSplineSurface* m_pExtendedBase;
    int m_bPeriodicU;
    int m_bPeriodicV;
    // The largest displacement per axis of this surface's own evaluations
    // since it was made; the deformer's record is shared by all its users.
    mutable GkVector3d m_vMaxDeform;
};

#endif
