#ifndef GKOFFSETSURFACE_H
#define GKOFFSETSURFACE_H

// The surface at a signed distance along the unit normal (Su x Sv made unit)
// of a base surface. It evaluates from its base and keeps no net; it can be
// made on the stack (OnStack) around a borrowed base. Outside the base's
// natural domain it clamps the parameter, or, when extension is allowed,
// extends the base on demand into a B-spline surface of its own.

#include "GkSurface.h"

class GkBSplineSurface;

class GkOffsetSurface : public GkSurface {
public:
    // Distance, base, owns-base flag.
    GkOffsetSurface(double distance, GkSurface& base, int ownsBase);

    // ---- overrides, in slot order -------------------------------------------
    virtual ~GkOffsetSurface();
    virtual long GetType() const;
    virtual int IsKindOf(long id) const;
    virtual void Dump() const;
    virtual long Copy(const GkContext& context, GkSurface*& copy) const;
    virtual long CreateMirrorSurface(const GkContext& context, const GkAxis2Placement& mirror,
                                     GkSurface*& result) const;
    virtual long CreateOffsetSurface(const GkContext& context, double distance, double tolerance,
                                     GkTA<GkSurface*>& results) const;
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
    virtual long Transform(const GkAxis2Placement& placement, const GkVector3d* scale);
    virtual long TrimWithDomain(GkExtent2d& domain);

    // Point and partial derivatives; simple non-zero asks the base through
    // its EvaluateSimple. Results in the layout of Evaluate.
    long EvaluateGeneral(int simple, const GkVector2d& uv, unsigned long uOrder, unsigned long vOrder, int sideU,
                         int sideV, int triangular, GkVector3d* derivs) const;

    GkSurface* GetBaseSurface() const { return m_pBase; }
    GkBSplineSurface* GetExtendedBaseSurface() const { return m_pExtendedBase; }
    double GetOffsetDistance() const { return m_dDistance; }
    void SetOffsetDistance(double distance) { m_dDistance = distance; }
    void SetAllowExtension(int allow) { m_bAllowExtension = allow; }
    int GetAllowExtension() const { return m_bAllowExtension; }
    int GetOwnsBase() const { return m_bOwnsBase; }
    // The previous base is not deleted here; the caller disposes of it.
    void SetBaseSurface(GkSurface* base);

private:
    // Finds, once, whether the base closes on itself in u and v (-1: not yet).
    void ResolvePeriodicity() const;
    // The surface, summed distance, domain and parameter an evaluation uses.
    long ChooseEvaluation(int forPoint, GkVector2d& uv, const GkSurface*& surface, double& distance,
                          GkExtent2d& domain) const;

    double m_dDistance;
    int m_bAllowExtension;
    int m_bOwnsBase;
    GkSurface* m_pBase;
    // Grown by the const evaluations on demand.
    mutable GkBSplineSurface* m_pExtendedBase;
    int m_bPeriodicU;
    int m_bPeriodicV;
};

#endif
