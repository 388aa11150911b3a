// Consistent orientation of the trimmed faces of a B-rep: faces between two
// regions face the infinite one, the others are grouped by agreement across
// manifold edges and each group is decided by rays fired through the B-rep.

#include "GkBrep.h"
#include "GkBrepEditInternal.h"

#include "GkBSplineCurve.h"
#include "GkCFace.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkEdgeuse.h"
#include "GkExtent1d.h"
#include "GkExtent2d.h"
#include "GkExtent3d.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkMapPtrToPtr.h"
#include "GkRegion.h"
#include "GkSew.h"
#include "GkShell.h"
#include "GkSolutionArray.h"
#include "GkSurface.h"
#include "GkTArray.h"
#include "GkTimerCallback.h"
#include "GkTopologySolver.h"
#include "GkTree.h"
#include "GkVector2d.h"
#include "GkVector3d.h"

#include <cmath>

namespace {

// The five places along an edgeuse where a face is probed, in order.
double const kSamples[5] = {0.234567, 0.567891, 0.789123, 0.156789, 0.856789};

// Flips a face by transposing its surface; faces sharing a surface through a
// composite face are transposed together and the surface once.
long my_flip_face(GkBrep* brep, GkFace* face)
{
    GkSurface* surface = face->GetSurfacePointer();
    // A missing surface or one without an owner also takes the simple branch below, where the
    // status of the face's own SwapUV decides.
    GkObject* owner = surface ? surface->GetOwner() : nullptr;
    if (!owner || !gktopo_IsCompositeFace(owner)) {
        long const status = face->SwapUV();
        if (status != 1000)
            GKBREP_EDIT_FAIL(status);
        face->Mark2();
        return 1000;
    }
    GkCFace* composite = static_cast<GkCFace*>(owner);
    GkExtent2d const domain = composite->GetUVDomain();
    // The composite's domain is transposed once, outside the member loop: a range of 0..2 by 0..5
    // becomes 0..5 by 0..2.
    composite->SetUVDomain(GkExtent2d(GkVector2d(domain.GetMin().y, domain.GetMin().x),
                                      GkVector2d(domain.GetMax().y, domain.GetMax().x)));
    GkTA<GkFace*> members(*brep->GetContext());
    brep->GetFacesOfSurface(surface, members);
    for (unsigned long i = 0; i < members.GetSize(); ++i) {
        long status = 1000;
        {
            // A face transposes only a surface of its own: each member holds
            // the shared one for its turn.
            GkRescueSurfaceOwner restore(surface);
            surface->SetOwner(members[i]);
            status = members[i]->SwapUV();
        }
        if (status != 1000)
            GKBREP_EDIT_FAIL(status);
        // Marking each member tells the flip loop in OrientTrimmedSurfaces that this face has
        // already been turned along with the others.
        members[i]->Mark2();
        // This undoes the transposition the member has just made, so the next member starts from
        // the same surface. With two members the surface is swapped four times in the loop and
        // once after it, which leaves it transposed exactly once.
        status = surface->SwapUV();
        if (status != 1000)
            GKBREP_EDIT_FAIL(status);
    }
    long const status = surface->SwapUV();
    if (status != 1000)
        GKBREP_EDIT_FAIL(status);
    return 1000;
}

// The parity of the crossings of one ray from the point, other than the
// point itself: 1 odd, 0 even.
long my_ray_parity(GkBrep* brep, GkVector3d const& start, GkVector3d const& end, double tolerance, int& parity)
{
    GkContext const& context = *brep->GetContext();
    GkBSplineCurve* segment = nullptr;
    long status = GkBSplineCurve::CreateLineSegment(context, 3, start, end, segment, 0);
    if (status != 1000 || !segment) {
        // A failed status and a null segment both end here; deleting null is harmless, and a null
        // result with status 1000 is reported as 1006.
        delete segment;
        GKBREP_EDIT_FAIL(status != 1000 ? status : 1006);
    }
    GkSolutionArray solutions;
    {
        // The edit flag is zero only for the solve and gets its former value back at the closing
        // brace, before the solutions are read.
        GkTemporaryChangeValue<int> solving(brep->EditInProgressFlag(), 0);
        status = GkTopologySolver::BrepCurveSolve(brep, *segment, segment->GetNaturalInterval(), 0, 1, tolerance,
                                                  1e20, nullptr, solutions);
    }
    GkTA<GkVector3d> crossings(context);
    // A failure ends the loop instead of returning at once, so the segment is deleted on the one
    // path below.
    for (unsigned long i = 0; status == 1000 && i < solutions.GetSize(); ++i) {
        if (solutions[i].m_lNumParameters != 3)
            continue;
        GkVector3d point;
        // The solution's first parameter is the position on the segment, so evaluating there gives
        // the crossing in space.
        status = segment->EvaluatePoint(solutions[i].m_sStart[0], point);
        if (status != 1000)
            break;
        int known = 0;
        // A ray through an edge can meet more than one face at the same place. Points closer than
        // the tolerance count as one crossing, otherwise the parity would change.
        for (unsigned long k = 0; k < crossings.GetSize() && !known; ++k)
            known = (crossings[k] - point).Length() < tolerance;
        if (!known)
            crossings.Add(point);
    }
    delete segment;
    if (status != 1000)
        GKBREP_EDIT_FAIL(status);
    // The ray starts on the probed face, so one crossing is the start itself. Three crossings
    // leave two others, parity 0; two leave one, parity 1. With none found the count stays 0, as
    // the unsigned subtraction would wrap.
    unsigned long const others = crossings.GetSize() ? crossings.GetSize() - 1 : 0;
    parity = (int)(others % 2);
    return 1000;
}

// Votes on the side of a face's normal by rays through the B-rep: at most
// two decisions and two doubtful probes.
long my_probe_face(GkBrep* brep, GkFace* face, int outward, double radius, double tolerance, unsigned long& inside,
                   unsigned long& outside, int& uncertain)
{
    GkContext const& context = *brep->GetContext();
    GkFaceuse* upward = face->GetUpwardFaceuse();
    GkTA<GkEdgeuse*> uses(context);
    if (upward)
        upward->GetEdgeuses(uses);
    if (!uses.GetSize())
        GKBREP_EDIT_FAIL(1001);
    GkSurface const* surface = face->GetSurfacePointer();
    if (!surface)
        GKBREP_EDIT_FAIL(1006);
    GkVector3d skew(1.23456, 2.34567, 3.45678);
    skew = (1.0 / skew.Length()) * skew;
    unsigned long decisions = 0;
    unsigned long doubtful = 0;
    // Samples that yield no piece or no foot count neither as decision nor as doubt, so the search
    // moves on to the next sample or edgeuse. It may end with no votes at all, which the caller
    // treats as a tie.
    for (unsigned long e = 0; e < uses.GetSize() && decisions < 2 && doubtful < 2; ++e) {
        for (int s = 0; s < 5 && decisions < 2 && doubtful < 2; ++s) {
            GkVector3d uv;
            GkVector3d tangent;
            long status = uses[e]->NormalizedEvaluate(kSamples[s], 1, uv, &tangent);
            if (status != 1000)
                GKBREP_EDIT_FAIL(status);
            GkBSplineCurve* iso = nullptr;
            // The isoparametric curve has to cross the trimming edge, not run along it. For a
            // tangent of (0.9, 0.1) the edge runs mainly in u, so u is held at uv.x and the curve
            // goes off in v.
            if (std::fabs(tangent.x) > std::fabs(tangent.y))
                status = surface->CreateIsoParametricCurve(context, 0, uv.x, tolerance, iso, nullptr);
            else
                status = surface->CreateIsoParametricCurve(context, 1, uv.y, tolerance, iso, nullptr);
            if (!iso)
                GKBREP_EDIT_FAIL(status != 1000 ? status : 1006);
            GkEditOwnedCurves pieces(context);
            {
                // The untrimmed curve belongs to this inner holder and goes at the end of the
                // block, while the trimmed pieces live on in the outer one.
                GkEditOwnedCurves probe(context);
                probe.curves.Add(iso);
                status = face->CreateCurvesByTrimming(context, &tolerance, &probe.curves, nullptr, &pieces.curves,
                                                      nullptr, 0);
            }
            if (status != 1000)
                GKBREP_EDIT_FAIL(status);
            if (!pieces.curves.GetSize() || !pieces.curves[0])
                continue;
            GkCurve const* piece = pieces.curves[0];
            GkVector3d point;
            // A point a little past the middle of the first trimmed piece lies within the face and
            // away from the piece's ends on the boundary.
            status = piece->EvaluatePoint(piece->GetNaturalInterval().Evaluate(kSamples[1]), point);
            if (status != 1000)
                GKBREP_EDIT_FAIL(status);
            GkSolutionArray feet;
            // The point is known only in space, so its surface parameters are solved for before
            // the normal can be evaluated there.
            status = surface->GlobalPointSolve(face->GetUVDomain(), 3, point, tolerance, nullptr, 0, feet);
            if (status != 1000)
                GKBREP_EDIT_FAIL(status);
            if (!feet.GetSize())
                continue;
            GkVector3d normal;
            status = surface->EvaluateNormal(GkVector2d(feet[0].m_sStart[0], feet[0].m_sStart[1]), 0, 0, normal);
            if (status != 1000)
                GKBREP_EDIT_FAIL(status);
            int parity[2] = {0, 0};
            for (int k = 0; k < 2; ++k) {
                double sign = k == 0 ? 1.0 : -1.0;
                GkVector3d direction;
                // Adding the skew vector tilts the ray off the normal, and choosing the sign by
                // the dot product keeps the sum from cancelling: its length is at least 1, so the
                // division below is sound. Since sign and direction reverse together, the ray for
                // k = 0 still leaves on the normal's side.
                if (normal.Dot(skew) < 0.0) {
                    sign = -sign;
                    direction = skew - normal;
                } else {
                    direction = skew + normal;
                }
                direction = (1.0 / direction.Length()) * direction;
                // For an inward orientation the two rays change places, so a vote for inside means
                // "flip this face" in either mode.
                if (!outward)
                    sign = -sign;
                // Two points within the bounding sphere are at most 2 radii apart, so a ray of 3
                // radii ends outside the B-rep.
                status = my_ray_parity(brep, point, point + (3.0 * radius * sign) * direction, tolerance, parity[k]);
                if (status != 1000)
                    return status;
            }
            // On the boundary of a closed solid one side is odd and the other even. Equal
            // parities, as at an open sheet, tell nothing about the side.
            if (parity[0] == parity[1]) {
                ++doubtful;
                uncertain = 1;
                continue;
            }
            ++decisions;
            if (parity[0] == 1)
                ++inside;
            else
                ++outside;
        }
    }
    return 1000;
}

} // namespace

long GkBrep::OrientTrimmedSurfaces(int outward, int& uncertain, int consistencyOnly, GkTimerCallback& timer)
{
    uncertain = 0;
    GkContext const& context = *GetContext();
    GkExtent3d box;
    CalculateBoundingBox(box, 0);
    GkVector3d centre;
    double radius = 0.0;
    box.ComputeSphereBound(centre, radius);
    double const tolerance = m_dTolerance;
    int stop = 0;
    timer.TickTime(0, 100, stop);
    if (stop)
        return 1000;
    NewMark2();
    GkTA<GkFace*> faces(context);
    GetFaces(faces);
    GkMapPtrToPtr grouped(10, &context);
    grouped.InitHashTable(100, 1);
    GkTree* tree = nullptr;
    GkTA<GkFace*> flips(context);
    GkTA<GkFace*> same(context);
    GkTA<GkFace*> opposite(context);
    long status = 1000;
    for (unsigned long j = 0; j < faces.GetSize() && status == 1000; ++j) {
        GkFace* face = faces[j];
        timer.TickTime(j, faces.GetSize(), stop);
        if (stop)
            break;
        void* value = nullptr;
        // Faces already placed in a group, or settled by their regions, do not start another
        // search.
        if (grouped.Lookup(face, value))
            continue;
        if (!consistencyOnly) {
            GkFaceuse* up = nullptr;
            GkFaceuse* down = nullptr;
            face->GetFaceuses(up, down);
            GkShell* upShell = up ? up->GetShell() : nullptr;
            GkShell* downShell = down ? down->GetShell() : nullptr;
            GkRegion* upRegion = upShell ? upShell->GetRegion() : nullptr;
            GkRegion* downRegion = downShell ? downShell->GetRegion() : nullptr;
            if (upRegion && downRegion && upRegion != downRegion) {
                // Entered, so that no group reached later flips it again.
                grouped.SetAt(face, face);
                // A face whose upward side already borders the infinite region is left as it is.
                if (upRegion != m_pInfiniteRegion)
                    status = my_flip_face(this, face);
                continue;
            }
        }
        same.ReSet();
        opposite.ReSet();
        GkSewCallBack choice;
        GkSew sewing(choice, tolerance, 0, 0);
        status = sewing.FindAdjFacesOfSameOrient(this, face, 10, grouped, tree, same, opposite);
        if (status != 1000) {
            // The error is reported without returning, because the tree still has to be deleted
            // after the loop.
            my_edit_report(status, __LINE__);
            break;
        }
        unsigned long inside = 0;
        unsigned long outsideVotes = 0;
        if (consistencyOnly) {
            // Without rays, any count above zero lets the starting face keep its direction, and
            // only the faces that disagree with it are flipped.
            outsideVotes = 10;
        } else {
            status = my_probe_face(this, face, outward, radius, tolerance, inside, outsideVotes, uncertain);
            if (status != 1000)
                break;
        }
        // One vote each way, or no vote at all, decides nothing: the starting face keeps its
        // direction and the result is flagged uncertain.
        if (inside == outsideVotes) {
            uncertain = 1;
            outsideVotes = 10;
            inside = 0;
        }
        if (inside > outsideVotes) {
            flips.Append(same);
            if (outsideVotes)
                uncertain = 1;
        } else {
            flips.Append(opposite);
            if (inside)
                uncertain = 1;
        }
    }
    delete tree;
    if (status != 1000)
        return status;
    if (flips.GetSize()) {
        // A fresh marking starts here, so from now on a mark means that the face was turned in the
        // loop below.
        NewMark2();
        Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
        for (unsigned long i = 0; i < flips.GetSize(); ++i) {
            // Two listed faces may share one composite surface. The first call turns and marks
            // both, and a second call would turn them back.
            if (flips[i]->IsMarked2())
                continue;
            status = my_flip_face(this, flips[i]);
            if (status != 1000)
                return status;
        }
    }
    return 1000;
}
