#ifndef GKDERIVSURFDEFINITION_H
#define GKDERIVSURFDEFINITION_H

// Derivative-surface definitions and the curve chains they are built from.

// The base of every node of the intrusive list GkTList: the two ring links,
// typed as pointers to the node class itself, so that a node class N derives
// from GkListNode<N>. The list reads and writes both links directly; callers
// walk forward through m_pNext. A node in no list has null links.
template <class T> class GkListNode {
public:
    GkListNode() : m_pNext(nullptr), m_pPrev(nullptr) {}

    T* m_pNext; // next node of the ring
    T* m_pPrev; // previous node of the ring
};

// --- DERIV ---
#include "GkBSplineCurve.h"
#include "GkSArray.h"
#include "GkSurfaceEnums.h"
#include "GkVector2d.h"
#include "GkVector3d.h"

#include <cstdint>

class GkBSplineSurface;
class GkContext;
class GkCurve;
class GkSurface;
template <class T> class GkTA;
typedef int GkOrTy;

// One morph station: the cross derivative's length and turns at a normalised
// parameter of the curve. A plain value record.
struct GkDerivMorph {
    double parameter;    // station, 0 at the curve's start, 1 at its end
    double scale;        // length of the first cross derivative
    double twist;        // degrees about the curve tangent
    double lean;         // degrees about the axis normal to the derivative and the tangent
    double radius;       // bend radius of the second cross derivative
    double acceleration; // component of the second derivative along the first, / 10
};

// The settings every derivative-surface operation reads. Callers make one on
// the stack and set the fields they need. The definition owns the five curves
// it points to and deletes them; it is never copied.
class GkDerivSurfDefinition {
public:
    GkDerivSurfDefinition();
    ~GkDerivSurfDefinition();

    GkDerivSurfDefinition(const GkDerivSurfDefinition&) = delete;
    GkDerivSurfDefinition& operator=(const GkDerivSurfDefinition&) = delete;

    // The morph laws at a normalised parameter; scale 1 and zeros without
    // morphs. Always 1000.
    long EvaluateMorphs(double parameter, double& scale, double& twist, double& lean, double& radius,
                        double& acceleration) const;

    // Rebuilds the three morph curves from the morph stations (all or none
    // when it succeeds).
    long UpdateMorphCurves(const GkContext& context, GkInterpolationType type, unsigned long degree, int closed);

    // Samples a curve lying on a surface: per sample the parameter record,
    // the point and up to three cross derivatives taken from the surface.
    // Groups are appended; a non-empty list skips the joint's first sample.
    long MakeDerivVectors(GkSurface* surface, double tolerance, double density, GkCurve* curve, GkCurve* uvCurve,
                          int usePerpendicular, GkOrTy orientation, GkVector3d& startDirection,
                          GkVector3d& endDirection, int unused, unsigned long vectorsPerSample,
                          GkTA<GkVector3d>& vectors) const;
    // Samples a free curve: the cross direction from the curve's frame, the
    // fixed direction or the guide curve. With openEnd the last sample is
    // left to the next curve of a chain.
    long MakeDerivVectors(const GkContext& context, GkCurve* curve, double density, int openEnd,
                          unsigned long vectorsPerSample, GkTA<GkVector3d>& vectors) const;

    // The last step of every surface sample, shared with the edgeuse
    // sampler: the cross derivative leans about (cross x tangent) and twists
    // about the tangent (about the tangent's part normal to it with
    // projectTwistAxis), both in degrees; then the group (t, 0, 0), point,
    // cross and the higher derivatives up to order is appended.
    static void AppendSample(double t, const GkVector3d& point, GkVector3d cross, const GkVector3d& tangent,
                             const GkVector3d& second, const GkVector3d& third, double lean, double twist,
                             int projectTwistAxis, unsigned long order, GkTA<GkVector3d>& vectors);

    // Skins the Taylor sections of the sample groups along the base curve.
    static long CreateSurfaceFromDerivVectors(const GkContext& context, double tolerance, GkBSplineCurve* baseCurve,
                                              unsigned long vectorsPerSample, GkTA<GkVector3d>& vectors,
                                              GkBSplineSurface*& surface);
    // One derivative surface per pair (surface, curve), the cross derivatives
    // those of the surface across its iso line at isoValue.
    long CreateSurfaceFromDerivSurf(const GkContext& context, GkTA<GkSurface*>& surfaces, GkSurfParamType direction,
                                    double isoValue, double tolerance, GkTA<GkCurve*>& curves,
                                    GkTA<GkSurface*>& results) const;
    // The derivative surface continuing a surface across a curve on it.
    long CreateIsoDerivativeSurface(const GkContext& context, GkCurve* curve, GkBSplineCurve* uvCurve,
                                    GkSurface* surface, GkVector2d* direction, double tolerance,
                                    GkBSplineSurface*& result);
    // The derivative surface along any curve, on a surface or free.
    long CreateDerivativeSurface(const GkContext& context, const GkCurve& curve, const GkSurface* surface,
                                 GkOrTy orientation, double tolerance, GkBSplineSurface*& result);
    // Chains the curves, joins each smooth run into a composite curve with
    // its derivative surface and fills or marks the corners between runs.
    long ComputeCompositeCrvAndDerivSurf(const GkContext& context, const GkTA<GkCurve*>& input, double tolerance,
                                         int joinSmooth, int extendCorners, GkTA<GkCurve*>& curves,
                                         GkTA<GkSurface*>& surfaces);

    unsigned long sampleCount;   // sample intervals along the curve
    double auxValue;             // read by nothing
    int directionType;           // cross direction without a surface
    int surfaceMode;             // cross direction on a surface: 0 iso, 3 guide, others interpolated
    int32_t auxWord;             // read by nothing
    GkVector2d uvDirStart;       // set by the caller before use
    GkVector2d uvDirEnd;         // set by the caller before use
    int reverse;                 // negates the cross derivative, the lean changes sign
    GkVector3d fixedDirection;   // fixed direction of the surface-free types
    GkCurve* guideCurve;         // owned
    int continuity;              // 0 first, 1 first and second, 2 up to the third derivative
    int flipBend;                // negates the bend direction
    int oppositeOrientation;     // edgeuse surfaces built against the edge
    double chainFactor;          // handed to the curve-chain builder
    GkCurve* bendCurve;          // owned
    GkCurve* scaleRadiusCurve;   // owned morph curve (parameter, scale, radius)
    GkCurve* twistLeanCurve;     // owned morph curve (parameter, twist, lean)
    GkCurve* accelerationCurve;  // owned morph curve (parameter, acceleration, parameter)
    GkSArray<GkDerivMorph> morphs; // stations in increasing parameter order
};

class GkMapPtrToPtr;
template <class T> class GkTList;

// A node of a chain of curves laid end to end. It does not own its curve; the
// end marker of an open chain has none.
class GkCurveNode : public GkListNode<GkCurveNode> {
public:
    GkCurveNode(GkCurve* curve, int orientation, unsigned long tag, int smoothWithPrevious, int smoothWithNext);
    ~GkCurveNode();

    // The 3-D image of the UV cross direction at the start or end, from the
    // partials of the mapped edgeuse's face; zero without curve.
    GkVector3d Get3DTanStart(GkMapPtrToPtr& edgeuses, GkVector3d& point) const;
    GkVector3d Get3DTanEnd(GkMapPtrToPtr& edgeuses, GkVector3d& point) const;

    // Orders and orients the curves end to end within the tolerance and
    // appends the chain's new nodes to chain (the caller deletes them).
    static long MakeOrientedAndSortedCurves(double tolerance, unsigned long tag, double unused,
                                            const GkTA<GkCurve*>& curves, GkTList<GkCurveNode>& chain);

    GkCurve* m_pCurve;              // not owned; null in the end marker
    int m_eOrientation;             // 1 along the curve, 2 against, 0 end marker
    int m_bSmoothWithPrevious;      // tangent continuous with the previous node
    int m_bSmoothWithNext;          // tangent continuous with the next node
    int m_bEqualDerivativesWithNext; // first and second derivatives agree at the next joint
    double m_dLength;               // approximate length, 8 steps
    unsigned long m_ulTag;
    GkVector3d m_sStartUV;          // (u, v, 0) of the start on the face
    GkVector3d m_sEndUV;
    GkVector3d m_sStartUVDirection; // (du, dv, 0)
    GkVector3d m_sEndUVDirection;
};

// A node of the list of derivative surfaces built along a chain: one per run
// of smoothly joined curves. It owns nothing.
class GkSurfaceNode : public GkListNode<GkSurfaceNode> {
public:
    GkSurfaceNode(GkBSplineCurve* baseCurve, GkBSplineSurface* surface, GkBSplineCurve* boundaryCurve,
                  unsigned long extendStart, unsigned long extendEnd);
    ~GkSurfaceNode();

    unsigned long m_bExtendStart;     // rebuilt at its start (extended or overlapping)
    unsigned long m_bExtendEnd;       // rebuilt at its end
    GkBSplineSurface* m_pSurface;     // the run's derivative surface
    GkBSplineCurve* m_pBoundaryCurve; // iso curve at the end of the v range
    GkBSplineCurve* m_pBaseCurve;     // the composite curve the surface was built from
};
// --- end DERIV ---

#endif
