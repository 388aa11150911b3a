/*
 * Holds a surface together with the loops of curves that bound it, each loop given in model space
 * and optionally in the surface's parameter space, and turns the whole into a face of a B-rep. The
 * object owns the surface and the curves, so conversion works on copies and leaves the originals
 * here. Loops are first broken into pieces by shared helpers, and the pieces are then either
 * projected onto the surface or copied as B-splines for the face. Status 1000 means success
 * throughout; any other value is reported and returned to the caller.
 */
#include "GkCurveBoundedSurface.h"

#include "GkBSplineCurve.h"
#include "GkBrep.h"
#include "GkCompositeCurve.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkObjDelete.h"
#include "gkos_error.h"

#include <cstdio>
#include <new>

namespace {

// The new array is the object's own, but its entries are the caller's pointers: the curves
// themselves are not copied.
GkTA<GkCurve*>* my_new_loop_array(GkContext const* context, const GkTA<GkCurve*>* loops)
{
    GkTA<GkCurve*>* array = context ? new (*context) GkTA<GkCurve*>(*context) : new GkTA<GkCurve*>(0, nullptr, 0);
    // A null list gives an empty array, not a null one, which lets the other methods read the size
    // of either loop list without testing the pointer.
    if (loops)
        for (unsigned long i = 0; i < loops->GetSize(); ++i)
            array->Add((*loops)[i]);
    return array;
}

} // namespace

// Takes over the surface and every curve listed, since the destructor deletes them; they must be
// heap objects, and no curve may appear twice or in both lists. The caller's two arrays stay the
// caller's.
GkCurveBoundedSurface::GkCurveBoundedSurface(GkSurface& surface, const GkTA<GkCurve*>* loops3d,
                                             const GkTA<GkCurve*>* loopsUV, int implicitOuter)
    : GkSurface(), m_pSurface(&surface), m_pLoops3d(my_new_loop_array(GetContext(), loops3d)),
      m_pLoopsUV(my_new_loop_array(GetContext(), loopsUV)), m_bImplicitOuter(implicitOuter)
{
}

GkCurveBoundedSurface::~GkCurveBoundedSurface()
{
    // Caches and attributes keyed on this surface learn of its end first.
    Notify(GK_NOTIFY_DESTROY, nullptr, nullptr);
    // The curves go before the arrays, which hold the pointers to them. Null entries are harmless
    // to delete.
    for (unsigned long i = 0; i < m_pLoops3d->GetSize(); ++i)
        delete (*m_pLoops3d)[i];
    for (unsigned long i = 0; i < m_pLoopsUV->GetSize(); ++i)
        delete (*m_pLoopsUV)[i];
    delete m_pSurface;
    delete m_pLoopsUV;
    delete m_pLoops3d;
}

long GkCurveBoundedSurface::GetType() const
{
    return 16100;
}

// Matches this type or any base type, whereas GetType gives the exact type alone. The code below
// relies on the same difference: composites (14032) are tested exactly, B-splines (14033) together
// with their derived types.
int GkCurveBoundedSurface::IsKindOf(long id) const
{
    return id == 16100 ? 1 : GkSurface::IsKindOf(id);
}

// Writes the flag and the model-space loops; the parameter-space loops are not listed. A null loop
// still gets its Boundary heading, with nothing under it.
void GkCurveBoundedSurface::Dump() const
{
    char text[128];
    snprintf(text, sizeof text, "GkCurveBoundedSurface Surface=,  Implicit Outer=%ld\n", (long)m_bImplicitOuter);
    gkos_WriteBuffer(text);
    for (unsigned long i = 0; i < m_pLoops3d->GetSize(); ++i) {
        snprintf(text, sizeof text, "     Boundary[%ld]=\n", (long)i);
        gkos_WriteBuffer(text);
        GkCurve* curve = (*m_pLoops3d)[i];
        if (curve)
            curve->Dump();
    }
}

void GkCurveBoundedSurface::DrawUV(unsigned long, unsigned long) const {}

namespace {

// The pieces of a loop, one level of nested composites flattened.
long my_loop_pieces(const GkCurve* loop, GkTA<GkCurve*>& pieces, GkTA<int>* senses)
{
    // Emptied before anything can fail, so the caller never reads pieces left from an earlier
    // loop. A null loop then succeeds with no pieces.
    pieces.ReSet();
    if (senses)
        senses->ReSet();
    if (!loop)
        return 1000;
    // A loop that is not a composite is its own single piece, with sense 1. The pointer is
    // borrowed, so callers must not delete what they find in the list.
    if (loop->GetType() != 14032) {
        pieces.Add(const_cast<GkCurve*>(loop));
        if (senses)
            senses->Add(1);
        return 1000;
    }
    unsigned long dimension = 0;
    int closed = 0;
    GkTA<GkCurve*> top(0, nullptr, 0);
    GkTA<int> topSenses(0, nullptr, 0);
    long status = static_cast<const GkCompositeCurve*>(loop)->GetCanonical(dimension, top, closed, &topSenses);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    for (unsigned long i = 0; i < top.GetSize(); ++i) {
        pieces.Add(top[i]);
        // Keeps senses as long as pieces: a piece for which no sense was returned counts as 1.
        if (senses)
            senses->Add(i < topSenses.GetSize() ? topSenses[i] : 1);
    }
    return 1000;
}

// A plain B-spline copy of a loop piece: a B-spline copied, a composite joined.
long my_bspline_copy(const GkContext& context, const GkCurve& piece, GkBSplineCurve*& copy)
{
    copy = nullptr;
    long status = 1000;
    // Also true of types derived from the B-spline, which come out as plain GkBSplineCurve
    // objects. The caller owns the copy.
    if (piece.IsKindOf(14033)) {
        copy = new (context) GkBSplineCurve(static_cast<const GkBSplineCurve&>(piece));
        if (!copy)
            status = 1006;
    } else if (piece.GetType() == 14032) {
        status = static_cast<const GkCompositeCurve&>(piece).MakeCompositeNurb(context, copy);
        // Success without a curve is turned into an error, so status 1000 guarantees a non-null
        // copy.
        if (status == 1000 && !copy)
            status = 1006;
    } else {
        status = 1001;
    }
    if (status != 1000)
        GK_REPORT(status);
    return status;
}

void my_delete_all(GkTA<GkBSplineCurve*>& curves)
{
    for (unsigned long i = 0; i < curves.GetSize(); ++i)
        delete curves[i];
    // Emptying the list makes a second call on it do nothing, so no curve is deleted twice.
    curves.ReSet();
}

} // namespace

// The UV curves made here are released: the object has no place for them.
long GkCurveBoundedSurface::CreateParameterSpaceRep()
{
    GkContext const* context = GetContext();
    if (!context) {
        GK_REPORT(1006);
        return 1006;
    }
    for (unsigned long i = 0; i < m_pLoops3d->GetSize(); ++i) {
        GkCurve const* loop = (*m_pLoops3d)[i];
        GkTA<GkCurve*> top(*context);
        long status = my_loop_pieces(loop, top, nullptr);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        GkTA<GkCurve*> pieces(*context);
        for (unsigned long k = 0; k < top.GetSize(); ++k) {
            // my_loop_pieces opens only the outer composite, so a composite found among its pieces
            // is opened here once more. Pieces that are still not B-splines are passed over in the
            // loop below.
            if (top[k] && top[k]->GetType() == 14032) {
                GkTA<GkCurve*> inner(*context);
                status = my_loop_pieces(top[k], inner, nullptr);
                if (status != 1000) {
                    GK_REPORT(status);
                    return status;
                }
                for (unsigned long j = 0; j < inner.GetSize(); ++j)
                    pieces.Add(inner[j]);
            } else {
                GK_ASSERT(top[k] && top[k]->IsKindOf(14033));
                pieces.Add(top[k]);
            }
        }
        for (unsigned long k = 0; k < pieces.GetSize(); ++k) {
            GkCurve const* piece = pieces[k];
            GK_ASSERT(piece && piece->IsKindOf(14033));
            if (!piece || !piece->IsKindOf(14033))
                continue;
            GkBSplineCurve const& curve = *static_cast<GkBSplineCurve const*>(piece);
            GkExtent1d const interval = curve.GetNaturalInterval();
            // The tolerance grows with the curve and never falls below 0.001: a length of 9 gives
            // 0.01, a length near 0 gives 0.001.
            double const tolerance = 0.001 * (curve.ApproximateLength(interval, 5) + 1.0);
            double reached = 0.0, other = 0.0;
            GkTA<GkBSplineCurve*> uv(*context);
            status = m_pSurface->DropCurve(*context, m_pSurface->GetNaturalUVDomain(), curve, interval, tolerance,
                                           reached, other, uv);
            if (status != 1000) {
                // A failed projection may already have added curves to the list, so it is cleared
                // on this path too.
                my_delete_all(uv);
                GK_REPORT(status);
                return status;
            }
            GK_ASSERT(uv.GetSize() > 0);
            my_delete_all(uv);
        }
    }
    return 1000;
}

// Adds a face to the B-rep from copies of the surface and the parameter-space loops. The face
// argument is null after any failure and is set only at the very end.
long GkCurveBoundedSurface::CreateTrimmedSurfaceInBrep(GkBrep* brep, GkFace*& face)
{
    face = nullptr;
    // Every model-space loop needs its parameter-space twin.
    if (m_pLoopsUV->GetSize() != m_pLoops3d->GetSize()) {
        GK_REPORT(1007);
        return 1007;
    }
    // The B-rep's own context is preferred, as the copies are to belong to its face; this object's
    // context serves when the B-rep has none.
    GkContext const* brepContext = brep ? brep->GetContext() : nullptr;
    if (!brepContext)
        brepContext = GetContext();
    if (!brep || !brepContext) {
        GK_REPORT(1006);
        return 1006;
    }
    GkContext const& context = *brepContext;
    GkSurface* copy = nullptr;
    long status = m_pSurface->CopyAndAddAnalytics(context, copy);
    if (status == 1000 && !copy)
        status = 1006;
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    // The copy is released on every way out until a face takes it.
    GkObjDelete dropCopy(copy);
    // The curves of all loops lie end to end in flat lists, and loopSizes tells how many belong to
    // each. Loops of 4 and 1 pieces give sizes 4, 1 and five curves, the last of them being the
    // second loop.
    GkTA<unsigned long> loopSizes(context);
    GkTA<GkOrTy> orientations(context);
    GkTA<GkBSplineCurve*> uvCurves(context);
    GkTA<GkBSplineCurve*> modelCopies(context);
    // Frees whatever curves the two lists still hold at every return. It is declared after the
    // lists, so it runs while they still exist.
    struct Release {
        GkTA<GkBSplineCurve*>& a;
        GkTA<GkBSplineCurve*>& b;
        ~Release()
        {
            my_delete_all(a);
            my_delete_all(b);
        }
    } release{uvCurves, modelCopies};
    for (unsigned long i = 0; i < m_pLoops3d->GetSize(); ++i) {
        GkTA<GkCurve*> pieces(context);
        GkTA<int> senses(context);
        status = my_loop_pieces((*m_pLoops3d)[i], pieces, &senses);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        for (unsigned long k = 0; k < pieces.GetSize(); ++k) {
            // The orientation comes from the model-space piece: sense 1 gives 1, any other sense
            // gives 2.
            orientations.Add(senses[k] == 1 ? 1 : 2);
            GkBSplineCurve* made = nullptr;
            status = pieces[k] ? my_bspline_copy(context, *pieces[k], made) : 1001;
            if (status != 1000) {
                GK_REPORT(status);
                return status;
            }
            modelCopies.Add(made);
        }
        GkTA<GkCurve*> uvPieces(context);
        // The index is in range because the two loop counts were found equal at the start.
        status = my_loop_pieces((*m_pLoopsUV)[i], uvPieces, nullptr);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        for (unsigned long k = 0; k < uvPieces.GetSize(); ++k) {
            GkBSplineCurve* made = nullptr;
            status = uvPieces[k] ? my_bspline_copy(context, *uvPieces[k], made) : 1001;
            if (status != 1000) {
                GK_REPORT(status);
                return status;
            }
            uvCurves.Add(made);
        }
        // Both sizes are running totals over the loops so far. They must agree because loopSizes
        // is counted from the model pieces but goes with the parameter curves.
        GK_ASSERT(modelCopies.GetSize() == uvCurves.GetSize());
        loopSizes.Add(pieces.GetSize());
    }
    GkTA<GkVector3d> noPoints(context);
    GkRegion* region = nullptr;
    GkShell* shell = nullptr;
    GkFace* made = nullptr;
    status = brep->MakeFaceWithCurves(brep->GetInfiniteRegion(), loopSizes, nullptr, &uvCurves, orientations,
                                      noPoints, copy, copy->GetNaturalUVDomain(), 1, region, shell, made);
    if (status != 1000) {
        // A face made before the failure holds the copy and the parameter
        // curves: they go with the B-rep.
        if (copy->GetOwner()) {
            dropCopy.SetObj(nullptr);
            uvCurves.SetSize(0);
        }
        GK_REPORT(status);
        return status;
    }
    // The face owns the surface copy and the parameter curves now.
    dropCopy.SetObj(nullptr);
    // Emptied without deleting, so that Release leaves the curves to the face.
    uvCurves.SetSize(0);
    face = made;
    return 1000;
}
