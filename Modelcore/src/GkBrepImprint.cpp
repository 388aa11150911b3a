// Intersection curves of two B-reps, and curves imprinted on the faces of one
// surface as edges: loose curves, and the self-intersection curves of a face,
// whose two parameter-space positions end as one glued edge.

#include "GkBSplineCurve.h"
#include "GkBrep.h"
#include "GkBrepOps.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkCurveClass.h"
#include "GkCurveClassInternal.h"
#include "GkCurveLengthInternal.h"
#include "GkEdge.h"
#include "GkExtent1d.h"
#include "GkFace.h"
#include "GkObjDelete.h"
#include "GkPlane.h"
#include "GkPointClass.h"
#include "GkSurface.h"
#include "GkTArray.h"
#include "GkTopology.h"
#include "GkVector3d.h"
#include "GkVertex.h"

#include <optional>
#include <typeinfo>

namespace {

// The fewest curves merged at once for which their elements are indexed.
constexpr unsigned long kIndexedCurves = 32;

// The face owning the surface, or null.
GkFace* my_owner_face(GkSurface const& surface)
{
    GkObject* owner = surface.GetOwner();
    return owner && owner->IsKindOf(GK_TYPE_FACE) ? static_cast<GkFace*>(owner) : nullptr;
}

// The edge an interval's interior lies on, or null.
GkEdge* my_interior_edge(GkCurveInterval const& interval)
{
    GkPointClass const& interior = interval.m_sInteriorClass;
    GkObject* object = interior.GetObject();
    if (interior.GetPointClass() != GK_POINT_ON_EDGE || !object || !object->IsKindOf(GK_TYPE_EDGE))
        return nullptr;
    return static_cast<GkEdge*>(object);
}

void my_add_on_edge_intervals(GkCurveClass const& classification, GkTA<GkEdge*>& edges)
{
    for (unsigned long j = 0; j < classification.GetSize(); ++j)
        if (GkEdge* edge = my_interior_edge(classification[j]))
            edges.Add(edge);
}

// Classifies against every face of the list in turn.
long my_classify_on_faces(GkTA<GkFace*> const& faces, GkCurveClass& classification)
{
    for (unsigned long f = 0; f < faces.GetSize(); ++f) {
        long const status = faces[f]->CurveOnClassify(1, classification, 0, nullptr);
        if (status != 1000)
            GKBREP_OP_FAIL(status);
    }
    return 1000;
}

// Imprints the classification and adds the faces it touched to the list.
long my_merge_into(GkContext const& context, GkCurveClass& classification, GkTA<GkFace*>& faces)
{
    GkTA<GkFace*> touched(context);
    long const status = classification.MergeIntervals(&touched, nullptr, nullptr);
    if (status != 1000)
        GKBREP_OP_FAIL(status);
    for (unsigned long i = 0; i < touched.GetSize(); ++i)
        faces.AddUnique(touched[i]);
    return 1000;
}

// Whether the curve's ends lie more than twice the tolerance apart. The
// approximate length sums chords from the one end to the other, so it then
// exceeds the tolerance too, without its ten evaluations.
bool my_reaches_beyond(GkCurve const& curve, GkExtent1d const& interval, double tolerance)
{
    GkVector3d a, b;
    return curve.EvaluatePoint(interval.GetMin(), a) == 1000 && curve.EvaluatePoint(interval.GetMax(), b) == 1000 &&
           b.DistanceBetween(a) > 2.0 * tolerance;
}

} // namespace

long GkBrep::BrepIntersect(GkContext const& context, GkBrep const* other, double tolerance, double angleTolerance,
                           GkTA<GkCurve*>& curves, GkTA<GkVector3d>* points) const
{
    curves.ReSet();
    if (points)
        points->ReSet();
    if (!other)
        GKBREP_OP_FAIL(1006);
    GkTA<GkFace*> faces(context);
    GkTA<GkFace*> otherFaces(context);
    GetFaces(faces);
    other->GetFaces(otherFaces);
    GkTA<GkCurve*> pairCurves(context);
    GkTA<GkVector3d> pairPoints(context);
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        for (unsigned long k = 0; k < otherFaces.GetSize(); ++k) {
            if (!faces[i] || !otherFaces[k])
                GKBREP_OP_FAIL(1006);
            pairCurves.ReSet();
            pairPoints.ReSet();
            long const status = faces[i]->FaceIntersect(context, otherFaces[k], tolerance, angleTolerance, pairCurves,
                                                        nullptr, nullptr, points ? &pairPoints : nullptr, nullptr,
                                                        nullptr);
            // What the pair made so far is the caller's either way.
            curves.Append(pairCurves);
            if (points)
                points->Append(pairPoints);
            if (status != 1000)
                GKBREP_OP_FAIL(status);
        }
    }
    return 1000;
}

long GkBrep::MergeCurvesOnSurface(GkSurface const& surface, double tolerance, GkTA<GkCurve*> const& curves,
                                  GkTA<GkBSplineCurve*> const* uvCurves, GkTA<GkFace*>& faces, GkTA<GkEdge*>& edges,
                                  int classifyOption)
{
    if (!m_bEditInProgress || !m_bMakeComposites)
        GKBREP_OP_FAIL(1001);
    GkFace* face = my_owner_face(surface);
    GKBREP_OP_ASSERT(face);
    faces.ReSet();
    edges.ReSet();
    if (!face)
        GKBREP_OP_FAIL(1006);
    GkContext const& context = *GetContext();
    // The classification projects onto a copy of the surface, free of the
    // trims, and makes one itself on the one occasion it needs it, as fresh
    // as this one: for a lone curve that copy serves, made only if needed.
    // On a plane a copy given also turns off the test of idle approaches.
    bool const lazyCopy = curves.GetSize() == 1 && face->GetSurface() == &surface && surface.GetContext() == &context &&
                          typeid(surface) != typeid(GkPlane);
    GkSurface* copy = nullptr;
    long status = lazyCopy ? 1000 : surface.Copy(context, copy);
    if (status == 1000 && !copy && !lazyCopy)
        status = 1006;
    if (status != 1000)
        GKBREP_OP_FAIL(status);
    GkObjDelete copyGuard(copy);
    // Many curves on one face: the elements each meets are found by box
    // rather than among all those the curves before it made.
    std::optional<GkFaceElementIndex> index;
    if (curves.GetSize() >= kIndexedCurves)
        index.emplace(*face, curves.GetSize());

    for (unsigned long i = 0; i < curves.GetSize(); ++i) {
        // A curve that split the face handed the surface to the composite of
        // the parts: the next one is classified against all of them, as a
        // call of its own would be, or it misses what it crosses in the parts
        // the face no longer holds. The index knows only the face it began on.
        if (i > 0) {
            GkFace* const owner = my_owner_face(surface);
            if (owner && owner != face) {
                face = owner;
                index.reset();
            }
        }
        GKBREP_OP_ASSERT(face->GetBrep() == this);
        GkCurve const* curve = curves[i];
        if (!curve)
            GKBREP_OP_FAIL(1006);
        GkExtent1d const natural = curve->GetNaturalInterval();
        if (!my_reaches_beyond(*curve, natural, tolerance) && !(GkCurveLengthScope::Length(*curve, natural, 10) > tolerance))
            continue;
        GkCurve const* uv = uvCurves && i < uvCurves->GetSize() ? uvCurves->GetAt(i) : nullptr;
        GkCurveInterval buffer[20];
        GkCurveClass classification(curve, natural, uv, tolerance, 20, buffer);
        status = face->CurveOnClassify(1, classification, classifyOption, copy);
        if (status != 1000)
            GKBREP_OP_FAIL(status);
        for (unsigned long j = 0; j < classification.GetSize();) {
            GkIntervalPosition position = 3;
            unsigned long const before = classification.GetSize();
            if (classification.AreCoincidentMaybe(classification, j, position)) {
                status = classification.SqueezeInterval(j, position, 0);
                if (status != 1000)
                    GKBREP_OP_FAIL(status);
                // The piece after the squeezed one now sits at j.
                if (classification.GetSize() < before)
                    continue;
            }
            ++j;
        }
        double measure = 0.0;
        GkBSplineCurve* partial = nullptr;
        status = classification.TestForPartialCoincidentEdges(classification, measure, partial);
        if (status != 1000) {
            delete partial;
            GKBREP_OP_FAIL(status);
        }
        if (measure < 0.0) {
            delete partial;
            GKBREP_OP_FAIL(1001);
        }
        if (partial) {
            // The curve already runs along edges: nothing new is imprinted.
            delete partial;
            my_add_on_edge_intervals(classification, edges);
            continue;
        }
        GkTA<GkFace*> touched(context);
        if (index)
            index->BeforeMerge(classification);
        status = classification.MergeIntervals(&touched, nullptr, nullptr);
        if (status != 1000)
            GKBREP_OP_FAIL(status);
        if (index)
            index->AfterMerge(classification);
        faces.Append(touched);
        my_add_on_edge_intervals(classification, edges);
    }
    return 1000;
}

long GkBrep::MergeSelfIntersectionCurves(GkSurface const& surface, double tolerance, GkTA<GkCurve*> const& curves,
                                         GkTA<GkBSplineCurve*> const& uvCurves1,
                                         GkTA<GkBSplineCurve*> const& uvCurves2, GkTA<GkEdge*>& edges)
{
    GkContext const& context = *GetContext();
    GkTA<GkFace*> working(context);
    GkFace* owner = my_owner_face(surface);
    GKBREP_OP_ASSERT(owner && owner->GetBrep() == this);
    if (owner)
        working.Add(owner);
    for (unsigned long i = 0; i < curves.GetSize(); ++i) {
        GkCurve const* curve = curves[i];
        GkBSplineCurve const* first = i < uvCurves1.GetSize() ? uvCurves1[i] : nullptr;
        GkBSplineCurve const* second = i < uvCurves2.GetSize() ? uvCurves2[i] : nullptr;
        if (!curve || !first || !second)
            GKBREP_OP_FAIL(1006);
        GkCurveInterval buffer[16];
        GkCurveClass classification(first, first->GetNaturalInterval(), first, tolerance, 16, buffer);
        long status = my_classify_on_faces(working, classification);
        if (status != 1000)
            return status;
        classification.SetCurve(curve);
        status = my_merge_into(context, classification, working);
        if (status != 1000)
            return status;
        for (unsigned long k = 0; k < classification.GetSize(); ++k) {
            GkEdge* e1 = my_interior_edge(classification[k]);
            if (!e1)
                continue;
            GkCurveInterval otherBuffer[16];
            GkCurveClass other(second, classification[k].m_sExtent, second, tolerance, 16, otherBuffer);
            status = my_classify_on_faces(working, other);
            if (status != 1000)
                return status;
            if (other.GetSize() != 1)
                continue;
            other.SetCurve(curve);
            status = my_merge_into(context, other, working);
            if (status != 1000)
                return status;
            if (other.GetSize() != 1)
                GKBREP_OP_FAIL(1001);
            GkEdge* e2 = my_interior_edge(other[0]);
            if (!e2) {
                gkbrep_Report(1001, __LINE__);
                continue;
            }
            GkVertex* s1 = e1->GetStartVertex();
            GkVertex* t1 = e1->GetOtherVertex(s1);
            GkVertex* s2 = e2->GetStartVertex();
            GkVertex* t2 = e2->GetOtherVertex(s2);
            if (s1 != s2) {
                status = GlueVertices(s1, s2, nullptr);
                if (status != 1000)
                    GKBREP_OP_FAIL(status);
            }
            if (s1 != t1 && t1 != t2) {
                status = GlueVertices(t1, t2, nullptr);
                if (status != 1000)
                    GKBREP_OP_FAIL(status);
            }
            if (e1 != e2) {
                status = GlueEdgesGeneral(e1, 1, tolerance, 0, e2);
                if (status != 1000)
                    GKBREP_OP_FAIL(status);
            }
            edges.Add(e1);
        }
    }
    return 1000;
}
