// The feature shape set: a record of one feature or trimming job.

#include "GkFeatureExecutive.h"
#include "GkFeatureExecutiveInternal.h"

#include "GkBrep.h"
#include "GkContext.h"
#include "GkCurve.h"

// Carries the input of one run: profile curves, tool solids, a placement and the numbers and
// switches that steer it. The other constructors first pass through this one, so a value they do
// not set keeps the default given here. Curves and tools arrive as pointers and are deleted by
// CleanCurves, which runs from the destructor and at the start of an assignment, so a caller must
// give them up once a set is built. Copying goes through the assignment, which duplicates the
// profile curves so that two sets do not free the same one.
GkFeatureShapeSet::GkFeatureShapeSet()
    : m_eOperationType(GK_FEATURE_UNION), m_eSweepType(GK_SHAPE_SWEEP_STRAIGHT), m_bKeepProfile(0),
      m_bAttachInside(0), m_bSolid(0), m_aCurves(0, nullptr, 0), m_aTools(0, nullptr, 0), m_sPlacement(),
      m_sDirection(0, 0, 0), m_dProfileOffset(0.0), m_dDraft(0.0), m_dPushPullDepth(0.0), m_dSolidDisplacement(0.0),
      m_eOrientation(0), m_bProfileInPlace(0), m_bReverseProjection(0), m_dInsideShellDistance(0.0),
      m_dOutsideShellDistance(0.0), m_dSideTwoProfileOffset(0.0), m_dSideOneProfileOffset(0.0), m_bFlaggedFaces(0),
      m_eTrimmingType(GK_TRIM_KEEP_BOTH), m_aSecondCurves(0, nullptr, 0), m_bRemoveInside(0), m_bRemoveOutside(0)
{
}

GkFeatureShapeSet::GkFeatureShapeSet(GkTA<GkCurve*>& curves, GkAxis2Placement& placement, GkShapeSweepType sweepType,
                                     GkVector3d& direction, double profileOffset, double draft,
                                     int firstOperationFlag, int secondOperationFlag, GkOrTy orientation,
                                     int keepProfile, int attachInside, int solid, double pushPullDepth,
                                     double solidDisplacement, int profileInPlace)
    : GkFeatureShapeSet()
{
    m_aCurves.Append(curves);
    m_sPlacement = placement;
    m_eSweepType = sweepType;
    m_sDirection = direction;
    m_dProfileOffset = profileOffset;
    m_dDraft = draft;
    m_eOrientation = orientation;
    m_bKeepProfile = keepProfile;
    m_bAttachInside = attachInside;
    m_bSolid = solid;
    m_dPushPullDepth = pushPullDepth;
    m_dSolidDisplacement = solidDisplacement;
    m_bProfileInPlace = profileInPlace;
    // The pair is tested first, since either single test would also accept it: (1, 1) gives
    // push-pull, (0, 1) intersection, (1, 0) union and (0, 0) no boolean.
    if (firstOperationFlag && secondOperationFlag)
        m_eOperationType = GK_FEATURE_PUSH_PULL;
    else if (secondOperationFlag)
        m_eOperationType = GK_FEATURE_INTERSECTION;
    else if (firstOperationFlag)
        m_eOperationType = GK_FEATURE_UNION;
    else
        m_eOperationType = GK_FEATURE_NO_BOOLEAN;
    // A zero direction is reported and kept: construction cannot fail.
    long const status = m_sDirection.Unitize();
    if (status != 1000)
        GKFEAT_REPORT(status);
}

GkFeatureShapeSet::GkFeatureShapeSet(GkTA<GkCurve*>& curves, GkTA<GkBrep*>& tools, GkAxis2Placement& placement,
                                     GkShapeSweepType sweepType, int flaggedFaces, int profileInPlace,
                                     int reverseProjection, GkTrimmingType trimmingType, double insideShell,
                                     double outsideShell, double sideTwoOffset, double sideOneOffset, GkFillType,
                                     double, double, GkTA<GkCurve*>& secondCurves, int removeInside,
                                     int removeOutside)
    : GkFeatureShapeSet()
{
    // The operation type is fixed here rather than passed in. Tools are taken over together with
    // the curves, so one tool must not be given to two jobs.
    m_eOperationType = GK_FEATURE_TRIMMING;
    m_aCurves.Append(curves);
    m_aSecondCurves.Append(secondCurves);
    m_aTools.Append(tools);
    m_sPlacement = placement;
    m_eSweepType = sweepType;
    m_bFlaggedFaces = flaggedFaces;
    m_bProfileInPlace = profileInPlace;
    m_bReverseProjection = reverseProjection;
    m_eTrimmingType = trimmingType;
    m_dInsideShellDistance = insideShell;
    m_dOutsideShellDistance = outsideShell;
    m_dSideTwoProfileOffset = sideTwoOffset;
    m_dSideOneProfileOffset = sideOneOffset;
    m_bRemoveInside = removeInside;
    m_bRemoveOutside = removeOutside;
}

// Takes the operation type as given instead of deriving it from two flags; direction, offset and
// draft keep their defaults of zero.
GkFeatureShapeSet::GkFeatureShapeSet(GkTA<GkCurve*>& curves, GkAxis2Placement& placement, GkShapeSweepType sweepType,
                                     GkFeatureOperationType operationType, int keepProfile, double pushPullDepth)
    : GkFeatureShapeSet()
{
    m_aCurves.Append(curves);
    m_sPlacement = placement;
    m_eSweepType = sweepType;
    m_eOperationType = operationType;
    m_bKeepProfile = keepProfile;
    m_dPushPullDepth = pushPullDepth;
}

// The default constructor has to run first: the assignment begins by deleting what the arrays
// hold, so here they must already be empty.
GkFeatureShapeSet::GkFeatureShapeSet(GkFeatureShapeSet const& other) : GkFeatureShapeSet()
{
    *this = other;
}

GkFeatureShapeSet& GkFeatureShapeSet::operator=(GkFeatureShapeSet const& other)
{
    // Cleaning first would delete the very curves about to be copied.
    if (&other == this)
        return *this;
    CleanCurves();
    for (unsigned long i = 0; i < other.m_aCurves.GetSize(); ++i) {
        // Null entries are passed over, so the copy can hold fewer curves than the source and
        // their indices need not match.
        GkCurve const* curve = other.m_aCurves[i];
        if (!curve)
            continue;
        GkCurve* copy = nullptr;
        // A failed copy is reported and the loop goes on; a curve that came back all the same is
        // added, so that this set frees it.
        long const status = curve->Copy(*curve->GetContext(), copy);
        if (status != 1000)
            GKFEAT_REPORT(status);
        if (copy)
            m_aCurves.Add(copy);
    }
    m_eOperationType = other.m_eOperationType;
    m_eSweepType = other.m_eSweepType;
    m_bKeepProfile = other.m_bKeepProfile;
    m_bAttachInside = other.m_bAttachInside;
    m_bSolid = other.m_bSolid;
    m_sPlacement = other.m_sPlacement;
    m_dPushPullDepth = other.m_dPushPullDepth;
    m_dSolidDisplacement = other.m_dSolidDisplacement;
    m_sDirection = other.m_sDirection;
    m_dProfileOffset = other.m_dProfileOffset;
    m_dDraft = other.m_dDraft;
    m_bProfileInPlace = other.m_bProfileInPlace;
    m_bReverseProjection = other.m_bReverseProjection;
    return *this;
}

GkFeatureShapeSet::~GkFeatureShapeSet()
{
    CleanCurves();
}

// Empties both arrays after deleting their contents, so that a later call, such as the
// destructor's, finds nothing to delete twice. Null entries do no harm, as delete ignores them.
void GkFeatureShapeSet::CleanCurves()
{
    for (unsigned long i = 0; i < m_aCurves.GetSize(); ++i)
        delete m_aCurves[i];
    for (unsigned long i = 0; i < m_aTools.GetSize(); ++i)
        delete m_aTools[i];
    m_aCurves.ReSet();
    m_aTools.ReSet();
}
