/*
 * Converts a trimmed neutral surface into a kernel brep holding one trimmed face.
 * ConvertTrimmedSurface sets a solve budget and calls ConvertTrimmedSurfaceUnbounded, which
 * chooses between parameter-space and model-space loops, tries the other kind when the first
 * fails, and otherwise lays parameter curves on the surface to get model loops. Both paths set up
 * a trimming surface first, then build loops on it, then hand both to a face assembler. Status
 * 1000 means success throughout, and other codes are passed up. The functions at the end detect an
 * N-sided surface whose single loop is its own boundary, which needs no trimming.
 */
#include "QxKalyxSpxObject.h"
#include "QxKalyxSpxObjectInternal.h"

#include "QxCommon.h"
#include "QxKalyxTrim.h"
#include "QxSpxCollection.h"
#include "QxSpxCurve.h"
#include "QxSpxSurface.h"
#include "QxStdAutoPtr.h"

#include "GkBSplineCurve.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkLoopuse.h"
#include "GkVertex.h"
#include "GkSolveBudget.h"
#include "GkSurface.h"
#include "gkos_error.h"

#include <new>

namespace {

// Returns the code it was given, so a caller can log and leave in one statement. Callers up the
// chain report the same status again with their own line, which leaves a trail of the path a
// failure took.
long my_Report(long code, int line)
{
    gkos_ErrorMessage(code, "QxKalyxSpxObject", line, (unsigned short const*)0);
    return code;
}

// These are compared with what GetMinorType and GetBaseType return, and some of the matches are
// followed by a static_cast to the concrete class, so the values must stay in step with those
// functions.
enum { MY_RULED = 6, MY_TABULATED_CYLINDER = 8, MY_N_SIDED = 12, MY_OFFSET = 13, MY_INVERTED = 14 };

// An offset surface is laid out as its base: loops in the base's parameter
// space fit the offset when the base's parameterisation is its NURBS form's.
bool my_IsOffsetOfNurbsParameterisation(QxSpxSurface const* surface)
{
    if (surface->GetMinorType() != MY_OFFSET)
        return false;
    // The cast relies on the minor type test just above. An offset without a base counts as not
    // matching.
    QxSpxSurface const* base = static_cast<QxSpxOffsetSurface const*>(surface)->GetBaseSurface();
    return base && base->NurbsParameterizationCorrect();
}

// The trimming loops of one path; they are the path's and go with it.
template <class Loop> struct LoopList {
    QxStdVector<Loop*> loops;
    ~LoopList()
    {
        for (std::uint32_t i = 0; i < loops.size(); ++i)
            delete loops[i];
    }
    // A new loop on the trimming surface, kept by the list.
    long Make(QxKalyxContext& context, QxKalyxSurface* surface, Loop*& loop)
    {
        loop = new Loop(context, surface);
        if (!loop)
            return 1002;
        return Append(loop);
    }
    // Takes ownership whatever the outcome: a loop that can't be kept is deleted here. After a
    // failure the caller must neither use nor delete the pointer it holds.
    long Append(Loop* loop)
    {
        loops.push_back(loop);
        long status = QxFOIsOkay(loops);
        if (status != 1000) {
            delete loop;
            loops.pop_back();
        }
        return status;
    }
};

// Hands converted curves to a loop, which keeps them from then on.
template <class Loop> long my_GiveCurves(Loop& loop, QxStdVector<GkBSplineCurve*>& curves)
{
    // The list is emptied even when the setup fails, because the loop has the curves by then.
    // Callers therefore run my_DeleteCurves only for a failure that comes before this call.
    long status = loop.SetupTrimLoop(curves);
    curves.clear();
    return status;
}

// For curves no loop has taken yet, such as those a ConvertCurve call added before it failed.
void my_DeleteCurves(QxStdVector<GkBSplineCurve*>& curves)
{
    for (std::uint32_t i = 0; i < curves.size(); ++i)
        delete curves[i];
    curves.clear();
}

// Parameter loops are usable only if they can be expressed in the parameterisation of the
// converted NURBS surface: either it is the same one, or the surface can map curves across to it.
bool my_CanUseParameterLoops(QxSpxTrimmedSurface const* trimmed)
{
    if (!trimmed->HasParameterSpaceLoops())
        return false;
    QxSpxSurface const* surface = trimmed->GetSurface();
    if (my_IsOffsetOfNurbsParameterisation(surface))
        return true;
    return surface->NurbsParameterizationCorrect() || surface->CanCorrectForNurbsParameterization();
}

// Decides which kind of loop is tried first when both are usable; the other remains the fallback.
// The order of the tests matters: loops made wholly of iso curves win before any surface type is
// ruled out, so a tabulated cylinder trimmed along iso curves still takes the parameter path,
// while one with other curves goes to model space.
bool my_ShouldWePreferParameterLoops(QxSpxTrimmedSurface const* trimmed)
{
    if (!trimmed->DoParameterSpaceLoopsLookOkay())
        return false;
    if (my_CanUseParameterLoops(trimmed) && trimmed->AreAllParameterCurvesIsoCurves())
        return true;
    QxSpxSurface const* surface = trimmed->GetSurface();
    if (my_IsOffsetOfNurbsParameterisation(surface))
        return false;
    if (surface->GetMinorType() == MY_TABULATED_CYLINDER)
        return false;
    // A cone made as a ruled surface is parameterised unlike its NURBS form.
    if (surface->GetMinorType() == MY_RULED) {
        QxSpxRuledSurface const* ruled = dynamic_cast<QxSpxRuledSurface const*>(surface);
        if (ruled && ruled->IsSimpleCone())
            return false;
    }
    // Only the first loop's preference is consulted, and the value 2 sends the whole face to model
    // space.
    QxStdVector<QxSpxTrimLoop*> const& loops = trimmed->GetTrimLoops();
    if (loops.size() > 0 && loops[0]->GetPreference() == 2)
        return false;
    return surface->NurbsParameterizationCorrect();
}

// The trimming surface over the converted neutral surface, and the check that
// there is something to trim it with.
// Parameter-space loops keep the surface's parameterisation and learn whether
// it is the NURBS form's (an offset answers for its base).
long my_SetUpSurface(QxSpxObjectToKalyx& converter, QxKalyxContext& context, QxSpxTrimmedSurface const* trimmed,
                     bool keepParameterisation, QxStdAutoPtr<QxKalyxSurface>& surface,
                     bool* nurbsParameterisation = nullptr)
{
    surface.reset(new QxKalyxSurface(context));
    if (!surface.get())
        return my_Report(1002, __LINE__);
    GkSurface* converted = nullptr;
    // A non-null nurbsParameterisation decides the conversion by itself, and keepParameterisation
    // is looked at only without it. The model-loop path passes false and no pointer, so it gets
    // the model-only conversion, which is free to change the parameterisation because 3D curves
    // don't depend on it.
    long status = nurbsParameterisation
                      ? converter.ConvertSurface(trimmed->GetSurface(), converted, *nurbsParameterisation)
                  : keepParameterisation ? converter.ConvertSurface(trimmed->GetSurface(), true, converted)
                                         : converter.ConvertSurfaceModelOnly(trimmed->GetSurface(), converted);
    if (status != 1000)
        return my_Report(status, __LINE__);
    status = surface->SetupSurface(converted);
    if (status != 1000)
        return my_Report(status, __LINE__);
    // With no loops and no natural outer boundary nothing would bound the face, so this ends in
    // 1005.
    if (trimmed->GetTrimLoops().size() == 0 && !trimmed->IsOuterTrimLoopNatural())
        return qx_assert2(false, __FILE__, __LINE__, 1005);
    return 1000;
}

// The face of the trimming surface and its loops, made and checked.
template <class Loop>
long my_AssembleFace(QxKalyxContext& context, QxStdAutoPtr<QxKalyxSurface>& surface, QxStdVector<Loop*>& loops,
                     bool ordered, bool oriented, bool adjust, GkBrep*& result)
{
    // Each step runs only if the one before succeeded, and the first failing status is the one
    // reported. The surface leaves the caller's pointer here, so the caller must not use that
    // pointer afterwards. Parameter loops ask for the AdjustSurface step and model loops do not.
    QxKalyxGkFaceAssembler assembler(context);
    long status = assembler.SetSurface(surface.release());
    if (status == 1000)
        status = assembler.SetLoops(loops, ordered, oriented);
    if (status == 1000 && adjust)
        status = assembler.AdjustSurface();
    if (status == 1000)
        status = assembler.MakeFace();
    if (status == 1000)
        status = assembler.CheckFace();
    if (status != 1000)
        return my_Report(status, __LINE__);
    result = assembler.ReleaseBrep();
    return result ? 1000 : my_Report(1001, __LINE__);
}

// Parameter-space loops can be laid on the surface as curves on it when every
// loop has one and the surface evaluates points and derivatives; a surface
// without derivatives has no usable loops rather than a failed assertion.
bool my_CanLayParameterLoops(QxSpxTrimmedSurface const* trimmed)
{
    // With no loops at all this test passes, and the answer then rests on the surface alone. A
    // face bounded only by its natural outer loop can get through to the model path that way.
    QxStdVector<QxSpxTrimLoop*> const& loops = trimmed->GetTrimLoops();
    for (std::uint32_t i = 0; i < loops.size(); ++i)
        if (!loops[i] || !loops[i]->GetParameterSpaceLoop())
            return false;
    QxSpxSurface const* surface = trimmed->GetSurface();
    return surface->CanEvaluate() && surface->CanEvaluateDeriv();
}

} // namespace

// Builds a twin of the trimmed surface whose loops are curves on the surface, so that the
// model-loop path can convert a face that came with parameter curves only. Each parameter loop is
// broken into pieces, each piece is paired with the surface, and the pieces are joined into one
// composite that becomes the twin's loop. The twin is complete only when 1000 is returned.
long QxSpxObjectToKalyx::ConvertTrimmedSurfaceFromParameterToModel(QxSpxTrimmedSurface const* trimmed,
                                                                   stacks* workspace,
                                                                   QxStdAutoPtr<QxSpxTrimmedSurface>& twin)
{
    QxSpxSurface const* surface = trimmed->GetSurface();
    if (!surface->CanEvaluateDeriv())
        return qx_assert2(false, __FILE__, __LINE__, 1005);
    QxSpxSurface* copy = nullptr;
    long status = surface->MakeCopy(copy);
    if (status != 1000)
        return my_Report(status, __LINE__);
    QxSpxTrimmedSurface* made = new QxSpxTrimmedSurface(copy, true);
    if (!made) {
        delete copy;
        return my_Report(1002, __LINE__);
    }
    // Handed over before any loop is added, so that the early returns below leave a partly built
    // twin with its owner instead of leaking it.
    twin.reset(made);
    if (trimmed->IsOuterTrimLoopNatural()) {
        status = made->NaturalOuterTrimLoop();
        if (status != 1000)
            return my_Report(status, __LINE__);
    }
    // The flags can be carried over because the loops are rebuilt one for one and in the same
    // order below.
    if (trimmed->AreTrimLoopsCorrectlyOrdered())
        made->MarkTrimLoopsCorrectlyOrdered();
    if (trimmed->AreTrimLoopsCorrectlyOriented())
        made->MarkTrimLoopsCorrectlyOriented();
    QxStdVector<QxSpxTrimLoop*> const& loops = trimmed->GetTrimLoops();
    for (std::uint32_t i = 0; i < loops.size(); ++i) {
        QxStdVector<QxSpxCurve*> pieces;
        status = BreakUpCurve(loops[i]->GetParameterSpaceLoop(), workspace, 1e-5, pieces);
        // The state of the list is checked separately, and it counts only if the break-up itself
        // succeeded, so the earlier error is the one reported.
        long checked = QxFOIsOkay(pieces);
        if (status == 1000)
            status = checked;
        QxKalyxSpxOwned<QxSpxCurve> owned{pieces};
        if (status != 1000)
            return my_Report(status, __LINE__);
        QxStdAutoPtr<QxSpxCompositeCurve> composite(new QxSpxCompositeCurve);
        if (!composite.get())
            return my_Report(1002, __LINE__);
        for (std::uint32_t k = 0; k < pieces.size(); ++k) {
            QxSpxCurveOnSurface* onSurface = new QxSpxCurveOnSurface;
            if (!onSurface)
                return my_Report(1002, __LINE__);
            // A curve that couldn't be set up never reached the composite, so it is deleted here.
            // Once AddCurve has been called this function no longer deletes it.
            status = onSurface->SetCurveAndSurface(pieces[k], surface);
            if (status == 1000)
                status = composite->AddCurve(onSurface);
            else
                delete onSurface;
            if (status != 1000)
                return my_Report(status, __LINE__);
        }
        QxSpxTrimLoop* loop = nullptr;
        status = MakeTrimLoop(composite.get(), nullptr, 2, true, loop);
        if (status != 1000)
            return my_Report(status, __LINE__);
        // Released only after MakeTrimLoop succeeded, since the loop has the composite from then
        // on. On a failure the auto pointer still deletes it.
        composite.release();
        status = made->AddTrimLoop(loop, true);
        if (status != 1000)
            return my_Report(status, __LINE__);
    }
    return 1000;
}

// Replaces trimming by cutting the surface down to a parameter rectangle: x of the box is the u
// range and y the v range. The result comes straight from ConvertSurface, with no loops or face
// assembler involved.
long QxSpxObjectToKalyx::my_TrimBackToRectangle(GkExtent2d const& box, QxSpxSurface const* surface, GkBrep*& result)
{
    long status = m_rLogger.Send(QX_MESSAGE_DETAIL, "Outer loop was rectangle on iso curves, trimming back surface");
    if (status != 1000)
        return my_Report(status, __LINE__);
    QxSpxRectangularTrimmedSurface rectangle;
    status = rectangle.Set(surface, box.GetMin().x, box.GetMax().x, box.GetMin().y, box.GetMax().y);
    if (status == 1000)
        status = ConvertSurface(&rectangle, result);
    if (status != 1000)
        return my_Report(status, __LINE__);
    return 1000;
}

// Trims with 2D loops in the parameter space of the converted surface. All loops are converted
// first, then shifted together into the periodic domain, then cleaned up and assembled. A single
// iso rectangle leaves early through my_TrimBackToRectangle.
long QxSpxObjectToKalyx::ConvertTrimmedSurfaceParameterLoops(QxSpxTrimmedSurface const* trimmed, GkBrep*& result)
{
    QxKalyxContext context(m_rContext, m_rLogger, m_d3DTolerance, m_dUVTolerance);
    QxStdAutoPtr<QxKalyxSurface> surface;
    bool nurbsParameterisation = false;
    long status = my_SetUpSurface(*this, context, trimmed, true, surface, &nurbsParameterisation);
    if (status != 1000)
        return my_Report(status, __LINE__);
    QxSpxSurface const* neutral = trimmed->GetSurface();
    QxStdVector<QxSpxTrimLoop*> const& neutralLoops = trimmed->GetTrimLoops();
    bool natural = trimmed->IsOuterTrimLoopNatural();
    // Every loop is checked before any is converted, so a face with only some parameter curves
    // fails with 2310 at once and ConvertTrimmedSurfaceUnbounded can turn to the model loops.
    for (std::uint32_t i = 0; i < neutralLoops.size(); ++i)
        if (!neutralLoops[i]->GetParameterSpaceLoop())
            return my_Report(2310, __LINE__);
    // The curves could neither be used as they are nor be mapped, so the path gives up before
    // building loops.
    if (!nurbsParameterisation && !neutral->CanCorrectForNurbsParameterization())
        return my_Report(2312, __LINE__);
    // Declared after the context and the surface, so on an early return the loops are destroyed
    // before the surface they were built on.
    LoopList<QxKalyxTrimLoop2d> list;
    // The natural outer loop goes in first, ahead of the given loops, which are then the inner
    // ones.
    if (natural) {
        QxKalyxTrimLoop2d* loop = nullptr;
        status = list.Make(context, surface.get(), loop);
        if (status == 1000)
            status = loop->SetupNaturalOuterTrimLoop();
        if (status == 1000)
            status = loop->CleanUp();
        if (status != 1000)
            return my_Report(status, __LINE__);
    }
    for (std::uint32_t i = 0; i < neutralLoops.size(); ++i) {
        QxKalyxTrimLoop2d* loop = nullptr;
        status = list.Make(context, surface.get(), loop);
        if (status != 1000)
            return my_Report(status, __LINE__);
        QxStdVector<GkBSplineCurve*> curves;
        // When the parameterisations agree the curves convert directly. Otherwise they are first
        // mapped to the NURBS parameterisation, because unmapped curves would trim the converted
        // surface in the wrong place. The mapped curve is temporary and is freed once its
        // converted form exists.
        if (nurbsParameterisation) {
            status = ConvertCurve(2, neutralLoops[i]->GetParameterSpaceLoop(), curves);
        } else {
            QxSpxStack workspace;
            QxSpxCurve* mapped = nullptr;
            status = CorrectForNurbsParameterization(neutral, neutralLoops[i]->GetParameterSpaceLoop(),
                                                     m_dUVTolerance, workspace(), mapped);
            QxStdAutoPtr<QxSpxCurve> heldMapped(mapped);
            if (status == 1000)
                status = ConvertCurve(2, mapped, curves);
        }
        if (status != 1000) {
            my_DeleteCurves(curves);
            return my_Report(status, __LINE__);
        }
        status = my_GiveCurves(*loop, curves);
        if (status != 1000)
            return my_Report(status, __LINE__);
        // A single outer loop along iso lines only bounds a rectangle of the
        // parameter space: the surface is trimmed back to it instead. A loop
        // without curves passes the iso test too but bounds nothing, and a
        // rectangle off a bounded surface keeps nothing of it: both are
        // left to the loop clean-up, which refuses them.
        if (i == 0 && neutralLoops.size() == 1 && !natural && trimmed->AreTrimLoopsCorrectlyOrdered() &&
            loop->TestForIsoRectangle() && trimmed->IsParamaterSpaceCorrect()) {
            GkExtent2d box;
            status = loop->IsoRectangleBounds(box);
            if (status != 1000)
                return my_Report(status, __LINE__);
            double const u0 = box.GetMin().x, u1 = box.GetMax().x, v0 = box.GetMin().y, v1 = box.GetMax().y;
            double su0 = 0.0, su1 = 0.0, sv0 = 0.0, sv1 = 0.0;
            // Only a rectangle inside the surface's range is a piece of it: one
            // that runs over a seam of a closed surface (its loop a period
            // along) or off its edge is left to the loops.
            bool inside = u1 > u0 && v1 > v0;
            // A range that can't be read, or an infinite surface, leaves only the test that the
            // rectangle isn't empty. For example, with a u range of 0 to 1 and a tolerance of
            // 0.001, a rectangle from 0.2 to 0.8 is inside, while one from 0.7 to 1.3 is not, as
            // 1.3 exceeds 1.001.
            if (inside && !neutral->IsInfinite() && neutral->GetParameterRange(su0, su1, sv0, sv1) == 1000) {
                double const tol = m_dUVTolerance;
                inside = u0 >= su0 - tol && u1 <= su1 + tol && v0 >= sv0 - tol && v1 <= sv1 + tol;
            }
            if (inside)
                return my_TrimBackToRectangle(box, neutral, result);
        }
    }
    if (list.loops.size() == 0)
        return my_Report(1001, __LINE__);
    // A natural outer loop runs along the seam where it is; the seam then
    // stays, and only the other loops may move by whole periods.
    status = FitLoopsToPeriodicDomain(context, *surface, list.loops, !natural);
    if (status != 1000)
        return my_Report(status, __LINE__);
    // Clean-up waits until the loops have been shifted by whole periods, so that it works on them
    // where they will finally lie.
    for (std::uint32_t i = 0; i < list.loops.size(); ++i) {
        status = list.loops[i]->CleanUp();
        if (status != 1000)
            return my_Report(status, __LINE__);
    }
    return my_AssembleFace(context, surface, list.loops, trimmed->AreTrimLoopsCorrectlyOrdered(),
                           trimmed->AreTrimLoopsCorrectlyOriented(), true, result);
}

// Trims with 3D loops, so the surface may be reparameterised or even swapped for a plane on the
// way. The order is fixed: gather sample points, convert the surface, settle a planar replacement,
// and only then build loops, since those keep to the surface they are made on.
long QxSpxObjectToKalyx::ConvertTrimmedSurfaceModelLoops(QxSpxTrimmedSurface const* trimmed, GkBrep*& result)
{
    // An N-sided surface bounded by its own sides is the untrimmed surface.
    bool ownBoundary = false;
    // The test allows twenty times the 3D tolerance: at 0.01, loop points up to almost 0.2 from
    // the sides still count as lying on them.
    long status = IsNaturallyBoundNSidedSurface(trimmed, 20.0 * m_d3DTolerance, ownBoundary);
    if (status != 1000)
        return my_Report(status, __LINE__);
    if (ownBoundary)
        return ConvertSurface(trimmed->GetSurface(), result);
    QxStdVector<QxSpxTrimLoop*> const& neutralLoops = trimmed->GetTrimLoops();

    // The surface conversions that choose between candidates measure them
    // against the points of the loops; what the list held comes back
    // however the path ends.
    QxVectorSaver<GkVector3d> saver(m_aCurrentVerticesReference);
    // This has to be done before my_SetUpSurface, because that call converts the surface. A loop
    // without a model curve is passed over here and refused with 2311 further down.
    for (std::uint32_t i = 0; i < neutralLoops.size(); ++i) {
        QxSpxCurve const* model = neutralLoops[i] ? neutralLoops[i]->GetModelSpaceLoop() : nullptr;
        if (!model)
            continue;
        status = GetSamplePoints(model, m_aCurrentVerticesReference);
        if (status == 1000)
            status = QxFOIsOkay(m_aCurrentVerticesReference);
        if (status != 1000)
            return my_Report(status, __LINE__);
    }

    QxKalyxContext context(m_rContext, m_rLogger, m_d3DTolerance, m_dUVTolerance);
    QxStdAutoPtr<QxKalyxSurface> surface;
    status = my_SetUpSurface(*this, context, trimmed, false, surface);
    if (status != 1000)
        return my_Report(status, __LINE__);
    // A planar surface gives way to a plane bounded to the loops' box.
    bool planar = false;
    QxPlane found;
    status = surface->FindPlane(planar, found);
    if (status != 1000)
        return my_Report(status, __LINE__);
    // A natural outer loop is the surface's own edge, so the surface must keep its extent.
    // Bounding a plane to the box of the remaining loops would move that edge.
    if (planar && !trimmed->IsOuterTrimLoopNatural()) {
        // The old surface is destroyed by the replacement, so this must stay ahead of the first
        // list.Make call, which hands out surface.get().
        status = my_ReplaceByBoundedPlane(context, trimmed, found, surface);
        if (status != 1000)
            return my_Report(status, __LINE__);
    }
    bool natural = trimmed->IsOuterTrimLoopNatural();
    for (std::uint32_t i = 0; i < neutralLoops.size(); ++i)
        if (!neutralLoops[i]->GetModelSpaceLoop())
            return my_Report(2311, __LINE__);
    bool ordered = trimmed->AreTrimLoopsCorrectlyOrdered();
    LoopList<QxKalyxTrimLoop3d> list;
    if (natural) {
        QxKalyxTrimLoop3d* loop = nullptr;
        status = list.Make(context, surface.get(), loop);
        if (status == 1000)
            status = loop->SetupNaturalOuterTrimLoop();
        if (status == 1000)
            status = loop->CleanUp(false);
        if (status != 1000)
            return my_Report(status, __LINE__);
    }
    for (std::uint32_t i = 0; i < neutralLoops.size(); ++i) {
        QxKalyxTrimLoop3d* loop = nullptr;
        status = list.Make(context, surface.get(), loop);
        if (status != 1000)
            return my_Report(status, __LINE__);
        QxStdVector<GkBSplineCurve*> curves;
        status = ConvertCurve(3, neutralLoops[i]->GetModelSpaceLoop(), curves);
        if (status != 1000) {
            my_DeleteCurves(curves);
            return my_Report(status, __LINE__);
        }
        status = my_GiveCurves(*loop, curves);
        // The flag is true only for loops known not to be the outer one. With three ordered loops
        // and no natural outer loop the calls get false, true, true; with a natural one all three
        // get true; without a known order all get false.
        if (status == 1000)
            status = loop->CleanUp(ordered && (natural || i > 0));
        if (status != 1000)
            return my_Report(status, __LINE__);
    }
    if (list.loops.size() == 0)
        return my_Report(1001, __LINE__);
    return my_AssembleFace(context, surface, list.loops, ordered, trimmed->AreTrimLoopsCorrectlyOriented(), false,
                           result);
}

// Builds a plane just large enough for the loops and puts it in place of the surface. The swap is
// the last step, so after a failure the caller still has its original surface.
long QxSpxObjectToKalyx::my_ReplaceByBoundedPlane(QxKalyxContext& context, QxSpxTrimmedSurface const* trimmed,
                                                  QxPlane const& found, QxStdAutoPtr<QxKalyxSurface>& surface)
{
    QxSpxPlane plane;
    long status = plane.SetPlane(found.GetBaseSpx(), found.GetNormalSpx());
    if (status != 1000)
        return my_Report(status, __LINE__);
    QxStdVector<QxSpxTrimLoop*> const& loops = trimmed->GetTrimLoops();
    // Without loops there is no box to bound the infinite plane to.
    if (loops.size() == 0)
        return qx_assert2(false, __FILE__, __LINE__, 1005);
    minmaxbox box;
    for (std::uint32_t i = 0; i < loops.size(); ++i) {
        minmaxbox one;
        status = loops[i]->GetMinMaxBox(one);
        if (status != 1000)
            return my_Report(status, __LINE__);
        // The first box is copied, not merged, so the initial contents of the accumulated box
        // never count.
        if (i == 0)
            box = one;
        else
            AccumlateBoxes(box, one);
    }
    status = plane.BoundInfinite(&box);
    if (status != 1000)
        return my_Report(status, __LINE__);
    QxStdAutoPtr<QxKalyxSurface> replacement(new QxKalyxSurface(context));
    if (!replacement.get())
        return my_Report(1002, __LINE__);
    GkSurface* converted = nullptr;
    status = ConvertSurfaceModelOnly(&plane, converted);
    if (status != 1000)
        return my_Report(status, __LINE__);
    status = replacement->SetupSurface(converted);
    if (status != 1000)
        return my_Report(status, __LINE__);
    surface.reset(replacement.release());
    return 1000;
}

// Entry point that checks the pointers the functions below dereference without a test of their
// own, and limits the solver work spent on one face.
long QxSpxObjectToKalyx::ConvertTrimmedSurface(QxSpxTrimmedSurface const* trimmed, GkBrep*& result)
{
    if (!trimmed || !trimmed->GetSurface())
        return my_Report(1006, __LINE__);
    // Projections onto a pathological surface of a malformed file can ask
    // for millions of Newton steps and never fail: past far more than any
    // real face needs, the face fails instead of hanging the import.
    GkSolveBudget budget(QXKALYXSPX_FACE_SOLVE_STEPS);
    long status = ConvertTrimmedSurfaceUnbounded(trimmed, result);
    // Asked whatever the status: a spent budget replaces an inner error code, and it also turns an
    // apparent success into a failure, in which case the finished brep is deleted and result is
    // set back to null.
    if (budget.IsSpent()) {
        if (status == 1000) {
            delete result;
            result = nullptr;
        }
        return my_Report(GkSolveBudget::kSpent, __LINE__);
    }
    return status;
}

// Chooses the path, then converts the attributes and validates the brep. The caller's result is
// written only at the very end, so it is untouched when any step fails.
long QxSpxObjectToKalyx::ConvertTrimmedSurfaceUnbounded(QxSpxTrimmedSurface const* trimmed, GkBrep*& result)
{
    bool parameter = my_CanUseParameterLoops(trimmed);
    bool model = trimmed->HasModelSpaceLoops();
    GkBrep* made = nullptr;
    long status;
    if (parameter && model) {
        bool preferParameter = my_ShouldWePreferParameterLoops(trimmed);
        status = preferParameter ? ConvertTrimmedSurfaceParameterLoops(trimmed, made)
                                 : ConvertTrimmedSurfaceModelLoops(trimmed, made);
        if (status != 1000) {
            // The first failure is only logged as information, since the other kind of loop may
            // still succeed, and the second attempt's status then decides. A logger that returns
            // anything but 1000 ends the conversion before that attempt.
            long logged = m_rLogger.SendWithReason(
                QX_MESSAGE_INFO, preferParameter ? "Parameter space trim failed" : "Model space trim failed", status);
            if (logged == 1000)
                logged = m_rLogger.Send(QX_MESSAGE_INFO,
                                        preferParameter ? "Trying model space trim" : "Trying parameter space trim");
            if (logged != 1000)
                return my_Report(logged, __LINE__);
            status = preferParameter ? ConvertTrimmedSurfaceModelLoops(trimmed, made)
                                     : ConvertTrimmedSurfaceParameterLoops(trimmed, made);
        }
    } else if (parameter) {
        status = ConvertTrimmedSurfaceParameterLoops(trimmed, made);
    } else if (model) {
        status = ConvertTrimmedSurfaceModelLoops(trimmed, made);
    } else if (my_CanLayParameterLoops(trimmed)) {
        // Neither kind of loop is usable directly, so the parameter curves are laid on the surface
        // and the resulting twin takes the model path. The twin is needed only for this
        // conversion; attributes are still read from the original.
        QxSpxStack workspace;
        QxStdAutoPtr<QxSpxTrimmedSurface> twin;
        status = ConvertTrimmedSurfaceFromParameterToModel(trimmed, workspace(), twin);
        if (status == 1000)
            status = ConvertTrimmedSurfaceModelLoops(twin.get(), made);
    } else {
        status = 2313;
    }
    if (status != 1000)
        return my_Report(status, __LINE__);
    // Holds the brep while it can still be refused, so a failed attribute conversion or validation
    // deletes it.
    QxStdAutoPtr<GkBrep> held(made);
    status = ConvertAttributes(trimmed, made);
    if (status == 1000)
        status = made->ValidatePointers();
    if (status == 1000)
        status = ValidateLoopusePointer(made);
    if (status != 1000)
        return my_Report(status, __LINE__);
    result = held.release();
    return 1000;
}

long ValidateLoopusePointer(GkBrep const* brep)
{
    if (!brep)
        return 1000;
    // Gathering the vertices of every loopuse runs the kernel's own checks
    // over every loop ring of both sides of every face.
    GkTA<GkFace*> faces(*brep->GetContext());
    brep->GetFaces(faces);
    GkTA<GkLoopuse*> loopuses(*brep->GetContext());
    GkTA<GkVertex*> vertices(*brep->GetContext());
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        GkFaceuse* upward = faces[i]->GetUpwardFaceuse();
        // A face without an upward faceuse gives two null sides, and both are skipped.
        GkFaceuse* const sides[2] = {upward, upward ? upward->GetOtherFaceuse() : nullptr};
        for (GkFaceuse* side : sides) {
            if (!side)
                continue;
            loopuses.ReSet();
            side->GetLoopuses(loopuses);
            for (unsigned long k = 0; k < loopuses.GetSize(); ++k) {
                vertices.ReSet();
                loopuses[k]->GetVertices(vertices);
            }
        }
    }
    return 1000;
}

// Every point must come closer than the tolerance to at least one side. The first point that
// misses all sides ends the search with 1000 and onBoundary false, so a negative answer is not an
// error. With a tolerance of 0.2 and nearest distances of 0.05 and 0.3, the second point decides
// it. An empty point list gives true.
long AreSamplePointsOnBoundary(QxSpxNSidedSurface const* surface, QxStdVector<GkVector3d> const& points,
                               double tolerance, bool& onBoundary)
{
    onBoundary = false;
    if (!surface)
        return my_Report(1006, __LINE__);
    // The sides are converted on a scratch converter whose messages go
    // nowhere.
    GkContext context(1000, 200, 200, 200);
    QxNullLogger logger;
    QxStdVector<GkBSplineCurve*> sides;
    // Frees the converted sides on every return, including one where only some of them were
    // converted. As it is declared after the context and the list, it runs before either is
    // destroyed.
    struct Sides {
        QxStdVector<GkBSplineCurve*>& curves;
        ~Sides()
        {
            for (std::uint32_t i = 0; i < curves.size(); ++i)
                delete curves[i];
        }
    } release{sides};
    {
        // The converter lives only in this block; the curves it made stay in the list for the
        // point tests below.
        QxSpxObjectToKalyx converter(context, logger, nullptr);
        long status = converter.Set3DTolerance(tolerance);
        if (status == 1000)
            status = converter.SetUVTolerance(1e-8);
        for (unsigned i = 0; status == 1000 && i < surface->GetNumberSides(); ++i)
            status = converter.ConvertCurve(3, surface->GetCurve(i), sides);
        if (status == 1000)
            status = QxFOIsOkay(sides);
        if (status != 1000)
            return my_Report(status, __LINE__);
    }
    for (std::uint32_t p = 0; p < points.size(); ++p) {
        bool on = false;
        for (std::uint32_t k = 0; k < sides.size() && !on; ++k) {
            int found = 0;
            double t = 0.0, distance = 0.0;
            // Each side is searched over its whole natural interval. A point with no drop found
            // counts as off that side, and the next side is tried.
            long status = sides[k]->DropPoint(sides[k]->GetNaturalInterval(), points[p], nullptr, tolerance, nullptr,
                                              found, t, distance);
            if (status != 1000)
                return my_Report(status, __LINE__);
            on = found && distance < tolerance;
        }
        if (!on)
            return 1000;
    }
    onBoundary = true;
    return 1000;
}

// Finds the N-sided surface behind the general type. An inverted surface is answered by its base,
// as inversion leaves the boundary where it is. Any other type returns 1000 with onBoundary false.
long AreSamplePointsOnBoundary(QxSpxSurface const* surface, QxStdVector<GkVector3d> const& points, double tolerance,
                               bool& onBoundary)
{
    onBoundary = false;
    if (!surface)
        return my_Report(1006, __LINE__);
    if (surface->GetMinorType() == MY_N_SIDED)
        return AreSamplePointsOnBoundary(static_cast<QxSpxNSidedSurface const*>(surface), points, tolerance,
                                         onBoundary);
    if (surface->GetMinorType() == MY_INVERTED)
        return AreSamplePointsOnBoundary(static_cast<QxSpxInvertedSurface const*>(surface)->GetBaseSurface(), points,
                                         tolerance, onBoundary);
    return 1000;
}

// Tells the model path whether trimming can be skipped altogether. Whatever doesn't fit the
// pattern returns 1000 with natural false, which sends the face through ordinary trimming; error
// codes are kept for failed sampling or measuring.
long IsNaturallyBoundNSidedSurface(QxSpxTrimmedSurface const* trimmed, double tolerance, bool& natural)
{
    natural = false;
    if (!trimmed || GetBaseType(trimmed->GetSurface()) != MY_N_SIDED)
        return 1000;
    QxStdVector<QxSpxTrimLoop*> const& loops = trimmed->GetTrimLoops();
    if (trimmed->IsOuterTrimLoopNatural()) {
        // Any loop besides the natural outer one is a further trim, so the surface can't be used
        // whole.
        natural = loops.size() == 0;
        return 1000;
    }
    // Only a single loop can be the surface's own outline; with more, the others would be lost if
    // the untrimmed surface were used.
    if (loops.size() != 1 || !loops[0] || !loops[0]->GetModelSpaceLoop())
        return 1000;
    QxStdVector<GkVector3d> points;
    long status = GetSamplePoints(loops[0]->GetModelSpaceLoop(), points);
    if (status == 1000)
        status = QxFOIsOkay(points);
    if (status == 1000)
        status = AreSamplePointsOnBoundary(trimmed->GetSurface(), points, tolerance, natural);
    if (status != 1000)
        return my_Report(status, __LINE__);
    return 1000;
}
