#ifndef GKBLENDSURFACE_H
#define GKBLENDSURFACE_H

// Blend surfaces: the boundary section of a blend.

#include "GkTArray.h"
#include "GkVector3d.h"

#include <cstdint>

class GkBSplineCurve;
class GkSurface;

// Order of contact a blend makes across one boundary: 1 the first cross
// derivative, 2 also the second, 3 up to the third, 4 up to the fourth.
enum GkCrossBoundaryType {
    GK_CROSS_BOUNDARY_FIRST = 1,
    GK_CROSS_BOUNDARY_SECOND = 2,
    GK_CROSS_BOUNDARY_THIRD = 3,
    GK_CROSS_BOUNDARY_FOURTH = 4
};

// One boundary of a blend: the boundary curve in space, the adjacent surface,
// the boundary's image in that surface's parameter space and the derivative
// vectors across the boundary at its two ends. No base, no virtual functions;
// sections are created on the general heap.
class GkBlendSection {
public:
    // A section without geometry; the constructors from geometry come with
    // the blend-surface builders.
    GkBlendSection();
    // A section along a boundary curve with the adjacent (derivative) surface
    // and the surface parameter across the boundary; both are borrowed.
    GkBlendSection(GkBSplineCurve* curve, GkSurface* surface, int parameterType, int flag);
    ~GkBlendSection();

    void SetCrossBoundaryType(GkCrossBoundaryType type) { m_eCrossBoundaryType = type; }
    void SetTangentScale(double scale) { m_dTangentScale = scale; }
    void SetFlipSurfaceTangentDirection(int flip) { m_bFlipSurfaceTangent = flip; }

    // The boundary's optional image in the adjacent surface's parameter space
    // (may be null). Destroying a section leaves this curve alone.
    GkBSplineCurve* GetUVCurve() const { return m_pUVCurve; }

private:
    GkCrossBoundaryType m_eCrossBoundaryType;
    int32_t m_lSense;
    GkBSplineCurve* m_p3DCurve;
    GkBSplineCurve* m_pUVCurve;
    GkSurface* m_pSurface;
    int32_t m_eParameterType; // the surface parameter across the boundary: 0 U, 1 V
    int32_t m_bFlipSurfaceTangent;
    GkTA<GkVector3d> m_aStartCrossDerivs;
    GkTA<GkVector3d> m_aEndCrossDerivs;
    GkTA<GkVector3d> m_aLocalStartDerivs;
    GkTA<GkVector3d> m_aLocalEndDerivs;
    int32_t m_bOwnsGeometry;
    double m_dTangentScale;
};

// How a surface builder interpolates the surface it makes.
enum GkSurfaceInterpolationType : int32_t {
    GK_SURFACE_INTERPOLATION_DEFAULT = 0
};

// The options every surface builder that fits a B-spline surface to boundary
// data starts from: tolerances, an angle threshold, step counts and switches.
// Builders read the fields directly, so they are public.
class GkAdvancedSurfacing {
public:
    GkAdvancedSurfacing(double tolerance, double angleTolerance, double tolerance3, double tolerance4);
    GkAdvancedSurfacing(const GkAdvancedSurfacing& other);
    virtual ~GkAdvancedSurfacing();

    void SetNumberRailSteps(unsigned long value) { numberRailSteps = value; }
    void SetNumberProfileSteps(unsigned long value) { numberProfileSteps = value; }
    void SetSurfaceInterpolation(GkSurfaceInterpolationType value) { surfaceInterpolation = value; }
    void SetBlendDegree(unsigned long value) { blendDegree = value; }
    void SetAutoOrientCurves(int value) { autoOrientCurves = value; }
    void SetAutoOrientTangents(int value) { autoOrientTangents = value; }
    void SetRailUsage(unsigned long value) { railUsage = value; }
    void SetSyncronizeDivisions(unsigned long value) { syncronizeDivisions = value; }
    void SetContinuity(unsigned long value) { continuity = value; }
    void SetMaxSubdivisionLevel(unsigned long value) { maxSubdivisionLevel = value; }

    GkSurfaceInterpolationType surfaceInterpolation;
    unsigned long numberRailSteps;
    unsigned long numberProfileSteps;
    double tolerance;
    double angleThreshold; // degrees
    double angleTolerance; // degrees
    double tolerance3;
    double tolerance4;
    unsigned long maxSubdivisionLevel;
    unsigned long blendDegree;
    unsigned long railUsage;
    unsigned long syncronizeDivisions;
    int autoOrientCurves;
    int autoOrientTangents;
    unsigned long continuity;
    int32_t optionWord;
};

// Settings of the edge-to-edge blend between two edges of a B-rep; callers fill
// the public fields and hand the record over by const reference.
struct GkEdgeEdgeBlend {
    GkEdgeEdgeBlend();

    unsigned long continuity;
    double tolerance;
    double angleTolerance; // degrees
    int interpolationMode;
    double factor;
    double twist1; // degrees
    double twist2; // degrees
    double scale1;
    double scale2;
    int twoSided;
    double middleBulge;
    double startSize;
    double endSize;
};

// --- S12 ---
class GkContext;
class GkCurve;

// The blend surfaces' builders that other families call. The corner builder
// closes a corner of three or four sides whose adjacent surfaces it joins.
class GkBlendSurface : public GkAdvancedSurfacing {
public:
    // The builder across boundary sections: tolerance, angle tolerance and two
    // further tolerances.
    GkBlendSurface(double tolerance, double angleTolerance, double tolerance3, double tolerance4);
    virtual ~GkBlendSurface();

    void SetBlendType(int type) { m_nBlendType = type; }
    void SetTwoSidedBlend(int on) { m_bTwoSided = on; }
    void SetTwoSidedMiddleBulge(double bulge) { m_dMiddleBulge = bulge; }
    void SetTwoSidedStartSize(double size) { m_dStartSize = size; }
    void SetTwoSidedEndSize(double size) { m_dEndSize = size; }
    void SetFadeOutTwoSided(int on) { m_bFadeOutTwoSided = on; }
    void SetProportionalBlending(int on) { m_bProportional = on; }

    // The B-spline surface across the sections (owned by the caller). The
    // interpolation itself is not built yet: it answers 1001 and makes nothing.
    long InterpolateCurves(const GkContext& context, const GkTA<GkBlendSection*>& sections, int type,
                           unsigned long railUsage, int flag, double value, GkSurface*& surface) const;

    // Empties result, then fills it with the corner surfaces (owned by the
    // caller); 1001 when fewer than three curves, parameter-space curves or
    // surfaces are given. spareCurves and spareFlag are outputs no caller reads.
    static long CreateCornerBlend(const GkContext& context, const GkTA<GkCurve*>& curves,
                                  const GkTA<int>& orientations, const GkTA<GkBSplineCurve*>& uvCurves,
                                  const GkTA<GkSurface*>& surfaces, double distanceTolerance, double angleTolerance,
                                  int firstFlag, int secondFlag, const double* values, GkTA<GkSurface*>& result,
                                  GkTA<GkCurve*>& spareCurves, int& spareFlag);

private:
    int m_nBlendType = 0;
    int m_bTwoSided = 0;
    double m_dMiddleBulge = 0.0;
    double m_dStartSize = 10.0;
    double m_dEndSize = 10.0;
    int m_bFadeOutTwoSided = 0;
    int m_bProportional = 0;
};
// --- end S12 ---

#endif
