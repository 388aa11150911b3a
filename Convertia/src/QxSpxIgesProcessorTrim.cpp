// Bounded pieces of surface: the boundary (141) and the curve on a parametric
// surface (142) as trim loops or, when the pass over stray trimming curves
// asks for it, as plain curves; the bounded surface (143) and the trimmed
// parametric surface (144) as trimmed surfaces.

#define QX_IGES_SOURCE "QxSpxIges"
#include "QxSpxIgesImportInternal.h"

#include "QxSpxIges.h"

#include "QxSpxCollection.h"
#include "QxSpxCurve.h"
#include "QxSpxSurface.h"

#include <cstdint>

namespace {

// Appends a segment the composite then owns; on failure the caller keeps it.
long my_Append(QxSpxCompositeCurve* composite, QxStdAutoPtr<QxSpxCurve>& segment)
{
    // The release comes only after AddCurve has succeeded, because QX_CHECK leaves the function on
    // failure. Released earlier, a segment the composite refused would have no owner left.
    QX_CHECK(composite->AddCurve(segment.get()));
    segment.release();
    return 1000;
}

// Appends a segment read for a boundary; a composite's own segments are
// appended in its place, so that a loop written as one composite reads back
// as the loop of segments it was written from.
long my_AppendSegments(QxSpxCompositeCurve* composite, QxStdAutoPtr<QxSpxCurve>& segment)
{
    // A plain curve is handed over as it is. A composite is opened one level: its segments go in
    // as copies because the inner composite still owns the originals, and it is deleted once the
    // last copy is in. A composite of three lines therefore adds three segments, not one.
    QxSpxCompositeCurve const* inner = dynamic_cast<QxSpxCompositeCurve const*>(segment.get());
    if (inner == nullptr)
        return my_Append(composite, segment);
    for (QxSpxCurve* const* s = inner->Begin(); s != inner->End(); ++s)
        QX_CHECK(composite->AddCopyOfCurve(*s));
    segment.reset(nullptr);
    return 1000;
}

// A trim loop that takes over its model-space and parameter-space curves (one
// of them may be missing, and the loop then prefers the other), finished with
// the entity's attributes and transformation.
template <class Model, class Parameter>
long my_FinishLoop(QxSpxIgesProcessor& processor, QxFFDIterator& it, QxStdAutoPtr<Model>& model,
                   QxStdAutoPtr<Parameter>& parameter, unsigned int preference, QxStdAutoPtr<QxSpxObject>& result)
{
    // In this function 1 stands for the parameter-space curve and 2 for the model-space curve. A
    // loop that asks for 1 but has no parameter-space curve ends with 2. Both callers make sure
    // that at least one curve exists; with neither, the second test would leave 1 naming a curve
    // that is missing.
    if (parameter.get() == nullptr)
        preference = 2;
    if (model.get() == nullptr)
        preference = 1;
    QxSpxTrimLoop* made = new QxSpxTrimLoop(model.get(), parameter.get(), preference, true);
    if (made == nullptr)
        return QX_FAIL(1002);
    // The loop was built as the owner of both curves, so both pointers let go before QxIgesFinish
    // can fail; otherwise a curve would be deleted twice.
    model.release();
    parameter.release();
    QxStdAutoPtr<QxSpxObject> loop(made);
    return QxIgesFinish(processor, it, loop, result);
}

// A boundary or a curve on a surface taken as a plain curve: the model-space
// curve when the caller has one, else the parameter-space curve (when there
// is one) placed on the surface named by surfaceDE.
long my_FinishAsCurve(QxSpxIgesProcessor& processor, QxSpxIges& context, QxFFDIterator& it,
                      QxStdAutoPtr<QxSpxObject>& curve, QxSpxCurve const* parameter, unsigned int surfaceDE,
                      QxStdAutoPtr<QxSpxObject>& result)
{
    // The surface is resolved only on this path, so a surface that cannot be created does no harm
    // while a model-space curve is at hand. The parameter-space curve stays with the caller and is
    // only read here.
    if (curve.get() == nullptr && parameter != nullptr) {
        QxStdAutoPtr<QxSpxSurface> surface;
        QX_CHECK(context.Process(surfaceDE, surface));
        QxStdAutoPtr<QxSpxCurve> onSurface;
        QX_CHECK(MakeCurveOnSurface(parameter, surface.get(), onSurface));
        curve.reset(onSurface.release());
    }
    // Reached when there was neither curve, for example a 142 entity with both curve pointers 0.
    if (curve.get() == nullptr)
        return QX_FAIL(1001);
    return QxIgesFinish(processor, it, curve, result);
}

} // namespace

// ---------------------------------------------------------------------------
// Boundary (141)
// ---------------------------------------------------------------------------

long QxSpxIgesProcessor::Process141Data(QxFFDIterator& it, QxStdAutoPtr<QxSpxCompositeCurve>& modelSpace,
                                        QxStdAutoPtr<QxSpxCompositeCurve>& parameterSpace,
                                        unsigned int& preference, unsigned int& surfaceDE)
{
    // The values are collected in locals and the four outputs are written only at the end, so a
    // failed read leaves the caller's variables untouched. The caller must already have advanced
    // the iterator to the first parameter of the boundary; on success it stands behind the last
    // piece.
    unsigned int type = 0;
    unsigned int pref = 0;
    unsigned int surface = 0;
    unsigned int count = 0;
    QX_CHECK(QxIgesReadUnsigned(it, type));
    // A file value of 1 becomes 2 and 2 becomes 1, which gives the codes my_FinishLoop works with.
    // Other values pass through unchanged.
    QX_CHECK(QxIgesReadUnsigned(it, pref));
    QX_CHECK(QxIgesReadOptionalDE(it, surface));
    QX_CHECK(QxIgesReadUnsigned(it, count));
    // The boundary codes model and parameter space the other way round.
    if (pref == 1)
        pref = 2;
    else if (pref == 2)
        pref = 1;

    // The model-space composite is made for every type, the parameter-space one only for a nonzero
    // type. From here on a null pointer means that this side is not wanted or has been given up,
    // so it is tested before each use.
    QxStdAutoPtr<QxSpxCompositeCurve> model(new QxSpxCompositeCurve());
    if (model.get() == nullptr)
        return QX_FAIL(1002);
    QxStdAutoPtr<QxSpxCompositeCurve> parameter;
    if (type != 0) {
        parameter.reset(new QxSpxCompositeCurve());
        if (parameter.get() == nullptr)
            return QX_FAIL(1002);
    }
    // A segment takes at least three parameters: curve pointer, sense and number of pieces. Ten
    // segments thus need thirty, and a count the rest of the entity cannot hold is refused before
    // the loop starts.
    if (!QxIgesCountFits(it, p_parameters, count, 3))
        return QX_FAIL(1001);
    for (unsigned int k = 0; k < count; ++k) {
        unsigned int curveDE = 0;
        unsigned int sense = 0;
        // Both values are read even after the model-space loop has been dropped, since the
        // iterator must still reach this segment's pieces and the segments that follow.
        QX_CHECK(QxIgesReadOptionalDE(it, curveDE));
        QX_CHECK(QxIgesReadUnsigned(it, sense));
        if (model.get() != nullptr) {
            QxStdAutoPtr<QxSpxCurve> curve;
            // A segment that turns out to be a point adds no curve to the loop, but unlike a
            // failed segment it does not spoil it.
            bool isPoint = false;
            if (p_context.Process(curveDE, curve, isPoint) != 1000) {
                // One missing segment spoils the model-space loop; reading goes on.
                model.reset(nullptr);
            } else if (!isPoint && curve.get() != nullptr) {
                // Sense 2 turns the curve round; any other value keeps its direction. This has to
                // happen before the append, which hands the curve over or breaks it into copies.
                if (sense == 2)
                    QX_CHECK(ReverseCurve(curve));
                QX_CHECK(my_AppendSegments(model.get(), curve));
            }
        }
        unsigned int pieces = 0;
        QX_CHECK(QxIgesReadUnsigned(it, pieces));
        if (!QxIgesCountFits(it, p_parameters, pieces, 1))
            return QX_FAIL(1001);
        for (unsigned int j = 0; j < pieces; ++j) {
            unsigned int pieceDE = 0;
            QX_CHECK(QxIgesReadOptionalDE(it, pieceDE));
            // The pointer is consumed first, so the iterator stays in step even when the pieces
            // are not wanted.
            if (parameter.get() == nullptr)
                continue;
            QxStdAutoPtr<QxSpxCurve> piece;
            if (p_context.Process(pieceDE, piece) != 1000) {
                // One bad piece drops the whole parameter-space loop, including pieces of earlier
                // segments. The model-space loop is not affected and may still carry the boundary.
                parameter.reset(nullptr);
                continue;
            }
            QX_CHECK(my_AppendSegments(parameter.get(), piece));
        }
    }
    // An empty composite counts as missing. That happens with a count of 0, or when every segment
    // was a point. The boundary fails only if both sides are missing.
    if (model.get() != nullptr && model->Begin() == model->End())
        model.reset(nullptr);
    if (parameter.get() != nullptr && parameter->Begin() == parameter->End())
        parameter.reset(nullptr);
    if (model.get() == nullptr && parameter.get() == nullptr)
        return QX_FAIL(1001);
    modelSpace.reset(model.release());
    parameterSpace.reset(parameter.release());
    preference = pref;
    surfaceDE = surface;
    return 1000;
}

long QxSpxIgesProcessor::Process141(QxStdAutoPtr<QxSpxObject>& result)
{
    QxFFDIterator it(p_parameters);
    QX_CHECK(it++);
    QxStdAutoPtr<QxSpxCompositeCurve> model;
    QxStdAutoPtr<QxSpxCompositeCurve> parameter;
    unsigned int preference = 0;
    unsigned int surfaceDE = 0;
    QX_CHECK(Process141Data(it, model, parameter, preference, surfaceDE));

    QxAbstractMessageLogger* logger = p_context.GetLogger();
    // The two loops are put in order independently of each other. Segments that had to be reversed
    // cause only a warning, and the loop is used all the same.
    if (model.get() != nullptr) {
        QX_CHECK(model->FixupOrientations());
        if (model->IsOrientationSuspect())
            QX_CHECK(QxIgesSend(logger, QX_MESSAGE_WARNING, "Had to reverse segments in model space trim loop"));
    }
    if (parameter.get() != nullptr) {
        QX_CHECK(parameter->FixupOrientations());
        if (parameter->IsOrientationSuspect())
            QX_CHECK(QxIgesSend(logger, QX_MESSAGE_WARNING, "Had to reverse segments in parameter space trim loop"));
    }

    // The surface pointer is left alone: only a bounded surface binds the loop to one.
    return my_FinishLoop(*this, it, model, parameter, preference, result);
}

// Reads the same data as Process141 but builds no trim loop and does not fix orientations. The
// parameter-space loop is passed on as well, and counts only if there is no model-space one.
long QxSpxIgesProcessor::Process141AsCurve(QxStdAutoPtr<QxSpxObject>& result)
{
    QxFFDIterator it(p_parameters);
    QX_CHECK(it++);
    QxStdAutoPtr<QxSpxCompositeCurve> model;
    QxStdAutoPtr<QxSpxCompositeCurve> parameter;
    unsigned int preference = 0;
    unsigned int surfaceDE = 0;
    QX_CHECK(Process141Data(it, model, parameter, preference, surfaceDE));
    QxStdAutoPtr<QxSpxObject> curve;
    if (model.get() != nullptr)
        curve.reset(model.release());
    return my_FinishAsCurve(*this, p_context, it, curve, parameter.get(), surfaceDE, result);
}

// ---------------------------------------------------------------------------
// Curve on a parametric surface (142)
// ---------------------------------------------------------------------------

namespace {

// The parameters of a 142 entity in the order they stand in the file. A curve pointer of 0 means
// the entity has no such curve. The preference already uses the codes of my_FinishLoop and needs
// no swap as the boundary does.
struct Parameters142 {
    unsigned int creation;
    unsigned int surface;
    unsigned int parameterCurve;
    unsigned int modelCurve;
    unsigned int preference;
};

// Steps over the leading item itself, so it needs a fresh iterator, and leaves it behind the
// preference, where QxIgesFinish takes over.
long my_Read142(QxFFDIterator& it, Parameters142& p)
{
    QX_CHECK(it++);
    QX_CHECK(QxIgesReadUnsigned(it, p.creation));
    QX_CHECK(QxIgesReadOptionalDE(it, p.surface));
    QX_CHECK(QxIgesReadOptionalDE(it, p.parameterCurve));
    QX_CHECK(QxIgesReadOptionalDE(it, p.modelCurve));
    QX_CHECK(QxIgesReadUnsigned(it, p.preference));
    return 1000;
}

} // namespace

// Either curve may fail with just a warning, because the other can still describe the loop. If the
// parameter-space curve fails, my_FinishLoop changes the preference to 2, whatever the file asked
// for.
long QxSpxIgesProcessor::Process142(QxStdAutoPtr<QxSpxObject>& result)
{
    QxFFDIterator it(p_parameters);
    Parameters142 p = {0, 0, 0, 0, 0};
    QX_CHECK(my_Read142(it, p));
    QxAbstractMessageLogger* logger = p_context.GetLogger();
    QxStdAutoPtr<QxSpxCurve> parameter;
    if (p.parameterCurve != 0 && p_context.Process(p.parameterCurve, parameter) != 1000) {
        parameter.reset(nullptr);
        QX_CHECK(QxIgesSend(logger, QX_MESSAGE_WARNING, "Unable to create parameter space trimming loop"));
    }
    QxStdAutoPtr<QxSpxCurve> model;
    if (p.modelCurve != 0 && p_context.Process(p.modelCurve, model) != 1000) {
        model.reset(nullptr);
        QX_CHECK(QxIgesSend(logger, QX_MESSAGE_WARNING, "Unable to create model space trimming loop"));
    }
    if (parameter.get() == nullptr && model.get() == nullptr)
        return QX_FAIL(1001);
    return my_FinishLoop(*this, it, model, parameter, p.preference, result);
}

// Tries the model-space curve first and falls back to the parameter-space one. A failed
// model-space curve is only a warning, since the fallback may still succeed.
long QxSpxIgesProcessor::Process142AsCurve(QxStdAutoPtr<QxSpxObject>& result)
{
    QxFFDIterator it(p_parameters);
    Parameters142 p = {0, 0, 0, 0, 0};
    QX_CHECK(my_Read142(it, p));
    QxStdAutoPtr<QxSpxObject> curve;
    if (p.modelCurve != 0) {
        QxStdAutoPtr<QxSpxCurve> model;
        if (p_context.Process(p.modelCurve, model) == 1000)
            curve.reset(model.release());
        else
            QX_CHECK(QxIgesSend(p_context.GetLogger(), QX_MESSAGE_WARNING,
                                "Unable to create model space trimming loop"));
    }
    QxStdAutoPtr<QxSpxCurve> parameter;
    // Here a failure ends the whole entity, as no other curve is left to try. With a model-space
    // curve in hand, the parameter-space one is not even created.
    if (curve.get() == nullptr && p.parameterCurve != 0)
        QX_CHECK(p_context.Process(p.parameterCurve, parameter));
    return my_FinishAsCurve(*this, p_context, it, curve, parameter.get(), p.surface, result);
}

// ---------------------------------------------------------------------------
// Bounded surface (143) and trimmed parametric surface (144)
// ---------------------------------------------------------------------------

namespace {

// A trimmed surface that owns the surface named by de.
long my_MakeTrimmed(QxSpxIges& context, unsigned int de, QxStdAutoPtr<QxSpxTrimmedSurface>& trimmed)
{
    QxStdAutoPtr<QxSpxSurface> surface;
    QX_CHECK(context.Process(de, surface));
    QxSpxTrimmedSurface* made = new QxSpxTrimmedSurface(surface.get(), true);
    if (made == nullptr)
        return QX_FAIL(1002);
    // The trimmed surface now owns the surface, so the local pointer must give it up before it
    // goes out of scope.
    surface.release();
    trimmed.reset(made);
    return 1000;
}

// The loop named by de, handed over to the trimmed surface.
long my_AddLoop(QxSpxIges& context, unsigned int de, QxSpxTrimmedSurface* trimmed, bool outer)
{
    // The loop is kept by the local pointer until the trimmed surface has accepted it; a refused
    // loop is deleted on return.
    QxStdAutoPtr<QxSpxTrimLoop> loop;
    QX_CHECK(context.Process(de, loop));
    if (outer)
        QX_CHECK(trimmed->AddOuterTrimLoop(loop.get(), true));
    else
        QX_CHECK(trimmed->AddTrimLoop(loop.get(), true));
    loop.release();
    return 1000;
}

} // namespace

// Builds the surface first, since the loops are added to it one by one. One loop that cannot be
// created fails the whole entity.
long QxSpxIgesProcessor::Process143(QxStdAutoPtr<QxSpxObject>& result)
{
    QxFFDIterator it(p_parameters);
    QX_CHECK(it++);
    unsigned int type = 0;
    unsigned int surfaceDE = 0;
    QX_CHECK(QxIgesReadUnsigned(it, type));
    QX_CHECK(QxIgesReadOptionalDE(it, surfaceDE));
    QxStdAutoPtr<QxSpxTrimmedSurface> trimmed;
    QX_CHECK(my_MakeTrimmed(p_context, surfaceDE, trimmed));
    unsigned int count = 0;
    QX_CHECK(QxIgesReadUnsigned(it, count));
    if (!QxIgesCountFits(it, p_parameters, count, 1))
        return QX_FAIL(1001);
    for (unsigned int k = 0; k < count; ++k) {
        unsigned int loopDE = 0;
        QX_CHECK(QxIgesReadOptionalDE(it, loopDE));
        // This entity does not say which boundary is the outer one, so each is added as an
        // ordinary loop.
        QX_CHECK(my_AddLoop(p_context, loopDE, trimmed.get(), false));
    }
    trimmed->MarkTrimLoopsCorrectlyOriented();
    // An infinite surface is bound last, when all its loops are in place.
    if (trimmed->IsSurfaceInfinite())
        QX_CHECK(trimmed->BindInfiniteSurface());
    QxStdAutoPtr<QxSpxObject> object(trimmed.release());
    return QxIgesFinish(*this, it, object, result);
}

// The counts and the outer pointer are read before any loop is built, because the file puts the
// number of inner loops ahead of the outer pointer and the inner pointers after it.
long QxSpxIgesProcessor::Process144(QxStdAutoPtr<QxSpxObject>& result)
{
    QxFFDIterator it(p_parameters);
    QX_CHECK(it++);
    unsigned int surfaceDE = 0;
    QX_CHECK(QxIgesReadOptionalDE(it, surfaceDE));
    QxStdAutoPtr<QxSpxTrimmedSurface> trimmed;
    QX_CHECK(my_MakeTrimmed(p_context, surfaceDE, trimmed));
    unsigned int outerFlag = 0;
    unsigned int inner = 0;
    unsigned int outerDE = 0;
    QX_CHECK(QxIgesReadUnsigned(it, outerFlag));
    QX_CHECK(QxIgesReadUnsigned(it, inner));
    QX_CHECK(QxIgesReadOptionalDE(it, outerDE));
    // A nonzero flag takes the outer loop from the file. With 0 the surface's natural boundary
    // becomes the outer loop.
    if (outerFlag != 0) {
        QX_CHECK(my_AddLoop(p_context, outerDE, trimmed.get(), true));
    } else {
        QX_CHECK(trimmed->NaturalOuterTrimLoop());
        if (outerDE != 0) {
            // Not used, but a boundary the file names must still be sound.
            QxStdAutoPtr<QxSpxTrimLoop> unused;
            QX_CHECK(p_context.Process(outerDE, unused));
        }
    }
    // The check waits until the outer pointer has been read, because only then does the iterator
    // stand where the inner pointers begin, one parameter for each.
    if (!QxIgesCountFits(it, p_parameters, inner, 1))
        return QX_FAIL(1001);
    for (unsigned int k = 0; k < inner; ++k) {
        unsigned int loopDE = 0;
        QX_CHECK(QxIgesReadOptionalDE(it, loopDE));
        QX_CHECK(my_AddLoop(p_context, loopDE, trimmed.get(), false));
    }
    if (trimmed->IsSurfaceInfinite())
        QX_CHECK(trimmed->BindInfiniteSurface());
    QxStdAutoPtr<QxSpxObject> object(trimmed.release());
    return QxIgesFinish(*this, it, object, result);
}
