// The face selection of feature booleans: the engine's own rules, the attach
// rules for features kept inside or outside the B-rep, and the imprint of a
// push-pull feature.

#include "GkFeatureExecutive.h"
#include "GkFeatureExecutiveInternal.h"

#include "GkBrep.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkExtent1d.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkRegion.h"
#include "GkShell.h"
#include "GkTopologyIntersector.h"
#include "GkTopologyTraverser.h"

namespace {

// Sorts the pieces of two intersected bodies into faces to keep and faces to remove, and answers
// whether an edgeuse lies in void with respect to the other body. The merge rules are the base;
// the attach and push-pull rules ask its region test first and then widen the answer through
// FacesTouchProfile. Push-pull keeps the faces it is given and gathers the ones to be moved in
// m_aPushPullFaces, so GetPushPullFaces has something to hand out once the selection has run.
// FindFeatureFaces must come before that choice, which reads m_aFeatureFaces and m_bThrough.
GkRegion* my_region(GkEdgeuse const* use)
{
    GkShell* shell = use ? use->GetShell() : nullptr;
    return shell ? shell->GetRegion() : nullptr;
}

// The faces of the piece and the edges of those faces.
template <class Test> bool my_piece_has(GkTA<GkFace*> const& faces, Test test)
{
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        if (!faces[i])
            continue;
        if (test(faces[i]))
            return true;
        GkTA<GkEdge*> edges(*faces[i]->GetContext());
        faces[i]->GetEdges(edges);
        for (unsigned long k = 0; k < edges.GetSize(); ++k)
            if (test(edges[k]))
                return true;
    }
    return false;
}

} // namespace

// ---- the feature merge rules ------------------------------------------------------

GkFeatureMergeCallBack::GkFeatureMergeCallBack(GkMerge& merge, long tag, GkOrTy orientation)
    : m_pMerge(&merge), m_lTag(tag), m_eOrientation(orientation)
{
}

GkFeatureMergeCallBack::~GkFeatureMergeCallBack() {}

// Pieces in void are kept under operations 0 and 2 and removed under 1; pieces outside void go the
// other way. Operations 3 and 4 keep both kinds, and an unlisted operation leaves both lists as
// they were, still with status 1000.
long GkFeatureMergeCallBack::BrepSelectFaces(GkBooleanOperationType operation, GkBrep*, int inVoid,
                                             GkTA<GkFace*>& keep, GkTA<GkFace*>& remove, GkTA<GkFace*>& faces)
{
    switch (operation) {
    case 0:
    case 2:
        (inVoid ? keep : remove).Append(faces);
        break;
    case 1:
        (inVoid ? remove : keep).Append(faces);
        break;
    case 3:
    case 4:
        keep.Append(faces);
        break;
    default:
        break;
    }
    return 1000;
}

// Differs from BrepSelectFaces for operation 2 alone: a piece in void goes to remove here and to
// keep there, so the two bodies hold on to opposite sides.
long GkFeatureMergeCallBack::OtherSelectFaces(GkBooleanOperationType operation, GkBrep*, int inVoid,
                                              GkTA<GkFace*>& keep, GkTA<GkFace*>& remove, GkTA<GkFace*>& faces)
{
    switch (operation) {
    case 0:
        (inVoid ? keep : remove).Append(faces);
        break;
    case 1:
    case 2:
        (inVoid ? remove : keep).Append(faces);
        break;
    case 3:
    case 4:
        keep.Append(faces);
        break;
    default:
        break;
    }
    return 1000;
}

// The second edgeuse decides; the first is ignored. Where the regions on its two sides differ, the
// void flag of its own region is the answer, and a missing region counts as not void.
int GkFeatureMergeCallBack::IsInOtherVoidRegion(GkEdgeuse*, GkEdgeuse* second)
{
    if (!second)
        return 0;
    GkRegion* region = my_region(second);
    GkRegion* mateRegion = my_region(second->GetMate());
    if (region != mateRegion)
        return region && region->IsVoid() ? 1 : 0;
    // A sheet with the same region on both sides: its orientation tells.
    GkFaceuse* faceuse = second->GetFaceuse();
    // Without a faceuse the side is 0, which matches neither case below. With m_eOrientation 1, a
    // faceuse of orientation 1 gives 1 and one of orientation 2 gives 0.
    GkOrTy const side = faceuse ? faceuse->GetOrientation() : 0;
    return (side == 1 && m_eOrientation == 1) || (side == 2 && m_eOrientation == 2) ? 1 : 0;
}

// Both longs must fit: the first is this feature's tag, the second lies from -200000 to 99999. A
// second long of 100000 belongs to a side and -200001 to a top, so both give 0.
int GkFeatureMergeCallBack::HasProfileTag(GkAObject const* element) const
{
    long const* tag = gkfeat::TagValues(element);
    return tag && tag[0] == m_lTag && gkfeat::IsBaseOrProfile(tag[1]) ? 1 : 0;
}

// Examines all edges of the faces on the edgeuse and on its radial, not just the edge these share.
// A missing edgeuse or face is passed over, so null input ends in 0.
int GkFeatureMergeCallBack::FacesTouchProfile(GkEdgeuse* second) const
{
    GkEdgeuse* radial = second ? second->GetRadial() : nullptr;
    GkFace* faces[2] = {second ? second->GetFace() : nullptr, radial ? radial->GetFace() : nullptr};
    for (GkFace* face : faces) {
        if (!face)
            continue;
        GkTA<GkEdge*> edges(*face->GetContext());
        face->GetEdges(edges);
        for (unsigned long k = 0; k < edges.GetSize(); ++k)
            if (HasProfileTag(edges[k]))
                return 1;
    }
    return 0;
}

// ---- attaching -------------------------------------------------------------------

GkFeatureAttachCallBack::GkFeatureAttachCallBack(GkMerge& merge, long tag, int attachOutside, int attachInside)
    : GkFeatureMergeCallBack(merge, tag, 1), m_bAttachOutside(attachOutside), m_bAttachInside(attachInside)
{
}

GkFeatureAttachCallBack::~GkFeatureAttachCallBack() {}

// The operation has no say here. A piece in void stays if attaching outside is on and one of its
// faces or edges carries this feature's profile tag; a piece outside void depends on
// m_bAttachInside alone.
long GkFeatureAttachCallBack::OtherSelectFaces(GkBooleanOperationType, GkBrep*, int inVoid, GkTA<GkFace*>& keep,
                                               GkTA<GkFace*>& remove, GkTA<GkFace*>& faces)
{
    bool kept;
    if (inVoid)
        kept = m_bAttachOutside && my_piece_has(faces, [this](GkAObject const* e) { return HasProfileTag(e) != 0; });
    else
        kept = m_bAttachInside != 0;
    (kept ? keep : remove).Append(faces);
    return 1000;
}

// Where the base finds no void, the answer still becomes 1 if the faces do not touch the profile
// and the flags are exactly inside 0 and outside 1. Any other pair of flags leaves the base answer
// standing.
int GkFeatureAttachCallBack::IsInOtherVoidRegion(GkEdgeuse* first, GkEdgeuse* second)
{
    if (GkFeatureMergeCallBack::IsInOtherVoidRegion(first, second))
        return 1;
    return !FacesTouchProfile(second) && m_bAttachInside == 0 && m_bAttachOutside == 1 ? 1 : 0;
}

// ---- push-pull -------------------------------------------------------------------

GkFeaturePushPullCallBack::GkFeaturePushPullCallBack(GkMerge& merge, GkVector3d& direction, long tag)
    : GkFeatureMergeCallBack(merge, tag, 1), m_aFeatureFaces(*merge.GetContext()),
      m_aPushPullFaces(*merge.GetContext()), m_bThrough(0), m_sDirection(direction)
{
}

GkFeaturePushPullCallBack::~GkFeaturePushPullCallBack() {}

// An answer of 0 needs two things: the base test finds no void, and the faces at the second
// edgeuse touch the profile.
int GkFeaturePushPullCallBack::IsInOtherVoidRegion(GkEdgeuse* first, GkEdgeuse* second)
{
    if (GkFeatureMergeCallBack::IsInOtherVoidRegion(first, second))
        return 1;
    return FacesTouchProfile(second) ? 0 : 1;
}

void GkFeaturePushPullCallBack::GetPushPullFaces(GkTA<GkFace*>& faces)
{
    faces.Append(m_aPushPullFaces);
}

// Starts from the feature faces with base or profile tags and adds what the traverser collects
// from each. AddUnique is needed because several starting faces can reach the same ones, and
// because this runs again for each piece outside void.
long GkFeaturePushPullCallBack::FindFeatureFaces()
{
    GkTopologyIntersector* intersector = m_pMerge->GetTopologyIntersector();
    GkBrep* feature = intersector->GetOtherBrep();
    if (!feature)
        return 1000;
    GkTA<GkFace*> faces(*m_pMerge->GetContext());
    feature->GetFaces(faces);
    GkFace* top = nullptr;
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        long const* tag = gkfeat::TagValues(faces[i]);
        if (!tag || tag[0] != m_lTag)
            continue;
        // The top test has to come first: a top value such as -200001 is also below 100000 and
        // would otherwise be taken for a base or profile face.
        if (gkfeat::IsTop(tag[1])) {
            top = faces[i];
        } else if (tag[1] < 100000) {
            GkTA<GkFace*> connected(*m_pMerge->GetContext());
            GkTopologyTraverser traverser;
            long const status = traverser.CollectFaces(faces[i], connected);
            if (status != 1000)
                GKFEAT_FAIL(status);
            for (unsigned long k = 0; k < connected.GetSize(); ++k)
                m_aFeatureFaces.AddUnique(connected[k]);
        }
    }
    unsigned long at = 0;
    GkBrep* primary = intersector->GetPrimaryBrep();
    // The feature counts as through when its top face was reached from the base or profile faces
    // and the primary body is a manifold solid. The later choice of faces is stricter in that
    // case.
    m_bThrough = top && primary && primary->IsManifoldSolid() && m_aFeatureFaces.FindElement(top, at) ? 1 : 0;
    return 1000;
}

long GkFeaturePushPullCallBack::BrepSelectFaces(GkBooleanOperationType, GkBrep*, int inVoid, GkTA<GkFace*>& keep,
                                                GkTA<GkFace*>&, GkTA<GkFace*>& faces)
{
    keep.Append(faces);
    if (inVoid)
        return 1000;
    long status = FindFeatureFaces();
    if (status != 1000)
        return status;
    GkTopologyIntersector* intersector = m_pMerge->GetTopologyIntersector();
    // Collected apart from the member list, so a failed evaluation halfway adds nothing from this
    // piece to m_aPushPullFaces.
    GkTA<GkFace*> pushed(*m_pMerge->GetContext());
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        GkFace* face = faces[i];
        GkTA<GkEdge*> edges(*face->GetContext());
        face->GetEdges(edges);
        bool isPushPull = false;
        for (unsigned long e = 0; e < edges.GetSize() && !isPushPull; ++e) {
            GkTopology* other = intersector->GetOther(edges[e]);
            if (!other || !other->IsKindOf(16016))
                continue;
            GkEdge* related = static_cast<GkEdge*>(other);
            GkTA<GkFace*> relatedFaces(*related->GetContext());
            related->GetFaces(relatedFaces);
            for (unsigned long g = 0; g < relatedFaces.GetSize() && !isPushPull; ++g) {
                GkFace* featureFace = relatedFaces[g];
                unsigned long at = 0;
                if (!m_aFeatureFaces.FindElement(featureFace, at))
                    continue;
                // For a feature that is not through, one edge lying on a feature face is enough,
                // and the whole piece is taken to move.
                if (!m_bThrough) {
                    m_aPushPullFaces.Append(faces);
                    return 1000;
                }
                // The binormal has to be taken on the feature face's side of the edge. The primary
                // edgeuse may belong to the face across, in which case the radial is used.
                GkEdgeuse* use = related->GetPrimaryEdgeuse();
                if (use && use->GetFace() != featureFace) {
                    use = use->GetRadial();
                    if (use && use->GetFace() != featureFace)
                        GKFEAT_REPORT(1001); // reported; the radial serves all the same
                }
                if (!use)
                    continue;
                GkVector3d point, binormal;
                status = use->EvaluateBinormal(related->GetInterval().Evaluate(0.5), 0, point, binormal, nullptr,
                                               nullptr, nullptr);
                if (status != 1000)
                    GKFEAT_FAIL(status);
                // For unit vectors the limit of 0.5 means the reversed binormal lies within 60
                // degrees of the feature direction. A binormal straight against the direction
                // gives 1 and passes; a perpendicular one gives 0 and fails.
                if ((-binormal).Dot(m_sDirection) > 0.5)
                    isPushPull = true;
            }
        }
        if (isPushPull)
            pushed.Add(face);
    }
    for (unsigned long i = 0; i < pushed.GetSize(); ++i)
        m_aPushPullFaces.AddUnique(pushed[i]);
    return 1000;
}
