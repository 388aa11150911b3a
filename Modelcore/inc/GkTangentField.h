#ifndef GKTANGENTFIELD_H
#define GKTANGENTFIELD_H

// A field of directions along a curve on a surface, turning smoothly from a
// start vector to an end vector within the surface's tangent planes. Its
// evaluators answer the vector (and its derivative) instead of a point.

#include "GkCrvOnSurf.h"

enum { GK_TYPE_TANGENT_FIELD = 15211 };

// The kind of tangent direction a field carries; creators pass 1.
typedef long GkTangentDirType;

class GkTangentField : public GkCrvOnSurf {
public:
    GkTangentField(const GkCurve& uvCurve, const GkSurface& surface, GkTangentDirType kind, GkVector3d start,
                   GkVector3d end, const GkExtent2d* uvDomain);
    virtual ~GkTangentField();

    // Overrides, in slot order.
    virtual long GetType() const { return 15211; }
    virtual int IsKindOf(long id) const { return id == 15211 || GkCrvOnSurf::IsKindOf(id); }
    virtual void Dump() const;
    virtual long Evaluate(double t, unsigned long derivatives, int leftEval, GkVector3d* out) const;
    virtual long EvaluatePoint(double t, GkVector3d& vector) const;
    virtual void Draw() const;

    static long CreateFromVectors(const GkContext& context, GkBSplineCurve& curve, GkVector3d& start,
                                  GkVector3d& end, GkTangentField*& field);
    static long Create(const GkContext& context, const GkCurve& curve, const GkBSplineCurve& uvCurve,
                       const GkSurface& surface, const GkCurve& startCurve, double startT, int startSense,
                       const GkCurve& endCurve, double endT, int endSense, GkTangentField*& field);

    GkTangentDirType GetKind() const { return m_eKind; }
    const GkVector3d& GetStartVector() const { return m_vStart; }
    const GkVector3d& GetEndVector() const { return m_vEnd; }

private:
    GkTangentDirType m_eKind;
    GkVector3d m_vStart;
    GkVector3d m_vEnd;

    // --- C10C ---
    // The parameter line and ruled surface CreateFromVectors made for this
    // field: nobody else holds them, so the field frees them with itself.
    // Null for a field built on a caller's curve and surface.
    GkCurve* m_pMadeUVCurve = nullptr;
    GkSurface* m_pMadeSurface = nullptr;
    GkTangentField(const GkTangentField&) = delete;
    GkTangentField& operator=(const GkTangentField&) = delete;
    // --- end C10C ---
};

#endif
