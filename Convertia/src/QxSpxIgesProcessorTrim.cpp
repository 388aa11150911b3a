// Bounded pieces of surface: the boundary (141) and the curve on a parametric
// surface (142) as trim loops or, when the pass over stray trimming curves
// asks for it, as plain curves; the bounded surface (143) and the trimmed
// parametric surface (144) as trimmed surfaces.

#include "QxSpxIges.h"
#include "QxSpxIgesProcessor.h"

#include "QxSpxCollection.h"
#include "QxSpxCurve.h"
#include "QxSpxSurface.h"

#include <cstdint>

#define QX_TRIM_REPORT(code) gkos_ErrorMessage((long)(code), "QxSpxIges", __LINE__, (unsigned short const*)0)

#define QX_TRIM_FAIL(code) my_Fail((code), __LINE__)

#define QX_TRIM_CHECK(expression)                                                                      \
    do {                                                                                               \
        long qx_status_ = (expression);                                                                \
        if (qx_status_ != 1000) {                                                                      \
            QX_TRIM_REPORT(qx_status_);                                                                \
            return qx_status_;                                                                         \
        }                                                                                              \
    } while (0)

namespace {

long my_Fail(long code, int line)
{
    gkos_ErrorMessage(code, "QxSpxIges", static_cast<std::uint32_t>(line), (unsigned short const*)0);
    return code;
}

long my_ReadUnsigned(QxFFDIterator& it, unsigned int& value)
{
    value = it.GetUnsignedInteger(0);
    return it++;
}

// A negative pointer names no entity here; 0 is refused by every lookup.
long my_ReadPointer(QxFFDIterator& it, unsigned int& de)
{
    int value = it.GetPointer(0);
    de = value > 0 ? static_cast<unsigned int>(value) : 0u;
    return it++;
}

// Whether count groups of width values still follow the iterator's position:
// a count read from a file must never drive a walk past the data.
bool my_CountFits(QxFFDIterator const& it, QxFreeFormattedData const& data, std::uint64_t count, unsigned width)
{
    std::uint64_t end = static_cast<std::uint64_t>(it.Position()) + count * width;
    return end <= data.Size();
}

long my_Warn(QxAbstractMessageLogger* logger, char const* text)
{
    if (logger == nullptr)
        return 1000;
    return logger->Send(QX_MESSAGE_WARNING, text);
}

// Appends a segment the composite then owns; on failure the caller keeps it.
long my_Append(QxSpxCompositeCurve* composite, QxStdAutoPtr<QxSpxCurve>& segment)
{
    QX_TRIM_CHECK(composite->AddCurve(segment.get()));
    segment.release();
    return 1000;
}

} // namespace

// ---------------------------------------------------------------------------
// Boundary (141)
// ---------------------------------------------------------------------------

long QxSpxIgesProcessor::Process141Data(QxFFDIterator& it, QxStdAutoPtr<QxSpxCompositeCurve>& modelSpace,
                                        QxStdAutoPtr<QxSpxCompositeCurve>& parameterSpace,
                                        unsigned int& preference, unsigned int& surfaceDE)
{
    unsigned int type = 0;
    unsigned int pref = 0;
    unsigned int surface = 0;
    unsigned int count = 0;
    QX_TRIM_CHECK(my_ReadUnsigned(it, type));
    QX_TRIM_CHECK(my_ReadUnsigned(it, pref));
    QX_TRIM_CHECK(my_ReadPointer(it, surface));
    QX_TRIM_CHECK(my_ReadUnsigned(it, count));
    // The boundary codes model and parameter space the other way round.
    if (pref == 1)
        pref = 2;
    else if (pref == 2)
        pref = 1;

    QxStdAutoPtr<QxSpxCompositeCurve> model(new QxSpxCompositeCurve());
    if (model.get() == nullptr)
        return QX_TRIM_FAIL(1002);
    QxStdAutoPtr<QxSpxCompositeCurve> parameter;
    if (type != 0) {
        parameter.reset(new QxSpxCompositeCurve());
        if (parameter.get() == nullptr)
            return QX_TRIM_FAIL(1002);
    }
    if (!my_CountFits(it, p_parameters, count, 3))
        return QX_TRIM_FAIL(1001);
    for (unsigned int k = 0; k < count; ++k) {
        unsigned int curveDE = 0;
        unsigned int sense = 0;
        QX_TRIM_CHECK(my_ReadPointer(it, curveDE));
        QX_TRIM_CHECK(my_ReadUnsigned(it, sense));
        if (model.get() != nullptr) {
            QxStdAutoPtr<QxSpxCurve> curve;
            bool isPoint = false;
            if (p_context.Process(curveDE, curve, isPoint) != 1000) {
                // One missing segment spoils the model-space loop; reading goes on.
                model.reset(nullptr);
            } else if (!isPoint && curve.get() != nullptr) {
                if (sense == 2)
                    QX_TRIM_CHECK(ReverseCurve(curve));
                QX_TRIM_CHECK(my_Append(model.get(), curve));
            }
        }
        unsigned int pieces = 0;
        QX_TRIM_CHECK(my_ReadUnsigned(it, pieces));
        if (!my_CountFits(it, p_parameters, pieces, 1))
            return QX_TRIM_FAIL(1001);
        for (unsigned int j = 0; j < pieces; ++j) {
            unsigned int pieceDE = 0;
            QX_TRIM_CHECK(my_ReadPointer(it, pieceDE));
            if (parameter.get() == nullptr)
                continue;
            QxStdAutoPtr<QxSpxCurve> piece;
            if (p_context.Process(pieceDE, piece) != 1000) {
                parameter.reset(nullptr);
                continue;
            }
            QX_TRIM_CHECK(my_Append(parameter.get(), piece));
        }
    }
    if (model.get() != nullptr && model->Begin() == model->End())
        model.reset(nullptr);
    if (parameter.get() != nullptr && parameter->Begin() == parameter->End())
        parameter.reset(nullptr);
    if (model.get() == nullptr && parameter.get() == nullptr)
        return QX_TRIM_FAIL(1001);
    modelSpace.reset(model.release());
    parameterSpace.reset(parameter.release());
    preference = pref;
    surfaceDE = surface;
    return 1000;
}

long QxSpxIgesProcessor::Process141(QxStdAutoPtr<QxSpxObject>& result)
{
    QxFFDIterator it(p_parameters);
    QX_TRIM_CHECK(it++);
    QxStdAutoPtr<QxSpxCompositeCurve> model;
    QxStdAutoPtr<QxSpxCompositeCurve> parameter;
    unsigned int preference = 0;
    unsigned int surfaceDE = 0;
    QX_TRIM_CHECK(Process141Data(it, model, parameter, preference, surfaceDE));
    if (parameter.get() == nullptr)
        preference = 2;
    if (model.get() == nullptr)
        preference = 1;

    QxAbstractMessageLogger* logger = p_context.GetLogger();
    if (model.get() != nullptr) {
        QX_TRIM_CHECK(model->FixupOrientations());
        if (model->IsOrientationSuspect())
            QX_TRIM_CHECK(my_Warn(logger, "Had to reverse segments in model space trim loop"));
    }
    if (parameter.get() != nullptr) {
        QX_TRIM_CHECK(parameter->FixupOrientations());
        if (parameter->IsOrientationSuspect())
            QX_TRIM_CHECK(my_Warn(logger, "Had to reverse segments in parameter space trim loop"));
    }

    QxSpxTrimLoop* made = new QxSpxTrimLoop(model.get(), parameter.get(), preference, true);
    if (made == nullptr)
        return QX_TRIM_FAIL(1002);
    model.release();
    parameter.release();
    // The surface pointer is left alone: only a bounded surface binds the loop to one.
    QxStdAutoPtr<QxSpxObject> loop(made);
    QX_TRIM_CHECK(AttributesAndTransformations(it, loop));
    result.reset(loop.release());
    return 1000;
}

long QxSpxIgesProcessor::Process141AsCurve(QxStdAutoPtr<QxSpxObject>& result)
{
    QxFFDIterator it(p_parameters);
    QX_TRIM_CHECK(it++);
    QxStdAutoPtr<QxSpxCompositeCurve> model;
    QxStdAutoPtr<QxSpxCompositeCurve> parameter;
    unsigned int preference = 0;
    unsigned int surfaceDE = 0;
    QX_TRIM_CHECK(Process141Data(it, model, parameter, preference, surfaceDE));
    QxStdAutoPtr<QxSpxObject> curve;
    if (model.get() != nullptr) {
        curve.reset(model.release());
    } else if (parameter.get() != nullptr) {
        QxStdAutoPtr<QxSpxSurface> surface;
        QX_TRIM_CHECK(p_context.Process(surfaceDE, surface));
        QxStdAutoPtr<QxSpxCurve> onSurface;
        QX_TRIM_CHECK(MakeCurveOnSurface(parameter.get(), surface.get(), onSurface));
        curve.reset(onSurface.release());
    }
    if (curve.get() == nullptr)
        return QX_TRIM_FAIL(1001);
    QX_TRIM_CHECK(AttributesAndTransformations(it, curve));
    result.reset(curve.release());
    return 1000;
}

// ---------------------------------------------------------------------------
// Curve on a parametric surface (142)
// ---------------------------------------------------------------------------

namespace {

struct Parameters142 {
    unsigned int creation;
    unsigned int surface;
    unsigned int parameterCurve;
    unsigned int modelCurve;
    unsigned int preference;
};

long my_Read142(QxFFDIterator& it, Parameters142& p)
{
    QX_TRIM_CHECK(it++);
    QX_TRIM_CHECK(my_ReadUnsigned(it, p.creation));
    QX_TRIM_CHECK(my_ReadPointer(it, p.surface));
    QX_TRIM_CHECK(my_ReadPointer(it, p.parameterCurve));
    QX_TRIM_CHECK(my_ReadPointer(it, p.modelCurve));
    QX_TRIM_CHECK(my_ReadUnsigned(it, p.preference));
    return 1000;
}

} // namespace

long QxSpxIgesProcessor::Process142(QxStdAutoPtr<QxSpxObject>& result)
{
    QxFFDIterator it(p_parameters);
    Parameters142 p = {0, 0, 0, 0, 0};
    QX_TRIM_CHECK(my_Read142(it, p));
    QxAbstractMessageLogger* logger = p_context.GetLogger();
    QxStdAutoPtr<QxSpxCurve> parameter;
    if (p.parameterCurve != 0 && p_context.Process(p.parameterCurve, parameter) != 1000) {
        parameter.reset(nullptr);
        QX_TRIM_CHECK(my_Warn(logger, "Unable to create parameter space trimming loop"));
    }
    QxStdAutoPtr<QxSpxCurve> model;
    if (p.modelCurve != 0 && p_context.Process(p.modelCurve, model) != 1000) {
        model.reset(nullptr);
        QX_TRIM_CHECK(my_Warn(logger, "Unable to create model space trimming loop"));
    }
    if (parameter.get() == nullptr && model.get() == nullptr)
        return QX_TRIM_FAIL(1001);
    unsigned int preference = p.preference;
    if (parameter.get() == nullptr)
        preference = 2;
    if (model.get() == nullptr)
        preference = 1;
    QxSpxTrimLoop* made = new QxSpxTrimLoop(model.get(), parameter.get(), preference, true);
    if (made == nullptr)
        return QX_TRIM_FAIL(1002);
    model.release();
    parameter.release();
    QxStdAutoPtr<QxSpxObject> loop(made);
    QX_TRIM_CHECK(AttributesAndTransformations(it, loop));
    result.reset(loop.release());
    return 1000;
}

long QxSpxIgesProcessor::Process142AsCurve(QxStdAutoPtr<QxSpxObject>& result)
{
    QxFFDIterator it(p_parameters);
    Parameters142 p = {0, 0, 0, 0, 0};
    QX_TRIM_CHECK(my_Read142(it, p));
    QxStdAutoPtr<QxSpxObject> curve;
    if (p.modelCurve != 0) {
        QxStdAutoPtr<QxSpxCurve> model;
        if (p_context.Process(p.modelCurve, model) == 1000)
            curve.reset(model.release());
        else
            QX_TRIM_CHECK(my_Warn(p_context.GetLogger(), "Unable to create model space trimming loop"));
    }
    if (curve.get() == nullptr && p.parameterCurve != 0) {
        QxStdAutoPtr<QxSpxCurve> parameter;
        QX_TRIM_CHECK(p_context.Process(p.parameterCurve, parameter));
        QxStdAutoPtr<QxSpxSurface> surface;
        QX_TRIM_CHECK(p_context.Process(p.surface, surface));
        QxStdAutoPtr<QxSpxCurve> onSurface;
        QX_TRIM_CHECK(MakeCurveOnSurface(parameter.get(), surface.get(), onSurface));
        curve.reset(onSurface.release());
    }
    if (curve.get() == nullptr)
        return QX_TRIM_FAIL(1001);
    QX_TRIM_CHECK(AttributesAndTransformations(it, curve));
    result.reset(curve.release());
    return 1000;
}

// ---------------------------------------------------------------------------
// Bounded surface (143) and trimmed parametric surface (144)
// ---------------------------------------------------------------------------

namespace {

// A trimmed surface that owns the surface named by de.
long my_MakeTrimmed(QxSpxIges& context, unsigned int de, QxStdAutoPtr<QxSpxTrimmedSurface>& trimmed)
{
    QxStdAutoPtr<QxSpxSurface> surface;
    QX_TRIM_CHECK(context.Process(de, surface));
    QxSpxTrimmedSurface* made = new QxSpxTrimmedSurface(surface.get(), true);
    if (made == nullptr)
        return QX_TRIM_FAIL(1002);
    surface.release();
    trimmed.reset(made);
    return 1000;
}

// The loop named by de, handed over to the trimmed surface.
long my_AddLoop(QxSpxIges& context, unsigned int de, QxSpxTrimmedSurface* trimmed, bool outer)
{
    QxStdAutoPtr<QxSpxTrimLoop> loop;
    QX_TRIM_CHECK(context.Process(de, loop));
    if (outer)
        QX_TRIM_CHECK(trimmed->AddOuterTrimLoop(loop.get(), true));
    else
        QX_TRIM_CHECK(trimmed->AddTrimLoop(loop.get(), true));
    loop.release();
    return 1000;
}

} // namespace

long QxSpxIgesProcessor::Process143(QxStdAutoPtr<QxSpxObject>& result)
{
    QxFFDIterator it(p_parameters);
    QX_TRIM_CHECK(it++);
    unsigned int type = 0;
    unsigned int surfaceDE = 0;
    QX_TRIM_CHECK(my_ReadUnsigned(it, type));
    QX_TRIM_CHECK(my_ReadPointer(it, surfaceDE));
    QxStdAutoPtr<QxSpxTrimmedSurface> trimmed;
    QX_TRIM_CHECK(my_MakeTrimmed(p_context, surfaceDE, trimmed));
    unsigned int count = 0;
    QX_TRIM_CHECK(my_ReadUnsigned(it, count));
    if (!my_CountFits(it, p_parameters, count, 1))
        return QX_TRIM_FAIL(1001);
    for (unsigned int k = 0; k < count; ++k) {
        unsigned int loopDE = 0;
        QX_TRIM_CHECK(my_ReadPointer(it, loopDE));
        QX_TRIM_CHECK(my_AddLoop(p_context, loopDE, trimmed.get(), false));
    }
    trimmed->MarkTrimLoopsCorrectlyOriented();
    if (trimmed->IsSurfaceInfinite())
        QX_TRIM_CHECK(trimmed->BindInfiniteSurface());
    QxStdAutoPtr<QxSpxObject> object(trimmed.release());
    QX_TRIM_CHECK(AttributesAndTransformations(it, object));
    result.reset(object.release());
    return 1000;
}

long QxSpxIgesProcessor::Process144(QxStdAutoPtr<QxSpxObject>& result)
{
    QxFFDIterator it(p_parameters);
    QX_TRIM_CHECK(it++);
    unsigned int surfaceDE = 0;
    QX_TRIM_CHECK(my_ReadPointer(it, surfaceDE));
    QxStdAutoPtr<QxSpxTrimmedSurface> trimmed;
    QX_TRIM_CHECK(my_MakeTrimmed(p_context, surfaceDE, trimmed));
    unsigned int outerFlag = 0;
    unsigned int inner = 0;
    unsigned int outerDE = 0;
    QX_TRIM_CHECK(my_ReadUnsigned(it, outerFlag));
    QX_TRIM_CHECK(my_ReadUnsigned(it, inner));
    QX_TRIM_CHECK(my_ReadPointer(it, outerDE));
    if (outerFlag != 0) {
        QX_TRIM_CHECK(my_AddLoop(p_context, outerDE, trimmed.get(), true));
    } else {
        QX_TRIM_CHECK(trimmed->NaturalOuterTrimLoop());
        if (outerDE != 0) {
            // Not used, but a boundary the file names must still be sound.
            QxStdAutoPtr<QxSpxTrimLoop> unused;
            QX_TRIM_CHECK(p_context.Process(outerDE, unused));
        }
    }
    if (!my_CountFits(it, p_parameters, inner, 1))
        return QX_TRIM_FAIL(1001);
    for (unsigned int k = 0; k < inner; ++k) {
        unsigned int loopDE = 0;
        QX_TRIM_CHECK(my_ReadPointer(it, loopDE));
        QX_TRIM_CHECK(my_AddLoop(p_context, loopDE, trimmed.get(), false));
    }
    if (trimmed->IsSurfaceInfinite())
        QX_TRIM_CHECK(trimmed->BindInfiniteSurface());
    QxStdAutoPtr<QxSpxObject> object(trimmed.release());
    QX_TRIM_CHECK(AttributesAndTransformations(it, object));
    result.reset(object.release());
    return 1000;
}
