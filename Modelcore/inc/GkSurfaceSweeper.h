#ifndef GKSURFACESWEEPER_H
#define GKSURFACESWEEPER_H

// Sweep surfaces: profile curves carried along one, two or more rails and
// skinned into one B-spline surface, with the records the builder keeps
// between its set-up and its construction (rails, profiles, squash planes),
// and the builders whose sections are circles (pipes) or rigid copies of the
// profile (helices).

#include "GkAxis2Placement.h"
#include "GkBlendSurface.h"
#include "GkCurve.h"
#include "GkExtent1d.h"
#include "GkTArray.h"
#include "GkVector3d.h"

#include <cstdint>

class GkBSplineCurve;
class GkBSplineSurface;
class GkContext;
class GkFilletLaw;
class GkSurface;

// One profile of a sweep: its curve and the stations of its neighbours.
// A plain record on the general heap; it owns its curve.
class GkSweepProfile {
public:
    // Takes the curve; backward interval [a, b], forward interval [b, c].
    GkSweepProfile(GkBSplineCurve* curve, double a, double b, double c);
    ~GkSweepProfile();

    GkSweepProfile(const GkSweepProfile&) = delete;
    GkSweepProfile& operator=(const GkSweepProfile&) = delete;

    GkBSplineCurve* m_pCurve;
    GkExtent1d m_backwardInterval;
    GkExtent1d m_forwardInterval;
    double m_dBackwardWeight; // end slope of the blend law in the gap before the profile
    double m_dForwardWeight;  // and in the gap after it
};

// A plane that swept sections must not cross; its z axis is the normal.
class GkSquashPlane {
public:
    GkSquashPlane(const GkAxis2Placement& placement, double distance1, double distance2, unsigned long squashType);

    GkAxis2Placement m_placement;
    double m_dDistance1;
    double m_dDistance2;
    // 0 slid towards the section's chord, 1 projected onto the plane, 2 or
    // more left alone (two-rail sweeps; one-rail sweeps always project).
    unsigned long m_lSquashType;
};

// One rail of a sweep. The section's curve is the rail curve, its surface
// the surface the sweep is morphed to meet along the rail. The rail owns
// both; it is deleted only through its own (virtual) destructor.
class GkSweepRail : public GkBlendSection {
public:
    // Takes the curve. frameType: 0 the rail's own geometry fixes the
    // section's twist, 1 the rail does not, 2 the up vector does.
    GkSweepRail(GkBSplineCurve* curve, unsigned long frameType, const GkVector3d& up);
    virtual ~GkSweepRail();

    void SetMorphType(unsigned long type) { m_lMorphType = type; }
    void SetNumMorphControlPoints(unsigned long count) { m_lNumMorphControlPoints = count; }
    void SetMorphFallOff(int fallOff) { m_bMorphFallOff = fallOff; }
    void SetMorphStrength(double strength) { m_dMorphStrength = strength; }
    void SetRailUsage(unsigned long usage) { m_lRailUsage = usage; }
    void SetProfileIntervals(const GkExtent1d& backward, const GkExtent1d& forward)
    {
        m_backwardInterval = backward;
        m_forwardInterval = forward;
    }
    GkExtent1d GetBackwardInterval() const { return m_backwardInterval; }
    // Takes the surface; a surface held before is deleted.
    void SetMorphSurface(GkSurface* surface);

    unsigned long m_lFrameType;
    GkVector3d m_upVector;
    unsigned long m_lMorphType; // 0 none, 1 tangent to the surface, more: its cross derivatives
    unsigned long m_lNumMorphControlPoints;
    int m_bMorphFallOff;
    double m_dMorphStrength;
    unsigned long m_lRailUsage; // 0 no guide, 1 the rail curve, 2 a curvature-continuous fit of it
    GkExtent1d m_backwardInterval;
    GkExtent1d m_forwardInterval;
};

// The sweep-surface builder. Construct it with four tolerances, set its
// switches, set up its curves, optionally adjust the rails and add squash
// planes, build the surface with CreateRailSweep, delete it. It owns its
// rails, profiles and squash planes.
class GkSurfaceSweeper : public GkAdvancedSurfacing {
public:
    GkSurfaceSweeper(double tolerance, double angleTolerance, double tolerance3, double tolerance4);
    virtual ~GkSurfaceSweeper();

    // One section per station this profile reaches, new in the context and
    // the caller's; null for every other station.
    virtual long SweepProfile(const GkContext& context, const GkSweepProfile* profile, const GkTA<double>& stations,
                              int forward, GkTA<GkBSplineCurve*>& sections);

    void SetRotationalSweep(int value) { m_bRotationalSweep = value; }
    void SetSweepToEndsOfRails(int value) { m_bSweepToEndsOfRails = value; }
    void SetUniformScaling(int value) { m_bUniformScaling = value; }
    GkSweepRail* GetLeftRail() const { return m_pLeftRail; }
    GkSweepRail* GetRightRail() const { return m_pRightRail; }
    // The caller's array gets every rail; the sweeper keeps them.
    void GetRails(GkTA<GkSweepRail*>& rails) const;

    // Set-up. The caller keeps its curves and surfaces (the sweeper copies
    // them), except for CreateProfiles and CreateRails, which take them.
    long SetUpSweepCurves(const GkContext& context, const GkTA<GkBSplineCurve*>& rails,
                          const GkTA<unsigned long>& frameTypes, const GkVector3d& up,
                          const GkTA<GkSurface*>& surfaces, const GkTA<GkBSplineCurve*>& profiles,
                          const GkTA<double>* backwardWeights, const GkTA<double>* forwardWeights);
    long SetUpTwoRailSweep(const GkContext& context, GkBSplineCurve* rail1, GkBSplineCurve* rail2,
                           unsigned long frameType1, unsigned long frameType2, const GkVector3d& up,
                           const GkTA<GkBSplineCurve*>& profiles, const GkTA<double>* backwardWeights,
                           const GkTA<double>* forwardWeights, GkBSplineSurface* surface1,
                           GkBSplineSurface* surface2);
    long CreateProfiles(const GkContext& context, const GkTA<GkBSplineCurve*>& curves, const GkExtent1d& range,
                        const GkTA<double>& stations, const GkTA<double>* backwardWeights,
                        const GkTA<double>* forwardWeights);
    long CreateRails(const GkContext& context, const GkTA<GkBSplineCurve*>& curves, const GkTA<GkSurface*>& surfaces,
                     const GkExtent1d& range, const GkTA<double>& stations, unsigned long frameType,
                     const GkVector3d& up, const GkTA<unsigned long>& morphTypes,
                     const GkTA<unsigned long>& morphControlPoints, const GkTA<unsigned long>& fallOffs,
                     const GkTA<double>& strengths, const GkTA<unsigned long>& railUsages);
    long SetUpInitialParameters(int& adaptive, GkTA<double>& stations);
    long FixProfileDegreeKnots(unsigned long maxMorph);
    long FixDegreeKnotsOfCurves(unsigned long degree, unsigned long controlPoints, GkTA<GkBSplineCurve*>& curves);

    // Carries one profile curve along the rails (right may be null).
    long SweepProfileCurve(const GkContext& context, const GkBSplineCurve* profile, const GkSweepRail* left,
                           const GkSweepRail* right, const GkExtent1d& forwardInterval,
                           const GkExtent1d& backwardInterval, const GkTA<double>& stations, int forward,
                           GkTA<GkBSplineCurve*>& sections);

    // The driver: on 1000 surface is new in the context and the caller's.
    long CreateRailSweep(const GkContext& context, GkBSplineSurface*& surface);
    long CheckContinuity(const GkBSplineCurve* section, const GkBSplineSurface* surface, int& fits);
    unsigned long GetMaxMorph() const;

    // Squash planes.
    long AddSquashPlane(const GkAxis2Placement& placement, double distance1, double distance2,
                        unsigned long squashType);
    long CreateAutomaticSquashPlanes(double threshold, double distance, unsigned long squashType);
    long SquashPlaneMorph(GkTA<GkBSplineCurve*>& sections);

    GkSweepRail* m_pLeftRail;  // into m_sRails
    GkSweepRail* m_pRightRail; // into m_sRails, or null
    GkTA<GkSweepProfile*> m_sProfiles;
    GkTA<double> m_sParameters; // left-rail stations, increasing
    double m_dTolerance;
    int m_bUniformScaling;
    int m_bRotationalSweep;
    int m_bSweepToEndsOfRails;
    unsigned long m_lProfileEndMatching;
    unsigned long m_lProfileControlPoints;
    int m_bArcLengthRails;
    GkTA<GkSquashPlane*> m_sSquashPlanes;
    GkTA<GkSweepRail*> m_sRails;

private:
    GkSurfaceSweeper(const GkSurfaceSweeper&) = delete;
    GkSurfaceSweeper& operator=(const GkSurfaceSweeper&) = delete;
};

// Circular sections around the last rail: of a fixed radius or a radius law
// with one rail, through the first rail's point with two or more. The
// profile records supply only their station intervals.
class GkPipeSweeper : public GkSurfaceSweeper {
public:
    // Null angles keep 0 and 360 degrees.
    GkPipeSweeper(double tolerance, double radius, double* startAngle, double* endAngle, int normalPlaneSections);
    // The law is borrowed and must outlive CreateRailSweep.
    GkPipeSweeper(double tolerance, GkFilletLaw* law, double* startAngle, double* endAngle);
    virtual ~GkPipeSweeper();

    virtual long SweepProfile(const GkContext& context, const GkSweepProfile* profile, const GkTA<double>& stations,
                              int forward, GkTA<GkBSplineCurve*>& sections);

    double m_dRadius;
    double m_dStartAngle; // degrees
    double m_dEndAngle;   // degrees
    int m_bNormalPlaneSections;
    GkFilletLaw* m_pRadiusLaw; // not owned
};

// Rigid copies of the profile bent with the left rail, twisted about its
// tangent in proportion to the rail position and pushed by a second rail.
class GkHelixSweeper : public GkSurfaceSweeper {
public:
    GkHelixSweeper(double tolerance, double angleTolerance, double tolerance3, double tolerance4,
                   double twistAngle);
    virtual ~GkHelixSweeper();

    virtual long SweepProfile(const GkContext& context, const GkSweepProfile* profile, const GkTA<double>& stations,
                              int forward, GkTA<GkBSplineCurve*>& sections);

    double m_dTwistAngle; // degrees reached at the end of the left rail
};

// Profiles swept across any number of rails: each profile is cut at the rails
// into strips, every strip is swept between its two rails (or along the outer
// rail beyond them) and the strips' sections are joined again with the
// continuity the profile had at the joints.
class GkNRailSweeper : public GkSurfaceSweeper {
public:
    GkNRailSweeper(double tolerance, double angleTolerance, double tolerance3, double tolerance4);
    virtual ~GkNRailSweeper();

    virtual long SweepProfile(const GkContext& context, const GkSweepProfile* profile, const GkTA<double>& stations,
                              int forward, GkTA<GkBSplineCurve*>& sections);

    // The surfaces and the five option lists are per rail, the weights per
    // profile; the caller keeps its curves and surfaces.
    long SetUpNRailSweepCurves(const GkContext& context, const GkTA<GkBSplineCurve*>& rails,
                               const GkTA<GkSurface*>& surfaces, unsigned long frameType, const GkVector3d& up,
                               const GkTA<unsigned long>& morphTypes, const GkTA<unsigned long>& morphControlPoints,
                               const GkTA<unsigned long>& fallOffs, const GkTA<double>& strengths,
                               const GkTA<unsigned long>& railUsages, const GkTA<GkBSplineCurve*>& profiles,
                               const GkTA<double>& backwardWeights, const GkTA<double>& forwardWeights,
                               unsigned long continuityOrder, int oneRailSwitch);
    // The profile parameter at which every rail crosses the profiles.
    long GetProfileBreaks(GkTA<double>& breaks);
    // Takes the strip curves; one joined section (or null) per station.
    long JoinAndCleanStrips(const GkTA<GkBSplineCurve*>& strips, unsigned long count,
                            GkTA<GkContinuityType>& continuities, GkTA<GkBSplineCurve*>& sections);

    unsigned long m_lContinuityOrder;
    unsigned long m_lMinDegree;
    unsigned long m_lMinControlPoints;
};

// How the rail point of a closed profile is chosen around a centre curve: 0
// the profile's start, 1 along the centre curve's curvature direction, 2
// along a direction carried along the centre curve without twisting.
enum GkCenterSweepType : int32_t {
    GK_CENTER_SWEEP_START_POINT = 0,
    GK_CENTER_SWEEP_CURVATURE = 1,
    GK_CENTER_SWEEP_CARRIED = 2
};

// Profiles swept along a centre curve that runs through them: the rail is
// made on a tube about the centre curve through a point of every profile.
class GkCenterCurveSweeper : public GkSurfaceSweeper {
public:
    // Borrows the centre curve; it must outlive the sweeps.
    GkCenterCurveSweeper(double tolerance, double angleTolerance, double tolerance3, double tolerance4,
                         GkBSplineCurve* centerCurve, GkCenterSweepType type);
    virtual ~GkCenterCurveSweeper();

    // On 1000 surface is new in the context and the caller's, and profiles
    // holds the same curves ordered along the centre curve.
    long CreateCenterCurveSweep(const GkContext& context, GkTA<GkBSplineCurve*>& profiles,
                                GkBSplineSurface*& surface);
    long CreateRail(const GkContext& context, GkTA<GkBSplineCurve*>& profiles, GkBSplineCurve*& rail);
    long ComputeRailPoint(GkCenterSweepType type, GkBSplineCurve* profile, double t, GkTA<GkVector3d>& frameVectors,
                          GkVector3d& point, GkVector3d& tangent);

    GkBSplineCurve* m_pCenterCurve; // not owned
    GkCenterSweepType m_eCenterSweepType;
};

// Scaled copies of the profiles laid across strip-like surfaces and skinned
// along each strip.
class GkAlongSurfaceSweeper : public GkSurfaceSweeper {
public:
    GkAlongSurfaceSweeper(double tolerance, double angleTolerance, double tolerance3, double tolerance4,
                          double sectionScale);
    virtual ~GkAlongSurfaceSweeper();

    // One new surface per non-null surface and profile, surfaces outer.
    long CreateSurfaceSweeps(const GkContext& context, const GkTA<GkBSplineCurve*>& profiles,
                             const GkTA<GkSurface*>& surfaces, GkTA<GkSurface*>& sweeps);

    double m_dSectionScale;
};

#endif
