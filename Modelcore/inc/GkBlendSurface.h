#ifndef GKBLENDSURFACE_H
#define GKBLENDSURFACE_H

// Blend surfaces: boundary sections, the surfacing options and the builder
// that spans its sections by Coons patches, skinning and corner blends.

#include "GkAObject.h"
#include "GkLocalSolveNd.h"
#include "GkSurface.h"
#include "GkSurfaceEnums.h"
#include "GkTArray.h"
#include "GkVector2d.h"
#include "GkVector3d.h"

#include <cstdint>

class GkBSplineCurve;
class GkBSplineSurface;
class GkContext;
class GkCurve;
class GkSurface;
typedef int GkOrTy;

// Order of contact a blend makes across one boundary: 1 the first cross
// derivative, 2 also the second, 3 up to the third, 4 up to the fourth. The
// corner blends use 5 for circular cross sections and 6 for position only.
enum GkCrossBoundaryType {
    GK_CROSS_BOUNDARY_FIRST = 1,
    GK_CROSS_BOUNDARY_SECOND = 2,
    GK_CROSS_BOUNDARY_THIRD = 3,
    GK_CROSS_BOUNDARY_FOURTH = 4,
    GK_CROSS_BOUNDARY_ARC = 5,
    GK_CROSS_BOUNDARY_POSITION = 6
};

// One boundary of a blend: the boundary curve in space, the adjacent surface,
// the boundary's image in that surface's parameter space and the derivative
// vectors across the boundary at its two ends. No base, no virtual functions;
// sections are created on the general heap. Positions along the boundary are
// normalised: 0 its start, 1 its end.
class GkBlendSection {
public:
    // A section without geometry.
    GkBlendSection();
    // Borrows all three objects; the first argument is the UV curve.
    GkBlendSection(GkBSplineCurve* uvCurve, GkSurface* surface, GkBSplineCurve* curve3d,
                   GkSurfParamType parameterType, GkCrossBoundaryType crossType);
    // A section without UV curve; ownsGeometry non-zero hands the curve and
    // the surface to the section.
    GkBlendSection(GkBSplineCurve* curve3d, GkSurface* surface, GkSurfParamType parameterType, int ownsGeometry);
    // Deletes the 3D curve, the UV curve and the surface only when owning.
    ~GkBlendSection();

    GkBlendSection(const GkBlendSection&) = delete;
    GkBlendSection& operator=(const GkBlendSection&) = delete;

    GkBSplineCurve* Get3DCurve() const { return m_p3DCurve; }
    // The boundary's optional image in the adjacent surface's parameter space
    // (may be null).
    GkBSplineCurve* GetUVCurve() const { return m_pUVCurve; }
    GkSurface* GetSurface() const { return m_pSurface; }
    GkSurfParamType GetParameterType() const { return m_eParameterType; }
    GkCrossBoundaryType GetCrossBoundaryType() const { return m_eCrossBoundaryType; }
    int GetFlipSurfaceTangentDirection() const { return m_bFlipSurfaceTangent; }
    double GetTangentScale() const { return m_dTangentScale; }
    const GkTA<GkVector3d>& GetStartCrossDerivs() const { return m_aStartCrossDerivs; }
    const GkTA<GkVector3d>& GetEndCrossDerivs() const { return m_aEndCrossDerivs; }
    void SetTangentScale(double scale) { m_dTangentScale = scale; }
    void SetFlipSurfaceTangentDirection(int flip) { m_bFlipSurfaceTangent = flip; }
    void SetCrossBoundaryType(GkCrossBoundaryType type) { m_eCrossBoundaryType = type; }

    // Point and derivatives along the boundary (order 0 to 4).
    long Evaluate(double t, unsigned long order, GkVector3d& point, GkTA<GkVector3d>& derivatives,
                  double* length) const;
    long EvaluateUV(double t, unsigned long order, GkVector3d& point, GkTA<GkVector3d>& derivatives) const;
    // The adjacent surface's point and derivatives across the boundary.
    long EvaluateDerivSurface(double t, unsigned long order, GkVector3d& point, GkTA<GkVector3d>& derivatives) const;
    // Replaces the first min(count, 3) corner derivatives at both ends; 1001
    // and nothing changed when the lists are shorter.
    long SetCrossDerivs(unsigned long count, GkVector3d* start, GkVector3d* end);
    int IsSpanAccurate(double, const GkTA<GkVector3d>&, double, GkTA<GkVector3d>&, const GkTA<double>&);
    int IsFilletSection(const GkContext& context, double tolerance, unsigned long& kind, int& isFillet) const;
    void Dump() const;
    void Draw() const;

    // Frames and cross-boundary constraints.
    long ComputeFrameAt(double t, GkVector3d& point, GkVector3d& tangent, GkVector3d& xAxis, GkVector3d& yAxis,
                        GkVector3d& zAxis, GkBlendSection* other) const;
    long ComputeLocalFrameVectors(double t, unsigned long count, GkVector3d* vectors, GkVector3d* local);
    long ComputeLocalStartEndInFrame();
    long ComputeGlobalDerivatives(double t, GkTA<GkVector3d>& derivatives) const;
    long ComputeLocalFrameDerivatives(double t, GkTA<GkVector3d>& derivatives) const;
    long ComputeCrossConstraints(double t, int appendConstraints, GkTA<GkVector3d>& points,
                                 GkTA<GkVector3d>& firstDerivs, GkTA<GkVector3d>& higherDerivs,
                                 GkBlendSection* other) const;
    long ComputeCrossDerivs(double t, GkVector3d& point, GkVector3d& d1, GkVector3d& d2, GkVector3d& d3) const;
    // Constraints at the chosen surface point uv: the surface's cross
    // direction with the carried corner derivative's length, blended into
    // that derivative near the ends; kind 4, 5, 6 add second to fourth
    // derivatives.
    long ComputeIsoCrossConstraints(double t, unsigned long kind, const GkVector2d& uv, GkTA<GkVector3d>& points,
                                    GkTA<GkVector3d>& firstDerivs, GkTA<GkVector3d>& higherDerivs);
    // Constraints in the section plane with unit normal planeNormal: the
    // carried first corner derivative turned into the line where the
    // tangent plane meets that plane.
    long ComputeSectionCrossConstraints(double t, const GkVector3d& planeNormal, GkTA<GkVector3d>& points,
                                        GkTA<GkVector3d>& firstDerivs, GkTA<GkVector3d>& higherDerivs) const;

    // Moves the control rows next to one boundary of surface into the
    // adjacent surface's tangent planes (side 1: the first rows).
    long ForceTangency(GkBSplineSurface* surface, GkSurfParamType direction, int side);

protected:
    friend class GkBlendSurface;

    // Non-zero: the destructor deletes the 3D curve, the UV curve and the
    // surface.
    void SetOwnsGeometry(int owns) { m_bOwnsGeometry = owns ? 1 : 0; }

    GkCrossBoundaryType m_eCrossBoundaryType;
    int32_t m_lSense; // 1 with the curves, 2 against them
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

// How the skinning chooses and refines its profile stations: 0 and 1 start
// from 0, 1/3, 2/3, 1 and refine to accuracy (1 grades the spacing too), 2
// takes the rail steps uniformly without refinement, 3 the first rail's knots
// without and 4 with refinement.
enum GkSurfaceInterpolationType : int32_t {
    GK_SURFACE_INTERPOLATION_DEFAULT = 0,
    GK_SURFACE_INTERPOLATION_GRADED = 1,
    GK_SURFACE_INTERPOLATION_UNIFORM = 2,
    GK_SURFACE_INTERPOLATION_KNOTS = 3,
    GK_SURFACE_INTERPOLATION_KNOTS_REFINED = 4
};

// The options every surface builder that fits a B-spline surface to boundary
// data starts from: tolerances, an angle threshold, step counts and switches.
// Builders read the fields directly, so they are public.
class GkAdvancedSurfacing {
public:
    GkAdvancedSurfacing(double tolerance, double angleTolerance, double tolerance3, double tolerance4);
    GkAdvancedSurfacing(const GkAdvancedSurfacing& other);
    virtual ~GkAdvancedSurfacing();

    // Counts past 32 bits are clamped.
    void SetNumberRailSteps(unsigned long value) { numberRailSteps = ClampToUInt32(value); }
    void SetNumberProfileSteps(unsigned long value) { numberProfileSteps = ClampToUInt32(value); }
    void SetSurfaceInterpolation(GkSurfaceInterpolationType value) { surfaceInterpolation = value; }
    void SetBlendDegree(unsigned long value) { blendDegree = ClampToUInt32(value); }
    void SetAutoOrientCurves(int value) { autoOrientCurves = value; }
    void SetAutoOrientTangents(int value) { autoOrientTangents = value; }
    void SetRailUsage(unsigned long value) { railUsage = ClampToUInt32(value); }
    void SetSyncronizeDivisions(unsigned long value) { syncronizeDivisions = ClampToUInt32(value); }
    void SetContinuity(unsigned long value) { continuity = ClampToUInt32(value); }
    void SetMaxSubdivisionLevel(unsigned long value) { maxSubdivisionLevel = ClampToUInt32(value); }

    // Makes second continuous with first across the boundary rows they share:
    // type 1 or 2 in position and tangent, 6 in position only; 1000 on a
    // match, 1001 for another type or when no rows pair up.
    static long MatchContinuityBetweenTwoSurfaces(const GkBSplineSurface* first, GkBSplineSurface* second,
                                                  GkCrossBoundaryType type, double tolerance);

    GkSurfaceInterpolationType surfaceInterpolation;
    uint32_t numberRailSteps;
    uint32_t numberProfileSteps;
    double tolerance;
    double angleThreshold; // degrees
    double angleTolerance; // degrees
    double tolerance3;
    double tolerance4;
    uint32_t maxSubdivisionLevel;
    uint32_t blendDegree;
    uint32_t railUsage;
    uint32_t syncronizeDivisions;
    int32_t autoOrientCurves;
    int32_t autoOrientTangents;
    uint32_t continuity;
    int32_t optionWord;

protected:
    static uint32_t ClampToUInt32(unsigned long value) { return value > 0xffffffffUL ? 0xffffffffU : (uint32_t)value; }
};

// Control nets stored by rows (point (a, b) at a * columns + b); a column of
// direction 0 is the points (i, index), of direction 1 the points (index, i).
void my_get_control_column(GkTA<GkVector3d>& net, unsigned long rows, unsigned long columns,
                           GkSurfParamType direction, unsigned long index, GkTA<GkVector3d>& column,
                           GkTA<double>* weights, GkTA<double>* columnWeights);
void my_set_control_column(GkTA<GkVector3d>& net, unsigned long rows, unsigned long columns,
                           GkSurfParamType direction, unsigned long index, GkTA<GkVector3d>& column);
void my_compute_column_plane_normal(GkTA<GkVector3d>& column, unsigned long n, GkVector3d& normal);
void my_fix_control_column(GkTA<GkVector3d>& previous, GkTA<GkVector3d>& current, GkTA<GkVector3d>& next,
                           unsigned long n, unsigned long pass);
// A profile along an iso line of surface (a UV curve) between railA and
// railB extended across the surface to the next knot line, away from the
// profile the way railA leaves it (at its start with extendAtStart): the
// iso curve there, running like the profile, and each rail joined with its
// extension. firstCurve is not read. The three curves are the caller's.
long my_find_extend_profile_on_surface(const GkContext& context, const GkBSplineCurve* firstCurve,
                                       const GkBSplineCurve* profile, const GkSurface* surface, GkBSplineCurve* railA,
                                       GkBSplineCurve* railB, int extendAtStart, double tolerance,
                                       GkBSplineCurve*& isoCurve, GkBSplineCurve*& extendedA,
                                       GkBSplineCurve*& extendedB);
// Makes column (directionB, indexB) of net B coincide with column
// (directionA, indexA) of net A and lines B's inner columns up with A's;
// 0 when the columns do not coincide within the tolerance, 1000 for
// position only (type 6), 1 otherwise.
int my_match_continuity(GkCrossBoundaryType type, GkTA<GkVector3d>& netA, GkTA<double>* weightsA,
                        unsigned long rowsA, unsigned long columnsA, GkSurfParamType directionA,
                        unsigned long indexA, GkTA<GkVector3d>& netB, GkTA<double>* weightsB, unsigned long rowsB,
                        unsigned long columnsB, GkSurfParamType directionB, unsigned long indexB, double tolerance);

// Moves the end control points of the inner rows of a non-rational surface
// onto the lines the neighbouring rows and the row's own end tangent give,
// where they lie farther than the tolerance off them; u rows at multiples of
// the u degree stay.
long my_fix_control_points_alignment(GkBSplineSurface* surface, double tolerance);

// The equations of a circular blend profile at a knot, for the Newton
// solver: x = (u, v, a, b) puts P = S(u, v) on the surface and C = Q + a D
// on the line from Q, with C - P = b (Su x Sv) x A and |b (Su x Sv) x A| =
// |a|. Holds references: the caller keeps the surface and vectors alive.
class GkBlendProfileENFO : public GkEvalNFunctionsObject {
public:
    GkBlendProfileENFO(const GkSurface& surface, const GkVector3d& point, const GkVector3d& direction,
                       const GkVector3d& axis, double tolerance);
    virtual ~GkBlendProfileENFO();

    virtual long Evaluate(const GkTA<double>& x, GkTA<double>& f, GkMatrix* jacobian, int& found);

private:
    const GkSurface& m_rSurface;
    const GkVector3d& m_rPoint;
    const GkVector3d& m_rAxis;
    const GkVector3d& m_rDirection;
    double m_dTolerance;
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

// The blend-surface builder: up to four sections, the blend-curve options
// and the profile and cross curves it builds and owns. The first and second
// sections are opposite boundaries, as are the third and fourth; the first's
// start meets the third's start, its end the fourth's start, the second's
// start the third's end and its end the fourth's end.
class GkBlendSurface : public GkAdvancedSurfacing {
public:
    // The four-section builder; exchanges the corner derivatives between
    // neighbouring sections when the first one has a surface.
    GkBlendSurface(GkBlendSection* s1, GkBlendSection* s2, GkBlendSection* s3, GkBlendSection* s4, double tolerance,
                   double angleTolerance, double tolerance3, double tolerance4);
    GkBlendSurface(double tolerance, double angleTolerance, double tolerance3, double tolerance4);
    // Options only: no sections, no curves, two-sided options at defaults.
    GkBlendSurface(const GkBlendSurface& other);
    virtual ~GkBlendSurface();

    GkBlendSurface& operator=(const GkBlendSurface&) = delete;

    void SetBlendType(unsigned long type) { blendType = (uint32_t)type; }
    void SetProportionalBlending(int on) { proportionalBlending = on; }
    void SetPreventInflection(int on) { preventInflection = on; }
    void SetTwoSidedBlend(int on) { twoSidedBlend = on; }
    void SetTwoSidedMiddleBulge(double bulge) { twoSidedMiddleBulge = bulge; }
    void SetTwoSidedStartSize(double size) { twoSidedStartSize = size; }
    void SetTwoSidedEndSize(double size) { twoSidedEndSize = size; }
    void SetFadeOutTwoSided(int on) { fadeOutTwoSided = on; }
    // With a spine the skinned blend's stations are the planes normal to it
    // (borrowed; null for none).
    void SetSpineCurve(GkCurve* spine) { spineCurve = spine; }
    void SetFadeReversal(int on) { fadeOutReversed = on; }
    void SetFadeSlopes(double start, double end)
    {
        fadeOutShape1 = start;
        fadeOutShape2 = end;
    }

    // Whether the four-section construction found a fourth boundary that is
    // a point within a hundredth of the tolerance.
    int IsFourthSectionDegenerate() const { return m_bFourthDegenerate; }
    const GkTA<GkBSplineCurve*>& GetProfileCurves() const { return profileCurves; }
    const GkTA<GkBSplineCurve*>& GetCrossCurves() const { return crossCurves; }

    // Deletes the profile and cross curves.
    void CleanCurves();
    // Skins the profile curves at the given parameters (else the first cross
    // curve's knots), along the first and last cross curves with rail usage.
    long CreateSurface(const GkContext& context, const GkTA<double>* parameters, GkBSplineSurface*& surface);

    // Coons patch of the four sections at (x, y) of the unit square.
    long EvaluateCoons(const GkVector2d& uv, int withDerivatives, GkVector3d& point);
    long EvaluateTriangularCoons(const GkVector2d& uv, int withDerivatives, GkVector3d& point);
    // A bicubic surface through the Coons patch, tangent to the sections'
    // surfaces; owned by the caller.
    long CreateCoonsBlend(const GkContext& context, double tolerance, GkBSplineSurface*& surface);

    // A section as an interpolating cubic through steps + 1 of its points
    // with its end tangents, and the largest distance found between them.
    long ApproximateBoundaryCurves(const GkContext& context, GkBlendSection* section, unsigned long steps,
                                   GkBSplineCurve*& curve, double& deviation);
    // Both sections within the tolerance, doubling the steps up to ten times.
    long ApproximateBoundaryCurves(const GkContext& context, GkBlendSection* sectionA, GkBlendSection* sectionB,
                                   unsigned long steps, GkBSplineCurve*& curveA, GkBSplineCurve*& curveB);
    // The first section approximated to tolerance, the second through the
    // points where it crosses planes through the first curve's knots.
    long ApproximateSectionBoundaryCurves(const GkContext& context, const GkVector3d& planeNormal,
                                          int orientByTangents, GkBlendSection* sectionA, GkBlendSection* sectionB,
                                          unsigned long steps, GkBSplineCurve*& curveA, GkBSplineCurve*& curveB);
    // A section sampled at equal steps of the surface parameter along it,
    // with its UV curve alongside, and the largest distance found.
    long ApproximateIsoBoundaryCurve(const GkContext& context, GkBlendSection* section, unsigned long steps,
                                     GkBSplineCurve*& curve, GkBSplineCurve*& uvCurve, double& deviation);
    // Both sections so within the tolerance, adding the rail steps to the
    // step count for each of at most attempts tries; 1001 when none is.
    long ApproximateIsoSteppingBoundaryCurves(const GkContext& context, GkBlendSection* sectionA,
                                              GkBlendSection* sectionB, unsigned long attempts,
                                              GkBSplineCurve*& curveA, GkBSplineCurve*& curveB,
                                              GkBSplineCurve*& uvCurveA, GkBSplineCurve*& uvCurveB);
    // The four sections' curves re-parameterised together by arc length
    // (count samples) in place, their UV curves dropped afresh onto their
    // surfaces within a tenth of the tolerance; every section needs its
    // surface and UV curve (1006 otherwise, nothing changed).
    long ArcLengthSyncBoundaries(double tolerance, unsigned long count);
    // Appends the cross curves: the first section's approximation, one curve
    // through the profiles per inner profile step, the second's.
    long CreateCrossCurves(const GkContext& context);

    // Profiles from a rail on a surface (third section) to a pivot point
    // (fourth) between two end sections of one fillet kind (first, second).
    long CreatePivotRotationalBlend(const GkContext& context, GkBSplineSurface*& surface);

    // Profiles shaped like the third section (a fillet cross section)
    // between the first and second sections, the fourth being a point.
    long CreateIsoSteppingBlend(const GkContext& context, GkBSplineSurface*& surface);
    long CreateIsoSteppingProfileCurves(const GkContext& context);
    // Profiles of the third section's fillet kind in planes of the third
    // section's normal, or per profile of the boundary tangents.
    long CreateTangentOrientedSweep(const GkContext& context, int orientByTangents, GkBSplineSurface*& surface);
    long CreateOrientedSweepProfileCurves(const GkContext& context, int orientByTangents);
    // Profiles from the third section's boundary to the fourth's, each inner
    // one meeting the first and second sections' cross constraints, networked
    // with the cross curves.
    long CreateDoubleBlendSurface(const GkContext& context, GkBSplineSurface*& surface);
    long CreateProfileCurves(const GkContext& context);

    // The knots-stepping blend: the first section lies on the first surface,
    // the second is the rail on the second surface whose knots are the
    // profile stations, the third and fourth close the strip at its ends
    // (cross sections of one blend kind, the fourth possibly a point).
    long CreateKnotsSteppingBlend(const GkContext& context, GkBSplineSurface*& surface);
    // Fills the rail list (contact rail, stepping rail) and the profiles.
    long CreateKnotsSteppingProfileCurves(const GkContext& context);
    // The profile of the given kind from the contact point solved on the
    // first surface to the rail point at knot; owned by the caller.
    long FindProfileAtKnot(const GkContext& context, double knot, unsigned long kind, double scale,
                           GkVector3d& contactPoint, GkVector3d& contactTangent, GkBSplineCurve*& profile);

    // Orients the section curves one after the other (and with the flag the
    // cross-boundary tangents).
    long AutoOrientCurves(const GkTA<GkBlendSection*>& sections, int orientTangents);

    // Aligns neighbouring sections pair by pair: seams of closed curves,
    // directions and, with synchronised divisions, matching divisions. A
    // section's curve that is replaced is deleted when the section owns it;
    // otherwise it stays its owner's and the new curve is kept here.
    long AlignBlendSections(const GkContext& context, const GkTA<GkBlendSection*>& sections,
                            const GkTA<GkCurve*>& curves);
    long AlignTwoSections(const GkContext& context, GkBlendSection* first, int isLaterPair, GkBlendSection* second,
                          const GkTA<GkCurve*>& curves);

    // Skins a surface across the sections through blend profiles that meet
    // each section's surface; a run appends its profiles to this builder.
    long InterpolateCurves(const GkContext& context, const GkTA<GkBlendSection*>& sections,
                           unsigned long parameterization, unsigned long railUsage, int fairBlend, double blendScale,
                           GkBSplineSurface*& surface);
    long InterpolateLoops(const GkContext& context, const GkTA<GkBlendSection*>& sections,
                          const GkTA<unsigned long>& loopSizes, const GkTA<GkCurve*>& alignCurves,
                          unsigned long parameterization, unsigned long railUsage, int fairBlend, double blendScale,
                          GkTA<GkBSplineSurface*>& surfaces);

    // Step-off blends of a surface set: every shared side that is not
    // smooth is cut back from both surfaces by stepOffSize percent of half
    // the set's box diagonal and bridged, and the corners between bridges
    // are closed. result gets the trimmed copies, then the blends (all owned
    // by the caller); on failure it stays empty.
    long CreateStepOffBlends(const GkContext& context, const GkTA<GkSurface*>& surfaces, GkCrossBoundaryType type,
                             double stepOffSize, double tangentScale, double tolerance, GkTA<GkSurface*>& result);
    // The same for one pair sharing a side that is not tangent along it: 1
    // with the blend (both surfaces then trimmed in place), 0 when no side
    // calls for one, else the failing status.
    long StepOffBlendTwoSurfaces(const GkContext& context, GkBSplineSurface* first, GkBSplineSurface* second,
                                 GkCrossBoundaryType type, double distance, double tangentScale, double tolerance,
                                 GkBSplineSurface*& blend);

    // Fills a corner of three or four sides (angle in radians); result gets
    // the surfaces (owned by the caller), splitCurves the pieces of a split
    // side with splitKind 2 (else 9999).
    static long CreateCornerBlend(const GkContext& context, const GkTA<GkCurve*>& curves,
                                  const GkTA<GkOrTy>& orientations, const GkTA<GkBSplineCurve*>& uvCurves,
                                  const GkTA<GkSurface*>& surfaces, double tolerance, double angle, int skipRailSweep,
                                  int matchRails, double* tipFraction, GkTA<GkSurface*>& result,
                                  GkTA<GkBSplineCurve*>& splitCurves, unsigned long& splitKind);
    long Create4SidedCornerBlend(const GkContext& context, double tolerance, GkTA<GkSurface*>& result,
                                 GkTA<GkBSplineCurve*>& splitCurves);
    long Create3SidedCornerBlend(const GkContext& context, double tolerance, double* tipFraction, unsigned long kind,
                                 int tipOnly, GkTA<GkSurface*>& result);
    // A skinned blend between the fourth and third sections whose ends at
    // the first and second sections are replaced by fills.
    long Create4SidedEndBlend(const GkContext& context, double tolerance, GkTA<GkSurface*>& result);
    // The corner between two rails: ruled for straight cross sections
    // (kind 2), otherwise a two-rail sweep morphed onto the rails' derivative
    // surfaces; kind 10 is refused.
    long CreateRailSweepCornerBlend(const GkContext& context, int matchRails, unsigned long kind, double scale,
                                    GkBSplineSurface*& surface);

protected:
    GkBlendSection* section3;
    GkBlendSection* section4;
    GkBlendSection* section1;
    GkBlendSection* section2;
    GkCurve* spineCurve; // borrowed
    int32_t crossConstraintFlag;
    int32_t gordonOrderFlag;
    int32_t proportionalBlending;
    int32_t blendFlag;
    int32_t preventInflection;
    GkTA<double> parameterList;
    GkTA<GkBSplineCurve*> profileCurves; // owned
    GkTA<GkBSplineCurve*> crossCurves;   // owned; the rails of the skinning
    uint32_t blendType;
    int32_t twoSidedBlend;
    double twoSidedMiddleBulge;
    double twoSidedStartSize;
    double twoSidedEndSize;
    int32_t fadeOutTwoSided;
    int32_t fadeOutReversed;
    double fadeOutShape1;
    double fadeOutShape2;
    int32_t m_bFourthDegenerate;
    GkTA<GkBSplineCurve*> m_aAlignedCurves; // owned: curves the alignment put into borrowing sections
};

class GkBlendingSurface;
class GkBlendDefinition;
class GkSideStepOff;

// The step-off executive of one CreateStepOffBlends run: the surfaces (the
// input, then the side blends that corner blending adds), one blending
// surface per surface and the blend definitions in creation order. Neither
// the executive nor its records own each other; whoever made them releases
// them (ReleaseRecords).
class GkSurfaceBlendExec : public GkAObject {
public:
    GkSurfaceBlendExec(const GkContext& context, double tolerance, double distance, double tangentScale,
                       GkCrossBoundaryType type, const GkTA<GkSurface*>& surfaces);
    virtual ~GkSurfaceBlendExec();

    long CreateSideBlendsForEachSurface();
    long CreateTrimmedSurfaces();
    long CreateSurfaceBlends(GkBlendSurface* options);
    long CreateCornerBlends(GkBlendSurface* options);
    long BlendTwoSides(GkSideStepOff* a, GkSideStepOff* b, GkBlendSurface* options, GkSurface*& blend);
    // Removes from sides, and hands back, the sides meeting side's start and
    // end, and for a corner of four sides the one opposite side.
    long FindAdjoiningCornerSides(GkSideStepOff* side, GkTA<GkSideStepOff*>& sides, GkSideStepOff*& atStart,
                                  int& atStartReversed, GkSideStepOff*& atEnd, int& atEndReversed,
                                  GkSideStepOff*& opposite);
    // Deletes the blending surfaces with their sides and the definitions;
    // the surfaces they made are left alone.
    void ReleaseRecords();

    const GkContext* m_pContext;
    GkTA<GkSurface*> m_aSurfaces;
    GkTA<GkBlendingSurface*> m_aBlendingSurfaces;
    GkTA<GkBlendDefinition*> m_aDefinitions;
    double m_dTolerance;
    GkCrossBoundaryType m_eCrossBoundaryType;
    double m_dDistance;
    double m_dTangentScale;
};

// One surface taking part in a step-off run, with its trimmed copy and its
// step-off sides.
class GkBlendingSurface : public GkAObject {
public:
    GkBlendingSurface(GkSurfaceBlendExec* executive, unsigned long index);
    virtual ~GkBlendingSurface();

    GkSurface* GetSurface() const;
    long TestForAndAddSideBlend(GkBlendingSurface* other, double distance, double tolerance);
    long CreateTrimmedSurface();

    GkSurfaceBlendExec* m_pExecutive;
    unsigned long m_ulIndex;
    GkSurface* m_pTrimmedSurface;
    GkTA<GkSideStepOff*> m_aSides;
};

// One blend to be made: the two sides it bridges (none for a corner) and the
// surfaces made for it. Appends itself to the executive's definitions.
class GkBlendDefinition : public GkAObject {
public:
    explicit GkBlendDefinition(GkSurfaceBlendExec* executive);
    virtual ~GkBlendDefinition();

    GkSurfaceBlendExec* m_pExecutive;
    GkTA<GkSideStepOff*> m_aSides;
    GkTA<GkSurface*> m_aSurfaces;
};

// One side of a blending surface and where it is cut back. Appends itself
// to its blending surface's sides and to its definition's.
class GkSideStepOff : public GkAObject {
public:
    GkSideStepOff(GkBlendingSurface* surface, GkBlendDefinition* definition, const GkSurfaceIsoBoundary& boundary);
    virtual ~GkSideStepOff();

    // The section along the side on the trimmed surface, with the derivative
    // surface continuing that surface across it (flip: out of it); owned by
    // the caller, null on failure.
    GkBlendSection* CreateBlendSection(int flip);
    // Whether the two sides' inward derivatives are opposite within 1 degree
    // at sampleCount evenly spaced points.
    int IsSmoothTransition(GkSideStepOff* other, unsigned long sampleCount);
    long NormalizedEvaluatePoint(double t, GkVector3d& point) const;

    GkSurfaceIsoBoundary m_sBoundary;
    double m_dStepOffParameter;
    GkBlendingSurface* m_pBlendingSurface;
    GkBlendDefinition* m_pDefinition;
};

#endif
