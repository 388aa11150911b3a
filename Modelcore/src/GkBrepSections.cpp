// Curves on the faces of a B-rep: planar sections, and projections of a
// curve along the surface normals or along one direction. Each face's surface
// makes untrimmed curves over the face's box; trimming to the face keeps the
// pieces inside it or on its boundary.

#include "GkBSplineCurve.h"
#include "GkBrep.h"
#include "GkBrepOps.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkExtent1d.h"
#include "GkExtent2d.h"
#include "GkFace.h"
#include "GkObjDelete.h"
#include "GkSurface.h"
#include "GkTArray.h"
#include "GkVector2d.h"
#include "GkVector3d.h"

namespace {

// The caller's outputs: emptied at the start, and emptied again (their curves
// deleted) unless the operation succeeds.
class GkSectionOutputs {
public:
    // Each of the three lists may be null, meaning the caller does not want it. A list must not
    // also be the operation's input: it is emptied here, before the loops over the faces read
    // anything.
    GkSectionOutputs(GkTA<GkCurve*>* curves, GkTA<GkCurve*>* uvCurves, GkTA<GkFace*>* faces)
        : m_pCurves(curves), m_pUVCurves(uvCurves), m_pFaces(faces)
    {
        // Curves already in the lists are dropped from them without being deleted, since this
        // operation did not make them.
        Empty(0);
    }
    ~GkSectionOutputs()
    {
        // Runs on every early return, so the operations can leave from any depth without clearing
        // up the pieces already handed over from earlier faces.
        if (!m_bDone)
            Empty(1);
    }
    void Succeeded() { m_bDone = 1; }

    // Hands the trimmed pieces of one face to the outputs asked for; the rest
    // are deleted. The face is listed once per parameter-space piece.
    void Take(GkFace* face, GkTA<GkCurve*>& pieces, GkTA<GkCurve*>& uvPieces)
    {
        // Both loops either pass a piece on or delete it, so after them the two source lists own
        // nothing.
        for (unsigned long i = 0; i < pieces.GetSize(); ++i) {
            if (m_pCurves)
                m_pCurves->Add(pieces[i]);
            else
                delete pieces[i];
        }
        for (unsigned long i = 0; i < uvPieces.GetSize(); ++i) {
            if (m_pUVCurves)
                m_pUVCurves->Add(uvPieces[i]);
            else
                delete uvPieces[i];
            // Tied to the parameter-space loop, not to m_pFaces alone: three uvPieces add the face
            // three times, even when the caller wants no parameter-space curves.
            if (m_pFaces)
                m_pFaces->Add(face);
        }
        // The caller's lists are under delete guards. Without these resets the guards would delete
        // curves that the outputs now hold, or that were deleted above.
        pieces.ReSet();
        uvPieces.ReSet();
    }

    // The pieces of 3-D curves that have no parameter-space twin: each is a
    // piece all the same, so that index i of every list asked for stays the
    // same piece; its parameter-space entry is empty.
    void TakeAlone(GkFace* face, GkTA<GkCurve*>& pieces)
    {
        for (unsigned long i = 0; i < pieces.GetSize(); ++i) {
            if (m_pCurves)
                m_pCurves->Add(pieces[i]);
            else
                delete pieces[i];
            // The empty entry keeps the later entries in step: after two paired pieces and one
            // lone piece, index 2 is the lone curve, a null twin and its face.
            if (m_pUVCurves)
                m_pUVCurves->Add(nullptr);
            if (m_pFaces)
                m_pFaces->Add(face);
        }
        pieces.ReSet();
    }

private:
    // deleteCurves is 0 for contents that came in with the lists and 1 for pieces this operation
    // added. Faces are never deleted, as they belong to the B-rep.
    void Empty(int deleteCurves)
    {
        for (GkTA<GkCurve*>* list : {m_pCurves, m_pUVCurves}) {
            if (!list)
                continue;
            if (deleteCurves)
                for (unsigned long i = 0; i < list->GetSize(); ++i)
                    delete list->GetAt(i);
            list->ReSet();
        }
        if (m_pFaces)
            m_pFaces->ReSet();
    }

    GkTA<GkCurve*>* m_pCurves;
    GkTA<GkCurve*>* m_pUVCurves;
    GkTA<GkFace*>* m_pFaces;
    // Set only by Succeeded, so an exception or a forgotten call counts as failure and empties the
    // outputs.
    int m_bDone = 0;
};

// Trims the pairs (3-D, parameter-space) to the face and passes the pieces
// on. A 3-D curve without its twin is classified alone and gives 3-D pieces
// whose parameter-space entries are empty.
long my_trim_to_face(GkContext const& context, GkFace* face, double const* tolerance, GkTA<GkCurve*> const& curves,
                     GkTA<GkCurve*> const& uvCurves, int classifyUV, GkSectionOutputs& outputs)
{
    // These three lists only borrow the curves; the caller's lists go on owning them. Only pieces
    // and uvPieces below hold new curves and need guards.
    GkTA<GkCurve*> paired(context);
    GkTA<GkCurve*> twins(context);
    GkTA<GkCurve*> alone(context);
    for (unsigned long i = 0; i < curves.GetSize(); ++i) {
        // A parameter-space list shorter than the curve list is accepted, the missing entries
        // counting as absent twins. With curves A, B, C and twins a, null, the pair A/a is trimmed
        // together and B and C alone.
        GkCurve* twin = i < uvCurves.GetSize() ? uvCurves[i] : nullptr;
        if (twin) {
            paired.Add(curves[i]);
            twins.Add(twin);
        } else if (curves[i])
            alone.Add(curves[i]);
    }
    GkTA<GkCurve*> pieces(context);
    GkTA<GkCurve*> uvPieces(context);
    // Frees whatever the trimming made when its status is a failure; on success the outputs have
    // already emptied the lists.
    GkObjsDelete<GkCurve*> piecesGuard(&pieces);
    GkObjsDelete<GkCurve*> uvPiecesGuard(&uvPieces);
    if (twins.GetSize()) {
        long const status = face->CreateCurvesByTrimming(context, tolerance, &paired, &twins, &pieces, &uvPieces,
                                                         classifyUV);
        if (status != 1000)
            return status;
        outputs.Take(face, pieces, uvPieces);
    }
    // Pieces of the pairs are already in the outputs at this point, and pieces is empty again and
    // can be reused. A failure here does not take the paired pieces back; that is left to the
    // destructor of outputs.
    if (alone.GetSize()) {
        long const status = face->CreateCurvesByTrimming(context, tolerance, &alone, nullptr, &pieces, nullptr, 0);
        if (status != 1000)
            return status;
        outputs.TakeAlone(face, pieces);
    }
    return 1000;
}

// Gives a section curve without a parameter-space twin one by dropping it on
// the surface: the first piece that maps back onto the curve takes the
// curve's place (lifted again), further ones are added as new pairs.
long my_complete_uv(GkContext const& context, GkSurface const& surface, GkExtent2d const& domain, double faceTolerance,
                    GkTA<GkCurve*>& curves, GkTA<GkCurve*>& uvCurves, GkTA<GkCurve*>& replaced)
{
    // Fixed before the loop, because new pairs are appended to the same lists and must not be
    // visited themselves. uvCurves must have at least count entries, as it is indexed without a
    // check.
    unsigned long const count = curves.GetSize();
    for (unsigned long i = 0; i < count; ++i) {
        GkCurve* curve = curves[i];
        if (!curve || uvCurves[i] || curve->IsDegenerate(1e-12) || !curve->IsKindOf(GK_TYPE_BSPLINE_CURVE))
            continue;
        GkBSplineCurve const& spline = *static_cast<GkBSplineCurve*>(curve);
        GkExtent1d const natural = curve->GetNaturalInterval();
        GkTA<GkBSplineCurve*> drops(context);
        GkObjsDelete<GkBSplineCurve*> dropGuard(&drops);
        double fit = 0.0;
        double distance = 0.0;
        long status = surface.DropAndTrimCurve(context, domain, spline, natural, faceTolerance / 3.0, fit, distance,
                                               drops, 1, 1);
        // The curve simply stays without a twin and is later trimmed alone; failures further down
        // end the whole operation instead.
        if (status != 1000)
            continue;
        int first = 1;
        for (unsigned long k = 0; k < drops.GetSize(); ++k) {
            GkBSplineCurve* piece = drops[k];
            GkExtent1d const interval = piece->GetNaturalInterval();
            GkVector3d uv;
            // One point of the piece stands for all of it: evaluated in parameter space, put on
            // the surface, then dropped back onto the section curve. Each step runs only if the
            // one before succeeded.
            status = piece->EvaluatePoint(interval.Evaluate(0.824), uv);
            GkVector3d onSurface;
            if (status == 1000)
                status = surface.EvaluatePoint(GkVector2d(uv.x, uv.y), onSurface);
            int found = 0;
            double t = 0.0;
            double gap = 0.0;
            // Only found is used; t and gap are required outputs. With a face tolerance of 0.001
            // the search distance is 0.1, while the lift below is asked for about 0.00033 and
            // refused beyond 0.01.
            if (status == 1000)
                status = curve->DropPoint(natural, onSurface, nullptr, 100.0 * faceTolerance, nullptr, found, t, gap);
            if (status != 1000)
                GKBREP_OP_FAIL(status);
            // A piece passed over here or below stays in drops, whose guard deletes it.
            if (!found)
                continue;
            double deviation = 0.0;
            GkBSplineCurve* lifted = nullptr;
            status = surface.LiftCurve(context, domain, *piece, interval, faceTolerance / 3.0, deviation, lifted, 0);
            if (status != 1000) {
                delete lifted;
                GKBREP_OP_FAIL(status);
            }
            if (!lifted || deviation > 10.0 * faceTolerance) {
                delete lifted;
                continue;
            }
            // Ownership of the piece moves to uvCurves, so its slot in drops is cleared before the
            // guard runs.
            drops.SetAt(k, nullptr);
            // The first accepted piece, not necessarily drops[0]. If drops[0] is refused, drops[1]
            // takes slot i and drops[2] is appended as a new pair.
            if (first) {
                // The original cannot be deleted yet: later pieces of this loop are still dropped
                // onto it. The caller's guard on replaced frees it.
                replaced.Add(curve);
                curves.SetAt(i, lifted);
                uvCurves.SetAt(i, piece);
                first = 0;
            } else {
                curves.Add(lifted);
                uvCurves.Add(piece);
            }
        }
    }
    return 1000;
}

} // namespace

// Cuts every face of the B-rep in turn. A face without a surface is passed over, whereas the
// projections below treat it as an error.
long GkBrep::CreatePlanarSectionCurves(GkContext const& context, GkVector3d const& planePoint,
                                       GkVector3d const& planeNormal, double const* tolerance, double const* angle,
                                       GkTA<GkCurve*>* curves3d, GkTA<GkCurve*>* uvCurves, GkTA<GkFace*>* faces,
                                       int completeUV) const
{
    GkSectionOutputs outputs(curves3d, uvCurves, faces);
    GkTA<GkFace*> all(context);
    GetFaces(all);
    for (unsigned long f = 0; f < all.GetSize(); ++f) {
        GkFace* face = all[f];
        GkSurface* surface = face->GetSurface();
        if (!surface)
            continue;
        GkExtent2d const domain = face->GetUVDomain();
        GkTA<GkCurve*> sections(context);
        GkTA<GkCurve*> uvSections(context);
        GkTA<GkCurve*> replaced(context);
        // Guards are declared after their lists and so are destroyed before them, while the lists
        // still exist.
        GkObjsDelete<GkCurve*> sectionGuard(&sections);
        GkObjsDelete<GkCurve*> uvSectionGuard(&uvSections);
        GkObjsDelete<GkCurve*> replacedGuard(&replaced);
        long status = surface->CreatePlanarSectionCurves(context, domain, planePoint, planeNormal, tolerance, angle,
                                                         &sections, &uvSections);
        if (status != 1000)
            continue;
        // Every section curve gets a slot for its twin, filled or not.
        while (uvSections.GetSize() < sections.GetSize())
            uvSections.Add(nullptr);
        // The face list counts parameter-space pieces, so it asks for them too.
        if (completeUV && (uvCurves || faces)) {
            status = my_complete_uv(context, *surface, domain, face->GetTolerance(), sections, uvSections, replaced);
            if (status != 1000)
                GKBREP_OP_FAIL(status);
        }
        // completeUV also decides whether the trimming classifies in parameter space; both
        // projections pass 0.
        my_trim_to_face(context, face, tolerance, sections, uvSections, completeUV, outputs);
    }
    // Reached also when the plane meets no face: the result is then 1000 with empty lists.
    outputs.Succeeded();
    return 1000;
}

// Drops the curve on each given face's surface, lifts the parameter-space pieces back to 3-D and
// trims the pairs. A failure on one face discards the pieces of all earlier ones.
long GkBrep::CreateNormalProjectionCurves(GkContext const& context, GkBSplineCurve const& curve,
                                          GkTA<GkFace*>& faces, double tolerance, GkTA<GkCurve*>* curves3d,
                                          GkTA<GkCurve*>* uvCurves, GkTA<GkFace*>* facesOut) const
{
    GkSectionOutputs outputs(curves3d, uvCurves, facesOut);
    GkExtent1d const natural = curve.GetNaturalInterval();
    // One hundredth of the curve's approximate length, used below only when several faces compete.
    // For a length of 50 it is 0.5: a face at distance 0.7 is skipped among three, but kept when
    // it is the only one.
    double const rejection = curve.ApproximateLength(natural, 5) / 100.0;
    for (unsigned long f = 0; f < faces.GetSize(); ++f) {
        GkFace* face = faces[f];
        GkSurface* surface = face ? face->GetSurface() : nullptr;
        if (!surface)
            GKBREP_OP_FAIL(1006);
        GkExtent2d const domain = face->GetUVDomain();
        GkTA<GkBSplineCurve*> drops(context);
        GkObjsDelete<GkBSplineCurve*> dropGuard(&drops);
        double fit = 0.0;
        double distance = 0.0;
        long status = surface->DropAndTrimCurve(context, domain, curve, natural, tolerance, fit, distance, drops, 0, 0);
        if (status != 1000)
            GKBREP_OP_FAIL(status);
        if (drops.GetSize() == 0)
            continue;
        // Far from the face the curve does not lie over it.
        if (distance > rejection && faces.GetSize() > 1)
            continue;
        GkTA<GkCurve*> lifted(context);
        GkTA<GkCurve*> uvPieces(context);
        GkObjsDelete<GkCurve*> liftedGuard(&lifted);
        GkObjsDelete<GkCurve*> uvGuard(&uvPieces);
        for (unsigned long k = 0; k < drops.GetSize(); ++k) {
            double deviation = 0.0;
            GkBSplineCurve* space = nullptr;
            status = surface->LiftCurve(context, domain, *drops[k], drops[k]->GetNaturalInterval(), tolerance,
                                        deviation, space, 0);
            if (status != 1000) {
                delete space;
                GKBREP_OP_FAIL(status);
            }
            // A missing curve is an error even with a good status, since lifted[k] and uvPieces[k]
            // must form a pair.
            if (!space)
                GKBREP_OP_FAIL(1001);
            lifted.Add(space);
            uvPieces.Add(drops[k]);
            // The piece now belongs to uvPieces; left in drops as well, it would be deleted twice.
            drops.SetAt(k, nullptr);
        }
        status = my_trim_to_face(context, face, &tolerance, lifted, uvPieces, 0, outputs);
        if (status != 1000)
            GKBREP_OP_FAIL(status);
    }
    outputs.Succeeded();
    return 1000;
}

// The surface does the projecting and returns both kinds of curves itself, so nothing is lifted
// here; sweepLength and angle are passed through unread.
long GkBrep::CreateParallelProjectionCurves(GkContext const& context, GkBSplineCurve const& curve,
                                            GkVector3d const& direction, GkTA<GkFace*> const& faces,
                                            double const* sweepLength, double const* tolerance, double const* angle,
                                            GkTA<GkCurve*>* curves3d, GkTA<GkCurve*>* uvCurves,
                                            GkTA<GkFace*>* facesOut) const
{
    GkSectionOutputs outputs(curves3d, uvCurves, facesOut);
    for (unsigned long f = 0; f < faces.GetSize(); ++f) {
        GkFace* face = faces[f];
        GkSurface* surface = face ? face->GetSurface() : nullptr;
        if (!surface)
            GKBREP_OP_FAIL(1006);
        GkTA<GkCurve*> projected(context);
        GkTA<GkCurve*> uvProjected(context);
        GkObjsDelete<GkCurve*> projectedGuard(&projected);
        GkObjsDelete<GkCurve*> uvGuard(&uvProjected);
        long status = surface->CreateParallelProjectionCurves(context, face->GetUVDomain(), curve, direction,
                                                              sweepLength, tolerance, angle, &projected, &uvProjected);
        if (status != 1000)
            GKBREP_OP_FAIL(status);
        // Three projected curves with two parameter-space ones get a null third entry, so the
        // third is trimmed alone.
        while (uvProjected.GetSize() < projected.GetSize())
            uvProjected.Add(nullptr);
        status = my_trim_to_face(context, face, tolerance, projected, uvProjected, 0, outputs);
        if (status != 1000)
            GKBREP_OP_FAIL(status);
    }
    outputs.Succeeded();
    return 1000;
}
