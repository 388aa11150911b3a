#ifndef GKFEATUREEXECUTIVE_H
#define GKFEATUREEXECUTIVE_H

// The feature executive: sweeps feature profiles right through a B-rep's box
// and unites, intersects or pushes the swept solids into the B-rep, or trims
// the B-rep by profiles and tools, offsets what remains and fills the gaps.
// What a feature sweep makes carries tag attributes 106 whose first long is
// the executive's tag; the second long tells base and profile elements
// (-200000 to 99999), side elements (100000 and above) and top elements
// (below -200000) apart.

#include "GkAxis2Placement.h"
#include "GkMerge.h"
#include "GkObject.h"
#include "GkTArray.h"
#include "GkVector3d.h"

#include <cstdint>

class GkAObject;
class GkBrep;
class GkContext;
class GkCurve;
class GkEdge;
class GkEdgeuse;
class GkExtent3d;
class GkFace;
class GkSurface;
struct GkEdgeEdgeBlend;

typedef int GkOrTy;

// What a feature does to the B-rep.
enum GkFeatureOperationType : int32_t {
    GK_FEATURE_UNION = 0,        // cookie-cutter union with the feature solid
    GK_FEATURE_INTERSECTION = 1, // cookie-cutter intersection with it
    GK_FEATURE_PUSH_PULL = 2,    // imprint, then move the enclosed faces
    GK_FEATURE_NO_BOOLEAN = 3,   // the feature solid is built and discarded
    GK_FEATURE_TRIMMING = 4      // a trimming job
};

// How the profile becomes a feature solid.
enum GkShapeSweepType : int32_t {
    GK_SHAPE_SWEEP_STRAIGHT = 0, // along the direction, drafted when the draft is not zero
    GK_SHAPE_SWEEP_DRAPED = 1,   // features: as 0; trimming jobs drape the profile
    GK_SHAPE_SWEEP_2 = 2,        // not supported by the feature builder
    GK_SHAPE_SWEEP_3 = 3         // not supported by the feature builder
};

// Which side of a trim remains.
enum GkTrimmingType : int32_t {
    GK_TRIM_KEEP_BOTH = 0,
    GK_TRIM_KEEP_OUTSIDE = 1,
    GK_TRIM_KEEP_INSIDE = 2
};

// Accepted by the trimming constructor and ignored.
enum GkFillType : int32_t { GK_FILL_NONE = 0 };

// One feature, or one trimming job: a plain record that owns its profile
// curves and tool B-reps (not the curves of the second list).
class GkFeatureShapeSet : public GkObject {
public:
    GkFeatureShapeSet();
    // The feature constructor: both operation flags give a push-pull, the
    // second alone an intersection, the first alone a union, neither no
    // boolean. The direction is made unit length (a zero one is reported and
    // kept).
    GkFeatureShapeSet(GkTA<GkCurve*>& curves, GkAxis2Placement& placement, GkShapeSweepType sweepType,
                      GkVector3d& direction, double profileOffset, double draft, int firstOperationFlag,
                      int secondOperationFlag, GkOrTy orientation, int keepProfile, int attachInside, int solid,
                      double pushPullDepth, double solidDisplacement, int profileInPlace);
    // The trimming constructor; the fill type and the two numbers after it are
    // not stored.
    GkFeatureShapeSet(GkTA<GkCurve*>& curves, GkTA<GkBrep*>& tools, GkAxis2Placement& placement,
                      GkShapeSweepType sweepType, int flaggedFaces, int profileInPlace, int reverseProjection,
                      GkTrimmingType trimmingType, double insideShell, double outsideShell, double sideTwoOffset,
                      double sideOneOffset, GkFillType fillType, double, double, GkTA<GkCurve*>& secondCurves,
                      int removeInside, int removeOutside);
    // The short feature constructor; every other field zero.
    GkFeatureShapeSet(GkTA<GkCurve*>& curves, GkAxis2Placement& placement, GkShapeSweepType sweepType,
                      GkFeatureOperationType operationType, int keepProfile, double pushPullDepth);
    GkFeatureShapeSet(GkFeatureShapeSet const& other);
    // Copies the profile curves and the feature values; not the orientation,
    // the tools, the trimming values or the second list.
    GkFeatureShapeSet& operator=(GkFeatureShapeSet const& other);
    virtual ~GkFeatureShapeSet();

    // Deletes the profile curves and tool B-reps and empties both lists.
    void CleanCurves();

    GkFeatureOperationType m_eOperationType;
    GkShapeSweepType m_eSweepType;
    int m_bKeepProfile;
    int m_bAttachInside;
    int m_bSolid;
    GkTA<GkCurve*> m_aCurves; // owned
    GkTA<GkBrep*> m_aTools;   // owned
    GkAxis2Placement m_sPlacement;
    GkVector3d m_sDirection;
    double m_dProfileOffset;
    double m_dDraft; // degrees
    double m_dPushPullDepth;
    double m_dSolidDisplacement;
    GkOrTy m_eOrientation;
    int m_bProfileInPlace;
    int m_bReverseProjection;
    double m_dInsideShellDistance;
    double m_dOutsideShellDistance;
    double m_dSideTwoProfileOffset;
    double m_dSideOneProfileOffset;
    int m_bFlaggedFaces;
    GkTrimmingType m_eTrimmingType;
    GkTA<GkCurve*> m_aSecondCurves; // not owned
    int m_bRemoveInside;
    int m_bRemoveOutside;
};

// Selects the faces of a feature boolean by the engine's own rules, with a
// void test that reads a sheet's side from the feature orientation.
class GkFeatureMergeCallBack : public GkMergeCallBack {
public:
    GkFeatureMergeCallBack(GkMerge& merge, long tag, GkOrTy orientation);
    virtual ~GkFeatureMergeCallBack();
    virtual long BrepSelectFaces(GkBooleanOperationType operation, GkBrep* brep, int inVoid, GkTA<GkFace*>& keep,
                                 GkTA<GkFace*>& remove, GkTA<GkFace*>& faces);
    virtual long OtherSelectFaces(GkBooleanOperationType operation, GkBrep* other, int inVoid, GkTA<GkFace*>& keep,
                                  GkTA<GkFace*>& remove, GkTA<GkFace*>& faces);
    virtual int IsInOtherVoidRegion(GkEdgeuse* first, GkEdgeuse* second);

    void SetFeatureOrientation(GkOrTy orientation) { m_eOrientation = orientation; }

protected:
    // Whether the element carries a base face or profile edge tag of this feature.
    int HasProfileTag(GkAObject const* element) const;
    // Whether an edge of the second edgeuse's face, or of its radial's face, does.
    int FacesTouchProfile(GkEdgeuse* second) const;

    GkMerge* m_pMerge; // not owned
    long m_lTag;
    GkOrTy m_eOrientation;
};

// Keeps the feature's pieces by where they lie: outside the B-rep only with
// the feature's own base faces or profile edges, inside when asked.
class GkFeatureAttachCallBack : public GkFeatureMergeCallBack {
public:
    GkFeatureAttachCallBack(GkMerge& merge, long tag, int attachOutside, int attachInside);
    virtual ~GkFeatureAttachCallBack();
    virtual long OtherSelectFaces(GkBooleanOperationType operation, GkBrep* other, int inVoid, GkTA<GkFace*>& keep,
                                  GkTA<GkFace*>& remove, GkTA<GkFace*>& faces);
    virtual int IsInOtherVoidRegion(GkEdgeuse* first, GkEdgeuse* second);

protected:
    int m_bAttachOutside;
    int m_bAttachInside;
};

// Imprints the feature and gathers the faces of the B-rep to be pushed or pulled.
class GkFeaturePushPullCallBack : public GkFeatureMergeCallBack {
public:
    GkFeaturePushPullCallBack(GkMerge& merge, GkVector3d& direction, long tag);
    virtual ~GkFeaturePushPullCallBack();
    virtual long BrepSelectFaces(GkBooleanOperationType operation, GkBrep* brep, int inVoid, GkTA<GkFace*>& keep,
                                 GkTA<GkFace*>& remove, GkTA<GkFace*>& faces);
    virtual int IsInOtherVoidRegion(GkEdgeuse* first, GkEdgeuse* second);
    virtual void GetPushPullFaces(GkTA<GkFace*>& faces);

    long FindFeatureFaces();

protected:
    GkTA<GkFace*> m_aFeatureFaces;
    GkTA<GkFace*> m_aPushPullFaces;
    int m_bThrough;
    GkVector3d m_sDirection;
};

// Applies features to one B-rep, or trims it.
class GkFeatureExecutive {
public:
    // Takes the B-rep over.
    GkFeatureExecutive(GkContext const& context, GkBrep* brep, long tag);
    ~GkFeatureExecutive();
    GkFeatureExecutive(GkFeatureExecutive const&) = delete;
    GkFeatureExecutive& operator=(GkFeatureExecutive const&) = delete;

    // The shape set becomes the executive's.
    void AddShapeSet(GkFeatureShapeSet* shapeSet) { m_aShapeSets.Add(shapeSet); }
    GkTA<GkFeatureShapeSet*> const& GetShapeSets() const { return m_aShapeSets; }
    GkBrep* GetBrep() const { return m_pBrep; }
    GkTA<GkFace*> const& GetFeatureFaces() const { return m_aFeatureFaces; }
    GkTA<GkFace*> const& GetSideFaces() const { return m_aSideFaces; }
    GkTA<GkFace*> const& GetAdjacentFaces() const { return m_aAdjacentFaces; }

    // Every shape set in order; on success the B-rep is the caller's.
    long DoApplyFeatures(GkBrep*& result);
    long ApplyFeature(GkFeatureShapeSet const* shapeSet);
    long CreateFeatureGeometry(GkFeatureShapeSet const* shapeSet, GkBrep*& result);
    // The unnamed int (set for sweep type 1) has no effect on the construction.
    long BuildSweepThroughBox(double tolerance, GkExtent3d const& box, GkTA<GkCurve*> const& curves,
                              GkVector3d& direction, double draft, int, int keepProfile, int solid,
                              GkBrep*& result);

    long TrimOffsetFill(GkFeatureShapeSet* job, GkEdgeEdgeBlend const& blend, GkBrep*& result);
    long FillMarkedEdges(GkFeatureShapeSet* job, GkEdgeEdgeBlend const& blend, GkBrep* brep);

    // The curves become the job's.
    long TrimWithCurves(GkTA<GkCurve*>& curves, GkTrimmingType type, GkBrep*& result);
    // The caller's surface stays the caller's.
    long TrimWithSurface(GkSurface* surface, GkTrimmingType type, GkBrep*& result);
    long TrimWithOrSurfaces(GkTA<GkSurface*>& surfaces, GkTA<GkTrimmingType>& types, GkBrep*& result);
    long TrimWithAndSurfaces(GkTA<GkSurface*>& surfaces, GkTA<GkTrimmingType>& types, GkBrep*& result);

private:
    long PushPullRebuild(GkFeatureShapeSet const* shapeSet, GkVector3d const& direction,
                         GkTA<GkEdge*>& commonEdges, GkTA<GkEdge*>& dropped, GkTA<GkFace*>& pushPullFaces);

    GkTA<GkFeatureShapeSet*> m_aShapeSets; // owned
    GkContext* m_pContext;
    GkBrep* m_pBrep; // owned until handed out
    long m_lTag;
    GkTA<GkFace*> m_aFeatureFaces;
    GkTA<GkFace*> m_aSideFaces;
    GkTA<GkFace*> m_aAdjacentFaces;
};

#endif
