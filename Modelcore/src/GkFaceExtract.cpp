// Curves taken out of a face: iso-parametric lines clipped to the face,
// curves cut by the face, and the intersection of two faces.

#include "GkFace.h"

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkCompositeCurve.h"
#include "GkCurveClass.h"
#include "GkPointClass.h"
#include "GkCurve.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkExtent1d.h"
#include "GkExtent2d.h"
#include "GkFaceuse.h"
#include "GkLoopuse.h"
#include "GkObjDelete.h"
#include "GkSurface.h"
#include "GkTArray.h"
#include "GkVector2d.h"
#include "GkVector3d.h"
#include "GkVertex.h"
#include "GkVertexuse.h"
#include "gkos_error.h"

#include <cmath>

// The face's reports all name the face's family, whichever file they come from.
#define GK_FACE_REPORT(code) gkos_ErrorMessage((long)(code), "GkFace", __LINE__, (char const*)0)

namespace {

// The iso curve's own copy, trimmed to the running-parameter range, handed out.
long AppendTrimmedCopy(const GkContext& context, const GkBSplineCurve* iso, GkExtent1d range,
                       GkTA<GkBSplineCurve*>& curves)
{
    GkCurve* copy = nullptr;
    long status = iso->Copy(context, copy);
    // A success status that comes with no object is still a failure: 1000 becomes 1006 here, so
    // the caller never gets 1000 without a curve having been added.
    if (status != 1000 || copy == nullptr) {
        status = status == 1000 ? 1006 : status;
        GK_FACE_REPORT(status);
        return status;
    }
    // Until the trim has succeeded the guard owns the copy, so the failing return below frees it.
    GkObjDelete guard(copy);
    status = copy->Trim(range);
    if (status != 1000) {
        GK_FACE_REPORT(status);
        return status;
    }
    guard.Clear();
    // The cast rests on Copy giving back the same kind of curve it was called on, here a B-spline.
    curves.Add(static_cast<GkBSplineCurve*>(copy));
    return 1000;
}

} // namespace

// Builds one iso line of the surface and hands out the stretches of it that lie on the face. A
// naturally trimmed face gives its whole domain width at once; otherwise the UV segment from start
// to end is classified on the face and each inside piece is carried over to the iso line. Points
// and curves may each be null. Counts gets one entry per tessellated stretch, so it stays empty
// when points is null.
long GkFace::ExtractUVCurves(const GkContext& context, const GkSurface* surface, const GkVector2d& start,
                             const GkVector2d& end, double chordHeight, double angle, GkTA<unsigned long>& counts,
                             GkTA<GkVector3d>* points, GkTA<GkBSplineCurve*>* curves)
{
    // The outputs are emptied before the first check, so a call that finds nothing on the face
    // returns empty lists and not those of an earlier call.
    counts.RemoveAll();
    if (points)
        points->RemoveAll();
    if (curves)
        curves->RemoveAll();
    if (surface == nullptr) {
        GK_FACE_REPORT(1007);
        return 1007;
    }

    // Equal u means the caller walks along v: the iso line u = const.
    const GkSurfParamType type = std::fabs(start.x - end.x) < 1e-12 * (std::fabs(start.x) + 1.0) ? 0 : 1;
    // From (2, 0) to (2, 5) the u difference is 0, below 1e-12 * 3, so the type is 0 and the value
    // is 2. From (0, 3) to (4, 3) the type is 1 and the value is 3. The value is read from start
    // alone; end only helps to choose the type.
    const double value = type == 0 ? start.x : start.y;
    // The face's own context is preferred; the caller's serves only when the face has none.
    const GkContext& faceContext = GetContext() ? *GetContext() : context;
    GkBSplineCurve* iso = nullptr;
    long status = surface->CreateIsoParametricCurve(faceContext, type, value, 0.01, iso, nullptr);
    if (status != 1000 || iso == nullptr) {
        status = status == 1000 ? 1006 : status;
        GK_FACE_REPORT(status);
        return status;
    }
    // The iso line is a working curve: what leaves this method is points or trimmed copies of it,
    // so it is freed on every return.
    GkObjDelete isoGuard(iso);

    if (IsNaturallyTrimmed()) {
        // The face is its whole domain rectangle: the line crosses all of it,
        // whatever stretch the two points name.
        const GkExtent2d domain = GetUVDomain();
        // A line of constant u runs along v, so its range is the domain's y extent; a line of
        // constant v takes the x extent. The domain values are used directly as parameters of the
        // iso curve.
        GkExtent1d range = type == 0 ? GkExtent1d(domain.GetMin().y, domain.GetMax().y)
                                     : GkExtent1d(domain.GetMin().x, domain.GetMax().x);
        if (points) {
            const unsigned long before = points->GetSize();
            GkTA<GkVector3d> scratch(context);
            status = iso->Tessellate(range, chordHeight, angle, 5, nullptr, before ? &scratch : points);
            if (status != 1000) {
                GK_FACE_REPORT(status);
                return status;
            }
            if (before) {
                for (unsigned long i = 0; i < scratch.GetSize(); ++i)
                    points->Add(scratch[i]);
            }
            counts.Add(points->GetSize() - before);
        }
        if (curves) {
            status = AppendTrimmedCopy(context, iso, range, *curves);
            if (status != 1000)
                return status;
        }
        return 1000;
    }

    // An iso line shrunk to a point, as at the pole of a sphere, has nothing to clip: the call
    // succeeds with empty lists.
    if (iso->IsDegenerate(1e-12))
        return 1000;

    // Clip the line to the face: classify its UV segment on the face.
    GkBSplineCurve* segment = nullptr;
    // The segment lives in the UV plane, with u and v as x and y and z left at 0. It serves below
    // both as the curve to classify and as its own UV curve.
    status = GkBSplineCurve::CreateLineSegment(faceContext, 2, GkVector3d(start.x, start.y, 0.0),
                                               GkVector3d(end.x, end.y, 0.0), segment, 0);
    if (status != 1000 || segment == nullptr) {
        status = status == 1000 ? 1006 : status;
        GK_FACE_REPORT(status);
        return status;
    }
    GkObjDelete segmentGuard(segment);
    // The buffer is declared before the classification that is handed it, so it outlives that
    // object.
    GkCurveInterval buffer[10];
    GkCurveClass classification(segment, segment->GetNaturalInterval(), segment, 1e-4, 10, buffer);
    // Set before CurveOnClassify runs: the curve being classified is the UV segment itself, with
    // no 3D curve beside it.
    classification.SetDo3DRefinement(0);
    status = CurveOnClassify(1, classification, 0, nullptr);
    if (status != 1000) {
        GK_FACE_REPORT(status);
        return status;
    }
    const GkExtent1d natural = iso->GetNaturalInterval();
    const GkExtent1d segmentRange = segment->GetNaturalInterval();
    for (unsigned long i = 0; i < classification.GetSize(); ++i) {
        const GkCurveInterval& piece = classification[i];
        // The segment's ends, as fractions, map onto the iso curve.
        const double a = (piece.m_sExtent.GetMin() - segmentRange.GetMin()) / segmentRange.GetLength();
        // With a segment range of 0 to 10, a piece from 2 to 5 gives a = 0.2 and b = 0.5; on an
        // iso curve running from 0 to 4 that is the range 0.8 to 2.0. The mapping presumes that
        // start and end name the two ends of the iso curve, in its direction.
        const double b = (piece.m_sExtent.GetMax() - segmentRange.GetMin()) / segmentRange.GetLength();
        const GkExtent1d range(natural.Evaluate(a), natural.Evaluate(b));
        // The negated comparison drops a NaN length as well as one of 1e-6 or less. Only pieces in
        // the face's interior pass: a piece running along an edge is left out here, while
        // CreateCurvesByTrimming keeps such pieces.
        if (!(range.GetLength() > 1e-6) || piece.m_sInteriorClass.m_lPointClass != GK_POINT_ON_FACE)
            continue;
        if (curves) {
            // The curve and the points of a piece come from the same range and in the same pass,
            // so when both are asked for, curve k belongs to counts entry k.
            status = AppendTrimmedCopy(context, iso, range, *curves);
            if (status != 1000)
                return status;
        }
        if (points) {
            const unsigned long before = points->GetSize();
            GkTA<GkVector3d> scratch(context);
            // The first stretch is tessellated straight into points; later ones go through scratch
            // and are appended, so the points already stored are not handed to Tessellate again.
            status = iso->Tessellate(range, chordHeight, angle, 5, nullptr, before ? &scratch : points);
            if (status != 1000) {
                GK_FACE_REPORT(status);
                return status;
            }
            for (unsigned long k = 0; before && k < scratch.GetSize(); ++k)
                points->Add(scratch[k]);
            // The entry is how much this piece added: if points grew from 12 to 20, the count is
            // 8.
            counts.Add(points->GetSize() - before);
        }
    }
    return 1000;
}

// Walks the loops on the side of the face that has the asked orientation and writes their curves
// into flat lists. Each loop with edges adds one counts entry, telling how many consecutive
// orientations and curves are its own; a vertex loop adds only a point. The curves are copies the
// caller has to free, including those already in the lists when a later edge fails.
long GkFace::CreateCurvesFromFace(const GkContext& context, GkOrTy orientation, GkTA<unsigned long>& counts,
                                  GkTA<GkCurve*>* curves, GkTA<GkBSplineCurve*>* uvCurves,
                                  GkTA<GkOrTy>& orientations, GkTA<GkVector3d>& points) const
{
    if (curves == nullptr && uvCurves == nullptr) {
        GK_FACE_REPORT(1001);
        return 1001;
    }
    counts.RemoveAll();
    if (curves)
        curves->RemoveAll();
    if (uvCurves)
        uvCurves->RemoveAll();
    orientations.RemoveAll();
    points.RemoveAll();

    GkFaceuse* faceuse = GetUpwardFaceuse();
    if (faceuse && faceuse->GetOrientation() != orientation)
        faceuse = faceuse->GetOtherFaceuse();
    // Reached with null both when the face has no upward use and when that use has no other side.
    if (faceuse == nullptr) {
        GK_FACE_REPORT(1006);
        return 1006;
    }
    const GkExtent2d domain = GetUVDomain();
    const GkVector2d size(domain.GetMax().x - domain.GetMin().x, domain.GetMax().y - domain.GetMin().y);
    // A jump in UV counts as a gap above one hundredth of the domain's diagonal: a domain of 3 by
    // 4 has a diagonal of 5, so the limit is 0.05.
    const double gap = std::sqrt(size.x * size.x + size.y * size.y) / 100.0;

    GkTA<GkLoopuse*> loopuses(context);
    long status = faceuse->GetLoopuses(loopuses);
    if (status != 1000) {
        GK_FACE_REPORT(status);
        return status;
    }
    for (unsigned long l = 0; l < loopuses.GetSize(); ++l) {
        GkLoopuse* loopuse = loopuses[l];
        // A loop that is a lone vertex has no curves. It leaves no counts entry either, so counts
        // can't be matched by index to the face's loops when such loops exist.
        if (loopuse->IsVertexLoopuse()) {
            GkVertexuse* vu = loopuse->GetVertexuse();
            if (vu && vu->GetVertex())
                points.Add(vu->GetVertex()->GetPoint());
            continue;
        }
        GkTA<GkEdgeuse*> uses(context);
        loopuse->GetEdgeuses(uses);
        // The index is kept because each bridge added below raises this loop's count after it has
        // been stored.
        const unsigned long countIndex = counts.GetSize();
        // A loop without edge uses still leaves its 0 here, so the running sums over counts stay
        // right.
        counts.Add(uses.GetSize());
        if (uses.GetSize() == 0)
            continue;
        GkVector3d previousEnd;
        // Starting from the end of the last use makes the first use be compared with the point
        // where the loop closes, so a gap there is bridged too. The points are evaluated in UV: x
        // and y are measured against the UV gap below.
        status = uses[uses.GetSize() - 1]->NormalizedEvaluate(1.0, 1, previousEnd, nullptr);
        if (status != 1000) {
            GK_FACE_REPORT(status);
            return status;
        }
        for (unsigned long i = 0; i < uses.GetSize(); ++i) {
            GkEdgeuse* use = uses[i];
            GkVector3d start, end;
            status = use->NormalizedEvaluate(0.0, 1, start, nullptr);
            if (status == 1000)
                status = use->NormalizedEvaluate(1.0, 1, end, nullptr);
            if (status != 1000) {
                GK_FACE_REPORT(status);
                return status;
            }
            // Bridges are made only when UV curves alone are asked for. A bridge has no 3D curve,
            // so adding one with both lists in use would put their indices out of step.
            if (uvCurves && curves == nullptr) {
                const double dx = start.x - previousEnd.x;
                const double dy = start.y - previousEnd.y;
                // On a domain of 1 by 1 the limit is about 0.014. A loop that stops at (1, 0) and
                // goes on from (0, 0) has jumped by 1 and gets a straight bridge between the two;
                // an offset of 0.001 is left alone.
                if (std::sqrt(dx * dx + dy * dy) > gap) {
                    // Bridge the gap so the UV loop stays closed.
                    GkBSplineCurve* bridge = nullptr;
                    status = GkBSplineCurve::CreateLineSegment(context, 2, GkVector3d(previousEnd.x, previousEnd.y, 0.0),
                                                               GkVector3d(start.x, start.y, 0.0), bridge, 0);
                    if (status != 1000 || bridge == nullptr) {
                        status = status == 1000 ? 1006 : status;
                        GK_FACE_REPORT(status);
                        return status;
                    }
                    // Each copy goes with the exception of a list that cannot take it.
                    GkObjDelete bridgeGuard(bridge);
                    uvCurves->Add(bridge);
                    bridgeGuard.Clear();
                    // The bridge is drawn from the previous end to the new start, so it already
                    // runs the loop's way and takes orientation 1; 2 is the value CreateComposites
                    // reads as reversed. Orientation and count grow together with the curve list.
                    orientations.Add((GkOrTy)1);
                    counts[countIndex] = counts[countIndex] + 1;
                }
            }
            // Updated only after the gap test, which needs the end of the use before this one.
            previousEnd = end;
            // One orientation per use, at the index its curve gets in each list. The curves are
            // not turned round: the caller has to apply this value.
            orientations.Add(use->GetOrientation());

            if (uvCurves) {
                GkBSplineCurve* uv = nullptr;
                // A trim curve already on the use is copied, so the caller's curve and the use's
                // own can be freed independently.
                GkBSplineCurve* kept = use->GetUVTrimCurve();
                if (kept) {
                    GkCurve* copy = nullptr;
                    status = kept->Copy(context, copy);
                    if (status != 1000) {
                        GK_FACE_REPORT(status);
                        return status;
                    }
                    uv = static_cast<GkBSplineCurve*>(copy);
                } else {
                    // A fresh curve for the caller; the edgeuse is left as it is.
                    double deviation = 0.0;
                    status = use->CreateUVTrimCurve(deviation, uv, GetSurface());
                    // A curve may come back along with a failing status. It is deleted and nulled
                    // here so that the null test below catches every failure, which is then
                    // reported as 1006.
                    if (status != 1000 && uv) {
                        delete uv;
                        uv = nullptr;
                    }
                }
                if (uv == nullptr) {
                    GK_FACE_REPORT(1006);
                    return 1006;
                }
                GkObjDelete uvGuard(uv);
                uvCurves->Add(uv);
                uvGuard.Clear();
            }
            if (curves) {
                GkEdge* edge = use->GetEdge();
                GkCurve* copy = nullptr;
                // An edge without a curve ends the whole extraction: skipping it would leave the
                // 3D list shorter than counts and orientations say.
                if (edge == nullptr || edge->GetCurve() == nullptr) {
                    GK_FACE_REPORT(1006);
                    return 1006;
                }
                status = edge->GetCurve()->Copy(context, copy);
                if (status != 1000 || copy == nullptr) {
                    status = status == 1000 ? 1006 : status;
                    GK_FACE_REPORT(status);
                    return status;
                }
                GkObjDelete guard(copy);
                // The edge's curve may reach beyond the edge, so the copy is cut down to the
                // edge's interval. It keeps the direction of the edge's curve, not that of the
                // use.
                GkExtent1d interval = edge->GetInterval();
                status = copy->Trim(interval);
                if (status != 1000) {
                    GK_FACE_REPORT(status);
                    return status;
                }
                curves->Add(copy);
                guard.Clear();
            }
        }
    }
    return 1000;
}

// Makes one composite curve for each loop with edges, from the 3D curves CreateCurvesFromFace
// gives for the upward side. Points of vertex loops are collected but not passed on. Composites
// finished before a failure remain in the list, for the caller to free.
long GkFace::CreateComposites(const GkContext& context, GkTA<GkCompositeCurve*>& composites)
{
    composites.RemoveAll();
    GkFaceuse* up = GetUpwardFaceuse();
    if (up == nullptr) {
        GK_FACE_REPORT(1006);
        return 1006;
    }
    GkTA<unsigned long> counts(context);
    GkTA<GkCurve*> curves(context);
    GkTA<GkOrTy> orientations(context);
    GkTA<GkVector3d> points(context);
    long status = CreateCurvesFromFace(context, up->GetOrientation(), counts, &curves, nullptr, orientations, points);
    // Whatever no composite has taken over is freed on every path.
    GkObjsDelete<GkCurve*> loose(&curves);
    if (status != 1000) {
        GK_FACE_REPORT(status);
        return status;
    }
    // Start of the current loop's stretch in the flat lists: with counts of 4 and 3, the first
    // loop reads curves 0 to 3 and the second reads 4 to 6.
    unsigned long first = 0;
    for (unsigned long l = 0; l < counts.GetSize(); ++l) {
        GkTA<GkCurve*> segments(context);
        GkTA<int> senses(context);
        for (unsigned long k = 0; k < counts[l]; ++k) {
            GkCurve* segment = curves[first + k];
            // Every segment is brought to the range 0 to 1, whatever edge interval it was trimmed
            // to, so all enter the composite on equal terms.
            status = segment->EditParameterization(GkExtent1d(0.0, 1.0));
            if (status != 1000) {
                GK_FACE_REPORT(status);
                return status;
            }
            segments.Add(segment);
            // Orientation 2 becomes sense 0, a segment run against its own direction; any other
            // value becomes 1.
            senses.Add(orientations[first + k] == 2 ? 0 : 1);
        }
        GkCompositeCurve* composite = new (context) GkCompositeCurve(3, segments, 1, &senses, nullptr);
        if (composite == nullptr || composite->GetNumSegments() != segments.GetSize()) {
            delete composite;
            GK_FACE_REPORT(1006);
            return 1006;
        }
        // The composite owns its segments from here on.
        for (unsigned long k = 0; k < counts[l]; ++k)
            curves[first + k] = nullptr;
        composites.Add(composite);
        first += counts[l];
    }
    return 1000;
}

// Finds the faces a fillet runs on into at its two ends. The surface must pass the B-spline fillet
// test; then the midpoint of each smooth edge is dropped onto both end cross sections, and a hit
// makes the face across that edge a neighbour. The faces list should be empty on entry, since
// chained is judged from its whole size.
long GkFace::ExtractFillet(const GkContext& context, double tolerance, double angleTolerance, int& chained,
                           unsigned long& sectionKind, unsigned long& variation, GkSurfParamType& direction,
                           int& side, GkTA<GkBSplineCurve*>&, GkTA<GkFace*>& faces) const
{
    chained = 0;
    GkSurface* surface = GetSurface();
    // A face with no surface or with one of another type is not an error: the answer is 1000 with
    // chained at 0, and the remaining outputs keep what the caller put there. This type test is
    // also what the cast below rests on.
    if (surface == nullptr || surface->GetType() != 15002)
        return 1000;
    const GkBSplineSurface* spline = static_cast<const GkBSplineSurface*>(surface);
    int isFillet = 0;
    long status = spline->TestForFilletSurface(context, tolerance, isFillet, sectionKind, variation, direction, side);
    if (status != 1000) {
        GK_FACE_REPORT(status);
        return status;
    }
    if (!isFillet)
        return 1000;

    // The fillet's two end cross sections.
    GkBSplineCurve* sections[2] = {nullptr, nullptr};
    status = surface->CreateIsoBoundaries(context, direction, tolerance, sections[0], sections[1]);
    // Both guards are set before the status is looked at, so a single section made before a
    // failure is freed as well.
    GkObjDelete lowGuard(sections[0]);
    GkObjDelete highGuard(sections[1]);
    if (status != 1000 || sections[0] == nullptr || sections[1] == nullptr) {
        status = status == 1000 ? 1006 : status;
        GK_FACE_REPORT(status);
        return status;
    }

    GkTA<GkEdge*> edges(context);
    GetEdges(edges);
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        GkEdge* edge = edges[i];
        GkEdgeuse* primary = edge ? edge->GetPrimaryEdgeuse() : nullptr;
        // Only manifold edges are followed, where there is one definite face on the other side.
        if (primary == nullptr || !edge->IsManifold())
            continue;
        // An answer-or-status: statuses are not tangency.
        const int tangent = primary->IsTangentSector(angleTolerance);
        if (tangent >= 1001 || tangent != 1)
            continue;
        GkTA<GkFace*> neighbours(context);
        edge->GetFaces(neighbours);
        GkFace* neighbour = nullptr;
        // Takes the first face that is not this one. An edge with this face on both sides, such as
        // a seam, yields none and is passed over.
        for (unsigned long k = 0; k < neighbours.GetSize() && neighbour == nullptr; ++k) {
            if (neighbours[k] != this)
                neighbour = neighbours[k];
        }
        if (neighbour == nullptr)
            continue;
        GkVector3d middle;
        // The edge's midpoint in space stands for the whole edge: only this one point is tested
        // against the sections.
        status = primary->NormalizedEvaluate(0.5, 0, middle, nullptr);
        if (status != 1000) {
            GK_FACE_REPORT(status);
            return status;
        }
        for (int s = 0; s < 2; ++s) {
            int found = 0;
            double t = 0.0, distance = 0.0;
            // The reach of the drop scales with the edge: a tolerance of 0.001 gives 0.01.
            status = sections[s]->DropPoint(sections[s]->GetNaturalInterval(), middle, nullptr,
                                            10.0 * edge->GetTolerance(), nullptr, found, t, distance);
            if (status != 1000) {
                GK_FACE_REPORT(status);
                return status;
            }
            if (found == 1) {
                // Faces at the low section go to the front and those at the high section to the
                // back, so the list runs from one end of the fillet to the other. A midpoint close
                // to both sections adds its neighbour twice.
                if (s == 0)
                    faces.InsertAt(0, neighbour, 1);
                else
                    faces.Add(neighbour);
            }
        }
    }
    // At least two entries are needed: a fillet with a single smooth neighbour is returned in
    // faces but not marked as chained.
    if (faces.GetSize() > 1)
        chained = 1;
    return 1000;
}

// ---- cutting curves by the face ---------------------------------------------------

namespace {

// A B-spline copy of the curve trimmed to the range; null when the copy is no
// B-spline curve.
long my_trimmed_bspline(const GkContext& context, const GkCurve* curve, const GkExtent1d& range, GkCurve*& out)
{
    // Null with status 1000 is a real answer, meaning the copy is no B-spline, so a caller has to
    // look at both the status and the pointer.
    out = nullptr;
    GkCurve* copy = nullptr;
    long status = curve->Copy(context, copy);
    if (status != 1000) {
        if (copy)
            delete copy;
        GK_FACE_REPORT(status);
        return status;
    }
    if (copy == nullptr || !copy->IsKindOf(14033)) {
        if (copy)
            delete copy;
        return 1000;
    }
    // Trim works on a local copy, so the caller's range stays as it was whatever Trim does with
    // its argument.
    GkExtent1d trim = range;
    status = copy->Trim(trim);
    if (status != 1000) {
        delete copy;
        GK_FACE_REPORT(status);
        return status;
    }
    out = copy;
    return 1000;
}

// Unlike the test in ExtractUVCurves, this also accepts a piece that runs along an edge, so curves
// lying on the face's boundary survive the trimming.
bool my_in_or_on_face(const GkPointClass& pc)
{
    return pc.m_lPointClass == GK_POINT_ON_FACE || pc.m_lPointClass == GK_POINT_ON_EDGE;
}

// A classification that owns the curves it names: handed to callers of face
// intersection, whose curves would otherwise belong to nobody.
class GkOwningCurveClass : public GkCurveClass {
public:
    // The curve must not be null, as its natural interval is read at once. The object owns nothing
    // at first: until Own is called, deleting it leaves the curves to whoever holds them.
    GkOwningCurveClass(GkCurve* curve, GkCurve* uvCurve, double tolerance)
        : GkCurveClass(curve, curve->GetNaturalInterval(), uvCurve, tolerance, 0, nullptr), m_pOwnCurve(nullptr),
          m_pOwnUVCurve(nullptr)
    {
    }
    virtual ~GkOwningCurveClass()
    {
        if (m_pOwnCurve)
            delete m_pOwnCurve;
        if (m_pOwnUVCurve)
            delete m_pOwnUVCurve;
    }
    // Whoever calls this must take the same curves out of any list that still frees them, or they
    // are deleted twice. Call it once: curves recorded earlier would be overwritten, not freed.
    void Own(GkCurve* curve, GkCurve* uvCurve)
    {
        m_pOwnCurve = curve;
        m_pOwnUVCurve = uvCurve;
    }

private:
    GkCurve* m_pOwnCurve;
    GkCurve* m_pOwnUVCurve;
};

} // namespace

// Classifies each curve on the face and hands out B-spline copies of the pieces inside it or along
// its edges. Without UV curves, only the 3D curves are cut. With them, each UV curve is cut,
// together with its 3D partner when result is given. Pieces are gathered in local lists first, so
// the caller's lists change only on success.
long GkFace::CreateCurvesByTrimming(const GkContext& context, const double* tolerance, const GkTA<GkCurve*>* curves,
                                    const GkTA<GkCurve*>* uvCurves, GkTA<GkCurve*>* result,
                                    GkTA<GkCurve*>* uvResult, int classifyUV) const
{
    // What is allowed: 3D curves alone need result, and UV curves need uvResult whether or not 3D
    // curves come along.
    if ((curves == nullptr && uvCurves == nullptr) || (result == nullptr && uvResult == nullptr) ||
        (uvCurves == nullptr && result == nullptr) || (uvCurves && uvResult == nullptr)) {
        GK_ASSERT(0);
        return 1005;
    }
    double tol = GetTolerance();
    // The caller can only loosen the face's tolerance: with a face at 0.01, passing 0.001 keeps
    // 0.01 and passing 0.05 gives 0.05.
    if (tolerance && *tolerance > tol)
        tol = *tolerance;

    GkTA<GkCurve*> pieces(context);
    GkTA<GkCurve*> uvPieces(context);
    // The guards free all pieces gathered so far on a failing return; on success the lists are
    // reset before the guards run.
    GkObjsDelete<GkCurve*> piecesGuard(&pieces);
    GkObjsDelete<GkCurve*> uvPiecesGuard(&uvPieces);

    if (uvCurves == nullptr) {
        for (unsigned long i = 0; i < curves->GetSize(); ++i) {
            const GkCurve* curve = curves->GetAt(i);
            // Null and degenerate curves are skipped, and one curve may give several pieces, so
            // positions in the result don't correspond to positions in the input.
            if (curve == nullptr || curve->IsDegenerate(1e-12))
                continue;
            GkCurveInterval buffer[20];
            GkCurveClass classification(curve, curve->GetNaturalInterval(), nullptr, tol, 20, buffer);
            long status = CurveOnClassify(1, classification, 0, nullptr);
            if (status != 1000) {
                GK_FACE_REPORT(status);
                return status;
            }
            for (unsigned long k = 0; k < classification.GetSize(); ++k) {
                const GkCurveInterval& piece = classification[k];
                if (!my_in_or_on_face(piece.m_sInteriorClass))
                    continue;
                GkCurve* copy = nullptr;
                status = my_trimmed_bspline(context, curve, piece.m_sExtent, copy);
                if (status != 1000)
                    return status;
                if (copy == nullptr) {
                    // Only B-spline pieces can be handed out.
                    GK_FACE_REPORT(1006);
                    return 1006;
                }
                pieces.Add(copy);
            }
        }
    } else {
        for (unsigned long i = 0; i < uvCurves->GetSize(); ++i) {
            const GkCurve* uvCurve = uvCurves->GetAt(i);
            // The 3D list may be shorter than the UV list; a missing partner counts as null. With
            // classifyUV set, such a UV curve is still cut by itself; without it, the pair is
            // skipped.
            const GkCurve* curve = curves && i < curves->GetSize() ? curves->GetAt(i) : nullptr;
            // The 3D curve is classified when there is a list of them and classifyUV is 0;
            // otherwise the UV curve is. The extents found are parameters of the curve chosen
            // here.
            const GkCurve* classified = curves && !classifyUV ? curve : uvCurve;
            if (classified == nullptr || uvCurve == nullptr || classified->IsDegenerate(1e-12))
                continue;
            GkCurveInterval buffer[20];
            GkCurveClass classification(classified, classified->GetNaturalInterval(), uvCurve, tol, 20, buffer);
            long status = CurveOnClassify(1, classification, 0, nullptr);
            if (status != 1000) {
                GK_FACE_REPORT(status);
                return status;
            }
            for (unsigned long k = 0; k < classification.GetSize(); ++k) {
                const GkCurveInterval& piece = classification[k];
                const double hi = piece.m_sExtent.GetMax();
                // The shortest length kept grows with the parameter's size: at an upper end of 999
                // it is 1e-9. A NaN length fails the test too.
                if (!(piece.m_sExtent.GetLength() > 1e-12 * (std::fabs(hi) + 1.0)) ||
                    !my_in_or_on_face(piece.m_sInteriorClass))
                    continue;
                if (result && curve) {
                    GkCurve* copy = nullptr;
                    // The same extent cuts the 3D curve here and the UV curve below, so the two
                    // must share one parameterization.
                    status = my_trimmed_bspline(context, curve, piece.m_sExtent, copy);
                    if (status != 1000)
                        return status;
                    if (copy == nullptr) {
                        GK_FACE_REPORT(1006);
                        return 1006;
                    }
                    pieces.Add(copy);
                }
                GkCurve* uvCopy = nullptr;
                status = my_trimmed_bspline(context, uvCurve, piece.m_sExtent, uvCopy);
                if (status != 1000)
                    return status;
                uvPieces.Add(uvCopy);
            }
        }
    }

    // From here on nothing can return a failure, so a call that failed earlier has left the
    // caller's lists untouched.
    if (result) {
        result->RemoveAll();
        for (unsigned long i = 0; i < pieces.GetSize(); ++i)
            result->Add(pieces[i]);
        // Without this reset the guard would delete the curves just handed to the caller.
        pieces.ReSet();
    }
    // Given without UV curves, uvResult is simply emptied, as no UV pieces were gathered.
    if (uvResult) {
        uvResult->RemoveAll();
        for (unsigned long i = 0; i < uvPieces.GetSize(); ++i)
            uvResult->Add(uvPieces[i]);
        uvPieces.ReSet();
    }
    return 1000;
}

// Intersects the two surfaces over both faces' UV domains, classifies every section curve on each
// face, and lets ExtractGeometry take the shared pieces and points from the two classifications.
// The caller owns the curves and classifications returned; each classification frees the curves it
// names when it is deleted.
long GkFace::FaceIntersect(const GkContext& context, GkFace* other, double tolerance, double angleDegrees,
                           GkTA<GkCurve*>& curves, GkTA<GkCurve*>* uvCurves, GkTA<GkCurve*>* otherUVCurves,
                           GkTA<GkVector3d>* points, GkTA<GkCurveClass*>* classes,
                           GkTA<GkCurveClass*>* otherClasses)
{
    curves.RemoveAll();
    if (uvCurves)
        uvCurves->RemoveAll();
    if (otherUVCurves)
        otherUVCurves->RemoveAll();
    if (classes)
        classes->RemoveAll();
    if (otherClasses)
        otherClasses->RemoveAll();
    const GkSurface* surface = GetSurface();
    const GkSurface* otherSurface = other ? other->GetSurface() : nullptr;
    // A null other ends here as well, because its surface was set to null above.
    if (surface == nullptr || otherSurface == nullptr) {
        GK_FACE_REPORT(1006);
        return 1006;
    }

    GkTA<GkCurve*> sections(context);
    GkTA<GkCurve*> sectionsUV(context);
    GkTA<GkCurve*> sectionsOtherUV(context);
    // Every intersection curve not handed on with a classification is
    // deleted on return.
    GkObjsDelete<GkCurve*> sectionsGuard(&sections);
    GkObjsDelete<GkCurve*> sectionsUVGuard(&sectionsUV);
    GkObjsDelete<GkCurve*> sectionsOtherUVGuard(&sectionsOtherUV);
    const int useEdges[2] = {1, 1};
    // Degrees to radians: 180 gives pi and 0.5 gives about 0.0087.
    const double angle = angleDegrees * 3.14159265358979323846 / 180.0;
    long status = surface->GlobalSurfaceIntersect(context, GetUVDomain(), *otherSurface, other->GetUVDomain(),
                                                  useEdges, &tolerance, &angle, &sections, &sectionsUV,
                                                  &sectionsOtherUV, nullptr, nullptr);
    if (status != 1000) {
        GK_FACE_REPORT(status);
        return status;
    }

    for (unsigned long i = 0; i < sections.GetSize(); ++i) {
        GkCurve* section = sections[i];
        // The UV lists may be shorter than the list of sections; a section with no entry there is
        // classified without a UV curve.
        GkCurve* uv = i < sectionsUV.GetSize() ? sectionsUV[i] : nullptr;
        GkCurve* otherUV = i < sectionsOtherUV.GetSize() ? sectionsOtherUV[i] : nullptr;
        if (section == nullptr)
            continue;
        GkOwningCurveClass* mine = new (context) GkOwningCurveClass(section, uv, tolerance);
        // Both classifications name the same section and neither owns it yet, so deleting them
        // leaves it to the guards of the section lists.
        GkOwningCurveClass* theirs = new (context) GkOwningCurveClass(section, otherUV, tolerance);
        if (mine == nullptr || theirs == nullptr) {
            delete mine;
            delete theirs;
            GK_FACE_REPORT(1006);
            return 1006;
        }
        // These guards free a classification the caller did not ask for at the end of its pass,
        // and both of them on a failure.
        GkObjDelete mineGuard(mine);
        GkObjDelete theirsGuard(theirs);
        status = CurveOnClassify(1, *mine, 0, nullptr);
        // The second classification runs on the other face, with that face's UV curve, and only if
        // the first succeeded.
        if (status == 1000)
            status = other->CurveOnClassify(1, *theirs, 0, nullptr);
        if (status != 1000) {
            GK_FACE_REPORT(status);
            return status;
        }
        GkTA<GkCurve*> pieces(context);
        GkTA<GkCurve*> uvPieces(context);
        GkTA<GkCurve*> otherUVPieces(context);
        GkTA<GkVector3d> common(context);
        GkObjsDelete<GkCurve*> uvPiecesGuard(&uvPieces);
        GkObjsDelete<GkCurve*> otherUVPiecesGuard(&otherUVPieces);
        // The list of pieces needs no guard: all of it goes to curves before the status is tested,
        // so even after a failure these curves belong to the caller. The UV pieces are handed over
        // only on success.
        status = mine->ExtractGeometry(context, *theirs, pieces, &uvPieces, &otherUVPieces, &common);
        for (unsigned long k = 0; k < pieces.GetSize(); ++k)
            curves.Add(pieces[k]);
        if (status != 1000) {
            GK_FACE_REPORT(status);
            return status;
        }
        if (uvCurves) {
            for (unsigned long k = 0; k < uvPieces.GetSize(); ++k)
                uvCurves->Add(uvPieces[k]);
            // Reset only when the pieces have gone out; if the caller passed no list, they stay
            // here and the guard frees them.
            uvPieces.ReSet();
        }
        if (otherUVCurves) {
            for (unsigned long k = 0; k < otherUVPieces.GetSize(); ++k)
                otherUVCurves->Add(otherUVPieces[k]);
            otherUVPieces.ReSet();
        }
        if (points)
            for (unsigned long k = 0; k < common.GetSize(); ++k)
                points->Add(common[k]);

        // A returned classification takes the curves it names along; the
        // second one gets its own copy of the section when both go out.
        if (classes) {
            mine->Own(section, uv);
            // The entry is nulled because mine now owns the section; left in place, it would be
            // deleted again by the list's guard on return.
            sections[i] = nullptr;
            if (uv)
                sectionsUV[i] = nullptr;
            mineGuard.Clear();
            classes->Add(mine);
        }
        if (otherClasses) {
            // With only otherClasses asked for, the original section goes to theirs and no copy is
            // made.
            GkCurve* own = section;
            if (classes) {
                own = nullptr;
                // If the copy fails, mine is already in classes and stays with the caller, while
                // theirs is freed by its guard.
                status = section->Copy(context, own);
                if (status != 1000 || own == nullptr) {
                    status = status == 1000 ? 1006 : status;
                    GK_FACE_REPORT(status);
                    return status;
                }
                // Theirs is moved onto the copy, because the original goes away with mine, which
                // the caller may delete first.
                theirs->SetCurve(own);
            } else {
                sections[i] = nullptr;
            }
            // The other face's UV curve is named by this classification alone, so it is handed
            // over without a copy.
            theirs->Own(own, otherUV);
            if (otherUV)
                sectionsOtherUV[i] = nullptr;
            theirsGuard.Clear();
            otherClasses->Add(theirs);
        }
    }
    return 1000;
}
